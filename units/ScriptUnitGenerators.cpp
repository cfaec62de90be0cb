/*
 * Runs a fixed pool of generators that create units for a player at a point, one per interval, and
 * then give them walking, attacking or defending orders. Script calls at the end find a generator
 * by id and change its settings; nothing is created until UpdateUnitGenerators reaches it in the
 * active list and it is enabled. Each id moves between the active and the free list, and the order
 * of both lists is simulation state that goes into the state hash. SetUpUnitGenerators or
 * SetUnitGeneratorLists has to fill the free list first, since CreateUnitGenerator returns -1
 * while it is empty.
 */
#include "units/ScriptUnitGenerators.h"

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "pathing/PathManager.h"
#include "pathing/PathRequest.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPlacement.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

// The id is the index into this array. Slots are reset and reused, never moved, so a pointer from
// GetUnitGenerator stays valid but may later describe another generator.
UnitGenerator g_UnitGenerators[NUM_UNIT_GENERATORS];
bool		  g_UnitGeneratorsReady = false;

namespace {

// Ids in list order: the active generators in creation order, the free ones in the order they were freed.
int32_t	 s_Active[NUM_UNIT_GENERATORS];
uint32_t s_ActiveCount = 0;
int32_t	 s_Free[NUM_UNIT_GENERATORS];
uint32_t s_FreeCount = 0;

constexpr int32_t ORDER_ATTACK_BUILDING = 7;
constexpr int32_t ORDER_ATTACK_UNIT = 9;
// These are suborder types, tested through a different service from the order types above, so the
// 7 here is unrelated to ORDER_ATTACK_BUILDING.
constexpr int32_t BUSY_SUBORDERS[4] = { 10, 12, 6, 7 };

constexpr int32_t ISSUE_QUEUE = 0;
constexpr int32_t ISSUE_REPLACE = 1;

bool IsValidId( int32_t id ) {
	return id >= 0 && id < NUM_UNIT_GENERATORS;
}

// Closes the gap by shifting later ids down, because list order matters: removing 2 from { 4, 2, 9
// } leaves { 4, 9 }. The result tells DeleteUnitGenerator whether the id was in the list at all.
bool RemoveId( int32_t *list, uint32_t &count, int32_t id ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( list[i] == id ) {
			for ( uint32_t k = i + 1; k < count; k++ ) {
				list[k - 1] = list[k];
			}
			count--;
			return true;
		}
	}
	return false;
}

// An id that does not fit is dropped silently, and duplicates are not looked for; callers keep
// each id in one list only.
void AppendId( int32_t *list, uint32_t &count, int32_t id ) {
	if ( count < static_cast<uint32_t>( NUM_UNIT_GENERATORS ) ) {
		list[count++] = id;
	}
}

// A living unit of the list (resolves, neither dead nor incapacitated); null otherwise.
Unit *LivingUnit( uint32_t handle ) {
	Unit *u = g_UnitManager.GetUnitByHandleWord( handle );
	return u != nullptr && !u->IsDeadOrIncapacitated() ? u : nullptr;
}

// The population and capacity a unit of the type took from its player.
void ReturnPopulation( const Unit *unit ) {
	Player				 *p = g_PlayerManager.GetPlayer( unit->GetPlayer() );
	const UnitTypeRecord *row = unit->GetTypeRecord();
	if ( p == nullptr || row == nullptr ) {
		return;
	}
	// The test for more than zero also protects the cast: a negative value would turn into a huge
	// unsigned amount.
	if ( UnitTypeValue::PopulationCost( *row ) > 0 ) {
		p->RemovePopulation( static_cast<uint32_t>( UnitTypeValue::PopulationCost( *row ) ) );
	}
	if ( UnitTypeValue::PopulationCapacity( *row ) > 0 ) {
		p->RemovePopulationCapacity( static_cast<uint32_t>( UnitTypeValue::PopulationCapacity( *row ) ) );
	}
}

