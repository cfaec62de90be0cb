/*
 * Writes the two animation chunks field by field, in an order that is the file layout. The Write
 * functions append to the caller's sink, so a chunk can follow other data; the Bytes functions run
 * them on a fresh sink and return the result.
 */
#include "tools/UVAnimationWriter.h"

/*
============
WriteUVAnimation
============
*/
void WriteUVAnimation( ByteSink &sink, float version, const UVAnimationRecord &r ) {
	sink.ChunkHeader( "UVAD", version );
	// The header is already written, so another version yields a header alone.
	if ( version != 1.0f && version != 2.0f && version != 3.0f ) {
		return;
	}
	sink.U32( r.texture );
	sink.U32( r.frameCount );
	sink.U32( r.columns );
	sink.U32( r.frameTime );
	sink.U32( r.frameTimeRange );
	sink.F32( r.originU );
	sink.F32( r.originV );
	sink.F32( r.cellWidth );
	sink.F32( r.cellHeight );
	sink.F32( r.scrollU );
	sink.F32( r.scrollV );
	sink.F32( r.scrollRangeU );
	sink.F32( r.scrollRangeV );
	sink.U32( r.startFrameMode );
	sink.U32( r.cornerRotation );
	sink.U32( r.playbackMode );
	sink.U32( r.mirror );
	sink.U32( r.addressMode );
	sink.U32( r.cornerRandomisation );
	sink.U32( r.shape );
	// The twenty 4-byte values above make 80 bytes; these four bring the record to 84.
	if ( version != 1.0f ) {
		sink.U8( r.alphaBlended );
		sink.U8( r.texelGap );
		sink.U8( 0 );
		sink.U8( 0 );
	}
}

std::vector<uint8_t> UVAnimationBytes( float version, const UVAnimationRecord &record ) {
	ByteSink sink;
	WriteUVAnimation( sink, version, record );
	return sink.bytes;
}

/*
============
WriteTextureAnimation
============
*/
void WriteTextureAnimation( ByteSink &sink, float version, const TextureAnimationRecord &r ) {
	// Unlike the UV animation, the same record follows whatever the version.
	sink.ChunkHeader( "TANM", version );
	sink.U32( static_cast<uint32_t>( r.textures.size() ) );
	sink.U32( r.frameTime );
	sink.U32( r.playbackMode );
	for ( uint32_t t : r.textures ) {
		sink.U32( t );
	}
}

std::vector<uint8_t> TextureAnimationBytes( float version, const TextureAnimationRecord &record ) {
	ByteSink sink;
	WriteTextureAnimation( sink, version, record );
	return sink.bytes;
}
