/*
 * Hands out order and suborder records from two pools of fixed size and turns a command for a unit
 * into a record in that unit's queues. An issuer typically checks its input, takes a record from
 * the head of the free list, fills in its data, calls Init to tie it to the unit and submits it by
 * mode: queue, replace or front. Init has to run before submission, which reads the unit state it
 * leaves in the record. A record that cannot be handed over goes back to the tail of the free
 * list. The order of that list decides which index the next command gets, so it is part of the
 * state hash.
 */
#include "orders/OrderPool.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderServices.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"

// The constructor only notes the kind and leaves both halves empty; no records exist until Init.
// Init fills just the half that matches the kind, so the order issuers belong on g_OrderPool and
// the suborder issuers on g_SuborderPool.
OrderPool  g_OrderPools[2] = { OrderPool( OrderPool::ORDERS ), OrderPool( OrderPool::SUBORDERS ) };
OrderPool &g_OrderPool = g_OrderPools[0];
OrderPool &g_SuborderPool = g_OrderPools[1];

// Both stay null until someone installs an implementation. Most issuers call g_OrderUnits without
// a test, so it has to be installed before orders are issued; g_OrderBuildings may be absent, and
// building handles then come out as NO_HANDLE.
OrderUnitInterface	   *g_OrderUnits = nullptr;
OrderBuildingInterface *g_OrderBuildings = nullptr;

namespace {

// Repeat tests of the issuers.
enum RepeatTest {
	// Each value picks the data field that IsRepeat compares between the new order and the current
	// one. The variants ending in 1 read the first of an order's numbered building or object
	// fields, as harvest and mining orders store their source there.
	REPEAT_NONE,
	REPEAT_POSITION,
	REPEAT_BUILDING,
	REPEAT_OBJECT,
	REPEAT_UNIT,
	REPEAT_BUILDING1,
	REPEAT_OBJECT1,
	REPEAT_PLACEMENT
};

// Equal to -1 stored in an unsigned handle, the value the building interface also uses for no
// object.
constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;

// Building types 0 to 41 index the tables.
constexpr int32_t NUM_PLACEABLE_BUILDING_TYPES = 42;

// A null target is not rejected here. It turns into NO_HANDLE, and the overloads that take
// pointers pass that on, so whether an order is still issued is up to the handle version they
// call.
uint32_t UnitHandle( const Unit *unit ) {
	return unit != nullptr ? g_OrderUnits->GetHandle( unit ) : NO_HANDLE;
}

uint32_t BuildingHandle( const Building *building ) {
	return building != nullptr && g_OrderBuildings != nullptr ? g_OrderBuildings->GetHandle( building ) : NO_HANDLE;
}

uint32_t ObjectHandle( const Object *object ) {
	return object != nullptr ? g_OrderUnits->GetObjectHandle( object ) : NO_HANDLE;
}

} // namespace

/*
================
TakeGroundPoint
================
*/
bool TakeGroundPoint( float &x, float &y, float z ) {
	// This test has to come before the clamp: a NaN fails every comparison, so the clamp below
	// would let it through unchanged. The z value is checked here but never altered.
	if ( !std::isfinite( x ) || !std::isfinite( y ) || !std::isfinite( z ) ) {
		return false;
	}
	float width, height;
	// The point may lie up to one ground size outside the map on each side. With a width of 100, x
	// is kept in -100 to 200: -250 becomes -100, 350 becomes 200, and 150 stays. Without a known
	// ground size the finite point is taken as it is.
	if ( g_OrderUnits != nullptr && g_OrderUnits->GetGroundSize( width, height ) ) {
		x = x < -width ? -width : ( x > 2.0f * width ? 2.0f * width : x );
		y = y < -height ? -height : ( y > 2.0f * height ? 2.0f * height : y );
	}
	return true;
}

/*
================
IsPlacementOnGround
================
*/
bool IsPlacementOnGround( const Q_Matrix &placement ) {
	// Every element is tested, not just the translation, so a broken rotation or scale rejects the
	// placement too.
	for ( float v : placement.m ) {
		if ( !std::isfinite( v ) ) {
			return false;
		}
	}
	float		width, height;
	const float x = placement.m[12], y = placement.m[13];
	// The order of the tests matters: GetGroundSize fills width and height before the last part
	// reads them. Unlike TakeGroundPoint this does not clamp and allows no margin, so on a ground
	// 100 wide an x of 100 passes and 101 is refused. With no ground size known, any finite
	// placement passes.
	return g_OrderUnits == nullptr || !g_OrderUnits->GetGroundSize( width, height ) ||
		   ( x >= 0.0f && y >= 0.0f && x <= width && y <= height );
}

/*
================
ReleasePositionMarks
================
*/
void ReleasePositionMarks( Unit *unit ) {
	// Drops the destination mark as well as the two spot marks; ReleaseSpotMarks further down
	// leaves the destination mark alone.
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ReleaseBuildingSpotMark( unit );
	g_OrderUnits->ReleaseDestinationMark( unit );
}

OrderPool::OrderPool( Kind k ) : kind( k ), orders( nullptr ), suborders( nullptr ), freeOrders( 0, 0 ), freeSuborders( 0, 0 ) {}

// Both halves are torn down whatever the kind, since DestroyRecords returns at once for a half
// that was never created.
OrderPool::~OrderPool() {
	Destroy();
	DestroySuborders();
}

bool OrderPool::Init() {
	return kind == ORDERS ? Create() : CreateSuborders();
}

void OrderPool::Kill() {
	Destroy();
	DestroySuborders();
}

// The order and suborder halves of the pool keep the same layout of records and free list.
template <class T>
static void CreateRecords( T *&records, Q_List<T> &freeList ) {
	// Keeps the rule that records[i].poolIndex equals i, on which TakeRecordByIndex, RelinkRecords
	// and the state hash rely. The zeroing comes before Reset so that it cannot wipe the values
	// Reset sets, and the index is written last so that neither step can disturb it.
	records = new T[ORDER_POOL_SIZE];
	freeList.Init( ORDER_POOL_SIZE, 0 );
	for ( int32_t i = 0; i < ORDER_POOL_SIZE; i++ ) {
		std::memset( &records[i], 0, sizeof( T ) );
		records[i].Reset();
		records[i].poolIndex = i;
		freeList.Append( &records[i] );
	}
}

