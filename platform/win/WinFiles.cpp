/*
 * Carries out Win32-style file, directory and search calls with POSIX system calls. Calls that
 * take a path first send it through Resolve, which converts the text and matches each component
 * against the host's directories, and then work on the resulting host path. Open files and
 * searches are heap objects handed out as HANDLEs, and a dynamic cast recovers the concrete type,
 * so a handle of another kind is refused. A search collects its matches when it starts, and later
 * steps only walk that list.
 */
#include "platform/win/WinFiles.h"

#include "platform/win/WinText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

struct FileObject : HandleObject {
	int	 fd = -1;
	// Forgets the descriptor even when close reports an error, so a second call cannot close a
	// number that has since been reused. With no descriptor it succeeds.
	bool Close() override {
		int r = fd >= 0 ? ::close( fd ) : 0;
		fd = -1;
		return r == 0;
	}
};

struct FindObject : HandleObject {
	std::vector<WIN32_FIND_DATAA> entries;
	size_t						  next = 0;
};

std::atomic<unsigned int> s_ErrorMode{ 0 };

FileObject *AsFile( HANDLE h ) {
	// Both markers are ruled out first because dynamic_cast reads the object it is given.
	if ( h == nullptr || h == INVALID_HANDLE_VALUE ) {
		return nullptr;
	}
	return dynamic_cast<FileObject *>( h );
}

// Folds only A to Z, by adding 32 ('Q', 81, becomes 'q', 113); bytes of multi-byte UTF-8
// characters must match exactly. A zero reached after the equality test means both strings ended
// together.
bool EqualsFolded( const char *a, const char *b ) {
	for ( ;; a++, b++ ) {
		unsigned char ca = static_cast<unsigned char>( *a ), cb = static_cast<unsigned char>( *b );
		if ( ca >= 'A' && ca <= 'Z' ) ca = static_cast<unsigned char>( ca + 32 );
		if ( cb >= 'A' && cb <= 'Z' ) cb = static_cast<unsigned char>( cb + 32 );
		if ( ca != cb ) return false;
		if ( ca == 0 ) return true;
	}
}

// An empty name lists the current directory, and a directory that cannot be opened gives an empty
// list. Sorting matters because readdir promises no order, and callers take the first match.
std::vector<std::string> ListDirectory( const std::string &dir ) {
	std::vector<std::string> names;
	DIR						*d = opendir( dir.empty() ? "." : dir.c_str() );
	if ( d == nullptr ) {
		return names;
	}
	while ( dirent *e = readdir( d ) ) {
		names.emplace_back( e->d_name );
	}
	closedir( d );
	std::sort( names.begin(), names.end() );
	return names;
}

// Resolves an engine path to a host path; false when it does not fit.
bool Resolve( const char *path, std::string &host ) {
	if ( path == nullptr ) {
		return false;
	}
	char utf8[4 * MAX_PATH * 2];
	if ( !AnsiToUtf8( path, utf8, sizeof( utf8 ) ) ) {
		return false;
	}
	const char *s = utf8;
	bool		absolute = false;
	// The drive letter is dropped, and only a separator after the colon makes the path absolute:
	// "C:\Data" starts at "/", while "C:Data" is relative to the current directory.
	if ( ( ( s[0] >= 'A' && s[0] <= 'Z' ) || ( s[0] >= 'a' && s[0] <= 'z' ) ) && s[1] == ':' ) {
		s += 2;
		absolute = s[0] == '\\' || s[0] == '/';
	} else if ( s[0] == '\\' || s[0] == '/' ) {
		absolute = true;
	}
	host.clear();
	if ( absolute ) {
		host.push_back( '/' );
	}
	std::string component;
	// Turns false at the first component with no match; the rest are then taken as written, which
	// lets a path name something yet to be created. If the host has Data/Maps, "data\maps\new.txt"
	// becomes "Data/Maps/new.txt".
	bool		matching = true;
	for ( const char *p = s;; p++ ) {
		if ( *p != '\\' && *p != '/' && *p != 0 ) {
			component += *p;
			continue;
		}
		// Empty components are skipped, so doubled and trailing separators have no effect.
		if ( !component.empty() ) {
			std::string candidate = host + component;
			struct stat st;
			// The exact name is tried first and the directory is listed only if that fails. With
			// lstat, a link whose target is gone still counts as present.
			if ( matching && component != "." && component != ".." && lstat( candidate.c_str(), &st ) != 0 ) {
				matching = false;
				for ( const std::string &name : ListDirectory( host ) ) {
					if ( EqualsFolded( name.c_str(), component.c_str() ) ) {
						candidate = host + name;
						matching = true;
						break;
					}
				}
			}
			host = candidate + "/";
			component.clear();
		}
		if ( *p == 0 ) {
			break;
		}
	}
	// Drops the slash added after the last component, but keeps the lone slash of the root.
	if ( host.size() > 1 && host.back() == '/' ) {
		host.pop_back();
	}
	// A relative path with no components, such as "" or "C:", means the current directory.
	if ( host.empty() ) {
		host.push_back( '.' );
	}
	return true;
}

