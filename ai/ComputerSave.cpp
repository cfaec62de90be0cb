#include "ai/ComputerSave.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerProfileList.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyManager.h"
#include "ai/warparty/WarPartyOrders.h"
#include "app/ObjectHandlePools.h"
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteVector.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "buildings/Building.h"
#include "units/Unit.h"

/*
The records of section 17 and the members they are made of. A region id is a node's index over the region map's
nodes (the level's regions in level order, then the cells of the obstacle tops, as the map makes them); a site id is
a resource cluster's id, which is its place in the map's list; an AI reference is the owner's player slot.

	record                  field                       member
	AIProfileList           list header word, profiles  ComputerProfileList::SaveState / LoadState
	AIPlayerManager         scheduler slot, time        ComputerOpponentManager::nextSlot, lastSlotTime
	AIPlayer                player slot                 ComputerPlayer::playerId
	                        profile index               profileIndex (-1 without a profile)
	                        home position               basePosition
	                        state word                  reserved
	                        switches, has thought       switches[10], hasThought
	                        budgets                     budget (food, ore, power levels, free population)
	                        end-game flags              armageddonActive, foodExhausted, oreExhausted
	                        trainable unit types        trainable (80 bits)
	                        goal                        attackPlan (state, target player, word2, word3, site id)
	                        build and production        buildPlanner, unitPlanner, techniquePlanner (owner only)
	                        defence, battle gear, route defence, battleGearPlanner, routePlanner (owner only)
	                        home site                   none kept: -1
	                        home region                 baseRegionRecord
	                        first base region           baseLevelRegion
	                        second base region          none kept: -1
	                        production requests         requests: kind, type, position, priority, argument = site
	                        idle units                  idleUnits
	                        expansions                  expansionSites: position, region, clusterId
	                        attack selection            none kept: six -1, two 0
	AIRegionMap             update position, first pass currentBucket, started
	                        previous, current clusters  previousClusters, threatClusters (centre, total, nodes)
	                        resource sites              resourceClusters (centre, counts, totals, remaining,
	                                                    food and ore handles, node)
	                        places of power             places (object, building, holder = owner, option = kind)
	AIBaseManager           workers, type-50 units      availableWorkers, warpostUnits
	                        four counters               oreTarget, foodTarget, reserve, 0
	WarPartyManager         attacks launched            launchedCount
	WarParty                launched, free              launched, disbanded
	                        created, deadline           creationTime, launchDeadline
	                        fill fraction, required     fillRatio, patience
	                        leader, goal                leader, plan[5]
	                        tactic                      mission: purpose, kind (row), state (step), target and
	                                                    staging regions, target list (as the route's words)
	                        task                        orderQueue (WarPartyTask below)
	                        launch record               launchRecord: position, words, more[0], more[1], bytes
	                        members                     requests: unit, training building, unit type, role
	                        parent, children            parent, subParties
	                        attack focus list           attackFocus (type, player, unit type, building type)
	                        points                      route (position, kind, word)
	                        tactic words                none kept: 0, 0, 0
	WarPartyTask            owner, war party            orderQueue owner, party
	                        started, state              launchTime, active
	                        orders, second queue        orders, tasks (pool records, WarPartyRecord)
	                        path, current point         patrolPoints, currentPatrolPoint
	WarPartyOrder           owner, war party, kind      playerSlot, partyId, kind
	                        flags, from script          flag1, flag2, scripted
	                        issued, progress flag       issueTime, started
	                        payload                     params by kind

The continuation entry (version 1), for what the records have no room for:
	set-up byte (0: nothing follows); the tally (due byte, time, six weights); the pool's free list (pool indices);
	the active count, then per active player: profile byte, index and the eleven values of the copy, start position,
	front and threat nodes, hero choice, the notice record, per request its reason and two extras, per expansion
	its word, the defenders, the region map's node count with both tallies and the threat of every node, bucket
	count, size and lists, sorted regions; the build planner's obstacle memory and lacked-builder byte; per war
	party 0-15 its queue's current path point and, for an active party, its members' handle words as they stand;
	then per pool (orders, tasks) the free list, then per queued record in the section's order its pool index and
	four parameter words; the computer opponent's generator.
*/

class ComputerSave {
public:
	static bool Write( Q_ByteWriter &out );
	static bool Read( Q_ByteReader &in );
	static bool WriteContinuation( Q_ByteWriter &out );
	static bool ReadContinuation( Q_ByteReader &in );

private:
	// The versions of the file being read.
	struct Versions {
		int32_t player = 0, regionMap = 0, warParty = 0, task = 0, baseManager = 0, goal = 0, request = 0, pathPoint = 0;
		int32_t playerSlots = 10;
	};
	static Versions s_Read;

	static void WritePlayer( Q_ByteWriter &out, const ComputerPlayer &p );
	static bool ReadPlayer( Q_ByteReader &in, ComputerPlayer &p );
	static void WriteGoal( Q_ByteWriter &out, const int32_t words[5] );
	static bool ReadGoal( Q_ByteReader &in, int32_t words[5] );
	static void WriteRegionMap( Q_ByteWriter &out, const RegionMap &m );
	static bool ReadRegionMap( Q_ByteReader &in, RegionMap &m );
	static void WriteBaseManager( Q_ByteWriter &out, const ComputerPlayer &p );
	static bool ReadBaseManager( Q_ByteReader &in, ComputerPlayer &p );
	static void WriteWarPartyManager( Q_ByteWriter &out, const ComputerPlayer &p );
	static bool ReadWarPartyManager( Q_ByteReader &in, ComputerPlayer &p );
	static void WriteWarParty( Q_ByteWriter &out, const WarParty &w );
	static bool ReadWarParty( Q_ByteReader &in, ComputerPlayer &p, WarParty &w );
	static void WriteTask( Q_ByteWriter &out, const WarPartyOrderQueue &q );
	static bool ReadTask( Q_ByteReader &in, ComputerPlayer &p, WarPartyOrderQueue &q );
	static void WriteOrder( Q_ByteWriter &out, const WarPartyRecord &r );
	static bool ReadOrder( Q_ByteReader &in, bool task, WarPartyOrderQueue &q );

	static void WritePlayerExtras( Q_ByteWriter &out, const ComputerPlayer &p );
	static bool ReadPlayerExtras( Q_ByteReader &in, ComputerPlayer &p );
	static bool ReadQueuedRecords( Q_ByteReader &in );
	// The queues' record entries, orders then tasks, in the section's order.
	static void CollectQueued( std::vector<WarPartyRecord **> slots[2] );
};

ComputerSave::Versions ComputerSave::s_Read;

namespace {

constexpr uint32_t NO_WORD = 0xFFFFFFFFu;
constexpr int32_t  MAX_LAUNCH_WORDS = 10;
constexpr uint32_t TRAINABLE_BITS = ComputerPlayer::NUM_UNIT_TYPES;

int32_t NodeIndex( const RegionNode *n ) {
	return n != nullptr ? n->index : -1;
}

int32_t OwnerSlot( const ComputerPlayer *p ) {
	return p != nullptr ? p->GetPlayerId() : -1;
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
		Unit *u = w != NO_WORD ? GetUnitSlotByHandle( ObjectHandle( w ) ) : nullptr;
		if ( u != nullptr && !u->IsReleased() ) {
			list.push_back( u );
		}
	}
	return true;
}

