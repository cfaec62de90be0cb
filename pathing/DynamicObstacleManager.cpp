/*
 * Groups units and buildings whose obstacle shapes meet into clusters, and tells a path search
 * which corners and segments round a cluster are free. A joining unit looks up its neighbours in
 * the two proximity indexes and opens, enters or merges clusters; a leaving member makes the
 * manager flood fill what remains, build new clusters from the connected parts and sweep out those
 * with no enemy pair. Clusters and member records come from fixed pools, so Init must run before
 * anything joins. Owners, cluster links and proxies are reached through g_DynamicObstacleServices,
 * and each cluster keeps its members sorted by handle and kind, which lookup and signature rely
 * on.
 */
#include "pathing/DynamicObstacleManager.h"

#include <algorithm>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_Checksum.h"
#include "pathing/DetourBuilder.h"
#include "pathing/ObstacleHits.h"
#include "pathing/PathManager.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

#include <cstddef>

DynamicObstacleManager	g_DynamicObstacleManager;
// Zero-initialised, so every callback starts out null. The code here tests a callback before
// calling it: a missing lookup reads as not found, a missing setter does nothing.
DynamicObstacleServices g_DynamicObstacleServices = {};

// Distance by which grownCorners stand off the obstacle. It must stay larger than
// INTERSECT_TOLERANCE, or a segment ending at a grown corner would count as touching the very
// obstacle it goes round.
static constexpr float GROW = 0.05f;
static constexpr float INTERSECT_TOLERANCE = 0.005f;

// Eight bytes per member, a kind word and a handle word. UpdateSummary fills this one static
// buffer for every cluster, so two summaries cannot be computed at the same time.
static uint8_t s_SignatureScratch[DynamicObstacleManager::MEMBER_COUNT * 8];

// Fails both when no lookup is installed and when the lookup does not know the handle; callers
// must not read out after a false result.
static bool ResolveOwner( uint32_t handle, ObstacleOwner &out ) {
	return g_DynamicObstacleServices.getOwner != nullptr && g_DynamicObstacleServices.getOwner( handle, out );
}

static void SetLink( uint32_t handle, ObstacleCluster *cluster ) {
	if ( g_DynamicObstacleServices.setClusterLink != nullptr ) {
		g_DynamicObstacleServices.setClusterLink( handle, cluster );
	}
}

static void RemoveProxy( uint32_t handle ) {
	if ( g_DynamicObstacleServices.removeObstacleProxy != nullptr ) {
		g_DynamicObstacleServices.removeObstacleProxy( handle );
	}
}

static uint32_t KindOf( uint32_t handle ) {
	// The kind sits in bits 21 to 27 of the handle. For example 0x00200005 shifted right by 21
	// gives kind 1, and the low 21 bits (here 5) play no part.
	return ( handle >> 21 ) & 0x7Fu;
}

// (handle, kind) of a before (handle, kind) of b, unsigned.
static bool KeyLess( uint32_t ha, uint32_t ka, uint32_t hb, uint32_t kb ) {
	return ha < hb || ( ha == hb && ka < kb );
}

