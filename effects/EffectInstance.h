#ifndef EFFECTS_EFFECTINSTANCE_H
#define EFFECTS_EFFECTINSTANCE_H

#include <cstdint>

#include "effects/engine/Q_Effect.h"
#include "world/BaseObject.h"

/*
===============================================================================

	EffectInstance

	The game's handle on one playing engine effect: a world object of kind 3
	so that the culler files it and says whether it is on screen, with the
	effect type it was made from, whether the manager releases it once its
	effect has played out, and an optional follow target (a unit by its drawn
	transform, or a projectile by its presentation transform) with an offset,
	a rotation and ground snapping while following.

	Everything here is presentation: steps may start effects but never read
	an instance.

===============================================================================
*/

class EffectInstance : public BaseObject {
public:
	EffectInstance();
	~EffectInstance() override;

	// Type stored, handle activated, effect stored, filed in the culler.
	void Init( int32_t effectType, HQEFFECT effectHandle, bool selfReleasing, bool inGroundGroup );
	// Out of the culler, handle released, every field back to its default.
	void Reset();

	void Start( uint32_t time );
	// Emitters stop; live elements play out.
	void Kill( uint32_t time );
	bool IsFinished() const;
	bool IsStopped() const;

	// x and y clamped 0.01 inside the level terrain; z and w kept.
	void SetPosition( const Q_Vector &v );
	void SetPositionXYZ( float x, float y, float z ) { SetPosition( Q_Vector( x, y, z, 1.0f ) ); }
	void SetRotation( const Q_Quaternion &q );
	void SetAlpha( float a );
	void SetTintAlpha( float a );
	void SetEffectScale( float s );

	// slot 0: z above 0 gives the effect's size and interval scale
	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector & ) override {}
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	// Only units resolve as follow targets; anything else is cleared at the next follow.
	void AttachToObject( const BaseObject *object );
	void AttachToProjectile( int32_t projectile );
	void SetFollowOffset( const Q_Vector &v );
	void SetFollowRotation( const Q_Quaternion &q );
	void SetGroundSnap( bool on ) { groundSnap = on ? 1 : 0; }
	void ClearFollow();
	// Moves onto the target; false when there is no effect or the target is gone (and on every later call
	// until a new target is attached, so the owner's next update still sees the loss).
	bool UpdateFollow();

	Q_Effect *GetEffect() const { return effect != nullptr ? Q_EffectGroup::Get( effect ) : nullptr; }
	HQEFFECT  GetEffectHandle() const { return effect; }
	int32_t	  GetType() const { return type; }
	bool	  IsSelfReleasing() const { return selfReleasing != 0; }
	void	  SetSelfReleasing( bool on ) { selfReleasing = on ? 1 : 0; }
	bool	  IsInGroundGroup() const { return groundGroup != 0; }
	bool	  IsFollowing() const { return !followedUnit.IsNone() || followedProjectile != -1; }
	bool	  HasGroundSnap() const { return groundSnap != 0; }

private:
	int32_t		 type;
	uint8_t		 selfReleasing;
	ObjectHandle followedUnit;
	int32_t		 followedProjectile;
	Q_Vector	 followOffset;
	uint8_t		 groundSnap;
	Q_Quaternion followRotation;
	HQEFFECT	 effect;
	uint8_t		 groundGroup;
	uint8_t		 targetLost;
};

#endif
