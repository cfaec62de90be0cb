/*
 * Owns the Direct3D 9 object and device and keeps the state needed to rebuild them in one global
 * structure reached through g_Rasterizer. Init lists the display modes, creates the device and
 * then starts the resource managers; Kill ends the managers before the device goes. CreateDevice
 * serves both first creation and reset. When PresentScene finds the device lost, a later call runs
 * RestoreLostDevice, which frees device resources, resets and replays the kept state. The
 * remaining functions switch render targets, save screenshots and answer queries, mostly from
 * tables filled during Init.
 */
#include "render/device/Q_Rasterizer.h"

#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "base/Q_String.h"
#include "platform/win/Window.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerLocal.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_ShaderManager.h"
#include "render/device/Q_SwapChain.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_TgaWriter.h"
#include "render/device/Q_VertexBuffer.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace gfx;

namespace {

Q_RasterizerGlobals s_rasterizer;

// Indexed by mode number. Rows 0 and 1 are placeholders, because mode 0 (the window's client area)
// and mode 1 (the desktop size) are measured at run time. Modes 2 to 9 are fixed sizes, so the
// default mode 3 is 800 x 600.
const uint32_t MODE_SIZES[10][2] = {
	{ 0, 0 },
	{ 0, 0 },
	{ 640, 480 },
	{ 800, 600 },
	{ 1024, 768 },
	{ 1152, 864 },
	{ 1280, 960 },
	{ 1280, 1024 },
	{ 1600, 900 },
	{ 1600, 1200 },
};

// The position of a format here is its row in formatTable and the number GetTextureFormatIndex
// returns, so reordering the list changes the meaning of those row numbers.
const uint32_t FORMAT_ROWS[Q_FORMAT_ROWS] = {
	D3DFMT_R8G8B8,
	D3DFMT_A8R8G8B8,
	D3DFMT_X8R8G8B8,
	D3DFMT_R5G6B5,
	D3DFMT_X1R5G5B5,
	D3DFMT_A1R5G5B5,
	D3DFMT_A4R4G4B4,
	D3DFMT_A8,
	D3DFMT_R3G3B2,
	D3DFMT_A8R3G3B2,
	D3DFMT_X4R4G4B4,
	D3DFMT_A2B10G10R10,
	D3DFMT_G16R16,
	D3DFMT_A8P8,
	D3DFMT_P8,
	D3DFMT_L8,
	D3DFMT_A8L8,
	D3DFMT_A4L4,
	D3DFMT_V8U8,
	D3DFMT_Q8W8V8U8,
	D3DFMT_V16U16,
	D3DFMT_L6V5U5,
	D3DFMT_X8L8V8U8,
	D3DFMT_A2W10V10U10,
	D3DFMT_DXT1,
	D3DFMT_DXT2,
	D3DFMT_DXT3,
	D3DFMT_DXT4,
	D3DFMT_DXT5,
};

// The order does two jobs: it must agree with the indexes GetDepthFormatIndex returns, and it is
// the order of preference in ChooseDepthFormat.
const D3DFORMAT DEPTH_FORMATS[4] = { D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8 };
// Must stay in step with DisplayIndex, which gives 0 for the first and 1 for the second.
const D3DFORMAT DISPLAY_FORMATS[2] = { D3DFMT_R5G6B5, D3DFMT_X8R8G8B8 };

// Index of a display format in the tables: 22 selects the second set, anything else the first.
int DisplayIndex( int32_t format ) {
	return format == D3DFMT_X8R8G8B8 ? 1 : 0;
}

// Builds the list of full-screen modes on offer, then the adapter identifier and the depth-format
// table. It needs r.d3d but no device, and has to run before CreateDevice, which consults both the
// list and the table.
void InitDisplayModes() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	r.modeCount = 0;
	for ( D3DFORMAT format : DISPLAY_FORMATS ) {
		const uint32_t count = r.d3d->GetAdapterModeCount( D3DADAPTER_DEFAULT, format );
		for ( uint32_t i = 0; i < count && r.modeCount < Q_MAX_DISPLAY_MODES; i++ ) {
			D3DDISPLAYMODE mode;
			const HRESULT  hr = r.d3d->EnumAdapterModes( D3DADAPTER_DEFAULT, format, i, &mode );
			if ( FAILED( hr ) ) {
				RasterizerError( 185, hr );
				continue;
			}
			if ( mode.Format != D3DFMT_R5G6B5 && mode.Format != D3DFMT_X8R8G8B8 ) {
				continue;
			}
			const int32_t index = Q_Rasterizer::FindDisplayMode( mode.Width, mode.Height );
			// Sizes missing from MODE_SIZES are dropped: 1920 x 1080, for example, finds no row
			// and is skipped.
			if ( index < 0 ) {
				continue;
			}
			const DisplayMode entry( index, (int32_t)mode.Format );
			// Here "supported" means already listed. The adapter reports a size once per refresh
			// rate, so 1024 x 768 at 60 and at 75 Hz gives two reports but one entry.
			if ( !Q_Rasterizer::IsDisplayModeSupported( entry ) ) {
				r.modes[r.modeCount++] = entry;
			}
		}
	}
	// An empty list is the failure signal: Init checks modeCount after this call and gives up.
	if ( r.modeCount == 0 ) {
		return;
	}
	const HRESULT hr = r.d3d->GetAdapterIdentifier( D3DADAPTER_DEFAULT, 0, &r.identifier );
	if ( FAILED( hr ) ) {
		RasterizerError( 187, hr );
		return;
	}
	for ( int d = 0; d < 2; d++ ) {
		for ( int i = 0; i < 4; i++ ) {
			// A depth format counts when the device can create such a surface and can also pair it
			// with a render target of the display format; either test alone is not enough.
			r.depthTable[d][i] =
				SUCCEEDED( r.d3d->CheckDeviceFormat( D3DADAPTER_DEFAULT, r.deviceType, DISPLAY_FORMATS[d],
													 D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, DEPTH_FORMATS[i] ) ) &&
				SUCCEEDED( r.d3d->CheckDepthStencilMatch( D3DADAPTER_DEFAULT, r.deviceType, DISPLAY_FORMATS[d],
														  DISPLAY_FORMATS[d], DEPTH_FORMATS[i] ) );
		}
	}
}

