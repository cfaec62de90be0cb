/*
 * Exercises the unit manager's picking and its drawing through the presentation hooks. The picking
 * tests put plain geometry and scripted keys behind those hooks, send clicks, drags and highlight
 * queries, then read the flags on the units and the commands left in the queue. The drawing tests
 * load sample models on a recording graphics backend, let RenderUpdate assign units to passes, and
 * count the indexed draws that each DrawPass issues. Both fixtures change global managers and
 * hooks, so the order of setup and teardown matters.
 */
#include <algorithm>
#include <filesystem>
#include <random>

#include "../render/RasterizerFixture.h"
#include "PresentationFixture.h"
#include "app/TurnController.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_BitArray.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_List.h"
#include "base/Q_Random.h"
#include "base/Q_Ray.h"
#include "qz/SourceDir.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "world/WorldModelInstance.h"
#include "tests/tools/SampleDataSet.h"

namespace {

namespace fs = std::filesystem;

// Picking: the screen rectangle holds the units whose (x, y) lies in it; rays hit the sphere around a unit.
class UnitPickingTest : public PresentationFixture {
protected:
	void SetUp() override {
		PresentationFixture::SetUp();
		// Units on an edge count as inside, but the test needs x0 <= x1 and y0 <= y1. With corners
		// 100, 100, 0, 0 passed on unsorted nothing would match, so the reversed drags below also
		// prove that the manager orders its corners before asking.
		g_UnitPresentation.isUnitInScreenRect = []( const Unit *u, float x0, float y0, float x1, float y1 ) {
			return u->position.x >= x0 && u->position.x <= x1 && u->position.y >= y0 && u->position.y <= y1;
		};
		// The hooks are lambdas without captures, so the key state reaches them through static
		// members.
		g_UnitPresentation.getModifierKeys = []() { return s_Keys; };
		g_UnitPresentation.isKeyDown = []( int32_t code ) { return s_Shift && ( code == 42 || code == 54 ); };
		// Statics outlive the fixture object, and TypeAndArmySelections ends with s_Keys still
		// set; without this reset the next test would start with a modifier held.
		s_Keys = 0;
		s_Shift = false;
	}
	// A row of units of player along x from x0, three units apart.
	std::vector<Unit *> Row( int32_t type, int32_t player, uint32_t count, float x0, float y ) {
		std::vector<Unit *> out;
		for ( uint32_t i = 0; i < count; i++ ) {
			// Five units from x0 = 10 stand at 10, 13, 16, 19 and 22; the click coordinates in the
			// tests rely on this spacing.
			out.push_back( Create( type, player, x0 + 3.0f * static_cast<float>( i ), y ) );
		}
		return out;
	}
	// The ray starts at height 50 and points straight down, so among units at the same x and y the
	// one with the greatest z is nearest the eye.
	static Q_Ray Down( float x, float y ) {
		Q_Ray r;
		r.origin = Q_Vector( x, y, 50.0f );
		r.direction = Q_Vector( 0.0f, 0.0f, -1.0f );
		return r;
	}
	// Sums the flags instead of testing them, so the result is a count only while isSelected holds
	// 0 or 1.
	static uint32_t Selected( const std::vector<Unit *> &units ) {
		uint32_t n = 0;
		for ( const Unit *u : units ) {
			n += u->isSelected;
		}
		return n;
	}

