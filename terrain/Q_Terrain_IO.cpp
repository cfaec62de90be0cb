/*
 * Loads a terrain from a versioned binary record and leaves it ready to draw.
 * Q_Terrain::ReadFromFile takes the version number and hands the rest to a Q_TerrainReader, whose
 * Read runs the sections in file order, each filling the same Q_Terrain. Versions up to 102 build
 * channels, coordinate sets and one material slot to a fixed layout; 103 and 104 take them from
 * the file. Later sections depend on earlier ones: the vertex count comes from the grid, and
 * material stages are checked against the channel and set counts. A false return stops the load
 * where it stands, without clearing what was already stored in the terrain.
 */
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "base/Q_ArchiveBlock.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"
#include "render/device/Q_Material.h"
#include "terrain/Q_Terrain.h"

/*
===============================================================================

	Q_TerrainReader

	One reader per terrain record version, each starting from Free. The byte
	reader is dropped around every MATL chunk so that the material reader
	sees the file at the chunk. Every count and size is checked against the
	bytes that remain before anything is allocated for it.

===============================================================================
*/

class Q_TerrainReader {
public:
	// Terrain and file are held by reference, so both must outlive the reader. The file must
	// already stand just past the version number.
	Q_TerrainReader( Q_Terrain &terrain, Q_File &file, int32_t version )
		: terrain( terrain ), file( file ), version( version ) {
		reader.emplace( file );
	}

	bool Read();

private:
	bool ReadGrid();
	bool ReadVertexBlock();
	bool SkipIgnoredRecords();
	bool ReadFixedChannels();
	bool ReadStoredChannels( bool indexed );
	bool CreateFixedCoordinateSets();
	bool ReadStoredCoordinateSets();
	bool ReadFixedMaterial();
	bool ReadMaterialSlots();
	bool ReadMaterial( uint32_t slot );
	void CreateEmptyMaterials( uint32_t first );

	Q_Terrain				   &terrain;
	Q_File					   &file;
	int32_t						version;
	// Optional so that it can be rebuilt in place: ReadMaterial releases it and emplaces a new one
	// over the same file.
	std::optional<Q_ByteReader> reader;
};

namespace {

// Five four-byte fields, as ReadVertexBlock takes them: height, two colours and two plain words.
const uint32_t VERTEX_FILE_RECORD = 20;

} // namespace

/*
================
Q_TerrainReader::ReadGrid

Fields 2 to 8: the grid, origin, name, surface-type entry and, from version 102, the shade colour.
================
*/
bool Q_TerrainReader::ReadGrid() {
	float cell, width, height;
	if ( !reader->ReadFloat( cell ) || !reader->ReadFloat( width ) || !reader->ReadFloat( height ) ) {
		return false;
	}
	// Infinite and NaN sizes are refused before SetGrid sees them. ReadVertexBlock relies on the
	// vertex counts being in place after this call.
	if ( !std::isfinite( width ) || !std::isfinite( height ) || !terrain.SetGrid( cell, width, height ) ) {
		return false;
	}
	float o[4];
	if ( !reader->ReadFloatArray( o, 4 ) ) {
		return false;
	}
	terrain.origin = Q_Vector( o[0], o[1], o[2], o[3] );
	int32_t entry;
	if ( !reader->ReadString( terrain.name ) || !reader->ReadS32( entry ) ) {
		return false;
	}
	// The entry has to be stored before LoadSurfaceTypes, which is given no argument.
	terrain.surfaceTypeEntry = entry;
	terrain.LoadSurfaceTypes();
	if ( version >= 102 ) {
		uint32_t shade;
		if ( !reader->ReadU32( shade ) ) {
			return false;
		}
		terrain.shadeColor = Q_Color( shade );
	}
	return true;
}

