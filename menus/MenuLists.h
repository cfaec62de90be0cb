#ifndef MENUS_MENULISTS_H
#define MENUS_MENULISTS_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"

class Q_Control;
class Q_ComboControl;
class Q_ListControl;
class Q_ImageControl;
struct MapEntry;

/*
===============================================================================

	Shared menu lists

	The lists several screens show: saved games and replays of a profile
	with their dates, the player profiles, and the multiplayer maps of the
	map catalogue. Map rows carry the entry's catalogue index as their data.
	Folders are read by absolute path: the working directory never changes
	(the loader thread opens relative paths).

===============================================================================
*/

// One saved game or replay of a listing; the numbers are parsed from the file's local write time.
struct SavedGameRecord {
	Q_String name;	   // file name without extension
	Q_String fullPath; // absolute path
	Q_String dateText; // "MM/DD/YYYY"
	Q_String timeText; // "h:mm AM"
	int32_t	 year = 0;
	int32_t	 month = 0;
	int32_t	 day = 0;
	int32_t	 hour = 0;
	int32_t	 minute = 0;
	int32_t	 second = 0;
};

// Year, month, day, hour, minute and second in this order: < 0, 0 or > 0.
int32_t CompareSavedGameRecords( const SavedGameRecord *a, const SavedGameRecord *b );
// Builds a record from its texts: "MM/DD/YYYY" and the 24-hour "h:mm:ss" sort time.
void	MakeSavedGameRecord( SavedGameRecord &record, const Q_String &path, const Q_String &date,
							 const Q_String &displayTime, const Q_String &sortTime );
// Frees every record of the list and empties it.
void	FreeSavedGameRecords( Q_List<SavedGameRecord> &records );

namespace MenuLists {

// Base directory + folder + the profile's name + "\": every file below it (subfolders too) as a record,
// newest first, one row each ("name", date, time; the widths are the rows' column stops). A missing folder
// or a profile index past the list gives an empty list. The records of the previous listing are freed.
void			 FillSavedGameTable( Q_ListControl *table, const Q_String &folder, float width0, float width1, float width2,
									 Q_List<SavedGameRecord> &records, Q_ValueList<Q_String> &foundFiles, uint32_t profileIndex );
// Sorts the records newest first (the comparator finds records of one second equal).
void			 SortSavedGameRecords( Q_List<SavedGameRecord> &records );
// The listing under both: the files of an absolute folder (subfolders too when recursive; only those with the
// extension when one is given) as records, newest first; the found paths in scan order. The previous records
// are freed. False when the folder does not exist (both lists then empty).
bool			 ListSavedGameFolder( const Q_String &folder, Q_List<SavedGameRecord> &records, Q_ValueList<Q_String> &foundFiles,
									  bool recursive, const char *extension = nullptr );
// One row per record in order: "name  date  time", the row's value its position.
void			 AddSavedGameRows( Q_ListControl *table, Q_List<SavedGameRecord> &records );
// The record at the position, null outside the list.
SavedGameRecord *SavedGameRecordAt( Q_List<SavedGameRecord> &records, int32_t row );
// Deletes the file (read-only too) and, when the folder that held it is left with nothing, the folder.
void			 DeleteSavedGameFile( const SavedGameRecord &record );

// Every profile's name in the profile manager's order; the row of the last used name selected, else row 0.
void	FillProfileList( Q_ListControl *list );
// Deletes the profile of the list's row and its file (a name that is not a safe file name keeps its file), then
// makes the row that takes its place (the last row when it was the last) the current profile. That row, -1 when
// the list is empty or the row is not a row; `shown` its name.
int32_t DeleteProfileRow( Q_ComboControl *list, int32_t row, Q_String &shown );

// The n-th entry of the map catalogue (below 1: the first); null for an empty catalogue or past the end.
const MapEntry *GetMultiplayerLevel( int32_t n );
// "%d - title" of every map that supports the game type, by player count, then text.
void			FillMultiplayerLevelList( Q_ListControl *list, int32_t gameType );
// The entry's preview in the image control (none: no picture).
void			SetLevelPreview( Q_ImageControl *image, const MapEntry *entry );
// The first row whose data is the entry's index, else -1.
int32_t			FindListItemByData( Q_ListControl *list, const MapEntry *entry );
// The entry of the first row whose map has exactly `count` players, else null.
const MapEntry *FindLevelRowByPlayers( Q_ListControl *list, int32_t count );
// The exact match, else the first row with at least `count` players, else null.
const MapEntry *FindLevelRowAtLeast( Q_ListControl *list, int32_t count );
// The entry with the most players (the first of equal ones), else null.
const MapEntry *FindLargestLevelRow( Q_ListControl *list );
// The names (table 129) of the game types the entry supports, in order, separated by ", ".
void			JoinGameModeNames( Q_String &out, const MapEntry *entry );

// Scrolls the list so that the row is in view: row / (rows - visible), clamped to 0..1; 0 when the rows
// fit or the list has no line height.
float ScrollListTo( Q_ListControl *list, int32_t row );
// The position ScrollListTo gives.
float ScrollPositionFor( float controlHeight, float lineHeight, uint32_t rowCount, int32_t row );

} // namespace MenuLists

#endif