	static uint32_t s_Keys;
	static bool		s_Shift;
};

uint32_t UnitPickingTest::s_Keys = 0;
bool	 UnitPickingTest::s_Shift = false;

TEST_F( UnitPickingTest, DragsOfFewUnitsSendOneCommandEachAndLargerOnesOneBitCommand ) {
	const std::vector<Unit *> five = Row( SOLDIER, 0, 5, 10.0f, 10.0f );
	g_UnitManager.DragSelect( 0.0f, 0.0f, 100.0f, 100.0f, false );
	EXPECT_EQ( CountCommands( CMD_SELECT_UNIT ), 5u );
	EXPECT_EQ( CountCommands( CMD_SELECT_UNIT_SET ), 0u );
	EXPECT_EQ( Selected( five ), 5u );

	// Drops the five single commands, so the checks below see the second drag alone.
	g_GameCommandQueue.Reset();
	// A sixth unit, clear of the row that ends at x = 22, takes the box from five units, still
	// announced singly, to six, which go out as bits.
	const std::vector<Unit *> more = Row( SOLDIER, 0, 1, 30.0f, 10.0f );
	g_UnitManager.DragSelect( 100.0f, 100.0f, 0.0f, 0.0f, true ); // corners in any order
	const std::vector<Command> commands = QueuedCommands();
	uint32_t				   sets = 0;
	for ( const Command &c : commands ) {
		EXPECT_NE( c.id, CMD_SELECT_UNIT );
		if ( c.id != CMD_SELECT_UNIT_SET ) {
			continue;
		}
		sets++;
		// The key is stored low byte first in bytes 4 to 7, and the bit array follows from byte 8.
		// The top byte is widened before its shift because a promoted int would overflow into the
		// sign bit from 0x80 up.
		const uint32_t key = c.bytes[4] | ( c.bytes[5] << 8 ) | ( c.bytes[6] << 16 ) | ( static_cast<uint32_t>( c.bytes[7] ) << 24 );
		EXPECT_EQ( key, g_TurnController.GetTurnNumber() + 1 ) << "keyed with the turn number + 1";
		Q_BitArray bits;
		uint32_t   used = 0;
		ASSERT_TRUE( bits.ReadFromMemory( c.bytes.data() + 8, static_cast<uint32_t>( c.bytes.size() - 8 ), &used ) );
		// The snapshot is taken under the key that the command carries, before DecodeSelection is
		// given that same key to turn the bits back into units.
		g_UnitManager.TakeSelectionSnapshots( key );
		Q_List<Unit> decoded;
		g_UnitManager.DecodeSelection( 0, key, bits, decoded );
		EXPECT_EQ( decoded.GetCount(), 6u ) << "the bits name the six dragged units";
	}
	// Without this count a queue holding no bit command would pass, since the checks inside the
	// loop would be skipped.
	EXPECT_EQ( sets, 1u );
}

TEST_F( UnitPickingTest, ADragWhoseBitsExceedACommandIsAnnouncedUnitByUnit ) {
	// These fill a grid 30 wide and 11 deep, x 200 to 229 and y 200 to 210. They lie outside the
	// drag box and serve only to make the bit array longer.
	for ( uint32_t i = 0; i < 330; i++ ) {
		Create( SOLDIER, 0, 200.0f + static_cast<float>( i % 30 ), 200.0f + static_cast<float>( i / 30 ) );
	}
	// Seven is more than five, so by count alone this drag would go out as one bit command.
	const std::vector<Unit *> dragged = Row( SOLDIER, 0, 7, 10.0f, 10.0f );
	g_UnitManager.DragSelect( 0.0f, 0.0f, 100.0f, 100.0f, false );
	EXPECT_EQ( Selected( dragged ), 7u );
	EXPECT_EQ( CountCommands( CMD_SELECT_UNIT_SET ), 0u ) << "336 bits do not fit a command";
	EXPECT_EQ( CountCommands( CMD_SELECT_UNIT ), 7u ) << "so no dragged unit goes unannounced";
}

TEST_F( UnitPickingTest, AShiftDragKeepsTheClassOfTheSelection ) {
	const std::vector<Unit *> own = Row( SOLDIER, 0, 3, 10.0f, 10.0f );
	const std::vector<Unit *> enemies = Row( SOLDIER, 1, 3, 10.0f, 20.0f );
	// The clicked enemy sets the class of the selection that the shift drag must keep.
	g_UnitManager.ClickSelect( Down( enemies[0]->position.x, enemies[0]->position.y ) );
	ASSERT_EQ( enemies[0]->isSelected, 1 );
	// Shift is read through isKeyDown, not getModifierKeys. Both drags use the same box, which
	// holds all six units, and the same last argument.
	s_Shift = true;
	g_UnitManager.DragSelect( 0.0f, 0.0f, 100.0f, 100.0f, false );
	EXPECT_EQ( Selected( own ), 0u ) << "own units are not of the enemy class";
	EXPECT_EQ( Selected( enemies ), 3u );

	s_Shift = false;
	g_UnitManager.DragSelect( 0.0f, 0.0f, 100.0f, 100.0f, false );
	EXPECT_EQ( Selected( own ), 3u ) << "without shift own units take precedence";
	EXPECT_EQ( Selected( enemies ), 0u );
}

// Own before enemy before allied, whatever the list order; only own boxes go out as one bit command.
TEST_F( UnitPickingTest, ABoxKeepsOneCategoryByPrecedenceAndAnnouncesForeignUnitsOneByOne ) {
	struct Case {
		const char *name;
		int32_t		firstPlayer, secondPlayer;
		uint32_t	firstCount, secondCount;
		uint32_t	firstKept, secondKept, addCommands, setCommands;
	};
	// Player 0 is the local side, 1 an enemy and 2 an ally. In the second row two allies and three
	// enemies share the box: the enemies win, so three stay selected and three add commands go
	// out. The last row has six units like the two before it, yet sends one bit command because
	// they are own units.
	const Case cases[] = {
		{ "enemy listed before own: own", 1, 0, 2, 2, 0, 2, 2, 0 },
		{ "allied listed before enemy: enemy", 2, 1, 2, 3, 0, 3, 3, 0 },
		{ "six enemies: six add commands", 1, 1, 6, 0, 6, 0, 6, 0 },
		{ "six allies: six add commands", 2, 2, 3, 3, 3, 3, 6, 0 },
		{ "six own: one bit command", 0, 0, 3, 3, 3, 3, 0, 1 },
	};
	float y = 10.0f;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const std::vector<Unit *> first = Row( SOLDIER, c.firstPlayer, c.firstCount, 10.0f, y );
		const std::vector<Unit *> second = Row( SOLDIER, c.secondPlayer, c.secondCount, 10.0f, y + 10.0f );
		g_GameCommandQueue.Reset();
		// The box runs from y - 1 to y + 11 and takes in both rows, at y and y + 10.
		g_UnitManager.DragSelect( 0.0f, y - 1.0f, 100.0f, y + 11.0f, false );
		EXPECT_EQ( Selected( first ), c.firstKept );
		EXPECT_EQ( Selected( second ), c.secondKept );
		EXPECT_EQ( CountCommands( CMD_SELECT_UNIT ), c.addCommands );
		EXPECT_EQ( CountCommands( CMD_SELECT_UNIT_SET ), c.setCommands );
		// Units of earlier cases stay on the map. The next case starts at y = 60 with a box from
		// 59 to 71, clear of the rows left at 10 and 20.
		y += 50.0f;
	}
}

