/*
 * Keeps a tree of registry keys and values in memory, backed by one file. Handles hold only a
 * key's path; each operation on the tree takes the store's lock, loads the file if needed and
 * finds the key by its case-folded path. A change rewrites the whole file before the call returns.
 * Closing the last open handle drops the tree, and the next use reads the file again.
 */
#include "platform/win/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win {

// Holding a path instead of a pointer into the tree lets a handle outlive an Unload and the reload
// after it.
struct RegKeyObject {
	std::string path; // components joined by backslashes; empty for the root
	bool		predefined;
};

namespace {

// The root handle is static, so RegCloseKey must not delete it, and it is not counted in openKeys.
RegKeyObject s_currentUser{ "", true };

constexpr uint8_t  STORE_MAGIC[4] = { 'Q', 'Z', 'R', 'S' };
constexpr uint32_t STORE_VERSION = 1;
constexpr size_t   STORE_MAX_BYTES = 64u * 1024u * 1024u;
constexpr size_t   NAME_MAX_BYTES = 16383;

struct RegValue {
	std::string			 name;
	DWORD				 type = REG_NONE;
	std::vector<uint8_t> data;
};

// The path here keeps the case the key was created with; the map that holds this record uses the
// folded form.
struct RegKeyData {
	std::string			  path;
	std::string			  className;
	std::vector<RegValue> values;
};

// Only A to Z change; other bytes, such as those of accented letters, must match exactly.
std::string FoldCase( const std::string &s ) {
	std::string r = s;
	for ( char &c : r ) {
		if ( c >= 'A' && c <= 'Z' ) {
			c = static_cast<char>( c - 'A' + 'a' );
		}
	}
	return r;
}

/*
================================================

	The store: the tree in memory and its file.

================================================
*/
class RegStore {
public:
	// Guards all the fields below. The member functions do not take it themselves: callers hold it
	// across Load, Find and Save, and it is not recursive.
	std::mutex						  lock;
	std::string						  overridePath;
	// Set once a load was tried, even if it failed; `available` tells whether the tree may be
	// used.
	bool							  loaded = false;
	bool							  available = false;
	std::string						  file;
	std::map<std::string, RegKeyData> keys; // by folded path
	// Counts handles given out by RegCreateKeyEx. Unload leaves it alone, since those handles stay
	// open.
	int								  openKeys = 0;

	bool Load();
	void Unload() {
		keys.clear();
		loaded = false;
		available = false;
	}
	LONG		Save();
	RegKeyData *Find( const std::string &path );

private:
	std::string ResolveFile() const;
	bool		Parse( const std::vector<uint8_t> &bytes );
};

RegStore &Store() {
	// The store is never deleted, so it can still be used while other static objects are destroyed
	// at exit.
	static RegStore *const store = new RegStore;
	return *store;
}

std::string RegStore::ResolveFile() const {
	if ( !overridePath.empty() ) {
		return overridePath;
	}
	const char *config = std::getenv( "XDG_CONFIG_HOME" );
	std::string base;
	// Only absolute paths are accepted; a relative one would make the store depend on the current
	// directory. If HOME fails this test too, the empty result makes Load fail.
	if ( config != nullptr && config[0] == '/' ) {
		base = config;
	} else {
		const char *home = std::getenv( "HOME" );
		if ( home == nullptr || home[0] != '/' ) {
			return std::string();
		}
		base = std::string( home ) + "/.config";
	}
	return base + "/Stormvale/registry.dat";
}

// The pointer stays valid while other keys are added, because map nodes do not move, but Unload
// ends its life.
RegKeyData *RegStore::Find( const std::string &path ) {
	auto it = keys.find( FoldCase( path ) );
	return it != keys.end() ? &it->second : nullptr;
}

// Little-endian reader that checks every length against the bytes that remain.
struct StoreReader {
	const std::vector<uint8_t> &bytes;
	size_t						pos = 0;

