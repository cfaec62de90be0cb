// Headless skirmish runner: runs a local game through the game's turn path and prints "step hash" per step.
//
//   skirmish_runner --level <file> [--players N] [--units N] [--steps N] [--seed N]
//                   [--commands <file>] [--write-commands <file>] [--replay-out <file>] [--play <replay>]
//
// Exit 0 on success, 1 with a message on standard error for bad input.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "app/ReplayFile.h"
#include "app/ReplayProfileList.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_File.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "tools/RunnerCommands.h"

namespace {

int Fail( const std::string &message ) {
	std::fprintf( stderr, "skirmish_runner: %s\n", message.c_str() );
	return 1;
}

// The game time advances only when the runner says so: frames are simulated, never waited for.
class RunnerTime : public RealTimeSource {
public:
	uint32_t now = 0;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

// The runner's games carry no computer-opponent profiles.
class NoProfiles : public ReplayProfileList {
public:
	bool WriteWithVersion( Q_File &file ) const override {
		const uint8_t zero[4] = {};
		return file.WriteNoFlush( zero, 1, 4 );
	}
	bool ReadWithVersion( Q_File &file ) override {
		uint8_t word[4];
		return file.Read( word, 1, 4 );
	}
};

// What the runner knows of a level until the level reader serves it: its file and start positions.
struct RunnerLevel {
	std::string path;
	uint32_t	startPositions = 0;
	float		width = 0.0f;
	float		height = 0.0f;
};

/*
================
LoadRunnerLevel

The one place the runner loads a level. Today it does what the game's "map" option does (the setup names the
level) and checks that the file is there; the level reader takes its place once it lands, with the level's own
start positions and size.
================
*/
bool LoadRunnerLevel( const std::string &path, RunnerLevel &level ) {
	std::error_code error;
	if ( path.empty() || !std::filesystem::is_regular_file( path, error ) ) {
		return false;
	}
	g_GameSetup.levelName.AssignNarrow( path.c_str() );
	level.path = path;
	level.startPositions = GameSetup::NUM_PLAYER_SLOTS;
	level.width = 256.0f;
	level.height = 256.0f;
	return true;
}

// The runner's units: the executor of the game commands the command layer knows today, and their motion.
class RunnerWorld : public SimulationStepClient, public StateHashContributor, public GameCommandExecutor, public SessionPlayers {
public:
	struct Unit {
		float	x, y, tx, ty;
		int32_t owner;
		int32_t group;
		bool	selected;
		bool	guarding;
	};
	std::vector<Unit> units;
	uint32_t		  players = 0;
	uint32_t		  executed = 0;
	uint32_t		  lastDraw = 0;

	void Start( uint32_t playerCount, uint32_t unitsPerPlayer, const RunnerLevel &level ) {
		players = playerCount;
		units.clear();
		executed = 0;
		for ( uint32_t p = 0; p < playerCount; p++ ) {
			const float cx = level.width * ( 0.15f + 0.7f * static_cast<float>( p % 4 ) / 3.0f );
			const float cy = level.height * ( p < 4 ? 0.2f : 0.8f );
			for ( uint32_t u = 0; u < unitsPerPlayer; u++ ) {
				const float x = cx + static_cast<float>( u % 8 ) * 2.0f;
				const float y = cy + static_cast<float>( u / 8 ) * 2.0f;
				units.push_back( { x, y, x, y, static_cast<int32_t>( p ), -1, false, false } );
			}
		}
	}

	void StepUpdate( uint32_t t, uint32_t ) override {
		for ( Unit &u : units ) {
			u.x += ( u.tx - u.x ) * 0.05f;
			u.y += ( u.ty - u.y ) * 0.05f;
			if ( u.guarding && g_GameRandom.GetInt( 100 ) < 3 ) {
				u.x += g_GameRandom.GetFloatInRange( -0.5f, 0.5f );
			}
		}
		lastDraw = g_GameRandom.Next() ^ t;
	}

	void AddToStateHash( StateHash &hash ) const override {
		hash.AddU32( static_cast<uint32_t>( units.size() ) );
		for ( const Unit &u : units ) {
			hash.AddFloat( u.x );
			hash.AddFloat( u.y );
			hash.AddFloat( u.tx );
			hash.AddFloat( u.ty );
			hash.AddI32( u.owner );
			hash.AddI32( u.group );
			hash.AddBool( u.selected );
			hash.AddBool( u.guarding );
		}
		hash.AddU32( executed );
		hash.AddU32( lastDraw );
	}

	void Target( const uint8_t *command, bool guard ) {
		for ( Unit &u : units ) {
			if ( u.selected ) {
				u.tx = GetLEFloat( command + 4 );
				u.ty = GetLEFloat( command + 8 );
				u.guarding = guard;
			}
		}
	}

