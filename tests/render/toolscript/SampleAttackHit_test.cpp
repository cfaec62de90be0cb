/*
 * Plays the swordsman's attack animation against a fake game that logs the calls made to it, and
 * checks when the attack hit event runs and what it causes. The fixture builds the sample data set
 * once for the suite. For each test it loads the database, opens the archives, starts the model
 * manager and connects the script handlers to the fake game. An instance then advances through
 * Animate steps, and in the second test also through SetTransform frames. The tests find hits by
 * counting the damage lines added to the log.
 */
#include <gtest/gtest.h>

#include "tests/tools/SampleDataSet.h"
#include "FakeToolScriptGame.h"
#include "app/GameRandom.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"

#include <algorithm>
#include <cfenv>
#include <filesystem>
#include <random>
#include <string>

using tsfake::Game;
using tsfake::Object;

namespace {

namespace fs = std::filesystem;

constexpr int32_t SWORDSMAN_MODEL = 1;
constexpr int32_t SWORDSMAN_TYPE = 1;
constexpr int32_t ATTACK = 3;
constexpr int32_t RIGHT_HAND = 4;

// The sample database and the swordsman's model, with the event settings hook installed before loading,
// the real handler table and the fake game.
class SampleAttackHitTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_toolscript_sample_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}
	void SetUp() override {
		std::fegetenv( &savedFloat ); // the game's mode ends with the test
		SetFloatingPointMode();
		BuildSinCosTables();
		// Read before RegisterToolScriptCallback, so that TearDown can put back the hook that was
		// in place before the test.
		savedHook = Q_GetModelEventReadHook();
		std::string path = ( dir / "Database/Korvo.tzp" ).string();
		// The path is handed to the loader with backslashes, whatever separator the platform's
		// path type produced.
		std::replace( path.begin(), path.end(), '/', '\\' );
		Q_String database;
		database.AssignNarrow( path.c_str() );
		ASSERT_TRUE( DatLoader::Load( database ) );
		RegisterToolScriptCallback();
		const char *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		// The position in kinds is the archive index the manager receives, so the order of the
		// names matters. Entries of archives past the fourth, if there are some, stay null from
		// the member's initializer.
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) );
		ASSERT_TRUE( InitToolScriptHandlers() );
		SetToolScriptGame( &game );
		ReseedGameRandom( 5 );
	}
	// Undoes SetUp roughly backwards: the game pointer goes first, the manager is killed while its
	// archives are still open, and the floating-point environment is restored last, after the
	// remaining engine calls.
	void TearDown() override {
		SetToolScriptGame( nullptr );
		KillToolScriptHandlers();
		manager.Kill();
		CloseAllArchives();
		DatLoader::Unload();
		Q_SetModelEventReadHook( savedHook );
		std::fesetenv( &savedFloat );
	}

	std::fenv_t			 savedFloat;
	// Static because the suite-level functions that create and remove the directory are static;
	// the tests of the suite share it.
	static fs::path		 dir;
	Q_ModelEventReadHook savedHook = nullptr;
	Q_ArchiveHandle		 archives[NUM_MODEL_ARCHIVES] = {};
	// Declared before the manager, which is given their addresses, so they are destroyed after it.
	Q_Random			 random, second, visual;
	Q_ModelManager		 manager;
	Game				 game;
};

fs::path SampleAttackHitTest::dir;

