/*
 * Turns 0xAARRGGBB images into TGA and DDS bytes. A setter fills the size fields and pixel data,
 * then Build serialises whatever the fields hold, so a field changed between the two reaches the
 * output as it stands. For DXT, SetDxtImage passes each level to EncodeDxtLevel, which cuts it
 * into 4 x 4 blocks for the colour and alpha encoders, and HalveImage makes the next level's
 * source.
 */
#include "tools/TextureWriters.h"

#include <algorithm>
#include <cstdlib>

#include "tools/ByteSink.h"

namespace {

struct Rgba {
	int r, g, b, a;
};

Rgba Channels( uint32_t c ) {
	return { (int)( ( c >> 16 ) & 0xFF ), (int)( ( c >> 8 ) & 0xFF ), (int)( c & 0xFF ), (int)( c >> 24 ) };
}

// Rounds to the nearest step instead of truncating: red 128 gives (128 * 31 + 127) / 255 = 16.
uint16_t To565( const Rgba &c ) {
	return (uint16_t)( ( ( c.r * 31 + 127 ) / 255 ) << 11 | ( ( c.g * 63 + 127 ) / 255 ) << 5 | ( ( c.b * 31 + 127 ) / 255 ) );
}

// Repeats the top bits in the low ones so the range ends stay exact: 31 becomes 248 | 7 = 255 and
// 0 stays 0.
Rgba From565( uint16_t v ) {
	const int r = ( v >> 11 ) & 31, g = ( v >> 5 ) & 63, b = v & 31;
	return { ( r << 3 ) | ( r >> 2 ), ( g << 2 ) | ( g >> 4 ), ( b << 3 ) | ( b >> 2 ), 255 };
}

// Squared distance over red, green and blue; alpha plays no part in choosing colours.
int Distance( const Rgba &a, const Rgba &b ) {
	const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
	return dr * dr + dg * dg + db * db;
}

void Put16( std::vector<uint8_t> &out, uint16_t v ) {
	out.push_back( (uint8_t)v );
	out.push_back( (uint8_t)( v >> 8 ) );
}

/*
================
EncodeColorBlock

The two end colours are the block's two pixels farthest apart; four-colour mode unless the block (DXT1
only) has a pixel with alpha below 128, which then takes index 3 (transparent black).
================
*/
void EncodeColorBlock( const Rgba px[16], bool punchThrough, std::vector<uint8_t> &out ) {
	// the two pixels farthest apart (opaque ones only when punching through)
	Rgba lo = { 0, 0, 0, 0 }, hi = { 0, 0, 0, 0 };
	bool transparent = false;
	// Starts below 0 so that a pixel paired with itself (distance 0) still sets both ends, as in a
	// block of one colour or with one opaque pixel.
	int	 widest = -1;
	for ( int i = 0; i < 16; i++ ) {
		if ( punchThrough && px[i].a < 128 ) {
			transparent = true;
			continue;
		}
		for ( int j = i; j < 16; j++ ) {
			if ( punchThrough && px[j].a < 128 ) {
				continue;
			}
			const int d = Distance( px[i], px[j] );
			if ( d > widest ) {
				widest = d;
				hi = px[i];
				lo = px[j];
			}
		}
	}
	uint16_t c0 = To565( hi ), c1 = To565( lo );
	// The order of the ends tells a DXT1 decoder the mode: c0 > c1 means four colours, c0 <= c1
	// means three plus transparent black.
	if ( transparent ? c0 > c1 : c0 < c1 ) {
		std::swap( c0, c1 );
	}
	if ( !transparent && c0 == c1 ) {
		// one colour: four-colour mode needs c0 > c1, so the second end steps down (or the first up)
		if ( c1 > 0 ) {
			// The true colour stays in the palette, as entry 0 here and as entry 1 when black
			// makes c0 step up, so the pixels still find it.
			c1--;
		} else {
			c0++;
		}
	}
	const Rgba e0 = From565( c0 ), e1 = From565( c1 );
	Rgba	   palette[4] = { e0, e1, {}, {} };
	if ( c0 > c1 ) {
		palette[2] = { ( 2 * e0.r + e1.r ) / 3, ( 2 * e0.g + e1.g ) / 3, ( 2 * e0.b + e1.b ) / 3, 255 };
		palette[3] = { ( e0.r + 2 * e1.r ) / 3, ( e0.g + 2 * e1.g ) / 3, ( e0.b + 2 * e1.b ) / 3, 255 };
	} else {
		palette[2] = { ( e0.r + e1.r ) / 2, ( e0.g + e1.g ) / 2, ( e0.b + e1.b ) / 2, 255 };
	}
	uint32_t indices = 0;
	for ( int i = 0; i < 16; i++ ) {
		uint32_t best = 0;
		if ( transparent && px[i].a < 128 ) {
			best = 3;
		} else {
			// In three-colour mode entry 3 decodes as transparent, so opaque pixels must not
			// choose it.
			const int choices = c0 > c1 ? 4 : 3;
			int		  bestDistance = Distance( px[i], palette[0] );
			for ( int k = 1; k < choices; k++ ) {
				const int d = Distance( px[i], palette[k] );
				if ( d < bestDistance ) {
					bestDistance = d;
					best = (uint32_t)k;
				}
			}
		}
		// Two bits per pixel, with pixel 0 in the lowest bits.
		indices |= best << ( 2 * i );
	}
	Put16( out, c0 );
	Put16( out, c1 );
	for ( int k = 0; k < 4; k++ ) {
		out.push_back( (uint8_t)( indices >> ( 8 * k ) ) );
	}
}

// Eight-alpha mode between the block's extremes (six-alpha mode with 0 and 255 when they are equal).
void EncodeAlphaBlock( const Rgba px[16], std::vector<uint8_t> &out ) {
	// The larger alpha is stored first, which selects the eight-value mode; equal ends select the
	// six-value mode.
	int lo = 255, hi = 0;
	for ( int i = 0; i < 16; i++ ) {
		lo = std::min( lo, px[i].a );
		hi = std::max( hi, px[i].a );
	}
	int palette[8] = { hi, lo };
	if ( hi > lo ) {
		for ( int k = 1; k < 7; k++ ) {
			// With hi 255 and lo 0, k = 1 gives 6 * 255 / 7 = 218. Entries run from hi down to lo
			// after the two ends.
			palette[k + 1] = ( ( 7 - k ) * hi + k * lo ) / 7;
		}
	} else {
		for ( int k = 1; k < 5; k++ ) {
			palette[k + 1] = ( ( 5 - k ) * hi + k * lo ) / 5;
		}
		palette[6] = 0;
		palette[7] = 255;
	}
	uint64_t indices = 0;
	for ( int i = 0; i < 16; i++ ) {
		int best = 0;
		for ( int k = 1; k < 8; k++ ) {
			if ( std::abs( px[i].a - palette[k] ) < std::abs( px[i].a - palette[best] ) ) {
				best = k;
			}
		}
		// Sixteen 3-bit indices take 48 bits, hence the 64-bit word and the six bytes written
		// below.
		indices |= (uint64_t)best << ( 3 * i );
	}
	out.push_back( (uint8_t)hi );
	out.push_back( (uint8_t)lo );
	for ( int k = 0; k < 6; k++ ) {
		out.push_back( (uint8_t)( indices >> ( 8 * k ) ) );
	}
}

} // namespace

