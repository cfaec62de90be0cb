#ifndef PLATFORM_GFX_DEVICE_H
#define PLATFORM_GFX_DEVICE_H

#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Resources.h"

/*
===============================================================================

	The device: frame, render targets, render states, transforms, viewport,
	buffers, textures, texture stages and samplers, vertex formats and
	declarations, draws and read-back.

	The device keeps the whole pipeline state and hands clears, draws and
	presents to its backend. A lost device (DebugLoseDevice, or the backend
	losing its context) answers Present with the device-lost result and
	TestCooperativeLevel with device-lost until it may be reset, then with
	device-not-reset; meanwhile drawing calls succeed and do nothing. Reset
	needs every default-pool resource released first and puts every state back
	to its default.

===============================================================================
*/

namespace gfx {

class Backend;
class Recorder;

struct StreamSource {
	IDirect3DVertexBuffer9 *buffer;
	uint32_t				offset;
	uint32_t				stride;
};

const uint32_t MAX_VERTEX_SHADER_CONSTANTS = 256; // float registers of the vertex shaders
const uint32_t MAX_PIXEL_SHADER_CONSTANTS = 32;	  // float registers of the pixel shaders
const uint32_t MAX_LIGHT_INDICES = 32;			  // light indices the device keeps (SetLight beyond fails)
const uint32_t MAX_ACTIVE_LIGHTS = 8;			  // lights enabled at once

// The pipeline state a backend draws with.
struct DeviceState {
	uint32_t					 renderStates[D3DRS_COUNT];
	D3DMATRIX					 world;
	D3DMATRIX					 view;
	D3DMATRIX					 projection;
	D3DMATRIX					 texture[8];
	D3DVIEWPORT9				 viewport;
	IDirect3DSurface9			*renderTarget;
	IDirect3DSurface9			*depthStencil;
	StreamSource				 streams[16];
	IDirect3DIndexBuffer9		*indices;
	uint32_t					 fvf;
	IDirect3DVertexDeclaration9 *declaration;
	D3DMATERIAL9				 material;
	D3DLIGHT9					 lights[MAX_LIGHT_INDICES];
	bool						 lightSet[MAX_LIGHT_INDICES]; // SetLight was called for the index
	bool						 lightEnabled[MAX_LIGHT_INDICES];
	uint64_t					 lightingVersion; // grows with every change of material, lights, ambient, fog values or view
	IDirect3DBaseTexture9		*textures[MAX_SAMPLERS];
	uint32_t					 stageStates[MAX_TEXTURE_STAGES][D3DTSS_COUNT];
	uint32_t					 samplerStates[MAX_SAMPLERS][D3DSAMP_COUNT];
	IDirect3DVertexShader9		*vertexShader; // null: fixed-function vertices
	IDirect3DPixelShader9		*pixelShader;  // null: the texture stages
	float						 vertexConstants[MAX_VERTEX_SHADER_CONSTANTS][4];
	float						 pixelConstants[MAX_PIXEL_SHADER_CONSTANTS][4];
	uint64_t					 constantsVersion; // grows with every constant write
};

struct DrawCall {
	D3DPRIMITIVETYPE type;
	uint32_t		 primitiveCount;
	bool			 indexed;
	uint32_t		 startVertex; // non-indexed
	int32_t			 baseVertex;  // indexed
	uint32_t		 minIndex;
	uint32_t		 vertexCount;
	uint32_t		 startIndex;
	uint32_t		 lowestIndex; // indexed: the smallest and largest index the draw reads
	uint32_t		 highestIndex;
};

class IDirect3DDevice9 {
public:
	uint32_t AddRef();
	// Frees the device at the last reference; resources still held can only be released.
	uint32_t Release();

	// D3D_OK, or the device-lost / device-not-reset result while lost.
	HRESULT TestCooperativeLevel();
	// Re-creates the back buffer and depth surface from the parameters; every state to its default.
	HRESULT Reset( D3DPRESENT_PARAMETERS *params );
	// Shows the back buffer (rectangles, window override and dirty region are not supported: null only).
	HRESULT Present( const RECT *source, const RECT *dest, HWND window, const void *dirtyRegion );
	HRESULT GetDeviceCaps( D3DCAPS9 *caps ) const;