TEST_F( UnitPickingTest, ClicksToggleUnitsAndBareGroundClearsTheSelection ) {
	const std::vector<Unit *> own = Row( SOLDIER, 0, 3, 10.0f, 10.0f );
	// The row stands at 10, 13 and 16, so this ray hits the middle unit.
	g_UnitManager.ClickSelect( Down( 13.0f, 10.0f ) );
	EXPECT_EQ( own[1]->isSelected, 1 );
	EXPECT_EQ( Selected( own ), 1u );
	s_Keys = 0x4; // add
	g_UnitManager.ClickSelect( Down( 16.0f, 10.0f ) );
	EXPECT_EQ( Selected( own ), 2u );
	g_UnitManager.ClickSelect( Down( 16.0f, 10.0f ) );
	EXPECT_EQ( own[2]->isSelected, 0 ) << "a selected unit clicked again leaves the selection";
	s_Keys = 0;
	// Emptied here so that the single clear command counted below can only come from the click on
	// bare ground.
	g_GameCommandQueue.Reset();
	g_UnitManager.ClickSelect( Down( 60.0f, 60.0f ) );
	EXPECT_EQ( Selected( own ), 0u );
	EXPECT_EQ( CountCommands( CMD_CLEAR_UNIT_SELECTION ), 1u );
	EXPECT_EQ( CountCommands( CMD_SELECT_UNIT ), 0u );
}

