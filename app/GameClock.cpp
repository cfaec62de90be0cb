/*
 * Advances game time in fixed steps and interpolates a render time between them from real time.
 * Start sets the real-time base, Step moves game time on and predicts when the next step is due,
 * and GetInterpolatedTime places a frame within that span. Both updates shift the old render time
 * into previousRenderTime, from which GetFrameDelta is taken. Saving keeps the game times only;
 * loading builds a new real-time base.
 */
#include "app/GameClock.h"

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_Timer.h"

GameClock g_GameClock;

static constexpr uint32_t kStepAverageWindow = 5;

// Float to integer toward zero, as the simulation's rounding mode gives; never out of range.
static uint32_t TruncateMilliseconds( float value ) {
	// Written as a negated comparison so that NaN gives 0 as well as zero and negative values.
	if ( !( value > 0.0f ) ) {
		return 0;
	}
	// As a float this limit rounds to 4294967296, so every value that passes on fits in 32 bits.
	if ( value >= 4294967295.0f ) {
		return 0xFFFFFFFFu;
	}
	return static_cast<uint32_t>( static_cast<int64_t>( value ) );
}

/*
================
GameClock::GameClock
================
*/
GameClock::GameClock() : timeSource( nullptr ) {
	// Clear leaves the average alone, so the constructor resets it here.
	stepDuration.Reset();
	Clear();
}

/*
================
GameClock::Clear
================
*/
void GameClock::Clear() {
	stepStart = 0;
	stepEnd = 0;
	stepLength = 0;
	gameTime = 0;
	renderTime = 0;
	previousRenderTime = 0;
	paused = false;
}

/*
================
GameClock::Start
================
*/
void GameClock::Start( uint32_t now, int32_t newStepLength, bool keepTime ) {
	// With keepTime the newStepLength argument is ignored: the step length, game time, render time
	// and pause flag all stay, and only the real-time base moves to now.
	if ( !keepTime ) {
		Clear();
		stepLength = newStepLength;
		gameTime = 0;
		renderTime = 0;
	}
	stepStart = now;
	stepEnd = now + static_cast<uint32_t>( stepLength );
	stepDuration.SetWindow( kStepAverageWindow );
}

/*
================
GameClock::Step

The next step's end is predicted from the average real duration of recent steps.
================
*/
void GameClock::Step( uint32_t now ) {
	if ( paused ) {
		return;
	}
	gameTime += static_cast<uint32_t>( stepLength );
	const uint32_t duration = Q_Timer::DifferenceMilliseconds( stepStart, now );
	stepDuration.AddSample( static_cast<float>( duration ) );
	stepStart = now;
	// If the recent steps took 90 and 110 ms, the average is 100 and the next step is expected at
	// now + 100, whatever the game length of a step is.
	stepEnd = now + TruncateMilliseconds( stepDuration.GetAverage() );
	// Render time jumps to the new step's start. If the last frame drew 660 and game time becomes
	// 700, the frame delta is 40.
	previousRenderTime = renderTime;
	renderTime = gameTime;
}

/*
================
GameClock::SetStepLength
================
*/
void GameClock::SetStepLength( int32_t milliseconds ) {
	// GetInterpolatedTime scales by this value too, so frames drawn before the next Step already
	// use it.
	stepLength = milliseconds;
}

/*
================
GameClock::GetStepLength
================
*/
int32_t GameClock::GetStepLength() const {
	return stepLength;
}

/*
================
GameClock::GetInterpolatedTime

A frame later than predicted renders the end of the step; a frame before the
step start renders its start, so render time stays within the step.
================
*/
uint32_t GameClock::GetInterpolatedTime( uint32_t now ) {
	// Shifted before the early return, so that a paused clock reports a frame delta of 0.
	previousRenderTime = renderTime;
	// Equal ends would make the span below zero and the division invalid; the last render time is
	// kept instead.
	if ( paused || stepStart >= stepEnd ) {
		return renderTime;
	}
	if ( now > stepEnd ) {
		// The overdue time enters the average, so the next Step predicts from it as well; stepEnd
		// itself stays as it was.
		stepDuration.AddSample( static_cast<float>( Q_Timer::DifferenceMilliseconds( stepStart, now ) ) );
		renderTime = gameTime + static_cast<uint32_t>( stepLength );
		return renderTime;
	}
	// Signed 64-bit differences let a time before stepStart come out negative, to be clamped
	// below, rather than wrap to a huge value.
	const int64_t done = static_cast<int64_t>( now ) - static_cast<int64_t>( stepStart );
	const int64_t span = static_cast<int64_t>( stepEnd ) - static_cast<int64_t>( stepStart );
	float		  fraction = static_cast<float>( static_cast<long double>( done ) / static_cast<long double>( span ) );
	if ( fraction < 0.0f ) {
		fraction = 0.0f;
	}
	// With game time 600, step length 100 and a step from 2000 to 2100, a frame at 2025 has
	// fraction 0.25 and renders 625.
	renderTime = gameTime + TruncateMilliseconds( static_cast<float>( stepLength ) * fraction );
	return renderTime;
}

