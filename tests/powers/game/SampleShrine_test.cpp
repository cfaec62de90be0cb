// The shrine beside the first start of the sample level in a headless game: its aura runs from the level's
// start, blesses the first player's units near it (speed and damage 1.25) and takes the blessing back from a
// unit that leaves.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ObjectHandlePools.h"
#include "base/Q_Engine.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

namespace {

class SampleShrineTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_shrine_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }
};

const GameplayEffect *ShrineAura() {
	for ( const GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
		const Object *o = e->GetOwnerObject();
		if ( e->typeId == 1 && o != nullptr && o->GetType() == SAMPLE_SHRINE_TYPE ) {
			return e;
		}
	}
	return nullptr;
}

TEST_F( SampleShrineTest, AuraBlessesTheFirstPlayersUnitsNearTheShrineOnly ) {
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 3;
	o.seed = 11;
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	for ( int32_t i = 0; i < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	const GameplayEffect *aura = ShrineAura();
	ASSERT_NE( aura, nullptr ) << "the shrine started no aura";
	EXPECT_TRUE( aura->IsActive() );
	EXPECT_EQ( aura->GetOwnerPlayer(), 0 );
	const Q_Vector at = aura->GetOwnerPosition();
	uint32_t	   blessed = 0;
	Unit		  *leaver = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		const bool near = u->GetPlayer() == 0 && !u->IsDeadOrIncapacitated() && u->position.Distance2D( at ) <= 10.0f;
		const bool carries = g_GameplayEffectManager.FindEffectOfUnit( u, 2, true ) != nullptr;
		EXPECT_EQ( carries, near ) << "unit " << u->GetSlot() << " of player " << u->GetPlayer();
		if ( carries ) {
			blessed++;
			leaver = u;
			EXPECT_FLOAT_EQ( u->animationSpeedFactorA, 1.25f );
			EXPECT_TRUE( aura->IsTracking( u->GetHandleWord() ) );
		}
	}
	ASSERT_GT( blessed, 0u ) << "no unit of the first player stands by the shrine";
	// one walks (is put) far off: at the next step kind 14 lets it go and the blessing is undone
	leaver->position.Set( at.x + 40.0f, at.y, leaver->position.z );
	leaver->UpdateProximityEntry();
	ASSERT_TRUE( game.Step() );
	EXPECT_FALSE( aura->IsTracking( leaver->GetHandleWord() ) );
	EXPECT_EQ( g_GameplayEffectManager.FindEffectOfUnit( leaver, 2, false ), nullptr );
	EXPECT_FLOAT_EQ( leaver->animationSpeedFactorA, 1.0f );
	game.Stop();
}

} // namespace

// The shrine hosts a place of power captured by presence: while the second player's units stand there too it is
// contested; once they are gone the first player's units beside it take it, and its damage bonus then serves that
// player's units and no enemy's.
TEST_F( SampleShrineTest, TheFirstPlayerTakesTheShrinesPlaceOfPower ) {
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 3;
	o.seed = 11;
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	const PlaceOfPower *place = nullptr;
	for ( const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		const Object *host = GetObjectByHandle( ObjectHandle( p->hostObject ) );
		if ( host != nullptr && host->GetType() == SAMPLE_SHRINE_TYPE ) {
			place = p;
		}
	}
	ASSERT_NE( place, nullptr ) << "the shrine hosts no place of power";
	const Q_Vector at = place->GetPosition();
	// each player starts at its own base: one of the second player's units is put beside the shrine
	Unit		  *it = nullptr;
	Unit		  *enemy = g_UnitManager.GetFirstPlayerUnit( 1, &it );
	ASSERT_NE( enemy, nullptr );
	enemy->position.Set( at.x + 1.0f, at.y, enemy->position.z );
	enemy->UpdateProximityEntry();
	ASSERT_TRUE( game.Step() );
	bool contested = false;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( u->GetPlayer() == 1 && u->position.Distance2D( at ) <= place->radius + 2.0f ) {
			contested = true;
			u->position.Set( at.x + 60.0f, at.y + 60.0f, u->position.z );
			u->UpdateProximityEntry();
		}
	}
	ASSERT_TRUE( contested ) << "no enemy at the shrine";
	EXPECT_EQ( place->owner, -1 );
	ASSERT_TRUE( game.Step() );
	EXPECT_EQ( place->owner, 0 );
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		const float expected = u->GetPlayer() == 0 ? PlaceOfPowerValue::Multiplier( *place->row ) : 1.0f;
		EXPECT_FLOAT_EQ( g_PlaceOfPowerManager.GetDamageFactor( u->GetPlayer(), u ), expected ) << "player " << u->GetPlayer();
	}
	game.Stop();
}
