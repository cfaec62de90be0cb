// The units' presentation in the running game on the executable's bindings and the recording device:
// silhouettes of units that a building hides from the camera, the local selection leaving units that die, go
// away or enter a building, and the fade of a unit going into a tower drawn by the translucent pass.

#include "SampleGameFixture.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "database/RulesRecords.h"
#include "hud/SelectionManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModelInstance.h"

namespace {

constexpr int32_t ARCHER_TYPE = 2;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t HALL_TYPE = 0;

// What the frames' unit passes did.
struct PassCounts {
	uint32_t frames = 0;
	uint32_t filed = 0;		  // silhouettes filed when the last frame's first unit pass began
	uint32_t leftAfter = 0;	  // silhouettes left after it
	size_t	 silhouettes = 0; // items the first unit pass queued over the frames
	uint32_t limbo = 0;		  // fading units filed for the last frame's translucent pass
	size_t	 translucent = 0; // items the translucent pass queued over the frames
};

PassCounts		 s_Counts;
AppShellServices s_Bound;

// Real time that advances by one frame's 17 ms per frame, whatever the machine's speed, for a test whose
// presentation runs on a clock of its own.
class FrameClock : public RealTimeSource {
public:
	uint32_t now = 0;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

FrameClock s_FrameClock;

bool OnFrameClock() {
	return &g_GameClock.GetTimeSource() == &s_FrameClock;
}

size_t QueuedItems() {
	return g_ModelManagerWorld.GetRenderBatch().GetItemCount() + g_ModelManagerWorld2.GetRenderBatch().GetItemCount() +
		   Q_Rasterizer::GetDevice()->GetRecorder()->Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
}

void CountTheUnitPasses() {
	s_Bound = g_AppServices;
	s_Counts = PassCounts();
	g_AppServices.rebuildVisibility = [] {
		s_Counts.frames++;
		s_Bound.rebuildVisibility();
	};
	g_AppServices.drawUnits = []( int32_t pass ) {
		const size_t before = QueuedItems();
		if ( pass == 1 ) {
			s_Counts.filed = g_UnitManager.GetSilhouetteCount();
		} else if ( pass == 4 ) {
			s_Counts.limbo = g_UnitManager.GetLimboDrawCount();
		}
		s_Bound.drawUnits( pass );
		if ( pass == 1 ) {
			s_Counts.leftAfter = g_UnitManager.GetSilhouetteCount();
			s_Counts.silhouettes += QueuedItems() - before;
		} else if ( pass == 4 ) {
			s_Counts.translucent += QueuedItems() - before;
		}
	};
}

class GamePresentationTest : public SampleGameTest {
protected:
	void TearDown() override {
		if ( silhouetteType != nullptr ) {
			silhouetteType->field118 = 0;
		}
		g_AppServices = s_Bound;
		SampleGameTest::TearDown();
		if ( OnFrameClock() ) {
			g_GameClock.SetTimeSource( nullptr );
		}
	}

	// From here on each frame is 17 ms of real time.
	static void UseFrameClock() {
		s_FrameClock.now = g_GameClock.GetRealTime();
		g_GameClock.SetTimeSource( &s_FrameClock );
	}

	void StartGame() {
		ASSERT_NO_FATAL_FAILURE( SampleGameTest::StartGame() );
		ASSERT_TRUE( Q_Rasterizer::IsInitialised() );
		CountTheUnitPasses();
	}

	static bool RunFrames( uint32_t frames ) {
		s_Counts = PassCounts();
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Counts.frames < frames && std::chrono::steady_clock::now() < end ) {
			s_FrameClock.now += OnFrameClock() ? 17u : 0u;
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Counts.frames >= frames;
	}

	static Unit *CreateAt( int32_t type, int32_t player, const Q_Vector &p ) {
		Q_Matrix at;
		at.SetTranslationXYZ( p.x, p.y, p.z );
		return g_UnitManager.CreateUnit( type, player, at, 1.0f, -1, true );
	}

	static bool IsOccluded( const Q_Vector &eye, const Unit *u ) {
		Q_Vector	direction = u->renderPosition - eye;
		const float distance = direction.GetLength();
		direction.FastNormalize();
		return g_UnitPresentation.isRayOccluded( eye, direction, distance );
	}

