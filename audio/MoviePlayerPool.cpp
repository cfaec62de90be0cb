/*
 * Plays archive movies into dynamic textures through the Bink library, with a fixed set of players
 * shared through g_MoviePlayerPool. Init picks one opaque and one alpha texture format and fills
 * the free list; Acquire moves a player to the used list, and its node there serves as the handle.
 * Open positions the player's own file at the movie and creates the texture, after which Update
 * decodes each due frame and copies it across. Release only moves the player between lists, so
 * Close has to come first, or the player's next Open is refused.
 */
#include "audio/MoviePlayerPool.h"

#include "app/PoolLimits.h"
#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_Timing.h"
#include "platform/movie/Bink.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"

MoviePlayerPool g_MoviePlayerPool;

// Row order is preference: FirstSupported takes the first supported row of the wanted kind, so
// 32-bit comes before 16-bit. The format and copy type of a row must describe the same pixel
// layout, because Bink writes straight into the locked texture.
const Q_MovieTextureFormat g_MovieTextureFormats[MOVIE_TEXTURE_FORMAT_COUNT] = {
	{ 22, bink::BINKSURFACE32, false },	 // X8R8G8B8
	{ 20, bink::BINKSURFACE24, false },	 // R8G8B8
	{ 23, bink::BINKSURFACE565, false }, // R5G6B5
	{ 24, bink::BINKSURFACE555, false }, // X1R5G5B5
	{ 21, bink::BINKSURFACE32A, true },	 // A8R8G8B8
	{ 26, bink::BINKSURFACE4444, true }, // A4R4G4B4
	{ 25, bink::BINKSURFACE5551, true }, // A1R5G5B5
};

namespace {

const Q_MovieTextureFormat *FirstSupported( bool alpha ) {
	for ( uint32_t row = 0; row < MOVIE_TEXTURE_FORMAT_COUNT; row++ ) {
		if ( g_MovieTextureFormats[row].alpha == alpha && Q_Rasterizer::IsTextureFormatSupported( g_MovieTextureFormats[row].format ) ) {
			return &g_MovieTextureFormats[row];
		}
	}
	return nullptr;
}

} // namespace

/*
================
MoviePlayerPool
================
*/
bool MoviePlayerPool::Init() {
	return Q_MoviePlayer::Init();
}

void MoviePlayerPool::Kill() {
	Q_MoviePlayer::Shutdown();
}

/*
================
Q_MoviePlayer::Q_MoviePlayer
================
*/
Q_MoviePlayer::Q_MoviePlayer()
	: movie( nullptr ), texture( nullptr ), texCoords{ 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f }, textureFormat( 0 ),
	  copyType( -1 ), width( 0 ), height( 0 ), frameCount( 0 ), framesPerSecond( 0.0f ), length( 0 ), framesShown( 0 ) {}

Q_MoviePlayer::~Q_MoviePlayer() {
	Close();
}

/*
================
Q_MoviePlayer::ResetLists
================
*/
void Q_MoviePlayer::ResetLists() {
	g_MoviePlayerPool.freeList.RemoveAll();
	g_MoviePlayerPool.usedList.RemoveAll();
}

/*
================
Q_MoviePlayer::Init
================
*/
bool Q_MoviePlayer::Init() {
	Shutdown();
	MoviePlayerPool &pool = g_MoviePlayerPool;
	const uint32_t	 n = g_PoolLimits.moviePlayers;
	ResetLists();
	// A limit of 0 still allocates one player, so IsInitialised answers true, but nothing reaches
	// the free list and Acquire answers null.
	pool.freeList.Init( n == 0 ? 1 : n, 0 );
	pool.usedList.Init( n == 0 ? 1 : n, 0 );
	pool.players = new Q_MoviePlayer[n == 0 ? 1 : n];
	pool.count = n;
	for ( uint32_t i = 0; i < n; i++ ) {
		pool.freeList.Append( &pool.players[i] );
	}
	const Q_MovieTextureFormat *opaque = FirstSupported( false );
	const Q_MovieTextureFormat *alpha = FirstSupported( true );
	// Format 0 with copy type -1 marks an unsupported kind, which CreateTexture refuses. A missing
	// alpha format does not fail Init; a missing opaque one makes it answer false with the pool
	// still in place.
	pool.opaque = opaque != nullptr ? *opaque : Q_MovieTextureFormat{ 0, -1, false };
	pool.alpha = alpha != nullptr ? *alpha : Q_MovieTextureFormat{ 0, -1, true };
	return opaque != nullptr;
}

