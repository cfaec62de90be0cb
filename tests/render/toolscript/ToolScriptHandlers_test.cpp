/*
 * Runs tool-script commands through the handler table and compares the text lines that a recording
 * fake game collects, in call order. In the fixture tests the handlers are registered and the fake
 * installed first; a Command then takes its operands one by one, runs for an owner, and game.log
 * shows what the handler asked of the game. The return code tells refused and empty opcodes apart
 * from handled ones. The tests at the end need no fixture: they check how rows of table 56 rewrite
 * the two flags of a model event, and that this function is installed as the read hook.
 */
#include <gtest/gtest.h>

#include "FakeToolScriptGame.h"
#include "app/GameRandom.h"
#include "render/modeldata/Q_ModelAnimation.h"

#include <algorithm>
#include <string>
#include <vector>

using tsfake::Command;
using tsfake::Game;
using tsfake::Object;

namespace {

// The handler table and the game pointer outlive a single test, so TearDown undoes both in the
// reverse order of SetUp. The pointer has to be cleared while the fixture still exists, because
// the fake game is one of its members.
class ToolScriptHandlersTest : public testing::Test {
protected:
	void SetUp() override {
		// A fatal failure here skips the test body, while TearDown still runs.
		ASSERT_TRUE( InitToolScriptHandlers() );
		SetToolScriptGame( &game );
		unit.name = "unit";
		// Position and type reappear in the expected log text, as "(10 20 1)" and "t5", so
		// changing them means changing those strings.
		unit.position = Q_Vector( 10.0f, 20.0f, 1.0f );
		unit.type = 5;
		game.Add( unit );
	}
	void TearDown() override {
		SetToolScriptGame( nullptr );
		KillToolScriptHandlers();
	}
	Game   game;
	Object unit;
};

// A typed empty log, needed because a bare {} cannot be passed to EXPECT_EQ.
const std::vector<std::string> kNothing;

// The three lists have 17, 20 and 7 entries and together name each opcode from 0 to 43 once,
// matching the table size of 44. A newly registered opcode has to move from the empty list to one
// of the other two.
TEST_F( ToolScriptHandlersTest, RegistrationKindsAndEmptySlots ) {
	EXPECT_EQ( g_ToolScriptExecutor.GetTableSize(), 44u );
	const std::vector<int32_t> presentation = { 0, 1, 2, 3, 6, 9, 11, 12, 14, 15, 18, 19, 21, 26, 27, 38, 39 };
	const std::vector<int32_t> gameplay = { 4, 5, 13, 16, 20, 22, 23, 25, 28, 29, 30, 32, 33, 34, 35, 36, 37, 40, 42, 43 };
	const std::vector<int32_t> empty = { 7, 8, 10, 17, 24, 31, 41 };
	for ( int32_t op : presentation ) {
		// The temporary Command lives until the end of the full expression, so the pointer from
		// data() stays valid during the call.
		EXPECT_TRUE( g_ToolScriptExecutor.CanRunFromFrame( Command( op ).bytes.data(), 4 ) ) << op;
	}
	for ( int32_t op : gameplay ) {
		const Command c( op );
		EXPECT_FALSE( g_ToolScriptExecutor.CanRunFromFrame( c.bytes.data(), 4 ) ) << op;
		// A gameplay opcode run from a frame is refused as a whole; the empty log checked below
		// shows that nothing reached the game before the refusal.
		EXPECT_EQ( c.Run( &unit, TOOLSCRIPT_FROM_FRAME ), TOOLSCRIPT_REFUSED ) << op;
	}
	for ( int32_t op : empty ) {
		EXPECT_EQ( Command( op ).I( 0 ).Run( &unit ), TOOLSCRIPT_EMPTY ) << op;
	}
	// 44 is the first opcode past the table, and it is reported like an unregistered slot.
	EXPECT_EQ( Command( 44 ).Run( &unit ), TOOLSCRIPT_EMPTY );
	EXPECT_EQ( game.log, kNothing );

	// Opcode 9 was registered until now, so an empty result shows that the table was cleared.
	// TearDown calls the same function again, which means it has to tolerate a second call.
	KillToolScriptHandlers();
	EXPECT_EQ( Command( 9 ).I( 1 ).Run( &unit ), TOOLSCRIPT_EMPTY );
}

TEST_F( ToolScriptHandlersTest, WithoutAGameEveryHandlerReturnsAtOnce ) {
	SetToolScriptGame( nullptr );
	// 24 spare bytes exceed the longest operand list used in this file, the one integer and three
	// floats of opcode 20, so a silent return cannot be put down to missing operands. What counts
	// is that the log stays empty.
	const std::vector<uint8_t> junk( 24, 0 );
	for ( int32_t op = 0; op < 44; op++ ) {
		Command c( op );
		c.bytes.insert( c.bytes.end(), junk.begin(), junk.end() );
		const int32_t r = c.Run( &unit );
		EXPECT_TRUE( r == 0 || r == TOOLSCRIPT_EMPTY ) << op;
		// No operands and no owner either. The command is built and run a second time when the
		// first result is not 0, so a handler has to return the same way on both runs.
		EXPECT_TRUE( Command( op ).Run( nullptr ) == 0 || Command( op ).Run( nullptr ) == TOOLSCRIPT_EMPTY ) << op;
	}
	EXPECT_EQ( game.log, kNothing );
}

// Owners and operands of the simple handlers: what reaches the game, in order.
TEST_F( ToolScriptHandlersTest, OperandAndOwnerCases ) {
	Object building;
	building.name = "building";
	building.kind = TSOWNER_BUILDING;
	game.Add( building );
	Object object;
	object.name = "object";
	object.kind = TSOWNER_MAP_OBJECT;
	game.Add( object );
	// Its parent is a map object that opcode 25 accepts. The empty logs for opcodes 25 and 32
	// therefore show that these two act on the owner itself and do not go on to the parent.
	Object visual;
	visual.name = "visual";
	visual.kind = TSOWNER_VISUAL_OBJECT;
	visual.parent = &object;
	game.Add( visual );
	Object dead;
	dead.name = "dead";
	dead.kind = TSOWNER_BUILDING;
	dead.buildingDead = true;
	game.Add( dead );
	// Opcode 20 with bone operand 3 has to log exactly this point, "(1 2 3)", rather than the
	// unit's position.
	unit.bones[3] = Q_Vector( 1.0f, 2.0f, 3.0f );
	// Id 66 is silent for both the 3D and the 2D sound, while the ids 5 and 7 are played.
	game.flaggedSounds = { 66 };

	struct Case {
		const char				*name;
		Command					 command;
		void					*owner;
		std::vector<std::string> expected;
	};
	// The unit's position followed by the arguments that stay the same whatever the operands are.
	// The building keeps its default position, so its case spells out "(0 0 0)" instead.
	const std::string at = "(10 20 1) 0 -1 20 40";
	// Missing operands are not treated alike. Opcode 9 plays with its second operand absent,
	// opcode 34 does nothing without its second one although only the first shows in the log, and
	// opcode 20 drops the whole call when the last float is missing.
	const Case		  cases[] = {
			   { "3D sound", Command( 9 ).I( 5 ).I( 99 ), &unit, { "PlaySound3D 5 " + at } },
			   { "3D sound, second operand missing", Command( 9 ).I( 5 ), &unit, { "PlaySound3D 5 " + at } },
			   { "3D sound of a building", Command( 9 ).I( 5 ), &building, { "PlaySound3D 5 (0 0 0) 0 -1 20 40" } },
			   // bytes left over by the command before must not become the next one's operands
			   { "3D sound, extra bytes", Command( 9 ).I( 5 ).I( 99 ).I( 8 ), &unit, { "PlaySound3D 5 " + at } },
			   { "3D sound without id", Command( 9 ), &unit, {} },
			   { "3D sound, short id", Command( 9 ).B( 5 ).B( 0 ), &unit, {} },
			   { "3D sound flagged", Command( 9 ).I( 66 ), &unit, {} },
			   { "3D sound without owner", Command( 9 ).I( 5 ), nullptr, {} },
			   { "2D sound without owner", Command( 26 ).I( 7 ).I( 1 ), nullptr, { "PlaySound 7 -1 0" } },
			   { "2D sound flagged", Command( 26 ).I( 66 ), nullptr, {} },
			   { "2D sound without id", Command( 26 ), nullptr, {} },
			   { "voice", Command( 27 ).I( 3 ), &unit, { "PlayUnitResponse3D 3 t5 (10 20 1)" } },
			   { "voice without event", Command( 27 ), &unit, {} },
			   { "voice of a building", Command( 27 ).I( 3 ), &building, {} },
			   { "finish death", Command( 16 ), &unit, { "BeginDying unit", "EnterDeadState unit", "NotifyUnitEvent unit 16" } },
			   { "finish death of a building", Command( 16 ), &building, {} },
			   { "notify 28 without owner", Command( 28 ), nullptr, { "NotifyUnitEvent null 28" } },
			   { "notify 29 of a building", Command( 29 ), &building, { "NotifyUnitEvent building 29" } },
			   { "notify 30", Command( 30 ), &unit, { "NotifyUnitEvent unit 30" } },
			   { "notify 43", Command( 43 ).I( 1 ), &unit, { "NotifyUnitEvent unit 43" } },
			   { "wind", Command( 20 ).I( 3 ).F( 2.0f ).F( 3.0f ).F( 0.5f ), &unit, { "AddWindShockwave (1 2 3) 2 3 0.5" } },
			   { "wind, decay missing", Command( 20 ).I( 3 ).F( 2.0f ).F( 3.0f ), &unit, {} },
			   { "wind of a building", Command( 20 ).I( 3 ).F( 2.0f ).F( 3.0f ).F( 0.5f ), &building, {} },
			   { "passage on", Command( 25 ).B( 1 ), &object, { "SetPassageActive object 1" } },
			   { "passage off", Command( 25 ).B( 0 ), &object, { "SetPassageActive object 0" } },
			   { "passage without operand", Command( 25 ), &object, {} },
			   { "passage of a visual object", Command( 25 ).B( 1 ), &visual, {} },
			   { "passage of a unit", Command( 25 ).B( 1 ), &unit, {} },
			   { "drop units of a visual object", Command( 32 ).I( 0 ).F( 2.0f ), &visual, {} },
			   { "catapult", Command( 34 ).I( 4 ).I( 0 ), &building, { "FireCatapultFromBone building 4" } },
			   { "catapult, second operand missing", Command( 34 ).I( 4 ), &building, {} },
			   { "catapult of a dead building", Command( 34 ).I( 4 ).I( 0 ), &dead, {} },
			   { "catapult of a unit", Command( 34 ).I( 4 ).I( 0 ), &unit, {} },
			   { "no operation", Command( 14 ).I( 1 ), &unit, {} },
			   { "no operation 38", Command( 38 ), nullptr, {} },
			   { "no operation 39", Command( 39 ), &unit, {} },
			   { "loop sound of a building", Command( 22 ), &building, {} },
	};
	for ( const Case &c : cases ) {
		// All cases share one fake game, so entries of the case before would otherwise be compared
		// again.
		game.log.clear();
		// The result is 0 even where the handler does nothing, so only the log separates a command
		// that acted from one that gave up.
		EXPECT_EQ( c.command.Run( c.owner ), 0 ) << c.name;
		EXPECT_EQ( game.log, c.expected ) << c.name;
	}
}

// Each of the two opcodes switches the sound first and then reports an event carrying its own
// opcode number, 22 or 23.
TEST_F( ToolScriptHandlersTest, LoopSoundOnThenOff ) {
	Command( 22 ).Run( &unit );
	Command( 23 ).Run( &unit );
	const std::vector<std::string> expected = { "SetLoopSound unit 1", "NotifyUnitEvent unit 22", "SetLoopSound unit 0",
												"NotifyUnitEvent unit 23" };
	EXPECT_EQ( game.log, expected );
}

TEST_F( ToolScriptHandlersTest, CatapultShotsHitTheGround ) {
	Object shot;
	shot.name = "shot";
	shot.kind = TSOWNER_OTHER;
	shot.position = Q_Vector( 4.0f, 5.0f, 30.0f );
	shot.shotValue = 9;
	// The shot is at height 30, but the expected points have z 2.5: x and y come from the shot and
	// z from the surface below it.
	game.surfaceHeight = 2.5f;
	Command( 35 ).Run( &shot );
	Command( 36 ).Run( &shot );
	Command( 37 ).Run( &shot );
	// A null owner must add no entry; the expected list has three lines for four commands.
	Command( 37 ).Run( nullptr );
	const std::vector<std::string> expected = { "AddPositionEvent 10200 kind 4 (4 5 2.5) 9", "MediumImpact (4 5 2.5) 9",
												"SmallImpact (4 5 2.5) 9" };
	EXPECT_EQ( game.log, expected );
}

// The first operand passes through unchanged as 1.5, and the second, 4, is the strength that
// fades. The expected values fit a fade linear in the squared distance, full up to 400 and gone at
// 900: for 625, (900 - 625) / 500 = 0.55, and 0.55 * 4 = 2.2.
TEST_F( ToolScriptHandlersTest, CameraShakeFadesWithDistanceFromTheTarget ) {
	struct Case {
		const char *name;
		bool		visible;
		bool		onScreen;
		float		sx, sy;
		float		dx; // owner's distance from the camera target along x
		bool		script;
		std::string jitter; // "" for none
	};
	// An owner projected inside the screen gets the full strength whatever its distance, here 100.
	// Distance counts only when the projection fails or lands outside, as with x = 800. An owner
	// that is not visible gets no shake even at distance 0.
	const Case cases[] = {
		{ "on screen", true, true, 10.0f, 10.0f, 100.0f, false, "StartCameraJitter 0 1.5 2 4" },
		{ "projected off the right edge", true, true, 800.0f, 10.0f, 25.0f, false, "StartCameraJitter 0 1.5 2 2.2" },
		{ "d2 625", true, false, 0.0f, 0.0f, 25.0f, false, "StartCameraJitter 0 1.5 2 2.2" },
		{ "d2 399", true, false, 0.0f, 0.0f, 19.975f, false, "StartCameraJitter 0 1.5 2 4" },
		{ "d2 900", true, false, 0.0f, 0.0f, 30.0f, false, "" },
		{ "script camera", true, false, 0.0f, 0.0f, 25.0f, true, "StartCameraJitter 1 1.5 2 2.2" },
		{ "owner not visible", false, true, 10.0f, 10.0f, 0.0f, false, "" },
	};
	for ( const Case &c : cases ) {
		game.log.clear();
		game.pointVisible = c.visible;
		game.onScreen = c.onScreen;
		game.screen[0] = c.sx;
		game.screen[1] = c.sy;
		game.scriptCamera = c.script;
		// The target is at height 0 and the unit at height 1. Were height counted, 25 along x
		// would give 626 and a strength of 2.192, so the expected 2.2 also shows that only x and y
		// matter.
		game.cameraTarget = Q_Vector( unit.position.x - c.dx, unit.position.y, 0.0f );
		Command( 21 ).F( 1.5f ).F( 4.0f ).Run( &unit );
		// Searches by prefix because the handler may leave other entries in the log; a case
		// without jitter compares as an empty string.
		const auto jitter = std::find_if( game.log.begin(), game.log.end(),
										  []( const std::string &s ) { return s.rfind( "StartCameraJitter", 0 ) == 0; } );
		EXPECT_EQ( jitter == game.log.end() ? std::string() : *jitter, c.jitter ) << c.name;
	}
	// Missing operands count as 0.
	game.log.clear();
	game.pointVisible = true;
	game.onScreen = true;
	game.screen[0] = game.screen[1] = 1.0f;
	// The point is on screen again, so no fading hides the operand values. A missing strength
	// becomes 0, yet the jitter is still started.
	Command( 21 ).F( 2.0f ).Run( &unit );
	EXPECT_EQ( game.log.back(), "StartCameraJitter 0 2 2 0" );
	Command( 21 ).Run( &unit );
	EXPECT_EQ( game.log.back(), "StartCameraJitter 0 0 2 0" );
}

TEST_F( ToolScriptHandlersTest, DecalDrawsFromThePresentationGeneratorOnly ) {
	unit.displayedPosition = Q_Vector( 7.0f, 8.0f, 0.0f );
	for ( bool visible : { true, false } ) {
		game.log.clear();
		game.unitVisible = visible;
		ReseedGameRandom( 77 );
		// Copies of both generators are taken before the command. The gameplay stream has to stay
		// byte for byte the same, whether or not the unit is visible, since a draw that depends on
		// visibility would make the simulation depend on the view.
		const Q_Random stream12 = g_RandomStreams[12];
		Q_Random	   presentation = g_PresentationRandom;
		// From a frame and from a step alike.
		EXPECT_EQ( Command( 15 ).I( 0 ).Run( &unit, TOOLSCRIPT_FROM_FRAME ), 0 );
		EXPECT_EQ( memcmp( &stream12, &g_RandomStreams[12], sizeof( Q_Random ) ), 0 ) << visible;
		if ( !visible ) {
			EXPECT_EQ( game.log, kNothing );
			continue;
		}
		// Replays the handler's draws on the copy. The order matters: type first, then angle, as
		// swapping them would give other values from the same state.
		const int32_t type = 11 + presentation.GetIntInRange( 0, 2 );
		const float	  angle = presentation.GetFloatInRange( 0.0f, 6.2831855f );
		ASSERT_EQ( game.log.size(), 2u );
		EXPECT_EQ( game.log[0], "CreateDecal 10000 " + std::to_string( type ) );
		char move[96];
		// The number format has to match the one the fake writes, because the entries are compared
		// as text.
		snprintf( move, sizeof( move ), "MoveDecal 200 (7 8 0) %.6g", angle );
		EXPECT_EQ( game.log[1], move );
		// Equal states after the replay show that the handler made these two draws and no others.
		EXPECT_EQ( memcmp( &presentation, &g_PresentationRandom, sizeof( Q_Random ) ), 0 );
	}
	// No decal: nothing more; no bone operand: nothing at all.
	game.log.clear();
	game.unitVisible = true;
	// The remaining single entry is the failed creation; a handler that ignored the failure would
	// add a MoveDecal line.
	game.decalsFail = true;
	Command( 15 ).I( 0 ).Run( &unit );
	EXPECT_EQ( game.log.size(), 1u );
	game.log.clear();
	Command( 15 ).Run( &unit );
	EXPECT_EQ( game.log, kNothing );
}

// Table 56 rows: value 1 the event id, value 2 full pose, value 3 frame event.
NameThreeValueRecord SettingsRow( bool present, int32_t id, int32_t fullPose, int32_t frame ) {
	// Value initialisation zeroes the fields that are not set here, so a row carries no stray
	// data.
	NameThreeValueRecord r{};
	r.present = present ? 1 : 0;
	r.value1 = id;
	r.value2 = fullPose;
	r.value3 = frame;
	return r;
}

Q_ModelEvent Event( int32_t id, uint8_t a, uint8_t b ) {
	Q_ModelEvent e{};
	e.opcode = id;
	e.flagA = a;
	e.flagB = b;
	return e;
}

// For id 7, row 0 asks for flags 1 and 1, then row 5 replaces them with 0 and 5, which end up as 0
// and 1: a frame value of 5 is stored as 1.
TEST( AnimationEventSettings, RowsOverrideTheFileFlagsLaterRowsWin ) {
	// With 40 rows the entry at index 38 really exists, so its being ignored shows the read limit
	// and not the end of the table.
	std::vector<NameThreeValueRecord> rows( 40, SettingsRow( false, 0, 0, 0 ) );
	rows[0] = SettingsRow( true, 7, 1, 1 );
	rows[5] = SettingsRow( true, 7, 0, 5 ); // later row for 7 wins
	rows[6] = SettingsRow( true, 8, 1, 0 );
	rows[9] = SettingsRow( false, 9, 1, 1 );  // absent: skipped
	rows[38] = SettingsRow( true, 10, 0, 0 ); // beyond the 38 rows read
	// The rows are not passed on to the function under test; creating this object is what makes
	// them available as table 56.
	tsfake::Table<NameThreeValueRecord> table( 56, rows );
	struct Case {
		int32_t id;
		uint8_t a, b;
		uint8_t wantA, wantB;
	};
	// Ids 7 and 8 start with the opposite of what their rows say, so both flags have to flip. Ids
	// 9, 10 and 11 have no row that counts and must keep the flags they came with.
	const Case cases[] = { { 7, 1, 0, 0, 1 }, { 8, 0, 1, 1, 0 }, { 9, 0, 1, 0, 1 }, { 10, 1, 1, 1, 1 }, { 11, 1, 0, 1, 0 } };
	for ( const Case &c : cases ) {
		Q_ModelEvent e = Event( c.id, c.a, c.b );
		ApplyAnimationEventSettings( e );
		EXPECT_EQ( e.flagA, c.wantA ) << c.id;
		EXPECT_EQ( e.flagB, c.wantB ) << c.id;
	}
}

// Both tables are shorter than the 38 rows that are read at most. The inner block ends the life of
// the first table before the second one with the same number is created.
TEST( AnimationEventSettings, ShortOrMissingTableReadsOnlyItsRows ) {
	{
		tsfake::Table<NameThreeValueRecord> table( 56, { SettingsRow( true, 4, 0, 1 ), SettingsRow( true, 5, 1, 1 ) } );
		Q_ModelEvent						e = Event( 5, 0, 0 );
		ApplyAnimationEventSettings( e );
		EXPECT_EQ( e.flagA, 1 );
		EXPECT_EQ( e.flagB, 1 );
	}
	// With no rows the event keeps the flags 0 and 1 that it came with.
	tsfake::Table<NameThreeValueRecord> none( 56, {} );
	Q_ModelEvent						e = Event( 5, 0, 1 );
	ApplyAnimationEventSettings( e );
	EXPECT_EQ( e.flagA, 0 );
	EXPECT_EQ( e.flagB, 1 );
}

TEST( AnimationEventSettings, RegisteredAsTheModelEventReadHook ) {
	// The hook is global, so the previous one is put back at the end. The check in between is an
	// EXPECT and not an ASSERT, so a failure does not skip that restore.
	const Q_ModelEventReadHook saved = Q_GetModelEventReadHook();
	RegisterToolScriptCallback();
	EXPECT_EQ( Q_GetModelEventReadHook(), &ApplyAnimationEventSettings );
	Q_SetModelEventReadHook( saved );
}

} // namespace
