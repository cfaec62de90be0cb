/*
 * Reads RIFF wave sounds from memory or an archive entry and delivers PCM bytes on request.
 * Opening runs Parse, which checks the chunks, has AnalyseFormat work out sizes and duration, and
 * opens an ACM stream for ADPCM. Read then copies PCM directly or sends whole ADPCM blocks through
 * that stream. Positions are offsets in the whole file, and ReadAt, GetPosition and SetPosition
 * hide which source is in use. Stored and decoded bytes are separate scales linked by
 * expansionRatio; Rewind and SeekTime must keep decodedSoFar in step with the position.
 */
#include "audio/engine/Q_WaveDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/Q_ByteReader.h"

namespace {

// Compressed bytes of one read before conversion; used under the streams lock only.
uint8_t s_staging[Q_WaveDecoder::STAGING_BYTES];

constexpr uint32_t ADPCM_FORMAT_MINIMUM = 22; // WAVEFORMATEX, samples per block, coefficient count

// Puts the first letter in the lowest byte: "RIFF" becomes 0x46464952. The casts to uint8_t stop a
// negative char from spreading its sign into the upper bytes.
inline uint32_t Tag( const char *id ) {
	return (uint32_t)(uint8_t)id[0] | ( (uint32_t)(uint8_t)id[1] << 8 ) | ( (uint32_t)(uint8_t)id[2] << 16 ) |
		   ( (uint32_t)(uint8_t)id[3] << 24 );
}

inline uint16_t ReadU16( const uint8_t *p ) {
	return (uint16_t)( p[0] | ( p[1] << 8 ) );
}

} // namespace

Q_WaveDecoder::Q_WaveDecoder()
	: source( SOURCE_NONE ), riffEnd( 0 ), memoryData( nullptr ), memorySize( 0 ), memoryCursor( 0 ), format( nullptr ),
	  formatSize( 0 ), fact( 0 ), dataStart( 0 ), dataSize( 0 ), expectedDecodedSize( 0 ), decodedSoFar( 0 ),
	  duration( 0.0f ), expansionRatio( 0.0f ), compressed( false ), stream( nullptr ), fileSize( 0 ), filePosition( 0 ) {}

Q_WaveDecoder::~Q_WaveDecoder() {
	Close();
}

/*
================
Q_WaveDecoder::Close
================
*/
void Q_WaveDecoder::Close() {
	if ( stream != nullptr ) {
		acm::acmStreamClose( stream, 0 );
		stream = nullptr;
	}
	// Freed as the byte array Parse allocated, not as a WAVEFORMATEX.
	delete[] reinterpret_cast<uint8_t *>( format );
	format = nullptr;
	formatSize = 0;
	if ( file.IsOpen() ) {
		file.Close();
	}
	source = SOURCE_NONE;
	riffEnd = 0;
	memoryData = nullptr;
	memorySize = 0;
	memoryCursor = 0;
	fact = 0;
	dataStart = 0;
	dataSize = 0;
	expectedDecodedSize = 0;
	decodedSoFar = 0;
	duration = 0.0f;
	expansionRatio = 0.0f;
	compressed = false;
	fileSize = 0;
	filePosition = 0;
}

/*
================
Q_WaveDecoder::Open
================
*/
bool Q_WaveDecoder::Open( const void *data, uint32_t size, const ds::WAVEFORMATEX *target, bool probing ) {
	Close();
	if ( data == nullptr || size == 0 ) {
		return false;
	}
	source = SOURCE_MEMORY;
	// Only the pointer is kept, so the caller's bytes have to stay valid until Close.
	memoryData = static_cast<const uint8_t *>( data );
	memorySize = size;
	if ( !Parse( target, probing ) ) {
		Close();
		return false;
	}
	return true;
}

