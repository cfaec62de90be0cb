/*
 * Fills a projectile definition from a versioned chunk file or an archive entry. Load sets
 * defaults, checks the header, then reads lifetime, motion, visual and transform keys, collision
 * with the default impact, further impacts and events, in that order. The parts carry no offsets,
 * so each reader must consume exactly its own bytes, including values it drops, or the parts after
 * it are misread. The file version is passed to the readers whose layout depends on it; motion,
 * visual and transform keys carry a version of their own. A failed read ends the load with false.
 */
#include <cstring>

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"
#include "effects/Q_ProjectileSystem.h"

/*
===============================================================================

	Reading a "PROJ" projectile definition, file versions 1 to 6

	Every count is checked against the bytes left before its key pool is set
	up for it; the keys then fill the pool without growing it. A visual key
	keeps four attached effects (further slots are read and dropped); a
	visual kind outside -1..1 reads as -1. A command longer than the
	1024-byte command area fails the load.

===============================================================================
*/

namespace {

// One flag byte, six vectors (96), two rotations (32) and fourteen single words (56): 1 + 96 + 32
// + 56 = 185. It must follow the field list in ReadTransformKeys.
constexpr uint32_t TRANSFORM_KEY_BYTES = 185;
constexpr uint32_t PACKED_IMPACT_BYTES = 56;

bool ReadEvent( Q_ByteReader &r, int32_t version, Q_ProjectileEvent &e );

// A key time in whole milliseconds (negative and NaN as 0).
uint32_t KeyTime( float time ) {
	// Fractions are cut off, so 250.9 gives 250. The upper bound is the largest float below 2^32;
	// converting anything larger to uint32_t would be undefined.
	return time > 0.0f ? ( time < 4294967040.0f ? static_cast<uint32_t>( time ) : 4294967040u ) : 0u;
}

bool ReadCommand( Q_ByteReader &r, uint32_t &size, uint8_t *area ) {
	// The size is checked before any byte is copied, since the area has a fixed capacity.
	if ( !r.ReadU32( size ) || size > Q_ProjectileImpact::COMMAND_CAPACITY ) {
		return false;
	}
	return r.ReadBytes( area, size );
}

// The parameters of a response kind, stored as floats.
bool ReadResponse( Q_ByteReader &r, Q_ProjectileImpact &impact ) {
	int32_t kind = 0;
	if ( !r.ReadS32( kind ) ) {
		return false;
	}
	impact.SetResponse( kind );
	uint32_t u0 = 0, u1 = 0;
	switch ( kind ) {
		case Q_ProjectileImpact::BOUNCE:
			if ( !r.ReadFloat( impact.parameters[0] ) || !r.ReadFloat( impact.parameters[1] ) || !r.ReadU32( u0 ) || !r.ReadU32( u1 ) ) {
				return false;
			}
			// These two are integers in the file and are converted by value: 500 becomes 500.0f.
			impact.parameters[2] = static_cast<float>( u0 );
			impact.parameters[3] = static_cast<float>( u1 );
			return true;
		case Q_ProjectileImpact::SKID:
			if ( !r.ReadFloat( impact.parameters[0] ) || !r.ReadFloat( impact.parameters[1] ) || !r.ReadU32( u0 ) || !r.ReadU32( u1 ) ||
				 !r.ReadFloat( impact.parameters[4] ) || !r.ReadFloat( impact.parameters[5] ) ) {
				return false;
			}
			impact.parameters[2] = static_cast<float>( u0 );
			impact.parameters[3] = static_cast<float>( u1 );
			return true;
		case Q_ProjectileImpact::STOP: {
			int32_t stop = -1;
			if ( !r.ReadS32( stop ) ) {
				return false;
			}
			impact.parameters[0] = static_cast<float>( stop );
			return true;
		}
		case Q_ProjectileImpact::SCATTER:
			if ( !r.ReadU32( u0 ) || !r.ReadU32( u1 ) ) {
				return false;
			}
			impact.parameters[0] = static_cast<float>( u0 );
			impact.parameters[1] = static_cast<float>( u1 );
			return true;
		// Other kinds have no parameters in the file, so nothing more is consumed.
		default:
			return true;
	}
}

bool ReadImpact( Q_ByteReader &r, int32_t version, Q_ProjectileImpact &impact ) {
	// Starts from a fresh impact, so fields that an older version lacks keep their defaults.
	impact = Q_ProjectileImpact();
	int32_t valueA = 0, valueB = 0;
	if ( !r.ReadS32( impact.surfaceKind ) || !r.ReadS32( impact.commandKind ) ) {
		return false;
	}
	if ( version >= 2 && !ReadCommand( r, impact.commandSize, impact.command ) ) {
		return false;
	}
	// valueA and valueB are read only to keep the position right; nothing stores them.
	if ( !r.ReadS32( valueA ) || !r.ReadS32( valueB ) || !r.ReadS32( impact.sound ) || !r.ReadS32( impact.effect ) || !r.ReadS32( impact.mark ) ) {
		return false;
	}
	if ( version >= 5 && ( !r.ReadFloat( impact.fadeDelay ) || !r.ReadFloat( impact.fadeDelaySpread ) || !r.ReadFloat( impact.fadeLength ) ||
						   !r.ReadFloat( impact.fadeLengthSpread ) ) ) {
		return false;
	}
	if ( version >= 6 && !r.ReadBytes( impact.options, 6 ) ) {
		return false;
	}
	return ReadResponse( r, impact );
}

// The 56-byte default impact of version 1: eight words, then six parameter words.
bool ReadPackedImpact( Q_ByteReader &r, Q_ProjectileImpact &impact ) {
	// One check covers all fourteen words, which is why the single reads below ignore their
	// results.
	if ( !r.CanRead( PACKED_IMPACT_BYTES ) ) {
		return false;
	}
	impact = Q_ProjectileImpact();
	int32_t words[8];
	for ( int32_t &w : words ) {
		r.ReadS32( w );
	}
	uint32_t parameters[6];
	for ( uint32_t &p : parameters ) {
		r.ReadU32( p );
	}
	// Words 2 and 3 are passed over, as ReadImpact drops its two values in the same place.
	impact.surfaceKind = words[0];
	impact.commandKind = words[1];
	impact.sound = words[4];
	impact.effect = words[5];
	impact.mark = words[6];
	impact.SetResponse( words[7] );
	// Reinterprets the bits instead of converting the number: the block is read as integers before
	// the response kind tells which words are floats.
	auto asFloat = []( uint32_t bits ) {
		float f;
		std::memcpy( &f, &bits, 4 );
		return f;
	};
	switch ( words[7] ) {
		case Q_ProjectileImpact::BOUNCE:
		case Q_ProjectileImpact::SKID:
			impact.parameters[0] = asFloat( parameters[0] );
			impact.parameters[1] = asFloat( parameters[1] );
			impact.parameters[2] = static_cast<float>( parameters[2] );
			impact.parameters[3] = static_cast<float>( parameters[3] );
			if ( words[7] == Q_ProjectileImpact::SKID ) {
				impact.parameters[4] = asFloat( parameters[4] );
				impact.parameters[5] = asFloat( parameters[5] );
			}
			break;
		case Q_ProjectileImpact::STOP:
			// Goes through a signed type so that a word with all bits set comes out as -1.
			impact.parameters[0] = static_cast<float>( static_cast<int32_t>( parameters[0] ) );
			break;
		case Q_ProjectileImpact::SCATTER:
			impact.parameters[0] = static_cast<float>( parameters[0] );
			impact.parameters[1] = static_cast<float>( parameters[1] );
			break;
		default:
			break;
	}
	return true;
}

bool ReadMotionKeys( Q_ByteReader &r, Q_ProjectileDefinition &d ) {
	uint32_t n = 0;
	// 20 is the smallest key: time, version, type, speed and spread, four bytes each. Some types
	// add more.
	if ( !r.ReadCount( n, 20 ) ) {
		return false;
	}
	d.motionKeys.Setup( n );
	for ( uint32_t i = 0; i < n; i++ ) {
		float				  time = 0.0f;
		uint32_t			  version = 0;
		Q_ProjectileMotionKey k;
		if ( !r.ReadFloat( time ) || !r.ReadU32( version ) || version != 1 || !r.ReadS32( k.type ) || !r.ReadFloat( k.speed ) ||
			 !r.ReadFloat( k.speedSpread ) ) {
			return false;
		}
		if ( k.type == 0 && ( !r.ReadU8( k.useLaunchAngle ) || !r.ReadFloat( k.variation ) ) ) {
			return false;
		}
		// Type 3 carries eight bytes that are not kept, yet they must be passed to reach the next
		// key.
		if ( k.type == 3 && !r.Skip( 8 ) ) {
			return false;
		}
		if ( k.type == 4 && !r.ReadU32( k.turnRate ) ) {
			return false;
		}
		k.timeMs = KeyTime( time );
		// Keys may come in any order. Times are compared after truncation, so keys at 250.2 and
		// 250.9 both land on 250 and the one read second is dropped without failing the load.
		if ( !d.motionKeys.InsertByTime( k ) ) {
			return false;
		}
	}
	return true;
}

bool ReadVisualKeys( Q_ByteReader &r, Q_ProjectileDefinition &d ) {
	uint32_t n = 0;
	if ( !r.ReadCount( n, 24 ) ) {
		return false;
	}
	d.visualKeys.Setup( n );
	d.visualKind = -1;
	for ( uint32_t i = 0; i < n; i++ ) {
		float				  time = 0.0f;
		uint32_t			  version = 0;
		Q_ProjectileVisualKey k;
		uint32_t			  slots = 0;
		if ( !r.ReadFloat( time ) || !r.ReadU32( version ) || ( version != 1 && version != 2 ) || !r.ReadS32( k.kind ) ) {
			return false;
		}
		// Only kinds 0 and 1 have an id in the file; reading one for another kind would shift
		// everything after it.
		if ( ( k.kind == 0 || k.kind == 1 ) && !r.ReadS32( k.id ) ) {
			return false;
		}
		if ( version == 2 && k.kind == 1 && !r.ReadU8( k.alwaysShown ) ) {
			return false;
		}
		// Effect and attachment take eight bytes; key version 2 adds a flag byte to each slot.
		const uint32_t slotBytes = version == 2 ? 9u : 8u;
		if ( !r.ReadFloat( k.scale ) || !r.ReadFloat( k.scaleSpread ) || !r.ReadCount( slots, slotBytes ) ) {
			return false;
		}
		for ( uint32_t j = 0; j < slots && j < Q_ProjectileVisualKey::NUM_SLOTS; j++ ) {
			Q_ProjectileVisualSlot &slot = k.slots[j];
			if ( !r.ReadS32( slot.effect ) || !r.ReadS32( slot.attachment ) || ( version == 2 && !r.ReadU8( slot.alwaysShown ) ) ) {
				return false;
			}
		}
		// Passes over the slots that do not fit: six slots in key version 2 leave 2 * 9 = 18
		// bytes. The first test keeps the subtraction from wrapping, and the 64-bit product cannot
		// overflow.
		if ( slots > Q_ProjectileVisualKey::NUM_SLOTS && !r.Skip( static_cast<uint64_t>( slots - Q_ProjectileVisualKey::NUM_SLOTS ) * slotBytes ) ) {
			return false;
		}
		if ( k.kind < -1 || k.kind > 1 ) {
			k.kind = -1;
		}
		k.timeMs = KeyTime( time );
		if ( !d.visualKeys.InsertByTime( k ) ) {
			return false;
		}
	}
	// Taken after the loop because insertion sorts by time: this is the kind of the earliest key,
	// not of the first one in the file. Without keys it stays -1.
	if ( !d.visualKeys.empty() ) {
		d.visualKind = d.visualKeys[0].kind;
	}
	return true;
}

bool ReadVector( Q_ByteReader &r, Q_Vector &v ) {
	return r.ReadFloat( v.x ) && r.ReadFloat( v.y ) && r.ReadFloat( v.z ) && r.ReadFloat( v.w );
}

// Rotations are stored with w first, unlike vectors, where w comes last.
bool ReadRotation( Q_ByteReader &r, Q_Quaternion &q ) {
	return r.ReadFloat( q.w ) && r.ReadFloat( q.x ) && r.ReadFloat( q.y ) && r.ReadFloat( q.z );
}

bool ReadTransformKeys( Q_ByteReader &r, Q_ProjectileDefinition &d ) {
	uint32_t n = 0;
	// The 8 covers the time and version in front of each key's body.
	if ( !r.ReadCount( n, 8 + TRANSFORM_KEY_BYTES ) ) {
		return false;
	}
	d.transformKeys.Setup( n );
	for ( uint32_t i = 0; i < n; i++ ) {
		float					 time = 0.0f;
		uint32_t				 version = 0;
		Q_ProjectileTransformKey k;
		if ( !r.ReadFloat( time ) || !r.ReadU32( version ) || version != 1 ) {
			return false;
		}
		// The order here is the file's order, and && stops at the first failed read, so fields
		// must not be regrouped.
		const bool ok = r.ReadU8( k.orientAlongPath ) && ReadVector( r, k.axisA ) && r.ReadFloat( k.speedA ) && ReadVector( r, k.axisAOther ) &&
						r.ReadFloat( k.speedASpread ) && ReadRotation( r, k.rotation ) && ReadRotation( r, k.rotationSpread ) &&
						ReadVector( r, k.axisB ) && r.ReadFloat( k.speedB ) && ReadVector( r, k.axisBOther ) && r.ReadFloat( k.speedBSpread ) &&
						ReadVector( r, k.offset ) && ReadVector( r, k.offsetOther ) && r.ReadFloat( k.swirlRadius ) &&
						r.ReadFloat( k.swirlRadiusSpread ) && r.ReadS32( k.swirlSpeed ) && r.ReadS32( k.swirlSpeedSpread ) &&
						r.ReadS32( k.wobbleAngle ) && r.ReadS32( k.wobbleAngleSpread ) && r.ReadFloat( k.wobbleAmplitude ) &&
						r.ReadFloat( k.wobbleAmplitudeSpread ) && r.ReadFloat( k.wobbleWavelength ) && r.ReadFloat( k.wobbleWavelengthSpread );
		if ( !ok ) {
			return false;
		}
		k.timeMs = KeyTime( time );
		if ( !d.transformKeys.InsertByTime( k ) ) {
			return false;
		}
	}
	return true;
}

bool ReadCollision( Q_ByteReader &r, int32_t version, Q_ProjectileDefinition &d ) {
	if ( !r.ReadS32( d.shape ) ) {
		return false;
	}
	// Cleared first because the shape decides what is read: shape 0 sets one size, shape 1 all
	// three, and other shapes leave zeros.
	d.size[0] = d.size[1] = d.size[2] = 0.0f;
	if ( d.shape == 0 && !r.ReadFloat( d.size[0] ) ) {
		return false;
	}
	if ( d.shape == 1 ) {
		for ( float &s : d.size ) {
			// Each of the three sizes is followed by eight bytes that are not kept, so shape 1
			// takes 36 bytes in all.
			if ( !r.ReadFloat( s ) || !r.Skip( 8 ) ) {
				return false;
			}
		}
	}
	d.atAttachment = 0;
	d.attachment = 0;
	if ( version >= 3 && ( !r.ReadU8( d.atAttachment ) || !r.ReadS32( d.attachment ) ) ) {
		return false;
	}
	if ( !r.ReadU8( d.hitOptions[0] ) || !r.ReadU32( d.impactsBase ) || !r.ReadU32( d.impactsSpread ) || !r.Skip( 16 ) ) {
		return false;
	}
	// Stand in for the five options that files before version 4 lack. They are not the values of
	// SetDefaults: hitOptions[4] becomes 1 here and is 0 there.
	const uint8_t defaults[5] = { 1, 1, 1, 1, 0 };
	if ( version >= 4 ) {
		if ( !r.ReadBytes( &d.hitOptions[1], 5 ) ) {
			return false;
		}
	} else {
		std::memcpy( &d.hitOptions[1], defaults, 5 );
	}
	// Only the default impact is packed in version 1; the impact list of such a file still goes
	// through ReadImpact.
	if ( version == 1 ) {
		return ReadPackedImpact( r, d.defaultImpact );
	}
	// ReadImpact changes its layout at versions 2, 5 and 6, so reading version 3 as 2 gives the
	// same result.
	return ReadImpact( r, version <= 3 ? 2 : version, d.defaultImpact );
}

bool ReadEvents( Q_ByteReader &r, int32_t version, Q_ProjectileDefinition &d ) {
	uint32_t n = 0;
	if ( !r.ReadCount( n, 8 ) ) {
		return false;
	}
	d.events.Setup( n );
	for ( uint32_t i = 0; i < n; i++ ) {
		Q_ProjectileEvent e;
		// Events keep their file order; unlike keys they are neither sorted nor dropped as
		// duplicates.
		if ( !ReadEvent( r, version, e ) || !d.events.Append( e ) ) {
			return false;
		}
	}
	return true;
}

bool ReadEvent( Q_ByteReader &r, int32_t version, Q_ProjectileEvent &e ) {
	if ( !r.ReadS32( e.commandKind ) ) {
		return false;
	}
	if ( version >= 2 && !ReadCommand( r, e.commandSize, e.command ) ) {
		return false;
	}
	if ( version == 1 ) {
		e.commandKind = -1; // a version-1 event carries no command
	}
	if ( !r.ReadS32( e.kind ) ) {
		return false;
	}
	// Other kinds end here in the file, so base and spread keep their initial values.
	if ( e.kind < 0 || e.kind > 2 ) {
		return true;
	}
	uint32_t base = 0, spread = 0;
	// Version 1 has no spread, which then stays 0.
	if ( !r.ReadU32( base ) || ( version >= 2 && !r.ReadU32( spread ) ) ) {
		return false;
	}
	// The two words hold float bits for kind 2 and signed integers for kinds 0 and 1, hence a bit
	// copy here and a conversion below.
	if ( e.kind == 2 ) {
		std::memcpy( &e.base, &base, 4 );
		std::memcpy( &e.spread, &spread, 4 );
	} else {
		e.base = static_cast<float>( static_cast<int32_t>( base ) );
		e.spread = static_cast<float>( static_cast<int32_t>( spread ) );
	}
	return true;
}

} // namespace

