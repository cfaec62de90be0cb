#pragma once
// ProfileManager: every player profile of the installation, the current one and the last used name.
//
// The profiles live in base directory + "\PlayerProfiles\", one "profile<name>.svk" each; "profiles.dat"
// there names the last used profile. The current profile is looked up by that name on every call, with
// the default profile "Default" (never written) when no profile has it. A profile file that cannot be
// read is renamed aside to "<file>.bad", never deleted, so one damaged byte loses no progress.

#include "base/Q_FixedString.h"
#include "base/Q_List.h"

#include <cstdint>

class PlayerProfile;

// What the front end tells the manager: the multiplayer level list, in the menus' order.
struct ProfileServices {
	uint32_t ( *getMultiplayerLevelCount )();
	void ( *getMultiplayerLevelName )( uint32_t index, Q_String &name );
};

extern ProfileServices g_ProfileServices;

namespace ProfileManager {

// Rebuilds the list from the profile folder (always true).
bool			LoadAllProfiles();
// Frees every profile and forgets the last used name.
void			Clear();
// A profile with default settings and the next number, appended to the list; the caller names it.
PlayerProfile  *CreateProfile();
// Takes the named profile out of the list (its file stays); false when there is none.
bool			DeleteProfile( const Q_String &name );
// Names are equal when of the same length and the same letters regardless of case.
PlayerProfile  *FindProfile( const Q_String &name );
// Not empty, at most 31 characters, no control character, nothing SanitizeFileName would remove, and
// a file of that name can be created in the base directory.
bool			IsValidProfileName( const Q_String &name );
// The checks of IsValidProfileName without the trial file: whether a stored name may form a path.
bool			IsSafeProfileName( const Q_String &name );
uint32_t		GetProfileCount();
PlayerProfile  *GetFirstProfile();
PlayerProfile  *GetNextProfile();
// Writes every changed profile; a profile that could not be written keeps its mark and makes the result false.
bool			SaveChangedProfiles();
bool			SaveProfile( PlayerProfile &profile );
// Makes the named profile the last used one and writes "profiles.dat"; nothing when no profile has it.
void			SetCurrentProfile( const Q_String &name );
const Q_String &GetLastProfileName();
PlayerProfile  &GetCurrentProfile();
PlayerProfile  &GetDefaultProfile();
// The current profile's display name when set, else its name.
const Q_String &GetCurrentProfileName();
// Base directory + "\Replays\Replay_" + the current profile's shown name (made a safe file name) + ".svy".
void			GetReplayFilePath( Q_String &path );
// Base directory + "\Saves\" + the current profile's name + "\".
void			GetSavedGameFolder( Q_String &path );
// Base directory + "\PlayerProfiles\".
void			GetProfileFolder( Q_String &path );
void			GetProfileFilePath( const Q_String &name, Q_String &path );

// The multiplayer level at `index` of the front end's list; empty without the list or past its end.
void GetMultiplayerLevelName( uint32_t index, Q_String &name );

} // namespace ProfileManager
