// The game-wide script-group table: ids, slots, members, removal, and its saved block with the truncations
// and the refusals.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptGroupTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The table is global and not part of the interface object, so it is reset on both sides of a
// test. Resetting sets the id counter to 0 as at program start, while initialising prepares it so
// that the first group gets id 1001; tests that create groups rely on the second.
class ScriptGroupsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ResetScriptGroups();
		s.ScriptGroupInitialize();
	}
	void TearDown() override { ResetScriptGroups(); }

	uint32_t Create() {
		unsigned int id = 0;
		// An EXPECT, because ASSERT cannot be used in a function that returns a value.
		EXPECT_TRUE( s.ScriptGroupCreateGroup( id ) );
		return id;
	}
	// Gives the ids in slot order, which shows both which groups remain and where they moved.
	std::vector<uint32_t> Ids() const {
		std::vector<uint32_t> ids;
		for ( uint32_t i = 0; i < g_ScriptGroups.groupCount; i++ ) {
			ids.push_back( g_ScriptGroups.groups[i].id );
		}
		return ids;
	}
	Bytes Save() {
		char path[64];
		// The process id in the name keeps parallel test processes from writing the same file.
		std::snprintf( path, sizeof( path ), "script_groups_%d.bin", static_cast<int>( getpid() ) );
		Q_String name;
		name.AssignNarrow( path );
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( name ) );
		EXPECT_TRUE( s.SaveScriptGroups( file ) );
		// The file has to be closed before it is read back through the stream, so that all bytes
		// are on disk.
		EXPECT_TRUE( file.Close() );
		std::ifstream in( path, std::ios::binary );
		Bytes		  b( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( path );
		return b;
	}
	// False can come from opening the block or from loading it. Callers that expect a refusal,
	// such as the one with an empty block, do not tell the two apart.
	bool Load( const Bytes &b ) {
		Q_File file;
		return file.OpenMemory( b.data(), static_cast<unsigned int>( b.size() ), false ) && s.LoadScriptGroups( file );
	}
	// Writes the low byte first, which is the byte order of the saved block.
	static void Put( Bytes &b, uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			b.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
		}
	}

	BattleScriptInterface s;
};

// Fills the table to its limit of 32 groups. Ids count upwards and are not reused: removing 1032
// frees slot 31, and the next group takes that slot as 1033 without the two old members.
TEST_F( ScriptGroupsTest, IdsSlotsAndMembers ) {
	std::vector<uint32_t> ids;
	for ( int i = 0; i < 32; i++ ) {
		ids.push_back( Create() );
	}
	EXPECT_EQ( ids.front(), 1001u );
	EXPECT_EQ( ids.back(), 1032u );
	// A preset value shows that a failed creation leaves the output alone.
	unsigned int untouched = 77;
	EXPECT_FALSE( s.ScriptGroupCreateGroup( untouched ) ) << "the 33rd";
	EXPECT_EQ( untouched, 77u );

	// a removed group with members leaves a slot that a new group takes empty, with a new id
	ASSERT_TRUE( s.ScriptGroupAddUnit( 0x10005, 1032 ) );
	ASSERT_TRUE( s.ScriptGroupAddUnit( 0x10006, 1032 ) );
	s.ScriptGroupRemoveGroup( 1032 );
	EXPECT_TRUE( s.ScriptGroupIsGroupKilled( 1032 ) );
	const uint32_t fresh = Create();
	EXPECT_EQ( fresh, 1033u );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( fresh ), 0u );
	unsigned int slot = 0;
	ASSERT_TRUE( s.ScriptGroupFindGroup( fresh, slot ) );
	EXPECT_EQ( slot, 31u );

	// 64 members, then refused; unknown groups refused
	for ( uint32_t i = 0; i < 64; i++ ) {
		// The ids differ, so the 65th is turned down because the group is full and not because it
		// is a duplicate.
		ASSERT_TRUE( s.ScriptGroupAddUnit( 0x20000 + i, 1001 ) ) << i;
	}
	EXPECT_FALSE( s.ScriptGroupAddUnit( 0x30000, 1001 ) );
	EXPECT_FALSE( s.ScriptGroupAddUnit( 0x30000, 999 ) );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( 1001 ), 64u );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( 999 ), 0u );
}

