/*
 * Implements a bounded, zero-terminated UTF-16 string that either owns its buffer or works in one
 * handed to it. Assigned and appended text passes through Need, which may replace the buffer, is
 * copied as far as it fits, and ends in SetLengthCut, which sets length and terminator and marks
 * the narrow copy stale. Text that finds no room is cut. GetNarrow rebuilds the narrow copy on
 * demand, and searches ignore case through Fold. The serialised forms consist of a flag byte, a
 * little-endian count and the characters.
 */
#include "base/Q_String.h"

#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "platform/win/WinText.h"

#include <cstdio>
#include <cstring>

// Scratch buffers of the calling thread: narrow formatting and reads (4096 characters, the stored
// terminator and one more), UTF-16 formatting and the tail moved by Insert.
thread_local char	  g_NarrowScratch[Q_String::MAX_CAPACITY + 2];
thread_local char16_t g_StringScratch[Q_String::MAX_CAPACITY + 1];

// Folds ASCII letters only: 'A' (65) becomes 'a' (97), while accented capitals stay as they are
// and so differ from their small forms even when case is ignored.
static char16_t Fold( char16_t c ) {
	return ( c >= u'A' && c <= u'Z' ) ? static_cast<char16_t>( c + 32 ) : c;
}

static const char16_t s_Whitespace[] = u" \t\n\f\r";

/*
========================
Construction
========================
*/

Q_String::Q_String()
	: capacity( DEFAULT_CAPACITY ), buffer( new char16_t[DEFAULT_CAPACITY + 1] ), ownsBuffer( true ), length( 0 ),
	  narrow( nullptr ), narrowCapacity( 0 ), narrowValid( false ) {
	buffer[0] = 0;
}

Q_String::Q_String( char16_t character ) : Q_String() {
	AssignChar( character );
}

Q_String::Q_String( const Q_String &other ) : Q_String() {
	Assign( other );
}

Q_String::Q_String( int value ) : Q_String() {
	AssignInt( value );
}

Q_String::Q_String( unsigned int value ) : Q_String() {
	AssignUnsigned( value );
}

// The argument is a format, not plain text; text from outside must be passed through "%s".
Q_String::Q_String( const char *format, ... ) : Q_String() {
	va_list args;
	va_start( args, format );
	FormatV( format, args );
	va_end( args );
}

Q_String::Q_String( const char16_t *format, ... ) : Q_String() {
	va_list args;
	va_start( args, format );
	FormatVWide( format, args );
	va_end( args );
}

// The buffer must be non-null and hold capacity + 1 units, since the terminator may land at index
// capacity. With ownsBuffer set it is released by delete[], so it must come from new[]; without it
// the string can never grow and longer text is cut.
Q_String::Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer )
	: capacity( capacity ), buffer( buffer ), ownsBuffer( ownsBuffer ), length( 0 ), narrow( nullptr ), narrowCapacity( 0 ),
	  narrowValid( false ) {
	buffer[0] = 0;
}

Q_String::Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, const Q_String &other )
	: Q_String( capacity, buffer, ownsBuffer ) {
	Assign( other );
}

Q_String::Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, char16_t character )
	: Q_String( capacity, buffer, ownsBuffer ) {
	AssignChar( character );
}

Q_String::Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, char character )
	: Q_String( capacity, buffer, ownsBuffer ) {
	AssignChar( static_cast<char16_t>( static_cast<int16_t>( static_cast<signed char>( character ) ) ) );
}

Q_String::Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, unsigned int value )
	: Q_String( capacity, buffer, ownsBuffer ) {
	AssignUnsigned( value );
}

Q_String::~Q_String() {
	if ( ownsBuffer ) {
		delete[] buffer;
	}
	delete[] narrow;
	buffer = nullptr;
	narrow = nullptr;
}

/*
========================
Internal helpers
========================
*/

void Q_String::SetLengthCut( unsigned int count ) {
	length = count < capacity ? count : capacity;
	buffer[length] = 0;
	narrowValid = false;
}

// May fail silently when the buffer is not owned or the size exceeds MAX_CAPACITY, so callers
// compare with capacity again afterwards. On success buffer is a new allocation, and pointers into
// the old one are dead.
void Q_String::Need( unsigned int needed ) {
	if ( capacity < needed ) {
		Reserve( needed );
	}
}