// The null test makes it harmless to destroy twice or before any creation, which Create uses when
// it calls Destroy first.
template <class T>
static void DestroyRecords( T *&records, Q_List<T> &freeList ) {
	if ( records == nullptr ) {
		return;
	}
	// The list is emptied before the array goes, so that no node is left pointing at a deleted
	// record.
	freeList.Init( 0, 0 );
	delete[] records;
	records = nullptr;
}

template <class T>
static T *AllocRecord( Q_List<T> &freeList ) {
	// Taking from the head while freeing appends to the tail means a released record is reused
	// only after all those already waiting. Reset runs here rather than on release, so a freed
	// record keeps its old contents until it is handed out again. Since poolIndex is not written
	// again here, Reset must leave it alone.
	T *record = freeList.PopFront();
	if ( record != nullptr ) {
		record->Reset();
	}
	return record;
}

// Takes one particular record off the free list instead of the next one. It gives null for an
// index outside the pool, for a pool not created and for a record already in use. Unlike
// AllocRecord it does not call Reset, so the caller gets the record with whatever it last held.
template <class T>
static T *TakeRecordByIndex( T *records, Q_List<T> &freeList, int32_t poolIndex ) {
	if ( records == nullptr || poolIndex < 0 || poolIndex >= ORDER_POOL_SIZE ) {
		return nullptr;
	}
	// This searches the list node by node, so the cost grows with the number of free records.
	typename Q_List<T>::Node *node = freeList.FindNode( &records[poolIndex] );
	if ( node == nullptr ) {
		return nullptr;
	}
	freeList.Remove( node );
	return &records[poolIndex];
}

// Looks the record up by index alone and does not tell whether it is in use; a record on the free
// list is returned as well.
template <class T>
static T *RecordAt( T *records, int32_t poolIndex ) {
	return records != nullptr && poolIndex >= 0 && poolIndex < ORDER_POOL_SIZE ? &records[poolIndex] : nullptr;
}

/*
================
OrderPool::Create

Allocates the order records and links them onto the free list in index order.
================
*/
bool OrderPool::Create() {
	// Creating again first drops the old array, so pointers to earlier records do not outlive a
	// second call.
	Destroy();
	CreateRecords( orders, freeOrders );
	return true;
}

void OrderPool::Destroy() { DestroyRecords( orders, freeOrders ); }

UnitOrder *OrderPool::AllocOrder() { return AllocRecord( freeOrders ); }

// The record must come from this pool and must not be on the free list already; only null is
// filtered out here.
void OrderPool::FreeOrder( UnitOrder *record ) {
	if ( record != nullptr ) {
		freeOrders.Append( record );
	}
}

UnitOrder *OrderPool::TakeOrderByIndex( int32_t poolIndex ) { return TakeRecordByIndex( orders, freeOrders, poolIndex ); }

UnitOrder *OrderPool::GetOrder( int32_t poolIndex ) const { return RecordAt( orders, poolIndex ); }

/*
================
OrderPool::CreateSuborders
================
*/
bool OrderPool::CreateSuborders() {
	DestroySuborders();
	CreateRecords( suborders, freeSuborders );
	return true;
}

void OrderPool::DestroySuborders() { DestroyRecords( suborders, freeSuborders ); }

UnitSuborder *OrderPool::AllocSuborder() { return AllocRecord( freeSuborders ); }

// The suborder counterpart shares the name and is chosen by the pointer type of the record.
void OrderPool::FreeOrder( UnitSuborder *record ) {
	if ( record != nullptr ) {
		freeSuborders.Append( record );
	}
}

UnitSuborder *OrderPool::TakeSuborderByIndex( int32_t poolIndex ) {
	return TakeRecordByIndex( suborders, freeSuborders, poolIndex );
}

UnitSuborder *OrderPool::GetSuborder( int32_t poolIndex ) const { return RecordAt( suborders, poolIndex ); }

// Counts only the half that belongs to this pool's kind.
uint32_t OrderPool::GetFreeCount() const {
	return kind == ORDERS ? freeOrders.GetCount() : freeSuborders.GetCount();
}

// Sorts the free list by index without touching records in use. A list holding 7, 2, 5 becomes 2,
// 5, 7; a record that is not on it stays off.
template <class T>
static void RelinkRecords( T *records, Q_List<T> &freeList ) {
	if ( records == nullptr ) {
		return;
	}
	// The free records have to be noted before Init empties the list, because nothing in the
	// record itself says whether it is free.
	std::vector<bool> isFree( ORDER_POOL_SIZE, false );
	for ( typename Q_List<T>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		isFree[n->data->poolIndex] = true;
	}
	freeList.Init( ORDER_POOL_SIZE, 0 );
	for ( int32_t i = 0; i < ORDER_POOL_SIZE; i++ ) {
		if ( isFree[i] ) {
			freeList.Append( &records[i] );
		}
	}
}

/*
================
OrderPool::RelinkFreeList

Freeing appends to the tail, so the free list's order is the history of the last level; a new level starts
from index order on every machine.
================
*/
void OrderPool::RelinkFreeList() {
	if ( kind == ORDERS ) {
		RelinkRecords( orders, freeOrders );
	} else {
		RelinkRecords( suborders, freeSuborders );
	}
}

// Hashes the count and then the indexes in list order, so the lists 3, 5 and 5, 3 give different
// input although the same records are free. The order has to agree between machines: AllocRecord
// takes the head, and a different head gives the next order a different poolIndex.
void OrderPool::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( GetFreeCount() );
	if ( kind == ORDERS ) {
		for ( Q_List<UnitOrder>::Node *n = freeOrders.GetHeadNode(); n != nullptr; n = n->next ) {
			hash.AddI32( n->data->poolIndex );
		}
	} else {
		for ( Q_List<UnitSuborder>::Node *n = freeSuborders.GetHeadNode(); n != nullptr; n = n->next ) {
			hash.AddI32( n->data->poolIndex );
		}
	}
}

