/*
 * Runs the part of a building that aims and shoots. Update is the simulation path: it ends a
 * finished fire animation, checks or searches for a target through the proximity indexes, turns
 * the aim and fires once the interval since the last shot has passed. UpdateFrame changes only the
 * displayed aim and the frame time, and BoneCallback turns the model's bones by that displayed
 * aim. Simulation may overwrite the displayed aim, but nothing may flow the other way, because the
 * state hash covers the aim and targets and must not depend on frame timing.
 */
#include "buildings/BoneController.h"

#include <cmath>

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/VisualBuilding.h"
#include "database/DatLoader.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_Skeleton.h"
#include "units/ProjectileManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

#include "buildings/BoneControllerPool.h"

BoneControllerServices g_BoneControllerServices;

static constexpr float PI_F = 3.14159265f;
static constexpr float TWO_PI_F = 6.28318531f;
// The lowest finite float. Candidate scores are never below 0, so the first one always beats it.
static constexpr float LOWEST_SCORE = -3.402823466e38f;
static constexpr float NEAR_TOLERANCE = 0.01f;

static constexpr int32_t TABLE_BONE_CONTROLLERS = 120;
static constexpr int32_t TABLE_WEAPONS = 29;

static constexpr int32_t STATE_EFFECT_STUN = 5;
static constexpr int32_t STATE_IN_TREE = 10;
static constexpr int32_t ORDER_ATTACK_BUILDING = 7;
static constexpr int32_t SUBORDER_APPROACH_BUILDING = 9;
static constexpr int32_t SUBORDER_ATTACK_BUILDING = 10;
static constexpr int32_t SUBORDER_WALK_TO_BUILDING_POINT = 18;

/*
================
BoneAngleBetween
================
*/
float BoneAngleBetween( const Q_Vector &a, const Q_Vector &b ) {
	// One square root serves both lengths: (3, 4, 0) and (4, 3, 0) give sqrt( 25 * 25 ) = 25 and
	// ArcCos( 24 / 25 ), about 0.28. A zero vector yields 0 instead of a division by zero.
	const float lengths = std::sqrt( a.LengthSquared() * b.LengthSquared() );
	return lengths > 0.0f ? ArcCos( a.Dot( b ) / lengths ) : 0.0f;
}

/*
================
BoneDirectedAngle

Counter-clockwise seen from above (z up) gives angles below pi.
================
*/
float BoneDirectedAngle( const Q_Vector &a, const Q_Vector &b ) {
	if ( a.IsZero() || b.IsZero() ) {
		return PI_F * 0.5f;
	}
	// The near tests come before the cross product because its sign is unsteady there: (1, 0, 0)
	// against (1, -0.001, 0) would otherwise give almost 2 pi, though the two are practically the
	// same direction.
	if ( a.IsNear( b, NEAR_TOLERANCE ) ) {
		return 0.0f;
	}
	if ( a.IsNear( b.Negated(), NEAR_TOLERANCE ) ) {
		return PI_F;
	}
	const float angle = BoneAngleBetween( a, b );
	// The z part of the cross product tells the side. From (1, 0, 0) to (0, -1, 0) it is -1, so
	// the unsigned pi / 2 becomes 3 pi / 2.
	const float cross = a.x * b.y - a.y * b.x;
	return cross < 0.0f ? TWO_PI_F - angle : angle;
}

// A positive angle has to turn the same way round as BoneDirectedAngle counts, since TurnToward
// passes the one on to the other.
static void TurnAboutUp( Q_Vector &v, float angle ) {
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, angle );
	q.RotateVector( v );
}

// The table must be loaded and the type inside it before the loader is asked for a row. A row
// within range can still be absent, and that too comes back as null.
static const BoneControllerTypeRecord *ControllerRow( int32_t type ) {
	if ( type < 0 || g_DatabaseTables[TABLE_BONE_CONTROLLERS] == nullptr ||
		 static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[TABLE_BONE_CONTROLLERS] ) {
		return nullptr;
	}
	const BoneControllerTypeRecord *row = DatLoader::GetBoneControllerType( type );
	return row->IsPresent() ? row : nullptr;
}

