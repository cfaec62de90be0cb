#pragma once
// Basic Win32-shaped types shared by every file of the win layer.
//
// A HANDLE names a kernel-like object of the layer (an open file, a directory search, and the objects
// other files of the layer add). Each such object derives from HandleObject; CloseHandle closes and
// frees any of them.

#include <cstdint>

namespace win {

typedef uint32_t DWORD;
typedef uint16_t WORD;

struct HandleObject {
	virtual ~HandleObject() = default;
	// Releases what the object holds; returns whether that succeeded.
	virtual bool Close() { return true; }
};

typedef HandleObject *HANDLE;

// The value of a failed open.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>( ~static_cast<uintptr_t>( 0 ) );

// Closes and frees a handle; false for a null or invalid handle or when its close failed.
bool CloseHandle( HANDLE handle );

} // namespace win
