/*
 * Times saving and loading the computer players' section through a scratch file. The starting
 * state is not played out but described in field records, turned into bytes by the record writer
 * and read into the global managers by the section's own reader. This happens once per process;
 * after that each pass saves the managers and loads the result back into them. The version table
 * has to be in place before the first read and is shared through a global pointer.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerSave.h"
#include "ai/WarPartyOrderPools.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "bench/persist/SectionBenchFiles.h"
#include "tools/ComputerSaveWriter.h"
#include "world/PlayerManager.h"

namespace {

std::string ComputerSectionPath() {
	return ScratchSectionPath( "qz_computer_section_bench.bin" );
}

// A war party of the player with five orders, five tasks and eight path points.
ComputerWarPartyFields Party( int32_t slot, int32_t id ) {
	// Owner and party id are repeated in the task and in each order, so they are all filled from
	// the same two arguments and agree.
	ComputerWarPartyFields w;
	w.owner = slot;
	w.launched = 1;
	w.task.owner = slot;
	w.task.party = id;
	w.task.state = 0;
	for ( int32_t i = 0; i < 5; i++ ) {
		ComputerOrderFields o;
		o.owner = slot;
		o.party = id;
		o.kind = 2; // a move: x, y, z
		// The payload takes raw 32-bit words, so the coordinates are given as float bits:
		// 0x41200000 is 10.0f, which makes the target (10, 10, 0).
		o.payload = { 0x41200000u, 0x41200000u, 0 };
		w.task.orders.push_back( o );
		// The same order goes into both lists, which gives ten order records per party and 1280
		// for 8 players of 16 parties.
		w.task.second.push_back( o );
	}
	for ( int32_t i = 0; i < 8; i++ ) {
		w.task.path.push_back( { { static_cast<float>( i ), 1.0f, 0.0f }, { 1, 0 } } );
		w.points.push_back( { { static_cast<float>( i ), 2.0f, 0.0f }, 8, 0 } );
	}
	for ( int32_t i = 0; i < 12; i++ ) {
		w.members.push_back( { 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 1 } );
	}
	return w;
}

// Eight computer players of 16 war parties each and 50 resource sites in each region map, read once from the
// record writer's bytes; the table the section reads with.
bool FillManager( SavedClassVersions &table ) {
	g_GameOptions.gameType = 3;
	for ( int32_t s = 0; s < 8; s++ ) {
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		g_GameSetup.slots[s].takingPart = 1;
		// A team of its own for each slot, so no two of the players share one.
		g_GameSetup.slots[s].team = s;
	}
	// The loop below uses the result of GetPlayer unchecked, so a failed Init has to end the
	// set-up here.
	if ( !g_PlayerManager.Init( 0 ) || !g_WarPartyOrderPools.Init() ) {
		return false;
	}
	for ( int32_t s = 0; s < 8; s++ ) {
		g_PlayerManager.GetPlayer( s )->computer = true;
		g_PlayerManager.SetPlayerActive( s, true );
	}
	const Q_PathString path = EnginePath( ComputerSectionPath() );
	Q_File			   out, in;
	if ( !out.OpenWrite( path ) || !table.Write( out ) || !out.Close() || !in.OpenRead( path ) || !table.Read( in ) ) {
		return false;
	}
	in.Close();
	// The global keeps the address of the caller's table, so that table must live as long as
	// sections are read or written; the benchmark passes a static one.
	g_SavedClassVersions = &table;
	std::vector<ComputerPlayerFields> players;
	for ( int32_t s = 0; s < 8; s++ ) {
		ComputerPlayerFields p;
		p.slot = s;
		for ( int32_t i = 0; i < 50; i++ ) {
			ComputerSiteFields site;
			// The sites lie in a row, 10 apart, from x = 0 to x = 490, the same for all eight
			// players.
			site.centre = { static_cast<float>( i * 10 ), 5.0f, 0.0f };
			site.food = { 0x0400u, 0x0401u, 0x0402u };
			site.ore = { 0x0403u, 0x0404u };
			p.regionMap.sites.push_back( site );
		}
		for ( int32_t id = 0; id < 16; id++ ) {
			// The id is both the key of the entry and the party number inside its task and orders.
			p.warParties.emplace_back( id, Party( s, id ) );
		}
		players.push_back( p );
	}
	ComputerSaveWriter writer;
	writer.ProfileList( { { "No FileName", "" } } );
	writer.Manager( players );
	// The reader gets a pointer into the writer's byte buffer, so everything must be written
	// before this line; more output could move the buffer.
	Q_ByteReader reader( writer.sink.bytes.data(), static_cast<uint32_t>( writer.sink.bytes.size() ) );
	// A read that succeeds is not enough: all eight players must also have become active, or the
	// set-up counts as failed.
	return ReadComputerSection( reader ) && g_ComputerOpponentManager.GetActiveCount() == 8;
}

} // namespace

// Section 17 of eight computer players written and read back.
void BM_ComputerSectionWriteAndRead( benchmark::State &state ) {
	static SavedClassVersions table;
	// Declared after the table because its initializer fills that table; both keep their contents
	// over the repetitions.
	static const bool		  filled = FillManager( table );
	if ( !filled ) {
		state.SkipWithError( "set-up" );
		return;
	}
	// Set on every call, since the initializer above sets it only the first time.
	g_SavedClassVersions = &table;
	const Q_PathString path = EnginePath( ComputerSectionPath() );
	uint32_t		   bytes = 0;
	for ( auto _ : state ) {
		Q_File out;
		if ( !out.OpenWrite( path ) || !SaveComputerSection( out ) || !out.Close() ) {
			state.SkipWithError( "write" );
			return;
		}
		Q_File in;
		if ( !in.OpenRead( path ) || !LoadComputerSection( in ) ) {
			state.SkipWithError( "read" );
			return;
		}
		// Asked while the file is still open; each pass overwrites the value, so the counter gives
		// the size of the last file.
		in.GetSize( &bytes );
		in.Close();
	}
	state.counters["players"] = static_cast<double>( g_ComputerOpponentManager.GetActiveCount() );
	state.counters["bytes"] = static_cast<double>( bytes );
}
BENCHMARK( BM_ComputerSectionWriteAndRead )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
