#include "platform/gfx/GlProgram.h"

#include <cstdio>
#include <string>

namespace gfx {

namespace {

const char *VERTEX_BODY =
	"layout(location = 0) in vec4 inPosition;\n"
	"layout(location = 1) in vec4 inColor;\n"
	"uniform mat4 uWorldViewProjection;\n"
	"uniform vec2 uTargetSize;\n"
	"uniform vec2 uHalfPixel;\n"
	"out vec4 vColor;\n"
	"void main() {\n"
	"#if PRETRANSFORMED\n"
	"	float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
	"	vec2 ndc = vec2( ( inPosition.x + 0.5 ) / uTargetSize.x * 2.0 - 1.0,\n"
	"					 1.0 - ( inPosition.y + 0.5 ) / uTargetSize.y * 2.0 );\n"
	"	gl_Position = vec4( ndc, inPosition.z * 2.0 - 1.0, 1.0 ) * w;\n"
	"#else\n"
	"	vec4 p = uWorldViewProjection * vec4( inPosition.xyz, 1.0 );\n"
	"	p.xy += uHalfPixel * p.w;\n"
	"	gl_Position = vec4( p.x, p.y, 2.0 * p.z - p.w, p.w );\n"
	"#endif\n"
	"	vColor = inColor;\n"
	"}\n";

const char *FRAGMENT_BODY =
	"in vec4 vColor;\n"
	"out vec4 outColor;\n"
	"uniform float uAlphaReference;\n"
	"void main() {\n"
	"	vec4 c = vColor;\n"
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

GLuint Compile( const GlFunctions &gl, GLenum type, const std::string &source ) {
	GLuint		shader = gl.CreateShader( type );
	const char *text = source.c_str();
	gl.ShaderSource( shader, 1, &text, nullptr );
	gl.CompileShader( shader );
	GLint ok = 0;
	gl.GetShaderiv( shader, GL_COMPILE_STATUS, &ok );
	if ( !ok ) {
		char log[1024] = {};
		gl.GetShaderInfoLog( shader, sizeof( log ) - 1, nullptr, log );
		std::fprintf( stderr, "gfx: shader compile failed: %s\n", log );
		gl.DeleteShader( shader );
		return 0;
	}
	return shader;
}

} // namespace

const GlProgram *GlProgramCache::Get( const GlFunctions &gl, const GlProgramKey &key ) {
	auto it = programs.find( key );
	if ( it != programs.end() ) {
		return it->second.name ? &it->second : nullptr;
	}
	GlProgram		 &program = programs[key];
	const std::string header = std::string( "#version 330 core\n" ) + "#define PRETRANSFORMED " +
							   ( key.pretransformed ? "1" : "0" ) + "\n#define ALPHA_FUNC " +
							   std::to_string( key.alphaFunc >= 8 ? 0 : key.alphaFunc ) + "\n";
	GLuint vs = Compile( gl, GL_VERTEX_SHADER, header + VERTEX_BODY );
	GLuint fs = Compile( gl, GL_FRAGMENT_SHADER, header + FRAGMENT_BODY );
	if ( vs == 0 || fs == 0 ) {
		return nullptr;
	}
	GLuint name = gl.CreateProgram();
	gl.AttachShader( name, vs );
	gl.AttachShader( name, fs );
	gl.BindFragDataLocation( name, 0, "outColor" );
	gl.LinkProgram( name );
	gl.DeleteShader( vs );
	gl.DeleteShader( fs );
	GLint ok = 0;
	gl.GetProgramiv( name, GL_LINK_STATUS, &ok );
	if ( !ok ) {
		gl.DeleteProgram( name );
		return nullptr;
	}
	program.name = name;
	program.worldViewProjection = gl.GetUniformLocation( name, "uWorldViewProjection" );
	program.targetSize = gl.GetUniformLocation( name, "uTargetSize" );
	program.halfPixel = gl.GetUniformLocation( name, "uHalfPixel" );
	program.alphaReference = gl.GetUniformLocation( name, "uAlphaReference" );
	return &program;
}

void GlProgramCache::Clear( const GlFunctions &gl ) {
	for ( auto &entry : programs ) {
		if ( entry.second.name ) {
			gl.DeleteProgram( entry.second.name );
		}
	}
	programs.clear();
}

} // namespace gfx
