/*
 * Writes the obstacle clusters and the group moves to a byte buffer and restores them from a
 * reader. The writers walk the used lists from the head and put each count before its entries;
 * clusters name their members by handle and groups their formations by id. Each reader first
 * initialises or resets its manager, reads its whole section into temporary records while checking
 * ids, counts and references, and takes pool records only when all of that holds. A false result
 * therefore comes before any record is taken. Writer and reader must keep the same field order.
 */
#include "pathing/PathingSaveData.h"

#include <cstring>

#include "base/Q_ByteReader.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"

namespace {

// Handle 4, kind 4, position 12, sixteen corner floats 64, box extents 12, center 12 and
// orientation 16 add up to 124.
constexpr uint32_t MEMBER_BYTES = 124;
constexpr uint32_t FORMATION_BYTES = 88;
// Id 4, centre 12 and formation count 4 make 20; the formation ids that follow are not included.
constexpr uint32_t GROUP_BYTES = 20;

// Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32( std::vector<uint8_t> &out, uint32_t v ) {
	for ( int32_t i = 0; i < 4; i++ ) {
		out.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
}

// Copies the bit pattern, so no precision is lost as it would be through text or rounding.
void PutFloat( std::vector<uint8_t> &out, float f ) {
	uint32_t bits;
	std::memcpy( &bits, &f, sizeof( bits ) );
	PutU32( out, bits );
}

void PutVector( std::vector<uint8_t> &out, const Q_Vector &v ) {
	PutFloat( out, v.x );
	PutFloat( out, v.y );
	PutFloat( out, v.z );
}

void PutQuaternion( std::vector<uint8_t> &out, const Q_Quaternion &q ) {
	PutFloat( out, q.w );
	PutFloat( out, q.x );
	PutFloat( out, q.y );
	PutFloat( out, q.z );
}

// The floats pass through a local array, so v is untouched when the read fails. The fourth
// component is not in the data and becomes 1.0.
bool ReadVector( Q_ByteReader &r, Q_Vector &v ) {
	float f[3];
	if ( !r.ReadFloatArray( f, 3 ) ) {
		return false;
	}
	v = Q_Vector( f[0], f[1], f[2], 1.0f );
	return true;
}

bool ReadQuaternion( Q_ByteReader &r, Q_Quaternion &q ) {
	float f[4];
	if ( !r.ReadFloatArray( f, 4 ) ) {
		return false;
	}
	q = Q_Quaternion( f[0], f[1], f[2], f[3] );
	return true;
}

// One member as read, held back until the whole section is checked; used is set once a cluster
// claims it.
struct SavedMember {
	uint32_t	  handle = 0;
	uint32_t	  kind = 0;
	Q_Vector	  position;
	Q_Point		  grown[4];
	Q_Point		  exact[4];
	Q_OrientedBox box;
	bool		  used = false;
};

// Refers to members by index because their pool records are not taken until the checks are over.
struct SavedCluster {
	uint32_t			  id = 0;
	std::vector<uint32_t> members; // indexes into the saved members
	uint32_t			  signature = 0;
};

// The member values stay apart from the formation's own fields until LoadState takes both.
struct SavedFormation {
	Formation			  values;
	std::vector<uint32_t> members;
	bool				  used = false;
};

struct SavedGroup {
	uint32_t			  id = 0;
	Q_Vector			  centre;
	std::vector<uint32_t> formations; // indexes into the saved formations
};

} // namespace

