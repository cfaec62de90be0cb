// Texture animations: a "TANM" chunk read from memory (no texture table: every frame without texture),
// written back and compared with the input, then played in every playback mode.

#include <cstdlib>
#include <cstring>

#include "base/Q_File.h"
#include "effects/engine/Q_UVAnimator.h"
#include "fuzz/FuzzSupport.h"
#include "tools/UVAnimationWriter.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_TextureAnimation a;
	const bool		   read = Q_TextureAnimation::Read( file, a );
	file.Close();
	if ( !read ) {
		return 0;
	}
	float version = 0.0f;
	std::memcpy( &version, data + 8, 4 );
	TextureAnimationRecord r;
	r.frameTime = a.frameTime;
	r.playbackMode = a.playbackMode;
	for ( uint32_t i = 0; i < a.frameCount; i++ ) {
		if ( a.GetFrameTexture( i ) != nullptr ) {
			abort();
		}
		r.textures.push_back( a.GetFrameTextureIndex( i ) );
	}
	const std::vector<uint8_t> back = TextureAnimationBytes( version, r );
	if ( back.size() > size || std::memcmp( back.data(), data, back.size() ) != 0 ) {
		abort();
	}
	Q_ListNode<Q_TextureAnimation *> node = { nullptr, nullptr, &a };
	for ( uint32_t mode = 0; mode <= 5; mode++ ) {
		a.playbackMode = mode;
		Q_TextureAnimator p;
		p.SetAnimation( &node );
		p.Start( 5 );
		for ( uint32_t t = 1; t <= 8; t++ ) {
			p.Update( t * t * 31u );
			if ( p.GetCurrentFrame() >= a.frameCount && a.frameCount > 0 ) {
				abort();
			}
		}
	}
	return 0;
}
