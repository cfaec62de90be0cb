/*
 * Wraps one looping DirectSound buffer as a ring that its owner keeps filled with sound. Init
 * turns format flags into a PCM format and obtains the buffer interfaces. From then on each write
 * locks a region at the write cursor, fills it and moves the cursor on, while the device moves the
 * play cursor by itself. Failed operations are reported under their own code and the caller
 * carries on. Calls on the plain buffer need one to exist; the 3D setters do nothing without a 3D
 * interface.
 */
#include "audio/engine/Q_SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "audio/engine/Q_Sound.h"

namespace {

// Q_Sound::ReportError picks its message by these numbers, so a changed value shows another
// operation's text.
enum : uint32_t {
	ERR_CREATE = 20,
	ERR_QUERY = 21,
	ERR_QUERY_3D = 22,
	ERR_LOCK = 23,
	ERR_UNLOCK = 24,
	ERR_PLAY = 25,
	ERR_STOP = 26,
	ERR_SET_POSITION = 27,
	ERR_GET_POSITION = 28,
	ERR_SET_VOLUME = 29,
	ERR_SET_PAN = 31,
	ERR_3D_POSITION = 33,
	ERR_3D_VELOCITY = 35,
	ERR_3D_MIN = 37,
	ERR_3D_MAX = 39,
	ERR_3D_CONE_ANGLES = 41,
	ERR_3D_CONE_ORIENTATION = 43,
	ERR_3D_CONE_VOLUME = 45,
};

bool Check( ds::HRESULT r, uint32_t code ) {
	if ( ds::FAILED( r ) ) {
		Q_Sound::ReportError( code, r );
		return false;
	}
	return true;
}

} // namespace

Q_SoundChannel::Q_SoundChannel() : buffer( nullptr ), buffer3D( nullptr ), size( 0 ), flags( 0 ), format{}, writeCursor( 0 ) {}

Q_SoundChannel::~Q_SoundChannel() {
	Release();
}

void Q_SoundChannel::Release() {
	// The destructor calls this again after an explicit Release, so both pointers are cleared once
	// released.
	if ( buffer3D != nullptr ) {
		buffer3D->Release();
		buffer3D = nullptr;
	}
	if ( buffer != nullptr ) {
		// The result of this Stop is ignored, so teardown shows no error box.
		buffer->Stop();
		buffer->Release();
		buffer = nullptr;
	}
	size = 0;
	flags = 0;
	format = {};
	writeCursor = 0;
}

