/*
 * Serializes a water form struct into a binary record held in a ByteSink. WaterBytes runs
 * WriteWater on a fresh sink; WriteWater emits the header and the vertex block, then the channels,
 * waves, ripple settings and emitters through their own writers, and ends with the patch layout
 * and the material bytes. Each writer only appends, so the order of the calls is the record
 * layout. Versions are written as given and also select which optional fields follow.
 */
#include "tools/WaterWriter.h"

#include "base/Q_ArchiveBlock.h"
#include "tools/Implode.h"

/*
================
WaterChannelTexels
================
*/
uint32_t WaterChannelTexels( uint32_t cells, uint32_t tileCells ) {
	// Dividing and then testing the remainder rounds up without the overflow that adding tileCells
	// - 1 first could cause. 9 cells over tiles of 4 give 2 + 1 = 3 texels, 8 give 2. A tile size
	// of 0 yields 0 instead of a division by zero, so such a channel writes no indices.
	return tileCells == 0 ? 0 : cells / tileCells + ( cells % tileCells != 0 ? 1u : 0u );
}

void WriteWaterChannel( ByteSink &out, const WaterChannelForm &c, uint32_t cellsAcross, uint32_t cellsDown ) {
	out.U32( static_cast<uint32_t>( c.version ) );
	out.U32( c.coordinateCount );
	out.U32( c.tileCellsAcross );
	out.U32( c.tileCellsDown );
	out.U8( c.shared );
	// This byte belongs to version 102 alone, while the enabled byte below goes into 101 and
	// everything later. Version 102 therefore carries both, in this order.
	if ( c.version == 102 ) {
		out.U8( c.version102Byte );
	}
	if ( c.version >= 101 ) {
		out.U8( c.enabled );
	}
	// The cast widens the product to 64 bits before multiplying, so large grids do not wrap.
	const uint64_t texels = static_cast<uint64_t>( WaterChannelTexels( cellsAcross, c.tileCellsAcross ) ) *
							WaterChannelTexels( cellsDown, c.tileCellsDown );
	for ( uint64_t t = 0; t < texels; t++ ) {
		// The grid decides how many indices are written, not the vector: missing ones become -1
		// and surplus ones are dropped.
		out.U32( static_cast<uint32_t>( t < c.indices.size() ? c.indices[t] : -1 ) );
	}
	// A tile has one more vertex than cells each way, and each vertex has coordinateCount floats.
	// The default 4 x 4 tile with 2 coordinates gives 5 x 5 x 2 = 50 floats. The ull constants
	// keep the sums and the product in 64 bits.
	const uint64_t floats = ( c.tileCellsAcross + 1ull ) * ( c.tileCellsDown + 1ull ) * c.coordinateCount;
	for ( uint64_t f = 0; f < floats; f++ ) {
		out.F32( f < c.coordinates.size() ? c.coordinates[f] : 0.0f );
	}
}

void WriteWaterWave( ByteSink &out, const WaterWaveForm &w ) {
	out.U32( static_cast<uint32_t>( w.version ) );
	out.F32( w.amplitude );
	out.U8( w.windScaled );
	out.U8( w.depthLimited );
	out.F32( w.wavelength );
	for ( float d : w.direction ) {
		out.F32( d );
	}
	// An exact match, not a minimum: a wave of any other version ends after its direction.
	if ( w.version == 101 ) {
		out.F32( w.speed );
	}
}

void WriteWaterRipples( ByteSink &out, const WaterRippleForm &r ) {
	out.U32( static_cast<uint32_t>( r.version ) );
	out.U8( r.enabled );
	out.F32( r.damping );
	if ( r.version == 101 ) {
		out.U32( r.stepInterval );
		out.U8( r.randomDrops );
		out.F32( r.dropMinimum );
		out.F32( r.dropMaximum );
		out.U32( r.dropInterval );
		out.F32( r.dropDensity );
	}
}

void WriteWaterEmitter( ByteSink &out, const WaterEmitterForm &e ) {
	out.U32( static_cast<uint32_t>( e.version ) );
	out.U32( e.identifier );
	for ( float v : e.values ) {
		out.F32( v );
	}
	out.Bytes( e.bytes, 3 );
	out.U32( static_cast<uint32_t>( e.word ) );
	out.U8( e.flag );
	out.F32( e.last );
}

