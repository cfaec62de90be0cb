#ifndef RENDER_MODELDATA_Q_MODELRESOURCES_H
#define RENDER_MODELDATA_Q_MODELRESOURCES_H

#include <cstdint>
#include <vector>

#include "base/Q_FixedString.h"
#include "base/Q_PathString.h"

class Q_ByteReader;

/*
===============================================================================

	Model resource lists

	A resource set chooses one resource per detail level: the level map
	names an entry (archive index or file name) or -1 for nothing. Mesh
	slots add a vertex-weights reference per entry, texture sets the 16
	stages they may go to. Index lists hold bone or rigid-shape indices.
	Every index stored in a file is checked where it is used: a level, entry
	or index out of range answers none.

===============================================================================
*/

class Q_ModelResourceSet {
public:
	static constexpr int32_t  VERSION = 102;
	static constexpr uint32_t MINIMUM_BYTES = 4 + 1 + 4 + 4 + 4 + 4;

	uint8_t					  byIndex;	// entries are archive indices (1) or names (0)
	std::vector<int32_t>	  levelMap; // per detail level, an entry or -1
	std::vector<int32_t>	  indices;	// entries by index
	std::vector<Q_PathString> names;	// entries by name
	uint32_t				  maskA;
	uint32_t				  maskB;

	Q_ModelResourceSet();

	bool				Read( Q_ByteReader &in );
	uint32_t			GetEntryCount() const { return byIndex ? static_cast<uint32_t>( indices.size() ) : static_cast<uint32_t>( names.size() ); }
	// The entry of a detail level; -1 for a level beyond the map, -1 in the map or an entry beyond the list.
	int32_t				GetEntryForLevel( uint32_t level ) const;
	// Archive index of entry e; -1 when by name or out of range.
	int32_t				GetIndex( uint32_t e ) const;
	// File name of entry e; null when by index or out of range.
	const Q_PathString *GetName( uint32_t e ) const;
	// (requestA & maskA) == requestA and (requestB & maskB) == requestB.
	bool				MatchesMasks( uint32_t requestA, uint32_t requestB ) const;
};

// Reads n index-or-name entries into one of the two lists.
bool ReadModelEntries( Q_ByteReader &in, bool byIndex, uint32_t n, std::vector<int32_t> &indices,
					   std::vector<Q_PathString> &names );

class Q_ModelMeshSlot : public Q_ModelResourceSet {
public:
	std::vector<int32_t>	  weightIndices; // per entry; -1 no weights
	std::vector<Q_PathString> weightNames;	 // per entry; empty no weights

	bool Read( Q_ByteReader &in );
};

class Q_ModelTextureSet : public Q_ModelResourceSet {
public:
	static constexpr uint32_t STAGES = 16;

	uint8_t stageFlags[STAGES];

	Q_ModelTextureSet();
	bool	Read( Q_ByteReader &in );
	// The first stage the set may go to, -1 none.
	int32_t GetFirstStage() const;
};

class Q_IndexList {
public:
	static constexpr uint32_t MINIMUM_BYTES = 8;

	float				 version;
	std::vector<int32_t> indices;
	Q_FixedString<31>	 name;
	uint8_t				 extra[8]; // read and kept

	Q_IndexList();
	// Version (1.0 to 1.1) and body.
	bool	 Read( Q_ByteReader &in );
	// The body after a version read by the caller.
	bool	 ReadBody( Q_ByteReader &in, float storedVersion );
	uint32_t GetCount() const { return static_cast<uint32_t>( indices.size() ); }
};

// A stored bit array (set count, size in bits, words): the set count is kept as stored and must not
// exceed the size; bits beyond the size read as 0.
class Q_ModelBits {
public:
	uint32_t			  setCount;
	uint32_t			  size;
	std::vector<uint32_t> words;

	Q_ModelBits() : setCount( 0 ), size( 0 ) {}
	bool Read( Q_ByteReader &in );
	bool GetBit( uint32_t index ) const {
		return index < size && ( ( words[index >> 5] >> ( index & 31 ) ) & 1u ) != 0;
	}
};

struct Q_AnimationParameter {
	int32_t key; // -1 none
	float	value;
};

#endif
