#ifndef WORLD_CAMERAPATH_H
#define WORLD_CAMERAPATH_H

#include "base/Q_Quaternion.h"
#include "base/Q_QuaternionSpline.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "base/Q_VectorSpline.h"

#include <cstdint>
#include <vector>

/*
===============================================================================

	CameraPath

	A named flight for cut-scenes: keys turned into a position spline and a
	rotation spline. Evaluate gives the pose at a fraction 0 .. 1 of the
	path's time: every segment takes the same time, or, by distance, the
	fraction of the length comes from a speed profile (the timing spline,
	x = fraction of the time, y = fraction of the length) sampled 100 times
	per segment when the path is built.

	A path of one key stands still at that key; a path without keys has no
	pose.

===============================================================================
*/

struct CameraPathKey {
	Q_String	 name;
	Q_Vector	 position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	Q_Vector	 second = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ); // carried with the key, not used for the path
	Q_Quaternion rotation;
	float		 tension = 0.0f;
	float		 continuity = 0.0f;
	float		 bias = 0.0f;

	void Clear() { *this = CameraPathKey(); }
};

class CameraPath {
public:
	static constexpr uint32_t TIMING_SAMPLES = 100; // per timing segment
	static constexpr int32_t  DEFAULT_DURATION = 10000;

	CameraPath() { Clear(); }
	CameraPath( const CameraPath &other ) { Assign( other ); }
	CameraPath &operator=( const CameraPath &other ) {
		if ( this != &other ) {
			Assign( other );
		}
		return *this;
	}

	void  Clear();
	// Copies every field; the timing table is copied as it stands, not sampled again.
	void  Assign( const CameraPath &other );
	// The position and rotation splines from the keys, then the timing table.
	void  Build();
	void  BuildTimingTable();
	// The fraction of the length for a fraction t of the time; 0 without a timing profile.
	float LookupTiming( float t ) const;
	// The pose at fraction t (clamped to 0 .. 1); false for a path without keys.
	bool  Evaluate( float t, Q_Vector &position, Q_Quaternion &rotation ) const;

	const std::vector<Q_Vector> &GetTimingTable() const { return timingTable; }

	Q_VectorSpline			   positions;
	Q_QuaternionSpline		   rotations;
	Q_VectorSpline			   timing;
	std::vector<CameraPathKey> keys;
	Q_String				   name;
	bool					   byDistance;
	bool					   orientation; // the look-at point follows the path's rotation
	int32_t					   tangentMode; // 1 cardinal, 2 tension-continuity-bias
	int32_t					   duration;	// ms

private:
	std::vector<Q_Vector> timingTable;
};

#endif
