// The recording device at 800 x 600 with a font built in code (design height 16, glyphs 6 to 10 pixels wide)
// and a 1000-character text, for the interface benches.

#ifndef BENCH_UI_TEXTBENCH_H
#define BENCH_UI_TEXTBENCH_H

#include <string>
#include <vector>

#include "base/Q_File.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/FontWriter.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_TextLine.h"
#include "ui/WindowManager.h"

// Brings up window, rasterizer, interface and font in the constructor and takes them down in the
// destructor. Callers must check ready before using it, because a failed step does not throw here.
class TextBench {
public:
	TextBench() : holder( 1, 1 ) {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "TextLineBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "TextLineBench", "TextLineBench", win::WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		// Each step runs only if the one before it succeeded, so a missing window also means no
		// rasterizer and no interface.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() );
		FontTableSource t;
		t.designHeight = 16;
		t.spacing = 1;
		t.spaceWidth = 4;
		t.lineGap = 2;
		t.pageWidth = t.pageHeight = 64;
		t.pages.assign( 1, std::vector<uint8_t>( 64 * 64 * 4, 0xFF ) );
		for ( uint16_t c = 0x21; c <= 0x7E; c++ ) {
			FontGlyphSource g;
			g.code = c;
			// Widths cycle with the character code: 0x21 is 33, 33 % 5 is 3, so that glyph is 9
			// wide.
			g.width = 6 + c % 5;
			g.u1 = g.v1 = 0.1f;
			t.glyphs.push_back( g );
		}
		const std::vector<uint8_t> bytes = WriteFontFile( { t } );
		Q_File					   file;
		// The font is read only when the interface came up, and a font that fails to load clears
		// ready as well.
		ready = ready && file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && font.ReadChunk( file );
		file.Close();
		handle = holder.Append( &font );
		for ( int i = 0; text.size() < 1000; i++ ) {
			// Six letters, then a space at each seventh place, give the wrapping code places to
			// break: the text starts "ABCDEF HIJKLM".
			text.push_back( static_cast<char16_t>( ( i % 7 ) == 6 ? u' ' : u'A' + i % 26 ) );
		}
	}
	~TextBench() {
		// The font goes first, while the interface and the rasterizer are still up; the window
		// goes only after the rasterizer that was started on it.
		font.Free();
		WindowManager::KillInterface();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "TextLineBench", nullptr );
		win::ResetMessageQueue();
	}
	Q_TextLine Line() {
		Q_TextLine line;
		line.SetFont( handle );
		line.SetSize( 17.0f / 600.0f );
		return line;
	}

	win::HWND	   window = nullptr;
	bool		   ready = false;
	Q_Font		   font;
	Q_List<Q_Font> holder;
	Q_FontHandle   handle = nullptr;
	std::u16string text;
};

#endif
