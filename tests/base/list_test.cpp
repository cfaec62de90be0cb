/*
 * Tests the pointer list and the value list as containers: when they allocate blocks, how freed
 * nodes come back, where the cursor ends up, and what lookups and removals report. The pointer
 * list holds addresses of elements owned by the test, while the value list keeps copies inside its
 * nodes. Many checks depend on the calls before them, since the cursor, the free chain and the
 * block count carry over from step to step.
 */
#include "base/Q_List.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
	uint32_t key;
	int		 id;
};

// Shared across tests, so a test that reads it has to reset it first.
int g_Destroyed = 0;

struct Counted {
	uint32_t word = 0;
	Q_String text;
	~Counted() { g_Destroyed++; }
};

// Walks with the list's own cursor, so a call disturbs an iteration that relies on that cursor.
template <class T>
std::vector<T *> Contents( Q_List<T> &list ) {
	std::vector<T *> out;
	for ( T *p = list.GetFirst(); p != nullptr; p = list.GetNext() ) {
		out.push_back( p );
	}
	return out;
}

} // namespace

TEST( List, AllocatesBlocksOfTheSetSizes ) {
	Item		 items[200];
	Q_List<Item> list( 128, 16 );
	// Construction sets sizes only; the first block comes with the first Append.
	EXPECT_EQ( list.GetBlockCount(), 0u );
	for ( int i = 0; i < 128; i++ ) {
		list.Append( &items[i] );
	}
	EXPECT_EQ( list.GetBlockCount(), 1u );
	// Element 129 opens the second block, which holds 16 and so lasts up to element 144. Element
	// 145 opens the third.
	list.Append( &items[128] );
	EXPECT_EQ( list.GetBlockCount(), 2u );
	for ( int i = 129; i < 144; i++ ) {
		list.Append( &items[i] );
	}
	EXPECT_EQ( list.GetBlockCount(), 2u );
	list.Append( &items[144] );
	EXPECT_EQ( list.GetBlockCount(), 3u );
	EXPECT_EQ( list.GetCount(), 145u );

	// A first block size of 0 is raised to 1, so the second element already needs a later block.
	Q_List<Item> tiny( 0, 4 );
	EXPECT_EQ( tiny.GetFirstBlockSize(), 1u );
	tiny.Append( &items[0] );
	tiny.Append( &items[1] );
	EXPECT_EQ( tiny.GetBlockCount(), 2u );
}

TEST( List, RemovedNodesAreReusedFirstAndClearNodesKeepsBlocks ) {
	Item		 a{ 1, 0 }, b{ 2, 0 }, c{ 3, 0 };
	Q_List<Item> list;
	list.Append( &a );
	Q_List<Item>::Node *nb = list.Append( &b );
	list.Remove( nb );
	// The freed node is handed out again before an unused one from the block, hence the same
	// address.
	EXPECT_EQ( list.Append( &c ), nb );

	list.ClearNodes();
	EXPECT_TRUE( list.IsEmpty() );
	EXPECT_EQ( list.GetBlockCount(), 1u );
	list.Append( &a );
	EXPECT_EQ( list.GetBlockCount(), 1u );

	list.SetCompareFunction( []( const Item *, const Item * ) { return 0; } );
	// RemoveAll, unlike ClearNodes, gives up the blocks and the compare function. The block sizes
	// survive, so the list can be filled again straight away.
	list.RemoveAll();
	EXPECT_EQ( list.GetBlockCount(), 0u );
	EXPECT_EQ( list.GetCompareFunction(), nullptr );
	EXPECT_EQ( list.GetFirstBlockSize(), 128u );
	list.Append( &a );
	EXPECT_EQ( list.GetBlockCount(), 1u );
}

