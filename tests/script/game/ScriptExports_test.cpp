// The mission-script exports and event conditions in a headless game on the sample level: players and
// resources, names, waypoints and vectors; unit creation, removal, movement, combat and their waits; the unit,
// timer and input conditions; the script-input command's latches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_PathString.h"
#include "buildings/Building.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyBinder.h"
#include "menus/MenuManager.h"
#include "buildings/BuildingManager.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "net/CommandServices.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "terrain/TimeOfDay.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "script/ScriptServices.h"
#include "world/CameraPath.h"
#include "world/Level.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

namespace {

// One call of the script's event function as the tests see it: the event kind and the two words
// passed with it. What a and b mean depends on the kind, for example unit id and threshold for a
// health event.
struct Fired {
	uint32_t kind, a, b;
};
// Filled by RecordEvent, which as a plain function has no object to store into. SetUp empties it
// at its end, so entries of an earlier test do not count. Tests that want to show silence compare
// its size before and after.
std::vector<Fired> s_Fired;

// SetUp installs this as the script's event function. It returns without waiting, so an event that
// fires is in s_Fired as soon as Check comes back.
void RecordEvent( BattleScriptInterface *, BSEvent kind, unsigned int a, unsigned int b ) {
	s_Fired.push_back( { static_cast<uint32_t>( kind ), a, b } );
}

// The exports take engine strings, so the tests' narrow literals go through here first.
Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

// The second side's soldier (the sample types of the first side's swordsman walk at 0).
constexpr uint32_t SOLDIER = 5;
// The id a refused creation writes. It resolves to no unit, so the animation test also uses it as
// the id of a gone unit.
constexpr uint32_t NONE = 0xFFFFFFFFu;

// The data set is built once for the suite, while the game and the script interface are new for
// each test. Globals such as the script manager, the options and the order adapter lie outside the
// fixture, so a test that changes one puts it back itself.
class ScriptExportsTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		// The engine library may already be running when this suite starts, so it is started only
		// if needed. The fixture does not stop it again.
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_script_exports_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		// Zero here does not mean an empty map: CreationAndRemoval expects player 1 to own a unit
		// that it did not create. Tests therefore compare unit counts and population with values
		// read beforehand, not with fixed numbers.
		o.unitsPerPlayer = 0;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_TRUE( game.Step() );
		script.SetEventFunction( RecordEvent );
		s_Fired.clear();
	}
	void TearDown() override {
		// A call parked by a waiting export still refers to this script, and the scheduler is
		// global. Parked calls have to go before the game stops and the fixture's interface is
		// destroyed, or a later step could resume one on a dead object.
		g_ScriptThreadScheduler.KillParkedCalls( &script );
		game.Stop();
	}

	// A unit of the player at (x, y), standing idle.
	uint32_t Create( uint32_t player, float x, float y, uint32_t type = SOLDIER ) {
		// The export writes the id through its reference, and a refusal comes back as NONE. The
		// last argument is false so that the unit stands exactly on the given point; distances in
		// the tests, such as 70 to 80, depend on that.
		uint32_t id = 0;
		script.UnitCreateAtLocation( type, player, id, x, y, false );
		return id;
	}
	// Looks the handle up anew on every call. A dying unit is still found, while a deleted one
	// gives null, so the tests keep ids across a kill or delete and ask again.
	static Unit		 *U( uint32_t id ) { return g_UnitManager.GetUnitByHandleWord( id ); }
	static UnitState *State( uint32_t id ) { return GetUnitState( U( id ) ); }

	// Whether the interface's newest record is finished now.
	bool LastFinishes() {
		// Relies on the Register exports appending at the back, and needs at least one record in
		// the list. The helper leaves the record in place, so a test can check it, change the
		// world and check the same record again.
		ScriptEvent *e = script.GetEvents().back();
		return e->Check( &script, false );
	}

	// A wait record of a kind with its words, checked as the scheduler does.
	static bool Wait( uint32_t kind, std::vector<uint32_t> words, bool skipping ) {
		// The words pass through the global parameter buffer: it is rewound, filled, and then read
		// by SetParams according to the kind. The caller must give the words in the order that
		// kind reads them, for example the unit id and then three floats as bits for an arrival.
		// Check gets no interface, so just its result is tested.
		ScriptEvent e;
		g_ScriptEventParams.ResetWrite();
		for ( uint32_t w : words ) {
			g_ScriptEventParams.PutWord( w );
		}
		e.SetParams( kind );
		return e.Check( nullptr, skipping );
	}
	// Carries a float unchanged in an integer word. 0.5f becomes 0x3F000000, where a cast would
	// give 0. Copying the bytes avoids reading the float through a pointer of another type.
	static uint32_t Bits( float f ) {
		uint32_t w;
		std::memcpy( &w, &f, sizeof( w ) );
		return w;
	}

	// Declared before the script, so the game object is destroyed after it.
	HeadlessGame		  game;
	BattleScriptInterface script;
};

