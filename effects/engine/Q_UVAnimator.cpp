/*
 * Moves two kinds of animation along a millisecond clock. Binding clears the animator, rolls its
 * random choices where the animation has them, and leaves it stopped; Start then notes the time,
 * and Update turns the time since the last one into movement. Frame animations of both classes go
 * through StepFrames, which derives the frame from a position in milliseconds, while scrolling
 * ones move an offset that WrapOffset keeps in range. The texture coordinates themselves are
 * worked out by the animation record.
 */
#include "effects/engine/Q_UVAnimator.h"

#include <cmath>
#include <cstdint>

#include "base/Q_Random.h"

namespace {

Q_Random s_random; // the animators' own generator, seeded 12345

int32_t Clamp32( int64_t v ) {
	return v > INT32_MAX ? INT32_MAX : ( v < INT32_MIN ? INT32_MIN : static_cast<int32_t>( v ) );
}

// a x b without overflow: products past the signed 64-bit range stand at its top.
int64_t Product( uint32_t a, uint32_t b ) {
	const uint64_t p = static_cast<uint64_t>( a ) * b;
	return p > static_cast<uint64_t>( INT64_MAX ) ? INT64_MAX : static_cast<int64_t>( p );
}

// An empty animation answers 0; a plain count - 1 would wrap to 4294967295 and let any frame
// through the clamps.
uint32_t LastFrame( uint32_t count ) {
	return count > 0 ? count - 1 : 0u;
}

/*
================
StepFrames

One frame step of both players: the position moves by elapsed (back while backward), the playback mode
turns or wraps it, then it is clamped to [0, total] and gives the frame. A once-only animation already on
its end frame keeps it (its position clamped all the same, so that it cannot run away). Returns the frame.
================
*/
uint32_t StepFrames( uint32_t mode, uint32_t count, uint32_t frameTime, uint32_t elapsed, uint32_t current, int32_t &position,
					 uint8_t &backward ) {
	// Callers must rule out a frame time of 0 and fewer than two frames: total and frameTime are
	// both divisors below.
	const int64_t total = Product( count, frameTime );
	int64_t		  pos = static_cast<int64_t>( position ) + ( backward != 0 ? -static_cast<int64_t>( elapsed ) : elapsed );
	bool		  ended = false;
	switch ( mode ) {
		case Q_UVAnimation::PLAY_ONCE:
			// Tests the frame shown before this step, so the step that reaches the last frame
			// still returns it by division. Later steps hold it while position runs on to total,
			// which IsFinished waits for.
			ended = current == count - 1;
			break;
		case Q_UVAnimation::PLAY_LOOP:
			if ( pos >= total ) {
				pos %= total;
			}
			break;
		case Q_UVAnimation::PLAY_PING_PONG:
			if ( pos >= total ) {
				backward = 1;
				// Turning gives up one frame time so that the end frame is not shown twice: with 4
				// frames of 100 ms, 430 becomes 400 - 30 - 100 = 270, frame 2. At the other end
				// -30 becomes 130, frame 1.
				pos = total - pos % total - frameTime;
			} else if ( pos <= 0 ) {
				backward = 0;
				pos = static_cast<int64_t>( frameTime ) - pos;
			}
			break;
		case Q_UVAnimation::PLAY_ONCE_BACKWARD:
			ended = current == 0;
			break;
		case Q_UVAnimation::PLAY_LOOP_BACKWARD:
			if ( pos <= 0 ) {
				// Lands above 0 and at most at total: with a total of 400, -30 becomes 370, while
				// 0 and -400 both become 400, which the clamp on return turns into the last frame.
				pos += total * ( -pos / total + 1 );
			}
			break;
		default:
			break;
	}
	pos = pos < 0 ? 0 : ( pos > total ? total : pos );
	position = Clamp32( pos );
	if ( ended ) {
		return current;
	}
	const int64_t frame = pos / frameTime;
	return frame > LastFrame( count ) ? LastFrame( count ) : static_cast<uint32_t>( frame );
}

/*
================
WrapOffset

An offset below minus its limit grows by whole periods until it is 0 or more; one above the period
shrinks by whole periods until it is at most the period. A non-finite offset starts again at 0.
================
*/
void WrapOffset( float &offset, float period, float limit ) {
	// Infinity could turn into NaN in the arithmetic below, and NaN fails both comparisons, so it
	// would stay for good.
	if ( !std::isfinite( offset ) ) {
		offset = 0.0f;
		return;
	}
	// With period 1, -1.3 grows by 2 to 0.7; an offset between -limit and 0 is left negative.
	if ( offset < -limit ) {
		offset += period * std::ceil( -offset / period );
	} else if ( offset > period ) {
		offset -= period * ( std::ceil( offset / period ) - 1.0f );
	}
}

} // namespace

