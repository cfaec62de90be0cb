#ifndef EFFECTS_Q_KEYBLOCKPOOL_H
#define EFFECTS_Q_KEYBLOCKPOOL_H

#include <cstdint>
#include <cstring>
#include <type_traits>

/*
===============================================================================

	Q_KeyBlockPool

	Raw records of one size, allocated in blocks; a free record's first word
	is the link of the free list. Records of one block lie one after the
	other, record size apart, and come off the free list in address order, so
	the records taken from a fresh block form an array.

===============================================================================
*/

class Q_KeyBlockPool {
public:
	Q_KeyBlockPool() : freeHead( nullptr ), blocks( nullptr ), recordSize( 0 ), firstCount( 0 ), growCount( 0 ) {}
	~Q_KeyBlockPool() { FreeBlocks(); }
	Q_KeyBlockPool( const Q_KeyBlockPool & ) = delete;
	Q_KeyBlockPool &operator=( const Q_KeyBlockPool & ) = delete;

	// Frees every block, then allocates a block of the first count (records of at least a pointer's size).
	void  Init( uint32_t size, uint32_t first, uint32_t grow );
	// False for n = 0; n records threaded onto the free list in address order.
	bool  AllocateBlock( uint32_t n );
	// The free head, growing by the grow count when empty; null when it cannot grow.
	void *Take();
	void  FreeBlocks();

	uint32_t GetRecordSize() const { return recordSize; }
	uint32_t GetFirstCount() const { return firstCount; }

private:
	struct Block {
		Block		  *next;
		unsigned char *bytes;
	};

	void	*freeHead;
	Block	*blocks;
	uint32_t recordSize;
	uint32_t firstCount;
	uint32_t growCount;
};

/*
===============================================================================

	Q_KeyBlockArray

	A definition's keys or records of one kind, held in the records of its own
	key pool. The reader sets the pool up for the count the file announces and
	never grows it, so a loaded definition allocates nothing beyond its pools.
	Append adds at the end, InsertByTime keeps time order; push_back, for
	definitions built in code, sets up a larger pool when the present one is
	full.

===============================================================================
*/

template <typename T>
class Q_KeyBlockArray {
	static_assert( std::is_trivially_copyable_v<T>, "key records are raw memory" );
	static_assert( sizeof( T ) >= sizeof( void * ), "a free record holds the link" );

public:
	Q_KeyBlockArray() : first( nullptr ), count( 0 ), capacity( 0 ) {}
	Q_KeyBlockArray( const Q_KeyBlockArray &other ) : Q_KeyBlockArray() { *this = other; }
	Q_KeyBlockArray &operator=( const Q_KeyBlockArray &other );

	// The pool set up for max( n, 1 ) records, no growth; the array is empty.
	void Setup( uint32_t n );
	// False (nothing added) when the pool is full.
	bool Append( const T &value );
	// In order of timeMs; a record whose time is already held is not added (true, nothing done).
	bool InsertByTime( const T &value );
	void push_back( const T &value );
	void clear() {
		count = 0;
		Setup( capacity );
	}

	uint32_t size() const { return count; }
	bool	 empty() const { return count == 0; }
	uint32_t GetCapacity() const { return capacity; }
	T		&operator[]( uint32_t i ) { return first[i]; }
	const T &operator[]( uint32_t i ) const { return first[i]; }
	T		*begin() { return first; }
	T		*end() { return first + count; }
	const T *begin() const { return first; }
	const T *end() const { return first + count; }
	T		&back() { return first[count - 1]; }

private:
	T *TakeNext();

	Q_KeyBlockPool pool;
	T			  *first;
	uint32_t	   count;
	uint32_t	   capacity;
};

template <typename T>
void Q_KeyBlockArray<T>::Setup( uint32_t n ) {
	capacity = n > 0 ? n : 1u;
	pool.Init( static_cast<uint32_t>( sizeof( T ) ), capacity, 0 );
	first = nullptr;
	count = 0;
}

template <typename T>
T *Q_KeyBlockArray<T>::TakeNext() {
	if ( count >= capacity ) {
		return nullptr;
	}
	T *record = static_cast<T *>( pool.Take() );
	if ( record == nullptr ) {
		return nullptr;
	}
	if ( count == 0 ) {
		first = record;
	}
	return record;
}

template <typename T>
bool Q_KeyBlockArray<T>::Append( const T &value ) {
	T *record = TakeNext();
	if ( record == nullptr ) {
		return false;
	}
	std::memcpy( static_cast<void *>( record ), &value, sizeof( T ) );
	count++;
	return true;
}

template <typename T>
bool Q_KeyBlockArray<T>::InsertByTime( const T &value ) {
	uint32_t at = 0;
	while ( at < count && first[at].timeMs < value.timeMs ) {
		at++;
	}
	if ( at < count && first[at].timeMs == value.timeMs ) {
		return true;
	}
	if ( TakeNext() == nullptr ) {
		return false;
	}
	std::memmove( static_cast<void *>( first + at + 1 ), first + at, ( count - at ) * sizeof( T ) );
	std::memcpy( static_cast<void *>( first + at ), &value, sizeof( T ) );
	count++;
	return true;
}

template <typename T>
void Q_KeyBlockArray<T>::push_back( const T &value ) {
	if ( count >= capacity ) {
		Q_KeyBlockArray larger;
		larger.Setup( capacity < 4 ? 8u : capacity * 2 );
		for ( const T &v : *this ) {
			larger.Append( v );
		}
		*this = larger;
	}
	Append( value );
}

template <typename T>
Q_KeyBlockArray<T> &Q_KeyBlockArray<T>::operator=( const Q_KeyBlockArray &other ) {
	if ( this == &other ) {
		return *this;
	}
	Setup( other.capacity );
	for ( const T &v : other ) {
		Append( v );
	}
	return *this;
}

#endif
