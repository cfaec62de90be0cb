#ifndef TESTS_MENUS_PROGRAMPAIR_H
#define TESTS_MENUS_PROGRAMPAIR_H

// Two running programs, each a forked process of its own with its own folder, single-instance lock, registry and
// profiles, on the real clock. Each runs its road (Road: from start-up into the staging room), then the staging
// room's Ready and Start, then 200 steps of the networked game, and reports its set-up checksum and step hashes to
// the parent through a pipe. The parent relays "go" to the second program once the first says "hosting". Every wait
// is on a condition, with a generous bound: a loaded machine only makes it slower.

#include "MenuDriver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>

#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/StagingRoom.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

namespace {

// Every step of the game by its number, seen frame by frame (a frame runs one step at most); a restart of the count
// drops what came before.
struct StepLog {
	std::map<uint32_t, uint64_t>	hashes;
	std::map<uint32_t, std::string> parts; // each contributor's hash after the step, in key order
	uint32_t						last = g_TurnController.GetTurnNumber();
	bool							skipped = false;

	void Observe() {
		const uint32_t n = g_TurnController.GetTurnNumber();
		if ( n < last ) {
			hashes.clear();
			parts.clear();
		} else if ( n == last + 1 ) {
			hashes[n] = g_TurnController.GetLastStateHash();
			std::string &line = parts[n];
			g_StateHashRegistry.ComputeEach(
				[]( int32_t key, uint64_t hash, void *out ) {
					*static_cast<std::string *>( out ) += " " + std::to_string( key ) + ":" + std::to_string( hash );
				},
				&line );
		} else if ( n != last ) {
			skipped = true;
		}
		last = n;
	}
};

class ProgramPairTest : public MenuDriverTest {
protected:
	using Clock = std::chrono::steady_clock;
	static constexpr uint32_t STEPS = 200;
	static constexpr int	  STEP_WAIT_SECONDS = 120;

	GamePortsLock lock;
	int			  control = -1; // the parent's orders, read without blocking
	int			  report = -1;	// this program's end of its report
	std::string	  orders;
	// menu state / application state / start turn / players / network mode / peer state / last drop (slot, reason), at
	// the step it changed
	std::string	  trail, lastTrail;

