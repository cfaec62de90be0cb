/*
 * Creates the device's vertex and pixel shaders in numbered slots and binds them by slot number,
 * with slot 0 meaning none. The shader objects live in one table private to this code; the current
 * vertex slot is kept in g_Rasterizer, shared with the rest of the rasterizer, while the current
 * pixel slot sits beside the table. Init empties the table and then loads the programs the
 * device's version allows, and Kill releases them. A device call that fails is reported through
 * RasterizerError. g_Rasterizer has to exist before Init or Kill runs, though its device may still
 * be null.
 */
#include "render/device/Q_ShaderManager.h"

#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerLocal.h"

using namespace gfx;

namespace {

struct VertexSlot {
	IDirect3DVertexDeclaration9 *declaration = nullptr;
	IDirect3DVertexShader9		*shader = nullptr;
};

// A null pointer marks an empty slot. Entry 0 of both arrays is never filled, since both loaders
// refuse slot 0, so binding slot 0 follows the same path as binding an empty slot.
struct ShaderState {
	VertexSlot			   vertex[Q_SHADER_SLOTS];
	IDirect3DPixelShader9 *pixel[Q_SHADER_SLOTS] = {};
	uint32_t			   currentPixel = 0;
};

ShaderState s_shaders;

// Slot 2 is left out because Init has already loaded it for version 1.1; listing it would release
// that shader and create it again. The pixel list leaves out slot 1 for the same reason.
const uint32_t VERTEX_ORDER_20[] = { 1, 6, 4, 5, 3, 7, 8, 9, 10, 11 };
const uint32_t PIXEL_ORDER_20[] = { 2, 6, 5, 4, 3, 7, 8, 9, 10, 11 };

// Asked again on each call, so calls made while there is no device return before they touch it.
bool VertexShaders() {
	return g_Rasterizer->device != nullptr && Q_Rasterizer::SupportsVertexShaderVersion( 1.1f );
}

bool PixelShaders() {
	return g_Rasterizer->device != nullptr && Q_Rasterizer::SupportsPixelShaderVersion( 1.1f );
}

// The slot goes back to nulls, so releasing it twice drops its references once.
void ReleaseVertexSlot( VertexSlot &slot ) {
	if ( slot.shader != nullptr ) {
		slot.shader->Release();
	}
	if ( slot.declaration != nullptr ) {
		slot.declaration->Release();
	}
	slot = VertexSlot();
}

} // namespace

/*
================
Q_VertexShaderManager::Init
================
*/
void Q_VertexShaderManager::Init() {
	Kill();
	if ( !VertexShaders() ) {
		return;
	}
	LoadVertexShader( 2, Q_GetVertexShaderDeclaration( 2 ), Q_GetVertexShaderProgram( 2 ) );
	if ( !Q_Rasterizer::SupportsVertexShaderVersion( 2.0f ) ) {
		return;
	}
	for ( uint32_t slot : VERTEX_ORDER_20 ) {
		LoadVertexShader( slot, Q_GetVertexShaderDeclaration( slot ), Q_GetVertexShaderProgram( slot ) );
	}
}

// The current number drops to 0 with no call to the device, so a ClearVertexShader after this
// returns at once; one that must reach the device has to come before.
void Q_VertexShaderManager::Kill() {
	for ( VertexSlot &slot : s_shaders.vertex ) {
		ReleaseVertexSlot( slot );
	}
	g_Rasterizer->vertexShaderSlot = 0;
}

bool Q_VertexShaderManager::LoadVertexShader( uint32_t slot, const D3DVERTEXELEMENT9 *declaration,
											  const ShaderSource *program ) {
	if ( program == nullptr || declaration == nullptr || slot == 0 || slot >= Q_SHADER_SLOTS || !VertexShaders() ) {
		return false;
	}
	VertexSlot &s = s_shaders.vertex[slot];
	ReleaseVertexSlot( s );
	IDirect3DDevice9 *device = g_Rasterizer->device;
	HRESULT			  hr = device->CreateVertexDeclaration( declaration, &s.declaration );
	if ( FAILED( hr ) ) {
		s.declaration = nullptr;
		RasterizerError( 183, hr );
		return false;
	}
	hr = device->CreateVertexShader( program, &s.shader );
	if ( FAILED( hr ) ) {
		s.shader = nullptr;
		RasterizerError( 184, hr );
		// The declaration already exists at this point and is released too, so a slot holds both
		// objects or neither.
		ReleaseVertexSlot( s );
		return false;
	}
	return true;
}

/*
================
Q_VertexShaderManager::SetD3DVertexShader

The declaration the rasterizer took as current is forgotten with the FVF code, so that the next declared
draw sets its own again.
================
*/
void Q_VertexShaderManager::SetD3DVertexShader( uint32_t slot ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( !VertexShaders() || slot == r.vertexShaderSlot ) {
		return;
	}
	// An empty slot and a number past the table both bind null for the declaration and the shader.
	const VertexSlot  empty;
	const VertexSlot &s = slot < Q_SHADER_SLOTS ? s_shaders.vertex[slot] : empty;
	HRESULT			  hr = r.device->SetVertexDeclaration( s.declaration );
	if ( FAILED( hr ) ) {
		RasterizerError( 178, hr );
	}
	hr = r.device->SetVertexShader( s.shader );
	if ( FAILED( hr ) ) {
		RasterizerError( 179, hr );
	}
	// Recorded even when a call above failed, so a failing slot is reported once and not tried
	// again on each draw while it stays current.
	r.vertexShaderSlot = slot;
	r.currentFvf = -1;
	r.currentDeclaration = nullptr;
}

