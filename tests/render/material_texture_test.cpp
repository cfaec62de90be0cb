/*
 * Drives textures, materials and lights through a rasterizer fixture that records device calls, so
 * the tests can compare both object state and the calls sent. The TGA and DDS tests build whole
 * files in memory, open them with Q_File::OpenMemory and hand them to a Q_Texture. Pool limits and
 * adapter abilities are set before Start(), and Calls().Clear() marks the point from which a test
 * counts calls.
 */
#include "RasterizerFixture.h"

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_TextureManager.h"

#include <cstring>
#include <vector>

using namespace gfx;

namespace {

// A TGA file in memory: the 18-byte header, then the pixels as given.
std::vector<uint8_t> Tga( uint32_t w, uint32_t h, uint8_t depth, uint8_t descriptor, uint8_t type,
						  const std::vector<uint8_t> &pixels ) {
	// The width and height are split into low and high byte: 4097 is 0x1001 and becomes 0x01,
	// 0x10. The pixel bytes are not checked against the sizes, which lets a caller build a file
	// that is too short.
	std::vector<uint8_t> file( 18, 0 );
	file[2] = type;
	file[12] = (uint8_t)w;
	file[13] = (uint8_t)( w >> 8 );
	file[14] = (uint8_t)h;
	file[15] = (uint8_t)( h >> 8 );
	file[16] = depth;
	file[17] = descriptor;
	file.insert( file.end(), pixels.begin(), pixels.end() );
	return file;
}

class MaterialTextureTest : public RecordingRasterizerTest {};

} // namespace

TEST_F( MaterialTextureTest, DefaultMaterialAfterResetSendsOnlyWhatDiffers ) {
	ASSERT_TRUE( Start() );
	Q_Material m;
	m.SetDefaults();
	// After this reset the next apply sends the full list expected below. The second apply, with
	// no reset before it, sends only the material.
	Q_Material::ResetDeviceState();
	Calls().Clear();
	m.SetAsCurrentMaterial();
	const std::vector<Call>					&calls = Calls().GetCalls();
	std::vector<std::pair<CallOp, uint32_t>> seen;
	for ( const Call &c : calls ) {
		// Picks the argument that identifies a call. A render state is named by its first
		// argument, a texture stage state by its second because the stage comes first, and other
		// calls are represented by their first argument.
		seen.push_back( { c.op, c.op == OP_SETRENDERSTATE || c.op == OP_SETTEXTURESTAGESTATE ? c.args[c.op == OP_SETRENDERSTATE ? 0 : 1] : c.args[0] } );
	}
	std::vector<std::pair<CallOp, uint32_t>> expected = {
		{ OP_SETMATERIAL, 0 },
		{ OP_SETTEXTURESTAGESTATE, D3DTSS_COLOROP },
		{ OP_SETTEXTURESTAGESTATE, D3DTSS_ALPHAOP },
		{ OP_SETTEXTURE, 0 },
		{ OP_SETTEXTURESTAGESTATE, D3DTSS_TEXTURETRANSFORMFLAGS },
	};
	// The eight wrap states have consecutive values, so D3DRS_WRAP0 + i covers wrap 0 to 7.
	for ( uint32_t i = 0; i < 8; i++ ) {
		expected.push_back( { OP_SETRENDERSTATE, D3DRS_WRAP0 + i } );
	}
	// The first argument of the SetMaterial call is not a value the test can predict, so it is
	// overwritten to match the 0 in the expected list. Only the operation is compared for that
	// entry.
	seen[0].second = 0;
	EXPECT_EQ( seen, expected );
	Calls().Clear();
	m.SetAsCurrentMaterial();
	ASSERT_EQ( Calls().GetCalls().size(), 1u );
	EXPECT_EQ( Calls().GetCalls()[0].op, OP_SETMATERIAL );
}

