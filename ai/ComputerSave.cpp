#include "ai/ComputerSave.h"

#include <algorithm>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerProfileList.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyManager.h"
#include "ai/warparty/WarPartyOrders.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteVector.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

/*
The section, in order (all words little-endian; a node is named by its index over the region map's nodes, the
regions first, -1 for none; a war party by its id 0-15 in its owner's manager; a record by its pool index):

	version 2 (1 is read too: no profile list, and a player's hero choice is its hero type alone), the profile
	list (ComputerProfileList::SaveState without version words), initialised byte (0: nothing follows)
	manager: next slot, last slot time, tally due byte, tally time, six weights
	pool: active count, per active player its pool index and player slot; free count, pool indices
	per active player (in active order):
		profile index, has-profile byte, the eleven values, the ten switch bytes, three training words,
		start and base position, base region, base level region, expansion sites (position, word, cluster,
		node), attack plan (five words), reserved word, front node, threat node, budget (four words), the three
		latches, hero choice (hero type, four gear types, cost; version 1 the hero type alone), think flag, the notice record (eight words), requests (kind, type, site,
		position, reason, two extras, priority), idle units (handle words), defenders (handle words)
		region map: node count of regions and of cells (must equal the rebuild's), per node both tallies
		and the threat, bucket count, size and current bucket, each bucket's region indices, the started byte,
		the sorted regions, previous and current threat clusters (centre, total, nodes), resource clusters
		(id, centre, node, counts, totals, remaining, ore and food handle words), places (object, building,
		owner, kind)
		base manager: three targets, available workers, warpost units (handle words)
		build planner: the obstacle memory, the lacked-builder byte
		war parties: launched count, active ids, free ids, then per party 0-15 its owner byte, launched,
		disbanded, creation time, deadline, plan, mission (purpose, kind, state, target and staging nodes,
		targets), the queue (bound byte, launch time, active word, order and task record indices, patrol
		points, current patrol point), unit requests, leader, parent id, sub-party ids, launch record,
		attack focus list, route, fill ratio, patience
	per record pool (orders, then tasks): free count and indices, bound count and per bound record its index,
	player slot, party id, kind, three flag bytes, issue time, started byte, four parameter words
	the computer opponent's generator (Q_Random::WriteState)
*/

class ComputerSave {
public:
	static bool Write( Q_ByteWriter &out );
	static bool Read( Q_ByteReader &in );

private:
	static void WritePlayer( Q_ByteWriter &out, const ComputerPlayer &p );
	static bool ReadPlayer( Q_ByteReader &in, ComputerPlayer &p );
	static void WriteRegionMap( Q_ByteWriter &out, const RegionMap &m );
	static bool ReadRegionMap( Q_ByteReader &in, RegionMap &m );
	static void WriteWarParties( Q_ByteWriter &out, const WarPartyManager &m );
	static bool ReadWarParties( Q_ByteReader &in, WarPartyManager &m );
	static void WritePool( Q_ByteWriter &out, const WarPartyRecordPool &pool );
	static bool ReadPool( Q_ByteReader &in, WarPartyRecordPool &pool );
	static bool ReadQueues( const std::vector<std::vector<int32_t>> &orders, const std::vector<std::vector<int32_t>> &tasks );
};

