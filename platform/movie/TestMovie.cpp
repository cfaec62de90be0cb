/*
 * Writes a short test movie whose contents are known in advance, so that what a decoder gives back
 * can be checked. WriteTestMovie sets up the encoders and the container, then for each frame draws
 * an RGB picture, converts it to YUV and encodes it, followed by the tone up to the same moment.
 * One Writer carries the shared FFmpeg state through every helper, and its destructor cleans up
 * after an early return. The order is fixed: streams are opened before the header, packets follow
 * it, and both encoders are drained before the trailer.
 */
#include "platform/movie/Bink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// The test movies: pictures our own generator draws, a sine tone, VP8 and Vorbis in WebM.

namespace bink {

namespace {

constexpr int	 TONE_RATE = 44100;
constexpr float	 TONE_LEVEL = 0.4f;
constexpr double TWO_PI = 6.283185307179586;

// Owns every FFmpeg object of one movie. The two streams belong to the output context and go with
// it, so the destructor does not free them itself.
struct Writer {
	AVFormatContext *output = nullptr;
	AVCodecContext	*video = nullptr;
	AVCodecContext	*audio = nullptr;
	AVStream		*videoStream = nullptr;
	AVStream		*audioStream = nullptr;
	AVFrame			*picture = nullptr;
	AVFrame			*sound = nullptr;
	AVPacket		*packet = nullptr;
	SwsContext		*scaler = nullptr;
	// True only while a trailer is still owed.
	bool			 headerWritten = false;

