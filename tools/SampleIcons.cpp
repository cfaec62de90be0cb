/*
 * Draws a sheet of icons from a table and registers the UV animations that show its cells.
 * ReadSampleIcons checks the table for both jobs, so the drawing code can rely on known styles,
 * unique cells and ASCII labels. DrawSampleIconSheet gives each row a Cell, a window onto the
 * shared image, and passes it to the routine for its style; glyphs and labels go from RenderFitted
 * through a Coverage to Stamp, which blends them in. AddSampleIconAnimations reads the table again
 * and turns the same cell positions into texture coordinates, so both must keep to one layout.
 */
#include "tools/SampleIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/font/Face.h"
#include "qz/FontFolder.h"
#include "tools/ArchiveWriter.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/UVAnimationWriter.h"

namespace {

constexpr int32_t CELL = static_cast<int32_t>( SAMPLE_ICON_CELL );

uint32_t Channel( uint32_t c, int shift ) { return ( c >> shift ) & 0xFFu; }

// Changes brightness only: the alpha byte passes through, and the clamp lets f exceed 1.
uint32_t Scale( uint32_t c, float f ) {
	auto s = [&]( int shift ) {
		const float v = static_cast<float>( Channel( c, shift ) ) * f;
		return static_cast<uint32_t>( std::clamp( v, 0.0f, 255.0f ) ) << shift;
	};
	return ( c & 0xFF000000u ) | s( 16 ) | s( 8 ) | s( 0 );
}

// Toward white by t.
uint32_t Lighten( uint32_t c, float t ) {
	// There is no clamp, so t has to stay within 0 to 1 or a channel would spill into its
	// neighbour. With t at 0.5 a channel of 100 becomes 100 + 155 * 0.5 = 177.5, cut to 177.
	auto s = [&]( int shift ) {
		const float v = static_cast<float>( Channel( c, shift ) );
		return static_cast<uint32_t>( v + ( 255.0f - v ) * t ) << shift;
	};
	return ( c & 0xFF000000u ) | s( 16 ) | s( 8 ) | s( 0 );
}

// Unlike Scale and Lighten, this blends the alpha byte too and rounds to nearest.
uint32_t Mix( uint32_t a, uint32_t b, float t ) {
	auto m = [&]( int shift ) {
		const float v = static_cast<float>( Channel( a, shift ) ) * ( 1.0f - t ) + static_cast<float>( Channel( b, shift ) ) * t;
		return static_cast<uint32_t>( std::clamp( v, 0.0f, 255.0f ) + 0.5f ) << shift;
	};
	return m( 24 ) | m( 16 ) | m( 8 ) | m( 0 );
}

// A cell of the sheet: texels addressed from its top-left corner, writes outside it dropped.
struct Cell {
	std::vector<uint32_t> &image;
	uint32_t			   stride;
	int32_t				   x0, y0;

	bool	  Inside( int32_t x, int32_t y ) const { return x >= 0 && y >= 0 && x < CELL && y < CELL; }
	// Unchecked: a coordinate outside the cell would land in a neighbouring cell or past the
	// image. Callers loop within CELL or test Inside first.
	uint32_t &At( int32_t x, int32_t y ) { return image[static_cast<size_t>( y0 + y ) * stride + static_cast<size_t>( x0 + x )]; }

	// `colour` over the texel with the coverage `a` (0 to 1) times the colour's alpha.
	void Blend( int32_t x, int32_t y, uint32_t colour, float a ) {
		if ( !Inside( x, y ) || a <= 0.0f ) {
			return;
		}
		uint32_t   &dst = At( x, y );
		const float sa = std::min( 1.0f, a ) * static_cast<float>( Channel( colour, 24 ) ) / 255.0f;
		const float da = static_cast<float>( Channel( dst, 24 ) ) / 255.0f;
		// Source-over on colours not multiplied by their alpha, hence the division by oa below. An
		// opaque colour at half coverage over a clear texel gives sa = oa = 0.5, so the colour
		// comes out unchanged with an alpha of 128.
		const float oa = sa + da * ( 1.0f - sa );
		if ( oa <= 0.0f ) {
			return;
		}
		auto ch = [&]( int shift ) {
			const float v = ( static_cast<float>( Channel( colour, shift ) ) * sa +
							  static_cast<float>( Channel( dst, shift ) ) * da * ( 1.0f - sa ) ) /
							oa;
			return static_cast<uint32_t>( std::clamp( v, 0.0f, 255.0f ) + 0.5f ) << shift;
		};
		dst = ( static_cast<uint32_t>( oa * 255.0f + 0.5f ) << 24 ) | ch( 16 ) | ch( 8 ) | ch( 0 );
	}
};

// A coverage picture of a glyph or a line of text, with its top-left corner relative to the cell.
struct Coverage {
	int32_t				 width = 0, height = 0;
	std::vector<uint8_t> texels;

