/*
 * Calls the static Q_Rasterizer setters on a recording device and checks both which writes reach
 * the device and what the setters hand back or store. Each test calls Start() first, and most then
 * clear the call log so that start-up writes do not count. Written() and Filter() read the log in
 * call order, while GetDevice()->GetState() shows the value the device ended up with. The setters
 * share cached state, so the order of calls inside a test matters.
 */
#include "tests/render/RasterizerFixture.h"

#include <cmath>

#include "render/device/Q_RasterizerState.h"

using namespace gfx;

namespace {

TEST_F( RecordingRasterizerTest, DefaultsReachTheDeviceInTableOrder ) {
	ASSERT_TRUE( Start() );
	// Start() already writes render states, so the log is emptied to leave just the writes of the
	// next call.
	Calls().Clear();
	// The defaults are already in force here, yet the whole table is expected in the log: this
	// call writes past the cache that silences the single setters.
	Q_Rasterizer::SetDefaultRenderStates();
	std::vector<uint32_t> order;
	for ( const Call &c : Calls().Filter( OP_SETRENDERSTATE ) ) {
		order.push_back( c.args[0] );
	}
	const std::vector<uint32_t> expected = {
		D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_DEPTHBIAS, D3DRS_ALPHABLENDENABLE,
		D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_CULLMODE,
		D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
		D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
		D3DRS_DITHERENABLE, D3DRS_SPECULARENABLE, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_CLIPPING, D3DRS_COLORVERTEX,
		D3DRS_TEXTUREFACTOR, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_LIGHTING, D3DRS_COLORWRITEENABLE,
		D3DRS_STENCILENABLE, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
		D3DRS_STENCILPASS, D3DRS_AMBIENT
	};
	EXPECT_EQ( order, expected );
	const DeviceState &s = Q_Rasterizer::GetDevice()->GetState();
	EXPECT_EQ( s.renderStates[D3DRS_ALPHAREF], 25u );
	EXPECT_EQ( s.renderStates[D3DRS_SRCBLEND], (uint32_t)D3DBLEND_SRCALPHA );
	EXPECT_EQ( s.renderStates[D3DRS_DESTBLEND], (uint32_t)D3DBLEND_INVSRCALPHA );
	EXPECT_EQ( s.renderStates[D3DRS_AMBIENT], 0xFF000000u );
	EXPECT_EQ( s.renderStates[D3DRS_CULLMODE], (uint32_t)D3DCULL_CW );
}

TEST_F( RecordingRasterizerTest, CachedSettersCallTheDeviceOnlyOnChange ) {
	ASSERT_TRUE( Start() );
	Calls().Clear();
	EXPECT_TRUE( Q_Rasterizer::EnableZBuffer( true ) );	 // the default: nothing
	EXPECT_TRUE( Q_Rasterizer::EnableZBuffer( false ) ); // previous state
	// The cache now holds false, so the repeat returns false and adds no second write.
	EXPECT_FALSE( Q_Rasterizer::EnableZBuffer( false ) );
	EXPECT_EQ( Written( D3DRS_ZENABLE ), std::vector<uint32_t>{ 0 } );
	EXPECT_EQ( Q_Rasterizer::SetCullMode( D3DCULL_NONE ), (uint32_t)D3DCULL_CW );
	EXPECT_EQ( Q_Rasterizer::SetCullMode( D3DCULL_NONE ), (uint32_t)D3DCULL_NONE );
	EXPECT_EQ( Written( D3DRS_CULLMODE ).size(), 1u );
	EXPECT_EQ( Q_Rasterizer::SetSourceBlend( D3DBLEND_ONE ), (uint32_t)D3DBLEND_SRCALPHA );
	EXPECT_EQ( Q_Rasterizer::SetDestinationBlend( D3DBLEND_INVSRCALPHA ), (uint32_t)D3DBLEND_INVSRCALPHA );
	EXPECT_EQ( Written( D3DRS_SRCBLEND ), std::vector<uint32_t>{ D3DBLEND_ONE } );
	EXPECT_TRUE( Written( D3DRS_DESTBLEND ).empty() );
	EXPECT_FALSE( Q_Rasterizer::EnableSpecular( false ) );
	EXPECT_TRUE( Written( D3DRS_SPECULARENABLE ).empty() );
}

// The cache takes the new value even when the device refuses the write. Repeating that value is
// then no change and sends nothing; the device is called again once a different value is set.
TEST_F( RecordingRasterizerTest, FailedWriteIsReportedAndTheCacheKeepsTheNewValue ) {
	ASSERT_TRUE( Start() );
	Calls().FailNext( OP_SETRENDERSTATE, D3DERR_INVALIDCALL );
	EXPECT_FALSE( Q_Rasterizer::EnableLighting( true ) );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 75 );
	Calls().Clear();
	EXPECT_TRUE( Q_Rasterizer::EnableLighting( true ) );
	EXPECT_TRUE( Written( D3DRS_LIGHTING ).empty() );
	// the fog setters answer false after a failed write
	Calls().FailNext( OP_SETRENDERSTATE, D3DERR_INVALIDCALL );
	EXPECT_FALSE( Q_Rasterizer::EnableFog( true ) );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 190 );
	// turning the depth test on and off report different codes
	Calls().FailNext( OP_SETRENDERSTATE, D3DERR_INVALIDCALL );
	// The depth test is on after Start(), so false is a change and meets the armed failure. The
	// cache then holds false, which makes the later true a change as well; otherwise the second
	// failure would not be met.
	Q_Rasterizer::EnableZBuffer( false );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 51 );
	Calls().FailNext( OP_SETRENDERSTATE, D3DERR_INVALIDCALL );
	Q_Rasterizer::EnableZBuffer( true );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 50 );
}

