/*
 * Saves the pathing pools into a file as one run of bytes and rebuilds them on load. The section
 * holds paths, groups, obstacles and roadblock states in that order with no tags between them, so
 * the writer and reader of a part must change together. Paths are rebuilt straight into
 * g_PathPool, while groups and obstacles are first converted in memory to the landed form and
 * handed to ReadGroupMoves and ReadObstacleClusters. The continuation must be read after the
 * section, since much of its data is matched to the rebuilt pools by list position alone.
 */
#include "pathing/PathingSection.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSaveData.h"
#include "pathing/RoadblockManager.h"

/*
===============================================================================

	Section form and the landed records

	waypoint (122 bytes)	position, direction, leg direction, extra[0..2];
							tag, kind, obstacle id, owner kind, owner handle,
							cluster signature; formation flag, marker
	path					the waypoints, the current waypoint, then
							flag = advanced, word 1 = length (float bits),
							word 2 = index, byte = detour waypoints
	group path				formation: centroid, group offset, plan start,
							heading and plan heading (w, x, y, z); word 1 =
							handle; bytes = move flags 0 and 1; slot = id;
							word 2 = speed (float bits); member heading (w, x,
							y, z), (width, depth, 0, 1); members; words 3 to
							5 = move flag 2, 0, 0
	group record			group: centre, id, formation ids
	(each group path and group record follows its slot number, which
	the record names again)
	manager flag			written 0, read and dropped
	obstacle record			cluster member: handle, kind, position, grown
							corners (8 floats), exact corners (8 floats),
							box extents, centre, orientation (w, x, y, z)
	cluster record			id, members' handles, signature
	area state				roadblock id, closed

	Vectors are four floats; the landed save form keeps three.

===============================================================================
*/

namespace {

// Six vectors of 16 bytes, six 4-byte words and two flags: 96 + 24 + 2 = 122. A field added to
// WriteWaypoint must be counted here too, as ReadPaths passes this size along when it reads the
// waypoint count.
constexpr uint32_t WAYPOINT_BYTES = 122;
// A path with an empty waypoint list: slot, count, the current waypoint, then 10 bytes for two
// flags, length and index. That makes 140.
constexpr uint32_t PATH_MIN_BYTES = 4 + 4 + WAYPOINT_BYTES + 10;
// A formation without members, 146 bytes: slot, five vectors or quaternions, handle, two flags,
// id, speed, two more groups of four floats, member count and three closing words.
constexpr uint32_t GROUP_PATH_MIN_BYTES = 4 + 5 * 16 + 4 + 2 + 4 + 4 + 2 * 16 + 4 + 12;
// Slot, centre, id and formation count, so 28 bytes for a group without formations.
constexpr uint32_t GROUP_MIN_BYTES = 4 + 16 + 4 + 4;
// Exact and not a minimum, because the record has no variable part: handle, kind, position, two
// sets of four corners at 8 bytes a corner, then extents, centre and orientation, 136 bytes
// together.
constexpr uint32_t OBSTACLE_BYTES = 4 + 4 + 16 + 32 + 32 + 48;
// The id twice, the member count and the signature, 16 bytes for a cluster without members.
constexpr uint32_t CLUSTER_MIN_BYTES = 4 + 4 + 4 + 4;
// The writer stamps this number and the reader accepts 1 up to it, so new data belongs at the end,
// behind a new version test.
constexpr int32_t  CONTINUATION_VERSION = 3; // 1 ends before the obstacle clusters' free lists, 2 before the used records' slots

void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

// w goes first. The readers copy the four floats on in this order without sorting them, so the
// landed form depends on it as well.
void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	out.WriteFloat( q.w );
	out.WriteFloat( q.x );
	out.WriteFloat( q.y );
	out.WriteFloat( q.z );
}

// On a failed read v keeps its old value.
bool ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	float f[4];
	if ( !in.ReadFloatArray( f, 4 ) ) {
		return false;
	}
	v = Q_Vector( f[0], f[1], f[2], f[3] );
	return true;
}