	// Zero outside the picture, which lets Stamp search past the edges when it builds the outline.
	float At( int32_t x, int32_t y ) const {
		return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : static_cast<float>( texels[static_cast<size_t>( y ) * width + x] ) / 255.0f;
	}
};

// The code points at the face's pixel height, laid out on one baseline; the box trimmed to the inked texels.
bool RenderLine( font::Face &face, const std::vector<uint32_t> &codes, uint32_t height, Coverage &out ) {
	if ( !face.SetPixelHeight( height ) ) {
		return false;
	}
	struct Placed {
		font::GlyphBitmap bitmap;
		int32_t			  pen;
	};
	std::vector<Placed> glyphs;
	// The baseline is at 0 and y grows downward, hence the minus before bitmap.top. The first pass
	// finds the box round all the bitmaps and the second copies them into it, because the
	// picture's size is not known before the last glyph.
	int32_t				pen = 0, top = 0, bottom = 0, left = 0, right = 0;
	bool				any = false;
	for ( uint32_t c : codes ) {
		Placed p;
		if ( !face.Render( c, p.bitmap ) ) {
			return false;
		}
		p.pen = pen;
		pen += static_cast<int32_t>( p.bitmap.advance );
		// A glyph without texels, such as a space, still moves the pen but must not stretch the
		// box.
		if ( p.bitmap.width != 0 && p.bitmap.height != 0 ) {
			const int32_t l = p.pen + p.bitmap.left, r = l + static_cast<int32_t>( p.bitmap.width );
			const int32_t t = -p.bitmap.top, b = t + static_cast<int32_t>( p.bitmap.height );
			left = any ? std::min( left, l ) : l;
			right = any ? std::max( right, r ) : r;
			top = any ? std::min( top, t ) : t;
			bottom = any ? std::max( bottom, b ) : b;
			any = true;
		}
		glyphs.push_back( std::move( p ) );
	}
	out = Coverage();
	// A line with no ink gives an empty picture and counts as success.
	if ( !any ) {
		return true;
	}
	out.width = right - left;
	out.height = bottom - top;
	out.texels.assign( static_cast<size_t>( out.width ) * out.height, 0 );
	for ( const Placed &p : glyphs ) {
		// Shifts from pen coordinates to the box: a glyph with its pen at 10 and a left of 1
		// starts at 11, so in a box whose left is 2 it goes to column 9.
		const int32_t ox = p.pen + p.bitmap.left - left, oy = -p.bitmap.top - top;
		for ( uint32_t y = 0; y < p.bitmap.height; y++ ) {
			for ( uint32_t x = 0; x < p.bitmap.width; x++ ) {
				uint8_t &t = out.texels[static_cast<size_t>( oy + static_cast<int32_t>( y ) ) * out.width + ox + static_cast<int32_t>( x )];
				// Neighbouring bitmaps can overlap; with the maximum, blank texels of a later
				// glyph do not erase an earlier one.
				t = std::max( t, p.bitmap.coverage[static_cast<size_t>( y ) * p.bitmap.width + x] );
			}
		}
	}
	return true;
}

// The largest rendering of the code points at most `maxHeight` tall and `maxWidth` wide (pixel heights from
// `size` down to 6).
bool RenderFitted( font::Face &face, const std::vector<uint32_t> &codes, uint32_t size, int32_t maxWidth,
				   int32_t maxHeight, Coverage &out ) {
	// If even 6 pixels is too large, that last rendering stays in out and the result is still
	// true; Cell::Blend then drops whatever falls outside the cell.
	for ( uint32_t s = size; s >= 6; s-- ) {
		if ( !RenderLine( face, codes, s, out ) ) {
			return false;
		}
		if ( out.width <= maxWidth && out.height <= maxHeight ) {
			return true;
		}
	}
	return true;
}

// The coverage centred on (cx, cy), in `colour`; an outline of `radius` texels in `outline` first.
void Stamp( Cell &cell, const Coverage &c, float cx, float cy, uint32_t colour, uint32_t outline, int32_t radius ) {
	const int32_t x0 = static_cast<int32_t>( std::lround( cx - static_cast<float>( c.width ) * 0.5f ) );
	const int32_t y0 = static_cast<int32_t>( std::lround( cy - static_cast<float>( c.height ) * 0.5f ) );
	if ( radius > 0 ) {
		for ( int32_t y = -radius; y < c.height + radius; y++ ) {
			for ( int32_t x = -radius; x < c.width + radius; x++ ) {
				float a = 0.0f;
				for ( int32_t dy = -radius; dy <= radius; dy++ ) {
					for ( int32_t dx = -radius; dx <= radius; dx++ ) {
						// The + 1 rounds the disc outward. For radius 1 the diagonals pass (2 <=
						// 2), giving a full 3 by 3 square; for radius 3 the offset (3, 1) passes
						// with 10 and (3, 2) fails with 13.
						if ( dx * dx + dy * dy <= radius * radius + 1 ) {
							a = std::max( a, c.At( x + dx, y + dy ) );
						}
					}
				}
				// The outline is laid under the glyph as well as round it, so the glyph's soft
				// edges blend into the outline and not into the background.
				cell.Blend( x0 + x, y0 + y, outline, a );
			}
		}
	}
	for ( int32_t y = 0; y < c.height; y++ ) {
		for ( int32_t x = 0; x < c.width; x++ ) {
			cell.Blend( x0 + x, y0 + y, colour, c.At( x, y ) );
		}
	}
}

std::vector<uint32_t> CodePoints( const std::string &text ) {
	std::vector<uint32_t> codes;
	for ( unsigned char ch : text ) {
		codes.push_back( ch ); // the labels are plain ASCII (checked when read)
	}
	return codes;
}

void DrawCard( Cell &cell, const SampleIcon &icon, font::Face &symbols, font::Face &bold, bool &ok ) {
	const uint32_t top = Lighten( icon.colour, 0.35f ), bottom = Scale( icon.colour, 0.55f );
	const uint32_t frame = Scale( icon.colour, 0.3f ), light = Lighten( icon.colour, 0.6f );
	for ( int32_t y = 0; y < CELL; y++ ) {
		for ( int32_t x = 0; x < CELL; x++ ) {
			// Distance to the nearest side, 0 on the border itself. Distances 0 to 2 form the
			// frame, and the highlight at 3 runs along the top and left only, as if lit from
			// there.
			const int32_t edge = std::min( std::min( x, y ), std::min( CELL - 1 - x, CELL - 1 - y ) );
			uint32_t	  c = Mix( top, bottom, static_cast<float>( y ) / static_cast<float>( CELL - 1 ) );
			if ( edge < 3 ) {
				c = frame;
			} else if ( edge == 3 && ( x == 3 || y == 3 ) ) {
				c = light;
			}
			// The alpha is forced, so a card is opaque whatever alpha the table's colour has.
			cell.At( x, y ) = 0xFF000000u | ( c & 0x00FFFFFFu );
		}
	}
	const bool labelled = !icon.label.empty();
	Coverage   glyph;
	// Once ok is false the && skips further renderings, and the caller gives up on the sheet. The
	// limits keep glyph and label apart: a glyph 34 tall centred on 24 covers rows 7 to 40, and a
	// label 14 tall centred on 52 covers 45 to 58, or 44 to 59 with its outline, still inside the
	// frame.
	ok = ok && RenderFitted( symbols, { icon.glyph }, labelled ? 44 : 60, CELL - 12, labelled ? 34 : 48, glyph );
	const float gy = labelled ? 24.0f : 32.0f;
	// The shadow, one texel right and down, has to come before the white glyph that covers it.
	Stamp( cell, glyph, 33.0f, gy + 1.0f, 0xA0000000u, 0, 0 );
	Stamp( cell, glyph, 32.0f, gy, 0xFFFFFFFFu, 0, 0 );
	if ( labelled ) {
		Coverage text;
		ok = ok && RenderFitted( bold, CodePoints( icon.label ), 17, CELL - 8, 14, text );
		Stamp( cell, text, 32.0f, 52.0f, 0xFFFFFFFFu, 0xC0000000u, 1 );
	}
}

// An empty socket: a raised rim round a recessed face, dark at the top where the rim shades it.
void DrawFrame( Cell &cell, const SampleIcon &icon ) {
	const uint32_t rimLight = Lighten( icon.colour, 0.45f ), rimDark = Scale( icon.colour, 0.45f );
	const uint32_t top = Scale( icon.colour, 0.55f ), bottom = Lighten( icon.colour, 0.15f );
	for ( int32_t y = 0; y < CELL; y++ ) {
		for ( int32_t x = 0; x < CELL; x++ ) {
			const int32_t edge = std::min( std::min( x, y ), std::min( CELL - 1 - x, CELL - 1 - y ) );
			uint32_t	  c = Mix( top, bottom, static_cast<float>( y ) / static_cast<float>( CELL - 1 ) );
			if ( edge < 4 ) {
				// The diagonal splits the rim into a lit upper left and a dark lower right.
				c = x + y < CELL ? rimLight : rimDark;
			} else if ( edge < 6 && ( x < 6 || y < 6 ) ) {
				// Two more texels inside the rim on the top and left are darkened as its shadow,
				// which makes the face look sunken.
				c = Scale( icon.colour, 0.3f );
			}
			cell.At( x, y ) = 0xFF000000u | ( c & 0x00FFFFFFu );
		}
	}
}

void DrawGlyph( Cell &cell, const SampleIcon &icon, font::Face &symbols, uint32_t size, uint32_t outline, int32_t radius, bool &ok ) {
	Coverage glyph;
	// Leaves room for the outline and one clear texel on each side: with a radius of 3 the glyph
	// may be 64 - 6 - 2 = 56 texels, 62 with its outline.
	ok = ok && RenderFitted( symbols, { icon.glyph }, size, CELL - 2 * radius - 2, CELL - 2 * radius - 2, glyph );
	Stamp( cell, glyph, 32.0f, 32.0f, icon.colour, outline, radius );
}

void DrawMark( Cell &cell, const SampleIcon &icon, font::Face &symbols, bool &ok ) {
	for ( int32_t y = 0; y < CELL; y++ ) {
		for ( int32_t x = 0; x < CELL; x++ ) {
			// Measured from the texel's centre, so the badge is symmetric about the middle of the
			// cell.
			const float dx = static_cast<float>( x ) + 0.5f - 32.0f, dy = static_cast<float>( y ) + 0.5f - 32.0f;
			const float r = std::sqrt( dx * dx + dy * dy );
			// The clamp gives a rim one texel soft: full coverage up to r = 29.5, half at 30, none
			// from 30.5. The coloured disc ends four texels further in, which leaves a dark ring.
			cell.Blend( x, y, 0xFF101010u, std::clamp( 30.5f - r, 0.0f, 1.0f ) );
			// The factor falls from almost 1.0 in the top row to about 0.6 in the bottom one.
			cell.Blend( x, y, Scale( icon.colour, 0.6f + 0.4f * ( 1.0f - ( dy + 32.0f ) / 64.0f ) ), std::clamp( 26.5f - r, 0.0f, 1.0f ) );
		}
	}
	Coverage glyph;
	ok = ok && RenderFitted( symbols, { icon.glyph }, 40, 34, 34, glyph );
	Stamp( cell, glyph, 32.0f, 32.0f, 0xFFFFFFFFu, 0xFF101010u, 1 );
}

} // namespace

