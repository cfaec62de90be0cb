/*
 * Covers units changing type or player and what must follow them: handle, health share,
 * population, type and worker chains, list order, selection and model colour. The fixture replaces
 * three of the link services with recorders, so tests can read which calls were made and in what
 * order. Further tests cover type availability, the hero records that outlive their unit, and the
 * good and evil build button slots. These all live in globals, so the code here sets them before
 * use and several tests put them back.
 */
#include <cstring>
#include <vector>

#include "CombatFixture.h"
#include "units/BuildButtonSlots.h"
#include "units/UnitLinkServices.h"
#include "units/UnitLinkedSystems.h"
#include "world/WorldModel.h"

namespace {

std::vector<int32_t> s_SelectionCalls; // +1 add, -1 remove (with the flag as given: 1 or 0)
std::vector<int32_t> s_ConvertedBuildings;

// Follows the manager's own chain, so the vector shows the list order as well as the members.
std::vector<Unit *> PlayerList( int32_t player ) {
	std::vector<Unit *> out;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		out.push_back( u );
	}
	return out;
}

} // namespace

// Conversion between the combat world's players 0, 1 and 2; soldiers cost 2 population, workers 1.
class ConversionFixture : public CombatFixture {
protected:
	static constexpr int32_t HERO = 7;

	void SetUp() override {
		CombatFixture::SetUp();
		types[SOLDIER].field34 = 2;
		types[WORKER].field34 = 1;
		// field15 marks the type as a hero, whose record is stored when the unit leaves the game.
		MakeType( HERO, 300, 12.0f ).field15 = 1;
		s_SelectionCalls.clear();
		s_ConvertedBuildings.clear();
		g_UnitLinkServices = {};
		// A removal is logged as -10 less the flag and an addition as 10 plus the flag, so -10 is
		// a removal with flag 0 and 11 an addition with flag 1.
		g_UnitLinkServices.selectionRemoveUnit = []( Unit *, int32_t flag ) { s_SelectionCalls.push_back( -10 - flag ); };
		g_UnitLinkServices.selectionAddUnit = []( Unit *, int32_t flag ) { s_SelectionCalls.push_back( 10 + flag ); };
		g_UnitLinkServices.convertPlayerBuildings = []( int32_t from, int32_t to ) {
			s_ConvertedBuildings.push_back( from );
			s_ConvertedBuildings.push_back( to );
		};
	}

	void TearDown() override {
		// Emptied again so that the recorders are not called by tests that follow.
		g_UnitLinkServices = {};
		CombatFixture::TearDown();
	}

	static uint32_t Population( int32_t player ) { return g_UnitManager.GetPlayerPopulation( player ); }
};

TEST_F( ConversionFixture, ADeadUnitIsRefusedAndALivingOneIsRebuiltInPlace ) {
	Unit *dead = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Behaviour( dead ).dead = true;
	EXPECT_EQ( g_UnitManager.ConvertUnit( dead, BIG, 1, -1, false ), nullptr );
	// A refusal must change nothing: the dead unit keeps its player and its type.
	EXPECT_EQ( dead->GetPlayer(), 0 );
	EXPECT_EQ( dead->GetUnitType(), SOLDIER );
	EXPECT_EQ( g_UnitManager.ConvertUnit( nullptr, BIG, 1, -1, false ), nullptr );

	Unit		  *u = Spawn( SOLDIER, 0, 24.0f, 20.0f );
	const uint32_t handle = u->GetObjectHandle().word;
	u->SetHealth( u->GetMaxHealth() * 0.5f );
	u->isSelected = 1;
	EXPECT_EQ( g_UnitManager.ConvertUnit( u, 80, 1, -1, false ), nullptr );	  // no such type
	EXPECT_EQ( g_UnitManager.ConvertUnit( u, BIG, 10, -1, false ), nullptr ); // no such player
	// The type and player are checked before the selection is touched, so the refused calls leave
	// no trace even though u is selected.
	EXPECT_TRUE( s_SelectionCalls.empty() );
	ASSERT_EQ( g_UnitManager.ConvertUnit( u, SOLDIER, 0, -1, false ), u ); // the same type and player still rebuild it
	EXPECT_EQ( u->GetObjectHandle().word, handle );
	// The unit leaves the selection first and is put back once it is rebuilt.
	EXPECT_EQ( s_SelectionCalls, ( std::vector<int32_t>{ -10, 11 } ) );
	EXPECT_EQ( u->health, u->GetMaxHealth() * 0.5f );
	EXPECT_EQ( Population( 0 ), 4u ); // the two soldiers: nothing counted twice
	EXPECT_TRUE( g_UnitManager.IsInTypeChain( 0, SOLDIER, u ) );

	ASSERT_EQ( g_UnitManager.ConvertUnit( u, BIG, 1, -1, false ), u );
	EXPECT_EQ( u->GetPlayer(), 1 );
	EXPECT_EQ( u->GetUnitType(), BIG );
	EXPECT_EQ( u->health, u->GetMaxHealth() * 0.5f );
	// The dead soldier still counts for player 0 with its 2, while the converted unit's 2 are
	// gone.
	EXPECT_EQ( Population( 0 ), 2u );
	EXPECT_FALSE( g_UnitManager.IsInTypeChain( 0, SOLDIER, u ) );
	EXPECT_TRUE( g_UnitManager.IsInTypeChain( 1, BIG, u ) );
	EXPECT_EQ( PlayerList( 1 ), std::vector<Unit *>{ u } );
}

