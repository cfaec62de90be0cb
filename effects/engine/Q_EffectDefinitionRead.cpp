/*
 * Decodes an "EFTD" chunk from an open file into a Q_EffectDefinition. Load opens an archive entry
 * and calls Read, which clears the record and passes it to a Q_EffectDefinitionReader;
 * ReadDefinition then fills the record arrays, and the method of each record calls those of its
 * nested parts. All of them share the file's position, so the order of calls is the storage order
 * and each must consume exactly its own bytes. A false from any depth goes straight up to Read,
 * which clears whatever was filled so far.
 */
#include "effects/engine/Q_EffectDefinition.h"

#include <cstring>

#include "base/Q_ChunkHeader.h"
#include "effects/engine/Q_EffectModelPool.h"

/*
===============================================================================

	The "EFTD" reader. Each record is a fixed block read whole and decoded
	at the offsets of its layout, then its variable parts. Versions are
	floats compared with float constants. Counts are checked against the
	bytes left at their record's smallest size before anything is allocated.

===============================================================================
*/

namespace {

// Version gates, compared with the stored float.
constexpr float kLowestVersion = 1.0f;
// The f suffix matters for the gates tested with ==: 1.01 has no exact binary form, so a double
// constant would never equal the stored float.
constexpr float kParticleLoopVersion = 1.01f;
constexpr float kParticleSizeFlagsVersion = 2.01f;
constexpr float kTrailOrientationVersion = 0.02f; // exactly: one more byte
constexpr float kTrailCapVersion = 0.03f;		  // exactly: two more bytes
constexpr float kMotionKeyVersion = 1.0f;		  // exactly: 140 bytes
constexpr float kMotionKeyWanderVersion = 1.01f;  // exactly: 148 bytes

// 32 units take 64 bytes, so a name stored at 0x04 ends at 0x44, where the next field of the
// element and emitter blocks begins.
constexpr uint32_t kNameUnits = 32;
constexpr uint32_t kElementBytes = 148;
constexpr uint32_t kMotionBytes = 56;
constexpr uint32_t kMotionKeyBytes = 140;
constexpr uint32_t kMotionKeyWanderBytes = 148;
constexpr uint32_t kEmitterBytes = 96;
constexpr uint32_t kEmitterKeyBytes = 140;
constexpr uint32_t kPathKeyBytes = 40;
constexpr uint32_t kParticleKeyBytes = 52;
constexpr uint32_t kTrailSegmentKeyBytes = 28;
constexpr uint32_t kTrailBytes = 28;
constexpr uint32_t kTrailKeyBytes = 64;
constexpr uint32_t kLightKeyBytes = 80;
constexpr uint32_t kChunkHeaderBytes = 12;

// The smallest stored size of each record, for the count checks.
constexpr uint32_t kMinParticle = 8 + kElementBytes + kMotionBytes;
// Parts that only some versions store are left out of these sums, or valid older data would be
// refused. A particle counts 8 + 148 + 56 = 212 bytes, without its loop and size flag bytes and
// without any keys.
constexpr uint32_t kMinTrailSegment = 8 + kElementBytes + kMotionBytes;
constexpr uint32_t kMinTrail = kTrailBytes + kElementBytes + kMotionBytes;
constexpr uint32_t kMinLight = 16 + kElementBytes + kMotionBytes;
constexpr uint32_t kMinPathEmitter = 8 + kEmitterBytes + 8;
constexpr uint32_t kMinMovingEmitter = 4 + kEmitterBytes + kMotionBytes;
// A motion key of an unknown version is nothing but its 4-byte version, so no larger minimum would
// hold.
constexpr uint32_t kMinMotionKey = 4;
// A trail key is always followed by an animation chunk, so at least that chunk's header is added:
// 64 + 12 = 76 bytes.
constexpr uint32_t kMinTrailKey = kTrailKeyBytes + kChunkHeaderBytes;

// Little-endian fields of a block at an offset.
struct Fields {
	// Borrowed, with no length kept: the caller must make sure the block reaches past the last
	// byte of each field it asks for.
	const uint8_t *p;

