/*
 * Answers the questions combat code asks through g_UnitServices from plain structs that a test can
 * edit at any moment. CombatFixture owns one CombatWorld and publishes it through a static
 * pointer, because the installed callbacks capture nothing and have no other way to reach it. Each
 * callback looks up a unit's behaviour by its slot, or a building by its index, so an edit shows
 * at the next query. The pointer has to be set before the first callback runs and has to outlive
 * the last one, which fixes the order in SetUp and TearDown.
 */
#ifndef TESTS_UNITS_COMBATFIXTURE_H
#define TESTS_UNITS_COMBATFIXTURE_H

// Units that fight on the movement fixture's flat world: three players (0 and 2 allied, 1 their enemy), a
// weapon table (a sword, a bow, a healer's staff), behaviour states and orders per unit slot kept here, and
// buildings of plain boxes answered through the unit services.

#include <vector>

#include "MovementFixture.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_OrientedBox.h"
#include "database/RulesRecords.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitPlacement.h"
#include "world/PlayerManager.h"

// The defaults describe a living unit without targets. A handle alone is not enough to give it
// one: getOrderTarget reports a target only if orderKind is not -1, and getSuborderTargets only if
// suborderType is not -1.
struct FakeBehaviour {
	int32_t				  state = 0;
	int32_t				  substate = 0;
	bool				  dead = false;
	int32_t				  orderType = 0;
	int32_t				  orderKind = -1;
	uint32_t			  orderTarget = 0xFFFFFFFFu;
	Q_Vector			  orderPoint;
	int32_t				  suborderType = -1;
	uint32_t			  suborderUnit = 0xFFFFFFFFu;
	uint32_t			  suborderBuilding = 0xFFFFFFFFu;
	std::vector<uint32_t> queuedAttackTargets; // targets of queued suborders of type 12
};

// Returns a whole behaviour, so assigning it to a unit's entry also puts its orders, targets and
// dead flag back to the defaults.
inline FakeBehaviour InState( int32_t state, int32_t substate ) {
	FakeBehaviour b;
	b.state = state;
	b.substate = substate;
	return b;
}

// Entry i of occupants belongs to entry i of points. getPerimeterPoint checks the index against
// points only, so both must grow together, as AddPerimeterPoint makes them.
struct FakeBuilding {
	UnitBuildingView		   view;
	std::vector<Q_Vector>	   points;
	std::vector<uint32_t>	   occupants;
	std::vector<Q_OrientedBox> boxes; // kind-4 boxes
	uint32_t				   targeting = 0xFFFFFFFFu;
	float					   detectionRadius = 0.0f;
	uint32_t				   detectionMask = 0;
	// Goes up with each getDetection answer for this building, so a test can tell how often it was
	// asked.
	uint32_t				   detectionCalls = 0;
};

struct CombatWorld {
	FakeBehaviour			  behaviour[UnitManagerClass::NUM_UNITS];
	std::vector<FakeBuilding> buildings;

	// Returns a reference to the pointer, so the fixture sets and clears it by assignment. The
	// function is inline, so every source file including this header shares the one pointer.
	static CombatWorld *&Current() {
		static CombatWorld *current = nullptr;
		return current;
	}
	// Unlike Building, this does not test the pointer, so no unit callback may run while Current()
	// is null.
	static FakeBehaviour &Of( const Unit *u ) { return Current()->behaviour[u->GetSlot()]; }
	static FakeBuilding	 *Building( uint32_t slot ) {
		 CombatWorld *w = Current();
		 return w != nullptr && slot < w->buildings.size() ? &w->buildings[slot] : nullptr;
	}

