// The saved-game sections of the level data (5), decals (6), projectiles (7), pathing (8), players (9) and
// fog of war (13), one at a time over a small world: the first byte names the section, the rest is its data.
// A section that reads writes back, and what it writes reads again to the same bytes.

#include "fuzz/SectionRoundTrip.h"
#include "fuzz/WorldSections.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "world_versions.bin" );
		WorldSections::SetUp( table, terrain );
		ready = true;
	}
	if ( size < 1 ) {
		return 0;
	}
	const int32_t section = WorldSections::SECTIONS[data[0] % 6];
	FuzzSectionRoundTrip(
		data + 1, size - 1, "world_section.bin", [section]( Q_File &file ) { return WorldSections::Read( section, file ); },
		[section]( Q_File &file ) { return WorldSections::Write( section, file ); } );
	return 0;
}
