/*
 * Runs the life of one gameplay effect: set up from a type, attached to an owner, aimed,
 * activated, updated, deactivated and cleared for reuse. The activation calls share their gates
 * and end by firing the type's activation triggers; Update then polls triggers, runs timers and
 * advances the recharge, and Deactivate fires the closing triggers. Owners, targets and tracked
 * units are kept as handles and resolved at each use. Fired triggers can release the effect
 * itself, which shows as typeId -1, so code that continues after firing tests that first.
 */
#include "powers/GameplayEffect.h"

#include <cfloat>
#include <cmath>

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/RulesRecords.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PowersServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
================
Handle resolution
================
*/
static Unit *ResolveUnit( uint32_t h ) {
	// The lookup is repeated on each call and no pointer is kept, so callers must test the result
	// for null.
	return h == GameplayEffect::NO_HANDLE ? nullptr : g_UnitManager.GetUnitByHandle( ObjectHandle( h ) );
}

static Building *ResolveBuilding( uint32_t h ) {
	return h == GameplayEffect::NO_HANDLE ? nullptr : g_BuildingManager.Resolve( ObjectHandle( h ) );
}

static Object *ResolveObject( uint32_t h ) {
	return h == GameplayEffect::NO_HANDLE ? nullptr : g_ObjectManager.Resolve( ObjectHandle( h ) );
}

// A new effect has typeId -1, so Activate refuses it until Setup succeeds. An activationTime of
// 0xFFFFFFFF stands for no activation yet, the value Detach writes back.
GameplayEffect::GameplayEffect()
	: typeId( -1 ), poolIndex( 0 ), active( 0 ), triggerTable( nullptr ), typeRow( nullptr ), held( 0 ),
	  ownerUnit( NO_HANDLE ), ownerBuilding( NO_HANDLE ), ownerObject( NO_HANDLE ), ownerIsPosition( 0 ), ownerPlayer( -1 ),
	  targetUnit( NO_HANDLE ), targetBuilding( NO_HANDLE ), targetObject( NO_HANDLE ), targetIsPosition( 0 ), enabled{},
	  keptEffects{}, keptAttachments{}, recharging( 0 ), rechargeDuration( 0 ), rechargeProgress( 0.0f ), rechargeRate( 1.0f ),
	  rechargeCallback( nullptr ), rechargeUser( nullptr ), lastUpdateTime( 0 ), parent( nullptr ), sourceUnit( NO_HANDLE ),
	  sourceBuilding( NO_HANDLE ), sourceObject( NO_HANDLE ), owningPlayer( -1 ), activationTime( 0xFFFFFFFFu ),
	  releaseWhenDone( 0 ), listPrevious( -1 ), listNext( -1 ), inActiveList( 0 ), deactivating( 0 ), ownerListGone( 0 ), poolGeneration( 0 ) {
	children.Init( 4, 32 );
	trackedUnits.Init( 16, 16 );
	ownerPosition.Set( 0.0f, 0.0f, 0.0f );
	targetPosition.Set( 0.0f, 0.0f, 0.0f );
}

/*
================
GameplayEffect::Setup
================
*/
bool GameplayEffect::Setup( int32_t type ) {
	// The old life ends before the new type is looked up, so a failed Setup leaves the effect
	// empty, not as it was.
	Reset();
	const EffectTriggerTable	*table = g_EffectTriggerTables.Get( type );
	const NameTwentyValueRecord *row = GetEffectTypeRow( type );
	if ( table == nullptr || row == nullptr ) {
		return false;
	}
	typeId = type;
	typeRow = row;
	triggerTable = table;
	for ( uint32_t &w : enabled ) {
		w = 0xFFFFFFFFu;
	}
	return true;
}

/*
================
GameplayEffect::Reset

Deactivate; out of the parent's children; every child released (its parent cleared first); Clear.
================
*/
void GameplayEffect::Reset() {
	// Deactivate goes first because its triggers still need the type, owner and target that Clear
	// wipes. The parent lists its children by pool index, so the entry must go too, or it would
	// later name whatever effect reuses this record.
	Deactivate();
	if ( parent != nullptr ) {
		parent->children.RemoveValue( poolIndex );
		parent = nullptr;
	}
	ReleaseChildren();
	Clear();
}

void GameplayEffect::ReleaseChildren() {
	// The head is taken afresh each round and removed before the release, so a release that alters
	// the list cannot leave a stale node pointer here.
	while ( !children.IsEmpty() ) {
		const uint32_t index = children.GetHeadNode()->data;
		children.RemoveFirst();
		GameplayEffect *child = g_GameplayEffectManager.GetEffect( index );
		// A child that no longer names this effect as its parent is left alone. Clearing the link
		// first makes the child's own Reset skip its search of this list.
		if ( child != nullptr && child->parent == this ) {
			child->parent = nullptr;
			g_GameplayEffectManager.ReleaseEffect( child );
		}
	}
}