/*
================
OrderPool::StartOrder

A fresh record of type with cleared data; null when the pool is empty.
================
*/
UnitOrder *OrderPool::StartOrder( int32_t type ) {
	UnitOrder *order = AllocOrder();
	if ( order == nullptr ) {
		return nullptr;
	}
	// The type is in place before an issuer writes its data, and the cleared data means that a
	// field the issuer does not set reads as zero rather than as a leftover of the record's last
	// use.
	order->type = type;
	order->phase = 0;
	std::memset( order->data, 0, sizeof( order->data ) );
	return order;
}

/*
================
OrderPool::IsRepeat

Mode 1, a current order of the same type issued at most 2000 ms before, and the test of the issuer.
================
*/
bool OrderPool::IsRepeat( const UnitOrder *order, int32_t mode, int32_t test ) const {
	// Queued orders and orders pushed to the front are never repeats; only a replacing one can be.
	if ( mode != ISSUE_REPLACE || test == REPEAT_NONE ) {
		return false;
	}
	UnitState *state = order->unitState;
	UnitOrder *current = state != nullptr ? state->GetCurrentOrder() : nullptr;
	// Equal types also make the comparisons below meaningful, since both records then use the same
	// data fields.
	if ( current == nullptr || current->type != order->type ) {
		return false;
	}
	// The limit itself still counts: 2000 ms apart is a repeat, 2001 ms is not.
	if ( GameClock::TimeDifference( current->issueTime, order->issueTime ) > 2000u ) {
		return false;
	}
	switch ( test ) {
		case REPEAT_POSITION: {
			const float dx = current->GetDataX() - order->GetDataX();
			const float dy = current->GetDataY() - order->GetDataY();
			// The distance is compared squared and without z. An offset of 0.6 and 0.8 gives 1.0
			// and is a repeat; 1.0 and 0.5 gives 1.25 and is a new order.
			return dx * dx + dy * dy <= 1.0f;
		}
		case REPEAT_PLACEMENT: {
			const float dx = current->GetDataX() - order->GetDataX();
			const float dy = current->GetDataY() - order->GetDataY();
			// The type has to match as well, so a different building chosen for the same spot
			// replaces the first. An order to work on an existing building carries type -1 and can
			// never match a placement, whose type is 0 to 41.
			return dx * dx + dy * dy <= 1.0f && current->GetDataBuildingType() == order->GetDataBuildingType();
		}
		case REPEAT_BUILDING:
			return current->GetDataBuildingID() == order->GetDataBuildingID();
		case REPEAT_OBJECT:
			return current->GetDataObjectID() == order->GetDataObjectID();
		case REPEAT_UNIT:
			return current->GetDataUnitID() == order->GetDataUnitID();
		case REPEAT_BUILDING1:
			return current->GetDataBuildingID1() == order->GetDataBuildingID1();
		case REPEAT_OBJECT1:
			return current->GetDataObjectID1() == order->GetDataObjectID1();
		default:
			return false;
	}
}

/*
================
OrderPool::SubmitOrder

Hands the record to its queue by mode; a refused record or an unknown mode returns it to the pool.
================
*/
void OrderPool::SubmitOrder( UnitOrder *order, int32_t mode ) {
	// After this call the record belongs to the unit's state or is back in the pool, so an issuer
	// must not use it any more.
	UnitState *state = order->unitState;
	bool	   taken = false;
	if ( state != nullptr ) {
		switch ( mode ) {
			case ISSUE_QUEUE:
				taken = state->QueueOrder( order );
				break;
			case ISSUE_REPLACE:
				taken = state->ReplaceOrders( order );
				break;
			case ISSUE_FRONT:
				taken = state->PushOrderFront( order );
				break;
			default:
				break;
		}
	}
	// This one place covers a unit without a state, an unknown mode and a queue that refused the
	// record; without the release the pool would shrink by one each time.
	if ( !taken ) {
		FreeOrder( order );
	}
}

namespace {

// The common issue sequence: repeat test, effects after it, queue by mode.
struct IssueSteps {
	// The field repeat names the test for IsRepeat, and marksAfter asks for the position marks to
	// be released once the order is known not to be a repeat. The defaults do neither.
	int32_t repeat = REPEAT_NONE;
	bool	marksAfter = false;
};

} // namespace

// Ends an order issuer and must follow Init, since it reads the record's unit and unitState. A
// repeat aborts the current order and replaces it with the new one, keeping the position marks;
// otherwise the marks go if asked and SubmitOrder takes over. The return inside the macro leaves
// the issuer itself. Callers wrap IssueSteps in parentheses because the comma between its braces
// would otherwise split the macro argument.
#define ISSUE_FINISH( order, mode, steps )                 \
	do {                                                   \
		if ( IsRepeat( order, mode, ( steps ).repeat ) ) { \
			( order )->unitState->AbortCurrentOrder( 1 );  \
			( order )->unitState->ReplaceOrders( order );  \
			return;                                        \
		}                                                  \
		if ( ( steps ).marksAfter ) {                      \
			ReleasePositionMarks( ( order )->unit );       \
		}                                                  \
		SubmitOrder( order, mode );                        \
	} while ( 0 )

/*
================
OrderPool::IssueIdle
================
*/
void OrderPool::IssueIdle( Unit *unit ) {
	// Takes no mode: idling replaces whatever the unit was doing. It skips the repeat test and
	// leaves the position marks as they are.
	UnitOrder *order = StartOrder( UNITORDER_IDLE );
	if ( order == nullptr ) {
		return;
	}
	order->Init( unit, false, false, false );
	// Init has run by now, so a null state means the unit has none to queue on, and the record is
	// returned here because SubmitOrder is not used.
	if ( order->unitState == nullptr ) {
		FreeOrder( order );
		return;
	}
	order->unitState->ReplaceOrders( order );
}

// Same path as IssueIdle with its own order type, so the code that processes orders can tell the
// two apart.
void OrderPool::IssueSpawnedIdle( Unit *unit ) {
	UnitOrder *order = StartOrder( UNITORDER_SPAWNED_IDLE );
	if ( order == nullptr ) {
		return;
	}
	order->Init( unit, false, false, false );
	if ( order->unitState == nullptr ) {
		FreeOrder( order );
		return;
	}
	order->unitState->ReplaceOrders( order );
}