TEST_F( UnitPickingTest, TypeAndArmySelections ) {
	const std::vector<Unit *> soldiers = Row( SOLDIER, 0, 3, 10.0f, 10.0f );
	const std::vector<Unit *> big = Row( BIG, 0, 2, 10.0f, 20.0f );
	const std::vector<Unit *> workers = Row( WORKER, 0, 2, 10.0f, 30.0f );
	const std::vector<Unit *> enemies = Row( SOLDIER, 1, 2, 10.0f, 40.0f );
	const std::vector<Unit *> others = Row( BIG, 1, 1, 40.0f, 40.0f );
	s_Keys = 0x1; // the other modifier: a click selects the type
	// The ray hits the first soldier; the enemy soldiers share his type but must stay unselected.
	g_UnitManager.ClickSelect( Down( 10.0f, 10.0f ) );
	EXPECT_EQ( Selected( soldiers ), 3u );
	EXPECT_EQ( Selected( big ) + Selected( workers ) + Selected( enemies ), 0u );
	// For a unit of another player the type no longer matters: two enemy soldiers and one enemy
	// BIG make three.
	g_UnitManager.SelectAllOfType( enemies[0] );
	EXPECT_EQ( Selected( enemies ) + Selected( others ), 3u ) << "other classes: every type of the class";
	EXPECT_EQ( Selected( soldiers ), 0u );
	g_UnitManager.SelectAllArmy();
	EXPECT_EQ( Selected( soldiers ) + Selected( big ), 5u );
	EXPECT_EQ( Selected( workers ) + Selected( enemies ), 0u ) << "no workers, no other players";
}

TEST_F( UnitPickingTest, HighlightAndRayQueries ) {
	const std::vector<Unit *> own = Row( SOLDIER, 0, 2, 10.0f, 10.0f );
	g_UnitManager.UpdateHighlight( Down( 10.0f, 10.0f ) );
	EXPECT_EQ( own[0]->isHighlighted, 1 );
	EXPECT_EQ( own[1]->isHighlighted, 0 );
	// Moving the pointer must also clear the flag on the unit it left.
	g_UnitManager.UpdateHighlight( Down( 13.0f, 10.0f ) );
	EXPECT_EQ( own[0]->isHighlighted, 0 );
	EXPECT_EQ( own[1]->isHighlighted, 1 );
	// Reversed corners again: ordered, they span x 9 to 14 and y 9 to 12, which holds the units at
	// 10 and 13.
	g_UnitManager.UpdateRectangleHighlight( 14.0f, 12.0f, 9.0f, 9.0f );
	EXPECT_EQ( own[0]->isHighlighted + own[1]->isHighlighted, 2 );

	// Listing a slot in dead makes its unit count as dead. The second argument of FindUnitUnderRay
	// decides whether such units are left out: false still finds this one, true gives null.
	dead.push_back( own[0]->GetSlot() );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 10.0f, 10.0f ), false ), own[0] );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 10.0f, 10.0f ), true ), nullptr );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 40.0f, 40.0f ), false ), nullptr );
}

