// The computer players' saved section and its continuation entry over a player manager of computer slots and an
// empty level: what is written reads back to the same bytes and state; older records (made by
// tools/ComputerSaveWriter) read with their versions' defaults; damaged records and unknown versions are refused
// leaving no manager.

#include <gtest/gtest.h>

#include <cmath>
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
#include "app/SavedClassVersions.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "tests/tools/EnginePath.h"
#include "tools/ComputerSaveWriter.h"
#include "tools/SaveFileWriter.h"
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
		UseVersions( ComputerRecordVersions() );
	}
	void TearDown() override {
		g_SavedClassVersions = nullptr;
		g_SavedArrayCounts.playerSlots = SavedArrayCounts::PLAYER_SLOTS;
		g_ComputerOpponentManager.Kill();
		g_WarPartyOrderPools.Kill();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		std::filesystem::remove( path );
	}

	// A class-version table of the program's versions but the computer players' records of v (path point: pathPoint).
	void UseVersions( const ComputerRecordVersions &v, int32_t pathPoint = 1, int32_t player = -1 ) {
		std::vector<std::vector<int32_t>> groups;
		for ( int16_t g = 1; g <= SavedClassVersions::NUM_GROUPS; g++ ) {
			groups.emplace_back();
			for ( int16_t e = 1; e <= SavedClassVersions::GetGroupSize( g ); e++ ) {
				groups.back().push_back( SavedClassVersions::GetCurrent( { g, e } ) );
			}
		}
		std::vector<int32_t> &ai = groups[7];
		ai[0] = player >= 0 ? player : v.player;
		ai[3] = v.regionMap;
		ai[8] = v.warParty;
		ai[11] = v.task;
		ai[13] = v.baseManager;
		ai[16] = v.goal;
		ai[20] = v.request;
		ai[22] = pathPoint;
		SaveFileWriter writer;
		writer.ClassTable( SavedClassVersions::TABLE_VERSION, groups );
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( writer.sink.bytes.data(), static_cast<unsigned int>( writer.sink.bytes.size() ), false ) );
		ASSERT_TRUE( table.Read( file ) );
		g_SavedClassVersions = &table;
		g_SavedArrayCounts.playerSlots = v.playerSlots;
	}

	std::vector<uint8_t> Write( bool ( *save )( Q_File & ) = SaveComputerSection ) {
		{
			Q_File file;
			EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
			EXPECT_TRUE( save( file ) );
			file.Close();
		}
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	static bool Read( const std::vector<uint8_t> &bytes, size_t size ) {
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( size ) );
		return ReadComputerSection( in ) && in.GetRemaining() == 0;
	}
	static bool ReadEntry( const std::vector<uint8_t> &bytes ) {
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		return ReadComputerContinuation( in );
	}
	static uint64_t Hash() {
		StateHash h;
		g_ComputerOpponentManager.AddToStateHash( h );
		return h.Get();
	}
	// A section of the given players made by the writer at its versions, with the built-in profile alone.
	static std::vector<uint8_t> Made( const ComputerSaveWriter &w ) { return w.sink.bytes; }
	static ComputerSaveWriter	Writer( const ComputerRecordVersions &v, const std::vector<ComputerPlayerFields> &players ) {
		  ComputerSaveWriter w;
		  w.versions = v;
		  w.ProfileList( { { "No FileName", "" } } );
		  w.Manager( players, 3, 1250 );
		  return w;
	}

	SavedClassVersions	  table;
	std::filesystem::path path;
};

// A player of slot 1 with one war party (id 5) whose executor holds the given orders.
ComputerPlayerFields PlayerWithParty( const ComputerTaskFields &task ) {
	ComputerPlayerFields p;
	p.slot = 1;
	ComputerWarPartyFields w;
	w.owner = 1;
	w.created = 700;
	w.deadline = 120700;
	w.task = task;
	w.points.push_back( { { 1.0f, 2.0f, 3.0f }, 4, 5 } );
	w.tacticWords[0] = 9;
	p.warParties.emplace_back( 5, w );
	return p;
}

