#pragma once

#include <cstdint>

#include "platform/dcl/ImplodeCodes.h"

/*
===============================================================================

    Explode: the decoder of the implode format (see ImplodeCodes.h).

    The caller feeds input through a read callback and takes output through a
    write callback, both called as often as needed. A stream that ends without
    its end marker, names a bad mode or dictionary size, or copies from before
    the start of the output is refused with an error code; the decoder never
    reads or writes outside its work area and the callers' buffers.

===============================================================================
*/

namespace dcl {

// Result codes of explode.
enum {
	CMP_NO_ERROR = 0,
	CMP_INVALID_DICTSIZE = 1,
	CMP_INVALID_MODE = 2,
	CMP_BAD_DATA = 3,
	CMP_ABORT = 4
};

// Fills buf with up to *size bytes and returns the count; 0 means no more input.
typedef unsigned int ( *ReadBufFunc )( char *buf, unsigned int *size, void *param );
// Takes *size bytes of output from buf.
typedef void ( *WriteBufFunc )( char *buf, unsigned int *size, void *param );

constexpr unsigned int kExplodeInputChunk = 0x800;
constexpr unsigned int kExplodeWindowSize = 0x4000;

// The work area of one explode call; it may be reused for the next call.
struct ExplodeWork {
	uint8_t input[kExplodeInputChunk];
	uint8_t window[kExplodeWindowSize];
};

// Decodes one imploded stream from read_buf into write_buf; returns a CMP_ code.
unsigned int explode( ReadBufFunc read_buf, WriteBufFunc write_buf, ExplodeWork *work, void *param );

} // namespace dcl
