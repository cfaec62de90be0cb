/*
 * Checks position and rotation splines, first built key by key and then read from byte images.
 * Tangents and the arc-length table are derived from the keys, so a spline of two or more keys
 * built here goes through PrepareTangents before it is evaluated. Evaluate takes a fraction of the
 * whole path from 0 to 1, while EvaluateAtParameter counts in keys, so 1.5 lies inside the segment
 * from key 1 to key 2. File fixtures pass through a memory Q_File into ReadFromFile, and damaged
 * copies must be refused without leaving a usable table or keys behind.
 */
#include <cstring>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_QuaternionSpline.h"
#include "base/Q_VectorSpline.h"
#include "tests/base/math_test_util.h"
#include "tools/MathWriters.h"

namespace {

class MathSpline : public MathTest {};

// The two segments are 10 and 20 long on purpose: with equal ones, travel by key parameter and
// travel by arc length would look the same. The mode is set before PrepareTangents( true ), which
// leaves the table ready in arc-length mode.
Q_VectorSpline Line( bool arcLength ) {
	Q_VectorSpline s;
	s.SetArcLengthMode( arcLength );
	s.AddKey( Q_Vector( 0, 0, 0 ) );
	s.AddKey( Q_Vector( 10, 0, 0 ) );
	s.AddKey( Q_Vector( 30, 0, 0 ) );
	s.PrepareTangents( true );
	return s;
}

TEST_F( MathSpline, TwoKeyTangentsAreTheReflectedChord ) {
	Q_VectorSpline s;
	s.AddKey( Q_Vector( 1, 2, 3 ) );
	s.AddKey( Q_Vector( 5, 0, 3 ) );
	s.FindKey( 0 )->tension = 0.5f;
	s.FindKey( 1 )->tension = 0.5f;
	s.PrepareTangents( false );
	for ( uint32_t i = 0; i < 2; i++ ) {
		// The chord is ( 4, -2, 0 ), and a tension of 0.5 halves it to ( 2, -1, 0 ) at both keys.
		const Q_Vector &t = s.FindKey( i )->tangent;
		EXPECT_TRUE( VecNear( t, 2.0f, -1.0f, 0.0f, 1e-6f ) ) << i; // ( 1 - 0.5 ) * ( P1 - P0 )
		EXPECT_EQ( t.w, 1.0f );
	}
	EXPECT_EQ( s.FindKey( 2 ), nullptr );
}

TEST_F( MathSpline, EvaluationAtKeysAndEnds ) {
	Q_VectorSpline s = Line( false );
	struct Case {
		float s;
		float x;
	};
	// Parameters outside 0 to 2 are held at the end keys: -1 gives the first position and 7 the
	// last, with no extrapolation.
	const Case cases[] = { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 2.0f, 30.0f }, { 7.0f, 30.0f } };
	for ( const Case &c : cases ) {
		// The 5 in w is a marker: evaluation must write x, y and z and leave w as the caller had
		// it.
		Q_Vector out( 0, 0, 0, 5 );
		ASSERT_TRUE( s.EvaluateAtParameter( c.s, out ) );
		EXPECT_EQ( out.x, c.x ) << c.s;
		EXPECT_EQ( out.w, 5.0f );
	}
	Q_Vector mid;
	ASSERT_TRUE( s.Evaluate( 0.5f, mid ) ); // equal shares: the middle key
	EXPECT_EQ( mid.x, 10.0f );
	// Two segments share the fraction equally, so 0.25 * 2 is parameter 0.5, halfway through the
	// first one.
	ASSERT_TRUE( s.Evaluate( 0.25f, mid ) );
	Q_Vector half;
	s.EvaluateAtParameter( 0.5f, half );
	EXPECT_EQ( mid.x, half.x );

	// One key makes no segment, so both calls must report failure and leave the output vector
	// alone.
	Q_VectorSpline one;
	one.AddKey( Q_Vector( 1, 1, 1 ) );
	Q_Vector untouched( 7, 7, 7 );
	EXPECT_FALSE( one.Evaluate( 0.5f, untouched ) );
	EXPECT_FALSE( one.EvaluateAtParameter( 0.0f, untouched ) );
	EXPECT_EQ( untouched.x, 7.0f );
}

