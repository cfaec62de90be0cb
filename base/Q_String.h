#pragma once
// Q_String: the engine's string of UTF-16 text.
//
// A string holds its text in a buffer of `capacity` + 1 units, always terminated at `length`. An own
// string starts with 64 characters and grows to exactly the length an operation needs, never beyond
// 4096; a string over a caller buffer (the Q_FixedString family) never grows. Whatever does not fit is
// cut at the capacity. Every change invalidates the cached narrow copy, which GetNarrow rebuilds on
// request. "Narrow" or "ANSI" text is code page 1252.
//
// Formatting follows the Windows printf conventions: in a narrow format %s takes narrow text and %S
// UTF-16 text; in a UTF-16 format %s takes UTF-16 text and %S narrow text; %c and %C alike. The length
// modifier l means 32 bits (as on Windows), ll and I64 mean 64 bits. Formatting, insertion and narrow
// reads use scratch buffers of the calling thread.
//
// Search results and starts are indices; −1 is "not found" as a result and "the natural end" as a
// start. Case-insensitive comparison folds the ASCII letters only.
//
// The file form (every string of every data file): u8 encoding (0 UTF-16, else ANSI), u32 count =
// length + 1 (0 for the empty string, then nothing follows), the characters with their terminator.
// The memory form (network messages): u8 encoding, u32 length, then UTF-16 length + 1 units with the
// terminator, or ANSI length bytes without one.

#include <cstdarg>
#include <cstdint>

class Q_File;

class Q_String {
public:
	static const unsigned int DEFAULT_CAPACITY = 64;
	static const unsigned int MAX_CAPACITY = 4096;
	static const unsigned int INT_CAPACITY = 33;

