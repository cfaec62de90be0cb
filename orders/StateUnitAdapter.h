#ifndef ORDERS_STATEUNITADAPTER_H
#define ORDERS_STATEUNITADAPTER_H

#include "orders/StateUnitInterface.h"

/*
===============================================================================

	StateUnitAdapter

	The special states' view of units over the real unit records, the level
	terrain and water, the static obstacles, the path manager and the rules
	rows. What no built subsystem answers yet answers none: attacker lists,
	the death bookkeeping and the hold-pose flag of gameplay effects; the map
	objects block a throw through the placement services' collision boxes.
	The airborne and throw-animation flags are kept per unit slot here.

===============================================================================
*/

// Database values the special states read, in one place: the row and field of each.
namespace StateRulesValues {
// Game constants (table 31, row 0): corpse time field 52, ambush radius 56, fall factor 58, cheer radius 62,
// minimum group 53, maximum cheer count 54, big group 55, group-size thresholds 59 to 61, voice floor 63,
// sound floor 65.
int32_t GetCorpseTimeSeconds();
float	GetAmbushRadius();
float	GetFallFactor();
void	GetCheerRules( CheerRules &out );
// Sides (table 19): cheer delay base field 52, spread 53, sound 54; false without the row.
bool	GetSideCheer( int32_t side, SideCheer &out );
// Unit types (table 0): death effect field 81 (-1 none), group sounds fields 82 to 85.
int32_t GetDeathEffect( int32_t unitType );
void	GetGroupSounds( int32_t unitType, int32_t out[4] );
} // namespace StateRulesValues

class StateUnitAdapter : public StateUnitInterface {
public:
	int32_t MapAnimation( const Unit *unit, int32_t animation ) override;
	void	SetAnimationProgress( Unit *unit, float fraction ) override;
	void	PauseAnimation( Unit *unit, bool paused ) override;
	void	RestartAnimationAt( Unit *unit, uint32_t time ) override;
	float	GetAnimationLength( const Unit *unit ) override;
	bool	GetAnimationEventValue( const Unit *unit, int32_t kind, float &out ) override;
	void	GetAnimationRootDisplacement( const Unit *unit, Q_Vector &out ) override;
	void	SetAnimationSpeed( Unit *unit, float speed ) override;
	void	UpdateMeshPose( Unit *unit ) override;
	void	SetTintAlpha( Unit *unit, float alpha ) override;
	bool	GetFlaggedBoneOffset( const Unit *unit, uint32_t mask, Q_Vector &out ) override;

	void	 GetOrientation( const Unit *unit, Q_Quaternion &out ) override;
	void	 TurnTowardPoint( Unit *unit, const Q_Vector &point ) override;
	void	 SetPosition( Unit *unit, const Q_Vector &point ) override;
	void	 SetScale( Unit *unit, float uniform ) override;
	float	 GetHealth( const Unit *unit ) override;
	float	 GetMaxHealth( const Unit *unit ) override;
	void	 Kill( Unit *unit ) override;
	void	 OnDeath( Unit *unit ) override;
	void	 DeleteUnit( Unit *unit ) override;
	bool	 IsReleased( const Unit *unit ) override;
	bool	 IsPassive( const Unit *unit ) override;
	bool	 IsHoldingPose( const Unit *unit ) override;
	int32_t	 GetUnitType( const Unit *unit ) override;
	int32_t	 GetDeathEffect( const Unit *unit ) override;
	void	 MarkSummonTime( Unit *unit ) override;
	void	 MarkRemovalTime( Unit *unit ) override;
	uint32_t RestartActionTimer( Unit *unit ) override;

	void ClearMeleeAttackers( Unit *unit ) override;
	void ClearRangedAttackers( Unit *unit ) override;
	void ClearCombatLinks( Unit *unit ) override;
	void MarkUnitSightDirty( int32_t player ) override;

	void	 SetAirborne( Unit *unit, bool airborne ) override;
	void	 SetGrounded( Unit *unit, bool grounded ) override;
	void	 SetThrowAnimation( Unit *unit, bool on ) override;
	void	 SetThrowAnimationSpeed( Unit *unit, float factor ) override;
	void	 StartThrow( Unit *unit, const Q_Vector &velocity, uint32_t durationMs, uint32_t start ) override;
	void	 StartFall( Unit *unit, const Q_Vector &velocity, uint32_t start ) override;
	float	 GetFlightDuration( const Unit *unit ) override;
	uint32_t GetFlightTimeLeft( const Unit *unit ) override;
	void	 UpdateHeightFromArc( Unit *unit ) override;
	void	 ResetArc( Unit *unit ) override;
	void	 ClearDisplacement( Unit *unit ) override;
	void	 StartDisplacement( Unit *unit, const Q_Vector &displacement, uint32_t start, uint32_t durationMs ) override;
	void	 ClearRotationBlend( Unit *unit ) override;
	void	 StartRotationBlend( Unit *unit, const Q_Vector &axis, float angle, uint32_t start, uint32_t durationMs ) override;

	void	GetMapSize( float &width, float &depth ) override;
	float	GetTerrainHeightAndNormal( float x, float y, Q_Vector &normal ) override;
	float	GetSurfaceHeight( const Unit *unit, const Q_Vector &point ) override;
	bool	IsUnderWater( float x, float y ) override;
	float	GetWaterDepth( float x, float y ) override;
	bool	IsPointWalkable( const Unit *unit, const Q_Vector &point ) override;
	bool	IsCellWalkable( const Unit *unit, const Q_Vector &point ) override;
	bool	CanFindPath( Unit *unit, const Q_Vector &from, const Q_Vector &to ) override;
	bool	IsBlockedByObject( Unit *unit, const Q_Vector &point ) override;
	bool	GetStandingSurface( const Unit *unit, float x, float y, float &height, Q_Vector &up ) override;
	int32_t FindObstacleUnder( const Unit *unit, const Q_Vector &point, float tolerance, float &surface ) override;
	void	SetObstacleLinks( Unit *unit, int32_t obstacle ) override;
	void	SetOnObstacle( Unit *unit, bool on ) override;

	int32_t GetCorpseTimeSeconds() override;
	float	GetAmbushRadius() override;
	float	GetFallFactor() override;
	void	GetCheerRules( CheerRules &out ) override;
	bool	GetSideCheer( int32_t player, SideCheer &out ) override;
	void	GetGroupSounds( int32_t unitType, int32_t out[4] ) override;

	bool	 TryCheer( Unit *unit ) override;
	bool	 IsCheerPending( const Unit *unit ) override;
	void	 ClearCheerPending( Unit *unit ) override;
	uint32_t GetCheerCount( const Unit *unit ) override;

	// The per-slot flags, for tests and the unit's presentation.
	bool  IsAirborne( const Unit *unit ) const;
	bool  IsThrowAnimationOn( const Unit *unit ) const;
	float GetThrowAnimationSpeed( const Unit *unit ) const;
	void  ResetFlags();
};

extern StateUnitAdapter g_StateUnitAdapter;

// Puts g_StateUnitAdapter in g_StateUnits, registers the special-state handlers and the unit core's
// scripted-animation entry; Uninstall undoes it.
void InstallStateUnitAdapter();
void UninstallStateUnitAdapter();

#endif