// Fills four answers per format for both display formats: plain texture, render-target texture,
// cube map and render-target cube map. It reads caps.DeviceType, which CreateDevice fills in, so
// it has to follow device creation.
void InitFormatSupport() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	for ( int d = 0; d < 2; d++ ) {
		for ( uint32_t row = 0; row < Q_FORMAT_ROWS; row++ ) {
			const D3DFORMAT	 f = (D3DFORMAT)FORMAT_ROWS[row];
			const D3DDEVTYPE type = r.caps.DeviceType;
			IDirect3D9		*d3d = r.d3d;
			r.formatTable[d][row][0] = SUCCEEDED( d3d->CheckDeviceFormat( 0, type, DISPLAY_FORMATS[d], 0, D3DRTYPE_TEXTURE, f ) );
			r.formatTable[d][row][1] = SUCCEEDED(
				d3d->CheckDeviceFormat( 0, type, DISPLAY_FORMATS[d], D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, f ) );
			r.formatTable[d][row][2] =
				SUCCEEDED( d3d->CheckDeviceFormat( 0, type, DISPLAY_FORMATS[d], 0, D3DRTYPE_CUBETEXTURE, f ) );
			r.formatTable[d][row][3] = SUCCEEDED(
				d3d->CheckDeviceFormat( 0, type, DISPLAY_FORMATS[d], D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, f ) );
		}
	}
}

// Takes the first usable entry in DEPTH_FORMATS order. If D16 and D32 are refused and D24X8 and
// D24S8 work, the result is D24X8. D16 is also the answer when no entry is usable.
int32_t ChooseDepthFormat( int32_t displayFormat ) {
	const int d = DisplayIndex( displayFormat );
	for ( int i = 0; i < 4; i++ ) {
		if ( g_Rasterizer->depthTable[d][i] ) {
			return DEPTH_FORMATS[i];
		}
	}
	return D3DFMT_D16;
}

void ReleaseDevice() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device != nullptr ) {
		r.device->Release();
		r.device = nullptr;
	}
}

// The device's texture-coordinate index of stage s is s after creation and after every reset.
void PrimeTexCoordIndexes() {
	for ( uint32_t s = 0; s < 8; s++ ) {
		g_Rasterizer->stageTexCoordIndex[s] = s;
	}
}

void CallRestoreCallback() {
	if ( g_Rasterizer->restoreCallback != nullptr ) {
		g_Rasterizer->restoreCallback( g_Rasterizer->restoreArgument );
	}
}

} // namespace

// Points at the file's single state object for the whole run. Kill resets the object in place, so
// the pointer stays valid between Kill and the next Init.
Q_RasterizerGlobals		*g_Rasterizer = &s_rasterizer;
Q_Rasterizer::PoolLimits g_RasterizerPoolLimits;

/*
================
Q_RasterizerSettings and friends
================
*/
Q_RasterizerSettings::Q_RasterizerSettings()
	: modeIndex( 3 ), displayFormat( D3DFMT_R5G6B5 ), depthFormat( D3DFMT_D16 ), windowed( true ), multisample( false ),
	  forceSoftware( false ), waitForVSync( true ), multithreaded( false ) {
}

DisplayMode::DisplayMode() : modeIndex( 3 ), displayFormat( D3DFMT_R5G6B5 ) {
}

