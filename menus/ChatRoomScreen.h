#ifndef MENUS_CHATROOMSCREEN_H
#define MENUS_CHATROOMSCREEN_H

#include <cstdint>

#include "base/Q_String.h"
#include "net/MatchmakingAdapter.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	ChatRoomScreen

	State 38 (layout 35): the service's room of one internet game. The
	host's session hosts at once and its Start tells the room; a joiner's
	session connects to the host meanwhile and moves to the staging room
	once both the start and its connection have come, whichever is last.
	What the service says is only shown: names and texts never act as
	formats.

===============================================================================
*/

class ChatRoomScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 35;
	static constexpr int32_t CHAT = 787, FIELD = 766, SEND = 1041, MEMBERS = 788, LEAVE = 1042, START = 1043, TICKER = 819;
	static constexpr int32_t TEXT_LOST = 5401, TEXT_LEFT = 5470, TEXT_JOINED = 5471;
	static constexpr int32_t TICKER_FRAMES = 300;
	static constexpr int32_t GAME_KIND_JOIN = 4, GAME_KIND_LONG_JOIN = 5;

	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	static void OnChat( const MatchmakingChat &chat, void *room );
	static void OnStatus( int32_t code, int32_t data, void *room );
	static void OnMember( const MatchmakingRoomEvent &event, const Q_String &name, void *room );
	static void OnSessionEvent( int32_t event, uint32_t value, void *room );
	static void LeaveGameRoom();

	void	SendChatLine();
	bool	IsStartReceived() const { return startReceived; }
	int32_t GetCounter() const { return counter; }

private:
	void JoinHost();

	bool	startReceived = false;
	bool	host = false;
	int32_t counter = 0;
};

extern ChatRoomScreen g_ChatRoomScreen;

#endif