/*
================
GameplayEffect::Clear

The recharge progress is left as it is.
================
*/
void GameplayEffect::Clear() {
	// Anyone holding this effect by index and generation, as battle gear does, sees the reference
	// go stale here. Setup also passes through Clear, so the generation to remember is the one
	// read after Setup.
	poolGeneration++;
	deactivating = 0;
	Detach();
	ClearTarget();
	typeId = -1;
	active = 0;
	triggerTable = nullptr;
	typeRow = nullptr;
	for ( uint32_t &w : enabled ) {
		w = 0;
	}
	parent = nullptr;
	// This drops the indices without releasing anything; Reset has released the children by the
	// time it gets here.
	children.Clear();
	trackedUnits.Clear();
	for ( EffectTimer &t : timers ) {
		t = EffectTimer();
	}
	for ( int32_t i = 0; i < NUM_KEPT; i++ ) {
		// The handles are merely forgotten; killing the visuals is part of Deactivate.
		keptEffects[i] = 0;
		keptAttachments[i] = nullptr;
	}
	recharging = 0;
	rechargeDuration = 0;
	rechargeRate = 1.0f;
	rechargeCallback = nullptr;
	rechargeUser = nullptr;
	lastUpdateTime = 0;
	releaseWhenDone = 0;
	held = 0;
	owningPlayer = -1;
	sourceUnit = sourceBuilding = sourceObject = NO_HANDLE;
}

/*
================
Attaching
================
*/
void GameplayEffect::AttachToUnit( Unit *unit ) {
	// Detaching first keeps an effect to one owner at a time. A null unit leaves it with none.
	Detach();
	if ( unit != nullptr ) {
		ownerUnit = unit->GetHandleWord();
	}
}

// The building also lists its effects by pool index, so both sides have to be written here and
// undone in Detach. For units and objects only the effect's side is written.
void GameplayEffect::AttachToBuilding( Building *building ) {
	Detach();
	if ( building != nullptr ) {
		ownerBuilding = building->GetHandleWord();
		building->AttachEffect( poolIndex );
	}
}

void GameplayEffect::AttachToObject( Object *object ) {
	Detach();
	if ( object != nullptr ) {
		ownerObject = object->GetHandleWord();
	}
}

void GameplayEffect::AttachToPosition( const Q_Vector &position, int32_t playerSlot ) {
	Detach();
	ownerIsPosition = 1;
	ownerPosition.Set( position.x, position.y, position.z );
	ownerPosition.w = 1.0f;
	// A point has no player to ask, so the slot is stored for GetOwnerPlayer to fall back on.
	ownerPlayer = playerSlot;
}

void GameplayEffect::Detach() {
	// With ownerListGone set, the building is not called back. The flag serves for one Detach and
	// is then lowered.
	Building *b = ownerListGone != 0 ? nullptr : ResolveBuilding( ownerBuilding );
	if ( b != nullptr ) {
		b->DetachEffect( poolIndex );
	}
	ownerListGone = 0;
	ownerUnit = ownerBuilding = ownerObject = NO_HANDLE;
	ownerIsPosition = 0;
	ownerPosition.Set( 0.0f, 0.0f, 0.0f );
	ownerPosition.w = 1.0f;
	ownerPlayer = -1;
	activationTime = 0xFFFFFFFFu;
}

/*
================
Targeting
================
*/
bool GameplayEffect::SetTargetUnit( Unit *unit ) {
	// The test, range included, comes before ClearTarget, so a refused unit leaves the previous
	// target in place. The other SetTarget calls keep the same order.
	if ( unit == nullptr || !CanTargetUnit( unit, true ) ) {
		return false;
	}
	ClearTarget();
	targetUnit = unit->GetHandleWord();
	return true;
}

bool GameplayEffect::SetTargetBuilding( Building *building ) {
	if ( building == nullptr || !CanTargetBuilding( building, true ) ) {
		return false;
	}
	ClearTarget();
	targetBuilding = building->GetHandleWord();
	return true;
}

bool GameplayEffect::SetTargetObject( Object *object ) {
	if ( object == nullptr || !CanTargetObject( object, true ) ) {
		return false;
	}
	ClearTarget();
	targetObject = object->GetHandleWord();
	return true;
}

bool GameplayEffect::SetTargetPosition( const Q_Vector &position ) {
	if ( !CanTargetPosition( position, true ) ) {
		return false;
	}
	ClearTarget();
	targetIsPosition = 1;
	targetPosition.Set( position.x, position.y, position.z );
	targetPosition.w = 1.0f;
	return true;
}