TEST( List, CursorMovesOnWhenItsNodeIsRemoved ) {
	Item							  items[4] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } };
	Q_List<Item>					  list;
	std::vector<Q_List<Item>::Node *> nodes;
	for ( Item &item : items ) {
		nodes.push_back( list.Append( &item ) );
	}
	// Remove every element while iterating in cursor style: the cursor is already on the next one.
	Q_List<Item>::Node *node;
	list.GetFirst( &node );
	list.Remove( node );
	EXPECT_EQ( list.GetCursor(), nodes[1] );
	EXPECT_EQ( list.GetHeadNode(), nodes[1] );

	// Nothing follows the tail, so the cursor is null once the tail is gone.
	list.GetLast( &node );
	list.Remove( node );
	EXPECT_EQ( list.GetCursor(), nullptr );
	EXPECT_EQ( list.GetTailNode(), nodes[2] );

	// Two nodes are left by now, nodes[1] and nodes[2]. The caller's variable receives the node of
	// the returned element, and stepping past the tail returns null.
	EXPECT_EQ( list.GetPrev( &node, nodes[2] ), &items[1] );
	EXPECT_EQ( node, nodes[1] );
	EXPECT_EQ( list.GetNextFromIterator( &node, node ), &items[2] );
	EXPECT_EQ( list.GetNextFromIterator( &node, node ), nullptr );
}

TEST( List, InsertionsAndLookups ) {
	Item				a{ 1, 0 }, b{ 2, 0 }, c{ 3, 0 }, d{ 4, 0 };
	Q_List<Item>		list;
	Q_List<Item>::Node *nb = list.Append( &b );
	list.Prepend( &a );
	// Inserting c before b's node turns a b into a c b; d then goes to the end.
	list.InsertBefore( &c, nb );
	list.Append( &d );
	EXPECT_EQ( Contents( list ), ( std::vector<Item *>{ &a, &c, &b, &d } ) );
	EXPECT_EQ( list.FindNode( nullptr ), nullptr );
	EXPECT_EQ( list.FindNode( &b ), nb );
	EXPECT_EQ( Q_List<Item>::GetNodeData( nb ), &b );
	EXPECT_EQ( Q_List<Item>::GetNodeData( nullptr ), nullptr );
	list.RemoveValue( &c );
	EXPECT_EQ( list.PopFront(), &a );
	EXPECT_EQ( Contents( list ), ( std::vector<Item *>{ &b, &d } ) );
	list.ClearNodes();
	EXPECT_EQ( list.PopFront(), nullptr );
	EXPECT_EQ( list.GetFirst(), nullptr );
	EXPECT_EQ( list.GetLast(), nullptr );
}

TEST( ListDeathTest, BoundedListRefusesToGrow ) {
	Item items[3];
	// The failing Append ends the process with code 1, so gtest runs the block in a child process.
	// A later block size of 0 forbids growth: two elements fit and the third one fails.
	EXPECT_EXIT(
		{
			Q_List<Item> list( 2, 0 );
			for ( Item &item : items ) {
				list.Append( &item );
			}
		},
		testing::ExitedWithCode( 1 ), "List is full\\." );
}

TEST( ValueList, CopyKeepsSizesAndOrder ) {
	Q_ValueList<uint32_t> list;
	// Three values fit into the single block of 16. The copy must take over the 0 as well, which
	// keeps it bounded like its source.
	list.Reinitialize( 16, 0 );
	for ( uint32_t v : { 5u, 3u, 9u } ) {
		list.Append( v );
	}
	Q_ValueList<uint32_t> copy;
	copy = list;
	EXPECT_EQ( copy.GetFirstBlockSize(), 16u );
	EXPECT_EQ( copy.GetLaterBlockSize(), 0u );
	std::vector<uint32_t> values;
	for ( uint32_t *v = copy.GetFirst(); v != nullptr; v = copy.GetNext() ) {
		values.push_back( *v );
	}
	EXPECT_EQ( values, ( std::vector<uint32_t>{ 5, 3, 9 } ) );
}

