// The headless runner on the sample data set: its hash lines repeat, the command file and the replay give the
// same game, and bad input is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"

namespace {

struct RunResult {
	int			exitCode = -1;
	std::string out; // standard output
	std::string err; // standard error
};

class SkirmishRunnerTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data; // the sample data set, built once for the suite
	std::filesystem::path				folder;

	static void SetUpTestSuite() { BuildSampleDataSet( data, "qz_runner_data_" ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		ASSERT_FALSE( data.empty() );
		std::random_device device;
		folder = std::filesystem::temp_directory_path() / ( "qz_runner_test_" + std::to_string( device() ) );
		std::filesystem::create_directories( folder );
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}
	std::string Path( const char *name ) const { return ( folder / name ).string(); }

	RunResult Run( const std::string &arguments ) const {
		const std::string errPath = Path( "stderr.txt" );
		const std::string command = std::string( QZ_SKIRMISH_RUNNER ) + " --data " + data.string() + " " + arguments + " 2>" + errPath;
		RunResult		  result;
		FILE			 *pipe = popen( command.c_str(), "r" );
		if ( pipe == nullptr ) {
			return result;
		}
		char buffer[4096];
		for ( size_t n; ( n = fread( buffer, 1, sizeof( buffer ), pipe ) ) > 0; ) {
			result.out.append( buffer, n );
		}
		const int status = pclose( pipe );
		result.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
		std::ifstream err( errPath );
		result.err.assign( std::istreambuf_iterator<char>( err ), std::istreambuf_iterator<char>() );
		return result;
	}
	// A short game on the sample level: few units, so that the sanitizer build runs it in a second or so.
	static std::string Game() { return "--players 2 --units 3 --steps 60 --seed 7"; }
};

size_t CountLines( const std::string &text ) {
	return static_cast<size_t>( std::count( text.begin(), text.end(), '\n' ) );
}

TEST_F( SkirmishRunnerTest, TwoRunsAndTheReplayPrintTheSameHashLines ) {
	const RunResult recorded = Run( Game() + " --replay-out " + Path( "game.svy" ) + " --write-commands " + Path( "game.cmd" ) );
	ASSERT_EQ( recorded.exitCode, 0 ) << recorded.err;
	ASSERT_EQ( CountLines( recorded.out ), 60u );
	EXPECT_EQ( recorded.out.substr( 0, 2 ), "1 " ) << "step number, then its hash";

	const RunResult again = Run( Game() );
	const RunResult fromFile = Run( Game() + " --commands " + Path( "game.cmd" ) );
	const RunResult replayed = Run( "--units 3 --steps 60 --play " + Path( "game.svy" ) );
	EXPECT_EQ( again.out, recorded.out );
	EXPECT_EQ( fromFile.out, recorded.out ) << "the written command file is the generated stream";
	EXPECT_EQ( replayed.exitCode, 0 ) << replayed.err;
	EXPECT_EQ( replayed.out, recorded.out ) << "the replay plays the recorded game";
	EXPECT_NE( recorded.err.find( "orders from commands" ), std::string::npos );
	EXPECT_EQ( recorded.err.find( " 0 orders from commands" ), std::string::npos ) << "the commands reach the units: " << recorded.err;

	// The hash sees the commands: the same seed without them is another game.
	std::ofstream( Path( "none.cmd" ), std::ios::binary ).write( "QZRC\2\0\0\0\0\0\0\0", 12 );
	const RunResult idle = Run( Game() + " --commands " + Path( "none.cmd" ) );
	ASSERT_EQ( idle.exitCode, 0 ) << idle.err;
	EXPECT_NE( idle.out, recorded.out );
}

// Buildings placed for both sides (the second side's stand-in types among them) stand in the game and change it.
// A game saved after step 30 and loaded by a second run goes on printing from step 31 to the last step asked for.
TEST_F( SkirmishRunnerTest, ASavedGameLoadedByAnotherRunGoesOnFromItsStep ) {
	const RunResult saved = Run( Game() + " --save-at 30 " + Path( "game.sav" ) );
	ASSERT_EQ( saved.exitCode, 0 ) << saved.err;
	EXPECT_EQ( CountLines( saved.out ), 60u );
	ASSERT_TRUE( std::filesystem::is_regular_file( Path( "game.sav" ) ) );
	const RunResult loaded = Run( Game() + " --load " + Path( "game.sav" ) );
	ASSERT_EQ( loaded.exitCode, 0 ) << loaded.err;
	EXPECT_EQ( CountLines( loaded.out ), 30u );
	EXPECT_EQ( loaded.out.rfind( "31 ", 0 ), 0u ) << loaded.out.substr( 0, 40 );
	EXPECT_NE( loaded.out.find( "\n60 " ), std::string::npos );
}

TEST_F( SkirmishRunnerTest, ExtraBuildingsStandForBothSides ) {
	const std::string game = "--players 2 --units 1 --steps 20 --seed 7";
	const RunResult	  plain = Run( game );
	const RunResult	  built = Run( game + " --buildings 2" );
	ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
	ASSERT_EQ( built.exitCode, 0 ) << built.err;
	EXPECT_EQ( CountLines( built.out ), 20u );
	const auto buildings = []( const std::string &err ) {
		const size_t at = err.find( " buildings," );
		const size_t from = at == std::string::npos ? std::string::npos : err.rfind( ' ', at - 1 );
		return from == std::string::npos ? -1 : std::stoi( err.substr( from + 1, at - from - 1 ) );
	};
	EXPECT_EQ( buildings( built.err ), buildings( plain.err ) + 4 ) << plain.err << built.err;
	EXPECT_NE( built.out, plain.out );
}

// With every player a computer player the game runs without commands, twice alike; commands are refused with it.
TEST_F( SkirmishRunnerTest, AllComputersPlayWithoutCommandsAndRefuseThem ) {
	const RunResult first = Run( Game() + " --all-computers 1" );
	const RunResult second = Run( Game() + " --all-computers 1" );
	ASSERT_EQ( first.exitCode, 0 ) << first.err;
	EXPECT_EQ( CountLines( first.out ), 60u );
	EXPECT_EQ( second.out, first.out );
	EXPECT_NE( first.err.find( " 0 orders from commands" ), std::string::npos ) << first.err;
	std::ofstream( Path( "empty.cmd" ), std::ios::binary ).write( "QZRC\2\0\0\0\0\0\0\0", 12 );
	const RunResult refused = Run( Game() + " --all-computers 1 --commands " + Path( "empty.cmd" ) );
	EXPECT_EQ( refused.exitCode, 1 );
	EXPECT_EQ( refused.out, "" );
}

// Help is answered with the usage text on standard output, whatever else is given, and no game runs.
TEST_F( SkirmishRunnerTest, HelpPrintsTheUsage ) {
	for ( const char *arguments : { "--help", "-h", "--players 3 --help" } ) {
		SCOPED_TRACE( arguments );
		const RunResult r = Run( arguments );
		EXPECT_EQ( r.exitCode, 0 );
		EXPECT_EQ( r.out.rfind( "usage: skirmish_runner", 0 ), 0u ) << r.out;
		for ( const char *option : { "--data", "--players", "--units", "--steps", "--seed", "--commands", "--play", "--powers" } ) {
			EXPECT_NE( r.out.find( option ), std::string::npos ) << option;
		}
		EXPECT_TRUE( r.err.empty() ) << r.err;
	}
}

TEST_F( SkirmishRunnerTest, BadInputIsRefusedWithAMessage ) {
	const std::vector<RunnerCommand> commands = { { 3, RUNNER_SELECT_UNIT, RUNNER_REPLACE, 1, 0, 0.0f, 0.0f },
												  { 4, RUNNER_MOVE, RUNNER_QUEUE, 0, 0, 5.0f, 6.0f } };
	std::vector<uint8_t>			 cut = WriteRunnerCommands( commands );
	cut.resize( cut.size() - 3 );
	std::ofstream( Path( "cut.cmd" ), std::ios::binary ).write( reinterpret_cast<const char *>( cut.data() ), cut.size() );
	const struct {
		std::string arguments;
		const char *message;
	} cases[] = {
		{ "--level Missing.stv", "cannot load the level 'Missing.stv'" },
		{ "--players 3", "3 players but the level has 2 start positions" },
		{ "--players 9", "players must be 2 to 8" },
		{ "--commands " + Path( "cut.cmd" ), "damaged command file" },
		{ "--commands " + Path( "absent.cmd" ), "cannot read the command file" },
		{ "--play " + Path( "absent.svy" ), "cannot play the replay" },
		{ "--play " + Path( "cut.cmd" ), "cannot play the replay" },
		{ "--steps many", "bad option --steps many" },
		{ "--powers 2", "bad option --powers 2" },
		{ "--load " + Path( "absent.sav" ), "absent.sav: no such file" },
		{ "--load " + Path( "cut.cmd" ), "the game refused the file" },
		{ "--save-at 0 " + Path( "game.sav" ), "--save-at takes a step above 0 and a file" },
		{ "--save-at 5", "--save-at takes a step above 0 and a file" },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.arguments );
		const RunResult r = Run( c.arguments );
		EXPECT_EQ( r.exitCode, 1 );
		EXPECT_NE( r.err.find( c.message ), std::string::npos ) << r.err;
		EXPECT_TRUE( r.out.empty() );
	}
}

