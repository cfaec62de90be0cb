/*
 * Builds a small square mesh, a two-bone skeleton and matching weights in memory, writes them in
 * the engine's own formats and checks what a mesh instance computes from them. The fixture keeps
 * the mesh cache, skeleton, animator and weights that its tests share, while each mesh goes
 * through a file in a temporary directory. A test loads an instance, places clock B, then fills
 * vertex arrays or reads unique positions. Skinning adds a second step: the fill comes first and
 * the skinning call completes the positions. The last test needs no mesh and compares two versions
 * of the skinning arithmetic on random numbers.
 */
#include <gtest/gtest.h>

#include "tests/tools/EnginePath.h"
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Matrix.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_ModelCache.h"
#include "tools/MeshWriters.h"
#include "tools/ModelWriters.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t POSITION_BITS = 1u << 0;
constexpr uint32_t DIFFUSE_BITS = 1u << 2;
constexpr uint32_t TEXTURE_BITS = 1u << 3;

// A square over four positions, five vertices (vertex 4 shares position 0), two diffuse colours, one
// 2-float texture set. Animation 0 "wave": keys 0, 0.5, 1; positions 0 and 1, diffuse 0 and texture
// value 0 animated and interpolated. Animation 1 "hold": keys 0, 1; positions 0 and 1 animated, not
// interpolated, with an own base.
MeshForm Square( uint32_t flags ) {
	// Each component stores unique values plus a vertex map that gives, for each vertex, the index
	// of its value. The maps differ between components, so vertices 0 and 2 share a colour but not
	// a position.
	MeshForm m;
	m.flags = flags;
	m.dimensions = { 2 };
	MeshComponentForm &p = m.components[MESH_POSITIONS];
	p.values.vectors = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 0.0f ),
						 Q_Vector( 0.0f, 1.0f, 0.0f ) };
	p.vertexMap = { 0, 1, 2, 3, 0 };
	m.components[MESH_DIFFUSE].values.colors = { 0xFF000000u, 0xFFFFFFFFu };
	m.components[MESH_DIFFUSE].vertexMap = { 0, 1, 0, 1, 0 };
	m.components[MESH_TEXTURE_SET_0].values.floats = { 0.0f, 0.0f, 1.0f, 1.0f };
	m.components[MESH_TEXTURE_SET_0].vertexMap = { 0, 1, 1, 1, 0 };
	// Triangles index vertices, not unique positions. The second one uses vertex 4, so a fill that
	// misses the shared position would move one corner of the square.
	m.triangles = { 0, 1, 2, 2, 3, 4 };

	MeshAnimationForm wave;
	wave.name = "wave";
	// The factor 0x101 repeats the three component bits one byte higher: ( 1 | 4 | 8 ) * 0x101 =
	// 0xD0D. The low byte marks the components as animated, the second byte as interpolated.
	wave.flags = ( POSITION_BITS | DIFFUSE_BITS | TEXTURE_BITS ) * 0x101u;
	wave.keyTimes = { 0.0f, 0.5f, 1.0f };
	// Only the leading unique values are animated: positions 0 and 1 of four, colour 0 of two. The
	// rest keep the mesh's base values, which the tests check with position 2 and colour 1.
	wave.animatedCounts[MESH_POSITIONS] = 2;
	wave.animatedCounts[MESH_DIFFUSE] = 1;
	wave.animatedCounts[MESH_TEXTURE_SET_0] = 1;
	// Three keys need only two frames, because key 0 shows the base. Frame f belongs to key f, so
	// position 0 has z 1 at key 1 and z 2 at key 2, and position 1 has the negatives.
	for ( int f = 1; f <= 2; f++ ) {
		MeshFrameForm frame;
		frame.components[MESH_POSITIONS].vectors = { Q_Vector( 0.0f, 0.0f, float( f ) ), Q_Vector( 1.0f, 0.0f, -float( f ) ) };
		frame.components[MESH_DIFFUSE].colors = { 0xFF0000FFu };
		frame.components[MESH_TEXTURE_SET_0].floats = { 0.5f * f, 0.25f * f };
		wave.frames.push_back( frame );
	}
	MeshAnimationForm hold;
	hold.name = "hold";
	// The shift by 16 marks the component as having its own base. The second byte stays clear, so
	// values are held from key to key and not blended.
	hold.flags = POSITION_BITS | ( POSITION_BITS << 16 );
	hold.keyTimes = { 0.0f, 1.0f };
	hold.animatedCounts[MESH_POSITIONS] = 2;
	// Replaces the mesh's base for this animation's key 0. The values 5 and 6 appear nowhere in
	// the mesh, so a fill that used the wrong base would show at once.
	hold.ownBase[MESH_POSITIONS].vectors = { Q_Vector( 5.0f, 5.0f, 5.0f ), Q_Vector( 6.0f, 6.0f, 6.0f ) };
	MeshFrameForm frame;
	frame.components[MESH_POSITIONS].vectors = { Q_Vector( 7.0f, 7.0f, 7.0f ), Q_Vector( 8.0f, 8.0f, 8.0f ) };
	hold.frames.push_back( frame );
	m.animations = { wave, hold };
	return m;
}

