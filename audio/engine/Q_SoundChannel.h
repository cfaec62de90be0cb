#ifndef AUDIO_ENGINE_Q_SOUNDCHANNEL_H
#define AUDIO_ENGINE_Q_SOUNDCHANNEL_H

#include <cstdint>

#include "platform/sound/DirectSound.h"

/*
===============================================================================

	Q_SoundChannel

	One 32768-byte circular secondary buffer of a fixed format that plays
	looping while its voice writes ahead of the play cursor. Every device
	failure shows the sound error box with the operation's message and
	returns; Play and Lock restore a lost buffer once. A channel whose
	creation failed has no buffer and its owner never calls it.

===============================================================================
*/

class Q_SoundChannel {
public:
	static constexpr uint32_t BUFFER_BYTES = 32768;

	Q_SoundChannel();
	~Q_SoundChannel();
	Q_SoundChannel( const Q_SoundChannel & ) = delete;
	Q_SoundChannel &operator=( const Q_SoundChannel & ) = delete;

	// Releases any buffer, builds the format from the flags and creates the buffer.
	void Init( ds::IDirectSound8 *sound, uint32_t flags, bool globalFocus );
	// Stops and releases the buffers; the channel is empty again.
	void Release();

	bool	 Play();
	void	 Stop();
	bool	 Lock( uint32_t offset, uint32_t bytes, void **part1, uint32_t *size1, void **part2,
				   uint32_t *size2 );
	void	 Unlock( void *part1, uint32_t size1, void *part2, uint32_t size2 );
	void	 SetPlayPosition( uint32_t offset );
	// The play cursor in bytes; 0 when the call fails.
	uint32_t GetPlayPosition();
	void	 SetVolume( int hundredthsOfDecibels );
	void	 SetPan( int pan );
	void	 Set3DPosition( float x, float y, float z );
	void	 Set3DVelocity( float x, float y, float z );
	void	 Set3DMinDistance( float d );
	void	 Set3DMaxDistance( float d );
	void	 Set3DConeAngles( uint32_t inside, uint32_t outside );
	void	 Set3DConeOrientation( float x, float y, float z );
	void	 Set3DConeOutsideVolume( int hundredthsOfDecibels );

	// Writes at the write cursor (wrapping) and moves it on; false, cursor kept, when the lock fails.
	bool Write( const void *source, uint32_t length );
	// The same with silence: 0x80 for 8-bit channels, 0 otherwise.
	bool WriteSilence( uint32_t length );

	bool					 HasBuffer() const { return buffer != nullptr; }
	uint32_t				 GetFlags() const { return flags; }
	uint32_t				 GetSize() const { return size; }
	const ds::WAVEFORMATEX	&GetFormat() const { return format; }
	uint32_t				 GetWriteCursor() const { return writeCursor; }
	void					 SetWriteCursor( uint32_t cursor ) { writeCursor = cursor; }
	ds::IDirectSoundBuffer8 *GetBuffer() const { return buffer; }

private:
	bool WriteBytes( const void *source, uint32_t length, bool silence );

	ds::IDirectSoundBuffer8	 *buffer;
	ds::IDirectSound3DBuffer *buffer3D;
	uint32_t				  size;
	uint32_t				  flags;
	ds::WAVEFORMATEX		  format;
	uint32_t				  writeCursor;
};

#endif
