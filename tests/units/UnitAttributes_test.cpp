/*
 * Checks what a unit reports about itself: the values set at creation, and the getters that
 * combine its type, level, gear and overrides. Most tests edit the fixture's type records, create
 * units and compare exact numbers. The footstep test works on the unit manager's lookup table
 * instead, and the last test on the slope factor kept from call to call. The fixture puts its own
 * 200 by 120 terrain in the global level pointer, which position clamping and slopes depend on,
 * and restores the former one afterwards.
 */
#include <vector>

#include "app/GameRandom.h"
#include "terrain/Q_Terrain.h"
#include "tests/units/UnitTestFixture.h"
#include "world/Level.h"

namespace {

class UnitAttributesTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		ASSERT_TRUE( terrain.CreateVertices( 4.0f, 200.0f, 120.0f ) );
		// The level terrain is a global, so the former pointer is kept for TearDown; the member
		// terrain is destroyed with the fixture.
		savedTerrain = g_LevelTerrain;
		g_LevelTerrain = &terrain;
	}
	void TearDown() override {
		g_LevelTerrain = savedTerrain;
		UnitFixture::TearDown();
	}
	Q_Terrain  terrain;
	Q_Terrain *savedTerrain = nullptr;
};

TEST_F( UnitAttributesTest, InitDrawsCountdownThenVariantInCreationOrder ) {
	// The copy is taken before any unit exists, so it replays the draws creation makes: 0 to 5,
	// then 0 to 4, for a and then for b. One extra or swapped draw in creation would shift the
	// values that follow.
	Q_Random copy = g_GameRandom;
	Unit	*a = Create( SOLDIER, 0 );
	Unit	*b = Create( SOLDIER, 1 );
	EXPECT_EQ( a->pathCheckCountdown, copy.GetIntInRange( 0, 5 ) );
	EXPECT_EQ( a->orderVariant, copy.GetIntInRange( 0, 4 ) );
	EXPECT_EQ( b->pathCheckCountdown, copy.GetIntInRange( 0, 5 ) );
	EXPECT_EQ( b->orderVariant, copy.GetIntInRange( 0, 4 ) );
	EXPECT_EQ( a->health, 100.0f );
	EXPECT_EQ( a->level, 1u );
	EXPECT_EQ( a->typeClass, 1 ); // the type gives -1
	EXPECT_EQ( a->animationSpeedFactorB, 1.0f );
	EXPECT_EQ( a->GetPlayer(), 0 );
}

TEST_F( UnitAttributesTest, SetPositionClampsXAndYIntoTheMapAndKeepsZ ) {
	Unit *u = Create( SOLDIER, 0 );
	u->SetPosition( Q_Vector( -3.0f, 500.0f, 7.5f ) );
	EXPECT_EQ( u->position.x, 0.0f );
	EXPECT_EQ( u->position.y, 120.0f );
	EXPECT_EQ( u->position.z, 7.5f );
	// The synchronised position must get the clamped value, not the 500 passed in.
	EXPECT_EQ( u->syncPosition.y, 120.0f );
	u->SetPosition( Q_Vector( 250.0f, -1.0f, 0.0f ) );
	EXPECT_EQ( u->position.x, 200.0f );
	EXPECT_EQ( u->position.y, 0.0f );
}

TEST_F( UnitAttributesTest, ConversionKeepsTheHealthFraction ) {
	Unit *u = Create( SOLDIER, 0 );
	u->health = 50.0f;
	u->ChangeTypeAndPlayer( BIG, 3, -1, false );
	EXPECT_EQ( u->GetUnitType(), BIG );
	EXPECT_EQ( u->GetPlayer(), 3 );
	// 50 of 100 is one half, and half of the new type's 150 is 75. Doubling the health factor
	// below raises the maximum to 300 and the health with it to 150, still one half.
	EXPECT_EQ( u->health, 75.0f );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 3, BIG ), 1u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, SOLDIER ), 0u );
	u->MultiplyHealthFactor( 2.0f );
	EXPECT_EQ( u->health, 150.0f );
	EXPECT_EQ( u->GetMaxHealth(), 300.0f );
}