	bool Execute( int32_t, uint32_t id, const uint8_t *command, uint32_t size ) override {
		executed++;
		switch ( id ) {
			case CMD_SELECT_UNIT:
				if ( size >= 6 && GetLE32( command + 2 ) < units.size() ) {
					units[GetLE32( command + 2 )].selected = true;
				}
				break;
			case CMD_CLEAR_UNIT_SELECTION:
				for ( Unit &u : units ) {
					u.selected = false;
				}
				break;
			case CMD_GUARD_LOCATION:
			case CMD_MOVE_TO_LOCATION:
				if ( size >= 12 ) {
					Target( command, id == CMD_GUARD_LOCATION );
				}
				break;
			case CMD_ASSIGN_CONTROL_GROUP:
				for ( Unit &u : units ) {
					if ( u.selected && size >= 4 ) {
						u.group = GetLE16( command + 2 );
					}
				}
				break;
			default:
				break;
		}
		return true;
	}

	bool ExecuteUnitSet( int32_t, uint32_t, const uint8_t *, uint32_t, const GameCommandUnitSet & ) override {
		executed++;
		return true;
	}

	bool	IsPlayerActive( int32_t slot ) override { return slot >= 0 && static_cast<uint32_t>( slot ) < players; }
	bool	IsComputerPlayer( int32_t slot ) override { return slot != 0; }
	void	RemovePlayer( int32_t ) override {}
	int32_t GetLocalPlayerSlot() override { return 0; }
};

// Writes the runner's command after the step it names, through the game's command queue.
void WriteCommand( const RunnerCommand &c ) {
	switch ( c.kind ) {
		case RUNNER_SELECT_UNIT:
			g_GameCommandQueue.WriteSelectUnit( c.unit );
			break;
		case RUNNER_CLEAR_SELECTION:
			g_GameCommandQueue.WriteClearUnitSelection();
			break;
		case RUNNER_MOVE:
			g_GameCommandQueue.WriteMoveToLocation( 0, c.x, c.y, 0.0f, 0.0f );
			break;
		case RUNNER_GUARD:
			g_GameCommandQueue.WriteGuardLocation( 0, c.x, c.y, 0.0f );
			break;
		case RUNNER_CONTROL_GROUP:
			g_GameCommandQueue.WriteAssignControlGroup( static_cast<uint16_t>( c.unit % 10 ) );
			break;
		default:
			break;
	}
}

Q_PathString EnginePath( const std::string &host ) {
	std::string text = std::filesystem::absolute( host ).string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString path;
	path.AssignNarrow( text.c_str() );
	return path;
}

bool ParseNumber( const char *text, uint32_t &out ) {
	char		 *end = nullptr;
	unsigned long v = std::strtoul( text, &end, 10 );
	if ( end == text || *end != 0 || v > 0xFFFFFFFFul ) {
		return false;
	}
	out = static_cast<uint32_t>( v );
	return true;
}

} // namespace

int main( int argc, char **argv ) {
	std::string levelPath, commandsPath, writeCommandsPath, replayOut, playPath;
	uint32_t	players = 2, unitsPerPlayer = 16, steps = 100, seed = 1;
	for ( int i = 1; i < argc; i++ ) {
		const std::string arg = argv[i];
		if ( i + 1 >= argc ) {
			return Fail( "missing value for " + arg );
		}
		const char *value = argv[++i];
		if ( arg == "--level" ) {
			levelPath = value;
		} else if ( arg == "--commands" ) {
			commandsPath = value;
		} else if ( arg == "--write-commands" ) {
			writeCommandsPath = value;
		} else if ( arg == "--replay-out" ) {
			replayOut = value;
		} else if ( arg == "--play" ) {
			playPath = value;
		} else if ( arg == "--players" ? !ParseNumber( value, players ) : arg == "--units" ? !ParseNumber( value, unitsPerPlayer ) :
																	  arg == "--steps"	   ? !ParseNumber( value, steps ) :
																	  arg == "--seed"	   ? !ParseNumber( value, seed ) :
																							 true ) {
			return Fail( "bad option " + arg + " " + value );
		}
	}
	if ( players == 0 || unitsPerPlayer == 0 || unitsPerPlayer > 1000 || steps > 1000000 ) {
		return Fail( "players and units per player must be at least 1 (at most 1000 units), steps at most 1000000" );
	}

	NoProfiles profiles;
	g_ReplayFile.SetProfileList( &profiles );
	g_GameSetup.Reset();
	std::vector<RunnerCommand> commands;
	if ( !playPath.empty() ) {
		if ( !g_ReplayFile.OpenForPlayback( EnginePath( playPath ) ) ) {
			return Fail( "cannot play the replay " + playPath );
		}
		players = g_GameSetup.CountPlayers();
		levelPath = g_GameSetup.levelName.GetNarrow();
	}
	RunnerLevel level;
	if ( !LoadRunnerLevel( levelPath, level ) ) {
		return Fail( "cannot load the level '" + levelPath + "'" );
	}
	if ( players > level.startPositions ) {
		return Fail( std::to_string( players ) + " players but the level has " + std::to_string( level.startPositions ) +
					 " start positions" );
	}
	if ( playPath.empty() ) {
		if ( !commandsPath.empty() ) {
			std::ifstream		 in( commandsPath, std::ios::binary );
			std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
			if ( !in.good() && !in.eof() ) {
				return Fail( "cannot read the command file " + commandsPath );
			}
			if ( bytes.size() > 0xFFFFFFFFu ||
				 !ReadRunnerCommands( bytes.data(), static_cast<uint32_t>( bytes.size() ), commands ) ) {
				return Fail( "damaged command file " + commandsPath );
			}
		} else {
			commands = GenerateRunnerCommands( seed, players, unitsPerPlayer, steps );
		}
		if ( !writeCommandsPath.empty() ) {
			const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
			std::ofstream			   out( writeCommandsPath, std::ios::binary );
			out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
			if ( !out ) {
				return Fail( "cannot write " + writeCommandsPath );
			}
		}
		g_GameSetup.randomSeed = seed;
		g_GameSetup.gameSpeed = 5;
		for ( uint32_t p = 0; p < players; p++ ) {
			g_GameSetup.slots[p].takingPart = 1;
			g_GameSetup.slots[p].playerType = p == 0 ? GameSetup::PLAYER_TYPE_HUMAN : GameSetup::PLAYER_TYPE_COMPUTER;
			g_GameSetup.slots[p].team = static_cast<int32_t>( p );
		}
		g_GameOptions.gameType = 2;
		if ( !replayOut.empty() && !g_ReplayFile.StartRecording( EnginePath( replayOut ) ) ) {
			return Fail( "cannot write the replay " + replayOut );
		}
	}

	RunnerTime	time;
	RunnerWorld world;
	g_GameClock.SetTimeSource( &time );
	g_GameEventQueue.Init();
	g_SimulationStep.Clear();
	g_StateHashRegistry.Clear();
	ReseedGameRandom( g_GameSetup.randomSeed );
	world.Start( players, unitsPerPlayer, level );
	if ( !g_NetworkSession.Start() ) {
		return Fail( "cannot start the local session" );
	}
	g_NetworkSession.SetPlayers( &world );
	g_NetworkSession.SetExecutor( &world );
	g_SimulationStep.Register( SIM_UNITS, &world );
	g_StateHashRegistry.Add( STATE_HASH_TESTS, &world );
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	RegisterNetworkSessionServices();
	g_TurnController.SetStateHashing( true );
	g_TurnController.StartGame();

	size_t	 next = 0;
	uint32_t done = 0;
	uint32_t frames = 0;
	while ( done < steps && frames++ < steps * 64u + 1000u ) {
		time.now += 17;
		g_TurnController.Update( time.now );
		if ( !g_TurnController.IsStepDue( time.now ) ) {
			continue;
		}
		g_TurnController.Step( time.now );
		done++;
		std::printf( "%u %016llx\n", g_TurnController.GetTurnNumber(),
					 static_cast<unsigned long long>( g_TurnController.GetLastStateHash() ) );
		for ( ; next < commands.size() && commands[next].step <= g_TurnController.GetTurnNumber(); next++ ) {
			WriteCommand( commands[next] );
		}
	}
	const bool recorded = !g_ReplayFile.IsRecording() || g_ReplayFile.Finish();
	g_ReplayFile.Finish();
	UnregisterNetworkSessionServices();
	g_TurnController.Reset();
	g_TurnController.SetStateHashing( false );
	g_NetworkSession.Shutdown();
	g_NetworkSession.SetPlayers( nullptr );
	g_NetworkSession.SetExecutor( nullptr );
	g_SimulationStep.Clear();
	g_StateHashRegistry.Clear();
	g_GameEventQueue.Kill();
	g_GameClock.SetTimeSource( nullptr );
	g_ReplayFile.SetProfileList( nullptr );
	if ( done < steps ) {
		return Fail( "the game stopped after " + std::to_string( done ) + " steps" );
	}
	return recorded ? 0 : Fail( "cannot finish the replay " + replayOut );
}
