#include "render/device/Q_Texture.h"

#include "base/Q_String.h"
#include "platform/win/WinSystem.h"
#include "render/device/Q_RasterizerError.h"
#include "render/device/Q_RasterizerLocal.h"

#include <string>

/*
================
Q_Texture::BuildErrorReport

The prefix names Create whichever operation reports.
================
*/
void Q_Texture::BuildErrorReport( uint32_t code, int32_t result, const Q_String &fileName, Q_String &text ) {
	text.AssignNarrow( "Q_Texture::Create -- " );
	text.Append( fileName );
	Q_String part;
	part.AssignNarrow( " -- " );
	text.Append( part );
	part.AssignNarrow( GetTextureErrorText( code ) );
	text.Append( part );
	GetDirect3DErrorText( result, text );
	part.AssignNarrow( "\n" );
	text.Append( part );
}

/*
================
Q_Texture::ReportError

Shows the report in a box owned by the game window; the box never blocks without a display.
================
*/
void Q_Texture::ReportError( uint32_t code, int32_t result, const Q_String &fileName ) {
	Q_String text;
	BuildErrorReport( code, result, fileName, text );
	const std::u16string body( text.GetBuffer(), text.GetLength() );
	win::MessageBoxW( g_Rasterizer->window, body.c_str(), u"Q_Texture Error", win::MB_OK );
}
