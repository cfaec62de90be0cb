/*
 * Fills and queries the menus' lists: saved games, profiles and multiplayer maps. Saved games go
 * from a folder scan to records, are sorted by date and time and then become table rows whose
 * numbers match the record order. Map rows are filtered and sorted, so each carries its catalogue
 * index as item data, and the row searches go back to the catalogue through it. The records belong
 * to the caller's list and are freed before each refill.
 */
#include "menus/MenuLists.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_TimeText.h"
#include "database/DatLoader.h"
#include "menus/MenuRows.h"
#include "menus/MapCatalogue.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "platform/win/WinFiles.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr int32_t DATE_STYLE = 7;		  // "01/05/2003"
constexpr int32_t DISPLAY_TIME_STYLE = 1; // "1:05 PM"
constexpr int32_t SORT_TIME_STYLE = 5;	  // "13:05:09"

// Compares without subtracting, which could overflow for distant values.
int32_t Sign( int32_t a, int32_t b ) { return a < b ? -1 : ( a > b ? 1 : 0 ); }

void CollectFile( const Q_String &path, void *user, bool isDirectory ) {
	if ( !isDirectory ) {
		// The user pointer has to be the list of strings that was handed to ScanDirectory.
		static_cast<Q_ValueList<Q_String> *>( user )->Append( path );
	}
}

// Nothing in it but "." and "..": a hidden file keeps the folder.
bool IsFolderEmpty( const Q_String &folder ) {
	Q_String pattern( folder );
	pattern.EnsureTrailingBackslash();
	pattern.AppendWide( u"*" );
	win::WIN32_FIND_DATAA data;
	win::HANDLE			  search = win::FindFirstFileA( pattern.GetNarrow(), &data );
	if ( search == win::INVALID_HANDLE_VALUE ) {
		return true;
	}
	bool empty = true;
	do {
		const char *n = data.cFileName;
		// Only the exact names "." and ".." pass; ".a" or "..x" is a real entry and ends the loop.
		empty = n[0] == '.' && ( n[1] == 0 || ( n[1] == '.' && n[2] == 0 ) );
	} while ( empty && win::FindNextFileA( search, &data ) );
	win::FindClose( search );
	return empty;
}

// The name ends in "." and the extension (any case).
bool HasExtension( const Q_String &path, const char *extension ) {
	const std::string name = path.GetNarrow();
	const size_t	  e = std::char_traits<char>::length( extension );
	// Asks for at least one character before the dot: for "sav", "a.sav" has the needed 5
	// characters and ".sav" does not.
	if ( name.size() < e + 2 || name[name.size() - e - 1] != '.' ) {
		return false;
	}
	for ( size_t i = 0; i < e; i++ ) {
		// Setting bit 0x20 folds ASCII letters to lower case, so "S" and "s" match.
		if ( ( name[name.size() - e + i] | 0x20 ) != ( extension[i] | 0x20 ) ) {
			return false;
		}
	}
	return true;
}

bool Exact( const Q_String &a, const Q_String &b ) { return a.GetLength() == b.GetLength() && a.Compare( b, true ) == 0; }

const MapEntry *RowEntry( Q_ListControl *list, int32_t row ) {
	// The row number can't serve as a catalogue index, since the list is filtered and sorted; the
	// index is read from the row's item data.
	uint32_t index = 0;
	if ( list == nullptr || !list->GetItemData( row, index ) ) {
		return nullptr;
	}
	return MapCatalogue::EntryAt( static_cast<int32_t>( index ) );
}

} // namespace

int32_t CompareSavedGameRecords( const SavedGameRecord *a, const SavedGameRecord *b ) {
	// Ordered from year to second, so the first difference decides. Equal stamps give 0.
	const int32_t keys[6][2] = { { a->year, b->year }, { a->month, b->month }, { a->day, b->day }, { a->hour, b->hour }, { a->minute, b->minute }, { a->second, b->second } };
	for ( const auto &k : keys ) {
		if ( k[0] != k[1] ) {
			return Sign( k[0], k[1] );
		}
	}
	return 0;
}

