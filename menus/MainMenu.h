#ifndef MENUS_MAINMENU_H
#define MENUS_MAINMENU_H

#include <cstdint>

#include "ui/UiWindow.h"

class Q_ComboControl;
class Q_EditControl;

/*
===============================================================================

	MainMenu

	The screen of state 5 over the live menu scene: single player,
	multiplayer, load game, options and quit, the profile drop-down with
	its new and delete buttons. Every choice but quit needs a profile: with
	none the new-profile dialog (state 27) comes first and the choice runs
	on its confirmation. Multiplayer is shown but takes no input in this
	build.

===============================================================================
*/

class MainMenu : public UiWindow {
public:
	static constexpr int32_t PROFILE_LIST = 1492;
	static constexpr int32_t NEW_PROFILE = 1422;
	static constexpr int32_t DELETE_PROFILE = 1421;
	static constexpr int32_t SINGLE_PLAYER = 224;
	static constexpr int32_t LOAD_GAME = 232;
	static constexpr int32_t MULTIPLAYER = 225;
	static constexpr int32_t OPTIONS = 230;
	static constexpr int32_t QUIT = 240;
	static constexpr int32_t FIXED_TEXT = 1899;
	static constexpr int32_t FIXED_TEXT_ID = 9998;
	static constexpr int32_t DELETE_QUESTION = 410;
	static constexpr int32_t NAME_TAKEN = 420;
	static constexpr int32_t BAD_NAME = 26;
	static constexpr int32_t PROFILE_NOT_WRITTEN = 421;
	static constexpr int32_t GROUPS = 5;

	bool Create( int32_t layout ) override;
	void Update( uint32_t time ) override { UiWindow::Update( time ); }
	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void Unload() override;

	void			HighlightGroup( int32_t group );
	int32_t			GetHighlightedGroup() const { return highlighted; }
	void			RefreshProfiles();
	// The button of a group (1 to 5), null outside.
	Q_Control	   *GetGroupButton( int32_t group ) const;
	Q_ComboControl *GetProfileList() const { return profileList; }
	Q_Control	   *GetDeleteButton() const { return deleteButton; }

	// The timing-0 call of the new-profile button: creates the profile named in the name-entry dialog.
	static void CreateProfileFromNameEntry();
	// The confirmation of the delete question: deletes the selected profile and its file.
	static void DeleteSelectedProfile();
	// The new-profile dialog was offered in this run (tests reset it).
	static bool s_ProfileDialogOffered;

private:
	void RunWithProfile( void ( *choice )() );

	Q_ComboControl *profileList = nullptr;
	Q_Control	   *newButton = nullptr;
	Q_Control	   *deleteButton = nullptr;
	Q_Control	   *buttons[GROUPS] = {};
	Q_Control	   *images[GROUPS][2] = {};
	int32_t			highlighted = -1;
};

// The question of state 23 before the program ends: 497 confirms (the exit screens), 498 goes back.
class ExitConfirmDialog : public UiWindow {
public:
	static constexpr int32_t CONFIRM = 497;
	static constexpr int32_t BACK = 498;

	bool Create( int32_t layout ) override;
	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
};

/*
===============================================================================

	The dialogs

	They finish a decision another screen prepared: its continuation waits
	in the deferred actions at timing 0; OK runs it, Cancel discards it,
	and the dialog closes (its timeline plays, then its state is left).

===============================================================================
*/

// State 10: 1054 yes, 1055 no.
class ConfirmDialog : public UiWindow {
public:
	static constexpr int32_t YES = 1054;
	static constexpr int32_t NO = 1055;

	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
};

// State 25: the edit box 481, OK 499, cancel 500; the continuation reads the text and closes the dialog.
class NameEntryDialog : public UiWindow {
public:
	static constexpr int32_t EDIT = 481;
	static constexpr int32_t OK = 499;
	static constexpr int32_t CANCEL = 500;

	bool		   Create( int32_t layout ) override;
	void		   OnInit() override;
	void		   OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool		   OnReturnKey( uint32_t modifiers ) override;
	bool		   OnEscapeKey( uint32_t modifiers ) override;
	void		   Unload() override;
	void		   GetName( Q_String &out ) const;
	Q_EditControl *GetEdit() const { return edit; }

private:
	Q_EditControl *edit = nullptr;
};

// State 27: the edit box 1732 and OK 1419; creates the profile and makes it current.
class NewProfileDialog : public UiWindow {
public:
	static constexpr int32_t EDIT = 1732;
	static constexpr int32_t OK = 1419;

	bool		   Create( int32_t layout ) override;
	void		   OnInit() override;
	void		   OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool		   OnReturnKey( uint32_t modifiers ) override;
	void		   Unload() override;
	void		   CreateProfile();
	Q_EditControl *GetEdit() const { return edit; }

private:
	Q_EditControl *edit = nullptr;
};

extern MainMenu			 g_MainMenu;
extern ExitConfirmDialog g_ExitConfirmDialog;
extern ConfirmDialog	 g_ConfirmDialog;
extern NameEntryDialog	 g_NameEntryDialog;
extern NewProfileDialog	 g_NewProfileDialog;

// The dialogs' cancel: the pending continuations discarded, then the current screen closed.
void CancelMenuDialog();

#endif
