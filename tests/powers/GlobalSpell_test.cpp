/*
 * Tests the global spell manager by writing spell rows into the effect world, casting at a fixed
 * point and moving the clock in 100 ms steps. A test sets its rows, calls BuildSpells, casts, and
 * lets time pass with StepSpells. Results are read from the returned cast, the player's power
 * levels and cast count, and the managers' live counts. The managers and the random generator are
 * globals, so set-up and tear-down bracket each test. A second fixture adds terrain and an object
 * manager for spells that place map objects.
 */
#include "EffectFixture.h"
#include <cmath>

#include "powers/GlobalSpellManager.h"
#include "units/UnitTypeFields.h"
#include "world/ObjectManager.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/ObjectType.h"

// Spells on the effect world: rows of table 128 composed by the builder, player 0 with five power levels.
class SpellFixture : public EffectFixture {
protected:
	void SetUp() override {
		EffectFixture::SetUp();
		g_PlayerManager.SetCostsEnabled( true );
		ASSERT_TRUE( g_GlobalSpellManager.Init() );
	}

	void TearDown() override {
		g_GlobalSpellManager.Shutdown();
		g_PlayerManager.SetCostsEnabled( true );
		EffectFixture::TearDown();
	}

	// Call it after the rows that Build has to see. Power and cast count start at the fixed values
	// 5 and 0, so later checks can use plain numbers.
	void BuildSpells() {
		Build();
		g_PlayerManager.GetPlayer( 0 )->SetPowerLevels( 5, false );
		g_PlayerManager.GetPlayer( 0 )->statistics.spellsCast = 0;
	}

	// One step is 100 ms, so a spell of n seconds takes 10 * n steps. Effects advance first, and
	// the spells then update at the resulting clock time.
	void StepSpells( int32_t steps = 1 ) {
		for ( int32_t i = 0; i < steps; i++ ) {
			StepEffects();
			g_GlobalSpellManager.Update( g_GameClock.GetGameTime() );
		}
	}

	uint32_t	   Power() const { return g_PlayerManager.GetPlayer( 0 )->powerLevels; }
	uint32_t	   Casts() const { return g_PlayerManager.GetPlayer( 0 )->statistics.spellsCast; }
	const Q_Vector at{ 10.0f, 10.0f, 0.0f };
};

