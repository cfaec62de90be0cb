/*
 * Times the reading and unpacking of one 4 MB compressed entry, once for each implode mode. Test
 * data from a fixed seed is packed into a temporary archive, which is opened once; the loop then
 * reads entry 0 into the same buffer again and again.
 */
#include <benchmark/benchmark.h>

#include "base/Q_Archive.h"
#include "tools/ArchiveWriter.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t ENTRY_SIZE = 4 << 20;

uint32_t NextRandom( uint32_t &state ) {
	// The low byte is dropped because the lowest bit of such a generator just alternates, and the
	// & 1 tests below would alternate with it.
	state = state * 1664525u + 1013904223u;
	return state >> 8;
}

// 4 MB alternating between text with repeated words and binary records with noise.
std::vector<uint8_t> MixedData() {
	static const char *const words[] = { "unit ", "archive ", "texture ", "the ", "of ", "model\r\n",
										 "sound ", "level ", "Tesmar ", "Korvo ", "42 ", "entry " };
	std::vector<uint8_t>	 v;
	uint32_t				 r = 1;
	while ( v.size() < ENTRY_SIZE ) {
		// Pieces are 256 to 8447 bytes long, and a text piece may run over by part of a word; the
		// resize at the end cuts the total to exactly 4 MB.
		const size_t piece = 256 + NextRandom( r ) % 8192;
		if ( NextRandom( r ) & 1 ) {
			for ( size_t n = 0; n < piece; ) {
				const char *w = words[NextRandom( r ) % 12];
				v.insert( v.end(), w, w + strlen( w ) );
				n += strlen( w );
			}
		} else {
			for ( size_t i = 0; i < piece; i++ ) {
				const uint32_t x = NextRandom( r );
				// Of every 12 bytes the first four are noise and the rest nearly constant:
				// position 5, for example, gives 25 or 26.
				v.push_back( static_cast<uint8_t>( ( i % 12 ) < 4 ? x : ( i % 12 ) * 5 + ( x & 1 ) ) );
			}
		}
	}
	v.resize( ENTRY_SIZE );
	return v;
}

// Reads and unpacks one 4 MB compressed entry per iteration (file read, explode and CRC-32).
void BM_ReadCompressedEntry( benchmark::State &state ) {
	const implodeMode_t		   mode = static_cast<implodeMode_t>( state.range( 0 ) );
	const std::vector<uint8_t> data = MixedData();
	ArchiveWriter			   w;
	w.AddEntry( "Data\\mixed.bin", data.data(), data.size(), ARCHIVE_COMPRESSED, mode, 6 );
	const std::filesystem::path host = std::filesystem::temp_directory_path() / "qz_entry_bench.ZAR";
	w.Write( host.string() );
	std::string engine = host.string();
	for ( char &c : engine ) {
		if ( c == '/' ) {
			c = '\\';
		}
	}
	Q_PathString path;
	path.AssignNarrow( engine.c_str() );
	Q_Archive archive;
	if ( !archive.Open( path, false ) ) {
		state.SkipWithError( "archive did not open" );
		return;
	}
	std::vector<uint8_t> out( ENTRY_SIZE );
	for ( auto _ : state ) {
		if ( !archive.ReadEntryData( 0, out.data(), static_cast<uint32_t>( out.size() ) ) ) {
			state.SkipWithError( "entry did not unpack" );
			break;
		}
		benchmark::DoNotOptimize( out.data() );
	}
	state.SetBytesProcessed( static_cast<int64_t>( state.iterations() ) * static_cast<int64_t>( ENTRY_SIZE ) );
	// A fraction of the full size, so 0.5 means packed to half.
	state.counters["packed"] = static_cast<double>( archive.GetEntry( 0 )->storedSize ) / ENTRY_SIZE;
}

} // namespace

// Each Arg reaches the benchmark as state.range( 0 ) and becomes the mode.
BENCHMARK( BM_ReadCompressedEntry )->Arg( IMPLODE_BINARY )->Arg( IMPLODE_ASCII )->Unit( benchmark::kMillisecond );
