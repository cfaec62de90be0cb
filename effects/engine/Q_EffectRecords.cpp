/*
 * Puts effect definition records back to their start values and looks up the pose a path has at a
 * given time. An element record first runs ClearElement, which clears its motion too, and then
 * resets its own fields; emitter records do the same through ClearEmitter. The values repeat the
 * member initialisers in the class declarations, so a changed default has to be changed in both
 * places.
 */
#include "effects/engine/Q_EffectRecords.h"

#include "effects/engine/Q_EffectModelPool.h"
#include "render/device/Q_TextureManager.h"

/*
================
Q_ParticleKey::~Q_ParticleKey

Gives back the embedded animation's texture and the model instance.
================
*/
Q_ParticleKey::~Q_ParticleKey() {
	if ( animation.texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( animation.texture );
	}
	Q_EffectModelPool::Release( model );
}

/*
================
Q_TrailKey::~Q_TrailKey
================
*/
Q_TrailKey::~Q_TrailKey() {
	if ( animation.texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( animation.texture );
	}
}

/*
================
Q_MotionDefinition::Clear
================
*/
void Q_MotionDefinition::Clear() {
	attachment = ATTACH_FREE;
	orbitMode = attractionMode = collisionResponse = 0;
	initialHeading = initialHeadingVariance = initialPitch = initialPitchVariance = 0.0f;
	bounceDamping = groundFriction = 0.0f;
	bounceLimit = 5;
	randomInitialSpin = 0;
	inheritVelocity = 1;
	keys.Clear();
}

/*
================
Q_EffectElementDefinition::ClearElement
================
*/
void Q_EffectElementDefinition::ClearElement() {
	name.Clear();
	lifetime = 1000;
	lifetimeRange = 0;
	motion.Clear();
	action = 0;
	stop = newSpin = 0;
	for ( int32_t &a : actions ) {
		a = -1;
	}
}

void Q_ParticleDefinition::Clear() {
	ClearElement();
	loop = randomSizePerKey = uniformSize = 0;
	// Freeing the array runs the key destructors, which is where textures and model instances go
	// back. The track points into the array and is emptied before it.
	keys.Clear();
}

void Q_TrailSegmentDefinition::Clear() {
	ClearElement();
	keys.Clear();
}

void Q_TrailDefinition::Clear() {
	ClearElement();
	mode = 0;
	segmentDirectionMode = 1;
	continuous = 0;
	sideCount = 2;
	texturePerSegment = ownOrientation = 0;
	capInterpolation = 1;
	keys.Clear();
}

void Q_LightElementDefinition::Clear() {
	ClearElement();
	lightType = LIGHT_POINT;
	loop = 1;
	keys.Clear();
}

/*
================
Q_PathDefinition::Evaluate
================
*/
bool Q_PathDefinition::Evaluate( float time, Q_Vector &position, Q_Quaternion &rotation ) {
	void			*current = nullptr;
	void			*next = nullptr;
	const float		 fraction = keys.track.Evaluate( time, &current, &next );
	const Q_PathKey *a = static_cast<const Q_PathKey *>( current );
	const Q_PathKey *b = static_cast<const Q_PathKey *>( next );
	if ( a == nullptr ) {
		return false;
	}
	// Without a next key the current pose is held, even if the key asks for interpolation. Between
	// x = 0 and x = 8 a fraction of 0.25 gives x = 2.
	if ( a->interpolate != 0 && b != nullptr ) {
		position.Lerp( a->position, b->position, fraction );
		rotation.Slerp( a->rotation, b->rotation, fraction );
	} else {
		position = a->position;
		rotation = a->rotation;
	}
	return true;
}

void Q_EmitterDefinition::ClearEmitter() {
	name.Clear();
	// -1 matches no spawnedKind_t value, so a cleared emitter names nothing to spawn.
	spawnedKind = -1;
	emissionMode = EMIT_TIMED;
	lifetime = 1000;
	lifetimeRange = 0;
	count = 20;
	spinInWorldAxes = false;
	keys.Clear();
}

void Q_PathEmitterDefinition::Clear() {
	ClearEmitter();
	spinMode = SPIN_NONE;
	path.keys.Clear();
}

void Q_MovingEmitterDefinition::Clear() {
	ClearEmitter();
	motion.Clear();
}
