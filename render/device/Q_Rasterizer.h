#ifndef QZ_RENDER_DEVICE_Q_RASTERIZER_H
#define QZ_RENDER_DEVICE_Q_RASTERIZER_H

#include <cstdint>

#include "render/device/Q_RasterizerTypes.h"
#include "platform/win/WindowTypes.h"

class Q_String;
class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;

// A face of a cube map, as the device numbers them.
enum Q_CUBE_MAP_SIDE : uint32_t {
	Q_CUBE_MAP_POSITIVE_X = 0,
	Q_CUBE_MAP_NEGATIVE_X,
	Q_CUBE_MAP_POSITIVE_Y,
	Q_CUBE_MAP_NEGATIVE_Y,
	Q_CUBE_MAP_POSITIVE_Z,
	Q_CUBE_MAP_NEGATIVE_Z,
};

namespace gfx {
class IDirect3DDevice9;
struct D3DGAMMARAMP;
} // namespace gfx

/*
===============================================================================

	Q_Rasterizer: the device and the frame

	The engine's one drawing layer, kept as global state with free operations.
	Init creates the graphics object and the device for the window from the
	settings, lists the display modes the adapter offers for the table below,
	reads the format support and builds the resource pools; Kill undoes it.

	Display modes: 0 the window's client area, 1 the desktop (both windowed
	only), 2 640 x 480, 3 800 x 600, 4 1024 x 768, 5 1152 x 864, 6 1280 x 960,
	7 1280 x 1024, 8 1600 x 900, 9 1600 x 1200.

	A present that meets a lost device sets the device-lost flag; every later
	PresentScene polls the device and presents nothing until it can be reset,
	then resets it, restores the pooled resources and the render state and
	calls the restore callback, which refills the buffers.

	Every failed device call is shown by ReportError in the "Q_Rasterizer Error"
	box and the operation goes on as its contract says.

===============================================================================
*/