TEST_F( ConversionFixture, ConvertPlayerKeepsTheFormerListOrderAndConvertsTheBuildings ) {
	// Already in player 1's list, to show that converted units are added after those present.
	Unit			   *already = Spawn( BIG, 1, 40.0f, 40.0f );
	std::vector<Unit *> former;
	for ( int i = 0; i < 4; i++ ) {
		former.push_back( Spawn( i % 2 == 0 ? SOLDIER : WORKER, 0, 10.0f + 3.0f * static_cast<float>( i ), 20.0f ) );
	}
	// Two soldiers at 2 and two workers at 1 make 6. The whole 6 passes to player 1, where the BIG
	// unit adds nothing.
	EXPECT_EQ( Population( 0 ), 6u );
	ConvertPlayer( 0, 1 );
	EXPECT_TRUE( PlayerList( 0 ).empty() );
	std::vector<Unit *> expected = { already };
	expected.insert( expected.end(), former.begin(), former.end() );
	EXPECT_EQ( PlayerList( 1 ), expected );
	EXPECT_EQ( Population( 0 ), 0u );
	EXPECT_EQ( Population( 1 ), 6u );
	// The buildings are handed over in one call, logged as the pair from and to.
	EXPECT_EQ( s_ConvertedBuildings, ( std::vector<int32_t>{ 0, 1 } ) );
	ConvertPlayer( 1, 12 ); // a player outside the slots changes nothing
	// The one unit present before and the four converted are all still there.
	EXPECT_EQ( PlayerList( 1 ).size(), 5u );
}

TEST_F( ConversionFixture, ChangeUnitPlayerKeepsAWorkersTaskSlot ) {
	Unit *w = Spawn( WORKER, 0, 20.0f, 20.0f );
	// Worker chains are kept by task slot, so the unit must leave its chain before the slot
	// changes and join again afterwards; otherwise it would be looked for in the wrong chain.
	g_UnitManager.RemoveFromTypeList( w );
	w->taskSlot = 3;
	g_UnitManager.AddToTypeList( w );
	ASSERT_TRUE( g_UnitManager.IsInWorkerChain( 0, 3, w ) );
	// ConvertUnit refuses a dead unit, but ChangeUnitPlayer moves it all the same.
	Behaviour( w ).dead = true; // no test of the unit's state
	g_UnitManager.ChangeUnitPlayer( w, 2 );
	EXPECT_EQ( w->GetPlayer(), 2 );
	EXPECT_EQ( w->taskSlot, 3u );
	EXPECT_FALSE( g_UnitManager.IsInWorkerChain( 0, 3, w ) );
	EXPECT_TRUE( g_UnitManager.IsInWorkerChain( 2, 3, w ) );
	EXPECT_EQ( PlayerList( 2 ), std::vector<Unit *>{ w } );
	EXPECT_EQ( Population( 0 ), 0u );
	EXPECT_EQ( Population( 2 ), 1u );
}

// A change of player tints the whole model and its team-coloured parts with the new player's colour.
TEST_F( ConversionFixture, ChangeUnitPlayerTintsTheModelWithTheNewColour ) {
	// Records the last colour given for each of the two uses, so both can be compared with the
	// player's.
	struct TintModel : WorldModel {
		Q_Color tint, team;
		void	SetTintColor( const Q_Color &c ) override { tint = c; }
		void	SetTeamColor( const Q_Color &c ) override { team = c; }
	};
	const WorldModelServices saved = g_WorldModelServices;
	// Must be in place before Spawn, since the unit gets its model when it is created.
	g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new TintModel(); };
	g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
	Player *to = g_PlayerManager.GetPlayer( 2 );
	ASSERT_NE( to, nullptr );
	to->color = Q_Color( 0.25f, 0.5f, 0.75f, 1.0f );
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	ASSERT_NE( u->GetModel(), nullptr );
	g_UnitManager.ChangeUnitPlayer( u, 2 );
	const TintModel *m = static_cast<const TintModel *>( u->GetModel() );
	EXPECT_TRUE( m->tint == to->color );
	EXPECT_TRUE( m->team == to->color );
	// The unit goes while the test's services are still set, so the model made with new is
	// released by the matching delete.
	g_UnitManager.DeleteUnit( u );
	g_WorldModelServices = saved;
}

