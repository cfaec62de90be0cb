/*
 * Serialises a LevelForm into the level format of the version it names. WriteLevel fixes the
 * section order and asks Form which layout each section has in that version; the helpers then
 * append to one shared ByteSink. Many sections open with a presence byte and stop there when it is
 * 0. Fields that the chosen layout lacks are dropped without notice, so the same form can be
 * written for different versions. Terrain, splines and some other parts arrive as finished bytes
 * and are copied unchanged.
 */
#include "tools/LevelWriter.h"

#include "tools/TerrainWriter.h"

namespace {

void Vec( ByteSink &out, const LevelVec &v ) {
	out.F32( v.x );
	out.F32( v.y );
	out.F32( v.z );
	out.F32( v.w );
}

// Keeps the bit pattern, so -1 goes out as 0xFFFFFFFF.
void S32( ByteSink &out, int32_t v ) {
	out.U32( static_cast<uint32_t>( v ) );
}

// Writes 128 x 128 values whatever the vector holds, zeros for missing ones and nothing past the
// end. No size is stored, so any other length would move all that follows.
void Picture( ByteSink &out, const std::vector<uint16_t> &picture ) {
	for ( uint32_t i = 0; i < 128 * 128; i++ ) {
		const uint16_t p = i < picture.size() ? picture[i] : 0;
		out.U8( p & 0xFFu );
		out.U8( p >> 8 );
	}
}

// The number of set bits, the number of bits, then 32-bit words filled from the lowest bit: { 1,
// 0, 1 } is written as 2, 3, 5. 33 bits take two words, the unused bits of the last one being 0.
void Bits( ByteSink &out, const std::vector<bool> &bits ) {
	uint32_t set = 0;
	for ( bool b : bits ) {
		set += b ? 1u : 0u;
	}
	out.U32( set );
	out.U32( static_cast<uint32_t>( bits.size() ) );
	for ( size_t w = 0; w < ( bits.size() + 31 ) / 32; w++ ) {
		uint32_t word = 0;
		for ( size_t b = 0; b < 32 && w * 32 + b < bits.size(); b++ ) {
			word |= bits[w * 32 + b] ? ( 1u << b ) : 0u;
		}
		out.U32( word );
	}
}

// The form a section takes in a version (0: absent), as the reader's version table.
int Form( int version, int section ) {
	switch ( section ) {
		case 0: return version >= 121 ? 1 : 0;
		case 1: return version <= 120 ? 100 : version == 121 ? 101 :
															   102;
		case 2: return version >= 120 ? 1 : 0;
		case 3: return version <= 103 ? 100 : version == 104 ? 104 :
										  version == 105	 ? 105 :
										  version <= 109	 ? 106 :
										  version <= 116	 ? 110 :
										  version <= 119	 ? 117 :
															   120;
		case 6: return version <= 114 ? 100 : version <= 118 ? 115 :
										  version <= 121	 ? 119 :
										  version <= 123	 ? 122 :
															   124;
		case 7: return version <= 102 ? 100 : version <= 123 ? 103 :
															   124;
		case 8: return version == 100 ? 100 : version <= 112 ? 101 :
										  version == 113	 ? 113 :
															   114;
		// The exact opposite of section 2: both write the markers, so a file has them once, right
		// after the header from version 120 on and after the sounds before that.
		case 9: return version <= 119 ? 1 : 0;
		case 10: return version <= 115 ? 100 : 116;
		case 11: return version <= 107 ? 100 : version == 108 ? 108 :
										   version <= 117	  ? 109 :
																118;
		case 12:
		case 13: return version >= 102 ? 1 : 0;
		case 14: return version >= 112 ? 1 : 0;
		case 15: return version < 107 ? 0 : version <= 110 ? 107 :
															 111;
		case 16: return version < 110 ? 0 : version == 110 ? 110 :
										version <= 118	   ? 111 :
															 119;
		case 17: return version < 113 ? 0 : version <= 114 ? 113 :
															 115;
		case 18: return version >= 116 ? 1 : 0;
		case 19: return version < 119 ? 0 : version <= 123 ? 119 :
															 124;
		case 20: return version >= 123 ? 1 : 0;
		default: return 1;
	}
}

void Markers( ByteSink &out, const LevelForm &f ) {
	out.U8( f.markersPresent ? 1 : 0 );
	if ( !f.markersPresent ) {
		return;
	}
	out.U32( static_cast<uint32_t>( f.markers.size() ) );
	for ( const LevelMarkerForm &m : f.markers ) {
		S32( out, m.kind );
		S32( out, m.nameIndex );
		out.U64( 0 );
		Vec( out, m.position );
		// Written as stored; it does not limit the loop below, which writes each element of
		// parameters.
		S32( out, m.parameterCount );
		for ( int32_t p : m.parameters ) {
			S32( out, p );
		}
	}
}

void Environment( ByteSink &out, const LevelForm &f, int form ) {
	out.U8( f.terrainFlag );
	if ( f.terrainFlag != 0 ) {
		// Copied without a length, so the bytes must form a complete terrain by themselves.
		out.Bytes( f.terrain.data(), f.terrain.size() );
		if ( form >= 110 ) {
			out.U32( f.terrainExtras );
			for ( uint32_t i = 0; i < f.terrainExtras; i++ ) {
				out.U64( i );
			}
		}
	}
	// The oldest layout has its own field order, with rainRow at the end instead of the start, and
	// shares nothing with the code below.
	if ( form == 100 ) {
		out.F32( f.humidity[0] );
		out.F32( f.humidity[1] );
		out.F32( f.humidity[2] );
		out.U32( 0x42C80000u );
		Vec( out, f.vectorF );
		S32( out, f.rainRow );
		return;
	}
	S32( out, f.rainRow );
	S32( out, f.windRow );
	for ( float h : f.humidity ) {
		out.F32( h );
	}
	for ( float w : f.windSpeed ) {
		out.F32( w );
	}
	Vec( out, f.windDirection );
	out.F32( f.windVariance );
	// These tests follow the order in the file, not the order of versions: the second margins of
	// 117 come before the fog of 106. Sorting them by number would break the newer layouts.
	if ( form >= 105 ) {
		for ( float m : f.margins ) {
			out.F32( m );
		}
	}
	if ( form >= 117 ) {
		for ( float m : f.secondMargins ) {
			out.F32( m );
		}
		out.U8( f.environmentByte );
	}
	if ( form >= 106 ) {
		out.U32( f.fogColour );
		out.F32( f.fogBlend );
	}
	if ( form >= 120 ) {
		out.U8( f.clouds );
	}
}

// The short form is just time and colour. full adds the light's range, intensity, flag and
// attenuation; lightFlag adds one closing byte, which only the newest light layout asks for.
void Key( ByteSink &out, const LevelKeyForm &k, bool full, bool lightFlag ) {
	out.F32( k.time );
	out.U32( k.colour );
	if ( full ) {
		out.F32( k.range );
		out.F32( k.intensity );
		out.U8( k.keyFlag );
		for ( float a : k.attenuation ) {
			out.F32( a );
		}
	}
	if ( lightFlag ) {
		out.U8( k.lightFlag );
	}
}

void Category( ByteSink &out, const LevelCategoryForm &c, int form ) {
	out.U8( c.inUse );
	S32( out, c.index );
	WriteTerrainString( out, c.name );
	S32( out, c.valueB );
	S32( out, c.valueA );
	out.U8( c.grid.has_value() ? 1 : 0 );
	if ( c.grid.has_value() ) {
		// The grid's size is given apart from its bits and is not checked against them.
		WriteLevelBitGrid( out, c.gridWidth, c.gridHeight, *c.grid );
	}
	out.U8( c.first.has_value() ? 1 : 0 );
	if ( c.first.has_value() ) {
		Bits( out, *c.first );
	}
	// Layout 100 has no second bit set at all, so not even its presence byte may be written there.
	if ( form == 116 ) {
		out.U8( c.second.has_value() ? 1 : 0 );
		if ( c.second.has_value() ) {
			Bits( out, *c.second );
		}
	}
	out.U8( c.regions ? 1 : 0 );
	if ( c.regions ) {
		S32( out, c.regionsValue );
		out.Bytes( c.regionBytes.data(), c.regionBytes.size() );
	}
}

void Water( ByteSink &out, const LevelForm &f, int form ) {
	out.U8( f.waterFlag );
	// Also skips waterValue at the end of the section, which belongs to the layouts from 109 on.
	if ( f.waterFlag == 0 ) {
		return;
	}
	out.U32( static_cast<uint32_t>( f.water.size() ) );
	for ( const LevelWaterForm &w : f.water ) {
		S32( out, w.id );
		WriteTerrainString( out, w.name );
		out.F32( w.level );
		S32( out, w.textureAnimation );
		// From 108 on uvAnimation goes before the colour, and opacity and ripples after its two
		// zero words; the older layout has the colour and zeros alone.
		if ( form >= 108 ) {
			S32( out, w.uvAnimation );
			out.U32( w.colour1 );
			out.U32( 0 );
			out.U32( 0 );
			out.F32( w.opacity );
			out.U8( w.ripples );
		} else {
			out.U32( w.colour1 );
			out.U32( 0 );
			out.U32( 0 );
		}
		for ( int i = 0; i < ( form >= 118 ? 11 : 9 ); i++ ) {
			out.U32( 0 );
		}
		out.U8( w.surface.has_value() ? 1 : 0 );
		if ( w.surface.has_value() ) {
			out.Bytes( w.surface->data(), w.surface->size() );
		}
	}
	if ( form >= 109 ) {
		S32( out, f.waterValue );
	}
}

} // namespace