// A list of unit handle words: a word whose slot lookup finds no unit is left out.
bool ReadUnitWords( Q_ByteReader &in, std::vector<uint32_t> &list ) {
	std::vector<uint32_t> words;
	if ( !ReadWords( in, words ) ) {
		return false;
	}
	list.clear();
	for ( uint32_t w : words ) {
		if ( w != NO_WORD && GetUnitSlotByHandle( ObjectHandle( w ) ) != nullptr ) {
			list.push_back( w );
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

// A region reference by id; -1 and an id the map does not have give none.
bool ReadRegion( Q_ByteReader &in, RegionMap &m, RegionNode *&out ) {
	int32_t id = 0;
	if ( !in.ReadS32( id ) ) {
		return false;
	}
	out = id == -1 ? nullptr : m.GetNodeByIndex( id );
	return true;
}

// A node of the continuation entry: -1 is none, any other index must name a node.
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

// Members whose region is not found are left out.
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
		c.nodes.clear();
		for ( uint32_t i = 0; i < nodes; i++ ) {
			RegionNode *n = nullptr;
			if ( !ReadRegion( in, m, n ) ) {
				return false;
			}
			if ( n != nullptr ) {
				c.nodes.push_back( n );
			}
		}
	}
	return true;
}

// The trainable bits in the bit array's file form: set-bit count, bit count, the words.
void WriteBits( Q_ByteWriter &out, const uint32_t *words, uint32_t bits ) {
	uint32_t set = 0;
	for ( uint32_t b = 0; b < bits; b++ ) {
		set += words[b / 32] >> ( b % 32 ) & 1u;
	}
	out.WriteU32( set );
	out.WriteU32( bits );
	out.WriteU32Array( words, ( bits + 31 ) / 32 );
}

// Bits past the array's own are read and dropped; missing ones stay clear.
bool ReadBits( Q_ByteReader &in, uint32_t *words, uint32_t bits ) {
	uint32_t set = 0, count = 0;
	if ( !in.ReadU32( set ) || !in.ReadU32( count ) || count > 0xFFFFFFE0u ) {
		return false;
	}
	const uint32_t stored = ( count + 31 ) / 32, own = ( bits + 31 ) / 32;
	if ( in.GetRemaining() / 4 < stored ) {
		return false;
	}
	for ( uint32_t i = 0; i < own; i++ ) {
		words[i] = 0;
	}
	for ( uint32_t i = 0; i < stored; i++ ) {
		uint32_t w = 0;
		if ( !in.ReadU32( w ) ) {
			return false;
		}
		if ( i < own ) {
			words[i] = w;
		}
	}
	if ( bits % 32 != 0 ) {
		words[own - 1] &= ( 1u << ( bits % 32 ) ) - 1u;
	}
	if ( count < bits ) {
		for ( uint32_t b = count; b < bits; b++ ) {
			words[b / 32] &= ~( 1u << ( b % 32 ) );
		}
	}
	return true;
}

} // namespace

// ---- the player ----

void ComputerSave::WriteGoal( Q_ByteWriter &out, const int32_t words[5] ) {
	for ( int32_t i = 0; i < 5; i++ ) {
		out.WriteS32( words[i] );
	}
}

// Version 1 has four words; the fifth stays -1.
bool ComputerSave::ReadGoal( Q_ByteReader &in, int32_t words[5] ) {
	for ( int32_t i = 0; i < 5; i++ ) {
		words[i] = -1;
	}
	const int32_t count = s_Read.goal >= 2 ? 5 : 4;
	for ( int32_t i = 0; i < count; i++ ) {
		if ( !in.ReadS32( words[i] ) ) {
			return false;
		}
	}
	return true;
}

void ComputerSave::WritePlayer( Q_ByteWriter &out, const ComputerPlayer &p ) {
	out.WriteS32( p.playerId );
	out.WriteS32( p.hasProfile ? p.profileIndex : -1 );
	WriteVector( out, p.basePosition );
	out.WriteU32( p.reserved );
	out.WriteBytes( p.switches, sizeof( p.switches ) );
	out.WriteBool( p.hasThought );
	for ( int32_t w : { p.budget.food, p.budget.ore, p.budget.powerLevels, p.budget.freePopulation } ) {
		out.WriteS32( w );
	}
	out.WriteBool( p.armageddonActive );
	out.WriteBool( p.foodExhausted );
	out.WriteBool( p.oreExhausted );
	WriteBits( out, p.trainable, TRAINABLE_BITS );
	const AttackPlan &a = p.attackPlan;
	const int32_t	  goal[5] = { a.state, a.targetPlayer, a.word2, a.word3, a.siteId };
	WriteGoal( out, goal );
	WriteRegionMap( out, p.regionMap );
	for ( int32_t i = 0; i < 3; i++ ) {
		out.WriteS32( p.playerId ); // the build planner and both production planners: their owner
	}
	WriteBaseManager( out, p );
	WriteWarPartyManager( out, p );
	out.WriteS32( p.playerId ); // the defence planner
	out.WriteS32( p.playerId ); // the battle-gear planner
	out.WriteS32( -1 );			// no home site is kept
	out.WriteS32( NodeIndex( p.baseRegionRecord ) );
	out.WriteS32( NodeIndex( p.baseLevelRegion ) );
	out.WriteS32( -1 ); // no second base region
	out.WriteU32( static_cast<uint32_t>( p.requests.size() ) );
	for ( const ProductionRequest &q : p.requests ) {
		out.WriteS32( q.kind );
		out.WriteS32( q.type );
		WriteVector( out, q.position );
		out.WriteFloat( q.priority );
		out.WriteS32( q.site );
	}
	WriteUnits( out, p.idleUnits );
	out.WriteU32( static_cast<uint32_t>( p.expansionSites.size() ) );
	for ( const ExpansionSite &s : p.expansionSites ) {
		WriteVector( out, s.position );
		out.WriteS32( NodeIndex( s.region ) );
		out.WriteS32( s.clusterId );
	}
	out.WriteS32( p.playerId ); // the route planner
	for ( int32_t i = 0; i < 6; i++ ) {
		out.WriteS32( -1 ); // the attack selection: none kept
	}
	out.WriteS32( 0 );
	out.WriteS32( 0 );
}

