#ifndef EFFECTS_ENGINE_Q_UVANIMATOR_H
#define EFFECTS_ENGINE_Q_UVANIMATOR_H

#include <cstdint>

#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"

/*
===============================================================================

	Q_UVAnimator

	Plays a Q_UVAnimation: the playback clock, the current frame or scroll
	offset, the choices rolled when an animation is bound (frame time, start
	frame, corner rotation, mirror, scroll speeds) and the four texture
	coordinates its owner puts on a quad or triangle. The animation is a
	record bound directly, else the record behind a cache handle; the
	animator holds no cache reference of its own. Its random choices come
	from one generator of all animators (seeded 12345), apart from the
	effects' generator and its switch. Times are u32 milliseconds of the
	owner's clock. Presentation only.

===============================================================================
*/

class Q_UVAnimator {
public:
	Q_UVAnimator() { Clear(); }
	~Q_UVAnimator() {}

	// No animation, every value back to its start.
	void Clear();
	// Clear, then the cached animation bound; false (and unbound) without a handle.
	bool SetAnimation( HQUVANIMATION handle );
	// Clear, then the record bound; false without a record.
	bool SetAnimationRecord( const Q_UVAnimation *record );
	// Playing from time on; nothing when already playing.
	void Start( uint32_t time );
	void Stop() { playing = 0; }
	// Advances to now: the scroll window, or the frame by the playback mode.
	void Update( uint32_t now );
	// The owner's frame (clamped to the last): the given and the current frame, coordinates recomputed.
	void SetFrame( uint32_t frame );
	// The current frame only (clamped to the last), coordinates recomputed: one cell of an atlas.
	void SetCell( uint32_t cell );
	// The start frame and position again by the start-frame mode; coordinates not recomputed.
	void RewindToStartFrame();
	// A once-forward animation past its last frame, or a once-backward one at position 0 or less.
	bool IsFinished() const;
	void RefreshTexCoords();

	const Q_UVPair		*GetTexCoords() const { return coords; }
	void				 SetTexCoords( const Q_UVPair pairs[4] );
	void				 SetTexCoord( uint32_t corner, const Q_UVPair &pair );
	const Q_UVAnimation *GetAnimation() const { return record != nullptr ? record : Q_UVAnimation::Get( handle ); }
	HQUVANIMATION		 GetHandle() const { return handle; }
	HQTEXTURE			 GetTexture() const;
	bool				 IsAlphaBlended() const;
	uint32_t			 GetFrameCount() const;

	bool	 IsPlaying() const { return playing != 0; }
	uint32_t GetCurrentFrame() const { return currentFrame; }
	int32_t	 GetPosition() const { return position; }
	uint32_t GetFrameTime() const { return frameTime; }
	bool	 IsBackward() const { return backward != 0; }
	int32_t	 GetCornerRotation() const { return cornerRotation; }
	int32_t	 GetMirror() const { return mirror; }
	float	 GetScrollSpeedU() const { return scrollSpeedU; }
	float	 GetScrollSpeedV() const { return scrollSpeedV; }
	float	 GetScrollOffsetU() const { return scrollOffsetU; }
	float	 GetScrollOffsetV() const { return scrollOffsetV; }

	// The animators' shared generator, seeded again (start-up does it with 12345).
	static void SeedRandom( uint32_t seed );

private:
	void Bind( const Q_UVAnimation &animation );

	HQUVANIMATION		 handle;
	const Q_UVAnimation *record;
	uint8_t				 playing;
	uint32_t			 lastTime;
	int32_t				 position;
	uint32_t			 frameTime;
	uint32_t			 currentFrame;
	uint32_t			 givenFrame;
	uint8_t				 backward;
	float				 scrollSpeedU, scrollSpeedV;
	float				 scrollOffsetU, scrollOffsetV;
	int32_t				 cornerRotation;
	int32_t				 mirror;
	Q_UVPair			 coords[4];
};

/*
===============================================================================

	Q_TextureAnimator

	Plays a cached Q_TextureAnimation with the frame modes of Q_UVAnimator
	(once, loop, ping-pong, once and loop backward); the owner holds the
	cache reference.

===============================================================================
*/

class Q_TextureAnimator {
public:
	Q_TextureAnimator() { Reset(); }

	void	  Reset();
	// Reset, then the animation from frame 0 (backward modes from one frame time); false without a handle.
	bool	  SetAnimation( HQTEXTUREANIMATION handle );
	void	  Start( uint32_t time );
	// Advances to now; true when the current frame changed.
	bool	  Update( uint32_t now );
	// The current frame's texture; null without animation.
	HQTEXTURE GetTexture() const;

	HQTEXTUREANIMATION GetHandle() const { return handle; }
	bool			   IsPlaying() const { return playing != 0; }
	uint32_t		   GetCurrentFrame() const { return currentFrame; }
	int32_t			   GetPosition() const { return position; }
	bool			   IsBackward() const { return backward != 0; }

private:
	HQTEXTUREANIMATION handle;
	uint8_t			   playing;
	uint32_t		   lastTime;
	int32_t			   position;
	uint32_t		   frameTime;
	uint32_t		   currentFrame;
	uint8_t			   backward;
};

#endif
