/*
 * Decides when a computer player's units use the gear they carry and issues the orders for it.
 * Every event goes through OfferUnit, which reads the unit and walks its gear; Decide looks up the
 * one rule for that gear type and event, and ApplyRule passes it to the method for its rule group.
 * A rule checks that the gear is ready, weighs the surroundings and issues at most one order
 * through the BattleGearWorld interface. A result of true ends the walk, so a unit uses at most
 * one piece of gear per event. No decision is remembered between calls; each starts from freshly
 * read views.
 */
#include "ai/AIBattleGearPlanner.h"

#include <cmath>

#include "ai/ComputerPlayer.h"

namespace {

// The order matters twice: the values index RULE_NAMES, and ApplyRule tests the ranges S1 to S13,
// U1 to U10W and P1 to P5B. A rule added inside a range is sent to that range's method, and its
// name must go at the same place in RULE_NAMES.
enum Rule : int8_t {
	R_NONE = 0,
	S1,
	S2,
	S3,
	S4,
	S5,
	S6A,
	S6B,
	S7A,
	S7B,
	S8,
	S9A,
	S9B,
	S10,
	S11,
	S12,
	S13,
	F1,
	F2,
	U1,
	U1S,
	U2,
	U3,
	U4,
	U5,
	U6,
	U7,
	U8,
	U9,
	U10,
	U10W,
	U11,
	U12,
	U13,
	B1,
	B2,
	P1,
	P2,
	P3,
	P4,
	P5A,
	P5B,
	NUM_RULES
};

const char *const RULE_NAMES[NUM_RULES] = { "", "S1", "S2", "S3", "S4", "S5", "S6a", "S6b", "S7a", "S7b", "S8",
											"S9a", "S9b", "S10", "S11", "S12", "S13", "F1", "F2", "U1", "U1s", "U2",
											"U3", "U4", "U5", "U6", "U7", "U8", "U9", "U10", "U10w", "U11", "U12",
											"U13", "B1", "B2", "P1", "P2", "P3", "P4", "P5a", "P5b" };

// Per gear type: the rule of the scan, attacked, ally attacked, attack ordered, melee started, ranged started,
// war party sets out and war party attack events. The deployed event has none.
struct TypeRules {
	int32_t type;
	// Indexed directly by the event value, so the first eight events must keep the order given
	// above.
	Rule	rules[8];
};

// Each gear type has at most one row, since RuleFor stops at the first match. A type without a
// row, such as 1 or 3, has no rule for any event.
const TypeRules TYPE_RULES[] = {
	{ 0, { R_NONE, U3, U3, U3, R_NONE, U3, R_NONE, R_NONE } },
	{ 2, { R_NONE, S6A, R_NONE, R_NONE, S6A, R_NONE, R_NONE, R_NONE } },
	{ 6, { R_NONE, S4, R_NONE, S4, R_NONE, R_NONE, S1, S1 } },
	{ 7, { F1, S9B, S9B, S9B, S9B, R_NONE, R_NONE, R_NONE } },
	{ 9, { R_NONE, P4, P4, P4, R_NONE, P4, R_NONE, R_NONE } },
	{ 11, { R_NONE, U8, U8, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 13, { R_NONE, S1, R_NONE, S1, R_NONE, R_NONE, S1, S1 } },
	{ 15, { R_NONE, S5, S5, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 16, { S13, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 17, { R_NONE, S7B, S7B, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 18, { U6, U6, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 19, { R_NONE, S10, S10, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 20, { U7, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 21, { U12, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 22, { R_NONE, S8, R_NONE, R_NONE, S8, R_NONE, R_NONE, R_NONE } },
	{ 23, { R_NONE, P1, P1, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 24, { R_NONE, U1S, U5, R_NONE, R_NONE, R_NONE, R_NONE, U1 } },
	{ 27, { R_NONE, S5, S5, R_NONE, S5, R_NONE, R_NONE, R_NONE } },
	{ 28, { R_NONE, U2, R_NONE, R_NONE, U4, R_NONE, R_NONE, R_NONE } },
	{ 30, { R_NONE, P5A, P5A, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 31, { S12, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, S1, R_NONE } },
	{ 32, { R_NONE, S2, R_NONE, S3, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 33, { F2, S11, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 34, { R_NONE, S6B, R_NONE, R_NONE, S6B, R_NONE, R_NONE, R_NONE } },
	{ 35, { R_NONE, S6B, R_NONE, R_NONE, S6B, R_NONE, R_NONE, R_NONE } },
	{ 36, { U13, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 37, { R_NONE, S9A, S9A, S9A, R_NONE, R_NONE, S9A, S9A } },
	{ 40, { R_NONE, P3, P3, P3, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 41, { U11, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 42, { R_NONE, U10W, U10W, R_NONE, R_NONE, R_NONE, R_NONE, U10 } },
	{ 43, { R_NONE, P2, P2, P2, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 45, { B2, B1, R_NONE, B1, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 46, { R_NONE, U9, U9, U9, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 47, { R_NONE, P5B, P5B, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
	{ 54, { R_NONE, S7A, S7A, R_NONE, R_NONE, R_NONE, R_NONE, R_NONE } },
};

// Finds the row by linear search and then takes the event's column. Type 27 with event 4 (melee
// started) gives S5; type 28 with the same event gives U4.
Rule RuleFor( int32_t gearType, int32_t event ) {
	// The event bound keeps the index inside the eight columns; an event beyond them simply has no
	// rule.
	if ( gearType < 0 || gearType >= AIBattleGearPlanner::NUM_GEAR_TYPES || event < 0 || event >= 8 ) {
		return R_NONE;
	}
	for ( const TypeRules &t : TYPE_RULES ) {
		if ( t.type == gearType ) {
			return t.rules[event];
		}
	}
	return R_NONE;
}

constexpr float DEGREES_PER_RADIAN = 57.29578f;

// Effect types the rules name.
constexpr int32_t  FX_ALLY_EXCLUDED = 14, FX_ENEMY_EXCLUDED = 15, FX_COVER = 30, FX_MARKED = 32, FX_NO_P1 = 50, FX_SELF = 54;
constexpr int32_t  FX_SLOW_A = 68, FX_SLOW_B = 69, FX_S7B = 85, FX_U10 = 91, FX_P2 = 95, FX_S7A = 113;
constexpr int32_t  GARRISON_UNIT_TYPE = 15, WARPOST_UNIT_TYPE = 50, U13_UNIT_TYPE = 52, TIMED_OBJECT_TYPE = 538;
constexpr uint32_t TIMED_OBJECT_AGE = 3000;

// Squared distance, so callers compare it with a squared radius and need no square root: 10 units
// is tested as 100.
float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

bool FreeState( const GearUnitView &u ) {
	return u.behaviourState == 0 || u.behaviourState == 7;
}

// Either the order or the suborder can mark a unit as fighting. A unit with order type 22 and
// suborder type 12 counts, because the switch finds nothing and the range 5 to 13 then matches.
bool IsFighting( const GearUnitView &u ) {
	if ( !u.live ) {
		return false;
	}
	switch ( u.orderType ) {
		case 5:
		case 7:
		case 8:
		case 9:
		case 10:
		case 17:
		case 32: return true;
		default: break;
	}
	const int32_t s = u.suborderType;
	return ( s >= 5 && s <= 13 ) || s == 17 || s == 18 || s == 23 || s == 27;
}

// Borrowed, not owned: nothing here frees it, so whoever sets it must keep the object alive until
// it is replaced or set back to null.
BattleGearWorld *g_TestGearWorld = nullptr;

} // namespace

BattleGearWorld &GetGameBattleGearWorld();

BattleGearWorld &GetBattleGearWorld() {
	// Fetched anew by each method rather than stored, so a change of world takes effect at the
	// next call. A null pointer selects the game's own world.
	return g_TestGearWorld != nullptr ? *g_TestGearWorld : GetGameBattleGearWorld();
}

void SetBattleGearWorld( BattleGearWorld *world ) {
	g_TestGearWorld = world;
}

const char *AIBattleGearPlanner::GetRuleName( int32_t gearType, Event event ) {
	// A pair without a rule yields R_NONE, whose name is the empty string, so the result is never
	// null.
	return RULE_NAMES[RuleFor( gearType, event )];
}

bool AIBattleGearPlanner::Enabled() const {
	return owner != nullptr && owner->GetSwitch( SWITCH_BATTLE_GEAR_USAGE );
}

/*
================
AIBattleGearPlanner::Update

Every unit of the player offered to the scan rules, then the two after-scan tasks; nothing with the switch off.
================
*/
void AIBattleGearPlanner::Update( uint32_t ) {
	if ( !Enabled() ) {
		return;
	}
	BattleGearWorld		 &w = GetBattleGearWorld();
	std::vector<uint32_t> units;
	w.GetPlayerUnits( Slot(), units );
	for ( uint32_t u : units ) {
		// The handles were collected before any order went out, and OfferUnit reads each unit
		// again, so one that can no longer be read is passed over.
		OfferUnit( EVENT_SCAN, u, GEAR_NO_HANDLE, GEAR_NO_HANDLE );
	}
	EjectGarrisonedUnit();
	TriggerTimedObjects();
}

// Looks at a single unit, the first of its type, and releases it from the first aiming building
// that holds it. At most one release happens per update.
void AIBattleGearPlanner::EjectGarrisonedUnit() {
	BattleGearWorld &w = GetBattleGearWorld();
	const uint32_t	 unit = w.GetFirstUnitOfType( Slot(), GARRISON_UNIT_TYPE );
	GearUnitView	 u;
	if ( unit == GEAR_NO_HANDLE || !w.GetUnit( unit, u ) || u.limboKind != 1 ) {
		return;
	}
	std::vector<uint32_t> buildings;
	w.GetPlayerBuildings( Slot(), buildings );
	for ( uint32_t b : buildings ) {
		GearBuildingView view;
		if ( !w.GetBuilding( b, view ) || !view.aiming ) {
			continue;
		}
		// A negative index means the unit is not in this building, and the search moves on to the
		// next.
		const int32_t index = w.GetGarrisonIndex( b, unit );
		if ( index >= 0 ) {
			w.ReleaseGarrisoned( b, index );
			return;
		}
	}
}

void AIBattleGearPlanner::TriggerTimedObjects() {
	BattleGearWorld			   &w = GetBattleGearWorld();
	std::vector<GearObjectView> objects;
	w.GetPlayerObjects( Slot(), objects );
	for ( const GearObjectView &o : objects ) {
		// The age limit is inclusive: an object of age 3000 is triggered, one of 2999 waits. Each
		// object that qualifies is triggered in the same pass.
		if ( o.type == TIMED_OBJECT_TYPE && o.age >= TIMED_OBJECT_AGE && o.triggerAllowed ) {
			w.TriggerObject( o.handle );
		}
	}
}

void AIBattleGearPlanner::OnUnitAttacked( uint32_t victim, uint32_t attacker ) {
	// The attacked unit is also the victim, while the attacker goes in as the other party that
	// rules may aim at.
	OfferUnit( EVENT_ATTACKED, victim, attacker, victim );
}

void AIBattleGearPlanner::OnAllyAttacked( uint32_t unit, uint32_t victim, uint32_t attacker ) {
	OfferUnit( EVENT_ALLY_ATTACKED, unit, attacker, victim );
}

void AIBattleGearPlanner::OnAttackOrdered( uint32_t unit, uint32_t target ) {
	OfferUnit( EVENT_ATTACK_ORDERED, unit, target, GEAR_NO_HANDLE );
}

void AIBattleGearPlanner::OnMeleeAttackStarted( uint32_t unit, uint32_t target ) {
	OfferUnit( EVENT_MELEE_STARTED, unit, target, GEAR_NO_HANDLE );
}

void AIBattleGearPlanner::OnRangedAttackStarted( uint32_t unit, uint32_t target ) {
	OfferUnit( EVENT_RANGED_STARTED, unit, target, GEAR_NO_HANDLE );
}

void AIBattleGearPlanner::OnWarPartyDeployed( uint32_t ) {
	// No gear type has a rule for it.
}

void AIBattleGearPlanner::OnWarPartySetOut( uint32_t unit ) {
	OfferUnit( EVENT_SET_OUT, unit, GEAR_NO_HANDLE, GEAR_NO_HANDLE );
}

void AIBattleGearPlanner::OnWarPartyAttack( uint32_t unit ) {
	OfferUnit( EVENT_PARTY_ATTACK, unit, GEAR_NO_HANDLE, GEAR_NO_HANDLE );
}

/*
================
AIBattleGearPlanner::OfferUnit

Who is considered: the switch on, a unit, no gear order running (22 to 27; a unit that is not live runs none) and
no script in control. Then the gear in list order, until one is used.
================
*/
bool AIBattleGearPlanner::OfferUnit( Event event, uint32_t unit, uint32_t other, uint32_t victim ) {
	if ( !Enabled() ) {
		return false;
	}
	BattleGearWorld &w = GetBattleGearWorld();
	Offer			 o;
	// The unit is read once, before the loop, so all its gear is judged against the same snapshot
	// of health, position and orders.
	if ( unit == GEAR_NO_HANDLE || !w.GetUnit( unit, o.unit ) ) {
		return false;
	}
	const bool usingGear = o.unit.live && o.unit.orderType >= 22 && o.unit.orderType <= 27;
	if ( usingGear || o.unit.scriptControlled ) {
		return false;
	}
	o.event = event;
	o.other = other;
	o.victim = victim;
	const uint32_t count = w.GetGearCount( unit );
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !w.GetGear( unit, i, o.g ) ) {
			continue;
		}
		// Both the index and the type are needed later: the target tests and Deactivate take the
		// index in the unit's list, while the Issue orders take the gear type.
		o.gear = i;
		if ( Decide( o ) ) {
			return true;
		}
	}
	return false;
}

bool AIBattleGearPlanner::Decide( Offer &o ) {
	const Rule rule = RuleFor( o.g.type, o.event );
	if ( rule == R_NONE || !o.unit.live ) {
		return false;
	}
	// The ally rules concern somebody else's trouble. An offer without a victim, or one where the
	// unit is itself the victim, is dropped here; the latter is the business of the attacked
	// event.
	if ( o.event == EVENT_ALLY_ATTACKED && ( o.victim == GEAR_NO_HANDLE || o.victim == o.unit.handle ) ) {
		return false;
	}
	return ApplyRule( rule, o );
}

// The rules with a method of their own are picked out first, and the remaining groups are
// recognised by their range in the enum. U11 to U13 lie after U10W, so the U range does not catch
// them.
bool AIBattleGearPlanner::ApplyRule( int32_t rule, Offer &o ) {
	switch ( rule ) {
		case F1: return RuleF1( o );
		case F2: return RuleF2( o );
		case U11: return RuleU11( o );
		case U12: return RuleU12( o );
		case U13: return RuleU13( o );
		case B1:
		case B2: return RuleB( rule, o );
		default: break;
	}
	if ( rule >= S1 && rule <= S13 ) {
		return RuleS( rule, o );
	}
	if ( rule >= U1 && rule <= U10W ) {
		return RuleU( rule, o );
	}
	if ( rule >= P1 && rule <= P5B ) {
		return RuleP( rule, o );
	}
	return false;
}

// ---- readiness ----

bool AIBattleGearPlanner::CanSwitchOn( const GearView &g ) {
	// Kind 2 is gear that is switched on and off; CanAim asks for kind 1. Gear of the wrong kind
	// therefore fails its rule quietly, even if the table names one for it.
	return g.activationKind == 2 && !g.active && !g.blocked && !g.suppressed && g.ready;
}

bool AIBattleGearPlanner::CanSwitchOffGear( const GearView &g ) {
	return g.activationKind == 2 && g.canSwitchOff && g.active && !g.blocked && !g.suppressed && g.ready;
}

static bool CanAim( const GearView &g ) {
	return g.activationKind == 1 && !g.active && !g.blocked && !g.suppressed && g.ready;
}

// The checks run from cheap to costly, and the null handle is refused before the world is asked.
// The range flag is handed on to the world's own target test.
bool AIBattleGearPlanner::CanAimUnit( const Offer &o, uint32_t target, bool range ) const {
	return CanAim( o.g ) && target != GEAR_NO_HANDLE && GetBattleGearWorld().CanTargetUnit( o.unit.handle, o.gear, target, range );
}

bool AIBattleGearPlanner::CanAimBuilding( const Offer &o, uint32_t target, bool range ) const {
	return CanAim( o.g ) && target != GEAR_NO_HANDLE && GetBattleGearWorld().CanTargetBuilding( o.unit.handle, o.gear, target, range );
}

bool AIBattleGearPlanner::CanAimLocation( const Offer &o, const Q_Vector &at, bool range ) const {
	return CanAim( o.g ) && GetBattleGearWorld().CanTargetLocation( o.unit.handle, o.gear, at, range );
}

// ---- area counts ----

void AIBattleGearPlanner::Units( const Q_Vector &at, float radius, bool enemies, bool visibleOnly, std::vector<GearUnitView> &out ) const {
	// Cleared first, so a rule can use the same vector for several queries; the earlier result is
	// gone after the next call.
	out.clear();
	BattleGearWorld		 &w = GetBattleGearWorld();
	std::vector<uint32_t> handles;
	w.UnitsInRadius( Slot(), at, radius, enemies, visibleOnly, handles );
	for ( uint32_t h : handles ) {
		GearUnitView v;
		// Handles that can't be read are left out, so the size of the list is the number of units
		// with a valid view.
		if ( w.GetUnit( h, v ) ) {
			out.push_back( v );
		}
	}
}

// Filters in place and keeps the order. The write position never passes the read position: from A,
// B, C with the effect on B, C is moved to slot 1 and the list shrinks to two.
void AIBattleGearPlanner::WithoutEffect( std::vector<GearUnitView> &list, int32_t effect ) const {
	BattleGearWorld &w = GetBattleGearWorld();
	size_t			 n = 0;
	for ( const GearUnitView &v : list ) {
		if ( !w.HasEffect( v.handle, effect ) ) {
			list[n++] = v;
		}
	}
	list.resize( n );
}

bool AIBattleGearPlanner::HasGearType( uint32_t unit, int32_t type ) const {
	BattleGearWorld &w = GetBattleGearWorld();
	const uint32_t	 n = w.GetGearCount( unit );
	for ( uint32_t i = 0; i < n; i++ ) {
		GearView g;
		if ( w.GetGear( unit, i, g ) && g.type == type ) {
			return true;
		}
	}
	return false;
}

// ---- orders ----

bool AIBattleGearPlanner::SwitchOn( Offer &o ) {
	// Reports success whatever becomes of the order, as the aiming helpers below do too. The true
	// travels back to OfferUnit and stops it from offering the unit's next gear.
	GetBattleGearWorld().IssueActivate( o.unit.handle, o.g.type );
	return true;
}

bool AIBattleGearPlanner::AimUnit( Offer &o, uint32_t target ) {
	GetBattleGearWorld().IssueTargetUnit( o.unit.handle, target, o.g.type );
	return true;
}

bool AIBattleGearPlanner::AimBuilding( Offer &o, uint32_t target ) {
	GetBattleGearWorld().IssueTargetBuilding( o.unit.handle, target, o.g.type );
	return true;
}

bool AIBattleGearPlanner::AimLocation( Offer &o, const Q_Vector &at ) {
	GetBattleGearWorld().IssueTargetLocation( o.unit.handle, at, o.g.type );
	return true;
}

// ---- switch on ----

namespace {

// Counts the mobile units other than the one named. Passing GEAR_NO_HANDLE leaves out nobody.
size_t CountMobile( const std::vector<GearUnitView> &list, uint32_t except ) {
	size_t n = 0;
	for ( const GearUnitView &v : list ) {
		n += v.handle != except && v.IsMobile() ? 1 : 0;
	}
	return n;
}

// The strongest: a unit is taken only when its rating is above the best so far (which starts at 0).
template <typename Pred>
uint32_t Strongest( const std::vector<GearUnitView> &list, Pred pred ) {
	uint32_t best = GEAR_NO_HANDLE;
	int32_t	 rating = 0;
	for ( const GearUnitView &v : list ) {
		// The comparison is strict, so of equals the first in the list stays: ratings 3, 5, 5 give
		// the second unit. A unit rated 0 is never taken. The predicate runs before the rating
		// test, so it is called for every unit in the list.
		if ( pred( v ) && v.strength > rating ) {
			best = v.handle;
			rating = v.strength;
		}
	}
	return best;
}

} // namespace

// Each case only sets fire; the order is given in one place at the end. A case that breaks out
// early leaves fire false unless it has set it before.
bool AIBattleGearPlanner::RuleS( int32_t n, Offer &o ) {
	// Tested first, so gear that can't be switched on costs no area queries.
	if ( !CanSwitchOn( o.g ) ) {
		return false;
	}
	BattleGearWorld			 &w = GetBattleGearWorld();
	const Q_Vector			 &at = o.unit.position;
	std::vector<GearUnitView> list;
	bool					  fire = false;
	switch ( n ) {
		case S1: fire = true; break;
		case S2: {
			GearUnitView a;
			// The attacker may be something that can't be read as a unit, in which case GetUnit
			// fails and the gear stays off. A unit that also carries gear type 4 is ruled out here
			// and in S3.
			fire = !HasGearType( o.unit.handle, 4 ) && o.other != GEAR_NO_HANDLE && w.GetUnit( o.other, a ) && a.meleeMode;
			break;
		}
		case S3: {
			GearUnitView t;
			fire = !HasGearType( o.unit.handle, 4 ) && o.other != GEAR_NO_HANDLE && w.GetUnit( o.other, t ) &&
				   Distance2( t.position, at ) <= 10.0f * 10.0f;
			break;
		}
		case S4:
			Units( at, 8.0f, false, false, list );
			fire = list.size() >= 3;
			break;
		case S5:
			Units( at, 7.0f, true, false, list );
			fire = CountMobile( list, GEAR_NO_HANDLE ) >= 3;
			break;
		case S6A:
		case S6B:
			// The two rules differ only in radius: 5 for gear type 2, and 10 for types 34 and 35.
			Units( at, n == S6A ? 5.0f : 10.0f, true, true, list );
			fire = list.size() >= 3;
			break;
		case S7A:
		case S7B:
			Units( at, n == S7A ? 10.0f : 15.0f, true, true, list );
			// Enemies already under the rule's own effect don't count towards the three, so five
			// nearby with three affected leave two and the gear stays off.
			WithoutEffect( list, n == S7A ? FX_S7A : FX_S7B );
			fire = list.size() >= 3;
			break;
		case S8: {
			Units( at, 10.0f, true, true, list );
			float		fx = o.unit.facing.x, fy = o.unit.facing.y;
			const float fl = std::sqrt( fx * fx + fy * fy );
			// Without a facing direction there is no cone to test, and the division below would be
			// by zero. Written as a negated comparison, the test also catches a NaN length.
			if ( !( fl > 0.0f ) ) {
				break;
			}
			fx /= fl, fy /= fl;
			size_t count = 0;
			for ( const GearUnitView &v : list ) {
				float		dx = v.position.x - at.x, dy = v.position.y - at.y;
				const float dl = std::sqrt( dx * dx + dy * dy );
				// An enemy exactly on the unit's position has no direction and is not counted.
				if ( !( dl > 0.0f ) ) {
					continue;
				}
				dx /= dl, dy /= dl;
				// Rounding may push the dot past 1, whose arc cosine is no angle.
				float dot = dx * fx + dy * fy;
				dot = dot > 1.0f ? 1.0f : ( dot < -1.0f ? -1.0f : dot );
				// Up to 30 degrees to either side, a cone of 60 in all. With facing (1, 0), an
				// offset of (4, 2) has a dot of 0.894, or 26.6 degrees, and counts; (4, 3) has
				// 0.8, or 36.9 degrees, and does not.
				if ( std::acos( dot ) * DEGREES_PER_RADIAN <= 30.0f ) {
					count++;
				}
			}
			fire = count >= 3;
			break;
		}
		case S9A:
		case S9B: {
			// Rule F1 switches the same gear type off at 0.1 or less. Between that and 0.3 neither
			// rule acts, so the gear is not switched back on right after being switched off.
			if ( n == S9B && o.unit.HealthFraction() < 0.3f ) {
				break;
			}
			// Each rule has its own bit in the detection mask. One visible detector with that bit
			// within 10 is enough to hold the gear back; with no such enemy the rule fires.
			const uint32_t bit = n == S9A ? 1u : 2u;
			Units( at, 10.0f, true, true, list );
			fire = true;
			for ( const GearUnitView &v : list ) {
				if ( v.detectsHidden && ( v.detectionMask & bit ) != 0 ) {
					fire = false;
					break;
				}
			}
			break;
		}
		case S10: {
			Units( at, 12.0f, false, false, list );
			// There must be at least one unit of the own side nearby that lacks the cover effect;
			// otherwise the threats aren't even counted.
			WithoutEffect( list, FX_COVER );
			if ( list.empty() ) {
				break;
			}
			Units( at, 20.0f, true, false, list );
			size_t threats = 0;
			for ( const GearUnitView &v : list ) {
				threats += v.hasRangedWeapon ? 1 : 0;
			}
			std::vector<uint32_t> buildings;
			w.BuildingsInRadius( Slot(), at, 20.0f, true, buildings );
			for ( uint32_t b : buildings ) {
				GearBuildingView bv;
				// Enemy buildings that aim add to the ranged units, so two such units and one
				// building reach the three needed.
				threats += w.GetBuilding( b, bv ) && bv.aiming ? 1 : 0;
			}
			fire = threats >= 3;
			break;
		}
		case S11: {
			Units( at, 20.0f, false, false, list );
			// The gear is used with at least two other mobile units of the own side around; rule
			// F2 switches it off when one or none is left while enemies are slowed.
			if ( CountMobile( list, o.unit.handle ) < 2 ) {
				break;
			}
			if ( o.unit.HealthFraction() < 0.3f ) {
				fire = true;
				break;
			}
			Units( at, 10.0f, true, true, list );
			size_t count = 0;
			for ( const GearUnitView &v : list ) {
				// Enemies that carry either slowing effect are left out, so the four must be ones
				// still unslowed.
				count += v.IsMobile() && !w.HasEffect( v.handle, FX_SLOW_A ) && !w.HasEffect( v.handle, FX_SLOW_B ) ? 1 : 0;
			}
			fire = count >= 4;
			break;
		}
		case S12:
			if ( o.unit.idle ) {
				Units( at, 20.0f, true, true, list );
				fire = list.empty();
			}
			break;
		case S13: {
			Units( at, 10.0f, false, false, list );
			size_t count = 0;
			for ( const GearUnitView &v : list ) {
				count += v.type != WARPOST_UNIT_TYPE && IsFighting( v ) ? 1 : 0;
			}
			fire = count >= 2;
			break;
		}
		default: break;
	}
	return fire && SwitchOn( o );
}

// ---- switch off ----

bool AIBattleGearPlanner::RuleF1( Offer &o ) {
	// The health test is inclusive, so the gear goes off at exactly a tenth of full health.
	if ( !CanSwitchOffGear( o.g ) || o.unit.HealthFraction() > 0.1f ) {
		return false;
	}
	GetBattleGearWorld().Deactivate( o.unit.handle, o.gear );
	return true;
}

bool AIBattleGearPlanner::RuleF2( Offer &o ) {
	if ( !CanSwitchOffGear( o.g ) ) {
		return false;
	}
	BattleGearWorld			 &w = GetBattleGearWorld();
	std::vector<GearUnitView> list;
	Units( o.unit.position, 10.0f, true, false, list );
	bool slowed = false;
	for ( const GearUnitView &v : list ) {
		if ( w.HasEffect( v.handle, FX_SLOW_A ) || w.HasEffect( v.handle, FX_SLOW_B ) ) {
			slowed = true;
			break;
		}
	}
	if ( slowed ) {
		Units( o.unit.position, 20.0f, false, false, list );
		// The result of Deactivate is passed on, so if it reports false the unit's next gear is
		// still offered. RuleF1 always ends the walk once it has acted.
		return CountMobile( list, o.unit.handle ) <= 1 && w.Deactivate( o.unit.handle, o.gear );
	}
	return o.unit.HealthFraction() >= 0.7f && w.Deactivate( o.unit.handle, o.gear );
}

// ---- aimed at a unit ----

bool AIBattleGearPlanner::RuleU( int32_t n, Offer &o ) {
	BattleGearWorld			 &w = GetBattleGearWorld();
	const uint32_t			  self = o.unit.handle;
	std::vector<GearUnitView> list;
	switch ( n ) {
		case U1:
		case U1S:
			// Both aim the gear at the bearer itself unless it already has the effect. U1S, used
			// when the unit is attacked, also requires a free state.
			if ( ( n == U1S && !FreeState( o.unit ) ) || !CanAimUnit( o, self, true ) || w.HasEffect( self, FX_SELF ) ) {
				return false;
			}
			return AimUnit( o, self );
		case U2: {
			GearUnitView a;
			// The attacker must be the very unit this one is already engaging: suborder 12 with
			// the same target. Both sides must also be in a free state.
			if ( o.other == GEAR_NO_HANDLE || !w.GetUnit( o.other, a ) || !a.live || !a.meleeMode || !FreeState( o.unit ) || !FreeState( a ) ||
				 o.unit.suborderType != 12 || o.unit.suborderTarget != a.handle || !CanAimUnit( o, a.handle, false ) ) {
				return false;
			}
			return AimUnit( o, a.handle );
		}
		case U3: {
			GearUnitView t;
			// Targets below 0.15 health are left alone. The extra conditions depend on the event:
			// the other party must be live after an attack, and its position visible to the owner
			// when an attack was ordered.
			if ( o.other == GEAR_NO_HANDLE || !w.GetUnit( o.other, t ) || t.knockbackImmune || t.HealthFraction() < 0.15f ||
				 ( o.event == EVENT_ATTACKED && !t.live ) || ( o.event == EVENT_ATTACK_ORDERED && !w.IsVisibleTo( o.unit.owner, t.position ) ) ||
				 !CanAimUnit( o, t.handle, true ) ) {
				return false;
			}
			return AimUnit( o, t.handle );
		}
		case U4: {
			GearUnitView t;
			if ( o.other == GEAR_NO_HANDLE || !w.GetUnit( o.other, t ) || !CanAimUnit( o, t.handle, false ) ) {
				return false;
			}
			return AimUnit( o, t.handle );
		}
		case U5: {
			GearUnitView v;
			// The injured ally must be strictly below half health; at exactly 0.5 the rule does
			// nothing.
			if ( o.victim == GEAR_NO_HANDLE || !w.GetUnit( o.victim, v ) || !v.live || v.handle == self || !( v.HealthFraction() < 0.5f ) ||
				 !CanAimUnit( o, v.handle, true ) || w.HasEffect( v.handle, FX_SELF ) ) {
				return false;
			}
			return AimUnit( o, v.handle );
		}
		case U6: {
			Units( o.unit.position, 15.0f, true, true, list );
			const uint32_t t = Strongest( list, [&]( const GearUnitView &v ) { return v.HealthFraction() >= 0.3f && CanAimUnit( o, v.handle, false ); } );
			return t != GEAR_NO_HANDLE && AimUnit( o, t );
		}
		case U7: {
			Units( o.unit.position, 15.0f, true, true, list );
			const uint32_t t = Strongest( list, [&]( const GearUnitView &v ) { return !w.HasEffect( v.handle, FX_MARKED ) && CanAimUnit( o, v.handle, true ); } );
			return t != GEAR_NO_HANDLE && AimUnit( o, t );
		}
		case U8: {
			Units( o.unit.position, 15.0f, true, true, list );
			uint32_t t = Strongest( list, [&]( const GearUnitView &v ) { return !v.damageOverTime && CanAimUnit( o, v.handle, true ); } );
			// Units without damage over time are preferred. If none of them can be aimed at, the
			// strongest is taken regardless, so the gear is not held back when every enemy is
			// already affected.
			if ( t == GEAR_NO_HANDLE ) {
				t = Strongest( list, [&]( const GearUnitView &v ) { return CanAimUnit( o, v.handle, true ); } );
			}
			return t != GEAR_NO_HANDLE && AimUnit( o, t );
		}
		case U9: {
			Units( o.unit.position, 10.0f, true, true, list );
			// The first attacker is taken whatever its rating; a later one only when stronger.
			uint32_t t = GEAR_NO_HANDLE;
			int32_t	 rating = 0;
			for ( const GearUnitView &v : list ) {
				const bool attacks = v.suborderType == 12 && v.suborderTarget == self;
				if ( attacks && ( t == GEAR_NO_HANDLE || v.strength > rating ) && CanAimUnit( o, v.handle, true ) ) {
					t = v.handle;
					rating = v.strength;
				}
			}
			if ( t == GEAR_NO_HANDLE ) {
				// Reached when no enemy attacking this unit can be aimed at; then any visible
				// enemy within 10 will do, the strongest first.
				t = Strongest( list, [&]( const GearUnitView &v ) { return CanAimUnit( o, v.handle, true ); } );
			}
			return t != GEAR_NO_HANDLE && AimUnit( o, t );
		}
		case U10:
		case U10W: {
			// The bearer comes first, at any health. If it has the effect already or can't be
			// aimed at, the search goes on to others.
			if ( !w.HasEffect( self, FX_U10 ) && CanAimUnit( o, self, true ) ) {
				return AimUnit( o, self );
			}
			Units( o.unit.position, 15.0f, false, false, list );
			const uint32_t t = Strongest( list, [&]( const GearUnitView &v ) {
				// U10 accepts a unit at any health, while U10W wants one below half.
				return v.handle != self && !w.HasEffect( v.handle, FX_U10 ) && ( n == U10 || v.HealthFraction() < 0.5f ) &&
					   CanAimUnit( o, v.handle, true );
			} );
			return t != GEAR_NO_HANDLE && AimUnit( o, t );
		}
		default: return false;
	}
}

bool AIBattleGearPlanner::RuleU11( Offer &o ) {
	const uint32_t self = o.unit.handle;
	// The bearer looks after itself below 0.4, a higher limit than the 0.3 that applies to others.
	if ( o.unit.HealthFraction() < 0.4f && CanAimUnit( o, self, true ) ) {
		return AimUnit( o, self );
	}
	std::vector<GearUnitView> list;
	Units( o.unit.position, 10.0f, false, false, list );
	uint32_t pick = GEAR_NO_HANDLE;
	float	 lowest = 1.0f;
	bool	 near = false;
	for ( const GearUnitView &v : list ) {
		const float f = v.HealthFraction();
		if ( f > 0.3f ) {
			continue;
		}
		const bool within = Distance2( v.position, o.unit.position ) <= 5.0f * 5.0f;
		// Once a unit within 5 has been picked, farther ones no longer compete: after a close one
		// at 0.25, a far one at 0.1 is passed over.
		if ( f < lowest && ( within || !near ) ) {
			pick = v.handle;
			lowest = f;
			near = near || within;
		}
	}
	// The aim test comes last and covers the pick alone; if it fails, the rule orders nothing.
	return pick != GEAR_NO_HANDLE && CanAimUnit( o, pick, false ) && AimUnit( o, pick );
}

bool AIBattleGearPlanner::RuleU12( Offer &o ) {
	BattleGearWorld		 &w = GetBattleGearWorld();
	std::vector<uint32_t> buildings;
	w.BuildingsInRadius( Slot(), o.unit.position, 10.0f, false, buildings );
	std::vector<GearUnitView> list;
	for ( uint32_t b : buildings ) {
		GearBuildingView bv;
		// The player must own the building itself, and it must be finished. Units are then counted
		// around the building, not around the bearer.
		if ( !w.GetBuilding( b, bv ) || bv.owner != Slot() || !bv.complete || !CanAimBuilding( o, b, true ) ) {
			continue;
		}
		Units( bv.position, 10.0f, false, false, list );
		size_t hurt = 0;
		for ( const GearUnitView &v : list ) {
			hurt += v.HealthFraction() <= 0.7f ? 1 : 0;
		}
		// The first building in the list with two hurt units is taken, without comparing it with
		// later ones.
		if ( hurt >= 2 ) {
			return AimBuilding( o, b );
		}
	}
	Units( o.unit.position, 10.0f, false, false, list );
	uint32_t pick = GEAR_NO_HANDLE;
	float	 lowest = 1.0f;
	for ( const GearUnitView &v : list ) {
		const float f = v.HealthFraction();
		// Strictly below 0.7 here, while the count around buildings includes 0.7. A unit at
		// exactly 0.7 can help to choose a building but is not treated on its own.
		if ( !( f < 0.7f ) || !CanAimUnit( o, v.handle, true ) ) {
			continue;
		}
		// The bearer takes precedence as soon as it turns up in the list, even over a unit already
		// picked with less health.
		if ( v.handle == o.unit.handle ) {
			pick = v.handle;
			break;
		}
		if ( f < lowest ) {
			pick = v.handle;
			lowest = f;
		}
	}
	return pick != GEAR_NO_HANDLE && AimUnit( o, pick );
}

bool AIBattleGearPlanner::RuleU13( Offer &o ) {
	BattleGearWorld &w = GetBattleGearWorld();
	// Counts the player's units of this type everywhere, not just nearby; with three or fewer the
	// rule does nothing.
	if ( w.CountUnitsOfType( Slot(), U13_UNIT_TYPE ) < 4 ) {
		return false;
	}
	std::vector<GearUnitView> list;
	Units( o.unit.position, 15.0f, false, false, list );
	uint32_t pick = GEAR_NO_HANDLE;
	float	 highest = 0.0f;
	for ( const GearUnitView &v : list ) {
		// Besides being of the right type, the target must not already have that type in its
		// member record.
		if ( v.type != U13_UNIT_TYPE || v.memberRecordType == U13_UNIT_TYPE || !CanAimUnit( o, v.handle, false ) ) {
			continue;
		}
		const float f = v.HealthFraction();
		// The healthiest wins: of 0.6 and 0.9 the second is picked. Starting at 0 leaves out a
		// unit with no health.
		if ( f > highest ) {
			pick = v.handle;
			highest = f;
		}
	}
	return pick != GEAR_NO_HANDLE && AimUnit( o, pick );
}

// ---- aimed at a building ----

bool AIBattleGearPlanner::RuleB( int32_t n, Offer &o ) {
	BattleGearWorld &w = GetBattleGearWorld();
	if ( n == B1 ) {
		GearBuildingView b;
		// The same handle is read as a building here, so when the other party is a unit
		// GetBuilding is expected to fail and the rule ends.
		if ( o.other == GEAR_NO_HANDLE || !w.GetBuilding( o.other, b ) || !b.aiming || !CanAimBuilding( o, b.handle, false ) ||
			 ( o.event == EVENT_ATTACK_ORDERED && !w.IsVisibleTo( o.unit.owner, b.position ) ) ) {
			return false;
		}
		return AimBuilding( o, b.handle );
	}
	std::vector<uint32_t> buildings;
	w.BuildingsInRadius( Slot(), o.unit.position, 10.0f, true, buildings );
	uint32_t pick = GEAR_NO_HANDLE;
	float	 most = 0.0f;
	for ( uint32_t h : buildings ) {
		GearBuildingView b;
		// Picks by absolute hit points, not by fraction, so a damaged large building can beat an
		// intact small one.
		if ( w.GetBuilding( h, b ) && b.aiming && b.hitPoints > most && CanAimBuilding( o, h, false ) ) {
			pick = h;
			most = b.hitPoints;
		}
	}
	return pick != GEAR_NO_HANDLE && AimBuilding( o, pick );
}

// ---- aimed at a position ----

bool AIBattleGearPlanner::RuleP( int32_t n, Offer &o ) {
	BattleGearWorld			 &w = GetBattleGearWorld();
	std::vector<GearUnitView> list;
	GearUnitView			  e;
	// The view is filled only when this is true, so each case below tests it before reading
	// anything from the view.
	const bool				  hasEnemy = o.other != GEAR_NO_HANDLE && w.GetUnit( o.other, e );
	switch ( n ) {
		case P1:
			if ( !hasEnemy || !e.live || !CanAimLocation( o, e.position, true ) || w.HasEffect( e.handle, FX_NO_P1 ) ||
				 !( w.HasListedEffect( e.handle ) || e.armourBonus > 0.0f || e.damageMultiplier > 1.0f ) ) {
				return false;
			}
			return AimLocation( o, e.position );
		case P2:
			if ( !hasEnemy || !e.live || !CanAimLocation( o, e.position, true ) ) {
				return false;
			}
			Units( e.position, 10.0f, true, false, list );
			WithoutEffect( list, FX_P2 );
			return list.size() >= 3 && AimLocation( o, e.position );
		case P3: {
			if ( !hasEnemy || !CanAimLocation( o, e.position, true ) ) {
				return false;
			}
			Units( e.position, 10.0f, true, true, list );
			size_t geared = 0;
			for ( const GearUnitView &v : list ) {
				// Counts units that carry purchased gear, not pieces, so one unit with six items
				// is still one of the two needed.
				geared += w.CountPurchasedGear( v.handle ) > 0 ? 1 : 0;
			}
			return geared >= 2 && AimLocation( o, e.position );
		}
		case P4: {
			if ( !hasEnemy || !e.live || !CanAimLocation( o, e.position, true ) ) {
				return false;
			}
			const float r = o.g.areaRadius;
			Units( e.position, r, true, false, list );
			WithoutEffect( list, FX_ENEMY_EXCLUDED );
			// Saved before the list is refilled with the own side.
			const size_t enemies = list.size();
			Units( e.position, r, false, false, list );
			WithoutEffect( list, FX_ALLY_EXCLUDED );
			// Two enemies and three of the own side reach the five and fire; one enemy with six of
			// the own side does not, because two enemies are required.
			return enemies >= 2 && enemies + list.size() >= 5 && AimLocation( o, e.position );
		}
		case P5A:
		case P5B: {
			const float r = n == P5A ? 10.0f : 6.0f;
			// A position that can't be aimed at keeps a count of 0 and so can't win the
			// comparison.
			const bool	own = CanAimLocation( o, o.unit.position, true );
			const bool	theirs = hasEnemy && CanAimLocation( o, e.position, true );
			size_t		ownCount = 0, theirCount = 0;
			if ( own ) {
				Units( o.unit.position, r, true, true, list );
				ownCount = list.size();
			}
			if ( theirs ) {
				Units( e.position, r, true, true, list );
				theirCount = list.size();
			}
			// The own position needs strictly more enemies around it: 5 against 4 aims there,
			// while 4 against 4 goes to the enemy's position. With 3 against 2 the rule ends, and
			// nothing is lost because the smaller count is below four as well.
			if ( own && ownCount > theirCount ) {
				return ownCount >= 4 && AimLocation( o, o.unit.position );
			}
			return theirs && theirCount >= 4 && AimLocation( o, e.position );
		}
		default: return false;
	}
}
