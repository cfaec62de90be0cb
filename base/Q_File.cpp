/*
 * Reads disk files, archive entries and memory blocks through one object, and writes disk files.
 * Each open call first closes what the object held, then sets the kind, and the later calls branch
 * on that kind to pick the Windows API, the installed archive table or the block. A failed open
 * leaves the object closed. New files are written under an aside name, which Close renames over
 * the target and Discard deletes. The whole-file helpers build on short-lived Q_File objects, and
 * the directory helpers on Scan, which the tree removal re-enters from its own callback.
 */
#include "base/Q_File.h"

#include "platform/win/WinFiles.h"

#include <cstring>

namespace {

// One table shared by every Q_File. Only the pointer is kept, so the table must outlive its use.
// Entries still open when it is set to null fail every later read, seek, tell and size query, and
// closing them only resets the object.
const Q_ArchiveFileOps *s_ArchiveOps = nullptr;

win::HANDLE AsHandle( void *handle ) {
	return static_cast<win::HANDLE>( handle );
}

// Suppresses the system's file-error boxes for the lifetime of the object.
struct ErrorModeScope {
	// The mode found on entry, put back by the destructor, so every early return of a function
	// holding a scope restores it.
	unsigned int previous;
	ErrorModeScope() : previous( win::SetErrorMode( win::SEM_NOOPENFILEERRORBOX ) ) {}
	~ErrorModeScope() { win::SetErrorMode( previous ); }
};

// Splits a path into its directory part (without the final backslash, empty when there is none) and
// the name after it, a trailing backslash dropped first.
void SplitPath( const Q_String &path, Q_PathString &directory, Q_PathString &name ) {
	Q_PathString trimmed( path );
	trimmed.RemoveTrailingBackslash();
	// For "a\b\" the trimmed path is "a\b" and the slash is at 1, which gives directory "a" and
	// name "b". For "\b" the slash is at 0, so the directory comes out empty although the path had
	// one.
	int slash = trimmed.FindCharReverse( u'\\' );
	directory.Clear();
	name.Assign( trimmed );
	if ( slash >= 0 ) {
		directory.Assign( trimmed );
		directory.Delete( static_cast<unsigned int>( slash ), directory.GetLength() );
		name.Delete( 0, static_cast<unsigned int>( slash ) + 1 );
	}
}

// The hidden file beside `path` that a new file is written to before it takes the old one's place
// (".name.tmp", the name cut when the whole would not fit a path); false when even a one-character name
// would not fit.
bool MakeAsideName( const Q_String &path, Q_PathString &aside ) {
	const unsigned int longest = 260;
	Q_PathString	   directory, name;
	SplitPath( path, directory, name );
	if ( name.IsEmpty() ) {
		return false;
	}
	// SplitPath gives an empty directory both for "name" and for "\name"; the first character
	// tells them apart, so the aside file of a root path stays in the root.
	bool		 hasDirectory = !directory.IsEmpty() || path[0] == u'\\';
	unsigned int prefix = hasDirectory ? directory.GetLength() + 1 : 0;
	// The terms are the directory with its backslash, the leading dot, one character of the name
	// and the four of ".tmp".
	if ( prefix + 1 + 1 + 4 > longest ) {
		return false;
	}
	// Five units go to the dot and ".tmp". With a directory of 10 units the prefix is 11 and keep
	// is 244, and 11 + 1 + 244 + 4 gives exactly 260.
	unsigned int keep = longest - prefix - 5;
	if ( name.GetLength() > keep ) {
		name.Delete( keep, name.GetLength() );
	}
	aside.Clear();
	if ( hasDirectory ) {
		aside.Assign( directory );
		aside.AppendWide( u"\\" );
	}
	aside.AppendWide( u"." );
	aside.Append( name );
	aside.AppendWide( u".tmp" );
	// An aside name equal to the path itself is refused, since writing to it would overwrite the
	// very file it is meant to spare.
	return aside.Compare( path, false ) != 0;
}

// The longest path the files layer accepts: what a Q_PathString holds.
const unsigned int kMaxPath = 260;

// Out := the path made absolute; false when it does not fit a path (it is never used cut).
bool MakeAbsoluteFits( const Q_String &path, Q_PathString &out ) {
	if ( path.GetLength() > kMaxPath ) {
		return false;
	}
	out.Assign( path );
	if ( path.IsAbsolutePath() ) {
		return true;
	}
	Q_PathString directory;
	directory.AssignCurrentDirectory( true );
	// The lengths are added before the insert, because afterwards a path that was cut could no
	// longer be told from one that fits.
	if ( directory.GetLength() + path.GetLength() > kMaxPath ) {
		return false;
	}
	out.Insert( 0, directory );
	return true;
}

// The result of creating the directories is not passed on; the open or copy that follows fails if
// the folder is still missing.
void CreateDirectoryOf( const Q_String &path ) {
	Q_PathString directory, name;
	SplitPath( path, directory, name );
	if ( !directory.IsEmpty() ) {
		CreateDirectories( directory );
	}
}

} // namespace