// Two players, the second with a launched war party (its idle order from the pool) and a second party released
// again; the pool slots, both record pools, the rotation and the generator come back with the entry.
TEST_F( ComputerSaveTest, TheSectionAndItsEntryReadBackToTheirBytesAndState ) {
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 3 ) );
	ASSERT_TRUE( g_ComputerOpponentManager.AddAIPlayer( 1 ) );
	ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 1 );
	p->GetAttackPlan().state = AttackPlan::CHOOSE_ENEMY;
	WarParty *first = p->GetWarParties().CreateWarParty();
	WarParty *second = p->GetWarParties().CreateWarParty();
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	second->GetOrderQueue().Launch( *second );
	IssueWarPartyMove( *second, Q_Vector( 4.0f, 5.0f, 6.0f, 1.0f ), true, false, WP_MODE_FRONT, true );
	ASSERT_GT( second->GetOrderQueue().GetOrderCount(), 1u );
	p->GetWarParties().ReleaseWarParty( *first );			   // the free list's order is no longer the ids'
	g_WarPartyOrderPool.Release( g_WarPartyOrderPool.Take() ); // nor is the order pool's
	g_AIRandom.Seed( 77 );
	g_AIRandom.Next();
	g_ComputerOpponentManager.Update( 400 );
	const uint64_t			   before = Hash();
	const uint32_t			   ordersBefore = second->GetOrderQueue().GetOrderCount();
	const std::vector<uint8_t> bytes = Write();
	const std::vector<uint8_t> entry = Write( SaveComputerContinuation );

	g_ComputerOpponentManager.Kill();
	g_WarPartyOrderPools.Init();
	g_AIRandom.Seed( 1 );
	ASSERT_TRUE( Read( bytes, bytes.size() ) );
	EXPECT_EQ( Write(), bytes ) << "the section alone";
	ASSERT_TRUE( ReadEntry( entry ) );
	EXPECT_EQ( Hash(), before );
	EXPECT_EQ( Write(), bytes );
	EXPECT_EQ( Write( SaveComputerContinuation ), entry );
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

// A game with no computer player writes the list, a count of 0 and the two scheduler words.
TEST_F( ComputerSaveTest, AGameWithoutComputerPlayersWritesTheListAndTheSchedulerWords ) {
	ComputerSaveWriter w;
	w.ProfileList( { { "No FileName", "" } } );
	w.Manager( {}, 0, 0 );
	g_ComputerProfileList.LoadFolder( "" );
	EXPECT_EQ( Write(), w.sink.bytes );
	ASSERT_TRUE( Read( w.sink.bytes, w.sink.bytes.size() ) );
	EXPECT_EQ( g_ComputerOpponentManager.GetActiveCount(), 0u );
}

// Every player version reads with the defaults of what it lacks: a record with every switch off keeps off only
// the switches its version carries.
TEST_F( ComputerSaveTest, EachPlayerVersionReadsWithTheDefaultsOfWhatItLacks ) {
	for ( int32_t version = 1; version <= 8; version++ ) {
		ComputerRecordVersions v;
		v.player = version;
		UseVersions( v );
		ComputerPlayerFields f;
		f.slot = 2;
		for ( uint8_t &s : f.switches ) {
			s = 0;
		}
		f.budgets[0] = 300;
		f.endGame[1] = 1;
		f.expansions.push_back( { { 5.0f, 6.0f, 0.0f }, -1, 0 } );
		const std::vector<uint8_t> bytes = Made( Writer( v, { f } ) );
		ASSERT_TRUE( Read( bytes, bytes.size() ) ) << version;
		const ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 2 );
		ASSERT_NE( p, nullptr ) << version;
		EXPECT_FALSE( p->GetSwitch( SWITCH_BUILDING ) ) << version;
		EXPECT_EQ( p->GetSwitch( SWITCH_FREE_UNIT_DEFENSE ), version < 4 ) << version;
		EXPECT_EQ( p->GetSwitch( SWITCH_BATTLE_GEAR_USAGE ), version < 6 ) << version;
		EXPECT_EQ( p->GetSwitch( SWITCH_EXPANSION ), version < 7 ) << version;
		EXPECT_EQ( p->GetSwitch( SWITCH_ARMAGEDDON ), version < 7 ) << version;
		EXPECT_EQ( p->GetBudget().food, version >= 2 ? 300 : 0 ) << version;
		EXPECT_EQ( p->IsFoodExhausted(), version >= 7 ) << version;
		EXPECT_EQ( p->GetExpansionSiteCount(), version >= 3 ? 1u : 0u ) << version;
		EXPECT_EQ( g_ComputerOpponentManager.GetNextSlot(), 3u ) << version;
	}
}

