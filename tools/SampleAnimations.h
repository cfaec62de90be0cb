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

===============================================================================
*/

constexpr uint32_t SAMPLE_BLADE_TEXTURE = 40;
constexpr uint32_t SAMPLE_BLADE_ANIMATION = 119;
constexpr uint32_t SAMPLE_BLADE_FRAMES = 4;

// Adds the animations' entries to the archive of that kind ("Textures" or "UVAs"); nothing for others.
void AddSampleAnimationEntries( const std::string &kind, ArchiveWriter &writer );
