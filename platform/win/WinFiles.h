#pragma once
// Win32-shaped files and directories over the host file system.
//
// Paths are engine paths: code page 1252 text with backslashes, absolute when they start with a
// backslash or with a drive letter, a colon and a backslash (the drive names the host root), otherwise
// relative to the current directory. MapToHostPath is the one place that turns them into host paths:
// backslashes become slashes, the text becomes UTF-8, and each component names the host entry that
// matches it exactly or else, ignoring the case of ASCII letters, the first in name order that does.

#include "platform/win/WinTime.h"

namespace win {

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;

inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

inline constexpr DWORD SEM_NOOPENFILEERRORBOX = 0x8000;

inline constexpr int MAX_PATH = 260;

struct WIN32_FIND_DATAA {
	DWORD	 dwFileAttributes;
	FILETIME ftLastWriteTime;
	uint64_t nFileSize;
	char	 cFileName[MAX_PATH];
};

// Writes the host path of an engine path into `out` (UTF-8, terminated); false when it does not fit.
bool MapToHostPath( const char *path, char *out, int capacity );

// Opens or creates a file; INVALID_HANDLE_VALUE on failure, also for a path that names a directory.
HANDLE CreateFileA( const char *path, DWORD access, DWORD shareMode, DWORD creation, DWORD flagsAndAttributes );
// Reads up to `count` bytes; `read` receives how many arrived (0 at the end of the file).
bool   ReadFile( HANDLE file, void *buffer, DWORD count, DWORD *read );
// Writes `count` bytes; `written` receives how many were written.
bool   WriteFile( HANDLE file, const void *buffer, DWORD count, DWORD *written );
// Moves the file pointer; `newPosition` (may be null) receives the new position.
bool   SetFilePointerEx( HANDLE file, int64_t distance, int64_t *newPosition, DWORD method );
// The size of an open file.
bool   GetFileSizeEx( HANDLE file, int64_t *size );
// Pushes written data to the storage device.
bool   FlushFileBuffers( HANDLE file );
// The time of last write of an open file (creation and access may be null and are not filled).
bool   GetFileTime( HANDLE file, FILETIME *creation, FILETIME *access, FILETIME *lastWrite );

// Deletes a file (not a directory).
bool  DeleteFileA( const char *path );
// The attributes of a file or directory; INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesA( const char *path );
// Sets FILE_ATTRIBUTE_READONLY or FILE_ATTRIBUTE_NORMAL.
bool  SetFileAttributesA( const char *path, DWORD attributes );
// Copies a file, replacing an existing destination unless `failIfExists`.
bool  CopyFileA( const char *source, const char *destination, bool failIfExists );
// Renames a file; with MOVEFILE_REPLACE_EXISTING an existing destination is replaced atomically.
bool  MoveFileExA( const char *source, const char *destination, DWORD flags );

// Creates one directory; `templateDirectory` and `security` are accepted and not used.
bool   CreateDirectoryExA( const char *templateDirectory, const char *path, void *security );
// Removes an empty directory.
bool   RemoveDirectoryA( const char *path );
// Starts a search of "dir\pattern" (wildcards * and ?, case-insensitive, names in byte order, "." and
// ".." included); INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileA( const char *pattern, WIN32_FIND_DATAA *data );
// The next match; false at the end.
bool   FindNextFileA( HANDLE search, WIN32_FIND_DATAA *data );
// Ends a search (the same as CloseHandle).
bool   FindClose( HANDLE search );

// Writes the current directory (engine form, no trailing backslash except for the root) into `buffer`;
// returns its length, or the size needed with the terminator when `size` is too small, 0 on failure.
DWORD GetCurrentDirectoryA( DWORD size, char *buffer );
// Makes a directory the current directory.
bool  SetCurrentDirectoryA( const char *path );

// Writes the executable's full path (engine form) into `buffer`, cut to size − 1; returns the length.
DWORD GetModuleFileNameA( void *module, char *buffer, DWORD size );

// Sets the error mode and returns the previous one; the host shows no file-error boxes in any mode.
unsigned int SetErrorMode( unsigned int mode );

} // namespace win