/*
================
WriteObstacleClusters
================
*/
void WriteObstacleClusters( std::vector<uint8_t> &out ) {
	const DynamicObstacleManager &m = g_DynamicObstacleManager;
	// The reader takes exactly this many records, so the count has to agree with the list walked
	// below.
	PutU32( out, m.GetUsedMemberCount() );
	for ( const ClusterMember *r = m.GetUsedMemberHead(); r != nullptr; r = r->poolNext ) {
		PutU32( out, r->handle );
		PutU32( out, r->kind );
		PutVector( out, r->position );
		// All four grown corners come first, then the four exact ones, x before y, which makes the
		// 16 floats that the reader takes in one go.
		for ( const Q_Point *corners : { r->grownCorners, r->exactCorners } ) {
			for ( int32_t i = 0; i < 4; i++ ) {
				PutFloat( out, corners[i].x );
				PutFloat( out, corners[i].y );
			}
		}
		PutVector( out, r->box.extents );
		PutVector( out, r->box.center );
		PutQuaternion( out, r->box.orientation );
	}
	PutU32( out, m.GetUsedClusterCount() );
	for ( const ObstacleCluster *c = m.GetUsedHead(); c != nullptr; c = c->poolNext ) {
		PutU32( out, c->id );
		PutU32( out, c->GetMemberCount() );
		for ( const ClusterMember *r = c->GetFirstMember(); r != nullptr; r = r->next ) {
			PutU32( out, r->handle );
		}
		PutU32( out, c->signature );
	}
}

/*
================
ReadObstacleClusters
================
*/
bool ReadObstacleClusters( Q_ByteReader &r ) {
	DynamicObstacleManager &m = g_DynamicObstacleManager;
	// The manager is emptied before a byte is read, so a failed read does not bring the former
	// clusters back.
	if ( !m.IsInitialised() ) {
		m.Init();
	} else {
		m.Reset();
	}
	uint32_t memberCount = 0;
	if ( !r.ReadCountMax( memberCount, DynamicObstacleManager::MEMBER_COUNT, MEMBER_BYTES ) ) {
		return false;
	}
	std::vector<SavedMember> members( memberCount );
	for ( SavedMember &s : members ) {
		float f[16];
		// The conditions run from left to right and stop at the first failure, so the reads in
		// them must stay in the order of writing.
		if ( !r.ReadU32( s.handle ) || !r.ReadU32( s.kind ) || s.kind > CLUSTER_KIND_BUILDING || !ReadVector( r, s.position ) ||
			 !r.ReadFloatArray( f, 16 ) || !ReadVector( r, s.box.extents ) || !ReadVector( r, s.box.center ) ||
			 !ReadQuaternion( r, s.box.orientation ) ) {
			return false;
		}
		// The first eight floats are the grown corners and the last eight the exact ones: corner 1
		// takes f[2] and f[3] for grown, f[10] and f[11] for exact.
		for ( int32_t i = 0; i < 4; i++ ) {
			s.grown[i].Set( f[2 * i], f[2 * i + 1] );
			s.exact[i].Set( f[8 + 2 * i], f[8 + 2 * i + 1] );
		}
	}
	// Compares each member with those before it. Clusters find their members by handle, here and
	// again through FindMemberByHandle, so a repeated handle would be ambiguous.
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		for ( uint32_t k = 0; k < i; k++ ) {
			if ( members[k].handle == members[i].handle ) {
				return false; // a handle must name one record
			}
		}
	}
	uint32_t clusterCount = 0;
	// The 12 bytes are id, member count and signature at 4 each; the member handles come on top.
	if ( !r.ReadCountMax( clusterCount, DynamicObstacleManager::CLUSTER_COUNT, 12 ) ) {
		return false;
	}
	std::vector<SavedCluster> clusters( clusterCount );
	// One entry more than there are clusters, because ids run from 1 to CLUSTER_COUNT and serve as
	// indexes directly.
	std::vector<bool>		  takenIds( DynamicObstacleManager::CLUSTER_COUNT + 1, false );
	for ( SavedCluster &c : clusters ) {
		uint32_t n = 0;
		// The range of the id is tested before takenIds is indexed with it. A cluster without
		// members is refused.
		if ( !r.ReadU32( c.id ) || c.id < 1 || c.id > DynamicObstacleManager::CLUSTER_COUNT || takenIds[c.id] ||
			 !r.ReadCountMax( n, memberCount, 4 ) || n == 0 ) {
			return false;
		}
		takenIds[c.id] = true;
		for ( uint32_t k = 0; k < n; k++ ) {
			uint32_t handle = 0;
			if ( !r.ReadU32( handle ) ) {
				return false;
			}
			// memberCount stands for not found, and the loop stops at the first match: with 5
			// members and the handle at index 2, at stays 5 for two passes, becomes 2 and ends the
			// search.
			uint32_t at = memberCount;
			for ( uint32_t i = 0; i < memberCount && at == memberCount; i++ ) {
				at = members[i].handle == handle ? i : memberCount;
			}
			if ( at == memberCount || members[at].used ) {
				return false; // no record, or a record in two clusters
			}
			members[at].used = true;
			c.members.push_back( at );
		}
		if ( !r.ReadU32( c.signature ) ) {
			return false;
		}
	}
	// A member that no cluster named is refused too, so each restored member belongs to exactly
	// one cluster.
	for ( const SavedMember &s : members ) {
		if ( !s.used ) {
			return false;
		}
	}
	// Checked: take the records. Both lists are built at their heads, so the saved order is walked backwards.
	for ( uint32_t i = memberCount; i > 0; i-- ) {
		const SavedMember &s = members[i - 1];
		ClusterMember	  *rec = m.AllocMember();
		rec->handle = s.handle;
		rec->kind = s.kind;
		// The proxy is not in the saved data, so the record starts without one; the exposure is
		// likewise reset below and not read.
		rec->proxy = nullptr;
		rec->position = s.position;
		for ( int32_t k = 0; k < 4; k++ ) {
			rec->grownCorners[k] = s.grown[k];
			rec->exactCorners[k] = s.exact[k];
		}
		rec->box = s.box;
		rec->ResetExposure();
	}
	for ( uint32_t i = clusterCount; i > 0; i-- ) {
		const SavedCluster &s = clusters[i - 1];
		// Takes the cluster with its saved id and not just the next free one. The ids were checked
		// to be in range and distinct, so no two clusters ask for the same one.
		ObstacleCluster	   *c = m.TakeCluster( s.id );
		c->Clear();
		// Forwards, unlike the loops around it, because members are appended and so keep their
		// saved order.
		for ( uint32_t at : s.members ) {
			c->AppendRecord( m.FindMemberByHandle( members[at].handle ) );
		}
		// Set after Clear and the appends, so that the saved value is the one that remains.
		c->signature = s.signature;
	}
	return true;
}

