/*
 * Brings up the DirectSound device, its primary buffer and a fixed pool of channels, and tears
 * them down again. All of it sits in s_device, which Init fills and Kill empties, and the
 * accessors at the end expose it to the rest of the sound code. Error reports are kept outside
 * that record under their own mutex, so they survive Kill. Volume and pan conversions need no
 * device and can be called at any time.
 */
#include "audio/engine/Q_Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "audio/engine/Q_SoundChannel.h"
#include "base/Q_List.h"
#include "base/Q_Timing.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/FloatUnit.h"
#include "platform/win/WinSystem.h"

namespace {

// The error code is the index, and Init passes literal codes, so inserting or moving an entry
// changes the message of every code after it.
const char *const ERROR_MESSAGES[Q_SOUND_ERROR_COUNT] = {
	"Q_Sound::Init -- Could not create DirectSound object.",
	"Q_Sound::Init -- SetCooperativeLevel() failed.",
	"Q_Sound::Init -- Could not compact on-board memory.",
	"Q_Sound::Init -- Could not create primary buffer.",
	"Q_Sound::Init -- Could not query the 3D listener object.",
	"Q_Sound::Init -- Could not get all 3D listener parameters.",
	"Q_Sound::Init -- Could not change primary buffer format.",
	"Q_Sound::Init -- Could not play the primary buffer.",
	"Q_Sound::Set3DListenerDistanceFactor -- SetDistanceFactor() failed.",
	"Q_Sound::Get3DListenerDistanceFactor -- GetDistanceFactor() failed.",
	"Q_Sound::Set3DListenerDopplerFactor -- SetDopplerFactor() failed.",
	"Q_Sound::Get3DListenerDopplerFactor -- GetDopplerFactor() failed.",
	"Q_Sound::Set3DListenerRolloffFactor -- SetRolloffFactor() failed.",
	"Q_Sound::Get3DListenerRolloffFactor -- GetRolloffFactor() failed.",
	"Q_Sound::Set3DListenerPosition -- SetPosition() failed.",
	"Q_Sound::Get3DListenerPosition -- GetPosition() failed.",
	"Q_Sound::Set3DListenerOrientation -- SetOrientation() failed.",
	"Q_Sound::Get3DListenerOrientation -- GetOrientation() failed.",
	"Q_Sound::Set3DListenerVelocity -- SetVelocity() failed.",
	"Q_Sound::Get3DListenerVelocity -- GetVelocity() failed.",
	"Q_SoundChannel::Init -- Could not create secondary buffer.",
	"Q_SoundChannel::Init -- Could not query interface to DirectSoundBuffer8.",
	"Q_SoundChannel::Init -- Could not query 3D buffer interface.",
	"Q_SoundChannel::Lock -- Could not lock secondary buffer.",
	"Q_SoundChannel::Unlock -- Could not unlock secondary buffer.",
	"Q_SoundChannel::Play -- Could not play secondary buffer.",
	"Q_SoundChannel::Stop -- Could not stop secondary buffer.",
	"Q_SoundChannel::SetPlayPosition -- SetCurrentPosition() failed.",
	"Q_SoundChannel::GetPlayPosition -- GetCurrentPosition() failed.",
	"Q_SoundChannel::SetVolume -- Could not set volume.",
	"Q_SoundChannel::GetVolume -- Could not get volume.",
	"Q_SoundChannel::SetPan -- Could not set pan.",
	"Q_SoundChannel::GetPan -- Could not get pan.",
	"Q_SoundChannel::Set3DPosition -- SetPosition() failed.",
	"Q_SoundChannel::Get3DPosition -- GetPosition() failed.",
	"Q_SoundChannel::Set3DVelocity -- SetVelocity() failed.",
	"Q_SoundChannel::Get3DVelocity -- GetVelocity() failed.",
	"Q_SoundChannel::Set3DMinDistance -- SetMinDistance() failed.",
	"Q_SoundChannel::Get3DMinDistance -- GetMinDistance() failed.",
	"Q_SoundChannel::Set3DMaxDistance -- SetMaxDistance() failed.",
	"Q_SoundChannel::Get3DMaxDistance -- GetMaxDistance() failed.",
	"Q_SoundChannel::Set3DConeAngles -- SetConeAngles() failed.",
	"Q_SoundChannel::Get3DConeAngles -- GetConeAngles() failed.",
	"Q_SoundChannel::Set3DConeOrientation -- SetConeOrientation() failed.",
	"Q_SoundChannel::Get3DConeOrientation -- GetConeOrientation() failed.",
	"Q_SoundChannel::Set3DConeOutsideVolume -- SetConeOutsideVolume() failed.",
	"Q_SoundChannel::Get3DConeOutsideVolume -- GetConeOutsideVolume() failed.",
};

// log10( v ) x 1200 / log10 2 (3986.3137) is 1200 log2( v ): each halving of a linear volume is 12 dB,
// exactly at the powers of two.
constexpr double CENTS_PER_OCTAVE = 1200.0;

struct DeviceState {
	bool						initialised = false;
	win::HWND					window = nullptr;
	ds::IDirectSound8		   *sound = nullptr;
	ds::IDirectSoundBuffer	   *primary = nullptr;
	bool						on3D = false;
	ds::IDirectSound3DListener *listener = nullptr;
	// The owning array. Both lists below hold pointers into it, so they must be emptied when it is
	// deleted.
	Q_SoundChannel			   *channels = nullptr;
	uint32_t					channelCount = 0;
	Q_List<Q_SoundChannel>		freeChannels;
	Q_List<Q_SoundChannel>		boundChannels;
	Q_Random					random;
};

DeviceState s_device;

// What the boxes showed: kept for the whole process.
std::mutex	s_reportLock;
// Outside DeviceState and guarded by the mutex above.
uint32_t	s_reportCount = 0;
std::string s_lastReport;

/*
================
ReleaseDeviceObjects

Releases the listener, the primary buffer and the device object of a start that failed or ended.
================
*/
void ReleaseDeviceObjects() {
	// Released in reverse order of creation: the listener came from the primary buffer, and that
	// from the device. The null tests let a start that stopped halfway use the same path.
	if ( s_device.listener != nullptr ) {
		s_device.listener->Release();
		s_device.listener = nullptr;
	}
	s_device.on3D = false;
	if ( s_device.primary != nullptr ) {
		s_device.primary->Stop();
		s_device.primary->Release();
		s_device.primary = nullptr;
	}
	if ( s_device.sound != nullptr ) {
		s_device.sound->Release();
		s_device.sound = nullptr;
	}
	// Balances the CoInitialize in Init, so this function may run only after that call succeeded,
	// and once for each success.
	ds::CoUninitialize();
}

bool FailInit( uint32_t code, ds::HRESULT result ) {
	Q_Sound::ReportError( code, result );
	ReleaseDeviceObjects();
	return false;
}

} // namespace

