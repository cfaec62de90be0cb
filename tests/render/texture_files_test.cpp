/*
 * Feeds texture and material files built in memory, then a sample set of archives on disk, to the
 * engine's readers and checks what comes out. The fixture wraps a byte vector in a Q_File and
 * reads a texture from it; Texels then gives level 0 as 32-bit words to compare with the source
 * image. A test that loads textures calls Start first, and one that calls Q_Rasterizer::Kill lets
 * go of its textures before that. Refused input must return false and leave no Direct3D texture
 * behind. The last test works through the shared tables, where gets and releases have to balance.
 */
#include "RasterizerFixture.h"

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "platform/gfx/D3DX.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_TextureManager.h"
#include "tools/ByteSink.h"
#include "tools/MaterialWriter.h"
#include "tools/SampleData.h"
#include "tools/TextureWriters.h"
#include "tests/tools/SampleDataSet.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

using namespace gfx;

namespace {

class TextureFileTest : public RecordingRasterizerTest {
protected:
	// Either a failed open or a failed read gives false, so an empty vector, as at cut 0 of the
	// truncation loops, counts as a failure whichever step refuses it. The Q_File ends with the
	// call, so a temporary from Build() lives long enough.
	bool ReadTga( Q_Texture &t, const std::vector<uint8_t> &bytes ) {
		Q_File file;
		return file.OpenMemory( bytes.data(), (unsigned)bytes.size(), false ) && t.ReadTga( file );
	}
	// The reader takes a name besides the file; these bytes come from no path, so a fixed one is
	// passed.
	bool ReadDds( Q_Texture &t, const std::vector<uint8_t> &bytes ) {
		Q_File	 file;
		Q_String name;
		name.AssignNarrow( "test.dds" );
		return file.OpenMemory( bytes.data(), (unsigned)bytes.size(), false ) && t.ReadDds( nullptr, file, name );
	}
	// Level 0 of a texture in layer memory as 0xAARRGGBB words (A8R8G8B8 and X8R8G8B8 only).
	std::vector<uint32_t> Texels( Q_Texture &t ) {
		IDirect3DTexture9	 *d = t.GetD3DTexture();
		std::vector<uint32_t> out;
		D3DLOCKED_RECT		  locked;
		// An absent texture or a failed lock gives an empty vector, so callers check the size
		// before they index the result.
		if ( d == nullptr || d->LockRect( 0, &locked, nullptr, 0 ) != D3D_OK ) {
			return out;
		}
		for ( uint32_t y = 0; y < d->height; y++ ) {
			// Rows lie Pitch bytes apart, which may be more than width * 4, so the row address is
			// worked out in bytes and only then read as words.
			const uint32_t *row = reinterpret_cast<const uint32_t *>( (const uint8_t *)locked.pBits + y * locked.Pitch );
			out.insert( out.end(), row, row + d->width );
		}
		d->UnlockRect( 0 );
		return out;
	}
};

// A 4 x 2 image with a different colour and alpha in every texel.
const std::vector<uint32_t> IMAGE = { 0x10FF0000, 0x2000FF00, 0x300000FF, 0x40FFFFFF,
									  0x80800000, 0x90008000, 0xA0000080, 0xFF808080 };

// Compares all four bytes, alpha included. The bytes become int before the subtraction, as an
// unsigned difference would wrap below zero. With tolerance 4, 0xFF and 0xFB are near, 0xFF and
// 0xFA are not.
bool Near( uint32_t a, uint32_t b, int tolerance ) {
	for ( int shift = 0; shift < 32; shift += 8 ) {
		if ( std::abs( (int)( ( a >> shift ) & 0xFF ) - (int)( ( b >> shift ) & 0xFF ) ) > tolerance ) {
			return false;
		}
	}
	return true;
}

} // namespace

