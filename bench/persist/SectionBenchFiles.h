#ifndef BENCH_PERSIST_SECTIONBENCHFILES_H
#define BENCH_PERSIST_SECTIONBENCHFILES_H

// The section benches' scratch file: on tmpfs where there is one, so that the figure is the code's and not the
// disk's; as a host path and as the engine's path.

#include <filesystem>
#include <string>

#include "base/Q_PathString.h"

inline std::string ScratchSectionPath( const char *name ) {
	const char *base = std::filesystem::is_directory( "/dev/shm" ) ? "/dev/shm" : "/tmp";
	return std::string( base ) + "/" + name;
}

inline Q_PathString EnginePath( const std::string &host ) {
	std::string text = host;
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString path;
	path.AssignNarrow( text.c_str() );
	return path;
}

#endif
