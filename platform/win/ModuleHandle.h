#ifndef PLATFORM_WIN_MODULEHANDLE_H
#define PLATFORM_WIN_MODULEHANDLE_H

#include "platform/win/WindowTypes.h"

namespace win {

// The instance handle of the program module for a null name; null for any other name.
HINSTANCE GetModuleHandle( const char *moduleName );

} // namespace win

#endif
