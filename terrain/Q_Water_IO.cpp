#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "base/Q_ArchiveBlock.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "render/device/Q_Material.h"
#include "terrain/Q_Water.h"

namespace {

const uint32_t VERTEX_FILE_RECORD = 20;
const uint32_t CHANNEL_RECORD_MIN = 17;
const uint32_t WAVE_RECORD_MIN = 30;
const uint32_t EMITTER_RECORD = 44;
// The draw streams patches through 16-bit indices.
const uint32_t MAX_PATCH_VERTICES = 65536;
// A block's tree is sized from the block and patch cells alone, not from the file's bytes: a block of more
// patches than this would cost tens of megabytes for a few bytes of record.
const uint64_t MAX_BLOCK_PATCHES = 16384;

} // namespace

/*
===============================================================================

	Q_WaterReader

	Reads one water record into a reset surface. Every count and size is
	checked against the bytes that remain, and the grid's own sizes against
	each other, before anything is allocated for them; the byte reader is
	dropped before the material so that the material sees the file at it.

===============================================================================
*/

class Q_WaterReader {
public:
	Q_WaterReader( Q_Water &water, Q_File &file ) : water( water ), file( file ) { reader.emplace( file ); }

	bool Read();

private:
	bool ReadGrid();
	bool ReadVertexBlock();
	bool ReadChannels();
	bool ReadWaves();
	bool ReadRipples( int32_t version );
	bool ReadEmitters();
	bool ReadPatchLayout();

	Q_Water					   &water;
	Q_File					   &file;
	std::optional<Q_ByteReader> reader;
};

/*
================
Q_WaterReader::ReadGrid

Fields 2 to 10; the vertex counts must be the cell counts plus one and the cell size positive.
================
*/
bool Q_WaterReader::ReadGrid() {
	float	 origin[4];
	uint32_t across, down, vAcross, vDown;
	if ( !reader->ReadFloat( water.cellSize ) || !reader->ReadFloat( water.inverseCellSize ) ||
		 !reader->ReadFloat( water.width ) || !reader->ReadFloat( water.depth ) || !reader->ReadU32( across ) ||
		 !reader->ReadU32( down ) || !reader->ReadU32( vAcross ) || !reader->ReadU32( vDown ) ||
		 !reader->ReadFloatArray( origin, 4 ) ) {
		return false;
	}
	if ( !( water.cellSize > 0.0f ) || !std::isfinite( water.cellSize ) || !std::isfinite( water.inverseCellSize ) ||
		 !std::isfinite( water.width ) || !std::isfinite( water.depth ) ) {
		return false;
	}
	if ( across == 0 || down == 0 || vAcross != across + 1ull || vDown != down + 1ull ) {
		return false;
	}
	water.cellsAcross = across;
	water.cellsDown = down;
	water.verticesAcross = vAcross;
	water.verticesDown = vDown;
	water.origin = Q_Vector( origin[0], origin[1], origin[2], origin[3] );
	const float level = water.origin.z;
	water.plane.SetFromTriangle( Q_Vector( 0.0f, 0.0f, level ), Q_Vector( 1.0f, 0.0f, level ),
								 Q_Vector( 0.0f, 1.0f, level ) );
	return true;
}

/*
================
Q_WaterReader::ReadVertexBlock

An unpacked size short of the grid is refused: the entries are copied for the whole grid.
================
*/
bool Q_WaterReader::ReadVertexBlock() {
	Q_ArchiveBlockHeader header;
	if ( !reader->ReadU32( header.packedSize ) || !reader->ReadU32( header.unpackedSize ) || !reader->ReadU32( header.crc ) ) {
		return false;
	}
	const uint64_t count = static_cast<uint64_t>( water.verticesAcross ) * water.verticesDown;
	if ( header.unpackedSize < count * VERTEX_FILE_RECORD || !IsPlausibleBlockSize( header.packedSize, header.unpackedSize ) ) {
		return false;
	}
	if ( !reader->CanRead( header.packedSize ) ) {
		reader->Fail();
		return false;
	}
	water.vertices = new ( std::nothrow ) Q_WaterVertex[count];
	if ( water.vertices == nullptr ) {
		return false;
	}
	for ( uint64_t i = 0; i < count; i++ ) {
		water.vertices[i].SetDefaults();
	}
	std::vector<uint8_t> packed( header.packedSize );
	std::vector<uint8_t> unpacked( header.unpackedSize );
	if ( !reader->ReadBytes( packed.data(), header.packedSize ) ) {
		return false;
	}
	if ( DecompressArchiveBlock( packed.data(), header.packedSize, unpacked.data(), header.unpackedSize, header ) !=
		 header.unpackedSize ) {
		return false;
	}
	Q_ByteReader entries( unpacked.data(), header.unpackedSize );
	for ( uint64_t i = 0; i < count; i++ ) {
		Q_WaterVertex &v = water.vertices[i];
		uint32_t	   diffuse, specular;
		entries.ReadFloat( v.height );
		entries.ReadU32( diffuse );
		entries.ReadU32( specular );
		entries.ReadU32( v.flags );
		entries.ReadU32( v.spare );
		v.diffuse = Q_Color( diffuse );
		v.specular = Q_Color( specular );
	}
	return entries.IsOk();
}

