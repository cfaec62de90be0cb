/*
 * Tests places of power, which give bonuses to units, and techniques, which players are granted or
 * research. The fixture swaps three global database tables for its own rows, starts both managers
 * and hooks them into the unit services, so that units feel the places and new units receive
 * techniques. Tests make places with Make, move time with UpdatePlaces and then query the
 * managers, the units or the players' scores. Some change a row or a timer in between to reach an
 * edge case directly. Tear-down must put the tables and hooks back, as they are shared by the
 * whole program.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "database/EffectRecords.h"
#include "database/RulesRecords.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "tests/units/CombatFixture.h"

// Places of power and techniques on the combat world: players 0 and 2 allied, 1 their enemy. Places are made
// without a host, so they stand at the origin; the type rows of table 109, the technique rows of table 28 and
// the game constants row are the fixture's.
class PowersFixture : public CombatFixture {
protected:
	enum {
		DAMAGE_A = 0, // kind 15, all units, x 1.5
		DAMAGE_B,	  // kind 15, all units, x 1.2
		PRESENCE,	  // captured by presence, kind 15
		HEALTH,		  // kind 8, all units, x 2
		AREA,		  // area list of the soldier type, kind 16
		COST,		  // kind 13, x 0.999
		RESIST,		  // kind 6, amount 3
		NUM_PLACE_TYPES
	};
	enum {
		LEVEL_1 = 0,
		LEVEL_2,
		KEPT_1,
		KEPT_2,
		OTHER,
		LOOP_A,
		LOOP_B,
		NUM_TECHNIQUE_ROWS
	};

	PlaceOfPowerTypeRecord places[NUM_PLACE_TYPES] = {};
	// Rows a test doesn't fill stay zero, so their present flag is 0 and they count as absent; the
	// grant test uses row 20 for that.
	TechniqueTypeRecord	   techniques[TechniqueManager::NUM_TECHNIQUES] = {};
	GameConstantsRecord	   constants[1] = {};
	DatabaseRecord		  *saved[3] = {};
	uint32_t			   savedLengths[3] = {};

	// The rows keep floats as bit patterns in integer fields. A cast would turn 1.5 into 1, while
	// copying the bytes keeps it as 0x3FC00000.
	static int32_t Bits( float f ) {
		int32_t b;
		std::memcpy( &b, &f, sizeof( b ) );
		return b;
	}

	// Writes a row that serves all units of the owner's side, with its six unit type slots empty
	// (-1). It returns the row so that a caller can change what differs, as AREA does by clearing
	// field7 and listing the soldier type.
	PlaceOfPowerTypeRecord &Place( int32_t t, int32_t kind, float multiplier, float radius = 0.0f ) {
		PlaceOfPowerTypeRecord &r = places[t];
		r.id = static_cast<uint32_t>( t );
		r.present = 1;
		r.field6 = Bits( radius );
		r.field7 = 1; // all units
		for ( int32_t *u : { &r.field10, &r.field11, &r.field12, &r.field13, &r.field14, &r.field15 } ) {
			*u = -1;
		}
		r.field16 = kind;
		r.field17 = Bits( multiplier );
		return r;
	}

	// predecessor and successor link rows into a chain of levels, with -1 at the ends. kept lets a
	// level stay when the next one is given. Only soldiers are listed, which is why an archer gets
	// no technique in these tests.
	TechniqueTypeRecord &Technique( int32_t t, int32_t predecessor, int32_t successor, bool kept = false ) {
		TechniqueTypeRecord &r = techniques[t];
		r.id = static_cast<uint32_t>( t );
		r.present = 1;
		r.field3 = predecessor;
		r.field5 = successor;
		r.field10 = kept ? 1 : 0;
		r.field24 = SOLDIER;
		for ( int32_t *u : { &r.field25, &r.field26, &r.field27, &r.field28, &r.field29, &r.field30 } ) {
			*u = -1;
		}
		r.field38 = -1;
		return r;
	}

	void SetUp() override {
		CombatFixture::SetUp();
		Place( DAMAGE_A, POP_BONUS_DAMAGE, 1.5f );
		Place( DAMAGE_B, POP_BONUS_DAMAGE, 1.2f );
		Place( PRESENCE, POP_BONUS_DAMAGE, 2.0f, 5.0f ).field4 = 1;
		Place( HEALTH, POP_BONUS_MAX_HEALTH, 2.0f );
		PlaceOfPowerTypeRecord &area = Place( AREA, POP_BONUS_SPEED, 3.0f, 5.0f );
		area.field5 = 1;
		area.field7 = 0;
		area.field10 = SOLDIER;
		Place( COST, POP_BONUS_TECHNIQUE_COST, 0.999f );
		Place( RESIST, POP_BONUS_RESISTANCE, 0.0f ).field18 = 3;
		Technique( LEVEL_1, -1, LEVEL_2 );
		Technique( LEVEL_2, LEVEL_1, -1 );
		Technique( KEPT_1, -1, KEPT_2, true );
		Technique( KEPT_2, KEPT_1, -1 );
		Technique( OTHER, -1, -1 ).field11 = 100;
		// Each row names the other as both predecessor and successor, a chain without an end for
		// the level walks to cope with.
		Technique( LOOP_A, LOOP_B, LOOP_B );
		Technique( LOOP_B, LOOP_A, LOOP_A );
		constants[0].present = 1;
		constants[0].field49 = 10; // points interval, seconds
		constants[0].field64 = 5;  // points per interval
		// The three arrays run in step: table 109 gets the places, 28 the techniques and 31 the
		// constants. TearDown relies on the same order to put the saved pointers back.
		const int32_t	tables[3] = { 109, 28, 31 };
		DatabaseRecord *rows[3] = { places, techniques, constants };
		const uint32_t	lengths[3] = { NUM_PLACE_TYPES, TechniqueManager::NUM_TECHNIQUES, 1 };
		for ( int32_t i = 0; i < 3; i++ ) {
			saved[i] = g_DatabaseTables[tables[i]];
			savedLengths[i] = g_DatabaseTableLengths[tables[i]];
			g_DatabaseTables[tables[i]] = rows[i];
			g_DatabaseTableLengths[tables[i]] = lengths[i];
		}
		ASSERT_TRUE( g_PlaceOfPowerManager.Init() );
		ASSERT_TRUE( g_TechniqueManager.Init() );
		// Ties units to both managers: a unit asks here for its place factors, so its maximum
		// health follows the places, and a spawned unit receives its player's techniques through
		// the second hook.
		g_UnitServices.getPlaceOfPowerFactor = []( const Unit *u, int32_t kind ) { return g_PlaceOfPowerManager.GetBonus( kind, u->player, u ); };
		g_UnitServices.applyTechniques = []( Unit *u, bool flag ) { g_TechniqueManager.ApplyToNewUnit( u, flag ); };
	}

	// Unhooks the units before the managers stop, then gives the tables back, as they point into
	// arrays that die with the fixture. matchType is global and would carry over from the points
	// tests.
	void TearDown() override {
		g_UnitServices.getPlaceOfPowerFactor = nullptr;
		g_UnitServices.applyTechniques = nullptr;
		g_GameSetup.matchType = 0;
		g_PlaceOfPowerManager.Shutdown();
		g_TechniqueManager.Shutdown();
		const int32_t tables[3] = { 109, 28, 31 };
		for ( int32_t i = 0; i < 3; i++ ) {
			g_DatabaseTables[tables[i]] = saved[i];
			g_DatabaseTableLengths[tables[i]] = savedLengths[i];
		}
		CombatFixture::TearDown();
	}

	// The owner goes in through SetOwner, not straight into the field, because a change of owner
	// also rescales unit health. The result is null for an absent row or a full pool.
	PlaceOfPower *Make( int32_t type, int32_t owner = -1 ) {
		PlaceOfPower *p = g_PlaceOfPowerManager.CreateAtObject( type, PlaceOfPower::NO_HOST );
		if ( p != nullptr && owner != -1 ) {
			p->SetOwner( owner );
		}
		return p;
	}

	// The clock moves on by 100 ms first, so the places work with the new time.
	void UpdatePlaces() {
		Step();
		g_PlaceOfPowerManager.Update( g_GameClock.GetGameTime() );
	}
};

// ---- places of power ----

TEST_F( PowersFixture, WithoutAnApplyingPlaceProductsAreOneAndSumsZero ) {
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	ASSERT_NE( u, nullptr );
	Make( DAMAGE_A ); // unowned: applies to nobody
	// The nine kinds here are factors, neutral at 1 with or without a unit. Bonuses that add, such
	// as resistance, are neutral at 0.
	for ( int32_t kind : { 2, 3, 4, 5, 8, 13, 14, 15, 16 } ) {
		EXPECT_EQ( g_PlaceOfPowerManager.GetBonus( kind, 0, u ), 1.0f ) << kind;
		EXPECT_EQ( g_PlaceOfPowerManager.GetBonus( kind, 0, nullptr ), 1.0f ) << kind;
	}
	EXPECT_EQ( g_PlaceOfPowerManager.GetDamageResistanceBonus( 0, u ), 0.0f );
	EXPECT_EQ( g_PlaceOfPowerManager.GetMoveSpeedBonus( 0, nullptr ), 0.0f );
	EXPECT_EQ( g_PlaceOfPowerManager.GetDamageAgainstTypeFactor( 0, u ), 1.0f );
}

TEST_F( PowersFixture, TwoPlacesOfAKindMultiplyForTheOwnerAndItsAlliesOnly ) {
	Unit *own = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *ally = Spawn( SOLDIER, 2, 22.0f, 20.0f );
	Unit *enemy = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	Make( DAMAGE_A, 0 );
	Make( DAMAGE_B, 0 );
	Make( RESIST, 2 );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageFactor( 0, own ), 1.5f * 1.2f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageFactor( 2, ally ), 1.5f * 1.2f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageFactor( 1, enemy ), 1.0f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageResistanceBonus( 0, own ), 3.0f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageResistanceBonus( 1, enemy ), 0.0f );
	EXPECT_TRUE( g_PlaceOfPowerManager.HoldsPlaceOfPower( 0 ) );
	EXPECT_FALSE( g_PlaceOfPowerManager.HoldsPlaceOfPower( 1 ) );
}

// Who holds a presence place after one update, from its owner and the players with units in its radius.
TEST_F( PowersFixture, CaptureByPresence ) {
	struct Case {
		const char *name;
		int32_t		owner;
		int32_t		present[2]; // -1 none
		int32_t		expected;
		bool		draws; // g_WorldRandom advanced
	};
	const Case cases[] = {
		{ "nobody present keeps it", 1, { -1, -1 }, 1, false },
		{ "contested keeps the absent owner", 2, { 0, 1 }, 2, false },
		{ "a lone player takes it without a draw", -1, { 1, -1 }, 1, false },
		{ "an ally takes it from the absent owner", 0, { 2, -1 }, 2, false },
		{ "the owner present keeps it", 0, { 0, 2 }, 0, false },
		{ "two allies draw once", -1, { 0, 2 }, -2, true },
	};
	std::vector<Unit *> units;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Units and places left from the last case would take part in the next capture, so both
		// are removed.
		for ( Unit *u : units ) {
			g_UnitManager.DeleteUnit( u );
		}
		units.clear();
		g_PlaceOfPowerManager.Reset();
		PlaceOfPower *p = Make( PRESENCE, c.owner );
		ASSERT_NE( p, nullptr );
		float x = 1.0f;
		for ( int32_t who : c.present ) {
			if ( who != -1 ) {
				units.push_back( Spawn( SOLDIER, who, x, 1.0f ) );
				ASSERT_NE( units.back(), nullptr );
				x += 1.0f;
			}
		}
		units.push_back( Spawn( SOLDIER, 1, 30.0f, 30.0f ) ); // far off: does not count
		Q_Random before = g_WorldRandom;
		UpdatePlaces();
		if ( c.expected == -2 ) {
			EXPECT_TRUE( p->owner == 0 || p->owner == 2 );
		} else {
			EXPECT_EQ( p->owner, c.expected );
		}
		// Both generators draw once here. If the update drew nothing, they are in the same state
		// and give equal numbers; if it did, the world generator is ahead and the numbers differ.
		EXPECT_EQ( before.GetInt( 1000000 ) != g_WorldRandom.GetInt( 1000000 ), c.draws );
	}
}

TEST_F( PowersFixture, MaximumHealthMovesBetweenEnemiesOnly ) {
	Unit		 *own = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit		 *enemy = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	PlaceOfPower *p = Make( HEALTH, 0 );
	// The factor acts on current as well as maximum health: 100 * 2 = 200 on taking the place, and
	// 200 / 2 = 100 on losing it to the other side.
	EXPECT_FLOAT_EQ( own->GetHealth(), 200.0f ); // doubled when 0 took it
	EXPECT_FLOAT_EQ( own->GetMaxHealth(), 200.0f );
	p->SetOwner( 1 ); // to an enemy: 0's units lose it, 1's gain it
	EXPECT_FLOAT_EQ( own->GetHealth(), 100.0f );
	EXPECT_FLOAT_EQ( enemy->GetHealth(), 200.0f );
	p->SetOwner( -1 );
	EXPECT_FLOAT_EQ( enemy->GetHealth(), 100.0f );
	p->SetOwner( 0 );
	p->SetOwner( 2 ); // to an ally: no rescale, the bonus stays on the side
	EXPECT_FLOAT_EQ( own->GetHealth(), 200.0f );
	EXPECT_FLOAT_EQ( own->GetMaxHealth(), 200.0f );
}

TEST_F( PowersFixture, AHealthMultiplierOfZeroRescalesNothing ) {
	places[HEALTH].field17 = Bits( 0.0f );
	Unit *own = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	own->SetHealth( 60.0f );
	PlaceOfPower *p = Make( HEALTH, 0 );
	// Losing the place means undoing a factor of 0, and dividing by it would leave infinity or NaN
	// in the health. The change of owner still has to go through.
	p->SetOwner( 1 );
	EXPECT_TRUE( std::isfinite( own->GetHealth() ) );
	EXPECT_EQ( p->owner, 1 );
}

TEST_F( PowersFixture, PointsPayWholeIntervalsAndLoseTheRest ) {
	g_GameSetup.matchType = 3;
	PlaceOfPower  *p = Make( DAMAGE_A, 0 );
	Player		  *owner = g_PlayerManager.GetPlayer( 0 );
	const uint32_t start = owner->score;
	for ( int32_t i = 0; i < 250; i++ ) { // 25 s
		UpdatePlaces();
		// The 100th step (i = 99) completes the first 10 s, so the 99 steps before it must pay
		// nothing.
		if ( i < 99 ) {
			ASSERT_EQ( owner->score, start ) << "paid before an interval at step " << i;
		}
	}
	// paid once at 10 s, then 10 s later: two intervals of 5, and the half interval since the last is pending
	EXPECT_EQ( owner->score, start + 10u );
	for ( int32_t i = 0; i < 50; i++ ) {
		UpdatePlaces();
	}
	EXPECT_EQ( owner->score, start + 15u );

	// two and a half intervals at once pay two, and the timer restarts
	p->scoreTimer = g_GameClock.GetGameTime() - 25000u;
	const uint32_t before = owner->score;
	// 25 s holds two whole intervals of 10 s, worth 2 * 5 = 10 points. The timer is set to now,
	// not to 5 s ago, so the rest isn't carried over.
	g_PlaceOfPowerManager.Update( g_GameClock.GetGameTime() );
	EXPECT_EQ( owner->score, before + 10u );
	EXPECT_EQ( p->scoreTimer, g_GameClock.GetGameTime() );

	// no points outside the points game
	g_GameSetup.matchType = 0;
	p->scoreTimer = g_GameClock.GetGameTime() - 25000u;
	g_PlaceOfPowerManager.Update( g_GameClock.GetGameTime() );
	EXPECT_EQ( owner->score, before + 10u );
}

TEST_F( PowersFixture, AnAreaListServesListedUnitsInItsRadiusOfAnyPlayer ) {
	Unit *near0 = Spawn( SOLDIER, 0, 2.0f, 1.0f );
	Unit *near1 = Spawn( SOLDIER, 1, 1.0f, 2.0f );
	Unit *archer = Spawn( ARCHER, 1, 2.0f, 2.0f );
	Unit *far = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Make( AREA );
	// The update gathers the listed units inside the radius, so it has to run before the queries.
	// The place has no owner, yet soldiers of players 0 and 1 both gain from it.
	UpdatePlaces();
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetSpeedFactor( 0, near0 ), 3.0f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetSpeedFactor( 1, near1 ), 3.0f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetSpeedFactor( 1, archer ), 1.0f );
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetSpeedFactor( 0, far ), 1.0f );
	// the player-wide query never reads an area list
	EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetSpeedFactor( 0, nullptr ), 1.0f );
}

TEST_F( PowersFixture, TheNeutralSlotCapturesButEarnsNoPoints ) {
	g_GameSetup.matchType = 3;
	PlaceOfPower *p = Make( PRESENCE );
	ASSERT_NE( Spawn( SOLDIER, 9, 1.0f, 1.0f ), nullptr );
	UpdatePlaces();
	ASSERT_EQ( p->owner, 9 );
	// Going back 30 s makes three intervals due for an ordinary owner. The unsigned subtraction
	// may wrap on a young clock, but now minus timer still gives 30000.
	p->scoreTimer = g_GameClock.GetGameTime() - 30000u;
	const uint32_t timer = p->scoreTimer;
	g_PlaceOfPowerManager.Update( g_GameClock.GetGameTime() );
	EXPECT_EQ( p->scoreTimer, timer );
}

TEST_F( PowersFixture, PoolHandsOutIdsInOrderAgainAfterReset ) {
	EXPECT_EQ( Make( 99 ), nullptr ); // no such row
	PlaceOfPower *made[PlaceOfPowerManager::POOL_SIZE];
	for ( int32_t i = 0; i < PlaceOfPowerManager::POOL_SIZE; i++ ) {
		// Hosts repeat in threes, so releasing 0x101 frees ids 1, 4, 7 and so on, which puts the
		// free list out of order before Reset has to restore it.
		made[i] = g_PlaceOfPowerManager.CreateAtBuilding( DAMAGE_A, 0x100u + static_cast<uint32_t>( i % 3 ) );
		ASSERT_NE( made[i], nullptr );
		EXPECT_EQ( made[i]->id, i );
	}
	EXPECT_EQ( Make( DAMAGE_A ), nullptr ); // full
	g_PlaceOfPowerManager.ReleaseForBuilding( 0x101u );
	EXPECT_EQ( g_PlaceOfPowerManager.FindById( 1 ), nullptr );
	EXPECT_EQ( g_PlaceOfPowerManager.FindById( 0 ), made[0] );
	// Id 50 belongs to host 0x102 (50 % 3 = 2), so the release by building above has left it live.
	g_PlaceOfPowerManager.Release( made[50] );
	g_PlaceOfPowerManager.Reset();
	EXPECT_EQ( g_PlaceOfPowerManager.GetActiveCount(), 0u );
	EXPECT_EQ( Make( DAMAGE_A )->id, 0 );
	EXPECT_EQ( Make( DAMAGE_A )->id, 1 );
	EXPECT_EQ( g_PlaceOfPowerManager.TakeFromFreeList( 1 ), nullptr ); // in use
	EXPECT_EQ( g_PlaceOfPowerManager.TakeFromFreeList( 7 )->id, 7 );
}

// Two games that differ only in one field of a place (its owner above all) hash differently; equal ones alike.
TEST_F( PowersFixture, APlacesOwnerHostRadiusAndTimerEachChangeTheStateHash ) {
	// Builds the same single place in an emptied pool each time, so a different hash can only come
	// from change. The changes write fields directly, without the side effects of SetOwner.
	const auto hashWith = []( void ( *change )( PlaceOfPower & ) ) {
		g_PlaceOfPowerManager.Reset();
		PlaceOfPower *p = g_PlaceOfPowerManager.CreateAtBuilding( DAMAGE_A, 0x100u );
		EXPECT_NE( p, nullptr );
		if ( p != nullptr && change != nullptr ) {
			change( *p );
		}
		StateHash hash;
		g_PlaceOfPowerManager.AddToStateHash( hash );
		return hash.Get();
	};
	const uint64_t plain = hashWith( nullptr );
	EXPECT_EQ( hashWith( nullptr ), plain );
	struct Case {
		const char *name;
		void ( *change )( PlaceOfPower & );
	};
	const Case cases[] = {
		{ "owner 0", []( PlaceOfPower &p ) { p.owner = 0; } },
		{ "owner 1", []( PlaceOfPower &p ) { p.owner = 1; } },
		{ "host building", []( PlaceOfPower &p ) { p.hostBuilding = 0x101u; } },
		{ "host object", []( PlaceOfPower &p ) { p.hostObject = 0x102u; } },
		{ "radius", []( PlaceOfPower &p ) { p.radius += 1.0f; } },
		{ "score timer", []( PlaceOfPower &p ) { p.scoreTimer = 7; } },
		{ "an affected unit", []( PlaceOfPower &p ) { p.affectedUnits.Append( 0x200u ); } },
	};
	// Comparing with all hashes so far, not just the plain one, also catches two different changes
	// that end in the same hash.
	std::vector<uint64_t> seen = { plain };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const uint64_t h = hashWith( c.change );
		EXPECT_EQ( std::count( seen.begin(), seen.end(), h ), 0 );
		seen.push_back( h );
	}
}

// ---- techniques ----

TEST_F( PowersFixture, ATechniqueReachesExistingAndNewUnitsOfItsPlayerAndTypes ) {
	Unit *before = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *archer = Spawn( ARCHER, 0, 22.0f, 20.0f );
	Unit *enemy = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	ASSERT_NE( g_TechniqueManager.GiveTechnique( OTHER, 0 ), nullptr );
	EXPECT_TRUE( before->HasTechnique( OTHER ) );
	EXPECT_FALSE( archer->HasTechnique( OTHER ) );
	EXPECT_FALSE( enemy->HasTechnique( OTHER ) );
	Unit *after = Spawn( SOLDIER, 0, 26.0f, 20.0f );
	EXPECT_TRUE( after->HasTechnique( OTHER ) );
	EXPECT_TRUE( g_TechniqueManager.HasTechnique( OTHER, 0 ) );
	EXPECT_FALSE( g_TechniqueManager.HasTechnique( OTHER, 1 ) );
}

TEST_F( PowersFixture, LevelsEndWithTheHigherInEitherOrderAndAKeptLevelStays ) {
	// Both orders must lead to the same unit, as the lower level is dropped whether it came first
	// or last. ReleaseAll keeps the first round's grants out of the second.
	for ( bool lowFirst : { true, false } ) {
		SCOPED_TRACE( lowFirst ? "level 1 first" : "level 2 first" );
		g_TechniqueManager.ReleaseAll();
		g_TechniqueManager.GiveTechnique( lowFirst ? LEVEL_1 : LEVEL_2, 0 );
		g_TechniqueManager.GiveTechnique( lowFirst ? LEVEL_2 : LEVEL_1, 0 );
		Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
		EXPECT_TRUE( u->HasTechnique( LEVEL_2 ) );
		EXPECT_FALSE( u->HasTechnique( LEVEL_1 ) );
	}
	g_TechniqueManager.GiveTechnique( KEPT_1, 0 );
	g_TechniqueManager.GiveTechnique( KEPT_2, 0 );
	Unit *u = Spawn( SOLDIER, 0, 24.0f, 20.0f );
	EXPECT_TRUE( u->HasTechnique( KEPT_1 ) );
	EXPECT_TRUE( u->HasTechnique( KEPT_2 ) );
}

TEST_F( PowersFixture, LevelWalksEndOnALoopedChain ) {
	// IsLaterLevel asks whether the second argument follows the first in the chain of levels;
	// IsEarlierLevel asks whether it comes before.
	EXPECT_TRUE( TechniqueManager::IsLaterLevel( LEVEL_1, LEVEL_2 ) );
	EXPECT_TRUE( TechniqueManager::IsEarlierLevel( LEVEL_2, LEVEL_1 ) );
	EXPECT_FALSE( TechniqueManager::IsLaterLevel( LEVEL_2, LEVEL_1 ) );
	// OTHER is not part of the loop, so a walk that stopped only at its target or at -1 would go
	// round for ever.
	EXPECT_FALSE( TechniqueManager::IsLaterLevel( LOOP_A, OTHER ) );
	EXPECT_FALSE( TechniqueManager::IsEarlierLevel( LOOP_B, OTHER ) );
	EXPECT_FALSE( TechniqueManager::IsLaterLevel( -1, LEVEL_2 ) );
	g_TechniqueManager.GiveTechnique( LOOP_A, 0 );
	g_TechniqueManager.GiveTechnique( LOOP_B, 0 );
	EXPECT_NE( Spawn( SOLDIER, 0, 20.0f, 20.0f ), nullptr );
}

TEST_F( PowersFixture, ResearchFinishedMarksTheTechniqueAndGivesIt ) {
	Unit *u = Spawn( SOLDIER, 2, 20.0f, 20.0f );
	g_TechniqueManager.OnResearched( OTHER, 2 );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 2 )->HasTechnique( OTHER ) );
	EXPECT_TRUE( u->HasTechnique( OTHER ) );
}

TEST_F( PowersFixture, CostsTakeTheOwnersFactorCutTowardZero ) {
	EXPECT_EQ( g_TechniqueManager.GetFoodCost( OTHER, 0 ), 100u );
	Make( COST, 0 );
	// 100 * 0.999 = 99.9 is cut to 99, where rounding would give 100 and hide the factor.
	EXPECT_EQ( g_TechniqueManager.GetFoodCost( OTHER, 0 ), 99u );
	EXPECT_EQ( g_TechniqueManager.GetFoodCost( OTHER, 2 ), 99u ); // an ally's place serves the side
	EXPECT_EQ( g_TechniqueManager.GetFoodCost( OTHER, 1 ), 100u );
	EXPECT_EQ( g_TechniqueManager.GetOreCost( OTHER, 0 ), 0u );
}

TEST_F( PowersFixture, OutOfRangeGrantsAndInactivePlayersGetNothing ) {
	EXPECT_EQ( g_TechniqueManager.GiveTechnique( 69, 0 ), nullptr );
	EXPECT_EQ( g_TechniqueManager.GiveTechnique( -1, 0 ), nullptr );
	EXPECT_EQ( g_TechniqueManager.GiveTechnique( 20, 0 ), nullptr ); // absent row
	EXPECT_EQ( g_TechniqueManager.GiveTechnique( OTHER, 10 ), nullptr );
	techniques[OTHER].field4 = 1; // known from the start
	// With field4 set, the reset itself hands the technique out. All ten player slots are walked
	// to show that active players have it and inactive ones don't.
	g_TechniqueManager.ResetForGame();
	for ( int32_t p = 0; p < 10; p++ ) {
		EXPECT_EQ( g_TechniqueManager.HasTechnique( OTHER, p ), g_PlayerManager.IsPlayerActive( p ) ) << p;
	}
	EXPECT_TRUE( g_TechniqueManager.HasTechnique( OTHER, 0 ) );
	g_TechniqueManager.ResetForGame();
	EXPECT_EQ( g_TechniqueManager.GetFirst()->id, 0 ); // the free list back in id order
}
