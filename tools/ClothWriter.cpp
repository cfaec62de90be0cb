/*
 * Turns a cloth form or a rigid-shape form into the bytes of one record by appending to a
 * ByteSink. MakeBannerCloth fills a form in row-major order; WriteCloth then runs the settings,
 * header, node and spring helpers in an order picked by the version, and the same choice decides
 * whether indexes are turned to column-major on the way out. The sections carry no labels, so the
 * order of the calls alone fixes the layout.
 */
#include "tools/ClothWriter.h"

#include <cmath>
#include <cstring>

/*
============
MakeBannerCloth
============
*/
ClothForm MakeBannerCloth( uint16_t columns, uint16_t rows, float spacing, bool pinColumn ) {
	ClothForm form;
	form.columns = columns;
	form.rows = rows;
	for ( uint32_t r = 0; r < rows; r++ ) {
		for ( uint32_t c = 0; c < columns; c++ ) {
			ClothNodeForm n;
			n.position = Q_Vector( static_cast<float>( c ) * spacing, 0.0f, -static_cast<float>( r ) * spacing, 1.0f );
			n.normal = Q_Vector( 0.0f, -1.0f, 0.0f, 0.0f );
			form.nodes.push_back( n );
		}
	}
	const float diagonal = spacing * std::sqrt( 2.0f );
	// Each node adds only the springs towards higher columns and rows, so no pair is joined twice.
	// A 9 x 9 grid gets 72 along the rows, 72 along the columns and 2 for each of its 64 cells,
	// 272 in all.
	for ( uint32_t r = 0; r < rows; r++ ) {
		for ( uint32_t c = 0; c < columns; c++ ) {
			const uint32_t i = r * columns + c;
			if ( c + 1 < columns ) {
				form.springs.push_back( { 0, i, i + 1, spacing, 40.0f, 0.2f } );
			}
			if ( r + 1 < rows ) {
				form.springs.push_back( { 0, i, i + columns, spacing, 40.0f, 0.2f } );
			}
			if ( c + 1 < columns && r + 1 < rows ) {
				form.springs.push_back( { 2, i, i + columns + 1, diagonal, 10.0f, 0.1f } );
				form.springs.push_back( { 2, i + 1, i + columns, diagonal, 10.0f, 0.1f } );
			}
		}
	}
	// Row-major node r * columns is the first of row r, so 9 columns give pins 0, 9, 18 and so on.
	// Without pinColumn the pin list stays empty.
	if ( pinColumn ) {
		for ( uint32_t r = 0; r < rows; r++ ) {
			form.pins.push_back( r * columns );
		}
	}
	return form;
}

ClothForm SampleBannerCloth() {
	ClothForm banner = MakeBannerCloth( 9, 9, 0.35f, true );
	banner.version = 102;
	banner.materialEntry = 16;
	banner.uvAnimations[0] = 16;
	banner.gravity = Q_Vector( 0.0f, 0.0f, -0.5f, 1.0f );
	return banner;
}

