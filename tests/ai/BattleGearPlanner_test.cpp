// The computer player's battle-gear use over a world of the test's own: who is offered, the gear walk, the
// rules of each gear type and event, and the two after-scan tasks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/AIBattleGearPlanner.h"
#include "ai/ComputerPlayer.h"

namespace {

// The fixture sets up its computer player as number 0. A unit or building is an enemy when its
// owner differs from the player asking, so owner 1 is an enemy and no alliance table is needed.
constexpr int32_t ME = 0;
constexpr int32_t FOE = 1;

// One unit as the fake world stores it. The view is what the planner gets through GetUnit; the
// other fields answer separate queries, so a test can set a gear, an effect or a hidden flag
// without touching the view.
struct FakeUnit {
	GearUnitView		  view;
	std::vector<GearView> gear;
	std::set<int32_t>	  effects;
	// Read by UnitsInRadius alone, and there only when the caller asks for visible units.
	// IsVisibleTo goes by position and ignores this flag.
	bool				  hidden = false;
	bool				  listedEffect = false;
	uint32_t			  purchasedGear = 0;
};

// One call the planner made on the world, in the order it was made. Activations and location
// orders leave the target at GEAR_NO_HANDLE, and a switch-off leaves the gear type at -1, because
// Deactivate receives an index and not a type.
struct Order {
	std::string kind; // "on", "unit", "building", "location", "off"
	uint32_t	unit = GEAR_NO_HANDLE;
	uint32_t	target = GEAR_NO_HANDLE;
	int32_t		gearType = -1;
	Q_Vector	at;
};

// A world held in plain maps that answers the planner's queries and records its orders without
// carrying them out. An order leaves the gear as it was, neither active nor spent, so raising the
// same event twice gives the same order twice. The maps are walked by ascending handle, and
// several expected picks depend on that order.
struct FakeGearWorld : BattleGearWorld {
	std::map<uint32_t, FakeUnit>			  units;
	std::map<uint32_t, GearBuildingView>	  buildings;
	std::vector<GearObjectView>				  objects;
	std::map<uint32_t, int32_t>				  garrison; // unit -> index in building 900
	// Both CanTargetUnit and CanTargetBuilding look here, so units and buildings share one handle
	// space. An empty set means that every aim is accepted.
	std::set<std::pair<uint32_t, uint32_t>>	  refused;	// (unit, target) the gear cannot aim at
	bool									  locationsAllowed = true;
	bool									  deactivateResult = true;
	std::vector<Order>						  orders;
	std::vector<uint32_t>					  triggered;
	std::vector<std::pair<uint32_t, int32_t>> released;

	FakeUnit &Add( uint32_t h, int32_t owner, float x, float y ) {
		// A new handle creates the entry; a known one is reused and keeps its gear, effects and
		// hidden flag. Map nodes do not move, so the returned reference stays valid while more
		// units are added, until the map is cleared.
		FakeUnit &u = units[h];
		u.view.handle = h;
		u.view.owner = owner;
		// Type 2 is a plain default that keeps added units clear of the types the cases set on
		// purpose: 15, 50 and 52.
		u.view.type = 2;
		u.view.position = Q_Vector( x, y, 0.0f, 1.0f );
		u.view.facing = Q_Vector( 0.0f, 1.0f, 0.0f, 0.0f );
		// With a maximum of 100 a health value reads as a percentage, so a test that sets 40 gives
		// the unit a fraction of 0.4.
		u.view.health = u.view.maxHealth = 100.0f;
		u.view.live = true;
		u.view.behaviourState = 0;
		u.view.canMove = true;
		u.view.strength = 1;
		return u;
	}
	// A gear that is ready and can be switched off. In the rule cases kind 2 goes with gears that
	// are switched on and kind 1 with gears aimed at a unit, building or position.
	static GearView Gear( int32_t type, int32_t kind ) {
		GearView g;
		g.type = type;
		g.activationKind = kind;
		g.ready = true;
		g.canSwitchOff = true;
		g.areaRadius = 5.0f;
		return g;
	}

	bool GetUnit( uint32_t h, GearUnitView &out ) const override {
		auto it = units.find( h );
		if ( it == units.end() ) {
			return false;
		}
		out = it->second.view;
		return true;
	}
	bool GetBuilding( uint32_t h, GearBuildingView &out ) const override {
		auto it = buildings.find( h );
		if ( it == buildings.end() ) {
			return false;
		}
		out = it->second;
		return true;
	}
	uint32_t GetGearCount( uint32_t u ) const override {
		auto it = units.find( u );
		return it != units.end() ? static_cast<uint32_t>( it->second.gear.size() ) : 0;
	}
	bool GetGear( uint32_t u, uint32_t i, GearView &out ) const override {
		auto it = units.find( u );
		if ( it == units.end() || i >= it->second.gear.size() ) {
			return false;
		}
		out = it->second.gear[i];
		return true;
	}
	bool HasEffect( uint32_t u, int32_t e ) const override {
		auto it = units.find( u );
		return it != units.end() && it->second.effects.count( e ) != 0;
	}
	// This query and the next use at(), which throws for an unknown handle, whereas GetUnit and
	// GetGear return false. A rule must therefore ask them about units that exist in the world.
	bool	 HasListedEffect( uint32_t u ) const override { return units.at( u ).listedEffect; }
	uint32_t CountPurchasedGear( uint32_t u ) const override { return units.at( u ).purchasedGear; }
	bool	 CanTargetUnit( uint32_t u, uint32_t, uint32_t t, bool ) const override { return refused.count( { u, t } ) == 0; }
	bool	 CanTargetBuilding( uint32_t u, uint32_t, uint32_t b, bool ) const override { return refused.count( { u, b } ) == 0; }
	bool	 CanTargetLocation( uint32_t, uint32_t, const Q_Vector &, bool ) const override { return locationsAllowed; }

