/*
 * Checks that the switch command turns fast production and instant buildings on and off together,
 * that the building services and player costs follow, and that the state hash tells each setting
 * apart. The fixture saves the global services and clears the switches after each test.
 */
#include <gtest/gtest.h>

#include "app/StateHash.h"
#include "buildings/BuildingServices.h"
#include "effects/GameSwitches.h"
#include "main/CommandBindings.h"
#include "world/PlayerManager.h"

namespace {

// The switches' own hash under their key; 0 when they are not registered.
uint64_t SwitchesHash() {
	// The callback captures nothing, so the result travels through the void pointer context.
	struct Found {
		uint64_t hash = 0;
	} found;
	g_StateHashRegistry.ComputeEach(
		[]( int32_t key, uint64_t hash, void *context ) {
			if ( key == STATE_HASH_GAME_SWITCHES ) {
				static_cast<Found *>( context )->hash = hash;
			}
		},
		&found );
	return found.hash;
}

class GameSwitchesTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Copied before the handlers are installed, so TearDown restores the earlier services.
		saved = g_BuildingServices;
		InstallPowerCommandHandlers();
		g_PlayerManager.SetCostsEnabled( true );
	}
	void TearDown() override {
		GameSwitches::ClearAll();
		GameSwitches::Unregister();
		g_PlayerManager.SetCostsEnabled( true );
		g_BuildingServices = saved;
	}
	BuildingServices saved;
};

TEST_F( GameSwitchesTest, TheSwitchCommandFlipsProductionBuildingsAndLimitsAndTwiceRestoresThem ) {
	const uint64_t off = SwitchesHash();
	ASSERT_NE( off, 0u );
	// Counts the commands already applied: the state is checked first, then flipped, giving off,
	// on, off, on.
	for ( int applied = 0; applied <= 3; applied++ ) {
		SCOPED_TRACE( applied );
		const bool on = applied % 2 == 1;
		EXPECT_EQ( GameSwitches::IsFastProduction(), on );
		EXPECT_EQ( GameSwitches::IsInstantBuildings(), on );
		EXPECT_EQ( g_BuildingServices.isQuickProduction(), on );
		EXPECT_EQ( g_BuildingServices.isInstantBuild(), on );
		EXPECT_EQ( g_BuildingServices.areLimitsOn(), !on );
		EXPECT_EQ( g_PlayerManager.AreCostsEnabled(), !on );
		EXPECT_EQ( SwitchesHash() == off, !on );
		ApplySwitchCommand();
	}
}

TEST_F( GameSwitchesTest, ANewGameStartsWithBothOffAndHashesEachSwitch ) {
	const uint64_t off = SwitchesHash();
	EXPECT_TRUE( GameSwitches::ToggleInstantBuildings() );
	const uint64_t instant = SwitchesHash();
	// Switched back off so that the next hash shows fast production alone.
	GameSwitches::ToggleInstantBuildings();
	EXPECT_TRUE( GameSwitches::ToggleFastProduction() );
	const uint64_t fast = SwitchesHash();
	EXPECT_NE( instant, off );
	EXPECT_NE( fast, off );
	EXPECT_NE( instant, fast );
	// Both switches are now on, so ClearAll has two to clear.
	GameSwitches::ToggleInstantBuildings();
	GameSwitches::ClearAll();
	EXPECT_FALSE( GameSwitches::IsFastProduction() );
	EXPECT_FALSE( GameSwitches::IsInstantBuildings() );
	EXPECT_EQ( SwitchesHash(), off );
}

} // namespace