// A service that is not set counts as "no such order", so with neither set a unit is free for a
// new attack order at every update.
bool IsBusyAttacking( const Unit *unit ) {
	const UnitLinkServices &s = g_UnitLinkServices;
	if ( s.hasOrderOfType != nullptr && ( s.hasOrderOfType( unit, ORDER_ATTACK_BUILDING ) || s.hasOrderOfType( unit, ORDER_ATTACK_UNIT ) ) ) {
		return true;
	}
	if ( s.hasSuborderOfType != nullptr ) {
		for ( int32_t type : BUSY_SUBORDERS ) {
			if ( s.hasSuborderOfType( unit, type ) ) {
				return true;
			}
		}
	}
	return false;
}

// Without a path manager nothing counts as reachable, so AttackStep issues no orders.
bool IsReachable( const Q_Vector &from, const Q_Vector &to ) {
	return g_PathManager != nullptr && g_PathManager->IsReachable( from, to, GetDefaultPathRequest() );
}

GeneratorWaypoint MakeWaypoint( const Q_Vector &p, uint8_t a, uint8_t b ) {
	GeneratorWaypoint w;
	w.x = p.x;
	w.y = p.y;
	w.z = p.z;
	w.optionA = a;
	w.optionB = b;
	return w;
}

} // namespace

/* ==== UnitGenerator ==== */

UnitGenerator::UnitGenerator() : transform(), player( NONE ), unitType( NONE ), creationWord( NONE ), interval( NONE ), lowCount( 0 ), highCount( 0 ), enabled( false ), generating( false ), nextCreationTime( NONE ), mode( MODE_NONE ), targetPlayer( -1 ), defendRadius( 0.0f ), optionA( 0 ), optionB( 0 ) {
	units.Init( 16, 16 );
	waypoints.Init( 4, 4 );
}

/*
================
UnitGenerator::Reset

The transform is kept.
================
*/
void UnitGenerator::Reset() {
	player = NONE;
	unitType = NONE;
	creationWord = NONE;
	interval = NONE;
	lowCount = 0;
	highCount = 0;
	enabled = false;
	SetGenerating( false );
	nextCreationTime = NONE;
	units.Clear();
	ClearMode();
}

// Reset comes first and clears the mode and waypoints, so a script has to set the mode after
// creating the generator. The generator is left disabled.
void UnitGenerator::Init( const Q_Vector &position, int32_t newPlayer, int32_t type, uint32_t word, uint32_t newInterval,
						  uint32_t low, uint32_t high ) {
	Reset();
	transform = Q_Matrix();
	transform.SetTranslationXYZ( position.x, position.y, position.z );
	// A player of -1 becomes 0xFFFFFFFF, the same value as NONE; CreateOne casts it back to
	// signed.
	player = static_cast<uint32_t>( newPlayer );
	unitType = static_cast<uint32_t>( type );
	creationWord = word;
	interval = newInterval;
	lowCount = low;
	highCount = high;
	SetEnabled( false );
	// A high count from 1 to 999 is used as the list's size argument; 0 or 5000 falls back to 16.
	units.Reinitialize( high != 0 && high < 1000 ? high : 16, 16 );
}

void UnitGenerator::SetGenerating( bool on ) {
	// Only the change from off to on stamps the time. Update calls this again while the count is
	// still below the low count, and a fresh stamp each time would keep pushing the next unit
	// away.
	if ( on && !generating ) {
		nextCreationTime = g_GameClock.GetGameTime();
	}
	generating = on;
}

/*
================
UnitGenerator::SetEnabled

Off forgets the units: they stay in the world with their orders.
================
*/
void UnitGenerator::SetEnabled( bool on ) {
	// Switching on only sets the flag; the next Update decides whether to generate. As switching
	// off empties the list, a restarted generator counts from zero and may make a full new set
	// beside the old units. Mode and waypoints survive both.
	enabled = on;
	if ( !on ) {
		units.Clear();
		SetGenerating( false );
		nextCreationTime = NONE;
	}
}

