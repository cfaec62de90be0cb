#ifndef PLATFORM_GFX_D3DX_H
#define PLATFORM_GFX_D3DX_H

#include "platform/gfx/D3DTypes.h"

/*
===============================================================================

	The texture helpers the engine needs beyond the device: a DDS file in
	memory becomes a managed A8R8G8B8 texture with the file's levels, its DXT1
	to DXT5 blocks decoded on the CPU, for devices without the compressed
	formats. Every level is checked against the buffer before it is read.

===============================================================================
*/

namespace gfx {

class IDirect3DDevice9;
class IDirect3DTexture9;

// D3D_OK with a new texture; invalid data for a bad header, another format or a level past the end.
HRESULT D3DXCreateTextureFromFileInMemory( IDirect3DDevice9 *device, const void *data,
										   uint32_t size, IDirect3DTexture9 **texture );

// Decodes one 4 x 4 block of DXT1 to DXT5 into 16 B, G, R, A pixels (rows top to bottom).
void DecodeDxtBlock( D3DFORMAT format, const uint8_t *block, uint8_t out[64] );

const HRESULT D3DXERR_INVALIDDATA = (HRESULT)0x88760B59;

} // namespace gfx

#endif