// Everything starts at zero, including volume, so a caller that sets no volume gets silence.
Q_SoundParams::Q_SoundParams()
	: flags( 0 ), decoderKind( 0 ), priority( 0 ), loop( 0 ), volume( 0.0f ), baseVolume( 0.0f ), pan( 0.0f ),
	  sourcePointCount( 0 ), sourcePoints( nullptr ), position( 0.0f, 0.0f, 0.0f, 1.0f ), velocity( 0.0f, 0.0f, 0.0f, 1.0f ),
	  minDistance( 0.0f ), maxDistance( 0.0f ), coneInsideAngle( 0 ), coneOutsideAngle( 0 ),
	  coneOrientation( 0.0f, 0.0f, 0.0f, 1.0f ), coneOutsideVolume( 0.0f ) {}

/*
================
Q_Sound::Init

Starts the device and its channels; without an output the null backend stands in.
================
*/
bool Q_Sound::Init( const Q_SoundInitParams &params ) {
	if ( s_device.initialised || params.window == nullptr || params.timerPeriod == 0 || params.timerResolution == 0 ||
		 ( params.groupCount != 0 && ( params.groupFlags == nullptr || params.groupSizes == nullptr ) ) ) {
		return false;
	}
	// Summed in 64 bits so that large groups cannot wrap past the limit: two of 0x80000000 would
	// add up to 0 in 32 bits.
	uint64_t total = 0;
	for ( uint32_t i = 0; i < params.groupCount; i++ ) {
		total += params.groupSizes[i];
	}
	if ( total > Q_SOUND_MAX_CHANNELS ) {
		return false;
	}
	// Stored before the first call that can fail, because ReportError uses it as the owner of its
	// box.
	s_device.window = params.window;
	ds::HRESULT r = ds::CoInitialize( nullptr );
	if ( ds::FAILED( r ) ) {
		// Reports directly instead of through FailInit, which would call CoUninitialize without a
		// matching successful start.
		Q_Sound::ReportError( 0, r );
		return false;
	}
	r = ds::DirectSoundCreate8( nullptr, &s_device.sound, nullptr );
	// Other failures, and a missing driver on another backend, are reported as errors below.
	if ( r == ds::DSERR_NODRIVER && ds::GetDefaultBackend() == ds::BACKEND_SDL ) {
		fputs( "Q_Sound: no audio output could be opened; running without sound output\n", stderr );
		r = ds::CreateDevice( ds::BACKEND_NULL, &s_device.sound );
	}
	if ( ds::FAILED( r ) ) {
		// Cleared so that ReleaseDeviceObjects does not call through a pointer left by a failed
		// creation.
		s_device.sound = nullptr;
		return FailInit( 0, r );
	}
	// Success without an object carries no error code to show, so this path cleans up without a
	// box.
	if ( s_device.sound == nullptr ) {
		ReleaseDeviceObjects();
		return false;
	}
	// Priority level is what allows the Compact and SetFormat calls below.
	r = s_device.sound->SetCooperativeLevel( params.window, ds::DSSCL_PRIORITY );
	if ( ds::FAILED( r ) ) {
		return FailInit( 1, r );
	}
	r = s_device.sound->Compact();
	if ( ds::FAILED( r ) ) {
		return FailInit( 2, r );
	}
	for ( uint32_t i = 0; i < params.groupCount; i++ ) {
		if ( ( params.groupFlags[i] & Q_SOUND_3D ) != 0 ) {
			// One 3D group is enough. This must be settled before the primary buffer is created,
			// since its 3D flag is fixed at creation and the listener query further down depends
			// on it.
			s_device.on3D = true;
		}
	}
	// Zeroed because a primary buffer must be described with no size and no format; the format is
	// set separately below.
	ds::DSBUFFERDESC desc = {};
	desc.dwSize = 36;
	desc.dwFlags = ds::DSBCAPS_PRIMARYBUFFER | ( s_device.on3D ? ds::DSBCAPS_CTRL3D : 0 );
	r = s_device.sound->CreateSoundBuffer( &desc, &s_device.primary, nullptr );
	if ( ds::FAILED( r ) ) {
		s_device.primary = nullptr;
		return FailInit( 3, r );
	}
	if ( s_device.primary == nullptr ) {
		ReleaseDeviceObjects();
		return false;
	}
	// Stereo at 44100 Hz with 16 bits: 2 channels * 2 bytes = 4 bytes a frame, and 44100 * 4 =
	// 176400 bytes a second. These fields must agree if one of them changes.
	const ds::WAVEFORMATEX output = { ds::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 };
	r = s_device.primary->SetFormat( &output );
	if ( ds::FAILED( r ) ) {
		return FailInit( 6, r );
	}
	// Keeps the mixer running while no channel plays, so that sounds do not restart it each time.
	// A primary buffer accepts only looping playback.
	r = s_device.primary->Play( 0, 0, ds::DSBPLAY_LOOPING );
	if ( ds::FAILED( r ) ) {
		return FailInit( 7, r );
	}

	s_device.channelCount = (uint32_t)total;
	s_device.channels = s_device.channelCount > 0 ? new Q_SoundChannel[s_device.channelCount] : nullptr;
	uint32_t n = 0;
	for ( uint32_t g = 0; g < params.groupCount; g++ ) {
		for ( uint32_t i = 0; i < params.groupSizes[g]; i++ ) {
			// Groups occupy consecutive indices: sizes 2 and 3 give channels 0 to 1 the first
			// group's flags and 2 to 4 the second's.
			s_device.channels[n++].Init( s_device.sound, params.groupFlags[g], params.globalFocus != 0 );
		}
	}
	// At least 1, so the lists are not set up with a block size of 0 when there are no channels.
	const uint32_t blockSize = s_device.channelCount > 0 ? s_device.channelCount : 1;
	s_device.freeChannels.Init( blockSize, blockSize );
	s_device.boundChannels.Init( blockSize, blockSize );
	for ( uint32_t i = 0; i < s_device.channelCount; i++ ) {
		// Each channel starts out free; the bound list starts empty.
		s_device.freeChannels.Append( &s_device.channels[i] );
	}
	if ( s_device.on3D ) {
		void *listener = nullptr;
		r = s_device.primary->QueryInterface( ds::IID_IDirectSound3DListener, &listener );
		if ( ds::FAILED( r ) ) {
			Q_Sound::ReportError( 4, r );
			// Kill returns at once unless this flag is set. Setting it here lets Kill free the
			// channels and lists as well, which FailInit would leave behind.
			s_device.initialised = true;
			Kill();
			return false;
		}
		s_device.listener = static_cast<ds::IDirectSound3DListener *>( listener );
	}
	// Seeded from the tick count so that the order differs between runs. The music player's
	// shuffle draws from this generator.
	s_device.random.Seed( ReadTickCount() );
	s_device.initialised = true;
	return true;
}