const BoneControllerTypeRecord *BoneControllerTypeRow( int32_t type ) {
	return ControllerRow( type );
}

// Same guards as ControllerRow. A weapon of -1 gives null, which makes both ranges 0 and every
// target invalid.
static const WeaponTypeRecord *WeaponRow( int32_t weapon ) {
	if ( weapon < 0 || g_DatabaseTables[TABLE_WEAPONS] == nullptr || static_cast<uint32_t>( weapon ) >= g_DatabaseTableLengths[TABLE_WEAPONS] ) {
		return nullptr;
	}
	const WeaponTypeRecord *row = DatLoader::GetWeaponType( weapon );
	return row->IsPresent() ? row : nullptr;
}

// 1 << bit for a bit 0..31, else 0 (no bone carries it).
static uint32_t BitMask( int32_t bit ) {
	// The range is tested first because shifting a 32-bit value by a negative count, or by 32 or
	// more, is undefined in C++. Bit 5 gives 32.
	return bit >= 0 && bit < 32 ? 1u << bit : 0u;
}

// An installed service decides in place of the unit's own test; the unit is asked only when there
// is none.
static bool IsDeadUnit( const Unit *u ) {
	if ( g_BuildingServices.isDeadOrIncapacitated != nullptr ) {
		return g_BuildingServices.isDeadOrIncapacitated( u );
	}
	return u->IsDeadOrIncapacitated();
}

/*
================
BoneController::BoneController
================
*/
BoneController::BoneController() : index( 0 ), hasCallback( false ) {
	// The lists are initialised before Reset, which clears their nodes. The index is set in the
	// initialiser list because Reset leaves it alone.
	unitCandidates.Init( 32, 32 );
	buildingCandidates.Init( 8, 8 );
	Reset();
}

/*
================
BoneController::Reset
================
*/
void BoneController::Reset() {
	// A type of -1 is what IsFree tests. Reset forgets the building and the callback flag without
	// touching the model, so ReleaseCallback has to run before it, and before Init, which starts
	// with a Reset.
	type = -1;
	typeRecord = nullptr;
	building = nullptr;
	forcedTarget.Clear();
	currentTarget.Clear();
	lastFireTime = 0;
	lastStepTime = 0;
	lastFrameTime = 0;
	fireAnimationPlaying = false;
	fireAnimationStart = 0;
	// The same direction as the building's forward in GetDisplayedTurn, so on a building that
	// isn't rotated the fresh aim means no turn.
	aim = Q_Vector( 0.0f, -1.0f, 0.0f, 1.0f );
	displayedAim = aim;
	unitCandidates.ClearNodes();
	buildingCandidates.ClearNodes();
	hasCallback = false;
	loadedTargetWords[0] = loadedTargetWords[1] = 0xFFFFFFFFu;
}

/*
================
BoneController::Init

The callback goes only on the image's model: the building's own model is simulation, and the displayed aim
(frame time) must never turn its bones, the muzzle among them.
================
*/
bool BoneController::Init( int32_t controllerType, Building *owner ) {
	Reset();
	type = controllerType;
	typeRecord = ControllerRow( controllerType );
	building = owner;
	// Aims reads typeRecord, so the row is looked up first. The index travels as the callback's
	// value and BoneCallback finds the controller by it, so it must be set before Init is called.
	if ( Aims() && building != nullptr && building->visualBuilding != nullptr && building->visualBuilding->GetModel() != nullptr &&
		 g_BoneControllerServices.setModelBoneCallback != nullptr ) {
		hasCallback = g_BoneControllerServices.setModelBoneCallback( building->visualBuilding->GetModel(), BoneCallback, index );
	}
	// True in every case, also when the row is absent or the model took no callback; the result
	// says nothing about whether the controller can shoot.
	return true;
}

