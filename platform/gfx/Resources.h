#ifndef PLATFORM_GFX_RESOURCES_H
#define PLATFORM_GFX_RESOURCES_H

#include <atomic>
#include <string>
#include <vector>

#include "platform/gfx/D3DTypes.h"

/*
===============================================================================

	Device resources: surfaces, textures and cube textures, vertex and index
	buffers, vertex declarations, shaders and additional swap chains.

	Every resource is counted by reference and freed by its last Release. Its
	contents live in memory of this layer; the backend that draws keeps its own
	copy and brings it up to date on the drawing thread, so any thread may create,
	lock and fill a buffer. Resources of the default pool must all be released
	before the device can be reset. A resource that outlives its device can only
	be released.

===============================================================================
*/

namespace gfx {

class IDirect3DDevice9;
class IDirect3DBaseTexture9;

class Resource {
public:
	// Adds a reference; returns the new count.
	uint32_t AddRef();
	// Drops a reference and frees the resource at 0; returns the new count.
	uint32_t Release();

	D3DPOOL GetPool() const { return pool; }

protected:
	Resource( IDirect3DDevice9 *device, D3DPOOL pool );
	virtual ~Resource();

	friend class IDirect3DDevice9;
	friend class IDirect3DSwapChain9;

	IDirect3DDevice9	 *device; // null once the device is gone
	D3DPOOL				  pool;
	std::atomic<uint32_t> refs;
	bool				  implicit; // the device's own back buffer or depth surface: kept at 0 refs
	bool				  counted;	// counted among the live default-pool resources

public:
	// backend bookkeeping
	uint32_t backendName; // backend object (0 when none yet)
	uint32_t backendName2;
	uint64_t version;		 // grows with every change of the contents
	uint64_t backendVersion; // the version the backend holds
	uint32_t dirtyBegin;	 // the byte range changed since the backend's copy
	uint32_t dirtyEnd;

	// Marks bytes [begin, end) as changed.
	void MarkDirty( uint32_t begin, uint32_t end );
};

class IDirect3DSurface9 : public Resource {
public:
	// Width, height, format, usage and pool.
	HRESULT GetDesc( D3DSURFACE_DESC *desc ) const;
	// Maps the pixels (surfaces of the system-memory pool only); fails while locked.
	HRESULT LockRect( D3DLOCKED_RECT *locked, const RECT *rect, uint32_t flags );
	HRESULT UnlockRect();

	D3DSURFACE_DESC		   desc;
	std::vector<uint8_t>   pixels; // system-memory contents, or the recording backend's target
	bool				   locked;
	// A level surface of a texture: the texture (held by one reference), its face and level; null otherwise.
	IDirect3DBaseTexture9 *container;
	uint32_t			   face;
	uint32_t			   level;

private:
	friend class IDirect3DDevice9;
	friend class IDirect3DSwapChain9;
	friend class IDirect3DBaseTexture9;
	IDirect3DSurface9( IDirect3DDevice9 *device, const D3DSURFACE_DESC &desc );
	~IDirect3DSurface9() override;
};

// Bytes per pixel of a texture format (1 to 4), 0 for block-compressed and unknown formats.
uint32_t TextureBytesPerPixel( D3DFORMAT format );
// DXT1 to DXT5.
bool	 IsBlockFormat( D3DFORMAT format );
// Bytes of a 4 x 4 block: 8 for DXT1, 16 for DXT2 to DXT5, 0 otherwise.
uint32_t BlockBytes( D3DFORMAT format );
// Bytes of one row of a level (of blocks for block formats) and of the whole level; 0 for an unknown format.
uint32_t LevelPitch( D3DFORMAT format, uint32_t width );
uint32_t LevelSize( D3DFORMAT format, uint32_t width, uint32_t height );
// The number of levels of a full chain down to 1 x 1.
uint32_t FullChainLevels( uint32_t width, uint32_t height );

/*
================
IDirect3DBaseTexture9

The levels of a texture (one face) or a cube texture (six faces, the cube-face
numbers 0 to 5), each level held in memory of this layer, largest first. A
level is locked at most once at a time; an unlock marks the texture changed so
the backend uploads it again. Render-target textures cannot be locked: they are
drawn into through their level surfaces.
================
*/
class IDirect3DBaseTexture9 : public Resource {
public:
	uint32_t GetLevelCount() const { return levels; }
	// Level 0's description for level 0, halved sides (at least 1) for later levels.
	HRESULT	 GetLevelDesc( uint32_t level, D3DSURFACE_DESC *desc ) const;

	D3DRESOURCETYPE					  type;
	D3DFORMAT						  format;
	uint32_t						  usage;
	uint32_t						  width;
	uint32_t						  height;
	uint32_t						  levels;
	uint32_t						  faces;
	std::vector<std::vector<uint8_t>> data;			 // [face * levels + level]
	std::vector<int32_t>			  lockedLevels;	 // per face: the level locked, -1 when none
	uint64_t						  targetVersion; // grows when a level surface was drawn into

