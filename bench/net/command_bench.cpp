// Game commands: full turn messages through the decoder and the per-id dispatch, a ground click moving 100 units
// through the game's own executors, and the per-turn state hash of the stress game.
//
// Measured (release build, 15-core machine under a load of about 30 from parallel builds;
// build/release/bench/net/net_bench --benchmark_filter='BM_DecodeTurn|BM_GroundClick|BM_StressGame'): a 256-byte
// message of 11 commands with no-op handlers 0.10-0.14 us (median); the ground click on 100 units 70-140 us;
// the stress game's state hash (947 units, 500 buildings) 19-21 ms: terrain (key 20) 5.7, objects (40) 4.2, units
// (60) 3.7, computer players (100) 2.7, orders (70) 1.3, buildings (80) 1.2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_BitArray.h"
#include "base/Q_Engine.h"
#include "hud/SelectionManager.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

constexpr int	   MESSAGES = 8;
constexpr uint32_t COMMAND_BYTES = GameCommandQueue::CAPACITY;

bool NoOp( int32_t, const uint8_t *, uint32_t ) {
	return true;
}

bool NoOpUnitSet( int32_t, const uint8_t *, uint32_t, const GameCommandUnitSet & ) {
	return true;
}

uint32_t s_Counted = 0;

bool Count( int32_t, const uint8_t *, uint32_t ) {
	s_Counted++;
	return true;
}

bool CountUnitSet( int32_t, const uint8_t *, uint32_t, const GameCommandUnitSet & ) {
	s_Counted++;
	return true;
}

// Fills the queue with a player's usual mix (box selection, move, right-clicks, group recall) up to exactly 256
// bytes, written by the game's writers, and wraps it as turn message `turn` of slot 0.
std::vector<uint8_t> FullTurnMessage( int32_t turn ) {
	GameCommandQueue &q = g_GameCommandQueue;
	q.Reset();
	Q_BitArray units;
	units.Create( 100 );
	for ( uint32_t i = 0; i < 100; i += 3 ) {
		units.SetBit( i, true );
	}
	for ( int32_t k = 0;; k++ ) {
		const float	   x = 10.0f + static_cast<float>( k + turn );
		const float	   y = 20.0f + static_cast<float>( k );
		const uint32_t left = q.GetRemaining();
		// a unit-set writer flushes early unless header + 48 bytes remain
		if ( left >= GetGameCommandSize( CMD_SELECT_UNIT_SET ) + MAX_UNIT_SET_BYTES && k % 3 == 0 ) {
			q.WriteSelectUnitSet( 0, k, units );
		} else if ( left >= GetGameCommandSize( CMD_MOVE_TO_LOCATION ) && k % 3 == 1 ) {
			q.WriteMoveToLocation( 0, x, y, 0.0f, 0.0f );
		} else if ( left >= GetGameCommandSize( CMD_ACT_ON_LOCATION ) ) {
			q.WriteActOnLocation( 0x0C, x, y, 0.0f, 0 );
		} else if ( left >= GetGameCommandSize( CMD_ACT_ON_UNIT ) ) {
			q.WriteActOnUnit( 0, x, y, static_cast<uint32_t>( k ) );
		} else if ( left >= GetGameCommandSize( CMD_SELECT_UNIT ) ) {
			q.WriteSelectUnit( static_cast<uint32_t>( k ) );
		} else if ( left >= GetGameCommandSize( CMD_SELECT_CONTROL_GROUP ) ) {
			q.WriteSelectControlGroup( static_cast<uint16_t>( k % 10 ) );
		} else if ( left >= GetGameCommandSize( CMD_CLEAR_UNIT_SELECTION ) ) {
			q.WriteClearUnitSelection();
		} else {
			break;
		}
	}
	std::vector<uint8_t> m( NetworkSession::TURN_HEADER_BYTES + q.GetUsed() + 4u );
	PutLE32( m.data(), static_cast<uint32_t>( NetworkSession::TURN_MESSAGE_TYPE ) );
	PutLE32( m.data() + 8, static_cast<uint32_t>( turn ) );
	std::memcpy( m.data() + NetworkSession::TURN_HEADER_BYTES, q.GetBuffer(), q.GetUsed() );
	q.Reset();
	return m;
}