TEST_F( RecordingRasterizerTest, AlphaReferenceRoundsTowardZeroAndClamps ) {
	ASSERT_TRUE( Start() );
	Calls().Clear();
	// 0.1 x 255 = 25.5 is cut to 25, the value already set. The return is the previous value
	// turned back from that integer, 25 / 255 = 0.098, and not 0.1.
	EXPECT_FLOAT_EQ( Q_Rasterizer::SetAlphaTestCompareValue( 0.1f ), 25.0f / 255.0f ); // unchanged
	EXPECT_TRUE( Written( D3DRS_ALPHAREF ).empty() );
	Q_Rasterizer::SetAlphaTestCompareValue( 2.0f );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.5f );
	// 2.0 is clamped to 1 and gives 255; 0.5 x 255 = 127.5 is cut to 127.
	EXPECT_EQ( Written( D3DRS_ALPHAREF ), ( std::vector<uint32_t>{ 255, 127 } ) );
}

TEST_F( RecordingRasterizerTest, AmbientIsScaledAndComparedAsPackedValue ) {
	ASSERT_TRUE( Start() );
	Q_Color previous;
	Q_Rasterizer::SetAmbientLightColor( Q_Color( 0xFFFFFFFFu ), previous );
	// The stored colour starts as 0 while the device holds 0xFF000000: packing sets alpha to 0xFF
	// whatever the alpha of the colour.
	EXPECT_EQ( previous.value, 0u );
	// channel / 255 x scale x 255 under round-toward-zero: 255 comes out as 254 at full scale
	const uint32_t whiteAtFullScale = Q_Rasterizer::GetDevice()->GetState().renderStates[D3DRS_AMBIENT];
	EXPECT_EQ( whiteAtFullScale, 0xFFFEFEFEu );
	Calls().Clear();
	EXPECT_FLOAT_EQ( Q_Rasterizer::SetAmbientScale( 0.5f ), 1.0f );
	EXPECT_EQ( Written( D3DRS_AMBIENT ), std::vector<uint32_t>{ 0xFF7F7F7Fu } );
	// The getter returns the colour as it was given, so a later change of scale starts from 255
	// and not from the darkened 127.
	EXPECT_EQ( Q_Rasterizer::GetAmbientLightColor().value, 0xFFFFFFFFu );
	// another colour with the same packed value writes nothing
	Q_Rasterizer::SetAmbientLightColor( Q_Color( 0x00FFFFFFu ), previous );
	// The alpha of 0 is lost in packing, so the result is again 0xFF7F7F7F and the count stays at
	// the one write from the scale change.
	EXPECT_EQ( Written( D3DRS_AMBIENT ).size(), 1u );
	EXPECT_FLOAT_EQ( Q_Rasterizer::SetAmbientScale( 7.0f ), 0.5f ); // clamped to 1
	EXPECT_EQ( Written( D3DRS_AMBIENT ).back(), whiteAtFullScale );
}