namespace {

constexpr uint32_t NO_WORD = 0xFFFFFFFFu;

// The list a section's players take their profile names from while it is read: the section's own.
const ComputerProfileList *s_LoadedProfiles = &g_ComputerProfileList;

int32_t NodeIndex( const RegionNode *n ) {
	return n != nullptr ? n->index : -1;
}

void WriteWords( Q_ByteWriter &out, const std::vector<uint32_t> &list ) {
	out.WriteU32( static_cast<uint32_t>( list.size() ) );
	for ( uint32_t w : list ) {
		out.WriteU32( w );
	}
}

bool ReadWords( Q_ByteReader &in, std::vector<uint32_t> &list ) {
	uint32_t count = 0;
	if ( !in.ReadCount( count, 4 ) ) {
		return false;
	}
	list.resize( count );
	return count == 0 || in.ReadU32Array( list.data(), count );
}

void WriteUnits( Q_ByteWriter &out, const std::vector<Unit *> &list ) {
	out.WriteU32( static_cast<uint32_t>( list.size() ) );
	for ( const Unit *u : list ) {
		out.WriteU32( u != nullptr ? u->GetHandleWord() : NO_WORD );
	}
}

// Handles that name no unit of the game now are left out, never kept as nulls.
bool ReadUnits( Q_ByteReader &in, std::vector<Unit *> &list ) {
	std::vector<uint32_t> words;
	if ( !ReadWords( in, words ) ) {
		return false;
	}
	list.clear();
	for ( uint32_t w : words ) {
		Unit *u = w != NO_WORD && g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( w ) : nullptr;
		if ( u != nullptr && !u->IsReleased() ) {
			list.push_back( u );
		}
	}
	return true;
}

void WriteTally( Q_ByteWriter &out, const ComputerTally &t ) {
	out.WriteFloat( t.attack );
	out.WriteFloat( t.defence );
	out.WriteS32( t.units );
	out.WriteS32( t.buildings );
	out.WriteS32( t.healers );
	out.WriteS32( t.hidden );
	out.WriteS32( t.weaponFlag );
	out.WriteS32( t.knockBackImmune );
	out.WriteS32( t.workers );
}

bool ReadTally( Q_ByteReader &in, ComputerTally &t ) {
	return in.ReadFloat( t.attack ) && in.ReadFloat( t.defence ) && in.ReadS32( t.units ) && in.ReadS32( t.buildings ) &&
		   in.ReadS32( t.healers ) && in.ReadS32( t.hidden ) && in.ReadS32( t.weaponFlag ) && in.ReadS32( t.knockBackImmune ) &&
		   in.ReadS32( t.workers );
}

// A node of the map by its saved index: -1 is none, any other index must name a node.
bool ReadNode( Q_ByteReader &in, RegionMap &m, RegionNode *&out ) {
	int32_t index = 0;
	if ( !in.ReadS32( index ) ) {
		return false;
	}
	out = index == -1 ? nullptr : m.GetNodeByIndex( index );
	return index == -1 || out != nullptr;
}

void WriteClusters( Q_ByteWriter &out, const std::vector<ThreatCluster> &list ) {
	out.WriteU32( static_cast<uint32_t>( list.size() ) );
	for ( const ThreatCluster &c : list ) {
		WriteVector( out, c.centre );
		out.WriteFloat( c.total );
		out.WriteU32( static_cast<uint32_t>( c.nodes.size() ) );
		for ( const RegionNode *n : c.nodes ) {
			out.WriteS32( NodeIndex( n ) );
		}
	}
}

bool ReadClusters( Q_ByteReader &in, RegionMap &m, std::vector<ThreatCluster> &list ) {
	uint32_t count = 0;
	if ( !in.ReadCount( count, 24 ) ) {
		return false;
	}
	list.assign( count, ThreatCluster() );
	for ( ThreatCluster &c : list ) {
		uint32_t nodes = 0;
		if ( !ReadVector( in, c.centre ) || !in.ReadFloat( c.total ) || !in.ReadCount( nodes, 4 ) ) {
			return false;
		}
		c.nodes.resize( nodes );
		for ( RegionNode *&n : c.nodes ) {
			if ( !ReadNode( in, m, n ) || n == nullptr ) {
				return false;
			}
		}
	}
	return true;
}

// A war party of the manager by id; -1 is none.
bool ReadPartyId( Q_ByteReader &in, WarPartyManager &m, WarParty *&out ) {
	int32_t id = 0;
	if ( !in.ReadS32( id ) ) {
		return false;
	}
	out = id == -1 ? nullptr : m.GetWarPartyAt( static_cast<uint32_t>( id ) );
	return id == -1 || out != nullptr;
}

} // namespace

// ---- the player ----

void ComputerSave::WritePlayer( Q_ByteWriter &out, const ComputerPlayer &p ) {
	out.WriteS32( p.profileIndex );
	out.WriteBool( p.hasProfile );
	out.WriteFloatArray( p.profile.values, NUM_PROFILE_VALUES );
	out.WriteBytes( p.switches, sizeof( p.switches ) );
	out.WriteU32Array( p.trainable, sizeof( p.trainable ) / 4 );
	WriteVector( out, p.startPosition );
	WriteVector( out, p.basePosition );
	out.WriteS32( NodeIndex( p.baseRegionRecord ) );
	out.WriteS32( NodeIndex( p.baseLevelRegion ) );
	out.WriteU32( static_cast<uint32_t>( p.expansionSites.size() ) );
	for ( const ExpansionSite &s : p.expansionSites ) {
		WriteVector( out, s.position );
		out.WriteS32( s.word );
		out.WriteS32( s.clusterId );
		out.WriteS32( NodeIndex( s.region ) );
	}
	const AttackPlan &a = p.attackPlan;
	for ( int32_t w : { a.state, a.targetPlayer, a.word2, a.word3, a.siteId } ) {
		out.WriteS32( w );
	}
	out.WriteU32( p.reserved );
	out.WriteS32( NodeIndex( p.frontNode ) );
	out.WriteS32( NodeIndex( p.currentThreatNode ) );
	for ( int32_t w : { p.budget.food, p.budget.ore, p.budget.powerLevels, p.budget.freePopulation } ) {
		out.WriteS32( w );
	}
	out.WriteBool( p.oreExhausted );
	out.WriteBool( p.foodExhausted );
	out.WriteBool( p.armageddonActive );
	out.WriteS32( p.heroChoice.heroType );
	for ( int32_t g : p.heroChoice.gear ) {
		out.WriteS32( g );
	}
	out.WriteS32( p.heroChoice.cost );
	out.WriteBool( p.hasThought );
	const ComputerPlayer::Record &r = p.record;
	for ( uint32_t w : { r.thinks, r.lastThink, r.newThreats, r.threatMoves, r.attackNotices, r.allyNotices, r.orderNotices, r.arrivalNotices } ) {
		out.WriteU32( w );
	}
	out.WriteU32( static_cast<uint32_t>( p.requests.size() ) );
	for ( const ProductionRequest &q : p.requests ) {
		out.WriteS32( q.kind );
		out.WriteS32( q.type );
		out.WriteS32( q.site );
		WriteVector( out, q.position );
		out.WriteS32( q.reason );
		out.WriteS32( q.extra1 );
		out.WriteS32( q.extra2 );
		out.WriteFloat( q.priority );
	}
	WriteUnits( out, p.idleUnits );
	WriteUnits( out, p.defence.defenders );

	WriteRegionMap( out, p.regionMap );

	const AIBaseManager &b = p.baseManager;
	out.WriteU32( b.oreTarget );
	out.WriteU32( b.foodTarget );
	out.WriteU32( b.reserve );
	WriteWords( out, b.availableWorkers );
	WriteWords( out, b.warpostUnits );

	const ComputerObstacles &o = p.buildPlanner.obstacles;
	out.WriteBool( o.corruption );
	WriteVector( out, o.corruptionPosition );
	out.WriteFloat( o.corruptionRotation );
	out.WriteBool( o.buildArea );
	WriteVector( out, o.buildAreaPosition );
	out.WriteFloat( o.buildAreaRotation );
	out.WriteBool( p.buildPlanner.lackedBuilder );

	WriteWarParties( out, p.warParties );
}