TEST_F( MathSpline, KochanekBartelsTangents ) {
	Q_VectorSpline cardinal = Line( false );
	Q_VectorSpline tcb = Line( false );
	tcb.SetKind( 2 );
	tcb.PrepareTangents( false );
	for ( float s : { 0.3f, 1.0f, 1.6f } ) {
		Q_Vector a, b;
		cardinal.EvaluateAtParameter( s, a );
		tcb.EvaluateAtParameter( s, b );
		EXPECT_NEAR( a.x, b.x, 1e-4f ) << s; // zero tension, continuity and bias: the same curve
	}
	Q_VectorSplineKey *k = tcb.FindKey( 1 );
	// Key 1 has a chord of 10 behind it and 20 ahead. Bias 1 gives the chord behind full weight
	// and the one ahead none, so both tangents are 10.
	k->bias = 1.0f;
	// Writing a key's field does not touch its stored tangents, so they must be prepared again
	// after each change.
	tcb.PrepareTangents( false );
	EXPECT_TRUE( VecNear( k->inTangent, 10.0f, 0.0f, 0.0f, 1e-5f ) ); // all from the incoming side
	EXPECT_TRUE( VecNear( k->outTangent, 10.0f, 0.0f, 0.0f, 1e-5f ) );
	k->bias = 0.0f;
	// Continuity 1 swaps the sides: the incoming tangent takes the chord ahead, 20, and the
	// outgoing one the chord behind, 10, which puts a corner at the key.
	k->continuity = 1.0f;
	tcb.PrepareTangents( false );
	EXPECT_TRUE( VecNear( k->inTangent, 20.0f, 0.0f, 0.0f, 1e-5f ) );
	EXPECT_TRUE( VecNear( k->outTangent, 10.0f, 0.0f, 0.0f, 1e-5f ) );
}

TEST_F( MathSpline, ArcLengthTable ) {
	Q_VectorSpline s = Line( true );
	ASSERT_TRUE( s.HasArcLengthTable() );
	EXPECT_NEAR( s.GetTotalLength(), 30.0f, 0.01f );
	EXPECT_EQ( s.FindKey( 2 )->cumulativeLength, s.GetTotalLength() );
	// A row belongs to a segment and holds 100 lengths measured from the start of the whole
	// spline, so the last column of row 0 is the length at key 1. Three keys make two rows, hence
	// no row 2.
	EXPECT_EQ( s.GetArcLengthRow( 0 )[99], s.FindKey( 1 )->cumulativeLength );
	EXPECT_EQ( s.GetArcLengthRow( 2 ), nullptr );

	EXPECT_EQ( s.GetParameterAtLength( 0.0f ), 0.0f );
	EXPECT_NEAR( s.GetParameterAtLength( s.GetTotalLength() ), 2.0f, 1e-5f );
	// Lengths before the start or past the end are held to the first and last parameter.
	EXPECT_EQ( s.GetParameterAtLength( -5.0f ), 0.0f );
	EXPECT_NEAR( s.GetParameterAtLength( 1e6f ), 2.0f, 1e-5f );
	EXPECT_NEAR( s.GetParameterAtFraction( 1.0f ), 2.0f, 1e-5f );

	// By arc length the path is travelled evenly.
	for ( float u : { 0.1f, 0.5f, 0.8f } ) {
		// At u = 0.5 the point is at x = 15, inside the second segment; without arc-length mode
		// the same fraction lands on the middle key at x = 10.
		Q_Vector p;
		ASSERT_TRUE( s.Evaluate( u, p ) );
		EXPECT_NEAR( p.x, 30.0f * u, 0.05f ) << u;
	}

	Q_VectorSpline copy;
	// Assignment must carry the table along with the keys, or the copy would need a rebuild before
	// it could be used by length.
	copy = s;
	ASSERT_TRUE( copy.HasArcLengthTable() );
	EXPECT_EQ( copy.GetArcLengthRow( 1 )[40], s.GetArcLengthRow( 1 )[40] );

	// A new key makes the old lengths wrong, so AddKey drops the table until it is built again.
	// With four keys the end of the path is then parameter 3.
	s.AddKey( Q_Vector( 40, 0, 0 ) );
	EXPECT_FALSE( s.HasArcLengthTable() );
	EXPECT_EQ( s.GetParameterAtLength( 5.0f ), 0.0f ); // no table: no answer, no fault
	s.BuildArcLengthTable();
	EXPECT_NEAR( s.GetParameterAtLength( s.GetTotalLength() ), 3.0f, 1e-5f );
}

