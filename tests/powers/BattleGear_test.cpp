/*
 * Drives the battle gear manager through its public calls on a small world of units, with gear
 * rows that name effect types. A test first composes effect and gear rows, then installs them and
 * sets the managers up with BuildGear, and only then creates gear, since creation looks its rows
 * up. A gear wraps a gameplay effect: switching, recharge and rate are read back through that
 * effect, while purchases and costs come from the owning player. The managers, the players and the
 * service hooks are globals, so what a test leaves in them has to be reset between tests.
 */
#include <cfloat>
#include <cstring>
#include <vector>

#include "EffectFixture.h"
#include "powers/BattleGearManager.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"

// Gear on the effect world: effect types composed by the builder, gear rows of table 26 naming them.
class GearFixture : public EffectFixture {
protected:
	// Gear types, not effect types. The effect a gear starts is named by its row and is usually
	// the gear type plus 10, so HEAL, 42, runs effect 52.
	enum {
		PASSIVE = 1,
		BOUGHT_PASSIVE = 3,
		SHIELD = 13,
		HEAL = 42
	};

	void SetUp() override {
		EffectFixture::SetUp();
		// The switch is a global that the cost test turns off, so it is put on both before and
		// after each test.
		g_PlayerManager.SetCostsEnabled( true );
	}

	void TearDown() override {
		// Gear goes first, while the effects it points to still exist; the base TearDown then
		// frees the effect manager.
		g_BattleGearManager.Shutdown();
		g_PlayerManager.SetCostsEnabled( true );
		EffectFixture::TearDown();
	}

	// The area radius sits in an integer column, so the float's bit pattern is stored, not its
	// value: 4.0f becomes 1082130432, where a cast would give 4. memcpy does this without breaking
	// the aliasing rules.
	static int32_t Bits( float f ) {
		int32_t b;
		std::memcpy( &b, &f, sizeof( b ) );
		return b;
	}

	// An effect type of an activation kind, with can-retrigger, a recharge and an area radius.
	void GearEffect( int32_t type, int32_t kind, bool retrigger = false, float recharge = 0.0f, float area = 0.0f, int32_t rules = -1 ) {
		NameTwentyValueRecord &r = fx.Type( type, rules );
		// Kind 0 starts on creation when no purchase is outstanding; kind 2 waits for Activate.
		r.field11 = kind;
		r.field8 = retrigger ? 1 : 0;
		r.field16 = Bits( area );
		fx.SetRecharge( type, recharge );
	}

	// Effect type t + 10 for gear t; the gear rows and the tables installed, the manager set up.
	void BuildGear() {
		// Rows must be composed before this call. One added later needs another fx.Install, as the
		// opcode test does for gear 15.
		Build();
		ASSERT_TRUE( g_BattleGearManager.Init() );
	}

	Player *P( int32_t slot ) { return g_PlayerManager.GetPlayer( slot ); }
};

