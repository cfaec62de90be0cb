#ifndef EFFECTS_ENGINE_Q_EFFECTRECORDS_H
#define EFFECTS_ENGINE_Q_EFFECTRECORDS_H

#include <cstdint>
#include <memory>

#include "base/Q_FixedString.h"
#include "effects/engine/Q_EffectKeys.h"
#include "effects/engine/Q_KeyframeTrack.h"

/*
===============================================================================

	Effect definition records

	The emitter and element definitions of an effect definition. Each
	record owns its key array and a track over it (length 1.0, as many
	nodes as keys were read); the track is built once when the file is
	read and only looked up afterwards. Clear frees the keys, empties the
	track and restores the start values.

===============================================================================
*/

// A record's keys and the track that orders them.
template <class KEY>
struct Q_KeyArray {
	std::unique_ptr<KEY[]> keys;
	uint32_t			   count = 0;
	Q_KeyframeTrack		   track;

	// Room for n keys (their start values) and a track of n nodes.
	void Allocate( uint32_t n ) {
		keys.reset( n > 0 ? new KEY[n] : nullptr );
		count = n;
		track.Reset( 1.0f, n, 0 );
	}
	void Clear() {
		track.Reset( 1.0f, 0, 0 );
		keys.reset();
		count = 0;
	}
	// Files every key under its time; a time equal to an earlier one stays out of the track.
	void FileKeys() {
		for ( uint32_t i = 0; i < count; i++ ) {
			track.Insert( &keys[i], keys[i].time );
		}
	}
	KEY *At( uint32_t i ) const { return i < count ? &keys[i] : nullptr; }
};

typedef Q_FixedString<31> Q_EffectName;

class Q_MotionDefinition {
public:
	enum attachment_t {
		ATTACH_FREE,
		ATTACH_FOLLOW,
		ATTACH_FOLLOW_TURNED
	};

	uint32_t				attachment = ATTACH_FREE;
	uint32_t				orbitMode = 0;		   // 0 none, 1 circling, 2 swaying
	uint32_t				attractionMode = 0;	   // 0 none, 1 .. 4 (towards the emitter, a path or the target)
	uint32_t				collisionResponse = 0; // 0 none, 1 .. 7
	float					initialHeading = 0.0f, initialHeadingVariance = 0.0f;
	float					initialPitch = 0.0f, initialPitchVariance = 0.0f;
	float					bounceDamping = 0.0f;
	float					groundFriction = 0.0f;
	uint32_t				bounceLimit = 5;
	uint8_t					randomInitialSpin = 0;
	uint8_t					inheritVelocity = 1;
	Q_KeyArray<Q_MotionKey> keys;

	void Clear();
};

// The part every element definition starts with.
class Q_EffectElementDefinition {
public:
	static constexpr uint32_t ACTIONS = 16;

	Q_EffectName	   name;
	uint32_t		   lifetime = 1000; // ms
	uint32_t		   lifetimeRange = 0;
	Q_MotionDefinition motion;
	uint32_t		   action = 0;
	uint8_t			   stop = 0;
	uint8_t			   newSpin = 0;
	int32_t			   actions[ACTIONS] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };

	// The common part back to its start values.
	void ClearElement();
};

class Q_ParticleDefinition : public Q_EffectElementDefinition {
public:
	uint8_t					  loop = 0;
	uint8_t					  randomSizePerKey = 0;
	uint8_t					  uniformSize = 0;
	Q_KeyArray<Q_ParticleKey> keys;

	void Clear();
};

class Q_TrailSegmentDefinition : public Q_EffectElementDefinition {
public:
	Q_KeyArray<Q_TrailSegmentKey> keys;

	void Clear();
};

class Q_TrailDefinition : public Q_EffectElementDefinition {
public:
	uint32_t			   mode = 0;
	uint32_t			   segmentDirectionMode = 1;
	uint8_t				   continuous = 0;
	uint32_t			   sideCount = 2;
	uint8_t				   texturePerSegment = 0;
	uint8_t				   ownOrientation = 0;
	uint8_t				   capInterpolation = 1;
	Q_KeyArray<Q_TrailKey> keys;

	void Clear();
};

class Q_LightElementDefinition : public Q_EffectElementDefinition {
public:
	enum lightType_t {
		LIGHT_POINT = 1,
		LIGHT_SPOT = 2,
		LIGHT_DIRECTIONAL = 3
	};

	uint32_t			   lightType = LIGHT_POINT;
	uint8_t				   loop = 1;
	Q_KeyArray<Q_LightKey> keys;

	void Clear();
};

class Q_PathDefinition {
public:
	Q_KeyArray<Q_PathKey> keys;

	// Position and rotation at a normalised time: interpolated towards the next key when the current key
	// interpolates; nothing written and false when no key is current.
	bool Evaluate( float time, Q_Vector &position, Q_Quaternion &rotation );
};

// What emitters are made from; a path emitter follows its path, a moving emitter moves like an element.
class Q_EmitterDefinition {
public:
	enum spawnedKind_t {
		SPAWN_MOVING_EMITTERS = 1,
		SPAWN_PARTICLES = 2,
		SPAWN_TRAILS = 4,
		SPAWN_LIGHTS = 5
	};
	enum emissionMode_t {
		EMIT_CONTINUOUS,
		EMIT_TIMED,
		EMIT_BURST,
		EMIT_KEEP_COUNT
	};

	virtual ~Q_EmitterDefinition() = default;
	virtual bool	HasPath() const = 0;
	virtual void	SetSpinMode( int32_t mode ) = 0;
	virtual int32_t GetSpinMode() const = 0;
	virtual void	Reserved() {}

	Q_EffectName			 name;
	int32_t					 spawnedKind = -1;
	int32_t					 emissionMode = EMIT_TIMED;
	uint32_t				 lifetime = 1000; // ms
	uint32_t				 lifetimeRange = 0;
	uint32_t				 count = 20; // live-element limit, burst size, kept population
	bool					 spinInWorldAxes = false;
	Q_KeyArray<Q_EmitterKey> keys;

protected:
	void ClearEmitter();
};

class Q_PathEmitterDefinition : public Q_EmitterDefinition {
public:
	enum spinMode_t {
		SPIN_NONE = 0,
		SPIN_REVERSED = 1 // other values: forward
	};

	bool	HasPath() const override { return true; }
	void	SetSpinMode( int32_t mode ) override { spinMode = mode; }
	int32_t GetSpinMode() const override { return spinMode; }
	void	Clear();

	int32_t			 spinMode = SPIN_NONE;
	Q_PathDefinition path;
};

class Q_MovingEmitterDefinition : public Q_EmitterDefinition {
public:
	bool	HasPath() const override { return false; }
	void	SetSpinMode( int32_t ) override {}
	int32_t GetSpinMode() const override { return 0; }
	void	Clear();

	Q_MotionDefinition motion;
};

#endif