namespace {
// The version of the section being read.
uint32_t s_ReadVersion = COMPUTER_SECTION_VERSION;
} // namespace

bool ComputerSave::ReadPlayer( Q_ByteReader &in, ComputerPlayer &p ) {
	uint8_t has = 0;
	if ( !in.ReadS32( p.profileIndex ) || !in.ReadU8( has ) || has > 1 || !in.ReadFloatArray( p.profile.values, NUM_PROFILE_VALUES ) ||
		 !in.ReadBytes( p.switches, sizeof( p.switches ) ) || !in.ReadU32Array( p.trainable, sizeof( p.trainable ) / 4 ) ||
		 !ReadVector( in, p.startPosition ) || !ReadVector( in, p.basePosition ) ) {
		return false;
	}
	p.hasProfile = has != 0;
	if ( const ComputerProfile *listed = p.hasProfile ? s_LoadedProfiles->GetProfile( p.profileIndex ) : nullptr ) {
		p.profile.name = listed->name; // the name only; the values are the saved copy's
	}
	RegionMap &m = p.regionMap;
	// the map's nodes are needed now; the map itself is read below, after the records that name its nodes
	uint32_t   sites = 0;
	if ( !ReadNode( in, m, p.baseRegionRecord ) || !ReadNode( in, m, p.baseLevelRegion ) || !in.ReadCount( sites, 28 ) ) {
		return false;
	}
	p.expansionSites.assign( sites, ExpansionSite() );
	for ( ExpansionSite &s : p.expansionSites ) {
		if ( !ReadVector( in, s.position ) || !in.ReadS32( s.word ) || !in.ReadS32( s.clusterId ) || !ReadNode( in, m, s.region ) ) {
			return false;
		}
	}
	AttackPlan &a = p.attackPlan;
	if ( !in.ReadS32( a.state ) || !in.ReadS32( a.targetPlayer ) || !in.ReadS32( a.word2 ) || !in.ReadS32( a.word3 ) ||
		 !in.ReadS32( a.siteId ) || !in.ReadU32( p.reserved ) || !ReadNode( in, m, p.frontNode ) || !ReadNode( in, m, p.currentThreatNode ) ||
		 !in.ReadS32( p.budget.food ) || !in.ReadS32( p.budget.ore ) || !in.ReadS32( p.budget.powerLevels ) ||
		 !in.ReadS32( p.budget.freePopulation ) || !in.ReadBool( p.oreExhausted ) || !in.ReadBool( p.foodExhausted ) ||
		 !in.ReadBool( p.armageddonActive ) || !in.ReadS32( p.heroChoice.heroType ) ) {
		return false;
	}
	// Version 1 kept the hero type alone.
	if ( s_ReadVersion >= 2 ) {
		for ( int32_t &g : p.heroChoice.gear ) {
			if ( !in.ReadS32( g ) ) {
				return false;
			}
		}
		if ( !in.ReadS32( p.heroChoice.cost ) ) {
			return false;
		}
	}
	if ( !in.ReadBool( p.hasThought ) ) {
		return false;
	}
	ComputerPlayer::Record &r = p.record;
	for ( uint32_t *w : { &r.thinks, &r.lastThink, &r.newThreats, &r.threatMoves, &r.attackNotices, &r.allyNotices, &r.orderNotices,
						  &r.arrivalNotices } ) {
		if ( !in.ReadU32( *w ) ) {
			return false;
		}
	}
	uint32_t requests = 0;
	if ( !in.ReadCountMax( requests, ComputerPlayer::MAX_REQUESTS, 44 ) ) {
		return false;
	}
	p.requests.assign( requests, ProductionRequest() );
	for ( ProductionRequest &q : p.requests ) {
		if ( !in.ReadS32( q.kind ) || !in.ReadS32( q.type ) || !in.ReadS32( q.site ) || !ReadVector( in, q.position ) ||
			 !in.ReadS32( q.reason ) || !in.ReadS32( q.extra1 ) || !in.ReadS32( q.extra2 ) || !in.ReadFloat( q.priority ) ) {
			return false;
		}
	}
	if ( !ReadUnits( in, p.idleUnits ) || !ReadUnits( in, p.defence.defenders ) || !ReadRegionMap( in, m ) ) {
		return false;
	}

	AIBaseManager &b = p.baseManager;
	if ( !in.ReadU32( b.oreTarget ) || !in.ReadU32( b.foodTarget ) || !in.ReadU32( b.reserve ) || !ReadWords( in, b.availableWorkers ) ||
		 !ReadWords( in, b.warpostUnits ) ) {
		return false;
	}
	ComputerObstacles &o = p.buildPlanner.obstacles;
	if ( !in.ReadBool( o.corruption ) || !ReadVector( in, o.corruptionPosition ) || !in.ReadFloat( o.corruptionRotation ) ||
		 !in.ReadBool( o.buildArea ) || !ReadVector( in, o.buildAreaPosition ) || !in.ReadFloat( o.buildAreaRotation ) ||
		 !in.ReadBool( p.buildPlanner.lackedBuilder ) ) {
		return false;
	}
	return ReadWarParties( in, p.warParties );
}

