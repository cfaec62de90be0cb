// The dynamic lights in the game's frame on the sample level, on the recording device: the time of day's sun
// and the level's two lights are the pool's lights, the frame switches on the ones in view, and the level
// section's saved lights carry their object part and come back into their own lights.

#include "SampleGameFixture.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppServices.h"
#include "app/MainFrame.h"
#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "effects/DynamicLight.h"
#include "render/device/Q_LightManager.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/TimeOfDaySetUp.h"

namespace {

AppShellServices s_Bound;
uint32_t		 s_Frames = 0;

class GameLightsTest : public SampleGameTest {
protected:
	static bool RunFrames( uint32_t frames ) {
		s_Bound = g_AppServices;
		s_Frames = 0;
		g_AppServices.updateDynamicLights = []( uint32_t t ) {
			s_Bound.updateDynamicLights( t );
			s_Frames++;
		};
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		g_AppServices = s_Bound;
		return s_Frames >= frames;
	}
};

TEST_F( GameLightsTest, TheSunAndTheLevelsLightsAreSwitchedOnInTheFrameAndSavedWithTheirObjectPart ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	ASSERT_TRUE( g_DynamicLightPool.IsInitialised() );
	ASSERT_NE( g_AppServices.updateDynamicLights, nullptr );
	ASSERT_EQ( g_Level.GetLightCount(), 2u ) << "the sample's light and the torch's glow";
	std::vector<DynamicLight *> lights;
	for ( uint32_t i = 0; i < g_Level.GetLightCount(); i++ ) {
		DynamicLight *light = DynamicLight::FromHandle( static_cast<HQLIGHT>( g_Level.GetLight( i ) ) );
		ASSERT_NE( light, nullptr ) << "level light " << i << " is a pool light";
		EXPECT_TRUE( light->IsEnabled() );
		EXPECT_EQ( light->GetHandleKind(), OBJECT_KIND_LIGHT );
		EXPECT_TRUE( light->IsInCullingGrid() );
		lights.push_back( light );
	}
	DynamicLight *sun = DynamicLight::FromHandle( GetSunLightHandle() );
	ASSERT_NE( sun, nullptr );
	EXPECT_EQ( sun->type, (uint32_t)Q_Light::DIRECTIONAL );

	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_GE( Q_LightManager::GetDeviceIndex( GetSunLightHandle() ), 0 ) << "the sun lights the frame";
	for ( uint32_t i = 0; i < lights.size(); i++ ) {
		EXPECT_GE( Q_LightManager::GetDeviceIndex( static_cast<HQLIGHT>( g_Level.GetLight( i ) ) ), 0 ) << "level light " << i;
	}
	// a light switched off gives up its slot at the next frame
	lights[1]->SetEnabled( false );
	ASSERT_TRUE( RunFrames( 1 ) );
	EXPECT_LT( Q_LightManager::GetDeviceIndex( static_cast<HQLIGHT>( g_Level.GetLight( 1 ) ) ), 0 );
	lights[1]->SetEnabled( true );

	// the level section's lights: each record is the light's and then the object's, read with the saved game's
	// class versions (the program's own)
	SavedClassVersions versions;
	Q_String		   path;
	path.AssignNarrow( "LevelLights.bin" );
	{
		Q_File table;
		ASSERT_TRUE( table.OpenWrite( path ) && versions.Write( table ) && table.Close() );
		ASSERT_TRUE( table.OpenRead( path ) && versions.Read( table ) );
		table.Close();
	}
	g_SavedClassVersions = &versions;
	Q_File out;
	ASSERT_TRUE( out.OpenWrite( path ) );
	ASSERT_TRUE( g_Level.SaveState( out ) );
	ASSERT_TRUE( out.Close() );
	const Q_Vector at = lights[0]->Q_Light::position;
	const float	   range = lights[0]->range;
	const uint32_t handle = lights[0]->GetHandleWord();
	lights[0]->SetPosition( Q_Vector( 1.0f, 1.0f, 1.0f ) );
	lights[0]->SetRange( 1.0f );
	Q_File in;
	ASSERT_TRUE( in.OpenRead( path ) );
	ASSERT_TRUE( g_Level.LoadState( in ) );
	uint64_t read = 0, size = 0;
	in.Tell( &read );
	in.GetSize64( &size );
	in.Close();
	std::remove( "LevelLights.bin" );
	g_SavedClassVersions = nullptr;
	EXPECT_EQ( read, size ) << "every record read whole";
	EXPECT_EQ( lights[0]->Q_Light::position.x, at.x );
	EXPECT_EQ( lights[0]->Q_Light::position.y, at.y );
	EXPECT_EQ( lights[0]->range, range );
	EXPECT_EQ( lights[0]->GetHandleWord(), handle );
	EXPECT_EQ( lights[0]->cullingCell, (int32_t)g_ObjectVisibilityCuller.GetCellOfPoint( at.x, at.y ) );
}

} // namespace
