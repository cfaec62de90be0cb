/*
 * Checks how a unit looks and sounds to the local player: opacity, tint, selection marker, shadow
 * decal, orientation, splashes, footsteps, terrain effects and picking. The tests set world inputs
 * such as fogLevel, fogVisible, water, dead and running, call a Unit or g_UnitManager update, and
 * read back the unit's fields or the recorded sounds, effects and splashes. Times are in
 * milliseconds and mostly passed in explicitly, so a fade can be sampled at any point. Player 0 is
 * the viewer, player 1 an enemy and player 2 an ally. The footstep tests also swap database table
 * 87 for their own rows and put the global table back afterwards.
 */
#include <cmath>

#include "PresentationFixture.h"
#include "app/StateHash.h"
#include "database/ValueRecords.h"

namespace {

class UnitPresentationTest : public PresentationFixture {
protected:
	// Being large, it also keeps start times such as LATE - 750 positive, so they cannot collide
	// with the 0 and -1 that stand for no fade.
	static constexpr uint32_t LATE = 20000; // long after any stored-mode fade-in

	Unit *Enemy() { return Create( SOLDIER, 1 ); }
	Unit *Own() { return Create( SOLDIER, 0 ); }
};

// Opacity under fog is (level - 0.3) x 2, held between 0 and 1, and applies to the enemy unit
// only. Both units are recomputed at every level, so a limit that leaked onto the viewer's own
// unit would show at once.
TEST_F( UnitPresentationTest, FogLevelsLimitTheOpacityOfUnitsOfOtherPlayers ) {
	struct Case {
		float level;
		float alpha;
	};
	const Case cases[] = {
		{ 0.2f, 0.0f },	 // below the threshold
		{ 0.3f, 0.0f },	 // at it: not drawn
		{ 0.65f, 0.7f }, // (0.65 - 0.3) x 2
		{ 0.8f, 1.0f },	 // from here on the fog no longer limits
		{ 1.0f, 1.0f },
	};
	Unit *enemy = Enemy();
	Unit *own = Own();
	for ( const Case &c : cases ) {
		fogLevel = c.level;
		enemy->ComputeModelAlpha( LATE );
		own->ComputeModelAlpha( LATE );
		EXPECT_NEAR( enemy->modelAlpha, c.alpha, 1e-5f ) << c.level;
		EXPECT_FLOAT_EQ( own->modelAlpha, 1.0f ) << "the local player's units ignore the fog";
	}
	// fogLevel is still 1.0 from the last case, so the zero alpha can only come from the
	// visibility flag.
	fogVisible = false;
	enemy->ComputeModelAlpha( LATE );
	EXPECT_EQ( enemy->modelAlpha, 0.0f );
}

// Three time-based fades run one after another on the same unit. Each must be over or reset before
// the next is measured, or its factor would mix into the next result.
TEST_F( UnitPresentationTest, CorpseSummonAndStoredFades ) {
	Unit *u = Own();
	// The corpse fade lasts 1500 ms, so a start 750 ms ago leaves 1 - 750 / 1500 = 0.5.
	u->corpseFadeStart = LATE - 750;
	u->ComputeModelAlpha( LATE );
	EXPECT_NEAR( u->modelAlpha, 0.5f, 1e-5f );
	EXPECT_FLOAT_EQ( u->fadeLimit, 1.0f ) << "the limit is 1 between frames";
	u->ComputeModelAlpha( LATE + 750 );
	EXPECT_LE( u->modelAlpha, 0.0f ) << "after 1.5 s the body is not drawn";
	// Zero turns the corpse fade off. Left running, it would hold the alpha at or below 0 in the
	// summon checks that follow.
	u->corpseFadeStart = 0;

	// The summon fade rises over 4500 ms: 2250 / 4500 = 0.5. Once it has run out, the update
	// itself sets the start back to -1.
	u->summonFadeStart = static_cast<int32_t>( LATE );
	u->ComputeModelAlpha( LATE + 2250 );
	EXPECT_NEAR( u->modelAlpha, 0.5f, 1e-5f );
	u->ComputeModelAlpha( LATE + 4600 );
	EXPECT_FLOAT_EQ( u->modelAlpha, 1.0f );
	EXPECT_EQ( u->summonFadeStart, -1 );

	// With storedTime at LATE, 250 of 1000 ms have passed and the alpha is 0.25.
	u->storedMode = 0;
	u->storedTime = LATE;
	u->ComputeModelAlpha( LATE + 250 );
	EXPECT_NEAR( u->modelAlpha, 0.25f, 1e-5f ) << "a unit back from storage fades in over a second";
}

// A hidden unit is capped at 0.5 for viewers who know of it and at 0 for the rest, and each change
// of cap is blended over 1000 ms. An ally hidden 500 ms ago is halfway from 1 to 0.5, so 0.75. A
// concealed enemy is a quarter of the way from 0.5 to 0 after 250 ms, so 0.375. A detected enemy
// being revealed climbs from 0 to 0.5 and stands at 0.25 after 500 ms.
TEST_F( UnitPresentationTest, HiddenUnitsAreCappedByWhoSeesThem ) {
	struct Case {
		const char *name;
		int32_t		player;
		bool		detected;
		int32_t		hiddenAgo;	// -1: hidden long ago
		int32_t		revealAgo;	// -1 none
		int32_t		concealAgo; // -1 none
		float		cap;
	};
	const Case cases[] = {
		{ "own, hidden long ago", 0, false, -1, -1, -1, 0.5f },
		{ "ally, just hidden", 2, false, 500, -1, -1, 0.75f },
		{ "enemy detected for good", 1, true, -1, -1, -1, 0.5f },
		{ "enemy being revealed", 1, true, -1, 500, -1, 0.25f },
		{ "enemy undetected", 1, false, -1, -1, -1, 0.0f },
		{ "enemy being concealed", 1, false, -1, -1, 250, 0.375f },
		{ "enemy just made invisible", 1, false, 250, -1, -1, 0.75f },
	};
	for ( const Case &c : cases ) {
		Unit *u = Create( SOLDIER, c.player );
		u->visible = 0;
		// The value 1 makes the unit detected for viewer 0. It matters only for the enemy rows,
		// since own and allied units get the 0.5 cap without detection.
		u->detectedBy = c.detected ? static_cast<uint16_t>( 1u ) : static_cast<uint16_t>( 0u );
		u->hiddenSince = c.hiddenAgo == -1 ? -1 : static_cast<int32_t>( LATE ) - c.hiddenAgo;
		u->revealFadeStart = c.revealAgo == -1 ? -1 : static_cast<int32_t>( LATE ) - c.revealAgo;
		u->concealFadeStart = c.concealAgo == -1 ? -1 : static_cast<int32_t>( LATE ) - c.concealAgo;
		u->ComputeModelAlpha( LATE );
		EXPECT_NEAR( u->modelAlpha, c.cap, 1e-5f ) << c.name;
		// 2000 ms is past the end of every fade in the table, so the update must have cleared both
		// start times. Rows without a fade must stay at -1.
		u->ComputeModelAlpha( LATE + 2000 );
		EXPECT_EQ( u->revealFadeStart, -1 ) << c.name << ": a fade that ran out is over";
		EXPECT_EQ( u->concealFadeStart, -1 ) << c.name;
	}
}

TEST_F( UnitPresentationTest, SelectionMarkersFadeAtTheFrameStepAndStopAtTheirCaps ) {
	Unit *selected = Own();
	Unit *highlighted = Own();
	selected->isSelected = 1;
	highlighted->isHighlighted = 1;
	// The first frame gives the second one a previous time to measure from. The step is the
	// elapsed time x 4 per second: 125 ms gives 0.5 and 50 ms gives 0.2.
	g_UnitManager.RenderUpdate( 1000 );
	g_UnitManager.RenderUpdate( 1125 );
	EXPECT_FLOAT_EQ( g_UnitManager.GetFadeStep(), 0.5f ) << "125 ms after the last frame";
	EXPECT_FLOAT_EQ( selected->selectionAlpha, 0.75f ) << "selected stops at 0.75";
	EXPECT_FLOAT_EQ( highlighted->selectionAlpha, 1.0f ) << "highlighted stops at 1.0";
	fogVisible = false;
	// The marker drops by one step from its cap, 0.75 - 0.2 = 0.55, while modelAlpha falls to 0
	// without any fade.
	g_UnitManager.RenderUpdate( 1175 ); // step 0.2
	EXPECT_NEAR( selected->selectionAlpha, 0.55f, 1e-5f ) << "an unseen unit's marker fades out";
	EXPECT_EQ( selected->modelAlpha, 0.0f ) << "and the unit is not drawn in the same frame";
}

TEST_F( UnitPresentationTest, TheShadowDecalFollowsTheDrawnUnit ) {
	struct Decal {
		bool	 visible = false;
		Q_Vector at;
		float	 alpha = -1.0f;
		uint32_t updates = 0;
	};
	// The callbacks are lambdas without captures, so they can reach only static locals. Statics
	// outlive a run of the test, hence the explicit reset before use.
	static Decal   s_Decal;
	static int32_t s_State;
	s_Decal = Decal();
	s_State = -1;
	g_UnitPresentation.updateDecal = []( uint32_t, bool visible, const Q_Vector &at, float, float alpha ) {
		s_Decal.visible = visible;
		s_Decal.at = at;
		s_Decal.alpha = alpha;
		s_Decal.updates++;
		return true;
	};
	g_UnitServices.getState = []( const Unit * ) { return s_State; };
	Unit *u = Create( SOLDIER, 1, 20.0f, 30.0f );
	u->shadowDecal = 5;
	u->UpdateRender( LATE );
	EXPECT_TRUE( s_Decal.visible );
	EXPECT_FLOAT_EQ( s_Decal.alpha, 1.0f );
	EXPECT_FLOAT_EQ( s_Decal.at.x, 20.0f );
	EXPECT_FLOAT_EQ( s_Decal.at.y, 30.0f );
	s_State = 10; // hidden in a building
	u->UpdateRender( LATE + 20 );
	EXPECT_FALSE( s_Decal.visible );
	EXPECT_EQ( s_Decal.alpha, 0.0f );
	s_State = -1;
	fogVisible = false;
	u->UpdateRender( LATE + 40 );
	EXPECT_FALSE( s_Decal.visible ) << "an unseen unit's decal is hidden in the same frame";
	EXPECT_EQ( u->modelAlpha, 0.0f );
	// One decal update per UpdateRender call, including the two that hide it.
	EXPECT_EQ( s_Decal.updates, 3u );
}

// Render orientation is a slerp from the previous to the current step's orientation, with the
// share equal to the time since the step divided by 100 ms and clamped to 0..1. At 1050 the share
// is 0.5; at 950 it is 0 and at 1150 it is 1. The cases jump back and forth in time, so the result
// must not depend on the frame before.
TEST_F( UnitPresentationTest, OrientationIsInterpolatedBetweenStepsAndClamped ) {
	StepClockTo( 1000 );
	Unit *u = Own();
	u->previousOrientation = Q_Quaternion();
	Q_Quaternion turned;
	turned.SetYawPitch( 1.5707964f, 0.0f );
	u->orientation = turned;
	struct Case {
		int32_t after;
		float	share;
	};
	const Case cases[] = { { 150, 1.0f }, { -50, 0.0f }, { 50, 0.5f }, { 100, 1.0f } };
	for ( const Case &c : cases ) {
		u->UpdateRender( static_cast<uint32_t>( 1000 + c.after ) );
		Q_Quaternion expected;
		expected.Slerp( Q_Quaternion(), turned, c.share );
		EXPECT_NEAR( u->renderOrientation.w, expected.w, 1e-4f ) << c.after;
		EXPECT_NEAR( u->renderOrientation.z, expected.z, 1e-4f ) << c.after;
	}
}

// Intensity follows a triangle in each period: 1 at the ends and 1 - depth in the middle. With a
// period of 1000 and a depth of 0.6, 250 ms gives 1 - 0.6 x 0.5 = 0.7 and 500 ms gives 0.4. Two
// periods end at 2000, which still counts as flashing; 2001 does not.
TEST_F( UnitPresentationTest, FlashFallsAndRisesOverEachPeriodAndEnds ) {
	// StartFlash takes no start time; it begins at the step clock, so the samples below are
	// offsets from 3000.
	StepClockTo( 3000 );
	Unit *u = Own();
	u->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 2, 0.6f );
	struct Case {
		uint32_t after;
		float	 intensity;
		bool	 flashing;
	};
	const Case cases[] = {
		{ 0, 1.0f, true },
		{ 250, 0.7f, true },
		{ 500, 0.4f, true },
		{ 1000, 1.0f, true },
		{ 1500, 0.4f, true },
		{ 2000, 1.0f, true },
		{ 2001, 1.0f, false },
		{ 2500, 1.0f, false },
	};
	for ( const Case &c : cases ) {
		u->UpdateFlash( 3000 + c.after );
		EXPECT_NEAR( u->flashIntensity, c.intensity, 1e-4f ) << c.after;
		EXPECT_EQ( u->IsFlashing(), c.flashing ) << c.after;
	}
	// The flash colour is red with a green part of 0, so a green part of 1 shows that the default
	// is back.
	EXPECT_EQ( u->GetFlashColor().g, 1.0f ) << "the default colour once the flash ended";

