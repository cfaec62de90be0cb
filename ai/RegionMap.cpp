/*
 * Keeps one computer player's picture of where enemies threaten it. Walker regions and the cells
 * of obstacle tops become nodes; units and buildings are added to node tallies as enemy or
 * friendly strength, and Update turns the region tallies into threat values, bucket by bucket.
 * After a full pass the regions above a floor are clustered, and the owner hears when the foremost
 * cluster is new or has another top node. Init comes first, and the tallies must be filled before
 * Update reads them. Other lists point into the node vectors, which must not be resized while
 * those are in use.
 */
#include "ai/RegionMap.h"

#include <algorithm>
#include <cmath>

#include "ai/ComputerPlayer.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "pathing/PathRequest.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/Regions.h"
#include "units/Unit.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t KNOCKED_BACK_STATE = 4;
constexpr float	  CELL_SURFACE_TOLERANCE = 1.0f;

// Both distance helpers return the square and must be compared with squared limits: offsets of 3
// and 4 give 25, not 5. This one ignores height, Distance3 includes it.
float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

float Distance3( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return dx * dx + dy * dy + dz * dz;
}

// May be null, which the callers here test before they use it.
const Regions *WalkerRegions() {
	return g_Level.GetPathingRegions( PATHING_CATEGORY_WALKER );
}

// Highest threat first; equal threats keep their order.
void SortByThreat( std::vector<RegionNode *> &nodes ) {
	std::stable_sort( nodes.begin(), nodes.end(), []( const RegionNode *a, const RegionNode *b ) { return a->threat > b->threat; } );
}

// Compares addresses, which identifies a node as long as regions has not been rebuilt between the
// two lists.
bool Contains( const std::vector<RegionNode *> &nodes, const RegionNode *node ) {
	return std::find( nodes.begin(), nodes.end(), node ) != nodes.end();
}

// The order of the fields is part of the hash, so changing it changes the hash of an unchanged
// state.
void AddTally( StateHash &hash, const ComputerTally &t ) {
	hash.AddFloat( t.attack );
	hash.AddFloat( t.defence );
	hash.AddI32( t.units );
	hash.AddI32( t.buildings );
	hash.AddI32( t.healers );
	hash.AddI32( t.hidden );
	hash.AddI32( t.weaponFlag );
	hash.AddI32( t.knockBackImmune );
	hash.AddI32( t.workers );
}

void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
}

} // namespace

