/*
 * Plays one streamed track at a time and decides what comes next from a single state record,
 * s_music. Start launches the playlist entry at the current position; when its voice ends,
 * OnTrackFinished marks the player idle, and the next Update steps the position and launches
 * another track. Init comes first, then a variant and at least one theme must be set before Start
 * can produce sound, and Update has to be called regularly. The lock must be reentrant, because
 * stopping a stream can run OnTrackFinished on the same thread while the caller still holds it.
 */
#include "audio/engine/Q_MusicPlayer.h"

#include <cmath>
#include <vector>

#include "audio/engine/Q_Sound.h"
#include "base/Q_CriticalSection.h"
#include "platform/win/Clock.h"

namespace {

struct MusicState {
	bool				 initialised = false;
	uint32_t			 themeCount = 0;
	uint32_t			 variantCount = 0;
	const int32_t		*table = nullptr;
	Q_ArchiveHandle		 archive = nullptr;
	std::vector<float>	 variantVolumes;
	std::vector<int32_t> playlist;
	uint32_t			 playlistCount = 0;
	int32_t				 position = -1;
	int32_t				 step = 1;
	bool				 shuffle = false;
	// Shuffle's copy of the playlist. Init gives it the same size as the playlist, so the copy
	// needs no allocation.
	std::vector<int32_t> scratch;
	float				 musicVolume = 0.0f;
	float				 trackFade = 0.0f;
	float				 systemVolume = 1.0f;
	// The level that unmuting restores. While muted, systemVolume itself is 0 and SetSystemVolume
	// writes here instead.
	float				 savedSystemVolume = 1.0f;
	bool				 muted = false;
	bool				 started = false;
	bool				 stopping = false;
	// True when no track is under way. Update takes it as the signal to start the next playlist
	// entry.
	bool				 idle = true;
	int32_t				 currentTheme = -1;
	// Stays -1 until SetVariant is called, and FileOf rejects -1, so no track can start before
	// then.
	int32_t				 currentVariant = -1;
	int32_t				 pendingVariant = -1;
	uint32_t			 pendingSince = 0;
	uint32_t			 pendingDelay = 0;
	// Voice 0 means none. incomingVoice is filled while currentVoice is still fading out, so both
	// are non-zero during a crossfade.
	uint32_t			 currentVoice = 0;
	uint32_t			 incomingVoice = 0;
};

MusicState s_music;

// Leaves the lock on each return path, which the early returns below rely on.
class ScopedMusicLock {
public:
	ScopedMusicLock() { Q_MusicPlayer::GetLock().Enter(); }
	~ScopedMusicLock() { Q_MusicPlayer::GetLock().Leave(); }
	ScopedMusicLock( const ScopedMusicLock & ) = delete;
	ScopedMusicLock &operator=( const ScopedMusicLock & ) = delete;
};

float Clamp01( float v ) {
	// NaN fails both comparisons and would pass through unchanged, so it is tested first and
	// becomes silence.
	return std::isnan( v ) ? 0.0f : ( v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v ) );
}

bool ValidVariant( int32_t v ) {
	return v >= 0 && (uint32_t)v < s_music.variantCount;
}

bool ValidTheme( int32_t t ) {
	return t >= 0 && (uint32_t)t < s_music.themeCount;
}

int32_t FileOf( int32_t theme, int32_t variant ) {
	if ( !ValidTheme( theme ) || !ValidVariant( variant ) ) {
		return -1;
	}
	// Rows are themes and columns are variants: with 3 variants, theme 2 in variant 1 is entry 2 *
	// 3 + 1 = 7. The entry itself may be -1, so callers test the result for both causes at once.
	return s_music.table[(uint32_t)theme * s_music.variantCount + (uint32_t)variant];
}

float TrackVolume() {
	const float variant = ValidVariant( s_music.currentVariant ) ? s_music.variantVolumes[s_music.currentVariant] : 1.0f;
	// The three factors multiply: system 0.5, variant 0.8 and music 0.5 give 0.2. Without a valid
	// variant its factor is 1.
	return s_music.systemVolume * variant * s_music.musicVolume;
}

} // namespace

