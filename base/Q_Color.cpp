/*
 * Converts colours between a packed word of four bytes and four floats, and blends, multiplies and
 * stores them in either form. Channels go to bytes through ColorFloatToByte and back through
 * ByteToFloat, so both classes agree on clamping and scale. Packed products stay in integers,
 * while a packed blend runs in floats and returns to bytes at the end. Packing depends on the
 * current rounding mode, so the same floats can give another word under another mode.
 */
#include "base/Q_Color.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"

/*
================
ColorFloatToByte

Clamps to 0..1 (a NaN passes), multiplies by 255 and converts in the current rounding mode.
================
*/
uint32_t ColorFloatToByte( float v ) {
	v = ClampFloat( v, 0.0f, 1.0f );
	// The mask keeps the result within eight bits, so a caller's shift cannot spill into a
	// neighbouring channel.
	return (uint32_t)FloatToIntCurrentMode( v * 255.0f ) & 0xFFu;
}

namespace {

// ( a * b + 255 ) >> 8 on each of the four bytes.
uint32_t ModulateBytes( uint32_t p, uint32_t q ) {
	uint32_t out = 0;
	for ( int shift = 0; shift < 32; shift += 8 ) {
		const uint32_t a = ( p >> shift ) & 0xFFu;
		const uint32_t b = ( q >> shift ) & 0xFFu;
		// Adding 255 before the shift makes 255 neutral and keeps 0 at 0: 200 * 255 + 255 = 51255,
		// and 51255 >> 8 = 200. The product of two nonzero bytes never falls below 1.
		out |= ( ( ( a * b + 255u ) >> 8 ) & 0xFFu ) << shift;
	}
	return out;
}

float ByteToFloat( uint32_t packed, int shift ) {
	return (float)( ( packed >> shift ) & 0xFFu ) * Q_BYTE_TO_FLOAT;
}

} // namespace

/*
===============================================================================

	Q_Color

===============================================================================
*/

Q_Color::Q_Color() : value( 0 ) {}
Q_Color::Q_Color( unsigned int packed ) : value( packed ) {}

Q_Color::Q_Color( float r, float g, float b ) : value( 0 ) {
	SetFloats( r, g, b, 1.0f );
}

Q_Color::Q_Color( float r, float g, float b, float a ) : value( 0 ) {
	SetFloats( r, g, b, a );
}

Q_Color::Q_Color( const Q_ColorFloat &c ) : value( c.ToColor().value ) {}

void Q_Color::Assign( const Q_Color &c ) {
	value = c.value;
}

uint32_t Q_Color::SetFloats( float r, float g, float b, float a ) {
	// With rounding toward zero, ( 1, 0.5, 0, 1 ) packs to 0xFFFF7F00.
	value = ColorFloatToByte( a ) << 24 | ColorFloatToByte( r ) << 16 | ColorFloatToByte( g ) << 8 | ColorFloatToByte( b );
	return value;
}

void Q_Color::SetBytes( uint32_t r, uint32_t g, uint32_t b ) {
	// Values above 255 are cut to their low eight bits, not clamped: 256 becomes 0.
	value = 0xFF000000u | ( r & 0xFFu ) << 16 | ( g & 0xFFu ) << 8 | ( b & 0xFFu );
}

void Q_Color::SetFromAGBR( uint32_t v ) {
	const uint32_t alpha = ( v >> 24 ) & 0xFFu;
	const uint32_t red = v & 0xFFu;
	const uint32_t green = ( v >> 16 ) & 0xFFu;
	const uint32_t blue = ( v >> 8 ) & 0xFFu;
	// 0xFF332211 becomes 0xFF113322: red moves up from the lowest byte, green and blue each move
	// down one.
	value = alpha << 24 | red << 16 | green << 8 | blue;
}

void Q_Color::SetAlpha( float a ) {
	value = ( value & 0x00FFFFFFu ) | ColorFloatToByte( a ) << 24;
}

float Q_Color::GetAlpha() const {
	return ByteToFloat( value, 24 );
}

uint32_t Q_Color::GetRed() const { return ( value >> 16 ) & 0xFFu; }
uint32_t Q_Color::GetGreen() const { return ( value >> 8 ) & 0xFFu; }
uint32_t Q_Color::GetBlue() const { return value & 0xFFu; }
uint32_t Q_Color::GetAlphaByte() const { return value >> 24; }
float	 Q_Color::GetRedFloat() const { return ByteToFloat( value, 16 ); }
float	 Q_Color::GetGreenFloat() const { return ByteToFloat( value, 8 ); }
float	 Q_Color::GetBlueFloat() const { return ByteToFloat( value, 0 ); }
bool Q_Color::operator==( const Q_Color &c ) const { return value == c.value; }

/*
================
Q_Color::Lerp

Each channel p + t * ( q - p ) in floats with t clamped to 0..1, packed with SetFloats.
================
*/
uint32_t Q_Color::Lerp( const Q_Color &p, const Q_Color &q, float t ) {
	t = ClampFloat( t, 0.0f, 1.0f );
	static const int shifts[4] = { 16, 8, 0, 24 }; // red, green, blue, alpha
	float			 out[4];
	for ( int i = 0; i < 4; i++ ) {
		const float a = ByteToFloat( p.value, shifts[i] );
		const float b = ByteToFloat( q.value, shifts[i] );
		out[i] = a + t * ( b - a );
	}
	// The word is stored only after all channels are computed, so p or q may be this object.
	// Halfway from 0 to 255 a channel comes to 127.5, stored as 127 when rounding toward zero.
	return SetFloats( out[0], out[1], out[2], out[3] );
}