void OrderPool::IssueGuardTarget( Unit *unit, int32_t kindOfTarget, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_GUARD_TARGET );
	if ( order == nullptr ) {
		return;
	}
	// Every kind other than 0 is stored as 1. The overloads below pass 0 for a unit and 1 for a
	// building, which says how the handle has to be resolved later.
	order->SetDataBaseObjectType( kindOfTarget == 0 ? 0 : 1 );
	order->SetDataBaseObjectID( target );
	order->Init( unit, ignore, running, isScripted );
	// Guard orders have no repeat test, so issuing the same one twice replaces the first in the
	// normal way, and the marks are released each time.
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_NONE, true } ) );
}

void OrderPool::IssueGuardTarget( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueGuardTarget( unit, 0, UnitHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueGuardTarget( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueGuardTarget( unit, 1, BuildingHandle( target ), ignore, running, mode, isScripted );
}

namespace {

void SetPoint( UnitOrder *order, float x, float y, float z ) {
	order->SetDataX( x );
	order->SetDataY( y );
	order->SetDataZ( z );
}

} // namespace

void OrderPool::IssueGuardLocation( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// The point is checked before a record is taken, so a rejected one costs the pool nothing. The
	// parameters are copies that the call clamps in place, so the order stores the clamped point.
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_GUARD_LOCATION );
	if ( order == nullptr ) {
		return;
	}
	SetPoint( order, x, y, z );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_NONE, true } ) );
}

void OrderPool::IssueGuardLocation( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueGuardLocation( unit, p.x, p.y, p.z, ignore, running, mode, isScripted );
}

void OrderPool::IssueMoveTo( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_MOVE );
	if ( order == nullptr ) {
		return;
	}
	SetPoint( order, x, y, z );
	order->Init( unit, ignore, running, isScripted );
	// A second move to within one unit of the first inside two seconds is a repeat, and the marks
	// then stay; a move elsewhere releases them before it is submitted.
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_POSITION, true } ) );
}

void OrderPool::IssueMove( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueMoveTo( unit, p.x, p.y, p.z, ignore, running, mode, isScripted );
}

void OrderPool::IssueAttackBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_ATTACK_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBuildingID( target );
	order->Init( unit, ignore, running, isScripted );
	// Attack orders do not ask for the position marks to be released; the repeat test compares the
	// stored building handles.
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_BUILDING, false } ) );
}

void OrderPool::IssueAttackBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueAttackBuilding( unit, BuildingHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueAttackObject( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_ATTACK_OBJECT );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataObjectID( target );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_OBJECT, false } ) );
}

void OrderPool::IssueAttackObject( Unit *unit, Object *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueAttackObject( unit, ObjectHandle( target ), ignore, running, mode, isScripted );
}

/*
================
OrderPool::IssueAttackUnit

Stores the target's position at issue; a handle that no longer resolves issues nothing.
================
*/
void OrderPool::IssueAttackUnit( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	Unit *victim = g_OrderUnits->GetUnitByHandle( target );
	if ( victim == nullptr ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_ATTACK_UNIT );
	if ( order == nullptr ) {
		return;
	}
	Q_Vector position;
	g_OrderUnits->GetPosition( victim, position );
	// Only x and y are stored; z stays zero from StartOrder. The position is a snapshot taken at
	// issue, not a link to the moving target.
	order->SetDataUnitID( target );
	order->SetDataX( position.x );
	order->SetDataY( position.y );
	order->Init( unit, ignore, running, isScripted );
	// Copied after Init so that the data carries the same issue time that IsRepeat compares.
	order->SetDataTime( order->issueTime );
	// The test uses the stored positions rather than the handles: if the target has moved more
	// than one unit since the last attack order, the new one counts as a fresh order.
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_POSITION, false } ) );
}

void OrderPool::IssueAttackUnit( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueAttackUnit( unit, UnitHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueAttackGround( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// The point comes in as a constant reference, so x and y are copied for TakeGroundPoint to
	// clamp; z is only checked and is stored as given.
	float x = p.x, y = p.y;
	if ( !TakeGroundPoint( x, y, p.z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_ATTACK_GROUND );
	if ( order == nullptr ) {
		return;
	}
	SetPoint( order, x, y, p.z );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_POSITION, false } ) );
}

void OrderPool::IssueGarrisonBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_GARRISON_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBuildingID( target );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_BUILDING, false } ) );
}

void OrderPool::IssueGarrisonBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueGarrisonBuilding( unit, BuildingHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueConstructBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_CONSTRUCT_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBuildingID( target );
	// The type -1 says that the building already exists and is named by its handle.
	// IssueConstructBuildingAt does the reverse, with NO_HANDLE and a type from 0 to 41, so one
	// order type serves both.
	order->SetDataBuildingType( -1 );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_BUILDING, false } ) );
}

void OrderPool::IssueConstructBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueConstructBuilding( unit, BuildingHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueConstructBuildingAt( Unit *unit, int32_t buildingType, const Q_Matrix &placement, bool ignore, bool running, int32_t mode,
										  bool isScripted ) {
	// The type is range-checked here because it later indexes tables, and the placement has to lie
	// within the ground instead of being moved onto it.
	if ( buildingType < 0 || buildingType >= NUM_PLACEABLE_BUILDING_TYPES || !IsPlacementOnGround( placement ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_CONSTRUCT_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBuildingID( NO_HANDLE );
	order->SetDataBuildingType( buildingType );
	order->SetDataMatrix( placement );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_PLACEMENT, false } ) );
}

void OrderPool::IssueHarvestBuilding( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_HARVEST );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBuildingID1( target );
	// These fields have to be set to NO_HANDLE explicitly: StartOrder clears the data to zero, and
	// zero is not the value that means none.
	order->SetDataBuildingID2( NO_HANDLE );
	order->SetDataObjectID( NO_HANDLE );
	order->phase = 0;
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_BUILDING1, false } ) );
}

void OrderPool::IssueHarvestBuilding( Unit *unit, Building *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueHarvestBuilding( unit, BuildingHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueMineSupplies( Unit *unit, uint32_t source, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_MINE_SUPPLIES );
	if ( order == nullptr ) {
		return;
	}
	// The source goes into the first object field, which REPEAT_OBJECT1 compares; the second
	// object and the building are still open and get NO_HANDLE.
	order->SetDataObjectID1( source );
	order->SetDataObjectID2( NO_HANDLE );
	order->SetDataBuildingID2( NO_HANDLE );
	order->phase = 0;
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_OBJECT1, false } ) );
}

