#ifndef BUILDINGS_BUILDING_H
#define BUILDINGS_BUILDING_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "buildings/ProductionQueue.h"
#include "database/MapTypeRecords.h"
#include "world/FlammableObject.h"
#include "world/WorldModel.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class BaseObject;
class Building;
class BoneController;
class CatapultController;
class Object;
class StateHash;
class Unit;
class VisualBuilding;

/*
===============================================================================

	Building

	Every structure on the map: one slot of the building pool, referred to by
	its handle (kind 1), made from a row of the building type table. A
	building is not placed (-1), under construction (0), complete (1) or
	destroyed (2); IsDead counts a building that is not placed as dead.

	Hit points run from 0 to the type's hit points times the health factor;
	every change goes through AddHitPoints, which recomputes the damage state
	(3 above 0.666 of the maximum, 2 above 0.333, 1 above 0, else 0) and runs
	the destruction when it reaches 0. A building keeps its garrison (units
	in limbo 1), the workers inside it (limbo 2), up to 16 work slots round
	its footprint box, the handles of the units attacking it and the
	techniques applied to it.

	Simulation state (AddStateToHash): type, state and its time, progress
	time, owner, hit points, start hit points, transform, fire, garrison,
	workers inside and builders (handles), slot occupants, attackers,
	techniques and factors, work and damage states, gather points, the time
	of the last finished production, the production queue, the model's
	animation.
	The image (visual building), the attached sound, selection, hover,
	highlight and the night switch are presentation: nothing in the
	simulation reads them, and the image may be none at any time.

	What later subsystems do for a building comes through g_BuildingServices.

===============================================================================
*/

// A chain of one owner's buildings of one type, kept by the manager.
struct BuildingChain {
	Building *first = nullptr;
	Building *last = nullptr;
	uint32_t  count = 0;
};

// A place units stand at while they work at the building, relative to it.
struct BuildingWorkSlot {
	Q_Vector position;
	Unit	*occupant = nullptr;
};

struct GatherPoint {
	Q_Vector position;
	uint32_t target = 0xFFFFFFFFu;
	bool	 ignoreEnemies = false;
	bool	 isRunning = false;
};

// Game rules the buildings read; the rules row fills them at start-up.
struct BuildingRules {
	float	constructionStartFraction = 0.1f;
	// Each builder after the first takes this share off the remaining construction time.
	float	builderSpeedUp = 0.25f;
	float	powerPerDamage = 0.01f;
	int32_t foodLowThreshold = 100;
	int32_t oreLowThreshold = 100;
	// The manager's global damage switch until the manager keeps it.
	bool	buildingDamageEnabled = true;
};

extern BuildingRules g_BuildingRules;

// Ends the program through the fatal path with the building source's label; never returns.
[[noreturn]] void FatalBuilding( const char16_t *message, const char16_t *function );

class Building : public FlammableObject {
public:
	static constexpr int32_t  STATE_NOT_PLACED = -1;
	static constexpr int32_t  STATE_UNDER_CONSTRUCTION = 0;
	static constexpr int32_t  STATE_COMPLETE = 1;
	static constexpr int32_t  STATE_DESTROYED = 2;
	static constexpr int32_t  MAX_WORK_SLOTS = 16;
	static constexpr int32_t  MAX_GATHER_POINTS = 4;
	static constexpr uint32_t GONE_DELAY = 4000;
	static constexpr uint32_t FADE_DELAY = 2000;
	static constexpr uint32_t LIMBO_FADE = 1000;
	static constexpr uint32_t DOOR_BONE_FLAG = 0x400;
	static constexpr int32_t  POINT_BOUNDS = 0;
	static constexpr int32_t  POINT_SELECTION = 1;
	static constexpr int32_t  POINT_CULLING = 2;
	static constexpr int32_t  POINT_GROUND = 3;
	static constexpr int32_t  POINT_COLLISION = 4;
	static constexpr int32_t  POINT_FOOTPRINT = 6;
	static constexpr int32_t  LIMBO_GARRISON = 1;
	static constexpr int32_t  LIMBO_WORKING = 2;
	// Work states; 2, 3, 5 and 6 are the transitions into and out of research and training.
	static constexpr int32_t  WORK_NONE = -1;
	static constexpr int32_t  WORK_IDLE = 0;
	static constexpr int32_t  WORK_RESEARCHING = 1;
	static constexpr int32_t  WORK_START_RESEARCH = 2;
	static constexpr int32_t  WORK_STOP_RESEARCH = 3;
	static constexpr int32_t  WORK_TRAINING = 4;
	static constexpr int32_t  WORK_START_TRAINING = 5;
	static constexpr int32_t  WORK_STOP_TRAINING = 6;
	static constexpr int32_t  ANIM_CONSTRUCTION = 9;
	static constexpr int32_t  ANIM_DESTROYED = 10;
	static constexpr int32_t  ANIM_STAGE_MIDDLE = 17;
	static constexpr int32_t  ANIM_STAGE_LATE = 18;
	static constexpr int32_t  ANIM_STAGE_EARLY = 19;
	static constexpr float	  GATHER_MOVE_RADIUS = 35.0f;
	static constexpr int32_t  GATHER_POINT_SOUND = 148;
	static constexpr int32_t  TRAINED_UNIT_RESPONSE = 18;

