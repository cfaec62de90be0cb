// The printf-style formatter of Q_String, with the Windows conventions for strings and characters:
// the "natural" string and character of a format are of its own width (%s, %c), the "other" ones are
// %S, %C, %hs/%ls, %hc/%lc and %ws/%wc. Integer lengths: h and hh as in C, l 32 bits, ll, I64 and j
// 64 bits, z, I and t pointer-sized.

#include "base/Q_String.h"

#include "platform/win/WinText.h"

#include <cstdio>
#include <cstring>

namespace {

const int kMaxField = 4096;

template <class OutChar>
struct Sink {
	OutChar		*out;
	unsigned int capacity;
	unsigned int count;

	void Put( OutChar c ) {
		if ( count < capacity ) {
			out[count] = c;
		}
		count++;
	}
	void PutNarrow( const char *text, int n ) {
		for ( int i = 0; i < n; i++ ) {
			if constexpr ( sizeof( OutChar ) == 1 ) {
				Put( text[i] );
			} else {
				char16_t w;
				win::AnsiToWide( text + i, 1, &w, 1 );
				Put( w );
			}
		}
	}
	void PutWide( const char16_t *text, int n ) {
		for ( int i = 0; i < n; i++ ) {
			if constexpr ( sizeof( OutChar ) == 1 ) {
				char c;
				// A surrogate pair becomes one '?'.
				int	 units = ( i + 1 < n && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
							   text[i + 1] <= 0xDFFF ) ?
								 2 :
								 1;
				win::WideToAnsi( text + i, units, &c, 1 );
				i += units - 1;
				Put( c );
			} else {
				Put( text[i] );
			}
		}
	}
	void Pad( int n ) {
		for ( int i = 0; i < n; i++ ) {
			Put( ' ' );
		}
	}
};

struct Spec {
	char flags[8];
	int	 width;		// -1 when absent
	int	 precision; // -1 when absent
	bool leftAlign;
	char length; // 0, 'H' (hh), 'h', 'l', 'L' (ll/I64/j), 'z' (z, I, t), 'w'
};

template <class FmtChar>
int ReadNumber( const FmtChar *&p ) {
	int value = 0;
	while ( *p >= '0' && *p <= '9' ) {
		if ( value < kMaxField ) {
			value = value * 10 + ( *p - '0' );
		}
		p++;
	}
	return value < kMaxField ? value : kMaxField;
}

void BuildSpec( char *out, const Spec &spec, const char *length, char conversion ) {
	char *p = out;
	*p++ = '%';
	for ( const char *f = spec.flags; *f; f++ ) {
		*p++ = *f;
	}
	if ( spec.width >= 0 ) {
		p += snprintf( p, 16, "%d", spec.width );
	}
	if ( spec.precision >= 0 ) {
		p += snprintf( p, 16, ".%d", spec.precision );
	}
	while ( *length ) {
		*p++ = *length++;
	}
	*p++ = conversion;
	*p = 0;
}

template <class FmtChar, class OutChar>
unsigned int FormatCore( OutChar *out, unsigned int capacity, const FmtChar *format, va_list args ) {
	constexpr bool kWideFormat = sizeof( FmtChar ) == 2;
	Sink<OutChar>  sink{ out, capacity, 0 };
	char		   temp[kMaxField + 512];
	const FmtChar *p = format;
	while ( p != nullptr && *p != 0 ) {
		if ( *p != '%' ) {
			if constexpr ( kWideFormat ) {
				sink.PutWide( reinterpret_cast<const char16_t *>( p ), 1 );
			} else {
				sink.PutNarrow( reinterpret_cast<const char *>( p ), 1 );
			}
			p++;
			continue;
		}
		const FmtChar *start = p;
		p++;
		Spec spec{};
		spec.width = -1;
		spec.precision = -1;
		int flagCount = 0;
		while ( *p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' ) {
			if ( *p == '-' ) {
				spec.leftAlign = true;
			}
			if ( flagCount < 7 ) {
				spec.flags[flagCount++] = static_cast<char>( *p );
			}
			p++;
		}
		if ( *p == '*' ) {
			int w = va_arg( args, int );
			if ( w < 0 ) {
				spec.leftAlign = true;
				if ( flagCount < 7 ) {
					spec.flags[flagCount++] = '-';
				}
				w = -w;
			}
			spec.width = w < kMaxField ? w : kMaxField;
			p++;
		} else if ( *p >= '0' && *p <= '9' ) {
			spec.width = ReadNumber( p );
		}
		if ( *p == '.' ) {
			p++;
			if ( *p == '*' ) {
				int prec = va_arg( args, int );
				spec.precision = prec < 0 ? -1 : ( prec < kMaxField ? prec : kMaxField );
				p++;
			} else {
				spec.precision = ReadNumber( p );
			}
		}
		if ( *p == 'h' ) {
			p++;
			spec.length = 'h';
			if ( *p == 'h' ) {
				p++;
				spec.length = 'H';
			}
		} else if ( *p == 'l' ) {
			p++;
			spec.length = 'l';
			if ( *p == 'l' ) {
				p++;
				spec.length = 'L';
			}
		} else if ( *p == 'I' && p[1] == '6' && p[2] == '4' ) {
			p += 3;
			spec.length = 'L';
		} else if ( *p == 'I' && p[1] == '3' && p[2] == '2' ) {
			p += 3;
			spec.length = 0;
		} else if ( *p == 'I' || *p == 'z' || *p == 't' ) {
			p++;
			spec.length = 'z';
		} else if ( *p == 'j' ) {
			p++;
			spec.length = 'L';
		} else if ( *p == 'L' ) {
			p++;
		} else if ( *p == 'w' ) {
			p++;
			spec.length = 'w';
		}
		FmtChar conversion = *p;
		if ( conversion == 0 ) {
			// A lone '%' at the end is copied as it stands.
			for ( const FmtChar *q = start; q < p; q++ ) {
				sink.Put( static_cast<OutChar>( *q ) );
			}
			break;
		}
		p++;
		switch ( conversion ) {
			case 'd':
			case 'i':
			case 'u':
			case 'o':
			case 'x':
			case 'X': {
				bool	  isSigned = conversion == 'd' || conversion == 'i';
				long long value;
				if ( spec.length == 'L' ) {
					value = va_arg( args, long long );
				} else if ( spec.length == 'z' ) {
					value = static_cast<long long>( va_arg( args, intptr_t ) );
				} else {
					int v = va_arg( args, int );
					if ( spec.length == 'H' ) {
						value = isSigned ? static_cast<long long>( static_cast<signed char>( v ) ) : static_cast<long long>( static_cast<unsigned char>( v ) );
					} else if ( spec.length == 'h' ) {
						value = isSigned ? static_cast<long long>( static_cast<short>( v ) ) : static_cast<long long>( static_cast<unsigned short>( v ) );
					} else {
						value = isSigned ? static_cast<long long>( v ) : static_cast<long long>( static_cast<unsigned int>( v ) );
					}
				}
				char fmt[64];
				BuildSpec( fmt, spec, "ll", static_cast<char>( conversion ) );
				int n = isSigned ? snprintf( temp, sizeof( temp ), fmt, value ) : snprintf( temp, sizeof( temp ), fmt, static_cast<unsigned long long>( value ) );
				sink.PutNarrow( temp, n < 0 ? 0 : ( n < static_cast<int>( sizeof( temp ) ) ? n : static_cast<int>( sizeof( temp ) ) - 1 ) );
				break;
			}
			case 'f':
			case 'F':
			case 'e':
			case 'E':
			case 'g':
			case 'G':
			case 'a':
			case 'A': {
				double value = va_arg( args, double );
				char   fmt[64];
				BuildSpec( fmt, spec, "", static_cast<char>( conversion ) );
				int n = snprintf( temp, sizeof( temp ), fmt, value );
				sink.PutNarrow( temp, n < 0 ? 0 : ( n < static_cast<int>( sizeof( temp ) ) ? n : static_cast<int>( sizeof( temp ) ) - 1 ) );
				break;
			}
			case 'p': {
				void *value = va_arg( args, void * );
				int	  n = snprintf( temp, sizeof( temp ), "%016llX", static_cast<unsigned long long>( reinterpret_cast<uintptr_t>( value ) ) );
				int	  pad = spec.width > n ? spec.width - n : 0;
				if ( !spec.leftAlign ) sink.Pad( pad );
				sink.PutNarrow( temp, n );
				if ( spec.leftAlign ) sink.Pad( pad );
				break;
			}
			case 'c':
			case 'C': {
				bool wideArgument = kWideFormat ? conversion == 'c' : conversion == 'C';
				if ( spec.length == 'h' ) wideArgument = false;
				if ( spec.length == 'l' || spec.length == 'w' ) wideArgument = true;
				int value = va_arg( args, int );
				int pad = spec.width > 1 ? spec.width - 1 : 0;
				if ( !spec.leftAlign ) sink.Pad( pad );
				if ( wideArgument ) {
					char16_t w = static_cast<char16_t>( value );
					sink.PutWide( &w, 1 );
				} else {
					char c = static_cast<char>( value );
					sink.PutNarrow( &c, 1 );
				}
				if ( spec.leftAlign ) sink.Pad( pad );
				break;
			}
			case 's':
			case 'S': {
				bool wideArgument = kWideFormat ? conversion == 's' : conversion == 'S';
				if ( spec.length == 'h' ) wideArgument = false;
				if ( spec.length == 'l' || spec.length == 'w' ) wideArgument = true;
				const void *value = va_arg( args, const void * );
				if ( value == nullptr ) {
					value = wideArgument ? static_cast<const void *>( u"(null)" ) : static_cast<const void *>( "(null)" );
				}
				int n = 0;
				if ( wideArgument ) {
					const char16_t *s = static_cast<const char16_t *>( value );
					while ( ( spec.precision < 0 || n < spec.precision ) && s[n] != 0 ) n++;
				} else {
					const char *s = static_cast<const char *>( value );
					while ( ( spec.precision < 0 || n < spec.precision ) && s[n] != 0 ) n++;
				}
				int pad = spec.width > n ? spec.width - n : 0;
				if ( !spec.leftAlign ) sink.Pad( pad );
				if ( wideArgument ) {
					sink.PutWide( static_cast<const char16_t *>( value ), n );
				} else {
					sink.PutNarrow( static_cast<const char *>( value ), n );
				}
				if ( spec.leftAlign ) sink.Pad( pad );
				break;
			}
			case 'n':
				(void)va_arg( args, void * );
				break;
			case '%':
				sink.Put( '%' );
				break;
			default:
				// An unknown conversion is copied as it stands.
				for ( const FmtChar *q = start; q < p; q++ ) {
					sink.Put( static_cast<OutChar>( *q ) );
				}
				break;
		}
	}
	unsigned int length = sink.count < capacity ? sink.count : capacity;
	out[length] = 0;
	return length;
}

} // namespace

unsigned int FormatWideText( char16_t *out, unsigned int capacity, const char16_t *format, va_list args ) {
	va_list copy;
	va_copy( copy, args );
	unsigned int n = FormatCore<char16_t, char16_t>( out, capacity, format, copy );
	va_end( copy );
	return n;
}

unsigned int FormatNarrowText( char *out, unsigned int capacity, const char *format, va_list args ) {
	va_list copy;
	va_copy( copy, args );
	unsigned int n = FormatCore<char, char>( out, capacity, format, copy );
	va_end( copy );
	return n;
}