	// One program's road from start-up into the staging room; empty when it got there, else the failure.
	virtual std::string Road( bool host ) = 0;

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
								std::to_string( g_NetworkSession.GetMode() ) + "/" + std::to_string( g_NetworkSession.GetPeer().GetState() ) + "/drop" +
								std::to_string( g_NetworkSession.GetLastDropSlot() ) + "," + std::to_string( g_NetworkSession.GetLastDropReason() );
		if ( now != lastTrail ) {
			trail += " " + now + "@" + std::to_string( g_TurnController.GetTurnNumber() );
			lastTrail = now;
		}
	}
	bool Await( const std::function<bool()> &condition, int seconds = 120 ) {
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
	bool AwaitGo() {
		return Await( [this] { return orders.find( "go\n" ) != std::string::npos; }, 240 );
	}
	void Say( const std::string &text ) {
		for ( size_t done = 0; done < text.size(); ) {
			const ssize_t n = write( report, text.data() + done, text.size() - done );
			if ( n <= 0 && errno != EINTR ) {
				return;
			}
			done += n > 0 ? static_cast<size_t>( n ) : 0u;
		}
	}
	std::string Failure( const std::string &what ) const {
		return "fail: " + what + " (menu state " + std::to_string( g_MenuManager.GetState() ) + ", app " +
			   std::to_string( g_ApplicationObject.GetState() ) + ", players " + std::to_string( g_NetworkSession.CountPlayers() ) +
			   ", start turn " + std::to_string( g_GameSetup.startTurnCount ) + ", step " +
			   std::to_string( g_TurnController.GetTurnNumber() ) + ", fader " + ( g_ScreenFader.IsActive() ? "on" : "off" ) +
			   ", menu actions " + ( g_MenuManager.HasPendingActions() ? "pending" : "none" ) + ") trail" + trail + "\n";
	}

	// The staging room: the joiner's Ready comes through the session, then the host's Start.
	std::string Stage( bool host ) {
		if ( !Await( [] { return g_MenuManager.GetState() == 36; }, STEP_WAIT_SECONDS ) || !Settle() ) {
			return Failure( "the staging room" );
		}
		StagingRows &rows = g_StagingRoom.GetRows();
		if ( !Await( [&rows] { return rows.HasOwnRecord(); } ) ) {
			return Failure( "the own row" );
		}
		if ( host ) {
			if ( !Await( [] { return g_StagingRoom.IsStartEnabled(); }, STEP_WAIT_SECONDS ) ) {
				return Failure( "the start enabled" );
			}
			if ( !ClickIn( g_StagingRoom, StagingRoom::START, 0.5f, 0.5f, false ) ) {
				return Failure( "the staging room's Start" );
			}
		} else {
			if ( !Await( [&rows] { return !rows.IsHost() && rows.Row( 0 ).record.ready == 0; } ) ) {
				return Failure( "the joiner's row" );
			}
			if ( !ClickIn( g_StagingRoom, StagingRoom::START, 0.5f, 0.5f, false ) ) {
				return Failure( "the joiner's Ready" );
			}
		}
		return std::string();
	}

	// The networked game's set-up checksum and its first 200 step hashes.
	std::string Game() {
		StepLog	   log;
		const auto inGame = [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; };
		if ( !Await( [&] { return log.Observe(), inGame(); }, STEP_WAIT_SECONDS ) ) {
			return Failure( "the networked game" );
		}
		const uint32_t checksum = GameCommandQueue::ComputeSetupChecksum();
		const auto	   done = [&] { return log.skipped || ( inGame() && log.hashes.size() >= STEPS && log.hashes.count( 1 ) == 1 ); };
		if ( !Await( [&] { return log.Observe(), done(); }, STEP_WAIT_SECONDS ) ) {
			return Failure( "200 steps" );
		}
		if ( log.skipped ) {
			return Failure( "a step passed unseen" );
		}
		std::ostringstream out;
		out << "checksum " << checksum << "\n";
		for ( uint32_t i = 1; i <= STEPS; i++ ) {
			out << "step " << i << " " << log.hashes[i] << "\n";
		}
		for ( uint32_t i = 1; i <= STEPS; i++ ) {
			out << "parts " << i << log.parts[i] << "\n";
		}
		out << "end\n";
		return out.str();
	}

	[[noreturn]] void RunProgram( bool host, int in, int out ) {
		control = in;
		report = out;
		fcntl( control, F_SETFL, fcntl( control, F_GETFL ) | O_NONBLOCK );
		folder.host /= host ? "host" : "joiner";
		std::filesystem::create_directories( folder.host );
		// each program has its own single-instance lock, registry and profiles
		setenv( "XDG_RUNTIME_DIR", folder.host.string().c_str(), 1 );
		setenv( "XDG_CONFIG_HOME", folder.host.string().c_str(), 1 );
		std::string said = Road( host );
		if ( said.empty() ) {
			said = Stage( host );
		}
		if ( said.empty() ) {
			said = Game();
		}
		Say( said );
		// the other program may still need this one's turns: on until the parent has both reports
		Await( [this] { return orders.find( "quit\n" ) != std::string::npos; }, STEP_WAIT_SECONDS );
		close( out );
		_exit( said.rfind( "fail", 0 ) == 0 ? 1 : 0 );
	}

	// A child process's pipes and what it has said.
	struct Program {
		pid_t		pid = -1;
		int			in = -1;  // the parent's end of the orders
		int			out = -1; // the parent's end of the report
		std::string said;
		bool		done = false;
	};

	// The step lines of a report (the contributors' lines left out).
	static std::string Steps( const std::string &report ) {
		std::istringstream in( report );
		std::string		   out;
		for ( std::string line; std::getline( in, line ); ) {
			out += line.rfind( "parts ", 0 ) == 0 ? "" : line + "\n";
		}
		return out;
	}
	// The contributors' hashes of both reports at the first step whose hashes differ; empty when none does.
	static std::string FirstDifference( const std::string &a, const std::string &b ) {
		std::istringstream				   ia( a ), ib( b );
		std::map<std::string, std::string> parts[2];
		std::string						   first;
		for ( int r = 0; r < 2; r++ ) {
			std::istringstream &in = r == 0 ? ia : ib;
			for ( std::string line; std::getline( in, line ); ) {
				if ( line.rfind( "parts ", 0 ) == 0 ) {
					const size_t space = line.find( ' ', 6 );
					parts[r][line.substr( 6, space - 6 )] = line;
				}
			}
		}
		for ( uint32_t i = 1; i <= STEPS; i++ ) {
			const std::string n = std::to_string( i );
			if ( parts[0][n] != parts[1][n] ) {
				return "host:   " + parts[0][n] + "\njoiner: " + parts[1][n];
			}
		}
		return std::string();
	}

	// Runs both programs to their reports, from the set-up checksum on; `keep` is a descriptor the children close.
	void RunBoth( std::string &hostReport, std::string &joinerReport, int keep = -1 ) {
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
				if ( keep >= 0 ) {
					close( keep );
				}
				for ( int j = 0; j < i; j++ ) {
					close( programs[j].in );
					close( programs[j].out );
				}
				RunProgram( i == 0, toChild[0], fromChild[1] );
			}
			close( toChild[0] );
			close( fromChild[1] );
			programs[i].in = toChild[1];
			programs[i].out = fromChild[0];
		}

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
		const std::string host = programs[0].said, joiner = programs[1].said;
		ASSERT_TRUE( host.find( "end\n" ) != std::string::npos && joiner.find( "end\n" ) != std::string::npos )
			<< "the host: " << host.substr( 0, 3000 ) << "\nthe joiner: " << joiner.substr( 0, 3000 );
		// the host's report after its line for the parent
		hostReport = host.substr( host.find( "checksum" ) );
		joinerReport = joiner.substr( joiner.find( "checksum" ) );
	}
};

} // namespace

#endif