// Written TGA files read back upright at each depth, past an ID; a file cut anywhere fails and leaves no
// texture; headers the reader refuses fail.
TEST_F( TextureFileTest, TgaFilesReadBackOrFail ) {
	ASSERT_TRUE( Start() );
	// The low four bits of a TGA descriptor count the alpha bits, so 32-bit pixels load as
	// A8R8G8B8 with 8 there and as X8R8G8B8 with 0. mask drops the alpha byte where the format
	// does not define it, and keep drops what a 24-bit file cannot store: 0x10FF0000 is then
	// compared as 0x00FF0000.
	struct Depth {
		uint8_t	 bits, descriptor;
		uint32_t format, mask, keep;
	} const depths[] = {
		{ 32, 8, D3DFMT_A8R8G8B8, 0xFFFFFFFFu, 0xFFFFFFFFu },
		{ 32, 0, D3DFMT_X8R8G8B8, 0x00FFFFFFu, 0xFFFFFFFFu },
		{ 24, 0, D3DFMT_X8R8G8B8, 0x00FFFFFFu, 0x00FFFFFFu },
	};
	for ( const Depth &d : depths ) {
		SCOPED_TRACE( (int)d.bits );
		TgaFile tga;
		tga.descriptor = d.descriptor;
		tga.id = { 'i', 'd', '!' };
		tga.SetImage( 4, 2, d.bits, IMAGE );
		Q_Texture t;
		ASSERT_TRUE( ReadTga( t, tga.Build() ) );
		EXPECT_EQ( t.GetFormat(), d.format );
		const std::vector<uint32_t> texels = Texels( t );
		ASSERT_EQ( texels.size(), IMAGE.size() );
		for ( size_t i = 0; i < IMAGE.size(); i++ ) {
			// Both sides run row by row from the top, so a picture loaded upside down would
			// already differ at texel 0.
			EXPECT_EQ( texels[i] & d.mask, IMAGE[i] & d.keep & d.mask ) << i;
		}
	}
	TgaFile sixteen;
	sixteen.descriptor = 0;
	sixteen.SetImage( 4, 2, 16, IMAGE );
	Q_Texture t16;
	// Only the format is compared at 16 bits, since Texels reads 32-bit words.
	ASSERT_TRUE( ReadTga( t16, sixteen.Build() ) );
	EXPECT_EQ( t16.GetFormat(), (uint32_t)D3DFMT_X1R5G5B5 );

	TgaFile whole;
	whole.id = std::vector<uint8_t>( 5, 'x' );
	whole.SetImage( 4, 2, 32, IMAGE );
	const std::vector<uint8_t> bytes = whole.Build();
	// Each proper prefix is tried, from no bytes to all but the last, so the cuts fall in the
	// header, the ID and the pixels in turn.
	for ( size_t cut = 0; cut < bytes.size(); cut++ ) {
		Q_Texture t;
		EXPECT_FALSE( ReadTga( t, std::vector<uint8_t>( bytes.begin(), bytes.begin() + cut ) ) ) << cut;
		EXPECT_EQ( t.GetD3DTexture(), nullptr ) << cut;
	}

	struct Bad {
		const char *name;
		TgaFile		file;
	};
	// Each entry has one thing wrong with it, so a refusal points to that single header field.
	std::vector<Bad> bad( 6 );
	bad[0].name = "colour-mapped type";
	bad[0].file.imageType = 1;
	bad[1].name = "right to left";
	// 0x18 is the right-to-left bit 0x10 with 8 alpha bits.
	bad[1].file.descriptor = 0x18;
	bad[2].name = "top to bottom";
	// 0x28 is the top-to-bottom bit 0x20 with 8 alpha bits.
	bad[2].file.descriptor = 0x28;
	bad[3].name = "15 bits";
	bad[3].file.depth = 15;
	bad[4].name = "height 0";
	bad[5].name = "4097 high";
	for ( size_t i = 0; i < bad.size(); i++ ) {
		if ( i == 4 ) {
			bad[i].file.SetImage( 4, 0, 32, {} );
		} else if ( i == 5 ) {
			// The image has all of its 4097 texels, so the height has to be what is refused and
			// not a lack of data.
			bad[i].file.SetImage( 1, 4097, 32, std::vector<uint32_t>( 4097, 1 ) );
		} else {
			// SetImage is given 32 bits here, so the entry's own depth is put back afterwards;
			// otherwise the 15 of entry 3 would be lost.
			const uint8_t depth = bad[i].file.depth;
			bad[i].file.SetImage( 4, 2, 32, IMAGE );
			bad[i].file.depth = depth;
		}
		Q_Texture t;
		EXPECT_FALSE( ReadTga( t, bad[i].file.Build() ) ) << bad[i].name;
		EXPECT_EQ( t.GetD3DTexture(), nullptr ) << bad[i].name;
	}
}

