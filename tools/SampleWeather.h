#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter;

/*
===============================================================================

	Sample weather and sky resources

	The textures the weather and the sky take by archive index (the cloud
	base 197, a 128 x 128 grey noise; the sky faces 877; the dome's base 881
	and cloudy 1579) and the dome's material 18, added to the textures and
	materials archives at those entry numbers (the entries before them are
	left unused).

===============================================================================
*/

constexpr uint32_t SAMPLE_CLOUD_TEXTURE = 197;
constexpr uint32_t SAMPLE_SKY_TEXTURE = 877;
constexpr uint32_t SAMPLE_DOME_TEXTURE = 881;
constexpr uint32_t SAMPLE_DOME_CLOUDY_TEXTURE = 1579;
constexpr uint32_t SAMPLE_DOME_MATERIAL = 18;

// A 32-bit top-row-first image as a bottom-to-top TGA file with 8 alpha bits.
std::vector<uint8_t>  SampleTga( uint32_t width, uint32_t height, const std::vector<uint32_t> &texels );
// Grey noise of a size from a seed, opaque.
std::vector<uint32_t> SampleGreyNoise( uint32_t width, uint32_t height, uint32_t seed );
// Adds the weather's entries to the archive of that kind ("Textures" or "Materials"); nothing for others.
void				  AddSampleWeatherEntries( const std::string &kind, ArchiveWriter &writer );