/*
========================
Q_File
========================
*/

Q_File::Q_File()
	: kind( CLOSED ), writing( false ), writeFailed( false ), handle( nullptr ), entryOrSize( 0 ), position( 0 ),
	  ownsMemory( false ) {}

// Destruction goes through Close, so a file still being written aside is put in place here if its
// writes succeeded, and the result is lost. Call Discard first to abandon it, or Close to learn
// whether the rename worked.
Q_File::~Q_File() {
	Close();
}

void Q_File::SetArchiveOps( const Q_ArchiveFileOps *ops ) {
	s_ArchiveOps = ops;
}

bool Q_File::OpenDisk( const Q_String &path, bool shareWrite ) {
	Close();
	// The name is set before the checks, so GetName still gives the path of a failed open.
	name.Assign( path );
	if ( path.IsEmpty() || path.GetLength() > kMaxPath ) {
		return false;
	}
	ErrorModeScope scope;
	win::DWORD	   share = win::FILE_SHARE_READ | ( shareWrite ? win::FILE_SHARE_WRITE : 0 );
	win::HANDLE	   h = win::CreateFileA( path.GetNarrow(), win::GENERIC_READ, share, win::OPEN_EXISTING,
										 win::FILE_ATTRIBUTE_NORMAL );
	if ( h == win::INVALID_HANDLE_VALUE ) {
		return false;
	}
	// The kind is set only once the handle is valid; until then the object counts as closed and
	// Close has nothing to release.
	kind = DISK;
	handle = h;
	return true;
}

bool Q_File::OpenRead( const Q_String &path ) {
	return OpenDisk( path, false );
}

bool Q_File::OpenReadShared( const Q_String &path ) {
	return OpenDisk( path, true );
}

bool Q_File::OpenReadFrom( const Q_String &path, Q_ArchiveHandle archive ) {
	if ( archive == nullptr ) {
		return OpenRead( path );
	}
	Close();
	name.Assign( path );
	Q_ArchiveOpenEntry *entry = nullptr;
	if ( s_ArchiveOps == nullptr || !s_ArchiveOps->OpenFile( archive, path, &entry ) ) {
		return false;
	}
	kind = ARCHIVE_ENTRY;
	handle = archive;
	// The entry record is kept as an integer in the field that holds the block size for memory, so
	// it must be cast back only while the kind is ARCHIVE_ENTRY.
	entryOrSize = reinterpret_cast<uintptr_t>( entry );
	return true;
}

bool Q_File::OpenArchiveEntry( unsigned int number, Q_ArchiveHandle archive ) {
	Close();
	if ( archive == nullptr || s_ArchiveOps == nullptr ) {
		return false;
	}
	Q_PathString		fullPath;
	Q_ArchiveOpenEntry *entry = nullptr;
	if ( !s_ArchiveOps->OpenEntry( archive, number, &entry, fullPath ) ) {
		return false;
	}
	// Unlike the opens by path, this one changes the name only on success, because the path is
	// known only once the archive has found the entry.
	name.Assign( fullPath );
	kind = ARCHIVE_ENTRY;
	handle = archive;
	entryOrSize = reinterpret_cast<uintptr_t>( entry );
	return true;
}

