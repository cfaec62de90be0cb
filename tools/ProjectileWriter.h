#ifndef TOOLS_PROJECTILEWRITER_H
#define TOOLS_PROJECTILEWRITER_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	Projectile definition writer: a "PROJ" chunk file of the form's version
	(1 to 6, in the layout of that version) from a plain form. The form's
	visual keys are written as they stand; without any, one version-1 key at
	time 0 when the form names a visual.

===============================================================================
*/

struct ProjectileMotionKeyForm {
	uint32_t timeMs = 0;
	int32_t	 type = 1; // 0 ballistic, 1 straight, 2 ground-following, 3 orbit, 4 homing
	float	 speed = 10.0f;
	float	 speedSpread = 0.0f;
	uint8_t	 useLaunchAngle = 0;
	float	 variation = 0.0f;
	uint32_t turnRate = 0;
};

// A transform key: spin about two axes, a base rotation (w, x, y, z), a base offset, swirl and wobble.
struct ProjectileTransformKeyForm {
	uint32_t timeMs = 0;
	uint8_t	 orientAlongPath = 0;
	float	 axisA[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
	float	 speedA = 0.0f;
	float	 axisAOther[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
	float	 speedASpread = 0.0f;
	float	 rotation[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
	float	 rotationSpread[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
	float	 axisB[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
	float	 speedB = 0.0f;
	float	 axisBOther[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
	float	 speedBSpread = 0.0f;
	float	 offset[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	float	 offsetOther[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	float	 swirlRadius = 0.0f, swirlRadiusSpread = 0.0f;
	int32_t	 swirlSpeed = 0, swirlSpeedSpread = 0;
	int32_t	 wobbleAngle = 0, wobbleAngleSpread = 0;
	float	 wobbleAmplitude = 0.0f, wobbleAmplitudeSpread = 0.0f;
	float	 wobbleWavelength = 0.0f, wobbleWavelengthSpread = 0.0f;
};

struct ProjectileVisualSlotForm {
	int32_t effect = -1;
	int32_t attachment = -1;
	uint8_t alwaysShown = 0; // written by key version 2
};

struct ProjectileVisualKeyForm {
	uint32_t							  timeMs = 0;
	uint32_t							  version = 2; // 1 or 2
	int32_t								  kind = -1;   // -1 none, 0 model, 1 effect
	int32_t								  id = -1;
	uint8_t								  alwaysShown = 0; // version 2, kind 1
	float								  scale = 1.0f;
	float								  scaleSpread = 0.0f;
	std::vector<ProjectileVisualSlotForm> slots; // any number; the reader keeps four
};

struct ProjectileImpactForm {
	int32_t				 surfaceKind = 0;
	int32_t				 commandKind = -1;
	std::vector<uint8_t> command;
	int32_t				 sound = -1;
	int32_t				 effect = -1;
	int32_t				 mark = -1;
	float				 fade[4] = {}; // delay, delay spread, length, length spread (seconds)
	uint8_t				 options[6] = { 0, 0, 1, 0, 0, 0 };
	int32_t				 response = 0; // 0 bounce, 1 skid, 2 stop, 3 scatter
	float				 parameters[6] = { 0.4f, 0.2f, 4.0f, 0.0f, 0.0f, 0.0f };
};

struct ProjectileEventForm {
	int32_t				 commandKind = -1;
	std::vector<uint8_t> command;
	int32_t				 trigger = 0; // 0 at a time, 1 periodic (whole seconds), 2 near the target (units)
	float				 base = 0.0f;
	float				 spread = 0.0f;
};

struct ProjectileDefinitionForm {
	int32_t									version = 6; // file version 1 to 6
	uint32_t								lifetimeMs = 4000;
	std::vector<ProjectileMotionKeyForm>	motionKeys;
	std::vector<ProjectileTransformKeyForm> transformKeys;
	std::vector<ProjectileVisualKeyForm>	visualKeys;
	int32_t									visualKind = -1; // without visual keys: -1 none, 0 model, 1 effect
	int32_t									visualId = -1;
	int32_t									shape = 0; // 0 sphere, 1 box, 2 point
	float									size[3] = {};
	uint8_t									atAttachment = 0;
	int32_t									attachment = -1;
	// collides with the ground, hits buildings, map objects, units, its target when passing, (unused)
	uint8_t									hitOptions[6] = { 1, 1, 1, 1, 0, 0 };
	uint32_t								impactsBase = 1;
	uint32_t								impactsSpread = 0;
	ProjectileImpactForm					defaultImpact;
	std::vector<ProjectileImpactForm>		impacts;
	std::vector<ProjectileEventForm>		events;
};

std::vector<uint8_t> WriteProjectileDefinition( const ProjectileDefinitionForm &form );

#endif