// Two bones: root at (10, 0, 0) in its one animation, a child at (0, 0, 1) below it.
SkeletonForm TwoBones() {
	SkeletonForm s;
	// The root is bound at the origin but animated to x = 10, so skinned points move by exactly 10
	// along x. The child has no keys and keeps its bind offset under the moved root.
	s.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) };
	s.referencePositions = s.bindPositions;
	s.bindRotations.assign( 2, Q_Quaternion() );
	s.bones = { { "root", 0, -1, {} }, { "child", 0, 0, {} } };
	SkeletalAnimationForm shift;
	shift.name = "shift";
	shift.tracks.resize( 2 );
	shift.tracks[0].times = { 0.0f, 1.0f };
	shift.tracks[0].positions = { Q_Vector( 10.0f, 0.0f, 0.0f ), Q_Vector( 10.0f, 0.0f, 0.0f ) };
	s.animations = { shift };
	return s;
}

// Per unique position: position 0 on the child with weight 0.5 alone, the others half and half.
WeightsForm SquareWeights() {
	WeightsForm w;
	// Pairs of first entry and entry count, one pair per unique position: ( 0, 1 ), ( 1, 2 ), ( 3,
	// 2 ), ( 5, 2 ). Together they cover the seven entries of the two arrays below.
	w.ranges = { 0, 1, 1, 2, 3, 2, 5, 2 };
	w.bones = { 1, 0, 1, 0, 1, 0, 1 };
	w.weights = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
	// One reference point per bone, taken off a position before the bone's matrix is applied.
	// Position 0 at z 1 on the child gives 1 - 1 = 0, and the child's matrix at ( 10, 0, 1 ) puts
	// it at ( 10, 0, 1 ); without the reference, z would be 2.
	w.references = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) };
	return w;
}


// The skeleton is declared before the animator that is given its address. Members are destroyed in
// reverse order, so the animator goes first.
class MeshInstanceTest : public testing::Test {
protected:
	// An ASSERT that fails here ends the set-up and makes the test framework skip the test body,
	// so the tests may rely on the skeleton, animator and weights being loaded.
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		// The random suffix keeps test processes that run at the same time out of each other's
		// files.
		dir = fs::temp_directory_path() / ( "qz_meshinstance_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		Q_VertexFormat format;
		format.Init( 0x002 | 0x040 | 0x100 | ( 1u << 16 ) ); // positions, diffuse, one 3-float set
		cache.Setup( format, 16 );
		ByteSink sink;
		WriteSkeleton( sink, TwoBones() );
		Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		ASSERT_TRUE( skeleton.ReadChunk( in ) );
		ASSERT_TRUE( animator.InitWithSkeleton( &skeleton ) );
		ByteSink weightSink;
		WriteWeights( weightSink, SquareWeights() );
		Q_ByteReader weightsIn( weightSink.bytes.data(), static_cast<uint32_t>( weightSink.bytes.size() ) );
		ASSERT_TRUE( weights.ReadChunk( weightsIn ) );
	}
	void TearDown() override {
		// Instances are locals of the test bodies and are gone by now, so the cache is emptied
		// with no user left. The overload of remove_all with an error code reports failure without
		// throwing.
		cache.Clear();
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// Writes the form to the fixture's directory and returns the path in the form that Init takes.
	// A failed write is reported with EXPECT, because ASSERT works only in functions that return
	// void.
	Q_PathString Save( const MeshForm &form, const char *name ) {
		ByteSink sink;
		WriteMesh( sink, form );
		EXPECT_TRUE( sink.Save( ( dir / name ).string() ) );
		return EnginePathOf( dir / name );
	}
	// Clock B at a position with its key search.
	static void At( Q_MeshInstance &instance, float position ) { instance.GetClockB().SetPosition( position ); }

	fs::path		   dir;
	Q_MeshCache		   cache;
	Q_Skeleton		   skeleton;
	Q_SkeletonAnimator animator;
	Q_VertexWeights	   weights;
};

TEST_F( MeshInstanceTest, InitPreparesAnimationZeroAndReleaseGivesTheMeshBack ) {
	Q_MeshInstance instance;
	// A missing file makes Init fail and leaves the instance uninitialised, yet the same instance
	// can be initialised with a good file right after.
	EXPECT_FALSE( instance.Init( EnginePathOf( dir / "none.qms" ), cache ) );
	EXPECT_FALSE( instance.IsInitialised() );
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_VERTEX_ANIMATED ), "square.qms" ), cache ) );
	EXPECT_EQ( instance.GetAnimation(), 0u );
	EXPECT_EQ( instance.GetClockB().keyCount, 3u );
	EXPECT_EQ( instance.GetClockA().speed, 1.0f );
	EXPECT_FALSE( instance.GetClockA().playing );
	// The pointer is kept because the instance gives up the mesh in Release. The lookup afterwards
	// still finds the entry, so a count of zero does not remove the mesh from the cache.
	const Q_Mesh *mesh = instance.GetMesh();
	EXPECT_EQ( cache.GetCache().FindResource( mesh )->count, 1u );
	instance.Release();
	EXPECT_EQ( cache.GetCache().FindResource( mesh )->count, 0u );
}

