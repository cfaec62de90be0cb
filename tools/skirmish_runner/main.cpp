// Headless skirmish runner: a local game of the real world through the game's turn path, "step hash" per step.
//
//   skirmish_runner [--level <name>] [--data <folder>] [--players N] [--units N] [--buildings N] [--steps N]
//                   [--seed N] [--commands <file>] [--write-commands <file>] [--replay-out <file>]
//                   [--play <replay>] [--parts 1] [--host | --join <address:port>] [--lobby <address:port>]
//                   [--port N] [--drop-percent N] [--save-at N <file>] [--load <file>]
//   skirmish_runner --help
//
// Without --data the sample data set is built from content/ into a temporary folder. --play takes the setup
// (level, players, seed) from the replay; --units and --buildings must be those of the recorded run.
// Exit 0 on success (--help: the usage text on standard output), 1 with a message on standard error for bad input.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "base/Q_Engine.h"
#include "qz/SourceDir.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "app/GameSetup.h"
#include "tools/headless/HeadlessGame.h"
#include "world/PlayerManager.h"
#include "buildings/BuildingHurtWatch.h"
#include "net/MatchmakingAdapter.h"
#include "net/NetworkSession.h"
#include "platform/net/Winsock.h"
#include "platform/matchmaking/TcpLobbyClient.h"

// Parses the command line into one HeadlessGameOptions, rejects option sets that contradict each
// other, prepares a command list and then drives a HeadlessGame step by step. Results go to two
// streams: hash lines to standard output, and elimination reports, statistics and errors to
// standard error. A lobby search, when asked for, runs before the game starts and turns the
// options into those of an ordinary join. Inside the step loop the order is step, reports, hash
// line, save, commands, and loading a saved game relies on that order. After the loop the player
// figures are read before the game is stopped.
static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

// This is a printf format, not plain text: its single %s takes the default level name, so a
// literal percent sign added here has to be doubled.
const char USAGE[] =
	"usage: skirmish_runner [options]\n"
	"A local skirmish of the real world without a window, through the game's turn path: one line\n"
	"\"step hash\" per step on standard output, a summary on standard error.\n"
	"\n"
	"  --level <name>            the level (default %s)\n"
	"  --script <name>           the level's mission script (a library in the data set's Scripts folder)\n"
	"  --data <folder>           the data set; without it the sample data set is built from content/\n"
	"                            into a temporary folder\n"
	"  --players N               players, 2 to 8 and at most the level's start positions (default 2)\n"
	"  --units N                 units per player besides the level's own, at most 1000 (default 4)\n"
	"  --buildings N             complete buildings per player near each start, at most 500 (default 0)\n"
	"  --steps N                 steps to run, at most 1000000 (default 100)\n"
	"  --seed N                  the game's seed, which also drives the generated commands (default 1)\n"
	"  --commands <file>         play the commands of this file instead of generated ones\n"
	"  --all-computers 1         player 0 is a computer player too, the local machine only watches\n"
	"                            (no commands; --commands is refused with it)\n"
	"  --write-commands <file>   write the commands played to this file\n"
	"  --replay-out <file>       record the game as a replay\n"
	"  --play <replay>           play a replay (its level, players and seed); --units and --buildings\n"
	"                            must be those of the recorded run\n"
	"  --powers 0                the runner's own spells and heroes' gear stay unused, as in the game\n"
	"                            (to play a replay the game recorded; playback must use the recorded\n"
	"                            run's value, default 1)\n"
	"  --parts 1                 also print each contributor's hash after the step's\n"
	"  --save-at N <file>        save the game to the file after step N\n"
	"  --load <file>             continue the game saved in the file (the same --level, --players,\n"
	"                            --units and --seed as the saved run): the lines go on from its step,\n"
	"                            up to step --steps\n"
	"  --host                    host a network game of --players players: humans, one per runner\n"
	"                            process, and the --computers\n"
	"  --computers N             with --host: slots 1 to N of the --players are computer players,\n"
	"                            played on every machine; the joiners take the slots after them\n"
	"  --join <address:port>     join the network game hosted there (dotted IPv4 address)\n"
	"  --lobby <address:port>    with --host: list the game at this lobby server (tools/lobby_server);\n"
	"                            alone: join the first game listed there that has room\n"
	"  --port N                  the UDP port of this process (host default 7175, join: the first free\n"
	"                            of 7174 to 7177)\n"
	"  --drop-percent N          a network game loses this share (0 to 50) of the datagrams this process\n"
	"                            sends from the game's start, chosen by a generator of --seed and --port\n"
	"                            (default 0)\n"
	"                            Every process of a network game takes the same --level, --units,\n"
	"                            --buildings, --steps and --seed; the host's set-up holds, and --seed\n"
	"                            is the game's seed on every machine\n"
	"  --help                    this text\n"
	"\n"
	"Exit code 0 when every step ran, 1 with a message on standard error otherwise.\n";

