#pragma once
// The process-wide list of open archives.
//
// Archives are opened once and shared by reference count; the handle of an open archive is its node
// in the list (Q_ArchiveHandle, Q_File.h), which Q_File::OpenReadFrom and Q_File::OpenArchiveEntry
// take. CloseAllArchives, an exit handler, destroys every archive; CloseArchive does nothing after it
// until the next OpenArchive starts the list again. Opening an archive installs the archive operations
// of Q_File. Handles and entry records that outlived their archive are recognised and refused.

#include "base/Q_Archive.h"
#include "base/Q_List.h"

// An open archive and its reference count.
class Q_ArchiveRef : public Q_Archive {
public:
	uint32_t references = 0;
};

// The open archive of this absolute path (exact comparison) with one more reference, else a newly
// opened one with count 1; null when it cannot be opened.
Q_ArchiveHandle OpenArchive( const Q_String &path, bool flat );

// One reference less; at 0 the archive is closed (with every entry still open) and destroyed.
void CloseArchive( Q_ArchiveHandle handle );

// Destroys every archive of the list, frees its nodes and sets the closed flag.
void CloseAllArchives();

// The archive behind a handle; null for null.
Q_Archive *GetArchiveFromHandle( Q_ArchiveHandle handle );

// The reference count of an open archive; 0 for a handle that is not in the list.
uint32_t GetArchiveReferences( Q_ArchiveHandle handle );

// Whether the handle is a node of the list of open archives (compares addresses only).
bool IsOpenArchiveHandle( Q_ArchiveHandle handle );
