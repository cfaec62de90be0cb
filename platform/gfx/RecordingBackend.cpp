#include "platform/gfx/Backend.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

/*
===============================================================================

	The recording backend: render targets are B, G, R, A bytes in the surface's
	own memory; clears fill them, draws leave them. A clear of a whole target
	only notes its colour in the surface's backend fields (backendName 1,
	the colour in backendName2); the bytes are filled when a part of the
	target is cleared, and a read back of a target still waiting gives the
	colour without filling it.

===============================================================================
*/
class RecordingBackend : public Backend {
public:
	HRESULT Open( const D3DPRESENT_PARAMETERS & ) override { return D3D_OK; }
	HRESULT Reset( const D3DPRESENT_PARAMETERS & ) override { return D3D_OK; }
	HRESULT CreateShader( ShaderResource * ) override { return D3D_OK; }
	void	ForgetResource( Resource	*) override {}
	void	Draw( const DeviceState &, const DrawCall	 &) override {}
	HRESULT Present( IDirect3DSurface9 *, HWND, bool ) override { return D3D_OK; }
	void	SetGammaRamp( const D3DGAMMARAMP	&) override {}
	bool	SupportsTextureFormat( D3DFORMAT ) const override { return true; }

	void Clear( const DeviceState &state, const D3DRECT &rect, uint32_t flags, D3DCOLOR color, float,
				uint32_t ) override {
		IDirect3DSurface9 *target = state.renderTarget;
		if ( ( flags & D3DCLEAR_TARGET ) == 0 || target == nullptr ) {
			return;
		}
		Ensure( target );
		const int32_t w = (int32_t)target->desc.Width;
		const int32_t h = (int32_t)target->desc.Height;
		const int32_t x1 = std::clamp( rect.x1, 0, w ), x2 = std::clamp( rect.x2, 0, w );
		const int32_t y1 = std::clamp( rect.y1, 0, h ), y2 = std::clamp( rect.y2, 0, h );
		if ( x1 == 0 && y1 == 0 && x2 == w && y2 == h ) {
			target->backendName = FILL_WAITING;
			target->backendName2 = color;
			return;
		}
		Fill( target );
		for ( int32_t y = y1; y < y2; y++ ) {
			uint8_t *row = target->pixels.data() + ( (size_t)y * w ) * 4;
			Repeat( row + x1 * 4, (size_t)( x2 > x1 ? x2 - x1 : 0 ), color );
		}
	}

	HRESULT ReadPixels( IDirect3DSurface9 *target, uint8_t *bgra ) override {
		Ensure( target );
		if ( target->backendName == FILL_WAITING ) {
			Repeat( bgra, target->pixels.size() / 4, target->backendName2 );
		} else {
			std::memcpy( bgra, target->pixels.data(), target->pixels.size() );
		}
		return D3D_OK;
	}

private:
	static constexpr uint32_t FILL_WAITING = 1;

	// Storage of the target's size; new storage is black and waits for no fill.
	static void Ensure( IDirect3DSurface9 *target ) {
		const size_t size = (size_t)target->desc.Width * target->desc.Height * 4;
		if ( target->pixels.size() != size ) {
			target->pixels.assign( size, 0 );
			target->backendName = 0;
		}
	}
	// The waiting fill of the whole target, if any.
	static void Fill( IDirect3DSurface9 *target ) {
		if ( target->backendName == FILL_WAITING ) {
			Repeat( target->pixels.data(), target->pixels.size() / 4, target->backendName2 );
			target->backendName = 0;
		}
	}
	// count pixels of the colour as B, G, R, A.
	static void Repeat( uint8_t *out, size_t count, D3DCOLOR color ) {
		const uint8_t bgra[4] = { (uint8_t)color, (uint8_t)( color >> 8 ), (uint8_t)( color >> 16 ),
								  (uint8_t)( color >> 24 ) };
		for ( size_t i = 0; i < count; i++ ) {
			std::memcpy( out + i * 4, bgra, 4 );
		}
	}
};

} // namespace

std::unique_ptr<Backend> CreateRecordingBackend() {
	return std::make_unique<RecordingBackend>();
}

} // namespace gfx
