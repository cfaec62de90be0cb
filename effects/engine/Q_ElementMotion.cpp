/*
 * Moves one effect element through time and turns its keyed values, forces and collisions into a
 * world position and orientation. Init ties the motion to a definition and a birth time and draws
 * the first random offsets. Update advances it by the time since lastUpdate: it blends the
 * surrounding keys, integrates the velocity, adds spin, orbit and wander, and calls
 * UpdateTransform before it tests for arrival and ground contact. Position is kept relative to
 * origin, and the world position is derived from both. Collision and surface tests go through
 * global callbacks that may be null.
 */
#include "effects/engine/Q_ElementMotion.h"

#include <cmath>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_Emitter.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;

const Q_Vector AXIS_X( 1.0f, 0.0f, 0.0f );
const Q_Vector AXIS_Y( 0.0f, 1.0f, 0.0f );
const Q_Vector AXIS_Z( 0.0f, 0.0f, 1.0f );

float Lerp( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

Q_Vector LerpVector( const Q_Vector &a, const Q_Vector &b, float f ) {
	return Q_Vector( Lerp( a.x, b.x, f ), Lerp( a.y, b.y, f ), Lerp( a.z, b.z, f ) );
}

// The values of one update, blended between the current and the next key.
struct MotionValues {
	float	 spinRate, spinHeading, spinPitch;
	float	 orbitHeading, orbitPitch, orbitRadius, orbitSpeed;
	float	 swayPeriod, swayAmplitude, swayAngle;
	float	 gravity, wind, extraForce;
	Q_Vector acceleration;
	float	 gain, drag, attraction, arrival, wanderDistance;
	uint32_t wanderInterval;
};

// Mixes key k towards key n by f, with ko and no holding the random offsets drawn for them.
// Without the interpolate flag or a next key, f is ignored and k counts alone. Offsets are added
// before mixing: 2 with offset 0.5 against 6 with offset -0.5 runs from 2.5 to 5.5 and gives 4 at
// f = 0.5.
void Blend( const Q_MotionKey &k, const Q_MotionKey *n, float f, const float *ko, const float *no, MotionValues &out ) {
	const bool blend = k.interpolate != 0 && n != nullptr;
	auto	   varied = [&]( float kv, float nv, int slot ) {
		  const float a = kv + ko[slot];
		  return blend ? Lerp( a, nv + no[slot], f ) : a;
	};
	auto			   plain = [&]( float kv, float nv ) { return blend ? Lerp( kv, nv, f ) : kv; };
	// When nothing is blended m stands for k itself, so the lines below can read it without a null
	// test.
	const Q_MotionKey &m = blend ? *n : k;
	out.orbitHeading = varied( k.orbitHeading, m.orbitHeading, Q_ElementMotion::OFFSET_ORBIT_HEADING );
	out.orbitPitch = varied( k.orbitPitch, m.orbitPitch, Q_ElementMotion::OFFSET_ORBIT_PITCH );
	out.spinRate = varied( k.spinRate, m.spinRate, Q_ElementMotion::OFFSET_SPIN_RATE );
	out.spinHeading = varied( k.spinHeading, m.spinHeading, Q_ElementMotion::OFFSET_SPIN_HEADING );
	out.spinPitch = varied( k.spinPitch, m.spinPitch, Q_ElementMotion::OFFSET_SPIN_PITCH );
	out.orbitRadius = varied( k.orbitRadius, m.orbitRadius, Q_ElementMotion::OFFSET_ORBIT_RADIUS );
	out.orbitSpeed = varied( k.orbitSpeed, m.orbitSpeed, Q_ElementMotion::OFFSET_ORBIT_SPEED );
	out.swayPeriod = varied( k.swayPeriod, m.swayPeriod, Q_ElementMotion::OFFSET_SWAY_PERIOD );
	out.swayAmplitude = varied( k.swayAmplitude, m.swayAmplitude, Q_ElementMotion::OFFSET_SWAY_AMPLITUDE );
	out.swayAngle = varied( k.swayAngle, m.swayAngle, Q_ElementMotion::OFFSET_SWAY_ANGLE );
	out.gravity = plain( k.gravityFactor, m.gravityFactor );
	out.wind = plain( k.windFactor, m.windFactor );
	out.extraForce = plain( k.extraForceFactor, m.extraForceFactor );
	out.acceleration = blend ? LerpVector( k.acceleration, m.acceleration, f ) : k.acceleration;
	out.gain = plain( k.speedGain, m.speedGain );
	out.drag = plain( k.drag, m.drag );
	out.attraction = plain( k.attractionStrength, m.attractionStrength );
	out.arrival = plain( k.arrivalRadius, m.arrivalRadius );
	out.wanderDistance = plain( k.wanderDistance, m.wanderDistance );
	// The mixed interval is cut to a whole number: halfway between 100 and 201 gives 150.
	out.wanderInterval = static_cast<uint32_t>( plain( static_cast<float>( k.wanderInterval ), static_cast<float>( m.wanderInterval ) ) );
}

} // namespace

