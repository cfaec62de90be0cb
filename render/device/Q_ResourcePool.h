#ifndef QZ_RENDER_DEVICE_Q_RESOURCEPOOL_H
#define QZ_RENDER_DEVICE_Q_RESOURCEPOOL_H

#include <cstdint>

/*
===============================================================================

	Q_ResourcePool

	A fixed pool of N objects allocated at Init, with a free list and a used
	list of nodes from one block of N. A handle is the used-list node that holds
	the object; it stays valid while the object is in use and must not be used
	after it is released. Nothing is allocated between Init and Kill.

===============================================================================
*/

template <typename T>
struct Q_PoolNode {
	T		   *data;
	Q_PoolNode *prev;
	Q_PoolNode *next;
	bool		used;
};

template <typename T>
class Q_ResourcePool {
public:
	typedef Q_PoolNode<T> *Handle;

	Q_ResourcePool() = default;
	~Q_ResourcePool() { Kill(); }
	Q_ResourcePool( const Q_ResourcePool & ) = delete;
	Q_ResourcePool &operator=( const Q_ResourcePool & ) = delete;

	// Kills any earlier pool, then builds size objects, all free (nothing for a size of 0).
	void Init( uint32_t size );
	// Kills any earlier pool, then builds n nodes without objects: the free list starts empty and
	// takes the caller's objects through AddFree (they stay the caller's).
	void InitEmpty( uint32_t n );
	// Appends a caller's object to the free list; false when every node holds an object.
	bool AddFree( T *object );
	// Destroys every object the pool owns; the caller releases the used ones first.
	void Kill();
	bool OwnsObjects() const { return objects != nullptr; }

	// The object at the head of the free list, or null when none is free.
	T	  *PeekFree() const { return freeHead ? freeHead->data : nullptr; }
	// Moves the head of the free list to the end of the used list; returns its handle.
	Handle TakeFree();
	// Moves a used handle's object back to the end of the free list.
	void   Free( Handle handle );

	// The object of a used handle; null for null, a free node or an empty pool.
	T		*Get( Handle handle ) const;
	Handle	 FirstUsed() const { return usedHead; }
	uint32_t GetSize() const { return size; }
	uint32_t GetUsedCount() const { return usedCount; }
	bool	 IsBuilt() const { return nodes != nullptr; }

private:
	static void Append( Handle &head, Handle &tail, Handle node );
	static void Unlink( Handle &head, Handle &tail, Handle node );

	T			  *objects = nullptr;
	Q_PoolNode<T> *nodes = nullptr;
	Handle		   freeHead = nullptr;
	Handle		   freeTail = nullptr;
	Handle		   usedHead = nullptr;
	Handle		   usedTail = nullptr;
	uint32_t	   size = 0;
	uint32_t	   usedCount = 0;
	uint32_t	   filled = 0; // nodes given an object
};

template <typename T>
void Q_ResourcePool<T>::Init( uint32_t n ) {
	Kill();
	if ( n == 0 ) {
		return;
	}
	objects = new T[n];
	nodes = new Q_PoolNode<T>[n];
	size = n;
	filled = n;
	for ( uint32_t i = 0; i < n; i++ ) {
		nodes[i] = { &objects[i], nullptr, nullptr, false };
		Append( freeHead, freeTail, &nodes[i] );
	}
}

template <typename T>
void Q_ResourcePool<T>::InitEmpty( uint32_t n ) {
	Kill();
	if ( n == 0 ) {
		return;
	}
	nodes = new Q_PoolNode<T>[n];
	size = n;
	for ( uint32_t i = 0; i < n; i++ ) {
		nodes[i] = { nullptr, nullptr, nullptr, false };
	}
}

template <typename T>
bool Q_ResourcePool<T>::AddFree( T *object ) {
	if ( objects != nullptr || nodes == nullptr || filled >= size || object == nullptr ) {
		return false;
	}
	nodes[filled].data = object;
	Append( freeHead, freeTail, &nodes[filled] );
	filled++;
	return true;
}

template <typename T>
void Q_ResourcePool<T>::Kill() {
	delete[] objects;
	delete[] nodes;
	objects = nullptr;
	nodes = nullptr;
	freeHead = freeTail = usedHead = usedTail = nullptr;
	size = 0;
	usedCount = 0;
	filled = 0;
}

template <typename T>
typename Q_ResourcePool<T>::Handle Q_ResourcePool<T>::TakeFree() {
	Handle node = freeHead;
	if ( node == nullptr ) {
		return nullptr;
	}
	Unlink( freeHead, freeTail, node );
	Append( usedHead, usedTail, node );
	node->used = true;
	usedCount++;
	return node;
}

template <typename T>
void Q_ResourcePool<T>::Free( Handle node ) {
	if ( node == nullptr || !node->used ) {
		return;
	}
	Unlink( usedHead, usedTail, node );
	Append( freeHead, freeTail, node );
	node->used = false;
	usedCount--;
}

template <typename T>
T *Q_ResourcePool<T>::Get( Handle node ) const {
	if ( node == nullptr || usedCount == 0 || !node->used ) {
		return nullptr;
	}
	return node->data;
}

template <typename T>
void Q_ResourcePool<T>::Append( Handle &head, Handle &tail, Handle node ) {
	node->prev = tail;
	node->next = nullptr;
	if ( tail ) {
		tail->next = node;
	} else {
		head = node;
	}
	tail = node;
}

template <typename T>
void Q_ResourcePool<T>::Unlink( Handle &head, Handle &tail, Handle node ) {
	if ( node->prev ) {
		node->prev->next = node->next;
	} else {
		head = node->next;
	}
	if ( node->next ) {
		node->next->prev = node->prev;
	} else {
		tail = node->prev;
	}
	node->prev = node->next = nullptr;
}

#endif