TEST_F( SpellFixture, AUnitAimedSpellNeedsALiveTargetAndCostsNothingOtherwise ) {
	fx.Type( 40, fx.Rules() );
	fx.Spell( 2, 40 ).field14 = 1; // aimed at a unit
	// field10 is the price in power levels and field11 the duration in seconds, hence 5 - 3 = 2
	// after the cast and 50 steps to its end.
	fx.SpellRow( 2 ).field10 = 3;
	fx.SpellRow( 2 ).field11 = 5;
	BuildSpells();
	Unit *target = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	Unit *dead = Spawn( SOLDIER, 1, 14.0f, 10.0f );
	dead->ApplyDamage( nullptr, 1000.0f, 1000, -1, false, false );
	ASSERT_TRUE( dead->IsDeadOrIncapacitated() );
	const uint32_t free = g_GameplayEffectManager.GetActiveCount();
	// Both ways of lacking a target are tried: no handle, and the handle of a dead unit. A refusal
	// must undo everything, or the second round would start from a changed state.
	for ( uint32_t handle : { GlobalSpellCast::NO_HANDLE, dead->GetHandleWord() } ) {
		EXPECT_EQ( g_GlobalSpellManager.CastSpell( 2, 0, at, handle ), nullptr );
		EXPECT_EQ( Power(), 5u );
		EXPECT_EQ( Casts(), 0u );
		EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), free ) << "the effect was given back";
		EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
		EXPECT_TRUE( g_GlobalSpellManager.CanCast( 2, 0 ) ) << "availability given back";
	}
	GlobalSpellCast *c = g_GlobalSpellManager.CastSpell( 2, 0, at, target->GetHandleWord() );
	ASSERT_NE( c, nullptr );
	EXPECT_EQ( Power(), 2u );
	EXPECT_EQ( Casts(), 1u );
	GameplayEffect *e = g_GameplayEffectManager.GetEffect( static_cast<uint32_t>( c->effect ) );
	ASSERT_NE( e, nullptr );
	EXPECT_EQ( e->GetOwnerUnit(), target );
	EXPECT_TRUE( e->IsActive() );
	EXPECT_EQ( e->owningPlayer, 0 );
	// five seconds, then ended and freed with its effect
	StepSpells( 50 );
	// Ending takes two updates: the one that reaches 5 s clears alive, while the cast can still be
	// read, and the cast has left the pool by the next.
	EXPECT_FALSE( c->alive );
	StepSpells();
	EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
	EXPECT_TRUE( e->IsReleasedEffect() );
	EXPECT_EQ( g_GlobalSpellManager.CastSpell( 7, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr ) << "no row";
	EXPECT_EQ( g_GlobalSpellManager.CastSpell( 12, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr ) << "outside 0 to 9";
}

TEST_F( SpellFixture, ExclusiveAndCastableWhileRunning ) {
	fx.Spell( 2, -1 ).field11 = 1; // one second, no effect
	fx.Spell( 4, -1 ).field11 = 1;
	fx.SpellRow( 4 ).field15 = 1; // exclusive
	fx.Spell( 7, -1 ).field11 = 1;
	fx.SpellRow( 7 ).field16 = 1; // castable while running
	BuildSpells();
	ASSERT_NE( g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	// Blocking goes by player and type: type 2 is closed to player 0 only, and type 7 stays open
	// even during its own cast.
	EXPECT_FALSE( g_GlobalSpellManager.CanCast( 2, 0 ) ) << "the type waits for its cast";
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 7, 0 ) );
	ASSERT_NE( g_GlobalSpellManager.CastSpell( 7, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 7, 0 ) );
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 2, 1 ) ) << "another player";
	// Eleven steps make 1.1 s, past the duration of one second, so both casts are over before the
	// exclusive one starts.
	StepSpells( 11 );
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 2, 0 ) );

	ASSERT_NE( g_GlobalSpellManager.CastSpell( 4, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	for ( int32_t type : { 2, 4, 7 } ) {
		EXPECT_FALSE( g_GlobalSpellManager.CanCast( type, 0 ) ) << type;
	}
	g_PlayerManager.SetCostsEnabled( false );
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 4, 0 ) ) << "costs off";
	g_PlayerManager.SetCostsEnabled( true );
	StepSpells( 11 );
	EXPECT_TRUE( g_GlobalSpellManager.MayCast( 0 ) );
	EXPECT_TRUE( g_GlobalSpellManager.CanCast( 4, 0 ) );
}

TEST_F( SpellFixture, WithoutDurationOrEffectACastEndsAtTheNextStep ) {
	// With neither a duration nor an effect (-1) nothing keeps the cast going: alive holds right
	// after the cast, falls at the first step, and the pool is empty after the second.
	fx.Spell( 2, -1 );
	BuildSpells();
	GlobalSpellCast *c = g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE );
	ASSERT_NE( c, nullptr );
	EXPECT_TRUE( c->alive );
	StepSpells();
	EXPECT_FALSE( c->alive );
	StepSpells();
	EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
}

