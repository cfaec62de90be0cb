#include "orders/UnitSuborder.h"

#include <cstring>
#include <string>

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "base/Q_Quaternion.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderFatal.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"

UnitSuborderHandlers g_UnitSuborderHandlers;

namespace {

struct SuborderMemberTable {
	int8_t word[NUM_SUBORDER_MEMBERS][NUM_UNITSUBORDER_TYPES];
};

constexpr SuborderMemberTable BuildSuborderMemberTable() {
	SuborderMemberTable t{};
	for ( int m = 0; m < NUM_SUBORDER_MEMBERS; m++ ) {
		for ( int i = 0; i < NUM_UNITSUBORDER_TYPES; i++ ) {
			t.word[m][i] = -1;
		}
	}
	auto put = [&t]( int member, int word, std::initializer_list<int> types ) {
		for ( int type : types ) {
			t.word[member][type] = static_cast<int8_t>( word );
		}
	};
	put( SUBORDER_MEMBER_X, 0, { 3, 4, 13, 17, 24, 27 } );
	put( SUBORDER_MEMBER_X, 1, { 5, 7, 10, 11, 18, 22, 23, 26, 28 } );
	put( SUBORDER_MEMBER_Y, 1, { 3, 4, 13, 17, 24, 27 } );
	put( SUBORDER_MEMBER_Y, 2, { 5, 7, 10, 11, 18, 22, 23, 26, 28 } );
	put( SUBORDER_MEMBER_Z, 2, { 3, 4, 13, 24, 27 } );
	put( SUBORDER_MEMBER_Z, 3, { 7, 10, 11, 18, 23, 26, 28 } );
	put( SUBORDER_MEMBER_UNIT_ID, 0, { 5, 6, 7, 12, 20, 21, 22, 25, 26, 29 } );
	put( SUBORDER_MEMBER_BUILDING_ID, 0, { 9, 10, 15, 18, 19 } );
	put( SUBORDER_MEMBER_BUILDING_TYPE, 0, { 16 } );
	put( SUBORDER_MEMBER_OBJECT_ID, 0, { 8, 11, 23, 28 } );
	put( SUBORDER_MEMBER_MIN_RADIUS, 3, { 5, 22 } );
	put( SUBORDER_MEMBER_MIN_RADIUS, 1, { 29 } );
	put( SUBORDER_MEMBER_MAX_RADIUS, 4, { 5, 22 } );
	put( SUBORDER_MEMBER_MAX_RADIUS, 2, { 29 } );
	put( SUBORDER_MEMBER_RADIUS, 2, { 17 } );
	put( SUBORDER_MEMBER_RADIUS, 1, { 25 } );
	put( SUBORDER_MEMBER_BASE_OBJECT_TYPE, 0, { 2 } );
	put( SUBORDER_MEMBER_BASE_OBJECT_ID, 1, { 2 } );
	put( SUBORDER_MEMBER_PERIMETER_POINT, 4, { 18, 23 } );
	put( SUBORDER_MEMBER_COLLISION_FLAGS, 5, { 18, 23 } );
	put( SUBORDER_MEMBER_MATRIX, 1, { 16 } );
	return t;
}

constexpr SuborderMemberTable SUBORDER_MEMBERS = BuildSuborderMemberTable();

// Failure labels (getter, setter) and the record word of each member's message.
struct SuborderLabel {
	const char *getter;
	const char *setter;
	const char *record;
};

const SuborderLabel SUBORDER_LABELS[NUM_SUBORDER_MEMBERS] = {
	{ "member X", "member X", "order" },
	{ "member Y", "member Y", "order" },
	{ "member Z", "member Z", "order" },
	{ "member Unit", "member Unit", "order" },
	{ "member Building", "member Building", "order" },
	{ "member Building type", "member Building type", "order" },
	{ "member object", "member object", "order" },
	{ "member Minimum Radius", "member Minimum Radius", "order" },
	{ "member Maximum Radius", "member Maximum Radius", "order" },
	{ "member Radius", "member Radius", "order" },
	{ "member derived type", "member derived type", "order" },
	{ "member base object ID", "member networkID", "order" },
	{ "member perimeter point index", "member perimeter point index", "order" },
	{ "collision flags", "collision flags", "suborder" },
	{ "member Matrix", "member Matrix", "suborder" },
};

// Saved data words per type.
const int8_t SUBORDER_STORED_WORDS[NUM_UNITSUBORDER_TYPES] = {
	0,
	0,
	2,
	3,
	3,
	6,
	6,
	4,
	1,
	1,
	4,
	4,
	1,
	3,
	0,
	1,
	8,
	3,
	6,
	1,
	1,
	1,
	6,
	6,
	3,
	2,
	4,
	3,
	4,
	3,
};

enum FinishStep : uint32_t {
	FINISH_CLEAR_PATH = 1u << 0,
	FINISH_ATTACK_SPOT = 1u << 1,
	FINISH_BUILDING_SPOT = 1u << 2,
	FINISH_DETACH_OBJECT = 1u << 3,
	FINISH_DETACH_BUILDING = 1u << 4,
	FINISH_LEAVE_GROUP = 1u << 5,
	FINISH_FORCED_RANGED = 1u << 6,
	FINISH_CLEAR_CHAIN = 1u << 7,
	FINISH_LEAVE_WORK = 1u << 8,
	FINISH_STAND = 1u << 9,
	FINISH_BOTH_SPOTS = FINISH_ATTACK_SPOT | FINISH_BUILDING_SPOT
};

// The built-in clean-ups of each type; the registered finish entry adds the rest (attack end, claims).
const uint32_t SUBORDER_FINISH[NUM_UNITSUBORDER_TYPES] = {
	0,
	0,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_BOTH_SPOTS | FINISH_CLEAR_PATH,
	FINISH_BOTH_SPOTS | FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_DETACH_OBJECT | FINISH_BOTH_SPOTS | FINISH_CLEAR_PATH,
	FINISH_DETACH_BUILDING | FINISH_BOTH_SPOTS | FINISH_LEAVE_GROUP | FINISH_CLEAR_PATH,
	FINISH_FORCED_RANGED | FINISH_CLEAR_CHAIN,
	FINISH_BOTH_SPOTS | FINISH_DETACH_OBJECT | FINISH_FORCED_RANGED | FINISH_CLEAR_CHAIN,
	FINISH_CLEAR_PATH | FINISH_CLEAR_CHAIN,
	FINISH_BUILDING_SPOT,
	0,
	FINISH_LEAVE_WORK | FINISH_CLEAR_PATH | FINISH_BUILDING_SPOT,
	FINISH_CLEAR_PATH,
	FINISH_FORCED_RANGED | FINISH_CLEAR_CHAIN,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH | FINISH_ATTACK_SPOT,
	FINISH_BOTH_SPOTS | FINISH_CLEAR_PATH,
	FINISH_BOTH_SPOTS | FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH,
	FINISH_CLEAR_PATH | FINISH_ATTACK_SPOT,
	FINISH_CLEAR_PATH | FINISH_ATTACK_SPOT,
	FINISH_CLEAR_PATH | FINISH_BOTH_SPOTS | FINISH_DETACH_OBJECT | FINISH_STAND,
	FINISH_CLEAR_PATH,
};

constexpr int32_t MATRIX_WORDS = 7;

} // namespace

