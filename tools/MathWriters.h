#pragma once

#include <cstdint>
#include <vector>

#include "base/Q_OrientedBox.h"
#include "base/Q_QuaternionSpline.h"
#include "base/Q_Ray.h"
#include "base/Q_VectorSpline.h"
#include "tools/ByteSink.h"

/*
===============================================================================

    Writers of the math file forms: the version-101 position and rotation
    splines, the 32-byte two-vector records (segment, ray, aligned box) and
    the 48-byte oriented box, all little-endian field by field.

    The spline forms are plain descriptions of the file, so a fixture may
    state a table or a version that does not match its keys; FormOf builds
    the form a spline would be stored with.

===============================================================================
*/

struct VectorSplineForm {
	uint32_t					   version = Q_VectorSpline::FILE_VERSION;
	uint32_t					   kind = 0;
	uint32_t					   ownerValue = 1000;
	float						   totalLength = 0.0f;
	uint8_t						   arcLengthFlag = 0;
	bool						   tablePresent = false;
	uint32_t					   rows = 0; // written as given when the table is present
	uint32_t					   columns = Q_VectorSpline::TABLE_COLUMNS;
	std::vector<float>			   table; // written whole, row by row
	std::vector<Q_VectorSplineKey> keys;

	// The form of a spline: its fields, its table when it has one, its keys 0 .. count - 1.
	static VectorSplineForm FormOf( const Q_VectorSpline &spline );
};

struct QuaternionSplineForm {
	uint32_t						   version = Q_QuaternionSpline::FILE_VERSION;
	uint32_t						   kind = 0;
	uint32_t						   ownerValue = 1000;
	std::vector<Q_QuaternionSplineKey> keys;

	static QuaternionSplineForm FormOf( const Q_QuaternionSpline &spline );
};

// Version, kind, owner value, total length, flag, table, then 84-byte keys.
void WriteVectorSpline( ByteSink &out, const VectorSplineForm &form );
// Version, kind, owner value, then 96-byte keys.
void WriteQuaternionSpline( ByteSink &out, const QuaternionSplineForm &form );

// x, y, z, w as four float32.
void WriteVector4( ByteSink &out, const Q_Vector &v );
// 32 bytes: the first vector, then the second.
void WriteLineSegment( ByteSink &out, const Q_LineSegment &segment );
void WriteRay( ByteSink &out, const Q_Ray &ray );
void WriteAlignedBox( ByteSink &out, const Q_AlignedBox &box ); // half extents, then centre

// 48 bytes: half extents, centre, orientation w, x, y, z.
void WriteOrientedBox( ByteSink &out, const Q_OrientedBox &box );