	Building();
	~Building() override;

	// BaseObject and FootprintObject slots.
	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector &v ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override;

	// The terrain cell index of the position (row x cells across + column), 0xFFFF without a terrain.
	uint32_t GetTerrainCell() const { return terrainCell; }

	// FlammableObject slots.
	int32_t		GetOwner() const override { return owner; }
	float		GetFireThreshold1() const override;
	float		GetFireThreshold2() const override;
	float		GetFireThreshold3() const override;
	float		GetFireResistance() const override;
	float		GetFireDecayRate() const override;
	float		GetMaxFireValue() const override;
	bool		CanBurn() const override { return true; }
	bool		IsDead() const override;
	WorldModel *GetModelInstance() const override { return model; }
	void		AddHitPoints( float amount, bool fromFire ) override;
	void		PlayAttachedSound( int32_t soundId, float value ) override;
	void		StopAttachedSound( float fade ) override;

	// ---- lifecycle ----
	// Every field to its default; the model released, the lists emptied (garrison and places of power kept).
	void Reset();
	// Makes a pool slot a live building; the caller has checked type, row and owner.
	void Init( int32_t newType, int32_t newOwner, const Q_Vector &where, const Q_Quaternion &rotation, int32_t startState );
	// Turns the building into another type and owner in place, keeping its health fraction unless keepHitPoints.
	void ChangeTypeAndPlayer( int32_t newType, int32_t newOwner, bool keepHitPoints );
	// Tears the building down; nothing when the handle is released.
	void Remove();
	void SetState( int32_t newState );
	void SetPosition( const Q_Vector &p );
	void SetOrientation( const Q_Quaternion &q );

	// ---- state queries ----
	bool					  IsDestroyed() const override { return state == STATE_DESTROYED; }
	bool					  IsUnderConstruction() const { return state == STATE_UNDER_CONSTRUCTION; }
	bool					  IsComplete() const { return state == STATE_COMPLETE; }
	// Released, or destroyed for more than 4000 ms at now.
	bool					  IsGone( uint32_t now ) const;
	// 1 until 2000 ms after destruction, then down to 0 at 4000 ms.
	float					  GetFadeAlpha( uint32_t now ) const;
	int32_t					  GetType() const { return type; }
	int32_t					  GetState() const { return state; }
	uint32_t				  GetStateTime() const { return stateTime; }
	const BuildingTypeRecord *GetTypeRecord() const { return typeRecord; }

	// ---- type row queries ----
	bool				IsAttackable() const;
	bool				HasBoneControllers() const;
	// The catapult controller and the aiming bone controllers (null none).
	CatapultController *GetCatapultController() const { return catapultController; }
	BoneController	   *GetBoneController( int32_t i ) const { return i >= 0 && i < 3 ? boneControllers[i] : nullptr; }
	bool				IsInvulnerable() const;
	int32_t				GetSide() const;
	bool				CanHaveGatherPoints() const;
	int32_t				GetInfoTextId() const;
	float				GetSightRadius() const;
	void				SetInvulnerable( bool on ) { isInvulnerable = on; }

	// ---- type chain ----
	bool	  LinkIntoTypeList( BuildingChain *chain );
	bool	  UnlinkFromTypeList( BuildingChain *chain );
	Building *GetNextOfType() const { return nextOfType; }

	// ---- bone controllers ----
	void AllocateBoneControllers();
	void ReleaseBoneControllers();
	// One of the building's weapon controllers has the unit as its current target.
	bool IsTargetingUnit( const BaseObject *unit ) const;