/*
================
GetCellNeighbours

The 8-neighbourhood inside the grid, in the order the strips and corners list them.
================
*/
void GetCellNeighbours( int32_t c, int32_t r, int32_t w, int32_t h, std::vector<int32_t> &cs, std::vector<int32_t> &rs ) {
	// The lists run in parallel: cs[i] and rs[i] together name one neighbour. Both are emptied
	// first, so a caller may reuse its buffers.
	cs.clear();
	rs.clear();
	auto add = [&]( int32_t x, int32_t y ) {
		cs.push_back( x );
		rs.push_back( y );
	};
	// Handled first so that the strip cases below can count on a second cell; add( 1, 0 ) would
	// otherwise point outside the grid.
	if ( w == 1 && h == 1 ) {
		return;
	}
	if ( h == 1 ) {
		if ( c == 0 ) {
			add( 1, 0 );
		} else if ( c == w - 1 ) {
			add( c - 1, 0 );
		} else {
			add( c - 1, 0 );
			add( c + 1, 0 );
		}
		return;
	}
	if ( w == 1 ) {
		if ( r == 0 ) {
			add( 0, 1 );
		} else if ( r == h - 1 ) {
			add( 0, r - 1 );
		} else {
			add( 0, r - 1 );
			add( 0, r + 1 );
		}
		return;
	}
	// Both sides are at least 2 from here on, so no cell lies on two opposite edges. Corners list
	// 3 neighbours, edges 5 and inner cells 8; the corner 0, 0 yields (0,1), (1,0), (1,1).
	if ( c == 0 ) {
		if ( r == 0 ) {
			add( 0, 1 ), add( 1, 0 ), add( 1, 1 );
		} else if ( r == h - 1 ) {
			add( 0, r - 1 ), add( 1, r ), add( 1, r - 1 );
		} else {
			add( 0, r - 1 ), add( 0, r + 1 ), add( 1, r - 1 ), add( 1, r ), add( 1, r + 1 );
		}
	} else if ( c == w - 1 ) {
		if ( r == 0 ) {
			add( c - 1, 0 ), add( c - 1, 1 ), add( c, 1 );
		} else if ( r == h - 1 ) {
			add( c - 1, r ), add( c - 1, r - 1 ), add( c, r - 1 );
		} else {
			// For column 3, row 1 in a grid 4 wide and 3 high this lists (3,2), (2,2), (2,1),
			// (2,0), (3,0).
			add( c, r + 1 ), add( c - 1, r + 1 ), add( c - 1, r ), add( c - 1, r - 1 ), add( c, r - 1 );
		}
	} else if ( r == 0 ) {
		add( c - 1, 0 ), add( c - 1, 1 ), add( c, 1 ), add( c + 1, 1 ), add( c + 1, 0 );
	} else if ( r == h - 1 ) {
		add( c - 1, r ), add( c - 1, r - 1 ), add( c, r - 1 ), add( c + 1, r - 1 ), add( c + 1, r );
	} else {
		// Columns go left to right with rows rising inside each: cell (1,1) gives (0,0), (0,1),
		// (0,2), (1,0), (1,2), (2,0), (2,1), (2,2).
		add( c - 1, r - 1 ), add( c - 1, r ), add( c - 1, r + 1 ), add( c, r - 1 ), add( c, r + 1 ), add( c + 1, r - 1 ),
			add( c + 1, r ), add( c + 1, r + 1 );
	}
}

/*
================
RegionMap::Init

The walker regions of the level, the obstacle-top cells, the clusters of the map's resource objects and the places.
================
*/
bool RegionMap::Init( ComputerPlayer *player ) {
	std::vector<RegionSeed> seeds;
	// Without walker regions the seeds stay empty, and the map is still built, with no region
	// nodes.
	if ( const Regions *level = WalkerRegions() ) {
		seeds.resize( level->GetRegionCount() );
		for ( uint32_t i = 0; i < level->GetRegionCount(); i++ ) {
			const Region *r = level->GetRegion( i );
			seeds[i].id = r->id;
			seeds[i].position = r->position;
			seeds[i].area = static_cast<float>( r->regionValue );
			for ( uint32_t k = 0; k < r->neighbourCount; k++ ) {
				seeds[i].neighbours.push_back( r->neighbours[k].neighbourId );
			}
		}
	}
	std::vector<ResourceSeed> resources;
	if ( g_ObjectManager.IsInitialised() ) {
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( !o->IsFoodSource() && !o->IsOreSource() ) {
				continue;
			}
			ResourceSeed s;
			s.handle = o->GetHandleWord();
			s.position = o->position;
			s.food = o->IsFoodSource();
			// The amount comes from the object's type, not from what it holds at the moment;
			// without type values it is 0.
			s.startAmount = o->GetTypeValues() != nullptr ? o->GetTypeValues()->initialResource : 0.0f;
			resources.push_back( s );
		}
	}
	if ( !InitFromSeeds( player, seeds, resources ) ) {
		return false;
	}
	// Cells are built after InitFromSeeds because that call resets the map, and because their
	// indices continue from regions.size().
	BuildCells();
	for ( ResourceCluster &c : resourceClusters ) {
		// Looked up once the cells are complete: cells grows by push_back, which may move its
		// elements, so a pointer taken earlier could dangle.
		c.node = GetNodeAtPosition( c.centre );
	}
	return true;
}

