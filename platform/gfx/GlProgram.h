#ifndef PLATFORM_GFX_GLPROGRAM_H
#define PLATFORM_GFX_GLPROGRAM_H

#include <map>

#include "platform/gfx/GlFunctions.h"

/*
===============================================================================

	GLSL programs generated from the fixed-function state and cached by their
	key. Inputs: location 0 the position (screen position with reciprocal w for
	pre-transformed vertices), location 1 the diffuse colour.

===============================================================================
*/

namespace gfx {

struct GlProgramKey {
	bool	 pretransformed = false;
	uint32_t alphaFunc = 0; // the alpha-test comparison, 0 when off

	bool operator<( const GlProgramKey &o ) const {
		return pretransformed != o.pretransformed ? pretransformed < o.pretransformed : alphaFunc < o.alphaFunc;
	}
};

struct GlProgram {
	GLuint name = 0;
	GLint  worldViewProjection = -1;
	GLint  targetSize = -1;
	GLint  halfPixel = -1;
	GLint  alphaReference = -1;
};

class GlProgramCache {
public:
	// The program of a key, built on first use; null when it does not compile.
	const GlProgram *Get( const GlFunctions &gl, const GlProgramKey &key );
	// Deletes every program (the context must be current).
	void			 Clear( const GlFunctions &gl );

private:
	std::map<GlProgramKey, GlProgram> programs;
};

} // namespace gfx

#endif
