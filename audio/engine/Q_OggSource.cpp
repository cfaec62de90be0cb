/*
 * Feeds vorbisfile from either a memory block or an archive file and hands out decoded PCM. Both
 * open calls close the previous source, set the new one and then start the decoder, which pulls
 * its bytes through the four static callbacks with this object as their data pointer. The source
 * field tells each callback which backing to use, so it must be set before the decoder opens and
 * stay set until the decoder is cleared.
 */
#include "audio/engine/Q_OggSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Limits the holes skipped in one Read call: the 65th ends that read as if the stream were over,
// so a badly damaged stream cannot hold the loop for long.
constexpr int MAX_HOLES_PER_READ = 64;

// The initialisers are positional and must follow the structure's order: read, seek, close, tell.
const ov::ov_callbacks OGG_CALLBACKS = {
	Q_OggSource::ReadCallback,
	Q_OggSource::SeekCallback,
	Q_OggSource::CloseCallback,
	Q_OggSource::TellCallback,
};

} // namespace

// Zeroing vorbis matters: Close tests its state pointer, and both open calls run Close before
// anything was opened.
Q_OggSource::Q_OggSource()
	: source( SOURCE_NONE ), memoryData( nullptr ), memorySize( 0 ), memoryCursor( 0 ), vorbis{}, info( nullptr ) {}

Q_OggSource::~Q_OggSource() {
	Close();
}

/*
================
Q_OggSource::OpenVorbis

Opens the decoder on the source and takes the whole stream's information.
================
*/
bool Q_OggSource::OpenVorbis() {
	// A failed open does not run the close callback, so the file is closed here. The decoder keeps
	// the address of this object, which therefore must not move while open.
	if ( ov::ov_open_callbacks( this, &vorbis, nullptr, 0, OGG_CALLBACKS ) != 0 ) {
		if ( file.IsOpen() ) {
			file.Close();
		}
		source = SOURCE_NONE;
		return false;
	}
	// The information belongs to the decoder and is freed by ov_clear, which is why Close resets
	// this pointer.
	info = ov::ov_info( &vorbis, -1 );
	if ( info == nullptr ) {
		Close();
		return false;
	}
	return true;
}

bool Q_OggSource::Open( const void *data, uint32_t size ) {
	Close();
	if ( data == nullptr || size == 0 ) {
		return false;
	}
	source = SOURCE_MEMORY;
	// The bytes are not copied; the caller must keep them alive until Close.
	memoryData = static_cast<const uint8_t *>( data );
	memorySize = size;
	memoryCursor = 0;
	return OpenVorbis();
}

