/*
 * Synthesizes interleaved 16-bit sound from formulas. GenerateTone and GenerateNoise take their
 * parameters directly, while GenerateNamed looks up a sample function by name and hands it to
 * Render, which calls it once per frame and channel. The sample functions compute a value from the
 * time in seconds, and ToSample turns it into an integer. Noise is the only state carried from one
 * sample to the next, and since it starts from a given seed, the order of the calls decides the
 * output.
 */
#include "tools/WaveGenerators.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TWO_PI = 6.283185307179586;

int16_t ToSample( double v ) {
	// Mixed partials can go past full scale, and the clamp keeps them from overflowing the cast.
	// 1.0 becomes 32767 and -1.0 becomes -32767, so -32768 is never produced.
	return (int16_t)std::lround( std::clamp( v, -1.0, 1.0 ) * 32767.0 );
}

// A small linear congruential generator: the same noise everywhere.
struct Noise {
	uint32_t state;
	double	 Next() {
		  // The multiplication relies on unsigned 32-bit wrap-around. The top 24 bits are used,
		  // and dividing by 2^23 and subtracting 1 maps them to -1.0 up to just under 1.0.
		  state = state * 1664525u + 1013904223u;
		  return (double)( state >> 8 ) / 8388608.0 - 1.0;
	}
};

std::vector<int16_t> Render( double seconds, uint32_t rate, uint16_t channels,
							 double ( *sample )( double t, uint16_t channel, Noise &noise ), uint32_t seed ) {
	// Rounded to whole frames: 0.5 s at 22050 Hz is 11025 frames, and each frame holds one sample
	// per channel.
	const uint32_t		 frames = (uint32_t)std::lround( seconds * rate );
	std::vector<int16_t> out( (size_t)frames * channels );
	Noise				 noise = { seed };
	for ( uint32_t i = 0; i < frames; i++ ) {
		const double t = (double)i / rate;
		for ( uint16_t c = 0; c < channels; c++ ) {
			// All channels draw from the same generator in turn, so stereo noise differs between
			// left and right. Swapping the two loops would change the output.
			out[(size_t)i * channels + c] = ToSample( sample( t, c, noise ) );
		}
	}
	return out;
}

double NoiseBurst( double t, uint16_t, Noise &noise ) {
	return 0.6 * noise.Next() * std::exp( -t * 30.0 );
}

double MetalHit( double t, uint16_t, Noise &noise ) {
	const double partials[] = { 523.0, 1371.0, 2233.0, 3119.0 };
	double		 v = 0.0;
	for ( int i = 0; i < 4; i++ ) {
		// Higher partials start weaker and die sooner: the weights are 1, 1/2, 1/3 and 1/4, the
		// decay rates 6, 10, 14 and 18 per second.
		v += std::sin( TWO_PI * partials[i] * t ) * std::exp( -t * ( 6.0 + 4.0 * i ) ) / ( 1.0 + i );
	}
	return 0.4 * v + 0.3 * noise.Next() * std::exp( -t * 80.0 );
}

// Every frequency is a whole multiple of 0.5 Hz: the 2-second loop is seamless.
double AmbienceLoop( double t, uint16_t channel, Noise & ) {
	// The swell makes one full cycle in 2 seconds and 165.5 Hz makes 331, so both are back at
	// their starting phase at the loop point. The channel offset only shifts phase, which moves
	// the swell between the sides without breaking the loop.
	const double swell = 0.5 + 0.5 * std::sin( TWO_PI * 0.5 * t + channel * 1.5 );
	return 0.15 * swell * std::sin( TWO_PI * 110.0 * t ) + 0.1 * std::sin( TWO_PI * 165.5 * t + channel ) +
		   0.05 * std::sin( TWO_PI * 331.0 * t );
}

double Tone440( double t, uint16_t, Noise & ) {
	return 0.5 * std::sin( TWO_PI * 440.0 * t );
}

double NoticeChime( double t, uint16_t, Noise & ) {
	const double note = t < 0.4 ? 784.0 : 1046.5;
	const double start = t < 0.4 ? 0.0 : 0.4;
	// Time restarts with the second note, so its decay begins at full level and its sine at zero.
	const double local = t - start;
	return 0.5 * std::exp( -local * 5.0 ) * ( std::sin( TWO_PI * note * local ) + 0.3 * std::sin( TWO_PI * 2.0 * note * local ) );
}

// Four chords of two seconds each (C, A minor, F, G); the variants voice them apart.
const double CHORDS[4][3] = {
	{ 261.63, 329.63, 392.00 },
	{ 220.00, 261.63, 329.63 },
	{ 174.61, 220.00, 261.63 },
	{ 196.00, 246.94, 293.66 },
};

