#ifndef ORDERS_STATEUNITINTERFACE_H
#define ORDERS_STATEUNITINTERFACE_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Unit;

/*
===============================================================================

	StateUnitInterface

	What the special behaviour states (summoning, dying, stuns, knock-back
	and falls, the creature states, the group cheer) ask of units and their
	world beyond OrderUnitInterface: the unit core's adapter fills
	g_StateUnits, tests a fake. Animation ids are the game's (0 to 99).

===============================================================================
*/

// The rules' values of the group cheer.
struct CheerRules {
	int32_t minimumGroupSize = 0;
	float	groupRadius = 0.0f;
	int32_t maximumCheerCount = 1;
	float	voiceVolumeFloor = 0.0f;
	float	soundVolumeFloor = 0.0f;
	int32_t bigGroupThreshold = 0;
	int32_t groupSizeThresholds[3] = { 0, 0, 0 };
};

// A side's cheer values.
struct SideCheer {
	int32_t delayBase = 0;
	int32_t delaySpread = 0;
	int32_t sound = -1;
};

class StateUnitInterface {
public:
	virtual ~StateUnitInterface() = default;

	// Animation.
	virtual int32_t MapAnimation( const Unit *unit, int32_t animation ) = 0;
	virtual void	SetAnimationProgress( Unit *unit, float fraction ) = 0;
	virtual void	PauseAnimation( Unit *unit, bool paused ) = 0;
	virtual void	RestartAnimationAt( Unit *unit, uint32_t time ) = 0;
	// The current animation's length in seconds.
	virtual float	GetAnimationLength( const Unit *unit ) = 0;
	// A value of the current animation's events (kind 1: the settle fraction); false when none.
	virtual bool	GetAnimationEventValue( const Unit *unit, int32_t kind, float &out ) = 0;
	// The current animation's root displacement in the unit's own frame.
	virtual void	GetAnimationRootDisplacement( const Unit *unit, Q_Vector &out ) = 0;
	virtual void	SetAnimationSpeed( Unit *unit, float speed ) = 0;
	virtual void	UpdateMeshPose( Unit *unit ) = 0;
	virtual void	SetTintAlpha( Unit *unit, float alpha ) = 0;
	// The model-space offset of the model's first bone flagged with mask, scaled; false when none.
	virtual bool	GetFlaggedBoneOffset( const Unit *unit, uint32_t mask, Q_Vector &out ) = 0;

	// Body.
	virtual void	 GetOrientation( const Unit *unit, Q_Quaternion &out ) = 0;
	virtual void	 TurnTowardPoint( Unit *unit, const Q_Vector &point ) = 0;
	// Moves the unit (clamped to the map); also its previous and interpolation positions.
	virtual void	 SetPosition( Unit *unit, const Q_Vector &point ) = 0;
	virtual void	 SetScale( Unit *unit, float uniform ) = 0;
	virtual float	 GetHealth( const Unit *unit ) = 0;
	virtual float	 GetMaxHealth( const Unit *unit ) = 0;
	virtual void	 Kill( Unit *unit ) = 0;
	virtual void	 OnDeath( Unit *unit ) = 0;
	virtual void	 DeleteUnit( Unit *unit ) = 0;
	virtual bool	 IsReleased( const Unit *unit ) = 0;
	virtual bool	 IsPassive( const Unit *unit ) = 0;
	virtual bool	 IsHoldingPose( const Unit *unit ) = 0;
	virtual int32_t	 GetUnitType( const Unit *unit ) = 0;
	virtual int32_t	 GetDeathEffect( const Unit *unit ) = 0;
	virtual void	 MarkSummonTime( Unit *unit ) = 0;
	virtual void	 MarkRemovalTime( Unit *unit ) = 0;
	virtual uint32_t RestartActionTimer( Unit *unit ) = 0;

	// Links.
	virtual void ClearMeleeAttackers( Unit *unit ) = 0;
	virtual void ClearRangedAttackers( Unit *unit ) = 0;
	// Attack links, both attacker lists and the building-spot mark.
	virtual void ClearCombatLinks( Unit *unit ) = 0;
	virtual void MarkUnitSightDirty( int32_t player ) = 0;

