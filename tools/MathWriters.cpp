/*
 * Turns splines, vectors, segments, rays and boxes into their file forms. Splines take two steps:
 * FormOf copies a live spline into a plain form, and the matching writer puts that form out as it
 * stands, so a caller can alter it in between. The writers do not check that a form agrees with
 * itself. The other functions write straight from the math types and share WriteVector4.
 */
#include "tools/MathWriters.h"

VectorSplineForm VectorSplineForm::FormOf( const Q_VectorSpline &spline ) {
	VectorSplineForm form;
	form.kind = spline.GetKind();
	form.ownerValue = spline.GetOwnerValue();
	form.totalLength = spline.GetTotalLength();
	form.arcLengthFlag = spline.GetArcLengthMode() ? 1 : 0;
	const uint32_t count = spline.GetKeyCount();
	// The table has a row for each span between neighbouring keys, so 4 keys give 3 rows. The test
	// of count also keeps count - 1 from wrapping round when there are no keys.
	if ( spline.HasArcLengthTable() && count >= 2 ) {
		form.tablePresent = true;
		form.rows = count - 1;
		for ( uint32_t r = 0; r < form.rows; r++ ) {
			const float *row = spline.GetArcLengthRow( r );
			form.table.insert( form.table.end(), row, row + Q_VectorSpline::TABLE_COLUMNS );
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		// An index for which FindKey returns null is skipped; the writer takes its key count from
		// form.keys, so the count still fits the keys that follow.
		if ( const Q_VectorSplineKey *key = spline.FindKey( i ) ) {
			form.keys.push_back( *key );
		}
	}
	return form;
}

QuaternionSplineForm QuaternionSplineForm::FormOf( const Q_QuaternionSpline &spline ) {
	QuaternionSplineForm form;
	form.kind = spline.GetKind();
	form.ownerValue = spline.GetOwnerValue();
	for ( uint32_t i = 0; i < spline.GetKeyCount(); i++ ) {
		if ( const Q_QuaternionSplineKey *key = spline.FindKey( i ) ) {
			form.keys.push_back( *key );
		}
	}
	return form;
}

namespace {

// With a count of 0 the pointer is not read, so the data() of an empty vector may be passed.
void WriteFloats( ByteSink &out, const float *v, int count ) {
	for ( int i = 0; i < count; i++ ) {
		out.F32( v[i] );
	}
}

} // namespace

void WriteVector4( ByteSink &out, const Q_Vector &v ) {
	out.F32( v.x );
	out.F32( v.y );
	out.F32( v.z );
	out.F32( v.w );
}

void WriteVectorSpline( ByteSink &out, const VectorSplineForm &form ) {
	out.U32( form.version );
	out.U32( form.kind );
	out.U32( form.ownerValue );
	out.F32( form.totalLength );
	out.U8( form.arcLengthFlag );
	// This byte tells a reader whether rows, columns and values follow; when it is 0 the key count
	// comes next.
	out.U8( form.tablePresent ? 1 : 0 );
	if ( form.tablePresent ) {
		out.U32( form.rows );
		out.U32( form.columns );
		// The number of floats is the table's own size, not rows times columns, so a form can
		// state dimensions that differ from its data.
		WriteFloats( out, form.table.data(), (int)form.table.size() );
	}
	out.U32( (uint32_t)form.keys.size() );
	for ( const Q_VectorSplineKey &key : form.keys ) {
		out.U32( key.index );
		out.F32( key.cumulativeLength );
		WriteVector4( out, key.position );
		WriteVector4( out, key.tangent );
		WriteVector4( out, key.inTangent );
		WriteVector4( out, key.outTangent );
		out.F32( key.tension );
		out.F32( key.continuity );
		out.F32( key.bias );
	}
}

void WriteQuaternionSpline( ByteSink &out, const QuaternionSplineForm &form ) {
	out.U32( form.version );
	out.U32( form.kind );
	out.U32( form.ownerValue );
	out.U32( (uint32_t)form.keys.size() );
	for ( const Q_QuaternionSplineKey &key : form.keys ) {
		out.U32( key.index );
		// w goes first here, while WriteVector4 puts it last, so the rotation cannot go through
		// that function.
		out.F32( key.rotation.w );
		out.F32( key.rotation.x );
		out.F32( key.rotation.y );
		out.F32( key.rotation.z );
		WriteFloats( out, key.tangent, 4 );
		WriteFloats( out, key.inTangent, 4 );
		WriteFloats( out, key.outTangent, 4 );
		WriteFloats( out, key.mapped, 4 );
		out.F32( key.tension );
		out.F32( key.continuity );
		out.F32( key.bias );
	}
}

void WriteLineSegment( ByteSink &out, const Q_LineSegment &segment ) {
	WriteVector4( out, segment.start );
	WriteVector4( out, segment.end );
}

void WriteRay( ByteSink &out, const Q_Ray &ray ) {
	WriteVector4( out, ray.origin );
	WriteVector4( out, ray.direction );
}

void WriteAlignedBox( ByteSink &out, const Q_AlignedBox &box ) {
	WriteVector4( out, box.extents );
	WriteVector4( out, box.center );
}

void WriteOrientedBox( ByteSink &out, const Q_OrientedBox &box ) {
	WriteVector4( out, box.extents );
	WriteVector4( out, box.center );
	// The same w-first order as in the rotation spline keys; these 16 bytes follow the 32 of the
	// two vectors.
	out.F32( box.orientation.w );
	out.F32( box.orientation.x );
	out.F32( box.orientation.y );
	out.F32( box.orientation.z );
}