// Where figures overlap under the pointer, the ray's unit is the living one in front, whatever the view list's order:
// a corpse lying there, or a unit behind the one clicked, does not take the click.
TEST_F( UnitPickingTest, TheRayPicksTheLivingUnitNearestTheEye ) {
	Unit *corpse = Create( SOLDIER, 0, 20.0f, 20.0f );
	Unit *behind = Create( SOLDIER, 0, 20.0f, 20.0f );
	Unit *front = Create( SOLDIER, 1, 20.0f, 20.0f );
	// Only renderPosition differs, so the pick has to measure depth there. The corpse at 0.9 is
	// the nearest of all and behind was created before front; neither distance alone nor creation
	// order gives the right answer.
	behind->renderPosition.z = 0.0f;
	front->renderPosition.z = 0.6f; // nearer the eye above
	corpse->renderPosition.z = 0.9f;
	dead.push_back( corpse->GetSlot() );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 20.0f, 20.0f ), false ), front );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 20.0f, 20.0f ), true ), front );
	// With all three dead the rule falls back to distance, and the corpse at 0.9 beats 0.6 and 0.
	dead.push_back( front->GetSlot() );
	dead.push_back( behind->GetSlot() );
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 20.0f, 20.0f ), false ), corpse ) << "only the dead: the nearest of them";
	EXPECT_EQ( g_UnitManager.FindUnitUnderRay( Down( 20.0f, 20.0f ), true ), nullptr );
}

TEST_F( UnitPickingTest, AMissingMarkerModelIsFatal ) {
	// The death test runs the call in a child process, so the exit ends neither the test run nor
	// this process's manager. The text is matched against what the child writes to stderr.
	EXPECT_EXIT( g_UnitManager.InitMoveQueueModels(), ::testing::ExitedWithCode( 1 ),
				 "Model initialization failed, resource ID: 334" );
}