	bool U32( uint32_t &v ) {
		// pos never passes the size, so the subtraction cannot wrap; adding a length read from the
		// file to pos could.
		if ( bytes.size() - pos < 4 ) {
			return false;
		}
		v = static_cast<uint32_t>( bytes[pos] ) | ( static_cast<uint32_t>( bytes[pos + 1] ) << 8 ) |
			( static_cast<uint32_t>( bytes[pos + 2] ) << 16 ) | ( static_cast<uint32_t>( bytes[pos + 3] ) << 24 );
		pos += 4;
		return true;
	}
	bool Bytes( size_t count, std::string &out ) {
		if ( bytes.size() - pos < count ) {
			return false;
		}
		out.assign( reinterpret_cast<const char *>( bytes.data() ) + pos, count );
		pos += count;
		return true;
	}
	bool Text( std::string &out ) {
		uint32_t length = 0;
		// The length is checked against the name limit before any text is copied.
		return U32( length ) && length <= NAME_MAX_BYTES && Bytes( length, out );
	}
};

// Reads the magic, the version and the key count, then each key with its values, in the order Save
// writes them. Results collect in a local map, so a failure leaves the current tree untouched.
bool RegStore::Parse( const std::vector<uint8_t> &bytes ) {
	StoreReader r{ bytes };
	std::string magic;
	uint32_t	version = 0, keyCount = 0;
	if ( !r.Bytes( 4, magic ) || std::memcmp( magic.data(), STORE_MAGIC, 4 ) != 0 || !r.U32( version ) ||
		 version != STORE_VERSION || !r.U32( keyCount ) ) {
		return false;
	}
	std::map<std::string, RegKeyData> parsed;
	// The count comes from the file, but a false one does no harm to the loop: the first read past
	// the remaining bytes ends it.
	for ( uint32_t k = 0; k < keyCount; k++ ) {
		RegKeyData key;
		uint32_t   valueCount = 0;
		if ( !r.Text( key.path ) || !r.Text( key.className ) || !r.U32( valueCount ) ) {
			return false;
		}
		for ( uint32_t v = 0; v < valueCount; v++ ) {
			RegValue	value;
			uint32_t	size = 0;
			std::string data;
			if ( !r.Text( value.name ) || !r.U32( value.type ) || !r.U32( size ) || !r.Bytes( size, data ) ) {
				return false;
			}
			value.data.assign( data.begin(), data.end() );
			key.values.push_back( std::move( value ) );
		}
		// The store never writes two keys of one folded path: such a file is damaged, and keeping
		// either key would lose the other's values.
		if ( !parsed.emplace( FoldCase( key.path ), std::move( key ) ).second ) {
			return false;
		}
	}
	// Bytes left over mean the counts do not match the contents, so the file is treated as
	// damaged.
	if ( r.pos != bytes.size() ) {
		return false;
	}
	keys = std::move( parsed );
	return true;
}

// Reads the file at most once until Unload; later calls repeat the first outcome, failure
// included.
bool RegStore::Load() {
	if ( loaded ) {
		return available;
	}
	loaded = true;
	available = false;
	keys.clear();
	file = ResolveFile();
	if ( file.empty() ) {
		return false;
	}
	const int fd = open( file.c_str(), O_RDONLY | O_CLOEXEC );
	if ( fd < 0 ) {
		// Only a file that does not exist starts an empty tree. After any other error the store
		// stays unavailable, so that Save cannot overwrite a file that was not read.
		if ( errno == ENOENT ) {
			// The root entry must exist, because calls through HKEY_CURRENT_USER look it up like
			// any other key.
			keys[""] = RegKeyData();
			available = true;
		}
		return available;
	}
	std::vector<uint8_t> bytes;
	bool				 tooLarge = false;
	for ( ;; ) {
		uint8_t		  buffer[16384];
		const ssize_t n = read( fd, buffer, sizeof( buffer ) );
		if ( n < 0 && errno == EINTR ) {
			continue;
		}
		if ( n < 0 ) {
			close( fd ); // unreadable: leave the file alone and keep the store unavailable
			return false;
		}
		if ( n == 0 ) {
			break;
		}
		if ( bytes.size() + static_cast<size_t>( n ) > STORE_MAX_BYTES ) {
			tooLarge = true;
			break;
		}
		bytes.insert( bytes.end(), buffer, buffer + n );
	}
	close( fd );
	if ( tooLarge || !Parse( bytes ) ) {
		// The damaged file is moved away before an empty tree is used, as the next Save would
		// replace it. If the move fails, the store stays unavailable; an older ".bad" file is
		// overwritten.
		const std::string aside = file + ".bad";
		if ( std::rename( file.c_str(), aside.c_str() ) != 0 ) {
			std::fprintf( stderr, "registry store: %s is damaged and cannot be set aside\n", file.c_str() );
			return false;
		}
		std::fprintf( stderr, "registry store: %s is damaged; set aside as %s\n", file.c_str(), aside.c_str() );
		keys.clear();
	}
	// Indexing creates the root entry if it is absent, as it is after a damaged file was set
	// aside.
	keys[""].path = "";
	available = true;
	return true;
}

// Writes the low byte first, as StoreReader expects: 0x01020304 becomes 04 03 02 01.
void PutU32( std::vector<uint8_t> &out, uint32_t v ) {
	out.push_back( static_cast<uint8_t>( v ) );
	out.push_back( static_cast<uint8_t>( v >> 8 ) );
	out.push_back( static_cast<uint8_t>( v >> 16 ) );
	out.push_back( static_cast<uint8_t>( v >> 24 ) );
}

void PutText( std::vector<uint8_t> &out, const std::string &s ) {
	PutU32( out, static_cast<uint32_t>( s.size() ) );
	out.insert( out.end(), s.begin(), s.end() );
}

bool MakeParentDirectories( const std::string &file ) {
	// The search starts at 1 to skip the leading slash. For "/a/b/registry.dat" it makes "/a" and
	// "/a/b"; the last component is the file and is left out.
	for ( size_t slash = file.find( '/', 1 ); slash != std::string::npos; slash = file.find( '/', slash + 1 ) ) {
		const std::string dir = file.substr( 0, slash );
		if ( mkdir( dir.c_str(), 0700 ) != 0 && errno != EEXIST ) {
			return false;
		}
	}
	return true;
}

bool WriteAll( int fd, const std::vector<uint8_t> &bytes ) {
	size_t done = 0;
	while ( done < bytes.size() ) {
		const ssize_t n = write( fd, bytes.data() + done, bytes.size() - done );
		if ( n < 0 && errno == EINTR ) {
			continue;
		}
		if ( n <= 0 ) {
			return false;
		}
		done += static_cast<size_t>( n );
	}
	return true;
}

// Writes the whole tree, whatever changed. The field order must match Parse, and a change to the
// layout needs a new STORE_VERSION so that the two are told apart.
LONG RegStore::Save() {
	std::vector<uint8_t> out( STORE_MAGIC, STORE_MAGIC + 4 );
	PutU32( out, STORE_VERSION );
	PutU32( out, static_cast<uint32_t>( keys.size() ) );
	for ( const auto &entry : keys ) {
		const RegKeyData &key = entry.second;
		PutText( out, key.path );
		PutText( out, key.className );
		PutU32( out, static_cast<uint32_t>( key.values.size() ) );
		for ( const RegValue &value : key.values ) {
			PutText( out, value.name );
			PutU32( out, value.type );
			PutU32( out, static_cast<uint32_t>( value.data.size() ) );
			out.insert( out.end(), value.data.begin(), value.data.end() );
		}
	}
	if ( !MakeParentDirectories( file ) ) {
		return ERROR_PATH_NOT_FOUND;
	}
	// The text goes to a neighbouring file first, so the old store stays complete until the rename
	// replaces it in one step.
	const std::string aside = file + ".tmp";
	const int		  fd = open( aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600 );
	if ( fd < 0 ) {
		return ERROR_WRITE_FAULT;
	}
	const bool written = WriteAll( fd, out ) && fsync( fd ) == 0;
	// close runs even if writing failed, so the descriptor is not leaked, and its own error counts
	// as a failed write.
	const bool closed = close( fd ) == 0;
	if ( !written || !closed || std::rename( aside.c_str(), file.c_str() ) != 0 ) {
		unlink( aside.c_str() );
		return ERROR_WRITE_FAULT;
	}
	return ERROR_SUCCESS;
}

bool ValidName( const char *name ) {
	return std::strlen( name ) <= NAME_MAX_BYTES;
}

} // namespace

