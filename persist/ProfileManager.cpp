/*
 * Loads, looks up, creates and saves player profiles and builds the paths of the files that go
 * with them. One global list owns the profiles, and a pointer handed out is good until
 * DeleteProfile or Clear frees its profile. LoadAllProfiles empties the list, collects the file
 * paths, loads each file and sorts by number. The current profile is kept as a name rather than a
 * pointer, so GetCurrentProfile looks it up again on each call. Changed settings reach the disk
 * through SaveChangedProfiles.
 */
#include "persist/ProfileManager.h"

#include <cstdint>

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_ValueList.h"
#include "persist/PlayerProfile.h"
#include "platform/win/WinSystem.h"

ProfileServices g_ProfileServices = {};

namespace {

const char16_t *const PROFILE_FOLDER = u"\\PlayerProfiles\\";
const char16_t *const PROFILE_PREFIX = u"profile";
const char16_t *const PROFILE_EXTENSION = u"svk";
const char16_t *const LAST_PROFILE_FILE = u"profiles.dat";
const char16_t *const SET_ASIDE_SUFFIX = u".bad";
const char16_t *const DEFAULT_PROFILE_NAME = u"Default";
constexpr uint32_t	  MAX_PROFILE_NAME = 31;

Q_List<PlayerProfile>	  g_ProfileList( 8, 8 );
PlayerProfile			  g_DefaultProfile;
// The highest number loaded or handed out so far, not the next free one: at 0 the first created
// profile gets 1.
int32_t					  g_NextProfileNumber = 0;
Q_ShortString			  g_LastProfileName;
bool					  g_LastProfileNameRead = false;
Q_ValueList<Q_PathString> g_ProfileFileNames;

int CompareNumbers( const PlayerProfile *a, const PlayerProfile *b ) {
	return a->number < b->number ? -1 : ( a->number > b->number ? 1 : 0 );
}

void CollectFile( const Q_String &path, void *user, bool isDirectory ) {
	if ( !isDirectory ) {
		static_cast<Q_ValueList<Q_PathString> *>( user )->Append( Q_PathString( path ) );
	}
}

// SetDefaults leaves the names alone, so they are set here; with the display name empty,
// GetShownName gives "Default". Number 0 stays below the listed profiles, which start at 1.
void ResetDefaultProfile() {
	g_DefaultProfile.SetDefaults();
	g_DefaultProfile.number = 0;
	g_DefaultProfile.names.name.AssignWide( DEFAULT_PROFILE_NAME );
	g_DefaultProfile.names.displayName.Clear();
}

// The multiplayer map of a profile read back: kept when the level list has it (any case), else the list's first.
void RepairMultiplayerMap( PlayerProfile &profile ) {
	if ( g_ProfileServices.getMultiplayerLevelCount == nullptr || g_ProfileServices.getMultiplayerLevelName == nullptr ) {
		return;
	}
	const uint32_t count = g_ProfileServices.getMultiplayerLevelCount();
	Q_String	   level;
	for ( uint32_t i = 0; i < count; i++ ) {
		g_ProfileServices.getMultiplayerLevelName( i, level );
		if ( level.Compare( profile.options.multiplayerMap, false ) == 0 ) {
			return;
		}
	}
	// An empty level list gives an empty name here, so the stored map is then cleared.
	ProfileManager::GetMultiplayerLevelName( 0, level );
	profile.options.multiplayerMap = level;
}

// Reads one profile file into a new profile; null when it cannot be read, fails validation or names
// a profile that is already listed.
PlayerProfile *LoadProfileFile( const Q_String &path ) {
	PlayerProfile *profile = new PlayerProfile;
	profile->SetDefaults();
	Q_File file;
	bool   ok = file.OpenRead( path ) && profile->Read( file );
	file.Close();
	// numbers run from 1 (0 is the default profile's); a list of them always leaves a next one free
	ok = ok && profile->number >= 1 && profile->Validate() && ProfileManager::IsSafeProfileName( profile->names.name ) &&
		 ProfileManager::FindProfile( profile->names.name ) == nullptr;
	// One failed check drops the profile, and the caller then sets the file aside. Two files whose
	// profile names differ only in case count as duplicates: the first one read is kept and the
	// second fails here.
	if ( !ok ) {
		delete profile;
		return nullptr;
	}
	RepairMultiplayerMap( *profile );
	// Keeps the highest number seen: files numbered 5 and 2 leave 5, and CreateProfile then hands
	// out 6.
	if ( profile->number > g_NextProfileNumber ) {
		g_NextProfileNumber = profile->number;
	}
	g_ProfileList.Append( profile );
	return profile;
}

// Renames a damaged profile file to "<file>.bad", replacing an older one; the scan skips that extension.
void SetAside( const Q_String &path ) {
	Q_PathString aside( path );
	aside.AppendWide( SET_ASIDE_SUFFIX );
	// The original goes only after the copy has succeeded; if the copy fails, the file stays and
	// the next load tries it again.
	if ( CopyFileTo( path, aside ) ) {
		RemoveFile( path );
	}
}

bool IsFullScreen() {
	return g_AppServices.isFullScreen != nullptr && g_AppServices.isFullScreen();
}

} // namespace

