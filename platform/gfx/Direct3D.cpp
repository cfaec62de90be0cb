/*
 * Answers what the single display adapter can do and creates devices for it. Direct3DCreate9
 * follows the backend chosen with SetDefaultBackend and gives the new graphics object its own copy
 * of an adapter description, either the recording one or one built from the SDL desktop mode. The
 * enumeration and check methods are read-only lookups in that copy. CreateDevice completes the
 * caller's present parameters, tests them with CheckDeviceType, makes the backend and opens the
 * device. The backend choice and the recording adapter are process-wide and have no lock, so they
 * must be set before the graphics object is created.
 */
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

namespace gfx {

namespace {

Backend_t		   s_defaultBackend = BACKEND_OPENGL;
// Its constructor runs during static initialisation and reads STANDARD_SIZES, declared below. That
// works because the table is constant-initialised, so its entries must stay compile-time
// constants.
AdapterDescription s_recordingAdapter;

const uint32_t STANDARD_SIZES[][2] = {
	{ 640, 480 },
	{ 800, 600 },
	{ 1024, 768 },
	{ 1152, 864 },
	{ 1280, 720 },
	{ 1280, 960 },
	{ 1280, 1024 },
	{ 1600, 900 },
	{ 1600, 1200 },
	{ 1920, 1080 },
};

// Gives a depth format's bit position in AdapterDescription::depthFormats, or -1 for other
// formats. Reordering the numbers changes the meaning of every mask: 0xF accepts all four formats,
// 0x8 only D24S8.
int DepthIndex( D3DFORMAT format ) {
	switch ( format ) {
		case D3DFMT_D16: return 0;
		case D3DFMT_D32: return 1;
		case D3DFMT_D24X8: return 2;
		case D3DFMT_D24S8: return 3;
		default: return -1;
	}
}

bool IsDisplayFormat( D3DFORMAT format ) {
	return format == D3DFMT_R5G6B5 || format == D3DFMT_X8R8G8B8;
}

void FillCaps( D3DCAPS9 &caps ) {
	// Zeroed first, so a capability not set below reads as absent. The light and stream limits
	// agree with MAX_ACTIVE_LIGHTS and the streams array of DeviceState.
	std::memset( &caps, 0, sizeof( caps ) );
	caps.DeviceType = D3DDEVTYPE_HAL;
	caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
	caps.DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
	caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;
	caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP;
	caps.MaxTextureWidth = 4096;
	caps.MaxTextureHeight = 4096;
	caps.MaxTextureBlendStages = 8;
	caps.MaxSimultaneousTextures = 8;
	caps.MaxActiveLights = 8;
	caps.MaxStreams = 16;
	caps.VertexShaderVersion = D3DVS_VERSION( 3, 0 );
	caps.PixelShaderVersion = D3DPS_VERSION( 3, 0 );
}

// The OpenGL adapter: any back-buffer size is drawn and scaled to the window, so the usual sizes are
// offered in both display formats, together with the desktop's own size.
AdapterDescription OpenGLAdapter() {
	// Starts from the constructor's defaults; caps, depth masks and failure flags are kept. If SDL
	// gives no desktop mode, the desktop stays 1024 x 768, which the table already lists.
	AdapterDescription a;
	a.modes.clear();
	if ( win::EnsureVideo() ) {
		SDL_DisplayMode mode;
		if ( SDL_GetDesktopDisplayMode( 0, &mode ) == 0 ) {
			a.desktop.Width = (uint32_t)mode.w;
			a.desktop.Height = (uint32_t)mode.h;
			a.desktop.RefreshRate = (uint32_t)mode.refresh_rate;
		}
	}
	for ( D3DFORMAT format : { D3DFMT_R5G6B5, D3DFMT_X8R8G8B8 } ) {
		bool desktopListed = false;
		for ( const auto &size : STANDARD_SIZES ) {
			a.modes.push_back( { size[0], size[1], 60, format } );
			desktopListed |= size[0] == a.desktop.Width && size[1] == a.desktop.Height;
		}
		// A 2560 x 1440 desktop matches no table row, so it is appended to each format, giving
		// eleven modes per format; a 1920 x 1080 desktop leaves ten.
		if ( !desktopListed && a.desktop.Width != 0 ) {
			a.modes.push_back( { a.desktop.Width, a.desktop.Height, a.desktop.RefreshRate, format } );
		}
	}
	std::snprintf( a.identifier.Driver, sizeof( a.identifier.Driver ), "%s", "gfx-opengl" );
	std::snprintf( a.identifier.Description, sizeof( a.identifier.Description ), "%s", "OpenGL 3.3 core device" );
	a.identifier.DriverVersion = ( 1ull << 48 ) | ( 0ull << 32 ) | ( 0ull << 16 ) | 1ull;
	a.multisample2 = false;
	return a;
}

} // namespace

/*
================
AdapterDescription::AdapterDescription
================
*/
AdapterDescription::AdapterDescription() {
	desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
	for ( D3DFORMAT format : { D3DFMT_R5G6B5, D3DFMT_X8R8G8B8 } ) {
		for ( const auto &size : STANDARD_SIZES ) {
			modes.push_back( { size[0], size[1], 60, format } );
		}
	}
	std::memset( &identifier, 0, sizeof( identifier ) );
	std::snprintf( identifier.Driver, sizeof( identifier.Driver ), "%s", "gfx-recording" );
	std::snprintf( identifier.Description, sizeof( identifier.Description ), "%s", "Recording device" );
	// Four 16-bit fields, highest first: 0x0001000200030004 stands for 1.2.3.4.
	identifier.DriverVersion = ( 1ull << 48 ) | ( 2ull << 32 ) | ( 3ull << 16 ) | 4ull;
	FillCaps( caps );
	halAvailable = true;
	refAvailable = true;
	multisample2 = true;
	blockFormats = true;
	depthFormats[0] = 0xF;
	depthFormats[1] = 0xF;
	createFails = false;
	failEnumModeIndex = -1;
	failIdentifier = false;
	failDisplayMode = false;
	failCreateDevice = false;
}

void SetDefaultBackend( Backend_t backend ) {
	s_defaultBackend = backend;
}

Backend_t GetDefaultBackend() {
	return s_defaultBackend;
}

void SetRecordingAdapter( const AdapterDescription &adapter ) {
	s_recordingAdapter = adapter;
}

const AdapterDescription &GetRecordingAdapter() {
	return s_recordingAdapter;
}

/*
================
Direct3DCreate9
================
*/
IDirect3D9 *Direct3DCreate9( uint32_t sdkVersion ) {
	if ( sdkVersion != D3D_SDK_VERSION ) {
		return nullptr;
	}
	if ( s_defaultBackend == BACKEND_RECORDING ) {
		if ( s_recordingAdapter.createFails ) {
			return nullptr;
		}
		// The object copies the description, so a later SetRecordingAdapter affects only objects
		// created afterwards.
		return new IDirect3D9( BACKEND_RECORDING, s_recordingAdapter );
	}
	// The description is built anew on each call and so picks up the desktop mode of that moment.
	return new IDirect3D9( BACKEND_OPENGL, OpenGLAdapter() );
}

IDirect3D9::IDirect3D9( Backend_t backend_, const AdapterDescription &adapter_ )
	: backend( backend_ ), adapter( adapter_ ), refs( 1 ) {
}

uint32_t IDirect3D9::AddRef() {
	return ++refs;
}

uint32_t IDirect3D9::Release() {
	// The count is kept in a local because the member is gone once the object has deleted itself.
	const uint32_t left = --refs;
	if ( left == 0 ) {
		delete this;
	}
	return left;
}

uint32_t IDirect3D9::GetAdapterModeCount( uint32_t adapterIndex, D3DFORMAT format ) const {
	if ( adapterIndex != 0 ) {
		return 0;
	}
	uint32_t n = 0;
	for ( const D3DDISPLAYMODE &m : adapter.modes ) {
		n += m.Format == format ? 1 : 0;
	}
	return n;
}

HRESULT IDirect3D9::EnumAdapterModes( uint32_t adapterIndex, D3DFORMAT format, uint32_t index,
									  D3DDISPLAYMODE *mode ) const {
	if ( adapterIndex != 0 || mode == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	// The sign is tested before the cast; otherwise -1 would become the largest index instead of
	// meaning never.
	if ( adapter.failEnumModeIndex >= 0 && index == (uint32_t)adapter.failEnumModeIndex ) {
		return D3DERR_INVALIDCALL;
	}
	// The index counts only modes of the asked format. With the default list, index 2 of X8R8G8B8
	// passes over the ten R5G6B5 entries and finds 1024 x 768. An index at or past
	// GetAdapterModeCount falls out of the loop and fails.
	uint32_t n = 0;
	for ( const D3DDISPLAYMODE &m : adapter.modes ) {
		if ( m.Format == format ) {
			if ( n == index ) {
				*mode = m;
				return D3D_OK;
			}
			n++;
		}
	}
	return D3DERR_INVALIDCALL;
}

HRESULT IDirect3D9::GetAdapterDisplayMode( uint32_t adapterIndex, D3DDISPLAYMODE *mode ) const {
	if ( adapterIndex != 0 || mode == nullptr || adapter.failDisplayMode ) {
		return D3DERR_INVALIDCALL;
	}
	*mode = adapter.desktop;
	return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterIdentifier( uint32_t adapterIndex, uint32_t, D3DADAPTER_IDENTIFIER9 *id ) const {
	if ( adapterIndex != 0 || id == nullptr || adapter.failIdentifier ) {
		return D3DERR_INVALIDCALL;
	}
	*id = adapter.identifier;
	return D3D_OK;
}

HRESULT IDirect3D9::GetDeviceCaps( uint32_t adapterIndex, D3DDEVTYPE type, D3DCAPS9 *caps ) const {
	if ( adapterIndex != 0 || caps == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*caps = adapter.caps;
	// The type asked for is echoed back without testing whether it is available; CheckDeviceType
	// answers that.
	caps->DeviceType = type;
	caps->AdapterOrdinal = 0;
	return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceType( uint32_t adapterIndex, D3DDEVTYPE type, D3DFORMAT displayFormat,
									 D3DFORMAT backBufferFormat, int32_t ) const {
	// An unknown back-buffer format counts as equal to the display format; any other difference is
	// refused, as no conversion is offered.
	if ( adapterIndex != 0 || !IsDisplayFormat( displayFormat ) ||
		 ( backBufferFormat != displayFormat && backBufferFormat != D3DFMT_UNKNOWN ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	const bool available = type == D3DDEVTYPE_HAL ? adapter.halAvailable : type == D3DDEVTYPE_REF ? adapter.refAvailable :
																									false;
	return available ? D3D_OK : D3DERR_NOTAVAILABLE;
}

/*
================
IDirect3D9::CheckDeviceFormat
================
*/
HRESULT IDirect3D9::CheckDeviceFormat( uint32_t adapterIndex, D3DDEVTYPE, D3DFORMAT adapterFormat, uint32_t usage,
									   D3DRESOURCETYPE resourceType, D3DFORMAT format ) const {
	if ( adapterIndex != 0 || !IsDisplayFormat( adapterFormat ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	// The usage bits are tested in order, depth first, then render target, and each branch
	// returns. The texture rules below therefore apply only when neither bit is set.
	if ( usage & D3DUSAGE_DEPTHSTENCIL ) {
		const int	   index = DepthIndex( format );
		// Entry 1 holds the mask for X8R8G8B8 displays, entry 0 the one for R5G6B5. For D24S8 the
		// index is 3, so a mask of 0xF passes with bit 8 set. A negative index is rejected before
		// it can be used as a shift.
		const uint32_t mask = adapter.depthFormats[adapterFormat == D3DFMT_X8R8G8B8 ? 1 : 0];
		return index >= 0 && ( mask & ( 1u << index ) ) && resourceType == D3DRTYPE_SURFACE ? D3D_OK : D3DERR_NOTAVAILABLE;
	}
	if ( usage & D3DUSAGE_RENDERTARGET ) {
		return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ? D3D_OK : D3DERR_NOTAVAILABLE;
	}
	// A format with neither a pixel size nor a block layout has no known memory layout, so it
	// fails for both backends.
	if ( TextureBytesPerPixel( format ) == 0 && !IsBlockFormat( format ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	// OpenGL is decided by its upload formats alone; blockFormats and refusedTextureFormats are
	// consulted only for the recording adapter.
	if ( backend == BACKEND_OPENGL ) {
		return GlUploadsFormat( format ) ? D3D_OK : D3DERR_NOTAVAILABLE;
	}
	// textures and cube maps of every format except the palettised ones, DXT when the adapter has it
	if ( format == D3DFMT_P8 || format == D3DFMT_A8P8 || ( IsBlockFormat( format ) && !adapter.blockFormats ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	for ( uint32_t refused : adapter.refusedTextureFormats ) {
		if ( refused == static_cast<uint32_t>( format ) ) {
			return D3DERR_NOTAVAILABLE;
		}
	}
	return D3D_OK;
}

HRESULT IDirect3D9::CheckDepthStencilMatch( uint32_t adapterIndex, D3DDEVTYPE, D3DFORMAT adapterFormat,
											D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat ) const {
	if ( adapterIndex != 0 || !IsDisplayFormat( adapterFormat ) || DepthIndex( depthFormat ) < 0 ||
		 ( renderTargetFormat != D3DFMT_R5G6B5 && renderTargetFormat != D3DFMT_X8R8G8B8 &&
		   renderTargetFormat != D3DFMT_A8R8G8B8 ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceMultiSampleType( uint32_t adapterIndex, D3DDEVTYPE, D3DFORMAT format, int32_t,
												D3DMULTISAMPLE_TYPE samples, uint32_t *qualityLevels ) const {
	if ( adapterIndex != 0 || !IsDisplayFormat( format ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	// The quality count is written only on success, so the caller's variable keeps its old value
	// after a refusal.
	const bool ok = samples == D3DMULTISAMPLE_NONE || ( samples == D3DMULTISAMPLE_2_SAMPLES && adapter.multisample2 );
	if ( ok && qualityLevels != nullptr ) {
		*qualityLevels = 1;
	}
	return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

/*
================
IDirect3D9::CreateDevice
================
*/
HRESULT IDirect3D9::CreateDevice( uint32_t adapterIndex, D3DDEVTYPE type, HWND focusWindow, uint32_t,
								  D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device ) {
	// The output is set to null before the other checks, so every later failure leaves the caller
	// with a null device.
	if ( device == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*device = nullptr;
	if ( adapterIndex != 0 || params == nullptr || adapter.failCreateDevice ) {
		return D3DERR_INVALIDCALL;
	}
	// From here on the caller's own structure is filled in, and the values stay there even if
	// creation fails later.
	if ( params->hDeviceWindow == nullptr ) {
		params->hDeviceWindow = focusWindow;
	}
	if ( !win::IsWindow( params->hDeviceWindow ) ) {
		return D3DERR_INVALIDCALL;
	}
	// Each dimension is filled by itself: 800 x 0 in a window with a 1024 x 768 client area
	// becomes 800 x 768.
	if ( params->BackBufferWidth == 0 || params->BackBufferHeight == 0 ) {
		win::RECT rect;
		win::GetClientRect( params->hDeviceWindow, &rect );
		if ( params->BackBufferWidth == 0 ) {
			params->BackBufferWidth = (uint32_t)rect.right;
		}
		if ( params->BackBufferHeight == 0 ) {
			params->BackBufferHeight = (uint32_t)rect.bottom;
		}
	}
	if ( params->BackBufferFormat == D3DFMT_UNKNOWN ) {
		params->BackBufferFormat = adapter.desktop.Format;
	}
	// The same format is passed for display and back buffer, so the test comes down to the device
	// type and the two display formats; an A8R8G8B8 back buffer fails here.
	if ( CheckDeviceType( 0, type, params->BackBufferFormat, params->BackBufferFormat, params->Windowed ) != D3D_OK ) {
		return D3DERR_INVALIDCALL;
	}
	std::unique_ptr<Backend>  drawer;
	// Stays null for OpenGL, which is why GetRecorder gives null on such a device.
	std::unique_ptr<Recorder> recorder;
	if ( backend == BACKEND_RECORDING ) {
		drawer = CreateRecordingBackend();
		recorder = std::make_unique<Recorder>();
	} else {
		drawer = CreateOpenGLBackend();
		if ( drawer == nullptr ) {
			return D3DERR_NOTAVAILABLE;
		}
	}
	D3DCAPS9 caps;
	// The result needs no check: the adapter index is 0 and the pointer is not null, the only
	// things it tests.
	GetDeviceCaps( 0, type, &caps );
	IDirect3DDevice9 *created = new IDirect3DDevice9( std::move( drawer ), std::move( recorder ), caps,
													  backend == BACKEND_OPENGL || adapter.blockFormats );
	const HRESULT	  result = created->Open( *params );
	// The half-opened device is released rather than handed out, and the caller gets the error
	// from Open unchanged.
	if ( FAILED( result ) ) {
		created->Release();
		return result;
	}
	*device = created;
	return D3D_OK;
}

} // namespace gfx