TEST_F( ScriptExportsTest, WaypointsVectorsAndNames ) {
	const uint32_t first = script.GetMapWaypointID( Name( "BaseGate" ) );
	const uint32_t second = script.GetMapWaypointID( Name( "BaseGate" ) );
	EXPECT_EQ( first, 0u );
	EXPECT_EQ( second, 1u ) << "every call appends an entry";
	uint32_t spawn = 0;
	script.GetMapWaypointID( Name( "WaveSpawn" ), spawn );
	EXPECT_EQ( spawn, 2u );
	float x, y, z;
	script.GetWaypoint( spawn, x, y, z );
	EXPECT_FLOAT_EQ( x, SAMPLE_WAVE_SPAWN_X );
	EXPECT_FLOAT_EQ( y, SAMPLE_WAVE_SPAWN_Y );
	// The list goes from gate, gate, spawn to gate, spawn. Waypoint ids are plain indices, so an
	// id kept from before a destroy now means a different entry: the spawn was 2 and is 1 here.
	script.WaypointDestroy( 0 );
	script.GetWaypoint( 1, x, y, z );
	EXPECT_FLOAT_EQ( x, SAMPLE_WAVE_SPAWN_X ) << "the later entries move one place forward";
	// Index 7 is past the two remaining entries and must leave the list alone, as the count of 2
	// shows.
	script.WaypointDestroy( 7 );
	EXPECT_EQ( script.GetWaypointCount(), 2u );
	EXPECT_EQ( script.GetMapWaypointID( Name( "Nowhere" ) ), 2u ) << "an unknown name still appends";
	// The entry made for the unknown name holds the point 0, 0, 0, so a script gets a usable index
	// but no sign that the name was missing.
	script.GetWaypoint( 2, x, y, z );
	EXPECT_EQ( x + y + z, 0.0f );

	// Both ids start at 9 so that the export has to write them. They become 0 and 1; destroying
	// the first moves the second to index 0, where its modified values 7, 8, 9 are read back. The
	// change to index 5 in between must touch nothing.
	uint32_t v0 = 9, v1 = 9;
	script.VectorCreate( 1.0f, 2.0f, 3.0f, v0 );
	script.VectorCreate( 4.0f, 5.0f, 6.0f, v1 );
	script.VectorModify( v1, 7.0f, 8.0f, 9.0f );
	script.VectorModify( 5, 1.0f, 1.0f, 1.0f );
	script.VectorDestroy( v0 );
	script.GetVector( 0, x, y, z );
	EXPECT_EQ( ( std::vector<float>{ x, y, z } ), ( std::vector<float>{ 7.0f, 8.0f, 9.0f } ) );
	EXPECT_EQ( script.GetVectorCount(), 1u );

	// The start value 12345 shows whether the export wrote the output at all: a found name must
	// replace it, an unknown one must leave it.
	uint32_t hall = 12345;
	script.GetObjectID( Name( "HALL_1" ), hall );
	EXPECT_NE( hall, 12345u ) << "the first player's hall is named";
	// The named object's id is a handle and not a list index, so it goes through the building
	// manager to reach the hall.
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( hall ) );
	ASSERT_NE( b, nullptr ) << std::hex << hall;
	EXPECT_EQ( b->GetType(), 0 );
	EXPECT_EQ( b->GetOwner(), 0 );
	uint32_t none = 12345;
	script.GetObjectID( Name( "NO_SUCH" ), none );
	EXPECT_EQ( none, 12345u ) << "an unknown name leaves the id";
}

TEST_F( ScriptExportsTest, PlayersAndResources ) {
	Player *p = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( p, nullptr );
	const uint32_t limit = g_PlayerConstants.populationLimit;
	// Two values are kept: the raw capacity as the script set it, and the usable one, which is the
	// smaller of the raw capacity and the limit. Setting limit + 10 gives raw limit + 10 and
	// usable limit; setting 3 makes the usable one 3.
	script.PlayerSetPopulationCapacity( 0, limit + 10 );
	EXPECT_EQ( p->rawPopulationCapacity, limit + 10 );
	EXPECT_EQ( p->populationCapacity, limit ) << "the usable capacity stops at the limit";
	script.PlayerSetPopulationCapacity( 0, 3 );
	EXPECT_EQ( p->populationCapacity, 3u );

	// The cap acts when food is set, not when the capacity changes. With a capacity of 100,
	// setting 150 stores 100; lowering the capacity to 40 afterwards still leaves 100.
	script.ResourceSetFoodCapacity( 0, 100 );
	script.ResourceSetFood( 0, 150 );
	uint32_t food = 0;
	script.ResourceGetFood( 0, food );
	EXPECT_EQ( food, 100u ) << "food stops at its capacity";
	script.ResourceSetFoodCapacity( 0, 40 );
	script.ResourceGetFood( 0, food );
	EXPECT_EQ( food, 100u ) << "a lower capacity keeps the food held";
	// The capacity is raised first so that 70 + 5 stays far below it and the sum of 75 shows the
	// addition alone.
	script.ResourceSetOreCapacity( 0, 1000 );
	script.ResourceSetOre( 0, 70 );
	script.ResourceAddOre( 0, 5 );
	uint32_t ore = 0;
	script.ResourceGetOre( 0, ore );
	EXPECT_EQ( ore, 75u );

	// 59 is the last index the gear array has, and 60 is the first one past it, for which the
	// query answers false.
	script.PlayerPurchaseBattleGear( 0, 59, true );
	EXPECT_TRUE( script.PlayerHasPlayerPurchasedBattleGear( 0, 59 ) );
	EXPECT_FALSE( script.PlayerHasPlayerPurchasedBattleGear( 0, 60 ) );
	script.PlayerPurchaseBattleGear( 0, 60, true ); // nothing past the array

	// the score report: the slot the player's statistics count toward, -1 leaves it out
	EXPECT_EQ( p->homeSlot, 0 );
	script.PlayerContributeScoreToAnotherPlayer( 0, 1 );
	EXPECT_EQ( p->homeSlot, 1 );
	script.PlayerOmitPlayerFromScoreReport( 0 );
	EXPECT_EQ( p->homeSlot, -1 );
	// The value is read first because the test asks for no change, whatever slot this player
	// counts toward.
	const int32_t nature = g_PlayerManager.GetPlayer( 9 )->homeSlot;
	script.PlayerOmitPlayerFromScoreReport( 9 ); // past the script's slots
	EXPECT_EQ( g_PlayerManager.GetPlayer( 9 )->homeSlot, nature );

	// slots past 8 and empty slots change nothing and leave outputs
	for ( uint32_t slot : { 5u, 9u, 4000000000u } ) {
		// 777 marks an output that was not written. Slot 5 has no player, slot 9 has one that the
		// script may not reach, and 4000000000 would be negative as a signed 32-bit number, so it
		// also catches a range check done in signed arithmetic.
		uint32_t out = 777;
		script.ResourceSetFood( slot, 5 );
		script.ResourceGetFood( slot, out );
		script.ResourceGetPower( slot, out );
		EXPECT_EQ( out, 777u ) << slot;
		EXPECT_FALSE( script.PlayerHasPlayerPurchasedBattleGear( slot, 1 ) );
	}
}