	// The step clock has not moved, so this flash also starts at 3000 and 3500 is its lowest
	// point. A depth of 0.95 would leave 0.05, which the floor raises to 0.1.
	u->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 1, 0.95f );
	u->UpdateFlash( 3500 );
	EXPECT_NEAR( u->flashIntensity, 0.1f, 1e-4f ) << "a deep flash keeps 0.1";
	EXPECT_NEAR( u->GetFlashColor().g, 0.0f, 1e-6f );
	u->modelAlpha = 0.8f;
	EXPECT_NEAR( u->GetModelColor( 3500 ).a, 0.1f, 1e-4f ) << "the living unit's alpha is the lower of both";
}

TEST_F( UnitPresentationTest, BodiesDarkenToHalfOverThreeSeconds ) {
	Unit *u = Own();
	u->modelAlpha = 0.9f;
	dead.push_back( u->GetSlot() );
	stateEntered = 10000;
	struct Case {
		uint32_t after;
		float	 grey;
		float	 alpha;
	};
	const Case cases[] = { { 0, 1.0f, 0.9f }, { 1500, 0.75f, 0.9f }, { 3000, 0.5f, 0.9f }, { 9000, 0.5f, 0.9f } };
	for ( const Case &c : cases ) {
		const UnitColor colour = u->GetModelColor( 10000 + c.after );
		EXPECT_NEAR( colour.r, c.grey, 1e-5f ) << c.after;
		EXPECT_NEAR( colour.b, c.grey, 1e-5f ) << c.after;
		EXPECT_NEAR( colour.a, c.alpha, 1e-5f ) << c.after;
	}
	// The sample at 10100 lies before this fade start, and only 100 ms of darkening would give
	// about 0.98. A corpse fade that is merely set therefore already forces 0.5.
	u->corpseFadeStart = 10500;
	EXPECT_NEAR( u->GetModelColor( 10100 ).r, 0.5f, 1e-5f ) << "a fading corpse is half dark at once";
}

