// Texture files: the first byte picks the reader (even: TGA, odd: DDS); the rest is the file, read from
// memory into a texture of the recording device. A DDS file also goes through the CPU decoder. What
// fails leaves no texture; what reads has levels of the sizes its header gave.

#include <cstdlib>
#include <cstring>

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"

namespace {

bool s_ready = false;

// The rasterizer on the recording device in a window of the dummy video driver, once per process.
void Start() {
	if ( s_ready ) {
		return;
	}
	setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	gfx::SetRecordingAdapter( gfx::AdapterDescription() );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "FuzzTexture";
	win::RegisterClass( &wc );
	win::HWND			 window = win::CreateWindowEx( 0, "FuzzTexture", "FuzzTexture", win::WS_CAPTION, 0, 0, 64, 64, nullptr,
													   nullptr, nullptr, nullptr );
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
		abort();
	}
	s_ready = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	Start();
	const bool dds = ( data[0] & 1 ) != 0;
	Q_File	   file;
	if ( !file.OpenMemory( data + 1, static_cast<unsigned int>( size - 1 ), false ) ) {
		return 0;
	}
	Q_String name;
	name.AssignNarrow( "fuzz.dds" );
	Q_Texture  texture;
	const bool read = dds ? texture.ReadDds( nullptr, file, name ) : texture.ReadTga( file );
	file.Close();
	gfx::IDirect3DTexture9 *d = texture.GetD3DTexture();
	if ( !read ) {
		if ( d != nullptr ) {
			abort(); // a failed read frees what it made
		}
	} else {
		if ( d == nullptr || d->width == 0 || d->height == 0 || d->width > 4096 || d->height > 4096 ) {
			abort();
		}
		for ( uint32_t level = 0; level < d->GetLevelCount(); level++ ) {
			if ( d->data[level].size() < gfx::LevelSize( d->format, d->LevelWidth( level ), d->LevelHeight( level ) ) ) {
				abort();
			}
		}
	}
	texture.Reset();
	if ( dds ) {
		gfx::IDirect3DTexture9 *decoded = nullptr;
		const gfx::HRESULT		hr = gfx::D3DXCreateTextureFromFileInMemory( Q_Rasterizer::GetDevice(), data + 1,
																			 static_cast<uint32_t>( size - 1 ), &decoded );
		if ( gfx::SUCCEEDED( hr ) != ( decoded != nullptr ) ) {
			abort();
		}
		if ( decoded != nullptr ) {
			decoded->Release();
		}
	}
	return 0;
}