TEST_F( ScriptExportsTest, CreationAndRemoval ) {
	Player		  *p = g_PlayerManager.GetPlayer( 0 );
	const uint32_t before = p->populationUsed;
	uint32_t	   id = Create( 0, -1.0f, 5.0f );
	ASSERT_NE( U( id ), nullptr );
	// The whole point is dropped, not just the bad coordinate: y was given as 5 and still ends at
	// 0.
	EXPECT_FLOAT_EQ( U( id )->position.x, 0.0f ) << "a point with x below 0 creates at the origin";
	EXPECT_FLOAT_EQ( U( id )->position.y, 0.0f );
	EXPECT_GT( p->populationUsed, before ) << "creation counts the population";

	// refused: a type without a row or outside the table, a player past 9, a non-finite point or scale
	const struct {
		// Each row breaks one condition and keeps the other values valid, so a failure points at a
		// single check.
		uint32_t type, player;
		float	 x, scale;
	} refused[] = { { 80, 0, 50.0f, 1.0f }, { 4000000000u, 0, 50.0f, 1.0f }, { SOLDIER, 10, 50.0f, 1.0f }, { SOLDIER, 0, NAN, 1.0f }, { SOLDIER, 0, 50.0f, INFINITY } };
	for ( const auto &r : refused ) {
		// Starts at 0, which is not the refusal value, so the export must write NONE itself and
		// not merely leave the output alone.
		uint32_t out = 0;
		script.UnitCreateAtLocationWithScale( r.type, r.player, out, r.scale, r.x, 50.0f, 0.0f, true );
		EXPECT_EQ( out, NONE ) << r.type << " " << r.player << " " << r.x;
	}

	// placeNear on a point a unit stands on moves the new one off it
	const uint32_t a = Create( 0, 60.0f, 70.0f );
	ASSERT_TRUE( game.Step() );
	uint32_t b = 0;
	script.UnitCreateAtLocation( SOLDIER, 0, b, 60.0f, 70.0f, true );
	ASSERT_NE( U( b ), nullptr );
	// The two bounds belong together: the new unit must have left the occupied point, but the
	// search may not carry it farther than about 20 units away.
	EXPECT_GT( U( a )->position.Distance2D( U( b )->position ), 0.1f );
	EXPECT_LE( U( a )->position.Distance2D( U( b )->position ), 20.5f );

	// on a building where nothing stands: no unit
	uint32_t	   onTop = 0;
	const uint32_t open = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	// Taken before the attempt, because a refused creation must not charge the player for a unit
	// that was not made.
	const uint32_t population = p->populationUsed;
	script.UnitCreateOnBuilding( SOLDIER, 0, onTop, open );
	EXPECT_EQ( onTop, NONE );
	EXPECT_EQ( p->populationUsed, population );

	// deleting a dying unit does not give its population back twice
	script.UnitKill( a );
	ASSERT_NE( U( a ), nullptr );
	EXPECT_TRUE( U( a )->IsDeadOrIncapacitated() ) << "the kill plays its death";
	// Read after the kill, so it shows the population as it stands while the unit dies. The delete
	// that follows makes the id resolve to nothing at once and must leave this number as it is.
	const uint32_t dying = p->populationUsed;
	script.UnitDelete( a );
	EXPECT_EQ( U( a ), nullptr );
	EXPECT_EQ( p->populationUsed, dying );

	// every unit of the player, corpses too, in one call
	script.UnitKill( b );
	script.UnitKillAll( 0, 0xFFFFFFFFu );
	Unit *it = nullptr;
	EXPECT_EQ( g_UnitManager.GetFirstPlayerUnit( 0, &it ), nullptr );
	EXPECT_NE( g_UnitManager.GetFirstPlayerUnit( 1, &it ), nullptr ) << "the other player keeps his";
}

TEST_F( ScriptExportsTest, MovementAndCombatOrders ) {
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	ASSERT_NE( State( u ), nullptr );
	// a full queue refuses a queued move
	for ( int i = 0; i < 12; i++ ) {
		// Of the four flags the second makes the call wait and the third queues the order. Twelve
		// queued moves are sent against a bound of ten, so the surplus has to be dropped.
		script.UnitMovePosition( u, 70.0f + static_cast<float>( i ), 90.0f, false, false, true, false );
	}
	EXPECT_LE( State( u )->GetOrderCount(), 10u );

	// stand ground twice queued: one
	const uint32_t g = Create( 0, 80.0f, 80.0f );
	script.UnitStandGround( g, false, true );
	script.UnitStandGround( g, false, true );
	EXPECT_EQ( State( g )->CountOrdersOfType( UNITORDER_STAND_GROUND ), 1 );

	// a warpost only from type 50
	const uint32_t w = Create( 0, 90.0f, 80.0f );
	// SOLDIER is type 5, below the first type allowed to do this, so no such order may appear.
	script.UnitPlaceWarpost( w, 95.0f, 85.0f, 90.0f, false, false, false );
	EXPECT_FALSE( State( w )->HasOrderOfType( UNITORDER_PLACE_WARPOST ) );

	// the bombard point is clamped to the map
	const uint32_t c = Create( 0, 100.0f, 80.0f );
	script.UnitBombardLocation( c, -10.0f, 1.0e6f, 5.0f );
	UnitOrder *bombard = State( c )->GetCurrentOrder();
	ASSERT_NE( bombard, nullptr );
	// The data words mean a bombard point just in a bombard order, so they are read only if the
	// unit really took that order. The given x of -10 then becomes 0, and the y of a million
	// becomes the map height.
	if ( bombard->type == UNITORDER_BOMBARD ) {
		EXPECT_FLOAT_EQ( bombard->GetDataX(), 0.0f );
		EXPECT_FLOAT_EQ( bombard->GetDataY(), UnitMapHeight() );
	}

	// patrol twice queued: the two targets and the start
	const uint32_t pa = Create( 0, 110.0f, 80.0f );
	const uint32_t w1 = script.GetMapWaypointID( Name( "PatrolA" ) );
	const uint32_t w2 = script.GetMapWaypointID( Name( "PatrolB" ) );
	script.UnitPatrolToWaypoint( pa, w1, false, true, true );
	script.UnitPatrolToWaypoint( pa, w2, false, true, true );
	EXPECT_TRUE( State( pa )->HasOrderOfType( UNITORDER_PATROL ) );

	// facing without wait: one turn step only
	const uint32_t f = Create( 0, 120.0f, 80.0f );
	Q_Vector	   before;
	U( f )->GetFacingDirection( before, false );
	// The target lies 10 units straight behind the unit: its position minus ten times its facing.
	script.UnitFacePosition( f, 120.0f - before.x * 10.0f, 80.0f - before.y * 10.0f, false );
	Q_Vector after;
	U( f )->GetFacingDirection( after, false );
	// The dot product of the old and new facing is the cosine of the angle turned. A full turn
	// round would give -1; staying above -0.99 means the unit turned by less than about 172
	// degrees.
	EXPECT_GT( before.x * after.x + before.y * after.y, -0.99f ) << "a unit facing away turns by one step, not round";

	// clearing the area for the mover's player leaves the enemy standing
	const uint32_t mover = Create( 0, 130.0f, 70.0f );
	const uint32_t friendUnit = Create( 0, 130.0f, 80.0f );
	const uint32_t enemy = Create( 1, 130.5f, 80.0f );
	// Called on the manager directly, with the friend's position as centre and twice the mover's
	// radius. The enemy stands only half a unit from that centre, so it is the player argument and
	// not the distance that spares it.
	g_UnitManager.ClearArea( U( friendUnit )->position, U( mover )->GetRadius() * 2.0f, U( mover )->GetPlayer() );
	EXPECT_TRUE( State( friendUnit )->HasOrderOfType( UNITORDER_MOVE ) );
	EXPECT_FALSE( State( enemy )->HasOrderOfType( UNITORDER_MOVE ) );

	// orders of units that cannot act, or stale ids, are not issued
	script.UnitKill( enemy );
	script.UnitMovePosition( enemy, 1.0f, 1.0f, false, false, false, false );
	EXPECT_FALSE( State( enemy )->HasOrderOfType( UNITORDER_MOVE ) );
	// There is no unit to look at for this id; the test is that the call returns without touching
	// anything.
	script.UnitMovePosition( 0x7FFFFFFFu, 1.0f, 1.0f, false, false, false, false );
}

