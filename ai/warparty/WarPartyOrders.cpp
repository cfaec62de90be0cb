/*
 * Steers a launched war party through two lists of pooled records: orders say what the party is to
 * do, and tasks turn the head order into orders for single units. An issuer takes a record from a
 * global pool, binds it to the party, fills its parameters and hands it to the party's queue,
 * which holds it until it goes back to the pool. Launch must come first: it opens the queue and
 * lays down the Idle order that later inserts keep last. Update then runs the head order, which
 * may issue tasks, and after it the head tasks, which read the members' unit orders to tell when
 * they are done.
 */
#include "ai/warparty/WarPartyOrders.h"

#include <cmath>
#include <cstdint>

#include "ai/ComputerPlayer.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarParty.h"
#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "pathing/GroupMove.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

// Order kinds and task kinds are separate sets of constants, and isTask tells a record which set
// its kind belongs to. A record must therefore go back to the pool it came from; Release ignores
// it in the other one.
WarPartyRecordPool g_WarPartyOrderPool( false );
WarPartyRecordPool g_WarPartyTaskPool( true );

namespace {


float Distance3D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return std::sqrt( dx * dx + dy * dy + dz * dz );
}

Q_Vector PositionOf( const Unit &u ) {
	Q_Vector p;
	u.GetPosition( p );
	return p;
}

// A member should approach the point: a path, at least 5.0 away, and a clear spot there brings it nearer.
bool ShouldApproach( Unit &u, const Q_Vector &target ) {
	// Example: a unit 20 from the target with a clear spot 10 from it approaches (10 + 3 < 20);
	// with the nearest clear spot at 18 it stays (18 + 3 > 20). Without that margin, members
	// crowded round a point would be sent again and again for no gain, and Converge and Regroup
	// orders would not finish.
	const Q_Vector at = PositionOf( u );
	if ( !WarPartyUnitPathExists( u, target ) ) {
		return false;
	}
	const float distance = Distance3D( at, target );
	if ( distance < 5.0f ) {
		return false;
	}
	Q_Vector clear;
	if ( !FindClearPositionWithFilter( target, u.GetRadius(), clear, 35.0f, u.pathRequest.passMask, static_cast<int32_t>( u.GetSlot() ),
									   39, true, true, nullptr ) ) {
		return false;
	}
	return Distance3D( clear, target ) + 3.0f < distance;
}

// True when the unit holds an order of the type anywhere in its list. A null destination accepts
// the first one found; otherwise the order's own coordinates must practically equal the given
// point, so a move to another place does not count.
bool HasOrderMatching( Unit &u, int32_t type, const Q_Vector *destination ) {
	UnitState *state = GetUnitState( &u );
	if ( state == nullptr ) {
		return false;
	}
	Q_List<UnitOrder>::Node *it = nullptr;
	for ( UnitOrder *o = state->FindFirstOrderOfType( type, &it ); o != nullptr; o = state->FindNextOrderOfType( type, &it ) ) {
		if ( destination == nullptr ) {
			return true;
		}
		const Q_Vector d( o->GetDataX(), o->GetDataY(), o->GetDataZ(), 1.0f );
		if ( d.IsNear( *destination, 1e-8f ) ) {
			return true;
		}
	}
	return false;
}

// The guarded object is gone (unit missing, dead or incapacitated; building or object missing or dead).
bool IsGuardTargetGone( int32_t type, uint32_t handle ) {
	switch ( type ) {
		case 0: {
			Unit *u = g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( handle ) : nullptr;
			return u == nullptr || u->IsDeadOrIncapacitated();
		}
		case 1: {
			Building *b = g_BuildingManager.Resolve( ObjectHandle( handle ) );
			return b == nullptr || b->IsDead();
		}
		case 2: {
			Object *o = g_ObjectManager.Resolve( ObjectHandle( handle ) );
			return o == nullptr || o->IsDead();
		}
		default: return false;
	}
}

// The record is in no list when it is returned, so the caller must pass it to InsertOrder, which
// stores or releases it. Null when the pool is exhausted; the issuers then drop the request.
WarPartyRecord *TakeOrder( WarParty &party, int32_t kind, bool flag1, bool flag2, bool scripted ) {
	WarPartyRecord *r = g_WarPartyOrderPool.Take();
	if ( r == nullptr ) {
		return nullptr;
	}
	// The kind has to be set before any parameter: SetPosition, SetRadius and SetTarget check it
	// and do nothing for a kind that lacks the parameter.
	r->kind = kind;
	r->Bind( party, flag1, flag2, scripted );
	return r;
}

WarPartyRecord *TakeTask( WarParty &party, int32_t kind, bool flag1, bool flag2, bool scripted ) {
	WarPartyRecord *r = g_WarPartyTaskPool.Take();
	if ( r == nullptr ) {
		return nullptr;
	}
	r->kind = kind;
	r->Bind( party, flag1, flag2, scripted );
	return r;
}

