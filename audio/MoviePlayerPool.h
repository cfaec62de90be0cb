#ifndef AUDIO_MOVIEPLAYERPOOL_H
#define AUDIO_MOVIEPLAYERPOOL_H

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "render/device/Q_Texture.h"

namespace ds {
class IDirectSound8;
}
namespace bink {
struct BINK;
}

/*
===============================================================================

	Q_MoviePlayer

	Plays one movie, an entry of a resource archive, into a dynamic texture:
	the archive's file is handed to the movie library at the entry's data,
	and each frame is decoded and copied when the library says it is due.
	The texture has power-of-two sides; the texture coordinates name the
	movie's own rectangle of it, in the order (0, v), (u, v), (0, 0), (u, 0).

	Players come from a pool of g_PoolLimits.moviePlayers players with a
	free list and a used list; a player's handle is its used-list node. A
	movie screen uses a player in this order: Acquire, Open, Update once per
	frame until it answers false, then Close and Release.

	Main thread only.

===============================================================================
*/

struct Q_MovieTextureFormat {
	uint32_t format;   // Direct3D format
	int32_t	 copyType; // the movie library's copy type of the same layout
	bool	 alpha;
};

inline constexpr uint32_t		  MOVIE_TEXTURE_FORMAT_COUNT = 7;
extern const Q_MovieTextureFormat g_MovieTextureFormats[MOVIE_TEXTURE_FORMAT_COUNT];

class Q_MoviePlayer {
public:
	typedef Q_ListNode<Q_MoviePlayer *> *Handle;

	// movie open flags
	static constexpr uint32_t OPEN_FILE_HANDLE = 0x800000;
	static constexpr uint32_t OPEN_ALPHA = 0x100000;

	Q_MoviePlayer();
	~Q_MoviePlayer();
	Q_MoviePlayer( const Q_MoviePlayer & ) = delete;
	Q_MoviePlayer &operator=( const Q_MoviePlayer & ) = delete;

	// Creates the pool and chooses the texture formats; false when no opaque format is supported.
	static bool			  Init();
	// Hands the sound device to the movie library; true when it accepted it.
	static bool			  SetSoundSystem( ds::IDirectSound8 *sound );
	// Closes every used player and destroys the pool.
	static void			  Shutdown();
	static bool			  IsInitialised();
	// The head of the free list, null when every player is in use.
	static Handle		  Acquire();
	// Moves a used player to the tail of the free list (its movie is not closed here); null does nothing.
	static void			  Release( Handle handle );
	static Q_MoviePlayer *GetObject( Handle handle ) { return Q_List<Q_MoviePlayer>::GetNodeData( handle ); }
	// Copies the current frame of every used player into its texture again (after a device reset).
	static void			  CopyAllFramesToTextures();
	static uint32_t		  GetUsedCount();
	static uint32_t		  GetFreeCount();
	static uint32_t		  GetOpaqueFormat();
	static uint32_t		  GetAlphaFormat();

	// Opens entry `entry` of the archive (a stored entry); false for a player that holds a movie already.
	bool Open( uint32_t entry, Q_ArchiveHandle archive, bool alpha );
	// True while the movie goes on; false when it has ended (its last frame in the texture) or failed.
	bool Update();
	// Ends the movie, closes the file and releases the texture.
	void Close();

	bool		 IsOpen() const { return movie != nullptr; }
	uint32_t	 GetWidth() const { return width; }
	uint32_t	 GetHeight() const { return height; }
	uint32_t	 GetDuration() const { return length; }
	uint32_t	 GetFrameCount() const { return frameCount; }
	// Frames copied into the texture since the movie opened.
	uint32_t	 GetFramesShown() const { return framesShown; }
	float		 GetFramesPerSecond() const { return framesPerSecond; }
	uint32_t	 GetTextureFormat() const { return textureFormat; }
	int32_t		 GetCopyType() const { return copyType; }
	HQTEXTURE	 GetTexture() const { return texture; }
	// Four (u, v) pairs.
	const float *GetTexCoords() const { return texCoords; }

private:
	bool		CreateTexture( bink::BINK *opened );
	bool		CopyFrameToTexture();
	static void ResetLists();

	bink::BINK *movie;
	Q_File		file;
	HQTEXTURE	texture;
	float		texCoords[8];
	uint32_t	textureFormat;
	int32_t		copyType;
	uint32_t	width;
	uint32_t	height;
	uint32_t	frameCount;
	float		framesPerSecond;
	uint32_t	length;
	uint32_t	framesShown;
};

// The set-up state of the movie players: start-up and shutdown go through Init and Kill.
class MoviePlayerPool {
public:
	// Q_MoviePlayer::Init.
	bool Init();
	// Q_MoviePlayer::Shutdown; safe when not set up.
	void Kill();
	bool IsInitialised() const { return players != nullptr; }

private:
	friend class Q_MoviePlayer;
	Q_MoviePlayer		 *players = nullptr;
	uint32_t			  count = 0;
	Q_List<Q_MoviePlayer> freeList;
	Q_List<Q_MoviePlayer> usedList;
	Q_MovieTextureFormat  opaque = { 0, -1, false };
	Q_MovieTextureFormat  alpha = { 0, -1, true };
};

extern MoviePlayerPool g_MoviePlayerPool;

#endif
