// The window manager's clipboard copy on the in-memory clipboard: plain text in code page 1252, an empty
// text as an empty entry, and what a later paste reads back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/Clipboard.h"
#include "ui/WindowManager.h"

namespace {

// The clipboard's text as a paste reads it; "<none>" without text.
std::string Paste() {
	if ( !win::IsClipboardFormatAvailable( win::CF_TEXT ) || !win::OpenClipboard( nullptr ) ) {
		return "<none>";
	}
	std::string	 out = "<none>";
	win::HGLOBAL block = win::GetClipboardData( win::CF_TEXT );
	if ( const char *p = static_cast<const char *>( win::GlobalLock( block ) ) ) {
		out.assign( p, strnlen( p, win::GlobalSize( block ) ) );
		win::GlobalUnlock( block );
	}
	win::CloseClipboard();
	return out;
}

TEST( ClipboardTest, CopiesPlainTextInTheSystemCodePage ) {
	win::UseMemoryClipboard( true );
	struct Case {
		const char16_t *text;
		std::string		expected;
	};
	const Case cases[] = {
		{ u"Stormwatch", "Stormwatch" },
		{ u"", "" },
		{ u"Gr\u00FC\u00DFe \u20AC5", "Gr\xFC\xDF"
									  "e \x80"
									  "5" }, // cp1252: u-umlaut, sharp s, euro
	};
	for ( const Case &c : cases ) {
		Q_String text( c.text );
		WindowManager::CopyTextToClipboard( text );
		EXPECT_EQ( Paste(), c.expected );
	}
	ASSERT_TRUE( win::OpenClipboard( nullptr ) );
	EXPECT_FALSE( win::OpenClipboard( nullptr ) ) << "one opener at a time";
	win::HGLOBAL other = win::GlobalAlloc( win::GMEM_MOVEABLE, 4 );
	EXPECT_EQ( win::SetClipboardData( 7, other ), nullptr ) << "only CF_TEXT";
	EXPECT_EQ( win::GlobalFree( other ), nullptr );
	EXPECT_TRUE( win::EmptyClipboard() );
	EXPECT_TRUE( win::CloseClipboard() );
	EXPECT_EQ( Paste(), "<none>" );
	win::UseMemoryClipboard( false );
}

} // namespace
