// The effect instances in the game's frame on the sample level, on the recording device: a hit effect played
// through the units' entry is drawn by the frame's effect passes, and the level's placed torch plays its night
// type by night and its day type again by day. A cloud-shadow decal drifts with the ground's clouds.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>

#include "app/AppServices.h"
#include "app/MainFrame.h"
#include "effects/DecalPool.h"
#include "effects/EffectInstanceManager.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "terrain/TimeOfDay.h"
#include "render/device/Q_Material.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "world/Level.h"

namespace {

constexpr int32_t SWORDSMAN_TYPE = 1;

AppShellServices s_Bound;
uint32_t		 s_Frames = 0;
uint32_t		 s_MainEffectsListed = 0;  // main-group effects listed for drawing at the main pass
uint32_t		 s_Draws = 0;			   // the render queue's draws of the main pass
uint32_t		 s_ModelEffectsListed = 0; // model attachments' effect elements listed for drawing at the main pass

class GameEffectsTest : public SampleGameTest {
protected:
	// Frames of the running game, the main effect pass (3) counted; waits on the frames, up to 120 s.
	static bool RunFrames( uint32_t frames ) {
		s_Bound = g_AppServices;
		s_Frames = s_MainEffectsListed = s_Draws = s_ModelEffectsListed = 0;
		g_AppServices.drawEffects = []( int32_t pass ) {
			if ( pass == 3 ) {
				s_MainEffectsListed += g_EffectInstanceManager.GetMainGroup().GetRenderCount();
				s_ModelEffectsListed += g_EffectInstanceManager.GetModelGroup().GetRenderCount();
				Q_EffectRenderQueue::Global().ClearDrawCount();
			}
			s_Bound.drawEffects( pass );
			if ( pass == 3 ) {
				s_Draws += Q_EffectRenderQueue::Global().GetDrawCount();
				s_Frames++;
			}
		};
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		g_AppServices = s_Bound;
		return s_Frames >= frames;
	}

	static const EffectInstance *PlacedTorch() {
		const auto &placed = g_EffectInstanceManager.GetLevelEffects();
		return placed.size() == 1 ? g_EffectInstanceManager.GetEffect( placed[0].running ) : nullptr;
	}
};

TEST_F( GameEffectsTest, AHitEffectAndThePlacedTorchByNightAndDayAreDrawnByTheFrame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	ASSERT_NE( g_AppServices.drawEffects, nullptr );

	ASSERT_TRUE( RunFrames( 4 ) );

	// a hit on a unit, as the damage code plays it
	ASSERT_NE( g_UnitServices.playEffectAt, nullptr );
	const uint32_t live = g_EffectInstanceManager.GetLiveCount();
	g_UnitServices.playEffectAt( 0, Q_Vector( 130.0f, 130.0f, g_LevelTerrain->GetHeightAt( 130.0f, 130.0f ) + 1.0f ) );
	EXPECT_EQ( g_EffectInstanceManager.GetLiveCount(), live + 1 );
	ASSERT_TRUE( RunFrames( 2 ) );
	EXPECT_GT( s_MainEffectsListed, 0u ) << "the hit is listed for drawing";
	EXPECT_GT( s_Draws, 0u ) << "and drawn";

	// the placed torch: the fire by day, the fire with its light by night, the fire again by day
	const auto &placed = g_EffectInstanceManager.GetLevelEffects();
	ASSERT_EQ( placed.size(), 1u ) << "the sample level places one effect";
	ASSERT_NE( g_TimeOfDayServices.switchLevelEffects, nullptr );
	const struct {
		bool	day;
		int32_t type;
	} phases[] = { { false, placed[0].secondType }, { true, placed[0].firstType } };
	for ( const auto &p : phases ) {
		SCOPED_TRACE( p.day ? "day" : "night" );
		g_TimeOfDayServices.switchLevelEffects( p.day );
		const EffectInstance *torch = PlacedTorch();
		ASSERT_NE( torch, nullptr );
		EXPECT_EQ( torch->GetType(), p.type );
		EXPECT_EQ( placed[0].firstRunning, p.day ? 1 : 0 );
		EXPECT_NEAR( torch->position.x, placed[0].position.x, 0.02f );
		EXPECT_NEAR( torch->position.y, placed[0].position.y, 0.02f );
		ASSERT_TRUE( RunFrames( 3 ) );
		EXPECT_GT( s_MainEffectsListed, 0u );
		EXPECT_GT( s_Draws, 0u );
	}
	EXPECT_NE( phases[0].type, phases[1].type ) << "the sample torch has a night type of its own";
}

// The swordsman's head effect, an attachment of his model, starts in the world's model group while the frame
// draws him, and its particles are listed and drawn with the main effects.
TEST_F( GameEffectsTest, TheSwordsmansHeadEffectPlaysInTheFrame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	// a swordsman of the local player in the middle of the level
	const Q_Terrain *t = g_LevelTerrain;
	const float		 x = t->GetOrigin().x + t->GetWorldWidth() * 0.5f, y = t->GetOrigin().y + t->GetWorldHeight() * 0.5f;
	Q_Matrix		 at;
	at.SetTranslationXYZ( x, y, t->GetHeightAt( x, y ) );
	Unit *swordsman = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 0, at, 1.0f, -1, true );
	ASSERT_NE( swordsman, nullptr );
	ASSERT_NE( g_UnitPresentation.getModelInstance, nullptr );
	Q_ModelInstance *model = g_UnitPresentation.getModelInstance( swordsman );
	ASSERT_NE( model, nullptr );
	ASSERT_EQ( model->GetEffectCount(), 1u ) << "the head effect";
	ASSERT_NE( model->GetModel()->GetEffectDefinition( 0 ), nullptr ) << "its definition resolved";