bool RegionMap::InitFromSeeds( ComputerPlayer *player, const std::vector<RegionSeed> &seeds, const std::vector<ResourceSeed> &resources ) {
	// Runs before the player is tested, so a refused call leaves an empty map and not the previous
	// one.
	Reset();
	if ( player == nullptr ) {
		return false;
	}
	owner = player;
	BuildNodes( seeds );
	BuildBuckets();
	currentBucket = 0;
	BuildResourceClusters( resources );
	BuildPlaces();
	UpdateResourceClusters();
	UpdatePlaceOwners();
	// Makes the next Update compute the whole map at once instead of a single bucket.
	started = false;
	return true;
}

void RegionMap::Reset() {
	owner = nullptr;
	regions.clear();
	cells.clear();
	regionIndexById.clear();
	sorted.clear();
	bucketCount = 0;
	bucketSize = 0;
	currentBucket = 0;
	// BuildBuckets appends, so without this a second Init would still compute the old map's
	// indices, which may lie beyond the new regions.
	for ( std::vector<uint32_t> &b : buckets ) {
		b.clear();
	}
	started = false;
	previousClusters.clear();
	threatClusters.clear();
	resourceClusters.clear();
	places.clear();
}

void RegionMap::BuildNodes( const std::vector<RegionSeed> &seeds ) {
	// The vector gets its final size here, before sorted takes pointers into it; growing it later
	// would leave them dangling.
	regions.resize( seeds.size() );
	for ( size_t i = 0; i < seeds.size(); i++ ) {
		RegionNode &n = regions[i];
		n.kind = RegionNode::KIND_REGION;
		n.index = static_cast<int32_t>( i );
		n.hasPosition = true;
		n.position = seeds[i].position;
		n.area = seeds[i].area;
		n.id = seeds[i].id;
		n.neighbourIds = seeds[i].neighbours;
		// regionIndexById leads from a level's region id to a place in regions, with -1 for gaps.
		// Ids 5 and 2, in that order, give 6 entries: entry 5 is 0, entry 2 is 1, the rest are -1.
		// An id outside this range keeps its node but cannot be looked up.
		if ( n.id >= 0 && n.id < RegionNode::NO_ID ) {
			if ( regionIndexById.size() <= static_cast<size_t>( n.id ) ) {
				regionIndexById.resize( static_cast<size_t>( n.id ) + 1, -1 );
			}
			// When two seeds share an id, the first one keeps the entry.
			if ( regionIndexById[static_cast<size_t>( n.id )] == -1 ) {
				regionIndexById[static_cast<size_t>( n.id )] = static_cast<int32_t>( i );
			}
		}
	}
	sorted.clear();
	for ( RegionNode &n : regions ) {
		sorted.push_back( &n );
	}
}

/*
================
RegionMap::BuildCells

Every cell of the obstacle tops, the active list first, row by row; a cell with a triangle has its centre.
================
*/
void RegionMap::BuildCells() {
	// Cell indices follow on from the region indices, so one number names a node of either kind.
	// GetNodeByIndex relies on cells being stored in exactly this order.
	int32_t index = static_cast<int32_t>( regions.size() );
	for ( const std::vector<StaticObstacle *> *list : { &g_StaticObstacleManager.GetActiveList(), &g_StaticObstacleManager.GetInactiveList() } ) {
		for ( const StaticObstacle *obstacle : *list ) {
			if ( obstacle == nullptr || obstacle->object == nullptr ) {
				continue;
			}
			const CollisionMesh &mesh = obstacle->GetMesh();
			const int32_t		 w = static_cast<int32_t>( mesh.GetCountX() );
			const int32_t		 h = static_cast<int32_t>( mesh.GetCountY() );
			const int32_t		 handle = static_cast<int32_t>( static_cast<const Object *>( obstacle->object )->GetHandleWord() );
			for ( int32_t r = 0; r < h; r++ ) {
				for ( int32_t c = 0; c < w; c++ ) {
					RegionNode n;
					n.kind = RegionNode::KIND_CELL;
					n.index = index++;
					// The id is the handle of the obstacle's object and is shared by its cells;
					// column and row tell them apart in FindCellNode.
					n.id = handle;
					n.column = c;
					n.row = r;
					n.area = mesh.GetCellSizeX() * mesh.GetCellSizeY();
					GetCellNeighbours( c, r, w, h, n.neighbourColumns, n.neighbourRows );
					const CollisionCell		*cell = mesh.GetCell( static_cast<uint32_t>( c ), static_cast<uint32_t>( r ), 0 );
					// A cell without a triangle still becomes a node, which keeps the numbering
					// free of gaps, but it is given no position here.
					const int32_t			 first = cell != nullptr ? cell->GetFirstTriangle() : -1;
					const CollisionTriangle *triangle = first >= 0 ? obstacle->GetTriangle( static_cast<uint32_t>( first ) ) : nullptr;
					if ( triangle != nullptr ) {
						n.hasPosition = true;
						n.position = triangle->centroid;
					}
					cells.push_back( n );
				}
			}
		}
	}
}