/*
================
BoneController::ReleaseCallback
================
*/
void BoneController::ReleaseCallback() {
	// A model has a single bone callback. The flag keeps a controller that never set one from
	// clearing the callback of another controller on the same building.
	if ( hasCallback && building != nullptr && building->visualBuilding != nullptr && building->visualBuilding->GetModel() != nullptr &&
		 g_BoneControllerServices.setModelBoneCallback != nullptr ) {
		g_BoneControllerServices.setModelBoneCallback( building->visualBuilding->GetModel(), nullptr, 0 );
	}
	hasCallback = false;
}

bool BoneController::Aims() const {
	// False without a row, so code that runs after a successful Aims may read typeRecord without a
	// null test; TurnToward and TurnIdle rely on that.
	return typeRecord != nullptr && typeRecord->field11 != 0;
}

int32_t BoneController::GetWeapon() const {
	if ( building != nullptr && building->GetWeaponOverride() != -1 ) {
		return building->GetWeaponOverride();
	}
	return typeRecord != nullptr ? typeRecord->field4 : -1;
}

float BoneController::GetMinRange() const {
	const WeaponTypeRecord *w = WeaponRow( GetWeapon() );
	return w != nullptr ? w->field20 : 0.0f;
}

float BoneController::GetMaxRange() const {
	const WeaponTypeRecord *w = WeaponRow( GetWeapon() );
	return w != nullptr ? w->field21 : 0.0f;
}

/*
================
BoneController::GetRateOfFire
================
*/
float BoneController::GetRateOfFire() const {
	if ( typeRecord == nullptr || building == nullptr ) {
		return 0.0f;
	}
	switch ( building->GetGarrisonCount() ) {
		case 0: return typeRecord->field6;
		case 1: return typeRecord->field7;
		case 2: return typeRecord->field8;
		case 3: return typeRecord->field9;
		case 4:
		case 5: return typeRecord->field10;
		// A rate of 0 makes Update return before it divides by the rate, so the building doesn't
		// fire.
		default: return 0.0f;
	}
}

/*
================
BoneController::IsValidTarget

The building's owner is the reference player; the distance test takes x, y and z, both ends included.
================
*/
bool BoneController::IsValidTarget( const BaseObject *object ) const {
	// Null is refused here, which lets AddUnitCandidate pass on the unit manager's answer
	// unchecked.
	if ( object == nullptr || building == nullptr || object->IsReleased() ) {
		return false;
	}
	const WeaponTypeRecord *weapon = WeaponRow( GetWeapon() );
	if ( weapon == nullptr ) {
		return false;
	}
	const int32_t owner = building->GetOwner();
	Q_Vector	  where;
	if ( object->IsUnit() ) {
		const Unit *u = static_cast<const Unit *>( object );
		if ( IsDeadUnit( u ) ) {
			return false;
		}
		// Only a unit whose type has an ambient kind of -1 can be a target; a unit without a type
		// record isn't refused by this test.
		if ( u->GetTypeRecord() != nullptr && UnitTypeValue::AmbientKind( *u->GetTypeRecord() ) != -1 ) {
			return false;
		}
		if ( !g_PlayerManager.AreEnemies( owner, u->GetPlayer() ) ) {
			return false;
		}
		// Hidden units stay valid for an owner whose side detects them.
		if ( u->IsHidden() && !u->IsDetectedByPlayer( owner ) ) {
			return false;
		}
		if ( g_BuildingServices.getLimboMode != nullptr && g_BuildingServices.getLimboMode( u ) != 0 ) {
			return false;
		}
		const int32_t state = u->GetBehaviourState();
		if ( state == STATE_EFFECT_STUN || state == STATE_IN_TREE ) {
			return false;
		}
		where = u->position;
	} else if ( object->IsBuilding() ) {
		const Building *b = static_cast<const Building *>( object );
		if ( b->IsDead() || !g_PlayerManager.AreEnemies( owner, b->GetOwner() ) ) {
			return false;
		}
		where = b->position;
	} else {
		return false;
	}
	const float d = building->position.DistanceSquared( where );
	// Squares are compared to save the root. With a range of 5 to 20 the limits are 25 and 400, so
	// a target 15 away (225) is valid and one 21 away (441) is not.
	return d >= weapon->field20 * weapon->field20 && d <= weapon->field21 * weapon->field21;
}