// One frame of the sample swordsman drawn through the world model manager on the recording device.
class UnitDrawPassTest : public PresentationFixture {
protected:
	// The sample data is copied once for the suite; the random suffix keeps test runs at the same
	// time out of each other's folder.
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_unit_passes_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		// The overload with an error code does not throw, so a file that cannot be removed does
		// not fail the suite.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// Each step builds on the one before: the recording backend is chosen before the window and
	// device are made, the device exists before the model manager, and the world models are bound
	// before the base fixture sets up.
	void SetUp() override {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		window = std::make_unique<RasterizerTestWindow>( nullptr, 320, 240 );
		ASSERT_NE( window->window, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		ASSERT_TRUE( Q_Rasterizer::Init( settings, window->window ) );
		SetFloatingPointMode();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		// The index in kinds is also the archive's slot, so the order of the names matters. Slot 0
		// opens Archives/Models_Demo.ZAR; slots past the fourth would stay null.
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( g_ModelManagerWorld.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		BindWorldModels( &g_ModelManagerWorld, 0 );
		PresentationFixture::SetUp();
		for ( int32_t t : { SOLDIER, WORKER, BIG } ) {
			types[t].field76 = 1; // the swordsman
		}
		types[BIG].field117 = 1;	// drawn translucent
		types[WORKER].field118 = 1; // has a silhouette
		g_UnitPresentation.getCameraEye = []( Q_Vector &out ) {
			out = Q_Vector( 0.0f, 0.0f, 100.0f );
			return true;
		};
		// Every sight line counts as blocked, so field118 alone decides which units get a
		// silhouette: here only WORKER.
		g_UnitPresentation.isRayOccluded = []( const Q_Vector &, const Q_Vector &, float ) { return true; };
	}
	void TearDown() override {
		// Undoes SetUp backwards: markers and units go while the model manager still lives, then
		// models, archives, device and window. The default backend is put back so that later tests
		// do not record.
		g_UnitManager.ReleaseMoveQueueModels();
		PresentationFixture::TearDown();
		UnbindWorldModels();
		g_ModelManagerWorld.Kill();
		CloseAllArchives();
		Q_Rasterizer::Kill();
		window.reset();
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}
	// Clearing first limits the count to this pass, and the flush sends out what the pass queued
	// before the count is read.
	size_t DrawsOfPass( int32_t pass ) {
		Calls().Clear();
		g_UnitManager.DrawPass( pass );
		g_ModelManagerWorld.Flush();
		return Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
	}
	gfx::Recorder &Calls() { return *Q_Rasterizer::GetDevice()->GetRecorder(); }

	static fs::path						  dir;
	std::unique_ptr<RasterizerTestWindow> window;
	Q_Random							  random;
};

fs::path UnitDrawPassTest::dir;

TEST_F( UnitDrawPassTest, EachPassDrawsItsUnitsAndAFlashingUnitTwice ) {
	StepClockTo( 1000 );
	Unit *opaque = Create( SOLDIER, 0, 10.0f, 10.0f );
	Unit *flashing = Create( SOLDIER, 0, 12.0f, 10.0f );
	Unit *translucent = Create( BIG, 0, 14.0f, 10.0f );
	Unit *behind = Create( WORKER, 0, 16.0f, 10.0f );
	ASSERT_TRUE( opaque->HasModel() );
	flashing->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3, 0.5f );
	StepClockTo( 2100 );				// past the fade-in of new units
	g_UnitManager.RenderUpdate( 2100 ); // the new units draw in pass 4 of their first frame
	// Runs every pass once to empty the lists of the first frame; what they held would otherwise
	// add to the counts of the second.
	for ( int32_t pass = 1; pass <= 7; pass++ ) {
		DrawsOfPass( pass );
	}
	StepClockTo( 2200 );
	g_UnitManager.RenderUpdate( 2200 );
	// Must be read before pass 1, which empties the list.
	EXPECT_EQ( g_UnitManager.GetSilhouetteCount(), 1u );
	// two items per swordsman: the body and the banner
	EXPECT_EQ( DrawsOfPass( 1 ), 2u ) << "the silhouette of the unit behind scenery";
	EXPECT_EQ( g_UnitManager.GetSilhouetteCount(), 0u ) << "the silhouette list is empty after its pass";
	// Two units at two items each: opaque and behind. The unit with the silhouette is drawn
	// normally as well, while the flashing one has moved to pass 4.
	EXPECT_EQ( DrawsOfPass( 2 ), 4u ) << "the opaque units";
	EXPECT_EQ( DrawsOfPass( 3 ), 0u ) << "no queued moves";
	EXPECT_EQ( DrawsOfPass( 4 ), 4u ) << "the flashing and the translucent unit";
	EXPECT_EQ( DrawsOfPass( 5 ), 2u ) << "the flashing unit again, in its colour";
	EXPECT_EQ( DrawsOfPass( 6 ), 0u );
	EXPECT_EQ( DrawsOfPass( 7 ), 0u );
	// No RenderUpdate came between, so a second run of pass 5 finds nothing.
	EXPECT_EQ( DrawsOfPass( 5 ), 0u ) << "the lists are emptied by their passes";
	(void)translucent;
	(void)behind;
}

TEST_F( UnitDrawPassTest, QueueMarkersShowForTwoOrMoreDestinations ) {
	g_PlayerManager.GetPlayer( 0 )->side = 1;
	g_UnitManager.InitMoveQueueModels();
	StepClockTo( 1000 );
	// Static because the hook below has no captures; both entries are set before it can be called.
	static Unit *s_Selected[2];
	Unit		*first = Create( SOLDIER, 0, 10.0f, 10.0f );
	Unit		*second = Create( BIG, 0, 12.0f, 10.0f );
	s_Selected[0] = first;
	s_Selected[1] = second;
	// Null from index 2 on marks the end of the selection.
	g_UnitPresentation.getPlayerSelection = []( int32_t, uint32_t i ) { return i < 2 ? s_Selected[i] : nullptr; };
	g_UnitPresentation.isCurrentType = []( const Unit *u ) { return u->GetUnitType() == BIG; };
	struct Case {
		uint32_t markers;
		size_t	 draws;
	};
	// A single destination draws nothing; from two on there is one draw per marker.
	const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 2 }, { 3, 3 } };
	for ( const Case &c : cases ) {
		first->queueMarkerCount = 3; // not of the current type: never drawn
		second->queueMarkerCount = c.markers;
		for ( uint32_t i = 0; i < c.markers; i++ ) {
			second->queueMarkers[i] = Q_Vector( 20.0f + static_cast<float>( i ), 20.0f, 0.0f );
		}
		EXPECT_EQ( DrawsOfPass( 3 ), c.draws ) << c.markers << " queued";
	}
	// The dead unit is first in the selection, so the walk ends before second, which still holds
	// three markers and would otherwise give three draws.
	dead.push_back( first->GetSlot() );
	EXPECT_EQ( DrawsOfPass( 3 ), 0u ) << "the walk stops at a dead unit";
}

