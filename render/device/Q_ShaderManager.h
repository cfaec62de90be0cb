#ifndef QZ_RENDER_DEVICE_Q_SHADERMANAGER_H
#define QZ_RENDER_DEVICE_Q_SHADERMANAGER_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"

namespace gfx {
struct D3DVERTEXELEMENT9;
struct ShaderSource;
} // namespace gfx

/*
===============================================================================

	Q_VertexShaderManager, Q_PixelShaderManager

	The engine's shaders in numbered slots 1 to 11 (slot 0 is the fixed
	function and always empty), created when the rasterizer starts by the
	device's shader versions (a creation that fails leaves its slot empty)
	and released when it stops. Each vertex slot carries its own vertex
	declaration. A vertex slot other than 0 being current turns off the
	fixed-function input selection of the draws; the current pixel shader
	number is the one the materials compare with. On a device without
	shader support every operation does nothing. A device reset leaves the
	device without shaders, so both current numbers go back to 0 then.

	Vertex shader constants: c0-c3 the object-to-clip rows, c4-c6 the
	object-to-world rotation rows, c9 the camera eye, c10 the light counts
	( x per pixel, y per vertex, z half vector ), c11-c14 the per-pixel
	lights ( xyz position, w range ), c15-c18 the per-vertex lights (c15
	the light vector of slot 11), c21-c24 the per-vertex light colours; slot
	2: c16-c19 transform, c20-c22 rotation, c24 camera, c52 scale. Pixel
	shader constants: c9 the fade radius (x), c11-c14 the light colours.

===============================================================================
*/

const uint32_t Q_SHADER_SLOTS = 12;

class Q_VertexShaderManager {
public:
	// Clears the slots, then creates slot 2 from 1.1 on and slots 1, 6, 4, 5, 3, 7 to 11 from 2.0 on.
	static void		Init();
	static void		Kill();
	// The declaration, then the shader, into a slot; false when either fails (the slot stays empty).
	static bool		LoadVertexShader( uint32_t slot, const gfx::D3DVERTEXELEMENT9 *declaration,
									  const gfx::ShaderSource *program );
	// Sets the slot's declaration and shader (an empty slot: none of either) unless it is current.
	static void		SetD3DVertexShader( uint32_t slot );
	static void		ClearVertexShader();	// SetD3DVertexShader( 0 )
	static void		SetEnvironmentShader(); // SetD3DVertexShader( 2 )
	// Four registers from register on hold the matrix as stored.
	static void		SetConstant( uint32_t reg, const Q_Matrix &matrix );
	// ( r, g, b, 1 ) into one register.
	static void		SetConstantColor( uint32_t reg, const Q_ColorFloat &color );
	static uint32_t GetCurrentSlot();
	static bool		HasShader( uint32_t slot );
	// The device lost its shaders (a reset): nothing is current.
	static void		ForgetCurrent();
};

class Q_PixelShaderManager {
public:
	// Clears the slots, then creates slot 1 from 1.1 on and slots 2, 6, 5, 4, 3, 7 to 11 from 2.0 on.
	static void		Init();
	static void		Kill();
	static bool		LoadPixelShader( uint32_t slot, const gfx::ShaderSource *program );
	// Sets the slot's shader (slot 0, an empty slot or a number past the slots: none); the caller keeps the
	// current number.
	static void		SetD3DPixelShader( uint32_t slot );
	// No pixel shader, and current 0, unless it is 0 already.
	static void		ClearPixelShader();
	static uint32_t GetCurrentSlot();
	static void		SetCurrentSlot( uint32_t slot );
	static bool		HasShader( uint32_t slot );
	static void		ForgetCurrent();
};

// The engine's programs: slot s of each kind (none for slot 0 or past 11), with the declarations of the
// vertex slots.
const gfx::ShaderSource		 *Q_GetVertexShaderProgram( uint32_t slot );
const gfx::D3DVERTEXELEMENT9 *Q_GetVertexShaderDeclaration( uint32_t slot );
const gfx::ShaderSource		 *Q_GetPixelShaderProgram( uint32_t slot );

#endif
