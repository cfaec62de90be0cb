#ifndef EFFECTS_ENGINE_Q_EFFECTELEMENT_H
#define EFFECTS_ENGINE_Q_EFFECTELEMENT_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_ListSort.h"
#include "effects/engine/Q_ElementMotion.h"

class Q_Effect;
class Q_Emitter;
class Q_EffectElementDefinition;
struct Q_EffectBatch;

// One vertex of the effect render queue: world position, diffuse, second colour, texture coordinates.
struct Q_EffectVertex {
	float	 x, y, z;
	uint32_t diffuse;
	uint32_t specular;
	float	 u, v;
};
static_assert( sizeof( Q_EffectVertex ) == 28, "an effect vertex is 28 bytes" );

/*
===============================================================================

	Q_EffectElement

	The short-lived visible piece of a playing effect, spawned by an
	emitter from the pool of its kind and given back to it when it has
	finished. The base keeps what every kind shares: the owner effect and
	emitter, the motion state, the clock fields, the camera distance the
	render list is sorted by, and the definition record (owned by the
	effect definition).

	An element's action table can turn it into another element of its kind
	or into a moving emitter when it hits the ground or dies; the kinds
	decide which actions they take.

===============================================================================
*/

class Q_EffectElement {
public:
	enum type_t {
		TYPE_PARTICLE = 2,
		TYPE_TRAIL_SEGMENT = 3,
		TYPE_TRAIL = 4,
		TYPE_LIGHT = 5
	};
	enum action_t {
		ACTION_NONE,
		ACTION_IMPACT_BECOME,
		ACTION_FINISH_BECOME,
		ACTION_IMPACT_EMITTER,
		ACTION_FINISH_EMITTER
	};

	Q_EffectElement() = default;
	virtual ~Q_EffectElement() = default;
	Q_EffectElement( const Q_EffectElement & ) = delete;
	Q_EffectElement &operator=( const Q_EffectElement & ) = delete;

	virtual int		 GetType() const = 0;
	virtual void	 Update( uint32_t time ) = 0;
	// The life ends at end time; the base only sets finished.
	virtual void	 Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction );
	// A ground contact reported by the motion state; the base does nothing.
	virtual void	 Impact( uint32_t time, uint32_t impactTime, int32_t surface );
	// The element's part of the batch key (model flag, texture, address mode, tint, additive, depth write).
	virtual void	 GetRenderState( uint32_t time, Q_EffectBatch &key ) = 0;
	// This frame's vertices and indices; the indices count from first.
	virtual void	 WriteGeometry( Q_EffectVertex *vertices, uint16_t *indices, uint32_t first ) = 0;
	virtual void	 DrawModel( Q_EffectBatch &batch );
	virtual uint32_t GetVertexCount() const = 0;
	virtual uint32_t GetIndexCount() const = 0;
	virtual uint32_t GetPrimitiveCount() const = 0;

	// Entry 1 + surface of the action table (0..14), else or for -1 the default entry 0.
	static int32_t ActionIndex( const Q_EffectElementDefinition &definition, int32_t surface );

	Q_Effect		*GetEffect() const { return effect; }
	Q_Emitter		*GetEmitter() const { return parent; }
	Q_ElementMotion &GetMotion() { return motion; }
	bool			 IsFinished() const { return finished != 0; }
	uint32_t		 GetLifetime() const { return lifetime; }
	uint32_t		 GetStartTime() const { return startTime; }
	uint32_t		 GetLastUpdateTime() const { return lastUpdateTime; }
	float			 GetCameraDistance() const { return cameraDistance; }
	void			 SetCameraDistance( float d ) { cameraDistance = d; }

protected:
	// The lifetime roll: definition lifetime + a random integer of its range, times the effect's time
	// scale, truncated; then the motion state from the definition's motion record.
	void RollLifetime( const Q_EffectElementDefinition &definition, uint32_t time, bool resetMotion );

	Q_Effect						*effect = nullptr;
	Q_Emitter						*parent = nullptr;
	Q_ElementMotion					 motion;
	uint8_t							 finished = 1;
	uint32_t						 lifetime = 0;
	uint32_t						 startTime = 0;
	uint32_t						 lastUpdateTime = 0;
	float							 cameraDistance = 0.0f;
	const Q_EffectElementDefinition *definition = nullptr;
};

// The render list sorts elements by camera distance.
template <>
struct Q_SortKey<Q_EffectElement> {
	static constexpr bool HasKey = true;
	static float		  Get( const Q_EffectElement &e ) { return e.GetCameraDistance(); }
};

class Q_ParticleElement;
class Q_TrailSegmentElement;
class Q_TrailElement;
class Q_LightElement;
class Q_VectorSpline;

/*
===============================================================================

	Q_ElementPools

	The fixed pools of the four element kinds, built once by the effect
	system: taken from the front of a free list, given back to its end by
	type. A count of 0 is raised to 1. A trail given back returns its
	segments, a light element its engine light. The trails share one
	scratch spline (kind 1: one cardinal tangent a key).

===============================================================================
*/

class Q_ElementPools {
public:
	static void					  Init( uint32_t particles, uint32_t trailSegments, uint32_t trails, uint32_t lights );
	static void					  Kill();
	// The first free particle; null when none is free.
	static Q_ParticleElement	 *TakeParticle();
	static Q_TrailSegmentElement *TakeTrailSegment();
	static Q_TrailElement		 *TakeTrail();
	static Q_LightElement		 *TakeLight();
	// Back to the end of the free list of its type; null: nothing.
	static void					  Return( Q_EffectElement *element );
	// A particle back to the front (its initialisation was refused).
	static void					  ReturnFront( Q_ParticleElement *element );
	static uint32_t				  GetCount( int type );
	static uint32_t				  GetFreeCount( int type );
	static Q_VectorSpline		 &GetSpline();
};

#endif
