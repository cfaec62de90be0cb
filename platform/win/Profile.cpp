/*
 * Reads and edits ini files by loading the whole file for each call. ReadProfile splits the text
 * into lines and ParseLine classifies each one, while the original text stays beside the parsed
 * parts. Lookups go through FindSection and FindKey, and GetPrivateProfileInt is built on
 * GetPrivateProfileString. A write changes the line list, joins it again with JoinProfile and
 * hands the result to ReplaceFile. No state is kept between calls, so edits made by other programs
 * are seen at the next call.
 */
#include "platform/win/Profile.h"

#include "platform/win/WinFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace win {

namespace {

constexpr size_t kMaxProfileBytes = 4u * 1024u * 1024u; // larger files are not profiles

/*
===============================================================================

	Names

===============================================================================
*/

bool EqualNoCase( std::string_view a, std::string_view b ) {
	// Only A to Z are folded, byte by byte, so the length cannot change and unequal sizes settle
	// the answer.
	if ( a.size() != b.size() ) {
		return false;
	}
	for ( size_t i = 0; i < a.size(); i++ ) {
		char x = a[i], y = b[i];
		if ( x >= 'A' && x <= 'Z' ) x = static_cast<char>( x - 'A' + 'a' );
		if ( y >= 'A' && y <= 'Z' ) y = static_cast<char>( y - 'A' + 'a' );
		if ( x != y ) {
			return false;
		}
	}
	return true;
}

// The host path of an engine path; empty when it cannot be mapped.
std::string ResolveHostPath( const char *enginePath ) {
	char host[4096];
	return MapToHostPath( enginePath, host, sizeof( host ) ) ? std::string( host ) : std::string();
}

/*
===============================================================================

	Profile text

===============================================================================
*/

enum class LineKind {
	Other,
	Section,
	Key
};

// JoinProfile writes back only the text; the other fields serve lookups. An edit must therefore
// replace the whole line through ParseLine, or the two would disagree.
struct ProfileLine {
	std::string text; // the line without its end
	LineKind	kind = LineKind::Other;
	std::string name;  // section or key name, trimmed
	std::string value; // key value, trimmed, quotes kept
};

// The defaults describe a new file: CR LF line ends and a line end after the last line.
struct ProfileText {
	std::vector<ProfileLine> lines;
	bool					 crlf = true;
	bool					 finalNewline = true;
};

// A line feed is absent here because lines are already split on it; a stray carriage return counts
// as a blank.
bool IsBlank( char c ) {
	return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim( std::string_view s ) {
	size_t b = 0, e = s.size();
	while ( b < e && IsBlank( s[b] ) ) b++;
	while ( e > b && IsBlank( s[e - 1] ) ) e--;
	return std::string( s.substr( b, e - b ) );
}

// Classifies one line without altering its text: " Width = 640" gives the key "Width" with the
// value "640", and the blanks survive in the text.
ProfileLine ParseLine( std::string text ) {
	ProfileLine line;
	line.text = std::move( text );
	const std::string t = Trim( line.text );
	if ( t.empty() || t[0] == ';' ) {
		return line;
	}
	if ( t[0] == '[' ) {
		const size_t close = t.find( ']' );
		line.kind = LineKind::Section;
		// Text after the bracket is ignored, so "[Video] x" names the section "Video". Without a
		// closing bracket the rest of the line is the name.
		line.name = Trim( std::string_view( t ).substr( 1, close == std::string::npos ? std::string::npos : close - 1 ) );
		return line;
	}
	const size_t eq = t.find( '=' );
	// A line with no '=' stays Other: lookups pass over it, but it is still written back.
	if ( eq == std::string::npos ) {
		return line;
	}
	line.kind = LineKind::Key;
	// The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
	line.name = Trim( std::string_view( t ).substr( 0, eq ) );
	line.value = Trim( std::string_view( t ).substr( eq + 1 ) );
	return line;
}

// Reads the file; a missing file is an empty profile. False when the file exists
// but cannot be read or is too large to be a profile.
bool ReadProfile( const std::string &hostPath, ProfileText &profile ) {
	profile = ProfileText();
	FILE *f = fopen( hostPath.c_str(), "rb" );
	if ( !f ) {
		struct stat st;
		// If stat finds the file although it could not be opened, this is a failure and not an
		// empty profile; otherwise a write would replace contents it never saw.
		return stat( hostPath.c_str(), &st ) != 0;
	}
	std::string data;
	char		chunk[4096];
	size_t		n;
	bool		ok = true;
	while ( ( n = fread( chunk, 1, sizeof( chunk ), f ) ) > 0 ) {
		// The limit is tested before appending, so the data held in memory never exceeds it.
		if ( data.size() + n > kMaxProfileBytes ) {
			ok = false;
			break;
		}
		data.append( chunk, n );
	}
	if ( ferror( f ) ) {
		ok = false;
	}
	fclose( f );
	if ( !ok ) {
		return false;
	}
	size_t pos = 0;
	bool   sawLf = false, sawCrLf = false;
	while ( pos < data.size() ) {
		size_t end = data.find( '\n', pos );
		// The last line has no line end. Remembering this lets JoinProfile leave it that way; an
		// empty file never gets here and keeps the defaults.
		if ( end == std::string::npos ) {
			profile.lines.push_back( ParseLine( data.substr( pos ) ) );
			profile.finalNewline = false;
			break;
		}
		size_t lineEnd = end;
		// The carriage return is part of the line end and not of the text, since JoinProfile adds
		// the line end back.
		if ( lineEnd > pos && data[lineEnd - 1] == '\r' ) {
			lineEnd--;
			sawCrLf = true;
		} else {
			sawLf = true;
		}
		profile.lines.push_back( ParseLine( data.substr( pos, lineEnd - pos ) ) );
		pos = end + 1;
	}
	// One CR LF is enough to choose CR LF for the whole file, as is having no line feed at all.
	// Only a file whose line ends are all bare line feeds is written with them.
	profile.crlf = sawCrLf || !sawLf;
	return true;
}

// Index of the first header of the section, or -1.
int FindSection( const ProfileText &profile, const char *section ) {
	for ( size_t i = 0; i < profile.lines.size(); i++ ) {
		if ( profile.lines[i].kind == LineKind::Section && EqualNoCase( profile.lines[i].name, section ) ) {
			return static_cast<int>( i );
		}
	}
	return -1;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd( const ProfileText &profile, int header ) {
	size_t i = static_cast<size_t>( header ) + 1;
	while ( i < profile.lines.size() && profile.lines[i].kind != LineKind::Section ) {
		i++;
	}
	return i;
}

// Searches just the section that starts at this header and returns the first match or -1. The
// header must be a valid index, so callers test FindSection's result for -1 first.
int FindKey( const ProfileText &profile, int header, const char *key ) {
	const size_t end = SectionEnd( profile, header );
	for ( size_t i = static_cast<size_t>( header ) + 1; i < end; i++ ) {
		if ( profile.lines[i].kind == LineKind::Key && EqualNoCase( profile.lines[i].name, key ) ) {
			return static_cast<int>( i );
		}
	}
	return -1;
}

std::string Unquote( const std::string &value ) {
	// The size test keeps a lone quote from being taken as both ends of a pair. Mismatched quotes
	// stay, and just the outer pair is removed.
	if ( value.size() >= 2 && ( value[0] == '"' || value[0] == '\'' ) && value.back() == value[0] ) {
		return value.substr( 1, value.size() - 2 );
	}
	return value;
}

// Folds the same letters as EqualNoCase, so NameList treats two names as equal exactly when the
// lookups do.
std::string FoldName( const std::string &name ) {
	std::string folded = name;
	for ( char &c : folded ) {
		if ( c >= 'A' && c <= 'Z' ) c = static_cast<char>( c - 'A' + 'a' );
	}
	return folded;
}

// Names in order of first occurrence, each once whatever its case; a set of the folded names keeps it linear.
class NameList {
public:
	void Add( const std::string &name ) {
		// The insert reports whether the folded name was new; the list keeps the spelling seen
		// first.
		if ( seen.insert( FoldName( name ) ).second ) {
			names.push_back( name );
		}
	}
	const std::vector<std::string> &Names() const { return names; }

private:
	std::vector<std::string>		names;
	std::unordered_set<std::string> seen;
};

uint32_t CopyValue( const std::string &value, char *out, uint32_t size ) {
	// Without this test, size - 1 would wrap around to a huge length.
	if ( size == 0 ) {
		return 0;
	}
	// One character is reserved for the null: "hello" into a size of 4 gives "hel" and returns 3.
	const size_t n = value.size() < size - 1 ? value.size() : size - 1;
	memcpy( out, value.data(), n );
	out[n] = '\0';
	return static_cast<uint32_t>( n );
}

// Packs names one after another, each with its null, then one more null. "ab" and "cd" need 7
// characters and return 6; with a size of 6 the buffer holds "ab", "c" and two nulls, and 4 is
// returned.
uint32_t CopyList( const std::vector<std::string> &names, char *out, uint32_t size ) {
	if ( size == 0 ) {
		return 0;
	}
	if ( size == 1 ) {
		out[0] = '\0';
		return 0;
	}
	size_t pos = 0;
	for ( const std::string &name : names ) {
		// The 2 covers this name's own null and the one that ends the list, so the final null
		// always has room after the loop.
		if ( pos + name.size() + 2 > size ) {
			if ( pos < size - 2 ) {
				memcpy( out + pos, name.data(), size - 2 - pos );
			}
			out[size - 2] = '\0';
			out[size - 1] = '\0';
			return size - 2;
		}
		memcpy( out + pos, name.data(), name.size() );
		pos += name.size();
		out[pos++] = '\0';
	}
	out[pos] = '\0';
	// An empty list still needs two nulls. The second fits because sizes 0 and 1 have returned
	// already.
	if ( pos == 0 ) {
		out[1] = '\0';
	}
	return static_cast<uint32_t>( pos );
}

// Writes the data to a temporary file and renames it over the target. It sits in the target's
// folder because a rename cannot cross file systems.
bool ReplaceFile( const std::string &hostPath, const std::string &data ) {
	const size_t	  slash = hostPath.rfind( '/' );
	const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr( 0, slash + 1 );
	const std::string name = slash == std::string::npos ? hostPath : hostPath.substr( slash + 1 );
	std::string		  temp = folder + "." + name + ".XXXXXX";
	// mkstemp overwrites the X characters with the name it picked, so it needs a writable,
	// null-terminated buffer.
	std::vector<char> tempName( temp.begin(), temp.end() );
	tempName.push_back( '\0' );
	const int fd = mkstemp( tempName.data() );
	if ( fd < 0 ) {
		return false;
	}
	// A read-only file stays as it is; otherwise the new file keeps the old one's permissions.
	struct stat old;
	const bool	exists = stat( hostPath.c_str(), &old ) == 0;
	// A rename needs write permission on the folder, not on the file it replaces, so a read-only
	// file must be checked for explicitly.
	if ( exists && access( hostPath.c_str(), W_OK ) != 0 ) {
		close( fd );
		unlink( tempName.data() );
		return false;
	}
	// mkstemp creates the file readable and writable by its owner alone, so the permissions have
	// to be set before it takes the old file's place.
	bool   ok = fchmod( fd, exists ? ( old.st_mode & 07777 ) : 0644 ) == 0;
	size_t done = 0;
	while ( ok && done < data.size() ) {
		// write may take fewer bytes than asked, so the loop goes on from where it stopped.
		const ssize_t w = write( fd, data.data() + done, data.size() - done );
		if ( w <= 0 ) {
			ok = false;
		} else {
			done += static_cast<size_t>( w );
		}
	}
	// The data must reach the disk before the rename; otherwise a crash could leave the final name
	// on an incomplete file.
	ok = ok && fsync( fd ) == 0;
	// close stands first in the condition so that the descriptor is released even after an earlier
	// failure.
	ok = ( close( fd ) == 0 ) && ok;
	ok = ok && rename( tempName.data(), hostPath.c_str() ) == 0;
	if ( !ok ) {
		unlink( tempName.data() );
	}
	return ok;
}

// Text that fits on one line and holds none of the characters that would end it early.
bool IsWritableName( const char *text, const char *stops ) {
	// A line break would split the entry in two, and a stop character would make ParseLine cut the
	// name short when it is read back.
	return strpbrk( text, "\r\n" ) == nullptr && ( *stops == '\0' || strpbrk( text, stops ) == nullptr );
}

std::string JoinProfile( const ProfileText &profile ) {
	const char *eol = profile.crlf ? "\r\n" : "\n";
	std::string data;
	for ( size_t i = 0; i < profile.lines.size(); i++ ) {
		data += profile.lines[i].text;
		// The last line gets a line end only if the file had one or an edit asked for it.
		if ( i + 1 < profile.lines.size() || profile.finalNewline ) {
			data += eol;
		}
	}
	return data;
}

} // namespace

/*
================
GetPrivateProfileString
================
*/
uint32_t GetPrivateProfileString( const char *section, const char *key, const char *defaultText, char *returned,
								  uint32_t size, const char *fileName ) {
	if ( returned == nullptr || size == 0 ) {
		return 0;
	}
	ProfileText		  profile;
	const std::string hostPath = fileName ? ResolveHostPath( fileName ) : std::string();
	// A file that cannot be mapped or read answers like an empty one, giving the default or an
	// empty list. WritePrivateProfileString refuses in the same case.
	if ( hostPath.empty() || !ReadProfile( hostPath, profile ) ) {
		profile = ProfileText();
	}
	if ( section == nullptr ) {
		NameList names;
		for ( const ProfileLine &line : profile.lines ) {
			if ( line.kind == LineKind::Section ) {
				names.Add( line.name );
			}
		}
		return CopyList( names.Names(), returned, size );
	}
	const int header = FindSection( profile, section );
	if ( key == nullptr ) {
		NameList names;
		// A missing section gives an empty list. If the section occurs twice, just the keys under
		// its first header are listed.
		if ( header >= 0 ) {
			const size_t end = SectionEnd( profile, header );
			for ( size_t i = static_cast<size_t>( header ) + 1; i < end; i++ ) {
				if ( profile.lines[i].kind == LineKind::Key ) {
					names.Add( profile.lines[i].name );
				}
			}
		}
		return CopyList( names.Names(), returned, size );
	}
	const int line = header >= 0 ? FindKey( profile, header, key ) : -1;
	if ( line >= 0 ) {
		// A key that is present with an empty value returns an empty string here, not the default.
		return CopyValue( Unquote( profile.lines[line].value ), returned, size );
	}
	std::string fallback = defaultText ? defaultText : "";
	while ( !fallback.empty() && fallback.back() == ' ' ) {
		fallback.pop_back();
	}
	return CopyValue( fallback, returned, size );
}

/*
================
GetPrivateProfileInt
================
*/
uint32_t GetPrivateProfileInt( const char *section, const char *key, int32_t defaultValue, const char *fileName ) {
	if ( section == nullptr || key == nullptr ) {
		return static_cast<uint32_t>( defaultValue );
	}
	char text[64];
	// A length of 0 covers a missing key, an empty value and an empty pair of quotes, so all three
	// give the default.
	if ( GetPrivateProfileString( section, key, "", text, sizeof( text ), fileName ) == 0 ) {
		return static_cast<uint32_t>( defaultValue );
	}
	const char *p = text;
	bool		negative = false;
	if ( *p == '-' || *p == '+' ) {
		negative = *p == '-';
		p++;
	}
	int64_t value = 0;
	while ( *p >= '0' && *p <= '9' ) {
		value = value * 10 + ( *p - '0' );
		// Clamping after each digit keeps the 64-bit value from overflowing however long the
		// number is. The limit is one above the largest positive result so that -2147483648 stays
		// reachable: "-3000000000" gives that, and "3000000000" ends as 2147483647 below.
		if ( value > 0x80000000LL ) {
			value = 0x80000000LL;
		}
		p++;
	}
	if ( negative ) {
		value = -value;
	} else if ( value > 0x7FFFFFFFLL ) {
		value = 0x7FFFFFFFLL;
	}
	// Negative results come back as their unsigned bit pattern: "-5" returns 4294967295 - 4, which
	// the caller casts back to a signed type.
	return static_cast<uint32_t>( static_cast<int32_t>( value ) );
}

/*
================
WritePrivateProfileString
================
*/
bool WritePrivateProfileString( const char *section, const char *key, const char *text, const char *fileName ) {
	if ( section == nullptr || fileName == nullptr || !IsWritableName( section, "]" ) ||
		 ( key && !IsWritableName( key, "=" ) ) || ( text && !IsWritableName( text, "" ) ) ) {
		return false;
	}
	const std::string hostPath = ResolveHostPath( fileName );
	ProfileText		  profile;
	// Going on after a failed read would replace the existing file with little more than the new
	// entry.
	if ( hostPath.empty() || !ReadProfile( hostPath, profile ) ) {
		return false;
	}
	const int header = FindSection( profile, section );
	if ( key == nullptr ) {
		if ( header < 0 ) {
			// There is nothing to delete, so the call succeeds without touching the file.
			return true;
		}
		// Comments and blank lines up to the next header go with the section. A second section of
		// the same name stays and becomes the one lookups find.
		profile.lines.erase( profile.lines.begin() + header, profile.lines.begin() + SectionEnd( profile, header ) );
	} else if ( text == nullptr ) {
		const int line = header >= 0 ? FindKey( profile, header, key ) : -1;
		if ( line < 0 ) {
			return true;
		}
		profile.lines.erase( profile.lines.begin() + line );
	} else {
		const int line = header >= 0 ? FindKey( profile, header, key ) : -1;
		if ( line >= 0 ) {
			ProfileLine &kept = profile.lines[line];
			// The key keeps its spelling from the file, but blanks around '=' and quotes are not
			// carried over: "Width = 640" set to 800 becomes "Width=800".
			kept = ParseLine( kept.name + "=" + text );
		} else if ( header >= 0 ) {
			// After the section's last non-blank line, so blank separators stay in place.
			size_t at = SectionEnd( profile, header );
			// Stops right after the header at the latest, so a section of blank lines gets its key
			// directly below the header.
			while ( at > static_cast<size_t>( header ) + 1 && Trim( profile.lines[at - 1].text ).empty() ) {
				at--;
			}
			profile.lines.insert( profile.lines.begin() + at, ParseLine( std::string( key ) + "=" + text ) );
		} else {
			// A blank line sets the new section apart, unless the file is empty or already ends
			// with one.
			if ( !profile.lines.empty() && !Trim( profile.lines.back().text ).empty() ) {
				profile.lines.push_back( ParseLine( std::string() ) );
			}
			std::string sectionHeader( 1, '[' );
			sectionHeader += section;
			sectionHeader += ']';
			profile.lines.push_back( ParseLine( sectionHeader ) );
			profile.lines.push_back( ParseLine( std::string( key ) + "=" + text ) );
		}
		// Lines may have been added at the end, so the file now closes with a line end even if it
		// had none.
		profile.finalNewline = true;
	}
	return ReplaceFile( hostPath, JoinProfile( profile ) );
}

} // namespace win
