/*
 * Implements the device: it checks each call, keeps the resulting state and passes clears, draws
 * and presents to a backend. Most calls go to an optional recorder first, whose failure ends the
 * call before anything changes; then arguments are checked, and only then is state touched. Bound
 * objects are held by reference, and every resource made is tracked so that the backend can be
 * told when it goes. A lost device keeps accepting state, drops drawing silently and recovers
 * through Reset, which needs all default-pool resources released. Open must succeed before the
 * device is used, since it creates the back buffer and the default state.
 */
#include "platform/gfx/Device.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/Recording.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// Copies the bit pattern without converting, since float render states and recorded arguments
// travel as uint32_t: 1.0f becomes 0x3F800000.
uint32_t FloatBits( float f ) {
	uint32_t u;
	std::memcpy( &u, &f, 4 );
	return u;
}

D3DMATRIX Identity() {
	D3DMATRIX m;
	std::memset( &m, 0, sizeof( m ) );
	m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
	return m;
}

// Of the four depth formats the device can create, D24S8 is the one with stencil bits.
bool HasStencil( D3DFORMAT format ) {
	return format == D3DFMT_D24S8;
}

// The number of vertices a draw of primitiveCount primitives reads.
uint32_t VertexCount( D3DPRIMITIVETYPE type, uint32_t primitiveCount ) {
	// Ten triangles need 30 vertices as a list but 12 as a strip or fan, where each one after the
	// first adds a single vertex. An unknown type gives 0, which both draw calls refuse. The
	// indexed draw uses the same number as its index count.
	switch ( type ) {
		case D3DPT_POINTLIST: return primitiveCount;
		case D3DPT_LINELIST: return primitiveCount * 2;
		case D3DPT_LINESTRIP: return primitiveCount + 1;
		case D3DPT_TRIANGLELIST: return primitiveCount * 3;
		case D3DPT_TRIANGLESTRIP:
		case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
		default: return 0;
	}
}

} // namespace

// The 0 result doubles as a refusal: render targets, plain surfaces and swap chains reject a
// format that gives it, which covers depth and compressed formats.
uint32_t BytesPerPixel( D3DFORMAT format ) {
	switch ( format ) {
		case D3DFMT_A8R8G8B8:
		case D3DFMT_X8R8G8B8: return 4;
		case D3DFMT_R5G6B5:
		case D3DFMT_X1R5G5B5:
		case D3DFMT_A1R5G5B5: return 2;
		default: return 0;
	}
}

/*
================
IDirect3DDevice9::IDirect3DDevice9
================
*/
IDirect3DDevice9::IDirect3DDevice9( std::unique_ptr<Backend> backend_, std::unique_ptr<Recorder> recorder_,
									const D3DCAPS9 &caps_, bool blockFormats_ )
	: backend( std::move( backend_ ) ), recorder( std::move( recorder_ ) ), caps( caps_ ),
	  blockFormats( blockFormats_ ), backBuffer( nullptr ),
	  autoDepth( nullptr ), inScene( false ), lost( false ), lostPolls( 0 ), refs( 1 ), defaultPoolCount( 0 ) {
	// Both records are plain data and must be zero before SetDefaultState runs, because that calls
	// UnbindAll, which would release whatever a stray pointer named. The device starts with one
	// reference, owned by its creator.
	std::memset( &params, 0, sizeof( params ) );
	std::memset( &state, 0, sizeof( state ) );
}

// Bindings are dropped first and the implicit surfaces next, before resourceLock is taken: Untrack
// takes the same non-recursive mutex and would deadlock under it. Resources that are still held
// elsewhere outlive the device, so their device pointer is cleared.
IDirect3DDevice9::~IDirect3DDevice9() {
	UnbindAll();
	FreeImplicitSurfaces();
	std::lock_guard<std::mutex> guard( resourceLock );
	for ( Resource *r : resources ) {
		backend->ForgetResource( r );
		r->device = nullptr;
	}
	resources.clear();
}

uint32_t IDirect3DDevice9::AddRef() {
	return ++refs;
}

uint32_t IDirect3DDevice9::Release() {
	// The count is kept in a local because no member may be read once the device has deleted
	// itself.
	const uint32_t left = --refs;
	if ( left == 0 ) {
		delete this;
	}
	return left;
}

// Gives the recorder the first word on a call. Callers return its failure unchanged before
// validating or changing anything, so a failure injected here leaves the state as it was. Without
// a recorder the answer is D3D_OK.
HRESULT IDirect3DDevice9::Check( int op, uint32_t a, uint32_t b, uint32_t c, uint32_t d ) {
	return recorder ? recorder->Record( (CallOp)op, a, b, c, d ) : D3D_OK;
}

/*
================
IDirect3DDevice9::Open
================
*/
HRESULT IDirect3DDevice9::Open( const D3DPRESENT_PARAMETERS &p ) {
	// If the backend refuses, the device is left without a back buffer or default state, so a
	// failed Open must not be followed by other calls.
	params = p;
	const HRESULT result = backend->Open( params );
	if ( FAILED( result ) ) {
		return result;
	}
	// The surfaces come first because SetDefaultState binds them and takes references on them.
	CreateImplicitSurfaces();
	SetDefaultState();
	return D3D_OK;
}

void IDirect3DDevice9::CreateImplicitSurfaces() {
	D3DSURFACE_DESC desc = { params.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
							 params.BackBufferWidth, params.BackBufferHeight };
	backBuffer = new IDirect3DSurface9( this, desc );
	backBuffer->implicit = true;
	// The device owns this surface outside the count, so refs tells how many others hold it, the
	// bound state among them. Reset relies on that to see whether the application still has one.
	backBuffer->refs = 0;
	Track( backBuffer );
	if ( params.EnableAutoDepthStencil ) {
		// The description is reused, so the depth surface gets the size of the back buffer.
		desc.Format = params.AutoDepthStencilFormat;
		desc.Usage = D3DUSAGE_DEPTHSTENCIL;
		autoDepth = new IDirect3DSurface9( this, desc );
		autoDepth->implicit = true;
		autoDepth->refs = 0;
		Track( autoDepth );
	}
}

void IDirect3DDevice9::FreeImplicitSurfaces() {
	for ( IDirect3DSurface9 **s : { &backBuffer, &autoDepth } ) {
		if ( *s != nullptr ) {
			Untrack( *s );
			// With no holder left the surface is freed here. Otherwise it is cut loose: it stops
			// being implicit and loses its device, while the pointer held outside stays valid.
			if ( ( *s )->refs == 0 ) {
				delete *s;
			} else {
				( *s )->implicit = false; // the holder's last Release frees it
				( *s )->device = nullptr;
			}
			*s = nullptr;
		}
	}
}

