/*
 * Runs each test inside its own temporary folder, with an empty profile list. SetUp enters the
 * folder before it refreshes the base directory, and TearDown goes back and refreshes again before
 * the folder is deleted. The helpers move raw bytes through standard streams, so files are checked
 * independently of the engine's file class.
 */
#pragma once
// A fresh base directory in a temporary folder for each test, with helpers to place profile files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/Q_PathString.h"
#include "persist/ProfileManager.h"

class ProfileFolderTest : public ::testing::Test {
protected:
	std::string dir;
	char		previous[4096] = {};

	void SetUp() override {
		ASSERT_NE( getcwd( previous, sizeof( previous ) ), nullptr );
		// mkdtemp replaces the X characters in place, so this must be a writable array, not a
		// pointer to a literal.
		char pattern[] = "/tmp/profiles_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
		ASSERT_EQ( chdir( dir.c_str() ), 0 );
		RefreshBaseDirectory();
		ProfileManager::Clear();
	}
	void TearDown() override {
		ProfileManager::Clear();
		ASSERT_EQ( chdir( previous ), 0 );
		RefreshBaseDirectory();
		std::filesystem::remove_all( dir );
	}
	std::string ProfilePath( const std::string &file ) const { return dir + "/PlayerProfiles/" + file; }
	void		Place( const std::string &file, const std::vector<uint8_t> &bytes ) const {
			   std::filesystem::create_directories( dir + "/PlayerProfiles" );
			   std::ofstream out( ProfilePath( file ), std::ios::binary );
			   out.write( reinterpret_cast<const char *>( bytes.data() ), std::streamsize( bytes.size() ) );
	}
	std::vector<uint8_t> Contents( const std::string &file ) const {
		std::ifstream in( ProfilePath( file ), std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), {} );
	}
};
