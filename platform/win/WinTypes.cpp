/*
 * Closes the object through its virtual Close, then frees it even when that fails.
 */
#include "platform/win/WinTypes.h"

namespace win {

bool CloseHandle( HANDLE handle ) {
	if ( handle == nullptr || handle == INVALID_HANDLE_VALUE ) {
		return false;
	}
	bool ok = handle->Close();
	delete handle;
	return ok;
}

} // namespace win