void Q_String::AssignUnits( const char16_t *text, unsigned int count ) {
	Need( count );
	unsigned int n = count < capacity ? count : capacity;
	memmove( buffer, text, n * sizeof( char16_t ) );
	SetLengthCut( n );
}

void Q_String::AssignNarrowCount( const char *text, unsigned int count ) {
	// Replaces only the wide buffer, so text may be this string's own GetNarrow result.
	Need( count );
	unsigned int n = count < capacity ? count : capacity;
	win::AnsiToWide( text, static_cast<int>( n ), buffer, static_cast<int>( n ) );
	SetLengthCut( n );
}

/*
========================
Access
========================
*/

int Q_String::ToInt() const {
	if ( length == 0 ) {
		return 0;
	}
	const char16_t *p = buffer;
	while ( *p == u' ' || ( *p >= u'\t' && *p <= u'\r' ) ) {
		p++;
	}
	bool negative = false;
	if ( *p == u'-' || *p == u'+' ) {
		negative = *p == u'-';
		p++;
	}
	int64_t value = 0;
	while ( *p >= u'0' && *p <= u'9' ) {
		value = value * 10 + ( *p - u'0' );
		// Capping after each digit keeps value from overflowing however many digits follow. The
		// cap is one above the largest int, so "-2147483648" comes out exactly, while "3000000000"
		// ends as 2147483647 below.
		if ( value > 2147483648LL ) {
			value = 2147483648LL;
		}
		p++;
	}
	if ( negative ) {
		value = -value;
	}
	if ( value > 2147483647LL ) {
		value = 2147483647LL;
	}
	return static_cast<int>( value );
}

// Returns a pointer to a cached copy owned by the string. The text is stale after the next change
// and the memory may be released by a later GetNarrow call, so callers must not keep the pointer.
const char *Q_String::GetNarrow() const {
	if ( narrowValid ) {
		return narrow;
	}
	// The allocation follows the wide capacity, so edits that do not change the capacity reuse it.
	if ( narrow == nullptr || narrowCapacity != capacity ) {
		delete[] narrow;
		narrow = new char[capacity + 1];
		narrowCapacity = capacity;
	}
	int n = 0;
	if ( length != 0 ) {
		n = win::WideToAnsi( buffer, static_cast<int>( length ), narrow, static_cast<int>( length ) );
	}
	narrow[n] = 0;
	narrowValid = true;
	return narrow;
}

int Q_String::Compare( const Q_String &other, bool exact ) const {
	const char16_t *a = buffer;
	const char16_t *b = other.buffer;
	for ( ;; a++, b++ ) {
		char16_t ca = exact ? *a : Fold( *a );
		char16_t cb = exact ? *b : Fold( *b );
		// The terminators take part in the comparison, so a shorter string sorts before its
		// extensions: "ab" against "abc" compares 0 with 'c' and gives -1.
		if ( ca != cb ) {
			return ca < cb ? -1 : 1;
		}
		if ( ca == 0 ) {
			return 0;
		}
	}
}

// Exact match only. The length test rejects unequal sizes before any text is read and keeps memcmp
// inside both buffers.
bool Q_String::Equals( const Q_String &other ) const {
	return length == other.length && memcmp( buffer, other.buffer, length * sizeof( char16_t ) ) == 0;
}

bool Q_String::IsPrefixOf( const char16_t *a, const char16_t *b, bool exact ) {
	if ( a == nullptr || b == nullptr ) {
		return a == b;
	}
	for ( ; *a != 0 && *b != 0; a++, b++ ) {
		if ( exact ? *a != *b : Fold( *a ) != Fold( *b ) ) {
			return false;
		}
	}
	return true;
}

/*
========================
Assignment
========================
*/

Q_String &Q_String::operator=( const Q_String &other ) {
	Assign( other );
	return *this;
}

void Q_String::Assign( const Q_String &other ) {
	if ( &other == this ) {
		return;
	}
	AssignUnits( other.buffer, other.length );
}

void Q_String::AssignNarrow( const char *text ) {
	if ( text == nullptr ) {
		Clear();
		return;
	}
	AssignNarrowCount( text, static_cast<unsigned int>( strlen( text ) ) );
}