void Q_UVAnimator::SeedRandom( uint32_t seed ) {
	s_random.Seed( seed );
}

/*
================
Q_UVAnimator::Clear
================
*/
void Q_UVAnimator::Clear() {
	handle = nullptr;
	record = nullptr;
	playing = 0;
	lastTime = 0xFFFFFFFFu;
	position = -1;
	frameTime = 0;
	currentFrame = 0;
	givenFrame = 0;
	backward = 0;
	scrollSpeedU = scrollSpeedV = 0.0f;
	scrollOffsetU = scrollOffsetV = 0.0f;
	cornerRotation = 0;
	mirror = 0;
	for ( Q_UVPair &c : coords ) {
		c = { 0.0f, 0.0f };
	}
}

bool Q_UVAnimator::SetAnimation( HQUVANIMATION h ) {
	Clear();
	const Q_UVAnimation *animation = Q_UVAnimation::Get( h );
	if ( animation == nullptr ) {
		return false;
	}
	// Only the handle is kept; GetAnimation looks the record up again at each use, so no pointer
	// into the cache is stored.
	handle = h;
	Bind( *animation );
	return true;
}

bool Q_UVAnimator::SetAnimationRecord( const Q_UVAnimation *r ) {
	Clear();
	if ( r == nullptr ) {
		return false;
	}
	// The pointer is kept, not a copy, so the record must outlive the binding.
	record = r;
	Bind( *r );
	return true;
}

/*
================
Q_UVAnimator::Bind

Rolls the frame time, the start frame, the corner rotation and mirror, and for a scrolling animation its
speeds; then the coordinates.
================
*/
void Q_UVAnimator::Bind( const Q_UVAnimation &a ) {
	backward = 0;
	// All animators share one generator, so adding, dropping or reordering a draw in this method
	// changes what later draws yield everywhere.
	frameTime = a.frameTime + ( a.frameTimeRange != 0 ? s_random.GetInt( a.frameTimeRange ) : 0u );
	switch ( a.startFrameMode ) {
		case Q_UVAnimation::START_RANDOM:
			currentFrame = s_random.GetInt( a.frameCount );
			break;
		case Q_UVAnimation::START_GIVEN:
			// Clear has just zeroed givenFrame, so binding starts at frame 0; a frame set by
			// SetFrame comes in through RewindToStartFrame.
			currentFrame = givenFrame;
			break;
		case Q_UVAnimation::START_LAST:
			currentFrame = LastFrame( a.frameCount );
			break;
		default:
			currentFrame = 0;
			break;
	}
	position = Clamp32( Product( currentFrame, frameTime ) );
	const uint32_t randomise = a.cornerRandomisation;
	cornerRotation = ( randomise == 1 || randomise == 3 ) ? static_cast<int32_t>( s_random.GetInt( 4 ) ) : static_cast<int32_t>( a.cornerRotation );
	mirror = ( randomise == 2 || randomise == 3 ) ? static_cast<int32_t>( s_random.GetInt( 4 ) ) : static_cast<int32_t>( a.mirror );
	if ( a.playbackMode == Q_UVAnimation::PLAY_ONCE_BACKWARD || a.playbackMode == Q_UVAnimation::PLAY_LOOP_BACKWARD ) {
		backward = 1;
		// Backward play counts down from the far edge of the start frame: frame 3 at 100 ms starts
		// at 400 and stays until position drops below 300.
		position = Clamp32( static_cast<int64_t>( position ) + frameTime );
	}
	if ( !a.IsScrolling() ) {
		a.GetFrameTexCoords( currentFrame, coords, cornerRotation, mirror );
		return;
	}
	scrollOffsetU = a.originU;
	scrollOffsetV = a.originV;
	scrollSpeedU = a.scrollU;
	scrollSpeedV = a.scrollV;
	if ( a.scrollRangeU != 0.0f ) {
		// The range is the full width around the base speed: 0.4 asks for a change between -0.2
		// and 0.2.
		scrollSpeedU += s_random.GetFloatInRange( -a.scrollRangeU * 0.5f, a.scrollRangeU * 0.5f );
	}
	if ( a.scrollRangeV != 0.0f ) {
		scrollSpeedV += s_random.GetFloatInRange( -a.scrollRangeV * 0.5f, a.scrollRangeV * 0.5f );
	}
	// Scrolling uses no frame clock, so the frame values chosen above are dropped, though any
	// draws for them have already advanced the generator.
	frameTime = 0;
	position = 0;
	currentFrame = 0;
	backward = 0;
	a.GetScrollTexCoords( coords, cornerRotation, mirror, scrollOffsetU, scrollOffsetV );
}