// Copies the bits instead of converting the value, so a float passes through a 32-bit word
// unchanged: 1.0f gives 0x3F800000, where a cast would give 1.
uint32_t FloatBits( float f ) {
	uint32_t bits;
	std::memcpy( &bits, &f, 4 );
	return bits;
}

// The landed save form, built from the section's records.
struct LandedForm {
	// A Q_ByteReader is built on this data once the form is complete, because a later push_back
	// may move the storage.
	std::vector<uint8_t> bytes;
	void				 U32( uint32_t v ) {
						// Low byte first whatever the machine's byte order: 0x3F800000 is stored
						// as 00 00 80 3F.
						for ( int32_t i = 0; i < 4; i++ ) {
							bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
		}
	}
	void Floats( const float *f, uint32_t n ) {
		for ( uint32_t i = 0; i < n; i++ ) {
			U32( FloatBits( f[i] ) );
		}
	}
	// A section vector (four floats) as three.
	bool Vector3( Q_ByteReader &in ) {
		// Takes 16 bytes from the section and appends 12. The fourth float must be read even
		// though it is dropped, or the next field would start on it.
		float f[4];
		if ( !in.ReadFloatArray( f, 4 ) ) {
			return false;
		}
		Floats( f, 3 );
		return true;
	}
	// Moves words across without interpreting them, so floats and handles alike keep their bits. A
	// failed read leaves the words before it in the buffer; the callers then give up the whole
	// form.
	bool Copy( Q_ByteReader &in, uint32_t words ) {
		for ( uint32_t i = 0; i < words; i++ ) {
			uint32_t v;
			if ( !in.ReadU32( v ) ) {
				return false;
			}
			U32( v );
		}
		return true;
	}
};

// The formation line and formation value are not part of this record. WritePathingContinuation
// stores them for the listed formation waypoints.
void WriteWaypoint( Q_ByteWriter &out, const Waypoint &w ) {
	WriteVector( out, w.position );
	WriteVector( out, w.direction );
	WriteVector( out, w.legDirection );
	for ( const Q_Vector &v : w.extra ) {
		WriteVector( out, v );
	}
	out.WriteS32( w.tag );
	out.WriteS32( w.kind );
	out.WriteS32( w.obstacleId );
	out.WriteS32( w.ownerKind );
	out.WriteS32( w.ownerHandle );
	out.WriteU32( w.clusterSignature );
	out.WriteBool( w.isFormation );
	out.WriteBool( w.marker );
}

// The single reads are not tested; IsOk at the end answers for them together. The field order must
// match WriteWaypoint exactly.
bool ReadWaypoint( Q_ByteReader &in, Waypoint &w ) {
	ReadVector( in, w.position );
	ReadVector( in, w.direction );
	ReadVector( in, w.legDirection );
	for ( Q_Vector &v : w.extra ) {
		ReadVector( in, v );
	}
	in.ReadS32( w.tag );
	in.ReadS32( w.kind );
	in.ReadS32( w.obstacleId );
	in.ReadS32( w.ownerKind );
	in.ReadS32( w.ownerHandle );
	in.ReadU32( w.clusterSignature );
	in.ReadBool( w.isFormation );
	in.ReadBool( w.marker );
	return in.IsOk();
}

// Walks the used list from its head, so the order of the records carries the list order that
// ReadPaths restores.
void WritePaths( Q_ByteWriter &out ) {
	const PathPool &pool = g_PathPool;
	out.WriteU32( static_cast<uint32_t>( pool.GetUsedCount() ) );
	for ( const Path *p = pool.GetUsedHead(); p != nullptr; p = p->poolNext ) {
		out.WriteS32( p->index );
		out.WriteU32( p->GetWaypointCount() );
		for ( const Waypoint *w = p->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			WriteWaypoint( out, *w );
		}
		// The current waypoint is a member of the path and not a node of its list, so it is
		// written even when the list is empty.
		WriteWaypoint( out, p->current );
		out.WriteBool( p->advanced );
		out.WriteU32( FloatBits( p->length ) );
		out.WriteS32( p->index );
		out.WriteBool( p->hasDetourWaypoints );
	}
}