// Takes over the task in each case: it is stored, or released when the kind or the mode is out of
// range. Null is accepted, so the result of TakeTask can be passed on unchecked. Unlike orders,
// tasks have no limit on their number here.
void InsertTask( WarParty &party, WarPartyRecord *task, int32_t mode ) {
	if ( task == nullptr ) {
		return;
	}
	if ( task->kind < 0 || task->kind >= NUM_WAR_PARTY_TASK_KINDS ) {
		mode = -1;
	}
	WarPartyOrderQueue &q = party.GetOrderQueue();
	switch ( mode ) {
		case WP_MODE_QUEUE: q.QueueTask( task ); break;
		case WP_MODE_REPLACE: q.ReplaceTasks( task ); break;
		case WP_MODE_FRONT: q.PushTaskFront( task ); break;
		default: g_WarPartyTaskPool.Release( task ); break;
	}
}

} // namespace

// ---- records ----

void WarPartyRecord::Reset() {
	party = nullptr;
	playerSlot = -1;
	partyId = -1;
	queue = nullptr;
	kind = -1;
	flag1 = flag2 = scripted = 0;
	issueTime = 0;
	started = 0;
}

// Leaves kind and params alone. Clearing started makes the next run of the record count as its
// first, which is when most kinds hand out their work.
void WarPartyRecord::Bind( WarParty &p, bool f1, bool f2, bool s ) {
	party = &p;
	playerSlot = p.GetPlayerSlot();
	partyId = static_cast<int32_t>( p.GetId() );
	queue = &p.GetOrderQueue();
	flag1 = f1 ? 1 : 0;
	flag2 = f2 ? 1 : 0;
	scripted = s ? 1 : 0;
	issueTime = g_GameClock.GetGameTime();
	started = 0;
}

// Layout of params: the position takes words 0 to 2 and the radius word 3, while a target takes
// words 0 and 1. No kind has both a position and a target, so the shared words never clash.
bool WarPartyRecord::HasPosition() const {
	if ( isTask ) {
		return kind == WPT_CONVERGE || kind == WPT_GROUP_MOVE || kind == WPT_ATTACK_IN_AREA || kind == WPT_GUARD_POSITION;
	}
	return kind == WPO_CONVERGE || kind == WPO_MOVE || kind == WPO_ATTACK_WITH_FOCUS || kind == WPO_GUARD_POSITION;
}

bool WarPartyRecord::HasRadius() const {
	return isTask ? kind == WPT_ATTACK_IN_AREA : kind == WPO_ATTACK_WITH_FOCUS;
}

bool WarPartyRecord::HasTarget() const {
	return isTask ? kind == WPT_GUARD_TARGET : kind == WPO_GUARD_TARGET;
}

void WarPartyRecord::SetPosition( const Q_Vector &p ) {
	if ( HasPosition() ) {
		// Floats are stored as their bit patterns, so one array of words serves all kinds and can
		// be hashed exactly.
		params[0] = FloatBits( p.x );
		params[1] = FloatBits( p.y );
		params[2] = FloatBits( p.z );
	}
}

Q_Vector WarPartyRecord::GetPosition() const {
	if ( !HasPosition() ) {
		return Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	}
	return Q_Vector( BitsToFloat( params[0] ), BitsToFloat( params[1] ), BitsToFloat( params[2] ), 1.0f );
}

void WarPartyRecord::SetRadius( float r ) {
	if ( HasRadius() ) {
		params[3] = FloatBits( r );
	}
}

float WarPartyRecord::GetRadius() const {
	return HasRadius() ? BitsToFloat( params[3] ) : 0.0f;
}

void WarPartyRecord::SetTarget( int32_t objectType, uint32_t handle ) {
	if ( HasTarget() ) {
		params[0] = static_cast<uint32_t>( objectType );
		params[1] = handle;
	}
}

int32_t WarPartyRecord::GetTargetType() const {
	return HasTarget() ? static_cast<int32_t>( params[0] ) : -1;
}

uint32_t WarPartyRecord::GetTargetHandle() const {
	return HasTarget() ? params[1] : 0xFFFFFFFFu;
}

// Leaves out the party and queue pointers, as addresses can differ between runs of the same game;
// playerSlot and partyId identify the party instead.
void WarPartyRecord::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( index );
	hash.AddI32( playerSlot );
	hash.AddI32( partyId );
	hash.AddI32( kind );
	hash.AddU8( flag1 );
	hash.AddU8( flag2 );
	hash.AddU8( scripted );
	hash.AddU32( issueTime );
	hash.AddU8( started );
	for ( uint32_t p : params ) {
		hash.AddU32( p );
	}
}

// ---- pools ----

bool WarPartyRecordPool::Create() {
	Kill();
	records.resize( NUM_RECORDS );
	for ( uint32_t i = 0; i < NUM_RECORDS; i++ ) {
		records[i].Reset();
		records[i].isTask = holdsTasks;
		records[i].index = static_cast<int32_t>( i );
		freeList.push_back( &records[i] );
	}
	return true;
}