	uint8_t	 U8( uint32_t at ) const { return p[at]; }
	uint32_t U32( uint32_t at ) const {
		// Built from single bytes, so neither the alignment of the offset nor the byte order of
		// the machine matters.
		return static_cast<uint32_t>( p[at] ) | ( static_cast<uint32_t>( p[at + 1] ) << 8 ) |
			   ( static_cast<uint32_t>( p[at + 2] ) << 16 ) | ( static_cast<uint32_t>( p[at + 3] ) << 24 );
	}
	int32_t S32( uint32_t at ) const { return static_cast<int32_t>( U32( at ) ); }
	float	F32( uint32_t at ) const {
		  const uint32_t bits = U32( at );
		  float			 f;
		  // The bits are copied, since reading an integer through a float pointer would break the
		  // aliasing rules.
		  std::memcpy( &f, &bits, 4 );
		  return f;
	}
	Q_Vector Vector( uint32_t at ) const { return Q_Vector( F32( at ), F32( at + 4 ), F32( at + 8 ) ); }
	// A name of 32 UTF-16 units, NUL-terminated; at most 31 kept.
	void	 Name( uint32_t at, Q_EffectName &name ) const {
			char16_t units[kNameUnits];
			uint32_t n = 0;
			// Stops one unit early to keep room for the terminator, so a stored name that fills
			// all 32 units loses its last one.
			while ( n < kNameUnits - 1 ) {
				const char16_t u = static_cast<char16_t>( p[at + 2 * n] | ( p[at + 2 * n + 1] << 8 ) );
				if ( u == 0 ) {
					break;
			}
				units[n++] = u;
		}
			units[n] = 0;
			name.AssignWide( units );
	}
};

// A definition count past the slots reads as the slots.
uint32_t SlotCount( uint32_t stored ) {
	// Keeps a stored count usable as a bound for the fixed definitions array of a key.
	return stored < Q_EFFECT_DEFINITION_SLOTS ? stored : Q_EFFECT_DEFINITION_SLOTS;
}

} // namespace

// A friend of Q_EffectDefinition, which lets it fill the private arrays and counts directly. Its
// only state is the file, held by reference, so the file must outlive the reader. A method that
// returns false may leave its record half filled; cleaning up is left to Q_EffectDefinition::Read.
class Q_EffectDefinitionReader {
public:
	explicit Q_EffectDefinitionReader( Q_File &source ) : file( source ) {}

	bool ReadDefinition( Q_EffectDefinition &d );

private:
	// Exactly n bytes into the buffer.
	bool	 Block( uint8_t *buffer, uint32_t n ) { return file.Read( buffer, 1, n ); }
	uint64_t Remaining() const;
	// Whether count records of at least minimum bytes each can still follow.
	bool	 Fits( uint32_t count, uint32_t minimum ) const {
			// The product is taken in 64 bits. In 32 bits, 0x40000000 motion keys of 4 bytes would
			// wrap to 0 and pass with no bytes left.
			return static_cast<uint64_t>( count ) * minimum <= Remaining();
	}
	// Measures from the current position, so it must be called only when the file stands at the
	// first key. A count of 0 always fits.
	template <class KEY>
	bool Allocate( Q_KeyArray<KEY> &keys, uint32_t count, uint32_t minimum ) {
		if ( !Fits( count, minimum ) ) {
			return false;
		}
		keys.Allocate( count );
		return true;
	}

	bool ReadElement( Q_EffectElementDefinition &e );
	bool ReadMotion( Q_MotionDefinition &m );
	bool ReadMotionKey( Q_MotionKey &k );
	bool ReadParticle( Q_ParticleDefinition &d );
	bool ReadParticleKey( Q_ParticleKey &k );
	bool ReadTrailSegment( Q_TrailSegmentDefinition &d );
	bool ReadTrail( Q_TrailDefinition &d );
	bool ReadTrailKey( Q_TrailKey &k );
	bool ReadLight( Q_LightElementDefinition &d );
	bool ReadEmitter( Q_EmitterDefinition &d );
	bool ReadEmitterKey( Q_EmitterKey &k );
	bool ReadPathEmitter( Q_PathEmitterDefinition &d );
	bool ReadMovingEmitter( Q_MovingEmitterDefinition &d );

	Q_File &file;
};

uint64_t Q_EffectDefinitionReader::Remaining() const {
	uint64_t position = 0, size = 0;
	// An unknown size counts as nothing left, which makes every nonzero count fail in Fits. The
	// last test also keeps the unsigned subtraction below from wrapping.
	if ( !file.Tell( &position ) || !file.GetSize64( &size ) || position > size ) {
		return 0;
	}
	return size - position;
}