// Orders at points off the map: a building placed there is refused, a walk far off goes to a point one map's
// size off the map (256 across) and a point that is no number is refused, so each game prints the lines of its
// plain counterpart.
TEST_F( SkirmishRunnerTest, OrdersFarOffTheMapAreRefusedOrKeptOnTheGround ) {
	const RunnerCommand select = { 2, RUNNER_SELECT_UNIT, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f };
	const auto			write = [this]( const char *name, const std::vector<RunnerCommand> &commands ) {
		 const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
		 std::ofstream( Path( name ), std::ios::binary ).write( reinterpret_cast<const char *>( bytes.data() ), bytes.size() );
		 return " --commands " + Path( name );
	};
	const auto			order = []( uint8_t kind, float x, float y ) { return RunnerCommand{ 2, kind, RUNNER_REPLACE, 1, 0, x, y }; };
	const RunnerCommand later = { 3, RUNNER_GUARD, RUNNER_QUEUE, 0, 0, 40.0f, 50.0f }; // so that the game steps on
	const struct {
		const char				  *what;
		std::vector<RunnerCommand> far, plain;
	} cases[] = {
		{ "build far off", { select, order( RUNNER_BUILD, 1e30f, 1e30f ), later }, { select, later } },
		{ "build just off", { select, order( RUNNER_BUILD, 300.0f, 20.0f ), later }, { select, later } },
		{ "move far off", { select, order( RUNNER_MOVE, 1e30f, -1e30f ), later }, { select, order( RUNNER_MOVE, 512.0f, -256.0f ), later } },
		{ "move to no number", { select, order( RUNNER_MOVE, NAN, 5.0f ), later }, { select, later } },
		{ "guard far off", { select, order( RUNNER_GUARD, -1e30f, 1e30f ), later }, { select, order( RUNNER_GUARD, -256.0f, 512.0f ), later } },
	};
	const std::string game = "--players 2 --units 3 --steps 30 --seed 7";
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		const RunResult far = Run( game + write( "far.cmd", c.far ) );
		const RunResult plain = Run( game + write( "plain.cmd", c.plain ) );
		ASSERT_EQ( far.exitCode, 0 ) << far.err;
		ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
		EXPECT_EQ( CountLines( far.out ), 30u );
		EXPECT_EQ( far.out, plain.out );
	}
}