// Records still held by queues become dangling here and must not be read any more.
void WarPartyRecordPool::Kill() {
	freeList.clear();
	records.clear();
	records.shrink_to_fit();
}

// Taken from the front and given back at the back, so which record comes next depends on the whole
// history of takes and releases.
WarPartyRecord *WarPartyRecordPool::Take() {
	if ( freeList.empty() ) {
		return nullptr;
	}
	WarPartyRecord *r = freeList.front();
	freeList.pop_front();
	return r;
}

// A record that is not one of this pool's (the pool was killed meanwhile) is left alone.
void WarPartyRecordPool::Release( WarPartyRecord *record ) {
	// Compared as integers, since ordering pointers that may not belong to the same array is not
	// defined by the language. Nothing is read through the pointer until it is known to lie inside
	// the pool.
	const uintptr_t at = reinterpret_cast<uintptr_t>( record );
	const uintptr_t first = reinterpret_cast<uintptr_t>( records.data() );
	if ( record == nullptr || records.empty() || at < first || at >= first + records.size() * sizeof( WarPartyRecord ) ) {
		return;
	}
	// Reset wipes kind and party, so whoever still holds the pointer can tell the record has gone
	// by its null party. The caller must have unlinked it from its queue and must release it only
	// once.
	record->Reset();
	freeList.push_back( record );
}

// Free-list order, then the bound records in index order.
void WarPartyRecordPool::AddToStateHash( StateHash &hash ) const {
	// The order of the free list is part of the game state: it decides the index of each record
	// taken later, and the queues hash their entries by index.
	hash.AddU32( static_cast<uint32_t>( freeList.size() ) );
	for ( const WarPartyRecord *r : freeList ) {
		hash.AddI32( r->index );
	}
	for ( const WarPartyRecord &r : records ) {
		if ( r.party != nullptr ) {
			r.AddToStateHash( hash );
		}
	}
}

// ---- the queue ----

void WarPartyOrderQueue::Launch( WarParty &p ) {
	owner = p.GetOwner();
	party = &p;
	launchTime = g_GameClock.GetGameTime();
	active = 0;
	IssueWarPartyClearOrders( p );
}

void WarPartyOrderQueue::Clear() {
	// With active at -1, Update returns at once until the next Launch. The owner and party
	// pointers are left as they are.
	active = -1;
	for ( WarPartyOrder *o : orders ) {
		g_WarPartyOrderPool.Release( o );
	}
	orders.clear();
	for ( WarPartyTask *t : tasks ) {
		g_WarPartyTaskPool.Release( t );
	}
	tasks.clear();
	launchTime = 0;
	patrolPoints.clear();
	currentPatrolPoint = -1;
}

// The patrol points live in the queue and not in the Patrol order, so they have to go when that
// order does. Call it before the record is released, because the release wipes the kind tested
// here.
void WarPartyOrderQueue::OrderRemoved( WarPartyOrder &order ) {
	if ( order.kind == WPO_PATROL ) {
		patrolPoints.clear();
		currentPatrolPoint = -1;
	}
}

/*
================
WarPartyOrderQueue::InsertOrder

Modes 0 and 2 are refused at 8 orders. Mode 0 (and a replace with a non-Idle order) needs the terminal order:
without one (a party not launched) the order is refused.
================
*/
bool WarPartyOrderQueue::InsertOrder( WarPartyOrder *order, int32_t mode ) {
	if ( order == nullptr ) {
		return false;
	}
	if ( order->kind < 0 || order->kind >= NUM_WAR_PARTY_ORDER_KINDS ) {
		mode = -1;
	}
	switch ( mode ) {
		case WP_MODE_QUEUE:
			if ( orders.size() >= MAX_ORDERS || orders.empty() ) {
				break;
			}
			// Placed before the last order so that Idle remains the tail: [Move, Idle] plus
			// Converge gives [Move, Converge, Idle]. The limit of 8 counts Idle too.
			orders.insert( orders.end() - 1, order );
			return true;
		case WP_MODE_FRONT:
			if ( orders.size() >= MAX_ORDERS ) {
				break;
			}
			orders.push_front( order );
			return true;
		// Needs no size check, since the replacement empties the queue down to Idle before it
		// inserts.
		case WP_MODE_REPLACE:
			if ( order->kind != WPO_IDLE && orders.empty() ) {
				break;
			}
			ReplaceOrders( order );
			return true;
		default: break;
	}
	// Every refusal ends here with the record back in its pool, so a caller must not touch the
	// order after a false result.
	g_WarPartyOrderPool.Release( order );
	return false;
}

