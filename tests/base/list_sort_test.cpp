/*
 * Sorts lists of numbered keys and compares the resulting order of ids with that of an array model
 * running the same steps, so even the placement of equal keys has to agree. Each element's id is
 * its input index, which ties a result back to its key. Further tests pin down stability on short
 * input, element types without a sort key, value lists sorted by a field or by plain floats, and
 * the node exchange called on its own.
 */
#include "base/Q_List.h"
#include "base/Q_ValueList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Keyed {
	uint32_t key;
	int		 id;
};

struct Alliance {
	uint32_t identity;
	uint32_t count;
};

} // namespace

// The specialization has to be declared before code that instantiates the sort for Keyed, and at
// global scope, so the unnamed namespace is closed here and reopened below.
template <>
struct Q_SortKey<Keyed> {
	static constexpr bool HasKey = true;
	static uint32_t		  Get( const Keyed &k ) { return k.key; }
};

template <>
struct Q_SortKey<Alliance> {
	static constexpr bool HasKey = true;
	static uint32_t		  Get( const Alliance &a ) { return a.count; }
	// Two alliances with the same count but different identities still count as different here,
	// although neither sorts before the other.
	static bool			  Differ( const Alliance &a, const Alliance &b ) { return a.identity != b.identity; }
};

namespace {

// The sort written over an array, step by step, as an independent model of the node sort.
struct Model {
	std::vector<Keyed> v;
	bool			   ascending;

	// Strict in both directions: equal keys give false whichever way the sort runs. Insertion
	// therefore never moves an element past its equal, and the partition scans stop on keys equal
	// to the pivot.
	bool Before( const Keyed &a, const Keyed &b ) const { return ascending ? a.key < b.key : a.key > b.key; }
	bool Differ( const Keyed &a, const Keyed &b ) const { return a.key != b.key; }
	void Swap( int64_t a, int64_t b ) { std::swap( v[a], v[b] ); }

	// Ascending order grows a sorted run from the left, descending order grows one from the right.
	// Keys 1 3 2 sorted descending: 3 stays before 2, then 1 moves right twice, giving 3 2 1.
	void Insertion( int64_t lo, int64_t hi ) {
		if ( ascending ) {
			for ( int64_t p = lo + 1; p <= hi; p++ ) {
				for ( int64_t k = p; k > lo && Before( v[k], v[k - 1] ); k-- ) {
					if ( Differ( v[k - 1], v[k] ) ) Swap( k - 1, k );
				}
			}
		} else {
			for ( int64_t p = hi - 1; p >= lo; p-- ) {
				for ( int64_t k = p; k < hi && Before( v[k + 1], v[k] ); k++ ) {
					if ( Differ( v[k], v[k + 1] ) ) Swap( k, k + 1 );
				}
			}
		}
	}

