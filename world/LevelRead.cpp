/*
 * Reads level files into a Level, either whole or only the header, and saves and restores the
 * small part of its state that changes in play. The first word of a file is its version, which the
 * version table turns into one form number per section; LevelReader then walks the sections in
 * file order and picks each layout by that form. Sections depend on earlier ones: pathing and the
 * camera grid take their sizes from the terrain read with the environment. A failed read returns
 * false up the chain, and the full load leaves its reason in loadFailure.
 */
#include <cstring>

#include "app/ResourceArchives.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

void LevelSetPathingTerrain( PathingTerrain &out, Q_Terrain *terrain );

namespace {

// First version and form of each section form; a section absent before its first entry.
struct SectionForm {
	// Both ends of the range are inclusive.
	int32_t first;
	int32_t last;
	// Form 0 marks an unused entry: rows with fewer than eight forms are filled up with zeros, and
	// the lookup skips those.
	int32_t form;
};

struct SectionForms {
	int32_t		section;
	SectionForm forms[8];
};

// The version table: every section in file order with the versions of each of its forms.
const SectionForms kVersionTable[NUM_LEVEL_SECTIONS] = {
	{ LEVEL_HEADER_VERSION, { { 121, 124, 1 } } },
	{ LEVEL_HEADER, { { 100, 120, 100 }, { 121, 121, 101 }, { 122, 124, 102 } } },
	{ LEVEL_MARKERS_EARLY, { { 120, 124, 1 } } },
	{ LEVEL_ENVIRONMENT,
	  { { 100, 103, 100 }, { 104, 104, 104 }, { 105, 105, 105 }, { 106, 109, 106 }, { 110, 116, 110 }, { 117, 119, 117 }, { 120, 124, 120 } } },
	{ LEVEL_NAMES, { { 100, 124, 1 } } },
	{ LEVEL_PLAYERS, { { 100, 124, 1 } } },
	{ LEVEL_PLACED, { { 100, 114, 100 }, { 115, 118, 115 }, { 119, 121, 119 }, { 122, 123, 122 }, { 124, 124, 124 } } },
	{ LEVEL_EFFECTS, { { 100, 102, 100 }, { 103, 123, 103 }, { 124, 124, 124 } } },
	{ LEVEL_SOUNDS, { { 100, 100, 100 }, { 101, 112, 101 }, { 113, 113, 113 }, { 114, 124, 114 } } },
	{ LEVEL_MARKERS_LATE, { { 100, 119, 1 } } },
	{ LEVEL_PATHING, { { 100, 115, 100 }, { 116, 124, 116 } } },
	{ LEVEL_WATER, { { 100, 107, 100 }, { 108, 108, 108 }, { 109, 117, 109 }, { 118, 124, 118 } } },
	{ LEVEL_WAYPOINTS, { { 102, 124, 1 } } },
	{ LEVEL_CAMERA_PATHS, { { 102, 124, 1 } } },
	{ LEVEL_CAMERA_GRID, { { 112, 124, 1 } } },
	{ LEVEL_TIME_OF_DAY, { { 107, 110, 107 }, { 111, 124, 111 } } },
	{ LEVEL_LIGHTS, { { 110, 110, 110 }, { 111, 118, 111 }, { 119, 124, 119 } } },
	{ LEVEL_GRASS, { { 113, 114, 113 }, { 115, 124, 115 } } },
	{ LEVEL_SPARE, { { 116, 124, 1 } } },
	{ LEVEL_DECALS, { { 119, 123, 119 }, { 124, 124, 124 } } },
	{ LEVEL_BOUNDARIES, { { 123, 124, 1 } } },
};

// A picture pixel is one uint16, hence two bytes each.
const uint32_t PICTURE_BYTES = Level::PICTURE_PIXELS * 2;

} // namespace

/*
================
GetLevelSectionForms
================
*/
bool GetLevelSectionForms( int32_t version, int32_t forms[NUM_LEVEL_SECTIONS] ) {
	// An unknown version leaves the caller's array untouched, so forms may be used only after a
	// true result.
	if ( version < Level::FIRST_VERSION || version > Level::LAST_VERSION ) {
		return false;
	}
	// Version 110, for example, gives environment form 110, time of day form 107 and lights form
	// 110, while grass, which starts at 113, stays 0.
	for ( const SectionForms &s : kVersionTable ) {
		// 0 means that the section is absent from files of this version. The slot is picked by the
		// section number, not by the row's place in the table.
		forms[s.section] = 0;
		for ( const SectionForm &f : s.forms ) {
			if ( f.form != 0 && version >= f.first && version <= f.last ) {
				forms[s.section] = f.form;
			}
		}
	}
	return true;
}

/*
===============================================================================

	LevelReader

	Reads one level file into the level, section by section in the order of
	the version table. The byte reader is dropped around the terrain and
	water records so that their readers see the file at the record. Every
	count is checked against the bytes left before anything is allocated.

===============================================================================
*/

class LevelReader {
public:
	// The level and the file are held by reference and must outlive the reader. Reading starts
	// wherever the file stands, which lets callers consume the version word first.
	LevelReader( Level &level, Q_File &file ) : level( level ), file( file ) { r.emplace( file ); }

	bool ReadAll( int32_t version );
	bool ReadHeader( int32_t form );

private:
	bool ReadSection( int32_t section, int32_t form );
	bool Vector( Q_Vector &v ) { return r->ReadFloat( v.x ) && r->ReadFloat( v.y ) && r->ReadFloat( v.z ) && r->ReadFloat( v.w ); }
	bool Colour( uint32_t &c ) { return r->ReadU32( c ); }
	// elementBytes is the least an element can take in the file, so a count too large for the
	// bytes left is refused before a resize. The callers add up the fixed fields of their form to
	// get it.
	bool Count( uint32_t &count, uint32_t elementBytes ) { return r->ReadCount( count, elementBytes ); }
	bool Present( bool &present ) { return r->ReadBool( present ); }
	bool BitArray( Q_BitArray &bits );
	bool Key( LevelLightKey &key, bool full, bool lightFlag );
	bool Keys( std::vector<LevelLightKey> &keys, bool full, bool lightFlag );
	bool SplineVersion();
	bool RegionsVersion();

	bool ReadEnvironment( int32_t form );
	bool ReadNames();
	bool ReadPlayers();
	bool ReadPlaced( int32_t form );
	bool ReadEffects( int32_t form );
	bool ReadSounds( int32_t form );
	bool ReadMarkers();
	bool ReadPathing( int32_t form );
	bool ReadCategoryBlocks( PathingCategory &c, int32_t form );
	bool ReadWater( int32_t form );
	bool ReadWaypoints();
	bool ReadCameraPaths();
	bool ReadCameraGrid();
	bool ReadTimeOfDay( int32_t form );
	bool ReadLights( int32_t form );
	bool ReadGrass( int32_t form );
	bool ReadSpare();
	bool ReadDecals( int32_t form );
	bool ReadBoundaries();

