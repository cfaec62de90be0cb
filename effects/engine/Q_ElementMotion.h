#ifndef EFFECTS_ENGINE_Q_ELEMENTMOTION_H
#define EFFECTS_ENGINE_Q_ELEMENTMOTION_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_Effect;
class Q_Emitter;
class Q_EffectElement;
class Q_MotionDefinition;
struct Q_MotionKey;

/*
===============================================================================

	Q_ElementMotion

	The physical state of one moving thing of an effect (an element or a
	moving emitter), driven by the keys of a motion definition over its
	lifetime: forces, attraction, gain, friction and drag, spin, orbit,
	sway and wander, the world transform and the ground contact through the
	effect system's hooks. Z is up; dt is in seconds.

	Random offsets of a key are drawn only when the key comes into use and
	kept while it is. A lifetime of 0 evaluates the keys at t = 1.

===============================================================================
*/

class Q_ElementMotion {
public:
	enum {
		OFFSETS = 10
	};
	enum offset_t {
		OFFSET_ORBIT_HEADING,
		OFFSET_ORBIT_PITCH,
		OFFSET_SPIN_RATE,
		OFFSET_SPIN_HEADING,
		OFFSET_SPIN_PITCH,
		OFFSET_ORBIT_RADIUS,
		OFFSET_ORBIT_SPEED,
		OFFSET_SWAY_PERIOD,
		OFFSET_SWAY_AMPLITUDE,
		OFFSET_SWAY_ANGLE
	};

	Q_ElementMotion() { Reset(); }

	void Reset();
	void Init( const Q_MotionDefinition *definition, int32_t lifetime, uint32_t birth, bool align, bool reset );
	// One step to now; element null for a moving emitter. normalOut receives the surface normal while the
	// state follows the ground (may be null).
	void Update( uint32_t now, float radius, Q_Vector *normalOut, Q_EffectElement *element );
	void UpdateTransform();
	bool IsGlued() const;

	void			SetOrigin( const Q_Vector &v ) { origin = v; }
	const Q_Vector &GetOrigin() const { return origin; }

	// The key-track value at the motion time t (1 for a lifetime of 0).
	float		NormalisedTime( uint32_t time ) const;
	// The position of a path-emitter definition's path as a target (effect position added); false when
	// the index names none of the effect's path emitters.
	static bool PathTarget( const Q_Effect &effect, int32_t pathIndex, uint32_t now, Q_Vector &out );

	const Q_MotionDefinition *definition;
	Q_Emitter				 *parent;
	Q_Effect				 *effect;
	uint8_t					  align;
	int32_t					  lifetime;
	uint32_t				  birthTime;
	uint32_t				  lastUpdate;
	float					  spinAngle;
	float					  spinRate;
	Q_Vector				  spinAxis;
	float					  orbitAngle;
	float					  orbitSpeed;
	float					  bounceDamping;
	float					  swayPhase;
	float					  swayPeriod;
	float					  swayAmplitude;
	Q_Vector				  velocity;
	Q_Vector				  position;
	Q_Vector				  origin;
	Q_Vector				  orbitOffset;
	Q_Quaternion			  orientation;
	Q_Quaternion			  emissionOrientation;
	Q_Vector				  worldPosition;
	Q_Quaternion			  worldOrientation;
	uint32_t				  bounceCount;
	uint8_t					  frozen;
	uint8_t					  sliding;
	uint8_t					  groundFollow;
	Q_Vector				  wanderStart;
	Q_Vector				  wanderTarget;
	uint32_t				  wanderSegmentStart;
	uint32_t				  wanderSegmentLength;
	float					  currentKeyTime;
	float					  currentOffsets[OFFSETS];
	float					  nextKeyTime;
	float					  nextOffsets[OFFSETS];

private:
	static void DrawOffsets( const Q_MotionKey &key, float out[OFFSETS] );
	Q_Vector	WanderPoint( float distance ) const;
	bool		AttractionTarget( uint32_t now, Q_EffectElement *element, Q_Vector &target, float &arrival ) const;
};

// Small rotations of the effect code (right-handed, angles in radians).
namespace EffectMath {
Q_Vector RotateX( const Q_Vector &v, float angle );
Q_Vector RotateY( const Q_Vector &v, float angle );
Q_Vector RotateZ( const Q_Vector &v, float angle );
// Rodrigues' rotation about a unit axis.
Q_Vector RotateAxis( const Q_Vector &v, const Q_Vector &axis, float angle );
// The unit vector, or the vector itself when it is zero.
Q_Vector Normalised( const Q_Vector &v );
// q turned in world space by the rotation of e (e's axis and angle).
void	 TurnInWorld( Q_Quaternion &q, const Q_Quaternion &e );
// The rotation about Z by heading, then about X by pitch.
void	 HeadingPitch( float heading, float pitch, Q_Quaternion &out );
// The rotation by the heading and pitch of a direction (its y axis turned onto d).
void	 FacingOf( const Q_Vector &d, Q_Quaternion &out );
} // namespace EffectMath

#endif