TEST_F( SampleAttackHitTest, OneHitAtTheStepCoveringTheEventFromTheHand ) {
	const UnitTypeRecord *type = DatLoader::GetUnitType( SWORDSMAN_TYPE );
	ASSERT_TRUE( type->IsPresent() );
	const int32_t			weapon = type->field50;
	const WeaponTypeRecord *sword = DatLoader::GetWeaponType( weapon );
	ASSERT_TRUE( sword->IsPresent() );

	Object attacker;
	attacker.name = "swordsman";
	attacker.type = SWORDSMAN_TYPE;
	attacker.melee = weapon;
	attacker.meleeDamage = sword->field4;
	attacker.position = Q_Vector( 0.0f, 0.0f, 3.0f ); // 3 above the target: the height limit holds it at 2
	// Differs from the attacker's position in x, y and z, so the sound line checked at the end
	// shows that the hand was used and not the unit's origin.
	attacker.bones[RIGHT_HAND] = Q_Vector( 0.3f, 0.1f, 4.5f );
	attacker.suborderType = 12;
	// Equals target.handle below; the attack finds its target through this number.
	attacker.suborderTarget = 2;
	Object target;
	target.name = "target";
	target.handle = 2;
	target.targetClass = 0;
	game.Add( attacker );
	game.Add( target );
	// The unit manager's lookup of table 84: the sword's strike class against class 0.
	for ( uint32_t i = 0; i < g_DatabaseTableLengths[84]; i++ ) {
		const ImpactRecord *row = DatLoader::GetImpactRecord( static_cast<int>( i ) );
		if ( row->IsPresent() ) {
			// Keyed by strike class and target class, with the row index as the value. If two
			// present rows share a pair, the later index wins.
			game.impacts[{ row->value1, row->value2 }] = static_cast<int32_t>( i );
		}
	}

	Q_ModelInstance instance;
	ASSERT_TRUE( instance.Init( SWORDSMAN_MODEL, &manager, 0, nullptr, nullptr ) );
	instance.SetOwner( &attacker );
	const Q_Model *model = instance.GetModel();
	// Without this flag the loop would pass on a model that has no event with opcode 4.
	bool		   seen = false;
	for ( uint32_t e = 0; e < model->GetEventCount(); e++ ) {
		if ( model->GetEvent( e )->opcode == 4 ) {
			seen = true;
			EXPECT_EQ( model->GetEvent( e )->flagA, 1 ) << "full pose from table 56";
			EXPECT_EQ( model->GetEvent( e )->flagB, 0 );
		}
	}
	ASSERT_TRUE( seen );

	instance.SetAnimation( ATTACK, 0, 0, false, 0, false, false );
	const float length = instance.GetAnimationDuration( ATTACK, 0 );
	ASSERT_GT( length, 0.0f );
	std::vector<uint32_t> hitSteps;
	// The animation time at the end of the previous step, so before and after bound the stretch
	// one Animate call covers.
	float				  before = 0.0f;
	float				  coverBefore = -1.0f;
	float				  coverAfter = -1.0f;
	for ( uint32_t t = 100; t <= 1000; t += 100 ) {
		// Counted before and after Animate; a difference means this step dealt the damage.
		const size_t logged = std::count_if( game.log.begin(), game.log.end(),
											 []( const std::string &s ) { return s.rfind( "ApplyUnitDamage", 0 ) == 0; } );
		instance.Animate( t, true, false, -1 );
		const float	 after = instance.GetAnimationTime();
		const size_t now = std::count_if( game.log.begin(), game.log.end(),
										  []( const std::string &s ) { return s.rfind( "ApplyUnitDamage", 0 ) == 0; } );
		if ( now != logged ) {
			hitSteps.push_back( t );
			coverBefore = before;
			coverAfter = after;
		}
		before = after;
	}
	ASSERT_EQ( hitSteps.size(), 1u );
	// The event point 0.5 must lie after the step's start and at or before its end. A hit one step
	// early would fail the second check, one step late the first.
	EXPECT_LT( coverBefore, 0.5f );
	EXPECT_GE( coverAfter, 0.5f );
	// Height factor: the limit and the uphill percent of the sword's row (2 and 10: 1.2).
	ASSERT_EQ( sword->field22, 2.0f );
	ASSERT_EQ( sword->field23, 10 );
	// The attacker stands 3 higher, but the row's limit cuts that to 2: 1 + 2 * 10 / 100 = 1.2.
	// Without the limit it would be 1.3.
	const float factor = 1.0f + sword->field22 * static_cast<float>( sword->field23 ) / 100.0f;
	char		want[96];
	// Compared as a whole line, so the number format has to match the one the fake game logs with.
	snprintf( want, sizeof( want ), "ApplyUnitDamage swordsman target %.4g 500 w%d", sword->field4 * factor, weapon );
	EXPECT_NE( std::find( game.log.begin(), game.log.end(), want ), game.log.end() ) << want;
	// Needed beside the next check, because all_of is also true for an empty list.
	EXPECT_NE( std::find( game.bonesAsked.begin(), game.bonesAsked.end(), RIGHT_HAND ), game.bonesAsked.end() );
	EXPECT_TRUE( std::all_of( game.bonesAsked.begin(), game.bonesAsked.end(), []( int32_t b ) { return b == RIGHT_HAND; } ) );
	// The sword's impact row against class 0 plays its sound at the hand.
	EXPECT_NE( std::find( game.log.begin(), game.log.end(), "PlaySound3D 1 (0.3 0.1 4.5) 0 -1 20 40" ), game.log.end() );
	// Released before TearDown kills the manager it was initialized with.
	instance.Release();
}

} // namespace

