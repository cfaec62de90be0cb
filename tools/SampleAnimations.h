#pragma once

#include <cstdint>
#include <string>

class ArchiveWriter;

/*
===============================================================================

	Sample UV animations

	The grass blades' atlas (texture 40: four blades side by side, 64 x 32,
	alpha fading to the tips) and its UV animation, entry 119 of the
	UV-animation archive (four triangle frames of a quarter width each), the
	entry the grass takes when the level names none. The entries before it
	are left unused.

	The lake's texture animation, entry 0 of the texture-animation archive:
	four frames of waves a quarter period apart (textures 41 to 44, 64 x 64,
	the colours and translucency of the water texture 8), 150 ms each, in a
	loop.

===============================================================================
*/

constexpr uint32_t SAMPLE_BLADE_TEXTURE = 40;
constexpr uint32_t SAMPLE_BLADE_ANIMATION = 119;
constexpr uint32_t SAMPLE_BLADE_FRAMES = 4;
constexpr uint32_t SAMPLE_WATER_ANIMATION = 0;
constexpr uint32_t SAMPLE_WATER_FIRST_TEXTURE = 41;
constexpr uint32_t SAMPLE_WATER_FRAMES = 4;

// Adds the animations' entries to the archive of that kind ("Textures", "UVAs" or "TextureAnimations");
// nothing for others.
void AddSampleAnimationEntries( const std::string &kind, ArchiveWriter &writer );