void Q_UVAnimator::Start( uint32_t time ) {
	if ( playing == 0 ) {
		// After Stop only the clock reference is renewed: play goes on from the old position, and
		// the pause does not count as elapsed time.
		lastTime = time;
		playing = 1;
	}
}

/*
================
Q_UVAnimator::Update
================
*/
void Q_UVAnimator::Update( uint32_t now ) {
	const Q_UVAnimation *a = GetAnimation();
	if ( playing == 0 || a == nullptr || now == lastTime ) {
		return;
	}
	// Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
	const uint32_t elapsed = now - lastTime;
	lastTime = now;
	if ( a->IsScrolling() ) {
		if ( scrollSpeedU == 0.0f && scrollSpeedV == 0.0f ) {
			return;
		}
		scrollOffsetU += scrollSpeedU * static_cast<float>( elapsed ) * 0.001f;
		scrollOffsetV += scrollSpeedV * static_cast<float>( elapsed ) * 0.001f;
		// Modes above 3 count as 0. The period is 2 for U in modes 1 and 3, and for V in modes 2
		// and 3. In mode 0 an offset wraps once it is more than one cell below 0, in the others
		// after a whole period.
		const uint32_t mode = a->addressMode <= 3 ? a->addressMode : 0u;
		const float	   periodU = ( mode == 1 || mode == 3 ) ? 2.0f : 1.0f;
		const float	   periodV = ( mode == 2 || mode == 3 ) ? 2.0f : 1.0f;
		WrapOffset( scrollOffsetU, periodU, mode == 0 ? a->cellWidth : periodU );
		WrapOffset( scrollOffsetV, periodV, mode == 0 ? a->cellHeight : periodV );
		a->GetScrollTexCoords( coords, cornerRotation, mirror, scrollOffsetU, scrollOffsetV );
		return;
	}
	if ( a->frameCount < 2 || frameTime == 0 ) {
		return;
	}
	const uint32_t frame = StepFrames( a->playbackMode, a->frameCount, frameTime, elapsed, currentFrame, position, backward );
	if ( frame != currentFrame ) {
		currentFrame = frame;
		a->GetFrameTexCoords( currentFrame, coords, cornerRotation, mirror );
	}
}

void Q_UVAnimator::SetFrame( uint32_t frame ) {
	const Q_UVAnimation *a = GetAnimation();
	if ( a == nullptr ) {
		return;
	}
	// The position stays where it was; under START_GIVEN, RewindToStartFrame moves it to this
	// frame.
	givenFrame = currentFrame = frame < LastFrame( a->frameCount ) ? frame : LastFrame( a->frameCount );
	RefreshTexCoords();
}

void Q_UVAnimator::SetCell( uint32_t cell ) {
	const Q_UVAnimation *a = GetAnimation();
	if ( a == nullptr ) {
		return;
	}
	currentFrame = cell < LastFrame( a->frameCount ) ? cell : LastFrame( a->frameCount );
	// Unlike SetFrame, this leaves givenFrame alone and takes frame coordinates even for a
	// scrolling animation.
	a->GetFrameTexCoords( currentFrame, coords, cornerRotation, mirror );
}

void Q_UVAnimator::RewindToStartFrame() {
	const Q_UVAnimation *a = GetAnimation();
	if ( a == nullptr ) {
		return;
	}
	switch ( a->startFrameMode ) {
		case Q_UVAnimation::START_RANDOM:
			currentFrame = s_random.GetInt( a->frameCount );
			break;
		case Q_UVAnimation::START_GIVEN:
			currentFrame = givenFrame;
			break;
		case Q_UVAnimation::START_LAST:
			currentFrame = LastFrame( a->frameCount );
			break;
		default:
			currentFrame = 0;
			position = 0;
			return;
	}
	position = Clamp32( Product( currentFrame, frameTime ) );
}

