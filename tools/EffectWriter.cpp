/*
 * Turns an effect form into a flat byte stream, one field at a time. WriteEffectDefinition stores
 * the array counts first, then the records. Particle, TrailSegment, Trail and Light write their
 * own head with the key count, then the shared Element part, which ends in Motion and its keys,
 * then their own keys. Both emitter kinds wrap Emitter, one adding a path, the other a Motion.
 * Records store counts but no lengths or offsets, so a field that changes place or width shifts
 * everything after it.
 */
#include "tools/EffectWriter.h"

namespace {

void Pad( ByteSink &s, size_t n ) {
	for ( size_t i = 0; i < n; i++ ) {
		s.U8( 0 );
	}
}

void Floats( ByteSink &s, const float *f, size_t n ) {
	for ( size_t i = 0; i < n; i++ ) {
		s.F32( f[i] );
	}
}

// 32 UTF-16 units: the name cut to 31, then NULs.
void Name( ByteSink &s, const std::u16string &name ) {
	// Takes 64 bytes whatever the length, low byte of each unit first. Stopping at i < 31 keeps
	// the last unit NUL even for a long name; "abc" gives 3 units and 29 NULs.
	for ( size_t i = 0; i < 32; i++ ) {
		const uint32_t unit = i < 31 && i < name.size() ? name[i] : 0;
		s.U8( unit & 0xFFu );
		s.U8( unit >> 8 );
	}
}

void MotionKey( ByteSink &s, const MotionKeyForm &k ) {
	s.F32( k.version );
	// A key of another version ends after these 4 bytes, yet Motion still counts it. The
	// comparison is exact, so the f suffix matters: the double 1.01 does not equal the float
	// 1.01f.
	if ( k.version != 1.0f && k.version != 1.01f ) {
		return;
	}
	s.U8( k.interpolate );
	Pad( s, 3 );
	s.F32( k.time );
	// The order in these lists is the stored order, not merely a grouping. These 14 floats take 56
	// bytes and the 16 orbit floats 64; with 20 bytes of other fields that makes the 140 of
	// version 1.0.
	const float values[] = { k.spinRate, k.spinRateVariance, k.spinHeading, k.spinHeadingVariance,
							 k.spinPitch, k.spinPitchVariance, k.gravityFactor, k.windFactor,
							 k.extraForceFactor, k.acceleration[0], k.acceleration[1], k.acceleration[2],
							 k.speedGain, k.drag };
	Floats( s, values, sizeof( values ) / sizeof( values[0] ) );
	s.U8( k.orbitFollowsVelocity );
	Pad( s, 3 );
	const float orbit[] = { k.orbitHeading, k.orbitHeadingVariance, k.orbitPitch, k.orbitPitchVariance,
							k.orbitRadius, k.orbitRadiusVariance, k.orbitSpeed, k.orbitSpeedVariance,
							k.swayPeriod, k.swayPeriodVariance, k.swayAmplitude, k.swayAmplitudeVariance,
							k.swayAngle, k.swayAngleVariance, k.attractionStrength, k.arrivalRadius };
	Floats( s, orbit, sizeof( orbit ) / sizeof( orbit[0] ) );
	// The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
	s.U32( static_cast<uint32_t>( k.attractionTarget ) );
	s.U32( k.orientationMode );
	if ( k.version == 1.01f ) {
		s.F32( k.wanderDistance );
		s.U32( k.wanderInterval );
	}
}

void Motion( ByteSink &s, const MotionForm &m ) {
	s.F32( m.version );
	s.U32( m.attachment );
	s.U32( m.orbitMode );
	s.U32( m.attractionMode );
	s.U32( m.collisionResponse );
	const float angles[] = { m.initialHeading, m.initialHeadingVariance, m.initialPitch, m.initialPitchVariance,
							 m.bounceDamping, m.groundFriction };
	Floats( s, angles, 6 );
	s.U32( m.bounceLimit );
	s.U8( m.randomInitialSpin );
	s.U8( m.inheritVelocity );
	Pad( s, 2 );
	// The fixed part ends here after 56 bytes; the keys follow directly and may differ in size by
	// version.
	s.U32( static_cast<uint32_t>( m.keys.size() ) );
	for ( const MotionKeyForm &k : m.keys ) {
		MotionKey( s, k );
	}
}

void Element( ByteSink &s, const ElementForm &e ) {
	s.F32( e.version );
	Name( s, e.name );
	s.U32( e.lifetime );
	s.U32( e.lifetimeRange );
	s.U32( e.action );
	s.U8( e.stop );
	s.U8( e.newSpin );
	Pad( s, 2 );
	// All 16 slots are stored, unused ones as -1, so the motion starts 148 bytes into the element.
	for ( int32_t a : e.actions ) {
		s.U32( static_cast<uint32_t>( a ) );
	}
	Motion( s, e.motion );
}

void Particle( ByteSink &s, const ParticleForm &p ) {
	s.F32( p.version );
	s.U32( static_cast<uint32_t>( p.keys.size() ) );
	// These bytes get no padding, so what follows may be unaligned: version 1.01 puts the element
	// 9 bytes into the record, 2.01 puts it at 11. Unlike the trail's exact tests, >= lets later
	// versions keep the fields.
	if ( p.version >= 1.01f ) {
		s.U8( p.loop );
	}
	if ( p.version >= 2.01f ) {
		s.U8( p.randomSizePerKey );
		s.U8( p.uniformSize );
	}
	Element( s, p.element );
	for ( const ParticleKeyForm &k : p.keys ) {
		s.F32( k.version );
		s.U8( k.flag );
		s.U8( k.interpolate );
		Pad( s, 2 );
		s.F32( k.time );
		s.U32( k.source );
		s.U32( k.model );
		Floats( s, k.size, 3 );
		Floats( s, k.sizeRange, 3 );
		s.U32( k.color );
		s.U8( k.effectColor );
		s.U8( k.additive );
		Pad( s, 2 );
		// The source written above tells whether a chunk follows. A key with any other source ends
		// after 52 bytes, so keys of one particle can differ in length.
		if ( k.source == 0 ) {
			WriteUVAnimation( s, k.uvVersion, k.uv );
		}
	}
}

void TrailSegment( ByteSink &s, const TrailSegmentForm &t ) {
	s.F32( t.version );
	s.U32( static_cast<uint32_t>( t.keys.size() ) );
	Element( s, t.element );
	for ( const TrailSegmentKeyForm &k : t.keys ) {
		s.F32( k.version );
		s.U8( k.interpolate );
		Pad( s, 3 );
		s.F32( k.time );
		s.F32( k.width );
		s.F32( k.widthRange );
		s.U32( k.color );
		s.U8( k.effectColor );
		s.U8( k.additive );
		Pad( s, 2 );
	}
}

void Trail( ByteSink &s, const TrailForm &t ) {
	s.F32( t.version );
	s.U32( static_cast<uint32_t>( t.keys.size() ) );
	s.U32( t.mode );
	s.U32( t.segmentDirectionMode );
	s.U8( t.continuous );
	Pad( s, 3 );
	s.U32( t.sideCount );
	s.U8( t.texturePerSegment );
	Pad( s, 3 );
	// Both tests hold for 0.03, which therefore stores ownOrientation first and capInterpolation
	// second. The bytes are unpadded and the element follows them at once.
	if ( t.version == 0.02f || t.version == 0.03f ) {
		s.U8( t.ownOrientation );
	}
	if ( t.version == 0.03f ) {
		s.U8( t.capInterpolation );
	}
	Element( s, t.element );
	for ( const TrailKeyForm &k : t.keys ) {
		s.F32( k.version );
		s.U8( k.interpolate );
		Pad( s, 3 );
		s.F32( k.time );
		s.U8( k.randomPick );
		Pad( s, 3 );
		s.U32( k.segmentInterval );
		s.F32( k.segmentSpeed );
		s.F32( k.segmentSpeedRange );
		s.U32( k.definitionCount );
		// All eight slots are stored whatever definitionCount says, which keeps the UV chunk at a
		// fixed place within the key.
		for ( int32_t d : k.definitions ) {
			s.U32( static_cast<uint32_t>( d ) );
		}
		WriteUVAnimation( s, k.uvVersion, k.uv );
	}
}

void Light( ByteSink &s, const LightForm &l ) {
	s.F32( l.version );
	s.U32( l.lightType );
	s.U8( l.loop );
	Pad( s, 3 );
	// Here the key count comes after the loop byte and its padding; in Particle it comes before
	// the loop byte.
	s.U32( static_cast<uint32_t>( l.keys.size() ) );
	Element( s, l.element );
	for ( const LightKeyForm &k : l.keys ) {
		s.F32( k.version );
		s.U8( k.enabled );
		s.U8( k.interpolate );
		Pad( s, 2 );
		s.F32( k.time );
		s.F32( k.intensity );
		Floats( s, k.diffuse, 3 );
		Floats( s, k.specular, 3 );
		Floats( s, k.ambient, 3 );
		s.F32( k.range );
		Floats( s, k.attenuation, 3 );
		s.F32( k.innerCone );
		s.F32( k.outerCone );
		s.F32( k.falloff );
	}
}

void Emitter( ByteSink &s, const EmitterForm &e ) {
	s.F32( e.version );
	Name( s, e.name );
	s.U32( static_cast<uint32_t>( e.spawnedKind ) );
	s.U32( e.emissionMode );
	s.U32( e.lifetime );
	s.U32( e.lifetimeRange );
	s.U32( e.count );
	s.U8( e.spinInWorldAxes );
	Pad( s, 3 );
	s.U32( static_cast<uint32_t>( e.keys.size() ) );
	for ( const EmitterKeyForm &k : e.keys ) {
		s.F32( k.version );
		s.U8( k.emissionOn );
		s.U8( k.interpolate );
		Pad( s, 2 );
		s.F32( k.time );
		s.U8( k.randomPick );
		Pad( s, 3 );
		s.U32( k.interval );
		s.F32( k.speed );
		s.F32( k.speedVariance );
		// Nothing below depends on the shape or direction mode: the line, radius, extents, cone
		// and circle values are all stored each time, so every emitter key is 140 bytes.
		s.U32( k.spawnShape );
		s.U32( k.directionMode );
		s.U8( k.onEdge );
		s.U8( k.evenlySpaced );
		Pad( s, 2 );
		s.F32( k.lineLength );
		s.F32( k.radius );
		s.F32( k.height );
		Floats( s, k.extents, 3 );
		s.F32( k.coneAngleZ );
		s.F32( k.coneAngleX );
		s.F32( k.circleRadius );
		s.F32( k.circleSpread );
		s.F32( k.circleHeight );
		s.U32( static_cast<uint32_t>( k.directionPath ) );
		s.F32( k.spinRate );
		Floats( s, k.spinAxis, 3 );
		s.U32( k.definitionCount );
		for ( int32_t d : k.definitions ) {
			s.U32( static_cast<uint32_t>( d ) );
		}
	}
}

} // namespace

