#pragma once
// Q_List: the engine's pooled doubly-linked list of pointers.
//
// Nodes come from blocks (Q_ListNode.h) and go back to the list's free chain when removed. One built-in
// iterator, the cursor, is moved by the iteration operations; removing the cursor's node moves the
// cursor on to the following node, so a loop that removes its current element finds the cursor already
// on the next one. The list owns its nodes, never the objects its pointers point to, and never holds a
// null pointer (null answers "end of list"). Nodes double as handles: GetNodeData turns one back into
// its object. No operation locks.
//
// Sort orders by the comparator when one is set, else by the element type's Q_SortKey (Q_ListSort.h);
// an element type without a key is left unchanged.

#include "base/Q_ListSort.h"

template <class T>
class Q_List {
public:
	typedef Q_ListNode<T *> Node;
	typedef int ( *CompareFunc )( const T *a, const T *b );

	Q_List();
	Q_List( unsigned int firstBlockSize, unsigned int laterBlockSize );
	~Q_List();
	Q_List( const Q_List & ) = delete;
	Q_List &operator=( const Q_List & ) = delete;

	void Init( unsigned int firstBlockSize, unsigned int laterBlockSize );
	void Reinitialize( unsigned int firstBlockSize, unsigned int laterBlockSize ) { Init( firstBlockSize, laterBlockSize ); }
	void RemoveAll();
	void ClearNodes();

	Node *Append( T *data );
	Node *PushBack( T *data ) { return Append( data ); }
	Node *Prepend( T *data );
	Node *InsertBefore( T *data, Node *node );
	void  Remove( Node *node );
	void  RemoveNode( Node *node ) { Remove( node ); }
	void  RemoveValue( T *data );
	T	 *PopFront();
	T	 *RemoveHead() { return PopFront(); }

	Node *FindNode( const T *data ) const;
	Node *FindItemNode( const T *data ) const { return FindNode( data ); }

	T		 *GetFirst( Node **out = nullptr );
	T		 *GetHead( Node **out = nullptr ) { return GetFirst( out ); }
	T		 *GetNext();
	T		 *AdvanceIterator() { return GetNext(); }
	T		 *GetNextFromIterator( Node **out, Node *node );
	T		 *GetNextValue( Node **out, Node *node ) { return GetNextFromIterator( out, node ); }
	T		 *GetLast( Node **out = nullptr );
	T		 *GetPrev( Node **out, Node *node );
	static T *GetNodeData( const Node *node ) { return node != nullptr ? node->data : nullptr; }
	static T *GetData( const Node *node ) { return GetNodeData( node ); }

	unsigned int GetCount() const { return core.count; }
	bool		 IsEmpty() const { return core.count == 0; }
	unsigned int GetBlockCount() const { return core.blockCount; }
	unsigned int GetFirstBlockSize() const { return core.firstBlockSize; }
	unsigned int GetLaterBlockSize() const { return core.laterBlockSize; }
	Node		*GetHeadNode() const { return core.head; }
	Node		*GetTailNode() const { return core.tail; }
	Node		*GetCursor() const { return core.cursor; }

	void		SetCompareFunction( CompareFunc compare ) { comparator = compare; }
	void		ClearCompareFunction() { comparator = nullptr; }
	CompareFunc GetCompareFunction() const { return comparator; }
	void		Sort( int ascending );
	void		QuickSortRange( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending );
	void		InsertionSort( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending );
	void		SwapNodes( Node *a, Node *b, unsigned int positionA, unsigned int positionB );
	void		ExchangeNodes( Node *a, Node *b, unsigned int positionA, unsigned int positionB ) { SwapNodes( a, b, positionA, positionB ); }

private:
	struct Order {
		CompareFunc compare;
		bool		Before( T *const &a, T *const &b, bool ascending ) const {
				   if ( compare != nullptr ) {
					   int c = compare( a, b );
					   return ascending ? c < 0 : c > 0;
			   }
				   if constexpr ( std::is_void_v<T> ) {
					   return false;
			   } else {
					   return Q_KeyOrder<T>::Before( *a, *b, ascending );
			   }
		}
		bool Differ( T *const &a, T *const &b ) const {
			if ( compare != nullptr ) {
				return compare( a, b ) != 0;
			}
			if constexpr ( std::is_void_v<T> ) {
				return false;
			} else {
				return Q_KeyOrder<T>::Differ( *a, *b );
			}
		}
	};

	Q_ListCore<T *> core;
	CompareFunc		comparator = nullptr;
};

/*
Empty list, block sizes 128 and 128, no comparator.
*/
template <class T>
Q_List<T>::Q_List() {}

/*
Empty list; a first-block size of 0 is taken as 1, the later size is used as passed.
*/
template <class T>
Q_List<T>::Q_List( unsigned int firstBlockSize, unsigned int laterBlockSize ) {
	core.firstBlockSize = firstBlockSize == 0 ? 1 : firstBlockSize;
	core.laterBlockSize = laterBlockSize;
}

/*
Frees every node block; all fields become zero.
*/
template <class T>
Q_List<T>::~Q_List() {
	core.FreeBlocks();
	core.firstBlockSize = 0;
	core.laterBlockSize = 0;
	comparator = nullptr;
}