TEST_F( UnitAttributesTest, GetterTable ) {
	types[SOLDIER].field20 = -5.0f; // resistance below 0 reads 0
	types[SOLDIER].field51 = 7;		// a ranged weapon the gear can take away
	Unit *u = Create( SOLDIER, 0 );
	MakeType( 10, 100, 1.0f );
	MakeType( 11, 100, 500.0f );
	Unit *nearSighted = Create( 10, 0 );
	Unit *farSighted = Create( 11, 0 );
	// The sight radius is held between 3 and 120: the type with 1 reads 3, the one with 500 reads
	// 120.
	EXPECT_EQ( nearSighted->GetSightRadius(), 3.0f );
	EXPECT_EQ( farSighted->GetSightRadius(), 120.0f );
	farSighted->MultiplySightFactor( 0.5f );
	// The factor applies before the limit: 500 * 0.5 = 250 still reads 120, where limiting first
	// would give 60.
	EXPECT_EQ( farSighted->GetSightRadius(), 120.0f );
	farSighted->isBlinded = 1;
	EXPECT_EQ( farSighted->GetSightRadius(), g_UnitRules.blindedSightRadius );
	EXPECT_EQ( u->GetDamageResistance(), 0.0f );
	EXPECT_EQ( u->GetRangedWeapon(), 7 );
	u->SetGearForcesRanged( true );
	EXPECT_EQ( u->GetRangedWeapon(), -1 );
	// With no ranged weapon left, the range reads 0.
	EXPECT_EQ( u->GetRangedMaxRange(), 0.0f );
	u->SetTechniqueMeleeWeapon( 3 );
	EXPECT_EQ( u->GetMeleeWeapon(), 3 );
	u->SetGearMeleeWeapon( 4 );
	// Gear beats the technique's weapon, which is still set.
	EXPECT_EQ( u->GetMeleeWeapon(), 4 );
	u->healthFactor = 0.333f; // 33.3 truncates to 33
	EXPECT_EQ( u->ComputeMaxHealth(), 33 );
	EXPECT_TRUE( u->IsHidden() == false );
	u->SetTechniqueVisible( false );
	EXPECT_TRUE( u->IsHidden() );
}

// Resistance: the type's, then the level's bonus (level 2 up to 10, higher levels read 10's), then the unit's own.
TEST_F( UnitAttributesTest, ResistanceAddsTheLevelsBonusToTheTypes ) {
	// The bonus fields run backwards, field 129 - level: level 2 is field127 and level 10 is
	// field119.
	types[SOLDIER].field20 = 2.0f;
	types[SOLDIER].field127 = 3; // level 2
	types[SOLDIER].field126 = 5; // level 3
	types[SOLDIER].field119 = 9; // level 10
	Unit *u = Create( SOLDIER, 0 );
	struct Case {
		uint32_t level;
		float	 resistance;
	};
	// Level 1 has no bonus. The others read 2 + 3 = 5, 2 + 5 = 7 and 2 + 9 = 11, and level 14
	// repeats level 10's 11.
	const Case cases[] = { { 1, 2.0f }, { 2, 5.0f }, { 3, 7.0f }, { 10, 11.0f }, { 14, 11.0f } };
	for ( const Case &c : cases ) {
		u->level = c.level;
		EXPECT_EQ( u->GetDamageResistance(), c.resistance ) << "level " << c.level;
	}
	u->level = 2;
	u->SetResistanceBonus( 0.5f );
	EXPECT_EQ( u->GetDamageResistance(), 5.5f );
}

TEST_F( UnitAttributesTest, MapAnimationIdTable ) {
	Unit *u = Create( SOLDIER, 0 );
	u->SetWalkAnimationOverride( 81 );
	u->SetIdleAnimationOverride( 40 );
	struct Case {
		// Just 96 and 35 are replaced, by the walk and the idle override; the other ids in the
		// table pass through.
		int32_t in, out;
	} cases[] = { { 96, 81 }, { 87, 87 }, { 35, 40 }, { 36, 36 }, { 2, 2 }, { 22, 22 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( u->MapAnimationId( c.in ), c.out ) << c.in;
	}
	u->idleAnimation = 50; // a script's idle beats the override
	EXPECT_EQ( u->MapAnimationId( 35 ), 50 );
}

TEST_F( UnitAttributesTest, FootstepTypeRowsBeatSurfaceRowsAndPairsBeatBoth ) {
	// The index of a row is the footstep GetFootstep returns, and -1 in a value matches anything.
	// Row 3 is type 5 on any surface, row 1 any type on surface 2, row 6 the pair 5 and 4. Rows
	// with present 0 must be skipped, or the zeroed ones would claim the pair 0 and 0.
	ElevenValueRecord rows[29] = {};
	rows[3] = ElevenValueRecord{};
	rows[3].present = 1;
	rows[3].value1 = 5;
	rows[3].value2 = -1;
	rows[1].present = 1;
	rows[1].value1 = -1;
	rows[1].value2 = 2;
	rows[6].present = 1;
	rows[6].value1 = 5;
	rows[6].value2 = 4;
	rows[7].present = 1; // out of range: skipped
	rows[7].value1 = 90;
	rows[7].value2 = 1;
	DatabaseRecord *saved = g_DatabaseTables[87];
	const uint32_t	savedLength = g_DatabaseTableLengths[87];
	g_DatabaseTables[87] = rows;
	g_DatabaseTableLengths[87] = 29;
	g_UnitManager.BuildSoundAndEffectTables();
	// Rows 3 and 1 both match here, and the type's row wins.
	EXPECT_EQ( g_UnitManager.GetFootstep( 5, 2 ), 3u );
	EXPECT_EQ( g_UnitManager.GetFootstep( 5, 4 ), 6u );
	EXPECT_EQ( g_UnitManager.GetFootstep( 6, 2 ), 1u );
	// No row matches type 6 on surface 1, which reads as all bits set.
	EXPECT_EQ( g_UnitManager.GetFootstep( 6, 1 ), 0xFFFFFFFFu );
	// The table pointer must go back before rows leaves scope.
	g_DatabaseTables[87] = saved;
	g_DatabaseTableLengths[87] = savedLength;
}

TEST_F( UnitAttributesTest, RanksCompareClassThenLevelThenHealth ) {
	Unit *a = Create( SOLDIER, 0 );
	Unit *b = Create( SOLDIER, 0 );
	Unit *c = Create( BIG, 0 );
	EXPECT_TRUE( a->IsSameRank( *b ) );
	EXPECT_FALSE( a->RanksAbove( *b ) );
	EXPECT_TRUE( c->RanksAbove( *a ) );
	EXPECT_TRUE( a->RanksBelow( *c ) );
	// The higher level and the other's lower health both put a above b, and the relation is asked
	// from either side.
	a->level = 2;
	b->health = 10.0f;
	EXPECT_TRUE( a->RanksAbove( *b ) );
	EXPECT_TRUE( b->RanksBelow( *a ) );
	EXPECT_TRUE( a->IsDifferentRank( *b ) );
}

} // namespace

