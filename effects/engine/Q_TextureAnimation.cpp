/*
 * Holds the frames of a texture animation, with a texture reference for each frame that has one,
 * and shares records by archive entry through one cache. Load opens the entry and calls Read,
 * which checks the header, reads the frame indices and then fetches the textures. The index and
 * texture arrays run in parallel with frameCount entries, so they are replaced together. The
 * static functions at the end pass their work to the cache.
 */
#include "effects/engine/Q_TextureAnimation.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "effects/engine/Q_IndexCache.h"
#include "render/device/Q_TextureManager.h"

namespace {

// Never destroyed, so that an owner releasing during exit finds it whole.
Q_IndexCache<Q_TextureAnimation> &Cache() {
	static Q_IndexCache<Q_TextureAnimation> *cache = new Q_IndexCache<Q_TextureAnimation>();
	return *cache;
}

} // namespace

Q_TextureAnimation::Q_TextureAnimation()
	: index( -1 ), textureIndices( nullptr ), textures( nullptr ), frameCount( 0 ), frameTime( DEFAULT_FRAME_TIME ),
	  playbackMode( 1 ) {}

// The arrays only: references go back through Clear (the pool clears its used records when killed), so a
// record destroyed after the texture manager touches nothing of it.
Q_TextureAnimation::~Q_TextureAnimation() {
	delete[] textureIndices;
	delete[] textures;
}

/*
================
Q_TextureAnimation::Clear
================
*/
void Q_TextureAnimation::Clear() {
	// The textures are released while the array still exists, and frameCount goes to 0 afterwards,
	// so a second Clear releases nothing twice.
	for ( uint32_t i = 0; i < frameCount; i++ ) {
		if ( textures[i] != nullptr ) {
			Q_TextureManager::ReleaseTexture( textures[i] );
		}
	}
	delete[] textureIndices;
	delete[] textures;
	textureIndices = nullptr;
	textures = nullptr;
	index = -1;
	frameCount = 0;
	frameTime = DEFAULT_FRAME_TIME;
	playbackMode = 1;
}

/*
================
Q_TextureAnimation::SetFrameCount
================
*/
void Q_TextureAnimation::SetFrameCount( uint32_t count ) {
	// A record can be filled more than once, so the textures of its earlier frames go back before
	// the arrays are replaced.
	for ( uint32_t i = 0; i < frameCount; i++ ) {
		if ( textures[i] != nullptr ) {
			Q_TextureManager::ReleaseTexture( textures[i] );
		}
	}
	delete[] textureIndices;
	delete[] textures;
	textureIndices = nullptr;
	textures = nullptr;
	frameCount = count;
	if ( count == 0 ) {
		return;
	}
	textureIndices = new uint32_t[count];
	textures = new HQTEXTURE[count];
	for ( uint32_t i = 0; i < count; i++ ) {
		// Each slot starts empty, and SetFrame relies on the null texture: it releases whatever a
		// slot holds when that is not null.
		textureIndices[i] = 0xFFFFFFFFu;
		textures[i] = nullptr;
	}
}

/*
================
Q_TextureAnimation::SetFrame
================
*/
void Q_TextureAnimation::SetFrame( uint32_t frame, uint32_t textureIndex ) {
	if ( frame >= frameCount ) {
		return;
	}
	if ( textures[frame] != nullptr ) {
		Q_TextureManager::ReleaseTexture( textures[frame] );
	}
	textures[frame] = Q_TextureManager::GetTexture( textureIndex );
	textureIndices[frame] = textureIndex;
}

HQTEXTURE Q_TextureAnimation::GetFrameTexture( uint32_t frame ) const {
	return frame < frameCount ? textures[frame] : nullptr;
}

uint32_t Q_TextureAnimation::GetFrameTextureIndex( uint32_t frame ) const {
	// 0xFFFFFFFF is also the value of a frame that has not been set, so the two cases look alike
	// to the caller.
	return frame < frameCount ? textureIndices[frame] : 0xFFFFFFFFu;
}

/*
================
Q_TextureAnimation::Read
================
*/
bool Q_TextureAnimation::Read( Q_File &file, Q_TextureAnimation &r ) {
	Q_ChunkHeader header;
	// Writing the version test as a negated >= also rejects a NaN.
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_TEXTURE_ANIMATION ) || !( header.GetVersion() >= 1.0f ) ) {
		return false;
	}
	Q_ByteReader in( file );
	uint32_t	 count = 0, time = 0, mode = 0;
	if ( !in.ReadU32( count ) || !in.ReadU32( time ) || !in.ReadU32( mode ) ) {
		return false;
	}
	// The count is checked against the file before SetFrameCount allocates. The 64-bit product
	// matters: 0x40000000 frames times 4 would wrap to 0 in 32 bits.
	if ( !in.CanRead( static_cast<uint64_t>( count ) * 4u ) ) {
		return false;
	}
	r.SetFrameCount( count );
	r.frameTime = time;
	r.playbackMode = mode;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t textureIndex = 0;
		if ( !in.ReadU32( textureIndex ) ) {
			return false;
		}
		r.textureIndices[i] = textureIndex;
	}
	in.Release();
	// Textures are fetched only after the last index has been read, so a read that fails part way
	// takes no references. SetFrame stores the same index again along with its texture.
	for ( uint32_t i = 0; i < count; i++ ) {
		const uint32_t textureIndex = r.textureIndices[i];
		r.SetFrame( i, textureIndex );
	}
	return true;
}

/*
================
Q_TextureAnimation::Load
================
*/
bool Q_TextureAnimation::Load( uint32_t entry, Q_ArchiveHandle archive ) {
	Q_File file;
	if ( archive == nullptr || !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	const bool ok = Read( file, *this );
	file.Close();
	// The index is set only on success, so a failed load leaves it as it was.
	if ( ok ) {
		index = static_cast<int32_t>( entry );
	}
	return ok;
}

/*
================
The cache
================
*/
void Q_TextureAnimation::SetSource( uint32_t count, Q_ArchiveHandle archive ) {
	Cache().SetSource( count, archive );
}

void Q_TextureAnimation::FreeTable() {
	Cache().FreeTable();
}

void Q_TextureAnimation::InitPool( uint32_t count ) {
	Cache().InitPool( count );
}

void Q_TextureAnimation::KillPool() {
	Cache().KillPool( []( Q_TextureAnimation &r ) { r.Clear(); } );
}

HQTEXTUREANIMATION Q_TextureAnimation::Acquire( uint32_t entry ) {
	return Cache().Acquire( entry );
}

void Q_TextureAnimation::Release( HQTEXTUREANIMATION handle ) {
	Cache().Release( handle, []( Q_TextureAnimation & ) {} );
}

uint32_t Q_TextureAnimation::GetReferenceCount( uint32_t entry ) {
	return Cache().GetReferenceCount( entry );
}

uint32_t Q_TextureAnimation::GetFreeCount() {
	return Cache().GetFreeCount();
}

uint32_t Q_TextureAnimation::GetUsedCount() {
	return Cache().GetUsedCount();
}
