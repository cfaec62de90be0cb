#ifndef RENDER_TOOLSCRIPT_TOOLSCRIPTGAME_H
#define RENDER_TOOLSCRIPT_TOOLSCRIPTGAME_H

#include <cstdint>

#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_ModelInstance;

/*
===============================================================================

	ToolScriptGame

	Everything the tool-script handlers ask of the game, one operation per
	game call. The handlers sit below units, buildings, effects and audio,
	so they see game objects only as opaque pointers (the owner the model
	instance was given) and handles; the program installs an implementation
	that reaches the real subsystems, tests install a recording fake.

	Every operation has a neutral default (nothing found, nothing done), so
	an implementation binds only what exists and the rest plugs in as it
	lands. Without an installed game every handler returns at once.

	Effects, decals and projectiles are named by int32 ids, -1 for none.

===============================================================================
*/

enum ToolScriptOwnerKind : int32_t {
	TSOWNER_NONE = 0, // null, or a kind no handler takes
	TSOWNER_UNIT,
	TSOWNER_BUILDING,
	TSOWNER_MAP_OBJECT,
	TSOWNER_VISUAL_BUILDING,
	TSOWNER_VISUAL_OBJECT,
	TSOWNER_OTHER
};

// A proximity query's callback: (unit found, its slot, the query's user value); true stops the search.
typedef bool ( *ToolScriptUnitCallback )( void *unit, int32_t slot, int32_t user );

class ToolScriptGame {
public:
	virtual ~ToolScriptGame() = default;

	// owners and their models
	virtual ToolScriptOwnerKind GetOwnerKind( void * ) { return TSOWNER_NONE; }
	// A unit's, building's, visual building's or map object's own model instance.
	virtual Q_ModelInstance	   *GetModelInstance( void	  *) { return nullptr; }
	// The object a visual object is attached to; null when none.
	virtual void			   *GetParentObject( void				*) { return nullptr; }
	virtual bool				GetPosition( void *, Q_Vector				 &) { return false; }
	virtual bool				GetOrientation( void *, Q_Quaternion				&) { return false; }
	// The pair a unit keeps for drawing.
	virtual bool				GetDisplayedTransform( void *, Q_Vector &, Q_Quaternion				   &) { return false; }
	virtual bool				IsReleased( void				*) { return true; }
	virtual int32_t				GetHandle( void				*) { return -1; }
	// The class a unit or map object is hit as (the impact lookup's column).
	virtual int32_t				GetTargetClass( void			 *) { return -1; }

	// unit reads
	virtual int32_t	 GetUnitType( void	*) { return -1; }
	virtual int32_t	 GetUnitPlayer( void  *) { return -1; }
	virtual int32_t	 GetUnitAIGroup( void  *) { return -1; }
	virtual float	 GetUnitHealth( void	*) { return 0.0f; }
	virtual float	 GetUnitRadius( void	*) { return 0.0f; }
	virtual int32_t	 GetMeleeWeapon( void  *) { return -1; }
	virtual int32_t	 GetRangedWeapon( void	*) { return -1; }
	virtual int32_t	 GetMeleeHitEffect( void  *) { return -1; }
	virtual int32_t	 GetLaunchEffect( void	*) { return -1; }
	// melee: the melee weapon's; else by the attack mode, or the ranged weapon's when forced.
	virtual float	 GetAttackDamage( void *, bool /*melee*/, bool /*forced*/ ) { return 0.0f; }
	// Milliseconds since the unit's previous action; the timer starts again.
	virtual uint32_t RestartActionTimer( void * ) { return 0; }
	virtual bool	 HasGameplayEffect( void *, int32_t ) { return false; }
	virtual bool	 IsDead( void	  *) { return false; }
	virtual bool	 IsIncapacitated( void	   *) { return false; }
	virtual bool	 IsDeathStarting( void	   *) { return false; }
	virtual bool	 IsKnockbackImmune( void	 *) { return false; }
	virtual bool	 IsOnObstacle( void		*) { return false; }
	// The vertical launch speed of the unit's flight record.
	virtual float	 GetLaunchSpeedZ( void	  *) { return 0.0f; }
	virtual bool	 GetBoneWorldPosition( void *, int32_t, Q_Vector	 &) { return false; }
	virtual bool	 GetBoneWorldOrientation( void *, int32_t, Q_Quaternion		&) { return false; }
	// The first bone whose mask has a bit of mask, current transform.
	virtual bool	 GetBoneWorldPositionByMask( void *, uint32_t, Q_Vector		&) { return false; }
	virtual bool	 GetBoneWorldOrientationByMask( void *, uint32_t, Q_Quaternion	   &) { return false; }