// Two equal positions give a segment of length 0, where the share of the length covered would be 0
// / 0, a NaN that would spread into the evaluated position.
TEST_F( MathSpline, ZeroLengthSegmentGivesAFiniteParameter ) {
	Q_VectorSpline s;
	s.SetArcLengthMode( true );
	s.AddKey( Q_Vector( 1, 1, 1 ) );
	s.AddKey( Q_Vector( 1, 1, 1 ) );
	s.PrepareTangents( true );
	EXPECT_EQ( s.GetTotalLength(), 0.0f );
	EXPECT_FALSE( std::isnan( s.GetParameterAtLength( 0.0f ) ) );
	Q_Vector p;
	EXPECT_TRUE( s.Evaluate( 0.5f, p ) );
	EXPECT_TRUE( VecNear( p, 1, 1, 1, 0 ) );
}

/*
===============================================================================
	rotation splines
===============================================================================
*/

Q_Quaternion AboutZ( float angle ) {
	Q_Quaternion q;
	q.SetAxisAngle( 0, 0, 1, angle );
	return q;
}

TEST_F( MathSpline, RotationSplinePassesThroughItsKeys ) {
	Q_QuaternionSpline s;
	// Away from the identity, where the mapping is singular.
	s.AddKey( AboutZ( 1.0f ) );
	s.AddKey( AboutZ( 1.8f ) );
	s.AddKey( AboutZ( 2.2f ) );
	s.PrepareTangents();
	for ( uint32_t i = 0; i < 3; i++ ) {
		Q_Quaternion q;
		ASSERT_TRUE( s.EvaluateAtParameter( (float)i, q ) );
		// Compared as rotations and not by component, since q and -q turn a body the same way.
		EXPECT_TRUE( SameRotation( q, s.FindKey( i )->rotation, 1e-4f ) ) << i;
	}
	Q_Quaternion mid;
	// Fraction 0.25 of two segments is parameter 0.5, between the angles 1.0 and 1.8, so about
	// 1.4. The tolerance is wide because the curve need not be linear in the angle.
	ASSERT_TRUE( s.Evaluate( 0.25f, mid ) );
	Q_Vector axis;
	float	 angle;
	mid.GetAxisAngle( axis, angle );
	EXPECT_NEAR( angle, 1.4f, 0.05f );
	EXPECT_TRUE( VecNear( axis, 0, 0, 1, 1e-3f ) );

	Q_QuaternionSpline one;
	one.AddKey( AboutZ( 0.5f ) );
	// An all-zero quaternion is no rotation, so even an identity written by mistake would show in
	// w.
	Q_Quaternion untouched( 0, 0, 0, 0 );
	EXPECT_FALSE( one.Evaluate( 0.5f, untouched ) );
	EXPECT_EQ( untouched.w, 0.0f );
}

TEST_F( MathSpline, OppositeSignKeysAreOneRotation ) {
	const Q_Quaternion q = AboutZ( 0.8f );
	Q_QuaternionSpline s;
	s.AddKey( q );
	// The second key is the first with its sign turned. Interpolating the raw components would
	// pass through zero halfway, so the inner parameters 0.3 and 0.5 matter more than the ends.
	s.AddKey( Q_Quaternion( -q.w, -q.x, -q.y, -q.z ) );
	s.PrepareTangents();
	for ( float t : { 0.0f, 0.3f, 0.5f, 1.0f } ) {
		Q_Quaternion r;
		ASSERT_TRUE( s.EvaluateAtParameter( t, r ) );
		EXPECT_TRUE( SameRotation( r, q, 1e-4f ) ) << t;
	}
}

