/*
 * Keeps one macro list of GL functions and expands it into a struct with one typed function
 * pointer per entry, so declarations and any other expansion of the list cannot drift apart. Load
 * fills an instance while a context is current, and from then on the instance is passed by
 * reference to code that calls GL through its members, as in gl.CompileShader( shader ). Nothing
 * here checks a pointer before it is called, so a successful Load has to come before the first
 * call. A function absent from the list cannot be reached through the struct at all.
 */
#ifndef PLATFORM_GFX_GLFUNCTIONS_H
#define PLATFORM_GFX_GLFUNCTIONS_H

#include <GL/glcorearb.h>

/*
===============================================================================

	The OpenGL 3.3 core entry points the backend calls, loaded through the
	window host once a context is current.

===============================================================================
*/

namespace gfx {

// Each entry pairs a pointer type from glcorearb.h with the GL name minus its gl prefix, so a
// string made from the second argument needs gl put back in front: Clear stands for glClear. The
// entries have no separator between them, so X has to supply its own semicolon or comma. Each line
// but the last must end in a backslash, and a // comment inside the list would swallow the entries
// after it, because lines are joined before comments are removed. The order of the entries is also
// the order of the struct's members.
#define QZ_GL_FUNCTIONS( X )                                               \
	X( PFNGLGETSTRINGPROC, GetString )                                     \
	X( PFNGLGETSTRINGIPROC, GetStringi )                                   \
	X( PFNGLGETINTEGERVPROC, GetIntegerv )                                 \
	X( PFNGLGETFLOATVPROC, GetFloatv )                                     \
	X( PFNGLGETERRORPROC, GetError )                                       \
	X( PFNGLVIEWPORTPROC, Viewport )                                       \
	X( PFNGLSCISSORPROC, Scissor )                                         \
	X( PFNGLENABLEPROC, Enable )                                           \
	X( PFNGLDISABLEPROC, Disable )                                         \
	X( PFNGLCLEARCOLORPROC, ClearColor )                                   \
	X( PFNGLCLEARDEPTHPROC, ClearDepth )                                   \
	X( PFNGLCLEARSTENCILPROC, ClearStencil )                               \
	X( PFNGLCLEARPROC, Clear )                                             \
	X( PFNGLCOLORMASKPROC, ColorMask )                                     \
	X( PFNGLDEPTHMASKPROC, DepthMask )                                     \
	X( PFNGLSTENCILMASKPROC, StencilMask )                                 \
	X( PFNGLDEPTHFUNCPROC, DepthFunc )                                     \
	X( PFNGLDEPTHRANGEPROC, DepthRange )                                   \
	X( PFNGLBLENDFUNCPROC, BlendFunc )                                     \
	X( PFNGLCULLFACEPROC, CullFace )                                       \
	X( PFNGLFRONTFACEPROC, FrontFace )                                     \
	X( PFNGLPOLYGONMODEPROC, PolygonMode )                                 \
	X( PFNGLSTENCILFUNCPROC, StencilFunc )                                 \
	X( PFNGLSTENCILOPPROC, StencilOp )                                     \
	X( PFNGLREADPIXELSPROC, ReadPixels )                                   \
	X( PFNGLPIXELSTOREIPROC, PixelStorei )                                 \
	X( PFNGLREADBUFFERPROC, ReadBuffer )                                   \
	X( PFNGLDRAWBUFFERPROC, DrawBuffer )                                   \
	X( PFNGLDRAWARRAYSPROC, DrawArrays )                                   \
	X( PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex )           \
	X( PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC, DrawRangeElementsBaseVertex ) \
	X( PFNGLGENBUFFERSPROC, GenBuffers )                                   \
	X( PFNGLDELETEBUFFERSPROC, DeleteBuffers )                             \
	X( PFNGLBINDBUFFERPROC, BindBuffer )                                   \
	X( PFNGLBUFFERDATAPROC, BufferData )                                   \
	X( PFNGLBUFFERSUBDATAPROC, BufferSubData )                             \
	X( PFNGLGENVERTEXARRAYSPROC, GenVertexArrays )                         \
	X( PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays )                   \
	X( PFNGLBINDVERTEXARRAYPROC, BindVertexArray )                         \
	X( PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer )                 \
	X( PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray )         \
	X( PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray )       \
	X( PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f )                           \
	X( PFNGLCREATESHADERPROC, CreateShader )                               \
	X( PFNGLSHADERSOURCEPROC, ShaderSource )                               \
	X( PFNGLCOMPILESHADERPROC, CompileShader )                             \
	X( PFNGLGETSHADERIVPROC, GetShaderiv )                                 \
	X( PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog )                       \
	X( PFNGLDELETESHADERPROC, DeleteShader )                               \
	X( PFNGLCREATEPROGRAMPROC, CreateProgram )                             \
	X( PFNGLATTACHSHADERPROC, AttachShader )                               \
	X( PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation )                   \
	X( PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation )               \
	X( PFNGLLINKPROGRAMPROC, LinkProgram )                                 \
	X( PFNGLGETPROGRAMIVPROC, GetProgramiv )                               \
	X( PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog )                     \
	X( PFNGLUSEPROGRAMPROC, UseProgram )                                   \
	X( PFNGLDELETEPROGRAMPROC, DeleteProgram )                             \
	X( PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation )                   \
	X( PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv )                       \
	X( PFNGLUNIFORM2FPROC, Uniform2f )                                     \
	X( PFNGLUNIFORM1FPROC, Uniform1f )                                     \
	X( PFNGLUNIFORM4FPROC, Uniform4f )                                     \
	X( PFNGLUNIFORM3FVPROC, Uniform3fv )                                   \
	X( PFNGLUNIFORM4FVPROC, Uniform4fv )                                   \
	X( PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv )                       \
	X( PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers )                         \
	X( PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers )                   \
	X( PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer )                         \
	X( PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer )         \
	X( PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D )               \
	X( PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus )           \
	X( PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers )                       \
	X( PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers )                 \
	X( PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer )                       \
	X( PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage )                 \
	X( PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer )                         \
	X( PFNGLGENTEXTURESPROC, GenTextures )                                 \
	X( PFNGLDELETETEXTURESPROC, DeleteTextures )                           \
	X( PFNGLBINDTEXTUREPROC, BindTexture )                                 \
	X( PFNGLACTIVETEXTUREPROC, ActiveTexture )                             \
	X( PFNGLTEXIMAGE2DPROC, TexImage2D )                                   \
	X( PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D )               \
	X( PFNGLTEXPARAMETERIPROC, TexParameteri )                             \
	X( PFNGLTEXPARAMETERFPROC, TexParameterf )                             \
	X( PFNGLTEXPARAMETERFVPROC, TexParameterfv )                           \
	X( PFNGLTEXPARAMETERIVPROC, TexParameteriv )                           \
	X( PFNGLUNIFORM1IPROC, Uniform1i )                                     \
	X( PFNGLUNIFORM2FVPROC, Uniform2fv )                                   \
	X( PFNGLFINISHPROC, Finish )

// The members are plain function pointers without initialisers, so an instance declared as a local
// variable holds indeterminate values until Load has run, and calling through one of them is
// undefined behaviour. On some platforms, Windows among them, entry points can belong to the
// context they were queried from, so a new context calls for a new Load before the struct is used
// with it. After a false result at least one pointer cannot be used, and the instance should not
// be handed on to code that calls GL.
struct GlFunctions {
// Turns one list entry into one member: X( PFNGLCLEARPROC, Clear ) becomes PFNGLCLEARPROC Clear;
// with the semicolon coming from this macro and not from the list. It is undefined again right
// after its single use, so the name does not leak into the files that include this header.
#define QZ_GL_DECLARE( type, name ) type name;
	// Adding a line to the list is enough to add a member here. The type and the name must match
	// each other, since the compiler cannot tell a wrong pairing from a right one, and a call
	// through a mismatched pointer type is undefined behaviour.
	QZ_GL_FUNCTIONS( QZ_GL_DECLARE )
#undef QZ_GL_DECLARE

	// Loads every entry point of the current context; false when one is missing.
	bool Load();
};

} // namespace gfx

#endif