namespace Q_Rasterizer {

/*
================
Q_Rasterizer::Init
================
*/
bool Init( const Q_RasterizerSettings &settings, win::HWND window ) {
	// A false return may come before or after the managers' start-up, and the reported error code
	// tells the device failures apart. The order below matters: mode list, device, format table,
	// managers, then default states, each step using what the earlier ones set up.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	r.lastError = -1;
	BuildSinCosTables(); // the projection uses the table sine; nothing when the engine built it
	r.d3d = Direct3DCreate9( D3D_SDK_VERSION );
	if ( r.d3d == nullptr ) {
		RasterizerError( 0, E_FAIL );
		return false;
	}
	// Mode -1 is what FindDisplayMode returns for an unknown size. Modes 0 and 1 take their size
	// from the window or desktop and are refused in full screen, which needs one of the listed
	// sizes.
	if ( settings.modeIndex == -1 || ( !settings.windowed && ( settings.modeIndex == 0 || settings.modeIndex == 1 ) ) ) {
		r.d3d->Release();
		r.d3d = nullptr;
		return false;
	}
	r.settings = settings;
	r.window = window;
	for ( auto &pan : r.texturePan ) {
		pan[0] = pan[1] = 0.0f;
	}
	InitDisplayModes();
	if ( r.modeCount == 0 ) {
		RasterizerError( 186, E_FAIL );
		return false;
	}
	if ( !CreateDevice() ) {
		return false;
	}
	InitFormatSupport();
	const PoolLimits &limits = g_RasterizerPoolLimits;
	// Extra swap chains are for windowed use, so a full-screen start gets an empty pool.
	Q_SwapChainManager::Init( r.settings.windowed ? limits.swapChains : 0 );
	Q_VertexBufferManager::Init( limits.vertexBuffers );
	Q_IndexBufferManager::Init( limits.indexBuffers );
	Q_VertexDeclarationManager::Init( limits.vertexDeclarations );
	Q_MaterialManager::Init( limits.materials, limits.sharedMaterials );
	Q_TextureManager::Init( limits.textures );
	Q_LightManager::Init( limits.lights, true );
	Q_VertexShaderManager::Init();
	Q_PixelShaderManager::Init();
	// From here on the calls write to the device or to the shadows of its state, so they come
	// after both the device and the managers exist.
	PrimeTexCoordIndexes();
	InitMatrices();
	SetDefaultRenderStates();
	SetDefaultFog();
	return true;
}

/*
================
Q_Rasterizer::Kill
================
*/
void Kill() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	Q_SwapChainManager::Kill();
	Q_VertexBufferManager::Kill();
	Q_IndexBufferManager::Kill();
	Q_VertexDeclarationManager::Kill();
	// Materials go before textures, because ending the material pools releases texture references
	// through the texture manager.
	Q_MaterialManager::Kill();
	Q_TextureManager::Kill();
	Q_LightManager::Kill();
	Q_VertexShaderManager::Kill();
	Q_PixelShaderManager::Kill();
	// Surfaces are released before the device that made them, and the device before the Direct3D
	// object. The null checks let this run after an Init that stopped part way.
	ReleaseBufferSurfaces();
	ReleaseDevice();
	if ( r.d3d != nullptr ) {
		r.d3d->Release();
	}
	// Clearing window, d3d and device is also what makes IsInitialized false again. The pool
	// limits live outside this object and survive.
	s_rasterizer = Q_RasterizerGlobals();
	// a frustum's assignment copies its planes only: rebuild it whole so no camera survives Kill
	std::destroy_at( &s_rasterizer.frustum );
	std::construct_at( &s_rasterizer.frustum );
}

/*
================
Q_Rasterizer::CreateDevice
================
*/
bool CreateDevice() {
	// Creates the device, or resets the existing one, from r.settings. The settings are corrected
	// on the way to what is really used, so later queries on format and mode read the outcome
	// rather than the request.
	Q_RasterizerGlobals	 &r = *g_Rasterizer;
	Q_RasterizerSettings &s = r.settings;
	// An unlisted full-screen mode is replaced by the first listed one instead of failing.
	if ( !s.windowed && !IsDisplayModeSupported( DisplayMode( s.modeIndex, s.displayFormat ) ) ) {
		const DisplayMode first = r.modeCount > 0 ? r.modes[0] : DisplayMode();
		s.modeIndex = first.modeIndex;
		s.displayFormat = first.displayFormat;
	}
	// a format outside the four depth formats counts as unsupported too
	const uint32_t depthIndex = GetDepthFormatIndex( (uint32_t)s.depthFormat );
	// GetDepthFormatIndex returns 0 for D16 and for unknown formats alike, so comparing the table
	// entry with the request tells the two apart.
	if ( DEPTH_FORMATS[depthIndex] != (D3DFORMAT)s.depthFormat ||
		 !r.depthTable[DisplayIndex( s.displayFormat )][depthIndex] ) {
		s.depthFormat = ChooseDepthFormat( s.displayFormat );
	}
	r.multisampleSupported = SUCCEEDED( r.d3d->CheckDeviceMultiSampleType(
		0, r.deviceType, (D3DFORMAT)s.displayFormat, s.windowed, D3DMULTISAMPLE_2_SAMPLES, nullptr ) );
	const HRESULT capsResult = r.d3d->GetDeviceCaps( 0, r.deviceType, &r.caps );
	if ( FAILED( capsResult ) ) {
		RasterizerError( 188, capsResult );
	}
	// Hardware is tried first, then the reference device, then a software device. forceSoftware
	// skips the hardware test, so it ends with one of the last two.
	if ( !s.forceSoftware &&
		 SUCCEEDED( r.d3d->CheckDeviceType( 0, D3DDEVTYPE_HAL, (D3DFORMAT)s.displayFormat, (D3DFORMAT)s.displayFormat,
											s.windowed ) ) ) {
		r.deviceType = D3DDEVTYPE_HAL;
	} else if ( SUCCEEDED( r.d3d->CheckDeviceType( 0, D3DDEVTYPE_REF, (D3DFORMAT)s.displayFormat,
												   (D3DFORMAT)s.displayFormat, s.windowed ) ) ) {
		r.deviceType = D3DDEVTYPE_REF;
	} else {
		r.deviceType = D3DDEVTYPE_SW;
	}
	const uint32_t tnl = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
	// Hardware vertex processing needs the whole set of three capability bits; with one of them
	// missing, the device gets software vertex processing.
	uint32_t	   behaviour = !s.forceSoftware && ( r.caps.DevCaps & tnl ) == tnl ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
	if ( s.multithreaded ) {
		behaviour |= D3DCREATE_MULTITHREADED;
	}
	uint32_t width = 0, height = 0;
	if ( s.windowed ) {
		if ( s.modeIndex == 0 ) {
			GetWindowClientSize( r.window, width, height );
		} else if ( s.modeIndex == 1 ) {
			width = (uint32_t)win::GetSystemMetrics( win::SM_CXSCREEN );
			height = (uint32_t)win::GetSystemMetrics( win::SM_CYSCREEN );
		} else {
			// a windowed device of a listed size takes that size
			GetDisplayModeSize( s.modeIndex, width, height );
		}
		// A windowed back buffer takes the desktop's format. Writing it back to the settings makes
		// GetColorDepth and the format queries follow the desktop: a request for R5G6B5 on an
		// X8R8G8B8 desktop then reports 32 bits.
		D3DDISPLAYMODE desktop;
		const HRESULT  hr = r.d3d->GetAdapterDisplayMode( 0, &desktop );
		if ( FAILED( hr ) ) {
			RasterizerError( 2, hr );
			return false;
		}
		r.backBufferFormat = desktop.Format;
		s.displayFormat = (int32_t)desktop.Format;
	} else {
		GetDisplayModeSize( s.modeIndex, width, height );
		r.backBufferFormat = (D3DFORMAT)s.displayFormat;
	}
	// A minimized window can have an empty client area, and width and height also stay 0 when no
	// size was found. Either way the attempt ends here, before Direct3D is given the size.
	if ( width == 0 || height == 0 ) {
		RasterizerError( 1, E_FAIL );
		return false;
	}
	D3DPRESENT_PARAMETERS pp = {};
	pp.BackBufferWidth = width;
	pp.BackBufferHeight = height;
	pp.BackBufferFormat = r.backBufferFormat;
	pp.BackBufferCount = 1;
	const bool multisample = s.multisample && r.multisampleSupported;
	pp.MultiSampleType = multisample ? D3DMULTISAMPLE_2_SAMPLES : D3DMULTISAMPLE_NONE;
	pp.MultiSampleQuality = multisample ? 2 : 0;
	pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
	pp.hDeviceWindow = r.window;
	pp.Windowed = s.windowed ? 1 : 0;
	// The device creates its own depth surface of this format; GetBufferSurfaces then fetches it
	// along with the colour buffers.
	pp.EnableAutoDepthStencil = 1;
	pp.AutoDepthStencilFormat = (D3DFORMAT)s.depthFormat;
	pp.Flags = 0;
	pp.FullScreen_RefreshRateInHz = 0;
	pp.PresentationInterval = s.waitForVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
	// With a live device this is a reset and the behaviour flags worked out above go unused, as
	// they can be given only at creation. Init arrives with no device and takes the other branch.
	if ( r.device != nullptr && r.window != nullptr && r.d3d != nullptr ) {
		const HRESULT hr = r.device->Reset( &pp );
		if ( FAILED( hr ) ) {
			RasterizerError( 189, hr );
			return false;
		}
	} else {
		const HRESULT hr = r.d3d->CreateDevice( 0, r.deviceType, r.window, behaviour, &pp, &r.device );
		if ( FAILED( hr ) ) {
			r.device = nullptr;
			RasterizerError( 3, hr );
			return false;
		}
	}
	// Direct3D 9 switches the x87 unit to single precision when it creates a device without
	// D3DCREATE_FPU_PRESERVE, which is not among the flags here, so the mode is set after the
	// device calls.
	SetFloatingPointMode();
	return GetBufferSurfaces();
}