/*
A new file is written aside and takes the old one's place on a successful Close. Only a path whose
folder leaves no room for an aside name is written in place, deleting the old file first.
*/
bool Q_File::OpenForWriting( const Q_String &path, bool writeThrough, bool shareRead, bool update ) {
	Close();
	name.Assign( path );
	if ( path.IsEmpty() || path.GetLength() > kMaxPath ) {
		return false;
	}
	// Creating a file does not create its folders, so they have to exist before CreateFileA runs.
	CreateDirectoryOf( path );
	// The target starts as the path itself and stays so for an update, or when no aside name can
	// be made.
	Q_PathString target( path );
	// OPEN_ALWAYS keeps the contents of an existing file and creates a missing one, as an update
	// needs; CREATE_ALWAYS empties what is there, such as an aside file left by an interrupted
	// write.
	win::DWORD	 creation = win::OPEN_ALWAYS;
	if ( !update ) {
		creation = win::CREATE_ALWAYS;
		if ( MakeAsideName( path, target ) ) {
			asideName.Assign( target );
		} else {
			// RemoveFile also clears a read-only attribute, which would make CREATE_ALWAYS fail on
			// the old file.
			RemoveFile( path );
		}
	}
	ErrorModeScope scope;
	win::DWORD	   flags = win::FILE_ATTRIBUTE_NORMAL | ( writeThrough ? win::FILE_FLAG_WRITE_THROUGH : 0 );
	win::HANDLE	   h = win::CreateFileA( target.GetNarrow(), win::GENERIC_WRITE, shareRead ? win::FILE_SHARE_READ : 0,
										 creation, flags );
	if ( h == win::INVALID_HANDLE_VALUE ) {
		// A name left here would outlive the failed open, and the Close of a later disk opening
		// would try to rename that aside file.
		asideName.Clear();
		return false;
	}
	kind = DISK;
	writing = true;
	writeFailed = false;
	handle = h;
	return true;
}

bool Q_File::OpenWrite( const Q_String &path, bool writeThrough, bool shareRead ) {
	return OpenForWriting( path, writeThrough, shareRead, false );
}

bool Q_File::OpenForUpdate( const Q_String &path, bool writeThrough, bool shareRead ) {
	return OpenForWriting( path, writeThrough, shareRead, true );
}

bool Q_File::OpenMemory( const void *block, unsigned int size, bool ownsBlock ) {
	Close();
	name.Clear();
	// An empty block may be null. The refused case has a null pointer, so there is nothing to free
	// even when ownership was offered.
	if ( block == nullptr && size != 0 ) {
		return false;
	}
	kind = MEMORY;
	// Dropping const is only for storage in the shared field; Write refuses the MEMORY kind, so
	// the block is not changed through this object.
	handle = const_cast<void *>( block );
	entryOrSize = size;
	position = 0;
	ownsMemory = ownsBlock;
	return true;
}

bool Q_File::Read( void *buffer, unsigned int elementSize, unsigned int count ) {
	// The product is taken in 64 bits: 65536 elements of 65536 bytes would wrap to 0 in 32 bits
	// and pass for an empty read.
	uint64_t bytes64 = static_cast<uint64_t>( elementSize ) * count;
	if ( bytes64 == 0 ) {
		return kind != CLOSED;
	}
	if ( buffer == nullptr || bytes64 > 0xFFFFFFFFu ) {
		return false;
	}
	unsigned int bytes = static_cast<unsigned int>( bytes64 );
	switch ( kind ) {
		case DISK: {
			ErrorModeScope scope;
			win::DWORD	   read = 0;
			// ReadFile also succeeds at the end of the file with fewer bytes, so the count must be
			// compared. After such a short read the buffer is partly filled and the file position
			// has moved.
			return win::ReadFile( AsHandle( handle ), buffer, bytes, &read ) && read == bytes;
		}
		case ARCHIVE_ENTRY:
			return s_ArchiveOps != nullptr &&
				   s_ArchiveOps->ReadEntry( static_cast<Q_ArchiveHandle>( handle ),
											reinterpret_cast<Q_ArchiveOpenEntry *>( entryOrSize ), buffer, bytes );
		case MEMORY:
			// The position never exceeds the size, so the subtraction cannot wrap. With size 100
			// and position 90, a read of 20 fails against the 10 left, and neither buffer nor
			// position changes.
			if ( bytes > entryOrSize - position ) {
				return false;
			}
			memcpy( buffer, static_cast<const uint8_t *>( handle ) + position, bytes );
			position += bytes;
			return true;
		default:
			return false;
	}
}

