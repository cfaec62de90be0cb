/*
 * Tests the vertex and pixel shader managers on a recording adapter, so that each check can read
 * both the calls a manager made and the state the device was left in. A test picks the shader
 * versions the device reports, starts the rasterizer and then drives the managers, directly or
 * through a material. The managers are reached through static functions and keep a current slot,
 * so many checks depend on which slot the step before left current. The call log is cleared just
 * before the step under test, and failures are armed in it before the call that is to meet them.
 */
#include "tests/render/RasterizerFixture.h"

#include <algorithm>
#include <cstring>

#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_ShaderManager.h"

using namespace gfx;

namespace {

// Slot numbers in the order their vertex shaders are created: creation 0 fills slot 2, creation 3
// fills slot 4. A failure of creation k must therefore empty slot VS_ORDER[k].
const uint32_t VS_ORDER[] = { 2, 1, 6, 4, 5, 3, 7, 8, 9, 10, 11 };
// The same for pixel shaders, whose order differs: creation 0 fills slot 1 and creation 3 fills
// slot 5.
const uint32_t PS_ORDER[] = { 1, 2, 6, 5, 4, 3, 7, 8, 9, 10, 11 };

// The rasterizer on a recording adapter whose vertex and pixel shader versions the test chooses.
class ShaderManagerTest : public RecordingRasterizerTest {
protected:
	// The versions go into the adapter's caps before Start(), because they decide which shaders
	// get created. The tens digit is the major version and the units digit the minor one: 20 gives
	// 20 / 10 = 2 and 20 % 10 = 0, so 2.0.
	bool StartWith( uint32_t vsMinor, uint32_t psMinor ) {
		// 0 none, 11 for 1.1, 20 for 2.0
		adapter.caps.VertexShaderVersion = vsMinor == 0 ? 0 : D3DVS_VERSION( vsMinor / 10, vsMinor % 10 );
		adapter.caps.PixelShaderVersion = psMinor == 0 ? 0 : D3DPS_VERSION( psMinor / 10, psMinor % 10 );
		return Start();
	}