	UnitTypeRecord *silhouetteType = nullptr;
};

// A unit type of the first side that no unit of the level has, given the silhouette flag for the test (no
// sample type carries it), so the level's own units file no silhouettes.
UnitTypeRecord *UnusedTypeWithSilhouette( int32_t &type ) {
	for ( type = 0; type < 4; type++ ) {
		uint32_t count = 0;
		for ( int32_t p = 0; p < Player::NUM_SLOTS; p++ ) {
			count += g_UnitManager.CountUnitsOfType( p, type );
		}
		UnitTypeRecord *row = const_cast<UnitTypeRecord *>( DatLoader::GetUnitType( type ) );
		if ( count == 0 && row != nullptr && row->present != 0 ) {
			row->field118 = 1;
			return row;
		}
	}
	return nullptr;
}

// Seen from an eye low beside the first player's tower, a unit just behind the tower is drawn in the silhouette
// pass, before the opaque units and through its own material; one on open ground between the eye and the
// tower is not, and the list is empty after the pass. (The frame draws through its own camera; the eye is what
// the silhouettes' rays start from.)
TEST_F( GamePresentationTest, AUnitBehindABuildingIsDrawnAsASilhouette ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel(); // the tower in view
	int32_t type = -1;
	silhouetteType = UnusedTypeWithSilhouette( type );
	ASSERT_NE( silhouetteType, nullptr );
	const Building *tower = FirstBuildingOf( 0, TOWER_TYPE );
	ASSERT_NE( tower, nullptr );
	const float		x = tower->position.x;
	const float		y = tower->position.y;
	static Q_Vector s_Eye;
	s_Eye = Q_Vector( x - 25.0f, y, g_LevelTerrain->GetHeightAt( x - 25.0f, y ) + 3.0f );
	g_AppServices.getCameraEye = []( bool, Q_Vector &eye ) { eye = s_Eye; };
	Q_Vector eye;
	ASSERT_TRUE( g_UnitPresentation.getCameraEye( eye ) ) << "the frame's camera eye is bound";

	Unit *hidden = CreateAt( type, 0, Q_Vector( x + 4.0f, y, g_LevelTerrain->GetHeightAt( x + 4.0f, y ) ) );
	Unit *open = CreateAt( type, 0, Q_Vector( x - 12.0f, y, g_LevelTerrain->GetHeightAt( x - 12.0f, y ) ) );
	ASSERT_TRUE( hidden != nullptr && open != nullptr );
	ASSERT_TRUE( hidden->HasModel() );

	const uint32_t frames = 3;
	ASSERT_TRUE( RunFrames( frames ) );
	ASSERT_TRUE( IsOccluded( eye, hidden ) ) << "the tower stands between the eye and the unit";
	ASSERT_FALSE( IsOccluded( eye, open ) ) << "nothing stands between the eye and the other unit";
	EXPECT_GT( hidden->modelAlpha, 0.0f );
	EXPECT_GT( open->modelAlpha, 0.0f );
	EXPECT_EQ( s_Counts.filed, 1u ) << "only the hidden unit is filed";
	EXPECT_GE( s_Counts.silhouettes, frames ) << "each frame's first unit pass draws it";
	EXPECT_EQ( s_Counts.leftAfter, 0u );

	silhouetteType->field118 = 0;
	ASSERT_TRUE( RunFrames( frames ) );
	EXPECT_EQ( s_Counts.filed, 0u ) << "a type without the flag shows no silhouette";
	EXPECT_EQ( s_Counts.silhouettes, 0u );
}

// The first map object of a type, or null.
const Object *FirstObjectOfType( int32_t type ) {
	for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->GetType() == type && !o->IsReleased() ) {
			return o;
		}
	}
	return nullptr;
}