// Both keys sit exactly where the mapping is singular, and the curve between them must still come
// out as the identity.
TEST_F( MathSpline, IdentityKeysEvaluateToTheIdentity ) {
	Q_QuaternionSpline s;
	s.AddKey( Q_Quaternion() );
	s.AddKey( Q_Quaternion() );
	s.PrepareTangents();
	Q_Quaternion r;
	ASSERT_TRUE( s.EvaluateAtParameter( 0.5f, r ) );
	EXPECT_TRUE( QuatNear( r, Q_Quaternion(), 1e-5f ) );
}

TEST_F( MathSpline, ExtrapolateAlongTheArc ) {
	// The factor counts steps from the first rotation: 0 + 2 * 0.5 gives angle 1.0, and below 0.5
	// - 1 * 0.5 gives 0. Equal rotations have a step of zero, so a factor of 3 changes nothing.
	const Q_Quaternion e = Q_QuaternionSpline::Extrapolate( AboutZ( 0.0f ), AboutZ( 0.5f ), 2.0f );
	EXPECT_TRUE( QuatNear( e, AboutZ( 1.0f ), 2e-3f ) );
	const Q_Quaternion back = Q_QuaternionSpline::Extrapolate( AboutZ( 0.5f ), AboutZ( 1.0f ), -1.0f );
	EXPECT_TRUE( QuatNear( back, AboutZ( 0.0f ), 2e-3f ) );
	const Q_Quaternion same = Q_QuaternionSpline::Extrapolate( AboutZ( 0.5f ), AboutZ( 0.5f ), 3.0f );
	EXPECT_TRUE( QuatNear( same, AboutZ( 0.5f ), 1e-4f ) );
}

/*
===============================================================================
	file forms
===============================================================================
*/

// Little-endian bytes of a fixture.
class Bytes {
public:
	std::vector<uint8_t> data;
	// Shifting the value out byte by byte fixes the order whatever the host's own is; 101 becomes
	// 65 00 00 00 in hex. Returning the object lets a fixture be written as one chain.
	Bytes				&U32( uint32_t v ) {
					  for ( int i = 0; i < 4; i++ ) {
						  data.push_back( (uint8_t)( v >> ( i * 8 ) ) );
		  }
					  return *this;
	}
	Bytes &U8( uint8_t v ) {
		data.push_back( v );
		return *this;
	}
	Bytes &F( float f ) {
		uint32_t v;
		// Copies the float's bit pattern; a cast would convert the value to an integer instead.
		std::memcpy( &v, &f, 4 );
		return U32( v );
	}
	Bytes &Vec( float x, float y, float z, float w ) { return F( x ).F( y ).F( z ).F( w ); }
};

// A position spline file of the given keys along x, with an optional table of rows x columns.
Bytes VectorSplineFile( uint32_t version, uint32_t keys, bool table, uint32_t rows, uint32_t columns, uint8_t flag = 1 ) {
	VectorSplineForm form;
	form.version = version;
	form.kind = 1;
	form.ownerValue = 77;
	// The subtraction is unsigned, so keys must be at least 1; zero would wrap round to a huge
	// length.
	form.totalLength = 10.0f * (float)( keys - 1 );
	form.arcLengthFlag = flag;
	form.tablePresent = table;
	form.rows = rows;
	form.columns = columns;
	for ( uint32_t r = 0; r < rows; r++ ) {
		for ( uint32_t c = 0; c < columns; c++ ) {
			// Lengths rise by 0.1 per column, so with 100 columns row 1 runs from 10.1 to 20,
			// which agrees with the cumulative length of key 2.
			form.table.push_back( 10.0f * (float)r + 0.1f * (float)( c + 1 ) );
		}
	}
	for ( uint32_t k = 0; k < keys; k++ ) {
		Q_VectorSplineKey key;
		key.index = k;
		key.cumulativeLength = 10.0f * (float)k;
		key.position = Q_Vector( 10.0f * (float)k, 0, 0 );
		// Tangents equal to the chord of 10 make each segment a straight line travelled evenly, so
		// expected positions can be read off directly.
		key.tangent = key.inTangent = key.outTangent = Q_Vector( 10, 0, 0 );
		key.tension = key.continuity = key.bias = 0.0f;
		form.keys.push_back( key );
	}
	ByteSink sink;
	WriteVectorSpline( sink, form );
	Bytes b;
	b.data = sink.bytes;
	return b;
}

