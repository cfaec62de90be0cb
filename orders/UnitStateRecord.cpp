#include <vector>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Math.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/PatrolRoutes.h"
#include "orders/UnitState.h"

namespace {

// Little-endian appends to a byte vector, with the writer's field operations.
class MemoryWriter {
public:
	explicit MemoryWriter( std::vector<uint8_t> &b ) : bytes( b ) {}
	bool WriteU8( uint8_t v ) {
		bytes.push_back( v );
		return true;
	}
	bool WriteU32( uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
		}
		return true;
	}
	bool WriteS32( int32_t v ) { return WriteU32( static_cast<uint32_t>( v ) ); }
	bool WriteBool( bool v ) { return WriteU8( v ? 1 : 0 ); }
	bool WriteFloat( float v ) { return WriteU32( FloatBits( v ) ); }
	bool WriteU32Array( const uint32_t *values, uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			WriteU32( values[i] );
		}
		return true;
	}
	bool IsOk() const { return true; }

private:
	std::vector<uint8_t> &bytes;
};

template <class W>
void WriteVector( W &w, const Q_Vector &v ) {
	w.WriteFloat( v.x );
	w.WriteFloat( v.y );
	w.WriteFloat( v.z );
	w.WriteFloat( v.w );
}

bool ReadVector( Q_ByteReader &r, Q_Vector &v ) {
	return r.ReadFloat( v.x ) && r.ReadFloat( v.y ) && r.ReadFloat( v.z ) && r.ReadFloat( v.w );
}

// Smallest stored order and suborder, for the count checks.
constexpr uint32_t MIN_ORDER_BYTES = 4 + 4 + 4 + 1 + 1 + 4 + 1 + 1 + 4 + 4;
constexpr uint32_t MIN_SUBORDER_BYTES = 4 + 4 + 4 + 1 + 1 + 4 + 1 + 1 + 4 + 4;

struct StoredRecord {
	int32_t	 poolIndex;
	uint32_t unitHandle;
	int32_t	 type;
	bool	 ignoreEnemies;
	bool	 run;
	uint32_t issueTime;
	bool	 hasRun;
	bool	 scripted;
	int32_t	 phase;
	uint32_t data[UnitOrder::DATA_WORDS];
	int32_t	 orderIndex;
};

// An order or suborder taken from its pool gets the fields both kinds store.
template <class R>
void RestoreRecord( R &o, const StoredRecord &s, Unit *owner, UnitState *state ) {
	o.unit = owner;
	o.unitHandle = s.unitHandle;
	o.unitState = state;
	o.type = s.type;
	o.ignoreEnemies = s.ignoreEnemies;
	o.run = s.run;
	o.issueTime = s.issueTime;
	o.hasRun = s.hasRun;
	o.scripted = s.scripted;
	o.phase = s.phase;
	for ( int32_t wd = 0; wd < R::DATA_WORDS; wd++ ) {
		o.data[wd] = s.data[wd];
	}
}

bool ReadCommon( Q_ByteReader &r, StoredRecord &s ) {
	return r.ReadS32( s.type ) && r.ReadBool( s.ignoreEnemies ) && r.ReadBool( s.run ) && r.ReadU32( s.issueTime ) && r.ReadBool( s.hasRun ) &&
		   r.ReadBool( s.scripted ) && r.ReadS32( s.phase );
}

bool ValidIndex( int32_t index, std::vector<int32_t> &seen ) {
	if ( index < 0 || index >= ORDER_POOL_SIZE ) {
		return false;
	}
	for ( int32_t s : seen ) {
		if ( s == index ) {
			return false;
		}
	}
	seen.push_back( index );
	return true;
}

template <class W>
bool WriteUnitState( const UnitState &s, W &w );

} // namespace

bool UnitState::Write( Q_ByteWriter &writer ) const {
	return WriteUnitState( *this, writer );
}

