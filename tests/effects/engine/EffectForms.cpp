/*
 * Builds an effect form filled with recognisable values and checks a definition read back from
 * such a form, field by field. The builders nest the way the records do: RichEffectForm fills each
 * record kind through RichElement, RichEmitter, RichMotion and RichUV, and one Values counter runs
 * through them all, so the order of the calls decides which number lands in which field.
 * ExpectEffectMatches walks the same tree with the Expect helpers. Since it compares with the form
 * and not with literals, the builders can change without touching the checks, as long as both
 * sides cover the same fields.
 */
#include "tests/effects/engine/EffectForms.h"

#include <gtest/gtest.h>

namespace {

// Distinct values: each call the next one.
struct Values {
	// The last value handed out. It starts at the seed, which is itself not returned, because F
	// adds before it returns: a seed of 1 gives 1.25 first.
	float next;
	float F() {
		// A quarter is exact in binary, so the values survive a trip through a float field
		// unchanged and the checks can use plain equality. At 4194304 and above a float can no
		// longer hold the quarter step and the values would start to repeat.
		next += 0.25f;
		return next;
	}
	// Four quarters make one, so successive calls yield successive integers: after F returned
	// 1.25, U moves on to 1.5 and returns 6. It draws from the same counter as F, so mixing the
	// two never hands out one step twice. The sum must not be negative, as converting a negative
	// float to an unsigned type is undefined.
	uint32_t U() { return static_cast<uint32_t>( F() * 4.0f ); }
	uint8_t	 B() { return static_cast<uint8_t>( 2 + ( U() % 200 ) ); }
};

// The time is passed in and not drawn from the counter, since keys need their own ordered times (0
// and 0.5 in RichMotion), whatever the seed is.
MotionKeyForm RichMotionKey( Values &v, float time ) {
	MotionKeyForm k;
	k.interpolate = 0;
	k.time = time;
	// The pointers allow one loop to give each float its own value, so two fields swapped by a
	// reader or writer show up as a mismatch. A float added to the form has to be added here and
	// in ExpectMotion as well, or a mistake in it goes unnoticed.
	float *fields[] = { &k.spinRate, &k.spinRateVariance, &k.spinHeading, &k.spinHeadingVariance,
						&k.spinPitch, &k.spinPitchVariance, &k.gravityFactor, &k.windFactor,
						&k.extraForceFactor, &k.acceleration[0], &k.acceleration[1], &k.acceleration[2],
						&k.speedGain, &k.drag, &k.orbitHeading, &k.orbitHeadingVariance,
						&k.orbitPitch, &k.orbitPitchVariance, &k.orbitRadius, &k.orbitRadiusVariance,
						&k.orbitSpeed, &k.orbitSpeedVariance, &k.swayPeriod, &k.swayPeriodVariance,
						&k.swayAmplitude, &k.swayAmplitudeVariance, &k.swayAngle, &k.swayAngleVariance,
						&k.attractionStrength, &k.arrivalRadius, &k.wanderDistance };
	for ( float *f : fields ) {
		*f = v.F();
	}
	// Flags and modes take fixed numbers because the counter would soon leave their small ranges.
	k.orbitFollowsVelocity = 0;
	k.attractionTarget = 3;
	k.orientationMode = 4;
	k.wanderInterval = v.U();
	return k;
}

MotionForm RichMotion( Values &v ) {
	MotionForm m;
	m.attachment = 2;
	m.orbitMode = 1;
	m.attractionMode = 3;
	m.collisionResponse = 7;
	m.initialHeading = v.F();
	m.initialHeadingVariance = v.F();
	m.initialPitch = v.F();
	m.initialPitchVariance = v.F();
	m.bounceDamping = v.F();
	m.groundFriction = v.F();
	m.bounceLimit = v.U();
	m.randomInitialSpin = 1;
	m.inheritVelocity = 0;
	// The elements of a braced list are evaluated from left to right, so the key at 0 gets the
	// lower values and the key at 0.5 the following ones. As plain function arguments the order
	// would be unspecified.
	m.keys = { RichMotionKey( v, 0.0f ), RichMotionKey( v, 0.5f ) };
	return m;
}

ElementForm RichElement( Values &v, const char16_t *name ) {
	ElementForm e;
	e.name = name;
	e.lifetime = v.U();
	e.lifetimeRange = v.U();
	e.action = 3;
	e.stop = 1;
	e.newSpin = 1;
	for ( int32_t i = 0; i < 16; i++ ) {
		// Slots 0, 3, 6, 9, 12 and 15 get -1 and the others their own index, giving -1, 1, 2, -1,
		// 4, 5 and so on. A table read one slot off therefore fails in many places.
		e.actions[i] = i % 3 == 0 ? -1 : i;
	}
	e.motion = RichMotion( v );
	return e;
}

UVAnimationRecord RichUV( Values &v ) {
	UVAnimationRecord r;
	// Four frames in two columns with cells of half the texture each way describe a 2 x 2 sheet,
	// so the record is consistent in itself. The frame time is the one field here that follows the
	// seed.
	r.frameCount = 4;
	r.columns = 2;
	r.frameTime = v.U();
	r.cellWidth = r.cellHeight = 0.5f;
	r.playbackMode = 1;
	return r;
}

// The kind is left to the caller because the two emitters of the rich form spawn different kinds,
// 2 for the path emitter and 4 for the moving one.
EmitterForm RichEmitter( Values &v, const char16_t *name, int32_t kind ) {
	EmitterForm e;
	e.name = name;
	e.spawnedKind = kind;
	e.emissionMode = 3;
	e.lifetime = v.U();
	e.lifetimeRange = v.U();
	e.count = v.U();
	e.spinInWorldAxes = 1;
	// Two keys, so that a reader that loses its place after the first one is caught by the second.
	// The counter runs on between them and the floats of the two keys differ.
	for ( float time : { 0.0f, 0.75f } ) {
		EmitterKeyForm k;
		k.emissionOn = 0;
		k.interpolate = 0;
		k.time = time;
		k.randomPick = 0;
		k.interval = v.U();
		k.speed = v.F();
		k.speedVariance = v.F();
		// Six and four are the highest shape and direction mode that ExpectEmitter expects to come
		// back unchanged; anything higher is expected as 0.
		k.spawnShape = 6;
		k.directionMode = 4;
		k.onEdge = 1;
		k.evenlySpaced = 1;
		// The same pointer loop as in RichMotionKey: a distinct number for each float, so
		// exchanged neighbours such as radius and height cannot pass for each other.
		float *fields[] = { &k.lineLength, &k.radius, &k.height, &k.extents[0], &k.extents[1],
							&k.extents[2], &k.coneAngleZ, &k.coneAngleX, &k.circleRadius, &k.circleSpread,
							&k.circleHeight, &k.spinRate, &k.spinAxis[0], &k.spinAxis[1], &k.spinAxis[2] };
		for ( float *f : fields ) {
			*f = v.F();
		}
		// These are indices into the record lists of the same form. The rich form has one record
		// of each kind, so 0 is the one index in range, and the two used slots both have to name
		// it.
		k.directionPath = 0;
		k.definitionCount = 2;
		k.definitions[0] = 0;
		k.definitions[1] = 0;
		e.keys.push_back( k );
	}
	return e;
}

// A failed EXPECT lets the comparison go on, so one run reports each wrong field. The ASSERT on
// the key count returns from this helper alone, and its caller carries on with the next record.
void ExpectMotion( const MotionForm &f, const Q_MotionDefinition &m ) {
	EXPECT_EQ( m.attachment, f.attachment );
	EXPECT_EQ( m.orbitMode, f.orbitMode );
	EXPECT_EQ( m.attractionMode, f.attractionMode );
	EXPECT_EQ( m.collisionResponse, f.collisionResponse );
	EXPECT_EQ( m.initialHeading, f.initialHeading );
	EXPECT_EQ( m.initialHeadingVariance, f.initialHeadingVariance );
	EXPECT_EQ( m.initialPitch, f.initialPitch );
	EXPECT_EQ( m.initialPitchVariance, f.initialPitchVariance );
	EXPECT_EQ( m.bounceDamping, f.bounceDamping );
	EXPECT_EQ( m.groundFriction, f.groundFriction );
	EXPECT_EQ( m.bounceLimit, f.bounceLimit );
	EXPECT_EQ( m.randomInitialSpin, f.randomInitialSpin );
	EXPECT_EQ( m.inheritVelocity, f.inheritVelocity );
	// The loop indexes both key lists by the definition's count, so unequal sizes have to end the
	// function before an index can run past the form's vector.
	ASSERT_EQ( m.keys.count, f.keys.size() );
	for ( uint32_t i = 0; i < m.keys.count; i++ ) {
		const MotionKeyForm &kf = f.keys[i];
		const Q_MotionKey	&k = m.keys.keys[i];
		// a version that stores nothing keeps the start values; 1.0 keeps the wander's
		const bool			 stored = kf.version == 1.0f || kf.version == 1.01f;
		// A default form supplies the expected start values, which keeps them in one place. It
		// must live as long as the reference below, which may be bound to it.
		const MotionKeyForm	 defaults;
		const MotionKeyForm &e = stored ? kf : defaults;
		EXPECT_EQ( k.interpolate, e.interpolate );
		// The time is compared with 0 when nothing is stored, independently of what a default form
		// holds.
		EXPECT_EQ( k.time, stored ? kf.time : 0.0f );
		EXPECT_EQ( k.spinRate, e.spinRate );
		EXPECT_EQ( k.spinRateVariance, e.spinRateVariance );
		EXPECT_EQ( k.spinHeading, e.spinHeading );
		EXPECT_EQ( k.spinHeadingVariance, e.spinHeadingVariance );
		EXPECT_EQ( k.spinPitch, e.spinPitch );
		EXPECT_EQ( k.spinPitchVariance, e.spinPitchVariance );
		EXPECT_EQ( k.gravityFactor, e.gravityFactor );
		EXPECT_EQ( k.windFactor, e.windFactor );
		EXPECT_EQ( k.extraForceFactor, e.extraForceFactor );
		EXPECT_EQ( k.acceleration.x, e.acceleration[0] );
		EXPECT_EQ( k.acceleration.y, e.acceleration[1] );
		EXPECT_EQ( k.acceleration.z, e.acceleration[2] );
		EXPECT_EQ( k.speedGain, e.speedGain );
		EXPECT_EQ( k.drag, e.drag );
		EXPECT_EQ( k.orbitFollowsVelocity, e.orbitFollowsVelocity );
		EXPECT_EQ( k.orbitHeading, e.orbitHeading );
		EXPECT_EQ( k.orbitHeadingVariance, e.orbitHeadingVariance );
		EXPECT_EQ( k.orbitPitch, e.orbitPitch );
		EXPECT_EQ( k.orbitPitchVariance, e.orbitPitchVariance );
		EXPECT_EQ( k.orbitRadius, e.orbitRadius );
		EXPECT_EQ( k.orbitRadiusVariance, e.orbitRadiusVariance );
		EXPECT_EQ( k.orbitSpeed, e.orbitSpeed );
		EXPECT_EQ( k.orbitSpeedVariance, e.orbitSpeedVariance );
		EXPECT_EQ( k.swayPeriod, e.swayPeriod );
		EXPECT_EQ( k.swayPeriodVariance, e.swayPeriodVariance );
		EXPECT_EQ( k.swayAmplitude, e.swayAmplitude );
		EXPECT_EQ( k.swayAmplitudeVariance, e.swayAmplitudeVariance );
		EXPECT_EQ( k.swayAngle, e.swayAngle );
		EXPECT_EQ( k.swayAngleVariance, e.swayAngleVariance );
		EXPECT_EQ( k.attractionStrength, e.attractionStrength );
		EXPECT_EQ( k.arrivalRadius, e.arrivalRadius );
		EXPECT_EQ( k.attractionTarget, e.attractionTarget );
		EXPECT_EQ( k.orientationMode, e.orientationMode );
		// The wander pair came in with 1.01, so it needs a test of its own: a 1.0 key has its
		// other fields checked against the form, but is expected to have distance 0 and interval
		// 250.
		EXPECT_EQ( k.wanderDistance, kf.version == 1.01f ? kf.wanderDistance : 0.0f );
		EXPECT_EQ( k.wanderInterval, kf.version == 1.01f ? kf.wanderInterval : 250u );
	}
}

void ExpectElement( const ElementForm &f, const Q_EffectElementDefinition &e ) {
	// Names are expected to be cut to 31 units. The rich particle name has 44 and must come back
	// as "a particle name longer than thi", while a short name such as "trail" passes through
	// substr whole.
	EXPECT_EQ( std::u16string( e.name.GetBuffer(), e.name.GetLength() ),
			   f.name.substr( 0, 31 ) );
	EXPECT_EQ( e.lifetime, f.lifetime );
	EXPECT_EQ( e.lifetimeRange, f.lifetimeRange );
	EXPECT_EQ( e.action, f.action );
	EXPECT_EQ( e.stop, f.stop );
	EXPECT_EQ( e.newSpin, f.newSpin );
	for ( int i = 0; i < 16; i++ ) {
		// The slot number is added to the message, as sixteen failures from the same line could
		// not be told apart otherwise.
		EXPECT_EQ( e.actions[i], f.actions[i] ) << "action " << i;
	}
	ExpectMotion( f.motion, e.motion );
}

// The fields of the record a UVAD chunk of that version stores (the texture aside).
void ExpectUV( float version, const UVAnimationRecord &f, const Q_UVAnimation &a ) {
	// A version outside these three means that no record was stored. ExpectEffectMatches passes -1
	// on purpose to ask for the start values, so -1 must never become a stored version.
	const bool				 stored = version == 1.0f || version == 2.0f || version == 3.0f;
	const UVAnimationRecord	 defaults;
	const UVAnimationRecord &e = stored ? f : defaults;
	EXPECT_EQ( a.frameCount, e.frameCount );
	EXPECT_EQ( a.columns, e.columns );
	EXPECT_EQ( a.frameTime, e.frameTime );
	EXPECT_EQ( a.cellWidth, e.cellWidth );
	EXPECT_EQ( a.playbackMode, e.playbackMode );
}

// The number of definition slots expected in use, as a key has eight of them: a count of 3 stays
// 3, and a count of 12 written by a form is expected back as 8.
uint32_t Slots( uint32_t count ) {
	return count < 8 ? count : 8;
}

void ExpectEmitter( const EmitterForm &f, const Q_EmitterDefinition &e ) {
	EXPECT_EQ( std::u16string( e.name.GetBuffer(), e.name.GetLength() ),
			   f.name.substr( 0, 31 ) );
	EXPECT_EQ( e.spawnedKind, f.spawnedKind );
	// The definition's mode is cast to the form's integer type so that the two compare as plain
	// numbers and a failure prints them.
	EXPECT_EQ( static_cast<uint32_t>( e.emissionMode ), f.emissionMode );
	EXPECT_EQ( e.lifetime, f.lifetime );
	EXPECT_EQ( e.lifetimeRange, f.lifetimeRange );
	EXPECT_EQ( e.count, f.count );
	// The form holds a number and the definition a truth value, so any nonzero number in the form
	// is expected as true.
	EXPECT_EQ( e.spinInWorldAxes, f.spinInWorldAxes != 0 );
	ASSERT_EQ( e.keys.count, f.keys.size() );
	for ( uint32_t i = 0; i < e.keys.count; i++ ) {
		const EmitterKeyForm &kf = f.keys[i];
		const Q_EmitterKey	 &k = e.keys.keys[i];
		EXPECT_EQ( k.emissionOn, kf.emissionOn );
		EXPECT_EQ( k.interpolate, kf.interpolate );
		EXPECT_EQ( k.time, kf.time );
		EXPECT_EQ( k.randomPick, kf.randomPick );
		EXPECT_EQ( k.interval, kf.interval );
		EXPECT_EQ( k.speed, kf.speed );
		EXPECT_EQ( k.speedVariance, kf.speedVariance );
		// Out-of-range modes are expected to fall back to 0 and not to be kept or clamped to the
		// top: shape 7 becomes 0, not 6, and direction mode 5 becomes 0, not 4.
		EXPECT_EQ( k.spawnShape, kf.spawnShape <= 6 ? kf.spawnShape : 0u );
		EXPECT_EQ( k.directionMode, kf.directionMode <= 4 ? kf.directionMode : 0u );
		EXPECT_EQ( k.onEdge, kf.onEdge );
		EXPECT_EQ( k.evenlySpaced, kf.evenlySpaced );
		EXPECT_EQ( k.lineLength, kf.lineLength );
		EXPECT_EQ( k.radius, kf.radius );
		EXPECT_EQ( k.height, kf.height );
		EXPECT_EQ( k.extents.x, kf.extents[0] );
		EXPECT_EQ( k.extents.y, kf.extents[1] );
		EXPECT_EQ( k.extents.z, kf.extents[2] );
		EXPECT_EQ( k.coneAngleZ, kf.coneAngleZ );
		EXPECT_EQ( k.coneAngleX, kf.coneAngleX );
		EXPECT_EQ( k.circleRadius, kf.circleRadius );
		EXPECT_EQ( k.circleSpread, kf.circleSpread );
		EXPECT_EQ( k.circleHeight, kf.circleHeight );
		EXPECT_EQ( k.directionPath, kf.directionPath );
		EXPECT_EQ( k.spinRate, kf.spinRate );
		EXPECT_EQ( k.spinAxis.x, kf.spinAxis[0] );
		EXPECT_EQ( k.spinAxis.y, kf.spinAxis[1] );
		EXPECT_EQ( k.spinAxis.z, kf.spinAxis[2] );
		EXPECT_EQ( k.definitionCount, Slots( kf.definitionCount ) );
		for ( int d = 0; d < 8; d++ ) {
			// The slots beyond the count are compared too, so leftovers in unused slots also fail
			// the check.
			EXPECT_EQ( k.definitions[d], kf.definitions[d] );
		}
	}
}

} // namespace

