/*
 * Decodes DXT1 to DXT5 blocks on the CPU and builds a managed A8R8G8B8 texture from a DDS file in
 * memory. The loader checks the header, adds up the size of every level and compares it with the
 * buffer before it creates anything. It then locks one level at a time, decodes its blocks in file
 * order and copies the pixels that lie inside the level. The block decoder builds a four-colour
 * table, looks up each pixel and then overwrites alpha for the formats that store it separately.
 */
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"

#include <cstring>

namespace gfx {

namespace {

// Builds the value from single bytes, so neither alignment nor the host's byte order matters: 44
// 44 53 20 reads as 0x20534444.
uint32_t U32( const uint8_t *p ) {
	return (uint32_t)p[0] | ( (uint32_t)p[1] << 8 ) | ( (uint32_t)p[2] << 16 ) | ( (uint32_t)p[3] << 24 );
}

// The four colours of a colour block, as B, G, R, A; three colours and transparent black when
// color0 <= color1 in a DXT1 block.
void ColorTable( const uint8_t *block, bool dxt1, uint8_t table[4][4] ) {
	const uint32_t c0 = (uint32_t)block[0] | ( (uint32_t)block[1] << 8 );
	const uint32_t c1 = (uint32_t)block[2] | ( (uint32_t)block[3] << 8 );
	const uint32_t cs[2] = { c0, c1 };
	for ( int i = 0; i < 2; i++ ) {
		const uint32_t r = ( cs[i] >> 11 ) & 31, g = ( cs[i] >> 5 ) & 63, b = cs[i] & 31;
		// The top bits are repeated below to fill eight: 31 becomes 255 and 16 becomes 132, where
		// a plain shift would leave white at 248.
		table[i][0] = (uint8_t)( ( b << 3 ) | ( b >> 2 ) );
		table[i][1] = (uint8_t)( ( g << 2 ) | ( g >> 4 ) );
		table[i][2] = (uint8_t)( ( r << 3 ) | ( r >> 2 ) );
		table[i][3] = 255;
	}
	for ( int k = 0; k < 3; k++ ) {
		// The order of the packed 16-bit end colours selects the mode, but in DXT1 alone; the
		// other formats use four colours whatever the order.
		if ( c0 > c1 || !dxt1 ) {
			// Adding 1 rounds the thirds: ends of 255 and 0 give 170 and 85.
			table[2][k] = (uint8_t)( ( 2 * table[0][k] + table[1][k] + 1 ) / 3 );
			table[3][k] = (uint8_t)( ( table[0][k] + 2 * table[1][k] + 1 ) / 3 );
		} else {
			table[2][k] = (uint8_t)( ( table[0][k] + table[1][k] ) / 2 );
			table[3][k] = 0;
		}
	}
	table[2][3] = 255;
	table[3][3] = ( c0 > c1 || !dxt1 ) ? 255 : 0;
}

} // namespace

/*
================
DecodeDxtBlock
================
*/
void DecodeDxtBlock( D3DFORMAT format, const uint8_t *block, uint8_t out[64] ) {
	const bool	   dxt1 = format == D3DFMT_DXT1;
	// DXT2 to DXT5 blocks are 16 bytes, with alpha in the first eight and colour in the last
	// eight.
	const uint8_t *color = dxt1 ? block : block + 8;
	uint8_t		   table[4][4];
	ColorTable( color, dxt1, table );
	const uint32_t indices = U32( color + 4 );
	for ( int i = 0; i < 16; i++ ) {
		// Two bits for each pixel, lowest first: pixel 5 takes bits 10 and 11.
		std::memcpy( out + i * 4, table[( indices >> ( i * 2 ) ) & 3], 4 );
	}
	if ( format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ) {
		for ( int i = 0; i < 16; i++ ) {
			// Two pixels share a byte, the even one in the low half. Multiplying by 17 spreads 0
			// to 15 over 0 to 255, so 8 becomes 136.
			const uint32_t a = ( block[i / 2] >> ( ( i & 1 ) * 4 ) ) & 15;
			out[i * 4 + 3] = (uint8_t)( a * 17 );
		}
	} else if ( format == D3DFMT_DXT4 || format == D3DFMT_DXT5 ) {
		const uint32_t a0 = block[0], a1 = block[1];
		uint32_t	   alphas[8] = { a0, a1 };
		// The order of the ends again picks the mode: six blends between them, or four blends plus
		// fixed 0 and 255. With 255 and 0 the first blend is ( 6 * 255 + 3 ) / 7 = 219.
		if ( a0 > a1 ) {
			for ( uint32_t k = 1; k < 7; k++ ) {
				alphas[k + 1] = ( ( 7 - k ) * a0 + k * a1 + 3 ) / 7;
			}
		} else {
			for ( uint32_t k = 1; k < 5; k++ ) {
				alphas[k + 1] = ( ( 5 - k ) * a0 + k * a1 + 2 ) / 5;
			}
			alphas[6] = 0;
			alphas[7] = 255;
		}
		// The sixteen 3-bit indices fill 48 bits and cross byte borders (pixel 5 uses bits 15 to
		// 17), so they are gathered into one integer first.
		uint64_t bits = 0;
		for ( int k = 0; k < 6; k++ ) {
			bits |= (uint64_t)block[2 + k] << ( 8 * k );
		}
		for ( int i = 0; i < 16; i++ ) {
			out[i * 4 + 3] = (uint8_t)alphas[( bits >> ( 3 * i ) ) & 7];
		}
	}
}

/*
================
D3DXCreateTextureFromFileInMemory
================
*/
HRESULT D3DXCreateTextureFromFileInMemory( IDirect3DDevice9 *device, const void *data, uint32_t size,
										   IDirect3DTexture9 **texture ) {
	if ( texture == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	*texture = nullptr;
	const uint8_t *bytes = static_cast<const uint8_t *>( data );
	// 128 is the 4-byte magic plus the 124-byte header; the size is tested before the header words
	// are read.
	if ( device == nullptr || bytes == nullptr || size < 128 || U32( bytes ) != 0x20534444 || U32( bytes + 4 ) != 124 ) {
		return D3DXERR_INVALIDDATA;
	}
	const uint32_t	height = U32( bytes + 12 ), width = U32( bytes + 16 );
	const uint32_t	mips = U32( bytes + 28 );
	const D3DFORMAT format = (D3DFORMAT)U32( bytes + 84 );
	const uint32_t	blockBytes = BlockBytes( format );
	if ( blockBytes == 0 || width == 0 || height == 0 ) {
		return D3DXERR_INVALIDDATA;
	}
	// A count of 0 in the header means the file holds just the top level.
	const uint32_t levels = mips == 0 ? 1 : mips;
	if ( levels > FullChainLevels( width, height ) ) {
		return D3DXERR_INVALIDDATA;
	}
	// every level must lie inside the buffer before anything is made
	uint64_t offset = 128;
	for ( uint32_t level = 0, w = width, h = height; level < levels; level++ ) {
		offset += LevelSize( format, w, h );
		w = w > 1 ? w / 2 : 1;
		h = h > 1 ? h / 2 : 1;
	}
	if ( offset > size ) {
		return D3DXERR_INVALIDDATA;
	}
	IDirect3DTexture9 *t = nullptr;
	HRESULT			   hr = device->CreateTexture( width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr );
	if ( FAILED( hr ) ) {
		return hr;
	}
	const uint8_t *src = bytes + 128;
	for ( uint32_t level = 0, w = width, h = height; level < levels; level++ ) {
		D3DLOCKED_RECT locked;
		hr = t->LockRect( level, &locked, nullptr, 0 );
		if ( FAILED( hr ) ) {
			// The caller's pointer is still null here, so the unfinished texture must be released
			// now.
			t->Release();
			return hr;
		}
		uint8_t		  *out = static_cast<uint8_t *>( locked.pBits );
		// Rounds up to whole blocks: a 5-pixel row needs two, and a 1 x 1 level still takes a full
		// block.
		const uint32_t across = ( w + 3 ) / 4, down = ( h + 3 ) / 4;
		uint8_t		   pixels[64];
		for ( uint32_t by = 0; by < down; by++ ) {
			for ( uint32_t bx = 0; bx < across; bx++ ) {
				DecodeDxtBlock( format, src, pixels );
				src += blockBytes;
				// Drops the block's pixels that fall outside a level whose size is not a multiple
				// of four.
				for ( uint32_t y = 0; y < 4 && by * 4 + y < h; y++ ) {
					for ( uint32_t x = 0; x < 4 && bx * 4 + x < w; x++ ) {
						std::memcpy( out + (size_t)( by * 4 + y ) * (uint32_t)locked.Pitch + ( bx * 4 + x ) * 4,
									 pixels + ( y * 4 + x ) * 4, 4 );
					}
				}
			}
		}
		t->UnlockRect( level );
		w = w > 1 ? w / 2 : 1;
		h = h > 1 ? h / 2 : 1;
	}
	*texture = t;
	return D3D_OK;
}

} // namespace gfx
