#ifndef MENUS_MULTIPLAYERMENU_H
#define MENUS_MULTIPLAYERMENU_H

#include <cstdint>

#include "base/Q_String.h"
#include "net/MatchmakingAdapter.h"
#include "ui/UiWindow.h"

class Q_TextControl;

// True from a successful internet login until the game starts (session message 8 clears it).
extern bool g_IsInternetGame;

/*
===============================================================================

	InternetService

	The calls the internet screens make of the session's matchmaking
	adapter, in the screens' own terms: the login, the rooms, the game list
	and the members. Every call does nothing without an adapter (no kit
	factory was bound). Nothing here decides anything about a game.

===============================================================================
*/

namespace InternetService {

// The text of a failure reason: base + code for a code the texts can have (0 to 99), else -1 (no text). The
// code is the service's.
int32_t ReasonText( int32_t base, int32_t code );

static constexpr const char *GAME_NAME = "stvl";
// The matchmaking game key, handed to the service at login and never shown: the setting "GameKey" (six letters
// and digits); a missing or malformed setting is written with the default key.
Q_String					 GetGameKey();
static constexpr uint16_t	 GAME_PORT = 7175;

// The session's adapter; created on first use; null without a matchmaking kit.
MatchmakingAdapter *GetAdapter();
// Before a login: the adapter made ready and the hosting state cleared; false without a kit.
bool				ResetState();
void				Login( const Q_String &nickname, const Q_String &password );
void				Connect( const char *gameName, const Q_String &nickname, const char *gameKey );
void				RetryNickname( const Q_String &nickname );
void				ContinueNickname();
void				Disconnect();
void				LeaveRoom( int32_t room, const Q_String &message );
int32_t				GetCurrentRoom();
bool				HasEnteredGroupRoom();
void				ListRoomMembers( int32_t room );
void				StartGameList( MatchmakingAdapter::ServerFunc function, void *user );
void				StopGameAdvertising();
void				CreateGameRoom( const Q_String &password, const Q_String &gameName, int32_t maxPlayers );
void				JoinGameRoom( const Q_String &password, const mm::server_t &game );
bool				IsRoomHost();
void				StartGame();
void				SendRoomMessage( const Q_String &text );
void				ClearListeners();
// Delivers what the kit holds: a login waits for answers before the session's pump runs the kit (it does only in
// the networked state and once connected).
void				ProcessLogin();

// What a run's trace shows of the internet screens.
struct InternetTrace {
	int32_t	 room = -1;	  // the adapter's current room, -1 without one
	uint32_t members = 0; // the shared member list
	uint32_t games = 0;	  // the lobby's listed games
};
InternetTrace GetInternetTrace();

// Leaves the internet: the service disconnected, local play again, and a fade to the multiplayer menu that
// leaves the lobby interface's screens above it.
void LeaveMultiplayer();
// The session services of the staging room's start: matchmaking is active, and its leave at the game's start.
bool IsMatchmakingActive();
void LeaveMatchmaking();

} // namespace InternetService

/*
===============================================================================

	MultiplayerMenu

	State 29 (layout 34): the LAN or the internet. The default profile
	without a nickname enters one before the LAN; the internet login goes
	through the adapter and its status codes (OnLoginEvent). The status line
	is reached by the adapter's callback through this screen.

===============================================================================
*/

class MultiplayerMenu : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 34;
	static constexpr int32_t LAN = 924, INTERNET = 925, BACK = 734, CONNECT = 737, ACCEPT = 1024, STATUS = 1727;
	static constexpr int32_t NO_PASSWORD = 505, NICKNAME = 511, PASSWORD = 512;
	static constexpr int32_t TAB_PAIRS[3][2] = { { 926, 927 }, { 928, 929 }, { 735, 736 } };
	static constexpr int32_t TEXT_CONNECTING = 4203, TEXT_CONNECT_FAILED = 5400, TEXT_LOST = 5401;
	static constexpr int32_t TEXT_NICK_INVALID = 5402, TEXT_NICK_TAKEN = 5403, TEXT_NO_ACCOUNTS = 5404;
	static constexpr int32_t TEXT_REASONS = 5430, TEXT_NO_PASSWORD = 5460, TEXT_NO_NICKNAME = 5461;
	static constexpr int32_t MAX_NICKNAME = 31;

	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	void		ShowStatus( int32_t textId );
	static void OnLoginEvent( int32_t event, int32_t detail, void *screen );
	void		GetNickname( Q_String &out ) const;
	void		Connect();
	void		AcceptNickname();
	void		HighlightTab( int32_t tab );
	// Going on: slots reset, client mode, turns off, the networked application state, then the fade.
	void		GoToLan();
	void		GoToLobby();
	void		GoToRoomPrompt();

	int32_t GetMode() const { return mode; }
	int32_t GetTab() const { return tab; }
	bool	IsRetrying() const { return retry; }
	bool	IsLoggingIn() const { return loggingIn; }
	// The text id on the status line; -1 while it is empty.
	int32_t GetStatusId() const { return statusId; }

private:
	void GoOn();
	void BackToChoices();
	void OpenLanPanel();
	void OpenLoginPanel();
	void ClearStatus();
	void EnableConnect( bool on );

	int32_t mode = 0;
	int32_t tab = 1;
	bool	retry = false;
	bool	loggingIn = false;
	int32_t statusId = -1;
};

/*
===============================================================================

	MultiplayerPrompt

	State 34 (layout 32): after leaving a lobby room, back to the lobby
	(1029) or out of the internet (1030, Escape).

===============================================================================
*/

class MultiplayerPrompt : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 32;
	static constexpr int32_t LOBBY = 1029, TEXT = 784, LEAVE = 1030;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
};

extern MultiplayerMenu	 g_MultiplayerMenu;
extern MultiplayerPrompt g_MultiplayerPrompt;

#endif
