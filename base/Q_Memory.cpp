#include "base/Q_Memory.h"

#include "base/Q_AllocationCount.h"
#include "base/Q_Fatal.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

/*
The replaced global allocation functions. Blocks come from the C heap, so sanitizers that watch
malloc and free keep seeing every block. The nothrow forms may answer null as the language requires;
every other form takes the fatal path when the heap refuses.
*/

// Referenced by the link options of the base library, so that every program that links it gets the
// allocation functions of this file even when it calls none of its other functions.
extern "C" void Q_EngineAllocatorAnchor() {}

static std::atomic<uint64_t> s_AllocationCount{ 0 };

uint64_t Q_AllocationCount() {
	return s_AllocationCount.load( std::memory_order_relaxed );
}

static void *CountedMalloc( size_t size ) {
	s_AllocationCount.fetch_add( 1, std::memory_order_relaxed );
	return malloc( size );
}

static void *AllocateOrDie( size_t size, const char16_t *allocator, int line ) {
	if ( size == 0 ) {
		size = 1;
	}
	void *block = CountedMalloc( size );
	if ( block == nullptr ) {
		FatalAssert( u"Out of memory.", allocator, Q_MEMORY_HEADER, line );
	}
	return block;
}

/*
Allocates `size` bytes aligned to `alignment`; a refusal is fatal.
*/
void *aligned_new( size_t size, size_t alignment ) {
	if ( size == 0 ) {
		size = 1;
	}
	if ( alignment < sizeof( void * ) ) {
		alignment = sizeof( void * );
	}
	void *block = nullptr;
	if ( ( alignment & ( alignment - 1 ) ) == 0 && size <= SIZE_MAX - alignment ) {
		s_AllocationCount.fetch_add( 1, std::memory_order_relaxed );
		block = aligned_alloc( alignment, ( size + alignment - 1 ) & ~( alignment - 1 ) );
	}
	if ( block == nullptr ) {
		FatalAssert( u"Out of memory.", u"aligned_new", Q_MEMORY_HEADER, 416 );
	}
	return block;
}

/*
Releases a block from aligned_new.
*/
void aligned_delete( void *block ) {
	free( block );
}

void *operator new( size_t size ) {
	return AllocateOrDie( size, u"operator new", 362 );
}

void *operator new[]( size_t size ) {
	return AllocateOrDie( size, u"operator new[]", 380 );
}

void *operator new( size_t size, const std::nothrow_t & ) noexcept {
	return CountedMalloc( size == 0 ? 1 : size );
}

void *operator new[]( size_t size, const std::nothrow_t & ) noexcept {
	return CountedMalloc( size == 0 ? 1 : size );
}

void *operator new( size_t size, std::align_val_t alignment ) {
	return aligned_new( size, static_cast<size_t>( alignment ) );
}

void *operator new[]( size_t size, std::align_val_t alignment ) {
	return aligned_new( size, static_cast<size_t>( alignment ) );
}

void operator delete( void *block ) noexcept {
	free( block );
}

void operator delete[]( void *block ) noexcept {
	free( block );
}

void operator delete( void *block, size_t ) noexcept {
	free( block );
}

void operator delete[]( void *block, size_t ) noexcept {
	free( block );
}

void operator delete( void *block, const std::nothrow_t & ) noexcept {
	free( block );
}

void operator delete[]( void *block, const std::nothrow_t & ) noexcept {
	free( block );
}

void operator delete( void *block, std::align_val_t ) noexcept {
	free( block );
}

void operator delete[]( void *block, std::align_val_t ) noexcept {
	free( block );
}

void operator delete( void *block, size_t, std::align_val_t ) noexcept {
	free( block );
}

void operator delete[]( void *block, size_t, std::align_val_t ) noexcept {
	free( block );
}