// Paths back in their slots and in their used-list order; the owners stay unlinked.
bool ReadPaths( Q_ByteReader &in ) {
	PathPool &pool = g_PathPool;
	if ( !pool.IsInitialised() ) {
		pool.Init();
	}
	// The pool is emptied before the first record is read, so a refused load does not bring the
	// earlier paths back.
	pool.Reset();
	uint32_t count;
	if ( !in.ReadCountMax( count, PathPool::PATH_COUNT, PATH_MIN_BYTES ) ) {
		return false;
	}
	std::vector<int32_t> order( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t	 slot, index;
		uint32_t waypoints, lengthBits;
		// The path must return to its saved slot and not just to some free one: the continuation's
		// free list names paths by index, and the state hash includes the index.
		Path	*path = in.ReadS32( slot ) ? pool.AllocatePathWithIndex( slot ) : nullptr;
		if ( path == nullptr || !in.ReadCount( waypoints, WAYPOINT_BYTES ) ) {
			return false;
		}
		order[i] = slot;
		path->SetOwner( nullptr );
		for ( uint32_t k = 0; k < waypoints; k++ ) {
			// The record goes into a local first because isFormation, which decides the allocator
			// below, is stored near its end.
			Waypoint saved;
			if ( !ReadWaypoint( in, saved ) ) {
				return false;
			}
			Waypoint *w = saved.isFormation ? pool.GetWaypointPool().AllocateFormation() : pool.GetWaypointPool().Allocate();
			// An exhausted waypoint pool refuses the load, so a path is not accepted with part of
			// its waypoints missing.
			if ( w == nullptr ) {
				return false;
			}
			w->CopyFrom( saved );
			path->LinkWaypointAtEnd( w );
		}
		Waypoint current;
		if ( !ReadWaypoint( in, current ) || !in.ReadBool( path->advanced ) || !in.ReadU32( lengthBits ) || !in.ReadS32( index ) ||
			 !in.ReadBool( path->hasDetourWaypoints ) ) {
			return false;
		}
		path->current.CopyFrom( current );
		// Undoes FloatBits, so the length comes back bit for bit.
		std::memcpy( &path->length, &lengthBits, 4 );
	}
	// Set last, when the saved slots are in use, so the list no longer depends on the order in
	// which allocation linked them. With saved slots 7, 2, 5 it runs 7, 2, 5 again.
	return pool.SetListOrder( true, order.data(), static_cast<int32_t>( count ) );
}

// Formations go before the groups because a group record names its formations by id.
void WriteGroups( Q_ByteWriter &out ) {
	FormationPool &pool = g_GroupMove.GetFormationPool();
	out.WriteU32( pool.GetUsedCount() );
	for ( const Formation *f = pool.GetUsedHead(); f != nullptr; f = f->poolNext ) {
		out.WriteU32( f->id ); // the slot, then the record (which names it again)
		WriteVector( out, f->centroid );
		WriteVector( out, f->groupOffset );
		WriteVector( out, f->planStart );
		WriteQuaternion( out, f->heading );
		WriteQuaternion( out, f->planHeading );
		out.WriteU32( f->handle );
		out.WriteBool( f->moveFlags[0] );
		out.WriteBool( f->moveFlags[1] );
		out.WriteU32( f->id );
		out.WriteU32( FloatBits( f->speed ) );
		WriteQuaternion( out, f->memberHeading );
		// Width and depth travel in the first two floats of a vector; ReadGroups passes just those
		// two on.
		WriteVector( out, Q_Vector( f->width, f->depth, 0.0f, 1.0f ) );
		out.WriteU32( f->GetMemberCount() );
		for ( uint32_t i = 0; i < f->GetMemberCount(); i++ ) {
			out.WriteU32( f->GetMember( i ) );
		}
		// The third move flag takes a whole word, unlike the first two. ReadGroups reads it with
		// the two zero words as a block of three and uses the first.
		out.WriteU32( f->moveFlags[2] ? 1u : 0u );
		out.WriteU32( 0 );
		out.WriteU32( 0 );
	}
	out.WriteU32( g_GroupMove.GetUsedCount() );
	for ( const MoveGroup *g = g_GroupMove.GetUsedHead(); g != nullptr; g = g->poolNext ) {
		out.WriteU32( g->id );
		WriteVector( out, g->centre );
		out.WriteU32( g->id );
		out.WriteU32( g->GetFormationCount() );
		for ( uint32_t i = 0; i < g->GetFormationCount(); i++ ) {
			// A group holds formation handles while the landed reader expects ids, so the handle
			// is resolved to its formation here.
			const Formation *f = pool.GetByHandle( g->GetFormationHandle( i ) );
			out.WriteU32( f != nullptr ? f->id : 0u );
		}
	}
	out.WriteU8( 0 );
}

