/*
 * Puts the wave and Ogg Vorbis readers behind one interface and sends each call to the reader
 * chosen at open. The kind is set only once an open succeeds, so a closed or failed decoder reads
 * as empty, with length and time 0.
 */
#include "audio/engine/Q_SoundDecoder.h"

/*
================
Q_SoundDecoder::Open
================
*/
bool Q_SoundDecoder::Open( int32_t k, const void *data, uint32_t size, const ds::WAVEFORMATEX *target ) {
	Close();
	bool opened = false;
	if ( k == KIND_WAVE ) {
		// Only the wave reader is given the target format.
		opened = wave.Open( data, size, target, false );
	} else if ( k == KIND_OGG ) {
		opened = ogg.Open( data, size );
	}
	kind = opened ? k : KIND_NONE;
	return opened;
}

bool Q_SoundDecoder::OpenFromArchive( int32_t k, uint32_t entry, Q_ArchiveHandle archive, const ds::WAVEFORMATEX *target ) {
	Close();
	bool opened = false;
	if ( k == KIND_WAVE ) {
		opened = wave.OpenFromArchive( entry, archive, target, false );
	} else if ( k == KIND_OGG ) {
		opened = ogg.OpenFromArchive( entry, archive );
	}
	kind = opened ? k : KIND_NONE;
	return opened;
}

void Q_SoundDecoder::Rewind() {
	if ( kind == KIND_WAVE ) {
		wave.Rewind();
	} else if ( kind == KIND_OGG ) {
		ov::ov_raw_seek( ogg.GetFile(), 0 );
	}
}

float Q_SoundDecoder::GetLength() {
	if ( kind == KIND_WAVE ) {
		return wave.GetDuration();
	}
	if ( kind == KIND_OGG ) {
		// The -1 asks for the whole stream; an error comes back negative and becomes 0.
		const double total = ov::ov_time_total( ogg.GetFile(), -1 );
		return total > 0.0 ? (float)total : 0.0f;
	}
	return 0.0f;
}

bool Q_SoundDecoder::Read( void *destination, uint32_t &count ) {
	if ( kind == KIND_WAVE ) {
		return wave.Read( destination, count );
	}
	if ( kind == KIND_OGG ) {
		return ogg.Read( destination, count );
	}
	// With nothing open this is a successful read of zero bytes.
	count = 0;
	return true;
}

uint32_t Q_SoundDecoder::SeekTime( float seconds ) {
	if ( kind == KIND_WAVE ) {
		return wave.SeekTime( seconds );
	}
	if ( kind == KIND_OGG ) {
		ov::ov_time_seek( ogg.GetFile(), seconds );
	}
	// Ogg seeks return 0 too; only the wave reader supplies an offset.
	return 0;
}

float Q_SoundDecoder::GetTime( uint32_t played, bool looping ) {
	if ( kind == KIND_WAVE ) {
		return wave.GetTime( played, looping );
	}
	if ( kind == KIND_OGG ) {
		// This is the decoding position, so the played count and looping flag are not used.
		const double t = ov::ov_time_tell( ogg.GetFile() );
		return t > 0.0 ? (float)t : 0.0f;
	}
	return 0.0f;
}

void Q_SoundDecoder::Close() {
	wave.Close();
	ogg.Close();
	kind = KIND_NONE;
}
