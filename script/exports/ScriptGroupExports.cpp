/*
 * Keeps numbered groups of unit ids in one global table and gives orders to all members of a
 * group. Live groups fill the front of the table without gaps, and so do the members of each
 * record, so the counts alone say what is valid. A group's id stays with it for life, whereas its
 * index changes when an earlier group is removed. Orders copy the member list first and then call
 * the single-unit exports. The table also feeds the state hash and is written to and read from
 * saved games.
 */
#include <cstring>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "script/BSEvent.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptGroupTable.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

ScriptGroupTable g_ScriptGroups = {};

namespace {

// Fills unused member places. Loops stop at memberCount and do not look for this value.
constexpr uint32_t NO_MEMBER = 0xFFFFFFFFu;

void EmptySlot( ScriptGroupRecord &g ) {
	for ( uint32_t &u : g.units ) {
		u = NO_MEMBER;
	}
	g.memberCount = 0;
	g.id = 0;
}

// The pointer leads into the table itself. ScriptGroupRemove shifts records, so after a removal it
// may show another group.
ScriptGroupRecord *FindGroup( uint32_t groupId, uint32_t *index = nullptr ) {
	ScriptGroupTable &t = g_ScriptGroups;
	for ( uint32_t i = 0; i < t.groupCount; i++ ) {
		if ( t.groups[i].id == groupId ) {
			if ( index != nullptr ) {
				*index = i;
			}
			return &t.groups[i];
		}
	}
	return nullptr;
}

// The members at the start of a command: a waiting member's call may change the table meanwhile.
struct MemberList {
	// Only the first count entries are set; the rest stay uninitialised.
	uint32_t units[ScriptGroupRecord::MAX_MEMBERS];
	uint32_t count = 0;

	// An unknown group leaves count at 0, so every group order on it does nothing.
	explicit MemberList( uint32_t groupId ) {
		if ( const ScriptGroupRecord *g = FindGroup( groupId ) ) {
			count = g->memberCount;
			std::memcpy( units, g->units, count * sizeof( uint32_t ) );
		}
	}
};

} // namespace

// Sets the id counter to 0 as well, while ScriptGroupInitialize sets it to FIRST_COUNTER.
void ResetScriptGroups() {
	std::memset( &g_ScriptGroups, 0, sizeof( g_ScriptGroups ) );
}

void AddScriptGroupsToStateHash( StateHash &hash ) {
	const ScriptGroupTable &t = g_ScriptGroups;
	// A table in its reset state adds nothing, so the hash is the same as if groups did not exist.
	if ( t.groupCount == 0 && t.idCounter == 0 ) {
		return;
	}
	hash.AddU32( t.groupCount );
	hash.AddU32( t.idCounter );
	for ( uint32_t i = 0; i < t.groupCount; i++ ) {
		const ScriptGroupRecord &g = t.groups[i];
		hash.AddU32( g.id );
		hash.AddU32( g.memberCount );
		// Only live members are hashed. What lies in unused places can differ between equal
		// tables, for example 0 after a reset and NO_MEMBER after initialising.
		for ( uint32_t m = 0; m < g.memberCount; m++ ) {
			hash.AddU32( g.units[m] );
		}
	}
}

void BattleScriptInterface::ScriptGroupInitialize() {
	ScriptGroupTable &t = g_ScriptGroups;
	t.idCounter = ScriptGroupTable::FIRST_COUNTER;
	t.groupCount = 0;
	for ( ScriptGroupRecord &g : t.groups ) {
		EmptySlot( g );
	}
}

bool BattleScriptInterface::ScriptGroupCreateGroup( unsigned int &groupId ) {
	ScriptGroupTable &t = g_ScriptGroups;
	if ( t.groupCount >= ScriptGroupTable::MAX_GROUPS ) {
		return false;
	}
	// The counter goes up before it is used, so the first group after initialising gets
	// FIRST_COUNTER + 1. Removing a group does not lower it, so a script holding an old id does
	// not find a newer group under it.
	t.idCounter++;
	ScriptGroupRecord &g = t.groups[t.groupCount++];
	EmptySlot( g );
	g.id = t.idCounter;
	groupId = t.idCounter;
	return true;
}

// No test for duplicates is made: a unit added twice takes two places and is counted twice, and it
// may belong to several groups.
bool BattleScriptInterface::ScriptGroupAddUnit( unsigned int unitId, unsigned int groupId ) {
	ScriptGroupRecord *g = FindGroup( groupId );
	if ( g == nullptr || g->memberCount >= ScriptGroupRecord::MAX_MEMBERS ) {
		return false;
	}
	g->units[g->memberCount++] = unitId;
	return true;
}

// The index holds only until the next removal; the id is the lasting name. On failure the caller's
// variable is left alone.
bool BattleScriptInterface::ScriptGroupFindGroup( unsigned int groupId, unsigned int &groupIndex ) {
	uint32_t index = 0;
	if ( FindGroup( groupId, &index ) == nullptr ) {
		return false;
	}
	groupIndex = index;
	return true;
}

