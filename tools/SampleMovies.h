#pragma once

#include <string>

class ArchiveWriter;

/*
===============================================================================

    SampleMovies: the movies archive's entries, the front end's movie screens.

    Entry 0 ("Intro.webm") is 512 x 256, 2 s at 25 fps with a 440 Hz tone;
    entry 1 ("Title.webm") is 640 x 480, 25 frames at 30000 / 1001 fps,
    silent. Both are written by bink::WriteTestMovie and stored unpacked, so
    an entry's offset is the movie's first byte.

===============================================================================
*/

struct SampleMovie {
	const char *name;
	unsigned	width, height, rate, divisor, frames, toneHz;
};
inline constexpr SampleMovie SAMPLE_MOVIES[2] = {
	{ "Intro.webm", 512, 256, 25, 1, 50, 440 },
	{ "Title.webm", 640, 480, 30000, 1001, 25, 0 },
};

// Adds the movies when `kind` is "Movies"; each is written to a file of `scratchFolder` first, then removed.
bool AddSampleMovies( const std::string &kind, const std::string &scratchFolder, ArchiveWriter &writer, std::string &error );