TEST_F( ConversionFixture, AvailabilityAndEnableBitsAreIndependentOfTheUnits ) {
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	ASSERT_NE( u, nullptr );
	EXPECT_TRUE( g_UnitManager.IsTypeAvailableForPlayer( 0, SOLDIER ) );
	g_UnitManager.SetTypeAvailable( 0, SOLDIER, false );
	EXPECT_FALSE( g_UnitManager.IsTypeAvailableForPlayer( 0, SOLDIER ) );
	// Availability is kept per player, so player 1 still has the type.
	EXPECT_TRUE( g_UnitManager.IsTypeAvailableForPlayer( 1, SOLDIER ) );
	// The soldier already in the field is not affected by its type becoming unavailable.
	EXPECT_TRUE( g_UnitManager.HasUnitsOfType( 0, SOLDIER ) );
	UnitSetTypeEnabled( BIG, false );
	EXPECT_FALSE( g_UnitManager.IsTypeEnabled( BIG ) );
	types[WORKER].field16 = 1; // not enabled by default
	// Rebuilds the enabled bits from the types, which turns BIG on again and WORKER off through
	// field16, and makes SOLDIER available to player 0 again.
	g_UnitManager.ApplyTypeDefaults();
	EXPECT_TRUE( g_UnitManager.IsTypeEnabled( BIG ) );
	EXPECT_FALSE( g_UnitManager.IsTypeEnabled( WORKER ) );
	EXPECT_TRUE( g_UnitManager.IsTypeAvailableForPlayer( 0, SOLDIER ) );
	g_UnitManager.SetTypeAvailable( 10, SOLDIER, false ); // outside: ignored
	g_UnitManager.SetTypeEnabled( 80, false );
}

TEST_F( ConversionFixture, AHerosRecordPassesToThePlayersNextUnitOfItsType ) {
	Unit *hero = Spawn( HERO, 2, 20.0f, 20.0f );
	hero->experience = 250.0f;
	hero->level = 3;
	hero->previousThreshold = 100.0f;
	hero->nextThreshold = 400.0f;
	hero->kills = 9;
	g_UnitManager.DeleteUnit( hero ); // leaving the game stores the record
	StoredTypeRecord record;
	ASSERT_TRUE( g_UnitManager.FindStoredTypeRecord( 2, HERO, record ) );
	// Records are kept per player as well as per type.
	EXPECT_FALSE( g_UnitManager.FindStoredTypeRecord( 1, HERO, record ) );
	Unit *next = Spawn( HERO, 2, 20.0f, 20.0f );
	EXPECT_EQ( next->experience, 250.0f );
	EXPECT_EQ( next->level, 3u );
	EXPECT_EQ( next->previousThreshold, 100.0f );
	EXPECT_EQ( next->nextThreshold, 400.0f );
	EXPECT_EQ( next->kills, 9u );
	Unit *fresh = Spawn( HERO, 1, 30.0f, 20.0f );
	// Player 1 has no stored record, so its hero starts from nothing.
	EXPECT_EQ( fresh->experience, 0.0f );
	EXPECT_EQ( fresh->level, 1u );
	// a soldier is no hero: nothing is kept
	g_UnitManager.DeleteUnit( Spawn( SOLDIER, 2, 25.0f, 20.0f ) );
	EXPECT_FALSE( g_UnitManager.FindStoredTypeRecord( 2, SOLDIER, record ) );
	// Still one record: the soldier added none, and the hero that took over the values did not use
	// the record up.
	EXPECT_EQ( g_UnitManager.GetStoredTypeRecordCount( 2 ), 1u );
}