// The encoder's blocks decode to the image within the rounding of 5:6:5 colours (and 4-bit alpha for
// DXT3, exact extremes for DXT5); DXT1 punches alpha below 128 through.
TEST_F( TextureFileTest, DxtEncoderRoundTripsThroughTheDecoder ) {
	// 8 x 8: one solid colour per 4 x 4 block, then a block of two colours
	std::vector<uint32_t> image( 64 );
	for ( uint32_t y = 0; y < 8; y++ ) {
		for ( uint32_t x = 0; x < 8; x++ ) {
			// Blocks are numbered row by row, two to a row: x = 5, y = 2 is in block 1, x = 5, y =
			// 6 in block 3.
			const uint32_t block = ( y / 4 ) * 2 + x / 4;
			const uint32_t colors[4] = { 0xFFFF0000, 0xFF00FF00, 0x800000FF, x % 2 ? 0xFFFFFFFF : 0x00000000 };
			image[y * 8 + x] = colors[block];
		}
	}
	// DXT3 keeps 4 bits of alpha, so 0x80 comes back as 0x88, which is 8 away. The DXT5 blocks
	// hold at most two alpha values, and both can be end points of the block, so no error is
	// allowed there.
	struct Case {
		uint32_t  code;
		D3DFORMAT format;
		int		  alphaTolerance;
	} const cases[] = { { DDS_CODE_DXT1, D3DFMT_DXT1, 0 }, { DDS_CODE_DXT3, D3DFMT_DXT3, 8 }, { DDS_CODE_DXT5, D3DFMT_DXT5, 0 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.format );
		const std::vector<uint8_t> blocks = EncodeDxtLevel( c.code, 8, 8, image );
		ASSERT_EQ( blocks.size(), DxtLevelBytes( c.code, 8, 8 ) );
		for ( uint32_t b = 0; b < 4; b++ ) {
			uint8_t out[64];
			DecodeDxtBlock( c.format, blocks.data() + b * DxtBlockBytes( c.code ), out );
			for ( uint32_t i = 0; i < 16; i++ ) {
				// Turns a block number and a texel within it into image coordinates: b = 3, i = 6
				// gives x = 4 + 2 = 6 and y = 4 + 1 = 5.
				const uint32_t x = ( b % 2 ) * 4 + i % 4, y = ( b / 2 ) * 4 + i / 4;
				uint32_t	   want = image[y * 8 + x];
				if ( c.code == DDS_CODE_DXT1 ) {
					// DXT1 has only opaque or clear texels. The blue of alpha 0x80 is exactly 128
					// and so becomes opaque, while the clear columns of block 3 are expected as 0
					// in all channels.
					want = ( want >> 24 ) < 128 ? 0 : want | 0xFF000000u;
				}
				// The decoder writes blue, green, red, alpha in byte order; the word is put
				// together as 0xAARRGGBB to match the image.
				const uint32_t got = (uint32_t)out[i * 4 + 3] << 24 | (uint32_t)out[i * 4 + 2] << 16 |
									 (uint32_t)out[i * 4 + 1] << 8 | out[i * 4];
				EXPECT_TRUE( Near( got & 0xFFFFFF, want & 0xFFFFFF, 4 ) ) << std::hex << got << " " << want;
				EXPECT_LE( std::abs( (int)( got >> 24 ) - (int)( want >> 24 ) ), c.alphaTolerance ) << std::hex << got;
			}
		}
	}
	// sides that are not multiples of 4 round the block counts up
	EXPECT_EQ( DxtLevelBytes( DDS_CODE_DXT1, 6, 6 ), 32u );
	// One block across and three down, at 16 bytes each, make 48.
	EXPECT_EQ( DxtLevelBytes( DDS_CODE_DXT5, 1, 9 ), 48u );
	EXPECT_EQ( EncodeDxtLevel( DDS_CODE_DXT1, 6, 6, std::vector<uint32_t>( 36, 0xFF336699 ) ).size(), 32u );
}