/*
================
TgaFile::SetImage
================
*/
void TgaFile::SetImage( uint32_t w, uint32_t h, uint8_t bits, const std::vector<uint32_t> &argb ) {
	width = (uint16_t)w;
	height = (uint16_t)h;
	depth = bits;
	pixels.clear();
	// The descriptor is read here, so set it before calling SetImage; changing bit 5 afterwards
	// would flip the image for a reader.
	const bool topDown = ( descriptor & 0x20 ) != 0;
	for ( uint32_t row = 0; row < h; row++ ) {
		const uint32_t y = topDown ? row : h - 1 - row;
		for ( uint32_t x = 0; x < w; x++ ) {
			// Pixels beyond the end of argb are written as 0, so the block always has the full
			// size.
			const uint32_t c = (size_t)y * w + x < argb.size() ? argb[(size_t)y * w + x] : 0;
			if ( bits == 16 ) {
				const Rgba p = Channels( c );
				// Alpha 128 and above sets the top bit; colours drop their low three bits, so 255
				// becomes 31.
				Put16( pixels, (uint16_t)( ( p.a >= 128 ? 0x8000 : 0 ) | ( p.r >> 3 ) << 10 | ( p.g >> 3 ) << 5 | ( p.b >> 3 ) ) );
				continue;
			}
			pixels.push_back( (uint8_t)c );
			pixels.push_back( (uint8_t)( c >> 8 ) );
			pixels.push_back( (uint8_t)( c >> 16 ) );
			if ( bits == 32 ) {
				pixels.push_back( (uint8_t)( c >> 24 ) );
			}
		}
	}
}

