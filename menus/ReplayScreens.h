#ifndef MENUS_REPLAYSCREENS_H
#define MENUS_REPLAYSCREENS_H

#include <cstdint>

#include "base/Q_String.h"
#include "menus/SaveFolderList.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	Kept replays

	The working replay of every game is copied under a typed name into the
	profile's replay folder (base directory + "\Replays\" + profile + "\");
	the browser lists a profile's kept replays and plays or deletes one.

===============================================================================
*/

struct ReplayServices {
	// The working replay of the current profile.
	void ( *getWorkingReplayPath )( Q_String &out ) = nullptr;
	bool ( *getCurrentProfileName )( Q_String &out ) = nullptr;
	// The start-up replay path := path, the running game (the menu scene) shut down, application state 6.
	void ( *playReplay )( const Q_String &path ) = nullptr;
};
extern ReplayServices g_ReplayServices;

// A replay name stays inside its folder: not empty, no \ / : * ? " < > |, no control character, no leading
// '.' (so no ".." either).
bool IsSafeReplayName( const Q_String &name );
// folder + name, and ".svy" after it unless the name holds ".svy" (exact case).
void ReplayTargetPath( const Q_String &folder, const Q_String &name, Q_String &out );
// base directory + "\Replays\" + profile + "\"
void ReplayFolderOf( const Q_String &profile, Q_String &out );

class SaveReplayDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 75;
	static constexpr int32_t SAVE = 1429, CANCEL = 1428, NAME = 1187, IMAGE = 1607;
	static constexpr int32_t MESSAGE_SAVED = 4351, MESSAGE_BAD_NAME = 4352;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	// The save button's work; true when the replay was copied.
	bool Save();

	int32_t GetLastMessage() const { return lastMessage; }

private:
	int32_t lastMessage = -1;
};

class ReplayBrowserPage : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 40;
	static constexpr int32_t PROFILES = 848, TABLE = 833, PLAY = 1044, DELETE = 1045;
	static constexpr int32_t QUESTION_DELETE = 411;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void ListReplays( int32_t line );
	void DeleteSelected();
	void PlaySelected();

	const SaveFolderList &GetListing() const { return listing; }

private:
	SaveFolderList listing;
	Q_String	   folder;
};

extern SaveReplayDialog	 g_SaveReplayDialog;
extern ReplayBrowserPage g_ReplayBrowserPage;

#endif