// A written DDS chain loads level by level on a device with DXT, and through the CPU decoder on one
// without; a file cut anywhere, or one of RGB masks, fails and leaves no texture.
TEST_F( TextureFileTest, DdsFilesLoadBothWays ) {
	std::vector<uint32_t> image( 36 );
	for ( size_t i = 0; i < image.size(); i++ ) {
		image[i] = i < 18 ? 0xFFFF0000u : 0xFF0000FFu; // top half red, bottom half blue
	}
	DdsFile dds;
	// The level count of 0 gives the full chain here: 6 x 6, 3 x 3 and 1 x 1.
	dds.SetDxtImage( DDS_CODE_DXT5, 6, 6, 0, image );
	EXPECT_EQ( dds.levels, 3u );
	const std::vector<uint8_t> bytes = dds.Build();
	// The 128 bytes are the magic word and the header. Level 0 needs 2 x 2 DXT5 blocks, 64 bytes,
	// and the two smaller levels one block of 16 each, 224 in all.
	ASSERT_EQ( bytes.size(), 128u + 64 + 16 + 16 );

	for ( bool blockFormats : { true, false } ) {
		SCOPED_TRACE( blockFormats ? "DXT on the device" : "CPU decoder" );
		// Set before Start, so that the device is created with or without the block formats for
		// this pass.
		adapter.blockFormats = blockFormats;
		ASSERT_TRUE( Start() );
		Q_Texture t;
		ASSERT_TRUE( ReadDds( t, bytes ) );
		IDirect3DTexture9 *d = t.GetD3DTexture();
		ASSERT_NE( d, nullptr );
		EXPECT_EQ( d->GetLevelCount(), 3u );
		if ( blockFormats ) {
			EXPECT_EQ( t.GetFormat(), (uint32_t)D3DFMT_DXT5 );
			// With DXT on the device the blocks go through unchanged: level 0 is bytes 128 to 191
			// of the file, level 1 the next 16, and level 2 starts at 208.
			EXPECT_EQ( d->data[0], std::vector<uint8_t>( bytes.begin() + 128, bytes.begin() + 192 ) );
			EXPECT_EQ( d->data[2], std::vector<uint8_t>( bytes.begin() + 208, bytes.end() ) );
		} else {
			EXPECT_EQ( t.GetFormat(), (uint32_t)D3DFMT_A8R8G8B8 );
			const std::vector<uint32_t> texels = Texels( t );
			ASSERT_EQ( texels.size(), 36u );
			EXPECT_TRUE( Near( texels[0], 0xFFFF0000u, 4 ) ) << std::hex << texels[0];
			EXPECT_TRUE( Near( texels[35], 0xFF0000FFu, 4 ) ) << std::hex << texels[35];
		}
		// Steps of 7 keep the loop short and still reach every part of the file; the last cut, at
		// 217, falls inside the block of level 2.
		for ( size_t cut = 0; cut < bytes.size(); cut += 7 ) {
			Q_Texture u;
			EXPECT_FALSE( ReadDds( u, std::vector<uint8_t>( bytes.begin(), bytes.begin() + cut ) ) ) << cut;
			EXPECT_EQ( u.GetD3DTexture(), nullptr ) << cut;
		}
		DdsFile masks;
		masks.SetArgbImage( 2, 2, { 1, 2, 3, 4 } );
		Q_Texture u;
		EXPECT_FALSE( ReadDds( u, masks.Build() ) );
		// t lives to the end of the loop body, past Kill, so its texture is given up while the
		// device still exists.
		t.Reset();
		Q_Rasterizer::Kill();
	}
}