/*
================
Q_Rasterizer::GetBufferSurfaces
================
*/
bool GetBufferSurfaces() {
	// Each successful get adds a reference that r holds until ReleaseBufferSurfaces. A failure
	// nulls its own pointer and leaves the surfaces fetched before it in r, where that function
	// still finds them.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	HRESULT				 hr = r.device->GetRenderTarget( 0, &r.frameBuffer );
	if ( FAILED( hr ) ) {
		r.frameBuffer = nullptr;
		RasterizerError( 4, hr );
		return false;
	}
	hr = r.device->GetBackBuffer( 0, 0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer );
	if ( FAILED( hr ) ) {
		r.backBuffer = nullptr;
		RasterizerError( 5, hr );
		return false;
	}
	hr = r.device->GetDepthStencilSurface( &r.depthSurface );
	if ( FAILED( hr ) ) {
		r.depthSurface = nullptr;
		RasterizerError( 6, hr );
		return false;
	}
	return true;
}

void ReleaseBufferSurfaces() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// The table holds the addresses of the fields, so releasing through it also nulls the
	// originals and a second call does nothing.
	const struct {
		IDirect3DSurface9 **surface;
		uint32_t			code;
	} surfaces[3] = { { &r.frameBuffer, 7 }, { &r.backBuffer, 8 }, { &r.depthSurface, 9 } };
	for ( const auto &s : surfaces ) {
		if ( *s.surface != nullptr ) {
			( *s.surface )->Release();
			*s.surface = nullptr;
		}
	}
	if ( r.targetSurface != nullptr ) {
		r.targetSurface->Release();
		r.targetSurface = nullptr;
	}
}

