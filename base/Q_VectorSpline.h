#ifndef QZ_BASE_Q_VECTORSPLINE_H
#define QZ_BASE_Q_VECTORSPLINE_H

#include "base/Q_Spline.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_VectorSpline

	A cubic Hermite spline through positions. Kind 2 keys carry separate
	incoming and outgoing tension-continuity-bias tangents; every other kind
	uses one cardinal tangent per key. Tangents are computed only by
	PrepareTangents (or read from a file), never implicitly.

	With the arc-length flag set, Evaluate maps its fraction through the
	arc-length table (one row of 100 cumulative lengths per segment) so that
	the path is travelled at an even speed. AddKey drops the table; it comes
	back with PrepareTangents( true ) or BuildArcLengthTable.

	File form (little-endian, version 101): version, kind, owner value (u32),
	total length (f32), arc-length flag, table present (u8); when present rows
	and columns (u32) and rows x columns f32; key count (u32) and 84-byte keys
	(index, cumulative length, position, tangent, in tangent, out tangent,
	tension, continuity, bias). A table is accepted only with 100 columns and
	one row per segment, a key only with its position as index; a version
	other than 101 is fatal.

===============================================================================
*/

class Q_File;
class Q_ByteReader;

struct Q_VectorSplineKey {
	uint32_t index;
	Q_Vector position;
	float	 cumulativeLength;
	Q_Vector inTangent;
	Q_Vector outTangent;
	Q_Vector tangent;
	float	 tension;
	float	 continuity;
	float	 bias;

	Q_VectorSplineKey();
};

class Q_VectorSpline {
public:
	static const uint32_t TABLE_COLUMNS = 100;
	static const uint32_t FILE_VERSION = 101;

	Q_VectorSpline();
	Q_VectorSpline( const Q_VectorSpline &other );
	~Q_VectorSpline();
	Q_VectorSpline &operator=( const Q_VectorSpline &other );

	void		 Reset(); // no keys, no table, flag 0, kind 0, owner 1000
	void		 SetArcLengthMode( bool flag );
	void		 SetKind( uint32_t kind );
	void		 SetOwnerValue( uint32_t value );
	bool		 GetArcLengthMode() const;
	uint32_t	 GetKind() const;
	uint32_t	 GetOwnerValue() const;
	float		 GetTotalLength() const;
	uint32_t	 GetKeyCount() const;
	bool		 HasArcLengthTable() const;
	const float *GetArcLengthRow( uint32_t segment ) const; // null when there is no such row

	uint32_t		   AddKey( const Q_Vector &position ); // drops the table; returns the new index
	Q_VectorSplineKey *FindKey( uint32_t index ) const;	   // null when none

	void PrepareTangents( bool rebuild ); // then the table when rebuild and the flag are set
	void BuildArcLengthTable();
	void FreeArcLengthTable();

	// Point at key parameter s (clamped); false with fewer than two keys or a missing key.
	bool  EvaluateAtParameter( float s, Q_Vector &out ) const;
	// Point at fraction u of the path (clamped), by arc length when the flag is set.
	bool  Evaluate( float u, Q_Vector &out ) const;
	float GetParameterAtLength( float d ) const; // 0 without a table
	float GetParameterAtFraction( float u ) const;

	bool ReadFromFile( Q_File &file );
	bool ReadBody( Q_File &file );

private:
	bool ReadBody( Q_ByteReader &reader );
	void CopyTable( const Q_VectorSpline &other );

	uint8_t							arcLengthFlag;
	uint32_t						kind;
	uint32_t						ownerValue;
	float						   *table; // tableRows x TABLE_COLUMNS, or null
	uint32_t						tableRows;
	float							totalLength;
	Q_SplineKeys<Q_VectorSplineKey> keys;
};

#endif