TEST_F( MeshInstanceTest, SetAnimationStartsTheClocksWhereAsked ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_VERTEX_ANIMATED ), "square.qms" ), cache ) );
	instance.GetClockB().SetPosition( 0.7f );
	instance.SetAnimation( 0, 0.2f, false ); // current: nothing
	EXPECT_EQ( instance.GetClockB().position, 0.7f );
	instance.SetAnimation( 5, 0.2f, false ); // beyond the mesh's: nothing
	EXPECT_EQ( instance.GetAnimation(), 0u );
	// Without a restart the new animation begins at the given position, 0.4. The key count of
	// clock B must change along with it, from 3 to 2, or key searches would run past the keys of
	// the second animation.
	instance.SetAnimation( 1, 0.4f, false );
	EXPECT_EQ( instance.GetAnimation(), 1u );
	EXPECT_EQ( instance.GetClockA().position, 0.4f );
	EXPECT_EQ( instance.GetClockB().keyCount, 2u );
	// With a restart the given position is ignored and playback begins at 0.
	instance.SetAnimation( 0, 0.4f, true );
	EXPECT_EQ( instance.GetClockB().position, 0.0f );
}

// Fills of positions through clock B: interpolation, holding key A, key frame 0 showing the base.
TEST_F( MeshInstanceTest, PositionFillsFollowClockB ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_VERTEX_ANIMATED ), "square.qms" ), cache ) );
	struct Case {
		const char *name;
		uint32_t	animation;
		float		position;
		float		vertex0z; // position 0, also at vertex 4
		float		vertex1x;
	};
	// Positions are fractions of the animation. With keys at 0, 0.5 and 1, position 0.25 is
	// halfway between keys 0 and 1, giving z = 0.5; 0.75 is halfway between z 1 and z 2, giving
	// 1.5. The second animation does not blend, so 0.99 still shows the value of key 0.
	const Case cases[] = {
		{ "key 0 shows the mesh base", 0, 0.0f, 0.0f, 1.0f },
		{ "halfway to key 1 blends", 0, 0.25f, 0.5f, 1.0f },
		{ "between keys 1 and 2", 0, 0.75f, 1.5f, 1.0f },
		{ "key 0 of an own base shows it", 1, 0.0f, 5.0f, 6.0f },
		{ "not interpolated: key A held", 1, 0.99f, 5.0f, 6.0f },
		{ "not interpolated: the next key once passed", 1, 1.0f, 7.0f, 8.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// This does nothing when the case uses the animation that is already current, so the clock
		// must be placed explicitly on the next line.
		instance.SetAnimation( c.animation, 0.0f, true );
		At( instance, c.position );
		float vertices[15];
		// A value that no case expects, so a vertex that the fill left out is noticed. Three
		// floats belong to each vertex: index 14 is z of vertex 4 and index 10 is y of vertex 3.
		std::fill( std::begin( vertices ), std::end( vertices ), -99.0f );
		instance.FillPositions( vertices );
		EXPECT_NEAR( vertices[2], c.vertex0z, 1e-6f );
		EXPECT_NEAR( vertices[14], c.vertex0z, 1e-6f );
		EXPECT_NEAR( vertices[3], c.vertex1x, 1e-6f );
		EXPECT_EQ( vertices[6], 1.0f ); // position 2 from the base
		EXPECT_EQ( vertices[10], 1.0f );
		EXPECT_FALSE( instance.PositionsInScratch() );
	}
}