void Q_String::AssignWide( const char16_t *text ) {
	if ( text == nullptr ) {
		Clear();
		return;
	}
	unsigned int n = WideLength( text );
	// Text inside this string's own buffer is saved first, because Need in AssignUnits may free
	// that buffer before the copy.
	if ( text >= buffer && text <= buffer + capacity ) {
		memcpy( g_StringScratch, text, ( n < MAX_CAPACITY ? n : MAX_CAPACITY ) * sizeof( char16_t ) );
		text = g_StringScratch;
		n = n < MAX_CAPACITY ? n : MAX_CAPACITY;
	}
	AssignUnits( text, n );
}

void Q_String::AssignChar( char16_t character ) {
	if ( character == 0 ) {
		Clear();
		return;
	}
	Need( 1 );
	buffer[0] = character;
	SetLengthCut( 1 );
}

void Q_String::Clear() {
	length = 0;
	if ( buffer != nullptr ) {
		buffer[0] = 0;
	}
	narrowValid = false;
}

void Q_String::AssignInt( int value ) {
	Need( INT_CAPACITY );
	// A string that still has 32 units or fewer after Need is left empty instead of holding a cut
	// number. For the rest, 16 bytes suffice, as the longest value, "-2147483648", takes 11 and a
	// zero.
	if ( capacity <= 32 ) {
		Clear();
		return;
	}
	char digits[16];
	int	 n = snprintf( digits, sizeof( digits ), "%d", value );
	AssignNarrowCount( digits, static_cast<unsigned int>( n ) );
}

void Q_String::AssignUnsigned( unsigned int value ) {
	Need( INT_CAPACITY );
	if ( capacity <= 32 ) {
		Clear();
		return;
	}
	char digits[16];
	int	 n = snprintf( digits, sizeof( digits ), "%u", value );
	AssignNarrowCount( digits, static_cast<unsigned int>( n ) );
}

void Q_String::Format( const char *format, ... ) {
	va_list args;
	va_start( args, format );
	FormatV( format, args );
	va_end( args );
}

void Q_String::FormatV( const char *format, va_list args ) {
	// The text is complete in the scratch buffer before this string changes, so an argument may be
	// its own GetNarrow text.
	unsigned int n = FormatNarrowText( g_NarrowScratch, MAX_CAPACITY, format, args );
	AssignNarrowCount( g_NarrowScratch, n );
}

void Q_String::FormatWide( const char16_t *format, ... ) {
	va_list args;
	va_start( args, format );
	FormatVWide( format, args );
	va_end( args );
}

void Q_String::FormatVWide( const char16_t *format, va_list args ) {
	// Always through the scratch buffer, so that an argument may be this string's own text.
	unsigned int n = FormatWideText( g_StringScratch, MAX_CAPACITY, format, args );
	AssignUnits( g_StringScratch, n );
}

/*
========================
Editing
========================
*/

void Q_String::Append( const Q_String &other ) {
	if ( &other == this ) {
		Q_String copy( *this );
		Append( copy );
		return;
	}
	Need( length + other.length );
	unsigned int room = capacity - length;
	unsigned int n = other.length < room ? other.length : room;
	memcpy( buffer + length, other.buffer, n * sizeof( char16_t ) );
	SetLengthCut( length + n );
}

void Q_String::AppendWide( const char16_t *text ) {
	if ( text == nullptr ) {
		return;
	}
	unsigned int m = WideLength( text );
	// Need below may free the buffer that text points into, so the units are taken from a copy.
	if ( text >= buffer && text <= buffer + capacity ) {
		Q_String copy( *this );
		copy.Mid( static_cast<unsigned int>( text - buffer ), m );
		Append( copy );
		return;
	}
	Need( length + m );
	unsigned int room = capacity - length;
	unsigned int n = m < room ? m : room;
	memcpy( buffer + length, text, n * sizeof( char16_t ) );
	SetLengthCut( length + n );
}

void Q_String::Insert( unsigned int index, const Q_String &other ) {
	if ( index > length ) {
		return;
	}
	// Inserting writes over the buffer that would also be the source, so a separate copy is
	// needed.
	if ( &other == this ) {
		Q_String copy( *this );
		Insert( index, copy );
		return;
	}
	unsigned int m = other.length;
	Need( length + m );
	unsigned int room = capacity - index;
	// The inserted text alone fills the string: its end is cut and the old tail is dropped.
	if ( room < m ) {
		memcpy( buffer + index, other.buffer, room * sizeof( char16_t ) );
		SetLengthCut( capacity );
		return;
	}
	unsigned int tail = length - index;
	// The tail is set aside because the inserted text overwrites its place. In a fixed buffer of
	// 8, inserting "XYZ" at 2 in "abcdef" leaves room for 3 of the 4 tail units and gives
	// "abXYZcde".
	memcpy( g_StringScratch, buffer + index, tail * sizeof( char16_t ) );
	memcpy( buffer + index, other.buffer, m * sizeof( char16_t ) );
	unsigned int keep = tail < room - m ? tail : room - m;
	memcpy( buffer + index + m, g_StringScratch, keep * sizeof( char16_t ) );
	SetLengthCut( index + m + keep );
}