/*
================
Q_Rasterizer::ResetDevice
================
*/
void ResetDevice( const DisplayMode &mode ) {
	// Changes the mode of a running device. It works in three parts: let go of what blocks a
	// reset, reset through CreateDevice, then recreate the resources and write the kept states
	// again, since a reset returns the device to its defaults.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.window == nullptr || r.d3d == nullptr || r.device == nullptr ) {
		return;
	}
	// Direct3D 9 refuses to reset while default-pool resources or references to its back buffers
	// are still held, so a new kind of default-pool resource needs a release here and a matching
	// restore below.
	ReleaseBufferSurfaces();
	Q_SwapChainManager::ReleaseAll();
	Q_VertexBufferManager::ReleaseAll();
	Q_IndexBufferManager::ReleaseAll();
	Q_TextureManager::ReleaseDefaultPoolTextures();
	Q_LightManager::ReleaseDeviceLights();
	// The mode is stored first because CreateDevice takes no arguments and reads r.settings.
	r.settings.modeIndex = mode.modeIndex;
	r.settings.displayFormat = mode.displayFormat;
	CreateDevice();
	Q_SwapChainManager::RestoreAll();
	Q_VertexBufferManager::RestoreAll();
	Q_IndexBufferManager::RestoreAll();
	Q_TextureManager::RecreateDefaultPoolTextures();
	Q_LightManager::RestoreDeviceLights();
	// the reset device indexes stage s by set s again, holds identity texture transforms and none of
	// the materials' states
	PrimeTexCoordIndexes();
	// the reset device has no shaders: a kept slot number would never be set again
	Q_VertexShaderManager::ForgetCurrent();
	Q_PixelShaderManager::ForgetCurrent();
	for ( auto &pan : r.texturePan ) {
		pan[0] = pan[1] = 0.0f;
	}
	// The materials' shadow is marked unknown; otherwise values equal to the old ones would be
	// taken as already set and not sent to the reset device.
	Q_Material::ResetDeviceState();

	// Ambient colour and scale are copied before the defaults are written, as that call may
	// replace them, and are put back afterwards.
	const Q_Color ambient = r.ambientColor;
	const float	  scale = r.ambientScale;
	SetDefaultRenderStates();
	Q_Color previous;
	SetAmbientLightColor( ambient, previous );
	SetAmbientScale( scale );
	SetWorldMatrix( r.world );
	// The vectors are passed as copies, so the call cannot overwrite its own arguments if it
	// stores into r.
	const Q_Vector eye = r.eye, target = r.target, up = r.up;
	SetViewMatrix( eye, target, up );
	SetProjectionMatrix( r.projectionParams );
	// Position and depth range are kept from the old viewport, while the size is taken anew
	// because the mode may have changed.
	Q_Viewport viewport = r.viewport;
	GetRenderAreaSize( viewport.width, viewport.height );
	SetViewport( viewport );
	// The stencil clear value is held to 0..255: 300 becomes 255 and -5 becomes 0.
	r.clearStencil = r.clearStencil < 0 ? 0 : r.clearStencil > 255 ? 255 :
																	 r.clearStencil;
	// the kept integer reference is written as it is: a round trip through reference / 255 under
	// round-toward-zero would lower it by one at every reset
	const int32_t reference = r.alphaReference;
	// A negative value means no reference has been set, in which case nothing is sent. Otherwise
	// the field, the render-state shadow and the device are given the same number.
	r.alphaReference = -1;
	if ( reference >= 0 && r.device != nullptr ) {
		r.alphaReference = reference;
		r.renderStates[D3DRS_ALPHAREF] = (uint32_t)reference;
		const HRESULT hr = r.device->SetRenderState( D3DRS_ALPHAREF, (uint32_t)reference );
		if ( FAILED( hr ) ) {
			RasterizerError( 84, hr );
		}
	}
}

void RestoreLostDevice() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.window == nullptr || r.d3d == nullptr || r.device == nullptr ) {
		return;
	}
	// Resetting to the mode already in the settings runs the complete release and restore
	// sequence. The callback comes after it, when the managers' resources have been restored.
	ResetDevice( DisplayMode( r.settings.modeIndex, r.settings.displayFormat ) );
	CallRestoreCallback();
	if ( r.settings.windowed ) {
		// The viewport is fitted to the client area once more, after the callback, so in a window
		// it covers the current client size.
		Q_Viewport viewport = r.viewport;
		GetWindowClientSize( r.window, viewport.width, viewport.height );
		SetViewport( viewport );
	}
}

void SetRestoreCallback( RestoreCallback function, int32_t argument ) {
	g_Rasterizer->restoreCallback = function;
	g_Rasterizer->restoreArgument = argument;
}

// Shares the single slot of SetRestoreCallback: whichever of the two is called last replaces the
// other's function and argument.
void SetResetCallback( RestoreCallback function, int32_t argument ) {
	SetRestoreCallback( function, argument );
}

/*
================
Q_Rasterizer::PresentScene
================
*/
void PresentScene() {
	// Loss is handled across frames. A failing Present sets deviceLost, and later calls poll until
	// the device can be reset, restore it and present again.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device == nullptr ) {
		return;
	}
	if ( r.deviceLost ) {
		const HRESULT level = r.device->TestCooperativeLevel();
		// D3DERR_DEVICELOST means a reset cannot succeed yet, so the frame is skipped and the flag
		// stays set for the next call. D3DERR_DEVICENOTRESET means the reset may go ahead.
		if ( level != D3D_OK && level != D3DERR_DEVICENOTRESET ) {
			return;
		}
		RestoreLostDevice();
		r.deviceLost = false;
	}
	const HRESULT hr = r.device->Present( nullptr, nullptr, nullptr, nullptr );
	// Loss is an expected condition and sets the flag without reporting an error; other failures
	// are reported.
	if ( hr == D3DERR_DEVICELOST || hr == D3DERR_DEVICENOTRESET ) {
		r.deviceLost = true;
	} else if ( FAILED( hr ) ) {
		RasterizerError( 14, hr );
	}
}

void SetDeviceLost() {
	g_Rasterizer->deviceLost = true;
}

bool IsDeviceLost() {
	return g_Rasterizer->deviceLost;
}

void BeginScene() {
	if ( g_Rasterizer->device == nullptr ) {
		return;
	}
	const HRESULT hr = g_Rasterizer->device->BeginScene();
	if ( FAILED( hr ) ) {
		RasterizerError( 12, hr );
	}
}

void EndScene() {
	if ( g_Rasterizer->device == nullptr ) {
		return;
	}
	const HRESULT hr = g_Rasterizer->device->EndScene();
	if ( FAILED( hr ) ) {
		RasterizerError( 13, hr );
	}
}

