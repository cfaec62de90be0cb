// UV animations: a "UVAD" chunk read from memory, then played: bound, started and updated through every
// playback mode, and every frame's coordinates taken. A record of version 1.0 or 3.0 written back from what
// was read gives the input's bytes.

#include <cstdlib>
#include <cstring>

#include "base/Q_File.h"
#include "effects/engine/Q_UVAnimator.h"
#include "fuzz/FuzzSupport.h"
#include "tools/UVAnimationWriter.h"

// Compares the parsed fields with the raw input first, then changes the record for playback. The
// order matters, because the playback loop overwrites the mode that the comparison needs as it was
// read. Each mode gets a new animator pointing at the same record, so no playback state carries
// over.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_UVAnimation a;
	const bool	  read = Q_UVAnimation::Read( file, a );
	file.Close();
	if ( !read ) {
		return 0;
	}
	float version = 0.0f;
	std::memcpy( &version, data + 8, 4 );
	if ( version == 1.0f || version == 3.0f ) {
		UVAnimationRecord r;
		// The texture word is taken from the input itself, not from the parsed animation.
		std::memcpy( &r.texture, data + 12, 4 );
		r.frameCount = a.frameCount;
		r.columns = a.columns;
		r.frameTime = a.frameTime;
		r.frameTimeRange = a.frameTimeRange;
		r.originU = a.originU;
		r.originV = a.originV;
		r.cellWidth = a.cellWidth;
		r.cellHeight = a.cellHeight;
		r.scrollU = a.scrollU;
		r.scrollV = a.scrollV;
		r.scrollRangeU = a.scrollRangeU;
		r.scrollRangeV = a.scrollRangeV;
		r.startFrameMode = a.startFrameMode;
		r.cornerRotation = a.cornerRotation;
		r.playbackMode = a.playbackMode;
		r.mirror = a.mirror;
		r.addressMode = a.addressMode;
		r.cornerRandomisation = a.cornerRandomisation;
		r.shape = a.shape;
		r.alphaBlended = a.alphaBlended;
		r.texelGap = a.texelGap;
		const std::vector<uint8_t> back = UVAnimationBytes( version, r );
		const size_t			   compared = version == 1.0f ? back.size() : back.size() - 2; // padding
		// The size is tested first, which keeps the compare inside the input; bytes after the
		// record are ignored.
		if ( back.size() > size || std::memcmp( back.data(), data, compared ) != 0 ) {
			abort();
		}
	}
	Q_UVPair coords[4];
	// The frame count comes from the input, so the cap bounds the work.
	for ( uint32_t f = 0; f < 64 && f < a.frameCount; f++ ) {
		a.GetFrameTexCoords( f, coords, static_cast<int32_t>( a.cornerRotation ), static_cast<int32_t>( a.mirror ) );
		FuzzTouch( coords, sizeof( coords ) );
	}
	for ( uint32_t mode = 0; mode <= 6; mode++ ) {
		a.playbackMode = mode;
		Q_UVAnimator p;
		p.SetAnimationRecord( &a );
		p.Start( 0 );
		for ( uint32_t t = 1; t <= 8; t++ ) {
			// The steps widen: 97, 388, 873, up to 6208.
			p.Update( t * t * 97u );
			FuzzTouch( p.GetTexCoords(), sizeof( Q_UVPair ) * 4 );
		}
		p.SetFrame( 0xFFFFFFFFu );
		p.RewindToStartFrame();
		// A time 16 short of the 32-bit wrap, after a start at 0.
		p.Update( 0xFFFFFFF0u );
		FuzzTouch( p.GetTexCoords(), sizeof( Q_UVPair ) * 4 );
	}
	return 0;
}
