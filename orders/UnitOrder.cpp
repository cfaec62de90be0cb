/*
 * Holds a unit's order record and runs its life from Init through ProcessOrder to AbortOrder and
 * OnFinish. An order's values lie in plain 32-bit words, and a table built at compile time tells
 * which word each member has for the order's type. ProcessOrder first lets the unit engage, flee
 * or heal by itself, which puts suborders in its queue, and then calls the type's entry in
 * g_UnitOrderHandlers. Handlers can finish the order and give the record back to its pool, so code
 * after such calls works on values copied beforehand.
 */
#include "orders/UnitOrder.h"

#include <cstring>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_Math.h"
#include "base/Q_Quaternion.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderFatal.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"

// Indexed by order type. A null entry means the type has nothing to do at that point, so the
// process, abort and finish entries are tested before the call.
UnitOrderHandlers g_UnitOrderHandlers;

namespace {

/*
===============================================================================

	The member table: for each member and order type the data word that the
	getter and the setter reach, -1 where the type lacks the member.

===============================================================================
*/

struct OrderMemberTable {
	// Getter and setter have separate tables because some members exist on one side only: Time can
	// only be set, and type 12 can only read X and Y.
	int8_t get[NUM_ORDER_MEMBERS][NUM_UNITORDER_TYPES];
	int8_t set[NUM_ORDER_MEMBERS][NUM_UNITORDER_TYPES];
};

constexpr OrderMemberTable BuildOrderMemberTable() {
	OrderMemberTable t{};
	for ( int m = 0; m < NUM_ORDER_MEMBERS; m++ ) {
		for ( int i = 0; i < NUM_UNITORDER_TYPES; i++ ) {
			// Zero is a valid word index, so the zeroed table must be filled with -1 before the
			// members are entered.
			t.get[m][i] = -1;
			t.set[m][i] = -1;
		}
	}
	// Enters one word for a member in several types at once; a later call for the same member and
	// type would overwrite the earlier one.
	auto put = [&t]( int member, int word, std::initializer_list<int> types, bool getter, bool setter ) {
		for ( int type : types ) {
			if ( getter ) {
				t.get[member][type] = static_cast<int8_t>( word );
			}
			if ( setter ) {
				t.set[member][type] = static_cast<int8_t>( word );
			}
		}
	};
	put( ORDER_MEMBER_X, 0, { 3, 4, 6, 10, 17, 21, 29, 33 }, true, true );
	put( ORDER_MEMBER_X, 1, { 5, 9, 27 }, true, true );
	// Word 3 of type 12 is also where its matrix starts, so X and Y read the matrix position. They
	// have no setter here; the position is written through the matrix.
	put( ORDER_MEMBER_X, 3, { 12 }, true, false );
	put( ORDER_MEMBER_Y, 1, { 3, 4, 6, 10, 17, 21, 29, 33 }, true, true );
	put( ORDER_MEMBER_Y, 2, { 5, 9, 27 }, true, true );
	put( ORDER_MEMBER_Y, 4, { 12 }, true, false );
	put( ORDER_MEMBER_Z, 2, { 3, 4, 10, 21, 29, 33 }, true, true );
	put( ORDER_MEMBER_Z, 3, { 27 }, true, true );
	// Types 5 and 9 are laid out as unit id, X, Y, time in words 0 to 3.
	put( ORDER_MEMBER_TIME, 3, { 5, 9 }, false, true );
	put( ORDER_MEMBER_TIME, 4, { 14 }, false, true );
	put( ORDER_MEMBER_MATRIX, 3, { 12, 15 }, true, true );
	put( ORDER_MEMBER_UNIT_ID, 0, { 5, 9, 12, 19, 20, 28 }, true, true );
	// Type 24 has its battle gear in word 0, which moves the unit id to word 1. Types 25, 26 and
	// 27 shift their members in the same way.
	put( ORDER_MEMBER_UNIT_ID, 1, { 24 }, true, true );
	put( ORDER_MEMBER_BUILDING_ID, 0, { 7, 11 }, true, true );
	put( ORDER_MEMBER_BUILDING_ID, 1, { 12, 25 }, true, true );
	put( ORDER_MEMBER_BUILDING_ID1, 0, { 13, 14 }, true, true );
	put( ORDER_MEMBER_BUILDING_ID2, 1, { 13, 14 }, true, true );
	put( ORDER_MEMBER_BUILDING_TYPE, 2, { 12 }, true, true );
	put( ORDER_MEMBER_OBJECT_ID, 0, { 8, 16, 31, 32 }, true, true );
	put( ORDER_MEMBER_OBJECT_ID, 1, { 26 }, true, true );
	put( ORDER_MEMBER_OBJECT_ID, 2, { 13 }, true, true );
	// Type 14 is packed as two building ids, two object ids and the time, in words 0 to 4.
	put( ORDER_MEMBER_OBJECT_ID1, 2, { 14 }, true, true );
	put( ORDER_MEMBER_OBJECT_ID2, 3, { 14 }, true, true );
	put( ORDER_MEMBER_RADIUS, 2, { 17 }, true, true );
	put( ORDER_MEMBER_BATTLE_GEAR, 0, { 22, 23, 24, 25, 26, 27 }, true, true );
	put( ORDER_MEMBER_BASE_OBJECT_TYPE, 0, { 2 }, true, true );
	put( ORDER_MEMBER_BASE_OBJECT_ID, 1, { 2 }, true, true );
	return t;
}

// Evaluated at compile time, so lookups work even during the start-up of other static objects.
constexpr OrderMemberTable ORDER_MEMBERS = BuildOrderMemberTable();

// Labels of the failure messages, getter then setter.
const char *const ORDER_MEMBER_LABELS[NUM_ORDER_MEMBERS][2] = {
	{ "member X", "member X" },
	{ "member Y", "member Y" },
	{ "member Z", "member Z" },
	{ "member Time", "member Time" },
	{ "member Matrix", "member Matrix" },
	{ "member UnitID", "member UnitID" },
	{ "member BuildingID", "member BuildingID" },
	{ "member BuildingID1", "member BuildingID1" },
	{ "member BuildingID2", "member BuildingID2" },
	{ "member BuildingType", "member BuildingType" },
	{ "member ObjectID", "member ObjectID" },
	{ "member ObjectID1", "member ObjectID1" },
	{ "member ObjectID2", "member ObjectID2" },
	{ "member Radius", "member Radius" },
	{ "member Battle Gear", "member Battle Gear" },
	{ "member derived type", "member derived type" },
	{ "member base object ID", "member networkID" },
};

// Matrix words: position x, y, z, then the rotation quaternion w, x, y, z.
constexpr int32_t MATRIX_WORDS = 7;

// A unit that exists and is neither dead nor incapacitated.
Unit *ResolveAbleUnit( uint32_t handle ) {
	Unit *unit = g_OrderUnits->GetUnitByHandle( handle );
	if ( unit == nullptr ) {
		return nullptr;
	}
	UnitState *state = GetUnitState( unit );
	// A unit without a state counts as unable, just like a dead or incapacitated one.
	if ( state == nullptr || state->IsDead() || state->IsIncapacitated() ) {
		return nullptr;
	}
	return unit;
}

// Position of a guard-target order's guarded object; false when it is gone (or, when asked, not attackable).
bool GetGuardedPosition( const UnitOrder &guard, bool needAttackable, Q_Vector &out ) {
	uint32_t id = guard.GetDataBaseObjectID();
	// The stored object type decides how the id is resolved: 1 is a building, 0 a unit, and other
	// values give no position.
	if ( guard.GetDataBaseObjectType() == 1 ) {
		Building *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( id ) : nullptr;
		if ( building == nullptr || g_OrderBuildings->IsDead( building ) ) {
			return false;
		}
		// Only buildings are put to this test; for a guarded unit needAttackable has no effect.
		if ( needAttackable && !g_OrderBuildings->IsAttackable( building ) ) {
			return false;
		}
		g_OrderBuildings->GetPosition( building, out );
		return true;
	}
	if ( guard.GetDataBaseObjectType() == 0 ) {
		Unit *guarded = ResolveAbleUnit( id );
		if ( guarded == nullptr ) {
			return false;
		}
		g_OrderUnits->GetPosition( guarded, out );
		return true;
	}
	return false;
}

// Ram attack's finish: releases the attack spot and the building spot, clears the path, stands.
void FinishRamAttack( UnitOrder &order ) {
	// A record that was already reset has no unit, and then there is nothing to release.
	if ( order.unit == nullptr ) {
		return;
	}
	g_OrderUnits->ReleaseAttackSpotMark( order.unit );
	g_OrderUnits->ReleaseBuildingSpotMark( order.unit );
	g_OrderUnits->ClearPath( order.unit );
	if ( order.unitState != nullptr ) {
		order.unitState->RequestAnimation( 35, false );
	}
}

enum AbortKind {
	ABORT_NONE,
	ABORT_COMMON,
	ABORT_COMMON_SECOND,
	ABORT_OWN
};

AbortKind GetAbortKind( int32_t type ) {
	// Sorts the order types by how AbortOrder ends them. The two common kinds are treated alike
	// there, while harvesting and mining supplies may have a registered handler of their own.
	if ( type == UNITORDER_IDLE ) {
		return ABORT_NONE;
	}
	if ( type == UNITORDER_HARVEST || type == UNITORDER_MINE_SUPPLIES ) {
		return ABORT_OWN;
	}
	if ( IsOneOf( type, { 19, 20, 22, 23, 24, 25, 26, 27, 28, 32 } ) ) {
		return ABORT_COMMON_SECOND;
	}
	return ABORT_COMMON;
}

} // namespace

