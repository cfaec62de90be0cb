// The computer players' saved section (17) over an empty world (a level of no regions, no units), read with the
// program's class versions: a section that reads is written again, and what was written reads back and writes
// the same bytes.

#include <cstdlib>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerSave.h"
#include "ai/WarPartyOrderPools.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SectionRoundTrip.h"

namespace {

std::vector<uint8_t> Written() {
	static const std::string  host = FuzzHostPath( "ai_section.bin" );
	static const Q_PathString path = FuzzEnginePath( host );
	Q_File					  file;
	if ( !file.OpenWrite( path ) || !SaveComputerSection( file ) || !file.Close() ) {
		abort(); // a section that was read can be written
	}
	return FuzzReadFile( host );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "ai_versions.bin" );
		g_WarPartyOrderPools.Init();
		ready = true;
	}
	g_SavedClassVersions = &table;
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	if ( ReadComputerSection( in ) ) {
		const std::vector<uint8_t> written = Written();
		Q_ByteReader			   again( written.data(), static_cast<uint32_t>( written.size() ) );
		if ( !ReadComputerSection( again ) || again.GetRemaining() != 0 || Written() != written ) {
			abort(); // what was written reads back to itself
		}
	} else if ( g_ComputerOpponentManager.IsInitialised() ) {
		abort(); // a refused section leaves no computer player half read
	}
	g_ComputerOpponentManager.Kill();
	g_SavedClassVersions = nullptr;
	return 0;
}
