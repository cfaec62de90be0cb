/*
 * Holds the records behind a screen's table and keeps them in row order, leaving the folder scan,
 * row lookup and row text to MenuLists. Rows are plain indexes, so removing one moves those after
 * it up by one.
 */
#include "menus/SaveFolderList.h"

#include "ui/Q_ListControl.h"

bool SaveFolderList::List( const Q_String &folder, const char *extension, bool recursive ) {
	return MenuLists::ListSavedGameFolder( folder, records, foundFiles, recursive, extension );
}

void SaveFolderList::Clear() {
	FreeSavedGameRecords( records );
	foundFiles.Clear();
}

const SavedGameRecord *SaveFolderList::Get( int32_t row ) const { return MenuLists::SavedGameRecordAt( records, row ); }

int32_t SaveFolderList::FindName( const Q_String &name ) const {
	int32_t row = 0;
	for ( Q_List<SavedGameRecord>::Node *n = records.GetHeadNode(); n != nullptr; n = n->next, row++ ) {
		if ( n->data->name.GetLength() == name.GetLength() && n->data->name.Compare( name, true ) == 0 ) {
			return row;
		}
	}
	return -1;
}

bool SaveFolderList::Remove( int32_t row ) {
	SavedGameRecord *r = MenuLists::SavedGameRecordAt( records, row );
	if ( r == nullptr ) {
		return false;
	}
	// Unlinked before it is freed, so the list never holds a dangling pointer.
	records.RemoveValue( r );
	delete r;
	return true;
}

void SaveFolderList::Fill( Q_ListControl *list ) const {
	if ( list != nullptr ) {
		list->Clear();
		MenuLists::AddSavedGameRows( list, records );
	}
}

bool SaveFolderList::DeleteRow( int32_t row ) {
	const SavedGameRecord *r = Get( row );
	if ( r == nullptr ) {
		return false;
	}
	// The file is deleted while r is still valid; Remove frees the record.
	MenuLists::DeleteSavedGameFile( *r );
	return Remove( row );
}