	// Walks the slots upwards, so the result is ascending whatever the creation order was.
	static std::vector<uint32_t> VertexSlots() {
		std::vector<uint32_t> out;
		for ( uint32_t s = 0; s < Q_SHADER_SLOTS; s++ ) {
			if ( Q_VertexShaderManager::HasShader( s ) ) {
				out.push_back( s );
			}
		}
		return out;
	}
	static std::vector<uint32_t> PixelSlots() {
		std::vector<uint32_t> out;
		for ( uint32_t s = 0; s < Q_SHADER_SLOTS; s++ ) {
			if ( Q_PixelShaderManager::HasShader( s ) ) {
				out.push_back( s );
			}
		}
		return out;
	}
};

TEST_F( ShaderManagerTest, SlotsFollowTheDeviceShaderVersions ) {
	struct Case {
		uint32_t			  vs, ps;
		std::vector<uint32_t> vertexSlots, pixelSlots;
		size_t				  vertexCreations, pixelCreations;
	};
	// Slot 0 is absent even with full support: it is the number that stands for no current shader.
	const std::vector<uint32_t> all = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
	const Case					cases[] = {
						 { 0, 0, {}, {}, 0, 0 },
						 { 11, 11, { 2 }, { 1 }, 1, 1 },
						 { 20, 20, all, all, 11, 11 },
						 { 20, 0, all, {}, 11, 0 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( testing::Message() << "vs " << c.vs << " ps " << c.ps );
		ASSERT_TRUE( StartWith( c.vs, c.ps ) );
		EXPECT_EQ( VertexSlots(), c.vertexSlots );
		EXPECT_EQ( PixelSlots(), c.pixelSlots );
		EXPECT_EQ( Calls().Count( OP_CREATEVERTEXSHADER ), c.vertexCreations );
		EXPECT_EQ( Calls().Count( OP_CREATEPIXELSHADER ), c.pixelCreations );
		// Slots left empty for lack of support are not failures, so the last error must still be
		// -1 in every case.
		EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
		// the first creation is the 1.1 program, the rest 2.0
		const std::vector<Call> vs = Calls().Filter( OP_CREATEVERTEXSHADER );
		for ( size_t i = 0; i < vs.size(); i++ ) {
			EXPECT_EQ( vs[i].args[0], i == 0 ? D3DVS_VERSION( 1, 1 ) : D3DVS_VERSION( 2, 0 ) );
		}
		// Each case starts the rasterizer again, so it is shut down here, which must also empty
		// the slots before the next case fills them.
		Q_Rasterizer::Kill();
		EXPECT_TRUE( VertexSlots().empty() );
		EXPECT_TRUE( PixelSlots().empty() );
	}
}

TEST_F( ShaderManagerTest, CreationRunsInSlotOrderAndAFailureOnlyEmptiesItsSlot ) {
	ASSERT_TRUE( StartWith( 20, 20 ) );
	// Init() runs again each round without a Kill(), so it must also refill the slot that the
	// round before left empty.
	for ( uint32_t k = 0; k < 11; k++ ) {
		SCOPED_TRACE( testing::Message() << "creation " << k );
		// The last argument lets k creations succeed before the single failure. With k = 3, vertex
		// slot 4 and pixel slot 5 end up empty.
		Calls().FailNext( OP_CREATEVERTEXSHADER, D3DERR_INVALIDCALL, 1, k );
		Calls().FailNext( OP_CREATEPIXELSHADER, D3DERR_INVALIDCALL, 1, k );
		Q_VertexShaderManager::Init();
		// Read before the pixel manager's Init(), whose own failure replaces the last reported
		// error.
		EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 184 );
		Q_PixelShaderManager::Init();
		EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 173 );
		std::vector<uint32_t> expectedVertex, expectedPixel;
		for ( uint32_t i = 0; i < 11; i++ ) {
			if ( i != k ) {
				expectedVertex.push_back( VS_ORDER[i] );
				expectedPixel.push_back( PS_ORDER[i] );
			}
		}
		// The expected slots were collected in creation order, while VertexSlots() and
		// PixelSlots() return them ascending.
		std::sort( expectedVertex.begin(), expectedVertex.end() );
		std::sort( expectedPixel.begin(), expectedPixel.end() );
		EXPECT_EQ( VertexSlots(), expectedVertex );
		EXPECT_EQ( PixelSlots(), expectedPixel );
	}
	// a declaration that cannot be made leaves the slot without a shader
	Calls().Clear();
	Calls().FailNext( OP_CREATEVERTEXDECLARATION, D3DERR_INVALIDCALL );
	Q_VertexShaderManager::Init();
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 183 );
	EXPECT_FALSE( Q_VertexShaderManager::HasShader( 2 ) );
	// One short of 11: without its declaration, slot 2 never gets as far as creating a shader.
	EXPECT_EQ( Calls().Count( OP_CREATEVERTEXSHADER ), 10u );
}