TEST_F( MeshInstanceTest, ColourAndTextureFills ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_VERTEX_ANIMATED ), "square.qms" ), cache ) );
	At( instance, 0.25f ); // halfway from key 0 to key 1
	uint32_t colours[5] = {};
	instance.FillDiffuse( colours );
	EXPECT_EQ( colours[1], 0xFFFFFFFFu );				 // not animated
	EXPECT_EQ( colours[0] & 0xFFu, colours[2] & 0xFFu ); // same unique value
	// Halfway from 0 to 255 is 127.5; the tolerance of 1 accepts either rounding.
	EXPECT_NEAR( double( colours[0] & 0xFFu ), 127.0, 1.0 );
	EXPECT_EQ( colours[0] & 0xFF00u, 0u );

	// The mesh's set has 2 floats, the format's 3: two written, the third zeroed.
	float coords[15];
	std::fill( std::begin( coords ), std::end( coords ), -1.0f );
	instance.FillTexCoords( 0, coords );
	// Halfway between the base ( 0, 0 ) and the first frame ( 0.5, 0.25 ). Vertex 4 maps to the
	// same unique value, so index 12 repeats the result.
	EXPECT_NEAR( coords[0], 0.25f, 1e-6f );
	EXPECT_NEAR( coords[1], 0.125f, 1e-6f );
	EXPECT_EQ( coords[2], 0.0f );
	EXPECT_EQ( coords[3], 1.0f );
	EXPECT_EQ( coords[5], 0.0f );
	EXPECT_NEAR( coords[12], 0.25f, 1e-6f );

	// An override can be created only for a component that the vertex format has. This format has
	// diffuse and one texture set, so specular and set 1 are refused.
	EXPECT_TRUE( instance.CreateDiffuseOverride() );
	EXPECT_NE( instance.GetDiffuseOverrideValues(), nullptr );
	EXPECT_FALSE( instance.CreateSpecularOverride() ); // the format has no specular
	EXPECT_TRUE( instance.CreateTexCoordOverride( 0 ) );
	EXPECT_FALSE( instance.CreateTexCoordOverride( 1 ) );
}

// Skinning: one entry ignores its weight, two add up; animated positions go through the scratch.
TEST_F( MeshInstanceTest, SkinningMovesPositionsByTheBones ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_SKINNED | MESH_FLAG_VERTEX_ANIMATED ), "skinned.qms" ), cache ) );
	instance.SetSkeletonAnimator( &animator );
	instance.SetVertexWeights( &weights );
	ASSERT_TRUE( instance.IsSkinnable() );
	At( instance, 0.5f ); // key 1: positions 0 and 1 at z 1 and -1
	float vertices[15];
	std::fill( std::begin( vertices ), std::end( vertices ), -99.0f );
	instance.FillPositions( vertices );
	EXPECT_TRUE( instance.PositionsInScratch() );
	EXPECT_EQ( vertices[0], -99.0f ); // left to the skinning
	instance.SkinPositions( vertices );
	// Position 0 moves by the full 10 although its only weight is 0.5. Position 1 at ( 1, 0, -1 )
	// has two entries: root and child both take it to ( 11, 0, -1 ), and half of each adds up to
	// that same point.
	const float expected[5][3] = { { 10.0f, 0.0f, 1.0f }, { 11.0f, 0.0f, -1.0f }, { 11.0f, 1.0f, 0.0f }, { 10.0f, 1.0f, 0.0f }, { 10.0f, 0.0f, 1.0f } };
	for ( int v = 0; v < 5; v++ ) {
		for ( int i = 0; i < 3; i++ ) {
			EXPECT_NEAR( vertices[3 * v + i], expected[v][i], 1e-5f ) << v << " " << i;
		}
	}
	Q_Vector positions[4];
	// The second argument is the room in the array. Three is too few for the mesh's four unique
	// positions, so the call is refused.
	EXPECT_FALSE( instance.GetPositions( positions, 3 ) );
	ASSERT_TRUE( instance.GetPositions( positions, 4 ) );
	// The results are per unique position. The first four vertices map to positions 0 to 3 in
	// order, so the expected vertex rows can be reused.
	for ( int u = 0; u < 4; u++ ) {
		EXPECT_NEAR( positions[u].x, expected[u][0], 1e-5f ) << u;
		EXPECT_NEAR( positions[u].z, expected[u][2], 1e-5f ) << u;
	}
	// Turning skinning off leaves the vertex animation in force: position 0 loses the 10 along x
	// but keeps z = 1 from key 1.
	instance.SetSkinningEnabled( false );
	ASSERT_TRUE( instance.GetPositions( positions, 4 ) );
	EXPECT_EQ( positions[0].x, 0.0f );
	EXPECT_NEAR( positions[0].z, 1.0f, 1e-6f );
	EXPECT_EQ( positions[2].x, 1.0f );
}