	// Squared distance on the ground plane; z is left out. Callers compare it with r * r, which
	// saves the square root and makes a unit exactly on the radius count as inside.
	static float D2( const Q_Vector &a, const Q_Vector &b ) { return ( a.x - b.x ) * ( a.x - b.x ) + ( a.y - b.y ) * ( a.y - b.y ); }
	void		 UnitsInRadius( int32_t player, const Q_Vector &c, float r, bool enemies, bool visibleOnly,
								std::vector<uint32_t> &out ) const override {
		out.clear();
		for ( const auto &[h, u] : units ) {
					// The owner test keeps enemies or own units according to the flag. When own
					// units are asked for, the unit at the centre is in the result too, so a rule
					// that counts others has to leave the user out itself.
					if ( !u.view.live || u.view.limboKind != 0 || ( enemies != ( u.view.owner != player ) ) || ( visibleOnly && u.hidden ) ||
				 D2( u.view.position, c ) > r * r ) {
						continue;
			}
					out.push_back( h );
		}
	}
	void BuildingsInRadius( int32_t player, const Q_Vector &c, float r, bool enemies, std::vector<uint32_t> &out ) const override {
		out.clear();
		for ( const auto &[h, b] : buildings ) {
			if ( ( enemies == ( b.owner != player ) ) && D2( b.position, c ) <= r * r ) {
				out.push_back( h );
			}
		}
	}
	// Everything from x = 1000 on is unseen, for either player. A case makes a target invisible by
	// placing it at x = 2000.
	bool IsVisibleTo( int32_t, const Q_Vector &p ) const override { return p.x < 1000.0f; }
	void GetPlayerUnits( int32_t player, std::vector<uint32_t> &out ) const override {
		out.clear();
		for ( const auto &[h, u] : units ) {
			if ( u.view.owner == player ) {
				out.push_back( h );
			}
		}
	}
	uint32_t CountUnitsOfType( int32_t player, int32_t type ) const override {
		uint32_t n = 0;
		for ( const auto &[h, u] : units ) {
			n += u.view.owner == player && u.view.type == type ? 1 : 0;
		}
		return n;
	}
	uint32_t GetFirstUnitOfType( int32_t player, int32_t type ) const override {
		// The first unit is the one with the lowest handle, since the map is ordered.
		for ( const auto &[h, u] : units ) {
			if ( u.view.owner == player && u.view.type == type ) {
				return h;
			}
		}
		return GEAR_NO_HANDLE;
	}
	void GetPlayerBuildings( int32_t player, std::vector<uint32_t> &out ) const override {
		out.clear();
		for ( const auto &[h, b] : buildings ) {
			if ( b.owner == player ) {
				out.push_back( h );
			}
		}
	}
	int32_t GetGarrisonIndex( uint32_t b, uint32_t u ) const override {
		auto it = garrison.find( u );
		// Building 900 is the one building that can hold units; any other handle answers -1, as
		// does a unit missing from the garrison map.
		return b == 900 && it != garrison.end() ? it->second : -1;
	}
	// The release is recorded but the unit stays in the garrison map, so a second scan would
	// release it again.
	void ReleaseGarrisoned( uint32_t b, int32_t i ) override { released.push_back( { b, i } ); }
	void GetPlayerObjects( int32_t, std::vector<GearObjectView> &out ) const override { out = objects; }
	void TriggerObject( uint32_t o ) override { triggered.push_back( o ); }
	void IssueActivate( uint32_t u, int32_t g ) override { orders.push_back( { "on", u, GEAR_NO_HANDLE, g, Q_Vector() } ); }
	void IssueTargetUnit( uint32_t u, uint32_t t, int32_t g ) override { orders.push_back( { "unit", u, t, g, Q_Vector() } ); }
	void IssueTargetBuilding( uint32_t u, uint32_t b, int32_t g ) override { orders.push_back( { "building", u, b, g, Q_Vector() } ); }
	void IssueTargetLocation( uint32_t u, const Q_Vector &p, int32_t g ) override { orders.push_back( { "location", u, GEAR_NO_HANDLE, g, p } ); }
	bool Deactivate( uint32_t u, uint32_t ) override {
		// The attempt is recorded even when deactivateResult is false, which lets a test see a
		// failed switch-off. The gear's active flag is left alone.
		orders.push_back( { "off", u, GEAR_NO_HANDLE, -1, Q_Vector() } );
		return deactivateResult;
	}
};

using Event = AIBattleGearPlanner::Event;

// Runs a real ComputerPlayer and its planner against the fake world. A test fills the world,
// raises an event through Raise and compares the recorded orders with the expected ones.
class GearPlannerTest : public ::testing::Test {
protected:
	void SetUp() override {
		SetBattleGearWorld( &world );
		// A fatal failure in SetUp keeps the test body from running, so no test uses the planner
		// pointer while it is still null.
		ASSERT_TRUE( player.InitWithSeeds( ME, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), {}, {} ) );
		player.SetSwitch( SWITCH_BATTLE_GEAR_USAGE, true );
		// The planner belongs to the player, so the pointer is good for as long as the player is.
		planner = &player.GetBattleGearPlanner();
	}
	void TearDown() override {
		// The player is reset while the world is still in place. The global pointer is cleared
		// afterwards because it refers to a member of this fixture, which is destroyed after each
		// test.
		player.Reset();
		SetBattleGearWorld( nullptr );
	}

