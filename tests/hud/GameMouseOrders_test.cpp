// The right-click orders over a table of pointer facts: the command each click writes (read back from the local
// command queue), the modifier word, the double click, placement, the targeting modes and the voice replies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/Q_SinTable.h"
#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "net/GameCommandQueue.h"
#include "net/CommandServices.h"

namespace {

// Right clicks go to the global mouse while fakes stand in for the world, and the bytes they leave
// in the global command queue are read back. A test edits World, the describe fake hands its
// targets and selection to the mouse, and a press with its release writes the command. Replies,
// effects and gear orders are recorded in World instead. Mouse, queue and service tables are
// globals, so the fixture resets them around each test, and the queue must be cleared before a
// click whose bytes are to be read. The footprint and hover tests at the end call static functions
// without the fixture.
struct Response {
	int32_t type, response;
};

// Holds both sides of the fakes: values they hand to the mouse (kind, targets, selection, fits)
// and records of what the mouse asked for (responses, effects, placed). The fixture owns one as a
// member, so each test starts from these defaults.
struct World {
	// The kinds used here are 1 for a building, 2 for workers, 3 and 4 for units, 0 and 5 for no
	// unit selected.
	int32_t				  kind = 3;
	uint32_t			  ticks = 10000;
	OrderTargets		  targets;
	OrderSelection		  selection;
	std::vector<Response> responses;
	std::vector<Response> queued;
	std::vector<uint32_t> delays;
	std::vector<int32_t>  effects;
	uint32_t			  unitFlashes = 0, buildingFlashes = 0;
	std::vector<int32_t>  types; // the local selection's unit types, sorted
	bool				  battleCry = false;
	// The largest uint32_t as threshold means no selection count can exceed it, so a test that
	// wants the large army replies has to lower it.
	uint32_t			  threshold = 0xFFFFFFFFu, reply = 0, range = 0, base = 0;
	int32_t				  gearKind = -1;
	uint32_t			  pendingCleared = 0;
	// placement
	bool				  previewMade = true;
	bool				  fits = true;
	bool				  mayBuild = true;
	Q_Vector			  pick = Q_Vector( 100.0f, 120.0f, 0.0f, 0.0f );
	Q_Vector			  snapTo = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ); // x != 0: the search moves the point here
	uint32_t			  placed = 0;
};

// The fakes are lambdas without captures, so this pointer is their way to the running test's data.
// SetUp sets it before any fake can run, and TearDown clears it last.
World *s_World = nullptr;

// The ids of the queue's commands in order (fixed-size commands only).
std::vector<uint32_t> WrittenIds() {
	std::vector<uint32_t> ids;
	const uint8_t		 *b = g_GameCommandQueue.GetBuffer();
	uint32_t			  at = 0;
	// Two bytes must remain for another id, which also makes an empty queue return an empty list
	// without touching the buffer.
	while ( at + 2 <= g_GameCommandQueue.GetUsed() ) {
		// The id is stored low byte first. The mask takes off flag bits kept in the same word,
		// which is why a queued CMD_PLACE_BUILDING still compares equal to the plain id.
		const uint32_t id = ( b[at] | ( b[at + 1] << 8 ) ) & GAME_COMMAND_ID_MASK;
		ids.push_back( id );
		const uint32_t size = GetGameCommandSize( id );
		// A size of 0 would leave the offset where it is and loop forever, and a unit set command
		// has no fixed size to step over. The id is already in the list, so such a command is
		// reported as the last one.
		if ( size == 0 || IsUnitSetCommand( id ) ) {
			break;
		}
		at += size;
	}
	return ids;
}

// Returns the first command's id word with its flag bits still in place, for tests that look at
// GAME_COMMAND_FLAG. Nothing checks that the queue holds a command, so assert WrittenIds() first.
uint16_t FirstWord() {
	const uint8_t *b = g_GameCommandQueue.GetBuffer();
	return static_cast<uint16_t>( b[0] | ( b[1] << 8 ) );
}

// Reads a field by its byte offset from the start of the queue, so the offsets used in the tests
// hold for the first command alone. Offset 0 is the id word and offset 2 the modifier word of a
// move.
uint16_t U16At( uint32_t at ) {
	const uint8_t *b = g_GameCommandQueue.GetBuffer();
	return static_cast<uint16_t>( b[at] | ( b[at + 1] << 8 ) );
}

uint32_t U32At( uint32_t at ) {
	// The low half comes first: bytes 34 12 00 00 give 0x1234. The cast keeps the shift unsigned;
	// without it an upper half of 0x8000 or more would be shifted into the sign bit of an int.
	return U16At( at ) | ( static_cast<uint32_t>( U16At( at + 2 ) ) << 16 );
}

class GameMouseOrdersTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_World = &world;
		// The sine tables are shared by the whole process, so the first test to get here builds
		// them and later ones find them ready.
		if ( !SinCosTablesBuilt() ) {
			BuildSinCosTables();
		}
		g_GameCommandQueue.Reset();
		// Two entries of this table are replaced below, so the whole table is copied first and
		// TearDown puts it back as it was.
		savedCommands = g_CommandServices;
		// Both options on are the settings the modifier test counts on; it passes the same two
		// true values to ComputeModifierWord to get its expected word.
		g_CommandServices.getModifierOptions = []( bool &a, bool &b ) { a = b = true; };
		g_CommandServices.takeOneShotModifiers = nullptr;
		GameMouseServices &m = g_GameMouseServices;
		// Assigning a fresh table first drops any entry set by an earlier test, so whatever is not
		// faked below has its default value.
		m = GameMouseServices();
		m.getRenderSize = []( uint32_t &w, uint32_t &h ) {
			w = 1000;
			h = 800;
		};
		m.getTickCount = [] { return s_World->ticks; };
		m.getPickRay = []( int32_t x, int32_t y, Q_Ray &ray ) {
			ray.origin = Q_Vector( static_cast<float>( x ), static_cast<float>( y ), 50.0f );
			ray.direction = Q_Vector( 0.0f, 0.0f, -1.0f );
			return true;
		};
		m.getSelectionKind = [] { return s_World->kind; };
		GameMouseOrderServices &o = g_GameMouseOrderServices;
		o = GameMouseOrderServices();
		o.describe = []( const Q_Ray &, OrderTargets &t, OrderSelection &s ) {
			t = s_World->targets;
			s = s_World->selection;
			// Derived from the live mouse rather than from World, because the targeted gear
			// changes in the middle of a test. The mouse reports -1 when no gear is targeted, so 0
			// and up count as a gear.
			s.gearHasType = g_GameMouse.GetTargetedGear() >= 0;
		};
		o.flashUnit = []( uint32_t, uint32_t, const Q_Color &, int32_t, float ) { s_World->unitFlashes++; };
		o.flashBuilding = []( uint32_t, uint32_t, const Q_Color &, int32_t, float ) { s_World->buildingFlashes++; };
		o.playResponse = []( int32_t type, int32_t r ) { s_World->responses.push_back( { type, r } ); };
		o.queueResponse = []( uint32_t delay, int32_t type, int32_t r ) {
			s_World->queued.push_back( { type, r } );
			s_World->delays.push_back( delay );
		};
		o.playEffect = []( int32_t effect, const Q_Vector & ) { s_World->effects.push_back( effect ); };
		o.getSelectionTypes = []( int32_t *types, bool *alive, uint32_t capacity ) {
			uint32_t n = 0;
			// Stops at the caller's capacity, so a long type list cannot run past the two arrays,
			// and returns how many entries were filled.
			for ( ; n < s_World->types.size() && n < capacity; n++ ) {
				types[n] = s_World->types[n];
				alive[n] = true;
			}
			return n;
		};
		o.getReplyValues = []( uint32_t &t, uint32_t &r, uint32_t &d, uint32_t &b ) {
			t = s_World->threshold;
			r = s_World->reply;
			d = s_World->range;
			b = s_World->base;
		};
		o.canBattleCry = [] { return s_World->battleCry; };
		// Returning the range itself makes the random delay predictable: a base of 250 with a
		// range of 100 gives 350.
		o.presentationRandom = []( uint32_t range ) { return range; };
		// Writes nothing into the command queue; a gear order shows up as gearKind leaving its
		// start value of -1.
		o.writeGearCommand = []( int32_t kind, uint32_t, int32_t, uint32_t, const Q_Vector & ) {
			s_World->gearKind = kind;
			return true;
		};
		o.clearPendingGear = [] { s_World->pendingCleared++; };
		GameMousePlacementServices &p = g_GameMousePlacementServices;
		p = GameMousePlacementServices();
		p.beginPreview = []( int32_t, float &half ) {
			// A half size of 1.5 goes with the footprint size of 4 that the placement test
			// expects.
			half = 1.5f;
			return s_World->previewMade;
		};
		p.pickTerrain = []( int32_t, int32_t, Q_Vector &at ) {
			at = s_World->pick;
			return true;
		};
		p.check = []( int32_t, const Q_Vector &, Q_Vector &point, float ) {
			// A snap point beats the fits flag: the site counts as valid and the point is moved
			// through the reference. Zero in x stands for no snapping, so a test needs a snap
			// point with another x.
			if ( s_World->snapTo.x != 0.0f ) {
				point = s_World->snapTo;
				return true;
			}
			return s_World->fits;
		};
		p.mayBuild = []( int32_t ) { return s_World->mayBuild; };
		p.placed = []( int32_t, const Q_Vector &, const Q_Quaternion & ) { s_World->placed++; };
		g_GameMouse.Reset();

		// an own footman selected, open ground under the pointer
		world.selection.firstUnit = true;
		world.selection.firstOwn = true;
		world.selection.firstType = 7;
		world.selection.localCount = 1;
		world.selection.localSlot = 1;
		world.targets.groundHit = true;
		world.targets.point = Q_Vector( 40.0f, 50.0f, 2.0f, 0.0f );
		world.types = { 7 };
	}
	void TearDown() override {
		// The mouse is reset while the fakes and s_World are still in place, so a service it calls
		// on the way still finds its world. Emptying the tables first would take that away.
		g_GameMouse.Reset();
		g_GameMouseServices = GameMouseServices();
		g_GameMouseOrderServices = GameMouseOrderServices();
		g_GameMousePlacementServices = GameMousePlacementServices();
		g_CommandServices = savedCommands;
		g_GameCommandQueue.Reset();
		s_World = nullptr;
	}
	// A right click at (x, y), the clock moved on so no two clicks make a double click.
	void RightClick( uint32_t mask = 0, int32_t x = 500, int32_t y = 300 ) {
		// A second is well beyond the double click time, which the tests place between 349 and 351
		// ticks. Tests that want a double click must therefore press and release by hand.
		world.ticks += 1000;
		g_GameMouse.OnRightButtonDown( x, y, mask );
		g_GameMouse.OnRightButtonUp( x, y, mask );
	}
	// Clears the queue first, so the returned ids come from this one click, press and release
	// together.
	std::vector<uint32_t> Click( uint32_t mask = 0 ) {
		g_GameCommandQueue.Reset();
		RightClick( mask );
		return WrittenIds();
	}

	World			world;
	CommandServices savedCommands;
};