void MakeSavedGameRecord( SavedGameRecord &record, const Q_String &path, const Q_String &date, const Q_String &displayTime,
						  const Q_String &sortTime ) {
	record.fullPath = path;
	Q_String  name = path;
	// Keeps what follows the last backslash, without its extension: "saves\Ann\one.sav" gives
	// "one". A path without a backslash is used whole.
	const int slash = name.FindCharReverse( u'\\' );
	if ( slash >= 0 ) {
		name.Mid( static_cast<unsigned int>( slash + 1 ), name.GetLength() - static_cast<unsigned int>( slash + 1 ) );
	}
	name.RemoveExtension();
	record.name = name;
	record.dateText = date;
	record.timeText = displayTime;
	int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
	// The numbers are read back from the text, so DATE_STYLE must keep giving month, day, year. A
	// partial match sets all three to 0, which sorts lower than a real date.
	if ( std::sscanf( date.GetNarrow(), "%d/%d/%d", &month, &day, &year ) != 3 ) {
		month = day = year = 0;
	}
	// Uses the 24-hour text; the display text with AM and PM would not order correctly by its
	// numbers.
	if ( std::sscanf( sortTime.GetNarrow(), "%d:%d:%d", &hour, &minute, &second ) != 3 ) {
		hour = minute = second = 0;
	}
	record.year = year;
	record.month = month;
	record.day = day;
	record.hour = hour;
	record.minute = minute;
	record.second = second;
}

// The list doesn't own its records, so they are deleted here before the links go. Pointers from
// SavedGameRecordAt are invalid afterwards.
void FreeSavedGameRecords( Q_List<SavedGameRecord> &records ) {
	for ( SavedGameRecord *r = records.GetFirst(); r != nullptr; r = records.GetNext() ) {
		delete r;
	}
	records.RemoveAll();
}

