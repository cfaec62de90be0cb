#ifndef RENDER_MODELDATA_Q_VERTEXWEIGHTS_H
#define RENDER_MODELDATA_Q_VERTEXWEIGHTS_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"

class Q_ByteReader;

struct Q_WeightRange {
	uint32_t first; // first weight entry
	uint32_t count; // number of entries
};

struct Q_WeightEntry {
	int32_t bone;
	float	weight;
};

/*
===============================================================================

	Vertex weights

	Per unique position of a skinned mesh, the bones that move it and how
	much, and per bone the reference position a weighted position is taken
	relative to, read from a "0QWT" chunk file (version 1.0 and above). A
	range past the entries or a bone at or beyond the bone count fails the
	read, as does a failed close; the weights are then empty.

===============================================================================
*/

class Q_VertexWeights {
public:
	static constexpr float MINIMUM_VERSION = 1.0f;

	Q_VertexWeights();

	bool LoadFromFile( const Q_String &path );
	bool LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive );
	// Reads the chunk and closes the file; true only when the close succeeds too.
	bool ReadChunk( Q_File &file );
	bool ReadChunk( Q_ByteReader &in );
	void Free();

	// True when these weights fit a mesh of `positions` unique positions and a skeleton of `bones` bones.
	bool Fits( uint32_t positions, uint32_t bones ) const { return positionCount == positions && boneCount <= bones; }

	uint32_t			 GetPositionCount() const { return positionCount; }
	uint32_t			 GetBoneCount() const { return boneCount; }
	uint32_t			 GetEntryCount() const { return entryCount; }
	const Q_WeightRange *GetRanges() const { return ranges.data(); }
	const Q_WeightEntry *GetEntries() const { return entries.data(); }
	const Q_Vector		*GetReferencePositions() const { return references.data(); }

private:
	uint32_t				   positionCount;
	uint32_t				   boneCount;
	uint32_t				   entryCount;
	std::vector<Q_WeightRange> ranges;
	std::vector<Q_WeightEntry> entries;
	std::vector<Q_Vector>	   references;
};

#endif