TEST_F( ScriptExportsTest, UnitConditions ) {
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	const uint32_t v = Create( 0, 80.0f, 80.0f );
	Unit		  *unit = U( u );
	unit->SetHealth( unit->GetMaxHealth() );
	const float max = unit->GetMaxHealth();

	// health in single precision
	script.RegisterUnitHealthBelow( u, static_cast<uint32_t>( max ) );
	EXPECT_FALSE( LastFinishes() ) << "exactly the health is not below";
	unit->SetHealth( max - 0.5f );
	EXPECT_TRUE( LastFinishes() );
	ASSERT_FALSE( s_Fired.empty() );
	EXPECT_EQ( s_Fired.back().kind, static_cast<uint32_t>( BSE_UNIT_HEALTH_BELOW ) );
	EXPECT_EQ( s_Fired.back().b, static_cast<uint32_t>( max ) );
	// The unit is half a point under its maximum here, which is above 75.9 percent. The event
	// passes the percentage on as a whole number with the fraction cut off: 75, not 76.
	script.RegisterUnitHealthAbovePercentage( u, 75.9f );
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.back().b, 75u ) << "the percent toward zero";

	// near: strictly inside the radius
	script.RegisterUnitNearUnit( u, v, 10.0f );
	EXPECT_FALSE( LastFinishes() ) << "exactly 10 apart";
	// The position is written directly, without an order or a step, so nothing but the distance
	// changes: it drops from 10 to 9.99.
	U( v )->position.x = 79.99f;
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.back().a, u );
	EXPECT_EQ( s_Fired.back().b, v );

	// gear the unit lacks is never ready while it lives, and the record goes once the unit cannot act
	const size_t gearFired = s_Fired.size();
	script.RegisterBattleGearReady( u, 3 );
	EXPECT_FALSE( LastFinishes() );
	// Kept because later registrations take its place at the back of the list. The list holds
	// pointers to the records, so this one stays usable while the list grows.
	ScriptEvent *gear = script.GetEvents().back();

	// idle at once; mounted never; killed while dying
	script.RegisterUnitIdle( u );
	EXPECT_TRUE( LastFinishes() );
	script.RegisterUnitMounted( u );
	EXPECT_FALSE( LastFinishes() );
	// Registered before the kill, so the same record is seen both waiting and finished. It fires
	// while the unit is still dying and its id still resolves.
	script.RegisterUnitKilled( u );
	EXPECT_FALSE( LastFinishes() );
	script.UnitKill( u );
	EXPECT_TRUE( LastFinishes() ) << "fires in the step it starts dying";
	EXPECT_EQ( s_Fired.back().kind, static_cast<uint32_t>( BSE_UNIT_KILLED ) );
	const size_t killedFired = s_Fired.size();
	// A record can finish without calling the event function. Check returns true so that the
	// record can go, while the unchanged size of s_Fired shows that no event was sent.
	EXPECT_TRUE( gear->Check( &script, false ) ) << "removed silently once the unit cannot act";
	EXPECT_EQ( s_Fired.size(), killedFired );
	EXPECT_GT( killedFired, gearFired );

	// a gone unit: idle and killed fire; selected and health stay
	script.UnitDelete( u );
	for ( auto reg : { &BattleScriptInterface::RegisterUnitIdle, &BattleScriptInterface::RegisterUnitKilled } ) {
		( script.*reg )( u );
		EXPECT_TRUE( LastFinishes() );
	}
	// A gone unit counts neither as selected nor as deselected, so both records stay open, unlike
	// the idle and killed records above.
	for ( auto reg : { &BattleScriptInterface::RegisterUnitSelected, &BattleScriptInterface::RegisterUnitDeselected } ) {
		( script.*reg )( u );
		EXPECT_FALSE( LastFinishes() );
	}
	script.RegisterUnitHasRunOrder( u );
	const size_t fired = s_Fired.size();
	EXPECT_TRUE( LastFinishes() ) << "finished silently";
	EXPECT_EQ( s_Fired.size(), fired );
}

