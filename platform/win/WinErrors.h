/*
 * Defines the signed result type and the status codes that calls such as the registry functions
 * return, with zero for success and a distinct positive number for each failure.
 */
#ifndef PLATFORM_WIN_WINERRORS_H
#define PLATFORM_WIN_WINERRORS_H

#include <cstdint>

/*
===============================================================================

	Error codes returned by the layer's calls that report a code.

===============================================================================
*/

namespace win {

// Fixed at 32 bits, since a plain long is 64 bits wide on 64-bit Linux.
typedef int32_t LONG;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;

} // namespace win

#endif
