/*
 * The address of one static object serves as the program module's handle, the same on every call.
 */
#include "platform/win/ModuleHandle.h"

namespace win {

struct InstanceObject {
	int unused;
};

static InstanceObject s_programModule;

/*
================
GetModuleHandle
================
*/
HINSTANCE GetModuleHandle( const char *moduleName ) {
	return moduleName == nullptr ? &s_programModule : nullptr;
}

} // namespace win
