/*
 * Reads and writes CSV text and converts single cells to numbers or between UTF-8 and UTF-16.
 * DbParseCsv walks the text once, character by character, and keeps cells as raw strings;
 * DbWriter.cpp later turns them into values with DbParseIntCell, DbParseFloatCell and
 * DbUtf8ToUtf16, once the schema tells which form a field needs. DbFormatCsv is the reverse of the
 * parser. The functions share no state and report bad input through a false result.
 */
#include "tools/DbCsv.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

/*
================
DbParseCsv
================
*/
bool DbParseCsv( const std::string &text, DbCsvTable &table, std::string &error ) {
	// Cleared first, so a failed parse leaves an empty table and not the rows of an earlier one.
	table.header.clear();
	table.rows.clear();
	std::vector<std::vector<std::string>> lines;
	std::vector<std::string>			  line;
	std::string							  cell;
	bool								  quoted = false;
	// Tells a blank line from a line of empty cells: "," alone sets it and yields two empty cells,
	// while an empty line yields no row.
	bool								  lineHasText = false;
	size_t								  i = 0;
	// a UTF-8 byte order mark is skipped
	if ( text.size() >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF ) {
		// Left in, the mark would become part of the first column name, and DbEncodeTable would
		// not recognise "id".
		i = 3;
	}
	for ( ; i < text.size(); i++ ) {
		const char c = text[i];
		if ( quoted ) {
			if ( c == '"' ) {
				// The doubled quote is consumed as a pair, so "a""b" gives a"b; a single one ends
				// the quoted part, and the cell goes on until a comma or line end.
				if ( i + 1 < text.size() && text[i + 1] == '"' ) {
					cell += '"';
					i++;
				} else {
					quoted = false;
				}
			} else {
				cell += c;
			}
			continue;
		}
		if ( c == '"' ) {
			quoted = true;
			lineHasText = true;
		} else if ( c == ',' ) {
			line.push_back( cell );
			cell.clear();
			// A comma promises another cell, so "a," ends as two cells, the second empty.
			lineHasText = true;
		} else if ( c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ) {
			// Dropped only in front of a line feed; a lone carriage return is kept as cell text.
			continue;
		} else if ( c == '\n' ) {
			if ( lineHasText || !cell.empty() ) {
				// No comma follows the last cell of a line, so it is added here.
				line.push_back( cell );
				lines.push_back( line );
			}
			line.clear();
			cell.clear();
			lineHasText = false;
		} else {
			cell += c;
			lineHasText = true;
		}
	}
	if ( quoted ) {
		error = "unterminated quoted cell";
		return false;
	}
	// The last line may lack a line feed; it is closed here in the same way.
	if ( lineHasText || !cell.empty() ) {
		line.push_back( cell );
		lines.push_back( line );
	}
	if ( lines.empty() ) {
		error = "no header line";
		return false;
	}
	table.header = lines[0];
	// Rows keep the length they had in the text; they are not padded to the header.
	table.rows.assign( lines.begin() + 1, lines.end() );
	return true;
}

/*
================
DbFormatCsv
================
*/
std::string DbFormatCsv( const DbCsvTable &table ) {
	std::string out;
	auto		addLine = [&out]( const std::vector<std::string> &cells ) {
		   for ( size_t i = 0; i < cells.size(); i++ ) {
			   if ( i > 0 ) {
				   out += ',';
			   }
			   const std::string &c = cells[i];
			   // Quotes go only round cells the parser would otherwise split or misread.
			   if ( c.find_first_of( ",\"\r\n" ) == std::string::npos ) {
				   out += c;
				   continue;
			   }
			   out += '"';
			   for ( char ch : c ) {
				   if ( ch == '"' ) {
					   out += '"';
				   }
				   out += ch;
			   }
			   out += '"';
		   }
		   out += '\n';
	};
	addLine( table.header );
	for ( const auto &row : table.rows ) {
		addLine( row );
	}
	return out;
}

/*
================
DbParseFloatCell
================
*/
bool DbParseFloatCell( const std::string &cell, float &value ) {
	if ( cell.empty() ) {
		value = 0.0f;
		return true;
	}
	std::string text = cell;
	if ( text.back() == 'f' || text.back() == 'F' ) {
		text.pop_back();
	}
	// The character filter refuses forms strtof itself would take, such as "inf", "nan", hex
	// floats and leading blanks.
	if ( text.empty() || text.find_first_not_of( "0123456789+-.eE" ) != std::string::npos ) {
		return false;
	}
	char *end = nullptr;
	errno = 0;
	const float f = std::strtof( text.c_str(), &end );
	// The whole text must be used: "1.5.2" stops after "1.5" and fails here.
	if ( end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite( f ) ) {
		return false;
	}
	value = f;
	return true;
}