	HRESULT BeginScene();
	HRESULT EndScene();
	// Clears the rectangles (none: the viewport) of the current targets.
	HRESULT Clear( uint32_t count, const D3DRECT *rects, uint32_t flags, D3DCOLOR color, float z,
				   uint32_t stencil );

	// The surfaces hand out one reference each.
	HRESULT GetRenderTarget( uint32_t index, IDirect3DSurface9 **surface );
	HRESULT GetBackBuffer( uint32_t chain, uint32_t index, D3DBACKBUFFER_TYPE type,
						   IDirect3DSurface9 **surface );
	HRESULT GetDepthStencilSurface( IDirect3DSurface9 **surface );
	// Render target 0 only; the viewport becomes the whole target.
	HRESULT SetRenderTarget( uint32_t index, IDirect3DSurface9 *surface );
	HRESULT SetDepthStencilSurface( IDirect3DSurface9 *surface );
	HRESULT CreateRenderTarget( uint32_t width, uint32_t height, D3DFORMAT format,
								D3DMULTISAMPLE_TYPE samples, uint32_t quality, int32_t lockable,
								IDirect3DSurface9 **surface, void *shared );
	HRESULT CreateDepthStencilSurface( uint32_t width, uint32_t height, D3DFORMAT format,
									   D3DMULTISAMPLE_TYPE samples, uint32_t quality,
									   int32_t discard, IDirect3DSurface9 **surface,
									   void *shared );
	// A system-memory surface (X8R8G8B8, A8R8G8B8, R5G6B5 or X1R5G5B5) for read-back.
	HRESULT CreateOffscreenPlainSurface( uint32_t width, uint32_t height, D3DFORMAT format,
										 D3DPOOL pool, IDirect3DSurface9 **surface, void *shared );
	// Copies a render target into a system-memory surface of the same size, converting the format.
	HRESULT GetRenderTargetData( IDirect3DSurface9 *renderTarget, IDirect3DSurface9 *dest );

	HRESULT SetRenderState( D3DRENDERSTATETYPE state, uint32_t value );
	HRESULT GetRenderState( D3DRENDERSTATETYPE state, uint32_t *value ) const;
	HRESULT SetTransform( D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix );
	HRESULT GetTransform( D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix ) const;
	HRESULT SetViewport( const D3DVIEWPORT9 *viewport );
	HRESULT GetViewport( D3DVIEWPORT9 *viewport ) const;
	HRESULT SetMaterial( const D3DMATERIAL9 *material );
	HRESULT GetMaterial( D3DMATERIAL9 *material ) const;
	// Index below MAX_LIGHT_INDICES; a point or spot light needs a range of 0 or more.
	HRESULT SetLight( uint32_t index, const D3DLIGHT9 *light );
	// Fails for an index never set.
	HRESULT GetLight( uint32_t index, D3DLIGHT9 *light ) const;
	// Enabling an index never set gives it the default light (white, directional along +z); at most
	// MAX_ACTIVE_LIGHTS are enabled at once, a further one fails with invalid call.
	HRESULT LightEnable( uint32_t index, int32_t enable );
	HRESULT GetLightEnable( uint32_t index, int32_t *enable ) const;
	HRESULT SetGammaRamp( uint32_t chain, uint32_t flags, const D3DGAMMARAMP *ramp );

	HRESULT CreateVertexBuffer( uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
								IDirect3DVertexBuffer9 **buffer, void *shared );
	HRESULT CreateIndexBuffer( uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
							   IDirect3DIndexBuffer9 **buffer, void *shared );
	// Elements up to the end marker (at most 64).
	HRESULT CreateVertexDeclaration( const D3DVERTEXELEMENT9	  *elements,
									 IDirect3DVertexDeclaration9 **declaration );
	HRESULT CreateAdditionalSwapChain( D3DPRESENT_PARAMETERS *params,
									   IDirect3DSwapChain9	**chain );

