// Explode over any input: the result and the output must not depend on how the input is chunked.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dcl/Explode.h"

namespace {

struct Stream {
	const uint8_t		*data;
	size_t				 size;
	size_t				 position;
	unsigned int		 chunk;
	std::vector<uint8_t> out;
};

unsigned int ReadIn( char *buf, unsigned int *size, void *param ) {
	Stream *s = static_cast<Stream *>( param );
	size_t	n = s->size - s->position;
	if ( n > *size ) n = *size;
	if ( n > s->chunk ) n = s->chunk;
	memcpy( buf, s->data + s->position, n );
	s->position += n;
	return static_cast<unsigned int>( n );
}

void WriteOut( char *buf, unsigned int *size, void *param ) {
	Stream *s = static_cast<Stream *>( param );
	s->out.insert( s->out.end(), buf, buf + *size );
}

unsigned int Run( const uint8_t *data, size_t size, unsigned int chunk, std::vector<uint8_t> &out ) {
	static std::unique_ptr<dcl::ExplodeWork> work( new dcl::ExplodeWork );
	Stream									 s{ data, size, 0, chunk, {} };
	const unsigned int						 result = dcl::explode( ReadIn, WriteOut, work.get(), &s );
	out.swap( s.out );
	return result;
}

} // namespace

// The first byte picks the second chunk size (1 .. 256); the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	const unsigned int	 chunk = 1u + data[0];
	std::vector<uint8_t> whole, pieces;
	const unsigned int	 a = Run( data + 1, size - 1, dcl::kExplodeInputChunk, whole );
	const unsigned int	 b = Run( data + 1, size - 1, chunk, pieces );
	if ( a != b || whole != pieces ) {
		abort();
	}
	return 0;
}
