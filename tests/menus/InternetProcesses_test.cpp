// Two running programs, each a process of its own with its own folder, on the real clock, meet at tools/lobby_server on
// 127.0.0.1: both log in from state 29 by clicks, one hosts a game from the lobby, the other finds it in the lobby's
// list and joins it with a double click, they chat in the game's room, the host's Start takes both to the staging
// room and its start into the networked game, where both have the same set-up checksum and run 200 steps, each
// reporting its step hashes. Every wait is on a condition, with a generous bound: a loaded machine only makes it slower.
#include "MenuDriver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/ChatRoomScreen.h"
#include "menus/InternetLobby.h"
#include "menus/MultiplayerMenu.h"
#include "menus/StagingRoom.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t  KEY_ESCAPE = 1;
constexpr uint32_t STEPS = 200;
constexpr int	   STEP_WAIT_SECONDS = 120;

using Clock = std::chrono::steady_clock;

class InternetProcessesTest : public MenuDriverTest {
protected:
	GamePortsLock lock;
	int			  control = -1; // the parent's orders, read without blocking
	std::string	  orders;

	// One frame on the real clock; the orders that came meanwhile are kept.
	void LiveFrame() {
		Frame();
		char buffer[64];
		for ( ssize_t n; ( n = read( control, buffer, sizeof( buffer ) ) ) > 0; ) {
			orders.append( buffer, static_cast<size_t>( n ) );
		}
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		const std::string now = std::to_string( g_MenuManager.GetState() ) + "/" + std::to_string( g_ApplicationObject.GetState() ) + "/" +
								std::to_string( g_GameSetup.startTurnCount ) + "/" + std::to_string( g_NetworkSession.CountPlayers() ) + "/" +
								std::to_string( g_NetworkSession.GetMode() ) + "/" + std::to_string( g_NetworkSession.GetPeer().GetState() );
		if ( now != lastTrail ) {
			trail += " " + now;
			lastTrail = now;
		}
	}
	std::string trail, lastTrail;
	bool		Await( const std::function<bool()> &condition, int seconds = 120 ) {
			   const Clock::time_point end = Clock::now() + std::chrono::seconds( seconds );
			   while ( !condition() ) {
				   // the parent gave up: the other program failed
			   if ( Clock::now() > end || orders.find( "quit\n" ) != std::string::npos ) {
					   return false;
			   }
			   LiveFrame();
		   }
			   return true;
	}
	bool Settle() {
		return Await( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); } );
	}
	static bool ListHas( UiWindow &window, int32_t id, const std::string &text ) {
		const Q_ListControl *list = dynamic_cast<Q_ListControl *>( window.FindControl( id ) );
		for ( uint32_t i = 0; list != nullptr && i < list->GetItemCount(); i++ ) {
			Q_String line;
			if ( list->GetItemText( static_cast<int32_t>( i ), line ) && std::string( line.GetNarrow() ).find( text ) != std::string::npos ) {
				return true;
			}
		}
		return false;
	}
	// A line typed into a window's field by clicks and characters, sent with its button.
	bool Say( UiWindow &window, int32_t field, int32_t send, const std::string &text ) {
		if ( !ClickIn( window, field, 0.5f, 0.5f, false ) ) {
			return false;
		}
		Type( text );
		return ClickIn( window, send, 0.5f, 0.5f, false );
	}

	// One program's road, from start-up to its game room (empty when it got there, else the failure), then the chat,
	// the staging room and the game, whose report ends with the 200 step hashes.
	std::string		  Play( bool host, const std::string &lobby );
	std::string		  Chat( bool host );
	std::string		  Stage( bool host );
	std::string		  Game();
	[[noreturn]] void RunProgram( bool host, const std::string &lobby, int in, int out );
	void			  RunBoth( std::string &hostReport, std::string &joinerReport );
};