	uint32_t LevelWidth( uint32_t level ) const;
	uint32_t LevelHeight( uint32_t level ) const;

protected:
	friend class IDirect3DDevice9;
	IDirect3DBaseTexture9( IDirect3DDevice9 *device, D3DRESOURCETYPE type, D3DFORMAT format,
						   uint32_t usage, D3DPOOL pool, uint32_t width, uint32_t height,
						   uint32_t levels, uint32_t faces );
	HRESULT LockFace( uint32_t face, uint32_t level, D3DLOCKED_RECT *locked, const RECT *rect,
					  uint32_t flags );
	HRESULT UnlockFace( uint32_t face, uint32_t level );
	HRESULT GetFaceSurface( uint32_t face, uint32_t level, IDirect3DSurface9 **surface );
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
	// The whole level or a rectangle of it (block-aligned for block formats).
	HRESULT LockRect( uint32_t level, D3DLOCKED_RECT *locked, const RECT *rect, uint32_t flags ) {
		return LockFace( 0, level, locked, rect, flags );
	}
	HRESULT UnlockRect( uint32_t level ) { return UnlockFace( 0, level ); }
	// The level's surface with one reference; it keeps the texture alive.
	HRESULT GetSurfaceLevel( uint32_t level, IDirect3DSurface9 **surface ) {
		return GetFaceSurface( 0, level, surface );
	}

private:
	friend class IDirect3DDevice9;
	using IDirect3DBaseTexture9::IDirect3DBaseTexture9;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
	HRESULT LockRect( uint32_t face, uint32_t level, D3DLOCKED_RECT *locked, const RECT *rect,
					  uint32_t flags ) {
		return LockFace( face, level, locked, rect, flags );
	}
	HRESULT UnlockRect( uint32_t face, uint32_t level ) { return UnlockFace( face, level ); }
	HRESULT GetCubeMapSurface( uint32_t face, uint32_t level, IDirect3DSurface9 **surface ) {
		return GetFaceSurface( face, level, surface );
	}

private:
	friend class IDirect3DDevice9;
	using IDirect3DBaseTexture9::IDirect3DBaseTexture9;
};

// The contents, lock range and descriptor shared by vertex and index buffers; KIND
// (0 vertex, 1 index) tells the recorder which kind of buffer a lock belongs to.
template <typename DESC, uint32_t KIND>
class BufferResource : public Resource {
public:
	// Maps size bytes from offset (size 0: to the end); fails for a range past the end or while locked.
	HRESULT Lock( uint32_t offset, uint32_t size, void **data, uint32_t flags );
	HRESULT Unlock();
	HRESULT GetDesc( DESC *desc ) const;

	DESC				 desc;
	std::vector<uint8_t> data;
	bool				 locked;
	uint32_t			 lockBegin;
	uint32_t			 lockEnd;

protected:
	BufferResource( IDirect3DDevice9 *device, const DESC &desc );
};

class IDirect3DVertexBuffer9 : public BufferResource<D3DVERTEXBUFFER_DESC, 0> {
private:
	friend class IDirect3DDevice9;
	IDirect3DVertexBuffer9( IDirect3DDevice9 *device, const D3DVERTEXBUFFER_DESC &desc );
};

class IDirect3DIndexBuffer9 : public BufferResource<D3DINDEXBUFFER_DESC, 1> {
private:
	friend class IDirect3DDevice9;
	IDirect3DIndexBuffer9( IDirect3DDevice9 *device, const D3DINDEXBUFFER_DESC &desc );
};

class IDirect3DVertexDeclaration9 : public Resource {
public:
	// The elements without the end marker.
	const std::vector<D3DVERTEXELEMENT9> &GetElements() const { return elements; }

	std::vector<D3DVERTEXELEMENT9> elements;

private:
	friend class IDirect3DDevice9;
	IDirect3DVertexDeclaration9( IDirect3DDevice9 *device );
};

// A shader program in this layer's own form: GLSL statements written against the layer's shared
// interface (see GlShader.h) with the shader version it needs (the D3DVS_VERSION / D3DPS_VERSION word).
struct ShaderSource {
	uint32_t	version;
	const char *text;
};

// A vertex or pixel shader: its program text and version, and the serial number that names it to the
// backend (never reused while the process runs).
class ShaderResource : public Resource {
public:
	uint32_t	version;
	std::string text;
	bool		pixel;
	uint64_t	serial;

protected:
	friend class IDirect3DDevice9;
	ShaderResource( IDirect3DDevice9 *device, const ShaderSource &source, bool pixel );
};

class IDirect3DVertexShader9 : public ShaderResource {
private:
	friend class IDirect3DDevice9;
	IDirect3DVertexShader9( IDirect3DDevice9 *device, const ShaderSource &source )
		: ShaderResource( device, source, false ) {}
};

class IDirect3DPixelShader9 : public ShaderResource {
private:
	friend class IDirect3DDevice9;
	IDirect3DPixelShader9( IDirect3DDevice9 *device, const ShaderSource &source )
		: ShaderResource( device, source, true ) {}
};

class IDirect3DSwapChain9 : public Resource {
public:
	// Shows the chain's back buffer in its window; the device-lost result when the device is lost.
	HRESULT Present( const RECT *source, const RECT *dest, HWND window, const void *dirtyRegion,
					 uint32_t flags );
	// The chain's back buffer (index 0) with one reference added.
	HRESULT GetBackBuffer( uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface );

	D3DPRESENT_PARAMETERS params;
	IDirect3DSurface9	 *backBuffer;

private:
	friend class IDirect3DDevice9;
	IDirect3DSwapChain9( IDirect3DDevice9 *device, const D3DPRESENT_PARAMETERS &params );
	~IDirect3DSwapChain9() override;
};

} // namespace gfx

#endif
