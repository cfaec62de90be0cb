#pragma once
// Q_TextTable: the player-visible texts, lists of (numeric identifier, string) pairs.
//
// Each table is an entry of the text archive, its number the entry number: a "TEXT" chunk file of
// version exactly 1.0 holding a u32 count and, count times, a u32 identifier and a string in its file
// form. Identifiers need not be sorted or unique; lookups find the first. Code that shows text
// acquires a table (read from the archive on the first acquisition), looks texts up and releases it;
// a table stays loaded, shared by reference count, until its last release. At most 32 tables are
// loaded at once, held in a fixed pool; a table's handle is its node in the list of loaded tables.

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"

#include <cstdint>

struct Q_TextEntry {
	uint32_t id; // first, so that Q_ValueList::Find compares identifiers
	Q_String text;
};

class Q_TextTable;
typedef Q_ListNode<Q_TextTable *> *Q_TextTableHandle;

constexpr uint32_t Q_TEXT_TABLE_POOL_SIZE = 32;

class Q_TextTable {
public:
	Q_TextTable();

	// The table's handle with one more reference, loading it on the first acquisition; null for a
	// number beyond the slot count, no text archive, a full pool or a table that fails to load.
	static Q_TextTableHandle Acquire( uint32_t number );
	// One reference less; the last one unloads the table and returns its object to the pool.
	static void				 Release( Q_TextTableHandle handle );

	// Copies the text of the first entry with the identifier; false, out unchanged, when absent.
	bool					 GetText( uint32_t id, Q_String &out );
	// Reads entry `number` of the archive; records the number on success.
	bool					 Load( int32_t number, Q_ArchiveHandle archive );
	// Chunk header ("TSMR", "TEXT", version exactly 1.0), then the entries.
	bool					 ReadChunk( Q_File &file );
	// The count and the entries; on a short read the entries read so far stay.
	bool					 ReadEntries( Q_File &file );
	// The first node whose identifier equals the key's, copied to out; it becomes the iterator.
	Q_ListNode<Q_TextEntry> *FindEntry( Q_TextEntry *out, const Q_TextEntry &key );

	int32_t	 GetTableNumber() const { return tableNumber; }
	uint32_t GetNumEntries() const { return entries.GetCount(); }
	// Frees the entries and their node blocks; the block sizes stay.
	void	 ClearEntries() { entries.Clear(); }

private:
	int32_t					 tableNumber; // −1 before the first load
	Q_ValueList<Q_TextEntry> entries;
};

// Puts the 32 pool objects, in order, on the free list (emptying both lists first).
void	 InitTextTablePool();
// Stores the text archive and makes `count` empty slots (0: none).
void	 InitTextTables( uint32_t count, Q_ArchiveHandle archive );
// Frees the slots; count 0.
void	 ShutdownTextTables();
// The number of loaded tables.
uint32_t GetNumLoadedTextTables();
// The reference count of a table number; 0 when it is not loaded or out of range.
uint32_t GetTextTableReferences( uint32_t number );