/*
================
Q_ProjectileDefinition::Load

Reads a "PROJ" chunk file and closes it; true only when everything was read.
================
*/
void Q_ProjectileDefinition::SetDefaults() {
	lifetimeMs = 4000;
	archiveIndex = -1;
	// Setup with 0 drops the old keys but still allocates a pool of one record.
	motionKeys.Setup( 0 );
	visualKeys.Setup( 0 );
	visualKind = -1;
	transformKeys.Setup( 0 );
	shape = 0;
	size[0] = size[1] = size[2] = 0.0f;
	atAttachment = 0;
	attachment = -1;
	const uint8_t options[6] = { 1, 1, 1, 1, 0, 0 };
	std::memcpy( hitOptions, options, 6 );
	impactsBase = 1;
	impactsSpread = 0;
	defaultImpact = Q_ProjectileImpact();
	impacts.Setup( 0 );
	events.Setup( 0 );
}

bool Q_ProjectileDefinition::Load( Q_File &file ) {
	// Comes before the header check, so a definition reused from a pool loses its old contents
	// even when the load fails. A failure further on leaves it partly filled, and the caller must
	// discard it.
	SetDefaults();
	Q_ChunkHeader header;
	bool		  ok = header.Read( file ) && header.IsValid( Q_TAG_PROJECTILE );
	const float	  v = header.GetVersion();
	// The range is tested before the cast, so NaN and huge values give 0 and are refused below,
	// while 2.5 counts as version 2.
	const int32_t version = ok && v >= 1.0f && v < 7.0f ? static_cast<int32_t>( v ) : 0;
	ok = ok && version >= 1 && version <= 6;
	if ( ok ) {
		Q_ByteReader r( file );
		// A lifetime of 0 is refused. The && chain also stops later parts from being read at a
		// wrong position.
		ok = r.ReadU32( lifetimeMs ) && lifetimeMs != 0 && ReadMotionKeys( r, *this ) && ReadVisualKeys( r, *this ) && ReadTransformKeys( r, *this ) &&
			 ReadCollision( r, version, *this );
		uint32_t n = 0;
		ok = ok && r.ReadCount( n, 28 );
		if ( ok ) {
			impacts.Setup( n );
		}
		for ( uint32_t i = 0; ok && i < n; i++ ) {
			Q_ProjectileImpact impact;
			ok = ReadImpact( r, version, impact ) && impacts.Append( impact );
		}
		ok = ok && ReadEvents( r, version, *this );
		// Runs after failed reads too, and before the file under the reader is closed.
		r.Release();
	}
	// The file is closed on every path, and a failed close fails the load even if all data was
	// read.
	const bool closed = file.Close();
	return ok && closed;
}

/*
================
Q_ProjectileDefinition::LoadFromArchive
================
*/
bool Q_ProjectileDefinition::LoadFromArchive( int32_t index, Q_ArchiveHandle archive ) {
	// Returns before anything is reset, so a refused call leaves the definition as it was.
	if ( archive == nullptr || index < 0 ) {
		return false;
	}
	Q_File file;
	if ( !file.OpenArchiveEntry( static_cast<unsigned int>( index ), archive ) ) {
		return false;
	}
	if ( !Load( file ) ) {
		return false;
	}
	// Must follow Load, which resets the index to -1. ReleaseDefinition finds the table row
	// through it and ignores definitions with a negative index.
	archiveIndex = index;
	return true;
}