#define EXPECT_ROAD( condition, what )                                                                                                  \
	do {                                                                                                                                \
		if ( !( condition ) ) {                                                                                                         \
			return std::string( "fail: " ) + ( what ) + " (menu state " + std::to_string( g_MenuManager.GetState() ) + ", app " +       \
				   std::to_string( g_ApplicationObject.GetState() ) + ", players " +                                                    \
				   std::to_string( g_NetworkSession.CountPlayers() ) + ", start turn " + std::to_string( g_GameSetup.startTurnCount ) + \
				   ", step " + std::to_string( g_TurnController.GetTurnNumber() ) + ") trail" + trail + "\n";                           \
		}                                                                                                                               \
	} while ( false )

std::string InternetProcessesTest::Play( bool host, const std::string &lobby ) {
	const std::vector<const char *> args = { "-lobby", lobby.c_str() };
	// the lobby server is the command line's: the bindings read it
	SetArguments( args );
	BindAppServices();
	realClock = true;
	Start( args, true );
	EXPECT_ROAD( !::testing::Test::HasFailure(), "start-up" );
	g_TurnController.SetStateHashing( true );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 0; } ), "the intro" );
	Key( KEY_ESCAPE );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 56; } ), "the title" );
	EXPECT_ROAD( Await( [] { return WindowManager::GetTopWindow() != nullptr && TopControl( MenuManager::TITLE_CONTROL ) != nullptr; } ),
				 "the title's control" );
	EXPECT_ROAD( Settle() && ClickControl( MenuManager::TITLE_CONTROL ), "the title click" );
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; } ), "the main menu" );
	EXPECT_ROAD( Settle(), "the main menu's fade" );

	// the multiplayer button is disabled in this build: the entry screen by state
	ProfileManager::GetCurrentProfile().names.multiplayerName1.Assign( Q_String( host ? u"Hana" : u"Ivo" ) );
	ProfileManager::GetCurrentProfile().names.multiplayerName2.Assign( Q_String() );
	g_MenuManager.FadeToState( 29 );
	EXPECT_ROAD( Settle() && g_MenuManager.GetState() == 29, "the entry screen" );
	EXPECT_ROAD( ClickControl( MultiplayerMenu::INTERNET ) && Settle() && g_MultiplayerMenu.GetMode() == 2, "the internet tab" );
	// the lobby lists the games once, on entry: the joiner logs in once the host's game is listed
	if ( !host ) {
		EXPECT_ROAD( Await( [this] { return orders.find( "go\n" ) != std::string::npos; }, 240 ), "the host's game" );
	}
	EXPECT_ROAD( ClickControl( MultiplayerMenu::CONNECT ), "the connect button" );
	EXPECT_ROAD( Await( [] { return g_IsInternetGame; } ), "the login, status " + std::to_string( g_MultiplayerMenu.GetStatusId() ) );
	EXPECT_ROAD( Settle() && g_MenuManager.GetState() == 30 && WindowManager::IsWindowOpen( &g_InternetLobby ), "the lobby" );

	if ( host ) {
		EXPECT_ROAD( ClickIn( g_InternetLobby, InternetLobby::HOST, 0.5f, 0.5f, false ), "the host button" );
		EXPECT_ROAD( Await( [] { return WindowManager::IsWindowOpen( &g_HostInternetGameDialog ); } ) && Settle(), "the host dialog" );
		EXPECT_ROAD( ClickIn( g_HostInternetGameDialog, HostInternetGameDialog::OK, 0.5f, 0.5f, false ), "the dialog's OK" );
		EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 38; } ) && Settle() && InternetService::IsRoomHost(), "the host's room" );
	} else {
		EXPECT_ROAD( Await( [] { return g_InternetLobby.GetGames().GetCount() == 1; } ), "the listed game" );
		const Q_ListControl *table = dynamic_cast<Q_ListControl *>( g_InternetLobby.FindControl( InternetLobby::TABLE ) );
		EXPECT_ROAD( table != nullptr, "the game table" );
		const float row = table->GetLineHeight() * 0.5f / table->GetHeight();
		EXPECT_ROAD( ClickIn( g_InternetLobby, InternetLobby::TABLE, 0.3f, row > 0.0f ? row : 0.05f, true ), "the row" );
		EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 38; } ) && Settle(), "the joiner's room" );
		EXPECT_ROAD( !InternetService::IsRoomHost(), "a joiner" );
	}
	return std::string();
}

