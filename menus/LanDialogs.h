#ifndef MENUS_LANDIALOGS_H
#define MENUS_LANDIALOGS_H

#include <cstdint>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	The dialogs the multiplayer screens open on top of themselves.

	ConnectingDialog (state 43, layout 54) waits for the session's verdict
	on a join: a refusal shows its text and turns Cancel into OK; an
	acceptance waits 2000 ms of game time, then plays the closing timeline
	and fades to the staging room. Cancel before that restarts the session
	as a client and returns to the browser.

	PasswordDialog (42, layout 43) stores the password (31 characters at
	most) and joins; MultiplayerMessageDialog (41, layout 42) shows one
	text with OK and runs the continuation it was given.

===============================================================================
*/

class ConnectingDialog : public UiWindow {
public:
	static constexpr int32_t  LAYOUT = 54;
	static constexpr int32_t  BUTTON = 1062, BUSY_A = 1322, BUSY_B = 1323, STATUS = 1232;
	static constexpr uint32_t TEXT_CANCEL = 9000, TEXT_OK = 9015, TEXT_CONNECTING = 4100;
	static constexpr uint32_t ACCEPT_WAIT_MS = 2000;
	static constexpr int32_t  GAME_KIND_LAN = 3, GAME_KIND_COMMAND_LINE = 5;

	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;

	static void OnSessionEvent( int32_t event, uint32_t value, void *dialog );
	static void OnJoinAccepted();
	void		Cancel();

	bool IsAccepted() const { return accepted; }
	bool IsDone() const { return done; }
	bool IsCancelled() const { return cancelled; }

	// The game clock the wait reads (tests replace it).
	static uint32_t ( *now )();

private:
	void StopAnimations();

	bool	 accepted = false;
	bool	 done = false;
	bool	 cancelled = false;
	uint32_t entryTime = 0;
};

class PasswordDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 43;
	static constexpr int32_t OK = 1060, CANCEL = 1061, FIELD = 767, ANIMATION = 1325;
	static constexpr int32_t MAX_LENGTH = 31;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	// Stores the field's text as the set-up's password (cut to 31 characters) and joins.
	void Confirm();
};

class MultiplayerMessageDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 42;
	static constexpr int32_t OK = 1059, MESSAGE = 822, ANIMATION = 1324;

	void			OnInit() override;
	void			OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	// The message becomes that text of the browser's text table.
	void			SetMessage( int32_t textId );
	const Q_String &GetMessage() const { return message; }
	void			Close();

private:
	Q_String message;
};

extern ConnectingDialog			g_ConnectingDialog;
extern PasswordDialog			g_PasswordDialog;
extern MultiplayerMessageDialog g_MultiplayerMessageDialog;

#endif