	void Quick( int64_t lo, int64_t hi ) {
		// Both bounds are inclusive, so a difference of 8 means nine elements; ten is the shortest
		// range that gets partitioned. Empty ranges end here too, because neither insertion loop
		// runs when hi is below lo.
		if ( hi - lo <= 8 ) {
			Insertion( lo, hi );
			return;
		}
		// These three steps order the elements at lo, lo + 1 and hi, which leaves their median at
		// lo + 1. The smallest at lo and the largest at hi then already lie on their proper sides
		// of the pivot.
		if ( Before( v[lo + 1], v[lo] ) ) Swap( lo, lo + 1 );
		if ( Before( v[hi], v[lo] ) ) Swap( lo, hi );
		if ( Before( v[hi], v[lo + 1] ) ) Swap( lo + 1, hi );
		if ( Differ( v[lo + 1], v[hi - 1] ) ) Swap( lo + 1, hi - 1 );
		Keyed	pivot = v[hi - 1];
		// Both indexes step before they read, so the first elements compared are lo + 1 and hi -
		// 2. The pivot waits at hi - 1, where it stops the upward scan; the element at lo stops
		// the downward one.
		int64_t i = lo, j = hi - 1;
		for ( ;; ) {
			do { i++; } while ( i <= hi && Before( v[i], pivot ) );
			do { j--; } while ( j >= lo && Before( pivot, v[j] ) );
			if ( j < i ) break;
			if ( Differ( v[i], v[j] ) ) Swap( i, j );
		}
		// The pivot goes to its final place at i. With an equal key there nothing moves, since
		// that element serves just as well.
		if ( Differ( v[i], v[hi - 1] ) ) Swap( i, hi - 1 );
		// Elements between j and i carry the pivot's key and need no more sorting. Ten equal keys,
		// 0 to 9: i and j meet at 4, then pass to 5 and 3, so the calls cover 0..3 and 6..9.
		Quick( lo, j );
		Quick( i + 1, hi );
	}
};

std::vector<int> SortWithList( const std::vector<Keyed> &input, bool ascending, bool useComparator ) {
	// The list stores pointers to its elements, so it needs a local copy whose addresses stay
	// fixed for the whole function.
	std::vector<Keyed>				   storage = input;
	// With blocks of 16, the 257-key input spreads over 17 blocks, so relinking across block
	// borders is covered.
	Q_List<Keyed>					   list( 16, 16 );
	std::vector<Q_List<Keyed>::Node *> nodes;
	for ( Keyed &k : storage ) {
		nodes.push_back( list.Append( &k ) );
	}
	if ( useComparator ) {
		// The comparator describes ascending order in both runs; the direction comes from the
		// argument of Sort alone.
		list.SetCompareFunction( []( const Keyed *a, const Keyed *b ) {
			return a->key < b->key ? -1 : ( a->key > b->key ? 1 : 0 );
		} );
	}
	list.Sort( ascending ? 1 : 0 );
	std::vector<int>	 order;
	Q_List<Keyed>::Node *node;
	for ( Keyed *k = list.GetFirst( &node ); k != nullptr; k = list.GetNextFromIterator( &node, node ) ) {
		order.push_back( k->id );
	}
	EXPECT_EQ( list.GetCount(), input.size() );
	// Every node still holds the element it held, and the back links agree with the forward links.
	for ( size_t i = 0; i < nodes.size(); i++ ) {
		EXPECT_EQ( nodes[i]->data, &storage[i] );
	}
	size_t back = 0;
	for ( Q_List<Keyed>::Node *n = list.GetTailNode(); n != nullptr; n = n->prev ) {
		back++;
	}
	EXPECT_EQ( back, input.size() );
	return order;
}

std::vector<int> SortWithModel( const std::vector<Keyed> &input, bool ascending ) {
	Model model{ input, ascending };
	if ( input.size() > 1 ) {
		model.Quick( 0, static_cast<int64_t>( input.size() ) - 1 );
	}
	std::vector<int> order;
	for ( const Keyed &k : model.v ) {
		order.push_back( k.id );
	}
	return order;
}

// The id equals the index in keys, so keys[id] recovers the key of a sorted element. The order
// checks in the tests depend on that.
std::vector<Keyed> MakeInput( const std::vector<uint32_t> &keys ) {
	std::vector<Keyed> out;
	for ( size_t i = 0; i < keys.size(); i++ ) {
		out.push_back( Keyed{ keys[i], static_cast<int>( i ) } );
	}
	return out;
}

} // namespace

TEST( ListSort, MatchesTheModelOnEveryInputShape ) {
	std::mt19937					   random( 7 );
	std::vector<std::vector<uint32_t>> cases;
	// The sizes 9, 10 and 11 straddle the switch from insertion sort to partitioning; 0 and 1
	// cover input with nothing to sort.
	for ( size_t n : { 0u, 1u, 2u, 9u, 10u, 11u, 40u, 257u } ) {
		std::vector<uint32_t> sorted( n ), reversed( n ), equal( n, 5 ), dupes( n ), shuffled( n );
		for ( size_t i = 0; i < n; i++ ) {
			sorted[i] = static_cast<uint32_t>( i );
			reversed[i] = static_cast<uint32_t>( n - i );
			dupes[i] = random() % 4;
			shuffled[i] = random() % 1000;
		}
		cases.insert( cases.end(), { sorted, reversed, equal, dupes, shuffled } );
	}
	for ( const std::vector<uint32_t> &keys : cases ) {
		std::vector<Keyed> input = MakeInput( keys );
		for ( bool ascending : { true, false } ) {
			std::vector<int> expected = SortWithModel( input, ascending );
			EXPECT_EQ( SortWithList( input, ascending, false ), expected ) << keys.size() << " keys";
			EXPECT_EQ( SortWithList( input, ascending, true ), expected ) << keys.size() << " keys, comparator";
			// And the order is really sorted.
			std::vector<int> order = expected;
			// Agreement with the model would not reveal a mistake shared by both, so the keys are
			// also checked directly.
			for ( size_t i = 1; i < order.size(); i++ ) {
				uint32_t a = keys[order[i - 1]], b = keys[order[i]];
				EXPECT_TRUE( ascending ? a <= b : a >= b );
			}
		}
	}
}

