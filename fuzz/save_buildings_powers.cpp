// The saved-game powers and buildings sections (12, then 16) over a small world with four building types and three
// unit types, previews and visual buildings. A section that reads writes back, and what it writes reads again to the
// same bytes.

#include "fuzz/SectionRoundTrip.h"
#include "fuzz/BuildingSections.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "buildings_versions.bin" );
		BuildingSections::SetUp( table, terrain );
		BuildingSections::SetUpImages();
		ready = true;
	}
	FuzzSectionRoundTrip( data, size, "buildings_section.bin", BuildingSections::Read, BuildingSections::Write );
	return 0;
}
