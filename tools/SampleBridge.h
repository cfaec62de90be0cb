#ifndef TOOLS_SAMPLEBRIDGE_H
#define TOOLS_SAMPLEBRIDGE_H

#include <cstdint>
#include <vector>

#include "pathing/data/CollisionMesh.h"
#include "tools/MeshWriters.h"

// The sample bridge: a flat deck at height 1 across the sample map's river (cells 120 … 125 of 2 units), in model
// space from x 236 to 256 and y 252 to 260, with blocking lines across both ends where its exits lie.
CollisionMeshSource	 SampleBridgeDeck();
// The bridge model's deck mesh: collision-flagged, one vertex per position, the deck's face flags as triangle values.
MeshForm			 SampleBridgeMeshForm();
// "Archives\MeshPathLookups" entry 0: the deck's route tables of movement classes 0 and 1.
std::vector<uint8_t> SampleBridgeRouteTables();

#endif