/*
================
Q_MoviePlayer::SetSoundSystem
================
*/
bool Q_MoviePlayer::SetSoundSystem( ds::IDirectSound8 *sound ) {
	return bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, sound ) != 0;
}

/*
================
Q_MoviePlayer::Shutdown
================
*/
void Q_MoviePlayer::Shutdown() {
	MoviePlayerPool &pool = g_MoviePlayerPool;
	for ( Q_List<Q_MoviePlayer>::Node *n = pool.usedList.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Close();
	}
	delete[] pool.players;
	pool.players = nullptr;
	pool.count = 0;
	pool.opaque = { 0, -1, false };
	pool.alpha = { 0, -1, true };
	ResetLists();
}

bool Q_MoviePlayer::IsInitialised() {
	return g_MoviePlayerPool.players != nullptr;
}

/*
================
Q_MoviePlayer::Acquire
================
*/
Q_MoviePlayer::Handle Q_MoviePlayer::Acquire() {
	MoviePlayerPool &pool = g_MoviePlayerPool;
	Q_MoviePlayer	*player = pool.freeList.PopFront();
	return player != nullptr ? pool.usedList.Append( player ) : nullptr;
}

/*
================
Q_MoviePlayer::Release
================
*/
void Q_MoviePlayer::Release( Handle handle ) {
	MoviePlayerPool &pool = g_MoviePlayerPool;
	// The handle is compared, never followed, so null or a handle that matches no used node
	// changes nothing.
	for ( Q_List<Q_MoviePlayer>::Node *n = pool.usedList.GetHeadNode(); n != nullptr && handle != nullptr; n = n->next ) {
		if ( n == handle ) { // only a node of the used list is a live handle
			Q_MoviePlayer *player = n->data;
			pool.usedList.Remove( n );
			pool.freeList.Append( player );
			return;
		}
	}
}

/*
================
Q_MoviePlayer::CopyAllFramesToTextures
================
*/
void Q_MoviePlayer::CopyAllFramesToTextures() {
	for ( Q_List<Q_MoviePlayer>::Node *n = g_MoviePlayerPool.usedList.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->CopyFrameToTexture();
	}
}

uint32_t Q_MoviePlayer::GetUsedCount() {
	return g_MoviePlayerPool.usedList.GetCount();
}

uint32_t Q_MoviePlayer::GetFreeCount() {
	return g_MoviePlayerPool.freeList.GetCount();
}

uint32_t Q_MoviePlayer::GetOpaqueFormat() {
	return g_MoviePlayerPool.opaque.format;
}

uint32_t Q_MoviePlayer::GetAlphaFormat() {
	return g_MoviePlayerPool.alpha.format;
}

/*
================
Q_MoviePlayer::Open
================
*/
bool Q_MoviePlayer::Open( uint32_t entry, Q_ArchiveHandle archive, bool alpha ) {
	if ( movie != nullptr ) {
		return false;
	}
	const uint32_t flags = OPEN_FILE_HANDLE | ( alpha ? OPEN_ALPHA : 0u );
	Q_Archive	  *source = GetArchiveFromHandle( archive );
	if ( source == nullptr ) {
		return false;
	}
	Q_PathString path;
	if ( !source->GetPath( path ) || !file.OpenRead( path ) ) {
		return false;
	}
	void *handle = file.GetHandle();
	if ( handle == nullptr ) {
		// Failures before the movie opens close the file by hand, because Close touches it only
		// when movie is set.
		file.Close();
		return false;
	}
	// the movie is read in place: a packed entry has no movie at its offset
	uint64_t			  offset = 0;
	const Q_ArchiveEntry *record = source->GetEntry( entry );
	if ( record == nullptr || record->compressed != 0 || !source->GetEntryOffset( entry, &offset ) || !file.Seek( offset ) ) {
		file.Close();
		return false;
	}
	// Bink reads from the handle's current position, so the seek has to come first.
	movie = bink::BinkOpen( handle, flags );
	if ( movie == nullptr ) {
		file.Close();
		return false;
	}
	// When this fails the movie and file stay open, and the player refuses another Open until
	// Close is called.
	return CreateTexture( movie );
}

