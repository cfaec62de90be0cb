#ifndef QZ_TOOLS_EFFECTWRITER_H
#define QZ_TOOLS_EFFECTWRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ByteSink.h"
#include "tools/UVAnimationWriter.h"

/*
===============================================================================

	The effect definition ("EFTD") writer.

	A form per record and key, holding the record's start values and the
	version it is written with; the version decides which fields the
	writer stores (particle definitions from 1.01 the loop byte, from 2.01
	the size flags; trail definitions of exactly 0.02 one more byte, of
	exactly 0.03 two; motion keys of exactly 1.0 140 bytes after the
	version, of exactly 1.01 148, of any other version none). Key counts
	are the sizes of the key lists; names are written as 32 UTF-16 units,
	cut to 31. Particle keys of source 0 and every trail key carry a "UVAD"
	chunk written by the UV-animation writer with its own version.

===============================================================================
*/

struct MotionKeyForm {
	float	 version = 1.01f;
	uint8_t	 interpolate = 1;
	float	 time = 0.0f;
	float	 spinRate = 0.0f, spinRateVariance = 0.0f;
	float	 spinHeading = 0.0f, spinHeadingVariance = 0.0f;
	float	 spinPitch = 0.0f, spinPitchVariance = 0.0f;
	float	 gravityFactor = 0.0f;
	float	 windFactor = 0.0f;
	float	 extraForceFactor = 0.0f;
	float	 acceleration[3] = { 0.0f, 0.0f, 0.0f };
	float	 speedGain = 0.0f;
	float	 drag = 0.0f;
	uint8_t	 orbitFollowsVelocity = 1;
	float	 orbitHeading = 0.0f, orbitHeadingVariance = 0.0f;
	float	 orbitPitch = 0.0f, orbitPitchVariance = 0.0f;
	float	 orbitRadius = 0.5f, orbitRadiusVariance = 0.0f;
	float	 orbitSpeed = 1.0f, orbitSpeedVariance = 0.0f;
	float	 swayPeriod = 1.0f, swayPeriodVariance = 0.0f;
	float	 swayAmplitude = 1.0f, swayAmplitudeVariance = 0.0f;
	float	 swayAngle = 4.712389f, swayAngleVariance = 0.0f;
	float	 attractionStrength = 0.0f;
	float	 arrivalRadius = 0.1f;
	int32_t	 attractionTarget = -1;
	uint32_t orientationMode = 0;
	float	 wanderDistance = 0.0f;
	uint32_t wanderInterval = 250;
};

struct MotionForm {
	float					   version = 1.0f;
	uint32_t				   attachment = 0;
	uint32_t				   orbitMode = 0;
	uint32_t				   attractionMode = 0;
	uint32_t				   collisionResponse = 0;
	float					   initialHeading = 0.0f, initialHeadingVariance = 0.0f;
	float					   initialPitch = 0.0f, initialPitchVariance = 0.0f;
	float					   bounceDamping = 0.0f;
	float					   groundFriction = 0.0f;
	uint32_t				   bounceLimit = 5;
	uint8_t					   randomInitialSpin = 0;
	uint8_t					   inheritVelocity = 1;
	std::vector<MotionKeyForm> keys;
};

// The part every element definition starts with.
struct ElementForm {
	float		   version = 1.0f;
	std::u16string name;
	uint32_t	   lifetime = 1000;
	uint32_t	   lifetimeRange = 0;
	uint32_t	   action = 0;
	uint8_t		   stop = 0;
	uint8_t		   newSpin = 0;
	int32_t		   actions[16] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
	MotionForm	   motion;
};

struct ParticleKeyForm {
	float			  version = 1.0f;
	uint8_t			  flag = 1;
	uint8_t			  interpolate = 1;
	float			  time = 0.0f;
	uint32_t		  source = 0; // 0 the UV animation below, 1 a model
	uint32_t		  model = 0;
	float			  size[3] = { 0.25f, 0.25f, 1.0f };
	float			  sizeRange[3] = { 0.0f, 0.0f, 0.0f };
	uint32_t		  color = 0xFFFFFFFFu;
	uint8_t			  effectColor = 0;
	uint8_t			  additive = 0;
	float			  uvVersion = 3.0f;
	UVAnimationRecord uv;
};

struct ParticleForm {
	float						 version = 2.01f;
	uint8_t						 loop = 0;
	uint8_t						 randomSizePerKey = 0;
	uint8_t						 uniformSize = 0;
	ElementForm					 element;
	std::vector<ParticleKeyForm> keys;
};

struct TrailSegmentKeyForm {
	float	 version = 1.0f;
	uint8_t	 interpolate = 1;
	float	 time = 0.0f;
	float	 width = 0.5f;
	float	 widthRange = 0.0f;
	uint32_t color = 0xFFFFFFFFu;
	uint8_t	 effectColor = 0;
	uint8_t	 additive = 0;
};