/*
===============================================================================

	EffectMath

===============================================================================
*/

Q_Vector EffectMath::RotateX( const Q_Vector &v, float a ) {
	// Angles are in radians; a quarter turn takes (0, 1, 0) to (0, 0, 1).
	const float c = std::cos( a ), s = std::sin( a );
	return Q_Vector( v.x, v.y * c - v.z * s, v.y * s + v.z * c );
}

Q_Vector EffectMath::RotateY( const Q_Vector &v, float a ) {
	// A quarter turn takes (0, 0, 1) to (1, 0, 0).
	const float c = std::cos( a ), s = std::sin( a );
	return Q_Vector( v.x * c + v.z * s, v.y, -v.x * s + v.z * c );
}

Q_Vector EffectMath::RotateZ( const Q_Vector &v, float a ) {
	const float c = std::cos( a ), s = std::sin( a );
	return Q_Vector( v.x * c - v.y * s, v.x * s + v.y * c, v.z );
}

Q_Vector EffectMath::RotateAxis( const Q_Vector &v, const Q_Vector &k, float a ) {
	// Rodrigues' rotation formula. The axis k must have unit length, which is why Update
	// normalises it first.
	const float	   c = std::cos( a ), s = std::sin( a );
	const Q_Vector kxv = k.Cross( v );
	const float	   kdv = k.Dot( v );
	return Q_Vector( v.x * c + kxv.x * s + k.x * kdv * ( 1.0f - c ), v.y * c + kxv.y * s + k.y * kdv * ( 1.0f - c ),
					 v.z * c + kxv.z * s + k.z * kdv * ( 1.0f - c ) );
}

Q_Vector EffectMath::Normalised( const Q_Vector &v ) {
	const float l = v.GetLength();
	// A zero vector comes back unchanged, which avoids dividing by zero.
	return l > 0.0f ? v.Scaled( 1.0f / l ) : v;
}

void EffectMath::TurnInWorld( Q_Quaternion &q, const Q_Quaternion &e ) {
	Q_Vector axis;
	float	 angle = 0.0f;
	e.GetAxisAngle( axis, angle );
	// A zero angle turns nothing and has no meaningful axis, so it is left out.
	if ( angle != 0.0f ) {
		q.RotateAboutWorldAxisVector( axis, angle );
	}
}

void EffectMath::HeadingPitch( float heading, float pitch, Q_Quaternion &out ) {
	Q_Quaternion z, x;
	z.SetAxisAngle( 0.0f, 0.0f, 1.0f, heading );
	x.SetAxisAngle( 1.0f, 0.0f, 0.0f, pitch );
	// The two turns do not commute: heading comes first and pitch is multiplied onto it.
	out = z;
	out.Multiply( x );
}

/*
================
EffectMath::FacingOf

The rotation by the heading and pitch of d: the pitch is measured unsigned and folded to 2 pi - p for a
direction below the horizontal.
================
*/
void EffectMath::FacingOf( const Q_Vector &d, Q_Quaternion &out ) {
	// Heading is zero along +y and grows towards -x, so (-1, 0, 0) gives pi / 2.
	const float heading = std::atan2( -d.x, d.y );
	float		pitch = std::atan2( std::fabs( d.z ), d.Length2D() );
	// The measured pitch lies between 0 and pi / 2, so the fold happens just when d.z is negative:
	// (0, 1, -1) measures pi / 4 and becomes 7 pi / 4.
	if ( ( pitch > 0.5f * PI ) != ( d.z < 0.0f ) ) {
		pitch = TWO_PI - pitch;
	}
	EffectMath::HeadingPitch( heading, pitch, out );
}

/*
===============================================================================

	Q_ElementMotion

===============================================================================
*/