/*
================
Q_WaterReader::ReadChannels

The keyed count must be the number of unshared channels: a patch keeps one key for each.
================
*/
bool Q_WaterReader::ReadChannels() {
	uint32_t count, keyed;
	if ( !reader->ReadCountMax( count, Q_Water::MAX_CHANNELS, CHANNEL_RECORD_MIN ) || !reader->ReadU32( keyed ) ) {
		return false;
	}
	if ( !water.AllocateChannels( count ) ) {
		return false;
	}
	uint32_t unshared = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !water.channels[i].ReadFromFile( &water, *reader ) ) {
			return false;
		}
		unshared += water.channels[i].IsShared() ? 0u : 1u;
	}
	if ( keyed != unshared ) {
		return false;
	}
	water.keyedChannelCount = keyed;
	return true;
}

bool Q_WaterReader::ReadWaves() {
	uint32_t count;
	if ( !reader->ReadCount( count, WAVE_RECORD_MIN ) || !reader->ReadFloat( water.calmness ) ) {
		return false;
	}
	if ( !water.AllocateWaves( count ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !water.waves[i].ReadFromFile( *reader, &water ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_WaterReader::ReadRipples

Version 100 stores no ripple settings: the defaults, simulation on.
================
*/
bool Q_WaterReader::ReadRipples( int32_t version ) {
	if ( version == 100 ) {
		water.ripples.Reset();
		return water.ripples.Init( &water );
	}
	return water.ripples.ReadFromFile( *reader, &water );
}

bool Q_WaterReader::ReadEmitters() {
	uint32_t count;
	if ( !reader->ReadCount( count, EMITTER_RECORD ) ) {
		return false;
	}
	if ( count > 0 ) {
		water.emitters = new ( std::nothrow ) Q_WaterEmitterRecord[count];
		if ( water.emitters == nullptr ) {
			return false;
		}
	}
	water.emitterCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !water.emitters[i].ReadFromFile( *reader, &water ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_WaterReader::ReadPatchLayout

Fields 24 to 33; the stored vertex format and capacities are recomputed, not taken.
================
*/
bool Q_WaterReader::ReadPatchLayout() {
	uint32_t f[10];
	if ( !reader->ReadU32Array( f, 10 ) ) {
		return false;
	}
	const uint32_t blockAcross = f[0], blockDown = f[1], patchAcross = f[2], patchDown = f[3];
	const uint32_t pvAcross = f[4], pvDown = f[5], perPatch = f[6];
	if ( blockAcross == 0 || blockDown == 0 || patchAcross == 0 || patchDown == 0 ) {
		return false;
	}
	if ( pvAcross != patchAcross + 1ull || pvDown != patchDown + 1ull ||
		 perPatch != static_cast<uint64_t>( pvAcross ) * pvDown || perPatch > MAX_PATCH_VERTICES ) {
		return false;
	}
	if ( ( blockAcross / patchAcross + 1ull ) * ( blockDown / patchDown + 1ull ) > MAX_BLOCK_PATCHES ) {
		return false;
	}
	water.blockCellsAcross = blockAcross;
	water.blockCellsDown = blockDown;
	water.patchCellsAcross = patchAcross;
	water.patchCellsDown = patchDown;
	water.patchVerticesAcross = pvAcross;
	water.patchVerticesDown = pvDown;
	water.verticesPerPatch = perPatch;
	return true;
}

/*
================
Q_WaterReader::Read
================
*/
bool Q_WaterReader::Read() {
	int32_t version;
	if ( !reader->ReadS32( version ) || ( version != 100 && version != 101 ) ) {
		return false;
	}
	water.Reset();
	if ( !ReadGrid() || !ReadVertexBlock() || !ReadChannels() ) {
		return false;
	}
	water.columnOffsets = new ( std::nothrow ) uint32_t[water.channelCount + 1]();
	water.rowOffsets = new ( std::nothrow ) uint32_t[water.channelCount + 1]();
	if ( water.columnOffsets == nullptr || water.rowOffsets == nullptr ) {
		return false;
	}
	if ( !ReadWaves() || !ReadRipples( version ) || !ReadEmitters() || !ReadPatchLayout() ) {
		return false;
	}
	if ( !reader->IsOk() ) {
		return false;
	}
	reader->Release();
	reader.reset();
	if ( !water.ReadMaterial( file ) ) {
		return false;
	}
	water.BuildCellPlanes();
	return water.BuildTree() && water.CreateBuffers() && water.AllocateBatches();
}

/*
================
Q_Water::ReadMaterial

The MATL chunk goes into a material from the pool; without the pool it is read into a scratch
material and dropped, so the file still moves past it.
================
*/
bool Q_Water::ReadMaterial( Q_File &file ) {
	HQMATERIAL handle = Q_MaterialManager::CreateMaterial();
	if ( handle == nullptr ) {
		std::unique_ptr<Q_Material> scratch( new ( std::nothrow ) Q_Material );
		return scratch != nullptr && scratch->ReadFromFile( file );
	}
	material = handle;
	return Q_MaterialManager::GetMaterial( handle )->ReadFromFile( file );
}

void Q_Water::FreeMaterial() {
	if ( material != nullptr ) {
		Q_MaterialManager::DestroyMaterial( static_cast<HQMATERIAL>( material ) );
		material = nullptr;
	}
}

/*
================
Q_Water::ReadFromFile

Versions 100 and 101; any other returns false with nothing reported.
================
*/
bool Q_Water::ReadFromFile( Q_File &file ) {
	if ( !file.IsOpen() ) {
		return false;
	}
	Q_WaterReader reader( *this, file );
	return reader.Read();
}

/*
================
Q_WaterWave::ReadFromFile

Version 100 stores no speed (1.0); the phase starts at 0.
================
*/
bool Q_WaterWave::ReadFromFile( Q_ByteReader &reader, Q_Water *owner ) {
	int32_t version;
	if ( !reader.ReadS32( version ) || ( version != 100 && version != 101 ) ) {
		return false;
	}
	water = owner;
	float d[4];
	if ( !reader.ReadFloat( amplitude ) || !reader.ReadU8( windScaled ) || !reader.ReadU8( depthLimited ) ||
		 !reader.ReadFloat( wavelength ) || !reader.ReadFloatArray( d, 4 ) ) {
		return false;
	}
	direction = Q_Vector( d[0], d[1], d[2], d[3] );
	speed = 1.0f;
	phase = 0.0f;
	return version == 100 || reader.ReadFloat( speed );
}

/*
================
Q_WaterRipples::ReadFromFile

Resets to the defaults and allocates the planes first; the stored damping is kept unclamped.
================
*/
bool Q_WaterRipples::ReadFromFile( Q_ByteReader &reader, Q_Water *owner ) {
	Reset();
	if ( !Init( owner ) ) {
		return false;
	}
	int32_t version;
	if ( !reader.ReadS32( version ) || ( version != 100 && version != 101 ) ) {
		return false;
	}
	uint8_t on;
	if ( !reader.ReadU8( on ) || !reader.ReadFloat( damping ) ) {
		return false;
	}
	if ( version == 101 ) {
		if ( !reader.ReadU32( stepInterval ) || !reader.ReadU8( randomDrops ) || !reader.ReadFloat( dropMinimum ) ||
			 !reader.ReadFloat( dropMaximum ) || !reader.ReadU32( dropInterval ) || !reader.ReadFloat( dropDensity ) ) {
			return false;
		}
	}
	return SetEnabled( on != 0 );
}

bool Q_WaterEmitterRecord::ReadFromFile( Q_ByteReader &reader, Q_Water *owner ) {
	int32_t version;
	if ( !reader.ReadS32( version ) || version != 100 ) {
		return false;
	}
	water = owner;
	uint32_t id;
	if ( !reader.ReadU32( id ) || !reader.ReadFloatArray( values, 6 ) || !reader.ReadBytes( bytes, 3 ) ||
		 !reader.ReadS32( word ) || !reader.ReadU8( flag ) || !reader.ReadFloat( last ) ) {
		return false;
	}
	if ( static_cast<int32_t>( id ) != identifier ) {
		active = 0;
	}
	identifier = static_cast<int32_t>( id );
	return true;
}