const char *SampleFaceFolder() { return QZ_FONT_FOLDER; }

// The list is emptied first and filled row by row, so after a failure it may hold the rows before
// the bad one.
bool ReadSampleIcons( const std::string &csvPath, std::vector<SampleIcon> &icons, std::string &error ) {
	icons.clear();
	std::string text;
	DbCsvTable	table;
	if ( !DbReadText( csvPath, text ) ) {
		error = "cannot read " + csvPath;
		return false;
	}
	if ( !DbParseCsv( text, table, error ) ) {
		error = csvPath + ": " + error;
		return false;
	}
	const char *columns[] = { "cell", "images", "style", "glyph", "label", "colour" };
	for ( int c = 0; c < 6; c++ ) {
		// The size is tested first because the header is indexed next; further columns after the
		// sixth are accepted.
		if ( table.header.size() < 6 || table.header[c] != columns[c] ) {
			error = csvPath + ": the header must name the columns cell, images, style, glyph, label, colour";
			return false;
		}
	}
	std::vector<bool> taken( SAMPLE_ICON_COLUMNS * SAMPLE_ICON_ROWS, false );
	for ( size_t r = 0; r < table.rows.size(); r++ ) {
		std::vector<std::string> cells = table.rows[r];
		// Makes the fixed indices below valid. A short row ends up with an empty colour and is
		// refused at the latest there; surplus cells are ignored.
		cells.resize( 6 );
		// The header counts as row 1 and rows are numbered from 1, so index 0 is reported as row
		// 2.
		const std::string where = csvPath + " row " + std::to_string( r + 2 ) + ": ";
		SampleIcon		  icon;
		int32_t			  cell = -1;
		if ( !DbParseIntCell( cells[0], cell ) || cell < 0 || cell >= static_cast<int32_t>( taken.size() ) || taken[cell] ) {
			error = where + "bad or repeated cell \"" + cells[0] + "\"";
			return false;
		}
		taken[cell] = true;
		icon.cell = static_cast<uint32_t>( cell );
		std::stringstream words( cells[1] );
		std::string		  word;
		// An empty list is accepted: the cell is drawn but gets no animation. Only the range is
		// checked here, not whether two rows claim the same image.
		while ( words >> word ) {
			int32_t image = -1;
			if ( !DbParseIntCell( word, image ) || image < 0 || image >= SAMPLE_UV_ENTRY_LIMIT ) {
				error = where + "bad image \"" + word + "\" (the game's pictures are 0 to " +
						std::to_string( SAMPLE_UV_ENTRY_LIMIT - 1 ) + ")";
				return false;
			}
			icon.images.push_back( image );
		}
		icon.style = cells[2];
		if ( icon.style != "card" && icon.style != "frame" && icon.style != "glyph" && icon.style != "cursor" && icon.style != "mark" ) {
			error = where + "unknown style \"" + icon.style + "\"";
			return false;
		}
		char	*end = nullptr;
		uint64_t v = std::strtoull( cells[3].c_str(), &end, 16 );
		// The test on end refuses trailing characters, and an overflowing number comes back as the
		// largest value, which the range check refuses. "25A0" is read as 9632.
		if ( cells[3].empty() || *end != '\0' || v == 0 || v > 0x10FFFF ) {
			error = where + "bad glyph \"" + cells[3] + "\"";
			return false;
		}
		icon.glyph = static_cast<uint32_t>( v );
		icon.label = cells[4];
		for ( unsigned char ch : icon.label ) {
			if ( ch < 0x20 || ch > 0x7E ) {
				error = where + "the label must be plain ASCII";
				return false;
			}
		}
		// Base 0 takes the base from the prefix, so a hexadecimal colour needs its 0x: "FF00FF00"
		// stops at the first letter and is refused.
		v = std::strtoull( cells[5].c_str(), &end, 0 );
		if ( cells[5].empty() || *end != '\0' || v > 0xFFFFFFFFu ) {
			error = where + "bad colour \"" + cells[5] + "\"";
			return false;
		}
		icon.colour = static_cast<uint32_t>( v );
		icons.push_back( std::move( icon ) );
	}
	return true;
}

