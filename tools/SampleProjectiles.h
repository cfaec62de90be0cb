#ifndef TOOLS_SAMPLEPROJECTILES_H
#define TOOLS_SAMPLEPROJECTILES_H

#include <string>

#include "tools/ProjectileWriter.h"

class ArchiveWriter;

// The sample projectile definitions, entry index = definition index (the weapons' table-11 rows): 0 an arrow
// (ballistic, sphere 0.1, hits units, buildings, objects and the ground), 1 a spear (straight), 2 a boulder
// (ballistic, a point), 3 a homing bolt; the catapult's 4 main, 5 heavy and 6 light shot (ballistic points that
// only meet the ground, where their impact command raises the large, medium and small blast) and 7 its launch ball;
// 8 a spark (a version-1 file, orbiting, an effect visual) and 9 a skipping stone (version 4, ground-following, a
// model visual over two keys).
static constexpr int	 SAMPLE_NUM_PROJECTILES = 10;
ProjectileDefinitionForm SampleProjectileForm( int index );

// The definitions as entries of the projectiles archive; nothing for another kind.
void AddSampleProjectileEntries( const std::string &archiveKind, ArchiveWriter &writer );

#endif