struct TrailSegmentForm {
	float							 version = 1.0f;
	ElementForm						 element;
	std::vector<TrailSegmentKeyForm> keys;
};

struct TrailKeyForm {
	float			  version = 1.0f;
	uint8_t			  interpolate = 1;
	float			  time = 0.0f;
	uint8_t			  randomPick = 1;
	uint32_t		  segmentInterval = 100;
	float			  segmentSpeed = 0.0f;
	float			  segmentSpeedRange = 0.0f;
	uint32_t		  definitionCount = 0;
	int32_t			  definitions[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
	float			  uvVersion = 3.0f;
	UVAnimationRecord uv;
};

struct TrailForm {
	float					  version = 0.03f;
	uint32_t				  mode = 0;
	uint32_t				  segmentDirectionMode = 1;
	uint8_t					  continuous = 0;
	uint32_t				  sideCount = 2;
	uint8_t					  texturePerSegment = 0;
	uint8_t					  ownOrientation = 0;	// version 0.02 and 0.03
	uint8_t					  capInterpolation = 1; // version 0.03
	ElementForm				  element;
	std::vector<TrailKeyForm> keys;
};

struct LightKeyForm {
	float	version = 1.0f;
	uint8_t enabled = 1;
	uint8_t interpolate = 1;
	float	time = 0.0f;
	float	intensity = 1.0f;
	float	diffuse[3] = { 1.0f, 1.0f, 1.0f };
	float	specular[3] = { 0.0f, 0.0f, 0.0f };
	float	ambient[3] = { 0.0f, 0.0f, 0.0f };
	float	range = 10.0f;
	float	attenuation[3] = { 0.0f, 1.0f, 0.0f };
	float	innerCone = 0.19635f;
	float	outerCone = 0.3927f;
	float	falloff = 1.0f;
};

struct LightForm {
	float					  version = 1.0f;
	uint32_t				  lightType = 1;
	uint8_t					  loop = 1;
	ElementForm				  element;
	std::vector<LightKeyForm> keys;
};

struct EmitterKeyForm {
	float	 version = 1.0f;
	uint8_t	 emissionOn = 1;
	uint8_t	 interpolate = 1;
	float	 time = 0.0f;
	uint8_t	 randomPick = 1;
	uint32_t interval = 100;
	float	 speed = 5.0f, speedVariance = 0.0f;
	uint32_t spawnShape = 0;
	uint32_t directionMode = 0;
	uint8_t	 onEdge = 0;
	uint8_t	 evenlySpaced = 0;
	float	 lineLength = 1.0f;
	float	 radius = 0.5f;
	float	 height = 2.0f;
	float	 extents[3] = { 1.0f, 1.0f, 1.0f };
	float	 coneAngleZ = 0.0f;
	float	 coneAngleX = 0.0f;
	float	 circleRadius = 0.0f;
	float	 circleSpread = 0.5f;
	float	 circleHeight = 1.0f;
	int32_t	 directionPath = -1;
	float	 spinRate = 1.0f;
	float	 spinAxis[3] = { 0.0f, 0.0f, 1.0f };
	uint32_t definitionCount = 0;
	int32_t	 definitions[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
};

struct EmitterForm {
	float						version = 1.0f;
	std::u16string				name;
	int32_t						spawnedKind = -1;
	uint32_t					emissionMode = 1;
	uint32_t					lifetime = 1000;
	uint32_t					lifetimeRange = 0;
	uint32_t					count = 20;
	uint8_t						spinInWorldAxes = 0;
	std::vector<EmitterKeyForm> keys;
};

struct PathKeyForm {
	float	version = 1.0f;
	uint8_t interpolate = 1;
	float	time = 0.0f;
	float	position[3] = { 0.0f, 0.0f, 0.0f };
	float	rotation[4] = { 1.0f, 0.0f, 0.0f, 0.0f }; // w, x, y, z
};

struct PathEmitterForm {
	float					 version = 1.0f;
	int32_t					 spinMode = 0;
	EmitterForm				 emitter;
	float					 pathVersion = 1.0f;
	std::vector<PathKeyForm> path;
};

struct MovingEmitterForm {
	float		version = 1.0f;
	EmitterForm emitter;
	MotionForm	motion;
};

struct EffectForm {
	float						   version = 1.0f;
	uint32_t					   duration = 1000;
	uint32_t					   durationRange = 0;
	uint8_t						   looping = 0;
	std::vector<PathEmitterForm>   pathEmitters;
	std::vector<MovingEmitterForm> movingEmitters;
	std::vector<ParticleForm>	   particles;
	std::vector<TrailSegmentForm>  trailSegments;
	std::vector<TrailForm>		   trails;
	std::vector<LightForm>		   lights;
};

// The chunk header, the 40-byte header block, then the arrays: particles, trail segments, trails, lights,
// path emitters, moving emitters.
void				 WriteEffectDefinition( ByteSink &sink, const EffectForm &effect );
std::vector<uint8_t> EffectDefinitionBytes( const EffectForm &effect );

#endif