// Eight full turn messages (256 bytes of commands each) through the decoder and the per-id dispatch, every
// handler a no-op: the cost of the stream itself. per_message is the time of one message.
void BM_DecodeTurnMessagesNoOpExecutors( benchmark::State &state ) {
	std::vector<std::vector<uint8_t>> messages;
	for ( int32_t t = 0; t < MESSAGES; t++ ) {
		messages.push_back( FullTurnMessage( t + 1 ) );
		if ( messages.back().size() != NetworkSession::TURN_HEADER_BYTES + COMMAND_BYTES + 4u ) {
			state.SkipWithError( "the command part is not 256 bytes" );
			return;
		}
	}
	g_GameCommandDispatch.Reset();
	for ( uint32_t id = 0; id <= CMD_MAX_ID; id++ ) {
		g_GameCommandDispatch.Set( id, Count );
		g_GameCommandDispatch.SetUnitSet( id, CountUnitSet );
	}
	g_NetworkSession.SetExecutor( &g_GameCommandDispatch );
	g_GameCommandQueue.SetSenderSlot( 0 );
	uint32_t crc = 0;
	s_Counted = 0;
	for ( const std::vector<uint8_t> &m : messages ) {
		if ( !DecodeTurnMessage( m.data(), static_cast<uint32_t>( m.size() ), crc ) ) {
			state.SkipWithError( "a message was rejected" );
			return;
		}
	}
	state.counters["commands_per_message"] = static_cast<double>( s_Counted ) / MESSAGES;
	for ( uint32_t id = 0; id <= CMD_MAX_ID; id++ ) {
		g_GameCommandDispatch.Set( id, NoOp );
		g_GameCommandDispatch.SetUnitSet( id, NoOpUnitSet );
	}
	for ( auto _ : state ) {
		for ( const std::vector<uint8_t> &m : messages ) {
			const bool ok = DecodeTurnMessage( m.data(), static_cast<uint32_t>( m.size() ), crc );
			benchmark::DoNotOptimize( ok );
		}
	}
	state.counters["per_message"] =
		benchmark::Counter( MESSAGES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert );
	g_NetworkSession.SetExecutor( nullptr );
	g_GameCommandQueue.SetSenderSlot( -1 );
	g_GameCommandDispatch.Reset();
}
BENCHMARK( BM_DecodeTurnMessagesNoOpExecutors )->Repetitions( 5 )->ReportAggregatesOnly( true );

