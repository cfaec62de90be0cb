#ifndef BUILDINGS_BONECONTROLLER_H
#define BUILDINGS_BONECONTROLLER_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Vector.h"

class Q_ByteReader;
class Q_ByteWriter;
class BaseObject;
class Building;
class Q_Matrix;
class Q_SkeletonAnimator;
class StateHash;
class Unit;
class VisualModel;
struct BoneControllerTypeRecord;

/*
===============================================================================

	BoneController

	The part of a building that aims and shoots, such as a turret: one record
	of g_BoneControllerPool bound to a building for one bone-controller type
	row (table 120). Each step it keeps or chooses a target among the enemy
	units (first) and buildings within its weapon's range, turns its aim
	toward it at the type's tracking rate and fires the weapon's projectile
	at the rate its type gives for the building's garrison. A player command
	may force a target, which holds while it stays valid.

	The aim, the targets and the times are simulation state; the displayed
	aim turns smoothly each frame toward the target and is what the turret's
	bones show through the bone callback on the image's model. Only the step
	update changes the fire-animation flag and the building's animation.

===============================================================================
*/

// A target slot of a controller; only the object is read, the other members are cleared and saved with it.
struct TargetReference {
	BaseObject *object = nullptr;
	uint8_t		flag = 0;
	int32_t		word1 = 0;
	int32_t		word2 = -1;
	int32_t		word3 = 0;

	void Clear() { *this = TargetReference(); }
};

// The skeleton callback of the image's model: (animator, bone, controller index).
typedef void ( *BoneControllerCallback )( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value );

// What the controllers need of the drawn models; a null entry does nothing.
struct BoneControllerServices {
	// Sets (null clears) the one bone callback of a drawn model; false when the model has no skeleton.
	bool ( *setModelBoneCallback )( VisualModel *model, BoneControllerCallback callback, uint32_t value );
};

extern BoneControllerServices g_BoneControllerServices;

class BoneController {
public:
	static constexpr float	  AIM_DEAD_ZONE = 0.01f;		   // radians
	static constexpr float	  AIMED_TOLERANCE = 0.0872664626f; // 5 degrees
	static constexpr float	  DEGREES_TO_RADIANS = 0.017453292f;
	static constexpr int32_t  ANIM_FIRE_INTACT = 3;
	static constexpr int32_t  ANIM_FIRE_LIGHT = 4;
	static constexpr int32_t  ANIM_FIRE_HEAVY = 5;
	static constexpr uint32_t LAUNCH_ELAPSED = 1000;

	BoneController();
	BoneController( const BoneController & ) = delete;
	BoneController &operator=( const BoneController & ) = delete;

	// Free state: no type, row or building, targets cleared, times 0, aims (0, -1, 0); the index is kept.
	void Reset();
	// Binds the controller to a building for a type row; the type row may be absent (an inert controller).
	bool Init( int32_t controllerType, Building *owner );
	// Takes the bone callback off the image's model when this controller put it there.
	void ReleaseCallback();

	// The step behaviour: upkeep, search, aim, fire.
	void Update( uint32_t now );
	// Per rendered frame: the displayed aim, then the frame time. Never the fire animation's end.
	void UpdateFrame( uint32_t now );

	// A player's target: kept only when valid; the current target is not touched.
	void	SetForcedTarget( BaseObject *target );
	bool	IsValidTarget( const BaseObject *object ) const;
	// Shots per second for the building's garrison: 0-3 the first four rates, 4 and 5 the fifth, above 5 none.
	float	GetRateOfFire() const;
	float	GetMinRange() const;
	float	GetMaxRange() const;
	// The building's weapon override when not -1, else the type's weapon.
	int32_t GetWeapon() const;

	void	 FindTarget();
	void	 Fire( BaseObject *target );
	bool	 IsAimedAtTarget() const;
	void	 UpdateAim( uint32_t now );
	void	 UpdateDisplayedAim( uint32_t now );
	Q_Vector GetTargetDirection() const;
	void	 CheckFireAnimationEnd();

	// Skeleton callback: turns the bones carrying the type's bit by the displayed aim's angle from the building's forward.
	static void BoneCallback( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value );
	// The same turn for one bone's flag word and model-space matrix; false when the bone is left alone.
	bool		TurnBone( int32_t boneFlags, Q_Matrix &matrix ) const;
	// The angle the marked bones turn by: from the building's forward (0, -1, 0) to the displayed aim.
	float		GetDisplayedTurn() const;

	// Type, building, targets, fire and step times, fire-animation state, aim.
	void AddToStateHash( StateHash &hash ) const;

	// The weapon record: type, building, last shot, both targets (handle, flag, three words).
	void WriteRecord( Q_ByteWriter &out ) const;
	// Targets resolve by slot; the building by slot of the building pool.
	bool ReadRecord( Q_ByteReader &in );
	// The aim, step times and fire animation the record leaves out.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );
	// Puts the bone callback on the building's image model when the weapon aims (creation and load).
	void AttachCallback();
	// Drops a target whose object no longer carries the saved handle.
	void ValidateTargets();

	bool							IsFree() const { return type == -1; }
	bool							Aims() const;
	int32_t							GetType() const { return type; }
	const BoneControllerTypeRecord *GetTypeRecord() const { return typeRecord; }
	Building					   *GetBuilding() const { return building; }
	uint32_t						GetIndex() const { return index; }
	BaseObject					   *GetCurrentTarget() const { return currentTarget.object; }
	BaseObject					   *GetForcedTarget() const { return forcedTarget.object; }

	// Spatial-query callbacks (slot, controller): valid targets not yet listed are appended; the query goes on.
	static bool AddUnitCandidate( uint32_t slot, void *controller );
	static bool AddBuildingCandidate( uint32_t slot, void *controller );

	// ==== fields ====
	int32_t							type;
	const BoneControllerTypeRecord *typeRecord;
	Building					   *building;
	uint32_t						index;
	TargetReference					forcedTarget;
	TargetReference					currentTarget;
	uint32_t						lastFireTime;
	uint32_t						lastStepTime;
	uint32_t						lastFrameTime;
	bool							fireAnimationPlaying;
	// Game time the fire animation was started: its pass ends after the animation's length.
	uint32_t						fireAnimationStart;
	Q_Vector						aim;
	Q_Vector						displayedAim;
	Q_List<Unit>					unitCandidates;
	Q_List<Building>				buildingCandidates;
	// Presentation: the controller put its callback on its building's image.
	bool							hasCallback;
	// The targets' handle words as loaded, checked once the section is read.
	uint32_t						loadedTargetWords[2];

private:
	float ScoreUnit( const Unit *u, float rangeSquared ) const;
	float ScoreBuilding( const Building *b, float rangeSquared ) const;
	void  TurnToward( Q_Vector &direction, uint32_t elapsedMs ) const;
	void  TurnIdle( Q_Vector &direction, uint32_t elapsedMs ) const;
};

// The row of a bone-controller type (table 120); null for none.
const BoneControllerTypeRecord *BoneControllerTypeRow( int32_t type );

// The unsigned angle between two vectors, 0 to pi.
float BoneAngleBetween( const Q_Vector &a, const Q_Vector &b );
// The angle from a to b about z, 0 to 2 pi: pi / 2 when either is zero, 0 when nearly equal, pi when nearly opposite.
float BoneDirectedAngle( const Q_Vector &a, const Q_Vector &b );

#endif