// A moving unit makes a splash of strength 0.3 and a standing one 0.15. Any one of dry ground, an
// obstacle underfoot, death or fog suppresses it, and each of these rows changes just that one
// input from the wading row.
TEST_F( UnitPresentationTest, SplashesNeedVisibleWaterUnderALivingUnitOffObstacles ) {
	struct Case {
		const char *name;
		float		depth;
		bool		moving;
		bool		onObstacle;
		bool		isDead;
		bool		seen;
		float		strength; // 0: none
	};
	const Case cases[] = {
		{ "wading", 0.5f, true, false, false, true, 0.3f },
		{ "standing", 0.5f, false, false, false, true, 0.15f },
		{ "dry", 0.0f, true, false, false, true, 0.0f },
		{ "on a bridge above water", 0.5f, true, true, false, true, 0.0f },
		{ "dead", 0.5f, true, false, true, true, 0.0f },
		{ "unseen", 0.5f, true, false, false, false, 0.0f },
	};
	for ( const Case &c : cases ) {
		Unit *u = Own();
		water = c.depth;
		fogVisible = c.seen;
		u->SetMoving( c.moving );
		u->pathRequest.onObstacle = c.onObstacle;
		dead.clear();
		if ( c.isDead ) {
			dead.push_back( u->GetSlot() );
		}
		splashes.clear();
		u->UpdateSplash();
		if ( c.strength == 0.0f ) {
			EXPECT_TRUE( splashes.empty() ) << c.name;
		} else {
			// The assertion ends the test when nothing was recorded, so the next line never
			// indexes an empty list.
			ASSERT_EQ( splashes.size(), 1u ) << c.name;
			EXPECT_FLOAT_EQ( splashes[0], c.strength ) << c.name;
		}
	}
}