/*
================
ResetUnitOrderHandlers

Clears every registered entry and puts back the built-in ones.
================
*/
void ResetUnitOrderHandlers() {
	// Entries registered earlier are lost, so handlers must be registered after this call. The
	// built-in one is set after the clearing for the same reason.
	std::memset( &g_UnitOrderHandlers, 0, sizeof( g_UnitOrderHandlers ) );
	g_UnitOrderHandlers.finish[UNITORDER_RAM_ATTACK] = FinishRamAttack;
}

namespace {
struct OrderHandlersInit {
	// Runs during static initialization, after the handler table defined above in the same file,
	// so the ram attack's finish is present without an explicit reset.
	OrderHandlersInit() { ResetUnitOrderHandlers(); }
} s_OrderHandlersInit;
} // namespace

/*
================
UnitOrder::Reset
================
*/
void UnitOrder::Reset() {
	// The type of -1 marks the record as unused: ProcessOrder, AbortOrder and OnFinish treat it as
	// a fatal error. The data words and the other fields keep their old contents.
	unit = nullptr;
	type = -1;
}

/*
================
UnitOrder::Init

Binds the owner and flags; issueTime is the current step's game time.
================
*/
UnitOrder *UnitOrder::Init( Unit *owner, bool ignore, bool running, bool isScripted ) {
	// Type and data words are not touched here, so whoever issues the order has to fill them in
	// separately.
	unit = owner;
	// Without the unit interface the handle takes the invalid value 0xFFFFFFFF.
	unitHandle = g_OrderUnits != nullptr ? g_OrderUnits->GetHandle( owner ) : 0xFFFFFFFFu;
	unitState = GetUnitState( owner );
	ignoreEnemies = ignore;
	run = running;
	scripted = isScripted;
	issueTime = g_GameClock.GetGameTime();
	// Stays false until ProcessOrder has run once and the order is still in the unit's queue.
	hasRun = false;
	return this;
}

