#include "ProjectileFixture.h"
#include "base/Q_SinTable.h"
#include "units/ProjectileBehaviors.h"
#include "units/UnitHealth.h"
#include "units/UnitServices.h"

using AreaDamageTest = ProjectileFixture;

// BOULDER: radius 4 with falloff. Units stand on flat ground at z 0, the blast at ( 30, 30, 0 ).
TEST_F( AreaDamageTest, PlayersDistanceAndFalloffDecideEachShare ) {
	struct Case {
		const char *name;
		int32_t		victimPlayer;
		float		offset; // along x from the centre
		bool		withAttacker;
		bool		falloff;
		float		expected; // of 40 damage over a second; a hit deals at least 1 a second
	};
	const Case cases[] = {
		{ "the centre", 1, 0.0f, true, true, 40.0f },
		{ "half the radius: 0.75", 1, 2.0f, true, true, 30.0f },
		{ "on the radius: factor 0, still hit for the least damage", 1, 4.0f, true, true, 1.0f },
		{ "just outside", 1, 4.01f, true, true, 0.0f },
		{ "without falloff: the full damage up to the radius", 1, 3.9f, true, false, 40.0f },
		{ "the attacker's own units are spared", 0, 1.0f, true, true, 0.0f },
		{ "allies are spared", 2, 1.0f, true, true, 0.0f },
		{ "no attacker: every player is hurt", 0, 0.0f, false, true, 40.0f },
	};
	Unit *attacker = Place( 0, 10.0f, 10.0f );
	for ( const Case &c : cases ) {
		rows[BOULDER].field31 = c.falloff ? 1 : 0;
		Unit *victim = Place( c.victimPlayer, 30.0f + c.offset, 30.0f );
		ASSERT_NE( victim, nullptr );
		const float full = victim->GetHealth();
		recorder.helpCalls.clear();
		ApplyAreaDamage( c.withAttacker ? attacker : nullptr, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
		EXPECT_FLOAT_EQ( full - victim->GetHealth(), c.expected ) << c.name;
		const bool inside = c.offset <= 4.0f && !( c.withAttacker && c.victimPlayer != 1 );
		EXPECT_EQ( recorder.helpCalls.size(), inside && c.withAttacker ? 1u : 0u ) << c.name;
		g_UnitManager.DeleteUnit( victim );
	}
	EXPECT_EQ( attacker->GetHealth(), attacker->GetMaxHealth() );
}

TEST_F( AreaDamageTest, NothingHappensWithoutDamageARowOrARadius ) {
	Unit	   *victim = Place( 1, 30.0f, 30.0f );
	const float full = victim->GetHealth();
	ApplyAreaDamage( nullptr, victim->position, 0.0f, BOULDER, 1000 );
	ApplyAreaDamage( nullptr, victim->position, 10.0f, 99, 1000 );
	ApplyAreaDamage( nullptr, victim->position, 10.0f, ARROW, 1000 ); // radius 0
	EXPECT_EQ( victim->GetHealth(), full );
}

TEST_F( AreaDamageTest, EveryDamagedUnitCallsForHelpOnceTheKilledIncluded ) {
	Unit *attacker = Place( 0, 10.0f, 10.0f );
	Unit *a = Place( 1, 30.0f, 30.0f );
	Unit *b = Place( 1, 31.0f, 30.0f );
	Unit *far = Place( 1, 40.0f, 30.0f );
	a->SetHealth( 5.0f );
	ApplyAreaDamage( attacker, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_TRUE( a->IsDead() );
	EXPECT_EQ( recorder.helpCallRounds, 1u );
	ASSERT_EQ( recorder.helpCalls.size(), 2u );
	EXPECT_TRUE( ( recorder.helpCalls[0] == a && recorder.helpCalls[1] == b ) || ( recorder.helpCalls[0] == b && recorder.helpCalls[1] == a ) );
	EXPECT_EQ( far->GetHealth(), far->GetMaxHealth() );
	// the dead are no longer hurt, and a blast without an attacker calls for no help
	ApplyAreaDamage( nullptr, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_EQ( recorder.helpCallRounds, 1u );
}

// The unit manager binds the units' own call for help: an idle ally outside the blast, within the help radius
// of the unit it hurt, joins against the attacker; a blast without an attacker calls nobody.
TEST_F( AreaDamageTest, AUnitTheBlastHurtCallsItsIdleAlliesAgainstTheAttacker ) {
	ASSERT_EQ( boundCallForHelp, &CallForHelpFromDamagedUnits );
	g_ProjectileServices.callForHelpFromDamagedUnits = boundCallForHelp;
	static std::vector<std::pair<uint32_t, uint32_t>> attacks;
	attacks.clear();
	g_UnitServices.pushAttackUnitSuborder = []( Unit *u, uint32_t target ) { attacks.emplace_back( u->GetSlot(), target ); };
	types[ARCHER].field19 = 5; // help radius
	Unit *attacker = Place( 0, 38.0f, 30.0f );
	Unit *victim = Place( 1, 30.0f, 30.0f );
	Unit *ally = Place( 1, 34.5f, 30.0f );
	Unit *busy = Place( 1, 30.0f, 34.5f );
	Behaviour( ally ).suborderType = 0;
	Behaviour( busy ).suborderType = 6;
	const float full = victim->GetHealth();
	ApplyAreaDamage( nullptr, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_LT( victim->GetHealth(), full );
	EXPECT_TRUE( attacks.empty() );
	ApplyAreaDamage( attacker, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_EQ( ally->GetHealth(), full );
	EXPECT_EQ( busy->GetHealth(), full );
	EXPECT_EQ( GetHelpVisited( 0 ), victim );
	ASSERT_EQ( GetHelpResponderCount(), 1u );
	EXPECT_EQ( GetHelpResponder( 0 ), ally );
	ASSERT_EQ( attacks.size(), 1u );
	EXPECT_EQ( attacks[0].first, ally->GetSlot() );
	EXPECT_EQ( attacks[0].second, attacker->GetHandleWord() );
}

TEST_F( AreaDamageTest, ABuildingIsMeasuredToItsPositionAndAlliesAndTheInvulnerableAreSpared ) {
	Unit *attacker = Place( 0, 10.0f, 10.0f );
	// reaching into the blast with its outline, its position 5 away: spared
	AddCombatBuilding( 1, Q_Vector( 35.0f, 30.0f, 0.0f ), 3.0f, 3.0f );
	// position 2 away: 0.75
	AddCombatBuilding( 1, Q_Vector( 30.0f, 32.0f, 0.0f ), 1.0f, 1.0f );
	// an ally's and an invulnerable one, both at the centre
	AddCombatBuilding( 2, Q_Vector( 30.0f, 30.0f, 0.0f ), 0.5f, 0.5f );
	AddCombatBuilding( 1, Q_Vector( 29.0f, 29.0f, 0.0f ), 0.5f, 0.5f ).view.fireValue = -1.0f;
	ApplyAreaDamage( attacker, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	ASSERT_EQ( recorder.buildingHits.size(), 1u );
	EXPECT_EQ( recorder.buildingHits[0].slot, 1u );
	EXPECT_FLOAT_EQ( recorder.buildingHits[0].damage, 30.0f );
	// no attacker: the ally's building is hurt too
	recorder.buildingHits.clear();
	ApplyAreaDamage( nullptr, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	EXPECT_EQ( recorder.buildingHits.size(), 2u );
}

TEST( ProjectileHitNormal, TheNearestFaceWinsAndALaterFaceWinsTies ) {
	BuildSinCosTables();
	struct Case {
		const char *name;
		Q_Vector	hit;
		Q_Vector	normal;
	};
	// a box at the origin with half extents 1, 2, 3
	const Case cases[] = {
		{ "top", Q_Vector( 0.2f, 0.1f, 2.9f ), Q_Vector( 0.0f, 0.0f, 1.0f ) },
		{ "bottom", Q_Vector( 0.2f, 0.1f, -2.9f ), Q_Vector( 0.0f, 0.0f, -1.0f ) },
		{ "front", Q_Vector( 0.1f, 1.95f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) },
		{ "back", Q_Vector( 0.1f, -1.95f, 0.0f ), Q_Vector( 0.0f, -1.0f, 0.0f ) },
		{ "right", Q_Vector( 0.98f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ) },
		{ "left", Q_Vector( -0.98f, 0.0f, 0.0f ), Q_Vector( -1.0f, 0.0f, 0.0f ) },
		{ "the +z / +x edge: x comes later", Q_Vector( 1.0f, 0.0f, 3.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ) },
		{ "the -z / -y corner: -y comes later", Q_Vector( 0.0f, -2.0f, -3.0f ), Q_Vector( 0.0f, -1.0f, 0.0f ) },
	};
	for ( const Case &c : cases ) {
		ProjectileHitTest t;
		t.coarseBox = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 2.0f, 3.0f ) );
		t.hitPoint = c.hit;
		Q_Vector n;
		ComputeHitNormal( t, n );
		EXPECT_FLOAT_EQ( n.x, c.normal.x ) << c.name;
		EXPECT_FLOAT_EQ( n.y, c.normal.y ) << c.name;
		EXPECT_FLOAT_EQ( n.z, c.normal.z ) << c.name;
	}
	// the answer turns with the hit object: a quarter turn about z takes +x to +y
	ProjectileHitTest t;
	t.coarseBox = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 2.0f, 3.0f ) );
	t.hitPoint = Q_Vector( 0.98f, 0.0f, 0.0f );
	t.orientation.SetAxisAngle( 0.0f, 0.0f, 1.0f, 1.5707964f );
	Q_Vector n;
	ComputeHitNormal( t, n );
	EXPECT_NEAR( n.x, 0.0f, 1e-5f );
	EXPECT_NEAR( fabsf( n.y ), 1.0f, 1e-5f );
}

TEST( ProjectileGround, TerrainKindsMapToImpactMaterials ) {
	const int32_t table[][2] = { { 0, 3 }, { 1, 5 }, { 2, 2 }, { 3, 8 }, { 4, 3 }, { 5, 12 }, { 6, 6 }, { -1, -1 }, { 40, 40 } };
	for ( const auto &row : table ) {
		EXPECT_EQ( TerrainKindToImpactMaterial( row[0] ), row[1] ) << "kind " << row[0];
	}
}

// An idle unit the blast hurts answers the attack with a target search of its own; the blast's own search of the
// units is over by then (a search inside it would be a fatal error), and each unit found is still hurt once.
TEST_F( AreaDamageTest, AHurtIdleUnitSearchesForATargetAfterTheBlastsSearch ) {
	const auto state = g_UnitServices.getState;
	const auto suborder = g_UnitServices.getSuborderType;
	g_UnitServices.getState = []( const Unit * ) { return 0; };
	g_UnitServices.getSuborderType = []( const Unit * ) { return 0; };
	Unit *attacker = Place( 0, 34.0f, 30.0f );
	Unit *a = Place( 1, 30.0f, 30.0f );
	Unit *b = Place( 1, 31.0f, 30.0f );
	ASSERT_TRUE( a->IsIdle() && b->IsIdle() );
	const float full = a->GetHealth();
	ApplyAreaDamage( attacker, Q_Vector( 30.0f, 30.0f, 0.0f ), 40.0f, BOULDER, 1000 );
	g_UnitServices.getState = state;
	g_UnitServices.getSuborderType = suborder;
	EXPECT_FLOAT_EQ( full - a->GetHealth(), 40.0f );
	EXPECT_LT( b->GetHealth(), full );
	EXPECT_EQ( attacker->GetHealth(), attacker->GetMaxHealth() );
}
