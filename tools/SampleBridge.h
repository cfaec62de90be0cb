#ifndef TOOLS_SAMPLEBRIDGE_H
#define TOOLS_SAMPLEBRIDGE_H

#include <cstdint>
#include <vector>

#include "pathing/data/CollisionMesh.h"
#include "tools/MeshWriters.h"
#include "tools/SampleModels.h"

// The sample bridge: a flat deck at height 1 across the sample map's river (cells 120 … 125 of 2 units), in model
// space from x 236 to 256 and y 252 to 260, with blocking lines across both ends where its exits lie.
CollisionMeshSource	 SampleBridgeDeck();
// The deck's mesh (BridgeMeshForm).
MeshForm			 SampleBridgeMeshForm();
// "Archives\MeshPathLookups" entry 0: the deck's route tables of movement classes 0 and 1.
std::vector<uint8_t> SampleBridgeRouteTables();

// The sample level's bridge (map object type 6, model row 30, mesh entry 30, lookup entry 0): a deck 68 long
// along x and 8 wide, flat at the object's height and centred on it, of the same five quads and face flags as the
// sample bridge, so that the same route tables serve it.
const uint32_t		SAMPLE_BRIDGE_MODEL_ENTRY = 30;
const uint32_t		SAMPLE_BRIDGE_MESH_ENTRY = 30;
const float			SAMPLE_BRIDGE_LENGTH = 68.0f;
const float			SAMPLE_BRIDGE_WIDTH = 8.0f;
CollisionMeshSource SampleLevelBridgeDeck();
// A deck's mesh: collision-flagged, the deck's positions and remap table, the face flags as triangle values, an up
// normal and one texture set (so that it is drawn as well).
MeshForm			BridgeMeshForm( const CollisionMeshSource &deck, const char *name );
// The model definition (no skeleton, one mesh slot at every detail level, a looping still animation 0, bounds and
// culling boxes) and its deck mesh at their entries.
SampleModelFiles	SampleLevelBridgeModel();

#endif