void RegionMap::BuildBuckets() {
	const uint32_t n = static_cast<uint32_t>( regions.size() );
	bucketSize = BUCKET_SIZE;
	// Rounds up: 25 regions at a bucket size of 10 would need 3 buckets. With no regions the count
	// is 0, which Update tests before it divides by it.
	bucketCount = ( n + BUCKET_SIZE - 1 ) / BUCKET_SIZE;
	if ( bucketCount > MAX_BUCKETS ) {
		bucketCount = MAX_BUCKETS;
		// At the cap the buckets grow instead, rounded up again so that i / bucketSize stays below
		// MAX_BUCKETS.
		bucketSize = ( n + MAX_BUCKETS - 1 ) / MAX_BUCKETS;
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		buckets[i / bucketSize].push_back( i );
	}
}

/*
================
RegionMap::Update
================
*/
void RegionMap::Update( uint32_t ) {
	if ( bucketCount > 0 ) {
		// The first call computes the whole map, later calls one bucket each. With 3 buckets, call
		// 1 does 0, 1 and 2, call 2 does 0, call 3 does 1, and call 4 does 2 and closes the pass.
		if ( started ) {
			currentBucket = ( currentBucket + 1 ) % bucketCount;
			ComputeBucket( currentBucket );
		} else {
			for ( uint32_t b = 0; b < bucketCount; b++ ) {
				ComputeBucket( b );
			}
			// Standing on the last bucket makes the sort below run in this first call and the next
			// call wrap round to bucket 0.
			currentBucket = bucketCount - 1;
		}
		// Sorting and clustering wait for the end of a pass. Until then the threat values mix this
		// pass with the last one, while the order of sorted and the clusters still show the last
		// complete pass.
		if ( currentBucket == bucketCount - 1 ) {
			SortByThreat( sorted );
			BuildThreatClusters();
		}
	}
	UpdateResourceClusters();
	UpdatePlaceOwners();
	started = true;
}

void RegionMap::ComputeBucket( uint32_t bucket ) {
	if ( bucket >= MAX_BUCKETS ) {
		return;
	}
	for ( uint32_t i : buckets[bucket] ) {
		regions[i].threat = ComputeThreat( regions[i] );
	}
}

float RegionMap::ComputeThreat( const RegionNode &node ) const {
	// Attack 10 and defence 5 make 15, or 18 with a healer present. Where d2 is a quarter of
	// START_RADIUS2 the factor is 1.75, giving 31.5, and friendly strength of 6 leaves 25.5.
	float v = node.enemy.attack + node.enemy.defence;
	if ( node.enemy.healers != 0 ) {
		v = v * 1.2f;
	}
	if ( node.hasPosition && owner != nullptr ) {
		const float d2 = Distance2( node.position, owner->GetStartPosition() );
		// The factor falls from 2 at the start position to 1 at the limit, so the threat does not
		// jump where the limit is crossed.
		if ( d2 < START_RADIUS2 ) {
			v = v * ( 1.0f + ( 1.0f - d2 / START_RADIUS2 ) );
		}
	}
	// Friendly strength comes off last, so neither factor scales it. The result is negative where
	// friends outweigh enemies.
	return v - node.friendly.attack - node.friendly.defence;
}