Q_CriticalSection &Q_MusicPlayer::GetLock() {
	// Built on first use and not deleted, so the stream timer's thread can still enter it while
	// static objects are being destroyed at exit.
	static Q_CriticalSection *const section = &( new Q_CriticalSection )->Init();
	return *section;
}

bool Q_MusicPlayer::Init( uint32_t variantCount, uint32_t themeCount, const int32_t *table, Q_ArchiveHandle archive ) {
	ScopedMusicLock lock;
	if ( s_music.initialised || variantCount == 0 || themeCount == 0 || table == nullptr ) {
		return false;
	}
	s_music = MusicState();
	s_music.variantCount = variantCount;
	s_music.themeCount = themeCount;
	// Keeps the pointer, not a copy, so the table must stay valid and unchanged in size until
	// Kill.
	s_music.table = table;
	s_music.archive = archive;
	s_music.variantVolumes.assign( variantCount, 1.0f );
	s_music.playlist.assign( themeCount, -1 );
	s_music.scratch.assign( themeCount, -1 );
	s_music.initialised = true;
	return true;
}

// Frees the arrays; the stream shutdown stops the tracks.
void Q_MusicPlayer::Kill() {
	ScopedMusicLock lock;
	s_music = MusicState();
}

bool Q_MusicPlayer::IsInitialised() {
	return s_music.initialised;
}

/*
================
Q_MusicPlayer::StartTrack

Plays the current theme in the current variant; the new voice comes in when one plays already. A
track whose voice does not start counts as ended, so the next update moves on.
================
*/
bool Q_MusicPlayer::StartTrack( float fade, float startTime ) {
	// A missing file returns with idle untouched. When Update made the call, idle is still true
	// and its next call tries the following entry.
	const int32_t file = FileOf( s_music.currentTheme, s_music.currentVariant );
	if ( file < 0 ) {
		return false;
	}
	s_music.idle = false;
	Q_SoundParams params;
	params.priority = 100;
	params.volume = TrackVolume();
	// Kept apart from the full volume so that SetSystemVolume can rebuild the product from the
	// base, the variant volume and a new system volume.
	params.baseVolume = s_music.musicVolume;
	params.loop = 0;
	const uint32_t voice =
		Q_Sound::PlayStreamFromArchive( params, (uint32_t)file, s_music.archive, OnTrackFinished, 0, fade, startTime );
	if ( voice == 0 ) {
		// With another voice still fading out, idle stays false, and the end of that voice will
		// set it. Without one no callback would come, so idle is set here.
		if ( s_music.currentVoice == 0 ) {
			s_music.idle = true;
			s_music.stopping = false;
		}
		return false;
	}
	if ( s_music.currentVoice != 0 ) {
		s_music.incomingVoice = voice;
	} else {
		s_music.currentVoice = voice;
	}
	return true;
}

void Q_MusicPlayer::Start( float volume, float fade ) {
	ScopedMusicLock lock;
	// An empty playlist is refused, so playlist[position] below reads a listed theme.
	if ( !s_music.initialised || s_music.started || s_music.playlistCount == 0 ) {
		return;
	}
	s_music.musicVolume = Clamp01( volume );
	s_music.trackFade = fade;
	s_music.started = true;
	// When a stopped track is still fading out, nothing is launched here. The new volume and fade
	// serve the track that Update starts after the old one ends.
	if ( s_music.idle ) {
		if ( s_music.position < 0 ) {
			s_music.position = 0;
		}
		s_music.currentTheme = s_music.playlist[s_music.position];
		s_music.step = 1;
		StartTrack( fade, 0.0f );
	}
}

bool Q_MusicPlayer::Stop( float fade ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised ) {
		return false;
	}
	// Cleared even when idle, so Update stops launching tracks from here on.
	s_music.started = false;
	if ( s_music.idle ) {
		return false;
	}
	if ( !s_music.stopping ) {
		// Set before StopStream, because an immediate end runs OnTrackFinished inside that call
		// and clears the flag again. A second Stop during the fade skips this block and still
		// returns true.
		s_music.stopping = true;
		// A stop without a fade reports the end at once, on this thread, inside this lock.
		const uint32_t current = s_music.currentVoice;
		// Copied before the first stop: if the current voice ends at once, OnTrackFinished moves
		// the incoming voice into currentVoice and zeroes incomingVoice. Reading it afterwards
		// would give 0 and leave that voice playing.
		const uint32_t incoming = s_music.incomingVoice;
		Q_Sound::StopStream( current, fade );
		if ( incoming != 0 ) {
			Q_Sound::StopStream( incoming, fade );
		}
	}
	return true;
}