// Player 0's units sent at a building of player 1 (the tenth of the all list on the sample level) hurt it: the
// runner names player 1's base with the step it was first hurt, and neither player's in the idle game.
TEST_F( SkirmishRunnerTest, ABuildingHurtByAnAttackerNamesItsPlayersBase ) {
	const std::vector<RunnerCommand> attack = { { 2, RUNNER_BOX_SELECT, RUNNER_REPLACE, 0, 20, 0.0f, 0.0f },
												{ 3, RUNNER_ACT_ON_BUILDING, RUNNER_REPLACE, 0, 9, 0.0f, 0.0f } };
	const std::vector<RunnerCommand> idle = { { 3, RUNNER_CLEAR_SELECTION, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f } };
	const auto						 write = [this]( const char *name, const std::vector<RunnerCommand> &commands ) {
		  const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
		  std::ofstream( Path( name ), std::ios::binary ).write( reinterpret_cast<const char *>( bytes.data() ), bytes.size() );
		  return " --commands " + Path( name );
	};
	const std::string game = "--players 2 --units 3 --steps 800 --seed 7";
	const RunResult	  attacked = Run( game + write( "attack.cmd", attack ) );
	const RunResult	  quiet = Run( game + write( "idle.cmd", idle ) );
	ASSERT_EQ( attacked.exitCode, 0 ) << attacked.err;
	ASSERT_EQ( quiet.exitCode, 0 ) << quiet.err;
	const std::string line = "skirmish_runner: player 1 base hurt at step ";
	const size_t	  at = attacked.err.find( line );
	ASSERT_NE( at, std::string::npos ) << attacked.err;
	EXPECT_EQ( attacked.err.find( "base hurt", at + line.size() ), std::string::npos ) << "once, and only player 1's: " << attacked.err;
	EXPECT_EQ( quiet.err.find( "base hurt" ), std::string::npos ) << quiet.err;
}