/*
================
UnitGenerator::Update

Generation ends when the count reaches or passes the high count (also before a creation, so a low count
above the high one never runs away), and with an interval of 0 after a creation that made no unit, which
would otherwise repeat within the step for ever.
================
*/
void UnitGenerator::Update( uint32_t t ) {
	if ( !enabled ) {
		return;
	}
	// 1
	Q_ValueList<uint32_t>::Node *n = units.GetHeadNode();
	while ( n != nullptr ) {
		// The next node is read first because RemoveNode takes n out of the list. Dead units have
		// to go before the count is compared, or they would hold back their replacements.
		Q_ValueList<uint32_t>::Node *next = n->next;
		if ( LivingUnit( n->data ) == nullptr ) {
			units.RemoveNode( n );
		}
		n = next;
	}
	// 2
	if ( units.GetCount() < lowCount ) {
		// The two counts form a band. With low 3 and high 5, generation starts at 2 living units,
		// goes on through 3 and 4, stops at 5, and resumes only when the count is back to 2.
		SetGenerating( true );
	}
	// 3
	while ( generating ) {
		if ( units.GetCount() >= highCount ) {
			SetGenerating( false );
			break;
		}
		// nextCreationTime holds the start of the current interval, not its end. Switched on at
		// 10000 with an interval of 5000, the first unit is due at 15000. A late update catches
		// up: at 26000 the loop tries at 15000, 20000 and 25000, then leaves.
		if ( GameClock::TimeDifference( nextCreationTime, t ) < interval ) {
			break;
		}
		const bool made = CreateOne();
		if ( units.GetCount() >= highCount ) {
			SetGenerating( false );
			break;
		}
		// When creations succeed, an interval of 0 fills the group up to the high count within one
		// update.
		if ( !made && interval == 0 ) {
			break;
		}
	}
	// 4
	if ( mode == MODE_ATTACK_UNITS || mode == MODE_ATTACK_BUILDINGS || mode == MODE_ATTACK_PLAYER ) {
		// This runs after creation, so new units can get attack orders in the same update.
		// MODE_WALK has no step here: its orders are given once in CreateOne, so later waypoint
		// changes reach only units made afterwards.
		AttackStep();
	} else if ( mode == MODE_DEFEND ) {
		DefendStep();
	}
}

/*
================
UnitGenerator::CreateOne

The next time advances whether or not a unit comes of it. A unit that finds no room near the point gives its
population back and is deleted. True when a unit was made.
================
*/
bool UnitGenerator::CreateOne() {
	// Adding the interval, rather than taking the current time, keeps the rhythm even when updates
	// come late, and lets the loop in Update make progress after a failure.
	nextCreationTime += interval;
	Unit *unit = g_UnitManager.CreateUnit( static_cast<int32_t>( unitType ), static_cast<int32_t>( player ), transform, 1.0f, -1, true );
	if ( unit == nullptr ) {
		return false;
	}
	Q_Vector at;
	transform.GetTranslation( at );
	at.w = 1.0f;
	if ( !PlaceUnitNearPosition( *unit, at, PLACE_RADIUS ) ) {
		// This has to precede DeleteUnit, since it reads the player and type from the unit.
		ReturnPopulation( unit );
		g_UnitManager.DeleteUnit( unit );
		return false;
	}
	// The handle is kept instead of the pointer, so a unit deleted elsewhere just stops resolving
	// and is dropped by the next Update.
	units.Append( unit->GetObjectHandle().word );
	// In defend mode the single waypoint is the defended centre, so a new unit walks there first.
	// Attack modes leave new units to AttackStep.
	if ( ( mode == MODE_WALK || mode == MODE_DEFEND ) && !unit->IsDeadOrIncapacitated() ) {
		SendAlongWaypoints( unit );
	}
	return true;
}

