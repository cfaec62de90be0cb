#pragma once
// Q_File: the one file object of the engine.
//
// The same object reads a disk file, an entry of a resource archive or a block of memory, so every
// reader of a data format is written once against Q_File. Writing goes to disk only. Paths are engine
// paths (Q_PathString.h); the platform layer maps them to host paths.
//
// A file opened by OpenWrite is written aside, to a hidden file in the same folder, and takes the
// place of the old file only when Close finds every write succeeded: a failed create, write or copy
// loses nothing. OpenForUpdate writes in place.
//
// Archive entries are served through Q_ArchiveFileOps, which the archive module installs; without it
// every archive open fails.

#include "base/Q_ListNode.h"
#include "base/Q_PathString.h"

#include <cstdint>

class Q_Archive;
struct Q_ArchiveOpenEntry;

// An open archive: the node of the list of open archives.
typedef Q_ListNode<Q_Archive *> *Q_ArchiveHandle;

// The archive operations a Q_File of kind ARCHIVE_ENTRY calls (each answers false or 0 on failure).
struct Q_ArchiveFileOps {
	// Opens the named file (override directory first, then the archive).
	bool ( *OpenFile )( Q_ArchiveHandle archive, const Q_String &path, Q_ArchiveOpenEntry **entry );
	// Opens the entry of this number; `fullPath` receives the entry's full path.
	bool ( *OpenEntry )( Q_ArchiveHandle archive, unsigned int number, Q_ArchiveOpenEntry **entry, Q_String &fullPath );
	// Reads exactly `bytes` bytes; false and nothing copied when fewer remain.
	bool ( *ReadEntry )( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry, void *buffer, unsigned int bytes );
	// Moves to a position at or below the entry's size.
	bool ( *SeekEntry )( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry, unsigned int position );
	unsigned int ( *TellEntry )( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry );
	unsigned int ( *GetEntrySize )( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry );
	// Gives the entry back to its archive.
	bool ( *CloseEntry )( Q_ArchiveHandle archive, Q_ArchiveOpenEntry *entry );
};

class Q_File {
public:
	enum Kind : uint32_t {
		CLOSED = 0,
		DISK = 1,
		ARCHIVE_ENTRY = 2,
		MEMORY = 3
	};

	Q_File();
	~Q_File();
	Q_File( const Q_File & ) = delete;
	Q_File &operator=( const Q_File & ) = delete;

	// Opens an existing disk file for reading; fails for a directory.
	bool OpenRead( const Q_String &path );
	// The same, letting others write the file too.
	bool OpenReadShared( const Q_String &path );
	// With an archive: the archive's file of that name (no fallback); without: OpenRead.
	bool OpenReadFrom( const Q_String &path, Q_ArchiveHandle archive );
	// The archive's entry of that number; the name becomes the entry's full path.
	bool OpenArchiveEntry( unsigned int number, Q_ArchiveHandle archive );
	// A new disk file, written aside and put in place by Close; missing directories are created.
	bool OpenWrite( const Q_String &path, bool writeThrough = false, bool shareRead = false );
	// A disk file written in place, its contents kept, the position at the start.
	bool OpenForUpdate( const Q_String &path, bool writeThrough = false, bool shareRead = false );
	// Serves a block of memory; an owned block (from new uint8_t[]) is freed on close.
	bool OpenMemory( const void *block, unsigned int size, bool ownsBlock );

	// True only when all size × count bytes arrive (0 bytes: true).
	bool Read( void *buffer, unsigned int elementSize, unsigned int count );
	// Disk only; true only when all bytes were written (and flushed when asked).
	bool Write( const void *buffer, unsigned int elementSize, unsigned int count, bool flush );
	bool WriteNoFlush( const void *buffer, unsigned int elementSize, unsigned int count );

	bool Tell( uint64_t *position ) const;
	// Absolute; a file opened for reading may not pass its end, one opened for writing may.
	bool Seek( uint64_t position );
	bool Skip( int64_t offset );
	bool GetSize64( uint64_t *size ) const;
	// False for 4 GB or more.
	bool GetSize( uint32_t *size ) const;

	// Closes any kind (the name stays); false for a closed file or when the close or the final rename failed.
	bool  Close();
	// Closes a file opened for writing without putting it in place: the aside file is removed and the
	// old file stays as it was. A file written in place stays as far as it was written; any other kind
	// just closes.
	void  Discard();
	bool  IsOpen() const { return kind != CLOSED; }
	bool  IsOnDisk() const { return kind == DISK || writing; }
	Kind  GetKind() const { return kind; }
	bool  GetName( Q_String &out ) const;
	// The host handle of a disk file, null for every other kind.
	void *GetHandle() const;

	// Installs the archive operations (null removes them).
	static void SetArchiveOps( const Q_ArchiveFileOps *ops );

private:
	bool OpenDisk( const Q_String &path, bool shareWrite );
	bool OpenForWriting( const Q_String &path, bool writeThrough, bool shareRead, bool update );

	Kind		 kind;
	bool		 writing;
	bool		 writeFailed; // a write of this opening failed: Close keeps the old file
	Q_PathString name;
	Q_PathString asideName;	  // the file written aside by OpenWrite, empty otherwise
	void		*handle;	  // disk handle, archive handle or memory block
	uintptr_t	 entryOrSize; // archive open-entry record or block size
	uint32_t	 position;	  // memory block read position
	bool		 ownsMemory;
};

// Callback of ScanDirectory: the full path, the user pointer and whether the path is a directory.
typedef void ( *Q_ScanCallback )( const Q_String &path, void *user, bool isDirectory );

enum : unsigned int {
	SCAN_RECURSE = 1,	  // descend into subdirectories
	SCAN_ABSOLUTE = 2,	  // make the directory part absolute first
	SCAN_FILES = 4,		  // report files
	SCAN_DIRECTORIES = 8, // report directories
};

bool		 FileExists( const Q_String &path );
bool		 GetFileSize64( const Q_String &path, uint64_t *size );
bool		 GetFileSize32( const Q_String &path, uint32_t *size );
bool		 GetFileSizeFrom( const Q_String &path, uint64_t *size, Q_ArchiveHandle archive );
bool		 GetFileSize32From( const Q_String &path, uint32_t *size, Q_ArchiveHandle archive );
// Reads a whole file that is not empty and fits `capacity`; returns its size, else 0.
unsigned int ReadWholeFile( const Q_String &path, void *buffer, unsigned int capacity );
unsigned int ReadWholeFileFrom( const Q_String &path, void *buffer, unsigned int capacity, Q_ArchiveHandle archive );
// Deletes a file, read-only files too.
bool		 RemoveFile( const Q_String &path );
// Copies a file aside of the destination, then renames it over; missing directories are created.
bool		 CopyFileTo( const Q_String &source, const Q_String &destination );
// True when the file exists or could be created (it is deleted again).
bool		 CanCreateFile( const Q_String &path );
bool		 SetWorkingDirectory( const Q_String &path );
bool		 IsDirectory( const Q_String &path );
// Creates every missing directory along the path; true when the path is then a directory.
bool		 CreateDirectories( const Q_String &path );
// Reports the matches of "dir\pattern" (names starting with a dot are skipped); flags SCAN_*.
void		 ScanDirectory( const Q_String &pattern, Q_ScanCallback callback, void *user, unsigned int flags );
void		 ScanCurrentDirectory( Q_ScanCallback callback, void *user, bool absolute );
// Deletes a directory with everything in it; true when the path no longer names a directory.
bool		 RemoveDirectoryTree( const Q_String &path );
void		 ReleasePooledFile( void *record );
void		 ShutdownFilePool();