static bool RectsTouch( const Q_Rect &a, const Q_Rect &b ) {
	// Inclusive on all sides, so rectangles that share just an edge or a corner touch.
	return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

static bool PointInRectInclusive( float x, float y, const Q_Rect &r ) {
	return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

/*
================
GetObstacleRect
================
*/
Q_Rect GetObstacleRect( const PositionProxy &proxy ) {
	// Top is the smaller y. A proxy at (10, 20) with scaled extents (2, 3) gives left 8, top 17,
	// right 12, bottom 23.
	const Q_Vector e = proxy.GetScaledExtents();
	return Q_Rect( proxy.position.x - e.x, proxy.position.y - e.y, proxy.position.x + e.x, proxy.position.y + e.y );
}

/*
================
SegmentsIntersect2D
================
*/
bool SegmentsIntersect2D( const Q_Point &a, const Q_Point &b, const Q_Point &c, const Q_Point &d, Q_Point *out ) {
	Q_Point		  p;
	unsigned char parallel = 0;
	// The parallel flag is required by the call but not passed on. The output point is written on
	// a hit and left as it was otherwise.
	const bool	  hit = IntersectSegments2D( Q_LineSegment2D( a.x, a.y, b.x, b.y ), Q_LineSegment2D( c.x, c.y, d.x, d.y ), p,
											 parallel, INTERSECT_TOLERANCE );
	if ( hit && out != nullptr ) {
		*out = p;
	}
	return hit;
}

/*
================
SegmentMeetsRect
================
*/
bool SegmentMeetsRect( const Q_Point &a, const Q_Point &b, const Q_Rect &r ) {
	// The rectangle is widened by the tolerance, so a segment passing within 0.005 of a side
	// counts as meeting it.
	const Q_Rect grown( r.left - INTERSECT_TOLERANCE, r.top - INTERSECT_TOLERANCE, r.right + INTERSECT_TOLERANCE,
						r.bottom + INTERSECT_TOLERANCE );
	// An endpoint inside settles the matter at once. This also covers a segment lying wholly
	// inside, which crosses no side.
	if ( PointInRectInclusive( a.x, a.y, grown ) || PointInRectInclusive( b.x, b.y, grown ) ) {
		return true;
	}
	return TestSegmentRect( a.x, a.y, b.x, b.y, grown );
}

/*
================
ObstacleHits
================
*/
static bool CollectHit( uint32_t id, void *data ) {
	ObstacleHits *hits = static_cast<ObstacleHits *>( data );
	// Ids beyond CAPACITY are dropped instead of written past the array; the return value is the
	// same either way.
	if ( hits->count < ObstacleHits::CAPACITY ) {
		hits->slots[hits->count++] = id;
	}
	return true;
}

void ObstacleHits::QueryRect( ProximityIndex &index, const Q_Rect &r ) {
	// The count is reset first, so one ObstacleHits can serve many queries in a row, and an index
	// that is not initialised yields no hits instead of those of the last query.
	count = 0;
	if ( !index.IsInitialised() ) {
		return;
	}
	const float rect[4] = { r.left, r.top, r.right, r.bottom };
	index.QueryRect( CollectHit, this, rect, false );
}

void ObstacleHits::QueryPoint( ProximityIndex &index, float x, float y ) {
	count = 0;
	if ( index.IsInitialised() ) {
		index.QueryPoint( CollectHit, this, x, y, false );
	}
}

// The slots hold ids from the proximity index, not object handles. Each id has to be turned into a
// handle before its owner can be looked up, and units and buildings use separate lookups because
// they live in separate indexes.
bool ObstacleHits::ResolveUnit( uint32_t i, uint32_t &handle ) const {
	return g_DynamicObstacleServices.getUnitAt != nullptr && g_DynamicObstacleServices.getUnitAt( slots[i], handle );
}

bool ObstacleHits::ResolveBuilding( uint32_t i, uint32_t &handle ) const {
	return g_DynamicObstacleServices.getBuildingAt != nullptr && g_DynamicObstacleServices.getBuildingAt( slots[i], handle );
}

/*
===============================================================================

	ClusterMember

===============================================================================
*/

ClusterMember::ClusterMember()
	: handle( 0 ), kind( 0 ), proxy( nullptr ), position( 0.0f, 0.0f, 0.0f, 1.0f ), poolIndex( -1 ), poolPrev( nullptr ),
	  poolNext( nullptr ), prev( nullptr ), next( nullptr ) {
	// A record carries two pairs of links: poolPrev and poolNext chain it in the manager's free or
	// used list, prev and next chain it in its cluster. The poolIndex stays -1 until Init numbers
	// the record.
	box.Clear();
	ResetExposure();
}

/*
================
ClusterMember::ResetExposure
================
*/
void ClusterMember::ResetExposure() {
	// Everything starts exposed because UpdateExposure only ever turns flags off; without this
	// reset a side once covered would stay covered.
	for ( int32_t i = 0; i < 4; i++ ) {
		edgeExposed[i] = true;
		cornerExposed[i] = true;
	}
}

/*
===============================================================================

	ObstacleCluster

===============================================================================
*/

ObstacleCluster::ObstacleCluster()
	: id( 0 ), signature( 0 ), poolPrev( nullptr ), poolNext( nullptr ), head( nullptr ), tail( nullptr ), count( 0 ) {}

// Inserts m in front of before, or at the tail when before is null. It does not check the key
// order, so the caller has to pick the right place.
void ObstacleCluster::LinkBefore( ClusterMember *m, ClusterMember *before ) {
	m->next = before;
	m->prev = before != nullptr ? before->prev : tail;
	if ( m->prev != nullptr ) {
		m->prev->next = m;
	} else {
		head = m;
	}
	if ( before != nullptr ) {
		before->prev = m;
	} else {
		tail = m;
	}
	count++;
}

// Takes m out of this cluster's list only; it must be a member of this cluster. The record stays
// on the manager's used list until FreeMember is called, and its own links are nulled, so a walk
// must read next beforehand.
void ObstacleCluster::Unlink( ClusterMember *m ) {
	if ( m->prev != nullptr ) {
		m->prev->next = m->next;
	} else {
		head = m->next;
	}
	if ( m->next != nullptr ) {
		m->next->prev = m->prev;
	} else {
		tail = m->prev;
	}
	m->prev = m->next = nullptr;
	count--;
}

/*
================
ObstacleCluster::Clear
================
*/
void ObstacleCluster::Clear() {
	// Returns each record to the pool but leaves the owners' cluster links alone; where those must
	// go too, ReleaseMembers is the one to use. The signature also keeps its last value.
	while ( ClusterMember *m = head ) {
		Unlink( m );
		m->proxy = nullptr;
		m->ResetExposure();
		g_DynamicObstacleManager.FreeMember( m );
	}
}

/*
================
ObstacleCluster::AddMember
================
*/
ClusterMember *ObstacleCluster::AddMember( uint32_t handle ) {
	ObstacleOwner owner;
	// The owner is resolved before a record is taken, so this failure costs the pool nothing. Null
	// is returned for an unknown handle, a missing proxy or an empty pool.
	if ( !ResolveOwner( handle, owner ) || owner.proxy == nullptr ) {
		return nullptr;
	}
	ClusterMember *m = g_DynamicObstacleManager.AllocMember();
	if ( m == nullptr ) {
		return nullptr;
	}
	m->handle = handle;
	// Any kind other than building is filed as a unit. FindMember folds the kind in the same way,
	// otherwise its key would not match the stored one.
	m->kind = KindOf( handle ) == CLUSTER_KIND_BUILDING ? CLUSTER_KIND_BUILDING : CLUSTER_KIND_UNIT;
	m->ResetExposure();
	m->proxy = owner.proxy;
	if ( m->kind == CLUSTER_KIND_UNIT ) {
		m->position.Set( owner.position.x, owner.position.y, 0.0f );
		m->position.w = 1.0f;
		const Q_Rect r = GetObstacleRect( *owner.proxy );
		// Corners run in a ring: left top, right top, right bottom, left bottom. Edge e therefore
		// joins corner e to corner (e + 1) & 3, which makes edge 0 the top, 1 the right, 2 the
		// bottom and 3 the left.
		m->grownCorners[0].Set( r.left - GROW, r.top - GROW );
		m->grownCorners[1].Set( r.right + GROW, r.top - GROW );
		m->grownCorners[2].Set( r.right + GROW, r.bottom + GROW );
		m->grownCorners[3].Set( r.left - GROW, r.bottom + GROW );
		m->exactCorners[0].Set( r.left, r.top );
		m->exactCorners[1].Set( r.right, r.top );
		m->exactCorners[2].Set( r.right, r.bottom );
		m->exactCorners[3].Set( r.left, r.bottom );
		m->box.Clear();
		m->box.center = m->position;
		// Half sizes are taken from the owner's position to the right and top sides of the proxy
		// rectangle. The z half size of 1 gives the flat shape some thickness for the box tests.
		m->box.extents.Set( AbsFloat( r.right - m->position.x ), AbsFloat( r.top - m->position.y ), 1.0f );
	} else {
		Q_OrientedBox box = owner.footprint;
		// The building is flattened to z 0, the plane in which the points tested against its box
		// also lie.
		m->position.Set( box.center.x, box.center.y, 0.0f );
		m->position.w = 1.0f;
		box.center.CopyXYZ( m->position );
		Q_Vector c[4];
		box.GetExpandedCorners( c[0], c[1], c[2], c[3], GROW );
		m->grownCorners[0].Set( c[0].x, c[0].y );
		m->grownCorners[1].Set( c[1].x, c[1].y );
		// The last two corners are stored swapped, so that consecutive indexes are neighbours here
		// as they are for units. Stored as delivered, edges 1 and 3 would become diagonals of the
		// footprint.
		m->grownCorners[2].Set( c[3].x, c[3].y );
		m->grownCorners[3].Set( c[2].x, c[2].y );
		box.GetExpandedCorners( c[0], c[1], c[2], c[3], 0.0f );
		m->exactCorners[0].Set( c[0].x, c[0].y );
		m->exactCorners[1].Set( c[1].x, c[1].y );
		m->exactCorners[2].Set( c[3].x, c[3].y );
		m->exactCorners[3].Set( c[2].x, c[2].y );
		m->box = box;
	}
	// Finds the first member with a greater key. With handles 5 and 9 in the list, 7 goes in
	// before 9, while 12 finds none and goes to the tail.
	ClusterMember *before = head;
	while ( before != nullptr && !KeyLess( m->handle, m->kind, before->handle, before->kind ) ) {
		before = before->next;
	}
	LinkBefore( m, before );
	UpdateSummary();
	return m;
}

/*
================
ObstacleCluster::AppendRecord
================
*/
void ObstacleCluster::AppendRecord( ClusterMember *record ) {
	// Appends without sorting and without touching the signature. The caller must feed records in
	// key order and set the signature itself, as PlaceUsedMembers does.
	LinkBefore( record, nullptr );
}

/*
================
ObstacleCluster::RemoveMember
================
*/
void ObstacleCluster::RemoveMember( uint32_t handle ) {
	ClusterMember *m = FindMember( handle );
	if ( m == nullptr ) {
		return;
	}
	Unlink( m );
	m->proxy = nullptr;
	g_DynamicObstacleManager.FreeMember( m );
	// An emptied cluster gets no new signature; AllocCluster sets it to 0 when the cluster is next
	// handed out.
	if ( count > 0 ) {
		UpdateSummary();
	}
}

/*
================
ObstacleCluster::ReleaseMembers
================
*/
void ObstacleCluster::ReleaseMembers( bool removeProxies ) {
	while ( ClusterMember *m = head ) {
		Unlink( m );
		// Only units have their link cleared here; the links of buildings are left to the caller.
		// The proxies stay when the units are about to enter another cluster, as in MergeClusters,
		// and go when the cluster is dissolved for good, as in Sweep.
		if ( m->kind == CLUSTER_KIND_UNIT ) {
			SetLink( m->handle, nullptr );
			if ( removeProxies ) {
				RemoveProxy( m->handle );
			}
		}
		m->proxy = nullptr;
		g_DynamicObstacleManager.FreeMember( m );
	}
}

/*
================
ObstacleCluster::RemoveUnitMembers
================
*/
void ObstacleCluster::RemoveUnitMembers() {
	ClusterMember *m = head;
	while ( m != nullptr ) {
		// Read before Unlink, which nulls m->next.
		ClusterMember *next = m->next;
		if ( m->kind == CLUSTER_KIND_UNIT ) {
			Unlink( m );
			SetLink( m->handle, nullptr );
			RemoveProxy( m->handle );
			m->proxy = nullptr;
			g_DynamicObstacleManager.FreeMember( m );
		}
		m = next;
	}
}

/*
================
ObstacleCluster::HasBuilding
================
*/
bool ObstacleCluster::HasBuilding() const {
	return CountBuildings() > 0;
}

/*
================
ObstacleCluster::CountBuildings
================
*/
uint32_t ObstacleCluster::CountBuildings() const {
	// Counted afresh on each call, so there is no stored number to keep in step when members come
	// and go.
	uint32_t n = 0;
	for ( const ClusterMember *m = head; m != nullptr; m = m->next ) {
		n += m->kind == CLUSTER_KIND_BUILDING ? 1u : 0u;
	}
	return n;
}

/*
================
ObstacleCluster::HasEnemyPair
================
*/
bool ObstacleCluster::HasEnemyPair() const {
	if ( count < 2 || g_DynamicObstacleServices.areEnemies == nullptr ) {
		return false;
	}
	// Tries each unordered pair once: for members 1, 2, 3 these are 1-2, 1-3 and 2-3. The cost
	// grows with the square of the member count when no enemies are found. Members whose owner
	// cannot be resolved are passed over.
	for ( const ClusterMember *a = head; a != nullptr; a = a->next ) {
		ObstacleOwner oa;
		if ( !ResolveOwner( a->handle, oa ) ) {
			continue;
		}
		for ( const ClusterMember *b = a->next; b != nullptr; b = b->next ) {
			ObstacleOwner ob;
			if ( ResolveOwner( b->handle, ob ) && g_DynamicObstacleServices.areEnemies( oa.player, ob.player ) ) {
				return true;
			}
		}
	}
	return false;
}

/*
================
ObstacleCluster::FindMember

The list is sorted, so the walk stops at the first greater key.
================
*/
ClusterMember *ObstacleCluster::FindMember( uint32_t handle ) const {
	const uint32_t kind = KindOf( handle ) == CLUSTER_KIND_BUILDING ? CLUSTER_KIND_BUILDING : CLUSTER_KIND_UNIT;
	for ( ClusterMember *m = head; m != nullptr; m = m->next ) {
		if ( m->handle == handle && m->kind == kind ) {
			return m;
		}
		// With handles 5 and 9 in the list, a search for 7 ends at 9. This holds only while the
		// list is sorted; one record out of place could hide others.
		if ( KeyLess( handle, kind, m->handle, m->kind ) ) {
			return nullptr;
		}
	}
	return nullptr;
}

/*
================
ObstacleCluster::GetMemberIndex
================
*/
int32_t ObstacleCluster::GetMemberIndex( const ClusterMember &member ) const {
	int32_t i = 0;
	for ( const ClusterMember *m = head; m != nullptr; m = m->next, i++ ) {
		// Compares the key and not the address, so a copy of a member finds the same index. The
		// index is the place in sorted order and shifts when a smaller key joins or leaves.
		if ( m->handle == member.handle && m->kind == member.kind ) {
			return i;
		}
	}
	return -1;
}

/*
================
ObstacleCluster::UpdateSummary

The checksum of (kind, handle) word pairs over every member in list order.
================
*/
void ObstacleCluster::UpdateSummary() {
	// As the list is sorted, clusters with the same members get the same signature whatever order
	// they joined in.
	uint32_t n = 0;
	for ( const ClusterMember *m = head; m != nullptr && n + 8 <= sizeof( s_SignatureScratch ); m = m->next ) {
		const uint32_t words[2] = { m->kind, m->handle };
		for ( uint32_t w = 0; w < 2; w++ ) {
			for ( uint32_t b = 0; b < 4; b++ ) {
				// Bytes are laid down lowest first, so the result does not depend on the byte
				// order of the machine. A kind word of 1 and handle 0x00200005 become 01 00 00 00
				// 05 00 20 00.
				s_SignatureScratch[n++] = static_cast<uint8_t>( words[w] >> ( 8 * b ) );
			}
		}
	}
	signature = ComputeChecksum( s_SignatureScratch, n, 0 );
}

/*
================
ObstacleCluster::UpdateExposure
================
*/
void ObstacleCluster::UpdateExposure() {
	ObstacleHits hits;
	for ( ClusterMember *m = head; m != nullptr; m = m->next ) {
		// Works out afresh which edges and corners of each member are not covered by others of the
		// same cluster. Units are tested against units and buildings, buildings against units
		// alone. FindExposedCorner reads the flags, so this has to run after members change and
		// before corners are searched.
		m->ResetExposure();
		if ( m->proxy == nullptr ) {
			continue;
		}
		const Q_Rect  A = GetObstacleRect( *m->proxy );
		const Q_Point ac[4] = { Q_Point( A.left, A.top ), Q_Point( A.right, A.top ), Q_Point( A.right, A.bottom ),
								Q_Point( A.left, A.bottom ) };
		hits.QueryRect( g_UnitObstacleProximityIndex, A );
		for ( uint32_t i = 0; i < hits.count; i++ ) {
			uint32_t	  h;
			ObstacleOwner o;
			if ( !hits.ResolveUnit( i, h ) || !ResolveOwner( h, o ) || o.proxy == nullptr ) {
				continue;
			}
			// The query also returns the member itself and objects of other clusters; only other
			// members of this cluster may cover a side.
			if ( h == m->handle || o.cluster == nullptr || o.cluster->id != id ) {
				continue;
			}
			const Q_Rect B = GetObstacleRect( *o.proxy );
			if ( m->kind == CLUSTER_KIND_UNIT ) {
				if ( !RectsTouch( A, B ) ) {
					continue;
				}
				const bool spansX = A.left <= B.left || A.right >= B.right;
				const bool spansY = A.top <= B.top || A.bottom >= B.bottom;
				// The four tests follow the edge numbers: top, right, bottom, left. Each asks
				// whether that side of A lies within B's range across the side, bounds included.
				if ( m->edgeExposed[0] && B.top <= A.top && A.top <= B.bottom && spansX ) {
					m->edgeExposed[0] = false;
				}
				if ( m->edgeExposed[1] && B.left <= A.right && A.right <= B.right && spansY ) {
					m->edgeExposed[1] = false;
				}
				if ( m->edgeExposed[2] && B.top <= A.bottom && A.bottom <= B.bottom && spansX ) {
					m->edgeExposed[2] = false;
				}
				if ( m->edgeExposed[3] && B.left <= A.left && A.left <= B.right && spansY ) {
					m->edgeExposed[3] = false;
				}
				for ( int32_t c = 0; c < 4; c++ ) {
					if ( m->cornerExposed[c] && PointInRectInclusive( ac[c].x, ac[c].y, B ) ) {
						m->cornerExposed[c] = false;
					}
				}
			} else {
				// A building may be turned, so its edges are tested as segments between
				// neighbouring corners and not as sides of an upright rectangle.
				for ( int32_t e = 0; e < 4; e++ ) {
					if ( m->edgeExposed[e] && SegmentMeetsRect( m->exactCorners[e], m->exactCorners[( e + 1 ) & 3], B ) ) {
						m->edgeExposed[e] = false;
					}
				}
				for ( int32_t c = 0; c < 4; c++ ) {
					if ( m->cornerExposed[c] && PointInRectInclusive( m->exactCorners[c].x, m->exactCorners[c].y, B ) ) {
						m->cornerExposed[c] = false;
					}
				}
			}
		}
		// Buildings stop here: their flags are affected by units only, never by other buildings.
		if ( m->kind != CLUSTER_KIND_UNIT ) {
			continue;
		}
		hits.QueryRect( g_BuildingObstacleProximityIndex, A );
		for ( uint32_t i = 0; i < hits.count; i++ ) {
			uint32_t	  h;
			ObstacleOwner o;
			if ( !hits.ResolveBuilding( i, h ) || !ResolveOwner( h, o ) || o.cluster == nullptr || o.cluster->id != id ) {
				continue;
			}
			// Supplies the corners and box that AddMember stored for the building, so they need
			// not be worked out from the footprint again.
			const ClusterMember *p = FindMember( h );
			if ( p == nullptr ) {
				continue;
			}
			for ( int32_t e = 0; e < 4; e++ ) {
				if ( !m->edgeExposed[e] ) {
					continue;
				}
				for ( int32_t f = 0; f < 4; f++ ) {
					if ( SegmentsIntersect2D( m->exactCorners[e], m->exactCorners[( e + 1 ) & 3], p->exactCorners[f],
											  p->exactCorners[( f + 1 ) & 3], nullptr ) ) {
						m->edgeExposed[e] = false;
						// One crossing is enough to cover the edge, so the building's other edges
						// need no test.
						break;
					}
				}
			}
			for ( int32_t c = 0; c < 4; c++ ) {
				Q_Vector inside;
				// The point is given z 0 to match the flattened box stored by AddMember.
				if ( m->cornerExposed[c] &&
					 p->box.ContainsPoint( Q_Vector( m->exactCorners[c].x, m->exactCorners[c].y, 0.0f ), inside, false ) ) {
					m->cornerExposed[c] = false;
				}
			}
		}
	}
}

/*
================
ObstacleCluster::IsPointClear
================
*/
bool ObstacleCluster::IsPointClear( float x, float y ) const {
	ObstacleHits hits;
	// Looks at this cluster's members only: neither the ground nor obstacles of other clusters are
	// considered. A point on the border of a unit's rectangle counts as blocked.
	hits.QueryPoint( g_UnitObstacleProximityIndex, x, y );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( hits.ResolveUnit( i, h ) && ResolveOwner( h, o ) && o.proxy != nullptr && o.cluster != nullptr &&
			 o.cluster->id == id && PointInRectInclusive( x, y, GetObstacleRect( *o.proxy ) ) ) {
			return false;
		}
	}
	hits.QueryPoint( g_BuildingObstacleProximityIndex, x, y );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveBuilding( i, h ) || !ResolveOwner( h, o ) || o.cluster == nullptr || o.cluster->id != id ) {
			continue;
		}
		const ClusterMember *p = FindMember( h );
		if ( p != nullptr && p->box.ContainsPoint2D( x, y, 0.0f, false ) ) {
			return false;
		}
	}
	return true;
}