// The frame's update gives the owner's current colour to the team-coloured banner alone.
TEST_F( UnitDrawPassTest, TheFrameTeamColoursTheBannerUnlessTheUnitKeepsItsTint ) {
	Player *owner = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( owner, nullptr );
	owner->color = Q_Color( 0xFF00FF00u );
	StepClockTo( 1000 );
	Unit *u = Create( SOLDIER, 0, 10.0f, 10.0f );
	Unit *own = Create( SOLDIER, 0, 12.0f, 10.0f );
	own->keepsOwnTint = 1;
	ASSERT_TRUE( u->HasModel() );
	// Changed after both units were made with 0xFF00FF00, so a tint of 0xFF0000FF can only come
	// from the RenderUpdate below.
	owner->color = Q_Color( 0xFF0000FFu );
	StepClockTo( 1100 );
	g_UnitManager.RenderUpdate( 1100 );
	const Q_ModelInstance &a = dynamic_cast<WorldModelInstance *>( u->GetModel() )->GetInstance();
	const Q_ModelInstance &b = dynamic_cast<WorldModelInstance *>( own->GetModel() )->GetInstance();
	EXPECT_EQ( a.GetMeshColors( 1 )->tint.value, 0xFF0000FFu ) << "the banner";
	EXPECT_EQ( a.GetMeshColors( 0 )->tint.value, 0xFF00FF00u ) << "the body keeps the tint it was made with";
	EXPECT_EQ( b.GetMeshColors( 1 )->tint.value, 0xFF00FF00u );
}

// The selection box is built into the shared model data: every unit of the type has it.
TEST_F( UnitDrawPassTest, TheSelectionBoxIsSquareAroundBox0ForEveryUnitOfTheType ) {
	Unit *u = Create( SOLDIER, 0, 10.0f, 10.0f );
	Unit *other = Create( SOLDIER, 0, 12.0f, 10.0f );
	ASSERT_TRUE( u->HasModel() );
	WorldModelPoint box0;
	// Box 0 is read before the build, so the expected size rests on the model's own data.
	ASSERT_TRUE( u->GetModel()->GetAttachmentPoint( 0, 0, box0 ) );
	// Built through one unit and read back through the other, which shows that the data is shared.
	ASSERT_TRUE( u->BuildSelectionBox() );
	ASSERT_EQ( other->GetModel()->CountAttachmentPoints( 3 ), 1u );
	WorldModelPoint box3;
	ASSERT_TRUE( other->GetModel()->GetAttachmentPoint( 3, 0, box3 ) );
	// The larger horizontal half extent plus 0.6 is used on all three axes. Half extents of 0.5
	// and 0.8 would give 1.4 for x, y and z, whatever the height of box 0.
	const float side = std::max( box0.halfExtents.x, box0.halfExtents.y ) + 0.6f;
	EXPECT_FLOAT_EQ( box3.halfExtents.x, side );
	EXPECT_FLOAT_EQ( box3.halfExtents.y, side );
	EXPECT_FLOAT_EQ( box3.halfExtents.z, side );
}

// The model's animation events find the unit through the instance's owner.
TEST_F( UnitDrawPassTest, TheModelNamesItsUnitAsOwner ) {
	Unit *u = Create( SOLDIER, 0, 10.0f, 10.0f );
	ASSERT_TRUE( u->HasModel() );
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() );
	ASSERT_NE( m, nullptr );
	// The owner is an untyped pointer, so the cast to BaseObject comes first: that base may lie at
	// another address than the Unit, and whoever reads the owner must cast back to the same type.
	EXPECT_EQ( m->GetInstance().GetOwner(), static_cast<void *>( static_cast<BaseObject *>( u ) ) );
}

} // namespace
