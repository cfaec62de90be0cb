// Listing the sections and keys of large private-profile files.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/Profile.h"

namespace {

// A file of `sections` sections "[Sn]", each with one key, written once per size into /tmp.
std::string ProfileFile( int sections ) {
	const std::string path = "/tmp/qz_profile_bench_" + std::to_string( getpid() ) + "_" + std::to_string( sections ) + ".ini";
	std::ofstream	  out( path, std::ios::binary | std::ios::trunc );
	for ( int i = 0; i < sections; i++ ) {
		out << "[S" << i << "]\r\nk=" << i << "\r\n";
	}
	return path;
}

void BM_ListSections( benchmark::State &state ) {
	const std::string path = ProfileFile( static_cast<int>( state.range( 0 ) ) );
	std::vector<char> buffer( 1 << 20 );
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( win::GetPrivateProfileString( nullptr, nullptr, "", buffer.data(),
																static_cast<uint32_t>( buffer.size() ), path.c_str() ) );
	}
	state.SetComplexityN( state.range( 0 ) );
	unlink( path.c_str() );
}

} // namespace

BENCHMARK( BM_ListSections )->Arg( 1000 )->Arg( 5000 )->Arg( 20000 )->Unit( benchmark::kMillisecond )->Complexity();
