/*
 * Keeps the device's render states, fog, ambient light, clear values and texture transforms in
 * step with copies held in g_Rasterizer. A setter that drives the device compares its new value
 * with the stored one and makes a device call just when they differ; a refused call is reported
 * through RasterizerError. Most setters hand back the earlier value so that a caller can put it
 * back later. SetDefaultRenderStates first fills the stored copies with values that differ from
 * the defaults, so that each default reaches the device. It leaves the fog copies primed for
 * SetDefaultFog, which has to run after it.
 */
#include "render/device/Q_RasterizerState.h"

#include "base/Q_Math.h"
#include "render/device/Q_RasterizerLocal.h"

#include <cmath>
#include <cstring>

using namespace gfx;

namespace {

// SetRenderState takes a 32-bit integer even for float states, so the bit pattern is passed and
// not a converted number: 10.0f goes out as 0x41200000, not as 10.
uint32_t FloatToBits( float f ) {
	uint32_t u;
	std::memcpy( &u, &f, 4 );
	return u;
}

// Writes a render state; false (after the report) when the device refuses it.
bool WriteState( D3DRENDERSTATETYPE state, uint32_t value, uint32_t code ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	// Having no device counts as success, so the setters can still record values in g_Rasterizer
	// and return their normal results.
	if ( device == nullptr ) {
		return true;
	}
	const HRESULT hr = device->SetRenderState( state, value );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
		return false;
	}
	return true;
}

// The cached setter: no device call for the cached value; the cache takes a new value before the write.
uint32_t SetCached( D3DRENDERSTATETYPE state, uint32_t value, uint32_t code ) {
	// A reference into the state table: the assignment below updates g_Rasterizer itself. Since
	// the new value stays stored even after a refused write, repeating the same call neither tries
	// again nor reports again.
	uint32_t	  &cache = g_Rasterizer->renderStates[state];
	const uint32_t previous = cache;
	if ( value == previous ) {
		return previous;
	}
	cache = value;
	WriteState( state, value, code );
	return previous;
}

// Any nonzero stored value reads back as true, which includes the off-by-one values left by Prime.
bool SetCachedBool( D3DRENDERSTATETYPE state, bool on, uint32_t code ) {
	return SetCached( state, on ? 1u : 0u, code ) != 0;
}

// The packed device ambient of a colour and scale: each channel x scale x 255 in the current rounding.
uint32_t PackAmbient( const Q_Color &c, float scale ) {
	const float	   toUnit = 1.0f / 255.0f;
	const uint32_t r = (uint32_t)FloatToIntCurrentMode( (float)c.GetRed() * toUnit * scale * 255.0f ) & 0xFF;
	const uint32_t g = (uint32_t)FloatToIntCurrentMode( (float)c.GetGreen() * toUnit * scale * 255.0f ) & 0xFF;
	const uint32_t b = (uint32_t)FloatToIntCurrentMode( (float)c.GetBlue() * toUnit * scale * 255.0f ) & 0xFF;
	return 0xFF000000u | r << 16 | g << 8 | b;
}

// One row of the default tables: the state, its default and the report code used if the device
// refuses it. The same tables drive both Prime and WriteDefaults, so a row added to one of them is
// primed and written without further code.
struct DefaultState {
	D3DRENDERSTATETYPE state;
	uint32_t		   value;
	uint32_t		   code;
};