bool Q_UVAnimator::IsFinished() const {
	const Q_UVAnimation *a = GetAnimation();
	if ( a == nullptr ) {
		return false;
	}
	if ( a->playbackMode == Q_UVAnimation::PLAY_ONCE ) {
		// The last frame gets its full time: 4 frames of 100 ms finish at 400, not at 300 when
		// frame 3 appears.
		return static_cast<int64_t>( position ) >= Product( a->frameCount, frameTime );
	}
	return a->playbackMode == Q_UVAnimation::PLAY_ONCE_BACKWARD && position <= 0;
}

void Q_UVAnimator::RefreshTexCoords() {
	const Q_UVAnimation *a = GetAnimation();
	if ( a == nullptr ) {
		return;
	}
	if ( a->IsScrolling() ) {
		a->GetScrollTexCoords( coords, cornerRotation, mirror, scrollOffsetU, scrollOffsetV );
	} else {
		a->GetFrameTexCoords( currentFrame, coords, cornerRotation, mirror );
	}
}

void Q_UVAnimator::SetTexCoords( const Q_UVPair pairs[4] ) {
	for ( int i = 0; i < 4; i++ ) {
		coords[i] = pairs[i];
	}
}

void Q_UVAnimator::SetTexCoord( uint32_t corner, const Q_UVPair &pair ) {
	if ( corner < 4 ) {
		coords[corner] = pair;
	}
}

HQTEXTURE Q_UVAnimator::GetTexture() const {
	const Q_UVAnimation *a = GetAnimation();
	return a != nullptr ? a->texture : nullptr;
}

bool Q_UVAnimator::IsAlphaBlended() const {
	const Q_UVAnimation *a = GetAnimation();
	return a != nullptr && a->alphaBlended != 0;
}

uint32_t Q_UVAnimator::GetFrameCount() const {
	const Q_UVAnimation *a = GetAnimation();
	return a != nullptr ? a->frameCount : 0u;
}

/*
================
Q_TextureAnimator
================
*/
void Q_TextureAnimator::Reset() {
	handle = nullptr;
	playing = 0;
	lastTime = 0xFFFFFFFFu;
	position = -1;
	frameTime = 0;
	currentFrame = 0;
	backward = 0;
}

bool Q_TextureAnimator::SetAnimation( HQTEXTUREANIMATION h ) {
	Reset();
	const Q_TextureAnimation *a = Q_TextureAnimation::Get( h );
	if ( a == nullptr ) {
		return false;
	}
	handle = h;
	frameTime = a->frameTime;
	currentFrame = 0;
	position = 0;
	if ( a->playbackMode == Q_UVAnimation::PLAY_ONCE_BACKWARD || a->playbackMode == Q_UVAnimation::PLAY_LOOP_BACKWARD ) {
		backward = 1;
		// A backward loop shows frame 0 for one frame time, then wraps to the last: with 4 frames
		// of 100 ms, a step of 130 takes position from 100 to -30, then to 370, frame 3.
		position = Clamp32( frameTime );
	}
	return true;
}

void Q_TextureAnimator::Start( uint32_t time ) {
	if ( playing == 0 ) {
		lastTime = time;
		playing = 1;
	}
}

bool Q_TextureAnimator::Update( uint32_t now ) {
	const Q_TextureAnimation *a = Q_TextureAnimation::Get( handle );
	if ( playing == 0 || a == nullptr || now == lastTime ) {
		return false;
	}
	const uint32_t elapsed = now - lastTime;
	lastTime = now;
	if ( a->frameCount < 2 || frameTime == 0 ) {
		return false;
	}
	const uint32_t frame = StepFrames( a->playbackMode, a->frameCount, frameTime, elapsed, currentFrame, position, backward );
	if ( frame == currentFrame ) {
		return false;
	}
	currentFrame = frame;
	return true;
}

HQTEXTURE Q_TextureAnimator::GetTexture() const {
	const Q_TextureAnimation *a = Q_TextureAnimation::Get( handle );
	return a != nullptr ? a->GetFrameTexture( currentFrame ) : nullptr;
}