TEST_F( GearFixture, CreationReleaseAndLookUp ) {
	GearEffect( 11, 0 );
	fx.Gear( PASSIVE, 11 );
	fx.Gear( 2, 99 ); // an effect type without a row
	BuildGear();
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );

	EXPECT_EQ( g_BattleGearManager.FindBattleGear( -1 ), nullptr );
	EXPECT_EQ( g_BattleGearManager.FindBattleGear( 0 ), nullptr ) << "a free record";
	BattleGear *g = g_BattleGearManager.CreateForUnit( PASSIVE, u );
	ASSERT_NE( g, nullptr );
	EXPECT_EQ( g->id, 0 );
	EXPECT_EQ( g_BattleGearManager.FindBattleGear( 0 ), g );
	EXPECT_TRUE( g->IsActive() ) << "a passive gear that needs no purchase starts at once";

	// refused: an effect type without a row, types outside 0 to 59, a null owner; the head record stays free
	for ( int32_t type : { 2, -1, 60, 1000 } ) {
		EXPECT_EQ( g_BattleGearManager.CreateForUnit( type, u ), nullptr ) << type;
	}
	EXPECT_EQ( g_BattleGearManager.CreateForUnit( PASSIVE, nullptr ), nullptr );
	EXPECT_EQ( g_BattleGearManager.GetFirstFree()->id, 1 );

	// released: the effect stays with the unit, stopped; the record goes to the free list's tail
	GameplayEffect *e = g->GetEffect();
	ASSERT_TRUE( g_BattleGearManager.ReleaseGear( g ) );
	EXPECT_FALSE( g_BattleGearManager.ReleaseGear( g ) );
	EXPECT_EQ( g_BattleGearManager.FindBattleGear( 0 ), nullptr );
	EXPECT_FALSE( e->IsReleasedEffect() );
	EXPECT_FALSE( e->IsActive() );
	// The effect outlives the gear, so it must not keep a callback leading to a record that may be
	// handed out again.
	EXPECT_EQ( e->rechargeCallback, nullptr );
	// Records are taken from the head, so 1 comes before the just released 0.
	EXPECT_EQ( g_BattleGearManager.CreateForUnit( PASSIVE, u )->id, 1 );

	// the pool holds 500
	g_BattleGearManager.Init();
	g_GameplayEffectManager.ReleaseAll();
	GearEffect( 11, -1 );
	for ( int32_t i = 0; i < 499; i++ ) {
		ASSERT_NE( g_BattleGearManager.CreateForUnit( PASSIVE, u ), nullptr );
	}
	// Effects are dropped before the last two creations, so that the final refusal speaks for the
	// gear pool and not for effects still held. 499 gears plus one fill the 500 records.
	g_GameplayEffectManager.ReleaseAll();
	EXPECT_NE( g_BattleGearManager.CreateForUnit( PASSIVE, u ), nullptr );
	EXPECT_EQ( g_BattleGearManager.CreateForUnit( PASSIVE, u ), nullptr ) << "the 501st";
}

TEST_F( GearFixture, BoughtGearIsOnAtOnceAndAPurchaseStartsAPassive ) {
	GearEffect( 13, 0 );
	// field20 set to 1 makes the gear need a purchase; without it a passive starts on creation, as
	// in the first test.
	fx.Gear( BOUGHT_PASSIVE, 13 ).field20 = 1;
	BuildGear();
	P( 0 )->PurchaseBattleGear( BOUGHT_PASSIVE, false );
	P( 1 )->PurchaseBattleGear( BOUGHT_PASSIVE, true );
	Unit *mine = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *theirs = Spawn( SOLDIER, 1, 20.0f, 10.0f );

	// GiveToUnit differs from CreateForUnit in returning a bool and in refusing a type the unit
	// already carries.
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( mine, BOUGHT_PASSIVE, false ) );
	EXPECT_FALSE( g_BattleGearManager.GiveToUnit( mine, BOUGHT_PASSIVE, false ) ) << "one gear per type";
	BattleGear *g = g_BattleGearManager.FindUnitGear( mine, BOUGHT_PASSIVE );
	ASSERT_NE( g, nullptr );
	EXPECT_FALSE( g->IsActive() ) << "not bought yet";
	// what the purchase command does
	P( 0 )->PurchaseBattleGear( BOUGHT_PASSIVE, true );
	ASSERT_EQ( g->GetActivationKind(), 0 );
	// Gear handed out before the purchase needs this explicit start; gear handed out after it, as
	// for the other unit below, starts by itself.
	EXPECT_TRUE( g->Activate() );
	EXPECT_TRUE( g->IsActive() );

	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( theirs, BOUGHT_PASSIVE, false ) );
	EXPECT_TRUE( g_BattleGearManager.FindUnitGear( theirs, BOUGHT_PASSIVE )->IsActive() ) << "bought before: on at once";
	EXPECT_EQ( g_BattleGearManager.CountUnitGear( mine ), 1u );
	EXPECT_EQ( g_BattleGearManager.GetUnitGear( theirs, 0 )->type, BOUGHT_PASSIVE );
	EXPECT_EQ( g_BattleGearManager.GetUnitGear( theirs, 1 ), nullptr );
}