// Goal version 1 (fifth word -1), production request version 1 (argument -1), base manager version 1 (counters
// 0), region map version 1 (the rebuilt places only); a launch record of 12 slots keeps 10.
TEST_F( ComputerSaveTest, OlderComponentRecordsReadWithTheirDefaults ) {
	ComputerRecordVersions v;
	v.goal = 1;
	v.request = 1;
	v.baseManager = 1;
	v.regionMap = 1;
	v.playerSlots = 12;
	UseVersions( v );
	ComputerPlayerFields f = PlayerWithParty( ComputerTaskFields() );
	f.goal[0] = 2;
	f.goal[1] = 4;
	f.goal[4] = 7; // not written at version 1
	f.requests.push_back( { ProductionRequest::KIND_UNIT, 6, { 1.0f, 1.0f, 0.0f }, 50.0f, 3 } );
	f.counters[0] = 5;
	f.regionMap.places.push_back( { 1, 2, 3, 4 } ); // not written at version 1
	ComputerWarPartyFields &w = f.warParties[0].second;
	w.launchWords.assign( 12, 0 );
	for ( uint32_t i = 0; i < 12; i++ ) {
		w.launchWords[i] = 100 + i;
	}
	w.launchWord = 77;
	const std::vector<uint8_t> bytes = Made( Writer( v, { f } ) );
	ASSERT_TRUE( Read( bytes, bytes.size() ) );
	ComputerPlayer *p = g_ComputerOpponentManager.FindAIPlayer( 1 );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetAttackPlan().state, 2 );
	EXPECT_EQ( p->GetAttackPlan().targetPlayer, 4 );
	EXPECT_EQ( p->GetAttackPlan().siteId, -1 );
	ASSERT_EQ( p->GetRequests().size(), 1u );
	EXPECT_EQ( p->GetRequests()[0].type, 6 );
	EXPECT_EQ( p->GetRequests()[0].site, -1 );
	EXPECT_EQ( p->GetRequests()[0].reason, -1 );
	EXPECT_EQ( p->GetBaseManager().GetOreTarget(), 0u );
	EXPECT_TRUE( p->GetRegionMap().GetPlaces().empty() );
	const WarParty *party = p->GetWarParties().FindWarParty( 5 );
	ASSERT_NE( party, nullptr );
	EXPECT_EQ( party->GetLaunchRecord().words[0], 100u );
	EXPECT_EQ( party->GetLaunchRecord().words[9], 109u );
	EXPECT_EQ( party->GetLaunchRecord().more[0], 77u ) << "the words past ten are read and dropped";
}

// War party versions 1 to 4: the deadline from 2, the points from 3, the tactic words from 4.
TEST_F( ComputerSaveTest, EachWarPartyVersionReadsItsFields ) {
	for ( int32_t version = 1; version <= 4; version++ ) {
		ComputerRecordVersions v;
		v.warParty = version;
		UseVersions( v );
		const std::vector<uint8_t> bytes = Made( Writer( v, { PlayerWithParty( ComputerTaskFields() ) } ) );
		ASSERT_TRUE( Read( bytes, bytes.size() ) ) << version;
		WarParty *w = g_ComputerOpponentManager.FindAIPlayer( 1 )->GetWarParties().FindWarParty( 5 );
		ASSERT_NE( w, nullptr ) << version;
		EXPECT_EQ( w->GetCreationTime(), 700u );
		EXPECT_EQ( w->GetLaunchDeadline(), version >= 2 ? 120700u : 0u ) << version;
		EXPECT_EQ( w->GetRoute().size(), version >= 3 ? 1u : 0u ) << version;
	}
}