/*
================
Q_WaveDecoder::OpenFromArchive
================
*/
bool Q_WaveDecoder::OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive, const ds::WAVEFORMATEX *target, bool probing ) {
	Close();
	if ( archive == nullptr || !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	// Set before Parse, since ReadAt and the total size depend on the source.
	source = SOURCE_FILE;
	if ( !file.GetSize( &fileSize ) || !Parse( target, probing ) ) {
		Close();
		return false;
	}
	return true;
}

/*
================
Q_WaveDecoder::ReadAt

Bytes at an offset of the whole file; false when they are not all present.
================
*/
bool Q_WaveDecoder::ReadAt( uint32_t offset, void *destination, uint32_t bytes ) {
	if ( source == SOURCE_MEMORY ) {
		// Compares with the bytes left instead of adding: offset 100 plus 0xFFFFFFF0 bytes would
		// wrap to 84 and pass. This branch leaves memoryCursor alone, whereas a file read moves
		// filePosition.
		if ( offset > memorySize || bytes > memorySize - offset ) {
			return false;
		}
		std::memcpy( destination, memoryData + offset, bytes );
		return true;
	}
	if ( offset > fileSize || bytes > fileSize - offset || !file.Seek( offset ) || !file.Read( destination, 1, bytes ) ) {
		return false;
	}
	filePosition = offset + bytes;
	return true;
}

uint32_t Q_WaveDecoder::GetPosition() const {
	return source == SOURCE_MEMORY ? memoryCursor : filePosition;
}

bool Q_WaveDecoder::SetPosition( uint32_t offset ) {
	if ( source == SOURCE_MEMORY ) {
		memoryCursor = offset;
		return true;
	}
	if ( !file.Seek( offset ) ) {
		return false;
	}
	filePosition = offset;
	return true;
}

/*
================
Q_WaveDecoder::Parse

The RIFF header and the chunk walk: "fmt " copied whole, "fact", "data"; other chunks skipped by
their size. The walk ends at the RIFF end or the last byte present, whichever comes first.
================
*/
bool Q_WaveDecoder::Parse( const ds::WAVEFORMATEX *target, bool probing ) {
	const uint32_t total = source == SOURCE_MEMORY ? memorySize : fileSize;
	uint8_t		   header[12];
	if ( !ReadAt( 0, header, sizeof( header ) ) ) {
		return false;
	}
	Q_ByteReader reader( header, sizeof( header ) );
	uint32_t	 riff = 0, riffSize = 0, wave = 0;
	reader.ReadU32( riff );
	reader.ReadU32( riffSize );
	reader.ReadU32( wave );
	if ( riff != Tag( "RIFF" ) || wave != Tag( "WAVE" ) ) {
		return false;
	}
	// The RIFF size leaves out its own 8 byte header. The sum is made in 64 bits so that a huge
	// size can't wrap, and is cut to the bytes present: a size of 1000 in a 900 byte file ends at
	// 900.
	const uint64_t end = std::min<uint64_t>( (uint64_t)riffSize + 8, total );
	riffEnd = (uint32_t)end;
	bool	 haveData = false;
	// Also 64 bits wide: adding any 32-bit chunk size moves it forward, so the walk must end.
	uint64_t offset = 12;
	while ( offset + 8 <= end ) {
		uint8_t chunk[8];
		if ( !ReadAt( (uint32_t)offset, chunk, 8 ) ) {
			break;
		}
		Q_ByteReader chunkReader( chunk, 8 );
		uint32_t	 id = 0, chunkSize = 0;
		chunkReader.ReadU32( id );
		chunkReader.ReadU32( chunkSize );
		const uint64_t body = offset + 8;
		const uint64_t left = end - body;
		if ( id == Tag( "fmt " ) ) {
			if ( chunkSize < 16 || chunkSize > left || format != nullptr ) {
				return false;
			}
			// A 16 byte chunk stops before cbSize. Allocating at least a zeroed WAVEFORMATEX makes
			// that field read as 0.
			const uint32_t copy = std::max<uint32_t>( chunkSize, sizeof( ds::WAVEFORMATEX ) );
			uint8_t		  *bytes = new ( std::nothrow ) uint8_t[copy]();
			if ( bytes == nullptr ) {
				return false;
			}
			format = reinterpret_cast<ds::WAVEFORMATEX *>( bytes );
			formatSize = chunkSize;
			if ( !ReadAt( (uint32_t)body, bytes, chunkSize ) ) {
				return false;
			}
			// Only the extension bytes present count.
			const uint32_t extension = chunkSize > sizeof( ds::WAVEFORMATEX ) ? chunkSize - (uint32_t)sizeof( ds::WAVEFORMATEX ) : 0;
			if ( format->cbSize > extension ) {
				format->cbSize = (uint16_t)extension;
			}
		} else if ( id == Tag( "fact" ) ) {
			uint8_t value[4];
			if ( chunkSize >= 4 && left >= 4 && ReadAt( (uint32_t)body, value, 4 ) ) {
				fact = (uint32_t)value[0] | ( (uint32_t)value[1] << 8 ) | ( (uint32_t)value[2] << 16 ) | ( (uint32_t)value[3] << 24 );
			}
		} else if ( id == Tag( "data" ) && !haveData ) {
			haveData = true;
			dataStart = (uint32_t)body;
			// A truncated data chunk is accepted and cut to what is there; later data chunks are
			// ignored.
			dataSize = (uint32_t)std::min<uint64_t>( chunkSize, left );
		}
		offset = body + chunkSize;
	}
	if ( format == nullptr ) {
		return false;
	}
	const ds::WAVEFORMATEX &f = *format;
	// Each rate and the block size is a divisor further on, in AnalyseFormat, Read, SeekTime or
	// GetTime.
	if ( f.nChannels == 0 || f.nSamplesPerSec == 0 || f.nAvgBytesPerSec == 0 || f.nBlockAlign == 0 ) {
		return false;
	}
	if ( f.wFormatTag != ds::WAVE_FORMAT_PCM && f.wFormatTag != ds::WAVE_FORMAT_ADPCM ) {
		return false;
	}
	if ( f.wFormatTag == ds::WAVE_FORMAT_ADPCM ) {
		// Read rounds its request down to whole blocks within the staging buffer, so a larger
		// block would never be read.
		if ( f.wBitsPerSample != 4 || f.nBlockAlign > STAGING_BYTES || formatSize < ADPCM_FORMAT_MINIMUM ||
			 acm::AdpcmSamplesPerBlock( f.nBlockAlign, f.nChannels ) == 0 ) {
			return false;
		}
		const uint8_t *extension = reinterpret_cast<const uint8_t *>( format ) + sizeof( ds::WAVEFORMATEX );
		const uint32_t pairs = ReadU16( extension + 2 );
		// Each coefficient pair takes 4 bytes. With 7 pairs the chunk needs 22 + 28 = 50 bytes and
		// cbSize at least 4 + 28 = 32.
		if ( pairs == 0 || formatSize < ADPCM_FORMAT_MINIMUM + 4 * pairs || f.cbSize < 4 + 4 * pairs ) {
			return false;
		}
	}
	// Still a valid open, but with an empty range, so the first Read reports the end.
	if ( !haveData ) {
		dataStart = riffEnd;
		dataSize = 0;
	}
	// Probing stops after the checks: no ratio, duration or conversion stream is set up.
	if ( !probing ) {
		AnalyseFormat();
		if ( compressed && target != nullptr &&
			 acm::acmStreamOpen( &stream, nullptr, format, target, nullptr, 0, 0, 0 ) != acm::MMSYSERR_NOERROR ) {
			// Cleared so that the Close following this failure does not close a stream that never
			// opened.
			stream = nullptr;
			return false;
		}
	}
	return SetPosition( dataStart );
}

/*
================
Q_WaveDecoder::AnalyseFormat
================
*/
void Q_WaveDecoder::AnalyseFormat() {
	expansionRatio = 0.0f;
	duration = 0.0f;
	compressed = false;
	expectedDecodedSize = 0;
	if ( format == nullptr ) {
		return;
	}
	const ds::WAVEFORMATEX &f = *format;
	if ( f.wFormatTag == ds::WAVE_FORMAT_PCM ) {
		expansionRatio = 1.0f;
		duration = (float)( (double)dataSize / (double)f.nAvgBytesPerSec );
	} else if ( f.wFormatTag == ds::WAVE_FORMAT_ADPCM ) {
		expansionRatio = 4.0f;
		// Decoded bytes per sample frame: 4 bits * 0.125 * channels * 4 is 2 bytes per channel, so
		// 4 for stereo. A fact count of 44100 then gives 176400 bytes, which Read uses to cut the
		// padding of the last block.
		const uint64_t perSample = (uint64_t)std::lround( (double)f.wBitsPerSample * 0.125 * f.nChannels * 4.0 );
		expectedDecodedSize = (uint32_t)std::min<uint64_t>( perSample * fact, 0xFFFFFFFFu );
		compressed = true;
		duration = (float)( (double)fact / (double)f.nSamplesPerSec );
	}
}

/*
================
Q_WaveDecoder::Read
================
*/
bool Q_WaveDecoder::Read( void *destination, uint32_t &count ) {
	if ( source == SOURCE_NONE || format == nullptr ) {
		// Zero bytes together with true is also how failures are reported, so a caller that does
		// not loop stops asking.
		count = 0;
		return true;
	}
	const uint32_t wanted = count;
	uint32_t	   request = wanted;
	if ( compressed ) {
		// Converts the wanted output to stored bytes, then to whole blocks: 10000 wanted is 2500
		// stored, and with 1024 byte blocks 2048, if the staging buffer holds that much.
		request = (uint32_t)std::lround( (double)wanted / (double)expansionRatio );
		request = std::min( request, STAGING_BYTES );
		request -= request % format->nBlockAlign;
		if ( request == 0 ) {
			count = 0;
			// Too little room for one block is not the end of the sound.
			return false;
		}
	}
	const uint32_t position = GetPosition();
	const uint32_t dataEnd = dataStart + dataSize;
	bool		   end = false;
	// A read that exactly reaches the data end already reports it, without needing another empty
	// read.
	if ( (uint64_t)position + request >= dataEnd ) {
		request = position < dataEnd ? dataEnd - position : 0;
		end = true;
	}
	if ( request == 0 ) {
		count = 0;
		return end;
	}
	if ( !compressed ) {
		if ( !ReadAt( position, destination, request ) ) {
			count = 0;
			return true;
		}
		if ( source == SOURCE_MEMORY ) {
			memoryCursor = position + request;
		}
		count = request;
		return end;
	}
	if ( stream == nullptr || !ReadAt( position, s_staging, request ) ) {
		count = 0;
		return true;
	}
	acm::ACMSTREAMHEADER h = {};
	h.cbStruct = acm::ACMSTREAMHEADER_SIZE;
	h.pbSrc = s_staging;
	h.cbSrcLength = request;
	h.pbDst = static_cast<uint8_t *>( destination );
	h.cbDstLength = wanted;
	acm::acmStreamPrepareHeader( stream, &h, 0 );
	// Before the end only whole blocks are converted; for the last read the flag is dropped so
	// that a short final block is converted too.
	acm::acmStreamConvert( stream, &h, end ? 0 : acm::ACM_STREAMCONVERTF_BLOCKALIGN );
	acm::acmStreamUnprepareHeader( stream, &h, 0 );
	uint32_t delivered = h.cbDstLengthUsed;
	decodedSoFar += delivered;
	// Cuts what goes past the expected size. With 10000 expected and 9000 delivered earlier, a
	// further 2000 leaves an excess of 1000, so 1000 are passed on.
	if ( decodedSoFar > expectedDecodedSize ) {
		const uint32_t excess = decodedSoFar - expectedDecodedSize;
		delivered = excess < delivered ? delivered - excess : 0;
		decodedSoFar = expectedDecodedSize;
	}
	const uint32_t consumed = h.cbSrcLengthUsed;
	// Stored bytes are left over, so the end is not reported yet. The position set below makes the
	// next Read begin with them, replacing the one ReadAt moved past the whole request.
	if ( consumed < request ) {
		end = false;
	}
	SetPosition( position + consumed );
	count = delivered;
	return end;
}

/*
================
Q_WaveDecoder::Rewind
================
*/
void Q_WaveDecoder::Rewind() {
	// Left at the expected size, it would make Read discard everything in the next pass as excess.
	decodedSoFar = 0;
	if ( source != SOURCE_NONE ) {
		SetPosition( dataStart );
	}
}

/*
================
Q_WaveDecoder::SeekTime

The target is cut to the data end, so what is left never goes below 0.
================
*/
uint32_t Q_WaveDecoder::SeekTime( float seconds ) {
	if ( source == SOURCE_NONE || format == nullptr ) {
		return 0;
	}
	double stored = std::round( (double)format->nAvgBytesPerSec * (double)seconds );
	// Clamped while still a double, because converting a negative or too large value to uint32_t
	// is undefined.
	stored = std::clamp( stored, 0.0, (double)dataSize );
	uint32_t c = (uint32_t)stored;
	// Decoding has to begin on a block boundary. At 22050 bytes per second, 1 second with 1024
	// byte blocks becomes 21 blocks, 21504 bytes.
	c -= c % format->nBlockAlign;
	SetPosition( dataStart + c );
	if ( compressed ) {
		// Counts the decoded bytes of the skipped blocks exactly, 2 per sample and channel, so
		// that Read still cuts at the right place.
		const uint32_t blocks = c / format->nBlockAlign;
		const uint64_t decoded = (uint64_t)blocks * acm::AdpcmSamplesPerBlock( format->nBlockAlign, format->nChannels ) *
								 2u * format->nChannels;
		decodedSoFar = (uint32_t)std::min<uint64_t>( decoded, expectedDecodedSize );
	} else {
		decodedSoFar = 0;
	}
	// Uses the plain ratio because GetTime divides by it again: 21504 stored bytes of ADPCM return
	// 86016.
	return (uint32_t)std::lround( (double)c * (double)expansionRatio );
}

/*
================
Q_WaveDecoder::GetTime
================
*/
float Q_WaveDecoder::GetTime( uint32_t played, bool looping ) const {
	if ( format == nullptr || expansionRatio <= 0.0f ) {
		return 0.0f;
	}
	// Back to stored bytes: 86016 played at ratio 4 is 21504, or about 0.975 seconds at 22050
	// bytes per second. played keeps growing over the loops, so a looping sound takes the
	// remainder: with 20000 data bytes, 1504 are left, about 0.068 seconds.
	uint64_t x = (uint64_t)std::llround( (double)played / (double)expansionRatio );
	if ( looping && dataSize > 0 ) {
		x %= dataSize;
	}
	return (float)( (double)x / (double)format->nAvgBytesPerSec );
}