bool UnitOrder::IsIdleType( int32_t t ) {
	return t == UNITORDER_IDLE || t == UNITORDER_SPAWNED_IDLE;
}

bool UnitOrder::AllowsAutoTarget( int32_t t ) {
	// The listed types keep the unit on its task: AutoEngageStep and AutoHealStep do nothing under
	// them.
	return !IsOneOf( t, { 1, 12, 13, 14, 16, 18, 33 } );
}

bool UnitOrder::IsIdleType() const {
	return IsIdleType( type );
}

bool UnitOrder::AllowsAutoTarget() const {
	return AllowsAutoTarget( type );
}

/*
================
UnitOrder::GetMemberWord
================
*/
int32_t UnitOrder::GetMemberWord( int32_t member, int32_t t, bool setter ) {
	// Out of range members and types, including the -1 of a reset record, are answered like a
	// member the type lacks.
	if ( member < 0 || member >= NUM_ORDER_MEMBERS || t < 0 || t >= NUM_UNITORDER_TYPES ) {
		return -1;
	}
	return setter ? ORDER_MEMBERS.set[member][t] : ORDER_MEMBERS.get[member][t];
}

/*
================
UnitOrder::GetStoredWords

The words up to the type's last member; the matrix spans seven.
================
*/
int32_t UnitOrder::GetStoredWords( int32_t t ) {
	int32_t words = 0;
	for ( int32_t m = 0; m < NUM_ORDER_MEMBERS; m++ ) {
		// Both sides are looked at because Time has only a setter. Type 5 reaches word 3 through
		// it and so needs 4 words, where the getters alone would give 3.
		for ( int side = 0; side < 2; side++ ) {
			int32_t w = GetMemberWord( m, t, side == 1 );
			if ( w < 0 ) {
				continue;
			}
			// Type 15 has just the matrix at word 3, which gives 3 + 7 = 10 words, the unused
			// first three included. A type without members gives 0.
			int32_t end = w + ( m == ORDER_MEMBER_MATRIX ? MATRIX_WORDS : 1 );
			if ( end > words ) {
				words = end;
			}
		}
	}
	return words;
}

/*
================
UnitOrder::Word

The word of member for this order's type; fatal when the type lacks it.
================
*/
uint32_t UnitOrder::Word( int32_t member, bool setter, const char16_t *function ) const {
	// The lookup uses the order's current type, so the type must be set before members are read or
	// written.
	int32_t w = GetMemberWord( member, type, setter );
	if ( w < 0 ) {
		FatalInvalidMember( ORDER_MEMBER_LABELS[member][setter ? 1 : 0], "order", type, function, u"UnitOrder2", __LINE__ );
	}
	return static_cast<uint32_t>( w );
}

float UnitOrder::GetFloat( int32_t member, const char16_t *function ) const {
	// Floats are kept as their bit pattern, which lets them share the word array with ids and
	// integers without loss.
	return BitsToFloat( data[Word( member, false, function )] );
}