/*
================
Q_SoundChannel::Init

The format comes from the flags; a failure shows its box and leaves what was obtained.
================
*/
void Q_SoundChannel::Init( ds::IDirectSound8 *sound, uint32_t channelFlags, bool globalFocus ) {
	// Must come first: Release also zeroes the flags, size and format that are set below.
	Release();
	flags = channelFlags;
	size = BUFFER_BYTES;
	writeCursor = 0;
	format.wFormatTag = ds::WAVE_FORMAT_PCM;
	// The flags are tested in order, so mono wins over stereo if both are set, and a group with no
	// flag set gives 0.
	format.nChannels = ( flags & Q_SOUND_MONO ) ? 1 : ( flags & Q_SOUND_STEREO ) ? 2 :
																				   0;
	format.nSamplesPerSec = ( flags & Q_SOUND_11KHZ ) ? 11025 : ( flags & Q_SOUND_22KHZ ) ? 22050 :
															( flags & Q_SOUND_44KHZ )	  ? 44100 :
																							0;
	format.wBitsPerSample = ( flags & Q_SOUND_8BIT ) ? 8 : ( flags & Q_SOUND_16BIT ) ? 16 :
																					   0;
	// Bytes per frame: 16-bit stereo gives 16 * 2 / 8 = 4, and at 44100 Hz that is 176400 bytes a
	// second, so the 32768-byte buffer holds about 0.19 seconds.
	format.nBlockAlign = (uint16_t)( format.wBitsPerSample * format.nChannels / 8 );
	format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
	format.cbSize = 0;
	// Without a device the channel still has its flags, size and format, but no buffer.
	if ( sound == nullptr ) {
		return;
	}
	const bool		 is3D = ( flags & Q_SOUND_3D ) != 0;
	ds::DSBUFFERDESC desc = {};
	desc.dwSize = 36;
	// DirectSound does not allow pan control together with 3D control, hence two sets of
	// capabilities. SetPan is therefore only for channels without the 3D flag.
	desc.dwFlags = is3D ? ( ds::DSBCAPS_CTRL3D | ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_GETCURRENTPOSITION2 |
							ds::DSBCAPS_MUTE3DATMAXDISTANCE | ds::DSBCAPS_LOCSOFTWARE ) :
						  ( ds::DSBCAPS_GETCURRENTPOSITION2 | ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLPAN |
							ds::DSBCAPS_LOCSOFTWARE );
	if ( globalFocus ) {
		desc.dwFlags |= ds::DSBCAPS_GLOBALFOCUS;
	}
	desc.dwBufferBytes = BUFFER_BYTES;
	desc.lpwfxFormat = &format;
	// A buffer without 3D control has to name the default algorithm.
	desc.guid3DAlgorithm = is3D ? ds::DS3DALG_HRTF_FULL : ds::DS3DALG_DEFAULT;
	ds::IDirectSoundBuffer *first = nullptr;
	if ( !Check( sound->CreateSoundBuffer( &desc, &first, nullptr ), ERR_CREATE ) ) {
		return;
	}
	void			 *second = nullptr;
	// CreateSoundBuffer hands out the older interface, so the newer one is queried from it. The
	// first reference is dropped whether or not the query worked; on success the second one keeps
	// the buffer alive.
	const ds::HRESULT r = first->QueryInterface( ds::IID_IDirectSoundBuffer8, &second );
	first->Release();
	if ( !Check( r, ERR_QUERY ) ) {
		return;
	}
	buffer = static_cast<ds::IDirectSoundBuffer8 *>( second );
	if ( is3D ) {
		void *third = nullptr;
		// If this query fails the plain buffer stays usable and the 3D setters do nothing.
		if ( Check( buffer->QueryInterface( ds::IID_IDirectSound3DBuffer, &third ), ERR_QUERY_3D ) ) {
			buffer3D = static_cast<ds::IDirectSound3DBuffer *>( third );
		}
	}
}

/*
================
Q_SoundChannel::Play

Looping from the current position; a lost buffer is restored and played once more.
================
*/
bool Q_SoundChannel::Play() {
	ds::HRESULT r = buffer->Play( 0, 0, ds::DSBPLAY_LOOPING );
	if ( r == ds::DSERR_BUFFERLOST ) {
		// Restore brings back the buffer's memory, not its samples. If it fails, its own result is
		// what gets reported under the play message.
		r = buffer->Restore();
		if ( ds::SUCCEEDED( r ) ) {
			r = buffer->Play( 0, 0, ds::DSBPLAY_LOOPING );
		}
	}
	return Check( r, ERR_PLAY );
}

void Q_SoundChannel::Stop() {
	Check( buffer->Stop(), ERR_STOP );
}

bool Q_SoundChannel::Lock( uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1, void **part2, uint32_t *size2 ) {
	ds::HRESULT r = buffer->Lock( offset, bytes, part1, size1, part2, size2, 0 );
	if ( r == ds::DSERR_BUFFERLOST ) {
		r = buffer->Restore();
		if ( ds::SUCCEEDED( r ) ) {
			r = buffer->Lock( offset, bytes, part1, size1, part2, size2, 0 );
		}
	}
	return Check( r, ERR_LOCK );
}

void Q_SoundChannel::Unlock( void *part1, uint32_t size1, void *part2, uint32_t size2 ) {
	Check( buffer->Unlock( part1, size1, part2, size2 ), ERR_UNLOCK );
}

// Moves the play cursor only; the write cursor is set apart through SetWriteCursor.
void Q_SoundChannel::SetPlayPosition( uint32_t offset ) {
	Check( buffer->SetCurrentPosition( offset ), ERR_SET_POSITION );
}

