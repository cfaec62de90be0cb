/*
 * Wraps the vorbisfile library behind record types of its own. Opening allocates the library's
 * state and hangs it on the caller's record; the other calls fetch it through State and return
 * early when there is none, until ov_clear frees it. The wrappers share the library's names, so a
 * leading :: marks the library's side.
 */
#include "platform/sound/Vorbis.h"

#include <new>

#include <vorbis/vorbisfile.h>

namespace ov {

namespace {

::OggVorbis_File *State( OggVorbis_File *vf ) {
	return vf != nullptr ? static_cast<::OggVorbis_File *>( vf->state ) : nullptr;
}

} // namespace

int ov_open_callbacks( void *source, OggVorbis_File *vf, const char *initial, long initialBytes, ov_callbacks callbacks ) {
	if ( vf == nullptr ) {
		return OV_EFAULT;
	}
	// Reset before anything else can fail, so that a failed open leaves a record the other calls
	// treat as not open.
	vf->state = nullptr;
	vf->info = {};
	::OggVorbis_File *state = new ( std::nothrow )::OggVorbis_File;
	if ( state == nullptr ) {
		return OV_EFAULT;
	}
	::ov_callbacks real;
	real.read_func = callbacks.read_func;
	real.seek_func = callbacks.seek_func;
	real.close_func = callbacks.close_func;
	real.tell_func = callbacks.tell_func;
	const int result = ::ov_open_callbacks( source, state, initial, initialBytes, real );
	if ( result != 0 ) {
		// The library has already dropped its own parts after a failed open, and the source stays
		// the caller's to close.
		delete state;
		return result;
	}
	vf->state = state;
	return 0;
}

vorbis_info *ov_info( OggVorbis_File *vf, int link ) {
	::OggVorbis_File *state = State( vf );
	if ( state == nullptr ) {
		return nullptr;
	}
	const ::vorbis_info *info = ::ov_info( state, link );
	if ( info == nullptr ) {
		return nullptr;
	}
	// The result lives in the caller's record, so a later call, even for another link, overwrites
	// it.
	vf->info.version = info->version;
	vf->info.channels = info->channels;
	vf->info.rate = info->rate;
	vf->info.bitrate_upper = info->bitrate_upper;
	vf->info.bitrate_nominal = info->bitrate_nominal;
	vf->info.bitrate_lower = info->bitrate_lower;
	return &vf->info;
}

long ov_read( OggVorbis_File *vf, char *buffer, int length, int bigEndian, int word, int isSigned, int *bitstream ) {
	::OggVorbis_File *state = State( vf );
	if ( state == nullptr ) {
		return OV_EINVAL;
	}
	return ::ov_read( state, buffer, length, bigEndian, word, isSigned, bitstream );
}

double ov_time_total( OggVorbis_File *vf, int link ) {
	::OggVorbis_File *state = State( vf );
	// The error comes back as -131.0, so callers test for a negative time.
	return state != nullptr ? ::ov_time_total( state, link ) : (double)OV_EINVAL;
}

int ov_time_seek( OggVorbis_File *vf, double seconds ) {
	::OggVorbis_File *state = State( vf );
	return state != nullptr ? ::ov_time_seek( state, seconds ) : OV_EINVAL;
}

double ov_time_tell( OggVorbis_File *vf ) {
	::OggVorbis_File *state = State( vf );
	return state != nullptr ? ::ov_time_tell( state ) : (double)OV_EINVAL;
}

int ov_raw_seek( OggVorbis_File *vf, int64_t position ) {
	::OggVorbis_File *state = State( vf );
	return state != nullptr ? ::ov_raw_seek( state, (ogg_int64_t)position ) : OV_EINVAL;
}

int ov_clear( OggVorbis_File *vf ) {
	::OggVorbis_File *state = State( vf );
	if ( state == nullptr ) {
		return 0;
	}
	// This calls the source's close callback and must come before the delete; the null state then
	// makes a second clear harmless.
	const int result = ::ov_clear( state );
	delete state;
	vf->state = nullptr;
	return result;
}

} // namespace ov