TEST_F( GearFixture, ReadinessAndSwitchingFollowCanRetrigger ) {
	GearEffect( 23, 2, false, 2.0f ); // a switched gear that cannot be switched off by the player
	GearEffect( 24, 2, true, 2.0f );  // one that can
	fx.Gear( SHIELD, 23 );
	fx.Gear( 14, 24 );
	BuildGear();
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	struct Case {
		int32_t gear;
		bool	readyWhenActive;
	};
	// Gear 13 is not ready while active, because pressing it again could do nothing. Gear 14 stays
	// ready, as a second press switches it off.
	for ( const Case c : { Case{ SHIELD, false }, Case{ 14, true } } ) {
		BattleGear *g = g_BattleGearManager.CreateForUnit( c.gear, u );
		ASSERT_NE( g, nullptr );
		EXPECT_FALSE( g->IsActive() ) << "a switched gear waits to be switched on";
		EXPECT_TRUE( g->IsReady() );
		EXPECT_FLOAT_EQ( g->GetRechargeProgress(), 1.0f );
		ASSERT_TRUE( g->Activate() );
		EXPECT_EQ( g->IsReady(), c.readyWhenActive ) << c.gear;
		EXPECT_EQ( g->CanSwitchOff(), c.readyWhenActive );
		// recharging: not ready, progress from 0
		g->GetEffect()->EndActivation( true );
		EXPECT_FALSE( g->IsReady() );
		// The clock has not moved since the activation ended, so none of the 2 seconds has passed
		// and the progress is exactly 0.
		EXPECT_FLOAT_EQ( g->GetRechargeProgress(), 0.0f );
		EXPECT_FALSE( g->Activate() );
	}
}

TEST_F( GearFixture, DisablingATypeStripsUnitsAndRefusesNewGear ) {
	GearEffect( 11, 1 );
	fx.Gear( PASSIVE, 11 );
	// Both gear types share effect 11, which shows that disabling goes by gear type: type 2 must
	// survive although it runs the same effect.
	fx.Gear( 2, 11 );
	BuildGear();
	Unit *a = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *b = Spawn( SOLDIER, 1, 20.0f, 10.0f );
	for ( Unit *u : { a, b } ) {
		ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, PASSIVE, false ) );
		ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, 2, false ) );
	}
	g_BattleGearManager.DisableType( PASSIVE );
	for ( Unit *u : { a, b } ) {
		EXPECT_EQ( g_BattleGearManager.FindUnitGear( u, PASSIVE ), nullptr );
		EXPECT_NE( g_BattleGearManager.FindUnitGear( u, 2 ), nullptr );
	}
	// Four gears were given and one was stripped from each of the two units, which leaves 2.
	EXPECT_EQ( g_BattleGearManager.GetActiveCount(), 2u );
	EXPECT_FALSE( g_BattleGearManager.GiveToUnit( a, PASSIVE, false ) );
	g_BattleGearManager.EnableType( PASSIVE );
	EXPECT_TRUE( g_BattleGearManager.GiveToUnit( a, PASSIVE, false ) );
	// removing every gear of a unit leaves the other unit's
	g_BattleGearManager.RemoveAllFromUnit( a );
	EXPECT_EQ( g_BattleGearManager.CountUnitGear( a ), 0u );
	// Unit b is left with type 2 alone: its passive was stripped and, unlike a's, not given back.
	EXPECT_EQ( g_BattleGearManager.CountUnitGear( b ), 1u );
}

// At file scope because the listener is a lambda without captures, which can reach static storage
// but no locals of the test.
static std::vector<uint32_t> s_Recharges;

