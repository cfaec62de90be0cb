#ifndef TESTS_TOOLS_ENGINEPATH_H
#define TESTS_TOOLS_ENGINEPATH_H

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/Q_PathString.h"

// The engine's form (backslashes) of a host path, for tests that open what they wrote to disk.
inline Q_PathString EnginePathOf( const std::filesystem::path &host ) {
	std::string text = host.string();
	std::replace( text.begin(), text.end(), '/', '\\' );
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

#endif
