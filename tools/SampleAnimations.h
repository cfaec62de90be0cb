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
	entry the grass takes when the level names none. Entries 0 to 9 are the
	interface's pictures over the interface sheet (texture 60), listed in
	content/uvanims/UvAnimations.csv.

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

// Adds the rows of the folder's UvAnimations.csv (index, path, then the writer's record fields by name) to
// the UV-animation archive as version 3.0 entries; false with a message naming the row.
bool AddSampleUvAnimationTable( const std::string &folder, ArchiveWriter &writer, std::string &error );

// Adds the animations' entries to the archive of that kind ("Textures", "UVAs" or "TextureAnimations");
// nothing for others.
void AddSampleAnimationEntries( const std::string &kind, ArchiveWriter &writer );