void GameplayEffect::ClearTarget() {
	targetUnit = targetBuilding = targetObject = NO_HANDLE;
	targetIsPosition = 0;
	targetPosition.Set( 0.0f, 0.0f, 0.0f );
	targetPosition.w = 1.0f;
}

bool GameplayEffect::CanTargetUnit( const Unit *unit, bool checkRange ) const {
	return triggerTable != nullptr && triggerTable->GetTargetingRow() != nullptr &&
		   IsValidUnitTarget( unit, triggerTable->GetTargetingRow(), checkRange );
}

bool GameplayEffect::CanTargetBuilding( const Building *building, bool checkRange ) const {
	return triggerTable != nullptr && triggerTable->GetTargetingRow() != nullptr &&
		   IsValidBuildingTarget( building, triggerTable->GetTargetingRow(), checkRange );
}

bool GameplayEffect::CanTargetObject( const Object *object, bool checkRange ) const {
	return triggerTable != nullptr && triggerTable->GetTargetingRow() != nullptr &&
		   IsValidObjectTarget( object, triggerTable->GetTargetingRow(), checkRange );
}

bool GameplayEffect::CanTargetPosition( const Q_Vector &position, bool checkRange ) const {
	return triggerTable != nullptr && triggerTable->GetTargetingRow() != nullptr &&
		   IsValidPositionTarget( position, triggerTable->GetTargetingRow(), checkRange );
}

/*
================
Target tests
================
*/
static bool AllianceAllows( int32_t p, int32_t q, const EffectRules &r ) {
	// p is the effect's player and q the candidate's. With no player (-1) every side passes. The
	// player's own things count as allies, so a row with allies off refuses them too; whoever is
	// neither ally nor enemy is neutral.
	if ( p == -1 ) {
		return true;
	}
	if ( p == q || g_PlayerManager.AreAllies( p, q ) ) {
		return r.allies;
	}
	if ( g_PlayerManager.AreEnemies( p, q ) ) {
		return r.enemies;
	}
	return r.neutrals;
}

/*
================
GameplayEffect::SidesAdmit

The alliance class alone: a tracked unit that changed sides since the scan took it is let go.
================
*/
bool GameplayEffect::SidesAdmit( const Unit *unit, const EffectAreaRecord *row ) const {
	// A missing row or unit counts as admitted here, the opposite of the target tests, which
	// refuse both.
	return row == nullptr || unit == nullptr || AllianceAllows( GetOwnerPlayer(), unit->GetPlayer(), EffectRules::From( *row ) );
}

static bool GainsExperience( const Unit &u ) {
	return u.typeRecord != nullptr && u.typeRecord->field15 != 0;
}

// Steps 1 to 6 can only refuse. Step 7 then decides by the type list when the row has one, and
// otherwise by the class flags alone.
bool GameplayEffect::IsValidUnitTarget( const Unit *unit, const EffectAreaRecord *row, bool checkRange ) const {
	if ( row == nullptr ) {
		return false;
	}
	const EffectRules r = EffectRules::From( *row );
	// 1
	if ( unit == nullptr || unit->IsReleased() || !r.units ) {
		return false;
	}
	// 2
	if ( r.unitCountLimit > 0 &&
		 g_UnitManager.CountUnitsOfType( unit->GetPlayer(), r.countedUnitType ) >= static_cast<uint32_t>( r.unitCountLimit ) ) {
		// The count is of the candidate's player, not the effect's. With a limit of 5, a player
		// who has 5 of the counted type is refused and one with 4 passes; a limit of 0 or less
		// turns the test off.
		return false;
	}
	// 3
	if ( unit->IsDeadOrIncapacitated() ? !r.deadAllowed : !r.livingAllowed ) {
		return false;
	}
	// 4
	if ( !AllianceAllows( GetOwnerPlayer(), unit->GetPlayer(), r ) ) {
		return false;
	}
	// 5
	const float maxHealth = unit->GetMaxHealth();
	// Health is compared as a fraction with both ends included: 30 of 120 is 0.25 and passes a
	// range of 0.25 to 0.5. A maximum of 0 gives 0 instead of a division by zero.
	const float fraction = maxHealth > 0.0f ? unit->GetHealth() / maxHealth : 0.0f;
	if ( fraction < r.minimumHealth || fraction > r.maximumHealth ) {
		return false;
	}
	// 6
	if ( checkRange && !IsInRange( unit->position, row ) ) {
		return false;
	}
	// 7
	const GameplayEffect *root = GetRoot();
	// The root is asked, so a child effect recognises the unit that its topmost ancestor is
	// attached to.
	const bool			  isOwner = root->ownerUnit != NO_HANDLE && root->ownerUnit == unit->GetHandleWord();
	const bool			  worker = unit->IsWorkerType();
	const bool			  experienced = GainsExperience( *unit );
	// Without a list each class flag is a veto: the unit must pass the owner test, the worker test
	// and the experience test together.
	if ( !r.HasUnitTypeList() ) {
		if ( !r.ownerAllowed && isOwner ) {
			return false;
		}
		if ( worker ? !r.workersAllowed : !r.nonWorkersAllowed ) {
			return false;
		}
		return experienced ? r.experiencedAllowed : r.othersAllowed;
	}
	// With a list a matching type is admitted at once, whatever the class flags say. The flags
	// below only let in units that are not listed.
	for ( int32_t t : r.unitTypes ) {
		if ( t != -1 && t == unit->GetUnitType() ) {
			return true;
		}
	}
	if ( isOwner && r.ownerAllowed ) {
		return true;
	}
	if ( worker && r.workersAllowed ) {
		return true;
	}
	// An unlisted non-worker needs more than nonWorkersAllowed: it must also gain experience and
	// have experiencedAllowed set. othersAllowed has no say once there is a list.
	if ( !worker && !r.nonWorkersAllowed ) {
		return false;
	}
	return experienced && r.experiencedAllowed;
}