/*
================
ResetUnitSuborderHandlers
================
*/
void ResetUnitSuborderHandlers() {
	std::memset( &g_UnitSuborderHandlers, 0, sizeof( g_UnitSuborderHandlers ) );
}

/*
================
UnitSuborder::Reset
================
*/
void UnitSuborder::Reset() {
	orderIndex = 0;
	type = -1;
}

/*
================
UnitSuborder::Init
================
*/
UnitSuborder *UnitSuborder::Init( Unit *owner, bool ignore, bool running, bool isScripted, int32_t order ) {
	unit = owner;
	unitHandle = g_OrderUnits != nullptr ? g_OrderUnits->GetHandle( owner ) : 0xFFFFFFFFu;
	unitState = GetUnitState( owner );
	ignoreEnemies = ignore;
	run = running;
	scripted = isScripted;
	orderIndex = order;
	issueTime = g_GameClock.GetGameTime();
	hasRun = false;
	phase = 0;
	return this;
}

bool UnitSuborder::IsSightStationary( int32_t t ) {
	// The types 0, 1, 10 to 15, 17 and 19.
	constexpr uint32_t STATIONARY = ( 1u << 0 ) | ( 1u << 1 ) | ( 0x3Fu << 10 ) | ( 1u << 17 ) | ( 1u << 19 );
	return t >= 0 && t < 32 && ( ( STATIONARY >> t ) & 1u ) != 0;
}

