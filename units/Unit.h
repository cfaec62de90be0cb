#ifndef UNITS_UNIT_H
#define UNITS_UNIT_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"
#include "units/BallisticArc.h"
#include "units/DamageOverTime.h"
#include "units/TimedDisplacement.h"
#include "world/BaseObject.h"

class BitGrid;
class DynamicModelAttachment;
class Q_Material;
class Q_OrientedBox;
class Q_Ray;
struct UnitColor;
class Object;
class Path;
class Waypoint;
class StateHash;
class WorldModel;
struct UnitTypeRecord;
struct StoredTypeRecord;
class Q_String;
class Q_ByteReader;
class Q_ByteWriter;
class Q_File;

/*
===============================================================================

	Unit

	One unit on the map: its type and owner, where it stands and how it faces,
	its path request and movement state, its model, health, experience and
	level, the modifiers that battle gear, techniques and effects put on it,
	and the links that tie it to other objects. Units live in the pool of the
	unit manager, which constructs each once; a slot is set up by Init,
	converted by ChangeTypeAndPlayer and freed by Release. Everything else
	refers to a unit by its handle (kind 0).

	Each field is simulation state (joins the state hash, AddStateToHash)
	unless it is marked "presentation": render copies, alphas, flash,
	sounds, decals, selection and view bytes may differ between machines and
	never steer the simulation.

	The behaviour state lives with the orders, per unit slot (UnitServices).

===============================================================================
*/

// The vertical flight of a knock-back, fall or launch, and the ground-plane slide over the same span.
using UnitBallisticArc = BallisticArc;
using UnitSlideDisplacement = TimedDisplacement;

// The tilt of a falling body.
struct UnitDeathTilt {
	Q_Vector axis;
	float	 finalAngle = 0.0f;
	uint32_t duration = 0;
	uint32_t startTime = 0;
};

// The velocity local steering builds toward the next waypoint.
struct SteeringState {
	Q_Vector lastPosition;
	Q_Vector velocity;
	float	 speed = 0.0f;
	float	 maxSpeed = 0.5f;

	// Speed 0, maximum speed 0.5, the x, y and z of both vectors 0 (w kept).
	void Reset();
};

// The game rules' values the unit getters read (row 0 of the rules table fills them at start-up).
struct UnitRules {
	float blindedSightRadius = 3.0f;
	float searchRadiusStanding = 12.0f;
	float searchRadiusRunning = 8.0f;
	float searchRadiusMoving = 10.0f;
};

extern UnitRules g_UnitRules;

class Unit : public FOWObject, public PathOwner {
public:
	static constexpr int32_t  NUM_PLAYERS = 10;
	static constexpr int32_t  NUM_TECHNIQUES = 69;
	static constexpr int32_t  NUM_UNIT_TYPES = 80;
	static constexpr uint16_t NO_NAV_NODE = 0xFFFF;
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	static constexpr uint32_t SYNC_BLOCK_SIZE = 76;
	static constexpr int32_t  ANIMATION_IDLE = 35;
	static constexpr int32_t  NUM_GAME_ANIMATIONS = 100;

	Unit();
	~Unit() override;
	Unit( const Unit & ) = delete;
	Unit &operator=( const Unit & ) = delete;

