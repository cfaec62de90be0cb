#include "tools/SampleTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/MaterialWriter.h"
#include "tools/SampleIcons.h"
#include "tools/TextureWriters.h"

namespace {

const uint32_t MAX_TEXTURE_INDEX = 3151; // the game's texture table holds 3152 entries
const uint32_t MAX_MATERIAL_INDEX = 21;	 // and its shared-material table 22
const uint32_t MAX_SIDE = 1024;

// An integer hash of a lattice point, 0 to 1.
float Lattice( int x, int y, uint32_t seed ) {
	uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
	h = ( h ^ ( h >> 13 ) ) * 1274126177u;
	return (float)( ( h ^ ( h >> 16 ) ) & 0xFFFF ) / 65535.0f;
}

// Value noise that tiles over the image: octaves of a lattice of `cells` cells a side, 0 to 1.
float Noise( float u, float v, int cells, uint32_t seed ) {
	float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
	for ( int octave = 0; octave < 4; octave++, cells *= 2, amplitude *= 0.5f ) {
		const float x = u * (float)cells, y = v * (float)cells;
		const int	x0 = (int)std::floor( x ), y0 = (int)std::floor( y );
		float		fx = x - (float)x0, fy = y - (float)y0;
		fx = fx * fx * ( 3.0f - 2.0f * fx );
		fy = fy * fy * ( 3.0f - 2.0f * fy );
		auto at = [&]( int i, int j ) {
			return Lattice( ( ( i % cells ) + cells ) % cells, ( ( j % cells ) + cells ) % cells, seed + (uint32_t)octave );
		};
		const float top = at( x0, y0 ) + ( at( x0 + 1, y0 ) - at( x0, y0 ) ) * fx;
		const float bottom = at( x0, y0 + 1 ) + ( at( x0 + 1, y0 + 1 ) - at( x0, y0 + 1 ) ) * fx;
		sum += ( top + ( bottom - top ) * fy ) * amplitude;
		weight += amplitude;
	}
	return sum / weight;
}

uint32_t Mix( uint32_t a, uint32_t b, float t ) {
	t = std::clamp( t, 0.0f, 1.0f );
	uint32_t out = 0;
	for ( int shift = 0; shift < 32; shift += 8 ) {
		const float ca = (float)( ( a >> shift ) & 0xFF ), cb = (float)( ( b >> shift ) & 0xFF );
		out |= (uint32_t)std::lround( ca + ( cb - ca ) * t ) << shift;
	}
	return out;
}

uint32_t WithAlpha( uint32_t c, uint32_t alpha ) {
	return ( c & 0x00FFFFFFu ) | ( alpha << 24 );
}

// Distance from ( x, y ) to the segment from ( ax, ay ) to ( bx, by ).
float SegmentDistance( float x, float y, float ax, float ay, float bx, float by ) {
	const float dx = bx - ax, dy = by - ay;
	float		t = ( ( x - ax ) * dx + ( y - ay ) * dy ) / ( dx * dx + dy * dy );
	t = t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
	const float ex = x - ( ax + t * dx ), ey = y - ( ay + t * dy );
	return std::sqrt( ex * ex + ey * ey );
}

// A value-control cell at pixel ( x, y ) of its 32 x 32 square; each keeps a clear rim of a pixel or more so
// that filtering takes nothing from its neighbours.
uint32_t ValueControlTexel( uint32_t cell, float x, float y ) {
	switch ( cell ) {
		case 0: { // the box: a light two-pixel frame round a dark, slightly clear inside
			if ( x < 1.0f || y < 1.0f || x >= 31.0f || y >= 31.0f ) {
				return 0x00FFFFFFu;
			}
			const bool frame = x < 3.0f || y < 3.0f || x >= 29.0f || y >= 29.0f;
			return frame ? 0xFFE8E8E8u : 0xD0182028u;
		}
		case 1: { // the tick: two strokes 4 pixels wide, their edges half clear
			const float d = std::fmin( SegmentDistance( x, y, 7.0f, 16.5f, 13.0f, 23.0f ),
									   SegmentDistance( x, y, 13.0f, 23.0f, 25.0f, 8.5f ) );
			return d <= 1.5f ? 0xFFFFFFFFu : ( d <= 2.5f ? 0x80FFFFFFu : 0x00FFFFFFu );
		}
		case 2: { // the track: a groove across the middle rows, lit below and shaded above
			if ( y < 12.0f || y >= 20.0f ) {
				return 0x00FFFFFFu;
			}
			return y < 13.0f ? 0xFF282C30u : ( y >= 19.0f ? 0xFFA8ACB0u : 0xFF50565Cu );
		}
		default: { // the knob: an upright bevelled block, 16 x 28
			const float left = 8.0f, top = 2.0f, right = 24.0f, bottom = 30.0f;
			if ( x < left || y < top || x >= right || y >= bottom ) {
				return 0x00FFFFFFu;
			}
			const bool light = x < left + 2.0f || y < top + 2.0f, dark = x >= right - 2.0f || y >= bottom - 2.0f;
			return light ? 0xFFFFFFFFu : ( dark ? 0xFF585858u : 0xFFC8C8C8u );
		}
	}
}

/*
	The interface sheet, in quarters of a 256 x 256 sheet (u, v from the top left):
	  u 0-0.5,   v 0-0.5    a white rounded panel
	  u 0.5-1,   v 0-0.25   a bevelled button, up; v 0.25-0.5 the same pressed
	  u 0-0.5,   v 0.5-0.625 a bar fill (c0 to c1 across)
	  u 0.5-0.75, v 0.5-0.75 a frame of 8-pixel sides, clear inside
	  u 0.75-1,  v 0.5-0.75 an arrow pointer whose edge is half transparent
	  u 0-0.5,   v 0.625-0.75 four 32 x 32 cells for the value controls: a check box, its tick, a slider's
	                        track (a groove the same all along, so it stretches) and its knob
	  u 0-1,     v 0.75-1   a spinner strip: four cells, a dot at a quarter turn more in each
	Everything else is clear.
*/
uint32_t InterfaceSheetTexel( float u, float v, uint32_t c0, uint32_t c1 ) {
	const float px = u * 256.0f, py = v * 256.0f;
	if ( u < 0.5f && v < 0.5f ) {
		const float r = 16.0f, cx = px < r ? r : ( px > 128.0f - r ? 128.0f - r : px );
		const float cy = py < r ? r : ( py > 128.0f - r ? 128.0f - r : py );
		const float d = std::sqrt( ( px - cx ) * ( px - cx ) + ( py - cy ) * ( py - cy ) );
		return d <= r ? 0xFFFFFFFFu : 0x00FFFFFFu;
	}
	if ( u >= 0.5f && v < 0.5f ) {
		const bool	   pressed = v >= 0.25f;
		const float	   x = px - 128.0f, y = py - ( pressed ? 64.0f : 0.0f );
		const bool	   light = x < 4.0f || y < 4.0f, dark = x >= 124.0f || y >= 60.0f;
		const uint32_t face = pressed ? 0xFFA0A0A0u : 0xFFC8C8C8u;
		if ( light || dark ) {
			return ( light != pressed ) ? 0xFFFFFFFFu : 0xFF383838u;
		}
		return face;
	}
	if ( u < 0.5f && v >= 0.5f && v < 0.625f ) {
		return Mix( c0, c1, u * 2.0f );
	}
	if ( u < 0.5f && v >= 0.625f && v < 0.75f ) {
		const uint32_t cell = static_cast<uint32_t>( px / 32.0f );
		return ValueControlTexel( cell, px - 32.0f * static_cast<float>( cell ), py - 160.0f );
	}
	if ( u >= 0.5f && u < 0.75f && v >= 0.5f && v < 0.75f ) {
		const float x = px - 128.0f, y = py - 128.0f;
		return ( x < 8.0f || y < 8.0f || x >= 56.0f || y >= 56.0f ) ? 0xFFFFFFFFu : 0x00FFFFFFu;
	}
	if ( u >= 0.75f && v >= 0.5f && v < 0.75f ) {
		const float x = px - 192.0f, y = py - 128.0f; // the tip at the top left, along the diagonal
		const float inside = std::fmin( x - y * 0.5f, y - x * 0.5f );
		return inside >= 1.0f ? 0xFFFFFFFFu : ( inside >= 0.0f ? 0x80FFFFFFu : 0x00FFFFFFu );
	}
	if ( v >= 0.75f ) {
		const float	   pi = 3.14159265f;
		const uint32_t cell = static_cast<uint32_t>( px / 64.0f );
		const float	   x = px - 64.0f * static_cast<float>( cell ) - 32.0f, y = py - 192.0f - 32.0f;
		const float	   a = 0.5f * pi * static_cast<float>( cell );
		const float	   dx = x - 20.0f * std::cos( a ), dy = y - 20.0f * std::sin( a );
		return dx * dx + dy * dy <= 64.0f ? 0xFFFFFFFFu : 0x00FFFFFFu;
	}
	return 0x00FFFFFFu;
}

// The campaign map at ( u, v ): sea (c0) round a coast along the south and east, land (c1) shaded by its height
// with forests, hills to the north-west, a river and the roads between the missions' places; a dark frame.
uint32_t CampaignMapTexel( float u, float v, uint32_t c0, uint32_t c1, uint32_t seed ) {
	// the places the roads join, in the map's fractions; the missions' markers sit on them
	static const float roads[][4] = { { 0.06f, 0.16f, 0.24f, 0.35f }, { 0.24f, 0.35f, 0.44f, 0.48f }, { 0.44f, 0.48f, 0.675f, 0.66f }, { 0.675f, 0.66f, 0.80f, 0.80f }, { 0.44f, 0.48f, 0.55f, 0.18f }, { 0.55f, 0.18f, 0.80f, 0.12f }, { 0.24f, 0.35f, 0.18f, 0.70f }, { 0.18f, 0.70f, 0.40f, 0.82f } };
	static const float river[][2] = { { 0.36f, 0.0f }, { 0.40f, 0.16f }, { 0.34f, 0.32f }, { 0.38f, 0.48f }, { 0.52f, 0.58f }, { 0.56f, 0.76f }, { 0.60f, 0.92f } };
	const float		   edge = std::fmin( std::fmin( u, 1.0f - u ), std::fmin( v, 1.0f - v ) );
	if ( edge < 0.012f ) {
		return 0xFF2A1E12u;
	}
	if ( edge < 0.02f ) {
		return 0xFFB89A60u;
	}
	const float n = Noise( u, v, 4, seed );
	// land rises to the north-west; the coast runs from the south-west round to the north-east
	const float height = 0.55f * n + 0.9f - 0.55f * v - 0.45f * u + 0.25f * ( 1.0f - u ) * ( 1.0f - v ) - 0.05f;
	const float coast = height - 0.34f;
	if ( coast < 0.0f ) {
		const uint32_t shallow = Mix( c0, 0xFFFFFFFFu, 0.25f );
		uint32_t	   sea = Mix( c0, shallow, 1.0f + coast * 12.0f );
		// a few wave strokes
		const float	   wave = std::sin( 90.0f * v + 12.0f * Noise( u, v, 8, seed + 7u ) );
		if ( wave > 0.97f && coast < -0.04f ) {
			sea = Mix( sea, 0xFFFFFFFFu, 0.3f );
		}
		return sea;
	}
	if ( coast < 0.02f ) {
		return 0xFFD8C890u; // the beach
	}
	uint32_t land = Mix( c1, Mix( c1, 0xFF000000u, 0.35f ), ( n - 0.3f ) * 2.0f );
	if ( height > 0.95f ) {
		// hills: grey-brown, lighter on their tops
		land = Mix( 0xFF7A6A50u, 0xFFD0C8B8u, ( height - 0.95f ) * 4.0f );
	} else if ( Noise( u, v, 16, seed + 3u ) > 0.62f ) {
		land = Mix( land, 0xFF1E3A16u, 0.7f ); // forest
	}
	float riverDistance = 1.0f;
	for ( size_t i = 0; i + 1 < sizeof( river ) / sizeof( river[0] ); i++ ) {
		riverDistance = std::fmin( riverDistance, SegmentDistance( u, v, river[i][0], river[i][1], river[i + 1][0], river[i + 1][1] ) );
	}
	if ( riverDistance < 0.006f ) {
		land = Mix( c0, 0xFFFFFFFFu, 0.2f );
	}
	float roadDistance = 1.0f;
	for ( const auto &r : roads ) {
		roadDistance = std::fmin( roadDistance, SegmentDistance( u, v, r[0], r[1], r[2], r[3] ) );
	}
	if ( roadDistance < 0.0045f ) {
		land = 0xFFC8A468u;
	} else if ( roadDistance < 0.0075f ) {
		land = Mix( land, 0xFF3A2A18u, 0.6f );
	}
	return land;
}

// A 3 x 5 glyph of a decimal digit: bit 2 of a row is its left pixel.
bool DigitPixel( uint32_t digit, uint32_t column, uint32_t row ) {
	static const uint8_t glyphs[10][5] = { { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 }, { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 1, 1, 1 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 } };
	return column < 3 && row < 5 && ( glyphs[digit % 10][row] >> ( 2 - column ) & 1 ) != 0;
}

// Draws the generator's image of w x h pixels between the two colours; false for an unknown generator.
bool Draw( const std::string &generator, uint32_t w, uint32_t h, uint32_t c0, uint32_t c1, uint32_t seed,
		   std::vector<uint32_t> &image ) {
	const float pi = 3.14159265f;
	image.assign( (size_t)w * h, 0 );
	for ( uint32_t y = 0; y < h; y++ ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			const float u = ( (float)x + 0.5f ) / (float)w, v = ( (float)y + 0.5f ) / (float)h;
			uint32_t   &out = image[(size_t)y * w + x];
			if ( generator == "flat" ) {
				out = c0;
			} else if ( generator == "noise" ) {
				out = Mix( c0, c1, Noise( u, v, 4, seed ) * 1.6f - 0.3f );
			} else if ( generator == "waves" ) {
				const float n = Noise( u, v, 2, seed );
				out = Mix( c0, c1, 0.5f + 0.5f * std::sin( 2.0f * pi * ( 4.0f * v + 1.5f * n ) ) );
			} else if ( generator == "clouds" ) {
				const float n = Noise( u, v, 3, seed );
				out = Mix( c0, c1, ( n - 0.35f ) * 2.5f );
			} else if ( generator == "skin" ) {
				// the team-colour band across the middle has alpha 0, the rest is opaque
				const bool band = v > 0.4f && v < 0.6f;
				out = WithAlpha( Mix( c0, c1, Noise( u, v, 8, seed ) ), band ? 0 : 255 );
			} else if ( generator == "cells" ) {
				out = SampleCellColor( ( y * SAMPLE_CELL_ROWS / h ) * SAMPLE_CELL_COLUMNS + x * SAMPLE_CELL_COLUMNS / w );
			} else if ( generator == "shades" ) {
				const uint32_t cell = ( y * SAMPLE_CELL_ROWS / h ) * SAMPLE_CELL_COLUMNS + x * SAMPLE_CELL_COLUMNS / w;
				out = Mix( c0, c1, (float)cell / (float)( SAMPLE_CELLS - 1 ) );
			} else if ( generator == "bricks" ) {
				const uint32_t row = y * 8 / h;
				const float	   across = u * 4.0f + ( row % 2 ? 0.5f : 0.0f );
				const float	   fu = across - std::floor( across ), fv = v * 8.0f - (float)row;
				const bool	   mortar = fu < 0.04f || fv < 0.08f;
				out = mortar ? c1 : Mix( c0, c1, Noise( u, v, 8, seed ) * 0.4f );
			} else if ( generator == "campaignmap" ) {
				out = CampaignMapTexel( u, v, c0, c1, seed );
			} else if ( generator == "interface" ) {
				out = InterfaceSheetTexel( u, v, c0, c1 );
			} else if ( generator == "rings" ) {
				// two rings in the left half: the upper quarter-square a thin one in c0, the lower a wide one in
				// c1; transparent between and in the right half
				const bool	upper = v < 0.5f;
				const float cu = u * 4.0f - 1.0f, cv = ( upper ? v : v - 0.5f ) * 4.0f - 1.0f;
				const float r = std::sqrt( cu * cu + cv * cv );
				const bool	ring = u < 0.5f && ( upper ? ( r > 0.72f && r < 0.9f ) : ( r > 0.6f && r < 0.92f ) );
				out = ring ? WithAlpha( upper ? c0 : c1, 255 ) : WithAlpha( c0, 0 );
			} else if ( generator == "digits" ) {
				// the digits 0 to 9 in ten cells across, in c0 on transparent; each glyph three fifths of its cell
				const uint32_t cell = x * 10 / w;
				const float	   cellU = u * 10.0f - (float)cell;
				const int32_t  column = (int32_t)std::floor( ( cellU - 0.2f ) / 0.6f * 3.0f );
				const int32_t  row = (int32_t)std::floor( ( v - 0.1f ) / 0.8f * 5.0f );
				const bool	   on = column >= 0 && row >= 0 && DigitPixel( cell, (uint32_t)column, (uint32_t)row );
				out = on ? WithAlpha( c0, 255 ) : WithAlpha( c0, 0 );
			} else if ( generator == "leaves" ) {
				// round leaves on a 4 x 4 grid, nudged by noise; between them alpha 0
				const float cu = u * 4.0f - std::floor( u * 4.0f ) - 0.5f, cv = v * 4.0f - std::floor( v * 4.0f ) - 0.5f;
				const float r = std::sqrt( cu * cu + cv * cv ) + ( Noise( u, v, 4, seed ) - 0.5f ) * 0.2f;
				out = r < 0.42f ? WithAlpha( Mix( c0, c1, r * 2.0f ), 255 ) : WithAlpha( c0, 0 );
			} else {
				return false;
			}
		}
	}
	return true;
}

