// File forms of the math records: little-endian fields in the order the formats give, and reads
// that fail cleanly on short data.

#include <cstring>
#include <string>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "tests/base/file_test_util.h"
#include "tests/base/math_test_util.h"
#include "tools/MathWriters.h"

namespace {

// Builds the expected bytes by shifting, lowest byte first, so the result doesn't depend on the
// host's byte order. 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
std::string FloatBytes( std::initializer_list<float> values ) {
	std::string s;
	for ( float f : values ) {
		uint32_t v;
		std::memcpy( &v, &f, 4 );
		for ( int i = 0; i < 4; i++ ) {
			s.push_back( (char)( v >> ( i * 8 ) ) );
		}
	}
	return s;
}

class MathFileForms : public TempDirTest {
protected:
	template <class T>
	bool Write( const T &value, const std::string &name ) {
		Q_File f;
		if ( !f.OpenWrite( Engine( name ) ) ) {
			return false;
		}
		const bool ok = value.WriteToFile( f );
		// Close comes first in the condition so that it runs even after a failed write.
		return f.Close() && ok;
	}

	template <class T>
	bool ReadBytes( T &value, const std::string &bytes ) {
		Q_File f;
		// EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function
		// that returns a value.
		EXPECT_TRUE( f.OpenMemory( bytes.data(), (unsigned int)bytes.size(), false ) );
		return value.ReadFromFile( f );
	}
};

TEST_F( MathFileForms, Colours ) {
	ASSERT_TRUE( Write( Q_Color( 0x80FF4020u ), "c" ) );
	EXPECT_EQ( ReadHost( "c" ), std::string( "\x20\x40\xFF\x80", 4 ) );
	Q_Color c;
	EXPECT_TRUE( ReadBytes( c, ReadHost( "c" ) ) );
	EXPECT_EQ( c.value, 0x80FF4020u );
	EXPECT_FALSE( ReadBytes( c, std::string( "\x01\x02", 2 ) ) );

	ASSERT_TRUE( Write( Q_ColorFloat( 0.25f, 0.5f, 0.75f, 1.0f ), "cf" ) );
	// The record has five floats, 20 bytes: a leading 1.0 and then the four components.
	EXPECT_EQ( ReadHost( "cf" ), FloatBytes( { 1.0f, 0.25f, 0.5f, 0.75f, 1.0f } ) );

	Q_ColorFloat f( 9, 9, 9, 9 );
	EXPECT_TRUE( ReadBytes( f, FloatBytes( { -3.0f, 0.1f, 0.2f, 0.3f, 0.4f } ) ) ); // first float ignored
	EXPECT_TRUE( f == Q_ColorFloat( 0.1f, 0.2f, 0.3f, 0.4f ) );
	EXPECT_FALSE( ReadBytes( f, FloatBytes( { 1.0f, 0.5f, 0.5f, 0.5f } ) ) ); // 16 of 20 bytes
	// A short read must leave the colour from the previous read untouched, without a partial
	// update.
	EXPECT_TRUE( f == Q_ColorFloat( 0.1f, 0.2f, 0.3f, 0.4f ) );
}

TEST_F( MathFileForms, TwoVectorRecords ) {
	// The constructor takes the centre first, whereas the file puts the extents first.
	const Q_AlignedBox box( Q_Vector( 4, 5, 6, 7 ), Q_Vector( 1, 2, 3, 0.5f ) );
	ASSERT_TRUE( Write( box, "box" ) );
	EXPECT_EQ( ReadHost( "box" ), FloatBytes( { 1, 2, 3, 0.5f, 4, 5, 6, 7 } ) ); // extents, then centre
	ByteSink sink;
	WriteAlignedBox( sink, box );
	// The ray and the segment are given their vectors in file order, so all three records produce
	// the same 32 bytes.
	WriteRay( sink, Q_Ray( Q_Vector( 1, 2, 3, 0.5f ), Q_Vector( 4, 5, 6, 7 ) ) );
	WriteLineSegment( sink, Q_LineSegment( Q_Vector( 1, 2, 3, 0.5f ), Q_Vector( 4, 5, 6, 7 ) ) );
	EXPECT_EQ( std::string( sink.bytes.begin(), sink.bytes.end() ), ReadHost( "box" ) + ReadHost( "box" ) + ReadHost( "box" ) );

	Q_AlignedBox back;
	EXPECT_TRUE( ReadBytes( back, ReadHost( "box" ) ) );
	EXPECT_TRUE( VecNear( back.center, 4, 5, 6, 0 ) );
	EXPECT_EQ( back.center.w, 7.0f );
	back.ClearXYZ();
	EXPECT_EQ( back.extents.w, 0.5f );

	Q_Ray ray;
	// Six floats are 24 bytes: 16 fill the origin and 8 are too few for the direction. Unlike the
	// float colour, this record keeps the part that was read.
	EXPECT_FALSE( ReadBytes( ray, FloatBytes( { 1, 2, 3, 4, 5, 6 } ) ) ); // short: the first vector only
	EXPECT_TRUE( VecNear( ray.origin, 1, 2, 3, 0 ) );
	EXPECT_TRUE( VecNear( ray.direction, 0, 0, 0, 0 ) );

	Q_LineSegment s;
	EXPECT_TRUE( ReadBytes( s, FloatBytes( { 1, 2, 3, 1, 4, 5, 6, 1 } ) ) );
	Q_Vector end;
	s.GetEnd( end );
	// The second stored vector is the end point itself; as an offset from the start it would give
	// 5, 7, 9.
	EXPECT_TRUE( VecNear( end, 4, 5, 6, 0 ) );
	ASSERT_TRUE( Write( s, "seg" ) );
	EXPECT_EQ( ReadHost( "seg" ).size(), 32u );
}

TEST_F( MathFileForms, OrientedBox ) {
	Q_OrientedBox b( Q_Vector( 4, 5, 6 ), Q_Vector( 1, 2, 3 ) );
	b.SetOrientation( Q_Quaternion( 0.5f, 0.5f, -0.5f, 0.5f ) );
	ASSERT_TRUE( Write( b, "obb" ) );
	// Extents, centre and quaternion make twelve floats, 48 bytes. The fourth component of both
	// vectors is the 1 that the three-argument constructor sets.
	EXPECT_EQ( ReadHost( "obb" ), FloatBytes( { 1, 2, 3, 1, 4, 5, 6, 1, 0.5f, 0.5f, -0.5f, 0.5f } ) );
	ByteSink sink;
	WriteOrientedBox( sink, b );
	EXPECT_EQ( std::string( sink.bytes.begin(), sink.bytes.end() ), ReadHost( "obb" ) );

	Q_OrientedBox back;
	EXPECT_TRUE( ReadBytes( back, ReadHost( "obb" ) ) );
	EXPECT_EQ( back.orientation, b.orientation );
	EXPECT_TRUE( VecNear( back.center, 4, 5, 6, 0 ) );

	Q_OrientedBox cut;
	// The cut at 40 bytes falls inside the quaternion, which starts at byte 32, so the orientation
	// keeps its default.
	EXPECT_FALSE( ReadBytes( cut, ReadHost( "obb" ).substr( 0, 40 ) ) );
	EXPECT_EQ( cut.orientation, Q_Quaternion() );
}

} // namespace