void Q_String::Delete( unsigned int index, unsigned int count ) {
	if ( index >= length ) {
		return;
	}
	// Written as a subtraction so that a huge count, meaning everything from index on, cannot
	// overflow index + count.
	if ( count >= length - index ) {
		SetLengthCut( index );
		return;
	}
	// Source and destination can overlap, hence memmove. Delete( 1, 2 ) on "abcdef" moves 3 units
	// down and leaves "adef".
	memmove( buffer + index, buffer + index + count, ( length - index - count ) * sizeof( char16_t ) );
	SetLengthCut( length - count );
}

// Keeps up to count units from index on. An index at or past the end leaves the string unchanged,
// whereas SubString clears it for a bad range.
void Q_String::Mid( unsigned int index, unsigned int count ) {
	if ( index >= length ) {
		return;
	}
	unsigned int keep = count < length - index ? count : length - index;
	memmove( buffer, buffer + index, keep * sizeof( char16_t ) );
	SetLengthCut( keep );
}

void Q_String::SubString( unsigned int start, unsigned int end ) {
	if ( end < start || end >= length ) {
		Clear();
		return;
	}
	// Both ends are included: 1 to 3 of "abcdef" keeps 3 units, "bcd".
	unsigned int keep = end - start + 1;
	memmove( buffer, buffer + start, keep * sizeof( char16_t ) );
	SetLengthCut( keep );
}

void Q_String::MakeLower() {
	LowerCaseString( buffer );
	// Folding never changes the length, so only the narrow copy has to be marked stale.
	narrowValid = false;
}

static bool InSet( const Q_String &set, char16_t c ) {
	for ( unsigned int i = 0; i < set.GetLength(); i++ ) {
		if ( set[i] == c ) {
			return true;
		}
	}
	return false;
}

void Q_String::TrimLeft( const Q_String &set ) {
	if ( set.IsEmpty() ) {
		return;
	}
	unsigned int n = 0;
	while ( n < length && InSet( set, buffer[n] ) ) {
		n++;
	}
	if ( n > 0 ) {
		Delete( 0, n );
	}
}

void Q_String::TrimRight( const Q_String &set ) {
	if ( set.IsEmpty() ) {
		return;
	}
	unsigned int n = length;
	while ( n > 0 && InSet( set, buffer[n - 1] ) ) {
		n--;
	}
	if ( n != length ) {
		SetLengthCut( n );
	}
}

void Q_String::Trim( const Q_String &set ) {
	TrimLeft( set );
	TrimRight( set );
}

void Q_String::TrimWhitespace() {
	// The size 5 matches the five characters of s_Whitespace; the two must change together.
	Q_FixedString<5> set( static_cast<const char16_t *>( u"%s" ), s_Whitespace );
	Trim( set );
}

/*
Replaces every occurrence of the pattern; the search resumes after the inserted text, so a replacement
that contains the pattern is not searched again.
*/
unsigned int Q_String::Replace( const Q_String &pattern, const Q_String &replacement, bool exact ) {
	// Delete and Insert change this string during the loop, so a pattern or replacement that is
	// the string itself is copied first.
	if ( &pattern == this || &replacement == this ) {
		Q_String p( pattern ), r( replacement );
		return Replace( p, r, exact );
	}
	if ( length == 0 || pattern.length > length || pattern.length == 0 ) {
		return 0;
	}
	// Replacing a text by itself changes nothing, so it is skipped and counts as 0 replacements.
	if ( pattern.length == replacement.length && pattern.Equals( replacement ) ) {
		return 0;
	}
	unsigned int count = 0;
	int			 i = 0;
	for ( ;; ) {
		i = Find( pattern, i, exact );
		if ( i < 0 ) {
			break;
		}
		Delete( static_cast<unsigned int>( i ), pattern.length );
		Insert( static_cast<unsigned int>( i ), replacement );
		count++;
		i += static_cast<int>( replacement.length );
		if ( static_cast<unsigned int>( i ) >= length ) {
			break;
		}
	}
	return count;
}