namespace ProfileManager {

/*
================
ProfileManager::LoadAllProfiles

Lists the profile folder by its path; the working directory is left as it is. A missing folder is no
profiles: the first save creates it.
================
*/
bool LoadAllProfiles() {
	// Must come before the loading: profiles still listed from an earlier load would make
	// FindProfile report their files as duplicates, and those files would be set aside.
	Clear();
	g_NextProfileNumber = 0;

	Q_PathString pattern;
	GetProfileFolder( pattern );
	if ( IsDirectory( pattern ) ) {
		pattern.AppendWide( u"*" );
		// All paths are gathered before the first file is opened, so SetAside renames files only
		// after the scan has ended.
		ScanDirectory( pattern, CollectFile, &g_ProfileFileNames, SCAN_FILES | SCAN_ABSOLUTE );
	}

	bool	 anyFailed = false;
	Q_String extension;
	for ( Q_PathString *path = g_ProfileFileNames.GetFirstElement(); path != nullptr; path = g_ProfileFileNames.GetNext() ) {
		GetFileExtension( *path, extension );
		if ( extension.Compare( Q_String( PROFILE_EXTENSION ), true ) != 0 ) {
			continue;
		}
		if ( LoadProfileFile( *path ) == nullptr ) {
			SetAside( *path );
			anyFailed = true;
		}
	}
	if ( anyFailed && !IsFullScreen() ) {
		win::MessageBoxW( nullptr,
						  u"Non-fatal error: One or more of your player profiles are either corrupted, or obsolete. "
						  u"These files have been set aside (renamed to .bad) and all your settings have been reset.",
						  u"Player Profile Error", win::MB_OK );
	}
	ResetDefaultProfile();
	g_ProfileList.SetCompareFunction( CompareNumbers );
	// Files arrive in scan order; sorting by number gives GetFirstProfile and GetNextProfile an
	// order that does not depend on the folder.
	g_ProfileList.Sort( 1 );
	return true;
}

/*
================
ProfileManager::Clear
================
*/
void Clear() {
	for ( PlayerProfile *p = g_ProfileList.PopFront(); p != nullptr; p = g_ProfileList.PopFront() ) {
		delete p;
	}
	g_ProfileList.RemoveAll();
	g_ProfileFileNames.Clear();
	ResetDefaultProfile();
	g_NextProfileNumber = 0;
	g_LastProfileName.Clear();
	g_LastProfileNameRead = false;
}

/*
================
ProfileManager::CreateProfile

The number after the highest; past the last int, the lowest number no listed profile has.
================
*/
PlayerProfile *CreateProfile() {
	int32_t number = g_NextProfileNumber;
	if ( number < INT32_MAX ) {
		number = number < 0 ? 1 : number + 1;
		g_NextProfileNumber = number;
	} else {
		number = 1;
		// A pass that meets the candidate moves on to the next number and forces another pass,
		// since that number may belong to a node already passed. With the list 2, 1, 3 the first
		// pass ends at 2, the second at 4, and the third finds 4 free.
		for ( bool taken = true; taken; ) {
			taken = false;
			for ( typename Q_List<PlayerProfile>::Node *node = g_ProfileList.GetHeadNode(); node != nullptr; node = node->next ) {
				if ( node->data->number == number ) {
					taken = true;
					number++;
				}
			}
		}
	}
	PlayerProfile *profile = new PlayerProfile;
	profile->SetDefaults();
	profile->number = number;
	g_ProfileList.Append( profile );
	return profile;
}

// The last used name is not touched: after the current profile is deleted its lookup fails, and
// GetCurrentProfile returns the default one.
bool DeleteProfile( const Q_String &name ) {
	PlayerProfile *profile = FindProfile( name );
	if ( profile == nullptr ) {
		return false;
	}
	g_ProfileList.RemoveValue( profile );
	delete profile;
	return true;
}

// Walks the nodes itself instead of calling GetFirst and GetNext, so a lookup during a
// GetNextProfile walk leaves that walk's position alone.
PlayerProfile *FindProfile( const Q_String &name ) {
	for ( typename Q_List<PlayerProfile>::Node *node = g_ProfileList.GetHeadNode(); node != nullptr; node = node->next ) {
		PlayerProfile *p = node->data;
		if ( p->names.name.GetLength() == name.GetLength() && p->names.name.Compare( name, false ) == 0 ) {
			return p;
		}
	}
	return nullptr;
}

/*
================
ProfileManager::IsSafeProfileName

A stored name becomes part of file paths (the profile file, its saved-game folder, its replay), so it
must be a plain file name.
================
*/
bool IsSafeProfileName( const Q_String &name ) {
	if ( name.IsEmpty() || name.GetLength() > MAX_PROFILE_NAME ) {
		return false;
	}
	for ( unsigned int i = 0; i < name.GetLength(); i++ ) {
		if ( name[i] < 0x20 || name[i] == 0x7F ) {
			return false;
		}
	}
	// SanitizeFileName changes its argument, so it works on a copy; a result of 0 and an equal
	// length mean that nothing was taken out.
	Q_String cleaned( name );
	return SanitizeFileName( cleaned ) == 0 && cleaned.GetLength() == name.GetLength();
}

bool IsValidProfileName( const Q_String &name ) {
	if ( !IsSafeProfileName( name ) ) {
		return false;
	}
	// Lets the file system judge what the character checks cannot. The name "Alpha" is tried as
	// "\test~~~Alpha.svk" under the base directory, apart from the real profile files.
	Q_PathString trial;
	GetBaseDirectory( trial );
	trial.AppendWide( u"\\test~~~" );
	trial.Append( name );
	trial.AppendWide( u".svk" );
	return CanCreateFile( trial );
}

uint32_t GetProfileCount() {
	return g_ProfileList.GetCount();
}

PlayerProfile *GetFirstProfile() {
	return g_ProfileList.GetFirst();
}

// Continues from the position the list itself keeps, so only one such walk can run at a time.
PlayerProfile *GetNextProfile() {
	return g_ProfileList.GetNext();
}

/*
================
ProfileManager::SaveChangedProfiles
================
*/
bool SaveChangedProfiles() {
	bool all = true;
	for ( typename Q_List<PlayerProfile>::Node *node = g_ProfileList.GetHeadNode(); node != nullptr; node = node->next ) {
		PlayerProfile *p = node->data;
		if ( !p->changed ) {
			continue;
		}
		if ( SaveProfile( *p ) ) {
			p->changed = false;
		} else {
			all = false;
		}
	}
	return all;
}

/*
================
ProfileManager::SaveProfile

Written aside and put in place only when complete, so a failed write keeps the old file.
================
*/
bool SaveProfile( PlayerProfile &profile ) {
	if ( !IsSafeProfileName( profile.names.name ) ) {
		return false;
	}
	Q_PathString path;
	GetProfileFilePath( profile.names.name, path );
	Q_File file;
	if ( !file.OpenWrite( path ) ) {
		return false;
	}
	const bool written = profile.Write( file );
	if ( !written ) {
		// Close keeps the old file once a write failed; an unfinished record must not replace it either.
		file.Close();
		return false;
	}
	// Close puts the new file in place, so its result decides the save. The changed mark is left
	// to the caller.
	return file.Close();
}

/*
================
ProfileManager::SetCurrentProfile
================
*/
void SetCurrentProfile( const Q_String &name ) {
	PlayerProfile *profile = FindProfile( name );
	if ( profile == nullptr ) {
		return;
	}
	// Takes the profile's own spelling, as the lookup ignores case. The cached name counts from
	// here on, even if "profiles.dat" cannot be opened.
	g_LastProfileName = profile->names.name;
	g_LastProfileNameRead = true;
	profile->changed = true;

	Q_PathString path;
	GetProfileFolder( path );
	path.AppendWide( LAST_PROFILE_FILE );
	Q_File file;
	if ( file.OpenWrite( path ) ) {
		Q_ByteWriter out( file );
		out.WriteString( g_LastProfileName );
		out.Flush();
		file.Close();
	}
}

/*
================
ProfileManager::GetLastProfileName

Read from "profiles.dat" on the first call after a load, then cached.
================
*/
const Q_String &GetLastProfileName() {
	if ( !g_LastProfileNameRead ) {
		// Set before the attempt, so a missing or unreadable file is not tried again on each call;
		// Clear resets it.
		g_LastProfileNameRead = true;
		g_LastProfileName.Clear();
		Q_PathString path;
		GetProfileFolder( path );
		path.AppendWide( LAST_PROFILE_FILE );
		Q_File file;
		if ( file.OpenRead( path ) ) {
			Q_String name;
			{
				Q_ByteReader in( file );
				in.ReadString( name );
				if ( !in.IsOk() ) {
					name.Clear();
				}
			}
			file.Close();
			// A name without a listed profile is dropped, so the profiles must be loaded before
			// the first call; asked earlier, the empty result would stay cached until Clear or
			// SetCurrentProfile.
			if ( !name.IsEmpty() && FindProfile( name ) != nullptr ) {
				g_LastProfileName = name;
			}
		}
	}
	return g_LastProfileName;
}

PlayerProfile &GetCurrentProfile() {
	const Q_String &last = GetLastProfileName();
	if ( !last.IsEmpty() ) {
		if ( PlayerProfile *p = FindProfile( last ) ) {
			return *p;
		}
	}
	return GetDefaultProfile();
}

PlayerProfile &GetDefaultProfile() {
	if ( g_DefaultProfile.names.name.IsEmpty() ) {
		ResetDefaultProfile();
	}
	return g_DefaultProfile;
}

const Q_String &GetCurrentProfileName() {
	return GetCurrentProfile().GetShownName();
}

void GetReplayFilePath( Q_String &path ) {
	// IsSafeProfileName does not cover the display name, so a copy of the shown name is cleaned
	// before it goes into the path.
	Q_ShortString shown( GetCurrentProfileName() );
	SanitizeFileName( shown );
	GetBaseDirectory( path );
	path.AppendWide( u"\\Replays\\Replay_" );
	path.Append( shown );
	path.AppendWide( u".svy" );
}

void GetSavedGameFolder( Q_String &path ) {
	GetBaseDirectory( path );
	path.AppendWide( u"\\Saves\\" );
	// Uses the name, not the shown name, so a new display name does not move the saved games.
	path.Append( GetCurrentProfile().names.name );
	path.AppendWide( u"\\" );
}

void GetProfileFolder( Q_String &path ) {
	GetBaseDirectory( path );
	path.AppendWide( PROFILE_FOLDER );
}

void GetProfileFilePath( const Q_String &name, Q_String &path ) {
	GetProfileFolder( path );
	path.AppendWide( PROFILE_PREFIX );
	path.Append( name );
	path.AppendWide( u"." );
	path.AppendWide( PROFILE_EXTENSION );
}

void GetMultiplayerLevelName( uint32_t index, Q_String &name ) {
	name.Clear();
	if ( g_ProfileServices.getMultiplayerLevelCount != nullptr && g_ProfileServices.getMultiplayerLevelName != nullptr &&
		 index < g_ProfileServices.getMultiplayerLevelCount() ) {
		g_ProfileServices.getMultiplayerLevelName( index, name );
	}
}

} // namespace ProfileManager
