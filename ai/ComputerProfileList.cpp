/*
 * Builds and keeps a numbered list of computer profiles, and moves it between ini files, memory
 * and byte records. Loading puts a built-in entry at index 0, then sorts the folder's file names
 * and reads each file into one more entry, so that a profile's position serves as its identity.
 * Text values pass through a strict decimal parser and a clamp, while appended and restored
 * profiles keep their numbers unchanged. Saving and restoring walk the same field order and must
 * change together. A restore fills a separate list first and replaces the current one only when
 * everything was read.
 */
#include "ai/ComputerProfileList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "platform/win/Profile.h"
#include "platform/win/WinFiles.h"

ComputerProfileList g_ComputerProfileList;

namespace {

// clang-format off
const char *const kValueKeys[NUM_PROFILE_VALUES] = {
	"Aggressiveness", "Cleverness", "Exploration", "Harassment", "Intelligence", "Attention_Span",
	"Battle_Gear_Usage", "Memory", "Horse_Usage", "Hero_Usage", "Healer_Usage"
};
// clang-format on

constexpr uint32_t NAME_BUFFER = 256;
// Shared by ReadFile and ParseValue, so at most 31 characters of a value's text count.
constexpr uint32_t VALUE_BUFFER = 32;

float Clamp100( float v ) {
	// The negated test also catches NaN, which fails every comparison and so becomes 0.
	if ( !( v >= 0.0f ) ) {
		return 0.0f;
	}
	return v > 100.0f ? 100.0f : v;
}

char Fold( char c ) {
	return c >= 'A' && c <= 'Z' ? static_cast<char>( c - 'A' + 'a' ) : c;
}

// Name order: ASCII case folded, then the exact bytes.
bool NameBefore( const std::string &a, const std::string &b ) {
	const size_t n = std::min( a.size(), b.size() );
	for ( size_t i = 0; i < n; i++ ) {
		const char x = Fold( a[i] ), y = Fold( b[i] );
		if ( x != y ) {
			// Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is
			// signed.
			return static_cast<unsigned char>( x ) < static_cast<unsigned char>( y );
		}
	}
	if ( a.size() != b.size() ) {
		// One folded name is a prefix of the other here; the shorter goes first.
		return a.size() < b.size();
	}
	// Names differing only in case still get a fixed order: "A.ini" comes before "a.ini".
	return a < b;
}

bool EndsWithIni( const char *name ) {
	const size_t n = strlen( name );
	return n >= 4 && Fold( name[n - 4] ) == '.' && Fold( name[n - 3] ) == 'i' && Fold( name[n - 2] ) == 'n' && Fold( name[n - 1] ) == 'i';
}

} // namespace

const char *ComputerProfileList::GetValueKey( int32_t valueIndex ) {
	return valueIndex >= 0 && valueIndex < NUM_PROFILE_VALUES ? kValueKeys[valueIndex] : nullptr;
}

/*
================
ComputerProfileList::ParseValue

The longest leading decimal number (strtod over a copy cut to the read buffer); no number gives 0.
================
*/
float ComputerProfileList::ParseValue( const char *text ) {
	if ( text == nullptr || text[0] == '\0' ) {
		return 0.0f;
	}
	char copy[VALUE_BUFFER];
	strncpy( copy, text, sizeof( copy ) - 1 );
	// strncpy writes no terminator when the text fills the buffer.
	copy[sizeof( copy ) - 1] = '\0';
	// hexadecimal forms and infinities are no decimal numbers: only digits, sign, point and exponent are read
	size_t n = 0;
	// "0x1F" is cut to "0" and gives 0, "inf" is cut to nothing and gives 0, and "1e3" passes
	// whole, reads as 1000 and is clamped to 100.
	while ( copy[n] != '\0' && ( ( copy[n] >= '0' && copy[n] <= '9' ) || copy[n] == '+' || copy[n] == '-' || copy[n] == '.' ||
								 copy[n] == 'e' || copy[n] == 'E' || copy[n] == ' ' || copy[n] == '\t' ) ) {
		n++;
	}
	copy[n] = '\0';
	char	  *end = nullptr;
	const auto v = strtod( copy, &end );
	// strtod consumed nothing, as with "+" or "e5", which pass the character filter but hold no
	// number.
	if ( end == copy ) {
		return 0.0f;
	}
	return Clamp100( static_cast<float>( v ) );
}

void ComputerProfileList::Clear() {
	profiles.clear();
	flags = 1;
}

bool ComputerProfileList::Load() {
	Q_String base;
	GetBaseDirectory( base );
	std::string folder = base.GetNarrow();
	folder += "\\";
	folder += FOLDER;
	return LoadFolder( folder.c_str() );
}