/*
================
Q_TerrainReader::ReadVertexBlock

The unpacked size must be exactly (W + 1)(H + 1) records; the packed bytes must remain.
================
*/
bool Q_TerrainReader::ReadVertexBlock() {
	Q_ArchiveBlockHeader header;
	if ( !reader->ReadU32( header.packedSize ) || !reader->ReadU32( header.unpackedSize ) || !reader->ReadU32( header.crc ) ) {
		return false;
	}
	// Widened before multiplying, so that a large grid cannot wrap round to a small count that
	// happens to match the header. A grid of 64 by 64 cells has 65 * 65 = 4225 vertices and needs
	// an unpacked size of exactly 84500.
	const uint64_t count = static_cast<uint64_t>( terrain.verticesAcross ) * terrain.verticesDown;
	if ( count * VERTEX_FILE_RECORD != header.unpackedSize || !IsPlausibleBlockSize( header.packedSize, header.unpackedSize ) ) {
		return false;
	}
	// This comes before the vertex and buffer allocations, so a false packed size costs no memory.
	if ( !reader->CanRead( header.packedSize ) ) {
		reader->Fail();
		return false;
	}
	if ( !terrain.AllocateVertices() ) {
		return false;
	}
	std::vector<uint8_t> packed( header.packedSize );
	std::vector<uint8_t> unpacked( header.unpackedSize );
	if ( !reader->ReadBytes( packed.data(), header.packedSize ) ) {
		return false;
	}
	// A short or failed unpack shows up as a different size and ends the load before any vertex is
	// filled.
	if ( DecompressArchiveBlock( packed.data(), header.packedSize, unpacked.data(), header.unpackedSize, header ) !=
		 header.unpackedSize ) {
		return false;
	}
	Q_ByteReader records( unpacked.data(), header.unpackedSize );
	for ( uint64_t i = 0; i < count; i++ ) {
		Q_TerrainVertex &v = terrain.vertices[i];
		uint32_t		 primary, secondary;
		records.ReadFloat( v.height );
		records.ReadU32( primary );
		records.ReadU32( secondary );
		records.ReadU32( v.wordA );
		records.ReadU32( v.wordB );
		v.primary = Q_Color( primary );
		v.secondary = Q_Color( secondary );
	}
	// The reads in the loop are not tested one by one; a failure in any of them is picked up here.
	return records.IsOk();
}

