/*
 * Fills the weight tables from a chunk. Both loaders open a Q_File and hand it to the ReadChunk
 * overload that wraps it in a byte reader, runs the parsing overload and closes the file. Parsing
 * starts from empty tables and frees them again on failure.
 */
#include "render/modeldata/Q_VertexWeights.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "render/modeldata/Q_ModelRead.h"

/*
================
Q_VertexWeights::Q_VertexWeights
================
*/
Q_VertexWeights::Q_VertexWeights() : positionCount( 0 ), boneCount( 0 ), entryCount( 0 ) {
}

/*
================
Q_VertexWeights::Free
================
*/
void Q_VertexWeights::Free() {
	positionCount = 0;
	boneCount = 0;
	entryCount = 0;
	// Assigning a new vector gives the storage back, where clear() would keep the capacity.
	ranges = std::vector<Q_WeightRange>();
	entries = std::vector<Q_WeightEntry>();
	references = std::vector<Q_Vector>();
}

/*
================
Q_VertexWeights::LoadFromFile
================
*/
bool Q_VertexWeights::LoadFromFile( const Q_String &path ) {
	Free();
	Q_File file;
	if ( !file.OpenRead( path ) ) {
		return false;
	}
	return ReadChunk( file );
}

/*
================
Q_VertexWeights::LoadFromArchive
================
*/
bool Q_VertexWeights::LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive ) {
	Free();
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	if ( !ReadChunk( file ) ) {
		Free();
		return false;
	}
	return true;
}

/*
================
Q_VertexWeights::ReadChunk
================
*/
bool Q_VertexWeights::ReadChunk( Q_File &file ) {
	bool ok;
	{
		// The inner scope ends the reader's life before the file it reads from is closed.
		Q_ByteReader in( file );
		ok = ReadChunk( in );
	}
	const bool closed = file.Close();
	if ( !closed ) {
		Free();
	}
	return ok && closed;
}

/*
================
Q_VertexWeights::ReadChunk

Counts (positions, entries, bones), ranges, entries, reference positions.
================
*/
bool Q_VertexWeights::ReadChunk( Q_ByteReader &in ) {
	Free();
	float v = 0.0f;
	bool  ok = ReadModelChunkHeader( in, Q_TAG_WEIGHTS, v );
	// Written as a negated >= so that a NaN version is refused too.
	if ( ok && !( v >= MINIMUM_VERSION ) ) {
		in.Fail();
		ok = false;
	}
	ok = ok && in.ReadU32( positionCount ) && in.ReadU32( entryCount ) && in.ReadU32( boneCount ) &&
		 CheckModelCount( in, positionCount, 8 );
	if ( ok ) {
		ranges.resize( positionCount );
		for ( Q_WeightRange &r : ranges ) {
			ok = ok && in.ReadU32( r.first ) && in.ReadU32( r.count );
			// Subtracting avoids the wrap that first + count could have. With 10 entries, first 8
			// and count 3 fails since 3 > 2, while first 10 and count 0 passes.
			if ( ok && ( r.first > entryCount || r.count > entryCount - r.first ) ) {
				in.Fail();
				ok = false;
			}
		}
	}
	ok = ok && CheckModelCount( in, entryCount, 8 );
	if ( ok ) {
		entries.resize( entryCount );
		for ( Q_WeightEntry &e : entries ) {
			ok = ok && in.ReadS32( e.bone ) && in.ReadFloat( e.weight );
			// The sign is tested before the cast, which would turn -2 into 4294967294.
			if ( ok && ( e.bone < 0 || static_cast<uint32_t>( e.bone ) >= boneCount ) ) {
				in.Fail();
				ok = false;
			}
		}
	}
	ok = ok && CheckModelCount( in, boneCount, 16 );
	if ( ok ) {
		references.resize( boneCount );
		for ( Q_Vector &r : references ) {
			ok = ok && ReadModelVector( in, r );
		}
	}
	if ( !ok ) {
		Free();
		return false;
	}
	return true;
}
