#ifndef HUD_INGAMEDIALOGS_H
#define HUD_INGAMEDIALOGS_H

#include <cstdint>
#include <deque>

#include "base/Q_String.h"
#include "hud/GameInterface.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	MessageDialog

	A text with one OK button (mode 0) or two buttons (mode 1), each running
	the caller's continuation; Escape runs the first continuation of a
	message and the second of a question. Styled for a side by swapping the
	side's image pairs and playing the template's timed events.

===============================================================================
*/

class MessageDialog : public UiWindow {
public:
	static constexpr int32_t CONTROL_OK = 1063, CONTROL_FIRST = 1405, CONTROL_SECOND = 1406, CONTROL_TEXT = 1237,
							 CONTROL_EXTRA = 1600;

	MessageDialog();

	bool CreateFromTemplate( Q_ScreenTemplateHandle handle ) override;
	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	void	SetMode( int32_t mode );
	int32_t GetMode() const { return mode; }
	void	ShowExtraControl( bool shown );
	void	StyleForSide( bool sideStyled );
	void	ApplySideStyle( int32_t side );
	void	SetMessageText( const Q_String &text );
	void	SetContinuations( InterfaceContinuation first, InterfaceContinuation second ) {
		   firstContinuation = first;
		   secondContinuation = second;
	}

	// The stock continuations.
	static void EndOfMissionContinuation();
	static void NetworkPauseContinuation();
	static void PauseContinuation();

private:
	void HideButtons();

	InterfaceContinuation firstContinuation;
	InterfaceContinuation secondContinuation;
	int32_t				  mode;
	Q_Control			 *ok;
	Q_Control			 *first;
	Q_Control			 *second;
	Q_Control			 *text;
	Q_Control			 *extra;
};

// The side styling of the message dialog's kind, on any window.
void ApplyWindowSideStyle( UiWindow &window, int32_t side );

/*
===============================================================================

	GameOverPanel

	Up when the player's game is over: end the game, leave the program or
	open the in-game menu. Pauses the game while up, outside network games.

===============================================================================
*/

class GameOverPanel : public UiWindow {
public:
	static constexpr int32_t CONTROL_END = 1423, CONTROL_EXIT = 1424, CONTROL_MENU = 1425;
	static constexpr int32_t STATE_GAME_ENDING = 13, MENU_EXIT = 57, MENU_IN_GAME = 44;

	bool CreateFromTemplate( Q_ScreenTemplateHandle handle ) override;
	void OnInit() override;
	void OnExit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	bool HasPaused() const { return paused; }
	// The end button chose to leave the game (the screen is fading out to the menus).
	bool IsQuitting() const { return quitting; }

private:
	void Close();

	bool paused = false;
	bool quitting = false;
};

/*
===============================================================================

	ChatEntryPanel

	A one-line edit field for chat with a history of the last 16 lines sent
	(a repeat of the newest line is not stored again); Up and Down browse
	it. Return sends, Escape closes without sending.

===============================================================================
*/

class ChatEntryPanel : public UiWindow {
public:
	static constexpr int32_t  CONTROL_EDIT = 191;
	static constexpr uint32_t HISTORY_SIZE = 16;
	static constexpr int32_t  INPUT_CONTEXT = 24;

	// The window, the edit control (false when missing), every control shown and enabled, laid out.
	bool CreateChat( int32_t layout );
	bool CreateFromTemplate( Q_ScreenTemplateHandle handle ) override;
	void OnInit() override;
	void Update( uint32_t time ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void OnUpArrowKey( uint32_t modifiers ) override;
	void OnDownArrowKey( uint32_t modifiers ) override;

	// Null for an index outside the history.
	const Q_String *GetHistoryLine( int32_t index ) const;
	uint32_t		GetHistoryCount() const { return static_cast<uint32_t>( history.size() ); }
	int32_t			GetHistoryIndex() const { return historyIndex; }
	Q_EditControl  *GetEdit() const { return edit; }
	// Only when the panel is the top window.
	void			Close();
	// Return's work with the text given.
	void			Send( const Q_String &line );

private:
	void ShowHistoryLine();

	Q_EditControl		*edit = nullptr;
	std::deque<Q_String> history; // oldest first
	int32_t				 historyIndex = -1;
	bool				 browsing = false;
};

#endif
