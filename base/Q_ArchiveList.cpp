#include "base/Q_ArchiveList.h"

namespace {

Q_List<Q_Archive> g_OpenArchives( 128, 128 );
bool			  g_ArchivesClosed = false;

// The archive behind a live handle, else null.
Q_Archive *LiveArchive( Q_ArchiveHandle handle ) {
	return IsOpenArchiveHandle( handle ) ? handle->data : nullptr;
}

bool OpsOpenFile( Q_ArchiveHandle archive, const Q_String &path, Q_ArchiveOpenEntry **entry ) {
	Q_Archive *a = LiveArchive( archive );
	*entry = a != nullptr ? a->OpenFile( path ) : nullptr;
	return *entry != nullptr;
}

bool OpsOpenEntry( Q_ArchiveHandle archive, unsigned int number, Q_ArchiveOpenEntry **entry, Q_String &fullPath ) {
	Q_Archive *a = LiveArchive( archive );
	*entry = a != nullptr ? a->OpenEntry( number ) : nullptr;
	if ( *entry == nullptr ) {
		return false;
	}
	Q_PathString entryPath;
	if ( a->GetEntryPath( number, entryPath ) ) {
		fullPath.Assign( entryPath );
	} else {
		fullPath.Clear();
	}
	return true;
}

bool OpsReadEntry( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry, void *buffer, unsigned int bytes ) {
	Q_Archive *a = LiveArchive( archive );
	return a != nullptr && a->ReadOpenEntry( entry, buffer, 1, bytes );
}

bool OpsSeekEntry( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry, unsigned int position ) {
	Q_Archive *a = LiveArchive( archive );
	return a != nullptr && a->SeekOpenEntry( entry, position );
}

unsigned int OpsTellEntry( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry ) {
	Q_Archive *a = LiveArchive( archive );
	uint32_t   position = 0;
	return a != nullptr && a->TellOpenEntry( entry, &position ) ? position : 0;
}

unsigned int OpsGetEntrySize( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry ) {
	Q_Archive *a = LiveArchive( archive );
	uint32_t   size = 0;
	return a != nullptr && a->GetOpenEntrySize( entry, &size ) ? size : 0;
}

bool OpsCloseEntry( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry ) {
	Q_Archive *a = LiveArchive( archive );
	if ( a == nullptr || !a->IsOpenEntry( entry ) ) {
		return false;
	}
	a->CloseEntry( entry );
	return true;
}

const Q_ArchiveFileOps g_ArchiveFileOps = {
	OpsOpenFile,
	OpsOpenEntry,
	OpsReadEntry,
	OpsSeekEntry,
	OpsTellEntry,
	OpsGetEntrySize,
	OpsCloseEntry,
};

} // namespace

/*
Walks the list comparing node addresses; the handle itself is never read.
*/
bool IsOpenArchiveHandle( Q_ArchiveHandle handle ) {
	if ( handle == nullptr ) {
		return false;
	}
	for ( Q_ArchiveHandle n = g_OpenArchives.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n == handle ) {
			return true;
		}
	}
	return false;
}

/*
An open archive of the same absolute path gains a reference; otherwise a new one is opened with the
path as given.
*/
Q_ArchiveHandle OpenArchive( const Q_String &path, bool flat ) {
	Q_File::SetArchiveOps( &g_ArchiveFileOps );
	g_ArchivesClosed = false;
	Q_PathString absolute( path );
	absolute.MakeAbsolutePath();
	for ( Q_ArchiveHandle n = g_OpenArchives.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_PathString open;
		if ( n->data->GetPath( open ) && open.Compare( absolute, true ) == 0 ) {
			static_cast<Q_ArchiveRef *>( n->data )->references++;
			return n;
		}
	}
	Q_ArchiveRef *archive = new Q_ArchiveRef;
	if ( !archive->Open( path, flat ) ) {
		delete archive;
		return nullptr;
	}
	archive->references = 1;
	return g_OpenArchives.Append( archive );
}

/*
Nothing after CloseAllArchives; otherwise one reference less, and at 0 the archive goes.
*/
void CloseArchive( Q_ArchiveHandle handle ) {
	if ( g_ArchivesClosed || !IsOpenArchiveHandle( handle ) ) {
		return;
	}
	Q_ArchiveRef *archive = static_cast<Q_ArchiveRef *>( handle->data );
	if ( archive->references > 1 ) {
		archive->references--;
		return;
	}
	g_OpenArchives.Remove( handle );
	delete archive; // Close runs in the destructor and closes every entry still open
}

/*
Every archive destroyed, the nodes freed, the closed flag set.
*/
void CloseAllArchives() {
	for ( Q_ArchiveHandle n = g_OpenArchives.GetHeadNode(); n != nullptr; n = n->next ) {
		delete static_cast<Q_ArchiveRef *>( n->data );
	}
	g_OpenArchives.RemoveAll();
	g_ArchivesClosed = true;
}

/*
The archive behind a handle; null for null.
*/
Q_Archive *GetArchiveFromHandle( Q_ArchiveHandle handle ) {
	return handle != nullptr ? handle->data : nullptr;
}

/*
The reference count of a live handle, else 0.
*/
uint32_t GetArchiveReferences( Q_ArchiveHandle handle ) {
	Q_Archive *a = LiveArchive( handle );
	return a != nullptr ? static_cast<Q_ArchiveRef *>( a )->references : 0;
}
