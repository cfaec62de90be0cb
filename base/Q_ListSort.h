#pragma once
// The in-place sort of the pooled lists: a median-of-three quicksort over runs of nodes, handing runs of
// at most 9 nodes to an insertion sort. Nodes are relinked, never copied: every node keeps its element.
// The sort is not stable: equal elements in runs longer than 9 nodes may change their order.
//
// A run is (first node, last node, position of the first, position of the last), positions counted
// from the head. The order is given by an Order type with
//   bool Before(const E& a, const E& b, bool ascending)  a must come before b
//   bool Differ(const E& a, const E& b)                  the two elements are not equal

#include "base/Q_ListNode.h"

#include <type_traits>

// The sort key of an element type: specialise with HasKey = true and a static Get(const T&) returning
// an unsigned 32-bit word or a float; an optional static Differ(const T&, const T&) replaces "keys differ".
template <class T, class Enable = void>
struct Q_SortKey {
	static constexpr bool HasKey = false;
};

// Plain numbers are their own key.
template <class T>
struct Q_SortKey<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
	static constexpr bool HasKey = true;
	static T			  Get( const T &value ) { return value; }
};

// The order of an element type by its Q_SortKey; elements without a key never come before each other.
template <class T>
struct Q_KeyOrder {
	static bool Less( const T &a, const T &b ) {
		if constexpr ( Q_SortKey<T>::HasKey ) {
			return Q_SortKey<T>::Get( a ) < Q_SortKey<T>::Get( b );
		} else {
			(void)a;
			(void)b;
			return false;
		}
	}
	static bool Before( const T &a, const T &b, bool ascending ) { return ascending ? Less( a, b ) : Less( b, a ); }
	static bool Differ( const T &a, const T &b ) {
		if constexpr ( !Q_SortKey<T>::HasKey ) {
			(void)a;
			(void)b;
			return false;
		} else if constexpr ( requires { Q_SortKey<T>::Differ( a, b ); } ) {
			return Q_SortKey<T>::Differ( a, b );
		} else {
			return Q_SortKey<T>::Get( a ) != Q_SortKey<T>::Get( b );
		}
	}
};

template <class E, class Order>
class Q_ListSorter {
public:
	typedef Q_ListNode<E> Node;

	Q_ListSorter( Q_ListCore<E> &list, const Order &order, bool ascending )
		: list( list ), order( order ), ascending( ascending ) {}

	// Sorts the whole list.
	void Sort();
	// Sorts the run in place.
	void QuickSortRange( Node *first, Node *last, uint32_t lo, uint32_t hi );
	// Sorts a short run in place, keeping equal elements in their order.
	void InsertionSort( Node *first, Node *last, uint32_t lo, uint32_t hi );
	// Exchanges the places of two nodes in the chain; head and tail follow, nothing else changes.
	void SwapNodes( Node *a, Node *b, uint32_t positionA, uint32_t positionB );

private:
	bool Before( const E &a, const E &b ) const { return order.Before( a, b, ascending ); }
	bool Differ( const E &a, const E &b ) const { return order.Differ( a, b ); }

	Q_ListCore<E> &list;
	const Order	  &order;
	bool		   ascending;
};

template <class E, class Order>
void Q_ListSorter<E, Order>::Sort() {
	if ( list.count > 1 ) {
		QuickSortRange( list.head, list.tail, 0, list.count - 1 );
	}
}

template <class E, class Order>
void Q_ListSorter<E, Order>::SwapNodes( Node *a, Node *b, uint32_t pa, uint32_t pb ) {
	if ( a == b || pa == pb ) {
		return;
	}
	if ( pb < pa ) {
		Node *t = a;
		a = b;
		b = t;
	}
	if ( a->next == b ) {
		Node *p = a->prev;
		Node *n = b->next;
		b->prev = p;
		if ( p != nullptr ) {
			p->next = b;
		} else {
			list.head = b;
		}
		b->next = a;
		a->prev = b;
		a->next = n;
		if ( n != nullptr ) {
			n->prev = a;
		} else {
			list.tail = a;
		}
		return;
	}
	Node *ap = a->prev;
	Node *an = a->next;
	Node *bp = b->prev;
	Node *bn = b->next;
	b->prev = ap;
	b->next = an;
	an->prev = b;
	if ( ap != nullptr ) {
		ap->next = b;
	} else {
		list.head = b;
	}
	a->prev = bp;
	a->next = bn;
	bp->next = a;
	if ( bn != nullptr ) {
		bn->prev = a;
	} else {
		list.tail = a;
	}
}