namespace {

// rfind with position 0 can match at the very start of a line and nowhere else, so this counts
// lines that begin with the call's name.
size_t HitsIn( const std::vector<std::string> &log ) {
	return static_cast<size_t>(
		std::count_if( log.begin(), log.end(), []( const std::string &s ) { return s.rfind( "ApplyUnitDamage", 0 ) == 0; } ) );
}

// Steps of 100 ms from `from` to `to`, with frames at fps before each step (none at 0); counts the hits the
// frames made.
void RunSteps( Q_ModelInstance &instance, uint32_t from, uint32_t to, uint32_t fps, const Game &game, size_t &frameHits ) {
	// Carries over from step to step, so the frame spacing does not restart at each step.
	uint32_t frameTime = from;
	for ( uint32_t t = from + 100; t <= to; t += 100 ) {
		const size_t before = HitsIn( game.log );
		// The spacing is whole milliseconds: 60 fps gives 16, so frames at 0, 16 up to 96 precede
		// the step at 100 and the next comes at 112. At 7 fps the spacing is 142 and some steps
		// get no frame. An fps above 1000 would give a spacing of 0 and an endless loop.
		for ( ; fps > 0 && frameTime < t; frameTime += 1000u / fps ) {
			instance.SetTransform( frameTime, Q_Matrix() );
		}
		// Taken before Animate, so hits made by the step itself are not counted as frame hits.
		frameHits += HitsIn( game.log ) - before;
		instance.Animate( t, true, false, -1 );
	}
}

// With the attack hit frame-flagged by table 56, frames never run it: one hit per play, from the step,
// and the same game calls and stream draws at any frame rate.
TEST_F( SampleAttackHitTest, AFrameFlaggedAttackHitFiresOncePerPlayFromTheStepAtAnyFrameRate ) {
	Object attacker;
	attacker.name = "swordsman";
	attacker.melee = 0;
	attacker.bones[RIGHT_HAND] = Q_Vector( 0.3f, 0.1f, 1.5f );
	attacker.suborderType = 12;
	attacker.suborderTarget = 2;
	Object target;
	target.name = "target";
	target.handle = 2;
	game.Add( attacker );
	game.Add( target );
	game.impacts[{ 1, 0 }] = 2;

	NameThreeValueRecord frameHit{};
	frameHit.present = 1;
	frameHit.value1 = 4;
	frameHit.value2 = 1;
	frameHit.value3 = 1;
	// Must be in place before the managers in the loop load the model, since the flags checked
	// below come from that load.
	tsfake::Table<NameThreeValueRecord>	  settings( 56, { frameHit } );
	std::vector<std::vector<std::string>> logs;
	std::vector<Q_Random>				  streams;
	for ( uint32_t fps : { 0u, 7u, 60u, 144u } ) {
		// The same seed for each rate, so that logs and stream states can be compared between
		// rates.
		ReseedGameRandom( 5 );
		game.log.clear();
		Q_ModelManager fresh; // loads the model again, through the hook and this table
		ASSERT_TRUE( fresh.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) );
		Q_ModelInstance instance;
		ASSERT_TRUE( instance.Init( SWORDSMAN_MODEL, &fresh, 0, nullptr, nullptr ) );
		instance.SetOwner( &attacker );
		for ( uint32_t e = 0; e < instance.GetModel()->GetEventCount(); e++ ) {
			if ( instance.GetModel()->GetEvent( e )->opcode == 4 ) {
				EXPECT_EQ( instance.GetModel()->GetEvent( e )->flagB, 1 );
			}
		}
		size_t frameHits = 0;
		// The plays start at 0, 1000 and 2000, and each runs ten steps of 100 ms, which makes
		// three hits per rate in all.
		for ( uint32_t play = 0; play < 3; play++ ) {
			instance.SetAnimation( ATTACK, 0, play * 1000, false, 0, false, true );
			RunSteps( instance, play * 1000, play * 1000 + 1000, fps, game, frameHits );
		}
		EXPECT_EQ( HitsIn( game.log ), 3u ) << fps << " fps";
		EXPECT_EQ( frameHits, 0u ) << fps << " fps";
		logs.push_back( game.log );
		streams.push_back( g_RandomStreams[12] );
		instance.Release();
		fresh.Kill();
	}
	// Entry 0 is the run without frames and serves as the reference. Comparing the whole generator
	// state also catches an extra draw that leaves no trace in the log.
	for ( size_t i = 1; i < logs.size(); i++ ) {
		EXPECT_EQ( logs[i], logs[0] ) << i;
		EXPECT_EQ( memcmp( &streams[i], &streams[0], sizeof( Q_Random ) ), 0 ) << i;
	}
}

} // namespace