// The first waypoint replaces the unit's orders, the others queue; the option bytes go B first.
void UnitGenerator::SendAlongWaypoints( Unit *unit ) {
	if ( g_UnitLinkServices.issueMoveTo == nullptr ) {
		return;
	}
	bool first = true;
	for ( Q_ValueList<GeneratorWaypoint>::Node *w = waypoints.GetHeadNode(); w != nullptr; w = w->next ) {
		const GeneratorWaypoint &p = w->data;
		// The options come from each waypoint, not from the generator, so the legs of a path can
		// differ. Three waypoints give one replacing order and two queued ones.
		g_UnitLinkServices.issueMoveTo( unit, p.x, p.y, p.z, p.optionB, p.optionA, first ? ISSUE_REPLACE : ISSUE_QUEUE, 1 );
		first = false;
	}
}

/*
================
UnitGenerator::AttackStep

The building search keeps the half-size 0 square: only a building whose area covers the unit's own
position is found.
================
*/
void UnitGenerator::AttackStep() {
	for ( Q_ValueList<uint32_t>::Node *n = units.GetHeadNode(); n != nullptr; n = n->next ) {
		Unit *unit = LivingUnit( n->data );
		// Skipping busy units keeps their running attack from being replaced at every update.
		if ( unit == nullptr || IsBusyAttacking( unit ) ) {
			continue;
		}
		Unit *target = nullptr;
		if ( mode == MODE_ATTACK_UNITS || mode == MODE_ATTACK_PLAYER ) {
			target = g_UnitManager.FindNearestVisibleUnit( targetPlayer, unit->position, unit, nullptr );
		}
		if ( target != nullptr ) {
			if ( IsReachable( unit->position, target->position ) && g_UnitLinkServices.issueAttackUnit != nullptr ) {
				g_UnitLinkServices.issueAttackUnit( unit, target, optionB, optionA, ISSUE_REPLACE, 1 );
			}
			// A visible unit ends the search even when it cannot be reached, so in
			// MODE_ATTACK_PLAYER buildings are tried only if no unit was found.
			continue;
		}
		if ( mode != MODE_ATTACK_BUILDINGS && mode != MODE_ATTACK_PLAYER ) {
			continue;
		}
		uint32_t building = NONE;
		Q_Vector at;
		if ( g_UnitLinkServices.findPlayerBuilding == nullptr ||
			 !g_UnitLinkServices.findPlayerBuilding( targetPlayer, unit->position, 0.0f, building, at ) ) {
			continue;
		}
		if ( IsReachable( unit->position, at ) && g_UnitLinkServices.issueAttackBuilding != nullptr ) {
			g_UnitLinkServices.issueAttackBuilding( unit, building, optionB, optionA, ISSUE_REPLACE, 1 );
		}
	}
}

/*
================
UnitGenerator::DefendStep

Nothing while any living unit is attacked; else idle units outside the radius walk back to the centre.
================
*/
void UnitGenerator::DefendStep() {
	Q_ValueList<GeneratorWaypoint>::Node *centreNode = waypoints.GetHeadNode();
	if ( centreNode == nullptr ) {
		return;
	}
	const GeneratorWaypoint &c = centreNode->data;
	for ( Q_ValueList<uint32_t>::Node *n = units.GetHeadNode(); n != nullptr; n = n->next ) {
		const Unit *unit = LivingUnit( n->data );
		// The check needs a full pass of its own: in a single loop, units listed before the
		// attacked one would already have been sent back.
		if ( unit != nullptr && ( unit->GetMeleeAttackerListCount() != 0 || unit->GetRangedAttackerListCount() != 0 ) ) {
			return;
		}
	}
	// Distances are compared squared and without height. With radius 10 the limit is 100: a unit
	// off by 6 and 8 gives exactly 100 and stays, one off by 8 and 8 gives 128 and walks back.
	const float r2 = defendRadius * defendRadius;
	for ( Q_ValueList<uint32_t>::Node *n = units.GetHeadNode(); n != nullptr; n = n->next ) {
		Unit *unit = LivingUnit( n->data );
		// A unit already on its way back is not idle, so it does not get the order again.
		if ( unit == nullptr || !unit->IsIdle() ) {
			continue;
		}
		const float dx = unit->position.x - c.x;
		const float dy = unit->position.y - c.y;
		if ( dx * dx + dy * dy > r2 && g_UnitLinkServices.issueMoveTo != nullptr ) {
			g_UnitLinkServices.issueMoveTo( unit, c.x, c.y, c.z, optionB, optionA, ISSUE_REPLACE, 1 );
		}
	}
}