// Swaps everything ahead of Idle for the new order: [Move, Converge, Idle] plus Regroup gives
// [Regroup, Idle]. A new Idle order replaces the old one as well, leaving [Idle] alone. The tasks
// go first because they served the order being dropped.
void WarPartyOrderQueue::ReplaceOrders( WarPartyOrder *order ) {
	ReleaseAllTasks();
	const bool newIdle = order->kind == WPO_IDLE;
	if ( !orders.empty() && orders.front()->kind != WPO_IDLE ) {
		PopHeadOrder( false );
		while ( !orders.empty() && ( newIdle || orders.front()->kind != WPO_IDLE ) ) {
			g_WarPartyOrderPool.Release( orders.front() );
			orders.pop_front();
		}
	}
	if ( newIdle ) {
		// Reached with orders left only when the old Idle was already the head; force is needed
		// because PopHeadOrder otherwise refuses to remove it.
		while ( !orders.empty() ) {
			PopHeadOrder( true );
		}
		orders.push_back( order );
		return;
	}
	if ( orders.empty() ) {
		orders.push_back( order );
		return;
	}
	orders.insert( orders.end() - 1, order );
}

// Without force an Idle head stays, which keeps the tail that InsertOrder depends on.
void WarPartyOrderQueue::PopHeadOrder( bool force ) {
	if ( orders.empty() || ( orders.front()->kind == WPO_IDLE && !force ) ) {
		return;
	}
	WarPartyOrder *head = orders.front();
	orders.pop_front();
	OrderRemoved( *head );
	g_WarPartyOrderPool.Release( head );
}

void WarPartyOrderQueue::ReleaseAllTasks() {
	while ( !tasks.empty() ) {
		g_WarPartyTaskPool.Release( tasks.front() );
		tasks.pop_front();
	}
}

void WarPartyOrderQueue::ReplaceTasks( WarPartyTask *task ) {
	ReleaseAllTasks();
	tasks.push_front( task );
}

// The task that was last stays last: [A, B] plus C gives [A, C, B].
void WarPartyOrderQueue::QueueTask( WarPartyTask *task ) {
	if ( tasks.empty() ) {
		tasks.push_back( task );
		return;
	}
	tasks.insert( tasks.end() - 1, task );
}

void WarPartyOrderQueue::PushTaskFront( WarPartyTask *task ) {
	tasks.push_front( task );
}

// Null means the head task. A task that is not in the list is neither removed nor released. After
// the call the record is reset, so callers must return without reading it again.
void WarPartyOrderQueue::RemoveTask( WarPartyTask *task ) {
	if ( tasks.empty() ) {
		return;
	}
	if ( task == nullptr ) {
		task = tasks.front();
	}
	for ( auto it = tasks.begin(); it != tasks.end(); ++it ) {
		if ( *it == task ) {
			tasks.erase( it );
			g_WarPartyTaskPool.Release( task );
			return;
		}
	}
}

void WarPartyOrderQueue::RemoveOrdersOfKind( int32_t kind ) {
	for ( size_t i = 0; i < orders.size(); ) {
		if ( orders[i]->kind != kind ) {
			i++;
			continue;
		}
		WarPartyOrder *o = orders[i];
		// The next order moves into slot i, so i does not advance after an erase.
		orders.erase( orders.begin() + static_cast<std::ptrdiff_t>( i ) );
		OrderRemoved( *o );
		g_WarPartyOrderPool.Release( o );
	}
}

bool WarPartyOrderQueue::HasOrderOfKind( int32_t kind ) const {
	for ( const WarPartyOrder *o : orders ) {
		if ( o->kind == kind ) {
			return true;
		}
	}
	return false;
}

void WarPartyOrderQueue::Update() {
	// Nothing runs before Launch or after Clear.
	if ( active != 0 || party == nullptr ) {
		return;
	}
	WarPartyOrder *head = GetHeadOrder();
	if ( head != nullptr ) {
		RunOrder( *head );
		// the head may have completed and gone back to its pool
		if ( head->party != nullptr ) {
			// Set after the run, so RunOrder sees started as 0 exactly once per bound record and
			// uses that run to issue the work.
			head->started = 1;
		}
	}
	// When a task finishes, the next one runs in the same Update, provided its kind differs from
	// the one just run. A task that stays at the head has the same kind and ends the loop; of two
	// group moves in a row, the second waits for the next Update. The kind is copied before the
	// run because a release resets it to -1.
	int32_t lastKind = -1;
	for ( WarPartyTask *task = GetHeadTask(); task != nullptr && task->kind != lastKind; task = GetHeadTask() ) {
		lastKind = task->kind;
		RunTask( *task );
		if ( task->party != nullptr ) {
			task->started = 1;
		}
	}
}

