/*
 * Serializes a TerrainForm into a ByteSink in a single forward pass, with the record version
 * choosing which sections appear. The vertex block is gathered in a sink of its own first, because
 * its sizes and checksum go before its data. Overrides change the numbers written and, in a few
 * places, how much filler or which section follows, but they don't alter the form's vectors. The
 * surface-type table is a separate byte stream that shares the string form.
 */
#include "tools/TerrainWriter.h"

#include "base/Q_ArchiveBlock.h"
#include "tools/Implode.h"
#include "tools/MaterialWriter.h"

/*
================
TerrainFormVertexCount
================
*/
uint32_t TerrainFormVertexCount( const TerrainForm &form ) {
	// The casts drop a partial cell: a world width of 256 with cells of 2 gives 128 + 1 = 129
	// vertices across, and a width of 5 gives 2 + 1 = 3. The cell size must not be zero.
	const float	   inverse = 1.0f / form.cellSize;
	const uint32_t across = static_cast<uint32_t>( form.worldWidth * inverse ) + 1;
	const uint32_t down = static_cast<uint32_t>( form.worldHeight * inverse ) + 1;
	return across * down;
}

void FillTerrainVertices( TerrainForm &form, const std::vector<float> &heights ) {
	// The grid size comes from the form, so the cell size and world sizes must be set before this
	// call. Earlier vertices are all replaced, and heights beyond the grid are ignored.
	form.vertices.assign( TerrainFormVertexCount( form ), TerrainVertexForm() );
	for ( size_t i = 0; i < form.vertices.size() && i < heights.size(); i++ ) {
		form.vertices[i].height = heights[i];
	}
}

void WriteTerrainString( ByteSink &out, const std::string &text ) {
	out.U8( 1 );
	if ( text.empty() ) {
		out.U32( 0 );
		return;
	}
	// The length counts the terminator: "Rock" is written as 1, then 5, then four letters and a
	// zero byte. An empty text has length 0 and no terminator.
	out.U32( static_cast<uint32_t>( text.size() + 1 ) );
	out.Bytes( text.data(), text.size() );
	out.U8( 0 );
}