/*
================
Q_Sound::Kill
================
*/
void Q_Sound::Kill() {
	// Makes a second call harmless to the COM count, which ReleaseDeviceObjects lowers each time
	// it runs.
	if ( !s_device.initialised ) {
		return;
	}
	// Channels were set up on the device, so they go before it is released. From here until
	// ClearNodes the lists hold pointers to deleted channels and must not be used.
	delete[] s_device.channels;
	s_device.channels = nullptr;
	s_device.channelCount = 0;
	s_device.freeChannels.ClearNodes();
	s_device.boundChannels.ClearNodes();
	ReleaseDeviceObjects();
	s_device.initialised = false;
}

bool Q_Sound::IsInitialised() {
	return s_device.initialised;
}

const char *Q_Sound::GetErrorMessage( uint32_t code ) {
	// An unknown code gets a fixed text rather than a read past the table.
	return code < Q_SOUND_ERROR_COUNT ? ERROR_MESSAGES[code] : "Q_Sound -- Unknown error.";
}

// Two lines: the message for the code, then the result's name and description separated by a
// colon.
std::string Q_Sound::BuildErrorText( uint32_t code, int32_t result ) {
	std::string text = GetErrorMessage( code );
	text += "\n";
	text += ds::GetResultName( result );
	text += ": ";
	text += ds::GetResultDescription( result );
	text += "\n";
	return text;
}

