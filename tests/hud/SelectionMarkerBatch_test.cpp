// The selection markers on the recording device with a textures archive holding the marker texture: which
// units get one, where it lies and how it turns, the batch's capacity, the one draw, and a start without the
// texture.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "RasterizerFixture.h"
#include "UnitTestFixture.h"
#include "app/GameClock.h"
#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "hud/SelectionMarkerBatch.h"
#include "pathing/data/CollisionMesh.h"
#include "platform/gfx/Resources.h"
#include "render/device/Q_TextureManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleWeather.h"
#include "units/Unit.h"

namespace {

// The tests feed markers to a SelectionMarkerBatch, either directly through AddMarker or from
// units through Collect, and then read back the bytes in its buffers and the calls the recording
// device noted. The fixture must open an archive on disk and fill the texture table before a test
// calls Init, because Init takes the marker texture from that table. Markers gather in the buffers
// until Flush draws them and sets the counts back to 0. The calls are cleared before a measured
// step, so only that step's locks and draws are counted.
constexpr uint32_t TRIANGLE_LIST = 4;
// The two lock modes are separate bits, so a recorded flag word can be masked with both and
// compared with either one.
constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t LOCK_NOOVERWRITE = 0x1000;

// The unit fixture's database and unit manager, driven from the rasterizer fixture below.
struct Units : UnitFixture {
	// testing::Test leaves TestBody pure virtual; this empty one makes the struct concrete, so it
	// can be a plain member whose SetUp and TearDown are called by hand.
	void TestBody() override {}
	using UnitFixture::BIG;
	using UnitFixture::Create;
	using UnitFixture::SetUp;
	using UnitFixture::SOLDIER;
	using UnitFixture::TearDown;
	using UnitFixture::types;
};

// Joins two fixtures: it inherits the recording device and holds the unit database as a member, so
// both must be started and stopped here in a fixed order.
class SelectionMarkerBatchTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		// A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
		// TearDown.
		ASSERT_TRUE( Start() );
		units.SetUp();
		// The random suffix keeps test processes running at the same time out of each other's
		// directory.
		dir = std::filesystem::temp_directory_path() / ( "qz_markers_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter			   textures;
		// Every byte of the 64 x 64 pixels is 0xFF, so the image is opaque white whatever the
		// channel order.
		const std::vector<uint8_t> tga = SampleTga( 64, 64, std::vector<uint32_t>( 64 * 64, 0xFFFFFFFFu ) );
		textures.SetEntry( static_cast<int>( SelectionMarkerBatch::MARKER_TEXTURE ), "marker.tga", tga.data(), tga.size() );
		const std::filesystem::path host = dir / "Textures.ZAR";
		ASSERT_TRUE( textures.Write( host.string() ) );
		archive = OpenArchive( EnginePathOf( host ), false );
		ASSERT_NE( archive, nullptr );
		// The table must reach the marker's own number, hence the + 1: for texture 1870 it is
		// asked for 1871 entries.
		Q_TextureManager::InitTable( SelectionMarkerBatch::MARKER_TEXTURE + 1, archive );
		// The clock is a global, so it is cleared here and again in TearDown; no test starts with
		// time left over from another.
		g_GameClock.Clear();
		g_GameClock.Start( 0, 100, false );
	}
	void TearDown() override {
		// The batch goes first: it holds a reference to the marker texture, which Kill gives back
		// while the texture table still exists.
		batch.Kill();
		units.TearDown();
		Q_TextureManager::FreeTable();
		g_GameClock.Clear();
		RecordingRasterizerTest::TearDown();
		// The archive is closed before its directory is removed, since Windows refuses to delete a
		// file that is open.
		CloseAllArchives();
		std::error_code ec;
		// The overload with an error code does not throw on a file system error, so a leftover
		// directory cannot fail the test.
		std::filesystem::remove_all( dir, ec );
	}
	// Reads the buffer's raw bytes from its start, whatever the batch has counted. It needs a
	// successful Init, because after a failed one the batch has no vertex buffer to look up.
	const SelectionMarkerVertex *Vertices() {
		Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( batch.GetVertexBuffer() );
		return reinterpret_cast<const SelectionMarkerVertex *>( vb->GetBuffer()->data.data() );
	}
	const uint16_t *Indices() {
		Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( batch.GetIndexBuffer() );
		return reinterpret_cast<const uint16_t *>( ib->GetBuffer()->data.data() );
	}

	Units				  units;
	SelectionMarkerBatch  batch;
	std::filesystem::path dir;
	Q_ArchiveHandle		  archive = nullptr;
};