bool DrawSampleIconSheet( const std::string &csvPath, const std::string &faceFolder, uint32_t w, uint32_t h,
						  std::vector<uint32_t> &image, std::string &error ) {
	if ( w != SAMPLE_ICON_CELL * SAMPLE_ICON_COLUMNS || h != SAMPLE_ICON_CELL * SAMPLE_ICON_ROWS ) {
		error = "the icon sheet must be " + std::to_string( SAMPLE_ICON_CELL * SAMPLE_ICON_COLUMNS ) + "x" +
				std::to_string( SAMPLE_ICON_CELL * SAMPLE_ICON_ROWS );
		return false;
	}
	std::vector<SampleIcon> icons;
	if ( !ReadSampleIcons( csvPath, icons, error ) ) {
		return false;
	}
	font::Face symbols, bold;
	if ( !symbols.Open( faceFolder + "/DejaVuSans.ttf", error ) || !bold.Open( faceFolder + "/DejaVuSans-Bold.ttf", error ) ) {
		return false;
	}
	// Zero is fully transparent, so cells without a row stay clear. The caller's image is
	// untouched until the table and both faces have been read.
	image.assign( static_cast<size_t>( w ) * h, 0 );
	for ( const SampleIcon &icon : icons ) {
		// Cells count along the rows: cell 37 is column 5, row 2, so its corner is at texel (320,
		// 128).
		Cell cell{ image, w, static_cast<int32_t>( ( icon.cell % SAMPLE_ICON_COLUMNS ) * SAMPLE_ICON_CELL ),
				   static_cast<int32_t>( ( icon.cell / SAMPLE_ICON_COLUMNS ) * SAMPLE_ICON_CELL ) };
		bool ok = true;
		if ( icon.style == "card" ) {
			DrawCard( cell, icon, symbols, bold, ok );
		} else if ( icon.style == "frame" ) {
			DrawFrame( cell, icon );
		} else if ( icon.style == "glyph" ) {
			DrawGlyph( cell, icon, symbols, 60, 0xFF000000u, 3, ok );
		} else if ( icon.style == "cursor" ) {
			DrawGlyph( cell, icon, symbols, 64, 0xFF000000u, 3, ok );
		} else {
			// Only "mark" can arrive here, since ReadSampleIcons refuses unknown styles.
			DrawMark( cell, icon, symbols, ok );
		}
		if ( !ok ) {
			error = csvPath + ": cell " + std::to_string( icon.cell ) + ": the face cannot draw its glyph or label";
			return false;
		}
	}
	return true;
}