TEST_F( RecordingRasterizerTest, FogModeWritesTheVertexModeAndTurnsTheTableModeOff ) {
	ASSERT_TRUE( Start() );
	// Init: the table mode was primed linear and is turned off once by the default fog
	EXPECT_EQ( Written( D3DRS_FOGTABLEMODE ), std::vector<uint32_t>{ D3DFOG_NONE } );
	EXPECT_EQ( Written( D3DRS_FOGVERTEXMODE ), std::vector<uint32_t>{ D3DFOG_LINEAR } );
	Calls().Clear();
	EXPECT_EQ( Q_Rasterizer::SetFogMode( 1 ), (uint32_t)D3DFOG_LINEAR );
	EXPECT_EQ( Q_Rasterizer::SetFogMode( 1 ), 1u );
	EXPECT_EQ( Written( D3DRS_FOGVERTEXMODE ), std::vector<uint32_t>{ 1 } );
	EXPECT_TRUE( Written( D3DRS_FOGTABLEMODE ).empty() );
	float previousStart = 0.0f, previousEnd = 0.0f;
	// The first and last arguments receive the previous distances; the new ones stand between
	// them. Start 10 equals the current value and is skipped, end goes from 100 to 200 and is
	// written.
	Q_Rasterizer::SetFogDistances( previousStart, 10.0f, 200.0f, previousEnd );
	EXPECT_FLOAT_EQ( previousStart, 10.0f );
	EXPECT_FLOAT_EQ( previousEnd, 100.0f );
	EXPECT_TRUE( Written( D3DRS_FOGSTART ).empty() );
	EXPECT_EQ( Written( D3DRS_FOGEND ).size(), 1u );
}

TEST_F( RecordingRasterizerTest, TexturePanWritesOnlyChangesOfTheFirstEightStages ) {
	ASSERT_TRUE( Start() );
	Calls().Clear();
	Q_Rasterizer::SetTexturePan( 0, 0.0f, 0.0f );
	// Stage 9 lies beyond the first eight, so even a non-zero pan is dropped without a write.
	Q_Rasterizer::SetTexturePan( 9, 0.5f, 0.5f );
	EXPECT_EQ( Calls().Count( OP_SETTRANSFORM ), 0u );
	Q_Rasterizer::SetTexturePan( 2, 0.25f, 0.75f );
	ASSERT_EQ( Calls().Count( OP_SETTRANSFORM ), 1u );
	EXPECT_EQ( Calls().Filter( OP_SETTRANSFORM )[0].args[0], (uint32_t)D3DTS_TEXTURE0 + 2 );
	const D3DMATRIX &m = Q_Rasterizer::GetDevice()->GetState().texture[2];
	// Direct3D extends a two-value coordinate to ( u, v, 1 ) and multiplies it as a row, so the
	// offset has to sit in the third row.
	EXPECT_FLOAT_EQ( m.m[2][0], 0.25f );
	EXPECT_FLOAT_EQ( m.m[2][1], 0.75f );
	EXPECT_FLOAT_EQ( m.m[2][2], 1.0f );
}