// ---- the region map ----

void ComputerSave::WriteRegionMap( Q_ByteWriter &out, const RegionMap &m ) {
	out.WriteU32( static_cast<uint32_t>( m.regions.size() ) );
	out.WriteU32( static_cast<uint32_t>( m.cells.size() ) );
	for ( const std::vector<RegionNode> *list : { &m.regions, &m.cells } ) {
		for ( const RegionNode &n : *list ) {
			WriteTally( out, n.enemy );
			WriteTally( out, n.friendly );
			out.WriteFloat( n.threat );
		}
	}
	out.WriteU32( m.bucketCount );
	out.WriteU32( m.bucketSize );
	out.WriteU32( m.currentBucket );
	for ( const std::vector<uint32_t> &b : m.buckets ) {
		WriteWords( out, b );
	}
	out.WriteBool( m.started );
	out.WriteU32( static_cast<uint32_t>( m.sorted.size() ) );
	for ( const RegionNode *n : m.sorted ) {
		out.WriteS32( NodeIndex( n ) );
	}
	WriteClusters( out, m.previousClusters );
	WriteClusters( out, m.threatClusters );
	out.WriteU32( static_cast<uint32_t>( m.resourceClusters.size() ) );
	for ( const ResourceCluster &c : m.resourceClusters ) {
		out.WriteS32( c.id );
		WriteVector( out, c.centre );
		out.WriteS32( NodeIndex( c.node ) );
		out.WriteS32( c.oreCount );
		out.WriteS32( c.foodCount );
		out.WriteFloat( c.oreTotal );
		out.WriteFloat( c.foodTotal );
		out.WriteFloat( c.oreRemaining );
		out.WriteFloat( c.foodRemaining );
		WriteWords( out, c.oreObjects );
		WriteWords( out, c.foodObjects );
	}
	out.WriteU32( static_cast<uint32_t>( m.places.size() ) );
	for ( const ComputerPlace &p : m.places ) {
		out.WriteU32( p.object );
		out.WriteU32( p.building );
		out.WriteS32( p.owner );
		out.WriteS32( p.kind );
	}
}

bool ComputerSave::ReadRegionMap( Q_ByteReader &in, RegionMap &m ) {
	uint32_t regions = 0, cells = 0;
	if ( !in.ReadU32( regions ) || !in.ReadU32( cells ) || regions != m.regions.size() || cells != m.cells.size() ) {
		return false; // the level's regions are not the saved game's
	}
	for ( std::vector<RegionNode> *list : { &m.regions, &m.cells } ) {
		for ( RegionNode &n : *list ) {
			if ( !ReadTally( in, n.enemy ) || !ReadTally( in, n.friendly ) || !in.ReadFloat( n.threat ) ) {
				return false;
			}
		}
	}
	if ( !in.ReadU32( m.bucketCount ) || m.bucketCount > RegionMap::MAX_BUCKETS || !in.ReadU32( m.bucketSize ) ||
		 !in.ReadU32( m.currentBucket ) ) {
		return false;
	}
	for ( std::vector<uint32_t> &b : m.buckets ) {
		if ( !ReadWords( in, b ) ) {
			return false;
		}
		for ( uint32_t i : b ) {
			if ( i >= regions ) {
				return false;
			}
		}
	}
	uint32_t sorted = 0;
	if ( !in.ReadBool( m.started ) || !in.ReadCountMax( sorted, regions + cells, 4 ) ) {
		return false;
	}
	m.sorted.resize( sorted );
	for ( RegionNode *&n : m.sorted ) {
		if ( !ReadNode( in, m, n ) || n == nullptr ) {
			return false;
		}
	}
	uint32_t clusters = 0;
	if ( !ReadClusters( in, m, m.previousClusters ) || !ReadClusters( in, m, m.threatClusters ) || !in.ReadCount( clusters, 56 ) ) {
		return false;
	}
	m.resourceClusters.assign( clusters, ResourceCluster() );
	for ( ResourceCluster &c : m.resourceClusters ) {
		if ( !in.ReadS32( c.id ) || !ReadVector( in, c.centre ) || !ReadNode( in, m, c.node ) || !in.ReadS32( c.oreCount ) ||
			 !in.ReadS32( c.foodCount ) || !in.ReadFloat( c.oreTotal ) || !in.ReadFloat( c.foodTotal ) || !in.ReadFloat( c.oreRemaining ) ||
			 !in.ReadFloat( c.foodRemaining ) || !ReadWords( in, c.oreObjects ) || !ReadWords( in, c.foodObjects ) ) {
			return false;
		}
	}
	uint32_t places = 0;
	if ( !in.ReadCount( places, 16 ) ) {
		return false;
	}
	m.places.assign( places, ComputerPlace() );
	for ( ComputerPlace &p : m.places ) {
		if ( !in.ReadU32( p.object ) || !in.ReadU32( p.building ) || !in.ReadS32( p.owner ) || !in.ReadS32( p.kind ) ) {
			return false;
		}
	}
	return true;
}

