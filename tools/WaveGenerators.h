#ifndef QZ_TOOLS_WAVEGENERATORS_H
#define QZ_TOOLS_WAVEGENERATORS_H

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	WaveGenerators: interleaved 16-bit test and sample sounds, the same on
	every run (noise comes from a seeded generator of its own).

	Named generators of the sample data:
	- "noise_burst": noise with a fast decay;
	- "metal_hit": inharmonic partials with a decay over a noise strike;
	- "ambience_loop": slow partials whose periods divide the length, so the
	  end joins the start without a click;
	- "tone_440": a plain 440 Hz tone;
	- "notice_chime": two rising chime notes;
	- "theme_a", "theme_b": one chord progression in two voicings.

===============================================================================
*/

// A sine tone on every channel.
std::vector<int16_t> GenerateTone( double frequency, double seconds, uint32_t rate, uint16_t channels, double amplitude );
// White noise under an exponential decay (decay 0: none), from the seed.
std::vector<int16_t> GenerateNoise( double seconds, uint32_t rate, uint16_t channels, double amplitude, double decay,
									uint32_t seed );
// A named generator; false for an unknown name.
bool				 GenerateNamed( const std::string &name, double seconds, uint32_t rate, uint16_t channels,
									std::vector<int16_t> &out );

#endif