/*
================
BoneController::SetForcedTarget
================
*/
void BoneController::SetForcedTarget( BaseObject *target ) {
	forcedTarget.Clear();
	// Stored first and taken back if invalid, so null simply leaves the slot clear. Update copies
	// an accepted target to the current one at the next active step, if it is still valid by then.
	forcedTarget.object = target;
	if ( target != nullptr && !IsValidTarget( target ) ) {
		forcedTarget.Clear();
	}
}

/*
================
BoneController::AddUnitCandidate
================
*/
bool BoneController::AddUnitCandidate( uint32_t slot, void *data ) {
	BoneController *c = static_cast<BoneController *>( data );
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return true;
	}
	Unit *u = g_UnitManager.GetUnit( slot );
	// Validity goes first since it also weeds out null; the search of the list keeps a unit
	// reported twice from being listed twice.
	if ( c->IsValidTarget( u ) && c->unitCandidates.FindNode( u ) == nullptr ) {
		c->unitCandidates.Append( u );
	}
	return true;
}

/*
================
BoneController::AddBuildingCandidate
================
*/
bool BoneController::AddBuildingCandidate( uint32_t slot, void *data ) {
	BoneController *c = static_cast<BoneController *>( data );
	Building	   *b = slot < BuildingManager::POOL_SIZE ? g_BuildingManager.GetBuilding( slot ) : nullptr;
	if ( b != nullptr && c->IsValidTarget( b ) && c->buildingCandidates.FindNode( b ) == nullptr ) {
		c->buildingCandidates.Append( b );
	}
	// True for refused slots as well, because a false would tell the query to stop before it
	// reached the remaining buildings.
	return true;
}

// Squared ground distance clamped to 0 .. R squared, taken from R squared: nearer scores higher.
static float DistanceScore( const Q_Vector &from, const Q_Vector &to, float rangeSquared ) {
	float d = from.DistanceSquared2D( to );
	// For a range of 20 a target 10 away scores 400 - 100 = 300, and one beyond the range 0. The
	// clamp keeps this part within one range squared, the unit in which the bonuses are given.
	d = d < 0.0f ? 0.0f : ( d > rangeSquared ? rangeSquared : d );
	return rangeSquared - d;
}

float BoneController::ScoreUnit( const Unit *u, float rangeSquared ) const {
	// Distance gives up to one range squared, an order to attack this building one more, and a
	// suborder against it one or two more. With range 20, an attacker 18 away with both gets 76 +
	// 400 + 800 = 1276 and beats an idle unit 2 away with 396. Where the unit services are not
	// installed, distance alone counts.
	float		   score = DistanceScore( building->position, u->position, rangeSquared );
	const uint32_t self = building->GetHandleWord();
	if ( g_UnitServices.getOrderType != nullptr && g_UnitServices.getOrderType( u ) == ORDER_ATTACK_BUILDING ) {
		int32_t	 kind = 0;
		uint32_t target = Unit::NO_HANDLE;
		// Targets are compared by handle word, so the bonus goes only to units attacking this very
		// building and not another one.
		if ( g_UnitServices.getOrderTarget != nullptr && g_UnitServices.getOrderTarget( u, kind, target ) && target == self ) {
			score += rangeSquared;
		}
	}
	const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
	uint32_t	  unitHandle = Unit::NO_HANDLE;
	uint32_t	  buildingHandle = Unit::NO_HANDLE;
	if ( suborder != -1 && g_UnitServices.getSuborderTargets != nullptr && g_UnitServices.getSuborderTargets( u, unitHandle, buildingHandle ) &&
		 buildingHandle == self ) {
		if ( suborder == SUBORDER_ATTACK_BUILDING ) {
			score += 2.0f * rangeSquared;
		} else if ( suborder == SUBORDER_WALK_TO_BUILDING_POINT || suborder == SUBORDER_APPROACH_BUILDING ) {
			score += rangeSquared;
		}
	}
	return score;
}