TEST_F( ConversionFixture, StoredRecordsReadBackFromTheirThirtyTwoBytesRefuseBadTypes ) {
	StoredTypeRecord r;
	r.type = HERO;
	r.experience = 12.5f;
	r.level = 4;
	r.previousThreshold = 10.0f;
	r.nextThreshold = 20.0f;
	r.kills = 3;
	r.levelHealthBonus = 50;
	r.levelDamageBonus = 0.25f;
	uint8_t bytes[StoredTypeRecord::BYTES];
	UnitManagerClass::WriteStoredTypeRecord( r, bytes );
	float previous;
	// Copied out byte by byte, as the array need not be aligned for a float.
	std::memcpy( &previous, bytes + 12, sizeof( previous ) );
	EXPECT_EQ( previous, 10.0f ); // the previous threshold stands before the next
	StoredTypeRecord back;
	ASSERT_TRUE( UnitManagerClass::ReadStoredTypeRecord( bytes, back ) );
	EXPECT_EQ( back.nextThreshold, 20.0f );
	EXPECT_EQ( back.levelDamageBonus, 0.25f );
	// One below the first type, one past the last and the largest value. Writing does not check
	// the type; reading and adding both refuse it.
	for ( int32_t bad : { -1, 80, 0x7FFFFFFF } ) {
		r.type = bad;
		UnitManagerClass::WriteStoredTypeRecord( r, bytes );
		EXPECT_FALSE( UnitManagerClass::ReadStoredTypeRecord( bytes, back ) ) << bad;
		EXPECT_FALSE( g_UnitManager.AddStoredTypeRecord( 2, r ) ) << bad;
	}
	// Here the record is good and the player is the bad part: the refused reads above left back as
	// the first read filled it.
	EXPECT_FALSE( g_UnitManager.AddStoredTypeRecord( 10, back ) );
	ASSERT_TRUE( g_UnitManager.AddStoredTypeRecord( 3, back ) );
	back.kills = 8;
	ASSERT_TRUE( g_UnitManager.AddStoredTypeRecord( 3, back ) ); // the record of its type is overwritten
	EXPECT_EQ( g_UnitManager.GetStoredTypeRecordCount( 3 ), 1u );
	ASSERT_TRUE( g_UnitManager.FindStoredTypeRecord( 3, HERO, r ) );
	EXPECT_EQ( r.kills, 8u );
}

TEST( BuildButtonSlots, DefaultsAndScriptEditsOfBothSides ) {
	BuildButtonSlots &b = g_BuildButtonSlots;
	// The slots are a global, so the test starts and ends with them empty; kind -1 marks an empty
	// slot.
	b.Clear();
	EXPECT_EQ( b.GetGood( 0 ).kind, -1 );
	b.SetDefaults();
	const struct {
		int32_t slot, goodKind, goodId, evilKind, evilId;
	} defaults[] = { { 0, 1, 39, 1, 40 }, { 1, 3, 13, 3, 12 }, { 8, 0, 0, 0, 0 }, { 13, 3, 19, 3, 11 }, { 14, 3, 20, -1, -1 }, { 15, -1, -1, -1, -1 } };
	for ( const auto &d : defaults ) {
		SCOPED_TRACE( d.slot );
		EXPECT_EQ( b.GetGood( d.slot ).kind, d.goodKind );
		EXPECT_EQ( b.GetGood( d.slot ).id, d.goodId );
		EXPECT_EQ( b.GetEvil( d.slot ).kind, d.evilKind );
		EXPECT_EQ( b.GetEvil( d.slot ).id, d.evilId );
	}
	// Slot numbers outside 0 to 15 read as empty.
	EXPECT_EQ( b.GetGood( 16 ).kind, -1 );
	EXPECT_EQ( b.GetEvil( -1 ).id, -1 );

	EnableBuildingTypeGood( 30, true ); // the last free good slot
	EnableBuildingTypeGood( 31, true ); // all 16 used: nothing
	EXPECT_EQ( b.GetGood( 15 ).id, 30 );
	EnableBuildingTypeEvil( 41, true );
	// There is no test for duplicates, so the second call fills slot 15 as well.
	EnableBuildingTypeEvil( 41, true );
	EXPECT_EQ( b.GetEvil( 14 ).id, 41 );
	EXPECT_EQ( b.GetEvil( 15 ).id, 41 );
	EnableBuildingTypeEvil( 41, false ); // only the first of them
	// Removal leaves a gap and does not move the later slots down, so slot 14 is the one filled
	// next.
	EXPECT_EQ( b.GetEvil( 14 ).kind, -1 );
	EXPECT_EQ( b.GetEvil( 15 ).id, 41 );
	EnableBuildingTypeEvil( 41, true ); // the first empty slot again
	EXPECT_EQ( b.GetEvil( 14 ).id, 41 );
	b.Clear();
}
