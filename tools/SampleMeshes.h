#pragma once

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"

/*
===============================================================================

    SampleMeshes: the meshes ("0QMS") and vertex weights ("0QWT") of the
    sample models, made from their skeletons.

    The body is a box on every bone (24 vertices over 8 corners, 6 face
    normals, 12 triangles, one 2-float texture set each), skinned and closed;
    bone b's box takes the middle half of cell b % SAMPLE_CELLS of the cells
    texture (tools/SampleTextures.h) on every face;
    every corner follows its bone, and the four corners toward the parent
    joint follow bone and parent half and half. One vertex animation of one
    key. The banner is a quad of 4 vertices behind the body whose lower edge
    waves: a 3-key interpolated position animation of 1.0 s, and the same of 2.0 s. Its weights put every
    position on bone 0 (the banner itself is not skinned).

===============================================================================
*/

// Model-space bind positions of a skeleton from its parent-relative ones.
std::vector<Q_Vector> SampleModelSpacePositions( const std::vector<Q_Vector> &bind, const std::vector<int32_t> &parents );
void				  BuildSampleBody( const std::vector<Q_Vector> &modelSpace, const std::vector<int32_t> &parents, std::vector<uint8_t> &mesh,
									   std::vector<uint8_t> &weights );
// One box of a parts body: half extents about the bone's bind position plus the centre, on a cell of the cells texture.
struct SampleBodyPart {
	int32_t	 bone = 0;
	uint32_t cell = 0;
	Q_Vector halfExtents;
	Q_Vector centre;
};
// A skinned, closed body of the parts' boxes (each wholly on its bone), their corners scaled by the scale about the
// model's origin; the weights' references stay the skeleton's, so the skeleton and its animations are unchanged.
void BuildSamplePartsBody( const std::vector<Q_Vector> &modelSpace, const std::vector<SampleBodyPart> &parts, float scale,
						   std::vector<uint8_t> &mesh, std::vector<uint8_t> &weights );
void BuildSampleBanner( const std::vector<Q_Vector> &modelSpace, std::vector<uint8_t> &mesh, std::vector<uint8_t> &weights );
// A closed, unskinned box (24 vertices, 6 face normals, 12 triangles) of the half extents about the centre,
// with one still vertex animation.
void BuildSampleBox( const Q_Vector &halfExtents, const Q_Vector &centre, std::vector<uint8_t> &mesh );
// A mesh file that does not cast shadows (flags bit 3 clear), or whose every edge between two unique positions
// is shared by at least two triangles; false for a closed-mesh claim that does not hold or a file that does not read.
bool IsSampleShadowMeshClosed( const std::vector<uint8_t> &mesh );
