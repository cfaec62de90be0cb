#ifndef TESTS_TOOLS_STATEHASHPARTS_H
#define TESTS_TOOLS_STATEHASHPARTS_H

#include <string>

#include "app/StateHash.h"

// A step's described parts (" key:hash" each) without the synchronised selections' part. A machine announces the
// deselection of its own player's units that die or go inside; in a network game every machine's announcements
// reach every other, while one test process speaks for one machine alone, so views from two local players part
// there and nowhere else.
inline std::string WithoutSelectionPart( std::string parts ) {
	const std::string key = " " + std::to_string( STATE_HASH_SELECTION ) + ":";
	const size_t	  at = parts.find( key );
	if ( at != std::string::npos ) {
		const size_t end = parts.find( ' ', at + 1 );
		parts.erase( at, end == std::string::npos ? std::string::npos : end - at );
	}
	return parts;
}

#endif