float BoneController::ScoreBuilding( const Building *b, float rangeSquared ) const {
	float score = DistanceScore( building->position, b->position, rangeSquared );
	for ( const BoneController *other : b->boneControllers ) {
		// Favours a building that is shooting back: one of its controllers has the same type as
		// this one and aims at our building. The break gives the bonus once, however many such
		// controllers it has.
		if ( other != nullptr && other->type == type && other->currentTarget.object == building ) {
			score += rangeSquared;
			break;
		}
	}
	return score;
}

/*
================
BoneController::FindTarget

Units before buildings; a candidate replaces the best only with a strictly greater score.
================
*/
void BoneController::FindTarget() {
	unitCandidates.ClearNodes();
	buildingCandidates.ClearNodes();
	if ( building == nullptr ) {
		return;
	}
	const float	   r = GetMaxRange();
	const Q_Vector p = building->position;
	// The square around the range circle: centre (100, 50) and range 20 give 80, 30, 120, 70. Its
	// corners lie out of range, and IsValidTarget drops what is found there when the callbacks
	// run.
	const float	   rect[4] = { p.x - r, p.y - r, p.x + r, p.y + r };
	if ( g_UnitProximityIndex.IsInitialised() ) {
		g_UnitProximityIndex.QueryRect( AddUnitCandidate, this, rect, false );
	}
	if ( g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.QueryRect( AddBuildingCandidate, this, rect, false );
	}
	const float rangeSquared = r * r;
	float		best = LOWEST_SCORE;
	BaseObject *chosen = nullptr;
	if ( !unitCandidates.IsEmpty() ) {
		for ( const Q_List<Unit>::Node *n = unitCandidates.GetHeadNode(); n != nullptr; n = n->next ) {
			const float s = ScoreUnit( n->data, rangeSquared );
			if ( s > best ) {
				best = s;
				chosen = n->data;
			}
		}
	} else if ( !buildingCandidates.IsEmpty() ) {
		for ( const Q_List<Building>::Node *n = buildingCandidates.GetHeadNode(); n != nullptr; n = n->next ) {
			const float s = ScoreBuilding( n->data, rangeSquared );
			if ( s > best ) {
				best = s;
				chosen = n->data;
			}
		}
	} else {
		// With nothing found the current target stays as it is; Update has already cleared it if
		// it was no longer valid.
		return;
	}
	// Clear puts the flag and words back to their defaults, so nothing of the old target stays
	// with the new object.
	currentTarget.Clear();
	currentTarget.object = chosen;
}

/*
================
BoneController::GetTargetDirection
================
*/
Q_Vector BoneController::GetTargetDirection() const {
	if ( currentTarget.object == nullptr || !Aims() || building == nullptr ) {
		return Q_Vector( 0.0f, 0.0f, 0.0f );
	}
	Q_Vector d = currentTarget.object->position - building->position;
	// Height is dropped before normalising, because the aim turns only about the up axis. A target
	// offset by (3, 4, 10) gives about (0.6, 0.8, 0).
	d.z = 0.0f;
	d.FastNormalize();
	return d;
}

// Turns direction toward the target at the tracking rate: nothing inside the dead zone, a snap within the step.
void BoneController::TurnToward( Q_Vector &direction, uint32_t elapsedMs ) const {
	const Q_Vector target = GetTargetDirection();
	float		   a = BoneDirectedAngle( direction, target );
	// Angles above pi become negative so that the turn takes the shorter way: 3 pi / 2 becomes -pi
	// / 2, a quarter turn clockwise.
	if ( a > PI_F ) {
		a -= TWO_PI_F;
	}
	if ( std::fabs( a ) < AIM_DEAD_ZONE ) {
		return;
	}
	// Milliseconds times degrees per second, in radians: 100 ms at a field13 of 90 gives 9
	// degrees, about 0.157.
	const float step = static_cast<float>( elapsedMs ) * 0.001f * typeRecord->field13 * DEGREES_TO_RADIANS;
	// Less than one step remains, so the target direction is taken over exactly; a full step would
	// overshoot and make the aim swing to and fro.
	if ( std::fabs( a ) < step ) {
		direction = target;
		return;
	}
	TurnAboutUp( direction, a < 0.0f ? -step : step );
	// Flattened and normalised after each turn, so rounding errors don't add up over many steps.
	direction.z = 0.0f;
	direction.FastNormalize();
}

