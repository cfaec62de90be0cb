// The skirmish through the headless harness: the stress setup's step times with each manager's share and each
// computer player's think, replay fast-forward, level load with game initialisation, the stress game's save and load,
// and the peak resident memory. The stress game runs on the
// stress variant of the skirmish level (eight players; QZ_SKIRMISH_LEVEL names another level, QZ_SKIRMISH_PLAYERS,
// _UNITS and _BUILDINGS then set the game). Steps are timed as the game runs them, without the state hash the
// harness computes for its checks. QZ_SKIRMISH_STEP_TIMES names a file for the stress game's step times in step order
// (the step, its time and the computer opponents' share).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_Engine.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

std::string Env( const char *name, const char *fallback ) {
	const char *v = std::getenv( name );
	return v != nullptr && *v != 0 ? v : fallback;
}

// The data set, built once for the program and removed when it ends (the games' children end without it).
struct DataFolder {
	std::string dir;
	~DataFolder() {
		if ( !dir.empty() ) {
			std::error_code ignored;
			std::filesystem::remove_all( dir, ignored );
		}
	}
};

const std::string &DataSet() {
	static DataFolder folder;
	std::string		 &dir = folder.dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_skirmish_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir, error ) ) {
			dir.clear();
		}
	}
	return dir;
}

HeadlessGameOptions Options( uint32_t players, uint32_t units, uint32_t buildings ) {
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = Env( "QZ_SKIRMISH_LEVEL", SAMPLE_LEVEL_NAME );
	o.players = players;
	o.unitsPerPlayer = units;
	o.buildingsPerPlayer = buildings;
	o.seed = 5;
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "skirmish bench: %s\n", message.c_str() ); };
	return o;
}

// The stress variant of the skirmish level in the data set's Levels folder, where the "map" option finds it by name.
const std::string &StressLevel() {
	static std::string name;
	if ( name.empty() && !DataSet().empty() ) {
		std::string		error;
		std::error_code ignored;
		std::filesystem::create_directories( DataSet() + "/Levels", ignored );
		if ( BuildStressLevel( DataSet() + "/Levels", QZ_SOURCE_DIR "/content", StressLevelCounts(), error ) ) {
			name = STRESS_LEVEL_NAME;
		}
	}
	return name;
}

// What a game run reports: counter names and values.
using Counters = std::vector<std::pair<std::string, double>>;

// Runs one game in a child process (a game is the process's globals: one game per process) and hands back what it
// reported; false with the message when it failed or the child ended without a report.
bool RunInChild( const std::function<bool( Counters &, std::string & )> &run, Counters &out, std::string &error ) {
	int pipeEnds[2];
	if ( pipe( pipeEnds ) != 0 ) {
		error = "no pipe";
		return false;
	}
	const pid_t child = fork();
	if ( child < 0 ) {
		close( pipeEnds[0] );
		close( pipeEnds[1] );
		error = "no child";
		return false;
	}
	if ( child == 0 ) {
		close( pipeEnds[0] );
		Counters	counters;
		std::string message;
		std::string text;
		if ( run( counters, message ) ) {
			// a success line first: a run may report no counters at all (the replay's recording)
			text = "ok\n";
			for ( const auto &c : counters ) {
				text += c.first + " " + std::to_string( c.second ) + "\n";
			}
		} else {
			text = "! " + message + "\n";
		}
		for ( size_t at = 0; at < text.size(); ) {
			const ssize_t n = write( pipeEnds[1], text.data() + at, text.size() - at );
			if ( n <= 0 ) {
				break;
			}
			at += static_cast<size_t>( n );
		}
		close( pipeEnds[1] );
		_exit( 0 );
	}
	close( pipeEnds[1] );
	std::string text;
	char		buffer[4096];
	for ( ssize_t n; ( n = read( pipeEnds[0], buffer, sizeof( buffer ) ) ) > 0; ) {
		text.append( buffer, static_cast<size_t>( n ) );
	}
	close( pipeEnds[0] );
	int status = 0;
	waitpid( child, &status, 0 );
	if ( text.empty() ) {
		error = "the game's process ended without a report (" +
				( WIFSIGNALED( status ) ? "signal " + std::to_string( WTERMSIG( status ) ) : "exit " + std::to_string( WEXITSTATUS( status ) ) ) + ")";
		return false;
	}
	if ( text[0] == '!' ) {
		error = text.substr( 2, text.size() > 3 ? text.size() - 3 : 0 );
		return false;
	}
	std::istringstream in( text );
	std::string		   name;
	double			   value;
	if ( !std::getline( in, name ) || name != "ok" ) {
		error = "the game's process sent a damaged report";
		return false;
	}
	while ( in >> name >> value ) {
		out.emplace_back( name, value );
	}
	return true;
}

