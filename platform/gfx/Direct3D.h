#ifndef PLATFORM_GFX_DIRECT3D_H
#define PLATFORM_GFX_DIRECT3D_H

#include <vector>

#include "platform/gfx/D3DTypes.h"

/*
===============================================================================

	The graphics object: the adapter's modes, identifier, capabilities and
	format checks, and device creation.

	Two backends draw: OpenGL 3.3 through the window's host (the game's), and a
	recording backend that keeps every device call for tests, fills cleared
	targets in memory and draws nothing else. The recording backend's adapter is
	described by an AdapterDescription that tests may change before creating the
	graphics object.

===============================================================================
*/

namespace gfx {

class IDirect3DDevice9;

enum Backend_t {
	BACKEND_OPENGL,
	BACKEND_RECORDING,
};

struct AdapterDescription {
	// display modes by format, in the adapter's order
	std::vector<D3DDISPLAYMODE> modes;
	D3DDISPLAYMODE				desktop;
	D3DADAPTER_IDENTIFIER9		identifier;
	D3DCAPS9					caps;
	bool						halAvailable; // the hardware device type accepts the display formats
	bool						refAvailable;
	bool						multisample2;	   // two-sample multisampling is offered
	bool						blockFormats;	   // DXT1 to DXT5 textures are offered
	uint32_t					depthFormats[2];   // per display format (23, 22): bit i set = depth index i accepted
	bool						createFails;	   // Direct3DCreate9 gives null
	int							failEnumModeIndex; // EnumAdapterModes fails at this index (-1: never)
	bool						failIdentifier;
	bool						failDisplayMode; // GetAdapterDisplayMode fails
	bool						failCreateDevice;
	std::vector<uint32_t>		refusedTextureFormats; // recording: texture formats CheckDeviceFormat refuses

	// A desktop of 1024 x 768 X8R8G8B8, the modes 640 x 480 to 1600 x 1200 in both formats, all depth
	// formats, DXT textures, hardware device with transform and lighting, no failures.
	AdapterDescription();
};

// The backend that Direct3DCreate9 uses (OpenGL unless a test chooses).
void					  SetDefaultBackend( Backend_t backend );
Backend_t				  GetDefaultBackend();
// The adapter of the recording backend for graphics objects created from now on.
void					  SetRecordingAdapter( const AdapterDescription &adapter );
const AdapterDescription &GetRecordingAdapter();

class IDirect3D9 {
public:
	uint32_t AddRef();
	// Frees the object at the last reference; devices stay valid.
	uint32_t Release();

	uint32_t GetAdapterCount() const { return 1; }
	// The number of modes of a display format.
	uint32_t GetAdapterModeCount( uint32_t adapter, D3DFORMAT format ) const;
	HRESULT	 EnumAdapterModes( uint32_t adapter, D3DFORMAT format, uint32_t index,
							   D3DDISPLAYMODE *mode ) const;
	// The desktop's current mode.
	HRESULT	 GetAdapterDisplayMode( uint32_t adapter, D3DDISPLAYMODE *mode ) const;
	HRESULT	 GetAdapterIdentifier( uint32_t adapter, uint32_t flags,
								   D3DADAPTER_IDENTIFIER9 *identifier ) const;
	HRESULT	 GetDeviceCaps( uint32_t adapter, D3DDEVTYPE type, D3DCAPS9 *caps ) const;
	// D3D_OK when the device type runs with that display and back-buffer format.
	HRESULT	 CheckDeviceType( uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
							  D3DFORMAT backBufferFormat, int32_t windowed ) const;
	// D3D_OK when a resource of that type, usage and format can be made.
	HRESULT	 CheckDeviceFormat( uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
								uint32_t usage, D3DRESOURCETYPE resourceType,
								D3DFORMAT checkFormat ) const;
	HRESULT	 CheckDepthStencilMatch( uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
									 D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat ) const;
	HRESULT	 CheckDeviceMultiSampleType( uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format,
										 int32_t windowed, D3DMULTISAMPLE_TYPE samples,
										 uint32_t *qualityLevels ) const;
	// Creates a device for the window; fills the zero back-buffer size and unknown format from the window.
	HRESULT	 CreateDevice( uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviour,
						   D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device );

	Backend_t GetBackend() const { return backend; }

private:
	friend IDirect3D9 *Direct3DCreate9( uint32_t sdkVersion );
	IDirect3D9( Backend_t backend, const AdapterDescription &adapter );

	Backend_t		   backend;
	AdapterDescription adapter;
	uint32_t		   refs;
};

// Creates the graphics object of the default backend; null for another SDK version or when it fails.
IDirect3D9 *Direct3DCreate9( uint32_t sdkVersion );

} // namespace gfx

#endif