void BoneController::TurnIdle( Q_Vector &direction, uint32_t elapsedMs ) const {
	// Turns the same way for as long as there is no target: 50 ms at a field14 of 60 is 3 degrees.
	TurnAboutUp( direction, static_cast<float>( elapsedMs ) * 0.001f * typeRecord->field14 * DEGREES_TO_RADIANS );
}

/*
================
BoneController::UpdateAim
================
*/
void BoneController::UpdateAim( uint32_t now ) {
	if ( !Aims() ) {
		return;
	}
	// Measured from the previous step, so Update must call this before it moves lastStepTime to
	// now.
	const uint32_t elapsed = GameClock::TimeDifference( lastStepTime, now );
	if ( currentTarget.object != nullptr ) {
		TurnToward( aim, elapsed );
	} else if ( typeRecord->field14 > 0.0f ) {
		TurnIdle( aim, elapsed );
	} else {
		return;
	}
	// Each step that turns the aim puts the displayed one back on it, so differences from
	// frame-by-frame turning don't build up.
	displayedAim = aim;
}

/*
================
BoneController::UpdateDisplayedAim
================
*/
void BoneController::UpdateDisplayedAim( uint32_t now ) {
	if ( !Aims() ) {
		return;
	}
	const uint32_t elapsed = GameClock::TimeDifference( lastFrameTime, now );
	if ( currentTarget.object != nullptr ) {
		// The target may have died or left the range since the last step. The displayed aim then
		// holds still; clearing the target is left to Update, because it is simulation state.
		if ( IsValidTarget( currentTarget.object ) ) {
			TurnToward( displayedAim, elapsed );
		}
	} else if ( typeRecord->field14 > 0.0f ) {
		TurnIdle( displayedAim, elapsed );
	}
}

/*
================
BoneController::IsAimedAtTarget
================
*/
bool BoneController::IsAimedAtTarget() const {
	if ( !Aims() ) {
		// A weapon that doesn't aim may fire in any direction.
		return true;
	}
	if ( currentTarget.object == nullptr ) {
		return false;
	}
	// The angle is unsigned, so the tolerance applies to both sides of the target.
	return BoneAngleBetween( GetTargetDirection(), aim ) <= AIMED_TOLERANCE;
}

/*
================
BoneController::Fire
================
*/
void BoneController::Fire( BaseObject *target ) {
	const int32_t weapon = GetWeapon();
	if ( weapon == -1 || building == nullptr ) {
		return;
	}
	Q_Vector	   start;
	const uint32_t sourceBit = typeRecord != nullptr ? BitMask( typeRecord->field5 ) : 0u;
	// Shots start at the bone carrying the field5 bit. If the bit is out of range or the position
	// can't be had, they start 5 units above the building's position.
	if ( sourceBit == 0 || !building->GetBonePositionByFlag( sourceBit, start ) ) {
		start = building->position;
		start.z += 5.0f;
	}
	// Without a target no projectile leaves, but the shot time is still set and the fire animation
	// may still play.
	if ( target != nullptr ) {
		const WeaponTypeRecord *w = WeaponRow( weapon );
		const float				damage = w != nullptr ? w->field4 : 0.0f;
		g_ProjectileManager.LaunchProjectileAtTarget( weapon, target, start, building->GetOwner(), building, damage, LAUNCH_ELAPSED, false );
	}
	lastFireTime = g_GameClock.GetGameTime();

	WorldModel *model = building->GetModelInstance();
	// The model must have all three fire animations, even though one shot plays just one of them.
	if ( typeRecord != nullptr && typeRecord->field15 != 0 && model != nullptr && model->HasAnimation( ANIM_FIRE_INTACT ) &&
		 model->HasAnimation( ANIM_FIRE_LIGHT ) && model->HasAnimation( ANIM_FIRE_HEAVY ) ) {
		const int32_t state = building->GetDamageState();
		const int32_t animation = state == 3 ? ANIM_FIRE_INTACT : state == 2 ? ANIM_FIRE_HEAVY :
															  state == 1	 ? ANIM_FIRE_LIGHT :
																			   -1;
		if ( animation != -1 ) {
			// Compared before PlayAnimation changes the current animation. Further shots during
			// the same animation keep the first start time, so CheckFireAnimationEnd measures from
			// when it began.
			if ( building->GetCurrentAnimation() != animation ) {
				fireAnimationStart = lastFireTime;
			}
			building->PlayAnimation( animation, -1 );
		}
		fireAnimationPlaying = true;
	}
}