// A version 3 record reads field by field, unknown enum values kept; a cut record fails with the defaults.
TEST_F( TextureFileTest, MaterialVersion3Record ) {
	// The values are spread over the first and later entries of each array, so a field read with a
	// wrong size or order would shift the ones behind it. Colour 0 is diffuse and colour 3
	// emissive, and source 3 is the emissive source.
	MaterialRecord3 r;
	r.colors[0][1] = 0.25f;
	r.colors[3][3] = 0.5f;
	r.power = 12.0f;
	r.sources[3] = 1;
	r.pixelShader = 7;
	r.stages[0].colorOp = 4;
	r.stages[0].colorArg1 = 2;
	r.stages[1].colorOp = 99;
	r.stages[1].resultArg = 2;
	r.stages[15].constant = 0x11223344u;
	r.stages[2].matrix[1] = -0.5f;
	r.samplers[0].addressU = 3;
	r.samplers[1].maxAnisotropy = 8;
	r.samplers[1].srgb = 1;
	r.samplers[7].displacementOffset = 9;
	r.texCoords[1].panU = 0.125f;
	r.texCoords[7].wrap = 3;
	ByteSink sink;
	WriteMaterial3( sink, r );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( sink.bytes.data(), (unsigned)sink.bytes.size(), false ) );
	Q_Material m;
	ASSERT_TRUE( m.ReadFromFile( file ) );
	EXPECT_FLOAT_EQ( m.diffuse.g, 0.25f );
	EXPECT_FLOAT_EQ( m.emissive.a, 0.5f );
	EXPECT_FLOAT_EQ( m.power, 12.0f );
	EXPECT_EQ( m.emissiveSource, 1u );
	EXPECT_EQ( m.stages[0].colorOp, 4u );
	EXPECT_EQ( m.stages[0].colorArg1, 2u );
	EXPECT_EQ( m.stages[1].colorOp, 99u );
	EXPECT_EQ( m.stages[1].resultArg, 2u );
	// Stage 5 was not touched above, so this is the record's default: the stage's own number.
	EXPECT_EQ( m.stages[5].texCoordIndex, 5u );
	EXPECT_EQ( m.stages[15].constant, 0x11223344u );
	EXPECT_FLOAT_EQ( m.stages[2].matrix01, -0.5f );
	EXPECT_EQ( m.samplers[0].addressU, 3u );
	EXPECT_EQ( m.samplers[1].maxAnisotropy, 8u );
	EXPECT_TRUE( m.samplers[1].srgb );
	EXPECT_FALSE( m.samplers[0].srgb );
	EXPECT_EQ( m.samplers[7].displacementOffset, 9u );
	EXPECT_FLOAT_EQ( m.texCoords[1].panU, 0.125f );
	EXPECT_EQ( m.texCoords[7].wrap, 3u );
	EXPECT_EQ( m.samplers[0].texture, nullptr );

	// a record of the defaults is the default material
	ByteSink plain;
	WriteMaterial3( plain, MaterialRecord3() );
	Q_File	   plainFile;
	Q_Material fresh, defaults;
	defaults.SetDefaults();
	ASSERT_TRUE( plainFile.OpenMemory( plain.bytes.data(), (unsigned)plain.bytes.size(), false ) );
	ASSERT_TRUE( fresh.ReadFromFile( plainFile ) );
	EXPECT_TRUE( fresh.IsEqual( defaults ) );

	// One missing byte at the very end is enough to fail the read, and none of the fields read
	// before it may stay in the material.
	sink.bytes.pop_back();
	Q_File cut;
	ASSERT_TRUE( cut.OpenMemory( sink.bytes.data(), (unsigned)sink.bytes.size(), false ) );
	Q_Material short3;
	EXPECT_FALSE( short3.ReadFromFile( cut ) );
	EXPECT_TRUE( short3.IsEqual( defaults ) );
}

