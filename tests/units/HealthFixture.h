/*
 * Swaps the unit service callbacks for lambdas that write into one HealthWorld, so a test can hit
 * a unit and then read back which moves, attacks, stuns or effects were asked for. The lambdas
 * capture nothing and reach the test's data through the pointer that HealthWorld::Current returns.
 * SetUp therefore builds the combat fixture, sets that pointer and then installs the lambdas. It
 * also puts its own damage-over-time rows in the global database table, which TearDown hands back.
 */
#ifndef TESTS_UNITS_HEALTHFIXTURE_H
#define TESTS_UNITS_HEALTHFIXTURE_H

// Units that take damage on the combat fixture's world: dying puts a unit in state 3 (incapacitated), the
// behaviour calls a hit makes are recorded, and the damage-over-time table lives here.

#include <vector>

#include "CombatFixture.h"
#include "database/ValueRecords.h"
#include "units/UnitHealth.h"

// What a and b hold depends on kind: x and y for 4 and 102, distance and angle for 100,
// milliseconds in a for 101. The target is 0 for kinds that have none.
struct HealthCall {
	uint32_t slot;
	int32_t	 kind; // 4 move, 6 attack unit, 9 attack building, 100 knock-back, 101 stun, 102 move order
	uint32_t target;
	float	 a;
	float	 b;
};

struct HealthWorld {
	bool					incapacitated[UnitManagerClass::NUM_UNITS] = {};
	bool					running[UnitManagerClass::NUM_UNITS] = {};
	std::vector<HealthCall> calls;
	std::vector<int32_t>	effects;
	uint32_t				helpNotices = 0;

	// Returns a reference to the static pointer, so SetUp and TearDown can assign through the
	// call.
	static HealthWorld *&Current() {
		static HealthWorld *current = nullptr;
		return current;
	}
	static void Record( const Unit *u, int32_t kind, uint32_t target, float a = 0.0f, float b = 0.0f ) {
		Current()->calls.push_back( { u->GetSlot(), kind, target, a, b } );
	}

	static void Install() {
		UnitServices &s = g_UnitServices;
		s.isIncapacitated = []( const Unit *u ) { return Current()->incapacitated[u->GetSlot()]; };
		s.isOrderRunning = []( const Unit *u ) { return Current()->running[u->GetSlot()]; };
		// Sets the state and the flag together, so isIncapacitated answers true as soon as dying
		// begins. Nothing goes into calls.
		s.beginDying = []( Unit *u ) {
			CombatWorld::Of( u ).state = 3;
			Current()->incapacitated[u->GetSlot()] = true;
		};
		s.knockBack = []( Unit *u, const Q_Vector &, float distance, float angle ) { Record( u, 100, 0, distance, angle ); };
		s.stun = []( Unit *u, int32_t ms ) { Record( u, 101, 0, static_cast<float>( ms ) ); };
		s.pushMoveSuborder = []( Unit *u, const Q_Vector &p ) { Record( u, 4, 0, p.x, p.y ); };
		s.pushAttackUnitSuborder = []( Unit *u, uint32_t target ) { Record( u, 6, target ); };
		s.pushAttackBuildingSuborder = []( Unit *u, uint32_t target ) { Record( u, 9, target ); };
		s.issueMove = []( Unit *u, const Q_Vector &p ) { Record( u, 102, 0, p.x, p.y ); };
		s.playEffectAt = []( int32_t effect, const Q_Vector & ) { Current()->effects.push_back( effect ); };
		s.notifyHelpCall = []( Unit *, Unit *, BaseObject * ) { Current()->helpNotices++; };
	}
	uint32_t Count( int32_t kind ) const {
		uint32_t n = 0;
		for ( const HealthCall &c : calls ) {
			n += c.kind == kind ? 1u : 0u;
		}
		return n;
	}
};

class HealthFixture : public CombatFixture {
protected:
	static constexpr int32_t POISON = 3; // a weapon with damage over time (row 0)
	static constexpr int32_t HERO = 7;

	HealthWorld		health;
	FourValueRecord dotRows[4] = {};
	DatabaseRecord *savedDot = nullptr;
	uint32_t		savedDotCount = 0;

	void SetUp() override {
		CombatFixture::SetUp();
		HealthWorld::Current() = &health;
		HealthWorld::Install();
		g_UnitHealthRules = UnitHealthRules();
		g_UnitHealthRules.powerPerDamage = 0.5f;
		SetWeapon( POISON, 0.0f, 1.5f );
		weapons[POISON].field6 = 0;
		weapons[SWORD].field5 = 1;
		// The rows start zeroed, so rows 1 to 3 are present but have rate and duration 0 until a
		// test calls SetDot.
		for ( int32_t i = 0; i < 4; i++ ) {
			dotRows[i].id = static_cast<uint32_t>( i );
			dotRows[i].present = 1;
		}
		SetDot( 0, 10.0f, 3000.0f, false, 1 );
		savedDot = g_DatabaseTables[123];
		savedDotCount = g_DatabaseTableLengths[123];
		g_DatabaseTables[123] = dotRows;
		g_DatabaseTableLengths[123] = 4;
		// a hero: steps 100, 150, 200; health bonus 20 from level 2, 50 from level 3
		MakeType( HERO, 100, 10.0f );
		types[HERO].field15 = 1;
		types[HERO].field50 = SWORD;
		types[HERO].field128 = 1.0f;
		// The field numbers run down as the levels go up: field156 holds the first step, 100, and
		// field154 the last, 200. In the same way field147 holds the bonus 20 and field146 the
		// bonus 50.
		types[HERO].field156 = 100.0f;
		types[HERO].field155 = 150.0f;
		types[HERO].field154 = 200.0f;
		types[HERO].field147 = 20;
		types[HERO].field146 = 50;
		types[HERO].field157 = 10;
		g_GameOptions.experienceAccumulation = true;
		g_GameSetup.experienceAllowed = 1;
		g_PlayerConstants.maxPowerLevels = 5;
		g_PlayerConstants.powerPointsPerLevel = 1000000;
	}

	void TearDown() override {
		// dotRows is a member and dies with the fixture, so the global table must stop pointing at
		// it here.
		g_DatabaseTables[123] = savedDot;
		g_DatabaseTableLengths[123] = savedDotCount;
		g_UnitHealthRules = UnitHealthRules();
		ResetPlayerConstants();
		HealthWorld::Current() = nullptr;
		CombatFixture::TearDown();
	}

	void SetDot( int32_t row, float rate, float duration, bool decays, int32_t stacking ) {
		dotRows[row].value1 = rate;
		dotRows[row].value2 = duration;
		dotRows[row].value3 = decays ? 1 : 0;
		dotRows[row].value4 = stacking;
	}

	float Power( int32_t player ) { return g_PlayerManager.GetPlayer( player )->powerPoints; }
};

#endif
