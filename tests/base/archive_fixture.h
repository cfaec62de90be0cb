#pragma once
// A temporary host directory for archive tests, engine paths into it, and archives written there.

#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "tools/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class ArchiveFixture : public testing::Test {
protected:
	void SetUp() override {
		static int serial = 0;
		dir = std::filesystem::temp_directory_path() /
			  ( "qz_archive_" + std::to_string( std::random_device{}() ) + "_" + std::to_string( serial++ ) );
		std::filesystem::remove_all( dir );
		std::filesystem::create_directories( dir );
	}
	void TearDown() override {
		CloseAllArchives();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}

	// The host path of a name inside the directory ('\' separates components).
	std::string Host( const std::string &name ) const {
		std::string relative = name;
		for ( char &c : relative ) {
			if ( c == '\\' ) {
				c = '/';
			}
		}
		return ( dir / relative ).string();
	}
	// The engine path of a name inside the directory.
	static Q_PathString Engine( const std::string &hostPath ) {
		std::string p = hostPath;
		for ( char &c : p ) {
			if ( c == '/' ) {
				c = '\\';
			}
		}
		Q_PathString out;
		out.AssignNarrow( p.c_str() );
		return out;
	}
	Q_PathString EnginePath( const std::string &name ) const { return Engine( Host( name ) ); }

	// Writes the archive and returns its engine path.
	Q_PathString Write( const ArchiveWriter &writer, const std::string &name, archiveLayout_t *layout = nullptr ) {
		EXPECT_TRUE( writer.Write( Host( name ), layout ) );
		return EnginePath( name );
	}
	// Writes raw bytes and returns the engine path.
	Q_PathString WriteBytes( const std::vector<uint8_t> &bytes, const std::string &name ) {
		std::filesystem::create_directories( std::filesystem::path( Host( name ) ).parent_path() );
		std::ofstream f( Host( name ), std::ios::binary );
		f.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
		return EnginePath( name );
	}
	void WriteText( const std::string &name, const std::string &text ) {
		WriteBytes( std::vector<uint8_t>( text.begin(), text.end() ), name );
	}

public:
	static Q_PathString Path( const char *text ) {
		Q_PathString out;
		out.AssignNarrow( text );
		return out;
	}
	static std::vector<uint8_t> Bytes( const std::string &text ) { return std::vector<uint8_t>( text.begin(), text.end() ); }

protected:
	// Reads a whole Q_File from its position on.
	static std::vector<uint8_t> ReadAll( Q_File &file ) {
		uint32_t size = 0;
		EXPECT_TRUE( file.GetSize( &size ) );
		std::vector<uint8_t> out( size );
		EXPECT_TRUE( size == 0 || file.Read( out.data(), 1, size ) );
		return out;
	}

	std::filesystem::path dir;
};