bool Q_MusicPlayer::Pause( float fade ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised || !s_music.started || s_music.idle ) {
		return false;
	}
	// started and idle do not change, so IsPlaying still reports true for a paused track and
	// Update does not move on.
	Q_Sound::PauseStream( s_music.currentVoice, fade );
	if ( s_music.incomingVoice != 0 ) {
		Q_Sound::PauseStream( s_music.incomingVoice, fade );
	}
	return true;
}

bool Q_MusicPlayer::Resume( float fade ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised || !s_music.started || s_music.idle ) {
		return false;
	}
	Q_Sound::ResumeStream( s_music.currentVoice, fade );
	if ( s_music.incomingVoice != 0 ) {
		Q_Sound::ResumeStream( s_music.incomingVoice, fade );
	}
	return true;
}

// Under the lock: the stream timer's thread ends a track (OnTrackFinished).
bool Q_MusicPlayer::IsPlaying() {
	ScopedMusicLock lock;
	return s_music.initialised && s_music.started && !s_music.idle;
}

/*
================
Q_MusicPlayer::SetVariant

While a track plays the change waits for the delay (going back to the playing variant cancels it);
otherwise it applies to the next track.
================
*/
bool Q_MusicPlayer::SetVariant( int32_t variant, float delay ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised || !ValidVariant( variant ) ) {
		return false;
	}
	if ( s_music.started && s_music.currentVoice != 0 ) {
		// The variant last asked for: the pending one if there is one, otherwise the playing one.
		// Asking for it again changes nothing and does not restart the delay.
		const int32_t c = s_music.pendingVariant >= 0 ? s_music.pendingVariant : s_music.currentVariant;
		if ( s_music.pendingVariant >= 0 && variant == s_music.currentVariant ) {
			s_music.pendingVariant = -1;
		} else if ( variant != c ) {
			s_music.pendingVariant = variant;
			s_music.pendingSince = win::GetTickCount();
			// Seconds become milliseconds, so 1.5 is 1500. NaN, zero and negative delays become 0,
			// which Update applies once the tick count has moved on.
			s_music.pendingDelay = std::isnan( delay ) || delay <= 0.0f ? 0 : (uint32_t)std::lround( delay * 1000.0f );
		}
	} else {
		s_music.currentVariant = variant;
	}
	return true;
}

/*
================
Q_MusicPlayer::SwitchVariant

The current track fades out over 2 s; the other variant's file fades in over 2 s from the same fraction.
================
*/
void Q_MusicPlayer::SwitchVariant( int32_t variant ) {
	// Time and length are read before the stop, since a voice that has ended can no longer supply
	// them.
	const float t = Q_Sound::GetStreamTime( s_music.currentVoice );
	const float l = Q_Sound::GetStreamLength( s_music.currentVoice );
	Q_Sound::StopStream( s_music.currentVoice, 2.0f );
	s_music.currentVariant = variant;
	const int32_t file = FileOf( s_music.currentTheme, variant );
	// Without a file the old track just fades out. Its end leaves the player idle, and Update then
	// goes on to the next entry in the new variant.
	if ( file < 0 ) {
		return;
	}
	const float l2 = Q_Sound::GetArchiveSoundLength( (uint32_t)file, s_music.archive );
	// Scales the position to the other file: 30 s into 120 s, with a new length of 100 s, starts
	// at 100 * 30 / 120 = 25 s. An unknown length starts at 0.
	StartTrack( 2.0f, l > 0.0f ? l2 * t / l : 0.0f );
}