void OrderPool::IssueMineSupplies( Unit *unit, Object *source, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueMineSupplies( unit, ObjectHandle( source ), ignore, running, mode, isScripted );
}

void OrderPool::IssueMineSuppliesAtBuilding( Unit *unit, Building *building, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// Tested before a record is taken, since the building has to be asked for the object under it.
	if ( building == nullptr || g_OrderBuildings == nullptr ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_MINE_SUPPLIES );
	if ( order == nullptr ) {
		return;
	}
	// The order targets the map object below the building, not the building itself. A building
	// that stands on none yields -1, which is stored as NO_HANDLE.
	order->SetDataObjectID1( g_OrderBuildings->GetObjectUnder( building ) );
	order->SetDataObjectID2( NO_HANDLE );
	order->SetDataBuildingID2( NO_HANDLE );
	order->phase = 0;
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_NONE, false } ) );
}

void OrderPool::IssueMineSuppliesAtBuilding( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueMineSuppliesAtBuilding( unit, g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( building ) : nullptr, ignore, running, mode,
								 isScripted );
}

void OrderPool::IssueBombard( Unit *unit, float x, float y, float radius, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// The radius is passed in the place of z, so that it gets the same test for a finite value; it
	// is not clamped, and its sign is not checked.
	if ( !TakeGroundPoint( x, y, radius ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_BOMBARD );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataX( x );
	order->SetDataY( y );
	order->SetDataRadius( radius );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_NONE, false } ) );
}

void OrderPool::IssueBombard( Unit *unit, const Q_Vector &p, float radius, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueBombard( unit, p.x, p.y, radius, ignore, running, mode, isScripted );
}

namespace {

// A unit that is missing, dead, incapacitated or released is no target for a rescue.
bool IsRescuable( uint32_t handle ) {
	// Used before a record is taken, so a command on a target that cannot be rescued issues
	// nothing and leaves the unit's current orders alone.
	Unit *target = g_OrderUnits->GetUnitByHandle( handle );
	if ( target == nullptr ) {
		return false;
	}
	UnitState *state = GetUnitState( target );
	return state != nullptr && state->unit != nullptr && !state->IsDead() && !state->IsIncapacitated();
}

} // namespace

void OrderPool::IssueHatchEggSac( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( !IsRescuable( target ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_HATCH_EGG_SAC );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataUnitID( target );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_UNIT, false } ) );
}

void OrderPool::IssueHatchEggSac( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueHatchEggSac( unit, UnitHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueFreeFromWeb( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( !IsRescuable( target ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_FREE_FROM_WEB );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataUnitID( target );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_UNIT, false } ) );
}

void OrderPool::IssueFreeFromWeb( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueFreeFromWeb( unit, UnitHandle( target ), ignore, running, mode, isScripted );
}

/*
================
OrderPool::IssuePatrol

Mode 1 (or any mode on an empty route) starts a patrol between the point and the start; modes 0 and 2 add
the point to the loop before the start.
================
*/
void OrderPool::IssuePatrol( Unit *unit, float x, float y, float z, bool running, int32_t mode, bool isScripted ) {
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	// The marks are released for each accepted point, also when it only extends a route the unit
	// already walks.
	ReleasePositionMarks( unit );
	Q_ValueList<Q_Vector> *route = g_OrderUnits->GetPatrolRoute( unit );
	if ( route == nullptr ) {
		return;
	}
	// With no route there is no start point to insert before, so queue and front turn into a
	// replacement. This also guarantees that the tail node read further down exists.
	if ( route->IsEmpty() ) {
		mode = ISSUE_REPLACE;
	}
	const Q_Vector point( x, y, z );
	if ( mode == ISSUE_REPLACE ) {
		UnitOrder *order = StartOrder( UNITORDER_PATROL );
		if ( order == nullptr ) {
			return;
		}
		// Patrols carry a fixed false for the ignore flag; the overload below drops its own
		// argument for it.
		order->Init( unit, false, running, isScripted );
		SetPoint( order, x, y, z );
		if ( order->unitState == nullptr ) {
			FreeOrder( order );
			return;
		}
		// The route is rebuilt only after an order was obtained and handed over, so an empty pool
		// or a unit without a state leaves the old route intact.
		order->unitState->ReplaceOrders( order );
		route->Clear();
		// The new point goes first and the cursor is set on it, so the unit heads there before it
		// returns to where it stands now. The route then reads point, start.
		g_OrderUnits->SetPatrolCursor( unit, route->Append( point ) );
		Q_Vector start;
		g_OrderUnits->GetPosition( unit, start );
		route->Append( start );
		return;
	}
	if ( mode == ISSUE_QUEUE || mode == ISSUE_FRONT ) {
		// The last node is always the start of the patrol. Adding B to the route A, start removes
		// the start, appends B and appends the start again, which gives A, B, start. No new order
		// is issued; the running patrol finds the longer route.
		Q_ValueList<Q_Vector>::Node *last = route->GetTailNode();
		// Copied by value, because the node is removed before the point is appended again.
		const Q_Vector				 start = last->data;
		const bool					 cursorOnLast = route->GetCursor() == last;
		route->RemoveNode( last );
		route->Append( point );
		Q_ValueList<Q_Vector>::Node *again = route->Append( start );
		// Removing the node takes away what the cursor stood on, so a unit on its way back to the
		// start is pointed at the new node for the same point.
		if ( cursorOnLast ) {
			g_OrderUnits->SetPatrolCursor( unit, again );
		}
	}
}

void OrderPool::IssuePatrol( Unit *unit, const Q_Vector &p, bool, bool running, int32_t mode, bool isScripted ) {
	IssuePatrol( unit, p.x, p.y, p.z, running, mode, isScripted );
}

