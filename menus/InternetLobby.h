#ifndef MENUS_INTERNETLOBBY_H
#define MENUS_INTERNETLOBBY_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "menus/MenuHelpers.h"
#include "net/MatchmakingAdapter.h"
#include "ui/UiWindow.h"

class Q_ListControl;

// One game a host advertises through the service.
struct InternetGameEntry {
	Q_String	 name;
	int32_t		 players = 0;
	int32_t		 maxPlayers = 0;
	int32_t		 ping = 0;
	mm::server_t server;
	bool		 hasPassword = false;
};

/*
===============================================================================

	InternetGameList

	The advertised games in the order they were reported; an update keeps
	a game's place. Two records are the same game when their public and
	private addresses are equal. Listing keys are a stranger's: a missing
	key or one that is not a number reads as 0; at most MAX_GAMES are kept.

===============================================================================
*/

class InternetGameList {
public:
	static constexpr uint32_t MAX_GAMES = 500;

	// Applies one game-list event (0 added, 1 updated, 2 removed, 3 cleared); false when nothing changed.
	bool					 Apply( const MatchmakingServer &server );
	void					 Clear() { entries.clear(); }
	uint32_t				 GetCount() const { return static_cast<uint32_t>( entries.size() ); }
	const InternetGameEntry &At( uint32_t index ) const { return entries[index]; }
	int32_t					 Find( const mm::server_t &server ) const;
	// The table's rows: the name, "players / max" and the ping ("???" for -1).
	void					 Fill( Q_ListControl *table ) const;
	static void				 FormatRow( const InternetGameEntry &entry, Q_String &out );
	// The integer value of a listing text: leading digits with an optional sign; anything else 0.
	static int32_t			 ReadNumber( const Q_String &text );

private:
	static void Read( const MatchmakingServer &server, InternetGameEntry &out );

	std::vector<InternetGameEntry> entries;
};

// The members of the current room as a listener keeps them; at most MAX_MEMBERS.
namespace LobbyMembers {

static constexpr uint32_t MAX_MEMBERS = 500;

// Applies a member event of the current room to the shared member list and refills the list control;
// the name a join (6) or a leave (7) concerns goes to `announced` (else emptied). False for another room.
bool Apply( const MatchmakingRoomEvent &event, const Q_String &name, Q_ListControl *list, Q_String &announced );

} // namespace LobbyMembers

/*
===============================================================================

	InternetLobby

	State 37 (layout 37): the service's public chat, its members and the
	advertised games, with Host, Join, private chat, Send and Leave. All it
	learns comes through its listeners; names and texts from the service
	are only shown.

===============================================================================
*/

class InternetLobby : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 37;
	static constexpr int32_t TABLE = 832, HOST = 1031, JOIN = 1032, CHAT = 785, CHAT_FIELD = 761, SEND = 1034;
	static constexpr int32_t MEMBERS = 786, PRIVATE_CHAT = 1035, LEAVE = 1036;
	static constexpr int32_t TEXT_LOST = 5401, TEXT_REASONS = 5430;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	static void OnChat( const MatchmakingChat &chat, void *lobby );
	static void OnStatus( int32_t code, int32_t data, void *lobby );
	static void OnMember( const MatchmakingRoomEvent &event, const Q_String &name, void *lobby );
	static void OnGameList( MatchmakingServer &server, void *lobby );

	void					 JoinSelectedGame();
	void					 SendChatLine();
	void					 Leave();
	void					 RefillTable();
	// The selected game (the password dialog joins it); null when none is remembered or listed.
	const InternetGameEntry *GetSelectedGame() const;

	const InternetGameList &GetGames() const { return games; }
	InternetGameList	   &GetGames() { return games; }
	bool					IsFailureShown() const { return failureShown; }

private:
	void MoveToChatRoom();

	InternetGameList games;
	mm::server_t	 selected;
	bool			 hasSelection = false;
	bool			 failureShown = false;
};

/*
===============================================================================

	HostInternetGameDialog

	State 33 (layout 72): names the internet game, its password and player
	count; OK picks a map of that count (or the next larger, else any) on
	the shared generator and asks the service for the game's room.

===============================================================================
*/

class HostInternetGameDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 72;
	static constexpr int32_t NAME = 769, PASSWORD_BOX = 1177, PASSWORD = 1186, CANCEL = 1412, OK = 1413, PLAYERS = 1487;
	static constexpr int32_t NAME_FORMAT = 5472;
	static constexpr int32_t MAX_TEXT = 31;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	// OK: false (nothing asked) with an empty catalogue.
	bool Confirm();
};

extern InternetLobby		  g_InternetLobby;
extern HostInternetGameDialog g_HostInternetGameDialog;

#endif
