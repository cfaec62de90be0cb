#ifndef QZ_RENDER_DEVICE_Q_TEXTURE_H
#define QZ_RENDER_DEVICE_Q_TEXTURE_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	Q_Texture: the engine's texture object.

	So far only its error report: a texture file that cannot be loaded or
	described is shown in the "Q_Texture Error" box as "Q_Texture::Create -- ",
	the file name, " -- ", the texture code's text (0 to 6, "Unknown error."
	for any other), the description of the device result and a line feed. The
	report never stops the program.

===============================================================================
*/

class Q_Texture {
public:
	// Shows the report for a texture file; the caller goes on after the box is closed.
	static void ReportError( uint32_t code, int32_t result, const Q_String &fileName );
	// The text ReportError shows.
	static void BuildErrorReport( uint32_t code, int32_t result, const Q_String &fileName,
								  Q_String &text );
};

#endif
