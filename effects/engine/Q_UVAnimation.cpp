/*
 * Loads UV-animation records, turns a frame number or scroll offset into texture coordinates, and
 * shares loaded records through one cache. Load opens an archive entry and hands it to Read, which
 * fills the fields and takes the texture last. For drawing, GetFrameTexCoords and
 * GetScrollTexCoords each serve one kind of playback and both end in CellTexCoords, which asks
 * GetCornerOrder where the corners of a quad go. The static functions at the end forward to the
 * cache, which needs a source and a pool before Acquire can succeed.
 */
#include "effects/engine/Q_UVAnimation.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "effects/engine/Q_IndexCache.h"
#include "render/device/Q_TextureManager.h"

namespace {

// Never destroyed, so that an owner releasing during exit finds it whole.
Q_IndexCache<Q_UVAnimation> &Cache() {
	// Built on the first call, so it does not depend on the order in which static objects are
	// constructed.
	static Q_IndexCache<Q_UVAnimation> *cache = new Q_IndexCache<Q_UVAnimation>();
	return *cache;
}

// Slots of BL, BR, TL, TR by corner rotation.
const uint32_t kRotationSlots[4][4] = {
	{ 0, 1, 2, 3 },
	{ 2, 0, 3, 1 },
	{ 3, 2, 1, 0 },
	{ 1, 3, 0, 2 },
};

// The whole-texture extent (c, b) of address modes 1 to 3.
const float kWholeExtent[4][2] = {
	{ 0.0f, 0.0f },
	{ 2.0f, 1.0f },
	{ 1.0f, 2.0f },
	{ 2.0f, 2.0f },
};

void Swap( uint32_t &a, uint32_t &b ) {
	const uint32_t t = a;
	a = b;
	b = t;
}

} // namespace

/*
================
Q_UVAnimation::Reset
================
*/
void Q_UVAnimation::Reset( Q_UVAnimation &r ) {
	// Drops the texture handle without releasing it; a record that owns its texture must give it
	// back first, as Discard does. The cache's inUse mark is left alone.
	r.index = -1;
	r.texture = nullptr;
	r.frameCount = 1;
	r.columns = 1;
	r.frameTime = 0;
	r.frameTimeRange = 0;
	r.originU = r.originV = 0.0f;
	r.cellWidth = r.cellHeight = 1.0f;
	r.scrollU = r.scrollV = 0.0f;
	r.scrollRangeU = r.scrollRangeV = 0.0f;
	r.startFrameMode = 0;
	r.cornerRotation = 0;
	r.playbackMode = 0;
	r.mirror = 0;
	r.addressMode = 0;
	r.cornerRandomisation = 0;
	r.shape = 0;
	r.alphaBlended = 1;
	r.texelGap = 0;
	r.texelWidth = r.texelHeight = 0.0f;
}

void Q_UVAnimation::Discard() {
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
	}
	Reset( *this );
}

/*
================
Q_UVAnimation::SetTexture
================
*/
void Q_UVAnimation::SetTexture( HQTEXTURE handle, Q_UVAnimation &r ) {
	// Takes over the handle and does not release an earlier one, so the record should hold none.
	r.texture = handle;
	r.texelWidth = r.texelHeight = 0.0f;
	const Q_Texture *t = handle != nullptr ? Q_TextureManager::GetTextureObject( handle ) : nullptr;
	if ( t != nullptr ) {
		// A 256-wide texture gives 0.00390625. The test keeps a side of 0 from dividing by zero.
		r.texelWidth = t->GetWidth() != 0 ? 1.0f / static_cast<float>( t->GetWidth() ) : 0.0f;
		r.texelHeight = t->GetHeight() != 0 ? 1.0f / static_cast<float>( t->GetHeight() ) : 0.0f;
	}
}