bool ParseSize( const std::string &cell, uint32_t &w, uint32_t &h ) {
	unsigned a = 0, b = 0;
	char	 extra = 0;
	if ( std::sscanf( cell.c_str(), "%ux%u%c", &a, &b, &extra ) == 2 ) {
		w = a;
		h = b;
	} else if ( std::sscanf( cell.c_str(), "%u%c", &a, &extra ) == 1 ) {
		w = h = a;
	} else {
		return false;
	}
	return w >= 1 && h >= 1 && w <= MAX_SIDE && h <= MAX_SIDE;
}

bool ParseWord( const std::string &text, uint32_t &value ) {
	int32_t v = 0;
	if ( !DbParseIntCell( text, v ) ) {
		return false;
	}
	value = (uint32_t)v;
	return true;
}

// Puts a file at its index, growing the list with unused entries; false when the index is taken.
bool Place( std::vector<SampleFile> &entries, uint32_t index, SampleFile file ) {
	if ( entries.size() <= index ) {
		entries.resize( index + 1 );
	}
	if ( !entries[index].path.empty() ) {
		return false;
	}
	entries[index] = std::move( file );
	return true;
}

// The names a material value may use (stage operations, arguments, address modes, filters, sources).
const std::map<std::string, uint32_t> &ValueNames() {
	static const std::map<std::string, uint32_t> names = {
		{ "disable", 1 },
		{ "selectarg1", 2 },
		{ "selectarg2", 3 },
		{ "modulate", 4 },
		{ "modulate2x", 5 },
		{ "modulate4x", 6 },
		{ "add", 7 },
		{ "addsigned", 8 },
		{ "addsigned2x", 9 },
		{ "subtract", 10 },
		{ "addsmooth", 11 },
		{ "blenddiffusealpha", 12 },
		{ "blendtexturealpha", 13 },
		{ "blendfactoralpha", 14 },
		{ "blendtexturealphapm", 15 },
		{ "blendcurrentalpha", 16 },
		{ "premodulate", 17 },
		{ "dotproduct3", 24 },
		{ "multiplyadd", 25 },
		{ "lerp", 26 },
		{ "diffuse", 0 },
		{ "current", 1 },
		{ "texture", 2 },
		{ "tfactor", 3 },
		{ "specular", 4 },
		{ "temp", 5 },
		{ "constant", 6 },
		{ "complement", 0x10 },
		{ "alphareplicate", 0x20 },
		{ "wrap", 1 },
		{ "mirror", 2 },
		{ "clamp", 3 },
		{ "border", 4 },
		{ "mirroronce", 5 },
		{ "none", 0 },
		{ "point", 1 },
		{ "linear", 2 },
		{ "anisotropic", 3 },
		{ "material", 0 },
		{ "color1", 1 },
		{ "color2", 2 },
	};
	return names;
}