template <class E, class Order>
void Q_ListSorter<E, Order>::QuickSortRange( Node *first, Node *last, uint32_t lo, uint32_t hi ) {
	if ( first == nullptr || last == nullptr ) {
		return;
	}
	if ( hi <= lo + 8 ) {
		InsertionSort( first, last, lo, hi );
		return;
	}
	// The nodes standing at lo, lo+1, hi-1 and hi, kept up to date through the swaps.
	Node *nLo = first;
	Node *nLo1 = first->next;
	Node *nHi1 = last->prev;
	Node *nHi = last;
	Node *t;
	if ( Before( nLo1->data, nLo->data ) ) {
		SwapNodes( nLo, nLo1, lo, lo + 1 );
		t = nLo, nLo = nLo1, nLo1 = t;
	}
	if ( Before( nHi->data, nLo->data ) ) {
		SwapNodes( nLo, nHi, lo, hi );
		t = nLo, nLo = nHi, nHi = t;
	}
	if ( Before( nHi->data, nLo1->data ) ) {
		SwapNodes( nLo1, nHi, lo + 1, hi );
		t = nLo1, nLo1 = nHi, nHi = t;
	}
	if ( Differ( nLo1->data, nHi1->data ) ) {
		SwapNodes( nLo1, nHi1, lo + 1, hi - 1 );
		t = nLo1, nLo1 = nHi1, nHi1 = t;
	}
	const E pivot = nHi1->data;

	int64_t i = lo;
	Node   *ni = nLo;
	int64_t j = static_cast<int64_t>( hi ) - 1;
	Node   *nj = nHi1;
	for ( ;; ) {
		do {
			ni = ni->next;
			i++;
		} while ( i < hi && Before( ni->data, pivot ) ); // the pivot at hi - 1 stops it
		do {
			nj = nj->prev;
			j--;
		} while ( j > lo && Before( pivot, nj->data ) ); // the node at lo stops it
		if ( j < i ) {
			break;
		}
		if ( Differ( ni->data, nj->data ) ) {
			SwapNodes( ni, nj, static_cast<uint32_t>( i ), static_cast<uint32_t>( j ) );
			t = ni, ni = nj, nj = t;
		}
	}
	if ( Differ( ni->data, nHi1->data ) ) {
		SwapNodes( ni, nHi1, static_cast<uint32_t>( i ), hi - 1 );
		ni = nHi1;
	}
	Node *after = ni->next;
	QuickSortRange( nLo, nj, lo, static_cast<uint32_t>( j ) );
	QuickSortRange( after, nHi, static_cast<uint32_t>( i ) + 1, hi );
}

template <class E, class Order>
void Q_ListSorter<E, Order>::InsertionSort( Node *first, Node * /*last*/, uint32_t lo, uint32_t hi ) {
	if ( first == nullptr || hi <= lo ) {
		return;
	}
	if ( ascending ) {
		Node *m = first->next; // the node standing at p
		for ( uint32_t p = lo + 1; p <= hi && m != nullptr; p++ ) {
			Node	*n = m;
			uint32_t k = p;
			while ( k > lo && Before( n->data, n->prev->data ) ) {
				Node *previous = n->prev;
				if ( Differ( previous->data, n->data ) ) {
					SwapNodes( previous, n, k - 1, k );
					if ( m == n ) {
						m = previous;
					}
				}
				k--;
			}
			m = m->next;
		}
	} else {
		// Find the node at hi - 1 by walking from the first node.
		Node *m = first;
		for ( uint32_t q = lo; q < hi - 1; q++ ) {
			m = m->next;
		}
		for ( uint32_t p = hi - 1;; p-- ) {
			Node	*n = m;
			uint32_t k = p;
			while ( k < hi && Before( n->next->data, n->data ) ) {
				Node *following = n->next;
				if ( Differ( n->data, following->data ) ) {
					SwapNodes( n, following, k, k + 1 );
					if ( m == n ) {
						m = following;
					}
				}
				k++;
			}
			if ( p == lo ) {
				break;
			}
			m = m->prev;
		}
	}
}