// The engine defaults in the order they are written (the alpha reference and the blend factors have
// setters of their own and are written where the comment stands).
const DefaultState DEFAULTS_BEFORE_REFERENCE[] = {
	{ D3DRS_ZENABLE, 1, 50 },
	{ D3DRS_ZWRITEENABLE, 1, 52 },
	{ D3DRS_ZFUNC, D3DCMP_LESSEQUAL, 53 },
	{ D3DRS_DEPTHBIAS, 0, 54 },
	{ D3DRS_ALPHABLENDENABLE, 1, 55 },
	{ D3DRS_ALPHATESTENABLE, 1, 56 },
	{ D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, 57 },
};
const DefaultState DEFAULTS_BEFORE_BLEND[] = {
	{ D3DRS_FILLMODE, D3DFILL_SOLID, 58 },
	{ D3DRS_SHADEMODE, D3DSHADE_GOURAUD, 59 },
	{ D3DRS_CULLMODE, D3DCULL_CW, 60 },
	{ D3DRS_NORMALIZENORMALS, 1, 61 },
	{ D3DRS_DIFFUSEMATERIALSOURCE, 1, 62 },
	{ D3DRS_SPECULARMATERIALSOURCE, 2, 63 },
	{ D3DRS_AMBIENTMATERIALSOURCE, 0, 64 },
	{ D3DRS_EMISSIVEMATERIALSOURCE, 0, 65 },
};
const DefaultState DEFAULTS_AFTER_BLEND[] = {
	{ D3DRS_DITHERENABLE, 0, 68 },
	{ D3DRS_SPECULARENABLE, 0, 69 },
	{ D3DRS_ANTIALIASEDLINEENABLE, 0, 70 },
	{ D3DRS_CLIPPING, 1, 71 },
	{ D3DRS_COLORVERTEX, 1, 72 },
	{ D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, 73 },
	{ D3DRS_MULTISAMPLEANTIALIAS, 0, 74 },
	{ D3DRS_LIGHTING, 0, 75 },
	{ D3DRS_COLORWRITEENABLE, 0xF, 76 },
	{ D3DRS_STENCILENABLE, 0, 78 },
	{ D3DRS_STENCILFUNC, D3DCMP_ALWAYS, 79 },
	{ D3DRS_STENCILREF, 0, 80 },
	{ D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, 81 },
	{ D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, 82 },
	{ D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, 83 },
};

// Stores a value that is sure to differ from the default, so the following SetCached cannot skip
// the device call. Adding one works for every value: 0 becomes 1, and 0xFFFFFFFF wraps to 0.
template <size_t N>
void Prime( const DefaultState ( &table )[N] ) {
	for ( const DefaultState &d : table ) {
		g_Rasterizer->renderStates[d.state] = d.value + 1;
	}
}

// Relies on Prime having run over the same table; a state whose stored value already equals the
// default would get no device call.
template <size_t N>
void WriteDefaults( const DefaultState ( &table )[N] ) {
	for ( const DefaultState &d : table ) {
		SetCached( d.state, d.value, d.code );
	}
}

} // namespace

