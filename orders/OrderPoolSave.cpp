// The order and suborder pools' free-list order for a saved game: the unit records take their orders back by
// pool index, which leaves the free list in pool order, not in the order the game had freed them.
#include <cstddef>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "orders/OrderPool.h"

namespace {

template <class T>
void WriteList( Q_ByteWriter &out, const Q_List<T> &list ) {
	out.WriteU32( list.GetCount() );
	for ( typename Q_List<T>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteS32( n->data->poolIndex );
	}
}

template <class T>
bool ReadList( Q_ByteReader &in, T *records, Q_List<T> &list ) {
	uint32_t count = 0;
	if ( records == nullptr || !in.ReadCountMax( count, ORDER_POOL_SIZE, 4 ) || count != list.GetCount() ) {
		return false;
	}
	std::vector<uint8_t> free( ORDER_POOL_SIZE, 0 ), seen( ORDER_POOL_SIZE, 0 );
	for ( typename Q_List<T>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		const ptrdiff_t index = n->data - records;
		if ( index >= 0 && index < ORDER_POOL_SIZE ) {
			free[static_cast<size_t>( index )] = 1;
		}
	}
	std::vector<T *> order( count );
	for ( T *&r : order ) {
		int32_t index = 0;
		if ( !in.ReadS32( index ) || index < 0 || index >= ORDER_POOL_SIZE || seen[index] != 0 || free[index] == 0 ) {
			return false; // not free now, or named twice
		}
		seen[index] = 1;
		r = &records[index];
	}
	list.RemoveAll();
	for ( T *r : order ) {
		list.Append( r );
	}
	return true;
}

} // namespace

void OrderPool::WriteFreeList( Q_ByteWriter &out ) const {
	if ( kind == ORDERS ) {
		WriteList( out, freeOrders );
	} else {
		WriteList( out, freeSuborders );
	}
}

bool OrderPool::ReadFreeList( Q_ByteReader &in ) {
	return kind == ORDERS ? ReadList( in, orders, freeOrders ) : ReadList( in, suborders, freeSuborders );
}