namespace {

// Leaves the destination mark in place, unlike ReleasePositionMarks.
void ReleaseSpotMarks( Unit *unit ) {
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ReleaseBuildingSpotMark( unit );
}

// Battle gear on a target: marks released and suborders aborted before the repeat test.
void PrepareGearTarget( UnitOrder *order ) {
	// Reads the unit and its state from the record, so Init has to come first. The suborders are
	// aborted in every mode, also when the gear order itself is only queued behind others.
	ReleaseSpotMarks( order->unit );
	if ( order->unitState != nullptr ) {
		order->unitState->AbortAllSuborders( 1 );
	}
}

} // namespace

void OrderPool::IssueBattleGearActivate( Unit *unit, int32_t gear, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_ACTIVATE );
	if ( order == nullptr ) {
		return;
	}
	// The two orders that switch gear on and off release the spot marks but leave the running
	// suborders to the queue. They go straight to SubmitOrder, so a quick second command is not
	// treated as a repeat.
	order->SetDataBattleGear( gear );
	order->Init( unit, false, false, isScripted );
	ReleaseSpotMarks( unit );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearDeactivate( Unit *unit, int32_t gear, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_DEACTIVATE );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBattleGear( gear );
	order->Init( unit, false, false, isScripted );
	ReleaseSpotMarks( unit );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearTargetUnit( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_TARGET_UNIT );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBattleGear( gear );
	order->SetDataUnitID( target );
	order->Init( unit, ignore, running, isScripted );
	// The four gear orders with a target all run this step between Init and submission. If the
	// queue then refuses the record, the marks and suborders are gone all the same.
	PrepareGearTarget( order );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearTargetUnit( Unit *unit, Unit *target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueBattleGearTargetUnit( unit, UnitHandle( target ), gear, ignore, running, mode, isScripted );
}

void OrderPool::IssueBattleGearTargetBuilding( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode,
											   bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_TARGET_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBattleGear( gear );
	order->SetDataBuildingID( target );
	order->Init( unit, ignore, running, isScripted );
	PrepareGearTarget( order );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearTargetBuilding( Unit *unit, Building *target, int32_t gear, bool ignore, bool running, int32_t mode,
											   bool isScripted ) {
	IssueBattleGearTargetBuilding( unit, BuildingHandle( target ), gear, ignore, running, mode, isScripted );
}

void OrderPool::IssueBattleGearTargetObject( Unit *unit, uint32_t target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_TARGET_OBJECT );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBattleGear( gear );
	order->SetDataObjectID( target );
	order->Init( unit, ignore, running, isScripted );
	PrepareGearTarget( order );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearTargetObject( Unit *unit, Object *target, int32_t gear, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueBattleGearTargetObject( unit, ObjectHandle( target ), gear, ignore, running, mode, isScripted );
}

void OrderPool::IssueBattleGearTargetLocation( Unit *unit, float x, float y, float z, int32_t gear, bool ignore, bool running, int32_t mode,
											   bool isScripted ) {
	// A bad point returns before PrepareGearTarget, so the unit's marks and suborders are left
	// untouched.
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_BATTLE_GEAR_TARGET_LOCATION );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataBattleGear( gear );
	SetPoint( order, x, y, z );
	order->Init( unit, ignore, running, isScripted );
	PrepareGearTarget( order );
	SubmitOrder( order, mode );
}

void OrderPool::IssueBattleGearTargetLocation( Unit *unit, const Q_Vector &p, int32_t gear, bool ignore, bool running, int32_t mode,
											   bool isScripted ) {
	IssueBattleGearTargetLocation( unit, p.x, p.y, p.z, gear, ignore, running, mode, isScripted );
}

void OrderPool::IssueHealUnit( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_HEAL_UNIT );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataUnitID( target );
	order->Init( unit, ignore, running, isScripted );
	// Healing the same unit again within two seconds is a repeat by handle, wherever the target
	// has moved in the meantime, unlike the position test for attacks on units.
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_UNIT, false } ) );
}

void OrderPool::IssueHealUnit( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueHealUnit( unit, UnitHandle( target ), ignore, running, mode, isScripted );
}

// The group number is accepted but not stored; apart from the order type the steps are those of
// IssueMoveTo.
void OrderPool::IssueGroupMove( Unit *unit, uint32_t, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_GROUP_MOVE );
	if ( order == nullptr ) {
		return;
	}
	SetPoint( order, x, y, z );
	order->Init( unit, ignore, running, isScripted );
	ISSUE_FINISH( order, mode, ( IssueSteps{ REPEAT_POSITION, true } ) );
}

void OrderPool::IssueGroupMove( Unit *unit, uint32_t group, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueGroupMove( unit, group, p.x, p.y, p.z, ignore, running, mode, isScripted );
}