// A ground click (command 35) of slot 0 with 100 of its units selected, through the decoder and the game's own
// executors on the sample level: the group move and each unit's order, as one turn message. The click alternates
// between two points so every message moves the group anew.
void BM_GroundClickMovesHundredUnits( benchmark::State &state ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	HeadlessGameOptions o;
	o.contentDir = QZ_SOURCE_DIR "/content";
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 100;
	o.seed = 5;
	HeadlessGame game;
	std::string	 error;
	if ( !game.Start( o, error ) || !game.Step() ) {
		state.SkipWithError( ( "no game: " + error ).c_str() );
		return;
	}
	g_SelectionManager.ClearPlayerSelections();
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr && g_SelectionManager.GetPlayerUnitCount( 0 ) < 100;
		  u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
		g_SelectionManager.AddPlayerUnit( 0, u );
	}
	const uint32_t selected = g_SelectionManager.GetPlayerUnitCount( 0 );
	if ( selected < 100 ) {
		state.SkipWithError( "fewer than 100 units selected" );
		return;
	}
	const Unit			*first = g_SelectionManager.GetFirstPlayerUnit( 0 );
	std::vector<uint8_t> messages[2];
	for ( int32_t i = 0; i < 2; i++ ) {
		const float d = i == 0 ? 20.0f : 60.0f;
		g_GameCommandQueue.Reset();
		if ( !g_GameCommandQueue.WriteActOnLocation( 0, first->position.x + d, first->position.y + d, first->position.z, 0 ) ) {
			state.SkipWithError( "the ground click was not written" );
			return;
		}
		std::vector<uint8_t> &m = messages[i];
		m.assign( NetworkSession::TURN_HEADER_BYTES + g_GameCommandQueue.GetUsed() + 4u, 0 );
		PutLE32( m.data(), static_cast<uint32_t>( NetworkSession::TURN_MESSAGE_TYPE ) );
		PutLE32( m.data() + 8, static_cast<uint32_t>( 10 + i ) );
		std::memcpy( m.data() + NetworkSession::TURN_HEADER_BYTES, g_GameCommandQueue.GetBuffer(), g_GameCommandQueue.GetUsed() );
	}
	g_GameCommandQueue.Reset();
	GameCommandExecutor *previous = g_NetworkSession.GetExecutor();
	g_NetworkSession.SetExecutor( &g_GameCommandDispatch );
	g_GameCommandQueue.SetSenderSlot( 0 );
	uint32_t	   crc = 0;
	const uint32_t ordersBefore = game.CountCommandOrders();
	// one click outside the timing: how many of the selected units it sets moving
	if ( !DecodeTurnMessage( messages[1].data(), static_cast<uint32_t>( messages[1].size() ), crc ) ) {
		state.SkipWithError( "the ground click was rejected" );
		return;
	}
	uint32_t moving = 0;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
		UnitState *s = GetUnitState( u );
		if ( s != nullptr && s->GetCurrentOrder() != nullptr &&
			 ( s->GetCurrentOrderType() == UNITORDER_MOVE || s->GetCurrentOrderType() == UNITORDER_GROUP_MOVE ) ) {
			moving++;
		}
	}
	state.counters["issued"] = game.CountCommandOrders() - ordersBefore;
	int32_t next = 0;
	for ( auto _ : state ) {
		const std::vector<uint8_t> &m = messages[next];
		next ^= 1;
		if ( !DecodeTurnMessage( m.data(), static_cast<uint32_t>( m.size() ), crc ) ) {
			state.SkipWithError( "the ground click was rejected" );
			break;
		}
	}
	state.counters["units"] = selected;
	state.counters["moving"] = moving;
	g_GameCommandQueue.SetSenderSlot( -1 );
	g_NetworkSession.SetExecutor( previous );
	game.Stop();
}
BENCHMARK( BM_GroundClickMovesHundredUnits )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The state hash each turn computes, on the stress setup (eight computer players on the stress variant of the
// skirmish level: about 1000 units, 500 buildings and 2500 map objects) after 100 steps of play.
void BM_StressGameStateHash( benchmark::State &state ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	const std::filesystem::path dir =
		std::filesystem::temp_directory_path() / ( "qz_command_bench_" + std::to_string( std::random_device{}() ) );
	std::string		error;
	std::error_code ignored;
	bool			built = BuildSampleData( QZ_SOURCE_DIR "/content", dir.string(), error );
	if ( built ) {
		std::filesystem::create_directories( dir / "Levels", ignored );
		built = BuildStressLevel( ( dir / "Levels" ).string(), QZ_SOURCE_DIR "/content", StressLevelCounts(), error );
	}
	if ( !built ) {
		std::filesystem::remove_all( dir, ignored );
		state.SkipWithError( ( "no stress level: " + error ).c_str() );
		return;
	}
	{
		HeadlessGameOptions o;
		o.dataDir = dir.string();
		o.level = STRESS_LEVEL_NAME;
		o.players = 8;
		o.unitsPerPlayer = 0;
		o.allComputers = true;
		o.stateHashing = false;
		o.seed = 5;
		HeadlessGame game;
		bool		 running = game.Start( o, error );
		for ( int32_t s = 0; running && s < 100; s++ ) {
			running = game.Step();
		}
		if ( !running ) {
			state.SkipWithError( ( "the stress game did not run: " + error ).c_str() );
		} else {
			std::vector<double> times;
			for ( auto _ : state ) {
				const auto start = std::chrono::steady_clock::now();
				benchmark::DoNotOptimize( g_StateHashRegistry.Compute() );
				times.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - start ).count() );
			}
			std::sort( times.begin(), times.end() );
			state.counters["median_ms"] = times[times.size() / 2];
			// the parts of 1 ms and more, each timed from the end of the one before
			struct Clock {
				std::chrono::steady_clock::time_point last;
				benchmark::State					 *state;
			} clock{ std::chrono::steady_clock::now(), &state };
			g_StateHashRegistry.ComputeEach(
				[]( int32_t key, uint64_t, void *context ) {
					Clock		&c = *static_cast<Clock *>( context );
					const auto	 now = std::chrono::steady_clock::now();
					const double ms = std::chrono::duration<double, std::milli>( now - c.last ).count();
					if ( ms >= 1.0 ) {
						c.state->counters["ms_key" + std::to_string( key )] = ms;
					}
					c.last = std::chrono::steady_clock::now();
				},
				&clock );
			state.counters["units"] = game.CountUnits();
			state.counters["buildings"] = game.CountBuildings();
		}
		game.Stop();
	}
	std::filesystem::remove_all( dir, ignored );
}
BENCHMARK( BM_StressGameStateHash )->Unit( benchmark::kMillisecond )->Iterations( 21 );

} // namespace
