/*
 * Appends the cluster and group-move parts of a pathing save to the caller's ByteSink as flat
 * 32-bit values. Each list is preceded by its count, taken from the vector, and records carry no
 * size of their own, so a reader must consume every field in exactly this order. Handles and ids
 * are written as given, without checking that a matching record exists.
 */
#include "tools/PathingSaveWriter.h"

// The count is not written, so n must match both the array's length and what the reader expects.
static void Floats( ByteSink &sink, const float *f, int32_t n ) {
	for ( int32_t i = 0; i < n; i++ ) {
		sink.F32( f[i] );
	}
}

/*
================
WriteSavedClusters
================
*/
void WriteSavedClusters( ByteSink &sink, const std::vector<SavedClusterMemberForm> &members,
						 const std::vector<SavedClusterForm> &clusters ) {
	sink.U32( static_cast<uint32_t>( members.size() ) );
	for ( const SavedClusterMemberForm &m : members ) {
		sink.U32( m.handle );
		sink.U32( m.kind );
		Floats( sink, m.position, 3 );
		Floats( sink, m.grown, 8 );
		Floats( sink, m.exact, 8 );
		Floats( sink, m.extents, 3 );
		Floats( sink, m.centre, 3 );
		Floats( sink, m.orientation, 4 );
	}
	sink.U32( static_cast<uint32_t>( clusters.size() ) );
	for ( const SavedClusterForm &c : clusters ) {
		sink.U32( c.id );
		sink.U32( static_cast<uint32_t>( c.handles.size() ) );
		for ( uint32_t h : c.handles ) {
			sink.U32( h );
		}
		// Comes after the variable-length list, so its offset depends on the handle count: three
		// handles put it 20 bytes into the record.
		sink.U32( c.signature );
	}
}

/*
================
WriteSavedGroupMoves
================
*/
void WriteSavedGroupMoves( ByteSink &sink, const std::vector<SavedFormationForm> &formations,
						   const std::vector<SavedGroupForm> &groups ) {
	sink.U32( static_cast<uint32_t>( formations.size() ) );
	for ( const SavedFormationForm &f : formations ) {
		sink.U32( f.id );
		Floats( sink, f.centroid, 3 );
		Floats( sink, f.groupOffset, 3 );
		Floats( sink, f.planStart, 3 );
		// Each q is one row of four, so the rows go out as 12 consecutive floats.
		for ( const float *q : f.headings ) {
			Floats( sink, q, 4 );
		}
		sink.F32( f.speed );
		sink.F32( f.width );
		sink.F32( f.depth );
		sink.U32( static_cast<uint32_t>( f.members.size() ) );
		for ( uint32_t h : f.members ) {
			sink.U32( h );
		}
	}
	sink.U32( static_cast<uint32_t>( groups.size() ) );
	for ( const SavedGroupForm &g : groups ) {
		sink.U32( g.id );
		Floats( sink, g.centre, 3 );
		sink.U32( static_cast<uint32_t>( g.formationIds.size() ) );
		for ( uint32_t id : g.formationIds ) {
			sink.U32( id );
		}
	}
}