TEST_F( GearFixture, SuppressingUnboughtGearStartsNoRecharge ) {
	GearEffect( 23, 2, false, 3.0f );
	fx.Gear( SHIELD, 23 ).field20 = 1;
	BuildGear();
	P( 0 )->PurchaseBattleGear( SHIELD, true );
	P( 1 )->PurchaseBattleGear( SHIELD, false );
	Unit *bought = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *unbought = Spawn( SOLDIER, 1, 20.0f, 10.0f );
	s_Recharges.clear();
	SetUnitRechargeListener( []( uint32_t ms, BattleGear *, Unit *, void * ) { s_Recharges.push_back( ms ); }, nullptr );
	for ( Unit *u : { bought, unbought } ) {
		ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, SHIELD, false ) );
		BattleGear *g = g_BattleGearManager.FindUnitGear( u, SHIELD );
		ASSERT_TRUE( g->Activate() );
		g->Suppress( true );
		EXPECT_FALSE( g->IsActive() );
		EXPECT_EQ( g->suppressed, 1 );
		// Suppression switches both gears off, but the recharge that blocks the effect starts just
		// for the player who has bought the gear.
		EXPECT_EQ( g->GetEffect()->IsBlocked(), u == bought );
		g->Restore();
		// Restore brings back the active mark even on the bought gear, whose effect is still
		// recharging and would refuse an ordinary Activate.
		EXPECT_TRUE( g->IsActive() ) << "marked active without running its activation";
		EXPECT_EQ( g->suppressed, 0 );
	}
	// The braces make a list of one element, 3000, not 3000 elements: the recharge of 3.0 seconds
	// reported in milliseconds, once.
	EXPECT_EQ( s_Recharges, std::vector<uint32_t>{ 3000u } ) << "the listener hears the bought gear's recharge only";
	// The listener is global too, and is taken off so that later recharges no longer reach this
	// list.
	SetUnitRechargeListener( nullptr, nullptr );
}

TEST_F( GearFixture, OpcodesSuppressAndRestoreEveryGearAndSetTheRechargeRate ) {
	GearEffect( 23, 2, false, 1.0f );
	GearEffect( 24, 2, false, 1.0f );
	fx.Gear( SHIELD, 23 );
	fx.Gear( 14, 24 );
	// type 30: suppress on activation, restore on deactivation, and rate 0.5 (opcode 31) on the owner
	fx.Type( 30 );
	fx.Trigger( 30, 0, fx.Chain( { fx.Action( 79 ).ToOwner().Index(), fx.Action( 31 ).ToOwner().Value( 0.5f ).Index() } ) );
	fx.Trigger( 30, 1, fx.Action( 80 ).ToOwner().Index() );
	BuildGear();
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	// Bought so that suppression starts the recharge which the blocked check below relies on.
	P( 0 )->PurchaseBattleGear( SHIELD, true );
	P( 0 )->PurchaseBattleGear( 14, true );
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, SHIELD, false ) );
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, 14, false ) );
	for ( uint32_t i = 0; i < 2; i++ ) {
		// Switched gear does not start by itself, and the restore check needs gear that was on
		// before the suppression.
		ASSERT_TRUE( g_BattleGearManager.GetUnitGear( u, i )->Activate() );
	}
	GameplayEffect *curse = Start( 30, u );
	ASSERT_NE( curse, nullptr );
	for ( uint32_t i = 0; i < 2; i++ ) {
		BattleGear *g = g_BattleGearManager.GetUnitGear( u, i );
		EXPECT_FALSE( g->IsActive() );
		EXPECT_EQ( g->suppressed, 1 );
		EXPECT_TRUE( g->GetEffect()->IsBlocked() ) << "the unit's player has bought it: recharging";
		EXPECT_FLOAT_EQ( g->GetEffect()->rechargeRate, 0.5f );
	}
	EXPECT_FLOAT_EQ( u->GetGearEffectFactor(), 0.5f );
	// Runs the deactivation chain, which holds opcode 80 alone. Nothing in it undoes opcode 31, so
	// the owner's rate stays 0.5 for the gear given afterwards.
	curse->Deactivate();
	for ( uint32_t i = 0; i < 2; i++ ) {
		EXPECT_EQ( g_BattleGearManager.GetUnitGear( u, i )->suppressed, 0 );
		EXPECT_TRUE( g_BattleGearManager.GetUnitGear( u, i )->IsActive() );
	}
	// a new gear takes the unit's rate
	fx.Gear( 15, 23 );
	// Row 15 was composed after BuildGear, so the rows are installed again before the gear can be
	// created.
	fx.Install();
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, 15, false ) );
	EXPECT_FLOAT_EQ( g_BattleGearManager.FindUnitGear( u, 15 )->GetEffect()->rechargeRate, 0.5f );
}