	// ---- selection flags (presentation) ----
	void SetSelected() { isSelected = true; }
	void ClearSelected() { isSelected = false; }
	void SetHovered() { isHovered = true; }
	void ClearHovered() { isHovered = false; }
	bool IsSelected() const { return isSelected; }
	bool IsHovered() const { return isHovered; }

	// Appends the 4 bytes of the hit points to the turn's synchronisation record.
	void AppendSyncData() const;

	// ---- hit points, damage and destruction ----
	float	GetMaxHealth() const;
	float	GetHealthFraction() const;
	float	GetHitPoints() const { return hitPoints; }
	float	GetStartHitPoints() const { return startHitPoints; }
	int32_t GetDamageState() const { return damageState; }
	bool	IsDamaged() const { return IsComplete() && hitPoints < GetMaxHealth(); }
	void	UpdateDamageState();
	void	RefreshDamageState( bool withEffects );
	void	ApplyDamage( BaseObject *attacker, float damage, uint32_t elapsedMs, const Q_Vector &hitPosition,
						 const Q_Vector &hitDirection, int32_t weaponType );
	void	SetHitPoints( float value );
	void	SetHealthPercent( float percent );
	void	Kill();
	// Completes a building under construction at full hit points, else advances its construction look.
	void	CheckConstructionComplete();

	// ---- step and frame update ----
	void		   Update( uint32_t now );
	void		   UpdateConstructionProgress( uint32_t now );
	// Highlight by the manager's fade step, fades, day and night attachments, the drawing transform.
	void		   UpdateVisuals( uint32_t frameTime, float fadeStep );
	void		   SetWorkState( int32_t s, bool immediate );
	void		   ApplyWorkState( int32_t s );
	int32_t		   GetWorkState() const { return workState; }
	int32_t		   GetRequestedWorkState() const { return requestedWorkState; }
	void		   UpdateStateAnimation();
	void		   UpdateUpgradeAnimation();
	// Nothing without a model or the animation; variant -1 keeps an animation that already plays.
	void		   PlayAnimation( int32_t id, int32_t variant );
	void		   SetAnimationProgress( float p );
	int32_t		   GetCurrentAnimation() const { return currentAnimation; }
	float		   GetAnimationProgress() const { return animationProgress; }
	// The model's playback; false without a model.
	bool		   IsAnimationPlaying() const;
	bool		   IsAnimationPaused() const;
	bool		   HasStageAnimations() const;
	// The animation of a work state at a damage state; -1 for none.
	static int32_t WorkStateAnimation( int32_t work, int32_t damage );

	// ---- production ----
	ProductionQueue		  &GetQueue() { return queue; }
	const ProductionQueue &GetQueue() const { return queue; }
	bool				   IsProducing() const { return queue.IsBusy(); }
	bool				   IsUpgrading() const { return queue.IsBusy() && queue.GetItemKind( 0 ) == ProductionQueue::KIND_UPGRADE; }
	uint32_t			   GetQueueLength() const { return queue.GetCount(); }
	uint32_t			   GetQueueItemKind( uint32_t n ) const { return queue.GetItemKind( n ); }
	int32_t				   GetQueueItemType( uint32_t n ) const { return queue.GetItemId( n ); }
	uint32_t			   CountQueuedOfKind( uint32_t kind, int32_t id ) const;
	uint32_t			   CountQueuedUnits() const { return CountQueuedOfKind( ProductionQueue::KIND_UNIT, -1 ); }
	uint32_t			   CountQueuedTechniques() const { return CountQueuedOfKind( ProductionQueue::KIND_TECHNIQUE, -1 ); }
	uint32_t			   CountQueuedUpgrades() const { return CountQueuedOfKind( ProductionQueue::KIND_UPGRADE, -1 ); }
	uint32_t			   CountQueuedUnitsOfType( int32_t t ) const { return CountQueuedOfKind( ProductionQueue::KIND_UNIT, t ); }
	uint32_t			   CountQueuedTechniquesOfType( int32_t t ) const { return CountQueuedOfKind( ProductionQueue::KIND_TECHNIQUE, t ); }
	uint32_t			   CountQueuedUpgradesOfType( int32_t t ) const { return CountQueuedOfKind( ProductionQueue::KIND_UPGRADE, t ); }
	int32_t				   GetQueuedUnitType( uint32_t n ) const;
	uint32_t			   GetQueueTotalTime() const;
	// Appends an item with its paid costs; false for a kind outside 1..3, an id without a row or a full queue.
	bool				   Enqueue( uint32_t kind, int32_t id, uint32_t food, uint32_t ore, uint32_t power );
	// Takes the item's costs from the owner and returns them; nothing for an unknown item.
	void				   ChargeProductionCost( int32_t id, uint32_t kind, uint32_t &food, uint32_t &ore, uint32_t &power );
	void				   RefundQueueItem( uint32_t n );
	void				   OnProductionComplete( const ProductionItem &item );