namespace {

// Every vertex's two ground planes get the normal; a vertex's square is cell [i, i+1) x [j, j+1).
void SetCellNormals( Q_Terrain &t, uint32_t fromColumn, const Q_Vector &n ) {
	// Vertices lie row by row. Columns left of fromColumn keep their normals, so a second call can
	// lay another slope over part of the map.
	Q_TerrainVertex *v = t.GetVertices();
	for ( uint32_t j = 0; j < t.GetVerticesDown(); j++ ) {
		for ( uint32_t i = fromColumn; i < t.GetVerticesAcross(); i++ ) {
			Q_TerrainVertex &e = v[i + j * t.GetVerticesAcross()];
			e.lower.normal.Set( n.x, n.y, n.z );
			e.upper.normal.Set( n.x, n.y, n.z );
		}
	}
}

} // namespace

// The slope factor of a unit that stood still is kept; one that moved, or whose level terrain is another, gets
// the factor a fresh unit gets at the same point.
TEST_F( UnitAttributesTest, SlopeFactorFollowsThePointAndTheTerrain ) {
	Q_Terrain other;
	ASSERT_TRUE( other.CreateVertices( 4.0f, 200.0f, 120.0f ) );
	// The normals have length one: 0.36 + 0.64 and 0.0784 + 0.9216. With vertices 4 apart, x = 10
	// falls in column 2 and x = 50 in column 12, on different slopes.
	SetCellNormals( terrain, 0, Q_Vector( 0.6f, 0.0f, 0.8f ) );
	SetCellNormals( terrain, 10, Q_Vector( 0.0f, 0.28f, 0.96f ) ); // from x = 40 on
	SetCellNormals( other, 0, Q_Vector( 0.0f, 0.0f, 1.0f ) );
	Unit *u = Create( SOLDIER, 0 );
	// A new unit has no earlier factor to keep, so its value is the reference; it is deleted at
	// once so that none pile up.
	auto  freshFactor = [&]( float x, float y ) {
		 Unit *f = Create( SOLDIER, 1 );
		 f->SetPosition( Q_Vector( x, y, 0.0f ) );
		 f->UpdateSlopeFactor( false );
		 const float v = f->slopeSpeedFactor;
		 g_UnitManager.DeleteUnit( f );
		 return v;
	};
	struct Case {
		const char *name;
		Q_Terrain  *ground;
		float		x;
		float		y;
	};
	// The order matters, because u carries its factor from one case into the next. The third case
	// changes the terrain alone, so a test of the position alone would keep the old factor.
	const Case cases[] = {
		{ "first point", &terrain, 10.0f, 10.0f },
		{ "standing still", &terrain, 10.0f, 10.0f },
		{ "other terrain, same point", &other, 10.0f, 10.0f },
		{ "back again", &terrain, 10.0f, 10.0f },
		{ "moved onto another slope", &terrain, 50.0f, 10.0f },
		{ "moved a little", &terrain, 50.0f, 10.5f },
	};
	std::vector<float> factors;
	for ( const Case &c : cases ) {
		g_LevelTerrain = c.ground;
		u->SetPosition( Q_Vector( c.x, c.y, 0.0f ) );
		u->UpdateSlopeFactor( false );
		EXPECT_EQ( u->slopeSpeedFactor, freshFactor( c.x, c.y ) ) << c.name;
		factors.push_back( u->slopeSpeedFactor );
	}
	EXPECT_NE( factors[0], factors[2] ); // the cases tell the slopes apart
	EXPECT_NE( factors[0], factors[4] );
	// The global must not point at the local terrain once the test body ends.
	g_LevelTerrain = &terrain;
}