/*
================
Q_TerrainReader::SkipIgnoredRecords

Field 10 of versions 101 and 102, read and dropped.
================
*/
bool Q_TerrainReader::SkipIgnoredRecords() {
	uint32_t count;
	if ( !reader->ReadCount( count, 21 ) ) {
		return false;
	}
	// A record is 9 bytes, two counts, a bit array in whole 32-bit words and 12 closing bytes.
	// Only the second count matters, since it gives the array's length.
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t setBits, bits;
		if ( !reader->Skip( 9 ) || !reader->ReadU32( setBits ) || !reader->ReadU32( bits ) ) {
			return false;
		}
		// Rounds up to whole words: 1 and 32 bits take one word, 33 bits take two. Zero is handled
		// apart because 0 - 1 would wrap, and the 64-bit arithmetic keeps the byte count from
		// overflowing.
		const uint64_t words = bits == 0 ? 0 : ( bits - 1ull ) / 32 + 1;
		if ( !reader->Skip( words * 4 + 12 ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainReader::ReadFixedChannels

Versions 100 to 102: three plain channels, filled by texture-index records 0, 1 and 3.
================
*/
bool Q_TerrainReader::ReadFixedChannels() {
	terrain.textureChannels = new ( std::nothrow ) Q_TerrainTextureChannel[3];
	if ( terrain.textureChannels == nullptr ) {
		return false;
	}
	// Set as soon as the array exists, so the count describes the array even when an Init below
	// fails.
	terrain.channelCount = 3;
	terrain.indexedChannels = false;
	if ( !terrain.textureChannels[0].Init( false, &terrain, 4, 4 ) || !terrain.textureChannels[1].Init( true, &terrain, 64, 64 ) ||
		 !terrain.textureChannels[2].Init( false, &terrain, 4, 4 ) ) {
		return false;
	}
	uint32_t records, ignored;
	if ( !reader->ReadCount( records, 17 ) || !reader->ReadU32( ignored ) ) {
		return false;
	}
	for ( uint32_t r = 0; r < records; r++ ) {
		uint32_t recordVersion, components, across, down;
		uint8_t	 flag;
		if ( !reader->ReadU32( recordVersion ) || !reader->ReadU32( components ) || !reader->ReadU32( across ) ||
			 !reader->ReadU32( down ) || !reader->ReadU8( flag ) ) {
			return false;
		}
		// Records above version 100 carry a second flag byte. It overwrites the first, and neither
		// is used afterwards.
		if ( recordVersion > 100 && !reader->ReadU8( flag ) ) {
			return false;
		}
		if ( across == 0 || down == 0 ) {
			return false;
		}
		const uint64_t blocks = static_cast<uint64_t>( TerrainCountUp( terrain.cellsAcross, across ) ) *
								TerrainCountUp( terrain.cellsDown, down );
		// Each record ends in (across + 1)(down + 1) points of four-byte components, which are
		// skipped. With 4 by 4 cells and 2 components that is 5 * 5 * 2 * 4 = 200 bytes.
		const uint64_t tail = ( across + 1ull ) * ( down + 1ull ) * components * 4u;
		if ( !reader->CanRead( blocks * 4 + tail ) ) {
			reader->Fail();
			return false;
		}
		Q_TerrainTextureChannel *channel = nullptr;
		// Record 3 goes to channel 2. Record 2 and those past 3 have no channel, but their bytes
		// must still be consumed so that the next record starts in the right place.
		if ( r == 0 || r == 1 || r == 3 ) {
			channel = &terrain.textureChannels[r == 3 ? 2 : r];
			// A record whose blocks are not its channel's cannot be laid over it.
			if ( blocks != static_cast<uint64_t>( channel->columns ) * channel->rows ) {
				return false;
			}
		}
		for ( uint64_t b = 0; b < blocks; b++ ) {
			int32_t index;
			if ( !reader->ReadS32( index ) ) {
				return false;
			}
			if ( channel != nullptr ) {
				channel->LoadIndex( static_cast<uint32_t>( b ), index );
			}
		}
		if ( !reader->Skip( tail ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainReader::ReadStoredChannels

Versions 103 and 104: the stored channel records, indexed ones after the index manager.
================
*/
bool Q_TerrainReader::ReadStoredChannels( bool indexed ) {
	uint32_t count, ignored;
	if ( !reader->ReadCountMax( count, Q_Terrain::MAX_CHANNELS, 13 ) || !reader->ReadU32( ignored ) ) {
		return false;
	}
	// Without channels the terrain is never marked as indexed, and the index manager is not read
	// either.
	terrain.indexedChannels = indexed && count > 0;
	if ( count == 0 ) {
		return true;
	}
	if ( terrain.indexedChannels ) {
		// The manager precedes the channels in the file and is passed to each of them, so it must
		// be filled first.
		if ( !terrain.indexManager.ReadFromFile( &terrain, *reader ) ) {
			return false;
		}
		terrain.indexedTextureChannels = new ( std::nothrow ) Q_TerrainIndexedTextureChannel[count];
		if ( terrain.indexedTextureChannels == nullptr ) {
			return false;
		}
		terrain.channelCount = count;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( !terrain.indexedTextureChannels[i].ReadFromFile( &terrain, *reader, &terrain.indexManager ) ) {
				return false;
			}
		}
		return true;
	}
	terrain.textureChannels = new ( std::nothrow ) Q_TerrainTextureChannel[count];
	if ( terrain.textureChannels == nullptr ) {
		return false;
	}
	terrain.channelCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !terrain.textureChannels[i].ReadFromFile( &terrain, *reader ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainReader::CreateFixedCoordinateSets
================
*/
bool Q_TerrainReader::CreateFixedCoordinateSets() {
	terrain.coordinateSets = new ( std::nothrow ) Q_TerrainTextureCoordinateSet[2];
	if ( terrain.coordinateSets == nullptr ) {
		return false;
	}
	terrain.coordinateSetCount = 2;
	// The sizes 4 and 64 repeat those given to channels 0 and 1 in ReadFixedChannels, which
	// ReadFixedMaterial pairs with these two sets.
	if ( !terrain.coordinateSets[0].Init( 2, 4, &terrain, 4, true ) ||
		 !terrain.coordinateSets[1].Init( 2, 64, &terrain, 64, true ) ) {
		return false;
	}
	terrain.PrepareCoordinateSets();
	return true;
}

// Reads up to MAX_COORDINATE_SETS sets. None at all is valid here, but then ReadMaterialSlots
// refuses any stage, since no set index can be in range.
bool Q_TerrainReader::ReadStoredCoordinateSets() {
	uint32_t count;
	if ( !reader->ReadCountMax( count, Q_Terrain::MAX_COORDINATE_SETS, 20 ) ) {
		return false;
	}
	if ( count == 0 ) {
		return true;
	}
	terrain.coordinateSets = new ( std::nothrow ) Q_TerrainTextureCoordinateSet[count];
	if ( terrain.coordinateSets == nullptr ) {
		return false;
	}
	terrain.coordinateSetCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !terrain.coordinateSets[i].ReadFromFile( &terrain, *reader ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainReader::ReadMaterial

The byte reader gives the file back at the chunk and takes it again after.
================
*/
bool Q_TerrainReader::ReadMaterial( uint32_t slot ) {
	// Tested first because the reader is replaced below, and an earlier failure would be lost with
	// it.
	if ( !reader->IsOk() ) {
		return false;
	}
	reader->Release();
	const bool ok = terrain.ReadMaterialChunk( file, slot );
	// Done even when the chunk failed, so that callers always find a reader in place.
	reader.emplace( file );
	return ok;
}

// Old versions store one material and no stage table, so the table is written here: stage 0 uses
// channel 0 with set 0, stage 1 uses channel 1 with set 1. Channel 2 is not referenced.
bool Q_TerrainReader::ReadFixedMaterial() {
	terrain.materialCount = 1;
	Q_TerrainMaterialSlot &slot = terrain.materialSlots[0];
	slot.stageCount = 2;
	slot.stageChannel[0] = 0;
	slot.stageCoordinateSet[0] = 0;
	slot.stageChannel[1] = 1;
	slot.stageCoordinateSet[1] = 1;
	if ( !ReadMaterial( 0 ) ) {
		return false;
	}
	CreateEmptyMaterials( 1 );
	return true;
}

/*
================
Q_TerrainReader::CreateEmptyMaterials

Every slot from the first up to the last gets a new empty material (when a source is set).
================
*/
void Q_TerrainReader::CreateEmptyMaterials( uint32_t first ) {
	if ( terrain.materialCreate == nullptr ) {
		return;
	}
	for ( uint32_t s = first; s < Q_Terrain::MATERIAL_SLOTS; s++ ) {
		Q_TerrainMaterialSlot &slot = terrain.materialSlots[s];
		// A slot that already has a material keeps it. Failure to create one is not an error for
		// the load; the slot is just left null.
		if ( slot.material == nullptr && !terrain.materialCreate( &slot.material, terrain.materialReaderUser ) ) {
			slot.material = nullptr;
		}
	}
}

/*
================
Q_TerrainReader::ReadMaterialSlots

Counts, stage channels and sets are checked against what the terrain holds.
================
*/
bool Q_TerrainReader::ReadMaterialSlots() {
	uint32_t count;
	if ( !reader->ReadCountMax( count, Q_Terrain::MATERIAL_SLOTS, 16 ) ) {
		return false;
	}
	terrain.materialCount = count;
	for ( uint32_t s = 0; s < count; s++ ) {
		Q_TerrainMaterialSlot &slot = terrain.materialSlots[s];
		uint32_t			   stages;
		if ( !reader->ReadCountMax( stages, Q_TerrainMaterialSlot::STAGES, 8 ) ) {
			return false;
		}
		slot.stageCount = stages;
		for ( uint32_t k = 0; k < stages; k++ ) {
			uint32_t channel, set;
			if ( !reader->ReadU32( channel ) || !reader->ReadU32( set ) ) {
				return false;
			}
			// The comparison is unsigned, so a stored -1 is refused as well. It needs the final
			// channel and set counts, which is why the slots are read after both.
			if ( channel >= terrain.channelCount || set >= terrain.coordinateSetCount ) {
				return false;
			}
			slot.stageChannel[k] = static_cast<int32_t>( channel );
			slot.stageCoordinateSet[k] = static_cast<int32_t>( set );
		}
		if ( !ReadMaterial( s ) ) {
			return false;
		}
	}
	CreateEmptyMaterials( count );
	return true;
}

/*
================
Q_TerrainReader::Read
================
*/
bool Q_TerrainReader::Read() {
	// Clears the terrain first, so a reload into a used object starts from nothing.
	terrain.Free();
	if ( !file.IsOpen() || !ReadGrid() || !ReadVertexBlock() ) {
		return false;
	}
	if ( ( version == 101 || version == 102 ) && !SkipIgnoredRecords() ) {
		return false;
	}
	bool indexed = false;
	if ( version == 104 && !reader->ReadBool( indexed ) ) {
		return false;
	}
	if ( version <= 102 ? !ReadFixedChannels() : !ReadStoredChannels( indexed ) ) {
		return false;
	}
	if ( version <= 102 ? !CreateFixedCoordinateSets() : !ReadStoredCoordinateSets() ) {
		return false;
	}
	terrain.BuildShadeRamp();
	if ( !terrain.composition.ReadFromFile( &terrain, *reader ) || !terrain.extension.ReadFromFile( &terrain, *reader ) ) {
		return false;
	}
	// The stored patch size is read only to move past it; ComputePatchSize works it out afresh
	// from the tile size.
	uint32_t storedPatch[2];
	if ( !reader->ReadU32( terrain.tileWidth ) || !reader->ReadU32( terrain.tileHeight ) ||
		 !reader->ReadU32Array( storedPatch, 2 ) ) {
		return false;
	}
	if ( terrain.tileWidth == 0 || terrain.tileHeight == 0 ) {
		return false;
	}
	terrain.ComputePatchSize();
	if ( !terrain.IsSubQuadTreeSizeValid() ) {
		return false;
	}
	if ( version <= 102 && !reader->Skip( 12 ) ) {
		return false;
	}
	if ( version <= 102 ? !ReadFixedMaterial() : !ReadMaterialSlots() ) {
		return false;
	}
	// The last stored byte has been read. What follows works from memory, and the tree comes first
	// because a failure there still ends the load.
	reader->Release();
	if ( !terrain.quadTree.Init( &terrain, terrain.tileWidth, terrain.tileHeight ) ) {
		return false;
	}
	terrain.BuildPlanesAndNormals();
	terrain.CreateStaticMeshes();
	terrain.RefreshAllPatches();
	return true;
}

/*
================
Q_Terrain::ReadMaterialChunk
================
*/
bool Q_Terrain::ReadMaterialChunk( Q_File &from, uint32_t slot ) {
	// The callback is handed the file at the start of the chunk and must leave it at the end,
	// since reading resumes from there.
	if ( materialReader != nullptr ) {
		return materialReader( from, &materialSlots[slot].material, materialReaderUser );
	}
	// no material source: the chunk is read whole into a scratch material and dropped
	Q_Material scratch;
	return scratch.ReadFromFile( from );
}

/*
================
Q_Terrain::ReadFromFile

Versions 100 to 104; any other is fatal.
================
*/
bool Q_Terrain::ReadFromFile( Q_File &file ) {
	if ( !file.IsOpen() ) {
		return false;
	}
	// The scope ends this byte reader before Q_TerrainReader puts its own on the same file.
	// Release gives the file back just after the version.
	int32_t version;
	{
		Q_ByteReader first( file );
		if ( !first.ReadS32( version ) ) {
			return false;
		}
		first.Release();
	}
	// Checked before Q_TerrainReader exists, so an unknown version leaves the terrain's present
	// contents alone.
	if ( version < 100 || version > 104 ) {
		RaiseFatal( u"Invalid version in Q_Terrain::Load()", u"Q_Terrain::ReadFromFile", u"Q_Terrain_IO", 327 );
		return false;
	}
	Q_TerrainReader reader( *this, file, version );
	return reader.Read();
}