// The built sample set: every texture of the table loads with its file's format and levels, and every
// material of the shared table reads its version with its textures taken from the table.
TEST_F( TextureFileTest, SampleSetLoads ) {
	namespace fs = std::filesystem;
	// The random number keeps runs that share a temporary directory apart.
	const fs::path dir = fs::temp_directory_path() / ( "qz_sample_set_" + std::to_string( std::random_device{}() ) );
	std::string	   error;
	ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	auto open = [&]( const char *kind ) {
		std::string path = ( dir / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ).string();
		// The path is handed to the engine with backslashes only, as in
		// Archives\Textures_Demo.ZAR.
		std::replace( path.begin(), path.end(), '/', '\\' );
		Q_String engine;
		engine.AssignNarrow( path.c_str() );
		return OpenArchive( engine, false );
	};
	const Q_ArchiveHandle textures = open( "Textures" );
	const Q_ArchiveHandle materials = open( "Materials" );
	ASSERT_NE( textures, nullptr );
	ASSERT_NE( materials, nullptr );
	ASSERT_TRUE( Start() );
	Q_TextureManager::InitTable( 3152, textures );
	Q_MaterialManager::InitSharedTable( 22, materials );

	struct Texture {
		uint32_t index, format, levels;
	} const expected[] = {
		{ 0, D3DFMT_DXT1, 9 },
		{ 1, D3DFMT_DXT1, 9 },
		{ 2, D3DFMT_DXT1, 9 },
		{ 3, D3DFMT_DXT1, 9 },
		{ 4, D3DFMT_X8R8G8B8, 1 },
		{ 8, D3DFMT_DXT5, 8 },
		{ 9, D3DFMT_A8R8G8B8, 1 },
		{ 16, D3DFMT_A8R8G8B8, 1 },
		{ 24, D3DFMT_DXT1, 9 },
		{ 32, D3DFMT_DXT5, 8 },
	};
	for ( const Texture &t : expected ) {
		HQTEXTURE h = Q_TextureManager::GetTexture( t.index );
		ASSERT_NE( h, nullptr ) << t.index;
		Q_Texture *texture = Q_TextureManager::GetTextureObject( h );
		EXPECT_EQ( texture->GetFormat(), t.format ) << t.index;
		EXPECT_EQ( texture->GetD3DTexture()->GetLevelCount(), t.levels ) << t.index;
		Q_TextureManager::ReleaseTexture( h );
	}
	EXPECT_EQ( Q_TextureManager::GetTexture( 5 ), nullptr ); // a gap

	// a table texture is shared: three gets give one handle with three references, three releases free it
	HQTEXTURE sand[3];
	for ( HQTEXTURE &h : sand ) {
		h = Q_TextureManager::GetTexture( 3 );
	}
	EXPECT_EQ( sand[0], sand[2] );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 3 ), 3u );
	for ( int i = 0; i < 3; i++ ) {
		// The object must still be there before each release, with three, two and then one
		// reference left; after the third the old handle finds nothing.
		EXPECT_NE( Q_TextureManager::GetTextureObject( sand[0] ), nullptr ) << i;
		Q_TextureManager::ReleaseTexture( sand[i] );
	}
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 3 ), 0u );
	EXPECT_EQ( Q_TextureManager::GetTextureObject( sand[0] ), nullptr );

	HQSHAREDMATERIAL handles[6];
	for ( uint32_t i = 0; i < 6; i++ ) {
		handles[i] = Q_MaterialManager::GetSharedMaterial( i );
		ASSERT_NE( handles[i], nullptr ) << i;
	}
	const Q_Material &detail = Q_MaterialManager::GetSharedMaterialRecord( handles[1] )->material;
	EXPECT_EQ( detail.stages[1].colorOp, (uint32_t)D3DTOP_MODULATE2X );
	EXPECT_EQ( detail.stages[1].texCoordIndex, 1u );
	EXPECT_EQ( detail.samplers[1].mipFilter, (uint32_t)D3DTEXF_NONE );
	// GetTexture adds a reference of its own for the comparison, which the next line gives back;
	// the one held by the material stays.
	EXPECT_EQ( detail.samplers[1].texture, Q_TextureManager::GetTexture( 4 ) );
	Q_TextureManager::ReleaseTexture( detail.samplers[1].texture );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 0 ), 2u ); // the base and the detail material

	const Q_Material &water = Q_MaterialManager::GetSharedMaterialRecord( handles[2] )->material; // version 2
	EXPECT_FLOAT_EQ( water.texCoords[0].panU, 0.02f );
	EXPECT_EQ( water.texCoords[0].transformFlags, 2u );
	EXPECT_FLOAT_EQ( water.diffuse.a, 0.8f );
	const Q_Material &unit = Q_MaterialManager::GetSharedMaterialRecord( handles[3] )->material; // version 1
	EXPECT_FLOAT_EQ( unit.ambient.r, 153.0f / 255.0f );
	EXPECT_EQ( unit.diffuseSource, (uint32_t)D3DMCS_MATERIAL );
	EXPECT_NE( unit.samplers[0].texture, nullptr );
	const Q_Material &foliage = Q_MaterialManager::GetSharedMaterialRecord( handles[4] )->material;
	EXPECT_EQ( foliage.samplers[0].addressU, (uint32_t)D3DTADDRESS_CLAMP );

	// by index twice: one record with two references; by name: a record of its own
	EXPECT_EQ( Q_MaterialManager::GetSharedMaterial( 2 ), handles[2] );
	EXPECT_EQ( Q_MaterialManager::GetSharedReferenceCount( 2 ), 2u );
	// Leaves one reference to record 2, so water, which refers into that record, can still be
	// compared below.
	Q_MaterialManager::ReleaseSharedMaterial( handles[2] );
	Q_String waterName;
	waterName.AssignNarrow( "Water.mat" );
	HQSHAREDMATERIAL byName = Q_MaterialManager::LoadSharedMaterial( waterName );
	ASSERT_NE( byName, nullptr );
	EXPECT_NE( byName, handles[2] );
	EXPECT_TRUE( Q_MaterialManager::GetSharedMaterialRecord( byName )->material.IsEqual( water ) );
	Q_MaterialManager::ReleaseSharedMaterial( byName );

	for ( HQSHAREDMATERIAL h : handles ) {
		Q_MaterialManager::ReleaseSharedMaterial( h );
	}
	// Releasing the materials also releases the textures they hold, which brings texture 0 from 2
	// to 0.
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 0 ), 0u );
	// Taken down in the reverse order of the setup: tables, then the device, then the archives the
	// tables were given, and last the files under them.
	Q_MaterialManager::FreeSharedTable();
	Q_TextureManager::FreeTable();
	Q_Rasterizer::Kill();
	CloseArchive( materials );
	CloseArchive( textures );
	std::error_code ignored;
	// The error goes to a variable, so a directory that cannot be removed neither throws nor fails
	// the test.
	fs::remove_all( dir, ignored );
}
