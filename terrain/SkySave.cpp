/*
 * Writes the dome and the matte box list to a saved game and reads them back, field by field in a
 * fixed order. Each load first reads its whole record into local values and changes the object
 * only when the read succeeded, then rebuilds the buffers and fetches the textures from their
 * saved indices.
 */
#include "terrain/MatteBoxList.h"
#include "terrain/Sky.h"

#include <algorithm>

#include "base/Q_ByteVector.h"
#include "render/device/Q_TextureManager.h"

/*
===============================================================================

	The sky dome and the matte boxes in a saved game (section 19)

	Sky dome: set-up flag, dome angle, reserved size, circles, scroll speed,
	the two texture wraps, position, the set-up clock time, colour, the sky
	and cloud texture ids, then the two texture offsets as words.
	A matte box: enabled byte, distance, bottom, top, repeat, texture id.

===============================================================================
*/

bool SkyDome::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	// LoadState reads the same fields in the same order and width, so a change here needs the same
	// change there.
	out.WriteU8( built );
	out.WriteFloat( domeAngle );
	out.WriteFloat( reservedSize );
	out.WriteU32( circles );
	out.WriteFloat( scrollSpeed );
	out.WriteFloat( wrapU );
	out.WriteFloat( wrapV );
	WriteVector( out, position );
	out.WriteU32( lastUpdate );
	out.WriteU32( colour.value );
	out.WriteS32( baseIndex );
	out.WriteS32( cloudyIndex );
	out.WriteFloat( offsetU );
	out.WriteFloat( offsetV );
	return out.Flush();
}

bool SkyDome::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	uint8_t		 flag = 0;
	float		 angle = 0.0f, reserved = 0.0f, speed = 0.0f, u = 0.0f, v = 0.0f, offU = 0.0f, offV = 0.0f;
	uint32_t	 count = 0, time = 0, colourWord = 0;
	int32_t		 sky = -1, cloud = -1;
	Q_Vector	 at;
	in.ReadU8( flag );
	in.ReadFloat( angle );
	in.ReadFloat( reserved );
	in.ReadU32( count );
	in.ReadFloat( speed );
	in.ReadFloat( u );
	in.ReadFloat( v );
	ReadVector( in, at );
	in.ReadU32( time );
	in.ReadU32( colourWord );
	in.ReadS32( sky );
	in.ReadS32( cloud );
	in.ReadFloat( offU );
	in.ReadFloat( offV );
	// Nothing has been assigned yet, so a short record or a bad circle count leaves the dome as it
	// was.
	if ( !in.IsOk() || count < 1 || count > MAX_CIRCLES ) {
		return false;
	}
	// Init resets every setting to its default, so it has to run before the loaded values are
	// stored.
	if ( built == 0 ) {
		Init( time );
	}
	domeAngle = angle;
	reservedSize = reserved;
	circles = count;
	scrollSpeed = speed;
	wrapU = u;
	wrapV = v;
	position = at;
	lastUpdate = time;
	offsetU = offU;
	offsetV = offV;
	// The geometry depends on angle, circles and wraps, so it follows them; SetColor then paints
	// the new vertices.
	if ( built != 0 ) {
		BuildGeometry();
	}
	Q_Color c;
	c.value = colourWord;
	SetColor( c );
	SetTexture( sky );
	SetCloudyTexture( cloud );
	return true;
}

bool MatteBoxList::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		const MatteBox &b = boxes[i];
		out.WriteU8( b.enabled );
		out.WriteFloat( b.distance );
		out.WriteFloat( b.bottom );
		out.WriteFloat( b.top );
		out.WriteFloat( b.repeat );
		out.WriteS32( b.textureIndex );
	}
	return out.Flush();
}

bool MatteBoxList::LoadState( Q_File &file ) {
	// One enabled byte, four floats and a 32-bit texture index: 1 + 16 + 4 = 21.
	constexpr uint32_t BOX_BYTES = 21;
	Q_ByteReader	   in( file );
	uint32_t		   saved = 0;
	if ( !in.ReadCount( saved, BOX_BYTES ) ) {
		return false;
	}
	MatteBox read[MAX_BOXES];
	for ( uint32_t i = 0; i < saved; i++ ) {
		MatteBox  scratch;
		// Boxes beyond MAX_BOXES are read into a throwaway, so the reader still ends behind the
		// whole list.
		MatteBox &b = i < MAX_BOXES ? read[i] : scratch;
		in.ReadU8( b.enabled );
		in.ReadFloat( b.distance );
		in.ReadFloat( b.bottom );
		in.ReadFloat( b.top );
		in.ReadFloat( b.repeat );
		in.ReadS32( b.textureIndex );
	}
	if ( !in.IsOk() ) {
		return false;
	}
	for ( MatteBox &b : boxes ) {
		Empty( b );
	}
	count = std::min( saved, MAX_BOXES );
	for ( uint32_t i = 0; i < count; i++ ) {
		boxes[i] = read[i];
		// Handles are not saved; each is fetched anew from its index.
		boxes[i].texture = nullptr;
		if ( boxes[i].textureIndex >= 0 ) {
			boxes[i].texture = Q_TextureManager::GetTexture( static_cast<uint32_t>( boxes[i].textureIndex ) );
		}
	}
	// The farthest box comes first, and equal distances keep their saved order. The buffer is
	// rebuilt afterwards to follow this order.
	std::stable_sort( boxes, boxes + count, []( const MatteBox &a, const MatteBox &b ) { return a.distance > b.distance; } );
	RebuildBuffer();
	return true;
}