/*
================
RegionMap::BuildThreatClusters

Regions above the floor, most threatened first, gather round a seed while they lie within 30 units of the
cluster's moving centre; then the front is compared with the last pass's.
================
*/
void RegionMap::BuildThreatClusters() {
	threatClusters.clear();
	std::vector<RegionNode *> candidates;
	for ( RegionNode *n : sorted ) {
		// sorted is in falling order of threat, so the first region not above the floor ends the
		// search.
		if ( !( n->threat > THREAT_FLOOR ) ) {
			break;
		}
		if ( n->hasPosition ) {
			candidates.push_back( n );
		}
	}
	while ( !candidates.empty() ) {
		ThreatCluster cluster;
		RegionNode	 *seed = candidates.front();
		candidates.erase( candidates.begin() );
		cluster.centre = seed->position;
		cluster.nodes.push_back( seed );
		cluster.total = seed->threat;
		bool changed = true;
		// The centre moves as nodes join, so one passed over earlier may come into reach; passes
		// repeat until one adds nothing. With a radius of 30, a seed at x = 0 and candidates at 35
		// and 20, the first pass skips 35 and takes 20, which moves the centre to 10; the second
		// takes 35, now 25 away.
		while ( changed ) {
			changed = false;
			for ( size_t i = 0; i < candidates.size(); ) {
				RegionNode *n = candidates[i];
				if ( Distance3( n->position, cluster.centre ) < CLUSTER_RADIUS2 ) {
					const float count = static_cast<float>( cluster.nodes.size() );
					// A running mean: the old centre weighs as much as the nodes already in the
					// cluster, and a node's threat has no influence on it.
					cluster.centre.x = ( cluster.centre.x * count + n->position.x ) / ( count + 1.0f );
					cluster.centre.y = ( cluster.centre.y * count + n->position.y ) / ( count + 1.0f );
					cluster.centre.z = ( cluster.centre.z * count + n->position.z ) / ( count + 1.0f );
					cluster.nodes.push_back( n );
					cluster.total += n->threat;
					// Erasing moves the next candidate into place i, so i is not raised on this
					// branch.
					candidates.erase( candidates.begin() + static_cast<std::ptrdiff_t>( i ) );
					changed = true;
				} else {
					i++;
				}
			}
		}
		// A later pass can add a stronger node after a weaker one, hence the sort. The first node
		// is then the most threatened, and CompareFronts hands that one to the owner.
		SortByThreat( cluster.nodes );
		threatClusters.push_back( cluster );
	}
	std::stable_sort( threatClusters.begin(), threatClusters.end(),
					  []( const ThreatCluster &a, const ThreatCluster &b ) { return a.total > b.total; } );
	// Must run before previousClusters is overwritten, or the front would be compared with itself.
	// An empty result is stored too, so the first threat after a pass without clusters counts as
	// new.
	CompareFronts();
	previousClusters = threatClusters;
}

void RegionMap::CompareFronts() {
	if ( owner == nullptr || threatClusters.empty() ) {
		return;
	}
	const ThreatCluster &now = threatClusters.front();
	if ( previousClusters.empty() ) {
		owner->OnNewThreat( now.nodes.front() );
		return;
	}
	const ThreatCluster &before = previousClusters.front();
	// The front counts as the same if its centre has moved less than the cluster radius on the
	// ground plane, or if one of its nodes was already in the old front.
	bool				 same = Distance2( now.centre, before.centre ) < CLUSTER_RADIUS2;
	for ( size_t i = 0; !same && i < now.nodes.size(); i++ ) {
		same = Contains( before.nodes, now.nodes[i] );
	}
	if ( !same ) {
		owner->OnNewThreat( now.nodes.front() );
	} else if ( now.nodes.front() != before.nodes.front() ) {
		// Same front with another node on top: the owner gets the old node first, then the new
		// one.
		owner->OnThreatMoved( before.nodes.front(), now.nodes.front() );
	}
}