// Sets the capacity to exactly newCapacity, which may also shrink the string and cut its text.
// When it returns false nothing has changed.
bool Q_String::Reserve( unsigned int newCapacity ) {
	if ( newCapacity > MAX_CAPACITY || !ownsBuffer ) {
		return false;
	}
	char16_t	*grown = new char16_t[newCapacity + 1];
	unsigned int keep = length < newCapacity ? length : newCapacity;
	memcpy( grown, buffer, keep * sizeof( char16_t ) );
	grown[keep] = 0;
	delete[] buffer;
	buffer = grown;
	capacity = newCapacity;
	length = keep;
	narrowValid = false;
	return true;
}

/*
========================
Search
========================
*/

int Q_String::FindChar( char16_t character, int start, bool exact ) const {
	// A start of -1 means the beginning here and the last character in the reverse searches. Any
	// other start outside the text finds nothing.
	if ( start == -1 ) {
		start = 0;
	}
	if ( start < 0 || static_cast<unsigned int>( start ) >= length ) {
		return -1;
	}
	char16_t c = exact ? character : Fold( character );
	for ( unsigned int i = static_cast<unsigned int>( start ); i < length; i++ ) {
		if ( ( exact ? buffer[i] : Fold( buffer[i] ) ) == c ) {
			return static_cast<int>( i );
		}
	}
	return -1;
}

int Q_String::FindCharReverse( char16_t character, int start, bool exact ) const {
	if ( start == -1 ) {
		// For an empty string this gives -1 again, which the range test below turns into "not
		// found".
		start = static_cast<int>( length ) - 1;
	}
	if ( start < 0 || static_cast<unsigned int>( start ) >= length ) {
		return -1;
	}
	char16_t c = exact ? character : Fold( character );
	for ( int i = start; i >= 0; i-- ) {
		if ( ( exact ? buffer[i] : Fold( buffer[i] ) ) == c ) {
			return i;
		}
	}
	return -1;
}

// The caller makes sure that at least the pattern's length of units remains at text.
static bool MatchAt( const char16_t *text, const Q_String &pattern, bool exact ) {
	for ( unsigned int k = 0; k < pattern.GetLength(); k++ ) {
		if ( exact ? text[k] != pattern[k] : Fold( text[k] ) != Fold( pattern[k] ) ) {
			return false;
		}
	}
	return true;
}

int Q_String::Find( const Q_String &pattern, int start, bool exact ) const {
	unsigned int m = pattern.length;
	if ( start == -1 ) {
		start = 0;
	}
	if ( start < 0 || static_cast<unsigned int>( start ) >= length || m == 0 || m > length ) {
		return -1;
	}
	for ( ;; ) {
		// Jumps to the next place where the pattern's first character occurs and compares the
		// whole pattern only there.
		int i = FindChar( pattern.buffer[0], start, exact );
		if ( i < 0 ) {
			return -1;
		}
		if ( length - static_cast<unsigned int>( i ) >= m && MatchAt( buffer + i, pattern, exact ) ) {
			return i;
		}
		start = i + 1;
	}
}

int Q_String::FindReverse( const Q_String &pattern, int start, bool exact ) const {
	unsigned int m = pattern.length;
	if ( m == 0 || m > length ) {
		return -1;
	}
	if ( start == -1 ) {
		start = static_cast<int>( length ) - 1;
	}
	if ( start < 0 || static_cast<unsigned int>( start ) >= length ) {
		return -1;
	}
	for ( ;; ) {
		int i = FindCharReverse( pattern.buffer[0], start, exact );
		if ( i < 0 ) {
			return -1;
		}
		// A candidate too close to the end for the whole pattern is passed over, and the search
		// goes on to the left.
		if ( length - static_cast<unsigned int>( i ) >= m && MatchAt( buffer + i, pattern, exact ) ) {
			return i;
		}
		// Without this stop the next start would be -1, which means the end of the string, and the
		// loop would begin again.
		if ( i == 0 ) {
			return -1;
		}
		start = i - 1;
	}
}

/*
========================
Paths
========================
*/

bool Q_String::IsAbsolutePath() const {
	// One leading backslash is enough, so both "\dir" and "\\server" count as absolute. The drive
	// form needs at least three characters, as in "C:\".
	if ( length > 0 && buffer[0] == u'\\' ) {
		return true;
	}
	return length > 2 && buffer[1] == u':' && buffer[2] == u'\\';
}

