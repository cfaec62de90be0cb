#ifndef APP_POOLHANDLE_H
#define APP_POOLHANDLE_H

#include "base/Q_ListNode.h"

/*
===============================================================================

	Pool handles

	Pools that keep their live items in an engine list hand out the item's
	node as its handle. Removing a node clears its data, so a handle of an
	item given back resolves to null until the node is used again; holders
	drop their handle when they are told the item went away.

===============================================================================
*/

template <class T>
inline T *ResolvePoolHandle( const Q_ListNode<T *> *node ) {
	return node != nullptr ? node->data : nullptr;
}

#endif
