/*
 * Holds the GLSL text of the engine's vertex and pixel programs and hands it out by slot number,
 * together with the vertex layout a vertex slot reads. Shared helper functions are macros of
 * string literals that the preprocessor joins in front of a program's ShaderMain, so a finished
 * program is one constant string. The strings go into two tables indexed by slot, and the lookup
 * functions return pointers into static data that callers must not free. A vertex program and the
 * pixel program used with it have to agree on what the oT[] sets carry, so a change on one side
 * needs the same change on the other.
 */
#include "render/device/Q_ShaderManager.h"

#include "platform/gfx/Resources.h"

/*
===============================================================================

	The engine's 22 programs, as GLSL against the gfx layer's shader interface
	(GlProgram.h): a vertex program writes oPos, oD0, oD1, oFog and oT[] from
	the inputs and vsc[]; a pixel program returns the colour from vDiffuse,
	vSpecular, vCoord[], uSampler0..7 and psc[]. Normals and light vectors
	read as colours are unpacked with 2x - 1.

===============================================================================
*/

using namespace gfx;

namespace {

// Helpers shared by the vertex programs.
#define VS_COMMON                                                                                                           \
	"vec4 Transform( vec4 p ) { return vec4( dot( p, vsc[0] ), dot( p, vsc[1] ), dot( p, vsc[2] ), dot( p, vsc[3] ) ); }\n" \
	"vec3 Rotate( vec3 v ) { return vec3( dot( v, vsc[4].xyz ), dot( v, vsc[5].xyz ), dot( v, vsc[6].xyz ) ); }\n"          \
	"float Falloff( float range, float d ) { return range != 0.0 ? clamp( ( range - d ) / range, 0.0, 1.0 ) : 0.0; }\n"

// Per-pixel lights 1 to PIXEL_LIGHTS and per-vertex lights 1 to VERTEX_LIGHTS (slots 3 to 6 and 8 to 10).
#define VS_LIGHTING                                                                                                        \
	VS_COMMON                                                                                                              \
	"void PixelLight( int k ) {\n"                                                                                         \
	"	vec3 N = inNormal;\n"                                                                                                \
	"	vec3 A = cross( vec3( 1.0, 0.0, 0.0 ), N );\n"                                                                       \
	"	vec3 T = A + cross( A, N );\n"                                                                                       \
	"	T = dot( T, T ) > 0.0 ? normalize( T ) : T;\n"                                                                       \
	"	vec3 Tw = -Rotate( T );\n"                                                                                           \
	"	vec3 Nw = Rotate( N );\n"                                                                                            \
	"	vec3 Bw = cross( Tw, Nw );\n"                                                                                        \
	"	vec3 toVertex = inPosition.xyz - vsc[10 + k].xyz;\n"                                                                 \
	"	float dist = length( toVertex );\n"                                                                                  \
	"	vec3 d = dist > 0.0 ? toVertex / dist : vec3( 0.0 );\n"                                                              \
	"	vec4 r = vec4( 0.5 + 0.5 * vec3( dot( Tw, -d ), dot( Bw, -d ), dot( Nw, -d ) ), Falloff( vsc[10 + k].w, dist ) );\n" \
	"	oT[2 + k] = r * ( vsc[10].x >= float( k ) ? 1.0 : 0.0 );\n"                                                          \
	"}\n"                                                                                                                  \
	"void Lighting( int pixelLights, int vertexLights ) {\n"                                                               \
	"	vec3 P = inPosition.xyz;\n"                                                                                          \
	"	oPos = Transform( vec4( P, 1.0 ) );\n"                                                                               \
	"	vec3 toVertex = P - vsc[11].xyz;\n"                                                                                  \
	"	vec3 L1 = dot( toVertex, toVertex ) > 0.0 ? normalize( toVertex ) : vec3( 0.0 );\n"                                  \
	"	oT[3] = vec4( L1 * ( vsc[10].x >= 1.0 ? 1.0 : 0.0 ), 0.0 );\n"                                                       \
	"	for ( int k = 2; k <= pixelLights; k++ ) PixelLight( k );\n"                                                         \
	"	vec3 sum = vec3( 0.0 );\n"                                                                                           \
	"	for ( int k = 1; k <= vertexLights; k++ ) {\n"                                                                       \
	"		if ( float( k ) > vsc[10].y ) break;\n"                                                                             \
	"		vec3 toLight = vsc[14 + k].xyz - P;\n"                                                                              \
	"		float dist = length( toLight );\n"                                                                                  \
	"		vec3 L = dist > 0.0 ? toLight / dist : vec3( 0.0 );\n"                                                              \
	"		sum += vsc[20 + k].rgb * Falloff( vsc[14 + k].w, dist ) * clamp( dot( inNormal, L ), 0.0, 1.0 );\n"                 \
	"	}\n"                                                                                                                 \
	"	oD0 = inDiffuse;\n"                                                                                                  \
	"	oD1 = vec4( sum, 1.0 );\n"                                                                                           \
	"	oT[0] = inCoord0;\n"                                                                                                 \
	"}\n"

// The # operator turns the two counts into text, so counts of 2 and 3 produce the call Lighting(
// 2, 3 ). passSets has to be a string literal, empty or not, because it is joined to its
// neighbours; it runs after Lighting, which leaves oT[1] and oT[2] unwritten. Falloff is linear:
// range 100 at distance 25 gives 0.75, at 100 or more it gives 0, and a range of 0 gives 0 without
// dividing.
#define VS_LIGHTING_SLOT( pixelLights, vertexLights, passSets ) \
	VS_LIGHTING "void ShaderMain() {\n"                         \
				"	Lighting( " #pixelLights ", " #vertexLights " );\n" passSets "}\n"

const char *VS1 = VS_COMMON
	"void ShaderMain() {\n"
	"	vec4 P = vec4( inPosition.xyz, 1.0 );\n"
	"	oPos = Transform( P );\n"
	"	vec3 N = inNormal;\n"
	"	vec3 T = N == vec3( 1.0 ) ? vec3( -1.0, 0.0, 1.0 ) : cross( N, vec3( 1.0 ) );\n"
	"	vec3 Nw = Rotate( N );\n"
	"	vec3 Tw = Rotate( T );\n"
	"	vec3 Bw = cross( Tw, Nw );\n"
	"	vec3 v = vsc[11].xyz - P.xyz;\n"
	"	vec3 r;\n"
	"	if ( vsc[10].z == 1.0 ) {\n"
	"		vec3 world = vec3( dot( P, vsc[4] ), dot( P, vsc[5] ), dot( P, vsc[6] ) );\n"
	"		vec3 e = vsc[9].xyz - world;\n"
	"		vec3 h = ( dot( e, e ) > 0.0 ? normalize( e ) : e ) + v;\n"
	"		h = dot( h, h ) > 0.0 ? normalize( h ) : h;\n"
	"		r = vec3( dot( h, Tw ), dot( h, Bw ), dot( h, Nw ) );\n"
	"	} else {\n"
	"		r = vec3( dot( v, Tw ), dot( v, Bw ), dot( v, Nw ) );\n"
	"	}\n"
	"	float range = vsc[11].w;\n"
	"	oT[2] = vec4( 0.5 + 0.5 * r, range != 0.0 ? ( range - length( v ) ) / range : 0.0 );\n"
	"	oT[0] = inCoord0;\n"
	"	oT[1] = inCoord0;\n"
	"	oD0 = inDiffuse;\n"
	"}\n";

// Sphere-map reflection with its own transform in c16 to c19, so it uses none of the common
// helpers. The ray from the camera in c24 is mirrored about the normal, which has to be of unit
// length, then rotated by c20 to c22. Subtracting 1 from z, normalizing and adding 1 gives a map
// position from 0 to 2, which c52 scales. With a scale of 0.5, a rotated r of ( 0, 0, -1 ) becomes
// ( 0, 0, -2 ), then ( 0, 0, -1 ), then 1, 1 in xy, and lands on 0.5, 0.5, the centre.
const char *VS2 =
	"void ShaderMain() {\n"
	"	vec4 P = vec4( inPosition.xyz, 1.0 );\n"
	"	oPos = vec4( dot( P, vsc[16] ), dot( P, vsc[17] ), dot( P, vsc[18] ), dot( P, vsc[19] ) );\n"
	"	vec3 e = P.xyz - vsc[24].xyz;\n"
	"	e = dot( e, e ) > 0.0 ? normalize( e ) : e;\n"
	"	vec3 r = e - 2.0 * dot( inNormal, e ) * inNormal;\n"
	"	r = vec3( dot( r, vsc[20].xyz ), dot( r, vsc[21].xyz ), dot( r, vsc[22].xyz ) );\n"
	"	r.y = -r.y;\n"
	"	r.z -= 1.0;\n"
	"	r = ( dot( r, r ) > 0.0 ? normalize( r ) : r ) + 1.0;\n"
	"	oT[2] = vec4( r.xy * vsc[52].xy, 0.0, 1.0 );\n"
	"	oT[0] = inCoord0;\n"
	"	oT[1] = inCoord1;\n"
	"	oD0 = inDiffuse;\n"
	"	oD1 = inSpecular;\n"
	"}\n";

// These four variants share out five lights, from 1 per pixel and 4 per vertex to 4 and 1.
// Per-pixel light k reads register 10 + k and writes oT[2 + k], so light 4 uses c14 and oT[6]. The
// counts are upper limits: with c10.x at 1, VS4 still writes oT[4] but multiplied by 0, and the
// per-vertex loop stops once k passes c10.y. Per-vertex light k takes position and range from
// register 14 + k and colour from register 20 + k.
const char *VS3 = VS_LIGHTING_SLOT( 1, 4, "" );
const char *VS4 = VS_LIGHTING_SLOT( 2, 3, "" );
const char *VS5 = VS_LIGHTING_SLOT( 3, 2, "" );
const char *VS6 = VS_LIGHTING_SLOT( 4, 1, "" );
#define PASS_THREE_SETS "	oT[1] = inCoord1;\n	oT[2] = inCoord2;\n"
// The same light counts as VS4, VS5 and VS6, with texture sets 1 and 2 passed on as well. They fit
// because the per-pixel lights start at oT[3].
const char *VS8 = VS_LIGHTING_SLOT( 2, 3, PASS_THREE_SETS );
const char *VS9 = VS_LIGHTING_SLOT( 3, 2, PASS_THREE_SETS );
const char *VS10 = VS_LIGHTING_SLOT( 4, 1, PASS_THREE_SETS );

// The tangent comes from a fourth texture set the 56-byte layout does not carry: it reads 0.
const char *VS7 = VS_COMMON
	"void ShaderMain() {\n"
	"	oPos = Transform( vec4( inPosition.xyz, 1.0 ) );\n"
	"	vec3 T = Rotate( vec3( inCoord3.xy, 0.0 ) );\n"
	"	vec3 N = Rotate( inNormal );\n"
	"	vec3 B = cross( T, N );\n"
	"	vec3 L = -vsc[11].xyz;\n"
	"	oT[3] = vec4( 0.5 + 0.5 * vec3( dot( L, T ), dot( L, B ), dot( L, N ) ), 0.0 );\n"
	"	oT[0] = inCoord0;\n"
	"	oT[1] = inCoord1;\n"
	"	oT[2] = inCoord2;\n"
	"	oD0 = inDiffuse;\n"
	"	oD1 = inSpecular;\n"
	"	oFog = inSpecular.a;\n"
	"}\n";

// Lights per vertex: the diffuse colour is scaled by the dot product of the normal and c15, and
// its alpha is kept. c15 is used as given, neither negated nor normalized, so with unit vectors a
// normal along it gets full colour and one at 60 degrees gets half. PS11 takes x minus y of oT[2]
// over the fade radius as its fade: 30 and 10 with a radius of 40 give 0.5.
const char *VS11 = VS_COMMON
	"void ShaderMain() {\n"
	"	oPos = Transform( vec4( inPosition.xyz, 1.0 ) );\n"
	"	oD0 = vec4( inDiffuse.rgb * clamp( dot( inNormal, vsc[15].xyz ), 0.0, 1.0 ), inDiffuse.a );\n"
	"	oD1 = inSpecular;\n"
	"	oFog = inSpecular.a;\n"
	"	oT[0] = inCoord0;\n"
	"	oT[1] = inCoord0;\n"
	"	oT[2] = inCoord2;\n"
	"}\n";

// Unpack turns the 0 to 1 range of a texel or packed vector into -1 to 1: 0.5 becomes 0 and 1
// stays 1. Lit reads xyz alone, leaving w for the programs that keep a falloff there, and neither
// function normalizes.
#define PS_COMMON                                       \
	"vec3 Unpack( vec3 v ) { return v * 2.0 - 1.0; }\n" \
	"float Lit( vec3 N, vec4 coord ) { return clamp( dot( N, Unpack( coord.xyz ) ), 0.0, 1.0 ); }\n"

// The weights add up to 1, so a grey texel keeps its value, and the texture's alpha is added on
// top: ( 0.5, 0.5, 0.5, 0.2 ) gives 0.7 in all four channels.
const char *PS1 =
	"vec4 ShaderMain() {\n"
	"	vec4 t = texture( uSampler0, vCoord[0].xy );\n"
	"	return vec4( clamp( 0.3 * t.r + 0.59 * t.g + 0.11 * t.b + t.a, 0.0, 1.0 ) );\n"
	"}\n";

const char *PS2 = PS_COMMON
	"vec4 ShaderMain() {\n"
	"	vec3 N = Unpack( texture( uSampler1, vCoord[1].xy ).xyz );\n"
	"	vec4 c = vec4( Lit( N, vCoord[2] ) * psc[11].rgb * vCoord[2].w * vDiffuse.rgb, vDiffuse.a );\n"
	"	return clamp( c, 0.0, 1.0 ) * texture( uSampler0, vCoord[0].xy );\n"
	"}\n";

// Lights 1 to LIGHTS over the normal map of sampler 0 (slots 3 to 6).
#define PS_NORMAL_MAP( lights )                                                                                           \
	PS_COMMON "vec4 ShaderMain() {\n"                                                                                     \
			  "	vec3 N = Unpack( texture( uSampler0, vCoord[0].xy ).xyz );\n"                                             \
			  "	vec4 c = Lit( N, vCoord[3] ) * psc[11] + vec4( 0.0, 0.0, 0.0, 1.0 ) + vSpecular;\n"                       \
			  "	for ( int k = 2; k <= " #lights "; k++ ) c += Lit( N, vCoord[2 + k] ) * psc[10 + k] * vCoord[2 + k].w;\n" \
			  "	return clamp( c, 0.0, 1.0 ) * texture( uSampler1, vCoord[0].xy ) * vDiffuse;\n"                           \
			  "}\n"

// Light 1 has no falloff factor; light k from 2 on is multiplied by vCoord[2 + k].w, which is 0
// for a light the vertex program switched off. In PS3 the loop bound of 1 means the loop never
// runs. vSpecular brings in the per-vertex light sum, so it is added before the colour texture is
// applied. The counts 1 to 4 equal the per-pixel counts of VS3 to VS6; a higher count here would
// read sets that Lighting did not write.
const char *PS3 = PS_NORMAL_MAP( 1 );
const char *PS4 = PS_NORMAL_MAP( 2 );
const char *PS5 = PS_NORMAL_MAP( 3 );
const char *PS6 = PS_NORMAL_MAP( 4 );

// With VS7, vSpecular is the vertex's own specular colour, so it is added last and neither the
// cloud nor the diffuse texture dims it. Alpha comes from the mask, not from the diffuse texture.
const char *PS7 = PS_COMMON
	"vec4 ShaderMain() {\n"
	"	vec3 N = Unpack( texture( uSampler0, vCoord[0].xy ).xyz );\n"
	"	vec4 diffuse = texture( uSampler1, vCoord[0].xy );\n"
	"	vec4 cloud = texture( uSampler2, vCoord[1].xy );\n"
	"	vec4 mask = texture( uSampler3, vCoord[2].xy );\n"
	"	vec3 rgb = diffuse.rgb * cloud.rgb * Lit( N, vCoord[3] ) * psc[11].rgb * vDiffuse.rgb + vSpecular.rgb;\n"
	"	return clamp( vec4( rgb, mask.a * vDiffuse.a ), 0.0, 1.0 );\n"
	"}\n";

// The clouded light 1 and lights 2 to LIGHTS with their falloff (slots 8 to 10).
#define PS_CLOUDED( lights )                                                                                                      \
	PS_COMMON "vec4 ShaderMain() {\n"                                                                                             \
			  "	vec3 N = Unpack( texture( uSampler0, vCoord[0].xy ).xyz );\n"                                                     \
			  "	vec4 diffuse = texture( uSampler1, vCoord[0].xy );\n"                                                             \
			  "	vec4 cloud = texture( uSampler2, vCoord[1].xy );\n"                                                               \
			  "	vec4 mask = texture( uSampler3, vCoord[2].xy );\n"                                                                \
			  "	vec3 light = cloud.rgb * Lit( N, vCoord[3] ) * psc[11].rgb + vSpecular.rgb;\n"                                    \
			  "	for ( int k = 2; k <= " #lights "; k++ ) light += Lit( N, vCoord[2 + k] ) * psc[10 + k].rgb * vCoord[2 + k].w;\n" \
			  "	return clamp( vec4( diffuse.rgb * light * vDiffuse.rgb, mask.a * vDiffuse.a ), 0.0, 1.0 );\n"                     \
			  "}\n"

// The cloud dims light 1 alone. With VS8 to VS10, vSpecular holds the per-vertex light sum, so it
// joins the light before the diffuse texture multiplies it. Clamping comes last, unlike in PS3 to
// PS6: a light of 1.5 on a texel of 0.5 gives 0.75 when vDiffuse is white.
const char *PS8 = PS_CLOUDED( 2 );
const char *PS9 = PS_CLOUDED( 3 );
const char *PS10 = PS_CLOUDED( 4 );

// A fade radius of 0 gives alpha 0 rather than a division by zero.
const char *PS11 =
	"vec4 ShaderMain() {\n"
	"	vec4 diffuse = texture( uSampler0, vCoord[0].xy );\n"
	"	vec4 cloud = texture( uSampler1, vCoord[1].xy );\n"
	"	vec3 rgb = diffuse.rgb * cloud.rgb * vDiffuse.rgb * psc[11].rgb + vSpecular.rgb;\n"
	"	float fade = psc[9].x != 0.0 ? ( vCoord[2].x - vCoord[2].y ) / psc[9].x : 0.0;\n"
	"	return clamp( vec4( rgb, fade * vDiffuse.a ), 0.0, 1.0 );\n"
	"}\n";

// Direct3D shader version tokens: the high word tells vertex from pixel and the low word holds
// major and minor, so 0x0101 is 1.1 and 0x0200 is 2.0.
const uint32_t VS_11 = 0xFFFE0101u, VS_20 = 0xFFFE0200u;
const uint32_t PS_11 = 0xFFFF0101u, PS_20 = 0xFFFF0200u;

// The index is the slot number, and the empty entry 0 keeps the others in place. Slot 2 carries
// version 1.1, which matches Q_VertexShaderManager::Init loading it before the test for 2.0.
const ShaderSource VERTEX_PROGRAMS[Q_SHADER_SLOTS] = {
	{ 0, nullptr },
	{ VS_20, VS1 },
	{ VS_11, VS2 },
	{ VS_20, VS3 },
	{ VS_20, VS4 },
	{ VS_20, VS5 },
	{ VS_20, VS6 },
	{ VS_20, VS7 },
	{ VS_20, VS8 },
	{ VS_20, VS9 },
	{ VS_20, VS10 },
	{ VS_20, VS11 },
};

// Here slot 1 is the 1.1 entry, the one Q_PixelShaderManager::Init loads before it asks for 2.0.
const ShaderSource PIXEL_PROGRAMS[Q_SHADER_SLOTS] = {
	{ 0, nullptr },
	{ PS_11, PS1 },
	{ PS_20, PS2 },
	{ PS_20, PS3 },
	{ PS_20, PS4 },
	{ PS_20, PS5 },
	{ PS_20, PS6 },
	{ PS_20, PS7 },
	{ PS_20, PS8 },
	{ PS_20, PS9 },
	{ PS_20, PS10 },
	{ PS_20, PS11 },
};

// Elements come from stream 0, and the type and usage names are pasted onto the Direct3D prefixes.
// An offset is the sum of the sizes before it, with 12 bytes for FLOAT3, 8 for FLOAT2 and 4 for
// D3DCOLOR.
#define ELEMENT( offset, type, usage, index ) \
	{ 0, offset, D3DDECLTYPE_##type, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_##usage, index }
// CreateVertexDeclaration gets no element count and reads up to this stream number of 0xFF, so a
// layout has to end with it.
#define END_ELEMENT \
	{ 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }

// Position, normal, colour 0 and one set: 36 bytes.
const D3DVERTEXELEMENT9 LAYOUT_36[] = {
	ELEMENT( 0, FLOAT3, POSITION, 0 ),
	ELEMENT( 12, FLOAT3, NORMAL, 0 ),
	ELEMENT( 24, D3DCOLOR, COLOR, 0 ),
	ELEMENT( 28, FLOAT2, TEXCOORD, 0 ),
	END_ELEMENT,
};

// Position, normal, two colours and four sets: 64 bytes.
const D3DVERTEXELEMENT9 LAYOUT_64[] = {
	ELEMENT( 0, FLOAT3, POSITION, 0 ),
	ELEMENT( 12, FLOAT3, NORMAL, 0 ),
	ELEMENT( 24, D3DCOLOR, COLOR, 0 ),
	ELEMENT( 28, D3DCOLOR, COLOR, 1 ),
	ELEMENT( 32, FLOAT2, TEXCOORD, 0 ),
	ELEMENT( 40, FLOAT2, TEXCOORD, 1 ),
	ELEMENT( 48, FLOAT2, TEXCOORD, 2 ),
	ELEMENT( 56, FLOAT2, TEXCOORD, 3 ),
	END_ELEMENT,
};

// Position, normal, two colours and three sets: 56 bytes.
const D3DVERTEXELEMENT9 LAYOUT_56[] = {
	ELEMENT( 0, FLOAT3, POSITION, 0 ),
	ELEMENT( 12, FLOAT3, NORMAL, 0 ),
	ELEMENT( 24, D3DCOLOR, COLOR, 0 ),
	ELEMENT( 28, D3DCOLOR, COLOR, 1 ),
	ELEMENT( 32, FLOAT2, TEXCOORD, 0 ),
	ELEMENT( 40, FLOAT2, TEXCOORD, 1 ),
	ELEMENT( 48, FLOAT2, TEXCOORD, 2 ),
	END_ELEMENT,
};

} // namespace

const ShaderSource *Q_GetVertexShaderProgram( uint32_t slot ) {
	return slot != 0 && slot < Q_SHADER_SLOTS ? &VERTEX_PROGRAMS[slot] : nullptr;
}

// The vertices drawn with a slot must lie in memory as its layout says. A null result makes
// LoadVertexShader refuse the slot.
const D3DVERTEXELEMENT9 *Q_GetVertexShaderDeclaration( uint32_t slot ) {
	if ( slot == 0 || slot >= Q_SHADER_SLOTS ) {
		return nullptr;
	}
	if ( slot == 2 ) {
		return LAYOUT_64;
	}
	// Slots 7 to 11 read the second colour or the later texture sets, which the 36-byte layout of
	// slots 1 and 3 to 6 does not have.
	return slot >= 7 ? LAYOUT_56 : LAYOUT_36;
}

const ShaderSource *Q_GetPixelShaderProgram( uint32_t slot ) {
	return slot != 0 && slot < Q_SHADER_SLOTS ? &PIXEL_PROGRAMS[slot] : nullptr;
}