	// The user: unit 1 of the player at the origin.
	FakeUnit &User( int32_t gearType, int32_t kind ) {
		// The reference stays usable after Foes or Friends add more units. Calling this twice
		// without clearing the world gives unit 1 a second gear, since the gear is appended.
		FakeUnit &u = world.Add( 1, ME, 0.0f, 0.0f );
		u.gear.push_back( FakeGearWorld::Gear( gearType, kind ) );
		return u;
	}
	// Turns an event into the hook that raises it, with unit 1 as the user. A scan goes through
	// Update and so also runs the after-scan tasks. For an ally event the victim is passed before
	// the attacker, the reverse of this function's own parameters.
	void Raise( Event e, uint32_t other = GEAR_NO_HANDLE, uint32_t victim = GEAR_NO_HANDLE ) {
		switch ( e ) {
			case Event::EVENT_SCAN: planner->Update( 0 ); break;
			case Event::EVENT_ATTACKED: planner->OnUnitAttacked( 1, other ); break;
			case Event::EVENT_ALLY_ATTACKED: planner->OnAllyAttacked( 1, victim, other ); break;
			case Event::EVENT_ATTACK_ORDERED: planner->OnAttackOrdered( 1, other ); break;
			case Event::EVENT_MELEE_STARTED: planner->OnMeleeAttackStarted( 1, other ); break;
			case Event::EVENT_RANGED_STARTED: planner->OnRangedAttackStarted( 1, other ); break;
			case Event::EVENT_SET_OUT: planner->OnWarPartySetOut( 1 ); break;
			case Event::EVENT_PARTY_ATTACK: planner->OnWarPartyAttack( 1 ); break;
			default: break;
		}
	}
	void Foes( int n, float x, float y ) {
		for ( int i = 0; i < n; i++ ) {
			// The handle comes from the number of units already present. With just the user there,
			// three foes become 101, 102 and 103; after the user and two friends the first foe is
			// 103. Cases that name a handle depend on the order in which they add units.
			world.Add( 100 + static_cast<uint32_t>( world.units.size() ), FOE, x + 0.1f * static_cast<float>( i ), y );
		}
	}
	void Friends( int n, float x, float y ) {
		for ( int i = 0; i < n; i++ ) {
			world.Add( 200 + static_cast<uint32_t>( world.units.size() ), ME, x + 0.1f * static_cast<float>( i ), y );
		}
	}
	std::string Orders() const {
		std::string s;
		for ( const Order &o : world.orders ) {
			// Gives text such as "unit:150 " or "on:-1 ", with a space after every order and -1
			// for no target. The user, the gear type and the position are not part of it, so tests
			// that care about those read world.orders directly.
			s += o.kind + ":" + std::to_string( o.target == GEAR_NO_HANDLE ? -1 : static_cast<int64_t>( o.target ) ) + " ";
		}
		return s;
	}

	FakeGearWorld		 world;
	ComputerPlayer		 player;
	AIBattleGearPlanner *planner = nullptr;
};

// ---- the type-to-rule table ----

TEST( GearRuleTable, EveryEventNamesItsRuleAndIgnoredTypesAnswerNothing ) {
	// An empty rule name means that the type does nothing on that event. Types -1, 55 and 60 check
	// that a type without a rule gives an empty name too.
	struct Row {
		int32_t		type;
		Event		event;
		const char *rule;
	};
	const Row rows[] = {
		{ 0, Event::EVENT_RANGED_STARTED, "U3" },
		{ 6, Event::EVENT_ATTACKED, "S4" },
		{ 6, Event::EVENT_SET_OUT, "S1" },
		{ 7, Event::EVENT_SCAN, "F1" },
		{ 7, Event::EVENT_MELEE_STARTED, "S9b" },
		{ 13, Event::EVENT_PARTY_ATTACK, "S1" },
		{ 24, Event::EVENT_ATTACKED, "U1s" },
		{ 24, Event::EVENT_ALLY_ATTACKED, "U5" },
		{ 24, Event::EVENT_PARTY_ATTACK, "U1" },
		{ 28, Event::EVENT_MELEE_STARTED, "U4" },
		{ 33, Event::EVENT_SCAN, "F2" },
		{ 42, Event::EVENT_PARTY_ATTACK, "U10" },
		{ 42, Event::EVENT_ATTACKED, "U10w" },
		{ 45, Event::EVENT_SCAN, "B2" },
		{ 45, Event::EVENT_ATTACK_ORDERED, "B1" },
		{ 47, Event::EVENT_ALLY_ATTACKED, "P5b" },
		{ 54, Event::EVENT_ATTACKED, "S7a" },
		{ 5, Event::EVENT_SCAN, "" },
		{ 5, Event::EVENT_ATTACK_ORDERED, "" },
		{ 1, Event::EVENT_ATTACKED, "" },
		{ 53, Event::EVENT_SCAN, "" },
		{ 24, Event::EVENT_SET_OUT, "" },
		{ -1, Event::EVENT_ATTACKED, "" },
		{ 55, Event::EVENT_ATTACKED, "" },
		{ 60, Event::EVENT_SCAN, "" },
	};
	for ( const Row &r : rows ) {
		// The comparison is by content, and a null pointer does not equal an empty string, so the
		// lookup has to return a real string even for ignored types.
		EXPECT_STREQ( AIBattleGearPlanner::GetRuleName( r.type, r.event ), r.rule ) << "gear " << r.type << " event " << r.event;
	}
}

// ---- who is offered ----

TEST_F( GearPlannerTest, WithTheSwitchOffNoHookActsAndNoAfterScanTaskRuns ) {
	// The world is filled so that there is work for a hook and for both after-scan tasks: gear 13
	// acts when the party sets out, unit 5 sits in building 900, and object 700 is past three
	// seconds.
	User( 13, 2 );
	world.Add( 5, ME, 0.0f, 0.0f ).view.type = 15;
	world.units[5].view.limboKind = 1;
	world.garrison[5] = 0;
	world.buildings[900] = GearBuildingView{ 900, ME, Q_Vector(), true, true, 100.0f };
	world.objects.push_back( GearObjectView{ 700, 538, 5000, true } );
	player.SetSwitch( SWITCH_BATTLE_GEAR_USAGE, false );
	for ( int e = 0; e < Event::NUM_EVENTS; e++ ) {
		// The loop includes the scan event, so Update is tried with the switch off as well as the
		// hooks.
		Raise( static_cast<Event>( e ), 1 );
	}
	EXPECT_TRUE( world.orders.empty() );
	EXPECT_TRUE( world.released.empty() );
	EXPECT_TRUE( world.triggered.empty() );
	// The same world with the switch on gives one release and one trigger, which shows that the
	// silence before came from the switch and not from a world with nothing to do.
	player.SetSwitch( SWITCH_BATTLE_GEAR_USAGE, true );
	planner->Update( 0 );
	EXPECT_EQ( world.released.size(), 1u );
	EXPECT_EQ( world.triggered.size(), 1u );
}