using Ids = std::vector<uint32_t>;

// Each step leaves one reason for refusal. Selections of kind 2, 3 and 4 fail on the foreign first
// unit, then an own unit fails because it refuses orders.
TEST_F( GameMouseOrdersTest, ForeignOrRefusingSelectionsWriteNothing ) {
	world.selection.firstOwn = false;
	for ( int32_t kind : { 2, 3, 4 } ) {
		world.kind = kind;
		EXPECT_EQ( Click(), Ids() ) << "kind " << kind;
	}
	world.selection.firstOwn = true;
	world.selection.firstRefuses = true;
	EXPECT_EQ( Click(), Ids() );
	world.kind = 1; // an enemy's building selected
	world.selection.building = 77;
	world.selection.buildingOwn = false;
	// Rally flag and reach are both granted, so the foreign owner is what is left to stop the
	// building's order.
	world.selection.rallyFlag = world.selection.canReachPointer = true;
	EXPECT_EQ( Click(), Ids() );
	world.kind = 0;
	// The refusal is lifted before the last click, so the empty result comes from kind 0 and not
	// from the flag set earlier.
	world.selection.firstRefuses = false;
	EXPECT_EQ( Click(), Ids() );
}

TEST_F( GameMouseOrdersTest, TheModifierMaskGivesTheWritersPairsAndShiftQueues ) {
	struct Case {
		uint32_t mask;
		uint16_t pairs;
	};
	// the usual settings: passive only with Ctrl, run unless Alt
	const Case cases[] = {
		{ 0, MODS_SECOND_PAIR },
		{ 0x01, MODS_FIRST_PAIR | MODS_SECOND_PAIR },
		{ 0x02, MODS_FIRST_PAIR | MODS_SECOND_PAIR },
		{ 0x04, MODS_QUEUE_PAIR | MODS_SECOND_PAIR },
		{ 0x10, 0 },
		{ 0x20 | 0x08 | 0x01, MODS_FIRST_PAIR | MODS_QUEUE_PAIR },
	};
	// Ctrl (0x01, 0x02) adds the first pair, Shift (0x04, 0x08) the queue pair, and Alt (0x10,
	// 0x20) takes the second pair away. So mask 0 gives the second pair, 0x10 gives 0, and 0x29
	// gives the first and the queue pair.
	for ( const Case &c : cases ) {
		ASSERT_EQ( Click( c.mask ), Ids{ CMD_ACT_ON_LOCATION } ) << c.mask;
		EXPECT_EQ( U16At( 2 ), c.pairs ) << "mask " << c.mask;
		EXPECT_EQ( U16At( 2 ), ComputeModifierWord( c.mask, true, true, false, false ) );
	}
	EXPECT_EQ( world.effects.back(), 110 ) << "side 1's move marker is 110, every other side 109";
	g_GameMouse.GetCursorSet().SetSide( 2 );
	Click();
	EXPECT_EQ( world.effects.back(), 109 );
	// The cursor set belongs to the global mouse, so the side is put back for the tests that
	// follow.
	g_GameMouse.GetCursorSet().SetSide( 1 );
}

TEST_F( GameMouseOrdersTest, AQuickSecondClickCancelsWithTheSelectedBuildingOrNone ) {
	g_GameMouse.OnRightButtonDown( 500, 300, 0 );
	g_GameMouse.OnRightButtonUp( 500, 300, 0 );
	world.ticks += 200;
	// The first click wrote its own order; clearing the queue here leaves the second click's
	// command as the first one in the buffer, where the fixed offsets expect it.
	g_GameCommandQueue.Reset();
	g_GameMouse.OnRightButtonDown( 501, 300, 0 );
	g_GameMouse.OnRightButtonUp( 501, 300, 0 );
	ASSERT_EQ( WrittenIds(), Ids{ CMD_SET_ORDER_SECOND_FLAG } );
	EXPECT_EQ( U32At( 4 ), NO_HANDLE );

	world.kind = 1;
	world.selection.building = 0x1234;
	world.selection.buildingOwn = true;
	// Moves the clock past the double click time, so the next press starts a new pair instead of
	// pairing with the click before it.
	world.ticks += 1000;
	g_GameMouse.OnRightButtonDown( 500, 300, 0 );
	g_GameMouse.OnRightButtonUp( 500, 300, 0 );
	// 349 ticks is just inside the double click time. With a building selected the cancel carries
	// its handle at offset 4, where a unit selection gave NO_HANDLE.
	world.ticks += 349;
	g_GameCommandQueue.Reset();
	g_GameMouse.OnRightButtonDown( 500, 300, 0 );
	g_GameMouse.OnRightButtonUp( 500, 300, 0 );
	ASSERT_EQ( WrittenIds(), Ids{ CMD_SET_ORDER_SECOND_FLAG } );
	EXPECT_EQ( U32At( 4 ), 0x1234u );
}

