/*
 * Draws through the Direct3D 9 interface on an offscreen OpenGL device and compares the pixels
 * read back with values worked out by hand. The fixture makes a window and device for each test;
 * Draw clears, draws a quad over the frame and calls ReadFrame, which copies whatever render
 * target is bound into frame, and Quarter picks one pixel from each quarter of it. Device state
 * lasts from one draw to the next within a test, so the order of the steps matters. Textures from
 * MakeTexture belong to the fixture, while objects a test creates directly are released there or
 * handed over to the fixture's list.
 */
#include "tests/render/RasterizerFixture.h"

#include <cstring>
#include <vector>

#include "platform/win/WindowSdl.h"

using namespace gfx;

namespace {

// The field order is the one SCREEN_FVF describes: position with rhw, diffuse, then one pair of
// coordinates, 28 bytes in all, which is also the stream stride. A change to one needs the same
// change to the other.
struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t diffuse;
	float	 u, v;
};

const uint32_t SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | ( 1u << D3DFVF_TEXCOUNT_SHIFT ); // one 2D set

// Texture stages on an OpenGL device of 64 x 48 on the offscreen driver: a screen quad over the whole frame
// with coordinates 0..span, sampling 2 x 2 textures with point filtering, so each quarter of the frame shows
// one texel.
class GlTextureTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Chosen before the window and Direct3DCreate9, so that both are made for OpenGL.
		SetDefaultBackend( BACKEND_OPENGL );
		window = std::make_unique<RasterizerTestWindow>( "offscreen", 64, 48 );
		// A machine without such a window skips the test and does not fail it. The body is then
		// not run but TearDown still is, so the members have to be null or valid at every exit
		// from here on.
		if ( window->window == nullptr || !win::IsOpenGLWindow( window->window ) ) {
			GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
		}
		d3d = Direct3DCreate9( D3D_SDK_VERSION );
		ASSERT_NE( d3d, nullptr );
		D3DPRESENT_PARAMETERS pp = {};
		pp.BackBufferWidth = 64;
		pp.BackBufferHeight = 48;
		pp.BackBufferFormat = D3DFMT_X8R8G8B8;
		pp.BackBufferCount = 1;
		pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
		pp.hDeviceWindow = window->window;
		pp.Windowed = 1;
		pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
		if ( FAILED( d3d->CreateDevice( 0, D3DDEVTYPE_HAL, window->window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
										&device ) ) ) {
			GTEST_SKIP() << "no OpenGL 3.3 context on the offscreen driver";
		}
		// Culling is off by default, so tests that don't concern it need not care about the
		// winding of their geometry.
		device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
		// Both stages in use get point filtering and no mip levels; with blending between texels
		// the quarters would not show exact colours.
		for ( int s = 0; s < 2; s++ ) {
			device->SetSamplerState( s, D3DSAMP_MINFILTER, D3DTEXF_POINT );
			device->SetSamplerState( s, D3DSAMP_MAGFILTER, D3DTEXF_POINT );
			device->SetSamplerState( s, D3DSAMP_MIPFILTER, D3DTEXF_NONE );
		}
	}
	// Resources go before the device, the device before the Direct3D object, and the window last,
	// as the device was created on it. The null checks cover a SetUp that stopped early.
	void TearDown() override {
		for ( IDirect3DTexture9 *t : textures ) {
			t->Release();
		}
		if ( vb ) {
			vb->Release();
		}
		if ( device ) {
			device->Release();
		}
		if ( d3d ) {
			d3d->Release();
		}
		window.reset();
	}

	// A managed 2 x 2 texture of the format from four texels of its own size (top left, top right, bottom
	// left, bottom right).
	IDirect3DTexture9 *MakeTexture( D3DFORMAT format, const void *texels, uint32_t bytesPerTexel ) {
		IDirect3DTexture9 *t = nullptr;
		// An ASSERT can't be used in a function that returns a value, so a failure is recorded
		// here and the null is passed back to the caller.
		EXPECT_EQ( device->CreateTexture( 2, 2, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr ), D3D_OK );
		if ( t == nullptr ) {
			return nullptr;
		}
		D3DLOCKED_RECT locked;
		EXPECT_EQ( t->LockRect( 0, &locked, nullptr, 0 ), D3D_OK );
		for ( int row = 0; row < 2; row++ ) {
			// The source rows are packed, 2 * bytesPerTexel each, while the locked rows are Pitch
			// bytes apart, so they are copied one at a time.
			std::memcpy( (uint8_t *)locked.pBits + row * locked.Pitch,
						 (const uint8_t *)texels + row * 2 * bytesPerTexel, 2 * bytesPerTexel );
		}
		t->UnlockRect( 0 );
		// The list takes over the only reference; TearDown releases it, and callers must not.
		textures.push_back( t );
		return t;
	}

	IDirect3DTexture9 *MakeArgb( uint32_t a, uint32_t b, uint32_t c, uint32_t d ) {
		const uint32_t texels[4] = { a, b, c, d };
		return MakeTexture( D3DFMT_A8R8G8B8, texels, 4 );
	}

	// Draws with the states set so far and leaves the result in frame. An ASSERT that fails in
	// here leaves only this method, so the calling test goes on with the old frame.
	void Draw( uint32_t diffuse, float span = 1.0f ) {
		// Direct3D 9 puts pixel centres at whole coordinates, so the half pixel offset makes the
		// quad cover pixels 0 to 63 and 0 to 47 exactly. Pixel x then reads u = (x + 0.5) / 64 *
		// span: pixel 16 reads 0.26 and pixel 48 reads 0.76, in the middle part of a texel when
		// span is 1.
		const ScreenVertex quad[4] = {
			{ -0.5f, -0.5f, 0.5f, 1.0f, diffuse, 0.0f, 0.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, diffuse, span, 0.0f },
			{ -0.5f, 47.5f, 0.5f, 1.0f, diffuse, 0.0f, span },
			{ 63.5f, 47.5f, 0.5f, 1.0f, diffuse, span, span },
		};
		// Made on the first draw and refilled on the later ones; the size is the same for every
		// quad.
		if ( vb == nullptr ) {
			ASSERT_EQ( device->CreateVertexBuffer( sizeof( quad ), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb,
												   nullptr ),
					   D3D_OK );
		}
		void *p = nullptr;
		ASSERT_EQ( vb->Lock( 0, 0, &p, 0 ), D3D_OK );
		std::memcpy( p, quad, sizeof( quad ) );
		vb->Unlock();
		// Bound anew for each draw, as some tests set a vertex buffer and format of their own in
		// between.
		device->SetStreamSource( 0, vb, 0, sizeof( ScreenVertex ) );
		device->SetFVF( SCREEN_FVF );
		// Black is what a draw that puts down no pixels shows, which the culling checks rely on.
		device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLESTRIP, 0, 2 ), D3D_OK );
		device->EndScene();
		ReadFrame();
	}

	// Reads render target 0, whichever surface that is. GetRenderTargetData needs a copy of the
	// same size and format, so a bound target has to be 64 x 48 X8R8G8B8.
	void ReadFrame() {
		IDirect3DSurface9 *rt = nullptr;
		IDirect3DSurface9 *copy = nullptr;
		ASSERT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		ASSERT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		frame.resize( 64 * 48 );
		for ( int y = 0; y < 48; y++ ) {
			for ( int x = 0; x < 64; x++ ) {
				const uint8_t *q = (const uint8_t *)locked.pBits + y * locked.Pitch + x * 4;
				// The bytes are blue, green, red and an unused one. The fourth is left out, so the
				// words in frame are 0x00RRGGBB and expected values carry no alpha.
				frame[y * 64 + x] = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
			}
		}
		copy->UnlockRect();
		copy->Release();
		// GetRenderTarget added a reference, which has to be given back on each read.
		rt->Release();
	}

	// The frame at a quarter: 0 top left, 1 top right, 2 bottom left, 3 bottom right (0xRRGGBB).
	uint32_t Quarter( int q ) const { return frame[( q / 2 ? 36 : 12 ) * 64 + ( q % 2 ? 48 : 16 )]; }

	// With the default alpha operation only argument 1 is read, so alpha argument 2 is left alone.
	// The settings stay until they are set again, also for a stage a later draw does not mention.
	void Stage( int s, uint32_t colorOp, uint32_t arg1, uint32_t arg2, uint32_t alphaOp = D3DTOP_SELECTARG1,
				uint32_t alphaArg1 = D3DTA_TEXTURE ) {
		device->SetTextureStageState( s, D3DTSS_COLOROP, colorOp );
		device->SetTextureStageState( s, D3DTSS_COLORARG1, arg1 );
		device->SetTextureStageState( s, D3DTSS_COLORARG2, arg2 );
		device->SetTextureStageState( s, D3DTSS_ALPHAOP, alphaOp );
		device->SetTextureStageState( s, D3DTSS_ALPHAARG1, alphaArg1 );
	}

	std::unique_ptr<RasterizerTestWindow> window;
	IDirect3D9							 *d3d = nullptr;
	IDirect3DDevice9					 *device = nullptr;
	IDirect3DVertexBuffer9				 *vb = nullptr;
	std::vector<IDirect3DTexture9 *>	  textures;
	// Empty until the first ReadFrame, so Quarter may only be called after a Draw or ReadFrame.
	std::vector<uint32_t>				  frame;
};