// A word value: a number, or names joined with '|'.
bool ParseValue( const std::string &text, uint32_t &value ) {
	if ( ParseWord( text, value ) ) {
		return true;
	}
	value = 0;
	std::stringstream parts( text );
	std::string		  part;
	while ( std::getline( parts, part, '|' ) ) {
		const auto found = ValueNames().find( part );
		if ( found == ValueNames().end() ) {
			return false;
		}
		value |= found->second;
	}
	return !text.empty();
}

bool ParseFloats( const std::string &text, float *out, int count ) {
	std::stringstream words( text );
	for ( int i = 0; i < count; i++ ) {
		std::string w;
		if ( !( words >> w ) || !DbParseFloatCell( w, out[i] ) ) {
			return false;
		}
	}
	std::string rest;
	return !( words >> rest );
}

std::string Trim( const std::string &s ) {
	const size_t a = s.find_first_not_of( " \t\r" );
	const size_t b = s.find_last_not_of( " \t\r" );
	return a == std::string::npos ? std::string() : s.substr( a, b - a + 1 );
}

// Sets one field of the record from a key and its value; false when either is unknown or bad.
bool SetField( MaterialRecord3 &m, const std::string &key, const std::string &value ) {
	const char *colors[4] = { "diffuse", "ambient", "specular", "emissive" };
	for ( int k = 0; k < 4; k++ ) {
		if ( key == colors[k] ) {
			return ParseFloats( value, m.colors[k], 4 );
		}
	}
	if ( key == "power" ) {
		return ParseFloats( value, &m.power, 1 );
	}
	const char *sources[4] = { "diffuseSource", "specularSource", "ambientSource", "emissiveSource" };
	for ( int k = 0; k < 4; k++ ) {
		if ( key == sources[k] ) {
			return ParseValue( value, m.sources[k] );
		}
	}
	if ( key == "pixelShader" ) {
		return ParseValue( value, m.pixelShader );
	}
	unsigned n = 0;
	char	 field[32] = {};
	if ( std::sscanf( key.c_str(), "stage%u.%31s", &n, field ) == 2 && n < 16 ) {
		MaterialStage3						   &s = m.stages[n];
		const std::string						f = field;
		const std::map<std::string, uint32_t *> words = {
			{ "colorOp", &s.colorOp },
			{ "alphaOp", &s.alphaOp },
			{ "colorArg1", &s.colorArg1 },
			{ "colorArg2", &s.colorArg2 },
			{ "colorArg0", &s.colorArg0 },
			{ "alphaArg1", &s.alphaArg1 },
			{ "alphaArg2", &s.alphaArg2 },
			{ "alphaArg0", &s.alphaArg0 },
			{ "resultArg", &s.resultArg },
			{ "texCoordIndex", &s.texCoordIndex },
			{ "constant", &s.constant },
		};
		if ( words.count( f ) ) {
			return ParseValue( value, *words.at( f ) );
		}
		if ( f == "luminanceScale" ) {
			return ParseFloats( value, &s.luminanceScale, 1 );
		}
		if ( f == "luminanceOffset" ) {
			return ParseFloats( value, &s.luminanceOffset, 1 );
		}
		if ( f == "bumpMatrix" ) {
			return ParseFloats( value, s.matrix, 4 );
		}
		return false;
	}
	if ( std::sscanf( key.c_str(), "sampler%u.%31s", &n, field ) == 2 && n < 16 ) {
		MaterialSampler3					   &s = m.samplers[n];
		const std::string						f = field;
		uint32_t								srgb = s.srgb;
		const std::map<std::string, uint32_t *> words = {
			{ "texture", &s.texture },
			{ "addressU", &s.addressU },
			{ "addressV", &s.addressV },
			{ "addressW", &s.addressW },
			{ "borderColor", &s.borderColor },
			{ "magFilter", &s.magFilter },
			{ "minFilter", &s.minFilter },
			{ "mipFilter", &s.mipFilter },
			{ "maxMipLevel", &s.maxMipLevel },
			{ "maxAnisotropy", &s.maxAnisotropy },
			{ "srgb", &srgb },
			{ "elementIndex", &s.elementIndex },
			{ "displacementOffset", &s.displacementOffset },
		};
		if ( words.count( f ) ) {
			const bool ok = ParseValue( value, *words.at( f ) );
			s.srgb = (uint8_t)( srgb != 0 );
			return ok;
		}
		if ( f == "lodBias" ) {
			return ParseFloats( value, &s.lodBias, 1 );
		}
		return false;
	}
	if ( std::sscanf( key.c_str(), "texCoord%u.%31s", &n, field ) == 2 && n < 8 ) {
		MaterialTexCoord3 &t = m.texCoords[n];
		const std::string  f = field;
		if ( f == "wrap" ) {
			return ParseValue( value, t.wrap );
		}
		if ( f == "generation" ) {
			return ParseValue( value, t.generation );
		}
		if ( f == "transformFlags" ) {
			return ParseValue( value, t.transformFlags );
		}
		if ( f == "pan" ) {
			float pan[2];
			if ( !ParseFloats( value, pan, 2 ) ) {
				return false;
			}
			t.panU = pan[0];
			t.panV = pan[1];
			return true;
		}
		return false;
	}
	return false;
}