// "player N base hurt at step S" once per player: the first step at which one of its buildings lost strength to an
// attacker since the step before, or one was lost.
void ReportHurtBases( int32_t players, uint32_t step, BuildingHurtWatch &watch, bool *reported ) {
	// now is rebuilt on each call, while reported belongs to the caller and must live as long as
	// the run: it is what limits a player to one line.
	bool now[GameSetup::NUM_PLAYER_SLOTS] = {};
	for ( int32_t slot = 0; slot < players && slot < GameSetup::NUM_PLAYER_SLOTS; slot++ ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		now[slot] = p != nullptr && p->statistics.buildingsLost > 0;
	}
	watch.Look( [&]( Building *b ) {
		const int32_t owner = b->GetOwner();
		// The owner is used as an index into now, so a building whose owner is negative or beyond
		// the players of this run is left out.
		if ( owner >= 0 && owner < players && owner < GameSetup::NUM_PLAYER_SLOTS ) {
			now[owner] = true;
		}
	} );
	for ( int32_t slot = 0; slot < players && slot < GameSetup::NUM_PLAYER_SLOTS; slot++ ) {
		if ( now[slot] && !reported[slot] ) {
			reported[slot] = true;
			std::fprintf( stderr, "skirmish_runner: player %d base hurt at step %u\n", slot, step );
		}
	}
}

// Returns the exit code so that main can print and leave in one statement. As the onFatal handler
// its result is dropped, so there it only prints and does not end the process.
int Fail( const std::string &message ) {
	std::fprintf( stderr, "skirmish_runner: %s\n", message.c_str() );
	return 1;
}

// Takes the whole text or nothing: "12x" fails because end stops at the x, and an empty text
// because end never moves. A leading minus is refused explicitly, since strtoul would accept it
// and wrap the value. out is written only on success.
bool ParseNumber( const char *text, uint32_t &out ) {
	char		 *end = nullptr;
	unsigned long v = std::strtoul( text, &end, 10 );
	if ( end == text || *end != 0 || v > 0xFFFFFFFFul || text[0] == '-' ) {
		return false;
	}
	out = static_cast<uint32_t>( v );
	return true;
}

// "a.b.c.d:port"
bool ParseJoinAddress( const char *text, std::string &address, uint32_t &port ) {
	const std::string all = text;
	const size_t	  colon = all.rfind( ':' );
	// The port is checked first, from the last colon on; port 0 cannot be joined and is refused
	// with the values above 65535.
	if ( colon == std::string::npos || colon == 0 || !ParseNumber( all.c_str() + colon + 1, port ) || port == 0 || port > 65535 ) {
		return false;
	}
	address = all.substr( 0, colon );
	int	 parts = 0;
	bool digit = false;
	for ( const char c : address ) {
		if ( c == '.' ) {
			parts++;
			digit = false;
		} else if ( c >= '0' && c <= '9' ) {
			digit = true;
		} else {
			return false;
		}
	}
	return parts == 3 && digit;
}

// State shared by the loop in FindLobbyGame and its two callbacks, which get it back through their
// user pointer. The loop runs while found is false and failed is 0; inRoom holds back the listing
// until the title room is entered.
struct LobbySearch {
	MatchmakingAdapter adapter;
	int32_t			   failed = 0;
	bool			   inRoom = false;
	bool			   found = false;
	Q_NetAddress	   host;
};