void UnitGenerator::SetModeWalk( const GeneratorWaypoint &waypoint, uint8_t a, uint8_t b, bool append ) {
	mode = MODE_WALK;
	optionA = a;
	optionB = b;
	// Appending keeps whatever is in the list, including a path from before an attack mode or the
	// centre of an earlier defend mode.
	if ( !append ) {
		waypoints.Clear();
	}
	waypoints.Append( waypoint );
}

// Existing waypoints stay in the list but are not used while attacking.
void UnitGenerator::SetModeAttack( int32_t attackMode, int32_t player, uint8_t a, uint8_t b ) {
	mode = attackMode;
	targetPlayer = player;
	optionA = a;
	optionB = b;
}

void UnitGenerator::SetModeDefend( const GeneratorWaypoint &waypoint, float radius, uint8_t a, uint8_t b ) {
	mode = MODE_DEFEND;
	// DefendStep takes the head of the list as its centre, so the list must hold just this point.
	// The argument must not refer to an entry of this same list, as it is cleared before the
	// append.
	waypoints.Clear();
	waypoints.Append( waypoint );
	defendRadius = radius;
	optionA = a;
	optionB = b;
}

// Generation is not affected: an enabled generator goes on making units, which then get no orders
// from it. Orders already given remain.
void UnitGenerator::ClearMode() {
	mode = MODE_NONE;
	targetPlayer = -1;
	defendRadius = 0.0f;
	optionA = 0;
	optionB = 0;
	waypoints.Clear();
}