TEST_F( GameMouseOrdersTest, UnitsAndWorkersChooseTheirCommandByTarget ) {
	struct Case {
		const char *what;
		int32_t		kind;
		int32_t		mode;
		void ( *set )( OrderTargets &t );
		Ids		ids;
		int32_t modeAfter;
	};
	// Mode 4 shows how selection and target decide together: units on an attackable unit get
	// CMD_FORCE_ATTACK_UNIT, while an ally, bare ground, or the same enemy clicked with workers
	// give the order at a location. The garrison rows differ in what remains: a refused click
	// keeps the mode for units and ends it for workers.
	const Case cases[] = {
		{ "ground", 3, 0, []( OrderTargets & ) {}, { CMD_ACT_ON_LOCATION }, 0 },
		{ "enemy unit", 3, 0, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitAttackable = true;
		 },
		  { CMD_ACT_ON_UNIT },
		  0 },
		{ "mode 4 on an enemy", 3, GameMouse::MODE_ATTACK_POINT, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitAttackable = true;
		 },
		  { CMD_FORCE_ATTACK_UNIT },
		  0 },
		{ "mode 4 on an ally", 3, GameMouse::MODE_ATTACK_POINT, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitAllied = true;
		 },
		  { CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION },
		  0 },
		{ "mode 4 on the ground", 3, GameMouse::MODE_ATTACK_POINT, []( OrderTargets & ) {}, { CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION }, 0 },
		{ "workers in mode 4 on an enemy", 2, GameMouse::MODE_ATTACK_POINT, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitAttackable = true;
		 },
		  { CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION },
		  0 },
		{ "worker on an own damaged building", 2, 0, []( OrderTargets &t ) {
			 t.building = 9;
			 t.buildingOwn = t.buildingDamaged = true;
		 },
		  { CMD_ACT_ON_BUILDING },
		  0 },
		{ "worker on an own whole house", 2, 0, []( OrderTargets &t ) {
			 // The same own building as in the row above but undamaged: there is nothing to
			 // repair, so the click falls through to a plain move.
			 t.building = 9;
			 t.buildingOwn = true;
		 },
		  { CMD_ACT_ON_LOCATION },
		  0 },
		{ "worker on an ore vein", 2, 0, []( OrderTargets &t ) {
			 t.object = 11;
			 t.objectSource = t.objectHoldsResource = true;
		 },
		  { CMD_ACT_ON_OBJECT },
		  0 },
		{ "allied unit in an egg sac", 3, 0, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitAllied = t.unitCaptive = true;
		 },
		  { CMD_ACT_ON_UNIT },
		  0 },
		{ "guard an own unit", 3, GameMouse::MODE_GUARD, []( OrderTargets &t ) {
			 t.unit = 5;
			 t.unitAlive = t.unitOwn = t.unitAllied = true;
		 },
		  { CMD_GUARD_TARGET },
		  0 },
		{ "guard a point", 2, GameMouse::MODE_GUARD, []( OrderTargets & ) {}, { CMD_GUARD_LOCATION }, 0 },
		{ "patrol", 3, GameMouse::MODE_PATROL, []( OrderTargets & ) {}, { CMD_ISSUE_ORDER_TYPE_21_AT_LOCATION }, 0 },
		{ "garrison refused keeps mode 1 for units", 3, GameMouse::MODE_GARRISON, []( OrderTargets & ) {}, { CMD_RESET_UNIT_ANIMATION }, GameMouse::MODE_GARRISON },
		{ "garrison refused ends mode 1 for workers", 2, GameMouse::MODE_GARRISON, []( OrderTargets & ) {}, { CMD_RESET_UNIT_ANIMATION }, 0 },
		{ "garrison", 3, GameMouse::MODE_GARRISON, []( OrderTargets &t ) {
			 t.building = 9;
			 t.buildingOwn = t.buildingGarrison = true;
		 },
		  { CMD_ENTER_BUILDING },
		  0 },
		{ "an unfinished preview", 2, 0, []( OrderTargets &t ) {
			 t.preview = 3;
			 t.previewUnfinished = true;
			 t.previewType = 6;
		 },
		  { CMD_PLACE_BUILDING },
		  0 },
		{ "an enemy building", 3, 0, []( OrderTargets &t ) {
			 t.building = 9;
			 t.buildingAttackable = true;
		 },
		  { CMD_ACT_ON_BUILDING },
		  0 },
	};
	for ( const Case &c : cases ) {
		// Targets start from their defaults in each row, so a flag set by one row cannot leak into
		// the next; then the row's own function adds its facts to open ground.
		world.targets = OrderTargets();
		world.targets.groundHit = true;
		world.targets.point = Q_Vector( 40.0f, 50.0f, 2.0f, 0.0f );
		c.set( world.targets );
		world.kind = c.kind;
		g_GameMouse.SetMode( c.mode );
		EXPECT_EQ( Click(), c.ids ) << c.what;
		EXPECT_EQ( g_GameMouse.GetMode(), c.modeAfter ) << c.what;
		// Of the rows that give CMD_ACT_ON_BUILDING, the repair row is the one with kind 2; the
		// enemy building row has kind 3 and skips this check.
		if ( c.ids == Ids{ CMD_ACT_ON_BUILDING } && c.kind == 2 ) {
			EXPECT_EQ( U16At( 22 ), 0 ) << "the worker's repair goes with mode 0";
		}
		// The refused garrison row for units leaves its mode on, so the mode is cleared before the
		// next row.
		g_GameMouse.SetMode( 0 );
	}
}