bool UnitState::WriteToBytes( std::vector<uint8_t> &out ) const {
	MemoryWriter writer( out );
	return WriteUnitState( *this, writer );
}

namespace {

/*
================
WriteUnitState

The save record: state fields, the orders and suborders in queue order, the throw and chain fields, the lock.
================
*/
template <class W>
bool WriteUnitState( const UnitState &s, W &w ) {
	const Unit				   *unit = s.unit;
	const uint32_t				stateStartTime = s.stateStartTime;
	const uint32_t				lastCheckTime = s.lastCheckTime;
	const int32_t				state = s.state;
	const int32_t				substate = s.substate;
	const Q_List<UnitOrder>	   &orders = s.orders;
	const Q_List<UnitSuborder> &suborders = s.suborders;
	const Q_List<Unit>		   &chainTargets = s.chainTargets;
	w.WriteU32( unit != nullptr ? g_OrderUnits->GetHandle( unit ) : 0xFFFFFFFFu );
	w.WriteU32( stateStartTime );
	w.WriteU32( lastCheckTime );
	w.WriteS32( state );
	w.WriteS32( substate );
	w.WriteU32( orders.GetCount() );
	for ( Q_List<UnitOrder>::Node *n = orders.GetHeadNode(); n != nullptr; n = n->next ) {
		const UnitOrder &o = *n->data;
		w.WriteS32( o.poolIndex );
		w.WriteU32( o.unitHandle );
		w.WriteS32( o.type );
		w.WriteBool( o.ignoreEnemies );
		w.WriteBool( o.run );
		w.WriteU32( o.issueTime );
		w.WriteBool( o.hasRun );
		w.WriteBool( o.scripted );
		w.WriteS32( o.phase );
		w.WriteU32Array( o.data, static_cast<uint32_t>( UnitOrder::GetStoredWords( o.type ) ) );
		w.WriteS32( o.poolIndex );
	}
	w.WriteU32( suborders.GetCount() );
	for ( Q_List<UnitSuborder>::Node *n = suborders.GetHeadNode(); n != nullptr; n = n->next ) {
		const UnitSuborder &s = *n->data;
		w.WriteU32( s.unitHandle );
		w.WriteS32( s.poolIndex );
		w.WriteS32( s.type );
		w.WriteBool( s.ignoreEnemies );
		w.WriteBool( s.run );
		w.WriteU32( s.issueTime );
		w.WriteBool( s.hasRun );
		w.WriteBool( s.scripted );
		w.WriteS32( s.phase );
		w.WriteU32Array( s.data, static_cast<uint32_t>( UnitSuborder::GetStoredWords( s.type ) ) );
		w.WriteS32( s.orderIndex );
	}
	WriteVector( w, s.throwVector );
	w.WriteS32( s.spare );
	w.WriteS32( s.state16Duration );
	w.WriteS32( s.state5Duration );
	w.WriteU32( s.lastHealTime );
	w.WriteBool( s.chainActive );
	WriteVector( w, s.chainPosition );
	w.WriteU32( chainTargets.GetCount() );
	for ( Q_List<Unit>::Node *n = chainTargets.GetHeadNode(); n != nullptr; n = n->next ) {
		w.WriteU32( g_OrderUnits->GetHandle( n->data ) );
	}
	w.WriteS32( s.animationId );
	w.WriteS32( s.animationParam );
	w.WriteBool( s.animationLocked );
	w.WriteS32( s.lockSuborderIndex );
	return w.IsOk();
}

// The chain-target handles of the states read since the last resolve, by state slot.
std::vector<uint32_t> s_LoadedChainHandles[MAX_ORDER_UNITS];
bool				  s_ChainsPending = false;

} // namespace