bool Q_File::Write( const void *buffer, unsigned int elementSize, unsigned int count, bool flush ) {
	if ( kind != DISK && !writing ) {
		return false;
	}
	uint64_t bytes64 = static_cast<uint64_t>( elementSize ) * count;
	if ( bytes64 == 0 ) {
		return true;
	}
	if ( buffer == nullptr || bytes64 > 0xFFFFFFFFu ) {
		// The flag stays set until the file is closed or discarded, so one refused or failed write
		// keeps the aside file from replacing the old one, even if later writes succeed.
		writeFailed = true;
		return false;
	}
	ErrorModeScope scope;
	win::DWORD	   written = 0;
	if ( !win::WriteFile( AsHandle( handle ), buffer, static_cast<win::DWORD>( bytes64 ), &written ) || written != bytes64 ) {
		writeFailed = true;
		return false;
	}
	// A failed flush counts as a failed write although WriteFile took all the bytes, since the
	// data may not have reached the disk.
	if ( flush && !win::FlushFileBuffers( AsHandle( handle ) ) ) {
		writeFailed = true;
		return false;
	}
	return true;
}

bool Q_File::WriteNoFlush( const void *buffer, unsigned int elementSize, unsigned int count ) {
	return Write( buffer, elementSize, count, false );
}

bool Q_File::Tell( uint64_t *out ) const {
	if ( out == nullptr ) {
		return false;
	}
	switch ( kind ) {
		case DISK: {
			int64_t p = 0;
			// Moving by 0 from the current position changes nothing and reports where the file
			// stands.
			if ( !win::SetFilePointerEx( AsHandle( handle ), 0, &p, win::FILE_CURRENT ) ) {
				return false;
			}
			*out = static_cast<uint64_t>( p );
			return true;
		}
		case ARCHIVE_ENTRY:
			if ( s_ArchiveOps == nullptr ) {
				return false;
			}
			*out = s_ArchiveOps->TellEntry( static_cast<Q_ArchiveHandle>( handle ),
											reinterpret_cast<Q_ArchiveOpenEntry *>( entryOrSize ) );
			return true;
		case MEMORY:
			*out = position;
			return true;
		default:
			return false;
	}
}

bool Q_File::Seek( uint64_t target ) {
	// The disk call takes a signed 64-bit position, so larger targets would turn negative in the
	// cast.
	if ( kind == CLOSED || target > 0x7FFFFFFFFFFFFFFFull ) {
		return false;
	}
	switch ( kind ) {
		case DISK: {
			// Windows itself allows a position past the end, so the limit for reading has to be
			// checked here. A file being written may go past it, and the next write then extends
			// the file.
			if ( !writing ) {
				uint64_t size;
				if ( !GetSize64( &size ) || target > size ) {
					return false;
				}
			}
			int64_t p = 0;
			return win::SetFilePointerEx( AsHandle( handle ), static_cast<int64_t>( target ), &p, win::FILE_BEGIN ) &&
				   static_cast<uint64_t>( p ) == target;
		}
		case ARCHIVE_ENTRY:
			// Archive positions are 32 bits wide; a larger target is refused rather than cut to a
			// wrong position.
			return target < 0x100000000ull && s_ArchiveOps != nullptr &&
				   s_ArchiveOps->SeekEntry( static_cast<Q_ArchiveHandle>( handle ),
											reinterpret_cast<Q_ArchiveOpenEntry *>( entryOrSize ),
											static_cast<unsigned int>( target ) );
		case MEMORY:
			// The end itself is a valid position, from which only an empty read succeeds. The cast
			// below loses nothing, because the size came from an unsigned int.
			if ( target > entryOrSize ) {
				return false;
			}
			position = static_cast<uint32_t>( target );
			return true;
		default:
			return false;
	}
}