// ---- war parties ----

void ComputerSave::WriteWarParties( Q_ByteWriter &out, const WarPartyManager &m ) {
	out.WriteU32( m.launchedCount );
	for ( const std::vector<WarParty *> *list : { &m.active, &m.freeList } ) {
		out.WriteU32( static_cast<uint32_t>( list->size() ) );
		for ( const WarParty *w : *list ) {
			out.WriteU32( w->id );
		}
	}
	for ( const WarParty &w : m.parties ) {
		out.WriteBool( w.owner != nullptr );
		out.WriteBool( w.launched );
		out.WriteBool( w.disbanded );
		out.WriteU32( w.creationTime );
		out.WriteU32( w.launchDeadline );
		for ( int32_t v : w.plan ) {
			out.WriteS32( v );
		}
		out.WriteS32( w.mission.purpose );
		out.WriteS32( w.mission.kind );
		out.WriteS32( w.mission.state );
		out.WriteS32( NodeIndex( w.mission.targetRegion ) );
		out.WriteS32( NodeIndex( w.mission.stagingRegion ) );
		WriteWords( out, w.mission.targetList );
		const WarPartyOrderQueue &q = w.orderQueue;
		out.WriteBool( q.party != nullptr );
		out.WriteU32( q.launchTime );
		out.WriteS32( q.active );
		out.WriteU32( static_cast<uint32_t>( q.orders.size() ) );
		for ( const WarPartyOrder *o : q.orders ) {
			out.WriteS32( o->index );
		}
		out.WriteU32( static_cast<uint32_t>( q.tasks.size() ) );
		for ( const WarPartyTask *t : q.tasks ) {
			out.WriteS32( t->index );
		}
		out.WriteU32( static_cast<uint32_t>( q.patrolPoints.size() ) );
		for ( const WarPartyPatrolPoint &pp : q.patrolPoints ) {
			WriteVector( out, pp.position );
			out.WriteU8( pp.flag1 );
			out.WriteU8( pp.flag2 );
		}
		out.WriteS32( q.currentPatrolPoint );
		out.WriteU32( static_cast<uint32_t>( w.requests.size() ) );
		for ( const WarPartyUnitRequest &r : w.requests ) {
			out.WriteU32( r.unit );
			out.WriteU32( r.trainingBuilding );
			out.WriteS32( r.unitType );
			out.WriteS32( r.role );
		}
		out.WriteU32( w.leader );
		out.WriteS32( w.parent != nullptr ? static_cast<int32_t>( w.parent->id ) : -1 );
		out.WriteU32( static_cast<uint32_t>( w.subParties.size() ) );
		for ( const WarParty *s : w.subParties ) {
			out.WriteS32( static_cast<int32_t>( s->id ) );
		}
		WriteVector( out, w.launchRecord.position );
		out.WriteU32Array( w.launchRecord.words, 10 );
		out.WriteU32Array( w.launchRecord.more, 2 );
		out.WriteBytes( w.launchRecord.bytes, 2 );
		out.WriteU32( static_cast<uint32_t>( w.attackFocus.size() ) );
		for ( const AttackFocus &f : w.attackFocus ) {
			out.WriteS32( f.type );
			out.WriteS32( f.player );
			out.WriteS32( f.unitType );
			out.WriteS32( f.buildingType );
		}
		out.WriteU32( static_cast<uint32_t>( w.route.size() ) );
		for ( const WarPartyWaypoint &p : w.route ) {
			WriteVector( out, p.position );
			out.WriteS32( p.kind );
			out.WriteS32( p.word );
		}
		out.WriteFloat( w.fillRatio );
		out.WriteFloat( w.patience );
	}
}

// The queues' records are the pools', read after every player: each party's order and task indices wait in
// pendingOrders / pendingTasks (per player in the section's order, 16 per player).
namespace {
std::vector<std::vector<int32_t>> s_PendingOrders;
std::vector<std::vector<int32_t>> s_PendingTasks;
std::vector<WarPartyOrderQueue *> s_PendingQueues;
} // namespace

