#include "platform/gfx/Backend.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

/*
===============================================================================

	The recording backend: render targets are B, G, R, A bytes in the surface's
	own memory; clears fill them, draws leave them.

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
		const uint8_t bgra[4] = { (uint8_t)color, (uint8_t)( color >> 8 ), (uint8_t)( color >> 16 ),
								  (uint8_t)( color >> 24 ) };
		for ( int32_t y = y1; y < y2; y++ ) {
			uint8_t *row = target->pixels.data() + ( (size_t)y * w ) * 4;
			for ( int32_t x = x1; x < x2; x++ ) {
				std::memcpy( row + x * 4, bgra, 4 );
			}
		}
	}

	HRESULT ReadPixels( IDirect3DSurface9 *target, uint8_t *bgra ) override {
		Ensure( target );
		std::memcpy( bgra, target->pixels.data(), target->pixels.size() );
		return D3D_OK;
	}

private:
	static void Ensure( IDirect3DSurface9 *target ) {
		const size_t size = (size_t)target->desc.Width * target->desc.Height * 4;
		if ( target->pixels.size() != size ) {
			target->pixels.assign( size, 0 );
		}
	}
};

} // namespace

std::unique_ptr<Backend> CreateRecordingBackend() {
	return std::make_unique<RecordingBackend>();
}

} // namespace gfx