void Q_MusicPlayer::Update() {
	ScopedMusicLock lock;
	if ( !s_music.initialised || !s_music.started ) {
		return;
	}
	// Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
	// ms.
	if ( s_music.pendingVariant >= 0 && win::GetTickCount() - s_music.pendingSince > s_music.pendingDelay ) {
		const int32_t v = s_music.pendingVariant;
		// Cleared before the switch so that the change is applied once.
		s_music.pendingVariant = -1;
		SwitchVariant( v );
	}
	if ( s_music.playlistCount != 0 && s_music.idle ) {
		s_music.position += s_music.step;
		if ( s_music.position >= (int32_t)s_music.playlistCount ) {
			s_music.position = 0;
			if ( s_music.shuffle ) {
				// Runs before the theme is read below, so the new round begins with the first
				// entry of the new order.
				Shuffle();
			}
		} else if ( s_music.position < 0 ) {
			s_music.position = (int32_t)s_music.playlistCount - 1;
		}
		s_music.currentTheme = s_music.playlist[s_music.position];
		StartTrack( s_music.trackFade, 0.0f );
	}
}

/*
================
Q_MusicPlayer::OnTrackFinished

The incoming voice ending clears it; the current one ending hands over to the incoming voice, or
leaves the player idle.
================
*/
void Q_MusicPlayer::OnTrackFinished( uint32_t voice, uintptr_t user ) {
	(void)user;
	ScopedMusicLock lock;
	// 0 also stands for an empty incomingVoice, so it would match the test below without naming a
	// voice.
	if ( voice == 0 ) {
		return;
	}
	if ( voice == s_music.incomingVoice ) {
		s_music.incomingVoice = 0;
	} else if ( voice == s_music.currentVoice ) {
		// After a crossfade the incoming voice takes over and the player stays busy. With nothing
		// incoming this stores 0, which is what makes it idle.
		s_music.currentVoice = s_music.incomingVoice;
		s_music.incomingVoice = 0;
		if ( s_music.currentVoice == 0 ) {
			s_music.stopping = false;
			s_music.idle = true;
		}
	}
}

void Q_MusicPlayer::SetVolume( float volume, float fade ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised || !s_music.started || s_music.idle ) {
		return;
	}
	s_music.musicVolume = Clamp01( volume );
	// Computed after musicVolume changes, as TrackVolume reads it. An idle player ignores the
	// call, while Start sets the volume of a new run.
	const float v = TrackVolume();
	Q_Sound::SetStreamVolume( s_music.currentVoice, v, fade );
	if ( s_music.incomingVoice != 0 ) {
		Q_Sound::SetStreamVolume( s_music.incomingVoice, v, fade );
	}
}

void Q_MusicPlayer::SetVariantVolume( uint32_t variant, float volume ) {
	if ( s_music.initialised && variant < s_music.variantCount ) {
		s_music.variantVolumes[variant] = Clamp01( volume );
	}
}

/*
================
Q_MusicPlayer::SetSystemVolume

Scales the track voices by the variant volume and the value; while muted only the saved value changes.
================
*/
void Q_MusicPlayer::SetSystemVolume( float volume, float fade ) {
	ScopedMusicLock lock;
	if ( !s_music.initialised ) {
		return;
	}
	const float v = Clamp01( volume );
	if ( s_music.currentVoice != 0 && !s_music.muted && ValidVariant( s_music.currentVariant ) ) {
		Q_Sound::SetStreamVolume( s_music.currentVoice,
								  Q_Sound::GetStreamBaseVolume( s_music.currentVoice ) *
									  s_music.variantVolumes[s_music.currentVariant] * v,
								  fade );
	}
	if ( s_music.incomingVoice != 0 ) {
		if ( s_music.muted ) {
			s_music.savedSystemVolume = v;
			return;
		}
		if ( !ValidVariant( s_music.pendingVariant ) ) {
			s_music.systemVolume = v;
			return;
		}
		Q_Sound::SetStreamVolume( s_music.incomingVoice,
								  Q_Sound::GetStreamBaseVolume( s_music.incomingVoice ) *
									  s_music.variantVolumes[s_music.pendingVariant] * v,
								  fade );
	}
	if ( s_music.muted ) {
		s_music.savedSystemVolume = v;
	} else {
		s_music.systemVolume = v;
	}
}