// Compares the three colour bytes and ignores the top one, so an expected value may be written
// with or without alpha.
bool Near( uint32_t a, uint32_t b, int tolerance ) {
	for ( int shift = 0; shift < 24; shift += 8 ) {
		const int d = (int)( ( a >> shift ) & 0xFF ) - (int)( ( b >> shift ) & 0xFF );
		if ( d > tolerance || d < -tolerance ) {
			return false;
		}
	}
	return true;
}

// Uploads four texels in each format and shows them unchanged. As the frame holds no alpha, the
// alpha cases copy the texture's alpha into the three colours, so 0xFFFFFF means opaque and
// 0x000000 clear.
TEST_F( GlTextureTest, EachUploadFormatReadsItsTexels ) {
	// clang-format off
	const uint16_t r565[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };
	// The same words serve with and without the alpha bit: 0xFC00 is alpha 1 with red 31, and
	// 0x7FFF is white with alpha 0. Read as X1R5G5B5 the last is plain white, read for its alpha
	// as A1R5G5B5 it is black.
	const uint16_t a1555[4] = { 0xFC00, 0x83E0, 0x801F, 0x7FFF };
	const uint16_t a4444[4] = { 0xFF00, 0xF0F0, 0xF00F, 0x0FFF };
	// The top byte is 0 in all four texels, and the alpha case expects 0xFFFFFF: a format without
	// alpha must read as opaque whatever that byte holds.
	const uint32_t x888[4] = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00808080 };
	const uint8_t  l8[4] = { 0x00, 0x40, 0x80, 0xFF };
	// Luminance comes first in memory and alpha second, so the pair 0x40, 0x00 is a grey of 0x40
	// that is fully clear.
	const uint8_t  a8l8[8] = { 0x10, 0xFF, 0x20, 0xFF, 0x30, 0xFF, 0x40, 0x00 };
	// A format with alpha only reads its colour as black, which the last case of the table checks.
	const uint8_t  a8[4] = { 0x00, 0x55, 0xAA, 0xFF };
	struct Case {
		D3DFORMAT	format;
		const void *texels;
		uint32_t	bytes;
		bool		alpha;		// show the texture's alpha in every channel
		uint32_t	expect[4];
	} const cases[] = {
		{ D3DFMT_R5G6B5, r565, 2, false, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF } },
		{ D3DFMT_X1R5G5B5, a1555, 2, false, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF } },
		{ D3DFMT_A1R5G5B5, a1555, 2, true, { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000 } },
		{ D3DFMT_A4R4G4B4, a4444, 2, false, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF } },
		{ D3DFMT_A4R4G4B4, a4444, 2, true, { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000 } },
		{ D3DFMT_X8R8G8B8, x888, 4, false, { 0xFF0000, 0x00FF00, 0x0000FF, 0x808080 } },
		{ D3DFMT_X8R8G8B8, x888, 4, true, { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF } },
		{ D3DFMT_L8, l8, 1, false, { 0x000000, 0x404040, 0x808080, 0xFFFFFF } },
		{ D3DFMT_A8L8, a8l8, 2, false, { 0x101010, 0x202020, 0x303030, 0x404040 } },
		{ D3DFMT_A8L8, a8l8, 2, true, { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000 } },
		{ D3DFMT_A8, a8, 1, true, { 0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF } },
		{ D3DFMT_A8, a8, 1, false, { 0x000000, 0x000000, 0x000000, 0x000000 } },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		SCOPED_TRACE( ::testing::Message() << "format " << c.format << ( c.alpha ? " alpha" : "" ) );
		IDirect3DTexture9 *t = MakeTexture( c.format, c.texels, c.bytes );
		ASSERT_NE( t, nullptr );
		device->SetTexture( 0, t );
		Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE | ( c.alpha ? D3DTA_ALPHAREPLICATE : 0 ), D3DTA_DIFFUSE );
		Draw( 0xFFFFFFFF );
		for ( int q = 0; q < 4; q++ ) {
			// A tolerance of 1 leaves room for the rounding of channels narrower than 8 bits.
			EXPECT_TRUE( Near( Quarter( q ), c.expect[q], 1 ) ) << "quarter " << q << ": " << std::hex << Quarter( q );
		}
	}
}