TEST_F( RecordingRasterizerTest, ProjectionUsesTheHorizontalFieldOfView ) {
	ASSERT_TRUE( Start() );
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( Q_PI / 2.0f, 2.0f, 1.0f, 100.0f ) );
	const D3DMATRIX &m = Q_Rasterizer::GetDevice()->GetState().projection;
	// 1 / tan( pi/4 ) = 1 for x, and y is that times the aspect of 2. A vertical field of view
	// would give 0.5 and 1 instead.
	EXPECT_NEAR( m.m[0][0], 1.0f, 1e-6f );
	EXPECT_NEAR( m.m[1][1], 2.0f, 1e-6f );
	EXPECT_FLOAT_EQ( m.m[2][3], -1.0f );
	EXPECT_NEAR( m.m[2][2], 100.0f / ( 1.0f - 100.0f ), 1e-6f );
	float halfWidth = 0.0f, halfHeight = 0.0f;
	Q_Rasterizer::GetNearPlaneHalfSize( halfWidth, halfHeight );
	EXPECT_NEAR( halfWidth, 1.0f, 1e-3f );
	EXPECT_NEAR( halfHeight, 0.5f, 1e-3f );
}

TEST_F( RecordingRasterizerTest, ViewMatrixLooksDownNegativeZAndIgnoresAnEyeOnTheTarget ) {
	ASSERT_TRUE( Start() );
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ),
								 Q_Vector( 0.0f, 0.0f, 1.0f ) );
	// the target lies straight ahead: view-space ( 0, 0, -10 )
	Q_Vector p( 0.0f, 0.0f, 0.0f );
	p.TransformPoint( Q_Rasterizer::GetViewMatrix() );
	EXPECT_NEAR( p.x, 0.0f, 1e-5f );
	EXPECT_NEAR( p.y, 0.0f, 1e-5f );
	EXPECT_NEAR( p.z, -10.0f, 1e-5f );
	Calls().Clear();
	// Eye and target lie 0.5 apart, on a line parallel to up. The call is dropped whole: no
	// transform is written and the stored vectors still hold the eye at y = -10.
	Q_Rasterizer::SetViewMatrix( Q_Vector( 1.0f, 1.0f, 1.0f ), Q_Vector( 1.0f, 1.0f, 1.5f ), Q_Vector( 0, 0, 1 ) );
	EXPECT_EQ( Calls().Count( OP_SETTRANSFORM ), 0u );
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	EXPECT_FLOAT_EQ( eye.y, -10.0f );
	Q_Rasterizer::GetCameraUp( up );
	EXPECT_NEAR( up.z, 1.0f, 1e-6f );
}

TEST_F( RecordingRasterizerTest, ViewportOfZeroWidthIsStoredAndWrittenAsOne ) {
	ASSERT_TRUE( Start() );
	Calls().Clear();
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, 0, 100, 0.0f, 1.0f ) );
	EXPECT_EQ( Q_Rasterizer::GetViewport().width, 1u );
	const std::vector<Call> set = Calls().Filter( OP_SETVIEWPORT );
	ASSERT_EQ( set.size(), 1u );
	EXPECT_EQ( set[0].args[2], 1u );
	EXPECT_EQ( set[0].args[3], 100u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
}

TEST_F( RecordingRasterizerTest, ViewRecordsApplyAndCopyBack ) {
	ASSERT_TRUE( Start() );
	Q_View view;
	EXPECT_EQ( view.viewport.width, 320u );
	EXPECT_FLOAT_EQ( view.projection.aspect, 1.33f );
	view.SetTarget( Q_Vector( 5.0f, 5.0f, 0.0f ) );
	// The argument is an offset from the target, so the target is set first: ( 5, 5, 0 ) + ( 0,
	// -20, 10 ) = ( 5, -15, 10 ).
	view.SetEyeFromTarget( Q_Vector( 0.0f, -20.0f, 10.0f ) );
	view.viewport = Q_Viewport( 10, 10, 100, 100, 0.0f, 1.0f );
	Q_Rasterizer::ApplyView( view );
	Q_View copy;
	Q_Rasterizer::GetView( copy );
	EXPECT_FLOAT_EQ( copy.eye.y, -15.0f );
	EXPECT_FLOAT_EQ( copy.eye.z, 10.0f );
	EXPECT_EQ( copy.viewport.x, 10u );
	EXPECT_EQ( Q_Rasterizer::GetDevice()->GetState().viewport.Width, 100u );
}

} // namespace
