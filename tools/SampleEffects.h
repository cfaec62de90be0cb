#ifndef TOOLS_SAMPLEEFFECTS_H
#define TOOLS_SAMPLEEFFECTS_H

#include <cstdint>
#include <string>

#include "tools/EffectWriter.h"

class ArchiveWriter;

/*
===============================================================================

	Sample effect definitions

	The effects archive's entries (content/effects/README.md describes
	them): 0 "dust puff", 1 "torch fire", 2 "arrow trail", 3 "ground ring",
	4 "spark light", 5 "sparks", 6 "sword shards" (a model key of the
	sword, model entry 25), 7 "magic bolt", 8 "torch light". Their frame textures are rows 48 to 51 of
	content/textures/Textures.csv; the UV animations their keys embed are
	also entries 120 to 123 of the UV-animation archive.

===============================================================================
*/

constexpr int	   SAMPLE_NUM_EFFECTS = 9;
constexpr uint32_t SAMPLE_EFFECT_FIRST_TEXTURE = 48;
constexpr uint32_t SAMPLE_EFFECT_FIRST_ANIMATION = 120;
constexpr uint32_t SAMPLE_NUM_EFFECT_ANIMATIONS = 4;

EffectForm		  SampleEffectForm( int index );
// UV animation i of the effects (0 dust, 1 flame, 2 ring, 3 ribbon), as embedded and as archived.
UVAnimationRecord SampleEffectAnimation( uint32_t i );

// The definitions into the effects archive, their animations into the UV-animation archive; nothing for
// another kind.
void AddSampleEffectEntries( const std::string &archiveKind, ArchiveWriter &writer );

#endif