uint32_t PackColor( const float c[4] ) {
	uint32_t  out = 0;
	const int order[4] = { 3, 0, 1, 2 }; // A R G B from r g b a
	for ( int k = 0; k < 4; k++ ) {
		const float v = std::clamp( c[order[k]], 0.0f, 1.0f );
		out = out << 8 | (uint32_t)std::lround( v * 255.0f );
	}
	return out;
}

// The version 1 or 2 record of a material: its first four stages, each with its sampler and set.
MaterialRecord OlderRecord( const MaterialRecord3 &m ) {
	MaterialRecord r;
	std::memcpy( r.colors, m.colors, sizeof( r.colors ) );
	for ( int k = 0; k < 4; k++ ) {
		r.packedColors[k] = PackColor( m.colors[k] );
	}
	r.power = m.power;
	std::memcpy( r.sources, m.sources, sizeof( r.sources ) );
	r.pixelShader = m.pixelShader;
	for ( int k = 0; k < 4; k++ ) {
		const MaterialStage3	&st = m.stages[k];
		const MaterialSampler3	&sm = m.samplers[k];
		const MaterialTexCoord3 &tc = m.texCoords[k];
		MaterialStageRecord		&o = r.stages[k];
		o.texture = sm.texture;
		o.colorOp = st.colorOp;
		o.alphaOp = st.alphaOp;
		o.colorArg1 = st.colorArg1;
		o.colorArg2 = st.colorArg2;
		o.colorArg0 = st.colorArg0;
		o.alphaArg1 = st.alphaArg1;
		o.alphaArg2 = st.alphaArg2;
		o.alphaArg0 = st.alphaArg0;
		o.resultArg = st.resultArg;
		o.addressU = sm.addressU;
		o.addressV = sm.addressV;
		o.addressW = sm.addressW;
		o.transformFlags = tc.transformFlags;
		o.texCoordIndex = st.texCoordIndex;
		o.borderColor = sm.borderColor;
		o.magFilter = sm.magFilter;
		o.minFilter = sm.minFilter;
		o.mipFilter = sm.mipFilter;
		o.lodBias = sm.lodBias;
		o.maxMipLevel = sm.maxMipLevel;
		o.maxAnisotropy = (float)sm.maxAnisotropy;
		o.luminanceScale = st.luminanceScale;
		o.luminanceOffset = st.luminanceOffset;
		std::memcpy( o.matrix, st.matrix, sizeof( o.matrix ) );
		o.generation = tc.generation;
		o.panU = tc.panU;
		o.panV = tc.panV;
	}
	for ( int i = 0; i < 7; i++ ) {
		r.wraps[i] = m.texCoords[i].wrap;
	}
	return r;
}

} // namespace

