/*
 * Builds GLSL programs on demand from a key that describes the render state, and keeps them in a
 * cache. The key becomes a block of defines plus generated functions for lights, texture
 * coordinates and texture stages, which are spliced into fixed vertex and fragment bodies; a side
 * with its own shader text uses that text between a prelude and a closing main instead.
 * GlProgramCache::Get looks the key up, and on a miss compiles, links and stores the uniform
 * locations. Both sides must agree on the names and types of the varyings, whichever way each was
 * made. A context must be current for each call that takes a GlFunctions.
 */
#include "platform/gfx/GlProgram.h"

#include "platform/gfx/Resources.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

// The vertex attributes of every program, fixed-function or shader: one set of locations for both.
#define VERTEX_INPUTS                            \
	"layout(location = 0) in vec4 inPosition;\n" \
	"layout(location = 1) in vec4 inDiffuse;\n"  \
	"layout(location = 2) in vec4 inSpecular;\n" \
	"layout(location = 3) in vec3 inNormal;\n"   \
	"layout(location = 5) in vec4 inCoord0;\n"   \
	"layout(location = 6) in vec4 inCoord1;\n"   \
	"layout(location = 7) in vec4 inCoord2;\n"   \
	"layout(location = 8) in vec4 inCoord3;\n"   \
	"layout(location = 9) in vec4 inCoord4;\n"   \
	"layout(location = 10) in vec4 inCoord5;\n"  \
	"layout(location = 11) in vec4 inCoord6;\n"  \
	"layout(location = 12) in vec4 inCoord7;\n"