	// Flight flags and motion.
	virtual void	 SetAirborne( Unit *unit, bool airborne ) = 0;
	virtual void	 SetGrounded( Unit *unit, bool grounded ) = 0;
	virtual void	 SetThrowAnimation( Unit *unit, bool on ) = 0;
	virtual void	 SetThrowAnimationSpeed( Unit *unit, float factor ) = 0;
	virtual void	 StartThrow( Unit *unit, const Q_Vector &velocity, uint32_t durationMs, uint32_t start ) = 0;
	virtual void	 StartFall( Unit *unit, const Q_Vector &velocity, uint32_t start ) = 0;
	// The arc's whole duration in seconds.
	virtual float	 GetFlightDuration( const Unit *unit ) = 0;
	virtual uint32_t GetFlightTimeLeft( const Unit *unit ) = 0;
	virtual void	 UpdateHeightFromArc( Unit *unit ) = 0;
	virtual void	 ResetArc( Unit *unit ) = 0;
	virtual void	 ClearDisplacement( Unit *unit ) = 0;
	virtual void	 StartDisplacement( Unit *unit, const Q_Vector &displacement, uint32_t start, uint32_t durationMs ) = 0;
	virtual void	 ClearRotationBlend( Unit *unit ) = 0;
	virtual void	 StartRotationBlend( Unit *unit, const Q_Vector &axis, float angle, uint32_t start, uint32_t durationMs ) = 0;

	// Ground and obstacles.
	virtual void	GetMapSize( float &width, float &depth ) = 0;
	virtual float	GetTerrainHeightAndNormal( float x, float y, Q_Vector &normal ) = 0;
	// The walkable surface height for the unit's path category.
	virtual float	GetSurfaceHeight( const Unit *unit, const Q_Vector &point ) = 0;
	virtual bool	IsUnderWater( float x, float y ) = 0;
	virtual float	GetWaterDepth( float x, float y ) = 0;
	virtual bool	IsPointWalkable( const Unit *unit, const Q_Vector &point ) = 0;
	// The cell of the point is walkable in the unit's path category grid.
	virtual bool	IsCellWalkable( const Unit *unit, const Q_Vector &point ) = 0;
	virtual bool	CanFindPath( Unit *unit, const Q_Vector &from, const Q_Vector &to ) = 0;
	// A map object's collision boxes meet the unit's bounding box placed at point.
	virtual bool	IsBlockedByObject( Unit *unit, const Q_Vector &point ) = 0;
	// The surface the unit stands on (an obstacle top) at x, y; false when it stands on none.
	virtual bool	GetStandingSurface( const Unit *unit, float x, float y, float &height, Q_Vector &up ) = 0;
	// The static obstacle whose surface lies under point within tolerance: its id and surface height; -1 none.
	virtual int32_t FindObstacleUnder( const Unit *unit, const Q_Vector &point, float tolerance, float &surface ) = 0;
	// Links the unit to an obstacle (-1 clears the links).
	virtual void	SetObstacleLinks( Unit *unit, int32_t obstacle ) = 0;
	virtual void	SetOnObstacle( Unit *unit, bool on ) = 0;

	// Rules.
	virtual int32_t GetCorpseTimeSeconds() = 0;
	virtual float	GetAmbushRadius() = 0;
	virtual float	GetFallFactor() = 0;
	virtual void	GetCheerRules( CheerRules &out ) = 0;
	// The cheer values of the player's side; false when the side has no row.
	virtual bool	GetSideCheer( int32_t player, SideCheer &out ) = 0;
	// The unit type's four group sounds, for rising group sizes.
	virtual void	GetGroupSounds( int32_t unitType, int32_t out[4] ) = 0;

	// Cheer.
	virtual bool	 TryCheer( Unit *unit ) = 0;
	virtual bool	 IsCheerPending( const Unit *unit ) = 0;
	virtual void	 ClearCheerPending( Unit *unit ) = 0;
	virtual uint32_t GetCheerCount( const Unit *unit ) = 0;
};

// The installed implementation; null until the unit core installs one.
extern StateUnitInterface *g_StateUnits;

/*
===============================================================================

	StateServices

	What the special states send to later subsystems (effects, gameplay
	effects, audio, the collision objects, the selection). main/ fills the
	entries; an empty entry does nothing and answers none.

===============================================================================
*/

struct StateServices {
	// Starts a self-releasing effect at a position.
	void ( *playEffectAt )( int32_t effect, const Q_Vector &position );
	// Runs the animation-finished triggers of the gameplay effects.
	void ( *notifyAnimationFinished )( int32_t animation );
	// A vertical probe from height -1000 upward through the collision objects: the surface met and its up axis.
	bool ( *probeCollisionObjects )( float x, float y, float &height, Q_Vector &up );
	// Walks a player's synchronised selection; null at the end.
	Unit *( *getFirstSelectedUnit )( int32_t player );
	Unit *( *getSelectedUnitAfter )( int32_t player, Unit *unit );
	// Plays a unit response voice now; the voice or 0.
	uint32_t ( *playUnitResponse )( int32_t response, int32_t unitType );
	void ( *setVoiceVolume )( uint32_t voice, float volume );
	void ( *playSound )( int32_t sound, float volume );
};

extern StateServices g_StateServices;

#endif
