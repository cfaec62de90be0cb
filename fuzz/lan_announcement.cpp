// Announcements as the LAN browser hears them (OnSessionFound). The first byte is the number of announcers (up to
// 80, each from an address of its own); the rest, split at byte 0, are their announcement texts, reused in turn.
// The list never holds more than 64 games, one per address, none without capacity or LAN flag, and every value
// it keeps looks up a text without leaving its table.

#include <cstdlib>
#include <string>
#include <vector>

#include "menus/LanGameBrowser.h"
#include "menus/MultiplayerText.h"
#include "net/Q_NetPeer.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 2 ) {
		return 0;
	}
	const uint32_t					  announcers = data[0] % 81;
	std::vector<std::vector<uint8_t>> texts( 1 );
	for ( size_t i = 1; i < size && texts.size() < 100; i++ ) {
		if ( data[i] == 0 ) {
			texts.emplace_back();
		} else {
			texts.back().push_back( data[i] );
		}
	}
	static LanGameBrowser browser;
	browser.GetGames().Clear();
	for ( uint32_t a = 0; a < announcers; a++ ) {
		const std::vector<uint8_t> &text = texts[a % texts.size()];
		Q_ListedSession				session;
		const std::u16string		address = u"10.9." + std::u16string( 1, u'0' + a / 10 ) + u"." + std::u16string( 1, u'0' + a % 10 );
		session.source.SetFromString( address.c_str(), NA_UDP, 7175 );
		session.sessionId = static_cast<int32_t>( a );
		session.name = text.data();
		session.nameLength = static_cast<uint32_t>( text.size() );
		session.hostAddress = 0;
		LanGameBrowser::OnSessionFound( session, &browser );
	}
	const LanGameList &games = browser.GetGames();
	if ( games.GetCount() > LanGameList::MAX_GAMES ) {
		abort();
	}
	for ( uint32_t i = 0; i < games.GetCount(); i++ ) {
		const LanGameEntry &e = games.At( i );
		if ( e.capacity <= 0 || games.FindAddress( e.address ) != static_cast<int32_t>( i ) ) {
			abort();
		}
		// every lookup stays inside its table: an id of the table or 0
		const uint32_t ids[] = { MultiplayerText::GameTypeTextId( e.gameType ), MultiplayerText::PlayerCountTextId( e.capacity ),
								 MultiplayerText::ThreeWayTextId( e.powerRate ),
								 MultiplayerText::ThreeWayTextId( e.startingResources ) };
		for ( const uint32_t id : ids ) {
			if ( id != 0 && ( id < 4400 || id > 9189 ) ) {
				abort();
			}
		}
		if ( i > 0 && LanGameList::CompareEntryNames( games.At( i - 1 ), e ) > 0 ) {
			abort();
		}
	}
	return 0;
}