/*
============
BuildSampleTextures
============
*/
bool BuildSampleTextures( const std::string &folder, std::vector<SampleFile> &entries, std::string &error ) {
	entries.clear();
	std::string text;
	DbCsvTable	table;
	if ( !DbReadText( folder + "/Textures.csv", text ) ) {
		error = "cannot read " + folder + "/Textures.csv";
		return false;
	}
	if ( !DbParseCsv( text, table, error ) ) {
		error = "Textures.csv: " + error;
		return false;
	}
	const char *columns[] = { "index", "path", "format", "size", "mips", "generator", "colours" };
	if ( table.header.size() < 7 ) {
		error = "Textures.csv: the header must name the columns index, path, format, size, mips, generator, colours";
		return false;
	}
	for ( int c = 0; c < 7; c++ ) {
		if ( table.header[c] != columns[c] ) {
			error = std::string( "Textures.csv: column " ) + std::to_string( c + 1 ) + " must be " + columns[c];
			return false;
		}
	}
	for ( size_t r = 0; r < table.rows.size(); r++ ) {
		std::vector<std::string> cells = table.rows[r];
		cells.resize( 7 );
		const std::string where = "Textures.csv: row " + std::to_string( r + 1 ) + ": ";
		uint32_t		  index = 0, w = 0, h = 0, mips = 0, c0 = 0, c1 = 0;
		if ( !ParseWord( cells[0], index ) || index > MAX_TEXTURE_INDEX ) {
			error = where + "bad index";
			return false;
		}
		const std::string &path = cells[1];
		const std::string &format = cells[2];
		const bool		   tga = format == "tga24" || format == "tga32";
		const uint32_t	   code = format == "dxt1" ? DDS_CODE_DXT1 : format == "dxt3" ? DDS_CODE_DXT3 :
																 format == "dxt5"	  ? DDS_CODE_DXT5 :
																						0;
		const std::string  extension = path.size() > 4 ? path.substr( path.size() - 4 ) : "";
		if ( !tga && code == 0 ) {
			error = where + "unknown format " + format;
			return false;
		}
		if ( path.empty() || extension != ( tga ? ".tga" : ".dds" ) ) {
			error = where + "the path must end in " + ( tga ? ".tga" : ".dds" );
			return false;
		}
		if ( !ParseSize( cells[3], w, h ) ) {
			error = where + "bad size";
			return false;
		}
		if ( !ParseWord( cells[4], mips ) || mips > DdsFullChainLevels( w, h ) || ( tga && mips > 1 ) ) {
			error = where + "bad mips";
			return false;
		}
		std::stringstream words( cells[6] );
		std::string		  a, b;
		if ( !( words >> a >> b ) || !ParseWord( a, c0 ) || !ParseWord( b, c1 ) ) {
			error = where + "colours must be two words";
			return false;
		}
		std::vector<uint32_t> image;
		if ( cells[5] == "icons" ) {
			if ( index != SAMPLE_ICON_TEXTURE || !tga ) {
				error = where + "the icon sheet is TGA texture " + std::to_string( SAMPLE_ICON_TEXTURE );
				return false;
			}
			if ( !DrawSampleIconSheet( folder + "/Icons.csv", SampleFaceFolder(), w, h, image, error ) ) {
				error = where + error;
				return false;
			}
		} else if ( !Draw( cells[5], w, h, c0, c1, index + 1, image ) ) {
			error = where + "unknown generator " + cells[5];
			return false;
		}
		SampleFile file;
		file.path = path;
		if ( tga ) {
			TgaFile t;
			t.descriptor = format == "tga32" ? 8 : 0;
			t.SetImage( w, h, format == "tga32" ? 32 : 24, image );
			file.bytes = t.Build();
		} else {
			DdsFile d;
			d.SetDxtImage( code, w, h, mips, image );
			file.bytes = d.Build();
		}
		if ( !Place( entries, index, std::move( file ) ) ) {
			error = where + "index " + cells[0] + " is taken";
			return false;
		}
	}
	return true;
}