bool AddSampleIconAnimations( const std::string &csvPath, ArchiveWriter &writer, std::string &error ) {
	std::vector<SampleIcon> icons;
	if ( !ReadSampleIcons( csvPath, icons, error ) ) {
		return false;
	}
	const float du = 1.0f / static_cast<float>( SAMPLE_ICON_COLUMNS ), dv = 1.0f / static_cast<float>( SAMPLE_ICON_ROWS );
	// half a texel in from the cell's edges, so that filtering never reads the next cell
	const float inU = 0.5f / static_cast<float>( SAMPLE_ICON_CELL * SAMPLE_ICON_COLUMNS );
	const float inV = 0.5f / static_cast<float>( SAMPLE_ICON_CELL * SAMPLE_ICON_ROWS );
	for ( const SampleIcon &icon : icons ) {
		UVAnimationRecord a;
		a.texture = SAMPLE_ICON_TEXTURE;
		// Cell 37 starts at (320.5 / 1024, 128.5 / 512) and, with half a texel off both ends,
		// spans 63 / 1024 by 63 / 512.
		a.originU = static_cast<float>( icon.cell % SAMPLE_ICON_COLUMNS ) * du + inU;
		a.originV = static_cast<float>( icon.cell / SAMPLE_ICON_COLUMNS ) * dv + inV;
		a.cellWidth = du - 2.0f * inU;
		a.cellHeight = dv - 2.0f * inV;
		a.alphaBlended = static_cast<uint8_t>( icon.style != "card" && icon.style != "frame" );
		const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, a );
		for ( int32_t image : icon.images ) {
			const std::string name = "UVAs\\Icons\\Icon" + std::to_string( image ) + ".uva";
			// Images of one row share the same bytes under different names. Entries set before a
			// refusal stay in the writer.
			if ( !writer.SetEntry( image, name, bytes.data(), bytes.size() ) ) {
				error = csvPath + ": UV animation entry " + std::to_string( image ) + " is taken";
				return false;
			}
		}
	}
	return true;
}
