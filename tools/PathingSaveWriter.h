#ifndef TOOLS_PATHINGSAVEWRITER_H
#define TOOLS_PATHINGSAVEWRITER_H

#include <cstdint>
#include <vector>

#include "tools/ByteSink.h"

// One saved cluster member record: handle, kind, position, grown and exact corners (x, y pairs), box half
// extents, centre and orientation (w, x, y, z).
struct SavedClusterMemberForm {
	uint32_t handle = 0;
	uint32_t kind = 0;
	float	 position[3] = { 0.0f, 0.0f, 0.0f };
	float	 grown[8] = {};
	float	 exact[8] = {};
	float	 extents[3] = { 0.0f, 0.0f, 0.0f };
	float	 centre[3] = { 0.0f, 0.0f, 0.0f };
	float	 orientation[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
};

struct SavedClusterForm {
	uint32_t			  id = 1;
	std::vector<uint32_t> handles;
	uint32_t			  signature = 0;
};

struct SavedFormationForm {
	uint32_t			  id = 1;
	float				  centroid[3] = { 0.0f, 0.0f, 0.0f };
	float				  groupOffset[3] = { 0.0f, 0.0f, 0.0f };
	float				  planStart[3] = { 0.0f, 0.0f, 0.0f };
	float				  headings[3][4] = { { 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f } };
	float				  speed = 0.0f;
	float				  width = 0.0f;
	float				  depth = 0.0f;
	std::vector<uint32_t> members;
};

struct SavedGroupForm {
	uint32_t			  id = 1;
	float				  centre[3] = { 0.0f, 0.0f, 0.0f };
	std::vector<uint32_t> formationIds;
};

// The clusters part of the saved pathing section (pathing/PathingSaveData.h): the member records, then the
// clusters with their member handles and signatures.
void WriteSavedClusters( ByteSink &sink, const std::vector<SavedClusterMemberForm> &members,
						 const std::vector<SavedClusterForm> &clusters );
// The group-moves part: the formations, then the groups with their formation ids.
void WriteSavedGroupMoves( ByteSink &sink, const std::vector<SavedFormationForm> &formations,
						   const std::vector<SavedGroupForm> &groups );

#endif