[[noreturn]] void InternetProcessesTest::RunProgram( bool host, const std::string &lobby, int in, int out ) {
	control = in;
	fcntl( control, F_SETFL, fcntl( control, F_GETFL ) | O_NONBLOCK );
	const std::string role = host ? "host" : "joiner";
	folder.host /= role;
	std::filesystem::create_directories( folder.host );
	// each program has its own single-instance lock, registry and profiles
	setenv( "XDG_RUNTIME_DIR", folder.host.string().c_str(), 1 );
	setenv( "XDG_CONFIG_HOME", folder.host.string().c_str(), 1 );
	auto send = [out]( const std::string &text ) {
		for ( size_t done = 0; done < text.size(); ) {
			const ssize_t n = write( out, text.data() + done, text.size() - done );
			if ( n <= 0 && errno != EINTR ) {
				return;
			}
			done += n > 0 ? static_cast<size_t>( n ) : 0u;
		}
	};
	std::string report = Play( host, lobby );
	if ( report.empty() ) {
		if ( host ) {
			send( "hosting\n" );
		}
		report = Chat( host );
	}
	if ( report.empty() ) {
		report = Stage( host );
	}
	if ( report.empty() ) {
		report = Game();
	}
	send( report );
	// the other program may still need this one's turns: on until the parent has both reports
	Await( [this] { return orders.find( "quit\n" ) != std::string::npos; }, STEP_WAIT_SECONDS );
	close( out );
	_exit( report.rfind( "fail", 0 ) == 0 ? 1 : 0 );
}

std::string InternetProcessesTest::Chat( bool host ) {
	if ( host ) {
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::MEMBERS, "Ivo" ); } ), "the joiner in the room" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Good evening" ); } ), "the joiner's line" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Ready when you are" ), "the host's line" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Ready when you are" ); } ),
					 "the host's own line shown" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Go" ); } ), "the joiner's go" );
		EXPECT_ROAD( ClickIn( g_ChatRoomScreen, ChatRoomScreen::START, 0.5f, 0.5f, false ), "the room's Start" );
	} else {
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::MEMBERS, "Hana" ); } ), "the host in the room" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Good evening" ), "the joiner's line" );
		EXPECT_ROAD( Await( [] { return ListHas( g_ChatRoomScreen, ChatRoomScreen::CHAT, "Ready when you are" ); } ), "the host's line" );
		EXPECT_ROAD( Say( g_ChatRoomScreen, ChatRoomScreen::FIELD, ChatRoomScreen::SEND, "Go" ), "the joiner's go" );
	}
	return std::string();
}

std::string InternetProcessesTest::Stage( bool host ) {
	EXPECT_ROAD( Await( [] { return g_MenuManager.GetState() == 36; }, STEP_WAIT_SECONDS ) && Settle(), "the staging room" );
	StagingRows &rows = g_StagingRoom.GetRows();
	EXPECT_ROAD( Await( [&rows] { return rows.HasOwnRecord(); } ), "the own row" );
	if ( host ) {
		// the joiner's ready comes through the session
		EXPECT_ROAD( Await( [] { return g_StagingRoom.IsStartEnabled(); }, STEP_WAIT_SECONDS ), "the start enabled" );
		EXPECT_ROAD( ClickIn( g_StagingRoom, StagingRoom::START, 0.5f, 0.5f, false ), "the staging room's Start" );
	} else {
		EXPECT_ROAD( Await( [&rows] { return !rows.IsHost() && rows.Row( 0 ).record.ready == 0; } ), "the joiner's row" );
		EXPECT_ROAD( ClickIn( g_StagingRoom, StagingRoom::START, 0.5f, 0.5f, false ), "the joiner's Ready" );
	}
	return std::string();
}