std::vector<uint8_t> TgaFile::Build() const {
	ByteSink s;
	s.U8( (uint32_t)id.size() );
	s.U8( colorMapType );
	s.U8( imageType );
	s.Bytes( colorMap, sizeof( colorMap ) );
	for ( uint16_t v : { xOrigin, yOrigin, width, height } ) {
		s.U8( v & 0xFF );
		s.U8( v >> 8 );
	}
	s.U8( depth );
	s.U8( descriptor );
	s.Bytes( id.data(), id.size() );
	s.Bytes( pixels.data(), pixels.size() );
	// The header comes first, so a cut of 18 leaves just the header and a smaller one ends inside
	// it.
	if ( s.bytes.size() > cut ) {
		s.bytes.resize( cut );
	}
	return s.bytes;
}

/*
================
DdsFile::SetDxtImage
================
*/
void DdsFile::SetDxtImage( uint32_t dxt, uint32_t w, uint32_t h, uint32_t count, const std::vector<uint32_t> &argb ) {
	code = dxt;
	formatFlags = 4;
	width = w;
	height = h;
	levels = count == 0 ? DdsFullChainLevels( w, h ) : count;
	// Covers the top level alone, not the chain: 256 x 256 in DXT1 is 64 * 64 * 8 = 32768.
	linearSize = DxtLevelBytes( dxt, w, h );
	caps = levels > 1 ? 0x401008u : 0x1000u;
	data.clear();
	std::vector<uint32_t> image = argb;
	uint32_t			  lw = w, lh = h;
	for ( uint32_t level = 0; level < levels; level++ ) {
		const std::vector<uint8_t> blocks = EncodeDxtLevel( dxt, lw, lh, image );
		data.insert( data.end(), blocks.begin(), blocks.end() );
		// HalveImage indexes its source without a bounds check, so argb must hold at least w * h
		// pixels.
		image = HalveImage( lw, lh, image );
		// Must round as HalveImage does, or the sides would no longer fit the image: 5 goes to 2,
		// then 1.
		lw = lw > 1 ? lw / 2 : 1;
		lh = lh > 1 ? lh / 2 : 1;
	}
}

void DdsFile::SetArgbImage( uint32_t w, uint32_t h, const std::vector<uint32_t> &argb ) {
	width = w;
	height = h;
	levels = 1;
	formatFlags = 0x41;
	code = 0;
	rgbBits = 32;
	masks[0] = 0x00FF0000u;
	masks[1] = 0x0000FF00u;
	masks[2] = 0x000000FFu;
	masks[3] = 0xFF000000u;
	flags = 0x0000100Fu; // with a pitch in place of the linear size
	linearSize = w * 4;
	data.clear();
	for ( uint32_t c : argb ) {
		for ( int k = 0; k < 4; k++ ) {
			// Low byte first puts blue, green, red, alpha in the file, which is what the masks
			// above describe for a little-endian word.
			data.push_back( (uint8_t)( c >> ( 8 * k ) ) );
		}
	}
}

std::vector<uint8_t> DdsFile::Build() const {
	ByteSink s;
	// The four runs of words are 8 + 11 + 9 + 4 = 32, or 128 bytes: the magic and the 124-byte
	// header. Level data must start right after them.
	for ( uint32_t v : { magic, headerSize, flags, height, width, linearSize, depth, levels } ) {
		s.U32( v );
	}
	for ( int k = 0; k < 11; k++ ) {
		s.U32( 0 );
	}
	for ( uint32_t v : { formatSize, formatFlags, code, rgbBits, masks[0], masks[1], masks[2], masks[3], caps } ) {
		s.U32( v );
	}
	for ( int k = 0; k < 4; k++ ) {
		s.U32( 0 ); // caps 2 to 4 and the reserved word
	}
	s.Bytes( data.data(), data.size() );
	if ( s.bytes.size() > cut ) {
		s.bytes.resize( cut );
	}
	return s.bytes;
}

uint32_t DxtBlockBytes( uint32_t code ) {
	return code == DDS_CODE_DXT1 ? 8 : code == DDS_CODE_DXT3 || code == DDS_CODE_DXT5 ? 16 :
																						0;
}

