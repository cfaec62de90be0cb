#ifndef QZ_RENDER_DEVICE_Q_SWAPCHAIN_H
#define QZ_RENDER_DEVICE_Q_SWAPCHAIN_H

#include <cstdint>

#include "platform/win/WindowTypes.h"
#include "render/device/Q_RasterizerTypes.h"
#include "render/device/Q_ResourcePool.h"

namespace gfx {
class IDirect3DSwapChain9;
struct D3DPRESENT_PARAMETERS;
} // namespace gfx

/*
===============================================================================

	Q_SwapChain

	Draws into a second window through an additional swap chain of the device.
	Chains live in the default pool: the pool releases them before a device
	reset and creates them again afterwards.

===============================================================================
*/

class Q_SwapChain {
public:
	win::HWND  window = nullptr;
	uint32_t   width = 0;
	uint32_t   height = 0;
	Q_Viewport viewport;

	Q_SwapChain() = default;
	~Q_SwapChain();

	// A windowed chain of the record's size (0 becomes 1) in the current back-buffer format.
	bool CreateForWindow();
	// Needs the device; a zero width or height becomes 1.
	bool Create( gfx::D3DPRESENT_PARAMETERS &params );
	// Releases the chain and clears window, size and chain (the viewport stays).
	void Kill();
	// Releases the chain only (device reset).
	void ReleaseChain();
	// Presents the chain into its window; a lost device sets the rasterizer's device-lost flag.
	void PresentScene();

	gfx::IDirect3DSwapChain9 *GetChain() const { return chain; }

private:
	gfx::IDirect3DSwapChain9 *chain = nullptr;
};

typedef Q_PoolNode<Q_SwapChain> *HQSWAPCHAIN;

class Q_SwapChainManager {
public:
	static void			Init( uint32_t size );
	static void			Kill();
	// A chain record from the pool (null when the pool is full or absent); the caller fills and creates it.
	static HQSWAPCHAIN	CreateSwapChain();
	static void			DestroySwapChain( HQSWAPCHAIN handle );
	static Q_SwapChain *GetSwapChain( HQSWAPCHAIN handle );
	static void			ReleaseAll();
	static void			RestoreAll();
};

#endif
