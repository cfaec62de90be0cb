#ifndef QZ_RENDER_DEVICE_Q_RASTERIZERERROR_H
#define QZ_RENDER_DEVICE_Q_RASTERIZERERROR_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	The texts of the device error reports: one fixed text per rasterizer code
	0 to 196 ("Q_Rasterizer -- Unknown error." for 40 and any code above 196),
	the texture-file texts 0 to 6, and the plain-language description of a
	device result, which begins with a blank ("" for an unknown result).

===============================================================================
*/

const char *GetRasterizerErrorText( uint32_t code );
const char *GetTextureErrorText( uint32_t code );
// Appends the description of a device result to the text (nothing for an unknown result).
void		GetDirect3DErrorText( int32_t result, Q_String &text );
// The whole report: the code's text, the result's description and a line feed.
void		BuildRasterizerErrorReport( uint32_t code, int32_t result, Q_String &text );

#endif
