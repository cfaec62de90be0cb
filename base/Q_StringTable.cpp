#include "base/Q_StringTable.h"

#include "base/Q_ByteReader.h"

/*
Empty table.
*/
Q_StringTable::Q_StringTable() : strings( nullptr ), count( 0 ) {}

/*
Frees the strings.
*/
Q_StringTable::~Q_StringTable() {
	Clear();
}

/*
Frees the strings; the table is empty.
*/
void Q_StringTable::Clear() {
	delete[] strings;
	strings = nullptr;
	count = 0;
}

/*
Reads count and byte size, then count terminated strings from the units behind the two words; fails
for a block of 7 bytes or fewer, a byte size beyond the block, a string without its terminator, more
strings than units, or strings out of order.
*/
bool Q_StringTable::Load( const uint8_t *block, uint32_t blockSize ) {
	Clear();
	if ( block == nullptr || blockSize <= 7 ) {
		return false;
	}
	Q_ByteReader reader( block, blockSize );
	uint32_t	 n = 0, byteSize = 0;
	reader.ReadU32( n );
	reader.ReadU32( byteSize );
	if ( !reader.IsOk() || blockSize < byteSize ) {
		return false;
	}
	const uint32_t units = ( blockSize - 8 ) / 2;
	if ( n > units ) {
		return false; // every string needs at least its terminator
	}
	char16_t *text = new char16_t[units + 1];
	reader.ReadU16Array( reinterpret_cast<uint16_t *>( text ), units );
	text[units] = 0;
	Q_String *table = new Q_String[n > 0 ? n : 1];
	bool	  ok = reader.IsOk();
	uint32_t  start = 0;
	for ( uint32_t i = 0; ok && i < n; i++ ) {
		uint32_t end = start;
		while ( end < units && text[end] != 0 ) {
			end++;
		}
		if ( end >= units ) {
			ok = false;
			break;
		}
		table[i].AssignWide( text + start );
		if ( i > 0 && table[i - 1].Compare( table[i], false ) > 0 ) {
			ok = false;
		}
		start = end + 1;
	}
	delete[] text;
	if ( !ok ) {
		delete[] table;
		return false;
	}
	strings = table;
	count = n;
	return true;
}

/*
Bisection over the sorted strings, then a check of the two that remain.
*/
bool Q_StringTable::Find( const Q_String &key, uint32_t *index ) const {
	if ( count == 0 ) {
		return false;
	}
	uint32_t lo = 0, hi = count - 1;
	while ( lo != hi && hi - lo != 1 ) {
		uint32_t mid = ( lo + hi ) / 2;
		int		 c = key.Compare( strings[mid], false );
		if ( c == 0 ) {
			*index = mid;
			return true;
		}
		if ( c < 0 ) {
			hi = mid;
		} else {
			lo = mid;
		}
	}
	if ( key.Compare( strings[lo], false ) == 0 ) {
		*index = lo;
		return true;
	}
	if ( key.Compare( strings[hi], false ) == 0 ) {
		*index = hi;
		return true;
	}
	return false;
}

/*
String `index`, or null beyond the count.
*/
const Q_String *Q_StringTable::Get( uint32_t index ) const {
	return index < count ? &strings[index] : nullptr;
}