	// The trailer needs the file open, so it is written before the close. The free functions
	// accept null, so a Writer that was only partly set up can be destroyed too.
	~Writer() {
		if ( output != nullptr && headerWritten ) {
			av_write_trailer( output );
		}
		if ( output != nullptr && output->pb != nullptr ) {
			avio_closep( &output->pb );
		}
		avformat_free_context( output );
		avcodec_free_context( &video );
		avcodec_free_context( &audio );
		av_frame_free( &picture );
		av_frame_free( &sound );
		av_packet_free( &packet );
		sws_freeContext( scaler );
	}
};

// Sends one frame (null: the end) and writes every packet the encoder gives back.
bool Encode( Writer &w, AVCodecContext *codec, AVStream *stream, const AVFrame *frame ) {
	if ( avcodec_send_frame( codec, frame ) < 0 ) {
		return false;
	}
	for ( ;; ) {
		const int r = avcodec_receive_packet( codec, w.packet );
		// EAGAIN means the encoder wants another frame first; EOF comes once a null frame has
		// drained it. Both are normal ends.
		if ( r == AVERROR( EAGAIN ) || r == AVERROR_EOF ) {
			return true;
		}
		if ( r < 0 ) {
			return false;
		}
		// The muxer may pick its own time base when the header is written. WebM counts
		// milliseconds, so at 25 frames a second pts 3 becomes 120.
		av_packet_rescale_ts( w.packet, codec->time_base, stream->time_base );
		w.packet->stream_index = stream->index;
		// This call takes over the packet's data and leaves it blank, so the same packet serves
		// the next round.
		if ( av_interleaved_write_frame( w.output, w.packet ) < 0 ) {
			return false;
		}
	}
}

bool OpenVideo( Writer &w, uint32_t width, uint32_t height, uint32_t rate, uint32_t divisor ) {
	const AVCodec *codec = avcodec_find_encoder_by_name( "libvpx" );
	if ( codec == nullptr || ( w.video = avcodec_alloc_context3( codec ) ) == nullptr ) {
		return false;
	}
	w.video->width = static_cast<int>( width );
	w.video->height = static_cast<int>( height );
	// One tick lasts one frame: rate 30000 and divisor 1001 give 1001/30000 of a second.
	w.video->time_base = AVRational{ static_cast<int>( divisor ), static_cast<int>( rate ) };
	w.video->framerate = AVRational{ static_cast<int>( rate ), static_cast<int>( divisor ) };
	w.video->pix_fmt = AV_PIX_FMT_YUV420P;
	w.video->gop_size = 12;
	w.video->bit_rate = 6000000;
	w.video->qmin = 2;
	w.video->qmax = 12;
	w.video->thread_count = 1;
	// The flag has to be set before the encoder is opened, as that is when it decides where its
	// headers go.
	if ( w.output->oformat->flags & AVFMT_GLOBALHEADER ) {
		w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	}
	av_opt_set( w.video->priv_data, "deadline", "realtime", 0 );
	av_opt_set( w.video->priv_data, "cpu-used", "8", 0 );
	// Without lookahead or hidden reference frames, the encoder does not hold pictures back.
	av_opt_set( w.video->priv_data, "lag-in-frames", "0", 0 );
	av_opt_set( w.video->priv_data, "auto-alt-ref", "0", 0 );
	if ( avcodec_open2( w.video, codec, nullptr ) < 0 ) {
		return false;
	}
	w.videoStream = avformat_new_stream( w.output, nullptr );
	if ( w.videoStream == nullptr || avcodec_parameters_from_context( w.videoStream->codecpar, w.video ) < 0 ) {
		return false;
	}
	w.videoStream->time_base = w.video->time_base;
	w.videoStream->avg_frame_rate = w.video->framerate;
	w.picture = av_frame_alloc();
	if ( w.picture == nullptr ) {
		return false;
	}
	w.picture->format = AV_PIX_FMT_YUV420P;
	w.picture->width = w.video->width;
	w.picture->height = w.video->height;
	w.scaler = sws_getContext( w.video->width, w.video->height, AV_PIX_FMT_RGB24, w.video->width, w.video->height,
							   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr );
	return w.scaler != nullptr && av_frame_get_buffer( w.picture, 0 ) >= 0;
}

bool OpenAudio( Writer &w ) {
	const AVCodec *codec = avcodec_find_encoder_by_name( "libvorbis" );
	if ( codec == nullptr || ( w.audio = avcodec_alloc_context3( codec ) ) == nullptr ) {
		return false;
	}
	// Planar floats: each channel has its own plane, which WriteTone fills through data[0] and
	// data[1].
	w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
	w.audio->sample_rate = TONE_RATE;
	const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	if ( av_channel_layout_copy( &w.audio->ch_layout, &stereo ) < 0 ) {
		return false;
	}
	w.audio->bit_rate = 96000;
	w.audio->time_base = AVRational{ 1, TONE_RATE };
	if ( w.output->oformat->flags & AVFMT_GLOBALHEADER ) {
		w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	}
	if ( avcodec_open2( w.audio, codec, nullptr ) < 0 ) {
		return false;
	}
	w.audioStream = avformat_new_stream( w.output, nullptr );
	if ( w.audioStream == nullptr || avcodec_parameters_from_context( w.audioStream->codecpar, w.audio ) < 0 ) {
		return false;
	}
	w.audioStream->time_base = w.audio->time_base;
	w.sound = av_frame_alloc();
	if ( w.sound == nullptr ) {
		return false;
	}
	w.sound->format = AV_SAMPLE_FMT_FLTP;
	w.sound->sample_rate = TONE_RATE;
	w.sound->nb_samples = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
	return av_channel_layout_copy( &w.sound->ch_layout, &stereo ) >= 0 && av_frame_get_buffer( w.sound, 0 ) >= 0;
}

// Encodes the tone from sample `from` up to `to` in whole encoder frames; the last call writes the rest.
bool WriteTone( Writer &w, int64_t &from, int64_t to, uint32_t toneHz, bool last ) {
	// Read while nb_samples still holds the full frame size; a short last frame changes it, and
	// the end of the loop puts it back. At 25 frames a second a picture lasts 1764 samples, so
	// with frames of 1024 the first call writes one and leaves 740 for the next.
	const int64_t frameSize = w.sound->nb_samples;
	while ( to - from >= frameSize || ( last && from < to ) ) {
		// The encoder may still hold a reference to the last buffer; this gives the frame one of
		// its own before it is overwritten.
		if ( av_frame_make_writable( w.sound ) < 0 ) {
			return false;
		}
		const int count = static_cast<int>( std::min<int64_t>( frameSize, to - from ) );
		w.sound->nb_samples = count;
		float *left = reinterpret_cast<float *>( w.sound->data[0] );
		float *right = reinterpret_cast<float *>( w.sound->data[1] );
		for ( int i = 0; i < count; i++ ) {
			// The phase comes from the absolute sample number, so the wave runs on without a jump
			// between frames.
			const float v = TONE_LEVEL * static_cast<float>( std::sin( TWO_PI * toneHz * static_cast<double>( from + i ) / TONE_RATE ) );
			left[i] = v;
			right[i] = v;
		}
		w.sound->pts = from;
		from += count;
		if ( !Encode( w, w.audio, w.audioStream, w.sound ) ) {
			return false;
		}
		w.sound->nb_samples = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
	}
	return true;
}

} // namespace

/*
================
DrawTestFrame
================
*/
void DrawTestFrame( uint8_t *rgb, uint32_t width, uint32_t height, uint32_t frame ) {
	for ( uint32_t y = 0; y < height; y++ ) {
		for ( uint32_t x = 0; x < width; x++ ) {
			// The index runs from 0 to 7: at width 640 each bar is 80 pixels wide.
			const uint8_t *c = TEST_BAR_COLOURS[x * 8 / width];
			std::memcpy( rgb + ( static_cast<size_t>( y ) * width + x ) * 3, c, 3 );
		}
	}
	// the square crosses the picture once every 64 frames
	const uint32_t side = 32;
	if ( width > side && height > side ) {
		// Frames count from 1. At width 640, frame 1 puts the square at 0, frame 2 at 608 / 63 =
		// 9, frame 64 at 608, and frame 65 starts over.
		const uint32_t left = ( ( frame - 1 ) % 64 ) * ( width - side ) / 63;
		const uint32_t top = ( height - side ) / 2;
		for ( uint32_t y = top; y < top + side; y++ ) {
			std::memset( rgb + ( static_cast<size_t>( y ) * width + left ) * 3, 128, side * 3 );
		}
	}
	for ( uint32_t b = 0; b < TEST_BLOCK_COUNT; b++ ) {
		// The blocks spell the frame number in binary, highest bit first, so the last block is
		// white on odd frames. They are drawn last, over bars and square.
		const uint8_t v = ( ( frame >> ( TEST_BLOCK_COUNT - 1 - b ) ) & 1u ) != 0 ? 255 : 0;
		for ( uint32_t y = TEST_BLOCK_Y; y < TEST_BLOCK_Y + TEST_BLOCK_SIZE && y < height; y++ ) {
			for ( uint32_t x = TEST_BLOCK_X + b * TEST_BLOCK_SIZE; x < TEST_BLOCK_X + ( b + 1 ) * TEST_BLOCK_SIZE && x < width; x++ ) {
				std::memset( rgb + ( static_cast<size_t>( y ) * width + x ) * 3, v, 3 );
			}
		}
	}
}

/*
================
WriteTestMovie
================
*/
bool WriteTestMovie( const char *hostPath, uint32_t width, uint32_t height, uint32_t rate, uint32_t divisor,
					 uint32_t frames, uint32_t toneHz ) {
	// Sides must be even because 4:2:0 colour planes have half the width and height. Rate and
	// divisor must fit the int fields of AVRational.
	if ( hostPath == nullptr || width == 0 || height == 0 || width > MAX_MOVIE_SIDE || height > MAX_MOVIE_SIDE ||
		 width % 2 != 0 || height % 2 != 0 || rate == 0 || divisor == 0 || rate > INT32_MAX || divisor > INT32_MAX ||
		 frames == 0 ) {
		return false;
	}
	av_log_set_level( AV_LOG_FATAL );
	Writer w;
	if ( avformat_alloc_output_context2( &w.output, nullptr, "webm", hostPath ) < 0 || w.output == nullptr ) {
		return false;
	}
	w.packet = av_packet_alloc();
	// With toneHz 0 the audio encoder stays null, which the code below takes as a silent movie.
	if ( w.packet == nullptr || !OpenVideo( w, width, height, rate, divisor ) || ( toneHz != 0 && !OpenAudio( w ) ) ) {
		return false;
	}
	if ( avio_open( &w.output->pb, hostPath, AVIO_FLAG_WRITE ) < 0 || avformat_write_header( w.output, nullptr ) < 0 ) {
		return false;
	}
	w.headerWritten = true;
	std::vector<uint8_t> rgb( static_cast<size_t>( width ) * height * 3 );
	int64_t				 toneWritten = 0;
	for ( uint32_t n = 1; n <= frames; n++ ) {
		DrawTestFrame( rgb.data(), width, height, n );
		if ( av_frame_make_writable( w.picture ) < 0 ) {
			return false;
		}
		const uint8_t *planes[1] = { rgb.data() };
		const int	   strides[1] = { static_cast<int>( width * 3 ) };
		sws_scale( w.scaler, planes, strides, 0, static_cast<int>( height ), w.picture->data, w.picture->linesize );
		w.picture->pts = n - 1;
		if ( !Encode( w, w.video, w.videoStream, w.picture ) ) {
			return false;
		}
		if ( w.audio != nullptr ) {
			// Computed from the start each time, so rounding does not add up: at 30000/1001, frame
			// 3 ends at sample 4414, while three times 1471 would give 4413.
			const int64_t upTo = static_cast<int64_t>( n ) * divisor * TONE_RATE / rate;
			if ( !WriteTone( w, toneWritten, upTo, toneHz, n == frames ) ) {
				return false;
			}
		}
	}
	if ( !Encode( w, w.video, w.videoStream, nullptr ) || ( w.audio != nullptr && !Encode( w, w.audio, w.audioStream, nullptr ) ) ) {
		return false;
	}
	// Cleared first, so the destructor does not write a second trailer. The trailer's result is
	// kept aside so that the file is closed even when it failed.
	w.headerWritten = false;
	const bool trailer = av_write_trailer( w.output ) >= 0;
	return avio_closep( &w.output->pb ) >= 0 && trailer;
}

} // namespace bink
