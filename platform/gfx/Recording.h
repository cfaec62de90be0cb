#ifndef PLATFORM_GFX_RECORDING_H
#define PLATFORM_GFX_RECORDING_H

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/gfx/D3DTypes.h"

/*
===============================================================================

	The call record of a recording device.

	Every device call that changes state, draws or presents is appended as one
	Call with its first arguments. A test may make the next calls of an
	operation fail with a chosen result; a failing call is recorded and changes
	nothing.

===============================================================================
*/

namespace gfx {

enum CallOp {
	OP_RESET,
	OP_TESTCOOPERATIVELEVEL,
	OP_PRESENT,
	OP_BEGINSCENE,
	OP_ENDSCENE,
	OP_CLEAR,
	OP_GETRENDERTARGET,
	OP_GETBACKBUFFER,
	OP_GETDEPTHSTENCILSURFACE,
	OP_SETRENDERTARGET,
	OP_SETDEPTHSTENCILSURFACE,
	OP_CREATERENDERTARGET,
	OP_CREATEDEPTHSTENCILSURFACE,
	OP_CREATEOFFSCREENPLAINSURFACE,
	OP_GETRENDERTARGETDATA,
	OP_SETRENDERSTATE,
	OP_SETTRANSFORM,
	OP_SETVIEWPORT,
	OP_GETVIEWPORT,
	OP_SETGAMMARAMP,
	OP_CREATEVERTEXBUFFER,
	OP_CREATEINDEXBUFFER,
	OP_CREATEVERTEXDECLARATION,
	OP_CREATEADDITIONALSWAPCHAIN,
	OP_SWAPCHAINPRESENT,
	OP_SETSTREAMSOURCE,
	OP_SETINDICES,
	OP_SETFVF,
	OP_SETVERTEXDECLARATION,
	OP_SETVERTEXSHADER,
	OP_DRAWPRIMITIVE,
	OP_DRAWINDEXEDPRIMITIVE,
	OP_LOCK,
	OP_UNLOCK,
	OP_RELEASE,
	OP_SETMATERIAL,
	OP_SETLIGHT,
	OP_LIGHTENABLE,
	OP_CREATETEXTURE,
	OP_CREATECUBETEXTURE,
	OP_LOCKRECT,
	OP_UNLOCKRECT,
	OP_UPDATETEXTURE,
	OP_SETTEXTURE,
	OP_SETTEXTURESTAGESTATE,
	OP_SETSAMPLERSTATE,
	OP_CREATEVERTEXSHADER,		 // version
	OP_CREATEPIXELSHADER,		 // version
	OP_SETPIXELSHADER,			 // 1 for a shader, 0 for none
	OP_SETVERTEXSHADERCONSTANTF, // first register, count, bits of the first float
	OP_SETPIXELSHADERCONSTANTF,	 // first register, count, bits of the first float
	OP_COUNT
};

struct Call {
	CallOp	 op;
	uint32_t args[4];
};

class Recorder {
public:
	// Every call so far, in order.
	const std::vector<Call> &GetCalls() const { return calls; }
	void					 Clear();
	// The number of recorded calls of an operation whose first argument is arg0 (any when arg0 is ~0).
	size_t					 Count( CallOp op, uint32_t arg0 = ~0u ) const;
	// The calls of one operation, in order.
	std::vector<Call>		 Filter( CallOp op ) const;
	// The next count calls of the operation fail with the result, after skip calls that pass.
	void					 FailNext( CallOp op, HRESULT result, uint32_t count = 1, uint32_t skip = 0 );

	// Appends a call; returns the injected failure, or D3D_OK. Safe from the loader thread too.
	HRESULT Record( CallOp op, uint32_t a, uint32_t b, uint32_t c, uint32_t d );

private:
	mutable std::mutex lock;
	std::vector<Call>  calls;
	HRESULT			   failResult[OP_COUNT] = {};
	uint32_t		   failCount[OP_COUNT] = {};
	uint32_t		   failSkip[OP_COUNT] = {};
};

} // namespace gfx

#endif