TEST_F( SpellFixture, ExhaustedPoolsAndAMissingBuildingTypeFailCleanly ) {
	fx.Type( 40 );
	fx.Spell( 2, 40 );
	fx.Spell( 9, -1 ); // no building type
	BuildSpells();
	EXPECT_EQ( g_GlobalSpellManager.CastSpell( 9, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	// The arguments run player, then type, the other way round from CanCast.
	EXPECT_TRUE( g_GlobalSpellManager.IsTypeAvailable( 0, 9 ) );
	// the effect pool exhausted
	while ( g_GameplayEffectManager.CreateEffect( 40 ) != nullptr ) {
	}
	EXPECT_EQ( g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	EXPECT_EQ( Power(), 5u );
	g_GameplayEffectManager.ReleaseAll();
	// 64 casts at once
	fx.SpellRow( 2 ).field16 = 1;
	// With field16 set the type doesn't wait for its running casts; otherwise the second cast
	// would be refused long before the pool is full.
	for ( int32_t i = 0; i < GlobalSpellManager::POOL_SIZE; i++ ) {
		ASSERT_NE( g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr ) << i;
	}
	EXPECT_EQ( g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	g_GlobalSpellManager.ResetForGame();
	EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
	EXPECT_NE( g_GlobalSpellManager.CastSpell( 2, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
}

// Map objects of the rock type (2) in a set-up object manager, on a flat 64 x 64 terrain.
class SpellObjectFixture : public SpellFixture {
protected:
	Q_Terrain terrain;

	// g_LevelTerrain is pointed at the fixture's own member, so TearDown has to clear it before
	// that member is destroyed.
	void SetUp() override {
		SpellFixture::SetUp();
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		g_LevelTerrain = &terrain;
		ASSERT_TRUE( g_ObjectManager.Init() );
		ObjectTypeValues rock = MakeObjectTypeValues();
		DefineObjectType( 2, &rock );
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_LevelTerrain = nullptr;
		SpellFixture::TearDown();
	}
};

TEST_F( SpellObjectFixture, TheScatterFallsOnceAfter100MsAtTheDrawnPoints ) {
	NameTwentyValueRecord &row = fx.Spell( 6, -1 );
	row.field11 = 2;
	row.field17 = 2;
	row.field6 = DbInt( 8.0f );
	BuildSpells();
	ASSERT_NE( g_GlobalSpellManager.CastSpell( 6, 0, at, GlobalSpellCast::NO_HANDLE ), nullptr );
	StepSpells(); // 100 ms: not yet more than 100
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 0u );
	// A copy taken just before the scatter step yields the same draws as the spell code, so the
	// test can work out the first point itself.
	Q_Random copy = g_EffectRandom;
	StepSpells();
	ASSERT_EQ( g_ObjectManager.GetLiveCount(), 64u );
	const float direction = copy.GetFloatInRange( 0.0f, 360.0f ) * 0.017453292519943295f;
	// These two draws are thrown away but must be made: the generator is sequential, and leaving
	// one out would give the distance a different number.
	copy.GetFloatInRange( 0.0f, 360.0f );
	copy.GetFloatInRange( 0.7f, 1.0f );
	const float	  distance = copy.GetFloatInRange( 0.0f, 4.0f );
	const Object *first = g_ObjectManager.GetFirst();
	ASSERT_NE( first, nullptr );
	EXPECT_NEAR( first->position.x, at.x + std::cos( direction ) * distance, 1e-3f );
	EXPECT_NEAR( first->position.y, at.y + std::sin( direction ) * distance, 1e-3f );
	// Brings the total to 22 steps or 2.2 s, past the 2 s duration, so a second scatter would have
	// shown by now.
	StepSpells( 20 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 64u ) << "once; the objects stay after the cast";
	EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
}

TEST_F( SpellObjectFixture, OrbitingObjectsTurnAndBobWithinTheirBand ) {
	NameTwentyValueRecord &row = fx.Spell( 8, -1 );
	row.field11 = 3;
	row.field17 = 2;
	BuildSpells();
	GlobalSpellCast *c = g_GlobalSpellManager.CastSpell( 8, 0, at, GlobalSpellCast::NO_HANDLE );
	ASSERT_NE( c, nullptr );
	ASSERT_EQ( c->objects.GetCount(), 64u );
	EXPECT_FLOAT_EQ( c->lowestHeight, 2.0f );
	EXPECT_FLOAT_EQ( c->highestHeight, 6.0f );
	const OrbitEntry before = c->objects.GetHeadNode()->data;
	StepSpells( 10 );
	const OrbitEntry &after = c->objects.GetHeadNode()->data;
	EXPECT_GE( after.height, 2.0f );
	EXPECT_LE( after.height, 6.0f );
	EXPECT_NE( after.heading.z, before.heading.z );
	EXPECT_FLOAT_EQ( after.drawnHeight, before.drawnHeight ) << "the simulation leaves the drawn fields alone";
	// Only this call moves the drawn fields; 50 ms is half a simulation step, as when a frame
	// falls between two steps.
	g_GlobalSpellManager.UpdateDrawn( g_GameClock.GetGameTime() + 50 );
	EXPECT_NE( c->objects.GetHeadNode()->data.drawnHeading.z, before.drawnHeading.z );
	StepSpells( 25 );
	EXPECT_EQ( g_GlobalSpellManager.GetActiveCount(), 0u );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 64u ) << "the objects stay where they are";
}