namespace gfx {

namespace {

// ApplyLights and TexCoords are called here but defined by generated text, which Get inserts
// before main. Depth goes from 0..w to GL's -w..w through 2z - w: with w = 4, z = 0 gives -4 and z
// = 4 gives 4. A pretransformed position carries 1/w in its fourth component; multiplying by w
// keeps interpolation perspective-correct while the divide restores the screen position. On a 640
// wide target, x = 319.5 lands on 0. viewPosition exists only in the untransformed branch, so a
// pretransformed key must have lighting off and a fogSource other than 1.
const char *VERTEX_BODY =
	VERTEX_INPUTS
	"uniform mat4 uTextureMatrix[8];\n"
	"out vec4 vCoord[8];\n"
	"uniform mat4 uWorldViewProjection;\n"
	"uniform mat4 uWorldView;\n"
	"uniform mat3 uNormalMatrix;\n"
	"uniform vec2 uTargetSize;\n"
	"uniform vec2 uHalfPixel;\n"
	"uniform float uClipFlip;\n" // -1 for texture targets, whose rows run top to bottom
	"uniform vec4 uMaterialDiffuse;\n"
	"uniform vec4 uMaterialAmbient;\n"
	"uniform vec4 uMaterialSpecular;\n"
	"uniform vec4 uMaterialEmissive;\n"
	"uniform float uMaterialPower;\n"
	"uniform vec4 uGlobalAmbient;\n"
	"uniform vec4 uLightDiffuse[8];\n"
	"uniform vec4 uLightSpecular[8];\n"
	"uniform vec4 uLightAmbient[8];\n"
	"uniform vec3 uLightPosition[8];\n"	   // view space
	"uniform vec3 uLightDirection[8];\n"   // view space, normalised, the way the light shines
	"uniform vec4 uLightAttenuation[8];\n" // a0, a1, a2, range
	"uniform vec3 uLightSpot[8];\n"		   // cos( theta / 2 ), cos( phi / 2 ), falloff
	"uniform vec4 uFogParams;\n"		   // start, end, density
	"out vec4 vDiffuse;\n"
	"out vec4 vSpecular;\n"
	"out float vFog;\n"
	"out float vDepth;\n"
	"#if FOG_SOURCE == 1\n"
	"float FogFactor( float d ) {\n"
	"#if FOG_MODE == 3\n"
	"	float span = uFogParams.y - uFogParams.x;\n"
	"	return span != 0.0 ? clamp( ( uFogParams.y - d ) / span, 0.0, 1.0 ) : ( d < uFogParams.x ? 1.0 : 0.0 );\n"
	"#elif FOG_MODE == 1\n"
	"	return clamp( exp( -d * uFogParams.z ), 0.0, 1.0 );\n"
	"#elif FOG_MODE == 2\n"
	"	float e = d * uFogParams.z;\n"
	"	return clamp( exp( -e * e ), 0.0, 1.0 );\n"
	"#else\n"
	"	return 1.0;\n"
	"#endif\n"
	"}\n"
	"#endif\n"
	"#if LIGHTING\n"
	"vec3 gN;\n"
	"vec3 gP;\n"
	"vec3 gV;\n"
	"vec3 gAmbient;\n"
	"vec3 gDiffuse;\n"
	"vec3 gSpecular;\n"
	// one light's share, L the unit vector to the light
	"void Contribute( int i, vec3 L, float scale ) {\n"
	"	gAmbient += uLightAmbient[i].rgb * scale;\n"
	"	gDiffuse += uLightDiffuse[i].rgb * ( max( dot( gN, L ), 0.0 ) * scale );\n"
	"	float nh = dot( gN, normalize( L + gV ) );\n"
	"	if ( nh > 0.0 ) {\n"
	"		gSpecular += uLightSpecular[i].rgb * ( pow( nh, uMaterialPower ) * scale );\n"
	"	}\n"
	"}\n"
	"void Directional( int i ) {\n"
	"	Contribute( i, -uLightDirection[i], 1.0 );\n"
	"}\n"
	"float Attenuation( int i, float d ) {\n"
	"	vec4 a = uLightAttenuation[i];\n"
	"	float k = a.x + a.y * d + a.z * d * d;\n"
	"	return d > a.w ? 0.0 : k > 0.0 ? 1.0 / k : 1.0;\n"
	"}\n"
	"void Point( int i ) {\n"
	"	vec3 toLight = uLightPosition[i] - gP;\n"
	"	float d = length( toLight );\n"
	"	float att = Attenuation( i, d );\n"
	"	if ( att > 0.0 ) {\n"
	"		Contribute( i, d > 0.0 ? toLight / d : vec3( 0.0 ), att );\n"
	"	}\n"
	"}\n"
	"void Spot( int i ) {\n"
	"	vec3 toLight = uLightPosition[i] - gP;\n"
	"	float d = length( toLight );\n"
	"	vec3 L = d > 0.0 ? toLight / d : vec3( 0.0 );\n"
	"	float rho = dot( -L, uLightDirection[i] );\n"
	"	vec3 s = uLightSpot[i];\n"
	"	float spot = rho > s.x ? 1.0 : rho <= s.y ? 0.0 : pow( ( rho - s.y ) / ( s.x - s.y ), s.z );\n"
	"	float att = Attenuation( i, d ) * spot;\n"
	"	if ( att > 0.0 ) {\n"
	"		Contribute( i, L, att );\n"
	"	}\n"
	"}\n"
	"vec4 Source( int s, vec4 material ) {\n"
	"	return s == 1 ? inDiffuse : s == 2 ? inSpecular : material;\n"
	"}\n"
	"#endif\n"
	"void main() {\n"
	"#if PRETRANSFORMED\n"
	"	float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
	"	vec2 ndc = vec2( ( inPosition.x + 0.5 ) / uTargetSize.x * 2.0 - 1.0,\n"
	"					 1.0 - ( inPosition.y + 0.5 ) / uTargetSize.y * 2.0 );\n"
	"	gl_Position = vec4( ndc, inPosition.z * 2.0 - 1.0, 1.0 ) * w;\n"
	"	vDepth = w;\n"
	"#else\n"
	"	vec4 p = uWorldViewProjection * vec4( inPosition.xyz, 1.0 );\n"
	"	p.xy += uHalfPixel * p.w;\n"
	"	gl_Position = vec4( p.x, p.y, 2.0 * p.z - p.w, p.w );\n"
	"	vec3 viewPosition = ( uWorldView * vec4( inPosition.xyz, 1.0 ) ).xyz;\n"
	"	vDepth = viewPosition.z;\n"
	"#endif\n"
	"	gl_Position.y *= uClipFlip;\n"
	"#if LIGHTING\n"
	"	gP = viewPosition;\n"
	"	gN = uNormalMatrix * inNormal;\n"
	"#if NORMALIZE_NORMALS\n"
	"	if ( dot( gN, gN ) > 0.0 ) gN = normalize( gN );\n"
	"#endif\n"
	"#if LOCAL_VIEWER\n"
	"	gV = dot( gP, gP ) > 0.0 ? normalize( -gP ) : vec3( 0.0, 0.0, -1.0 );\n"
	"#else\n"
	"	gV = vec3( 0.0, 0.0, -1.0 );\n"
	"#endif\n"
	"	gAmbient = vec3( 0.0 );\n"
	"	gDiffuse = vec3( 0.0 );\n"
	"	gSpecular = vec3( 0.0 );\n"
	"	ApplyLights();\n"
	"	vec4 cd = Source( DIFFUSE_SOURCE, uMaterialDiffuse );\n"
	"	vec4 ca = Source( AMBIENT_SOURCE, uMaterialAmbient );\n"
	"	vec4 cs = Source( SPECULAR_SOURCE, uMaterialSpecular );\n"
	"	vec4 ce = Source( EMISSIVE_SOURCE, uMaterialEmissive );\n"
	"	vDiffuse = vec4( clamp( ce.rgb + ca.rgb * ( uGlobalAmbient.rgb + gAmbient ) + cd.rgb * gDiffuse, 0.0, 1.0 ),\n"
	"					 clamp( cd.a, 0.0, 1.0 ) );\n"
	"	vSpecular = vec4( clamp( cs.rgb * gSpecular, 0.0, 1.0 ), inSpecular.a );\n"
	"#else\n"
	"	vDiffuse = inDiffuse;\n"
	"	vSpecular = inSpecular;\n"
	"#endif\n"
	"#if FOG_SOURCE == 1\n"
	"#if RANGE_FOG\n"
	"	vFog = FogFactor( length( viewPosition ) );\n"
	"#else\n"
	"	vFog = FogFactor( viewPosition.z );\n"
	"#endif\n"
	"#elif FOG_SOURCE == 3\n"
	"	vFog = clamp( inSpecular.a, 0.0, 1.0 );\n"
	"#else\n"
	"	vFog = 1.0;\n"
	"#endif\n"
	"#if PRETRANSFORMED\n"
	"	TexCoords( vec3( 0.0 ), vec3( 0.0 ) );\n"
	"#else\n"
	"	TexCoords( viewPosition, uNormalMatrix * inNormal );\n"
	"#endif\n"
	"}\n";

// Stages is generated by StageFunction, or its call is replaced by ShaderMain for a pixel shader,
// so the text of that call line must stay as it is. Specular is added before fog, and fog changes
// only rgb, so the alpha test sees the alpha the stages produced. The test compares whole steps of
// 0..255, which means uAlphaReference has to be given on that scale: alpha 0.5 becomes floor(
// 128.0 ) = 128, which passes function 7 against a reference of 128 but fails function 5.
const char *FRAGMENT_BODY =
	"in vec4 vDiffuse;\n"
	"in vec4 vSpecular;\n"
	"in float vFog;\n"
	"in float vDepth;\n"
	"in vec4 vCoord[8];\n"
	"out vec4 outColor;\n"
	"uniform float uAlphaReference;\n"
	"uniform vec4 uTextureFactor;\n"
	"uniform vec4 uStageConstant[8];\n"
	"uniform vec4 uBumpMatrix[8];\n"	// 00, 01, 10, 11
	"uniform vec2 uBumpLuminance[8];\n" // scale, offset