/*
============
SampleCellColor
============
*/
uint32_t SampleCellColor( uint32_t cell ) {
	static const uint32_t colors[SAMPLE_CELLS] = { 0xFFC83232, 0xFF32C832, 0xFF3232C8, 0xFFC8C832,
												   0xFFC832C8, 0xFF32C8C8, 0xFFC8C8C8, 0xFF966432 };
	return colors[cell % SAMPLE_CELLS];
}

/*
============
BuildSampleMaterials
============
*/
bool BuildSampleMaterials( const std::string &folder, std::vector<SampleFile> &entries, std::string &error ) {
	entries.clear();
	std::error_code						failure;
	std::filesystem::directory_iterator it( folder, failure );
	if ( failure ) {
		error = "cannot read the folder " + folder;
		return false;
	}
	std::vector<std::filesystem::path> files;
	for ( const std::filesystem::directory_entry &entry : it ) {
		if ( entry.path().extension() == ".txt" ) {
			files.push_back( entry.path() );
		}
	}
	std::sort( files.begin(), files.end() );
	for ( const std::filesystem::path &p : files ) {
		const std::string name = p.filename().string();
		std::string		  text;
		if ( !DbReadText( p.string(), text ) ) {
			error = "cannot read " + name;
			return false;
		}
		MaterialRecord3	  record;
		uint32_t		  version = 0, index = 0;
		bool			  hasIndex = false;
		std::stringstream lines( text );
		std::string		  line;
		for ( int number = 1; std::getline( lines, line ); number++ ) {
			const std::string where = name + ": line " + std::to_string( number ) + ": ";
			const size_t	  hash = line.find( '#' );
			line = Trim( hash == std::string::npos ? line : line.substr( 0, hash ) );
			if ( line.empty() ) {
				continue;
			}
			const size_t equals = line.find( '=' );
			if ( equals == std::string::npos ) {
				error = where + "expected key = value";
				return false;
			}
			const std::string key = Trim( line.substr( 0, equals ) ), value = Trim( line.substr( equals + 1 ) );
			bool			  ok = false;
			if ( key == "version" ) {
				ok = ParseWord( value, version ) && version >= 1 && version <= 3;
			} else if ( key == "index" ) {
				ok = ParseWord( value, index ) && index <= MAX_MATERIAL_INDEX;
				hasIndex = true;
			} else {
				ok = SetField( record, key, value );
			}
			if ( !ok ) {
				error = where + "bad " + key;
				return false;
			}
		}
		if ( version == 0 || !hasIndex ) {
			error = name + ": version and index are needed";
			return false;
		}
		ByteSink sink;
		if ( version == 3 ) {
			WriteMaterial3( sink, record );
		} else {
			WriteMaterial( sink, (float)version, OlderRecord( record ) );
		}
		SampleFile file;
		file.path = p.stem().string() + ".mat";
		file.bytes = sink.bytes;
		if ( !Place( entries, index, std::move( file ) ) ) {
			error = name + ": index " + std::to_string( index ) + " is taken";
			return false;
		}
	}
	return true;
}

void AddSampleFileEntries( const std::vector<SampleFile> &entries, ArchiveWriter &writer ) {
	for ( const SampleFile &f : entries ) {
		if ( f.path.empty() ) {
			writer.AddUnusedEntry();
		} else {
			writer.AddEntry( f.path, f.bytes.data(), f.bytes.size() );
		}
	}
}