// Runs one operation at a time on stage 0. The four texels have alpha 0x80, 0xFF, 0x00 and 0x40,
// so operations that weigh by alpha show a mix, one end, the other end and a second mix.
TEST_F( GlTextureTest, StageOperationsCombineTheirArguments ) {
	IDirect3DTexture9 *t = MakeArgb( 0x80FF8040, 0xFF000000, 0x00FFFFFF, 0x40808080 );
	device->SetTexture( 0, t );
	device->SetRenderState( D3DRS_TEXTUREFACTOR, 0x80204060 );
	const uint32_t diffuse = 0xFF808080;
	// Worked for red in quarter 0, with texture 0xFF, diffuse 0x80 and factor 0x20: modulate gives
	// 0x80, subtract 0x7F, and the blend 0xFF * 0.5 + 0x20 * 0.5, about 0x90. Multiply-add is
	// argument 0 plus the product, 0x20 + 0x80 = 0xA0. The dot product row takes the texture
	// factor as its second argument; the black texel gives 4 * 0.374, about 1.5, which clamps to
	// white, and the other sums are negative and clamp to black.
	struct Case {
		const char *name;
		uint32_t	op, arg1, arg2, arg0;
		uint32_t	expect[4];
	} const cases[] = {
		{ "modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, { 0x804020, 0x000000, 0x808080, 0x404040 } },
		{ "modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, { 0xFF8040, 0x000000, 0xFFFFFF, 0x808080 } },
		{ "add saturates", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, { 0xFFFFC0, 0x808080, 0xFFFFFF, 0xFFFFFF } },
		{ "subtract clamps at 0", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, { 0x7F0000, 0x000000, 0x7F7F7F, 0x000000 } },
		{ "complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0, { 0x007FBF, 0xFFFFFF, 0x000000, 0x7F7F7F } },
		{ "blend by texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, { 0x906050, 0x000000, 0x204060, 0x385068 } },
		{ "lerp by argument 0", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, { 0x908068, 0x706050, 0x90A0B0, 0x808080 } },
		{ "multiply-add", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, { 0xA08080, 0x204060, 0xA0C0E0, 0x6080A0 } },
		{ "dot3 of texture and diffuse", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, { 0x000000, 0xFFFFFF, 0x000000, 0x000000 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Stage( 0, c.op, c.arg1, c.arg2 );
		// Only lerp and multiply-add read argument 0; it is written for every case so that no
		// value is left over from the one before.
		device->SetTextureStageState( 0, D3DTSS_COLORARG0, c.arg0 );
		Draw( diffuse );
		for ( int q = 0; q < 4; q++ ) {
			// Some of these results round more than once, so 2 steps are allowed.
			EXPECT_TRUE( Near( Quarter( q ), c.expect[q], 2 ) ) << "quarter " << q << ": " << std::hex << Quarter( q );
		}
	}
}

TEST_F( GlTextureTest, TempRegisterAndSecondStage ) {
	IDirect3DTexture9 *a = MakeArgb( 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF );
	IDirect3DTexture9 *b = MakeArgb( 0xFF808080, 0xFF808080, 0xFF404040, 0xFF404040 );
	device->SetTexture( 0, a );
	device->SetTexture( 1, b );
	// stage 0 keeps texture 0 in temp; stage 1 modulates texture 1 by temp; current stays the diffuse colour
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	// Sends the result of stage 0 to the temp register and not to current. The setting stays for
	// the second draw too, which is why current is still the diffuse colour there.
	device->SetTextureStageState( 0, D3DTSS_RESULTARG, D3DTA_TEMP );
	Stage( 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TEMP );
	device->SetTextureStageState( 1, D3DTSS_TEXCOORDINDEX, 0 ); // stage 1 reads set 1 by default
	Draw( 0xFF123456 );
	// Quarter 0 is red times 0x80 grey; the lower quarters use 0x40, so the white texel in quarter
	// 3 gives 0x404040.
	EXPECT_TRUE( Near( Quarter( 0 ), 0x800000, 1 ) ) << std::hex << Quarter( 0 );
	EXPECT_TRUE( Near( Quarter( 1 ), 0x008000, 1 ) ) << std::hex << Quarter( 1 );
	EXPECT_TRUE( Near( Quarter( 2 ), 0x000040, 1 ) ) << std::hex << Quarter( 2 );
	EXPECT_TRUE( Near( Quarter( 3 ), 0x404040, 1 ) ) << std::hex << Quarter( 3 );
	// stage 1 reading current gets the diffuse colour
	Stage( 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEMP );
	Draw( 0xFF123456 );
	EXPECT_EQ( Quarter( 0 ), 0x123456u );
}

TEST_F( GlTextureTest, MissingTextureEndsTheCascadeOrReadsBlack ) {
	// the default stage 0 (modulate texture by current) with nothing bound shows the vertex colour
	Draw( 0xFF336699 );
	// Without a texture, stage 0 would have nothing to modulate by; the cascade ends there and the
	// diffuse colour goes through unchanged.
	EXPECT_EQ( Quarter( 0 ), 0x336699u );
	// a missing texture as argument 2 reads opaque black
	Stage( 0, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TEXTURE );
	Draw( 0xFF336699 );
	// Adding black changes nothing, so the diffuse colour shows that the stage ran with 0 for the
	// missing texture and did not saturate to white.
	EXPECT_EQ( Quarter( 3 ), 0x336699u );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_TEXTURE );
	Draw( 0xFF336699 );
	// Each channel is 0xFF minus the diffuse one: 0x33 gives 0xCC, 0x66 gives 0x99 and 0x99 gives
	// 0x66. A stage that had been dropped would show 0x336699.
	EXPECT_EQ( Quarter( 3 ), 0xCC9966u );
	// an unknown operation disables the stage
	Stage( 0, 99, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	Draw( 0xFF336699 );
	EXPECT_EQ( Quarter( 0 ), 0x336699u );
}

TEST_F( GlTextureTest, AddressModesOverTwoRepeats ) {
	IDirect3DTexture9 *t = MakeArgb( 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF );
	device->SetTexture( 0, t );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	// Read only in the border mode; set once, as it does no harm to the other three.
	device->SetSamplerState( 0, D3DSAMP_BORDERCOLOR, 0xFF112233 );
	// coordinates 0..2 over the frame; the pixels read u, v of (0.27, 0.27), (1.27, 0.27), (0.27, 1.27),
	// (1.27, 1.27) and (1.89, 0.27)
	const int pixels[5][2] = { { 8, 6 }, { 40, 6 }, { 8, 30 }, { 40, 30 }, { 60, 6 } };
	// Pixel 4 tells the modes apart at u = 1.89: wrapping reads 0.89, the right texel, mirroring
	// reads 2 - 1.89 = 0.11, the left one, clamping stays on the right edge and border gives the
	// border colour.
	struct Case {
		uint32_t mode;
		uint32_t expect[5];
	} const cases[] = {
		{ D3DTADDRESS_WRAP, { 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00 } },
		{ D3DTADDRESS_MIRROR, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000 } },
		{ D3DTADDRESS_CLAMP, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x00FF00 } },
		{ D3DTADDRESS_BORDER, { 0xFF0000, 0x112233, 0x112233, 0x112233, 0x112233 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( ::testing::Message() << "mode " << c.mode );
		device->SetSamplerState( 0, D3DSAMP_ADDRESSU, c.mode );
		device->SetSamplerState( 0, D3DSAMP_ADDRESSV, c.mode );
		Draw( 0xFFFFFFFF, 2.0f );
		for ( int i = 0; i < 5; i++ ) {
			// Quarter would not do here: at span 2 its pixel 16 reads u = 16.5 / 32 = 0.52, close
			// to the edge between two texels, so the pixels are picked by hand.
			const uint32_t got = frame[pixels[i][1] * 64 + pixels[i][0]];
			EXPECT_EQ( got, c.expect[i] ) << "pixel " << i << ": " << std::hex << got;
		}
	}
}

TEST_F( GlTextureTest, CoordinateIndexAndTextureTransform ) {
	IDirect3DTexture9 *t = MakeArgb( 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF );
	device->SetTexture( 0, t );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	D3DMATRIX m = {};
	m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
	m.m[2][0] = 0.5f; // a 2D set's translation sits in the third row
	device->SetTransform( D3DTS_TEXTURE0, &m );
	device->SetTextureStageState( 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2 );
	Draw( 0xFFFFFFFF );
	// Half is added to u: quarter 0 goes from 0.26 to 0.76 and reads the right texel, quarter 1
	// from 0.76 to 1.26, which wraps to the left one. v is not changed, so quarter 2 shows the
	// lower right texel.
	EXPECT_EQ( Quarter( 0 ), 0x00FF00u );
	EXPECT_EQ( Quarter( 1 ), 0xFF0000u );
	EXPECT_EQ( Quarter( 2 ), 0xFFFFFFu );
	// projected: a 2D set reads (u, v, 1) through three rows, then divides by the third component (2 here)
	m = {};
	m.m[0][0] = m.m[1][1] = m.m[3][3] = 1.0f;
	m.m[2][2] = 2.0f;
	device->SetTransform( D3DTS_TEXTURE0, &m );
	device->SetTextureStageState( 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED );
	Draw( 0xFFFFFFFF );
	// Dividing by 2 brings (0.76, 0.76) to (0.38, 0.38), which is the top left texel; without the
	// division quarter 3 would be white.
	EXPECT_EQ( Quarter( 3 ), 0xFF0000u );
	// Switched off so that the next check sees the coordinates themselves and not a transformed
	// zero.
	device->SetTextureStageState( 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE );
	// a set the vertices lack reads 0
	device->SetTextureStageState( 0, D3DTSS_TEXCOORDINDEX, 1 );
	Draw( 0xFFFFFFFF );
	// With (0, 0) at each pixel the whole frame shows the top left texel.
	for ( int q = 0; q < 4; q++ ) {
		EXPECT_EQ( Quarter( q ), 0xFF0000u ) << q;
	}
}

TEST_F( GlTextureTest, Dxt1UploadsWhenTheDeviceOffersIt ) {
	// Block compression is optional on an OpenGL context, so its absence skips the test.
	if ( FAILED( d3d->CheckDeviceFormat( 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1 ) ) ) {
		GTEST_SKIP() << "no S3TC on this context";
	}
	IDirect3DTexture9 *t = nullptr;
	ASSERT_EQ( device->CreateTexture( 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr ), D3D_OK );
	// Handed to the fixture at once, so that it is released even if an ASSERT below ends the test.
	textures.push_back( t );
	D3DLOCKED_RECT locked;
	ASSERT_EQ( t->LockRect( 0, &locked, nullptr, 0 ), D3D_OK );
	// colour 0 red, colour 1 blue; the left half of each row index 0, the right half index 1
	const uint8_t block[8] = { 0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50 };
	// A 4 x 4 DXT1 texture is a single block of 8 bytes. Colour 0, 0xF800, is greater than colour
	// 1, 0x001F, which selects the mode without clear texels. The indices start at the low bits,
	// so 0x50 is 0, 0, 1, 1 from left to right.
	std::memcpy( locked.pBits, block, 8 );
	t->UnlockRect( 0 );
	device->SetTexture( 0, t );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	Draw( 0xFFFFFFFF );
	EXPECT_TRUE( Near( Quarter( 0 ), 0xFF0000, 1 ) ) << std::hex << Quarter( 0 );
	EXPECT_TRUE( Near( Quarter( 1 ), 0x0000FF, 1 ) ) << std::hex << Quarter( 1 );
}

} // namespace

namespace {

// A render-target texture of the frame's size with its level surface.
struct TargetTexture {
	// The test owns both references. As a local of the test body the struct is destroyed before
	// TearDown releases the device, also when an ASSERT leaves the test early.
	IDirect3DTexture9 *texture = nullptr;
	IDirect3DSurface9 *level = nullptr;
	~TargetTexture() {
		if ( level ) {
			level->Release();
		}
		if ( texture ) {
			texture->Release();
		}
	}
};

} // namespace

// Drawing into a texture level and sampling it keeps the image upright: read back, the level shows what
// was drawn where it was drawn, and a quad over the frame that samples it shows the same quarters. A
// cleared rectangle, culling and the viewport land in the level as in the back buffer.
TEST_F( GlTextureTest, RenderToTextureIsSampledUpright ) {
	// The size is that of the frame, so ReadFrame can copy the level just as it copies the back
	// buffer.
	TargetTexture target;
	ASSERT_EQ( device->CreateTexture( 64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
									  &target.texture, nullptr ),
			   D3D_OK );
	ASSERT_EQ( target.texture->GetSurfaceLevel( 0, &target.level ), D3D_OK );
	IDirect3DSurface9 *backBuffer = nullptr;
	// Kept to switch back to later; this reference is released at the end of the test.
	ASSERT_EQ( device->GetRenderTarget( 0, &backBuffer ), D3D_OK );

	device->SetTexture( 0, MakeArgb( 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF ) );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	ASSERT_EQ( device->SetRenderTarget( 0, target.level ), D3D_OK );
	Draw( 0xFFFFFFFF );
	const uint32_t expect[4] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
	for ( int q = 0; q < 4; q++ ) {
		EXPECT_EQ( Quarter( q ), expect[q] ) << "drawn " << q;
	}

	// The target is changed before the level is bound as a texture, since a surface must not be
	// drawn into and sampled at the same time.
	ASSERT_EQ( device->SetRenderTarget( 0, backBuffer ), D3D_OK );
	device->SetTexture( 0, target.texture );
	Draw( 0xFFFFFFFF );
	for ( int q = 0; q < 4; q++ ) {
		EXPECT_EQ( Quarter( q ), expect[q] ) << "sampled " << q;
	}

	// the screen quad turns clockwise: the default culling keeps it, culling clockwise drops it
	device->SetTexture( 0, textures[0] );
	// The same checks run on both surfaces. If drawing into a level were flipped to keep it
	// upright, the winding, the clear rectangle and the viewport would all have to follow, and a
	// slip in one of them would show on the texture level alone.
	for ( IDirect3DSurface9 *into : { target.level, backBuffer } ) {
		SCOPED_TRACE( into == backBuffer ? "back buffer" : "texture level" );
		ASSERT_EQ( device->SetRenderTarget( 0, into ), D3D_OK );
		device->SetRenderState( D3DRS_CULLMODE, D3DCULL_CCW );
		Draw( 0xFFFFFFFF );
		EXPECT_EQ( Quarter( 0 ), 0xFF0000u );
		device->SetRenderState( D3DRS_CULLMODE, D3DCULL_CW );
		Draw( 0xFFFFFFFF );
		// The quad was dropped, so only the black of the clear in Draw is left.
		EXPECT_EQ( Quarter( 0 ), 0x000000u );
		device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );

		// a clear of the top half
		const D3DRECT top = { 0, 0, 64, 24 };
		// The culled draw has just left the surface black, and the rectangle ends at row 24.
		// Quarter 2, read at row 36, must stay black; a clear that landed upside down would colour
		// it.
		EXPECT_EQ( device->Clear( 1, &top, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0 ), D3D_OK );
		// Read directly, as Draw would clear the surface again first.
		ReadFrame();
		EXPECT_EQ( Quarter( 0 ), 0x204060u );
		EXPECT_EQ( Quarter( 1 ), 0x204060u );
		EXPECT_EQ( Quarter( 2 ), 0x000000u );
	}

	// a transformed triangle through a viewport of the top left quarter
	struct Vertex {
		float	 x, y, z;
		uint32_t diffuse;
	} const triangle[3] = { { -1.0f, 1.0f, 0.5f, 0xFF00FF00 },
							{ 3.0f, 1.0f, 0.5f, 0xFF00FF00 },
							{ -1.0f, -3.0f, 0.5f, 0xFF00FF00 } };
	IDirect3DVertexBuffer9 *tb = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( sizeof( triangle ), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &tb, nullptr ),
			   D3D_OK );
	void *p = nullptr;
	ASSERT_EQ( tb->Lock( 0, 0, &p, 0 ), D3D_OK );
	std::memcpy( p, triangle, sizeof( triangle ) );
	tb->Unlock();
	// With no texture the stage ends the cascade and the vertex colour shows.
	device->SetTexture( 0, nullptr );
	// These vertices are untransformed, so lighting would apply to them and replace their own
	// colour.
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	const D3DVIEWPORT9 quarter = { 0, 0, 32, 24, 0.0f, 1.0f };
	for ( IDirect3DSurface9 *into : { target.level, backBuffer } ) {
		SCOPED_TRACE( into == backBuffer ? "back buffer" : "texture level" );
		ASSERT_EQ( device->SetRenderTarget( 0, into ), D3D_OK );
		// Clear is limited to the viewport, so it comes before the small one is set; setting the
		// render target has just put the viewport back to the whole surface.
		device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0 );
		device->SetViewport( &quarter );
		device->SetStreamSource( 0, tb, 0, sizeof( Vertex ) );
		device->SetFVF( D3DFVF_XYZ | D3DFVF_DIFFUSE );
		device->BeginScene();
		EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 ), D3D_OK );
		device->EndScene();
		ReadFrame();
		// Quarter 0 at (16, 12) is in the middle of the 32 x 24 viewport. The points to the right
		// and below are outside and stay black; a flipped viewport would fill quarter 2 in its
		// place.
		EXPECT_EQ( Quarter( 0 ), 0x00FF00u );
		EXPECT_EQ( Quarter( 1 ), 0x000000u );
		EXPECT_EQ( Quarter( 2 ), 0x000000u );
	}
	tb->Release();
	backBuffer->Release();
}