// Attributes come from the target of a link, because stat follows it. If stat fails, the entry is
// still reported as a normal file with zero size and time. Read-only reflects the owner's write
// bit, so a normal file without it gets 0x80 | 0x01 = 0x81.
void FillFindData( const std::string &dir, const std::string &name, WIN32_FIND_DATAA *data ) {
	memset( data, 0, sizeof( *data ) );
	struct stat st;
	std::string full = ( dir.empty() ? std::string( "." ) : dir ) + "/" + name;
	if ( stat( full.c_str(), &st ) == 0 ) {
		data->dwFileAttributes = S_ISDIR( st.st_mode ) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
		if ( !( st.st_mode & S_IWUSR ) ) {
			data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
		}
		data->ftLastWriteTime = FileTimeFromUnix( st.st_mtim.tv_sec, st.st_mtim.tv_nsec );
		data->nFileSize = static_cast<uint64_t>( st.st_size );
	} else {
		data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
	}
	Utf8ToAnsi( name.c_str(), data->cFileName, MAX_PATH );
}

} // namespace

bool MapToHostPath( const char *path, char *out, int capacity ) {
	std::string host;
	// The extra one is for the terminator: a 9-byte host path needs a capacity of 10.
	if ( !Resolve( path, host ) || static_cast<int>( host.size() ) + 1 > capacity ) {
		return false;
	}
	memcpy( out, host.c_str(), host.size() + 1 );
	return true;
}

HANDLE CreateFileA( const char *path, DWORD access, DWORD /*shareMode*/, DWORD creation, DWORD flags ) {
	std::string host;
	if ( !Resolve( path, host ) ) {
		return INVALID_HANDLE_VALUE;
	}
	int mode = 0;
	if ( ( access & GENERIC_READ ) && ( access & GENERIC_WRITE ) ) {
		mode = O_RDWR;
	} else if ( access & GENERIC_WRITE ) {
		mode = O_WRONLY;
	} else {
		mode = O_RDONLY;
	}
	// CREATE_ALWAYS empties an existing file and OPEN_ALWAYS keeps its contents; any other value
	// opens only a file that already exists.
	if ( creation == CREATE_ALWAYS ) {
		mode |= O_CREAT | O_TRUNC;
	} else if ( creation == OPEN_ALWAYS ) {
		mode |= O_CREAT;
	}
	if ( flags & FILE_FLAG_WRITE_THROUGH ) {
		mode |= O_DSYNC;
	}
	// O_CLOEXEC keeps the descriptor from programs this process starts, and the umask reduces the
	// 0666 given to a new file.
	int fd = ::open( host.c_str(), mode | O_CLOEXEC, 0666 );
	if ( fd < 0 ) {
		return INVALID_HANDLE_VALUE;
	}
	struct stat st;
	// Needed because open accepts a directory for reading. Asking the descriptor rather than the
	// path checks the very file that was opened.
	if ( fstat( fd, &st ) != 0 || S_ISDIR( st.st_mode ) ) {
		::close( fd );
		return INVALID_HANDLE_VALUE;
	}
	FileObject *file = new FileObject;
	file->fd = fd;
	return file;
}