	static void Install() {
		UnitServices &s = g_UnitServices;
		s.isDead = []( const Unit *u ) { return Of( u ).dead; };
		s.isIncapacitated = []( const Unit * ) { return false; };
		s.getState = []( const Unit *u ) { return Of( u ).state; };
		s.getSubstate = []( const Unit *u ) { return Of( u ).substate; };
		s.getOrderType = []( const Unit *u ) { return Of( u ).orderType; };
		s.getSuborderType = []( const Unit *u ) { return Of( u ).suborderType; };
		s.getOrderTarget = []( const Unit *u, int32_t &kind, uint32_t &handle ) {
			kind = Of( u ).orderKind;
			handle = Of( u ).orderTarget;
			return kind != -1;
		};
		s.getOrderPoint = []( const Unit *u, Q_Vector &out ) {
			out = Of( u ).orderPoint;
			return true;
		};
		s.getSuborderTargets = []( const Unit *u, uint32_t &unit, uint32_t &building ) {
			unit = Of( u ).suborderUnit;
			building = Of( u ).suborderBuilding;
			return Of( u ).suborderType != -1;
		};
		// Only type 12 finds anything, and the result counts the handles written, not those
		// queued: three queued targets with a capacity of 2 write the first two and return 2.
		s.collectSuborderTargets = []( const Unit *u, int32_t type, uint32_t *out, uint32_t capacity ) {
			uint32_t n = 0;
			for ( uint32_t h : Of( u ).queuedAttackTargets ) {
				if ( type == 12 && n < capacity ) {
					out[n++] = h;
				}
			}
			return n;
		};
		s.getBuilding = []( uint32_t slot, UnitBuildingView &out ) {
			const FakeBuilding *b = Building( slot );
			if ( b != nullptr ) {
				out = b->view;
				// The count always comes from the points list, so a value set in the view by a
				// test has no effect.
				out.perimeterPointCount = static_cast<uint32_t>( b->points.size() );
			}
			return b != nullptr;
		};
		s.getBuildingSlot = []( uint32_t handle ) {
			for ( size_t i = 0; i < Current()->buildings.size(); i++ ) {
				if ( Current()->buildings[i].view.handle == handle ) {
					return static_cast<int32_t>( i );
				}
			}
			return -1;
		};
		// Steps through the buildings: start with slot -1, pass each result back in and stop at
		// -1. With owners 0, 1, 0, player 0 gets slots 0 and 2; player -1 matches every owner.
		s.getNextBuilding = []( int32_t player, int32_t slot ) {
			for ( int32_t i = slot + 1; i < static_cast<int32_t>( Current()->buildings.size() ); i++ ) {
				if ( player == -1 || Current()->buildings[i].view.owner == player ) {
					return i;
				}
			}
			return -1;
		};
		s.getPerimeterPoint = []( uint32_t slot, uint32_t index, Q_Vector &position, uint32_t &occupant ) {
			const FakeBuilding *b = Building( slot );
			if ( b == nullptr || index >= b->points.size() ) {
				return false;
			}
			position = b->points[index];
			occupant = b->occupants[index];
			return true;
		};
		s.getCollisionBoxCount = []( uint32_t slot ) {
			const FakeBuilding *b = Building( slot );
			return b != nullptr ? static_cast<uint32_t>( b->boxes.size() ) : 0u;
		};
		s.getCollisionBox = []( uint32_t slot, uint32_t index, Q_OrientedBox &out ) {
			const FakeBuilding *b = Building( slot );
			if ( b == nullptr || index >= b->boxes.size() ) {
				return false;
			}
			out = b->boxes[index];
			return true;
		};
		s.isTargetingUnit = []( uint32_t slot, const Unit *u ) {
			const FakeBuilding *b = Building( slot );
			return b != nullptr && b->targeting == u->GetObjectHandle().word;
		};
		s.getDetection = []( uint32_t slot, uint32_t &mask ) {
			FakeBuilding *b = Building( slot );
			// For an unknown slot the radius is 0 and the mask keeps the caller's value.
			if ( b == nullptr ) {
				return 0.0f;
			}
			b->detectionCalls++;
			mask = b->detectionMask;
			return b->detectionRadius;
		};
	}
};

class CombatFixture : public MovementFixture {
protected:
	static constexpr int32_t ARCHER = 4;
	static constexpr int32_t HEALER = 5;
	static constexpr int32_t BRUTE = 6; // prefers melee, takes melee slots
	static constexpr int32_t SPECIAL = 12;
	static constexpr int32_t SWORD = 0;
	static constexpr int32_t BOW = 1;
	static constexpr int32_t STAFF = 2;

	CombatWorld		 combat;
	// Entry 3 is left zeroed, so the table also holds a record that is not marked present.
	WeaponTypeRecord weapons[4] = {};
	DatabaseRecord	*savedWeapons = nullptr;
	uint32_t		 savedWeaponCount = 0;