/*
================
ObstacleCluster::IsSegmentClear
================
*/
bool ObstacleCluster::IsSegmentClear( const Q_Point &from, const Q_Point &to ) const {
	// Three tests that read and change nothing, in the order of what they cost against how often they refuse:
	// the cluster's buildings, the walker grid, then the cluster's units.
	if ( g_PathManager == nullptr ) {
		return false;
	}
	// The smaller and larger coordinates are sorted out because the segment may run in any
	// direction: from (5, 1) to (2, 4) gives left 2, top 1, right 5, bottom 4.
	const Q_Rect r( MinFloat( from.x, to.x ), MinFloat( from.y, to.y ), MaxFloat( from.x, to.x ), MaxFloat( from.y, to.y ) );
	ObstacleHits hits;
	hits.QueryRect( g_BuildingObstacleProximityIndex, r );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveBuilding( i, h ) || !ResolveOwner( h, o ) || o.cluster == nullptr || o.cluster->id != id ) {
			continue;
		}
		const ClusterMember *p = FindMember( h );
		Q_Point				 hit;
		// The index hit says only that the bounding rectangles meet; the segment itself is tested
		// against the turned box here.
		if ( p != nullptr && BoxMeetsSegment2D( p->box, from, to, hit ) ) {
			return false;
		}
	}
	if ( !g_PathManager->HasDirectPath( Q_Vector( from.x, from.y, 0.0f ), Q_Vector( to.x, to.y, 0.0f ), 4 ) ) {
		return false;
	}
	hits.QueryRect( g_UnitObstacleProximityIndex, r );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( hits.ResolveUnit( i, h ) && ResolveOwner( h, o ) && o.proxy != nullptr && o.cluster != nullptr &&
			 o.cluster->id == id && SegmentMeetsRect( from, to, GetObstacleRect( *o.proxy ) ) ) {
			return false;
		}
	}
	return true;
}