bool ComputerSave::ReadWarParties( Q_ByteReader &in, WarPartyManager &m ) {
	if ( !in.ReadU32( m.launchedCount ) ) {
		return false;
	}
	bool seen[WarPartyManager::NUM_WAR_PARTIES] = {};
	for ( std::vector<WarParty *> *list : { &m.active, &m.freeList } ) {
		uint32_t count = 0;
		if ( !in.ReadCountMax( count, WarPartyManager::NUM_WAR_PARTIES, 4 ) ) {
			return false;
		}
		list->clear();
		for ( uint32_t i = 0; i < count; i++ ) {
			uint32_t id = 0;
			if ( !in.ReadU32( id ) || id >= WarPartyManager::NUM_WAR_PARTIES || seen[id] ) {
				return false; // outside 0-15 or listed twice
			}
			seen[id] = true;
			list->push_back( &m.parties[id] );
		}
	}
	RegionMap &map = m.owner->GetRegionMap();
	for ( WarParty &w : m.parties ) {
		uint8_t owned = 0, bound = 0;
		if ( !in.ReadU8( owned ) || owned > 1 || !in.ReadBool( w.launched ) || !in.ReadBool( w.disbanded ) || !in.ReadU32( w.creationTime ) ||
			 !in.ReadU32( w.launchDeadline ) ) {
			return false;
		}
		w.owner = owned != 0 ? m.owner : nullptr;
		for ( int32_t &v : w.plan ) {
			if ( !in.ReadS32( v ) ) {
				return false;
			}
		}
		WarPartyMission &mi = w.mission;
		if ( !in.ReadS32( mi.purpose ) || !in.ReadS32( mi.kind ) || !in.ReadS32( mi.state ) || !ReadNode( in, map, mi.targetRegion ) ||
			 !ReadNode( in, map, mi.stagingRegion ) || !ReadWords( in, mi.targetList ) ) {
			return false;
		}
		WarPartyOrderQueue &q = w.orderQueue;
		uint32_t			orders = 0, tasks = 0, points = 0;
		if ( !in.ReadU8( bound ) || bound > 1 || !in.ReadU32( q.launchTime ) || !in.ReadS32( q.active ) ||
			 !in.ReadCountMax( orders, WarPartyRecordPool::NUM_RECORDS, 4 ) ) {
			return false;
		}
		q.owner = bound != 0 ? m.owner : nullptr;
		q.party = bound != 0 ? &w : nullptr;
		std::vector<int32_t> orderIndices( orders ), taskIndices;
		for ( int32_t &i : orderIndices ) {
			in.ReadS32( i );
		}
		if ( !in.ReadCountMax( tasks, WarPartyRecordPool::NUM_RECORDS, 4 ) ) {
			return false;
		}
		taskIndices.resize( tasks );
		for ( int32_t &i : taskIndices ) {
			in.ReadS32( i );
		}
		if ( !in.ReadCount( points, 18 ) ) {
			return false;
		}
		q.patrolPoints.assign( points, WarPartyPatrolPoint() );
		for ( WarPartyPatrolPoint &pp : q.patrolPoints ) {
			if ( !ReadVector( in, pp.position ) || !in.ReadU8( pp.flag1 ) || !in.ReadU8( pp.flag2 ) ) {
				return false;
			}
		}
		s_PendingOrders.push_back( std::move( orderIndices ) );
		s_PendingTasks.push_back( std::move( taskIndices ) );
		s_PendingQueues.push_back( &q );
		uint32_t requests = 0;
		if ( !in.ReadS32( q.currentPatrolPoint ) || !in.ReadCount( requests, 16 ) ) {
			return false;
		}
		w.requests.assign( requests, WarPartyUnitRequest() );
		for ( WarPartyUnitRequest &r : w.requests ) {
			if ( !in.ReadU32( r.unit ) || !in.ReadU32( r.trainingBuilding ) || !in.ReadS32( r.unitType ) || !in.ReadS32( r.role ) ) {
				return false;
			}
		}
		uint32_t subs = 0;
		if ( !in.ReadU32( w.leader ) || !ReadPartyId( in, m, w.parent ) || !in.ReadCountMax( subs, WarPartyManager::NUM_WAR_PARTIES, 4 ) ) {
			return false;
		}
		w.subParties.assign( subs, nullptr );
		for ( WarParty *&s : w.subParties ) {
			if ( !ReadPartyId( in, m, s ) || s == nullptr ) {
				return false;
			}
		}
		uint32_t focus = 0, route = 0;
		if ( !ReadVector( in, w.launchRecord.position ) || !in.ReadU32Array( w.launchRecord.words, 10 ) ||
			 !in.ReadU32Array( w.launchRecord.more, 2 ) || !in.ReadBytes( w.launchRecord.bytes, 2 ) || !in.ReadCount( focus, 16 ) ) {
			return false;
		}
		w.attackFocus.assign( focus, AttackFocus() );
		for ( AttackFocus &f : w.attackFocus ) {
			if ( !in.ReadS32( f.type ) || !in.ReadS32( f.player ) || !in.ReadS32( f.unitType ) || !in.ReadS32( f.buildingType ) ) {
				return false;
			}
		}
		if ( !in.ReadCount( route, 24 ) ) {
			return false;
		}
		w.route.assign( route, WarPartyWaypoint() );
		for ( WarPartyWaypoint &p : w.route ) {
			if ( !ReadVector( in, p.position ) || !in.ReadS32( p.kind ) || !in.ReadS32( p.word ) ) {
				return false;
			}
		}
		if ( !in.ReadFloat( w.fillRatio ) || !in.ReadFloat( w.patience ) ) {
			return false;
		}
	}
	return in.IsOk();
}

// ---- the record pools ----