	ASSERT_TRUE( RunFrames( 6 ) );
	EXPECT_TRUE( model->IsEffectAttachmentEnabled( 0 ) ) << "his standing animation switches it on";
	EXPECT_NE( model->GetEffect( 0 ), nullptr ) << "running on the head";
	EXPECT_GT( g_EffectInstanceManager.GetModelGroup().GetRunningCount(), 0u );
	// its first particle comes once its emission interval has passed in the frames' time, which follows the steps
	// (at the pace the process's earlier games left): a few frames more until then
	uint32_t listed = s_ModelEffectsListed, draws = s_Draws;
	for ( int i = 0; i < 300 && listed == 0; i++ ) {
		ASSERT_TRUE( RunFrames( 1 ) );
		listed += s_ModelEffectsListed;
		draws += s_Draws;
	}
	EXPECT_GT( listed, 0u ) << "its particles listed for drawing";
	EXPECT_GT( draws, 0u );
}

// A unit's rally-cry effect rides on it: the presentation's entry places it at the unit's drawn position at once;
// a unit without one is left alone.
TEST_F( GameEffectsTest, TheCryEffectMovesWithItsUnitInTheSameFrame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Q_Terrain *t = g_LevelTerrain;
	const float		 x = t->GetOrigin().x + t->GetWorldWidth() * 0.5f, y = t->GetOrigin().y + t->GetWorldHeight() * 0.5f;
	Q_Matrix		 at;
	at.SetTranslationXYZ( x, y, t->GetHeightAt( x, y ) );
	Unit *unit = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 0, at, 1.0f, -1, true );
	ASSERT_NE( unit, nullptr );
	ASSERT_NE( g_UnitPresentation.updateRallyCryEffect, nullptr );
	g_UnitPresentation.updateRallyCryEffect( unit ); // no cry effect yet
	unit->cryEffect = g_UnitServices.createCryEffect( unit );
	const EffectInstance *cry = g_EffectInstanceManager.GetEffect( unit->cryEffect );
	ASSERT_NE( cry, nullptr );
	unit->renderPosition = Q_Vector( x + 3.0f, y - 2.0f, unit->renderPosition.z + 1.0f, 1.0f );
	g_UnitPresentation.updateRallyCryEffect( unit );
	EXPECT_FLOAT_EQ( cry->position.x, x + 3.0f );
	EXPECT_FLOAT_EQ( cry->position.y, y - 2.0f );
	EXPECT_FLOAT_EQ( cry->position.z, unit->renderPosition.z );
	g_UnitServices.destroyEffect( unit->cryEffect );
	unit->cryEffect = Unit::NO_HANDLE;
}

TEST_F( GameEffectsTest, ACloudShadowTakesTheOffsetOfTheGroundsCloudStage ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	constexpr int32_t CLOUD_SHADOW = 67; // the sample's cloud-shadow decal type
	const uint32_t	  handle = g_DecalPool.CreateDecal( 0, CLOUD_SHADOW );
	Decal			 *d = g_DecalPool.GetDecal( handle );
	ASSERT_NE( d, nullptr );
	ASSERT_NE( d->GetPreBuildCallback(), nullptr );
	Q_Material *own = Q_MaterialManager::GetMaterial( d->GetOwnMaterial() );
	ASSERT_NE( own, nullptr ) << "a cloud shadow draws with the plain material";
	void	   *groundHandle = g_Level.GetTerrain()->GetMaterial( 0 );
	Q_Material *ground = groundHandle != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( groundHandle ) ) : nullptr;
	ASSERT_NE( ground, nullptr );

	// the clouds' offset lies on the level's cloud stage, which is not stage 1 on a detailed ground
	const uint32_t stage = g_Level.GetCloudStage();
	ground->SetTexturePan( stage, 0.25f, 0.625f );
	if ( stage != 1 ) {
		ground->SetTexturePan( 1, 0.5f, 0.5f );
	}
	d->GetPreBuildCallback()( d, 0 );
	float u = 0.0f, v = 0.0f;
	own->GetTexturePan( 1, u, v );
	EXPECT_FLOAT_EQ( u, 0.25f );
	EXPECT_FLOAT_EQ( v, 0.625f );
	EXPECT_EQ( own->stages[0].texCoordIndex, 0u );
	EXPECT_EQ( own->stages[1].texCoordIndex, 1u );
	g_DecalPool.ReleaseDecal( handle );
}

} // namespace
