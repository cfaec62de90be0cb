#ifndef MENUS_SAVEFOLDERLIST_H
#define MENUS_SAVEFOLDERLIST_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"
#include "menus/MenuLists.h"

class Q_ListControl;

/*
===============================================================================

	SaveFolderList

	One folder's listing (saved games, kept replays) as the screens' tables
	show it, owning its records: the shared saved-game records of
	MenuLists, newest first, in the order of the table's rows. Removing a
	row removes its record, so a row always names its own file, even where
	names repeat.

===============================================================================
*/

class SaveFolderList {
public:
	SaveFolderList() = default;
	~SaveFolderList() { Clear(); }
	SaveFolderList( const SaveFolderList & ) = delete;
	SaveFolderList &operator=( const SaveFolderList & ) = delete;

	// The files of the folder (subfolders too when recursive); an extension given ("svy") lists only files
	// with it. Names are listed without their extension. False when the folder does not exist (empty list).
	bool List( const Q_String &folder, const char *extension = nullptr, bool recursive = false );
	void Clear();

	uint32_t			   GetCount() const { return records.GetCount(); }
	// Null outside the list.
	const SavedGameRecord *Get( int32_t row ) const;
	// The first record of exactly that name, -1 none.
	int32_t				   FindName( const Q_String &name ) const;
	// Drops the record of the row; false outside the list.
	bool				   Remove( int32_t row );
	// The list box gets one line per record: the name, the date and the time of last write.
	void				   Fill( Q_ListControl *list ) const;
	// Deletes the row's file (read-only too), drops its record and, when the folder that held it is left
	// empty, removes that folder; false when the row is outside the list (nothing deleted).
	bool				   DeleteRow( int32_t row );

	// The lists the shared table fill works on (MenuLists::FillSavedGameTable).
	Q_List<SavedGameRecord> &GetRecords() { return records; }
	Q_ValueList<Q_String>	&GetFoundFiles() { return foundFiles; }

private:
	mutable Q_List<SavedGameRecord> records;
	Q_ValueList<Q_String>			foundFiles;
};

#endif