/*
================
BoneController::CheckFireAnimationEnd

Step update only: it changes the building's animation, which is simulation state. The fire animations loop,
so one has ended once it has finished or run a whole pass since it started.
================
*/
void BoneController::CheckFireAnimationEnd() {
	if ( building == nullptr ) {
		fireAnimationPlaying = false;
		return;
	}
	const int32_t current = building->GetCurrentAnimation();
	// Something else has replaced the fire animation, so only the flag is dropped and the newer
	// animation is left running.
	if ( current != ANIM_FIRE_INTACT && current != ANIM_FIRE_LIGHT && current != ANIM_FIRE_HEAVY ) {
		fireAnimationPlaying = false;
		return;
	}
	const WorldModel *model = building->GetModelInstance();
	const uint32_t	  now = g_GameClock.GetGameTime();
	// A building without a model counts as ended, so the flag can't stay set for want of anything
	// to measure.
	bool			  ended = model == nullptr || model->IsAnimationFinished( now );
	if ( !ended ) {
		// The length comes in seconds and game time in milliseconds: a 1.5 second animation
		// started at 10000 has ended at 11500.
		const float lengthMs = model->GetAnimationLength() * 1000.0f;
		ended = static_cast<float>( GameClock::TimeDifference( fireAnimationStart, now ) ) >= lengthMs;
	}
	if ( ended ) {
		building->UpdateStateAnimation();
		fireAnimationPlaying = false;
	}
}

/*
================
BoneController::Update
================
*/
void BoneController::Update( uint32_t now ) {
	if ( building == nullptr || !building->IsComplete() || building->IsUpgrading() ) {
		// Step time moves on even while the building is unfinished or upgrading. Otherwise the
		// first active step would turn the aim by the whole time spent waiting.
		lastStepTime = now;
		return;
	}
	if ( fireAnimationPlaying ) {
		CheckFireAnimationEnd();
	}
	// A forced target is copied over the current one each step. Once invalid, both are cleared, so
	// the search below runs in the same step.
	if ( forcedTarget.object != nullptr ) {
		if ( IsValidTarget( forcedTarget.object ) ) {
			currentTarget = forcedTarget;
		} else {
			forcedTarget.Clear();
			currentTarget.Clear();
		}
	} else if ( currentTarget.object != nullptr && !IsValidTarget( currentTarget.object ) ) {
		currentTarget.Clear();
	}
	// A unit is kept until it becomes invalid, but a building the controller chose itself is
	// reconsidered each step, so that a unit coming into range takes its place. A forced building
	// is exempt.
	if ( currentTarget.object == nullptr || ( forcedTarget.object == nullptr && currentTarget.object->IsBuilding() ) ) {
		FindTarget();
	}
	// The aim turns before the rate is looked at, so a weapon that can't fire now still follows
	// its target.
	UpdateAim( now );

	const float rate = GetRateOfFire();
	// Written as a negation so that a NaN rate also stops here; 0 must not reach the division
	// below.
	if ( !( rate > 0.0f ) ) {
		lastStepTime = now;
		return;
	}
	// Two shots per second give 500 ms. The test below is inclusive, so 500 ms after a shot it
	// still waits and at 501 it may fire.
	const uint32_t interval = static_cast<uint32_t>( 1000.0f / rate );
	if ( GameClock::TimeDifference( lastFireTime, now ) <= interval ) {
		lastStepTime = now;
		return;
	}
	if ( currentTarget.object != nullptr ) {
		// The last fire time stays untouched while the aim is off, so the shot leaves at the first
		// step that finds the target within tolerance.
		if ( !IsAimedAtTarget() ) {
			lastStepTime = now;
			return;
		}
		Fire( currentTarget.object );
	}
	lastStepTime = now;
	lastFrameTime = now;
}

