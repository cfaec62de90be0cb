#ifndef QZ_RENDER_DEVICE_Q_TEXTURE_H
#define QZ_RENDER_DEVICE_Q_TEXTURE_H

#include <cstdint>

#include "base/Q_File.h"
#include "render/device/Q_ResourcePool.h"

class Q_String;
namespace gfx {
class IDirect3DTexture9;
class IDirect3DCubeTexture9;
class IDirect3DSurface9;
class IDirect3DBaseTexture9;
} // namespace gfx

/*
===============================================================================

	Q_Texture: a 2D texture, a cube map or a depth surface on the device.

	Loaded from TGA (uncompressed true colour, rows bottom-up) or DDS (DXT1 to
	DXT5; through the in-memory converter when the device lacks the format),
	lockable one level at a time, written out as TGA. A dynamic texture is a
	system-memory copy that is locked and a video-memory texture that is drawn;
	render targets, dynamic textures and depth surfaces live in the default pool
	and are re-created after a device reset (contents lost).

	Device failures are reported through the rasterizer report by code; file and
	description problems through the "Q_Texture Error" report with the file's
	name. Unreadable or unsupported files fail silently.

===============================================================================
*/

class Q_Texture {
public:
	enum Kind : int32_t {
		KIND_EMPTY = -1,
		KIND_2D = 0,
		KIND_CUBE = 1,
		KIND_DEPTH = 2
	};

	Q_Texture();
	~Q_Texture();
	Q_Texture( const Q_Texture & ) = delete;
	Q_Texture &operator=( const Q_Texture & ) = delete;

	// The archive's file of that name first (when an archive is given), then the disk; by extension.
	bool LoadFromFile( const Q_String &name, Q_ArchiveHandle archive );
	// Entry number index of the archive; keeps the index.
	bool LoadFromArchive( uint32_t index, Q_ArchiveHandle archive );
	bool Create( uint32_t format, uint32_t width, uint32_t height, bool renderTarget, uint32_t levels );
	bool CreateDynamic( uint32_t width, uint32_t height, uint32_t format );
	bool CreateCubeMap( uint32_t format, uint32_t edge, bool renderTarget );
	bool CreateZBuffer( uint32_t width, uint32_t height, uint32_t depthFormat );
	// Re-creates a render target, dynamic texture or depth surface from the kept fields; others: true, untouched.
	bool Recreate();

	bool Lock( uint32_t level, bool readOnly, int32_t &pitch, void *&bits );
	void Unlock();
	void UpdateDynamic();
	void CopyFrameBuffer();
	// Dynamic textures only; the name's extension becomes ".tga".
	bool SaveTga( const Q_String &name );
	// X1R5G5B5, A8R8G8B8 and X8R8G8B8 only.
	bool WriteTga( const Q_String &path );

	// Releases every device object (reports 135 to 138), the fields stay.
	void ReleaseBuffer();
	void Reset();
	void ClearFields();

	bool ReadTga( Q_File &file );
	bool ReadDds( Q_ArchiveHandle archive, Q_File &file, const Q_String &name );
	bool ReadDescription( const Q_String &name );

	int32_t						GetArchiveIndex() const { return archiveIndex; }
	void						SetArchiveIndex( int32_t index ) { archiveIndex = index; }
	int32_t						GetKind() const { return kind; }
	uint32_t					GetWidth() const { return width; }
	uint32_t					GetHeight() const { return height; }
	uint32_t					GetFormat() const { return format; }
	bool						IsRenderTarget() const { return renderTarget; }
	bool						IsDynamic() const { return dynamic; }
	uint32_t					GetDepthFormat() const { return depthFormat; }
	int32_t						GetLockedLevel() const { return lockedLevel; }
	gfx::IDirect3DTexture9	   *GetD3DTexture() const { return texture; }
	gfx::IDirect3DTexture9	   *GetVideoTexture() const { return videoTexture; }
	gfx::IDirect3DCubeTexture9 *GetCubeTexture() const { return cubeTexture; }
	gfx::IDirect3DSurface9	   *GetDepthSurface() const { return depthSurface; }
	// What a stage binds: the video-memory texture of a dynamic texture, else the 2D texture.
	gfx::IDirect3DTexture9	   *GetBindTexture() const { return videoTexture ? videoTexture : texture; }

	// Shows the report for a texture file; the caller goes on after the box is closed.
	static void ReportError( uint32_t code, int32_t result, const Q_String &fileName );
	// The text ReportError shows.
	static void BuildErrorReport( uint32_t code, int32_t result, const Q_String &fileName,
								  Q_String &text );

private:
	bool ReadByExtension( const Q_String &path, Q_File &file, const Q_String &name,
						  Q_ArchiveHandle archive );
	void FailAfterCreate( const Q_String &name );

	int32_t						archiveIndex;
	int32_t						kind;
	uint32_t					width;
	uint32_t					height;
	uint32_t					format;
	bool						renderTarget;
	uint32_t					depthFormat;
	bool						dynamic;
	int32_t						lockedLevel;
	gfx::IDirect3DTexture9	   *texture;
	gfx::IDirect3DTexture9	   *videoTexture;
	gfx::IDirect3DCubeTexture9 *cubeTexture;
	gfx::IDirect3DSurface9	   *depthSurface;
};

typedef Q_PoolNode<Q_Texture> *HQTEXTURE;

// The level-0 formats a texture may have (anything else is "Texture format is not supported.").
bool Q_IsAcceptedTextureFormat( uint32_t format );

#endif