// The group paths and groups into the landed form, read by its reader; the move flags afterwards.
bool ReadGroups( Q_ByteReader &in ) {
	// The form collects what ReadGroupMoves can take. The ids, handles and flags lists run in
	// parallel, one entry per formation, and keep what the landed form has no field for until the
	// formations exist.
	LandedForm			  form;
	uint32_t			  count;
	std::vector<uint32_t> ids;
	std::vector<uint32_t> handles;
	std::vector<uint8_t>  flags;
	if ( !in.ReadCountMax( count, FormationPool::COUNT, GROUP_PATH_MIN_BYTES ) ) {
		return false;
	}
	form.U32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		// The three vectors wait in a side buffer, because the id that precedes them in the landed
		// form is read after them.
		LandedForm vectors;
		float	   quaternions[12];
		uint32_t   slot, handle, id, speed, members, words[3];
		uint8_t	   a, b;
		float	   extents[4];
		if ( !in.ReadU32( slot ) || !vectors.Vector3( in ) || !vectors.Vector3( in ) || !vectors.Vector3( in ) || !in.ReadFloatArray( quaternions, 8 ) ||
			 !in.ReadU32( handle ) || !in.ReadU8( a ) || !in.ReadU8( b ) || !in.ReadU32( id ) || !in.ReadU32( speed ) ||
			 !in.ReadFloatArray( quaternions + 8, 4 ) || !in.ReadFloatArray( extents, 4 ) ||
			 !in.ReadCountMax( members, Formation::MAX_MEMBERS, 4 ) ) {
			return false;
		}
		form.U32( id );
		form.bytes.insert( form.bytes.end(), vectors.bytes.begin(), vectors.bytes.end() );
		form.Floats( quaternions, 4 );	   // heading
		form.Floats( quaternions + 4, 4 ); // plan heading
		// In the section the member heading follows the speed, in the landed form it comes before
		// it. That is why the fields are gathered first and appended afterwards.
		form.Floats( quaternions + 8, 4 ); // member heading
		form.U32( speed );
		form.Floats( extents, 2 );
		form.U32( members );
		if ( !form.Copy( in, members ) || !in.ReadU32Array( words, 3 ) ) {
			return false;
		}
		// the slot is named twice; a handle names its formation's id in its low half
		if ( slot != id || ( handle & 0xFFFFu ) != id || ( handle >> 16 ) > 0x7FFFu ) {
			return false;
		}
		ids.push_back( id );
		handles.push_back( handle );
		// Packs the three move flags into bits 0 to 2. With the first and third set the value is 1
		// | 4 = 5, and the loop further down turns it back into true, false, true.
		flags.push_back( static_cast<uint8_t>( ( a != 0 ? 1 : 0 ) | ( b != 0 ? 2 : 0 ) | ( words[0] != 0 ? 4 : 0 ) ) );
	}
	if ( !in.ReadCountMax( count, GroupMove::GROUP_COUNT, GROUP_MIN_BYTES ) ) {
		return false;
	}
	form.U32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		LandedForm centre;
		uint32_t   slot, id, formations;
		// The slot and the id are written from the same field, so a difference means the stream is
		// out of step and the load is refused.
		if ( !in.ReadU32( slot ) || !centre.Vector3( in ) || !in.ReadU32( id ) || slot != id ||
			 !in.ReadCountMax( formations, MoveGroup::MAX_FORMATIONS, 4 ) ) {
			return false;
		}
		form.U32( id );
		form.bytes.insert( form.bytes.end(), centre.bytes.begin(), centre.bytes.end() );
		form.U32( formations );
		if ( !form.Copy( in, formations ) ) {
			return false;
		}
	}
	// Saves below version 2 of this class have no such byte. Reading it there would shift the
	// obstacle part by one.
	if ( GetSavedClassVersion( SAVED_GROUP_MOVEMENT ) >= 2 ) {
		uint8_t managerFlag;
		if ( !in.ReadU8( managerFlag ) ) {
			return false;
		}
	}
	Q_ByteReader landed( form.bytes.data(), static_cast<uint32_t>( form.bytes.size() ) );
	// Bytes left over mean that the conversion and the landed reader disagree about the layout, so
	// they refuse the load just as a failed read does.
	if ( !ReadGroupMoves( landed ) || landed.GetRemaining() != 0 ) {
		return false;
	}
	g_GroupMove.ClearUnits();
	FormationPool &pool = g_GroupMove.GetFormationPool();
	for ( size_t i = 0; i < ids.size(); i++ ) {
		// Looked up by id, because the formation may hold another handle than the saved one until
		// the end of this pass.
		Formation *f = pool.GetByHandle( pool.FindHandleById( ids[i] ) );
		for ( int32_t k = 0; k < 3; k++ ) {
			f->moveFlags[k] = ( flags[i] & ( 1 << k ) ) != 0;
		}
		// the saved handle again, which units and the group keep
		if ( f->group != nullptr ) {
			// The group is changed while f->handle still has the value its list contains. After
			// SetHandle that old value would be gone and the entry could not be matched.
			f->group->ReplaceFormationHandle( f->handle, handles[i] );
		}
		f->SetHandle( handles[i] );
	}
	return true;
}