namespace {

void WriteVertexBlock( ByteSink &out, const WaterForm &form ) {
	// The count follows the real cell counts, not the vertex overrides, so an overridden header
	// leaves the block itself unchanged. 4 x 4 cells make 25 vertices.
	const uint64_t count = ( form.cellsAcross + 1ull ) * ( form.cellsDown + 1ull );
	ByteSink	   raw;
	for ( uint64_t i = 0; i < count; i++ ) {
		const WaterVertexForm v = i < form.vertices.size() ? form.vertices[i] : WaterVertexForm();
		raw.F32( v.height );
		raw.U32( v.diffuse );
		raw.U32( v.specular );
		raw.U32( v.flags );
		raw.U32( v.spare );
	}
	std::vector<uint8_t> packed;
	// Falls back to the raw bytes when imploding is off, fails or does not shrink the data.
	// Without overrides, equal packed and unpacked sizes therefore mean a stored block, and a
	// smaller packed size means an imploded one.
	if ( !form.implode || !Implode( raw.bytes.data(), raw.bytes.size(), IMPLODE_BINARY, 6, packed ) ||
		 packed.size() >= raw.bytes.size() ) {
		packed = raw.bytes;
	}
	// The checksum covers the unpacked bytes, so it is the same whether the block is stored or
	// imploded.
	uint32_t crc = ComputeCrc32( raw.bytes.data(), static_cast<uint32_t>( raw.bytes.size() ) );
	if ( form.corruptCrc ) {
		// XOR with a nonzero constant always changes the value, so the written checksum is sure to
		// mismatch.
		crc ^= 0x5A5A5A5Au;
	}
	out.U32( form.packedSizeOverride.value_or( static_cast<uint32_t>( packed.size() ) ) );
	out.U32( form.unpackedSizeOverride.value_or( static_cast<uint32_t>( raw.bytes.size() ) ) );
	out.U32( crc );
	out.Bytes( packed.data(), packed.size() );
}

} // namespace

/*
================
WriteWater

Fields in record order; the ripple settings only in version 101.
================
*/
void WriteWater( ByteSink &out, const WaterForm &form ) {
	out.U32( static_cast<uint32_t>( form.version ) );
	out.F32( form.cellSize );
	out.F32( form.inverseCellSizeOverride.value_or( 1.0f / form.cellSize ) );
	out.F32( form.cellSize * static_cast<float>( form.cellsAcross ) );
	out.F32( form.cellSize * static_cast<float>( form.cellsDown ) );
	out.U32( form.cellsAcross );
	out.U32( form.cellsDown );
	out.U32( form.verticesAcrossOverride.value_or( form.cellsAcross + 1 ) );
	out.U32( form.verticesDownOverride.value_or( form.cellsDown + 1 ) );
	for ( float o : form.origin ) {
		out.F32( o );
	}
	WriteVertexBlock( out, form );
	// Channels are counted before any is written because both counts precede the channel records.
	// With three channels of which one is shared, the counts are 3 and 2.
	uint32_t unshared = 0;
	for ( const WaterChannelForm &c : form.channels ) {
		unshared += c.shared ? 0u : 1u;
	}
	out.U32( form.channelCountOverride.value_or( static_cast<uint32_t>( form.channels.size() ) ) );
	out.U32( form.keyedCountOverride.value_or( unshared ) );
	for ( const WaterChannelForm &c : form.channels ) {
		WriteWaterChannel( out, c, form.cellsAcross, form.cellsDown );
	}
	out.U32( form.waveCountOverride.value_or( static_cast<uint32_t>( form.waves.size() ) ) );
	out.F32( form.calmness );
	for ( const WaterWaveForm &w : form.waves ) {
		WriteWaterWave( out, w );
	}
	// With writeRipples off, a version 101 record goes straight from the waves to the emitter
	// count, which shifts all later fields.
	if ( form.version == 101 && form.writeRipples ) {
		WriteWaterRipples( out, form.ripples );
	}
	out.U32( static_cast<uint32_t>( form.emitters.size() ) );
	for ( const WaterEmitterForm &e : form.emitters ) {
		WriteWaterEmitter( out, e );
	}
	// An overridden vertex count also feeds the product below. The default 4 x 4 cells give 5 x 5
	// = 25 vertices per patch, and overriding only the across count with 6 gives 30.
	const uint32_t pvAcross = form.patchVerticesAcrossOverride.value_or( form.patchCellsAcross + 1 );
	const uint32_t pvDown = form.patchVerticesDownOverride.value_or( form.patchCellsDown + 1 );
	out.U32( form.blockCellsAcross );
	out.U32( form.blockCellsDown );
	out.U32( form.patchCellsAcross );
	out.U32( form.patchCellsDown );
	out.U32( pvAcross );
	out.U32( pvDown );
	out.U32( form.verticesPerPatchOverride.value_or( pvAcross * pvDown ) );
	out.U32( form.storedFormat );
	out.U32( form.storedVertexCapacity );
	out.U32( static_cast<uint32_t>( form.storedIndexCapacity ) );
	// No length goes in front of the material bytes; they simply end the record.
	out.Bytes( form.material.data(), form.material.size() );
}

std::vector<uint8_t> WaterBytes( const WaterForm &form ) {
	ByteSink out;
	WriteWater( out, form );
	return out.bytes;
}