TEST( ListSort, EqualKeysKeepTheirOrderInShortRunsOnly ) {
	// Nine elements: insertion sort only, which is stable.
	std::vector<Keyed> nine = MakeInput( { 3, 1, 3, 1, 3, 1, 3, 1, 3 } );
	std::vector<int>   order = SortWithList( nine, true, false );
	// The four elements with key 1 come first in input order, then the five with key 3.
	EXPECT_EQ( order, ( std::vector<int>{ 1, 3, 5, 7, 0, 2, 4, 6, 8 } ) );
	// All-equal input stays as it is, whatever its length.
	std::vector<Keyed> equal = MakeInput( std::vector<uint32_t>( 30, 4 ) );
	std::vector<int>   same( 30 );
	for ( int i = 0; i < 30; i++ ) same[i] = i;
	EXPECT_EQ( SortWithList( equal, true, false ), same );
	EXPECT_EQ( SortWithList( equal, false, false ), same );
	// Ten elements go through the quicksort, which may exchange equal keys.
	bool		 exchanged = false;
	std::mt19937 random( 3 );
	// Ten keys drawn from three values put at least four elements on one key. The loop ends at the
	// first input where a later element overtakes an equal earlier one.
	for ( int attempt = 0; attempt < 50 && !exchanged; attempt++ ) {
		std::vector<uint32_t> keys( 10 );
		for ( uint32_t &k : keys ) k = random() % 3;
		std::vector<int> o = SortWithList( MakeInput( keys ), true, false );
		for ( size_t i = 1; i < o.size(); i++ ) {
			if ( keys[o[i - 1]] == keys[o[i]] && o[i - 1] > o[i] ) exchanged = true;
		}
	}
	EXPECT_TRUE( exchanged );
}

TEST( ListSort, ElementTypeWithoutKeyIsLeftUnchanged ) {
	struct Plain {
		int value;
	};
	Plain		  items[12];
	Q_List<Plain> list;
	for ( int i = 0; i < 12; i++ ) {
		// Values run from 12 down to 1, so an ascending sort by value would visibly reverse the
		// list.
		items[i].value = 12 - i;
		list.Append( &items[i] );
	}
	list.Sort( 1 );
	int i = 0;
	for ( Plain *p = list.GetFirst(); p != nullptr; p = list.GetNext() ) {
		EXPECT_EQ( p, &items[i++] );
	}
}

TEST( ListSort, ValueListOfAlliancesSortsDescendingByCount ) {
	Q_ValueList<Alliance> list;
	std::vector<Alliance> input = { { 1, 2 }, { 2, 4 }, { 3, 1 }, { 4, 4 }, { 5, 3 }, { 6, 2 }, { 7, 1 }, { 8, 5 }, { 9, 2 }, { 10, 3 }, { 11, 4 } };
	for ( const Alliance &a : input ) {
		list.Append( a );
	}
	list.Sort( 0 );
	std::vector<uint32_t> counts;
	for ( Alliance *a = list.GetFirst(); a != nullptr; a = list.GetNext() ) {
		counts.push_back( a->count );
	}
	// Just the counts are compared, because eleven elements are enough to be partitioned and equal
	// counts may then change places.
	EXPECT_EQ( counts, ( std::vector<uint32_t>{ 5, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1 } ) );

	Q_ValueList<float> distances;
	// Fractions and a negative value catch a sort that treats floats as integers: 2.25 and 2.0
	// would tie, and the bit pattern of -1.0 read as unsigned exceeds that of 9.0.
	for ( float d : { 3.5f, -1.0f, 2.25f, 0.0f, 9.0f, 1.0f, 7.5f, 4.0f, 2.0f, 8.0f } ) {
		distances.Append( d );
	}
	distances.Sort( 1 );
	std::vector<float> sorted;
	for ( float *d = distances.GetFirst(); d != nullptr; d = distances.GetNext() ) {
		sorted.push_back( *d );
	}
	EXPECT_TRUE( std::is_sorted( sorted.begin(), sorted.end() ) );
	EXPECT_EQ( sorted.size(), 10u );
}

TEST( ListSort, SwapNodesCoversAdjacentAndEnds ) {
	Keyed							   items[4] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } };
	Q_List<Keyed>					   list;
	std::vector<Q_List<Keyed>::Node *> n;
	for ( Keyed &k : items ) n.push_back( list.Append( &k ) );
	// The two numbers are the current positions of the nodes, not their original ones: after the
	// second exchange n[2] stands at position 1, as the third call says.
	list.SwapNodes( n[3], n[0], 3, 0 ); // ends, not adjacent: 3 1 2 0
	list.SwapNodes( n[1], n[2], 1, 2 ); // adjacent: 3 2 1 0
	list.SwapNodes( n[2], n[2], 1, 1 ); // same node: nothing
	std::vector<int> order;
	for ( Keyed *k = list.GetFirst(); k != nullptr; k = list.GetNext() ) order.push_back( k->id );
	EXPECT_EQ( order, ( std::vector<int>{ 3, 2, 1, 0 } ) );
	// Nodes change places while keeping their data, so the head is now the node that was appended
	// last.
	EXPECT_EQ( list.GetHeadNode(), n[3] );
	EXPECT_EQ( list.GetTailNode(), n[0] );
	EXPECT_EQ( list.GetHeadNode()->prev, nullptr );
	EXPECT_EQ( list.GetTailNode()->next, nullptr );
}
