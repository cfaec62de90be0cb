/*
 * Measures how long a 1024 x 1024 texture takes from its file bytes to a finished frame that shows
 * it, for a 32-bit TGA, a DXT1 file and a DXT1 file decoded on the processor. TextureFrame owns
 * the device, a quad that fills the 64 x 64 window, a surface for reading back and a temporary
 * folder. The first two benchmarks save a file there and run LoadAndDraw, which goes through the
 * texture pool; the third hands its bytes straight to the decoder. Images are made and encoded
 * before the loops, so that work is not timed.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Q_String.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"
#include "tools/TextureWriters.h"

// Texture loads on the OpenGL device of the offscreen driver (Mesa's software rasterizer where no GPU
// exists), from a file on disk through the texture pool to the first draw that samples the texture; the
// frame is read back so the upload and the draw have finished. Bytes are the file's.

namespace {

// The fields follow the order Direct3D expects for the format set in Draw: a transformed position,
// then one pair of texture coordinates.
struct TexturedVertex {
	float x, y, z, rhw;
	float u, v;
};

const uint32_t SIDE = 1024;

// A 1024 x 1024 image of soft noise-like bands (so DXT blocks are not all alike).
std::vector<uint32_t> Image() {
	std::vector<uint32_t> image( (size_t)SIDE * SIDE );
	for ( uint32_t y = 0; y < SIDE; y++ ) {
		for ( uint32_t x = 0; x < SIDE; x++ ) {
			// The product wraps at 32 bits, and the top four bits of h put 0 to 15 into blue. Red
			// and green repeat every 256 pixels. At x = 1, y = 0, h is 0x165667B1, so the pixel is
			// 0xFF010001.
			const uint32_t h = ( x * 374761393u ) ^ ( y * 668265263u );
			image[(size_t)y * SIDE + x] = 0xFF000000u | ( ( x & 0xFF ) << 16 ) | ( ( y & 0xFF ) << 8 ) | ( h >> 28 );
		}
	}
	return image;
}

class TextureFrame {
public:
	TextureFrame() {
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "TextureBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "TextureBench", "TextureBench", win::WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		ready = window != nullptr && Q_Rasterizer::Init( settings, window );
		if ( !ready ) {
			return;
		}
		device = Q_Rasterizer::GetDevice();
		// Direct3D 9 puts pixel centres on whole coordinates, so a quad from -0.5 to 63.5 covers
		// exactly the 64 pixels of each side. The corners are in strip order: top left, top right,
		// bottom left, bottom right.
		const TexturedVertex quad[4] = {
			{ -0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f },
			{ -0.5f, 63.5f, 0.5f, 1.0f, 0.0f, 1.0f },
			{ 63.5f, 63.5f, 0.5f, 1.0f, 1.0f, 1.0f },
		};
		// GetRenderTargetData needs a target in system memory with the size and format of the
		// render target, which is why the surface is 64 x 64 like the window. If the vertex buffer
		// fails, the surface is not created and copy stays null.
		ready = device->CreateVertexBuffer( sizeof( quad ), 0, 0, gfx::D3DPOOL_MANAGED, &vb, nullptr ) == gfx::D3D_OK &&
				device->CreateOffscreenPlainSurface( 64, 64, gfx::D3DFMT_X8R8G8B8, gfx::D3DPOOL_SYSTEMMEM, &copy,
													 nullptr ) == gfx::D3D_OK;
		void *p = nullptr;
		if ( ready && vb->Lock( 0, 0, &p, 0 ) == gfx::D3D_OK ) {
			std::memcpy( p, quad, sizeof( quad ) );
			vb->Unlock();
		}
		// The process id keeps two runs at the same time out of each other's folder.
		folder = std::filesystem::temp_directory_path() / ( "qz_texture_bench_" + std::to_string( getpid() ) );
		std::filesystem::create_directories( folder );
	}
	// The buffer and the surface belong to the device, so they are released before it is killed.
	// Either can be null after a failed start.
	~TextureFrame() {
		if ( vb ) {
			vb->Release();
		}
		if ( copy ) {
			copy->Release();
		}
		Q_Rasterizer::Kill();
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "TextureBench", nullptr );
		std::error_code ignored;
		// The overload with an error code does not throw when a file cannot be removed, which
		// matters in a destructor.
		std::filesystem::remove_all( folder, ignored );
	}

	// Writes a file into the bench folder; its engine path.
	Q_String Save( const std::string &name, const std::vector<uint8_t> &bytes ) {
		const std::filesystem::path path = folder / name;
		FILE					   *f = std::fopen( path.c_str(), "wb" );
		if ( f != nullptr ) {
			std::fwrite( bytes.data(), 1, bytes.size(), f );
			std::fclose( f );
		}
		std::string engine = path.string();
		// Engine paths use backslashes: /tmp/a/bench.tga becomes \tmp\a\bench.tga.
		for ( char &c : engine ) {
			c = c == '/' ? '\\' : c;
		}
		Q_String out;
		out.AssignNarrow( engine.c_str() );
		return out;
	}

	// Draws the frame sampling the texture and reads it back.
	void Draw( gfx::IDirect3DBaseTexture9 *texture ) {
		device->SetTexture( 0, texture );
		// Selecting the first argument, set to the texture on the next line, outputs the sampled
		// colour unchanged.
		device->SetTextureStageState( 0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_SELECTARG1 );
		device->SetTextureStageState( 0, gfx::D3DTSS_COLORARG1, gfx::D3DTA_TEXTURE );
		device->SetStreamSource( 0, vb, 0, sizeof( TexturedVertex ) );
		// Must describe TexturedVertex: the shifted 1 stands for one set of texture coordinates.
		device->SetFVF( gfx::D3DFVF_XYZRHW | ( 1u << gfx::D3DFVF_TEXCOUNT_SHIFT ) );
		device->BeginScene();
		device->DrawPrimitive( gfx::D3DPT_TRIANGLESTRIP, 0, 2 );
		device->EndScene();
		gfx::IDirect3DSurface9 *rt = nullptr;
		device->GetRenderTarget( 0, &rt );
		// The copy can only be complete once the draw has finished, so the upload and the draw
		// fall inside the measured time.
		device->GetRenderTargetData( rt, copy );
		// GetRenderTarget adds a reference, which would pile up with every frame if it were not
		// released.
		rt->Release();
		// A bound texture is referenced by the device; unbinding it lets the caller's release be
		// the last one.
		device->SetTexture( 0, nullptr );
	}

	win::HWND					 window = nullptr;
	bool						 ready = false;
	gfx::IDirect3DDevice9		*device = nullptr;
	gfx::IDirect3DVertexBuffer9 *vb = nullptr;
	gfx::IDirect3DSurface9		*copy = nullptr;
	std::filesystem::path		 folder;
};

// Loads the file through the pool, draws with it and releases it, every iteration.
void LoadAndDraw( benchmark::State &state, TextureFrame &frame, const Q_String &path, size_t bytes ) {
	for ( auto _ : state ) {
		HQTEXTURE h = Q_TextureManager::LoadTexture( path );
		if ( h == nullptr ) {
			state.SkipWithError( "the texture did not load" );
			return;
		}
		frame.Draw( Q_TextureManager::GetTextureObject( h )->GetD3DTexture() );
		// Released within the iteration, so the release is timed too and the next pass has to load
		// the file again.
		Q_TextureManager::ReleaseTexture( h );
	}
	state.SetBytesProcessed( (int64_t)state.iterations() * (int64_t)bytes );
}

void BM_LoadTga32ToFirstDraw( benchmark::State &state ) {
	TextureFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	TgaFile tga;
	tga.SetImage( SIDE, SIDE, 32, Image() );
	const std::vector<uint8_t> bytes = tga.Build();
	LoadAndDraw( state, frame, frame.Save( "bench.tga", bytes ), bytes.size() );
}
BENCHMARK( BM_LoadTga32ToFirstDraw )->Unit( benchmark::kMillisecond )->UseRealTime()->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_LoadDxt1MipsToFirstDraw( benchmark::State &state ) {
	TextureFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	// Without this format the compressed upload that this benchmark is meant to time is not
	// available, so it is skipped.
	if ( !Q_Rasterizer::IsTextureFormatSupported( gfx::D3DFMT_DXT1 ) ) {
		state.SkipWithError( "no S3TC on this context" );
		return;
	}
	DdsFile dds;
	dds.SetDxtImage( DDS_CODE_DXT1, SIDE, SIDE, 0, Image() );
	const std::vector<uint8_t> bytes = dds.Build();
	LoadAndDraw( state, frame, frame.Save( "bench.dds", bytes ), bytes.size() );
}
BENCHMARK( BM_LoadDxt1MipsToFirstDraw )->Unit( benchmark::kMillisecond )->UseRealTime()->Repetitions( 5 )->ReportAggregatesOnly( true );

// The same file decoded on the CPU into an A8R8G8B8 texture (what a device without DXT gets).
void BM_LoadDxt1MipsDecodedToFirstDraw( benchmark::State &state ) {
	TextureFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	DdsFile dds;
	dds.SetDxtImage( DDS_CODE_DXT1, SIDE, SIDE, 0, Image() );
	const std::vector<uint8_t> bytes = dds.Build();
	for ( auto _ : state ) {
		gfx::IDirect3DTexture9 *t = nullptr;
		// Works on the bytes in memory, so unlike the other two results this one contains neither
		// a file read nor the texture pool.
		if ( gfx::FAILED( gfx::D3DXCreateTextureFromFileInMemory( frame.device, bytes.data(), (uint32_t)bytes.size(), &t ) ) ) {
			state.SkipWithError( "the file did not decode" );
			return;
		}
		frame.Draw( t );
		// Draw has already unbound the texture, so this gives up the reference the decoder
		// returned and no texture is carried into the next pass.
		t->Release();
	}
	// Counts the compressed bytes of the file, not the larger decoded image, so the rate compares
	// directly with the DXT1 benchmark above.
	state.SetBytesProcessed( (int64_t)state.iterations() * (int64_t)bytes.size() );
}
BENCHMARK( BM_LoadDxt1MipsDecodedToFirstDraw )->Unit( benchmark::kMillisecond )->UseRealTime()->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