float Q_MusicPlayer::GetSystemVolume() {
	return s_music.systemVolume;
}

void Q_MusicPlayer::Mute( bool mute, float fade ) {
	if ( !s_music.initialised ) {
		return;
	}
	if ( mute && !s_music.muted ) {
		// The order matters. Saving comes first, and muted is set after the call: were it set
		// before, SetSystemVolume would write 0 over the saved level and leave the voices audible.
		s_music.savedSystemVolume = s_music.systemVolume;
		SetSystemVolume( 0.0f, fade );
		s_music.muted = true;
	} else if ( !mute && s_music.muted ) {
		// Cleared first so that the restored level reaches the voices rather than the saved value.
		s_music.muted = false;
		SetSystemVolume( s_music.savedSystemVolume, fade );
	}
}

void Q_MusicPlayer::ClearPlaylist() {
	if ( !s_music.initialised ) {
		return;
	}
	std::fill( s_music.playlist.begin(), s_music.playlist.end(), -1 );
	// The track now playing is left alone. Once it ends, Update launches nothing while the count
	// is 0.
	s_music.playlistCount = 0;
	s_music.position = -1;
}

bool Q_MusicPlayer::AddToPlaylist( int32_t theme ) {
	if ( !s_music.initialised || !ValidTheme( theme ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < s_music.playlistCount && s_music.playlist[i] != -1; i++ ) {
		if ( s_music.playlist[i] == theme ) {
			return false;
		}
	}
	// The array has themeCount slots. Valid themes without duplicates can fill it but not exceed
	// it, and this test keeps the write below in bounds.
	if ( s_music.playlistCount >= s_music.themeCount ) {
		return false;
	}
	s_music.playlist[s_music.playlistCount++] = theme;
	if ( s_music.position == -1 ) {
		s_music.position = 0;
	}
	return true;
}

void Q_MusicPlayer::SetShuffle( bool on ) {
	if ( !s_music.initialised ) {
		return;
	}
	s_music.shuffle = on;
	if ( on ) {
		Shuffle();
	}
}

/*
================
Q_MusicPlayer::Shuffle

A new order: each slot takes a scratch entry found by draws in [0, count) until one is unused.
================
*/
void Q_MusicPlayer::Shuffle() {
	if ( !s_music.initialised ) {
		return;
	}
	const uint32_t n = s_music.playlistCount;
	std::copy( s_music.playlist.begin(), s_music.playlist.begin() + n, s_music.scratch.begin() );
	Q_Random &random = Q_Sound::GetRandom();
	for ( uint32_t i = 0; i < n; i++ ) {
		uint32_t k = random.GetInt( n );
		// -1 marks an entry already taken, which works because AddToPlaylist admits no negative
		// theme. Each slot uses up exactly one entry, so an unused one remains for each draw: with
		// 3 entries, the last slot redraws until it hits the one left.
		while ( s_music.scratch[k] == -1 ) {
			k = random.GetInt( n );
		}
		s_music.playlist[i] = s_music.scratch[k];
		s_music.scratch[k] = -1;
	}
}

int32_t Q_MusicPlayer::GetCurrentTheme() {
	return s_music.currentTheme;
}
int32_t Q_MusicPlayer::GetCurrentVariant() {
	return s_music.currentVariant;
}
int32_t Q_MusicPlayer::GetPendingVariant() {
	return s_music.pendingVariant;
}
uint32_t Q_MusicPlayer::GetCurrentVoice() {
	return s_music.currentVoice;
}
uint32_t Q_MusicPlayer::GetIncomingVoice() {
	return s_music.incomingVoice;
}
uint32_t Q_MusicPlayer::GetPlaylistCount() {
	return s_music.playlistCount;
}
int32_t Q_MusicPlayer::GetPlaylistEntry( uint32_t i ) {
	// Beyond the count the answer is -1, the same value that fills unused slots.
	return i < s_music.playlistCount ? s_music.playlist[i] : -1;
}
int32_t Q_MusicPlayer::GetPlaylistPosition() {
	return s_music.position;
}