TEST_F( GearFixture, CostsOffMakesEveryPurchaseAffordableButUseCostsStayTested ) {
	GearEffect( 52, 1 );
	// The reference is kept because field18 is changed after the set-up, and the manager must see
	// that change.
	BattleGearTypeRecord &heal = fx.Gear( HEAL, 52 );
	heal.field14 = 40; // purchase ore
	heal.field16 = 2;  // purchase power levels
	heal.field17 = 30; // purchase food
	heal.field5 = 10;  // use food
	heal.field6 = 1;   // use power
	heal.field7 = 5;   // use ore
	heal.field18 = 1;  // use costs apply
	BuildGear();
	Player *p = P( 0 );
	p->food = 35;
	p->ore = 40;
	p->powerLevels = 1;
	// The purchase asks for 40 ore, 30 food and 2 power levels. Ore at 40 and food at 35 suffice,
	// so the single power level is what refuses it.
	EXPECT_FALSE( g_BattleGearManager.CanAffordPurchase( HEAL, 0 ) ) << "one power level short";
	EXPECT_TRUE( g_BattleGearManager.CanAffordUse( HEAL, 0 ) );
	g_PlayerManager.SetCostsEnabled( false );
	EXPECT_TRUE( g_BattleGearManager.CanAffordPurchase( HEAL, 0 ) );
	p->powerLevels = 0;
	EXPECT_FALSE( g_BattleGearManager.CanAffordUse( HEAL, 0 ) ) << "use costs ignore the switch";
	heal.field18 = 0;
	EXPECT_TRUE( g_BattleGearManager.CanAffordUse( HEAL, 0 ) ) << "use costs that do not apply";
	// paying takes at most what is held
	p->powerLevels = 1;
	// Costs are still switched off here, yet the payment is taken: food 35 - 30 leaves 5, ore 40 -
	// 40 leaves 0, and 2 power levels from 1 stop at 0 instead of wrapping round.
	g_BattleGearManager.PayPurchase( HEAL, 0 );
	EXPECT_EQ( p->food, 5u );
	EXPECT_EQ( p->ore, 0u );
	EXPECT_EQ( p->powerLevels, 0u );
	EXPECT_FALSE( g_BattleGearManager.CanAffordUse( 99, 0 ) ) << "no row";
}

