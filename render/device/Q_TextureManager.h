#ifndef QZ_RENDER_DEVICE_Q_TEXTUREMANAGER_H
#define QZ_RENDER_DEVICE_Q_TEXTUREMANAGER_H

#include <cstdint>

#include "render/device/Q_Texture.h"

/*
===============================================================================

	Q_TextureManager: the texture pool, the textures-archive table and the
	scratch image of the TGA reader.

	Textures of the table are shared by reference count (GetTexture,
	AddReference, ReleaseTexture); the others are released by their single
	ReleaseTexture. Every operation holds the texture lock, lists and table
	included, so the loader thread and the main thread may take and release
	textures at the same time. The table lives apart from the pool: the
	application builds it after opening the archives and frees it at shutdown.

===============================================================================
*/

class Q_TextureManager {
public:
	// Builds the pool of size textures and a 512 x 512 scratch image.
	static void Init( uint32_t size );
	// Releases every texture in use, destroys the pool and frees the scratch image.
	static void Kill();

	// The table's texture of an archive entry, loaded at its first reference; null for an index not below
	// the table's count, without an archive or when it cannot be loaded.
	static HQTEXTURE  GetTexture( uint32_t index );
	// One more reference on a table texture; null for any other handle.
	static HQTEXTURE  AddReference( HQTEXTURE handle );
	static HQTEXTURE  LoadTexture( const Q_String &fileName );
	static HQTEXTURE  CreateTexture( uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
									 bool renderTarget );
	static HQTEXTURE  CreateDynamicTexture( uint32_t width, uint32_t height, uint32_t format, bool flag );
	static HQTEXTURE  CreateCubeMap( uint32_t edgeLength, uint32_t format, bool renderTarget );
	// A table texture loses one reference and goes at its last; any other texture goes at once.
	static void		  ReleaseTexture( HQTEXTURE handle );
	static Q_Texture *GetTextureObject( HQTEXTURE handle );

	static void		InitTable( uint32_t count, Q_ArchiveHandle archive );
	static void		FreeTable();
	static uint32_t GetTableCount();
	// The entry's reference count (0 for an index outside the table).
	static uint32_t GetReferenceCount( uint32_t index );

	// Grows the scratch image to hold width x height pixels (sides 1 to 4096); false when it cannot.
	static bool		EnsureScratchImage( uint32_t width, uint32_t height );
	static void		FreeScratchImage();
	static uint8_t *GetScratchImage();
	static void		GetScratchImageSize( uint32_t &width, uint32_t &height );

	static void		ReleaseDefaultPoolTextures();
	static void		RecreateDefaultPoolTextures();
	static uint32_t GetUsedCount();
};

#endif
