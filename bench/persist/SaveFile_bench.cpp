/*
 * Measures the save file code with large parts whose own work is next to nothing: the handlers
 * only move one fixed block to or from the file. The handlers are installed in the global section
 * and continuation tables, the timed loop saves, opens, loads section by section and finishes, and
 * the tables are emptied afterwards.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"

namespace {

constexpr unsigned int SECTION_BYTES = 4u << 20;

std::vector<uint8_t> &Block() {
	// Built on the first call and shared by all the writers, so later writes neither allocate nor
	// fill memory.
	static std::vector<uint8_t> block( SECTION_BYTES, 0x5A );
	return block;
}

bool WriteBig( Q_File &file ) {
	return file.Write( Block().data(), 1, SECTION_BYTES, false );
}

bool ReadBig( Q_File &file ) {
	// One buffer for all parts: each read overwrites the one before, and only success is reported,
	// the bytes are not compared.
	static std::vector<uint8_t> into( SECTION_BYTES );
	return file.Read( into.data(), 1, SECTION_BYTES );
}

// The fold makes one SetSaveSection call per number in the sequence; N = 0 is SECTION_GAME_TIME
// itself.
template <int32_t... N>
void InstallBig( std::integer_sequence<int32_t, N...> ) {
	( SetSaveSection( N + SECTION_GAME_TIME, WriteBig, ReadBig ), ... );
}

// tmpfs where there is one, so that the figure is the code's and not the disk's.
std::string ScratchFolder() {
	// TMPDIR is looked up only without /dev/shm, and may be unset; then base is null and /tmp is
	// used.
	const char *base = std::filesystem::is_directory( "/dev/shm" ) ? "/dev/shm" : std::getenv( "TMPDIR" );
	std::string folder = std::string( base != nullptr ? base : "/tmp" ) + "/qz_persist_bench";
	std::filesystem::create_directories( folder );
	return folder;
}

} // namespace

// 24 parts of 4 MB each: the 21 sections that managers fill and three continuation entries, written with
// SaveGameToFile and read back as a load reads them.
void BM_SaveAndLoadTwentyFourLargeSections( benchmark::State &state ) {
	// Both end sections are included, hence the + 1. Each repetition installs the handlers anew,
	// because the end of this function clears them.
	InstallBig( std::make_integer_sequence<int32_t, SECTION_CONSOLE - SECTION_GAME_TIME + 1>() );
	RegisterContinuationEntry( 1, WriteBig, ReadBig );
	RegisterContinuationEntry( 2, WriteBig, ReadBig );
	RegisterContinuationEntry( 3, WriteBig, ReadBig );
	g_GameSetup.Reset();
	const std::string folder = ScratchFolder();
	std::string		  host = folder + "/bench.sav";
	std::string		  engine = host;
	for ( char &c : engine ) {
		// The engine's path is spelled with backslashes: /tmp/a becomes \tmp\a.
		c = c == '/' ? '\\' : c;
	}
	Q_PathString path;
	path.AssignNarrow( engine.c_str() );
	for ( auto _ : state ) {
		bool ok = SaveGameToFile( path, 1.0f ) && OpenSavedGame( path );
		// Sections load in ascending order, and the first failure ends the loop through ok.
		for ( int32_t s = 0; s < NUM_SAVE_SECTIONS && ok; s++ ) {
			ok = LoadSavedGameSection( s );
		}
		if ( !ok ) {
			state.SkipWithError( "the save did not load" );
			break;
		}
		FinishSavedGameLoad();
	}
	// Each pass moves every part twice, once out and once in: 2 * 24 * 4 MB = 192 MB.
	state.SetBytesProcessed( state.iterations() * 2 * 24 * static_cast<int64_t>( SECTION_BYTES ) );
	ClearSaveSections();
	ClearContinuationEntries();
	std::filesystem::remove_all( folder );
}
BENCHMARK( BM_SaveAndLoadTwentyFourLargeSections )->Unit( benchmark::kMillisecond )->Repetitions( 7 )->ReportAggregatesOnly( true );
