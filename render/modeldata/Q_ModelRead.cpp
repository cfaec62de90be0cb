/*
 * Turns the next bytes of a Q_ByteReader into vectors, quaternions, boxes and strings, and rejects
 * stored values that differ from what the caller expects. The composite readers chain their field
 * reads with &&, so the first failing read ends the chain and the output may be left partly
 * written. When a value could be read but is wrong, the checking functions fail the reader
 * themselves, so a caller can chain several calls and test only the final result.
 */
#include "render/modeldata/Q_ModelRead.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_Color.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"

/*
================
ReadModelVector
================
*/
bool ReadModelVector( Q_ByteReader &in, Q_Vector &out ) {
	return in.ReadFloat( out.x ) && in.ReadFloat( out.y ) && in.ReadFloat( out.z ) && in.ReadFloat( out.w );
}

/*
================
ReadModelQuaternion
================
*/
bool ReadModelQuaternion( Q_ByteReader &in, Q_Quaternion &out ) {
	return in.ReadFloat( out.w ) && in.ReadFloat( out.x ) && in.ReadFloat( out.y ) && in.ReadFloat( out.z );
}

/*
================
ReadModelColor
================
*/
bool ReadModelColor( Q_ByteReader &in, Q_Color &out ) {
	return in.ReadU32( out.value );
}

/*
================
ReadModelBox
================
*/
bool ReadModelBox( Q_ByteReader &in, Q_OrientedBox &out ) {
	return ReadModelVector( in, out.extents ) && ReadModelVector( in, out.center ) &&
		   ReadModelQuaternion( in, out.orientation );
}

/*
================
ReadModelChunkHeader
================
*/
bool ReadModelChunkHeader( Q_ByteReader &in, uint32_t tag, float &version ) {
	uint32_t magic = 0;
	uint32_t stored = 0;
	// version is written before the magic and tag are compared, so it can change even when the
	// result is false.
	if ( !in.ReadU32( magic ) || !in.ReadU32( stored ) || !in.ReadFloat( version ) ) {
		return false;
	}
	if ( magic != Q_CHUNK_MAGIC || stored != tag ) {
		in.Fail();
		return false;
	}
	return true;
}

/*
================
ReadModelString

Fails when the stored text is longer than the string can hold.
================
*/
bool ReadModelString( Q_ByteReader &in, Q_String &out ) {
	if ( !in.ReadString( out ) ) {
		in.Fail();
		return false;
	}
	return true;
}

/*
================
CheckModelCount
================
*/
bool CheckModelCount( Q_ByteReader &in, uint32_t count, uint32_t minimumBytes ) {
	// The product is formed in 64 bits. A count of 0x40000000 with 4-byte records needs
	// 0x100000000 bytes, which 32 bits would wrap to 0 and let through.
	if ( !in.CanRead( static_cast<uint64_t>( count ) * minimumBytes ) ) {
		in.Fail();
		return false;
	}
	return true;
}

/*
================
ExpectModelS32
================
*/
bool ExpectModelS32( Q_ByteReader &in, int32_t expected ) {
	int32_t value = 0;
	if ( !in.ReadS32( value ) ) {
		return false;
	}
	if ( value != expected ) {
		in.Fail();
		return false;
	}
	return true;
}

/*
================
ExpectModelFloat
================
*/
bool ExpectModelFloat( Q_ByteReader &in, float expected ) {
	float value = 0.0f;
	if ( !in.ReadFloat( value ) ) {
		return false;
	}
	// A stored NaN compares unequal to everything, so it is refused as well.
	if ( value != expected ) {
		in.Fail();
		return false;
	}
	return true;
}