TEST( RunnerCommands, RoundTripAndDamagedForms ) {
	const std::vector<RunnerCommand> commands = GenerateRunnerCommands( 5, 8, 600 );
	ASSERT_FALSE( commands.empty() );
	bool kinds[RUNNER_NUM_KINDS] = {};
	bool modes[RUNNER_NUM_MODES] = {};
	for ( const RunnerCommand &c : commands ) {
		kinds[c.kind] = true;
		modes[c.mode] = c.mode < RUNNER_NUM_MODES && ( modes[c.mode] || c.kind >= RUNNER_MOVE );
	}
	// a script input only in a written command file: a generated one would change every generated game
	EXPECT_FALSE( kinds[RUNNER_SCRIPT_INPUT] );
	EXPECT_EQ( std::count( kinds, kinds + RUNNER_NUM_KINDS, true ), RUNNER_NUM_KINDS - 1 ) << "the stream gives every kind of order";
	EXPECT_EQ( std::count( modes, modes + RUNNER_NUM_MODES, true ), RUNNER_NUM_MODES ) << "orders in both issue modes";
	const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
	std::vector<RunnerCommand> read;
	ASSERT_TRUE( ReadRunnerCommands( bytes.data(), static_cast<uint32_t>( bytes.size() ), read ) );
	ASSERT_EQ( read.size(), commands.size() );
	for ( size_t i = 0; i < read.size(); i++ ) {
		EXPECT_EQ( read[i].step, commands[i].step );
		EXPECT_EQ( read[i].kind, commands[i].kind );
		EXPECT_EQ( read[i].mode, commands[i].mode );
		EXPECT_EQ( read[i].unit, commands[i].unit );
		EXPECT_EQ( read[i].target, commands[i].target );
		EXPECT_EQ( read[i].x, commands[i].x );
		EXPECT_EQ( read[i].y, commands[i].y );
	}

	const std::vector<RunnerCommand> two = { { 3, RUNNER_SELECT_UNIT, RUNNER_REPLACE, 1, 0, 0.0f, 0.0f },
											 { 4, RUNNER_MOVE, RUNNER_QUEUE, 0, 0, 5.0f, 6.0f } };
	const std::vector<uint8_t>		 good = WriteRunnerCommands( two );
	const struct {
		const char *what;
		size_t		offset; // byte changed, or the size cut to
		int			value;	// -1: cut
	} damage[] = {
		{ "magic", 0, 'X' },
		{ "version", 4, 1 },
		{ "count beyond the bytes", 8, 3 },
		{ "huge count", 11, 0x7F },
		{ "unknown kind", 12 + 4, RUNNER_NUM_KINDS },
		{ "unknown mode", 12 + 5, RUNNER_NUM_MODES },
		{ "steps out of order", 12 + 22, 1 },
		{ "cut record", 12 + 22 + 5, -1 },
		{ "empty", 0, -1 },
	};
	for ( const auto &d : damage ) {
		SCOPED_TRACE( d.what );
		std::vector<uint8_t> bad = good;
		if ( d.value < 0 ) {
			bad.resize( d.offset );
		} else {
			bad[d.offset] = static_cast<uint8_t>( d.value );
		}
		std::vector<RunnerCommand> out = two;
		EXPECT_FALSE( ReadRunnerCommands( bad.data(), static_cast<uint32_t>( bad.size() ), out ) );
		EXPECT_TRUE( out.empty() );
	}
	std::vector<uint8_t> extra = good;
	extra.push_back( 0 );
	EXPECT_FALSE( ReadRunnerCommands( extra.data(), static_cast<uint32_t>( extra.size() ), read ) ) << "bytes left over";
}

} // namespace
