#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_PathString.h"

/*
===============================================================================

    FuzzSupport: what the fuzz targets share.

    Each target process works in its own temporary folder, made on first use
    under $TMPDIR (or /tmp) and removed at exit; HOME and XDG_CONFIG_HOME point
    into it, so no target reaches the user's files.

===============================================================================
*/

// The process's temporary folder (host path, no trailing '/').
const std::string	&FuzzFolder();
// A host path inside the temporary folder.
std::string			 FuzzHostPath( const std::string &name );
// The engine path of a host path ('/' becomes '\').
Q_PathString		 FuzzEnginePath( const std::string &hostPath );
// Writes bytes to a host file; false when they cannot be written whole.
bool				 FuzzWriteFile( const std::string &hostPath, const uint8_t *data, size_t size );
// The whole file, empty when it cannot be read.
std::vector<uint8_t> FuzzReadFile( const std::string &hostPath );

// Folds every byte of a buffer into a value the optimiser must keep, so each one is read.
void FuzzTouch( const void *data, size_t size );