bool ReadFile( HANDLE h, void *buffer, DWORD count, DWORD *read ) {
	FileObject *file = AsFile( h );
	if ( read != nullptr ) {
		*read = 0;
	}
	if ( file == nullptr || ( buffer == nullptr && count != 0 ) ) {
		return false;
	}
	DWORD total = 0;
	// One read may deliver less than asked, so this goes on until the count is met or the file
	// ends. Asking for 100 bytes with 60 left gives 60, then 0, and succeeds with 60 reported.
	// After an error the reported count stays 0, even if earlier rounds filled part of the buffer.
	while ( total < count ) {
		ssize_t n = ::read( file->fd, static_cast<char *>( buffer ) + total, count - total );
		if ( n < 0 && errno == EINTR ) {
			continue;
		}
		if ( n < 0 ) {
			return false;
		}
		if ( n == 0 ) {
			break;
		}
		total += static_cast<DWORD>( n );
	}
	if ( read != nullptr ) {
		*read = total;
	}
	return true;
}

bool WriteFile( HANDLE h, const void *buffer, DWORD count, DWORD *written ) {
	FileObject *file = AsFile( h );
	if ( written != nullptr ) {
		*written = 0;
	}
	if ( file == nullptr || ( buffer == nullptr && count != 0 ) ) {
		return false;
	}
	DWORD total = 0;
	while ( total < count ) {
		ssize_t n = ::write( file->fd, static_cast<const char *>( buffer ) + total, count - total );
		if ( n < 0 && errno == EINTR ) {
			continue;
		}
		// A write of zero bytes counts as failure, since retrying it could loop forever. The
		// caller still learns how many bytes went out before.
		if ( n <= 0 ) {
			if ( written != nullptr ) {
				*written = total;
			}
			return false;
		}
		total += static_cast<DWORD>( n );
	}
	if ( written != nullptr ) {
		*written = total;
	}
	return true;
}

bool SetFilePointerEx( HANDLE h, int64_t distance, int64_t *newPosition, DWORD method ) {
	FileObject *file = AsFile( h );
	if ( file == nullptr ) {
		return false;
	}
	// Any method other than FILE_END or FILE_CURRENT measures from the start of the file.
	int	  whence = method == FILE_END ? SEEK_END : ( method == FILE_CURRENT ? SEEK_CUR : SEEK_SET );
	off_t r = ::lseek( file->fd, static_cast<off_t>( distance ), whence );
	if ( r < 0 ) {
		return false;
	}
	if ( newPosition != nullptr ) {
		*newPosition = r;
	}
	return true;
}

bool GetFileSizeEx( HANDLE h, int64_t *size ) {
	FileObject *file = AsFile( h );
	struct stat st;
	if ( file == nullptr || size == nullptr || fstat( file->fd, &st ) != 0 ) {
		return false;
	}
	*size = st.st_size;
	return true;
}

bool FlushFileBuffers( HANDLE h ) {
	FileObject *file = AsFile( h );
	return file != nullptr && ::fsync( file->fd ) == 0;
}

bool GetFileTime( HANDLE h, FILETIME * /*creation*/, FILETIME * /*access*/, FILETIME *lastWrite ) {
	FileObject *file = AsFile( h );
	struct stat st;
	if ( file == nullptr || fstat( file->fd, &st ) != 0 ) {
		return false;
	}
	if ( lastWrite != nullptr ) {
		*lastWrite = FileTimeFromUnix( st.st_mtim.tv_sec, st.st_mtim.tv_nsec );
	}
	return true;
}

bool DeleteFileA( const char *path ) {
	std::string host;
	struct stat st;
	// lstat looks at a link itself, so a link to a directory passes this test and unlink removes
	// the link, not its target.
	if ( !Resolve( path, host ) || lstat( host.c_str(), &st ) != 0 || S_ISDIR( st.st_mode ) ) {
		return false;
	}
	return ::unlink( host.c_str() ) == 0;
}

DWORD GetFileAttributesA( const char *path ) {
	std::string host;
	struct stat st;
	if ( !Resolve( path, host ) || stat( host.c_str(), &st ) != 0 ) {
		return INVALID_FILE_ATTRIBUTES;
	}
	DWORD attributes = S_ISDIR( st.st_mode ) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
	if ( !( st.st_mode & S_IWUSR ) ) {
		attributes |= FILE_ATTRIBUTE_READONLY;
	}
	return attributes;
}