/*
================
Q_UVAnimation::Read

The chunk header, then an 80-byte record (1.0) or an 84-byte one (2.0, 3.0) whose first word names the
texture; other versions from 1.0 up carry nothing we read.
================
*/
bool Q_UVAnimation::Read( Q_File &file, Q_UVAnimation &r ) {
	Q_ChunkHeader header;
	// Written as a negated comparison so that a version that is not a number fails too.
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_UV_ANIMATION ) || !( header.GetVersion() >= 1.0f ) ) {
		return false;
	}
	const float	   version = header.GetVersion();
	const uint32_t size = version == 1.0f ? RECORD_V1 : ( version == 2.0f || version == 3.0f ) ? RECORD_V2 :
																								 0;
	// An unknown later version counts as success with the record untouched, so a fresh one keeps
	// its defaults and has no texture.
	if ( size == 0 ) {
		return true;
	}
	uint8_t block[RECORD_V2];
	// The whole block is read before any field is set, so a short file leaves the record as it
	// was.
	if ( !file.Read( block, 1, size ) ) {
		return false;
	}
	Q_ByteReader in( block, size );
	uint32_t	 textureIndex = 0;
	// The order of these reads is the file layout: 20 four-byte values make up the 80 bytes.
	in.ReadU32( textureIndex );
	in.ReadU32( r.frameCount );
	in.ReadU32( r.columns );
	in.ReadU32( r.frameTime );
	in.ReadU32( r.frameTimeRange );
	in.ReadFloat( r.originU );
	in.ReadFloat( r.originV );
	in.ReadFloat( r.cellWidth );
	in.ReadFloat( r.cellHeight );
	in.ReadFloat( r.scrollU );
	in.ReadFloat( r.scrollV );
	in.ReadFloat( r.scrollRangeU );
	in.ReadFloat( r.scrollRangeV );
	in.ReadU32( r.startFrameMode );
	in.ReadU32( r.cornerRotation );
	in.ReadU32( r.playbackMode );
	in.ReadU32( r.mirror );
	in.ReadU32( r.addressMode );
	in.ReadU32( r.cornerRandomisation );
	in.ReadU32( r.shape );
	r.alphaBlended = 1;
	r.texelGap = 0;
	if ( size == RECORD_V2 ) {
		in.ReadU8( r.alphaBlended );
		uint8_t gap = 0;
		// The byte is present in 2.0 as well but counts only in 3.0. The last two bytes of the 84
		// are not read.
		in.ReadU8( gap );
		if ( version == 3.0f ) {
			r.texelGap = gap;
		}
	}
	// Done last, so the failures above have no texture reference to give back.
	SetTexture( Q_TextureManager::GetTexture( textureIndex ), r );
	return true;
}

