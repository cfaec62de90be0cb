/*
 * Forwards static calls for cursors, fonts and screen templates to three file-local caches, one
 * per kind, so everyone who asks for an entry draws on the same pool. A handle obtained from a
 * manager goes back through that manager's release call. For fonts, two helpers keep a handle and
 * its index in step for an owner that changes fonts. Templates can also be filled without an
 * archive entry: a free pool object is looked at, filled in place, and taken only once that has
 * worked.
 */
#include "ui/Q_InterfaceResources.h"

#include "ui/Q_InterfaceCache.h"

static Q_InterfaceCache<Q_Cursor, Q_CursorManager::POOL_SIZE>				  g_CursorCache;
static Q_InterfaceCache<Q_Font, Q_FontManager::POOL_SIZE>					  g_FontCache;
static Q_InterfaceCache<Q_ScreenTemplate, Q_ScreenTemplateManager::POOL_SIZE> g_ScreenTemplateCache;

/*
================
Q_CursorManager
================
*/
bool Q_CursorManager::Init() {
	return g_CursorCache.Init();
}
void Q_CursorManager::Kill() {
	g_CursorCache.Kill();
}
void Q_CursorManager::SetArchive( uint32_t entryCount, Q_ArchiveHandle archive ) {
	g_CursorCache.SetArchive( entryCount, archive );
}
void Q_CursorManager::FreeTable() {
	g_CursorCache.FreeTable();
}
Q_CursorHandle Q_CursorManager::GetCursor( uint32_t entry ) {
	return g_CursorCache.Get( entry );
}
void Q_CursorManager::ReleaseCursor( Q_CursorHandle handle ) {
	g_CursorCache.Release( handle );
}
uint32_t Q_CursorManager::GetTableSize() {
	return g_CursorCache.GetTableSize();
}
uint32_t Q_CursorManager::GetReferenceCount( uint32_t entry ) {
	return g_CursorCache.GetReferenceCount( entry );
}

/*
================
Q_FontManager
================
*/
bool Q_FontManager::Init() {
	return g_FontCache.Init();
}
void Q_FontManager::Kill() {
	g_FontCache.Kill();
}
void Q_FontManager::SetArchive( uint32_t entryCount, Q_ArchiveHandle archive ) {
	g_FontCache.SetArchive( entryCount, archive );
}
void Q_FontManager::FreeTable() {
	g_FontCache.FreeTable();
}
Q_FontHandle Q_FontManager::GetFont( uint32_t entry ) {
	return g_FontCache.Get( entry );
}
void Q_FontManager::ReleaseFont( Q_FontHandle handle ) {
	g_FontCache.Release( handle );
}
void Q_FontManager::DropFont( Q_FontHandle &handle, int32_t &current ) {
	if ( handle != nullptr ) {
		ReleaseFont( handle );
		handle = nullptr;
	}
	// The index is reset even when the handle was null. After a font that could not be had, this
	// lets the next SwapFont with the same index try again.
	current = -1;
}
bool Q_FontManager::SwapFont( Q_FontHandle &handle, int32_t &current, int32_t index ) {
	if ( index == current ) {
		return false;
	}
	DropFont( handle, current );
	// The index is recorded before the font is fetched and stays even if GetFont gives null, so
	// asking again for the same index returns false without a new attempt.
	current = index;
	if ( index >= 0 ) {
		handle = GetFont( static_cast<uint32_t>( index ) );
	}
	return true;
}
uint32_t Q_FontManager::GetTableSize() {
	return g_FontCache.GetTableSize();
}
uint32_t Q_FontManager::GetReferenceCount( uint32_t entry ) {
	return g_FontCache.GetReferenceCount( entry );
}