// The first listed game of this version with an open slot, at the address its entry resolves to.
void OnListed( MatchmakingServer &server, void *user ) {
	LobbySearch *search = static_cast<LobbySearch *>( user );
	Q_String	 listing;
	GameInfo	 info;
	// The order of the tests matters: an earlier hit is kept, and info is read only after the
	// listing was found and parsed. A game with 3 players of 4 places passes, one with 4 of 4 is
	// skipped.
	if ( search->found || !MatchmakingAdapter::GetServerKey( server, Q_String( u"listing" ), listing ) ||
		 !NetworkSession::ParseGameInfo( listing, info ) || !info.version.Equals( Q_String( u"9001" ) ) ||
		 info.players >= info.playersPlusOpen ) {
		return;
	}
	// An entry whose address does not resolve leaves found false, so the search goes on with the
	// next entry or the next listing.
	search->found = MatchmakingAdapter::ResolveHostAddress( server.entry, server.entry.publicPort, search->adapter.GetPublicAddress(),
															search->host );
}

// Blocks until a joinable game turns up, the connection fails or networkSeconds have passed. On
// success the options are rewritten for a join; on failure error is set and the join fields stay
// as they were.
bool FindLobbyGame( HeadlessGameOptions &options, std::string &error ) {
	LobbySearch search;
	// The lobby address is handed to the factory before the adapter is created; if it is refused,
	// Create is not tried.
	if ( !SetLobbyKitFactory( options.lobby ) || !search.adapter.Create() ) {
		error = "cannot reach the lobby at " + options.lobby;
		return false;
	}
	// The codes drive a small sequence: 2 asks for the title room, 3 says it was entered and lets
	// the listing begin, and a negative code ends the search loop.
	search.adapter.AddStatusListener(
		[]( int32_t code, int32_t, void *user ) {
			LobbySearch *s = static_cast<LobbySearch *>( user );
			if ( code == 3 ) {
				s->inRoom = true;
			} else if ( code == 2 ) {
				s->adapter.JoinTitleRoom();
			} else if ( code <= 0 ) {
				s->failed = code;
			}
		},
		&search );
	search.adapter.Connect( Q_String( u"Joiner" ) );
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( options.networkSeconds );
	// Starting at the present time lets the first listing go out as soon as the room is entered;
	// later ones follow at least 200 ms apart, while Think keeps running about every 5 ms.
	auto	   nextList = std::chrono::steady_clock::now();
	while ( !search.found && search.failed == 0 && std::chrono::steady_clock::now() < end ) {
		if ( search.inRoom && std::chrono::steady_clock::now() >= nextList ) {
			search.adapter.ListServers( OnListed, &search );
			nextList = std::chrono::steady_clock::now() + std::chrono::milliseconds( 200 );
		}
		search.adapter.Think();
		std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
	}
	if ( !search.found ) {
		error = "no game with room listed at the lobby " + options.lobby;
		return false;
	}
	Q_String text;
	search.host.ToString( text );
	// The same three fields that --join fills, so the code after the search treats both ways of
	// joining alike. options.lobby stays set.
	options.networkMode = 2;
	options.joinAddress = text.GetNarrow();
	options.joinPort = search.host.GetPort();
	search.adapter.Disconnect();
	return true;
}

} // namespace