void Report( benchmark::State &state, const Counters &counters ) {
	for ( const auto &c : counters ) {
		state.counters[c.first] = c.second;
	}
}

double PeakRssMb() {
	rusage usage = {};
	getrusage( RUSAGE_SELF, &usage );
	return static_cast<double>( usage.ru_maxrss ) / 1024.0;
}

// Eight players with 1000 units, 500 buildings and 2500 map objects in all (the stress level holds them), the
// game's own computer players (player 0 one of them) thinking in turn.
void BM_StressSteps( benchmark::State &state ) {
	const bool	   stress = std::getenv( "QZ_SKIRMISH_LEVEL" ) == nullptr;
	const uint32_t players = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_PLAYERS", stress ? "8" : "2" ).c_str() ) );
	const uint32_t steps = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_STEPS", "600" ).c_str() ) );
	const uint32_t units = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_UNITS", stress ? "0" : "1000" ).c_str() ) );
	const uint32_t buildings = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_BUILDINGS", stress ? "0" : "500" ).c_str() ) );
	if ( players == 0 || ( stress && StressLevel().empty() ) ) {
		state.SkipWithError( "no players or no stress level" );
		return;
	}
	for ( auto _ : state ) {
		auto run = [&]( Counters &out, std::string &error ) {
			HeadlessGame		game;
			HeadlessGameOptions options = Options( players, units / players, buildings / players );
			options.stateHashing = false;
			if ( stress ) {
				options.level = StressLevel();
				options.allComputers = true; // all eight are the game's computer players
			}
			if ( !game.Start( options, error ) ) {
				return false;
			}
			game.SetTiming( true );
			std::vector<double> times, computer, thinks, thinksWhole;
			HeadlessStepTimes	sum;
			for ( uint32_t s = 0; s < steps && game.Step(); s++ ) {
				const HeadlessStepTimes &t = game.GetLastStepTimes();
				times.push_back( t.total );
				computer.push_back( t.computerOpponents );
				thinks.insert( thinks.end(), t.thinks, t.thinks + t.thinkCount );
				thinksWhole.insert( thinksWhole.end(), t.thinksWhole, t.thinksWhole + t.thinkCount );
				sum.total += t.total;
				sum.pathing += t.pathing;
				sum.units += t.units;
				sum.orders += t.orders;
				sum.buildings += t.buildings;
				sum.fogOfWar += t.fogOfWar;
				sum.objects += t.objects;
				sum.projectiles += t.projectiles;
				sum.computerOpponents += t.computerOpponents;
			}
			// QZ_SKIRMISH_STEP_TIMES names a file for each step's number, time and computer opponents' share in microseconds, in step order.
			if ( const char *file = std::getenv( "QZ_SKIRMISH_STEP_TIMES" ); file != nullptr && *file != 0 ) {
				if ( FILE *f = std::fopen( file, "w" ) ) {
					for ( size_t i = 0; i < times.size(); i++ ) {
						std::fprintf( f, "%zu %.1f %.1f\n", i, times[i], computer[i] );
					}
					std::fclose( f );
				}
			}
			std::sort( times.begin(), times.end() );
			std::sort( computer.begin(), computer.end() );
			std::sort( thinks.begin(), thinks.end() );
			std::sort( thinksWhole.begin(), thinksWhole.end() );
			if ( times.empty() || sum.total <= 0.0 || thinks.empty() ) {
				error = "no step ran";
				return false;
			}
			out = {
				{ "units", game.CountUnits() },
				{ "buildings", game.CountBuildings() },
				{ "steps", static_cast<double>( times.size() ) },
				{ "median_ms", times[times.size() / 2] / 1000.0 },
				{ "p99_ms", times[std::min( times.size() - 1, times.size() * 99 / 100 )] / 1000.0 },
				{ "units_share", sum.units / sum.total },
				{ "orders_share", sum.orders / sum.total },
				{ "pathing_share", sum.pathing / sum.total }, // the searches too, wherever they are made
				{ "buildings_share", sum.buildings / sum.total },
				{ "fog_share", sum.fogOfWar / sum.total },
				{ "objects_share", sum.objects / sum.total },
				{ "projectiles_share", sum.projectiles / sum.total },
				{ "computer_share", sum.computerOpponents / sum.total }, // its step, the tally and the notices
				{ "computer_median_ms", computer[computer.size() / 2] / 1000.0 },
				{ "computer_p99_ms", computer[std::min( computer.size() - 1, computer.size() * 99 / 100 )] / 1000.0 },
				{ "think_median_ms", thinks[thinks.size() / 2] / 1000.0 }, // one computer player's think
				{ "think_p99_ms", thinks[std::min( thinks.size() - 1, thinks.size() * 99 / 100 )] / 1000.0 },
				{ "think_max_ms", thinks.back() / 1000.0 },
				// the same with the searches and orders it makes
				{ "think_whole_median_ms", thinksWhole[thinksWhole.size() / 2] / 1000.0 },
				{ "think_whole_p99_ms", thinksWhole[std::min( thinksWhole.size() - 1, thinksWhole.size() * 99 / 100 )] / 1000.0 },
				{ "peak_rss_mb", PeakRssMb() },
			};
			return true;
		};
		Counters	counters;
		std::string error;
		if ( !RunInChild( run, counters, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		Report( state, counters );
	}
}
BENCHMARK( BM_StressSteps )->Iterations( 1 )->Unit( benchmark::kSecond );

// The stress game after 100 steps saved through SaveGameToFile and loaded back into the running game (open through
// the finish, the level included), seven times each; the medians and the file's size.
void BM_StressSaveAndLoad( benchmark::State &state ) {
	if ( StressLevel().empty() ) {
		state.SkipWithError( "no stress level" );
		return;
	}
	for ( auto _ : state ) {
		auto run = []( Counters &out, std::string &error ) {
			HeadlessGame		game;
			HeadlessGameOptions options = Options( 8, 0, 0 );
			options.stateHashing = false;
			options.level = StressLevel();
			options.allComputers = true;
			if ( !game.Start( options, error ) ) {
				return false;
			}
			for ( uint32_t s = 0; s < 100 && game.Step(); s++ ) {
			}
			const std::string	file = DataSet() + "/stress.sav";
			std::vector<double> saves, loads;
			for ( int32_t i = 0; i < 7; i++ ) {
				const auto start = std::chrono::steady_clock::now();
				if ( !game.SaveGame( file, error ) ) {
					return false;
				}
				const auto saved = std::chrono::steady_clock::now();
				if ( !game.LoadGame( file, error ) ) {
					return false;
				}
				const auto loaded = std::chrono::steady_clock::now();
				saves.push_back( std::chrono::duration<double, std::milli>( saved - start ).count() );
				loads.push_back( std::chrono::duration<double, std::milli>( loaded - saved ).count() );
			}
			std::sort( saves.begin(), saves.end() );
			std::sort( loads.begin(), loads.end() );
			std::error_code ignored;
			out = {
				{ "units", game.CountUnits() },
				{ "buildings", game.CountBuildings() },
				{ "save_median_ms", saves[saves.size() / 2] },
				{ "load_median_ms", loads[loads.size() / 2] },
				{ "file_kb", static_cast<double>( std::filesystem::file_size( file, ignored ) ) / 1024.0 },
			};
			return true;
		};
		Counters	counters;
		std::string error;
		if ( !RunInChild( run, counters, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		Report( state, counters );
	}
}
BENCHMARK( BM_StressSaveAndLoad )->Iterations( 1 )->Unit( benchmark::kSecond );

/*
	Where a small game's step goes: the runner's Highlands game (eight players, four units each besides the
	level's own, about 75 units and 56 buildings in all), run as the runner runs it, with the state hash after
	every step, then again without it; and what each contributor to the hash costs once the game has run.

	Measured (600 steps, release build, 15-core 2.45 GHz machine under a load of about 39 from parallel builds;
	build/release/bench/tools/tools_bench --benchmark_filter=BM_SmallGameSteps): 75 units, 56 buildings; a
	step's median 15.5 ms with the hash and 2.5 ms without it, so the hash is still most of the runner's step.
	The hash itself takes 14.9 ms: the objects' part (key 40) 5.3 ms, the computer players' (100) 3.8, the
	terrain's (20) 1.9, the units' (60) 1.7, the corruption grid's (23) 0.9, the orders' (70) 0.6, the rest
	under 0.2 each. The terrain's part, once 30 ms of a 43 ms hash, no longer leads; the map objects' and the
	computer players' parts are what is left, and any form that hashes less changes the hash lines.
*/
void BM_SmallGameSteps( benchmark::State &state ) {
	const uint32_t steps = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_STEPS", "600" ).c_str() ) );
	for ( auto _ : state ) {
		Counters counters;
		for ( const bool hashing : { true, false } ) {
			auto run = [&]( Counters &out, std::string &error ) {
				HeadlessGameOptions o; // the runner's defaults
				o.dataDir = DataSet();
				o.level = SKIRMISH_LEVEL_NAME;
				o.players = 8;
				o.stateHashing = hashing;
				o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "skirmish bench: %s\n", message.c_str() ); };
				HeadlessGame game;
				if ( !game.Start( o, error ) ) {
					return false;
				}
				game.SetTiming( true );
				std::vector<double> times;
				for ( uint32_t s = 0; s < steps && game.Step(); s++ ) {
					times.push_back( game.GetLastStepTimes().total );
				}
				if ( times.empty() ) {
					error = "no step ran";
					return false;
				}
				std::sort( times.begin(), times.end() );
				const std::string suffix = hashing ? "_hashed" : "_unhashed";
				out = { { "median_ms" + suffix, times[times.size() / 2] / 1000.0 } };
				if ( hashing ) {
					out.emplace_back( "units", game.CountUnits() );
					out.emplace_back( "buildings", game.CountBuildings() );
					// Each contributor's time: ComputeEach reports right after each one's part.
					struct Clock {
						std::chrono::steady_clock::time_point	last;
						std::vector<std::pair<int32_t, double>> parts;
					} clock;
					const int rounds = 10;
					for ( int r = 0; r < rounds; r++ ) {
						clock.last = std::chrono::steady_clock::now();
						g_StateHashRegistry.ComputeEach(
							[]( int32_t key, uint64_t, void *context ) {
								Clock		&c = *static_cast<Clock *>( context );
								const auto	 now = std::chrono::steady_clock::now();
								const double ms = std::chrono::duration<double, std::milli>( now - c.last ).count();
								auto		 at = std::find_if( c.parts.begin(), c.parts.end(), [key]( const auto &p ) { return p.first == key; } );
								if ( at == c.parts.end() ) {
									c.parts.emplace_back( key, ms );
								} else {
									at->second += ms;
								}
								c.last = std::chrono::steady_clock::now();
							},
							&clock );
					}
					double total = 0.0;
					for ( const auto &p : clock.parts ) {
						total += p.second / rounds;
						if ( p.second / rounds >= 0.05 ) {
							out.emplace_back( "hash_ms_key" + std::to_string( p.first ), p.second / rounds );
						}
					}
					out.emplace_back( "hash_ms", total );
				}
				return true;
			};
			std::string error;
			if ( !RunInChild( run, counters, error ) ) {
				state.SkipWithError( error.c_str() );
				return;
			}
		}
		Report( state, counters );
	}
}
BENCHMARK( BM_SmallGameSteps )->Iterations( 1 )->Unit( benchmark::kSecond );

// A recorded game of 3000 steps (5 game minutes) played back as fast as it steps: times real time.
void BM_ReplayFastForward( benchmark::State &state ) {
	const std::string replay = DataSet() + "/bench.rpl";
	const uint32_t	  steps = 3000;
	auto			  record = [&]( Counters &, std::string &error ) {
		 HeadlessGameOptions o = Options( 2, 3, 0 );
		 o.recordReplay = replay;
		 HeadlessGame game;
		 if ( !game.Start( o, error ) ) {
			 return false;
		 }
		 for ( uint32_t s = 0; s < steps && game.Step(); s++ ) {
		 }
		 return true;
	};
	Counters	none;
	std::string error;
	if ( !RunInChild( record, none, error ) ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	for ( auto _ : state ) {
		auto play = [&]( Counters &out, std::string &failure ) {
			HeadlessGameOptions o = Options( 2, 3, 0 );
			o.playReplay = replay;
			o.stateHashing = false;
			HeadlessGame game;
			if ( !game.Start( o, failure ) ) {
				return false;
			}
			const auto start = std::chrono::steady_clock::now();
			uint32_t   done = 0;
			while ( done < steps && game.Step() ) {
				done++;
			}
			const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
			out = { { "steps", done }, { "seconds", seconds }, { "times_real_time", seconds > 0.0 ? done * 0.1 / seconds : 0.0 } };
			return true;
		};
		Counters counters;
		if ( !RunInChild( play, counters, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		Report( state, counters );
	}
}
BENCHMARK( BM_ReplayFastForward )->Iterations( 1 )->Unit( benchmark::kSecond );

// Program start-up, level load and game initialisation of the sample up to the first step (timed in the game's
// own process).
void BM_LevelLoadAndInit( benchmark::State &state ) {
	for ( auto _ : state ) {
		auto start = [&]( Counters &out, std::string &error ) {
			const auto	 begin = std::chrono::steady_clock::now();
			HeadlessGame game;
			if ( !game.Start( Options( 2, 0, 0 ), error ) ) {
				return false;
			}
			const double ms = std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - begin ).count();
			out = { { "load_ms", ms } };
			return true;
		};
		Counters	counters;
		std::string error;
		if ( !RunInChild( start, counters, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		state.SetIterationTime( counters.empty() ? 0.0 : counters[0].second / 1000.0 );
		Report( state, counters );
	}
}
BENCHMARK( BM_LevelLoadAndInit )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );

} // namespace