uint32_t DxtLevelBytes( uint32_t code, uint32_t w, uint32_t h ) {
	// Part blocks count as whole ones: 5 x 5 in DXT1 is 2 * 2 * 8 = 32 bytes.
	return std::max( 1u, ( w + 3 ) / 4 ) * std::max( 1u, ( h + 3 ) / 4 ) * DxtBlockBytes( code );
}

/*
================
EncodeDxtLevel
================
*/
std::vector<uint8_t> EncodeDxtLevel( uint32_t code, uint32_t w, uint32_t h, const std::vector<uint32_t> &argb ) {
	std::vector<uint8_t> out;
	// An unknown code, an empty side or too few pixels gives no bytes at all, not a partial level.
	if ( DxtBlockBytes( code ) == 0 || w == 0 || h == 0 || argb.size() < (size_t)w * h ) {
		return out;
	}
	const uint32_t across = std::max( 1u, ( w + 3 ) / 4 ), down = std::max( 1u, ( h + 3 ) / 4 );
	for ( uint32_t by = 0; by < down; by++ ) {
		for ( uint32_t bx = 0; bx < across; bx++ ) {
			Rgba px[16];
			for ( uint32_t i = 0; i < 16; i++ ) {
				// Clamping fills blocks that overhang the image: at width 5, the second block
				// reads column 4 four times.
				const uint32_t x = std::min( bx * 4 + i % 4, w - 1 ), y = std::min( by * 4 + i / 4, h - 1 );
				px[i] = Channels( argb[(size_t)y * w + x] );
			}
			if ( code == DDS_CODE_DXT3 ) {
				for ( int i = 0; i < 16; i += 2 ) {
					// Rounds alpha to 4 bits, 128 becoming 136 / 17 = 8, and packs two pixels per
					// byte with the first in the low half.
					out.push_back( (uint8_t)( ( ( px[i].a + 8 ) / 17 ) | ( ( px[i + 1].a + 8 ) / 17 ) << 4 ) );
				}
			} else if ( code == DDS_CODE_DXT5 ) {
				EncodeAlphaBlock( px, out );
			}
			// Colour follows the alpha half of the block. Only DXT1 may punch through, as the
			// other codes carry alpha separately.
			EncodeColorBlock( px, code == DDS_CODE_DXT1, out );
		}
	}
	return out;
}

std::vector<uint32_t> HalveImage( uint32_t w, uint32_t h, const std::vector<uint32_t> &argb ) {
	const uint32_t		  nw = std::max( 1u, w / 2 ), nh = std::max( 1u, h / 2 );
	std::vector<uint32_t> out( (size_t)nw * nh );
	for ( uint32_t y = 0; y < nh; y++ ) {
		for ( uint32_t x = 0; x < nw; x++ ) {
			uint32_t sum[4] = {}, n = 0;
			for ( uint32_t dy = 0; dy < 2; dy++ ) {
				for ( uint32_t dx = 0; dx < 2; dx++ ) {
					const uint32_t sx = x * 2 + dx, sy = y * 2 + dy;
					// Leaves n at 2 when one side is 1, or 1 for a single pixel. With a longer odd
					// side the last row or column is not read: width 5 uses columns 0 to 3.
					if ( sx >= w || sy >= h ) {
						continue;
					}
					const uint32_t c = argb[(size_t)sy * w + sx];
					for ( int k = 0; k < 4; k++ ) {
						sum[k] += ( c >> ( 8 * k ) ) & 0xFF;
					}
					n++;
				}
			}
			uint32_t c = 0;
			for ( int k = 0; k < 4; k++ ) {
				// Each channel is averaged apart and rounded: 0 and 255 give (255 + 1) / 2 = 128.
				c |= ( ( sum[k] + n / 2 ) / n ) << ( 8 * k );
			}
			out[(size_t)y * nw + x] = c;
		}
	}
	return out;
}

// The longer side decides the count: 256 x 64 takes 9 levels, the short side staying at 1 once it
// gets there.
uint32_t DdsFullChainLevels( uint32_t w, uint32_t h ) {
	uint32_t levels = 1;
	while ( w > 1 || h > 1 ) {
		w = std::max( 1u, w / 2 );
		h = std::max( 1u, h / 2 );
		levels++;
	}
	return levels;
}