void WriteObstacles( Q_ByteWriter &out ) {
	const DynamicObstacleManager &m = g_DynamicObstacleManager;
	out.WriteU32( m.GetUsedMemberCount() );
	for ( const ClusterMember *r = m.GetUsedMemberHead(); r != nullptr; r = r->poolNext ) {
		out.WriteU32( r->handle );
		out.WriteU32( r->kind );
		WriteVector( out, r->position );
		// Grown corners first, then exact ones, x before y. The landed form has the same order, so
		// ReadObstacles copies the 16 floats as one block.
		for ( const Q_Point *corners : { r->grownCorners, r->exactCorners } ) {
			for ( int32_t i = 0; i < 4; i++ ) {
				out.WriteFloat( corners[i].x );
				out.WriteFloat( corners[i].y );
			}
		}
		WriteVector( out, r->box.extents );
		WriteVector( out, r->box.center );
		WriteQuaternion( out, r->box.orientation );
	}
	out.WriteU32( m.GetUsedClusterCount() );
	for ( const ObstacleCluster *c = m.GetUsedHead(); c != nullptr; c = c->poolNext ) {
		out.WriteU32( c->id );
		// The id stands once as the slot and once as part of the record; ReadObstacles refuses the
		// load when the two differ.
		out.WriteU32( c->id );
		out.WriteU32( c->GetMemberCount() );
		for ( const ClusterMember *r = c->GetFirstMember(); r != nullptr; r = r->next ) {
			out.WriteU32( r->handle );
		}
		out.WriteU32( c->signature );
	}
}