TEST_F( GearPlannerTest, AUnitUnderAGearOrderOrAScriptIsNotOffered ) {
	FakeUnit &u = User( 13, 2 );
	// Order types 22, 24 and 27 hold the user back. Type 21 further down does not, so the check
	// picks out particular orders and is not a range over everything above 20.
	for ( int32_t order : { 22, 24, 27 } ) {
		u.view.orderType = order;
		Raise( Event::EVENT_SET_OUT );
	}
	u.view.orderType = 0;
	u.view.scriptControlled = true;
	Raise( Event::EVENT_SET_OUT );
	EXPECT_TRUE( world.orders.empty() );
	u.view.scriptControlled = false;
	u.view.orderType = 21;
	Raise( Event::EVENT_SET_OUT );
	EXPECT_EQ( Orders(), "on:-1 " );
}

TEST_F( GearPlannerTest, OfTwoQualifyingGearsOnlyTheFirstIsUsed ) {
	FakeUnit &u = User( 13, 2 );
	u.gear.push_back( FakeGearWorld::Gear( 6, 2 ) );
	Raise( Event::EVENT_SET_OUT );
	ASSERT_EQ( world.orders.size(), 1u );
	// Orders() would read "on:-1 " for either gear, so the gear type is checked instead.
	EXPECT_EQ( world.orders[0].gearType, 13 );
	// a first gear that is not ready lets the walk go on to the second
	world.orders.clear();
	u.gear[0].ready = false;
	Raise( Event::EVENT_SET_OUT );
	ASSERT_EQ( world.orders.size(), 1u );
	EXPECT_EQ( world.orders[0].gearType, 6 );
}

TEST_F( GearPlannerTest, ADeadUserAndAnAllyEventWithoutAnotherVictimDoNothing ) {
	FakeUnit &u = User( 15, 2 );
	// Foes 101 to 103 stand within reach, so gear 15 has its reason to switch on and the silence
	// below can come only from the dead user or the missing victim.
	Foes( 3, 2.0f, 0.0f );
	u.view.live = false;
	Raise( Event::EVENT_ATTACKED, 101 );
	u.view.live = true;
	Raise( Event::EVENT_ALLY_ATTACKED, 101, GEAR_NO_HANDLE );
	// Here the victim is the user itself, which does not count as an ally under attack.
	Raise( Event::EVENT_ALLY_ATTACKED, 101, 1 );
	EXPECT_TRUE( world.orders.empty() );
	// Unit 7 does not exist in the world. The event still goes through, because for this gear it
	// is enough that the victim is neither missing nor the user.
	Raise( Event::EVENT_ALLY_ATTACKED, 101, 7 );
	EXPECT_EQ( Orders(), "on:-1 " );
}

// ---- the rules, as cases ----

struct RuleCase {
	const char								*name;
	int32_t									 gearType;
	int32_t									 kind;
	Event									 event;
	std::function<void( GearPlannerTest & )> setUp;
	uint32_t								 other;
	uint32_t								 victim;
	const char								*expected;
};

class GearRuleCases : public GearPlannerTest {
public:
	// Helpers the cases reach.
	FakeGearWorld &W() { return world; }
	// Creates an empty unit 1 if there is none, so it is meant for use after User has run.
	FakeUnit	  &U() { return world.units[1]; }
	void		   F( int n, float x, float y ) { Foes( n, x, y ); }
	void		   A( int n, float x, float y ) { Friends( n, x, y ); }
	// Clearing the units makes handles start at 101 again in every case. The user is added before
	// setUp runs, so setUp can change it and count on that numbering. Objects, garrison and
	// refused aims are not cleared and would carry over from one row to the next.
	void		   Run( const RuleCase &c ) {
				  world.orders.clear();
				  world.units.clear();
				  world.buildings.clear();
				  User( c.gearType, c.kind );
				  c.setUp( *this );
				  Raise( c.event, c.other, c.victim );
				  EXPECT_EQ( Orders(), c.expected ) << c.name;
	}
};