// Works on the material's fields alone and needs no device. The bump matrix entries are limited to
// -8 up to 7.99, so 9.5 becomes 7.99 and -20 becomes -8. A pan turns the texture transform on for
// its coordinate set, and a pan of 0, 0 turns it off again.
TEST_F( MaterialTextureTest, SettersClampAndIgnore ) {
	Q_Material m;
	m.SetAlphaOperation( 0, 22 );
	EXPECT_EQ( m.stages[0].alphaOp, (uint32_t)D3DTOP_SELECTARG1 );
	m.SetBumpEnvMat00( 0, 9.5f );
	EXPECT_FLOAT_EQ( m.stages[0].matrix00, 7.99f );
	m.SetBumpEnvMat11( 0, -20.0f );
	EXPECT_FLOAT_EQ( m.stages[0].matrix11, -8.0f );
	m.SetTexturePan( 1, 0.5f, 0.0f );
	EXPECT_EQ( m.texCoords[1].transformFlags, 2u );
	m.SetTexturePan( 1, 0.0f, 0.0f );
	EXPECT_EQ( m.texCoords[1].transformFlags, 0u );
}

TEST_F( MaterialTextureTest, TexturePoolExhaustsAndReuses ) {
	Q_Rasterizer::PoolLimits limits;
	limits.textures = 2;
	// The limit has to be in place before Start(), so that the pool is made with two slots.
	Q_Rasterizer::SetPoolLimits( limits );
	ASSERT_TRUE( Start() );
	HQTEXTURE a = Q_TextureManager::CreateTexture( 4, 4, D3DFMT_A8R8G8B8, 1, false );
	HQTEXTURE b = Q_TextureManager::CreateTexture( 4, 4, D3DFMT_A8R8G8B8, 1, false );
	ASSERT_NE( a, nullptr );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( Q_TextureManager::CreateTexture( 4, 4, D3DFMT_A8R8G8B8, 1, false ), nullptr );
	// A reference needs a slot of its own, so with both slots taken it is refused just like a new
	// texture.
	EXPECT_EQ( Q_TextureManager::AddReference( a ), nullptr );
	Q_TextureManager::ReleaseTexture( a );
	HQTEXTURE c = Q_TextureManager::CreateTexture( 8, 8, D3DFMT_X8R8G8B8, 4, false );
	ASSERT_NE( c, nullptr );
	// Equal data fields show that the new texture sits in the slot that a gave up, although its
	// size, format and level count differ.
	EXPECT_EQ( c->data, a->data );
	EXPECT_EQ( Q_TextureManager::GetTextureObject( c )->GetD3DTexture()->GetLevelCount(), 4u );
	// The limits are static and outlive this test, so the defaults are put back for the tests that
	// run after it.
	Q_Rasterizer::SetPoolLimits( Q_Rasterizer::PoolLimits() );
}

TEST_F( MaterialTextureTest, TgaReaderTable ) {
	ASSERT_TRUE( Start() );
	struct Case {
		const char			*name;
		std::vector<uint8_t> file;
		bool				 ok;
		uint32_t			 format;
	};
	const std::vector<uint8_t> px24 = { 1, 2, 3, 4, 5, 6 };
	// The fourth Tga argument is the descriptor: 8 gives the number of alpha bits, 0x20 means rows
	// from top to bottom and 0x10 means pixels from right to left. A 32-bit file is read with
	// alpha only when it declares alpha bits. The 4097-wide case carries its full 4097 * 4 bytes,
	// so its width is what gets it refused, not missing data.
	std::vector<Case>		   cases = {
				 { "24-bit 2 x 1", Tga( 2, 1, 24, 0, 2, px24 ), true, D3DFMT_X8R8G8B8 },
				 { "32-bit no alpha bits", Tga( 1, 1, 32, 0, 2, { 1, 2, 3, 4 } ), true, D3DFMT_X8R8G8B8 },
				 { "32-bit 8 alpha bits", Tga( 1, 1, 32, 8, 2, { 1, 2, 3, 4 } ), true, D3DFMT_A8R8G8B8 },
				 { "top to bottom", Tga( 1, 1, 32, 0x20, 2, { 1, 2, 3, 4 } ), false, 0 },
				 { "right to left", Tga( 1, 1, 32, 0x10, 2, { 1, 2, 3, 4 } ), false, 0 },
				 { "RLE", Tga( 1, 1, 32, 0, 10, { 1, 2, 3, 4 } ), false, 0 },
				 { "8-bit", Tga( 1, 1, 8, 0, 2, { 1 } ), false, 0 },
				 { "short pixels", Tga( 2, 2, 32, 0, 2, { 1, 2, 3 } ), false, 0 },
				 { "side 0", Tga( 0, 1, 32, 0, 2, {} ), false, 0 },
				 { "4097 wide", Tga( 4097, 1, 32, 0, 2, std::vector<uint8_t>( 4097 * 4, 7 ) ), false, 0 },
				 { "short header", std::vector<uint8_t>( 10, 0 ), false, 0 },
	};
	for ( Case &c : cases ) {
		Q_Texture t;
		Q_File	  file;
		ASSERT_TRUE( file.OpenMemory( c.file.data(), (unsigned)c.file.size(), false ) );
		EXPECT_EQ( t.ReadTga( file ), c.ok ) << c.name;
		if ( c.ok ) {
			EXPECT_EQ( t.GetFormat(), c.format ) << c.name;
		}
		if ( std::strcmp( c.name, "24-bit 2 x 1" ) == 0 ) {
			D3DLOCKED_RECT locked;
			ASSERT_EQ( t.GetD3DTexture()->LockRect( 0, &locked, nullptr, 0 ), D3D_OK );
			// A 24-bit pixel is widened to four bytes with 0 in the unused one, so 1, 2, 3 becomes
			// 1, 2, 3, 0. The image has a single row, which keeps row pitch and row order out of
			// the comparison.
			const uint8_t expected[8] = { 1, 2, 3, 0, 4, 5, 6, 0 };
			EXPECT_EQ( std::memcmp( locked.pBits, expected, 8 ), 0 );
			t.GetD3DTexture()->UnlockRect( 0 );
		}
	}
	uint32_t w = 0, h = 0;
	// The scratch image measures 512 x 512 after the whole table, whatever the sizes in the files,
	// including the refused 4097.
	Q_TextureManager::GetScratchImageSize( w, h );
	EXPECT_EQ( w, 512u );
	EXPECT_EQ( h, 512u );
}