void Q_ElementMotion::Reset() {
	definition = nullptr;
	parent = nullptr;
	effect = nullptr;
	align = 0;
	lifetime = 0;
	birthTime = 0;
	lastUpdate = 0;
	spinAngle = 0.0f;
	spinRate = 0.0f;
	spinAxis = AXIS_Z;
	orbitAngle = 0.0f;
	orbitSpeed = 0.0f;
	bounceDamping = 0.0f;
	swayPhase = 0.0f;
	swayPeriod = 0.0f;
	swayAmplitude = 0.0f;
	velocity = Q_Vector();
	position = Q_Vector();
	origin = Q_Vector();
	orbitOffset = Q_Vector();
	orientation.SetIdentity();
	emissionOrientation.SetIdentity();
	worldPosition = Q_Vector();
	worldOrientation.SetIdentity();
	bounceCount = 0;
	frozen = 0;
	sliding = 0;
	groundFollow = 0;
	wanderStart = Q_Vector();
	wanderTarget = Q_Vector();
	wanderSegmentStart = 0;
	wanderSegmentLength = 0;
	currentKeyTime = 0.0f;
	nextKeyTime = 0.0f;
	for ( int i = 0; i < OFFSETS; i++ ) {
		currentOffsets[i] = 0.0f;
		nextOffsets[i] = 0.0f;
	}
}

// One offset for each varied value of a key. The caller stores them for as long as the key is in
// use, so the values do not jitter from update to update.
void Q_ElementMotion::DrawOffsets( const Q_MotionKey &k, float out[OFFSETS] ) {
	out[OFFSET_ORBIT_HEADING] = EffectSystem::Spread( k.orbitHeadingVariance );
	out[OFFSET_ORBIT_PITCH] = EffectSystem::Spread( k.orbitPitchVariance );
	out[OFFSET_SPIN_RATE] = EffectSystem::Spread( k.spinRateVariance );
	out[OFFSET_SPIN_HEADING] = EffectSystem::Spread( k.spinHeadingVariance );
	out[OFFSET_SPIN_PITCH] = EffectSystem::Spread( k.spinPitchVariance );
	out[OFFSET_ORBIT_RADIUS] = EffectSystem::Spread( k.orbitRadiusVariance );
	out[OFFSET_ORBIT_SPEED] = EffectSystem::Spread( k.orbitSpeedVariance );
	out[OFFSET_SWAY_PERIOD] = EffectSystem::Spread( k.swayPeriodVariance );
	out[OFFSET_SWAY_AMPLITUDE] = EffectSystem::Spread( k.swayAmplitudeVariance );
	out[OFFSET_SWAY_ANGLE] = EffectSystem::Spread( k.swayAngleVariance );
}

Q_Vector Q_ElementMotion::WanderPoint( float distance ) const {
	const float turn = EffectSystem::Random( TWO_PI );
	// Turning the x axis about y gives a point in the xz plane; Update later turns it by the
	// emission orientation.
	return EffectMath::RotateY( AXIS_X, turn ).Scaled( EffectSystem::Random( distance ) );
}

float Q_ElementMotion::NormalisedTime( uint32_t time ) const {
	if ( lifetime <= 0 ) {
		return 1.0f;
	}
	// The unsigned difference is read as signed, so a wrapped timer does no harm and a time before
	// birth comes out negative. 500 ms into a lifetime of 2000 gives 0.25; without a lifetime the
	// result is 1, the end of the track.
	return static_cast<float>( static_cast<int32_t>( time - birthTime ) ) / static_cast<float>( lifetime );
}