void UnitOrder::SetWord( int32_t member, uint32_t value, const char16_t *function ) {
	data[Word( member, true, function )] = value;
}

// Each accessor passes its own name along, so a fatal message tells which call asked for a member
// the type does not have.
float	 UnitOrder::GetDataX() const { return GetFloat( ORDER_MEMBER_X, u"UnitOrder::GetDataX" ); }
float	 UnitOrder::GetDataY() const { return GetFloat( ORDER_MEMBER_Y, u"UnitOrder::GetDataY" ); }
float	 UnitOrder::GetDataZ() const { return GetFloat( ORDER_MEMBER_Z, u"UnitOrder::GetDataZ" ); }
uint32_t UnitOrder::GetDataUnitID() const { return data[Word( ORDER_MEMBER_UNIT_ID, false, u"UnitOrder::GetDataUnitID" )]; }
uint32_t UnitOrder::GetDataBuildingID() const { return data[Word( ORDER_MEMBER_BUILDING_ID, false, u"UnitOrder::GetDataBuildingID" )]; }
uint32_t UnitOrder::GetDataBuildingID1() const { return data[Word( ORDER_MEMBER_BUILDING_ID1, false, u"UnitOrder::GetDataBuildingID1" )]; }
uint32_t UnitOrder::GetDataBuildingID2() const { return data[Word( ORDER_MEMBER_BUILDING_ID2, false, u"UnitOrder::GetDataBuildingID2" )]; }
int32_t	 UnitOrder::GetDataBuildingType() const {
	 return static_cast<int32_t>( data[Word( ORDER_MEMBER_BUILDING_TYPE, false, u"UnitOrder::GetDataBuildingType" )] );
}
uint32_t UnitOrder::GetDataObjectID() const { return data[Word( ORDER_MEMBER_OBJECT_ID, false, u"UnitOrder::GetDataObjectID" )]; }
uint32_t UnitOrder::GetDataObjectID1() const { return data[Word( ORDER_MEMBER_OBJECT_ID1, false, u"UnitOrder::GetDataObjectID1" )]; }
uint32_t UnitOrder::GetDataObjectID2() const { return data[Word( ORDER_MEMBER_OBJECT_ID2, false, u"UnitOrder::GetDataObjectID2" )]; }
float	 UnitOrder::GetDataRadius() const { return GetFloat( ORDER_MEMBER_RADIUS, u"UnitOrder::GetDataRadius" ); }
int32_t	 UnitOrder::GetDataBattleGear() const {
	 return static_cast<int32_t>( data[Word( ORDER_MEMBER_BATTLE_GEAR, false, u"UnitOrder::GetDataBattleGear" )] );
}
int32_t UnitOrder::GetDataBaseObjectType() const {
	return static_cast<int32_t>( data[Word( ORDER_MEMBER_BASE_OBJECT_TYPE, false, u"UnitOrder::GetDataBaseObjectType" )] );
}
uint32_t UnitOrder::GetDataBaseObjectID() const { return data[Word( ORDER_MEMBER_BASE_OBJECT_ID, false, u"UnitOrder::GetDataBaseObjectID" )]; }

/*
================
UnitOrder::GetDataMatrix

The stored position and rotation as a matrix, without scale.
================
*/
Q_Matrix UnitOrder::GetDataMatrix() const {
	// Only the first word comes from the table and the other six follow it. With w = 3 the
	// position is in words 3 to 5 and the rotation in 6 to 9, w before x, y and z.
	uint32_t	 w = Word( ORDER_MEMBER_MATRIX, false, u"UnitOrder::GetDataMatrix" );
	Q_Vector	 position( BitsToFloat( data[w] ), BitsToFloat( data[w + 1] ), BitsToFloat( data[w + 2] ) );
	Q_Quaternion rotation( BitsToFloat( data[w + 3] ), BitsToFloat( data[w + 4] ), BitsToFloat( data[w + 5] ), BitsToFloat( data[w + 6] ) );
	Q_Matrix	 m;
	m.SetRotationTranslation( rotation, position );
	return m;
}