void RegionMap::ClearTallies() {
	// Threat values are left alone; a region keeps its last result until its bucket is computed
	// again.
	for ( RegionNode &n : regions ) {
		n.enemy = ComputerTally();
		n.friendly = ComputerTally();
	}
	for ( RegionNode &n : cells ) {
		n.enemy = ComputerTally();
		n.friendly = ComputerTally();
	}
}

/*
================
RegionMap::AddUnit

The unit's weapon is its melee weapon in melee mode or without a ranged one, else its ranged weapon.
================
*/
void RegionMap::AddUnit( const Unit *unit, float attack, float defence ) {
	// Making the entry and adding it are separate steps. The entry holds plain values and a node
	// index, so AddUnitEntry can do its work without the unit.
	UnitTallyEntry entry;
	if ( MakeUnitEntry( unit, attack, defence, entry ) ) {
		AddUnitEntry( entry );
	}
}

bool RegionMap::MakeUnitEntry( const Unit *unit, float attack, float defence, UnitTallyEntry &out ) {
	if ( owner == nullptr || unit == nullptr || unit->IsDeadOrIncapacitated() || unit->GetPlayer() == Player::NATURE_SLOT ) {
		return false;
	}
	const RegionNode *node = GetUnitNode( unit );
	// A unit that is knocked back or stands on no known node adds nothing to the map.
	if ( node == nullptr ) {
		return false;
	}
	out.nodeIndex = node->index;
	out.player = unit->GetPlayer();
	out.attack = attack;
	out.defence = defence;
	out.healer = unit->CanHeal();
	out.hidden = unit->IsHidden();
	const int32_t			weapon = unit->usingMelee != 0 || unit->GetRangedWeapon() == -1 ? unit->GetMeleeWeapon() : unit->GetRangedWeapon();
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( 29, weapon );
	// No weapon, or one without a row, leaves the flag false; the row is tested before its field
	// is read.
	out.weaponFlag = weapon != -1 && row != nullptr && row->field5 != 0;
	out.knockBackImmune = unit->IsKnockbackImmune();
	out.worker = unit->IsWorkerType();
	return true;
}

void RegionMap::AddUnitEntry( const UnitTallyEntry &entry ) {
	RegionNode *node = owner != nullptr ? GetNodeByIndex( entry.nodeIndex ) : nullptr;
	if ( node == nullptr ) {
		return;
	}
	// Sides are seen from the owner. Whoever AreEnemies does not call an enemy goes to friendly,
	// which is not limited to the owner's own units.
	ComputerTally &t = g_PlayerManager.AreEnemies( owner->GetPlayerId(), entry.player ) ? node->enemy : node->friendly;
	t.units++;
	t.attack += entry.attack;
	t.defence += entry.defence;
	t.healers += entry.healer ? 1 : 0;
	t.hidden += entry.hidden ? 1 : 0;
	t.weaponFlag += entry.weaponFlag ? 1 : 0;
	t.knockBackImmune += entry.knockBackImmune ? 1 : 0;
	t.workers += entry.worker ? 1 : 0;
}

RegionNode *RegionMap::GetNodeByIndex( int32_t index ) {
	if ( index < 0 ) {
		return nullptr;
	}
	// With 100 regions, index 99 is the last region and index 103 is cells[3].
	const size_t i = static_cast<size_t>( index );
	if ( i < regions.size() ) {
		return &regions[i];
	}
	return i - regions.size() < cells.size() ? &cells[i - regions.size()] : nullptr;
}

void RegionMap::AddBuilding( const Building *building, float attack, float defence ) {
	if ( owner == nullptr || building == nullptr || building->IsDestroyed() ) {
		return;
	}
	// A building is tallied on a region and not on an obstacle cell, since GetBuildingNode looks
	// at x and y in the walker regions alone.
	if ( const RegionNode *node = GetBuildingNode( building ) ) {
		AddBuildingAt( node->index, building->GetOwner(), attack, defence );
	}
}