TEST_F( ScriptGroupsTest, FindingAndKillingMembers ) {
	const uint32_t a = Create(), b = Create();
	for ( uint32_t u : { 11u, 12u, 13u } ) {
		s.ScriptGroupAddUnit( u, a );
	}
	s.ScriptGroupAddUnit( 12, b ); // the same unit in two groups
	// Starts at 9, since the expected results include 0 and an output that was never written would
	// otherwise look right.
	unsigned int group = 9, member = 9, id = 0;
	// Unit 12 is in both groups, and the search returns the first one in slot order, group 0 at
	// member 1.
	ASSERT_TRUE( s.ScriptGroupFindUnit( 12, group, member ) );
	EXPECT_EQ( group, 0u );
	EXPECT_EQ( member, 1u );
	ASSERT_TRUE( s.ScriptGroupFindUnitGroup( 12, id ) );
	EXPECT_EQ( id, a );
	EXPECT_FALSE( s.ScriptGroupFindUnit( 14, group, member ) );

	// the first occurrence goes and the last member takes its place
	s.ScriptGroupUnitKilled( 11 );
	// The members 11, 12, 13 become 13, 12. Member order is therefore not kept, and indices held
	// from before a kill may point to another unit.
	EXPECT_EQ( g_ScriptGroups.groups[0].units[0], 13u );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( a ), 2u );
	s.ScriptGroupUnitKilled( 0 );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( a ), 2u ) << "id 0 is ignored";
	s.ScriptGroupUnitKilled( 12 );
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( b ), 1u ) << "only the first occurrence";
	// The call before took 12 out of the first group only, so this one reaches the second group,
	// whose sole member it is.
	s.ScriptGroupUnitKilled( 12 );
	EXPECT_TRUE( s.ScriptGroupIsGroupKilled( b ) ) << "the last member killed removes the group";
	s.ScriptGroupUnitKilled( 13 );
	EXPECT_TRUE( s.ScriptGroupIsGroupKilled( a ) );
	EXPECT_EQ( g_ScriptGroups.groupCount, 0u );
}

TEST_F( ScriptGroupsTest, RemovingBySlotMovesTheLaterGroupsDown ) {
	const uint32_t a = Create(), b = Create(), c = Create();
	s.ScriptGroupAddUnit( 5, c );
	// Three groups occupy slots 0 to 2, so 3 is the first slot past the end.
	s.ScriptGroupRemove( 3 );
	EXPECT_EQ( Ids(), ( std::vector<uint32_t>{ a, b, c } ) ) << "a slot past the count is ignored";
	s.ScriptGroupRemove( 0 );
	EXPECT_EQ( Ids(), ( std::vector<uint32_t>{ b, c } ) );
	// The members move together with their group, which now sits one slot lower.
	EXPECT_EQ( s.ScriptGroupGetTotalUnits( c ), 1u );
	EXPECT_EQ( g_ScriptGroups.groups[2].memberCount, 0u ) << "the freed slot is emptied";
	// Unused member entries hold 0xFFFFFFFF, also after a slot has been vacated.
	EXPECT_EQ( g_ScriptGroups.groups[2].units[0], 0xFFFFFFFFu );
}

TEST_F( ScriptGroupsTest, SavedBlockRoundTripsAndTruncates ) {
	const uint32_t a = Create(), b = Create();
	s.ScriptGroupAddUnit( 0x10001, a );
	s.ScriptGroupAddUnit( 0x10002, a );
	s.ScriptGroupAddUnit( 0x10003, b );
	const Bytes saved = Save();
	// Counted in words of 4 bytes: version, group count and id counter, then for each group its
	// member count, members and id. That is 3 + 4 + 3 = 10 words, or 40 bytes.
	EXPECT_EQ( saved.size(), 4u * ( 3 + ( 1 + 2 + 1 ) + ( 1 + 1 + 1 ) ) );
	StateHash before;
	AddScriptGroupsToStateHash( before );
	// Empties the table, so the equal hash afterwards must come from what was loaded.
	s.ScriptGroupInitialize();
	ASSERT_TRUE( Load( saved ) );
	StateHash after;
	AddScriptGroupsToStateHash( after );
	EXPECT_EQ( before.Get(), after.Get() );
	EXPECT_EQ( Save(), saved );

	// 40 groups, the second of 70 members: 32 groups and 64 members kept
	Bytes big;
	// Version 1, then 40 groups, then an id counter of 2000, which is independent of the ids in
	// the groups.
	Put( big, 1 );
	Put( big, 40 );
	Put( big, 2000 );
	for ( uint32_t g = 0; g < 40; g++ ) {
		const uint32_t n = g == 1 ? 70 : 1;
		Put( big, n );
		for ( uint32_t m = 0; m < n; m++ ) {
			Put( big, 0x40000 + m );
		}
		// The id comes after the members. A loader that stopped reading after 64 of the 70 members
		// would take the 65th, 0x40040, for the id instead of 1501.
		Put( big, 1500 + g );
	}
	ASSERT_TRUE( Load( big ) );
	EXPECT_EQ( g_ScriptGroups.groupCount, 32u );
	EXPECT_EQ( g_ScriptGroups.idCounter, 2000u );
	EXPECT_EQ( g_ScriptGroups.groups[1].memberCount, 64u );
	EXPECT_EQ( g_ScriptGroups.groups[1].units[63], 0x40000u + 63 );
	EXPECT_EQ( g_ScriptGroups.groups[1].id, 1501u ) << "the dropped members are read past";
	EXPECT_EQ( g_ScriptGroups.groups[31].id, 1531u );
	unsigned int next = 0;
	// The 32 groups that were kept fill the table, so no further one can be created.
	EXPECT_FALSE( s.ScriptGroupCreateGroup( next ) );
}