namespace {

void WriteVertexBlock( ByteSink &out, const TerrainForm &form ) {
	ByteSink raw;
	for ( const TerrainVertexForm &v : form.vertices ) {
		raw.F32( v.height );
		raw.U32( v.primary );
		raw.U32( v.secondary );
		raw.U32( v.wordA );
		raw.U32( v.wordB );
	}
	std::vector<uint8_t> packed;
	// The raw bytes are stored when imploding is off, fails or doesn't make the block smaller. No
	// flag records the choice: without overrides, equal packed and unpacked sizes mean a stored
	// block.
	if ( !form.implode || !Implode( raw.bytes.data(), raw.bytes.size(), IMPLODE_BINARY, 6, packed ) ||
		 packed.size() >= raw.bytes.size() ) {
		packed = raw.bytes;
	}
	// The checksum covers the unpacked bytes in both cases, so it doesn't depend on how the block
	// was packed.
	uint32_t crc = ComputeCrc32( raw.bytes.data(), static_cast<uint32_t>( raw.bytes.size() ) );
	if ( form.corruptCrc ) {
		// XOR with a nonzero constant always changes the value, so the written checksum can't
		// match by chance.
		crc ^= 0x5A5A5A5Au;
	}
	// The overrides replace only the size fields; the data that follows keeps its real length.
	out.U32( form.packedSizeOverride.value_or( static_cast<uint32_t>( packed.size() ) ) );
	out.U32( form.unpackedSizeOverride.value_or( static_cast<uint32_t>( raw.bytes.size() ) ) );
	out.U32( crc );
	out.Bytes( packed.data(), packed.size() );
}

void WriteStoredChannel( ByteSink &out, const TerrainTextureChannelForm &c ) {
	out.U32( c.version );
	// Version 100 has the component count but no flag, 101 has both, and 102 has the flag only.
	// The trailing coordinate block goes with the component count.
	if ( c.version < 102 ) {
		out.U32( c.components );
	}
	out.U32( c.across );
	out.U32( c.down );
	out.U8( c.coarse );
	if ( c.version > 100 ) {
		out.U8( c.flag );
	}
	for ( int32_t i : c.indices ) {
		out.U32( static_cast<uint32_t>( i ) );
	}
	if ( c.version < 102 ) {
		// The block has one point more than the texels each way: 4 x 4 texels with 2 components
		// give 5 * 5 * 2 = 50 floats. The 1ull operands keep the product in 64 bits.
		const uint64_t floats = ( c.across + 1ull ) * ( c.down + 1ull ) * c.components;
		for ( uint64_t i = 0; i < floats; i++ ) {
			out.F32( 0.0f );
		}
	}
}

void WriteIndexRecord( ByteSink &out, const TerrainIndexRecordForm &r ) {
	out.U32( r.version );
	out.U32( r.components );
	out.U32( r.across );
	out.U32( r.down );
	out.U8( r.coarse );
	if ( r.version > 100 ) {
		out.U8( r.flag );
	}
	for ( int32_t i : r.indices ) {
		out.U32( static_cast<uint32_t>( i ) );
	}
	// Unlike a stored channel, an index record has its component count and coordinate block in
	// every version.
	const uint64_t floats = r.blockFloats.value_or( ( r.across + 1ull ) * ( r.down + 1ull ) * r.components );
	for ( uint64_t i = 0; i < floats; i++ ) {
		out.F32( 0.0f );
	}
}

void WriteSet( ByteSink &out, const TerrainCoordinateSetForm &s ) {
	out.U32( s.version );
	out.U32( s.tileWidth );
	out.U32( s.tileHeight );
	out.U32( s.components );
	out.U32( s.vertexSlot );
	// No count is written for the coordinates, so a reader must work it out from the tile sizes
	// and components; the vector has to match them for a consistent record.
	for ( float f : s.coordinates ) {
		out.F32( f );
	}
	if ( s.version >= 101 ) {
		out.U8( s.hasOffsets );
		if ( s.hasOffsets != 0 ) {
			for ( float f : s.offsetsU ) {
				out.F32( f );
			}
			for ( float f : s.offsetsV ) {
				out.F32( f );
			}
		}
	}
}

} // namespace