bool GameplayEffect::IsValidBuildingTarget( const Building *building, const EffectAreaRecord *row, bool checkRange ) const {
	if ( row == nullptr ) {
		return false;
	}
	const EffectRules r = EffectRules::From( *row );
	if ( building == nullptr || building->IsReleased() || !r.buildings ) {
		return false;
	}
	if ( building->IsUnderConstruction() && !r.unfinishedAllowed ) {
		return false;
	}
	if ( !AllianceAllows( GetOwnerPlayer(), building->GetOwner(), r ) ) {
		return false;
	}
	if ( building->IsDestroyed() ? !r.deadAllowed : !r.livingAllowed ) {
		return false;
	}
	const float fraction = building->GetHealthFraction();
	if ( fraction < r.minimumHealth || fraction > r.maximumHealth ) {
		return false;
	}
	if ( checkRange && !IsInRange( building->position, row ) ) {
		return false;
	}
	// The first slot alone tells whether there is a list, so building types must be filled in from
	// slot 0. The unit list, by contrast, counts as present when any of its four slots is set.
	if ( r.buildingTypes[0] == -1 ) {
		return true;
	}
	for ( int32_t t : r.buildingTypes ) {
		if ( t != -1 && t == building->GetType() ) {
			return true;
		}
	}
	return false;
}

// Objects are tested for side, state and range; the health limits and type lists of the row are
// not applied to them.
bool GameplayEffect::IsValidObjectTarget( const Object *object, const EffectAreaRecord *row, bool checkRange ) const {
	if ( row == nullptr ) {
		return false;
	}
	const EffectRules r = EffectRules::From( *row );
	if ( object == nullptr || object->IsReleased() || !r.objects ) {
		return false;
	}
	if ( !AllianceAllows( GetOwnerPlayer(), object->GetOwner(), r ) ) {
		return false;
	}
	if ( object->IsDestroyed() ? !r.deadAllowed : !r.livingAllowed ) {
		return false;
	}
	return !checkRange || IsInRange( object->position, row );
}

// Distance is measured in the plane and the radius itself is included. A building still under
// construction counts, since its state is not tested beyond released and destroyed.
static bool BuildingOfTypeNear( int32_t player, int32_t type, const Q_Vector &p, float radius ) {
	if ( player < 0 || type == -1 ) {
		return false;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
		if ( !b->IsReleased() && !b->IsDestroyed() && b->GetType() == type && b->position.Distance2D( p ) <= radius ) {
			return true;
		}
	}
	return false;
}

bool GameplayEffect::IsValidPositionTarget( const Q_Vector &position, const EffectAreaRecord *row, bool checkRange ) const {
	if ( row == nullptr ) {
		return false;
	}
	const EffectRules r = EffectRules::From( *row );
	if ( !r.positions ) {
		return false;
	}
	if ( checkRange && !IsInRange( position, row ) ) {
		return false;
	}
	// buildingRules names a second rules row, from which only the first building type is read.
	// With a buildingRadius of 40, the point is valid if owningPlayer has such a building at
	// distance 40 or less. A row that cannot be found refuses the point.
	if ( r.buildingRules != -1 ) {
		const EffectAreaRecord *near = GetEffectRulesRow( r.buildingRules );
		if ( near == nullptr ) {
			return false;
		}
		return BuildingOfTypeNear( owningPlayer, near->field23, position, static_cast<float>( r.buildingRadius ) );
	}
	return true;
}