/*
================
Q_ElementMotion::Init
================
*/
void Q_ElementMotion::Init( const Q_MotionDefinition *def, int32_t life, uint32_t birth, bool alignFlag, bool reset ) {
	// Reset also clears parent, effect, position and velocity, so a caller that passes reset has
	// to set these after Init.
	if ( reset ) {
		Reset();
	}
	definition = def;
	align = alignFlag ? 1 : 0;
	lifetime = life;
	birthTime = birth;
	lastUpdate = birth;
	if ( def == nullptr ) {
		return;
	}
	void *current = nullptr, *next = nullptr;
	const_cast<Q_KeyframeTrack &>( def->keys.track ).Evaluate( 0.0f, &current, &next );
	const Q_MotionKey *k = static_cast<const Q_MotionKey *>( current );
	const Q_MotionKey *n = static_cast<const Q_MotionKey *>( next );
	currentKeyTime = 0.0f;
	if ( k == nullptr ) {
		return;
	}
	DrawOffsets( *k, currentOffsets );
	if ( n != nullptr ) {
		nextKeyTime = n->time;
		// Drawn ahead of time so that blending already heads for the value the next key will have
		// once it is current.
		DrawOffsets( *n, nextOffsets );
	} else {
		nextKeyTime = 0.0f;
		for ( float &o : nextOffsets ) {
			o = 0.0f;
		}
	}
	// Update averages the old and the new rate, so without these start values the first step would
	// average from whatever was there before.
	spinRate = k->spinRate + currentOffsets[OFFSET_SPIN_RATE];
	orbitSpeed = k->orbitSpeed + currentOffsets[OFFSET_ORBIT_SPEED];
	swayPeriod = k->swayPeriod + currentOffsets[OFFSET_SWAY_PERIOD];
	swayAmplitude = k->swayAmplitude + currentOffsets[OFFSET_SWAY_AMPLITUDE];
	wanderSegmentStart = birth;
	wanderSegmentLength = k->wanderInterval;
	if ( k->wanderDistance > 0.0f ) {
		wanderTarget = WanderPoint( k->wanderDistance );
	}
	if ( def->randomInitialSpin ) {
		spinAngle = EffectSystem::Random( TWO_PI );
		orbitAngle = EffectSystem::Random( TWO_PI );
		// The sway phase counts periods from 0 to 1, whereas the two angles above are in radians.
		swayPhase = EffectSystem::Random( 1.0f );
	}
}

bool Q_ElementMotion::IsGlued() const {
	// Response 6 holds to the ground from birth; groundFollow is set when an element with response
	// 7 hits something.
	return ( definition != nullptr && definition->collisionResponse == 6 ) || groundFollow != 0;
}

/*
================
Q_ElementMotion::PathTarget

An index outside the definition's path emitters names no path.
================
*/
bool Q_ElementMotion::PathTarget( const Q_Effect &fx, int32_t pathIndex, uint32_t now, Q_Vector &out ) {
	const Q_EffectDefinition *record = fx.GetDefinitionRecord();
	if ( record == nullptr || pathIndex < 0 ) {
		return false;
	}
	Q_PathEmitterDefinition *path = record->GetPathEmitter( static_cast<uint32_t>( pathIndex ) );
	if ( path == nullptr ) {
		return false;
	}
	// The path runs on the effect's clock, not on the element's: with a path lifetime of 4000,
	// 1000 ms after the effect's start gives 0.25.
	const float	 t = path->lifetime > 0 ? static_cast<float>( static_cast<int32_t>( now - fx.GetStartTime() ) ) / static_cast<float>( path->lifetime ) : 1.0f;
	Q_Vector	 p;
	Q_Quaternion r;
	if ( !path->path.Evaluate( t, p, r ) ) {
		// A path without a current key counts as standing at the effect's position.
		p = Q_Vector();
	}
	out = p + fx.GetPosition();
	return true;
}

// Picks the point the element is drawn to. Modes 3 and 4 take the effect's target point and
// replace arrival by its radius; modes 1 and 2 take the path named by the current key or else the
// emitter's position, and leave arrival as the caller set it. False means no pull and no arrival
// test in this step.
bool Q_ElementMotion::AttractionTarget( uint32_t now, Q_EffectElement *element, Q_Vector &target, float &arrival ) const {
	const uint32_t mode = definition->attractionMode;
	if ( mode == 0 || mode > 4 || effect == nullptr ) {
		return false;
	}
	if ( mode >= 3 ) {
		target = effect->GetTargetPoint();
		arrival = effect->GetTargetRadius();
		return true;
	}
	void *current = nullptr;
	const_cast<Q_KeyframeTrack &>( definition->keys.track ).Evaluate( NormalisedTime( now ), &current, nullptr );
	const Q_MotionKey *k = static_cast<const Q_MotionKey *>( current );
	const int32_t	   which = k != nullptr ? k->attractionTarget : -1;
	if ( which != -1 && PathTarget( *effect, which, now, target ) ) {
		return true;
	}
	Q_Emitter *emitter = element != nullptr ? element->GetEmitter() : nullptr;
	if ( emitter == nullptr ) {
		return false;
	}
	emitter->GetPosition( target );
	return true;
}