// Every step of the game by its number, seen frame by frame (a frame runs one step at most); a restart of the count
// drops what came before.
struct StepLog {
	std::map<uint32_t, uint64_t> hashes;
	uint32_t					 last = g_TurnController.GetTurnNumber();
	bool						 skipped = false;

	void Observe() {
		const uint32_t n = g_TurnController.GetTurnNumber();
		if ( n < last ) {
			hashes.clear();
		} else if ( n == last + 1 ) {
			hashes[n] = g_TurnController.GetLastStateHash();
		} else if ( n != last ) {
			skipped = true;
		}
		last = n;
	}
};

std::string InternetProcessesTest::Game() {
	StepLog	   log;
	const auto inGame = [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; };
	EXPECT_ROAD( Await( [&] { return log.Observe(), inGame(); }, STEP_WAIT_SECONDS ), "the networked game" );
	const uint32_t checksum = GameCommandQueue::ComputeSetupChecksum();
	const auto	   done = [&] { return log.skipped || ( inGame() && log.hashes.size() >= STEPS && log.hashes.count( 1 ) == 1 ); };
	EXPECT_ROAD( Await( [&] { return log.Observe(), done(); }, STEP_WAIT_SECONDS ), "200 steps" );
	EXPECT_ROAD( !log.skipped, "a step passed unseen" );
	std::ostringstream report;
	report << "checksum " << checksum << "\n";
	for ( uint32_t i = 1; i <= STEPS; i++ ) {
		report << "step " << i << " " << log.hashes[i] << "\n";
	}
	report << "end\n";
	return report.str();
}

// A child process's pipes and what it has said.
struct Program {
	pid_t		pid = -1;
	int			in = -1;  // the parent's end of the orders
	int			out = -1; // the parent's end of the report
	std::string said;
	bool		done = false;
};