/*
================
Q_Sound::ReportError

Shows the box on the device's window; reporting never stops the program.
================
*/
void Q_Sound::ReportError( uint32_t code, int32_t result ) {
	const std::string text = BuildErrorText( code, result );
	{
		// Held just for the two writes. The box below blocks until it is dismissed, and holding
		// the mutex that long would stall the getters on other threads.
		std::lock_guard<std::mutex> guard( s_reportLock );
		s_reportCount++;
		s_lastReport = text;
	}
	// Widens one char at a time, which is right for ASCII text.
	const std::u16string body( text.begin(), text.end() );
	win::MessageBoxW( s_device.window, body.c_str(), u"Q_Sound Error", win::MB_OK );
}

uint32_t Q_Sound::GetErrorReportCount() {
	std::lock_guard<std::mutex> guard( s_reportLock );
	return s_reportCount;
}

std::string Q_Sound::GetLastErrorText() {
	std::lock_guard<std::mutex> guard( s_reportLock );
	// Returns a copy made under the lock, so a later report cannot change what the caller holds.
	return s_lastReport;
}

/*
================
Q_Sound::VolumeToDecibels

In double and rounded to nearest whatever the caller's mode: toward zero, the
logarithm of 0.5 comes out a little above -1 and the level truncates to -1199.
================
*/
int Q_Sound::VolumeToDecibels( float v ) {
	// Results are in hundredths of a decibel, as DirectSound expects, from -10000 for silence to 0
	// for full volume. This test also keeps zero and negative values away from the logarithm.
	if ( v <= 0.0f ) {
		return -10000;
	}
	if ( v >= 1.0f ) {
		return 0;
	}
	const win::ScopedHostFloatMode nearest;
	const double				   db = std::log2( (double)v ) * CENTS_PER_OCTAVE;
	// The fraction is dropped toward zero: 0.5 gives -1200, and 0.1 gives -3986.3 and so -3986.
	// The clamp matters for faint levels: 0.001 works out near -11959 and becomes -10000.
	return (int)std::clamp( std::trunc( db ), -10000.0, 0.0 );
}