/*
================
UnitSuborder::IsRunAnimationPlaying
================
*/
bool UnitSuborder::IsRunAnimationPlaying() const {
	if ( !run ) {
		return false;
	}
	const int32_t animation = g_OrderUnits->GetCurrentAnimation( unit );
	if ( g_OrderUnits->HasSpawnerKind( unit ) ) {
		return IsOneOf( animation, { 6, 7, 8 } );
	}
	return animation == 71 || animation == 87;
}

int32_t UnitSuborder::GetMemberWord( int32_t member, int32_t t ) {
	if ( member < 0 || member >= NUM_SUBORDER_MEMBERS || t < 0 || t >= NUM_UNITSUBORDER_TYPES ) {
		return -1;
	}
	return SUBORDER_MEMBERS.word[member][t];
}

int32_t UnitSuborder::GetStoredWords( int32_t t ) {
	return t >= 0 && t < NUM_UNITSUBORDER_TYPES ? SUBORDER_STORED_WORDS[t] : 0;
}

uint32_t UnitSuborder::Word( int32_t member, const char16_t *function ) const {
	int32_t w = GetMemberWord( member, type );
	if ( w < 0 ) {
		const bool			 setter = function[std::char_traits<char16_t>::length( u"UnitSuborder::" )] == u'S';
		const SuborderLabel &label = SUBORDER_LABELS[member];
		FatalInvalidMember( setter ? label.setter : label.getter, label.record, type, function, u"UnitSuborder", __LINE__ );
	}
	return static_cast<uint32_t>( w );
}

float UnitSuborder::GetFloat( int32_t member, const char16_t *function ) const {
	return BitsToFloat( data[Word( member, function )] );
}

void UnitSuborder::SetWord( int32_t member, uint32_t value, const char16_t *function ) {
	data[Word( member, function )] = value;
}

float	 UnitSuborder::GetDataX() const { return GetFloat( SUBORDER_MEMBER_X, u"UnitSuborder::GetDataX" ); }
float	 UnitSuborder::GetDataY() const { return GetFloat( SUBORDER_MEMBER_Y, u"UnitSuborder::GetDataY" ); }
float	 UnitSuborder::GetDataZ() const { return GetFloat( SUBORDER_MEMBER_Z, u"UnitSuborder::GetDataZ" ); }
uint32_t UnitSuborder::GetDataUnitID() const { return data[Word( SUBORDER_MEMBER_UNIT_ID, u"UnitSuborder::GetDataUnitID" )]; }
uint32_t UnitSuborder::GetDataBuildingID() const { return data[Word( SUBORDER_MEMBER_BUILDING_ID, u"UnitSuborder::GetDataBuildingID" )]; }
int32_t	 UnitSuborder::GetDataBuildingType() const {
	 return static_cast<int32_t>( data[Word( SUBORDER_MEMBER_BUILDING_TYPE, u"UnitSuborder::GetDataBuildingType" )] );
}
uint32_t UnitSuborder::GetDataObjectID() const { return data[Word( SUBORDER_MEMBER_OBJECT_ID, u"UnitSuborder::GetDataObjectID" )]; }
float	 UnitSuborder::GetDataMinRadius() const { return GetFloat( SUBORDER_MEMBER_MIN_RADIUS, u"UnitSuborder::GetDataMinRadius" ); }
float	 UnitSuborder::GetDataMaxRadius() const { return GetFloat( SUBORDER_MEMBER_MAX_RADIUS, u"UnitSuborder::GetDataMaxRadius" ); }
float	 UnitSuborder::GetDataRadius() const { return GetFloat( SUBORDER_MEMBER_RADIUS, u"UnitSuborder::GetDataRadius" ); }
int32_t	 UnitSuborder::GetDataBaseObjectType() const {
	 return static_cast<int32_t>( data[Word( SUBORDER_MEMBER_BASE_OBJECT_TYPE, u"UnitSuborder::GetDataBaseObjectType" )] );
}
uint32_t UnitSuborder::GetDataBaseObjectID() const { return data[Word( SUBORDER_MEMBER_BASE_OBJECT_ID, u"UnitSuborder::GetDataBaseObjectID" )]; }
int32_t	 UnitSuborder::GetDataPerimeterPointIndex() const {
	 return static_cast<int32_t>( data[Word( SUBORDER_MEMBER_PERIMETER_POINT, u"UnitSuborder::GetDataPerimeterPointIndex" )] );
}
int32_t UnitSuborder::GetDataCollisionFlags() const {
	return static_cast<int32_t>( data[Word( SUBORDER_MEMBER_COLLISION_FLAGS, u"UnitSuborder::GetDataCollisionFlags" )] );
}