// Init takes exactly one reference to the texture and Kill returns it, so the count goes 0, 1, 0.
TEST_F( SelectionMarkerBatchTest, StartUpNeedsTheMarkerTexture ) {
	ASSERT_TRUE( batch.Init() );
	EXPECT_NE( batch.GetTexture(), nullptr );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( SelectionMarkerBatch::MARKER_TEXTURE ), 1u );
	batch.Kill();
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( SelectionMarkerBatch::MARKER_TEXTURE ), 0u );
	// Freeing the table takes the texture away while the archive stays open. TearDown calls Kill
	// and FreeTable once more after this, so both have to bear a repeated call.
	Q_TextureManager::FreeTable();
	EXPECT_FALSE( batch.Init() ) << "without texture 1870 start-up fails";
	EXPECT_EQ( batch.GetVertexBuffer(), nullptr );
}

TEST_F( SelectionMarkerBatchTest, AMarkerIsASquareTurnedByTheStepTimeWithItsStylesImage ) {
	ASSERT_TRUE( batch.Init() );
	batch.SetAngle( 0 );
	// Centre (10, 20), height 3, half-side 2, style 1, fade 0.5. With a = 2.828 the left corner 0
	// is expected at x 7.172, the right corner 3 at x 12.828 and the lower corner 1 at y 17.172.
	batch.AddMarker( 10.0f, 20.0f, 3.0f, 2.0f, 1, 0.5f );
	const SelectionMarkerVertex *v = Vertices();
	// at angle 0 the corners lie on the axes' diagonals: half-side 2, so 2 x sqrt 2 from the centre
	const float					 a = 2.0f * std::sqrt( 2.0f );
	EXPECT_NEAR( v[0].x, 10.0f - a, 1e-4f );
	EXPECT_NEAR( v[0].y, 20.0f, 1e-4f );
	EXPECT_NEAR( v[3].x, 10.0f + a, 1e-4f );
	EXPECT_NEAR( v[1].y, 20.0f - a, 1e-4f );
	EXPECT_EQ( v[0].z, 3.0f );
	// 0.5 x 255 is 127.5, and the fraction is cut off, which gives 127.
	EXPECT_EQ( v[0].color >> 24, 127u ) << "the fade as the alpha of white";
	EXPECT_EQ( v[0].color & 0x00FFFFFFu, 0x00FFFFFFu );
	// style 1 takes the upper image: v 0.5 on corners 0 and 1, 0 on 2 and 3; u 0 and 0.5
	EXPECT_EQ( v[0].v, 0.5f );
	EXPECT_EQ( v[2].v, 0.0f );
	EXPECT_EQ( v[1].u, 0.5f );
	EXPECT_EQ( v[2].u, 0.0f );

	// a quarter turn every 6 s: corner 0 moves from the left to the bottom (-y)
	batch.SetAngle( 6000 );
	// No Flush lies between the two markers, so this one is appended: its vertices start at 4 and
	// its indices at 6. Corner 0 was at (-1.414, 0), and a quarter turn counter-clockwise takes it
	// to (0, -1.414).
	batch.AddMarker( 0.0f, 0.0f, 0.0f, 1.0f, 2, 1.0f );
	EXPECT_NEAR( Vertices()[4].x, 0.0f, 1e-3f );
	EXPECT_NEAR( Vertices()[4].y, -std::sqrt( 2.0f ), 1e-3f );
	EXPECT_EQ( Vertices()[4].v, 1.0f ) << "any other style takes the lower image";
	EXPECT_EQ( Vertices()[6].v, 0.5f );
	// The pattern 0, 1, 2, 1, 3, 2 moved up by the four vertices of the first marker. The two
	// triangles share the edge between corners 1 and 2 and run round in the same direction.
	const uint16_t second[6] = { 4, 5, 6, 5, 7, 6 };
	EXPECT_TRUE( std::equal( second, second + 6, Indices() + 6 ) );
}