HKEY const HKEY_CURRENT_USER = &s_currentUser;

// Opens a key, creating it and any missing parents on the way. The caller owns the handle in
// `result` and gives it back with RegCloseKey.
LONG RegCreateKeyEx( HKEY parent, const char *subKey, DWORD, const char *className, DWORD, REGSAM, void *,
					 HKEY *result, DWORD *disposition ) {
	if ( parent == nullptr || subKey == nullptr || result == nullptr ) {
		return ERROR_INVALID_PARAMETER;
	}
	*result = nullptr;
	const std::string sub = subKey;
	// Each of the refused backslash forms would produce an empty component in the walk below.
	if ( sub.empty() || sub.front() == '\\' || sub.back() == '\\' || sub.find( "\\\\" ) != std::string::npos ||
		 !ValidName( subKey ) ) {
		return ERROR_BAD_PATHNAME;
	}
	RegStore				   &store = Store();
	std::lock_guard<std::mutex> lock( store.lock );
	if ( !store.Load() ) {
		return ERROR_PATH_NOT_FOUND;
	}
	bool		created = false;
	std::string path = parent->path;
	size_t		start = 0;
	for ( ;; ) {
		const size_t	  end = sub.find( '\\', start );
		const std::string component = sub.substr( start, end == std::string::npos ? std::string::npos : end - start );
		if ( component.size() > 255 ) {
			return ERROR_BAD_PATHNAME;
		}
		path = path.empty() ? component : path + "\\" + component;
		RegKeyData *const existing = store.Find( path );
		if ( existing != nullptr ) {
			// With "Software" stored, a request for "SOFTWARE\Game" goes on from "Software" and
			// creates "Software\Game".
			path = existing->path; // keep the case the key was created with
		} else {
			RegKeyData &key = store.keys[FoldCase( path )];
			key.path = path;
			created = true;
			// The class name goes to the last component only, and only when this call creates it.
			if ( end == std::string::npos && className != nullptr ) {
				key.className = className;
			}
		}
		if ( end == std::string::npos ) {
			break;
		}
		start = end + 1;
	}
	// Opening an existing key changes nothing, so the file is not rewritten.
	if ( created ) {
		const LONG saved = store.Save();
		if ( saved != ERROR_SUCCESS ) {
			return saved;
		}
	}
	*result = new RegKeyObject{ path, false };
	store.openKeys++;
	if ( disposition != nullptr ) {
		*disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
	}
	return ERROR_SUCCESS;
}