	"uniform vec4 uFogColor;\n"
	"uniform vec4 uFogParams;\n"
	"#if FOG_SOURCE == 2\n"
	"float TableFog( float d ) {\n"
	"#if FOG_MODE == 3\n"
	"	float span = uFogParams.y - uFogParams.x;\n"
	"	return span != 0.0 ? clamp( ( uFogParams.y - d ) / span, 0.0, 1.0 ) : ( d < uFogParams.x ? 1.0 : 0.0 );\n"
	"#elif FOG_MODE == 1\n"
	"	return clamp( exp( -d * uFogParams.z ), 0.0, 1.0 );\n"
	"#else\n"
	"	float e = d * uFogParams.z;\n"
	"	return clamp( exp( -e * e ), 0.0, 1.0 );\n"
	"#endif\n"
	"}\n"
	"#endif\n"
	"void main() {\n"
	"	vec4 c = Stages();\n"
	"#if SPECULAR_ENABLE\n"
	"	c.rgb = min( c.rgb + vSpecular.rgb, vec3( 1.0 ) );\n"
	"#endif\n"
	"#if FOG_SOURCE == 2\n"
	"	c.rgb = mix( uFogColor.rgb, c.rgb, TableFog( vDepth ) );\n"
	"#elif FOG_SOURCE\n"
	"	c.rgb = mix( uFogColor.rgb, c.rgb, vFog );\n"
	"#endif\n"
	"#if ALPHA_FUNC\n"
	"	float a = floor( c.a * 255.0 + 0.5 );\n"
	"	float r = uAlphaReference;\n"
	"	bool pass = true;\n"
	"#if ALPHA_FUNC == 1\n"
	"	pass = false;\n"
	"#elif ALPHA_FUNC == 2\n"
	"	pass = a < r;\n"
	"#elif ALPHA_FUNC == 3\n"
	"	pass = a == r;\n"
	"#elif ALPHA_FUNC == 4\n"
	"	pass = a <= r;\n"
	"#elif ALPHA_FUNC == 5\n"
	"	pass = a > r;\n"
	"#elif ALPHA_FUNC == 6\n"
	"	pass = a != r;\n"
	"#elif ALPHA_FUNC == 7\n"
	"	pass = a >= r;\n"
	"#endif\n"
	"	if ( !pass ) discard;\n"
	"#endif\n"
	"	outColor = c;\n"
	"}\n";

// Returns a shader object that the caller must delete, or 0 after printing the log to stderr. Get
// and GlCheckShader both rely on 0 meaning failure.
GLuint Compile( const GlFunctions &gl, GLenum type, const std::string &source ) {
	GLuint		shader = gl.CreateShader( type );
	const char *text = source.c_str();
	// A null length array tells GL that the string is null-terminated. GL copies the text during
	// this call, so the source may go away afterwards.
	gl.ShaderSource( shader, 1, &text, nullptr );
	gl.CompileShader( shader );
	GLint ok = 0;
	gl.GetShaderiv( shader, GL_COMPILE_STATUS, &ok );
	if ( !ok ) {
		// The buffer starts zeroed and the last byte is kept out of the size passed to GL, so the
		// text is terminated even if the driver writes nothing. Longer logs are cut off.
		char log[1024] = {};
		gl.GetShaderInfoLog( shader, sizeof( log ) - 1, nullptr, log );
		std::fprintf( stderr, "gfx: shader compile failed: %s\n", log );
		gl.DeleteShader( shader );
		return 0;
	}
	return shader;
}

// Appends a single line such as "#define FOG_MODE 3". The newline matters, because a preprocessor
// directive in GLSL ends with its line.
void Define( std::string &out, const char *name, int value ) {
	out += "#define ";
	out += name;
	out += ' ';
	out += std::to_string( value );
	out += '\n';
}

// The defines of a key, and the light calls of the enabled lights in order.
std::string Header( const GlProgramKey &key ) {
	// The #version directive has to come before everything else in the source except comments and
	// white space, so this header must be the first piece in each concatenation.
	std::string h = "#version 330 core\n";
	Define( h, "PRETRANSFORMED", key.pretransformed ? 1 : 0 );
	// Values from 8 up become 0, which compiles the whole alpha test out, so fragments are never
	// discarded by it. Values 1 to 7 pick one comparison, for example 5 for a > r.
	Define( h, "ALPHA_FUNC", key.alphaFunc >= 8 ? 0 : key.alphaFunc );
	Define( h, "LIGHTING", key.lighting ? 1 : 0 );
	// The four source values are read by the GLSL function Source: 1 takes the vertex diffuse
	// colour, 2 the vertex specular colour, and other values the material uniform.
	Define( h, "DIFFUSE_SOURCE", key.diffuseSource );
	Define( h, "AMBIENT_SOURCE", key.ambientSource );
	Define( h, "SPECULAR_SOURCE", key.specularSource );
	Define( h, "EMISSIVE_SOURCE", key.emissiveSource );
	Define( h, "LOCAL_VIEWER", key.localViewer ? 1 : 0 );
	Define( h, "NORMALIZE_NORMALS", key.normalizeNormals ? 1 : 0 );
	Define( h, "SPECULAR_ENABLE", key.specularEnable ? 1 : 0 );
	// Source 1 computes fog per vertex from the view position, 2 per pixel from vDepth, and 3
	// takes the factor from the vertex specular alpha; 0 leaves the colour unfogged. With a vertex
	// shader, vFog comes from oFog instead, for 1 and 3 alike.
	Define( h, "FOG_SOURCE", key.fogSource );
	// Mode 3 is linear, 1 exponential and 2 exponential squared. A factor of 1 means no fog: with
	// start 10 and end 50, linear fog at distance 20 gives ( 50 - 20 ) / 40 = 0.75, so three
	// quarters of the surface colour remain. Equal start and end switch abruptly at start instead
	// of dividing by zero.
	Define( h, "FOG_MODE", key.fogMode );
	Define( h, "RANGE_FOG", key.rangeFog ? 1 : 0 );
	return h;
}

// Emits the GLSL function ApplyLights with one direct call per light, so the shader needs no loop
// or type test at run time. With lightCount 2 and types 3 and 1 the body is Directional( 0 );
// Point( 1 );.
std::string LightCalls( const GlProgramKey &key ) {
	std::string s = "void ApplyLights() {\n";
	// The index is also the slot in the uLight arrays, so the enabled lights must be packed from
	// slot 0 upward in the same order in which their uniforms are uploaded.
	for ( int i = 0; i < key.lightCount && i < GL_MAX_LIGHTS; i++ ) {
		const char *call = key.lightTypes[i] == 3 ? "Directional" : key.lightTypes[i] == 2 ? "Spot" :
																							 "Point";
		s += "\t";
		s += call;
		s += "( " + std::to_string( i ) + " );\n";
	}
	return s + "}\n";
}


// The argument of a stage as GLSL: the register, then alpha replicate and complement; an unknown register
// reads the current colour.
std::string Argument( uint8_t arg, int s ) {
	std::string v;
	// The low four bits choose the register. The names are locals of the generated Stages
	// function, except for the varyings and uniforms, so the result only makes sense inside the
	// block of stage s, where its t variable is declared.
	switch ( arg & 0x0F ) {
		case 0: v = "vDiffuse"; break;
		case 2: v = "t" + std::to_string( s ); break;
		case 3: v = "uTextureFactor"; break;
		case 4: v = "vSpecular"; break;
		case 5: v = "temp"; break;
		case 6: v = "uStageConstant[" + std::to_string( s ) + "]"; break;
		default: v = "cur"; break;
	}
	// Alpha replication has to wrap the register before the complement does. For stage 1, argument
	// 0x32 gives t1, then vec4( t1.a ), then ( vec4( 1.0 ) - vec4( t1.a ) ).
	if ( arg & 0x20 ) {
		v = "vec4( " + v + ".a )";
	}
	if ( arg & 0x10 ) {
		v = "( vec4( 1.0 ) - " + v + " )";
	}
	return v;
}

// One operation on the arguments a0, a1, a2 (vec4), with t the stage's texture, as a vec4 expression; empty
// for an unknown operation. PREMODULATE multiplies by the next stage's texture when there is one.
std::string Operation( uint8_t op, const GlProgramKey &key, int s ) {
	// The expression is not clamped here; StageFunction puts it in parentheses, takes .rgb or .a
	// and clamps. Both the colour and the alpha pass use the same strings, with a0, a1 and a2
	// reloaded in between.
	const std::string t = "t" + std::to_string( s );
	switch ( op ) {
		case 2: return "a1";
		case 3: return "a2";
		case 4: return "a1 * a2";
		case 5: return "a1 * a2 * 2.0";
		case 6: return "a1 * a2 * 4.0";
		case 7: return "a1 + a2";
		// The 0.5 bias lets a2 both raise and lower a1: with a1 = 0.75, an a2 of 0.5 leaves 0.75
		// and an a2 of 0.25 gives 0.5.
		case 8: return "a1 + a2 - 0.5";
		case 9: return "( a1 + a2 - 0.5 ) * 2.0";
		case 10: return "a1 - a2";
		case 11: return "a1 + a2 - a1 * a2";
		// mix( a2, a1, f ) is a1 * f + a2 * ( 1 - f ), so the first argument wins as the factor
		// nears 1. The blends below differ only in where the factor comes from.
		case 12: return "mix( a2, a1, vDiffuse.a )";
		case 13: return "mix( a2, a1, " + t + ".a )";
		case 14: return "mix( a2, a1, uTextureFactor.a )";
		case 15: return "a1 + a2 * ( 1.0 - " + t + ".a )";
		case 16: return "mix( a2, a1, cur.a )";
		case 17:
			// The bound comes first, so the stage array is not read past the active stages. The
			// next stage's sampler can be used this early because StageFunction declares the
			// samplers ahead of the function body.
			if ( s + 1 < key.stageCount && key.stages[s + 1].texture != STAGE_TEXTURE_NONE ) {
				const std::string n = std::to_string( s + 1 );
				const char		 *swizzle = key.stages[s + 1].texture == STAGE_TEXTURE_CUBE ? ".xyz" : ".xy";
				return "a1 * texture( uSampler" + n + ", vCoord[" + n + "]" + swizzle + " )";
			}
			return "a1";
		case 18: return "vec4( a1.rgb + a1.a * a2.rgb, a1.a )";
		case 19: return "vec4( a1.rgb * a2.rgb + a1.a, a1.a )";
		case 20: return "vec4( ( 1.0 - a1.a ) * a2.rgb + a1.rgb, a1.a )";
		case 21: return "vec4( ( 1.0 - a1.rgb ) * a2.rgb + a1.a, a1.a )";
		case 22:
		case 23: return "cur"; // the bump map only moves the next stage's coordinates
		// Vectors are stored as colours around 0.5, and the factor 4 undoes the halving of both.
		// Two texels of ( 0.5, 0.5, 1.0 ) give 4 * 0.25 = 1, the full result for parallel vectors.
		case 24: return "vec4( clamp( 4.0 * dot( a1.rgb - 0.5, a2.rgb - 0.5 ), 0.0, 1.0 ) )";
		case 25: return "a0 + a1 * a2";
		case 26: return "mix( a2, a1, a0 )";
		default: return "";
	}
}

// The vertex side: each stage's coordinates from its set or generated in view space, through its transform.
std::string TexCoordFunction( const GlProgramKey &key ) {
	// P is the view-space position and N the normal; the body passes zero vectors for
	// pretransformed vertices. The length tests keep normalize away from a zero vector, whose
	// result would be undefined, and in that case R ends up as ( 0, 0, 1 ).
	std::string f = "void TexCoords( vec3 P, vec3 N ) {\n";
	f += "	vec3 E = dot( P, P ) > 0.0 ? normalize( P ) : vec3( 0.0, 0.0, 1.0 );\n";
	f += "	vec3 n = dot( N, N ) > 0.0 ? normalize( N ) : N;\n";
	f += "	vec3 R = E - 2.0 * dot( n, E ) * n;\n";
	for ( int s = 0; s < key.stageCount; s++ ) {
		const GlStageKey &st = key.stages[s];
		const std::string out = "vCoord[" + std::to_string( s ) + "]";
		// The set number is pasted into an attribute name, and only inCoord0 to inCoord7 are
		// declared, so the index must stay in 0 to 7 wherever a set is read.
		const std::string in = "inCoord" + std::to_string( st.coordIndex );
		switch ( st.coordGen ) {
			case 1: f += "	" + out + " = vec4( N, 1.0 );\n"; break;
			case 2: f += "	" + out + " = vec4( P, 1.0 );\n"; break;
			case 3: f += "	" + out + " = vec4( R, 1.0 );\n"; break;
			case 4:
				// Sphere mapping: R = ( 0, 0, -1 ) gives m = 2 * sqrt( 4 ) = 4 and the centre (
				// 0.5, 0.5 ). R = ( 0, 0, 1 ) gives m = 0, so the guard returns the centre rather
				// than dividing by zero. The braces let several stages declare their own m.
				f += "	{ float m = 2.0 * sqrt( R.x * R.x + R.y * R.y + ( R.z - 1.0 ) * ( R.z - 1.0 ) );\n";
				f += "	  " + out + " = m > 0.0 ? vec4( R.x / m + 0.5, -R.y / m + 0.5, 1.0, 0.0 ) : vec4( 0.5, 0.5, 1.0, 0.0 ); }\n";
				break;
			default:
				// a set of n components reads 1 after its last one and 0 beyond
				switch ( st.coordCount ) {
					// The 1 after the last component lets a matrix translate the set: ( 0.25, 0.5
					// ) becomes ( 0.25, 0.5, 1, 0 ), so the third matrix column is added as an
					// offset.
					case 1: f += "	" + out + " = vec4( " + in + ".x, 1.0, 0.0, 0.0 );\n"; break;
					case 2: f += "	" + out + " = vec4( " + in + ".xy, 1.0, 0.0 );\n"; break;
					case 3: f += "	" + out + " = vec4( " + in + ".xyz, 1.0 );\n"; break;
					case 4: f += "	" + out + " = " + in + ";\n"; break;
					default: f += "	" + out + " = vec4( 0.0, 0.0, 1.0, 0.0 );\n"; break;
				}
				break;
		}
		// The low three bits hold the number of components the transform yields, with 0 leaving
		// the coordinates untouched, and bit 0x80 asks for a projective divide.
		const int count = st.transform & 0x07;
		if ( count ) {
			f += "	" + out + " = uTextureMatrix[" + std::to_string( s ) + "] * " + out + ";\n";
			// The divisor is the last counted component: 0x83 has count 3 and divides by z. The
			// divide comes after the matrix, and a zero divisor leaves the vector as it is. One
			// component has nothing left to divide, hence the lower limit of 2.
			if ( ( st.transform & 0x80 ) && count >= 2 ) {
				const char *w = count == 2 ? "y" : count == 3 ? "z" :
																"w";
				f += "	if ( " + out + "." + w + " != 0.0 ) " + out + " /= " + out + "." + w + ";\n";
			}
		}
	}
	return f + "}\n";
}

// The fragment side: the samplers and the cascade of stages from the diffuse colour (temp starts at 0).
std::string StageFunction( const GlProgramKey &key ) {
	// The samplers are written first because GLSL does not allow uniforms to be declared inside a
	// function. With no active stage the function simply returns vDiffuse.
	std::string f;
	for ( int s = 0; s < key.stageCount; s++ ) {
		if ( key.stages[s].texture != STAGE_TEXTURE_NONE ) {
			f += key.stages[s].texture == STAGE_TEXTURE_CUBE ? "uniform samplerCube" : "uniform sampler2D";
			f += " uSampler" + std::to_string( s ) + ";\n";
		}
	}
	f += "vec4 Stages() {\n";
	f += "	vec4 cur = vDiffuse;\n";
	f += "	vec4 temp = vec4( 0.0 );\n";
	f += "	vec2 bump = vec2( 0.0 );\n";
	f += "	float luminance = 1.0;\n";
	for ( int s = 0; s < key.stageCount; s++ ) {
		const GlStageKey &st = key.stages[s];
		const std::string n = std::to_string( s );
		// Each stage gets its own block, so a0, a1, a2, rgb and r can be declared again, while
		// cur, temp, bump and luminance live outside and carry results from stage to stage.
		f += "	{\n";
		const std::string coord = "vCoord[" + n + "]";
		if ( st.texture == STAGE_TEXTURE_CUBE ) {
			f += "	vec4 t" + n + " = texture( uSampler" + n + ", " + coord + ".xyz );\n";
		} else if ( st.texture == STAGE_TEXTURE_2D ) {
			f += "	vec4 t" + n + " = texture( uSampler" + n + ", " + coord + ".xy + bump );\n";
		} else {
			// A stage without a texture still declares its t variable, as opaque black, so
			// arguments and operations that name it keep compiling.
			f += "	vec4 t" + n + " = vec4( 0.0, 0.0, 0.0, 1.0 );\n";
		}
		// The offset and luminance left by the previous stage are used up here and then reset, so
		// a bump stage affects only the stage right after it. The reset has to come before this
		// stage writes its own values further down.
		f += "	t" + n + ".rgb *= luminance;\n";
		f += "	bump = vec2( 0.0 );\n";
		f += "	luminance = 1.0;\n";
		// colour
		f += "	vec4 a0 = " + Argument( st.colorArg[0], s ) + ";\n";
		f += "	vec4 a1 = " + Argument( st.colorArg[1], s ) + ";\n";
		f += "	vec4 a2 = " + Argument( st.colorArg[2], s ) + ";\n";
		// Clamping at each stage keeps an overshoot from reaching the next one: 1.0 * 0.75 * 2.0 =
		// 1.5 is passed on as 1.0.
		f += "	vec3 rgb = clamp( ( " + Operation( st.colorOp, key, s ) + " ).rgb, 0.0, 1.0 );\n";
		// alpha; DOTPRODUCT3 puts its result in every channel
		std::string alpha = "cur.a";
		if ( st.colorOp == 24 ) {
			alpha = "rgb.r";
		} else if ( !Operation( st.alphaOp, key, s ).empty() && st.alphaOp != 22 && st.alphaOp != 23 ) {
			// The variables can be reused for alpha because rgb has already been computed. An
			// alpha operation that Operation does not know keeps cur.a from the earlier stages.
			f += "	a0 = " + Argument( st.alphaArg[0], s ) + ";\n";
			f += "	a1 = " + Argument( st.alphaArg[1], s ) + ";\n";
			f += "	a2 = " + Argument( st.alphaArg[2], s ) + ";\n";
			alpha = "clamp( ( " + Operation( st.alphaOp, key, s ) + " ).a, 0.0, 1.0 )";
		}
		f += "	vec4 r = vec4( rgb, " + alpha + " );\n";
		if ( st.colorOp == 22 || st.colorOp == 23 ) {
			// The texel's r and g go through a 2x2 matrix stored as 00, 01, 10, 11. With ( 0.1, 0,
			// 0, 0.2 ), a texel of r = 0.5 and g = 1 moves the next lookup by ( 0.05, 0.2 ).
			f += "	bump = vec2( uBumpMatrix[" + n + "].x * t" + n + ".r + uBumpMatrix[" + n + "].z * t" + n + ".g,\n";
			f += "				 uBumpMatrix[" + n + "].y * t" + n + ".r + uBumpMatrix[" + n + "].w * t" + n + ".g );\n";
			if ( st.colorOp == 23 ) {
				f += "	luminance = clamp( t" + n + ".b * uBumpLuminance[" + n + "].x + uBumpLuminance[" + n +
					 "].y, 0.0, 1.0 );\n";
			}
		}
		// A stage that writes temp leaves cur for the next stage as it was. Only cur is returned,
		// so a value in temp counts only if a later stage reads it.
		f += st.result == 5 ? "	temp = r;\n" : "	cur = r;\n";
		f += "	}\n";
	}
	return f + "	return cur;\n}\n";
}

} // namespace

// The vertex side of a vertex shader: the inputs, the constants and the outputs the text writes; main runs
// the text and hands the outputs on with the half-pixel offset and the depth range of the fixed side.
const char *VERTEX_SHADER_PRELUDE =
	VERTEX_INPUTS
	"uniform vec4 vsc[256];\n"
	"uniform vec2 uHalfPixel;\n"
	"uniform float uClipFlip;\n"
	"out vec4 vDiffuse;\n"
	"out vec4 vSpecular;\n"
	"out float vFog;\n"
	"out float vDepth;\n"
	"out vec4 vCoord[8];\n"
	"vec4 oPos = vec4( 0.0, 0.0, 0.0, 1.0 );\n"
	"vec4 oD0 = vec4( 1.0 );\n"
	"vec4 oD1 = vec4( 0.0 );\n"
	"float oFog = 1.0;\n"
	"vec4 oT[8] = vec4[8]( vec4( 0.0, 0.0, 0.0, 1.0 ), vec4( 0.0, 0.0, 0.0, 1.0 ), vec4( 0.0, 0.0, 0.0, 1.0 ),\n"
	"	vec4( 0.0, 0.0, 0.0, 1.0 ), vec4( 0.0, 0.0, 0.0, 1.0 ), vec4( 0.0, 0.0, 0.0, 1.0 ),\n"
	"	vec4( 0.0, 0.0, 0.0, 1.0 ), vec4( 0.0, 0.0, 0.0, 1.0 ) );\n"
	"#line 1\n";

// The shader text must define ShaderMain, which takes no arguments and writes the o variables of
// the prelude. COORDS is a placeholder that VertexShaderSource replaces before compiling. The
// depth and half-pixel steps mirror the untransformed branch of the fixed body, so geometry drawn
// both ways lines up.
const char *VERTEX_SHADER_MAIN =
	"\nvoid main() {\n"
	"	ShaderMain();\n"
	"	vec4 p = oPos;\n"
	"	p.xy += uHalfPixel * p.w;\n"
	"	gl_Position = vec4( p.x, p.y * uClipFlip, 2.0 * p.z - p.w, p.w );\n"
	"	vDepth = p.w;\n"
	"	vDiffuse = clamp( oD0, 0.0, 1.0 );\n"
	"	vSpecular = clamp( oD1, 0.0, 1.0 );\n"
	"	vFog = clamp( oFog, 0.0, 1.0 );\n"
	"	COORDS\n"
	"}\n";

// The fragment side of a pixel shader: the varyings, the constants and samplers; the colour it returns
// goes through fog and the alpha test of the fragment body.
const char *PIXEL_SHADER_PRELUDE =
	"in vec4 vDiffuse;\n"
	"in vec4 vSpecular;\n"
	"in float vFog;\n"
	"in float vDepth;\n"
	"in vec4 vCoord[8];\n"
	"uniform vec4 psc[32];\n"
	"uniform sampler2D uSampler0;\n"
	"uniform sampler2D uSampler1;\n"
	"uniform sampler2D uSampler2;\n"
	"uniform sampler2D uSampler3;\n"
	"uniform sampler2D uSampler4;\n"
	"uniform sampler2D uSampler5;\n"
	"uniform sampler2D uSampler6;\n"
	"uniform sampler2D uSampler7;\n"
	"#line 1\n";

// The vertex side of a shader with the key's stage coordinates: stage s reads the output set its
// coordinate index names (a pixel shader reads the outputs as they are).
std::string ShaderCoords( const GlProgramKey &key ) {
	std::string c;
	for ( int s = 0; s < GL_MAX_STAGES; s++ ) {
		// With no pixel shader, stage 1 with coordinate index 0 yields "vCoord[1] = oT[0]; ".
		// Stages past the active count read the set of their own number, so each output gets a
		// value. The mask keeps the index inside the eight elements of oT.
		const int set = key.pixelShader == 0 && s < key.stageCount ? key.stages[s].coordIndex : s;
		c += "vCoord[" + std::to_string( s ) + "] = oT[" + std::to_string( set & 7 ) + "]; ";
	}
	return c;
}

std::string VertexShaderSource( const GlProgramKey &key, const std::string &text ) {
	std::string main = VERTEX_SHADER_MAIN;
	// The length 6 is that of the word COORDS; the two must change together. The #line directive
	// that ends the prelude makes compile errors count from the start of the shader's own text.
	main.replace( main.find( "COORDS" ), 6, ShaderCoords( key ) );
	return Header( key ) + VERTEX_SHADER_PRELUDE + text + main;
}

// The fragment body with the pixel shader's colour in place of the stages and without the specular sum.
std::string PixelShaderSource( const GlProgramKey &key, const std::string &text ) {
	std::string	 body = FRAGMENT_BODY;
	const size_t declEnd = body.find( "out vec4 outColor;" );
	body.erase( 0, declEnd ); // the prelude declares the varyings
	// The 18 characters are exactly the length of the searched call, so a change to that line in
	// the fragment body needs a change here too. The shader text must define ShaderMain returning
	// a vec4.
	body.replace( body.find( "vec4 c = Stages();" ), 18, "vec4 c = ShaderMain();" );
	// Works on a copy, so the key under which the program is cached keeps its specularEnable
	// value.
	GlProgramKey plain = key;
	plain.specularEnable = false;
	return Header( plain ) + PIXEL_SHADER_PRELUDE + text + "\n" + body;
}

// Gives the strict ordering the cache looks keys up by. A field that changes the generated source
// has to be compared here, otherwise two different keys would share one program.
bool GlProgramKey::operator<( const GlProgramKey &o ) const {
	auto tie = []( const GlProgramKey &k ) {
		return std::tie( k.vertexShader, k.pixelShader, k.pretransformed, k.alphaFunc, k.lighting, k.lightCount, k.diffuseSource, k.ambientSource,
						 k.specularSource, k.emissiveSource, k.localViewer, k.normalizeNormals, k.specularEnable,
						 k.fogSource, k.fogMode, k.rangeFog );
	};
	if ( tie( *this ) != tie( o ) ) {
		return tie( *this ) < tie( o );
	}
	if ( stageCount != o.stageCount ) {
		return stageCount < o.stageCount;
	}
	// memcmp covers the whole array, including slots past lightCount, and the same goes for the
	// stages past stageCount below. Unused slots should hold the same bytes in equal keys, or the
	// same program is built and stored twice.
	const int lights = std::memcmp( lightTypes, o.lightTypes, sizeof( lightTypes ) );
	if ( lights != 0 ) {
		return lights < 0;
	}
	return std::memcmp( stages, o.stages, sizeof( stages ) ) < 0;
}

/*
================
GlProgramCache::Get
================
*/
GlProgram *GlProgramCache::Get( const GlFunctions &gl, const GlProgramKey &key, const ShaderResource *vertexShader,
								const ShaderResource *pixelShader ) {
	// A stored entry with name 0 records a build that failed, so the null answer comes back at
	// once, without compiling and logging again on each draw.
	auto it = programs.find( key );
	if ( it != programs.end() ) {
		return it->second.name ? &it->second : nullptr;
	}
	// The entry is created before anything is compiled, so the early returns below leave that
	// failure record behind. Since it is stored under the key alone, the shader resources passed
	// in must be the ones whose serials the key holds.
	GlProgram		 &program = programs[key];
	const std::string header = Header( key );
	std::string		  vertex;
	if ( key.vertexShader != 0 && vertexShader != nullptr ) {
		vertex = VertexShaderSource( key, vertexShader->text );
	} else {
		// the light calls go after the light functions, before main
		vertex = VERTEX_BODY;
		// Both insertions go directly before main, so the light calls end up after the light
		// functions they use and ahead of the coordinate function. Without lighting those
		// functions are compiled out, and so is the call to ApplyLights.
		if ( key.lighting ) {
			vertex.insert( vertex.find( "void main()" ), LightCalls( key ) );
		}
		vertex.insert( vertex.find( "void main()" ), TexCoordFunction( key ) );
		vertex = header + vertex;
	}
	std::string fragment;
	if ( key.pixelShader != 0 && pixelShader != nullptr ) {
		fragment = PixelShaderSource( key, pixelShader->text );
	} else {
		fragment = FRAGMENT_BODY;
		fragment.insert( fragment.find( "void main()" ), StageFunction( key ) );
		fragment = header + fragment;
	}
	// Both sides are compiled before either result is checked, so a single attempt reports the
	// errors of both.
	GLuint vs = Compile( gl, GL_VERTEX_SHADER, vertex );
	GLuint fs = Compile( gl, GL_FRAGMENT_SHADER, fragment );
	if ( vs == 0 || fs == 0 ) {
		if ( vs ) {
			gl.DeleteShader( vs );
		}
		if ( fs ) {
			gl.DeleteShader( fs );
		}
		return nullptr;
	}
	GLuint name = gl.CreateProgram();
	gl.AttachShader( name, vs );
	gl.AttachShader( name, fs );
	// The output location only takes effect at the next link, so this has to come before
	// LinkProgram.
	gl.BindFragDataLocation( name, 0, "outColor" );
	gl.LinkProgram( name );
	// Deleting an attached shader only marks it; GL frees it together with the program, so no
	// shader handle needs to be kept.
	gl.DeleteShader( vs );
	gl.DeleteShader( fs );
	GLint ok = 0;
	gl.GetProgramiv( name, GL_LINK_STATUS, &ok );
	if ( !ok ) {
		gl.DeleteProgram( name );
		return nullptr;
	}
	// The name is set only after a successful link, which is what makes the entry count as usable
	// for later lookups.
	program.name = name;
	// A uniform the program doesn't use gets location -1, which the glUniform calls ignore, so
	// callers can upload without knowing the variant. For an array, the plain name gives the
	// location of its first element, from which a whole run can be uploaded.
	struct {
		GLint	   *location;
		const char *uniform;
	} const uniforms[] = {
		{ &program.worldViewProjection, "uWorldViewProjection" },
		{ &program.worldView, "uWorldView" },
		{ &program.normalMatrix, "uNormalMatrix" },
		{ &program.targetSize, "uTargetSize" },
		{ &program.halfPixel, "uHalfPixel" },
		{ &program.clipFlip, "uClipFlip" },
		{ &program.alphaReference, "uAlphaReference" },
		{ &program.materialDiffuse, "uMaterialDiffuse" },
		{ &program.materialAmbient, "uMaterialAmbient" },
		{ &program.materialSpecular, "uMaterialSpecular" },
		{ &program.materialEmissive, "uMaterialEmissive" },
		{ &program.materialPower, "uMaterialPower" },
		{ &program.globalAmbient, "uGlobalAmbient" },
		{ &program.lightDiffuse, "uLightDiffuse" },
		{ &program.lightSpecular, "uLightSpecular" },
		{ &program.lightAmbient, "uLightAmbient" },
		{ &program.lightPosition, "uLightPosition" },
		{ &program.lightDirection, "uLightDirection" },
		{ &program.lightAttenuation, "uLightAttenuation" },
		{ &program.lightSpot, "uLightSpot" },
		{ &program.fogColor, "uFogColor" },
		{ &program.fogParams, "uFogParams" },
		{ &program.textureFactor, "uTextureFactor" },
		{ &program.stageConstant, "uStageConstant" },
		{ &program.bumpMatrix, "uBumpMatrix" },
		{ &program.bumpLuminance, "uBumpLuminance" },
		{ &program.vertexConstants, "vsc" },
		{ &program.pixelConstants, "psc" },
	};
	for ( const auto &u : uniforms ) {
		*u.location = gl.GetUniformLocation( name, u.uniform );
	}
	// stage s samples texture unit s
	gl.UseProgram( name );
	// glUniform1i acts on the program in use, hence the UseProgram before the loop. A fresh build
	// therefore leaves the new program bound, while a cache hit binds nothing, so callers must not
	// rely on either.
	for ( int s = 0; s < GL_MAX_STAGES; s++ ) {
		const std::string n = std::to_string( s );
		program.textureMatrix[s] = gl.GetUniformLocation( name, ( "uTextureMatrix[" + n + "]" ).c_str() );
		const GLint sampler = gl.GetUniformLocation( name, ( "uSampler" + n ).c_str() );
		if ( sampler >= 0 ) {
			gl.Uniform1i( sampler, s );
		}
	}
	return &program;
}

// Drops each program built from the given serial, on either side, and makes earlier pointers from
// Get to those entries invalid. Serial 0 means no shader in a key, so passing it would remove each
// program that has a fixed-function side.
void GlProgramCache::ForgetShader( const GlFunctions &gl, uint64_t serial ) {
	for ( auto it = programs.begin(); it != programs.end(); ) {
		if ( it->first.vertexShader == serial || it->first.pixelShader == serial ) {
			if ( it->second.name ) {
				gl.DeleteProgram( it->second.name );
			}
			// erase returns the following entry; advancing the erased iterator instead would be
			// undefined behaviour.
			it = programs.erase( it );
		} else {
			++it;
		}
	}
}

// Compiles one shader on its own with an otherwise default key and throws the object away; the
// cache is not touched. Nothing is linked, so a true result says nothing about how it fits the
// other side.
bool GlCheckShader( const GlFunctions &gl, const ShaderResource &shader ) {
	GlProgramKey key;
	std::string	 source;
	if ( shader.pixel ) {
		key.pixelShader = shader.serial;
		source = PixelShaderSource( key, shader.text );
	} else {
		key.vertexShader = shader.serial;
		source = VertexShaderSource( key, shader.text );
	}
	const GLuint object = Compile( gl, shader.pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, source );
	if ( object == 0 ) {
		return false;
	}
	gl.DeleteShader( object );
	return true;
}

// Needs the context that made the programs to be current. Failure records go as well, so those
// keys are compiled again on the next Get, and pointers returned earlier are no longer valid.
void GlProgramCache::Clear( const GlFunctions &gl ) {
	for ( auto &entry : programs ) {
		if ( entry.second.name ) {
			gl.DeleteProgram( entry.second.name );
		}
	}
	programs.clear();
}

} // namespace gfx