TEST_F( ShaderManagerTest, SettingASlotSetsItsDeclarationAndShaderOnce ) {
	ASSERT_TRUE( StartWith( 11, 11 ) );
	Calls().Clear();
	// slot 5 is empty on a 1.1 device: a null declaration and a null shader
	Q_VertexShaderManager::SetD3DVertexShader( 5 );
	std::vector<Call> decl = Calls().Filter( OP_SETVERTEXDECLARATION );
	std::vector<Call> shader = Calls().Filter( OP_SETVERTEXSHADER );
	ASSERT_EQ( decl.size(), 1u );
	ASSERT_EQ( shader.size(), 1u );
	EXPECT_EQ( decl[0].args[0], 0u );
	EXPECT_EQ( shader[0].args[0], 0u );
	EXPECT_EQ( Q_VertexShaderManager::GetCurrentSlot(), 5u );
	// the current slot again: no call
	Calls().Clear();
	Q_VertexShaderManager::SetD3DVertexShader( 5 );
	EXPECT_TRUE( Calls().GetCalls().empty() );
	// the environment shader exists: declaration then shader, both set
	Q_VertexShaderManager::SetEnvironmentShader();
	const std::vector<Call> &calls = Calls().GetCalls();
	ASSERT_EQ( calls.size(), 2u );
	EXPECT_EQ( calls[0].op, OP_SETVERTEXDECLARATION );
	// The log holds 1 for an object that exists, against the 0 recorded for the null pointers
	// above.
	EXPECT_EQ( calls[0].args[0], 1u );
	EXPECT_EQ( calls[1].op, OP_SETVERTEXSHADER );
	EXPECT_EQ( calls[1].args[0], 1u );
	EXPECT_NE( Q_Rasterizer::GetDevice()->GetState().vertexShader, nullptr );
	Q_VertexShaderManager::ClearVertexShader();
	EXPECT_EQ( Q_Rasterizer::GetDevice()->GetState().vertexShader, nullptr );
	EXPECT_EQ( Q_VertexShaderManager::GetCurrentSlot(), 0u );

	// failures are reported and the slot is still made current
	Calls().FailNext( OP_SETVERTEXSHADER, D3DERR_INVALIDCALL );
	// The clear above left slot 0 current, so choosing slot 2 is a real change and reaches the
	// call armed to fail.
	Q_VertexShaderManager::SetD3DVertexShader( 2 );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 179 );
	EXPECT_EQ( Q_VertexShaderManager::GetCurrentSlot(), 2u );
}

TEST_F( ShaderManagerTest, ClearingTheShaderForgetsTheDeclarationItReplaced ) {
	ASSERT_TRUE( StartWith( 20, 20 ) );
	const uint32_t		codes[] = { D3DFVF_XYZ, D3DFVF_NORMAL, 0 };
	HQVERTEXDECLARATION handle = Q_VertexDeclarationManager::CreateVertexDeclaration( codes );
	ASSERT_NE( handle, nullptr );
	Q_Rasterizer::SetVertexDeclaration( handle );
	// The slot's own declaration replaces the one set through the handle, and the clear then
	// leaves the device with none. If the rasterizer still remembered the handle as set, the
	// second SetVertexDeclaration() would be skipped as a repeat.
	Q_VertexShaderManager::SetD3DVertexShader( 11 );
	Q_VertexShaderManager::ClearVertexShader();
	Calls().Clear();
	// the device holds no declaration now: the next declared draw must set its own again
	Q_Rasterizer::SetVertexDeclaration( handle );
	ASSERT_EQ( Calls().Count( OP_SETVERTEXDECLARATION ), 1u );
	EXPECT_EQ( Q_Rasterizer::GetDevice()->GetState().declaration,
			   Q_VertexDeclarationManager::GetVertexDeclaration( handle )->GetDeclaration() );
}

TEST_F( ShaderManagerTest, CurrentSlotsDoNotOutliveADeviceReset ) {
	ASSERT_TRUE( StartWith( 20, 20 ) );
	Q_VertexShaderManager::SetD3DVertexShader( 11 );
	Q_Material material;
	material.SetPixelShader( 2 );
	material.SetAsCurrentMaterial();
	ASSERT_NE( Q_Rasterizer::GetDevice()->GetState().pixelShader, nullptr );
	Q_Rasterizer::ResetDevice( DisplayMode( settings.modeIndex, settings.displayFormat ) );
	EXPECT_EQ( Q_VertexShaderManager::GetCurrentSlot(), 0u );
	EXPECT_EQ( Q_PixelShaderManager::GetCurrentSlot(), 0u );
	// The same slot and the same material as before the reset. Had the managers kept 11 and 2 as
	// current, both calls would count as repeats and the device would stay without shaders.
	Q_VertexShaderManager::SetD3DVertexShader( 11 );
	material.SetAsCurrentMaterial();
	EXPECT_NE( Q_Rasterizer::GetDevice()->GetState().vertexShader, nullptr );
	EXPECT_NE( Q_Rasterizer::GetDevice()->GetState().pixelShader, nullptr );
}