/*
================
GameClock::GetGameTime
================
*/
uint32_t GameClock::GetGameTime() const {
	return gameTime;
}

/*
================
GameClock::GetRenderTime
================
*/
uint32_t GameClock::GetRenderTime() const {
	return renderTime;
}

/*
================
GameClock::GetFrameDelta
================
*/
int32_t GameClock::GetFrameDelta() const {
	// The unsigned subtraction is read as signed, so a render time that moved back gives a
	// negative delta.
	return static_cast<int32_t>( renderTime - previousRenderTime );
}

/*
================
GameClock::Pause
================
*/
void GameClock::Pause() {
	paused = true;
}

/*
================
GameClock::Resume
================
*/
void GameClock::Resume() {
	paused = false;
}

/*
================
GameClock::IsPaused
================
*/
bool GameClock::IsPaused() const {
	return paused;
}

/*
================
GameClock::GetTimeSince
================
*/
uint32_t GameClock::GetTimeSince( uint32_t t ) const {
	return TimeDifference( t, gameTime );
}

/*
================
GameClock::TimeDifference

Counted through 0xFFFFFFFF when b < a: one less than the modular difference.
================
*/
uint32_t GameClock::TimeDifference( uint32_t a, uint32_t b ) {
	if ( b >= a ) {
		return b - a;
	}
	// For a = 0xFFFFFFFE and b = 3 this gives 1 + 3 = 4.
	return 0xFFFFFFFFu - a + b;
}

/*
================
GameClock::SetTimeSource
================
*/
void GameClock::SetTimeSource( RealTimeSource *source ) {
	// Only the pointer is kept, so the source has to live as long as the clock may read from it.
	timeSource = source;
}

/*
================
GameClock::GetTimeSource
================
*/
RealTimeSource &GameClock::GetTimeSource() const {
	return timeSource != nullptr ? *timeSource : GetGameTimerSource();
}

/*
================
GameClock::GetRealTime
================
*/
uint32_t GameClock::GetRealTime() const {
	return GetTimeSource().GetMilliseconds();
}

/*
================
GameClock::SaveState / LoadState
================
*/
bool GameClock::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	// LoadState reads the fields in this same order and widths. The step's real start and end are
	// left out, as they mean nothing to a later run's timer.
	out.WriteS32( stepLength );
	out.WriteU32( gameTime );
	out.WriteU32( renderTime );
	out.WriteU32( previousRenderTime );
	out.WriteU8( paused ? 1 : 0 );
	return out.Flush();
}

bool GameClock::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 length = 0;
	uint32_t	 game = 0, render = 0, previous = 0;
	uint8_t		 pause = 0;
	in.ReadS32( length );
	in.ReadU32( game );
	in.ReadU32( render );
	in.ReadU32( previous );
	if ( GetSavedClassVersion( SAVED_GAME_CLOCK ) < 2 ) {
		// Two 32-bit words precede the pause flag in older saves; without the skip the flag would
		// be read from the first of them.
		in.Skip( 8 );
	}
	in.ReadU8( pause );
	// Everything is read into locals and checked before any member is set, so a failed load leaves
	// the clock unchanged. The step length must be 1 to 60000 ms and the flag 0 or 1.
	if ( !in.IsOk() || length <= 0 || length > 60000 || pause > 1 ) {
		return false;
	}
	stepLength = length;
	gameTime = game;
	renderTime = render;
	previousRenderTime = previous;
	paused = pause != 0;
	const uint32_t now = GetRealTime();
	stepStart = now - 100u;
	stepEnd = now;
	stepDuration.Reset();
	stepDuration.SetWindow( kStepAverageWindow );
	stepDuration.AddSample( 100.0f );
	return true;
}
