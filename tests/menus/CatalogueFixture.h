/*
 * Moves the process into a new temporary directory before each test and back afterwards, so that
 * relative paths lead to the test's own files. Tests write levels with Place or PlaceMultiplayer
 * and then query MapCatalogue, whose state is static; they clear it again after adding files to a
 * catalogue already read.
 */
#ifndef TESTS_MENUS_CATALOGUEFIXTURE_H
#define TESTS_MENUS_CATALOGUEFIXTURE_H

// A fresh base directory with multiplayer level files and a rules database of its own for each test.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/Q_PathString.h"
#include "database/DatLoader.h"
#include "menus/MapCatalogue.h"
#include "tests/database/DbFixture.h"
#include "tools/LevelWriter.h"

class CatalogueTest : public ::testing::Test {
protected:
	std::string dir;
	char		previous[4096] = {};
	DbFixture	db;

	void SetUp() override {
		ASSERT_NE( getcwd( previous, sizeof( previous ) ), nullptr );
		// mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
		char pattern[] = "/tmp/catalogue_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
		ASSERT_EQ( chdir( dir.c_str() ), 0 );
		RefreshBaseDirectory();
		MapCatalogue::Clear();
		g_MapCatalogueServices = MapCatalogueServices();
	}
	void TearDown() override {
		MapCatalogue::Clear();
		g_MapCatalogueServices = MapCatalogueServices();
		DatLoader::Unload();
		ASSERT_EQ( chdir( previous ), 0 );
		RefreshBaseDirectory();
		// Comes after the process has left the directory; a failed chdir returns above and deletes
		// nothing.
		std::filesystem::remove_all( dir );
	}
	// Loads a database whose tables are given as CSV text.
	void Database( const std::map<int, std::string> &tables ) {
		std::map<int, DbCsvTable> sources;
		for ( const auto &t : tables ) {
			sources[t.first] = DbTestCsv( t.second );
		}
		db.Build( sources );
		Q_String	   path;
		std::u16string wide;
		DbUtf8ToUtf16( db.MainPath(), wide );
		path.AssignWide( wide.c_str() );
		// A failed load ends only this helper; the calling test runs on unless it checks for fatal
		// failures.
		ASSERT_TRUE( DatLoader::Load( path ) );
	}
	// Bit n of modes offers the map for game type n: 0x1 is type 0 only, 0x3 is types 0 and 1.
	static LevelForm Map( const std::string &name, int32_t players, uint16_t modes = 1 ) {
		LevelForm f;
		f.name = name;
		f.maxPlayers = players;
		f.modeBits = modes;
		return f;
	}
	void Place( const std::string &folder, const std::string &file, const LevelForm &form ) const {
		std::filesystem::create_directories( dir + "/" + folder );
		const std::vector<uint8_t> bytes = LevelBytes( form );
		std::ofstream			   out( dir + "/" + folder + "/" + file, std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), std::streamsize( bytes.size() ) );
	}
	void PlaceMultiplayer( const std::string &file, const LevelForm &form ) const { Place( "Levels/MultiPlayer", file, form ); }
};

#endif