namespace MenuLists {

void SortSavedGameRecords( Q_List<SavedGameRecord> &records ) {
	// The comparison stays installed on the list after the sort.
	records.SetCompareFunction( CompareSavedGameRecords );
	records.Sort( 0 );
}

bool ListSavedGameFolder( const Q_String &folder, Q_List<SavedGameRecord> &records, Q_ValueList<Q_String> &foundFiles,
						  bool recursive, const char *extension ) {
	// Both results are emptied before the folder is checked, so a missing folder returns false
	// with nothing left over from the last call. An existing folder without matching files returns
	// true.
	FreeSavedGameRecords( records );
	foundFiles.Clear();
	if ( !IsDirectory( folder ) ) {
		return false;
	}
	Q_String pattern = folder;
	pattern.EnsureTrailingBackslash();
	pattern.AppendWide( u"*.*" );
	// Absolute paths are needed because each one is kept in its record and later used to delete
	// the file.
	ScanDirectory( pattern, CollectFile, &foundFiles, SCAN_FILES | SCAN_ABSOLUTE | ( recursive ? static_cast<unsigned int>( SCAN_RECURSE ) : 0u ) );
	Q_ValueList<Q_String>::Node *node = nullptr;
	for ( Q_String *file = foundFiles.GetFirst( &node ); file != nullptr; file = foundFiles.GetNextFromIterator( &node ) ) {
		// Without an extension every file is accepted. Rejected files remain in foundFiles, so its
		// positions need not match those of the records.
		if ( extension != nullptr && !HasExtension( *file, extension ) ) {
			continue;
		}
		Q_String date, shown, sortTime;
		GetFileDateText( *file, DATE_STYLE, date );
		GetFileTimeText( *file, DISPLAY_TIME_STYLE, shown );
		GetFileTimeText( *file, SORT_TIME_STYLE, sortTime );
		SavedGameRecord *record = new SavedGameRecord;
		MakeSavedGameRecord( *record, *file, date, shown, sortTime );
		records.Append( record );
	}
	SortSavedGameRecords( records );
	return true;
}

void AddSavedGameRows( Q_ListControl *table, Q_List<SavedGameRecord> &records ) {
	if ( table == nullptr ) {
		return;
	}
	// Each row gets its record's position, the number SavedGameRecordAt expects. Rows are
	// appended, so the table has to be empty for the two to agree.
	int32_t row = 0;
	for ( Q_List<SavedGameRecord>::Node *n = records.GetHeadNode(); n != nullptr; n = n->next, row++ ) {
		const SavedGameRecord *r = n->data;
		Q_String			   text = r->name;
		text.AppendWide( u"  " );
		text.Append( r->dateText );
		text.AppendWide( u"  " );
		text.Append( r->timeText );
		table->AddItem( text, row );
	}
}

SavedGameRecord *SavedGameRecordAt( Q_List<SavedGameRecord> &records, int32_t row ) {
	// Walks the nodes directly and leaves the list's own GetFirst and GetNext position alone. A
	// negative row or one past the end gives null.
	Q_List<SavedGameRecord>::Node *n = row >= 0 ? records.GetHeadNode() : nullptr;
	for ( int32_t i = 0; n != nullptr && i < row; i++ ) {
		n = n->next;
	}
	return n != nullptr ? n->data : nullptr;
}

void DeleteSavedGameFile( const SavedGameRecord &record ) {
	// Deletes the file first, as the folder test below would otherwise still find it. The record
	// and its table row stay; the caller has to refresh them.
	RemoveFile( record.fullPath );
	Q_String  folder = record.fullPath;
	const int slash = folder.FindCharReverse( u'\\' );
	if ( slash <= 0 ) {
		return;
	}
	folder.Mid( 0, static_cast<unsigned int>( slash ) );
	if ( !IsDirectory( folder ) ) {
		return;
	}
	if ( IsFolderEmpty( folder ) ) {
		RemoveDirectoryTree( folder );
	}
}

void FillSavedGameTable( Q_ListControl *table, const Q_String &folder, float width0, float width1, float width2,
						 Q_List<SavedGameRecord> &records, Q_ValueList<Q_String> &foundFiles, uint32_t profileIndex ) {
	(void)width0;
	(void)width1;
	(void)width2;
	// Table and lists are cleared before the checks, so an invalid profile index shows an empty
	// table and not the previous profile's games.
	if ( table != nullptr ) {
		table->Clear();
	}
	FreeSavedGameRecords( records );
	foundFiles.Clear();
	if ( profileIndex >= ProfileManager::GetProfileCount() ) {
		return;
	}
	PlayerProfile *profile = ProfileManager::GetFirstProfile();
	// Moves the profile manager's shared position, so this must not be called from inside another
	// loop over the profiles.
	for ( uint32_t i = 0; i < profileIndex && profile != nullptr; i++ ) {
		profile = ProfileManager::GetNextProfile();
	}
	// The name becomes part of a path below, so one that fails the check lists nothing.
	if ( profile == nullptr || !ProfileManager::IsSafeProfileName( profile->names.name ) ) {
		return;
	}
	Q_String path;
	GetBaseDirectory( path );
	path.RemoveTrailingBackslash();
	// Joined without a separator, so the folder must begin with a backslash: "C:\Game", "\Saves"
	// and "Ann" give "C:\Game\Saves\Ann\".
	path.Append( folder );
	path.EnsureTrailingBackslash();
	path.Append( profile->names.name );
	path.AppendWide( u"\\" );
	if ( ListSavedGameFolder( path, records, foundFiles, true ) ) {
		AddSavedGameRows( table, records );
	}
}

void FillProfileList( Q_ListControl *list ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	const Q_Color	white( 1.0f, 1.0f, 1.0f, 1.0f );
	const Q_String &last = ProfileManager::GetLastProfileName();
	int32_t			selected = 0;
	int32_t			row = 0;
	for ( PlayerProfile *p = ProfileManager::GetFirstProfile(); p != nullptr; p = ProfileManager::GetNextProfile(), row++ ) {
		list->AddItem( p->names.name, white, row );
		// Row 0 is the default already, so only later rows are compared, and the first match wins.
		// If the last used profile is gone, row 0 stays selected.
		if ( selected == 0 && row > 0 && Exact( p->names.name, last ) ) {
			selected = row;
		}
	}
	list->SetSelection( selected );
	// Type 6 is handled as the combo control, which also shows its choice in the head. The text is
	// read after SetSelection because it comes from the selected row.
	if ( list->GetControlType() == 6 ) {
		Q_String text;
		list->GetSelectedText( text );
		static_cast<Q_ComboControl *>( list )->SetHeadText( text );
	}
}

/*
================
DeleteProfileRow
================
*/
int32_t DeleteProfileRow( Q_ComboControl *list, int32_t row, Q_String &shown ) {
	shown.Clear();
	Q_String name;
	// The name is fetched before the row is removed, since the profile and its file are found by
	// it. A bad row returns -1, as does deleting the last remaining one.
	if ( list == nullptr || row < 0 || !list->GetItemText( row, name ) ) {
		return -1;
	}
	list->RemoveItem( row );
	ProfileManager::DeleteProfile( name );
	// The profile leaves the manager in either case; its file is deleted only when the name passes
	// the check.
	if ( ProfileManager::IsSafeProfileName( name ) ) {
		Q_String path;
		ProfileManager::GetProfileFilePath( name, path );
		RemoveFile( path );
	}
	const int32_t count = static_cast<int32_t>( list->GetItemCount() );
	// The row that moves up is taken, or the new last one: of three rows, deleting row 0 gives 0
	// and deleting row 2 gives 1. With none left this is -1 and no profile is made current.
	const int32_t next = row < count ? row : count - 1;
	if ( next >= 0 && list->GetItemText( next, shown ) ) {
		ProfileManager::SetCurrentProfile( shown );
	}
	return next;
}

const MapEntry *GetMultiplayerLevel( int32_t n ) { return MapCatalogue::EntryAt( n < 1 ? 0 : n ); }

void FillMultiplayerLevelList( Q_ListControl *list, int32_t gameType ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	struct Row {
		Q_String text;
		int32_t	 players;
		int32_t	 index;
	};
	std::vector<Row>	   rows;
	MapCatalogue::Iterator it;
	int32_t				   index = 0;
	// The index advances for skipped maps too, because it must stay the catalogue position that
	// EntryAt takes.
	for ( const MapEntry *e = MapCatalogue::FirstWith( it ); e != nullptr; e = MapCatalogue::NextWith( it ), index++ ) {
		// The range test comes first and guards the array access; an unknown game type gives an
		// empty list.
		if ( gameType < 0 || gameType >= MapEntry::GAME_TYPES || !e->gameTypes[gameType] ) {
			continue;
		}
		Q_String text( "%d - ", e->maxPlayers );
		text.Append( e->title );
		rows.push_back( { text, e->maxPlayers, index } );
	}
	std::stable_sort( rows.begin(), rows.end(), []( const Row &a, const Row &b ) {
		// Compared as numbers, because as text "10 - " would come before "2 - ". Rows that are
		// equal in both keys keep their catalogue order.
		if ( a.players != b.players ) {
			return a.players < b.players;
		}
		return a.text.Compare( b.text, true ) < 0;
	} );
	for ( const Row &r : rows ) {
		const int32_t at = list->AddItem( r.text, r.index );
		// Set on the row AddItem returned, so the data stays with its text wherever the list
		// placed it.
		list->SetItemData( at, static_cast<uint32_t>( r.index ) );
	}
}

void SetLevelPreview( Q_ImageControl *image, const MapEntry *entry ) {
	MapCatalogue::ShowPreview( image, entry != nullptr ? entry->preview : nullptr );
}

int32_t FindListItemByData( Q_ListControl *list, const MapEntry *entry ) {
	if ( list == nullptr || entry == nullptr ) {
		return -1;
	}
	// Looks for the catalogue index, as the same map sits on different rows depending on the game
	// type shown.
	const int32_t wanted = MapCatalogue::IndexOfEntry( entry );
	for ( uint32_t i = 0; i < list->GetItemCount(); i++ ) {
		uint32_t data = 0;
		if ( list->GetItemData( static_cast<int32_t>( i ), data ) && static_cast<int32_t>( data ) == wanted ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

const MapEntry *FindLevelRowByPlayers( Q_ListControl *list, int32_t count ) {
	for ( uint32_t i = 0; list != nullptr && i < list->GetItemCount(); i++ ) {
		const MapEntry *e = RowEntry( list, static_cast<int32_t>( i ) );
		if ( e != nullptr && e->maxPlayers == count ) {
			return e;
		}
	}
	return nullptr;
}

const MapEntry *FindLevelRowAtLeast( Q_ListControl *list, int32_t count ) {
	if ( const MapEntry *exact = FindLevelRowByPlayers( list, count ) ) {
		return exact;
	}
	// FillMultiplayerLevelList sorts by player count, so the first row that is large enough is
	// also the smallest: with maps for 2, 4 and 8, a count of 3 gives the 4-player map and 9 gives
	// null.
	for ( uint32_t i = 0; list != nullptr && i < list->GetItemCount(); i++ ) {
		const MapEntry *e = RowEntry( list, static_cast<int32_t>( i ) );
		if ( e != nullptr && e->maxPlayers >= count ) {
			return e;
		}
	}
	return nullptr;
}

const MapEntry *FindLargestLevelRow( Q_ListControl *list ) {
	const MapEntry *best = nullptr;
	uint32_t		most = 0;
	for ( uint32_t i = 0; list != nullptr && i < list->GetItemCount(); i++ ) {
		const MapEntry *e = RowEntry( list, static_cast<int32_t>( i ) );
		// Strictly greater, so the first of several equally large maps is kept, and a map for 0
		// players is not chosen.
		if ( e != nullptr && static_cast<uint32_t>( e->maxPlayers ) > most ) {
			most = static_cast<uint32_t>( e->maxPlayers );
			best = e;
		}
	}
	return best;
}

void JoinGameModeNames( Q_String &out, const MapEntry *entry ) {
	out.Clear();
	if ( entry == nullptr ) {
		return;
	}
	bool first = true;
	for ( int32_t t = 0; t < MapEntry::GAME_TYPES; t++ ) {
		if ( !entry->gameTypes[t] ) {
			continue;
		}
		if ( !first ) {
			out.AppendWide( u", " );
		}
		first = false;
		// The game type is also the row in table 129, so the order of that table and of gameTypes
		// must agree.
		const NameValueRecord *row = MenuRow<NameValueRecord>( 129, t );
		if ( row != nullptr && row->IsPresent() ) {
			out.Append( row->string1 );
		}
	}
}

float ScrollPositionFor( float controlHeight, float lineHeight, uint32_t rowCount, int32_t row ) {
	// Written as a negated comparison so that a NaN height ends here too.
	if ( !( lineHeight > 0.0f ) ) {
		return 0.0f;
	}
	const float visible = controlHeight / lineHeight;
	// The rows that don't fit in view: a height of 100 with lines of 20 shows 5, so 15 rows leave
	// 10. Row 4 then gives 0.4, and row 12 is limited to 1. When everything fits, the position is
	// 0.
	const float span = static_cast<float>( rowCount ) - visible;
	if ( !( span > 0.0f ) ) {
		return 0.0f;
	}
	const float p = static_cast<float>( row ) / span;
	return !( p >= 0.0f ) ? 0.0f : ( p > 1.0f ? 1.0f : p );
}

float ScrollListTo( Q_ListControl *list, int32_t row ) {
	if ( list == nullptr ) {
		return 0.0f;
	}
	const float p = ScrollPositionFor( list->GetHeight(), list->GetLineHeight(), list->GetItemCount(), row );
	list->OnScroll( list->GetVerticalScrollBar(), SCROLL_TO, p );
	return p;
}

} // namespace MenuLists