/*
================
Q_UVAnimation::Load
================
*/
bool Q_UVAnimation::Load( uint32_t entry, Q_ArchiveHandle archive ) {
	Q_File file;
	if ( archive == nullptr || !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	const bool ok = Read( file, *this );
	file.Close();
	if ( ok ) {
		// Set only on success; after a failure the index is not changed.
		index = static_cast<int32_t>( entry );
	}
	return ok;
}

/*
================
Q_UVAnimation::operator==
================
*/
bool Q_UVAnimation::operator==( const Q_UVAnimation &o ) const {
	// Textures are compared by handle and floats exactly, so nearly equal records count as
	// different.
	return texture == o.texture && frameCount == o.frameCount && columns == o.columns && frameTime == o.frameTime &&
		   frameTimeRange == o.frameTimeRange && originU == o.originU && originV == o.originV && cellWidth == o.cellWidth &&
		   cellHeight == o.cellHeight && scrollU == o.scrollU && scrollV == o.scrollV && scrollRangeU == o.scrollRangeU &&
		   scrollRangeV == o.scrollRangeV && startFrameMode == o.startFrameMode && cornerRotation == o.cornerRotation &&
		   playbackMode == o.playbackMode && mirror == o.mirror && addressMode == o.addressMode &&
		   cornerRandomisation == o.cornerRandomisation && shape == o.shape && alphaBlended == o.alphaBlended &&
		   texelGap == o.texelGap;
}

/*
================
Q_UVAnimation::GetCornerOrder

Rotation and mirror are taken modulo 4, so a stray file value picks one of the four orders.
================
*/
void Q_UVAnimation::GetCornerOrder( int32_t rotation, int32_t mirror, uint32_t slots[4], Q_UVPair *coords ) const {
	// Masking the unsigned value handles negatives as well: -1 picks order 3 and 5 picks order 1.
	const uint32_t *order = kRotationSlots[static_cast<uint32_t>( rotation ) & 3u];
	for ( int i = 0; i < 4; i++ ) {
		slots[i] = order[i];
	}
	// The mirror swaps the slots already rotated: 1 left with right, 2 bottom with top, 3 both.
	// Mirror 3 equals a half turn, so with rotation 2 it leads back to 0, 1, 2, 3.
	switch ( static_cast<uint32_t>( mirror ) & 3u ) {
		case 1:
			Swap( slots[CORNER_BL], slots[CORNER_BR] );
			Swap( slots[CORNER_TL], slots[CORNER_TR] );
			break;
		case 2:
			Swap( slots[CORNER_BL], slots[CORNER_TL] );
			Swap( slots[CORNER_BR], slots[CORNER_TR] );
			break;
		case 3:
			Swap( slots[CORNER_BL], slots[CORNER_TR] );
			Swap( slots[CORNER_BR], slots[CORNER_TL] );
			break;
		default:
			break;
	}
	// The range test also keeps addressMode inside the four rows of the table. In mode 1 the
	// bottom-right corner gets (2, 1), so the texture spans twice its width.
	if ( coords != nullptr && addressMode >= 1 && addressMode <= 3 ) {
		const float c = kWholeExtent[addressMode][0];
		const float b = kWholeExtent[addressMode][1];
		coords[slots[CORNER_BL]] = { 0.0f, b };
		coords[slots[CORNER_BR]] = { c, b };
		coords[slots[CORNER_TL]] = { 0.0f, 0.0f };
		coords[slots[CORNER_TR]] = { c, 0.0f };
	}
}

/*
================
Q_UVAnimation::CellTexCoords
================
*/
void Q_UVAnimation::CellTexCoords( float u, float v, bool second, Q_UVPair coords[4], int32_t rotation, int32_t mirror,
								   float shiftU, float shiftV ) const {
	const float w = cellWidth;
	const float h = cellHeight;
	// The second triangle is the first turned by half, and together they fill the cell. Triangles
	// ignore rotation and mirror, and coords[3] is not written.
	if ( shape == SHAPE_TRIANGLE_PAIRS ) {
		if ( !second ) {
			coords[0] = { u, v + h };
			coords[1] = { u + w, v + h };
			coords[2] = { u, v };
		} else {
			coords[0] = { u + w, v };
			coords[1] = { u, v };
			coords[2] = { u + w, v + h };
		}
		return;
	}
	if ( shape == SHAPE_TRIANGLE ) {
		coords[0] = { u, v + h };
		coords[1] = { u + w, v + h };
		coords[2] = { u + w * 0.5f, v };
		return;
	}
	uint32_t slots[4];
	GetCornerOrder( rotation, mirror, slots, coords );
	// These modes ignore the cell and its corner (u, v): the whole-texture coordinates from
	// GetCornerOrder are only moved by the shift, which is 0 for frames.
	if ( addressMode >= 1 && addressMode <= 3 ) {
		for ( int i = 0; i < 4; i++ ) {
			coords[i].u += shiftU;
			coords[i].v += shiftV;
		}
		return;
	}
	coords[slots[CORNER_BL]] = { u, v + h };
	coords[slots[CORNER_BR]] = { u + w, v + h };
	coords[slots[CORNER_TL]] = { u, v };
	coords[slots[CORNER_TR]] = { u + w, v };
}

/*
================
Q_UVAnimation::GetFrameTexCoords

A grid of no columns is read as one column.
================
*/
void Q_UVAnimation::GetFrameTexCoords( uint32_t frame, Q_UVPair coords[4], int32_t rotation, int32_t mirror ) const {
	// A scrolling record leaves coords untouched, so the caller has to pick the function that
	// suits the playback mode.
	if ( IsScrolling() ) {
		return;
	}
	const uint32_t across = columns != 0 ? columns : 1u;
	const bool	   pairs = shape == SHAPE_TRIANGLE_PAIRS;
	// With triangle pairs a row of cells holds two frames per column, first triangles before
	// second ones. With 4 columns, frame 6 is the second triangle of column 2 in row 0, and frame
	// 9 the first triangle of column 1 in row 1.
	const uint32_t rowLength = pairs ? 2u * across : across;
	const uint32_t column = frame % across;
	// Doubling a column count of 0x80000000 wraps to 0, hence the guard on the division here and
	// on the remainder below.
	const uint32_t row = rowLength != 0 ? frame / rowLength : 0u;
	// With the gap set, cells 0.25 wide in a 256-wide texture start 0.25390625 apart.
	const float	   stepU = cellWidth + ( texelGap != 0 ? texelWidth : 0.0f );
	const float	   stepV = cellHeight + ( texelGap != 0 ? texelHeight : 0.0f );
	const float	   u = originU + static_cast<float>( column ) * stepU;
	const float	   v = originV + static_cast<float>( row ) * stepV;
	const bool	   second = pairs && rowLength != 0 && frame % rowLength >= across;
	CellTexCoords( u, v, second, coords, rotation, mirror, 0.0f, 0.0f );
}

/*
================
Q_UVAnimation::GetScrollTexCoords
================
*/
void Q_UVAnimation::GetScrollTexCoords( Q_UVPair coords[4], int32_t rotation, int32_t mirror, float offsetU,
										float offsetV ) const {
	if ( !IsScrolling() ) {
		return;
	}
	// The offsets go in twice because CellTexCoords uses one or the other: as the cell's corner
	// normally, as the shift in address modes 1 to 3.
	CellTexCoords( offsetU, offsetV, false, coords, rotation, mirror, offsetU, offsetV );
}

/*
================
The cache
================
*/
void Q_UVAnimation::SetSource( uint32_t count, Q_ArchiveHandle archive ) {
	Cache().SetSource( count, archive );
}

void Q_UVAnimation::FreeTable() {
	Cache().FreeTable();
}

void Q_UVAnimation::InitPool( uint32_t count ) {
	Cache().InitPool( count );
}

void Q_UVAnimation::KillPool() {
	Cache().KillPool( []( Q_UVAnimation &r ) { Reset( r ); } );
}

HQUVANIMATION Q_UVAnimation::Acquire( uint32_t entry ) {
	return Cache().Acquire( entry );
}

void Q_UVAnimation::Release( HQUVANIMATION handle ) {
	Cache().Release( handle, []( Q_UVAnimation &r ) {
		if ( r.texture != nullptr ) {
			Q_TextureManager::ReleaseTexture( r.texture );
			// Cleared once released, so that a later Discard of the record cannot give the same
			// reference back twice.
			r.texture = nullptr;
		}
	} );
}

HQUVANIMATION Q_UVAnimation::AcquireBlank() {
	return Cache().AcquireBlank();
}

int32_t Q_UVAnimation::GetIndex( HQUVANIMATION handle ) {
	const Q_UVAnimation *r = Get( handle );
	// -1 stands both for a null handle and for a blank record, so it cannot tell them apart.
	return r != nullptr ? r->index : -1;
}

uint32_t Q_UVAnimation::GetReferenceCount( uint32_t entry ) {
	return Cache().GetReferenceCount( entry );
}

// A holder can keep this number beside its handle and compare the two before use, as the handle
// itself does not show that the pool was killed.
uint32_t Q_UVAnimation::GetPoolGeneration() {
	return Cache().GetGeneration();
}

uint32_t Q_UVAnimation::GetFreeCount() {
	return Cache().GetFreeCount();
}

uint32_t Q_UVAnimation::GetUsedCount() {
	return Cache().GetUsedCount();
}