uint32_t Q_SoundChannel::GetPlayPosition() {
	uint32_t play = 0;
	// Since 0 is also a valid position, a caller can't tell a failure from the start of the
	// buffer.
	if ( !Check( buffer->GetCurrentPosition( &play, nullptr ), ERR_GET_POSITION ) ) {
		return 0;
	}
	return play;
}

// DirectSound only attenuates: 0 is full volume and -10000 is silence.
void Q_SoundChannel::SetVolume( int hundredthsOfDecibels ) {
	Check( buffer->SetVolume( hundredthsOfDecibels ), ERR_SET_VOLUME );
}

void Q_SoundChannel::SetPan( int pan ) {
	Check( buffer->SetPan( pan ), ERR_SET_PAN );
}

// Having no 3D interface is normal for a plain channel, so that case shows no box. The immediate
// flag applies the change at once instead of holding it for a later commit.
void Q_SoundChannel::Set3DPosition( float x, float y, float z ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetPosition( x, y, z, ds::DS3D_IMMEDIATE ), ERR_3D_POSITION );
	}
}

void Q_SoundChannel::Set3DVelocity( float x, float y, float z ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetVelocity( x, y, z, ds::DS3D_IMMEDIATE ), ERR_3D_VELOCITY );
	}
}

void Q_SoundChannel::Set3DMinDistance( float d ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetMinDistance( d, ds::DS3D_IMMEDIATE ), ERR_3D_MIN );
	}
}

void Q_SoundChannel::Set3DMaxDistance( float d ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetMaxDistance( d, ds::DS3D_IMMEDIATE ), ERR_3D_MAX );
	}
}

void Q_SoundChannel::Set3DConeAngles( uint32_t inside, uint32_t outside ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetConeAngles( inside, outside, ds::DS3D_IMMEDIATE ), ERR_3D_CONE_ANGLES );
	}
}

void Q_SoundChannel::Set3DConeOrientation( float x, float y, float z ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetConeOrientation( x, y, z, ds::DS3D_IMMEDIATE ), ERR_3D_CONE_ORIENTATION );
	}
}

void Q_SoundChannel::Set3DConeOutsideVolume( int hundredthsOfDecibels ) {
	if ( buffer3D != nullptr ) {
		Check( buffer3D->SetConeOutsideVolume( hundredthsOfDecibels, ds::DS3D_IMMEDIATE ), ERR_3D_CONE_VOLUME );
	}
}

/*
================
Q_SoundChannel::WriteBytes
================
*/
bool Q_SoundChannel::WriteBytes( const void *source, uint32_t length, bool silence ) {
	// An empty write succeeds without touching the device.
	if ( length == 0 ) {
		return true;
	}
	void	*part1 = nullptr;
	void	*part2 = nullptr;
	uint32_t size1 = 0;
	uint32_t size2 = 0;
	if ( !Lock( writeCursor, length, &part1, &size1, &part2, &size2 ) ) {
		return false;
	}
	if ( silence ) {
		// 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed around 0.
		const int fill = ( flags & Q_SOUND_8BIT ) ? 0x80 : 0;
		std::memset( part1, fill, size1 );
		if ( part2 != nullptr ) {
			std::memset( part2, fill, size2 );
		}
	} else {
		std::memcpy( part1, source, size1 );
		// The second part exists only when the region runs past the end of the buffer. Writing
		// 4000 bytes at 30000 gives 2768 bytes up to the end and 1232 at the start, taken from the
		// source where the first part stopped.
		if ( part2 != nullptr ) {
			std::memcpy( part2, static_cast<const uint8_t *>( source ) + size1, size2 );
		}
	}
	Unlock( part1, size1, part2, size2 );
	// In the same example the cursor becomes 34000 % 32768 = 1232.
	writeCursor = ( writeCursor + length ) % size;
	return true;
}

bool Q_SoundChannel::Write( const void *source, uint32_t length ) {
	return WriteBytes( source, length, false );
}

bool Q_SoundChannel::WriteSilence( uint32_t length ) {
	return WriteBytes( nullptr, length, true );
}