// The setters go through the setter side of the table, which may refuse a member that can be read,
// such as X of type 12.
void UnitOrder::SetDataX( float v ) { SetWord( ORDER_MEMBER_X, FloatBits( v ), u"UnitOrder::SetDataX" ); }
void UnitOrder::SetDataY( float v ) { SetWord( ORDER_MEMBER_Y, FloatBits( v ), u"UnitOrder::SetDataY" ); }
void UnitOrder::SetDataZ( float v ) { SetWord( ORDER_MEMBER_Z, FloatBits( v ), u"UnitOrder::SetDataZ" ); }
void UnitOrder::SetDataTime( uint32_t v ) { SetWord( ORDER_MEMBER_TIME, v, u"UnitOrder::SetDataTime" ); }
void UnitOrder::SetDataUnitID( uint32_t v ) { SetWord( ORDER_MEMBER_UNIT_ID, v, u"UnitOrder::SetDataUnitID" ); }
void UnitOrder::SetDataBuildingID( uint32_t v ) { SetWord( ORDER_MEMBER_BUILDING_ID, v, u"UnitOrder::SetDataBuildingID" ); }
void UnitOrder::SetDataBuildingID1( uint32_t v ) { SetWord( ORDER_MEMBER_BUILDING_ID1, v, u"UnitOrder::SetDataBuildingID1" ); }
void UnitOrder::SetDataBuildingID2( uint32_t v ) { SetWord( ORDER_MEMBER_BUILDING_ID2, v, u"UnitOrder::SetDataBuildingID2" ); }
void UnitOrder::SetDataBuildingType( int32_t v ) {
	SetWord( ORDER_MEMBER_BUILDING_TYPE, static_cast<uint32_t>( v ), u"UnitOrder::SetDataBuildingType" );
}
void UnitOrder::SetDataObjectID( uint32_t v ) { SetWord( ORDER_MEMBER_OBJECT_ID, v, u"UnitOrder::SetDataObjectID" ); }
void UnitOrder::SetDataObjectID1( uint32_t v ) { SetWord( ORDER_MEMBER_OBJECT_ID1, v, u"UnitOrder::SetDataObjectID1" ); }
void UnitOrder::SetDataObjectID2( uint32_t v ) { SetWord( ORDER_MEMBER_OBJECT_ID2, v, u"UnitOrder::SetDataObjectID2" ); }
void UnitOrder::SetDataRadius( float v ) { SetWord( ORDER_MEMBER_RADIUS, FloatBits( v ), u"UnitOrder::SetDataRadius" ); }
void UnitOrder::SetDataBattleGear( int32_t v ) {
	SetWord( ORDER_MEMBER_BATTLE_GEAR, static_cast<uint32_t>( v ), u"UnitOrder::SetDataBattleGear" );
}
void UnitOrder::SetDataBaseObjectType( int32_t v ) {
	SetWord( ORDER_MEMBER_BASE_OBJECT_TYPE, static_cast<uint32_t>( v ), u"UnitOrder::SetDataBaseObjectType" );
}
void UnitOrder::SetDataBaseObjectID( uint32_t v ) { SetWord( ORDER_MEMBER_BASE_OBJECT_ID, v, u"UnitOrder::SetDataBaseObjectID" ); }

/*
================
UnitOrder::SetDataMatrix

Stores the matrix's translation and rotation; scale is not kept.
================
*/
void UnitOrder::SetDataMatrix( const Q_Matrix &matrix ) {
	uint32_t	 w = Word( ORDER_MEMBER_MATRIX, true, u"UnitOrder::SetDataMatrix" );
	Q_Vector	 position;
	Q_Quaternion rotation;
	matrix.GetTranslation( position );
	matrix.GetQuaternion( rotation );
	// This order has to match the one GetDataMatrix reads, and the X and Y getters of type 12 rely
	// on the position coming first.
	const float values[MATRIX_WORDS] = { position.x, position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z };
	for ( int32_t i = 0; i < MATRIX_WORDS; i++ ) {
		data[w + i] = FloatBits( values[i] );
	}
}

/*
================
UnitOrder::TimeGatesOpen

The unit's check slot is the manager's step counter, and a second has passed since lastCheckTime.
================
*/
bool UnitOrder::TimeGatesOpen() const {
	// The slot lets a unit through only in steps where the counter has its value, so units with
	// different slots do their costly searches in different steps.
	if ( g_OrderUnits->GetCheckSlot( unit ) != g_OrderUnits->GetStepCounter() ) {
		return false;
	}
	// At 999 ms the gate is still closed, at 1000 it opens. The test only reads lastCheckTime, so
	// asking does not use up the turn.
	return g_GameClock.GetTimeSince( unitState->lastCheckTime ) >= 1000u;
}