void RegionMap::AddBuildingAt( int32_t nodeIndex, int32_t player, float attack, float defence ) {
	RegionNode *node = owner != nullptr ? GetNodeByIndex( nodeIndex ) : nullptr;
	if ( node == nullptr ) {
		return;
	}
	ComputerTally &t = g_PlayerManager.AreEnemies( owner->GetPlayerId(), player ) ? node->enemy : node->friendly;
	t.buildings++;
	t.attack += attack;
	t.defence += defence;
}

/*
================
RegionMap::GetUnitNode

A knocked-back unit is on none; a unit on an obstacle top is on the cell it stands over, else on its region.
================
*/
RegionNode *RegionMap::GetUnitNode( const Unit *unit ) {
	if ( unit == nullptr || unit->GetBehaviourState() == KNOCKED_BACK_STATE ) {
		return nullptr;
	}
	const StaticObstacle *obstacle = unit->pathRequest.obstacle;
	if ( unit->IsOnObstacle() && obstacle != nullptr ) {
		uint32_t i = 0, j = 0, k = 0;
		if ( obstacle->object == nullptr ||
			 !obstacle->GetMesh().GetCellIndices( unit->position, obstacle->position, obstacle->orientation, i, j, k ) ) {
			// There is no fallback to the region below: a unit on an obstacle but outside its mesh
			// cells is on no node.
			return nullptr;
		}
		const int32_t handle = static_cast<int32_t>( static_cast<const Object *>( obstacle->object )->GetHandleWord() );
		return FindCellNode( handle, static_cast<int32_t>( i ), static_cast<int32_t>( j ) );
	}
	const Regions *level = WalkerRegions();
	return level != nullptr ? FindRegionNode( level->GetRegionAt( unit->position.x, unit->position.y ) ) : nullptr;
}

RegionNode *RegionMap::GetBuildingNode( const Building *building ) {
	const Regions *level = WalkerRegions();
	if ( building == nullptr || level == nullptr ) {
		return nullptr;
	}
	return FindRegionNode( level->GetRegionAt( building->position.x, building->position.y ) );
}

RegionNode *RegionMap::GetNodeAtPosition( const Q_Vector &position ) {
	CollisionTriangle *triangle = nullptr;
	bool			   over = false;
	if ( !cells.empty() ) {
		const StaticObstacle *obstacle = g_StaticObstacleManager.FindObstacleAt( position, &triangle, 0, over );
		// The position must lie on the top surface, not merely above or below it. With a top at
		// height 12.4, z = 12 is within the tolerance of 1 and leads to a cell, while z = 3 falls
		// through to the region.
		if ( obstacle != nullptr && obstacle->object != nullptr && triangle != nullptr &&
			 std::abs( obstacle->GetHeightAt( position.x, position.y, triangle, 0 ) - position.z ) <= CELL_SURFACE_TOLERANCE ) {
			uint32_t i = 0, j = 0, k = 0;
			if ( obstacle->GetMesh().GetCellIndices( position, obstacle->position, obstacle->orientation, i, j, k ) ) {
				const int32_t handle = static_cast<int32_t>( static_cast<const Object *>( obstacle->object )->GetHandleWord() );
				return FindCellNode( handle, static_cast<int32_t>( i ), static_cast<int32_t>( j ) );
			}
		}
	}
	const Regions *level = WalkerRegions();
	return level != nullptr ? FindRegionNode( level->GetRegionAt( position.x, position.y ) ) : nullptr;
}

// Takes a node's index and not a level region id, which is what FindRegionNode expects. It covers
// regions only; GetNodeByIndex reaches the cells as well.
RegionNode *RegionMap::FindNodeById( int32_t index ) {
	return index >= 0 && static_cast<size_t>( index ) < regions.size() ? &regions[static_cast<size_t>( index )] : nullptr;
}

