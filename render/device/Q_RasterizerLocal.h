#ifndef QZ_RENDER_DEVICE_Q_RASTERIZERLOCAL_H
#define QZ_RENDER_DEVICE_Q_RASTERIZERLOCAL_H

#include "base/Q_Color.h"
#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerTypes.h"

/*
===============================================================================

	The rasterizer's global state, shared by its source files only. Kill puts
	it back to the program-start values.

===============================================================================
*/

class Q_VertexBuffer;
class Q_IndexBuffer;

const uint32_t Q_MAX_DISPLAY_MODES = 32;
const uint32_t Q_FORMAT_ROWS = 29;

struct Q_RasterizerGlobals {
	win::HWND					  window = nullptr;
	gfx::IDirect3D9				 *d3d = nullptr;
	gfx::IDirect3DDevice9		 *device = nullptr;
	Q_RasterizerSettings		  settings;
	gfx::D3DDEVTYPE				  deviceType = gfx::D3DDEVTYPE_HAL;
	gfx::D3DCAPS9				  caps = {};
	gfx::D3DADAPTER_IDENTIFIER9	  identifier = {};
	DisplayMode					  modes[Q_MAX_DISPLAY_MODES];
	uint32_t					  modeCount = 0;
	bool						  multisampleSupported = false;
	bool						  depthTable[2][4] = {};
	bool						  formatTable[2][Q_FORMAT_ROWS][4] = {};
	gfx::D3DFORMAT				  backBufferFormat = gfx::D3DFMT_UNKNOWN;
	gfx::IDirect3DSurface9		 *frameBuffer = nullptr;
	gfx::IDirect3DSurface9		 *backBuffer = nullptr;
	gfx::IDirect3DSurface9		 *depthSurface = nullptr;
	gfx::IDirect3DSurface9		 *targetSurface = nullptr; // the texture surface in use as render target
	bool						  deviceLost = false;
	Q_Rasterizer::RestoreCallback restoreCallback = nullptr;
	int32_t						  restoreArgument = 0;
	Q_Color						  clearColor;
	float						  clearDepth = 1.0f;
	int32_t						  clearStencil = 0;
	int32_t						  lastError = -1;
	uint32_t					  triangleCount = 0;

	// render-state caches, indexed by the device state
	uint32_t						  renderStates[gfx::D3DRS_COUNT] = {};
	bool							  fogOn = false;
	bool							  rangeFogOn = false;
	Q_Color							  fogColor;
	uint32_t						  vertexFogMode = 0;
	uint32_t						  tableFogMode = 0;
	float							  fogStart = 0.0f;
	float							  fogEnd = 0.0f;
	Q_Color							  ambientColor;
	float							  ambientScale = 1.0f;
	uint32_t						  ambientPacked = 0;
	int32_t							  alphaReference = 0;
	float							  texturePan[16][2] = {};
	uint32_t						  stageTexCoordIndex[8] = { 0, 1, 2, 3, 4, 5, 6, 7 }; // the device's index of each stage
	int64_t							  currentFvf = -1;
	gfx::IDirect3DVertexDeclaration9 *currentDeclaration = nullptr;
	uint32_t						  vertexShaderSlot = 0;

	// transforms
	Q_Matrix		   world;
	Q_Matrix		   view;
	Q_Matrix		   projection;
	Q_Vector		   eye;
	Q_Vector		   target;
	Q_Vector		   up;
	Q_ProjectionParams projectionParams;
	float			   halfWidth = 0.0f;
	float			   halfHeight = 0.0f;
	Q_Viewport		   viewport;
	Q_Vector		   cameraRight;
	Q_Vector		   cameraForward;
	Q_Vector		   cameraUp;
	Q_Frustum		   frustum; // of the current view; rebuilt by the view and the perspective setters

	// buffer bindings
	Q_VertexBuffer *streams[16] = {};
	Q_IndexBuffer  *boundIndices = nullptr;
};

extern Q_RasterizerGlobals	   *g_Rasterizer; // never null: reset by Kill
extern Q_Rasterizer::PoolLimits g_RasterizerPoolLimits;

// Shows the report; internal code paths call it through this short name.
inline void RasterizerError( uint32_t code, gfx::HRESULT result ) {
	Q_Rasterizer::ReportError( code, result );
}

#endif
