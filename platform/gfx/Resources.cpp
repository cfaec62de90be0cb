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
	: Resource( device_, desc_.Pool ), desc( desc_ ), locked( false ) {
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
		if ( rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
			 (uint32_t)rect->right > desc.Width || (uint32_t)rect->bottom > desc.Height ) {
			return D3DERR_INVALIDCALL;
		}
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
	version++;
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
	if ( size == 0 && offset <= desc.Size ) {
		size = desc.Size - offset;
	}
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
			locked = false;
			return r;
		}
	}
	if ( !locked ) {
		return D3DERR_INVALIDCALL;
	}
	locked = false;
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