Q_Color &Q_Color::Modulated( const Q_Color &other, Q_Color &out ) const {
	// The product is complete before it is stored, so out may be this colour or other.
	out.value = ModulateBytes( value, other.value );
	return out;
}

void Q_Color::Modulate( const Q_Color &other ) {
	value = ModulateBytes( value, other.value );
}

void Q_Color::ScaleAll( float t ) {
	t = ClampFloat( t, 0.0f, 1.0f );
	const uint32_t s = (uint32_t)FloatToIntCurrentMode( t * 255.0f ) & 0xFFu;
	// The multiplication copies s into all four bytes, so alpha is scaled too: t = 0.5 gives s =
	// 127 when rounding toward zero, and a byte of 255 becomes 127.
	value = ModulateBytes( value, s * 0x01010101u );
}

/*
===============================================================================

	Q_ColorFloat

===============================================================================
*/

Q_ColorFloat::Q_ColorFloat() : r( 0.0f ), g( 0.0f ), b( 0.0f ), a( 0.0f ) {}
Q_ColorFloat::Q_ColorFloat( float r_, float g_, float b_, float a_ ) : r( r_ ), g( g_ ), b( b_ ), a( a_ ) {}

Q_ColorFloat::Q_ColorFloat( const Q_Color &c ) {
	SetFromPacked( c.value );
}

void Q_ColorFloat::SetFromColor( const Q_Color &c ) {
	SetFromPacked( c.value );
}

void Q_ColorFloat::SetFromPacked( uint32_t packed ) {
	r = ByteToFloat( packed, 16 );
	g = ByteToFloat( packed, 8 );
	b = ByteToFloat( packed, 0 );
	a = ByteToFloat( packed, 24 );
}

Q_Color Q_ColorFloat::ToColor() const {
	Q_Color c;
	// Components outside 0..1 are clamped here, so a round trip through Q_Color loses them.
	c.SetFloats( r, g, b, a );
	return c;
}

uint32_t Q_ColorFloat::GetColor( Q_Color &out ) const {
	out = ToColor();
	return out.value;
}

void Q_ColorFloat::Lerp( const Q_ColorFloat &from, const Q_ColorFloat &to, float t ) {
	t = ClampFloat( t, 0.0f, 1.0f );
	r = from.r + ( to.r - from.r ) * t;
	g = from.g + ( to.g - from.g ) * t;
	b = from.b + ( to.b - from.b ) * t;
	a = from.a + ( to.a - from.a ) * t;
}

bool Q_ColorFloat::operator==( const Q_ColorFloat &c ) const {
	// The comparison is exact, and a NaN component makes a colour unequal even to itself.
	return r == c.r && g == c.g && b == c.b && a == c.a;
}

Q_ColorFloat &Q_ColorFloat::operator*=( float s ) {
	r *= s;
	g *= s;
	b *= s;
	a *= s;
	return *this;
}

Q_ColorFloat &Q_ColorFloat::Modulate( const Q_ColorFloat &c ) {
	// Nothing clamps the products, so components may lie outside 0..1 until the colour is packed.
	r *= c.r;
	g *= c.g;
	b *= c.b;
	a *= c.a;
	return *this;
}

Q_ColorFloat Q_ColorFloat::operator*( float s ) const {
	return Q_ColorFloat( r * s, g * s, b * s, a * s );
}

void Q_ColorFloat::ModulatedBy( uint32_t packed, Q_ColorFloat &out ) const {
	out.r = r * ByteToFloat( packed, 16 );
	out.g = g * ByteToFloat( packed, 8 );
	out.b = b * ByteToFloat( packed, 0 );
	out.a = a * ByteToFloat( packed, 24 );
}

/*
===============================================================================

	File forms

===============================================================================
*/

bool Q_Color::ReadFromFile( Q_File &file ) {
	Q_ByteReader reader( file );
	uint32_t	 v;
	if ( !reader.ReadU32( v ) ) {
		return false;
	}
	value = v;
	return true;
}

bool Q_Color::WriteToFile( Q_File &file ) const {
	Q_ByteWriter writer( file );
	writer.WriteU32( value );
	return writer.Flush();
}

/*
================
Q_ColorFloat::ReadFromFile

The 20-byte record; its first float is not looked at. The colour is unchanged on failure.
================
*/
bool Q_ColorFloat::ReadFromFile( Q_File &file ) {
	Q_ByteReader reader( file );
	float		 v[5];
	if ( !reader.ReadFloatArray( v, 5 ) ) {
		return false;
	}
	r = v[1];
	g = v[2];
	b = v[3];
	a = v[4];
	return true;
}

bool Q_ColorFloat::WriteToFile( Q_File &file ) const {
	Q_ByteWriter writer( file );
	// The colour starts at index 1, matching the offsets ReadFromFile uses.
	const float	 v[5] = { 1.0f, r, g, b, a };
	writer.WriteFloatArray( v, 5 );
	return writer.Flush();
}