/*
================
DbParseIntCell
================
*/
bool DbParseIntCell( const std::string &cell, int32_t &value ) {
	if ( cell.empty() ) {
		value = 0;
		return true;
	}
	// Tested before the 'f' suffix, since "0xFF" also ends in F but is an integer.
	const bool isHex = cell.size() > 2 && cell[0] == '0' && ( cell[1] == 'x' || cell[1] == 'X' );
	if ( !isHex && ( cell.back() == 'f' || cell.back() == 'F' ) ) {
		float f;
		if ( !DbParseFloatCell( cell, f ) ) {
			return false;
		}
		// "0.75f" comes out as 0x3F400000, the bit pattern of the float.
		std::memcpy( &value, &f, 4 );
		return true;
	}
	const char	*digits = isHex ? "0123456789abcdefABCDEF" : "0123456789";
	const size_t start = isHex ? 2 : ( ( cell[0] == '-' || cell[0] == '+' ) ? 1 : 0 );
	// Refuses a sign with no digits behind it, and leading blanks, which strtoll would skip.
	if ( start >= cell.size() || cell.find_first_not_of( digits, start ) != std::string::npos ) {
		return false;
	}
	char *end = nullptr;
	errno = 0;
	const long long v = std::strtoll( cell.c_str(), &end, isHex ? 16 : 10 );
	if ( errno == ERANGE || v < INT32_MIN || v > (long long)UINT32_MAX ) {
		return false;
	}
	// Values above INT32_MAX keep their 32 bits: 4294967295 becomes -1, the same as 0xFFFFFFFF.
	value = (int32_t)(uint32_t)(int64_t)v;
	return true;
}

/*
================
DbUtf8ToUtf16
================
*/
bool DbUtf8ToUtf16( const std::string &text, std::u16string &out ) {
	out.clear();
	for ( size_t i = 0; i < text.size(); ) {
		const uint8_t c = (uint8_t)text[i];
		uint32_t	  cp;
		int			  extra;
		if ( c < 0x80 ) {
			cp = c;
			extra = 0;
		} else if ( ( c & 0xE0 ) == 0xC0 ) {
			cp = c & 0x1F;
			extra = 1;
		} else if ( ( c & 0xF0 ) == 0xE0 ) {
			cp = c & 0x0F;
			extra = 2;
		} else if ( ( c & 0xF8 ) == 0xF0 ) {
			cp = c & 0x07;
			extra = 3;
		} else {
			return false;
		}
		// The last continuation byte, at i + extra, must still lie inside the text.
		if ( extra > 0 && i + extra >= text.size() ) {
			return false;
		}
		for ( int k = 1; k <= extra; k++ ) {
			const uint8_t cc = (uint8_t)text[i + k];
			if ( ( cc & 0xC0 ) != 0x80 ) {
				return false;
			}
			cp = ( cp << 6 ) | ( cc & 0x3F );
		}
		// The smallest code point each length may carry, indexed by the number of extra bytes. It
		// refuses overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence needs.
		static const uint32_t minimum[4] = { 0, 0x80, 0x800, 0x10000 };
		if ( cp < minimum[extra] || cp > 0x10FFFF || ( cp >= 0xD800 && cp <= 0xDFFF ) ) {
			return false;
		}
		// U+1F600 leaves 0xF600 after the subtraction and becomes the pair D83D DE00.
		if ( cp >= 0x10000 ) {
			cp -= 0x10000;
			out += (char16_t)( 0xD800 + ( cp >> 10 ) );
			out += (char16_t)( 0xDC00 + ( cp & 0x3FF ) );
		} else {
			out += (char16_t)cp;
		}
		i += 1 + extra;
	}
	return true;
}

/*
================
DbUtf16ToUtf8
================
*/
std::string DbUtf16ToUtf8( const char16_t *text, size_t length ) {
	std::string out;
	for ( size_t i = 0; i < length; i++ ) {
		uint32_t cp = text[i];
		if ( cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ) {
			cp = 0x10000 + ( ( cp - 0xD800 ) << 10 ) + ( text[i + 1] - 0xDC00 );
			i++;
		} else if ( cp >= 0xD800 && cp <= 0xDFFF ) {
			// A surrogate without its partner has no valid UTF-8 form, so the replacement
			// character stands in for it.
			cp = 0xFFFD;
		}
		if ( cp < 0x80 ) {
			out += (char)cp;
		} else if ( cp < 0x800 ) {
			out += (char)( 0xC0 | ( cp >> 6 ) );
			out += (char)( 0x80 | ( cp & 0x3F ) );
		} else if ( cp < 0x10000 ) {
			// U+20AC, for example, gives E2 82 AC.
			out += (char)( 0xE0 | ( cp >> 12 ) );
			out += (char)( 0x80 | ( ( cp >> 6 ) & 0x3F ) );
			out += (char)( 0x80 | ( cp & 0x3F ) );
		} else {
			out += (char)( 0xF0 | ( cp >> 18 ) );
			out += (char)( 0x80 | ( ( cp >> 12 ) & 0x3F ) );
			out += (char)( 0x80 | ( ( cp >> 6 ) & 0x3F ) );
			out += (char)( 0x80 | ( cp & 0x3F ) );
		}
	}
	return out;
}
