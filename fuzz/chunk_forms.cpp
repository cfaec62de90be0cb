// The chunk header and the math file forms: position and rotation splines and the oriented box.

#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_QuaternionSpline.h"
#include "base/Q_SinTable.h"
#include "base/Q_VectorSpline.h"

namespace {

// A spline file of another version is fatal by design; the target reads only what follows the version.
bool HasSplineVersion( const uint8_t *data, size_t size ) {
	return size >= 4 && data[0] == 101 && data[1] == 0 && data[2] == 0 && data[3] == 0;
}

void UseVectorSpline( Q_VectorSpline &spline ) {
	Q_Vector point;
	for ( float u = 0.0f; u <= 1.0f; u += 0.125f ) {
		spline.Evaluate( u, point );
	}
	spline.EvaluateAtParameter( (float)spline.GetKeyCount() * 0.5f, point );
	spline.GetParameterAtLength( spline.GetTotalLength() * 0.5f );
	spline.GetArcLengthRow( 0 );
	spline.FindKey( spline.GetKeyCount() / 2 );
}

void UseQuaternionSpline( Q_QuaternionSpline &spline ) {
	Q_Quaternion q;
	for ( float u = 0.0f; u <= 1.0f; u += 0.125f ) {
		spline.Evaluate( u, q );
	}
	spline.PrepareTangents();
	spline.EvaluateAtParameter( (float)spline.GetKeyCount() * 0.5f, q );
	spline.FindKey( spline.GetKeyCount() / 2 );
}

} // namespace

// The first byte picks the form; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool tables = ( BuildSinCosTables(), true ); // as the engine's start-up does
	(void)tables;
	if ( size < 1 ) {
		return 0;
	}
	const uint8_t form = data[0] % 4;
	data++;
	size--;
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	switch ( form ) {
		case 0: {
			Q_ChunkHeader header;
			if ( header.Read( file ) ) {
				header.IsValid( Q_TAG_TEXT );
				header.HasMagic();
			}
			break;
		}
		case 1:
			if ( HasSplineVersion( data, size ) ) {
				Q_VectorSpline spline;
				if ( spline.ReadFromFile( file ) ) {
					UseVectorSpline( spline );
					Q_VectorSpline copy( spline );
					UseVectorSpline( copy );
				}
			}
			break;
		case 2: {
			Q_QuaternionSpline spline;
			if ( spline.ReadFromFile( file ) ) {
				UseQuaternionSpline( spline );
			}
			break;
		}
		default: {
			Q_OrientedBox box;
			box.ReadFromFile( file );
			break;
		}
	}
	file.Close();
	return 0;
}