bool Q_File::Skip( int64_t offset ) {
	uint64_t now;
	if ( !Tell( &now ) ) {
		return false;
	}
	// Moving back beyond the start is refused here, before the unsigned sum could wrap to a huge
	// target.
	if ( offset < 0 && static_cast<uint64_t>( -offset ) > now ) {
		return false;
	}
	// A negative offset relies on unsigned wrap-around: at 100 an offset of −30 gives 70. Seek
	// then applies the upper limits of the kind.
	return Seek( now + static_cast<uint64_t>( offset ) );
}

bool Q_File::GetSize64( uint64_t *out ) const {
	if ( out == nullptr ) {
		return false;
	}
	switch ( kind ) {
		case DISK: {
			int64_t size = 0;
			if ( !win::GetFileSizeEx( AsHandle( handle ), &size ) ) {
				return false;
			}
			*out = static_cast<uint64_t>( size );
			return true;
		}
		case ARCHIVE_ENTRY:
			if ( s_ArchiveOps == nullptr ) {
				return false;
			}
			*out = s_ArchiveOps->GetEntrySize( static_cast<Q_ArchiveHandle>( handle ),
											   reinterpret_cast<Q_ArchiveOpenEntry *>( entryOrSize ) );
			return true;
		case MEMORY:
			*out = entryOrSize;
			return true;
		default:
			return false;
	}
}

bool Q_File::GetSize( uint32_t *out ) const {
	uint64_t size;
	if ( out == nullptr || !GetSize64( &size ) || size > 0xFFFFFFFFull ) {
		return false;
	}
	*out = static_cast<uint32_t>( size );
	return true;
}

/*
Ends a write that must not take effect: the old file keeps its place.
*/
void Q_File::Discard() {
	if ( kind != DISK || !writing ) {
		Close();
		return;
	}
	// The handle must be closed before the delete, because the file was opened without delete
	// sharing and Windows refuses to delete it while it is open.
	win::CloseHandle( AsHandle( handle ) );
	if ( !asideName.IsEmpty() ) {
		win::DeleteFileA( asideName.GetNarrow() );
	}
	kind = CLOSED;
	writing = false;
	writeFailed = false;
	asideName.Clear();
	handle = nullptr;
	entryOrSize = 0;
	position = 0;
	ownsMemory = false;
}

/*
Closes the file. A file written aside replaces the old one only when every write succeeded.
*/
bool Q_File::Close() {
	bool ok = false;
	switch ( kind ) {
		case DISK:
			// Closing comes before the rename for the same reason as in Discard: an open handle
			// without delete sharing blocks it.
			ok = win::CloseHandle( AsHandle( handle ) );
			if ( !asideName.IsEmpty() ) {
				if ( ok && !writeFailed ) {
					// MoveFileExA does not replace a read-only file, so the attributes of the old
					// one are reset first. When there is no old file this call fails, which does
					// not matter.
					win::SetFileAttributesA( name.GetNarrow(), win::FILE_ATTRIBUTE_NORMAL );
					ok = win::MoveFileExA( asideName.GetNarrow(), name.GetNarrow(), win::MOVEFILE_REPLACE_EXISTING );
				} else {
					ok = false;
				}
				if ( !ok ) {
					// Whether a write, the close or the rename failed, the aside file is removed
					// and the old file remains.
					win::DeleteFileA( asideName.GetNarrow() );
				}
			}
			break;
		case ARCHIVE_ENTRY:
			ok = s_ArchiveOps != nullptr &&
				 s_ArchiveOps->CloseEntry( static_cast<Q_ArchiveHandle>( handle ),
										   reinterpret_cast<Q_ArchiveOpenEntry *>( entryOrSize ) );
			break;
		case MEMORY:
			if ( ownsMemory ) {
				delete[] static_cast<uint8_t *>( handle );
			}
			ok = true;
			break;
		default:
			return false;
	}
	// Everything but the name is reset even when closing failed, so the object can be opened again
	// and a second Close returns false without touching the old handle.
	kind = CLOSED;
	writing = false;
	writeFailed = false;
	asideName.Clear();
	handle = nullptr;
	entryOrSize = 0;
	position = 0;
	ownsMemory = false;
	return ok;
}

bool Q_File::GetName( Q_String &out ) const {
	// The name is copied out for a closed file too; the result tells only whether the file is
	// open.
	out.Assign( name );
	return kind != CLOSED;
}