int main( int argc, char **argv ) {
	HeadlessGameOptions options;
	options.level = SAMPLE_LEVEL_NAME;
	options.contentDir = QZ_SOURCE_DIR "/content";
	std::string commandsPath, writeCommandsPath;
	uint32_t	steps = 100;
	bool		parts = false; // --parts 1: each contributor's hash after the step's
	uint32_t	saveAt = 0;
	std::string savePath, loadPath;
	uint32_t	dropPercent = 0; // --drop-percent: the share of this process's datagrams lost on the way
	for ( int i = 1; i < argc; i++ ) {
		const std::string arg = argv[i];
		if ( arg == "--help" || arg == "-h" ) {
			std::printf( USAGE, SAMPLE_LEVEL_NAME );
			return 0;
		}
		// Handled before the check for a value because it takes none. networkMode is 0 for a local
		// game, 1 for a host and 2 for a joiner; with both --host and --join the later one on the
		// line decides.
		if ( arg == "--host" ) {
			options.networkMode = 1;
			continue;
		}
		// From here on an option needs at least one value. The name has not been looked at yet, so
		// an unknown option at the end of the line is also reported as lacking a value.
		if ( i + 1 >= argc ) {
			return Fail( "missing value for " + arg );
		}
		if ( arg == "--save-at" ) {
			// Takes two values, hence its own bounds check and the extra step of i. Step 0 is
			// refused because saving is tested only after a step has run.
			if ( i + 2 >= argc || !ParseNumber( argv[i + 1], saveAt ) || saveAt == 0 ) {
				return Fail( "--save-at takes a step above 0 and a file" );
			}
			savePath = argv[i + 2];
			i += 2;
			continue;
		}
		// Consumes the value here, so the loop's own i++ lands on the next option.
		const char *value = argv[++i];
		bool		good = true;
		if ( arg == "--level" ) {
			options.level = value;
		} else if ( arg == "--script" ) {
			options.script = value;
		} else if ( arg == "--data" ) {
			options.dataDir = value;
		} else if ( arg == "--commands" ) {
			commandsPath = value;
		} else if ( arg == "--all-computers" ) {
			good = std::string( value ) == "1" || std::string( value ) == "0";
			options.allComputers = std::string( value ) == "1";
		} else if ( arg == "--write-commands" ) {
			writeCommandsPath = value;
		} else if ( arg == "--replay-out" ) {
			options.recordReplay = value;
		} else if ( arg == "--load" ) {
			loadPath = value;
		} else if ( arg == "--play" ) {
			options.playReplay = value;
		} else if ( arg == "--computers" ) {
			good = ParseNumber( value, options.roomComputers );
		} else if ( arg == "--players" ) {
			good = ParseNumber( value, options.players );
		} else if ( arg == "--units" ) {
			good = ParseNumber( value, options.unitsPerPlayer );
		} else if ( arg == "--buildings" ) {
			good = ParseNumber( value, options.buildingsPerPlayer );
		} else if ( arg == "--steps" ) {
			good = ParseNumber( value, steps );
		} else if ( arg == "--parts" ) {
			parts = std::string( value ) == "1";
		} else if ( arg == "--powers" ) {
			good = std::string( value ) == "1" || std::string( value ) == "0";
			options.harnessPowers = std::string( value ) == "1";
		} else if ( arg == "--seed" ) {
			good = ParseNumber( value, options.seed );
		} else if ( arg == "--port" ) {
			// Refusing 0 keeps it free to mean "no port given", which the host's default relies on
			// below.
			good = ParseNumber( value, options.port ) && options.port >= 1 && options.port <= 65535;
		} else if ( arg == "--drop-percent" ) {
			good = ParseNumber( value, dropPercent ) && dropPercent <= 50;
		} else if ( arg == "--lobby" ) {
			std::string address;
			uint16_t	port = 0;
			// The parsed address and port serve only to check the text; the lobby is passed on as
			// it was typed.
			good = mm::ParseLobbyAddress( value, address, port );
			options.lobby = value;
		} else if ( arg == "--join" ) {
			good = ParseJoinAddress( value, options.joinAddress, options.joinPort );
			options.networkMode = 2;
		} else {
			good = false;
		}
		if ( !good ) {
			return Fail( "bad option " + arg + " " + value );
		}
	}
	// Checks that involve several options wait until the whole line is read, so the order in which
	// the options are typed does not matter to them.
	if ( options.networkMode == 1 ) {
		if ( options.players < 2 || options.players > 8 ) {
			return Fail( "a hosted game has 2 to 8 players" );
		}
		options.roomPlayers = options.players;
		// The host needs a slot of its own: with 4 players, 3 computers fit in slots 1 to 3 and 4
		// are refused.
		if ( options.roomComputers >= options.players ) {
			return Fail( "--computers leaves no room for the host" );
		}
		options.port = options.port != 0 ? options.port : 7175;
	}
	if ( options.roomComputers != 0 && options.networkMode != 1 ) {
		return Fail( "--computers fills slots of a hosted game" );
	}
	// Must come before the lobby search: that search sets networkMode to 2 and leaves
	// options.lobby filled, so afterwards this test would refuse every game found through the
	// lobby.
	if ( !options.lobby.empty() && options.networkMode == 2 ) {
		return Fail( "--join and --lobby: a game is joined by its address or through the lobby" );
	}
	if ( !options.lobby.empty() && options.networkMode == 0 ) {
		std::string error;
		if ( !FindLobbyGame( options, error ) ) {
			return Fail( error );
		}
	}
	// Comes after the lobby search, so a game joined through the lobby already counts as a network
	// game here and in the checks that follow.
	if ( dropPercent != 0 && options.networkMode == 0 ) {
		return Fail( "--drop-percent loses datagrams of a network game" );
	}
	if ( options.networkMode != 0 && !options.playReplay.empty() ) {
		return Fail( "--play plays a replay alone, not in a network game" );
	}
	if ( ( !savePath.empty() || !loadPath.empty() ) && ( options.networkMode != 0 || !options.playReplay.empty() ) ) {
		return Fail( "--save-at and --load take a local game, not a network game or a replay" );
	}
	// These limits are applied before commands are generated, since the unit and step counts go
	// into the generator.
	if ( options.unitsPerPlayer > 1000 || options.buildingsPerPlayer > 500 || steps > 1000000 ) {
		return Fail( "at most 1000 units and 500 buildings per player, and at most 1000000 steps" );
	}

	if ( options.allComputers && ( !commandsPath.empty() || options.networkMode != 0 || !options.playReplay.empty() ) ) {
		return Fail( "--all-computers: every player is a computer player, so no commands, network game or replay" );
	}

	// Stays empty for a replay or a game of computers only, which makes the command loops below do
	// nothing. Otherwise the entries must be in ascending order of step, because those loops walk
	// the list once and stop at the first later step.
	std::vector<RunnerCommand> commands;
	if ( options.playReplay.empty() && !options.allComputers ) {
		if ( !commandsPath.empty() ) {
			std::ifstream in( commandsPath, std::ios::binary );
			if ( !in ) {
				return Fail( "cannot read the command file " + commandsPath );
			}
			// The extra parentheses around the first iterator are needed: without them the line
			// would declare a function instead of a vector.
			std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
			// The size is tested before the cast, which would otherwise cut a larger file's length
			// to 32 bits.
			if ( bytes.size() > 0xFFFFFFFFu || !ReadRunnerCommands( bytes.data(), static_cast<uint32_t>( bytes.size() ), commands ) ) {
				return Fail( "damaged command file " + commandsPath );
			}
		} else {
			commands = GenerateRunnerCommands( options.seed, options.unitsPerPlayer, steps );
		}
		if ( !writeCommandsPath.empty() ) {
			const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
			std::ofstream			   out( writeCommandsPath, std::ios::binary );
			out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
			// One test covers both a file that could not be opened and a write that failed.
			if ( !out ) {
				return Fail( "cannot write " + writeCommandsPath );
			}
		}
	}

	// Has to be set before Start, which receives the options.
	options.onFatal = []( const std::string &message ) { Fail( message ); };
	HeadlessGame game;
	std::string	 error;
	if ( !game.Start( options, error ) ) {
		return Fail( error );
	}
	// the game's datagrams are lost from its start on: joining and the staging messages went whole
	winsock::SetHostSendLoss( dropPercent, options.seed * 65536u + options.port );
	// Index of the first command not yet handed to the game; the load path and the step loop both
	// advance it, so a command is written at most once.
	size_t	 next = 0;
	uint32_t done = 0;
	if ( !loadPath.empty() ) {
		if ( !game.LoadGame( loadPath, error ) ) {
			// Once Start has succeeded, the error exits stop the game before returning.
			game.Stop();
			return Fail( error );
		}
		// the saved run wrote its step's commands after saving: they come now, the earlier ones ran before it
		const uint32_t loaded = game.GetStepNumber();
		// With a game saved at step 50, this loop passes over commands up to step 49, the next one
		// writes those of step 50, and step 51 is left to the main loop.
		for ( ; next < commands.size() && commands[next].step < loaded; next++ ) {
		}
		for ( ; next < commands.size() && commands[next].step <= loaded; next++ ) {
			game.WriteCommand( commands[next] );
		}
		// Counts from the saved step, so --steps is an absolute end: 50 loaded with --steps 100
		// runs 50 more, and a limit at or below 50 runs none.
		done = loaded;
	}
	// each player's elimination is reported with its step, the figure a long game is judged by, and the step at
	// which a building of the player was first hurt or lost (its base attacked)
	bool			  out[GameSetup::NUM_PLAYER_SLOTS] = {};
	bool			  hurt[GameSetup::NUM_PLAYER_SLOTS] = {};
	BuildingHurtWatch hurtWatch;
	while ( done < steps && game.Step() ) {
		done++;
		// Bounded by both numbers because options.players comes from the command line, while the
		// array has a fixed count of slots.
		for ( int32_t slot = 0; slot < static_cast<int32_t>( options.players ) && slot < GameSetup::NUM_PLAYER_SLOTS; slot++ ) {
			const Player *p = g_PlayerManager.GetPlayer( slot );
			if ( p != nullptr && p->eliminated && !out[slot] ) {
				out[slot] = true;
				std::fprintf( stderr, "skirmish_runner: player %d out at step %u\n", slot, game.GetStepNumber() );
			}
		}
		// Called after every step, since the watch compares with its previous look; skipping steps
		// would blur the step that is reported.
		ReportHurtBases( static_cast<int32_t>( options.players ), game.GetStepNumber(), hurtWatch, hurt );
		std::printf( "%u %016llx%s\n", game.GetStepNumber(), static_cast<unsigned long long>( game.GetStateHash() ),
					 parts ? game.DescribeStateHash().c_str() : "" );
		// Must stay ahead of the command loop below. Saved after it, the file would already hold
		// this step's commands and the load path would issue them a second time.
		if ( !savePath.empty() && game.GetStepNumber() == saveAt && !game.SaveGame( savePath, error ) ) {
			game.Stop();
			return Fail( error );
		}
		// Commands are written after the step they are marked with, for the following steps to act
		// on. The comparison also takes earlier ones, so a command marked 0 goes out after the
		// first step.
		for ( ; next < commands.size() && commands[next].step <= game.GetStepNumber(); next++ ) {
			game.WriteCommand( commands[next] );
		}
	}
	std::fprintf( stderr, "skirmish_runner: %u steps, %u units, %u buildings, %u orders from commands\n", done, game.CountUnits(),
				  game.CountBuildings(), game.CountCommandOrders() );
	// what each player made, fought and lost: the figures a long computer game is judged by
	for ( int32_t slot = 0; slot < static_cast<int32_t>( options.players ); slot++ ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		if ( p == nullptr ) {
			continue;
		}
		const PlayerStatistics &s = p->statistics;
		std::fprintf( stderr,
					  "skirmish_runner: player %d: %u food and %u ore gathered, %u workers and %u other units made, %u killed, %u lost, "
					  "%u buildings made, %u lost, %u destroyed%s\n",
					  slot, s.foodGathered, s.oreGathered, s.workersCreated, s.unitsCreated, s.unitsKilled, s.unitsLost, s.buildingsCreated,
					  s.buildingsLost, s.buildingsDestroyed, p->eliminated ? ", eliminated" : "" );
	}
	// every player's stock: food, ore, power and the battle-gear types it owns (bought, or free from the start),
	// which the machines of one network game must agree on
	for ( int32_t slot = 0; slot < GameSetup::NUM_PLAYER_SLOTS; slot++ ) {
		// Goes through all slots instead of options.players, as a replay or a host may set up a
		// different number of players than this command line; takingPart picks the ones that
		// count.
		const Player *p = g_PlayerManager.GetPlayer( slot );
		if ( p == nullptr || g_GameSetup.slots[slot].takingPart == 0 ) {
			continue;
		}
		std::string gear;
		for ( uint32_t g = 0; g < Player::NUM_BATTLE_GEAR; g++ ) {
			// Each number brings its own leading space, so types 0 and 3 give " 0 3" and attach
			// directly to "battle gear" in the line below.
			gear += p->HasPurchasedBattleGear( g ) ? " " + std::to_string( g ) : std::string();
		}
		std::fprintf( stderr, "skirmish_runner: player %d stock: %u food, %u ore, %u power levels, battle gear%s\n", slot, p->food, p->ore,
					  p->powerLevels, gear.empty() ? " none" : gear.c_str() );
	}
	// Read before Stop but reported after it, so the game is shut down whether or not the machines
	// agreed.
	const int32_t outOfStep = options.networkMode != 0 ? g_NetworkSession.GetOutOfStepTotal() : 0;
	game.Stop();
	if ( outOfStep != 0 ) {
		return Fail( "out of step " + std::to_string( outOfStep ) + " times" );
	}
	std::fflush( stdout );
	// A replay may end before --steps is reached and still counts as success: one of 60 steps
	// under the default 100 exits with 0. Any other game that falls short is a failure.
	if ( done < steps && options.playReplay.empty() ) {
		return Fail( "the game stopped after " + std::to_string( done ) + " steps" );
	}
	return 0;
}