// On failure both outputs are left untouched, so callers must look at the result before using
// them.
static bool WeaponRanges( int32_t weapon, float &minimum, float &maximum ) {
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( 29, weapon );
	if ( row == nullptr ) {
		return false;
	}
	minimum = row->field20;
	maximum = row->field21;
	return true;
}

bool GameplayEffect::IsInRange( const Q_Vector &position, const EffectAreaRecord *row ) const {
	if ( row == nullptr ) {
		return false;
	}
	const EffectRules r = EffectRules::From( *row );
	// Distance ignores height and starts at this effect's own owner, while the player used for
	// visibility comes from the root effect.
	const Q_Vector	  owner = GetOwnerPosition();
	const float		  d = owner.Distance2D( position );
	const Unit		 *unit = GetOwnerUnit();
	// Kinds 0 and 1 need a unit as owner and fail without one. Kind 2 asks the fog and ignores
	// distance, 3 accepts everything, 4 uses the row's own limits and 5 those of a named weapon.
	// Limits are inclusive, and an unknown kind refuses.
	switch ( r.rangeKind ) {
		case 0:
			return unit != nullptr && d <= unit->GetSightRadius();
		case 1:
			return unit != nullptr && unit->GetRangedWeapon() != -1 && d >= unit->GetRangedMinRange() && d <= unit->GetRangedMaxRange();
		case 2: {
			const int32_t p = GetOwnerPlayer();
			return p != -1 && g_FogOfWar.IsPointVisible( p, position.x, position.y );
		}
		case 3:
			return true;
		case 4:
			return r.minimumRange <= d && d <= r.maximumRange;
		case 5: {
			float mn = 0.0f, mx = 0.0f;
			return r.weaponType != -1 && WeaponRanges( r.weaponType, mn, mx ) && d >= mn && d <= mx;
		}
		default:
			return false;
	}
}

// Gives the far limit under the same range kinds as IsInRange, with FLT_MAX where distance does
// not matter. Minimum ranges are not reported, so a point nearer than this value can still fail
// IsInRange.
float GameplayEffect::GetRange() const {
	if ( triggerTable == nullptr || triggerTable->GetTargetingRow() == nullptr ) {
		return 0.0f;
	}
	const EffectRules r = EffectRules::From( *triggerTable->GetTargetingRow() );
	const Unit		 *unit = GetOwnerUnit();
	switch ( r.rangeKind ) {
		case 0:
			return unit != nullptr ? unit->GetSightRadius() : 0.0f;
		case 1:
			return unit != nullptr && unit->GetRangedWeapon() != -1 ? unit->GetRangedMaxRange() : 0.0f;
		case 2:
		case 3:
			return FLT_MAX;
		case 4:
			return r.maximumRange;
		case 5: {
			float mn = 0.0f, mx = 0.0f;
			return WeaponRanges( r.weaponType, mn, mx ) ? mx : 0.0f;
		}
		default:
			return 0.0f;
	}
}

/*
================
Activation
================
*/
bool GameplayEffect::Activate() {
	// The ActivateOn calls leave out the type test, because without a trigger table their
	// SetTarget step fails anyway.
	if ( recharging != 0 || active != 0 || held != 0 || typeId == -1 ) {
		return false;
	}
	ClearTarget();
	// Set before the triggers fire, so an activation attempted from inside one of them is refused.
	active = 1;
	const uint32_t now = g_GameClock.GetGameTime();
	FireActivationTriggers();
	// A trigger may have released the effect; stamping the time then would mark a record that is
	// already cleared.
	if ( typeId != -1 ) {
		activationTime = now;
	}
	return true;
}

// The argument is evaluated by the caller, so the new target is already stored when the activation
// triggers run.
bool GameplayEffect::ApplyTargetTest( bool ok ) {
	if ( !ok ) {
		return false;
	}
	active = 1;
	const uint32_t now = g_GameClock.GetGameTime();
	FireActivationTriggers();
	if ( typeId != -1 ) {
		activationTime = now;
	}
	return true;
}

bool GameplayEffect::ActivateOnUnit( Unit *unit ) {
	// The gates stand before SetTargetUnit, so an activation refused here does not change the
	// current target.
	if ( recharging != 0 || active != 0 || held != 0 || unit == nullptr ) {
		return false;
	}
	return ApplyTargetTest( SetTargetUnit( unit ) );
}

bool GameplayEffect::ActivateOnBuilding( Building *building ) {
	if ( recharging != 0 || active != 0 || held != 0 || building == nullptr ) {
		return false;
	}
	return ApplyTargetTest( SetTargetBuilding( building ) );
}