TEST_F( GameMouseOrdersTest, AMoveAtXZeroIsNotWritten ) {
	// The ground hit set up by the fixture stays true and y is 50, so the zero in x is what stops
	// the move.
	world.targets.point = Q_Vector( 0.0f, 50.0f, 0.0f, 0.0f );
	EXPECT_EQ( Click(), Ids() );
}

TEST_F( GameMouseOrdersTest, BattleGearTargetingEndsAtTheFirstRightClick ) {
	g_GameMouse.BeginBattleGearTargeting( 4 );
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_BATTLE_GEAR );
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), CursorSet::KIND_TARGETING );
	// With no unit, building or ground under the pointer nothing can take the gear. The click then
	// gives the refusal, plays response 9, ends the mode and clears the pending gear once.
	world.targets.groundHit = false;
	EXPECT_EQ( Click(), Ids{ CMD_RESET_UNIT_ANIMATION } ) << "no valid target: the refusal";
	EXPECT_EQ( world.responses.back().response, 9 );
	EXPECT_EQ( g_GameMouse.GetMode(), 0 );
	EXPECT_EQ( g_GameMouse.GetTargetedGear(), -1 );
	EXPECT_EQ( world.pendingCleared, 1u );

	g_GameMouse.BeginBattleGearTargeting( 4 );
	world.targets.unit = 5;
	// The ground hit is still false from the first part, so the unit has to be accepted as a gear
	// target by itself.
	world.targets.unitGearTarget = true;
	Click();
	EXPECT_EQ( world.gearKind, 0 ) << "a valid unit first";
	EXPECT_EQ( g_GameMouse.GetMode(), 0 );

	g_GameMouse.BeginBattleGearTargeting( 4 );
	g_GameMouse.OnLeftButtonDown( 10, 10, 0 );
	EXPECT_EQ( g_GameMouse.GetMode(), 0 ) << "a left press ends it";
	g_GameMouse.BeginSpellTargeting( 2 );
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_GLOBAL_SPELL );
	g_GameMouse.HideCursor();
	EXPECT_EQ( g_GameMouse.GetTargetedSpell(), -1 ) << "hiding ends the spell targeting";
}

TEST_F( GameMouseOrdersTest, SixOfOneTypeReplyOnceThreeReplyThreeTimes ) {
	world.kind = 2;
	world.targets.unit = 5;
	world.targets.unitAlive = world.targets.unitAttackable = true;
	world.types = { 7, 7, 7, 7, 7, 7 };
	// World keeps the count and the type list apart, so both have to be changed together for the
	// selection to make sense.
	world.selection.localCount = 6;
	Click();
	ASSERT_EQ( world.responses.size(), 1u );
	EXPECT_EQ( world.responses[0].response, 11 );
	world.responses.clear();
	world.types = { 7, 7, 7 };
	world.selection.localCount = 3;
	Click();
	ASSERT_EQ( world.responses.size(), 3u );
	for ( const Response &r : world.responses ) {
		EXPECT_EQ( r.response, 0 );
	}
}

TEST_F( GameMouseOrdersTest, ALargeArmyCriesAndRepliesLaterByType ) {
	world.targets.unit = 5;
	world.targets.unitAlive = world.targets.unitAttackable = true;
	// Two of type 3 and four of type 7, sorted as the fake promises. Type 7 cries at once with
	// response 15. Type 3 has two members, under the reply value of 3, so it gets response 14
	// after 250 + 100 = 350.
	world.types = { 3, 3, 7, 7, 7, 7 };
	world.selection.firstType = 7;
	world.selection.localCount = 6;
	world.threshold = 4;
	world.reply = 3;
	world.range = 100;
	world.base = 250;
	world.battleCry = true;
	Click();
	ASSERT_EQ( world.responses.size(), 1u );
	EXPECT_EQ( world.responses[0].response, 15 );
	ASSERT_EQ( world.queued.size(), 1u ) << "type 7 cried; type 3 replies later";
	EXPECT_EQ( world.queued[0].type, 3 );
	EXPECT_EQ( world.queued[0].response, 14 ) << "two of them: below the reply threshold";
	EXPECT_EQ( world.delays[0], 350u );
	world.responses.clear();
	// With the same army but no cry allowed, a single ordinary response 0 is played at once
	// instead of response 15.
	world.battleCry = false;
	Click();
	ASSERT_EQ( world.responses.size(), 1u );
	EXPECT_EQ( world.responses[0].response, 0 );
}