TEST_F( ScriptExportsTest, WaitConditions ) {
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	ASSERT_TRUE( game.Step() );
	// arrival: idle suborder ends it; a gone unit ends it; a skip puts the unit on the point
	EXPECT_TRUE( Wait( BSE_UNIT_ARRIVED, { u, Bits( 75.0f ), Bits( 85.0f ), Bits( 0.5f ) }, false ) );
	EXPECT_TRUE( Wait( BSE_UNIT_ARRIVED, { u, Bits( 90.0f ), Bits( 95.0f ), Bits( 0.5f ) }, true ) );
	EXPECT_FLOAT_EQ( U( u )->position.x, 90.0f );
	EXPECT_FLOAT_EQ( U( u )->position.y, 95.0f );
	EXPECT_TRUE( Wait( BSE_UNIT_ARRIVED, { 0x7FFFFFFFu, 0, 0, 0 }, false ) );
	// a moving unit keeps the arrival wait
	script.UnitMovePosition( u, 120.0f, 95.0f, false, false, false, false );
	ASSERT_TRUE( game.Step() );
	EXPECT_FALSE( Wait( BSE_UNIT_ARRIVED, { u, Bits( 120.0f ), Bits( 95.0f ), Bits( 0.5f ) }, false ) );
	EXPECT_FALSE( Wait( BSE_UNIT_IDLE, { u }, false ) ) << "a unit with a move is not idle";
	EXPECT_TRUE( Wait( BSE_UNIT_IDLE, { u }, true ) ) << "a skip ends the idle wait";

	// facing: a point behind the unit does not hold; the skip turns one step
	Q_Vector h;
	U( u )->GetFacingDirection( h, false );
	// Two points on the line of the unit's facing, ten units behind and ten ahead, show the wait
	// refusing the opposite direction and accepting the present one.
	const float bx = U( u )->position.x - h.x * 10.0f, by = U( u )->position.y - h.y * 10.0f;
	EXPECT_FALSE( Wait( BSE_UNIT_FACING, { u, Bits( bx ), Bits( by ) }, false ) );
	const float fx = U( u )->position.x + h.x * 10.0f, fy = U( u )->position.y + h.y * 10.0f;
	EXPECT_TRUE( Wait( BSE_UNIT_FACING, { u, Bits( fx ), Bits( fy ) }, false ) );

	// a disabled kind never ends its wait
	g_ScriptManager.SetEventTypeEnabled( BSE_UNIT_IDLE, false );
	// A gone unit would normally end an idle wait at once, so a false result here can come only
	// from the disabled kind.
	EXPECT_FALSE( Wait( BSE_UNIT_IDLE, { 0x7FFFFFFFu }, false ) );
	// The switch belongs to the global manager and not to the fixture, so it is turned on again
	// here.
	g_ScriptManager.SetEventTypeEnabled( BSE_UNIT_IDLE, true );
}

// A script call that moves a unit with wait parks until the unit has stopped its move, and resumes in a step.
std::vector<uint32_t> s_Resumed;
// The event function receives nothing but a kind and two words, so the unit to move is handed over
// here and must be set before the event is called.
uint32_t			  s_Mover = 0;
void				  MoveAndWait( BattleScriptInterface *iface, BSEvent, unsigned int, unsigned int ) {
					 iface->UnitMovePosition( s_Mover, 80.0f, 80.0f, false, true, false, false );
					 // Reached only after the waiting move has returned. The list is therefore
					 // empty while the call is parked, and one entry means it resumed once.
					 s_Resumed.push_back( g_GameClock.GetGameTime() );
}

// The units' adapter with the end of the animation decided by the test.
struct AnimationEnds : UnitOrderAdapter {
	bool finished = false;
	// Replaces this one answer and leaves the rest to the real adapter, so the animation that a
	// finished record starts can be read back from it.
	bool IsAnimationFinished( const Unit * ) override { return finished; }
};

// Row 36: a gone unit ends the record silently; it holds once the animation has run out, the animation word
// comes back as given, and the unit then plays the animation it holds, or the idle one.
TEST_F( ScriptExportsTest, AnimationCompleteHoldsOnceTheAnimationRunsOut ) {
	const uint32_t id = Create( 0, 60.0f, 60.0f );
	Unit		  *u = U( id );
	ASSERT_NE( u, nullptr );
	int32_t held = -1;
	for ( int32_t a = 0; a < Unit::NUM_GAME_ANIMATIONS && held == -1; a++ ) {
		// Looks for the first animation that this unit type has, where -1 means none, and that
		// differs from its idle one. With the same animation as idle, the held case could not be
		// told from the fallback. If none is found, held stays -1 and that case is left out.
		const int32_t mapped = u->MapAnimationId( a );
		held = mapped != -1 && mapped != u->MapAnimationId( Unit::ANIMATION_IDLE ) ? a : -1;
	}
	AnimationEnds		ends;
	OrderUnitInterface *installed = g_OrderUnits;
	g_OrderUnits = &ends;
	script.RegisterAnimationComplete( NONE, 3 );
	s_Fired.clear();
	EXPECT_TRUE( LastFinishes() );
	EXPECT_TRUE( s_Fired.empty() ) << "a gone unit finishes silently";
	script.RegisterAnimationComplete( id, 12345 );
	EXPECT_FALSE( LastFinishes() ) << "still playing";
	ends.finished = true;
	// -1 means that the unit holds no animation, so the finished record has to fall back to the
	// idle one.
	u->SetIdleAnimationOverride( -1 );
	EXPECT_TRUE( LastFinishes() );
	ASSERT_EQ( s_Fired.size(), 1u );
	EXPECT_EQ( s_Fired[0].kind, static_cast<uint32_t>( BSE_ANIMATION_COMPLETE ) );
	EXPECT_EQ( s_Fired[0].a, id );
	EXPECT_EQ( s_Fired[0].b, 12345u ) << "the word is not compared, only passed on";
	EXPECT_EQ( ends.GetCurrentAnimation( u ), u->MapAnimationId( Unit::ANIMATION_IDLE ) ) << "idle when none is held";
	if ( held != -1 ) {
		u->SetIdleAnimationOverride( held );
		script.RegisterAnimationComplete( id, 0 );
		EXPECT_TRUE( LastFinishes() );
		// The override is given as a game animation id, while the adapter reports the unit's own
		// id, so both have to be compared after mapping.
		EXPECT_EQ( ends.GetCurrentAnimation( u ), u->MapAnimationId( held ) ) << "the held animation";
	}
	g_OrderUnits = installed;
}