bool ReadVectorSpline( const Bytes &b, Q_VectorSpline &s ) {
	Q_File f;
	// An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
	// function that returns bool.
	EXPECT_TRUE( f.OpenMemory( b.data.data(), (unsigned int)b.data.size(), false ) );
	return s.ReadFromFile( f );
}

TEST_F( MathSpline, ReadsAPositionSplineWithItsTable ) {
	Q_VectorSpline s;
	ASSERT_TRUE( ReadVectorSpline( VectorSplineFile( 101, 3, true, 2, 100 ), s ) );
	EXPECT_EQ( s.GetKeyCount(), 3u );
	EXPECT_EQ( s.GetKind(), 1u );
	EXPECT_EQ( s.GetOwnerValue(), 77u );
	EXPECT_EQ( s.GetTotalLength(), 20.0f );
	ASSERT_TRUE( s.HasArcLengthTable() );
	EXPECT_EQ( s.GetArcLengthRow( 1 )[99], 20.0f );
	EXPECT_TRUE( VecNear( s.FindKey( 2 )->position, 20, 0, 0, 0 ) );
	Q_Vector p;
	EXPECT_TRUE( s.EvaluateAtParameter( 1.0f, p ) );
	EXPECT_EQ( p.x, 10.0f );
}

TEST_F( MathSpline, RefusesTablesThatDoNotMatchTheKeys ) {
	struct Case {
		const char *what;
		Bytes		file;
	};
	const Case cases[] = {
		{ "rows other than keys - 1", VectorSplineFile( 101, 3, true, 5, 100 ) },
		{ "too few rows", VectorSplineFile( 101, 3, true, 1, 100 ) },
		{ "columns other than 100", VectorSplineFile( 101, 3, true, 2, 99 ) },
		{ "a table beyond the end", VectorSplineFile( 101, 3, true, 2, 100 ).U32( 0 ) },
	};
	for ( const Case &c : cases ) {
		Q_VectorSpline s;
		Bytes		   file = c.file;
		if ( std::strcmp( c.what, "a table beyond the end" ) == 0 ) {
			// Claim far more rows than the file holds.
			file.data[18] = 0xFF;
			file.data[19] = 0xFF;
			file.data[20] = 0xFF;
		}
		EXPECT_FALSE( ReadVectorSpline( file, s ) ) << c.what;
		EXPECT_FALSE( s.HasArcLengthTable() ) << c.what;
	}
}

TEST_F( MathSpline, ShortOrBloatedFilesFail ) {
	Bytes whole = VectorSplineFile( 101, 3, false, 0, 0, 0 );
	Bytes cut = whole;
	// The last key takes 84 bytes, so losing 10 leaves it incomplete. The same spline object then
	// reads the whole file, which shows that a failed read does not spoil the next one.
	cut.data.resize( cut.data.size() - 10 );
	Q_VectorSpline s;
	EXPECT_FALSE( ReadVectorSpline( cut, s ) );
	EXPECT_TRUE( ReadVectorSpline( whole, s ) );
	EXPECT_EQ( s.GetKeyCount(), 3u );

	Bytes huge = VectorSplineFile( 101, 1, false, 0, 0, 0 );
	// Without a table the key count moves up to byte 18. At 84 bytes a key this claims about 1.4
	// billion bytes, and the spline must drop the three keys it held before.
	huge.data[18] = 0xFF; // key count 0x00FFFFFF
	huge.data[19] = 0xFF;
	huge.data[20] = 0xFF;
	EXPECT_FALSE( ReadVectorSpline( huge, s ) );
	EXPECT_EQ( s.GetKeyCount(), 0u );
}