Q_Matrix UnitSuborder::GetDataMatrix() const {
	uint32_t	 w = Word( SUBORDER_MEMBER_MATRIX, u"UnitSuborder::GetDataMatrix" );
	Q_Vector	 position( BitsToFloat( data[w] ), BitsToFloat( data[w + 1] ), BitsToFloat( data[w + 2] ) );
	Q_Quaternion rotation( BitsToFloat( data[w + 3] ), BitsToFloat( data[w + 4] ), BitsToFloat( data[w + 5] ), BitsToFloat( data[w + 6] ) );
	Q_Matrix	 m;
	m.SetRotationTranslation( rotation, position );
	return m;
}

void UnitSuborder::SetDataX( float v ) { SetWord( SUBORDER_MEMBER_X, FloatBits( v ), u"UnitSuborder::SetDataX" ); }
void UnitSuborder::SetDataY( float v ) { SetWord( SUBORDER_MEMBER_Y, FloatBits( v ), u"UnitSuborder::SetDataY" ); }
void UnitSuborder::SetDataZ( float v ) { SetWord( SUBORDER_MEMBER_Z, FloatBits( v ), u"UnitSuborder::SetDataZ" ); }
void UnitSuborder::SetDataUnitID( uint32_t v ) { SetWord( SUBORDER_MEMBER_UNIT_ID, v, u"UnitSuborder::SetDataUnitID" ); }
void UnitSuborder::SetDataBuildingID( uint32_t v ) { SetWord( SUBORDER_MEMBER_BUILDING_ID, v, u"UnitSuborder::SetDataBuildingID" ); }
void UnitSuborder::SetDataBuildingType( int32_t v ) {
	SetWord( SUBORDER_MEMBER_BUILDING_TYPE, static_cast<uint32_t>( v ), u"UnitSuborder::SetDataBuildingType" );
}
void UnitSuborder::SetDataObjectID( uint32_t v ) { SetWord( SUBORDER_MEMBER_OBJECT_ID, v, u"UnitSuborder::SetDataObjectID" ); }
void UnitSuborder::SetDataMinRadius( float v ) { SetWord( SUBORDER_MEMBER_MIN_RADIUS, FloatBits( v ), u"UnitSuborder::SetDataMinRadius" ); }
void UnitSuborder::SetDataMaxRadius( float v ) { SetWord( SUBORDER_MEMBER_MAX_RADIUS, FloatBits( v ), u"UnitSuborder::SetDataMaxRadius" ); }
void UnitSuborder::SetDataRadius( float v ) { SetWord( SUBORDER_MEMBER_RADIUS, FloatBits( v ), u"UnitSuborder::SetDataRadius" ); }
void UnitSuborder::SetDataBaseObjectType( int32_t v ) {
	SetWord( SUBORDER_MEMBER_BASE_OBJECT_TYPE, static_cast<uint32_t>( v ), u"UnitSuborder::SetDataBaseObjectType" );
}
void UnitSuborder::SetDataBaseObjectID( uint32_t v ) { SetWord( SUBORDER_MEMBER_BASE_OBJECT_ID, v, u"UnitSuborder::SetDataBaseObjectID" ); }
void UnitSuborder::SetDataPerimeterPointIndex( int32_t v ) {
	SetWord( SUBORDER_MEMBER_PERIMETER_POINT, static_cast<uint32_t>( v ), u"UnitSuborder::SetDataPerimeterPointIndex" );
}
void UnitSuborder::SetDataCollisionFlags( int32_t v ) {
	SetWord( SUBORDER_MEMBER_COLLISION_FLAGS, static_cast<uint32_t>( v ), u"UnitSuborder::SetDataCollisionFlags" );
}

void UnitSuborder::SetDataMatrix( const Q_Matrix &matrix ) {
	uint32_t	 w = Word( SUBORDER_MEMBER_MATRIX, u"UnitSuborder::SetDataMatrix" );
	Q_Vector	 position;
	Q_Quaternion rotation;
	matrix.GetTranslation( position );
	matrix.GetQuaternion( rotation );
	const float values[MATRIX_WORDS] = { position.x, position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z };
	for ( int32_t i = 0; i < MATRIX_WORDS; i++ ) {
		data[w + i] = FloatBits( values[i] );
	}
}