/*
================
IDirect3DDevice9::SetDefaultState
================
*/
void IDirect3DDevice9::SetDefaultState() {
	uint32_t *rs = state.renderStates;
	// Zero is the default of each state not listed below, such as blending, fog and the stencil
	// test being off.
	std::memset( rs, 0, sizeof( state.renderStates ) );
	// Depth testing starts on only if the device made its own depth surface.
	rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? 1 : 0;
	rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
	rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
	rs[D3DRS_ZWRITEENABLE] = 1;
	rs[D3DRS_LASTPIXEL] = 1;
	rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
	rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
	rs[D3DRS_CULLMODE] = D3DCULL_CCW;
	rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
	rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
	// These states are floats kept as bits; storing a plain 1 would be read back as a tiny number
	// close to zero.
	rs[D3DRS_FOGSTART] = FloatBits( 0.0f );
	rs[D3DRS_FOGEND] = FloatBits( 1.0f );
	rs[D3DRS_FOGDENSITY] = FloatBits( 1.0f );
	rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
	rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
	rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
	rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
	rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
	rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
	rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
	rs[D3DRS_CLIPPING] = 1;
	rs[D3DRS_LIGHTING] = 1;
	rs[D3DRS_COLORVERTEX] = 1;
	rs[D3DRS_LOCALVIEWER] = 1;
	// 1 is D3DMCS_COLOR1 and 2 is D3DMCS_COLOR2: diffuse comes from the first vertex colour and
	// specular from the second. Ambient and emissive stay at 0, the material.
	rs[D3DRS_DIFFUSEMATERIALSOURCE] = 1;
	rs[D3DRS_SPECULARMATERIALSOURCE] = 2;
	rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
	// One bit for each of red, green, blue and alpha, all writable.
	rs[D3DRS_COLORWRITEENABLE] = 0xF;
	state.world = state.view = state.projection = Identity();
	for ( D3DMATRIX &m : state.texture ) {
		m = Identity();
	}
	state.viewport = { 0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f };
	std::memset( &state.material, 0, sizeof( state.material ) );
	std::memset( state.lights, 0, sizeof( state.lights ) );
	std::memset( state.lightSet, 0, sizeof( state.lightSet ) );
	std::memset( state.lightEnabled, 0, sizeof( state.lightEnabled ) );
	// The counter is raised, not zeroed, so whoever remembers an earlier number can tell that the
	// lighting values have changed.
	state.lightingVersion++;
	// Must come before the targets are assigned further down; overwriting a bound pointer without
	// releasing it would leak its reference.
	UnbindAll();
	std::memset( state.vertexConstants, 0, sizeof( state.vertexConstants ) );
	std::memset( state.pixelConstants, 0, sizeof( state.pixelConstants ) );
	state.constantsVersion++;
	for ( uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; stage++ ) {
		uint32_t *ts = state.stageStates[stage];
		std::memset( ts, 0, sizeof( state.stageStates[stage] ) );
		// Stage 0 multiplies the texture by the incoming colour and takes alpha from the texture.
		// The later stages are off until the application sets them.
		ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
		ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
		ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
		ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
		ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
		ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
		// Each stage reads the texture coordinate set of its own number.
		ts[D3DTSS_TEXCOORDINDEX] = stage;
	}
	for ( uint32_t sampler = 0; sampler < MAX_SAMPLERS; sampler++ ) {
		uint32_t *ss = state.samplerStates[sampler];
		std::memset( ss, 0, sizeof( state.samplerStates[sampler] ) );
		ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
		ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
		ss[D3DSAMP_MAXANISOTROPY] = 1;
	}
	// The state holds its own reference on both targets, which UnbindAll gives back. The depth
	// surface may be null when the device was opened without one.
	state.renderTarget = backBuffer;
	state.depthStencil = autoDepth;
	if ( backBuffer ) {
		backBuffer->AddRef();
	}
	if ( autoDepth ) {
		autoDepth->AddRef();
	}
	// With no vertex format and, after UnbindAll, no declaration, both draw calls are refused
	// until one of the two is set.
	state.fvf = 0;
}

// Drops the references the state holds.
void IDirect3DDevice9::UnbindAll() {
	// Every slot is nulled as it is released, so calling this twice is harmless. Reset depends on
	// that: it unbinds by itself and again through SetDefaultState.
	for ( StreamSource &s : state.streams ) {
		if ( s.buffer ) {
			s.buffer->Release();
		}
		s = { nullptr, 0, 0 };
	}
	if ( state.indices ) {
		state.indices->Release();
		state.indices = nullptr;
	}
	if ( state.declaration ) {
		state.declaration->Release();
		state.declaration = nullptr;
	}
	if ( state.renderTarget ) {
		state.renderTarget->Release();
		state.renderTarget = nullptr;
	}
	if ( state.depthStencil ) {
		state.depthStencil->Release();
		state.depthStencil = nullptr;
	}
	for ( IDirect3DBaseTexture9 *&t : state.textures ) {
		if ( t ) {
			t->Release();
			t = nullptr;
		}
	}
	if ( state.vertexShader ) {
		state.vertexShader->Release();
		state.vertexShader = nullptr;
	}
	if ( state.pixelShader ) {
		state.pixelShader->Release();
		state.pixelShader = nullptr;
	}
}

void IDirect3DDevice9::Track( Resource *r ) {
	// Resources may be made and dropped on different threads, so the list and the default-pool
	// count change under one lock.
	std::lock_guard<std::mutex> guard( resourceLock );
	resources.push_back( r );
	// Null when the resource is not a surface at all; such a resource is then judged by its pool
	// alone. The implicit flag must be set before this call, or the device's own surfaces would be
	// counted and block every Reset.
	const IDirect3DSurface9 *surface = dynamic_cast<const IDirect3DSurface9 *>( r );
	// a level surface is counted through its texture
	if ( r->pool == D3DPOOL_DEFAULT && !r->implicit && ( surface == nullptr || surface->container == nullptr ) ) {
		r->counted = true;
		defaultPoolCount++;
	}
}

void IDirect3DDevice9::Untrack( Resource *r ) {
	std::lock_guard<std::mutex> guard( resourceLock );
	auto						it = std::find( resources.begin(), resources.end(), r );
	// A resource missing from the list is tolerated, so the backend is told to forget it either
	// way.
	if ( it != resources.end() ) {
		resources.erase( it );
	}
	// Clearing the flag makes sure a resource lowers the count once at most.
	if ( r->counted ) {
		r->counted = false;
		defaultPoolCount--;
	}
	// Runs while resourceLock is held, so a backend must not come back into Track or Untrack from
	// here.
	backend->ForgetResource( r );
}

/*
================
IDirect3DDevice9::TestCooperativeLevel
================
*/
HRESULT IDirect3DDevice9::TestCooperativeLevel() {
	// A loss is played out in steps. After DebugLoseDevice( 2 ) two calls return
	// D3DERR_DEVICELOST, and from the third on the answer is D3DERR_DEVICENOTRESET, which tells
	// the application that it may call Reset.
	HRESULT r = Check( OP_TESTCOOPERATIVELEVEL );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( !lost ) {
		return D3D_OK;
	}
	if ( lostPolls > 0 ) {
		lostPolls--;
		return D3DERR_DEVICELOST;
	}
	return D3DERR_DEVICENOTRESET;
}

// Simulates a loss that lasts for the given number of polls; with 0 the device can be reset at
// once.
void IDirect3DDevice9::DebugLoseDevice( uint32_t polls ) {
	lost = true;
	lostPolls = polls;
}