// The result depends on the seed alone: the same seed gives the same form, and two seeds give
// forms that differ in their counted values, while names, modes and key times stay equal.
// Inserting a draw anywhere shifts all values drawn after it, which is harmless to the checks. Use
// a seed of zero or more, because U converts to unsigned.
EffectForm RichEffectForm( float seed ) {
	Values	   v = { seed };
	EffectForm e;
	e.duration = v.U();
	e.durationRange = v.U();
	e.looping = 1;

	ParticleForm p;
	p.loop = 1;
	p.randomSizePerKey = 1;
	p.uniformSize = 1;
	// Longer than the 31 units ExpectElement compares, so that the cut is exercised; the other
	// names in this form are short.
	p.element = RichElement( v, u"a particle name longer than thirty-one units" );
	// One key for each source, because the expected animation depends on it: source 0 is checked
	// against the form's UV record, source 1 against the start values.
	for ( uint32_t source : { 0u, 1u } ) {
		ParticleKeyForm k;
		k.flag = 0;
		k.interpolate = 0;
		k.time = source == 0 ? 0.0f : 0.5f;
		k.source = source;
		k.model = 0;
		for ( int i = 0; i < 3; i++ ) {
			k.size[i] = v.F();
			k.sizeRange[i] = v.F();
		}
		// The counted number is added to a fixed pattern whose four bytes differ, so a byte order
		// mistake shows, and the colours of the two keys differ from each other.
		k.color = 0x80402010u + v.U();
		k.effectColor = 1;
		k.additive = 1;
		// Filled in for source 1 as well, where the check expects none of it to arrive; values
		// that leaked through would be noticed.
		k.uv = RichUV( v );
		p.keys.push_back( k );
	}
	e.particles.push_back( p );

	TrailSegmentForm s;
	s.element = RichElement( v, u"segment" );
	for ( float time : { 0.0f, 1.0f } ) {
		TrailSegmentKeyForm k;
		k.interpolate = 0;
		k.time = time;
		k.width = v.F();
		k.widthRange = v.F();
		k.color = 0x11223344u + v.U();
		k.effectColor = 1;
		k.additive = 1;
		s.keys.push_back( k );
	}
	e.trailSegments.push_back( s );

	TrailForm t;
	t.mode = 2;
	t.segmentDirectionMode = 3;
	t.continuous = 1;
	t.sideCount = v.U();
	t.texturePerSegment = 1;
	// Chosen against the values expected from trail versions that lack these fields, which are 0
	// for the orientation and 1 for the cap. A reader that skipped a stored field would fail.
	t.ownOrientation = 1;
	t.capInterpolation = 0;
	t.element = RichElement( v, u"trail" );
	for ( float time : { 0.0f, 0.5f } ) {
		TrailKeyForm k;
		k.interpolate = 0;
		k.time = time;
		k.randomPick = 0;
		k.segmentInterval = v.U();
		k.segmentSpeed = v.F();
		k.segmentSpeedRange = v.F();
		k.definitionCount = 1;
		// Slot 0 names the form's single trail segment record.
		k.definitions[0] = 0;
		k.uv = RichUV( v );
		t.keys.push_back( k );
	}
	e.trails.push_back( t );

	LightForm l;
	l.lightType = 2;
	l.loop = 0;
	l.element = RichElement( v, u"light" );
	for ( float time : { 0.0f, 1.0f } ) {
		LightKeyForm k;
		k.enabled = 0;
		k.interpolate = 0;
		k.time = time;
		// Colours, attenuation and cone fields are of one type and lie side by side, so distinct
		// numbers are what exposes a component read into its neighbour.
		float *fields[] = { &k.intensity, &k.diffuse[0], &k.diffuse[1], &k.diffuse[2], &k.specular[0],
							&k.specular[1], &k.specular[2], &k.ambient[0], &k.ambient[1], &k.ambient[2],
							&k.range, &k.attenuation[0], &k.attenuation[1], &k.attenuation[2], &k.innerCone,
							&k.outerCone, &k.falloff };
		for ( float *f : fields ) {
			*f = v.F();
		}
		l.keys.push_back( k );
	}
	e.lights.push_back( l );

	PathEmitterForm pe;
	pe.spinMode = 1;
	pe.emitter = RichEmitter( v, u"path emitter", 2 );
	for ( float time : { 0.0f, 1.0f } ) {
		PathKeyForm k;
		k.interpolate = 0;
		k.time = time;
		// The loop variable has to be a reference; by value the numbers would go into a copy and
		// the position would stay at its defaults.
		for ( float &c : k.position ) {
			c = v.F();
		}
		// Index 0 is w and index 1 is x, as the check at the end of ExpectEffectMatches pairs
		// them. A w of 0 with an x of 1 reveals a reader that expects w last.
		k.rotation[0] = 0.0f;
		k.rotation[1] = 1.0f;
		pe.path.push_back( k );
	}
	e.pathEmitters.push_back( pe );

	MovingEmitterForm me;
	// The emitter and the motion share the counter with all that came before, so no float here
	// repeats one from the path emitter.
	me.emitter = RichEmitter( v, u"moving emitter", 4 );
	me.motion = RichMotion( v );
	e.movingEmitters.push_back( me );
	return e;
}