TEST_F( MaterialTextureTest, LightSlotsHoldEightAndSurviveAReset ) {
	ASSERT_TRUE( Start() );
	std::vector<HQLIGHT> lights;
	// Nine lights can exist at once; the limit of eight applies to active ones, so the ninth is
	// created but cannot be activated.
	for ( int i = 0; i < 9; i++ ) {
		lights.push_back( Q_LightManager::CreateLight( D3DLIGHT_POINT ) );
		ASSERT_NE( lights.back(), nullptr );
	}
	for ( int i = 0; i < 8; i++ ) {
		EXPECT_TRUE( Q_LightManager::ActivateLight( lights[i] ) );
	}
	EXPECT_FALSE( Q_LightManager::ActivateLight( lights[8] ) );
	Calls().Clear();
	// Activating a light that is already active succeeds even with the slots full. It keeps slot 3
	// and sends its description to the device once more.
	EXPECT_TRUE( Q_LightManager::ActivateLight( lights[3] ) );
	EXPECT_EQ( Calls().Count( OP_SETLIGHT, 3 ), 1u );
	EXPECT_FALSE( Q_LightManager::AddLight( nullptr ) );
	// Cleared here so that the enable count below covers the reset alone.
	Calls().Clear();
	DisplayMode mode( 0, 22 );
	Q_Rasterizer::ResetDevice( mode );
	EXPECT_EQ( Q_LightManager::GetActiveCount(), 8u );
	EXPECT_EQ( Calls().Count( OP_LIGHTENABLE ), 16u ); // eight off before, eight on after
	int32_t enabled = 0;
	// Asks the device itself about slot 7, the last one, rather than relying on the manager's
	// count.
	Q_Rasterizer::GetDevice()->GetLightEnable( 7, &enabled );
	EXPECT_NE( enabled, 0 );
}

// Direct3D requires textures in default memory, such as dynamic ones and render targets, to be
// released before a device reset. The test holds the same handles across the reset and expects
// them to lead to live textures afterwards.
TEST_F( MaterialTextureTest, ResetRecreatesDynamicTexturesAndKeepsHandles ) {
	ASSERT_TRUE( Start() );
	HQTEXTURE dyn = Q_TextureManager::CreateDynamicTexture( 16, 16, D3DFMT_X8R8G8B8, false );
	HQTEXTURE target = Q_TextureManager::CreateTexture( 16, 16, D3DFMT_X8R8G8B8, 1, true );
	ASSERT_NE( dyn, nullptr );
	ASSERT_NE( target, nullptr );
	EXPECT_TRUE( Q_Rasterizer::SetRenderTarget( target ) );
	// The original target is put back before the reset, so the texture is not bound as render
	// target while the device resets.
	Q_Rasterizer::RestoreRenderTarget();
	DisplayMode mode( 0, 22 );
	Q_Rasterizer::ResetDevice( mode );
	EXPECT_NE( Q_TextureManager::GetTextureObject( dyn )->GetVideoTexture(), nullptr );
	EXPECT_NE( Q_TextureManager::GetTextureObject( target )->GetD3DTexture(), nullptr );
	EXPECT_TRUE( Q_TextureManager::GetTextureObject( target )->IsRenderTarget() );
	// Having a texture again is not enough: it must also still be accepted as a render target.
	EXPECT_TRUE( Q_Rasterizer::SetRenderTarget( target ) );
	Q_Rasterizer::RestoreRenderTarget();
}