	// Own buffer of 64 characters: empty, one character (empty for 0), a copy, or a decimal number.
	Q_String();
	Q_String( char16_t character );
	Q_String( const Q_String &other );
	Q_String( int value );
	Q_String( unsigned int value );
	// Own buffer of 64 characters, then formatted: a literal is its own format, so "%" must be "%%".
	Q_String( const char *format, ... );
	Q_String( const char16_t *format, ... );
	// Over a caller buffer of capacity + 1 units (freed on destruction only when owned): empty, a copy,
	// one character (a narrow one widened as a signed byte) or a decimal number.
	Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer );
	Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, const Q_String &other );
	Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, char16_t character );
	Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, char character );
	Q_String( unsigned int capacity, char16_t *buffer, bool ownsBuffer, unsigned int value );
	~Q_String();

	const char16_t *GetBuffer() const { return buffer; }
	char16_t	   *GetBuffer() { return buffer; }
	unsigned int	GetLength() const { return length; }
	unsigned int	GetCapacity() const { return capacity; }
	bool			OwnsBuffer() const { return ownsBuffer; }
	char16_t		operator[]( unsigned int index ) const { return buffer[index]; }
	bool			IsEmpty() const { return length == 0; }
	// The text read as a base-10 integer (leading whitespace and sign allowed); 0 when empty.
	int				ToInt() const;
	// The code page 1252 copy of the text, rebuilt only after a change.
	const char	   *GetNarrow() const;
	// Negative, 0 or positive: ordinal when exact, else with ASCII letters folded.
	int				Compare( const Q_String &other, bool exact ) const;
	// Same length and the same units.
	bool			Equals( const Q_String &other ) const;
	bool			NotEquals( const Q_String &other ) const { return !Equals( other ); }
	bool			operator==( const Q_String &other ) const { return Equals( other ); }
	// True when the two texts agree up to the end of the shorter one.
	static bool		IsPrefixOf( const char16_t *a, const char16_t *b, bool exact );

	// Assignment: grow to the length needed when allowed, cut at the capacity.
	Q_String &operator=( const Q_String &other );
	void	  Assign( const Q_String &other );
	void	  AssignNarrow( const char *text );
	void	  AssignWide( const char16_t *text );
	void	  AssignChar( char16_t character );
	void	  Clear();
	// Decimal text; a string that cannot reach 33 characters becomes empty.
	void	  AssignInt( int value );
	void	  AssignUnsigned( unsigned int value );
	// Formatting: a result beyond 4096 characters counts as 4096.
	void	  Format( const char *format, ... );
	void	  FormatV( const char *format, va_list args );
	void	  FormatWide( const char16_t *format, ... );
	void	  FormatVWide( const char16_t *format, va_list args );

	// Appends, growing when allowed, cut at the capacity.
	void		 Append( const Q_String &other );
	void		 AppendWide( const char16_t *text );
	// Inserts at index (index = length appends, beyond it nothing happens); the tail is cut at the capacity.
	void		 Insert( unsigned int index, const Q_String &other );
	// Removes count characters at index; the text ends at index when they reach its end.
	void		 Delete( unsigned int index, unsigned int count );
	// Keeps at most count characters from index; nothing when index is at or beyond the length.
	void		 Mid( unsigned int index, unsigned int count );
	// Keeps the characters start to end inclusive; empty when end < start or end >= length.
	void		 SubString( unsigned int start, unsigned int end );
	// Keeps the first last + 1 characters (SubString from 0); empty when last is at or beyond the length.
	void		 KeepFirst( unsigned int last ) { SubString( 0, last ); }
	void		 MakeLower();
	// Removes leading or trailing characters of the set; an empty set removes nothing.
	void		 TrimLeft( const Q_String &set );
	void		 TrimRight( const Q_String &set );
	void		 Trim( const Q_String &set );
	void		 TrimWhitespace();
	// Replaces every occurrence, searching on after each inserted text; returns the count.
	unsigned int Replace( const Q_String &pattern, const Q_String &replacement, bool exact );
	// Grows an own buffer to exactly newCapacity; refused above 4096 or for a caller buffer.
	bool		 Reserve( unsigned int newCapacity );

	// First or last index of a character or pattern from start (−1: the natural end); −1 when none.
	int FindChar( char16_t character, int start = -1, bool exact = true ) const;
	int FindCharReverse( char16_t character, int start = -1, bool exact = true ) const;
	int Find( const Q_String &pattern, int start = -1, bool exact = true ) const;
	int FindReverse( const Q_String &pattern, int start = -1, bool exact = true ) const;

	// Paths (Q_PathString.h has the free path helpers).
	// Starts with a backslash, or with a letter, a colon and a backslash.
	bool IsAbsolutePath() const;
	// Unless absolute, inserts the current directory and a backslash in front.
	void MakeAbsolutePath();
	// The current directory, with a backslash when asked.
	void AssignCurrentDirectory( bool addBackslash );
	// Empty becomes "\"; otherwise a backslash is appended unless the text ends in one.
	void EnsureTrailingBackslash();
	void RemoveTrailingBackslash();
	// Cuts before the last dot unless a backslash follows it.
	void RemoveExtension();
	// Adds the extension (with its dot) only when the path has none.
	void SetDefaultExtension( const Q_String &extension );

	// The memory form; false (0 written) when the buffer is smaller than 2 × length + 7 bytes.
	bool WriteToBuffer( void *out, unsigned int size, unsigned int *written ) const;
	// Reads the memory form; false when the block is short or the text does not fit.
	bool ReadFromBuffer( const void *in, unsigned int size, unsigned int *consumed );
	// The file form (always UTF-16); true when every write succeeded.
	bool WriteToFile( Q_File &file ) const;
	// Reads the file form; false on a short read or when the text does not fit.
	bool ReadFromFile( Q_File &file );

protected:
	// Sets the length to min(count, capacity) after `count` units were placed, and terminates.
	void SetLengthCut( unsigned int count );
	// Reserve when the capacity is below `needed`.
	void Need( unsigned int needed );
	// Assigns `count` UTF-16 units.
	void AssignUnits( const char16_t *text, unsigned int count );
	// Assigns `count` narrow bytes.
	void AssignNarrowCount( const char *text, unsigned int count );
	void Changed() { narrowValid = false; }

	unsigned int		 capacity;
	char16_t			*buffer;
	bool				 ownsBuffer;
	unsigned int		 length;
	mutable char		*narrow;
	mutable unsigned int narrowCapacity;
	mutable bool		 narrowValid;
};

// Lower-cases a terminated UTF-16 text in place (ASCII letters) and returns it; null gives null.
char16_t *LowerCaseString( char16_t *text );

// Copies at most size − 1 units and terminates; false for a null destination, size 0 or a cut source.
bool CopyStringBounded( char16_t *destination, unsigned int size, const char16_t *source );

// The number of units before the terminator; 0 for null.
unsigned int WideLength( const char16_t *text );

// Formats a UTF-16 format into `out` (capacity + 1 units), cut at `capacity`; returns the length written.
unsigned int FormatWideText( char16_t *out, unsigned int capacity, const char16_t *format, va_list args );

// Formats a narrow format into `out` (capacity + 1 bytes), cut at `capacity`; returns the length written.
unsigned int FormatNarrowText( char *out, unsigned int capacity, const char *format, va_list args );