// The executor: version 1 has no path; version 2's current point is the path point that matches it, or none; a
// guard order (kind 6) reads its pair twice.
TEST_F( ComputerSaveTest, TheExecutorsPathAndOrdersRead ) {
	ComputerTaskFields task;
	task.owner = 1;
	task.party = 5;
	task.state = 0;
	task.path = { { { 1.0f, 2.0f, 0.0f }, { 0, 0 } }, { { 3.0f, 4.0f, 0.0f }, { 1, 0 } }, { { 3.0f, 4.0f, 0.0f }, { 1, 1 } } };
	ComputerOrderFields guard;
	guard.owner = 1;
	guard.party = 5;
	guard.kind = WPO_GUARD_TARGET;
	guard.payload = { 9, 9, 2, 0x1234, 55 }; // the first pair is read over by the second
	task.orders.push_back( guard );
	ComputerOrderFields move;
	move.owner = 1;
	move.party = 5;
	move.kind = WPT_GROUP_MOVE;
	move.payload = { 0x3F800000u, 0x40000000u, 0 };
	task.second.push_back( move );
	const struct {
		const char			   *name;
		int32_t					version;
		bool					hasCurrent;
		ComputerPathPointFields current;
		int32_t					expected;
	} cases[] = {
		{ "version 1", 1, false, {}, -1 },
		{ "no current point", 2, false, {}, -1 },
		{ "matching position and flags", 2, true, { { 3.0f, 4.0f, 0.0f }, { 1, 1 } }, 2 },
		{ "a position not in the path", 2, true, { { 3.0f, 4.5f, 0.0f }, { 1, 1 } }, -1 },
		{ "other flags", 2, true, { { 1.0f, 2.0f, 0.0f }, { 1, 0 } }, -1 },
	};
	for ( const auto &c : cases ) {
		ComputerRecordVersions v;
		v.task = c.version;
		UseVersions( v );
		task.hasCurrent = c.hasCurrent;
		task.current = c.current;
		const std::vector<uint8_t> bytes = Made( Writer( v, { PlayerWithParty( task ) } ) );
		ASSERT_TRUE( Read( bytes, bytes.size() ) ) << c.name;
		WarParty		   *w = g_ComputerOpponentManager.FindAIPlayer( 1 )->GetWarParties().FindWarParty( 5 );
		WarPartyOrderQueue &q = w->GetOrderQueue();
		EXPECT_EQ( q.GetPatrolPoints().size(), c.version >= 2 ? 3u : 0u ) << c.name;
		EXPECT_EQ( q.GetCurrentPatrolPoint(), c.expected ) << c.name;
		ASSERT_EQ( q.GetOrderCount(), 1u ) << c.name;
		EXPECT_EQ( q.GetOrder( 0 )->GetTargetType(), 2 ) << c.name;
		EXPECT_EQ( q.GetOrder( 0 )->GetTargetHandle(), 0x1234u ) << c.name;
		EXPECT_EQ( q.GetOrder( 0 )->params[2], 55u ) << c.name;
		ASSERT_NE( q.GetHeadTask(), nullptr ) << c.name;
		EXPECT_EQ( q.GetHeadTask()->GetPosition().y, 2.0f ) << c.name;
		EXPECT_EQ( q.GetHeadTask()->party, w ) << c.name;
	}
}

// The saved sites are the map's (ids 0, 1 ... in saved order) in place of the rebuilt ones; an idle unit that
// names no unit is left out.
TEST_F( ComputerSaveTest, TheSavedSitesAreTheMapsAndUnknownIdleUnitsAreLeftOut ) {
	ComputerPlayerFields f;
	f.slot = 4;
	for ( float x : { 10.0f, 20.0f, 30.0f } ) {
		ComputerSiteFields s;
		s.centre = { x, 0.0f, 0.0f };
		s.remainingOre = x;
		s.ore = { 0x0400 };
		f.regionMap.sites.push_back( s );
	}
	f.expansions.push_back( { { 20.0f, 0.0f, 0.0f }, -1, 1 } );
	f.idle = { 0x00201234u };
	const std::vector<uint8_t> bytes = Made( Writer( ComputerRecordVersions(), { f } ) );
	ASSERT_TRUE( Read( bytes, bytes.size() ) );
	ComputerPlayer					   *p = g_ComputerOpponentManager.FindAIPlayer( 4 );
	const std::vector<ResourceCluster> &sites = p->GetRegionMap().GetResourceClusters();
	ASSERT_EQ( sites.size(), 3u );
	for ( int32_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( sites[static_cast<size_t>( i )].id, i );
		EXPECT_EQ( sites[static_cast<size_t>( i )].oreRemaining, 10.0f * static_cast<float>( i + 1 ) );
	}
	ASSERT_NE( p->GetRegionMap().FindResourceClusterById( 1 ), nullptr );
	EXPECT_EQ( p->GetRegionMap().FindResourceClusterById( 1 )->centre.x, 20.0f ) << "the expansion's site";
	EXPECT_EQ( p->GetIdleUnitCount(), 0u );
}