// Footstep rows of table 87 for the soldier: grass (surface 0) and water (surface 3).
class FootstepTest : public UnitPresentationTest {
protected:
	ElevenValueRecord rows[29] = {};
	DatabaseRecord	 *savedRows = nullptr;
	uint32_t		  savedCount = 0;

	void SetUp() override {
		UnitPresentationTest::SetUp();
		for ( ElevenValueRecord &r : rows ) {
			r.present = 0;
		}
		Row( 0, SOLDIER, 0, 10, 11, 12, 100, 101 ); // grass
		Row( 1, SOLDIER, 3, 20, 21, 22, 200, 201 ); // water
		savedRows = g_DatabaseTables[87];
		savedCount = g_DatabaseTableLengths[87];
		g_DatabaseTables[87] = rows;
		g_DatabaseTableLengths[87] = 29;
		// The lookup tables are built from table 87, so this has to come after the rows are
		// swapped in.
		g_UnitManager.BuildSoundAndEffectTables();
	}
	void TearDown() override {
		// The rows are a member of the fixture and die with it, so the global pointer must not
		// keep pointing at them.
		g_DatabaseTables[87] = savedRows;
		g_DatabaseTableLengths[87] = savedCount;
		UnitPresentationTest::TearDown();
	}
	// Fills one row: unit type, surface, then the effects for idle, order and run, then the
	// walking and running sounds. The last four columns are set to -1.
	void Row( int32_t i, int32_t type, int32_t s, int32_t idle, int32_t order, int32_t run, int32_t walkSound,
			  int32_t runSound ) {
		ElevenValueRecord &r = rows[i];
		r.present = 1;
		r.value1 = type;
		r.value2 = s;
		r.value3 = idle;
		r.value4 = order;
		r.value5 = run;
		r.value6 = walkSound;
		r.value7 = runSound;
		for ( int32_t *v : { &r.value8, &r.value9, &r.value10, &r.value11 } ) {
			*v = -1;
		}
	}
	// Gives the id of the first sound still playing, or -1. Ended sounds stay in the list, so its
	// size counts starts rather than sounds being heard.
	int32_t PlayingSound() const {
		for ( const Sound &s : sounds ) {
			if ( s.playing ) {
				return s.id;
			}
		}
		return -1;
	}
};