TEST_F( GameMouseOrdersTest, AValidPlacementPlacesAnInvalidOneKeepsTheDraggedAngle ) {
	world.kind = 2;
	world.fits = false;
	g_GameMouse.BeginPlacement( 6 );
	ASSERT_TRUE( g_GameMouse.IsPlacing() );
	EXPECT_FLOAT_EQ( g_GameMouse.GetFootprintSize(), 4.0f );
	// drag a third of the view width with the right button: one turn
	g_GameMouse.OnMouseMove( 300, 300 );
	g_GameMouse.Update( 100 );
	EXPECT_FALSE( g_GameMouse.IsPlacementValid() );
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 32 ) << "an invalid site shows cursor 32";
	g_GameMouse.OnRightButtonDown( 300, 300, 0 );
	// The integer division gives 333 pixels, just short of the 333.33 that make a full turn, so
	// the expected angle is 6.2831853 x 0.999, about 6.277 radians.
	g_GameMouse.OnMouseMove( 300 + 1000 / 3, 300 );
	g_GameMouse.Update( 200 );
	EXPECT_NEAR( g_GameMouse.GetDragAngle(), 6.2831853f * 333.0f / 333.3333f, 1e-3f );
	g_GameCommandQueue.Reset();
	world.ticks += 1000;
	// Releasing on a blocked site writes no command but moves the dragged angle into the committed
	// one and sets the drag back to 0, so a later drag adds to the turn already made.
	g_GameMouse.OnRightButtonUp( 300 + 1000 / 3, 300, 0 );
	EXPECT_EQ( WrittenIds(), Ids() );
	EXPECT_TRUE( g_GameMouse.IsPlacing() );
	EXPECT_NEAR( g_GameMouse.GetCommittedAngle(), 6.2831853f * 333.0f / 333.3333f, 1e-3f ) << "the turn is kept";
	EXPECT_EQ( g_GameMouse.GetDragAngle(), 0.0f );

	world.fits = true;
	// A frame has to pass before IsPlacementValid() reports the changed site.
	g_GameMouse.Update( 300 );
	EXPECT_TRUE( g_GameMouse.IsPlacementValid() );
	RightClick( 0x04 );
	ASSERT_EQ( WrittenIds(), Ids{ CMD_PLACE_BUILDING } );
	EXPECT_NE( FirstWord() & GAME_COMMAND_FLAG, 0 ) << "Shift queues the construction";
	// In this command the building type is the word at offset 4 and the site's x follows at offset
	// 6.
	EXPECT_EQ( U16At( 4 ), 6 );
	EXPECT_EQ( world.placed, 1u );
	EXPECT_FALSE( g_GameMouse.IsPlacing() ) << "one click places one building";
	EXPECT_EQ( g_GameMouse.GetCommittedAngle(), 0.0f ) << "the next placement starts unrotated";

	// The site still fits here. Unlike a blocked site, which keeps the placement going, a type
	// that may not be built ends it without a command.
	world.mayBuild = false;
	g_GameMouse.BeginPlacement( 6 );
	g_GameMouse.Update( 400 );
	g_GameCommandQueue.Reset();
	RightClick();
	EXPECT_EQ( WrittenIds(), Ids() ) << "a type that may not be built now: no command";
	EXPECT_FALSE( g_GameMouse.IsPlacing() );

	world.previewMade = false;
	g_GameMouse.BeginPlacement( 6 );
	EXPECT_FALSE( g_GameMouse.IsPlacing() );
	EXPECT_EQ( g_GameMouse.GetPlacementType(), -1 );
}

TEST_F( GameMouseOrdersTest, TheRightPressTestsTheSiteUnderIt ) {
	world.kind = 2;
	world.fits = false;
	g_GameMouse.BeginPlacement( 6 );
	g_GameMouse.OnMouseMove( 300, 300 );
	g_GameMouse.Update( 100 );
	ASSERT_FALSE( g_GameMouse.IsPlacementValid() );
	// the pointer jumps to a free site and clicks before a frame sees it there
	world.fits = true;
	world.pick = Q_Vector( 220.0f, 140.0f, 0.0f, 0.0f );
	g_GameCommandQueue.Reset();
	RightClick( 0, 700, 200 );
	ASSERT_EQ( WrittenIds(), Ids{ CMD_PLACE_BUILDING } );
	float		   x = 0.0f;
	// The queue holds x as raw bytes, so the four bytes are joined and copied into a float; 220.0
	// is stored as 0x435C0000. The value is copied and not computed, so an exact comparison is
	// right.
	const uint32_t bits = U32At( 6 );
	std::memcpy( &x, &bits, sizeof( x ) );
	EXPECT_EQ( x, 220.0f ) << "placed at the site under the press";
	EXPECT_FALSE( g_GameMouse.IsPlacing() );

	// a press on a blocked site keeps the placement
	world.fits = false;
	g_GameMouse.BeginPlacement( 6 );
	g_GameMouse.Update( 200 );
	// The last frame sees a free site and the site is blocked just before the press. The press has
	// to ask again; going by the frame's answer would place the building here.
	world.fits = true;
	g_GameMouse.Update( 300 );
	world.fits = false;
	g_GameCommandQueue.Reset();
	RightClick( 0, 700, 200 );
	EXPECT_EQ( WrittenIds(), Ids() );
	EXPECT_TRUE( g_GameMouse.IsPlacing() );
}

