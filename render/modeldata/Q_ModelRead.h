#ifndef RENDER_MODELDATA_Q_MODELREAD_H
#define RENDER_MODELDATA_Q_MODELREAD_H

#include <cstdint>

class Q_ByteReader;
class Q_Color;
class Q_OrientedBox;
class Q_Quaternion;
class Q_String;
class Q_Vector;

/*
===============================================================================

	Field readers shared by the model-data files: the stored vector (x y z
	w), quaternion (w x y z) and oriented box, the chunk header, and the
	checks of a stored count against the bytes left. Each returns false on
	a short read and leaves the reader failed.

===============================================================================
*/

bool ReadModelVector( Q_ByteReader &in, Q_Vector &out );
bool ReadModelQuaternion( Q_ByteReader &in, Q_Quaternion &out );
bool ReadModelColor( Q_ByteReader &in, Q_Color &out );
// Half extents, centre, orientation.
bool ReadModelBox( Q_ByteReader &in, Q_OrientedBox &out );
// "TSMR", the tag and the float version; false for another magic or tag.
bool ReadModelChunkHeader( Q_ByteReader &in, uint32_t tag, float &version );
// A string that must fit `out`'s capacity.
bool ReadModelString( Q_ByteReader &in, Q_String &out );
// True when `count` records of at least `minimumBytes` each can remain; else fails the reader.
bool CheckModelCount( Q_ByteReader &in, uint32_t count, uint32_t minimumBytes );
// A 32-bit signed value that must equal `expected`.
bool ExpectModelS32( Q_ByteReader &in, int32_t expected );
// A 32-bit float that must equal `expected` exactly.
bool ExpectModelFloat( Q_ByteReader &in, float expected );

#endif