namespace {

void Vector4( ByteSink &out, const Q_Vector &v ) {
	out.F32( v.x );
	out.F32( v.y );
	out.F32( v.z );
	out.F32( v.w );
}

// Indexes outside the grid are written as given.
uint32_t ToColumnMajor( const ClothForm &c, uint32_t rowMajor ) {
	// The cast makes the product unsigned: 65535 x 65535 fits in 32 unsigned bits but would
	// overflow an int. The test for zero columns also guards the division below.
	if ( c.columns == 0 || rowMajor >= static_cast<uint32_t>( c.columns ) * c.rows ) {
		return rowMajor;
	}
	// With 3 columns and 2 rows, node 4 is row 1, column 1 and becomes 1 * 2 + 1 = 3.
	const uint32_t row = rowMajor / c.columns;
	const uint32_t column = rowMajor % c.columns;
	return column * c.rows + row;
}

void Settings( ByteSink &out, const ClothForm &c ) {
	// The record has a fixed size and its fields sit at fixed offsets; starting from zeros gives
	// the gaps between them a defined value. The copies below keep the host's byte order, so the
	// layout assumes a little-endian host.
	uint8_t bytes[112] = {};
	bytes[0] = c.selfCollision;
	bytes[1] = c.collide;
	bytes[2] = c.globalWind;
	bytes[3] = c.ownWind;
	const float wind[4] = { c.wind.x, c.wind.y, c.wind.z, c.wind.w };
	const float gravity[4] = { c.gravity.x, c.gravity.y, c.gravity.z, c.gravity.w };
	std::memcpy( bytes + 16, wind, 16 );
	std::memcpy( bytes + 64, gravity, 16 );
	std::memcpy( bytes + 80, &c.linearDrag, 4 );
	bytes[84] = c.aerodynamicDrag;
	std::memcpy( bytes + 88, &c.aerodynamicCoefficient, 4 );
	std::memcpy( bytes + 92, &c.selfCollisionRadius, 4 );
	std::memcpy( bytes + 96, &c.columns, 2 );
	std::memcpy( bytes + 98, &c.rows, 2 );
	std::memcpy( bytes + 100, &c.longestStep, 2 );
	out.Bytes( bytes, sizeof( bytes ) );
}

// Both layouts share this block and differ only in the pin numbering. A zero word follows each
// pin.
void SettingsAndPins( ByteSink &out, const ClothForm &c, bool columnMajor ) {
	Settings( out, c );
	out.U32( static_cast<uint32_t>( c.pins.size() ) );
	for ( uint32_t pin : c.pins ) {
		out.U32( columnMajor ? ToColumnMajor( c, pin ) : pin );
		out.U32( 0 );
	}
}

void Header( ByteSink &out, const ClothForm &c ) {
	// For 9 x 9 this is 2 * ( 162 + 18 - 6 ) = 348, and the second word is then 346. A form's own
	// indexCount replaces the first number, and the second still follows it.
	const int32_t grid = 2 * ( 2 * c.rows * c.columns + c.rows + c.columns - 6 );
	const int32_t count = c.indexCount >= 0 ? c.indexCount : grid;
	out.U32( static_cast<uint32_t>( count ) );
	out.U32( static_cast<uint32_t>( count - 2 ) );
	out.U8( 1 );
}

void Nodes( ByteSink &out, const ClothForm &c, bool linked ) {
	const uint32_t n = static_cast<uint32_t>( c.nodes.size() );
	// A raw count changes only this word: the loop still writes the nodes the form holds, so count
	// and data can disagree on purpose.
	out.U32( c.rawNodeCount >= 0 ? static_cast<uint32_t>( c.rawNodeCount ) : n );
	for ( uint32_t i = 0; i < n; i++ ) {
		const ClothNodeForm &node = c.nodes[i];
		// The grid position comes from the node's place in the list, so a form with nodes must
		// have a nonzero column count.
		const uint32_t		 row = i / c.columns;
		const uint32_t		 column = i % c.columns;
		// stored: row-major in the linked form (converted on reading), column-major in the grid form
		uint16_t			 vertex = static_cast<uint16_t>( linked ? i : column * c.rows + row );
		// A raw list shorter than the node list replaces the indexes of its first nodes only;
		// later nodes keep the computed ones.
		if ( i < c.rawVertexIndexes.size() ) {
			vertex = c.rawVertexIndexes[i];
		}
		const uint16_t v16 = vertex;
		out.Bytes( &v16, 2 );
		Vector4( out, node.position );
		Vector4( out, node.velocity );
		Vector4( out, node.force );
		Vector4( out, node.normal );
		out.F32( node.mass );
		out.U8( node.simulated );
		out.U32( node.color );
		if ( linked ) {
			// The order is previous column, next column, previous row, next row, with 0xFFFF where
			// the grid ends. Node 0 of a 9 x 9 grid gets 0xFFFF, 1, 0xFFFF, 9.
			uint16_t links[4] = { static_cast<uint16_t>( column > 0 ? i - 1 : 0xFFFF ),
								  static_cast<uint16_t>( column + 1 < c.columns ? i + 1 : 0xFFFF ),
								  static_cast<uint16_t>( row > 0 ? i - c.columns : 0xFFFF ),
								  static_cast<uint16_t>( row + 1 < c.rows ? i + c.columns : 0xFFFF ) };
			for ( uint32_t k = 0; k < 4; k++ ) {
				if ( 4 * i + k < c.rawLinks.size() ) {
					links[k] = c.rawLinks[4 * i + k];
				}
			}
			out.Bytes( links, sizeof( links ) );
		} else {
			out.U32( 0 );
		}
	}
}

void Springs( ByteSink &out, const ClothForm &c, bool columnMajor ) {
	out.U32( static_cast<uint32_t>( c.springs.size() ) );
	for ( const ClothSpringForm &s : c.springs ) {
		out.U32( s.level );
		// Ends are cut to 16 bits after the reordering, so node numbers above 65535 lose their
		// high bits.
		const uint16_t a = static_cast<uint16_t>( columnMajor ? ToColumnMajor( c, s.a ) : s.a );
		const uint16_t b = static_cast<uint16_t>( columnMajor ? ToColumnMajor( c, s.b ) : s.b );
		out.Bytes( &a, 2 );
		out.Bytes( &b, 2 );
		out.F32( s.restLength );
		out.F32( s.stiffness );
		out.F32( s.damping );
	}
}

} // namespace