// Water sounds need enough depth: 0.1 still gives the grass sound 100, while 0.5 gives 200.
// Standing on an obstacle ignores the water below, and a unit that does not move has no footstep,
// reported as -1.
TEST_F( FootstepTest, FootstepsFollowTheGaitAndTheGround ) {
	struct Case {
		const char *name;
		bool		moving;
		bool		run;
		float		depth;
		bool		onObstacle;
		int32_t		sound;
	};
	const Case cases[] = {
		{ "standing", false, false, 0.0f, false, -1 },
		{ "walking on grass", true, false, 0.0f, false, 100 },
		{ "running on grass", true, true, 0.0f, false, 101 },
		{ "walking in shallow water", true, false, 0.1f, false, 100 },
		{ "walking in deep water", true, false, 0.5f, false, 200 },
		{ "running in deep water", true, true, 0.5f, false, 201 },
		{ "on an obstacle top above deep water", true, false, 0.5f, true, 100 },
	};
	Unit *u = Own();
	for ( const Case &c : cases ) {
		u->SetMoving( c.moving );
		running.clear();
		if ( c.run ) {
			running.push_back( u->GetSlot() );
		}
		water = c.depth;
		u->pathRequest.onObstacle = c.onObstacle;
		EXPECT_EQ( u->GetFootstepSound(), c.sound ) << c.name;
	}
}

