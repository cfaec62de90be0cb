#ifndef PLATFORM_GFX_GLPROGRAM_H
#define PLATFORM_GFX_GLPROGRAM_H

#include <map>

#include "platform/gfx/GlFunctions.h"

/*
===============================================================================

	GLSL programs generated from the fixed-function state and cached by their
	key. Attribute locations are the vertex slots (VertexInput.h): 0 position
	(screen position with reciprocal w for pre-transformed vertices), 1
	diffuse, 2 specular, 3 normal, 4 point size, 5 to 12 texture sets 0 to 7.
	The key holds the switches that change the code; every value (matrices,
	material, lights, fog) is a uniform.

	Both vertex sides (fixed function or a vertex shader) and both fragment
	sides (texture stages or a pixel shader) meet in one set of varyings:
	vDiffuse, vSpecular, vFog, vDepth and vCoord[8]; a program links one
	vertex side with one fragment side. Shader text is GLSL written against
	these names (the preludes below): a vertex shader defines
	void ShaderMain() writing oPos, oD0, oD1, oFog and oT[8] from the inputs
	and vsc[256]; a pixel shader defines vec4 ShaderMain() from vDiffuse,
	vSpecular, vCoord, uSampler0..7 and psc[32]. Fog and the alpha test
	follow a pixel shader as they follow the stages.

===============================================================================
*/

namespace gfx {

const int GL_MAX_LIGHTS = 8;

// Where the fog factor comes from.
enum GlFogSource : uint8_t {
	FOG_OFF = 0,
	FOG_VERTEX = 1,	  // computed per vertex from the view-space depth or distance
	FOG_TABLE = 2,	  // computed per pixel from the view-space depth
	FOG_SPECULAR = 3, // the specular alpha of the vertex
};

const int GL_MAX_STAGES = 8;

// Kind of texture a stage samples.
enum GlStageTexture : uint8_t {
	STAGE_TEXTURE_NONE = 0, // none bound (or not uploadable): reads opaque black
	STAGE_TEXTURE_2D = 1,
	STAGE_TEXTURE_CUBE = 2,
};

// One texture stage as the generated code runs it; only bytes, so keys compare with memcmp.
struct GlStageKey {
	uint8_t colorOp;	 // D3DTEXTUREOP, 1..26
	uint8_t colorArg[3]; // arguments 0, 1, 2 (D3DTA select and modifiers)
	uint8_t alphaOp;	 // 0 or unknown: the current alpha passes
	uint8_t alphaArg[3];
	uint8_t result;		// D3DTA_CURRENT or D3DTA_TEMP
	uint8_t texture;	// GlStageTexture
	uint8_t coordIndex; // the vertex coordinate set, 0..7
	uint8_t coordGen;	// D3DTSS_TCI_* >> 16, 0 pass-through
	uint8_t coordCount; // components of the vertex set (1..4), 0 when absent
	uint8_t transform;	// D3DTTFF count (0 off), 0x80 when projected
};

struct GlProgramKey {
	uint64_t   vertexShader = 0; // serial of the vertex shader, 0 for the fixed-function vertex side
	uint64_t   pixelShader = 0;	 // serial of the pixel shader, 0 for the texture stages
	bool	   pretransformed = false;
	uint8_t	   alphaFunc = 0; // the alpha-test comparison, 0 when off
	bool	   lighting = false;
	uint8_t	   lightCount = 0;
	uint8_t	   lightTypes[GL_MAX_LIGHTS] = {}; // D3DLIGHTTYPE of each enabled light, in order
	// Effective colour sources (0 material, 1 vertex diffuse, 2 vertex specular) after COLORVERTEX and
	// the vertex's own colours were looked at.
	uint8_t	   diffuseSource = 0;
	uint8_t	   ambientSource = 0;
	uint8_t	   specularSource = 0;
	uint8_t	   emissiveSource = 0;
	bool	   localViewer = false;
	bool	   normalizeNormals = false;
	bool	   specularEnable = false;
	uint8_t	   fogSource = FOG_OFF;
	uint8_t	   fogMode = 0; // D3DFOGMODE of the vertex or table fog
	bool	   rangeFog = false;
	uint8_t	   stageCount = 0;			   // stages run before the cascade ends
	GlStageKey stages[GL_MAX_STAGES] = {}; // zero past stageCount

	bool operator<( const GlProgramKey &o ) const;
};

struct GlProgram {
	GLuint	 name = 0;
	GLint	 worldViewProjection = -1;
	GLint	 worldView = -1;
	GLint	 normalMatrix = -1;
	GLint	 targetSize = -1;
	GLint	 halfPixel = -1;
	GLint	 clipFlip = -1;
	GLint	 alphaReference = -1;
	GLint	 materialDiffuse = -1;
	GLint	 materialAmbient = -1;
	GLint	 materialSpecular = -1;
	GLint	 materialEmissive = -1;
	GLint	 materialPower = -1;
	GLint	 globalAmbient = -1;
	GLint	 lightDiffuse = -1;
	GLint	 lightSpecular = -1;
	GLint	 lightAmbient = -1;
	GLint	 lightPosition = -1;
	GLint	 lightDirection = -1;
	GLint	 lightAttenuation = -1;
	GLint	 lightSpot = -1;
	GLint	 fogColor = -1;
	GLint	 fogParams = -1;
	GLint	 textureFactor = -1;
	GLint	 stageConstant = -1;
	GLint	 bumpMatrix = -1;
	GLint	 bumpLuminance = -1;
	GLint	 textureMatrix[GL_MAX_STAGES] = { -1, -1, -1, -1, -1, -1, -1, -1 };
	GLint	 vertexConstants = -1;
	GLint	 pixelConstants = -1;
	uint64_t lightingVersion = 0;  // the backend's lighting values last sent to this program
	uint64_t constantsVersion = 0; // the device's shader constants last sent to this program

	// The per-draw values last sent to this program: a uniform is sent again only when it changed, since
	// the driver takes any change as a new set of constants to copy for the draws that follow.
	struct Sent {
		float	 worldViewProjection[16];
		float	 worldView[16];
		float	 normalMatrix[9];
		float	 targetSize[2];
		float	 halfPixel[2];
		float	 clipFlip;
		float	 alphaReference;
		float	 textureFactor[4];
		float	 stageConstant[GL_MAX_STAGES][4];
		float	 bumpMatrix[GL_MAX_STAGES][4];
		float	 bumpLuminance[GL_MAX_STAGES][2];
		float	 textureMatrix[GL_MAX_STAGES][16];
		uint32_t valid = 0; // a bit per value sent at least once
	} sent;
};

class ShaderResource;

class GlProgramCache {
public:
	// The program of a key, built on first use; null when it does not compile. The shaders are those
	// the key names (null for a fixed side).
	GlProgram *Get( const GlFunctions &gl, const GlProgramKey &key, const ShaderResource *vertexShader,
					const ShaderResource *pixelShader );
	// Drops the programs built with a shader (the context must be current).
	void	   ForgetShader( const GlFunctions &gl, uint64_t serial );
	// Deletes every program (the context must be current).
	void	   Clear( const GlFunctions &gl );

private:
	std::map<GlProgramKey, GlProgram> programs;
};

// Compiles one side of a shader with the defines of a plain key, to refuse a bad program at creation.
bool GlCheckShader( const GlFunctions &gl, const ShaderResource &shader );

} // namespace gfx

#endif