namespace {

// A DDS file: magic, 124-byte header with the sizes, level count and code, then the given data.
std::vector<uint8_t> Dds( uint32_t w, uint32_t h, uint32_t mips, uint32_t code, const std::vector<uint8_t> &data ) {
	std::vector<uint8_t> file( 128, 0 );
	// Offsets count from the start of the file and so include the four magic bytes. The height at
	// 12 comes before the width at 16. The 4 at offset 80 declares that a format code follows at
	// 84, and it is written for uncompressed formats too, which is how the "uncompressed" case
	// gets its header.
	auto				 put = [&]( size_t at, uint32_t v ) { std::memcpy( file.data() + at, &v, 4 ); };
	put( 0, 0x20534444 );
	put( 4, 124 );
	put( 12, h );
	put( 16, w );
	put( 28, mips );
	put( 76, 32 );
	put( 80, 4 );
	put( 84, code );
	file.insert( file.end(), data.begin(), data.end() );
	return file;
}

bool ReadDdsBytes( Q_Texture &t, const std::vector<uint8_t> &bytes ) {
	Q_File	 file;
	Q_String name;
	name.AssignNarrow( "test.dds" );
	// The read is tried only if the memory file opened, so false can come from either step.
	return file.OpenMemory( bytes.data(), (unsigned)bytes.size(), false ) && t.ReadDds( nullptr, file, name );
}

} // namespace

TEST_F( MaterialTextureTest, DdsLevelsRoundBlockCountsUp ) {
	ASSERT_TRUE( Start() );
	// 6 x 6 DXT1 with 3 levels: 2 x 2 blocks (32 bytes), then 3 x 3 and 1 x 1 (8 bytes each)
	std::vector<uint8_t> data( 48 );
	// Each byte holds its own offset, so a level copied from the wrong place shows up: level 1
	// must hold 32 to 39 and level 2 must hold 40 to 47.
	for ( size_t i = 0; i < data.size(); i++ ) {
		data[i] = (uint8_t)i;
	}
	Q_Texture t;
	ASSERT_TRUE( ReadDdsBytes( t, Dds( 6, 6, 3, D3DFMT_DXT1, data ) ) );
	const std::vector<std::vector<uint8_t>> &levels = t.GetD3DTexture()->data;
	ASSERT_EQ( levels.size(), 3u );
	EXPECT_EQ( levels[0], std::vector<uint8_t>( data.begin(), data.begin() + 32 ) );
	EXPECT_EQ( levels[1], std::vector<uint8_t>( data.begin() + 32, data.begin() + 40 ) );
	EXPECT_EQ( levels[2], std::vector<uint8_t>( data.begin() + 40, data.end() ) );

	struct Case {
		const char			*name;
		std::vector<uint8_t> file;
	};
	std::vector<uint8_t> badMagic = Dds( 4, 4, 1, D3DFMT_DXT1, std::vector<uint8_t>( 8 ) );
	badMagic[0] = 'X';
	// An 8 x 8 DXT5 image needs 64 + 16 + 16 + 16 = 112 bytes for four levels, but only 64 are
	// given. A 4 x 4 image has just the levels 4, 2 and 1, so nine are refused even though 200
	// bytes would cover nine blocks of 8.
	const Case bad[] = {
		{ "bad magic", badMagic },
		{ "short header", std::vector<uint8_t>( 60, 0 ) },
		{ "uncompressed", Dds( 4, 4, 1, D3DFMT_A8R8G8B8, std::vector<uint8_t>( 64 ) ) },
		{ "levels past the end", Dds( 8, 8, 4, D3DFMT_DXT5, std::vector<uint8_t>( 64 ) ) },
		{ "too many levels", Dds( 4, 4, 9, D3DFMT_DXT1, std::vector<uint8_t>( 200 ) ) },
	};
	for ( const Case &c : bad ) {
		Q_Texture u;
		EXPECT_FALSE( ReadDdsBytes( u, c.file ) ) << c.name;
		EXPECT_EQ( u.GetD3DTexture(), nullptr ) << c.name;
	}
}

