#ifndef QZ_TOOLS_DBCSV_H
#define QZ_TOOLS_DBCSV_H

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	DbCsv

	The readable source of one database table: comma-separated lines, the
	first naming the columns. Cells may be quoted with '"' (a doubled quote
	inside stands for one) and then hold commas and line breaks. Lines end with
	LF or CRLF; a blank line is skipped. Text is UTF-8.

	Cell forms used by the database writer:
	- integer: decimal with an optional sign, or 0x followed by hex digits, in
	  the range of int32 or uint32; a float literal ending in 'f' (such as
	  "0.75f") stores the float's bits, for 4-byte values read as floats;
	- float: a decimal float literal, an optional 'f' behind it;
	- an empty numeric cell is 0.

===============================================================================
*/

struct DbCsvTable {
	std::vector<std::string>			  header;
	std::vector<std::vector<std::string>> rows;
};

// Parses CSV text into a header and rows; false with a message on an unterminated quote or an empty header.
bool DbParseCsv( const std::string &text, DbCsvTable &table, std::string &error );

// Formats a table as CSV, quoting cells that need it.
std::string DbFormatCsv( const DbCsvTable &table );

// Parses an integer cell (forms above); false when the text is not one or out of range.
bool DbParseIntCell( const std::string &cell, int32_t &value );

// Parses a float cell; false when the text is not one.
bool DbParseFloatCell( const std::string &cell, float &value );

// Converts UTF-8 to UTF-16; false on a malformed sequence.
bool DbUtf8ToUtf16( const std::string &text, std::u16string &out );

// Converts UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string DbUtf16ToUtf8( const char16_t *text, size_t length );

#endif