void OrderPool::IssueRamAttack( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// A target that is no longer alive is turned away before a record is taken. There is no repeat
	// test, so every accepted ram command goes through SubmitOrder.
	if ( !g_OrderUnits->IsObjectAlive( target ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_RAM_ATTACK );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataObjectID( target );
	order->Init( unit, ignore, running, isScripted );
	SubmitOrder( order, mode );
}

void OrderPool::IssueRamAttack( Unit *unit, Object *target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	// Stops here so that a missing object is not looked up as NO_HANDLE.
	if ( target == nullptr ) {
		return;
	}
	IssueRamAttack( unit, ObjectHandle( target ), ignore, running, mode, isScripted );
}

void OrderPool::IssueExitBuilding( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( !TakeGroundPoint( x, y, z ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_EXIT_BUILDING );
	if ( order == nullptr ) {
		return;
	}
	SetPoint( order, x, y, z );
	order->Init( unit, ignore, running, isScripted );
	// The old path and the marks belong to what the unit did before, so they are dropped before
	// the exit order is queued. This happens in every mode and without a repeat test.
	g_OrderUnits->ClearPath( unit );
	ReleasePositionMarks( unit );
	SubmitOrder( order, mode );
}

void OrderPool::IssueExitBuilding( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted ) {
	IssueExitBuilding( unit, p.x, p.y, p.z, ignore, running, mode, isScripted );
}

/*
================
OrderPool::StartSuborder
================
*/
UnitSuborder *OrderPool::StartSuborder( int32_t type ) {
	// Like StartOrder, but for the other record type: the data is cleared so that fields an issuer
	// leaves out read as zero.
	UnitSuborder *sub = AllocSuborder();
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->type = type;
	std::memset( sub->data, 0, sizeof( sub->data ) );
	return sub;
}

// Returns true when the unit's state has taken the record and false when it went back to the pool.
// Callers turn false into null, so they never pass on a pointer to a freed record.
bool OrderPool::SubmitSuborder( UnitSuborder *sub, int32_t mode ) {
	UnitState *state = sub->unitState;
	// The modes run from queue at 0 through replace at 1 to front at 2, so this range test leaves
	// only those three for the branches below.
	if ( state == nullptr || mode < ISSUE_QUEUE || mode > ISSUE_FRONT ) {
		FreeOrder( sub );
		return false;
	}
	if ( mode == ISSUE_QUEUE ) {
		state->QueueSuborder( sub );
	} else if ( mode == ISSUE_REPLACE ) {
		state->ReplaceSuborders( sub );
	} else {
		state->PushSuborderFront( sub );
	}
	return true;
}

// The last argument is the pool index of the order the suborder works for; SetRun uses it to find
// the suborders of one order.
UnitSuborder *OrderPool::IssueSuborder( int32_t type, Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	UnitSuborder *sub = StartSuborder( type );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

UnitSuborder *OrderPool::IssueIdleSuborder( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	return IssueSuborder( UNITSUBORDER_IDLE, unit, ignore, running, mode, isScripted, order );
}

// Declares sub in the calling function and returns null from there when the pool is empty, so it
// fits only functions that return a pointer, once in each scope. Data setters go between this and
// SUBORDER_END.
#define SUBORDER_BEGIN( subType )                 \
	UnitSuborder *sub = StartSuborder( subType ); \
	if ( sub == nullptr ) {                       \
		return nullptr;                           \
	}

// Relies on the caller's parameters being named unit, ignore, running, isScripted, order and mode.
// It ends in a return, so nothing after it runs, and steps such as releasing marks have to come
// before it.
#define SUBORDER_END()                                     \
	sub->Init( unit, ignore, running, isScripted, order ); \
	return SubmitSuborder( sub, mode ) ? sub : nullptr

UnitSuborder *OrderPool::IssueMoveSuborder( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	return IssueMoveSuborderTo( unit, p.x, p.y, p.z, ignore, running, mode, isScripted, order );
}

UnitSuborder *OrderPool::IssueGuardTargetSuborder( Unit *unit, int32_t kindOfTarget, uint32_t target, bool ignore, bool running, int32_t mode,
												   bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_GUARD_TARGET );
	// The kind is stored as given, without the mapping to 0 or 1 that the order issuer applies.
	sub->SetDataBaseObjectType( kindOfTarget );
	sub->SetDataBaseObjectID( target );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueGuardLocationSuborder( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted,
													 int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_GUARD_LOCATION );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	SUBORDER_END();
}

/*
================
OrderPool::IssuePursueUnitSuborder

In front it first makes room: a current pursuit is aborted, a current move into range is aborted with
whatever becomes current after it. The spot marks are released; the computer opponent is told.
================
*/
UnitSuborder *OrderPool::IssuePursueUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted,
												  int32_t order ) {
	// The state is needed before a record is taken, because making room in front looks at the
	// current suborder.
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return nullptr;
	}
	if ( mode == ISSUE_FRONT ) {
		const int32_t current = state->GetCurrentSuborderType();
		if ( current == UNITSUBORDER_PURSUE_UNIT ) {
			state->AbortCurrentSuborder( 1 );
		} else if ( current == UNITSUBORDER_MOVE_INTO_RANGE_OF_UNIT ) {
			// The second call hits a different suborder: the first removes the move into range,
			// which makes the one behind it current, and that one is aborted as well. Otherwise
			// the earlier chase would still be waiting behind the new pursuit.
			state->AbortCurrentSuborder( 1 );
			state->AbortCurrentSuborder( 1 );
		}
	}
	SUBORDER_BEGIN( UNITSUBORDER_PURSUE_UNIT );
	sub->SetDataUnitID( target );
	sub->Init( unit, ignore, running, isScripted, order );
	// The macro for the end is not used here, because the notification has to wait until the
	// submission has succeeded.
	ReleaseSpotMarks( unit );
	if ( !SubmitSuborder( sub, mode ) ) {
		return nullptr;
	}
	if ( g_OrderServices.notifyPursuitStarted != nullptr ) {
		g_OrderServices.notifyPursuitStarted( unit, target );
	}
	return sub;
}

UnitSuborder *OrderPool::IssuePursueUnitSuborder( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted,
												  int32_t order ) {
	return IssuePursueUnitSuborder( unit, UnitHandle( target ), ignore, running, mode, isScripted, order );
}

/*
================
OrderPool::IssueApproachBuildingSuborder

Releases the attack-spot mark before queuing; the computer opponent hears of it while the building exists.
================
*/
UnitSuborder *OrderPool::IssueApproachBuildingSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted,
														int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_APPROACH_BUILDING );
	sub->SetDataBuildingID( building );
	sub->Init( unit, ignore, running, isScripted, order );
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	if ( !SubmitSuborder( sub, mode ) ) {
		return nullptr;
	}
	// The handle has to resolve for the notice only; the suborder is queued and returned even if
	// the building is already gone.
	if ( g_OrderServices.notifyPursuitStarted != nullptr && g_OrderBuildings != nullptr && g_OrderBuildings->Resolve( building ) != nullptr ) {
		g_OrderServices.notifyPursuitStarted( unit, building );
	}
	return sub;
}

UnitSuborder *OrderPool::IssueApproachBuildingSuborder( Unit *unit, Building *building, bool ignore, bool running, int32_t mode, bool isScripted,
														int32_t order ) {
	// A null building or a missing building interface gives NO_HANDLE, and the suborder is still
	// issued with it.
	const uint32_t handle = building != nullptr && g_OrderBuildings != nullptr ? g_OrderBuildings->GetHandle( building ) : NO_HANDLE;
	return IssueApproachBuildingSuborder( unit, handle, ignore, running, mode, isScripted, order );
}

