#ifndef PLATFORM_GFX_BACKEND_H
#define PLATFORM_GFX_BACKEND_H

#include "platform/gfx/Device.h"

/*
===============================================================================

	What a device asks of the backend that draws. The device has checked every
	argument; the backend only carries the call out. Resource storage is made on
	demand on the drawing thread; ForgetResource may be called on any thread and
	frees the storage later on the drawing thread.

===============================================================================
*/

namespace gfx {

class Backend {
public:
	virtual ~Backend() {}

	// Starts drawing into the parameters' window; a failed result refuses the device.
	virtual HRESULT Open( const D3DPRESENT_PARAMETERS &params ) = 0;
	// New back-buffer parameters (the device's own surfaces are new objects).
	virtual HRESULT Reset( const D3DPRESENT_PARAMETERS &params ) = 0;
	// Prepares a new shader (compiling it on the drawing thread); a failed result refuses the shader.
	virtual HRESULT CreateShader( ShaderResource *shader ) = 0;
	// The resource is going away: drop what the backend keeps for it.
	virtual void	ForgetResource( Resource *resource ) = 0;

	virtual void	Clear( const DeviceState &state, const D3DRECT &rect, uint32_t flags, D3DCOLOR color,
						   float z, uint32_t stencil ) = 0;
	virtual void	Draw( const DeviceState &state, const DrawCall &draw ) = 0;
	// Shows a back buffer in a window (the device's, or a swap chain's).
	virtual HRESULT Present( IDirect3DSurface9 *backBuffer, HWND window, bool vsync ) = 0;
	// Reads a render target as rows top to bottom of B, G, R, A bytes (width x height x 4).
	virtual HRESULT ReadPixels( IDirect3DSurface9 *renderTarget, uint8_t *bgra ) = 0;
	virtual void	SetGammaRamp( const D3DGAMMARAMP &ramp ) = 0;
	// Whether the backend can sample textures of the format (render targets aside).
	virtual bool	SupportsTextureFormat( D3DFORMAT format ) const = 0;
};

// The formats the OpenGL backend uploads; DXT1, DXT3 and DXT5 only when the last context opened
// offered S3TC compression (false before any context).
bool GlUploadsFormat( D3DFORMAT format );

// Bytes the OpenGL backend has handed to the driver since the process started: buffer and texture
// contents and uniform values (for benchmarks).
uint64_t GlBytesHanded();

// The OpenGL backend; null when this build has none.
std::unique_ptr<Backend> CreateOpenGLBackend();
// The backend that only fills cleared targets in memory.
std::unique_ptr<Backend> CreateRecordingBackend();

} // namespace gfx

#endif