bool GameplayEffect::ActivateOnObject( Object *object ) {
	if ( recharging != 0 || active != 0 || held != 0 || object == nullptr ) {
		return false;
	}
	return ApplyTargetTest( SetTargetObject( object ) );
}

bool GameplayEffect::ActivateOnPosition( const Q_Vector &position ) {
	if ( recharging != 0 || active != 0 || held != 0 ) {
		return false;
	}
	return ApplyTargetTest( SetTargetPosition( position ) );
}

/*
================
GameplayEffect::Deactivate

Deactivation triggers while still active; inactive; target cleared; every trigger enabled again; children
released; kept visual effects killed; then a parentless effect that releases itself when done goes back to
the pool, any other forgets its tracked units.
================
*/
bool GameplayEffect::Deactivate() {
	if ( active == 0 || deactivating != 0 ) {
		return false;
	}
	// While the triggers run the effect is still active; this flag makes a nested Deactivate
	// return false instead of firing them again.
	deactivating = 1;
	FireDeactivationTriggers();
	deactivating = 0;
	if ( typeId == -1 ) {
		return true; // a deactivation chain released the effect
	}
	active = 0;
	ClearTarget();
	// Triggers switched off during this activation must not stay off for the next one.
	for ( uint32_t &w : enabled ) {
		w = 0xFFFFFFFFu;
	}
	ReleaseChildren();
	KillKeptEffects();
	// A child waits for its parent to release it, even when marked. The release is the last step,
	// since the record may be cleared by it and must not be touched afterwards.
	if ( releaseWhenDone != 0 && parent == nullptr ) {
		g_GameplayEffectManager.ReleaseEffect( this );
	} else {
		trackedUnits.Clear();
	}
	return true;
}

// A lighter end than Deactivate: no triggers fire, and the target, children, kept visuals and
// enable bits stay as they are.
void GameplayEffect::EndActivation( bool startRecharge ) {
	if ( startRecharge ) {
		StartRecharge();
	}
	active = 0;
}

void GameplayEffect::KillKeptEffects() {
	for ( uint32_t &h : keptEffects ) {
		if ( h != 0 ) {
			if ( g_PowersServices.killVisualEffect != nullptr ) {
				g_PowersServices.killVisualEffect( h );
			}
			// Zeroed even when no service is installed, so a handle is not passed on twice.
			h = 0;
		}
	}
}

/*
================
Recharge
================
*/
void GameplayEffect::StartRecharge() {
	recharging = 1;
	const float seconds = typeRow != nullptr ? EffectTypeFields::RechargeSeconds( *typeRow ) : 0.0f;
	const float ms = seconds * 1000.0f;
	// The result is whole milliseconds: 1.5 seconds gives 1500. Negative, infinite and NaN values
	// give 0, and large ones stop at 0xFFFFFF00, because converting a float beyond the 32-bit
	// range is undefined.
	rechargeDuration = std::isfinite( ms ) && ms > 0.0f ? ( ms < 4294967040.0f ? static_cast<uint32_t>( ms ) : 0xFFFFFF00u ) : 0u;
	rechargeProgress = 0.0f;
	// A zero duration is not announced; the effect counts as recharging until the next Update
	// clears it.
	if ( rechargeCallback != nullptr && rechargeDuration != 0 ) {
		rechargeCallback( rechargeDuration, rechargeUser );
	}
}

void GameplayEffect::SetRechargeCallback( EffectRechargeCallback function, void *user ) {
	rechargeCallback = function;
	rechargeUser = function != nullptr ? user : nullptr;
}

/*
================
Timers
================
*/
void GameplayEffect::StartTimer( int32_t index, uint32_t intervalMs ) {
	if ( index < 0 || index >= NUM_TIMERS ) {
		return;
	}
	EffectTimer &t = timers[index];
	t.interval = intervalMs;
	// A running timer keeps its start and takes the new interval. One that is 300 ms into 1000 and
	// is given 500 comes due 200 ms later.
	if ( t.running == 0 ) {
		t.start = g_GameClock.GetGameTime();
		t.running = 1;
	}
}

// Moves the start without setting the running flag, so a stopped timer stays stopped.
void GameplayEffect::RestartTimer( int32_t index ) {
	if ( index >= 0 && index < NUM_TIMERS ) {
		timers[index].start = g_GameClock.GetGameTime();
	}
}

void GameplayEffect::StopTimer( int32_t index ) {
	if ( index >= 0 && index < NUM_TIMERS ) {
		timers[index].running = 0;
	}
}