	// unit state, suborder and order
	// The current suborder's type and the handle it targets (unit, object or building); false without one.
	virtual bool	GetCurrentSuborder( void *, int32_t &, int32_t	  &) { return false; }
	virtual void	FinishSuborder( void	*) {}
	virtual int32_t GetCurrentOrderType( void * ) { return -1; }
	virtual bool	GetOrderMatrix( void *, Q_Matrix	&) { return false; }
	virtual bool	IsAttackingPoint( void	  *) { return false; }
	virtual bool	GetTargetPoint( void *, Q_Vector	&) { return false; }
	virtual void   *GetFirstTarget( void   *) { return nullptr; }
	virtual int32_t GetTargetCount( void * ) { return 0; }
	virtual void   *GetTarget( void *, int32_t ) { return nullptr; }
	virtual void	BeginDeathEffect( void	  *) {}
	virtual void	EnterCorpseState( void	  *) {}
	virtual void	BeginDying( void	*) {}
	virtual void	EnterDeadState( void	*) {}
	virtual void   *GetUnitByHandle( int32_t ) { return nullptr; }
	virtual void   *GetObjectByHandle( int32_t ) { return nullptr; }
	virtual void   *GetBuildingByHandle( int32_t ) { return nullptr; }
	virtual void   *GetUnitBySlot( int32_t ) { return nullptr; }

	// unit changes
	virtual void ApplyUnitDamage( void * /*attacker*/, void * /*target*/, float, uint32_t, int32_t /*weapon*/ ) {}
	virtual void ApplyObjectDamage( void *, void *, float, uint32_t, int32_t ) {}
	virtual void ApplyBuildingDamage( void *, void *, float, uint32_t, const Q_Vector &, const Q_Quaternion &, int32_t ) {}
	virtual void ApplyAreaDamage( void *, const Q_Vector &, float, int32_t /*weapon*/, uint32_t /*elapsed*/ ) {}
	virtual void KnockBack( void *, const Q_Vector & /*source*/, float /*range*/, float /*angle*/, bool ) {}
	virtual void Drown( void * ) {}
	// Speed lock cleared, both speed factors 1.0, the speed applied again.
	virtual void ResetAnimationSpeed( void * ) {}
	virtual void SetLanded( void * ) {}
	virtual void SetLoopSound( void *, bool ) {}
	// Units of the rectangle (left, top, right, bottom) through the unit proximity index.
	virtual void QueryUnits( float, float, float, float, ToolScriptUnitCallback, int32_t ) {}

	// projectiles, buildings, catapults, events, passages, weather
	virtual int32_t LaunchProjectile( int32_t /*weapon*/, const Q_Vector & /*target*/, const Q_Vector & /*start*/,
									  int32_t /*player*/, void * /*unit*/, float, uint32_t, bool /*alternative*/ ) {
		return -1;
	}
	virtual int32_t LaunchProjectileAtTarget( int32_t, void * /*target*/, const Q_Vector &, int32_t, void *, float, uint32_t,
											  bool ) {
		return -1;
	}
	virtual void  ClearProjectileTargets( int32_t ) {}
	virtual void  AddProjectileTarget( int32_t, int32_t /*handle*/ ) {}
	virtual void *CreateBuilding( int32_t /*type*/, int32_t /*player*/, const Q_Vector &, const Q_Quaternion &,
								  int32_t /*slot*/, bool ) {
		return nullptr;
	}
	virtual void SetBuildingAIGroup( void *, int32_t ) {}
	virtual void AddBuildingCorruption( void *, int32_t ) {}
	virtual bool IsBuildingDead( void * ) { return true; }
	virtual void FireCatapultFromBone( void *, int32_t ) {}
	// A catapult shot's position and the value it carries for its impact.
	virtual bool GetCatapultShot( void *, Q_Vector &, int32_t & ) { return false; }
	virtual void CatapultLargeImpact( const Q_Vector &, int32_t ) {}
	virtual void CatapultMediumImpact( const Q_Vector &, int32_t ) {}
	virtual void CatapultSmallImpact( const Q_Vector &, int32_t ) {}
	// The game-event queue: kind 4 is the catapult's delayed impact blast.
	virtual void AddPositionEvent( uint32_t /*time*/, int32_t /*kind*/, const Q_Vector &, int32_t ) {}
	// The passage named by the map object's obstacle record; nothing without one.
	virtual void SetPassageActive( void *, bool ) {}
	// Units on the map object's obstacle within radius of the point start falling; nothing without an obstacle.
	virtual void DropUnitsFromObstacle( void *, const Q_Vector &, float ) {}
	virtual void AddWindShockwave( const Q_Vector &, float, float, float ) {}

