#pragma once
// The Q_FixedString family: strings whose N characters (and terminator) lie inside the object.
//
// A member is a Q_String over its own inline buffer with the ownership flag false: it never grows and
// every operation that would need more room cuts the text at N characters. Its narrow copy is still a
// heap block, made on the first request and kept until destruction. Paths use Q_PathString
// (Q_PathString.h).

#include "base/Q_String.h"

template <unsigned int N>
struct Q_FixedStorage {
	char16_t units[N + 1];
};

template <unsigned int N>
class Q_FixedString : private Q_FixedStorage<N>, public Q_String {
public:
	Q_FixedString() : Q_String( N, this->units, false ) {}
	Q_FixedString( const Q_FixedString &other ) : Q_String( N, this->units, false, other ) {}
	Q_FixedString( const Q_String &other ) : Q_String( N, this->units, false, other ) {}
	Q_FixedString( char character ) : Q_String( N, this->units, false, character ) {}
	Q_FixedString( char16_t character ) : Q_String( N, this->units, false, character ) {}
	explicit Q_FixedString( const char *format, ... );
	explicit Q_FixedString( const char16_t *format, ... );

	Q_FixedString &operator=( const Q_FixedString &other ) {
		Assign( other );
		return *this;
	}
	Q_FixedString &operator=( const Q_String &other ) {
		Assign( other );
		return *this;
	}
};

/*
Formats a narrow printf-style format, cut at N characters.
*/
template <unsigned int N>
Q_FixedString<N>::Q_FixedString( const char *format, ... ) : Q_String( N, this->units, false ) {
	va_list args;
	va_start( args, format );
	FormatV( format, args );
	va_end( args );
}

/*
Formats a UTF-16 printf-style format straight into the inline buffer, cut at N characters.
*/
template <unsigned int N>
Q_FixedString<N>::Q_FixedString( const char16_t *format, ... ) : Q_String( N, this->units, false ) {
	va_list args;
	va_start( args, format );
	FormatVWide( format, args );
	va_end( args );
}

typedef Q_FixedString<1>	Q_FixedString1;
typedef Q_FixedString<3>	Q_FixedString3;
typedef Q_FixedString<7>	Q_FixedString7;
typedef Q_FixedString<15>	Q_FixedString15;
typedef Q_FixedString<31>	Q_ShortString;
typedef Q_FixedString<47>	Q_FixedString47;
typedef Q_FixedString<63>	Q_FixedString63;
typedef Q_FixedString<255>	Q_FixedString255;
typedef Q_FixedString<4096> Q_FixedString4096;
