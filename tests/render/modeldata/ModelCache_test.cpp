/*
 * Checks the caches that share loaded weights, meshes and models, along with their counts,
 * ordering and state hash. Files are saved to a temporary folder or an archive and requested
 * through a cache, which finds an entry by file name without its folder or by archive index, and
 * loads only when there is none. Each request raises the entry's count and Release lowers it, but
 * the resource stays until Clear. Test files differ in their number of positions, which shows
 * which one was really loaded.
 */
#include <gtest/gtest.h>

#include "tests/tools/EnginePath.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "platform/win/DebugOutput.h"
#include "render/modeldata/Q_ModelCache.h"
#include "tools/ArchiveWriter.h"
#include "tools/MeshWriters.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Records what a state hash would be given, byte by byte.
struct RecordingHash {
	std::vector<uint8_t> bytes;
	// Values are appended in memory order with nothing between them. Comparing the raw bytes
	// instead of a digest means that two different inputs cannot look equal through a collision.
	void				 AddBytes( const void *data, uint32_t count ) {
						const uint8_t *p = static_cast<const uint8_t *>( data );
						bytes.insert( bytes.end(), p, p + count );
	}
	void						AddU8( uint8_t v ) { AddBytes( &v, 1 ); }
	void						AddU32( uint32_t v ) { AddBytes( &v, 4 ); }
	void						AddI32( int32_t v ) { AddBytes( &v, 4 ); }
	void						AddFloat( float v ) { AddBytes( &v, 4 ); }
	const std::vector<uint8_t> &Get() const { return bytes; }
};


// Gives each position one entry of full weight on bone 0. The position count is the only thing
// that varies, so the tests use it to recognise a file.
std::vector<uint8_t> WeightsBytes( uint32_t positions ) {
	WeightsForm form;
	for ( uint32_t i = 0; i < positions; i++ ) {
		form.ranges.push_back( i );
		form.ranges.push_back( 1 );
		form.bones.push_back( 0 );
		form.weights.push_back( 1.0f );
	}
	form.references = { Q_Vector( 0.0f, 0.0f, 0.0f ) };
	ByteSink sink;
	WriteWeights( sink, form );
	return sink.bytes;
}

// A triangle mesh of n vertices (all positions unique), one animation of one key.
std::vector<uint8_t> MeshBytes( int n ) {
	MeshForm m;
	for ( int i = 0; i < n; i++ ) {
		m.components[MESH_POSITIONS].values.vectors.push_back( Q_Vector( float( i ), 0.0f, 0.0f ) );
		m.components[MESH_POSITIONS].vertexMap.push_back( i );
	}
	m.triangles = { 0, 1, 2 };
	m.animations.push_back( MeshAnimationForm() );
	ByteSink sink;
	WriteMesh( sink, m );
	return sink.bytes;
}