void WarPartyOrderQueue::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( launchTime );
	hash.AddI32( active );
	hash.AddU32( static_cast<uint32_t>( orders.size() ) );
	// Indices are enough here: the contents of bound records are hashed by the pools.
	for ( const WarPartyOrder *o : orders ) {
		hash.AddI32( o->index );
	}
	hash.AddU32( static_cast<uint32_t>( tasks.size() ) );
	for ( const WarPartyTask *t : tasks ) {
		hash.AddI32( t->index );
	}
	hash.AddU32( static_cast<uint32_t>( patrolPoints.size() ) );
	for ( const WarPartyPatrolPoint &p : patrolPoints ) {
		hash.AddFloat( p.position.x );
		hash.AddFloat( p.position.y );
		hash.AddFloat( p.position.z );
		hash.AddU8( p.flag1 );
		hash.AddU8( p.flag2 );
	}
	hash.AddI32( currentPatrolPoint );
}

// ---- order execution ----

void WarPartyOrderQueue::RunOrder( WarPartyOrder &order ) {
	WarParty &p = *party;
	switch ( order.kind ) {
		case WPO_IDLE:
			if ( tasks.empty() ) {
				IssueWarPartyTaskIdle( p );
			}
			return;
		// Alternates between checking and moving: as long as one member can get nearer, a Converge
		// task is issued for the party, and once that task has ended the members are checked
		// again. The order finishes when no member should approach.
		case WPO_CONVERGE: {
			if ( !tasks.empty() ) {
				return;
			}
			const Q_Vector target = order.GetPosition();
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLivingUnit( r );
				if ( u != nullptr && ShouldApproach( *u, target ) ) {
					IssueWarPartyTaskConverge( p, target, order.flag1, order.flag2, WP_MODE_REPLACE, order.scripted );
					return;
				}
			}
			FinishHeadOrder();
			return;
		}
		case WPO_MOVE:
			// An order pushed to the front can find tasks of the order it overtook, so they are
			// dropped on the first run. On later runs an empty task list means the move is over,
			// or that no task could be issued at all.
			if ( !order.started ) {
				ReleaseAllTasks();
				IssueWarPartyTaskGroupMove( p, order.GetPosition(), order.flag1, order.flag2, WP_MODE_REPLACE, order.scripted );
			} else if ( tasks.empty() ) {
				FinishHeadOrder();
			}
			return;
		case WPO_ATTACK_WITH_FOCUS:
			if ( !order.started ) {
				ReleaseAllTasks();
				IssueWarPartyTaskAttackInArea( p, order.GetPosition(), order.GetRadius(), order.flag1, order.flag2, WP_MODE_REPLACE,
											   order.scripted );
			} else if ( tasks.empty() ) {
				FinishHeadOrder();
			}
			return;
		// Has no end of its own: it drops tasks on each Update and holds back the orders behind it
		// until it is replaced or removed.
		case WPO_WAIT_FOR_ORDERS:
			while ( !tasks.empty() ) {
				RemoveTask( nullptr );
			}
			return;
		case WPO_PATROL: {
			if ( !tasks.empty() ) {
				return;
			}
			Unit *leader = p.GetLeader();
			// Without a leader the patrol waits, while Regroup below finishes in the same case.
			if ( leader == nullptr ) {
				return;
			}
			// currentPatrolPoint is the point to go to next and advances when the move is issued,
			// not on arrival. With points 0 and 1 and the index at 1, the party heads for 1, then
			// (1 + 1) % 2 = 0, then 1 again. Fewer than two points, or no path for the leader,
			// ends the patrol.
			if ( currentPatrolPoint >= 0 && patrolPoints.size() > 1 && static_cast<size_t>( currentPatrolPoint ) < patrolPoints.size() ) {
				const WarPartyPatrolPoint point = patrolPoints[static_cast<size_t>( currentPatrolPoint )];
				if ( WarPartyUnitPathExists( *leader, point.position ) ) {
					IssueWarPartyTaskGroupMove( p, point.position, point.flag1, point.flag2, WP_MODE_REPLACE, order.scripted );
					currentPatrolPoint = ( currentPatrolPoint + 1 ) % static_cast<int32_t>( patrolPoints.size() );
					return;
				}
			}
			FinishHeadOrder();
			return;
		}
		case WPO_GUARD_TARGET:
			if ( IsGuardTargetGone( order.GetTargetType(), order.GetTargetHandle() ) ) {
				FinishHeadOrder();
				return;
			}
			// The task can disappear before the order does, so it is issued again whenever the
			// list is empty. The order ends when its target is gone.
			if ( !order.started || tasks.empty() ) {
				IssueWarPartyTaskGuardTarget( p, order.GetTargetType(), order.GetTargetHandle(), order.flag1, order.flag2, WP_MODE_REPLACE,
											  order.scripted );
			}
			return;
		// Never finishes by itself; it renews its task whenever the list is empty and lasts until
		// another order replaces it.
		case WPO_GUARD_POSITION:
			if ( order.started && !tasks.empty() ) {
				return;
			}
			IssueWarPartyTaskGuardPosition( p, order.GetPosition(), order.flag1, order.flag2, WP_MODE_REPLACE, order.scripted );
			return;
		case WPO_REGROUP: {
			if ( !tasks.empty() ) {
				return;
			}
			Unit *leader = p.GetLeader();
			if ( leader == nullptr ) {
				FinishHeadOrder();
				return;
			}
			// The leader's place is read afresh at each check, so the others close in on where it
			// stands now.
			const Q_Vector target = PositionOf( *leader );
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLiveUnit( r );
				if ( u != nullptr && u != leader && ShouldApproach( *u, target ) ) {
					IssueWarPartyTaskConverge( p, target, order.flag1, order.flag2, WP_MODE_REPLACE, order.scripted );
					return;
				}
			}
			FinishHeadOrder();
			return;
		}
		default: FinishHeadOrder(); return;
	}
}