// Four units are set up so that two qualify, one fails by its fade and one by its ambientKind;
// then the same batch is drawn, flushed empty and collected twice.
TEST_F( SelectionMarkerBatchTest, CollectTakesFadingUnitsOnTheirGroundAndFlushDrawsOnce ) {
	ASSERT_TRUE( batch.Init() );
	Unit *shown = units.Create( Units::SOLDIER, 0, 10.0f, 10.0f );
	Unit *faded = units.Create( Units::SOLDIER, 0, 20.0f, 10.0f );
	Unit *spawned = units.Create( Units::BIG, 1, 30.0f, 10.0f );
	Unit *onTop = units.Create( Units::SOLDIER, 0, 40.0f, 10.0f );
	ASSERT_TRUE( shown && faded && spawned && onTop );
	shown->selectionAlpha = 1.0f;
	faded->selectionAlpha = 0.0f;
	spawned->selectionAlpha = 1.0f;
	spawned->ambientKind = 1; // a level spawner's creature
	onTop->selectionAlpha = 0.25f;
	// a walkable obstacle top at height 3 under the last unit
	const Q_Vector	  corners[3] = { Q_Vector( 0.0f, 0.0f, 3.0f ), Q_Vector( 100.0f, 0.0f, 3.0f ), Q_Vector( 0.0f, 100.0f, 3.0f ) };
	// The corners are indices into the array given to ComputeGeometry. The triangle lies flat at z
	// 3 with legs of 100 along x and y, so the unit at (40, 10) stands inside it.
	CollisionTriangle top;
	top.corner[0] = 0;
	top.corner[1] = 1;
	top.corner[2] = 2;
	top.ComputeGeometry( corners );
	onTop->pathRequest.onObstacle = true;
	onTop->pathRequest.surfaceTriangle = &top;

	Calls().Clear();
	batch.Collect();
	EXPECT_EQ( batch.GetVertexCount(), 8u ) << "a fade of 0 and a spawner's creature get none";
	EXPECT_EQ( batch.GetIndexCount(), 12u );
	const SelectionMarkerVertex *v = Vertices();
	// Corners 0 and 3 are opposite, so their mean is the marker's centre at any angle; the check
	// does not depend on the clock.
	EXPECT_NEAR( ( v[0].x + v[3].x ) / 2.0f, 10.0f, 1e-4f );
	EXPECT_EQ( v[0].z, 0.0f ) << "no terrain: the unit's own height";
	EXPECT_NEAR( ( v[4].x + v[7].x ) / 2.0f, 40.0f, 1e-4f );
	EXPECT_NEAR( v[4].z, 3.0f, 1e-5f ) << "on the obstacle's surface";
	// 0.25 x 255 is 63.75, and the tolerance of 0.75 accepts both 63 and 64.
	EXPECT_NEAR( static_cast<double>( v[4].color >> 24 ), 63.75, 0.75 );
	// the first marker discards the buffers, the next appends without overwriting
	std::vector<uint32_t> flags;
	for ( const gfx::Call &c : Calls().Filter( gfx::OP_LOCK ) ) {
		flags.push_back( c.args[2] & ( LOCK_DISCARD | LOCK_NOOVERWRITE ) );
	}
	// Each marker locks the vertex and the index buffer once, so two markers give four locks: two
	// that discard, then two that append.
	EXPECT_EQ( flags, ( std::vector<uint32_t>{ LOCK_DISCARD, LOCK_DISCARD, LOCK_NOOVERWRITE, LOCK_NOOVERWRITE } ) );

	Calls().Clear();
	batch.Flush();
	const auto draws = Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE );
	ASSERT_EQ( draws.size(), 1u );
	EXPECT_EQ( draws[0].args[0], TRIANGLE_LIST );
	EXPECT_EQ( draws[0].args[1], 0u );
	// Two triangles for each of the two markers.
	EXPECT_EQ( draws[0].args[2], 4u );
	EXPECT_GE( Calls().Count( gfx::OP_SETTEXTURE ), 1u ) << "the marker texture";
	EXPECT_EQ( batch.GetVertexCount(), 0u );
	Calls().Clear();
	batch.Flush();
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u ) << "nothing collected, nothing drawn";

	// a frame collected but not drawn leaves nothing for the next collection
	batch.Collect();
	// Collect starts again from empty: the count stays 8 where appending would give 16.
	batch.Collect();
	EXPECT_EQ( batch.GetVertexCount(), 8u );
	// The triangle is a local of this test, while the unit lives until TearDown, so the pointer is
	// taken back before the triangle goes out of scope.
	onTop->pathRequest.onObstacle = false;
	onTop->pathRequest.surfaceTriangle = nullptr;
}

TEST_F( SelectionMarkerBatchTest, The257thMarkerOfAFrameIsLeftOut ) {
	ASSERT_TRUE( batch.Init() );
	for ( uint32_t i = 0; i < SelectionMarkerBatch::MAX_MARKERS + 1; i++ ) {
		// The loop runs once more than the batch holds, and x is the marker's number, so the last
		// one kept can be told by its place.
		batch.AddMarker( static_cast<float>( i ), 0.0f, 0.0f, 1.0f, 0, 1.0f );
	}
	EXPECT_EQ( batch.GetVertexCount(), SelectionMarkerBatch::MAX_VERTICES );
	EXPECT_EQ( batch.GetIndexCount(), SelectionMarkerBatch::MAX_INDICES );
	// The last marker kept is number 255, whose opposite corners add up to 2 x 255 = 510. Had the
	// 257th overwritten it, the sum would be 512.
	EXPECT_NEAR( Vertices()[SelectionMarkerBatch::MAX_VERTICES - 4].x + Vertices()[SelectionMarkerBatch::MAX_VERTICES - 1].x, 2.0f * 255.0f, 1e-3f );
	Calls().Clear();
	batch.Flush();
	const auto draws = Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE );
	ASSERT_EQ( draws.size(), 1u );
	EXPECT_EQ( draws[0].args[2], 2u * SelectionMarkerBatch::MAX_MARKERS );
}

} // namespace