	Level					   &level;
	Q_File					   &file;
	// Optional so that it can be dropped while other code reads the file directly. After such a
	// read it must be emplaced again before any return, because the callers go on using it without
	// a test.
	std::optional<Q_ByteReader> r;
};

bool LevelReader::ReadAll( int32_t version ) {
	int32_t forms[NUM_LEVEL_SECTIONS];
	// No reason is stored here; LoadFromFile supplies a general one when loadFailure is still
	// empty.
	if ( !GetLevelSectionForms( version, forms ) ) {
		return false;
	}
	// the sections by their place in the file, for a failure's message
	static const char *const NAMES[NUM_LEVEL_SECTIONS] = { "header version", "header", "early markers", "environment", "names",
														   "players", "placed objects", "effects", "sounds", "late markers",
														   "pathing", "water", "waypoints", "camera paths", "camera grid",
														   "time of day", "lights", "grass", "spare", "decals", "boundaries" };
	// The section number is also the place in the file and the index into NAMES, so the enum, the
	// names and the file layout must keep the same order.
	for ( int32_t s = 0; s < NUM_LEVEL_SECTIONS; s++ ) {
		if ( forms[s] == 0 ) {
			continue;
		}
		// Noted before the read, so a section that fails is still the last entry of sectionOrder.
		level.sectionOrder.push_back( s );
		if ( !ReadSection( s, forms[s] ) ) {
			level.loadFailure = std::string( "its " ) + NAMES[s] + " section (form " + std::to_string( forms[s] ) +
								") cannot be read: the file is damaged or cut short";
			return false;
		}
	}
	// Catches a reader that has failed although no section returned false.
	if ( !r->IsOk() ) {
		level.loadFailure = "the file cannot be read to its end";
		return false;
	}
	return true;
}

// Passes the form on only to the sections whose layout depends on it. Early and late markers share
// one reader, and an unknown section number fails the load.
bool LevelReader::ReadSection( int32_t section, int32_t form ) {
	switch ( section ) {
		case LEVEL_HEADER_VERSION: {
			// The value is consumed but not used, since the version table has already chosen the
			// header form. LoadHeaderFromFile does without the table and relies on this word
			// instead.
			int32_t ignored;
			return r->ReadS32( ignored );
		}
		case LEVEL_HEADER:
			return ReadHeader( form );
		case LEVEL_MARKERS_EARLY:
		case LEVEL_MARKERS_LATE:
			return ReadMarkers();
		case LEVEL_ENVIRONMENT:
			return ReadEnvironment( form );
		case LEVEL_NAMES:
			return ReadNames();
		case LEVEL_PLAYERS:
			return ReadPlayers();
		case LEVEL_PLACED:
			return ReadPlaced( form );
		case LEVEL_EFFECTS:
			return ReadEffects( form );
		case LEVEL_SOUNDS:
			return ReadSounds( form );
		case LEVEL_PATHING:
			return ReadPathing( form );
		case LEVEL_WATER:
			return ReadWater( form );
		case LEVEL_WAYPOINTS:
			return ReadWaypoints();
		case LEVEL_CAMERA_PATHS:
			return ReadCameraPaths();
		case LEVEL_CAMERA_GRID:
			return ReadCameraGrid();
		case LEVEL_TIME_OF_DAY:
			return ReadTimeOfDay( form );
		case LEVEL_LIGHTS:
			return ReadLights( form );
		case LEVEL_GRASS:
			return ReadGrass( form );
		case LEVEL_SPARE:
			return ReadSpare();
		case LEVEL_DECALS:
			return ReadDecals( form );
		case LEVEL_BOUNDARIES:
			return ReadBoundaries();
		default:
			return false;
	}
}

/*
================
LevelReader::ReadHeader

H100, H101 (mode bits), H102 (two uint16 values and the mode bits).
================
*/
bool LevelReader::ReadHeader( int32_t form ) {
	Level &l = level;
	if ( !r->ReadString( l.levelName ) || !r->ReadString( l.description ) || !r->ReadS32( l.nameTextId ) ||
		 !r->ReadS32( l.headerValueB ) ) {
		return false;
	}
	// The two values stand before the mode bits in the file, so these two steps cannot be swapped.
	// Form 101 has the mode bits alone, and form 100 goes straight on to the player count.
	if ( form == 102 && ( !r->ReadU16( l.headerValue1 ) || !r->ReadU16( l.headerValue2 ) ) ) {
		return false;
	}
	if ( form >= 101 && !r->ReadU16( l.modeBits ) ) {
		return false;
	}
	return r->ReadS32( l.maxPlayers ) && r->ReadU8( l.headerFlag ) && r->ReadU16Array( l.picture, Level::PICTURE_PIXELS );
}

// Reads two words and then the bits packed 32 to a word, lowest bit first. The target is only
// created once the whole block has been read, so a short file leaves it as it was.
bool LevelReader::BitArray( Q_BitArray &bits ) {
	uint32_t header, count;
	if ( !r->ReadU32( header ) || !r->ReadU32( count ) || header > count ) {
		return false;
	}
	const uint32_t words = Q_BitArray::WordCount( count );
	// Widened to 64 bits before the multiplication so that a huge count cannot wrap to a small
	// size and pass.
	if ( !r->CanRead( static_cast<uint64_t>( words ) * 4 ) ) {
		r->Fail();
		return false;
	}
	std::vector<uint32_t> block( words );
	if ( words != 0 && !r->ReadU32Array( block.data(), words ) ) {
		return false;
	}
	bits.Create( count );
	bits.ClearAll();
	// Copying bit by bit ignores the padding after the last bit. Bit 37 comes from word 1 (37 >>
	// 5), bit 5 (37 & 31).
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( ( block[i >> 5] >> ( i & 31 ) ) & 1u ) {
			bits.SetBit( i, true );
		}
	}
	return true;
}