/*
================
UnitSuborder::ProcessSuborder

Carried-load rule, stationary sight, the type's handler; hasRun once it has run and is still queued.
================
*/
void UnitSuborder::ProcessSuborder() {
	if ( type < 0 || type >= NUM_UNITSUBORDER_TYPES ) {
		FatalOrders( u"Unknown Suborder type!", u"UnitSuborder::ProcessSuborder", u"UnitSuborder", __LINE__ );
	}
	OrderUnitInterface *units = g_OrderUnits;
	UnitState		   *state = unitState;
	const int32_t		ownType = type;

	if ( state->state != 1 && !IsOneOf( ownType, { UNITSUBORDER_IDLE, UNITSUBORDER_MOVE, UNITSUBORDER_GROUP_MOVE } ) ) {
		const bool food = units->GetCarriedFood( unit ) > 0.0f;
		const bool ore = units->GetCarriedOre( unit ) > 0.0f;
		if ( food || ore ) {
			const int32_t orderType = state->GetCurrentOrder() != nullptr ? state->GetCurrentOrderType() : -1;
			bool		  drop = true;
			if ( orderType == UNITORDER_HARVEST ) {
				drop = ore;
			} else if ( orderType == UNITORDER_MINE_SUPPLIES ) {
				drop = food;
			}
			if ( drop ) {
				units->DropCarriedLoad( unit );
			}
		}
	}
	units->SetSightStationary( unit, IsSightStationary( ownType ) );
	if ( UnitSuborderHandler handler = g_UnitSuborderHandlers.process[ownType] ) {
		handler( *this );
	}
	if ( state->suborders.FindNode( this ) != nullptr ) {
		hasRun = true;
	}
}

/*
================
UnitSuborder::AbortSuborder

Type 14 stays queued, type 21 finishes the head, every other type finishes itself.
================
*/
void UnitSuborder::AbortSuborder( int32_t ) {
	if ( type < 0 || type >= NUM_UNITSUBORDER_TYPES ) {
		FatalOrders( u"Unknown order type!", u"UnitSuborder::AbortSuborder", u"UnitSuborder", __LINE__ );
	}
	if ( type == UNITSUBORDER_DROP_LOAD ) {
		return;
	}
	unitState->FinishSuborder( type == UNITSUBORDER_HEAL_UNIT ? nullptr : this );
}

/*
================
UnitSuborder::OnFinish

The registered finish entry, then the type's built-in clean-ups.
================
*/
void UnitSuborder::OnFinish() {
	if ( type < 0 || type >= NUM_UNITSUBORDER_TYPES ) {
		FatalOrders( u"Unknown order type!", u"UnitSuborder::OnFinish", u"UnitSuborder", __LINE__ );
	}
	if ( UnitSuborderHandler handler = g_UnitSuborderHandlers.finish[type] ) {
		handler( *this );
	}
	const uint32_t		steps = SUBORDER_FINISH[type];
	OrderUnitInterface *units = g_OrderUnits;
	if ( steps == 0 || unit == nullptr ) {
		return;
	}
	if ( steps & FINISH_LEAVE_WORK ) {
		Building *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( GetDataBuildingID() ) : nullptr;
		if ( building != nullptr ) {
			g_OrderBuildings->ReleaseWorkSlots( building, unit );
			if ( g_OrderBuildings->HasBuilder( building, unit ) ) {
				g_OrderBuildings->RemoveBuilder( building, unit );
			}
		}
	}
	if ( steps & FINISH_DETACH_BUILDING ) {
		units->DetachFromBuilding( unit );
	}
	if ( steps & FINISH_DETACH_OBJECT ) {
		units->DetachFromObject( unit );
	}
	if ( steps & FINISH_ATTACK_SPOT ) {
		units->ReleaseAttackSpotMark( unit );
	}
	if ( steps & FINISH_BUILDING_SPOT ) {
		units->ReleaseBuildingSpotMark( unit );
	}
	if ( ( steps & FINISH_LEAVE_GROUP ) && units->IsInMoveGroup( unit ) ) {
		units->LeaveMoveGroup( unit );
	}
	if ( steps & FINISH_FORCED_RANGED ) {
		units->ClearForcedRanged( unit );
	}
	if ( steps & FINISH_CLEAR_PATH ) {
		units->ClearPath( unit );
	}
	if ( ( steps & FINISH_CLEAR_CHAIN ) && unitState != nullptr ) {
		unitState->ClearChain();
	}
	if ( ( steps & FINISH_STAND ) && unitState != nullptr ) {
		unitState->RequestAnimation( 35, false );
	}
}