/*
================
WriteTerrain
================
*/
void WriteTerrain( ByteSink &out, const TerrainForm &form ) {
	const int32_t v = form.version;
	out.U32( static_cast<uint32_t>( v ) );
	out.F32( form.cellSize );
	out.F32( form.worldWidth );
	out.F32( form.worldHeight );
	for ( float f : form.origin ) {
		out.F32( f );
	}
	WriteTerrainString( out, form.name );
	out.U32( static_cast<uint32_t>( form.surfaceTypeEntry ) );
	if ( v >= 102 ) {
		out.U32( form.shadeColor );
	}
	WriteVertexBlock( out, form );
	// Only these two versions have this section. The constants are filler for ignored fields; the
	// bit count matters because it sets how many words follow.
	if ( v == 101 || v == 102 ) {
		out.U32( static_cast<uint32_t>( form.ignoredBitCounts.size() ) );
		for ( uint32_t bits : form.ignoredBitCounts ) {
			out.U32( 1 );
			out.U32( 2 );
			out.U8( 3 );
			out.U32( 0 );
			out.U32( bits );
			// Rounds up to whole 32-bit words: 32 bits take 1 word and 33 take 2. Zero is handled
			// apart because bits - 1 would wrap around and give a huge count.
			const uint32_t words = form.ignoredWordsOverride.value_or( bits == 0 ? 0 : ( bits - 1 ) / 32 + 1 );
			for ( uint32_t w = 0; w < words; w++ ) {
				out.U32( 0 );
			}
			out.U32( 4 );
			out.U32( 5 );
			out.U32( 6 );
		}
	}
	if ( v == 104 ) {
		out.U8( form.indexed );
	}
	if ( v <= 102 ) {
		out.U32( static_cast<uint32_t>( form.indexRecords.size() ) );
		out.U32( 0 );
		for ( const TerrainIndexRecordForm &r : form.indexRecords ) {
			WriteIndexRecord( out, r );
		}
	} else {
		// Version 103 writes no indexed byte, so its channels must be in the stored form even if
		// the form's indexed field is set.
		const bool	   indexed = v == 104 && form.indexed != 0;
		const uint32_t count = static_cast<uint32_t>( indexed ? form.indexedChannels.size() : form.channels.size() );
		out.U32( form.channelCountOverride.value_or( count ) );
		out.U32( 0 );
		// The test uses the written count: an override of 0 leaves out the index manager and all
		// channels, while any other override still writes the channels the form really has.
		if ( form.channelCountOverride.value_or( count ) > 0 ) {
			if ( indexed ) {
				out.U32( 100 );
				// Always 256 entries: a shorter table is filled up with -1 and a longer one is
				// cut.
				for ( int i = 0; i < 256; i++ ) {
					out.U32( static_cast<uint32_t>( i < static_cast<int>( form.indexManager.size() ) ? form.indexManager[i] : -1 ) );
				}
				for ( const TerrainIndexedChannelForm &c : form.indexedChannels ) {
					out.U32( c.version );
					out.U32( c.across );
					out.U32( c.down );
					out.U8( c.coarse );
					out.U8( c.flag );
					out.Bytes( c.slots.data(), c.slots.size() );
				}
			} else {
				for ( const TerrainTextureChannelForm &c : form.channels ) {
					WriteStoredChannel( out, c );
				}
			}
		}
		out.U32( form.setCountOverride.value_or( static_cast<uint32_t>( form.sets.size() ) ) );
		for ( const TerrainCoordinateSetForm &s : form.sets ) {
			WriteSet( out, s );
		}
	}
	out.U32( form.composition.version );
	out.U32( form.composition.across );
	out.U32( form.composition.down );
	out.Bytes( form.composition.data.data(), form.composition.data.size() );
	out.U32( form.extension.version );
	out.U32( form.extension.across );
	out.U32( form.extension.down );
	for ( int32_t value : form.extension.values ) {
		out.U32( static_cast<uint32_t>( value ) );
	}
	out.U32( form.tileWidth );
	out.U32( form.tileHeight );
	out.U32( form.patchWidth );
	out.U32( form.patchHeight );
	// The old versions end with one material block after three zero words, so nothing of the
	// material slot list may follow.
	if ( v <= 102 ) {
		out.U32( 0 );
		out.U32( 0 );
		out.U32( 0 );
		out.Bytes( form.fixedMaterial.data(), form.fixedMaterial.size() );
		return;
	}
	out.U32( form.materialCountOverride.value_or( static_cast<uint32_t>( form.materials.size() ) ) );
	for ( const TerrainMaterialSlotForm &m : form.materials ) {
		out.U32( static_cast<uint32_t>( m.stageChannels.size() ) );
		for ( size_t k = 0; k < m.stageChannels.size(); k++ ) {
			out.U32( m.stageChannels[k] );
			// The stage count comes from stageChannels alone; a stage with no entry in stageSets
			// uses set 0, and extra sets are not written.
			out.U32( k < m.stageSets.size() ? m.stageSets[k] : 0 );
		}
		out.Bytes( m.material.data(), m.material.size() );
	}
}

std::vector<uint8_t> TerrainBytes( const TerrainForm &form ) {
	ByteSink out;
	WriteTerrain( out, form );
	return out.bytes;
}

std::vector<uint8_t> TerrainMaterialHeader( float version ) {
	ByteSink out;
	WriteMaterial( out, version, MaterialRecord() );
	return out.bytes;
}

/*
================
SurfaceTypeTableBytes
================
*/
std::vector<uint8_t> SurfaceTypeTableBytes( const std::vector<TerrainSurfaceTypeForm> &types ) {
	ByteSink out;
	out.U32( 1 );
	out.U32( 0 );
	WriteTerrainString( out, "Surfaces" );
	// The entry count is always the vector's size; this table has no override.
	out.U32( static_cast<uint32_t>( types.size() ) );
	for ( const TerrainSurfaceTypeForm &t : types ) {
		WriteTerrainString( out, t.name );
		out.U8( t.typeByte );
		WriteTerrainString( out, "" );
		out.U32( static_cast<uint32_t>( t.typeValue ) );
		out.U32( t.color );
	}
	return out.bytes;
}
