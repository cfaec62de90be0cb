#ifndef AUDIO_SUBTITLESINK_H
#define AUDIO_SUBTITLESINK_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	SubtitleSink

	Where the dialogue system's subtitles go: the in-game interface fills it
	with its two text overlays, the one drawn while the cinematic camera runs
	and the one drawn during normal play. A null entry shows nothing; the
	dialogue system answers as if the text had been shown.

===============================================================================
*/

struct SubtitleSink {
	// The text, how long it stays in milliseconds and its colour (0xAARRGGBB).
	void ( *addCinematicText )( const Q_String &text, uint32_t ms, uint32_t colour );
	void ( *addGameText )( const Q_String &text, uint32_t ms, uint32_t colour );
};

extern SubtitleSink g_SubtitleSink;

#endif
