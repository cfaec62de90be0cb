#ifndef PLATFORM_SOUND_DIRECTSOUND_H
#define PLATFORM_SOUND_DIRECTSOUND_H

#include <cstdint>
#include <vector>

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	Sound device

	A device plays secondary buffers: circular blocks of PCM (8 or 16 bits,
	mono or stereo, 11025, 22050 or 44100 Hz) that the caller writes through
	two-part locks while the device's mixer reads them at their play cursors.
	The primary buffer stands for the output: 44100 Hz stereo 16-bit.

	Two backends mix: the SDL output (the game's), and the null backend that
	has no output and advances the play cursors from the process clock, so
	that tests on the virtual clock move them by advancing it. The null
	backend can keep the mix, fail chosen calls and lose buffers.

	Objects are reference counted: Release drops one reference and frees the
	object with the last. 3D buffers and the listener only keep their values.

===============================================================================
*/

namespace ds {

using HRESULT = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using HWND = win::HWND;

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_ALLOCATED = (HRESULT)0x8878000A;
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = (HRESULT)0x8878001E;
inline constexpr HRESULT DSERR_INVALIDPARAM = (HRESULT)0x80070057;
inline constexpr HRESULT DSERR_INVALIDCALL = (HRESULT)0x88780032;
inline constexpr HRESULT DSERR_GENERIC = (HRESULT)0x80004005;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = (HRESULT)0x88780046;
inline constexpr HRESULT DSERR_OUTOFMEMORY = (HRESULT)0x8007000E;
inline constexpr HRESULT DSERR_BADFORMAT = (HRESULT)0x88780064;
inline constexpr HRESULT DSERR_UNSUPPORTED = (HRESULT)0x80004001;
inline constexpr HRESULT DSERR_NODRIVER = (HRESULT)0x88780078;
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = (HRESULT)0x88780082;
inline constexpr HRESULT DSERR_NOAGGREGATION = (HRESULT)0x80040110;
inline constexpr HRESULT DSERR_BUFFERLOST = (HRESULT)0x88780096;
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = (HRESULT)0x887800A0;
inline constexpr HRESULT DSERR_UNINITIALIZED = (HRESULT)0x887800AA;
inline constexpr HRESULT DSERR_NOINTERFACE = (HRESULT)0x80004002;
inline constexpr HRESULT DSERR_ACCESSDENIED = (HRESULT)0x80070005;

inline bool FAILED( HRESULT r ) { return r < 0; }
inline bool SUCCEEDED( HRESULT r ) { return r >= 0; }

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
inline constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

inline constexpr DWORD DSBPLAY_LOOPING = 0x1;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x1;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x4;

inline constexpr LONG  DSBVOLUME_MIN = -10000;
inline constexpr LONG  DSBVOLUME_MAX = 0;
inline constexpr LONG  DSBPAN_LEFT = -10000;
inline constexpr LONG  DSBPAN_RIGHT = 10000;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint16_t WAVE_FORMAT_ADPCM = 2;

// Output format of the mix.
inline constexpr uint32_t OUTPUT_RATE = 44100;
inline constexpr uint32_t OUTPUT_CHANNELS = 2;

#pragma pack( push, 1 )
struct WAVEFORMATEX {
	uint16_t wFormatTag;
	uint16_t nChannels;
	uint32_t nSamplesPerSec;
	uint32_t nAvgBytesPerSec;
	uint16_t nBlockAlign;
	uint16_t wBitsPerSample;
	uint16_t cbSize; // bytes of extension that follow the record
};
#pragma pack( pop )
static_assert( sizeof( WAVEFORMATEX ) == 18 );

// Interfaces a buffer or the device may be asked for.
enum REFIID {
	IID_IDirectSoundBuffer,
	IID_IDirectSoundBuffer8,
	IID_IDirectSound3DBuffer,
	IID_IDirectSound3DListener,
	IID_IDirectSound8,
};

// 3D processing algorithms (stored only).
enum DS3DALG {
	DS3DALG_DEFAULT,
	DS3DALG_NO_VIRTUALIZATION,
	DS3DALG_HRTF_FULL,
	DS3DALG_HRTF_LIGHT,
};

struct DSBUFFERDESC {
	DWORD		  dwSize; // 36
	DWORD		  dwFlags;
	DWORD		  dwBufferBytes; // 0 for the primary buffer
	DWORD		  dwReserved;
	WAVEFORMATEX *lpwfxFormat; // null for the primary buffer
	DS3DALG		  guid3DAlgorithm;
};

struct DSBCAPS {
	DWORD dwSize;
	DWORD dwFlags;
	DWORD dwBufferBytes;
};

struct D3DVECTOR {
	float x, y, z;
};

struct Device;
struct BufferState;

class IDirectSound3DBuffer {
public:
	ULONG	AddRef();
	ULONG	Release();
	HRESULT SetPosition( float x, float y, float z, DWORD apply );
	HRESULT GetPosition( D3DVECTOR *out );
	HRESULT SetVelocity( float x, float y, float z, DWORD apply );
	HRESULT GetVelocity( D3DVECTOR *out );
	HRESULT SetMinDistance( float d, DWORD apply );
	HRESULT GetMinDistance( float *out );
	HRESULT SetMaxDistance( float d, DWORD apply );
	HRESULT GetMaxDistance( float *out );
	HRESULT SetConeAngles( DWORD inside, DWORD outside, DWORD apply );
	HRESULT GetConeAngles( DWORD *inside, DWORD *outside );
	HRESULT SetConeOrientation( float x, float y, float z, DWORD apply );
	HRESULT GetConeOrientation( D3DVECTOR *out );
	HRESULT SetConeOutsideVolume( LONG volume, DWORD apply );
	HRESULT GetConeOutsideVolume( LONG *out );

private:
	friend class IDirectSoundBuffer;
	IDirectSound3DBuffer( BufferState *owner );
	BufferState *owner;
	D3DVECTOR	 position;
	D3DVECTOR	 velocity;
	float		 minDistance;
	float		 maxDistance;
	DWORD		 insideAngle;
	DWORD		 outsideAngle;
	D3DVECTOR	 coneOrientation;
	LONG		 coneOutsideVolume;
};

class IDirectSound3DListener {
public:
	ULONG	AddRef();
	ULONG	Release();
	HRESULT SetPosition( float x, float y, float z, DWORD apply );
	HRESULT GetPosition( D3DVECTOR *out );
	HRESULT SetVelocity( float x, float y, float z, DWORD apply );
	HRESULT GetVelocity( D3DVECTOR *out );
	HRESULT SetOrientation( float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply );
	HRESULT GetOrientation( D3DVECTOR *front, D3DVECTOR *top );
	HRESULT SetDistanceFactor( float f, DWORD apply );
	HRESULT GetDistanceFactor( float *out );
	HRESULT SetDopplerFactor( float f, DWORD apply );
	HRESULT GetDopplerFactor( float *out );
	HRESULT SetRolloffFactor( float f, DWORD apply );
	HRESULT GetRolloffFactor( float *out );

private:
	friend class IDirectSoundBuffer;
	IDirectSound3DListener( BufferState *owner );
	BufferState *owner;
	D3DVECTOR	 position;
	D3DVECTOR	 velocity;
	D3DVECTOR	 front;
	D3DVECTOR	 top;
	float		 distanceFactor;
	float		 dopplerFactor;
	float		 rolloffFactor;
};

// The primary buffer and secondary buffers (IDirectSoundBuffer8 is the same object).
class IDirectSoundBuffer {
public:
	ULONG	AddRef();
	ULONG	Release();
	HRESULT QueryInterface( REFIID iid, void **out );
	HRESULT GetCaps( DSBCAPS *caps );
	HRESULT GetFormat( WAVEFORMATEX *format );
	// Primary only: the output format must be 44100 Hz stereo 16-bit PCM.
	HRESULT SetFormat( const WAVEFORMATEX *format );
	HRESULT Play( DWORD reserved, DWORD priority, DWORD flags );
	HRESULT Stop();
	HRESULT GetStatus( DWORD *status );
	// Play cursor and write cursor in bytes (either may be null).
	HRESULT GetCurrentPosition( DWORD *play, DWORD *write );
	HRESULT SetCurrentPosition( DWORD position );
	// Locks bytes from the offset, in two parts when the range wraps past the end.
	HRESULT Lock( DWORD offset, DWORD bytes, void **part1, DWORD *size1, void **part2, DWORD *size2,
				  DWORD flags );
	HRESULT Unlock( void *part1, DWORD size1, void *part2, DWORD size2 );
	HRESULT SetVolume( LONG volume );
	HRESULT GetVolume( LONG *volume );
	HRESULT SetPan( LONG pan );
	HRESULT GetPan( LONG *pan );
	// Makes a lost buffer usable again (its contents are undefined).
	HRESULT Restore();

protected:
	friend struct Device;
	friend class IDirectSound8;
	IDirectSoundBuffer( BufferState *state ) : state( state ) {}
	BufferState *state;
};

class IDirectSoundBuffer8 : public IDirectSoundBuffer {
	friend class IDirectSound8;
	using IDirectSoundBuffer::IDirectSoundBuffer;
};

class IDirectSound8 {
public:
	ULONG	AddRef();
	ULONG	Release();
	HRESULT SetCooperativeLevel( HWND window, DWORD level );
	HRESULT Compact();
	HRESULT CreateSoundBuffer( const DSBUFFERDESC *desc, IDirectSoundBuffer **out, void *outer );

	Device *device;
};

enum Backend_t {
	BACKEND_SDL,
	BACKEND_NULL,
};

// The backend that DirectSoundCreate8 uses (SDL unless chosen otherwise).
void	  SetDefaultBackend( Backend_t backend );
Backend_t GetDefaultBackend();
// Creates a device on the default backend; DSERR_NODRIVER when SDL opens no output.
HRESULT	  DirectSoundCreate8( const void *deviceId, IDirectSound8 **out, void *outer );
// The same on a chosen backend.
HRESULT	  CreateDevice( Backend_t backend, IDirectSound8 **out );
// The backend of a device.
Backend_t GetBackend( const IDirectSound8 *sound );

// COM start-up shapes: always succeed.
HRESULT CoInitialize( void *reserved );
void	CoUninitialize();

// Symbolic name and description of a result code ("Unknown" names for codes not listed).
const char *GetResultName( HRESULT result );
const char *GetResultDescription( HRESULT result );

// Mixes frames of the device's playing buffers into interleaved stereo 16-bit samples (out may be null:
// the cursors only advance). `windowActive` false silences buffers without global focus.
void MixDevice( IDirectSound8 *sound, int16_t *out, uint32_t frames, bool windowActive );

// Null backend controls, process-wide; tests use them.
enum NullCall_t {
	NULL_CALL_CREATE,
	NULL_CALL_COOPERATIVE,
	NULL_CALL_COMPACT,
	NULL_CALL_CREATE_BUFFER,
	NULL_CALL_QUERY_INTERFACE,
	NULL_CALL_SET_FORMAT,
	NULL_CALL_PLAY,
	NULL_CALL_STOP,
	NULL_CALL_LOCK,
	NULL_CALL_UNLOCK,
	NULL_CALL_GET_POSITION,
	NULL_CALL_SET_POSITION,
	NULL_CALL_SET_VOLUME,
	NULL_CALL_SET_PAN,
	NULL_CALL_RESTORE,
	NULL_CALL_3D,
	NULL_CALL_COUNT,
};
// Fails the call `times` times with the result, after letting `skip` such calls succeed.
void	 NullFailCall( NullCall_t call, HRESULT result, uint32_t skip = 0, uint32_t times = 1 );
// Every secondary buffer of null devices becomes lost: Play and Lock fail with DSERR_BUFFERLOST until Restore.
void	 NullLoseBuffers();
// Keeps the mix of null devices from now on (true) or drops it.
void	 NullCapture( bool keep );
// Moves the kept mix (interleaved stereo 16-bit) out.
void	 NullTakeCapture( std::vector<int16_t> &out );
// Clears every failure, the capture and the lost state of future buffers.
void	 NullReset();
// Count of calls of this kind made on null devices since the last reset.
uint32_t NullCallCount( NullCall_t call );

} // namespace ds

#endif