/*
================
Q_ElementMotion::Update
================
*/
void Q_ElementMotion::Update( uint32_t now, float radius, Q_Vector *normalOut, Q_EffectElement *element ) {
	// Going back in time or repeating the last time does nothing. The time of birth is the
	// exception: its zero-length step still has to produce the first world position.
	if ( static_cast<int32_t>( now - lastUpdate ) < 0 || ( now == lastUpdate && now != birthTime ) || definition == nullptr ) {
		return;
	}
	// 1. frozen
	if ( frozen ) {
		// The transform is still built, so a frozen element keeps following its parent.
		UpdateTransform();
		lastUpdate = now;
		return;
	}
	// 2. the keys at t
	const float		   dt = static_cast<float>( now - lastUpdate ) * 0.001f;
	const float		   t = NormalisedTime( now );
	void			  *cv = nullptr, *nv = nullptr;
	const float		   f = const_cast<Q_KeyframeTrack &>( definition->keys.track ).Evaluate( t, &cv, &nv );
	const Q_MotionKey *k = static_cast<const Q_MotionKey *>( cv );
	const Q_MotionKey *n = static_cast<const Q_MotionKey *>( nv );
	// Kept from before the step, as the start of the collision sweep and of the heading taken at
	// the end.
	const Q_Vector	   previousWorld = worldPosition;
	if ( k == nullptr ) {
		// no keys: the element only keeps its velocity
		const Q_Vector step = velocity.Scaled( dt );
		position += step;
		UpdateTransform();
		lastUpdate = now;
		return;
	}
	// 3. random offsets of a key coming into use
	if ( k->interpolate && n != nullptr ) {
		if ( k->time != currentKeyTime ) {
			// The key time tells which key the offsets belong to. When the stored next key becomes
			// current its offsets move over, so the value reached by blending does not jump. With
			// keys at 0, 0.3 and 0.6, going from 0.1 to 0.4 moves them, while going from 0.1 to
			// 0.7 skips a key and draws anew.
			if ( nextKeyTime == k->time ) {
				currentKeyTime = nextKeyTime;
				for ( int i = 0; i < OFFSETS; i++ ) {
					currentOffsets[i] = nextOffsets[i];
				}
			} else {
				currentKeyTime = k->time;
				DrawOffsets( *k, currentOffsets );
			}
			nextKeyTime = n->time;
			DrawOffsets( *n, nextOffsets );
		}
	} else if ( k->time != currentKeyTime ) {
		currentKeyTime = k->time;
		DrawOffsets( *k, currentOffsets );
	}
	// 4. values
	MotionValues m;
	Blend( *k, n, f, currentOffsets, nextOffsets, m );
	const uint32_t response = definition->collisionResponse;
	// 5. ground test and friction
	bool		   onGround = false;
	if ( ( response == 2 || response == 3 || response == 4 || response == 7 || bounceCount >= definition->bounceLimit ) &&
		 g_EffectCollisionTest != nullptr && g_EffectSurfaceHeight != nullptr ) {
		// Measured where the last step ended. Gravity is left out for an element on the ground, so
		// one at rest gathers no downward speed.
		onGround = g_EffectSurfaceHeight( previousWorld, radius ) < 0.001f;
	}
	float friction = 0.0f;
	// Response 4 gets friction once it has touched down, the glued cases in every step that comes
	// this far.
	if ( ( response == 4 && bounceCount > 0 ) || response == 6 || groundFollow ) {
		friction = definition->groundFriction;
	}
	// 6. forces
	const Q_Vector oldVelocity = velocity;
	if ( !onGround ) {
		velocity += EffectSystem::GetGravity().Scaled( m.gravity * dt );
	}
	Q_Vector wind = EffectSystem::GetWind();
	if ( effect != nullptr ) {
		wind += effect->GetExtraWind();
	}
	velocity += wind.Scaled( m.wind * dt );
	velocity += EffectSystem::GetExtraForce().Scaled( m.extraForce * dt );
	if ( !m.acceleration.IsZero() ) {
		Q_Vector a = m.acceleration.Scaled( dt );
		// The key's acceleration is turned by the emission orientation, while gravity, wind and
		// the extra force are applied as they are.
		emissionOrientation.RotateVector( a );
		velocity += a;
	}
	// 7. attraction
	Q_Vector target;
	float	 arrival = m.arrival;
	bool	 hasTarget = false;
	if ( element != nullptr ) {
		hasTarget = AttractionTarget( now, element, target, arrival );
		if ( hasTarget ) {
			// The orbit offset is not part of this sum, so the pull ignores circling, swaying and
			// wandering.
			const Q_Vector toward = EffectMath::Normalised( target - ( position + origin ) );
			velocity += toward.Scaled( m.attraction * dt );
		}
	}
	// 8. gain, friction, drag
	velocity += velocity.Scaled( m.gain * dt );
	if ( friction != 0.0f ) {
		const Q_Vector step = velocity.Scaled( friction * dt );
		// Friction may stop the element but not reverse it: friction 20 at dt = 0.1 would take
		// away twice the velocity, so it becomes zero.
		if ( step.LengthSquared() > velocity.LengthSquared() ) {
			velocity.SetZero();
		} else {
			velocity -= step;
		}
	}
	velocity -= velocity.Scaled( m.drag * dt );
	// Cuts off the slow tail left by friction and drag, so that an element really comes to rest.
	if ( std::fabs( velocity.x ) <= 0.01f && std::fabs( velocity.y ) <= 0.01f && std::fabs( velocity.z ) <= 0.01f ) {
		velocity.SetZero();
	}
	// 9. trapezoid position
	position += ( oldVelocity + velocity ).Scaled( 0.5f * dt );
	// 10. spin, orbit and sway
	const float oldSpinRate = spinRate, oldOrbitSpeed = orbitSpeed, oldPeriod = swayPeriod, oldAmplitude = swayAmplitude;
	spinRate = m.spinRate;
	orbitSpeed = m.orbitSpeed;
	swayPeriod = m.swayPeriod;
	swayAmplitude = m.swayAmplitude;
	// Rates are in turns per second: going from 1 to 3 over 0.1 s without damping adds 0.2 turns,
	// about 1.257 radians. As bounceDamping nears 1 the spin dies away.
	spinAngle += ( oldSpinRate + spinRate ) * 0.5f * ( 1.0f - bounceDamping ) * dt * TWO_PI;
	spinAxis = EffectMath::RotateX( EffectMath::RotateZ( AXIS_Y, m.spinHeading ), m.spinPitch );
	orbitAngle += ( oldOrbitSpeed + orbitSpeed ) * 0.5f * dt * TWO_PI;
	const float period = ( oldPeriod + swayPeriod ) * 0.5f;
	// With a mean period of zero the phase stands still, which also avoids the division.
	if ( period != 0.0f ) {
		swayPhase += dt / period;
		if ( swayPhase >= 1.0f ) {
			// A long step can pass several periods: 0.9 plus 2.3 leaves a phase of 0.2.
			swayPhase = std::fmod( swayPhase, 1.0f );
		}
	}
	// 11. wander
	if ( now - wanderSegmentStart > wanderSegmentLength && m.wanderInterval != 0 ) {
		// The new segment begins at the old target, so the path has no jump.
		wanderStart = wanderTarget;
		wanderSegmentLength = m.wanderInterval;
		wanderSegmentStart = now;
		const int64_t remaining = static_cast<int64_t>( lifetime ) - static_cast<int64_t>( now - birthTime );
		// A new point is drawn only while more than one and a half intervals of life remain; after
		// that the wander leads back to zero. With an interval of 400 ms, 601 ms left still gives
		// a random point and 600 ms does not.
		if ( remaining > static_cast<int64_t>( static_cast<int32_t>( 1.5f * static_cast<float>( m.wanderInterval ) ) ) ) {
			wanderTarget = WanderPoint( m.wanderDistance );
		} else {
			wanderTarget = Q_Vector();
		}
	}
	Q_Vector wander;
	if ( wanderSegmentLength != 0 ) {
		const float w = static_cast<float>( now - wanderSegmentStart ) / static_cast<float>( wanderSegmentLength );
		// Once a segment is over its target is held, for instance when the key's interval has
		// dropped to zero and no new segment starts.
		wander = LerpVector( wanderStart, wanderTarget, w > 1.0f ? 1.0f : w );
	}
	// 12. orbit offset
	Q_Vector axis;
	if ( k->orbitFollowsVelocity ) {
		// At rest there is no direction of travel, so a fixed axis takes its place.
		axis = velocity.IsZero() ? ( definition->orbitMode == 1 ? AXIS_Z : AXIS_Y ) : velocity;
	} else {
		axis = EffectMath::RotateX( EffectMath::RotateZ( AXIS_Y, m.orbitHeading ), m.orbitPitch );
	}
	axis = EffectMath::Normalised( axis );
	orbitOffset = Q_Vector();
	if ( definition->orbitMode == 1 ) {
		// The radius has to stand at right angles to the axis. An axis equal to +x would vanish
		// when crossed with x, so that case is crossed with -y.
		const Q_Vector side = axis.IsNear( AXIS_X, 0.0f ) ? axis.Cross( AXIS_Y.Negated() ) : axis.Cross( AXIS_X );
		orbitOffset = EffectMath::RotateAxis( EffectMath::Normalised( side ).Scaled( m.orbitRadius ), axis, orbitAngle );
	} else if ( definition->orbitMode == 2 ) {
		const Q_Vector side = EffectMath::Normalised( axis.Cross( AXIS_Z ) );
		// The phase swings the offset both ways: 0.25 gives the full mean amplitude, 0.5 none and
		// 0.75 the full amplitude on the other side.
		const float	   amount = std::sin( TWO_PI * swayPhase ) * ( oldAmplitude + swayAmplitude ) * 0.5f;
		orbitOffset = EffectMath::RotateAxis( side.Scaled( amount ), axis, m.swayAngle );
	}
	emissionOrientation.RotateVector( wander );
	orbitOffset += wander;
	// 13. transform
	UpdateTransform();
	// 14. arrival
	if ( element != nullptr && hasTarget && ( definition->attractionMode == 2 || definition->attractionMode == 4 ) &&
		 worldPosition.DistanceSquared( target ) < arrival * arrival ) {
		// Modes 2 and 4 end the element on arrival, while 1 and 3 only pull. Squares are compared,
		// so a radius of 5 is reached below a squared distance of 25.
		element->Finish( now, now - 1, -1, true );
		return;
	}
	// 15. ground contact
	if ( response == 6 || groundFollow ) {
		if ( g_EffectSurfaceHeight != nullptr ) {
			// Only the world position is lowered; position keeps its own height, so the correction
			// is made again in each step.
			worldPosition.z -= g_EffectSurfaceHeight( worldPosition, 0.0f );
		}
		if ( g_EffectSurfaceNormal != nullptr && normalOut != nullptr ) {
			g_EffectSurfaceNormal( worldPosition, *normalOut );
		}
		lastUpdate = now;
		return;
	}
	if ( sliding ) {
		if ( g_EffectSurfaceHeight != nullptr ) {
			// Sliding asks for the height with the element's radius, the glued case above with 0.
			// Both return before the collision test.
			worldPosition.z -= g_EffectSurfaceHeight( worldPosition, radius );
		}
		lastUpdate = now;
		return;
	}
	if ( g_EffectCollisionTest != nullptr && response != 0 ) {
		Q_EffectCollisionQuery query;
		query.radius = radius;
		query.hitFraction = 0.0f;
		query.from = previousWorld;
		query.to = worldPosition;
		query.surface = -1;
		if ( g_EffectCollisionTest( query ) ) {
			// the position moves with the world position, so that a later transform keeps the hit point
			position += query.hitPoint - worldPosition;
			worldPosition = query.hitPoint;
			const uint32_t span = now - lastUpdate;
			// The hit fraction places the impact within the step: from 1000 to 1040 with a
			// fraction of 0.25 it falls at 1010.
			uint32_t	   impact = lastUpdate + static_cast<uint32_t>( static_cast<float>( span ) * query.hitFraction );
			// Mirrors the velocity at the surface normal and shortens it. Damping climbs from the
			// definition's value to 1 as the bounces are used up: with 0.2 and a limit of 4, the
			// second bounce has share 0.5 and damping 0.6, so 0.4 of the speed remains. At the
			// limit no speed is left, and a limit of zero stops the element at the first hit.
			auto		   bounce = [&]() {
				  const uint32_t limit = definition->bounceLimit;
				  if ( bounceCount < limit ) {
					  bounceCount++;
				  }
				  const float share = limit > 0 ? static_cast<float>( bounceCount ) / static_cast<float>( limit ) : 1.0f;
				  bounceDamping = definition->bounceDamping + ( 1.0f - definition->bounceDamping ) * share;
				  const float speed = velocity.GetLength();
				  Q_Vector	  reflected = velocity - query.normal.Scaled( 2.0f * velocity.Dot( query.normal ) );
				  reflected.SetLength( speed * ( 1.0f - bounceDamping ) );
				  velocity = reflected;
			};
			auto event = [&]() {
				if ( element != nullptr ) {
					// The reported time lies at least 1 ms after lastUpdate, even for a hit at
					// fraction 0. Responses 5 and 7 set lastUpdate to the impact first and so
					// report impact + 1.
					element->Impact( now, impact > lastUpdate ? impact : lastUpdate + 1, query.surface );
				}
			};
			switch ( response ) {
				case 1:
					if ( element != nullptr ) {
						// Without an element there is nothing to finish; the motion then just
						// stays at the hit point for this step.
						lastUpdate = impact;
						element->Finish( now, impact, query.surface, true );
						return;
					}
					break;
				case 2:
					bounce();
					event();
					break;
				case 3: {
					// Read before bounce raises the count. The first bounce sets the element
					// tumbling, and both offset sets get the same numbers so that blending between
					// the keys does not alter them.
					const bool first = bounceCount == 0;
					bounce();
					if ( first ) {
						currentOffsets[OFFSET_SPIN_RATE] = nextOffsets[OFFSET_SPIN_RATE] = EffectSystem::Spread( 8.0f * PI );
						currentOffsets[OFFSET_SPIN_HEADING] = nextOffsets[OFFSET_SPIN_HEADING] = EffectSystem::Random( TWO_PI );
						currentOffsets[OFFSET_SPIN_PITCH] = nextOffsets[OFFSET_SPIN_PITCH] = EffectSystem::Random( PI );
					}
					event();
					break;
				}
				case 4:
					velocity.z = 0.0f;
					// The count switches on friction for response 4, and sliding keeps later steps
					// out of the collision test.
					bounceCount = 1;
					sliding = 1;
					event();
					break;
				case 5:
				case 7:
					velocity.SetZero();
					bounceCount = 1;
					// Response 5 stays where it hit. Response 7 can still move, but follows the
					// surface from the next step on.
					if ( response == 5 ) {
						frozen = 1;
					} else {
						groundFollow = 1;
					}
					if ( element != nullptr ) {
						lastUpdate = impact;
						event();
					} else {
						lastUpdate = now;
					}
					return;
				default:
					event();
					break;
			}
		}
	}
	// 16. the step's heading
	lastUpdate = now;
	// Faces an aligned element along its last step. World positions are used, so orbit and parent
	// movement count as well. The world orientation has been built by now, so the new heading
	// shows from the next transform on.
	if ( align && k->orientationMode == 6 ) {
		const Q_Vector step = worldPosition - previousWorld;
		if ( step.IsZero() ) {
			orientation.SetIdentity();
		} else {
			const float heading = std::atan2( -step.x, step.y );
			// The pitch is signed here: (0, 1, -1) gives -pi / 4, the same turn as the 7 pi / 4 of
			// FacingOf.
			const float pitch = std::atan2( step.z, step.Length2D() );
			EffectMath::HeadingPitch( heading, pitch, orientation );
		}
	}
}