// ---- task execution ----

void WarPartyOrderQueue::RunTask( WarPartyTask &task ) {
	WarParty	 &p = *party;
	const int32_t player = p.GetPlayerSlot();
	switch ( task.kind ) {
		case WPT_IDLE:
			// A queued order goes in front of the Idle order but leaves the Idle task in place.
			// Removing the task here lets orders that wait for an empty task list, such as
			// Converge, begin on the next Update.
			if ( GetHeadOrderKind() != WPO_IDLE ) {
				RemoveTask( &task );
			}
			return;
		case WPT_GATHER_AT_LEADER:
		case WPT_CONVERGE: {
			// A gather task carries no position, so this gives the origin until the leader's
			// position replaces it below.
			Q_Vector target = task.GetPosition();
			if ( task.kind == WPT_GATHER_AT_LEADER ) {
				Unit *leader = p.GetLeader();
				if ( leader == nullptr ) {
					RemoveTask( &task );
					return;
				}
				target = PositionOf( *leader );
			}
			// The first run only hands out moves. Whether they are done is judged from the next
			// Update on, by looking for a member that still has a move order to this very target.
			if ( !task.started ) {
				for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
					Unit *u = task.kind == WPT_CONVERGE ? WarParty::GetLivingUnit( r ) : WarParty::GetLiveUnit( r );
					if ( u == nullptr ) {
						continue;
					}
					if ( task.kind == WPT_GATHER_AT_LEADER && u == p.GetLeader() ) {
						// The leader is stopped, so the others have a fixed point to gather at.
						g_OrderPool.IssueIdle( u );
					} else if ( ShouldApproach( *u, target ) ) {
						g_OrderPool.IssueMove( u, target, task.flag1 != 0, task.flag2 != 0, WP_MODE_REPLACE, false );
					}
				}
				return;
			}
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLivingUnit( r );
				if ( u != nullptr && HasOrderMatching( *u, UNITORDER_MOVE, &target ) ) {
					return;
				}
			}
			RemoveTask( &task );
			return;
		}
		case WPT_GROUP_MOVE: {
			Unit		  *leader = p.GetLeader();
			const Q_Vector target = task.GetPosition();
			// Checked on each run and not just the first, so losing the leader or its path ends
			// the task midway.
			if ( leader == nullptr || !WarPartyUnitPathExists( *leader, target ) ) {
				RemoveTask( &task );
				return;
			}
			if ( !task.started ) {
				// g_GroupMove is global and not the party's own, so its unit list is cleared
				// before this party's members go in.
				g_GroupMove.ClearUnits();
				for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
					Unit *u = WarParty::GetLivingUnit( r );
					if ( u != nullptr ) {
						g_GroupMove.AddUnit( u->GetHandleWord() );
					}
				}
				g_GroupMove.IssueMove( target, task.flag1 != 0, task.flag2 != 0, false, false );
				return;
			}
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLivingUnit( r );
				// A member may hold a plain move or a group move, so both types are looked for,
				// with any destination.
				if ( u != nullptr && ( HasOrderMatching( *u, UNITORDER_MOVE, nullptr ) || HasOrderMatching( *u, UNITORDER_GROUP_MOVE, nullptr ) ) ) {
					return;
				}
			}
			RemoveTask( &task );
			return;
		}
		case WPT_ATTACK_IN_AREA: {
			const Q_Vector target = task.GetPosition();
			const float	   radius = task.GetRadius();
			// Handled alike on each run, without looking at started: members already fighting or
			// working are left alone, and the free ones look for a target from the party's focus
			// list within the radius. The task ends on the first run in which no member is
			// occupied and none finds a target.
			bool		   busy = false;
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLivingUnit( r );
				if ( u == nullptr ) {
					continue;
				}
				if ( IsUnitFighting( u ) || IsUnitWorking( u ) ) {
					busy = true;
					continue;
				}
				BaseObject *found = FindAttackFocusTargetInRadius( player, target, radius, p.GetAttackFocusList(), u );
				if ( found == nullptr ) {
					continue;
				}
				const bool f1 = task.flag1 != 0, f2 = task.flag2 != 0;
				if ( found->IsUnit() ) {
					g_OrderPool.IssueAttackUnit( u, found->GetHandleWord(), f1, f2, WP_MODE_REPLACE, false );
				} else if ( found->IsBuilding() ) {
					g_OrderPool.IssueAttackBuilding( u, found->GetHandleWord(), f1, f2, WP_MODE_REPLACE, false );
				} else {
					g_OrderPool.IssueAttackObject( u, found->GetHandleWord(), f1, f2, WP_MODE_REPLACE, false );
				}
				busy = true;
			}
			if ( !busy ) {
				RemoveTask( &task );
			}
			return;
		}
		case WPT_GUARD_TARGET: {
			const int32_t  type = task.GetTargetType();
			const uint32_t handle = task.GetTargetHandle();
			if ( IsGuardTargetGone( type, handle ) ) {
				RemoveTask( &task );
				return;
			}
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLiveUnit( r );
				// The first run orders every member, even one already guarding, because the test
				// looks at the order type only and the old guard may be for something else. Later
				// runs renew the order just for members that have lost it.
				if ( u != nullptr && ( !task.started || !HasOrderMatching( *u, UNITORDER_GUARD_TARGET, nullptr ) ) ) {
					g_OrderPool.IssueGuardTarget( u, type, handle, task.flag1 != 0, task.flag2 != 0, WP_MODE_REPLACE, task.scripted != 0 );
				}
			}
			return;
		}
		case WPT_GUARD_POSITION: {
			const Q_Vector target = task.GetPosition();
			for ( const WarPartyUnitRequest &r : p.GetRequests() ) {
				Unit *u = WarParty::GetLiveUnit( r );
				// Same scheme as for a guarded target, but without an end condition: the task
				// stays until the queue drops it.
				if ( u != nullptr && ( !task.started || !HasOrderMatching( *u, UNITORDER_GUARD_LOCATION, nullptr ) ) ) {
					g_OrderPool.IssueGuardLocation( u, target, task.flag1 != 0, task.flag2 != 0, WP_MODE_REPLACE, task.scripted != 0 );
				}
			}
			return;
		}
		default: RemoveTask( &task ); return;
	}
}

