#include "base/Q_StringTable.h"

#include "base/Q_ByteReader.h"

#include <new>

/*
Empty table.
*/
Q_StringTable::Q_StringTable() : strings( nullptr ), text( nullptr ), count( 0 ) {}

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
	for ( uint32_t i = 0; i < count; i++ ) {
		strings[i].~Q_String();
	}
	::operator delete( strings );
	delete[] text;
	strings = nullptr;
	text = nullptr;
	count = 0;
}

/*
Reads count and byte size, then count terminated strings from the units behind the two words; fails
for a block of 7 bytes or fewer, a byte size beyond the block, more strings than maxCount or than
units, a string without its terminator, or strings out of order. Each string views its own units in
one shared buffer (cut at Q_String::MAX_CAPACITY like any string), so memory stays in proportion to
the block.
*/
bool Q_StringTable::Load( const uint8_t *block, uint32_t blockSize, uint32_t maxCount ) {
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
	if ( n > units || n > maxCount ) {
		return false; // every string needs at least its terminator
	}
	char16_t *raw = new char16_t[units + 1];
	if ( !reader.ReadU16Array( reinterpret_cast<uint16_t *>( raw ), units ) ) {
		delete[] raw;
		return false;
	}
	raw[units] = 0;
	char16_t *pool = new char16_t[units + 1];
	Q_String *table = static_cast<Q_String *>( ::operator new( sizeof( Q_String ) * ( n > 0 ? n : 1 ) ) );
	uint32_t  built = 0;
	bool	  ok = true;
	uint32_t  start = 0;
	for ( uint32_t i = 0; i < n; i++ ) {
		uint32_t end = start;
		while ( end < units && raw[end] != 0 ) {
			end++;
		}
		if ( end >= units ) {
			ok = false;
			break;
		}
		const uint32_t length = end - start;
		const uint32_t kept = length < Q_String::MAX_CAPACITY ? length : Q_String::MAX_CAPACITY;
		Q_String	  *view = new ( &table[i] ) Q_String( kept, pool + start, false );
		view->AssignWide( raw + start );
		built++;
		if ( i > 0 && table[i - 1].Compare( table[i], false ) > 0 ) {
			ok = false;
			break;
		}
		start = end + 1;
	}
	delete[] raw;
	if ( !ok ) {
		for ( uint32_t i = 0; i < built; i++ ) {
			table[i].~Q_String();
		}
		::operator delete( table );
		delete[] pool;
		return false;
	}
	strings = table;
	text = pool;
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