bool SetFileAttributesA( const char *path, DWORD attributes ) {
	std::string host;
	struct stat st;
	if ( !Resolve( path, host ) || stat( host.c_str(), &st ) != 0 ) {
		return false;
	}
	mode_t mode = st.st_mode & 07777;
	// Read-only clears every write bit, while the other case gives back only the owner's: 0664
	// becomes 0444, and then 0644.
	mode = ( attributes & FILE_ATTRIBUTE_READONLY ) ? ( mode & ~static_cast<mode_t>( 0222 ) ) : ( mode | S_IWUSR );
	return ::chmod( host.c_str(), mode ) == 0;
}

bool CopyFileA( const char *source, const char *destination, bool failIfExists ) {
	std::string from, to;
	if ( !Resolve( source, from ) || !Resolve( destination, to ) ) {
		return false;
	}
	int in = ::open( from.c_str(), O_RDONLY | O_CLOEXEC );
	if ( in < 0 ) {
		return false;
	}
	struct stat st;
	// The source is checked before the destination is opened, so an unusable source cannot empty
	// an existing file.
	if ( fstat( in, &st ) != 0 || S_ISDIR( st.st_mode ) ) {
		::close( in );
		return false;
	}
	// O_EXCL makes the existence test and the creation a single step. The source's permission
	// bits, less the umask, apply only to a newly created destination.
	int out = ::open( to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | ( failIfExists ? O_EXCL : O_TRUNC ),
					  st.st_mode & 0777 );
	if ( out < 0 ) {
		::close( in );
		return false;
	}
	bool ok = true;
	char buffer[65536];
	for ( ;; ) {
		ssize_t n = ::read( in, buffer, sizeof( buffer ) );
		if ( n < 0 && errno == EINTR ) {
			continue;
		}
		if ( n <= 0 ) {
			ok = n == 0;
			break;
		}
		// A write may accept only part of the block, so the remainder is sent again from where it
		// stopped.
		for ( ssize_t done = 0; ok && done < n; ) {
			ssize_t w = ::write( out, buffer + done, static_cast<size_t>( n - done ) );
			if ( w < 0 && errno == EINTR ) {
				continue;
			}
			ok = w > 0;
			done += w > 0 ? w : 0;
		}
		if ( !ok ) {
			break;
		}
	}
	::close( in );
	// Some file systems report a delayed write error only at close, so its result decides success
	// too.
	if ( ::close( out ) != 0 ) {
		ok = false;
	}
	return ok;
}

bool MoveFileExA( const char *source, const char *destination, DWORD flags ) {
	std::string from, to;
	if ( !Resolve( source, from ) || !Resolve( destination, to ) ) {
		return false;
	}
	// rename silently replaces an existing file, so the refusal has to come from a check made
	// beforehand.
	if ( !( flags & MOVEFILE_REPLACE_EXISTING ) ) {
		struct stat st;
		if ( lstat( to.c_str(), &st ) == 0 ) {
			return false;
		}
	}
	return ::rename( from.c_str(), to.c_str() ) == 0;
}

bool CreateDirectoryExA( const char * /*templateDirectory*/, const char *path, void * /*security*/ ) {
	std::string host;
	return Resolve( path, host ) && ::mkdir( host.c_str(), 0777 ) == 0;
}

bool RemoveDirectoryA( const char *path ) {
	std::string host;
	return Resolve( path, host ) && ::rmdir( host.c_str() ) == 0;
}