TEST_F( GearFixture, RangesByKindAndTheTargetCircle ) {
	struct Case {
		int32_t rangeKind;
		float	minimum, maximum;
	};
	// All four rows carry 3 and 12 as their ranges, but kind 4 alone uses them. Kinds 2 and 3
	// reach any distance, and 9 stands for a kind without a range, giving 0 to 0.
	const Case cases[] = { { 2, 0.0f, FLT_MAX }, { 3, 0.0f, FLT_MAX }, { 4, 3.0f, 12.0f }, { 9, 0.0f, 0.0f } };
	int32_t	   gear = 20;
	for ( const Case &c : cases ) {
		// A rules row per case, since the range kind is stored there and a shared row would keep
		// just the last one.
		const int32_t rules = fx.Rules();
		fx.RulesRow( rules ).field27 = c.rangeKind;
		fx.RulesRow( rules ).field28 = 3.0f;
		fx.RulesRow( rules ).field29 = 12.0f;
		GearEffect( gear + 40, 1, false, 0.0f, 6.0f, rules );
		fx.Gear( gear, gear + 40 );
		gear++;
	}
	GearEffect( 70, 2, false, 0.0f, 4.0f );
	fx.TypeRow( 70 ).field14 = 7; // the circle's decal type
	fx.Gear( 30, 70 );
	BuildGear();
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	gear = 20;
	for ( const Case &c : cases ) {
		BattleGear *g = g_BattleGearManager.CreateForUnit( gear++, u );
		ASSERT_NE( g, nullptr );
		EXPECT_FLOAT_EQ( g->GetMinimumRange(), c.minimum ) << c.rangeKind;
		EXPECT_FLOAT_EQ( g->GetMaximumRange(), c.maximum ) << c.rangeKind;
	}

	// the pulse: 0.5 at 0, 1.0 at 500, 0.5 at 1000
	const float pulses[][2] = { { 0.0f, 0.5f }, { 250.0f, 0.75f }, { 500.0f, 1.0f }, { 750.0f, 0.75f }, { 1000.0f, 0.5f }, { 1500.0f, 1.0f } };
	// The pulse repeats every 1000 ms, so 1500 falls 500 into the second round and gives 1.0
	// again.
	for ( const auto &p : pulses ) {
		EXPECT_FLOAT_EQ( BattleGearManager::CirclePulse( static_cast<uint32_t>( p[0] ) ), p[1] ) << p[0];
	}
	static std::vector<TargetCircleLook> drawn;
	// The list is static and would keep entries if the test ran again in the same process.
	drawn.clear();
	g_PowersServices.drawTargetCircle = []( const TargetCircleLook &look ) { drawn.push_back( look ); };
	BattleGear *aimed = g_BattleGearManager.FindUnitGear( u, 20 );
	g_BattleGearManager.ShowTargetCircle( aimed );
	// Gear 20 has an area radius of 6, so a radius alone does not bring up a circle; the effect's
	// row must name a decal type.
	EXPECT_FALSE( g_BattleGearManager.IsCircleShown() ) << "no decal type";
	BattleGear *shield = g_BattleGearManager.CreateForUnit( 30, u );
	g_BattleGearManager.ShowTargetCircle( shield );
	ASSERT_TRUE( g_BattleGearManager.IsCircleShown() );
	g_BattleGearManager.RenderTargetCircle( 500 );
	ASSERT_EQ( drawn.size(), 1u );
	EXPECT_EQ( drawn[0].decalType, 7 );
	// The size is the diameter: the area radius of 4 doubled.
	EXPECT_FLOAT_EQ( drawn[0].size, 8.0f );
	EXPECT_FLOAT_EQ( drawn[0].opacity, 1.0f );
	EXPECT_FLOAT_EQ( drawn[0].position.x, 10.0f ) << "a switched gear's circle sits on its unit";
	// the unit goes: the circle hides
	g_UnitManager.DeleteUnit( u );
	g_BattleGearManager.RenderTargetCircle( 600 );
	// The count still stands at 1, so rendering after the unit's deletion drew nothing, and the
	// circle no longer counts as shown.
	EXPECT_EQ( drawn.size(), 1u );
	EXPECT_FALSE( g_BattleGearManager.IsCircleShown() );
}

TEST_F( GearFixture, MapObjectsKeepTheirGearWhenATypeIsDisabled ) {
	GearEffect( 11, 0 );
	fx.Gear( PASSIVE, 11 );
	BuildGear();
	ASSERT_TRUE( g_ObjectManager.Init() );
	ObjectTypeValues rock = MakeObjectTypeValues();
	DefineObjectType( 2, &rock );
	Object *o = g_ObjectManager.CreateObject( 2, 0, Q_Vector( 5.0f, 5.0f, 0.0f ), Q_Quaternion() );
	ASSERT_NE( o, nullptr );
	Unit	   *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	BattleGear *onObject = g_BattleGearManager.CreateForObject( PASSIVE, o );
	ASSERT_NE( onObject, nullptr );
	EXPECT_TRUE( onObject->IsActive() );
	// An object has no unit factor to take over, so its gear recharges at the plain rate.
	EXPECT_FLOAT_EQ( onObject->GetEffect()->rechargeRate, 1.0f );
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( u, PASSIVE, false ) );
	g_BattleGearManager.DisableType( PASSIVE );
	EXPECT_EQ( g_BattleGearManager.FindUnitGear( u, PASSIVE ), nullptr );
	// Disabling strips gear from units but leaves what an object already holds; new gear of the
	// type is refused for objects as well.
	EXPECT_EQ( g_BattleGearManager.FindBattleGear( onObject->id ), onObject );
	EXPECT_EQ( g_BattleGearManager.CreateForObject( PASSIVE, o ), nullptr ) << "disabled";
	// The objects go before the type definitions they were created from.
	g_ObjectManager.Kill();
	ClearObjectTypes();
}