/*
================
Queries
================
*/
uint32_t GameplayEffect::GetOwnerHandle() const {
	// The word is returned unresolved, so it may name an owner that is gone. An effect at a point
	// gives NO_HANDLE.
	if ( ownerUnit != NO_HANDLE ) {
		return ownerUnit;
	}
	if ( ownerBuilding != NO_HANDLE ) {
		return ownerBuilding;
	}
	return ownerObject;
}

Unit *GameplayEffect::GetOwnerUnit() const {
	return ResolveUnit( ownerUnit );
}

Building *GameplayEffect::GetOwnerBuilding() const {
	return ResolveBuilding( ownerBuilding );
}

Object *GameplayEffect::GetOwnerObject() const {
	return ResolveObject( ownerObject );
}

Unit *GameplayEffect::GetTargetUnit() const {
	return ResolveUnit( targetUnit );
}

Building *GameplayEffect::GetTargetBuilding() const {
	return ResolveBuilding( targetBuilding );
}

Object *GameplayEffect::GetTargetObject() const {
	return ResolveObject( targetObject );
}

Q_Vector GameplayEffect::GetOwnerPosition() const {
	Q_Vector p;
	if ( const Unit *u = GetOwnerUnit() ) {
		p.Set( u->position.x, u->position.y, u->position.z );
	} else if ( const Building *b = GetOwnerBuilding() ) {
		p.Set( b->position.x, b->position.y, b->position.z );
	} else if ( const Object *o = GetOwnerObject() ) {
		p.Set( o->position.x, o->position.y, o->position.z );
	} else if ( ownerIsPosition != 0 ) {
		p.Set( ownerPosition.x, ownerPosition.y, ownerPosition.z );
	}
	p.w = 1.0f;
	return p;
}

Q_Vector GameplayEffect::GetOwnerFacing() const {
	// Forward is +y before rotation, and it is also the answer for an effect at a point or one
	// whose owner is gone. Height is removed before the length is set to 1, so the result lies
	// flat.
	Q_Vector f( 0.0f, 1.0f, 0.0f );
	if ( const Unit *u = GetOwnerUnit() ) {
		u->GetFacingDirection( f, false );
	} else if ( const Building *b = GetOwnerBuilding() ) {
		b->orientation.RotateVector( f );
	} else if ( const Object *o = GetOwnerObject() ) {
		o->orientation.RotateVector( f );
	}
	f.z = 0.0f;
	f.SetLength( 1.0f );
	f.w = 1.0f;
	return f;
}

const GameplayEffect *GameplayEffect::GetRoot() const {
	const GameplayEffect *e = this;
	// The step limit is the pool size, so even a loop of parents ends the walk.
	for ( uint32_t guard = 0; e->parent != nullptr && guard < GameplayEffectManager::POOL_SIZE; guard++ ) {
		e = e->parent;
	}
	return e;
}

int32_t GameplayEffect::GetOwnerPlayer() const {
	// The owner is asked anew on each call, so the effect follows an owner that changes sides.
	const GameplayEffect *e = GetRoot();
	if ( const Unit *u = e->GetOwnerUnit() ) {
		return u->GetPlayer();
	}
	if ( const Building *b = e->GetOwnerBuilding() ) {
		return b->GetOwner();
	}
	if ( const Object *o = e->GetOwnerObject() ) {
		return o->GetOwner();
	}
	return e->ownerPlayer;
}

// A target that no longer resolves gives false, not its last known place, and out is then left
// untouched.
bool GameplayEffect::GetTargetPosition( Q_Vector &out ) const {
	if ( const Unit *u = GetTargetUnit() ) {
		out.Set( u->position.x, u->position.y, u->position.z );
	} else if ( const Building *b = GetTargetBuilding() ) {
		out.Set( b->position.x, b->position.y, b->position.z );
	} else if ( const Object *o = GetTargetObject() ) {
		out.Set( o->position.x, o->position.y, o->position.z );
	} else if ( targetIsPosition != 0 ) {
		out.Set( targetPosition.x, targetPosition.y, targetPosition.z );
	} else {
		return false;
	}
	out.w = 1.0f;
	return true;
}

void GameplayEffect::SetEnabled( uint32_t id, bool on ) {
	if ( id >= EFFECT_TRIGGER_BITS ) {
		return;
	}
	if ( on ) {
		// The upper bits pick the word and the low five the bit: id 70 is bit 6 of word 2.
		enabled[id >> 5] |= 1u << ( id & 31 );
	} else {
		enabled[id >> 5] &= ~( 1u << ( id & 31 ) );
	}
}