	// gameplay-effect notifications
	virtual void NotifyUnitEvent( void *, int32_t ) {}
	virtual void NotifyMeleeHitBegin( void * ) {}
	virtual void NotifyMeleeHitEnd( void * ) {}

	// effects, decals, sounds, voices
	virtual void	PlayEffect( int32_t /*type*/, const Q_Vector &, const Q_Quaternion	  &) {}
	virtual void	PlayEffectAt( int32_t, const Q_Vector	 &) {}
	virtual int32_t CreateEffect( int32_t ) { return -1; }
	// The effect rides on the object and releases itself when its engine effect ends.
	virtual void	AttachEffect( int32_t, void	   *) {}
	virtual void	SetEffectPosition( int32_t, const Q_Vector	  &) {}
	virtual void	FollowProjectile( int32_t /*effect*/, int32_t /*projectile*/ ) {}
	virtual int32_t CreateDecal( uint32_t /*time*/, int32_t /*type*/ ) { return -1; }
	virtual void	MoveDecal( int32_t, const Q_Vector &, float /*angle*/ ) {}
	// The impact decal's look: opacity (with variance), no fade-in or scale delays, end sizes.
	virtual void	SetDecalLook( int32_t, float /*opacity*/, float /*variance*/, float /*endX*/, float /*endY*/ ) {}
	virtual bool	IsSoundFlagged( int32_t ) { return false; }
	// (sound, position, user value, volume (-1: the definition's), min distance, max distance)
	virtual void	PlaySound3D( int32_t, const Q_Vector &, int32_t, float, float, float ) {}
	virtual void	PlaySound( int32_t, float /*volume*/, int32_t /*user*/ ) {}
	virtual void	PlayUnitResponse3D( int32_t /*event*/, int32_t /*unit type*/, const Q_Vector	&) {}

	// the local player's view
	virtual bool IsUnitVisibleToLocal( void * ) { return false; }
	virtual bool IsPointVisibleToLocal( float, float ) { return false; }
	virtual bool ProjectToScreen( const Q_Vector &, float &, float & ) { return false; }
	virtual void GetRenderAreaSize( float &width, float &height ) { width = height = 0.0f; }
	virtual bool IsScriptCameraActive() { return false; }
	virtual bool GetCameraTarget( bool /*script*/, Q_Vector & ) { return false; }
	virtual void StartCameraJitter( bool /*script*/, float /*duration*/, int32_t /*mode*/, float /*magnitude*/ ) {}

	// terrain, water and time
	virtual uint32_t GetGameTime() { return 0; }
	virtual int32_t	 GetSurfaceTypeAt( float, float ) { return 0; }
	virtual float	 GetTerrainHeight( float, float ) { return 0.0f; }
	// The walkable surface's height under the point (terrain or mesh), layer 0.
	virtual float	 GetSurfaceHeight( const Q_Vector &p ) { return p.z; }
	virtual bool	 IsUnderWater( float, float ) { return false; }
	virtual float	 GetWaterDepth( float, float ) { return 0.0f; }
	virtual void	 SplashWater( float, float, float /*size*/, float /*strength*/, bool /*forced*/ ) {}
	virtual bool	 IsWalkablePoint( const Q_Vector	 &) { return true; }

	// The unit manager's lookups: a row of table 84 for (strike class, target class), of table 87 for
	// (unit type, surface); -1 for none. Called only with indexes inside 18 x 16 and 80 x 7.
	virtual int32_t GetImpact( int32_t, int32_t ) { return -1; }
	virtual int32_t GetSurfaceEffect( int32_t, int32_t ) { return -1; }
};

// The installed game; null (the default) makes every handler return at once.
void			SetToolScriptGame( ToolScriptGame *game );
ToolScriptGame *GetToolScriptGame();

#endif