/*
================
Q_Rasterizer::ClearBuffers
================
*/
void ClearBuffers( uint32_t flags ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device == nullptr ) {
		return;
	}
	// Direct3D fails the whole clear, colour and depth included, if stencil is requested without a
	// stencil buffer, so the flag is removed first. A stencil-only request then becomes 0 and is
	// dropped.
	if ( !HasStencilBuffer() ) {
		flags &= ~D3DCLEAR_STENCIL;
	}
	if ( flags == 0 ) {
		return;
	}
	const HRESULT hr = r.device->Clear( 0, nullptr, flags, r.clearColor.value, r.clearDepth, (uint32_t)r.clearStencil );
	if ( FAILED( hr ) ) {
		RasterizerError( 15, hr );
	}
}

void RestoreRenderTarget() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device == nullptr ) {
		return;
	}
	// This gives up our reference alone. The device holds its own on the bound target until the
	// call below replaces it.
	if ( r.targetSurface != nullptr ) {
		r.targetSurface->Release();
		r.targetSurface = nullptr;
	}
	const HRESULT hr = r.device->SetRenderTarget( 0, r.frameBuffer );
	if ( FAILED( hr ) ) {
		RasterizerError( 16, hr );
	}
	RestoreZBuffer();
}

/*
================
Q_Rasterizer::SetRenderTarget

Level 0 of a texture as render target 0; the surface is kept until the next target or RestoreRenderTarget.
================
*/
namespace {

// Takes over the caller's reference: on success it moves to r.targetSurface, on failure it is
// released here, so callers never release the surface themselves. Setting target 0 also resets the
// viewport to the whole surface, so a custom viewport has to be set again afterwards.
bool UseTargetSurface( IDirect3DSurface9 *surface, uint32_t code ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const HRESULT		 hr = r.device->SetRenderTarget( 0, surface );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
		surface->Release();
		return false;
	}
	r.targetSurface = surface;
	return true;
}

// The depth surface has to be at least as large as the target it is used with. With a 1024 x 768
// back buffer a 512 x 512 texture passes, but 1024 x 1024 fails on height. Needs a device.
bool FitsDepthBuffer( const Q_Texture &texture ) {
	const D3DPRESENT_PARAMETERS &pp = g_Rasterizer->device->GetPresentParameters();
	return texture.GetWidth() <= pp.BackBufferWidth && texture.GetHeight() <= pp.BackBufferHeight;
}

void ReleaseTargetSurface() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.targetSurface != nullptr ) {
		r.targetSurface->Release();
		r.targetSurface = nullptr;
	}
}

} // namespace

bool SetRenderTarget( HQTEXTURE handle ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	Q_Texture			*texture = Q_TextureManager::GetTextureObject( handle );
	// The device test comes first because FitsDepthBuffer reads through the device pointer. A
	// texture that has a depth surface is refused.
	if ( r.device == nullptr || texture == nullptr || texture->GetDepthSurface() != nullptr ||
		 !FitsDepthBuffer( *texture ) ) {
		return false;
	}
	// The previous target's reference is dropped before the new surface is obtained. If a later
	// step fails, the device still renders to its old target while r.targetSurface is null.
	ReleaseTargetSurface();
	IDirect3DTexture9 *t = texture->GetBindTexture();
	if ( t == nullptr ) {
		return false;
	}
	IDirect3DSurface9 *surface = nullptr;
	const HRESULT	   hr = t->GetSurfaceLevel( 0, &surface );
	if ( FAILED( hr ) ) {
		RasterizerError( 19, hr );
		return false;
	}
	return UseTargetSurface( surface, 20 );
}

// Follows the same path as SetRenderTarget, with level 0 of one cube face as the surface and its
// own error codes.
bool SetRenderTargetCubeMapSide( HQTEXTURE handle, Q_CUBE_MAP_SIDE side ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	Q_Texture			*texture = Q_TextureManager::GetTextureObject( handle );
	if ( r.device == nullptr || texture == nullptr || !FitsDepthBuffer( *texture ) ) {
		return false;
	}
	ReleaseTargetSurface();
	IDirect3DCubeTexture9 *cube = texture->GetCubeTexture();
	if ( cube == nullptr ) {
		return false;
	}
	IDirect3DSurface9 *surface = nullptr;
	const HRESULT	   hr = cube->GetCubeMapSurface( (uint32_t)side, 0, &surface );
	if ( FAILED( hr ) ) {
		RasterizerError( 21, hr );
		return false;
	}
	return UseTargetSurface( surface, 22 );
}

// Binds the depth surface fetched when the device was created or reset. RestoreRenderTarget ends
// with this call, so colour and depth return together.
void RestoreZBuffer() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device == nullptr ) {
		return;
	}
	const HRESULT hr = r.device->SetDepthStencilSurface( r.depthSurface );
	if ( FAILED( hr ) ) {
		RasterizerError( 17, hr );
	}
}

/*
================
Q_Rasterizer::SaveScreenshot

Copies the frame buffer into a system-memory image of the render area and writes it as a TGA file.
================
*/
bool SaveScreenshot( const Q_String &fileName ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.device == nullptr || r.frameBuffer == nullptr ) {
		return false;
	}
	uint32_t width = 0, height = 0;
	GetRenderAreaSize( width, height );
	// The image uses the back buffer's own format, so the copy needs no format conversion. It
	// lives for this call only and is released whether or not the file was written.
	HQTEXTURE  handle = Q_TextureManager::CreateDynamicTexture( width, height, (uint32_t)r.backBufferFormat, false );
	Q_Texture *texture = Q_TextureManager::GetTextureObject( handle );
	if ( texture == nullptr ) {
		return false;
	}
	texture->CopyFrameBuffer();
	texture->UpdateDynamic();
	const bool written = texture->SaveTga( fileName );
	Q_TextureManager::ReleaseTexture( handle );
	return written;
}