/*
================
ObstacleCluster::FindExposedCorner
================
*/
ClusterMember *ObstacleCluster::FindExposedCorner( const Q_Point &from, ClusterMember *preferred, int32_t &corner ) const {
	// Conditions run from cheap to costly and stop at the first failure: the stored flag, the
	// ground test, then the full segment test. The null test has to come before the call through
	// g_PathManager. The grown corner is used because the exact one lies on the obstacle's border
	// and would always be refused.
	auto usable = [&]( const ClusterMember *m, int32_t i ) {
		const Q_Point &g = m->grownCorners[i];
		return m->cornerExposed[i] && g_PathManager != nullptr &&
			   g_PathManager->IsGroundPositionWalkable( Q_Vector( g.x, g.y, 0.0f ) ) && IsSegmentClear( from, g );
	};
	// The preferred member gets the first chance on all four corners. After that the list is
	// walked in key order, so the same state gives the same choice.
	if ( preferred != nullptr ) {
		for ( int32_t i = 0; i < 4; i++ ) {
			if ( usable( preferred, i ) ) {
				corner = i;
				return preferred;
			}
		}
	}
	for ( ClusterMember *m = head; m != nullptr; m = m->next ) {
		for ( int32_t i = 0; i < 4; i++ ) {
			if ( usable( m, i ) ) {
				corner = i;
				return m;
			}
		}
	}
	// The index -1 goes together with the null result; callers must check for one of them before
	// using the corner.
	corner = -1;
	return nullptr;
}

/*
===============================================================================

	DynamicObstacleManager

===============================================================================
*/

bool DynamicObstacleManager::HandleList::Contains( uint32_t h ) const {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( handles[i] == h ) {
			return true;
		}
	}
	return false;
}

// Shifts all entries up by one, so the cost grows with the length of the list. A full list
// silently ignores the handle.
void DynamicObstacleManager::HandleList::PushFront( uint32_t h ) {
	if ( count >= MEMBER_COUNT ) {
		return;
	}
	for ( uint32_t i = count; i > 0; i-- ) {
		handles[i] = handles[i - 1];
	}
	handles[0] = h;
	count++;
}

void DynamicObstacleManager::HandleList::PushBack( uint32_t h ) {
	if ( count < MEMBER_COUNT ) {
		handles[count++] = h;
	}
}

// The list must not be empty: the count is unsigned and would wrap round from 0. Callers here test
// the count first.
uint32_t DynamicObstacleManager::HandleList::PopFront() {
	const uint32_t h = handles[0];
	for ( uint32_t i = 1; i < count; i++ ) {
		handles[i - 1] = handles[i];
	}
	count--;
	return h;
}

// The head is passed by reference and must belong to the list that holds c, either free or used.
// When c is first in line the head moves on; with the wrong head it would be left pointing at a
// cluster that has gone.
static void UnlinkCluster( ObstacleCluster *&head, ObstacleCluster *c ) {
	if ( c->poolPrev != nullptr ) {
		c->poolPrev->poolNext = c->poolNext;
	} else if ( head == c ) {
		head = c->poolNext;
	}
	if ( c->poolNext != nullptr ) {
		c->poolNext->poolPrev = c->poolPrev;
	}
	c->poolPrev = c->poolNext = nullptr;
}

// Overwrites both pool links without reading them. A cluster must therefore be unlinked first,
// unless the whole list is being rebuilt from a null head.
static void PrependCluster( ObstacleCluster *&head, ObstacleCluster *c ) {
	c->poolPrev = nullptr;
	c->poolNext = head;
	if ( head != nullptr ) {
		head->poolPrev = c;
	}
	head = c;
}

// Works on the pool links only. The record's place in a cluster is a separate list, kept by
// ObstacleCluster::Unlink.
static void UnlinkMember( ClusterMember *&head, ClusterMember *m ) {
	if ( m->poolPrev != nullptr ) {
		m->poolPrev->poolNext = m->poolNext;
	} else if ( head == m ) {
		head = m->poolNext;
	}
	if ( m->poolNext != nullptr ) {
		m->poolNext->poolPrev = m->poolPrev;
	}
	m->poolPrev = m->poolNext = nullptr;
}

static void PrependMember( ClusterMember *&head, ClusterMember *m ) {
	m->poolPrev = nullptr;
	m->poolNext = head;
	if ( head != nullptr ) {
		head->poolPrev = m;
	}
	head = m;
}

