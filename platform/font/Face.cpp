/*
 * Opens a scalable font with FreeType, sizes it by its ascender-to-descender box and renders
 * single characters to grey coverage. The object owns one library handle and one face. A newly
 * opened face needs SetPixelHeight before Render, as FreeType has no size to scale it to until
 * then.
 */
#include "platform/font/Face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace font {

Face::Face() : library( nullptr ), face( nullptr ), baseline( 0 ), lineHeight( 0 ) {}

Face::~Face() {
	if ( face != nullptr ) {
		// The face goes first, because FT_Done_FreeType also destroys the library's remaining
		// faces.
		FT_Done_Face( static_cast<FT_Face>( face ) );
	}
	if ( library != nullptr ) {
		FT_Done_FreeType( static_cast<FT_Library>( library ) );
	}
}

bool Face::Open( const std::string &path, std::string &error ) {
	FT_Library lib = nullptr;
	if ( library == nullptr ) {
		if ( FT_Init_FreeType( &lib ) != 0 ) {
			error = "the font library does not start";
			return false;
		}
		library = lib;
	}
	FT_Face f = nullptr;
	if ( FT_New_Face( static_cast<FT_Library>( library ), path.c_str(), 0, &f ) != 0 || f == nullptr ) {
		error = "cannot open the face " + path;
		return false;
	}
	if ( !FT_IS_SCALABLE( f ) ) {
		FT_Done_Face( f );
		error = path + " is not a scalable face";
		return false;
	}
	// The old face is released only after the new one passed both checks, so a failed Open keeps
	// it.
	if ( face != nullptr ) {
		FT_Done_Face( static_cast<FT_Face>( face ) );
	}
	face = f;
	return true;
}

bool Face::SetPixelHeight( uint32_t height ) {
	FT_Face f = static_cast<FT_Face>( face );
	if ( f == nullptr || height == 0 ) {
		return false;
	}
	const int32_t box = f->ascender - f->descender;
	if ( box <= 0 ) {
		return false;
	}
	// the em in 26.6 pixels that makes the box `height` pixels tall
	const FT_F26Dot6 em = static_cast<FT_F26Dot6>( static_cast<int64_t>( height ) * 64 * f->units_per_EM / box );
	// At 72 dpi a point is a pixel. With 2048 units per em, a box of 2560 and height 20, em is
	// 1024, or 16 pixels.
	if ( FT_Set_Char_Size( f, 0, em, 72, 72 ) != 0 ) {
		return false;
	}
	baseline = static_cast<int32_t>( ( static_cast<int64_t>( f->ascender ) * height + box / 2 ) / box );
	lineHeight = static_cast<uint32_t>( ( f->size->metrics.height + 32 ) >> 6 );
	return true;
}

bool Face::Render( uint32_t codePoint, GlyphBitmap &out ) {
	FT_Face f = static_cast<FT_Face>( face );
	out = GlyphBitmap();
	if ( f == nullptr || FT_Load_Char( f, codePoint, FT_LOAD_RENDER ) != 0 ) {
		return false;
	}
	const FT_GlyphSlot slot = f->glyph;
	const FT_Bitmap	  &b = slot->bitmap;
	// An empty bitmap, as for a space, passes in any pixel mode because its advance still counts.
	if ( b.pixel_mode != FT_PIXEL_MODE_GRAY && b.rows != 0 ) {
		return false;
	}
	out.width = b.width;
	out.height = b.rows;
	out.left = slot->bitmap_left;
	out.top = slot->bitmap_top;
	out.advance = static_cast<uint32_t>( ( slot->advance.x + 32 ) >> 6 );
	out.coverage.resize( static_cast<size_t>( b.width ) * b.rows );
	for ( uint32_t y = 0; y < b.rows; y++ ) {
		// Rows are pitch bytes apart, which can differ from the width; coverage is packed without
		// gaps.
		const uint8_t *row = b.buffer + static_cast<ptrdiff_t>( y ) * b.pitch;
		for ( uint32_t x = 0; x < b.width; x++ ) {
			out.coverage[static_cast<size_t>( y ) * b.width + x] = row[x];
		}
	}
	return true;
}

} // namespace font