	// ---- gather points ----
	void	AddGatherPoint( const Q_Vector &p, uint32_t target, bool ignoreEnemies, bool isRunning, bool append );
	void	PruneGatherPoints();
	int32_t GetGatherPointCount() const { return gatherPointCount; }
	void	ClearGatherPoints() { gatherPointCount = 0; }
	bool	GetGatherPointPosition( int32_t n, Q_Vector &out ) const;
	void	SetGatherPointPosition( int32_t n, const Q_Vector &p );
	void	SetGatherPointRunFlag( int32_t n, bool isRunning );
	bool	CanReachFirstGatherPoint( Unit *unit ) const;
	void	IssueGatherPointOrder( int32_t n, Unit *unit ) const;
	void	DrawGatherFlags( uint32_t frameTime ) const;

	// ---- garrison ----
	bool	 CanGarrison( const Unit *unit ) const;
	bool	 GarrisonUnit( Unit *unit );
	uint32_t GetGarrisonCount() const { return garrison.GetCount(); }
	Unit	*GetGarrisonedUnit( uint32_t index ) const;
	bool	 IsGarrisoned( const Unit *unit ) const { return GetGarrisonIndex( unit ) != -1; }
	int32_t	 GetGarrisonIndex( const Unit *unit ) const;
	void	 ReleaseGarrisonedUnit( uint32_t index );
	void	 ReleaseUnit( Unit *unit );
	// A garrisoned unit that dies: out of the garrison and out of limbo where it stands, with no exit move; false when
	// the garrison does not hold it.
	bool	 LetOutDyingUnit( Unit *unit );
	// Forgets the garrison without letting anyone out: at the game's end the units are the unit manager's
	// to release, and may be released already.
	void	 DropGarrison() { garrison.RemoveAll(); }
	float	 GetGarrisonDetectionRadius() const;
	uint32_t GetGarrisonDetectionFlags() const;
	// Per frame: the fading of units that went in less than 1000 ms ago.
	void	 UpdateGarrisonedUnitsVisual( uint32_t frameTime );

	// ---- workers inside ----
	void	 TakeWorkerInside( Unit *unit );
	void	 ReleaseWorkerInside( Unit *unit );
	bool	 IsWorkerInside( const Unit *unit ) const;
	uint32_t GetWorkerInsideCount() const { return workersInside.GetCount(); }
	void	 UpdateWorkersInside( uint32_t now );
	void	 FadeWorkersInside( uint32_t frameTime );

	// ---- builders ----
	void	 AddBuilder( Unit *unit );
	void	 RemoveBuilder( Unit *unit );
	bool	 HasBuilder( const Unit *unit ) const;
	uint32_t GetBuilderCount() const { return builders.GetCount(); }

	// ---- work slots ----
	void	 LayoutWorkSlots( bool clearOccupants );
	void	 RefreshWorkSlots();
	int32_t	 GetWorkSlotCount() const { return workSlotCount; }
	Unit	*GetWorkSlotOccupant( int32_t n ) const;
	bool	 IsWorkSlotOccupied( int32_t n ) const { return GetWorkSlotOccupant( n ) != nullptr; }
	void	 SetWorkSlotOccupant( int32_t n, Unit *unit );
	void	 ClearWorkSlotOccupant( const Unit *unit );
	int32_t	 FindWorkSlotOfUnit( const Unit *unit ) const;
	bool	 AreAllWorkSlotsOccupied() const;
	Q_Vector GetWorkSlotRelativePosition( int32_t n ) const;
	Q_Vector GetWorkSlotPosition( int32_t n ) const;
	bool	 FindNearestWorkSlot( const Q_Vector &point, int32_t &outIndex, float &outDistanceSquared, bool freeOnly ) const;

	// ---- attackers ----
	void	 AddMeleeAttacker( uint32_t handle );
	void	 AddRangedAttacker( uint32_t handle );
	void	 RemoveMeleeAttacker( uint32_t handle );
	void	 RemoveRangedAttacker( uint32_t handle );
	int32_t	 GetFirstMeleeAttacker();
	int32_t	 GetNextMeleeAttacker();
	int32_t	 GetFirstRangedAttacker();
	int32_t	 GetNextRangedAttacker();
	uint32_t GetMeleeAttackerCount() const { return meleeAttackers.GetCount(); }
	uint32_t GetRangedAttackerCount() const { return rangedAttackers.GetCount(); }
	void	 PruneAttackers();

