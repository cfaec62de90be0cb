/*
 * Checks the texts built for rasterizer and texture errors, without starting a device. A report
 * joins the text of an internal code, a sentence for the Direct3D result if it is a known one, and
 * a line feed. The texture report also names the function and the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Q_String.h"
#include "render/device/Q_RasterizerError.h"
#include "render/device/Q_Texture.h"

namespace {

std::string Report( uint32_t code, int32_t result ) {
	Q_String text;
	BuildRasterizerErrorReport( code, result, text );
	// Copied into a std::string, because the Q_String and its buffer end with this function.
	return text.GetNarrow();
}

TEST( RasterizerErrorTest, ReportIsCodeTextThenResultThenLineFeed ) {
	EXPECT_EQ( Report( 12, (int32_t)0x88760868 ),
			   "Q_Rasterizer::BeginScene -- BeginScene() failed. The device is lost and cannot be restored at the "
			   "current time, so rendering is not possible.\n" );
	EXPECT_EQ( Report( 40, (int32_t)0x80004005 ),
			   "Q_Rasterizer -- Unknown error. An undetermined error occurred inside the Direct3D subsystem.\n" );
	// Code 500 falls back to the unknown text and result 0 adds no sentence. The unrecognised
	// result 0x12345 below adds none either.
	EXPECT_EQ( Report( 500, 0 ), "Q_Rasterizer -- Unknown error.\n" );
	EXPECT_EQ( Report( 186, 0x12345 ), "Q_Rasterizer::InitDisplayModes -- No supported display modes found.\n" );
}

TEST( RasterizerErrorTest, TextsOfTheCodeTable ) {
	struct Case {
		uint32_t	code;
		const char *text;
	};
	// Codes 174 and 180 share one text, and 197 gets the fallback although 196 still has a text of
	// its own.
	const Case cases[] = {
		{ 0, "Q_Rasterizer::Init -- Could not create Direct3D object." },
		{ 145, "Q_Texture::CopyFrameBuffer -- CopyRects() failed." },
		{ 174, "Q_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed." },
		{ 180, "Q_VertexShaderManager::SetConstant(matrix) -- SetVertexShaderConstant() failed." },
		{ 196, "Q_Rasterizer::SetFogDistances -- SetRenderState() failed." },
		{ 197, "Q_Rasterizer -- Unknown error." },
	};
	for ( const Case &c : cases ) {
		EXPECT_STREQ( GetRasterizerErrorText( c.code ), c.text ) << c.code;
	}
	EXPECT_STREQ( GetTextureErrorText( 5 ), "Texture format is not supported." );
	EXPECT_STREQ( GetTextureErrorText( 7 ), "Unknown error." );
}

TEST( RasterizerErrorTest, TextureReportNamesCreateTheFileAndTheTextureCode ) {
	Q_String name;
	name.AssignNarrow( "Textures\\rock.tga" );
	Q_String text;
	Q_Texture::BuildErrorReport( 5, 0, name, text );
	EXPECT_EQ( std::string( text.GetNarrow() ), "Q_Texture::Create -- Textures\\rock.tga -- Texture format is not supported.\n" );
	// Code 9 has just the fallback text, yet the result still adds its sentence: the two parts are
	// looked up independently.
	Q_Texture::BuildErrorReport( 9, (int32_t)0x8007000E, name, text );
	EXPECT_EQ( std::string( text.GetNarrow() ), "Q_Texture::Create -- Textures\\rock.tga -- Unknown error. Direct3D could not allocate "
												"sufficient memory to complete the call.\n" );
}

} // namespace