/*
============
LevelNameTableBytes
============
*/
std::vector<uint8_t> LevelNameTableBytes( const std::vector<std::string> &names ) {
	ByteSink out;
	out.U32( static_cast<uint32_t>( names.size() ) );
	// Holds the place of the total size, which is known only once the names are written.
	out.U32( 0 );
	for ( const std::string &n : names ) {
		for ( char16_t c : ByteSink::Widen( n ) ) {
			out.U8( c & 0xFFu );
			out.U8( c >> 8 );
		}
		out.U8( 0 );
		out.U8( 0 );
	}
	// The size counts the 8 bytes of the two leading words: one name of two UTF-16 units gives 8 +
	// 4 + 2 = 14. Offset 4 is right because the table is built in a sink of its own and not in the
	// level's.
	out.PatchU32( 4, static_cast<uint32_t>( out.Size() ) );
	return out.bytes;
}

void WriteLevelBitGrid( ByteSink &out, uint32_t width, uint32_t height, const std::vector<bool> &bits ) {
	out.U32( width );
	out.U32( height );
	Bits( out, bits );
}

/*
============
WriteLevel

The sections of the form's version, in file order.
============
*/
void WriteLevel( ByteSink &out, const LevelForm &f ) {
	// The version is written first and selects every layout that follows.
	const int v = f.version;
	S32( out, v );
	if ( Form( v, 0 ) ) {
		S32( out, f.headerVersion );
	}
	const int header = Form( v, 1 );
	WriteTerrainString( out, f.name );
	WriteTerrainString( out, f.description );
	S32( out, f.nameTextId );
	S32( out, 0 );
	// The two header values come before the mode bits although they belong to the later layout:
	// 100 has neither, 101 the mode bits only, 102 all three.
	if ( header == 102 ) {
		out.U8( f.headerValue1 & 0xFF );
		out.U8( f.headerValue1 >> 8 );
		out.U8( f.headerValue2 & 0xFF );
		out.U8( f.headerValue2 >> 8 );
	}
	if ( header >= 101 ) {
		out.U8( f.modeBits & 0xFF );
		out.U8( f.modeBits >> 8 );
	}
	S32( out, f.maxPlayers );
	out.U8( f.headerFlag );
	Picture( out, f.picture );
	if ( Form( v, 2 ) ) {
		Markers( out, f );
	}
	Environment( out, f, Form( v, 3 ) );

	// An override wins even when it is empty. Without one, a form with no names stores a size of 0
	// and no table, not a table that counts 0 names.
	const std::vector<uint8_t> table = f.nameTableOverride.has_value() ? *f.nameTableOverride : ( f.names.empty() ? std::vector<uint8_t>() : LevelNameTableBytes( f.names ) );
	out.U32( static_cast<uint32_t>( table.size() ) );
	out.Bytes( table.data(), table.size() );

	out.U8( f.playersPresent ? 1 : 0 );
	if ( f.playersPresent ) {
		out.U32( static_cast<uint32_t>( f.players.size() ) );
		for ( const LevelPlayerForm &p : f.players ) {
			Vec( out, LevelVec() );
			S32( out, p.number );
			S32( out, p.value );
			S32( out, p.colour );
			S32( out, p.computer );
			for ( int32_t r : p.relations ) {
				S32( out, r );
			}
			out.U64( 0 );
		}
	}

	const int placed = Form( v, 6 );
	out.U8( f.placedPresent ? 1 : 0 );
	if ( f.placedPresent ) {
		out.U32( static_cast<uint32_t>( f.placed.size() ) );
		for ( const LevelPlacedForm &p : f.placed ) {
			S32( out, p.nameIndex );
			S32( out, p.kind );
			S32( out, p.type );
			S32( out, p.modelVariant );
			Vec( out, p.position );
			Vec( out, p.scale );
			for ( float r : p.rotation ) {
				out.F32( r );
			}
			S32( out, p.player );
			S32( out, p.fireValue );
			out.U32( p.healthPercent );
			out.U32( p.colour );
			// In this layout the record ends with a zero word; pairs and the later fields are
			// skipped.
			if ( placed == 100 ) {
				out.U32( 0 );
				continue;
			}
			// The count stands here, but the pairs follow only after the fields of the later
			// layouts. An odd last value is left out of both: five values make two pairs.
			out.U32( static_cast<uint32_t>( p.pairs.size() / 2 ) );
			if ( placed >= 119 ) {
				S32( out, p.valueB );
				out.U32( p.resource );
			}
			if ( placed >= 122 ) {
				out.U8( p.flagB );
				out.U8( p.flagA );
				S32( out, p.valueA );
			}
			if ( placed >= 124 ) {
				out.U8( p.flagC );
			}
			for ( size_t i = 0; i + 1 < p.pairs.size(); i += 2 ) {
				S32( out, p.pairs[i] );
				S32( out, p.pairs[i + 1] );
			}
		}
	}

	const int effects = Form( v, 7 );
	out.U8( f.effectsPresent ? 1 : 0 );
	if ( f.effectsPresent ) {
		out.U32( static_cast<uint32_t>( f.effects.size() ) );
		for ( const LevelEffectForm &e : f.effects ) {
			S32( out, e.valueA );
			S32( out, e.nameIndex );
			if ( effects != 124 ) {
				out.U64( 0 );
			}
			Vec( out, e.position );
			Vec( out, e.size );
			out.F32( 0.0f );
			out.F32( 0.0f );
			out.F32( 0.0f );
			S32( out, e.dayType );
			S32( out, e.nightType );
			out.U32( 0xFFFFFFFFu );
			out.U32( 0 );
			out.U32( 0 );
			// Layout 100 pads the flag to 16 bytes, 124 stores the bare byte, and those between
			// have no flag.
			if ( effects == 100 ) {
				out.U8( e.flag );
				for ( int i = 0; i < 15; i++ ) {
					out.U8( 0 );
				}
			} else if ( effects == 124 ) {
				out.U8( e.flag );
			}
		}
	}

	const int sounds = Form( v, 8 );
	out.U8( f.soundsPresent ? 1 : 0 );
	if ( f.soundsPresent ) {
		out.U32( static_cast<uint32_t>( f.sounds.size() ) );
		// Running total of positions: it numbers the ones written inline and gives the default
		// length of the separate list.
		uint32_t positions = 0;
		for ( const LevelSoundForm &s : f.sounds ) {
			S32( out, s.value );
			// Layouts 101 and 113 hold one position inside each sound; the others store a count
			// instead, and in 114 the positions follow as a list after all sounds.
			if ( sounds == 101 || sounds == 113 ) {
				for ( int i = 0; i < 3; i++ ) {
					out.U32( 0 );
				}
				Vec( out, LevelVec{ static_cast<float>( positions ), 0.0f, 0.0f, 1.0f } );
				positions++;
			} else {
				S32( out, s.positionCount );
				positions += static_cast<uint32_t>( s.positionCount );
			}
			S32( out, s.daySound );
			S32( out, s.nightSound );
			out.F32( s.volume );
			out.F32( s.minDistance );
			out.F32( s.maxDistance );
			out.F32( s.heightOffset );
			if ( sounds == 101 || sounds == 113 ) {
				out.U64( 0 );
			}
		}
		if ( sounds == 113 ) {
			out.U8( 0 );
		}
		if ( sounds == 114 ) {
			// A given soundPositionCount replaces the sum, so the list can be made longer or
			// shorter than the sounds claim. Entries beyond soundPoints are filled with their
			// index as x.
			const uint32_t n = f.soundPositionCount.value_or( positions );
			out.U32( n );
			for ( uint32_t i = 0; i < n; i++ ) {
				Vec( out, i < f.soundPoints.size() ? f.soundPoints[i] : LevelVec{ static_cast<float>( i ), 0.0f, 0.0f, 1.0f } );
			}
		}
	}
	if ( Form( v, 9 ) ) {
		Markers( out, f );
	}

	const int pathing = Form( v, 10 );
	out.U8( f.pathingFlag );
	if ( f.pathingFlag != 0 ) {
		out.U32( static_cast<uint32_t>( f.categories.size() ) );
		for ( const LevelCategoryForm &c : f.categories ) {
			Category( out, c, pathing );
		}
		out.U8( f.pathingExtras.has_value() ? 1 : 0 );
		if ( f.pathingExtras.has_value() ) {
			out.U32( static_cast<uint32_t>( f.pathingExtras->size() ) );
			for ( int32_t e : *f.pathingExtras ) {
				S32( out, e );
			}
		}
	}
	Water( out, f, Form( v, 11 ) );
	if ( Form( v, 12 ) ) {
		out.U8( f.waypointsPresent ? 1 : 0 );
		if ( f.waypointsPresent ) {
			// One count covers both kinds. The numbered filler waypoints go first, so the first
			// camera waypoint has index f.waypoints in the file.
			out.U32( f.waypoints + static_cast<uint32_t>( f.cameraWaypoints.size() ) );
			for ( uint32_t i = 0; i < f.waypoints; i++ ) {
				S32( out, -1 );
				for ( int k = 0; k < 3; k++ ) {
					out.U32( 0 );
				}
				Vec( out, LevelVec{ static_cast<float>( i ), 0.0f, 0.0f, 1.0f } );
				Vec( out, LevelVec() );
			}
			for ( const LevelCameraWaypointForm &w : f.cameraWaypoints ) {
				S32( out, w.nameIndex );
				for ( int k = 0; k < 3; k++ ) {
					out.U32( 0 );
				}
				Vec( out, w.first );
				Vec( out, w.second );
			}
		}
	}
	if ( Form( v, 13 ) ) {
		out.U8( f.pathsPresent ? 1 : 0 );
		if ( f.pathsPresent ) {
			out.U32( static_cast<uint32_t>( f.paths.size() ) );
			for ( const LevelCameraPathForm &p : f.paths ) {
				S32( out, p.nameIndex );
				out.U8( 0 );
				out.U8( 0 );
				S32( out, p.tangentMode );
				S32( out, p.duration );
				// The splines and keys carry no length here; each block must be complete in
				// itself, and their order is fixed.
				out.Bytes( p.firstSpline.data(), p.firstSpline.size() );
				out.Bytes( p.keys.data(), p.keys.size() );
				out.Bytes( p.secondSpline.data(), p.secondSpline.size() );
				out.U32( p.events );
				// Events exist in the form only as a number, so each is written with its index and
				// fixed values.
				for ( uint32_t e = 0; e < p.events; e++ ) {
					S32( out, static_cast<int32_t>( e ) );
					Vec( out, LevelVec() );
					Vec( out, LevelVec() );
					Vec( out, LevelVec{ 1.0f, 0.0f, 0.0f, 0.0f } );
					for ( int k = 0; k < 4; k++ ) {
						out.U32( 0 );
					}
				}
			}
		}
	}
	// Has no presence byte: the grid is either part of the version or missing altogether.
	if ( Form( v, 14 ) ) {
		for ( uint32_t g : f.cameraGrid ) {
			out.U32( g );
		}
	}
	const int tod = Form( v, 15 );
	if ( tod ) {
		out.U8( f.todFlag );
		out.U32( f.todAmbient );
		out.F32( f.todIntensity );
		out.F32( f.dawn );
		out.F32( f.dayLength );
		out.F32( f.dusk );
		out.F32( f.start );
		out.F32( f.todValue );
		out.U32( static_cast<uint32_t>( f.sunKeys.size() ) );
		for ( const LevelKeyForm &k : f.sunKeys ) {
			// Sun keys are full only in layout 111 and never carry the light flag; versions 107 to
			// 110 store time and colour alone.
			Key( out, k, tod == 111, false );
		}
	}
	const int lights = Form( v, 16 );
	if ( lights ) {
		out.U8( f.lightsPresent ? 1 : 0 );
		if ( f.lightsPresent ) {
			out.U32( static_cast<uint32_t>( f.lights.size() ) );
			for ( const LevelLightForm &l : f.lights ) {
				Vec( out, l.position );
				// Layout 110 surrounds the value with two zero bytes before it and three after;
				// later ones store it bare.
				if ( lights == 110 ) {
					out.U8( 0 );
					out.U8( 0 );
					S32( out, l.value );
					out.U8( 0 );
					out.U8( 0 );
					out.U8( 0 );
				} else {
					S32( out, l.value );
				}
				out.F32( l.heightOffset );
				out.U32( static_cast<uint32_t>( l.keys.size() ) );
				for ( const LevelKeyForm &k : l.keys ) {
					Key( out, k, lights != 110, lights == 119 );
				}
			}
		}
	}
	const int grass = Form( v, 17 );
	if ( grass ) {
		// The grass words have no count, so a reader has to know from the version whether six or
		// eight follow.
		for ( int i = 0; i < ( grass == 113 ? 6 : 8 ); i++ ) {
			out.U32( f.grass[i] );
		}
		if ( grass == 115 ) {
			out.U8( f.grassLast );
		}
	}
	if ( Form( v, 18 ) ) {
		out.U8( f.sparePresent ? 1 : 0 );
		if ( f.sparePresent ) {
			out.U32( f.spare );
			// Five words per item, numbered straight through: a spare of 2 writes 0 to 9.
			for ( uint32_t i = 0; i < f.spare * 5; i++ ) {
				out.U32( i );
			}
		}
	}
	const int decals = Form( v, 19 );
	if ( decals ) {
		out.U8( f.decalsPresent ? 1 : 0 );
		if ( f.decalsPresent ) {
			out.U32( static_cast<uint32_t>( f.decals.size() ) );
			for ( const LevelDecalForm &d : f.decals ) {
				out.U32( 0 );
				S32( out, d.type );
				Vec( out, d.position );
				Vec( out, d.direction );
				out.U32( 0 );
				out.U32( 0 );
				out.F32( d.rotation );
				out.U32( d.colour );
				out.F32( d.opacity );
				out.U8( d.byteA );
				out.U8( d.byteB );
				if ( decals == 124 ) {
					out.U8( d.byteC );
				}
			}
		}
	}
	if ( Form( v, 20 ) ) {
		// Only a count precedes the boundaries, with no presence byte, so a level without any
		// still writes a 0. Each one carries a full picture of 32768 bytes.
		out.U32( static_cast<uint32_t>( f.boundaries.size() ) );
		for ( const LevelBoundaryForm &b : f.boundaries ) {
			S32( out, b.nameIndex );
			for ( float m : b.margins ) {
				out.F32( m );
			}
			Picture( out, b.picture );
		}
	}
}

std::vector<uint8_t> LevelBytes( const LevelForm &form ) {
	ByteSink out;
	WriteLevel( out, form );
	return out.bytes;
}