/*
============
WriteCloth
============
*/
void WriteCloth( ByteSink &out, const ClothForm &c ) {
	out.U32( static_cast<uint32_t>( c.version ) );
	// Version 102 puts settings and pins first and ends with the material; the other versions put
	// them after the springs and write no material. The columnMajor and linked arguments must
	// change together with this order.
	if ( c.version == 102 ) {
		SettingsAndPins( out, c, true );
		Header( out, c );
		Nodes( out, c, false );
		Springs( out, c, true );
		for ( int32_t uv : c.uvAnimations ) {
			out.U32( static_cast<uint32_t>( uv ) );
		}
		out.U32( c.materialEntry );
		return;
	}
	Header( out, c );
	Nodes( out, c, true );
	Springs( out, c, false );
	SettingsAndPins( out, c, false );
	// Version 100 has room for one UV animation, so entries 1 to 7 of the form are dropped. Any
	// version other than 100 and 102 takes the longer tail below.
	if ( c.version == 100 ) {
		out.U32( static_cast<uint32_t>( c.uvAnimations[0] ) );
		out.U32( 0 );
		return;
	}
	for ( int32_t uv : c.uvAnimations ) {
		out.U32( static_cast<uint32_t>( uv ) );
	}
	for ( int i = 0; i < 8; i++ ) {
		out.U32( 0 );
	}
}

std::vector<uint8_t> ClothBytes( const ClothForm &cloth ) {
	ByteSink sink;
	WriteCloth( sink, cloth );
	return sink.bytes;
}

/*
============
WriteRigidShape
============
*/
void WriteRigidShape( ByteSink &out, const RigidShapeRecordForm &s ) {
	out.U32( static_cast<uint32_t>( s.baseVersion ) );
	out.F32( s.damping );
	out.U32( static_cast<uint32_t>( s.kind ) );
	out.U8( s.flag );
	out.U32( static_cast<uint32_t>( s.kindVersion ) );
	// The scalar part w goes first, unlike in Vector4, where it goes last.
	auto quaternion = [&]( const Q_Quaternion &q ) {
		out.F32( q.w );
		out.F32( q.x );
		out.F32( q.y );
		out.F32( q.z );
	};
	// Besides the given fields, some kinds store values derived from them, which are computed here
	// so that they agree with the form.
	switch ( s.kind ) {
		case 0:
			Vector4( out, s.center );
			out.F32( s.radius );
			out.F32( s.radius * s.radius );
			break;
		case 1:
			Vector4( out, s.extents );
			Vector4( out, s.center );
			quaternion( s.orientation );
			out.F32( s.extents.LengthSquared() );
			break;
		case 2:
			Vector4( out, s.normal );
			out.F32( s.distance );
			Vector4( out, Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ) );
			break;
		// Kinds 3 and 4 share this layout, and so does any unknown kind. Radius 1 and length 2 end
		// the record with 1, 1, 2, 1, 5.
		default:
			Vector4( out, s.center );
			quaternion( s.orientation );
			out.F32( s.radius );
			out.F32( s.radius * s.radius );
			out.F32( s.length );
			out.F32( s.length * 0.5f );
			out.F32( s.radius * s.radius + s.length * s.length );
			break;
	}
}

std::vector<uint8_t> RigidShapeBytes( const RigidShapeRecordForm &shape ) {
	ByteSink sink;
	WriteRigidShape( sink, shape );
	return sink.bytes;
}