TEST_F( ShaderManagerTest, MaterialsSelectPixelShadersByNumber ) {
	ASSERT_TRUE( StartWith( 11, 11 ) );
	const DeviceState &state = Q_Rasterizer::GetDevice()->GetState();
	Q_Material		   material;
	struct Case {
		uint32_t number;
		bool	 shaderSet;
		size_t	 calls;
	};
	// The order of the cases matters, since each starts from the slot the one before left current.
	// The 0 after 3 still costs a call although the device already holds no shader, because the
	// number changed.
	const Case cases[] = {
		{ 1, true, 1 },	 // the grayscale shader exists on 1.1
		{ 1, true, 0 },	 // already current: nothing
		{ 3, false, 1 }, // a 2.0 shader on a 1.1 device: none is set
		{ 0, false, 1 },
		{ 40, false, 1 }, // past the slots: none
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.number );
		material.SetPixelShader( c.number );
		// Cleared after the number is stored in the material, so that only the calls of making it
		// current are counted.
		Calls().Clear();
		material.SetAsCurrentMaterial();
		EXPECT_EQ( Calls().Count( OP_SETPIXELSHADER ), c.calls );
		EXPECT_EQ( state.pixelShader != nullptr, c.shaderSet );
		// The number asked for becomes current even when no shader stands behind it, as with 3 and
		// 40.
		EXPECT_EQ( Q_PixelShaderManager::GetCurrentSlot(), c.number );
	}
	// clearing at 0 makes no call; from a current shader it makes one
	Q_PixelShaderManager::SetCurrentSlot( 0 );
	Calls().Clear();
	Q_PixelShaderManager::ClearPixelShader();
	EXPECT_EQ( Calls().Count( OP_SETPIXELSHADER ), 0u );
	material.SetPixelShader( 1 );
	material.SetAsCurrentMaterial();
	Calls().Clear();
	Q_PixelShaderManager::ClearPixelShader();
	ASSERT_EQ( Calls().Count( OP_SETPIXELSHADER ), 1u );
	EXPECT_EQ( Calls().Filter( OP_SETPIXELSHADER )[0].args[0], 0u );
	EXPECT_EQ( Q_PixelShaderManager::GetCurrentSlot(), 0u );
	EXPECT_EQ( state.pixelShader, nullptr );
}

TEST_F( ShaderManagerTest, ConstantsReachTheirRegisters ) {
	ASSERT_TRUE( StartWith( 11, 11 ) );
	const DeviceState &state = Q_Rasterizer::GetDevice()->GetState();
	Q_VertexShaderManager::SetConstantColor( 52, Q_ColorFloat( 0.5f, 0.5f, 0.5f, 0.25f ) );
	EXPECT_FLOAT_EQ( state.vertexConstants[52][0], 0.5f );
	EXPECT_FLOAT_EQ( state.vertexConstants[52][1], 0.5f );
	EXPECT_FLOAT_EQ( state.vertexConstants[52][2], 0.5f );
	// The alpha passed in was 0.25: the colour setter writes 1 as the fourth component instead.
	EXPECT_FLOAT_EQ( state.vertexConstants[52][3], 1.0f );
	Q_Matrix m;
	for ( int i = 0; i < 16; i++ ) {
		m.m[i] = (float)i;
	}
	Q_VertexShaderManager::SetConstant( 16, m );
	for ( int i = 0; i < 16; i++ ) {
		// Four values fill one register in index order, without transposing: element 6 lands in
		// register 16 + 6 / 4 = 17, component 6 % 4 = 2.
		EXPECT_FLOAT_EQ( state.vertexConstants[16 + i / 4][i % 4], (float)i );
	}
	// a range past the last register is refused and reported
	Q_VertexShaderManager::SetConstant( 253, m );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 180 );
	EXPECT_FLOAT_EQ( state.vertexConstants[255][0], 0.0f );
}

