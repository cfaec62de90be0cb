/*
 * Runs the global effect instance manager against a temporary copy of the sample data, with one
 * database table swapped for rows the fixture builds itself. SetUp redirects process-wide state
 * (working directory, terrain pointer, effect type table, game options) and TearDown puts it back,
 * so the tests do not leak into each other. A test starts effects by type number, keeps the
 * returned handle, passes times to Update and then reads the instance, its effect or the live
 * counts. The later tests cover script tokens, which are counted apart from the instances, and the
 * collision hook over ground and water.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/ObjectHandlePools.h"
#include "app/PoolLimits.h"
#include "app/ResourceArchives.h"
#include "app/StateHash.h"
#include "base/Q_PathString.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "effects/EffectInstanceManager.h"
#include "effects/engine/EffectSystem.h"
#include "main/AppBindings.h"
#include "qz/SourceDir.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_WaterList.h"
#include "tests/terrain/WaterFixture.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "world/BaseObject.h"
#include "world/Level.h"
#include "tests/tools/SampleDataSet.h"

namespace {

// Index of the effect types in both g_DatabaseTables and g_DatabaseTableLengths; the two entries
// are swapped and restored together.
constexpr uint32_t EFFECT_TYPES = 6;
// Length of both sides of the terrain, so clamped positions end at 0.01 and 63.99.
constexpr float	   WIDTH = 64.0f;

// A stand-in world object of any kind for the follow tests.
class Marker : public PositionProxy {};

} // namespace

// The manager over the sample definitions with a table of effect types like the sample's: 0 dust, 1 torch
// (fade by fog), 2 arrow trail (always shown), 3 ground ring (ground type), 4 spark light, 5 sparks
// (content-flagged), 6 to 8 plain; row 9 is absent.
class EffectInstances : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		// The random suffix keeps test runs on the same machine out of each other's copy.
		dir = std::filesystem::temp_directory_path() / ( "qz_instances_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
		// The old directory has to be read before SetWorkingDirectory changes it, because TearDown
		// returns to it.
		previous.AssignCurrentDirectory( false );
		ASSERT_TRUE( SetWorkingDirectory( EnginePathOf( dir ) ) );
		RefreshBaseDirectory();
		BindAppServices();
		types.resize( 10 );
		// The loop stops before row 9, which leaves one row inside the table's length but not
		// present, for the bad-type test.
		for ( uint32_t i = 0; i < 9; i++ ) {
			types[i].present = 1;
		}
		types[1].value3 = 1;
		types[2].value4 = 1;
		types[3].value9 = 1;
		types[5].value2 = 1;
		// Pointer and length are saved as a pair before either is overwritten. The table then
		// points straight into the vector, so types must not grow while a test runs.
		savedTypes = g_DatabaseTables[EFFECT_TYPES];
		savedLength = g_DatabaseTableLengths[EFFECT_TYPES];
		g_DatabaseTables[EFFECT_TYPES] = types.data();
		g_DatabaseTableLengths[EFFECT_TYPES] = static_cast<uint32_t>( types.size() );
		ASSERT_TRUE( terrain.CreateVertices( 2.0f, WIDTH, WIDTH ) );
		g_LevelTerrain = &terrain;
		g_GameOptions.SetMaturity( true );
		SetPoolLimits();
		ASSERT_TRUE( OpenResourceArchives() );
		g_AppServices.setUpModelManagers();
		ASSERT_TRUE( g_AppServices.initEffectInstances() );
	}
	void TearDown() override {
		g_AppServices.killModelManagers();
		g_AppServices.killEffectInstances();
		CloseResourceArchives();
		// Some tests switch this off, so it is set again here for whatever runs next in the
		// process.
		g_GameOptions.SetMaturity( true );
		g_LevelTerrain = nullptr;
		g_DatabaseTables[EFFECT_TYPES] = savedTypes;
		g_DatabaseTableLengths[EFFECT_TYPES] = savedLength;
		UnbindAppServices();
		// The process leaves the temporary directory before it is deleted, since some platforms
		// refuse to remove a current directory.
		SetWorkingDirectory( previous );
		RefreshBaseDirectory();
		RecordingRasterizerTest::TearDown();
		// With an error code, remove_all reports a failed deletion there instead of throwing out
		// of TearDown.
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}

	EffectInstanceManager &M() { return g_EffectInstanceManager; }
	// Starts a type and resolves its handle in one step; callers check for null before using the
	// result.
	EffectInstance		  *Create( int32_t type ) { return M().GetEffect( M().CreateEffect( type ) ); }

	std::filesystem::path		  dir;
	Q_PathString				  previous;
	// Backs the swapped database table, so it must outlive the tests' use of it; as a member it
	// lives until after TearDown.
	std::vector<EffectTypeRecord> types;
	DatabaseRecord				 *savedTypes = nullptr;
	uint32_t					  savedLength = 0;
	Q_Terrain					  terrain;
};

TEST_F( EffectInstances, PositionIsClampedInsideTheMapButNeverInHeight ) {
	// The margin applies inside the map too: x = 0.005 is on the terrain but still moves to 0.01,
	// and x = 67 comes back to 63.99. Height passes through, even at -100.
	struct Case {
		float x, y, z, wantX, wantY;
	} cases[] = {
		{ -5.0f, 10.0f, -100.0f, 0.01f, 10.0f },
		{ WIDTH + 3.0f, 0.0f, 7.0f, WIDTH - 0.01f, 0.01f },
		{ 20.0f, WIDTH, 0.0f, 20.0f, WIDTH - 0.01f },
		{ 0.005f, 30.0f, 3.0f, 0.01f, 30.0f },
	};
	EffectInstance *instance = Create( 0 );
	ASSERT_NE( instance, nullptr );
	for ( const Case &c : cases ) {
		instance->SetPositionXYZ( c.x, c.y, c.z );
		const Q_Vector &at = instance->GetEffect()->GetPosition();
		EXPECT_FLOAT_EQ( at.x, c.wantX ) << c.x;
		EXPECT_FLOAT_EQ( at.y, c.wantY ) << c.y;
		EXPECT_FLOAT_EQ( at.z, c.z );
		// The instance keeps a position of its own, which must hold the clamped value and not the
		// one passed in.
		EXPECT_FLOAT_EQ( instance->position.x, c.wantX );
	}
}

TEST_F( EffectInstances, ScaleTakesOnlyAPositiveZ ) {
	EffectInstance *instance = Create( 0 );
	ASSERT_NE( instance, nullptr );
	// The 5s in x and y are ignored and a z of 0 is refused, so both scales stay at 1.
	instance->SetScale( Q_Vector( 5.0f, 5.0f, 0.0f ) );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetSizeScale(), 1.0f );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetIntervalScale(), 1.0f );
	instance->SetScale( Q_Vector( 9.0f, 0.5f, 2.0f ) );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetSizeScale(), 2.0f );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetIntervalScale(), 2.0f );
	// A refused scale keeps the last accepted one, here 2, and does not fall back to 1.
	instance->SetEffectScale( -1.0f );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetSizeScale(), 2.0f );
}

// Only units resolve as follow targets: a building, or a unit gone, loses the instance at the next update.
TEST_F( EffectInstances, TargetsThatDoNotResolveReleaseTheInstance ) {
	// This handle is activated, so the building fails as a target by its kind alone.
	Marker building;
	building.InitHandle( 3, OBJECT_KIND_BUILDING );
	building.ActivateHandle();
	// The kind is right here, but the handle is never activated, which stands for a unit that is
	// gone.
	Marker goneUnit;
	goneUnit.InitHandle( 4, OBJECT_KIND_UNIT );
	for ( const BaseObject *target : { static_cast<const BaseObject *>( &building ), static_cast<const BaseObject *>( &goneUnit ) } ) {
		const uint32_t	handle = M().PlayAttachedEffect( 0, target, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Quaternion(), false );
		EffectInstance *instance = M().GetEffect( handle );
		ASSERT_NE( instance, nullptr );
		// Starting succeeds even though the target does not resolve; the instance lives, not
		// following, until Update lets it go.
		EXPECT_FALSE( instance->IsFollowing() );
		M().Update( g_GameClock.GetRenderTime() );
		EXPECT_EQ( M().GetEffect( handle ), nullptr );
	}
	EXPECT_EQ( M().GetLiveCount(), 0u );
}

TEST_F( EffectInstances, GroundSnapNeedsATarget ) {
	EffectInstance *instance = Create( 1 );
	ASSERT_NE( instance, nullptr );
	instance->SetPositionXYZ( 10.0f, 10.0f, 5.0f );
	instance->SetGroundSnap( true );
	// Without a target this still returns true and the instance is kept. The height stays at 5
	// although ground snap is on.
	EXPECT_TRUE( instance->UpdateFollow() );
	M().Update( g_GameClock.GetRenderTime() );
	EXPECT_FLOAT_EQ( instance->GetEffect()->GetPosition().z, 5.0f );
	EXPECT_EQ( M().GetLiveCount(), 1u );
}

TEST_F( EffectInstances, PoolsHoldAThousandMainAndThirtyTwoOverlayInstances ) {
	for ( uint32_t i = 0; i < EffectInstanceManager::MAIN_INSTANCES; i++ ) {
		ASSERT_NE( M().CreateEffect( 6 ), EffectInstanceManager::NONE ) << i;
	}
	EXPECT_EQ( M().CreateEffect( 6 ), EffectInstanceManager::NONE );
	// This call returns no handle, so the refusal by the full pool shows only in the unchanged
	// live count.
	M().PlayEffectAt( 6, Q_Vector( 5.0f, 5.0f, 0.0f ) );
	EXPECT_EQ( M().GetLiveCount(), EffectInstanceManager::MAIN_INSTANCES );
	// The overlay starts succeed while the main pool is full, so the two pools do not share room.
	// Of the 40 starts only the first 32 find a place.
	for ( uint32_t i = 0; i < 40; i++ ) {
		M().PlayOverlayEffectAt( 6, Q_Vector( 5.0f, 5.0f, 0.0f ) );
	}
	EXPECT_EQ( M().GetOverlayLiveCount(), EffectInstanceManager::OVERLAY_INSTANCES );
	EXPECT_TRUE( M().HasOverlayEffects() );
	M().Reset();
	EXPECT_EQ( M().GetLiveCount(), 0u );
	EXPECT_EQ( M().GetOverlayLiveCount(), 0u );
	// A start after Reset shows that the entries can be used again, not just that the counts went
	// to zero.
	EXPECT_NE( M().CreateEffect( 6 ), EffectInstanceManager::NONE );
}

TEST_F( EffectInstances, BadTypesAndStaleHandlesStartAndStopNothing ) {
	// One below the range, the absent row 9, then 10 as the first index past the table, and others
	// further out.
	for ( int32_t type : { -1, 9, 10, 328, 329, 100000 } ) {
		EXPECT_EQ( M().CreateEffect( type ), EffectInstanceManager::NONE ) << type;
		M().PlayEffectAt( type, Q_Vector( 1.0f, 1.0f, 0.0f ) );
	}
	EXPECT_EQ( M().GetLiveCount(), 0u );
	const uint32_t handle = M().CreateEffect( 0 );
	M().ReleaseEffect( handle );
	const uint32_t reused = M().CreateEffect( 0 );
	// The old handle is released a second time and killed while a newer instance is alive; neither
	// call may reach that instance, even if it took over the same slot.
	M().ReleaseEffect( handle );
	M().KillEffect( handle );
	EXPECT_NE( M().GetEffect( reused ), nullptr );
	// The last value is the live handle with its released bit set, so a matching slot alone must
	// not be enough to release it.
	for ( uint32_t bad : { 0u, 0xFFFFFFFFu, 0x12345u, reused | ObjectHandle::RELEASED_BIT } ) {
		M().ReleaseEffect( bad );
		M().ReleaseOverlayEffect( bad );
	}
	EXPECT_EQ( M().GetLiveCount(), 1u );
}

// A self-releasing effect goes in the first update after it finished; a kept one stays until released.
TEST_F( EffectInstances, SelfReleasingInstancesGoOnceFinished ) {
	const uint32_t start = g_GameClock.GetRenderTime();
	M().PlayEffectAt( 0, Q_Vector( 10.0f, 10.0f, 0.0f ) );
	// Same type and same start time as the self-releasing one, so its IsFinished tells when the
	// other has finished too.
	const uint32_t kept = M().CreateEffect( 0 );
	ASSERT_EQ( M().GetLiveCount(), 2u );
	uint32_t t = start;
	// The limit of 5000 ends the loop if the effect never finishes. The check runs before each
	// update and t has already moved on when the loop ends: if the update at start + 1000 finishes
	// the effect, t is start + 1050 and the extra update below runs at start + 1100.
	for ( ; t < start + 5000 && !M().GetEffect( kept )->IsFinished(); t += 50 ) {
		M().Update( t );
	}
	ASSERT_TRUE( M().GetEffect( kept )->IsFinished() );
	M().Update( t + 50 );
	EXPECT_EQ( M().GetLiveCount(), 1u );
	EXPECT_NE( M().GetEffect( kept ), nullptr );
}

TEST_F( EffectInstances, AlwaysShownTypesShowWithoutTheCuller ) {
	EffectInstance *plain = Create( 0 );
	EffectInstance *always = Create( 2 );
	EffectInstance *marked = Create( 0 );
	ASSERT_TRUE( plain != nullptr && always != nullptr && marked != nullptr );
	// Marks are cleared first and set before Update, which turns them into the shown state. The
	// plain and marked instances share type 0, so only the mark can make them differ.
	M().ClearVisible();
	M().MarkVisible( *marked );
	M().Update( g_GameClock.GetRenderTime() );
	EXPECT_FALSE( plain->GetEffect()->IsShown() );
	EXPECT_TRUE( always->GetEffect()->IsShown() );
	EXPECT_TRUE( marked->GetEffect()->IsShown() );
}

TEST_F( EffectInstances, GroundTypesPlayInTheGroundGroup ) {
	EffectInstance *ring = Create( 3 );
	ASSERT_NE( ring, nullptr );
	EXPECT_TRUE( ring->IsInGroundGroup() );
	EXPECT_EQ( M().GetGroundGroup().GetEffectCount(), 1u );
	// The overlay takes precedence over the ground flag: the same type started as an overlay joins
	// the overlay group, and the ground group stays at 1.
	M().PlayOverlayEffectAt( 3, Q_Vector( 1.0f, 1.0f, 0.0f ) );
	EXPECT_EQ( M().GetGroundGroup().GetEffectCount(), 1u );
	EXPECT_EQ( M().GetOverlayGroup().GetEffectCount(), 1u );
}

// One rule for every start: a content-flagged type does not start while "Maturity" is off.
TEST_F( EffectInstances, ContentFlaggedTypesFollowMaturity ) {
	Marker unit;
	for ( bool maturity : { false, true } ) {
		// Empties what the previous pass started, including the type 4 effect created after its
		// counts were taken.
		M().Reset();
		g_GameOptions.SetMaturity( maturity );
		M().CreateEffect( 5 );
		M().PlayEffectAt( 5, Q_Vector( 1.0f, 1.0f, 0.0f ) );
		M().PlayAttachedEffect( 5, &unit, Q_Vector(), Q_Quaternion(), false );
		M().PlayOverlayEffectAt( 5, Q_Vector( 1.0f, 1.0f, 0.0f ) );
		// Three of the four starts go to the main pool (created, played at a point, attached) and
		// one to the overlay pool. No update runs in between, so nothing has been released when
		// they are counted.
		EXPECT_EQ( M().GetLiveCount(), maturity ? 3u : 0u );
		EXPECT_EQ( M().GetOverlayLiveCount(), maturity ? 1u : 0u );
		EXPECT_NE( M().CreateEffect( 4 ), EffectInstanceManager::NONE );
	}
}

// The handle of a started effect resolves to its instance, so killing it stops the effect.
TEST_F( EffectInstances, KillingAnEffectStopsItAndLetsItGo ) {
	const uint32_t	handle = M().CreateEffect( 1 );
	EffectInstance *instance = M().GetEffect( handle );
	ASSERT_NE( instance, nullptr );
	// The plain number handed out by the manager is the handle's packed word; setting it gives
	// access to the slot.
	ObjectHandle h;
	h.word = handle;
	EXPECT_EQ( M().GetInstance( h.GetSlot() ), instance );
	EXPECT_EQ( GetEffectInstanceByHandle( h ), instance );
	EXPECT_FALSE( instance->IsStopped() );
	M().KillEffect( handle );
	// Killing does not remove the instance at once. It is stopped and marked self-releasing, and
	// later updates let it go when it is done.
	EXPECT_TRUE( instance->IsStopped() );
	EXPECT_TRUE( instance->IsSelfReleasing() );
	uint32_t t = g_GameClock.GetRenderTime();
	// At most 200 updates 50 apart, so an effect that never ends fails the check below instead of
	// hanging the test.
	for ( int i = 0; i < 200 && M().GetEffect( handle ) != nullptr; i++, t += 50 ) {
		M().Update( t );
	}
	EXPECT_EQ( M().GetEffect( handle ), nullptr );
	EXPECT_EQ( GetEffectInstanceByHandle( h ), nullptr );
}

// Script tokens do not depend on the local pools: a full pool still gives the next token.
TEST_F( EffectInstances, ScriptTokensSurviveAFullLocalPool ) {
	M().Reset(); // the counter of a new game: the manager's start-up keeps an earlier test's
	const uint32_t first = M().CreateScriptEffect( 6 );
	EXPECT_EQ( first, 0u );
	// Uses up the main pool, so the next script effect gets a token but no instance.
	while ( M().CreateEffect( 6 ) != EffectInstanceManager::NONE ) {
	}
	const uint32_t second = M().CreateScriptEffect( 6 );
	EXPECT_EQ( second, 1u );
	EXPECT_EQ( M().CreateScriptEffect( -1 ), 0xFFFFFFFFu );
	// Three calls but a count of 2: type -1 is refused with 0xFFFFFFFF and does not advance the
	// counter, while the start refused by the full pool does.
	EXPECT_EQ( M().GetScriptTokenCounter(), 2u );
	// Token 1 has no effect behind it, 77 was never given out and the last value is the refusal
	// itself; killing any of them must do no harm.
	M().KillScriptEffect( second );
	M().KillScriptEffect( first );
	M().KillScriptEffect( 77 );
	M().KillScriptEffect( 0xFFFFFFFFu );
	M().Reset();
	EXPECT_EQ( M().GetScriptTokenCounter(), 0u );
}

// Two machines run the same script calls; one has its main pool full and "Maturity" off, so its local starts are
// refused. The state hash (the token counter under its key) agrees after every call, and a token that started an
// effect here stops it.
TEST_F( EffectInstances, ScriptEffectsHashAlikeWhenOneMachinesPoolsAreFull ) {
	// Plays one machine: 40 script calls from a fresh manager, returning the state hash after each
	// call and the tokens received.
	const auto run = [this]( bool full ) {
		M().Reset();
		g_GameOptions.SetMaturity( !full );
		if ( full ) {
			// Type 6 is not content-flagged, so it can fill the pool even with maturity off.
			while ( M().CreateEffect( 6 ) != EffectInstanceManager::NONE ) {
			}
		}
		std::vector<uint64_t> hashes;
		std::vector<uint32_t> tokens;
		for ( int32_t call = 0; call < 40; call++ ) {
			// Every fourth call kills the token before the latest. Calls 0, 1 and 2 start types 5,
			// 6 and 5, so call 3 kills the type 6 effect of call 1, and call 7 likewise that of
			// call 5.
			if ( call % 4 == 3 ) {
				M().KillScriptEffect( tokens[tokens.size() - 2] );
			} else {
				tokens.push_back( M().CreateScriptEffect( call % 2 == 0 ? 5 : 6 ) );
			}
			hashes.push_back( g_StateHashRegistry.Compute() );
		}
		return std::make_pair( hashes, tokens );
	};
	const auto	   free = run( false );
	// Read before the second run, because that run begins with a Reset.
	const uint32_t live = M().GetLiveCount();
	const auto	   full = run( true );
	EXPECT_GT( live, 0u ) << "the machine with room started effects";
	EXPECT_EQ( full.second, free.second ) << "the same tokens";
	EXPECT_EQ( full.first, free.first ) << "the same hashes after every call";
	EXPECT_NE( free.first.front(), free.first.back() ) << "the counter is in the hash";

	M().Reset();
	g_GameOptions.SetMaturity( true );
	const uint32_t token = M().CreateScriptEffect( 6 );
	ASSERT_EQ( M().GetLiveCount(), 1u );
	// Script effects return a token and not a handle, so the instance is found by slot: the first
	// start after Reset is expected in slot 0.
	EffectInstance *instance = M().GetInstance( 0 );
	ASSERT_NE( instance, nullptr );
	EXPECT_FALSE( instance->IsStopped() );
	M().KillScriptEffect( token );
	EXPECT_TRUE( instance->IsStopped() ) << "the kill reaches the token's effect";
}

// 1000 tokens are kept: the oldest of them still stops its effect; one that started 1001 calls ago no longer
// resolves, and its entry's newer effect plays on.
TEST_F( EffectInstances, TheOldestOfAThousandScriptTokensStillKillsItsEffect ) {
	const int32_t NOTHING = 9999; // a type that starts nothing here, the counter still counts it
	// Starts one real effect and then makes calls that only use up tokens, so that the given
	// number of calls, the first included, have been made when it returns.
	const auto	  startedBehind = [this]( uint32_t calls ) {
		   M().Reset();
		   g_GameOptions.SetMaturity( true );
		   const uint32_t  token = M().CreateScriptEffect( 6 );
		   EffectInstance *instance = M().GetInstance( 0 );
		   EXPECT_NE( instance, nullptr );
		   for ( uint32_t i = 1; i < calls; i++ ) {
			   M().CreateScriptEffect( NOTHING );
		   }
		   // Still one instance, so the filler calls advanced the counter without starting
		   // anything.
		   EXPECT_EQ( M().GetLiveCount(), 1u );
		   return std::make_pair( token, instance );
	};
	// With 1000 calls the tokens are 0 to 999, and token 0 is the oldest one kept.
	auto [oldest, instance] = startedBehind( EffectInstanceManager::SCRIPT_TOKENS );
	ASSERT_NE( instance, nullptr );
	M().KillScriptEffect( oldest );
	EXPECT_TRUE( instance->IsStopped() ) << "the oldest of the tokens kept";

	// The Reset in this call empties the pools, so the instance pointer from the first half must
	// not be used after it.
	auto [stale, first] = startedBehind( EffectInstanceManager::SCRIPT_TOKENS );
	ASSERT_NE( first, nullptr );
	// This is token 1000, and 1000 % 1000 = 0 is the entry token 0 used, so the newer token
	// replaces it.
	const uint32_t	newer = M().CreateScriptEffect( 6 ); // the same entry as the stale token
	EffectInstance *playing = nullptr;
	// The slot of the newer effect is not known, so all slots are searched for the one live
	// instance that is not the first.
	for ( uint32_t i = 0; i < EffectInstanceManager::INSTANCES; i++ ) {
		EffectInstance *e = M().GetInstance( i );
		playing = e != nullptr && e != first ? e : playing;
	}
	ASSERT_NE( playing, nullptr );
	EXPECT_EQ( newer % EffectInstanceManager::SCRIPT_TOKENS, stale % EffectInstanceManager::SCRIPT_TOKENS );
	M().KillScriptEffect( stale );
	EXPECT_FALSE( playing->IsStopped() ) << "a token 1001 starts old";
	EXPECT_FALSE( first->IsStopped() );
	M().KillScriptEffect( newer );
	EXPECT_TRUE( playing->IsStopped() );
	M().Reset();
}

// The segment test over flat ground at 0 and a 16 x 16 water surface at (20, 20): ground alone, water above the
// ground, water level with it (equal distances keep the water), end points within the radius of a surface
// (fraction 1) and segments that reach nothing.
TEST_F( EffectInstances, SegmentsHitTheNearerOfGroundAndWater ) {
	ASSERT_EQ( g_EffectCollisionTest, &EffectInstanceManager::TestCollision );
	// Gives the Clear at the start of the first flood an initialised list to work on.
	g_WaterList.Init( nullptr, nullptr );
	// Replaces all water with a single surface at the given level, so no case sees the water of
	// the one before. Returns false when no node is free or the bytes do not load.
	const auto flood = []( float level ) {
		g_WaterList.Clear();
		g_WaterList.Init( nullptr, nullptr );
		WaterForm form = PlainWaterForm( 8, 8, 8, 4 );
		form.origin[0] = 20.0f;
		form.origin[1] = 20.0f;
		form.origin[2] = level;
		Q_WaterList::Node *node = g_WaterList.Take();
		return node != nullptr && LoadWaterBytes( *node->data, WaterBytes( form ) );
	};
	const int32_t ground = terrain.GetSurfaceTypeAt( 10.0f, 10.0f );
	// The reported surface is how a case tells ground from water, so the ground must not have the
	// water's type 8.
	ASSERT_NE( ground, 8 );
	// The expected height is the surface plus the radius of 0.1, but the fraction is measured to
	// the surface itself: from 4 to -4 the ground at 0 is 4 / 8 = 0.5 and water at 1 is 3 / 8 =
	// 0.375. An end at 0.05 never crosses the ground but is closer than 0.1, so it hits with
	// fraction 1. Rows without a hit leave the last three values unused.
	const struct {
		const char *name;
		float		water;
		Q_Vector	from, to;
		bool		hit;
		float		z, fraction;
		int32_t		surface;
	} cases[] = {
		{ "from equal to to, underground", 1.0f, Q_Vector( 10.0f, 10.0f, -5.0f ), Q_Vector( 10.0f, 10.0f, -5.0f ), false, 0, 0, 0 },
		{ "from equal to to, in the water", 1.0f, Q_Vector( 24.0f, 24.0f, 0.5f ), Q_Vector( 24.0f, 24.0f, 0.5f ), false, 0, 0, 0 },
		{ "through the ground", 1.0f, Q_Vector( 10.0f, 10.0f, 4.0f ), Q_Vector( 10.0f, 10.0f, -4.0f ), true, 0.1f, 0.5f, ground },
		{ "slanted through the ground", 1.0f, Q_Vector( 4.0f, 10.0f, 4.0f ), Q_Vector( 12.0f, 10.0f, -4.0f ), true, 0.1f, 0.5f, ground },
		{ "ending within the radius of the ground", 1.0f, Q_Vector( 10.0f, 10.0f, 4.0f ), Q_Vector( 10.0f, 10.0f, 0.05f ), true, 0.1f, 1.0f, ground },
		{ "above the ground", 1.0f, Q_Vector( 10.0f, 10.0f, 4.0f ), Q_Vector( 10.0f, 10.0f, 2.0f ), false, 0, 0, 0 },
		{ "water above the ground", 1.0f, Q_Vector( 24.0f, 24.0f, 4.0f ), Q_Vector( 24.0f, 24.0f, -4.0f ), true, 1.1f, 0.375f, 8 },
		{ "water level with the ground", 0.0f, Q_Vector( 24.0f, 24.0f, 4.0f ), Q_Vector( 24.0f, 24.0f, -4.0f ), true, 0.1f, 0.5f, 8 },
		{ "ending within the radius of the water", 1.0f, Q_Vector( 24.0f, 24.0f, 4.0f ), Q_Vector( 24.0f, 24.0f, 1.05f ), true, 1.1f, 1.0f, 8 },
		{ "above the water", 1.0f, Q_Vector( 24.0f, 24.0f, 4.0f ), Q_Vector( 24.0f, 24.0f, 2.0f ), false, 0, 0, 0 },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.name );
		ASSERT_TRUE( flood( c.water ) );
		Q_EffectCollisionQuery query{};
		query.radius = 0.1f;
		query.from = c.from;
		query.to = c.to;
		// Set to a value other than the water's 8, so an 8 found afterwards was written by the
		// test call.
		query.surface = -1;
		ASSERT_EQ( g_EffectCollisionTest( query ), c.hit );
		if ( !c.hit ) {
			continue;
		}
		EXPECT_NEAR( query.hitPoint.z, c.z, 1e-4f );
		EXPECT_NEAR( query.hitFraction, c.fraction, 1e-4f );
		EXPECT_EQ( query.surface, c.surface );
		// Both surfaces are flat, so the normal points straight up even for the slanted segment.
		EXPECT_NEAR( query.normal.z, 1.0f, 1e-4f );
	}
	g_WaterList.Clear();
	// The point lies off the map at x = -3 and the water is gone. The expected 1.49 is 2.0 - 0.5 -
	// 0.01, just under the bottom of the radius around the point, and not the ground's 0.
	EXPECT_NEAR( g_EffectSurfaceHeight( Q_Vector( -3.0f, 10.0f, 2.0f ), 0.5f ), 1.49f, 1e-4f );
}