/*
================
Q_ElementMotion::UpdateTransform
================
*/
void Q_ElementMotion::UpdateTransform() {
	// Without a parent, origin stays as it was set. With one, it is worked out again in each call
	// from the parent's offset and the effect's position, so the element follows both.
	if ( parent == nullptr ) {
		worldPosition = position + orbitOffset;
		worldOrientation = orientation;
		worldOrientation.Multiply( emissionOrientation );
	} else {
		const Q_Quaternion	identity;
		const Q_Effect	   *fx = parent->GetEffect();
		const Q_Quaternion &e = fx != nullptr ? fx->GetOrientation() : identity;
		Q_Vector			turned = orbitOffset;
		e.RotateVector( turned );
		worldPosition = position + turned;
		Q_Quaternion rotation;
		parent->GetRotation( lastUpdate, rotation );
		worldOrientation = orientation;
		worldOrientation.Multiply( rotation );
		EffectMath::TurnInWorld( worldOrientation, e );
		if ( definition != nullptr && definition->attachment == Q_MotionDefinition::ATTACH_FOLLOW_TURNED ) {
			// The origin has not been added yet, so this swings the element around its parent's
			// point and not around the world's zero point. Adding origin therefore has to stay
			// last.
			worldOrientation.RotateVector( worldPosition );
		}
		Q_Vector offset;
		parent->GetOffset( lastUpdate, offset );
		e.RotateVector( offset );
		origin = offset + ( fx != nullptr ? fx->GetPosition() : Q_Vector() );
	}
	worldPosition += origin;
}