TEST_F( FootstepTest, AStoppedUnitFadesItsFootstepAndAnEndedOneStartsAgain ) {
	Unit *u = Own();
	u->SetMoving( true );
	u->UpdateSounds();
	ASSERT_EQ( sounds.size(), 1u );
	EXPECT_EQ( PlayingSound(), 100 );
	EXPECT_FLOAT_EQ( sounds[0].fade, 0.5f );
	u->UpdateSounds();
	EXPECT_EQ( sounds.size(), 1u ) << "the same sound keeps playing";

	// The unit still holds the handle and id of this sound, so UpdateSounds has to notice that it
	// stopped playing; comparing ids alone would leave the unit silent.
	sounds[0].playing = false; // ended by itself
	u->UpdateSounds();
	ASSERT_EQ( sounds.size(), 2u ) << "started again in the next step";
	EXPECT_EQ( PlayingSound(), 100 );

	u->SetMoving( false );
	u->UpdateSounds();
	EXPECT_EQ( PlayingSound(), -1 );
	EXPECT_EQ( sounds[1].stoppedWithFade, 6u ) << "stopped with a fade of 0.5";
	EXPECT_EQ( u->surfaceSound, 0u );
	EXPECT_EQ( u->surfaceSoundId, -1 );
}

// The effect is chosen from the row of the current surface, with running taking precedence over an
// order and an order over idle. A killed effect becomes -1 in its place in the list, so the size
// still counts every effect created.
TEST_F( FootstepTest, TheTerrainEffectFollowsIdleOrderAndRun ) {
	Unit		  *u = Own();
	int32_t		   order = 0;
	static int32_t s_Order;
	s_Order = 0;
	g_UnitServices.getOrderType = []( const Unit * ) { return s_Order; };
	g_UnitServices.getSuborderType = []( const Unit * ) { return -1; };
	u->UpdateTerrainEffect();
	ASSERT_EQ( effects.size(), 1u );
	EXPECT_EQ( effects[0], 10 ) << "idle";
	u->UpdateTerrainEffect();
	EXPECT_EQ( effects.size(), 1u ) << "the same effect is kept";
	s_Order = 3;
	u->UpdateTerrainEffect();
	ASSERT_EQ( effects.size(), 2u );
	EXPECT_EQ( effects[0], -1 ) << "the old one is killed";
	EXPECT_EQ( effects[1], 11 ) << "an order under way (a missing suborder counts)";
	running.push_back( u->GetSlot() );
	u->UpdateTerrainEffect();
	EXPECT_EQ( effects.back(), 12 ) << "running";
	// With no row for the surface, the running effect is killed and no other replaces it, so the
	// last entry reads -1 and the unit's handle is cleared.
	surface = 5; // no row
	u->UpdateTerrainEffect();
	EXPECT_EQ( effects.back(), -1 );
	EXPECT_EQ( u->terrainEffect, Unit::NO_HANDLE );
	(void)order;
}

