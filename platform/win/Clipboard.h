#pragma once
// The clipboard calls of the interface: a moveable global memory block handed to the clipboard as plain
// text (CF_TEXT, code page 1252). The host's clipboard holds UTF-8, converted on the way in and out; while
// no real video driver runs (tests, the dummy and offscreen drivers) an in-memory clipboard stands in.

#include <cstddef>
#include <cstdint>

#include "platform/win/WindowTypes.h"

namespace win {

struct GlobalBlock;
typedef GlobalBlock *HGLOBAL;

constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t CF_TEXT = 1;

// A block of `bytes` (zero-filled with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc( uint32_t flags, size_t bytes );
void   *GlobalLock( HGLOBAL block );
BOOL	GlobalUnlock( HGLOBAL block );
HGLOBAL GlobalFree( HGLOBAL block ); // null on success
size_t	GlobalSize( HGLOBAL block );

BOOL	OpenClipboard( HWND owner );
BOOL	CloseClipboard();
BOOL	EmptyClipboard();
// Takes the block (the clipboard owns it afterwards); null when the clipboard is not open or the format is not
// CF_TEXT.
HGLOBAL SetClipboardData( uint32_t format, HGLOBAL block );
BOOL	IsClipboardFormatAvailable( uint32_t format );
// The clipboard's block of the format (owned by the clipboard); null when none or not open.
HGLOBAL GetClipboardData( uint32_t format );

// Forces the in-memory clipboard (true) or lets the video driver choose (false).
void UseMemoryClipboard( bool on );

} // namespace win
