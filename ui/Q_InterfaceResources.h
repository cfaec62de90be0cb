#ifndef UI_Q_INTERFACERESOURCES_H
#define UI_Q_INTERFACERESOURCES_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_String.h"
#include "ui/Q_Cursor.h"
#include "ui/Q_Font.h"
#include "ui/Q_ScreenTemplate.h"

/*
===============================================================================

	The interface resource caches

	Cursors (256), fonts (32) and screen templates (32) from the cursors,
	fonts and screens archives, each kind in a Q_InterfaceCache: a handle is
	the used-list node whose data is the object; null is "not available".
	Application start-up gives each cache its archive and table size
	(SetArchive), the interface start-up fills the pools (Init).

	Templates can also be taken by file name and as copies of another; both
	stand outside the entry table and are freed by their first Release.

===============================================================================
*/

typedef Q_List<Q_Cursor>::Node		   *Q_CursorHandle;
typedef Q_List<Q_Font>::Node		   *Q_FontHandle;
typedef Q_List<Q_ScreenTemplate>::Node *Q_ScreenTemplateHandle;

class Q_CursorManager {
public:
	static constexpr uint32_t POOL_SIZE = 256;

	static bool			  Init();
	static void			  Kill();
	static void			  SetArchive( uint32_t entryCount, Q_ArchiveHandle archive );
	static void			  FreeTable();
	static Q_CursorHandle GetCursor( uint32_t entry );
	static void			  ReleaseCursor( Q_CursorHandle handle );
	static uint32_t		  GetTableSize();
	static uint32_t		  GetReferenceCount( uint32_t entry );
	static Q_Cursor		 *Get( Q_CursorHandle handle ) { return Q_List<Q_Cursor>::GetData( handle ); }
};

class Q_FontManager {
public:
	static constexpr uint32_t POOL_SIZE = 32;

	static bool			Init();
	static void			Kill();
	static void			SetArchive( uint32_t entryCount, Q_ArchiveHandle archive );
	static void			FreeTable();
	static Q_FontHandle GetFont( uint32_t entry );
	static void			ReleaseFont( Q_FontHandle handle );
	// Swaps the owned reference for the font of the index (below 0: none); false when the index is the present one.
	static bool			SwapFont( Q_FontHandle &handle, int32_t &current, int32_t index );
	// Releases the owned reference and forgets its index.
	static void			DropFont( Q_FontHandle &handle, int32_t &current );
	static uint32_t		GetTableSize();
	static uint32_t		GetReferenceCount( uint32_t entry );
	static Q_Font	   *Get( Q_FontHandle handle ) { return Q_List<Q_Font>::GetData( handle ); }
};

class Q_ScreenTemplateManager {
public:
	static constexpr uint32_t POOL_SIZE = 32;

	static bool					  Init();
	static void					  Kill();
	static void					  SetArchive( uint32_t entryCount, Q_ArchiveHandle archive );
	static void					  FreeTable();
	// The shared template of a screens-archive entry.
	static Q_ScreenTemplateHandle GetTemplate( uint32_t entry );
	// A template read from the file at the engine path; null when none is free or it does not read.
	static Q_ScreenTemplateHandle GetTemplateByName( const Q_String &fileName );
	// A test card by its name: only the bare name is kept, read from "Screens\Cards\<name>.scn".
	static Q_ScreenTemplateHandle GetCardTemplate( const Q_String &cardName );
	// A copy of the template's definitions; null only when none is free.
	static Q_ScreenTemplateHandle GetTemplateCopy( const Q_ScreenTemplate &source );
	static void					  ReleaseTemplate( Q_ScreenTemplateHandle handle );
	static uint32_t				  GetTableSize();
	static uint32_t				  GetReferenceCount( uint32_t entry );
	static uint32_t				  GetFreeCount();
	static Q_ScreenTemplate		 *Get( Q_ScreenTemplateHandle handle ) { return Q_List<Q_ScreenTemplate>::GetData( handle ); }
};

// The path of a card: the name after its last separator, inside "Screens\Cards", with ".scn" added when
// the name has no extension; false for an empty name or one of dots only.
bool Q_MakeCardTemplatePath( const Q_String &cardName, Q_String &out );

#endif
