#ifndef QZ_BASE_Q_COLOR_H
#define QZ_BASE_Q_COLOR_H

#include <cstdint>

#include "base/Q_Math.h"

/*
===============================================================================

	Q_Color and Q_ColorFloat

	Q_Color is one packed word alpha << 24 | red << 16 | green << 8 | blue
	(bytes blue, green, red, alpha in memory); default 0. Q_ColorFloat is four
	floats r, g, b, a nominally in 0..1; default ( 0, 0, 0, 0 ).

	Byte to float multiplies by the float nearest 1/255. Float to byte clamps
	to 0..1 (a NaN passes the clamp), multiplies by 255 and converts in the
	current rounding mode: round toward zero in the engine, so 1.0 gives 255,
	0.5 gives 127 and 0.999 gives 254. Per-byte products are
	( a * b + 255 ) >> 8, so 255 * 255 gives 255 and 128 * 128 gives 64.

	File forms, little-endian: Q_Color is its 4-byte word; Q_ColorFloat is 20
	bytes, float 1.0 (ignored when read) then r, g, b, a.

===============================================================================
*/

class Q_File;
class Q_ColorFloat;

uint32_t ColorFloatToByte( float v ); // clamp, times 255, current rounding mode

class Q_Color {
public:
	uint32_t value;

	Q_Color(); // 0
	Q_Color( const Q_Color &c ) = default;
	Q_Color( unsigned int packed );
	Q_Color( float r, float g, float b ); // alpha 1
	Q_Color( float r, float g, float b, float a );
	Q_Color( const Q_ColorFloat &c );
	Q_Color &operator=( const Q_Color &c ) = default;

	void	 Assign( const Q_Color &c );
	uint32_t SetFloats( float r, float g, float b, float a ); // stores and returns the packed word
	void	 SetBytes( uint32_t r, uint32_t g, uint32_t b );  // alpha 255
	void	 SetFromAGBR( uint32_t v );						  // alpha bits 24-31, red 0-7, green 16-23, blue 8-15
	void	 SetAlpha( float a );							  // red, green, blue stay
	float	 GetAlpha() const;								  // alpha byte times 1/255

	uint32_t GetRed() const;
	uint32_t GetGreen() const;
	uint32_t GetBlue() const;
	uint32_t GetAlphaByte() const;
	float	 GetRedFloat() const; // red byte times 1/255
	float	 GetGreenFloat() const;
	float	 GetBlueFloat() const;
	bool	 operator==( const Q_Color &c ) const; // packed words equal

	// Per channel p + t * ( q - p ) in floats, t clamped to 0..1; stores and returns the word.
	uint32_t Lerp( const Q_Color &p, const Q_Color &q, float t );
	Q_Color &Modulated( const Q_Color &other, Q_Color &out ) const; // out = this * other per byte
	void	 Modulate( const Q_Color &other );						// this = this * other per byte
	void	 ScaleAll( float t );									// s = byte of t; each byte = ( byte * s + 255 ) >> 8

	bool ReadFromFile( Q_File &file ); // the 4-byte word
	bool WriteToFile( Q_File &file ) const;
};

class alignas( 16 ) Q_ColorFloat {
public:
	float r;
	float g;
	float b;
	float a;

	Q_ColorFloat(); // ( 0, 0, 0, 0 )
	Q_ColorFloat( float r, float g, float b, float a );
	explicit Q_ColorFloat( const Q_Color &c );

	void	 SetFromColor( const Q_Color &c ); // each byte times 1/255
	void	 SetFromPacked( uint32_t packed );
	Q_Color	 ToColor() const;
	uint32_t GetColor( Q_Color &out ) const; // writes out and returns its word

	void		  Lerp( const Q_ColorFloat &from, const Q_ColorFloat &to, float t ); // all four, t clamped
	bool		  operator==( const Q_ColorFloat &c ) const;						 // all four equal
	Q_ColorFloat &operator*=( float s );
	Q_ColorFloat &Modulate( const Q_ColorFloat &c ); // component by component
	Q_ColorFloat  operator*( float s ) const;
	// out = this times the bytes of packed over 255, component by component.
	void		  ModulatedBy( uint32_t packed, Q_ColorFloat &out ) const;

	bool ReadFromFile( Q_File &file ); // 20-byte record; unchanged on failure
	bool WriteToFile( Q_File &file ) const;
};

#endif