// SRGBTEXTURE decodes the texels to linear values; turned off again the texture reads as stored.
TEST_F( GlTextureTest, SrgbSamplerStateDecodesTexels ) {
	device->SetTexture( 0, MakeArgb( 0xFF808080, 0xFFFFFFFF, 0xFF000000, 0xFF404040 ) );
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );
	device->SetSamplerState( 0, D3DSAMP_SRGBTEXTURE, 1 );
	Draw( 0xFFFFFFFF );
	// 0x80 is 0.50 as stored and 0.216 in linear terms, which is 0x37; 0x40 becomes about 0.051,
	// or 0x0D. Black and white are the same on both scales, so those are compared exactly.
	EXPECT_TRUE( Near( Quarter( 0 ), 0x373737, 1 ) ) << std::hex << Quarter( 0 );
	EXPECT_EQ( Quarter( 1 ), 0xFFFFFFu );
	EXPECT_EQ( Quarter( 2 ), 0x000000u );
	EXPECT_TRUE( Near( Quarter( 3 ), 0x0D0D0D, 1 ) ) << std::hex << Quarter( 3 );
	// The same texture is drawn again without a new upload, so the decoding must depend on the
	// sampler state and leave the stored texels as they were.
	device->SetSamplerState( 0, D3DSAMP_SRGBTEXTURE, 0 );
	Draw( 0xFFFFFFFF );
	EXPECT_EQ( Quarter( 0 ), 0x808080u );
	EXPECT_EQ( Quarter( 3 ), 0x404040u );
}