// Over the player the manager just set up for the slot: what an older record lacks takes the defaults of its version.
bool ComputerSave::ReadPlayer( Q_ByteReader &in, ComputerPlayer &p ) {
	const int32_t v = s_Read.player;
	int32_t		  slot = 0, profile = 0;
	if ( !in.ReadS32( slot ) || slot != p.playerId || !in.ReadS32( profile ) || !ReadVector( in, p.basePosition ) ||
		 !in.ReadU32( p.reserved ) ) {
		return false; // a record of another slot than its entry's
	}
	p.hasProfile = false;
	p.profileIndex = profile;
	if ( profile >= 0 ) {
		p.SetProfileIndex( profile ); // an index beyond the list gives no profile
	}
	for ( uint8_t &s : p.switches ) {
		s = 1;
	}
	for ( int32_t s = SWITCH_BUILDING; s <= SWITCH_FREE_TRAINING; s++ ) {
		if ( !in.ReadU8( p.switches[s] ) ) {
			return false;
		}
	}
	if ( ( v >= 4 && !in.ReadU8( p.switches[SWITCH_FREE_UNIT_DEFENSE] ) ) || ( v >= 6 && !in.ReadU8( p.switches[SWITCH_BATTLE_GEAR_USAGE] ) ) ||
		 ( v >= 7 && ( !in.ReadU8( p.switches[SWITCH_EXPANSION] ) || !in.ReadU8( p.switches[SWITCH_ARMAGEDDON] ) ) ) ||
		 !in.ReadBool( p.hasThought ) ) {
		return false;
	}
	p.budget = ComputerBudget();
	if ( v >= 2 && ( !in.ReadS32( p.budget.food ) || !in.ReadS32( p.budget.ore ) || !in.ReadS32( p.budget.powerLevels ) ||
					 !in.ReadS32( p.budget.freePopulation ) ) ) {
		return false;
	}
	p.armageddonActive = p.foodExhausted = p.oreExhausted = false;
	if ( v >= 7 && ( !in.ReadBool( p.armageddonActive ) || !in.ReadBool( p.foodExhausted ) || !in.ReadBool( p.oreExhausted ) ) ) {
		return false;
	}
	int32_t goal[5];
	if ( !ReadBits( in, p.trainable, TRAINABLE_BITS ) || !ReadGoal( in, goal ) ) {
		return false;
	}
	AttackPlan &a = p.attackPlan;
	a.state = goal[0];
	a.targetPlayer = goal[1];
	a.word2 = goal[2];
	a.word3 = goal[3];
	a.siteId = goal[4];
	int32_t owners[3];
	if ( !ReadRegionMap( in, p.regionMap ) || !in.ReadS32( owners[0] ) || !in.ReadS32( owners[1] ) || !in.ReadS32( owners[2] ) ||
		 !ReadBaseManager( in, p ) || !ReadWarPartyManager( in, p ) ) {
		return false;
	}
	// the planners are the player's own and rebuilt empty: their owner words are read past
	if ( ( v >= 4 && !in.ReadS32( owners[0] ) ) || ( v >= 5 && !in.ReadS32( owners[0] ) ) ) {
		return false;
	}
	if ( v < 4 ) {
		p.defence.defenders.clear();
	}
	int32_t	 homeSite = 0, secondRegion = 0;
	uint32_t requests = 0;
	if ( !in.ReadS32( homeSite ) || !ReadRegion( in, p.regionMap, p.baseRegionRecord ) || !ReadRegion( in, p.regionMap, p.baseLevelRegion ) ||
		 !in.ReadS32( secondRegion ) || !in.ReadCountMax( requests, ComputerPlayer::MAX_REQUESTS, s_Read.request >= 2 ? 32 : 28 ) ) {
		return false;
	}
	p.requests.assign( requests, ProductionRequest() );
	for ( ProductionRequest &q : p.requests ) {
		// the three words a request does not save are -1, -1 and none
		q.reason = -1;
		q.extra1 = -1;
		q.extra2 = 0;
		q.site = -1;
		if ( !in.ReadS32( q.kind ) || !in.ReadS32( q.type ) || !ReadVector( in, q.position ) || !in.ReadFloat( q.priority ) ||
			 ( s_Read.request >= 2 && !in.ReadS32( q.site ) ) ) {
			return false;
		}
	}
	if ( !ReadUnits( in, p.idleUnits ) ) {
		return false;
	}
	p.expansionSites.clear();
	if ( v >= 3 ) {
		uint32_t sites = 0;
		if ( !in.ReadCount( sites, 24 ) ) {
			return false;
		}
		p.expansionSites.assign( sites, ExpansionSite() );
		for ( ExpansionSite &s : p.expansionSites ) {
			if ( !ReadVector( in, s.position ) || !ReadRegion( in, p.regionMap, s.region ) || !in.ReadS32( s.clusterId ) ) {
				return false;
			}
		}
		if ( !in.ReadS32( owners[0] ) ) {
			return false;
		}
	}
	if ( v >= 8 ) {
		int32_t selection[8];
		for ( int32_t &w : selection ) {
			if ( !in.ReadS32( w ) ) {
				return false;
			}
		}
	}
	return true;
}

// ---- the region map ----

void ComputerSave::WriteRegionMap( Q_ByteWriter &out, const RegionMap &m ) {
	out.WriteS32( OwnerSlot( m.owner ) );
	out.WriteU32( m.currentBucket );
	out.WriteBool( m.started );
	WriteClusters( out, m.previousClusters );
	WriteClusters( out, m.threatClusters );
	out.WriteU32( static_cast<uint32_t>( m.resourceClusters.size() ) );
	for ( const ResourceCluster &c : m.resourceClusters ) {
		WriteVector( out, c.centre );
		out.WriteS32( c.foodCount );
		out.WriteS32( c.oreCount );
		out.WriteFloat( c.foodTotal );
		out.WriteFloat( c.oreTotal );
		out.WriteFloat( c.foodRemaining );
		out.WriteFloat( c.oreRemaining );
		for ( uint32_t w : c.foodObjects ) {
			out.WriteU32( w );
		}
		for ( uint32_t w : c.oreObjects ) {
			out.WriteU32( w );
		}
		out.WriteS32( NodeIndex( c.node ) );
	}
	out.WriteU32( static_cast<uint32_t>( m.places.size() ) );
	for ( const ComputerPlace &p : m.places ) {
		out.WriteU32( p.object );
		out.WriteU32( p.building );
		out.WriteS32( p.owner );
		out.WriteS32( p.kind );
	}
}

/*
The map was made again from the level when its player was set up; the saved sites and places then take the
place of the rebuilt ones, so the sites keep the numbers (0, 1, 2 ... in saved order) that the rest of the game
names, whatever resources were used up. A version-1 map has no place list: the rebuilt one stays.
*/
bool ComputerSave::ReadRegionMap( Q_ByteReader &in, RegionMap &m ) {
	int32_t owner = 0;
	if ( !in.ReadS32( owner ) || !in.ReadU32( m.currentBucket ) || !in.ReadBool( m.started ) || !ReadClusters( in, m, m.previousClusters ) ||
		 !ReadClusters( in, m, m.threatClusters ) ) {
		return false;
	}
	if ( m.bucketCount > 0 && m.currentBucket >= m.bucketCount ) {
		m.currentBucket = 0;
	}
	uint32_t sites = 0;
	if ( !in.ReadCount( sites, 48 ) ) {
		return false;
	}
	std::vector<ResourceCluster> list( sites );
	for ( uint32_t i = 0; i < sites; i++ ) {
		ResourceCluster &c = list[i];
		c.id = static_cast<int32_t>( i );
		if ( !ReadVector( in, c.centre ) || !in.ReadS32( c.foodCount ) || !in.ReadS32( c.oreCount ) || c.foodCount < 0 || c.oreCount < 0 ||
			 !in.ReadFloat( c.foodTotal ) || !in.ReadFloat( c.oreTotal ) || !in.ReadFloat( c.foodRemaining ) || !in.ReadFloat( c.oreRemaining ) ||
			 in.GetRemaining() / 4 < static_cast<uint64_t>( c.foodCount ) + static_cast<uint64_t>( c.oreCount ) + 1 ) {
			return false;
		}
		c.foodObjects.resize( static_cast<uint32_t>( c.foodCount ) );
		c.oreObjects.resize( static_cast<uint32_t>( c.oreCount ) );
		if ( ( c.foodCount > 0 && !in.ReadU32Array( c.foodObjects.data(), static_cast<uint32_t>( c.foodCount ) ) ) ||
			 ( c.oreCount > 0 && !in.ReadU32Array( c.oreObjects.data(), static_cast<uint32_t>( c.oreCount ) ) ) ||
			 !ReadRegion( in, m, c.node ) ) {
			return false;
		}
	}
	m.resourceClusters = std::move( list );
	if ( s_Read.regionMap >= 2 ) {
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
	}
	return true;
}

