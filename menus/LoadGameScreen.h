#ifndef MENUS_LOADGAMESCREEN_H
#define MENUS_LOADGAMESCREEN_H

#include <cstdint>

#include "base/Q_PathString.h"
#include "menus/SaveFolderList.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	LoadGameScreen and LoadConfirmDialog

	State 8 (layout 2) over the menu scene: the saved games of a profile
	(base directory + "\Saves\" + profile, subfolders too), newest first.
	Load fades to black, then opens the row's own save; the menus and their
	scene go once the file has opened, so a save that does not open leaves
	the screen as it was. Delete asks first (state 11, layout 13): the
	delete waits as a timing-0 action (kind 0) that Yes runs and No
	discards; it removes the row's own file and record, and the folder when
	that was its last file.

===============================================================================
*/

// The save being loaded from the front end.
extern Q_PathString g_PendingLoadPath;

class LoadGameScreen : public UiWindow {
public:
	static constexpr int32_t  LAYOUT = 2;
	static constexpr int32_t  TABLE = 551, PROFILES = 549, LOAD = 352, DELETE = 354, BACK = 356;
	static constexpr int32_t  CONFIRM_STATE = 11;
	static constexpr int32_t  MESSAGE_NOT_LOADED = 253; // the message of a save that does not open
	static constexpr uint32_t FADE_MS = 500;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	void ShowProfile( int32_t row );
	void LoadSelected();
	void AskDelete();
	// The delete action's body: the row's own file and record, then the row. A row outside the list deletes
	// nothing.
	void DeleteRow( int32_t row );

	const SaveFolderList &GetListing() const { return listing; }
	// The last load that did not open its file (tests).
	bool				  LastLoadFailed() const { return loadFailed; }

	// The deferred part of a load, run at the start of the application frame once the fade is done.
	static void OpenPendingSave();

private:
	SaveFolderList listing;
	bool		   loadFailed = false;
};

class LoadConfirmDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 13;
	static constexpr int32_t YES = 621, NO = 622;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
};

extern LoadGameScreen	 g_LoadGameScreen;
extern LoadConfirmDialog g_LoadConfirmDialog;

#endif