// Map objects hide units only when their type has the occluder column: a unit behind the sample's tree shows a
// silhouette, one behind a berry bush that the eye's ray meets as well does not.
TEST_F( GamePresentationTest, OnlyOccludingMapObjectsHideUnits ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel(); // the trees and bushes far from the start in view
	int32_t type = -1;
	silhouetteType = UnusedTypeWithSilhouette( type );
	ASSERT_NE( silhouetteType, nullptr );
	static Q_Vector s_Eye;
	g_AppServices.getCameraEye = []( bool, Q_Vector &eye ) { eye = s_Eye; };
	struct Case {
		const char *name;
		int32_t		objectType;
		uint32_t	filed;
	};
	const Case cases[] = { { "tree", 3, 1u }, { "berry bush", 0, 0u } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const Object *o = FirstObjectOfType( c.objectType );
		ASSERT_NE( o, nullptr );
		const float x = o->position.x;
		const float y = o->position.y;
		// the eye on a side of the object from which no building stands in the way
		const float sides[4][2] = { { -1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } };
		Unit	   *u = nullptr;
		for ( const auto &side : sides ) {
			s_Eye = Q_Vector( x + 20.0f * side[0], y + 20.0f * side[1], g_LevelTerrain->GetHeightAt( x + 20.0f * side[0], y + 20.0f * side[1] ) + 1.0f );
			const float ux = x - 2.5f * side[0], uy = y - 2.5f * side[1];
			u = CreateAt( type, 0, Q_Vector( ux, uy, g_LevelTerrain->GetHeightAt( ux, uy ) ) );
			ASSERT_NE( u, nullptr );
			ASSERT_TRUE( RunFrames( 3 ) );
			Q_Vector	direction = u->renderPosition - s_Eye;
			const float distance = direction.GetLength();
			direction.FastNormalize();
			Q_Ray ray;
			ray.origin = s_Eye;
			ray.direction = direction;
			if ( g_BuildingManager.FindBuildingHitByRay( ray, true, distance ) == nullptr ) {
				ASSERT_EQ( g_ObjectManager.FindObjectHitByRay( ray, true, false, false, distance ), o ) << "the eye's ray meets the object first";
				break;
			}
			g_UnitManager.DeleteUnit( u );
			u = nullptr;
		}
		ASSERT_NE( u, nullptr ) << "a side without a building between the eye and the unit";
		EXPECT_EQ( s_Counts.filed, c.filed );
		g_UnitManager.DeleteUnit( u );
	}
}

// A unit leaves the local selection and the highlight when it dies, goes away or enters a building.
TEST_F( GamePresentationTest, UnitsThatDieGoAwayOrEnterABuildingLeaveTheSelection ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
	Building	  *tower = g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
	ASSERT_NE( tower, nullptr );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_NE( archer, nullptr );

	struct Case {
		const char					 *name;
		std::function<void( Unit * )> leave;
		bool						  gone; // the unit is back in the pool
	};
	const Case cases[] = {
		{ "dies", []( Unit *u ) { u->ApplyLethalDamage(); }, false },
		{ "is released", []( Unit *u ) { g_UnitManager.DeleteUnit( u ); }, true },
		{ "garrisons", [tower]( Unit *u ) { ASSERT_TRUE( tower->GarrisonUnit( u ) ); }, false },
		{ "goes into limbo", []( Unit *u ) { g_UnitManager.EnterLimbo( u, 2 ); }, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Unit *kept = CreateAt( ARCHER_TYPE, 0, Q_Vector( archer->position.x + 3.0f, archer->position.y, archer->position.z ) );
		Unit *u = CreateAt( ARCHER_TYPE, 0, Q_Vector( archer->position.x + 5.0f, archer->position.y, archer->position.z ) );
		ASSERT_TRUE( kept != nullptr && u != nullptr );
		g_UnitPresentation.clearSelection();
		ASSERT_TRUE( g_UnitPresentation.addToSelection( kept, false ) );
		ASSERT_TRUE( g_UnitPresentation.addToSelection( u, false ) );
		g_UnitPresentation.addHighlight( u );
		ASSERT_EQ( u->isHighlighted, 1 );
		c.leave( u );
		EXPECT_FALSE( g_SelectionManager.IsInSelection( u ) );
		EXPECT_FALSE( g_SelectionManager.IsHighlighted( u ) );
		EXPECT_EQ( g_SelectionManager.GetUnitCount(), 1u );
		EXPECT_EQ( g_UnitPresentation.getFirstSelected(), kept );
		if ( !c.gone ) {
			EXPECT_EQ( u->isSelected, 0 );
			EXPECT_EQ( u->isHighlighted, 0 );
		}
	}
}

// A unit going into a tower fades out at the door for a second: the translucent pass draws it each frame
// from where it stood, at the fade, though it is out of the world; then it is drawn no more. The frames run on
// a clock of the test's own, so that a slow machine (or the tests before) cannot let the second pass unseen.
TEST_F( GamePresentationTest, AUnitGoingIntoATowerFadesOutAtTheDoor ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel(); // the tower in view
	UseFrameClock();
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
	Building	  *tower = g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
	Unit		  *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_TRUE( tower != nullptr && archer != nullptr );
	ASSERT_TRUE( RunFrames( 2 ) );
	ASSERT_GT( archer->modelAlpha, 0.0f );

	ASSERT_TRUE( tower->GarrisonUnit( archer ) );
	ASSERT_TRUE( RunFrames( 2 ) );
	EXPECT_EQ( s_Counts.limbo, 1u ) << "filed once per frame, though the tower asks each frame";
	EXPECT_GE( s_Counts.translucent, 2u );
	// Render time stands still within a step until the clock has measured how long steps take here: on a
	// loaded machine the first frames may all fall at the step's start.
	for ( int i = 0; i < 30 && archer->modelAlpha >= 1.0f; i++ ) {
		ASSERT_TRUE( RunFrames( 1 ) );
		EXPECT_EQ( s_Counts.limbo, 1u );
	}
	const float fading = archer->modelAlpha;
	EXPECT_GT( fading, 0.0f );
	EXPECT_LT( fading, 1.0f );
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_LE( archer->modelAlpha, fading ) << "it only grows fainter";

	// the second's 59 frames and more: the render time moves on between the steps, which come on the game timer's
	// real time (an unsanitised build runs 90 frames in a quarter of a second, before the fade's second has passed
	// in the game)
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 60 );
	while ( s_Counts.limbo != 0 && std::chrono::steady_clock::now() < end ) {
		ASSERT_TRUE( RunFrames( 1 ) );
	}
	EXPECT_EQ( s_Counts.limbo, 0u ) << "the fade ends";
}

} // namespace

