// The saved-game units section over a small world with three unit types. A section that reads writes back, and
// what it writes reads again to the same bytes.

#include "fuzz/SectionRoundTrip.h"
#include "fuzz/UnitSections.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "units_versions.bin" );
		UnitSections::SetUp( table, terrain );
		ready = true;
	}
	FuzzSectionRoundTrip( data, size, "units_section.bin", UnitSections::Read, UnitSections::Write );
	return 0;
}
