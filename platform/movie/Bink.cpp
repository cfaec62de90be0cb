/*
 * Plays a movie through FFmpeg: ReadMovie and SeekMovie serve bytes from the caller's handle,
 * ReadPacket splits the streams, DecodeNextFrame and Convert make pictures in the layout asked
 * for. Sound packets are decoded as soon as they are read, while picture packets wait in a queue,
 * so the sound can be fed ahead of the pictures. One round is BinkWait until it gives 0,
 * BinkDoFrame, BinkCopyToBuffer, then BinkNextFrame. The sound's play count doubles as the movie
 * clock; when the buffer fails, DropSound hands the time over to the tick clock. Movies share
 * nothing here but the sound device.
 */
#include "platform/movie/Bink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "platform/win/WinFiles.h"

namespace bink {

namespace {

// Read while a movie opens, so a later change leaves movies that are already open as they are.
ds::IDirectSound8 *g_SoundSystem = nullptr;

constexpr uint32_t SOUND_RATE = 44100;
constexpr uint32_t SOUND_FRAME_BYTES = 4; // stereo 16-bit
// 176400 bytes, one second of sound; offsets into the buffer wrap at this size.
constexpr uint32_t SOUND_BUFFER_BYTES = SOUND_RATE * SOUND_FRAME_BYTES;
constexpr uint64_t SOUND_AHEAD_FRAMES = SOUND_RATE / 2;
// Decoded sound kept while the pictures lag behind it.
constexpr size_t   MAX_PCM_FRAMES = SOUND_RATE * 4;
// Picture packets read ahead while the sound is fed.
constexpr size_t   MAX_QUEUED_PACKETS = 256;
// A second bound beside the packet count, since a few packets of a large picture can hold much
// memory (32 MiB).
constexpr size_t   MAX_QUEUED_BYTES = 32u << 20;
constexpr int	   IO_BUFFER_BYTES = 32768;
constexpr uint32_t MAX_FRAME_COUNT = 0x7FFFFFFF;

// Nested opens (playlists, segment lists, external references) are refused: a movie is one stream.
int RefuseNestedOpen( AVFormatContext *, AVIOContext **, const char *, int, AVDictionary ** ) {
	return AVERROR( EPERM );
}

} // namespace

// Everything one open movie owns, apart from the file handle, which stays the caller's. Members
// start out null or zero so that FreeState can release a state whose open stopped halfway.
struct MovieState {
	win::HANDLE file = nullptr;
	int64_t		start = 0; // file position of the movie's first byte
	int64_t		size = 0;  // bytes from there to the end of the file
	// Offset from start of the next byte to read. It mirrors the handle's own file pointer, so
	// nothing else may move that pointer while the movie is open.
	int64_t		position = 0;

	AVFormatContext *format = nullptr;
	AVIOContext		*io = nullptr;
	AVPacket		*packet = nullptr;

	AVCodecContext		  *video = nullptr;
	int					   videoIndex = -1;
	AVFrame				  *frame = nullptr;
	uint32_t			   decodedFrame = 0; // number of the frame in `frame`, 0 for none
	std::deque<AVPacket *> videoPackets;
	// Sum of the sizes of the packets in videoPackets; it changes with each push and pop.
	size_t				   queuedBytes = 0;
	bool				   videoFlushed = false;
	// Sticky: once set, BinkDoFrame decodes no more and keeps reporting failure.
	bool				   failed = false;
	bool				   demuxEnded = false;

	SwsContext			*scaler = nullptr;
	std::vector<uint8_t> converted; // the frame in the last copy type's base layout
	// With convertedFrame, the key of the picture held in converted; -1 means it holds nothing
	// usable.
	int32_t				 convertedType = -1;
	uint32_t			 convertedFrame = 0;
	std::vector<uint8_t> bgra;
	bool				 sourceAlpha = false;

	AVCodecContext		   *audio = nullptr;
	int						audioIndex = -1;
	AVFrame				   *audioFrame = nullptr;
	SwrContext			   *resampler = nullptr;
	std::vector<int16_t>	pcm; // interleaved stereo; frames from pcmStart are not yet written
	size_t					pcmStart = 0;
	bool					audioFlushed = false;
	ds::IDirectSoundBuffer *buffer = nullptr;
	// Byte offset in the looping buffer where the next write goes, on a frame boundary.
	uint32_t				writeOffset = 0;
	// Play cursor at the last update, in bytes; the next update counts the distance from here.
	uint32_t				lastCursor = 0;
	uint64_t				written = 0; // frames written into the buffer
	uint64_t				played = 0;	 // frames the play cursor passed