// Every field in saved order; units and waypoints with their counts.
void UnitGenerator::AddToStateHash( StateHash &hash ) const {
	for ( int32_t i = 0; i < 16; i++ ) {
		hash.AddFloat( transform.m[i] );
	}
	hash.AddU32( player );
	hash.AddU32( unitType );
	hash.AddU32( creationWord );
	hash.AddU32( interval );
	hash.AddU32( lowCount );
	hash.AddU32( highCount );
	hash.AddBool( enabled );
	hash.AddBool( generating );
	hash.AddU32( nextCreationTime );
	// The count goes in before the entries so that the list's length is part of the hash and its
	// end is unambiguous.
	hash.AddU32( units.GetCount() );
	for ( const Q_ValueList<uint32_t>::Node *n = units.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
	hash.AddI32( mode );
	hash.AddI32( targetPlayer );
	hash.AddFloat( defendRadius );
	hash.AddU32( optionA );
	hash.AddU32( optionB );
	hash.AddU32( waypoints.GetCount() );
	for ( const Q_ValueList<GeneratorWaypoint>::Node *n = waypoints.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddFloat( n->data.x );
		hash.AddFloat( n->data.y );
		hash.AddFloat( n->data.z );
		hash.AddU32( n->data.optionA );
		hash.AddU32( n->data.optionB );
	}
}

/* ==== the generator lists ==== */

void ResetUnitGenerators() {
	// Only active slots are reset here; SetUpUnitGenerators resets every slot itself. With both
	// lists empty afterwards, no generator can be created until they are filled again.
	for ( uint32_t i = 0; i < s_ActiveCount; i++ ) {
		g_UnitGenerators[s_Active[i]].Reset();
	}
	s_ActiveCount = 0;
	s_FreeCount = 0;
	g_UnitGeneratorsReady = false;
}

void SetUpUnitGenerators() {
	ResetUnitGenerators();
	for ( int32_t id = 0; id < NUM_UNIT_GENERATORS; id++ ) {
		g_UnitGenerators[id].Reset();
		AppendId( s_Free, s_FreeCount, id );
	}
	g_UnitGeneratorsReady = true;
}

void UpdateUnitGenerators( uint32_t t ) {
	for ( uint32_t i = 0; i < s_ActiveCount; i++ ) {
		g_UnitGenerators[s_Active[i]].Update( t );
	}
}

int32_t CreateUnitGenerator( const Q_Vector &position, int32_t player, int32_t type, uint32_t word, uint32_t interval, uint32_t low,
							 uint32_t high ) {
	if ( s_FreeCount == 0 ) {
		return -1;
	}
	// Ids are taken from the front and returned at the back. After creating 0, 1 and 2 and
	// deleting 0, the next id is 3, and 0 comes up again only after 31.
	const int32_t id = s_Free[0];
	RemoveId( s_Free, s_FreeCount, id );
	AppendId( s_Active, s_ActiveCount, id );
	g_UnitGenerators[id].Init( position, player, type, word, interval, low, high );
	return id;
}

// A free slot is returned too. Settings made on it have no effect, because only active generators
// are updated and Init resets the slot before its next use.
UnitGenerator *GetUnitGenerator( int32_t id ) {
	return IsValidId( id ) ? &g_UnitGenerators[id] : nullptr;
}

bool IsUnitGeneratorActive( int32_t id ) {
	for ( uint32_t i = 0; i < s_ActiveCount; i++ ) {
		if ( s_Active[i] == id ) {
			return true;
		}
	}
	return false;
}

void DeleteUnitGenerator( int32_t id ) {
	// An id that is not active stops here, so deleting twice cannot put it into the free list a
	// second time.
	if ( !IsValidId( id ) || !RemoveId( s_Active, s_ActiveCount, id ) ) {
		return;
	}
	g_UnitGenerators[id].Reset();
	AppendId( s_Free, s_FreeCount, id );
}

void DeleteAllUnitGenerators() {
	// Each deletion shifts the list, so the head is always the next one to delete. Unlike
	// ResetUnitGenerators, this leaves the ids free for new generators.
	while ( s_ActiveCount != 0 ) {
		DeleteUnitGenerator( s_Active[0] );
	}
}

// Entries of out beyond the returned count are left untouched.
uint32_t GetActiveUnitGenerators( int32_t out[NUM_UNIT_GENERATORS] ) {
	for ( uint32_t i = 0; i < s_ActiveCount; i++ ) {
		out[i] = s_Active[i];
	}
	return s_ActiveCount;
}

std::vector<int32_t> GetFreeUnitGeneratorIds() {
	return std::vector<int32_t>( s_Free, s_Free + s_FreeCount );
}

// Restores the lists only; the generators' own fields have to be filled separately. Ids are stored
// unchecked, and the active ones later index g_UnitGenerators directly, so they must be in range.
void SetUnitGeneratorLists( const std::vector<int32_t> &active, const std::vector<int32_t> &free ) {
	s_ActiveCount = 0;
	s_FreeCount = 0;
	for ( int32_t id : active ) {
		AppendId( s_Active, s_ActiveCount, id );
	}
	for ( int32_t id : free ) {
		AppendId( s_Free, s_FreeCount, id );
	}
	g_UnitGeneratorsReady = true;
}

// The ready flag, then the active generators in list order with every field.
void AddUnitGeneratorsToStateHash( StateHash &hash ) {
	hash.AddBool( g_UnitGeneratorsReady );
	hash.AddU32( s_ActiveCount );
	for ( uint32_t i = 0; i < s_ActiveCount; i++ ) {
		hash.AddI32( s_Active[i] );
		g_UnitGenerators[s_Active[i]].AddToStateHash( hash );
	}
	hash.AddU32( s_FreeCount );
	// The free order is hashed as well because it decides which ids later creations return.
	for ( uint32_t i = 0; i < s_FreeCount; i++ ) {
		hash.AddI32( s_Free[i] );
	}
}

/* ==== script calls ==== */

/*
================
UnitGeneratorCreate

The interval in seconds becomes milliseconds, truncated toward zero.
================
*/
int32_t UnitGeneratorCreate( const Q_Vector &waypoint, int32_t player, int32_t type, uint32_t word, float intervalSeconds,
							 uint32_t low, uint32_t high ) {
	const Q_Vector position( waypoint.x, waypoint.y, waypoint.z, 1.0f );
	const float	   ms = intervalSeconds * 1000.0f;
	uint32_t	   interval;
	// The negated test also catches NaN, for which both comparisons are false, and keeps the cast
	// within the range of int32_t, outside which it is undefined. NONE is the longest possible
	// interval, so in practice no unit falls due.
	if ( !( ms > -2147483648.0f && ms < 2147483648.0f ) ) {
		interval = UnitGenerator::NONE;
	} else {
		// 2.5 seconds give 2500 and 0.0015 seconds give 1. A negative time wraps to a very long
		// interval: -1 second becomes 4294966296.
		interval = static_cast<uint32_t>( static_cast<int32_t>( ms ) );
	}
	return CreateUnitGenerator( position, player, type, word, interval, low, high );
}

void UnitGeneratorStart( int32_t id ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		g->SetEnabled( true );
	}
}