void ComputerSave::WritePool( Q_ByteWriter &out, const WarPartyRecordPool &pool ) {
	out.WriteU32( static_cast<uint32_t>( pool.freeList.size() ) );
	for ( const WarPartyRecord *r : pool.freeList ) {
		out.WriteS32( r->index );
	}
	uint32_t bound = 0;
	for ( const WarPartyRecord &r : pool.records ) {
		bound += r.party != nullptr ? 1 : 0;
	}
	out.WriteU32( bound );
	for ( const WarPartyRecord &r : pool.records ) {
		if ( r.party == nullptr ) {
			continue;
		}
		out.WriteS32( r.index );
		out.WriteS32( r.playerSlot );
		out.WriteS32( r.partyId );
		out.WriteS32( r.kind );
		out.WriteU8( r.flag1 );
		out.WriteU8( r.flag2 );
		out.WriteU8( r.scripted );
		out.WriteU32( r.issueTime );
		out.WriteU8( r.started );
		out.WriteU32Array( r.params, 4 );
	}
}

bool ComputerSave::ReadPool( Q_ByteReader &in, WarPartyRecordPool &pool ) {
	if ( !pool.IsCreated() && !pool.Create() ) {
		return false;
	}
	const uint32_t size = static_cast<uint32_t>( pool.records.size() );
	for ( WarPartyRecord &r : pool.records ) {
		r.Reset();
	}
	std::vector<uint8_t> used( size, 0 );
	uint32_t			 count = 0;
	if ( !in.ReadCountMax( count, size, 4 ) ) {
		return false;
	}
	pool.freeList.clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t index = 0;
		if ( !in.ReadS32( index ) || index < 0 || static_cast<uint32_t>( index ) >= size || used[index] ) {
			return false;
		}
		used[index] = 1;
		pool.freeList.push_back( &pool.records[index] );
	}
	if ( !in.ReadCountMax( count, size, 40 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t index = 0;
		if ( !in.ReadS32( index ) || index < 0 || static_cast<uint32_t>( index ) >= size || used[index] ) {
			return false;
		}
		used[index] = 1;
		WarPartyRecord &r = pool.records[index];
		if ( !in.ReadS32( r.playerSlot ) || !in.ReadS32( r.partyId ) || !in.ReadS32( r.kind ) || !in.ReadU8( r.flag1 ) ||
			 !in.ReadU8( r.flag2 ) || !in.ReadU8( r.scripted ) || !in.ReadU32( r.issueTime ) || !in.ReadU8( r.started ) ||
			 !in.ReadU32Array( r.params, 4 ) ) {
			return false;
		}
		ComputerPlayer *owner = g_ComputerOpponentManager.FindAIPlayer( r.playerSlot );
		WarParty	   *party = owner != nullptr && r.partyId >= 0 ? owner->GetWarParties().GetWarPartyAt( static_cast<uint32_t>( r.partyId ) ) : nullptr;
		if ( party == nullptr ) {
			return false; // its computer player or war party is missing
		}
		r.party = party;
		r.queue = &party->GetOrderQueue();
	}
	return true;
}

bool ComputerSave::ReadQueues( const std::vector<std::vector<int32_t>> &orders, const std::vector<std::vector<int32_t>> &tasks ) {
	std::vector<uint8_t> queued[2] = { std::vector<uint8_t>( WarPartyRecordPool::NUM_RECORDS, 0 ),
									   std::vector<uint8_t>( WarPartyRecordPool::NUM_RECORDS, 0 ) };
	for ( size_t q = 0; q < s_PendingQueues.size(); q++ ) {
		WarPartyOrderQueue &queue = *s_PendingQueues[q];
		queue.orders.clear();
		queue.tasks.clear();
		for ( int32_t list = 0; list < 2; list++ ) {
			WarPartyRecordPool &pool = list == 0 ? g_WarPartyOrderPool : g_WarPartyTaskPool;
			for ( int32_t index : list == 0 ? orders[q] : tasks[q] ) {
				WarPartyRecord *r = index >= 0 ? pool.GetRecord( static_cast<uint32_t>( index ) ) : nullptr;
				if ( r == nullptr || r->queue != &queue || queued[list][index] ) {
					return false; // a record not bound to this queue, or queued twice
				}
				queued[list][index] = 1;
				( list == 0 ? queue.orders : queue.tasks ).push_back( r );
			}
		}
	}
	return true;
}

// ---- the section ----

bool ComputerSave::Write( Q_ByteWriter &out ) {
	const ComputerOpponentManager &m = g_ComputerOpponentManager;
	out.WriteU32( COMPUTER_SECTION_VERSION );
	g_ComputerProfileList.SaveState( out, false );
	out.WriteBool( m.pool != nullptr );
	if ( m.pool == nullptr ) {
		return out.IsOk();
	}
	out.WriteU32( m.nextSlot );
	out.WriteU32( m.lastSlotTime );
	out.WriteBool( m.tallyDue );
	out.WriteU32( m.tallyTime );
	const ComputerTallyWeights &w = m.weights;
	for ( float v : { w.unitDamage, w.unitHealth, w.unitArmour, w.buildingAttack, w.buildingDefence, w.buildingHealth } ) {
		out.WriteFloat( v );
	}
	out.WriteU32( static_cast<uint32_t>( m.active.size() ) );
	for ( const ComputerPlayer *p : m.active ) {
		out.WriteU32( static_cast<uint32_t>( p - m.pool ) );
		out.WriteS32( p->GetPlayerId() );
	}
	out.WriteU32( static_cast<uint32_t>( m.freeList.size() ) );
	for ( const ComputerPlayer *p : m.freeList ) {
		out.WriteU32( static_cast<uint32_t>( p - m.pool ) );
	}
	for ( const ComputerPlayer *p : m.active ) {
		WritePlayer( out, *p );
	}
	WritePool( out, g_WarPartyOrderPool );
	WritePool( out, g_WarPartyTaskPool );
	g_AIRandom.WriteState( out );
	return out.IsOk();
}