TEST_F( GearRuleCases, SwitchOnRules ) {
	using T = GearPlannerTest;
	// The setups receive the base fixture, and this cast gives them the helpers above. It is valid
	// because a TEST_F on GearRuleCases runs on an object derived from that class.
	auto		   G = []( T &t ) -> GearRuleCases			 &{ return static_cast<GearRuleCases &>( t ); };
	const RuleCase cases[] = {
		{ "S4 with two others", 6, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).A( 2, 3.0f, 0.0f ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S4 with one other", 6, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).A( 1, 3.0f, 0.0f ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S4 with the others beyond 8", 6, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).A( 2, 8.5f, 0.0f ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S5 counts hidden mobile foes", 15, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 3, 5.0f, 0.0f );
			  for ( auto &[h, u] : G( t ).W().units ) {
				  // All three foes are hidden and the gear still switches on, so this rule counts
				  // foes whether or not they can be seen.
				  u.hidden = h != 1;
			  }
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S5 without mobile foes", 15, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 3, 5.0f, 0.0f );
			  for ( auto &[h, u] : G( t ).W().units ) {
				  // State 3 makes the three foes immobile while the user stays in state 0. They
				  // are close enough, but none of them counts.
				  u.view.behaviourState = h == 1 ? 0 : 3;
			  }
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S6a leaves hidden foes out", 2, 2, Event::EVENT_MELEE_STARTED,
		  [&]( T &t ) {
			  G( t ).F( 3, 4.0f, 0.0f );
			  // Hiding 102 leaves two visible foes out of three, which is too few for this rule.
			  G( t ).W().units[102].hidden = true;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S7a skips foes with effect 113", 54, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 4, 4.0f, 0.0f );
			  // Of the four foes 101 to 104, effect 113 takes one out of the count; the remaining
			  // three are enough.
			  G( t ).W().units[102].effects.insert( 113 );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S8 in front", 22, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).F( 3, 0.0f, 5.0f ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S8 behind", 22, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).F( 3, 0.0f, -5.0f ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S8 straight ahead, the dot rounded past 1", 22, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  // The foes lie at one, two and three times the facing vector, so the angle to each
			  // is zero. Rounding can bring the normalised dot product just above 1, where an arc
			  // cosine has no value, and the foes must still count as in front.
			  G( t ).U().view.facing = Q_Vector( 0.1f, 0.3f, 0.0f, 0.0f );
			  for ( int i = 0; i < 3; i++ ) {
				  G( t ).W().Add( 300 + i, FOE, 0.1f * ( i + 1 ), 0.3f * ( i + 1 ) );
			  }
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S9b low health", 7, 2, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).U().view.health = 20.0f; }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S9a a detector near", 37, 2, Event::EVENT_SET_OUT,
		  [&]( T &t ) {
			  FakeUnit&d = G( t ).W().Add( 150, FOE, 5.0f, 0.0f );
			  d.view.detectsHidden = true;
			  // Mask 1 makes this detector matter to gear 37. The next case differs in the mask
			  // alone, 2 instead of 1, and there the gear switches on.
			  d.view.detectionMask = 1;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S9a a detector of the other bit", 37, 2, Event::EVENT_SET_OUT,
		  [&]( T &t ) {
			  FakeUnit&d = G( t ).W().Add( 150, FOE, 5.0f, 0.0f );
			  d.view.detectsHidden = true;
			  d.view.detectionMask = 2;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S10 archers and a tower", 19, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 2, 15.0f, 0.0f );
			  for ( auto &[h, u] : G( t ).W().units ) {
				  u.view.hasRangedWeapon = h != 1;
			  }
			  // Two archers at 15 are joined by an enemy building at 18, which counts towards the
			  // same total. The user's own ranged flag stays off here.
			  G( t ).W().buildings[950] = GearBuildingView{ 950, FOE, Q_Vector( 0.0f, 18.0f, 0.0f, 1.0f ), true, true, 100.0f };
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S10 the user under effect 30 alone", 19, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 3, 15.0f, 0.0f );
			  for ( auto &[h, u] : G( t ).W().units ) {
				  u.view.hasRangedWeapon = true;
			  }
			  // Three archers are near, but effect 30 on the user is enough to hold the rule back.
			  G( t ).U().effects.insert( 30 );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S11 one mobile ally, low health", 33, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  // Health is 5 of 100 here and in the next case; the second mobile ally is what makes
			  // the difference between staying off and switching on.
			  G( t ).A( 1, 5.0f, 0.0f );
			  G( t ).U().view.health = 5.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S11 two mobile allies, low health", 33, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).A( 2, 5.0f, 0.0f );
			  G( t ).U().view.health = 5.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S11 two allies and four foes, one slowed", 33, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).A( 2, 5.0f, 0.0f );
			  G( t ).F( 4, 0.0f, 5.0f );
			  // The two friends take handles 201 and 202, so 103 is the first of the four foes.
			  // Effect 69 marks it as slowed already.
			  G( t ).W().units[103].effects.insert( 69 );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S12 idle and alone", 31, 2, Event::EVENT_SCAN, [&]( T &t ) { G( t ).U().view.idle = true; }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "on:-1 " },
		{ "S12 a foe at 20", 31, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).U().view.idle = true;
			  G( t ).F( 1, 20.0f, 0.0f );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S13 two fighting, one a warpost", 16, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).U().view.orderType = 5;
			  G( t ).A( 1, 3.0f, 0.0f );
			  for ( auto &[h, u] : G( t ).W().units ) {
				  // Both units are fighting, but the ally is of type 50 and does not count, so the
				  // user is left as the one fighter.
				  u.view.suborderType = 12;
				  u.view.type = h == 1 ? 2 : 50;
			  }
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S2 a melee attacker", 32, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) { G( t ).W().Add( 150, FOE, 2.0f, 0.0f ).view.meleeMode = true; }, 150, GEAR_NO_HANDLE, "on:-1 " },
		{ "S2 the user carries gear 4", 32, 2, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 2.0f, 0.0f ).view.meleeMode = true;
			  // The attacker is in melee, as in the case before. Carrying gear 4 is what stops the
			  // rule, even though that gear is not the one being used.
			  G( t ).U().gear.push_back( FakeGearWorld::Gear( 4, 0 ) );
		  },
		  150, GEAR_NO_HANDLE, "" },
		{ "S3 a target beyond 10", 32, 2, Event::EVENT_ATTACK_ORDERED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 11.0f, 0.0f ); }, 150,
		  GEAR_NO_HANDLE, "" },
		{ "S1 an active gear", 13, 2, Event::EVENT_SET_OUT, [&]( T &t ) { G( t ).U().gear[0].active = true; }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "S1 a suppressed gear", 13, 2, Event::EVENT_SET_OUT, [&]( T &t ) { G( t ).U().gear[0].suppressed = true; }, GEAR_NO_HANDLE,
		  GEAR_NO_HANDLE, "" },
		{ "S1 an aimed gear", 13, 1, Event::EVENT_SET_OUT, [&]( T & ) {}, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
	};
	for ( const RuleCase &c : cases ) {
		Run( c );
	}
}

TEST_F( GearRuleCases, SwitchOffRules ) {
	using T = GearPlannerTest;
	auto		   G = []( T &t ) -> GearRuleCases			 &{ return static_cast<GearRuleCases &>( t ); };
	// Switch-off rules need a gear that is already on, and User adds it inactive.
	auto		   active = []( GearRuleCases &g ) { g.U().gear[0].active = true; };
	const RuleCase cases[] = {
		{ "F1 at 0.1", 7, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  // 10 of 100 is exactly 0.1 and switches the gear off; 11 in the next case does not,
			  // so the limit itself belongs to the low side.
			  G( t ).U().view.health = 10.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "off:-1 " },
		{ "F1 above 0.1", 7, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  G( t ).U().view.health = 11.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "F1 a gear that cannot be switched off", 7, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  G( t ).U().gear[0].canSwitchOff = false;
			  // Health 5 is well below the limit, so the canSwitchOff flag alone prevents the
			  // order.
			  G( t ).U().view.health = 5.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "F2 no slowed foe, healthy", 33, 2, Event::EVENT_SCAN, [&]( T &t ) { active( G( t ) ); }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "off:-1 " },
		{ "F2 no slowed foe, hurt", 33, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  // There is no slowed foe, as in the case before, but at 60 of 100 the user counts as
			  // hurt and the gear stays on.
			  G( t ).U().view.health = 60.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "F2 a slowed foe and two allies", 33, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  G( t ).F( 1, 5.0f, 0.0f );
			  // The foe is added first and so gets handle 101. Effect 68 marks it as slowed, and
			  // together with two allies it is a reason to keep the gear on; with one ally, in the
			  // next case, the gear goes off.
			  G( t ).W().units[101].effects.insert( 68 );
			  G( t ).A( 2, 0.0f, 5.0f );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "F2 a slowed foe and one ally", 33, 2, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  active( G( t ) );
			  G( t ).F( 1, 5.0f, 0.0f );
			  G( t ).W().units[101].effects.insert( 68 );
			  G( t ).A( 1, 0.0f, 5.0f );
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "off:-1 " },
	};
	for ( const RuleCase &c : cases ) {
		Run( c );
	}
}

TEST_F( GearPlannerTest, F1AnswersTrueEvenWhenTheSwitchOffFailsAndF2PassesTheResultOn ) {
	FakeUnit &u = User( 7, 2 );
	u.gear[0].active = true;
	u.view.health = 5.0f;
	u.gear.push_back( FakeGearWorld::Gear( 31, 2 ) ); // S12 would switch on
	u.view.idle = true;
	// The gear stays active and the call reports failure, so the orders show whether a rule passes
	// that failure on or reports success regardless.
	world.deactivateResult = false;
	planner->Update( 0 );
	EXPECT_EQ( Orders(), "off:-1 " ) << "F1's true ends the walk";
	world.orders.clear();
	// Only the first gear is replaced; gear 31 is still second and still has its reason to switch
	// on. Full health is restored because F2 leaves the gear on for a hurt user.
	u.gear[0] = FakeGearWorld::Gear( 33, 2 );
	u.gear[0].active = true;
	u.view.health = 100.0f;
	planner->Update( 0 );
	EXPECT_EQ( Orders(), "off:-1 on:-1 " ) << "F2's false lets the walk go on";
}

TEST_F( GearRuleCases, AimedRules ) {
	using T = GearPlannerTest;
	auto		   G = []( T &t ) -> GearRuleCases			 &{ return static_cast<GearRuleCases &>( t ); };
	const RuleCase cases[] = {
		{ "U1 the user", 24, 1, Event::EVENT_PARTY_ATTACK, [&]( T & ) {}, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:1 " },
		{ "U1 with effect 54", 24, 1, Event::EVENT_PARTY_ATTACK, [&]( T &t ) { G( t ).U().effects.insert( 54 ); }, GEAR_NO_HANDLE,
		  GEAR_NO_HANDLE, "" },
		{ "U1s stunned", 24, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).U().view.behaviourState = 4; }, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "U5 a hurt victim", 24, 1, Event::EVENT_ALLY_ATTACKED, [&]( T &t ) { G( t ).W().Add( 7, ME, 3.0f, 0.0f ).view.health = 40.0f; },
		  150, 7, "unit:7 " },
		{ "U5 a healthy victim", 24, 1, Event::EVENT_ALLY_ATTACKED, [&]( T &t ) { G( t ).W().Add( 7, ME, 3.0f, 0.0f ).view.health = 50.0f; },
		  150, 7, "" },
		{ "U2 attacking its melee attacker", 28, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 2.0f, 0.0f ).view.meleeMode = true;
			  G( t ).U().view.suborderType = 12;
			  // The attacker must also be the unit the user is fighting: suborder 12 with 150 as
			  // its target. The next case aims the user at 151 and gives no order.
			  G( t ).U().view.suborderTarget = 150;
		  },
		  150, GEAR_NO_HANDLE, "unit:150 " },
		{ "U2 attacking another", 28, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 2.0f, 0.0f ).view.meleeMode = true;
			  G( t ).U().view.suborderType = 12;
			  G( t ).U().view.suborderTarget = 151;
		  },
		  150, GEAR_NO_HANDLE, "" },
		{ "U3 knock-back immune", 0, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 2.0f, 0.0f ).view.knockbackImmune = true; },
		  150, GEAR_NO_HANDLE, "" },
		{ "U3 ordered at an unseen target", 0, 1, Event::EVENT_ATTACK_ORDERED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 2000.0f, 0.0f ); }, 150,
		  GEAR_NO_HANDLE, "" },
		{ "U3 ordered at a seen target", 0, 1, Event::EVENT_ATTACK_ORDERED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 5.0f, 0.0f ); }, 150,
		  GEAR_NO_HANDLE, "unit:150 " },
		{ "U6 the strongest healthy enough", 18, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 5.0f, 0.0f ).view.strength = 5;
			  // Foe 150 is the stronger one, 5 against 3, but at 20 of 100 it is too weak to be
			  // worth the gear, so 151 is taken.
			  G( t ).W().units[150].view.health = 20.0f;
			  G( t ).W().Add( 151, FOE, 6.0f, 0.0f ).view.strength = 3;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:151 " },
		{ "U8 the weaker without damage over time", 11, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  FakeUnit&a = G( t ).W().Add( 150, FOE, 5.0f, 0.0f );
			  a.view.strength = 5;
			  // Strength 5 would win over 2, but a foe already under damage over time gives way to
			  // one that is not.
			  a.view.damageOverTime = true;
			  G( t ).W().Add( 151, FOE, 6.0f, 0.0f ).view.strength = 2;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:151 " },
		{ "U8 all under damage over time", 11, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  // With both foes under damage over time the preference has nothing to choose from,
			  // and strength decides: 5 against the default 1.
			  G( t ).W().Add( 150, FOE, 5.0f, 0.0f ).view.damageOverTime = true;
			  G( t ).W().units[150].view.strength = 5;
			  G( t ).W().Add( 151, FOE, 6.0f, 0.0f ).view.damageOverTime = true;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:150 " },
		{ "U9 the first attacker over a stronger bystander", 46, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 5.0f, 0.0f ).view.strength = 9;
			  FakeUnit&a = G( t ).W().Add( 151, FOE, 6.0f, 0.0f );
			  a.view.strength = 0;
			  a.view.suborderType = 12;
			  // Foe 151 is attacking the user, which outweighs strength: it is chosen with
			  // strength 0 over a bystander with strength 9.
			  a.view.suborderTarget = 1;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:151 " },
		{ "U9 no attacker: the strongest", 46, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).W().Add( 150, FOE, 5.0f, 0.0f ).view.strength = 9;
			  G( t ).W().Add( 151, FOE, 6.0f, 0.0f ).view.strength = 4;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:150 " },
		{ "U10w the user", 42, 1, Event::EVENT_ATTACKED, [&]( T & ) {}, GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:1 " },
		{ "U10w a hurt ally when the user carries 91", 42, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  // Effect 91 on the user turns the gear to an ally, and of the two hurt ones the
			  // lower health is taken, 40 before 60.
			  G( t ).U().effects.insert( 91 );
			  G( t ).W().Add( 7, ME, 3.0f, 0.0f ).view.health = 60.0f;
			  G( t ).W().Add( 8, ME, 4.0f, 0.0f ).view.health = 40.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:8 " },
		{ "U11 far ally first stays the pick", 41, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  // Units are visited by handle, so 7 comes first. It remains the pick although 8 is
			  // nearer.
			  G( t ).W().Add( 7, ME, 8.0f, 0.0f ).view.health = 10.0f;
			  G( t ).W().Add( 8, ME, 3.0f, 0.0f ).view.health = 20.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:7 " },
		{ "U11 a near ally first is not displaced", 41, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).W().Add( 7, ME, 3.0f, 0.0f ).view.health = 20.0f;
			  // Unit 8 has less health than 7, but it is farther away and does not replace the
			  // pick already made.
			  G( t ).W().Add( 8, ME, 8.0f, 0.0f ).view.health = 10.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:7 " },
		{ "U11 the user below 0.4", 41, 1, Event::EVENT_SCAN, [&]( T &t ) { G( t ).U().view.health = 39.0f; }, GEAR_NO_HANDLE, GEAR_NO_HANDLE,
		  "unit:1 " },
		{ "U12 an own building with two hurt allies", 21, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  // The building at 5 has two hurt allies close by at 6 and 7, so it is preferred to
			  // the ally at 30 health. The next case has no building and gives that ally the gear.
			  G( t ).W().buildings[910] = GearBuildingView{ 910, ME, Q_Vector( 5.0f, 0.0f, 0.0f, 1.0f ), true, false, 100.0f };
			  G( t ).W().Add( 7, ME, 6.0f, 0.0f ).view.health = 70.0f;
			  G( t ).W().Add( 8, ME, 7.0f, 0.0f ).view.health = 30.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "building:910 " },
		{ "U12 the lowest hurt ally", 21, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).W().Add( 7, ME, 6.0f, 0.0f ).view.health = 60.0f;
			  G( t ).W().Add( 8, ME, 7.0f, 0.0f ).view.health = 30.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:8 " },
		{ "U13 skips fraction 0 and party members made for 52", 36, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  // Four units of type 52 are present. Unit 7 drops out with health 0 and unit 8 by
			  // its member record; of the two left, 9 is taken with 50 although 10 has 40.
			  for ( uint32_t h = 7; h < 11; h++ ) {
				  G( t ).W().Add( h, ME, 3.0f, 0.0f ).view.type = 52;
			  }
			  G( t ).W().units[7].view.health = 0.0f;
			  G( t ).W().units[8].view.memberRecordType = 52;
			  G( t ).W().units[9].view.health = 50.0f;
			  G( t ).W().units[10].view.health = 40.0f;
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "unit:9 " },
		{ "U13 with three of type 52", 36, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  // Three units of type 52, one fewer than in the case before, give no order at all.
			  for ( uint32_t h = 7; h < 10; h++ ) {
				  G( t ).W().Add( h, ME, 3.0f, 0.0f ).view.type = 52;
			  }
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "B2 skips 0 hit points", 45, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).W().buildings[950] = GearBuildingView{ 950, FOE, Q_Vector( 5.0f, 0.0f, 0.0f, 1.0f ), true, true, 0.0f };
			  // Building 951 has by far the most hit points, but its second flag is false, so it
			  // is not a target. Building 950 has that flag and no hit points, which leaves
			  // nothing to aim at.
			  G( t ).W().buildings[951] = GearBuildingView{ 951, FOE, Q_Vector( 6.0f, 0.0f, 0.0f, 1.0f ), true, false, 900.0f };
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "B2 the most hit points", 45, 1, Event::EVENT_SCAN,
		  [&]( T &t ) {
			  G( t ).W().buildings[950] = GearBuildingView{ 950, FOE, Q_Vector( 5.0f, 0.0f, 0.0f, 1.0f ), true, true, 10.0f };
			  G( t ).W().buildings[951] = GearBuildingView{ 951, FOE, Q_Vector( 6.0f, 0.0f, 0.0f, 1.0f ), true, true, 30.0f };
		  },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "building:951 " },
		{ "B1 an aiming attacker", 45, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) { G( t ).W().buildings[950] = GearBuildingView{ 950, FOE, Q_Vector( 5.0f, 0.0f, 0.0f, 1.0f ), true, true, 10.0f }; }, 950,
		  GEAR_NO_HANDLE, "building:950 " },
	};
	for ( const RuleCase &c : cases ) {
		Run( c );
	}
}

TEST_F( GearRuleCases, PositionRules ) {
	using T = GearPlannerTest;
	auto		   G = []( T &t ) -> GearRuleCases			 &{ return static_cast<GearRuleCases &>( t ); };
	const RuleCase cases[] = {
		{ "P1 an enemy with a listed effect", 23, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 5.0f, 0.0f ).listedEffect = true; },
		  150, GEAR_NO_HANDLE, "location:-1 " },
		{ "P1 a plain enemy", 23, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).W().Add( 150, FOE, 5.0f, 0.0f ); }, 150, GEAR_NO_HANDLE, "" },
		{ "P1 with effect 50", 23, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  FakeUnit&e = G( t ).W().Add( 150, FOE, 5.0f, 0.0f );
			  e.view.armourBonus = 2.0f;
			  // Effect 50 on the enemy holds the rule back, even though the enemy has an armour
			  // bonus.
			  e.effects.insert( 50 );
		  },
		  150, GEAR_NO_HANDLE, "" },
		{ "P2 three without 95", 43, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).F( 3, 5.0f, 0.0f ); }, 101, GEAR_NO_HANDLE, "location:-1 " },
		{ "P2 one of them with 95", 43, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 3, 5.0f, 0.0f );
			  // Foes 101 to 103 stand together; with effect 95 on one of them, two are left and
			  // that is too few.
			  G( t ).W().units[102].effects.insert( 95 );
		  },
		  101, GEAR_NO_HANDLE, "" },
		{ "P3 two geared enemies", 40, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 2, 5.0f, 0.0f );
			  // The user is unit 1, so the two foes are 101 and 102. Their purchased gear counts
			  // differ, 1 and 2, and both make them geared enemies.
			  G( t ).W().units[101].purchasedGear = 1;
			  G( t ).W().units[102].purchasedGear = 2;
		  },
		  101, GEAR_NO_HANDLE, "location:-1 " },
		{ "P4 two enemies and three allies", 9, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 2, 20.0f, 0.0f );
			  G( t ).A( 3, 21.0f, 0.0f );
		  },
		  101, GEAR_NO_HANDLE, "location:-1 " },
		{ "P4 two enemies and two allies", 9, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  G( t ).F( 2, 20.0f, 0.0f );
			  G( t ).A( 2, 21.0f, 0.0f );
		  },
		  101, GEAR_NO_HANDLE, "" },
		{ "P5a without an attacker, four round the user", 30, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).F( 4, 3.0f, 0.0f ); },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "location:-1 " },
		{ "P5a without an attacker, three round the user", 30, 1, Event::EVENT_ATTACKED, [&]( T &t ) { G( t ).F( 3, 3.0f, 0.0f ); },
		  GEAR_NO_HANDLE, GEAR_NO_HANDLE, "" },
		{ "P5b more round the attacker", 47, 1, Event::EVENT_ATTACKED,
		  [&]( T &t ) {
			  // The larger group is added first so that the attacker, 101, is one of its four
			  // members. A single foe stands near the user at 2.
			  G( t ).F( 4, 30.0f, 0.0f );
			  G( t ).F( 1, 2.0f, 0.0f );
		  },
		  101, GEAR_NO_HANDLE, "location:-1 " },
	};
	for ( const RuleCase &c : cases ) {
		Run( c );
	}
	// P5: the own position is taken when its count is the larger
	world.orders.clear();
	// This case is written out instead of going through Run because the position has to be
	// checked, and Orders() does not show it.
	world.units.clear();
	User( 30, 1 );
	Foes( 5, 3.0f, 0.0f );
	// The attacker stands alone at 40, against five foes around the user at 3. The order must
	// therefore land on the user's own position, x = 0, and not on the attacker.
	world.Add( 160, FOE, 40.0f, 0.0f );
	Raise( Event::EVENT_ATTACKED, 160 );
	ASSERT_EQ( world.orders.size(), 1u );
	EXPECT_FLOAT_EQ( world.orders[0].at.x, 0.0f );
}