TEST_F( GameMouseOrdersTest, SpellTargetingShowsItsRadiusOnlyWhereTheSpellMayBeCast ) {
	// Static locals can be used by lambdas without captures. They outlive the test body, hence the
	// explicit reset when the test is run again.
	static uint32_t created, released;
	created = released = 0;
	GameMouseMarkerServices &m = g_GameMouseMarkerServices;
	// The growing count doubles as the decal handle, so each decal made gets a new handle other
	// than 0, and 0 stands for no decal.
	m.createDecal = []( int32_t kind, int32_t spell ) { return kind == GameMouse::DECAL_SPELL && spell == 4 ? ++created : 0u; };
	m.releaseDecal = []( int32_t, uint32_t ) { released++; };
	world.kind = 5;
	g_GameMouse.OnMouseMove( 300, 300 );
	g_GameMouse.Update( 16 );
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 0 ) << "no targeted spell";

	g_GameMouse.BeginSpellTargeting( 4 );
	// Taken after targeting has begun, so a decal made by the call itself does not count in the
	// total below.
	const uint32_t atBegin = created;
	struct Step {
		bool	castable, ground;
		int32_t cursor;
		bool	decal;
	};
	// The decal is made at the second step, kept at the third, given back when the ground is lost
	// and made again at the fifth: two in all.
	const Step steps[] = { { false, true, 32, false }, { true, true, 33, true }, { true, true, 33, true }, { true, false, 32, false }, { true, true, 33, true } };
	uint32_t   now = 16;
	for ( const Step &st : steps ) {
		world.selection.spellCastable = st.castable;
		world.targets.groundHit = st.ground;
		g_GameMouse.Update( now += 16 );
		EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), st.cursor ) << st.castable << st.ground;
		EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ) != 0, st.decal ) << st.castable << st.ground;
	}
	EXPECT_EQ( created - atBegin, 2u ) << "made again only after it was given back";
	g_GameMouse.EndSpellTargeting();
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u );
	// TearDown leaves the marker services alone, so this test has to empty them itself.
	g_GameMouseMarkerServices = GameMouseMarkerServices();
}

TEST_F( GameMouseOrdersTest, TheSiteSnapsAndTheKeySpinSpeedsUp ) {
	world.snapTo = Q_Vector( 104.0f, 121.0f, 0.0f, 0.0f );
	g_GameMouse.BeginPlacement( 6 );
	g_GameMouse.OnMouseMove( 300, 300 );
	// A frame at time 0 gives the spin below a known start for its elapsed times.
	g_GameMouse.Update( 0 );
	EXPECT_TRUE( g_GameMouse.IsPlacementValid() );
	EXPECT_EQ( g_GameMouse.GetPlacementPoint().x, 104.0f ) << "the search's site";

	g_GameMouse.SetPlacementSpin( true, true );
	EXPECT_EQ( g_GameMouse.GetSpinSpeed(), 1.0f );
	uint32_t now = 0;
	g_GameMouse.Update( now += 16 );
	EXPECT_LT( g_GameMouse.GetSpinSpeed(), 5.0f ) << "starts slowly";
	// Steps of 16 run until 1104, long enough to reach the top speed. The turn is measured after
	// that, so 100 ms at a steady 180 degrees a second must add 18 degrees, about 0.314 radians.
	while ( now < 1100 ) {
		g_GameMouse.Update( now += 16 );
	}
	EXPECT_EQ( g_GameMouse.GetSpinSpeed(), 180.0f ) << "about a second to full speed";
	const float before = g_GameMouse.GetPlacementAngle();
	g_GameMouse.Update( now += 100 );
	EXPECT_NEAR( g_GameMouse.GetPlacementAngle() - before, 180.0f * 0.017453292f * 0.1f, 1e-4f );
	g_GameMouse.SetPlacementSpin( false, true );
	EXPECT_EQ( g_GameMouse.GetSpinSpeed(), 1.0f );
}