/*
================
DynamicObstacleManager::MarkInUse
================
*/
void DynamicObstacleManager::MarkInUse( const ObstacleCluster *c, bool inUse ) {
	// The slot is the distance from the start of the array. FindCluster answers from this flag, so
	// it must change with every move between the free and the used list.
	const std::ptrdiff_t slot = c - clusters;
	if ( slot >= 0 && static_cast<size_t>( slot ) < CLUSTER_COUNT ) {
		clusterInUse[slot] = inUse;
	}
}

/*
================
DynamicObstacleManager::Init
================
*/
bool DynamicObstacleManager::Init() {
	// Frees what an earlier Init allocated, so calling it twice does not leak.
	Kill();
	clusters = new ObstacleCluster[CLUSTER_COUNT];
	clusterInUse = new bool[CLUSTER_COUNT]();
	members = new ClusterMember[MEMBER_COUNT];
	floodQueue = new HandleList;
	component = new HandleList;
	assigned = new HandleList;
	freeHead = usedHead = nullptr;
	// Counting down while prepending leaves slot 0 at the head, so the first clusters handed out
	// have ids 1, 2, 3. An id is its slot plus one, and 0 is never a valid id.
	for ( uint32_t i = CLUSTER_COUNT; i > 0; i-- ) {
		clusters[i - 1].id = i;
		PrependCluster( freeHead, &clusters[i - 1] );
	}
	freeMembers = usedMembers = nullptr;
	for ( uint32_t i = MEMBER_COUNT; i > 0; i-- ) {
		// A fixed number for the slot, which AddToStateHash uses to describe the free list without
		// addresses.
		members[i - 1].poolIndex = static_cast<int32_t>( i - 1 );
		PrependMember( freeMembers, &members[i - 1] );
	}
	usedClusterCount = usedMemberCount = 0;
	g_DetourBuilder.Init();
	initialised = true;
	return true;
}

/*
================
DynamicObstacleManager::Kill
================
*/
void DynamicObstacleManager::Kill() {
	if ( clusters != nullptr ) {
		// Units still pointing at a cluster have their link cleared before the arrays are deleted,
		// otherwise they would keep pointers to freed memory.
		for ( ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext ) {
			for ( ClusterMember *m = c->GetFirstMember(); m != nullptr; m = m->next ) {
				ObstacleOwner o;
				if ( m->kind == CLUSTER_KIND_UNIT && ResolveOwner( m->handle, o ) ) {
					SetLink( m->handle, nullptr );
				}
			}
		}
	}
	if ( initialised ) {
		g_DetourBuilder.Kill();
	}
	Free();
}

/*
================
DynamicObstacleManager::Free
================
*/
void DynamicObstacleManager::Free() {
	// Deleting null does nothing, so this also works when Init never ran. The pointers are nulled
	// afterwards, which makes a second call harmless.
	delete[] clusters;
	delete[] clusterInUse;
	delete[] members;
	delete floodQueue;
	delete component;
	delete assigned;
	clusters = nullptr;
	clusterInUse = nullptr;
	members = nullptr;
	floodQueue = component = assigned = nullptr;
	freeHead = usedHead = nullptr;
	freeMembers = usedMembers = nullptr;
	usedClusterCount = usedMemberCount = 0;
	initialised = false;
}

/*
================
DynamicObstacleManager::Reset
================
*/
bool DynamicObstacleManager::Reset() {
	if ( !initialised ) {
		return false;
	}
	// Always takes the head, since each pass moves that cluster to the free list. Clear leaves the
	// owners' links as they are.
	while ( ObstacleCluster *c = usedHead ) {
		c->Clear();
		UnlinkCluster( usedHead, c );
		PrependCluster( freeHead, c );
		MarkInUse( c, false );
		usedClusterCount--;
	}
	// the orders the last game left would give the next one its cluster ids and records in another order
	if ( usedMemberCount == 0 ) {
		// Rebuilt only once every record is back, because a record still in use would otherwise
		// end up on the free list as well. Afterwards ids are handed out from 1 again, as after
		// Init.
		freeHead = nullptr;
		for ( uint32_t i = CLUSTER_COUNT; i > 0; i-- ) {
			PrependCluster( freeHead, &clusters[i - 1] );
		}
		freeMembers = usedMembers = nullptr;
		for ( uint32_t i = MEMBER_COUNT; i > 0; i-- ) {
			PrependMember( freeMembers, &members[i - 1] );
		}
	}
	return true;
}

/*
================
DynamicObstacleManager::AllocCluster
================
*/
ObstacleCluster *DynamicObstacleManager::AllocCluster() {
	// Takes the head of the free list, so the order of that list decides the next id. Null means
	// that all clusters are in use. New clusters go to the front of the used list.
	ObstacleCluster *c = freeHead;
	if ( c == nullptr ) {
		return nullptr;
	}
	UnlinkCluster( freeHead, c );
	c->Clear();
	c->signature = 0;
	PrependCluster( usedHead, c );
	MarkInUse( c, true );
	usedClusterCount++;
	return c;
}

/*
================
DynamicObstacleManager::FreeCluster
================
*/
void DynamicObstacleManager::FreeCluster( ObstacleCluster *c ) {
	if ( c == nullptr ) {
		return;
	}
	// The members go back to the pool too, but their owners keep their links, so the caller must
	// clear or replace those. The cluster has to be on the used list, or the count would go wrong.
	c->Clear();
	UnlinkCluster( usedHead, c );
	PrependCluster( freeHead, c );
	MarkInUse( c, false );
	usedClusterCount--;
}

/*
================
DynamicObstacleManager::FindCluster
================
*/
ObstacleCluster *DynamicObstacleManager::FindCluster( uint32_t id ) const {
	// ids are the slots' from Init on: the slot answers as the walk of the used list would
	if ( clusters != nullptr && id >= 1 && id <= CLUSTER_COUNT && clusters[id - 1].id == id ) {
		// Id 7 is looked up in slot 6 without a walk. An id whose slot is free gives null, so an
		// outdated id is not answered with an idle cluster.
		return clusterInUse[id - 1] ? &clusters[id - 1] : nullptr;
	}
	for ( ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext ) {
		if ( c->id == id ) {
			return c;
		}
	}
	return nullptr;
}

/*
================
DynamicObstacleManager::TakeCluster
================
*/
ObstacleCluster *DynamicObstacleManager::TakeCluster( uint32_t id ) {
	// Fetches one particular id from the free list instead of the next in line, and gives null
	// when that id is already in use. Unlike AllocCluster it neither clears the cluster nor resets
	// its signature.
	for ( ObstacleCluster *c = freeHead; c != nullptr; c = c->poolNext ) {
		if ( c->id == id ) {
			UnlinkCluster( freeHead, c );
			PrependCluster( usedHead, c );
			MarkInUse( c, true );
			usedClusterCount++;
			return c;
		}
	}
	return nullptr;
}

/*
================
DynamicObstacleManager::SetClusterFreeOrder
================
*/
bool DynamicObstacleManager::SetClusterFreeOrder( const uint32_t *ids, uint32_t count ) {
	// The ids must name every free cluster exactly once. The count matches the number of free
	// clusters, and the loop refuses used, unknown and repeated ids, so what passes is a full
	// reordering.
	if ( !initialised || count != CLUSTER_COUNT - usedClusterCount ) {
		return false;
	}
	std::vector<ObstacleCluster *> order;
	for ( uint32_t i = 0; i < count; i++ ) {
		ObstacleCluster *c = ids[i] >= 1 && ids[i] <= CLUSTER_COUNT ? &clusters[ids[i] - 1] : nullptr;
		if ( c == nullptr || c->id != ids[i] || clusterInUse[ids[i] - 1] || std::find( order.begin(), order.end(), c ) != order.end() ) {
			return false;
		}
		order.push_back( c );
	}
	// Nothing has been changed up to this point, so a refused order leaves the old list intact.
	// Prepending from the back makes ids 3, 1, 2 come out with 3 at the head.
	freeHead = nullptr;
	for ( size_t i = order.size(); i > 0; i-- ) {
		PrependCluster( freeHead, order[i - 1] );
	}
	return true;
}

