#ifndef EFFECTS_ENGINE_Q_EFFECTKEYS_H
#define EFFECTS_ENGINE_Q_EFFECTKEYS_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_UVAnimation.h"

class Q_ModelInstance;

/*
===============================================================================

	Effect definition keys

	The key records of an effect definition's tracks, times 0 to 1 of
	their owner's lifetime. Members hold their start values; a field an
	older file version does not store keeps it. Picks of emitter and trail
	keys draw one of the first `definitionCount` entries of `definitions`,
	a count the reader never lets past DEFINITION_SLOTS.

===============================================================================
*/

constexpr uint32_t Q_EFFECT_DEFINITION_SLOTS = 8;

struct Q_ParticleKey {
	enum source_t {
		SOURCE_UV_ANIMATION = 0,
		SOURCE_MODEL = 1
	};

	uint8_t			 flag = 1; // stored, not used
	uint8_t			 interpolate = 1;
	float			 time = 0.0f;
	uint32_t		 source = SOURCE_UV_ANIMATION;
	Q_UVAnimation	 animation;
	Q_ModelInstance *model = nullptr;						// from the effect model pool
	Q_Vector		 size = Q_Vector( 0.25f, 0.25f, 1.0f ); // width, height, model scale
	Q_Vector		 sizeRange = Q_Vector( 0.0f, 0.0f, 0.0f );
	Q_Color			 color = Q_Color( 0xFFFFFFFFu );
	uint8_t			 effectColor = 0;
	uint8_t			 additive = 0;

	Q_ParticleKey() = default;
	~Q_ParticleKey();
	Q_ParticleKey( const Q_ParticleKey & ) = delete;
	Q_ParticleKey &operator=( const Q_ParticleKey & ) = delete;
};

struct Q_TrailSegmentKey {
	uint8_t interpolate = 1;
	float	time = 0.0f;
	float	width = 0.5f;
	float	widthRange = 0.0f;
	Q_Color color = Q_Color( 0xFFFFFFFFu );
	uint8_t effectColor = 0;
	uint8_t additive = 0;
};

struct Q_TrailKey {
	uint8_t		  interpolate = 1;
	float		  time = 0.0f;
	uint8_t		  randomPick = 1;
	uint32_t	  segmentInterval = 100; // ms
	float		  segmentSpeed = 0.0f;
	float		  segmentSpeedRange = 0.0f;
	Q_UVAnimation animation; // the trail's texture
	uint32_t	  definitionCount = 0;
	int32_t		  definitions[Q_EFFECT_DEFINITION_SLOTS] = { -1, -1, -1, -1, -1, -1, -1, -1 };

	Q_TrailKey() = default;
	~Q_TrailKey();
	Q_TrailKey( const Q_TrailKey & ) = delete;
	Q_TrailKey &operator=( const Q_TrailKey & ) = delete;
};

// A colour of three floats (the file's red, green, blue; alpha 0).
struct Q_LightColor {
	float r, g, b, a;
};

struct Q_LightKey {
	uint8_t		 enabled = 1;
	uint8_t		 interpolate = 1;
	float		 time = 0.0f;
	float		 intensity = 1.0f;
	Q_LightColor diffuse = { 1.0f, 1.0f, 1.0f, 0.0f };
	Q_LightColor specular = { 0.0f, 0.0f, 0.0f, 0.0f };
	Q_LightColor ambient = { 0.0f, 0.0f, 0.0f, 0.0f };
	float		 range = 10.0f;
	float		 attenuation0 = 0.0f;
	float		 attenuation1 = 1.0f;
	float		 attenuation2 = 0.0f;
	float		 innerCone = 0.19635f; // pi / 16
	float		 outerCone = 0.3927f;  // pi / 8
	float		 falloff = 1.0f;
};

struct Q_MotionKey {
	uint8_t	 interpolate = 1;
	float	 time = 0.0f;
	float	 spinRate = 0.0f, spinRateVariance = 0.0f; // turns per second
	float	 spinHeading = 0.0f, spinHeadingVariance = 0.0f;
	float	 spinPitch = 0.0f, spinPitchVariance = 0.0f;
	float	 gravityFactor = 0.0f;
	float	 windFactor = 0.0f;
	float	 extraForceFactor = 0.0f;
	Q_Vector acceleration = Q_Vector( 0.0f, 0.0f, 0.0f );
	float	 speedGain = 0.0f;
	float	 drag = 0.0f;
	uint8_t	 orbitFollowsVelocity = 1;
	float	 orbitHeading = 0.0f, orbitHeadingVariance = 0.0f;
	float	 orbitPitch = 0.0f, orbitPitchVariance = 0.0f;
	float	 orbitRadius = 0.5f, orbitRadiusVariance = 0.0f;
	float	 orbitSpeed = 1.0f, orbitSpeedVariance = 0.0f; // turns per second
	float	 swayPeriod = 1.0f, swayPeriodVariance = 0.0f; // s
	float	 swayAmplitude = 1.0f, swayAmplitudeVariance = 0.0f;
	float	 swayAngle = 4.712389f, swayAngleVariance = 0.0f; // 3 pi / 2
	float	 attractionStrength = 0.0f;
	float	 arrivalRadius = 0.1f;
	int32_t	 attractionTarget = -1; // -1 the emitter, n the path of path-emitter definition n
	uint32_t orientationMode = 0;
	float	 wanderDistance = 0.0f;
	uint32_t wanderInterval = 250; // ms
};

struct Q_PathKey {
	uint8_t		 interpolate = 1;
	float		 time = 0.0f;
	Q_Vector	 position = Q_Vector( 0.0f, 0.0f, 0.0f );
	Q_Quaternion rotation;
};

struct Q_EmitterKey {
	enum spawnShape_t {
		SHAPE_POINT,
		SHAPE_LINE,
		SHAPE_CIRCLE,
		SHAPE_RECTANGLE,
		SHAPE_SPHERE,
		SHAPE_BOX,
		SHAPE_CYLINDER
	};
	enum directionMode_t {
		DIRECTION_CONE,
		DIRECTION_CIRCLE_POINT,
		DIRECTION_OUTWARD,
		DIRECTION_INWARD,
		DIRECTION_PATH
	};

	uint8_t	 emissionOn = 1;
	uint8_t	 interpolate = 1;
	float	 time = 0.0f;
	uint8_t	 randomPick = 1;
	uint32_t interval = 100; // ms between emissions
	float	 speed = 5.0f, speedVariance = 0.0f;
	uint32_t spawnShape = SHAPE_POINT;		 // a stored value above 6 reads as 0
	uint32_t directionMode = DIRECTION_CONE; // a stored value above 4 reads as 0
	uint8_t	 onEdge = 0;
	uint8_t	 evenlySpaced = 0;
	float	 lineLength = 1.0f;
	float	 radius = 0.5f;
	float	 height = 2.0f;
	Q_Vector extents = Q_Vector( 1.0f, 1.0f, 1.0f );
	float	 coneAngleZ = 0.0f;
	float	 coneAngleX = 0.0f;
	float	 circleRadius = 0.0f;
	float	 circleSpread = 0.5f;
	float	 circleHeight = 1.0f;
	int32_t	 directionPath = -1; // the path-emitter definition whose path gives directions
	float	 spinRate = 1.0f;	 // turns per second
	Q_Vector spinAxis = Q_Vector( 0.0f, 0.0f, 1.0f );
	uint32_t definitionCount = 0;
	int32_t	 definitions[Q_EFFECT_DEFINITION_SLOTS] = { -1, -1, -1, -1, -1, -1, -1, -1 }; // of the spawned kind
};

#endif
