// Fonts: a "FONT" chunk read from memory into page textures of the recording device. What fails leaves no
// table and no texture; what reads has its glyphs sorted, finds every glyph it holds, gives a glyph a page
// only when its index is below the page count, and gives every texture back when freed.

#include <cstdlib>

#include "base/Q_File.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "ui/Q_Font.h"

namespace {

bool s_ready = false;

void Start() {
	if ( s_ready ) {
		return;
	}
	setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	gfx::SetRecordingAdapter( gfx::AdapterDescription() );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "FuzzFont";
	win::RegisterClass( &wc );
	win::HWND			 window = win::CreateWindowEx( 0, "FuzzFont", "FuzzFont", win::WS_CAPTION, 0, 0, 64, 64, nullptr,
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
	Start();
	const uint32_t before = Q_TextureManager::GetUsedCount();
	Q_File		   file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Font	   font;
	const bool read = font.ReadChunk( file );
	file.Close();
	if ( !read ) {
		if ( !font.tables.empty() || Q_TextureManager::GetUsedCount() != before ) {
			abort();
		}
		return 0;
	}
	for ( const Q_GlyphTable &t : font.tables ) {
		if ( t.glyphs.size() != font.glyphsPerTable || t.pages.size() != t.pageCount ) {
			abort();
		}
		for ( size_t i = 0; i < t.glyphs.size(); i++ ) {
			const Q_Glyph &g = t.glyphs[i];
			if ( ( i > 0 && t.glyphs[i - 1].code > g.code ) || ( g.texture != nullptr ) != ( g.page < t.pageCount ) ) {
				abort();
			}
			const Q_Glyph *found = t.FindGlyph( g.code );
			if ( found == nullptr || found->code != g.code ) {
				abort();
			}
		}
	}
	font.SelectGlyphTableForPixels( size & 63 );
	font.Free();
	if ( Q_TextureManager::GetUsedCount() != before ) {
		abort();
	}
	return 0;
}
