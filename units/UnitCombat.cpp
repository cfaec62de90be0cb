/*
 * Decides whom a unit may attack and with which weapon, and keeps the lists of who is attacking
 * it. CanAttackUnit and HasFreeMeleeSlotOn test a target without changing anything, while the
 * weapon choices set the usingMelee and usingRanged pair to opposite values and return the weapon.
 * Attackers are held as handle words in two lists on the target, so a unit that disengages has to
 * visit its own suborder targets to take itself out of theirs. The guard and claim queries build
 * on the order and behaviour state, read through g_UnitServices. Those callbacks are optional, and
 * each is tested for null before its use.
 */
#include "app/ObjectHandle.h"
#include "database/DatLoader.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

#include "units/UnitCombatInternal.h"

static constexpr float	  MAX_FLOAT = 3.4028235e38f;
static constexpr float	  CLAIM_HALF_SIDE = 12.0f;
// Bounds the stack buffers in the two Clear functions; suborder targets past the sixteenth are not
// visited there.
static constexpr uint32_t MAX_SUBORDER_TARGETS = 16;
static constexpr uint32_t MAX_BATTLE_GEAR = 64;

// ---- small reads of the behaviour state ----

int32_t Unit::GetBehaviourState() const {
	// The fallback -1 equals none of the states compared in this code, so without the service a
	// unit is neither starting to die nor claimable.
	return g_UnitServices.getState != nullptr ? g_UnitServices.getState( this ) : -1;
}

int32_t Unit::GetBehaviourSubstate() const {
	return g_UnitServices.getSubstate != nullptr ? g_UnitServices.getSubstate( this ) : -1;
}

int32_t Unit::GetFixtureId() const {
	return typeRecord != nullptr ? UnitTypeValue::FixtureId( *typeRecord ) : -1;
}

bool Unit::IsStartingToDie() const {
	return GetBehaviourState() == 3 && GetBehaviourSubstate() == 0;
}

bool Unit::StaysOutOfCalls() const {
	return ( typeRecord != nullptr && UnitTypeValue::StaysOutOfCalls( *typeRecord ) ) || GetBehaviourState() == 1;
}

