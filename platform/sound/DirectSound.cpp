/*
 * Implements the sound device, buffer and 3D interfaces over either SDL output or a null backend
 * driven by the process clock. CreateDevice makes a Device, SetCooperativeLevel must then give it
 * a level, and CreateSoundBuffer builds buffers that each hold a reference on the device.
 * MixLocked does the mixing under the device lock: MixDevice calls it directly, while on a null
 * device methods such as Play, Stop and SetVolume first call AdvanceNull, so time already passed
 * is mixed with the old state. Many calls also pass through NullCheck, which counts them and
 * returns failures scripted by NullFailCall. NullLoseBuffers raises a global generation that
 * leaves null secondary buffers lost until Restore.
 */
#include "platform/sound/DirectSound.h"
#include "platform/sound/DeviceState.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/win/Clock.h"

namespace ds {

namespace {

// CreateSoundBuffer refuses a description whose dwSize differs from this. It is a fixed number
// rather than a sizeof, so it does not vary with the size of a pointer.
constexpr DWORD DSBUFFERDESC_SIZE = 36;

// Read by DirectSoundCreate8 at creation time; a device keeps the backend it was made with when
// this changes later.
Backend_t s_defaultBackend = BACKEND_SDL;

// Script and record of the null backend, shared by all null devices and indexed by NullCall_t. It
// has its own lock because calls can be counted before a device exists. AdvanceNull takes this
// lock while the device lock is held, so code holding this one must not wait for a device lock.
struct NullControl {
	std::mutex			 lock;
	HRESULT				 result[NULL_CALL_COUNT] = {};
	uint32_t			 skip[NULL_CALL_COUNT] = {};
	uint32_t			 times[NULL_CALL_COUNT] = {};
	uint32_t			 count[NULL_CALL_COUNT] = {};
	bool				 capture = false;
	std::vector<int16_t> captured;
};

// Never destroyed: buffers may be released from static destructors of tests.
NullControl &Control() {
	static NullControl *const control = new NullControl;
	return *control;
}

// Raised by NullLoseBuffers. A null secondary buffer is lost while its restoredGeneration differs
// from this, so one increment loses them all without walking any device's list.
std::atomic<uint32_t> s_lostGeneration{ 0 };

struct ResultText {
	HRESULT		result;
	const char *name;
	const char *description;
};

const ResultText RESULT_TEXTS[] = {
	{ DS_OK, "DS_OK", "The request completed successfully." },
	{ DSERR_ALLOCATED, "DSERR_ALLOCATED", "The call failed because resources (such as a priority level) were already being used by another caller." },
	{ DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "The control (vol, pan, etc.) requested by the caller is not available." },
	{ DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM", "An invalid parameter was passed to the returning function." },
	{ DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "This call is not valid for the current state of this object." },
	{ DSERR_GENERIC, "DSERR_GENERIC", "An undetermined error occurred inside the DirectSound subsystem." },
	{ DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "The caller does not have the priority level required for the function to succeed." },
	{ DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY", "Not enough free memory is available to complete the operation." },
	{ DSERR_BADFORMAT, "DSERR_BADFORMAT", "The specified WAVE format is not supported." },
	{ DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED", "The function called is not supported at this time." },
	{ DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available for use." },
	{ DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED", "This object is already initialized." },
	{ DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION", "This object does not support aggregation." },
	{ DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "The buffer memory has been lost, and must be restored." },
	{ DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO", "Another app has a higher priority level, preventing this call from succeeding." },
	{ DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "This object has not been initialized." },
	{ DSERR_NOINTERFACE, "DSERR_NOINTERFACE", "The requested COM interface is not available." },
	{ DSERR_ACCESSDENIED, "DSERR_ACCESSDENIED", "Access is denied." },
};

// Linear search of the table; null for a code that is not listed, which GetResultName and
// GetResultDescription turn into fixed fallback texts.
const ResultText *FindResult( HRESULT result ) {
	for ( const ResultText &r : RESULT_TEXTS ) {
		if ( r.result == result ) {
			return &r;
		}
	}
	return nullptr;
}

// Besides the allowed channels, widths and rates, the two derived fields must agree with them.
// Stereo 16-bit at 22050 needs nBlockAlign 2 * 16 / 8 = 4 and nAvgBytesPerSec 22050 * 4 = 88200.
bool ValidSecondaryFormat( const WAVEFORMATEX &f ) {
	return f.wFormatTag == WAVE_FORMAT_PCM && ( f.nChannels == 1 || f.nChannels == 2 ) &&
		   ( f.wBitsPerSample == 8 || f.wBitsPerSample == 16 ) &&
		   ( f.nSamplesPerSec == 11025 || f.nSamplesPerSec == 22050 || f.nSamplesPerSec == 44100 ) &&
		   f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

} // namespace

/*
================
NullCheck

The injected result of a call on a null device, counted; DS_OK on other backends.
================
*/
HRESULT NullCheck( const Device *device, NullCall_t call ) {
	// A null device pointer counts as the null backend: CreateDevice asks with one before its
	// device exists.
	if ( device != nullptr && device->backend != BACKEND_NULL ) {
		return DS_OK;
	}
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	// Counted before the script is looked at, so skipped and failed calls are included. Calls that
	// a method rejects before reaching NullCheck are not.
	c.count[call]++;
	// Skips are used up before failures. With skip 2 and times 1, the first two calls give DS_OK,
	// the third gives the scripted result, and later ones give DS_OK again.
	if ( c.skip[call] > 0 ) {
		c.skip[call]--;
		return DS_OK;
	}
	if ( c.times[call] > 0 ) {
		c.times[call]--;
		return c.result[call];
	}
	return DS_OK;
}

// Replaces the script of this call outright, including what was left of an earlier one; the call
// count is kept.
void NullFailCall( NullCall_t call, HRESULT result, uint32_t skip, uint32_t times ) {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	c.result[call] = result;
	c.skip[call] = skip;
	c.times[call] = times;
}

void NullLoseBuffers() {
	s_lostGeneration++;
}

// Turning capture off keeps the samples already gathered; NullTakeCapture or NullReset removes
// them.
void NullCapture( bool keep ) {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	c.capture = keep;
}

// Replaces the contents of out rather than appending. The swap avoids copying the samples, and the
// clear then drops whatever the caller's vector held before.
void NullTakeCapture( std::vector<int16_t> &out ) {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	out.swap( c.captured );
	c.captured.clear();
}

// Clears scripts, counts and capture, but leaves the lost generation alone, so buffers that were
// lost stay lost until restored.
void NullReset() {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	for ( int i = 0; i < NULL_CALL_COUNT; i++ ) {
		c.result[i] = DS_OK;
		c.skip[i] = 0;
		c.times[i] = 0;
		c.count[i] = 0;
	}
	c.capture = false;
	c.captured.clear();
	// clear() keeps the capacity; swapping with an empty temporary gives the memory back.
	std::vector<int16_t>().swap( c.captured );
}

uint32_t NullCallCount( NullCall_t call ) {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	return c.count[call];
}

/*
================
AppendCapture

Keeps mixed frames of a null device when capture is on.
================
*/
void AppendCapture( const int16_t *samples, uint32_t frames ) {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	// Tested again here because CaptureOn released the lock, and capture may have been turned off
	// since.
	if ( c.capture ) {
		c.captured.insert( c.captured.end(), samples, samples + frames * OUTPUT_CHANNELS );
	}
}

bool CaptureOn() {
	NullControl				   &c = Control();
	std::lock_guard<std::mutex> guard( c.lock );
	return c.capture;
}

/*
================
AdvanceNull

Mixes the frames the process clock has moved since the device last advanced.
================
*/
void AdvanceNull( Device &d ) {
	// The caller must hold the device lock, since MixLocked and the clock fields rely on it. Other
	// backends do not advance from this clock.
	if ( d.backend != BACKEND_NULL ) {
		return;
	}
	int64_t now = 0;
	win::QueryPerformanceCounter( &now );
	// The first call only marks the start and mixes nothing. A clock that reads earlier than the
	// epoch restarts the count in the same way, which keeps elapsed from going negative.
	if ( !d.clockStarted || now < d.epoch ) {
		d.clockStarted = true;
		d.epoch = now;
		d.framesDone = 0;
		return;
	}
	const int64_t  elapsed = now - d.epoch;
	// Counts are taken as nanoseconds. Whole seconds and the remainder are scaled apart so the
	// product stays small enough for 64 bits. At a rate of 44100, 1.5 seconds would give 44100 +
	// 500000000 * 44100 / 1000000000 = 66150 frames.
	const uint64_t due = (uint64_t)( elapsed / 1000000000 ) * OUTPUT_RATE +
						 (uint64_t)( elapsed % 1000000000 ) * OUTPUT_RATE / 1000000000;
	// The total since the epoch is compared with the total already done, so the fraction cut off
	// by the division is not lost from one call to the next.
	if ( due <= d.framesDone ) {
		return;
	}
	uint64_t frames = due - d.framesDone;
	d.framesDone = due;
	// Without capture the samples are not needed: a null output moves the cursors in a single
	// call. The window counts as active on this backend.
	if ( !CaptureOn() ) {
		MixLocked( d, nullptr, (uint32_t)std::min<uint64_t>( frames, 0xFFFFFFFFu ), true );
		return;
	}
	// Capture needs real samples, so the span is mixed in pieces that fit this stack buffer. 600
	// frames due become passes of 256, 256 and 88.
	int16_t chunk[MIX_CHUNK * OUTPUT_CHANNELS];
	while ( frames > 0 ) {
		const uint32_t n = (uint32_t)std::min<uint64_t>( frames, MIX_CHUNK );
		MixLocked( d, chunk, n, true );
		AppendCapture( chunk, n );
		frames -= n;
	}
}

/*
================
ComputeGains

Linear gains in 1/32768 from hundredths of decibels: volume on both sides, pan lowering one.
================
*/
void ComputeGains( BufferState &b ) {
	// Dividing by 2000 turns hundredths of a decibel into an amplitude exponent. Volume -2000 (20
	// dB down) gives 0.1, or 3277 of 32768. Adding pan 2000 leaves the right side at 3277 and
	// lowers the left to 0.01, or 328.
	const double v = std::pow( 10.0, (double)b.volume / 2000.0 );
	double		 left = v;
	double		 right = v;
	if ( b.pan < 0 ) {
		right *= std::pow( 10.0, (double)b.pan / 2000.0 );
	} else if ( b.pan > 0 ) {
		left *= std::pow( 10.0, -(double)b.pan / 2000.0 );
	}
	b.gainLeft = (int32_t)std::lround( left * 32768.0 );
	b.gainRight = (int32_t)std::lround( right * 32768.0 );
}

/*
================
BufferState::Lost
================
*/
bool BufferState::Lost() const {
	// Neither SDL buffers nor the primary buffer are ever lost. A new secondary buffer copies the
	// current generation, so it starts out usable.
	return device->backend == BACKEND_NULL && !primary && restoredGeneration != s_lostGeneration.load();
}

// ---------------------------------------------------------------- device

HRESULT CreateDevice( Backend_t backend, IDirectSound8 **out ) {
	if ( out == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*out = nullptr;
	// The scripted failure is tested before anything is allocated, so there is nothing to undo.
	if ( backend == BACKEND_NULL ) {
		const HRESULT r = NullCheck( nullptr, NULL_CALL_CREATE );
		if ( FAILED( r ) ) {
			return r;
		}
	}
	Device *d = new ( std::nothrow ) Device;
	if ( d == nullptr ) {
		return DSERR_OUTOFMEMORY;
	}
	// The interface is a member of Device and points back to it. The caller's reference is the 1
	// that Device starts with, and freeing the device frees the interface too.
	d->backend = backend;
	d->iface.device = d;
	if ( backend == BACKEND_SDL && !OpenSdlOutput( *d ) ) {
		delete d;
		return DSERR_NODRIVER;
	}
	*out = &d->iface;
	return DS_OK;
}

HRESULT DirectSoundCreate8( const void *deviceId, IDirectSound8 **out, void *outer ) {
	if ( out == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*out = nullptr;
	if ( outer != nullptr ) {
		return DSERR_NOAGGREGATION;
	}
	// Only the default device exists, so the identifier has to be null.
	if ( deviceId != nullptr ) {
		return DSERR_NODRIVER;
	}
	return CreateDevice( s_defaultBackend, out );
}

void SetDefaultBackend( Backend_t backend ) {
	s_defaultBackend = backend;
}

Backend_t GetDefaultBackend() {
	return s_defaultBackend;
}

// A null interface reports BACKEND_NULL.
Backend_t GetBackend( const IDirectSound8 *sound ) {
	return sound != nullptr ? sound->device->backend : BACKEND_NULL;
}

HRESULT CoInitialize( void * ) {
	return DS_OK;
}

void CoUninitialize() {
}

const char *GetResultName( HRESULT result ) {
	const ResultText *r = FindResult( result );
	return r != nullptr ? r->name : "Unknown";
}

const char *GetResultDescription( HRESULT result ) {
	const ResultText *r = FindResult( result );
	return r != nullptr ? r->description : "n/a";
}

// Takes the device lock that MixLocked requires. With a null sound it returns without writing to
// out.
void MixDevice( IDirectSound8 *sound, int16_t *out, uint32_t frames, bool windowActive ) {
	if ( sound == nullptr ) {
		return;
	}
	Device					   &d = *sound->device;
	std::lock_guard<std::mutex> guard( d.lock );
	MixLocked( d, out, frames, windowActive );
}

ULONG IDirectSound8::AddRef() {
	return ++device->references;
}

// The last release closes the output before the memory goes. This object lies inside the deleted
// Device, so after the delete only the local count may be used.
ULONG IDirectSound8::Release() {
	const ULONG left = --device->references;
	if ( left == 0 ) {
		CloseSdlOutput( *device );
		delete device;
	}
	return left;
}

// The level accepted here is never 0, which lets CreateSoundBuffer read a level of 0 as "not set
// yet".
HRESULT IDirectSound8::SetCooperativeLevel( HWND window, DWORD level ) {
	if ( window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY ) {
		return DSERR_INVALIDPARAM;
	}
	const HRESULT r = NullCheck( device, NULL_CALL_COOPERATIVE );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( device->lock );
	device->window = window;
	device->level = level;
	return DS_OK;
}

HRESULT IDirectSound8::Compact() {
	const HRESULT r = NullCheck( device, NULL_CALL_COMPACT );
	if ( FAILED( r ) ) {
		return r;
	}
	return device->level >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED;
}

HRESULT IDirectSound8::CreateSoundBuffer( const DSBUFFERDESC *desc, IDirectSoundBuffer **out, void *outer ) {
	if ( out == nullptr || desc == nullptr || desc->dwSize != DSBUFFERDESC_SIZE ) {
		return DSERR_INVALIDPARAM;
	}
	*out = nullptr;
	if ( outer != nullptr ) {
		return DSERR_NOAGGREGATION;
	}
	// SetCooperativeLevel has to succeed before any buffer can be made.
	if ( device->level == 0 ) {
		return DSERR_UNINITIALIZED;
	}
	const bool primary = ( desc->dwFlags & DSBCAPS_PRIMARYBUFFER ) != 0;
	// The primary buffer takes neither a size nor a format from the caller; its format is set
	// below and can be changed with SetFormat.
	if ( primary ) {
		if ( desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr ) {
			return DSERR_INVALIDPARAM;
		}
	} else {
		if ( desc->lpwfxFormat == nullptr || !ValidSecondaryFormat( *desc->lpwfxFormat ) ) {
			return desc->lpwfxFormat == nullptr ? DSERR_INVALIDPARAM : DSERR_BADFORMAT;
		}
		// The size must be a whole number of frames: with nBlockAlign 4, 4096 bytes pass and 4098
		// do not.
		if ( desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
			 desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0 ) {
			return DSERR_INVALIDPARAM;
		}
	}
	const HRESULT r = NullCheck( device, NULL_CALL_CREATE_BUFFER );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( device->lock );
	// A device has at most one primary buffer. Asking again returns the same interface with one
	// more reference, and the flags of the new description are not applied.
	if ( primary && device->primary != nullptr ) {
		device->primary->references++;
		*out = device->primary->iface;
		return DS_OK;
	}
	BufferState *b = new ( std::nothrow ) BufferState;
	if ( b == nullptr ) {
		return DSERR_OUTOFMEMORY;
	}
	b->device = device;
	b->primary = primary;
	b->flags = desc->dwFlags;
	b->algorithm = desc->guid3DAlgorithm;
	if ( primary ) {
		// Stereo 16-bit makes 4 bytes per frame, hence the rate times 4 and the alignment of 4.
		// The primary buffer gets no data bytes.
		b->format = { WAVE_FORMAT_PCM, 2, OUTPUT_RATE, OUTPUT_RATE * 4, 4, 16, 0 };
	} else {
		// The caller's format is copied, so it need not outlive the call. PCM carries no extra
		// bytes, so cbSize is cleared.
		b->format = *desc->lpwfxFormat;
		b->format.cbSize = 0;
		b->data.assign( desc->dwBufferBytes, 0 );
		b->restoredGeneration = s_lostGeneration.load();
	}
	ComputeGains( *b );
	b->iface = new IDirectSoundBuffer8( b );
	// Each buffer state keeps its device alive; ReleaseState gives this reference back. A device
	// whose own interface was released first therefore lasts until its last buffer goes.
	device->references++;
	if ( primary ) {
		device->primary = b;
	} else {
		device->buffers.push_back( b );
	}
	*out = b->iface;
	return DS_OK;
}

// ---------------------------------------------------------------- buffers

/*
================
ReleaseState

Drops one reference of the buffer; the last frees it with its 3D objects and releases the device.
================
*/
static ULONG ReleaseState( BufferState *b ) {
	Device *d = b->device;
	ULONG	left;
	{
		// The count drops and the buffer leaves the device's lists under one lock, so code holding
		// that lock cannot find a buffer that is about to be freed. The guard ends before the
		// deletes because the mutex belongs to the device, which may be destroyed below.
		std::lock_guard<std::mutex> guard( d->lock );
		left = --b->references;
		if ( left == 0 ) {
			if ( d->primary == b ) {
				d->primary = nullptr;
			}
			for ( size_t i = 0; i < d->buffers.size(); i++ ) {
				if ( d->buffers[i] == b ) {
					d->buffers.erase( d->buffers.begin() + (ptrdiff_t)i );
					break;
				}
			}
		}
	}
	if ( left == 0 ) {
		// The buffer interface and its 3D objects share one count, so they all go together. The
		// interface whose Release is running may be among them; nothing may touch its members
		// after this.
		delete b->buffer3D;
		delete b->listener;
		delete b->iface;
		delete b;
		// Must come last, as it may delete the device.
		d->iface.Release();
	}
	return left;
}

ULONG IDirectSoundBuffer::AddRef() {
	std::lock_guard<std::mutex> guard( state->device->lock );
	return ++state->references;
}

ULONG IDirectSoundBuffer::Release() {
	return ReleaseState( state );
}

// The interfaces are views of one BufferState: whichever is returned adds a reference to the same
// count, and each one obtained needs its own Release.
HRESULT IDirectSoundBuffer::QueryInterface( REFIID iid, void **out ) {
	if ( out == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*out = nullptr;
	const HRESULT r = NullCheck( state->device, NULL_CALL_QUERY_INTERFACE );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( state->device->lock );
	const bool					has3D = ( state->flags & DSBCAPS_CTRL3D ) != 0;
	switch ( iid ) {
		case IID_IDirectSoundBuffer:
		case IID_IDirectSoundBuffer8:
			*out = state->iface;
			break;
		// 3D buffer values belong to secondary buffers and the listener to the primary one; both
		// need DSBCAPS_CTRL3D from creation.
		case IID_IDirectSound3DBuffer:
			if ( state->primary || !has3D ) {
				return DSERR_NOINTERFACE;
			}
			// Made on first request and kept, so later queries return the same object and its
			// stored values survive until the buffer is freed.
			if ( state->buffer3D == nullptr ) {
				state->buffer3D = new IDirectSound3DBuffer( state );
			}
			*out = state->buffer3D;
			break;
		case IID_IDirectSound3DListener:
			if ( !state->primary || !has3D ) {
				return DSERR_NOINTERFACE;
			}
			if ( state->listener == nullptr ) {
				state->listener = new IDirectSound3DListener( state );
			}
			*out = state->listener;
			break;
		default:
			return DSERR_NOINTERFACE;
	}
	state->references++;
	return DS_OK;
}

// The primary buffer reports 0 bytes, since it holds no data.
HRESULT IDirectSoundBuffer::GetCaps( DSBCAPS *caps ) {
	if ( caps == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	caps->dwFlags = state->flags;
	caps->dwBufferBytes = (DWORD)state->data.size();
	return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat( WAVEFORMATEX *format ) {
	if ( format == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*format = state->format;
	return DS_OK;
}

// For the primary buffer only, and only from priority level up. Any nonzero rate is accepted,
// unlike the three rates allowed for secondary buffers, but the derived fields must still agree.
HRESULT IDirectSoundBuffer::SetFormat( const WAVEFORMATEX *format ) {
	if ( !state->primary ) {
		return DSERR_INVALIDCALL;
	}
	if ( format == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	if ( state->device->level < DSSCL_PRIORITY ) {
		return DSERR_PRIOLEVELNEEDED;
	}
	if ( format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->nChannels > 2 ||
		 ( format->wBitsPerSample != 8 && format->wBitsPerSample != 16 ) || format->nSamplesPerSec == 0 ||
		 format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
		 format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign ) {
		return DSERR_BADFORMAT;
	}
	const HRESULT r = NullCheck( state->device, NULL_CALL_SET_FORMAT );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( state->device->lock );
	state->format = *format;
	state->format.cbSize = 0;
	return DS_OK;
}

HRESULT IDirectSoundBuffer::Play( DWORD, DWORD, DWORD flags ) {
	Device &d = *state->device;
	// The primary buffer may only be played looping.
	if ( state->primary && ( flags & DSBPLAY_LOOPING ) == 0 ) {
		return DSERR_INVALIDPARAM;
	}
	const HRESULT r = NullCheck( &d, NULL_CALL_PLAY );
	if ( FAILED( r ) ) {
		return r;
	}
	{
		std::lock_guard<std::mutex> guard( d.lock );
		// Advance first: time that passed while the buffer was stopped must not be mixed as if it
		// had been playing. Play leaves the cursor where it is, so a stopped buffer resumes from
		// there.
		AdvanceNull( d );
		if ( state->Lost() ) {
			return DSERR_BUFFERLOST;
		}
		state->playing = true;
		state->looping = ( flags & DSBPLAY_LOOPING ) != 0;
	}
	// The output is resumed after the scope above has released the device lock.
	if ( state->primary ) {
		ResumeSdlOutput( d );
	}
	return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_STOP );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	// The elapsed frames are mixed while the buffer still counts as playing, so the cursor stops
	// at the present moment.
	AdvanceNull( d );
	state->playing = false;
	return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus( DWORD *status ) {
	if ( status == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	Device					   &d = *state->device;
	std::lock_guard<std::mutex> guard( d.lock );
	// Brings the play state up to the present before it is read. The looping bit is reported only
	// together with playing, even if the looping flag is still set.
	AdvanceNull( d );
	*status = ( state->playing ? DSBSTATUS_PLAYING : 0 ) | ( state->playing && state->looping ? DSBSTATUS_LOOPING : 0 ) |
			  ( state->Lost() ? DSBSTATUS_BUFFERLOST : 0 );
	return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition( DWORD *play, DWORD *write ) {
	if ( state->primary ) {
		return DSERR_INVALIDCALL;
	}
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_GET_POSITION );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	AdvanceNull( d );
	// Either pointer may be null. The write position equals the play cursor; no lead is added.
	if ( play != nullptr ) {
		*play = state->cursor;
	}
	if ( write != nullptr ) {
		*write = state->cursor;
	}
	return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition( DWORD position ) {
	if ( state->primary ) {
		return DSERR_INVALIDCALL;
	}
	if ( position >= state->data.size() ) {
		return DSERR_INVALIDPARAM;
	}
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_SET_POSITION );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	AdvanceNull( d );
	// Rounded down to a frame start, or the mixer would read samples split across frames: with
	// nBlockAlign 4, position 10 becomes 8. The fraction belongs to the old place and restarts at
	// 0.
	state->cursor = position - position % state->format.nBlockAlign;
	state->fraction = 0;
	return DS_OK;
}

// Hands out pointers straight into the buffer's bytes. The device lock is released on return, so
// mixing can go on while the caller writes; the caller has to stay clear of the part being played.
HRESULT IDirectSoundBuffer::Lock( DWORD offset, DWORD bytes, void **part1, DWORD *size1, void **part2, DWORD *size2,
								  DWORD ) {
	if ( state->primary ) {
		return DSERR_INVALIDCALL;
	}
	const DWORD size = (DWORD)state->data.size();
	if ( part1 == nullptr || size1 == nullptr || offset >= size || bytes == 0 || bytes > size ) {
		return DSERR_INVALIDPARAM;
	}
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_LOCK );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	if ( state->Lost() ) {
		return DSERR_BUFFERLOST;
	}
	// A range past the end wraps to the start. In a 1000-byte buffer, offset 900 and 300 bytes
	// give a first part of 100 at 900 and a second of 200 at 0. Without a wrap the second part is
	// null with size 0.
	const DWORD first = std::min( bytes, size - offset );
	*part1 = state->data.data() + offset;
	*size1 = first;
	if ( first < bytes && ( part2 == nullptr || size2 == nullptr ) ) {
		return DSERR_INVALIDPARAM;
	}
	if ( part2 != nullptr ) {
		*part2 = first < bytes ? state->data.data() : nullptr;
	}
	if ( size2 != nullptr ) {
		*size2 = bytes - first;
	}
	return DS_OK;
}

// Nothing is copied back, as Lock gave direct pointers. The check is that part1 lies inside the
// buffer and that part2, if given, is its start, the only place a wrapped part can begin.
HRESULT IDirectSoundBuffer::Unlock( void *part1, DWORD size1, void *part2, DWORD size2 ) {
	const uint8_t *begin = state->data.data();
	const uint8_t *end = begin + state->data.size();
	const uint8_t *p1 = static_cast<const uint8_t *>( part1 );
	const uint8_t *p2 = static_cast<const uint8_t *>( part2 );
	if ( p1 == nullptr || p1 < begin || p1 + size1 > end || ( p2 != nullptr && ( p2 != begin || size2 > state->data.size() ) ) ) {
		return DSERR_INVALIDPARAM;
	}
	return NullCheck( state->device, NULL_CALL_UNLOCK );
}

HRESULT IDirectSoundBuffer::SetVolume( LONG volume ) {
	// The primary buffer may be set without having asked for the control flag; SetPan follows the
	// same rule.
	if ( ( state->flags & DSBCAPS_CTRLVOLUME ) == 0 && !state->primary ) {
		return DSERR_CONTROLUNAVAIL;
	}
	if ( volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX ) {
		return DSERR_INVALIDPARAM;
	}
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_SET_VOLUME );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	// Frames already due are mixed with the old gains before the new ones are computed.
	AdvanceNull( d );
	state->volume = volume;
	ComputeGains( *state );
	return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume( LONG *volume ) {
	if ( volume == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*volume = state->volume;
	return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan( LONG pan ) {
	if ( ( state->flags & DSBCAPS_CTRLPAN ) == 0 && !state->primary ) {
		return DSERR_CONTROLUNAVAIL;
	}
	if ( pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT ) {
		return DSERR_INVALIDPARAM;
	}
	Device		 &d = *state->device;
	const HRESULT r = NullCheck( &d, NULL_CALL_SET_PAN );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( d.lock );
	AdvanceNull( d );
	state->pan = pan;
	ComputeGains( *state );
	return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan( LONG *pan ) {
	if ( pan == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*pan = state->pan;
	return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() {
	const HRESULT r = NullCheck( state->device, NULL_CALL_RESTORE );
	if ( FAILED( r ) ) {
		return r;
	}
	std::lock_guard<std::mutex> guard( state->device->lock );
	// Only the generation is brought up to date. The bytes, the cursor and the play state stay as
	// they were.
	state->restoredGeneration = s_lostGeneration.load();
	return DS_OK;
}

// ---------------------------------------------------------------- 3D values

IDirectSound3DBuffer::IDirectSound3DBuffer( BufferState *owner )
	: owner( owner ), position{ 0, 0, 0 }, velocity{ 0, 0, 0 }, minDistance( 1.0f ), maxDistance( 1.0e9f ),
	  insideAngle( 360 ), outsideAngle( 360 ), coneOrientation{ 0, 0, 1 }, coneOutsideVolume( 0 ) {}

// Counted on the owning buffer, so holding this object keeps the buffer alive, and the object
// itself lasts as long as the buffer does.
ULONG IDirectSound3DBuffer::AddRef() {
	return owner->iface->AddRef();
}

ULONG IDirectSound3DBuffer::Release() {
	return ReleaseState( owner );
}

// Forms the whole body of a setter, including its returns. The assignment is skipped when the
// scripted 3D result is a failure. An assignment containing commas must be wrapped in parentheses,
// or the preprocessor would split it into several arguments; braces do not prevent that.
#define QZ_DS3D_SET( call, assign )                             \
	const HRESULT r = NullCheck( owner->device, NULL_CALL_3D ); \
	if ( FAILED( r ) ) {                                        \
		return r;                                               \
	}                                                           \
	assign;                                                     \
	return DS_OK

// Forms the whole body of a getter. Reads do not pass through NullCheck, so they are neither
// counted nor made to fail.
#define QZ_DS3D_GET( out, value )  \
	if ( out == nullptr ) {        \
		return DSERR_INVALIDPARAM; \
	}                              \
	*out = value;                  \
	return DS_OK

HRESULT IDirectSound3DBuffer::SetPosition( float x, float y, float z, DWORD ) { QZ_DS3D_SET( 0, ( position = { x, y, z } ) ); }
HRESULT IDirectSound3DBuffer::GetPosition( D3DVECTOR *out ) { QZ_DS3D_GET( out, position ); }
HRESULT IDirectSound3DBuffer::SetVelocity( float x, float y, float z, DWORD ) { QZ_DS3D_SET( 0, ( velocity = { x, y, z } ) ); }
HRESULT IDirectSound3DBuffer::GetVelocity( D3DVECTOR *out ) { QZ_DS3D_GET( out, velocity ); }
HRESULT IDirectSound3DBuffer::SetMinDistance( float d, DWORD ) { QZ_DS3D_SET( 0, minDistance = d ); }
HRESULT IDirectSound3DBuffer::GetMinDistance( float *out ) { QZ_DS3D_GET( out, minDistance ); }
HRESULT IDirectSound3DBuffer::SetMaxDistance( float d, DWORD ) { QZ_DS3D_SET( 0, maxDistance = d ); }
HRESULT IDirectSound3DBuffer::GetMaxDistance( float *out ) { QZ_DS3D_GET( out, maxDistance ); }
HRESULT IDirectSound3DBuffer::SetConeAngles( DWORD inside, DWORD outside, DWORD ) {
	// The inside cone may not be wider than the outside one, and neither may exceed a full circle.
	// Rejected angles return before NullCheck and are not counted.
	if ( inside > 360 || outside > 360 || inside > outside ) {
		return DSERR_INVALIDPARAM;
	}
	QZ_DS3D_SET( 0, ( insideAngle = inside, outsideAngle = outside ) );
}
HRESULT IDirectSound3DBuffer::GetConeAngles( DWORD *inside, DWORD *outside ) {
	if ( inside == nullptr || outside == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*inside = insideAngle;
	*outside = outsideAngle;
	return DS_OK;
}
HRESULT IDirectSound3DBuffer::SetConeOrientation( float x, float y, float z, DWORD ) { QZ_DS3D_SET( 0, ( coneOrientation = { x, y, z } ) ); }
HRESULT IDirectSound3DBuffer::GetConeOrientation( D3DVECTOR *out ) { QZ_DS3D_GET( out, coneOrientation ); }
HRESULT IDirectSound3DBuffer::SetConeOutsideVolume( LONG volume, DWORD ) {
	if ( volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX ) {
		return DSERR_INVALIDPARAM;
	}
	QZ_DS3D_SET( 0, coneOutsideVolume = volume );
}
HRESULT IDirectSound3DBuffer::GetConeOutsideVolume( LONG *out ) { QZ_DS3D_GET( out, coneOutsideVolume ); }

// The listener starts at the origin facing along +z with +y up, and all three factors at 1.
IDirectSound3DListener::IDirectSound3DListener( BufferState *owner )
	: owner( owner ), position{ 0, 0, 0 }, velocity{ 0, 0, 0 }, front{ 0, 0, 1 }, top{ 0, 1, 0 }, distanceFactor( 1.0f ),
	  dopplerFactor( 1.0f ), rolloffFactor( 1.0f ) {}

ULONG IDirectSound3DListener::AddRef() {
	return owner->iface->AddRef();
}

ULONG IDirectSound3DListener::Release() {
	return ReleaseState( owner );
}

HRESULT IDirectSound3DListener::SetPosition( float x, float y, float z, DWORD ) { QZ_DS3D_SET( 0, ( position = { x, y, z } ) ); }
HRESULT IDirectSound3DListener::GetPosition( D3DVECTOR *out ) { QZ_DS3D_GET( out, position ); }
HRESULT IDirectSound3DListener::SetVelocity( float x, float y, float z, DWORD ) { QZ_DS3D_SET( 0, ( velocity = { x, y, z } ) ); }
HRESULT IDirectSound3DListener::GetVelocity( D3DVECTOR *out ) { QZ_DS3D_GET( out, velocity ); }
HRESULT IDirectSound3DListener::SetOrientation( float fx, float fy, float fz, float tx, float ty, float tz, DWORD ) {
	// Both vectors go in as one parenthesised argument and are stored as given, without
	// normalising them or checking that they are perpendicular.
	QZ_DS3D_SET( 0, ( front = { fx, fy, fz }, top = { tx, ty, tz } ) );
}
HRESULT IDirectSound3DListener::GetOrientation( D3DVECTOR *f, D3DVECTOR *t ) {
	if ( f == nullptr || t == nullptr ) {
		return DSERR_INVALIDPARAM;
	}
	*f = front;
	*t = top;
	return DS_OK;
}
HRESULT IDirectSound3DListener::SetDistanceFactor( float f, DWORD ) { QZ_DS3D_SET( 0, distanceFactor = f ); }
HRESULT IDirectSound3DListener::GetDistanceFactor( float *out ) { QZ_DS3D_GET( out, distanceFactor ); }
HRESULT IDirectSound3DListener::SetDopplerFactor( float f, DWORD ) { QZ_DS3D_SET( 0, dopplerFactor = f ); }
HRESULT IDirectSound3DListener::GetDopplerFactor( float *out ) { QZ_DS3D_GET( out, dopplerFactor ); }
HRESULT IDirectSound3DListener::SetRolloffFactor( float f, DWORD ) { QZ_DS3D_SET( 0, rolloffFactor = f ); }
HRESULT IDirectSound3DListener::GetRolloffFactor( float *out ) { QZ_DS3D_GET( out, rolloffFactor ); }

} // namespace ds