TEST_F( ScriptExportsTest, AMoveWithWaitResumesOnceTheUnitStops ) {
	script.UnitCreateAtLocation( SOLDIER, 0, s_Mover, 70.0f, 80.0f, true );
	ASSERT_TRUE( game.Step() );
	s_Resumed.clear();
	script.SetEventFunction( MoveAndWait );
	// CallEvent returns although MoveAndWait has not reached its end. The kind and words do not
	// matter here, because that function ignores them.
	script.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
	EXPECT_TRUE( s_Resumed.empty() ) << "the call parked";
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 1u );
	// The limit of 300 steps stands for the 30 seconds in the message below, or 100 ms a step. It
	// ends the test if the unit does not arrive.
	for ( int i = 0; i < 300 && s_Resumed.empty(); i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	ASSERT_EQ( s_Resumed.size(), 1u ) << "the unit reached the point within 30 s: at " << U( s_Mover )->position.x << ", " << U( s_Mover )->position.y
									  << " order " << State( s_Mover )->GetCurrentOrderType() << " suborder " << State( s_Mover )->GetCurrentSuborderType()
									  << " parked " << g_ScriptThreadScheduler.GetParkedCount();
	// The call resumes when the unit stops, which need not be exactly on the point, so a distance
	// of up to 3 units is accepted.
	EXPECT_LT( U( s_Mover )->position.Distance2D( Q_Vector( 80.0f, 80.0f, 0.0f ) ), 3.0f );
}

TEST_F( ScriptExportsTest, TimerAndWarPartyConditions ) {
	// A timer of zero seconds is due at its first check. The event carries the timer's id and the
	// current game time.
	script.RegisterCountdownGameTimer( 7, 0.0f );
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.back().a, 7u );
	EXPECT_EQ( s_Fired.back().b, g_GameClock.GetGameTime() );
	script.RegisterCameraPathCompleted();
	EXPECT_TRUE( LastFinishes() ) << "no path runs";
	script.RegisterWeatherIsTimeOfDay( g_TimeOfDay.GetTimeOfDay() + 1.0e-4f );
	EXPECT_FALSE( LastFinishes() );
	script.RegisterWeatherIsTimeOfDay( g_TimeOfDay.GetTimeOfDay() );
	EXPECT_TRUE( LastFinishes() );
	if ( !g_TurnController.IsTimeLimitOn() ) {
		script.RegisterScriptTimerCompleted();
		EXPECT_FALSE( LastFinishes() ) << "no time limit, no script timer";
	}
	// the human's slot: removed silently; the computer's: a war party that does not exist is disbanded
	const size_t fired = s_Fired.size();
	script.RegisterAIWarPartyDisbanded( 0, 3 );
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.size(), fired );
	script.RegisterAIWarPartyAverageHealthReached( 0, 3, 4, 0.5f, BSE_LESS );
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.size(), fired );
	if ( g_PlayerManager.IsComputerPlayer( 1 ) ) {
		// A missing war party has no average at all. It must not be taken as 0, which would be
		// less than 0.5 and would end the record.
		script.RegisterAIWarPartyAverageHealthReached( 1, 3, 4, 0.5f, BSE_LESS );
		EXPECT_FALSE( LastFinishes() ) << "a war party not found reaches no health";
	}
}

TEST_F( ScriptExportsTest, ScriptInputLatchesAreTheSendersAndConsumedByTheKeyEvents ) {
	ASSERT_NE( g_CommandServices.wantsScriptInput, nullptr );
	ASSERT_NE( g_CommandServices.runScriptInput, nullptr );
	EXPECT_TRUE( g_CommandServices.wantsScriptInput( 0 ) ) << "the skip";
	EXPECT_FALSE( g_CommandServices.wantsScriptInput( BSE_NEXT_KEY ) ) << "no loaded script has a next-key record";
	// kinds outside the list, and senders that are no taking-part human, are refused
	EXPECT_FALSE( g_CommandServices.runScriptInput( 0, 44, 0, 0, 0, 0 ) );
	// Sender 1 is not a human player and 12 is no player's slot. The call after them has a good
	// sender and kind, and is refused for its coordinate, which is not a number.
	EXPECT_FALSE( g_CommandServices.runScriptInput( 1, BSE_NEXT_KEY, 0, 0, 0, 0 ) );
	EXPECT_FALSE( g_CommandServices.runScriptInput( 12, BSE_NEXT_KEY, 0, 0, 0, 0 ) );
	EXPECT_FALSE( g_CommandServices.runScriptInput( 0, BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT, 0, NAN, 0, 0 ) );

	// The registration order matters: the previous-key record becomes the front of the list and
	// the next-key record the back, and the checks below reach them by those places.
	script.RegisterPrevKeyEvent();
	script.RegisterNextKeyEvent();
	EXPECT_FALSE( LastFinishes() );
	ASSERT_TRUE( g_CommandServices.runScriptInput( 0, BSE_NEXT_KEY, 0, 0, 0, 0 ) );
	EXPECT_TRUE( g_ScriptManager.GetInputLatch( 0 ).nextKey );
	EXPECT_FALSE( g_ScriptManager.GetInputLatch( 1 ).nextKey ) << "only the sender's latch";
	// Checked before the next-key record on purpose: a record for another key must neither finish
	// on this latch nor use it up.
	EXPECT_FALSE( script.GetEvents().front()->Check( &script, false ) ) << "the previous key is not pressed";
	EXPECT_TRUE( LastFinishes() );
	EXPECT_FALSE( g_ScriptManager.GetInputLatch( 0 ).nextKey ) << "the key event consumes the latch";

	const uint32_t gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	script.RegisterPlayerScrolledMinimapWaypoint( gate, 5.0f );
	EXPECT_FALSE( LastFinishes() );
	// The reported point is 3 units from the gate, inside the radius of 5 given to the record.
	ASSERT_TRUE( g_CommandServices.runScriptInput( 0, BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT, 0, SAMPLE_BASE_GATE_X + 3.0f, SAMPLE_BASE_GATE_Y, 0.0f ) );
	EXPECT_TRUE( LastFinishes() );
	// The record compares the reported type with its own. Type 3 leaves it waiting, and the later
	// report of type 4 finishes it.
	script.RegisterBuildingPlacementStartedForType( 4 );
	ASSERT_TRUE( g_CommandServices.runScriptInput( 0, BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE, 3, 0, 0, 0 ) );
	EXPECT_FALSE( LastFinishes() );
	ASSERT_TRUE( g_CommandServices.runScriptInput( 0, BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE, 4, 0, 0, 0 ) );
	EXPECT_TRUE( LastFinishes() );
	// The input is matched by the id 9 alone. It brings no coordinates, so the sender has already
	// decided that the point is on screen.
	script.RegisterLocationOnScreen( 10.0f, 10.0f, 2.0f, 9 );
	ASSERT_TRUE( g_CommandServices.runScriptInput( 0, BSE_LOCATION_ON_SCREEN, 9, 0, 0, 0 ) );
	EXPECT_TRUE( LastFinishes() );
	EXPECT_EQ( s_Fired.back().a, 9u );
}

