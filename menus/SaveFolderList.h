#ifndef MENUS_SAVEFOLDERLIST_H
#define MENUS_SAVEFOLDERLIST_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"

class Q_ListControl;

/*
===============================================================================

	SaveFolderList

	The files of one folder (saved games, kept replays) as the menus' tables
	show them: one entry per file with its name, its full path and its time
	of last write, newest first (names break ties). Rows and entries keep
	the same order: removing a row removes its entry, so a row always names
	its own file, even where names repeat.

===============================================================================
*/

struct SaveFolderEntry {
	Q_String name; // the file name as listed (the extension kept unless the listing drops it)
	Q_String path; // folder + name with the extension
	uint64_t time = 0;
};

class SaveFolderList {
public:
	// The regular files of the folder (no subfolders); an extension given ("svy") lists only files with it
	// and drops it from the names. False when the folder does not exist (the list is then empty).
	bool List( const Q_String &folder, const char *extension = nullptr );
	void Clear() { entries.clear(); }

	uint32_t			   GetCount() const { return static_cast<uint32_t>( entries.size() ); }
	// Null outside the list.
	const SaveFolderEntry *Get( int32_t row ) const;
	// The first entry of exactly that name, -1 none.
	int32_t				   FindName( const Q_String &name ) const;
	// Drops the entry of the row; false outside the list.
	bool				   Remove( int32_t row );
	// The list box gets one line per entry: the name, then the day and the time of last write.
	void				   Fill( Q_ListControl *list ) const;

	// Deletes the row's file (read-only too), drops its entry and, when the folder is left empty, removes the
	// folder; false when the row is outside the list (nothing deleted).
	bool DeleteRow( int32_t row, const Q_String &folder );

	// Time of the entry as a table's two texts ("2026-12-17", "9:05:07").
	static void FormatTime( uint64_t time, Q_String &day, Q_String &clock );

private:
	std::vector<SaveFolderEntry> entries;
};

#endif