void Q_String::MakeAbsolutePath() {
	if ( IsAbsolutePath() ) {
		return;
	}
	Q_PathString directory;
	directory.AssignCurrentDirectory( true );
	Insert( 0, directory );
}

void Q_String::AssignCurrentDirectory( bool addBackslash ) {
	// An own string takes room for a whole path first, so that the directory is never cut.
	Need( 260 );
	if ( !GetCurrentDirectoryPath( buffer, capacity ) ) {
		// A failed call whose text reaches the end of the buffer is kept as a cut path; shorter
		// text is discarded. With capacity 260, 259 units are kept and 258 are cleared.
		if ( WideLength( buffer ) + 1 < capacity || capacity == 0 ) {
			Clear();
			return;
		}
	}
	// The path was written straight into the buffer, so length and the narrow copy have to catch
	// up.
	SetLengthCut( WideLength( buffer ) );
	if ( addBackslash ) {
		AppendWide( u"\\" );
	}
}

void Q_String::EnsureTrailingBackslash() {
	if ( length == 0 || buffer[length - 1] != u'\\' ) {
		AppendWide( u"\\" );
	}
}

void Q_String::RemoveTrailingBackslash() {
	if ( length > 0 && buffer[length - 1] == u'\\' ) {
		SetLengthCut( length - 1 );
	}
}

void Q_String::RemoveExtension() {
	int dot = FindCharReverse( u'.' );
	// A dot before the last backslash belongs to a directory: "a.b\c" has no extension and stays
	// whole.
	if ( dot < 0 || FindCharReverse( u'\\' ) > dot ) {
		return;
	}
	SetLengthCut( static_cast<unsigned int>( dot ) );
}

void Q_String::SetDefaultExtension( const Q_String &extension ) {
	int dot = FindCharReverse( u'.' );
	// A dot at the very end does not count as an extension. With the default "txt", "name." loses
	// its dot and becomes "name.txt", and "a.b\c" becomes "a.b\c.txt".
	if ( dot >= 0 && static_cast<unsigned int>( dot ) != length - 1 && FindCharReverse( u'\\' ) < dot ) {
		return;
	}
	RemoveExtension();
	if ( extension.IsEmpty() || extension[0] != u'.' ) {
		AppendWide( u"." );
	}
	Append( extension );
}

/*
========================
Serialised forms
========================
*/

static void PutU32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

static uint32_t GetU32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) | ( static_cast<uint32_t>( p[2] ) << 16 ) |
		   ( static_cast<uint32_t>( p[3] ) << 24 );
}

bool Q_String::WriteToBuffer( void *out, unsigned int size, unsigned int *written ) const {
	// Five header bytes, two per character and two for the terminator. "Hi" needs 11 bytes, with a
	// stored count of 2 that leaves the terminator out.
	uint64_t need = 2ull * length + 7;
	if ( written != nullptr ) {
		*written = 0;
	}
	if ( out == nullptr || size < need ) {
		return false;
	}
	uint8_t *p = static_cast<uint8_t *>( out );
	p[0] = 0;
	PutU32( p + 1, length );
	for ( unsigned int i = 0; i <= length; i++ ) {
		p[5 + 2 * i] = static_cast<uint8_t>( buffer[i] );
		p[6 + 2 * i] = static_cast<uint8_t>( buffer[i] >> 8 );
	}
	if ( written != nullptr ) {
		*written = static_cast<unsigned int>( need );
	}
	return true;
}