/*
================
BoneController::UpdateFrame
================
*/
void BoneController::UpdateFrame( uint32_t now ) {
	if ( building == nullptr ) {
		return;
	}
	// The turn is measured from the old frame time, so the time is stored only afterwards.
	UpdateDisplayedAim( now );
	lastFrameTime = now;
}

/*
================
BoneController::GetDisplayedTurn
================
*/
float BoneController::GetDisplayedTurn() const {
	Q_Vector forward( 0.0f, -1.0f, 0.0f );
	if ( building != nullptr ) {
		// The forward direction is turned with the building, which makes the result relative to
		// it. Without rotation, a displayed aim of (1, 0, 0) gives pi / 2.
		building->orientation.RotateVector( forward );
	}
	return BoneDirectedAngle( forward, displayedAim );
}

/*
================
BoneController::TurnBone
================
*/
bool BoneController::TurnBone( int32_t boneFlags, Q_Matrix &matrix ) const {
	if ( typeRecord == nullptr || typeRecord->field12 == -1 ) {
		return false;
	}
	const uint32_t bit = BitMask( typeRecord->field12 );
	// A field12 outside 0 to 31 gives a mask of 0, and then every bone is left alone.
	if ( ( static_cast<uint32_t>( boneFlags ) & bit ) == 0 ) {
		return false;
	}
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, GetDisplayedTurn() );
	matrix.Rotate( q );
	return true;
}

/*
================
BoneController::BoneCallback
================
*/
void BoneController::BoneCallback( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value ) {
	BoneController *c = g_BoneControllerPool.GetController( value );
	// The value is only an index, so the controller behind it may be missing or free by the time
	// the skeleton is evaluated; such a call leaves the matrix as it is.
	if ( c == nullptr || c->IsFree() || animator == nullptr || animator->GetSkeleton() == nullptr || bone >= animator->GetBoneCount() ) {
		return;
	}
	const Q_Bone *b = animator->GetSkeleton()->GetBone( bone );
	if ( b != nullptr ) {
		c->TurnBone( b->flags, animator->GetEvaluatedMatrix( bone ) );
	}
}

static void AddTarget( StateHash &hash, const TargetReference &r ) {
	// The handle word stands for the object because an address can differ between runs of the same
	// game. No target is hashed as all ones, so each slot adds the same number of values either
	// way.
	hash.AddU32( r.object != nullptr ? r.object->GetHandleWord() : 0xFFFFFFFFu );
	hash.AddU8( r.flag );
	hash.AddI32( r.word1 );
	hash.AddI32( r.word2 );
	hash.AddI32( r.word3 );
}

/*
================
BoneController::AddToStateHash
================
*/
void BoneController::AddToStateHash( StateHash &hash ) const {
	// The order of these calls is part of the result, so games being compared must add the same
	// fields in the same sequence. The displayed aim, frame time and callback flag are left out as
	// they belong to drawing.
	hash.AddU32( index );
	hash.AddI32( type );
	hash.AddU32( building != nullptr ? building->GetHandleWord() : 0xFFFFFFFFu );
	AddTarget( hash, forcedTarget );
	AddTarget( hash, currentTarget );
	hash.AddU32( lastFireTime );
	hash.AddU32( lastStepTime );
	hash.AddBool( fireAnimationPlaying );
	hash.AddU32( fireAnimationStart );
	hash.AddFloat( aim.x );
	hash.AddFloat( aim.y );
	hash.AddFloat( aim.z );
}
