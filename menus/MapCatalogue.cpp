/*
 * Collects the multiplayer levels into two parallel lists, one of owned map entries and one of
 * bare file names, and answers lookups between title, file, index and entry. Build gathers names
 * first, then walks them and drops a rejected name at the moment its entry is skipped, which lets
 * one position serve both lists. The queries go through EnsureBuilt, so the first of them pays for
 * reading the level headers. Clear and Rebuild delete the entries, after which pointers and
 * iterators handed out earlier are invalid.
 */
#include "menus/MapCatalogue.h"

#include <memory>

#include "app/GameRandom.h"
#include "base/Q_File.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "menus/MenuRows.h"
#include "ui/Q_ImageControl.h"
#include "world/Level.h"

MapCatalogueServices g_MapCatalogueServices;

namespace {

constexpr uint32_t TITLE_TEXTS = 19;
constexpr int32_t  LEVEL_ROWS = 51;
constexpr int32_t  NO_TITLE_TEXT = -1;

// Owns the MapEntry objects and, through releasePreview, their textures; a preview is given back
// only if that service is set when Free runs.
struct Catalogue {
	Q_List<MapEntry>		  entries{ 32, 16 };
	Q_ValueList<Q_PathString> files;
	bool					  built = false;
	Catalogue() { files.Init( 32, 16 ); }
	~Catalogue() { Free(); }
	void Free() {
		for ( MapEntry *e = entries.GetFirst(); e != nullptr; e = entries.GetNext() ) {
			if ( e->preview != nullptr && g_MapCatalogueServices.releasePreview != nullptr ) {
				g_MapCatalogueServices.releasePreview( e->preview );
			}
			delete e;
		}
		entries.RemoveAll();
		files.Clear();
		built = false;
	}
};

// A function-local static, so the lists are constructed on the first call and not during program
// start.
Catalogue &TheCatalogue() {
	static Catalogue catalogue;
	return catalogue;
}

// Build sets the flag only at its end. Code that runs inside Build, the preview service included,
// must not call a query, or a second Build would start within the first.
void EnsureBuilt() {
	if ( !TheCatalogue().built ) {
		MapCatalogue::Build();
	}
}

bool Exact( const Q_String &a, const Q_String &b ) {
	return a.GetLength() == b.GetLength() && a.Compare( b, true ) == 0;
}

// The scan callback; user must point to the file-name list. In "a\b.stv" the backslash is at 1, so
// Mid( 2, 5 ) leaves "b.stv".
void AddScannedFile( const Q_String &path, void *user, bool isDirectory ) {
	if ( isDirectory ) {
		return;
	}
	Q_String  name = path;
	const int slash = name.FindCharReverse( u'\\' );
	if ( slash >= 0 ) {
		name.Mid( static_cast<unsigned int>( slash + 1 ), name.GetLength() - static_cast<unsigned int>( slash + 1 ) );
	}
	static_cast<Q_ValueList<Q_PathString> *>( user )->Append( Q_PathString( name ) );
}

bool HasFile( Q_ValueList<Q_PathString> &files, const Q_String &name ) {
	Q_ValueList<Q_PathString>::Node *node = nullptr;
	for ( Q_PathString *f = files.GetFirst( &node ); f != nullptr; f = files.GetNextFromIterator( &node ) ) {
		if ( Exact( *f, name ) ) {
			return true;
		}
	}
	return false;
}

// The bare file name of a level path (either slash).
void FilePart( const Q_String &path, Q_String &out ) {
	out = path;
	int		  cut = out.FindCharReverse( u'\\' );
	const int forward = out.FindCharReverse( u'/' );
	// The later separator wins: "x/y\z.stv" has them at 1 and 3, so the cut is at 3 and "z.stv"
	// remains. With neither, the path stays whole.
	cut = forward > cut ? forward : cut;
	if ( cut >= 0 ) {
		out.Mid( static_cast<unsigned int>( cut + 1 ), out.GetLength() - static_cast<unsigned int>( cut + 1 ) );
	}
}

} // namespace

namespace MapCatalogue {

void ConvertPreview( const uint16_t *source, uint32_t *out, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		const uint32_t p = source[i];
		const uint32_t r = ( p >> 11 ) & 0x1F;
		const uint32_t g = ( p >> 5 ) & 0x3F;
		const uint32_t b = p & 0x1F;
		// Each channel is shifted up to 8 bits without filling the low bits, so white 0xFFFF
		// becomes 0xFFF8FCF8, not full white.
		out[i] = 0xFF000000u | ( r << 3 ) << 16 | ( g << 2 ) << 8 | ( b << 3 );
	}
}