/*
================
Q_EffectDefinitionReader::ReadDefinition
================
*/
bool Q_EffectDefinitionReader::ReadDefinition( Q_EffectDefinition &d ) {
	Q_ChunkHeader header;
	// The version test is written as a negated >= so that a NaN, which compares false with
	// everything, is refused as well. The record version checks below use the same form.
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_EFFECT ) || !( header.GetVersion() >= kLowestVersion ) ) {
		return false;
	}
	uint8_t block[Q_EffectDefinition::HEADER_BYTES];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	d.duration = f.U32( 0x00 );
	d.durationRange = f.U32( 0x04 );
	d.looping = f.U8( 0x08 ) != 0;
	// The header lists the emitter counts first, but the records follow in another order:
	// particles, trail segments, trails, lights, path emitters, moving emitters. The blocks below
	// must keep that order.
	const uint32_t pathEmitters = f.U32( 0x0C );
	const uint32_t movingEmitters = f.U32( 0x10 );
	const uint32_t particles = f.U32( 0x14 );
	const uint32_t trailSegments = f.U32( 0x18 );
	const uint32_t trails = f.U32( 0x1C );
	const uint32_t lights = f.U32( 0x20 );

	if ( particles > 0 ) {
		// With 1000 bytes left, 4 particles pass (848 bytes) and 5 fail (1060). This only bounds
		// the allocation; a record that needs more than its minimum can still run short and fail
		// in its own read.
		if ( !Fits( particles, kMinParticle ) ) {
			return false;
		}
		d.particles.reset( new Q_ParticleDefinition[particles] );
		// The count is set before the records are read, so a failure halfway leaves an array and a
		// count that agree until Read clears both.
		d.particleCount = particles;
		for ( uint32_t i = 0; i < particles; i++ ) {
			if ( !ReadParticle( d.particles[i] ) ) {
				return false;
			}
		}
	}
	if ( trailSegments > 0 ) {
		// Each array is checked only when its turn comes, against what the earlier records have
		// left over.
		if ( !Fits( trailSegments, kMinTrailSegment ) ) {
			return false;
		}
		d.trailSegments.reset( new Q_TrailSegmentDefinition[trailSegments] );
		d.trailSegmentCount = trailSegments;
		for ( uint32_t i = 0; i < trailSegments; i++ ) {
			if ( !ReadTrailSegment( d.trailSegments[i] ) ) {
				return false;
			}
		}
	}
	if ( trails > 0 ) {
		if ( !Fits( trails, kMinTrail ) ) {
			return false;
		}
		d.trails.reset( new Q_TrailDefinition[trails] );
		d.trailCount = trails;
		for ( uint32_t i = 0; i < trails; i++ ) {
			if ( !ReadTrail( d.trails[i] ) ) {
				return false;
			}
		}
	}
	if ( lights > 0 ) {
		if ( !Fits( lights, kMinLight ) ) {
			return false;
		}
		d.lights.reset( new Q_LightElementDefinition[lights] );
		d.lightCount = lights;
		for ( uint32_t i = 0; i < lights; i++ ) {
			if ( !ReadLight( d.lights[i] ) ) {
				return false;
			}
		}
	}
	// Emitters come after all the element definitions, and their stored definition numbers are
	// taken over as they are, without a check against the counts read above.
	if ( pathEmitters > 0 ) {
		if ( !Fits( pathEmitters, kMinPathEmitter ) ) {
			return false;
		}
		d.pathEmitters.reset( new Q_PathEmitterDefinition[pathEmitters] );
		d.pathEmitterCount = pathEmitters;
		for ( uint32_t i = 0; i < pathEmitters; i++ ) {
			if ( !ReadPathEmitter( d.pathEmitters[i] ) ) {
				return false;
			}
		}
	}
	if ( movingEmitters > 0 ) {
		if ( !Fits( movingEmitters, kMinMovingEmitter ) ) {
			return false;
		}
		d.movingEmitters.reset( new Q_MovingEmitterDefinition[movingEmitters] );
		d.movingEmitterCount = movingEmitters;
		for ( uint32_t i = 0; i < movingEmitters; i++ ) {
			if ( !ReadMovingEmitter( d.movingEmitters[i] ) ) {
				return false;
			}
		}
	}
	// Whatever follows the last moving emitter is left unread and does not make the read fail.
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadElement

The common part and its motion definition.
================
*/
bool Q_EffectDefinitionReader::ReadElement( Q_EffectElementDefinition &e ) {
	uint8_t block[kElementBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	// The element carries a version of its own, apart from that of the particle, trail or light
	// around it.
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	f.Name( 0x04, e.name );
	e.lifetime = f.U32( 0x44 );
	e.lifetimeRange = f.U32( 0x48 );
	e.action = f.U32( 0x4C );
	e.stop = f.U8( 0x50 );
	e.newSpin = f.U8( 0x51 );
	// The actions run from 0x54 to the end of the 148-byte block, which leaves room for 16 of
	// them. A larger ACTIONS would read past the block unless kElementBytes grows too.
	for ( uint32_t i = 0; i < Q_EffectElementDefinition::ACTIONS; i++ ) {
		e.actions[i] = f.S32( 0x54 + 4 * i );
	}
	// The motion block follows the element block directly, and its keys follow it. The caller's
	// own keys start only after those, so this must succeed before the caller reads on.
	return ReadMotion( e.motion );
}

/*
================
Q_EffectDefinitionReader::ReadMotion
================
*/
bool Q_EffectDefinitionReader::ReadMotion( Q_MotionDefinition &m ) {
	uint8_t block[kMotionBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	m.attachment = f.U32( 0x04 );
	m.orbitMode = f.U32( 0x08 );
	m.attractionMode = f.U32( 0x0C );
	m.collisionResponse = f.U32( 0x10 );
	m.initialHeading = f.F32( 0x14 );
	m.initialHeadingVariance = f.F32( 0x18 );
	m.initialPitch = f.F32( 0x1C );
	m.initialPitchVariance = f.F32( 0x20 );
	m.bounceDamping = f.F32( 0x24 );
	m.groundFriction = f.F32( 0x28 );
	m.bounceLimit = f.U32( 0x2C );
	m.randomInitialSpin = f.U8( 0x30 );
	m.inheritVelocity = f.U8( 0x31 );
	// The key count is the last field of the 56-byte block, so the file already stands at the
	// first key here.
	if ( !Allocate( m.keys, f.U32( 0x34 ), kMinMotionKey ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < m.keys.count; i++ ) {
		if ( !ReadMotionKey( m.keys.keys[i] ) ) {
			return false;
		}
	}
	m.keys.FileKeys();
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadMotionKey

Version 1.0 stores 140 bytes after its version, 1.01 adds the wander; another version from 1.0 up stores
nothing and keeps the start values.
================
*/
bool Q_EffectDefinitionReader::ReadMotionKey( Q_MotionKey &k ) {
	uint8_t version[4];
	if ( !Block( version, 4 ) ) {
		return false;
	}
	// Read apart from the rest because the version decides how many bytes follow.
	const float v = Fields{ version }.F32( 0 );
	if ( !( v >= kLowestVersion ) ) {
		return false;
	}
	const uint32_t size = v == kMotionKeyVersion ? kMotionKeyBytes : v == kMotionKeyWanderVersion ? kMotionKeyWanderBytes :
																									0;
	// A key of version 1.5, say, takes up just its 4 version bytes, and the next key is read right
	// after them.
	if ( size == 0 ) {
		return true;
	}
	// Sized for the longer layout; for version 1.0 only the first 140 bytes are filled.
	uint8_t block[kMotionKeyWanderBytes];
	if ( !Block( block, size ) ) {
		return false;
	}
	const Fields f = { block };
	k.interpolate = f.U8( 0x00 );
	k.time = f.F32( 0x04 );
	k.spinRate = f.F32( 0x08 );
	k.spinRateVariance = f.F32( 0x0C );
	k.spinHeading = f.F32( 0x10 );
	k.spinHeadingVariance = f.F32( 0x14 );
	k.spinPitch = f.F32( 0x18 );
	k.spinPitchVariance = f.F32( 0x1C );
	k.gravityFactor = f.F32( 0x20 );
	k.windFactor = f.F32( 0x24 );
	k.extraForceFactor = f.F32( 0x28 );
	k.acceleration = f.Vector( 0x2C );
	k.speedGain = f.F32( 0x38 );
	k.drag = f.F32( 0x3C );
	k.orbitFollowsVelocity = f.U8( 0x40 );
	k.orbitHeading = f.F32( 0x44 );
	k.orbitHeadingVariance = f.F32( 0x48 );
	k.orbitPitch = f.F32( 0x4C );
	k.orbitPitchVariance = f.F32( 0x50 );
	k.orbitRadius = f.F32( 0x54 );
	k.orbitRadiusVariance = f.F32( 0x58 );
	k.orbitSpeed = f.F32( 0x5C );
	k.orbitSpeedVariance = f.F32( 0x60 );
	k.swayPeriod = f.F32( 0x64 );
	k.swayPeriodVariance = f.F32( 0x68 );
	k.swayAmplitude = f.F32( 0x6C );
	k.swayAmplitudeVariance = f.F32( 0x70 );
	k.swayAngle = f.F32( 0x74 );
	k.swayAngleVariance = f.F32( 0x78 );
	k.attractionStrength = f.F32( 0x7C );
	k.arrivalRadius = f.F32( 0x80 );
	k.attractionTarget = f.S32( 0x84 );
	k.orientationMode = f.U32( 0x88 );
	// The wander fields lie at 140 and 144, past the end of the shorter layout, where the buffer
	// holds no data. Without this test a version 1.0 key would take uninitialised bytes.
	if ( size == kMotionKeyWanderBytes ) {
		k.wanderDistance = f.F32( 0x8C );
		k.wanderInterval = f.U32( 0x90 );
	}
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadParticle
================
*/
bool Q_EffectDefinitionReader::ReadParticle( Q_ParticleDefinition &d ) {
	uint8_t block[8];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields   f = { block };
	const float	   version = f.F32( 0 );
	// The key count is stored ahead of the element part but the keys after it, so it has to be
	// kept until ReadElement is done.
	const uint32_t keyCount = f.U32( 4 );
	if ( !( version >= kLowestVersion ) ) {
		return false;
	}
	// The optional bytes sit between the first block and the element: none for version 1.0, one
	// from 1.01, three from 2.01. Reading too few or too many would shift everything that follows.
	if ( version >= kParticleLoopVersion && !Block( &d.loop, 1 ) ) {
		return false;
	}
	if ( version >= kParticleSizeFlagsVersion ) {
		uint8_t flags[2];
		if ( !Block( flags, 2 ) ) {
			return false;
		}
		d.randomSizePerKey = flags[0];
		d.uniformSize = flags[1];
	}
	// The order within the test matters: ReadElement moves the file past the element and its
	// motion keys before Allocate measures the bytes left. The minimum per key is the bare 52-byte
	// block, as only some keys bring an animation chunk.
	if ( !ReadElement( d ) || !Allocate( d.keys, keyCount, kParticleKeyBytes ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		if ( !ReadParticleKey( d.keys.keys[i] ) ) {
			return false;
		}
	}
	d.keys.FileKeys();
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadParticleKey

A key of source 0 is followed by its "UVAD" chunk; one of source 1 naming a model takes an instance of the
effect model pool (none when the pool is empty or the model does not load).
================
*/
bool Q_EffectDefinitionReader::ReadParticleKey( Q_ParticleKey &k ) {
	uint8_t block[kParticleKeyBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	k.flag = f.U8( 0x04 );
	k.interpolate = f.U8( 0x05 );
	k.time = f.F32( 0x08 );
	k.source = f.U32( 0x0C );
	const uint32_t model = f.U32( 0x10 );
	k.size = f.Vector( 0x14 );
	k.sizeRange = f.Vector( 0x20 );
	k.color = Q_Color( f.U32( 0x2C ) );
	k.effectColor = f.U8( 0x30 );
	k.additive = f.U8( 0x31 );
	// 0 stands for no model, and the upper bound keeps the cast below from turning the number
	// negative. Getting no instance does not fail the read; the key simply stays without a model.
	if ( k.source == Q_ParticleKey::SOURCE_MODEL && model != 0 && model <= 0x7FFFFFFFu ) {
		k.model = Q_EffectModelPool::Acquire( static_cast<int32_t>( model ) );
	}
	// The chunk comes directly after its key, before the next one, so it must be read here to keep
	// the file in step. Keys of any other source add no bytes.
	if ( k.source == Q_ParticleKey::SOURCE_UV_ANIMATION ) {
		return Q_UVAnimation::Read( file, k.animation );
	}
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadTrailSegment
================
*/
bool Q_EffectDefinitionReader::ReadTrailSegment( Q_TrailSegmentDefinition &d ) {
	uint8_t block[8];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const uint32_t keyCount = Fields{ block }.U32( 4 );
	// The keys lie behind the element and its motion, so the count taken from the first block is
	// checked only after both have been read.
	if ( !ReadElement( d ) || !Allocate( d.keys, keyCount, kTrailSegmentKeyBytes ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		uint8_t key[kTrailSegmentKeyBytes];
		if ( !Block( key, sizeof( key ) ) ) {
			return false;
		}
		const Fields	   f = { key };
		Q_TrailSegmentKey &k = d.keys.keys[i];
		k.interpolate = f.U8( 0x04 );
		k.time = f.F32( 0x08 );
		k.width = f.F32( 0x0C );
		k.widthRange = f.F32( 0x10 );
		k.color = Q_Color( f.U32( 0x14 ) );
		k.effectColor = f.U8( 0x18 );
		k.additive = f.U8( 0x19 );
	}
	d.keys.FileKeys();
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadTrail

Version exactly 0.02 stores the own-orientation byte, exactly 0.03 also the cap interpolation.
================
*/
bool Q_EffectDefinitionReader::ReadTrail( Q_TrailDefinition &d ) {
	uint8_t block[kTrailBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields   f = { block };
	// Not held against kLowestVersion, since the two versions known here, 0.02 and 0.03, lie below
	// it.
	const float	   version = f.F32( 0x00 );
	const uint32_t keyCount = f.U32( 0x04 );
	d.mode = f.U32( 0x08 );
	d.segmentDirectionMode = f.U32( 0x0C );
	d.continuous = f.U8( 0x10 );
	d.sideCount = f.U32( 0x14 );
	d.texturePerSegment = f.U8( 0x18 );
	// Equality and not a range: any version other than these two has no extra bytes, and both
	// flags keep their start values.
	const uint32_t extra = version == kTrailOrientationVersion ? 1 : version == kTrailCapVersion ? 2 :
																								   0;
	if ( extra > 0 ) {
		uint8_t bytes[2];
		if ( !Block( bytes, extra ) ) {
			return false;
		}
		d.ownOrientation = bytes[0];
		// With one extra byte, bytes[1] was never filled and must not be used.
		if ( extra == 2 ) {
			d.capInterpolation = bytes[1];
		}
	}
	if ( !ReadElement( d ) || !Allocate( d.keys, keyCount, kMinTrailKey ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		if ( !ReadTrailKey( d.keys.keys[i] ) ) {
			return false;
		}
	}
	d.keys.FileKeys();
	return true;
}

bool Q_EffectDefinitionReader::ReadTrailKey( Q_TrailKey &k ) {
	uint8_t block[kTrailKeyBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	k.interpolate = f.U8( 0x04 );
	k.time = f.F32( 0x08 );
	k.randomPick = f.U8( 0x0C );
	k.segmentInterval = f.U32( 0x10 );
	k.segmentSpeed = f.F32( 0x14 );
	k.segmentSpeedRange = f.F32( 0x18 );
	k.definitionCount = SlotCount( f.U32( 0x1C ) );
	// All slots are stored whatever the count says, which keeps the block at 64 bytes. From 0x20
	// on there is room for 8, so the slot constant cannot grow without a change to the layout.
	// Slots past definitionCount are copied too but are not part of the count.
	for ( uint32_t i = 0; i < Q_EFFECT_DEFINITION_SLOTS; i++ ) {
		k.definitions[i] = f.S32( 0x20 + 4 * i );
	}
	// Unlike a particle key, a trail key has its animation chunk in every case, so a key without a
	// readable one fails the whole definition.
	return Q_UVAnimation::Read( file, k.animation );
}

/*
================
Q_EffectDefinitionReader::ReadLight
================
*/
bool Q_EffectDefinitionReader::ReadLight( Q_LightElementDefinition &d ) {
	uint8_t block[16];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	d.lightType = f.U32( 0x04 );
	d.loop = f.U8( 0x08 );
	const uint32_t keyCount = f.U32( 0x0C );
	// The light's version, type, loop flag and key count are one 16-byte block; the element and
	// its motion stand between that block and the keys.
	if ( !ReadElement( d ) || !Allocate( d.keys, keyCount, kLightKeyBytes ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < keyCount; i++ ) {
		uint8_t key[kLightKeyBytes];
		if ( !Block( key, sizeof( key ) ) ) {
			return false;
		}
		const Fields kf = { key };
		// Each light key is versioned by itself, so a single bad key refuses the whole definition.
		if ( !( kf.F32( 0x00 ) >= kLowestVersion ) ) {
			return false;
		}
		Q_LightKey &k = d.keys.keys[i];
		k.enabled = kf.U8( 0x04 );
		k.interpolate = kf.U8( 0x05 );
		k.time = kf.F32( 0x08 );
		k.intensity = kf.F32( 0x0C );
		// Three floats are stored for each colour; the fourth component is not in the file and is
		// set to 0.
		k.diffuse = { kf.F32( 0x10 ), kf.F32( 0x14 ), kf.F32( 0x18 ), 0.0f };
		k.specular = { kf.F32( 0x1C ), kf.F32( 0x20 ), kf.F32( 0x24 ), 0.0f };
		k.ambient = { kf.F32( 0x28 ), kf.F32( 0x2C ), kf.F32( 0x30 ), 0.0f };
		k.range = kf.F32( 0x34 );
		k.attenuation0 = kf.F32( 0x38 );
		k.attenuation1 = kf.F32( 0x3C );
		k.attenuation2 = kf.F32( 0x40 );
		k.innerCone = kf.F32( 0x44 );
		k.outerCone = kf.F32( 0x48 );
		k.falloff = kf.F32( 0x4C );
	}
	d.keys.FileKeys();
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadEmitter

The emitter part and its keys. A spawn shape above 6 or a direction mode above 4 reads as 0.
================
*/
bool Q_EffectDefinitionReader::ReadEmitter( Q_EmitterDefinition &d ) {
	uint8_t block[kEmitterBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	f.Name( 0x04, d.name );
	d.spawnedKind = f.S32( 0x44 );
	d.emissionMode = f.S32( 0x48 );
	d.lifetime = f.U32( 0x4C );
	d.lifetimeRange = f.U32( 0x50 );
	d.count = f.U32( 0x54 );
	d.spinInWorldAxes = f.U8( 0x58 ) != 0;
	// Serves path and moving emitters alike: the emitter keys follow the 96-byte block at once,
	// and the path or the motion comes only after the last of them. At 140 bytes a key, 1000 bytes
	// left allow 7 keys (980) and refuse 8 (1120).
	if ( !Allocate( d.keys, f.U32( 0x5C ), kEmitterKeyBytes ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < d.keys.count; i++ ) {
		if ( !ReadEmitterKey( d.keys.keys[i] ) ) {
			return false;
		}
	}
	d.keys.FileKeys();
	return true;
}

bool Q_EffectDefinitionReader::ReadEmitterKey( Q_EmitterKey &k ) {
	uint8_t block[kEmitterKeyBytes];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0x00 ) >= kLowestVersion ) ) {
		return false;
	}
	k.emissionOn = f.U8( 0x04 );
	k.interpolate = f.U8( 0x05 );
	k.time = f.F32( 0x08 );
	k.randomPick = f.U8( 0x0C );
	k.interval = f.U32( 0x10 );
	k.speed = f.F32( 0x14 );
	k.speedVariance = f.F32( 0x18 );
	k.spawnShape = f.U32( 0x1C );
	// The field is unsigned, so a stored -1 reads as a huge value and falls back as well. The read
	// goes on, as a bad shape or direction costs only that setting and not the effect.
	if ( k.spawnShape > Q_EmitterKey::SHAPE_CYLINDER ) {
		k.spawnShape = Q_EmitterKey::SHAPE_POINT;
	}
	k.directionMode = f.U32( 0x20 );
	if ( k.directionMode > Q_EmitterKey::DIRECTION_PATH ) {
		k.directionMode = Q_EmitterKey::DIRECTION_CONE;
	}
	k.onEdge = f.U8( 0x24 );
	k.evenlySpaced = f.U8( 0x25 );
	k.lineLength = f.F32( 0x28 );
	k.radius = f.F32( 0x2C );
	k.height = f.F32( 0x30 );
	k.extents = f.Vector( 0x34 );
	k.coneAngleZ = f.F32( 0x40 );
	k.coneAngleX = f.F32( 0x44 );
	k.circleRadius = f.F32( 0x48 );
	k.circleSpread = f.F32( 0x4C );
	k.circleHeight = f.F32( 0x50 );
	k.directionPath = f.S32( 0x54 );
	k.spinRate = f.F32( 0x58 );
	k.spinAxis = f.Vector( 0x5C );
	k.definitionCount = SlotCount( f.U32( 0x68 ) );
	// The slots begin at 0x6C and fill the 140-byte block to its end, which is again room for 8.
	for ( uint32_t i = 0; i < Q_EFFECT_DEFINITION_SLOTS; i++ ) {
		k.definitions[i] = f.S32( 0x6C + 4 * i );
	}
	return true;
}

/*
================
Q_EffectDefinitionReader::ReadPathEmitter
================
*/
bool Q_EffectDefinitionReader::ReadPathEmitter( Q_PathEmitterDefinition &d ) {
	uint8_t block[8];
	if ( !Block( block, sizeof( block ) ) ) {
		return false;
	}
	const Fields f = { block };
	if ( !( f.F32( 0 ) >= kLowestVersion ) ) {
		return false;
	}
	d.spinMode = f.S32( 4 );
	// The buffer is used twice. ReadEmitter must first move the file past the emitter and its
	// keys; then the 8 bytes of the path header overwrite the version and spin mode taken above.
	if ( !ReadEmitter( d ) || !Block( block, sizeof( block ) ) ) {
		return false;
	}
	// f still points at the same buffer, so these offsets now read the path's version and key
	// count, not the emitter's.
	if ( !( f.F32( 0 ) >= kLowestVersion ) || !Allocate( d.path.keys, f.U32( 4 ), kPathKeyBytes ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < d.path.keys.count; i++ ) {
		uint8_t key[kPathKeyBytes];
		if ( !Block( key, sizeof( key ) ) ) {
			return false;
		}
		const Fields kf = { key };
		if ( !( kf.F32( 0x00 ) >= kLowestVersion ) ) {
			return false;
		}
		Q_PathKey &k = d.path.keys.keys[i];
		k.interpolate = kf.U8( 0x04 );
		k.time = kf.F32( 0x08 );
		k.position = kf.Vector( 0x0C );
		// The four floats go to the constructor in their stored order and are not normalized here.
		k.rotation = Q_Quaternion( kf.F32( 0x18 ), kf.F32( 0x1C ), kf.F32( 0x20 ), kf.F32( 0x24 ) );
	}
	d.path.keys.FileKeys();
	return true;
}

bool Q_EffectDefinitionReader::ReadMovingEmitter( Q_MovingEmitterDefinition &d ) {
	uint8_t version[4];
	if ( !Block( version, 4 ) || !( Fields{ version }.F32( 0 ) >= kLowestVersion ) ) {
		return false;
	}
	// The && keeps the storage order: the motion block starts where the last emitter key ends, and
	// it is not attempted when the emitter fails.
	return ReadEmitter( d ) && ReadMotion( d.motion );
}

/*
================
Q_EffectDefinition::Read
================
*/
bool Q_EffectDefinition::Read( Q_EffectDefinition &definition, Q_File &file ) {
	// Fields that a version does not store keep their start values, so the record must be reset
	// before reading or an earlier effect would show through.
	definition.Clear();
	Q_EffectDefinitionReader reader( file );
	if ( !reader.ReadDefinition( definition ) ) {
		// Frees the arrays read so far along with what their keys already hold, such as model
		// instances taken before the failure.
		definition.Clear();
		return false;
	}
	return true;
}

/*
================
Q_EffectDefinition::Load
================
*/
bool Q_EffectDefinition::Load( uint32_t entry, Q_ArchiveHandle archive ) {
	Q_File file;
	// The archive is tested first, so nothing is opened without one. The definition keeps its old
	// contents when the entry cannot be opened, whereas a failed Read clears it.
	if ( archive == nullptr || !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	const bool ok = Read( *this, file );
	file.Close();
	if ( ok ) {
		// Must come after Read, whose Clear sets index back to -1. After a failed read it stays at
		// -1.
		index = static_cast<int32_t>( entry );
	}
	return ok;
}
