#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    TextTableWriter: builds text-table files ("TEXT", version 1.0) for
    Q_TextTable to read: the count, then per entry the identifier and the
    text in the string file form (UTF-16 unless added as ANSI).

===============================================================================
*/

class TextTableWriter {
public:
	TextTableWriter() : version( 1.0f ) {}

	void AddEntry( uint32_t id, const std::u16string &text );
	// Stores the text with encoding byte 1 (single-byte ANSI characters).
	void AddAnsiEntry( uint32_t id, const std::string &text );
	// The chunk version written (the reader accepts exactly 1.0).
	void SetVersion( float v ) { version = v; }

	std::vector<uint8_t> Build() const;

private:
	struct entry_t {
		uint32_t	   id;
		bool		   ansi;
		std::u16string text;
		std::string	   narrow;
	};
	std::vector<entry_t> entries;
	float				 version;
};
