/*
 * Reads the resource, index and bit lists of a model and answers lookups on them.
 * Q_ModelResourceSet::Read is the base step for mesh slots and texture sets, which call it first
 * and then read their own trailing data. ReadModelEntries fills both the set's entries and a mesh
 * slot's weight references, with byIndex deciding which of two parallel lists is in use. Stored
 * level map values are kept unchecked on reading and are range-checked on lookup.
 */
#include "render/modeldata/Q_ModelResources.h"

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_ModelRead.h"

#include <cstring>

/*
================
ReadModelEntries

n archive indices, or n path strings, each checked against the bytes left before the list grows.
================
*/
bool ReadModelEntries( Q_ByteReader &in, bool byIndex, uint32_t n, std::vector<int32_t> &indices,
					   std::vector<Q_PathString> &names ) {
	// Both lists are emptied first, so after a second read the kind not in use holds no leftovers.
	indices.clear();
	names.clear();
	// An index takes 4 bytes and the shortest stored string 5, so a corrupt n is refused before it
	// can size a list.
	if ( !CheckModelCount( in, n, byIndex ? 4 : 5 ) ) {
		return false;
	}
	if ( byIndex ) {
		indices.resize( n );
		for ( uint32_t i = 0; i < n; i++ ) {
			if ( !in.ReadS32( indices[i] ) ) {
				return false;
			}
		}
		return true;
	}
	names.resize( n );
	for ( uint32_t i = 0; i < n; i++ ) {
		if ( !ReadModelString( in, names[i] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_ModelResourceSet::Q_ModelResourceSet
================
*/
Q_ModelResourceSet::Q_ModelResourceSet() : byIndex( 1 ), maskA( 0 ), maskB( 0 ) {
}

/*
================
Q_ModelResourceSet::Read

Version 102, flag, level and entry counts, the level map, the entries, the two masks.
================
*/
bool Q_ModelResourceSet::Read( Q_ByteReader &in ) {
	uint32_t levels = 0;
	uint32_t entries = 0;
	// Only the level count is checked here. The entry count is left to ReadModelEntries, because
	// the size of an entry depends on byIndex.
	if ( !ExpectModelS32( in, VERSION ) || !in.ReadU8( byIndex ) || !in.ReadU32( levels ) || !in.ReadU32( entries ) ||
		 !CheckModelCount( in, levels, 4 ) ) {
		return false;
	}
	levelMap.resize( levels );
	for ( uint32_t i = 0; i < levels; i++ ) {
		if ( !in.ReadS32( levelMap[i] ) ) {
			return false;
		}
	}
	return ReadModelEntries( in, byIndex != 0, entries, indices, names ) && in.ReadU32( maskA ) && in.ReadU32( maskB );
}

/*
================
Q_ModelResourceSet::GetEntryForLevel
================
*/
int32_t Q_ModelResourceSet::GetEntryForLevel( uint32_t level ) const {
	if ( level >= levelMap.size() ) {
		return -1;
	}
	// With a map of { 0, 0, 1 } and two entries, level 1 gives entry 0 and level 2 gives entry 1.
	// A stored 2 would be beyond the list and gives -1.
	const int32_t e = levelMap[level];
	if ( e < 0 || static_cast<uint32_t>( e ) >= GetEntryCount() ) {
		return -1;
	}
	return e;
}

/*
================
Q_ModelResourceSet::GetIndex
================
*/
int32_t Q_ModelResourceSet::GetIndex( uint32_t e ) const {
	return byIndex && e < indices.size() ? indices[e] : -1;
}

/*
================
Q_ModelResourceSet::GetName
================
*/
const Q_PathString *Q_ModelResourceSet::GetName( uint32_t e ) const {
	return !byIndex && e < names.size() ? &names[e] : nullptr;
}

/*
================
Q_ModelResourceSet::MatchesMasks
================
*/
bool Q_ModelResourceSet::MatchesMasks( uint32_t requestA, uint32_t requestB ) const {
	// Each requested bit must be present in the set's mask, so a request of 0 matches any set.
	// With maskA 6, a requestA of 2 matches and 10 does not, since bit 3 is absent.
	return ( requestA & maskA ) == requestA && ( requestB & maskB ) == requestB;
}

/*
================
Q_ModelMeshSlot::Read

A resource set, the value 100, then one weights reference per entry of the set's own kind.
================
*/
bool Q_ModelMeshSlot::Read( Q_ByteReader &in ) {
	// The && order matters: GetEntryCount() and byIndex describe this slot only once the base read
	// has finished. Weight reference i then belongs to entry i.
	return Q_ModelResourceSet::Read( in ) && ExpectModelS32( in, 100 ) &&
		   ReadModelEntries( in, byIndex != 0, GetEntryCount(), weightIndices, weightNames );
}

/*
================
Q_ModelTextureSet::Q_ModelTextureSet
================
*/
Q_ModelTextureSet::Q_ModelTextureSet() {
	memset( stageFlags, 0, sizeof( stageFlags ) );
}

/*
================
Q_ModelTextureSet::Read

A resource set, then version 100 (no stage flags) or 101 (n flag bytes, the first 16 kept).
================
*/
bool Q_ModelTextureSet::Read( Q_ByteReader &in ) {
	int32_t version = 0;
	if ( !Q_ModelResourceSet::Read( in ) || !in.ReadS32( version ) ) {
		return false;
	}
	// Clearing here as well as in the constructor drops the flags of an earlier read. Version 100
	// returns with all of them 0, so GetFirstStage gives -1.
	memset( stageFlags, 0, sizeof( stageFlags ) );
	if ( version == 100 ) {
		return true;
	}
	uint32_t n = 0;
	if ( version != 101 || !in.ReadCount( n, 1 ) ) {
		in.Fail();
		return false;
	}
	// A count of 20 keeps 16 flags and skips 4, leaving the reader at the next field. A count of 5
	// fills the first 5 and the rest stay 0.
	const uint32_t kept = n < STAGES ? n : STAGES;
	return in.ReadBytes( stageFlags, kept ) && in.Skip( n - kept );
}

/*
================
Q_ModelTextureSet::GetFirstStage
================
*/
int32_t Q_ModelTextureSet::GetFirstStage() const {
	for ( uint32_t s = 0; s < STAGES; s++ ) {
		if ( stageFlags[s] ) {
			return static_cast<int32_t>( s );
		}
	}
	return -1;
}

/*
================
Q_IndexList::Q_IndexList
================
*/
Q_IndexList::Q_IndexList() : version( 1.0f ) {
	memset( extra, 0, sizeof( extra ) );
}

/*
================
Q_IndexList::Read
================
*/
bool Q_IndexList::Read( Q_ByteReader &in ) {
	float stored = 0.0f;
	return in.ReadFloat( stored ) && ReadBody( in, stored );
}

/*
================
Q_IndexList::ReadBody

Count and indices; from version 1.1 on the name and 8 kept bytes.
================
*/
bool Q_IndexList::ReadBody( Q_ByteReader &in, float storedVersion ) {
	// Written as a negated range so that NaN, for which both comparisons are false, is refused
	// too.
	if ( !( storedVersion >= 1.0f && storedVersion <= 1.1f ) ) {
		in.Fail();
		return false;
	}
	version = storedVersion;
	uint32_t count = 0;
	if ( !in.ReadCount( count, 4 ) ) {
		return false;
	}
	indices.resize( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !in.ReadS32( indices[i] ) ) {
			return false;
		}
	}
	name.Clear();
	if ( version >= 1.1f ) {
		return ReadModelString( in, name ) && in.ReadBytes( extra, sizeof( extra ) );
	}
	return true;
}

/*
================
Q_ModelBits::Read
================
*/
bool Q_ModelBits::Read( Q_ByteReader &in ) {
	words.clear();
	if ( !in.ReadU32( setCount ) || !in.ReadU32( size ) ) {
		return false;
	}
	// Rounds bits up to 32-bit words: size 32 gives ( 31 >> 5 ) + 1 = 1 and size 33 gives 2.
	// Subtracting first avoids the overflow that adding 31 would cause near the 32-bit limit, and
	// size 0 is split off because size - 1 would wrap.
	const uint32_t count = size == 0 ? 0 : ( ( size - 1 ) >> 5 ) + 1;
	if ( setCount > size || !CheckModelCount( in, count, 4 ) ) {
		in.Fail();
		return false;
	}
	words.resize( count );
	return count == 0 || in.ReadU32Array( words.data(), count );
}