/*
================
LevelReader::ReadEnvironment

The terrain record (a terrain flag of false fails the load), then the environment values of the form.
================
*/
bool LevelReader::ReadEnvironment( int32_t form ) {
	Level &l = level;
	bool   hasTerrain;
	if ( !Present( hasTerrain ) || !hasTerrain ) {
		return false;
	}
	// A terrain the level already holds is used again; otherwise one is taken from the shared list
	// and also published through g_LevelTerrain.
	if ( l.terrain == nullptr ) {
		l.terrainNode = g_TerrainList.Take();
		if ( l.terrainNode == nullptr || l.terrainNode->data == nullptr ) {
			l.terrainNode = nullptr;
			return false;
		}
		l.terrain = l.terrainNode->data;
		g_LevelTerrain = l.terrain;
	}
	if ( g_LevelServices.prepareTerrain != nullptr ) {
		g_LevelServices.prepareTerrain( *l.terrain );
	}
	// The terrain reads from the file itself, so the byte reader has to give the file up first. It
	// is made again before the result is tested, which keeps r filled on the failure path too.
	r->Release();
	r.reset();
	const bool terrainRead = l.terrain->ReadFromFile( file );
	r.emplace( file );
	if ( !terrainRead ) {
		return false;
	}
	// Must follow the terrain read, since it is derived from the terrain, and must come before the
	// pathing section, whose grids use its columns and rows.
	LevelSetPathingTerrain( l.pathingTerrain, l.terrain );
	g_PathingTerrain = &l.pathingTerrain;
	// These extras are kept as raw blocks of 8 bytes each; a count of 3 takes 24 bytes.
	if ( form >= 110 ) {
		uint32_t count;
		if ( !Count( count, 8 ) ) {
			return false;
		}
		l.terrainExtras.resize( static_cast<size_t>( count ) * 8 );
		if ( count != 0 && !r->ReadBytes( l.terrainExtras.data(), count * 8 ) ) {
			return false;
		}
	}
	if ( form >= 106 ) {
		(void)l.terrain->GetMaterial( 0 );
	}
	// Form 100 has its own field order and no wind values. The wind gets fixed defaults with the
	// speed halfway between 0 and 100, and its direction comes from the vector in the record.
	if ( form == 100 ) {
		int32_t e;
		if ( !r->ReadFloat( l.minHumidity ) || !r->ReadFloat( l.maxHumidity ) || !r->ReadFloat( l.humidity ) || !r->ReadS32( e ) ||
			 !Vector( l.vectorF ) || !r->ReadS32( l.rainRow ) ) {
			return false;
		}
		// Copies the four bytes unchanged, so the integer's bit pattern is kept rather than its
		// value converted.
		std::memcpy( &l.environmentE, &e, 4 );
		l.windRow = 0;
		l.minWindSpeed = 0.0f;
		l.maxWindSpeed = 100.0f;
		l.windSpeed = 50.0f;
		l.windDirection = l.vectorF;
		l.windVariance = 0.0f;
	} else {
		if ( !r->ReadS32( l.rainRow ) || !r->ReadS32( l.windRow ) || !r->ReadFloat( l.minHumidity ) || !r->ReadFloat( l.maxHumidity ) ||
			 !r->ReadFloat( l.humidity ) || !r->ReadFloat( l.minWindSpeed ) || !r->ReadFloat( l.maxWindSpeed ) ||
			 !r->ReadFloat( l.windSpeed ) || !Vector( l.windDirection ) || !r->ReadFloat( l.windVariance ) ) {
			return false;
		}
		// From here each later form only adds fields at a fixed place, so the tests must stay in
		// this order: margins, second margins with their byte, fog, clouds.
		if ( form >= 105 && !r->ReadFloatArray( l.margins, 4 ) ) {
			return false;
		}
		if ( form >= 117 && ( !r->ReadFloatArray( l.secondMargins, 4 ) || !r->ReadU8( l.environmentByte ) ) ) {
			return false;
		}
		uint32_t fog;
		if ( form >= 106 ) {
			if ( !r->ReadU32( fog ) || !r->ReadFloat( l.fogBlend ) ) {
				return false;
			}
			l.fogColor = Q_Color( fog );
		}
		if ( form >= 120 && !r->ReadU8( l.clouds ) ) {
			return false;
		}
		// Form 110 stores one set of margins, which serves as the second set too. Forms from 117
		// have read their own second set above.
		if ( form == 110 ) {
			std::memcpy( l.secondMargins, l.margins, sizeof( l.margins ) );
		}
	}
	// The moving values start from the level's own wind and from zero cloud offsets. LoadState
	// overwrites them when a saved state follows.
	l.secondWind = l.windDirection;
	l.cloudU = 0.0f;
	l.cloudV = 0.0f;
	l.terrainDetail = 0;
	// Form 106 goes by the channel count of the terrain, so this has to wait until the terrain has
	// been read. Newer forms take detail 2 whatever the count.
	if ( form >= 110 || ( form == 106 && l.terrain->GetChannelCount() == 4 ) ) {
		l.SetTerrainDetail( 2 );
	}
	return true;
}

/*
================
LevelReader::ReadNames

A malformed table is kept as it came out (possibly empty).
================
*/
bool LevelReader::ReadNames() {
	uint32_t size;
	if ( !Count( size, 1 ) ) {
		return false;
	}
	// The table is read as one block and parsed from memory, so a table that does not parse cannot
	// shift the position of the next section.
	std::vector<uint8_t> block( size );
	if ( size != 0 && !r->ReadBytes( block.data(), size ) ) {
		return false;
	}
	// An empty table is valid and leaves the names without a load.
	if ( size != 0 ) {
		level.names.Load( block.data(), size );
	}
	return true;
}

bool LevelReader::ReadPlayers() {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	// An absent list is no error: the section ends after its flag. The other optional sections
	// follow the same rule.
	if ( !present ) {
		return true;
	}
	if ( !Count( count, 80 ) ) {
		return false;
	}
	level.players.resize( count );
	for ( LevelPlayerFileRecord &p : level.players ) {
		if ( !Vector( p.vector ) || !r->ReadS32( p.number ) || !r->ReadS32( p.value ) || !r->ReadS32( p.colourIndex ) ||
			 !r->ReadS32( p.computer ) ) {
			return false;
		}
		for ( int32_t &rel : p.relations ) {
			if ( !r->ReadS32( rel ) ) {
				return false;
			}
		}
		if ( !r->ReadBytes( p.reserved, 8 ) ) {
			return false;
		}
	}
	return true;
}

/*
================
LevelReader::ReadPlaced
================
*/
bool LevelReader::ReadPlaced( int32_t form ) {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// Both branches come to 80: the fields common to all forms take 76 bytes, and 4 more are the
	// skipped word in form 100 or the pair count in later ones. Later forms add fields, so for
	// them 80 is a lower bound.
	if ( !Count( count, form == 100 ? 80 : 80 ) ) {
		return false;
	}
	level.placed.resize( count );
	for ( LevelPlacedRecord &p : level.placed ) {
		if ( !r->ReadS32( p.nameIndex ) || !r->ReadS32( p.kind ) || !r->ReadS32( p.type ) || !r->ReadS32( p.modelVariant ) ||
			 !Vector( p.position ) || !Vector( p.scale ) || !r->ReadFloatArray( p.rotation, 3 ) || !r->ReadS32( p.player ) ||
			 !r->ReadS32( p.fireValue ) || !r->ReadU32( p.healthPercent ) || !Colour( p.colour ) ) {
			return false;
		}
		if ( form == 100 ) {
			if ( !r->Skip( 4 ) ) {
				return false;
			}
			continue;
		}
		uint32_t pairs;
		// The pair count stands before the form's extra fields, but the pairs themselves come
		// after them.
		if ( !Count( pairs, 8 ) ) {
			return false;
		}
		if ( form >= 119 && ( !r->ReadS32( p.valueB ) || !r->ReadU32( p.resource ) ) ) {
			return false;
		}
		if ( form >= 122 && ( !r->ReadU8( p.flagB ) || !r->ReadU8( p.flagA ) || !r->ReadS32( p.valueA ) ) ) {
			return false;
		}
		if ( form >= 124 && !r->ReadU8( p.flagC ) ) {
			return false;
		}
		// Checked again because the extra fields have used up bytes since the count was read, 15
		// of them in form 124 (8 + 6 + 1).
		if ( !r->CanRead( static_cast<uint64_t>( pairs ) * 8 ) ) {
			r->Fail();
			return false;
		}
		p.pairFirst.resize( pairs );
		p.pairSecond.resize( pairs );
		// The file interleaves the two halves of a pair; the record keeps them as two arrays with
		// a shared index.
		for ( uint32_t i = 0; i < pairs; i++ ) {
			if ( !r->ReadS32( p.pairFirst[i] ) || !r->ReadS32( p.pairSecond[i] ) ) {
				return false;
			}
		}
	}
	return true;
}