// The flag asks for arc-length travel but the file brings no lengths, so the read itself must
// build them; half of the 20 units is then x = 10.
TEST_F( MathSpline, FlagWithoutTableGetsItsTableBuilt ) {
	Q_VectorSpline s;
	ASSERT_TRUE( ReadVectorSpline( VectorSplineFile( 101, 3, false, 0, 0, 1 ), s ) );
	ASSERT_TRUE( s.HasArcLengthTable() );
	Q_Vector p;
	EXPECT_TRUE( s.Evaluate( 0.5f, p ) );
	EXPECT_NEAR( p.x, 10.0f, 0.1f );
}

TEST_F( MathSpline, KeysWhoseIndexIsNotTheirPlaceAreRefused ) {
	// Without a table the keys start at byte 22; key k's index is its first word. A wrong index would
	// send every lookup into a search and the built table into quadratic time.
	const struct {
		const char *what;
		uint32_t	indices[3];
		bool		accepted;
	} cases[] = {
		{ "in place", { 0, 1, 2 }, true },
		{ "an index beyond the keys", { 0, 5, 2 }, false },
		{ "a repeated index", { 0, 0, 2 }, false },
		{ "two keys swapped", { 0, 2, 1 }, false },
		{ "counted from one", { 1, 2, 3 }, false },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		Bytes b = VectorSplineFile( 101, 3, false, 0, 0, 1 );
		for ( uint32_t k = 0; k < 3; k++ ) {
			// The offset is the 18-byte header plus the 4-byte key count, then 84 bytes for each
			// earlier key: key 2 starts at 22 + 168 = 190.
			std::memcpy( &b.data[22 + 84 * k], &c.indices[k], 4 );
		}
		Q_VectorSpline s;
		EXPECT_EQ( ReadVectorSpline( b, s ), c.accepted );
		// The fixture sets the arc-length flag, so an accepted file gets a built table and a
		// refused one must have none.
		EXPECT_EQ( s.HasArcLengthTable(), c.accepted );
	}
	// Rotation keys (96 bytes from byte 16) carry the same rule.
	Bytes r;
	r.U32( 101 ).U32( 2 ).U32( 5 ).U32( 2 );
	for ( uint32_t index : { 0u, 7u } ) {
		// An index, five vectors of 16 bytes and three floats make 4 + 80 + 12 = 96 bytes.
		r.U32( index ).Vec( 1, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 0, 0 );
		r.F( 0 ).F( 0 ).F( 0 );
	}
	Q_File f;
	ASSERT_TRUE( f.OpenMemory( r.data.data(), (unsigned int)r.data.size(), false ) );
	Q_QuaternionSpline q;
	EXPECT_FALSE( q.ReadFromFile( f ) );
	EXPECT_EQ( q.FindKey( 7 ), nullptr );
}

// A wrong version in a position spline ends the process, so the read runs in a death test's child
// process. A rotation spline of version 100 just returns false.
TEST_F( MathSpline, PositionSplineOfAnotherVersionIsFatal ) {
	const Bytes b = VectorSplineFile( 100, 2, false, 0, 0, 0 );
	EXPECT_EXIT(
		{
			Q_VectorSpline s;
			ReadVectorSpline( b, s );
		},
		::testing::ExitedWithCode( 1 ), "Tried to load invalid Version." );
}

