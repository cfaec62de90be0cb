// The script groups: a group of 64 soldiers sent to a waypoint without wait in a headless game on the sample
// level (each iteration replaces the members' orders), and the saved block of a full table (32 groups of 64)
// read back from memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Q_Engine.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "qz/SourceDir.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptGroupTable.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"

static Q_EngineLibraryStarter s_groupsLibraryStarter;

namespace {

constexpr uint32_t GROUP_SOLDIER = 5;
constexpr uint32_t MEMBERS = 64;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

void BM_ScriptGroupMoveToWaypoint64( benchmark::State &state ) {
	// The random suffix gives each repetition its own folder, so runs do not meet in one another's
	// data.
	const std::string data =
		( std::filesystem::temp_directory_path() / ( "qz_script_groups_bench_" + std::to_string( std::random_device{}() ) ) ).string();
	std::string error;
	if ( !BuildSampleData( QZ_SOURCE_DIR "/content", data, error ) ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	HeadlessGame		game;
	HeadlessGameOptions o;
	o.dataDir = data;
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.seed = 11;
	o.aiOff = true;
	BattleScriptInterface iface;
	// Step is tried only after a successful Start. Both branches fall through to the cleanup
	// below, so the folder is also removed when the game did not start.
	if ( game.Start( o, error ) && game.Step() ) {
		iface.Init();
		iface.ScriptGroupInitialize();
		unsigned int group = 0;
		iface.ScriptGroupCreateGroup( group );
		for ( uint32_t i = 0; i < MEMBERS; i++ ) {
			uint32_t id = 0;
			// Eight soldiers to a row, 3 apart: member 10 stands at x = 30 + 3 * 2 = 36, y = 80 +
			// 3 * 1 = 83.
			iface.UnitCreateAtLocation( GROUP_SOLDIER, 0, id, 30.0f + 3.0f * static_cast<float>( i % 8 ), 80.0f + 3.0f * static_cast<float>( i / 8 ), false );
			iface.ScriptGroupAddUnit( id, group );
		}
		const uint32_t gate = iface.GetMapWaypointID( Name( "BaseGate" ) );
		for ( auto _ : state ) {
			// No game step runs between iterations, so the time covers giving the orders and none
			// of the walking.
			iface.ScriptGroupMoveToWaypoint( group, gate, true, false, false, false );
		}
		// Below 64 when a soldier was not created or not added; the time then belongs to a smaller
		// group.
		state.counters["members"] = static_cast<double>( iface.ScriptGroupGetTotalUnits( group ) );
	} else {
		state.SkipWithError( "the game did not start" );
	}
	game.Stop();
	ResetScriptGroups();
	std::error_code ignored;
	std::filesystem::remove_all( data, ignored );
}
BENCHMARK( BM_ScriptGroupMoveToWaypoint64 )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_LoadScriptGroupsFullTable( benchmark::State &state ) {
	BattleScriptInterface iface;
	iface.ScriptGroupInitialize();
	for ( uint32_t g = 0; g < ScriptGroupTable::MAX_GROUPS; g++ ) {
		unsigned int id = 0;
		iface.ScriptGroupCreateGroup( id );
		for ( uint32_t m = 0; m < ScriptGroupRecord::MAX_MEMBERS; m++ ) {
			// No game runs here, so these are made-up ids that name no unit. They stay distinct
			// while a group holds at most 64 members: group 1, member 2 gets 0x10042.
			iface.ScriptGroupAddUnit( 0x10000 + g * 64 + m, id );
		}
	}
	char path[64];
	// The process id keeps two benchmark processes in the same working directory from writing one
	// file.
	std::snprintf( path, sizeof( path ), "script_groups_bench_%d.bin", static_cast<int>( getpid() ) );
	Q_File out;
	// The file must be closed before it is read back below, so that everything written is in it; a
	// failed close skips the benchmark too.
	if ( !out.OpenWrite( Name( path ) ) || !iface.SaveScriptGroups( out ) || !out.Close() ) {
		state.SkipWithError( "the table was not written" );
		return;
	}
	std::ifstream			   in( path, std::ios::binary );
	// The extra parentheses round the first iterator keep this from being parsed as a function
	// declaration.
	const std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::remove( path );
	for ( auto _ : state ) {
		// A new file object per iteration starts reading at the first byte again; it reads from
		// bytes, which must outlive it.
		Q_File file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		benchmark::DoNotOptimize( iface.LoadScriptGroups( file ) );
	}
	state.counters["bytes"] = static_cast<double>( bytes.size() );
	ResetScriptGroups();
}
BENCHMARK( BM_LoadScriptGroupsFullTable )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