// ---- the base manager ----

void ComputerSave::WriteBaseManager( Q_ByteWriter &out, const ComputerPlayer &p ) {
	const AIBaseManager &b = p.baseManager;
	out.WriteS32( p.playerId );
	WriteWords( out, b.availableWorkers );
	WriteWords( out, b.warpostUnits );
	out.WriteU32( b.oreTarget );
	out.WriteU32( b.foodTarget );
	out.WriteU32( b.reserve );
	out.WriteU32( 0 );
}

bool ComputerSave::ReadBaseManager( Q_ByteReader &in, ComputerPlayer &p ) {
	AIBaseManager &b = p.baseManager;
	int32_t		   owner = 0;
	uint32_t	   spare = 0;
	b.oreTarget = b.foodTarget = b.reserve = 0;
	return in.ReadS32( owner ) && ReadUnitWords( in, b.availableWorkers ) && ReadUnitWords( in, b.warpostUnits ) &&
		   ( s_Read.baseManager < 2 ||
			 ( in.ReadU32( b.oreTarget ) && in.ReadU32( b.foodTarget ) && in.ReadU32( b.reserve ) && in.ReadU32( spare ) ) );
}

// ---- war parties ----

void ComputerSave::WriteWarPartyManager( Q_ByteWriter &out, const ComputerPlayer &p ) {
	const WarPartyManager &m = p.warParties;
	out.WriteS32( OwnerSlot( m.owner ) );
	out.WriteU32( m.launchedCount );
	out.WriteU32( static_cast<uint32_t>( m.active.size() ) );
	for ( const WarParty *w : m.active ) {
		out.WriteS32( static_cast<int32_t>( w->id ) );
		WriteWarParty( out, *w );
	}
}