/*
================
DynamicObstacleManager::SetMemberFreeOrder
================
*/
bool DynamicObstacleManager::SetMemberFreeOrder( const int32_t *indices, uint32_t count ) {
	if ( !initialised || count != MEMBER_COUNT - usedMemberCount ) {
		return false;
	}
	// One array marks the records that are free now, the other those already named. With the count
	// equal to the number of free records, the two checks together prove that none is missing.
	std::vector<uint8_t> free( MEMBER_COUNT, 0 ), seen( MEMBER_COUNT, 0 );
	for ( const ClusterMember *m = freeMembers; m != nullptr; m = m->poolNext ) {
		free[static_cast<size_t>( m - members )] = 1;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( indices[i] < 0 || indices[i] >= static_cast<int32_t>( MEMBER_COUNT ) || free[indices[i]] == 0 || seen[indices[i]] != 0 ) {
			return false;
		}
		seen[indices[i]] = 1;
	}
	freeMembers = nullptr;
	// Prepended from last to first, so indices[0] becomes the next record handed out.
	for ( uint32_t i = count; i > 0; i-- ) {
		PrependMember( freeMembers, &members[indices[i - 1]] );
	}
	return true;
}

/*
================
DynamicObstacleManager::PlaceUsedMembers

A load allocates its records from a fresh free list, not at the slots they held; the slot decides where a
record goes on the free list once freed, so the loaded game's free list would part from the saved one.
================
*/
bool DynamicObstacleManager::PlaceUsedMembers( const int32_t *indices, uint32_t count ) {
	if ( !initialised || count != usedMemberCount ) {
		return false;
	}
	std::vector<uint8_t> seen( MEMBER_COUNT, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( indices[i] < 0 || indices[i] >= static_cast<int32_t>( MEMBER_COUNT ) || seen[indices[i]] != 0 ) {
			return false;
		}
		seen[indices[i]] = 1;
	}
	// the records as they stand, in used-list order, and each cluster's members by their place in that list
	std::vector<ClusterMember> saved;
	// Maps a pool slot to its position in the used list. If the used list holds slots 2, 1, 0,
	// then slot 2 has place 0 and its record will move to slot indices[0].
	std::vector<int32_t>	   place( MEMBER_COUNT, -1 );
	for ( ClusterMember *m = usedMembers; m != nullptr; m = m->poolNext ) {
		place[static_cast<size_t>( m - members )] = static_cast<int32_t>( saved.size() );
		saved.push_back( *m );
	}
	std::vector<std::vector<int32_t>> chains;
	uint32_t						  inClusters = 0;
	for ( ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext ) {
		chains.emplace_back();
		for ( ClusterMember *m = c->GetFirstMember(); m != nullptr; m = m->next ) {
			chains.back().push_back( place[static_cast<size_t>( m - members )] );
			inClusters++;
		}
	}
	// Every used record must belong to exactly one cluster, since Clear below reaches only records
	// in clusters. This is the last check before anything changes.
	if ( saved.size() != count || inClusters != count ) {
		return false;
	}
	std::vector<uint32_t> signatures;
	for ( ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext ) {
		// Kept aside because AppendRecord does not compute signatures.
		signatures.push_back( c->signature );
		c->Clear();
	}
	// All records are free by now, so any slot can be claimed. Going backwards while prepending
	// gives a used list in the order of indices.
	for ( uint32_t k = count; k > 0; k-- ) {
		const ClusterMember &from = saved[k - 1];
		ClusterMember		*m = &members[indices[k - 1]];
		UnlinkMember( freeMembers, m );
		// Copied field by field, because the pool links and poolIndex belong to the slot and must
		// not come along from the saved copy.
		m->handle = from.handle;
		m->kind = from.kind;
		m->proxy = from.proxy;
		m->position = from.position;
		for ( int32_t i = 0; i < 4; i++ ) {
			m->grownCorners[i] = from.grownCorners[i];
			m->exactCorners[i] = from.exactCorners[i];
			m->edgeExposed[i] = from.edgeExposed[i];
			m->cornerExposed[i] = from.cornerExposed[i];
		}
		m->box = from.box;
		PrependMember( usedMembers, m );
		usedMemberCount++;
	}
	size_t chain = 0;
	// The clusters were emptied but not moved, so this walk meets them in the order in which the
	// chains were gathered. The members of each chain are still in key order, so appending keeps
	// the list sorted. Emptying and refilling disturbs the free list, so SetMemberFreeOrder has to
	// come after this method.
	for ( ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext, chain++ ) {
		for ( int32_t at : chains[chain] ) {
			c->AppendRecord( &members[indices[at]] );
		}
		c->signature = signatures[chain];
	}
	return true;
}

/*
================
DynamicObstacleManager::AllocMember
================
*/
ClusterMember *DynamicObstacleManager::AllocMember() {
	// The record still holds what its last user left in it, and AddMember fills it in. Null means
	// the pool is exhausted.
	ClusterMember *m = freeMembers;
	if ( m == nullptr ) {
		return nullptr;
	}
	UnlinkMember( freeMembers, m );
	PrependMember( usedMembers, m );
	usedMemberCount++;
	return m;
}

/*
================
DynamicObstacleManager::FreeMember
================
*/
void DynamicObstacleManager::FreeMember( ClusterMember *m ) {
	// The record must already be out of its cluster's list, because only the pool links are
	// handled here. It goes to the front of the free list and is the next one handed out.
	UnlinkMember( usedMembers, m );
	PrependMember( freeMembers, m );
	usedMemberCount--;
}

/*
================
DynamicObstacleManager::FindMemberByHandle
================
*/
ClusterMember *DynamicObstacleManager::FindMemberByHandle( uint32_t handle ) const {
	// Walks the used records of all clusters, newest first, and compares the handle alone. When
	// the cluster is known, FindMember is the shorter way.
	for ( ClusterMember *m = usedMembers; m != nullptr; m = m->poolNext ) {
		if ( m->handle == handle ) {
			return m;
		}
	}
	return nullptr;
}