// ---- after the scan ----

TEST_F( GearPlannerTest, TheGarrisonedType15UnitLeavesTheFirstAimingBuildingThatHoldsIt ) {
	world.Add( 5, ME, 0.0f, 0.0f ).view.type = 15;
	// Building 890 comes first by handle, but its second flag is false and it holds nobody, so the
	// scan has to go on to 900.
	world.buildings[890] = GearBuildingView{ 890, ME, Q_Vector(), true, false, 100.0f };
	world.buildings[900] = GearBuildingView{ 900, ME, Q_Vector(), true, true, 100.0f };
	world.garrison[5] = 2;
	planner->Update( 0 );
	// The garrison map already names unit 5, yet nothing is released until its limboKind is set
	// below.
	EXPECT_TRUE( world.released.empty() ) << "not in limbo";
	world.units[5].view.limboKind = 1;
	planner->Update( 0 );
	ASSERT_EQ( world.released.size(), 1u );
	// The pair is the building and the unit's place in it, not the unit's handle.
	EXPECT_EQ( world.released[0], std::make_pair( 900u, 2 ) );
}

TEST_F( GearPlannerTest, Type538ObjectsGoOffAtThreeSecondsWhenTheirRowAllowsIt ) {
	// 3000 goes off and 2999 does not, so the limit is inclusive. Object 702 is old enough but its
	// flag is false, and 703 has another type. One scan triggers both remaining objects in list
	// order, not just the first.
	world.objects = { GearObjectView{ 700, 538, 2999, true }, GearObjectView{ 701, 538, 3000, true }, GearObjectView{ 702, 538, 9000, false },
					  GearObjectView{ 703, 537, 9000, true }, GearObjectView{ 704, 538, 4000, true } };
	planner->Update( 0 );
	EXPECT_EQ( world.triggered, ( std::vector<uint32_t>{ 701, 704 } ) );
}

} // namespace