/*
================
UnitOrder::ProcessOrder

Animation reset, the automatic behaviours, the type's handler, then the carried-load rule. An animation
whose record resets the order returns to the stand once it is over: cut at the next step, a swing would
never reach its hit.
================
*/
void UnitOrder::ProcessOrder() {
	// The type indexes the handler table below, so a reset or damaged record must be stopped here.
	if ( type < 0 || type >= NUM_UNITORDER_TYPES ) {
		FatalOrders( u"Unknown order type!", u"UnitOrder::ProcessOrder", u"UnitOrder2", __LINE__ );
	}
	// State, owner and type are copied now because the steps below can finish this order, after
	// which its own fields may be cleared or reused.
	OrderUnitInterface *units = g_OrderUnits;
	UnitState		   *state = unitState;
	Unit			   *owner = unit;
	const int32_t		ownType = type;

	if ( units->AnimationResetsOrder( units->GetCurrentAnimation( owner ) ) && state->IsAnimationOver() ) {
		state->RequestAnimation( 35, false );
	}
	// In states 1 and 7 the automatic behaviours are skipped, but the type's handler still runs.
	if ( state->state != 1 && state->state != 7 ) {
		AutoEngageStep();
		FleeStep();
		if ( units->CanHeal( owner ) ) {
			AutoHealStep();
		}
	}
	if ( UnitOrderHandler handler = g_UnitOrderHandlers.process[ownType] ) {
		handler( *this );
	}
	// The handler may have finished this record; a record back in the pool is left alone.
	if ( state->orders.FindNode( this ) != nullptr ) {
		hasRun = true;
	}

	if ( state->state == 1 ) {
		return;
	}
	// From here on the unit must not keep a load that its work does not call for.
	const bool food = units->GetCarriedFood( owner ) > 0.0f;
	const bool ore = units->GetCarriedOre( owner ) > 0.0f;
	if ( !food && !ore ) {
		return;
	}
	// The current order is fetched again, as the handler may have put another at the head. Idle,
	// move and group move let the unit keep its load.
	UnitOrder *head = state->GetCurrentOrder();
	if ( head == nullptr || IsOneOf( head->type, { UNITORDER_IDLE, UNITORDER_MOVE, UNITORDER_GROUP_MOVE } ) ) {
		return;
	}
	// A harvester keeps food but drops its load once it holds ore, and a supply miner the other
	// way round. Under other order types the load goes. ownType is the type this step began with,
	// even if the record has since been reused.
	bool drop = true;
	if ( ownType == UNITORDER_HARVEST ) {
		drop = ore;
	} else if ( ownType == UNITORDER_MINE_SUPPLIES ) {
		drop = food;
	}
	if ( drop ) {
		units->DropCarriedLoad( owner );
	}
}

/*
================
UnitOrder::FleeStep

Spawned creatures run ten units away from the nearest threat within 9, with a little scatter.
================
*/
void UnitOrder::FleeStep() {
	OrderUnitInterface *units = g_OrderUnits;
	// The opposite of AutoEngageStep, which turns away units that have a spawner kind, so a unit
	// gets at most one of the two behaviours.
	if ( ignoreEnemies || !units->HasSpawnerKind( unit ) || !TimeGatesOpen() ) {
		return;
	}
	Q_Vector position;
	units->GetPosition( unit, position );
	uint32_t threatHandle = 0xFFFFFFFFu;
	if ( !units->FindNearestThreat( unit, threatHandle, position, 9.0f ) ) {
		return;
	}
	// The handle may no longer resolve to a unit, and then there is nothing to run from.
	Unit *threat = units->GetUnitByHandle( threatHandle );
	if ( threat == nullptr ) {
		return;
	}
	Q_Vector threatPosition;
	units->GetPosition( threat, threatPosition );
	Q_Vector direction( position.x - threatPosition.x, position.y - threatPosition.y, position.z - threatPosition.z );
	direction.FastNormalize();
	// The draws come from a shared game stream, so changing their number would shift the values
	// later users of the stream receive.
	Q_Random   &random = g_GameRandomStreams[7];
	const float r1 = random.GetFloatInRange( -0.2f, 0.2f );
	const float r2 = random.GetFloatInRange( -0.2f, 0.2f );
	const float r3 = random.GetFloatInRange( -0.2f, 0.2f );
	direction.x += r3;
	direction.y += r2;
	direction.z += r1;
	// A unit at (20,20) with a threat at (14,20) has direction (1,0). With a scatter of 0.1 and
	// -0.1 it becomes (1.1,-0.1), which leads to (31,19). The direction is not normalized again,
	// so the distance is only roughly ten.
	Q_Vector destination( position.x + direction.x * 10.0f, position.y + direction.y * 10.0f, position.z + direction.z * 10.0f );
	// The ground height replaces the computed z, so the scatter of z has no effect on the
	// destination.
	destination.z = units->GetGroundHeight( destination.x, destination.y );
	// Unlike the engage and heal steps, which add in front, fleeing is issued with ISSUE_REPLACE.
	g_SuborderPool.IssueMoveSuborder( unit, destination, true, true, ISSUE_REPLACE, false, AUTO_SUBORDER_INDEX );
}

