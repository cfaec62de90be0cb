#ifndef UI_Q_FONT_H
#define UI_Q_FONT_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "render/device/Q_Texture.h"

/*
===============================================================================

	Bitmap fonts

	A FONT file holds glyph tables, each the same character set drawn at one
	design height on its own A8R8G8B8 pages. A text line picks the table
	that best fits its pixel height and scales the glyphs to it.

	Every count and page size is checked against the bytes left in the file
	before any texture is made, so a short or lying file fails at once. A
	font owns the page textures of its tables: Free releases them.

	Main thread only.

===============================================================================
*/

struct Q_Glyph {
	uint16_t  code = 0;
	uint16_t  page = 0;
	uint32_t  width = 0; // design pixels
	float	  u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
	HQTEXTURE texture = nullptr; // null when the page index is not below the page count
};

constexpr uint32_t FONT_GLYPH_RECORD_SIZE = 24;
constexpr uint32_t FONT_TABLE_HEADER_SIZE = 28;
constexpr uint32_t FONT_PAGE_FORMAT = 21; // A8R8G8B8

class Q_GlyphTable {
public:
	uint32_t glyphCount = 0;
	uint32_t designHeight = 0;
	uint32_t spacing = 0;
	uint32_t spaceWidth = 0;
	uint32_t lineGap = 0;
	uint32_t pageWidth = 0;
	uint32_t pageHeight = 0;
	uint32_t pageCount = 0;

	std::vector<Q_Glyph>   glyphs; // ascending by code
	std::vector<HQTEXTURE> pages;

	// The header, the pages into new textures and the glyph records; `bytesLeft` is what the file still
	// holds and shrinks by what was read. A failure releases the textures made here.
	bool		   Read( Q_File &file, uint64_t &bytesLeft );
	void		   SortGlyphs();
	void		   ResolvePages();
	const Q_Glyph *FindGlyph( uint16_t code ) const;
	// Releases the page textures and empties both lists.
	void		   ReleasePages();
};

class Q_Font {
public:
	int32_t					  EntryIndex = -1;
	uint32_t				  glyphsPerTable = 0;
	std::vector<Q_GlyphTable> tables;

	Q_Font() = default;
	~Q_Font() = default; // shutdown frees fonts through the cache, before the textures go
	Q_Font( const Q_Font & ) = delete;
	Q_Font &operator=( const Q_Font & ) = delete;

	bool Load( uint32_t entry, Q_ArchiveHandle archive );
	// The whole file; a failure frees what was read.
	bool ReadChunk( Q_File &file );
	// Every table with its pages released, the list emptied.
	void Free();
	void Reset() {
		Free();
		EntryIndex = -1;
		glyphsPerTable = 0;
	}
	int32_t				GetEntryIndex() const { return EntryIndex; }
	// Takes the table (its pages with it).
	void				AddGlyphTable( Q_GlyphTable &&table );
	// The exact design height of P = round( render height x height ), else the smallest above, else the largest
	// below; the earlier of equal heights.
	const Q_GlyphTable *SelectGlyphTable( float relativeHeight ) const;
	// The same for a pixel height.
	const Q_GlyphTable *SelectGlyphTableForPixels( uint32_t pixels ) const;

private:
	bool ReadBody( Q_File &file, uint64_t bytesLeft );
};

#endif