// Record counts are settled first, then each kind is compared in its own loop. The EXPECT checks
// let the test go on, and an ASSERT leaves this function early with the remaining kinds unchecked,
// so the first failure reported is the one to look at.
void ExpectEffectMatches( const EffectForm &f, const Q_EffectDefinition &d ) {
	EXPECT_EQ( d.duration, f.duration );
	EXPECT_EQ( d.durationRange, f.durationRange );
	EXPECT_EQ( d.looping, f.looping != 0 );
	// Each loop below runs to the definition's count and indexes the form's vector with it, so the
	// sizes must agree before any of them starts.
	ASSERT_EQ( d.GetParticleCount(), f.particles.size() );
	ASSERT_EQ( d.GetTrailSegmentCount(), f.trailSegments.size() );
	ASSERT_EQ( d.GetTrailCount(), f.trails.size() );
	ASSERT_EQ( d.GetLightCount(), f.lights.size() );
	ASSERT_EQ( d.GetPathEmitterCount(), f.pathEmitters.size() );
	ASSERT_EQ( d.GetMovingEmitterCount(), f.movingEmitters.size() );

	for ( uint32_t i = 0; i < d.GetParticleCount(); i++ ) {
		const ParticleForm		   &pf = f.particles[i];
		const Q_ParticleDefinition &p = *d.GetParticle( i );
		// Particle versions are compared as thresholds, unlike the exact matches for motion keys
		// and trails. With version 2.0 the loop flag is expected from the form, and the two size
		// flags added in 2.01 are expected as 0.
		EXPECT_EQ( p.loop, pf.version >= 1.01f ? pf.loop : 0 );
		EXPECT_EQ( p.randomSizePerKey, pf.version >= 2.01f ? pf.randomSizePerKey : 0 );
		EXPECT_EQ( p.uniformSize, pf.version >= 2.01f ? pf.uniformSize : 0 );
		ExpectElement( pf.element, p );
		ASSERT_EQ( p.keys.count, pf.keys.size() );
		for ( uint32_t k = 0; k < p.keys.count; k++ ) {
			const ParticleKeyForm &kf = pf.keys[k];
			const Q_ParticleKey	  &key = p.keys.keys[k];
			EXPECT_EQ( key.flag, kf.flag );
			EXPECT_EQ( key.interpolate, kf.interpolate );
			EXPECT_EQ( key.time, kf.time );
			EXPECT_EQ( key.source, kf.source );
			EXPECT_EQ( key.size.x, kf.size[0] );
			EXPECT_EQ( key.size.y, kf.size[1] );
			EXPECT_EQ( key.size.z, kf.size[2] );
			EXPECT_EQ( key.sizeRange.x, kf.sizeRange[0] );
			EXPECT_EQ( key.sizeRange.y, kf.sizeRange[1] );
			EXPECT_EQ( key.sizeRange.z, kf.sizeRange[2] );
			// The colour is compared as one packed number, which covers the four channels and
			// their order together.
			EXPECT_EQ( key.color.value, kf.color );
			EXPECT_EQ( key.effectColor, kf.effectColor );
			EXPECT_EQ( key.additive, kf.additive );
			if ( kf.source == 0 ) {
				ExpectUV( kf.uvVersion, kf.uv, key.animation );
			} else {
				// No UV version equals -1, so ExpectUV compares with the start values, whatever
				// the form's record holds.
				ExpectUV( -1.0f, kf.uv, key.animation );
			}
		}
	}
	for ( uint32_t i = 0; i < d.GetTrailSegmentCount(); i++ ) {
		const TrailSegmentForm		   &sf = f.trailSegments[i];
		const Q_TrailSegmentDefinition &s = *d.GetTrailSegment( i );
		ExpectElement( sf.element, s );
		ASSERT_EQ( s.keys.count, sf.keys.size() );
		for ( uint32_t k = 0; k < s.keys.count; k++ ) {
			// Trail segment keys have no version of their own to allow for; each field is expected
			// as written.
			EXPECT_EQ( s.keys.keys[k].interpolate, sf.keys[k].interpolate );
			EXPECT_EQ( s.keys.keys[k].time, sf.keys[k].time );
			EXPECT_EQ( s.keys.keys[k].width, sf.keys[k].width );
			EXPECT_EQ( s.keys.keys[k].widthRange, sf.keys[k].widthRange );
			EXPECT_EQ( s.keys.keys[k].color.value, sf.keys[k].color );
			EXPECT_EQ( s.keys.keys[k].effectColor, sf.keys[k].effectColor );
			EXPECT_EQ( s.keys.keys[k].additive, sf.keys[k].additive );
		}
	}
	for ( uint32_t i = 0; i < d.GetTrailCount(); i++ ) {
		const TrailForm			&tf = f.trails[i];
		const Q_TrailDefinition &t = *d.GetTrail( i );
		EXPECT_EQ( t.mode, tf.mode );
		EXPECT_EQ( t.segmentDirectionMode, tf.segmentDirectionMode );
		EXPECT_EQ( t.continuous, tf.continuous );
		EXPECT_EQ( t.sideCount, tf.sideCount );
		EXPECT_EQ( t.texturePerSegment, tf.texturePerSegment );
		// The orientation is stored in 0.02 and 0.03, the cap in 0.03 alone. For a 0.02 trail the
		// orientation comes from the form and the cap is expected as 1, its start value, which is
		// not 0 like most others here.
		EXPECT_EQ( t.ownOrientation, tf.version == 0.02f || tf.version == 0.03f ? tf.ownOrientation : 0 );
		EXPECT_EQ( t.capInterpolation, tf.version == 0.03f ? tf.capInterpolation : 1 );
		ExpectElement( tf.element, t );
		ASSERT_EQ( t.keys.count, tf.keys.size() );
		for ( uint32_t k = 0; k < t.keys.count; k++ ) {
			const TrailKeyForm &kf = tf.keys[k];
			const Q_TrailKey   &key = t.keys.keys[k];
			EXPECT_EQ( key.interpolate, kf.interpolate );
			EXPECT_EQ( key.time, kf.time );
			EXPECT_EQ( key.randomPick, kf.randomPick );
			EXPECT_EQ( key.segmentInterval, kf.segmentInterval );
			EXPECT_EQ( key.segmentSpeed, kf.segmentSpeed );
			EXPECT_EQ( key.segmentSpeedRange, kf.segmentSpeedRange );
			EXPECT_EQ( key.definitionCount, Slots( kf.definitionCount ) );
			for ( int s = 0; s < 8; s++ ) {
				EXPECT_EQ( key.definitions[s], kf.definitions[s] );
			}
			// A trail key has no source to choose by, so its animation depends on the UV version
			// alone.
			ExpectUV( kf.uvVersion, kf.uv, key.animation );
		}
	}
	for ( uint32_t i = 0; i < d.GetLightCount(); i++ ) {
		const LightForm				   &lf = f.lights[i];
		const Q_LightElementDefinition &l = *d.GetLight( i );
		// The light's own fields are checked before the part it shares with the other elements,
		// which ExpectElement handles.
		EXPECT_EQ( l.lightType, lf.lightType );
		EXPECT_EQ( l.loop, lf.loop );
		ExpectElement( lf.element, l );
		ASSERT_EQ( l.keys.count, lf.keys.size() );
		for ( uint32_t k = 0; k < l.keys.count; k++ ) {
			const LightKeyForm &kf = lf.keys[k];
			const Q_LightKey   &key = l.keys.keys[k];
			EXPECT_EQ( key.enabled, kf.enabled );
			EXPECT_EQ( key.interpolate, kf.interpolate );
			EXPECT_EQ( key.time, kf.time );
			EXPECT_EQ( key.intensity, kf.intensity );
			EXPECT_EQ( key.diffuse.r, kf.diffuse[0] );
			EXPECT_EQ( key.diffuse.g, kf.diffuse[1] );
			EXPECT_EQ( key.diffuse.b, kf.diffuse[2] );
			EXPECT_EQ( key.specular.r, kf.specular[0] );
			EXPECT_EQ( key.specular.g, kf.specular[1] );
			EXPECT_EQ( key.specular.b, kf.specular[2] );
			EXPECT_EQ( key.ambient.r, kf.ambient[0] );
			EXPECT_EQ( key.ambient.g, kf.ambient[1] );
			EXPECT_EQ( key.ambient.b, kf.ambient[2] );
			EXPECT_EQ( key.range, kf.range );
			EXPECT_EQ( key.attenuation0, kf.attenuation[0] );
			EXPECT_EQ( key.attenuation1, kf.attenuation[1] );
			EXPECT_EQ( key.attenuation2, kf.attenuation[2] );
			EXPECT_EQ( key.innerCone, kf.innerCone );
			EXPECT_EQ( key.outerCone, kf.outerCone );
			EXPECT_EQ( key.falloff, kf.falloff );
		}
	}
	for ( uint32_t i = 0; i < d.GetPathEmitterCount(); i++ ) {
		const PathEmitterForm		  &pf = f.pathEmitters[i];
		const Q_PathEmitterDefinition &p = *d.GetPathEmitter( i );
		// Path and moving emitters share the checks in ExpectEmitter. What tells them apart is
		// tested here: this kind must report a path, the moving kind must not.
		EXPECT_TRUE( p.HasPath() );
		EXPECT_EQ( p.GetSpinMode(), pf.spinMode );
		ExpectEmitter( pf.emitter, p );
		ASSERT_EQ( p.path.keys.count, pf.path.size() );
		for ( uint32_t k = 0; k < p.path.keys.count; k++ ) {
			const PathKeyForm &kf = pf.path[k];
			const Q_PathKey	  &key = p.path.keys.keys[k];
			EXPECT_EQ( key.interpolate, kf.interpolate );
			EXPECT_EQ( key.time, kf.time );
			EXPECT_EQ( key.position.x, kf.position[0] );
			EXPECT_EQ( key.position.y, kf.position[1] );
			EXPECT_EQ( key.position.z, kf.position[2] );
			// The form keeps w first, so its indices 0 to 3 pair with w, x, y, z and not with x,
			// y, z, w.
			EXPECT_EQ( key.rotation.w, kf.rotation[0] );
			EXPECT_EQ( key.rotation.x, kf.rotation[1] );
			EXPECT_EQ( key.rotation.y, kf.rotation[2] );
			EXPECT_EQ( key.rotation.z, kf.rotation[3] );
		}
	}
	for ( uint32_t i = 0; i < d.GetMovingEmitterCount(); i++ ) {
		const MovingEmitterForm			&mf = f.movingEmitters[i];
		const Q_MovingEmitterDefinition &m = *d.GetMovingEmitter( i );
		EXPECT_FALSE( m.HasPath() );
		// A moving emitter form has no spin mode to compare with, so the expected answer is the
		// constant 0.
		EXPECT_EQ( m.GetSpinMode(), 0 );
		ExpectEmitter( mf.emitter, m );
		ExpectMotion( mf.motion, m.motion );
	}
}