/*
================
MapCatalogue::Build

A preview that cannot be locked stops the build at that map: the file-name list is cut to the entries
built, so both lists stay in step.
================
*/
void Build() {
	Catalogue &c = TheCatalogue();
	// Emptying first lets Build be called again without listing maps twice or leaking entries.
	c.Free();
	Q_TextTableHandle titles = Q_TextTable::Acquire( TITLE_TEXTS );

	Q_String pattern;
	GetBaseDirectory( pattern );
	pattern.RemoveTrailingBackslash();
	pattern.AppendWide( u"\\Levels\\MultiPlayer\\*.stv" );
	ScanDirectory( pattern, AddScannedFile, &c.files, SCAN_FILES );

	for ( int32_t i = 0; i < LEVEL_ROWS; i++ ) {
		const NameThreeValueRecord *row = MenuRow<NameThreeValueRecord>( 17, i );
		// Only the low byte of value1 and the low 16 bits of value2 count: a value1 of 0x100 is
		// treated as zero and the row is skipped.
		if ( row == nullptr || !row->IsPresent() || ( row->value1 & 0xFF ) == 0 || ( row->value2 & 0xFFFF ) == 0 ) {
			continue;
		}
		Q_String name;
		FilePart( row->string1, name );
		if ( !name.IsEmpty() && !HasFile( c.files, name ) ) {
			c.files.Append( Q_PathString( name ) );
		}
	}

	std::unique_ptr<Level>			 level = std::make_unique<Level>();
	// One Level and one pixel buffer serve all the maps. The next conversion overwrites the
	// buffer, so createPreview must be done with the pixels when it returns.
	std::unique_ptr<uint32_t[]>		 pixels( new uint32_t[Level::PICTURE_PIXELS] );
	Q_ValueList<Q_PathString>::Node *node = c.files.GetHeadNode();
	while ( node != nullptr ) {
		// Taken before the node can be removed, since its link cannot be read afterwards.
		Q_ValueList<Q_PathString>::Node *next = node->next;
		const Q_PathString				 name = node->data;
		const bool						 read = level->LoadHeader( name );
		const bool						 named = !level->GetLevelName().IsEmpty() || level->GetNameTextId() != NO_TITLE_TEXT;
		const int32_t					 players = level->GetMaxPlayers();
		if ( !read || !named || players < 2 || players > 8 ) {
			// The name must go along with the skipped entry; left in place, it would shift the
			// file positions after it against the entries.
			c.files.RemoveNode( node );
			node = next;
			continue;
		}
		bool	  failed = false;
		HQTEXTURE preview = nullptr;
		if ( g_MapCatalogueServices.createPreview != nullptr ) {
			ConvertPreview( level->GetPicture(), pixels.get(), Level::PICTURE_PIXELS );
			preview = g_MapCatalogueServices.createPreview( pixels.get(), failed );
		}
		// If the third of five names fails, two names and two entries remain. The catalogue still
		// counts as built, so it stays short until it is cleared or built again.
		if ( failed ) {
			// cut the file names to the entries built
			while ( node != nullptr ) {
				Q_ValueList<Q_PathString>::Node *after = node->next;
				c.files.RemoveNode( node );
				node = after;
			}
			break;
		}
		MapEntry *entry = new MapEntry;
		entry->maxPlayers = players;
		for ( int32_t t = 0; t < MapEntry::GAME_TYPES; t++ ) {
			// Bit t of the mode bits enables game type t: bits of 5 switch on types 0 and 2.
			entry->gameTypes[t] = ( level->GetModeBits() >> t ) & 1;
		}
		// The header's own name is set first and stays the title when the text id is 0 or the text
		// table was not acquired.
		entry->title = level->GetLevelName();
		if ( level->GetNameTextId() != 0 && titles != nullptr ) {
			titles->data->GetText( static_cast<uint32_t>( level->GetNameTextId() ), entry->title );
		}
		entry->preview = preview;
		c.entries.Append( entry );
		node = next;
	}
	level.reset();
	if ( titles != nullptr ) {
		Q_TextTable::Release( titles );
	}
	c.built = true;
}

void Clear() { TheCatalogue().Free(); }

// Does nothing before the first build; the next query will read the current files anyway.
void Rebuild() {
	if ( TheCatalogue().built ) {
		Clear();
		Build();
	}
}

bool IsBuilt() { return TheCatalogue().built; }

uint32_t GetCount() {
	EnsureBuilt();
	return TheCatalogue().entries.GetCount();
}

// First and Next share the list's single cursor, so a nested walk disturbs the outer one.
// FirstWith and NextWith keep their place in the caller's Iterator.
const MapEntry *First() {
	EnsureBuilt();
	return TheCatalogue().entries.GetFirst();
}

const MapEntry *Next() {
	EnsureBuilt();
	return TheCatalogue().entries.GetNext();
}

const MapEntry *FirstWith( Iterator &it ) {
	EnsureBuilt();
	it.node = TheCatalogue().entries.GetHeadNode();
	return it.node != nullptr ? it.node->data : nullptr;
}

const MapEntry *NextWith( Iterator &it ) {
	EnsureBuilt();
	if ( it.node != nullptr ) {
		it.node = it.node->next;
	}
	return it.node != nullptr ? it.node->data : nullptr;
}

void ShowPreview( Q_ImageControl *image, HQTEXTURE texture ) {
	EnsureBuilt();
	if ( image != nullptr && g_MapCatalogueServices.showPreview != nullptr ) {
		g_MapCatalogueServices.showPreview( image, texture );
	}
}