TEST( GameMouseFootprint, BlockedCellsAreRedFreeAndOutsideBlack ) {
	const Q_Color red( 1.0f, 0.0f, 0.0f, 1.0f ), black( 0.0f, 0.0f, 0.0f, 1.0f );
	const uint8_t all[2] = { 0xFF, 0x03 }; // ten bits, all set
	// Cell (50, 50) lies far outside ten bits and is still red, so a fully set map is decided
	// before the cell's index matters.
	EXPECT_EQ( GameMouse::FootprintCellColor( 50, 50, all, 10, 0, 0, 1.0f ), red ) << "all set: red everywhere";
	// stride 27 (26 × 1 + 1): cell (2, 1) with origin (1, 1) is bit 1
	const uint8_t some[8] = { 0x02 };
	// Taking off the origin leaves column 1, row 0, so the index is 0 x 27 + 1 = 1, the bit set in
	// 0x02. Cell (3, 1) gives index 2, which is clear, and (2, 9) gives 8 x 27 + 1 = 217, past the
	// 64 bits.
	EXPECT_EQ( GameMouse::FootprintCellColor( 2, 1, some, 64, 1, 1, 1.0f ), red );
	EXPECT_EQ( GameMouse::FootprintCellColor( 3, 1, some, 64, 1, 1, 1.0f ), black );
	EXPECT_EQ( GameMouse::FootprintCellColor( 0, 0, some, 64, 1, 1, 1.0f ), black ) << "before the grid";
	EXPECT_EQ( GameMouse::FootprintCellColor( 2, 9, some, 64, 1, 1, 1.0f ), black ) << "past the grid";
	// An absent map with 0 bits must count as free and not as fully set.
	EXPECT_EQ( GameMouse::FootprintCellColor( 2, 1, nullptr, 0, 1, 1, 1.0f ), black );
}

} // namespace

namespace {

TEST( GameMouseHoverFacts, TheCursorFollowsWhatLiesUnderThePointer ) {
	struct Case {
		const char *what;
		int32_t		kind, mode;
		void ( *set )( OrderTargets &t, OrderSelection &s );
		int32_t cursor;
	};
	// Neighbouring rows differ by one fact to show which one decides: an own building gives 29
	// when burning and 27 when damaged. Some cursors need facts from both sides, such as 28 for a
	// drop-off together with a first unit that carries something.
	const Case cases[] = {
		{ "workers on open ground", 2, 0, []( OrderTargets &, OrderSelection & ) {}, 25 },
		{ "a foreign selection", 2, 0, []( OrderTargets &, OrderSelection &s ) { s.firstOwn = false; }, 0 },
		{ "workers at an own burning building", 2, 0,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.building = 3;
			  t.buildingOwn = t.buildingBurning = true;
		  },
		  29 },
		{ "workers at an own damaged building", 2, 0,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.building = 3;
			  t.buildingOwn = t.buildingDamaged = true;
		  },
		  27 },
		{ "carrying workers at a drop-off", 2, 0,
		  []( OrderTargets &t, OrderSelection &s ) {
			  t.building = 3;
			  t.buildingOwn = t.buildingDropOff = true;
			  s.firstCarries = true;
		  },
		  28 },
		{ "workers at a food source", 2, 0,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.object = 4;
			  t.objectFood = t.objectSource = true;
		  },
		  14 },
		{ "gather mode over nothing", 2, GameMouse::MODE_GATHER, []( OrderTargets &, OrderSelection & ) {}, 32 },
		{ "gather mode over a mine", 2, GameMouse::MODE_GATHER,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.building = 3;
			  t.buildingMine = true;
		  },
		  14 },
		{ "repair mode over a whole building", 2, GameMouse::MODE_REPAIR,
		  []( OrderTargets &t, OrderSelection & ) { t.building = 3; }, 32 },
		{ "units at a trapped ally", 3, 0,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.unit = 5;
			  t.unitAlive = t.unitCaptive = t.unitAllied = true;
		  },
		  34 },
		{ "units at an own tower that takes them", 3, 0,
		  []( OrderTargets &t, OrderSelection &s ) {
			  t.building = 3;
			  t.buildingOwn = t.buildingGarrison = true;
			  s.firstMayGarrison = true;
		  },
		  16 },
		{ "mode 4 over an own unit", 3, GameMouse::MODE_ATTACK_POINT,
		  []( OrderTargets &t, OrderSelection & ) {
			  t.unit = 5;
			  t.unitOwn = true;
		  },
		  21 },
		{ "workers where the first unit cannot walk", 2, 0, []( OrderTargets &, OrderSelection &s ) { s.firstCanReachPointer = false; }, 32 },
		{ "units where the first unit cannot walk", 3, 0, []( OrderTargets &, OrderSelection &s ) { s.firstCanReachPointer = false; }, 32 },
		{ "a building that cannot reach the pointer", 1, 0, []( OrderTargets &, OrderSelection &s ) { s.canReachPointer = false; }, 32 },
		{ "an aiming building over an enemy", 1, 0,
		  []( OrderTargets &t, OrderSelection &s ) {
			  s.canAim = true;
			  t.unit = 5;
			  t.unitAlive = t.unitAimTarget = true;
		  },
		  37 },
	};
	for ( const Case &c : cases ) {
		OrderTargets   t;
		OrderSelection s;
		// The usual own selection is set before the row's function runs, so a row can take a fact
		// away again, as the foreign selection does with firstOwn.
		s.firstUnit = s.firstOwn = true;
		s.canReachPointer = true;
		c.set( t, s );
		EXPECT_EQ( GameMouse::HoverCursorFor( c.kind, c.mode, t, s, HoverFacts() ), c.cursor ) << c.what;
	}
}

} // namespace
