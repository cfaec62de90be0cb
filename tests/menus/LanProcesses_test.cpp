// Two running programs on 127.0.0.1 from their command lines: one hosts "-RoomName Friday" and comes through the menu
// scene into the staging room on a map of eight players, the count when none is given; the other, "-ConnectIP
// 127.0.0.1 -ConnectPort 7175", comes through the LAN browser's automatic start and the connecting dialog into the
// same room. The joiner clicks Ready, the host Start; both enter the networked game with the same set-up checksum
// and play the same steps.
#include "ProgramPair.h"

#include "app/GameOptions.h"
#include "menus/LanDialogs.h"
#include "menus/MapCatalogue.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

class LanProcessesTest : public ProgramPairTest {
protected:
	std::string Road( bool host ) override {
		const std::vector<const char *> args = host ? std::vector<const char *>{ "-RoomName", "Friday" } : std::vector<const char *>{ "-ConnectIP", "127.0.0.1", "-ConnectPort", "7175" };
		realClock = true;
		Start( args, true );
		if ( ::testing::Test::HasFailure() ) {
			return Failure( "start-up" );
		}
		g_TurnController.SetStateHashing( true );
		if ( !Await( [] { return g_MenuManager.GetState() == 0; } ) ) {
			return Failure( "the intro" );
		}
		Key( KEY_ESCAPE );
		if ( !Await( [] { return g_MenuManager.GetState() == 56 && TopControl( MenuManager::TITLE_CONTROL ) != nullptr; } ) ) {
			return Failure( "the title" );
		}
		// the joiner connects once the host's room is open
		if ( !host && !AwaitGo() ) {
			return Failure( "the host's room" );
		}
		if ( !Settle() || !ClickControl( MenuManager::TITLE_CONTROL ) ) {
			return Failure( "the title click" );
		}
		if ( !Await( [] { return g_MenuManager.GetState() == 36; }, STEP_WAIT_SECONDS ) || !Settle() ) {
			return Failure( "the staging room" );
		}
		if ( host ) {
			const int32_t	map = MapCatalogue::IndexOfFile( g_GameSetup.levelName );
			const MapEntry *entry = MapCatalogue::EntryAt( map );
			if ( g_NetworkSession.GetMode() != 1 || entry == nullptr || entry->maxPlayers != 8 || g_GameSetup.playerCount != 8 ) {
				return Failure( "a host on an eight-player map, not " + std::string( g_GameSetup.levelName.GetNarrow() ) );
			}
			Say( "hosting\n" );
		} else if ( trail.find( " 31/" ) == std::string::npos || g_GameOptions.gameType != ConnectingDialog::GAME_KIND_COMMAND_LINE ) {
			// the connecting dialog marks a join from the command line
			return Failure( "the join through the browser and the connecting dialog" );
		}
		return std::string();
	}
};

// Both enter the networked game with one set-up checksum and play the same 200 steps: neither's sync check finds
// the other out of step (a drop at step 11 once came from the menu scene's weather clock left in the game's).
TEST_F( LanProcessesTest, ACommandLineHostAndJoinerPlayTheSameSteps ) {
	std::string host, joiner;
	ASSERT_NO_FATAL_FAILURE( RunBoth( host, joiner ) );
	EXPECT_EQ( host.substr( 0, host.find( '\n' ) ), joiner.substr( 0, joiner.find( '\n' ) ) ) << "the set-up checksums";
	EXPECT_NE( host.find( "step 200 " ), std::string::npos );
	EXPECT_EQ( Steps( host ), Steps( joiner ) ) << "the step hashes; first differing contributors:\n"
												<< FirstDifference( host, joiner );
}

} // namespace