// A spline built key by key, stored by the writer and read back, keeps its table, its keys and
// every evaluation bit for bit; the same for a rotation spline.
TEST_F( MathSpline, WrittenSplinesReadBackUnchanged ) {
	Q_VectorSpline built = Line( true );
	built.SetKind( 2 );
	built.FindKey( 1 )->tension = 0.25f;
	// Kind and tension changed after Line had prepared the spline, so tangents and lengths are
	// made anew before the form is taken; stale ones would be stored otherwise.
	built.PrepareTangents( true );
	ByteSink sink;
	WriteVectorSpline( sink, VectorSplineForm::FormOf( built ) );
	Bytes b;
	b.data = sink.bytes;
	// Header, row and column counts, two rows of 100 floats, key count and three keys: 18 + 8 +
	// 800 + 4 + 252 = 1082 bytes.
	EXPECT_EQ( b.data.size(), 18u + 8u + 2u * 100u * 4u + 4u + 3u * 84u );

	Q_VectorSpline back;
	ASSERT_TRUE( ReadVectorSpline( b, back ) );
	ASSERT_TRUE( back.HasArcLengthTable() );
	EXPECT_EQ( back.GetKind(), 2u );
	EXPECT_TRUE( SameBits( back.GetTotalLength(), built.GetTotalLength() ) );
	for ( uint32_t r = 0; r < 2; r++ ) {
		EXPECT_EQ( std::memcmp( back.GetArcLengthRow( r ), built.GetArcLengthRow( r ), 400 ), 0 ) << r;
	}
	// The step is a power of two, so the sums are exact and the loop does reach u = 1, the end of
	// the path.
	for ( float u = 0.0f; u <= 1.0f; u += 0.0625f ) {
		Q_Vector p, q;
		ASSERT_TRUE( built.Evaluate( u, p ) );
		ASSERT_TRUE( back.Evaluate( u, q ) );
		EXPECT_TRUE( SameBits( p.x, q.x ) && SameBits( p.y, q.y ) && SameBits( p.z, q.z ) ) << u;
	}

	Q_QuaternionSpline rot;
	rot.SetKind( 2 );
	Q_Quaternion q;
	q.SetAxisAngle( 0, 0, 1, 0.5f );
	rot.AddKey( Q_Quaternion() );
	rot.AddKey( q );
	q.SetAxisAngle( 1, 0, 0, 1.0f );
	rot.AddKey( q );
	rot.PrepareTangents();
	ByteSink rotSink;
	WriteQuaternionSpline( rotSink, QuaternionSplineForm::FormOf( rot ) );
	EXPECT_EQ( rotSink.Size(), 16u + 3u * 96u );
	Q_File f;
	ASSERT_TRUE( f.OpenMemory( rotSink.bytes.data(), (unsigned int)rotSink.Size(), false ) );
	Q_QuaternionSpline rotBack;
	ASSERT_TRUE( rotBack.ReadFromFile( f ) );
	for ( float u = 0.0f; u <= 1.0f; u += 0.125f ) {
		Q_Quaternion a, c;
		ASSERT_TRUE( rot.Evaluate( u, a ) );
		ASSERT_TRUE( rotBack.Evaluate( u, c ) );
		EXPECT_EQ( a, c ) << u;
	}
}

TEST_F( MathSpline, ReadsARotationSpline ) {
	auto file = []( uint32_t version, uint32_t keys ) {
		Bytes b;
		b.U32( version ).U32( 2 ).U32( 5 ).U32( keys );
		for ( uint32_t k = 0; k < keys; k++ ) {
			// Only the fifth vector has a 1 at index 2, so the check on mapped below shows that
			// this vector, and no other, was read into it.
			b.U32( k ).Vec( 1, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 0, 0 ).Vec( 0, 0, 1, 0 );
			b.F( 0 ).F( 0 ).F( 0 );
		}
		return b;
	};
	auto read = []( const Bytes &b, Q_QuaternionSpline &s ) {
		Q_File f;
		EXPECT_TRUE( f.OpenMemory( b.data.data(), (unsigned int)b.data.size(), false ) );
		return s.ReadFromFile( f );
	};
	Q_QuaternionSpline s;
	ASSERT_TRUE( read( file( 101, 2 ), s ) );
	EXPECT_EQ( s.GetKeyCount(), 2u );
	EXPECT_EQ( s.GetKind(), 2u );
	EXPECT_EQ( s.FindKey( 1 )->mapped[2], 1.0f );
	Q_Quaternion q;
	EXPECT_TRUE( s.Evaluate( 0.5f, q ) );
	EXPECT_TRUE( QuatNear( q, Q_Quaternion(), 1e-5f ) );

	EXPECT_FALSE( read( file( 100, 2 ), s ) );
	Bytes cut = file( 101, 2 );
	// A single missing byte is enough: the last key is incomplete and the file is refused.
	cut.data.resize( cut.data.size() - 1 );
	EXPECT_FALSE( read( cut, s ) );
}

} // namespace