/*
================
ResolveLoadedChainTargets
================
*/
void ResolveLoadedChainTargets() {
	if ( !s_ChainsPending ) {
		return;
	}
	for ( int32_t slot = 0; slot < MAX_ORDER_UNITS; slot++ ) {
		std::vector<uint32_t> &handles = s_LoadedChainHandles[slot];
		if ( handles.empty() ) {
			continue;
		}
		UnitState &s = g_UnitStates[slot];
		s.chainTargets.RemoveAll();
		for ( uint32_t h : handles ) {
			if ( Unit *target = g_OrderUnits != nullptr ? g_OrderUnits->GetUnitByHandle( h ) : nullptr ) {
				s.chainTargets.Append( target );
			}
		}
		handles.clear();
	}
	s_ChainsPending = false;
}

/*
================
UnitState::Read

Parses the whole record first; only a record that is sound throughout (its order queue ending in a resting
order) takes its pool records and links them.
================
*/
bool UnitState::Read( Q_ByteReader &r, Unit *owner ) {
	uint32_t handle = 0;
	uint32_t startTime = 0;
	uint32_t checkTime = 0;
	int32_t	 newState = 0;
	int32_t	 newSubstate = 0;
	if ( !r.ReadU32( handle ) || !r.ReadU32( startTime ) || !r.ReadU32( checkTime ) || !r.ReadS32( newState ) || !r.ReadS32( newSubstate ) ) {
		return false;
	}
	std::vector<int32_t> seenOrders;
	std::vector<int32_t> seenSuborders;
	uint32_t			 orderCount = 0;
	// The queue holds at most MAX_QUEUED_ORDERS: a longer one cannot be filed.
	if ( !r.ReadCount( orderCount, MIN_ORDER_BYTES ) || orderCount > MAX_QUEUED_ORDERS || orderCount > g_OrderPool.GetFreeCount() ) {
		return false;
	}
	std::vector<StoredRecord> storedOrders( orderCount );
	for ( StoredRecord &s : storedOrders ) {
		s = StoredRecord{};
		if ( !r.ReadS32( s.poolIndex ) || !r.ReadU32( s.unitHandle ) || !ReadCommon( r, s ) ) {
			return false;
		}
		if ( s.type < 0 || s.type >= NUM_UNITORDER_TYPES || !ValidIndex( s.poolIndex, seenOrders ) ) {
			return false;
		}
		int32_t again = 0;
		if ( !r.ReadU32Array( s.data, static_cast<uint32_t>( UnitOrder::GetStoredWords( s.type ) ) ) || !r.ReadS32( again ) ||
			 again != s.poolIndex || g_OrderPool.GetOrder( s.poolIndex ) == nullptr ) {
			return false;
		}
	}
	// The queue ends in the resting order; a record without one would leave the unit with nothing to run.
	if ( storedOrders.empty() || ( storedOrders.back().type != UNITORDER_IDLE && storedOrders.back().type != UNITORDER_SPAWNED_IDLE ) ) {
		return false;
	}
	uint32_t suborderCount = 0;
	if ( !r.ReadCount( suborderCount, MIN_SUBORDER_BYTES ) || suborderCount > g_SuborderPool.GetFreeCount() ) {
		return false;
	}
	std::vector<StoredRecord> storedSuborders( suborderCount );
	for ( StoredRecord &s : storedSuborders ) {
		s = StoredRecord{};
		if ( !r.ReadU32( s.unitHandle ) || !r.ReadS32( s.poolIndex ) || !ReadCommon( r, s ) ) {
			return false;
		}
		if ( s.type < 0 || s.type >= NUM_UNITSUBORDER_TYPES || !ValidIndex( s.poolIndex, seenSuborders ) ) {
			return false;
		}
		if ( !r.ReadU32Array( s.data, static_cast<uint32_t>( UnitSuborder::GetStoredWords( s.type ) ) ) || !r.ReadS32( s.orderIndex ) ||
			 g_SuborderPool.GetSuborder( s.poolIndex ) == nullptr ) {
			return false;
		}
	}
	Q_Vector newThrow;
	Q_Vector newChainPosition;
	int32_t	 newSpare = 0;
	int32_t	 duration16 = 0;
	int32_t	 duration5 = 0;
	uint32_t healTime = 0;
	bool	 newChainActive = false;
	uint32_t chainCount = 0;
	if ( !ReadVector( r, newThrow ) || !r.ReadS32( newSpare ) || !r.ReadS32( duration16 ) || !r.ReadS32( duration5 ) || !r.ReadU32( healTime ) ||
		 !r.ReadBool( newChainActive ) || !ReadVector( r, newChainPosition ) || !r.ReadCount( chainCount, 4 ) ) {
		return false;
	}
	std::vector<uint32_t> chainHandles( chainCount );
	if ( !r.ReadU32Array( chainHandles.data(), chainCount ) ) {
		return false;
	}
	int32_t newAnimation = 0;
	int32_t newParam = 0;
	bool	newLocked = false;
	int32_t newLockIndex = 0;
	if ( !r.ReadS32( newAnimation ) || !r.ReadS32( newParam ) || !r.ReadBool( newLocked ) || !r.ReadS32( newLockIndex ) ) {
		return false;
	}
	// A record that is not free fails its take; what was taken goes back.
	std::vector<UnitOrder *>	takenOrders;
	std::vector<UnitSuborder *> takenSuborders;
	bool						ok = true;
	for ( const StoredRecord &s : storedOrders ) {
		UnitOrder *o = g_OrderPool.TakeOrderByIndex( s.poolIndex );
		if ( o == nullptr ) {
			ok = false;
			break;
		}
		takenOrders.push_back( o );
	}
	for ( size_t i = 0; ok && i < storedSuborders.size(); i++ ) {
		UnitSuborder *s = g_SuborderPool.TakeSuborderByIndex( storedSuborders[i].poolIndex );
		if ( s == nullptr ) {
			ok = false;
			break;
		}
		takenSuborders.push_back( s );
	}
	if ( !ok ) {
		for ( UnitOrder *o : takenOrders ) {
			g_OrderPool.FreeOrder( o );
		}
		for ( UnitSuborder *s : takenSuborders ) {
			g_SuborderPool.FreeOrder( s );
		}
		return false;
	}

	Reset();
	unit = owner;
	stateStartTime = startTime;
	lastCheckTime = checkTime;
	state = newState;
	substate = newSubstate;
	for ( size_t i = 0; i < storedOrders.size(); i++ ) {
		const StoredRecord &s = storedOrders[i];
		UnitOrder		   *o = takenOrders[i];
		RestoreRecord( *o, s, owner, this );
		orders.Append( o );
	}
	for ( size_t i = 0; i < storedSuborders.size(); i++ ) {
		const StoredRecord &s = storedSuborders[i];
		UnitSuborder	   *o = takenSuborders[i];
		RestoreRecord( *o, s, owner, this );
		o->orderIndex = s.orderIndex;
		suborders.Append( o );
	}
	throwVector = newThrow;
	spare = newSpare;
	state16Duration = duration16;
	state5Duration = duration5;
	lastHealTime = healTime;
	chainActive = newChainActive;
	chainPosition = newChainPosition;
	for ( uint32_t h : chainHandles ) {
		if ( Unit *target = g_OrderUnits->GetUnitByHandle( h ) ) {
			chainTargets.Append( target );
		}
	}
	// units of later slots are not read yet: the list is built again once every section is read
	if ( this >= g_UnitStates && this < g_UnitStates + MAX_ORDER_UNITS ) {
		std::vector<uint32_t> &pending = s_LoadedChainHandles[this - g_UnitStates];
		pending.clear();
		if ( chainHandles.size() != chainTargets.GetCount() ) {
			pending = chainHandles;
			s_ChainsPending = true;
		}
	}
	animationId = newAnimation;
	animationParam = newParam;
	animationLocked = newLocked;
	lockSuborderIndex = newLockIndex;
	return true;
}