namespace Q_Rasterizer {

/*
================
Q_Rasterizer::EnableZBuffer
================
*/
bool EnableZBuffer( bool on ) {
	// Switching on and switching off have separate report codes, 50 and 51; the other switches use
	// one code for both.
	return SetCachedBool( D3DRS_ZENABLE, on, on ? 50 : 51 );
}

// From here to SetOnStencilPassMode the argument goes to the cache unchecked and the earlier value
// comes back. The report codes repeat those in the default tables, so a change to one belongs in
// both places.
bool	 EnableZWrites( bool on ) { return SetCachedBool( D3DRS_ZWRITEENABLE, on, 52 ); }
uint32_t SetZCompare( uint32_t func ) { return SetCached( D3DRS_ZFUNC, func, 53 ); }
// The bits are passed on unconverted; Direct3D 9 reads this state as the bit pattern of a float.
uint32_t SetZBias( uint32_t bias ) { return SetCached( D3DRS_DEPTHBIAS, bias, 54 ); }
bool	 EnableAlphaBlend( bool on ) { return SetCachedBool( D3DRS_ALPHABLENDENABLE, on, 55 ); }
bool	 EnableAlphaTest( bool on ) { return SetCachedBool( D3DRS_ALPHATESTENABLE, on, 56 ); }
uint32_t SetAlphaCompare( uint32_t func ) { return SetCached( D3DRS_ALPHAFUNC, func, 57 ); }
uint32_t SetFillMode( uint32_t mode ) { return SetCached( D3DRS_FILLMODE, mode, 58 ); }
uint32_t SetShadeMode( uint32_t mode ) { return SetCached( D3DRS_SHADEMODE, mode, 59 ); }
uint32_t SetCullMode( uint32_t mode ) { return SetCached( D3DRS_CULLMODE, mode, 60 ); }
bool	 EnableNormalizingNormals( bool on ) { return SetCachedBool( D3DRS_NORMALIZENORMALS, on, 61 ); }
uint32_t SetDiffuseSource( uint32_t source ) { return SetCached( D3DRS_DIFFUSEMATERIALSOURCE, source, 62 ); }
uint32_t SetSpecularSource( uint32_t source ) { return SetCached( D3DRS_SPECULARMATERIALSOURCE, source, 63 ); }
uint32_t SetAmbientSource( uint32_t source ) { return SetCached( D3DRS_AMBIENTMATERIALSOURCE, source, 64 ); }
uint32_t SetEmissiveSource( uint32_t source ) { return SetCached( D3DRS_EMISSIVEMATERIALSOURCE, source, 65 ); }
bool	 EnableDithering( bool on ) { return SetCachedBool( D3DRS_DITHERENABLE, on, 68 ); }
bool	 EnableSpecular( bool on ) { return SetCachedBool( D3DRS_SPECULARENABLE, on, 69 ); }
bool	 EnableLineAntialiasing( bool on ) { return SetCachedBool( D3DRS_ANTIALIASEDLINEENABLE, on, 70 ); }
bool	 EnableClipping( bool on ) { return SetCachedBool( D3DRS_CLIPPING, on, 71 ); }
bool	 EnableVertexColoring( bool on ) { return SetCachedBool( D3DRS_COLORVERTEX, on, 72 ); }
uint32_t SetTextureFactor( uint32_t factor ) { return SetCached( D3DRS_TEXTUREFACTOR, factor, 73 ); }
bool	 EnableAntialiasing( bool on ) { return SetCachedBool( D3DRS_MULTISAMPLEANTIALIAS, on, 74 ); }
bool	 EnableLighting( bool on ) { return SetCachedBool( D3DRS_LIGHTING, on, 75 ); }
// Unlike the bool switches, this takes and returns a whole channel mask, so the result can be
// passed back in to restore the earlier mask.
uint32_t EnableColorWrites( uint32_t mask ) { return SetCached( D3DRS_COLORWRITEENABLE, mask, 76 ); }
bool	 EnableStencilBuffer( bool on ) { return SetCachedBool( D3DRS_STENCILENABLE, on, 78 ); }
uint32_t SetStencilCompare( uint32_t func ) { return SetCached( D3DRS_STENCILFUNC, func, 79 ); }
uint32_t SetStencilRef( uint32_t ref ) { return SetCached( D3DRS_STENCILREF, ref, 80 ); }
uint32_t SetOnStencilFailMode( uint32_t op ) { return SetCached( D3DRS_STENCILFAIL, op, 81 ); }
uint32_t SetOnStencilZFailMode( uint32_t op ) { return SetCached( D3DRS_STENCILZFAIL, op, 82 ); }
uint32_t SetOnStencilPassMode( uint32_t op ) { return SetCached( D3DRS_STENCILPASS, op, 83 ); }

/*
================
Q_Rasterizer::SetBlendModes
================
*/
void SetBlendModes( uint32_t source, uint32_t &previousSource, uint32_t destination,
					uint32_t &previousDestination ) {
	previousSource = SetCached( D3DRS_SRCBLEND, source, 66 );
	previousDestination = SetCached( D3DRS_DESTBLEND, destination, 67 );
}

// Passing the stored destination factor back in makes the second half of SetBlendModes a cache
// hit, so only the source factor can reach the device. SetDestinationBlend does the same the other
// way round.
uint32_t SetSourceBlend( uint32_t blend ) {
	uint32_t previousSource, previousDestination;
	SetBlendModes( blend, previousSource, g_Rasterizer->renderStates[D3DRS_DESTBLEND], previousDestination );
	return previousSource;
}

uint32_t SetDestinationBlend( uint32_t blend ) {
	uint32_t previousSource, previousDestination;
	SetBlendModes( g_Rasterizer->renderStates[D3DRS_SRCBLEND], previousSource, blend, previousDestination );
	return previousDestination;
}

/*
================
Q_Rasterizer::SetAlphaTestCompareValue
================
*/
float SetAlphaTestCompareValue( float value ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	value = ClampFloat( value, 0.0f, 1.0f );
	const int32_t reference = FloatToIntCurrentMode( value * 255.0f );
	const int32_t previous = r.alphaReference;
	if ( reference != previous ) {
		r.alphaReference = reference;
		// The general state table is kept equal to alphaReference, although the comparison above
		// uses alphaReference alone.
		r.renderStates[D3DRS_ALPHAREF] = (uint32_t)reference;
		WriteState( D3DRS_ALPHAREF, (uint32_t)reference, 84 );
	}
	return (float)previous / 255.0f;
}

/*
================
Fog
================
*/
bool EnableFog( bool on ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const bool			 previous = r.fogOn;
	if ( on == previous ) {
		return previous;
	}
	r.fogOn = on;
	return WriteState( D3DRS_FOGENABLE, on ? 1 : 0, 190 ) ? previous : false;
}

bool EnableRangeFog( bool on ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const bool			 previous = r.rangeFogOn;
	if ( on == previous ) {
		return previous;
	}
	r.rangeFogOn = on;
	return WriteState( D3DRS_RANGEFOGENABLE, on ? 1 : 0, 191 ) ? previous : false;
}

// The old colour is stored in previous before color is read, so the two arguments must be
// different objects.
void SetFogColor( const Q_Color &color, Q_Color &previous ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	previous = r.fogColor;
	if ( color.value == r.fogColor.value ) {
		return;
	}
	r.fogColor = color;
	WriteState( D3DRS_FOGCOLOR, color.value, 192 );
}

// Selects vertex fog and keeps table fog at D3DFOG_NONE. The result is the earlier vertex mode, or
// 0 when a write is refused; 0 is also the value of D3DFOG_NONE, so it does not by itself show a
// failure.
uint32_t SetFogMode( uint32_t mode ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const uint32_t		 previous = r.vertexFogMode;
	if ( mode != r.vertexFogMode ) {
		r.vertexFogMode = mode;
		if ( !WriteState( D3DRS_FOGVERTEXMODE, mode, 193 ) ) {
			return 0;
		}
	}
	// Checked even when the vertex mode is unchanged, since the table mode may still hold the
	// primed D3DFOG_LINEAR.
	if ( r.tableFogMode != D3DFOG_NONE ) {
		r.tableFogMode = D3DFOG_NONE;
		if ( !WriteState( D3DRS_FOGTABLEMODE, D3DFOG_NONE, 194 ) ) {
			return 0;
		}
	}
	return previous;
}

// The two results frame the inputs in the parameter list: earlier start, new start, new end,
// earlier end. Both results are filled before any write, so they hold even when the device refuses
// one.
void SetFogDistances( float &previousStart, float start, float end, float &previousEnd ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	previousStart = r.fogStart;
	previousEnd = r.fogEnd;
	if ( start != r.fogStart ) {
		r.fogStart = start;
		// Leaving here keeps the old end distance stored, so a later call with the same end still
		// writes it.
		if ( !WriteState( D3DRS_FOGSTART, FloatToBits( start ), 195 ) ) {
			return;
		}
	}
	if ( end != r.fogEnd ) {
		r.fogEnd = end;
		WriteState( D3DRS_FOGEND, FloatToBits( end ), 196 );
	}
}

/*
================
Ambient light
================
*/
void SetAmbientLightColor( const Q_Color &color, Q_Color &previous ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	previous = r.ambientColor;
	if ( color.value == r.ambientColor.value ) {
		return;
	}
	r.ambientColor = color;
	const uint32_t packed = PackAmbient( color, r.ambientScale );
	if ( packed != r.ambientPacked ) {
		r.ambientPacked = packed;
		r.renderStates[D3DRS_AMBIENT] = packed;
		WriteState( D3DRS_AMBIENT, packed, 77 );
	}
}

float SetAmbientScale( float scale ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	scale = ClampFloat( scale, 0.0f, 1.0f );
	const float previous = r.ambientScale;
	if ( scale == previous ) {
		return previous;
	}
	// A copy is needed because the stored colour is overwritten two lines below.
	const Q_Color color = r.ambientColor;
	r.ambientScale = scale;
	// The stored colour is replaced so that SetAmbientLightColor sees a change and packs again
	// with the new scale; with the real colour still stored, its equality test would return early.
	// The call then puts the real colour back. The scale must be assigned before that call.
	r.ambientColor = Q_Color( 1u );
	Q_Color ignored;
	SetAmbientLightColor( color, ignored );
	return previous;
}

Q_Color GetAmbientLightColor() {
	return g_Rasterizer->ambientColor;
}

float GetAmbientScale() {
	return g_Rasterizer->ambientScale;
}

void SetClearColor( const Q_Color &color, Q_Color &previous ) {
	previous = g_Rasterizer->clearColor;
	g_Rasterizer->clearColor = color;
}

// The clear values are just stored here, with no device call; the depth is held to the range 0 to
// 1.
float SetClearDepth( float depth ) {
	const float previous = g_Rasterizer->clearDepth;
	g_Rasterizer->clearDepth = ClampFloat( depth, 0.0f, 1.0f );
	return previous;
}

int32_t SetClearStencil( int32_t value ) {
	const int32_t previous = g_Rasterizer->clearStencil;
	g_Rasterizer->clearStencil = value;
	return previous;
}

/*
================
Q_Rasterizer::SetTexturePan
================
*/
void SetTexturePan( uint32_t stage, float u, float v ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// The stage test comes first, so the array is not indexed with a large stage. Direct3D 9 has
	// eight texture transforms, 0 to 7, although texturePan has sixteen rows.
	if ( stage > 7 || ( u == r.texturePan[stage][0] && v == r.texturePan[stage][1] ) ) {
		return;
	}
	if ( r.device != nullptr ) {
		D3DMATRIX m = {};
		m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
		// The pan sits in the third row because Direct3D extends a two-component texture
		// coordinate with a 1 in third place, so u = 0.25 with a pan of 0.5 gives 0.75.
		m.m[2][0] = u;
		m.m[2][1] = v;
		const HRESULT hr = r.device->SetTransform( (D3DTRANSFORMSTATETYPE)( D3DTS_TEXTURE0 + stage ), &m );
		if ( FAILED( hr ) ) {
			RasterizerError( 85, hr );
		}
	}
	r.texturePan[stage][0] = u;
	r.texturePan[stage][1] = v;
}

/*
================
Q_Rasterizer::SetEnvironmentMapTransform

The stage's texture transform; the stage's pan is then unknown, so the next SetTexturePan writes.
================
*/
void SetEnvironmentMapTransform( uint32_t stage, const Q_Matrix &matrix ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( stage > 7 ) {
		return;
	}
	if ( r.device != nullptr ) {
		D3DMATRIX m;
		// Copies the 64 bytes of a D3DMATRIX unchanged, so matrix.m must hold sixteen floats in
		// the same row order.
		std::memcpy( &m, matrix.m, sizeof( m ) );
		const HRESULT hr = r.device->SetTransform( (D3DTRANSFORMSTATETYPE)( D3DTS_TEXTURE0 + stage ), &m );
		if ( FAILED( hr ) ) {
			RasterizerError( 88, hr );
		}
	}
	// NaN compares unequal to everything, so even a pan of 0, 0 passes the test in SetTexturePan
	// and replaces this matrix.
	r.texturePan[stage][0] = r.texturePan[stage][1] = NAN;
}

/*
================
Q_Rasterizer::SetDefaultRenderStates
================
*/
void SetDefaultRenderStates() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// All the priming comes before the first write. It makes the stored copies wrong on purpose,
	// so the writes below must cover every primed state.
	Prime( DEFAULTS_BEFORE_REFERENCE );
	Prime( DEFAULTS_BEFORE_BLEND );
	Prime( DEFAULTS_AFTER_BLEND );
	r.renderStates[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA + 1;
	r.renderStates[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA + 1;
	// Lies outside the 0 to 255 range of real references, so the 0.1 threshold below is sure to be
	// written.
	r.alphaReference = -1;
	// The fog copies are set to differ from what SetDefaultFog asks for, and nothing in this
	// function writes them to the device. Until SetDefaultFog runs they do not describe the
	// device: EnableFog( true ) in between would be skipped as already set.
	r.fogOn = true;
	r.rangeFogOn = true;
	r.fogColor = Q_Color( 0xFFFFFFFFu );
	r.vertexFogMode = D3DFOG_NONE;
	r.tableFogMode = D3DFOG_LINEAR;
	r.fogStart = 0.0f;
	r.fogEnd = 0.0f;
	r.ambientColor = Q_Color( 0xFFFFFFFFu );
	r.ambientScale = 1.0f;
	r.ambientPacked = 0xFFFFFFFFu;
	r.currentFvf = -1;
	r.currentDeclaration = nullptr;

	WriteDefaults( DEFAULTS_BEFORE_REFERENCE );
	SetAlphaTestCompareValue( 0.1f );
	WriteDefaults( DEFAULTS_BEFORE_BLEND );
	uint32_t previousSource, previousDestination;
	SetBlendModes( D3DBLEND_SRCALPHA, previousSource, D3DBLEND_INVSRCALPHA, previousDestination );
	WriteDefaults( DEFAULTS_AFTER_BLEND );
	Q_Color previous;
	// Black at scale 1 packs to 0xFF000000, which differs from the primed 0xFFFFFFFF, so the
	// ambient state is written too.
	SetAmbientLightColor( Q_Color( 0u ), previous );
}

// After SetDefaultRenderStates every call here gets past its comparison: both switches go from
// true to false, the vertex mode from none to linear, the table mode from linear to none, and the
// distances from 0 and 0 to 10 and 100. At other times only the differing values are written.
void SetDefaultFog() {
	EnableFog( false );
	EnableRangeFog( false );
	Q_Color previous;
	SetFogColor( Q_Color( 0.0f, 0.0f, 1.0f, 1.0f ), previous );
	SetFogMode( D3DFOG_LINEAR );
	float previousStart, previousEnd;
	SetFogDistances( previousStart, 10.0f, 100.0f, previousEnd );
}

} // namespace Q_Rasterizer