	// ---- door and exit ----
	void GetDoorPosition( Q_Vector &out ) const;
	void GetExitPosition( Q_Vector &out, float unitRadius ) const;

	// ---- model, footprint and attachments ----
	void	 InitModel();
	// the side's gather-flag model (borrowed from the image manager) when the type keeps gather points
	void	 InitGatherFlagModel();
	void	 ReleaseModel();
	void	 CopyModelBounds();
	void	 SetModelOwner();
	void	 EnsureGroundBox();
	uint32_t GetAttachmentPointCount( int32_t category ) const;
	// The point's box in model space (scaled); false when the model has no such point.
	bool	 GetAttachmentPointTransform( int32_t category, int32_t index, Q_OrientedBox &out ) const;
	// The same turned and moved by the building's orientation and position.
	bool	 GetAttachmentPointWorldTransform( int32_t category, int32_t index, Q_OrientedBox &out ) const;
	uint32_t GetCollisionBoxCount() const { return GetAttachmentPointCount( POINT_COLLISION ); }
	bool	 GetCollisionBoxTransform( int32_t index, Q_OrientedBox &out ) const {
			return GetAttachmentPointWorldTransform( POINT_COLLISION, index, out );
	}
	uint32_t			 GetBoneCount() const;
	uint32_t			 GetBoneFlags( uint32_t bone ) const;
	void				 FindDoorBone();
	int32_t				 GetDoorBone() const { return doorBone; }
	bool				 GetBonePositionByFlag( uint32_t bit, Q_Vector &out ) const;
	bool				 GetBoneMapPositionByFlag( uint32_t bit, float &outX, float &outY ) const;
	void				 RegisterObstacle();
	void				 UnregisterObstacle();
	void				 UpdateFootprintProxy();
	void				 RemoveFootprintProxy();
	const PositionProxy &GetFootprintProxy() const { return footprintProxy; }
	// The footprint box in world space (the obstacle clusters' member box); false without a model.
	bool				 GetObstacleFootprint( Q_OrientedBox &out ) const { return GetFootprintWorldBox( out ); }
	bool				 HitTestRay( const Q_Ray &ray, bool strict ) const;
	// The same test counting only boxes the ray enters less than distance from its origin (a unit direction).
	bool				 HitTestRayWithin( const Q_Ray &ray, bool strict, float distance ) const;
	bool				 HitTestSelectionRect( const float rect[4] ) const;
	void				 ForgetFinishedSound();
	int32_t				 GetAttachedSoundId() const { return attachedSoundId; }
	uint32_t			 GetAttachedSound() const { return attachedSound; }
	bool				 AttachPlaceOfPower( uint32_t record );
	void				 DetachPlacesOfPower();
	bool				 HasPlacesOfPower() const { return !placesOfPower.IsEmpty(); }
	float				 GetPlaceOfPowerRadius() const;
	void				 AttachEffect( uint32_t effect );
	void				 DetachEffect( uint32_t effect );
	void				 ReleaseEffects();
	uint32_t			 GetEffectCount() const { return effects.GetCount(); }
	// The map object of objectType standing at the building's x, y (within 1e-8); null when none.
	Object				*FindLinkedObject( int32_t objectType ) const;
	Object				*GetLinkedObject() const { return linkedObject; }
	float				 GetModelHalfHeight() const { return modelHalfHeight; }
	float				 GetScaledHalfHeight() const { return scaledHalfHeight; }

	// ---- techniques ----
	void	ResetTechniques();
	bool	ApplyTechnique( int32_t t );
	bool	RemoveTechnique( int32_t t );
	bool	HasTechnique( int32_t t ) const;
	bool	HasSupersedingTechnique( int32_t t ) const;
	int32_t GetFirstTechnique();
	int32_t GetNextTechnique();
	void	SetWeaponOverride( int32_t w ) { weaponOverride = w; }
	int32_t GetWeaponOverride() const { return weaponOverride; }
	void	MultiplySightFactor( float f ) { sightFactor *= f; }
	void	DivideSightFactor( float f ) { sightFactor /= f; }
	void	MultiplyHealthFactor( float f ) { healthFactor *= f; }
	void	DivideHealthFactor( float f ) { healthFactor /= f; }
	float	GetBuildingSightFactor() const { return sightFactor; }
	float	GetHealthFactor() const { return healthFactor; }
	void	RefreshSightRadius();