TEST_F( ShaderManagerTest, WithoutShaderSupportNothingReachesTheDevice ) {
	ASSERT_TRUE( StartWith( 0, 0 ) );
	Calls().Clear();
	Q_VertexShaderManager::SetD3DVertexShader( 2 );
	Q_VertexShaderManager::SetConstantColor( 52, Q_ColorFloat( 0.5f, 0.5f, 0.5f, 1.0f ) );
	Q_VertexShaderManager::SetConstant( 16, Q_Matrix() );
	// With pixel shader support, clearing from a current slot makes one call; here even that must
	// stay silent.
	Q_PixelShaderManager::SetCurrentSlot( 1 );
	Q_PixelShaderManager::ClearPixelShader();
	Q_PixelShaderManager::SetD3DPixelShader( 1 );
	EXPECT_TRUE( Calls().GetCalls().empty() );
	// Without support the slot is not made current at all, unlike an empty slot on a 1.1 device.
	EXPECT_EQ( Q_VertexShaderManager::GetCurrentSlot(), 0u );
}

// Calls the device directly, past the managers, to pin down the refusals the other tests rely on.
TEST_F( ShaderManagerTest, DeviceChecksVersionsAndRegisterRanges ) {
	ASSERT_TRUE( StartWith( 11, 11 ) );
	IDirect3DDevice9 *device = Q_Rasterizer::GetDevice();
	const char		 *text = "void ShaderMain() {}\n";
	struct Case {
		uint32_t version;
		bool	 pixel;
		bool	 ok;
	};
	const Case cases[] = {
		{ D3DVS_VERSION( 1, 1 ), false, true },
		{ D3DVS_VERSION( 2, 0 ), false, false },
		{ D3DPS_VERSION( 1, 1 ), false, false }, // a pixel version for a vertex shader
		{ D3DPS_VERSION( 1, 1 ), true, true },
		{ D3DPS_VERSION( 2, 0 ), true, false },
	};
	for ( const Case &c : cases ) {
		const ShaderSource source = { c.version, text };
		HRESULT			   hr;
		if ( c.pixel ) {
			IDirect3DPixelShader9 *ps = nullptr;
			hr = device->CreatePixelShader( &source, &ps );
			if ( ps ) {
				// The pointer starts null, so a refused creation leaves nothing to release.
				ps->Release();
			}
		} else {
			IDirect3DVertexShader9 *vs = nullptr;
			hr = device->CreateVertexShader( &source, &vs );
			if ( vs ) {
				vs->Release();
			}
		}
		EXPECT_EQ( SUCCEEDED( hr ), c.ok ) << std::hex << c.version;
	}
	// Eight floats cover two registers, so the calls with a count of 2 are refused for their range
	// and not for short data.
	const float four[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_EQ( device->SetVertexShaderConstantF( 255, four, 1 ), D3D_OK );
	EXPECT_EQ( device->SetVertexShaderConstantF( 255, four, 2 ), D3DERR_INVALIDCALL );
	EXPECT_EQ( device->SetVertexShaderConstantF( 256, four, 1 ), D3DERR_INVALIDCALL );
	// Start plus count wraps in 32 bits, 0xFFFFFFFF + 2 = 1, so a check of the sum alone would let
	// this range through.
	EXPECT_EQ( device->SetVertexShaderConstantF( 0xFFFFFFFFu, four, 2 ), D3DERR_INVALIDCALL );
	// Pixel constants have a smaller range than vertex constants: 31 is the last register.
	EXPECT_EQ( device->SetPixelShaderConstantF( 31, four, 1 ), D3D_OK );
	EXPECT_EQ( device->SetPixelShaderConstantF( 31, four, 2 ), D3DERR_INVALIDCALL );
	EXPECT_FLOAT_EQ( device->GetState().pixelConstants[31][3], 4.0f );
}

} // namespace