bool ComputerSave::Read( Q_ByteReader &in ) {
	ComputerOpponentManager &m = g_ComputerOpponentManager;
	uint32_t				 version = 0;
	uint8_t					 initialised = 0;
	m.Kill();
	// version 1 carried no list: its players name the profiles of the list the game has
	ComputerProfileList profiles = g_ComputerProfileList;
	if ( !in.ReadU32( version ) || version < 1 || version > COMPUTER_SECTION_VERSION ||
		 ( version >= 2 && !profiles.LoadState( in, false ) ) || !in.ReadU8( initialised ) || initialised > 1 ) {
		return false;
	}
	s_ReadVersion = version;
	if ( initialised == 0 ) {
		g_ComputerProfileList = profiles;
		return true;
	}
	s_LoadedProfiles = &profiles;
	m.Init();
	s_PendingOrders.clear();
	s_PendingTasks.clear();
	s_PendingQueues.clear();
	const bool ok = [&] {
		ComputerTallyWeights &w = m.weights;
		uint32_t			  active = 0, free = 0;
		if ( !in.ReadU32( m.nextSlot ) || !in.ReadU32( m.lastSlotTime ) || !in.ReadBool( m.tallyDue ) || !in.ReadU32( m.tallyTime ) ||
			 !in.ReadFloat( w.unitDamage ) || !in.ReadFloat( w.unitHealth ) || !in.ReadFloat( w.unitArmour ) ||
			 !in.ReadFloat( w.buildingAttack ) || !in.ReadFloat( w.buildingDefence ) || !in.ReadFloat( w.buildingHealth ) ||
			 !in.ReadCountMax( active, ComputerOpponentManager::POOL_SIZE, 8 ) ) {
			return false;
		}
		bool						  taken[ComputerOpponentManager::POOL_SIZE] = {};
		std::vector<ComputerPlayer *> activeList, freeList;
		for ( uint32_t i = 0; i < active; i++ ) {
			uint32_t index = 0;
			int32_t	 slot = 0;
			if ( !in.ReadU32( index ) || index >= ComputerOpponentManager::POOL_SIZE || taken[index] || !in.ReadS32( slot ) ) {
				return false;
			}
			for ( const ComputerPlayer *p : activeList ) {
				if ( p->GetPlayerId() == slot ) {
					return false; // a player slot saved twice
				}
			}
			taken[index] = true;
			ComputerPlayer *p = &m.pool[index];
			if ( !p->Init( slot ) ) {
				return false;
			}
			activeList.push_back( p );
		}
		if ( !in.ReadCountMax( free, ComputerOpponentManager::POOL_SIZE - active, 4 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < free; i++ ) {
			uint32_t index = 0;
			if ( !in.ReadU32( index ) || index >= ComputerOpponentManager::POOL_SIZE || taken[index] ) {
				return false;
			}
			taken[index] = true;
			freeList.push_back( &m.pool[index] );
		}
		m.active = activeList;
		m.freeList = freeList;
		for ( ComputerPlayer *p : m.active ) {
			if ( !ReadPlayer( in, *p ) ) {
				return false;
			}
		}
		if ( !ReadPool( in, g_WarPartyOrderPool ) || !ReadPool( in, g_WarPartyTaskPool ) || !ReadQueues( s_PendingOrders, s_PendingTasks ) ) {
			return false;
		}
		Q_Random random;
		if ( !random.ReadState( in ) ) {
			return false;
		}
		g_AIRandom = random;
		return in.IsOk();
	}();
	s_LoadedProfiles = &g_ComputerProfileList;
	if ( ok ) {
		g_ComputerProfileList = profiles;
	}
	s_PendingOrders.clear();
	s_PendingTasks.clear();
	s_PendingQueues.clear();
	if ( !ok ) {
		// nothing of the damaged section stays: the queues' records leave with their parties
		for ( ComputerPlayer *p : m.active ) {
			for ( uint32_t i = 0; i < WarPartyManager::NUM_WAR_PARTIES; i++ ) {
				WarPartyOrderQueue &q = p->GetWarParties().GetWarPartyAt( i )->GetOrderQueue();
				q.orders.clear();
				q.tasks.clear();
			}
		}
		g_WarPartyOrderPool.Create();
		g_WarPartyTaskPool.Create();
		m.Kill();
	}
	return ok;
}

bool WriteComputerSection( Q_ByteWriter &out ) {
	return ComputerSave::Write( out );
}

bool ReadComputerSection( Q_ByteReader &in ) {
	return ComputerSave::Read( in );
}

bool SaveComputerSection( Q_File &file ) {
	Q_ByteWriter out( file );
	return ComputerSave::Write( out ) && out.Flush();
}

bool LoadComputerSection( Q_File &file ) {
	Q_ByteReader in( file );
	return ComputerSave::Read( in );
}
