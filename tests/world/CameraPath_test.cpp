// Camera paths: equal time per segment, travel by distance through the timing profile, the clamp of t,
// a path of one key or none, and a copy that keeps the timing table exactly.

#include <gtest/gtest.h>

#include <cmath>

#include "world/CameraPath.h"

namespace {

// Sets only the position; the rotation and the key's other fields keep their defaults.
CameraPathKey Key( float x, float y, float z ) {
	CameraPathKey k;
	k.position = Q_Vector( x, y, z, 1.0f );
	return k;
}

// A linear speed profile from ( 0, 0 ) to ( 1, 1 ).
void LinearTiming( CameraPath &path ) {
	// Drops the keys already in the profile, so that just these two shape it. Callers do this
	// before Build, which fills the timing table from the profile.
	path.timing.Reset();
	path.timing.AddKey( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	path.timing.AddKey( Q_Vector( 1.0f, 1.0f, 0.0f ) );
	path.timing.PrepareTangents( false );
}

TEST( CameraPath, TwoKeysMoveAtUniformParameterSpeedAndTIsClamped ) {
	CameraPath path;
	path.keys = { Key( 0.0f, 0.0f, 10.0f ), Key( 100.0f, 0.0f, 10.0f ) };
	path.Build();
	Q_Vector	 p;
	Q_Quaternion q;
	ASSERT_TRUE( path.Evaluate( 0.0f, p, q ) );
	EXPECT_NEAR( p.x, 0.0f, 1e-4f );
	ASSERT_TRUE( path.Evaluate( 1.0f, p, q ) );
	EXPECT_NEAR( p.x, 100.0f, 1e-3f );
	EXPECT_NEAR( p.z, 10.0f, 1e-4f );
	ASSERT_TRUE( path.Evaluate( -3.0f, p, q ) );
	EXPECT_NEAR( p.x, 0.0f, 1e-4f ) << "below 0 gives the first point";
	ASSERT_TRUE( path.Evaluate( 7.0f, p, q ) );
	EXPECT_NEAR( p.x, 100.0f, 1e-3f ) << "above 1 gives the last point";
	ASSERT_TRUE( path.Evaluate( 0.5f, p, q ) );
	EXPECT_NEAR( p.x, 50.0f, 1e-3f ) << "a symmetric segment is half-way at half the time";
}

TEST( CameraPath, SegmentsShareTheTimeEquallyWithoutTheDistanceFlag ) {
	CameraPath path;
	// The segments are 10 and 100 long. Each gets half the time, so t = 0.5 lands on x = 10;
	// sharing by length would put it near the middle of the whole path.
	path.keys = { Key( 0.0f, 0.0f, 0.0f ), Key( 10.0f, 0.0f, 0.0f ), Key( 110.0f, 0.0f, 0.0f ) };
	path.Build();
	Q_Vector	 p;
	Q_Quaternion q;
	ASSERT_TRUE( path.Evaluate( 0.5f, p, q ) );
	EXPECT_NEAR( p.x, 10.0f, 1e-3f ) << "the middle key at half the time, however short its segment";
}

TEST( CameraPath, ByDistanceALinearProfileGivesConstantSpeed ) {
	CameraPath path;
	path.byDistance = true;
	path.keys = { Key( 0.0f, 0.0f, 0.0f ), Key( 10.0f, 0.0f, 0.0f ), Key( 110.0f, 0.0f, 0.0f ) };
	LinearTiming( path );
	path.Build();
	ASSERT_EQ( path.GetTimingTable().size(), CameraPath::TIMING_SAMPLES );
	// the length covered in each tenth of the time, measured along the curve
	Q_Vector	 p, previous;
	Q_Quaternion q;
	ASSERT_TRUE( path.Evaluate( 0.0f, previous, q ) );
	float lengths[10] = {};
	// 500 steps fall into 10 groups of 50, and the short chords of a group add up to nearly its
	// length along the curve. With equal time per segment, the first five groups together would
	// cover only the short segment, so uneven speed shows clearly.
	for ( int i = 0; i < 500; i++ ) {
		ASSERT_TRUE( path.Evaluate( static_cast<float>( i + 1 ) / 500.0f, p, q ) );
		lengths[i / 50] += std::sqrt( p.DistanceSquared( previous ) );
		previous = p;
	}
	const float total = path.positions.GetTotalLength();
	for ( float l : lengths ) {
		EXPECT_NEAR( l, total * 0.1f, total * 0.01f ) << "equal steps of time cover equal lengths";
	}
	EXPECT_NEAR( path.LookupTiming( 0.25f ), 0.25f, 1e-3f );
}

TEST( CameraPath, WithoutATimingProfileADistancePathStaysAtItsStart ) {
	CameraPath path;
	path.byDistance = true;
	path.keys = { Key( 5.0f, 0.0f, 0.0f ), Key( 50.0f, 0.0f, 0.0f ) };
	// With no profile, Build leaves the table empty and the lookup returns 0 for a time of 0.7.
	// Evaluate still succeeds, but gives the first key at x = 5.
	path.Build();
	EXPECT_TRUE( path.GetTimingTable().empty() );
	EXPECT_EQ( path.LookupTiming( 0.7f ), 0.0f );
	Q_Vector	 p;
	Q_Quaternion q;
	ASSERT_TRUE( path.Evaluate( 0.7f, p, q ) );
	EXPECT_NEAR( p.x, 5.0f, 1e-3f );
}

TEST( CameraPath, OneKeyGivesItsPoseAndNoKeyGivesNone ) {
	CameraPath	  path;
	CameraPathKey k = Key( 3.0f, 4.0f, 5.0f );
	// The constructor takes w first, so the 1 goes to z: a half turn about the z axis, which
	// cannot be mistaken for the identity.
	k.rotation = Q_Quaternion( 0.0f, 0.0f, 0.0f, 1.0f );
	path.keys = { k };
	path.Build();
	Q_Vector	 p;
	Q_Quaternion q;
	for ( float t : { 0.0f, 0.5f, 1.0f } ) {
		ASSERT_TRUE( path.Evaluate( t, p, q ) );
		// The comparisons are exact because a single key is handed back as it is, whatever t is.
		EXPECT_EQ( p.x, 3.0f );
		EXPECT_EQ( p.y, 4.0f );
		EXPECT_EQ( p.z, 5.0f );
		EXPECT_EQ( q.z, 1.0f );
	}
	CameraPath empty;
	empty.Build();
	// A marker value: with no keys Evaluate must return false and leave the output alone, so the
	// caller can go on using the position it had.
	p = Q_Vector( 9.0f, 9.0f, 9.0f );
	EXPECT_FALSE( empty.Evaluate( 0.5f, p, q ) );
	EXPECT_EQ( p.x, 9.0f ) << "the caller keeps its eye";
}

TEST( CameraPath, AssignCopiesTheTimingTableExactly ) {
	CameraPath path;
	path.name.AssignNarrow( "Intro" );
	path.byDistance = true;
	path.duration = 4000;
	path.keys = { Key( 0.0f, 0.0f, 0.0f ), Key( 10.0f, 0.0f, 0.0f ) };
	LinearTiming( path );
	path.Build();
	// the profile changes after the build: a copy sampled again would have a table of two segments
	path.timing.AddKey( Q_Vector( 2.0f, 1.0f, 0.0f ) );
	path.timing.PrepareTangents( false );
	CameraPath copy;
	// Assignment has to carry over the built table as well as the keys and settings. Since the
	// profile no longer matches that table, rebuilding from it would change the copy's motion.
	copy = path;
	ASSERT_EQ( copy.GetTimingTable().size(), path.GetTimingTable().size() );
	for ( size_t i = 0; i < path.GetTimingTable().size(); i++ ) {
		EXPECT_EQ( copy.GetTimingTable()[i].x, path.GetTimingTable()[i].x );
		EXPECT_EQ( copy.GetTimingTable()[i].y, path.GetTimingTable()[i].y );
	}
	EXPECT_TRUE( copy.name == path.name );
	EXPECT_EQ( copy.duration, 4000 );
	EXPECT_EQ( copy.keys.size(), 2u );
	Q_Vector	 a, b;
	Q_Quaternion q;
	ASSERT_TRUE( path.Evaluate( 0.3f, a, q ) );
	ASSERT_TRUE( copy.Evaluate( 0.3f, b, q ) );
	// Equal keys and an equal table must give the same position to the last bit, so no tolerance
	// is allowed.
	EXPECT_EQ( a.x, b.x );
}

} // namespace
