/*
 * Imitates the Windows global memory and clipboard calls over SDL's clipboard or a string in
 * memory. Text set while the clipboard is open is kept in memory and, with a real video driver,
 * also sent to the host as UTF-8; reading builds a new block from whichever source is in use. The
 * clipboard owns a single block, g_Data, which is replaced on reads and on new data. The state is
 * plain globals without a lock.
 */
#include "platform/win/Clipboard.h"

#include <SDL.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/win/WinText.h"

namespace win {

struct GlobalBlock {
	std::vector<char> bytes;
	// Open GlobalLock calls; the count decides what GlobalUnlock answers.
	int				  locks = 0;
};

namespace {

bool		g_ForceMemory = false;
bool		g_Open = false;
HGLOBAL		g_Data = nullptr; // the block the clipboard owns
std::string g_MemoryText;	  // the in-memory clipboard (code page 1252)
bool		g_MemoryHasText = false;

// The host counts only once SDL video runs on a driver other than dummy or offscreen; the choice
// is made afresh on each call.
bool UsesHost() {
	if ( g_ForceMemory || !SDL_WasInit( SDL_INIT_VIDEO ) ) {
		return false;
	}
	const char *driver = SDL_GetCurrentVideoDriver();
	return driver != nullptr && std::strcmp( driver, "dummy" ) != 0 && std::strcmp( driver, "offscreen" ) != 0;
}

void DropData() {
	delete g_Data;
	g_Data = nullptr;
}

// The terminated text of a block (it may lack the terminator).
std::string TextOf( HGLOBAL block ) {
	// The search stops at the block's size, so text without a terminator is not read past its end.
	const size_t n = strnlen( block->bytes.data(), block->bytes.size() );
	return std::string( block->bytes.data(), n );
}

} // namespace

HGLOBAL GlobalAlloc( uint32_t flags, size_t bytes ) {
	GlobalBlock *b = new ( std::nothrow ) GlobalBlock;
	if ( b == nullptr ) {
		return nullptr;
	}
	try {
		b->bytes.assign( bytes, 0 );
	} catch ( ... ) {
		// A failed allocation of the bytes becomes null, so no exception reaches callers who test
		// the handle.
		delete b;
		return nullptr;
	}
	(void)flags; // every block is zero-filled
	return b;
}

void *GlobalLock( HGLOBAL block ) {
	if ( block == nullptr ) {
		return nullptr;
	}
	block->locks++;
	return block->bytes.empty() ? nullptr : block->bytes.data();
}

BOOL GlobalUnlock( HGLOBAL block ) {
	if ( block == nullptr || block->locks == 0 ) {
		return 0;
	}
	block->locks--;
	// Zero means either that the last lock is gone or, above, that there was none to drop.
	return block->locks > 0 ? 1 : 0;
}

HGLOBAL GlobalFree( HGLOBAL block ) {
	// A non-null return means the block was not freed. With no clipboard block, freeing null also
	// lands here and returns null, which reads as success.
	if ( block == g_Data ) {
		return block; // owned by the clipboard
	}
	delete block;
	return nullptr;
}

size_t GlobalSize( HGLOBAL block ) {
	return block != nullptr ? block->bytes.size() : 0;
}

BOOL OpenClipboard( HWND ) {
	if ( g_Open ) {
		return 0;
	}
	g_Open = true;
	return 1;
}

BOOL CloseClipboard() {
	if ( !g_Open ) {
		return 0;
	}
	g_Open = false;
	return 1;
}

BOOL EmptyClipboard() {
	if ( !g_Open ) {
		return 0;
	}
	DropData();
	g_MemoryText.clear();
	g_MemoryHasText = false;
	if ( UsesHost() ) {
		SDL_SetClipboardText( "" );
	}
	return 1;
}

HGLOBAL SetClipboardData( uint32_t format, HGLOBAL block ) {
	if ( !g_Open || format != CF_TEXT || block == nullptr ) {
		return nullptr;
	}
	// Setting the block already owned must not drop it, because its text is read just below.
	if ( block != g_Data ) {
		DropData();
		g_Data = block;
	}
	const std::string ansi = TextOf( block );
	g_MemoryText = ansi;
	g_MemoryHasText = true;
	if ( UsesHost() ) {
		// A code page 1252 character takes at most three bytes in UTF-8, as the euro sign does,
		// plus one byte for the terminator.
		std::vector<char> utf8( ansi.size() * 3 + 1 );
		if ( AnsiToUtf8( ansi.c_str(), utf8.data(), static_cast<int>( utf8.size() ) ) ) {
			SDL_SetClipboardText( utf8.data() );
		}
	}
	return block;
}

BOOL IsClipboardFormatAvailable( uint32_t format ) {
	if ( format != CF_TEXT ) {
		return 0;
	}
	if ( UsesHost() ) {
		return SDL_HasClipboardText() ? 1 : 0;
	}
	return g_MemoryHasText ? 1 : 0;
}

HGLOBAL GetClipboardData( uint32_t format ) {
	if ( !g_Open || format != CF_TEXT ) {
		return nullptr;
	}
	std::string ansi;
	if ( UsesHost() ) {
		char *utf8 = SDL_GetClipboardText();
		if ( utf8 == nullptr ) {
			return nullptr;
		}
		// Code page 1252 uses one byte per character, so the converted text is no longer than its
		// UTF-8 form.
		std::vector<char> out( std::strlen( utf8 ) + 1 );
		Utf8ToAnsi( utf8, out.data(), static_cast<int>( out.size() ) );
		SDL_free( utf8 );
		ansi = out.data();
	} else if ( g_MemoryHasText ) {
		ansi = g_MemoryText;
	} else {
		return nullptr;
	}
	// Each successful read frees the previous block, so handles from earlier calls end here.
	DropData();
	g_Data = GlobalAlloc( GMEM_MOVEABLE | GMEM_ZEROINIT, ansi.size() + 1 );
	if ( g_Data != nullptr ) {
		std::memcpy( g_Data->bytes.data(), ansi.c_str(), ansi.size() + 1 );
	}
	return g_Data;
}

void UseMemoryClipboard( bool on ) {
	g_ForceMemory = on;
}

} // namespace win