// Weights that do not fit the mesh or the skeleton leave the instance unskinnable (and untouched).
TEST_F( MeshInstanceTest, MismatchedWeightsAreNotSkinned ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Square( MESH_FLAG_SKINNED | MESH_FLAG_VERTEX_ANIMATED ), "skinned.qms" ), cache ) );
	instance.SetSkeletonAnimator( &animator );
	WeightsForm fewer = SquareWeights();
	// Six numbers are three pairs of first entry and count, one fewer than the mesh has positions.
	fewer.ranges.resize( 6 ); // three positions
	WeightsForm moreBones = SquareWeights();
	// A third reference makes bone 2 valid within the weights themselves, so loading succeeds and
	// the mismatch appears only against the skeleton.
	moreBones.references.push_back( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	moreBones.bones[0] = 2; // a bone the two-bone skeleton lacks
	struct Case {
		const char *name;
		WeightsForm form;
	};
	const Case cases[] = { { "fewer positions than the mesh", fewer }, { "more bones than the skeleton", moreBones } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		ByteSink sink;
		WriteWeights( sink, c.form );
		Q_ByteReader	in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		Q_VertexWeights other;
		ASSERT_TRUE( other.ReadChunk( in ) );
		instance.SetVertexWeights( &other );
		EXPECT_FALSE( instance.IsSkinnable() );
		float vertices[15] = {};
		instance.SkinPositions( vertices );
		EXPECT_EQ( vertices[0], 0.0f );
		Q_Vector positions[4];
		ASSERT_TRUE( instance.GetPositions( positions, 4 ) );
		// The unskinned value. Had the bones been applied, x would be 11.
		EXPECT_EQ( positions[2].x, 1.0f );
	}
	instance.SetVertexWeights( nullptr );
	EXPECT_FALSE( instance.IsSkinnable() );

	// The animator and weights fit here, but the mesh does not carry the skinned flag, and that
	// alone rules skinning out.
	Q_MeshInstance unskinned;
	ASSERT_TRUE( unskinned.Init( Save( Square( MESH_FLAG_VERTEX_ANIMATED ), "plain.qms" ), cache ) );
	unskinned.SetSkeletonAnimator( &animator );
	unskinned.SetVertexWeights( &weights );
	EXPECT_FALSE( unskinned.IsSkinnable() );
}

// The plain and the vector form of a skinned point give the same bits on random inputs.
TEST( MeshInstanceSkinning, PlainAndSimdAgreeBitForBit ) {
	SetFloatingPointMode();
	// A fixed seed makes a failure repeatable; the round number in the message tells where it
	// happened.
	std::mt19937						  random( 15210 );
	std::uniform_real_distribution<float> value( -100.0f, 100.0f );
	std::uniform_real_distribution<float> weight( 0.0f, 1.0f );
	Q_Matrix							  bones[8];
	Q_Vector							  references[8];
	for ( int round = 0; round < 2000; round++ ) {
		for ( int b = 0; b < 8; b++ ) {
			for ( float &m : bones[b].m ) {
				m = value( random );
			}
			references[b] = Q_Vector( value( random ), value( random ), value( random ) );
		}
		Q_WeightEntry  entries[4];
		// Runs through 0 to 4 entries, which covers a point without bones, the single entry whose
		// weight is ignored and the sums. The weights are not made to add up to 1.
		const uint32_t count = static_cast<uint32_t>( round % 5 );
		for ( uint32_t e = 0; e < count; e++ ) {
			entries[e].bone = static_cast<int32_t>( random() % 8 );
			entries[e].weight = weight( random );
		}
		// Every seventh round has an exact zero for y, a value that the random range would hardly
		// ever give.
		const float p[3] = { value( random ), round % 7 == 0 ? 0.0f : value( random ), value( random ) };
		float		plain[3];
		float		simd[3];
		Q_MeshInstance::SkinPointPlain( p, entries, count, bones, references, plain );
		Q_MeshInstance::SkinPointSimd( p, entries, count, bones, references, simd );
		// Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
		ASSERT_EQ( std::memcmp( plain, simd, sizeof( plain ) ), 0 ) << round;
	}
}

} // namespace