	// levels 0 makes the full chain; more levels than the full chain fail. Formats the adapter offers
	// (CheckDeviceFormat); render-target textures in the default pool with one of the render-target formats.
	HRESULT CreateTexture( uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
						   D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9 **texture,
						   void *shared );
	HRESULT CreateCubeTexture( uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
							   D3DPOOL pool, IDirect3DCubeTexture9 **texture, void *shared );
	// Copies a system-memory texture into a default-pool texture of the same format and size (levels of both).
	HRESULT UpdateTexture( IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest );
	// Samplers 0 to 15 (the fixed-function stages read 0 to 7); null unbinds.
	HRESULT SetTexture( uint32_t sampler, IDirect3DBaseTexture9 *texture );
	HRESULT GetTexture( uint32_t sampler, IDirect3DBaseTexture9 **texture ) const;
	HRESULT SetTextureStageState( uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value );
	HRESULT GetTextureStageState( uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
								  uint32_t *value ) const;
	HRESULT SetSamplerState( uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value );
	HRESULT GetSamplerState( uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t *value ) const;
	// Whether textures of the format can be made (the adapter's answer, kept at creation).
	bool	IsTextureFormatAvailable( D3DFORMAT format, uint32_t usage, bool cube ) const;

	HRESULT SetStreamSource( uint32_t stream, IDirect3DVertexBuffer9 *buffer, uint32_t offset,
							 uint32_t stride );
	HRESULT SetIndices( IDirect3DIndexBuffer9 *buffer );
	// Selects fixed-function input by FVF code (forgets the declaration).
	HRESULT SetFVF( uint32_t fvf );
	// Selects input by declaration (forgets the FVF code).
	HRESULT SetVertexDeclaration( IDirect3DVertexDeclaration9 *declaration );
	// A shader of the program text; fails (invalid call) when the device's shader version is below the
	// program's or the backend cannot compile it.
	HRESULT CreateVertexShader( const ShaderSource *source, IDirect3DVertexShader9 **shader );
	HRESULT CreatePixelShader( const ShaderSource *source, IDirect3DPixelShader9 **shader );
	// Null returns to fixed-function vertices / the texture stages.
	HRESULT SetVertexShader( IDirect3DVertexShader9 *shader );
	HRESULT SetPixelShader( IDirect3DPixelShader9 *shader );
	// count registers of four floats from first on; a range past the last register fails.
	HRESULT SetVertexShaderConstantF( uint32_t first, const float *data, uint32_t count );
	HRESULT SetPixelShaderConstantF( uint32_t first, const float *data, uint32_t count );
	HRESULT DrawPrimitive( D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount );
	HRESULT DrawIndexedPrimitive( D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
								  uint32_t vertexCount, uint32_t startIndex,
								  uint32_t primitiveCount );

	// Test hook: the device is lost now; TestCooperativeLevel answers device-lost polls times first.
	void						 DebugLoseDevice( uint32_t polls );
	bool						 IsLost() const { return lost; }
	// The call record of a recording device; null for other backends.
	Recorder					*GetRecorder() const { return recorder.get(); }
	const DeviceState			&GetState() const { return state; }
	const D3DPRESENT_PARAMETERS &GetPresentParameters() const { return params; }
	HWND						 GetWindow() const { return params.hDeviceWindow; }

private:
	friend class IDirect3D9;
	friend class Resource;
	friend class IDirect3DSwapChain9;
	friend class IDirect3DBaseTexture9;

	IDirect3DDevice9( std::unique_ptr<Backend> backend, std::unique_ptr<Recorder> recorder,
					  const D3DCAPS9 &caps, bool blockFormats );
	~IDirect3DDevice9();

	HRESULT Open( const D3DPRESENT_PARAMETERS &params );
	void	CreateImplicitSurfaces();
	void	FreeImplicitSurfaces();
	void	SetDefaultState();
	void	UnbindAll();
	void	Track( Resource *resource );
	void	Untrack( Resource *resource ); // from Resource::Release at 0
	HRESULT PresentChain( IDirect3DSwapChain9 *chain );
	bool	TargetHasStencil() const;
	HRESULT Check( int op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0 );

	std::unique_ptr<Backend>  backend;
	std::unique_ptr<Recorder> recorder;
	D3DCAPS9				  caps;
	bool					  blockFormats; // the adapter offers DXT1 to DXT5
	D3DPRESENT_PARAMETERS	  params;
	DeviceState				  state;
	IDirect3DSurface9		 *backBuffer;
	IDirect3DSurface9		 *autoDepth;
	bool					  inScene;
	bool					  lost;
	uint32_t				  lostPolls;
	uint32_t				  refs;

	std::mutex				resourceLock; // guards the resource list (creation may run on any thread)
	std::vector<Resource *> resources;
	uint32_t				defaultPoolCount;
};

} // namespace gfx

#endif