/*
================
DynamicObstacleManager::JoinUnit

The unit's proxy is already filed. Units and buildings it touches give the clusters to join; none gives a
cluster of its own.
================
*/
ObstacleCluster *DynamicObstacleManager::JoinUnit( uint32_t handle ) {
	ObstacleOwner self;
	if ( !initialised || !ResolveOwner( handle, self ) || self.proxy == nullptr ) {
		return nullptr;
	}
	// A unit that is already linked stays where it is, so joining twice adds no second record.
	if ( self.cluster != nullptr ) {
		return self.cluster;
	}
	const Q_Rect  R = GetObstacleRect( *self.proxy );
	const Q_Point rc[4] = { Q_Point( R.left, R.top ), Q_Point( R.right, R.top ), Q_Point( R.right, R.bottom ),
							Q_Point( R.left, R.bottom ) };
	uint32_t	  ids[MEMBER_COUNT];
	uint32_t	  idCount = 0;
	// Puts a new id at the front and ignores one already present, so a cluster met through several
	// neighbours is merged once.
	auto		  addId = [&]( uint32_t id ) {
		 for ( uint32_t i = 0; i < idCount; i++ ) {
			 if ( ids[i] == id ) {
				 return;
			 }
		 }
		 for ( uint32_t i = idCount; i > 0; i-- ) {
			 ids[i] = ids[i - 1];
		 }
		 ids[0] = id;
		 idCount++;
	};
	// Candidates go to the head of their lists, so the lists run against the query order.
	ObstacleHits units;
	units.QueryRect( g_UnitObstacleProximityIndex, R );
	ObstacleHits buildings;
	buildings.QueryRect( g_BuildingObstacleProximityIndex, R );
	uint32_t unitIds[ObstacleHits::CAPACITY];
	uint32_t unitCount = 0;
	for ( uint32_t i = 0; i < units.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		// The unit itself is in the index as well and is skipped. For other units the index hit is
		// enough, with no closer test.
		if ( units.ResolveUnit( i, h ) && h != handle && ResolveOwner( h, o ) && o.cluster != nullptr ) {
			unitIds[unitCount++] = o.cluster->id;
		}
	}
	uint32_t buildingIds[ObstacleHits::CAPACITY];
	uint32_t buildingCount = 0;
	for ( uint32_t i = 0; i < buildings.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !buildings.ResolveBuilding( i, h ) || !ResolveOwner( h, o ) || o.cluster == nullptr ) {
			continue;
		}
		const ClusterMember *p = o.cluster->FindMember( h );
		if ( p == nullptr ) {
			continue;
		}
		bool touches = false;
		// The index works on upright rectangles, and a turned footprint can fill just part of its
		// own. So the unit's four sides are tested against the building's four edges.
		for ( int32_t s = 0; s < 4 && !touches; s++ ) {
			for ( int32_t e = 0; e < 4 && !touches; e++ ) {
				touches = SegmentsIntersect2D( rc[s], rc[( s + 1 ) & 3], p->exactCorners[e], p->exactCorners[( e + 1 ) & 3],
											   nullptr );
			}
		}
		if ( touches ) {
			buildingIds[buildingCount++] = o.cluster->id;
		}
	}
	// Run backwards because addId prepends. Units in clusters 4 and 7 give the list 4, 7; a
	// building in cluster 9 then makes it 9, 4, 7, the order in which MergeClusters empties them.
	for ( uint32_t i = unitCount; i > 0; i-- ) {
		addId( unitIds[i - 1] );
	}
	for ( uint32_t i = buildingCount; i > 0; i-- ) {
		addId( buildingIds[i - 1] );
	}
	ObstacleCluster *cluster = nullptr;
	if ( idCount == 0 ) {
		cluster = AllocCluster();
	} else if ( idCount == 1 ) {
		cluster = FindCluster( ids[0] );
	} else {
		cluster = MergeClusters( ids, idCount );
	}
	if ( cluster == nullptr ) {
		return nullptr;
	}
	if ( cluster->AddMember( handle ) == nullptr ) {
		// A cluster opened just for this unit is given back if the unit cannot be added; one that
		// already has members stays.
		if ( cluster->IsEmpty() ) {
			FreeCluster( cluster );
		}
		return nullptr;
	}
	SetLink( handle, cluster );
	return cluster;
}

/*
================
DynamicObstacleManager::LeaveUnit
================
*/
void DynamicObstacleManager::LeaveUnit( uint32_t handle ) {
	ObstacleOwner self;
	if ( !initialised || !ResolveOwner( handle, self ) || self.cluster == nullptr ) {
		return;
	}
	// Kept in a local because the owner's link is cleared below, while the cluster is still needed
	// for the split.
	ObstacleCluster *c = self.cluster;
	RemoveProxy( handle );
	c->RemoveMember( handle );
	SetLink( handle, nullptr );
	// A building alone is a valid cluster, the same state that JoinBuilding creates, so there is
	// nothing to split or sweep.
	if ( c->GetMemberCount() == 1 && c->GetFirstMember()->kind == CLUSTER_KIND_BUILDING ) {
		return;
	}
	if ( c->IsEmpty() ) {
		FreeCluster( c );
		Sweep();
		return;
	}
	// The departed unit may have been the only link between the others. The call frees c, so c
	// must not be used after it.
	SplitCluster( c );
}

/*
================
DynamicObstacleManager::JoinBuilding
================
*/
ObstacleCluster *DynamicObstacleManager::JoinBuilding( uint32_t handle ) {
	if ( !initialised ) {
		return nullptr;
	}
	// A building opens a cluster of its own even if others are near; units that touch it later
	// bring clusters together through JoinUnit.
	ObstacleCluster *c = AllocCluster();
	if ( c == nullptr ) {
		return nullptr;
	}
	if ( c->AddMember( handle ) == nullptr ) {
		FreeCluster( c );
		return nullptr;
	}
	SetLink( handle, c );
	return c;
}

/*
================
DynamicObstacleManager::LeaveBuilding
================
*/
void DynamicObstacleManager::LeaveBuilding( uint32_t handle ) {
	ObstacleOwner self;
	if ( !initialised || !ResolveOwner( handle, self ) || self.cluster == nullptr ) {
		return;
	}
	ObstacleCluster *c = self.cluster;
	c->RemoveMember( handle );
	if ( !c->IsEmpty() ) {
		// Splitting resets the links of the remaining members only, so the link of the departed
		// building is cleared separately at the end.
		SplitCluster( c );
	} else {
		FreeCluster( c );
	}
	SetLink( handle, nullptr );
}

/*
================
DynamicObstacleManager::MergeClusters
================
*/
ObstacleCluster *DynamicObstacleManager::MergeClusters( const uint32_t *ids, uint32_t idCount ) {
	// All ids are checked before the first cluster is emptied, so an unknown id leaves everything
	// as it was.
	for ( uint32_t i = 0; i < idCount; i++ ) {
		if ( FindCluster( ids[i] ) == nullptr ) {
			return nullptr;
		}
	}
	// Borrows the two flood fill lists as scratch space, so it must not run in the middle of
	// CollectConnected.
	HandleList &units = *floodQueue;
	HandleList &buildings = *component;
	units.count = buildings.count = 0;
	for ( uint32_t i = 0; i < idCount; i++ ) {
		ObstacleCluster *c = FindCluster( ids[i] );
		for ( const ClusterMember *m = c->GetFirstMember(); m != nullptr; m = m->next ) {
			( m->kind == CLUSTER_KIND_UNIT ? units : buildings ).PushFront( m->handle );
		}
		// The proxies stay filed, because the units are still in the world and enter the new
		// cluster right away.
		c->ReleaseMembers( false );
		FreeCluster( c );
	}
	ObstacleCluster *n = AllocCluster();
	// Units are added before buildings. The member list gets sorted either way, but the order
	// decides which pool record each handle receives, and so the order of later free lists.
	for ( HandleList *list : { &units, &buildings } ) {
		for ( uint32_t i = 0; i < list->count; i++ ) {
			if ( n->AddMember( list->handles[i] ) != nullptr ) {
				SetLink( list->handles[i], n );
			} else {
				// A handle that could not be added must lose its link, as its old cluster has been
				// freed.
				SetLink( list->handles[i], nullptr );
			}
		}
	}
	units.count = buildings.count = 0;
	return n;
}

bool DynamicObstacleManager::IsListed( uint32_t h ) const {
	// An object is known if it already has a new cluster, waits in the queue or has been reached.
	// Without this test two touching objects would queue each other for ever.
	return assigned->Contains( h ) || floodQueue->Contains( h ) || component->Contains( h );
}