// The handle still belongs to the Q_File, which closes it; it must not be closed by the caller or
// used after Close.
void *Q_File::GetHandle() const {
	return kind == DISK ? handle : nullptr;
}

/*
========================
Whole files
========================
*/

bool FileExists( const Q_String &path ) {
	// Existence means that the file can be opened for reading and its size read. A directory does
	// not count, nor does a file another opener holds without sharing reads.
	uint64_t size;
	return GetFileSize64( path, &size );
}

bool GetFileSize64( const Q_String &path, uint64_t *size ) {
	Q_File file;
	return file.OpenReadShared( path ) && file.GetSize64( size );
}

bool GetFileSize32( const Q_String &path, uint32_t *size ) {
	Q_File file;
	return file.OpenReadShared( path ) && file.GetSize( size );
}

bool GetFileSizeFrom( const Q_String &path, uint64_t *size, Q_ArchiveHandle archive ) {
	Q_File file;
	return file.OpenReadFrom( path, archive ) && file.GetSize64( size );
}

bool GetFileSize32From( const Q_String &path, uint32_t *size, Q_ArchiveHandle archive ) {
	Q_File file;
	return file.OpenReadFrom( path, archive ) && file.GetSize( size );
}

// The size is checked against the capacity before the read, so the buffer stays untouched when the
// file does not fit. An empty file gives 0, the same as a failure.
static unsigned int ReadOpened( Q_File &file, void *buffer, unsigned int capacity ) {
	uint32_t size;
	if ( !file.GetSize( &size ) || size == 0 || size > capacity || !file.Read( buffer, 1, size ) ) {
		return 0;
	}
	return size;
}

unsigned int ReadWholeFile( const Q_String &path, void *buffer, unsigned int capacity ) {
	Q_File file;
	return file.OpenRead( path ) ? ReadOpened( file, buffer, capacity ) : 0;
}

unsigned int ReadWholeFileFrom( const Q_String &path, void *buffer, unsigned int capacity, Q_ArchiveHandle archive ) {
	Q_File file;
	return file.OpenReadFrom( path, archive ) ? ReadOpened( file, buffer, capacity ) : 0;
}

bool RemoveFile( const Q_String &path ) {
	if ( path.IsEmpty() ) {
		return false;
	}
	// DeleteFileA refuses read-only files, so the attributes are reset first. If the delete then
	// fails, the file keeps the normal attributes.
	win::SetFileAttributesA( path.GetNarrow(), win::FILE_ATTRIBUTE_NORMAL );
	return win::DeleteFileA( path.GetNarrow() );
}

/*
Copies to a hidden file beside the destination, then renames it over the destination, so a failed
copy leaves an existing destination as it was.
*/
bool CopyFileTo( const Q_String &source, const Q_String &destination ) {
	if ( source.IsEmpty() || destination.IsEmpty() ) {
		return false;
	}
	CreateDirectoryOf( destination );
	Q_PathString aside;
	if ( !MakeAsideName( destination, aside ) ) {
		// With no room for an aside name the copy goes straight onto the destination; false allows
		// it to overwrite an existing file.
		return win::CopyFileA( source.GetNarrow(), destination.GetNarrow(), false );
	}
	if ( !win::CopyFileA( source.GetNarrow(), aside.GetNarrow(), false ) ) {
		// A copy that failed partway may have left a partial aside file.
		win::DeleteFileA( aside.GetNarrow() );
		return false;
	}
	win::SetFileAttributesA( destination.GetNarrow(), win::FILE_ATTRIBUTE_NORMAL );
	if ( !win::MoveFileExA( aside.GetNarrow(), destination.GetNarrow(), win::MOVEFILE_REPLACE_EXISTING ) ) {
		win::DeleteFileA( aside.GetNarrow() );
		return false;
	}
	return true;
}

bool CanCreateFile( const Q_String &path ) {
	Q_PathString absolute;
	if ( !MakeAbsoluteFits( path, absolute ) ) {
		return false;
	}
	// This return keeps a file found here away from the create and delete below.
	if ( FileExists( absolute ) ) {
		return true;
	}
	Q_File file;
	// The probe is a full OpenWrite and Close, so it tests the final rename too. Directories it
	// had to create are not removed again.
	if ( !file.OpenWrite( absolute ) ) {
		return false;
	}
	bool created = file.Close();
	RemoveFile( absolute );
	return created;
}

