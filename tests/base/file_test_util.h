/*
 * Gives each file test a directory of its own under the system's temporary path. Its reads and
 * writes use the standard library alone, so results are checked independently of the engine code
 * under test.
 */
#pragma once
// A fresh host directory per test, and conversions between its host and engine paths.

#include "base/Q_PathString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDirTest : public testing::Test {
protected:
	void SetUp() override {
		std::random_device seed;
		root = std::filesystem::temp_directory_path() / ( "qz_files_" + std::to_string( seed() ) );
		std::filesystem::create_directories( root );
	}
	void TearDown() override {
		// Errors are collected and dropped, so a cleanup that fails cannot throw out of TearDown.
		std::error_code ignored;
		std::filesystem::permissions( root, std::filesystem::perms::owner_all, ignored );
		std::filesystem::remove_all( root, ignored );
	}

	// The engine path of a host path below the root ("a/b" -> "\tmp\...\a\b").
	Q_PathString Engine( const std::string &relative = "" ) const {
		std::string host = ( relative.empty() ? root : root / relative ).string();
		for ( char &c : host ) {
			if ( c == '/' ) c = '\\';
		}
		Q_PathString path;
		path.AssignNarrow( host.c_str() );
		return path;
	}

	void WriteHost( const std::string &relative, const std::string &bytes ) const {
		std::filesystem::create_directories( ( root / relative ).parent_path() );
		// The temporary stream closes at the end of the statement, so the bytes are in the file on
		// return.
		std::ofstream( root / relative, std::ios::binary ) << bytes;
	}

	std::string ReadHost( const std::string &relative ) const {
		// A missing file reads as "", just like an empty one; HostExists tells them apart.
		std::ifstream in( root / relative, std::ios::binary );
		return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}

	bool HostExists( const std::string &relative ) const { return std::filesystem::exists( root / relative ); }

	std::filesystem::path root;
};