namespace {

// Like ScreenVertex but with three coordinates, a direction, which makes the stride 32 bytes.
struct CubeVertex {
	float	 x, y, z, rhw;
	uint32_t diffuse;
	float	 u, v, w;
};

// One direction for the whole frame.
std::vector<CubeVertex> CubeQuad( float u, float v, float w ) {
	// The four corners carry the same direction, so nothing varies over the quad and reading
	// quarter 0 alone is enough.
	return { { -0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, u, v, w },
			 { 63.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, u, v, w },
			 { -0.5f, 47.5f, 0.5f, 1.0f, 0xFFFFFFFF, u, v, w },
			 { 63.5f, 47.5f, 0.5f, 1.0f, 0xFFFFFFFF, u, v, w } };
}

} // namespace

// A cube texture reads the face a direction points at, uploaded or drawn into, and within a face the
// texel the direction's other components give (the top left of +X for +y and +z).
TEST_F( GlTextureTest, CubeFacesSampledByDirection ) {
	// Index f stands for the same face in both arrays, in the LockRect calls and in
	// GetCubeMapSurface: +X, -X, +Y, -Y, +Z, -Z.
	const float				directions[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
	const uint32_t			colors[6] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF };
	IDirect3DVertexBuffer9 *cvb = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( 4 * sizeof( CubeVertex ), 0, 0, D3DPOOL_MANAGED, &cvb, nullptr ), D3D_OK );
	// Does what Draw does, with the larger vertex and its own buffer. As there, a failed ASSERT
	// leaves only the lambda.
	auto drawDirection = [&]( const float *d ) {
		const std::vector<CubeVertex> quad = CubeQuad( d[0], d[1], d[2] );
		void						 *p = nullptr;
		ASSERT_EQ( cvb->Lock( 0, 0, &p, 0 ), D3D_OK );
		std::memcpy( p, quad.data(), 4 * sizeof( CubeVertex ) );
		cvb->Unlock();
		device->SetStreamSource( 0, cvb, 0, sizeof( CubeVertex ) );
		// The last term sets the size of coordinate set 0 to three floats; without it the set
		// would be read as two and the w of the direction would be lost.
		device->SetFVF( D3DFVF_XYZRHW | D3DFVF_DIFFUSE | ( 1u << D3DFVF_TEXCOUNT_SHIFT ) | ( 1u << 16 ) );
		device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLESTRIP, 0, 2 ), D3D_OK );
		device->EndScene();
		ReadFrame();
	};
	Stage( 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE );

	// uploaded: each face a colour, +X with four texels
	IDirect3DCubeTexture9 *uploaded = nullptr;
	ASSERT_EQ( device->CreateCubeTexture( 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &uploaded, nullptr ), D3D_OK );
	for ( uint32_t f = 0; f < 6; f++ ) {
		D3DLOCKED_RECT locked;
		ASSERT_EQ( uploaded->LockRect( f, 0, &locked, nullptr, 0 ), D3D_OK );
		for ( int t = 0; t < 4; t++ ) {
			const uint32_t quarter[4] = { 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0 };
			const uint32_t c = f == 0 ? quarter[t] : colors[f];
			// Texel t sits in row t / 2 and column t % 2, so t = 3 is the bottom right one.
			std::memcpy( (uint8_t *)locked.pBits + ( t / 2 ) * locked.Pitch + ( t % 2 ) * 4, &c, 4 );
		}
		uploaded->UnlockRect( f, 0 );
	}
	device->SetTexture( 0, uploaded );
	// Face 0 is left out, because (1, 0, 0) points at its centre, where its four texels meet.
	for ( uint32_t f = 1; f < 6; f++ ) {
		drawDirection( directions[f] );
		EXPECT_EQ( Quarter( 0 ), colors[f] & 0xFFFFFF ) << "uploaded face " << f;
	}
	// On +X the column grows as z falls and the row as y falls: (1, 0.5, 0.5) lands at (0.25,
	// 0.25) of the face, in texel 0, and (1, -0.5, -0.5) at (0.75, 0.75), in texel 3.
	const float topLeft[3] = { 1.0f, 0.5f, 0.5f }, bottomRight[3] = { 1.0f, -0.5f, -0.5f };
	drawDirection( topLeft );
	EXPECT_EQ( Quarter( 0 ), 0x102030u );
	drawDirection( bottomRight );
	EXPECT_EQ( Quarter( 0 ), 0xA0B0C0u );

	// drawn into: each face cleared to its colour, the top left quarter of +X drawn over
	IDirect3DCubeTexture9 *target = nullptr;
	ASSERT_EQ( device->CreateCubeTexture( 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr ),
			   D3D_OK );
	IDirect3DSurface9 *backBuffer = nullptr;
	ASSERT_EQ( device->GetRenderTarget( 0, &backBuffer ), D3D_OK );
	// The uploaded cube is unbound first, so nothing is sampled while the faces are filled.
	device->SetTexture( 0, nullptr );
	for ( uint32_t f = 0; f < 6; f++ ) {
		IDirect3DSurface9 *face = nullptr;
		ASSERT_EQ( target->GetCubeMapSurface( f, 0, &face ), D3D_OK );
		ASSERT_EQ( device->SetRenderTarget( 0, face ), D3D_OK );
		EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, colors[f], 1.0f, 0 ), D3D_OK );
		if ( f == 0 ) {
			// Half the side of the face in each direction. The top left direction reads about
			// texel 16 of 64, inside the corner, and the bottom right one about texel 48, outside
			// it.
			const D3DRECT corner = { 0, 0, 32, 32 };
			EXPECT_EQ( device->Clear( 1, &corner, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0 ), D3D_OK );
		}
		face->Release();
	}
	// The faces are 64 x 64 and do not match the copy in ReadFrame, so they are checked only by
	// sampling them into the back buffer.
	ASSERT_EQ( device->SetRenderTarget( 0, backBuffer ), D3D_OK );
	device->SetTexture( 0, target );
	for ( uint32_t f = 1; f < 6; f++ ) {
		drawDirection( directions[f] );
		EXPECT_EQ( Quarter( 0 ), colors[f] & 0xFFFFFF ) << "drawn face " << f;
	}
	drawDirection( topLeft );
	EXPECT_EQ( Quarter( 0 ), 0x102030u );
	drawDirection( bottomRight );
	// The corner clear did not reach this part, so the red of the full clear is left.
	EXPECT_EQ( Quarter( 0 ), 0xFF0000u );

	// The cube is unbound before its release, and all objects made here go before TearDown
	// releases the device.
	device->SetTexture( 0, nullptr );
	backBuffer->Release();
	target->Release();
	uploaded->Release();
	cvb->Release();
}
