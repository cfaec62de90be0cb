#include "base/Q_TextTable.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"

namespace {

// The smallest stored entry: identifier, encoding byte, count.
constexpr uint32_t MIN_ENTRY_BYTES = 9;

struct TextTableSlot {
	uint32_t		  references;
	Q_TextTableHandle handle;
};

Q_TextTable			g_TextTablePool[Q_TEXT_TABLE_POOL_SIZE];
Q_List<Q_TextTable> g_FreeTextTables( Q_TEXT_TABLE_POOL_SIZE, 0 );
Q_List<Q_TextTable> g_LoadedTextTables( Q_TEXT_TABLE_POOL_SIZE, 0 );
TextTableSlot	   *g_TextTableSlots = nullptr;
uint32_t			g_TextTableSlotCount = 0;
Q_ArchiveHandle		g_TextArchive = nullptr;

// Whether the handle is a node of the loaded list (a released handle is not).
bool IsLoadedHandle( Q_TextTableHandle handle ) {
	for ( Q_TextTableHandle n = g_LoadedTextTables.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n == handle ) {
			return true;
		}
	}
	return false;
}

} // namespace

/*
Number −1, no entries, node blocks of 32.
*/
Q_TextTable::Q_TextTable() : tableNumber( -1 ) {
	entries.Init( 32, 32 );
}

/*
Both lists emptied, every pool object reset, then all of them appended in order to the free list.
*/
void InitTextTablePool() {
	g_FreeTextTables.Init( Q_TEXT_TABLE_POOL_SIZE, 0 );
	g_LoadedTextTables.Init( Q_TEXT_TABLE_POOL_SIZE, 0 );
	for ( Q_TextTable &table : g_TextTablePool ) {
		table.ClearEntries();
		g_FreeTextTables.Append( &table );
	}
	if ( g_TextTableSlots != nullptr ) {
		for ( uint32_t i = 0; i < g_TextTableSlotCount; i++ ) {
			g_TextTableSlots[i] = TextTableSlot{ 0, nullptr };
		}
	}
}

/*
Frees an old slot array, stores the archive and allocates `count` empty slots.
*/
void InitTextTables( uint32_t count, Q_ArchiveHandle archive ) {
	delete[] g_TextTableSlots;
	g_TextTableSlots = nullptr;
	g_TextTableSlotCount = 0;
	g_TextArchive = archive;
	if ( count != 0 ) {
		g_TextTableSlots = new TextTableSlot[count];
		for ( uint32_t i = 0; i < count; i++ ) {
			g_TextTableSlots[i] = TextTableSlot{ 0, nullptr };
		}
		g_TextTableSlotCount = count;
	}
}

/*
Frees the slot array; count 0.
*/
void ShutdownTextTables() {
	delete[] g_TextTableSlots;
	g_TextTableSlots = nullptr;
	g_TextTableSlotCount = 0;
	g_TextArchive = nullptr;
}

uint32_t GetNumLoadedTextTables() {
	return g_LoadedTextTables.GetCount();
}

uint32_t GetTextTableReferences( uint32_t number ) {
	return number < g_TextTableSlotCount ? g_TextTableSlots[number].references : 0;
}

/*
A loaded table gains a reference; otherwise the head of the free list loads it and moves to the
loaded list, whose new node is the handle.
*/
Q_TextTableHandle Q_TextTable::Acquire( uint32_t number ) {
	if ( number >= g_TextTableSlotCount || g_TextArchive == nullptr ) {
		return nullptr;
	}
	TextTableSlot &slot = g_TextTableSlots[number];
	if ( slot.handle != nullptr ) {
		slot.references++;
		return slot.handle;
	}
	Q_TextTable *table = g_FreeTextTables.GetFirst();
	if ( table == nullptr ) {
		return nullptr; // 32 tables are loaded
	}
	if ( !table->Load( static_cast<int32_t>( number ), g_TextArchive ) ) {
		table->ClearEntries();
		return nullptr;
	}
	g_FreeTextTables.PopFront();
	Q_TextTableHandle handle = g_LoadedTextTables.Append( table );
	slot.references = 1;
	slot.handle = handle;
	return handle;
}

/*
A handle that is not loaded (null, or released before) does nothing. The last reference clears the slot, frees the entries and moves the object to the free list's tail.
*/
void Q_TextTable::Release( Q_TextTableHandle handle ) {
	// a stale handle's node may be freed memory: find it among the loaded ones before reading it
	if ( handle == nullptr || !IsLoadedHandle( handle ) ) {
		return; // null, or released already: its node is no longer in the list
	}
	Q_TextTable	 *table = Q_List<Q_TextTable>::GetNodeData( handle );
	const int32_t number = table->tableNumber;
	if ( number != -1 && static_cast<uint32_t>( number ) < g_TextTableSlotCount ) {
		TextTableSlot &slot = g_TextTableSlots[number];
		if ( slot.references > 1 ) {
			slot.references--;
			return;
		}
		slot = TextTableSlot{ 0, nullptr };
	}
	table->ClearEntries();
	g_LoadedTextTables.Remove( handle );
	g_FreeTextTables.Append( table );
}

/*
Opens the archive entry, reads the chunk and closes the entry in every case.
*/
bool Q_TextTable::Load( int32_t number, Q_ArchiveHandle archive ) {
	Q_File file;
	if ( number < 0 || !file.OpenArchiveEntry( static_cast<uint32_t>( number ), archive ) ) {
		return false;
	}
	bool ok = ReadChunk( file );
	file.Close();
	if ( ok ) {
		tableNumber = number;
	}
	return ok;
}

/*
Magic, tag "TEXT" and version exactly 1.0, then the entries.
*/
bool Q_TextTable::ReadChunk( Q_File &file ) {
	Q_ChunkHeader chunk;
	if ( !chunk.Read( file ) || !chunk.IsValid( Q_TAG_TEXT ) || chunk.GetVersion() != 1.0f ) {
		return false;
	}
	return ReadEntries( file );
}

/*
The count (checked against the bytes that remain), a first node block of that many entries and no
further blocks, then each identifier and text in file order.
*/
bool Q_TextTable::ReadEntries( Q_File &file ) {
	Q_ByteReader reader( file );
	uint32_t	 count = 0;
	if ( !reader.ReadCount( count, MIN_ENTRY_BYTES ) ) {
		return false;
	}
	entries.Reinitialize( count > 0 ? count : 1, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_TextEntry entry;
		entry.id = 0;
		if ( !reader.ReadU32( entry.id ) || !reader.ReadString( entry.text ) ) {
			return false;
		}
		entries.Append( entry );
	}
	return true;
}

/*
The first entry with the key's identifier (Q_ValueList::Find compares the first word).
*/
Q_ListNode<Q_TextEntry> *Q_TextTable::FindEntry( Q_TextEntry *out, const Q_TextEntry &key ) {
	uint32_t				 word = 0;
	Q_ListNode<Q_TextEntry> *node = entries.Seek( &word, key );
	if ( node != nullptr && out != nullptr ) {
		out->id = node->data.id;
		out->text.Assign( node->data.text );
	}
	return node;
}

/*
Copies the first matching text into out; out is untouched when there is none.
*/
bool Q_TextTable::GetText( uint32_t id, Q_String &out ) {
	Q_TextEntry key;
	key.id = id;
	Q_TextEntry found;
	if ( FindEntry( &found, key ) == nullptr ) {
		return false;
	}
	out.Assign( found.text );
	return true;
}