// ---- issuers ----

namespace {

// Only for kinds that carry a position and nothing more; a radius or a target has to be set before
// the insert, as the other issuers do.
void IssuePositionOrder( WarParty &party, int32_t kind, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	WarPartyRecord *o = TakeOrder( party, kind, flag1, flag2, scripted );
	if ( o == nullptr ) {
		return;
	}
	o->SetPosition( position );
	party.GetOrderQueue().InsertOrder( o, mode );
}

void IssuePositionTask( WarParty &party, int32_t kind, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	WarPartyRecord *t = TakeTask( party, kind, flag1, flag2, scripted );
	if ( t == nullptr ) {
		return;
	}
	t->SetPosition( position );
	InsertTask( party, t, mode );
}

} // namespace

void IssueWarPartyConverge( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionOrder( party, WPO_CONVERGE, position, flag1, flag2, mode, scripted );
}

void IssueWarPartyMove( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionOrder( party, WPO_MOVE, position, flag1, flag2, mode, scripted );
}

void IssueWarPartyAttackWithFocus( WarParty &party, const Q_Vector &position, float radius, bool flag1, bool flag2, int32_t mode,
								   bool scripted ) {
	WarPartyRecord *o = TakeOrder( party, WPO_ATTACK_WITH_FOCUS, flag1, flag2, scripted );
	if ( o == nullptr ) {
		return;
	}
	o->SetPosition( position );
	o->SetRadius( radius );
	party.GetOrderQueue().InsertOrder( o, mode );
}

// Queued, it goes in before Idle like any other order, and the party stands by once the orders
// ahead of it are done.
void IssueWarPartyWaitForOrders( WarParty &party, int32_t mode, bool scripted ) {
	WarPartyRecord *o = TakeOrder( party, WPO_WAIT_FOR_ORDERS, false, false, scripted );
	if ( o != nullptr ) {
		party.GetOrderQueue().InsertOrder( o, mode );
	}
}