bool Q_OggSource::OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive ) {
	Close();
	if ( archive == nullptr || !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	source = SOURCE_FILE;
	return OpenVorbis();
}

/*
================
Q_OggSource::Close
================
*/
void Q_OggSource::Close() {
	// Must come before source is reset: ov_clear runs CloseCallback, which looks at source to
	// decide whether to close the file.
	if ( vorbis.state != nullptr ) {
		ov::ov_clear( &vorbis );
	}
	if ( file.IsOpen() ) {
		file.Close();
	}
	source = SOURCE_NONE;
	memoryData = nullptr;
	memorySize = 0;
	memoryCursor = 0;
	info = nullptr;
}

/*
================
Q_OggSource::Read

Little-endian, 16-bit, signed; a hole is skipped, another error ends the stream.
================
*/
bool Q_OggSource::Read( void *destination, uint32_t &count ) {
	const uint32_t wanted = count;
	uint32_t	   delivered = 0;
	int			   holes = 0;
	char		  *out = static_cast<char *>( destination );
	while ( delivered < wanted ) {
		// ov_read takes its length as an int, so a larger request is split. It may also return
		// less than asked, hence the loop.
		const uint32_t ask = std::min<uint32_t>( wanted - delivered, 0x7FFFFFFF );
		const long	   result = ov::ov_read( &vorbis, out + delivered, (int)ask, 0, 2, 1, nullptr );
		if ( result == 0 ) {
			count = delivered;
			return true;
		}
		if ( result < 0 ) {
			if ( result == ov::OV_HOLE && ++holes <= MAX_HOLES_PER_READ ) {
				continue;
			}
			count = delivered;
			return true;
		}
		delivered += (uint32_t)std::min<long>( result, (long)ask );
	}
	count = delivered;
	// A full buffer returns false even when it took the last byte; the following call then reports
	// 0 bytes and true.
	return false;
}

// Returns bytes rather than items; the two agree because vorbisfile reads with an item size of 1.
size_t Q_OggSource::ReadCallback( void *destination, size_t size, size_t count, void *data ) {
	Q_OggSource &s = *static_cast<Q_OggSource *>( data );
	if ( size == 0 || count == 0 ) {
		return 0;
	}
	// Rejects a product that would wrap: with a 32-bit size_t, 4 * 0x40000000 would become 0.
	if ( count > SIZE_MAX / size ) {
		return 0;
	}
	size_t n = size * count;
	if ( s.source == SOURCE_MEMORY ) {
		// Cannot go below zero, because reads and seeks keep the cursor within the size. With 100
		// bytes, the cursor at 90 and 20 requested, 10 are copied.
		const size_t left = s.memorySize - s.memoryCursor;
		n = std::min( n, left );
		std::memcpy( destination, s.memoryData + s.memoryCursor, n );
		s.memoryCursor += (uint32_t)n;
		return n;
	}
	if ( s.source == SOURCE_FILE ) {
		uint64_t position = 0, fileSize = 0;
		if ( !s.file.Tell( &position ) || !s.file.GetSize64( &fileSize ) || position > fileSize ) {
			return 0;
		}
		// Cut to what remains, so a read near the end gives a short count instead of a failed file
		// read.
		n = (size_t)std::min<uint64_t>( n, fileSize - position );
		n = std::min<size_t>( n, 0x7FFFFFFF );
		if ( n == 0 || !s.file.Read( destination, 1, (unsigned int)n ) ) {
			return 0;
		}
		return n;
	}
	return 0;
}

int Q_OggSource::SeekCallback( void *data, int64_t offset, int origin ) {
	Q_OggSource &s = *static_cast<Q_OggSource *>( data );
	if ( s.source == SOURCE_MEMORY ) {
		int64_t target;
		switch ( origin ) {
			case ov::SEEK_ORIGIN_SET: target = offset; break;
			case ov::SEEK_ORIGIN_CUR: target = (int64_t)s.memoryCursor + offset; break;
			case ov::SEEK_ORIGIN_END: target = (int64_t)s.memorySize + offset; break;
			default: return -1;
		}
		// The end itself is a valid target, which vorbisfile needs to measure the stream. With 100
		// bytes and the cursor at 90, moving by 10 succeeds and by 11 fails.
		if ( target < 0 || target > (int64_t)s.memorySize ) {
			return -1;
		}
		s.memoryCursor = (uint32_t)target;
		return 0;
	}
	if ( s.source == SOURCE_FILE ) {
		uint64_t position = 0, fileSize = 0;
		if ( !s.file.Tell( &position ) || !s.file.GetSize64( &fileSize ) ) {
			return -1;
		}
		int64_t target;
		switch ( origin ) {
			case ov::SEEK_ORIGIN_SET: target = offset; break;
			case ov::SEEK_ORIGIN_CUR: target = (int64_t)position + offset; break;
			case ov::SEEK_ORIGIN_END: target = (int64_t)fileSize + offset; break;
			default: target = 0; break;
		}
		if ( target < 0 || target > (int64_t)fileSize ) {
			return -1;
		}
		return s.file.Seek( (uint64_t)target ) ? 0 : -1;
	}
	return -1;
}

int Q_OggSource::CloseCallback( void *data ) {
	Q_OggSource &s = *static_cast<Q_OggSource *>( data );
	// The block belongs to the caller, so there is nothing to release.
	if ( s.source == SOURCE_MEMORY ) {
		return 0;
	}
	if ( s.source == SOURCE_FILE ) {
		return s.file.Close() ? 0 : -1;
	}
	return -1;
}

long Q_OggSource::TellCallback( void *data ) {
	Q_OggSource &s = *static_cast<Q_OggSource *>( data );
	if ( s.source == SOURCE_MEMORY ) {
		return (long)s.memoryCursor;
	}
	uint64_t position = 0;
	if ( s.source == SOURCE_FILE && s.file.Tell( &position ) ) {
		return (long)position;
	}
	return -1;
}