TEST_F( MaterialTextureTest, DxtWithoutDeviceSupportLoadsThroughTheDecoder ) {
	// Switched off before Start(), so the device comes up without block-compressed formats and the
	// reader has to unpack the block itself.
	adapter.blockFormats = false;
	ASSERT_TRUE( Start() );
	// one DXT5 block: alpha 255/0 with every index 0 (255), colour 0xF800 (red) everywhere
	std::vector<uint8_t> block = { 255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
	Q_Texture			 t;
	ASSERT_TRUE( ReadDdsBytes( t, Dds( 4, 4, 1, D3DFMT_DXT5, block ) ) );
	EXPECT_EQ( t.GetFormat(), (uint32_t)D3DFMT_A8R8G8B8 );
	const std::vector<uint8_t> &level = t.GetD3DTexture()->data[0];
	// 4 x 4 pixels of four bytes make 64. Bytes run blue, green, red, alpha, so red at full
	// strength is byte 2, and its five bits of 31 widen to 255.
	ASSERT_EQ( level.size(), 64u );
	EXPECT_EQ( level[0], 0 );
	EXPECT_EQ( level[2], 255 );
	EXPECT_EQ( level[3], 255 );
}

#include "tools/MaterialWriter.h"

TEST_F( MaterialTextureTest, MaterialFileVersions ) {
	MaterialRecord record;
	record.packedColors[0] = 0x80FF0000u; // alpha 128, red 255
	record.stages[0].maxAnisotropy = 3.0f;
	record.stages[0].colorOp = 4;
	record.stages[1].colorOp = 77; // unknown values are kept
	record.wraps[6] = 5;
	struct Case {
		float  version;
		size_t cut; // bytes removed from the end
		bool   ok;
	};
	// Only versions 1.0 and 2.0 carry values into the material. 1.5 and 4.0 are accepted but leave
	// the defaults, and 0.5 is refused. Cutting one or four bytes from a readable version makes
	// the read fail.
	const Case cases[] = { { 0.5f, 0, false }, { 1.5f, 0, true }, { 4.0f, 0, true }, { 1.0f, 0, true }, { 2.0f, 0, true }, { 1.0f, 1, false }, { 2.0f, 4, false } };
	for ( const Case &c : cases ) {
		ByteSink sink;
		WriteMaterial( sink, c.version, record );
		sink.bytes.resize( sink.bytes.size() - c.cut );
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( sink.bytes.data(), (unsigned)sink.bytes.size(), false ) );
		Q_Material m;
		EXPECT_EQ( m.ReadFromFile( file ), c.ok ) << c.version;
		if ( !c.ok || ( c.version != 1.0f && c.version != 2.0f ) ) {
			Q_Material defaults;
			if ( c.ok ) {
				EXPECT_TRUE( m.IsEqual( defaults ) ) << c.version;
			}
			continue;
		}
		// The file stores the anisotropy as a float in the stage record, while the material keeps
		// it as a whole number in the sampler.
		EXPECT_EQ( m.samplers[0].maxAnisotropy, 3u );
		EXPECT_EQ( m.stages[0].colorOp, 4u );
		EXPECT_EQ( m.stages[1].colorOp, 77u );
		EXPECT_EQ( m.texCoords[6].wrap, 5u );
		EXPECT_EQ( m.texCoords[7].wrap, 0u );
		// The packed colour is checked for version 1.0 only: 0x80FF0000 splits into alpha 128 /
		// 255, red 1 and green 0.
		if ( c.version == 1.0f ) {
			EXPECT_FLOAT_EQ( m.diffuse.r, 1.0f );
			EXPECT_FLOAT_EQ( m.diffuse.g, 0.0f );
			EXPECT_FLOAT_EQ( m.diffuse.a, 128.0f / 255.0f );
		}
	}
}