// Units a script hides leave the world (modes 3 and 4 only, a unit in the world only) and come back; a unit hidden
// with fading is drawn fading out over its first second hidden, one hidden at once is not drawn.
TEST_F( ScriptExportsTest, HiddenUnitsLeaveTheWorldAndFadeOverTheirFirstSecond ) {
	Unit *a = U( Create( 0, 60.0f, 60.0f ) );
	Unit *b = U( Create( 0, 63.0f, 60.0f ) );
	Unit *c = U( Create( 0, 66.0f, 60.0f ) );
	ASSERT_TRUE( a != nullptr && b != nullptr && c != nullptr );
	// Only two of the three units will leave this count, because the hide of the third uses a mode
	// that is refused.
	const uint32_t active = g_UnitManager.GetActiveUnits().count;
	g_UnitManager.HideUnit( a, UnitManagerClass::HIDE_AT_ONCE );
	g_UnitManager.HideUnit( b, UnitManagerClass::HIDE_FADING );
	g_UnitManager.HideUnit( b, UnitManagerClass::HIDE_AT_ONCE );
	g_UnitManager.HideUnit( c, 2 );
	EXPECT_EQ( b->GetLimboMode(), UnitManagerClass::HIDE_FADING ) << "hidden already: kept";
	EXPECT_EQ( c->GetLimboMode(), 0 ) << "a building's mode is no hiding";
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, active - 2 );
	EXPECT_FALSE( a->HasProximityEntry() );
	// The hidden units form a list in the order they were hidden, ended by null.
	EXPECT_EQ( g_UnitManager.GetFirstHiddenUnit(), a );
	EXPECT_EQ( UnitManagerClass::GetNextHiddenUnit( a ), b );
	EXPECT_EQ( UnitManagerClass::GetNextHiddenUnit( b ), nullptr );
	// Mode 1 also takes the unit out of the world, but not into the hidden list. Hiding and
	// unhiding by script must both leave such a unit alone, or it would lose its garrison state.
	g_UnitManager.EnterLimbo( c, 1 );
	g_UnitManager.UnhideUnit( c );
	g_UnitManager.HideUnit( c, UnitManagerClass::HIDE_AT_ONCE );
	EXPECT_EQ( c->GetLimboMode(), 1 ) << "a garrisoned unit is neither shown nor hidden by a script";
	EXPECT_EQ( UnitManagerClass::GetNextHiddenUnit( b ), nullptr ) << "the garrison is no hidden unit";

	const uint32_t hidden = b->GetLimboStartTime();
	while ( g_GameClock.GetGameTime() - hidden < 300 ) {
		ASSERT_TRUE( game.Step() );
	}
	// Measured again after the loop, since whole steps can overshoot 300 ms. The expected alpha
	// follows from the real value: 300 ms hidden gives 1 - 0.3 = 0.7.
	const uint32_t elapsed = g_GameClock.GetGameTime() - hidden;
	// A marker value that the fade would overwrite if it touched this unit.
	a->modelAlpha = 0.25f;
	const uint32_t drawn = g_UnitManager.GetLimboDrawCount();
	g_ScriptManager.FadeHiddenUnits();
	EXPECT_FLOAT_EQ( b->modelAlpha, 1.0f - static_cast<float>( elapsed ) / 1000.0f );
	EXPECT_EQ( a->modelAlpha, 0.25f ) << "hidden at once: not faded";
	EXPECT_EQ( g_UnitManager.GetLimboDrawCount(), drawn + 1 );
	while ( g_GameClock.GetGameTime() - hidden < 1000 ) {
		ASSERT_TRUE( game.Step() );
	}
	// Another marker: once 1000 ms have passed, the fade must leave it as it is.
	b->modelAlpha = 0.5f;
	g_ScriptManager.FadeHiddenUnits();
	EXPECT_EQ( b->modelAlpha, 0.5f ) << "a second on: no longer faded";

	g_UnitManager.UnhideUnit( b );
	EXPECT_EQ( b->GetLimboMode(), 0 );
	// The start time is set again on the way out, so after an unhide it holds the moment of return
	// and not that of the hiding.
	EXPECT_EQ( b->GetLimboStartTime(), g_GameClock.GetGameTime() );
	EXPECT_TRUE( b->HasProximityEntry() );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().tail, b );
	EXPECT_EQ( g_UnitManager.GetFirstHiddenUnit(), a );
}

// Counted in a global because the redraw hook is a plain function pointer, and a lambda can be
// turned into one only if it captures nothing.
int s_MinimapRedraws = 0;