double Theme( double t, uint16_t channel, bool variantB ) {
	// At t = 5 s this picks chord 2 with local = 1.0. The minimum keeps the index inside CHORDS
	// for times of 8 s and more.
	const int	 chord = std::min( 3, (int)( t / 2.0 ) );
	const double local = t - chord * 2.0;
	// Fades in and out over 1/8 s at the ends of each chord. The level is zero at the change,
	// which hides the jump in the sines when the frequencies switch.
	const double envelope = std::min( 1.0, local * 8.0 ) * std::min( 1.0, ( 2.0 - local ) * 8.0 );
	double		 v = 0.0;
	for ( int n = 0; n < 3; n++ ) {
		double f = CHORDS[chord][n];
		if ( variantB ) {
			f *= n == 0 ? 2.0 : ( n == 2 ? 0.5 : 1.0 ); // root up an octave, fifth down one
		}
		// In variant B channel 0 weights the three notes 1.0, 0.7, 0.4 and the other channel 0.4,
		// 0.7, 1.0, which spreads the chord across stereo. Variant A is the same on both sides.
		const double spread = variantB ? ( channel == 0 ? 1.0 - 0.3 * n : 0.4 + 0.3 * n ) : 1.0;
		v += spread * std::sin( TWO_PI * f * t ) / 3.0;
	}
	// The bass is an octave below the table's first note in both variants; the octave shifts of
	// variant B do not reach it.
	const double bass = std::sin( TWO_PI * CHORDS[chord][0] * 0.5 * t );
	return 0.45 * envelope * v + 0.15 * envelope * bass;
}

double ThemeA( double t, uint16_t channel, Noise & ) {
	return Theme( t, channel, false );
}

double ThemeB( double t, uint16_t channel, Noise & ) {
	return Theme( t, channel, true );
}

// A voice-like buzz: a gliding pitch through two moving formant bands, in syllables of 0.2 s.
double Voice( double t, double pitch, double glide, double syllable ) {
	const double f0 = pitch * ( 1.0 + glide * std::sin( TWO_PI * 0.7 * t ) );
	// Position within the syllable from 0 to 1. The half sine below is zero at both ends, so
	// syllables join without a click: t = 0.5 with syllables of 0.2 s gives local 0.5 and the full
	// envelope.
	const double local = std::fmod( t, syllable ) / syllable;
	const double envelope = std::sin( 3.141592653589793 * local );
	double		 v = 0.0;
	for ( int h = 1; h <= 12; h++ ) {
		// Twelve harmonics of the pitch are weighted by two bell curves. The first is centred
		// between 400 and 1000 Hz and swings twice a second; the second stays at 1800 Hz with half
		// the weight.
		const double f = f0 * h;
		const double formant = std::exp( -std::pow( ( f - 700.0 - 300.0 * std::sin( TWO_PI * 2.0 * t ) ) / 250.0, 2.0 ) ) +
							   0.5 * std::exp( -std::pow( ( f - 1800.0 ) / 400.0, 2.0 ) );
		v += formant * std::sin( TWO_PI * f * t ) / h;
	}
	return 0.5 * envelope * v;
}

double VoiceReady( double t, uint16_t, Noise & ) {
	return Voice( t, 140.0, 0.08, 0.2 );
}

double VoiceGoing( double t, uint16_t, Noise & ) {
	return Voice( t, 170.0, 0.12, 0.25 );
}

double VoiceLine( double t, uint16_t, Noise & ) {
	return Voice( t, 120.0, 0.1, 0.3 );
}

} // namespace

std::vector<int16_t> GenerateTone( double frequency, double seconds, uint32_t rate, uint16_t channels, double amplitude ) {
	const uint32_t		 frames = (uint32_t)std::lround( seconds * rate );
	std::vector<int16_t> out( (size_t)frames * channels );
	for ( uint32_t i = 0; i < frames; i++ ) {
		const int16_t s = ToSample( amplitude * std::sin( TWO_PI * frequency * i / rate ) );
		for ( uint16_t c = 0; c < channels; c++ ) {
			out[(size_t)i * channels + c] = s;
		}
	}
	return out;
}

std::vector<int16_t> GenerateNoise( double seconds, uint32_t rate, uint16_t channels, double amplitude, double decay,
									uint32_t seed ) {
	const uint32_t		 frames = (uint32_t)std::lround( seconds * rate );
	std::vector<int16_t> out( (size_t)frames * channels );
	Noise				 noise = { seed };
	for ( uint32_t i = 0; i < frames; i++ ) {
		// A decay of zero or less leaves the level constant instead of growing.
		const double envelope = decay > 0.0 ? std::exp( -decay * i / rate ) : 1.0;
		for ( uint16_t c = 0; c < channels; c++ ) {
			out[(size_t)i * channels + c] = ToSample( amplitude * envelope * noise.Next() );
		}
	}
	return out;
}

bool GenerateNamed( const std::string &name, double seconds, uint32_t rate, uint16_t channels, std::vector<int16_t> &out ) {
	struct Named {
		const char *name;
		double ( *sample )( double, uint16_t, Noise & );
	};
	const Named named[] = {
		{ "noise_burst", NoiseBurst },
		{ "metal_hit", MetalHit },
		{ "ambience_loop", AmbienceLoop },
		{ "tone_440", Tone440 },
		{ "notice_chime", NoticeChime },
		{ "theme_a", ThemeA },
		{ "theme_b", ThemeB },
		{ "voice_ready", VoiceReady },
		{ "voice_going", VoiceGoing },
		{ "voice_line", VoiceLine },
	};
	for ( const Named &n : named ) {
		if ( name == n.name ) {
			// Every name uses the same seed, so equal arguments give equal samples. For an unknown
			// name out is left untouched.
			out = Render( seconds, rate, channels, n.sample, 0x5EED1234u );
			return true;
		}
	}
	return false;
}