// Files in a temporary folder (two sub-folders) and an archive of weights entries 0..3.
class ModelCacheTest : public testing::Test {
protected:
	void SetUp() override {
		// The random suffix gives each test a folder of its own, so files left by another run
		// cannot be found by mistake.
		dir = fs::temp_directory_path() / ( "qz_cache_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir / "a" );
		fs::create_directories( dir / "b" );
	}
	void TearDown() override {
		// Archives are closed before the folder is removed, because an open file can block its own
		// deletion.
		CloseAllArchives();
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	Q_PathString Save( const std::string &relative, const std::vector<uint8_t> &bytes ) {
		ByteSink sink;
		sink.bytes = bytes;
		// EXPECT is used because the fatal ASSERT form cannot be used in a function that returns a
		// value.
		EXPECT_TRUE( sink.Save( ( dir / relative ).string() ) );
		return EnginePathOf( dir / relative );
	}
	Q_ArchiveHandle WeightsArchive() {
		ArchiveWriter writer;
		for ( uint32_t i = 0; i < 4; i++ ) {
			// Entry i holds i + 1 positions, so weights loaded from index 1 must report 2.
			const std::vector<uint8_t> bytes = WeightsBytes( i + 1 );
			writer.AddEntry( "w" + std::to_string( i ) + ".qwt", bytes.data(), bytes.size() );
		}
		EXPECT_TRUE( writer.Write( ( dir / "w.zar" ).string() ) );
		return OpenArchive( EnginePathOf( dir / "w.zar" ), false );
	}

	fs::path dir;
};

TEST_F( ModelCacheTest, SameFileNameInTwoFoldersSharesOneEntry ) {
	const Q_PathString	 first = Save( "a/body.qwt", WeightsBytes( 2 ) );
	const Q_PathString	 second = Save( "b/body.qwt", WeightsBytes( 5 ) );
	Q_VertexWeightsCache cache;
	Q_VertexWeights		*a = cache.GetWeightsFromFile( first );
	ASSERT_NE( a, nullptr );
	Q_VertexWeights *b = cache.GetWeightsFromFile( second );
	EXPECT_EQ( a, b );
	EXPECT_EQ( b->GetPositionCount(), 2u ); // not loaded from the second path
	EXPECT_EQ( cache.GetCache().GetCount(), 1u );
	// The second request found the first one's entry and raised its count, so two releases are
	// needed to bring it to 0.
	EXPECT_EQ( cache.GetCache().FindResource( a )->count, 2u );
}

TEST_F( ModelCacheTest, NamesCompareCaseSensitively ) {
	Q_VertexWeightsCache cache;
	Q_VertexWeights		*lower = cache.GetWeightsFromFile( Save( "a/body.qwt", WeightsBytes( 1 ) ) );
	// The two names differ only in case, so they go into separate folders; on a file system that
	// ignores case they would otherwise be the same file.
	Q_VertexWeights		*upper = cache.GetWeightsFromFile( Save( "b/Body.qwt", WeightsBytes( 3 ) ) );
	ASSERT_NE( lower, nullptr );
	ASSERT_NE( upper, nullptr );
	EXPECT_NE( lower, upper );
	EXPECT_EQ( upper->GetPositionCount(), 3u );
	EXPECT_EQ( cache.GetCache().GetCount(), 2u );
}

TEST_F( ModelCacheTest, IndexKeysAreNotNamesAndSortFirst ) {
	Q_ArchiveHandle archive = WeightsArchive();
	ASSERT_NE( archive, nullptr );
	Q_VertexWeightsCache cache;
	// A file whose name is the text "1" must not be taken for archive index 1. Its seven positions
	// set it apart from the two of that entry.
	Q_VertexWeights		*named = cache.GetWeightsFromFile( Save( "a/1", WeightsBytes( 7 ) ) );
	Q_VertexWeights		*indexed = cache.GetWeights( 1, archive );
	Q_VertexWeights		*zero = cache.GetWeights( 0, archive );
	ASSERT_NE( named, nullptr );
	ASSERT_NE( indexed, nullptr );
	ASSERT_NE( zero, nullptr );
	EXPECT_NE( named, indexed );
	EXPECT_EQ( indexed->GetPositionCount(), 2u );
	const Q_ResourceCache<Q_VertexWeights> &list = cache.GetCache();
	ASSERT_EQ( list.GetCount(), 3u );
	// The resources were requested as name, index 1, index 0, yet they are stored as index 0,
	// index 1, name. Indexes sort by number and come before names.
	EXPECT_TRUE( list.GetEntry( 0 )->keyIsIndex );
	EXPECT_EQ( list.GetEntry( 0 )->index, 0u );
	EXPECT_EQ( list.GetEntry( 1 )->index, 1u );
	EXPECT_FALSE( list.GetEntry( 2 )->keyIsIndex );
	EXPECT_EQ( cache.GetWeights( 1, archive ), indexed );
}

TEST_F( ModelCacheTest, CountZeroKeepsTheResourceAndAFailedLoadKeepsNoEntry ) {
	const Q_PathString	 path = Save( "a/body.qwt", WeightsBytes( 2 ) );
	Q_VertexWeightsCache cache;
	Q_VertexWeights		*first = cache.GetWeightsFromFile( path );
	ASSERT_NE( first, nullptr );
	cache.Release( first );
	EXPECT_EQ( cache.GetCache().FindResource( first )->count, 0u );
	cache.Release( first ); // already 0: stays 0
	EXPECT_EQ( cache.GetCache().FindResource( first )->count, 0u );
	fs::remove( dir / "a/body.qwt" ); // a reload would fail
	// The file is gone, so getting the same pointer back proves that the entry with count 0 was
	// reused and not loaded again.
	EXPECT_EQ( cache.GetWeightsFromFile( path ), first );
	EXPECT_EQ( cache.GetCache().FindResource( first )->count, 1u );

	const Q_PathString missing = EnginePathOf( dir / "b/late.qwt" );
	EXPECT_EQ( cache.GetWeightsFromFile( missing ), nullptr );
	// The failed request added nothing; the one entry is the earlier body.qwt.
	EXPECT_EQ( cache.GetCache().GetCount(), 1u );
	Save( "b/late.qwt", WeightsBytes( 4 ) );
	// The same path works once the file exists, so a failure is not remembered.
	Q_VertexWeights *late = cache.GetWeightsFromFile( missing );
	ASSERT_NE( late, nullptr );
	EXPECT_EQ( late->GetPositionCount(), 4u );

	Q_VertexWeights stranger;
	cache.Release( &stranger ); // not cached: nothing
	cache.Clear();
	EXPECT_EQ( cache.GetCache().GetCount(), 0u );
}

// Bisection agrees with a linear scan over mixed keys, for present and absent keys and every list size.
TEST( ModelCacheLookup, BisectionMatchesALinearScan ) {
	// The fixed seed gives the same keys on each run, so a reported size and key can be
	// reproduced.
	std::mt19937 random( 17 );
	for ( int size = 0; size <= 40; size++ ) {
		Q_ResourceCache<Q_VertexWeights> cache;
		for ( int i = 0; i < size; i++ ) {
			if ( random() % 2 ) {
				// The loader only returns true, so no archive or file is needed. A key drawn twice
				// finds its entry again, which is why a cache can hold fewer entries than size.
				cache.AcquireFromArchive( static_cast<uint32_t>( random() % 60 ), nullptr,
										  []( Q_VertexWeights &, uint32_t, Q_ArchiveHandle ) { return true; } );
			} else {
				char name[16];
				snprintf( name, sizeof( name ), "%c%u", "aAbB"[random() % 4], static_cast<unsigned>( random() % 30 ) );
				cache.AcquireFromFile( Q_String( name ), []( Q_VertexWeights &, const Q_String & ) { return true; } );
			}
		}
		for ( uint32_t index = 0; index < 60; index++ ) {
			const Q_CacheKey			   key = Q_CacheKey::Index( index );
			Q_CacheEntry<Q_VertexWeights> *linear = nullptr;
			for ( unsigned int p = 0; p < cache.GetCount() && linear == nullptr; p++ ) {
				// Uses the cache's own Compare, so the scan and the bisection can differ only in
				// how they search, not in what they call equal.
				if ( Q_ResourceCache<Q_VertexWeights>::Compare( *cache.GetEntry( p ), key ) == 0 ) {
					linear = cache.GetEntry( p );
				}
			}
			EXPECT_EQ( cache.Find( key ), linear ) << "size " << size << " index " << index;
		}
		// No name starting with c is ever inserted, so those searches must run past the last name
		// and find nothing.
		for ( char first : std::string( "aAbBc" ) ) {
			for ( unsigned int n = 0; n < 30; n++ ) {
				char name[16];
				snprintf( name, sizeof( name ), "%c%u", first, n );
				const Q_String				   text( name );
				const Q_CacheKey			   key = Q_CacheKey::Name( text );
				Q_CacheEntry<Q_VertexWeights> *linear = nullptr;
				for ( unsigned int p = 0; p < cache.GetCount() && linear == nullptr; p++ ) {
					if ( Q_ResourceCache<Q_VertexWeights>::Compare( *cache.GetEntry( p ), key ) == 0 ) {
						linear = cache.GetEntry( p );
					}
				}
				EXPECT_EQ( cache.Find( key ), linear ) << "size " << size << " name " << name;
			}
		}
		for ( unsigned int p = 1; p < cache.GetCount(); p++ ) {
			const Q_CacheEntry<Q_VertexWeights> &e = *cache.GetEntry( p );
			const Q_CacheKey					 key = e.keyIsIndex ? Q_CacheKey::Index( e.index ) : Q_CacheKey::Name( e.name );
			// Strictly less than zero between neighbours shows both that the list is sorted and
			// that no key appears twice.
			EXPECT_LT( Q_ResourceCache<Q_VertexWeights>::Compare( *cache.GetEntry( p - 1 ), key ), 0 );
		}
	}
}

// A global, because the sink is a plain function that receives only the text and has no other way
// to reach the test.
std::string g_debugText;
void		CaptureDebug( const char *text ) {
		   g_debugText += text;
}

TEST_F( ModelCacheTest, MeshBeyondTheWorkCountIsRefusedWithAMessage ) {
	Q_VertexFormat format;
	format.Init( 0x002 | 0x010 | 0x100 ); // position, normal, one 2-float set
	Q_MeshCache cache;
	// Makes work arrays for four vertices, but only for what the format contains. Diffuse is
	// missing from it and stays empty, and the one texture set needs 4 * 2 = 8 floats.
	cache.Setup( format, 4 );
	EXPECT_EQ( cache.GetWork().positions.size(), 4u );
	EXPECT_EQ( cache.GetWork().normals.size(), 4u );
	EXPECT_TRUE( cache.GetWork().diffuse.empty() );
	EXPECT_EQ( cache.GetWork().texCoords[0].size(), 8u );
	EXPECT_TRUE( cache.GetWork().texCoords[1].empty() );

	g_debugText.clear();
	win::SetDebugOutputSink( CaptureDebug );
	const Q_PathString big = Save( "a/big.qms", MeshBytes( 5 ) );
	EXPECT_EQ( cache.GetMeshFromFile( big ), nullptr );
	// The sink is removed right after the call, so later messages do not reach the captured text.
	win::SetDebugOutputSink( nullptr );
	EXPECT_NE( g_debugText.find( "work count" ), std::string::npos ) << g_debugText;
	EXPECT_EQ( cache.GetCache().GetCount(), 0u );
	// Exactly four vertices still fit: the work count is the largest size allowed, and five is the
	// first one refused.
	Q_Mesh *fits = cache.GetMeshFromFile( Save( "a/small.qms", MeshBytes( 4 ) ) );
	ASSERT_NE( fits, nullptr );
	EXPECT_EQ( fits->GetVertexCount(), 4 );
	cache.Clear();
	// Clear drops the work arrays as well as the cached meshes.
	EXPECT_TRUE( cache.GetWork().positions.empty() );
}

TEST_F( ModelCacheTest, WeightsHolderReleasesBeforeBindingAndHoldsNothingOnFailure ) {
	const Q_PathString	 first = Save( "a/one.qwt", WeightsBytes( 1 ) );
	const Q_PathString	 second = Save( "a/two.qwt", WeightsBytes( 2 ) );
	Q_VertexWeightsCache cache;
	{
		// The inner block ends the holder's life while the cache still exists, so the count can be
		// checked after its destructor has run.
		Q_VertexWeightsHolder holder;
		ASSERT_TRUE( holder.Bind( first, cache ) );
		Q_VertexWeights *one = holder.GetWeights();
		ASSERT_TRUE( holder.Bind( second, cache ) );
		// Binding the second file gave back the first. Its count is 0, but the entry is still in
		// the cache and can be looked up.
		EXPECT_EQ( cache.GetCache().FindResource( one )->count, 0u );
		Q_VertexWeights *two = holder.GetWeights();
		EXPECT_EQ( cache.GetCache().FindResource( two )->count, 1u );
		EXPECT_FALSE( holder.Bind( EnginePathOf( dir / "a/none.qwt" ), cache ) );
		EXPECT_FALSE( holder.IsHeld() );
		EXPECT_EQ( holder.GetWeights(), nullptr );
		// The old weights are released before the new load is tried, so a failed Bind leaves the
		// holder with nothing rather than with the previous file.
		EXPECT_EQ( cache.GetCache().FindResource( two )->count, 0u );
		// Bound once more so that the destructor has a reference to give back. In the sorted list
		// two.qwt follows one.qwt and is entry 1.
		ASSERT_TRUE( holder.Bind( second, cache ) );
	}
	EXPECT_EQ( cache.GetCache().GetEntry( 1 )->count, 0u ); // the destructor gave it back
}

// Unedited models add nothing; an edit changes the hash; the same edit on two caches hashes alike.
TEST( ModelCacheHash, OnlyEditedAttachmentTablesCount ) {
	Q_ModelCache  a;
	Q_ModelCache  b;
	const auto	  loadEmpty = []( Q_Model &, const Q_String	   &) { return true; };
	RecordingHash empty;
	a.AddToStateHash( empty );
	// The hash of an empty cache serves as the baseline, so the test does not depend on whether
	// that adds any bytes.
	const std::vector<uint8_t> none = empty.Get();

	// The const is cast away so that models can be put straight into the list with a loader that
	// reads no file.
	Q_ResourceCache<Q_Model> &listA = const_cast<Q_ResourceCache<Q_Model> &>( a.GetCache() );
	Q_ResourceCache<Q_Model> &listB = const_cast<Q_ResourceCache<Q_Model> &>( b.GetCache() );
	Q_Model					 *modelA = listA.AcquireFromFile( Q_String( "unit.qmd" ), loadEmpty );
	Q_Model					 *modelB = listB.AcquireFromFile( Q_String( "unit.qmd" ), loadEmpty );
	// Cache b holds an extra model that is never edited. The hashes must still match later, so
	// such a model may not leave a trace.
	listB.AcquireFromFile( Q_String( "other.qmd" ), loadEmpty );
	RecordingHash unedited;
	a.AddToStateHash( unedited );
	EXPECT_EQ( unedited.Get(), none );

	Q_ModelAttachmentPoint point;
	point.SetAttachment( 1, 3 );
	modelA->AddAttachmentPoint( point, 0 );
	RecordingHash editedA;
	a.AddToStateHash( editedA );
	EXPECT_NE( editedA.Get(), none );
	modelB->AddAttachmentPoint( point, 0 );
	RecordingHash editedB;
	b.AddToStateHash( editedB );
	EXPECT_EQ( editedA.Get(), editedB.Get() );

	point.SetAttachment( 1, 4 );
	// The old point is removed first, so the table again has one entry and differs from the
	// earlier one only in the second attachment value, 4 instead of 3.
	modelB->RemoveAttachmentPoint( 0, 0 );
	modelB->AddAttachmentPoint( point, 0 );
	RecordingHash otherBone;
	b.AddToStateHash( otherBone );
	EXPECT_NE( otherBone.Get(), editedA.Get() );
}

} // namespace