TEST( ValueList, FindComparesTheFirstWordOnly ) {
	struct Record {
		uint32_t id;
		float	 value;
	};
	Q_ValueList<Record> list;
	list.Append( Record{ 7, 1.0f } );
	Q_ValueList<Record>::Node *second = list.Append( Record{ 8, 2.0f } );
	// Only the leading 32 bits decide: id 8 matches despite a different value, and id 9 fails
	// although its value occurs in the list.
	EXPECT_EQ( list.Find( Record{ 8, 99.0f } ), second );
	EXPECT_EQ( list.Find( Record{ 9, 2.0f } ), nullptr );

	uint32_t word = 0;
	// Seek also writes the matched first word to the caller and leaves the cursor on the node it
	// found.
	EXPECT_EQ( list.Seek( &word, Record{ 8, 0.0f } ), second );
	EXPECT_EQ( word, 8u );
	EXPECT_EQ( list.GetCursor(), second );

	Record copy{};
	EXPECT_EQ( list.GetFirstNode( &copy ), list.GetHeadNode() );
	EXPECT_EQ( copy.id, 7u );
	// AdvanceNode is given no node; it continues from the position GetFirstNode left in the list.
	EXPECT_EQ( list.AdvanceNode( &copy ), second );
	EXPECT_EQ( copy.id, 8u );

	// PopFirst hands back just the first word of the record, not the whole record.
	EXPECT_TRUE( list.PopFirst( &word ) );
	EXPECT_EQ( word, 7u );
	list.RemoveValue( Record{ 8, 0.0f } );
	EXPECT_TRUE( list.IsEmpty() );
	EXPECT_FALSE( list.RemoveFirst() );
	EXPECT_FALSE( list.PopFirst( &word ) );
}

TEST( ValueList, ElementsLiveAsLongAsTheirBlock ) {
	g_Destroyed = 0;
	{
		Q_ValueList<Counted> list;
		list.Reinitialize( 4, 4 );
		Counted c;
		c.text.AssignWide( u"kept" );
		// Five elements in blocks of four take two blocks, so eight elements are constructed
		// although five are in use.
		for ( int i = 0; i < 5; i++ ) {
			list.Append( c );
		}
		EXPECT_EQ( g_Destroyed, 0 );
		list.RemoveFirst();
		// A node on the free chain keeps its constructed element.
		EXPECT_EQ( g_Destroyed, 0 );
		list.Clear();
		// Every node of both blocks, free ones included, is destroyed once.
		EXPECT_EQ( g_Destroyed, 8 );
		// Reset so that the end of the scope counts the local record alone; the list, already
		// cleared, adds nothing.
		g_Destroyed = 0;
	}
	EXPECT_EQ( g_Destroyed, 1 ); // the local record
}

TEST( ValueList, InsertionPointsAndCallerNodeIteration ) {
	Q_ValueList<uint32_t>		 list;
	Q_ValueList<uint32_t>::Node *two = list.Append( 2 );
	list.Prepend( 1 );
	list.InsertAfter( 3, two );
	list.InsertAfter( 4, list.GetTailNode() );
	std::vector<uint32_t>		 values;
	Q_ValueList<uint32_t>::Node *node;
	// The caller's node is both the position to continue from and the place where the new one is
	// stored.
	for ( uint32_t *v = list.GetFirst( &node ); v != nullptr; v = list.GetNextFromIterator( &node ) ) {
		values.push_back( *v );
	}
	EXPECT_EQ( values, ( std::vector<uint32_t>{ 1, 2, 3, 4 } ) );
	EXPECT_EQ( list.GetNext(), nullptr ); // the cursor is past the end
	uint32_t copy = 0;
	// Passing a node explicitly works even though the cursor has run out; the neighbour's value is
	// copied and its node returned.
	EXPECT_EQ( list.GetNextNode( &copy, two ), two->next );
	EXPECT_EQ( copy, 3u );
	list.RemoveNode( two );
	EXPECT_EQ( list.GetCount(), 3u );
	EXPECT_EQ( *list.GetFirstElement(), 1u );
}