HANDLE FindFirstFileA( const char *pattern, WIN32_FIND_DATAA *data ) {
	if ( pattern == nullptr || data == nullptr ) {
		return INVALID_HANDLE_VALUE;
	}
	std::string enginePattern( pattern );
	size_t		slash = enginePattern.find_last_of( '\\' );
	// The backslash stays with the directory part, so "\*.txt" searches the root; an empty part
	// would mean the current directory.
	std::string dirPart = slash == std::string::npos ? std::string() : enginePattern.substr( 0, slash + 1 );
	std::string namePart = slash == std::string::npos ? enginePattern : enginePattern.substr( slash + 1 );
	std::string hostDir;
	if ( !dirPart.empty() && !Resolve( dirPart.c_str(), hostDir ) ) {
		return INVALID_HANDLE_VALUE;
	}
	char utf8Pattern[4 * MAX_PATH];
	if ( !AnsiToUtf8( namePart.c_str(), utf8Pattern, sizeof( utf8Pattern ) ) ) {
		return INVALID_HANDLE_VALUE;
	}
	std::string match( utf8Pattern );
	// In Win32 this pattern also matches names without a dot, such as README, which fnmatch would
	// reject.
	if ( match == "*.*" ) {
		match = "*";
	}
	FindObject *search = new FindObject;
	if ( match.find_first_of( "*?" ) == std::string::npos ) {
		// A plain name matches the one entry that path resolution picks: exact, else the first
		// case-insensitive match.
		std::string host;
		struct stat st;
		if ( Resolve( pattern, host ) && lstat( host.c_str(), &st ) == 0 ) {
			size_t			 cut = host.find_last_of( '/' );
			WIN32_FIND_DATAA entry;
			// The name is cut from the resolved path, so the entry shows the host's spelling
			// rather than the caller's.
			FillFindData( hostDir, cut == std::string::npos ? host : host.substr( cut + 1 ), &entry );
			search->entries.push_back( entry );
		}
	}
	// A plain name loops over an empty list here, because the branch above has already handled it.
	for ( const std::string &name : match.find_first_of( "*?" ) == std::string::npos ? std::vector<std::string>() : ListDirectory( hostDir ) ) {
		// Without FNM_PERIOD, "*" also matches names that begin with a dot.
		if ( fnmatch( match.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE ) == 0 ) {
			WIN32_FIND_DATAA entry;
			FillFindData( hostDir, name, &entry );
			search->entries.push_back( entry );
		}
	}
	// The caller gets no handle to close in this case, so the search object is freed here.
	if ( search->entries.empty() ) {
		delete search;
		return INVALID_HANDLE_VALUE;
	}
	*data = search->entries[0];
	// Entry 0 has just been handed out. With three matches, FindNextFileA then succeeds twice and
	// fails on the third call.
	search->next = 1;
	return search;
}

bool FindNextFileA( HANDLE h, WIN32_FIND_DATAA *data ) {
	FindObject *search = ( h == nullptr || h == INVALID_HANDLE_VALUE ) ? nullptr : dynamic_cast<FindObject *>( h );
	if ( search == nullptr || data == nullptr || search->next >= search->entries.size() ) {
		return false;
	}
	*data = search->entries[search->next++];
	return true;
}

bool FindClose( HANDLE search ) {
	// The type is checked before closing, so a file handle passed by mistake stays open.
	return search != nullptr && search != INVALID_HANDLE_VALUE && dynamic_cast<FindObject *>( search ) != nullptr &&
		   CloseHandle( search );
}

DWORD GetCurrentDirectoryA( DWORD size, char *buffer ) {
	char host[4096];
	if ( getcwd( host, sizeof( host ) ) == nullptr ) {
		return 0;
	}
	// The result has no drive letter but starts with a backslash, which Resolve reads as absolute,
	// so it can be passed back in.
	for ( char *p = host; *p; p++ ) {
		if ( *p == '/' ) {
			*p = '\\';
		}
	}
	char ansi[4096];
	Utf8ToAnsi( host, ansi, sizeof( ansi ) );
	DWORD length = static_cast<DWORD>( strlen( ansi ) );
	// "\home" has length 5 and needs size 6: with 6 the call returns 5, with 5 it copies nothing
	// and returns 6. A result larger than size therefore means the buffer was too small.
	if ( buffer == nullptr || length + 1 > size ) {
		return length + 1;
	}
	memcpy( buffer, ansi, length + 1 );
	return length;
}

bool SetCurrentDirectoryA( const char *path ) {
	std::string host;
	return Resolve( path, host ) && ::chdir( host.c_str() ) == 0;
}

DWORD GetModuleFileNameA( void * /*module*/, char *buffer, DWORD size ) {
	if ( buffer == nullptr || size == 0 ) {
		return 0;
	}
	char	host[4096];
	// readlink writes no terminator, so one byte is held back for the zero stored below.
	ssize_t n = readlink( "/proc/self/exe", host, sizeof( host ) - 1 );
	if ( n < 0 ) {
		buffer[0] = 0;
		return 0;
	}
	host[n] = 0;
	for ( char *p = host; *p; p++ ) {
		if ( *p == '/' ) {
			*p = '\\';
		}
	}
	Utf8ToAnsi( host, buffer, static_cast<int>( size ) );
	return static_cast<DWORD>( strlen( buffer ) );
}

unsigned int SetErrorMode( unsigned int mode ) {
	return s_ErrorMode.exchange( mode );
}

} // namespace win