bool ReadObstacles( Q_ByteReader &in ) {
	LandedForm form;
	uint32_t   count;
	if ( !in.ReadCountMax( count, DynamicObstacleManager::MEMBER_COUNT, OBSTACLE_BYTES ) ) {
		return false;
	}
	form.U32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		float corners[16], orientation[4];
		// The two words are handle and kind. The vectors in this record shrink from four floats to
		// three, while corners and orientation pass unchanged.
		if ( !form.Copy( in, 2 ) || !form.Vector3( in ) || !in.ReadFloatArray( corners, 16 ) ) {
			return false;
		}
		form.Floats( corners, 16 );
		if ( !form.Vector3( in ) || !form.Vector3( in ) || !in.ReadFloatArray( orientation, 4 ) ) {
			return false;
		}
		form.Floats( orientation, 4 );
	}
	if ( !in.ReadCountMax( count, DynamicObstacleManager::CLUSTER_COUNT, CLUSTER_MIN_BYTES ) ) {
		return false;
	}
	form.U32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t id, again, members;
		// No fixed maximum is given for the members here; whether they have records and belong to
		// one cluster is checked by ReadObstacleClusters.
		if ( !in.ReadU32( id ) || !in.ReadU32( again ) || again != id || !in.ReadCount( members, 4 ) ) {
			return false;
		}
		form.U32( id );
		form.U32( members );
		if ( !form.Copy( in, members + 1 ) ) { // the members, then the signature
			return false;
		}
	}
	Q_ByteReader landed( form.bytes.data(), static_cast<uint32_t>( form.bytes.size() ) );
	return ReadObstacleClusters( landed ) && landed.GetRemaining() == 0;
}

void WriteAreas( Q_ByteWriter &out ) {
	const RoadblockManager &m = g_RoadblockManager;
	// Without a roadblock manager the count is 0, so the part is still present and the reader
	// stays in step.
	const int32_t			count = m.IsInitialised() ? m.GetUsedCount() : 0;
	out.WriteU32( static_cast<uint32_t>( count ) );
	for ( int32_t i = 0; i < count; i++ ) {
		out.WriteS32( m.GetUsed( i )->id );
		out.WriteS32( m.GetUsed( i )->closed );
	}
}

// Keys that name no roadblock are skipped.
bool ReadAreas( Q_ByteReader &in ) {
	uint32_t count;
	// One entry is a key and a closed value, 8 bytes.
	if ( !in.ReadCount( count, 8 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t key, value;
		if ( !in.ReadS32( key ) || !in.ReadS32( value ) ) {
			return false;
		}
		if ( g_RoadblockManager.IsInitialised() && g_RoadblockManager.FindRoadblock( key ) != nullptr ) {
			// Takes effect at once, so the level's roadblocks must be built before the section is
			// read. With no initialised manager the pairs are read and dropped.
			g_RoadblockManager.SetClosed( key, value );
		}
	}
	return true;
}

} // namespace

bool WritePathingSection( Q_File &file ) {
	// Tested before the writer is made, so nothing goes into the file on this refusal. The
	// roadblock manager is not among the conditions because WriteAreas copes without it.
	if ( !g_PathPool.IsInitialised() || !g_GroupMove.IsInitialised() || !g_DynamicObstacleManager.IsInitialised() ) {
		return false;
	}
	Q_ByteWriter out( file );
	WritePaths( out );
	WriteGroups( out );
	WriteObstacles( out );
	WriteAreas( out );
	return out.Flush();
}

bool ReadPathingSection( Q_File &file ) {
	Q_ByteReader in( file );
	// One reader runs through the four parts, and the first that fails stops the rest. Parts read
	// before it stay applied, so a caller that gets false must not go on with the pools as they
	// are.
	return ReadPaths( in ) && ReadGroups( in ) && ReadObstacles( in ) && ReadAreas( in );
}

