#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "app/SavedClassVersions.h"

/*
===============================================================================

    SectionRoundTrip: what the saved-game section targets share.

    A section that reads writes back, and what it writes reads again to the
    same bytes; a loaded section that cannot write, or whose second write
    differs, ends the process.

===============================================================================
*/

// The class-version table, written and read back as the program writes it.
inline void FuzzLoadClassVersions( SavedClassVersions &table, const char *fileName ) {
	const std::string path = FuzzHostPath( fileName );
	Q_File			  out, in;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !table.Write( out ) || !out.Close() || !in.OpenRead( FuzzEnginePath( path ) ) ||
		 !table.Read( in ) ) {
		abort();
	}
}

// read and write take a Q_File and return whether the section was read or written whole.
template <class READ, class WRITE>
void FuzzSectionRoundTrip( const uint8_t *data, size_t size, const char *fileName, READ read, WRITE write ) {
	const auto load = [&read]( const uint8_t *bytes, size_t count ) {
		Q_File file;
		if ( !file.OpenMemory( bytes, static_cast<unsigned int>( count ), false ) ) {
			return false;
		}
		const bool whole = read( file );
		file.Close();
		return whole;
	};
	const std::string path = FuzzHostPath( fileName );
	const auto		  saved = [&write, &path] {
		   Q_File out;
		   if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !write( out ) || !out.Close() ) {
			   abort(); // a loaded section always writes
		   }
		   return FuzzReadFile( path );
	};
	if ( !load( data, size ) ) {
		return;
	}
	const std::vector<uint8_t> first = saved();
	if ( !load( first.data(), first.size() ) || saved() != first ) {
		abort();
	}
}
