#ifndef EFFECTS_ENGINE_Q_EMITTER_H
#define EFFECTS_ENGINE_Q_EMITTER_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_EffectRecords.h"
#include "effects/engine/Q_ElementMotion.h"

class Q_Effect;
class Q_EffectElement;

/*
===============================================================================

	Q_Emitter

	The part of a playing effect that spawns elements over time, following
	one emitter definition: its emission track says, as a function of the
	emitter's own time, whether it emits, how often, what, from where, in
	which direction and how fast. A path emitter follows its definition's
	path relative to the effect; a moving emitter flies like an element.
	Both come from fixed pools (Q_EmitterPools) and never allocate.

	An emission track without keys, or an interval of 0, never moves the
	next emission on: the loop of an update then ends. A duration of 0
	evaluates the keys at t = 1.

===============================================================================
*/

class Q_Emitter {
public:
	static constexpr uint32_t FRAME_SLOTS = 8;

	Q_Emitter();
	virtual ~Q_Emitter();
	Q_Emitter( const Q_Emitter & ) = delete;
	Q_Emitter &operator=( const Q_Emitter & ) = delete;

	virtual int32_t			   GetSpawnedKind() const;
	virtual void			   GetPosition( Q_Vector &out ) const = 0;
	const Q_EmitterDefinition *GetDefinition() const { return definition; }
	virtual bool			   IsPathEmitter() const = 0;
	virtual void			   Advance( uint32_t time ) = 0;
	virtual void			   GetOffset( uint32_t time, Q_Vector &out ) = 0;
	virtual void			   GetRotation( uint32_t time, Q_Quaternion &out ) = 0;
	// The spin turn of the emission: the angle returned, its axis written.
	virtual float			   GetSpin( uint32_t time, float angle, Q_Vector &axis ) = 0;
	virtual void			   GetVelocity( Q_Vector &out ) const = 0;
	// Back to the pooled state: elements returned, definition null.
	virtual void			   Reset() = 0;

	void ResetState();
	// Binds the definition at time for the effect, with a rolled duration.
	void Init( const Q_EmitterDefinition *definition, uint32_t time, Q_Effect *effect );
	void Restart( uint32_t time );
	void Update( uint32_t now );
	void Stop( uint32_t time );
	// Every element finished at time (allowAction passed on) and returned; the list emptied.
	void Kill( uint32_t time, bool allowAction );
	void GetEffectPosition( Q_Vector &out ) const;

	void	 FirstEmissionTime();
	void	 AdvanceEmissionTime();
	void	 AdvanceSpin( uint32_t from );
	void	 EmitElement( uint32_t time );
	void	 EmitTrail( uint32_t time, const Q_TrailDefinition *definition );
	void	 EmitLight( uint32_t time, const Q_LightElementDefinition *definition );
	void	 PlaceElement( uint32_t time, const Q_EffectElementDefinition &definition, Q_EffectElement &element );
	void	 SpawnMovingEmitter( uint32_t time );
	// The definition index of the spawned kind the key at time picks; -1 for none. slot gets the list slot.
	int32_t	 PickDefinition( uint32_t time, uint32_t &slot );
	Q_Vector GetSpawnOffset( uint32_t time );
	Q_Vector GetInitialVelocity( uint32_t time, const Q_ElementMotion &motion );
	// The spawned thing's placement: unless it follows turned, its spawn offset turned by the emitter's rotation and
	// spin in the effect's frame (emission orientation), and its own orientation turned by the emitter's rotation.
	void	 PlaceSpawned( uint32_t time, uint32_t attachment, const Q_Vector &spawn, const Q_Vector &origin, Q_ElementMotion &m );