/*
================
Q_MoviePlayer::CreateTexture
================
*/
bool Q_MoviePlayer::CreateTexture( bink::BINK *opened ) {
	if ( opened == nullptr ) {
		return false;
	}
	width = opened->Width;
	height = opened->Height;
	framesPerSecond = static_cast<float>( opened->FrameRate ) / static_cast<float>( opened->FrameRateDiv );
	// Milliseconds, with the fraction cut off: 250 frames at a rate of 25 over 1 give 10000.
	length = static_cast<uint32_t>( static_cast<float>( opened->Frames ) / framesPerSecond * 1000.0f );
	frameCount = opened->Frames;
	const Q_MovieTextureFormat &choice = ( opened->OpenFlags & OPEN_ALPHA ) != 0 ? g_MoviePlayerPool.alpha : g_MoviePlayerPool.opaque;
	textureFormat = choice.format;
	copyType = choice.copyType;
	if ( textureFormat == 0 || copyType < 0 ) {
		return false;
	}
	const uint32_t textureWidth = NextPowerOfTwo( width );
	const uint32_t textureHeight = NextPowerOfTwo( height );
	texture = Q_TextureManager::CreateDynamicTexture( textureWidth, textureHeight, textureFormat, false );
	if ( texture == nullptr ) {
		return false;
	}
	// A 640 by 480 movie in a 1024 by 512 texture gives u = 0.625 and v = 0.9375, which leaves the
	// unused border outside the coordinates.
	const float u = static_cast<float>( width ) / static_cast<float>( textureWidth );
	const float v = static_cast<float>( height ) / static_cast<float>( textureHeight );
	const float pairs[8] = { 0.0f, v, u, v, 0.0f, 0.0f, u, 0.0f };
	for ( int i = 0; i < 8; i++ ) {
		texCoords[i] = pairs[i];
	}
	return true;
}

/*
================
Q_MoviePlayer::CopyFrameToTexture
================
*/
bool Q_MoviePlayer::CopyFrameToTexture() {
	Q_Texture *target = Q_TextureManager::GetTextureObject( texture );
	if ( movie == nullptr || target == nullptr ) {
		return false;
	}
	int32_t pitch = 0;
	void   *bits = nullptr;
	if ( !target->Lock( 0, false, pitch, bits ) ) {
		return false;
	}
	// The pitch comes from Lock because texture rows can be longer than the movie's. The frame
	// lands at the texture's origin, the part that texCoords covers.
	bink::BinkCopyToBuffer( movie, bits, pitch, target->GetHeight(), 0, 0, copyType );
	target->Unlock();
	target->UpdateDynamic();
	return true;
}

/*
================
Q_MoviePlayer::Update
================
*/
bool Q_MoviePlayer::Update() {
	if ( movie == nullptr ) {
		return false;
	}
	// Not due yet: nothing is decoded and the movie goes on, so Update can be called more often
	// than the frame rate.
	if ( bink::BinkWait( movie ) != 0 ) {
		return true;
	}
	// a frame that cannot be decoded ends the movie
	if ( bink::BinkDoFrame( movie ) != 0 || !CopyFrameToTexture() ) {
		return false;
	}
	framesShown++;
	// Bink counts frames from 1, so FrameNum 250 of 250 is the last. Returning before
	// BinkNextFrame matters, as the library would otherwise wrap to the first frame.
	if ( movie->FrameNum == movie->Frames ) {
		return false;
	}
	bink::BinkNextFrame( movie );
	return true;
}

/*
================
Q_MoviePlayer::Close
================
*/
void Q_MoviePlayer::Close() {
	if ( movie != nullptr ) {
		// Bink reads through the file's handle, so the movie is closed before the file.
		bink::BinkClose( movie );
		movie = nullptr;
		file.Close();
		textureFormat = 0;
		copyType = -1;
		width = 0;
		height = 0;
		frameCount = 0;
		framesPerSecond = 0.0f;
		length = 0;
		framesShown = 0;
	}
	// Tested apart from the movie, since CreateTexture can fail after the movie has opened and
	// leave no texture.
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
		texture = nullptr;
	}
}
