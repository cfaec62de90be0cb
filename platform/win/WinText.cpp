/*
 * Converts text between code page 1252, UTF-16 and UTF-8, with UTF-16 as the middle form: the two
 * direct ANSI/UTF-8 functions decode one character to UTF-16 and encode it again. The counted
 * converters stop when the output is full and add no terminator. The two direct ones reserve a
 * byte for it and report a cut. Bad input never stops a conversion; it turns into U+FFFD or '?'.
 */
#include "platform/win/WinText.h"

#include <cstring>

namespace win {

// Code page 1252 bytes 0x80 to 0x9F; 0 marks the five undefined bytes, which map to themselves.
static const char16_t s_Cp1252High[32] = {
	0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
	0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
	0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
	0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178
};

// Outside 0x80 to 0x9F the byte value is already the Unicode value. Example: 0x80 gives U+20AC,
// while 0x81 has a 0 entry and stays U+0081.
static char16_t AnsiChar( unsigned char c ) {
	if ( c >= 0x80 && c <= 0x9F && s_Cp1252High[c - 0x80] != 0 ) {
		return s_Cp1252High[c - 0x80];
	}
	return c;
}

static int WideChar( char16_t w ) {
	if ( w < 0x80 || ( w >= 0xA0 && w <= 0xFF ) ) {
		return w;
	}
	// w is at least 0x80 here, so it can't match the 0 markers in the table.
	for ( int i = 0; i < 32; i++ ) {
		if ( s_Cp1252High[i] == w ) {
			return 0x80 + i;
		}
	}
	// Accepts only the values whose byte is undefined: U+0081 returns 0x81, but U+0080 becomes '?'
	// because byte 0x80 already means U+20AC.
	if ( w >= 0x80 && w <= 0x9F && s_Cp1252High[w - 0x80] == 0 ) {
		return w;
	}
	return '?';
}

int AnsiToWide( const char *text, int count, char16_t *out, int capacity ) {
	int n = 0;
	for ( int i = 0; i < count && n < capacity; i++ ) {
		out[n++] = AnsiChar( static_cast<unsigned char>( text[i] ) );
	}
	return n;
}

int WideToAnsi( const char16_t *text, int count, char *out, int capacity ) {
	int n = 0;
	for ( int i = 0; i < count && n < capacity; i++ ) {
		char16_t w = text[i];
		// A surrogate pair is one character, so it yields one '?' instead of two.
		if ( w >= 0xD800 && w <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ) {
			i++;
			out[n++] = '?';
			continue;
		}
		out[n++] = static_cast<char>( WideChar( w ) );
	}
	return n;
}

int WideToUtf8( const char16_t *text, int count, char *out, int capacity ) {
	int n = 0;
	for ( int i = 0; i < count; i++ ) {
		unsigned int cp = text[i];
		if ( cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ) {
			// Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			cp = 0x10000 + ( ( cp - 0xD800 ) << 10 ) + ( text[i + 1] - 0xDC00 );
			i++;
		} else if ( cp >= 0xD800 && cp <= 0xDFFF ) {
			// A surrogate without its partner has no valid UTF-8 form.
			cp = 0xFFFD;
		}
		char bytes[4];
		int	 len;
		if ( cp < 0x80 ) {
			bytes[0] = static_cast<char>( cp );
			len = 1;
		} else if ( cp < 0x800 ) {
			bytes[0] = static_cast<char>( 0xC0 | ( cp >> 6 ) );
			bytes[1] = static_cast<char>( 0x80 | ( cp & 0x3F ) );
			len = 2;
		} else if ( cp < 0x10000 ) {
			bytes[0] = static_cast<char>( 0xE0 | ( cp >> 12 ) );
			bytes[1] = static_cast<char>( 0x80 | ( ( cp >> 6 ) & 0x3F ) );
			bytes[2] = static_cast<char>( 0x80 | ( cp & 0x3F ) );
			len = 3;
		} else {
			bytes[0] = static_cast<char>( 0xF0 | ( cp >> 18 ) );
			bytes[1] = static_cast<char>( 0x80 | ( ( cp >> 12 ) & 0x3F ) );
			bytes[2] = static_cast<char>( 0x80 | ( ( cp >> 6 ) & 0x3F ) );
			bytes[3] = static_cast<char>( 0x80 | ( cp & 0x3F ) );
			len = 4;
		}
		// The sequence is built aside first, so a character that doesn't fit is left out whole.
		if ( n + len > capacity ) {
			break;
		}
		memcpy( out + n, bytes, len );
		n += len;
	}
	return n;
}

int Utf8ToWide( const char *text, int count, char16_t *out, int capacity ) {
	const unsigned char *s = reinterpret_cast<const unsigned char *>( text );
	int					 n = 0;
	int					 i = 0;
	while ( i < count && n < capacity ) {
		unsigned int c = s[i];
		unsigned int cp = 0xFFFD;
		int			 len = 1;
		if ( c < 0x80 ) {
			cp = c;
		} else if ( c >= 0xC2 && c <= 0xF4 ) {
			int			 need = c >= 0xF0 ? 3 : ( c >= 0xE0 ? 2 : 1 );
			// The mask strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
			// three continuation bytes.
			unsigned int v = c & ( 0x3F >> need );
			bool		 ok = i + need < count;
			for ( int k = 1; ok && k <= need; k++ ) {
				if ( ( s[i + k] & 0xC0 ) != 0x80 ) {
					ok = false;
				} else {
					v = ( v << 6 ) | ( s[i + k] & 0x3F );
				}
			}
			// Rejects overlong forms, values past U+10FFFF and encoded surrogates. Only the lead
			// byte is consumed then, so E0 80 80 gives three U+FFFD.
			if ( ok && !( need == 2 && v < 0x800 ) && !( need == 3 && ( v < 0x10000 || v > 0x10FFFF ) ) &&
				 !( v >= 0xD800 && v <= 0xDFFF ) ) {
				cp = v;
				len = need + 1;
			}
		}
		i += len;
		if ( cp >= 0x10000 ) {
			// Both halves must fit; otherwise the output ends one unit short of capacity.
			if ( n + 2 > capacity ) {
				break;
			}
			cp -= 0x10000;
			out[n++] = static_cast<char16_t>( 0xD800 + ( cp >> 10 ) );
			out[n++] = static_cast<char16_t>( 0xDC00 + ( cp & 0x3FF ) );
		} else {
			out[n++] = static_cast<char16_t>( cp );
		}
	}
	return n;
}

// On a cut the output keeps the whole characters that fitted, still terminated. With no capacity
// nothing is written, not even the terminator.
bool AnsiToUtf8( const char *text, char *out, int capacity ) {
	if ( capacity <= 0 ) {
		return false;
	}
	int n = 0;
	for ( const unsigned char *s = reinterpret_cast<const unsigned char *>( text ); *s; s++ ) {
		char16_t w = AnsiChar( *s );
		char	 bytes[4];
		// The table holds no surrogates, so one unit is a complete character and takes at most
		// three bytes: 0x80 becomes E2 82 AC.
		int		 len = WideToUtf8( &w, 1, bytes, 4 );
		if ( n + len > capacity - 1 ) {
			out[n] = 0;
			return false;
		}
		memcpy( out + n, bytes, len );
		n += len;
	}
	out[n] = 0;
	return true;
}

bool Utf8ToAnsi( const char *text, char *out, int capacity ) {
	if ( capacity <= 0 ) {
		return false;
	}
	int count = static_cast<int>( strlen( text ) );
	int n = 0;
	int i = 0;
	while ( i < count ) {
		// Decode one character at a time so that a cut never splits one.
		int			  len = 1;
		unsigned char c = static_cast<unsigned char>( text[i] );
		if ( c >= 0xF0 )
			len = 4;
		else if ( c >= 0xE0 )
			len = 3;
		else if ( c >= 0xC0 )
			len = 2;
		// Keeps the decoder inside the text when the last sequence is incomplete.
		if ( i + len > count ) len = count - i;
		char16_t w[2];
		int		 units = Utf8ToWide( text + i, len, w, 2 );
		if ( n + 1 > capacity - 1 ) {
			out[n] = 0;
			return false;
		}
		// Two units are room enough for a surrogate pair, which comes back as a single '?', so a
		// well-formed character costs exactly one output byte.
		n += WideToAnsi( w, units, out + n, 1 );
		i += len;
	}
	out[n] = 0;
	return true;
}

} // namespace win
