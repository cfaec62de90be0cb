#ifndef AUDIO_ENGINE_Q_SOUND_H
#define AUDIO_ENGINE_Q_SOUND_H

#include <cstdint>
#include <string>

#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_Vector.h"
#include "platform/win/WindowTypes.h"

/*
===============================================================================

	Q_Sound

	The engine's sound device and its stream pool, process-wide and static.
	Init starts the device on the game window: the primary buffer at 44100 Hz
	stereo 16-bit and a fixed pool of channels in groups by format. When no
	output opens the device runs on the null backend instead (one line on
	standard error, no box). StartStreams binds one streamed voice to every
	channel and starts the service timer; every sound plays through a voice
	whose format flags equal the sound's.

	Device failures show the "Q_Sound Error" box and the program goes on.

===============================================================================
*/

namespace ds {
class IDirectSound8;
class IDirectSoundBuffer;
class IDirectSound3DListener;
} // namespace ds
template <class T>
class Q_List;
class Q_SoundChannel;
class Q_StreamingVoice;

// Format flags: the low twelve bits come from the sound data, the bits above are requests.
enum Q_SoundFormat : uint32_t {
	Q_SOUND_MONO = 0x1,
	Q_SOUND_STEREO = 0x2,
	Q_SOUND_11KHZ = 0x10,
	Q_SOUND_22KHZ = 0x20,
	Q_SOUND_44KHZ = 0x40,
	Q_SOUND_8BIT = 0x100,
	Q_SOUND_16BIT = 0x200,
	Q_SOUND_3D = 0x1000,
	Q_SOUND_DATA_MASK = 0xfff,
};

struct Q_SoundInitParams {
	win::HWND		window;
	uint32_t		timerPeriod; // milliseconds between services of the voices
	uint32_t		timerResolution;
	uint32_t		groupCount;
	const uint32_t *groupFlags;
	const uint32_t *groupSizes;
	uint8_t			globalFocus; // nonzero: channels keep playing without the focus
};

// A play request.
struct Q_SoundParams {
	uint32_t		flags;
	int32_t			decoderKind; // -1 before probing, 0 wave, 1 Ogg Vorbis
	int32_t			priority;
	uint8_t			loop;
	float			volume;
	float			baseVolume;
	float			pan;
	uint32_t		sourcePointCount;
	const Q_Vector *sourcePoints;
	Q_Vector		position;
	Q_Vector		velocity;
	float			minDistance;
	float			maxDistance;
	uint32_t		coneInsideAngle;
	uint32_t		coneOutsideAngle;
	Q_Vector		coneOrientation;
	float			coneOutsideVolume;

	Q_SoundParams();
};

// Called once when a voice ends: its handle and the user value given to the play call.
typedef void ( *Q_StreamEndCallback )( uint32_t handle, uintptr_t user );

inline constexpr uint32_t Q_SOUND_MAX_CHANNELS = 256;
inline constexpr uint32_t Q_SOUND_ERROR_COUNT = 47;

class Q_Sound {
public:
	// ---- device
	static bool		   Init( const Q_SoundInitParams &params );
	static void		   Kill();
	static bool		   IsInitialised();
	// Shows the error box for a code and a device result.
	static void		   ReportError( uint32_t code, int32_t result );
	// The code's message; "Q_Sound -- Unknown error." for codes without one.
	static const char *GetErrorMessage( uint32_t code );
	// The box text: message, line break, result name, ": ", result description, line break.
	static std::string BuildErrorText( uint32_t code, int32_t result );
	// Boxes shown since start-up of the process, and the text of the last.
	static uint32_t	   GetErrorReportCount();
	static std::string GetLastErrorText();

	static int VolumeToDecibels( float v );
	static int PanToDirectSound( float p );

	static ds::IDirectSound8		  *GetDirectSound();
	static ds::IDirectSoundBuffer	  *GetPrimaryBuffer();
	static ds::IDirectSound3DListener *GetListener();
	static bool						   Is3DOn();
	static Q_Random					  &GetRandom();
	static Q_SoundChannel			  *GetChannels();
	static uint32_t					   GetChannelCount();
	static Q_List<Q_SoundChannel>	  &GetFreeChannels();
	static Q_List<Q_SoundChannel>	  &GetBoundChannels();

	// ---- streams
	static bool StartStreams( const Q_SoundInitParams &params );
	static void StopStreams();
	static bool AreStreamsRunning();
	// One service pass: refills and fades every playing voice (the timer's callback).
	static void ServiceStreams();
	// Tests serve the voices themselves: StartStreams then starts no timer.
	static void SetManualService( bool manual );

	static uint32_t PlayStream( Q_SoundParams &params, const void *data, uint32_t size,
								Q_StreamEndCallback callback, uintptr_t user, float fadeIn, float startTime );
	static uint32_t PlayStreamFromArchive( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive,
										   Q_StreamEndCallback callback, uintptr_t user, float fadeIn,
										   float startTime );
	static void		PauseStream( uint32_t handle, float fade );
	static void		ResumeStream( uint32_t handle, float fade );
	static void		StopStream( uint32_t handle, float fade );
	static void		SetStreamVolume( uint32_t handle, float volume, float fade );
	static void		SetStreamPan( uint32_t handle, float pan );
	static void		SetStream3DPosition( uint32_t handle, const Q_Vector &position );
	static float	GetStreamLength( uint32_t handle );
	static float	GetStreamTime( uint32_t handle );
	static float	GetStreamBaseVolume( uint32_t handle );
	static bool		IsStreamActive( uint32_t handle );
	static bool		IsStreamPaused( uint32_t handle );
	static void		SetMasterVolume( float volume, float fade );
	static float	GetMasterVolume();
	static void		MuteMaster( bool mute );
	static float	GetSoundLength( const void *data, uint32_t size );
	static float	GetArchiveSoundLength( uint32_t entry, Q_ArchiveHandle archive );

	// The voices (tests and the service pass).
	static Q_StreamingVoice *GetVoices();
	static uint32_t			 GetVoiceCount();

	// ---- probes: add the sound's format bits to the flags and set the decoder kind
	static bool ProbeWave( Q_SoundParams &params, const void *data, uint32_t size );
	static bool ProbeWave( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive );
	static bool ProbeOgg( Q_SoundParams &params, const void *data, uint32_t size );
	static bool ProbeOgg( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive );
};

#endif