/*
================
UnitOrder::AutoEngageStep

Picks a target by the current order's kind and puts an attack on it in front of the suborders.
================
*/
void UnitOrder::AutoEngageStep() {
	OrderUnitInterface *units = g_OrderUnits;
	// The cheap flag comes first, and the time gates keep the target search from running on each
	// step.
	if ( ignoreEnemies || !TimeGatesOpen() || units->HasSpawnerKind( unit ) || !AllowsAutoTarget() ) {
		return;
	}
	UnitOrder	 *head = unitState->GetCurrentOrder();
	UnitSuborder *sub = unitState->GetCurrentSuborder();
	if ( head == nullptr ) {
		return;
	}
	// A suborder that refuses automatic targets blocks the search, except while guarding a target,
	// where the guard's duty goes first.
	if ( sub != nullptr && !sub->AllowsAutoTarget() && head->type != UNITORDER_GUARD_TARGET ) {
		return;
	}

	uint32_t target = 0xFFFFFFFFu;
	bool	 isBuilding = false;
	bool	 found = false;
	// Each guarding kind limits the search in its own way: stand ground has its own chooser, and
	// the two guard orders look around the guarded point within the guard radius.
	if ( head->type == UNITORDER_STAND_GROUND ) {
		int32_t kind = 0;
		found = units->ChooseStandGroundTarget( unit, target, kind );
		isBuilding = kind == 1;
	} else if ( head->type == UNITORDER_GUARD_LOCATION ) {
		Q_Vector point( head->GetDataX(), head->GetDataY(), head->GetDataZ() );
		found = units->ChooseTargetNearPosition( unit, target, isBuilding, point, units->GetGuardRadius() );
	} else if ( head->type == UNITORDER_GUARD_TARGET ) {
		Q_Vector guarded;
		// When the guarded object is gone, found stays false and the step ends without a target.
		if ( GetGuardedPosition( *head, true, guarded ) ) {
			found = units->ChooseTargetNearGuarded( unit, target, isBuilding, guarded, units->GetGuardRadius() );
		}
	} else {
		found = units->ChooseTarget( unit, target, isBuilding );
	}
	if ( !found ) {
		return;
	}
	// The value -1 stands for no suborder and is in none of the lists below, so sub is not null
	// wherever one of them matches.
	const int32_t subType = sub != nullptr ? sub->type : -1;

	if ( isBuilding ) {
		// A building never draws the unit away from an attack order or from a suborder in this
		// list; units as targets are weighed more finely below.
		if ( head->type == UNITORDER_ATTACK_BUILDING || head->type == UNITORDER_ATTACK_UNIT || IsOneOf( subType, { 5, 6, 9, 10, 12, 18 } ) ) {
			return;
		}
		g_SuborderPool.IssueApproachBuildingSuborder( unit, target, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
		units->CallForHelp( unit, target, 0 );
		return;
	}

	Unit *enemy = units->GetUnitByHandle( target );
	if ( enemy == nullptr ) {
		return;
	}
	// The unit is already after a unit. The same target needs no new suborder, and a different one
	// has to be worth the change.
	if ( IsOneOf( subType, { 5, 6, 7, 12 } ) ) {
		if ( sub->GetDataUnitID() == target ) {
			return;
		}
		bool change = true;
		// Without a path nothing is lost by switching, so change stays true. With a path the new
		// target must offer an attack position that is nearer to reach.
		if ( units->HasPath( unit ) ) {
			change = false;
			Q_Vector spot;
			bool	 haveSpot = false;
			if ( head->type == UNITORDER_GUARD_LOCATION ) {
				Q_Vector point( head->GetDataX(), head->GetDataY(), head->GetDataZ() );
				haveSpot = units->FindAttackPositionNear( unit, enemy, spot, point, units->GetGuardRadius() );
			} else if ( head->type == UNITORDER_GUARD_TARGET ) {
				Q_Vector guarded;
				// Here just the position is wanted, so a guarded building need not be attackable.
				if ( GetGuardedPosition( *head, false, guarded ) ) {
					haveSpot = units->FindAttackPositionNear( unit, enemy, spot, guarded, units->GetGuardRadius() );
				}
			} else {
				haveSpot = units->FindAttackPosition( unit, enemy, spot );
			}
			if ( haveSpot ) {
				const float remaining = units->ComputeRemainingPathLength( unit );
				const float length = units->GetPathLengthTo( unit, spot );
				// With 12 left on the present path, a spot 8 away wins, while one exactly 12 away
				// does not. This keeps the unit from swaying between equal targets.
				change = length < remaining;
			}
		}
		if ( !change ) {
			return;
		}
	}
	// A move may merely lead up to an attack on the same target. Without this look at the next
	// suborder, another pursuit would be added on top.
	if ( subType == UNITSUBORDER_MOVE ) {
		UnitSuborder *next = unitState->GetSuborderAfter( sub );
		if ( next != nullptr && IsOneOf( next->type, { 5, 6, 7, 12 } ) && next->GetDataUnitID() == target ) {
			return;
		}
	}
	// An idle unit first gets a move to where it stands now. The pursuit is then put in front of
	// it, so the move is reached afterwards and brings the unit back; the two calls must stay in
	// this order.
	if ( head->type == UNITORDER_IDLE && ( sub == nullptr || subType == UNITSUBORDER_IDLE ) ) {
		Q_Vector here;
		units->GetPosition( unit, here );
		g_SuborderPool.IssueMoveSuborder( unit, here, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
	}
	g_SuborderPool.IssuePursueUnitSuborder( unit, target, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
	units->CallForHelp( unit, target, 0 );
}

/*
================
UnitOrder::AutoHealStep

Healers go to a damaged ally; idle ones walk back afterwards.
================
*/
void UnitOrder::AutoHealStep() {
	OrderUnitInterface *units = g_OrderUnits;
	// TimeGatesOpen is not asked here, so a healer looks for a patient on each step that gets this
	// far.
	if ( ignoreEnemies || units->HasSpawnerKind( unit ) || !AllowsAutoTarget() ) {
		return;
	}
	UnitOrder	 *head = unitState->GetCurrentOrder();
	UnitSuborder *sub = unitState->GetCurrentSuborder();
	if ( head == nullptr ) {
		return;
	}
	const int32_t subType = sub != nullptr ? sub->type : -1;
	// Healing waits while the unit attacks, be it by its order or by one of the listed suborders.
	if ( ( sub != nullptr && !sub->AllowsAutoTarget() ) || head->type == UNITORDER_ATTACK_UNIT || head->type == UNITORDER_ATTACK_BUILDING ||
		 IsOneOf( subType, { 5, 6, 10, 12 } ) ) {
		return;
	}
	uint32_t patient = 0xFFFFFFFFu;
	if ( !units->ChooseHealTarget( unit, patient ) ) {
		return;
	}
	// Recognizes a suborder that already serves this patient. The type test comes first because
	// reading the unit id is only valid for types that have one.
	auto isHealOf = [patient]( const UnitSuborder *s ) { return s != nullptr && IsOneOf( s->type, { 7, 20, 21, 22 } ) && s->GetDataUnitID() == patient; };
	if ( isHealOf( sub ) ) {
		return;
	}
	// Also covers a move that leads up to healing the same patient, which would otherwise be
	// issued again and again.
	if ( subType == UNITSUBORDER_MOVE && isHealOf( unitState->GetSuborderAfter( sub ) ) ) {
		return;
	}
	// The way back is queued before the heal suborder, which then goes in front of it, as in
	// AutoEngageStep.
	if ( head->type == UNITORDER_IDLE && ( sub == nullptr || subType == UNITSUBORDER_IDLE ) ) {
		Q_Vector here;
		units->GetPosition( unit, here );
		g_SuborderPool.IssueMoveSuborder( unit, here, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
	}
	g_SuborderPool.IssueHealUnitSuborder( unit, patient, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
}

/*
================
UnitOrder::Abort_Common
================
*/
void UnitOrder::Abort_Common( int32_t ) {
	// A record without a unit state has no queue to finish, so nothing happens. The flag is not
	// used.
	if ( unitState != nullptr ) {
		unitState->FinishCurrentOrder( false );
	}
}

/*
================
UnitOrder::AbortOrder

The type's abort; then a running replacement of another type makes the unit drop its load.
================
*/
void UnitOrder::AbortOrder( int32_t flag, UnitOrder *newOrder ) {
	// Type and owner are copied first because the abort can finish this order, and both are needed
	// for the load rule at the end.
	const int32_t ownType = type;
	Unit		 *owner = unit;
	if ( ownType < 0 || ownType >= NUM_UNITORDER_TYPES ) {
		FatalOrders( u"Unknown order type!", u"UnitOrder::AbortOrder", u"UnitOrder2", __LINE__ );
	}
	switch ( GetAbortKind( ownType ) ) {
		case ABORT_NONE:
			break;
		case ABORT_COMMON:
		case ABORT_COMMON_SECOND:
			Abort_Common( flag );
			break;
		case ABORT_OWN:
			// Harvesting and mining supplies fall back to the common abort as long as no handler
			// is registered for them.
			if ( UnitOrderAbortHandler handler = g_UnitOrderHandlers.abort[ownType] ) {
				handler( *this, flag, newOrder );
			} else {
				Abort_Common( flag );
			}
			break;
	}
	// A harvest replaced by another harvest keeps its load, and so does one replaced by an order
	// without the run flag. With no new order nothing is dropped either.
	if ( newOrder != nullptr && newOrder->run && newOrder->type != ownType && owner != nullptr ) {
		g_OrderUnits->DropCarriedLoad( owner );
	}
}

/*
================
UnitOrder::OnFinish
================
*/
void UnitOrder::OnFinish() {
	if ( type < 0 || type >= NUM_UNITORDER_TYPES ) {
		FatalOrders( u"Unknown order type!", u"UnitOrder::OnFinish", u"UnitOrder2", __LINE__ );
	}
	// Types without a finish entry end silently; the ram attack has one from the start, to free
	// its marks and path.
	if ( UnitOrderHandler handler = g_UnitOrderHandlers.finish[type] ) {
		handler( *this );
	}
}