// What the units' presentation asks of the data and the models: a footstep plays only from a sound row that is
// present; an ambient creature splashes only when its ambient record says so; a unit's model carries its pass
// flags from the frame's update into its draw, which clears them.
TEST_F( GamePresentationTest, FootstepsAskTheSoundRowsSplashesTheAmbientRecordAndTheDrawClearsThePassFlags ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const UnitPresentationServices &p = g_UnitPresentation;
	ASSERT_NE( p.soundPlays, nullptr );
	const struct {
		int32_t sound;
		bool	plays;
	} sounds[] = { { 0, true }, { 5, true }, { 388, false }, { -1, false } };
	for ( const auto &c : sounds ) {
		EXPECT_EQ( p.soundPlays( c.sound ), c.plays ) << "sound " << c.sound;
	}
	NameTwentyValueRecord *walk = const_cast<NameTwentyValueRecord *>( DatLoader::GetSoundDefinition( 0 ) );
	walk->present = 0;
	EXPECT_FALSE( p.soundPlays( 0 ) ) << "a row that is not present";
	walk->present = 1;

	ASSERT_NE( p.ambientSplashes, nullptr );
	EXPECT_TRUE( p.ambientSplashes( 0 ) ) << "the spiders splash";
	EXPECT_FALSE( p.ambientSplashes( 2 ) ) << "a kind without a record";
	EXPECT_FALSE( p.ambientSplashes( -1 ) );
	UnitGeneratorTypeRecord *spiders = const_cast<UnitGeneratorTypeRecord *>( DatLoader::GetTable27Row( 0 ) );
	spiders->field6 = 0;
	EXPECT_FALSE( p.ambientSplashes( 0 ) );
	spiders->field6 = 1;

	// a unit in view of the frame's camera: flagged when its pass of the units begins, cleared once drawn
	static Q_ModelInstance *s_Model = nullptr;
	static uint32_t			s_Before = 0, s_After = 0;
	Unit				   *unit = nullptr;
	Unit				   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
		if ( WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() ) ) {
			if ( m->GetInstance().GetMeshCount() != 0 ) {
				unit = u;
				s_Model = &m->GetInstance();
				break;
			}
		}
	}
	ASSERT_NE( unit, nullptr );
	ShowWholeLevel();
	s_Before = s_After = 0;
	g_AppServices.drawUnits = []( int32_t pass ) {
		if ( pass == 1 ) {
			s_Before |= s_Model->GetPassFlags( 0 );
		}
		s_Bound.drawUnits( pass );
		if ( pass == 7 ) {
			s_After |= s_Model->GetPassFlags( 0 );
		}
	};
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_EQ( s_Before, 1u ) << "set by the frame's update of the unit";
	EXPECT_EQ( s_After, 0u ) << "cleared by its draw";
}