// Groups are searched in table order and members in order within each, so a unit in several groups
// is reported in the one created first.
bool BattleScriptInterface::ScriptGroupFindUnit( unsigned int unitId, unsigned int &groupIndex, unsigned int &memberIndex ) {
	const ScriptGroupTable &t = g_ScriptGroups;
	for ( uint32_t i = 0; i < t.groupCount; i++ ) {
		for ( uint32_t m = 0; m < t.groups[i].memberCount; m++ ) {
			if ( t.groups[i].units[m] == unitId ) {
				groupIndex = i;
				memberIndex = m;
				return true;
			}
		}
	}
	return false;
}

bool BattleScriptInterface::ScriptGroupFindUnitGroup( unsigned int unitId, unsigned int &groupId ) {
	unsigned int group = 0, member = 0;
	if ( !ScriptGroupFindUnit( unitId, group, member ) ) {
		return false;
	}
	groupId = g_ScriptGroups.groups[group].id;
	return true;
}

unsigned int BattleScriptInterface::ScriptGroupGetTotalUnits( unsigned int groupId ) {
	const ScriptGroupRecord *g = FindGroup( groupId );
	return g != nullptr ? g->memberCount : 0;
}

// Killed means that no record has this id. A new group without members is therefore not killed,
// while an id that was never given out is.
bool BattleScriptInterface::ScriptGroupIsGroupKilled( unsigned int groupId ) {
	return FindGroup( groupId ) == nullptr;
}

// The first occurrence goes: the group's last member takes its place; an emptied group is removed.
void BattleScriptInterface::ScriptGroupUnitKilled( unsigned int unitId ) {
	unsigned int group = 0, member = 0;
	if ( unitId == 0 || !ScriptGroupFindUnit( unitId, group, member ) ) {
		return;
	}
	ScriptGroupRecord &g = g_ScriptGroups.groups[group];
	// Lowering the count first makes it the index of the last member. From 5, 8, 9, killing 5
	// leaves 9, 8 and a cleared third place. If the last member itself is killed, it is copied
	// onto itself and then cleared.
	g.memberCount--;
	g.units[member] = g.units[g.memberCount];
	g.units[g.memberCount] = NO_MEMBER;
	if ( g.memberCount == 0 ) {
		// This comes last because the removal shifts records, after which g would refer to a
		// different group.
		ScriptGroupRemove( group );
	}
}

void BattleScriptInterface::ScriptGroupRemove( unsigned int groupIndex ) {
	ScriptGroupTable &t = g_ScriptGroups;
	if ( groupIndex >= t.groupCount ) {
		return;
	}
	// Shifting keeps the groups in creation order. With four groups, removing index 1 moves 2 to 1
	// and 3 to 2; the old last place then holds a duplicate, which is emptied below.
	for ( uint32_t i = groupIndex + 1; i < t.groupCount; i++ ) {
		t.groups[i - 1] = t.groups[i];
	}
	t.groupCount--;
	EmptySlot( t.groups[t.groupCount] );
}

void BattleScriptInterface::ScriptGroupRemoveGroup( unsigned int groupId ) {
	uint32_t index = 0;
	if ( FindGroup( groupId, &index ) != nullptr ) {
		ScriptGroupRemove( index );
	}
}

void BattleScriptInterface::ScriptGroupAttackPlayer( unsigned int groupId, unsigned int player ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		// The list is fixed before the first order: a unit that joins during the loop gets none,
		// and one that leaves still gets its own.
		UnitAttackPlayerUnit( members.units[i], player, false );
	}
}

void BattleScriptInterface::ScriptGroupAttackBuilding( unsigned int groupId, unsigned int buildingId ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		UnitAttackBuilding( members.units[i], buildingId, false );
	}
}

// With wait, each member's move waits for that member before the next is ordered.
void BattleScriptInterface::ScriptGroupMoveToWaypoint( unsigned int groupId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		UnitMoveWaypoint( members.units[i], waypoint, run, wait, queue, noEngage );
	}
}

void BattleScriptInterface::ScriptGroupGuard( unsigned int groupId ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		UnitStandGuard( members.units[i], false, false );
	}
}

void BattleScriptInterface::ScriptGroupGuardBuilding( unsigned int groupId, unsigned int buildingId ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		UnitGuardBuilding( members.units[i], buildingId, false, false );
	}
}

// As the single-unit hide without the fading state: a member that can act and stands in the world leaves it at
// once; shown again, a member hidden by a script comes back.
void BattleScriptInterface::ScriptGroupHideUnits( unsigned int groupId, bool hide ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		// A member that cannot act is passed over, and the rest of the group is still handled.
		Unit *u = ScriptActingUnit( members.units[i] );
		if ( u == nullptr ) {
			continue;
		}
		// The hidden test applies only to showing, so a unit out of the world for some other
		// reason is not brought back by this call.
		if ( hide ) {
			g_UnitManager.HideUnit( u, UnitManagerClass::HIDE_AT_ONCE );
		} else if ( UnitManagerClass::IsScriptHidden( u ) ) {
			g_UnitManager.UnhideUnit( u );
		}
	}
}