/*
================
WriteGroupMoves
================
*/
void WriteGroupMoves( std::vector<uint8_t> &out ) {
	FormationPool &pool = g_GroupMove.GetFormationPool();
	PutU32( out, pool.GetUsedCount() );
	for ( const Formation *f = pool.GetUsedHead(); f != nullptr; f = f->poolNext ) {
		PutU32( out, f->id );
		PutVector( out, f->centroid );
		PutVector( out, f->groupOffset );
		PutVector( out, f->planStart );
		PutQuaternion( out, f->heading );
		PutQuaternion( out, f->planHeading );
		PutQuaternion( out, f->memberHeading );
		PutFloat( out, f->speed );
		PutFloat( out, f->width );
		PutFloat( out, f->depth );
		PutU32( out, f->GetMemberCount() );
		for ( uint32_t i = 0; i < f->GetMemberCount(); i++ ) {
			PutU32( out, f->GetMember( i ) );
		}
	}
	PutU32( out, g_GroupMove.GetUsedCount() );
	for ( const MoveGroup *g = g_GroupMove.GetUsedHead(); g != nullptr; g = g->poolNext ) {
		PutU32( out, g->id );
		PutVector( out, g->centre );
		PutU32( out, g->GetFormationCount() );
		for ( uint32_t i = 0; i < g->GetFormationCount(); i++ ) {
			// The group holds pool handles, but the id is what gets saved; ReadGroupMoves turns it
			// back into a handle of the pool it fills.
			const Formation *f = pool.GetByHandle( g->GetFormationHandle( i ) );
			PutU32( out, f != nullptr ? f->id : 0u );
		}
	}
}