bool LevelReader::ReadEffects( int32_t form ) {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// Exact record sizes. The shared fields take 72 bytes; form 124 adds a flag byte for 73, form
	// 103 adds 8 skipped bytes for 80, and form 100 adds those 8 plus a flag and 15 skipped bytes
	// for 96.
	if ( !Count( count, form == 124 ? 73 : form == 103 ? 80 :
														 96 ) ) {
		return false;
	}
	level.effects.resize( count );
	for ( LevelEffectRecord &e : level.effects ) {
		if ( !r->ReadS32( e.valueA ) || !r->ReadS32( e.nameIndex ) || ( form != 124 && !r->Skip( 8 ) ) || !Vector( e.position ) ||
			 !Vector( e.size ) || !r->ReadFloatArray( e.rotation, 3 ) || !r->ReadS32( e.dayType ) || !r->ReadS32( e.nightType ) ||
			 !Colour( e.colour ) || !r->ReadS32( e.valueB ) || !r->ReadS32( e.valueC ) ) {
			return false;
		}
		// Form 103 has no flag in the file, so the record keeps the value it was created with.
		if ( form == 100 && ( !r->ReadU8( e.flag ) || !r->Skip( 15 ) ) ) {
			return false;
		}
		if ( form == 124 && !r->ReadU8( e.flag ) ) {
			return false;
		}
	}
	return true;
}

/*
================
LevelReader::ReadSounds

Position counts that add up to more positions than the array holds fail the section.
================
*/
bool LevelReader::ReadSounds( int32_t form ) {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// Eight fields of 4 bytes, which is the 32 given to the count check for forms 100 and 114.
	auto record = [this]( LevelSoundRecord &s ) {
		return r->ReadS32( s.value ) && r->ReadS32( s.positionCount ) && r->ReadS32( s.daySound ) && r->ReadS32( s.nightSound ) &&
			   r->ReadFloat( s.volume ) && r->ReadS32( s.parameter1 ) && r->ReadS32( s.parameter2 ) && r->ReadFloat( s.heightOffset );
	};
	// These two forms store one position inside each 64-byte sound, so the positions array runs
	// parallel to the sounds and positionCount is set to 1 by hand.
	if ( form == 101 || form == 113 ) {
		if ( !Count( count, 64 ) ) {
			return false;
		}
		level.sounds.resize( count );
		level.soundPositions.resize( count );
		for ( uint32_t i = 0; i < count; i++ ) {
			LevelSoundRecord &s = level.sounds[i];
			s.positionCount = 1;
			if ( !r->ReadS32( s.value ) || !r->Skip( 12 ) || !Vector( level.soundPositions[i] ) || !r->ReadS32( s.daySound ) ||
				 !r->ReadS32( s.nightSound ) || !r->ReadFloat( s.volume ) || !r->ReadS32( s.parameter1 ) || !r->ReadS32( s.parameter2 ) ||
				 !r->ReadFloat( s.heightOffset ) || !r->Skip( 8 ) ) {
				return false;
			}
		}
		// Form 113 ends with one more byte, which must be passed over or the next section would
		// start a byte early.
		return form == 101 || r->Skip( 1 );
	}
	if ( !Count( count, 32 ) ) {
		return false;
	}
	level.sounds.resize( count );
	for ( LevelSoundRecord &s : level.sounds ) {
		if ( !record( s ) ) {
			return false;
		}
	}
	// Form 100 has no table of positions after its sounds.
	if ( form == 100 ) {
		return true;
	}
	uint32_t positions;
	if ( !Count( positions, 16 ) ) {
		return false;
	}
	// The sum is kept in 64 bits, and negative counts are refused because the cast would turn them
	// into huge ones. Counts of 2, 0 and 3 need 5 positions: a table of 5 or more passes, one of 4
	// fails.
	uint64_t needed = 0;
	for ( const LevelSoundRecord &s : level.sounds ) {
		if ( s.positionCount < 0 ) {
			return false;
		}
		needed += static_cast<uint64_t>( s.positionCount );
	}
	if ( needed > positions ) {
		return false;
	}
	level.soundPositions.resize( positions );
	for ( Q_Vector &v : level.soundPositions ) {
		if ( !Vector( v ) ) {
			return false;
		}
	}
	return true;
}