/*
================
IsUnitVisibleTo

The player's own unit when it is not hidden, else the fog at the unit's position.
================
*/
bool IsUnitVisibleTo( int32_t player, const Unit &unit ) {
	if ( unit.GetPlayer() == player && !unit.IsHidden() ) {
		return true;
	}
	// A player outside the range, such as -1, sees everything. The test has to come before the fog
	// query, which takes the player number.
	if ( player < 0 || player >= Unit::NUM_PLAYERS || !g_FogOfWar.IsInitialised() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( player, unit.position.x, unit.position.y );
}

/*
================
Unit::CanAttackUnit

The seven tests in order; the first that fails refuses.
================
*/
bool Unit::CanAttackUnit( const Unit &target ) const {
	// 1
	if ( target.IsDeadOrIncapacitated() ) {
		return false;
	}
	// 2
	if ( !g_PlayerManager.IsComputerPlayer( player ) && !IsUnitVisibleTo( player, target ) ) {
		// Computer players skip the fog test, so only the hidden test that follows limits what
		// they can pick.
		return false;
	}
	// 3
	if ( target.IsHidden() && !target.IsDetectedByPlayer( player ) ) {
		return false;
	}
	// 4
	if ( target.storedMode != 0 ) {
		return false;
	}
	// 5
	const int32_t state = target.GetBehaviourState();
	// These are the two states IsClaimState looks for; a unit in either may be attacked by enemies
	// only.
	if ( ( state == 13 || ( state == 12 && target.GetBehaviourSubstate() == 2 ) ) &&
		 !g_PlayerManager.AreEnemies( player, target.player ) ) {
		return false;
	}
	// 6
	if ( state == 10 || state == 5 ) {
		// States 10 and 5 refuse every attacker, enemies included.
		return false;
	}
	// 7
	return !( unitType == 12 && target.unitType == 12 );
}

bool Unit::UsesMeleeSlots() const {
	return typeRecord != nullptr && UnitTypeValue::PrefersMelee( *typeRecord ) && usesMeleeSlots != 0;
}

uint32_t Unit::GetMeleeSlotLimit() const {
	return typeRecord != nullptr ? UnitTypeValue::MeleeSlotLimit( *typeRecord ) : 0u;
}

/*
================
Unit::HasFreeMeleeSlotOn
================
*/
bool Unit::HasFreeMeleeSlotOn( const Unit &target ) const {
	// The slot limit binds only units that use melee slots; the others are let through whatever
	// the target's list holds.
	if ( !UsesMeleeSlots() ) {
		return true;
	}
	const uint32_t n = target.meleeAttackers.GetCount();
	const uint32_t m = target.GetMeleeSlotLimit();
	if ( m > n ) {
		return true;
	}
	// A full target still accepts an attacker already on its list. With a limit of 4 and 4
	// attackers, each of those four gets true and a fifth gets false; with 5 on the list even the
	// listed ones are refused.
	return m == n && target.HasMeleeAttacker( *this );
}

/*
================
Unit::SelectWeaponByDistance
================
*/
int32_t Unit::SelectWeaponByDistance( float distance ) {
	if ( forceRanged == 0 ) {
		const bool prefersMelee = typeRecord != nullptr && UnitTypeValue::PrefersMelee( *typeRecord );
		// The distance runs from this unit's centre to the target's edge, hence the own radius on
		// the left. With radius 1 and minimum range 3, a distance of 3.5 gives melee, while
		// exactly 4 already gives ranged. A missing ranged weapon (-1) falls back to melee at any
		// distance.
		if ( prefersMelee || GetRangedWeapon() == -1 || GetRadius() + GetRangedMinRange() > distance ) {
			usingMelee = 1;
			usingRanged = 0;
			return GetMeleeWeapon();
		}
	}
	usingMelee = 0;
	usingRanged = 1;
	return GetRangedWeapon();
}

/*
================
Unit::SelectWeaponAgainst
================
*/
int32_t Unit::SelectWeaponAgainst( const Unit &target ) {
	const float	  d = position.Distance( target.position );
	const float	  rA = GetRadius();
	const float	  rT = target.GetRadius();
	// 1
	const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( this ) : -1;
	// Under order 1 the distance between centres alone decides, and forceRanged is not read. With
	// both radii 1 and a melee range of 0 to 2, the band is 2 to 4 with both ends excluded: 3
	// gives melee, 4 gives ranged. A target nearer than the band is also shot at, if there is a
	// ranged weapon.
	if ( order == 1 ) {
		const float inner = rA + rT + GetMeleeMinRange();
		const float outer = rA + rT + GetMeleeMaxRange();
		if ( ( inner < d && d < outer ) || GetRangedWeapon() == -1 ) {
			usingMelee = 1;
			usingRanged = 0;
			return GetMeleeWeapon();
		}
		usingMelee = 0;
		usingRanged = 1;
		return GetRangedWeapon();
	}
	// 2
	if ( UsesMeleeSlots() && GetRangedWeapon() != -1 ) {
		const int32_t self = static_cast<int32_t>( GetSlot() & 0xFFFFu );
		const int32_t other = static_cast<int32_t>( target.GetSlot() & 0xFFFFu );
		// Asks whether a body of this unit's radius has room at the target's own position, handing
		// over the slots of both units. When it has not, the ranged weapon is taken without
		// looking at its minimum range.
		if ( !IsPositionClear( target.position, rA, pathRequest.passMask, 63, self, other, true ) ) {
			usingMelee = 0;
			usingRanged = 1;
			return GetRangedWeapon();
		}
	}
	// 3
	return SelectWeaponByDistance( d - rT );
}

// The flag outlasts this choice: SelectWeaponByDistance keeps answering ranged until
// ClearForceRanged, which DisengageAll calls.
void Unit::ForceRanged() {
	forceRanged = 1;
	usingMelee = 0;
	usingRanged = 1;
}

// ---- attacker lists ----

static void AddOnce( Q_ValueList<uint32_t> &list, uint32_t attacker ) {
	// Refusing duplicates makes the list length the number of distinct attackers, which is what
	// the melee slot limit is compared with.
	if ( attacker == Unit::NO_HANDLE || list.Find( attacker ) != nullptr ) {
		return;
	}
	list.Append( attacker );
}

static void RemoveAll( Q_ValueList<uint32_t> &list, uint32_t attacker ) {
	// The search starts again from the list after each removal, since the node just removed can't
	// be used to go on.
	for ( Q_ValueList<uint32_t>::Node *n = list.Find( attacker ); n != nullptr; n = list.Find( attacker ) ) {
		list.RemoveNode( n );
	}
}

static void EmptyList( Q_ValueList<uint32_t> &list ) {
	while ( list.RemoveFirst() ) {
	}
}

void Unit::AddMeleeAttacker( uint32_t attacker ) {
	AddOnce( meleeAttackers, attacker );
	// meleeAttackerCount mirrors the list length, so each function here that changes the melee
	// list sets it again.
	meleeAttackerCount = meleeAttackers.GetCount();
}

void Unit::AddRangedAttacker( uint32_t attacker ) {
	AddOnce( rangedAttackers, attacker );
}

void Unit::RemoveMeleeAttacker( uint32_t attacker ) {
	RemoveAll( meleeAttackers, attacker );
	meleeAttackerCount = meleeAttackers.GetCount();
}

void Unit::RemoveRangedAttacker( uint32_t attacker ) {
	RemoveAll( rangedAttackers, attacker );
}

bool Unit::HasMeleeAttacker( const Unit &unit ) const {
	if ( unit.IsReleased() ) {
		return false;
	}
	return meleeAttackers.Find( unit.GetObjectHandle().word ) != nullptr;
}

static uint32_t FirstOf( const Q_ValueList<uint32_t> &list, Unit::AttackerIterator &it ) {
	// The iterator is the bare list node. Removing that attacker during a walk leaves the caller
	// holding a removed node, so step on before removing.
	it = list.GetHeadNode();
	return it != nullptr ? it->data : Unit::NO_HANDLE;
}

static uint32_t NextOf( Unit::AttackerIterator &it ) {
	// Once past the end the iterator stays null, and further calls keep returning NO_HANDLE.
	if ( it != nullptr ) {
		it = it->next;
	}
	return it != nullptr ? it->data : Unit::NO_HANDLE;
}

uint32_t Unit::GetFirstMeleeAttacker( AttackerIterator &it ) const {
	return FirstOf( meleeAttackers, it );
}

uint32_t Unit::GetNextMeleeAttacker( AttackerIterator &it ) const {
	return NextOf( it );
}

uint32_t Unit::GetFirstRangedAttacker( AttackerIterator &it ) const {
	return FirstOf( rangedAttackers, it );
}

uint32_t Unit::GetNextRangedAttacker( AttackerIterator &it ) const {
	return NextOf( it );
}

/*
================
Unit::ClearMeleeAttackers

Empties the list, then takes this unit out of the lists of the targets of its own attack-unit suborders.
================
*/
void Unit::ClearMeleeAttackers() {
	EmptyList( meleeAttackers );
	meleeAttackerCount = 0;
	if ( g_UnitServices.collectSuborderTargets == nullptr ) {
		return;
	}
	uint32_t	   targets[MAX_SUBORDER_TARGETS];
	const uint32_t n = g_UnitServices.collectSuborderTargets( this, 12, targets, MAX_SUBORDER_TARGETS );
	// The count comes from the service, so it is also held to the buffer size before any entry is
	// read.
	for ( uint32_t i = 0; i < n && i < MAX_SUBORDER_TARGETS; i++ ) {
		// Targets are kept as handles, and one that no longer resolves to a unit is skipped.
		if ( Unit *t = g_UnitManager.GetUnitByHandleWord( targets[i] ) ) {
			t->RemoveMeleeAttacker( handle.word );
		}
	}
}

// Works like ClearMeleeAttackers and reads the same suborders, but the ranged list has no separate
// count to reset.
void Unit::ClearRangedAttackers() {
	EmptyList( rangedAttackers );
	if ( g_UnitServices.collectSuborderTargets == nullptr ) {
		return;
	}
	uint32_t	   targets[MAX_SUBORDER_TARGETS];
	const uint32_t n = g_UnitServices.collectSuborderTargets( this, 12, targets, MAX_SUBORDER_TARGETS );
	for ( uint32_t i = 0; i < n && i < MAX_SUBORDER_TARGETS; i++ ) {
		if ( Unit *t = g_UnitManager.GetUnitByHandleWord( targets[i] ) ) {
			t->RemoveRangedAttacker( handle.word );
		}
	}
}

void Unit::DisengageAll() {
	ClearForceRanged();
	ClearMeleeAttackers();
	ClearRangedAttackers();
	ReleaseEngagement();
}

// ---- guarding and claims ----

bool Unit::IsGuarding() const {
	const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( this ) : -1;
	return order == 2 || order == 3;
}

/*
================
Unit::GetGuardPoint
================
*/
bool Unit::GetGuardPoint( Q_Vector &out ) const {
	if ( !IsGuarding() ) {
		return false;
	}
	// IsGuarding can only be true when getOrderType is set, so it is called here without another
	// null test.
	if ( g_UnitServices.getOrderType( this ) == 3 ) {
		return g_UnitServices.getOrderPoint != nullptr && g_UnitServices.getOrderPoint( this, out );
	}
	int32_t	 kind = -1;
	uint32_t target = NO_HANDLE;
	if ( g_UnitServices.getOrderTarget == nullptr || !g_UnitServices.getOrderTarget( this, kind, target ) ) {
		return false;
	}
	if ( kind == 1 ) {
		UnitBuildingView b;
		if ( !ResolveCombatBuilding( target, b ) ) {
			return false;
		}
		out = b.position;
		return true;
	}
	if ( kind == 0 ) {
		const Unit *u = g_UnitManager.GetUnitByHandleWord( target );
		if ( u == nullptr ) {
			return false;
		}
		// The position is read at each call, so the guard point follows a guarded unit as it
		// moves.
		out = u->position;
		return true;
	}
	return false;
}

// A claimer of -1 asks whether anyone holds the claim; any other value asks for that claimer.
bool Unit::IsClaimedBy( int32_t claimer ) const {
	if ( claimer == -1 ) {
		return claimedBy != -1;
	}
	return claimedBy != -1 && claimedBy == claimer;
}

struct ClaimSearch {
	const Unit *searcher;
	bool		state12;
	float		best;
	int32_t		found;
};

static bool IsClaimState( const Unit &u, bool state12 ) {
	const int32_t state = u.GetBehaviourState();
	return state12 ? ( state == 12 && u.GetBehaviourSubstate() == 2 ) : state == 13;
}

// Keeps the nearest candidate in the ClaimSearch and returns true on every path, as the nearest is
// known only after all have been compared.
static bool CollectClaimable( uint32_t id, void *data ) {
	ClaimSearch *s = static_cast<ClaimSearch *>( data );
	if ( id >= UnitManagerClass::NUM_UNITS ) {
		return true;
	}
	const Unit *u = g_UnitManager.GetUnit( id );
	if ( u->IsReleased() || u->IsDeadOrIncapacitated() || !IsClaimState( *u, s->state12 ) ) {
		return true;
	}
	// A unit claimed by someone else is passed over, but one the searcher has already claimed
	// stays eligible.
	if ( u->IsClaimedBy( -1 ) && !u->IsClaimedBy( s->searcher->GetHandle() ) ) {
		return true;
	}
	// Distance is measured from the searcher, although the square searched lies around nearUnit.
	// On a tie the first one met is kept.
	const float d = s->searcher->position.Distance( u->position );
	if ( d < s->best ) {
		s->best = d;
		s->found = u->GetHandle();
	}
	return true;
}

// Takes nearUnit itself when it is alive, unclaimed and in the wanted state, even if another is
// closer to this unit. Otherwise it searches around nearUnit, and returns -1 when nothing fits.
int32_t Unit::FindClaimableInState( const Unit *nearUnit, bool state12 ) const {
	// 1
	if ( nearUnit == nullptr ) {
		return -1;
	}
	// 2
	if ( !nearUnit->IsDeadOrIncapacitated() && !nearUnit->IsClaimedBy( -1 ) && IsClaimState( *nearUnit, state12 ) ) {
		return nearUnit->GetHandle();
	}
	// 3
	ClaimSearch s = { this, state12, MAX_FLOAT, -1 };
	// The square is given as minimum x, y and then maximum x, y: a nearUnit at (100, 50) gives 88,
	// 38, 112, 62.
	const float rect[4] = { nearUnit->position.x - CLAIM_HALF_SIDE, nearUnit->position.y - CLAIM_HALF_SIDE,
							nearUnit->position.x + CLAIM_HALF_SIDE, nearUnit->position.y + CLAIM_HALF_SIDE };
	if ( g_UnitProximityIndex.IsInitialised() ) {
		g_UnitProximityIndex.QueryRect( CollectClaimable, &s, rect, false );
	}
	return s.found;
}

int32_t Unit::FindClaimableInState13( const Unit *nearUnit ) const {
	return FindClaimableInState( nearUnit, false );
}

int32_t Unit::FindClaimableInState12( const Unit *nearUnit ) const {
	return FindClaimableInState( nearUnit, true );
}

/*
================
Unit::FindBattleGearByKind
================
*/
int32_t Unit::FindBattleGearByKind( int32_t kind ) const {
	if ( g_UnitServices.getBattleGear == nullptr ) {
		return -1;
	}
	// The gear list ends at the first -1; the cap ends the loop should the service never return
	// one.
	for ( uint32_t i = 0; i < MAX_BATTLE_GEAR; i++ ) {
		const int32_t gear = g_UnitServices.getBattleGear( this, i );
		if ( gear == -1 ) {
			return -1;
		}
		// Gear without a row in table 26 is stepped over and the search goes on.
		const BattleGearTypeRecord *row = DbRowChecked<BattleGearTypeRecord>( 26, gear );
		if ( row != nullptr && BattleGearValue::Kind( *row ) == kind ) {
			return gear;
		}
	}
	return -1;
}