/*
================
WritePathingContinuation

The free lists of the paths, groups and formations in their orders, the formation handle generation, each
used group's update count, and per used path the formation data of its formation waypoints.
================
*/
bool WritePathingContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteS32( CONTINUATION_VERSION );
	const bool setUp = g_PathPool.IsInitialised() && g_GroupMove.IsInitialised();
	// Stored so that the reader can refuse an entry written under a different state of the pools.
	out.WriteBool( setUp );
	if ( !setUp ) {
		return out.Flush();
	}
	// The count is derived from the used count, not by walking the list. It holds as long as a
	// path is on exactly one of the two lists.
	out.WriteU32( static_cast<uint32_t>( PathPool::PATH_COUNT - g_PathPool.GetUsedCount() ) );
	for ( const Path *p = g_PathPool.GetFreeHead(); p != nullptr; p = p->poolNext ) {
		out.WriteS32( p->index );
	}
	out.WriteU32( GroupMove::GROUP_COUNT - g_GroupMove.GetUsedCount() );
	for ( const MoveGroup *g = g_GroupMove.GetFreeHead(); g != nullptr; g = g->poolNext ) {
		out.WriteU32( g->id );
	}
	FormationPool &pool = g_GroupMove.GetFormationPool();
	out.WriteU32( FormationPool::COUNT - pool.GetUsedCount() );
	for ( const Formation *f = pool.GetFreeHead(); f != nullptr; f = f->poolNext ) {
		out.WriteU32( f->id );
	}
	out.WriteU32( pool.GetGeneration() );
	// The update counts carry no ids. The reader assigns them by walking the used groups in the
	// same order.
	for ( const MoveGroup *g = g_GroupMove.GetUsedHead(); g != nullptr; g = g->poolNext ) {
		out.WriteU32( g->updateCount );
	}
	for ( const Path *p = g_PathPool.GetUsedHead(); p != nullptr; p = p->poolNext ) {
		for ( const Waypoint *w = p->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			if ( w->isFormation ) {
				WriteVector( out, w->formationLine[0] );
				WriteVector( out, w->formationLine[1] );
				out.WriteU32( w->formationValue );
			}
		}
	}
	const DynamicObstacleManager &obstacles = g_DynamicObstacleManager;
	// The obstacle manager has its own flag, as setUp covers just the paths and the group moves.
	out.WriteBool( obstacles.IsInitialised() );
	if ( obstacles.IsInitialised() ) {
		out.WriteU32( DynamicObstacleManager::CLUSTER_COUNT - obstacles.GetUsedClusterCount() );
		for ( const ObstacleCluster *c = obstacles.GetFreeHead(); c != nullptr; c = c->poolNext ) {
			out.WriteU32( c->id );
		}
		// Member records are named by slot here, whereas the section names them by handle and so
		// does not say which slot a record had.
		out.WriteU32( DynamicObstacleManager::MEMBER_COUNT - obstacles.GetUsedMemberCount() );
		for ( const ClusterMember *m = obstacles.GetFreeMemberHead(); m != nullptr; m = m->poolNext ) {
			out.WriteS32( obstacles.GetMemberIndex( m ) );
		}
		out.WriteU32( obstacles.GetUsedMemberCount() );
		for ( const ClusterMember *m = obstacles.GetUsedMemberHead(); m != nullptr; m = m->poolNext ) {
			out.WriteS32( obstacles.GetMemberIndex( m ) );
		}
	}
	return out.Flush();
}