/*
================
Q_ScreenTemplateManager
================
*/
bool Q_ScreenTemplateManager::Init() {
	return g_ScreenTemplateCache.Init();
}
void Q_ScreenTemplateManager::Kill() {
	g_ScreenTemplateCache.Kill();
}
void Q_ScreenTemplateManager::SetArchive( uint32_t entryCount, Q_ArchiveHandle archive ) {
	g_ScreenTemplateCache.SetArchive( entryCount, archive );
}
void Q_ScreenTemplateManager::FreeTable() {
	g_ScreenTemplateCache.FreeTable();
}
Q_ScreenTemplateHandle Q_ScreenTemplateManager::GetTemplate( uint32_t entry ) {
	return g_ScreenTemplateCache.Get( entry );
}
void Q_ScreenTemplateManager::ReleaseTemplate( Q_ScreenTemplateHandle handle ) {
	g_ScreenTemplateCache.Release( handle );
}
uint32_t Q_ScreenTemplateManager::GetTableSize() {
	return g_ScreenTemplateCache.GetTableSize();
}
uint32_t Q_ScreenTemplateManager::GetReferenceCount( uint32_t entry ) {
	return g_ScreenTemplateCache.GetReferenceCount( entry );
}
uint32_t Q_ScreenTemplateManager::GetFreeCount() {
	return g_ScreenTemplateCache.GetFreeCount();
}

Q_ScreenTemplateHandle Q_ScreenTemplateManager::GetTemplateByName( const Q_String &fileName ) {
	// PeekFree leaves the object in the free pool, and TakeFree must hand out that same object.
	// Nothing between the two calls may take another template from this cache.
	Q_ScreenTemplate *t = g_ScreenTemplateCache.PeekFree();
	if ( t == nullptr ) {
		return nullptr;
	}
	if ( !t->LoadFromFile( fileName ) ) {
		// The object stays in the free pool, so what a partial load left in it is cleared for the
		// next user.
		t->Reset();
		return nullptr;
	}
	return g_ScreenTemplateCache.TakeFree();
}

Q_ScreenTemplateHandle Q_ScreenTemplateManager::GetCardTemplate( const Q_String &cardName ) {
	Q_String path;
	if ( !Q_MakeCardTemplatePath( cardName, path ) ) {
		return nullptr;
	}
	return GetTemplateByName( path );
}

Q_ScreenTemplateHandle Q_ScreenTemplateManager::GetTemplateCopy( const Q_ScreenTemplate &source ) {
	Q_ScreenTemplate *t = g_ScreenTemplateCache.PeekFree();
	if ( t == nullptr ) {
		return nullptr;
	}
	t->CopyFrom( source );
	return g_ScreenTemplateCache.TakeFree();
}

/*
================
Q_MakeCardTemplatePath
================
*/
bool Q_MakeCardTemplatePath( const Q_String &cardName, Q_String &out ) {
	const unsigned int length = cardName.GetLength();
	unsigned int	   start = 0;
	// Leaves start just past the last separator: for "a\b/c" it ends at 4, the "c". A name that
	// ends in a separator leaves nothing to copy and is refused below.
	for ( unsigned int i = 0; i < length; i++ ) {
		const char16_t c = cardName[i];
		if ( c == u'\\' || c == u'/' || c == u':' ) {
			start = i + 1;
		}
	}
	char16_t	 bare[261];
	unsigned int n = 0;
	bool		 dotsOnly = true, extension = false;
	// Names are cut at 200 characters, not refused. A dot after the cut is not seen, so such a
	// name still gets the extension added.
	for ( unsigned int i = start; i < length && n < 200; i++ ) {
		const char16_t c = cardName[i];
		if ( c < 32 ) {
			return false;
		}
		bare[n++] = c;
		dotsOnly = dotsOnly && c == u'.';
		extension = c == u'.' ? true : extension;
	}
	bare[n] = 0;
	if ( n == 0 || dotsOnly ) {
		return false;
	}
	out.AssignNarrow( "Screens\\Cards\\" );
	out.AppendWide( bare );
	// A dot anywhere in the kept name counts as an extension: "wolf" becomes
	// "Screens\Cards\wolf.scn", while "wolf.v2" stays as it is.
	if ( !extension ) {
		out.AppendWide( u".scn" );
	}
	return true;
}