void UnitGeneratorStop( int32_t id ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		g->SetEnabled( false );
	}
}

void UnitGeneratorDelete( int32_t id ) {
	DeleteUnitGenerator( id );
}

void UnitGeneratorDeleteAll() {
	DeleteAllUnitGenerators();
}

void UnitGeneratorSetModeMoveWaypoint( int32_t id, const Q_Vector &waypoint, uint8_t a, uint8_t b, bool append ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		// The options are stored twice: the waypoint's copy is used when a new unit is sent along
		// the path, the generator's copy by the attack and defend steps.
		g->SetModeWalk( MakeWaypoint( waypoint, a, b ), a, b, append );
	}
}

// The waypoint keeps its own height: a waypoint on a building adds nothing yet.
void UnitGeneratorSetModeMoveWaypointOnBuilding( int32_t id, const Q_Vector &waypoint, uint8_t a, uint8_t b, bool append ) {
	UnitGeneratorSetModeMoveWaypoint( id, waypoint, a, b, append );
}

void UnitGeneratorSetModeAttackPlayerUnit( int32_t id, int32_t player, uint8_t a, uint8_t b ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		g->SetModeAttack( UnitGenerator::MODE_ATTACK_UNITS, player, a, b );
	}
}

void UnitGeneratorSetModeAttackPlayerBuilding( int32_t id, int32_t player, uint8_t a, uint8_t b ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		// No unit search is made in this mode, so the player's units are ignored as targets.
		g->SetModeAttack( UnitGenerator::MODE_ATTACK_BUILDINGS, player, a, b );
	}
}

void UnitGeneratorSetModeAttackPlayer( int32_t id, int32_t player, uint8_t a, uint8_t b ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		g->SetModeAttack( UnitGenerator::MODE_ATTACK_PLAYER, player, a, b );
	}
}

void UnitGeneratorSetModeDefendWaypoint( int32_t id, const Q_Vector &waypoint, float radius, uint8_t a, uint8_t b ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		// The waypoint's options apply to a new unit's first walk to the centre, the generator's
		// to later walks back.
		g->SetModeDefend( MakeWaypoint( waypoint, a, b ), radius, a, b );
	}
}

void UnitGeneratorSetModeDefendWaypointOnBuilding( int32_t id, const Q_Vector &waypoint, float radius, uint8_t a, uint8_t b ) {
	UnitGeneratorSetModeDefendWaypoint( id, waypoint, radius, a, b );
}

void UnitGeneratorClearMode( int32_t id ) {
	if ( UnitGenerator *g = GetUnitGenerator( id ) ) {
		g->ClearMode();
	}
}