/*
Frees every block, then sets the two block sizes.
*/
template <class T>
void Q_List<T>::Init( unsigned int firstBlockSize, unsigned int laterBlockSize ) {
	RemoveAll();
	core.firstBlockSize = firstBlockSize == 0 ? 1 : firstBlockSize;
	core.laterBlockSize = laterBlockSize;
}

/*
Frees every node block and clears the comparator; the block sizes stay.
*/
template <class T>
void Q_List<T>::RemoveAll() {
	core.FreeBlocks();
	comparator = nullptr;
}

/*
Gives every node back to the free chain; blocks and comparator stay.
*/
template <class T>
void Q_List<T>::ClearNodes() {
	while ( core.head != nullptr ) {
		Node *n = core.head;
		core.GiveBack( n );
		n->data = nullptr;
	}
	core.cursor = nullptr;
}

/*
Links a new node holding the pointer after the tail and returns it.
*/
template <class T>
typename Q_List<T>::Node *Q_List<T>::Append( T *data ) {
	Node *n = core.TakeNode();
	n->data = data;
	core.LinkLast( n );
	return n;
}

/*
Links a new node holding the pointer before the head and returns it.
*/
template <class T>
typename Q_List<T>::Node *Q_List<T>::Prepend( T *data ) {
	Node *n = core.TakeNode();
	n->data = data;
	core.LinkFirst( n );
	return n;
}

/*
Links a new node holding the pointer directly before the given node and returns it.
*/
template <class T>
typename Q_List<T>::Node *Q_List<T>::InsertBefore( T *data, Node *node ) {
	Node *n = core.TakeNode();
	n->data = data;
	core.LinkBefore( n, node );
	return n;
}

/*
Unlinks a node of this list and gives it back to the free chain.
*/
template <class T>
void Q_List<T>::Remove( Node *node ) {
	if ( node == nullptr ) {
		return;
	}
	core.GiveBack( node );
	node->data = nullptr;
}

/*
Removes the first node that holds the pointer.
*/
template <class T>
void Q_List<T>::RemoveValue( T *data ) {
	Remove( FindNode( data ) );
}

/*
Removes the head node and returns its pointer; null when the list is empty.
*/
template <class T>
T *Q_List<T>::PopFront() {
	Node *n = core.head;
	if ( n == nullptr ) {
		return nullptr;
	}
	T *data = n->data;
	Remove( n );
	return data;
}

/*
Returns the first node holding the pointer; null when none or when the pointer is null.
*/
template <class T>
typename Q_List<T>::Node *Q_List<T>::FindNode( const T *data ) const {
	if ( data == nullptr ) {
		return nullptr;
	}
	for ( Node *n = core.head; n != nullptr; n = n->next ) {
		if ( n->data == data ) {
			return n;
		}
	}
	return nullptr;
}

/*
Moves the cursor to the head and returns its pointer; null when empty.
*/
template <class T>
T *Q_List<T>::GetFirst( Node **out ) {
	core.cursor = core.head;
	if ( out != nullptr ) {
		*out = core.head;
	}
	return GetNodeData( core.head );
}

/*
Moves the cursor to its next node and returns that node's pointer; null at the end.
*/
template <class T>
T *Q_List<T>::GetNext() {
	if ( core.cursor == nullptr ) {
		return nullptr;
	}
	core.cursor = core.cursor->next;
	return GetNodeData( core.cursor );
}

/*
Moves the cursor to the given node's next, also written to out, and returns its pointer.
*/
template <class T>
T *Q_List<T>::GetNextFromIterator( Node **out, Node *node ) {
	core.cursor = node != nullptr ? node->next : nullptr;
	if ( out != nullptr ) {
		*out = core.cursor;
	}
	return GetNodeData( core.cursor );
}

/*
Moves the cursor to the tail, written to out, and returns its pointer; null when empty.
*/
template <class T>
T *Q_List<T>::GetLast( Node **out ) {
	core.cursor = core.tail;
	if ( out != nullptr ) {
		*out = core.tail;
	}
	return GetNodeData( core.tail );
}

/*
Moves the cursor to the given node's prev, written to out, and returns its pointer.
*/
template <class T>
T *Q_List<T>::GetPrev( Node **out, Node *node ) {
	core.cursor = node != nullptr ? node->prev : nullptr;
	if ( out != nullptr ) {
		*out = core.cursor;
	}
	return GetNodeData( core.cursor );
}

/*
Sorts the list in place, ascending when the flag is non-zero.
*/
template <class T>
void Q_List<T>::Sort( int ascending ) {
	Order order{ comparator };
	Q_ListSorter<T *, Order>( core, order, ascending != 0 ).Sort();
}

template <class T>
void Q_List<T>::QuickSortRange( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending ) {
	Order order{ comparator };
	Q_ListSorter<T *, Order>( core, order, ascending != 0 ).QuickSortRange( first, last, lo, hi );
}

template <class T>
void Q_List<T>::InsertionSort( Node *first, Node *last, unsigned int lo, unsigned int hi, int ascending ) {
	Order order{ comparator };
	Q_ListSorter<T *, Order>( core, order, ascending != 0 ).InsertionSort( first, last, lo, hi );
}

template <class T>
void Q_List<T>::SwapNodes( Node *a, Node *b, unsigned int positionA, unsigned int positionB ) {
	Order order{ comparator };
	Q_ListSorter<T *, Order>( core, order, true ).SwapNodes( a, b, positionA, positionB );
}
