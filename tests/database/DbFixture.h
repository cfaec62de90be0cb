#ifndef QZ_TESTS_DATABASE_DBFIXTURE_H
#define QZ_TESTS_DATABASE_DBFIXTURE_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/DatLoader.h"
#include "tools/DbWriter.h"

// A database written into a fresh temporary folder: every table from its CSV
// source (none: no rows), with hooks to corrupt the bytes before they are written.
class DbFixture {
public:
	DbFixture();
	~DbFixture();

	std::string Folder() const { return folder.string(); }
	// The main file's path as the loader takes it: the folder, a backslash, "Korvo.tzp".
	std::string MainPath() const { return folder.string() + "\\Korvo.tzp"; }
	std::string TablePath( int table ) const { return folder.string() + "\\" + DbGetTableName( table ) + ".tzr"; }

	// Encodes every table from sources (missing tables get no rows) into tableBytes and the main file into mainBytes.
	void Encode( const std::map<int, DbCsvTable> &sources );
	// Writes mainBytes and tableBytes to the folder; a table whose bytes were erased is not written.
	void Write();
	// Encode and Write.
	void Build( const std::map<int, DbCsvTable> &sources = {} );

	std::vector<uint8_t>				mainBytes;
	std::map<int, std::vector<uint8_t>> tableBytes;

private:
	std::filesystem::path folder;
};

// The text of a loaded string as UTF-8.
std::string DbTestText( const Q_String &text );

// Sets a little-endian u32 in bytes at offset.
void DbTestPutU32( std::vector<uint8_t> &bytes, size_t offset, uint32_t value );

// The repository's sample database source folder.
std::string DbSampleFolder();

// A source table from CSV text (the test fails on a parse error).
DbCsvTable DbTestCsv( const std::string &text );

#endif
