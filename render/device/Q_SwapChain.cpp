/*
 * Presents scenes into windows through additional Direct3D swap chains, kept in a fixed pool and
 * reached by handle. A handle is taken first and its chain is created afterwards, so an object in
 * use may have no chain, and presenting it then does nothing. ReleaseAll drops the chains, as
 * Direct3D 9 demands before a device reset, while window and size stay in the object; RestoreAll
 * builds the chains again from those.
 */
#include "render/device/Q_SwapChain.h"

#include "render/device/Q_RasterizerLocal.h"

using namespace gfx;

namespace {

Q_ResourcePool<Q_SwapChain> s_swapChains;

} // namespace

Q_SwapChain::~Q_SwapChain() {
	ReleaseChain();
}

bool Q_SwapChain::CreateForWindow() {
	D3DPRESENT_PARAMETERS pp = {};
	// For a windowed chain Direct3D reads a size of 0 as the window's own size, so 1 is asked for
	// instead.
	pp.BackBufferWidth = width == 0 ? 1 : width;
	pp.BackBufferHeight = height == 0 ? 1 : height;
	pp.BackBufferFormat = g_Rasterizer->backBufferFormat;
	pp.BackBufferCount = 1;
	pp.MultiSampleType = D3DMULTISAMPLE_NONE;
	pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
	pp.hDeviceWindow = window;
	pp.Windowed = 1;
	pp.EnableAutoDepthStencil = 0;
	pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
	return Create( pp );
}

bool Q_SwapChain::Create( D3DPRESENT_PARAMETERS &params ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr ) {
		return false;
	}
	ReleaseChain();
	if ( params.BackBufferWidth == 0 ) {
		params.BackBufferWidth = 1;
	}
	if ( params.BackBufferHeight == 0 ) {
		params.BackBufferHeight = 1;
	}
	const HRESULT hr = device->CreateAdditionalSwapChain( &params, &chain );
	if ( FAILED( hr ) ) {
		chain = nullptr;
		RasterizerError( 165, hr );
		return false;
	}
	// Kept so that CreateForWindow can rebuild the chain later.
	window = params.hDeviceWindow;
	width = params.BackBufferWidth;
	height = params.BackBufferHeight;
	return true;
}

void Q_SwapChain::ReleaseChain() {
	if ( chain != nullptr ) {
		chain->Release();
		chain = nullptr;
	}
}

void Q_SwapChain::Kill() {
	ReleaseChain();
	window = nullptr;
	width = 0;
	height = 0;
}

void Q_SwapChain::PresentScene() {
	if ( chain == nullptr ) {
		return;
	}
	const HRESULT hr = chain->Present( nullptr, nullptr, nullptr, nullptr, 0 );
	if ( hr == D3DERR_DEVICELOST || hr == D3DERR_DEVICENOTRESET ) {
		Q_Rasterizer::SetDeviceLost();
	} else if ( FAILED( hr ) ) {
		RasterizerError( 169, hr );
	}
}

void Q_SwapChainManager::Init( uint32_t size ) {
	Kill();
	s_swapChains.Init( size );
}

void Q_SwapChainManager::Kill() {
	// Free moves the node to the free list and rewrites its next pointer, so the loop starts from
	// the head again each time.
	for ( HQSWAPCHAIN h = s_swapChains.FirstUsed(); h != nullptr; h = s_swapChains.FirstUsed() ) {
		h->data->Kill();
		s_swapChains.Free( h );
	}
	s_swapChains.Kill();
}

HQSWAPCHAIN Q_SwapChainManager::CreateSwapChain() {
	return s_swapChains.TakeFree();
}

void Q_SwapChainManager::DestroySwapChain( HQSWAPCHAIN handle ) {
	Q_SwapChain *chain = s_swapChains.Get( handle );
	if ( chain == nullptr ) {
		return;
	}
	// The pool does not reset objects, so chain and window are dropped before the object can be
	// handed out again.
	chain->Kill();
	s_swapChains.Free( handle );
}

Q_SwapChain *Q_SwapChainManager::GetSwapChain( HQSWAPCHAIN handle ) {
	return s_swapChains.Get( handle );
}

void Q_SwapChainManager::ReleaseAll() {
	for ( HQSWAPCHAIN h = s_swapChains.FirstUsed(); h != nullptr; h = h->next ) {
		h->data->ReleaseChain();
	}
}

void Q_SwapChainManager::RestoreAll() {
	for ( HQSWAPCHAIN h = s_swapChains.FirstUsed(); h != nullptr; h = h->next ) {
		if ( h->data->window != nullptr ) {
			h->data->CreateForWindow();
		}
	}
}