// One near-waypoint record per member: words unit, waypoint, radius.
void BattleScriptInterface::ScriptGroupRegisterGroupNearWaypoint( unsigned int groupId, unsigned int waypoint, unsigned int radius ) {
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		ScriptEvent *e = new ScriptEvent;
		// The parameter buffer is global and shared, so each member's record starts by resetting
		// it, and SetParams must follow the words it is to use.
		g_ScriptEventParams.ResetWrite();
		g_ScriptEventParams.PutWord( members.units[i] );
		g_ScriptEventParams.PutWord( waypoint );
		g_ScriptEventParams.PutWord( radius );
		e->SetParams( BSE_UNIT_NEAR_WAYPOINT );
		AppendEvent( e );
	}
}

// Every member counted at the start is deleted and reported killed, in member order.
void BattleScriptInterface::ScriptGroupDeleteAllUnitsInGroup( unsigned int groupId ) {
	// The copy is essential here. Reading the live group 5, 8, 9 by index would remove 5, move 9
	// to the front, and go on with 8 at index 1, never reaching 9.
	const MemberList members( groupId );
	for ( uint32_t i = 0; i < members.count; i++ ) {
		UnitDelete( members.units[i] );
		ScriptGroupUnitKilled( members.units[i] );
	}
}

// The order of the words must match LoadScriptGroups: version, group count and id counter, then
// for each group its member count, members and id. A group of three takes five words, 20 bytes.
bool BattleScriptInterface::SaveScriptGroups( Q_File &file ) const {
	const ScriptGroupTable &t = g_ScriptGroups;
	Q_ByteWriter			out( file );
	out.WriteU32( ScriptGroupTable::SAVE_VERSION );
	out.WriteU32( t.groupCount );
	out.WriteU32( t.idCounter );
	for ( uint32_t i = 0; i < t.groupCount; i++ ) {
		const ScriptGroupRecord &g = t.groups[i];
		out.WriteU32( g.memberCount );
		out.WriteU32Array( g.units, g.memberCount );
		out.WriteU32( g.id );
	}
	// Flushing first lets IsOk also reflect errors that appear only when buffered data is written
	// out.
	return out.Flush() && out.IsOk();
}

/*
================
BattleScriptInterface::LoadScriptGroups

Groups past 32 and members past 64 are read and dropped. The table is read
whole before it is taken: a refused block leaves it as it was. Games saved
before the groups were kept hold a single word 0 here: no groups.
================
*/
bool BattleScriptInterface::LoadScriptGroups( Q_File &file ) {
	Q_ByteReader	 in( file );
	ScriptGroupTable read;
	std::memcpy( &read, &g_ScriptGroups, sizeof( read ) );
	uint32_t version = 0, count = 0;
	if ( !in.ReadU32( version ) ) {
		return false;
	}
	if ( version == 0 ) {
		ResetScriptGroups();
		return true;
	}
	// The 8 matches the smallest group on file, a member count and an id of four bytes each; the 4
	// passed for members below matches one unit id.
	if ( version != ScriptGroupTable::SAVE_VERSION || !in.ReadCount( count, 8 ) || !in.ReadU32( read.idCounter ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		ScriptGroupRecord g;
		EmptySlot( g );
		uint32_t n = 0;
		if ( !in.ReadCount( n, 4 ) ) {
			return false;
		}
		const uint32_t kept = n > ScriptGroupRecord::MAX_MEMBERS ? ScriptGroupRecord::MAX_MEMBERS : n;
		// Surplus members must be skipped to reach the id behind them: 70 members keep 64 and skip
		// 6 times 4, or 24 bytes. The cast makes the product 64 bits wide, so it cannot wrap.
		if ( !in.ReadU32Array( g.units, kept ) || !in.Skip( static_cast<uint64_t>( n - kept ) * 4 ) || !in.ReadU32( g.id ) ) {
			return false;
		}
		g.memberCount = kept;
		// Surplus groups are still parsed, so the file position ends behind the whole block and
		// later data is read from the right place.
		if ( i < ScriptGroupTable::MAX_GROUPS ) {
			read.groups[i] = g;
		}
	}
	read.groupCount = count > ScriptGroupTable::MAX_GROUPS ? ScriptGroupTable::MAX_GROUPS : count;
	// The local table began as a copy of the live one, so places past the loaded groups may still
	// hold old groups and have to be emptied.
	for ( uint32_t i = read.groupCount; i < ScriptGroupTable::MAX_GROUPS; i++ ) {
		EmptySlot( read.groups[i] );
	}
	std::memcpy( &g_ScriptGroups, &read, sizeof( read ) );
	return true;
}
