#ifndef PLATFORM_SOUND_VORBIS_H
#define PLATFORM_SOUND_VORBIS_H

#include <cstddef>
#include <cstdint>
#include <vector>

/*
===============================================================================

	Ogg Vorbis decoding

	A file state reads a stream through four callbacks of the caller (read,
	seek, close, tell) on its data source. Open reads the headers; read
	delivers interleaved PCM; clear ends the state and calls close on the
	source. A failed open calls no callback after it returns and leaves
	nothing to clear.

	EncodeVorbis is for tools: it makes a whole Ogg Vorbis file.

===============================================================================
*/

namespace ov {

inline constexpr int OV_FALSE = -1;
inline constexpr int OV_EOF = -2;
inline constexpr int OV_HOLE = -3;
inline constexpr int OV_EREAD = -128;
inline constexpr int OV_EFAULT = -129;
inline constexpr int OV_EIMPL = -130;
inline constexpr int OV_EINVAL = -131;
inline constexpr int OV_ENOTVORBIS = -132;
inline constexpr int OV_EBADHEADER = -133;
inline constexpr int OV_EVERSION = -134;
inline constexpr int OV_ENOTAUDIO = -135;
inline constexpr int OV_EBADPACKET = -136;
inline constexpr int OV_EBADLINK = -137;
inline constexpr int OV_ENOSEEK = -138;

inline constexpr int SEEK_ORIGIN_SET = 0;
inline constexpr int SEEK_ORIGIN_CUR = 1;
inline constexpr int SEEK_ORIGIN_END = 2;

struct ov_callbacks {
	size_t ( *read_func )( void *ptr, size_t size, size_t count, void *source );
	int ( *seek_func )( void *source, int64_t offset, int origin );
	int ( *close_func )( void *source );
	long ( *tell_func )( void *source );
};

struct vorbis_info {
	int	 version;
	int	 channels;
	long rate;
	long bitrate_upper;
	long bitrate_nominal;
	long bitrate_lower;
};

struct OggVorbis_File {
	void	   *state; // the decoder's own state while open
	vorbis_info info;
};

// 0 on success, else an OV_ code.
int			 ov_open_callbacks( void *source, OggVorbis_File *vf, const char *initial, long initialBytes,
								ov_callbacks callbacks );
// The stream information of a link (-1: the current); null when not open.
vorbis_info *ov_info( OggVorbis_File *vf, int link );
// Bytes of PCM written (0 at the end), or a negative OV_ code (OV_HOLE: a gap, reading may go on).
long		 ov_read( OggVorbis_File *vf, char *buffer, int length, int bigEndian, int word, int isSigned,
					  int *bitstream );
double		 ov_time_total( OggVorbis_File *vf, int link );
int			 ov_time_seek( OggVorbis_File *vf, double seconds );
double		 ov_time_tell( OggVorbis_File *vf );
int			 ov_raw_seek( OggVorbis_File *vf, int64_t position );
int			 ov_clear( OggVorbis_File *vf );

// Encodes interleaved 16-bit samples as one Ogg Vorbis stream (quality -0.1 .. 1); false on failure.
bool EncodeVorbis( const int16_t *samples, uint32_t frames, int channels, int rate, float quality,
				   uint32_t serial, std::vector<uint8_t> &out );

} // namespace ov

#endif
