#ifndef PLATFORM_SOUND_DEVICESTATE_H
#define PLATFORM_SOUND_DEVICESTATE_H

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/sound/DirectSound.h"

/*
===============================================================================

	Inside the sound device: the state of devices and buffers that the
	interfaces, the mixer and the backends share. The device lock guards
	every cursor, play flag and gain; the buffer bytes are written by the
	owner between the play cursor and its write position and read by the
	mixer behind the play cursor.

===============================================================================
*/

namespace ds {

inline constexpr uint32_t MIX_CHUNK = 256; // frames mixed per pass of the accumulator

struct BufferState {
	std::atomic<ULONG>		references{ 1 };
	Device				   *device = nullptr;
	bool					primary = false;
	DWORD					flags = 0;
	DS3DALG					algorithm = DS3DALG_DEFAULT;
	WAVEFORMATEX			format = {};
	std::vector<uint8_t>	data;
	IDirectSoundBuffer8	   *iface = nullptr;
	IDirectSound3DBuffer   *buffer3D = nullptr;
	IDirectSound3DListener *listener = nullptr;

	bool	 playing = false;
	bool	 looping = false;
	uint32_t cursor = 0;   // play cursor in bytes
	uint32_t fraction = 0; // source rate steps toward the next frame, of OUTPUT_RATE
	LONG	 volume = 0;
	LONG	 pan = 0;
	int32_t	 gainLeft = 32768;
	int32_t	 gainRight = 32768;
	uint32_t restoredGeneration = 0;

	bool Lost() const;
};

struct Device {
	std::mutex				   lock;
	std::atomic<ULONG>		   references{ 1 };
	Backend_t				   backend = BACKEND_NULL;
	IDirectSound8			   iface = {};
	HWND					   window = nullptr;
	DWORD					   level = 0;
	BufferState				  *primary = nullptr;
	std::vector<BufferState *> buffers;

	uint32_t sdlDevice = 0;
	bool	 sdlSubsystem = false;

	bool	 clockStarted = false;
	int64_t	 epoch = 0; // clock count where the null mix began
	uint64_t framesDone = 0;
};

// Mixes frames of every playing secondary buffer, the device lock held (out null: the cursors only advance).
void	MixLocked( Device &d, int16_t *out, uint32_t frames, bool windowActive );
void	ComputeGains( BufferState &b );
HRESULT NullCheck( const Device *device, NullCall_t call );
void	AdvanceNull( Device &d );

// SDL output: opened paused with the device, resumed by the primary buffer's Play, closed with the device.
bool OpenSdlOutput( Device &d );
void ResumeSdlOutput( Device &d );
void CloseSdlOutput( Device &d );

} // namespace ds

#endif