/*
================
IDirect3DDevice9::Reset
================
*/
HRESULT IDirect3DDevice9::Reset( D3DPRESENT_PARAMETERS *p ) {
	HRESULT r = Check( OP_RESET, p ? p->BackBufferWidth : 0, p ? p->BackBufferHeight : 0,
					   p ? (uint32_t)p->BackBufferFormat : 0u, p ? (uint32_t)p->AutoDepthStencilFormat : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( p == nullptr || p->BackBufferWidth == 0 || p->BackBufferHeight == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	// While the simulated loss is running, the call fails before any binding is touched.
	if ( lost && lostPolls > 0 ) {
		return D3DERR_DEVICELOST;
	}
	// The state's own references go first, so that what is still counted below belongs to the
	// application.
	UnbindAll();
	// An implicit surface counts from 0, so anything above that is a reference the application got
	// from a getter and has not released.
	const bool held = ( backBuffer && backBuffer->refs > 0 ) || ( autoDepth && autoDepth->refs > 0 );
	if ( held || defaultPoolCount > 0 ) {
		// default-pool resources are still held: the device stays lost until they are released
		lost = true;
		// The targets are bound again so that the device keeps a render target after the refusal.
		// The streams, textures and shaders dropped above stay unbound.
		state.renderTarget = backBuffer;
		state.depthStencil = autoDepth;
		if ( backBuffer ) {
			backBuffer->AddRef();
		}
		if ( autoDepth ) {
			autoDepth->AddRef();
		}
		return D3DERR_INVALIDCALL;
	}
	// Both surfaces have no holder at this point, so they are deleted here, and the backend
	// forgets them before it is given the new parameters.
	FreeImplicitSurfaces();
	// The blanks are filled in the caller's own record, which then shows what is really in use.
	if ( p->hDeviceWindow == nullptr ) {
		p->hDeviceWindow = params.hDeviceWindow;
	}
	if ( p->BackBufferFormat == D3DFMT_UNKNOWN ) {
		p->BackBufferFormat = params.BackBufferFormat;
	}
	params = *p;
	r = backend->Reset( params );
	// The surfaces and state are rebuilt even if the backend failed, so later calls still find a
	// back buffer. The failure itself is reported below.
	CreateImplicitSurfaces();
	SetDefaultState();
	inScene = false;
	if ( FAILED( r ) ) {
		// No polls are left at this point, so the next TestCooperativeLevel asks for another
		// Reset.
		lost = true;
		return r;
	}
	lost = false;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::Present
================
*/
HRESULT IDirect3DDevice9::Present( const RECT *source, const RECT *dest, HWND window, const void *dirty ) {
	HRESULT r = Check( OP_PRESENT );
	if ( FAILED( r ) ) {
		return r;
	}
	// Only whole presents into the device's own window are supported; a source or target
	// rectangle, another window or a dirty region is refused.
	if ( source || dest || window || dirty ) {
		return D3DERR_INVALIDCALL;
	}
	return PresentChain( nullptr );
}

// Presents a swap chain, or the device's own back buffer when chain is null. Both share the lost
// state, so a loss seen through one stops the other as well.
HRESULT IDirect3DDevice9::PresentChain( IDirect3DSwapChain9 *chain ) {
	if ( lost ) {
		return D3DERR_DEVICELOST;
	}
	const D3DPRESENT_PARAMETERS &p = chain ? chain->params : params;
	const HRESULT				 r = backend->Present( chain ? chain->backBuffer : backBuffer, p.hDeviceWindow,
										p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE );
	if ( r == D3DERR_DEVICELOST ) {
		lost = true;
		// A loss found by the backend has no simulated wait, so the application may reset right
		// away.
		lostPolls = 0;
	}
	return r;
}

// Like the other const getters, this one skips the recorder, so reading state leaves no trace in a
// recording.
HRESULT IDirect3DDevice9::GetDeviceCaps( D3DCAPS9 *out ) const {
	if ( out == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*out = caps;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
	HRESULT r = Check( OP_BEGINSCENE );
	if ( FAILED( r ) ) {
		return r;
	}
	// Scenes do not nest: a second BeginScene without an EndScene is refused and leaves the open
	// scene as it is.
	if ( inScene ) {
		return D3DERR_INVALIDCALL;
	}
	inScene = true;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
	HRESULT r = Check( OP_ENDSCENE );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( !inScene ) {
		return D3DERR_INVALIDCALL;
	}
	// A successful Reset clears this flag too, so an EndScene that belonged to a scene begun
	// before it is refused.
	inScene = false;
	return D3D_OK;
}

bool IDirect3DDevice9::TargetHasStencil() const {
	return state.depthStencil != nullptr && HasStencil( state.depthStencil->desc.Format );
}

/*
================
IDirect3DDevice9::Clear
================
*/
HRESULT IDirect3DDevice9::Clear( uint32_t count, const D3DRECT *rects, uint32_t flags, D3DCOLOR color, float z,
								 uint32_t stencil ) {
	// The depth value is recorded by its bits, which keeps it exact.
	HRESULT r = Check( OP_CLEAR, flags, color, FloatBits( z ), stencil );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( ( count > 0 && rects == nullptr ) || flags == 0 ||
		 ( ( flags & D3DCLEAR_ZBUFFER ) && state.depthStencil == nullptr ) ||
		 ( ( flags & D3DCLEAR_STENCIL ) && !TargetHasStencil() ) ) {
		return D3DERR_INVALIDCALL;
	}
	// Drawing on a lost device succeeds without effect; the application learns of the loss from
	// Present or TestCooperativeLevel. The arguments are checked first, so a bad call fails in
	// either state.
	if ( lost ) {
		return D3D_OK;
	}
	const D3DVIEWPORT9 &vp = state.viewport;
	// The viewport as a rectangle with exclusive edges: X = 10 and Width = 100 give columns 10 to
	// 109. It bounds every clear, including one without rectangles.
	const D3DRECT		whole = { (int32_t)vp.X, (int32_t)vp.Y, (int32_t)( vp.X + vp.Width ), (int32_t)( vp.Y + vp.Height ) };
	if ( count == 0 ) {
		backend->Clear( state, whole, flags, color, z, stencil );
		return D3D_OK;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		// Intersects the rectangle with the viewport: columns 600 to 700 on a 640-wide viewport
		// become 600 to 640. One that lies wholly outside comes out empty or reversed and is
		// skipped.
		const D3DRECT rect = { std::max( rects[i].x1, whole.x1 ), std::max( rects[i].y1, whole.y1 ),
							   std::min( rects[i].x2, whole.x2 ), std::min( rects[i].y2, whole.y2 ) };
		if ( rect.x1 < rect.x2 && rect.y1 < rect.y2 ) {
			backend->Clear( state, rect, flags, color, z, stencil );
		}
	}
	return D3D_OK;
}

/*
================
IDirect3DDevice9::GetRenderTarget
================
*/
HRESULT IDirect3DDevice9::GetRenderTarget( uint32_t index, IDirect3DSurface9 **surface ) {
	HRESULT r = Check( OP_GETRENDERTARGET, index );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( surface == nullptr || index != 0 || state.renderTarget == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = state.renderTarget;
	// The caller gets a reference of its own and must release it; one kept on the back buffer
	// makes a later Reset fail.
	state.renderTarget->AddRef();
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer( uint32_t chain, uint32_t index, D3DBACKBUFFER_TYPE,
										 IDirect3DSurface9 **surface ) {
	HRESULT r = Check( OP_GETBACKBUFFER, chain, index );
	if ( FAILED( r ) ) {
		return r;
	}
	// There is one implicit chain with one back buffer, so both indices must be 0.
	if ( surface == nullptr || chain != 0 || index != 0 || backBuffer == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = backBuffer;
	backBuffer->AddRef();
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface( IDirect3DSurface9 **surface ) {
	HRESULT r = Check( OP_GETDEPTHSTENCILSURFACE );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( surface == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = state.depthStencil;
	// With no depth surface bound the caller's pointer has already been set to null, and the
	// result says so as well.
	if ( state.depthStencil == nullptr ) {
		return D3DERR_NOTFOUND;
	}
	state.depthStencil->AddRef();
	return D3D_OK;
}

/*
================
IDirect3DDevice9::SetRenderTarget
================
*/
HRESULT IDirect3DDevice9::SetRenderTarget( uint32_t index, IDirect3DSurface9 *surface ) {
	HRESULT r = Check( OP_SETRENDERTARGET, index, surface ? surface->desc.Width : 0, surface ? surface->desc.Height : 0 );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( index != 0 || surface == nullptr || ( surface->desc.Usage & D3DUSAGE_RENDERTARGET ) == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	// The new surface is referenced before the old one is released. If both are the same and the
	// state holds the last reference, the other order would free the surface that is about to be
	// bound.
	surface->AddRef();
	if ( state.renderTarget ) {
		state.renderTarget->Release();
	}
	state.renderTarget = surface;
	// Changing the target resets the viewport to all of it, so a smaller viewport has to be set
	// after the target.
	state.viewport = { 0, 0, surface->desc.Width, surface->desc.Height, 0.0f, 1.0f };
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface( IDirect3DSurface9 *surface ) {
	HRESULT r = Check( OP_SETDEPTHSTENCILSURFACE, surface ? (uint32_t)surface->desc.Format : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	// Null is allowed here, unlike for the render target, and unbinds depth; depth and stencil
	// clears are then refused.
	if ( surface != nullptr && ( surface->desc.Usage & D3DUSAGE_DEPTHSTENCIL ) == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	if ( surface ) {
		surface->AddRef();
	}
	if ( state.depthStencil ) {
		state.depthStencil->Release();
	}
	state.depthStencil = surface;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateRenderTarget( uint32_t width, uint32_t height, D3DFORMAT format,
											  D3DMULTISAMPLE_TYPE, uint32_t, int32_t, IDirect3DSurface9 **surface,
											  void * ) {
	HRESULT r = Check( OP_CREATERENDERTARGET, width, height, format );
	if ( FAILED( r ) ) {
		return r;
	}
	// Only the colour formats with 2 or 4 bytes a pixel can be rendered to. The multisample and
	// locking arguments have no effect, and no pixel memory is set aside here.
	if ( surface == nullptr || width == 0 || height == 0 || BytesPerPixel( format ) == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = new IDirect3DSurface9( this, { format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, width,
											  height } );
	Track( *surface );
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface( uint32_t width, uint32_t height, D3DFORMAT format,
													 D3DMULTISAMPLE_TYPE, uint32_t, int32_t,
													 IDirect3DSurface9 **surface, void * ) {
	HRESULT r = Check( OP_CREATEDEPTHSTENCILSURFACE, width, height, format );
	if ( FAILED( r ) ) {
		return r;
	}
	// Exactly these four depth formats are accepted; the colour test used for render targets would
	// turn all of them down.
	if ( surface == nullptr || width == 0 || height == 0 ||
		 ( format != D3DFMT_D16 && format != D3DFMT_D32 && format != D3DFMT_D24X8 && format != D3DFMT_D24S8 ) ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = new IDirect3DSurface9( this, { format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width,
											  height } );
	Track( *surface );
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface( uint32_t width, uint32_t height, D3DFORMAT format,
													   D3DPOOL pool, IDirect3DSurface9 **surface, void * ) {
	HRESULT r = Check( OP_CREATEOFFSCREENPLAINSURFACE, width, height, format, pool );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( surface == nullptr || width == 0 || height == 0 || BytesPerPixel( format ) == 0 ||
		 pool != D3DPOOL_SYSTEMMEM ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DSurface9 *s = new IDirect3DSurface9( this, { format, D3DRTYPE_SURFACE, 0, pool, width, height } );
	// The rows are packed without padding and start out black: 640 x 480 in R5G6B5 takes 614400
	// bytes. The size is worked out in size_t so that the product is not cut to 32 bits.
	s->pixels.assign( (size_t)width * height * BytesPerPixel( format ), 0 );
	Track( s );
	*surface = s;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::GetRenderTargetData
================
*/
HRESULT IDirect3DDevice9::GetRenderTargetData( IDirect3DSurface9 *source, IDirect3DSurface9 *dest ) {
	HRESULT r = Check( OP_GETRENDERTARGETDATA );
	if ( FAILED( r ) ) {
		return r;
	}
	// The copy neither scales nor runs between two targets: it goes from a render target to an
	// unlocked system-memory surface of the same size, in a format that can be converted to.
	if ( source == nullptr || dest == nullptr || ( source->desc.Usage & D3DUSAGE_RENDERTARGET ) == 0 ||
		 dest->desc.Pool != D3DPOOL_SYSTEMMEM || dest->locked || source->desc.Width != dest->desc.Width ||
		 source->desc.Height != dest->desc.Height || BytesPerPixel( dest->desc.Format ) == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	if ( lost ) {
		return D3DERR_DEVICELOST;
	}
	const uint32_t		 w = source->desc.Width, h = source->desc.Height;
	// The backend delivers four bytes a pixel whatever the target's format, so the read goes
	// through a buffer of that layout and is converted afterwards.
	std::vector<uint8_t> bgra( (size_t)w * h * 4 );
	r = backend->ReadPixels( source, bgra.data() );
	if ( FAILED( r ) ) {
		return r;
	}
	const D3DFORMAT		   format = dest->desc.Format;
	// a level surface of a system-memory texture writes into its level
	IDirect3DBaseTexture9 *container = dest->container;
	if ( container != nullptr && container->lockedLevels[dest->face] >= 0 ) {
		return D3DERR_INVALIDCALL;
	}
	// Levels are stored face after face: with 5 levels, level 1 of face 2 is entry 2 * 5 + 1 = 11.
	// A surface without a container has pixels of its own.
	uint8_t *out = container ? container->data[dest->face * container->levels + dest->level].data() : dest->pixels.data();
	for ( size_t i = 0; i < (size_t)w * h; i++ ) {
		const uint8_t b = bgra[i * 4], g = bgra[i * 4 + 1], rr = bgra[i * 4 + 2];
		if ( format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ) {
			out[i * 4] = b;
			out[i * 4 + 1] = g;
			out[i * 4 + 2] = rr;
			// X8R8G8B8 has no alpha, so its spare byte is filled with 0xFF.
			out[i * 4 + 3] = format == D3DFMT_A8R8G8B8 ? bgra[i * 4 + 3] : 0xFF;
		} else {
			// Keeps the top bits of each channel. Red 0, green 128 and blue 255 in R5G6B5 give 32
			// << 5 | 31 = 0x041F. The two 5-5-5 formats share the other branch, which sets the top
			// bit, so A1R5G5B5 comes out opaque.
			uint16_t v = format == D3DFMT_R5G6B5 ? (uint16_t)( ( rr >> 3 ) << 11 | ( g >> 2 ) << 5 | ( b >> 3 ) ) : (uint16_t)( 0x8000 | ( rr >> 3 ) << 10 | ( g >> 3 ) << 5 | ( b >> 3 ) );
			// The low byte goes first, so the layout does not depend on the host's byte order.
			out[i * 2] = (uint8_t)v;
			out[i * 2 + 1] = (uint8_t)( v >> 8 );
		}
	}
	// Marks the contents as changed; for a level surface the texture that owns the memory is
	// marked as well.
	dest->version++;
	if ( container ) {
		container->version++;
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState( D3DRENDERSTATETYPE type, uint32_t value ) {
	HRESULT r = Check( OP_SETRENDERSTATE, type, value );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( type >= D3DRS_COUNT ) {
		return D3DERR_INVALIDCALL;
	}
	// Ambient and fog values count as lighting data, so a real change to one raises the lighting
	// version. This compares with the old value and so must run before the store below; setting
	// the same value again costs nothing.
	if ( state.renderStates[type] != value &&
		 ( type == D3DRS_AMBIENT || type == D3DRS_FOGCOLOR || type == D3DRS_FOGSTART || type == D3DRS_FOGEND ||
		   type == D3DRS_FOGDENSITY ) ) {
		state.lightingVersion++;
	}
	state.renderStates[type] = value;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState( D3DRENDERSTATETYPE type, uint32_t *value ) const {
	if ( type >= D3DRS_COUNT || value == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*value = state.renderStates[type];
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform( D3DTRANSFORMSTATETYPE type, const D3DMATRIX *matrix ) {
	HRESULT r = Check( OP_SETTRANSFORM, type );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( matrix == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	if ( type == D3DTS_WORLD ) {
		state.world = *matrix;
	} else if ( type == D3DTS_VIEW ) {
		state.view = *matrix;
		state.lightingVersion++; // lights are sent in view space
	} else if ( type == D3DTS_PROJECTION ) {
		state.projection = *matrix;
	} else if ( type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7 ) {
		// The eight texture transforms are consecutive: D3DTS_TEXTURE0 + 2 lands in texture[2].
		// Any number outside the known ones is refused.
		state.texture[type - D3DTS_TEXTURE0] = *matrix;
	} else {
		return D3DERR_INVALIDCALL;
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform( D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix ) const {
	if ( matrix == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	if ( type == D3DTS_WORLD ) {
		*matrix = state.world;
	} else if ( type == D3DTS_VIEW ) {
		*matrix = state.view;
	} else if ( type == D3DTS_PROJECTION ) {
		*matrix = state.projection;
	} else if ( type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7 ) {
		*matrix = state.texture[type - D3DTS_TEXTURE0];
	} else {
		return D3DERR_INVALIDCALL;
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport( const D3DVIEWPORT9 *vp ) {
	HRESULT r = Check( OP_SETVIEWPORT, vp ? vp->X : 0, vp ? vp->Y : 0, vp ? vp->Width : 0, vp ? vp->Height : 0 );
	if ( FAILED( r ) ) {
		return r;
	}
	// The sums are made in 64 bits: in 32 bits X = 0xFFFFFFFF with Width = 2 would wrap to 1 and
	// pass. The limit is the bound target, not the back buffer.
	if ( vp == nullptr || state.renderTarget == nullptr || vp->Width == 0 || vp->Height == 0 ||
		 (uint64_t)vp->X + vp->Width > state.renderTarget->desc.Width ||
		 (uint64_t)vp->Y + vp->Height > state.renderTarget->desc.Height ) {
		return D3DERR_INVALIDCALL;
	}
	state.viewport = *vp;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport( D3DVIEWPORT9 *vp ) const {
	if ( vp == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*vp = state.viewport;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial( const D3DMATERIAL9 *material ) {
	HRESULT r = Check( OP_SETMATERIAL );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( material == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	state.material = *material;
	// The material is sent with the lighting data, so it shares the lights' version counter.
	state.lightingVersion++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial( D3DMATERIAL9 *material ) const {
	if ( material == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*material = state.material;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::SetLight
================
*/
HRESULT IDirect3DDevice9::SetLight( uint32_t index, const D3DLIGHT9 *light ) {
	HRESULT r = Check( OP_SETLIGHT, index, light ? (uint32_t)light->Type : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	// Writing the range test as !( Range >= 0 ) also refuses a NaN, which Range < 0 would let
	// through. A directional light may hold anything there.
	if ( light == nullptr || index >= MAX_LIGHT_INDICES || light->Type < D3DLIGHT_POINT ||
		 light->Type > D3DLIGHT_DIRECTIONAL || ( light->Type != D3DLIGHT_DIRECTIONAL && !( light->Range >= 0.0f ) ) ) {
		return D3DERR_INVALIDCALL;
	}
	state.lights[index] = *light;
	// Marks the slot as defined, which lets GetLight answer and stops LightEnable from writing its
	// default light over it. Setting a light does not switch it on.
	state.lightSet[index] = true;
	state.lightingVersion++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight( uint32_t index, D3DLIGHT9 *light ) const {
	if ( light == nullptr || index >= MAX_LIGHT_INDICES || !state.lightSet[index] ) {
		return D3DERR_INVALIDCALL;
	}
	*light = state.lights[index];
	return D3D_OK;
}

/*
================
IDirect3DDevice9::LightEnable
================
*/
HRESULT IDirect3DDevice9::LightEnable( uint32_t index, int32_t enable ) {
	HRESULT r = Check( OP_LIGHTENABLE, index, enable ? 1u : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( index >= MAX_LIGHT_INDICES ) {
		return D3DERR_INVALIDCALL;
	}
	if ( !enable ) {
		// Switching off a light that is off already leaves the version alone, so nothing has to be
		// sent again.
		if ( state.lightEnabled[index] ) {
			state.lightEnabled[index] = false;
			state.lightingVersion++;
		}
		return D3D_OK;
	}
	if ( state.lightEnabled[index] ) {
		return D3D_OK;
	}
	// Counted only when another light is about to go on; one that is on already has returned above
	// and is not held against the limit.
	uint32_t enabled = 0;
	for ( bool on : state.lightEnabled ) {
		enabled += on ? 1 : 0;
	}
	if ( enabled >= MAX_ACTIVE_LIGHTS ) {
		return D3DERR_INVALIDCALL;
	}
	// Enabling an index that was never set defines it as a white directional light shining along
	// +z, as Direct3D does.
	if ( !state.lightSet[index] ) {
		D3DLIGHT9 &l = state.lights[index];
		std::memset( &l, 0, sizeof( l ) );
		l.Type = D3DLIGHT_DIRECTIONAL;
		l.Diffuse = { 1.0f, 1.0f, 1.0f, 0.0f };
		l.Direction = { 0.0f, 0.0f, 1.0f };
		state.lightSet[index] = true;
	}
	state.lightEnabled[index] = true;
	state.lightingVersion++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable( uint32_t index, int32_t *enable ) const {
	if ( enable == nullptr || index >= MAX_LIGHT_INDICES ) {
		return D3DERR_INVALIDCALL;
	}
	*enable = state.lightEnabled[index] ? 1 : 0;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetGammaRamp( uint32_t chain, uint32_t flags, const D3DGAMMARAMP *ramp ) {
	HRESULT r = Check( OP_SETGAMMARAMP, chain, flags );
	if ( FAILED( r ) ) {
		return r;
	}
	// A null ramp or another chain is ignored and still reported as success.
	if ( ramp != nullptr && chain == 0 ) {
		backend->SetGammaRamp( *ramp );
	}
	return D3D_OK;
}

/*
================
IDirect3DDevice9::CreateVertexBuffer
================
*/
HRESULT IDirect3DDevice9::CreateVertexBuffer( uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
											  IDirect3DVertexBuffer9 **buffer, void * ) {
	HRESULT r = Check( OP_CREATEVERTEXBUFFER, length, usage, fvf, pool );
	if ( FAILED( r ) ) {
		return r;
	}
	// Managed and dynamic exclude each other, and the scratch pool cannot hold a buffer that is
	// drawn from. The index buffer below follows the same rules and also insists on a 16- or
	// 32-bit index format.
	if ( buffer == nullptr || length == 0 || pool == D3DPOOL_SCRATCH ||
		 ( pool == D3DPOOL_MANAGED && ( usage & D3DUSAGE_DYNAMIC ) ) ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DVertexBuffer9 *vb = new IDirect3DVertexBuffer9( this, { usage, pool, length, fvf } );
	Track( vb );
	*buffer = vb;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer( uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
											 IDirect3DIndexBuffer9 **buffer, void * ) {
	HRESULT r = Check( OP_CREATEINDEXBUFFER, length, usage, format, pool );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( buffer == nullptr || length == 0 || ( format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32 ) ||
		 pool == D3DPOOL_SCRATCH || ( pool == D3DPOOL_MANAGED && ( usage & D3DUSAGE_DYNAMIC ) ) ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DIndexBuffer9 *ib = new IDirect3DIndexBuffer9( this, { format, usage, pool, length } );
	Track( ib );
	*buffer = ib;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration( const D3DVERTEXELEMENT9		*elements,
												   IDirect3DVertexDeclaration9 **declaration ) {
	HRESULT r = Check( OP_CREATEVERTEXDECLARATION );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( elements == nullptr || declaration == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DVertexDeclaration9 *decl = new IDirect3DVertexDeclaration9( this );
	// The list ends at the entry whose Stream is 0xFF. At most 64 entries are taken, so a list
	// without its end marker is refused instead of being followed indefinitely. Streams must be
	// below 16, the number SetStreamSource accepts.
	for ( int i = 0; elements[i].Stream != 0xFF; i++ ) {
		if ( i >= 64 || elements[i].Stream >= 16 || elements[i].Type > D3DDECLTYPE_UBYTE4 ) {
			// Plain delete is right here, as the declaration has not been tracked yet.
			delete decl;
			return D3DERR_INVALIDCALL;
		}
		decl->elements.push_back( elements[i] );
	}
	// Set before Track, which looks at the pool: a declaration is then not counted as a
	// default-pool resource and does not stand in the way of a Reset.
	decl->pool = D3DPOOL_MANAGED;
	Track( decl );
	*declaration = decl;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateAdditionalSwapChain( D3DPRESENT_PARAMETERS *p, IDirect3DSwapChain9 **chain ) {
	HRESULT r = Check( OP_CREATEADDITIONALSWAPCHAIN, p ? p->BackBufferWidth : 0, p ? p->BackBufferHeight : 0,
					   p ? (uint32_t)p->BackBufferFormat : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	// The window must be given, since a swap chain does not fall back on the device's own window.
	if ( p == nullptr || chain == nullptr || p->hDeviceWindow == nullptr || p->BackBufferWidth == 0 ||
		 p->BackBufferHeight == 0 || BytesPerPixel( p->BackBufferFormat ) == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DSwapChain9 *c = new IDirect3DSwapChain9( this, *p );
	Track( c );
	*chain = c;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::SetStreamSource
================
*/
/*
================
IDirect3DDevice9::IsTextureFormatAvailable
================
*/
bool IDirect3DDevice9::IsTextureFormatAvailable( D3DFORMAT format, uint32_t usage, bool cube ) const {
	// Render targets are settled by this short list alone, and the backend is not asked about
	// them.
	if ( usage & D3DUSAGE_RENDERTARGET ) {
		return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5;
	}
	if ( TextureBytesPerPixel( format ) == 0 && !IsBlockFormat( format ) ) {
		return false;
	}
	// Palette formats are refused outright, and compressed ones unless the device was built with
	// blockFormats. What remains is up to the backend, so both it and the device have to agree.
	if ( format == D3DFMT_P8 || format == D3DFMT_A8P8 || ( IsBlockFormat( format ) && !blockFormats ) ) {
		return false;
	}
	(void)cube;
	return backend->SupportsTextureFormat( format );
}

/*
================
IDirect3DDevice9::CreateTexture
================
*/
HRESULT IDirect3DDevice9::CreateTexture( uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
										 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9 **texture, void * ) {
	HRESULT r = Check( OP_CREATETEXTURE, width, height, format, levels );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( texture == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*texture = nullptr;
	const uint32_t full = FullChainLevels( width, height );
	// Zero levels passes this test and asks for the full chain, which is filled in below. A render
	// target texture must be in the default pool.
	if ( width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight ||
		 levels > full || pool == D3DPOOL_SCRATCH ||
		 ( ( usage & D3DUSAGE_RENDERTARGET ) && pool != D3DPOOL_DEFAULT ) ) {
		return D3DERR_INVALIDCALL;
	}
	if ( !IsTextureFormatAvailable( format, usage, false ) ) {
		return D3DERR_INVALIDCALL;
	}
	// The dynamic bit is removed from the stored usage, so a dynamic texture is otherwise handled
	// like any other. The last argument is the number of faces: 1 here and 6 for a cube.
	IDirect3DTexture9 *t = new IDirect3DTexture9( this, D3DRTYPE_TEXTURE, format, usage & ~D3DUSAGE_DYNAMIC, pool,
												  width, height, levels == 0 ? full : levels, 1 );
	Track( t );
	*texture = t;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateCubeTexture( uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
											 D3DPOOL pool, IDirect3DCubeTexture9 **texture, void * ) {
	HRESULT r = Check( OP_CREATECUBETEXTURE, edge, levels, format, usage );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( texture == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*texture = nullptr;
	const uint32_t full = FullChainLevels( edge, edge );
	// Both sides of a face equal edge, so testing it against the maximum width is enough. Devices
	// without the cube map capability refuse every cube texture.
	if ( edge == 0 || edge > caps.MaxTextureWidth || levels > full || pool == D3DPOOL_SCRATCH ||
		 ( caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP ) == 0 ||
		 ( ( usage & D3DUSAGE_RENDERTARGET ) && pool != D3DPOOL_DEFAULT ) ) {
		return D3DERR_INVALIDCALL;
	}
	if ( !IsTextureFormatAvailable( format, usage, true ) ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DCubeTexture9 *t = new IDirect3DCubeTexture9( this, D3DRTYPE_CUBETEXTURE, format,
														  usage & ~D3DUSAGE_DYNAMIC, pool, edge, edge,
														  levels == 0 ? full : levels, 6 );
	Track( t );
	*texture = t;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateTexture( IDirect3DBaseTexture9 *source, IDirect3DBaseTexture9 *dest ) {
	HRESULT r = Check( OP_UPDATETEXTURE, source ? source->width : 0, dest ? dest->width : 0 );
	if ( FAILED( r ) ) {
		return r;
	}
	// Copies go one way, from system memory to the default pool, between textures of the same
	// type, format and size. The source may have more levels than the destination needs, but not
	// fewer.
	if ( source == nullptr || dest == nullptr || source->pool != D3DPOOL_SYSTEMMEM || dest->pool != D3DPOOL_DEFAULT ||
		 source->type != dest->type || source->format != dest->format || source->width != dest->width ||
		 source->height != dest->height || source->levels < dest->levels ) {
		return D3DERR_INVALIDCALL;
	}
	for ( uint32_t f = 0; f < dest->faces; f++ ) {
		for ( uint32_t l = 0; l < dest->levels; l++ ) {
			// Each side is indexed by its own level count: with 9 source levels and 3 destination
			// levels, face 1 starts at entry 9 in one and entry 3 in the other.
			dest->data[f * dest->levels + l] = source->data[f * source->levels + l];
		}
	}
	dest->version++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture( uint32_t sampler, IDirect3DBaseTexture9 *texture ) {
	HRESULT r = Check( OP_SETTEXTURE, sampler, texture ? texture->width : 0, texture ? (uint32_t)texture->type : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( sampler >= MAX_SAMPLERS ) {
		return D3DERR_INVALIDCALL;
	}
	// Binding the same texture again leaves its count alone. For a change, the new one is
	// referenced before the old one is released.
	if ( texture != state.textures[sampler] ) {
		if ( texture ) {
			texture->AddRef();
		}
		if ( state.textures[sampler] ) {
			state.textures[sampler]->Release();
		}
	}
	state.textures[sampler] = texture;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture( uint32_t sampler, IDirect3DBaseTexture9 **texture ) const {
	if ( texture == nullptr || sampler >= MAX_SAMPLERS ) {
		return D3DERR_INVALIDCALL;
	}
	*texture = state.textures[sampler];
	// An empty sampler is no error: the caller gets null with D3D_OK and has nothing to release.
	if ( *texture ) {
		( *texture )->AddRef();
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState( uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value ) {
	HRESULT r = Check( OP_SETTEXTURESTAGESTATE, stage, type, value );
	if ( FAILED( r ) ) {
		return r;
	}
	// Both indices are checked because they address the state array directly. The value itself is
	// stored as given.
	if ( stage >= MAX_TEXTURE_STAGES || type >= D3DTSS_COUNT ) {
		return D3DERR_INVALIDCALL;
	}
	state.stageStates[stage][type] = value;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState( uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
												uint32_t *value ) const {
	if ( value == nullptr || stage >= MAX_TEXTURE_STAGES || type >= D3DTSS_COUNT ) {
		return D3DERR_INVALIDCALL;
	}
	*value = state.stageStates[stage][type];
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState( uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value ) {
	HRESULT r = Check( OP_SETSAMPLERSTATE, sampler, type, value );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( sampler >= MAX_SAMPLERS || type >= D3DSAMP_COUNT ) {
		return D3DERR_INVALIDCALL;
	}
	state.samplerStates[sampler][type] = value;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState( uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t *value ) const {
	if ( value == nullptr || sampler >= MAX_SAMPLERS || type >= D3DSAMP_COUNT ) {
		return D3DERR_INVALIDCALL;
	}
	*value = state.samplerStates[sampler][type];
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource( uint32_t stream, IDirect3DVertexBuffer9 *buffer, uint32_t offset,
										   uint32_t stride ) {
	HRESULT r = Check( OP_SETSTREAMSOURCE, stream, buffer ? 1u : 0u, offset, stride );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( stream >= 16 ) {
		return D3DERR_INVALIDCALL;
	}
	if ( buffer != state.streams[stream].buffer ) {
		if ( buffer ) {
			buffer->AddRef();
		}
		if ( state.streams[stream].buffer ) {
			state.streams[stream].buffer->Release();
		}
	}
	// Written even when the buffer is unchanged, since the offset or stride may differ. A null
	// buffer unbinds the stream.
	state.streams[stream] = { buffer, offset, stride };
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices( IDirect3DIndexBuffer9 *buffer ) {
	HRESULT r = Check( OP_SETINDICES, buffer ? 1u : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( buffer != state.indices ) {
		if ( buffer ) {
			buffer->AddRef();
		}
		if ( state.indices ) {
			state.indices->Release();
		}
	}
	state.indices = buffer;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF( uint32_t fvf ) {
	HRESULT r = Check( OP_SETFVF, fvf );
	if ( FAILED( r ) ) {
		return r;
	}
	// A vertex format and a declaration exclude each other: setting this one drops the
	// declaration, and SetVertexDeclaration zeroes the format. The one set last is in force.
	state.fvf = fvf;
	if ( state.declaration ) {
		state.declaration->Release();
		state.declaration = nullptr;
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexDeclaration( IDirect3DVertexDeclaration9 *declaration ) {
	HRESULT r = Check( OP_SETVERTEXDECLARATION, declaration ? 1u : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( declaration != state.declaration ) {
		if ( declaration ) {
			declaration->AddRef();
		}
		if ( state.declaration ) {
			state.declaration->Release();
		}
	}
	state.declaration = declaration;
	// Cleared for a null declaration as well, after which draws are refused until a format or a
	// declaration is set.
	state.fvf = 0;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::CreateVertexShader
================
*/
namespace {

// The shader kind and major.minor of two version words agree and the device's is at least the program's.
bool VersionCovers( uint32_t have, uint32_t want ) {
	// A device word of 0xFFFE0300 covers 0xFFFE0200, since the kinds match and 0x0300 is at least
	// 0x0200. It does not cover 0xFFFF0200, which is of the pixel kind.
	return ( have & 0xFFFF0000u ) == ( want & 0xFFFF0000u ) && ( have & 0xFFFF ) >= ( want & 0xFFFF );
}

} // namespace

HRESULT IDirect3DDevice9::CreateVertexShader( const ShaderSource *source, IDirect3DVertexShader9 **shader ) {
	HRESULT r = Check( OP_CREATEVERTEXSHADER, source ? source->version : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	// The version must be within the device's capability and be a vertex version word by itself.
	// The pixel shader counterpart below differs only in the kind it asks for.
	if ( source == nullptr || source->text == nullptr || shader == nullptr ||
		 !VersionCovers( caps.VertexShaderVersion, source->version ) ||
		 ( source->version & 0xFFFF0000u ) != 0xFFFE0000u ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DVertexShader9 *vs = new IDirect3DVertexShader9( this, *source );
	// The shader is tracked only after the backend has accepted it, so the failure path has to
	// tell the backend to forget it before deleting it. Every backend failure reaches the caller
	// as D3DERR_INVALIDCALL.
	if ( FAILED( backend->CreateShader( vs ) ) ) {
		backend->ForgetResource( vs );
		delete vs;
		return D3DERR_INVALIDCALL;
	}
	Track( vs );
	*shader = vs;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreatePixelShader( const ShaderSource *source, IDirect3DPixelShader9 **shader ) {
	HRESULT r = Check( OP_CREATEPIXELSHADER, source ? source->version : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( source == nullptr || source->text == nullptr || shader == nullptr ||
		 !VersionCovers( caps.PixelShaderVersion, source->version ) ||
		 ( source->version & 0xFFFF0000u ) != 0xFFFF0000u ) {
		return D3DERR_INVALIDCALL;
	}
	IDirect3DPixelShader9 *ps = new IDirect3DPixelShader9( this, *source );
	if ( FAILED( backend->CreateShader( ps ) ) ) {
		backend->ForgetResource( ps );
		delete ps;
		return D3DERR_INVALIDCALL;
	}
	Track( ps );
	*shader = ps;
	return D3D_OK;
}

namespace {

// Swaps a bound shader of either kind. The new one is referenced first, so rebinding the same
// shader cannot free it in between; null simply empties the slot.
template <class T>
void Rebind( T *&slot, T *shader ) {
	if ( shader ) {
		shader->AddRef();
	}
	if ( slot ) {
		slot->Release();
	}
	slot = shader;
}

} // namespace

HRESULT IDirect3DDevice9::SetVertexShader( IDirect3DVertexShader9 *shader ) {
	HRESULT r = Check( OP_SETVERTEXSHADER, shader ? 1u : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	Rebind( state.vertexShader, shader );
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader( IDirect3DPixelShader9 *shader ) {
	HRESULT r = Check( OP_SETPIXELSHADER, shader ? 1u : 0u );
	if ( FAILED( r ) ) {
		return r;
	}
	Rebind( state.pixelShader, shader );
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantF( uint32_t first, const float *data, uint32_t count ) {
	uint32_t firstBits = 0;
	// The recorder is given just the first float, as bits. It is read only if the call supplies
	// one, since this runs before the arguments are checked.
	if ( data != nullptr && count > 0 ) {
		std::memcpy( &firstBits, data, 4 );
	}
	HRESULT r = Check( OP_SETVERTEXSHADERCONSTANTF, first, count, firstBits );
	if ( FAILED( r ) ) {
		return r;
	}
	// Comparing count with the room left avoids first + count, which could wrap: first = 10 with
	// count = 0xFFFFFFFF would sum to 9 and pass. The test on first keeps the subtraction from
	// going below zero.
	if ( data == nullptr || first >= MAX_VERTEX_SHADER_CONSTANTS || count > MAX_VERTEX_SHADER_CONSTANTS - first ) {
		return D3DERR_INVALIDCALL;
	}
	// A constant is four floats, so count = 4, one matrix, copies 64 bytes.
	std::memcpy( state.vertexConstants[first], data, (size_t)count * 4 * sizeof( float ) );
	state.constantsVersion++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantF( uint32_t first, const float *data, uint32_t count ) {
	uint32_t firstBits = 0;
	if ( data != nullptr && count > 0 ) {
		std::memcpy( &firstBits, data, 4 );
	}
	HRESULT r = Check( OP_SETPIXELSHADERCONSTANTF, first, count, firstBits );
	if ( FAILED( r ) ) {
		return r;
	}
	if ( data == nullptr || first >= MAX_PIXEL_SHADER_CONSTANTS || count > MAX_PIXEL_SHADER_CONSTANTS - first ) {
		return D3DERR_INVALIDCALL;
	}
	std::memcpy( state.pixelConstants[first], data, (size_t)count * 4 * sizeof( float ) );
	// Vertex and pixel constants share one version counter, so a change to either marks both as
	// changed.
	state.constantsVersion++;
	return D3D_OK;
}

/*
================
IDirect3DDevice9::DrawPrimitive
================
*/
HRESULT IDirect3DDevice9::DrawPrimitive( D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount ) {
	HRESULT r = Check( OP_DRAWPRIMITIVE, type, startVertex, primitiveCount );
	if ( FAILED( r ) ) {
		return r;
	}
	const uint32_t vertices = VertexCount( type, primitiveCount );
	if ( vertices == 0 || ( state.fvf == 0 && state.declaration == nullptr ) ) {
		return D3DERR_INVALIDCALL;
	}
	// every bound stream must hold the vertices drawn
	for ( const StreamSource &s : state.streams ) {
		// Drawing 30 vertices from vertex 100 with a stride of 32 needs 130 * 32 = 4160 bytes
		// after the offset. A stream with stride 0 does not advance and is skipped. The arithmetic
		// is 64-bit so that large arguments cannot wrap.
		if ( s.buffer && s.stride > 0 &&
			 (uint64_t)s.offset + ( (uint64_t)startVertex + vertices ) * s.stride > s.buffer->desc.Size ) {
			return D3DERR_INVALIDCALL;
		}
	}
	if ( state.streams[0].buffer == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	// Tested after the arguments, so a wrong call is refused on a lost device too, while a valid
	// one succeeds and draws nothing.
	if ( lost ) {
		return D3D_OK;
	}
	// Filled by position, so the order must match the fields of DrawCall.
	DrawCall draw = { type, primitiveCount, false, startVertex, 0, 0, vertices, 0, 0, 0 };
	backend->Draw( state, draw );
	return D3D_OK;
}

/*
================
IDirect3DDevice9::DrawIndexedPrimitive
================
*/
HRESULT IDirect3DDevice9::DrawIndexedPrimitive( D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex,
												uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount ) {
	HRESULT r = Check( OP_DRAWINDEXEDPRIMITIVE, type, startIndex, primitiveCount, vertexCount );
	if ( FAILED( r ) ) {
		return r;
	}
	const uint32_t indices = VertexCount( type, primitiveCount );
	if ( indices == 0 || state.indices == nullptr || state.streams[0].buffer == nullptr ||
		 ( state.fvf == 0 && state.declaration == nullptr ) || baseVertex < 0 ) {
		return D3DERR_INVALIDCALL;
	}
	const uint32_t indexSize = state.indices->desc.Format == D3DFMT_INDEX32 ? 4 : 2;
	// The index range is checked before the scan below, which reads that many indices straight
	// from the buffer's memory.
	if ( ( (uint64_t)startIndex + indices ) * indexSize > state.indices->desc.Size ) {
		return D3DERR_INVALIDCALL;
	}
	// the indices must stay inside every bound stream; the range read goes to the backend
	const uint8_t *data = state.indices->data.data() + (size_t)startIndex * indexSize;
	uint32_t	   lowest = 0, highest = 0;
	if ( indexSize == 2 ) {
		// eight lanes at a time, which the compiler turns into vector minima and maxima
		uint16_t low[8], high[8] = {};
		// The minima start at the largest value and the maxima at 0, so the first index seen
		// replaces both. Lanes that are never filled keep these values and do not disturb the
		// merge.
		std::memset( low, 0xFF, sizeof( low ) );
		uint32_t i = 0;
		// With 30 indices three rounds take 24, and the loop after this one folds the other 6 into
		// lane 0.
		for ( ; i + 8 <= indices; i += 8 ) {
			uint16_t v[8];
			std::memcpy( v, data + (size_t)i * 2, sizeof( v ) );
			for ( uint32_t k = 0; k < 8; k++ ) {
				low[k] = v[k] < low[k] ? v[k] : low[k];
				high[k] = v[k] > high[k] ? v[k] : high[k];
			}
		}
		for ( ; i < indices; i++ ) {
			uint16_t index;
			std::memcpy( &index, data + (size_t)i * 2, 2 );
			low[0] = index < low[0] ? index : low[0];
			high[0] = index > high[0] ? index : high[0];
		}
		// Merges the eight lanes into one range.
		lowest = 0xFFFF;
		for ( uint32_t k = 0; k < 8; k++ ) {
			lowest = std::min( lowest, (uint32_t)low[k] );
			highest = std::max( highest, (uint32_t)high[k] );
		}
	} else {
		// 32-bit indices are scanned one at a time, copied out with memcpy so that alignment does
		// not matter.
		lowest = UINT32_MAX;
		for ( uint32_t i = 0; i < indices; i++ ) {
			uint32_t index;
			std::memcpy( &index, data + i * 4, 4 );
			lowest = std::min( lowest, index );
			highest = std::max( highest, index );
		}
	}
	for ( const StreamSource &s : state.streams ) {
		// A stream must hold baseVertex + highest + 1 vertices: base 100, highest index 23 and
		// stride 32 need 124 * 32 = 3968 bytes. The indices really read decide this, not the
		// caller's minIndex and vertexCount.
		if ( s.buffer && s.stride > 0 &&
			 (uint64_t)s.offset + ( (uint64_t)baseVertex + highest + 1 ) * s.stride > s.buffer->desc.Size ) {
			return D3DERR_INVALIDCALL;
		}
	}
	if ( lost ) {
		return D3D_OK;
	}
	// Carries both the range the caller stated and the lowest and highest index measured above.
	DrawCall draw = { type, primitiveCount, true, 0, baseVertex, minIndex, vertexCount, startIndex, lowest, highest };
	backend->Draw( state, draw );
	return D3D_OK;
}

} // namespace gfx