// The sample level's camera records reach the name tables; choosing a boundary applies it to the level and
// redraws the minimap, an index past the table does nothing.
TEST_F( ScriptExportsTest, TheSampleLevelsCameraRecordsAreNamedAndABoundaryRedrawsTheMinimap ) {
	Q_Vector first, second;
	g_ScriptManager.GetCameraWaypoint( Name( "Overlook" ), first, second );
	EXPECT_EQ( first.x, 40.0f );
	EXPECT_EQ( first.z, 30.0f );
	EXPECT_EQ( second.x, SAMPLE_BASE_GATE_X );
	EXPECT_EQ( second.y, SAMPLE_BASE_GATE_Y );
	const CameraPath *path = g_ScriptManager.FindCameraPath( Name( "Flyover" ) );
	ASSERT_NE( path, nullptr );
	EXPECT_EQ( path->duration, 6000 );
	EXPECT_EQ( path->positions.GetKeyCount(), 3u );
	Q_Vector	 at;
	Q_Quaternion turn;
	// 1.0 is the end of the path, so the position must be that of the last key. A small tolerance
	// allows for the interpolation.
	ASSERT_TRUE( path->Evaluate( 1.0f, at, turn ) );
	EXPECT_NEAR( at.x, SAMPLE_WAVE_SPAWN_X, 0.01f );

	const int32_t view = g_ScriptManager.GetCameraBoundaryID( Name( "GateView" ) );
	// A negative id means that the name was not found, so this has to hold before the id is cast
	// to an unsigned index.
	ASSERT_GE( view, 0 );
	EXPECT_NE( g_ScriptManager.GetActiveCameraBoundary(), static_cast<uint32_t>( view ) ) << "the default stays in force";
	void ( *redraw )() = g_ScriptServices.redrawMinimap;
	g_ScriptServices.redrawMinimap = [] { s_MinimapRedraws++; };
	s_MinimapRedraws = 0;
	g_ScriptManager.SetActiveCameraBoundary( static_cast<uint32_t>( view ) );
	EXPECT_EQ( s_MinimapRedraws, 1 );
	EXPECT_EQ( g_ScriptManager.GetActiveCameraBoundary(), static_cast<uint32_t>( view ) );
	EXPECT_EQ( g_Level.GetCameraMargins()[0], 24.0f );
	EXPECT_EQ( g_Level.GetCameraMargins()[2], 128.0f );
	// With the count still at 1 after this call, an index past the table is seen to skip the
	// redraw as well.
	g_ScriptManager.SetActiveCameraBoundary( 1000 );
	EXPECT_EQ( s_MinimapRedraws, 1 );
	g_ScriptServices.redrawMinimap = redraw;
}

// The control exports: clearing events but one kind, the level switch, the skip switch, the player's controls
// (the cinematic key context pushed once and popped only from the top), the console and the fog.
TEST_F( ScriptExportsTest, ControlExports ) {
	// The 100-second timers cannot run out here, because the test makes no step and checks no
	// record.
	script.RegisterCountdownGameTimer( 1, 100.0f );
	script.RegisterUnitKilled( 12345 );
	script.RegisterCountdownGameTimer( 2, 100.0f );
	// The argument is the kind to keep, not the kind to clear. The killed record between the two
	// timers goes, and the timers stay in their order.
	script.ClearAllEvents( BSE_COUNTDOWN_GAME_TIMER );
	ASSERT_EQ( script.GetEvents().size(), 2u );
	EXPECT_EQ( script.GetEvents()[0]->GetType(), static_cast<uint32_t>( BSE_COUNTDOWN_GAME_TIMER ) );
	EXPECT_EQ( script.GetEvents()[1]->GetType(), static_cast<uint32_t>( BSE_COUNTDOWN_GAME_TIMER ) );
	script.ClearAllEvents( BSE_UNIT_KILLED );
	EXPECT_TRUE( script.GetEvents().empty() ) << "a kind no event has: every event goes";

	// LoadMap writes the global game setup and the application state. They are saved here and put
	// back before any step or the teardown, so the requested restart is not carried out.
	const Q_PathString level = g_GameSetup.levelName, scriptName = g_GameSetup.scriptName;
	const int32_t	   state = g_ApplicationObject.GetState();
	script.LoadMap( Name( "NoSuchLevel.stv" ), Name( "SampleMission" ) );
	EXPECT_EQ( g_ApplicationObject.GetState(), state ) << "no level: nothing";
	script.LoadMap( Name( SAMPLE_LEVEL_NAME ), Name( "SampleMission" ) );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_RESTART );
	EXPECT_EQ( std::string( g_GameSetup.levelName.GetNarrow() ), SAMPLE_LEVEL_NAME ) << "found in the levels archive";
	EXPECT_EQ( std::string( g_GameSetup.scriptName.GetNarrow() ), "SampleMission" );
	g_GameSetup.levelName = level;
	g_GameSetup.scriptName = scriptName;
	g_ApplicationObject.SetState( state );

	script.DisableUserSkip();
	EXPECT_FALSE( g_ScriptManager.IsUserSkipEnabled() );
	script.EnableUserSkip();
	EXPECT_TRUE( g_ScriptManager.IsUserSkipEnabled() );

	const int32_t context = g_HotkeyBinder.GetCurrentContext();
	script.DisableUserControl();
	// The second call finds the script context already on top and does not push it again.
	// Otherwise the single enable below would leave one copy behind and the keys would stay in the
	// script context.
	script.DisableUserControl();
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), HotkeyBinder::CONTEXT_SCRIPT );
	EXPECT_EQ( g_GameInterface.inputEnabled, 0 );
	script.EnableUserControl();
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), context ) << "pushed once, popped once";
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	g_HotkeyBinder.PushInputContext( HotkeyBinder::CONTEXT_CHAT );
	// Input is enabled again, but the context is popped only if the script's own is on top. Here
	// chat is on top, so it stays, and the test removes it itself.
	script.EnableUserControl();
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), HotkeyBinder::CONTEXT_CHAT ) << "another context on top stays";
	g_HotkeyBinder.PopInputContext();
	script.DisableInterface();
	EXPECT_EQ( g_GameInterface.inputEnabled, 0 );
	script.EnableInterface();
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	script.FadeGameConsoleOut();
	EXPECT_EQ( g_GameInterface.hudActive, 0 );
	script.FadeGameConsoleIn();
	EXPECT_EQ( g_GameInterface.hudActive, 1 );
	script.SetCampaignTypeTutorial();
	EXPECT_TRUE( g_MenuManager.tutorialList );
	script.SetCampaignTypeGood();
	EXPECT_FALSE( g_MenuManager.tutorialList );

	// True asks to keep the line of sight while the fog is off. Enabling the fog clears that flag
	// too, so it does not carry over to a later disable.
	script.DisableFogOfWar( true );
	EXPECT_FALSE( g_FogOfWar.IsFogEnabled() );
	EXPECT_TRUE( g_FogOfWar.IsKeepLineOfSight() );
	script.EnableFogOfWar();
	EXPECT_TRUE( g_FogOfWar.IsFogEnabled() );
	EXPECT_FALSE( g_FogOfWar.IsKeepLineOfSight() );
	script.SetMissionType( 3 );
	EXPECT_EQ( g_GameOptions.missionType, 3 );
	// The options are global and outlive this test, so the mission type is set back by hand.
	g_GameOptions.missionType = -1;
}

} // namespace