bool ComputerSave::ReadWarPartyManager( Q_ByteReader &in, ComputerPlayer &p ) {
	WarPartyManager &m = p.warParties;
	m.ReleaseAll();
	int32_t	 owner = 0;
	uint32_t count = 0;
	if ( !in.ReadS32( owner ) || !in.ReadU32( m.launchedCount ) || !in.ReadCountMax( count, WarPartyManager::NUM_WAR_PARTIES, 8 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t id = 0;
		if ( !in.ReadS32( id ) || id < 0 || id >= static_cast<int32_t>( WarPartyManager::NUM_WAR_PARTIES ) ) {
			return false; // outside 0-15
		}
		WarParty *w = m.CreateWarPartyAt( static_cast<uint32_t>( id ) );
		if ( w == nullptr || !ReadWarParty( in, p, *w ) ) {
			return false; // already active, or its record is damaged
		}
	}
	return true;
}

void ComputerSave::WriteWarParty( Q_ByteWriter &out, const WarParty &w ) {
	out.WriteS32( OwnerSlot( w.owner ) );
	out.WriteBool( w.launched );
	out.WriteBool( w.disbanded );
	out.WriteU32( w.creationTime );
	out.WriteU32( w.launchDeadline );
	out.WriteFloat( w.fillRatio );
	out.WriteFloat( w.patience );
	out.WriteU32( w.leader );
	WriteGoal( out, w.plan );
	const WarPartyMission &mi = w.mission;
	out.WriteS32( mi.purpose );
	out.WriteS32( mi.kind );
	out.WriteS32( mi.state );
	out.WriteS32( NodeIndex( mi.targetRegion ) );
	out.WriteS32( NodeIndex( mi.stagingRegion ) );
	WriteWords( out, mi.targetList );
	WriteTask( out, w.orderQueue );
	const WarPartyLaunchRecord &l = w.launchRecord;
	WriteVector( out, l.position );
	out.WriteU32Array( l.words, MAX_LAUNCH_WORDS );
	out.WriteU32( l.more[0] );
	out.WriteU32( l.more[1] );
	out.WriteBytes( l.bytes, 2 );
	out.WriteU32( static_cast<uint32_t>( w.requests.size() ) );
	for ( const WarPartyUnitRequest &r : w.requests ) {
		// a dead, incapacitated or released member and a dead or released building are written as none
		const Unit	   *u = WarParty::GetLivingUnit( r );
		const Building *b = r.trainingBuilding != NO_WORD ? GetBuildingSlotByHandle( ObjectHandle( r.trainingBuilding ) ) : nullptr;
		out.WriteU32( u != nullptr && !u->IsReleased() && u->GetHandleWord() == r.unit ? r.unit : NO_WORD );
		out.WriteU32( b != nullptr && !b->IsDead() && !b->IsReleased() && b->GetHandleWord() == r.trainingBuilding ? r.trainingBuilding : NO_WORD );
		out.WriteS32( r.unitType );
		out.WriteS32( r.role );
	}
	out.WriteS32( w.parent != nullptr ? static_cast<int32_t>( w.parent->id ) : -1 );
	out.WriteU32( static_cast<uint32_t>( w.subParties.size() ) );
	for ( const WarParty *s : w.subParties ) {
		out.WriteS32( static_cast<int32_t>( s->id ) );
	}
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
	for ( int32_t i = 0; i < 3; i++ ) {
		out.WriteS32( 0 ); // the tactic words: none kept
	}
}

// A war party of the owner's pool by id (-1 none); links need not be active yet.
static WarParty *PoolParty( ComputerPlayer &p, int32_t id ) {
	return id >= 0 ? p.GetWarParties().GetWarPartyAt( static_cast<uint32_t>( id ) ) : nullptr;
}

bool ComputerSave::ReadWarParty( Q_ByteReader &in, ComputerPlayer &p, WarParty &w ) {
	const int32_t v = s_Read.warParty;
	int32_t		  owner = 0;
	uint8_t		  launched = 0, free = 0;
	if ( !in.ReadS32( owner ) || !in.ReadU8( launched ) || !in.ReadU8( free ) || !in.ReadU32( w.creationTime ) ) {
		return false;
	}
	w.launched = launched != 0;
	w.disbanded = free != 0;
	w.launchDeadline = 0;
	if ( ( v >= 2 && !in.ReadU32( w.launchDeadline ) ) || !in.ReadFloat( w.fillRatio ) || !in.ReadFloat( w.patience ) || !in.ReadU32( w.leader ) ||
		 !ReadGoal( in, w.plan ) ) {
		return false;
	}
	if ( w.leader != NO_WORD && GetUnitSlotByHandle( ObjectHandle( w.leader ) ) == nullptr ) {
		w.leader = NO_WORD;
	}
	WarPartyMission &mi = w.mission;
	if ( !in.ReadS32( mi.purpose ) || !in.ReadS32( mi.kind ) || !in.ReadS32( mi.state ) || !ReadRegion( in, p.regionMap, mi.targetRegion ) ||
		 !ReadRegion( in, p.regionMap, mi.stagingRegion ) || !ReadWords( in, mi.targetList ) || !ReadTask( in, p, w.orderQueue ) ) {
		return false;
	}
	WarPartyLaunchRecord &l = w.launchRecord;
	l = WarPartyLaunchRecord();
	if ( !ReadVector( in, l.position ) || s_Read.playerSlots < 0 || in.GetRemaining() / 4 < static_cast<uint32_t>( s_Read.playerSlots ) ) {
		return false;
	}
	for ( int32_t i = 0; i < s_Read.playerSlots; i++ ) {
		uint32_t word = 0;
		if ( !in.ReadU32( word ) ) {
			return false;
		}
		if ( i < MAX_LAUNCH_WORDS ) {
			l.words[i] = word; // the words past ten are read and dropped
		}
	}
	uint32_t members = 0;
	if ( !in.ReadU32( l.more[0] ) || !in.ReadU32( l.more[1] ) || !in.ReadBytes( l.bytes, 2 ) || !in.ReadCount( members, 16 ) ) {
		return false;
	}
	w.requests.assign( members, WarPartyUnitRequest() );
	for ( WarPartyUnitRequest &r : w.requests ) {
		if ( !in.ReadU32( r.unit ) || !in.ReadU32( r.trainingBuilding ) || !in.ReadS32( r.unitType ) || !in.ReadS32( r.role ) ) {
			return false;
		}
		if ( r.unit != NO_WORD && GetUnitSlotByHandle( ObjectHandle( r.unit ) ) == nullptr ) {
			r.unit = NO_WORD;
		}
		if ( r.trainingBuilding != NO_WORD && GetBuildingSlotByHandle( ObjectHandle( r.trainingBuilding ) ) == nullptr ) {
			r.trainingBuilding = NO_WORD;
		}
	}
	int32_t	 parent = 0;
	uint32_t children = 0;
	if ( !in.ReadS32( parent ) || !in.ReadCountMax( children, WarPartyManager::NUM_WAR_PARTIES, 4 ) ) {
		return false;
	}
	w.parent = PoolParty( p, parent );
	w.subParties.clear();
	for ( uint32_t i = 0; i < children; i++ ) {
		int32_t id = 0;
		if ( !in.ReadS32( id ) ) {
			return false;
		}
		if ( WarParty *s = PoolParty( p, id ) ) {
			w.subParties.push_back( s );
		}
	}
	uint32_t focus = 0;
	if ( !in.ReadCount( focus, 16 ) ) {
		return false;
	}
	w.attackFocus.assign( focus, AttackFocus() );
	for ( AttackFocus &f : w.attackFocus ) {
		if ( !in.ReadS32( f.type ) || !in.ReadS32( f.player ) || !in.ReadS32( f.unitType ) || !in.ReadS32( f.buildingType ) ) {
			return false;
		}
	}
	w.route.clear();
	if ( v >= 3 ) {
		uint32_t points = 0;
		if ( !in.ReadCount( points, 24 ) ) {
			return false;
		}
		w.route.assign( points, WarPartyWaypoint() );
		for ( WarPartyWaypoint &pt : w.route ) {
			if ( !ReadVector( in, pt.position ) || !in.ReadS32( pt.kind ) || !in.ReadS32( pt.word ) ) {
				return false;
			}
		}
	}
	if ( v >= 4 ) {
		int32_t words[3];
		for ( int32_t &x : words ) {
			if ( !in.ReadS32( x ) ) {
				return false;
			}
		}
	}
	return true;
}

// ---- the order executor and its orders ----

void ComputerSave::WriteTask( Q_ByteWriter &out, const WarPartyOrderQueue &q ) {
	out.WriteS32( OwnerSlot( q.owner ) );
	out.WriteS32( q.party != nullptr ? static_cast<int32_t>( q.party->id ) : -1 );
	out.WriteU32( q.launchTime );
	out.WriteS32( q.active );
	out.WriteU32( static_cast<uint32_t>( q.orders.size() ) );
	for ( const WarPartyRecord *r : q.orders ) {
		WriteOrder( out, *r );
	}
	out.WriteU32( static_cast<uint32_t>( q.tasks.size() ) );
	for ( const WarPartyRecord *r : q.tasks ) {
		WriteOrder( out, *r );
	}
	out.WriteU32( static_cast<uint32_t>( q.patrolPoints.size() ) );
	for ( const WarPartyPatrolPoint &pt : q.patrolPoints ) {
		WriteVector( out, pt.position );
		out.WriteU8( pt.flag1 );
		out.WriteU8( pt.flag2 );
	}
	const bool current = q.currentPatrolPoint >= 0 && static_cast<size_t>( q.currentPatrolPoint ) < q.patrolPoints.size();
	out.WriteBool( current );
	if ( current ) {
		const WarPartyPatrolPoint &pt = q.patrolPoints[static_cast<size_t>( q.currentPatrolPoint )];
		WriteVector( out, pt.position );
		out.WriteU8( pt.flag1 );
		out.WriteU8( pt.flag2 );
	}
}

bool ComputerSave::ReadTask( Q_ByteReader &in, ComputerPlayer &p, WarPartyOrderQueue &q ) {
	q.Clear();
	int32_t	 owner = 0, party = 0;
	uint32_t orders = 0, tasks = 0;
	if ( !in.ReadS32( owner ) || !in.ReadS32( party ) || !in.ReadU32( q.launchTime ) || !in.ReadS32( q.active ) ) {
		return false;
	}
	q.owner = owner != -1 ? g_ComputerOpponentManager.FindAIPlayer( owner ) : nullptr;
	q.party = q.owner != nullptr && party != -1 ? q.owner->GetWarParties().FindWarParty( static_cast<uint32_t>( party ) ) : nullptr;
	if ( !in.ReadCount( orders, 20 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < orders; i++ ) {
		if ( !ReadOrder( in, false, q ) ) {
			return false;
		}
	}
	if ( !in.ReadCount( tasks, 20 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < tasks; i++ ) {
		if ( !ReadOrder( in, true, q ) ) {
			return false;
		}
	}
	q.currentPatrolPoint = -1;
	if ( s_Read.task < 2 ) {
		return true; // no path
	}
	uint32_t points = 0;
	uint8_t	 current = 0;
	if ( !in.ReadCount( points, 18 ) ) {
		return false;
	}
	q.patrolPoints.assign( points, WarPartyPatrolPoint() );
	for ( WarPartyPatrolPoint &pt : q.patrolPoints ) {
		if ( !ReadVector( in, pt.position ) || !in.ReadU8( pt.flag1 ) || !in.ReadU8( pt.flag2 ) ) {
			return false;
		}
	}
	if ( !in.ReadU8( current ) ) {
		return false;
	}
	if ( current != 0 ) {
		WarPartyPatrolPoint pt;
		if ( !ReadVector( in, pt.position ) || !in.ReadU8( pt.flag1 ) || !in.ReadU8( pt.flag2 ) ) {
			return false;
		}
		// the first path point of that position (within 1e-8) and those flags; none when nothing matches
		for ( size_t i = 0; i < q.patrolPoints.size(); i++ ) {
			const WarPartyPatrolPoint &c = q.patrolPoints[i];
			if ( std::fabs( c.position.x - pt.position.x ) <= 1e-8f && std::fabs( c.position.y - pt.position.y ) <= 1e-8f &&
				 std::fabs( c.position.z - pt.position.z ) <= 1e-8f && c.flag1 == pt.flag1 && c.flag2 == pt.flag2 ) {
				q.currentPatrolPoint = static_cast<int32_t>( i );
				break;
			}
		}
	}
	(void)p;
	return true;
}

namespace {

// The payload words of an order (first kind) or a task (second kind) of the kind.
uint32_t PayloadWords( bool task, int32_t kind ) {
	if ( task ) {
		switch ( kind ) {
			case WPT_CONVERGE:
			case WPT_GROUP_MOVE:
			case WPT_GUARD_POSITION: return 3;
			case WPT_ATTACK_IN_AREA: return 4;
			case WPT_GUARD_TARGET: return 2;
			default: return 0;
		}
	}
	switch ( kind ) {
		case WPO_CONVERGE:
		case WPO_MOVE:
		case WPO_GUARD_POSITION: return 3;
		case WPO_ATTACK_WITH_FOCUS: return 4;
		case WPO_GUARD_TARGET: return 5;
		default: return 0;
	}
}

} // namespace

void ComputerSave::WriteOrder( Q_ByteWriter &out, const WarPartyRecord &r ) {
	out.WriteS32( r.playerSlot );
	out.WriteS32( r.partyId );
	out.WriteS32( r.kind );
	out.WriteU8( r.flag1 );
	out.WriteU8( r.flag2 );
	out.WriteU8( r.scripted );
	out.WriteU32( r.issueTime );
	out.WriteU8( r.started );
	const uint32_t words = PayloadWords( r.isTask, r.kind );
	if ( !r.isTask && r.kind == WPO_GUARD_TARGET ) {
		// the guarded object's kind and handle, the same pair again (its reader reads it twice), a third word
		for ( uint32_t w : { r.params[0], r.params[1], r.params[0], r.params[1], r.params[2] } ) {
			out.WriteU32( w );
		}
		return;
	}
	for ( uint32_t i = 0; i < words; i++ ) {
		out.WriteU32( r.params[i] );
	}
}

// A record from its pool; its AI and war party must be there (the owner's active party of the id).
bool ComputerSave::ReadOrder( Q_ByteReader &in, bool task, WarPartyOrderQueue &q ) {
	WarPartyRecordPool &pool = task ? g_WarPartyTaskPool : g_WarPartyOrderPool;
	WarPartyRecord		r;
	if ( !in.ReadS32( r.playerSlot ) || !in.ReadS32( r.partyId ) || !in.ReadS32( r.kind ) || !in.ReadU8( r.flag1 ) || !in.ReadU8( r.flag2 ) ||
		 !in.ReadU8( r.scripted ) || !in.ReadU32( r.issueTime ) || !in.ReadU8( r.started ) ) {
		return false;
	}
	uint32_t words = PayloadWords( task, r.kind );
	if ( !task && r.kind == WPO_GUARD_TARGET ) {
		// the pair, then three words over the same place
		if ( !in.ReadU32( r.params[0] ) || !in.ReadU32( r.params[1] ) ) {
			return false;
		}
		words = 3;
	}
	for ( uint32_t i = 0; i < words; i++ ) {
		if ( !in.ReadU32( r.params[i] ) ) {
			return false;
		}
	}
	ComputerPlayer *owner = g_ComputerOpponentManager.FindAIPlayer( r.playerSlot );
	WarParty	   *party = owner != nullptr && r.partyId >= 0 ? owner->GetWarParties().FindWarParty( static_cast<uint32_t>( r.partyId ) ) : nullptr;
	if ( party == nullptr || &party->GetOrderQueue() != &q ) {
		return false; // its computer player or war party is missing, or it names another party than its own
	}
	WarPartyRecord *record = pool.Take();
	if ( record == nullptr ) {
		return false; // the pool is empty
	}
	const int32_t index = record->index;
	const bool	  isTask = record->isTask;
	*record = r;
	record->index = index;
	record->isTask = isTask;
	record->party = party;
	record->queue = &party->GetOrderQueue();
	( task ? q.tasks : q.orders ).push_back( record );
	return true;
}

// ---- the section ----

bool ComputerSave::Write( Q_ByteWriter &out ) {
	const ComputerOpponentManager &m = g_ComputerOpponentManager;
	g_ComputerProfileList.SaveState( out, false );
	out.WriteU32( m.pool != nullptr ? static_cast<uint32_t>( m.active.size() ) : 0 );
	if ( m.pool != nullptr ) {
		for ( const ComputerPlayer *p : m.active ) {
			out.WriteS32( p->GetPlayerId() );
			WritePlayer( out, *p );
		}
	}
	out.WriteU32( m.nextSlot );
	out.WriteU32( m.lastSlotTime );
	return out.IsOk();
}

namespace {

// Nothing of a refused section stays: the queues' records go back with their parties, no manager is left.
void DropLoadedManager() {
	ComputerOpponentManager &m = g_ComputerOpponentManager;
	for ( uint32_t i = 0; i < m.GetActiveCount(); i++ ) {
		for ( uint32_t w = 0; w < WarPartyManager::NUM_WAR_PARTIES; w++ ) {
			m.GetActive( i )->GetWarParties().GetWarPartyAt( w )->GetOrderQueue().Clear();
		}
	}
	m.Kill();
	g_WarPartyOrderPool.Create();
	g_WarPartyTaskPool.Create();
}

} // namespace

bool ComputerSave::Read( Q_ByteReader &in ) {
	ComputerOpponentManager &m = g_ComputerOpponentManager;
	Versions				 v;
	v.player = GetSavedClassVersion( SAVED_AI_PLAYER );
	v.regionMap = GetSavedClassVersion( SAVED_AI_REGION_MAP );
	v.warParty = GetSavedClassVersion( SAVED_WAR_PARTY );
	v.task = GetSavedClassVersion( SAVED_WAR_PARTY_TASK );
	v.baseManager = GetSavedClassVersion( SAVED_AI_BASE_MANAGER );
	v.goal = GetSavedClassVersion( SAVED_AI_GOAL );
	v.request = GetSavedClassVersion( SAVED_AI_PRODUCTION_REQUEST );
	v.pathPoint = GetSavedClassVersion( SAVED_WAR_PARTY_PATH_POINT );
	v.playerSlots = g_SavedArrayCounts.playerSlots;
	DropLoadedManager();
	if ( v.player < 1 || v.player > 8 || v.warParty < 1 || v.warParty > 4 || v.task < 1 || v.task > 2 || v.baseManager < 1 || v.baseManager > 2 ||
		 v.pathPoint != 1 ) {
		return false; // versions this reader does not know
	}
	s_Read = v;
	// the game's own list, which the saved players' profile indices name; a refused section leaves the local one
	ComputerProfileList profiles = g_ComputerProfileList;
	if ( !profiles.LoadState( in, false ) ) {
		return false;
	}
	ComputerProfileList local = g_ComputerProfileList;
	g_ComputerProfileList = profiles;
	m.Init();
	const bool ok = [&] {
		uint32_t count = 0;
		if ( !in.ReadCountMax( count, ComputerOpponentManager::POOL_SIZE, 8 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			int32_t slot = 0;
			if ( !in.ReadS32( slot ) || !m.AddAIPlayer( slot ) ) {
				return false; // a slot saved twice, outside the players' or one that cannot be set up
			}
			if ( !ReadPlayer( in, *m.FindAIPlayer( slot ) ) ) {
				return false;
			}
		}
		return in.ReadU32( m.nextSlot ) && in.ReadU32( m.lastSlotTime ) && in.IsOk();
	}();
	if ( !ok ) {
		g_ComputerProfileList = local;
		DropLoadedManager();
	}
	return ok;
}

// ---- the continuation entry ----

void ComputerSave::WritePlayerExtras( Q_ByteWriter &out, const ComputerPlayer &p ) {
	out.WriteBool( p.hasProfile );
	out.WriteS32( p.profileIndex );
	out.WriteFloatArray( p.profile.values, NUM_PROFILE_VALUES );
	WriteVector( out, p.startPosition );
	out.WriteS32( NodeIndex( p.frontNode ) );
	out.WriteS32( NodeIndex( p.currentThreatNode ) );
	out.WriteS32( p.heroChoice.heroType );
	for ( int32_t g : p.heroChoice.gear ) {
		out.WriteS32( g );
	}
	out.WriteS32( p.heroChoice.cost );
	const ComputerPlayer::Record &r = p.record;
	for ( uint32_t w : { r.thinks, r.lastThink, r.newThreats, r.threatMoves, r.attackNotices, r.allyNotices, r.orderNotices, r.arrivalNotices } ) {
		out.WriteU32( w );
	}
	out.WriteU32( static_cast<uint32_t>( p.requests.size() ) );
	for ( const ProductionRequest &q : p.requests ) {
		out.WriteS32( q.reason );
		out.WriteS32( q.extra1 );
		out.WriteS32( q.extra2 );
	}
	out.WriteU32( static_cast<uint32_t>( p.expansionSites.size() ) );
	for ( const ExpansionSite &s : p.expansionSites ) {
		out.WriteS32( s.word );
	}
	WriteUnits( out, p.defence.defenders );

	const RegionMap &m = p.regionMap;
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
	out.WriteU32( static_cast<uint32_t>( m.sorted.size() ) );
	for ( const RegionNode *n : m.sorted ) {
		out.WriteS32( NodeIndex( n ) );
	}

	const ComputerObstacles &o = p.buildPlanner.obstacles;
	out.WriteBool( o.corruption );
	WriteVector( out, o.corruptionPosition );
	out.WriteFloat( o.corruptionRotation );
	out.WriteBool( o.buildArea );
	WriteVector( out, o.buildAreaPosition );
	out.WriteFloat( o.buildAreaRotation );
	out.WriteBool( p.buildPlanner.lackedBuilder );

	const WarPartyManager &w = p.warParties;
	out.WriteU32( static_cast<uint32_t>( w.freeList.size() ) );
	for ( const WarParty *f : w.freeList ) {
		out.WriteU32( f->id );
	}
	for ( const WarParty &party : w.parties ) {
		out.WriteS32( party.orderQueue.currentPatrolPoint );
		out.WriteU32( static_cast<uint32_t>( party.requests.size() ) );
		for ( const WarPartyUnitRequest &r : party.requests ) {
			out.WriteU32( r.unit );
			out.WriteU32( r.trainingBuilding );
		}
	}
}

bool ComputerSave::ReadPlayerExtras( Q_ByteReader &in, ComputerPlayer &p ) {
	uint8_t has = 0;
	if ( !in.ReadU8( has ) || has > 1 || !in.ReadS32( p.profileIndex ) || !in.ReadFloatArray( p.profile.values, NUM_PROFILE_VALUES ) ||
		 !ReadVector( in, p.startPosition ) ) {
		return false;
	}
	p.hasProfile = has != 0;
	if ( const ComputerProfile *listed = g_ComputerProfileList.GetProfile( p.profileIndex ) ) {
		p.profile.name = listed->name; // the name only; the values are the copy's
	}
	RegionMap &m = p.regionMap;
	if ( !ReadNode( in, m, p.frontNode ) || !ReadNode( in, m, p.currentThreatNode ) || !in.ReadS32( p.heroChoice.heroType ) ) {
		return false;
	}
	for ( int32_t &g : p.heroChoice.gear ) {
		if ( !in.ReadS32( g ) ) {
			return false;
		}
	}
	if ( !in.ReadS32( p.heroChoice.cost ) ) {
		return false;
	}
	ComputerPlayer::Record &r = p.record;
	for ( uint32_t *w : { &r.thinks, &r.lastThink, &r.newThreats, &r.threatMoves, &r.attackNotices, &r.allyNotices, &r.orderNotices,
						  &r.arrivalNotices } ) {
		if ( !in.ReadU32( *w ) ) {
			return false;
		}
	}
	uint32_t count = 0;
	if ( !in.ReadU32( count ) || count != p.requests.size() ) {
		return false;
	}
	for ( ProductionRequest &q : p.requests ) {
		if ( !in.ReadS32( q.reason ) || !in.ReadS32( q.extra1 ) || !in.ReadS32( q.extra2 ) ) {
			return false;
		}
	}
	if ( !in.ReadU32( count ) || count != p.expansionSites.size() ) {
		return false;
	}
	for ( ExpansionSite &s : p.expansionSites ) {
		if ( !in.ReadS32( s.word ) ) {
			return false;
		}
	}
	uint32_t regions = 0, cells = 0;
	if ( !ReadUnits( in, p.defence.defenders ) || !in.ReadU32( regions ) || !in.ReadU32( cells ) || regions != m.regions.size() ||
		 cells != m.cells.size() ) {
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
	if ( !in.ReadCountMax( sorted, regions + cells, 4 ) ) {
		return false;
	}
	m.sorted.resize( sorted );
	for ( RegionNode *&n : m.sorted ) {
		if ( !ReadNode( in, m, n ) || n == nullptr ) {
			return false;
		}
	}
	ComputerObstacles &o = p.buildPlanner.obstacles;
	if ( !in.ReadBool( o.corruption ) || !ReadVector( in, o.corruptionPosition ) || !in.ReadFloat( o.corruptionRotation ) ||
		 !in.ReadBool( o.buildArea ) || !ReadVector( in, o.buildAreaPosition ) || !in.ReadFloat( o.buildAreaRotation ) ||
		 !in.ReadBool( p.buildPlanner.lackedBuilder ) ) {
		return false;
	}
	// the war parties' free list in its order: exactly the free parties
	WarPartyManager		   &w = p.warParties;
	std::vector<WarParty *> freeList;
	if ( !in.ReadCountMax( count, WarPartyManager::NUM_WAR_PARTIES, 4 ) || count != w.freeList.size() ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t id = 0;
		if ( !in.ReadU32( id ) || id >= WarPartyManager::NUM_WAR_PARTIES ||
			 std::find( w.freeList.begin(), w.freeList.end(), &w.parties[id] ) == w.freeList.end() ||
			 std::find( freeList.begin(), freeList.end(), &w.parties[id] ) != freeList.end() ) {
			return false;
		}
		freeList.push_back( &w.parties[id] );
	}
	w.freeList = freeList;
	for ( WarParty &party : w.parties ) {
		int32_t current = 0;
		if ( !in.ReadS32( current ) || current < -1 || ( current >= 0 && static_cast<size_t>( current ) >= party.orderQueue.patrolPoints.size() ) ||
			 !in.ReadU32( count ) || count != party.requests.size() ) {
			return false;
		}
		party.orderQueue.currentPatrolPoint = current;
		for ( WarPartyUnitRequest &r : party.requests ) {
			if ( !in.ReadU32( r.unit ) || !in.ReadU32( r.trainingBuilding ) ) {
				return false;
			}
		}
	}
	return true;
}

void ComputerSave::CollectQueued( std::vector<WarPartyRecord **> slots[2] ) {
	for ( ComputerPlayer *p : g_ComputerOpponentManager.active ) {
		for ( WarParty *w : p->warParties.active ) {
			for ( WarPartyRecord *&r : w->orderQueue.orders ) {
				slots[0].push_back( &r );
			}
			for ( WarPartyRecord *&r : w->orderQueue.tasks ) {
				slots[1].push_back( &r );
			}
		}
	}
}

bool ComputerSave::WriteContinuation( Q_ByteWriter &out ) {
	const ComputerOpponentManager &m = g_ComputerOpponentManager;
	out.WriteU32( COMPUTER_CONTINUATION_VERSION );
	out.WriteBool( m.pool != nullptr );
	if ( m.pool == nullptr ) {
		return out.IsOk();
	}
	out.WriteBool( m.tallyDue );
	out.WriteU32( m.tallyTime );
	const ComputerTallyWeights &w = m.weights;
	for ( float v : { w.unitDamage, w.unitHealth, w.unitArmour, w.buildingAttack, w.buildingDefence, w.buildingHealth } ) {
		out.WriteFloat( v );
	}
	out.WriteU32( static_cast<uint32_t>( m.freeList.size() ) );
	for ( const ComputerPlayer *p : m.freeList ) {
		out.WriteU32( static_cast<uint32_t>( p - m.pool ) );
	}
	out.WriteU32( static_cast<uint32_t>( m.active.size() ) );
	for ( const ComputerPlayer *p : m.active ) {
		WritePlayerExtras( out, *p );
	}
	std::vector<WarPartyRecord **> queued[2];
	CollectQueued( queued );
	for ( int32_t list = 0; list < 2; list++ ) {
		const WarPartyRecordPool &pool = list == 0 ? g_WarPartyOrderPool : g_WarPartyTaskPool;
		out.WriteU32( static_cast<uint32_t>( pool.freeList.size() ) );
		for ( const WarPartyRecord *r : pool.freeList ) {
			out.WriteS32( r->index );
		}
		out.WriteU32( static_cast<uint32_t>( queued[list].size() ) );
		for ( WarPartyRecord **r : queued[list] ) {
			out.WriteS32( ( *r )->index );
			out.WriteU32Array( ( *r )->params, 4 );
		}
	}
	g_AIRandom.WriteState( out );
	return out.IsOk();
}

/*
The records the section took from the pools move to the pool indices they had, with their parameter words, and
both free lists take their saved order; the free and the queued records must be every record of the pool once.
*/
bool ComputerSave::ReadQueuedRecords( Q_ByteReader &in ) {
	std::vector<WarPartyRecord **> queued[2];
	CollectQueued( queued );
	struct Placed {
		int32_t	 index = -1;
		uint32_t params[4] = {};
	};
	std::vector<int32_t> freeLists[2];
	std::vector<Placed>	 placed[2];
	for ( int32_t list = 0; list < 2; list++ ) {
		WarPartyRecordPool	&pool = list == 0 ? g_WarPartyOrderPool : g_WarPartyTaskPool;
		const uint32_t		 size = static_cast<uint32_t>( pool.records.size() );
		std::vector<uint8_t> used( size, 0 );
		uint32_t			 count = 0;
		if ( !in.ReadCountMax( count, size, 4 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			int32_t index = 0;
			if ( !in.ReadS32( index ) || index < 0 || static_cast<uint32_t>( index ) >= size || used[index] ) {
				return false;
			}
			used[index] = 1;
			freeLists[list].push_back( index );
		}
		if ( !in.ReadU32( count ) || count != queued[list].size() || freeLists[list].size() + count != size ) {
			return false; // not the records the section queued, or not every record of the pool
		}
		placed[list].resize( count );
		for ( Placed &p : placed[list] ) {
			if ( !in.ReadS32( p.index ) || p.index < 0 || static_cast<uint32_t>( p.index ) >= size || used[p.index] ||
				 !in.ReadU32Array( p.params, 4 ) ) {
				return false;
			}
			used[p.index] = 1;
		}
	}
	for ( int32_t list = 0; list < 2; list++ ) {
		WarPartyRecordPool		   &pool = list == 0 ? g_WarPartyOrderPool : g_WarPartyTaskPool;
		std::vector<WarPartyRecord> copies;
		for ( WarPartyRecord **r : queued[list] ) {
			copies.push_back( **r );
		}
		for ( WarPartyRecord &r : pool.records ) {
			const int32_t index = r.index;
			const bool	  isTask = r.isTask;
			r.Reset();
			r.index = index;
			r.isTask = isTask;
		}
		for ( size_t i = 0; i < copies.size(); i++ ) {
			WarPartyRecord &r = pool.records[static_cast<size_t>( placed[list][i].index )];
			const int32_t	index = r.index;
			r = copies[i];
			r.index = index;
			for ( int32_t k = 0; k < 4; k++ ) {
				r.params[k] = placed[list][i].params[k];
			}
			*queued[list][i] = &r;
		}
		pool.freeList.clear();
		for ( int32_t index : freeLists[list] ) {
			pool.freeList.push_back( &pool.records[static_cast<size_t>( index )] );
		}
	}
	return true;
}

bool ComputerSave::ReadContinuation( Q_ByteReader &in ) {
	ComputerOpponentManager &m = g_ComputerOpponentManager;
	uint32_t				 version = 0;
	uint8_t					 setUp = 0;
	if ( !in.ReadU32( version ) || version != COMPUTER_CONTINUATION_VERSION || !in.ReadU8( setUp ) || setUp > 1 ) {
		return false;
	}
	if ( setUp == 0 ) {
		return in.GetRemaining() == 0;
	}
	if ( m.pool == nullptr ) {
		return false;
	}
	ComputerTallyWeights &w = m.weights;
	uint32_t			  count = 0;
	if ( !in.ReadBool( m.tallyDue ) || !in.ReadU32( m.tallyTime ) || !in.ReadFloat( w.unitDamage ) || !in.ReadFloat( w.unitHealth ) ||
		 !in.ReadFloat( w.unitArmour ) || !in.ReadFloat( w.buildingAttack ) || !in.ReadFloat( w.buildingDefence ) ||
		 !in.ReadFloat( w.buildingHealth ) || !in.ReadCountMax( count, ComputerOpponentManager::POOL_SIZE, 4 ) ) {
		return false;
	}
	// the pool's free list in its saved order when it names the free players of the load; else the load's order
	std::vector<ComputerPlayer *> freeList;
	bool						  fits = count == m.freeList.size();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t index = 0;
		if ( !in.ReadU32( index ) ) {
			return false;
		}
		ComputerPlayer *p = index < static_cast<uint32_t>( ComputerOpponentManager::POOL_SIZE ) ? &m.pool[index] : nullptr;
		fits = fits && p != nullptr && std::find( m.freeList.begin(), m.freeList.end(), p ) != m.freeList.end() &&
			   std::find( freeList.begin(), freeList.end(), p ) == freeList.end();
		freeList.push_back( p );
	}
	if ( fits ) {
		m.freeList = freeList;
	}
	if ( !in.ReadU32( count ) || count != m.active.size() ) {
		return false;
	}
	for ( ComputerPlayer *p : m.active ) {
		if ( !ReadPlayerExtras( in, *p ) ) {
			return false;
		}
	}
	Q_Random random;
	if ( !ReadQueuedRecords( in ) || !random.ReadState( in ) || in.GetRemaining() != 0 ) {
		return false;
	}
	g_AIRandom = random;
	return true;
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

bool WriteComputerContinuation( Q_ByteWriter &out ) {
	return ComputerSave::WriteContinuation( out );
}

bool ReadComputerContinuation( Q_ByteReader &in ) {
	return ComputerSave::ReadContinuation( in );
}

bool SaveComputerContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	return ComputerSave::WriteContinuation( out ) && out.Flush();
}

bool LoadComputerContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	return ComputerSave::ReadContinuation( in );
}