TEST_F( ComputerSaveTest, DamagedRecordsAndUnknownVersionsAreRefusedAndLeaveNoManager ) {
	ComputerTaskFields	task;
	ComputerOrderFields order;
	order.owner = 1;
	order.party = 5;
	task.orders.push_back( order );
	const std::vector<uint8_t> good = Made( Writer( ComputerRecordVersions(), { PlayerWithParty( task ) } ) );
	ComputerPlayerFields	   twice = PlayerWithParty( ComputerTaskFields() );
	ComputerPlayerFields	   outside = twice, doubled = twice, orphan = twice, noSlot = twice;
	outside.warParties[0].first = 16;
	doubled.warParties.push_back( doubled.warParties[0] );
	order.party = 6;
	orphan.warParties[0].second.task.orders.push_back( order );
	noSlot.slot = 9;
	const struct {
		const char			*name;
		std::vector<uint8_t> bytes;
		size_t				 cut; // bytes left out at the end
		int32_t				 pathPoint, player, warParty, task, baseManager;
	} cases[] = {
		{ "empty", {}, 0, 1, 8, 4, 2, 2 },
		{ "cut in the player", good, good.size() / 2, 1, 8, 4, 2, 2 },
		{ "one byte short", good, 1, 1, 8, 4, 2, 2 },
		{ "player version 0", good, 0, 1, 0, 4, 2, 2 },
		{ "player version 9", good, 0, 1, 9, 4, 2, 2 },
		{ "war party version 5", good, 0, 1, 8, 5, 2, 2 },
		{ "task version 3", good, 0, 1, 8, 4, 3, 2 },
		{ "base manager version 0", good, 0, 1, 8, 4, 2, 0 },
		{ "path point version 2", good, 0, 2, 8, 4, 2, 2 },
		{ "path point version 0", good, 0, 0, 8, 4, 2, 2 },
		{ "a player slot saved twice", Made( Writer( ComputerRecordVersions(), { twice, twice } ) ), 0, 1, 8, 4, 2, 2 },
		{ "a player slot with no computer player", Made( Writer( ComputerRecordVersions(), { noSlot } ) ), 0, 1, 8, 4, 2, 2 },
		{ "a war party id of 16", Made( Writer( ComputerRecordVersions(), { outside } ) ), 0, 1, 8, 4, 2, 2 },
		{ "a war party id already active", Made( Writer( ComputerRecordVersions(), { doubled } ) ), 0, 1, 8, 4, 2, 2 },
		{ "an order of a missing war party", Made( Writer( ComputerRecordVersions(), { orphan } ) ), 0, 1, 8, 4, 2, 2 },
	};
	for ( const auto &c : cases ) {
		ComputerRecordVersions v;
		v.warParty = c.warParty;
		v.task = c.task;
		v.baseManager = c.baseManager;
		UseVersions( v, c.pathPoint, c.player );
		ASSERT_TRUE( g_ComputerOpponentManager.Init() );
		EXPECT_FALSE( Read( c.bytes, c.bytes.size() - c.cut ) ) << c.name;
		EXPECT_FALSE( g_ComputerOpponentManager.IsInitialised() ) << c.name;
		EXPECT_EQ( g_WarPartyOrderPool.GetFreeCount(), WarPartyRecordPool::NUM_RECORDS ) << c.name;
	}
	UseVersions( ComputerRecordVersions() );
	EXPECT_TRUE( Read( good, good.size() ) );
	// a continuation entry that does not fit the loaded players is refused
	const std::vector<uint8_t> entry = Write( SaveComputerContinuation );
	ASSERT_TRUE( ReadEntry( entry ) );
	std::vector<uint8_t> shortEntry( entry.begin(), entry.end() - 1 );
	EXPECT_FALSE( ReadEntry( shortEntry ) );
	g_ComputerOpponentManager.Kill();
	g_ComputerOpponentManager.Init();
	EXPECT_FALSE( ReadEntry( entry ) ) << "no computer player to continue";
}

// The section carries the game's profile list: a load puts it in place of the local one, so the players'
// profile indices name the profiles they named; a refused section leaves the local list. An index beyond the
// list gives no profile.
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
	ComputerPlayerFields beyond;
	beyond.slot = 2;
	beyond.profile = 5;
	const std::vector<uint8_t> made = Made( Writer( ComputerRecordVersions(), { beyond } ) );
	ASSERT_TRUE( Read( made, made.size() ) );
	EXPECT_EQ( g_ComputerOpponentManager.FindAIPlayer( 2 )->GetProfile(), nullptr );
	g_ComputerProfileList = local;
}

} // namespace
