#include "tests/base/archive_fixture.h"

#include "base/Q_FileCache.h"

namespace {

enum {
	A,
	B,
	C,
	D,
	BIG,
	SMALL
};

} // namespace

// An archive of entries A, B (40 bytes), C (50), D (20), BIG (150), SMALL (10); each entry's
// bytes are its own letter.
class FileCacheTest : public ArchiveFixture {
protected:
	void SetUp() override {
		ArchiveFixture::SetUp();
		ArchiveWriter						  w;
		const std::pair<const char *, size_t> files[] = { { "Sounds\\a.wav", 40 }, { "Sounds\\b.wav", 40 }, { "Sounds\\c.wav", 50 }, { "Sounds\\d.wav", 20 }, { "Sounds\\big.wav", 150 }, { "Sounds\\small.wav", 10 } };
		for ( const auto &f : files ) {
			const std::vector<uint8_t> bytes( f.second, static_cast<uint8_t>( 'a' + w.NumEntries() ) );
			w.AddEntry( f.first, bytes.data(), bytes.size(), w.NumEntries() % 2 ? ARCHIVE_COMPRESSED : ARCHIVE_STORED );
		}
		archive = OpenArchive( Write( w, "Sounds_Demo.ZAR" ), true );
		ASSERT_NE( archive, nullptr );
		for ( uint32_t i = 0; i < 6; i++ ) {
			entry[i] = cache.Register( i, archive );
			ASSERT_NE( entry[i], nullptr );
		}
	}

	// Locks and checks the bytes; returns the arena offset, or −1 for a heap copy.
	long LockAt( int which ) {
		const uint8_t *data = nullptr;
		uint32_t	   size = 0;
		EXPECT_TRUE( cache.Lock( entry[which], &data, &size ) );
		EXPECT_EQ( size, entry[which]->data.size );
		for ( uint32_t i = 0; i < size; i++ ) {
			if ( data[i] != 'a' + which ) {
				ADD_FAILURE() << "wrong contents";
				break;
			}
		}
		const uint8_t *arena = cache.GetArena();
		return ( arena != nullptr && data >= arena && data < arena + cache.GetArenaSize() ) ? data - arena : -1;
	}
	// The regions as (offset, size, stamp) triples.
	std::vector<std::vector<uint32_t>> Regions() const {
		std::vector<std::vector<uint32_t>> out;
		for ( auto *r = cache.GetRegions().GetHeadNode(); r != nullptr; r = r->next ) {
			out.push_back( { r->data.offset, r->data.size, r->data.stamp } );
		}
		return out;
	}

	Q_FileCache		  cache;
	Q_ArchiveHandle	  archive = nullptr;
	Q_FileCacheHandle entry[6] = {};
};

// Without an arena every lock reads a heap copy, freed at the last unlock.
TEST_F( FileCacheTest, HeapCopiesWithoutArena ) {
	EXPECT_EQ( LockAt( A ), -1 );
	EXPECT_EQ( LockAt( A ), -1 ); // the existing copy: a hit
	EXPECT_EQ( cache.CountLocks(), 2u );
	EXPECT_EQ( cache.GetHeapBytesNow(), 40u );
	EXPECT_TRUE( cache.Unlock( entry[A] ) );
	EXPECT_EQ( cache.GetHeapBytesNow(), 40u );
	EXPECT_TRUE( cache.Unlock( entry[A] ) );
	EXPECT_EQ( cache.GetHeapBytesNow(), 0u );
	EXPECT_EQ( entry[A]->data.heapCopy, nullptr );
	EXPECT_FALSE( cache.Unlock( entry[A] ) );
	EXPECT_EQ( cache.GetHits(), 1u );
	EXPECT_EQ( cache.GetMisses(), 1u );
	EXPECT_EQ( cache.GetHeapLoads(), 1u );
	EXPECT_EQ( cache.GetHeapBytesPeak(), 40u );
}

// The same archive entry registers once; the same name in another archive is another entry.
TEST_F( FileCacheTest, RegisterFindsOrAppends ) {
	EXPECT_EQ( cache.Register( A, archive ), entry[A] );
	EXPECT_EQ( cache.GetNumEntries(), 6u );
	std::filesystem::copy_file( Host( "Sounds_Demo.ZAR" ), Host( "Copy.ZAR" ) );
	Q_ArchiveHandle other = OpenArchive( EnginePath( "Copy.ZAR" ), true );
	ASSERT_NE( other, nullptr );
	Q_FileCacheHandle second = cache.Register( A, other );
	EXPECT_NE( second, nullptr );
	EXPECT_NE( second, entry[A] );
	EXPECT_EQ( cache.Register( 77, archive ), nullptr );
	const uint8_t *data;
	uint32_t	   size;
	EXPECT_FALSE( cache.Lock( nullptr, &data, &size ) );
	Q_FileCache otherCache;
	EXPECT_FALSE( otherCache.Lock( entry[A], &data, &size ) );
	EXPECT_FALSE( otherCache.Unlock( entry[A] ) );
}