	void SetUp() override {
		MovementFixture::SetUp();
		// Set before Install and before any unit is created, since the callbacks read the world
		// through this pointer.
		CombatWorld::Current() = &combat;
		combat.buildings.reserve( 8 ); // the movement fixture's footprints: references stay valid
		for ( int32_t t = 0; t < 80; t++ ) {
			types[t].field44 = -1;
		}
		types[SOLDIER].field50 = SWORD;
		MakeType( ARCHER, 100, 16.0f );
		types[ARCHER].field50 = SWORD;
		types[ARCHER].field51 = BOW;
		MakeType( HEALER, 100, 16.0f ).field65 = 1;
		types[HEALER].field73 = 3.0f;
		types[HEALER].field55 = 12.0f;
		MakeType( BRUTE, 200, 10.0f ).field48 = 1;
		types[BRUTE].field50 = SWORD;
		types[BRUTE].field47 = 2;
		MakeType( SPECIAL, 100, 10.0f ).field50 = SWORD;
		for ( int32_t t : { ARCHER, HEALER, BRUTE, SPECIAL } ) {
			types[t].field93 = WALK;
			types[t].field111 = 30.0f;
		}
		// The ranges are far enough apart to tell the weapons' cases: at a distance of 8 the bow
		// (3 to 14) reaches and the sword (1.5) does not, while at 2 the archer is too close for
		// the bow and too far for the sword.
		SetWeapon( SWORD, 0.0f, 1.5f );
		SetWeapon( BOW, 3.0f, 14.0f );
		SetWeapon( STAFF, 0.0f, 3.0f );
		savedWeapons = g_DatabaseTables[29];
		savedWeaponCount = g_DatabaseTableLengths[29];
		g_DatabaseTables[29] = weapons;
		g_DatabaseTableLengths[29] = 4;
		InstallUnitPlacementServices();
		CombatWorld::Install();
		// players 0, 1 and 2 in the game; 0 and 2 allied
		g_GameOptions.gameType = 3;
		for ( int32_t s : { 0, 1, 2 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			// Each player gets a team of his own, so the alliance of 0 and 2 rests on the explicit
			// calls below.
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		for ( int32_t a : { 0, 1, 2 } ) {
			ASSERT_NE( g_PlayerManager.GetPlayer( a ), nullptr );
			for ( int32_t b : { 0, 1, 2 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		// Adds the players only if the list is still empty, so that none is entered twice.
		if ( g_PlayerManager.GetListedCount() == 0 ) {
			for ( int32_t a : { 0, 1, 2 } ) {
				g_PlayerManager.AddToPlayerList( a );
			}
		}
		// An alliance is set from one player towards another, so each side needs its own call.
		g_PlayerManager.GetPlayer( 0 )->SetAllianceOn( 2 );
		g_PlayerManager.GetPlayer( 2 )->SetAllianceOn( 0 );
		ASSERT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) );
		ASSERT_TRUE( g_PlayerManager.AreAllies( 0, 2 ) );
	}

	void TearDown() override {
		RemoveUnitPlacementServices();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		// The table points into this fixture object, so it must be put back before the object goes
		// away.
		g_DatabaseTables[29] = savedWeapons;
		g_DatabaseTableLengths[29] = savedWeaponCount;
		MovementFixture::TearDown(); // the units leaving ask the fake orders
		CombatWorld::Current() = nullptr;
	}

	// The id is also the index into weapons, unchecked, so it must be 0 to 3.
	void SetWeapon( int32_t id, float minimum, float maximum ) {
		weapons[id].id = static_cast<uint32_t>( id );
		weapons[id].present = 1;
		weapons[id].field20 = minimum;
		weapons[id].field21 = maximum;
	}

	Unit *Spawn( int32_t type, int32_t player, float x, float y ) {
		Unit *u = Create( type, player, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			u->scaledTopHeight = 1.5f;
			// Slots can be used again, so a new unit must not inherit the orders of the one that
			// held its slot before.
			combat.behaviour[u->GetSlot()] = FakeBehaviour();
		}
		return u;
	}

	FakeBehaviour &Behaviour( const Unit *u ) { return combat.behaviour[u->GetSlot()]; }

	// A building of the owner: a footprint and kind-4 box of the half sizes, filed in the building index.
	FakeBuilding &AddCombatBuilding( int32_t owner, const Q_Vector &centre, float halfX, float halfY ) {
		// Taken before the push, so it equals the index the building will get; the handle of the
		// third building is 0x00200002.
		const uint32_t slot = static_cast<uint32_t>( combat.buildings.size() );
		AddBuilding( centre, halfX, halfY );
		FakeBuilding b;
		b.view.handle = 0x00200000u | slot; // kind 1
		b.view.position = centre;
		b.view.owner = owner;
		b.view.attackable = true;
		b.view.aimHeight = 1.0f;
		// Centre and half height of 1.5 make the box reach from 0 to 3, whatever centre.z is.
		Q_OrientedBox box( Q_Vector( centre.x, centre.y, 1.5f ), Q_Vector( halfX, halfY, 1.5f ) );
		b.boxes.push_back( box );
		combat.buildings.push_back( b );
		// The reference points into the vector, so it holds only while the buildings stay within
		// the 8 reserved in SetUp.
		return combat.buildings.back();
	}

	void AddPerimeterPoint( FakeBuilding &b, const Q_Vector &p, uint32_t occupant = 0xFFFFFFFFu ) {
		b.points.push_back( p );
		b.occupants.push_back( occupant );
	}
};

#endif
