#ifndef PLATFORM_MOVIE_BINK_H
#define PLATFORM_MOVIE_BINK_H

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace ds {
class IDirectSound8;
}

/*
===============================================================================

	Movie playback

	A movie opens from a file handle at its current position (offsets count
	from there); whatever container holds a video stream that the decoders
	read plays. The record's fields are the values the caller reads; the
	rest is private to the layer.

	Frame n (from 1) is due (n - 1) x divisor x 1000 / rate ms after the
	open: on the movie's sound play cursor while its sound plays, else on
	the tick clock. With a sound system set, a movie with sound plays it
	through a looping secondary buffer of the sound device (44.1 kHz stereo
	16-bit, 1 s), kept up to 0.5 s ahead of its play cursor at every wait
	and every frame; without one the movie is silent.

	Copy types name destination layouts: 3 X8R8G8B8, 1 R8G8B8, 10 R5G6B5,
	9 X1R5G5B5, 5 A8R8G8B8, 7 A4R4G4B4, 8 A1R5G5B5 (all little-endian as
	the texture formats of the same names). Without an alpha plane (or
	without the alpha open flag) alpha is 255.

	Main thread only.

===============================================================================
*/

namespace bink {

inline constexpr uint32_t BINKFILEHANDLE = 0x800000; // the open's argument is a file handle
inline constexpr uint32_t BINKALPHA = 0x100000;		 // decode the alpha plane

inline constexpr int32_t BINKSURFACE24 = 1;
inline constexpr int32_t BINKSURFACE32 = 3;
inline constexpr int32_t BINKSURFACE32A = 5;
inline constexpr int32_t BINKSURFACE4444 = 7;
inline constexpr int32_t BINKSURFACE5551 = 8;
inline constexpr int32_t BINKSURFACE555 = 9;
inline constexpr int32_t BINKSURFACE565 = 10;

// Largest width or height a movie may have.
inline constexpr uint32_t MAX_MOVIE_SIDE = 4096;

struct MovieState;

// The movie record.
struct BINK {
	uint32_t	Width;
	uint32_t	Height;
	uint32_t	Frames;		  // frame count
	uint32_t	FrameNum;	  // current frame, from 1
	uint32_t	FrameRate;	  // frames per FrameRateDiv seconds
	uint32_t	FrameRateDiv; // divisor of the rate
	uint32_t	OpenFlags;
	MovieState *state;
};
typedef BINK *HBINK;

// A sound system's opener: takes the parameter handed to BinkSetSoundSystem, true when it accepts it.
typedef int32_t ( *BINKSNDSYSOPEN )( void *param );

// The sound device's opener: the parameter is an ds::IDirectSound8 (null: movies play silently).
int32_t BinkOpenDirectSound( void *param );
// Sets the sound system for the movies opened from now on; non-zero when the opener accepts it.
int32_t BinkSetSoundSystem( BINKSNDSYSOPEN open, void *param );

// Opens a movie; `file` is a win::HANDLE when flags hold BINKFILEHANDLE (nothing else is served). Null for
// unreadable, truncated or unplayable data; the handle stays the caller's.
HBINK	BinkOpen( const void *file, uint32_t flags );
// Non-zero while it is too early for the current frame; keeps the sound fed.
int32_t BinkWait( HBINK movie );
// Decodes the current frame: 0 when it is ready, non-zero when decoding failed (the movie cannot go on).
int32_t BinkDoFrame( HBINK movie );
// Copies the decoded frame into the destination at (x, y), clipped to pitch and height; 0 when copied.
int32_t BinkCopyToBuffer( HBINK movie, void *destination, int32_t pitch, uint32_t destinationHeight, uint32_t x,
						  uint32_t y, int32_t copyType );
// Moves to the next frame (past the last it stays).
void	BinkNextFrame( HBINK movie );
// Stops the movie's sound and frees the movie (null: nothing).
void	BinkClose( HBINK movie );

// Developer and test entries ------------------------------------------------

// The sound device BinkOpenDirectSound accepted, or null.
ds::IDirectSound8 *GetSoundSystem();

// Writes a WebM movie (VP8 video, Vorbis sound at 44.1 kHz stereo) of `frames` frames of DrawTestFrame at
// rate / divisor frames per second; toneHz 0 leaves it silent. False when a side is not even or above
// MAX_MOVIE_SIDE, or when encoding or writing fails.
bool WriteTestMovie( const char *hostPath, uint32_t width, uint32_t height, uint32_t rate, uint32_t divisor,
					 uint32_t frames, uint32_t toneHz );

// The test picture of frame n (from 1), 24-bit R, G, B per pixel, rows top down: eight vertical colour
// bars (TEST_BAR_COLOURS, left to right), a grey square moving along the middle, and the frame number in
// a row of 16 black (0) or white (1) 8 x 8 blocks, most significant bit first, at (8, 8).
void					  DrawTestFrame( uint8_t *rgb, uint32_t width, uint32_t height, uint32_t frame );
inline constexpr uint32_t TEST_BLOCK_X = 8;
inline constexpr uint32_t TEST_BLOCK_Y = 8;
inline constexpr uint32_t TEST_BLOCK_SIZE = 8;
inline constexpr uint32_t TEST_BLOCK_COUNT = 16;
inline constexpr uint8_t  TEST_BAR_COLOURS[8][3] = {
	 { 255, 255, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 0, 255, 0 }, { 255, 0, 255 }, { 255, 0, 0 }, { 0, 0, 255 }, { 0, 0, 0 }
};

} // namespace bink

#endif