LONG RegCloseKey( HKEY key ) {
	if ( key == nullptr ) {
		return ERROR_INVALID_HANDLE;
	}
	if ( key->predefined ) {
		return ERROR_SUCCESS;
	}
	RegStore				   &store = Store();
	std::lock_guard<std::mutex> lock( store.lock );
	delete key;
	// The tree can be dropped without saving, since each change was written when it was made.
	if ( --store.openKeys == 0 ) {
		store.Unload();
	}
	return ERROR_SUCCESS;
}

LONG RegSetValueEx( HKEY key, const char *name, DWORD, DWORD type, const uint8_t *data, DWORD size ) {
	if ( key == nullptr ) {
		return ERROR_INVALID_HANDLE;
	}
	if ( ( data == nullptr && size != 0 ) || ( name != nullptr && !ValidName( name ) ) ) {
		return ERROR_INVALID_PARAMETER;
	}
	RegStore				   &store = Store();
	std::lock_guard<std::mutex> lock( store.lock );
	if ( !store.Load() ) {
		return ERROR_PATH_NOT_FOUND;
	}
	// The key is looked up again on each call, because the tree may have been reloaded or switched
	// to another file since the handle was opened.
	RegKeyData *const k = store.Find( key->path );
	if ( k == nullptr ) {
		return ERROR_INVALID_HANDLE;
	}
	// A null name and an empty one address the same unnamed value.
	const std::string valueName = name != nullptr ? name : "";
	const std::string folded = FoldCase( valueName );
	RegValue		 *target = nullptr;
	for ( RegValue &v : k->values ) {
		if ( FoldCase( v.name ) == folded ) {
			target = &v;
			break;
		}
	}
	if ( target == nullptr ) {
		k->values.push_back( RegValue() );
		target = &k->values.back();
		target->name = valueName;
	}
	// An existing value keeps its position and the spelling of its name; just type and data are
	// replaced.
	target->type = type;
	target->data.assign( data, data + size );
	return store.Save();
}

LONG RegQueryValueEx( HKEY key, const char *name, DWORD *, DWORD *type, uint8_t *data, DWORD *size ) {
	if ( key == nullptr ) {
		return ERROR_INVALID_HANDLE;
	}
	if ( data != nullptr && size == nullptr ) {
		return ERROR_INVALID_PARAMETER;
	}
	RegStore				   &store = Store();
	std::lock_guard<std::mutex> lock( store.lock );
	if ( !store.Load() ) {
		return ERROR_PATH_NOT_FOUND;
	}
	const RegKeyData *const k = store.Find( key->path );
	if ( k == nullptr ) {
		return ERROR_INVALID_HANDLE;
	}
	const std::string folded = FoldCase( name != nullptr ? name : "" );
	for ( const RegValue &v : k->values ) {
		if ( FoldCase( v.name ) != folded ) {
			continue;
		}
		// The type is reported even when the buffer turns out to be too small.
		if ( type != nullptr ) {
			*type = v.type;
		}
		const DWORD needed = static_cast<DWORD>( v.data.size() );
		// For 10 bytes of data and a buffer of 4, nothing is copied and `size` becomes 10, so the
		// caller can retry. A null `data` succeeds and simply reports the size.
		if ( data != nullptr && *size < needed ) {
			*size = needed;
			return ERROR_MORE_DATA;
		}
		if ( data != nullptr && needed > 0 ) {
			std::memcpy( data, v.data.data(), needed );
		}
		if ( size != nullptr ) {
			*size = needed;
		}
		return ERROR_SUCCESS;
	}
	return ERROR_FILE_NOT_FOUND;
}

void SetRegistryStoreFile( const char *hostPath ) {
	RegStore				   &store = Store();
	std::lock_guard<std::mutex> lock( store.lock );
	// A null path returns to the location taken from the environment. The file is not read here
	// but at the next call that needs it, and open handles then refer to keys of the new store.
	store.overridePath = hostPath != nullptr ? hostPath : "";
	store.Unload();
}

} // namespace win