bool SetWorkingDirectory( const Q_String &path ) {
	return !path.IsEmpty() && win::SetCurrentDirectoryA( path.GetNarrow() );
}

bool IsDirectory( const Q_String &path ) {
	Q_PathString absolute;
	if ( !MakeAbsoluteFits( path, absolute ) ) {
		return false;
	}
	win::DWORD attributes = win::GetFileAttributesA( absolute.GetNarrow() );
	// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
	// out first or a missing path would pass for a directory.
	return attributes != win::INVALID_FILE_ATTRIBUTES && ( attributes & win::FILE_ATTRIBUTE_DIRECTORY ) != 0;
}

/*
========================
Directories
========================
*/

bool CreateDirectories( const Q_String &path ) {
	if ( path.GetLength() > kMaxPath ) {
		return false;
	}
	if ( IsDirectory( path ) ) {
		return true;
	}
	Q_PathString trimmed( path );
	trimmed.RemoveTrailingBackslash();
	// Starting at 1 skips a leading backslash, which would give an empty part. For "a\b\c" the
	// loop creates "a" and "a\b", and the call after it creates the whole path.
	for ( unsigned int i = 1; i < trimmed.GetLength(); i++ ) {
		if ( trimmed[i] == u'\\' ) {
			Q_PathString part( trimmed );
			part.Delete( i, part.GetLength() );
			// The result is ignored because the call fails for each part that already exists; the
			// IsDirectory test at the end decides. The current directory serves as the template
			// for the new one.
			win::CreateDirectoryExA( ".", part.GetNarrow(), nullptr );
		}
	}
	win::CreateDirectoryExA( ".", trimmed.GetNarrow(), nullptr );
	return IsDirectory( path );
}

// Makes two passes: the first reports what matches the pattern, the second looks for
// subdirectories to enter. The directory is taken by value, so each level of the recursion extends
// its own copy.
static void Scan( const Q_String &pattern, Q_PathString directory, Q_ScanCallback callback, void *user,
				  unsigned int flags ) {
	if ( !directory.IsEmpty() ) {
		directory.EnsureTrailingBackslash();
	}
	Q_PathString search( directory );
	search.Append( pattern );
	win::WIN32_FIND_DATAA data;
	win::HANDLE			  h = win::FindFirstFileA( search.GetNarrow(), &data );
	if ( h != win::INVALID_HANDLE_VALUE ) {
		do {
			// This also drops "." and "..", which would lead a recursive scan or a tree removal
			// back into the same directory or its parent. In this loop, continue still runs the
			// FindNextFileA condition, so the scan moves on.
			if ( data.cFileName[0] == '.' ) {
				continue;
			}
			bool isDirectory = ( data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY ) != 0;
			if ( ( isDirectory && ( flags & SCAN_DIRECTORIES ) ) || ( !isDirectory && ( flags & SCAN_FILES ) ) ) {
				Q_PathString full( directory ), entry;
				entry.AssignNarrow( data.cFileName );
				full.Append( entry );
				// A path that does not fit is never handed out cut: it would name another entry.
				if ( full.GetLength() == directory.GetLength() + entry.GetLength() ) {
					callback( full, user, isDirectory );
				}
			}
		} while ( win::FindNextFileA( h, &data ) );
		win::FindClose( h );
	}
	if ( !( flags & SCAN_RECURSE ) ) {
		return;
	}
	// Subdirectories need a search of their own with "*", since a pattern such as "*.txt" would
	// not match their names.
	search.Assign( directory );
	search.AppendWide( u"*" );
	h = win::FindFirstFileA( search.GetNarrow(), &data );
	if ( h == win::INVALID_HANDLE_VALUE ) {
		return;
	}
	do {
		if ( data.cFileName[0] != '.' && ( data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY ) ) {
			Q_PathString sub( directory ), entry;
			entry.AssignNarrow( data.cFileName );
			sub.Append( entry );
			// Leaves room for a backslash and at least one more character: a path of 258 units is
			// entered, one of 259 is not. The second test rejects a path that was cut when the
			// name was appended.
			if ( sub.GetLength() + 1 < kMaxPath && sub.GetLength() == directory.GetLength() + entry.GetLength() ) {
				Scan( pattern, sub, callback, user, flags );
			}
		}
	} while ( win::FindNextFileA( h, &data ) );
	win::FindClose( h );
}