void Q_VertexShaderManager::ClearVertexShader() {
	SetD3DVertexShader( 0 );
}

void Q_VertexShaderManager::SetEnvironmentShader() {
	SetD3DVertexShader( 2 );
}

void Q_VertexShaderManager::SetConstant( uint32_t reg, const Q_Matrix &matrix ) {
	if ( !VertexShaders() ) {
		return;
	}
	// The count is in registers of four floats: with reg 0 the matrix fills c0 to c3.
	const HRESULT hr = g_Rasterizer->device->SetVertexShaderConstantF( reg, matrix.m, 4 );
	if ( FAILED( hr ) ) {
		RasterizerError( 180, hr );
	}
}

void Q_VertexShaderManager::SetConstantColor( uint32_t reg, const Q_ColorFloat &color ) {
	if ( !VertexShaders() ) {
		return;
	}
	const float	  v[4] = { color.r, color.g, color.b, 1.0f };
	const HRESULT hr = g_Rasterizer->device->SetVertexShaderConstantF( reg, v, 1 );
	if ( FAILED( hr ) ) {
		RasterizerError( 181, hr );
	}
}

uint32_t Q_VertexShaderManager::GetCurrentSlot() {
	return g_Rasterizer->vertexShaderSlot;
}

bool Q_VertexShaderManager::HasShader( uint32_t slot ) {
	return slot < Q_SHADER_SLOTS && s_shaders.vertex[slot].shader != nullptr;
}

void Q_VertexShaderManager::ForgetCurrent() {
	g_Rasterizer->vertexShaderSlot = 0;
}

/*
================
Q_PixelShaderManager::Init
================
*/
void Q_PixelShaderManager::Init() {
	Kill();
	if ( !PixelShaders() ) {
		return;
	}
	LoadPixelShader( 1, Q_GetPixelShaderProgram( 1 ) );
	if ( !Q_Rasterizer::SupportsPixelShaderVersion( 2.0f ) ) {
		return;
	}
	for ( uint32_t slot : PIXEL_ORDER_20 ) {
		LoadPixelShader( slot, Q_GetPixelShaderProgram( slot ) );
	}
}

void Q_PixelShaderManager::Kill() {
	for ( IDirect3DPixelShader9 *&shader : s_shaders.pixel ) {
		if ( shader != nullptr ) {
			shader->Release();
			shader = nullptr;
		}
	}
	s_shaders.currentPixel = 0;
}

// The old shader is released before the new one is created, so a failure leaves the slot empty
// instead of keeping the earlier program.
bool Q_PixelShaderManager::LoadPixelShader( uint32_t slot, const ShaderSource *program ) {
	if ( program == nullptr || slot == 0 || slot >= Q_SHADER_SLOTS || !PixelShaders() ) {
		return false;
	}
	IDirect3DPixelShader9 *&shader = s_shaders.pixel[slot];
	if ( shader != nullptr ) {
		shader->Release();
		shader = nullptr;
	}
	const HRESULT hr = g_Rasterizer->device->CreatePixelShader( program, &shader );
	if ( FAILED( hr ) ) {
		shader = nullptr;
		RasterizerError( 173, hr );
		return false;
	}
	return true;
}

// Unlike the vertex side, this does not skip a shader that is already set. A caller that binds one
// has to call SetCurrentSlot as well, because ClearPixelShader takes a current number of 0 to mean
// there is nothing to unbind.
void Q_PixelShaderManager::SetD3DPixelShader( uint32_t slot ) {
	if ( !PixelShaders() ) {
		return;
	}
	IDirect3DPixelShader9 *shader = slot < Q_SHADER_SLOTS ? s_shaders.pixel[slot] : nullptr;
	const HRESULT		   hr = g_Rasterizer->device->SetPixelShader( shader );
	if ( FAILED( hr ) ) {
		RasterizerError( 172, hr );
	}
}

void Q_PixelShaderManager::ClearPixelShader() {
	if ( s_shaders.currentPixel == 0 || !PixelShaders() ) {
		return;
	}
	const HRESULT hr = g_Rasterizer->device->SetPixelShader( nullptr );
	if ( FAILED( hr ) ) {
		RasterizerError( 171, hr );
	}
	s_shaders.currentPixel = 0;
}

uint32_t Q_PixelShaderManager::GetCurrentSlot() {
	return s_shaders.currentPixel;
}

void Q_PixelShaderManager::SetCurrentSlot( uint32_t slot ) {
	s_shaders.currentPixel = slot;
}

bool Q_PixelShaderManager::HasShader( uint32_t slot ) {
	return slot < Q_SHADER_SLOTS && s_shaders.pixel[slot] != nullptr;
}

void Q_PixelShaderManager::ForgetCurrent() {
	s_shaders.currentPixel = 0;
}
