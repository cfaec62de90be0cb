#pragma once

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Vector.h"

// A vector in a saved record: its four floats x, y, z, w in order.
inline void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

inline bool ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	return in.ReadFloat( v.x ) && in.ReadFloat( v.y ) && in.ReadFloat( v.z ) && in.ReadFloat( v.w );
}
