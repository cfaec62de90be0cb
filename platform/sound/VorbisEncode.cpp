/*
 * Encodes PCM in memory to an Ogg Vorbis stream. Samples become analysis blocks, blocks become
 * packets and packets become pages, whose bytes are appended to the output. The three header
 * packets go first, then audio is fed in steps until the end of the stream has been written.
 */
#include "platform/sound/Vorbis.h"

#include <vorbis/vorbisenc.h>

namespace ov {

namespace {

void AppendPage( const ogg_page &page, std::vector<uint8_t> &out ) {
	out.insert( out.end(), page.header, page.header + page.header_len );
	out.insert( out.end(), page.body, page.body + page.body_len );
}

} // namespace

/*
================
EncodeVorbis

Variable bit rate at the quality; the serial number makes the file the same on every run.
================
*/
bool EncodeVorbis( const int16_t *samples, uint32_t frames, int channels, int rate, float quality, uint32_t serial,
				   std::vector<uint8_t> &out ) {
	out.clear();
	if ( samples == nullptr || channels < 1 || channels > 2 || rate <= 0 ) {
		return false;
	}
	::vorbis_info info;
	vorbis_info_init( &info );
	if ( vorbis_encode_init_vbr( &info, channels, rate, quality ) != 0 ) {
		vorbis_info_clear( &info );
		return false;
	}
	vorbis_comment comment;
	vorbis_comment_init( &comment );
	vorbis_dsp_state dsp;
	vorbis_block	 block;
	vorbis_analysis_init( &dsp, &info );
	vorbis_block_init( &dsp, &block );
	ogg_stream_state stream;
	ogg_stream_init( &stream, (int)serial );

	ogg_packet header, headerComment, headerCode;
	vorbis_analysis_headerout( &dsp, &comment, &header, &headerComment, &headerCode );
	ogg_stream_packetin( &stream, &header );
	ogg_stream_packetin( &stream, &headerComment );
	ogg_stream_packetin( &stream, &headerCode );
	ogg_page page;
	// Flushing forces the headers out even when a page is not full, so audio begins on a fresh
	// page, as the Vorbis mapping to Ogg requires.
	while ( ogg_stream_flush( &stream, &page ) != 0 ) {
		AppendPage( page, out );
	}

	const uint32_t step = 1024;
	uint32_t	   done = 0;
	bool		   end = false;
	while ( !end ) {
		// For 2500 frames the steps are 1024, 1024, 452 and finally 0.
		const uint32_t n = frames - done < step ? frames - done : step;
		if ( n == 0 ) {
			// A count of zero declares the end of input, which lets the encoder finish its last
			// blocks and mark the final packet.
			vorbis_analysis_wrote( &dsp, 0 );
		} else {
			float **buffer = vorbis_analysis_buffer( &dsp, (int)n );
			for ( uint32_t i = 0; i < n; i++ ) {
				for ( int c = 0; c < channels; c++ ) {
					// The encoder wants one float array per channel in -1 .. 1: in stereo, frame 3
					// of the right channel comes from sample 7.
					buffer[c][i] = (float)samples[( done + i ) * (uint32_t)channels + (uint32_t)c] / 32768.0f;
				}
			}
			vorbis_analysis_wrote( &dsp, (int)n );
			done += n;
		}
		// One step may complete no block or several, so blocks are drained before more input is
		// given.
		while ( vorbis_analysis_blockout( &dsp, &block ) == 1 ) {
			vorbis_analysis( &block, nullptr );
			vorbis_bitrate_addblock( &block );
			ogg_packet packet;
			while ( vorbis_bitrate_flushpacket( &dsp, &packet ) != 0 ) {
				ogg_stream_packetin( &stream, &packet );
				while ( ogg_stream_pageout( &stream, &page ) != 0 ) {
					AppendPage( page, out );
					if ( ogg_page_eos( &page ) ) {
						end = true;
					}
				}
			}
		}
		// Ends the loop even if no page with the end mark came out yet; the flush below writes
		// what remains.
		if ( n == 0 ) {
			end = true;
		}
	}
	while ( ogg_stream_flush( &stream, &page ) != 0 ) {
		AppendPage( page, out );
	}
	// Teardown runs against the order of set-up, since the block refers to the analysis state and
	// that refers to info.
	ogg_stream_clear( &stream );
	vorbis_block_clear( &block );
	vorbis_dsp_clear( &dsp );
	vorbis_comment_clear( &comment );
	vorbis_info_clear( &info );
	return !out.empty();
}

} // namespace ov