void ScanDirectory( const Q_String &pattern, Q_ScanCallback callback, void *user, unsigned int flags ) {
	// Without SCAN_FILES or SCAN_DIRECTORIES nothing could be reported, so the walk is skipped.
	if ( pattern.IsEmpty() || pattern.GetLength() > kMaxPath || callback == nullptr ||
		 !( flags & ( SCAN_FILES | SCAN_DIRECTORIES ) ) ) {
		return;
	}
	int			 slash = pattern.FindCharReverse( u'\\' );
	Q_PathString name( pattern ), directory;
	if ( slash >= 0 ) {
		name.Delete( 0, static_cast<unsigned int>( slash ) + 1 );
		directory.Assign( pattern );
		// The backslash is kept here, unlike in SplitPath: "data\*.txt" gives "data\" and "*.txt",
		// and "\*" keeps "\" as its directory instead of turning into a relative search.
		directory.Delete( static_cast<unsigned int>( slash ) + 1, directory.GetLength() );
	}
	// The input is a temporary copy because the function writes its output while still using the
	// input. An empty directory part becomes the current directory.
	if ( ( flags & SCAN_ABSOLUTE ) && !MakeAbsoluteFits( Q_PathString( directory ), directory ) ) {
		return;
	}
	Scan( name, directory, callback, user, flags );
}

void ScanCurrentDirectory( Q_ScanCallback callback, void *user, bool absolute ) {
	if ( callback == nullptr ) {
		return;
	}
	ScanDirectory( Q_PathString( u"*" ), callback, user, absolute ? ( SCAN_FILES | SCAN_ABSOLUTE ) : SCAN_FILES );
}

static void RemoveFileEntry( const Q_String &path, void *, bool ) {
	RemoveFile( path );
}

static void RemoveDirectoryEntry( const Q_String &path, void *, bool ) {
	// The search below adds two units, "\*". A directory too long for that is left in place, and
	// RemoveDirectoryTree then returns false.
	if ( path.GetLength() + 2 > kMaxPath ) {
		return;
	}
	Q_PathString all( path );
	all.AppendWide( u"\\*" );
	// The function is its own callback, so each subdirectory is emptied and removed before the
	// scan goes on. SCAN_RECURSE is not set, as this re-entry already does the descent.
	ScanDirectory( all, RemoveDirectoryEntry, nullptr, SCAN_DIRECTORIES | SCAN_ABSOLUTE );
	ScanDirectory( all, RemoveFileEntry, nullptr, SCAN_FILES | SCAN_ABSOLUTE );
	// RemoveDirectoryA takes only an empty directory, so it has to come after both scans.
	win::RemoveDirectoryA( path.GetNarrow() );
}

/*
Empties the tree depth first (in each directory its subdirectories, then its files, then the directory
itself). The process's current directory is left alone, so other threads' relative paths stay valid.
*/
bool RemoveDirectoryTree( const Q_String &path ) {
	Q_PathString absolute;
	if ( path.IsEmpty() || !MakeAbsoluteFits( path, absolute ) ) {
		return false;
	}
	absolute.RemoveTrailingBackslash();
	// No "\*" is added, so the scan finds the directory itself in its parent: a path ending in
	// "maps\old" looks for "old" inside "maps" and hands it to RemoveDirectoryEntry. The last part
	// acts as a search pattern, so a wildcard in it would select every matching entry.
	ScanDirectory( absolute, RemoveDirectoryEntry, nullptr, SCAN_DIRECTORIES | SCAN_ABSOLUTE );
	ScanDirectory( absolute, RemoveFileEntry, nullptr, SCAN_FILES | SCAN_ABSOLUTE );
	win::RemoveDirectoryA( absolute.GetNarrow() );
	// The results of the single deletions are not collected; anything that could not be removed
	// keeps the directory in place and shows up here.
	return !IsDirectory( absolute );
}

void ReleasePooledFile( void * /*record*/ ) {}

void ShutdownFilePool() {}
