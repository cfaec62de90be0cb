#pragma once

#include <cstdint>

// How many blocks the global allocation functions have handed out since the program started (every form of
// operator new); benches compare two readings to see whether a step allocates.
uint64_t Q_AllocationCount();
