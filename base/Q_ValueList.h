#pragma once
// Q_ValueList: the engine's pooled doubly-linked list that stores each element inside its node.
//
// Node pooling, the cursor and the removal rules are those of Q_List (Q_List.h, Q_ListNode.h). Elements
// of a block are constructed when the block is allocated and destroyed when it is freed; taking a node
// assigns the element over the node's constructed element, and a node on the free chain keeps its
// element. Find compares the first 32-bit word of the elements. Sort orders by Q_SortKey of the element
// type (Q_ListSort.h).

#include "base/Q_ListSort.h"

#include <cstring>

template <class T>
class Q_ValueList {
public:
	typedef Q_ListNode<T> Node;

	Q_ValueList();
	Q_ValueList( const Q_ValueList &other );
	~Q_ValueList();
	Q_ValueList &operator=( const Q_ValueList &other );

	void Init( unsigned int firstBlockSize, unsigned int laterBlockSize );
	void Reinitialize( unsigned int firstBlockSize, unsigned int laterBlockSize );
	void Clear();
	void ClearWithDestructors() { Clear(); }

	Node *Append( const T &element );
	Node *AppendVector( const T &element ) { return Append( element ); }
	Node *AppendAligned( const T &element ) { return Append( element ); }
	Node *Prepend( const T &element );
	Node *InsertAfter( const T &element, Node *node );
	void  RemoveNode( Node *node );
	void  UnlinkNode( Node *node ) { RemoveNode( node ); }
	bool  RemoveFirst();
	bool  PopFirst( uint32_t *out );
	void  RemoveValue( const T &element );

	Node *Find( const T &element ) const;
	Node *FindEqual( const T &element ) const { return Find( element ); }
	Node *Seek( uint32_t *out, const T &element );

	T	 *GetFirst( Node **out = nullptr );
	T	 *GetFirstElement() { return GetFirst( nullptr ); }
	T	 *GetFirstAligned( Node **out = nullptr ) { return GetFirst( out ); }
	Node *GetFirstNode( T *out );
	Node *GetFirstVector( T *out ) { return GetFirstNode( out ); }
	Node *GetFirstCopy( T *out ) { return GetFirstNode( out ); }
	T	 *GetNext();
	T	 *NextElement() { return GetNext(); }
	T	 *GetNextFromIterator( Node **node );
	T	 *GetNextAligned( Node **node ) { return GetNextFromIterator( node ); }
	Node *GetNextNode( T *out, Node *node );
	Node *GetNextVector( T *out, Node *node ) { return GetNextNode( out, node ); }
	Node *GetNextCopy( T *out, Node *node ) { return GetNextNode( out, node ); }
	Node *AdvanceNode( T *out );

	unsigned int GetCount() const { return core.count; }
	bool		 IsEmpty() const { return core.count == 0; }
	unsigned int GetBlockCount() const { return core.blockCount; }
	unsigned int GetFirstBlockSize() const { return core.firstBlockSize; }
	unsigned int GetLaterBlockSize() const { return core.laterBlockSize; }
	Node		*GetHeadNode() const { return core.head; }
	Node		*GetTailNode() const { return core.tail; }
	Node		*GetCursor() const { return core.cursor; }
	// Puts the cursor on a node of this list (null clears it).
	void		 SetCursor( Node *node ) { core.cursor = node; }

	void Sort( int ascending );
	void QuickSortRange( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending );
	void InsertionSort( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending );
	void SwapNodes( Node *a, Node *b, unsigned int positionA, unsigned int positionB );

private:
	static uint32_t FirstWord( const T &element );

	Q_ListCore<T> core;
};

/*
Empty list, block sizes 128 and 128.
*/
template <class T>
Q_ValueList<T>::Q_ValueList() {}

/*
A copy of the other list's block sizes and elements.
*/
template <class T>
Q_ValueList<T>::Q_ValueList( const Q_ValueList &other ) {
	*this = other;
}

/*
Frees every node block; all fields become zero.
*/
template <class T>
Q_ValueList<T>::~Q_ValueList() {
	core.FreeBlocks();
	core.firstBlockSize = 0;
	core.laterBlockSize = 0;
}

/*
Re-initialises with the other list's block sizes, then appends its elements from head to tail.
*/
template <class T>
Q_ValueList<T> &Q_ValueList<T>::operator=( const Q_ValueList &other ) {
	if ( this == &other ) {
		return *this;
	}
	Reinitialize( other.core.firstBlockSize, other.core.laterBlockSize );
	for ( Node *n = other.core.head; n != nullptr; n = n->next ) {
		Append( n->data );
	}
	return *this;
}

/*
Sets the block sizes of a list that holds no blocks (first 0 taken as 1).
*/
template <class T>
void Q_ValueList<T>::Init( unsigned int firstBlockSize, unsigned int laterBlockSize ) {
	core.head = core.tail = core.freeHead = core.freeTail = core.cursor = nullptr;
	core.blocks = nullptr;
	core.count = core.blockCount = 0;
	core.firstBlockSize = firstBlockSize == 0 ? 1 : firstBlockSize;
	core.laterBlockSize = laterBlockSize;
}

/*
Clears the list, then sets the block sizes.
*/
template <class T>
void Q_ValueList<T>::Reinitialize( unsigned int firstBlockSize, unsigned int laterBlockSize ) {
	Clear();
	core.firstBlockSize = firstBlockSize == 0 ? 1 : firstBlockSize;
	core.laterBlockSize = laterBlockSize;
}

/*
Frees every node block, destroying its elements; only the block sizes stay.
*/
template <class T>
void Q_ValueList<T>::Clear() {
	core.FreeBlocks();
}