// The good block is six words long: version, group count, id counter, member count, the unit 7 and
// the group id. The damaged copies below change single bytes of it.
TEST_F( ScriptGroupsTest, ABadBlockIsRefusedAndLeavesTheTable ) {
	const uint32_t a = Create();
	s.ScriptGroupAddUnit( 7, a );
	const Bytes good = Save();
	Bytes		version2 = good;
	version2[0] = 2;
	Bytes hugeCount = good;
	// Turns the group count from 1 into 65535, far more than the remaining bytes can hold.
	hugeCount[4] = 0xFF;
	hugeCount[5] = 0xFF;
	Bytes hugeMembers = good;
	// Byte 15 is the top byte of the first member count, which becomes 0x7F000001.
	hugeMembers[12 + 3] = 0x7F;
	const struct {
		const char *what;
		Bytes		bytes;
	} cases[] = {
		{ "version 2", version2 },
		{ "short by one byte", Bytes( good.begin(), good.end() - 1 ) },
		{ "only the version", Bytes( good.begin(), good.begin() + 4 ) },
		{ "a group count beyond the block", hugeCount },
		{ "a member count beyond the block", hugeMembers },
		{ "empty", Bytes() },
	};
	for ( const auto &c : cases ) {
		// The table is rebuilt for each case with unit 99 instead of 7. Group count and id counter
		// match those of the good block, so the unit is what reveals a block that was partly
		// applied before the refusal.
		s.ScriptGroupInitialize();
		const uint32_t other = Create();
		s.ScriptGroupAddUnit( 99, other );
		EXPECT_FALSE( Load( c.bytes ) ) << c.what;
		EXPECT_EQ( g_ScriptGroups.groupCount, 1u ) << c.what;
		EXPECT_EQ( g_ScriptGroups.groups[0].units[0], 99u ) << c.what;
		EXPECT_EQ( g_ScriptGroups.idCounter, 1001u ) << c.what;
	}
}

// Games saved before the groups were kept end the interface block with one word 0: they load with no groups.
TEST_F( ScriptGroupsTest, TheOldEmptyWordLoadsAsNoGroups ) {
	s.ScriptGroupAddUnit( 7, Create() );
	// A lone word 0 is accepted, whereas the version word 1 with nothing after it is refused in
	// the test above.
	ASSERT_TRUE( Load( Bytes( 4, 0 ) ) );
	EXPECT_EQ( g_ScriptGroups.groupCount, 0u );
	EXPECT_EQ( g_ScriptGroups.idCounter, 0u ) << "as at program start, as such a game left it";
}

TEST_F( ScriptGroupsTest, NearWaypointRegistersOneRecordPerMember ) {
	const uint32_t a = Create();
	s.ScriptGroupAddUnit( 0x10001, a );
	s.ScriptGroupAddUnit( 0x10002, a );
	s.ScriptGroupRegisterGroupNearWaypoint( a, 3, 12 );
	// An unknown group registers nothing, which is why two records are expected and not more.
	s.ScriptGroupRegisterGroupNearWaypoint( 4242, 3, 12 );
	ASSERT_EQ( s.GetEvents().size(), 2u );
	for ( size_t i = 0; i < 2; i++ ) {
		const ScriptEvent *e = s.GetEvents()[i];
		EXPECT_EQ( e->GetType(), static_cast<uint32_t>( BSE_UNIT_NEAR_WAYPOINT ) );
		ASSERT_EQ( e->GetSize(), 12u );
		// The block holds the unit, the waypoint argument 3 and the last argument 12, one word
		// each. Copying it out avoids reading raw bytes through a pointer of another type.
		uint32_t w[3];
		std::memcpy( w, e->GetBlock(), sizeof( w ) );
		EXPECT_EQ( w[0], 0x10001u + i );
		EXPECT_EQ( w[1], 3u );
		EXPECT_EQ( w[2], 12u );
	}
}

TEST_F( ScriptGroupsTest, ATableAsAtProgramStartAddsNothingToTheHash ) {
	// Undoes the initialisation done by SetUp, since the state under test is the one before it.
	ResetScriptGroups();
	StateHash empty, reset;
	AddScriptGroupsToStateHash( reset );
	EXPECT_EQ( empty.Get(), reset.Get() );
	s.ScriptGroupInitialize();
	StateHash initialised;
	AddScriptGroupsToStateHash( initialised );
	// Initialising alone changes the hash although there are no groups yet, so two runs agree only
	// if both have initialised the table or neither has.
	EXPECT_NE( initialised.Get(), empty.Get() );
}

} // namespace