/*
============
WriteEffectDefinition
============
*/
void WriteEffectDefinition( ByteSink &s, const EffectForm &e ) {
	s.ChunkHeader( "EFTD", e.version );
	s.U32( e.duration );
	s.U32( e.durationRange );
	s.U8( e.looping );
	Pad( s, 3 );
	// The counts start with the two emitter arrays, while the arrays themselves end with them.
	// Both orders are part of the layout, so a new array needs a place in each.
	s.U32( static_cast<uint32_t>( e.pathEmitters.size() ) );
	s.U32( static_cast<uint32_t>( e.movingEmitters.size() ) );
	s.U32( static_cast<uint32_t>( e.particles.size() ) );
	s.U32( static_cast<uint32_t>( e.trailSegments.size() ) );
	s.U32( static_cast<uint32_t>( e.trails.size() ) );
	s.U32( static_cast<uint32_t>( e.lights.size() ) );
	// Fills up the block: 12 bytes of timing and looping, 24 of counts and these 4 make 40.
	Pad( s, 4 );
	for ( const ParticleForm &p : e.particles ) {
		Particle( s, p );
	}
	for ( const TrailSegmentForm &t : e.trailSegments ) {
		TrailSegment( s, t );
	}
	for ( const TrailForm &t : e.trails ) {
		Trail( s, t );
	}
	for ( const LightForm &l : e.lights ) {
		Light( s, l );
	}
	for ( const PathEmitterForm &p : e.pathEmitters ) {
		s.F32( p.version );
		s.U32( static_cast<uint32_t>( p.spinMode ) );
		Emitter( s, p.emitter );
		// The path has its own version and count, placed after the emitter because the emitter's
		// length varies with its keys. Each path key takes 40 bytes.
		s.F32( p.pathVersion );
		s.U32( static_cast<uint32_t>( p.path.size() ) );
		for ( const PathKeyForm &k : p.path ) {
			s.F32( k.version );
			s.U8( k.interpolate );
			Pad( s, 3 );
			s.F32( k.time );
			Floats( s, k.position, 3 );
			Floats( s, k.rotation, 4 );
		}
	}
	for ( const MovingEmitterForm &m : e.movingEmitters ) {
		s.F32( m.version );
		Emitter( s, m.emitter );
		Motion( s, m.motion );
	}
}

std::vector<uint8_t> EffectDefinitionBytes( const EffectForm &effect ) {
	// A sink of its own makes the result hold this one chunk, starting at its header.
	ByteSink sink;
	WriteEffectDefinition( sink, effect );
	return sink.bytes;
}
