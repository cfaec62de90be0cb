// The internet screens' listeners fed by a lobby: each line of the input is read as a lobby event (the lobby
// server's line form) and delivered through the session's matchmaking adapter to the lobby's and the game chat
// room's listeners: members, chat, game-list records with any keys, status codes. The screens have no controls
// here; their lists, the shared member list and the conversations must stay within their bounds.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menus/ChatRoomScreen.h"
#include "menus/InternetLobby.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerBar.h"
#include "menus/MultiplayerMenu.h"
#include "net/NetworkSession.h"
#include "net/Q_NetAddress.h"
#include "platform/matchmaking/LobbyLines.h"
#include "platform/net/VirtualNetwork.h"
#include "platform/win/Clock.h"

namespace {

// A kit that answers nothing but the events it was given, all at its first processing.
class ScriptedKit : public mm::Kit {
public:
	ScriptedKit( const mm::callbacks_t &c, std::vector<mm::event_t> e ) : callbacks( c ), events( std::move( e ) ) {}
	bool	 SetUpTitle( const std::string &, const std::string		&) override { return true; }
	void	 Connect( const std::string		&) override {}
	void	 Disconnect() override {}
	bool	 IsConnected() const override { return true; }
	void	 ChangeNickname( const std::string	   &) override {}
	void	 JoinTitleRoom() override {}
	void	 CreateStagingRoom( const std::string &, int32_t, const std::string &, const std::string &, uint16_t ) override {}
	void	 JoinStagingRoom( uint32_t, const std::string	  &) override {}
	void	 LeaveRoom( int32_t, const std::string	   &) override {}
	bool	 IsInRoom( int32_t ) const override { return true; }
	void	 SendRoomMessage( int32_t, const std::string	 &) override {}
	void	 SendPrivateMessage( const std::string &, const std::string		&) override {}
	void	 ListServers() override {}
	void	 ListGroupRooms() override {}
	void	 EnumeratePlayers( int32_t ) override {}
	void	 Launch() override {}
	void	 UpdateListing( const std::string	  &) override {}
	uint32_t GetPublicAddress() const override { return 0x0100007Fu; }
	void	 Think() override {
		const std::vector<mm::event_t> now = std::move( events );
		events.clear();
		for ( const mm::event_t &e : now ) {
				if ( e.slot >= 0 && e.slot < mm::CALLBACK_SLOTS && callbacks.slots[e.slot] != nullptr ) {
					callbacks.slots[e.slot]( e, callbacks.user );
			}
		}
	}

private:
	mm::callbacks_t			 callbacks;
	std::vector<mm::event_t> events;
};

std::vector<mm::event_t> s_Events;

std::unique_ptr<mm::Kit> MakeKit( const mm::callbacks_t &callbacks ) { return std::make_unique<ScriptedKit>( callbacks, s_Events ); }

void SetUpOnce() {
	static bool done = false;
	if ( done ) {
		return;
	}
	done = true;
	WinsockStartup();
	win::UseVirtualClock( 1000000000ll );
	winsock::UseVirtualNetwork( 1 );
	winsock::SetCurrentVirtualHost( winsock::AddVirtualHost( "fuzz", winsock::inet_addr( "10.0.0.1" ) ) );
	MatchmakingAdapter::SetKitFactory( MakeKit );
	// no screen is pushed: the states' transitions run on empty slots
	g_MenuManager.InitScreenTable();
	for ( int32_t state = 0; state < MenuManager::STATE_COUNT; state++ ) {
		g_MenuManager.RegisterScreen( state, nullptr );
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	SetUpOnce();
	const std::string input( reinterpret_cast<const char *>( data ), size );
	s_Events.clear();
	size_t at = 0;
	while ( at <= input.size() ) {
		size_t end = input.find( '\n', at );
		end = end == std::string::npos ? input.size() : end;
		mm::event_t event;
		if ( mm::ReadEvent( input.substr( at, end - at ), event ) ) {
			s_Events.push_back( event );
		}
		at = end + 1;
	}
	if ( MatchmakingAdapter *old = g_NetworkSession.GetMatchmakingAdapter() ) {
		old->Destroy();
	}
	MatchmakingAdapter *adapter = InternetService::GetAdapter();
	if ( adapter == nullptr ) {
		std::abort();
	}
	adapter->AddChatListener( InternetLobby::OnChat, &g_InternetLobby );
	adapter->AddStatusListener( InternetLobby::OnStatus, &g_InternetLobby );
	adapter->AddRoomEventListener( InternetLobby::OnMember, &g_InternetLobby );
	adapter->ListServers( InternetLobby::OnGameList, &g_InternetLobby );
	adapter->AddChatListener( ChatRoomScreen::OnChat, &g_ChatRoomScreen );
	adapter->AddStatusListener( ChatRoomScreen::OnStatus, &g_ChatRoomScreen );
	adapter->AddRoomEventListener( ChatRoomScreen::OnMember, &g_ChatRoomScreen );
	adapter->Think();
	if ( g_InternetLobby.GetGames().GetCount() > InternetGameList::MAX_GAMES || g_ChatMemberList.GetCount() > LobbyMembers::MAX_MEMBERS ||
		 g_MultiplayerBar.GetConversationCount() > static_cast<uint32_t>( MultiplayerBar::MAX_CONVERSATIONS ) ) {
		std::abort();
	}
	for ( uint32_t i = 0; i < g_InternetLobby.GetGames().GetCount(); i++ ) {
		Q_String row;
		InternetGameList::FormatRow( g_InternetLobby.GetGames().At( i ), row );
	}
	g_InternetLobby.GetGames().Clear();
	g_ChatMemberList.Clear();
	g_MenuManager.ClearActions();
	g_NetworkSession.ClearCallbacks();
	return 0;
}