	// ---- animation (advanced in the step only) ----
	void Animate( uint32_t now );

	// The simulation fields in a fixed order.
	void AddStateToHash( StateHash &hash ) const;

	// ---- saved games ----
	// The building record (version 4, or an older layout for the tools); LoadState reads the version of the
	// class table into a taken slot.
	static constexpr int32_t RECORD_VERSION = 4;
	bool					 SaveState( Q_File &file, int32_t version = RECORD_VERSION ) const;
	bool					 LoadState( Q_File &file );
	// Filed again once the record is read: culling, proximity, owner list, type chain when complete, flames.
	void					 FinishLoad();
	void					 WriteContinuation( Q_ByteWriter &out ) const;
	bool					 ReadContinuation( Q_ByteReader &in );
	// The image made again after a load; aiming weapons put their callback on it.
	void					 RestoreImage();

private:
	void ShowConstructionStage( bool rebuildOnChange );
	void UpdateAnimationPlayback();
	void RebuildShape();
	void ApplyLinkedObjectAtGatherPoint( int32_t n, Unit *unit ) const;
	void ApplyTechniqueEffects( int32_t t );
	void RevertTechniqueEffects( int32_t t );
	void RunDestructionConsequences( bool wasUnderConstruction, bool fromFire, bool countStatistics );
	void ReleaseAllGarrisoned();
	void ApplyModelScale();
	void PlayPositionedSound( int32_t sound ) const;
	void PlayEffectAtPosition( int32_t effect ) const;
	void ShowNightAttachments();
	void LeaveCullingAndIndex();
	void EnterCullingAndIndex();
	void ClearSelectionState();
	void UpdateBaseCentre( int32_t slot ) const;
	void SetImageTransform();
	bool GetFootprintWorldBox( Q_OrientedBox &out ) const;
	bool GetBoneWorldPosition( int32_t bone, Q_Vector &out ) const;

public:
	// ==== fields ====
	int32_t					  type;
	int32_t					  state;
	uint32_t				  stateTime;
	uint32_t				  lastProgressTime;
	int32_t					  owner;
	float					  startHitPoints;
	float					  hitPoints;
	WorldModel				 *model;
	void					 *gatherFlagModel;
	VisualBuilding			 *visualBuilding;
	const BuildingTypeRecord *typeRecord;
	Q_List<Unit>			  garrison;
	Q_List<Unit>			  builders;
	uint32_t				  lastProductionTime;
	Object					 *linkedObject;
	CatapultController		 *catapultController;
	Q_ValueList<uint32_t>	  placesOfPower;
	Q_ValueList<uint32_t>	  effects;
	int32_t					  workSlotCount;
	BuildingWorkSlot		  workSlots[MAX_WORK_SLOTS];
	int32_t					  doorBone;
	bool					  isHovered;
	bool					  isSelected;
	float					  highlight;
	int32_t					  gatherPointCount;
	GatherPoint				  gatherPoints[MAX_GATHER_POINTS];
	int32_t					  attachedSoundId;
	uint32_t				  attachedSound;
	Building				 *nextOfType;
	Building				 *prevOfType;
	uint32_t				  terrainCell;
	int32_t					  plannerTag;
	Q_List<Unit>			  workersInside;
	bool					  nightAttachmentsOn;
	uint32_t				  obstacle;
	FootprintProxy			  footprintProxy;
	bool					  isInvulnerable;
	int32_t					  requestedWorkState;
	int32_t					  workState;
	int32_t					  damageState;
	BoneController			 *boneControllers[3];
	Q_ValueList<int32_t>	  meleeAttackers;
	Q_ValueList<int32_t>	  rangedAttackers;
	float					  modelHalfHeight;
	float					  scaledHalfHeight;
	Q_ValueList<int32_t>	  techniques;
	int32_t					  weaponOverride;
	float					  sightFactor;
	float					  healthFactor;
	bool					  groundBoxAdded;
	Q_OrientedBox			  groundBox;
	ProductionQueue			  queue;
	int32_t					  currentAnimation;
	bool					  currentAnimationLoops;
	float					  animationProgress;
};

// The weather's shade of building models: 1 - humidity x 0.65 per channel, alpha 1.
void ComputeWeatherShade( float out[4] );

#endif
