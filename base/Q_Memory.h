#pragma once
// Engine allocation.
//
// Every allocation goes through the engine's allocation functions: the global operator new and
// operator delete are replaced (Q_Memory.cpp), and aligned blocks come from aligned_new. Allocation
// never fails to its caller: a request the system heap refuses is a fatal error with the message
// "Out of memory." and the allocator's name ("operator new", "operator new[]" or "aligned_new").
// A request of 0 bytes is taken as 1, so every call returns a valid, distinct block.

#include <cstddef>

// Allocates `size` bytes aligned to `alignment` (a power of two); release with aligned_delete.
void *aligned_new( size_t size, size_t alignment );

// Releases a block from aligned_new; null is allowed.
void aligned_delete( void *block );

// The name of the memory header, the file argument of the allocators' fatal errors.
#define Q_MEMORY_HEADER u"base/Q_Memory.h"
