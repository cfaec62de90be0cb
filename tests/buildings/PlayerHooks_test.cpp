#include "buildings/PlayerHooks.h"

#include "BuildingFixture.h"
#include "pathing/PathManager.h"

namespace {

// Types: 1 (the base chain) upgrades into 7; 4 is a drop-off type of side 1 upgrading into 5; 6 is a
// drop-off type of side 2. Players 0 and 1 are of side 1.
class PlayerHooks : public BuildingFixture {
protected:
	void SetUp() override {
		BuildingFixture::SetUp();
		for ( BuildingTypeRecord &r : buildingTypes ) {
			r.field32 = -1;
		}
		MakeType( 1, 300 ).field32 = 7;
		buildingTypes[MINE].field37 = 1;
		buildingTypes[MINE].field32 = MANY;
		buildingTypes[NONE_SLOTS].field37 = 1;
		buildingTypes[NONE_SLOTS].field5 = 2;
		g_PlayerManager.SetupPlayer( 0, "a", 1, 0 );
		g_PlayerManager.SetupPlayer( 1, "b", 1, 0 );
		BindPlayerHooks();
	}
	void TearDown() override {
		UnbindPlayerHooks();
		BuildingFixture::TearDown();
	}
	void Destroy( Building *b ) { b->AddHitPoints( -b->GetHitPoints(), false ); }
};

} // namespace

// The base is gone while every living building of the player is of type 1's upgrade chain.
TEST_F( PlayerHooks, BaseGoneOverTheTypeOneChain ) {
	EXPECT_TRUE( g_PlayerServices.isBaseGone( 0 ) ) << "no buildings";
	Create( 1, 0, 1 );
	Create( 7, 0, 0 );
	Create( HALL, 1, 1 );
	EXPECT_TRUE( g_PlayerServices.isBaseGone( 0 ) ) << "type 1, its upgrade rising, another player's hall";
	Building *hall = Create( HALL, 0, 0 );
	EXPECT_FALSE( g_PlayerServices.isBaseGone( 0 ) ) << "a rising hall";
	Destroy( hall );
	ASSERT_TRUE( hall->IsDestroyed() );
	EXPECT_TRUE( g_PlayerServices.isBaseGone( 0 ) ) << "a destroyed hall";
	EXPECT_FALSE( g_PlayerServices.isBaseGone( 1 ) );
	buildingTypes[7].field32 = 1; // a loop in the chain ends the walk
	EXPECT_TRUE( g_PlayerServices.isBaseGone( 0 ) );
}

// A drop-off of the player's side or an upgrade of one, complete or rising; not destroyed, not the
// other side's, not another player's.
TEST_F( PlayerHooks, FoodDropOffOfTheSideAndItsUpgrades ) {
	struct {
		int32_t type, owner, state;
		bool	destroy, expected;
	} cases[] = {
		{ MINE, 0, 1, false, true },
		{ MINE, 0, 0, false, true },
		{ MANY, 0, 1, false, true },
		{ MINE, 0, 1, true, false },
		{ MINE, 1, 1, false, false },
		{ NONE_SLOTS, 0, 1, false, false },
		{ HALL, 0, 1, false, false },
	};
	for ( const auto &c : cases ) {
		Building *b = Create( c.type, c.owner, c.state );
		ASSERT_NE( b, nullptr );
		if ( c.destroy ) {
			Destroy( b );
		}
		EXPECT_EQ( g_PlayerServices.hasFoodDropOff( 0 ), c.expected ) << c.type << " " << c.owner << " " << c.state;
		g_BuildingManager.DeleteBuilding( b );
	}
	EXPECT_FALSE( g_PlayerServices.hasFoodDropOff( -1 ) );
	EXPECT_FALSE( g_PlayerServices.hasFoodDropOff( 10 ) );
}

// Elimination destroys the player's buildings and kills its living units, nobody else's.
TEST_F( PlayerHooks, EliminationTakesOnlyThePlayersObjects ) {
	Building *a = Create( HALL, 0, 1 );
	Building *b = Create( BIG, 0, 0 );
	Building *other = Create( HALL, 1, 1 );
	Unit	 *mine1 = CreateUnit( SOLDIER, 0 );
	Unit	 *mine2 = CreateUnit( SOLDIER, 0 );
	Unit	 *theirs = CreateUnit( SOLDIER, 1 );
	ASSERT_NE( mine1, nullptr );
	ASSERT_NE( mine2, nullptr );
	ASSERT_NE( theirs, nullptr );
	g_PlayerServices.eliminate( 0 );
	EXPECT_TRUE( a->IsDestroyed() );
	EXPECT_TRUE( b->IsDestroyed() );
	EXPECT_FALSE( other->IsDead() );
	EXPECT_LE( mine1->GetHealth(), 0.0f );
	EXPECT_LE( mine2->GetHealth(), 0.0f );
	EXPECT_GT( theirs->GetHealth(), 0.0f );
}

// Without a path manager there is no path length: the start positions count it as 0.
TEST_F( PlayerHooks, PathLengthNeedsThePathManager ) {
	PathManager *saved = g_PathManager;
	g_PathManager = nullptr;
	float length = 5.0f;
	EXPECT_FALSE( g_PlayerServices.getPathLength( Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 9.0f, 9.0f, 0.0f ), length ) );
	g_PathManager = saved;
}