bool LevelReader::ReadMarkers() {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	if ( !Count( count, 96 ) ) {
		return false;
	}
	// Appends after whatever is already in the list, because the early and late marker sections
	// share it. The version table gives a file only one of the two: early from 120, late up to
	// 119.
	const size_t first = level.markers.size();
	level.markers.resize( first + count );
	for ( uint32_t i = 0; i < count; i++ ) {
		LevelMarker &m = level.markers[first + i];
		if ( !r->ReadS32( m.kind ) || !r->ReadS32( m.nameIndex ) || !r->ReadBytes( m.reserved, 8 ) || !Vector( m.position ) ||
			 !r->ReadS32( m.parameterCount ) ) {
			return false;
		}
		// The record has a fixed size, so each slot of the array is read whatever parameterCount
		// says. Stopping early would leave the file inside the record.
		for ( auto &p : m.parameters ) {
			if ( !r->ReadS32( p.key ) || !r->ReadS32( p.value1 ) || !r->ReadS32( p.value2 ) ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
LevelReader::ReadCategoryBlocks

Bit grid, first bit array, (G116) second bit array, regions; each behind its presence flag.
================
*/
bool LevelReader::ReadCategoryBlocks( PathingCategory &c, int32_t form ) {
	bool present;
	if ( !Present( present ) ) {
		return false;
	}
	if ( present ) {
		if ( !c.grid.has_value() ) {
			c.grid.emplace();
		}
		// The expected size comes from the pathing terrain that the environment section has set
		// up.
		if ( !c.grid->Read( *r, level.pathingTerrain.columns, level.pathingTerrain.rows ) ) {
			return false;
		}
	}
	if ( !Present( present ) ) {
		return false;
	}
	if ( present ) {
		if ( !c.first.has_value() ) {
			c.first.emplace();
		}
		if ( !BitArray( *c.first ) ) {
			return false;
		}
	}
	// Stays false for form 100, which has no flag for a second array, so that form also gets the
	// cleared array below.
	bool second = false;
	if ( form == 116 ) {
		if ( !Present( second ) ) {
			return false;
		}
		if ( second ) {
			if ( !c.second.has_value() ) {
				c.second.emplace();
			}
			if ( !BitArray( *c.second ) ) {
				return false;
			}
		}
	}
	if ( !second ) {
		c.second.emplace();
		c.second->Create( c.first.has_value() ? c.first->GetSize() : 0 );
		c.second->ClearAll();
	}
	bool regions;
	if ( !Present( regions ) ) {
		return false;
	}
	c.regionsFlag = regions;
	if ( regions ) {
		// The checks run in file order: the value is consumed, then the version is looked at and
		// put back. Regions in a file cannot be skipped, so without a loadRegions service the load
		// fails.
		if ( !r->ReadS32( c.regionsValue ) || g_LevelServices.loadRegions == nullptr || !RegionsVersion() ) {
			return false;
		}
		// Held by a raw pointer that belongs to the category. A set already there is filled again
		// rather than replaced.
		if ( c.regions == nullptr ) {
			c.regions = new Regions();
		}
		c.regions->SetTerrain( &level.pathingTerrain );
		if ( !g_LevelServices.loadRegions( *c.regions, *r ) ) {
			return false;
		}
	}
	return true;
}

bool LevelReader::ReadPathing( int32_t form ) {
	bool flag;
	if ( !Present( flag ) ) {
		return false;
	}
	if ( flag ) {
		uint32_t count;
		// 14 is a lower bound, not a size: the numbers before the blocks take 13 bytes, while the
		// name and the blocks vary in length.
		if ( !Count( count, 14 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			uint8_t	 inUse;
			int32_t	 index, valueA, valueB;
			Q_String name;
			if ( !r->ReadU8( inUse ) || !r->ReadS32( index ) || !r->ReadString( name ) || !r->ReadS32( valueB ) || !r->ReadS32( valueA ) ) {
				return false;
			}
			// The slot is found by name, so the categories must have been created before the
			// sections are read. The index in the file is stored but does not choose the slot.
			const int32_t known = level.FindPathingCategory( name );
			if ( known < 0 ) {
				// The blocks carry no total length, so those of an unknown category are read into
				// a temporary one to get past them. Its regions are deleted before the result is
				// tested, so a failed read frees them as well.
				PathingCategory dropped;
				const bool		read = ReadCategoryBlocks( dropped, form );
				delete dropped.regions;
				if ( !read ) {
					return false;
				}
				continue;
			}
			PathingCategory &c = level.categories[known];
			c.inUse = inUse != 0;
			c.index = index;
			c.name = name;
			c.valueA = valueA;
			c.valueB = valueB;
			if ( !ReadCategoryBlocks( c, form ) ) {
				return false;
			}
		}
		bool extras;
		if ( !Present( extras ) ) {
			return false;
		}
		if ( extras ) {
			uint32_t n;
			if ( !Count( n, 4 ) ) {
				return false;
			}
			level.pathingExtras.resize( n );
			for ( int32_t &v : level.pathingExtras ) {
				if ( !r->ReadS32( v ) ) {
					return false;
				}
			}
		}
	}
	// Runs even when the file has no pathing data.
	level.BuildCellBits();
	return true;
}

/*
================
LevelReader::ReadWater
================
*/
bool LevelReader::ReadWater( int32_t form ) {
	// Files without water, and forms before 109, keep this -1.
	level.waterValue = -1;
	bool flag;
	if ( !Present( flag ) ) {
		return false;
	}
	if ( !flag ) {
		// The bodies are built on this path too, from whatever records the level holds, so a level
		// without water still goes through the same step.
		level.BuildWaterBodies();
		return true;
	}
	uint32_t count;
	// The numbers of the oldest form add up to 60 bytes; the name, the surface flag and the fields
	// of newer forms come on top.
	if ( !Count( count, 60 ) ) {
		return false;
	}
	level.waterRecords.resize( count );
	for ( LevelWaterBody &w : level.waterRecords ) {
		// The reads are chained through ok, so after the first failure no further field is read
		// and a single test below covers the whole record.
		bool ok = r->ReadS32( w.id ) && r->ReadString( w.name ) && r->ReadFloat( w.level ) && r->ReadS32( w.textureAnimation );
		// Form 108 does more than append: the uv animation goes before the first colour, and the
		// opacity and ripples come after valueE.
		if ( form >= 108 ) {
			ok = ok && r->ReadS32( w.uvAnimation ) && Colour( w.colour1 ) && r->ReadS32( w.valueC ) && r->ReadS32( w.valueE ) &&
				 r->ReadFloat( w.opacity ) && r->ReadU8( w.ripples );
		} else {
			ok = ok && Colour( w.colour1 ) && r->ReadS32( w.valueC ) && r->ReadS32( w.valueE );
		}
		ok = ok && Colour( w.colour2 ) && Colour( w.colour3 ) && r->ReadU32( w.valueF ) && r->ReadU32( w.valueG ) && Colour( w.colour4 ) &&
			 Colour( w.colour5 ) && r->ReadU32( w.valueH ) && r->ReadU32( w.valueI ) && r->ReadU32( w.valueJ );
		if ( form >= 118 ) {
			ok = ok && r->ReadU32( w.valueK ) && r->ReadU32( w.valueL );
		}
		bool surface;
		if ( !ok || !Present( surface ) ) {
			return false;
		}
		if ( surface ) {
			// A surface has no length to skip by, so it cannot be passed over without a service to
			// read it.
			if ( g_LevelServices.readWaterSurface == nullptr ) {
				return false;
			}
			// The surface service reads from the file directly, so the byte reader steps aside as
			// it does for the terrain.
			r->Release();
			r.reset();
			const bool read = g_LevelServices.readWaterSurface( file, &w.surface );
			r.emplace( file );
			if ( !read ) {
				return false;
			}
		}
	}
	// This value comes once, after the last record, not once per body.
	if ( form >= 109 && !r->ReadS32( level.waterValue ) ) {
		return false;
	}
	level.BuildWaterBodies();
	return true;
}

bool LevelReader::ReadWaypoints() {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// 4 bytes of name index, 12 reserved and two vectors of 16 make 48.
	if ( !Count( count, 48 ) ) {
		return false;
	}
	level.waypoints.resize( count );
	for ( LevelCameraWaypoint &w : level.waypoints ) {
		if ( !r->ReadS32( w.nameIndex ) || !r->ReadBytes( w.reserved, 12 ) || !Vector( w.first ) || !Vector( w.second ) ) {
			return false;
		}
	}
	return true;
}

// The next spline's version must be 101; a wrong one fails the load instead of ending the program.
bool LevelReader::SplineVersion() {
	// Consumes the version word, so the spline must then be read with ReadBody, which starts after
	// it.
	uint32_t version;
	return r->ReadU32( version ) && version == Q_VectorSpline::FILE_VERSION;
}

// The regions record's version must be 100 or 101 (a wrong one fails the load instead of ending the
// program); the reader is left at the version for the regions reader.
bool LevelReader::RegionsVersion() {
	int32_t version;
	if ( !r->ReadS32( version ) || ( version != Regions::VERSION_100 && version != Regions::VERSION_101 ) ) {
		return false;
	}
	r->Release();
	r.reset();
	// With the version at offset 1000 the file stands at 1004 after the read and goes back to
	// 1000. The test for 4 keeps the unsigned subtraction from wrapping.
	uint64_t   position = 0;
	const bool back = file.Tell( &position ) && position >= 4 && file.Seek( position - 4 );
	// Made again even if the seek failed, since the caller still owns a reader it expects to be
	// filled.
	r.emplace( file );
	return back;
}

bool LevelReader::ReadCameraPaths() {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// Only the 14 bytes before the first spline are counted; the splines, keys and events add to
	// that.
	if ( !Count( count, 14 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		// Paths are added one by one as they are read, so a failure leaves the unfinished path at
		// the end of the list.
		level.cameraPaths.emplace_back();
		LevelCameraPath &p = level.cameraPaths.back();
		if ( !r->ReadS32( p.nameIndex ) || !r->ReadU8( p.flagA ) || !r->ReadU8( p.flagB ) || !r->ReadS32( p.valueA ) ||
			 !r->ReadS32( p.valueB ) || !SplineVersion() ) {
			return false;
		}
		r->Release();
		r.reset();
		// The order in the file is first spline, keys, second spline, events. Each spline's
		// version is checked through the byte reader, and the body is then read straight from the
		// file, so the reader is dropped twice per path.
		bool read = p.first.ReadBody( file ) && p.keys.ReadFromFile( file );
		r.emplace( file );
		if ( !read || !SplineVersion() ) {
			return false;
		}
		r->Release();
		r.reset();
		read = p.second.ReadBody( file );
		r.emplace( file );
		uint32_t events;
		if ( !read || !Count( events, 68 ) ) {
			return false;
		}
		p.events.resize( events );
		for ( LevelCameraPathEvent &e : p.events ) {
			if ( !r->ReadS32( e.value ) || !Vector( e.values[0] ) || !Vector( e.values[1] ) || !Vector( e.values[2] ) ) {
				return false;
			}
			for ( int32_t &v : e.ints ) {
				if ( !r->ReadS32( v ) ) {
					return false;
				}
			}
		}
	}
	return true;
}

bool LevelReader::ReadCameraGrid() {
	const Q_Terrain *t = level.terrain;
	if ( t == nullptr ) {
		return false;
	}
	// The file gives no count, so the size follows from the terrain: one word for each second
	// vertex, both ends included. A terrain of 129 by 129 vertices gives 65 * 65 = 4225 words. The
	// cast makes the product 64 bits wide.
	const uint64_t n = static_cast<uint64_t>( t->GetVerticesAcross() / 2 + 1 ) * ( t->GetVerticesDown() / 2 + 1 );
	if ( !r->CanRead( n * 4 ) ) {
		r->Fail();
		return false;
	}
	level.cameraGrid.resize( n );
	return r->ReadU32Array( level.cameraGrid.data(), static_cast<uint32_t>( n ) );
}

bool LevelReader::Key( LevelLightKey &k, bool full, bool lightFlag ) {
	// The defaults come first because short keys hold only a time and a colour; range, intensity
	// and attenuation then keep these values.
	k.time = 0.0f;
	k.colour = Q_Color( 0xFFFFFFFFu );
	k.intensity = 1.0f;
	k.range = 8.0f;
	k.keyFlag = 1;
	k.attenuation[0] = 0.0f;
	k.attenuation[1] = 1.0f;
	k.attenuation[2] = 0.0f;
	k.lightFlag = 0;
	uint32_t colour;
	if ( !r->ReadFloat( k.time ) || !Colour( colour ) ) {
		return false;
	}
	k.colour = Q_Color( colour );
	if ( full ) {
		uint8_t flag;
		if ( !r->ReadFloat( k.range ) || !r->ReadFloat( k.intensity ) || !r->ReadU8( flag ) || !r->ReadFloatArray( k.attenuation, 3 ) ) {
			return false;
		}
		k.keyFlag = flag;
	}
	if ( lightFlag ) {
		uint8_t flag;
		if ( !r->ReadU8( flag ) ) {
			return false;
		}
		k.lightFlag = flag;
	}
	return true;
}

bool LevelReader::Keys( std::vector<LevelLightKey> &keys, bool full, bool lightFlag ) {
	uint32_t count;
	// A short key is 8 bytes, a full one 29 (8 + 4 + 4 + 1 + 12), and the light flag makes it 30.
	// The flag is counted only for full keys, so callers must not ask for it with short ones.
	if ( !Count( count, full ? ( lightFlag ? 30 : 29 ) : 8 ) ) {
		return false;
	}
	// Cleared first so that no key from an earlier read survives the resize.
	keys.clear();
	keys.resize( count );
	for ( LevelLightKey &k : keys ) {
		if ( !Key( k, full, lightFlag ) ) {
			return false;
		}
	}
	return true;
}

bool LevelReader::ReadTimeOfDay( int32_t form ) {
	Level	&l = level;
	uint32_t ambient;
	if ( !r->ReadU8( l.todFlag ) || !Colour( ambient ) || !r->ReadFloat( l.todIntensity ) || !r->ReadFloat( l.todDawn ) ||
		 !r->ReadFloat( l.todDayLength ) || !r->ReadFloat( l.todDusk ) || !r->ReadFloat( l.todStart ) || !r->ReadFloat( l.todValue ) ) {
		return false;
	}
	l.todAmbient = Q_Color( ambient );
	// Form 107 has short sun keys and form 111 full ones; neither has the light flag.
	return Keys( l.sunKeys, form == 111, false );
}

bool LevelReader::ReadLights( int32_t form ) {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// Position 16, value 4, height offset 4 and the key count 4 make 28, the size of a light
	// without keys.
	if ( !Count( count, 28 ) ) {
		return false;
	}
	level.lightRecords.resize( count );
	for ( LevelLightRecord &light : level.lightRecords ) {
		if ( !Vector( light.position ) ) {
			return false;
		}
		// Form 110 wraps the value in skipped bytes, 2 before it and 3 after, which later forms no
		// longer have.
		if ( form == 110 ) {
			if ( !r->Skip( 2 ) || !r->ReadS32( light.value ) || !r->Skip( 3 ) ) {
				return false;
			}
		} else if ( !r->ReadS32( light.value ) ) {
			return false;
		}
		// Keys are short in form 110, full in form 111, and full with the light flag in form 119.
		if ( !r->ReadFloat( light.heightOffset ) || !Keys( light.keys, form != 110, form == 119 ) ) {
			return false;
		}
	}
	return true;
}

bool LevelReader::ReadGrass( int32_t form ) {
	LevelGrassSettings &g = level.grass;
	// Form 113 stops after six words. The rest is filled in: word 6 gets the bits of the float
	// 1.0, word 7 has all bits set and the last byte is 1.
	if ( form == 113 ) {
		if ( !r->ReadU32Array( g.words, 6 ) ) {
			return false;
		}
		const float one = 1.0f;
		std::memcpy( &g.words[6], &one, 4 );
		g.words[7] = static_cast<uint32_t>( -1 );
		g.last = 1;
		return true;
	}
	return r->ReadU32Array( g.words, 8 ) && r->ReadU8( g.last );
}

bool LevelReader::ReadSpare() {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	if ( !Count( count, 20 ) ) {
		return false;
	}
	// Stored as plain bytes, 20 per element, without being interpreted here.
	level.spare.resize( static_cast<size_t>( count ) * 20 );
	return count == 0 || r->ReadBytes( level.spare.data(), count * 20 );
}

bool LevelReader::ReadDecals( int32_t form ) {
	bool	 present;
	uint32_t count;
	if ( !Present( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// The fields add up to 62 bytes, and form 124 adds byteC for 63. The decal type is not checked
	// here but when CreateLevelDecalOfType makes the decal.
	if ( !Count( count, form == 124 ? 63 : 62 ) ) {
		return false;
	}
	level.decalRecords.resize( count );
	for ( LevelDecalRecord &d : level.decalRecords ) {
		if ( !r->ReadS32( d.valueA ) || !r->ReadS32( d.type ) || !Vector( d.position ) || !Vector( d.direction ) || !r->ReadS32( d.valueB ) ||
			 !r->ReadS32( d.valueC ) || !r->ReadFloat( d.rotation ) || !Colour( d.colour ) || !r->ReadFloat( d.opacity ) ||
			 !r->ReadU8( d.byteA ) || !r->ReadU8( d.byteB ) ) {
			return false;
		}
		if ( form == 124 && !r->ReadU8( d.byteC ) ) {
			return false;
		}
	}
	return true;
}

bool LevelReader::ReadBoundaries() {
	uint32_t count;
	// This section has no presence flag, so a count of 0 is how a file says it has none. An
	// element is 4 bytes of name index, 16 of margins and the picture.
	if ( !Count( count, 20 + PICTURE_BYTES ) ) {
		return false;
	}
	level.boundaries.resize( count );
	for ( LevelCameraBoundary &b : level.boundaries ) {
		// The picture must have its full size before the read below writes through data().
		b.picture.resize( Level::PICTURE_PIXELS );
		if ( !r->ReadS32( b.nameIndex ) || !r->ReadFloatArray( b.margins, 4 ) || !r->ReadU16Array( b.picture.data(), Level::PICTURE_PIXELS ) ) {
			return false;
		}
	}
	return true;
}

namespace {

// The part after the last backslash, cut at the last '.'.
void StoreFileName( const Q_String &path, Q_String &out ) {
	out = path;
	// The folder is removed before the dot is looked for, so a dot in a folder name cannot cut the
	// result: Maps.old\Coast gives Coast, and Coast.v2.lvl gives Coast.v2.
	const int slash = out.FindCharReverse( u'\\' );
	if ( slash >= 0 ) {
		out.Mid( static_cast<unsigned int>( slash + 1 ), out.GetLength() - static_cast<unsigned int>( slash + 1 ) );
	}
	const int dot = out.FindCharReverse( u'.' );
	if ( dot >= 0 ) {
		out.Mid( 0, static_cast<unsigned int>( dot ) );
	}
}

// Levels\, then Levels\Multiplayer\ under the base directory, then the levels archive under archiveName.
bool OpenLevelFile( Q_File &file, const Q_String &name, const Q_String &archiveName, Q_String &opened ) {
	Q_String base;
	GetBaseDirectory( base );
	// The paths below begin with a backslash of their own, which would otherwise be doubled.
	base.RemoveTrailingBackslash();
	Q_String first;
	// An absolute name is tried as it stands and not placed under the base directory.
	if ( name.IsAbsolutePath() ) {
		first = name;
	} else {
		first = base;
		first.AppendWide( u"\\Levels\\" );
		first.Append( name );
	}
	if ( file.OpenRead( first ) ) {
		opened = first;
		return true;
	}
	Q_String second = base;
	second.AppendWide( u"\\Levels\\Multiplayer\\" );
	second.Append( name );
	if ( file.OpenRead( second ) ) {
		opened = second;
		return true;
	}
	// The archive is optional. opened is written only on success and tells the caller which of the
	// places matched.
	if ( g_ResourceArchives[ARCHIVE_LEVELS] != nullptr && file.OpenReadFrom( archiveName, g_ResourceArchives[ARCHIVE_LEVELS] ) ) {
		opened = archiveName;
		return true;
	}
	return false;
}

} // namespace

/*
================
Level::Load

FreeData and the pathing categories, then the file from the three places; a name from a peer or a
replay that is not plain fails like a missing file.
================
*/
bool Level::Load( const Q_String &name, LevelNameSource source ) {
	// The old level is gone before the name is even looked at, so a failed load leaves an emptied
	// level and not the previous one.
	FreeData();
	CreatePathingCategories();
	loadFailure.clear();
	if ( name.IsEmpty() ) {
		loadFailure = "no level was named";
		return false;
	}
	const std::string named = name.GetNarrow();
	// Only remote names are held to this rule; a local name may contain folders or be absolute.
	if ( source == LEVEL_NAME_REMOTE && !IsPlainLevelName( name ) ) {
		loadFailure = named + ": not a plain file name (a level named on the command line, by another machine or in a replay is a file of Levels\\ or Levels\\Multiplayer\\, named alone)";
		return false;
	}
	Q_File	 file;
	Q_String opened;
	if ( !OpenLevelFile( file, name, name, opened ) ) {
		loadFailure = named + ( name.IsAbsolutePath() ? ": no such file could be opened" :
														": no such file in Levels\\, Levels\\Multiplayer\\ or the levels archive" );
		return false;
	}
	// Set before the contents are read, so fileName names the opened file even when the load then
	// fails.
	StoreFileName( opened, fileName );
	const bool read = LoadFromFile( file );
	file.Close();
	if ( !read ) {
		// LoadFromFile leaves a reason on each of its failure paths, so there is text to put the
		// path in front of.
		loadFailure = std::string( opened.GetNarrow() ) + ": " + loadFailure;
	}
	return read;
}

bool Level::LoadFromFile( Q_File &file ) {
	// Needed when this is called without Load: the pathing section looks its categories up by
	// name.
	if ( !categoriesMade ) {
		CreatePathingCategories();
	}
	sectionOrder.clear();
	loadFailure.clear();
	int32_t	 version;
	bool	 read;
	uint32_t size = 0;
	{
		// This reader lives only for the version word. It must be gone before LevelReader opens
		// its own on the same file, which then goes on right after that word.
		Q_ByteReader in( file );
		read = in.ReadS32( version );
	}
	if ( !read ) {
		// The size only serves to tell an empty file from one of 1 to 3 bytes.
		loadFailure = file.GetSize( &size ) && size == 0 ? "the file is empty" : "the file is too short to be a level";
		return false;
	}
	// Tested before any section is touched, so a foreign file gets a message with the number it
	// started with.
	if ( version < FIRST_VERSION || version > LAST_VERSION ) {
		loadFailure = "not a level file (its first word, " + std::to_string( version ) + ", is no level version " +
					  std::to_string( FIRST_VERSION ) + " to " + std::to_string( LAST_VERSION ) + ")";
		return false;
	}
	LevelReader reader( *this, file );
	loaded = reader.ReadAll( version );
	// Makes sure that a false result comes with a reason.
	if ( !loaded && loadFailure.empty() ) {
		loadFailure = "the file is damaged";
	}
	return loaded;
}

/*
================
Level::LoadHeader
================
*/
bool Level::LoadHeader( const Q_String &name, LevelNameSource source ) {
	// Unlike Load, this makes no pathing categories and gives no reason in loadFailure; only the
	// result tells of a failure.
	FreeData();
	if ( name.IsEmpty() || ( source == LEVEL_NAME_REMOTE && !IsPlainLevelName( name ) ) ) {
		return false;
	}
	// The directories are searched with the name as given, but the archive is asked for the bare
	// file name without its folders.
	Q_String  filePart = name;
	const int slash = filePart.FindCharReverse( u'\\' );
	if ( slash >= 0 ) {
		filePart.Mid( static_cast<unsigned int>( slash + 1 ), filePart.GetLength() - static_cast<unsigned int>( slash + 1 ) );
	}
	Q_File	 file;
	Q_String opened;
	if ( !OpenLevelFile( file, name, filePart, opened ) ) {
		return false;
	}
	const bool read = LoadHeaderFromFile( file );
	file.Close();
	return read;
}

bool Level::LoadHeaderFromFile( Q_File &file ) {
	int32_t form = 100;
	{
		Q_ByteReader in( file );
		uint32_t	 version;
		if ( !in.ReadU32( version ) ) {
			return false;
		}
		// Files up to 120 have no header version and use form 100. Later ones carry it as their
		// second word, and it doubles as the form: 102, for example, means two uint16 values and
		// the mode bits.
		if ( version > 120 ) {
			int32_t headerVersion;
			if ( !in.ReadS32( headerVersion ) || ( headerVersion != 101 && headerVersion != 102 ) ) {
				return false;
			}
			form = headerVersion;
		}
	}
	// Only ReadHeader is called, so the level gets its names, player limit and picture but no
	// terrain or objects.
	LevelReader reader( *this, file );
	return reader.ReadHeader( form );
}

/*
================
Level::SaveState
================
*/
bool Level::SaveState( Q_File &file ) const {
	// The fields below take 66 bytes. put does not check the room left, so fields added later must
	// keep the total within 96.
	uint8_t block[96];
	size_t	n = 0;
	auto	put = [&]( const void *p, size_t size ) {
		   std::memcpy( block + n, p, size );
		   n += size;
	};
	// The values are packed without padding, and LoadState reads them back in this same order and
	// width. A change here needs the same change there.
	put( &cloudDrift, 4 );
	put( &vectorF.x, 4 );
	put( &vectorF.y, 4 );
	put( &vectorF.z, 4 );
	put( &vectorF.w, 4 );
	put( &cloudU, 4 );
	put( &cloudV, 4 );
	put( &rainRow, 4 );
	put( &lastCloudUpdate, 4 );
	put( &cloudInterval, 4 );
	put( &clouds, 1 );
	put( &levelWind, 4 );
	put( &secondWind.x, 4 );
	put( &secondWind.y, 4 );
	put( &secondWind.z, 4 );
	put( &secondWind.w, 4 );
	put( &environmentByte, 1 );
	const int32_t count = static_cast<int32_t>( lights.size() );
	put( &count, 4 );
	if ( !file.WriteNoFlush( block, 1, static_cast<unsigned int>( n ) ) ) {
		return false;
	}
	// The lights follow the block in list order, since LoadState matches them by index and no
	// other key is stored.
	for ( void *light : lights ) {
		if ( g_LevelServices.saveLight == nullptr || !g_LevelServices.saveLight( light, file ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Level::LoadState

Extra saved lights are read and dropped; lights without a saved state stay as they were made.
================
*/
bool Level::LoadState( Q_File &file ) {
	int32_t count;
	{
		// The scope ends the byte reader before the lights are loaded, because loadLight reads
		// from the file directly. A failure in here leaves the fields read so far already
		// overwritten.
		Q_ByteReader in( file );
		float		 f[4];
		if ( !in.ReadFloat( cloudDrift ) || !in.ReadFloatArray( f, 4 ) ) {
			return false;
		}
		vectorF = Q_Vector( f[0], f[1], f[2], f[3] );
		if ( !in.ReadFloat( cloudU ) || !in.ReadFloat( cloudV ) || !in.ReadS32( rainRow ) || !in.ReadU32( lastCloudUpdate ) ||
			 !in.ReadU32( cloudInterval ) || !in.ReadU8( clouds ) || !in.ReadFloat( levelWind ) || !in.ReadFloatArray( f, 4 ) ) {
			return false;
		}
		secondWind = Q_Vector( f[0], f[1], f[2], f[3] );
		// A negative count is refused here; otherwise the loop below would quietly do nothing and
		// the load would pass.
		if ( !in.ReadU8( environmentByte ) || !in.ReadS32( count ) || count < 0 ) {
			return false;
		}
	}
	for ( int32_t i = 0; i < count; i++ ) {
		// With 5 saved lights and 3 in the level, indices 3 and 4 pass a null light, so their
		// states are still consumed and whatever follows in the file is not misread.
		void *light = static_cast<size_t>( i ) < lights.size() ? lights[i] : nullptr;
		if ( g_LevelServices.loadLight == nullptr || !g_LevelServices.loadLight( light, file ) ) {
			return false;
		}
	}
	return true;
}