/*
================
Q_Sound::PanToDirectSound

Rounded to nearest, as VolumeToDecibels.
================
*/
int Q_Sound::PanToDirectSound( float p ) {
	if ( p <= -1.0f ) {
		return -10000;
	}
	if ( p >= 1.0f ) {
		return 10000;
	}
	const win::ScopedHostFloatMode nearest;
	// The sign picks the side and the size is how far the opposite channel is lowered: -0.5 gives
	// log2( 0.5 ) * 1200 = -1200, so the right drops by 12 dB, and 0.5 gives 1200 for the left. 0
	// gives 0, the centre.
	const double				   value = p < 0.0f ? std::log2( 1.0 + (double)p ) * CENTS_PER_OCTAVE : std::log2( 1.0 - (double)p ) * -CENTS_PER_OCTAVE;
	return (int)std::clamp( std::trunc( value ), -10000.0, 10000.0 );
}

ds::IDirectSound8 *Q_Sound::GetDirectSound() {
	// Null before a successful Init and after Kill; the primary buffer below follows the same
	// rule.
	return s_device.sound;
}

ds::IDirectSoundBuffer *Q_Sound::GetPrimaryBuffer() {
	return s_device.primary;
}

ds::IDirectSound3DListener *Q_Sound::GetListener() {
	// Also null while the device runs without a 3D group.
	return s_device.listener;
}

bool Q_Sound::Is3DOn() {
	return s_device.on3D;
}

Q_Random &Q_Sound::GetRandom() {
	// A reference to the one shared generator, so each draw advances the sequence for all its
	// users.
	return s_device.random;
}

Q_SoundChannel *Q_Sound::GetChannels() {
	// The array is deleted by Kill, so pointers into it must not be kept beyond that. It is null
	// when Init was given no channels.
	return s_device.channels;
}

uint32_t Q_Sound::GetChannelCount() {
	return s_device.channelCount;
}

Q_List<Q_SoundChannel> &Q_Sound::GetFreeChannels() {
	// The device's own list by reference: changes made by a caller take effect directly, and the
	// caller must keep it consistent with the bound list.
	return s_device.freeChannels;
}

Q_List<Q_SoundChannel> &Q_Sound::GetBoundChannels() {
	return s_device.boundChannels;
}