// Turns a full path under the base directory's Levels folder into one such as "MultiPlayer\x.stv".
// The bare names held here lack the prefix and come out unchanged.
void RelativeLevelPath( const Q_String &path, Q_String &out ) {
	EnsureBuilt();
	Q_String prefix;
	GetBaseDirectory( prefix );
	prefix.RemoveTrailingBackslash();
	prefix.AppendWide( u"\\Levels\\" );
	out = path;
	out.Replace( prefix, Q_String(), true );
}

// An unknown title yields the first file, not an empty string; out is empty only when no map is
// listed. Of equal titles the first wins.
void FileOfTitle( const Q_String &title, Q_String &out ) {
	EnsureBuilt();
	Catalogue &c = TheCatalogue();
	out.Clear();
	Q_List<MapEntry>::Node			*e = c.entries.GetHeadNode();
	Q_ValueList<Q_PathString>::Node *f = c.files.GetHeadNode();
	if ( f == nullptr ) {
		return;
	}
	const Q_String *found = &f->data;
	for ( ; e != nullptr && f != nullptr; e = e->next, f = f->next ) {
		if ( Exact( e->data->title, title ) ) {
			found = &f->data;
			break;
		}
	}
	RelativeLevelPath( *found, out );
}

// Expects the bare file name as stored; one with a folder in front is not found and gives -1.
int32_t IndexOfFile( const Q_String &file ) {
	EnsureBuilt();
	int32_t i = 0;
	for ( Q_ValueList<Q_PathString>::Node *f = TheCatalogue().files.GetHeadNode(); f != nullptr; f = f->next, i++ ) {
		if ( Exact( f->data, file ) ) {
			return i;
		}
	}
	return -1;
}

int32_t IndexOfTitle( const Q_String &title ) {
	EnsureBuilt();
	int32_t i = 0;
	for ( Q_List<MapEntry>::Node *e = TheCatalogue().entries.GetHeadNode(); e != nullptr; e = e->next, i++ ) {
		if ( Exact( e->data->title, title ) ) {
			return i;
		}
	}
	return -1;
}

// Compares addresses, so a copy of an entry is not found.
int32_t IndexOfEntry( const MapEntry *entry ) {
	EnsureBuilt();
	int32_t i = 0;
	for ( Q_List<MapEntry>::Node *e = TheCatalogue().entries.GetHeadNode(); e != nullptr; e = e->next, i++ ) {
		if ( e->data == entry ) {
			return i;
		}
	}
	return -1;
}

const MapEntry *EntryAt( int32_t index ) {
	EnsureBuilt();
	// Without this test a negative index would skip the loop below and return the first entry.
	if ( index < 0 ) {
		return nullptr;
	}
	Q_List<MapEntry>::Node *e = TheCatalogue().entries.GetHeadNode();
	for ( int32_t i = 0; e != nullptr && i < index; i++ ) {
		e = e->next;
	}
	return e != nullptr ? e->data : nullptr;
}

void TitleAt( int32_t index, Q_String &out ) {
	const MapEntry *e = EntryAt( index );
	out.Clear();
	if ( e != nullptr ) {
		out = e->title;
	}
}

// An unknown file gives index -1, which TitleAt turns into an empty title.
void TitleOfFile( const Q_String &file, Q_String &out ) { TitleAt( IndexOfFile( file ), out ); }

void FileAt( int32_t index, Q_String &out ) {
	EnsureBuilt();
	out.Clear();
	if ( index < 0 ) {
		return;
	}
	Q_ValueList<Q_PathString>::Node *f = TheCatalogue().files.GetHeadNode();
	for ( int32_t i = 0; f != nullptr && i < index; i++ ) {
		f = f->next;
	}
	if ( f != nullptr ) {
		RelativeLevelPath( f->data, out );
	}
}

int32_t PickRandom( int32_t players ) {
	EnsureBuilt();
	std::vector<int32_t> found;
	for ( ;; ) {
		int32_t i = 0;
		for ( Q_List<MapEntry>::Node *e = TheCatalogue().entries.GetHeadNode(); e != nullptr; e = e->next, i++ ) {
			if ( players == -1 || e->data->maxPlayers == players ) {
				found.push_back( i );
			}
		}
		if ( !found.empty() || players >= 9 ) {
			break;
		}
		// Asked for 3 with only 2- and 4-player maps, the second pass finds those for 4. Smaller
		// maps are never tried, so 8 with nothing above 4 ends in -1. From -1 the count restarts
		// at 0, which ends the loop on an empty catalogue.
		players = players < 0 ? 0 : players + 1;
	}
	if ( found.empty() ) {
		return -1;
	}
	// The list is not empty here, so the upper bound is at least 0.
	const int32_t n = g_SharedRandom.GetIntInRange( 0, static_cast<int32_t>( found.size() ) - 1 );
	return found[static_cast<size_t>( n )];
}

} // namespace MapCatalogue
