#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_Vector.h"
#include "render/modeldata/Q_Mesh.h"
#include "tools/ByteSink.h"

/*
===============================================================================

    Writers of the mesh ("0QMS") and vertex-weight ("0QWT") files. Forms are
    plain descriptions of the stored records; usage lists left empty are
    derived from the vertex map, so a form only needs values and maps.

===============================================================================
*/

// The values of one component: vectors (positions, normals), packed colours, or floats (texture sets).
struct MeshValuesForm {
	std::vector<Q_Vector> vectors;
	std::vector<uint32_t> colors;
	std::vector<float>	  floats;
};

struct MeshComponentForm {
	MeshValuesForm		  values;
	std::vector<int32_t>  vertexMap;
	std::vector<uint32_t> usageCounts;			 // empty: from the vertex map
	std::vector<int32_t>  usageList;			 // empty: from the vertex map
	uint32_t			  meshAnimatedCount = 0; // below 2.0: the count every animation uses
};

struct MeshFrameForm {
	MeshValuesForm components[MESH_COMPONENT_COUNT];
};

struct MeshAnimationForm {
	std::string				   name;
	uint32_t				   flags = 0;
	float					   duration = 1.0f;
	std::vector<float>		   keyTimes = { 0.0f };						  // the key count is their number
	uint32_t				   animatedCounts[MESH_COMPONENT_COUNT] = {}; // from 2.0
	MeshValuesForm			   ownBase[MESH_COMPONENT_COUNT];
	std::vector<MeshFrameForm> frames; // keys 1..n-1
};

struct MeshForm {
	float						   version = 2.0f;
	uint32_t					   flags = 0;
	std::string					   name;
	std::vector<uint32_t>		   dimensions; // per texture set
	MeshComponentForm			   components[MESH_COMPONENT_COUNT];
	std::vector<uint16_t>		   triangles;
	int32_t						   vertexCount = -1;		  // -1: the position map's size
	std::vector<MeshAnimationForm> animations;				  // at least one for a valid file
	bool						   hasTriangleValues = false; // from 1.1
	std::vector<int32_t>		   triangleValues;
};

void WriteMesh( ByteSink &out, const MeshForm &mesh );

struct WeightsForm {
	float				  version = 1.0f;
	std::vector<uint32_t> ranges;  // first, count per position
	std::vector<int32_t>  bones;   // per entry
	std::vector<float>	  weights; // per entry
	std::vector<Q_Vector> references;
};

void WriteWeights( ByteSink &out, const WeightsForm &weights );
