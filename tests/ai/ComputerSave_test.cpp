// The computer players' saved section over a player manager of computer slots and an empty level: what is
// written reads back to the same bytes and state, and a damaged section is refused leaving no manager.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerProfileList.h"
#include "ai/ComputerSave.h"
#include "ai/WarPartyOrderPools.h"
#include "ai/warparty/WarPartyOrders.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "tests/tools/EnginePath.h"
#include "world/PlayerManager.h"

namespace {

class ComputerSaveTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameOptions.gameType = 3;
		for ( int32_t s = 0; s < 9; s++ ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s = 0; s < 9; s++ ) {
			g_PlayerManager.GetPlayer( s )->computer = true;
			g_PlayerManager.SetPlayerActive( s, true );
		}
		ASSERT_TRUE( g_WarPartyOrderPools.Init() );
		ASSERT_TRUE( g_ComputerOpponentManager.Init() );
		path = std::filesystem::temp_directory_path() / ( "qz_ai_section_" + std::to_string( ::getpid() ) + ".bin" );
	}
	void TearDown() override {
		g_ComputerOpponentManager.Kill();
		g_WarPartyOrderPools.Kill();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		std::filesystem::remove( path );
	}

	std::vector<uint8_t> Write() {
		{
			Q_File file;
			EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
			EXPECT_TRUE( SaveComputerSection( file ) );
			file.Close();
		}
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	static bool Read( const std::vector<uint8_t> &bytes, size_t size ) {
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( size ) );
		return ReadComputerSection( in ) && in.GetRemaining() == 0;
	}
	static uint64_t Hash() {
		StateHash h;
		g_ComputerOpponentManager.AddToStateHash( h );
		return h.Get();
	}

	std::filesystem::path path;
};

// Two players, the second with a launched war party (its idle order from the pool) and a second party; the
// pool slots, the rotation and the generator come back.
TEST_F( ComputerSaveTest, TheSectionReadsBackToItsBytesAndState ) {
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 3 ) );
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 1 ) );
	ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 1 );
	p->GetAttackPlan().state = AttackPlan::CHOOSE_ENEMY;
	WarParty *first = p->GetWarParties().CreateWarParty();
	WarParty *second = p->GetWarParties().CreateWarParty();
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	second->GetOrderQueue().Launch( *second );
	ASSERT_GT( second->GetOrderQueue().GetOrderCount(), 0u );
	p->GetWarParties().ReleaseWarParty( *first ); // the free list's order is no longer the ids'
	g_AIRandom.Seed( 77 );
	g_AIRandom.Next();
	g_ComputerOpponentManager.Update( 400 );
	const uint64_t			   before = Hash();
	const uint32_t			   ordersBefore = second->GetOrderQueue().GetOrderCount() + first->GetOrderQueue().GetOrderCount();
	const std::vector<uint8_t> bytes = Write();

	g_ComputerOpponentManager.Kill();
	g_WarPartyOrderPools.Init();
	g_AIRandom.Seed( 1 );
	ASSERT_TRUE( Read( bytes, bytes.size() ) );
	EXPECT_EQ( Hash(), before );
	EXPECT_EQ( Write(), bytes );
	// the queues' records are bound to their own parties again
	ComputerPlayer *back = g_ComputerOpponentManager.FindAIPlayer( 1 );
	ASSERT_NE( back, nullptr );
	uint32_t orders = 0;
	for ( uint32_t i = 0; i < WarPartyManager::NUM_WAR_PARTIES; i++ ) {
		WarParty		   *w = back->GetWarParties().GetWarPartyAt( i );
		WarPartyOrderQueue &q = w->GetOrderQueue();
		for ( uint32_t k = 0; k < q.GetOrderCount(); k++, orders++ ) {
			EXPECT_EQ( q.GetOrder( k )->party, w );
			EXPECT_EQ( q.GetOrder( k )->queue, &q );
		}
	}
	EXPECT_EQ( orders, ordersBefore );
}

TEST_F( ComputerSaveTest, ADamagedSectionIsRefusedAndLeavesNoManager ) {
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 2 ) );
	g_ComputerOpponentManager.FindAIPlayer( 2 )->GetWarParties().CreateWarParty()->GetOrderQueue().Launch(
		*g_ComputerOpponentManager.FindAIPlayer( 2 )->GetWarParties().GetWarPartyAt( 0 ) );
	const std::vector<uint8_t> bytes = Write();
	std::vector<uint8_t>	   wrongVersion = bytes;
	wrongVersion[0] = 9;
	const struct {
		const char				   *name;
		const std::vector<uint8_t> *data;
		size_t						size;
	} cases[] = {
		{ "empty", &bytes, 0 },
		{ "header only", &bytes, 5 },
		{ "cut in the player", &bytes, bytes.size() / 2 },
		{ "one byte short", &bytes, bytes.size() - 1 },
		{ "another version", &wrongVersion, wrongVersion.size() },
	};
	for ( const auto &c : cases ) {
		ASSERT_TRUE( g_ComputerOpponentManager.Init() );
		EXPECT_FALSE( Read( *c.data, c.size ) ) << c.name;
		EXPECT_FALSE( g_ComputerOpponentManager.IsInitialised() ) << c.name;
	}
	std::vector<uint8_t> longer = bytes;
	longer.push_back( 0 );
	EXPECT_FALSE( Read( longer, longer.size() ) ) << "a byte past the section";
	EXPECT_TRUE( Read( bytes, bytes.size() ) );
}

// The section carries the game's profile list: a load puts it in place of the local one, so the players'
// profile indices name the profiles they named; a refused section leaves the local list.
TEST_F( ComputerSaveTest, TheSectionCarriesTheGamesProfileListInPlaceOfTheLocalOne ) {
	const ComputerProfileList local = g_ComputerProfileList;
	g_ComputerProfileList.LoadFolder( "" );
	float values[NUM_PROFILE_VALUES];
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		values[i] = static_cast<float>( 5 * i );
	}
	g_ComputerProfileList.AddProfile( "Received", values );
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 4 ) );
	g_ComputerOpponentManager.FindAIPlayer( 4 )->SetProfileIndex( 1 );
	const std::vector<uint8_t> bytes = Write();

	for ( const bool damaged : { true, false } ) {
		g_ComputerOpponentManager.Kill();
		g_WarPartyOrderPools.Init();
		g_ComputerProfileList.LoadFolder( "" ); // this machine's folder has no profiles
		ASSERT_EQ( Read( bytes, damaged ? bytes.size() - 2 : bytes.size() ), !damaged );
		if ( damaged ) {
			EXPECT_EQ( g_ComputerProfileList.GetCount(), 1u ) << "a refused section leaves the local list";
			continue;
		}
		ASSERT_EQ( g_ComputerProfileList.GetCount(), 2u );
		EXPECT_STREQ( g_ComputerProfileList.GetProfile( 1 )->name.GetNarrow(), "Received" );
		EXPECT_EQ( g_ComputerProfileList.GetProfile( 1 )->values[3], 15.0f );
		const ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 4 );
		ASSERT_NE( p, nullptr );
		ASSERT_NE( p->GetProfile(), nullptr );
		EXPECT_STREQ( p->GetProfile()->name.GetNarrow(), "Received" );
		EXPECT_EQ( Write(), bytes );
	}
	g_ComputerProfileList = local;
}

} // namespace