/*
================
ComputerProfileList::LoadFolder

The folder's "*.ini" files (no folders, no recursion) in name order; the working directory is left as it was.
================
*/
bool ComputerProfileList::LoadFolder( const char *folder ) {
	Clear();
	ComputerProfile first;
	first.fileName.AssignNarrow( "No FileName" );
	for ( float &v : first.values ) {
		v = 50.0f;
	}
	// Added before the folder is looked at, so index 0 exists even when the folder is missing or
	// is a plain file.
	profiles.push_back( first );
	const win::DWORD attributes = win::GetFileAttributesA( folder );
	if ( attributes == win::INVALID_FILE_ATTRIBUTES || ( attributes & win::FILE_ATTRIBUTE_DIRECTORY ) == 0 ) {
		return true;
	}
	std::vector<std::string> names;
	const std::string		 pattern = std::string( folder ) + "\\*.ini";
	win::WIN32_FIND_DATAA	 data;
	win::HANDLE				 search = win::FindFirstFileA( pattern.c_str(), &data );
	if ( search != win::INVALID_HANDLE_VALUE ) {
		do {
			// The extension is tested again because a Windows search for a three-letter extension
			// can also return longer ones, such as ".init", through short file names.
			if ( ( data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY ) == 0 && EndsWithIni( data.cFileName ) ) {
				names.push_back( data.cFileName );
			}
		} while ( win::FindNextFileA( search, &data ) );
		win::FindClose( search );
	}
	// The search returns names in whatever order the file system gives, and that order would
	// otherwise decide the profile indices.
	std::sort( names.begin(), names.end(), NameBefore );
	for ( const std::string &name : names ) {
		ReadFile( ( std::string( folder ) + "\\" + name ).c_str(), name.c_str() );
	}
	flags = 1;
	return true;
}

// Appends a profile in every case: a missing name becomes "Bad Filename" and each missing value
// 50, so an empty ini file still takes up an index.
void ComputerProfileList::ReadFile( const char *path, const char *fileName ) {
	ComputerProfile p;
	p.fileName.AssignNarrow( fileName );
	char name[NAME_BUFFER];
	win::GetPrivateProfileString( SECTION, "Name", "Bad Filename", name, sizeof( name ), path );
	p.name.AssignNarrow( name );
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		char value[VALUE_BUFFER];
		win::GetPrivateProfileString( SECTION, kValueKeys[i], "50", value, sizeof( value ), path );
		p.values[i] = ParseValue( value );
	}
	profiles.push_back( p );
}

// The pointer leads into the vector, so adding a profile, clearing or loading can leave it
// dangling; copy the profile to keep it longer.
const ComputerProfile *ComputerProfileList::GetProfile( int32_t index ) const {
	return index >= 0 && static_cast<uint32_t>( index ) < profiles.size() ? &profiles[static_cast<size_t>( index )] : nullptr;
}

void ComputerProfileList::SetValue( int32_t index, int32_t valueIndex, float value ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= profiles.size() || valueIndex < 0 || valueIndex >= NUM_PROFILE_VALUES ) {
		return;
	}
	profiles[static_cast<size_t>( index )].values[valueIndex] = Clamp100( value );
}

// Changes the list entry only, and LoadFolder rebuilds that entry with 50, so a difficulty has to
// be applied again after each load.
void ComputerProfileList::ApplyDifficulty( int32_t difficulty ) {
	if ( difficulty >= 0 && difficulty <= 2 ) {
		SetDefaultValue( PROFILE_INTELLIGENCE, 15.0f * static_cast<float>( difficulty + 1 ) );
	}
}

// Appending to an empty list would give the new profile index 0, the default's place, so load the
// list first.
int32_t ComputerProfileList::AddProfile( const char *name, const float values[NUM_PROFILE_VALUES] ) {
	ComputerProfile p;
	p.name.AssignNarrow( name != nullptr ? name : "" );
	for ( int32_t i = 0; i < NUM_PROFILE_VALUES; i++ ) {
		p.values[i] = values[i];
	}
	profiles.push_back( p );
	return static_cast<int32_t>( profiles.size() ) - 1;
}

bool ComputerProfileList::SaveState( Q_ByteWriter &out, bool withVersion ) const {
	if ( withVersion ) {
		out.WriteS32( 1 );
	}
	out.WriteU32( flags );
	out.WriteU32( static_cast<uint32_t>( profiles.size() ) );
	for ( const ComputerProfile &p : profiles ) {
		if ( withVersion ) {
			out.WriteS32( 1 );
		}
		out.WriteString( p.fileName );
		out.WriteString( p.name );
		out.WriteFloatArray( p.values, NUM_PROFILE_VALUES );
	}
	// Single writes are not checked; the writer's state is asked once at the end.
	return out.IsOk();
}

/*
================
ComputerProfileList::LoadState

The count is checked against the bytes left before anything is made for it. Values are kept as stored (a received
profile's need not lie in 0..100).
================
*/
bool ComputerProfileList::LoadState( Q_ByteReader &in, bool withVersion ) {
	int32_t	 version = 0;
	uint32_t word = 0, count = 0;
	// The least size per profile is 58 bytes with version words and 54 without, as the leading 4
	// bytes are then absent.
	if ( ( withVersion && !in.ReadS32( version ) ) || !in.ReadU32( word ) ||
		 !in.ReadCount( count, withVersion ? MIN_RECORD_BYTES : MIN_RECORD_BYTES - 4 ) ) {
		return false;
	}
	// Filled apart from the member list, so an early return below leaves both flags and profiles
	// untouched.
	std::vector<ComputerProfile> read( count );
	for ( ComputerProfile &p : read ) {
		if ( ( withVersion && !in.ReadS32( version ) ) || !in.ReadString( p.fileName ) || !in.ReadString( p.name ) ||
			 !in.ReadFloatArray( p.values, NUM_PROFILE_VALUES ) ) {
			return false;
		}
	}
	flags = word;
	profiles = std::move( read );
	return true;
}

bool ComputerProfileList::WriteWithVersion( Q_File &file ) const {
	Q_ByteWriter out( file );
	// Flush runs only after a successful save, and its failure also makes the result false.
	return SaveState( out, true ) && out.Flush();
}

bool ComputerProfileList::ReadWithVersion( Q_File &file ) {
	Q_ByteReader in( file );
	return LoadState( in, true );
}