// Runs the lobby server and both programs to their reports: the host's and the joiner's, from the set-up checksum on.
void InternetProcessesTest::RunBoth( std::string &hostReport, std::string &joinerReport ) {
	// the lobby server on a port of its own
	std::random_device device;
	const std::string  lobbyPort = std::to_string( 20000 + device() % 20000 );
	const std::string  lobby = "127.0.0.1:" + lobbyPort;
	int				   serverOut[2];
	ASSERT_EQ( pipe( serverOut ), 0 );
	const pid_t server = fork();
	ASSERT_GE( server, 0 );
	if ( server == 0 ) {
		close( serverOut[0] );
		dup2( serverOut[1], STDOUT_FILENO );
		close( serverOut[1] );
		execl( QZ_LOBBY_SERVER, QZ_LOBBY_SERVER, "--port", lobbyPort.c_str(), "--seconds", "600", static_cast<char *>( nullptr ) );
		_exit( 127 );
	}
	close( serverOut[1] );
	std::string serverLine;
	for ( char c = 0; serverLine.find( '\n' ) == std::string::npos && read( serverOut[0], &c, 1 ) == 1; ) {
		serverLine += c;
	}
	if ( serverLine.rfind( "listening", 0 ) != 0 ) {
		kill( server, SIGTERM );
		waitpid( server, nullptr, 0 );
		close( serverOut[0] );
		FAIL() << "the lobby server did not start: " << serverLine;
	}

	Program programs[2];
	for ( int i = 0; i < 2; i++ ) {
		int toChild[2], fromChild[2];
		ASSERT_EQ( pipe( toChild ), 0 );
		ASSERT_EQ( pipe( fromChild ), 0 );
		programs[i].pid = fork();
		ASSERT_GE( programs[i].pid, 0 );
		if ( programs[i].pid == 0 ) {
			close( toChild[1] );
			close( fromChild[0] );
			close( serverOut[0] );
			for ( int j = 0; j < i; j++ ) {
				close( programs[j].in );
				close( programs[j].out );
			}
			RunProgram( i == 0, lobby, toChild[0], fromChild[1] );
		}
		close( toChild[0] );
		close( fromChild[1] );
		programs[i].in = toChild[1];
		programs[i].out = fromChild[0];
	}

	// the reports, and the joiner's go once the host's game is listed
	bool					go = false;
	const Clock::time_point end = Clock::now() + std::chrono::seconds( 600 );
	while ( !( programs[0].done && programs[1].done ) && Clock::now() < end ) {
		pollfd fds[2] = { { programs[0].out, POLLIN, 0 }, { programs[1].out, POLLIN, 0 } };
		if ( poll( fds, 2, 1000 ) <= 0 ) {
			continue;
		}
		for ( int i = 0; i < 2; i++ ) {
			if ( programs[i].done || fds[i].revents == 0 ) {
				continue;
			}
			char		  buffer[4096];
			const ssize_t n = read( programs[i].out, buffer, sizeof( buffer ) );
			if ( n <= 0 ) {
				programs[i].done = true;
				continue;
			}
			programs[i].said.append( buffer, static_cast<size_t>( n ) );
			const std::string &said = programs[i].said;
			programs[i].done = said.find( "end\n" ) != std::string::npos || said.find( "fail" ) != std::string::npos;
		}
		if ( !go && programs[0].said.find( "hosting\n" ) != std::string::npos ) {
			go = write( programs[1].in, "go\n", 3 ) == 3;
		}
		// one program failed: the other waits in vain
		for ( int i = 0; i < 2; i++ ) {
			if ( programs[i].said.find( "fail" ) != std::string::npos ) {
				programs[1 - i].done = true;
			}
		}
	}
	for ( Program &p : programs ) {
		if ( write( p.in, "quit\n", 5 ) != 5 ) {
			kill( p.pid, SIGKILL );
		}
	}
	for ( Program &p : programs ) {
		// a program stuck past its own bounds is ended
		int				  status = 0;
		Clock::time_point until = Clock::now() + std::chrono::seconds( 150 );
		while ( waitpid( p.pid, &status, WNOHANG ) == 0 ) {
			if ( Clock::now() > until ) {
				kill( p.pid, SIGKILL );
			}
			std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
		}
		close( p.in );
		close( p.out );
	}
	kill( server, SIGTERM );
	waitpid( server, nullptr, 0 );
	close( serverOut[0] );

	const std::string host = programs[0].said, joiner = programs[1].said;
	ASSERT_TRUE( host.find( "end\n" ) != std::string::npos && joiner.find( "end\n" ) != std::string::npos )
		<< "the host: " << host.substr( 0, 100 ) << "\nthe joiner: " << joiner.substr( 0, 3000 );
	// the host's report after its line for the parent
	hostReport = host.substr( host.find( "checksum" ) );
	joinerReport = joiner;
}

TEST_F( InternetProcessesTest, TwoProgramsMeetAtTheLobbyChatAndStartTheSameGame ) {
	std::string host, joiner;
	ASSERT_NO_FATAL_FAILURE( RunBoth( host, joiner ) );
	EXPECT_EQ( host.substr( 0, host.find( '\n' ) ), joiner.substr( 0, joiner.find( '\n' ) ) ) << "the set-up checksums";
	EXPECT_NE( host.find( "step 200 " ), std::string::npos );
	EXPECT_NE( joiner.find( "step 200 " ), std::string::npos );
}

// The programs come from menus' scenes of different lengths: nothing of the scene may reach the game's steps.
TEST_F( InternetProcessesTest, TwoProgramsPlayTheSameSteps ) {
	std::string host, joiner;
	ASSERT_NO_FATAL_FAILURE( RunBoth( host, joiner ) );
	EXPECT_EQ( host, joiner ) << "the step hashes";
}

} // namespace