/*
================
UnitState::AddToStateHash
================
*/
void UnitState::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( stateStartTime );
	hash.AddU32( lastCheckTime );
	hash.AddI32( state );
	hash.AddI32( substate );
	hash.AddU32( orders.GetCount() );
	for ( Q_List<UnitOrder>::Node *n = orders.GetHeadNode(); n != nullptr; n = n->next ) {
		const UnitOrder &o = *n->data;
		hash.AddI32( o.poolIndex );
		hash.AddI32( o.type );
		hash.AddBool( o.ignoreEnemies );
		hash.AddBool( o.run );
		hash.AddBool( o.scripted );
		hash.AddU32( o.issueTime );
		hash.AddBool( o.hasRun );
		hash.AddI32( o.phase );
		hash.AddBytes( o.data, sizeof( o.data ) );
	}
	hash.AddU32( suborders.GetCount() );
	for ( Q_List<UnitSuborder>::Node *n = suborders.GetHeadNode(); n != nullptr; n = n->next ) {
		const UnitSuborder &s = *n->data;
		hash.AddI32( s.poolIndex );
		hash.AddI32( s.type );
		hash.AddBool( s.ignoreEnemies );
		hash.AddBool( s.run );
		hash.AddBool( s.scripted );
		hash.AddU32( s.issueTime );
		hash.AddBool( s.hasRun );
		hash.AddI32( s.phase );
		hash.AddBytes( s.data, sizeof( s.data ) );
		hash.AddI32( s.orderIndex );
	}
	hash.AddFloat( throwVector.x );
	hash.AddFloat( throwVector.y );
	hash.AddFloat( throwVector.z );
	hash.AddI32( spare );
	hash.AddU32( lastHealTime );
	hash.AddI32( state16Duration );
	hash.AddI32( state5Duration );
	hash.AddBool( chainActive );
	hash.AddFloat( chainPosition.x );
	hash.AddFloat( chainPosition.y );
	hash.AddFloat( chainPosition.z );
	hash.AddU32( chainTargets.GetCount() );
	for ( Q_List<Unit>::Node *n = chainTargets.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( g_OrderUnits != nullptr ? g_OrderUnits->GetHandle( n->data ) : 0u );
	}
	hash.AddI32( animationId );
	hash.AddI32( animationParam );
	hash.AddBool( animationLocked );
	hash.AddI32( lockSuborderIndex );
	// Only a forced attack adds its fields, so the states without one hash as they always did.
	if ( HasForcedAttack() ) {
		hash.AddU32( 0x46415454u );
		hash.AddU32( forcedTarget );
		hash.AddI32( forcedWeapon );
		hash.AddBool( forcedAtPosition );
		hash.AddFloat( forcedPosition.x );
		hash.AddFloat( forcedPosition.y );
		hash.AddFloat( forcedPosition.z );
	}
}

namespace {

class OrdersHashContributor : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		for ( int32_t slot = 0; slot < MAX_ORDER_UNITS; slot++ ) {
			const UnitState &state = g_UnitStates[slot];
			if ( state.unit == nullptr ) {
				continue;
			}
			hash.AddI32( slot );
			state.AddToStateHash( hash );
			AddPatrolRouteToStateHash( slot, hash );
		}
		g_OrderPool.AddToStateHash( hash );
		g_SuborderPool.AddToStateHash( hash );
	}
};

OrdersHashContributor s_OrdersHash;

} // namespace

bool RegisterOrdersStateHash() {
	g_StateHashRegistry.Remove( STATE_HASH_ORDERS );
	return g_StateHashRegistry.Add( STATE_HASH_ORDERS, &s_OrdersHash );
}

void UnregisterOrdersStateHash() {
	g_StateHashRegistry.RemoveContributor( &s_OrdersHash );
}