	Q_Effect				*GetEffect() const { return effect; }
	bool					 IsEmitting() const { return emitting != 0; }
	bool					 IsFinished() const { return finished != 0; }
	int32_t					 GetDuration() const { return duration; }
	uint32_t				 GetStartTime() const { return startTime; }
	uint32_t				 GetNextEmission() const { return nextEmission; }
	uint32_t				 GetLastUpdate() const { return lastUpdate; }
	float					 GetSpinAngle() const { return spinAngle; }
	uint32_t				 GetElementCount() const { return elements.GetCount(); }
	const Q_Vector			&GetPathOffset() const { return offset; }
	const Q_Quaternion		&GetPathRotation() const { return rotation; }
	Q_List<Q_EffectElement> &GetElements() { return elements; }

	// Set by the effect when it starts the emitter.
	void SetTimes( uint32_t start ) {
		startTime = start;
		lastUpdate = start;
	}

protected:
	friend class Q_Effect;

	// The emission key at the emitter time (blended copy when it interpolates); false for none.
	bool	 EmissionKey( uint32_t time, Q_EmitterKey &out, bool sameShape, bool sameDirection );
	float	 KeyTime( uint32_t time ) const;
	void	 ReturnElements();
	uint32_t FrameCounter( uint32_t slot, uint32_t frames );

	Q_Effect				  *effect;
	uint8_t					   emitting;
	uint8_t					   finished;
	int32_t					   duration;
	uint32_t				   startTime;
	uint32_t				   stopTime;
	uint32_t				   lastUpdate;
	uint32_t				   nextEmission;
	float					   spinAngle;
	uint32_t				   pickCounter;
	uint32_t				   shapeCounter;
	Q_Vector				   offset;
	Q_Quaternion			   rotation;
	uint32_t				   frameCounters[FRAME_SLOTS];
	Q_List<Q_EffectElement>	   elements;
	const Q_EmitterDefinition *definition;
	uint32_t				   creationTime;
};

class Q_PathEmitter : public Q_Emitter {
public:
	Q_PathEmitter() { Reset(); }
	~Q_PathEmitter() override;

	void  GetPosition( Q_Vector &out ) const override;
	bool  IsPathEmitter() const override { return true; }
	void  Advance( uint32_t time ) override;
	void  GetOffset( uint32_t time, Q_Vector &out ) override;
	void  GetRotation( uint32_t time, Q_Quaternion &out ) override;
	float GetSpin( uint32_t time, float angle, Q_Vector &axis ) override;
	void  GetVelocity( Q_Vector &out ) const override { out.Set( 0.0f, 0.0f, 0.0f ); }
	void  Reset() override;

	const Q_PathEmitterDefinition *GetPathDefinition() const { return static_cast<const Q_PathEmitterDefinition *>( definition ); }
	// The path time of the effect's duration (1 for a duration of 0).
	float						   PathTime( uint32_t time ) const;
};

class Q_MovingEmitter : public Q_Emitter {
public:
	Q_MovingEmitter() { Reset(); }
	~Q_MovingEmitter() override;

	void  InitMoving( const Q_MovingEmitterDefinition *definition, uint32_t time, Q_Effect *effect );
	void  GetPosition( Q_Vector &out ) const override { out = motion.worldPosition; }
	bool  IsPathEmitter() const override { return false; }
	void  Advance( uint32_t time ) override;
	void  GetOffset( uint32_t time, Q_Vector &out ) override;
	void  GetRotation( uint32_t time, Q_Quaternion &out ) override;
	float GetSpin( uint32_t time, float angle, Q_Vector &axis ) override;
	void  GetVelocity( Q_Vector &out ) const override { out = motion.velocity; }
	void  Reset() override;

	Q_ElementMotion motion;
};

/*
===============================================================================

	Q_EmitterPools

	The path and moving emitter pools; nothing is built unless both counts
	are above 0.

===============================================================================
*/

class Q_EmitterPools {
public:
	static void				Init( uint32_t pathEmitters, uint32_t movingEmitters );
	static void				Kill();
	static Q_PathEmitter   *TakePath();
	static Q_MovingEmitter *TakeMoving();
	// Reset and back to the end of its pool's free list.
	static void				Return( Q_Emitter *emitter );
	static uint32_t			GetFreePathCount();
	static uint32_t			GetFreeMovingCount();
};

#endif