RegionNode *RegionMap::FindRegionNode( int32_t regionId ) {
	// A negative id, one past the table, or a gap holding -1 gives null, so callers can pass on
	// the result of GetRegionAt untested.
	if ( regionId < 0 || regionId >= RegionNode::NO_ID || static_cast<size_t>( regionId ) >= regionIndexById.size() ) {
		return nullptr;
	}
	const int32_t i = regionIndexById[static_cast<size_t>( regionId )];
	return i >= 0 ? &regions[static_cast<size_t>( i )] : nullptr;
}

RegionNode *RegionMap::FindCellNode( int32_t obstacleHandle, int32_t column, int32_t row ) {
	// Walks the cells one by one, so each lookup costs more the more obstacle cells the level has.
	for ( RegionNode &n : cells ) {
		if ( n.id == obstacleHandle && n.column == column && n.row == row ) {
			return &n;
		}
	}
	return nullptr;
}

RegionNode *RegionMap::FindNearestLevelRegion( const Q_Vector &position ) {
	RegionNode *best = nullptr;
	float		bestDistance = 0.0f;
	for ( RegionNode &n : regions ) {
		// Regions without area are passed over; the negated comparison skips a NaN area too. If
		// none is left the result is null, and ties go to the region listed first.
		if ( !( n.area > 0.0f ) ) {
			continue;
		}
		const float d = Distance2( n.position, position );
		if ( best == nullptr || d < bestDistance ) {
			best = &n;
			bestDistance = d;
		}
	}
	return best;
}

/*
================
RegionMap::AddToStateHash
================
*/
void RegionMap::AddToStateHash( StateHash &hash ) const {
	// Sizes go in ahead of the contents, so lists that hold the same values but are divided
	// differently do not hash alike.
	hash.AddU32( static_cast<uint32_t>( regions.size() ) );
	hash.AddU32( static_cast<uint32_t>( cells.size() ) );
	for ( const std::vector<RegionNode> *list : { &regions, &cells } ) {
		for ( const RegionNode &n : *list ) {
			AddTally( hash, n.enemy );
			AddTally( hash, n.friendly );
			hash.AddFloat( n.threat );
		}
	}
	hash.AddU32( bucketCount );
	hash.AddU32( bucketSize );
	hash.AddU32( currentBucket );
	hash.AddBool( started );
	for ( const RegionNode *n : sorted ) {
		// Nodes enter by index because addresses differ from run to run. The order itself is
		// state: the sort is stable, so equal threats keep their order from the pass before.
		hash.AddI32( n->index );
	}
	for ( const std::vector<ThreatCluster> *list : { &previousClusters, &threatClusters } ) {
		hash.AddU32( static_cast<uint32_t>( list->size() ) );
		for ( const ThreatCluster &c : *list ) {
			AddVector( hash, c.centre );
			hash.AddFloat( c.total );
			hash.AddU32( static_cast<uint32_t>( c.nodes.size() ) );
			for ( const RegionNode *n : c.nodes ) {
				hash.AddI32( n->index );
			}
		}
	}
	hash.AddU32( static_cast<uint32_t>( resourceClusters.size() ) );
	for ( const ResourceCluster &c : resourceClusters ) {
		hash.AddI32( c.id );
		AddVector( hash, c.centre );
		// -1 stands for a cluster without a node, as 0 is a real index.
		hash.AddI32( c.node != nullptr ? c.node->index : -1 );
		hash.AddI32( c.oreCount );
		hash.AddI32( c.foodCount );
		hash.AddFloat( c.oreTotal );
		hash.AddFloat( c.foodTotal );
		hash.AddFloat( c.oreRemaining );
		hash.AddFloat( c.foodRemaining );
		for ( uint32_t h : c.oreObjects ) {
			hash.AddU32( h );
		}
		for ( uint32_t h : c.foodObjects ) {
			hash.AddU32( h );
		}
	}
	hash.AddU32( static_cast<uint32_t>( places.size() ) );
	for ( const ComputerPlace &p : places ) {
		hash.AddU32( p.object );
		hash.AddU32( p.building );
		hash.AddI32( p.owner );
		hash.AddI32( p.kind );
	}
}
