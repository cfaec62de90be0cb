/*
 * Runs single script commands on fake units and compares the game calls they log, in order, with
 * expected lines. The fixture replaces four database tables with a few small rows, installs the
 * handlers, connects the fake game and seeds the random streams. Commands reach impact and surface
 * rows through the fake game's maps, which turn a pair of keys into a row index. Where a command
 * draws random numbers, a test copies the stream first, repeats the draws on the copy and compares
 * both states, which fixes the values as well as the number of draws. Tests change the fixture's
 * attacker, target and game between runs and clear the log, because these keep their state.
 */
#include <gtest/gtest.h>

#include "FakeToolScriptGame.h"
#include "app/GameRandom.h"

#include <algorithm>
#include <string>
#include <vector>

using tsfake::Command;
using tsfake::Game;
using tsfake::Object;

namespace {

const std::vector<std::string> kNothing;

// Rounds a number through printf, so that expected lines carry the same digits as the logged ones.
std::string Format( const char *format, double value ) {
	char buffer[64];
	snprintf( buffer, sizeof( buffer ), format, value );
	return buffer;
}

// The limit caps the height difference that counts, and uphill and downhill are percent of damage
// per unit of height. An area above 0 turns the hit into area damage. The remaining fields stay
// zero.
WeaponTypeRecord Weapon( int32_t strikeClass, float limit, int32_t uphill, int32_t downhill, float area ) {
	WeaponTypeRecord w{};
	w.present = 1;
	w.field10 = strikeClass;
	w.field22 = limit;
	w.field23 = uphill;
	w.field24 = downhill;
	w.field30 = area;
	return w;
}

// Takes a sound and two effects, where -1 means none. The key fields value1 and value2 stay 0,
// because these tests choose the row through game.impacts.
ImpactRecord Impact( int32_t sound, int32_t first, int32_t second ) {
	ImpactRecord r{};
	r.present = 1;
	r.value3 = sound;
	r.value4 = first;
	r.value5 = second;
	return r;
}

// The landing sound is used by command 5, the other three values by command 6; -1 means none. A
// decal of 0 is a real row, not an absent one.
ElevenValueRecord Surface( int32_t landing, int32_t effect, int32_t sound, int32_t decal ) {
	ElevenValueRecord r{};
	r.present = 1;
	r.value8 = landing;
	r.value9 = effect;
	r.value10 = sound;
	r.value11 = decal;
	return r;
}

// Weapons: 0 the plain sword (class 1, no height change), 1 an area club, 2 uphill (limit 2, +10),
// 3 downhill (limit 10, -5), 4 absent.
class ToolScriptCombatTest : public testing::Test {
protected:
	ToolScriptCombatTest()
		: weapons( 29, { Weapon( 1, 0.0f, 0, 0, 0.0f ), Weapon( 1, 0.0f, 0, 0, 2.5f ), Weapon( 1, 2.0f, 10, 10, 0.0f ),
						 Weapon( 1, 10.0f, 10, -5, 0.0f ), WeaponTypeRecord{} } ),
		  impacts( 84, { Impact( 40, 41, 42 ), Impact( -1, 43, -1 ) } ),
		  surfaces( 87, { Surface( 50, 51, 52, 0 ), Surface( 60, -1, -1, -1 ) } ), decals( 49, { DecalTypeRecord{} } ) {
		// The single decal row. Its four values come back in the SetDecalLook line of the surface
		// test as 0.75 0.25 3 4, so fields 28 and 29 precede 12 and 14 there.
		decals.Rows()[0].present = 1;
		decals.Rows()[0].field12 = 3.0f;
		decals.Rows()[0].field14 = 4.0f;
		decals.Rows()[0].field28 = 0.75f;
		decals.Rows()[0].field29 = 0.25f;
	}
	// The tables are already replaced at this point, since the constructor runs before SetUp.
	void SetUp() override {
		ASSERT_TRUE( InitToolScriptHandlers() );
		SetToolScriptGame( &game );
		ReseedGameRandom( 1234 );
		attacker.name = "attacker";
		attacker.handle = 1;
		attacker.type = 5;
		attacker.player = 1;
		attacker.position = Q_Vector( 0.0f, 0.0f, 0.0f );
		attacker.bones[2] = Q_Vector( 1.0f, 0.0f, 1.5f );
		attacker.melee = 0;
		attacker.meleeDamage = 10.0f;
		target.name = "target";
		target.handle = 2;
		target.targetClass = 3;
		target.position = Q_Vector( 1.0f, 0.0f, 0.0f );
		game.Add( attacker );
		game.Add( target );
		// Strike class 1 against the target's class 3 selects impact row 0: sound 40, effects 41
		// and 42.
		game.impacts[{ 1, 3 }] = 0;
	}
	void TearDown() override {
		// The game is a member of the fixture, so the global pointer to it is cleared before it is
		// destroyed.
		SetToolScriptGame( nullptr );
		KillToolScriptHandlers();
	}
	// Suborder 12 attacks a unit, and 2 is the handle of target. Other tests use 11 for a map
	// object and 10 for a building.
	void AttackUnit() {
		attacker.suborderType = 12;
		attacker.suborderTarget = 2;
	}
	tsfake::Table<WeaponTypeRecord>	 weapons;
	tsfake::Table<ImpactRecord>		 impacts;
	tsfake::Table<ElevenValueRecord> surfaces;
	tsfake::Table<DecalTypeRecord>	 decals;
	Game							 game;
	Object							 attacker;
	Object							 target;
};

TEST_F( ToolScriptCombatTest, AttackHitOnAUnit ) {
	AttackUnit();
	attacker.meleeHitEffect = 77;
	// Copied before the command runs, so the draw on the copy predicts the one the handler will
	// make.
	Q_Random	  copy = g_RandomStreams[12];
	const int32_t k = copy.GetIntInRange( 0, 3 );
	// The second operand names the bone: bone 2 lies at (1, 0, 1.5), the point at which the sound
	// and the effects are expected.
	EXPECT_EQ( Command( 4 ).I( 9 ).I( 2 ).Run( &attacker ), 0 );
	std::vector<std::string> expected = { "NotifyUnitEvent attacker 4", "NotifyMeleeHitBegin attacker",
										  "RestartActionTimer attacker", "ApplyUnitDamage attacker target 10 500 w0",
										  "PlaySound3D 40 (1 0 1.5) 0 -1 20 40" };
	// The impact's two effects depend on the draw being 0, one value out of four. The sound before
	// them and the weapon effect 77 after them play for any draw.
	if ( k == 0 ) {
		expected.push_back( "PlayEffect 41 (1 0 1.5)" );
		expected.push_back( "PlayEffect 42 (1 0 1.5)" ); // no mask-2 bone on the target: at the hand
	}
	expected.push_back( "PlayEffect 77 (1 0 1.5)" );
	expected.push_back( "NotifyMeleeHitEnd attacker" );
	EXPECT_EQ( game.log, expected );
	// One draw from stream 12, none from stream 7.
	EXPECT_EQ( memcmp( &copy, &g_RandomStreams[12], sizeof( Q_Random ) ), 0 );
}

TEST_F( ToolScriptCombatTest, AttackHitEffectsWhenTheDrawIsZero ) {
	AttackUnit();
	target.hasMaskBone = true;
	// Higher than the hand at 1.5, so the position of effect 42 shows that the target's own bone
	// was used.
	target.maskBone = Q_Vector( 1.0f, 0.0f, 2.0f );
	// Find a seed whose first stream-12 draw in [0, 3] is 0.
	uint32_t seed = 1;
	for ( ;; seed++ ) {
		ReseedGameRandom( seed );
		// Drawing from a copy leaves the real stream at its start, ready for the command.
		Q_Random copy = g_RandomStreams[12];
		if ( copy.GetIntInRange( 0, 3 ) == 0 ) {
			break;
		}
	}
	ReseedGameRandom( seed );
	Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
	EXPECT_NE( std::find( game.log.begin(), game.log.end(), "PlayEffect 41 (1 0 1.5)" ), game.log.end() );
	EXPECT_NE( std::find( game.log.begin(), game.log.end(), "PlayEffect 42 (1 0 2)" ), game.log.end() );
}

TEST_F( ToolScriptCombatTest, AttackHitHeightFactor ) {
	struct Case {
		const char *name;
		int32_t		weapon;
		float		dz;
		float		factor;
	};
	// The factor is 1 + height * percent / 100, with the height cut to the limit and its sign
	// choosing the percent. Four lower with -5 gives 1 - 4 * 5 / 100 = 0.8; three lower with limit
	// 2 and +10 gives 1.2. A positive downhill percent therefore raises the damage.
	const Case cases[] = {
		{ "3 higher, limit 2, uphill 10", 2, 3.0f, 1.2f },
		{ "4 lower, limit 10, downhill -5", 3, -4.0f, 0.8f },
		{ "1 higher, limit 2, uphill 10", 2, 1.0f, 1.1f },
		{ "3 lower, limit 2, downhill 10", 2, -3.0f, 1.2f },
		{ "level", 2, 0.0f, 1.0f },
		{ "limit 0", 0, 5.0f, 1.0f },
	};
	AttackUnit();
	for ( const Case &c : cases ) {
		game.log.clear();
		attacker.melee = c.weapon;
		attacker.position.z = c.dz;
		Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
		float	damage = 0.0f;
		int32_t w = -1;
		// The damage call is the fourth line, after the event notice, the begin notice and the
		// timer restart.
		ASSERT_EQ( sscanf( game.log[3].c_str(), "ApplyUnitDamage attacker target %f 500 w%d", &damage, &w ), 2 ) << c.name;
		EXPECT_NEAR( damage, 10.0f * c.factor, 1e-3f ) << c.name;
		EXPECT_EQ( w, c.weapon ) << c.name;
	}
}

TEST_F( ToolScriptCombatTest, AttackHitStopsWhereSomethingIsMissing ) {
	struct Case {
		const char				*name;
		int32_t					 suborder;
		int32_t					 melee;
		int32_t					 targetHandle;
		Command					 command;
		std::vector<std::string> expected;
	};
	const std::string notify = "NotifyUnitEvent attacker 4";
	// The expected lists show two depths of stopping. A suborder that is no attack, a missing bone
	// operand, or an object or building that is not found ends right after the event notice. A
	// missing weapon or unit target is noticed later, inside the begin and end pair, and the end
	// call must still come.
	const Case		  cases[] = {
			   { "suborder 13", 13, 0, 2, Command( 4 ).I( 0 ).I( 2 ), { notify } },
			   { "no suborder", -1, 0, 2, Command( 4 ).I( 0 ).I( 2 ), { notify } },
			   { "bone missing", 12, 0, 2, Command( 4 ).I( 0 ), { notify } },
			   { "no melee weapon", 12, -1, 2, Command( 4 ).I( 0 ).I( 2 ), { notify, "NotifyMeleeHitBegin attacker", "NotifyMeleeHitEnd attacker" } },
			   { "absent weapon row", 12, 4, 2, Command( 4 ).I( 0 ).I( 2 ), { notify, "NotifyMeleeHitBegin attacker", "NotifyMeleeHitEnd attacker" } },
			   { "weapon beyond the table", 12, 99, 2, Command( 4 ).I( 0 ).I( 2 ), { notify, "NotifyMeleeHitBegin attacker", "NotifyMeleeHitEnd attacker" } },
			   { "no target", 12, 0, 9, Command( 4 ).I( 0 ).I( 2 ), { notify, "NotifyMeleeHitBegin attacker", "NotifyMeleeHitEnd attacker" } },
			   { "object suborder, no object", 11, 0, 2, Command( 4 ).I( 0 ).I( 2 ), { notify } },
			   { "building suborder, no building", 10, 0, 2, Command( 4 ).I( 0 ).I( 2 ), { notify } },
	};
	for ( const Case &c : cases ) {
		game.log.clear();
		attacker.suborderType = c.suborder;
		attacker.suborderTarget = c.targetHandle;
		attacker.melee = c.melee;
		Command( c.command ).Run( &attacker );
		EXPECT_EQ( game.log, c.expected ) << c.name;
	}
	// Only a unit attacks.
	game.log.clear();
	Object building;
	building.kind = TSOWNER_BUILDING;
	// A null owner and a building get no event notice either, unlike the cases above.
	Command( 4 ).I( 0 ).I( 2 ).Run( nullptr );
	Command( 4 ).I( 0 ).I( 2 ).Run( &building );
	EXPECT_EQ( game.log, kNothing );
}

TEST_F( ToolScriptCombatTest, KillingHitFinishesTheSuborderOnlyWhenTheTargetIsDead ) {
	AttackUnit();
	// The health after the hit is 0 in all three cases, so what differs is caused by the dying and
	// dead flags alone.
	target.healthAfterHit = 0.0f;
	struct Case {
		const char				*name;
		bool					 dying;
		bool					 dead;
		std::vector<std::string> tail;
	};
	// Type 5 and position (0 0 0) are the attacker's, so it is the attacker who speaks; the target
	// stands at (1 0 0).
	const std::string response = "PlayUnitResponse3D 8 t5 (0 0 0)";
	const Case		  cases[] = {
			   { "dying", true, false, { response, "BeginDeathEffect target", "NotifyMeleeHitEnd attacker" } },
			   { "dead", false, true, { response, "EnterCorpseState target", "FinishSuborder attacker", "NotifyMeleeHitEnd attacker" } },
			   { "neither", false, false, { response, "NotifyMeleeHitEnd attacker" } },
	};
	for ( const Case &c : cases ) {
		game.log.clear();
		// The previous hit changed the target, so its health and dead flag are set back before
		// each case.
		target.health = 100.0f;
		target.deathStartingAfterHit = c.dying;
		target.deadAfterHit = c.dead;
		target.dead = false;
		Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
		ASSERT_GE( game.log.size(), c.tail.size() ) << c.name;
		// Only the end of the log is compared, because the impact effects before it depend on a
		// random draw. The size check above keeps the start iterator inside the log.
		const std::vector<std::string> tail( game.log.end() - static_cast<std::ptrdiff_t>( c.tail.size() ), game.log.end() );
		EXPECT_EQ( tail, c.tail ) << c.name;
	}
}

TEST_F( ToolScriptCombatTest, AreaDamageAndTheOtherTargets ) {
	AttackUnit();
	attacker.melee = 1;
	Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
	// Weapon 1 has an area of 2.5, so the damage is applied around the target's position, not the
	// hand.
	EXPECT_EQ( game.log[3], "ApplyAreaDamage attacker (1 0 0) 10 w1 500" );

	Object object;
	object.name = "rock";
	object.kind = TSOWNER_MAP_OBJECT;
	object.handle = 7;
	object.targetClass = 4;
	object.position = Q_Vector( 3.0f, 0.0f, 0.0f );
	game.Add( object );
	game.impacts[{ 1, 4 }] = 1;
	// Attacks on objects and buildings deal this 6 instead of meleeDamage, which is 10.
	attacker.modeDamage = 6.0f;
	attacker.suborderType = 11;
	attacker.suborderTarget = 7;
	// Weapon 0 hits the object itself and weapon 1 the area around its position. Impact row 1 has
	// no sound and no second effect, so effect 43 is all that follows. There is no begin and end
	// pair here.
	for ( int32_t melee : { 0, 1 } ) {
		game.log.clear();
		attacker.melee = melee;
		Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
		const std::vector<std::string> expected = {
			"NotifyUnitEvent attacker 4", "RestartActionTimer attacker",
			melee == 0 ? "ApplyObjectDamage attacker rock 6 500 w0" : "ApplyAreaDamage attacker (3 0 0) 6 w1 500",
			"PlayEffect 43 (1 0 1.5)"
		};
		EXPECT_EQ( game.log, expected ) << melee;
	}

	Object building;
	building.name = "hall";
	building.kind = TSOWNER_BUILDING;
	building.handle = 8;
	game.Add( building );
	attacker.suborderType = 10;
	attacker.suborderTarget = 8;
	// For a building the hit point is the hand at (1, 0, 1.5), not the building's position. The
	// area weapon deals 3, half of the 6 that the direct hit deals.
	for ( int32_t melee : { 0, 1 } ) {
		game.log.clear();
		attacker.melee = melee;
		Command( 4 ).I( 0 ).I( 2 ).Run( &attacker );
		const std::vector<std::string> expected = {
			"NotifyUnitEvent attacker 4", "RestartActionTimer attacker",
			melee == 0 ? "ApplyBuildingDamage attacker hall 6 500 (1 0 1.5) w0" : "ApplyAreaDamage attacker (1 0 1.5) 3 w1 500"
		};
		EXPECT_EQ( game.log, expected ) << melee;
	}
}

TEST_F( ToolScriptCombatTest, KnockBackThrowsEveryUnitTheSquareFinds ) {
	// Bone 1 is the centre of the search, while the throw is directed from the attacker's
	// position. The two differ in x, so the log and the rectangle show which is used where.
	attacker.bones[1] = Q_Vector( 5.0f, 6.0f, 1.0f );
	attacker.position = Q_Vector( 4.0f, 6.0f, 0.0f );
	Object		units[5];
	const char *names[] = { "corner", "dead", "immune", "near", "down" };
	for ( int i = 0; i < 5; i++ ) {
		units[i].name = names[i];
		game.Add( units[i] );
	}
	units[1].dead = true;
	units[2].immune = true;
	units[4].incapacitated = true;
	// The fake returns this list whatever the rectangle is, so the handler itself has to leave out
	// the attacker and the dead, immune and incapacitated units.
	game.queryResult = { &units[0], &attacker, &units[1], &units[2], &units[3], &units[4] };
	for ( bool marked : { false, true } ) {
		game.log.clear();
		// Type 31 additionally attaches an effect to each unit it throws.
		attacker.type = marked ? 31 : 5;
		Q_Random copy = g_RandomStreams[7];
		// Effect handles keep counting from run to run, so the first expected handle is read
		// before the command.
		int32_t	 effect = game.nextEffect;
		EXPECT_EQ( Command( 42 ).I( 1 ).F( 0.0f ).F( 8.0f ).F( 90.0f ).F( 10.0f ).Run( &attacker ), 0 );
		EXPECT_EQ( game.rect[0], 5.0f );
		EXPECT_EQ( game.rect[1], 6.0f );
		EXPECT_EQ( game.rect[2], 5.0f );
		EXPECT_EQ( game.rect[3], 6.0f );
		std::vector<std::string> expected;
		for ( const char *name : { "corner", "near" } ) {
			// One draw per thrown unit, in list order, adds -10 to +10 to the angle of 90. A draw
			// for a skipped unit would shift the angle of "near" and fail the stream comparison.
			expected.push_back( std::string( "KnockBack " ) + name + " from (4 6 0) range 8 angle " +
								Format( "%.6g", 90.0f + copy.GetFloatInRange( -10.0f, 10.0f ) ) + " 1" );
			if ( marked ) {
				expected.push_back( "CreateEffect 115" );
				expected.push_back( "AttachEffect " + std::to_string( effect++ ) + " " + name );
			}
		}
		EXPECT_EQ( game.log, expected ) << marked;
		EXPECT_EQ( memcmp( &copy, &g_RandomStreams[7], sizeof( Q_Random ) ), 0 );
	}
	// Radius r: the square c +- r.
	Command( 42 ).I( 1 ).F( 2.0f ).F( 8.0f ).F( 90.0f ).F( 0.0f ).Run( &attacker );
	// The rectangle is stored as low x, high y, high x, low y: centre (5, 6) with radius 2 gives
	// 3, 8, 7, 4.
	EXPECT_EQ( game.rect[0], 3.0f );
	EXPECT_EQ( game.rect[1], 8.0f );
	EXPECT_EQ( game.rect[2], 7.0f );
	EXPECT_EQ( game.rect[3], 4.0f );
	// A short operand list queries nothing.
	const int32_t queries = game.queries;
	// Four operands instead of five; the last one, the angle spread, is absent.
	Command( 42 ).I( 1 ).F( 2.0f ).F( 8.0f ).F( 90.0f ).Run( &attacker );
	EXPECT_EQ( game.queries, queries );
}

// A thrown unit may fire events whose handlers query again and read other operands: the outer pass keeps
// its own operands and its own list.
TEST_F( ToolScriptCombatTest, NestedCommandsLeaveTheOuterKnockBackIntact ) {
	Object a, b, c;
	a.name = "a";
	b.name = "b";
	c.name = "c";
	game.Add( a );
	game.Add( b );
	game.Add( c );
	attacker.bones[1] = Q_Vector( 0.0f, 0.0f, 0.0f );
	game.queryResult = { &a, &b };
	int nested = 0;
	// While a is being thrown, the query result is replaced and a second command with range 3 and
	// angle 0 runs inside the first.
	game.onKnockBack = [&]( Object *u ) {
		if ( u == &a && nested++ == 0 ) {
			game.queryResult = { &c };
			Command( 42 ).I( 1 ).F( 1.0f ).F( 3.0f ).F( 0.0f ).F( 0.0f ).Run( &attacker );
		}
	};
	Command( 42 ).I( 1 ).F( 1.0f ).F( 8.0f ).F( 45.0f ).F( 0.0f ).Run( &attacker );
	// The nested throw of c falls between a and b. Unit b must still come from the outer list with
	// range 8 and angle 45, not the nested 3 and 0.
	const std::vector<std::string> expected = { "KnockBack a from (0 0 0) range 8 angle 45 1",
												"KnockBack c from (0 0 0) range 3 angle 0 1",
												"KnockBack b from (0 0 0) range 8 angle 45 1" };
	EXPECT_EQ( game.log, expected );
}

TEST_F( ToolScriptCombatTest, ImpactEffectsOfTheSurface ) {
	attacker.bones[2] = Q_Vector( 1.0f, 2.0f, 3.0f );
	// Keyed by unit type and surface type: type 5 on surface 0 uses row 0, on surface 2 row 1.
	game.surfaces[{ 5, 0 }] = 0;
	game.surfaces[{ 5, 2 }] = 1;
	Command( 6 ).I( 2 ).Run( &attacker );
	std::vector<std::string> expected = { "PlayEffectAt 51 (1 2 3)", "PlaySound3D 52 (1 2 3) 0 -1 20 40",
										  "CreateDecal 10000 0", "MoveDecal 200 (1 2 3) 0",
										  "SetDecalLook 200 0.75 0.25 3 4" };
	EXPECT_EQ( game.log, expected );

	// Another surface's row without effects; gameplay effect 47 adds the class-17 impact and voice 2.
	game.log.clear();
	// The surface now reads as 2, which leads to row 1, where effect, sound and decal are all -1.
	// What the log still shows therefore comes from gameplay effect 47.
	game.surfaceTypes[{ 0, 0 }] = 2;
	attacker.gameplayEffects = { 47 };
	attacker.targetClass = 6;
	game.impacts[{ 17, 6 }] = 1;
	Command( 6 ).I( 2 ).Run( &attacker );
	expected = { "PlayEffectAt 43 (1 2 3)", "PlayUnitResponse3D 2 t5 (1 2 3)" };
	EXPECT_EQ( game.log, expected );

	// Lookups outside the tables give no record.
	game.log.clear();
	attacker.type = 80;
	attacker.targetClass = 16;
	Command( 6 ).I( 2 ).Run( &attacker );
	EXPECT_EQ( game.log, kNothing );
	// Without the bone operand there is no point to play at, so nothing is called.
	Command( 6 ).Run( &attacker );
	EXPECT_EQ( game.log, kNothing );
}

TEST_F( ToolScriptCombatTest, LandingInDeepWaterDrowns ) {
	attacker.position = Q_Vector( 3.0f, 4.0f, 0.0f );
	attacker.launchSpeedZ = -4.0f;
	attacker.radius = 0.5f;
	game.underWater = true;
	game.walkable = false;
	// The water surface lies at -2 + 1.5 = -0.5, the height at which effect 88 is expected.
	game.terrainHeight = -2.0f;
	game.waterDepth = 1.5f;
	Command( 5 ).Run( &attacker );
	// Event 5 is reported twice for one landing, here as on dry land, and after the drowning.
	const std::vector<std::string> expected = {
		"ResetAnimationSpeed attacker", "SetLanded attacker", "SplashWater 3 4 0.5 12 1", "PlayEffectAt 88 (3 4 -0.5)",
		"Drown attacker", "NotifyUnitEvent attacker 5", "NotifyUnitEvent attacker 5"
	};
	EXPECT_EQ( game.log, expected );
}

TEST_F( ToolScriptCombatTest, LandingOnLandAndWading ) {
	// Surface 3 stands for water: wading takes landing sound 60 from row 1, dry ground sound 50
	// from row 0. Standing on an obstacle selects the dry sound whatever the water depth or the
	// underwater flag.
	game.surfaces[{ 5, 0 }] = 0;
	game.surfaces[{ 5, 3 }] = 1;
	struct Case {
		const char *name;
		float		depth;
		bool		onObstacle;
		bool		underWater;
		std::string sound;
	};
	const Case cases[] = {
		{ "dry", 0.0f, false, false, "PlaySound3D 50 (0 0 0) 0 -1 20 40" },
		{ "wading", 0.5f, false, false, "PlaySound3D 60 (0 0 0) 0 -1 20 40" },
		{ "on a bridge over water", 0.5f, true, false, "PlaySound3D 50 (0 0 0) 0 -1 20 40" },
		{ "on a bridge under water", 0.5f, true, true, "PlaySound3D 50 (0 0 0) 0 -1 20 40" },
	};
	for ( const Case &c : cases ) {
		game.log.clear();
		game.waterDepth = c.depth;
		game.underWater = c.underWater;
		attacker.onObstacle = c.onObstacle;
		Command( 5 ).Run( &attacker );
		const std::vector<std::string> expected = { "ResetAnimationSpeed attacker", "SetLanded attacker",
													"PlayUnitResponse3D 7 t5 (0 0 0)",
													c.sound,
													"NotifyUnitEvent attacker 5",
													"NotifyUnitEvent attacker 5" };
		EXPECT_EQ( game.log, expected ) << c.name;
	}
	// Each pass sets exactly one of the three flags and clears the others. Each flag alone must
	// stop the landing before its first call.
	for ( int i = 0; i < 3; i++ ) {
		game.log.clear();
		attacker.dead = i == 0;
		attacker.incapacitated = i == 1;
		attacker.released = i == 2;
		Command( 5 ).Run( &attacker );
		EXPECT_EQ( game.log, kNothing ) << i;
	}
}

TEST_F( ToolScriptCombatTest, ProjectileLaunch ) {
	attacker.ranged = 6;
	attacker.rangedDamage = 7.0f;
	attacker.launchEffect = 90;
	attacker.targetPoint = Q_Vector( 9.0f, 9.0f, 0.0f );
	Object first, second, gone;
	first.name = "first";
	first.handle = 11;
	second.name = "second";
	second.handle = 12;
	gone.name = "gone";
	gone.handle = 13;
	gone.released = true;
	// The released unit sits between two live ones, so leaving it out must not end the list early.
	attacker.targets = { &first, &gone, &second };
	Command( 13 ).I( 2 ).Run( &attacker );
	// The projectile flies at the first target and then receives the handles 11 and 12. The launch
	// effect comes last, because it needs the handle 300 of the projectile it follows.
	std::vector<std::string> expected = { "RestartActionTimer attacker",
										  "LaunchProjectileAtTarget w6 first from (1 0 1.5) p1 attacker 7 500 alt0",
										  "ClearProjectileTargets 300",
										  "AddProjectileTarget 300 11",
										  "AddProjectileTarget 300 12",
										  "NotifyUnitEvent attacker 13",
										  "CreateEffect 90",
										  "SetEffectPosition 100 (1 0 1.5)",
										  "FollowProjectile 100 300" };
	EXPECT_EQ( game.log, expected );

	// A released first target: at the state's point, no target list.
	game.log.clear();
	// The second target is still live, yet it does not take the first one's place; the shot goes
	// to the target point.
	first.released = true;
	attacker.launchEffect = -1;
	// Command 33 launches like 13, but passes alt 1 and reports its own number as the event.
	Command( 33 ).I( 2 ).Run( &attacker );
	expected = { "RestartActionTimer attacker", "LaunchProjectile w6 at (9 9 0) from (1 0 1.5) p1 attacker 7 500 alt1",
				 "NotifyUnitEvent attacker 33" };
	EXPECT_EQ( game.log, expected );

	// Attacking a point; a full pool makes no launch effect.
	game.log.clear();
	first.released = false;
	// The first target is live again, so the shot at (9, 9) is due to this flag. The event is
	// still reported although the launch fails.
	attacker.attackPoint = true;
	attacker.launchEffect = 90;
	game.projectilesFail = true;
	Command( 13 ).I( 2 ).Run( &attacker );
	expected = { "RestartActionTimer attacker", "LaunchProjectile w6 at (9 9 0) from (1 0 1.5) p1 attacker 7 500 alt0",
				 "NotifyUnitEvent attacker 13" };
	EXPECT_EQ( game.log, expected );

	game.log.clear();
	// Without the bone operand or without a ranged weapon, not even the timer restarts.
	Command( 13 ).Run( &attacker );
	attacker.ranged = -1;
	Command( 13 ).I( 2 ).Run( &attacker );
	EXPECT_EQ( game.log, kNothing );
}

TEST_F( ToolScriptCombatTest, OrderBuildingRaisesAndThrowsOthers ) {
	Object hall;
	hall.name = "hall";
	hall.kind = TSOWNER_BUILDING;
	game.building = &hall;
	attacker.orderType = 15;
	attacker.aiGroup = 4;
	attacker.position = Q_Vector( 1.0f, 1.0f, 0.0f );
	// The height 99 must not show up: x and y come from the order's matrix, z from the surface
	// height 2.
	attacker.orderMatrix.SetRotationTranslation( Q_Quaternion(), Q_Vector( 20.0f, 30.0f, 99.0f ) );
	game.surfaceHeight = 2.0f;
	Object enemy, ally, beast;
	enemy.name = "enemy";
	enemy.player = 2;
	ally.name = "ally";
	ally.player = 1;
	beast.name = "beast";
	beast.player = 3;
	beast.type = 31;
	game.Add( enemy );
	game.Add( ally );
	game.Add( beast );
	// The enemy is the one unit to be thrown. The ally belongs to player 1 like the attacker, the
	// beast is of type 31, and the attacker itself is passed over.
	game.queryResult = { &ally, &beast, &enemy, &attacker };
	Q_Random copy = g_RandomStreams[7];
	Command( 40 ).Run( &attacker );
	const std::vector<std::string> expected = {
		"PlayEffectAt 57 (20 30 2)",
		"CreateBuilding 1 p1 (20 30 2) slot -1 1",
		"SetBuildingAIGroup hall 4",
		"AddBuildingCorruption hall 0",
		"KnockBack enemy from (1 1 0) range 5 angle " + Format( "%.6g", 45.0f + copy.GetFloatInRange( -15.0f, 5.0f ) ) + " 1"
	};
	EXPECT_EQ( game.log, expected );
	// A square of 5 around the building site (20, 30), not around the attacker, from whose
	// position the throw is still directed.
	EXPECT_EQ( game.rect[0], 15.0f );
	EXPECT_EQ( game.rect[1], 35.0f );
	EXPECT_EQ( game.rect[2], 25.0f );
	EXPECT_EQ( game.rect[3], 25.0f );
	EXPECT_EQ( memcmp( &copy, &g_RandomStreams[7], sizeof( Q_Random ) ), 0 );

	// Another order: nothing; no building: the effect only.
	game.log.clear();
	attacker.orderType = 14;
	Command( 40 ).Run( &attacker );
	EXPECT_EQ( game.log, kNothing );
	attacker.orderType = 15;
	game.building = nullptr;
	Command( 40 ).Run( &attacker );
	// Checks the number of lines alone: two, against five when a building is created.
	EXPECT_EQ( game.log.size(), 2u );
}

} // namespace
