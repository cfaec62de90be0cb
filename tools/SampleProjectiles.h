#ifndef TOOLS_SAMPLEPROJECTILES_H
#define TOOLS_SAMPLEPROJECTILES_H

#include <string>

#include "tools/ProjectileWriter.h"

class ArchiveWriter;

// The sample projectile definitions, entry index = definition index (the weapons' table-11 rows): 0 an arrow
// (ballistic, sphere 0.1, hits units, buildings, objects and the ground; the arrow trail, stopping with the
// sword-hit cue and a dust puff), 1 a spear (straight), 2 a boulder (ballistic, a point; the sword model with
// a dust puff, bouncing up to 3 impacts, then 2 s still and 1 s fading), 3 a homing bolt (scattering; a small
// blast every second and one near its target); the catapult's 4 main, 5 heavy and 6 light shot (ballistic points that
// only meet the ground, where their impact command raises the large, medium and small blast) and 7 its launch ball;
// 8 a spark (a version-1 file, orbiting, an effect visual) and 9 a skipping stone (version 4, ground-following, skidding, a
// model visual over two keys).
static constexpr int	 SAMPLE_NUM_PROJECTILES = 10;
// What the samples show and play: effect entries, the sword model and the sword-hit cue.
static constexpr int32_t SAMPLE_EFFECT_DUST_PUFF = 0;
static constexpr int32_t SAMPLE_EFFECT_ARROW_TRAIL = 2;
static constexpr int32_t SAMPLE_MODEL_SWORD = 25;
static constexpr int32_t SAMPLE_SOUND_SWORD_HIT = 1;
ProjectileDefinitionForm SampleProjectileForm( int index );

// The definitions as entries of the projectiles archive; nothing for another kind.
void AddSampleProjectileEntries( const std::string &archiveKind, ArchiveWriter &writer );

#endif
