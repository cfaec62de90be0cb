/*
 * Checks a pool of dynamic lights against a recording device, covering the culling boxes, the
 * choice of lights for the device's slots, saving and loading, and handles. A light made through
 * Q_LightManager comes back as a DynamicLight through its handle, and its setters refile it in
 * g_ObjectVisibilityCuller's grid. A frame is a culling pass, then the raising of
 * g_VisibilityRebuilt, then ActivateVisibleLights, which gives slots to visible lights by
 * priority. The culler, the pool, the view frustum pointer and the rebuilt flag are globals, so
 * the fixture sets them up and clears them around a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_String.h"
#include "effects/DynamicLight.h"
#include "render/device/Q_LightManager.h"
#include "tests/render/RasterizerFixture.h"
#include "world/ObjectVisibilityCuller.h"

namespace {

// A frustum that is the box [x0, x1] x [y0, y1] x [-1000, 1000].
void BoxFrustum( Q_Frustum &f, float x0, float y0, float x1, float y1 ) {
	// The normals point out of the box, and a point p is inside when n·p + d <= 0 for the six
	// planes. With x1 = 100 the second plane reads x - 100 <= 0; with x0 = 200 the first reads 200
	// - x <= 0. Rows of n and entries of d pair by index, so they must be reordered together.
	const float n[6][3] = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, -1, 0 } };
	const float d[6] = { x0, -x1, -1000.0f, -1000.0f, -y1, y0 };
	for ( int i = 0; i < 6; i++ ) {
		f.planes[i].normal.Set( n[i][0], n[i][1], n[i][2] );
		f.planes[i].distance = d[i];
	}
}

// A file name of the running test's own: ctest runs the tests of this program side by side in one folder.
std::string TestFile( const char *base ) {
	// current_test_info() is null when no test is running, so this may be called from SetUp or a
	// test body but not from static initialisation. The base keeps a test's two files apart, as in
	// DynamicLightVersions_<test>.bin and DynamicLightRecord_<test>.bin.
	return std::string( base ) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
}

// A light's saved record, through a disk file (files write only to disk).
std::vector<uint8_t> Record( const DynamicLight &light ) {
	const std::string name = TestFile( "DynamicLightRecord" );
	Q_String		  path;
	path.AssignNarrow( name.c_str() );
	Q_File out;
	// EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
	// be used in a function that returns one.
	EXPECT_TRUE( out.OpenWrite( path ) );
	EXPECT_TRUE( light.Save( out ) );
	// Closed before the file is read back through a second stream, so that the bytes counted below
	// are the complete record.
	EXPECT_TRUE( out.Close() );
	std::ifstream			   in( name, std::ios::binary );
	// The extra parentheses around the first argument keep this from being parsed as a function
	// declaration.
	const std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::remove( name.c_str() );
	return bytes;
}

uint32_t Position( const Q_File &file ) {
	// Starts at 0 so that a Tell that stores nothing gives 0 rather than an indeterminate value.
	uint64_t at = 0;
	file.Tell( &at );
	return static_cast<uint32_t>( at );
}

// The pool on the recording device over a 320 x 320 culler; the view is the box [0, 100]^2.
class DynamicLights : public RecordingRasterizerTest {
protected:
	Q_Frustum view;

	SavedClassVersions versions; // the saved game's class versions: the program's own

	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		{
			// The table goes out to disk and back in before it is published, so the lights' Load
			// runs against versions that have been through a file, as they would be with a saved
			// game.
			const std::string name = TestFile( "DynamicLightVersions" );
			Q_String		  path;
			path.AssignNarrow( name.c_str() );
			Q_File out;
			ASSERT_TRUE( out.OpenWrite( path ) && versions.Write( out ) && out.Close() );
			Q_File in;
			ASSERT_TRUE( in.OpenRead( path ) && versions.Read( in ) );
			in.Close();
			std::remove( name.c_str() );
			g_SavedClassVersions = &versions;
		}
		ASSERT_TRUE( Start() );
		// The grid has to exist before the pool and its lights, since a light is filed in a cell
		// of it. A fatal failure here skips the test body, but TearDown still runs.
		ASSERT_TRUE( g_ObjectVisibilityCuller.Init( 320.0f, 320.0f, 5 ) );
		BoxFrustum( view, 0.0f, 0.0f, 100.0f, 100.0f );
		g_ViewFrustum = &view;
		g_DynamicLightPool.Init();
		ASSERT_TRUE( g_DynamicLightPool.IsInitialised() );
		g_VisibilityRebuilt = 0;
	}
	void TearDown() override {
		// Undone in the reverse order: the pool goes while the culler's grid is still there. The
		// view and version pointers refer to members of this fixture object, which is destroyed
		// after the test, so they must not outlive it.
		g_DynamicLightPool.Shutdown();
		g_ObjectVisibilityCuller.Release();
		g_ViewFrustum = nullptr;
		g_VisibilityRebuilt = 0;
		g_SavedClassVersions = nullptr;
		RecordingRasterizerTest::TearDown();
	}

	// A switched-on point light of range 5 at a place and priority.
	HQLIGHT PointAt( float x, float y, uint32_t priority, bool on = true ) {
		const HQLIGHT handle = Q_LightManager::CreateLight( Q_Light::POINT );
		DynamicLight *light = DynamicLight::FromHandle( handle );
		EXPECT_NE( light, nullptr );
		// The expectation above does not stop the test, so the null check prevents a crash after a
		// failed creation. The handle is returned in either case.
		if ( light != nullptr ) {
			light->SetPosition( Q_Vector( x, y, 0.0f ) );
			light->SetRange( 5.0f );
			light->priority = priority;
			light->SetEnabled( on );
		}
		return handle;
	}

	// The culler's pass and the flag the frame sets after it.
	void Cull() {
		// Bounds come first because the visible set is built from them. The flag goes up last:
		// while it is raised, a newly made light joins the current frame by itself, and while it
		// is 0 the light waits for the next pass.
		g_ObjectVisibilityCuller.UpdateBounds();
		g_ObjectVisibilityCuller.BuildVisibleSet();
		g_VisibilityRebuilt = 1;
	}

	// A light without a device slot has a negative index.
	static bool IsOn( HQLIGHT handle ) { return Q_LightManager::GetDeviceIndex( handle ) >= 0; }
};

TEST_F( DynamicLights, CullingBoxesFollowTheLightAndItsKind ) {
	struct Case {
		const char *name;
		uint32_t	type;
		Q_Vector	position;
		Q_Vector	direction;
		float		range;
		Q_Vector	centre;
		float		half;
	};
	// A spot's box is centred half the range along its direction, with half the range as its
	// extent: from z = 30 pointing down with range 30 the centre is z = 15 and the half size 15. A
	// point light uses its position and the full range. A directional light ignores its position
	// and is centred on the origin.
	const Case cases[] = {
		{ "spot along +x", Q_Light::SPOT, Q_Vector( 0, 0, 0 ), Q_Vector( 1, 0, 0 ), 20.0f, Q_Vector( 10, 0, 0 ), 10.0f },
		{ "spot down", Q_Light::SPOT, Q_Vector( 50, 50, 30 ), Q_Vector( 0, 0, -1 ), 30.0f, Q_Vector( 50, 50, 15 ), 15.0f },
		{ "point", Q_Light::POINT, Q_Vector( 40, 60, 2 ), Q_Vector( 1, 0, 0 ), 8.0f, Q_Vector( 40, 60, 2 ), 8.0f },
		{ "directional", Q_Light::DIRECTIONAL, Q_Vector( 40, 60, 2 ), Q_Vector( 0, 0, -1 ), 8.0f, Q_Vector( 0, 0, 0 ),
		  DynamicLight::MAX_REACH },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const HQLIGHT handle = Q_LightManager::CreateLight( c.type );
		DynamicLight *light = DynamicLight::FromHandle( handle );
		ASSERT_NE( light, nullptr );
		EXPECT_EQ( light->GetHandleKind(), OBJECT_KIND_LIGHT );
		EXPECT_FALSE( light->IsReleased() );
		light->SetPosition( c.position );
		light->SetDirection( c.direction );
		light->SetRange( c.range );
		Q_OrientedBox box;
		light->GetCullingBounds( box );
		EXPECT_NEAR( box.center.x, c.centre.x, 1e-4f );
		EXPECT_NEAR( box.center.y, c.centre.y, 1e-4f );
		EXPECT_NEAR( box.center.z, c.centre.z, 1e-4f );
		EXPECT_FLOAT_EQ( box.extents.x, c.half );
		EXPECT_FLOAT_EQ( box.extents.z, c.half );
		EXPECT_TRUE( light->IsInCullingGrid() );
		EXPECT_EQ( light->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( box.center.x, box.center.y ) );
		Q_LightManager::DestroyLight( handle );
		// The pool keeps the object's storage after the light is destroyed, so the old pointer can
		// still be asked about its state.
		EXPECT_FALSE( light->IsInCullingGrid() );
		EXPECT_TRUE( light->IsReleased() );
	}
}

TEST_F( DynamicLights, MovingARangeOrATurnRefilesTheLightAtOnce ) {
	const HQLIGHT handle = Q_LightManager::CreateLight( Q_Light::SPOT );
	DynamicLight *light = DynamicLight::FromHandle( handle );
	light->SetPosition( Q_Vector( 5, 5, 0 ) );
	light->SetDirection( Q_Vector( 1, 0, 0 ) );
	light->SetRange( 2.0f );
	// Position (5, 5), direction +x and range 2 put the box's centre at (6, 5); range 200 puts it
	// at (105, 5), in another cell. Turning to +y gives (5, 105), and moving to x = 200 gives
	// (200, 105). No culling pass runs in between, so the setters themselves must do the refiling.
	const int32_t first = light->cullingCell;
	light->SetRange( 200.0f ); // the box's centre moves 100 along x
	EXPECT_NE( light->cullingCell, first );
	light->SetDirection( Q_Vector( 0, 1, 0 ) );
	EXPECT_EQ( light->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( 5.0f, 105.0f ) );
	light->SetPosition( Q_Vector( 200, 5, 0 ) );
	EXPECT_EQ( light->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( 200.0f, 105.0f ) );
}

TEST_F( DynamicLights, TheHighestPrioritiesTakeTheSlotsAndLightsThatAreOffTakeNone ) {
	std::vector<HQLIGHT> lights;
	for ( uint32_t i = 0; i < 12; i++ ) {
		lights.push_back( PointAt( 10.0f + 7.0f * i, 50.0f, i * 10 ) ); // priorities 0 .. 110
	}
	const HQLIGHT off = PointAt( 20.0f, 20.0f, 1000, false );
	// This priority beats the rest, so its absence below shows that visibility is decided before
	// priority.
	const HQLIGHT outside = PointAt( 250.0f, 250.0f, 2000 );
	const HQLIGHT sun = Q_LightManager::CreateLight( Q_Light::DIRECTIONAL );
	// Ties with lights[9], also 100. Both fit in the eight slots, so the test does not depend on
	// how ties are broken.
	DynamicLight::FromHandle( sun )->priority = 100;
	DynamicLight::FromHandle( sun )->SetEnabled( true );
	Cull();
	g_DynamicLightPool.ActivateVisibleLights();
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 8u );
	EXPECT_TRUE( IsOn( sun ) );
	EXPECT_FALSE( IsOn( off ) );
	EXPECT_FALSE( IsOn( outside ) );
	// the sun (100) and priorities 110 .. 50: seven point lights
	for ( uint32_t i = 0; i < 12; i++ ) {
		EXPECT_EQ( IsOn( lights[i] ), i >= 5 ) << "priority " << i * 10;
	}
	// the next frame starts from none: a light switched off loses its slot
	DynamicLight::FromHandle( lights[11] )->SetEnabled( false );
	Cull();
	g_DynamicLightPool.ActivateVisibleLights();
	EXPECT_FALSE( IsOn( lights[11] ) );
	// With priority 110 gone, the sun and priorities 100 to 50 fill seven slots, and lights[4],
	// priority 40, moves up into the eighth.
	EXPECT_TRUE( IsOn( lights[4] ) );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 8u );
}

TEST_F( DynamicLights, ALightMadeAfterCullingTakesPartInThatFramesActivation ) {
	Cull();
	const HQLIGHT late = PointAt( 50.0f, 50.0f, 5 );
	// made while out of view (a light is judged where Init finds it)
	Q_Frustum	  elsewhere;
	BoxFrustum( elsewhere, 200.0f, 200.0f, 300.0f, 300.0f );
	g_ViewFrustum = &elsewhere;
	const HQLIGHT lateOutside = PointAt( 10.0f, 10.0f, 5 );
	// The real view returns before activation. The light at (10, 10) lies inside it yet stays off,
	// so the decision made at creation is not taken again when slots are handed out.
	g_ViewFrustum = &view;
	g_DynamicLightPool.ActivateVisibleLights();
	EXPECT_TRUE( IsOn( late ) );
	EXPECT_FALSE( IsOn( lateOutside ) );

	// before this frame's culling nothing is added: the culler lists it itself
	g_VisibilityRebuilt = 0;
	// The pass runs without raising the flag, so the set is built before the next light exists and
	// that light does not add itself either.
	g_ObjectVisibilityCuller.BuildVisibleSet();
	const HQLIGHT early = PointAt( 60.0f, 60.0f, 5 );
	g_DynamicLightPool.ActivateVisibleLights();
	EXPECT_FALSE( IsOn( early ) );
	Cull();
	g_DynamicLightPool.ActivateVisibleLights();
	EXPECT_TRUE( IsOn( early ) );
}

TEST_F( DynamicLights, TheRecordIsTheLightsThenTheObjectsAndLoadingKeepsTheSlotsHandle ) {
	const HQLIGHT source = PointAt( 30.0f, 40.0f, 7 );
	DynamicLight *from = DynamicLight::FromHandle( source );
	from->SetRange( 12.0f );
	// These components are exact in binary, so the loaded colour can be compared for equality.
	from->diffuse = Q_ColorFloat( 0.5f, 0.25f, 1.0f, 0.0f );
	const std::vector<uint8_t> bytes = Record( *from );
	const uint32_t			   size = (uint32_t)bytes.size();
	EXPECT_EQ( size, Q_Light::RECORD_SIZE + BaseObject::RECORD_BYTES );

	const HQLIGHT  target = PointAt( 200.0f, 200.0f, 1 );
	DynamicLight  *to = DynamicLight::FromHandle( target );
	// The target differs from the source in place, range and priority, so matching values below
	// must have come from the record. The handle word belongs to the pool slot and must survive,
	// or handles already given out would stop resolving.
	const uint32_t own = to->GetHandleWord();
	Q_File		   in;
	ASSERT_TRUE( in.OpenMemory( bytes.data(), size, false ) );
	ASSERT_TRUE( to->Load( in ) );
	EXPECT_EQ( Position( in ), size );
	EXPECT_EQ( to->GetHandleWord(), own );
	EXPECT_EQ( to->priority, 7u );
	EXPECT_EQ( to->range, 12.0f );
	EXPECT_TRUE( to->IsEnabled() );
	EXPECT_EQ( to->diffuse, from->diffuse );
	EXPECT_EQ( to->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( 30.0f, 40.0f ) );

	Q_File skip;
	ASSERT_TRUE( skip.OpenMemory( bytes.data(), size, false ) );
	// Skipping must consume as many bytes as loading, or whatever follows in a saved game would be
	// read from the wrong place.
	EXPECT_TRUE( DynamicLight::SkipRecord( skip ) );
	EXPECT_EQ( Position( skip ), size );
}

TEST_F( DynamicLights, ARecordTheGameCannotUseLeavesTheLightAsItWas ) {
	const HQLIGHT			   source = PointAt( 30.0f, 40.0f, 7 );
	const std::vector<uint8_t> bytes = Record( *DynamicLight::FromHandle( source ) );
	const uint32_t			   size = (uint32_t)bytes.size();
	struct Case {
		const char *name;
		uint32_t	offset;
		uint32_t	word;
		uint32_t	length;
	};
	// Byte offsets into the record: 13 for the type and 13 + 4 + 60 + 32 = 109 for the range. They
	// follow the light part's layout and must change with it.
	const uint32_t typeOffset = 4 + 1 + 4 + 4;
	const uint32_t rangeOffset = typeOffset + 4 + 3 * 20 + 2 * 16;
	const Case	   cases[] = {
			{ "type 0", typeOffset, 0u, size },
			{ "type 4", typeOffset, 4u, size },
			{ "range NaN", rangeOffset, 0x7FC00000u, size },
			{ "version 2", 0, 2u, size },
			{ "short object part", 0, 1u, size - 1 },
			{ "short light part", 0, 1u, 40 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		std::vector<uint8_t> bad( bytes );
		// memcpy because offsets such as 13 are not aligned for a 32-bit write. The two short
		// cases store version 1 and fail through their length alone.
		std::memcpy( &bad[c.offset], &c.word, 4 );
		const HQLIGHT target = PointAt( 80.0f, 90.0f, 3 );
		DynamicLight *light = DynamicLight::FromHandle( target );
		Q_File		  in;
		ASSERT_TRUE( in.OpenMemory( bad.data(), c.length, false ) );
		// With one byte missing, the light part reads in full and the failure comes in the object
		// part. The light must still hold its own values, so Load may not commit the first part
		// before the second has succeeded.
		EXPECT_FALSE( light->Load( in ) );
		EXPECT_EQ( light->type, (uint32_t)Q_Light::POINT );
		EXPECT_EQ( light->priority, 3u );
		// The qualified name picks the light part's position.
		EXPECT_EQ( light->Q_Light::position.x, 80.0f );
		EXPECT_FALSE( light->IsReleased() );
		EXPECT_EQ( light->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( 80.0f, 90.0f ) );
		Q_LightManager::DestroyLight( target );
	}
}

TEST_F( DynamicLights, HandlesResolveOnlyToThePoolsLights ) {
	EXPECT_EQ( DynamicLight::FromHandle( nullptr ), nullptr );
	const HQLIGHT handle = PointAt( 1.0f, 1.0f, 0 );
	EXPECT_EQ( DynamicLight::FromHandle( handle ), g_DynamicLightPool.GetLight( 0 ) );
	EXPECT_EQ( Q_LightManager::CreateLight( 0 ), nullptr );
	EXPECT_EQ( Q_LightManager::CreateLight( 4 ), nullptr );
	// Starts at 1 because one light exists already. The refused types 0 and 4 must not have used
	// up a place, or the last creation in this loop would fail.
	for ( uint32_t i = 1; i < DynamicLightPool::LIGHTS; i++ ) {
		EXPECT_NE( Q_LightManager::CreateLight( Q_Light::POINT ), nullptr );
	}
	EXPECT_EQ( Q_LightManager::CreateLight( Q_Light::POINT ), nullptr );
}

} // namespace
