#ifndef QZ_TOOLS_CLOTHWRITER_H
#define QZ_TOOLS_CLOTHWRITER_H

#include <cstdint>
#include <vector>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "tools/ByteSink.h"

/*
===============================================================================

	The cloth-file and rigid-shape writers.

	A cloth form is a grid (columns x rows) of nodes given in row-major
	order with their particles, springs naming row-major nodes and pins
	naming row-major nodes; the writer stores each version's own order:
	version 102 column-major pins and spring ends and the grid node form,
	versions 100 and 101 row-major vertex indexes and the linked node form.
	Fields the form marks raw are written as given (for bad files).

	A shape form is one rigid-shape record: the base part and the kind's
	part, each behind its version.

===============================================================================
*/

struct ClothNodeForm {
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	Q_Vector velocity = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	Q_Vector force = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	Q_Vector normal = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
	float	 mass = 1.0f;
	uint8_t	 simulated = 1;
	uint32_t color = 0xFFFFFFFFu;
};

struct ClothSpringForm {
	uint32_t level = 0;
	uint32_t a = 0; // row-major node
	uint32_t b = 0;
	float	 restLength = 1.0f;
	float	 stiffness = 10.0f;
	float	 damping = 0.1f;
};

struct ClothForm {
	int32_t						 version = 102;
	uint16_t					 columns = 9;
	uint16_t					 rows = 9;
	uint8_t						 selfCollision = 0;
	uint8_t						 collide = 1;
	uint8_t						 globalWind = 1;
	uint8_t						 ownWind = 0;
	Q_Vector					 wind = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	Q_Vector					 gravity = Q_Vector( 0.0f, 0.0f, -0.2f, 1.0f );
	float						 linearDrag = 0.02f;
	uint8_t						 aerodynamicDrag = 1;
	float						 aerodynamicCoefficient = 1.0f;
	float						 selfCollisionRadius = 1.0f;
	uint16_t					 longestStep = 100;
	int32_t						 indexCount = -1; // -1: the grid's strip count
	std::vector<ClothNodeForm>	 nodes;			  // row-major
	std::vector<ClothSpringForm> springs;
	std::vector<uint32_t>		 pins; // row-major nodes
	int32_t						 uvAnimations[8] = { -1, -1, -1, -1, -1, -1, -1, -1 };
	uint32_t					 materialEntry = 0; // version 102

	// Raw overrides for bad files: vertex index per node (as stored), the node count written, and
	// the linked form's links (4 per node, as stored).
	std::vector<uint16_t> rawVertexIndexes;
	int64_t				  rawNodeCount = -1;
	std::vector<uint16_t> rawLinks;
};

// A flat grid hanging in the x-z plane from its top row at the origin (row r at z = -r x spacing, column c
// at x = c x spacing), with structural springs along rows and columns and shear springs across the cells;
// top-row nodes pinned when asked (column 0 only with pinColumn, every node of column 0).
ClothForm MakeBannerCloth( uint16_t columns, uint16_t rows, float spacing, bool pinColumn );

// The sample banner of the "Cloths" archive (entry 0): 9 x 9, version 102, material 16, the scrolling UV
// animation 10 on stage 0, column 0 pinned.
ClothForm SampleBannerCloth();

void				 WriteCloth( ByteSink &out, const ClothForm &cloth );
std::vector<uint8_t> ClothBytes( const ClothForm &cloth );

struct RigidShapeRecordForm {
	int32_t		 baseVersion = 100;
	int32_t		 kindVersion = 100;
	float		 damping = 0.95f;
	int32_t		 kind = 0; // 0 sphere, 1 box, 2 plane, 3 cylinder, 4 capsule
	uint8_t		 flag = 1;
	Q_Vector	 center = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );  // sphere, box, cylinder, capsule
	Q_Quaternion orientation;								   // box, cylinder, capsule
	Q_Vector	 extents = Q_Vector( 0.5f, 0.5f, 0.5f, 0.0f ); // box half extents
	Q_Vector	 normal = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );  // plane
	float		 distance = 0.0f;							   // plane
	float		 radius = 1.0f;
	float		 length = 2.0f; // cylinder, capsule
};

void				 WriteRigidShape( ByteSink &out, const RigidShapeRecordForm &shape );
std::vector<uint8_t> RigidShapeBytes( const RigidShapeRecordForm &shape );

#endif
