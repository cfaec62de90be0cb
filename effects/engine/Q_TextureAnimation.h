#ifndef EFFECTS_ENGINE_Q_TEXTUREANIMATION_H
#define EFFECTS_ENGINE_Q_TEXTUREANIMATION_H

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_ListNode.h"
#include "render/device/Q_Texture.h"

/*
===============================================================================

	Q_TextureAnimation

	A list of whole textures shown one after another ("TANM"), with a frame
	time and a playback mode (the UV animation's codes 0 to 4). Each frame
	holds a texture-archive index and one reference on its texture. Map
	objects and water surfaces play one through Q_TextureAnimator; the cache
	below shares them by archive index, as the UV-animation cache does.

===============================================================================
*/

class Q_TextureAnimation;
typedef Q_ListNode<Q_TextureAnimation *> *HQTEXTUREANIMATION;

class Q_TextureAnimation {
public:
	static constexpr uint32_t DEFAULT_FRAME_TIME = 20;

	Q_TextureAnimation();
	~Q_TextureAnimation();
	Q_TextureAnimation( const Q_TextureAnimation & ) = delete;
	Q_TextureAnimation &operator=( const Q_TextureAnimation & ) = delete;

	// Reads one "TANM" chunk at the file's position: header (version 1.0 or above), frame count, frame time,
	// playback mode, then the frames' texture indices. A count the bytes left cannot hold fails before any
	// frame is made.
	static bool Read( Q_File &file, Q_TextureAnimation &record );
	// Reads archive entry index; on success the record keeps the index.
	bool		Load( uint32_t index, Q_ArchiveHandle archive );

	// Every frame released, then count frames without texture (nothing for 0).
	void	  SetFrameCount( uint32_t count );
	// The frame's texture from the texture manager (its earlier one released); nothing for a frame past the count.
	void	  SetFrame( uint32_t frame, uint32_t textureIndex );
	HQTEXTURE GetFrameTexture( uint32_t frame ) const;
	uint32_t  GetFrameTextureIndex( uint32_t frame ) const;
	// Every frame's texture released, the arrays freed, the defaults back (index -1, no frames, 20 ms, loop).
	void	  Clear();

	// Cache, as Q_UVAnimation's.
	static void				   SetSource( uint32_t count, Q_ArchiveHandle archive );
	static void				   FreeTable();
	static void				   InitPool( uint32_t count );
	static void				   KillPool();
	static HQTEXTUREANIMATION  Acquire( uint32_t index );
	static void				   Release( HQTEXTUREANIMATION handle );
	static Q_TextureAnimation *Get( HQTEXTUREANIMATION handle ) { return handle != nullptr ? handle->data : nullptr; }
	static uint32_t			   GetReferenceCount( uint32_t index );
	static uint32_t			   GetFreeCount();
	static uint32_t			   GetUsedCount();

	int32_t	   index;
	uint32_t  *textureIndices;
	HQTEXTURE *textures;
	uint32_t   frameCount;
	uint32_t   frameTime; // ms
	uint32_t   playbackMode;

private:
	template <class T>
	friend class Q_IndexCache;

	void Discard() { Clear(); }
	bool inUse = false;
};

#endif
