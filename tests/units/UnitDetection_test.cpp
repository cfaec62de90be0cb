/*
 * Checks the pass that marks hidden units as detected by players. The fixture sets up one detector
 * and one hidden unit. The tests then change positions, masks, owners or life state, run the pass,
 * and read the marks it leaves on the hidden unit. Most call the pass directly on the global unit
 * manager, while the last one reaches it through the global simulation step. A change to the setup
 * needs another pass before its result is checked.
 */
#include "CombatFixture.h"
#include "app/SimulationStep.h"

// A detector of player 0 with sight 10 and a hidden unit of player 1, both of class bit 0.
class DetectionFixture : public CombatFixture {
protected:
	Unit *detector = nullptr;
	Unit *hidden = nullptr;

	void SetUp() override {
		CombatFixture::SetUp();
		types[SOLDIER].field6 = 0;
		detector = Spawn( SOLDIER, 0, 20.0f, 20.0f );
		detector->SetDetectsHiddenByTechnique( true );
		hidden = Spawn( SOLDIER, 1, 30.0f, 20.0f );
		hidden->SetVisible( false );
		// The distances and masks in the tests are chosen against these two values, so setup stops
		// here if the type data behind them changes.
		ASSERT_FLOAT_EQ( detector->GetSightRadius(), 10.0f );
		ASSERT_EQ( detector->targetClassMask, 1u );
	}
};

TEST_F( DetectionFixture, DetectionByDistanceAndClassMask ) {
	struct Case {
		float	 x;
		uint32_t detectorMask;
		uint32_t targetCopy;
		bool	 expected;
	} cases[] = {
		{ 30.0f, 1u, 1u, true },	// exactly at the sight radius
		{ 30.001f, 1u, 1u, false }, // a hair beyond
		{ 21.0f, 2u, 1u, false },	// no common bit, however near
		{ 21.0f, 3u, 1u, true },
		{ 21.0f, 1u, 0u, false },
	};
	// Both units are reused for each row and the detector stays at x = 20, so x = 30 is distance
	// 10 and x = 21 is distance 1. The second row follows a detected one, so it also shows that a
	// pass removes an old mark.
	for ( const Case &c : cases ) {
		hidden->SetPositionOnGround( Q_Vector( c.x, 20.0f, 0.0f ) );
		detector->targetClassMask = c.detectorMask;
		// The last row clears only this copy and expects no detection, so the target's side of the
		// mask test comes from the copy.
		hidden->targetClassMaskCopy = c.targetCopy;
		g_UnitManager.UpdateDetection();
		EXPECT_EQ( hidden->IsDetectedByPlayer( 0 ), c.expected ) << c.x << " mask " << c.detectorMask;
		EXPECT_FALSE( hidden->IsDetectedByPlayer( 1 ) ) << "nobody detects its own";
	}
}

TEST_F( DetectionFixture, DetectionMarksTheAlliesAndLeavesOthers ) {
	hidden->SetPositionOnGround( Q_Vector( 25.0f, 20.0f, 0.0f ) );
	g_UnitManager.UpdateDetection();
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 0 ) );
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 2 ) ) << "0's ally";
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 1 ) );
	// a detecting unit of the hidden unit's own side detects nothing of it; a visible unit is no target
	Unit *visible = Spawn( SOLDIER, 1, 22.0f, 20.0f );
	g_UnitManager.UpdateDetection();
	// It stands 2 from the detector, well inside the sight of 10, so distance does not explain the
	// empty mask.
	EXPECT_EQ( visible->detectedBy, 0u );
	// dead and stored detectors do not detect
	Behaviour( detector ).dead = true;
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 0 ) );
	Behaviour( detector ).dead = false;
	g_UnitManager.StoreUnit( detector, 1 );
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 0 ) );
}