/*
================
ReadGroupMoves
================
*/
bool ReadGroupMoves( Q_ByteReader &r ) {
	GroupMove &gm = g_GroupMove;
	if ( !gm.IsInitialised() ) {
		gm.Init();
	} else {
		gm.Reset();
	}
	uint32_t formationCount = 0;
	if ( !r.ReadCountMax( formationCount, FormationPool::COUNT, FORMATION_BYTES ) ) {
		return false;
	}
	std::vector<SavedFormation> formations( formationCount );
	std::vector<bool>			takenIds( FormationPool::COUNT + 1, false );
	for ( SavedFormation &s : formations ) {
		Formation &f = s.values;
		uint32_t   n = 0;
		if ( !r.ReadU32( f.id ) || f.id < 1 || f.id > FormationPool::COUNT || takenIds[f.id] || !ReadVector( r, f.centroid ) ||
			 !ReadVector( r, f.groupOffset ) || !ReadVector( r, f.planStart ) || !ReadQuaternion( r, f.heading ) ||
			 !ReadQuaternion( r, f.planHeading ) || !ReadQuaternion( r, f.memberHeading ) || !r.ReadFloat( f.speed ) ||
			 !r.ReadFloat( f.width ) || !r.ReadFloat( f.depth ) || !r.ReadCountMax( n, Formation::MAX_MEMBERS, 4 ) ) {
			return false;
		}
		takenIds[f.id] = true;
		s.members.resize( n );
		// With no members the read is skipped, as data() of an empty vector may be null.
		if ( n > 0 && !r.ReadU32Array( s.members.data(), n ) ) {
			return false;
		}
	}
	uint32_t groupCount = 0;
	if ( !r.ReadCountMax( groupCount, GroupMove::GROUP_COUNT, GROUP_BYTES ) ) {
		return false;
	}
	std::vector<SavedGroup> groups( groupCount );
	std::vector<bool>		takenGroups( GroupMove::GROUP_COUNT + 1, false );
	for ( SavedGroup &g : groups ) {
		uint32_t n = 0;
		if ( !r.ReadU32( g.id ) || g.id < 1 || g.id > GroupMove::GROUP_COUNT || takenGroups[g.id] || !ReadVector( r, g.centre ) ||
			 !r.ReadCountMax( n, MoveGroup::MAX_FORMATIONS, 4 ) ) {
			return false;
		}
		takenGroups[g.id] = true;
		for ( uint32_t k = 0; k < n; k++ ) {
			uint32_t id = 0;
			if ( !r.ReadU32( id ) ) {
				return false;
			}
			// Same search as for cluster members, with formationCount standing for not found.
			uint32_t at = formationCount;
			for ( uint32_t i = 0; i < formationCount && at == formationCount; i++ ) {
				at = formations[i].values.id == id ? i : formationCount;
			}
			// A formation has a single group pointer, so it can be claimed by one group only.
			if ( at == formationCount || formations[at].used ) {
				return false; // not saved, or in two groups
			}
			formations[at].used = true;
			g.formations.push_back( at );
		}
	}
	// Checked: take the records, walking the saved orders backwards since both lists are built at their heads.
	FormationPool &pool = gm.GetFormationPool();
	// Formations come before groups, because each group looks its formations up in the pool.
	for ( uint32_t i = formationCount; i > 0; i-- ) {
		const SavedFormation &s = formations[i - 1];
		Formation			 *f = pool.GetByHandle( pool.TakeById( s.values.id ) );
		f->LoadState( s.values, s.members.data(), static_cast<uint32_t>( s.members.size() ) );
	}
	for ( uint32_t i = groupCount; i > 0; i-- ) {
		const SavedGroup &s = groups[i - 1];
		MoveGroup		 *g = gm.TakeGroup( s.id );
		g->centre = s.centre;
		for ( uint32_t at : s.formations ) {
			// Handles are not part of the saved data, so the current one is looked up by id.
			const uint32_t handle = pool.FindHandleById( formations[at].values.id );
			g->AddFormation( handle );
			// Completes the link in both directions: the group lists the handle and the formation
			// points back at the group.
			pool.GetByHandle( handle )->group = g;
		}
	}
	return true;
}