// Equal stamps: the earlier run wins, so B evicts A although free space follows.
TEST_F( FileCacheTest, EarlierRunWinsOnEqualStamps ) {
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	EXPECT_EQ( LockAt( A ), 0 );
	EXPECT_EQ( Regions(), ( std::vector<std::vector<uint32_t>>{ { 0, 40, 0 }, { 40, 60, 0 } } ) );
	cache.Unlock( entry[A] );
	EXPECT_EQ( LockAt( B ), 0 );
	EXPECT_EQ( entry[A]->data.region, nullptr );
	cache.Unlock( entry[B] );
	const uint32_t misses = cache.GetMisses();
	EXPECT_EQ( LockAt( A ), 40 ); // B's region is newer than the free space
	EXPECT_EQ( cache.GetMisses(), misses + 1 );
}

// A run over two loaded regions beats a lone free region that is too small; both owners lose
// their contents, and the rest of the run becomes a free region beside the old free one.
TEST_F( FileCacheTest, RunMergesRegionsAndSplits ) {
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	EXPECT_EQ( LockAt( SMALL ), 0 ); // stamp 0
	cache.Unlock( entry[SMALL] );
	EXPECT_EQ( LockAt( A ), 0 );  // stamp 1, evicts SMALL: A [0, 40)
	EXPECT_EQ( LockAt( B ), 40 ); // stamp 2 into the free space: B [40, 80)
	cache.Unlock( entry[A] );
	cache.Unlock( entry[B] );
	EXPECT_EQ( Regions(), ( std::vector<std::vector<uint32_t>>{ { 0, 40, 1 }, { 40, 40, 2 }, { 80, 20, 0 } } ) );
	EXPECT_EQ( LockAt( C ), 0 );
	EXPECT_EQ( entry[A]->data.region, nullptr );
	EXPECT_EQ( entry[B]->data.region, nullptr );
	EXPECT_EQ( Regions(), ( std::vector<std::vector<uint32_t>>{ { 0, 50, 3 }, { 50, 30, 0 }, { 80, 20, 0 } } ) );
}

// Locked regions are never part of a run: what does not fit around them goes to the heap.
TEST_F( FileCacheTest, LockedRegionsAreNeverEvicted ) {
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	EXPECT_EQ( LockAt( A ), 0 );
	EXPECT_EQ( LockAt( B ), 40 );
	EXPECT_EQ( LockAt( C ), -1 ); // 20 bytes left
	EXPECT_EQ( cache.GetHeapLoads(), 1u );
	EXPECT_EQ( LockAt( D ), 80 );
	EXPECT_EQ( LockAt( BIG ), -1 ); // larger than the arena
	EXPECT_EQ( LockAt( A ), 0 );
	EXPECT_EQ( cache.CountLocks(), 6u ); // locks, not bytes: A counts twice
	EXPECT_FALSE( cache.SetArenaSize( 200 ) );
	EXPECT_FALSE( cache.Clear() );
	for ( int which : { A, A, B, C, D, BIG } ) {
		EXPECT_TRUE( cache.Unlock( entry[which] ) );
	}
	EXPECT_EQ( cache.CountLocks(), 0u );
	EXPECT_EQ( cache.GetHeapBytesNow(), 0u );
	EXPECT_EQ( cache.GetHeapBytesPeak(), 200u );
}

// SetArenaSize resets statistics and entries; Clear forgets the entries and keeps the regions.
TEST_F( FileCacheTest, SetArenaSizeAndClear ) {
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	LockAt( A );
	cache.Unlock( entry[A] );
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	EXPECT_EQ( cache.GetHits() + cache.GetMisses() + cache.GetHeapLoads(), 0u );
	EXPECT_EQ( entry[A]->data.region, nullptr );
	EXPECT_FALSE( entry[A]->data.locked );
	EXPECT_EQ( Regions(), ( std::vector<std::vector<uint32_t>>{ { 0, 100, 0 } } ) );
	LockAt( A );
	cache.Unlock( entry[A] );
	ASSERT_TRUE( cache.Clear() );
	EXPECT_EQ( cache.GetNumEntries(), 0u );
	EXPECT_EQ( cache.GetRegions().GetHeadNode()->data.owner, nullptr );
	const uint8_t *data;
	uint32_t	   size;
	EXPECT_FALSE( cache.Lock( entry[A], &data, &size ) ); // no longer an entry
}

// An empty file cannot be locked, and the failed lock cuts no zero-length region into the arena.
TEST_F( FileCacheTest, EmptyFileFailsWithoutTouchingTheArena ) {
	ArchiveWriter w;
	w.AddEntry( "Sounds\\empty.wav", nullptr, 0, ARCHIVE_STORED );
	Q_ArchiveHandle other = OpenArchive( Write( w, "Empty_Demo.ZAR" ), true );
	ASSERT_NE( other, nullptr );
	Q_FileCacheHandle empty = cache.Register( 0, other );
	ASSERT_NE( empty, nullptr );
	ASSERT_TRUE( cache.SetArenaSize( 100 ) );
	const uint8_t *data = nullptr;
	uint32_t	   size = 0;
	EXPECT_FALSE( cache.Lock( empty, &data, &size ) );
	EXPECT_EQ( cache.GetMisses(), 1u );
	EXPECT_EQ( Regions(), ( std::vector<std::vector<uint32_t>>{ { 0, 100, 0 } } ) );
	EXPECT_EQ( cache.CountLocks(), 0u );
	EXPECT_EQ( LockAt( A ), 0 ); // the arena still serves the next load from its start
	cache.Unlock( entry[A] );
	CloseArchive( other );
}
