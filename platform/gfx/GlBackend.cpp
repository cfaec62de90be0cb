#include "platform/gfx/Backend.h"
#include "platform/gfx/FramePacer.h"
#include "platform/gfx/GlFunctions.h"
#include "platform/gfx/GlProgram.h"
#include "platform/gfx/VertexInput.h"
#include "platform/win/WindowSdl.h"
#include "platform/win/FloatUnit.h"
#include "platform/win/HostLeakScope.h"

#include <SDL2/SDL.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gfx {

bool GlFunctions::Load() {
	bool ok = true;
#define QZ_GL_LOAD( type, name )                                          \
	name = reinterpret_cast<type>( SDL_GL_GetProcAddress( "gl" #name ) ); \
	ok = ok && name != nullptr;
	QZ_GL_FUNCTIONS( QZ_GL_LOAD )
#undef QZ_GL_LOAD
	return ok;
}

namespace {

std::atomic<uint64_t> s_bytesHanded{ 0 };			  // buffer, texture and uniform bytes given to the driver
bool				  s_contextHasS3tc = false;		  // the last context opened offers S3TC compression
bool				  s_contextHasAnisotropy = false; // the last context opened offers anisotropic filtering

// How a texture format is uploaded: internal format, pixel format and type (0 for compressed formats),
// the swizzle that gives the Direct3D channels, and the internal format that decodes sRGB (0: none, the
// texture reads as it is).
struct GlTextureFormat {
	D3DFORMAT format;
	GLenum	  internalFormat;
	GLenum	  pixelFormat;
	GLenum	  type;
	GLint	  swizzle[4];
	GLenum	  srgbFormat;
};

const GlTextureFormat GL_TEXTURE_FORMATS[] = {
	{ D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, GL_SRGB8_ALPHA8 },
	{ D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, { GL_RED, GL_GREEN, GL_BLUE, GL_ONE }, GL_SRGB8_ALPHA8 },
	{ D3DFMT_R5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, { GL_RED, GL_GREEN, GL_BLUE, GL_ONE }, GL_SRGB8 },
	{ D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, { GL_RED, GL_GREEN, GL_BLUE, GL_ONE }, GL_SRGB8_ALPHA8 },
	{ D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, GL_SRGB8_ALPHA8 },
	{ D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, GL_SRGB8_ALPHA8 },
	{ D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, { GL_ZERO, GL_ZERO, GL_ZERO, GL_RED }, 0 },
	{ D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, { GL_RED, GL_RED, GL_RED, GL_ONE }, 0 },
	{ D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, { GL_RED, GL_RED, GL_RED, GL_GREEN }, 0 },
	// the S3TC formats of the extension and their sRGB forms
	{ D3DFMT_DXT1, 0x83F1, 0, 0, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, 0x8C4D },
	{ D3DFMT_DXT3, 0x83F2, 0, 0, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, 0x8C4E },
	{ D3DFMT_DXT5, 0x83F3, 0, 0, { GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA }, 0x8C4F },
};

const GlTextureFormat *FindTextureFormat( D3DFORMAT format ) {
	for ( const GlTextureFormat &f : GL_TEXTURE_FORMATS ) {
		if ( f.format == format ) {
			return f.pixelFormat == 0 && !s_contextHasS3tc ? nullptr : &f;
		}
	}
	return nullptr;
}

// The driver runs on the calling thread and expects the default floating-point environment (round to
// nearest), not the engine's round-toward-zero: a clear of 64 / 255 would otherwise store 63.
#define QZ_HOST_CALL()    \
	QZ_HOST_LEAK_SCOPE(); \
	const win::ScopedHostFloatMode qzHostFloatMode

GLenum CompareFunc( uint32_t f ) {
	static const GLenum table[] = { GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
									GL_GEQUAL, GL_ALWAYS };
	return f <= 8 ? table[f] : GL_ALWAYS;
}

GLenum BlendFactor( uint32_t b ) {
	static const GLenum table[] = { GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
									GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
									GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE };
	return b <= 11 ? table[b] : GL_ONE;
}

GLenum StencilOperation( uint32_t op ) {
	static const GLenum table[] = { GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT,
									GL_INCR_WRAP, GL_DECR_WRAP };
	return op <= 8 ? table[op] : GL_KEEP;
}

GLenum PrimitiveMode( D3DPRIMITIVETYPE type ) {
	switch ( type ) {
		case D3DPT_POINTLIST: return GL_POINTS;
		case D3DPT_LINELIST: return GL_LINES;
		case D3DPT_LINESTRIP: return GL_LINE_STRIP;
		case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
		case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
		default: return GL_TRIANGLES;
	}
}

void Multiply( const D3DMATRIX &a, const D3DMATRIX &b, D3DMATRIX &out ) {
	for ( int r = 0; r < 4; r++ ) {
		for ( int c = 0; c < 4; c++ ) {
			out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
		}
	}
}

// The upper 3 x 3 of the inverse transpose of m, row-major (normals transform by it); identity when singular.
void NormalMatrix( const D3DMATRIX &m, float out[9] ) {
	const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
	const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
	const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
	const float cof[9] = { e * i - f * h, f * g - d * i, d * h - e * g,
						   c * h - b * i, a * i - c * g, b * g - a * h,
						   b * f - c * e, c * d - a * f, a * e - b * d };
	const float det = a * cof[0] + b * cof[1] + c * cof[2];
	if ( det == 0.0f ) {
		const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
		std::memcpy( out, identity, sizeof( identity ) );
		return;
	}
	for ( int k = 0; k < 9; k++ ) {
		out[k] = cof[k] / det;
	}
}

void ColorFloats( D3DCOLOR c, float out[4] ) {
	out[0] = ( ( c >> 16 ) & 0xFF ) / 255.0f;
	out[1] = ( ( c >> 8 ) & 0xFF ) / 255.0f;
	out[2] = ( c & 0xFF ) / 255.0f;
	out[3] = ( ( c >> 24 ) & 0xFF ) / 255.0f;
}

float BitsFloat( uint32_t u ) {
	float f;
	std::memcpy( &f, &u, 4 );
	return f;
}

// Whether n floats differ from the kept copy (or the copy was never filled, its bit clear in valid); the
// copy then takes the values.
bool Changed( float *kept, const float *values, size_t n, uint32_t &valid, uint32_t bit ) {
	if ( ( valid & bit ) != 0 && std::memcmp( kept, values, n * sizeof( float ) ) == 0 ) {
		return false;
	}
	std::memcpy( kept, values, n * sizeof( float ) );
	valid |= bit;
	s_bytesHanded += n * sizeof( float );
	return true;
}

// The lighting and fog values a program reads, in the form they are sent (lights in view space).
struct LightingValues {
	float material[4][4]; // diffuse, ambient, specular, emissive
	float power;
	float globalAmbient[4];
	float lightDiffuse[GL_MAX_LIGHTS][4];
	float lightSpecular[GL_MAX_LIGHTS][4];
	float lightAmbient[GL_MAX_LIGHTS][4];
	float lightPosition[GL_MAX_LIGHTS][3];
	float lightDirection[GL_MAX_LIGHTS][3];
	float lightAttenuation[GL_MAX_LIGHTS][4];
	float lightSpot[GL_MAX_LIGHTS][3];
	float fogColor[4];
	float fogParams[4];
};

// The enabled lights in index order (at most GL_MAX_LIGHTS).
int EnabledLights( const DeviceState &state, const D3DLIGHT9 *out[GL_MAX_LIGHTS] ) {
	int n = 0;
	for ( uint32_t i = 0; i < MAX_LIGHT_INDICES && n < GL_MAX_LIGHTS; i++ ) {
		if ( state.lightEnabled[i] ) {
			out[n++] = &state.lights[i];
		}
	}
	return n;
}

void FillLightingValues( const DeviceState &state, LightingValues &v ) {
	std::memset( &v, 0, sizeof( v ) );
	const D3DMATERIAL9	&m = state.material;
	const D3DCOLORVALUE *colors[4] = { &m.Diffuse, &m.Ambient, &m.Specular, &m.Emissive };
	for ( int k = 0; k < 4; k++ ) {
		v.material[k][0] = colors[k]->r;
		v.material[k][1] = colors[k]->g;
		v.material[k][2] = colors[k]->b;
		v.material[k][3] = colors[k]->a;
	}
	v.power = m.Power;
	const uint32_t *rs = state.renderStates;
	ColorFloats( rs[D3DRS_AMBIENT], v.globalAmbient );
	ColorFloats( rs[D3DRS_FOGCOLOR], v.fogColor );
	v.fogParams[0] = BitsFloat( rs[D3DRS_FOGSTART] );
	v.fogParams[1] = BitsFloat( rs[D3DRS_FOGEND] );
	v.fogParams[2] = BitsFloat( rs[D3DRS_FOGDENSITY] );
	const D3DLIGHT9 *lights[GL_MAX_LIGHTS];
	const int		 count = EnabledLights( state, lights );
	const D3DMATRIX &view = state.view;
	for ( int i = 0; i < count; i++ ) {
		const D3DLIGHT9		&l = *lights[i];
		const D3DCOLORVALUE *lc[3] = { &l.Diffuse, &l.Specular, &l.Ambient };
		float				*dst[3] = { v.lightDiffuse[i], v.lightSpecular[i], v.lightAmbient[i] };
		for ( int k = 0; k < 3; k++ ) {
			dst[k][0] = lc[k]->r;
			dst[k][1] = lc[k]->g;
			dst[k][2] = lc[k]->b;
			dst[k][3] = lc[k]->a;
		}
		const D3DVECTOR &p = l.Position;
		const D3DVECTOR &d = l.Direction;
		for ( int c = 0; c < 3; c++ ) {
			v.lightPosition[i][c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
			v.lightDirection[i][c] = d.x * view.m[0][c] + d.y * view.m[1][c] + d.z * view.m[2][c];
		}
		float	   *dir = v.lightDirection[i];
		const float length = std::sqrt( dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2] );
		if ( length > 0.0f ) {
			dir[0] /= length;
			dir[1] /= length;
			dir[2] /= length;
		}
		v.lightAttenuation[i][0] = l.Attenuation0;
		v.lightAttenuation[i][1] = l.Attenuation1;
		v.lightAttenuation[i][2] = l.Attenuation2;
		v.lightAttenuation[i][3] = l.Range;
		v.lightSpot[i][0] = std::cos( l.Theta * 0.5f );
		v.lightSpot[i][1] = std::cos( l.Phi * 0.5f );
		v.lightSpot[i][2] = l.Falloff;
	}
}

/*
================
KeepFreedHeap

A software driver builds each frame in many blocks of tens of kilobytes and frees them once the frame is
drawn. With the allocator's defaults the freed top of the heap goes back to the system after every frame
(and larger blocks are mapped and unmapped one by one), so every page of the next frame faults in again:
freed memory is kept for reuse instead, up to the allocator's largest mapping threshold.
================
*/
void KeepFreedHeap() {
	static std::once_flag once;
	std::call_once( once, [] {
		mallopt( M_MMAP_THRESHOLD, 32 << 20 );
		mallopt( M_TRIM_THRESHOLD, 256 << 20 );
		mallopt( M_TOP_PAD, 16 << 20 );
	} );
}

// The fixed GL state a draw needs; applied only when it differs from the last one applied.
struct FixedState {
	uint32_t depthTest, depthWrite, depthFunc;
	uint32_t blend, srcBlend, dstBlend;
	uint32_t cull, fill;
	uint32_t stencil, stencilFunc, stencilRef, stencilMask, stencilWriteMask;
	uint32_t stencilFail, stencilZFail, stencilPass;
	uint32_t colorMask;
	uint32_t flipped; // the target is a texture level, drawn with rows top to bottom
	int32_t	 viewport[4];
	float	 depthRange[2];
};

/*
===============================================================================

	The OpenGL backend: every render target has its own framebuffer object,
	on a renderbuffer or, for a level of a render-target texture, on that level
	of the texture. Renderbuffers hold their rows bottom to top as GL draws
	them; texture levels are drawn upside down (clip y and winding flipped) so
	their rows run top to bottom, as uploaded textures do, and sample alike.
	Present scales the back buffer into the window.

===============================================================================
*/
class GlBackend : public Backend {
public:
	~GlBackend() override;

	HRESULT Open( const D3DPRESENT_PARAMETERS &params ) override;
	HRESULT Reset( const D3DPRESENT_PARAMETERS &params ) override;
	HRESULT CreateShader( ShaderResource *shader ) override;
	void	ForgetResource( Resource *resource ) override;
	void	Clear( const DeviceState &state, const D3DRECT &rect, uint32_t flags, D3DCOLOR color, float z,
				   uint32_t stencil ) override;
	void	Draw( const DeviceState &state, const DrawCall &draw ) override;
	HRESULT Present( IDirect3DSurface9 *backBuffer, HWND window, bool vsync ) override;
	HRESULT ReadPixels( IDirect3DSurface9 *target, uint8_t *bgra ) override;
	void	SetGammaRamp( const D3DGAMMARAMP &ramp ) override;
	bool	SupportsTextureFormat( D3DFORMAT format ) const override { return GlUploadsFormat( format ); }

private:
	void   ApplyWindowMode( const D3DPRESENT_PARAMETERS &params );
	void   SetDefaultInput( int slot );
	void   FlushPending();
	bool   BindTarget( IDirect3DSurface9 *target, IDirect3DSurface9 *depth );
	void   EnsureSurface( IDirect3DSurface9 *surface );
	GLuint Upload( Resource *resource, GLenum target, const std::vector<uint8_t> &data, size_t begin, size_t end );
	void   ApplySampler( const uint32_t *samplerStates, IDirect3DBaseTexture9 *texture, GLenum target );
	void   ApplyFixed( const FixedState &fixed );
	bool   BindInputs( const DeviceState &state, const VertexInput &in, uint64_t firstVertex, uint64_t lastVertex );
	void   SendLighting( const DeviceState &state, GlProgram &program );
	bool   UploadTexture( IDirect3DBaseTexture9 *texture, GLenum target, bool srgb );
	void   BindTextures( const DeviceState &state, const GlProgramKey &key );

	SDL_Window						  *window = nullptr; // held from the window layer until the context is deleted
	SDL_GLContext					   context = nullptr;
	GlFunctions						   gl = {};
	GlProgramCache					   programs;
	GLuint							   vao = 0;
	int								   swapInterval = -1;
	SDL_Rect						   windowedRect = {}; // the window's place before full screen made it the display's
	bool							   coversDisplay = false;
	FixedState						   applied = {};
	bool							   fixedValid = false;
	uint32_t						   enabledSlots = 0; // vertex slots whose attribute array is on
	float							   maxAnisotropy = 1.0f;
	LightingValues					   lighting = {}; // the values lightingVersion stands for
	uint64_t						   lightingVersion = 0;
	uint64_t						   stateLightingVersion = 0; // the device's version the values were made from
	std::unordered_map<GLuint, GLuint> fboDepth;				 // the depth renderbuffer attached to each target

	std::mutex			  pendingLock;
	std::vector<GLuint>	  pendingBuffers;
	std::vector<GLuint>	  pendingRenderbuffers;
	std::vector<GLuint>	  pendingFramebuffers;
	std::vector<GLuint>	  pendingTextures;
	std::vector<uint64_t> pendingShaders; // serials of released shaders whose programs go

	std::unordered_map<SDL_Window *, FramePacer> pacers; // each presented window's, held to its display's refresh
};

GlBackend::~GlBackend() {
	QZ_HOST_CALL();
	if ( context != nullptr ) {
		SDL_GL_MakeCurrent( window, context );
		FlushPending();
		programs.Clear( gl );
		if ( vao ) {
			gl.DeleteVertexArrays( 1, &vao );
		}
		SDL_GL_DeleteContext( context );
	}
	if ( window != nullptr ) {
		win::ReleaseSdlWindow( window );
	}
}

/*
================
GlBackend::Open
================
*/
HRESULT GlBackend::Open( const D3DPRESENT_PARAMETERS &params ) {
	if ( window != nullptr || !win::IsOpenGLWindow( params.hDeviceWindow ) ) {
		return D3DERR_NOTAVAILABLE;
	}
	// the context lives on its host window: held until the context is gone, whenever the window is destroyed
	window = win::HoldSdlWindow( params.hDeviceWindow );
	QZ_HOST_CALL();
	KeepFreedHeap();
	SDL_GL_SetAttribute( SDL_GL_CONTEXT_MAJOR_VERSION, 3 );
	SDL_GL_SetAttribute( SDL_GL_CONTEXT_MINOR_VERSION, 3 );
	SDL_GL_SetAttribute( SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE );
	context = SDL_GL_CreateContext( window );
	if ( context == nullptr ) {
		return D3DERR_NOTAVAILABLE;
	}
	if ( !gl.Load() ) {
		return D3DERR_NOTAVAILABLE;
	}
	s_contextHasS3tc = false;
	s_contextHasAnisotropy = false;
	GLint extensions = 0;
	gl.GetIntegerv( GL_NUM_EXTENSIONS, &extensions );
	for ( GLint i = 0; i < extensions; i++ ) {
		const char *name = reinterpret_cast<const char *>( gl.GetStringi( GL_EXTENSIONS, (GLuint)i ) );
		if ( name == nullptr ) {
			continue;
		}
		if ( std::strcmp( name, "GL_EXT_texture_compression_s3tc" ) == 0 ) {
			s_contextHasS3tc = true;
		} else if ( std::strcmp( name, "GL_EXT_texture_filter_anisotropic" ) == 0 ||
					std::strcmp( name, "GL_ARB_texture_filter_anisotropic" ) == 0 ) {
			s_contextHasAnisotropy = true;
		}
	}
	if ( s_contextHasAnisotropy ) {
		gl.GetFloatv( GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy );
	}
	gl.GenVertexArrays( 1, &vao );
	gl.BindVertexArray( vao );
	for ( int slot = 0; slot < SLOT_COUNT; slot++ ) {
		SetDefaultInput( slot );
	}
	gl.FrontFace( GL_CCW );
	gl.PixelStorei( GL_PACK_ALIGNMENT, 1 );
	ApplyWindowMode( params );
	return D3D_OK;
}

HRESULT GlBackend::Reset( const D3DPRESENT_PARAMETERS &params ) {
	QZ_HOST_CALL();
	if ( context == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	ApplyWindowMode( params );
	fixedValid = false;
	return D3D_OK;
}

/*
================
GlBackend::ApplyWindowMode

Full screen takes the desktop and scales the back buffer into it. The driver reports the display's size
as the drawable's from then on, but only a window manager resizes the window: without one it would keep
the size of the display mode and show the lower-left part of the frame. The window is first given the
display's place and size itself, so that it is as large as what is drawn into it; windowed again, it
goes back to where it was.
================
*/
void GlBackend::ApplyWindowMode( const D3DPRESENT_PARAMETERS &params ) {
	if ( params.Windowed ) {
		SDL_SetWindowFullscreen( window, 0 );
		if ( coversDisplay ) {
			coversDisplay = false;
			SDL_SetWindowSize( window, windowedRect.w, windowedRect.h );
			SDL_SetWindowPosition( window, windowedRect.x, windowedRect.y );
		}
		return;
	}
	SDL_Rect  bounds = {};
	const int display = SDL_GetWindowDisplayIndex( window );
	if ( !coversDisplay && display >= 0 && SDL_GetDisplayBounds( display, &bounds ) == 0 ) {
		SDL_GetWindowPosition( window, &windowedRect.x, &windowedRect.y );
		SDL_GetWindowSize( window, &windowedRect.w, &windowedRect.h );
		coversDisplay = true;
		SDL_SetWindowPosition( window, bounds.x, bounds.y );
		SDL_SetWindowSize( window, bounds.w, bounds.h );
	}
	SDL_SetWindowFullscreen( window, SDL_WINDOW_FULLSCREEN_DESKTOP );
}

HRESULT GlBackend::CreateShader( ShaderResource *shader ) {
	QZ_HOST_CALL();
	if ( context == nullptr || !GlCheckShader( gl, *shader ) ) {
		return D3DERR_INVALIDCALL;
	}
	return D3D_OK;
}

void GlBackend::ForgetResource( Resource *resource ) {
	std::lock_guard<std::mutex> guard( pendingLock );
	if ( const ShaderResource *shader = dynamic_cast<ShaderResource *>( resource ) ) {
		pendingShaders.push_back( shader->serial );
	} else if ( dynamic_cast<IDirect3DSurface9 *>( resource ) ) {
		if ( resource->backendName ) {
			pendingRenderbuffers.push_back( resource->backendName );
		}
		if ( resource->backendName2 ) {
			pendingFramebuffers.push_back( resource->backendName2 );
		}
	} else if ( dynamic_cast<IDirect3DBaseTexture9 *>( resource ) ) {
		if ( resource->backendName ) {
			pendingTextures.push_back( resource->backendName );
		}
	} else if ( resource->backendName ) {
		pendingBuffers.push_back( resource->backendName );
	}
	resource->backendName = 0;
	resource->backendName2 = 0;
	resource->backendVersion = 0;
}

void GlBackend::FlushPending() {
	std::lock_guard<std::mutex> guard( pendingLock );
	if ( !pendingBuffers.empty() ) {
		gl.DeleteBuffers( (GLsizei)pendingBuffers.size(), pendingBuffers.data() );
		pendingBuffers.clear();
	}
	if ( !pendingRenderbuffers.empty() ) {
		gl.DeleteRenderbuffers( (GLsizei)pendingRenderbuffers.size(), pendingRenderbuffers.data() );
		pendingRenderbuffers.clear();
	}
	if ( !pendingTextures.empty() ) {
		gl.DeleteTextures( (GLsizei)pendingTextures.size(), pendingTextures.data() );
		pendingTextures.clear();
	}
	for ( uint64_t serial : pendingShaders ) {
		programs.ForgetShader( gl, serial );
	}
	pendingShaders.clear();
	for ( GLuint fbo : pendingFramebuffers ) {
		fboDepth.erase( fbo );
	}
	if ( !pendingFramebuffers.empty() ) {
		gl.DeleteFramebuffers( (GLsizei)pendingFramebuffers.size(), pendingFramebuffers.data() );
		pendingFramebuffers.clear();
	}
}

/*
================
GlBackend::EnsureSurface

Render targets get a colour renderbuffer and a framebuffer; depth surfaces a depth-stencil renderbuffer.
================
*/
void GlBackend::EnsureSurface( IDirect3DSurface9 *s ) {
	if ( s->backendName != 0 || s->backendName2 != 0 ) {
		return;
	}
	if ( s->container != nullptr ) {
		// a level of a render-target texture: the framebuffer draws into the texture itself
		IDirect3DBaseTexture9 *t = s->container;
		const bool			   cube = t->type == D3DRTYPE_CUBETEXTURE;
		if ( !UploadTexture( t, cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, false ) ) {
			return;
		}
		gl.GenFramebuffers( 1, &s->backendName2 );
		gl.BindFramebuffer( GL_FRAMEBUFFER, s->backendName2 );
		gl.FramebufferTexture2D( GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
								 cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face : GL_TEXTURE_2D, t->backendName,
								 (GLint)s->level );
		fboDepth[s->backendName2] = 0;
		fixedValid = false;
		return;
	}
	const bool depth = ( s->desc.Usage & D3DUSAGE_DEPTHSTENCIL ) != 0;
	gl.GenRenderbuffers( 1, &s->backendName );
	gl.BindRenderbuffer( GL_RENDERBUFFER, s->backendName );
	gl.RenderbufferStorage( GL_RENDERBUFFER, depth ? GL_DEPTH24_STENCIL8 : GL_RGBA8, (GLsizei)s->desc.Width,
							(GLsizei)s->desc.Height );
	if ( !depth ) {
		gl.GenFramebuffers( 1, &s->backendName2 );
		gl.BindFramebuffer( GL_FRAMEBUFFER, s->backendName2 );
		gl.FramebufferRenderbuffer( GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->backendName );
		fboDepth[s->backendName2] = 0;
		// a new target starts black, as the device's back buffer does
		gl.Disable( GL_SCISSOR_TEST );
		gl.ColorMask( GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE );
		gl.ClearColor( 0.0f, 0.0f, 0.0f, 1.0f );
		gl.Clear( GL_COLOR_BUFFER_BIT );
		fixedValid = false;
	}
}

bool GlBackend::BindTarget( IDirect3DSurface9 *target, IDirect3DSurface9 *depth ) {
	if ( target == nullptr ) {
		return false;
	}
	EnsureSurface( target );
	if ( target->backendName2 == 0 ) {
		return false;
	}
	GLuint depthName = 0;
	if ( depth != nullptr ) {
		EnsureSurface( depth );
		depthName = depth->backendName;
	}
	gl.BindFramebuffer( GL_FRAMEBUFFER, target->backendName2 );
	GLuint &attached = fboDepth[target->backendName2];
	if ( attached != depthName ) {
		gl.FramebufferRenderbuffer( GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthName );
		attached = depthName;
	}
	return true;
}

/*
================
GlBackend::Upload

Binds the buffer object of a buffer, made with the whole contents on first use. Later, of the bytes
changed since the driver's copy, only those in [begin, end) (what the draw reads) are sent; what stays
changed outside goes with a later draw that reads it. A dynamic buffer refilled whole every frame thus
sends only what its draws use.
================
*/
GLuint GlBackend::Upload( Resource *r, GLenum target, const std::vector<uint8_t> &data, size_t begin, size_t end ) {
	if ( r->backendName == 0 ) {
		gl.GenBuffers( 1, &r->backendName );
		r->backendVersion = 0;
	}
	gl.BindBuffer( target, r->backendName );
	if ( r->backendVersion == 0 ) {
		gl.BufferData( target, (GLsizeiptr)data.size(), data.data(), GL_DYNAMIC_DRAW );
		s_bytesHanded += data.size();
		r->dirtyBegin = r->dirtyEnd = 0;
	} else if ( r->dirtyEnd > r->dirtyBegin ) {
		end = end < data.size() ? end : data.size();
		const size_t from = begin > r->dirtyBegin ? begin : r->dirtyBegin;
		const size_t to = end < r->dirtyEnd ? end : r->dirtyEnd;
		if ( from < to ) {
			gl.BufferSubData( target, (GLintptr)from, (GLsizeiptr)( to - from ), data.data() + from );
			s_bytesHanded += to - from;
			// what was sent leaves the changed range when it was its start or its end
			if ( from == r->dirtyBegin && to == r->dirtyEnd ) {
				r->dirtyBegin = r->dirtyEnd = 0;
			} else if ( from == r->dirtyBegin ) {
				r->dirtyBegin = (uint32_t)to;
			} else if ( to == r->dirtyEnd ) {
				r->dirtyEnd = (uint32_t)from;
			}
		}
	}
	r->backendVersion = r->version;
	return r->backendName;
}

void GlBackend::ApplyFixed( const FixedState &f ) {
	const bool		  all = !fixedValid;
	const FixedState &a = applied;
	auto			  toggle = [this]( GLenum cap, uint32_t on ) {
		 if ( on ) {
			 gl.Enable( cap );
		 } else {
			 gl.Disable( cap );
		 }
	};
	if ( all || f.depthTest != a.depthTest ) toggle( GL_DEPTH_TEST, f.depthTest );
	if ( all || f.depthWrite != a.depthWrite ) gl.DepthMask( f.depthWrite ? GL_TRUE : GL_FALSE );
	if ( all || f.depthFunc != a.depthFunc ) gl.DepthFunc( CompareFunc( f.depthFunc ) );
	if ( all || f.blend != a.blend ) toggle( GL_BLEND, f.blend );
	if ( all || f.srcBlend != a.srcBlend || f.dstBlend != a.dstBlend ) {
		gl.BlendFunc( BlendFactor( f.srcBlend ), BlendFactor( f.dstBlend ) );
	}
	if ( all || f.cull != a.cull || f.flipped != a.flipped ) {
		// front faces turn counter-clockwise on screen, as in the window; a flipped target turns them over
		toggle( GL_CULL_FACE, f.cull != D3DCULL_NONE );
		if ( f.cull != D3DCULL_NONE ) {
			gl.CullFace( ( f.cull == D3DCULL_CW ) != ( f.flipped != 0 ) ? GL_BACK : GL_FRONT );
		}
	}
	if ( all || f.fill != a.fill ) {
		gl.PolygonMode( GL_FRONT_AND_BACK, f.fill == D3DFILL_POINT ? GL_POINT : f.fill == D3DFILL_WIREFRAME ? GL_LINE :
																											  GL_FILL );
	}
	if ( all || f.stencil != a.stencil ) toggle( GL_STENCIL_TEST, f.stencil );
	if ( all || f.stencilFunc != a.stencilFunc || f.stencilRef != a.stencilRef || f.stencilMask != a.stencilMask ) {
		gl.StencilFunc( CompareFunc( f.stencilFunc ), (GLint)f.stencilRef, f.stencilMask );
	}
	if ( all || f.stencilWriteMask != a.stencilWriteMask ) gl.StencilMask( f.stencilWriteMask );
	if ( all || f.stencilFail != a.stencilFail || f.stencilZFail != a.stencilZFail || f.stencilPass != a.stencilPass ) {
		gl.StencilOp( StencilOperation( f.stencilFail ), StencilOperation( f.stencilZFail ),
					  StencilOperation( f.stencilPass ) );
	}
	if ( all || f.colorMask != a.colorMask ) {
		gl.ColorMask( ( f.colorMask & 1 ) != 0, ( f.colorMask & 2 ) != 0, ( f.colorMask & 4 ) != 0,
					  ( f.colorMask & 8 ) != 0 );
	}
	if ( all || std::memcmp( f.viewport, a.viewport, sizeof( f.viewport ) ) != 0 ) {
		gl.Viewport( f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3] );
	}
	if ( all || f.depthRange[0] != a.depthRange[0] || f.depthRange[1] != a.depthRange[1] ) {
		gl.DepthRange( f.depthRange[0], f.depthRange[1] );
	}
	if ( all ) {
		gl.Disable( GL_SCISSOR_TEST );
	}
	applied = f;
	fixedValid = true;
}

/*
================
GlBackend::Clear
================
*/
void GlBackend::Clear( const DeviceState &state, const D3DRECT &rect, uint32_t flags, D3DCOLOR color, float z,
					   uint32_t stencil ) {
	QZ_HOST_CALL();
	FlushPending();
	if ( !BindTarget( state.renderTarget, state.depthStencil ) ) {
		return;
	}
	const int32_t height = (int32_t)state.renderTarget->desc.Height;
	gl.Enable( GL_SCISSOR_TEST );
	const bool flipped = state.renderTarget->container != nullptr;
	gl.Scissor( rect.x1, flipped ? rect.y1 : height - rect.y2, rect.x2 - rect.x1, rect.y2 - rect.y1 );
	GLbitfield mask = 0;
	if ( flags & D3DCLEAR_TARGET ) {
		gl.ColorMask( GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE );
		gl.ClearColor( ( ( color >> 16 ) & 0xFF ) / 255.0f, ( ( color >> 8 ) & 0xFF ) / 255.0f, ( color & 0xFF ) / 255.0f,
					   ( ( color >> 24 ) & 0xFF ) / 255.0f );
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if ( flags & D3DCLEAR_ZBUFFER ) {
		gl.DepthMask( GL_TRUE );
		gl.ClearDepth( z );
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	if ( flags & D3DCLEAR_STENCIL ) {
		gl.StencilMask( 0xFF );
		gl.ClearStencil( (GLint)stencil );
		mask |= GL_STENCIL_BUFFER_BIT;
	}
	gl.Clear( mask );
	gl.Disable( GL_SCISSOR_TEST );
	fixedValid = false;
}

// What an absent input reads: diffuse white, specular and everything else 0 (w 1).
void GlBackend::SetDefaultInput( int slot ) {
	const float v = slot == SLOT_DIFFUSE ? 1.0f : 0.0f;
	gl.VertexAttrib4f( (GLuint)slot, v, v, v, slot == SLOT_SPECULAR ? 0.0f : 1.0f );
}

/*
================
GlBackend::BindInputs

Points each present slot at its stream; the others read their defaults. Of each stream, the vertices
firstVertex to lastVertex are the ones the draw reads. False when a stream is missing.
================
*/
bool GlBackend::BindInputs( const DeviceState &state, const VertexInput &in, uint64_t firstVertex, uint64_t lastVertex ) {
	for ( int slot = 0; slot < SLOT_COUNT; slot++ ) {
		const VertexAttribute &a = in.slots[slot];
		if ( a.present && state.streams[a.stream].buffer == nullptr ) {
			return false;
		}
	}
	for ( int slot = 0; slot < SLOT_COUNT; slot++ ) {
		const VertexAttribute &a = in.slots[slot];
		const uint32_t		   bit = 1u << slot;
		if ( !a.present ) {
			if ( enabledSlots & bit ) {
				gl.DisableVertexAttribArray( (GLuint)slot );
				SetDefaultInput( slot );
				enabledSlots &= ~bit;
			}
			continue;
		}
		const VertexTypeInfo &type = *GetVertexTypeInfo( a.type );
		const StreamSource	 &s = state.streams[a.stream];
		// the bytes of the vertices read; all of them for a stride of 0 (GL reads such a stream packed)
		const uint64_t		  elementEnd = (uint64_t)a.offset + type.bytes;
		const uint64_t		  begin = s.stride == 0 ? 0 : s.offset + firstVertex * s.stride;
		const uint64_t		  end = s.stride == 0 ? s.buffer->data.size() :
													s.offset + lastVertex * s.stride + ( elementEnd > s.stride ? elementEnd : s.stride );
		Upload( s.buffer, GL_ARRAY_BUFFER, s.buffer->data, (size_t)begin, (size_t)end );
		const void *offset = reinterpret_cast<const void *>( (uintptr_t)( s.offset + a.offset ) );
		if ( type.form == VertexTypeInfo::COLOR_BGRA ) {
			gl.VertexAttribPointer( (GLuint)slot, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei)s.stride, offset );
		} else if ( type.form == VertexTypeInfo::BYTES ) {
			gl.VertexAttribPointer( (GLuint)slot, 4, GL_UNSIGNED_BYTE, GL_FALSE, (GLsizei)s.stride, offset );
		} else {
			gl.VertexAttribPointer( (GLuint)slot, type.components, GL_FLOAT, GL_FALSE, (GLsizei)s.stride, offset );
		}
		if ( ( enabledSlots & bit ) == 0 ) {
			gl.EnableVertexAttribArray( (GLuint)slot );
			enabledSlots |= bit;
		}
	}
	return true;
}

/*
================
GlBackend::SendLighting

Material, lights and fog go to a program only when they changed since it last received them.
================
*/
void GlBackend::SendLighting( const DeviceState &state, GlProgram &p ) {
	if ( lightingVersion == 0 || state.lightingVersion != stateLightingVersion ) {
		LightingValues now;
		FillLightingValues( state, now );
		stateLightingVersion = state.lightingVersion;
		if ( lightingVersion == 0 || std::memcmp( &now, &lighting, sizeof( now ) ) != 0 ) {
			lighting = now;
			lightingVersion++;
		}
	}
	if ( p.lightingVersion == lightingVersion ) {
		return;
	}
	p.lightingVersion = lightingVersion;
	s_bytesHanded += sizeof( LightingValues );
	const LightingValues &v = lighting;
	gl.Uniform4fv( p.materialDiffuse, 1, v.material[0] );
	gl.Uniform4fv( p.materialAmbient, 1, v.material[1] );
	gl.Uniform4fv( p.materialSpecular, 1, v.material[2] );
	gl.Uniform4fv( p.materialEmissive, 1, v.material[3] );
	gl.Uniform1f( p.materialPower, v.power );
	gl.Uniform4fv( p.globalAmbient, 1, v.globalAmbient );
	gl.Uniform4fv( p.lightDiffuse, GL_MAX_LIGHTS, v.lightDiffuse[0] );
	gl.Uniform4fv( p.lightSpecular, GL_MAX_LIGHTS, v.lightSpecular[0] );
	gl.Uniform4fv( p.lightAmbient, GL_MAX_LIGHTS, v.lightAmbient[0] );
	gl.Uniform3fv( p.lightPosition, GL_MAX_LIGHTS, v.lightPosition[0] );
	gl.Uniform3fv( p.lightDirection, GL_MAX_LIGHTS, v.lightDirection[0] );
	gl.Uniform4fv( p.lightAttenuation, GL_MAX_LIGHTS, v.lightAttenuation[0] );
	gl.Uniform3fv( p.lightSpot, GL_MAX_LIGHTS, v.lightSpot[0] );
	gl.Uniform4fv( p.fogColor, 1, v.fogColor );
	gl.Uniform4fv( p.fogParams, 1, v.fogParams );
}

// The effective source of a lit colour: the vertex colours only with COLORVERTEX and when present.
uint8_t ColorSource( uint32_t source, bool colorVertex, const VertexInput &in ) {
	if ( !colorVertex || ( source == D3DMCS_COLOR1 && !in.Has( SLOT_DIFFUSE ) ) ||
		 ( source == D3DMCS_COLOR2 && !in.Has( SLOT_SPECULAR ) ) || source > D3DMCS_COLOR2 ) {
		return D3DMCS_MATERIAL;
	}
	return (uint8_t)source;
}

/*
================
GlProgramKeyOf

The switches of the draw's state that change the generated code.
================
*/
GlProgramKey GlProgramKeyOf( const DeviceState &state, const VertexInput &in ) {
	const uint32_t *rs = state.renderStates;
	GlProgramKey	key;
	const bool		shaderVertices = state.vertexShader != nullptr;
	key.vertexShader = shaderVertices ? state.vertexShader->serial : 0;
	key.pixelShader = state.pixelShader != nullptr ? state.pixelShader->serial : 0;
	key.pretransformed = in.pretransformed && !shaderVertices;
	key.alphaFunc = (uint8_t)( rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] < 8 ? rs[D3DRS_ALPHAFUNC] : 0 );
	key.specularEnable = rs[D3DRS_SPECULARENABLE] != 0 && key.pixelShader == 0;
	key.lighting = !key.pretransformed && !shaderVertices && rs[D3DRS_LIGHTING] != 0;
	if ( key.lighting ) {
		const D3DLIGHT9 *lights[GL_MAX_LIGHTS];
		key.lightCount = (uint8_t)EnabledLights( state, lights );
		for ( int i = 0; i < key.lightCount; i++ ) {
			key.lightTypes[i] = (uint8_t)lights[i]->Type;
		}
		const bool colorVertex = rs[D3DRS_COLORVERTEX] != 0;
		key.diffuseSource = ColorSource( rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex, in );
		key.ambientSource = ColorSource( rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex, in );
		key.specularSource = ColorSource( rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex, in );
		key.emissiveSource = ColorSource( rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex, in );
		key.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
		key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
	}
	if ( rs[D3DRS_FOGENABLE] ) {
		const uint32_t table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
		if ( table >= D3DFOG_EXP && table <= D3DFOG_LINEAR ) {
			key.fogSource = FOG_TABLE;
			key.fogMode = (uint8_t)table;
		} else if ( shaderVertices ) {
			key.fogSource = FOG_SPECULAR; // the shader's fog output
		} else if ( !in.pretransformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR ) {
			key.fogSource = FOG_VERTEX;
			key.fogMode = (uint8_t)vertex;
			key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
		} else {
			key.fogSource = FOG_SPECULAR;
		}
	}
	if ( key.pixelShader != 0 ) {
		// a pixel shader samples sampler s with the coordinates of stage s: only the textures and the
		// coordinates of the stages count
		for ( int s = 0; s < GL_MAX_STAGES; s++ ) {
			const uint32_t				*ts = state.stageStates[s];
			GlStageKey					&st = key.stages[s];
			const IDirect3DBaseTexture9 *texture = state.textures[s];
			if ( texture != nullptr && texture->type == D3DRTYPE_TEXTURE && GlUploadsFormat( texture->format ) ) {
				st.texture = STAGE_TEXTURE_2D;
			}
			const uint32_t index = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
			const uint32_t gen = ts[D3DTSS_TEXCOORDINDEX] >> 16;
			st.coordIndex = (uint8_t)( index < 8 ? index : 0 );
			st.coordGen = (uint8_t)( !key.pretransformed && !shaderVertices && gen <= 4 ? gen : 0 );
			const VertexAttribute &set = in.slots[SLOT_TEXCOORD0 + st.coordIndex];
			st.coordCount = set.present ? GetVertexTypeInfo( set.type )->components : 0;
			const uint32_t count = ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
			if ( !shaderVertices && count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4 ) {
				st.transform =
					(uint8_t)( count | ( ( ts[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED ) ? 0x80 : 0 ) );
			}
		}
		key.stageCount = GL_MAX_STAGES;
		return key;
	}
	// the stages run until a disabled (or unknown) colour operation, or one whose first argument is a
	// missing texture
	for ( int s = 0; s < GL_MAX_STAGES; s++ ) {
		const uint32_t *ts = state.stageStates[s];
		const uint32_t	op = ts[D3DTSS_COLOROP];
		if ( op <= D3DTOP_DISABLE || op > D3DTOP_LERP ) {
			break;
		}
		const IDirect3DBaseTexture9 *texture = state.textures[s];
		const bool					 usable = texture != nullptr && GlUploadsFormat( texture->format );
		if ( !usable && ( ts[D3DTSS_COLORARG1] & D3DTA_SELECTMASK ) == D3DTA_TEXTURE ) {
			break;
		}
		GlStageKey &st = key.stages[s];
		st.colorOp = (uint8_t)op;
		st.colorArg[0] = (uint8_t)( ts[D3DTSS_COLORARG0] & 0x3F );
		st.colorArg[1] = (uint8_t)( ts[D3DTSS_COLORARG1] & 0x3F );
		st.colorArg[2] = (uint8_t)( ts[D3DTSS_COLORARG2] & 0x3F );
		const uint32_t alphaOp = ts[D3DTSS_ALPHAOP];
		st.alphaOp = (uint8_t)( alphaOp <= D3DTOP_LERP ? alphaOp : 0 );
		st.alphaArg[0] = (uint8_t)( ts[D3DTSS_ALPHAARG0] & 0x3F );
		st.alphaArg[1] = (uint8_t)( ts[D3DTSS_ALPHAARG1] & 0x3F );
		st.alphaArg[2] = (uint8_t)( ts[D3DTSS_ALPHAARG2] & 0x3F );
		st.result = (uint8_t)( ts[D3DTSS_RESULTARG] == D3DTA_TEMP ? D3DTA_TEMP : D3DTA_CURRENT );
		if ( usable ) {
			st.texture = texture->type == D3DRTYPE_CUBETEXTURE ? STAGE_TEXTURE_CUBE : STAGE_TEXTURE_2D;
		}
		const uint32_t index = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
		const uint32_t gen = ts[D3DTSS_TEXCOORDINDEX] >> 16;
		st.coordIndex = (uint8_t)( index < 8 ? index : 0 );
		st.coordGen = (uint8_t)( !in.pretransformed && !shaderVertices && gen <= 4 ? gen : 0 );
		const VertexAttribute &set = in.slots[SLOT_TEXCOORD0 + st.coordIndex];
		st.coordCount = set.present ? GetVertexTypeInfo( set.type )->components : 0;
		const uint32_t flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
		const uint32_t count = flags & 0xFF;
		if ( !shaderVertices && count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4 ) {
			st.transform = (uint8_t)( count | ( ( flags & D3DTTFF_PROJECTED ) ? 0x80 : 0 ) );
		}
		key.stageCount = (uint8_t)( s + 1 );
	}
	return key;
}

// Whether a stage generates coordinates from the normal (which needs the normal matrix).
bool UsesNormals( const GlProgramKey &key ) {
	for ( int s = 0; s < key.stageCount; s++ ) {
		const uint8_t gen = key.stages[s].coordGen;
		if ( gen == 1 || gen == 3 || gen == 4 ) {
			return true;
		}
	}
	return false;
}

bool UsesViewSpace( const GlProgramKey &key ) {
	for ( int s = 0; s < key.stageCount; s++ ) {
		if ( key.stages[s].coordGen != 0 ) {
			return true;
		}
	}
	return false;
}

GLint GlAddress( uint32_t mode ) {
	switch ( mode ) {
		case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
		case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
		case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
		case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
		default: return GL_REPEAT;
	}
}

GLint GlMinFilter( uint32_t min, uint32_t mip ) {
	const bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
	if ( mip == D3DTEXF_POINT ) {
		return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
	}
	if ( mip == D3DTEXF_LINEAR || mip == D3DTEXF_ANISOTROPIC ) {
		return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
	}
	return linear ? GL_LINEAR : GL_NEAREST;
}

/*
================
GlBackend::UploadTexture

Makes the GL texture of a texture and sends every level of every face changed since the last upload, or
all of them when the texture is asked for with the other sRGB decoding than it was sent with (backendName2
holds 1 for an sRGB upload). Render-target textures are drawn into on the GL side: they keep their
decoding, so a new upload never drops what was drawn. False when the format has no upload.
================
*/
bool GlBackend::UploadTexture( IDirect3DBaseTexture9 *t, GLenum target, bool srgb ) {
	const GlTextureFormat *format = FindTextureFormat( t->format );
	if ( format == nullptr ) {
		return false;
	}
	srgb = srgb && format->srgbFormat != 0 && ( t->usage & D3DUSAGE_RENDERTARGET ) == 0;
	if ( t->backendName == 0 ) {
		gl.GenTextures( 1, &t->backendName );
		t->backendVersion = 0;
		t->backendName2 = 0;
	}
	gl.BindTexture( target, t->backendName );
	const bool sameDecoding = ( t->backendName2 != 0 ) == srgb || ( t->usage & D3DUSAGE_RENDERTARGET ) != 0;
	if ( t->backendVersion == t->version && sameDecoding ) {
		return true;
	}
	const GLenum internalFormat = srgb ? format->srgbFormat : format->internalFormat;
	gl.PixelStorei( GL_UNPACK_ALIGNMENT, 1 );
	gl.TexParameteriv( target, GL_TEXTURE_SWIZZLE_RGBA, format->swizzle );
	gl.TexParameteri( target, GL_TEXTURE_MAX_LEVEL, (GLint)t->levels - 1 );
	for ( uint32_t face = 0; face < t->faces; face++ ) {
		const GLenum image = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
		for ( uint32_t level = 0; level < t->levels; level++ ) {
			const std::vector<uint8_t> &bytes = t->data[face * t->levels + level];
			const GLsizei				w = (GLsizei)t->LevelWidth( level ), h = (GLsizei)t->LevelHeight( level );
			if ( bytes.size() < LevelSize( t->format, (uint32_t)w, (uint32_t)h ) ) {
				return false;
			}
			s_bytesHanded += bytes.size();
			if ( format->pixelFormat == 0 ) {
				gl.CompressedTexImage2D( image, (GLint)level, internalFormat, w, h, 0,
										 (GLsizei)LevelSize( t->format, (uint32_t)w, (uint32_t)h ), bytes.data() );
			} else {
				gl.TexImage2D( image, (GLint)level, (GLint)internalFormat, w, h, 0, format->pixelFormat,
							   format->type, bytes.data() );
			}
		}
	}
	t->backendVersion = t->version;
	t->backendName2 = srgb ? 1 : 0;
	return true;
}

/*
================
GlBackend::ApplySampler

The sampler states of a stage on its bound texture. MAXANISOTROPY counts only with an anisotropic filter,
within what the context offers; ELEMENTINDEX, DMAPOFFSET and the WRAP states are kept by the device and
change nothing here.
================
*/
void GlBackend::ApplySampler( const uint32_t *ss, IDirect3DBaseTexture9 *t, GLenum target ) {
	gl.TexParameteri( target, GL_TEXTURE_WRAP_S, GlAddress( ss[D3DSAMP_ADDRESSU] ) );
	gl.TexParameteri( target, GL_TEXTURE_WRAP_T, GlAddress( ss[D3DSAMP_ADDRESSV] ) );
	gl.TexParameteri( target, GL_TEXTURE_WRAP_R, GlAddress( ss[D3DSAMP_ADDRESSW] ) );
	const uint32_t mag = ss[D3DSAMP_MAGFILTER];
	const uint32_t min = ss[D3DSAMP_MINFILTER];
	gl.TexParameteri( target, GL_TEXTURE_MAG_FILTER,
					  mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST );
	gl.TexParameteri( target, GL_TEXTURE_MIN_FILTER,
					  GlMinFilter( min, t->levels > 1 ? ss[D3DSAMP_MIPFILTER] : D3DTEXF_NONE ) );
	// the largest level used: MAXMIPLEVEL counts from the largest
	const uint32_t base = ss[D3DSAMP_MAXMIPLEVEL] < t->levels ? ss[D3DSAMP_MAXMIPLEVEL] : t->levels - 1;
	gl.TexParameteri( target, GL_TEXTURE_BASE_LEVEL, (GLint)base );
	float bias;
	std::memcpy( &bias, &ss[D3DSAMP_MIPMAPLODBIAS], 4 );
	gl.TexParameterf( target, GL_TEXTURE_LOD_BIAS, std::isfinite( bias ) ? bias : 0.0f );
	float border[4];
	ColorFloats( ss[D3DSAMP_BORDERCOLOR], border );
	gl.TexParameterfv( target, GL_TEXTURE_BORDER_COLOR, border );
	if ( s_contextHasAnisotropy ) {
		float		   anisotropy = 1.0f;
		const uint32_t wanted = ss[D3DSAMP_MAXANISOTROPY];
		if ( min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC ) {
			anisotropy = wanted < 1 ? 1.0f : wanted > maxAnisotropy ? maxAnisotropy :
																	  (float)wanted;
		}
		gl.TexParameterf( target, GL_TEXTURE_MAX_ANISOTROPY, anisotropy );
	}
}

/*
================
GlBackend::BindTextures

Binds the texture of each stage that samples one to its unit with the sampler states of the stage's sampler.
================
*/
void GlBackend::BindTextures( const DeviceState &state, const GlProgramKey &key ) {
	for ( int s = 0; s < key.stageCount; s++ ) {
		if ( key.stages[s].texture == STAGE_TEXTURE_NONE ) {
			continue;
		}
		IDirect3DBaseTexture9 *t = state.textures[s];
		const GLenum		   target = key.stages[s].texture == STAGE_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
		gl.ActiveTexture( GL_TEXTURE0 + (GLenum)s );
		if ( !UploadTexture( t, target, state.samplerStates[s][D3DSAMP_SRGBTEXTURE] != 0 ) ) {
			continue;
		}
		ApplySampler( state.samplerStates[s], t, target );
	}
	gl.ActiveTexture( GL_TEXTURE0 );
}

/*
================
GlBackend::Draw
================
*/
void GlBackend::Draw( const DeviceState &state, const DrawCall &draw ) {
	QZ_HOST_CALL();
	FlushPending();
	VertexInput in;
	const bool	ok = state.declaration ? InputFromDeclaration( *state.declaration, in ) : InputFromFvf( state.fvf, in );
	if ( !ok ) {
		return;
	}
	for ( const VertexAttribute &a : in.slots ) {
		if ( a.present && state.streams[a.stream].buffer == nullptr ) {
			return;
		}
	}
	if ( !BindTarget( state.renderTarget, state.depthStencil ) ) {
		return;
	}
	const uint32_t	   *rs = state.renderStates;
	const int32_t		targetW = (int32_t)state.renderTarget->desc.Width;
	const int32_t		targetH = (int32_t)state.renderTarget->desc.Height;
	const D3DVIEWPORT9 &vp = state.viewport;

	FixedState f;
	f.depthTest = state.depthStencil != nullptr && rs[D3DRS_ZENABLE] != 0;
	f.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
	f.depthFunc = rs[D3DRS_ZFUNC];
	f.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
	f.srcBlend = rs[D3DRS_SRCBLEND];
	f.dstBlend = rs[D3DRS_DESTBLEND];
	f.cull = rs[D3DRS_CULLMODE];
	f.fill = rs[D3DRS_FILLMODE];
	f.stencil = state.depthStencil != nullptr && rs[D3DRS_STENCILENABLE] != 0;
	f.stencilFunc = rs[D3DRS_STENCILFUNC];
	f.stencilRef = rs[D3DRS_STENCILREF];
	f.stencilMask = rs[D3DRS_STENCILMASK];
	f.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
	f.stencilFail = rs[D3DRS_STENCILFAIL];
	f.stencilZFail = rs[D3DRS_STENCILZFAIL];
	f.stencilPass = rs[D3DRS_STENCILPASS];
	f.colorMask = rs[D3DRS_COLORWRITEENABLE];
	f.flipped = state.renderTarget->container != nullptr;
	if ( in.pretransformed && state.vertexShader == nullptr ) {
		// screen positions address the whole target
		f.viewport[0] = 0;
		f.viewport[1] = 0;
		f.viewport[2] = targetW;
		f.viewport[3] = targetH;
		f.depthRange[0] = 0.0f;
		f.depthRange[1] = 1.0f;
	} else {
		f.viewport[0] = (int32_t)vp.X;
		f.viewport[1] = f.flipped ? (int32_t)vp.Y : targetH - (int32_t)( vp.Y + vp.Height );
		f.viewport[2] = (int32_t)vp.Width;
		f.viewport[3] = (int32_t)vp.Height;
		f.depthRange[0] = vp.MinZ;
		f.depthRange[1] = vp.MaxZ;
	}
	ApplyFixed( f );

	const GlProgramKey key = GlProgramKeyOf( state, in );
	GlProgram		  *program = programs.Get( gl, key, state.vertexShader, state.pixelShader );
	if ( program == nullptr ) {
		return;
	}
	gl.UseProgram( program->name );
	GlProgram::Sent &sent = program->sent;
	enum : uint32_t {
		SENT_WVP = 1u << 0,
		SENT_WV = 1u << 1,
		SENT_NORMAL = 1u << 2,
		SENT_TARGET = 1u << 3,
		SENT_HALF_PIXEL = 1u << 4,
		SENT_CLIP_FLIP = 1u << 5,
		SENT_ALPHA_REF = 1u << 6,
		SENT_FACTOR = 1u << 7,
		SENT_STAGE_CONSTANT = 1u << 8,
		SENT_BUMP = 1u << 9,
		SENT_LUMINANCE = 1u << 10,
		SENT_TEXTURE_MATRIX = 1u << 11, // and the seven bits above it, one per stage
	};
	const float clipFlip = f.flipped ? -1.0f : 1.0f;
	if ( Changed( &sent.clipFlip, &clipFlip, 1, sent.valid, SENT_CLIP_FLIP ) ) {
		gl.Uniform1f( program->clipFlip, clipFlip );
	}
	if ( ( key.vertexShader || key.pixelShader ) && program->constantsVersion != state.constantsVersion ) {
		if ( program->vertexConstants >= 0 ) {
			gl.Uniform4fv( program->vertexConstants, MAX_VERTEX_SHADER_CONSTANTS, state.vertexConstants[0] );
			s_bytesHanded += sizeof( state.vertexConstants );
		}
		if ( program->pixelConstants >= 0 ) {
			gl.Uniform4fv( program->pixelConstants, MAX_PIXEL_SHADER_CONSTANTS, state.pixelConstants[0] );
			s_bytesHanded += sizeof( state.pixelConstants );
		}
		program->constantsVersion = state.constantsVersion;
	}
	const float halfPixel[2] = { 1.0f / (float)vp.Width, -1.0f / (float)vp.Height };
	if ( key.vertexShader ) {
		if ( Changed( sent.halfPixel, halfPixel, 2, sent.valid, SENT_HALF_PIXEL ) ) {
			gl.Uniform2f( program->halfPixel, halfPixel[0], halfPixel[1] );
		}
	} else if ( key.pretransformed ) {
		const float size[2] = { (float)targetW, (float)targetH };
		if ( Changed( sent.targetSize, size, 2, sent.valid, SENT_TARGET ) ) {
			gl.Uniform2f( program->targetSize, size[0], size[1] );
		}
	} else {
		D3DMATRIX wv, wvp;
		Multiply( state.world, state.view, wv );
		Multiply( wv, state.projection, wvp );
		if ( Changed( sent.worldViewProjection, &wvp.m[0][0], 16, sent.valid, SENT_WVP ) ) {
			gl.UniformMatrix4fv( program->worldViewProjection, 1, GL_FALSE, &wvp.m[0][0] );
		}
		if ( Changed( sent.halfPixel, halfPixel, 2, sent.valid, SENT_HALF_PIXEL ) ) {
			gl.Uniform2f( program->halfPixel, halfPixel[0], halfPixel[1] );
		}
		if ( ( key.lighting || key.fogSource == FOG_VERTEX || key.fogSource == FOG_TABLE || UsesViewSpace( key ) ) &&
			 Changed( sent.worldView, &wv.m[0][0], 16, sent.valid, SENT_WV ) ) {
			gl.UniformMatrix4fv( program->worldView, 1, GL_FALSE, &wv.m[0][0] );
		}
		if ( key.lighting || UsesNormals( key ) ) {
			float normal[9];
			NormalMatrix( wv, normal );
			if ( Changed( sent.normalMatrix, normal, 9, sent.valid, SENT_NORMAL ) ) {
				gl.UniformMatrix3fv( program->normalMatrix, 1, GL_FALSE, normal );
			}
		}
	}
	if ( key.lighting || key.fogSource != FOG_OFF ) {
		SendLighting( state, *program );
	}
	if ( key.alphaFunc ) {
		const float reference = (float)( rs[D3DRS_ALPHAREF] & 0xFF );
		if ( Changed( &sent.alphaReference, &reference, 1, sent.valid, SENT_ALPHA_REF ) ) {
			gl.Uniform1f( program->alphaReference, reference );
		}
	}
	if ( key.stageCount ) {
		float factor[4];
		ColorFloats( rs[D3DRS_TEXTUREFACTOR], factor );
		if ( Changed( sent.textureFactor, factor, 4, sent.valid, SENT_FACTOR ) ) {
			gl.Uniform4fv( program->textureFactor, 1, factor );
		}
		float constants[GL_MAX_STAGES][4], bump[GL_MAX_STAGES][4], luminance[GL_MAX_STAGES][2];
		for ( int s = 0; s < GL_MAX_STAGES; s++ ) {
			const uint32_t *ts = state.stageStates[s];
			ColorFloats( ts[D3DTSS_CONSTANT], constants[s] );
			std::memcpy( &bump[s][0], &ts[D3DTSS_BUMPENVMAT00], 4 );
			std::memcpy( &bump[s][1], &ts[D3DTSS_BUMPENVMAT01], 4 );
			std::memcpy( &bump[s][2], &ts[D3DTSS_BUMPENVMAT10], 4 );
			std::memcpy( &bump[s][3], &ts[D3DTSS_BUMPENVMAT11], 4 );
			std::memcpy( &luminance[s][0], &ts[D3DTSS_BUMPENVLSCALE], 4 );
			std::memcpy( &luminance[s][1], &ts[D3DTSS_BUMPENVLOFFSET], 4 );
		}
		if ( Changed( sent.stageConstant[0], constants[0], GL_MAX_STAGES * 4, sent.valid, SENT_STAGE_CONSTANT ) ) {
			gl.Uniform4fv( program->stageConstant, GL_MAX_STAGES, constants[0] );
		}
		if ( Changed( sent.bumpMatrix[0], bump[0], GL_MAX_STAGES * 4, sent.valid, SENT_BUMP ) ) {
			gl.Uniform4fv( program->bumpMatrix, GL_MAX_STAGES, bump[0] );
		}
		if ( Changed( sent.bumpLuminance[0], luminance[0], GL_MAX_STAGES * 2, sent.valid, SENT_LUMINANCE ) ) {
			gl.Uniform2fv( program->bumpLuminance, GL_MAX_STAGES, luminance[0] );
		}
		for ( int s = 0; s < key.stageCount; s++ ) {
			if ( key.stages[s].transform &&
				 Changed( sent.textureMatrix[s], &state.texture[s].m[0][0], 16, sent.valid, SENT_TEXTURE_MATRIX << s ) ) {
				gl.UniformMatrix4fv( program->textureMatrix[s], 1, GL_FALSE, &state.texture[s].m[0][0] );
			}
		}
		BindTextures( state, key );
	}

	const uint32_t first = draw.indexed ? 0 : draw.startVertex;
	// the vertices the draw reads (the device refused draws whose range leaves a stream)
	const int64_t  firstVertex = draw.indexed ? (int64_t)draw.baseVertex + draw.lowestIndex : (int64_t)first;
	const int64_t  lastVertex = draw.indexed ? (int64_t)draw.baseVertex + draw.highestIndex :
											   (int64_t)first + ( draw.vertexCount > 0 ? draw.vertexCount - 1 : 0 );
	if ( !BindInputs( state, in, (uint64_t)( firstVertex > 0 ? firstVertex : 0 ), (uint64_t)( lastVertex > 0 ? lastVertex : 0 ) ) ) {
		return;
	}
	const GLenum mode = PrimitiveMode( draw.type );
	if ( draw.indexed ) {
		const bool wide = state.indices->desc.Format == D3DFMT_INDEX32;
		uint32_t   count = draw.primitiveCount;
		switch ( draw.type ) {
			case D3DPT_LINELIST: count *= 2; break;
			case D3DPT_LINESTRIP: count += 1; break;
			case D3DPT_TRIANGLELIST: count *= 3; break;
			case D3DPT_TRIANGLESTRIP:
			case D3DPT_TRIANGLEFAN: count += 2; break;
			default: break;
		}
		const size_t indexSize = wide ? 4 : 2;
		Upload( state.indices, GL_ELEMENT_ARRAY_BUFFER, state.indices->data, (size_t)draw.startIndex * indexSize,
				( (size_t)draw.startIndex + count ) * indexSize );
		// the range read lets the driver fetch only the vertices the draw uses
		gl.DrawRangeElementsBaseVertex( mode, draw.lowestIndex, draw.highestIndex, (GLsizei)count,
										wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
										reinterpret_cast<const void *>( (uintptr_t)draw.startIndex * ( wide ? 4 : 2 ) ),
										draw.baseVertex );
	} else {
		gl.DrawArrays( mode, (GLint)first, (GLsizei)draw.vertexCount );
	}
}

/*
================
DisplayRefreshRate

The refresh rate of the display that holds the window, 0 when unknown.
================
*/
static int DisplayRefreshRate( SDL_Window *window ) {
	SDL_DisplayMode mode = {};
	const int		display = SDL_GetWindowDisplayIndex( window );
	return display >= 0 && SDL_GetCurrentDisplayMode( display, &mode ) == 0 ? mode.refresh_rate : 0;
}

/*
================
GlBackend::Present
================
*/
HRESULT GlBackend::Present( IDirect3DSurface9 *backBuffer, HWND target, bool vsync ) {
	QZ_HOST_CALL();
	FlushPending();
	SDL_Window *into = win::GetSdlWindow( target );
	if ( into == nullptr || backBuffer == nullptr ) {
		return D3DERR_INVALIDCALL;
	}
	if ( into != window && ( !win::IsOpenGLWindow( target ) || SDL_GL_MakeCurrent( into, context ) != 0 ) ) {
		return D3DERR_INVALIDCALL;
	}
	EnsureSurface( backBuffer );
	int w = 0, h = 0;
	SDL_GL_GetDrawableSize( into, &w, &h );
	gl.BindFramebuffer( GL_READ_FRAMEBUFFER, backBuffer->backendName2 );
	gl.BindFramebuffer( GL_DRAW_FRAMEBUFFER, 0 );
	gl.Disable( GL_SCISSOR_TEST );
	const GLint bw = (GLint)backBuffer->desc.Width, bh = (GLint)backBuffer->desc.Height;
	// the pointer's coordinates follow the frame stretched into the window
	win::SetWindowContentSize( target, bw, bh );
	gl.BlitFramebuffer( 0, 0, bw, bh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, bw == w && bh == h ? GL_NEAREST : GL_LINEAR );
	const int interval = vsync ? 1 : 0;
	if ( interval != swapInterval ) {
		SDL_GL_SetSwapInterval( interval );
		swapInterval = interval;
	}
	SDL_GL_SwapWindow( into );
	// a driver that ignores the swap interval (software GL, a virtual display) would otherwise draw as fast as it can
	pacers[into].AfterSwap( vsync, DisplayRefreshRate( into ) );
	if ( into != window ) {
		SDL_GL_MakeCurrent( window, context );
	}
	gl.BindFramebuffer( GL_FRAMEBUFFER, 0 );
	return D3D_OK;
}

/*
================
GlBackend::ReadPixels
================
*/
HRESULT GlBackend::ReadPixels( IDirect3DSurface9 *target, uint8_t *bgra ) {
	QZ_HOST_CALL();
	FlushPending();
	EnsureSurface( target );
	if ( target->backendName2 == 0 ) {
		return E_FAIL;
	}
	const uint32_t		 w = target->desc.Width, h = target->desc.Height;
	std::vector<uint8_t> rows( (size_t)w * h * 4 );
	while ( gl.GetError() != GL_NO_ERROR ) {
	}
	gl.BindFramebuffer( GL_READ_FRAMEBUFFER, target->backendName2 );
	gl.ReadBuffer( GL_COLOR_ATTACHMENT0 );
	gl.ReadPixels( 0, 0, (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data() );
	if ( gl.GetError() != GL_NO_ERROR ) {
		return E_FAIL;
	}
	// renderbuffer rows run bottom to top, texture levels top to bottom
	const size_t pitch = (size_t)w * 4;
	const bool	 flipped = target->container != nullptr;
	for ( uint32_t y = 0; y < h; y++ ) {
		std::memcpy( bgra + y * pitch, rows.data() + ( flipped ? y : h - 1 - y ) * pitch, pitch );
	}
	return D3D_OK;
}

void GlBackend::SetGammaRamp( const D3DGAMMARAMP &ramp ) {
	SDL_SetWindowGammaRamp( window, ramp.red, ramp.green, ramp.blue );
}

} // namespace

uint64_t GlBytesHanded() {
	return s_bytesHanded.load();
}

bool GlUploadsFormat( D3DFORMAT format ) {
	return FindTextureFormat( format ) != nullptr;
}

std::unique_ptr<Backend> CreateOpenGLBackend() {
	return std::make_unique<GlBackend>();
}

} // namespace gfx