/*
================
IssueWarPartyPatrol

Needs the leader and a path for it to the point. A replace starts the points afresh (the leader's position, then
the point); a queued or pushed patrol adds only the point when a Patrol order is already queued.
================
*/
void IssueWarPartyPatrol( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	// All checks come before the points are touched, so a refused call leaves a running patrol as
	// it was.
	Unit *leader = party.GetLeader();
	if ( leader == nullptr || !WarPartyUnitPathExists( *leader, position ) || mode < 0 || mode > 2 ) {
		return;
	}
	WarPartyOrderQueue				 &q = party.GetOrderQueue();
	std::vector<WarPartyPatrolPoint> &points = q.GetPatrolPoints();
	WarPartyPatrolPoint				  point;
	point.position = position;
	point.position.w = 1.0f;
	point.flag1 = flag1 ? 1 : 0;
	point.flag2 = flag2 ? 1 : 0;
	// The patrol already queued walks the shared point list, so a longer list extends its round
	// and no second order is needed.
	if ( mode != WP_MODE_REPLACE && q.HasOrderOfKind( WPO_PATROL ) ) {
		points.push_back( point );
		return;
	}
	WarPartyRecord *o = TakeOrder( party, WPO_PATROL, flag1, flag2, scripted );
	if ( o == nullptr ) {
		return;
	}
	if ( mode == WP_MODE_REPLACE ) {
		// Old Patrol orders must go before the new points are added. Otherwise the replace further
		// down could pop an old Patrol from the head, and OrderRemoved would wipe the new points
		// with it.
		q.RemoveOrdersOfKind( WPO_PATROL );
		points.clear();
		q.SetCurrentPatrolPoint( -1 );
	}
	WarPartyPatrolPoint start = point;
	start.position = PositionOf( *leader );
	start.position.w = 1.0f;
	const size_t first = points.size();
	points.push_back( start );
	points.push_back( point );
	// The leader already stands at the start point, so the patrol heads for the other one first:
	// with an empty list first is 0, the points get indices 0 and 1, and the current one is 1.
	q.SetCurrentPatrolPoint( static_cast<int32_t>( first + 1 ) );
	// A queue that is full or has no Idle order refuses the patrol; the two points are then taken
	// back, so no points remain without an order to walk them.
	if ( !q.InsertOrder( o, mode ) && mode != WP_MODE_REPLACE ) {
		points.resize( first );
		q.SetCurrentPatrolPoint( -1 );
	}
}

void IssueWarPartyGuardTarget( WarParty &party, const BaseObject &object, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	if ( object.IsReleased() ) {
		return;
	}
	const int32_t type = object.IsUnit() ? 0 : object.IsBuilding() ? 1 :
										   object.IsMapObject()	   ? 2 :
																	 -1;
	// Decided before a record is taken, as one taken and not inserted would be lost to the pool.
	if ( type < 0 ) {
		return;
	}
	WarPartyRecord *o = TakeOrder( party, WPO_GUARD_TARGET, flag1, flag2, scripted );
	if ( o == nullptr ) {
		return;
	}
	o->SetTarget( type, object.GetHandleWord() );
	party.GetOrderQueue().InsertOrder( o, mode );
}

void IssueWarPartyGuardPosition( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionOrder( party, WPO_GUARD_POSITION, position, flag1, flag2, mode, scripted );
}

void IssueWarPartyRegroup( WarParty &party, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	WarPartyRecord *o = TakeOrder( party, WPO_REGROUP, flag1, flag2, scripted );
	if ( o != nullptr ) {
		party.GetOrderQueue().InsertOrder( o, mode );
	}
}

// The replace with Idle empties both lists and leaves the tail order that queued orders are placed
// in front of. Launch uses it to set up the queue.
void IssueWarPartyClearOrders( WarParty &party ) {
	WarPartyRecord *o = TakeOrder( party, WPO_IDLE, false, false, false );
	if ( o != nullptr ) {
		party.GetOrderQueue().InsertOrder( o, WP_MODE_REPLACE );
	}
}

void IssueWarPartyTaskIdle( WarParty &party ) {
	InsertTask( party, TakeTask( party, WPT_IDLE, false, false, false ), WP_MODE_REPLACE );
}

void IssueWarPartyTaskConverge( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionTask( party, WPT_CONVERGE, position, flag1, flag2, mode, scripted );
}

void IssueWarPartyTaskGroupMove( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionTask( party, WPT_GROUP_MOVE, position, flag1, flag2, mode, scripted );
}

void IssueWarPartyTaskAttackInArea( WarParty &party, const Q_Vector &position, float radius, bool flag1, bool flag2, int32_t mode,
									bool scripted ) {
	WarPartyRecord *t = TakeTask( party, WPT_ATTACK_IN_AREA, flag1, flag2, scripted );
	if ( t == nullptr ) {
		return;
	}
	t->SetPosition( position );
	t->SetRadius( radius );
	InsertTask( party, t, mode );
}

// Takes a type and a handle rather than an object, so the target is looked up again on each run
// and may vanish in the meantime.
void IssueWarPartyTaskGuardTarget( WarParty &party, int32_t objectType, uint32_t handle, bool flag1, bool flag2, int32_t mode,
								   bool scripted ) {
	WarPartyRecord *t = TakeTask( party, WPT_GUARD_TARGET, flag1, flag2, scripted );
	if ( t == nullptr ) {
		return;
	}
	t->SetTarget( objectType, handle );
	InsertTask( party, t, mode );
}

void IssueWarPartyTaskGuardPosition( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted ) {
	IssuePositionTask( party, WPT_GUARD_POSITION, position, flag1, flag2, mode, scripted );
}