TEST_F( DetectionFixture, ABuildingDetectsOnlyWithADetectionRadius ) {
	// With the unit detector switched off, a mark for player 0 has to come from the building.
	detector->SetDetectsHiddenByTechnique( false );
	hidden->SetPositionOnGround( Q_Vector( 40.0f, 40.0f, 0.0f ) );
	FakeBuilding &b = AddCombatBuilding( 0, Q_Vector( 40.0f, 40.0f, 0.0f ), 1.0f, 1.0f );
	b.detectionMask = 1u;
	g_UnitManager.UpdateDetection();
	EXPECT_EQ( combat.buildings[0].detectionCalls, 1u );
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 0 ) ) << "radius 0: no query, even at distance 0";
	combat.buildings[0].detectionRadius = 3.0f;
	g_UnitManager.UpdateDetection();
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 0 ) );
	combat.buildings[0].view.owner = 1;
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 1 ) ) << "the hidden unit's own side";
}

TEST_F( DetectionFixture, RevealAndConcealTimesFollowTheLocalPlayerOnce ) {
	hidden->SetPositionOnGround( Q_Vector( 25.0f, 20.0f, 0.0f ) );
	// -1 differs from the game times compared below, so an untouched field can be told from a
	// written one.
	hidden->revealFadeStart = -1;
	hidden->concealFadeStart = -1;
	Step();
	const int32_t t1 = static_cast<int32_t>( g_GameClock.GetGameTime() );
	g_UnitManager.UpdateDetection();
	EXPECT_EQ( hidden->revealFadeStart, t1 );
	EXPECT_EQ( hidden->concealFadeStart, -1 );
	Step();
	g_UnitManager.UpdateDetection();
	EXPECT_EQ( hidden->revealFadeStart, t1 ) << "still detected: no new time";
	// The distance is now about 39 (25 across, 30 up), so the next pass loses the unit.
	detector->SetPositionOnGround( Q_Vector( 50.0f, 50.0f, 0.0f ) );
	Step();
	const int32_t t3 = static_cast<int32_t>( g_GameClock.GetGameTime() );
	g_UnitManager.UpdateDetection();
	EXPECT_EQ( hidden->concealFadeStart, t3 );
	// The clock has to move on before the repeated pass, or a second write would store the same
	// time and go unnoticed.
	Step();
	g_UnitManager.UpdateDetection();
	EXPECT_EQ( hidden->concealFadeStart, t3 ) << "set once";
	EXPECT_EQ( hidden->revealFadeStart, t1 );
}

TEST_F( DetectionFixture, AHiddenEnemyBecomesACandidateInTheStepItIsDetected ) {
	Unit *archer = Spawn( ARCHER, 0, 10.0f, 20.0f );
	hidden->SetPositionOnGround( Q_Vector( 16.0f, 20.0f, 0.0f ) );
	// About 31 from the hidden unit, while the archer is only 6 from it: the first search fails
	// for lack of detection.
	detector->SetPositionOnGround( Q_Vector( 40.0f, 40.0f, 0.0f ) );
	uint32_t handle = 0;
	bool	 isBuilding = false;
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( archer->FindTarget( handle, isBuilding ) );
	// the detector comes within its sight radius: the pass of this step lets the search see it
	detector->SetPositionOnGround( Q_Vector( 24.0f, 20.0f, 0.0f ) );
	g_UnitManager.UpdateDetection();
	ASSERT_TRUE( archer->FindTarget( handle, isBuilding ) );
	EXPECT_EQ( handle, hidden->GetObjectHandle().word );
}

TEST_F( DetectionFixture, ThePassRunsAtTheUnitProximitySlot ) {
	// The step object is global, so it is emptied before registering and again at the end to keep
	// the slot free for other tests.
	g_SimulationStep.Clear();
	ASSERT_TRUE( RegisterUnitDetectionStep() );
	EXPECT_FALSE( RegisterUnitDetectionStep() ) << "the slot is taken";
	hidden->SetPositionOnGround( Q_Vector( 25.0f, 20.0f, 0.0f ) );
	SimulationStepContext context = {};
	context.gameTime = 100;
	context.stepNumber = 1;
	g_SimulationStep.Run( context );
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 0 ) );
	UnregisterUnitDetectionStep();
	g_SimulationStep.Clear();
}