bool ReadPathingContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	bool		 setUp;
	// With the present number, versions 1, 2 and 3 are accepted while 0 and 4 are refused.
	if ( !in.ReadS32( version ) || version < 1 || version > CONTINUATION_VERSION || !in.ReadBool( setUp ) ||
		 setUp != ( g_PathPool.IsInitialised() && g_GroupMove.IsInitialised() ) ) {
		return false;
	}
	if ( !setUp ) {
		return true;
	}
	uint32_t count;
	if ( !in.ReadCountMax( count, PathPool::PATH_COUNT, 4 ) ) {
		return false;
	}
	std::vector<int32_t> paths( count );
	for ( int32_t &p : paths ) {
		in.ReadS32( p );
	}
	// The slot reads above are checked together here, before the order is applied to the pool.
	if ( !in.IsOk() || !g_PathPool.SetListOrder( false, paths.data(), static_cast<int32_t>( count ) ) ||
		 !in.ReadCountMax( count, GroupMove::GROUP_COUNT, 4 ) ) {
		return false;
	}
	std::vector<uint32_t> ids( count );
	// An empty list skips the read, since data() of an empty vector may be null; SetFreeOrder is
	// still called with count 0.
	if ( ( count > 0 && !in.ReadU32Array( ids.data(), count ) ) || !g_GroupMove.SetFreeOrder( ids.data(), count ) ||
		 !in.ReadCountMax( count, FormationPool::COUNT, 4 ) ) {
		return false;
	}
	ids.resize( count );
	FormationPool &pool = g_GroupMove.GetFormationPool();
	uint32_t	   generation;
	if ( ( count > 0 && !in.ReadU32Array( ids.data(), count ) ) || !pool.SetFreeOrder( ids.data(), count ) || !in.ReadU32( generation ) ) {
		return false;
	}
	// Set after the section's formations were made, so the saved generation replaces whatever the
	// load left.
	pool.SetGeneration( generation );
	for ( MoveGroup *g = g_GroupMove.GetUsedHead(); g != nullptr; g = g->poolNext ) {
		if ( !in.ReadU32( g->updateCount ) ) {
			return false;
		}
	}
	for ( const Path *p = g_PathPool.GetUsedHead(); p != nullptr; p = p->poolNext ) {
		for ( Waypoint *w = p->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			// Visits paths and waypoints in the order of the writer and skips the same ones. A
			// different list order would give the data to the wrong waypoints without an error.
			if ( w->isFormation && ( !ReadVector( in, w->formationLine[0] ) || !ReadVector( in, w->formationLine[1] ) ||
									 !in.ReadU32( w->formationValue ) ) ) {
				return false;
			}
		}
	}
	if ( version < 2 ) {
		return true;
	}
	// The obstacle clusters' and their members' free lists in their saved orders (the next cluster made takes
	// the id the uninterrupted game's would); an order that does not name the load's free records is ignored.
	bool obstacles = false;
	if ( !in.ReadBool( obstacles ) ) {
		return false;
	}
	if ( !obstacles ) {
		return true;
	}
	if ( !in.ReadCountMax( count, DynamicObstacleManager::CLUSTER_COUNT, 4 ) ) {
		return false;
	}
	// The vector is used again, now for cluster ids, and must stay untouched until
	// SetClusterFreeOrder at the end.
	ids.resize( count );
	if ( count > 0 && !in.ReadU32Array( ids.data(), count ) ) {
		return false;
	}
	std::vector<int32_t> members;
	if ( !in.ReadCountMax( count, DynamicObstacleManager::MEMBER_COUNT, 4 ) ) {
		return false;
	}
	members.resize( count );
	for ( int32_t &m : members ) {
		if ( !in.ReadS32( m ) ) {
			return false;
		}
	}
	// from version 3 the used records' slots, in used-list order: the records go back to them first
	std::vector<int32_t> used;
	if ( version >= 3 ) {
		if ( !in.ReadCountMax( count, DynamicObstacleManager::MEMBER_COUNT, 4 ) ) {
			return false;
		}
		used.resize( count );
		for ( int32_t &m : used ) {
			if ( !in.ReadS32( m ) ) {
				return false;
			}
		}
		// Moving used records changes which slots are free, so this has to come before the member
		// free order. For version 2 it is skipped and the records stay where the load put them.
		g_DynamicObstacleManager.PlaceUsedMembers( used.data(), count );
	}
	// Sizes come from the vectors because count has been overwritten by the later lists.
	g_DynamicObstacleManager.SetClusterFreeOrder( ids.data(), static_cast<uint32_t>( ids.size() ) );
	g_DynamicObstacleManager.SetMemberFreeOrder( members.data(), static_cast<uint32_t>( members.size() ) );
	return true;
}
