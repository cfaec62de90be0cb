/*
 * Counts references, hands out pointers into the memory that holds surface, texture and buffer
 * contents, and notes a change by raising the resource's version. A lock checks its range,
 * remembers what is locked and returns a pointer; the matching unlock raises the version, and for
 * buffers it also widens a dirty byte range. Texture and buffer locks and unlocks go to the
 * device's recorder before their arguments are checked, so refused calls are recorded too. Level
 * surfaces hold a reference on their texture, while a swap chain owns its back buffer directly at
 * 0 references.
 */
#include "platform/gfx/Resources.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"

namespace gfx {

/*
================
Resource
================
*/
Resource::Resource( IDirect3DDevice9 *device_, D3DPOOL pool_ )
	: device( device_ ), pool( pool_ ), refs( 1 ), implicit( false ), counted( false ), backendName( 0 ),
	  backendName2( 0 ), version( 1 ), backendVersion( 0 ), dirtyBegin( 0 ), dirtyEnd( 0 ) {
}

void Resource::MarkDirty( uint32_t begin, uint32_t end ) {
	// Equal ends mean that nothing is dirty yet, so the new range replaces the old one. Otherwise
	// one range is kept that covers both: [16, 32) followed by [64, 80) becomes [16, 80), with the
	// untouched gap included.
	if ( dirtyBegin == dirtyEnd ) {
		dirtyBegin = begin;
		dirtyEnd = end;
	} else {
		dirtyBegin = begin < dirtyBegin ? begin : dirtyBegin;
		dirtyEnd = end > dirtyEnd ? end : dirtyEnd;
	}
	version++;
}

Resource::~Resource() {
}

uint32_t Resource::AddRef() {
	return ++refs;
}

uint32_t Resource::Release() {
	// The count is kept in a local because the object may be gone by the return. An implicit
	// resource stays alive at 0 and can be handed out again by AddRef. For the others, Untrack
	// must come before the delete, while the device can still be given a live pointer.
	const uint32_t left = --refs;
	if ( left == 0 && !implicit ) {
		if ( device != nullptr ) {
			device->Untrack( this );
		}
		delete this;
	}
	return left;
}

/*
================
IDirect3DSurface9
================
*/
IDirect3DSurface9::IDirect3DSurface9( IDirect3DDevice9 *device_, const D3DSURFACE_DESC &desc_ )
	: Resource( device_, desc_.Pool ), desc( desc_ ), locked( false ), container( nullptr ), face( 0 ), level( 0 ) {
}

IDirect3DSurface9::~IDirect3DSurface9() {
	// Gives back the reference taken in GetFaceSurface. If it was the last one, the texture is
	// freed here as well.
	if ( container != nullptr ) {
		container->Release();
	}
}

HRESULT IDirect3DSurface9::GetDesc( D3DSURFACE_DESC *out ) const {
	if ( out == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*out = desc;
	return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect( D3DLOCKED_RECT *out, const RECT *rect, uint32_t ) {
	const uint32_t bpp = BytesPerPixel( desc.Format );
	if ( out == nullptr || locked || desc.Pool != D3DPOOL_SYSTEMMEM || bpp == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	size_t offset = 0;
	if ( rect != nullptr ) {
		// The signs and the order of the edges are tested first, so right and bottom are known to
		// be positive when they are cast to unsigned. An empty rectangle is refused.
		if ( rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
			 (uint32_t)rect->right > desc.Width || (uint32_t)rect->bottom > desc.Height ) {
			return D3DERR_INVALIDCALL;
		}
		// Rows are packed without padding. With a width of 640, 4 bytes per pixel, left 10 and top
		// 2, the offset is (2 * 640 + 10) * 4 = 5160.
		offset = ( (size_t)rect->top * desc.Width + rect->left ) * bpp;
	}
	out->Pitch = (int32_t)( desc.Width * bpp );
	out->pBits = pixels.data() + offset;
	locked = true;
	return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
	if ( !locked ) {
		return D3DERR_INVALIDCALL;
	}
	locked = false;
	// Surfaces keep no dirty range, so an unlock counts as a change of the whole surface even if
	// nothing was written.
	version++;
	return D3D_OK;
}

/*
================
Texture formats
================
*/
uint32_t TextureBytesPerPixel( D3DFORMAT format ) {
	switch ( format ) {
		case D3DFMT_R3G3B2:
		case D3DFMT_A8:
		case D3DFMT_P8:
		case D3DFMT_L8:
		case D3DFMT_A4L4: return 1;
		case D3DFMT_R5G6B5:
		case D3DFMT_X1R5G5B5:
		case D3DFMT_A1R5G5B5:
		case D3DFMT_A4R4G4B4:
		case D3DFMT_A8R3G3B2:
		case D3DFMT_X4R4G4B4:
		case D3DFMT_A8P8:
		case D3DFMT_A8L8:
		case D3DFMT_V8U8:
		case D3DFMT_L6V5U5: return 2;
		case D3DFMT_R8G8B8: return 3;
		case D3DFMT_A8R8G8B8:
		case D3DFMT_X8R8G8B8:
		case D3DFMT_A2B10G10R10:
		case D3DFMT_G16R16:
		case D3DFMT_X8L8V8U8:
		case D3DFMT_Q8W8V8U8:
		case D3DFMT_V16U16:
		case D3DFMT_A2W10V10U10: return 4;
		// Block formats land here too, so callers must test IsBlockFormat first, as LevelPitch
		// does.
		default: return 0;
	}
}

bool IsBlockFormat( D3DFORMAT format ) {
	return BlockBytes( format ) != 0;
}

uint32_t BlockBytes( D3DFORMAT format ) {
	switch ( format ) {
		case D3DFMT_DXT1: return 8;
		case D3DFMT_DXT2:
		case D3DFMT_DXT3:
		case D3DFMT_DXT4:
		case D3DFMT_DXT5: return 16;
		default: return 0;
	}
}

uint32_t LevelPitch( D3DFORMAT format, uint32_t width ) {
	if ( IsBlockFormat( format ) ) {
		// A partly covered block takes full space: a DXT1 row 5 pixels wide needs 2 blocks, 16
		// bytes. The lower bound of 1 matters only for width 0.
		return ( ( width + 3 ) / 4 > 0 ? ( width + 3 ) / 4 : 1 ) * BlockBytes( format );
	}
	return width * TextureBytesPerPixel( format );
}

uint32_t LevelSize( D3DFORMAT format, uint32_t width, uint32_t height ) {
	if ( IsBlockFormat( format ) ) {
		const uint32_t rows = ( height + 3 ) / 4 > 0 ? ( height + 3 ) / 4 : 1;
		return LevelPitch( format, width ) * rows;
	}
	return LevelPitch( format, width ) * height;
}

uint32_t FullChainLevels( uint32_t width, uint32_t height ) {
	uint32_t n = 1;
	// A side that reaches 1 stays there while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x
	// 1 gives 4 levels. A side of 0 is treated as finished.
	while ( width > 1 || height > 1 ) {
		width = width > 1 ? width / 2 : 1;
		height = height > 1 ? height / 2 : 1;
		n++;
	}
	return n;
}

/*
================
IDirect3DBaseTexture9
================
*/
IDirect3DBaseTexture9::IDirect3DBaseTexture9( IDirect3DDevice9 *device_, D3DRESOURCETYPE type_, D3DFORMAT format_,
											  uint32_t usage_, D3DPOOL pool_, uint32_t width_, uint32_t height_,
											  uint32_t levels_, uint32_t faces_ )
	: Resource( device_, pool_ ), type( type_ ), format( format_ ), usage( usage_ ), width( width_ ),
	  height( height_ ), levels( levels_ ), faces( faces_ ), lockedLevels( faces_, -1 ), targetVersion( 0 ) {
	// One flat array holds the faces one after another, each with its full chain: with 3 levels,
	// level 1 of face 2 is entry 7. The levels start zeroed, and a format of unknown size gets
	// empty ones.
	data.resize( (size_t)faces * levels );
	for ( uint32_t f = 0; f < faces; f++ ) {
		for ( uint32_t l = 0; l < levels; l++ ) {
			data[f * levels + l].assign( LevelSize( format, LevelWidth( l ), LevelHeight( l ) ), 0 );
		}
	}
}

uint32_t IDirect3DBaseTexture9::LevelWidth( uint32_t level ) const {
	// Shifting a 32-bit value by 32 or more is undefined, hence the test. A width of 5 gives 5, 2,
	// 1, and the 0 of later levels is raised to 1.
	const uint32_t w = level < 32 ? width >> level : 0;
	return w > 0 ? w : 1;
}

uint32_t IDirect3DBaseTexture9::LevelHeight( uint32_t level ) const {
	const uint32_t h = level < 32 ? height >> level : 0;
	return h > 0 ? h : 1;
}

HRESULT IDirect3DBaseTexture9::GetLevelDesc( uint32_t level, D3DSURFACE_DESC *out ) const {
	if ( out == nullptr || level >= levels ) {
		return D3DERR_INVALIDCALL;
	}
	*out = { format, D3DRTYPE_SURFACE, usage, pool, LevelWidth( level ), LevelHeight( level ) };
	return D3D_OK;
}

HRESULT IDirect3DBaseTexture9::LockFace( uint32_t f, uint32_t level, D3DLOCKED_RECT *out, const RECT *rect,
										 uint32_t flags ) {
	if ( device != nullptr && device->GetRecorder() ) {
		const HRESULT r = device->GetRecorder()->Record( OP_LOCKRECT, f, level, flags, 0 );
		if ( FAILED( r ) ) {
			return r;
		}
	}
	// The face is checked before it indexes lockedLevels. There is one entry per face, so while
	// one level is locked, the other levels of that face are refused too; other faces are not
	// affected.
	if ( out == nullptr || f >= faces || level >= levels || lockedLevels[f] >= 0 || ( usage & D3DUSAGE_RENDERTARGET ) ) {
		return D3DERR_INVALIDCALL;
	}
	const uint32_t w = LevelWidth( level ), h = LevelHeight( level );
	const uint32_t pitch = LevelPitch( format, w );
	size_t		   offset = 0;
	if ( rect != nullptr ) {
		if ( rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
			 (uint32_t)rect->right > w || (uint32_t)rect->bottom > h ) {
			return D3DERR_INVALIDCALL;
		}
		if ( IsBlockFormat( format ) ) {
			// Only the left and top edges must lie on a block border. The right and bottom edges
			// may fall inside a block, as they have to on a level 2 pixels wide.
			if ( ( rect->left & 3 ) || ( rect->top & 3 ) ) {
				return D3DERR_INVALIDCALL;
			}
			// Here pitch is the size of a row of blocks. For DXT1 at width 64 the pitch is 128, so
			// left 8 and top 4 give 1 * 128 + 2 * 8 = 144.
			offset = (size_t)( rect->top / 4 ) * pitch + (size_t)( rect->left / 4 ) * BlockBytes( format );
		} else {
			offset = (size_t)rect->top * pitch + (size_t)rect->left * TextureBytesPerPixel( format );
		}
	}
	out->Pitch = (int32_t)pitch;
	out->pBits = data[f * levels + level].data() + offset;
	lockedLevels[f] = (int32_t)level;
	return D3D_OK;
}

HRESULT IDirect3DBaseTexture9::UnlockFace( uint32_t f, uint32_t level ) {
	if ( device != nullptr && device->GetRecorder() ) {
		const HRESULT r = device->GetRecorder()->Record( OP_UNLOCKRECT, f, level, 0, 0 );
		// An injected failure leaves the face locked and the version unchanged, so the unlock can
		// be tried again.
		if ( FAILED( r ) ) {
			return r;
		}
	}
	if ( f >= faces || lockedLevels[f] != (int32_t)level ) {
		return D3DERR_INVALIDCALL;
	}
	lockedLevels[f] = -1;
	version++;
	return D3D_OK;
}

HRESULT IDirect3DBaseTexture9::GetFaceSurface( uint32_t f, uint32_t level, IDirect3DSurface9 **out ) {
	if ( out == nullptr || f >= faces || level >= levels || device == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	// Each call makes a new surface object, even for the same level. The surface gets no copy of
	// the level's bytes; it refers to them through container, face and level.
	IDirect3DSurface9 *s = new IDirect3DSurface9(
		device, { format, D3DRTYPE_SURFACE, usage, pool, LevelWidth( level ), LevelHeight( level ) } );
	s->container = this;
	s->face = f;
	s->level = level;
	AddRef();
	device->Track( s );
	*out = s;
	return D3D_OK;
}

/*
================
BufferResource
================
*/
template <typename DESC, uint32_t KIND>
BufferResource<DESC, KIND>::BufferResource( IDirect3DDevice9 *device_, const DESC &desc_ )
	: Resource( device_, desc_.Pool ), desc( desc_ ), data( desc_.Size, 0 ), locked( false ), lockBegin( 0 ),
	  lockEnd( 0 ) {
}

template <typename DESC, uint32_t KIND>
HRESULT BufferResource<DESC, KIND>::Lock( uint32_t offset, uint32_t size, void **out, uint32_t flags ) {
	if ( device != nullptr && device->GetRecorder() ) {
		const HRESULT r = device->GetRecorder()->Record( OP_LOCK, offset, size, flags, KIND );
		if ( FAILED( r ) ) {
			return r;
		}
	}
	// Size 0 means up to the end: offset 60 in a buffer of 100 bytes gives 40. The offset test
	// keeps the subtraction from wrapping, and an offset equal to the buffer's size leaves 0,
	// which is refused below.
	if ( size == 0 && offset <= desc.Size ) {
		size = desc.Size - offset;
	}
	// The sum is made in 64 bits, since in 32 bits a large offset plus size could wrap to a small
	// number and pass. Once it has passed, lockEnd fits in 32 bits.
	if ( out == nullptr || locked || (uint64_t)offset + size > desc.Size || size == 0 ) {
		return D3DERR_INVALIDCALL;
	}
	*out = data.data() + offset;
	locked = true;
	lockBegin = offset;
	lockEnd = offset + size;
	return D3D_OK;
}

template <typename DESC, uint32_t KIND>
HRESULT BufferResource<DESC, KIND>::Unlock() {
	if ( device != nullptr && device->GetRecorder() ) {
		const HRESULT r = device->GetRecorder()->Record( OP_UNLOCK, 0, 0, 0, KIND );
		if ( FAILED( r ) ) {
			// Unlike UnlockFace, a failure injected here still ends the lock; the range is not
			// marked and the version stays as it was.
			locked = false;
			return r;
		}
	}
	if ( !locked ) {
		return D3DERR_INVALIDCALL;
	}
	locked = false;
	// The whole locked range counts as changed, however little of it was written.
	MarkDirty( lockBegin, lockEnd );
	return D3D_OK;
}

template <typename DESC, uint32_t KIND>
HRESULT BufferResource<DESC, KIND>::GetDesc( DESC *out ) const {
	if ( out == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*out = desc;
	return D3D_OK;
}

// The member bodies are visible only in this source file, so a further kind of buffer needs its
// own instantiation here.
template class BufferResource<D3DVERTEXBUFFER_DESC, 0>;
template class BufferResource<D3DINDEXBUFFER_DESC, 1>;

/*
================
IDirect3DVertexBuffer9
================
*/
IDirect3DVertexBuffer9::IDirect3DVertexBuffer9( IDirect3DDevice9 *device_, const D3DVERTEXBUFFER_DESC &desc_ )
	: BufferResource( device_, desc_ ) {
}

/*
================
IDirect3DIndexBuffer9
================
*/
IDirect3DIndexBuffer9::IDirect3DIndexBuffer9( IDirect3DDevice9 *device_, const D3DINDEXBUFFER_DESC &desc_ )
	: BufferResource( device_, desc_ ) {
}

/*
================
IDirect3DVertexDeclaration9
================
*/
IDirect3DVertexDeclaration9::IDirect3DVertexDeclaration9( IDirect3DDevice9 *device_ )
	: Resource( device_, D3DPOOL_MANAGED ) {
}

namespace {

// Shared by vertex and pixel shaders and raised before use, so the first serial is 1. Being
// atomic, it gives different numbers to shaders created on different threads.
std::atomic<uint64_t> s_shaderSerial{ 0 };

} // namespace

// The version member here is the shader version word and hides the change counter of the same name
// in Resource. The text is copied, so the source string need not outlive this call.
ShaderResource::ShaderResource( IDirect3DDevice9 *device_, const ShaderSource &source, bool pixel_ )
	: Resource( device_, D3DPOOL_MANAGED ), version( source.version ), text( source.text ), pixel( pixel_ ),
	  serial( ++s_shaderSerial ) {
}

/*
================
IDirect3DSwapChain9
================
*/
IDirect3DSwapChain9::IDirect3DSwapChain9( IDirect3DDevice9 *device_, const D3DPRESENT_PARAMETERS &params_ )
	: Resource( device_, D3DPOOL_DEFAULT ), params( params_ ) {
	backBuffer = new IDirect3DSurface9( device_, { params.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
												   D3DPOOL_DEFAULT, params.BackBufferWidth,
												   params.BackBufferHeight } );
	// The chain owns the buffer without counting itself. Callers of GetBackBuffer raise the count
	// from 0, and their last Release brings it back to 0 without freeing the buffer.
	backBuffer->implicit = true;
	backBuffer->refs = 0;
}

IDirect3DSwapChain9::~IDirect3DSwapChain9() {
	if ( device != nullptr ) {
		device->Untrack( backBuffer );
	}
	if ( backBuffer->refs == 0 ) {
		delete backBuffer;
	} else {
		// A caller still holds the buffer, so it becomes an ordinary resource that its last
		// Release frees. The device is cleared because the buffer has already been untracked
		// above.
		backBuffer->implicit = false;
		backBuffer->device = nullptr;
	}
}

HRESULT IDirect3DSwapChain9::Present( const RECT *source, const RECT *dest, HWND window, const void *dirty,
									  uint32_t ) {
	if ( device == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	if ( device->GetRecorder() ) {
		const HRESULT r = device->GetRecorder()->Record( OP_SWAPCHAINPRESENT, 0, 0, 0, 0 );
		if ( FAILED( r ) ) {
			return r;
		}
	}
	// Only a plain present of the whole buffer to the chain's own window is supported; a
	// rectangle, another window or a dirty region is refused.
	if ( source || dest || window || dirty ) {
		return D3DERR_INVALIDCALL;
	}
	return device->PresentChain( this );
}

HRESULT IDirect3DSwapChain9::GetBackBuffer( uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface9 **surface ) {
	if ( surface == nullptr || index != 0 ) {
		return D3DERR_INVALIDCALL;
	}
	*surface = backBuffer;
	backBuffer->AddRef();
	return D3D_OK;
}

} // namespace gfx