// Hashes the unit before and after four render frames. The render slide moves renderPosition but
// must leave position and everything else in the hash alone, since frame times must not influence
// the simulation.
TEST_F( UnitPresentationTest, TheRenderUpdateChangesNoSimulationState ) {
	StepClockTo( 500 );
	Unit *u = Own();
	u->slideDisplacement.renderRemaining = Q_Vector( -5.0f, 0.0f, 0.0f );
	u->slideDisplacement.renderDuration = 300;
	u->slideDisplacement.renderLastUpdate = 500;
	u->pathRequest.onObstacle = false;
	const Q_Vector before = u->position;
	StateHash	   hash;
	u->AddStateToHash( hash );
	const uint64_t simulation = hash.Get();
	for ( uint32_t t : { 530u, 565u, 599u, 640u } ) {
		u->UpdateRender( t );
	}
	StateHash after;
	u->AddStateToHash( after );
	EXPECT_EQ( after.Get(), simulation );
	EXPECT_EQ( u->position.x, before.x );
	EXPECT_LT( u->renderPosition.x, before.x ) << "the render copy slid";
}

// Picking combines several conditions. Hiding blocks a viewer who neither owns nor detects the
// unit, while death blocks even the owner and fog blocks even a detected enemy.
TEST_F( UnitPresentationTest, PickingNeedsALivingVisibleUnitTheViewerMayKnowOf ) {
	Unit *own = Own();
	Unit *enemy = Enemy();
	EXPECT_TRUE( own->IsPickableBy( 0 ) );
	EXPECT_TRUE( enemy->IsPickableBy( 0 ) );
	enemy->visible = 0;
	EXPECT_FALSE( enemy->IsPickableBy( 0 ) ) << "hidden and undetected";
	enemy->detectedBy = 1;
	EXPECT_TRUE( enemy->IsPickableBy( 0 ) );
	own->visible = 0;
	EXPECT_TRUE( own->IsPickableBy( 0 ) ) << "the owner knows its hidden units";
	dead.push_back( own->GetSlot() );
	EXPECT_FALSE( own->IsPickableBy( 0 ) );
	own->isAmbient = 1;
	fogVisible = false;
	EXPECT_FALSE( enemy->IsPickableBy( 0 ) );
}

TEST_F( UnitPresentationTest, ReleaseStopsSoundsAndEffectsAndLeavesTheSelection ) {
	Unit *u = Own();
	u->surfaceSound = g_UnitPresentation.playSound3D( 7, u->position, 0.5f, -1.0f, 20.0f, 40.0f );
	u->terrainEffect = g_UnitPresentation.createEffect( 4, u, 0 );
	u->isHighlighted = 1;
	g_UnitManager.SelectAllArmy();
	ASSERT_EQ( u->isSelected, 1 );
	g_UnitManager.DeleteUnit( u );
	EXPECT_FALSE( sounds[0].playing );
	EXPECT_EQ( effects[0], -1 );
	EXPECT_EQ( u->isSelected, 0 );
	EXPECT_EQ( u->isHighlighted, 0 );
	// Emptying the queue first makes the count below cover only what the second SelectAllArmy
	// issues.
	g_GameCommandQueue.Reset();
	g_UnitManager.SelectAllArmy();
	EXPECT_EQ( CountCommands( CMD_CLEAR_UNIT_SELECTION ), 0u ) << "the deleted unit left the local selection";
}

} // namespace
