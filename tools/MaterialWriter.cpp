/*
 * Writes material chunks to a ByteSink, field by field, in an order fixed by the version.
 * WriteMaterial covers versions 1 and 2, which differ in how colours are stored and in three stage
 * fields. WriteMaterial3 covers version 3, where sampler and coordinate settings follow the stages
 * in arrays of their own. The order of the sink calls is the format, so moving one shifts the
 * bytes after it.
 */
#include "tools/MaterialWriter.h"

/*
================
WriteMaterial
================
*/
void WriteMaterial( ByteSink &sink, float version, const MaterialRecord &m ) {
	sink.ChunkHeader( "MATL", version );
	// The comparison is exact: 1.5 or 3.0 passes neither test and leaves a header with no record.
	const bool v1 = version == 1.0f, v2 = version == 2.0f;
	if ( !v1 && !v2 ) {
		return;
	}
	for ( int k = 0; k < 4; k++ ) {
		if ( v1 ) {
			// Lowest byte first, so the word 0xFF102030 goes out as 30 20 10 FF.
			const uint32_t c = m.packedColors[k];
			sink.U8( c & 0xFF );
			sink.U8( ( c >> 8 ) & 0xFF );
			sink.U8( ( c >> 16 ) & 0xFF );
			sink.U8( ( c >> 24 ) & 0xFF );
		} else {
			for ( int i = 0; i < 4; i++ ) {
				sink.F32( m.colors[k][i] );
			}
		}
	}
	sink.F32( m.power );
	for ( uint32_t s : m.sources ) {
		sink.U32( s );
	}
	sink.U32( m.pixelShader );
	for ( const MaterialStageRecord &s : m.stages ) {
		for ( uint32_t v : { s.texture, s.colorOp, s.alphaOp, s.colorArg1, s.colorArg2, s.colorArg0, s.alphaArg1,
							 s.alphaArg2, s.alphaArg0, s.resultArg, s.addressU, s.addressV, s.addressW,
							 s.transformFlags, s.texCoordIndex, s.borderColor, s.magFilter, s.minFilter } ) {
			sink.U32( v );
		}
		// These 12 bytes exist in version 2 only; in version 1 maxAnisotropy comes straight after
		// minFilter.
		if ( v2 ) {
			sink.U32( s.mipFilter );
			sink.F32( s.lodBias );
			sink.U32( s.maxMipLevel );
		}
		sink.F32( s.maxAnisotropy );
		sink.F32( s.luminanceScale );
		sink.F32( s.luminanceOffset );
		for ( float f : s.matrix ) {
			sink.F32( f );
		}
		sink.U32( s.generation );
		sink.F32( s.panU );
		sink.F32( s.panV );
	}
	for ( uint32_t w : m.wraps ) {
		sink.U32( w );
	}
}

// A default member value would be the same for all sixteen stages, so the index is set here.
MaterialRecord3::MaterialRecord3() {
	for ( uint32_t s = 0; s < 16; s++ ) {
		stages[s].texCoordIndex = s;
	}
}

/*
================
WriteMaterial3
================
*/
void WriteMaterial3( ByteSink &sink, const MaterialRecord3 &m ) {
	sink.ChunkHeader( "MATL", 3.0f );
	for ( const auto &color : m.colors ) {
		for ( float f : color ) {
			sink.F32( f );
		}
	}
	sink.F32( m.power );
	for ( uint32_t s : m.sources ) {
		sink.U32( s );
	}
	sink.U32( m.pixelShader );
	for ( const MaterialStage3 &s : m.stages ) {
		for ( uint32_t v : { s.colorOp, s.alphaOp, s.colorArg1, s.colorArg2, s.colorArg0, s.alphaArg1, s.alphaArg2,
							 s.alphaArg0, s.resultArg, s.spare1, s.texCoordIndex } ) {
			sink.U32( v );
		}
		sink.F32( s.luminanceScale );
		sink.F32( s.luminanceOffset );
		for ( float f : s.matrix ) {
			sink.F32( f );
		}
		sink.U32( s.spare2 );
		sink.U32( s.constant );
	}
	for ( const MaterialSampler3 &s : m.samplers ) {
		for ( uint32_t v : { s.texture, s.addressU, s.addressV, s.addressW, s.borderColor, s.magFilter, s.minFilter,
							 s.mipFilter } ) {
			sink.U32( v );
		}
		sink.F32( s.lodBias );
		sink.U32( s.maxMipLevel );
		// An integer in this version, where versions 1 and 2 store a float.
		sink.U32( s.maxAnisotropy );
		sink.U8( s.srgb );
		// Three zero bytes fill the one-byte flag up to four, so the next value keeps its
		// four-byte step within the record.
		sink.U8( 0 );
		sink.U8( 0 );
		sink.U8( 0 );
		sink.U32( s.elementIndex );
		sink.U32( s.displacementOffset );
	}
	for ( const MaterialTexCoord3 &t : m.texCoords ) {
		sink.U32( t.wrap );
		sink.U32( t.generation );
		sink.U32( t.transformFlags );
		sink.F32( t.panU );
		sink.F32( t.panV );
	}
}