	// Object roots: slots 0 to 3.
	void SetScale( const Q_Vector &newScale ) override;
	void SetScaleModifier( const Q_Vector &modifier ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override;

	// PathOwner.
	PathRequest &GetPathRequest() override { return pathRequest; }
	int32_t		 GetHandle() const override { return static_cast<int32_t>( handle.word ); }
	void		 ClearPath() override;
	void		 RequestPath( const Q_Vector &goal ) override;
	void		 MoveAroundBuilding( int32_t buildingHandle, const Q_Vector &toward ) override;
	void		 SetSurfaceTriangle( CollisionTriangle *triangle ) override;

	ObjectHandle GetObjectHandle() const { return handle; }
	// The pool slot (the handle's slot).
	uint32_t	 GetSlot() const { return handle.GetSlot(); }

	// ---- life cycle ----
	// Every field to its reset value; the model released, the stored mode 0.
	void Reset();
	void Clear() { Reset(); }
	// Makes a free pool slot a live unit of type for player at the transform.
	bool Init( int32_t type, int32_t newPlayer, const Q_Matrix &transform, float uniformScale );
	// Converts a live unit, keeping its health fraction; animation -1 none.
	void ChangeTypeAndPlayer( int32_t type, int32_t newPlayer, int32_t animation, bool reAdd );
	// Returns a live unit to the free state; nothing when already released.
	void Release();

	// ---- saved record (units section) ----
	// The record in group order; the behaviour state goes through the orders' services.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool WriteRecord( Q_ByteWriter &out ) const;
	// Into a slot taken from the free list; handle is the entry's. Links to buildings stay handles until
	// the post-load pass; the caller files the unit and links its lists.
	bool ReadRecord( Q_ByteReader &in, ObjectHandle entryHandle );
	// What the record leaves out (the live damage-over-time rates, neighbours, steering).
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

	// ---- type record (FOWObject level) ----
	const UnitTypeRecord *SetType( int32_t type );
	const UnitTypeRecord *GetTypeRecord() const { return typeRecord; }
	int32_t				  GetUnitType() const { return unitType; }
	int32_t				  GetPlayer() const { return player; }

	// ---- placement ----
	void SetPosition( const Q_Vector &p );
	void SetPositionOnGround( const Q_Vector &p );
	void SetPositionXYZ( float x, float y, float z ) { SetPositionOnGround( Q_Vector( x, y, z ) ); }
	void ApplyScale( const Q_Vector &s );
	void ApplyScaleModifier( const Q_Vector &m );
	void UpdateBoundsFromModel();
	// The three markers' extents from the model's boxes 0 and 3, as UpdateBoundsFromModel sets them.
	void UpdateMarkerExtentsFromModel();
	void GetTargetPoint( Q_Vector &out ) const;

	// ---- movement and path following ----
	static constexpr uint32_t MAX_NEIGHBOURS = 16;
	static constexpr uint32_t MAX_QUEUE_MARKERS = 32;

	void		   InitMovement();
	void		   ResetMovement();
	void		   FreePath();
	void		   UpdateRadius();
	// The collision radius (the footprint's radius is the sight radius the fog stamps).
	float		   GetRadius() const { return collisionRadius; }
	void		   SetOnObstacle( bool on );
	bool		   IsOnObstacle() const { return pathRequest.onObstacle; }
	// Frees the path and asks the path manager for a new one from start to goal; null when none.
	Path		  *RequestPath( const Q_Vector &start, const Q_Vector &goal );
	// Takes a ready path (group movement) and drops the destination marker.
	void		   SetPath( Path *newPath );
	// Only without a path: requests one from the position; true when a path exists afterwards.
	bool		   EnsurePathTo( const Q_Vector &goal );
	// False when the path is empty; else passes the first waypoint.
	bool		   AdvanceWaypoint();
	// The per-step path following: waypoint passing, destination adjustment, steering and gait.
	void		   MoveAlongPath( bool approaching, bool run, bool keepSuborder );
	void		   RecheckLegIfDue( bool forceTimeRule );
	void		   RecheckLeg();
	const BitGrid *GetPathingGrid() const;

	// Position corrections after a move. With render set they work on copies of every simulation
	// record they search with and change only the position they are given.
	void KeepInsideMap( Q_Vector &p, const Q_Vector &previous, bool render = false );
	void PushOutOfBuildings( Q_Vector &p, const Q_Vector &previous, bool render = false );
	void KeepOnWalkableGround( Q_Vector &p, const Q_Vector &previous, bool skipSearch, bool render = false );
	void MoveOnObstacleTop( Q_Vector &p, const Q_Vector &previous, bool keepTriangle, bool render = false );
	// Moves the unit off an occupied spot (a move order) or plays the idle animation.
	void MakeRoom( bool issueFlag );

	void ReserveDestination( const Q_Vector &p ) { ReserveMarker( destinationMarker, p ); }
	void ReleaseDestination() { ReleaseMarker( destinationMarker ); }
	void ReserveApproach( const Q_Vector &p ) { ReserveMarker( approachMarker, p ); }
	void ReleaseApproach() { ReleaseMarker( approachMarker ); }
	void ReserveEngagement( const Q_Vector &p ) { ReserveMarker( engagementMarker, p ); }
	void ReleaseEngagement();
	void AddObstacleProxy();
	void RemoveObstacleProxy();
	void JoinObstacleCluster();
	void LeaveObstacleCluster();

	// ---- local steering ----
	void		 SteerStep();
	// The share of the steering force applied for the cosine between facing and force.
	static float GetFacingForceScale( float dot, bool cornerNext );
	void		 ComputeSeekForce( const Q_Vector &next, Q_Vector &out ) const;
	void		 ComputeAvoidanceForce( const Q_Vector &next, const Q_Vector &final, Q_Vector &out );
	void		 ComputeBrake( const Q_Vector &next, float &brake ) const;
	void		 ApplyFormationPacing( float groupSpeed );
	// Neighbour i in list order (head first); null when gone.
	Unit		*GetNeighbour( uint32_t i ) const;

	// ---- detours around buildings ----
	void	CheckBuildingsAhead();
	int32_t InsertBuildingDetour( int32_t buildingSlot, bool flagA, bool goalInside );
	bool	IsPointInBuilding( const Q_Vector &point ) const;
	bool	DoesLegCrossBuilding( const Q_Vector &from, const Q_Vector &to ) const;

	// ---- motion of the step ----
	void	 StepMotion( uint32_t stepTime );
	// Root translation r (unit space) and displacement d applied to the position with every correction.
	void	 ApplyStepMotion( const Q_Vector &r, const Q_Vector &d );
	// The share of the slide its time since the last update covers (simulation copy).
	void	 UpdateTimedDisplacement( uint32_t now, Q_Vector &out );
	void	 AlignToGround( const Q_Vector &p, Q_Quaternion &orient, Q_Vector &up, uint32_t elapsed ) const;
	void	 UpdateSlopeFactor( bool skip );
	void	 UpdateQueueMarkers();
	void	 GetFacingDirection( Q_Vector &out, bool useRender ) const;
	bool	 IsFacingWithin( const Q_Vector &point, float angle, bool flat ) const;
	void	 TurnTowardDirection( const Q_Vector &dir, bool limited );
	void	 TurnTowardPoint( float x, float y, float ignored, bool limited );
	// The same with the facing direction as GetFacingDirection( facing, false ) answers it now.
	void	 TurnTowardDirection( const Q_Vector &dir, bool limited, const Q_Vector &facing );
	void	 TurnTowardPoint( float x, float y, bool limited, const Q_Vector &facing );
	void	 StartKnockBackFlight( const Q_Vector &v, uint32_t duration, uint32_t start );
	void	 Launch( const Q_Vector &v, uint32_t start );
	uint32_t GetSlideTimeLeft() const { return slideDisplacement.duration; }
	void	 GetBallisticArc( UnitBallisticArc &out ) const { out = ballisticArc; }
	bool	 IsInFlight( uint32_t now ) const;
	// The behaviour states' flights: a throw of known duration, a fall whose landing is solved against the
	// ground, the ms left of the arc, and the height from the arc (the ground once it is over).
	void	 StartThrow( const Q_Vector &velocity, uint32_t durationMs, uint32_t startTime );
	void	 StartFall( const Q_Vector &velocity, uint32_t startTime );
	uint32_t GetFlightTimeLeft() const;
	void	 UpdateHeightFromArc();
	// A cheer now: the unit is idle and may cheer; counts it and sets the cheer-pending flag.
	bool	 TryCheer();
	float	 GetArcHeight( uint32_t now ) const;
	// The walk and run animations as MapAnimationId answers them now, with their speeds.
	struct Gait {
		int32_t walkAnimation;
		int32_t runAnimation;
		float	walk;
		float	run;
	};
	Gait	 MapGait() const;
	float	 ChooseStepSpeed( bool run, bool run2, float d2 );
	// The same with the next order's chain flag and the gait known.
	float	 ChooseStepSpeed( bool run, bool run2, float d2, bool chained, const Gait &gait );
	void	 ChooseGaitAnimation( Unit &decider );
	// The same with the decider's gait known.
	void	 ChooseGaitAnimation( Unit &decider, const Gait &gait );
	void	 UpdateGaitPlayback( const Unit &decider );
	void	 UpdateAnimationNaturalSpeed();
	uint32_t RestartActionTimer();
	void	 SetActionTime( uint32_t t ) { actionTime = t; }
	// Walking and running speeds (measured from the animations; the type's movement speed until measured).
	float	 GetWalkSpeed() const;
	float	 GetRunSpeed() const;
	// The same from the walk and run animation ids MapAnimationId answers now.
	float	 GetWalkSpeed( int32_t mappedWalk ) const;
	float	 GetRunSpeed( int32_t mappedRun, int32_t mappedWalk ) const;
	// The movement fields the state hash takes.
	void	 AddMovementStateToHash( StateHash &hash ) const;

	// ---- flags and small queries ----
	bool	 IsMoving() const { return isMoving != 0; }
	void	 SetMoving( bool value ) { isMoving = value ? 1 : 0; }
	void	 SetStationary( bool value );
	bool	 IsIdle() const;
	bool	 IsDead() const;
	bool	 IsIncapacitated() const;
	bool	 IsDeadOrIncapacitated() const { return IsDead() || IsIncapacitated(); }
	// The computer player's war party holding the unit and the AI site it serves (-1 none, the main base).
	int32_t	 GetWarPartyId() const { return warPartyId; }
	void	 SetWarPartyId( int32_t id ) { warPartyId = id; }
	int32_t	 GetAITaskId() const { return aiTaskId; }
	void	 SetAITaskId( int32_t id ) { aiTaskId = id; }
	// The animation a script told the unit to hold (-1 none).
	int32_t	 GetIdleAnimationOverride() const { return idleAnimationOverride; }
	float	 GetScaledSizeValue() const;
	void	 RefreshSightRadius();
	float	 GetHelpRadius() const;
	uint32_t GetNextWanderTime() const { return nextWanderTime; }
	void	 SetNextWanderTime( uint32_t t ) { nextWanderTime = t; }
	Unit	*GetNextOfType() const { return nextOfType; }
	bool	 IsWorkerType() const;
	bool	 IsHeroType() const;

	// ---- rank comparators (interface sorting) ----
	bool IsSameRank( const Unit &other ) const;
	bool IsDifferentRank( const Unit &other ) const { return !IsSameRank( other ); }
	bool RanksAbove( const Unit &other ) const;
	bool RanksBelow( const Unit &other ) const;

	// ---- attributes ----
	bool	IsSameClass( const Unit &other ) const { return GetDisplayClass() == other.GetDisplayClass(); }
	bool	HasHigherClassThan( const Unit &other ) const { return other.GetDisplayClass() < GetDisplayClass(); }
	bool	HasLowerClassThan( const Unit &other ) const { return GetDisplayClass() < other.GetDisplayClass(); }
	int32_t GetDisplayClass() const;
	float	GetSizeValue() const;
	float	GetSightRadius() const;
	float	GetTargetSearchRadius() const;
	int32_t ComputeMaxHealth() const;
	float	GetMaxHealth() const { return static_cast<float>( ComputeMaxHealth() ); }
	float	GetRegenerationRate() const;
	float	AddRegenerationBonus( float value ) const;
	float	GetDamageResistance() const;
	float	GetWeaponDamage( bool melee, bool ranged ) const;
	void	GetWeaponRanges( int32_t weapon, float &minimum, float &maximum ) const;
	float	GetWeaponMinRange( int32_t weapon ) const;
	float	GetWeaponMaxRange( int32_t weapon ) const;
	void	GetMeleeRanges( float &minimum, float &maximum ) const;
	float	GetMeleeMinRange() const;
	float	GetMeleeMaxRange() const;
	float	GetRangedMinRange() const;
	float	GetRangedMaxRange() const;
	int32_t GetMeleeWeapon() const;
	int32_t GetRangedWeapon() const;
	bool	CanMove() const { return canMove != 0; }
	bool	IsHidden() const { return !( visible != 0 && techniqueVisible != 0 ); }
	bool	CanHeal() const;
	float	GetHealInterval() const;
	float	GetHealSearchRadius() const;
	float	GetHealRange() const;
	float	GetHealAmount() const;
	bool	IsPassive() const;
	bool	IsBlinded() const { return isBlinded != 0; }
	bool	IsKnockbackImmune() const;
	float	GetBuildRate() const;
	float	GetSurfaceSpeedFactor( int32_t ) const { return 1.0f; }
	float	GetWaterSpeedFactor() const { return 1.0f; }

	// ---- properties ----
	void  ResetModifiers();
	void  ResetTechniques();
	void  SetGearMeleeWeapon( int32_t v ) { gearMeleeWeapon = v; }
	void  SetGearRangedWeapon( int32_t v ) { gearRangedWeapon = v; }
	void  SetGearForcesRanged( bool v ) { gearForcesRanged = v ? 1 : 0; }
	void  SetCanHealSwitch( bool v ) { canHealSwitch = v ? 1 : 0; }
	void  SetLaunchEffect( int32_t v ) { launchEffect = v; }
	void  SetDamageTakenFactor( float v ) { damageTakenFactor = v; }
	void  SetDamageShareFactor( float v ) { damageShareFactor = v; }
	void  SetDamageShareTarget( uint32_t v ) { damageShareTarget = v; }
	void  SetResistanceBonus( float v ) { resistanceBonus = v; }
	void  SetGearEffectFactor( float v ) { gearEffectFactor = v; }
	// The battle-gear recharge rate of the unit and all its gear.
	float GetGearEffectFactor() const { return gearEffectFactor; }
	void  SetUsesMeleeSlots( bool v ) { usesMeleeSlots = v ? 1 : 0; }
	void  SetShieldPoints( float v ) { shieldPoints = v; }
	void  SetKnockbackOnHit( bool v ) { knockbackOnHit = v ? 1 : 0; }
	void  SetKnockbackDistance( float v ) { knockbackDistance = v; }
	void  SetKnockbackDistanceVariance( float v ) { knockbackDistanceVariance = v; }
	void  SetKnockbackAngle( float v ) { knockbackAngle = v; }
	void  SetKnockbackAngleVariance( float v ) { knockbackAngleVariance = v; }
	void  SetCanBeHealed( bool v ) { canBeHealed = v ? 1 : 0; }
	void  SetWalkAnimationOverride( int32_t v ) { walkAnimationOverride = v; }
	void  SetRunAnimationOverride( int32_t v ) { runAnimationOverride = v; }
	void  SetAnimationOverride2( int32_t v ) { animationOverride2 = v; }
	void  SetIdleAnimationOverride( int32_t v ) { idleAnimationOverride = v; }
	void  SetWoundedIdleAnimationOverride( int32_t v ) { woundedIdleAnimationOverride = v; }
	void  SetAnimationSpeedFactorA( float v ) { animationSpeedFactorA = v; }
	void  SetStunImmune( bool v ) { stunImmune = v ? 1 : 0; }
	void  SetSlowImmune( bool v ) { slowImmune = v ? 1 : 0; }
	void  SetBlindImmune( bool v ) { blindImmune = v ? 1 : 0; }
	// A link a script or tool may hang on the unit; effects only ever clear it.
	void  SetCustomLink( void *link ) { customLink = link; }
	void *GetCustomLink() const { return customLink; }
	void  SetEffectImmune( bool v ) { effectImmune = v ? 1 : 0; }
	void  SetGarrisonExempt( bool v ) { garrisonExempt = v ? 1 : 0; }
	void  SetHitEffect( int32_t v ) { hitEffect = v; }
	void  SetFullStrikePending( bool v ) { fullStrikePending = v ? 1 : 0; }
	void  SetDetectsHiddenByEffect( bool v ) { detectsHiddenByEffect = v ? 1 : 0; }
	void  SetKeepsAnimationOnIdle( bool v ) { keepsAnimationOnIdle = v ? 1 : 0; }
	void  SetTechniqueVisible( bool v ) { techniqueVisible = v ? 1 : 0; }
	void  SetDetectsHiddenByTechnique( bool v ) { detectsHiddenByTechnique = v ? 1 : 0; }
	void  SetTechniqueMeleeWeapon( int32_t v ) { techniqueMeleeWeapon = v; }
	void  SetTechniqueRangedWeapon( int32_t v ) { techniqueRangedWeapon = v; }
	void  SetTechniqueStunImmune( bool v ) { techniqueStunImmune = v ? 1 : 0; }
	void  SetTechniqueEffectImmune( bool v ) { techniqueEffectImmune = v ? 1 : 0; }
	void  SetTechniqueBlindImmune( bool v ) { techniqueBlindImmune = v ? 1 : 0; }
	void  MultiplyWeaponDamageFactor( float f ) { weaponDamageFactor *= f; }
	void  DivideWeaponDamageFactor( float f ) { weaponDamageFactor /= f; }
	void  MultiplyBuildingDamageFactor( float f ) { buildingDamageFactor *= f; }
	void  DivideBuildingDamageFactor( float f ) { buildingDamageFactor /= f; }
	void  MultiplyDamageDealtFactor( float f ) { damageDealtFactor *= f; }
	void  DivideDamageDealtFactor( float f ) { damageDealtFactor /= f; }
	void  MultiplyMeleeDamageTakenFactor( float f ) { meleeDamageTakenFactor *= f; }
	void  DivideMeleeDamageTakenFactor( float f ) { meleeDamageTakenFactor /= f; }
	void  MultiplyRangeFactor( float f ) { rangeFactor *= f; }
	void  DivideRangeFactor( float f ) { rangeFactor /= f; }
	void  MultiplySightFactor( float f );
	void  DivideSightFactor( float f );
	void  MultiplyHealthFactor( float f );
	void  DivideHealthFactor( float f );
	void  SetCanMove( bool v ) { canMove = v ? 1 : 0; }
	void  SetVisible( bool v );
	void  SetPassive( bool v );
	void  SetBlinded( bool v );
	// Health lowered to the maximum; at 0 or below the unit is killed.
	void  SetHealth( float value );

	// ---- techniques ----
	bool	 AddTechnique( int32_t id, bool giveGear );
	bool	 RemoveTechnique( int32_t id );
	bool	 HasTechnique( int32_t id ) const;
	// Technique ids most recent first: index 0 upward, -1 past the end.
	int32_t	 GetTechnique( uint32_t index ) const { return index < techniqueCount ? techniques[index] : -1; }
	uint32_t GetTechniqueCount() const { return techniqueCount; }

	// ---- combat support ----
	typedef Q_ValueList<uint32_t>::Node *AttackerIterator;

	bool	 CanAttackUnit( const Unit &target ) const;
	bool	 UsesMeleeSlots() const;
	uint32_t GetMeleeSlotLimit() const;
	bool	 HasFreeMeleeSlotOn( const Unit &target ) const;
	// The weapon used at a distance or against a target; both set usingMelee and usingRanged.
	int32_t	 SelectWeaponByDistance( float distance );
	int32_t	 SelectWeaponAgainst( const Unit &target );
	void	 ForceRanged();
	void	 ClearForceRanged() { forceRanged = 0; }
	// Appends a handle not yet in the list; the no-object word 0xFFFFFFFF is ignored.
	void	 AddMeleeAttacker( uint32_t attacker );
	void	 AddRangedAttacker( uint32_t attacker );
	void	 RemoveMeleeAttacker( uint32_t attacker );
	void	 RemoveRangedAttacker( uint32_t attacker );
	bool	 HasMeleeAttacker( const Unit &unit ) const;
	uint32_t GetMeleeAttackerListCount() const { return meleeAttackers.GetCount(); }
	uint32_t GetRangedAttackerListCount() const { return rangedAttackers.GetCount(); }
	// List walks in insertion order; NO_HANDLE past the end.
	uint32_t GetFirstMeleeAttacker( AttackerIterator &it ) const;
	uint32_t GetNextMeleeAttacker( AttackerIterator &it ) const;
	uint32_t GetFirstRangedAttacker( AttackerIterator &it ) const;
	uint32_t GetNextRangedAttacker( AttackerIterator &it ) const;
	void	 ClearMeleeAttackers();
	void	 ClearRangedAttackers();
	void	 DisengageAll();
	bool	 IsGuarding() const;
	bool	 GetGuardPoint( Q_Vector &out ) const;
	bool	 IsClaimedBy( int32_t claimer ) const;
	void	 SetClaim( bool claim, int32_t claimer ) { claimedBy = claim ? claimer : -1; }
	int32_t	 FindClaimableInState13( const Unit *nearUnit ) const;
	int32_t	 FindClaimableInState12( const Unit *nearUnit ) const;
	bool	 StaysOutOfCalls() const;
	bool	 CanDetectHidden() const { return detectsHiddenByTechnique != 0 || detectsHiddenByEffect != 0; }
	int32_t	 FindBattleGearByKind( int32_t kind ) const;
	bool	 IsStartingToDie() const;
	int32_t	 GetBehaviourState() const;
	int32_t	 GetBehaviourSubstate() const;
	int32_t	 GetFixtureId() const;

	// ---- attack positions and line of fire ----
	// Movement-component position while filed, else the position.
	void  GetAimPoint( Q_Vector &out ) const;
	float GetAimHeight() const { return scaledTopHeight; }
	float GetFireHeight() const { return scaledTopHeight; }
	void  GetFirePoint( Q_Vector &out ) const;
	bool  FindAttackPosition( const Unit &target, Q_Vector &out );
	bool  FindAttackPositionNear( const Unit &target, Q_Vector &out, const Q_Vector &centre, float leash );
	bool  FindBuildingAttackPosition( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags );
	bool  FindBuildingAttackPositionNear( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee,
										  const Q_Vector &centre, float leash );
	bool  FindObjectAttackPosition( const Object &object, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags );
	bool  FindHealPosition( const Unit &patient, Q_Vector &out );
	bool  IsInTheOpen() const;
	bool  HasLineOfFireTo( const Unit &target ) const;
	bool  HasLineOfFireToBuilding( uint32_t buildingSlot ) const;
	bool  HasLineOfFireToPoint( const Q_Vector &point, uint32_t ignoredBuilding ) const;

	// ---- target acquisition ----
	bool FindTarget( uint32_t &handle, bool &isBuilding );
	bool FindTargetNear( uint32_t &handle, bool &isBuilding, const Q_Vector &centre, float leash );
	bool FindTargetForGuard( uint32_t &handle, bool &isBuilding, const Q_Vector &centre, float leash );
	bool FindTargetInRange( uint32_t &handle, bool &isBuilding );
	bool FindHealTarget( uint32_t &handle );
	bool FindNearestUnitNear( uint32_t &handle, const Q_Vector &point, float radius );

	// ---- detection ----
	bool IsDetectedByPlayer( int32_t slot ) const;
	bool WasSeenByPlayer( int32_t slot ) const { return slot >= 0 && slot < NUM_PLAYERS && ( ( seenBy >> slot ) & 1u ) != 0; }
	void SetDetectedByPlayer( int32_t slot );
	void InitTargetClassMask();

	// ---- type chain (the manager's per-type and per-task chains) ----
	struct Chain {
		Unit	*first = nullptr;
		Unit	*last = nullptr;
		uint32_t count = 0;
		uint32_t cyclePosition = 0;
	};
	bool AppendToTypeChain( Chain *chain );
	bool RemoveFromTypeChain( Chain *chain );

	// ---- model ----
	void		InitModel();
	void		ReleaseModel();
	bool		HasModel() const { return model != nullptr; }
	WorldModel *GetModel() const { return model; }
	// Plays the animation (mapped through the unit unless raw) with a variant (-1: the model picks); flags
	// non-zero restart an animation already playing. False when the model has none.
	bool		PlayAnimation( int32_t animation, int32_t variant, uint32_t flags, bool raw = false );
	// The animation to play for a game animation id; -1 when the model has none of its chain.
	int32_t		MapAnimationId( int32_t animation ) const;
	bool		GetBonePosition( int32_t bone, Q_Vector &out ) const;
	// Bones by flag bit b (0..31): the first bone whose flags hold it; false, out untouched, when none does.
	// World positions on the simulation matrix or the render one; world rotations are the unit's own.
	int32_t		FindBoneByFlagBit( uint32_t bit ) const;
	bool		GetBoneModelPositionByMask( uint32_t bit, Q_Vector &out ) const;
	bool		GetBoneWorldPositionByMask( uint32_t bit, Q_Vector &out, bool render ) const;
	bool		GetBoneModelRotationByMask( uint32_t bit, Q_Quaternion &out ) const;
	bool		GetBoneWorldRotationByMask( uint32_t bit, Q_Quaternion &out, bool render ) const;
	// Bones by index on the simulation matrix; false, out untouched, for a bone the model lacks.
	bool		GetBoneWorldPosition( int32_t bone, Q_Vector &out ) const;
	bool		GetBoneWorldRotation( int32_t bone, Q_Quaternion &out ) const;
	// The model data's kind-3 box from box 0, for every unit of the type; false without a model or box 0.
	bool		BuildSelectionBox();
	// The type's ground decal (none for decal type -1); the frame's update places it.
	void		CreateShadowDecal();
	void		ReleaseShadowDecal();
	void		UpdateShadowAnchor();
	void		SetAnimationSpeedBase( float speed );
	void		UpdateAnimationSpeed();
	void		SnapHeightToGround();
	void		SnapRenderHeightToGround();
	void		SetTeamColor( const Q_Color &colour );
	uint32_t	GetHitBoxCount( int32_t kind ) const;
	void		GetHitBox( Q_OrientedBox &out, uint32_t index ) const;
	bool		IsHitByRay( const Q_Ray &ray ) const;

	// ---- step ----
	// The unit's movement step (the path following of the movement code fills it).
	void UpdateMovement( uint32_t stepTime );
	// The unit's behaviour step: its behaviour state (orders).
	void UpdateBehaviour( uint32_t stepTime );
	void UpdateStored( uint32_t stepTime );
	void RestartAnimation( uint32_t time );

	// ---- sync record and state hash ----
	// The 76 bytes of this unit's sync block.
	void GetSyncBlock( uint8_t out[SYNC_BLOCK_SIZE] ) const;
	// Appends the sync block to the sink of the current record.
	void AppendSyncData() const;
	// The simulation fields, in their order.
	void AddStateToHash( StateHash &hash ) const;

	// ---- health, damage and death ----
	float GetHealth() const { return health; }
	// Negative amounts are damage; health at or below 0 starts dying.
	void  AddHealth( float amount );
	// A hit of rate per second over durationMs from attacker (a unit, building or map object; null none);
	// the damage dealt, at least 1, or 0 when the hit is refused.
	float ApplyDamage( BaseObject *attacker, float rate, uint32_t durationMs, int32_t weaponType, bool callForHelp,
					   bool noGibbing );
	// The same with the hit's position and direction, which the damage does not use.
	float ApplyDamage( BaseObject *attacker, float rate, uint32_t durationMs, const Q_Vector &, const Q_Vector &,
					   int32_t weaponType, bool callForHelp, bool noGibbing ) {
		return ApplyDamage( attacker, rate, durationMs, weaponType, callForHelp, noGibbing );
	}
	void Kill( bool noGibbing );
	void ApplyLethalDamage();
	void KillUnlessDead( bool removeCorpse, bool noGibbing );
	// The death bookkeeping, once, when dying starts.
	void OnDeath();
	void StartCorpseFade();
	void StartSummonFade();
	void ReturnPopulation();
	bool IsWounded() const;
	bool CanBeHealed() const { return canBeHealed != 0; }
	bool IsEffectImmune() const;
	bool IsStunImmune() const;
	bool IsBlindImmune() const;
	bool IsSlowImmune() const;
	void Regenerate();

	// ---- experience and levels ----
	void	 AddExperience( float amount );
	void	 SetExperienceLevel( uint32_t n );
	float	 GetExperience() const { return experience; }
	float	 GetExperienceProgress() const;
	uint32_t GetDisplayLevel() const;
	float	 GetLevelSpan() const { return nextThreshold - previousThreshold; }
	float	 GetLevelProgressAmount() const { return experience - previousThreshold; }
	void	 GetLevelText( Q_String &out ) const;
	int32_t	 GetNameTextId() const;
	int32_t	 GetDescriptionTextId() const;
	int32_t	 GetPortraitImage() const;
	float	 GetLevelArmourBonus() const;
	void	 WriteTypeRecord( StoredTypeRecord &out ) const;
	void	 ReadTypeRecord( const StoredTypeRecord &record );

	// ---- damage over time ----
	DamageOverTimeEntry *ApplyWeaponEffect( int32_t weaponType, BaseObject *attacker );
	void				 UpdateDamageOverTime();
	bool				 HasDamageOverTime() const { return !damageOverTime.IsEmpty(); }
	void				 ClearDamageOverTime() { damageOverTime.Clear(); }
	DamageOverTimeEntry *FindFirstDamageOverTime( int32_t kind ) const;
	DamageOverTimeEntry *FindLastDamageOverTime( int32_t kind ) const;

	// ---- rally cry ----
	bool RallyCry();
	void UpdateRallyCry();
	void StartCryBoost();
	void UpdateCryEffect();
	void StartCryEffectFade();
	void UpdateCryEffectFade( uint32_t renderTime );
	void DestroyCryEffect();
	void UpdateCryReveal();

	// ---- call for help and reaction to attack ----
	void	 CallForHelp( BaseObject *attacker, uint32_t depth );
	void	 RespondToAttack( BaseObject *attacker );
	// ---- links, storage and carried resources ----
	// True at once when the building is already linked; otherwise detaches from another and takes slot s.
	bool	 LinkToBuilding( BaseObject *building, int32_t slot );
	// Detaches when linked, then links the building without taking a slot.
	void	 SetLinkedBuilding( BaseObject *building );
	void	 DetachFromBuilding();
	// Slot -1: the object's plain worker instead of a slot.
	bool	 LinkToObject( Object *object, int32_t slot );
	void	 DetachFromObject();
	// Reserves other (false when it is already reserved); a partner held before is released first.
	bool	 ReservePartner( Unit *other );
	void	 ReleasePartner();
	bool	 SetReservedBy( bool reserve, Unit *unit );
	void	 SetStoredMode( int32_t mode );
	// Fade in: the presentation fades the unit in over the next second; otherwise it is drawn at once.
	void	 ClearStoredMode( bool fadeIn );
	uint32_t GetTimeSinceStoredChange() const;
	// 0 in the world, else the mode it was stored with (1 garrisoned, 2 working inside a building).
	int32_t	 GetLimboMode() const { return storedMode; }
	// Game time of the last change of the limbo mode.
	uint32_t GetLimboStartTime() const { return storedTime; }
	// Milliseconds since the unit entered limbo.
	uint32_t GetLimboTime() const { return GetTimeSinceStoredChange(); }
	void	 SetCarriedFood( float value ) { carriedFood = value; }
	void	 SetCarriedOre( float value ) { carriedOre = value; }
	void	 AddCarriedOre( float value ) { carriedOre += value; }
	float	 GetCarriedFood() const { return carriedFood; }
	float	 GetCarriedOre() const { return carriedOre; }
	// One kind per call, food first: a pile of the unit's side at bone 0, or the nearest clear spot.
	void	 DropCarriedResources();
	// Undoes every link other objects keep to the unit (it leaves the world for good).
	void	 DetachAll();
	void	 AddLinkStateToHash( StateHash &hash ) const;

	// ---- nearest map objects and buildings (null when none within the maximum distance) ----
	Object	   *FindNearestSideObjectA( float maximumDistance );
	Object	   *FindNearestSideObjectB( float maximumDistance );
	Object	   *FindNearestObject233( float maximumDistance );
	BaseObject *FindNearestBuildingUnderConstruction( float maximumDistance );
	BaseObject *FindNearestFlaggedBuildingA( float maximumDistance );
	BaseObject *FindNearestFlaggedBuildingB( float maximumDistance );
	BaseObject *FindNearestFlaggedBuildingC( float maximumDistance );

	// ==== fastened models (presentation) ====
	// Appended by the attachment manager and released with the unit; a removed one is reset and handed back.
	static constexpr uint32_t MAX_ATTACHMENTS = 16;

	bool AddAttachment( DynamicModelAttachment *attachment );
	void RemoveAttachment( DynamicModelAttachment *attachment );
	void ReleaseAllAttachments();

	uint32_t				GetAttachmentCount() const { return attachmentCount; }
	DynamicModelAttachment *GetAttachment( uint32_t i ) const { return i < attachmentCount ? attachments[i] : nullptr; }

	// ==== presentation (picture and sound of the local machine) ====
	// The frame's update of a unit in view at render time t: opacity, drawn transform, decal, splash, silhouette.
	void	  UpdateRender( uint32_t renderTime );
	// The same for a unit shown elsewhere (a dialogue portrait), off screen too: nothing when the frame's pass
	// already moved it to that time.
	void	  UpdateRenderOnce( uint32_t renderTime );
	void	  UpdateSelectionAlpha( bool visible );
	void	  ComputeModelAlpha( uint32_t renderTime );
	void	  RenderMotion( uint32_t renderTime );
	// The step's motion replayed on the render copies; the corrections run with the render flag.
	void	  ApplyRenderMotion( const Q_Vector &r, const Q_Vector &d, uint32_t renderTime );
	void	  UpdateAttachments( uint32_t renderTime, const Q_Matrix &m );
	void	  RebuildCloth();
	bool	  IsShownToLocalPlayer( bool requireVisible ) const;
	void	  UpdateShadowDecal( bool visible );
	float	  GetDecalAlpha() const;
	float	  GetRenderHeading() const;
	// The drawn matrix: renderOrientation and renderPosition, turned by the death tilt reached at t.
	void	  GetRenderMatrix( uint32_t renderTime, Q_Matrix &out ) const;
	// Depth 0..1: how far the intensity falls; the flash starts at the step time.
	void	  StartFlash( uint32_t period, const Q_Color &colour, int32_t count, float depth );
	void	  UpdateFlash( uint32_t renderTime );
	bool	  IsFlashing() const { return flashCount != 0; }
	UnitColor GetFlashColor() const;
	UnitColor GetModelColor( uint32_t renderTime ) const;
	void	  Draw( const Q_Material *overrideMaterial );
	void	  DrawWithColor( const UnitColor &tint, const UnitColor &colour, const Q_Material *overrideMaterial );
	bool	  IsDrawnTranslucent() const;
	bool	  IsDrawnAsOverlay() const;
	void	  UpdateTerrainEffect();
	void	  KillTerrainEffect();
	void	  UpdateSplash();
	void	  UpdateSilhouette();
	void	  UpdateSounds();
	int32_t	  GetFootstepSound() const;
	void	  PlayFootstep( int32_t sound, float fade );
	void	  StopFootstep( float fade );
	bool	  IsInDeepWater() const;
	bool	  IsPickableBy( int32_t slot ) const;
	void	  RemoveFromSelection( bool quiet );
	void	  RemoveHighlight();
	// The move-queue markers of the unit (two or more queued destinations).
	void	  DrawQueueMarkers();
	void	  ResetPresentation();
	// Footstep, looping sound and terrain effect stopped; out of the selection and the highlight.
	void	  ReleasePresentation();

	uint8_t keepsOwnTint;		 // presentation: the team colour is not applied each frame
	uint8_t excludedFromPicking; // presentation
	int32_t overheadIcon;		 // presentation: -1 none
	// ==== end of presentation ====

	// ==== fields ====
	const UnitTypeRecord *typeRecord;

	// movement
	PathRequest		   pathRequest;
	Q_Vector		   stepStartPosition;
	Q_Vector		   renderStepStartPosition; // presentation
	CollisionTriangle *currentTriangle;
	Path			  *path;
	void			  *obstacleCluster;
	uint16_t		   navNode;
	Unit			  *engagedUnit;
	FootprintProxy	   obstacleProxy; // its words: the unit's handle and 0 while filed, -1 reset
	PositionProxy	   destinationMarker;
	PositionProxy	   approachMarker;
	PositionProxy	   engagementMarker;
	uint8_t			   climbingUp;
	uint8_t			   climbingDown;

	// motion components
	UnitBallisticArc	  ballisticArc;
	UnitSlideDisplacement slideDisplacement;
	UnitDeathTilt		  deathTilt;

	// identity
	int32_t unitType;
	int32_t player;

	// engagement and groups
	int32_t controlGroup; // presentation (local control groups)
	int32_t selectionGroup;

	// sound and selection (presentation unless noted)
	int32_t	 surfaceSoundId;
	uint32_t surfaceSound;
	uint8_t	 ambientSoundOn;
	uint32_t ambientSound;
	uint8_t	 isSelected;
	uint8_t	 isHighlighted;
	uint8_t	 inViewThisStep;
	uint8_t	 inViewLastStep;
	float	 selectionAlpha;
	uint32_t lastRenderTime;
	Q_Vector renderGroundUp;
	Q_Vector groundUp; // simulation
	float	 modelAlpha;
	float	 fadeLimit;
	int32_t	 idleAnimation; // simulation
	uint32_t shadowDecal;
	Q_Color	 flashColor;
	float	 flashIntensity;
	uint32_t flashPeriod;
	uint32_t flashStart;
	int32_t	 flashCount;
	float	 flashMinimum;
	float	 health;   // simulation
	uint8_t	 isMoving; // simulation

	// model and render transform
	WorldModel	*model;
	Q_Vector	 renderPosition;	  // presentation
	Q_Quaternion renderOrientation;	  // presentation
	Q_Quaternion previousOrientation; // simulation
	Q_Vector	 shadowAnchor;		  // presentation (render matrix)
	int32_t		 anchorBone;
	int32_t		 topBone;
	float		 anchorHeight;
	float		 scaledAnchorHeight;
	float		 topHeight;
	float		 scaledTopHeight;
	int32_t		 currentAnimation;
	uint32_t	 animationStart;

	// timers and fades
	uint32_t actionTime;
	int32_t	 summonFadeStart;
	uint32_t corpseFadeStart;
	uint8_t	 invincible;
	uint8_t	 followsGround;
	uint8_t	 keepsOnWalkable;
	int32_t	 claimedBy;

	// links
	int32_t		 buildingSlot;
	int32_t		 objectSlot;
	BaseObject	*linkedBuilding;
	Object		*linkedObject;
	ObjectHandle linkedBuildingHandle; // the links resolve through these before they are used
	ObjectHandle linkedObjectHandle;
	Unit		*partner;
	Unit		*reservedBy;

	// technique and ambient state
	uint32_t appliedTechniques[3];
	uint32_t terrainEffect; // presentation
	uint32_t nextWanderTime;
	void	*wanderArea;

	// animation speed
	float	 animationSpeedBase;
	float	 animationSpeedFactorA;
	float	 animationSpeedFactorB;
	float	 animationSpeedFactorC;
	float	 slopeSpeedFactor;
	uint8_t	 animationSpeedFrozen;
	int32_t	 pathCheckCountdown;
	Q_Vector syncPosition;
	uint8_t	 usingMelee;
	uint8_t	 usingRanged;
	uint8_t	 forceRanged;

	// The last ground (not obstacle top) slope factor, the point and the level terrain it was found for:
	// a loaded terrain's normals do not change, so the same point gives the same factor
	float		slopeGroundFactor;
	float		slopeGroundX;
	float		slopeGroundY;
	const void *slopeGroundTerrain;
	uint8_t		slopeGroundKnown;

	// rally cry
	uint32_t lastCryTime;
	uint32_t cryCount;
	uint8_t	 canCry;
	uint8_t	 cryBoostActive;
	uint8_t	 cryEffectFading;
	uint8_t	 criedThisRound;
	uint8_t	 cryRevealed;
	uint32_t cryEffect; // presentation
	uint32_t cryEffectFadeStart;
	float	 cryDamageFactor;

	// carried resources and hiding
	float	 carriedFood;
	float	 carriedOre;
	int32_t	 storedMode;
	uint32_t storedTime;

	// experience
	float	 experience;
	uint32_t level;
	float	 nextThreshold;
	float	 previousThreshold;
	uint32_t kills;
	uint32_t levelHealthBonus;
	float	 levelDamageBonus;

	// manager links
	Unit	*nextOfType;
	Unit	*previousOfType;
	uint32_t taskSlot;
	int32_t	 warPartyId;
	int32_t	 aiTaskId;
	int32_t	 orderVariant;
	Unit	*listPrevious; // the manager's free, active or stored list
	Unit	*listNext;
	int32_t	 listId;		 // which of them (UnitManagerClass::LIST_*), -1 none
	Unit	*playerPrevious; // the player's list
	Unit	*playerNext;
	uint8_t	 inPlayerList;

	// modifiers
	uint8_t	 gearForcesRanged;
	int32_t	 gearMeleeWeapon;
	int32_t	 gearRangedWeapon;
	uint8_t	 canMove;
	uint8_t	 canHealSwitch;
	uint8_t	 visible;
	int32_t	 hiddenSince; // presentation (render time)
	float	 weaponDamageFactor;
	float	 resistanceBonus;
	float	 buildingDamageFactor;
	float	 gearEffectFactor;
	uint8_t	 isPassive;
	uint8_t	 isBlinded;
	uint8_t	 usesMeleeSlots;
	void	*customLink = nullptr;
	float	 shieldPoints;
	int32_t	 launchEffect;
	uint8_t	 knockbackOnHit;
	float	 knockbackDistance;
	float	 knockbackDistanceVariance;
	float	 knockbackAngle;
	float	 knockbackAngleVariance;
	float	 healthFactor;
	uint8_t	 canBeHealed;
	int32_t	 walkAnimationOverride;
	int32_t	 runAnimationOverride;
	int32_t	 animationOverride2;
	int32_t	 idleAnimationOverride;
	int32_t	 woundedIdleAnimationOverride;
	uint8_t	 stunImmune;
	uint8_t	 effectImmune;
	uint8_t	 blindImmune;
	uint8_t	 slowImmune;
	uint8_t	 garrisonExempt;
	float	 damageDealtFactor;
	float	 meleeDamageTakenFactor;
	int32_t	 hitEffect;
	uint8_t	 fullStrikePending;
	uint8_t	 detectsHiddenByEffect;
	uint8_t	 keepsAnimationOnIdle;
	float	 damageTakenFactor;
	float	 damageShareFactor;
	uint32_t damageShareTarget;

	DynamicModelAttachment *attachments[MAX_ATTACHMENTS] = {};
	uint32_t				attachmentCount = 0;

	// techniques
	int32_t	 techniques[NUM_TECHNIQUES]; // most recent first
	uint32_t techniqueCount;
	uint8_t	 techniqueVisible;
	uint8_t	 techniqueStunImmune;
	uint8_t	 techniqueEffectImmune;
	uint8_t	 techniqueBlindImmune;
	float	 sightFactor;
	float	 rangeFactor;
	int32_t	 techniqueMeleeWeapon;
	int32_t	 techniqueRangedWeapon;
	float	 techniqueDamageBonus;
	float	 techniqueResistanceBonus;
	uint8_t	 detectsHiddenByTechnique;

	// ambient creature
	uint8_t isAmbient;
	uint8_t ambientFlag;
	int32_t ambientKind;

	// detection: one bit per player slot
	uint16_t detectedBy;
	uint16_t seenBy;
	uint32_t targetClassMask;
	uint32_t targetClassMaskCopy;
	int32_t	 revealFadeStart;  // presentation
	int32_t	 concealFadeStart; // presentation

	// start-waiting switch (behaviour state 7 at Init)
	uint8_t startWaiting;

	// path following and steering
	SteeringState steering;
	uint32_t	  neighbours[MAX_NEIGHBOURS]; // handle words, head first
	uint32_t	  neighbourCount;
	uint32_t	  formationHandle; // 0: moving alone
	Q_Vector	  formationOffset;
	uint8_t		  groupMoveFlags[2];
	Q_Vector	  recheckPosition;
	uint32_t	  recheckTime;
	uint32_t	  buildingCheckTime;
	float		  animationNaturalSpeed;
	uint32_t	  meleeAttackerCount;
	float		  collisionRadius;
	uint8_t		  avoiding;
	Q_Vector	  seekForce;					   // debug
	Q_Vector	  separationForce;				   // debug
	Q_Vector	  avoidanceForce;				   // debug
	Q_Vector	  steeringForce;				   // debug
	Q_Vector	  queueMarkers[MAX_QUEUE_MARKERS]; // presentation (drawn move-queue markers)
	uint32_t	  queueMarkerCount;				   // presentation

	// damage over time, in insertion order
	Q_ValueList<DamageOverTimeEntry> damageOverTime;

	// combat: the handles of the units attacking this one, each once, in insertion order
	Q_ValueList<uint32_t> meleeAttackers;
	Q_ValueList<uint32_t> rangedAttackers;

private:
	bool	FindTargetWithLeash( uint32_t &handle, bool &isBuilding, const Q_Vector *centre, float leash );
	bool	FindBuildingPositionWalk( uint32_t buildingSlot, int32_t &index, Q_Vector &out, bool &melee, uint32_t flags,
									  const Q_Vector *centre, float leash );
	bool	FindAttackPositionWithLeash( const Unit &target, Q_Vector &out, const Q_Vector *centre, float leash );
	int32_t FindClaimableInState( const Unit *nearUnit, bool state12 ) const;

	void ReserveMarker( PositionProxy &marker, const Q_Vector &p );
	bool RefileDestination( const Q_Vector &goal, bool goalTestSkipped, bool filedAgain );
	void ReleaseMarker( PositionProxy &marker );
	void FollowWaypointSurface( const Waypoint &w );
	void ApplyTechniqueRow( int32_t id, bool giveGear );
	void SetAmbientState();
	bool IsHeroTypeRecord() const;
};

// The fallback of each game animation id (-1 none), walked by Unit::MapAnimationId.
extern int32_t g_AnimationFallbacks[Unit::NUM_GAME_ANIMATIONS];

#endif