	uint32_t openTick = 0;
	uint64_t tickBase = 0; // elapsed ms at openTick (the sound clock's value when it stopped)
};

namespace {

/*
================
Movie file I/O: offsets count from the movie's first byte
================
*/
int ReadMovie( void *opaque, uint8_t *out, int bytes ) {
	// Reads go on from the handle's own file pointer, and the end is reported as AVERROR_EOF
	// because FFmpeg does not take 0 as the end of a file.
	MovieState	 *m = static_cast<MovieState *>( opaque );
	const int64_t left = m->size - m->position;
	if ( left <= 0 ) {
		return AVERROR_EOF;
	}
	const win::DWORD want = static_cast<win::DWORD>( std::min<int64_t>( bytes, left ) );
	win::DWORD		 got = 0;
	if ( !win::ReadFile( m->file, out, want, &got ) ) {
		return AVERROR( EIO );
	}
	if ( got == 0 ) {
		return AVERROR_EOF;
	}
	m->position += got;
	return static_cast<int>( got );
}

int64_t SeekMovie( void *opaque, int64_t offset, int whence ) {
	MovieState *m = static_cast<MovieState *>( opaque );
	// FFmpeg may add the force bit to any whence value; it has to go before the comparisons below.
	whence &= ~AVSEEK_FORCE;
	if ( whence == AVSEEK_SIZE ) {
		return m->size;
	}
	int64_t target = offset;
	if ( whence == SEEK_CUR ) {
		target = m->position + offset;
	} else if ( whence == SEEK_END ) {
		target = m->size + offset;
	} else if ( whence != SEEK_SET ) {
		return AVERROR( EINVAL );
	}
	// A target equal to the size is allowed: the next read then reports the end.
	if ( target < 0 || target > m->size ) {
		return AVERROR( EINVAL );
	}
	// With a movie that starts at file byte 1000, offset 200 moves the handle to byte 1200. The
	// position changes only after the move succeeded, so the two stay in step.
	if ( !win::SetFilePointerEx( m->file, m->start + target, nullptr, win::FILE_BEGIN ) ) {
		return AVERROR( EIO );
	}
	m->position = target;
	return target;
}

// Takes a state from any stage of OpenMovie, as the FFmpeg free calls accept null members. The
// file handle is not closed.
void FreeState( MovieState *m ) {
	if ( m->buffer != nullptr ) {
		m->buffer->Stop();
		m->buffer->Release();
	}
	for ( AVPacket *p : m->videoPackets ) {
		av_packet_free( &p );
	}
	sws_freeContext( m->scaler );
	swr_free( &m->resampler );
	av_frame_free( &m->frame );
	av_frame_free( &m->audioFrame );
	av_packet_free( &m->packet );
	avcodec_free_context( &m->video );
	avcodec_free_context( &m->audio );
	// The format context goes before the I/O context it reads through; with custom I/O, closing it
	// leaves that context to us.
	avformat_close_input( &m->format );
	if ( m->io != nullptr ) {
		// The buffer is taken from the context, not from the pointer allocated in OpenMovie,
		// because FFmpeg may have replaced it in the meantime.
		av_freep( &m->io->buffer );
		avio_context_free( &m->io );
	}
	delete m;
}

/*
================
Sound
================
*/
size_t PcmFrames( const MovieState *m ) {
	// The vector counts samples, pcmStart counts stereo frames: 2000 samples with pcmStart 300
	// leave 1000 - 300 = 700 frames.
	return ( m->pcm.size() / 2 ) - m->pcmStart;
}

// Resamples one decoded frame to the buffer's format and appends it to pcm; null drains what the
// resampler still holds.
void AppendAudioFrame( MovieState *m, const AVFrame *in ) {
	const int room = swr_get_out_samples( m->resampler, in != nullptr ? in->nb_samples : 0 );
	if ( room <= 0 ) {
		return;
	}
	// Written samples are cut off once they make up at least half of the vector, so the remainder
	// is not moved at every call. With 1000 samples, that happens from pcmStart 250 on (500
	// samples).
	if ( m->pcmStart > 0 && m->pcmStart * 2 >= m->pcm.size() / 2 ) {
		m->pcm.erase( m->pcm.begin(), m->pcm.begin() + static_cast<std::ptrdiff_t>( m->pcmStart * 2 ) );
		m->pcmStart = 0;
	}
	const size_t old = m->pcm.size();
	// The room is an upper estimate: the vector grows by it first and shrinks afterwards to what
	// was really converted, or to its old size on an error.
	m->pcm.resize( old + static_cast<size_t>( room ) * 2 );
	uint8_t	 *out = reinterpret_cast<uint8_t *>( m->pcm.data() + old );
	const int got = swr_convert( m->resampler, &out, room, in != nullptr ? const_cast<const uint8_t **>( in->extended_data ) : nullptr,
								 in != nullptr ? in->nb_samples : 0 );
	m->pcm.resize( old + static_cast<size_t>( std::max( got, 0 ) ) * 2 );
	// Beyond four seconds of unwritten sound the newest frames are dropped. This bounds the memory
	// when sound is still decoded but no longer written, as after DropSound.
	if ( PcmFrames( m ) > MAX_PCM_FRAMES ) {
		m->pcm.resize( ( m->pcmStart + MAX_PCM_FRAMES ) * 2 );
	}
}

// Decodes one packet and takes out every frame it yields, so the decoder has room for the next
// packet. A null packet starts the drain at the end of the stream.
void DecodeAudio( MovieState *m, const AVPacket *packet ) {
	if ( avcodec_send_packet( m->audio, packet ) < 0 && packet != nullptr ) {
		return; // a damaged sound packet is left out; the pictures go on
	}
	while ( avcodec_receive_frame( m->audio, m->audioFrame ) == 0 ) {
		AppendAudioFrame( m, m->audioFrame );
		av_frame_unref( m->audioFrame );
	}
}

// The decoder is drained before the resampler, because its last frames still have to pass through
// the resampler. The flag keeps this to one time per movie.
void EndDemux( MovieState *m ) {
	m->demuxEnded = true;
	if ( m->audio != nullptr && !m->audioFlushed ) {
		m->audioFlushed = true;
		DecodeAudio( m, nullptr );
		AppendAudioFrame( m, nullptr );
	}
}

// Reads one packet: a picture packet joins the queue, a sound packet is decoded. False at the end.
bool ReadPacket( MovieState *m ) {
	if ( m->demuxEnded ) {
		return false;
	}
	// A read error counts as the end of the movie: packets queued so far still play.
	if ( av_read_frame( m->format, m->packet ) < 0 ) {
		EndDemux( m );
		return false;
	}
	if ( m->packet->stream_index == m->videoIndex ) {
		AVPacket *copy = av_packet_alloc();
		if ( copy == nullptr ) {
			av_packet_unref( m->packet );
			m->failed = true;
			return false;
		}
		// The move empties m->packet, which makes the unref below harmless on this path and leaves
		// the packet ready for the next read.
		av_packet_move_ref( copy, m->packet );
		m->queuedBytes += static_cast<size_t>( copy->size );
		m->videoPackets.push_back( copy );
	} else if ( m->packet->stream_index == m->audioIndex && m->audio != nullptr ) {
		DecodeAudio( m, m->packet );
	}
	av_packet_unref( m->packet );
	return true;
}

// The sound clock stops: time goes on from its value on the tick clock.
void DropSound( MovieState *m ) {
	if ( m->buffer == nullptr ) {
		return;
	}
	// 66150 frames played become 1500 ms, and ElapsedMs counts ticks on top of that, so the movie
	// time does not jump. Must run before the buffer pointer is cleared, since that pointer
	// selects the clock.
	m->tickBase = m->played * 1000 / SOUND_RATE;
	m->openTick = win::GetTickCount();
	m->buffer->Stop();
	m->buffer->Release();
	m->buffer = nullptr;
}

// Writes exactly the given number of frames at writeOffset, filling up with silence when pcm holds
// fewer. False when the buffer cannot be locked; the counters are then unchanged.
bool WriteSound( MovieState *m, uint32_t frames ) {
	void	  *part1 = nullptr;
	void	  *part2 = nullptr;
	win::DWORD size1 = 0;
	win::DWORD size2 = 0;
	if ( ds::FAILED( m->buffer->Lock( m->writeOffset, frames * SOUND_FRAME_BYTES, &part1, &size1, &part2, &size2, 0 ) ) ) {
		return false;
	}
	const size_t   available = std::min<size_t>( PcmFrames( m ), frames );
	const uint8_t *source = reinterpret_cast<const uint8_t *>( m->pcm.data() + m->pcmStart * 2 );
	const size_t   sourceBytes = available * SOUND_FRAME_BYTES;
	size_t		   done = 0;
	// A range that runs over the buffer's end comes back in two parts. For 800 bytes at offset
	// 176000 the first part has 400 bytes and the second 400 from offset 0; done carries the
	// source position across.
	for ( int part = 0; part < 2; part++ ) {
		uint8_t		*to = static_cast<uint8_t *>( part == 0 ? part1 : part2 );
		const size_t bytes = part == 0 ? size1 : size2;
		if ( to == nullptr ) {
			continue;
		}
		const size_t copied = done < sourceBytes ? std::min( bytes, sourceBytes - done ) : 0;
		if ( copied > 0 ) {
			std::memcpy( to, source + done, copied );
		}
		std::memset( to + copied, 0, bytes - copied );
		done += bytes;
	}
	m->buffer->Unlock( part1, size1, part2, size2 );
	m->pcmStart += available;
	m->written += frames;
	m->writeOffset = static_cast<uint32_t>( ( m->writeOffset + frames * SOUND_FRAME_BYTES ) % SOUND_BUFFER_BYTES );
	return true;
}

// Moves the play count on and writes decoded sound (silence once it has ended) up to 0.5 s ahead of it.
void UpdateSound( MovieState *m ) {
	if ( m->buffer == nullptr ) {
		return;
	}
	win::DWORD cursor = 0;
	// A failed query or a cursor outside the buffer ends the sound for good; the movie goes on
	// silently.
	if ( ds::FAILED( m->buffer->GetCurrentPosition( &cursor, nullptr ) ) || cursor >= SOUND_BUFFER_BYTES ) {
		DropSound( m );
		return;
	}
	// Adding the buffer size first keeps the unsigned difference from going below zero: from
	// 176000 to 400 is (400 + 176400 - 176000) % 176400 = 800 bytes, 200 frames. A full turn of
	// the buffer cannot be seen, so updates must come less than one second apart for the count to
	// hold.
	m->played += ( ( cursor + SOUND_BUFFER_BYTES - m->lastCursor ) % SOUND_BUFFER_BYTES ) / SOUND_FRAME_BYTES;
	m->lastCursor = cursor;
	if ( m->written < m->played ) { // the cursor passed the written sound: go on from the cursor
		// Rounded down to a whole frame, so that left and right samples do not get shifted against
		// each other.
		m->writeOffset = cursor - cursor % SOUND_FRAME_BYTES;
		m->written = m->played;
	}
	const uint64_t target = m->played + SOUND_AHEAD_FRAMES;
	while ( m->written < target ) {
		const uint32_t want = static_cast<uint32_t>( target - m->written );
		// Reading on for sound also collects picture packets, hence the queue limits. The loop
		// ends when there is enough sound, the movie ends, a limit is reached or a packet cannot
		// be allocated.
		while ( PcmFrames( m ) < want && !m->demuxEnded && m->videoPackets.size() < MAX_QUEUED_PACKETS &&
				m->queuedBytes < MAX_QUEUED_BYTES && !m->failed ) {
			ReadPacket( m );
		}
		uint32_t frames = static_cast<uint32_t>( std::min<size_t>( PcmFrames( m ), want ) );
		if ( frames == 0 ) {
			if ( !m->demuxEnded ) {
				break; // the sound waits for the pictures read ahead
			}
			// No more sound will come, so silence overwrites what the looping buffer would
			// otherwise repeat, and the play cursor goes on serving as the clock.
			frames = want;
		}
		if ( !WriteSound( m, frames ) ) {
			DropSound( m );
			return;
		}
	}
}

// Creates the looping buffer, fills its first half second and starts it. On failure no buffer is
// left, and OpenMovie carries on without sound.
bool StartSound( MovieState *m ) {
	ds::WAVEFORMATEX format = {};
	format.wFormatTag = ds::WAVE_FORMAT_PCM;
	format.nChannels = 2;
	format.nSamplesPerSec = SOUND_RATE;
	format.wBitsPerSample = 16;
	format.nBlockAlign = SOUND_FRAME_BYTES;
	format.nAvgBytesPerSec = SOUND_RATE * SOUND_FRAME_BYTES;
	ds::DSBUFFERDESC desc = {};
	desc.dwSize = 36; // the record's size in the 32-bit form callers give
	// Global focus keeps the sound, and with it the movie clock, running while another window has
	// the focus.
	desc.dwFlags = ds::DSBCAPS_GETCURRENTPOSITION2 | ds::DSBCAPS_GLOBALFOCUS;
	desc.dwBufferBytes = SOUND_BUFFER_BYTES;
	desc.lpwfxFormat = &format;
	if ( ds::FAILED( g_SoundSystem->CreateSoundBuffer( &desc, &m->buffer, nullptr ) ) ) {
		m->buffer = nullptr;
		return false;
	}
	m->buffer->SetCurrentPosition( 0 );
	// Fills the buffer before Play, so the cursor starts on movie sound. This call may itself drop
	// the buffer, hence the null test below.
	UpdateSound( m );
	if ( m->buffer == nullptr || ds::FAILED( m->buffer->Play( 0, 0, ds::DSBPLAY_LOOPING ) ) ) {
		DropSound( m );
		return false;
	}
	return true;
}

// Sets up the sound decoder and the resampler to 44.1 kHz stereo 16-bit. A false result can leave
// some of them allocated; the caller then runs CloseAudio.
bool OpenAudio( MovieState *m ) {
	const AVStream *stream = m->format->streams[m->audioIndex];
	const AVCodec  *codec = avcodec_find_decoder( stream->codecpar->codec_id );
	if ( codec == nullptr || ( m->audio = avcodec_alloc_context3( codec ) ) == nullptr ||
		 avcodec_parameters_to_context( m->audio, stream->codecpar ) < 0 ) {
		return false;
	}
	m->audio->thread_count = 1;
	if ( avcodec_open2( m->audio, codec, nullptr ) < 0 || m->audio->sample_rate <= 0 || m->audio->ch_layout.nb_channels <= 0 ) {
		return false;
	}
	AVChannelLayout in = {};
	// Some streams tell only how many channels they have; the usual layout for that number is
	// assumed, as the resampler needs one to mix down to stereo.
	if ( m->audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ) {
		av_channel_layout_default( &in, m->audio->ch_layout.nb_channels );
	} else if ( av_channel_layout_copy( &in, &m->audio->ch_layout ) < 0 ) {
		return false;
	}
	AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	const int		set = swr_alloc_set_opts2( &m->resampler, &stereo, AV_SAMPLE_FMT_S16, SOUND_RATE, &in,
											   m->audio->sample_fmt, m->audio->sample_rate, 0, nullptr );
	av_channel_layout_uninit( &in );
	if ( set < 0 || swr_init( m->resampler ) < 0 ) {
		return false;
	}
	m->audioFrame = av_frame_alloc();
	return m->audioFrame != nullptr;
}

// Also clears the audio pointer and index, by which ReadPacket and EndDemux know there is no sound
// to decode.
void CloseAudio( MovieState *m ) {
	swr_free( &m->resampler );
	av_frame_free( &m->audioFrame );
	avcodec_free_context( &m->audio );
	m->audioIndex = -1;
}

/*
================
Pictures
================
*/

// Decodes the next frame into m->frame; false at the end of the stream or on a decoding error.
bool DecodeNextFrame( MovieState *m, const BINK *movie ) {
	// Asks the decoder for a picture first and feeds it only when it wants more (EAGAIN), so a
	// send does not meet a full decoder. Input comes from the queue, then from the file, and at
	// the end from one null packet that brings out the delayed pictures.
	for ( ;; ) {
		const int received = avcodec_receive_frame( m->video, m->frame );
		if ( received == 0 ) {
			// a frame of another size, or in a layout the converter cannot read, is a decoding error
			if ( static_cast<uint32_t>( m->frame->width ) != movie->Width ||
				 static_cast<uint32_t>( m->frame->height ) != movie->Height ||
				 sws_isSupportedInput( static_cast<AVPixelFormat>( m->frame->format ) ) <= 0 ) {
				return false;
			}
			// Frames are numbered by the order they leave the decoder, from 1; time stamps play no
			// part.
			m->decodedFrame++;
			return true;
		}
		if ( received != AVERROR( EAGAIN ) ) {
			return false;
		}
		if ( !m->videoPackets.empty() ) {
			AVPacket *p = m->videoPackets.front();
			m->videoPackets.pop_front();
			m->queuedBytes -= static_cast<size_t>( p->size );
			const int sent = avcodec_send_packet( m->video, p );
			av_packet_free( &p );
			if ( sent < 0 ) {
				return false;
			}
		} else if ( !m->demuxEnded ) {
			ReadPacket( m );
			if ( m->failed ) {
				return false;
			}
		} else if ( !m->videoFlushed ) {
			m->videoFlushed = true;
			if ( avcodec_send_packet( m->video, nullptr ) < 0 ) {
				return false;
			}
		} else {
			return false;
		}
	}
}

// Zero marks a copy type that is not served; BinkCopyToBuffer tests for it before dividing by the
// result.
uint32_t BytesPerPixel( int32_t copyType ) {
	switch ( copyType ) {
		case BINKSURFACE32:
		case BINKSURFACE32A:
			return 4;
		case BINKSURFACE24:
			return 3;
		case BINKSURFACE565:
		case BINKSURFACE555:
		case BINKSURFACE4444:
		case BINKSURFACE5551:
			return 2;
		default:
			return 0;
	}
}

// Converts the frame to a packed layout of width x height pixels; false when the converter refuses it.
bool Scale( MovieState *m, const BINK *movie, AVPixelFormat to, uint8_t *out, uint32_t bytesPerPixel ) {
	// The cached context is reused while size and formats stay the same and replaced when they
	// change. Source and target sizes are equal, as DecodeNextFrame lets no other size through, so
	// only the pixel layout changes.
	m->scaler = sws_getCachedContext( m->scaler, m->frame->width, m->frame->height, static_cast<AVPixelFormat>( m->frame->format ),
									  static_cast<int>( movie->Width ), static_cast<int>( movie->Height ), to, SWS_BILINEAR,
									  nullptr, nullptr, nullptr );
	if ( m->scaler == nullptr ) {
		return false;
	}
	uint8_t *planes[4] = { out, nullptr, nullptr, nullptr };
	int		 strides[4] = { static_cast<int>( movie->Width * bytesPerPixel ), 0, 0, 0 };
	return sws_scale( m->scaler, m->frame->data, m->frame->linesize, 0, m->frame->height, planes, strides ) ==
		   static_cast<int>( movie->Height );
}

// The current frame in the copy type's layout, rows of width pixels, in m->converted.
bool Convert( MovieState *m, const BINK *movie, int32_t copyType ) {
	// Copying the same frame again, for instance to another place, costs no second conversion.
	if ( m->convertedType == copyType && m->convertedFrame == m->decodedFrame ) {
		return true;
	}
	const uint32_t bpp = BytesPerPixel( copyType );
	const size_t   pixels = static_cast<size_t>( movie->Width ) * movie->Height;
	m->converted.resize( pixels * bpp );
	// The old picture is about to be overwritten; without this, a failed conversion could later
	// pass for a finished one.
	m->convertedType = -1;
	const bool keepAlpha = m->sourceAlpha && ( movie->OpenFlags & BINKALPHA ) != 0;
	bool	   done = false;
	switch ( copyType ) {
		case BINKSURFACE32:
		case BINKSURFACE32A:
			done = Scale( m, movie, AV_PIX_FMT_BGRA, m->converted.data(), 4 );
			// The source may carry alpha that the caller did not ask for, so the byte is set to
			// opaque here.
			if ( done && !keepAlpha ) {
				for ( size_t i = 0; i < pixels; i++ ) {
					m->converted[i * 4 + 3] = 255;
				}
			}
			break;
		case BINKSURFACE24:
			done = Scale( m, movie, AV_PIX_FMT_BGR24, m->converted.data(), 3 );
			break;
		case BINKSURFACE565:
			done = Scale( m, movie, AV_PIX_FMT_RGB565LE, m->converted.data(), 2 );
			break;
		case BINKSURFACE555:
			done = Scale( m, movie, AV_PIX_FMT_RGB555LE, m->converted.data(), 2 );
			break;
		case BINKSURFACE4444:
		// These two layouts are packed by hand from BGRA. For alpha 255, red 200, green 100, blue
		// 50 the first gives 0xFC63 (top four bits of each) and the second 0xE586 (alpha as one
		// bit, set from 128 up, and five bits per colour).
		case BINKSURFACE5551: {
			m->bgra.resize( pixels * 4 );
			done = Scale( m, movie, AV_PIX_FMT_BGRA, m->bgra.data(), 4 );
			for ( size_t i = 0; done && i < pixels; i++ ) {
				const uint8_t *p = &m->bgra[i * 4];
				const uint32_t a = keepAlpha ? p[3] : 255u;
				uint32_t	   v;
				if ( copyType == BINKSURFACE4444 ) {
					v = ( ( a >> 4 ) << 12 ) | ( ( p[2] >> 4u ) << 8 ) | ( ( p[1] >> 4u ) << 4 ) | ( p[0] >> 4u );
				} else {
					v = ( a >= 128 ? 0x8000u : 0u ) | ( ( p[2] >> 3u ) << 10 ) | ( ( p[1] >> 3u ) << 5 ) | ( p[0] >> 3u );
				}
				m->converted[i * 2] = static_cast<uint8_t>( v );
				m->converted[i * 2 + 1] = static_cast<uint8_t>( v >> 8 );
			}
			break;
		}
		default:
			break;
	}
	if ( done ) {
		m->convertedType = copyType;
		m->convertedFrame = m->decodedFrame;
	}
	return done;
}

// With sound, time advances only when UpdateSound has run; BinkWait therefore calls that first.
uint64_t ElapsedMs( const MovieState *m ) {
	if ( m->buffer != nullptr ) {
		return m->played * 1000 / SOUND_RATE;
	}
	// The 32-bit difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 gives 512
	// ms.
	return m->tickBase + static_cast<uint32_t>( win::GetTickCount() - m->openTick );
}

// True for the second-generation files of the movie library's own format, which no decoder here reads.
bool IsSecondGeneration( MovieState *m ) {
	uint8_t	   head[3] = {};
	win::DWORD got = 0;
	const bool read = win::ReadFile( m->file, head, sizeof( head ), &got );
	// Puts the handle back on the first byte, where position 0 says it is; the first ReadMovie
	// would otherwise miss three bytes.
	win::SetFilePointerEx( m->file, m->start, nullptr, win::FILE_BEGIN );
	return read && got == sizeof( head ) && head[0] == 'K' && head[1] == 'B' && head[2] == '2';
}

// The movie's frame rate as a reduced fraction; false when the stream gives none.
bool FrameRateOf( const AVStream *stream, uint32_t &rate, uint32_t &divisor ) {
	// The average rate comes first, the stream's base rate is the fallback. A rate of 60000/2002
	// is reduced to 30000/1001.
	AVRational r = stream->avg_frame_rate;
	if ( r.num <= 0 || r.den <= 0 ) {
		r = stream->r_frame_rate;
	}
	if ( r.num <= 0 || r.den <= 0 ) {
		return false;
	}
	int num = 0;
	int den = 0;
	av_reduce( &num, &den, r.num, r.den, INT_MAX );
	rate = static_cast<uint32_t>( num );
	divisor = static_cast<uint32_t>( den );
	return num > 0 && den > 0;
}

// The stream's frame count, else its duration (the stream's, else the container's) times the rate, rounded.
uint32_t FrameCountOf( const AVFormatContext *format, const AVStream *stream, uint32_t rate, uint32_t divisor ) {
	if ( stream->nb_frames > 0 ) {
		return stream->nb_frames <= MAX_FRAME_COUNT ? static_cast<uint32_t>( stream->nb_frames ) : 0;
	}
	double seconds = 0.0;
	if ( stream->duration > 0 && stream->duration != AV_NOPTS_VALUE && stream->time_base.den > 0 ) {
		seconds = static_cast<double>( stream->duration ) * av_q2d( stream->time_base );
	} else if ( format->duration > 0 && format->duration != AV_NOPTS_VALUE ) {
		seconds = static_cast<double>( format->duration ) / AV_TIME_BASE;
	}
	// A duration of 10.01 s at 30000/1001 gives 300 frames. A result below one or too large
	// becomes 0, which makes the open fail.
	const double frames = std::round( seconds * rate / divisor );
	return ( frames >= 1.0 && frames <= MAX_FRAME_COUNT ) ? static_cast<uint32_t>( frames ) : 0;
}

// Fills the record and the state step by step. On false the state keeps what was allocated so far,
// and BinkOpen hands it to FreeState.
bool OpenMovie( MovieState *m, BINK *movie, uint32_t flags ) {
	if ( !win::SetFilePointerEx( m->file, 0, &m->start, win::FILE_CURRENT ) ) {
		return false;
	}
	int64_t fileSize = 0;
	if ( !win::GetFileSizeEx( m->file, &fileSize ) || fileSize <= m->start ) {
		return false;
	}
	m->size = fileSize - m->start;
	if ( IsSecondGeneration( m ) ) {
		return false;
	}
	uint8_t *ioBuffer = static_cast<uint8_t *>( av_malloc( IO_BUFFER_BYTES ) );
	if ( ioBuffer == nullptr ) {
		return false;
	}
	m->io = avio_alloc_context( ioBuffer, IO_BUFFER_BYTES, 0, m, ReadMovie, nullptr, SeekMovie );
	if ( m->io == nullptr ) {
		av_free( ioBuffer );
		return false;
	}
	AVFormatContext *format = avformat_alloc_context();
	if ( format == nullptr ) {
		return false;
	}
	format->pb = m->io;
	format->flags |= AVFMT_FLAG_CUSTOM_IO;
	format->io_open = RefuseNestedOpen;
	if ( avformat_open_input( &format, nullptr, nullptr, nullptr ) < 0 ) {
		return false; // the context is freed by the failed open
	}
	// Stored only now: a failed open has already freed the context, and FreeState must not free it
	// again.
	m->format = format;
	if ( avformat_find_stream_info( format, nullptr ) < 0 ) {
		return false;
	}
	m->videoIndex = av_find_best_stream( format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0 );
	if ( m->videoIndex < 0 ) {
		return false;
	}
	const AVStream *stream = format->streams[m->videoIndex];
	// A negative size becomes 0 and is refused below, instead of turning into a huge unsigned
	// number.
	movie->Width = static_cast<uint32_t>( std::max( stream->codecpar->width, 0 ) );
	movie->Height = static_cast<uint32_t>( std::max( stream->codecpar->height, 0 ) );
	if ( movie->Width == 0 || movie->Height == 0 || movie->Width > MAX_MOVIE_SIDE || movie->Height > MAX_MOVIE_SIDE ) {
		return false;
	}
	if ( !FrameRateOf( stream, movie->FrameRate, movie->FrameRateDiv ) ) {
		return false;
	}
	movie->Frames = FrameCountOf( format, stream, movie->FrameRate, movie->FrameRateDiv );
	if ( movie->Frames == 0 ) {
		return false;
	}
	const AVCodec *codec = avcodec_find_decoder( stream->codecpar->codec_id );
	if ( codec == nullptr || ( m->video = avcodec_alloc_context3( codec ) ) == nullptr ||
		 avcodec_parameters_to_context( m->video, stream->codecpar ) < 0 ) {
		return false;
	}
	m->video->thread_count = 1;
	// the stream's own frames may claim another size than the container: the decoder refuses larger pictures
	// before it allocates them
	m->video->max_pixels = static_cast<int64_t>( MAX_MOVIE_SIDE ) * MAX_MOVIE_SIDE;
	if ( avcodec_open2( m->video, codec, nullptr ) < 0 ) {
		return false;
	}
	m->frame = av_frame_alloc();
	m->packet = av_packet_alloc();
	if ( m->frame == nullptr || m->packet == nullptr ) {
		return false;
	}
	// Packets of streams that are not played are skipped by the demuxer; the chosen picture and
	// sound streams are switched on again below.
	for ( unsigned i = 0; i < format->nb_streams; i++ ) {
		format->streams[i]->discard = AVDISCARD_ALL;
	}
	format->streams[m->videoIndex]->discard = AVDISCARD_DEFAULT;
	if ( g_SoundSystem != nullptr ) {
		m->audioIndex = av_find_best_stream( format, AVMEDIA_TYPE_AUDIO, -1, m->videoIndex, nullptr, 0 );
		// Sound that cannot be opened does not stop the movie: it plays silently on the tick
		// clock.
		if ( m->audioIndex >= 0 && !OpenAudio( m ) ) {
			CloseAudio( m );
		}
		if ( m->audioIndex >= 0 ) {
			format->streams[m->audioIndex]->discard = AVDISCARD_DEFAULT;
		}
	}
	movie->OpenFlags = flags;
	movie->FrameNum = 1;
	// the first frame proves the stream decodes
	if ( !DecodeNextFrame( m, movie ) ) {
		return false;
	}
	// Taken from the decoded picture, so it can only be asked after the first frame.
	const AVPixFmtDescriptor *pixels = av_pix_fmt_desc_get( static_cast<AVPixelFormat>( m->frame->format ) );
	m->sourceAlpha = pixels != nullptr && ( pixels->flags & AV_PIX_FMT_FLAG_ALPHA ) != 0;
	// Comes after the first picture: sound packets met on the way to it are already decoded in pcm
	// and go into the buffer now.
	if ( m->audio != nullptr && !StartSound( m ) ) {
		CloseAudio( m );
	}
	// Set last, so the time spent opening and decoding the first frame does not count as playing
	// time.
	m->openTick = win::GetTickCount();
	return true;
}

} // namespace

/*
================
BinkOpenDirectSound
================
*/
int32_t BinkOpenDirectSound( void *param ) {
	// No reference is taken: the device must stay valid until another call replaces it. Null is
	// accepted too and also returns 1.
	g_SoundSystem = static_cast<ds::IDirectSound8 *>( param );
	return 1;
}

/*
================
BinkSetSoundSystem
================
*/
int32_t BinkSetSoundSystem( BINKSNDSYSOPEN open, void *param ) {
	// A null opener returns 0 and leaves the device set before in place.
	return open != nullptr ? open( param ) : 0;
}

ds::IDirectSound8 *GetSoundSystem() {
	return g_SoundSystem;
}

/*
================
BinkOpen
================
*/
HBINK BinkOpen( const void *file, uint32_t flags ) {
	if ( ( flags & BINKFILEHANDLE ) == 0 || file == nullptr || file == win::INVALID_HANDLE_VALUE ) {
		return nullptr;
	}
	// This level holds for the whole process, not just for this movie.
	av_log_set_level( AV_LOG_FATAL ); // damaged input is answered by the result, not by lines on the terminal
	BINK *movie = new BINK();
	movie->state = new MovieState();
	movie->state->file = static_cast<win::HANDLE>( const_cast<void *>( file ) );
	if ( !OpenMovie( movie->state, movie, flags ) ) {
		FreeState( movie->state );
		delete movie;
		return nullptr;
	}
	return movie;
}

/*
================
BinkWait
================
*/
int32_t BinkWait( HBINK movie ) {
	if ( movie == nullptr ) {
		return 0;
	}
	MovieState *m = movie->state;
	UpdateSound( m );
	// At 30000/1001, frame 31 is due at 30 x 1001 x 1000 / 30000 = 1001 ms; frame 1 is due at
	// once. OpenMovie refuses a rate of zero, so the division holds.
	const uint64_t due = static_cast<uint64_t>( movie->FrameNum - 1 ) * movie->FrameRateDiv * 1000 / movie->FrameRate;
	return ElapsedMs( m ) < due ? 1 : 0;
}

/*
================
BinkDoFrame
================
*/
int32_t BinkDoFrame( HBINK movie ) {
	if ( movie == nullptr ) {
		return 1;
	}
	MovieState *m = movie->state;
	UpdateSound( m );
	// Later pictures build on earlier ones, so skipped frames are decoded too: with frame 3
	// decoded and frame 5 current, two are decoded. When the current frame is ready, as frame 1 is
	// right after the open, nothing is decoded.
	while ( !m->failed && m->decodedFrame < movie->FrameNum ) {
		if ( !DecodeNextFrame( m, movie ) ) {
			m->failed = true;
		}
	}
	return m->failed ? 1 : 0;
}

/*
================
BinkCopyToBuffer
================
*/
int32_t BinkCopyToBuffer( HBINK movie, void *destination, int32_t pitch, uint32_t destinationHeight, uint32_t x, uint32_t y,
						  int32_t copyType ) {
	const uint32_t bpp = BytesPerPixel( copyType );
	if ( movie == nullptr || destination == nullptr || bpp == 0 || pitch <= 0 || movie->state->decodedFrame == 0 ) {
		return -1;
	}
	MovieState	  *m = movie->state;
	const uint32_t destinationWidth = static_cast<uint32_t>( pitch ) / bpp;
	// A position outside the destination leaves nothing to copy and counts as success; the
	// subtractions below rely on this test.
	if ( x >= destinationWidth || y >= destinationHeight ) {
		return 0;
	}
	if ( !Convert( m, movie, copyType ) ) {
		return -1;
	}
	// With a pitch of 4096 bytes at 4 bytes per pixel, the destination is 1024 pixels wide; a 640
	// pixel movie at x 600 is cut to 424 columns.
	const uint32_t columns = std::min( movie->Width, destinationWidth - x );
	const uint32_t rows = std::min( movie->Height, destinationHeight - y );
	uint8_t		  *to = static_cast<uint8_t *>( destination ) + static_cast<size_t>( y ) * static_cast<size_t>( pitch ) + x * bpp;
	for ( uint32_t row = 0; row < rows; row++ ) {
		// Source rows are packed at the movie's width while destination rows lie a pitch apart, so
		// each row is copied by itself.
		std::memcpy( to + static_cast<size_t>( row ) * static_cast<size_t>( pitch ),
					 m->converted.data() + static_cast<size_t>( row ) * movie->Width * bpp, columns * bpp );
	}
	return 0;
}

/*
================
BinkNextFrame
================
*/
void BinkNextFrame( HBINK movie ) {
	// Changes the number only; the picture is decoded by the next BinkDoFrame.
	if ( movie != nullptr && movie->FrameNum < movie->Frames ) {
		movie->FrameNum++;
	}
}

/*
================
BinkClose
================
*/
void BinkClose( HBINK movie ) {
	if ( movie == nullptr ) {
		return;
	}
	// The caller may close its file handle only after this, as the state reads from it until then.
	FreeState( movie->state );
	delete movie;
}

} // namespace bink