namespace Q_Rasterizer {

typedef void ( *RestoreCallback )( int32_t argument );

// Creates the device for the window; false (and no message) for mode -1 or modes 0 and 1 in full screen.
bool Init( const Q_RasterizerSettings &settings, win::HWND window );
// Destroys the pools, the device and the graphics object.
void Kill();
// Creates the device, or resets the existing one, from the current settings.
bool CreateDevice();
// Resets the device for a display mode and restores the pooled resources and the render state.
void ResetDevice( const DisplayMode &mode );
// Resets with the current mode, then calls the restore callback.
void RestoreLostDevice();
// The function the rasterizer calls with its argument after a lost device was reset.
void SetRestoreCallback( RestoreCallback function, int32_t argument );
void SetResetCallback( RestoreCallback function, int32_t argument ); // the same

void BeginScene();
void EndScene();
// Presents the back buffer; handles a lost device as described above.
void PresentScene();
// Clears target (1), depth (2) and stencil (4, dropped without a stencil buffer) with the clear values.
void ClearBuffers( uint32_t flags );
// Sets the device-lost flag (a swap chain's present found the device lost).
void SetDeviceLost();
bool IsDeviceLost();

bool GetBufferSurfaces();
void ReleaseBufferSurfaces();
// Level 0 of a texture (the video-memory copy of a dynamic one) as render target 0; false for a null
// handle, a depth surface, a texture without a 2D texture or larger than the back buffer.
bool SetRenderTarget( HQTEXTURE texture );
// Level 0 of one face of a cube map (the cube-face number 0 to 5) as render target 0.
bool SetRenderTargetCubeMapSide( HQTEXTURE texture, Q_CUBE_MAP_SIDE side );
// Makes the frame buffer render target 0 again, then RestoreZBuffer.
void RestoreRenderTarget();
// Makes the device's own depth-stencil surface current.
void RestoreZBuffer();
// Writes the frame buffer as a TGA file of the render area's size; false when it cannot.
bool SaveScreenshot( const Q_String &fileName );
// The first free name "Screenshots\Screenshot%04d.tga" (0 to 9999), creating the folder when needed;
// false when the folder cannot be made or every name is taken.
bool FindFreeScreenshotName( Q_String &out );

gfx::IDirect3DDevice9 *GetDevice();
// Window, graphics object and device all exist.
bool				   IsInitialized();
bool				   IsInitialised();
bool				   IsWindowed();
bool				   IsFullScreen();
// The current mode; the output is untouched when not initialised.
void				   GetDisplayMode( DisplayMode &mode );
// 16 for display format 23, 32 for 22, else 0.
int32_t				   GetColorDepth();
int32_t				   GetDepth();
// Full screen: the current mode's size; windowed: the window's client area.
void				   GetRenderAreaSize( uint32_t &width, uint32_t &height );
// False without writing when full screen; otherwise the window's client size.
bool				   GetWindowClientSize( win::HWND window, uint32_t &width, uint32_t &height );
// The size of a table mode (0 x 0 for other indices; modes 0 and 1 write nothing when full screen).
void				   GetDisplayModeSize( int32_t mode, uint32_t &width, uint32_t &height );
// The table mode 2 to 9 of a size, -1 for any other size.
int32_t				   FindDisplayMode( uint32_t width, uint32_t height );
void				   GetDisplayModeFromSize( uint32_t width, uint32_t height, int32_t &mode );
uint32_t			   GetDisplayModeCount();
// Entry i of the supported list; nothing written when i is out of range.
void				   GetSupportedDisplayMode( uint32_t i, DisplayMode &mode );
bool				   IsDisplayModeSupported( const DisplayMode &mode );

void GetAdapterDescription( Q_String &out );
void GetAdapterDriver( Q_String &out );
void GetDriverName( Q_String &out );
// "%d.%d.%d.%d" from the four 16-bit parts, most significant first.
void GetDriverVersion( Q_String &out );

// True only for depth format 75 (D24S8).
bool	 HasStencilBuffer();
// The Direct3D format of a format-table row (0 beyond 28) and the inverse (0 for a format not listed).
uint32_t GetD3DFormat( uint32_t row );
uint32_t GetTextureFormatIndex( uint32_t format );
// 71 -> 1, 77 -> 2, 75 -> 3, anything else 0.
uint32_t GetDepthFormatIndex( uint32_t depthFormat );
bool	 IsTextureFormatSupported( uint32_t format );
bool	 IsRenderTargetFormatSupported( uint32_t format ); // as a 2D render-target texture
bool	 IsCubeMapFormatSupported( uint32_t format );
bool	 SupportsCubeMaps();
bool	 SupportsTempStageArgument();
uint32_t GetMaxTextureBlendStages();
uint32_t GetMaxSimultaneousTextures();
bool	 SupportsVertexShaderVersion( float version );
bool	 SupportsPixelShaderVersion( float version );
void	 SetGammaRamp( const gfx::D3DGAMMARAMP &ramp, bool calibrate );

// Sizes of the resource pools that Init builds; set before Init.
struct PoolLimits {
	uint32_t materials = 2048;
	uint32_t sharedMaterials = 512;
	uint32_t lights = 256;
	uint32_t textures = 2048;
	uint32_t vertexBuffers = 8192;
	uint32_t indexBuffers = 2048;
	uint32_t vertexDeclarations = 64;
	uint32_t swapChains = 512;
};
void			  SetPoolLimits( const PoolLimits &limits );
const PoolLimits &GetPoolLimits();

// Shows the code's text with the description of the device result in the "Q_Rasterizer Error" box.
void	 ReportError( uint32_t code, int32_t result );
// The code of the last report since Init (-1 when none), for diagnostics.
int32_t	 GetLastReportedError();
// The number of triangles drawn since Init.
uint32_t GetTriangleCount();

} // namespace Q_Rasterizer

#endif
