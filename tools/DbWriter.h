#ifndef QZ_TOOLS_DBWRITER_H
#define QZ_TOOLS_DBWRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "database/DbCatalogue.h"
#include "tools/DbCsv.h"

/*
===============================================================================

	DbWriter

	Writes the rules database from its readable source: one CSV file per table
	("<name>.csv", names from DbGetTableName), whose header row names the
	columns "id", "present" and any of the row class's field names, in any
	order. A missing field column, and an empty cell, is 0 (an empty string);
	an empty id is the row's index. A row whose present cell is 0 is absent:
	it must leave every other cell empty and is written as its 5 bytes. A table
	without a source file is written with no rows.

	Table file: a 40-byte header whose first u32 is the version (the rest 0),
	the u64 rows position 48, then u32 row count (twice) and the rows.
	Main file: u32 version, u64 list position 12, u32 N, N u32 zeros, N names.

	Paths are host paths; '/' may separate their folders (it becomes the
	engine's backslash), and the loader finds the table files in the main
	file's folder.

===============================================================================
*/

const uint32_t DB_WRITER_MAIN_VERSION = 102;
const uint32_t DB_WRITER_TABLE_VERSION = 106;

// The file name of table t in the sample database, without folder and extension.
const char *DbGetTableName( int table );

// Encodes table t's rows from its source into the bytes of a table file; false with a message on bad cells.
bool DbEncodeTable( int table, const DbCsvTable &source, uint32_t version,
					std::vector<uint8_t> &out, std::string &error );

// Encodes a main file that lists the given table file names.
void DbEncodeMainFile( const std::vector<std::string> &names, uint32_t version, std::vector<uint8_t> &out );

// Appends a string in the engine string's file form (encoding 0, UTF-16); false for malformed UTF-8.
bool DbAppendString( const std::string &utf8, std::vector<uint8_t> &out );

// Writes bytes to a file through Q_File; false when it cannot be written.
bool DbWriteBytes( const std::string &path, const std::vector<uint8_t> &bytes );

// Reads a whole file through Q_File; false when it cannot be opened or read.
bool DbReadText( const std::string &path, std::string &text );

// Writes the main file at mainPath and every table file beside it from the CSV files of sourceFolder.
bool DbWriteDatabase( const std::string &sourceFolder, const std::string &mainPath, std::string &error );

#endif