// Finds the lowest unused number, so gaps are filled: with 0000, 0001 and 0003 on disk the result
// is Screenshot0002.tga. The file is not created, so a second call before saving returns the same
// name. False means the folder could not be made or all 10000 names are taken.
bool FindFreeScreenshotName( Q_String &out ) {
	Q_String folder;
	folder.AssignNarrow( "Screenshots" );
	if ( !IsDirectory( folder ) && !CreateDirectories( folder ) ) {
		return false;
	}
	for ( int i = 0; i <= 9999; i++ ) {
		char name[64];
		std::snprintf( name, sizeof( name ), "Screenshots\\Screenshot%04d.tga", i );
		out.AssignNarrow( name );
		if ( !FileExists( out ) ) {
			return true;
		}
	}
	return false;
}

IDirect3DDevice9 *GetDevice() {
	return g_Rasterizer->device;
}

bool IsInitialized() {
	// All three pointers are needed. Kill clears them together, and ReleaseSharedMaterial relies
	// on this test to do nothing once the device is gone.
	return g_Rasterizer->window != nullptr && g_Rasterizer->d3d != nullptr && g_Rasterizer->device != nullptr;
}

bool IsInitialised() {
	return IsInitialized();
}

bool IsWindowed() {
	return g_Rasterizer->settings.windowed;
}

bool IsFullScreen() {
	return !g_Rasterizer->settings.windowed;
}

void GetDisplayMode( DisplayMode &mode ) {
	// Before Init the caller's value is left untouched.
	if ( IsInitialized() ) {
		mode = DisplayMode( g_Rasterizer->settings.modeIndex, g_Rasterizer->settings.displayFormat );
	}
}

int32_t GetColorDepth() {
	const int32_t format = g_Rasterizer->settings.displayFormat;
	// Counts bits per pixel of the display format, with 0 for a format other than the two display
	// formats.
	return format == D3DFMT_R5G6B5 ? 16 : format == D3DFMT_X8R8G8B8 ? 32 :
																	  0;
}

int32_t GetDepth() {
	return GetColorDepth();
}

void GetRenderAreaSize( uint32_t &width, uint32_t &height ) {
	const Q_RasterizerGlobals &r = *g_Rasterizer;
	// In a window the area is the current client rectangle, whatever the mode number; in full
	// screen it is the listed size.
	if ( r.settings.windowed ) {
		GetWindowClientSize( r.window, width, height );
	} else {
		GetDisplayModeSize( r.settings.modeIndex, width, height );
	}
}

bool GetWindowClientSize( win::HWND window, uint32_t &width, uint32_t &height ) {
	// In full screen the outputs are not written, so callers should set them beforehand.
	if ( !g_Rasterizer->settings.windowed ) {
		return false;
	}
	win::RECT rect = {};
	win::GetClientRect( window, &rect );
	width = (uint32_t)( rect.right - rect.left );
	height = (uint32_t)( rect.bottom - rect.top );
	return true;
}

/*
================
Q_Rasterizer::GetDisplayModeSize
================
*/
void GetDisplayModeSize( int32_t mode, uint32_t &width, uint32_t &height ) {
	if ( mode == 0 || mode == 1 ) {
		// Modes 0 and 1 have no size in full screen and leave the outputs as they came in.
		// CreateDevice starts them at 0 for this reason and treats 0 as an error.
		if ( !g_Rasterizer->settings.windowed ) {
			return;
		}
		if ( mode == 0 ) {
			GetWindowClientSize( g_Rasterizer->window, width, height );
		} else {
			width = (uint32_t)win::GetSystemMetrics( win::SM_CXSCREEN );
			height = (uint32_t)win::GetSystemMetrics( win::SM_CYSCREEN );
		}
		return;
	}
	if ( mode < 2 || mode > 9 ) {
		width = 0;
		height = 0;
		return;
	}
	width = MODE_SIZES[mode][0];
	height = MODE_SIZES[mode][1];
}

int32_t FindDisplayMode( uint32_t width, uint32_t height ) {
	// The search starts at 2 so that a size of 0 x 0 does not match the placeholder rows. For
	// example, 1280 x 1024 returns 7, and a size not listed returns -1.
	for ( int32_t mode = 2; mode <= 9; mode++ ) {
		if ( MODE_SIZES[mode][0] == width && MODE_SIZES[mode][1] == height ) {
			return mode;
		}
	}
	return -1;
}

void GetDisplayModeFromSize( uint32_t width, uint32_t height, int32_t &mode ) {
	mode = FindDisplayMode( width, height );
}

uint32_t GetDisplayModeCount() {
	return g_Rasterizer->modeCount;
}

void GetSupportedDisplayMode( uint32_t i, DisplayMode &mode ) {
	// An index past the end leaves mode unchanged, so callers should loop up to
	// GetDisplayModeCount.
	if ( i < g_Rasterizer->modeCount ) {
		mode = g_Rasterizer->modes[i];
	}
}

// Searches the list built by InitDisplayModes, so the answer is false for every mode before Init.
// While that list is being built the same search keeps duplicates out.
bool IsDisplayModeSupported( const DisplayMode &mode ) {
	for ( uint32_t i = 0; i < g_Rasterizer->modeCount; i++ ) {
		if ( g_Rasterizer->modes[i] == mode ) {
			return true;
		}
	}
	return false;
}

void GetAdapterDescription( Q_String &out ) {
	out.AssignNarrow( g_Rasterizer->identifier.Description );
}

void GetAdapterDriver( Q_String &out ) {
	out.AssignNarrow( g_Rasterizer->identifier.Driver );
}

void GetDriverName( Q_String &out ) {
	GetAdapterDriver( out );
}