UnitSuborder *OrderPool::IssueApproachObjectSuborder( Unit *unit, uint32_t object, bool ignore, bool running, int32_t mode, bool isScripted,
													  int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_APPROACH_OBJECT );
	sub->SetDataObjectID( object );
	// Released before Init and submission, because SUBORDER_END returns from the function.
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueAttackObjectSuborder( Unit *unit, uint32_t object, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_ATTACK_OBJECT );
	sub->SetDataObjectID( object );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueAttackObjectSuborder( Unit *unit, Object *object, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													bool isScripted, int32_t order ) {
	return IssueAttackObjectSuborder( unit, ObjectHandle( object ), p, ignore, running, mode, isScripted, order );
}

UnitSuborder *OrderPool::IssueRevealBuildingSiteSuborder( Unit *unit, int32_t buildingType, const Q_Matrix &placement, bool ignore, bool running,
														  int32_t mode, bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_REVEAL_BUILDING_SITE );
	// Stores type and placement unchecked; the range and ground tests are made in
	// IssueConstructBuildingAt when the order itself is issued.
	sub->SetDataBuildingType( buildingType );
	sub->SetDataMatrix( placement );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueActivateObjectSuborder( Unit *unit, uint32_t object, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													  bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_ACTIVATE_OBJECT );
	sub->SetDataObjectID( object );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueAttackUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted,
												  int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_ATTACK_UNIT );
	sub->SetDataUnitID( target );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueAttackBuildingSuborder( Unit *unit, uint32_t building, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													  bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_ATTACK_BUILDING );
	sub->SetDataBuildingID( building );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueAttackGroundSuborder( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted,
													int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_ATTACK_GROUND );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueBombardSuborder( Unit *unit, float x, float y, float radius, bool ignore, bool running, int32_t mode,
											   bool isScripted, int32_t order ) {
	// The only suborder issuer here that tests the unit itself before it takes a record.
	if ( unit == nullptr ) {
		return nullptr;
	}
	SUBORDER_BEGIN( UNITSUBORDER_BOMBARD );
	sub->SetDataX( x );
	sub->SetDataY( y );
	// The point and the radius are stored as given; the clamp in TakeGroundPoint applies where the
	// bombard order is issued.
	sub->SetDataRadius( radius );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueConstructBuildingSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted,
														 int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_CONSTRUCT_BUILDING );
	sub->SetDataBuildingID( building );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueWalkToBuildingPointSuborder( Unit *unit, uint32_t building, const Q_Vector &p, int32_t perimeterPoint,
														   int32_t collisionFlags, bool ignore, bool running, int32_t mode, bool isScripted,
														   int32_t order ) {
	// The path is dropped so that the unit does not follow one laid to an earlier goal. This runs
	// before the pool is asked, so the path is gone even when no suborder results.
	g_OrderUnits->ClearPath( unit );
	SUBORDER_BEGIN( UNITSUBORDER_WALK_TO_BUILDING_POINT );
	sub->SetDataBuildingID( building );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	// The perimeter index travels with the point, so that whoever processes the suborder knows
	// which place at the building the coordinates stand for.
	sub->SetDataPerimeterPointIndex( perimeterPoint );
	sub->SetDataCollisionFlags( collisionFlags );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueHealUnitSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted,
												int32_t order ) {
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return nullptr;
	}
	// Makes room the way the pursuit does: a current heal is aborted, and a move into heal range
	// goes together with the suborder that becomes current after it. Other modes leave the current
	// suborder to the queue.
	if ( mode == ISSUE_FRONT ) {
		const int32_t current = state->GetCurrentSuborderType();
		if ( current == UNITSUBORDER_HEAL_UNIT ) {
			state->AbortCurrentSuborder( 1 );
		} else if ( current == UNITSUBORDER_MOVE_INTO_HEAL_RANGE ) {
			state->AbortCurrentSuborder( 1 );
			state->AbortCurrentSuborder( 1 );
		}
	}
	// Released before a record is requested, so the marks are gone even when the pool is empty;
	// the pursuit releases them only once it has a record.
	ReleaseSpotMarks( unit );
	SUBORDER_BEGIN( UNITSUBORDER_HEAL_UNIT );
	sub->SetDataUnitID( target );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueHealUnitSuborder( Unit *unit, Unit *target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	return IssueHealUnitSuborder( unit, UnitHandle( target ), ignore, running, mode, isScripted, order );
}

UnitSuborder *OrderPool::IssueHealSuborder( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_HEAL );
	sub->SetDataUnitID( target );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueWalkTowardUnitSuborder( Unit *unit, uint32_t target, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													  bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_WALK_TOWARD_UNIT );
	sub->SetDataUnitID( target );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	SUBORDER_END();
}

UnitSuborder *OrderPool::IssueMoveIntoRangeSuborder( Unit *unit, uint32_t target, float x, float y, float minRadius, float maxRadius, bool ignore,
													 bool running, int32_t mode, bool isScripted, int32_t order ) {
	SUBORDER_BEGIN( UNITSUBORDER_MOVE_INTO_RANGE_OF_UNIT );
	sub->SetDataUnitID( target );
	sub->SetDataX( x );
	sub->SetDataY( y );
	// The two radii bound the wanted distance to the target. Only x and y come in, so z stays
	// zero.
	sub->SetDataMinRadius( minRadius );
	sub->SetDataMaxRadius( maxRadius );
	SUBORDER_END();
}

/*
================
OrderPool::SetRun

The run command on the current (or last) order and the suborders issued for it.
================
*/
void OrderPool::SetRun( Unit *unit, bool running, bool last ) {
	// Changes the running commands in place and takes no new record, so the queue and the path are
	// left as they are.
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return;
	}
	// The tail is the order issued last to the queue, which lets the run flag reach a command that
	// is still waiting.
	UnitOrder *order = last ? state->GetTailOrder() : state->GetCurrentOrder();
	if ( order == nullptr ) {
		return;
	}
	order->SetRun( running );
	for ( Q_List<UnitSuborder>::Node *n = state->suborders.GetHeadNode(); n != nullptr; n = n->next ) {
		// Suborders are matched by the pool index of their order, since the list can hold some
		// from other orders. For an order with index 12 and suborders marked 12, 12 and 7, the
		// first two change and the third keeps its pace.
		if ( n->data->orderIndex == order->poolIndex ) {
			n->data->SetRun( running );
		}
	}
}