/*
Copies the element into a new node after the tail and returns the node.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::Append( const T &element ) {
	Node *n = core.TakeNode();
	n->data = element;
	core.LinkLast( n );
	return n;
}

/*
Copies the element into a new node before the head and returns the node.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::Prepend( const T &element ) {
	Node *n = core.TakeNode();
	n->data = element;
	core.LinkFirst( n );
	return n;
}

/*
Copies the element into a new node directly after the given node and returns the new node.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::InsertAfter( const T &element, Node *node ) {
	Node *n = core.TakeNode();
	n->data = element;
	core.LinkAfter( n, node );
	return n;
}

/*
Unlinks a node of this list and gives it back to the free chain; its element stays constructed.
*/
template <class T>
void Q_ValueList<T>::RemoveNode( Node *node ) {
	if ( node != nullptr ) {
		core.GiveBack( node );
	}
}

/*
Removes the head node; false when the list is empty.
*/
template <class T>
bool Q_ValueList<T>::RemoveFirst() {
	if ( core.head == nullptr ) {
		return false;
	}
	core.GiveBack( core.head );
	return true;
}

/*
Removes the head node and copies its first 32-bit word to out; false when the list is empty.
*/
template <class T>
bool Q_ValueList<T>::PopFirst( uint32_t *out ) {
	if ( core.head == nullptr ) {
		return false;
	}
	if ( out != nullptr ) {
		*out = FirstWord( core.head->data );
	}
	core.GiveBack( core.head );
	return true;
}

/*
Removes the first node whose element's first 32-bit word equals the element's.
*/
template <class T>
void Q_ValueList<T>::RemoveValue( const T &element ) {
	RemoveNode( Find( element ) );
}

/*
Returns the first node whose element's first 32-bit word equals the given element's; null when none.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::Find( const T &element ) const {
	uint32_t word = FirstWord( element );
	for ( Node *n = core.head; n != nullptr; n = n->next ) {
		if ( FirstWord( n->data ) == word ) {
			return n;
		}
	}
	return nullptr;
}

/*
Find; when found, the cursor moves there and the first 32-bit word is copied to out.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::Seek( uint32_t *out, const T &element ) {
	Node *n = Find( element );
	if ( n != nullptr ) {
		core.cursor = n;
		if ( out != nullptr ) {
			*out = FirstWord( n->data );
		}
	}
	return n;
}

/*
Moves the cursor to the head, written to out, and returns the head's element; null when empty.
*/
template <class T>
T *Q_ValueList<T>::GetFirst( Node **out ) {
	core.cursor = core.head;
	if ( out != nullptr ) {
		*out = core.head;
	}
	return core.head != nullptr ? &core.head->data : nullptr;
}

/*
Moves the cursor to the head, copies its element to out when there is one, and returns the head node.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::GetFirstNode( T *out ) {
	core.cursor = core.head;
	if ( core.head != nullptr && out != nullptr ) {
		*out = core.head->data;
	}
	return core.head;
}

/*
Moves the cursor to its next node and returns that node's element; null at the end.
*/
template <class T>
T *Q_ValueList<T>::GetNext() {
	if ( core.cursor == nullptr ) {
		return nullptr;
	}
	core.cursor = core.cursor->next;
	return core.cursor != nullptr ? &core.cursor->data : nullptr;
}

/*
Moves the cursor to the given node's next, written back, and returns its element; null at the end.
*/
template <class T>
T *Q_ValueList<T>::GetNextFromIterator( Node **node ) {
	core.cursor = ( node != nullptr && *node != nullptr ) ? ( *node )->next : nullptr;
	if ( node != nullptr ) {
		*node = core.cursor;
	}
	return core.cursor != nullptr ? &core.cursor->data : nullptr;
}

/*
Moves the cursor to the given node's next, copies its element to out when there is one, returns it.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::GetNextNode( T *out, Node *node ) {
	core.cursor = node != nullptr ? node->next : nullptr;
	if ( core.cursor != nullptr && out != nullptr ) {
		*out = core.cursor->data;
	}
	return core.cursor;
}

/*
Moves the cursor to its next node, copies its element to out when there is one, returns it.
*/
template <class T>
typename Q_ValueList<T>::Node *Q_ValueList<T>::AdvanceNode( T *out ) {
	return GetNextNode( out, core.cursor );
}

template <class T>
void Q_ValueList<T>::Sort( int ascending ) {
	Q_KeyOrder<T> order;
	Q_ListSorter<T, Q_KeyOrder<T>>( core, order, ascending != 0 ).Sort();
}

template <class T>
void Q_ValueList<T>::QuickSortRange( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending ) {
	Q_KeyOrder<T> order;
	Q_ListSorter<T, Q_KeyOrder<T>>( core, order, ascending != 0 ).QuickSortRange( first, last, lo, hi );
}

template <class T>
void Q_ValueList<T>::InsertionSort( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending ) {
	Q_KeyOrder<T> order;
	Q_ListSorter<T, Q_KeyOrder<T>>( core, order, ascending != 0 ).InsertionSort( first, last, lo, hi );
}

template <class T>
void Q_ValueList<T>::SwapNodes( Node *a, Node *b, unsigned int positionA, unsigned int positionB ) {
	Q_KeyOrder<T> order;
	Q_ListSorter<T, Q_KeyOrder<T>>( core, order, true ).SwapNodes( a, b, positionA, positionB );
}

/*
The element's first 32-bit word as an integer (zero-extended for smaller elements).
*/
template <class T>
uint32_t Q_ValueList<T>::FirstWord( const T &element ) {
	uint32_t word = 0;
	memcpy( &word, static_cast<const void *>( &element ), sizeof( T ) < 4 ? sizeof( T ) : 4 );
	return word;
}