void GetDriverVersion( Q_String &out ) {
	// The version packs four 16-bit parts, highest first: 0x0006000E000A1B58 prints as
	// 6.14.10.7000.
	const uint64_t v = g_Rasterizer->identifier.DriverVersion;
	char		   text[64];
	std::snprintf( text, sizeof( text ), "%d.%d.%d.%d", (int)( ( v >> 48 ) & 0xFFFF ), (int)( ( v >> 32 ) & 0xFFFF ),
				   (int)( ( v >> 16 ) & 0xFFFF ), (int)( v & 0xFFFF ) );
	out.AssignNarrow( text );
}

bool HasStencilBuffer() {
	// Of the four depth formats used here D24S8 alone has stencil bits. The setting is read after
	// CreateDevice may have replaced it, so this describes the buffer in use.
	return g_Rasterizer->settings.depthFormat == D3DFMT_D24S8;
}

uint32_t GetD3DFormat( uint32_t row ) {
	return row < Q_FORMAT_ROWS ? FORMAT_ROWS[row] : D3DFMT_UNKNOWN;
}

uint32_t GetTextureFormatIndex( uint32_t format ) {
	for ( uint32_t row = 0; row < Q_FORMAT_ROWS; row++ ) {
		if ( FORMAT_ROWS[row] == format ) {
			return row;
		}
	}
	// A format that is not listed gives row 0, the same as D3DFMT_R8G8B8.
	return 0;
}

uint32_t GetDepthFormatIndex( uint32_t depthFormat ) {
	switch ( depthFormat ) {
		case D3DFMT_D32: return 1;
		case D3DFMT_D24X8: return 2;
		case D3DFMT_D24S8: return 3;
		// D16 and every format not named above share 0, so a caller that must tell them apart
		// compares with DEPTH_FORMATS, as CreateDevice does.
		default: return 0;
	}
}

bool IsTextureFormatSupported( uint32_t format ) {
	// The answer depends on the current display format, which picks one of the two table halves;
	// the last index picks the kind of use, 0 being a plain texture.
	return g_Rasterizer->formatTable[DisplayIndex( g_Rasterizer->settings.displayFormat )][GetTextureFormatIndex( format )][0];
}

bool IsRenderTargetFormatSupported( uint32_t format ) {
	return g_Rasterizer->formatTable[DisplayIndex( g_Rasterizer->settings.displayFormat )][GetTextureFormatIndex( format )][1];
}

bool IsCubeMapFormatSupported( uint32_t format ) {
	return g_Rasterizer->formatTable[DisplayIndex( g_Rasterizer->settings.displayFormat )][GetTextureFormatIndex( format )][2];
}

bool SupportsCubeMaps() {
	return ( g_Rasterizer->caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP ) != 0;
}

bool SupportsTempStageArgument() {
	return ( g_Rasterizer->caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP ) != 0;
}

uint32_t GetMaxTextureBlendStages() {
	return g_Rasterizer->caps.MaxTextureBlendStages;
}

uint32_t GetMaxSimultaneousTextures() {
	return g_Rasterizer->caps.MaxSimultaneousTextures;
}

bool SupportsVertexShaderVersion( float v ) {
	// Shader versions are packed with the major number above the minor, so integer comparison
	// orders them: 2.0 ends in 0x0200 and exceeds 1.1, which ends in 0x0101. The argument is
	// matched exactly against the listed values, and others, such as 0, return true.
	const uint32_t have = g_Rasterizer->caps.VertexShaderVersion;
	if ( v == 1.1f ) return have >= D3DVS_VERSION( 1, 1 );
	if ( v == 2.0f ) return have >= D3DVS_VERSION( 2, 0 );
	if ( v == 3.0f ) return have >= D3DVS_VERSION( 3, 0 );
	return true;
}

bool SupportsPixelShaderVersion( float v ) {
	const uint32_t have = g_Rasterizer->caps.PixelShaderVersion;
	if ( v == 1.1f ) return have >= D3DPS_VERSION( 1, 1 );
	if ( v == 1.2f ) return have >= D3DPS_VERSION( 1, 2 );
	if ( v == 1.3f ) return have >= D3DPS_VERSION( 1, 3 );
	if ( v == 1.4f ) return have >= D3DPS_VERSION( 1, 4 );
	if ( v == 2.0f ) return have >= D3DPS_VERSION( 2, 0 );
	if ( v == 3.0f ) return have >= D3DPS_VERSION( 3, 0 );
	return true;
}

void SetGammaRamp( const D3DGAMMARAMP &ramp, bool calibrate ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// Without the full-screen gamma capability the request is silently ignored. Calibration is a
	// separate capability, and lacking it the ramp is still set, uncalibrated.
	if ( r.device == nullptr || ( r.caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA ) == 0 ) {
		return;
	}
	if ( ( r.caps.Caps2 & D3DCAPS2_CANCALIBRATEGAMMA ) == 0 ) {
		calibrate = false;
	}
	const D3DGAMMARAMP copy = ramp;
	r.device->SetGammaRamp( 0, calibrate ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION, &copy );
}

void SetPoolLimits( const PoolLimits &limits ) {
	// Init reads the limits when it sizes the pools, so a change takes effect at the next Init and
	// leaves running pools alone.
	g_RasterizerPoolLimits = limits;
}

const PoolLimits &GetPoolLimits() {
	return g_RasterizerPoolLimits;
}

int32_t GetLastReportedError() {
	// Init sets this to -1 before its first step, so an old code does not carry over into a new
	// start.
	return g_Rasterizer->lastError;
}

uint32_t GetTriangleCount() {
	return g_Rasterizer->triangleCount;
}

} // namespace Q_Rasterizer