/*
================
GameplayEffect::ForgetTrackedUnit
================
*/
void GameplayEffect::ForgetTrackedUnit( Unit *unit ) {
	// Leaving early for an untracked unit keeps the emptied triggers from firing again on a list
	// that was empty already.
	if ( unit == nullptr || trackedUnits.Find( unit->GetHandleWord() ) == nullptr ) {
		return;
	}
	trackedUnits.RemoveValue( unit->GetHandleWord() );
	if ( trackedUnits.IsEmpty() ) {
		FireTrackedListEmptied();
	}
}

/*
================
GameplayEffect::Update
================
*/
void GameplayEffect::Update( uint32_t now ) {
	// 1
	if ( lastUpdateTime == 0 ) {
		// Zero means no update since Clear. Starting from now makes the first elapsed time 0
		// instead of the whole game time.
		lastUpdateTime = now;
	}
	// 2
	if ( rechargeDuration == 0 ) {
		// Ends a recharge without length, and so keeps the division below from having a zero
		// divisor.
		recharging = 0;
	}
	// 3
	if ( recharging != 0 ) {
		const float elapsed = static_cast<float>( GameClock::TimeDifference( lastUpdateTime, now ) );
		// Progress runs from 0 to 1. With a duration of 2000 ms and rate 1, a step of 50 ms adds
		// 0.025; at rate 2 it adds 0.05. It advances whether or not the effect is active or held.
		rechargeProgress += elapsed / static_cast<float>( rechargeDuration ) * rechargeRate;
		if ( rechargeProgress >= 1.0f ) {
			recharging = 0;
		}
	}
	// 4
	if ( active != 0 ) {
		PollTriggers();
		// Polling or an earlier timer can deactivate or release the effect, so both states are
		// tested again before each timer.
		for ( int32_t i = 0; i < NUM_TIMERS && typeId != -1 && active != 0; i++ ) {
			EffectTimer &t = timers[i];
			if ( t.running != 0 && GameClock::TimeDifference( t.start, now ) >= t.interval ) {
				// Written before firing, so a trigger that restarts or stops this timer has the
				// last word. Counting from now drops any overshoot: a 100 ms timer started at 0
				// and seen at 130 is next due at 230. A timer fires at most once per update.
				t.start = now;
				FireTimerTriggers( i );
			}
		}
	}
	// 5
	if ( typeId != -1 ) {
		// A released effect keeps the value Clear gave it, so its next life starts its clock
		// afresh.
		lastUpdateTime = now;
	}
}

/*
================
GameplayEffect::AddToStateHash
================
*/
void GameplayEffect::AddToStateHash( StateHash &hash ) const {
	// The order and width of these calls are part of the hash, so moving, adding or resizing one
	// changes the result for the same state. Kept visuals and the recharge callback are left out.
	hash.AddI32( typeId );
	hash.AddU32( poolIndex );
	hash.AddU8( active );
	hash.AddU8( held );
	hash.AddU32( ownerUnit );
	hash.AddU32( ownerBuilding );
	hash.AddU32( ownerObject );
	hash.AddU8( ownerIsPosition );
	hash.AddFloat( ownerPosition.x );
	hash.AddFloat( ownerPosition.y );
	hash.AddFloat( ownerPosition.z );
	hash.AddI32( ownerPlayer );
	hash.AddU32( targetUnit );
	hash.AddU32( targetBuilding );
	hash.AddU32( targetObject );
	hash.AddU8( targetIsPosition );
	hash.AddFloat( targetPosition.x );
	hash.AddFloat( targetPosition.y );
	hash.AddFloat( targetPosition.z );
	for ( uint32_t w : enabled ) {
		hash.AddU32( w );
	}
	for ( const EffectTimer &t : timers ) {
		hash.AddU32( t.start );
		hash.AddU32( t.interval );
		hash.AddU8( t.running );
	}
	hash.AddU8( recharging );
	hash.AddU32( rechargeDuration );
	hash.AddFloat( rechargeProgress );
	hash.AddFloat( rechargeRate );
	hash.AddU32( lastUpdateTime );
	// The pool index stands in for the pointer, whose value can differ between runs.
	hash.AddI32( parent != nullptr ? static_cast<int32_t>( parent->poolIndex ) : -1 );
	// The count goes ahead of the values to mark where one list ends: children 1 and 2 with
	// nothing tracked must not hash like child 1 with unit 2 tracked. List order counts as well.
	hash.AddU32( children.GetCount() );
	for ( const Q_ValueList<uint32_t>::Node *n = children.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
	hash.AddU32( trackedUnits.GetCount() );
	for ( const Q_ValueList<uint32_t>::Node *n = trackedUnits.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
	hash.AddU32( sourceUnit );
	hash.AddU32( sourceBuilding );
	hash.AddU32( sourceObject );
	hash.AddI32( owningPlayer );
	hash.AddU32( activationTime );
	hash.AddU32( releaseWhenDone );
}