bool Q_String::ReadFromBuffer( const void *in, unsigned int size, unsigned int *consumed ) {
	if ( consumed != nullptr ) {
		*consumed = 0;
	}
	if ( in == nullptr || size < 5 ) {
		return false;
	}
	const uint8_t *p = static_cast<const uint8_t *>( in );
	bool		   wide = p[0] == 0;
	uint32_t	   count = GetU32( p + 1 );
	// A first byte of 0 marks UTF-16 with a terminator; any other value marks narrow text without
	// one. The sum is taken in 64 bits so that a huge count cannot wrap and pass the size test.
	uint64_t	   need = wide ? 5 + 2ull * ( static_cast<uint64_t>( count ) + 1 ) : 5ull + count;
	if ( consumed != nullptr ) {
		*consumed = 5;
	}
	if ( size < need ) {
		return false;
	}
	if ( count == 0 ) {
		Clear();
		if ( consumed != nullptr ) {
			*consumed = static_cast<unsigned int>( need );
		}
		return true;
	}
	Need( count );
	// The string could not grow to the stored size, and its old text is still intact.
	if ( capacity < count ) {
		return false;
	}
	if ( wide ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			buffer[i] = static_cast<char16_t>( p[5 + 2 * i] | ( p[6 + 2 * i] << 8 ) );
		}
		SetLengthCut( count );
	} else {
		// The stored narrow text has no terminator, so one is added in the scratch buffer.
		// AssignNarrow stops at the first zero, so an embedded zero shortens the result.
		memcpy( g_NarrowScratch, p + 5, count );
		g_NarrowScratch[count] = 0;
		AssignNarrow( g_NarrowScratch );
	}
	if ( consumed != nullptr ) {
		*consumed = static_cast<unsigned int>( need );
	}
	return true;
}

bool Q_String::WriteToFile( Q_File &file ) const {
	uint8_t header[5];
	header[0] = 0;
	// Unlike in WriteToBuffer, the count includes the terminator: "Hi" stores 3 and then three
	// units. An empty string stores 0 and nothing after the header, so the two forms cannot be
	// read by each other's reader.
	PutU32( header + 1, length == 0 ? 0 : length + 1 );
	if ( !file.Write( header, 1, 5, false ) ) {
		return false;
	}
	if ( length == 0 ) {
		return true;
	}
	uint8_t units[2 * ( MAX_CAPACITY + 1 )];
	for ( unsigned int i = 0; i <= length; i++ ) {
		units[2 * i] = static_cast<uint8_t>( buffer[i] );
		units[2 * i + 1] = static_cast<uint8_t>( buffer[i] >> 8 );
	}
	return file.Write( units, 2, length + 1, false );
}

bool Q_String::ReadFromFile( Q_File &file ) {
	uint8_t header[5];
	if ( !file.Read( header, 1, 5 ) ) {
		return false;
	}
	uint32_t count = GetU32( header + 1 );
	if ( count == 0 ) {
		Clear();
		return true;
	}
	Need( count - 1 );
	// Returns with the old text kept, but the file has already moved past the header.
	if ( capacity < count - 1 ) {
		return false;
	}
	if ( header[0] != 0 ) {
		if ( !file.Read( g_NarrowScratch, 1, count ) ) {
			Clear();
			return false;
		}
		g_NarrowScratch[count] = 0;
		AssignNarrow( g_NarrowScratch );
		return true;
	}
	// The units are read directly into the buffer. Capacity is at least count - 1 and the buffer
	// has one unit more, so the stored terminator fits too.
	uint8_t *bytes = reinterpret_cast<uint8_t *>( buffer );
	if ( !file.Read( bytes, 2, count ) ) {
		// The old text may be partly overwritten by now, so the string is emptied rather than left
		// with a length that does not match.
		Clear();
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		// Works in place because both bytes of unit i are read before that same unit is written.
		buffer[i] = static_cast<char16_t>( bytes[2 * i] | ( bytes[2 * i + 1] << 8 ) );
	}
	SetLengthCut( count - 1 );
	return true;
}

/*
========================
Raw UTF-16 texts
========================
*/

char16_t *LowerCaseString( char16_t *text ) {
	if ( text == nullptr ) {
		return nullptr;
	}
	for ( char16_t *p = text; *p != 0; p++ ) {
		*p = Fold( *p );
	}
	return text;
}

// Always terminates a non-empty destination and returns false when the source was cut. With size
// 4, "abc" fits and returns true, while "abcd" leaves "abc" and returns false. A null source gives
// an empty text and true.
bool CopyStringBounded( char16_t *destination, unsigned int size, const char16_t *source ) {
	if ( destination == nullptr || size == 0 ) {
		return false;
	}
	unsigned int n = 0;
	if ( source != nullptr ) {
		while ( n < size - 1 && source[n] != 0 ) {
			destination[n] = source[n];
			n++;
		}
	}
	destination[n] = 0;
	return source == nullptr || source[n] == 0;
}

// Counts units up to the terminator; a null text has length 0.
unsigned int WideLength( const char16_t *text ) {
	unsigned int n = 0;
	while ( text != nullptr && text[n] != 0 ) {
		n++;
	}
	return n;
}
