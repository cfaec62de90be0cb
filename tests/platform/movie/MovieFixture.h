#ifndef TESTS_PLATFORM_MOVIE_MOVIEFIXTURE_H
#define TESTS_PLATFORM_MOVIE_MOVIEFIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/movie/Bink.h"

// Small movies written into a temporary folder for the tests of one program (written once, kept until exit).
class TestMovies {
public:
	static TestMovies &Get() {
		static TestMovies movies;
		return movies;
	}
	// 512 x 256, 2 s at 25 fps with a 440 Hz tone.
	const std::filesystem::path &Toned() { return Make( toned, "toned.webm", 512, 256, 25, 1, 50, 440 ); }
	// 640 x 480, 25 frames at 30000 / 1001 fps, silent.
	const std::filesystem::path &Silent() { return Make( silent, "silent.webm", 640, 480, 30000, 1001, 25, 0 ); }
	// 160 x 64, 6 frames at 10 fps, silent.
	const std::filesystem::path &Tiny() { return Make( tiny, "tiny.webm", 160, 64, 10, 1, 6, 0 ); }
	const std::filesystem::path &Folder() { return folder; }

	static std::vector<uint8_t> Bytes( const std::filesystem::path &path ) {
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	static void Write( const std::filesystem::path &path, const std::vector<uint8_t> &bytes ) {
		std::ofstream out( path, std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	}

private:
	TestMovies() {
		folder = std::filesystem::temp_directory_path() / ( "qz_movies_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( folder );
	}
	~TestMovies() {
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}
	const std::filesystem::path &Make( std::filesystem::path &slot, const char *name, uint32_t w, uint32_t h, uint32_t rate,
									   uint32_t divisor, uint32_t frames, uint32_t tone ) {
		if ( slot.empty() ) {
			const std::filesystem::path path = folder / name;
			EXPECT_TRUE( bink::WriteTestMovie( path.c_str(), w, h, rate, divisor, frames, tone ) ) << name;
			slot = path;
		}
		return slot;
	}
	std::filesystem::path folder, toned, silent, tiny;
};

// The number in the blocks of a picture, given a reader of the red, green and blue of a pixel.
template <typename PixelReader>
uint32_t ReadBlockNumber( PixelReader rgb ) {
	uint32_t n = 0;
	for ( uint32_t b = 0; b < bink::TEST_BLOCK_COUNT; b++ ) {
		const uint32_t x = bink::TEST_BLOCK_X + b * bink::TEST_BLOCK_SIZE + bink::TEST_BLOCK_SIZE / 2;
		const uint32_t y = bink::TEST_BLOCK_Y + bink::TEST_BLOCK_SIZE / 2;
		uint8_t		   c[3];
		rgb( x, y, c );
		n = ( n << 1 ) | ( ( c[0] + c[1] + c[2] ) / 3 >= 128 ? 1u : 0u );
	}
	return n;
}

// Energy of a frequency in one channel of interleaved stereo samples (Goertzel), per sample.
inline double ToneEnergy( const std::vector<int16_t> &stereo, double hz, double rate = 44100.0 ) {
	const double k = 2.0 * std::cos( 2.0 * 3.14159265358979 * hz / rate );
	double		 s1 = 0.0, s2 = 0.0;
	const size_t n = stereo.size() / 2;
	for ( size_t i = 0; i < n; i++ ) {
		const double s = stereo[i * 2] / 32768.0 + k * s1 - s2;
		s2 = s1;
		s1 = s;
	}
	return n > 0 ? ( s1 * s1 + s2 * s2 - k * s1 * s2 ) / ( static_cast<double>( n ) * n ) : 0.0;
}

#endif