/*
================
DynamicObstacleManager::CollectConnected

A flood fill over the old cluster's members from start; the component list ends holding every object reached.
================
*/
void DynamicObstacleManager::CollectConnected( uint32_t start, const ObstacleCluster *old ) {
	// If A touches B and B touches C, starting at A gives component A and queue B, then B, A with
	// C queued, then C, B, A. The old cluster must keep its members until the fill is done, since
	// FindMember on it decides who may be reached.
	component->count = 0;
	floodQueue->count = 0;
	uint32_t	 current = start;
	ObstacleHits hits;
	for ( ;; ) {
		ObstacleOwner self;
		// An object with no proxy has no shape to spread from, so it is not entered in the
		// component. If it was the start, the component stays empty.
		if ( ResolveOwner( current, self ) && self.proxy != nullptr ) {
			const Q_Rect R = GetObstacleRect( *self.proxy );
			if ( !component->Contains( current ) ) {
				component->PushFront( current );
			}
			if ( KindOf( current ) == CLUSTER_KIND_UNIT ) {
				Q_OrientedBox probe;
				probe.center = self.position;
				probe.extents.Set( AbsFloat( R.right - self.position.x ), AbsFloat( R.top - self.position.y ), 1.0f );
				hits.QueryRect( g_UnitObstacleProximityIndex, R );
				for ( uint32_t i = 0; i < hits.count; i++ ) {
					uint32_t	  h;
					ObstacleOwner o;
					// Dead or incapacitated units are not spread to. The query also returns the
					// current unit itself, which IsListed filters out because it is already in the
					// component.
					if ( hits.ResolveUnit( i, h ) && ResolveOwner( h, o ) && !o.deadOrIncapacitated &&
						 old->FindMember( h ) != nullptr && !IsListed( h ) ) {
						floodQueue->PushBack( h );
					}
				}
				hits.QueryRect( g_BuildingObstacleProximityIndex, R );
				for ( uint32_t i = 0; i < hits.count; i++ ) {
					uint32_t	  h;
					ObstacleOwner o;
					// The exact overlap test comes last because the lookups before it rule out
					// most candidates more cheaply.
					if ( hits.ResolveBuilding( i, h ) && ResolveOwner( h, o ) && old->FindMember( h ) != nullptr &&
						 !IsListed( h ) && o.footprint.Overlaps( probe ) ) {
						floodQueue->PushBack( h );
					}
				}
			} else {
				// A building spreads to units only, so two buildings end up in one component only
				// through units between them.
				Q_OrientedBox probe = self.footprint;
				probe.center.z = 0.0f;
				hits.QueryRect( g_UnitObstacleProximityIndex, R );
				for ( uint32_t i = 0; i < hits.count; i++ ) {
					uint32_t	  h;
					ObstacleOwner o;
					if ( !hits.ResolveUnit( i, h ) || !ResolveOwner( h, o ) || o.deadOrIncapacitated || o.proxy == nullptr ||
						 old->FindMember( h ) == nullptr || IsListed( h ) ) {
						continue;
					}
					const Q_Rect  B = GetObstacleRect( *o.proxy );
					Q_OrientedBox box;
					box.center.Set( o.position.x, o.position.y, 0.0f );
					box.extents.Set( AbsFloat( B.right - o.position.x ), AbsFloat( B.top - o.position.y ), 1.0f );
					if ( box.Overlaps( probe ) ) {
						floodQueue->PushBack( h );
					}
				}
			}
		}
		if ( floodQueue->count == 0 ) {
			break;
		}
		// Taken from the front while finds go to the back, so nearer objects are visited before
		// those reached through them.
		current = floodQueue->PopFront();
	}
}

/*
================
DynamicObstacleManager::SplitCluster
================
*/
void DynamicObstacleManager::SplitCluster( ObstacleCluster *old ) {
	if ( old == nullptr ) {
		return;
	}
	// All links are cleared first, so that a null cluster in the loop below means the member has
	// not been placed yet.
	for ( const ClusterMember *m = old->GetFirstMember(); m != nullptr; m = m->next ) {
		SetLink( m->handle, nullptr );
	}
	assigned->count = 0;
	for ( const ClusterMember *m = old->GetFirstMember(); m != nullptr; m = m->next ) {
		ObstacleOwner o;
		if ( !ResolveOwner( m->handle, o ) || o.cluster != nullptr ) {
			continue;
		}
		CollectConnected( m->handle, old );
		if ( component->count == 0 ) {
			continue;
		}
		// The old cluster still holds its records here, so during the split a placed member has
		// one record in the old cluster and one in the new.
		ObstacleCluster *n = AllocCluster();
		while ( component->count > 0 ) {
			const uint32_t h = component->PopFront();
			// Noted even if adding fails, so that a later flood fill does not reach the object
			// again.
			assigned->PushFront( h );
			if ( n != nullptr && n->AddMember( h ) != nullptr ) {
				SetLink( h, n );
			}
		}
		if ( n != nullptr && n->IsEmpty() ) {
			FreeCluster( n );
		}
	}
	// Only now may the old cluster go: the loop walks its list and CollectConnected searches it.
	// Sweep then deals with pieces too small to keep; if B left a chain A, B, C, then A and C are
	// now lone units and both are dissolved.
	FreeCluster( old );
	Sweep();
}

/*
================
DynamicObstacleManager::SplitBuildingCluster
================
*/
void DynamicObstacleManager::SplitBuildingCluster( ObstacleCluster *cluster ) {
	// The handles are copied out first, because freeing the cluster gives up its records. The
	// cluster should hold buildings only, which Sweep ensures by removing the units before the
	// call.
	HandleList &list = *floodQueue;
	list.count = 0;
	for ( const ClusterMember *m = cluster->GetFirstMember(); m != nullptr; m = m->next ) {
		list.PushBack( m->handle );
	}
	FreeCluster( cluster );
	for ( uint32_t i = 0; i < list.count; i++ ) {
		ObstacleCluster *n = AllocCluster();
		if ( n != nullptr && n->AddMember( list.handles[i] ) != nullptr ) {
			SetLink( list.handles[i], n );
		} else {
			// With no cluster or no record left, the building ends up unlinked instead of pointing
			// at the freed cluster.
			if ( n != nullptr ) {
				FreeCluster( n );
			}
			SetLink( list.handles[i], nullptr );
		}
	}
	list.count = 0;
}

/*
================
DynamicObstacleManager::Sweep

Clusters of one unit alone, and clusters with no enemy pair, are dissolved or stripped of their units.
================
*/
void DynamicObstacleManager::Sweep() {
	// Holds the last cluster that was kept, the point from which the walk can go on after the
	// current one has been freed.
	ObstacleCluster *passed = nullptr;
	ObstacleCluster *c = usedHead;
	while ( c != nullptr ) {
		const uint32_t n = c->GetMemberCount();
		const bool	   building = c->HasBuilding();
		// Kept are an empty cluster, a lone building, and two or more members with an enemy pair
		// among them. A lone unit, and two or more members without enemies, go on to the code
		// below.
		if ( ( n != 1 || building ) && ( n <= 1 || c->HasEnemyPair() ) ) {
			passed = c;
			c = c->poolNext;
			continue;
		}
		if ( building ) {
			// Read in advance because the split frees c. The clusters it creates go to the front
			// of the used list, behind the walk, and are lone buildings that would be kept anyway.
			ObstacleCluster *next = c->poolNext;
			c->RemoveUnitMembers();
			if ( c->GetMemberCount() > 1 ) {
				SplitBuildingCluster( c );
			} else {
				passed = c;
			}
			c = next;
			continue;
		}
		c->ReleaseMembers( true );
		FreeCluster( c );
		// FreeCluster has moved c to the free list, so its poolNext now leads into that list. The
		// walk resumes after the last kept cluster, or at the head if none has been kept.
		c = passed != nullptr ? passed->poolNext : usedHead;
	}
}

/*
================
DynamicObstacleManager::AddToStateHash
================
*/
void DynamicObstacleManager::AddToStateHash( StateHash &hash ) const {
	// Clusters are hashed in used-list order, so two states with equal clusters in a different
	// order give a different input. Exposure flags are left out; UpdateExposure can derive them
	// again.
	hash.AddU32( usedClusterCount );
	for ( const ObstacleCluster *c = usedHead; c != nullptr; c = c->poolNext ) {
		hash.AddU32( c->id );
		hash.AddU32( c->signature );
		hash.AddU32( c->GetMemberCount() );
		for ( const ClusterMember *m = c->GetFirstMember(); m != nullptr; m = m->next ) {
			hash.AddU32( m->handle );
			hash.AddU32( m->kind );
			for ( int32_t i = 0; i < 4; i++ ) {
				hash.AddFloat( m->grownCorners[i].x );
				hash.AddFloat( m->grownCorners[i].y );
				hash.AddFloat( m->exactCorners[i].x );
				hash.AddFloat( m->exactCorners[i].y );
			}
			hash.AddFloat( m->box.center.x );
			hash.AddFloat( m->box.center.y );
			hash.AddFloat( m->box.extents.x );
			hash.AddFloat( m->box.extents.y );
			hash.AddFloat( m->box.orientation.w );
			hash.AddFloat( m->box.orientation.z );
		}
	}
	// The free list counts as state because its order decides which record the next member
	// receives. The indexes stand in for the records, since addresses differ from run to run.
	hash.AddU32( MEMBER_COUNT - usedMemberCount );
	for ( const ClusterMember *m = freeMembers; m != nullptr; m = m->poolNext ) {
		hash.AddI32( m->poolIndex );
	}
}
