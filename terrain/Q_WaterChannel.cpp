/*
 * Holds one texture channel of a water surface: a grid of texture handles, each covering a tile of
 * cells, and one tile of texture coordinates repeated over the surface. Init, ReadFromFile and
 * CopyFrom call Free before building and size the arrays from the owner's cell counts, so the
 * owner needs its grid first. The index beside each handle decides ownership: a value other than
 * -1 marks a reference taken through the owner's AcquireTexture, which Free and FillTexture give
 * back.
 */
#include <new>

#include "base/Q_ByteReader.h"
#include "terrain/Q_Water.h"

/*
================
Q_WaterTextureChannel::Q_WaterTextureChannel
================
*/
Q_WaterTextureChannel::Q_WaterTextureChannel()
	: enabled( 1 ), water( nullptr ), coordinateCount( 0 ), tileCellsAcross( 0 ), tileCellsDown( 0 ),
	  inverseTileCellsAcross( 0.0f ), inverseTileCellsDown( 0.0f ), tileVerticesAcross( 0 ), tileVerticesDown( 0 ),
	  columns( 0 ), rows( 0 ), sharedTexture( 0 ), version102Byte( 0 ), indices( nullptr ), textures( nullptr ),
	  coordinates( nullptr ) {}

Q_WaterTextureChannel::~Q_WaterTextureChannel() {
	Free();
}

/*
================
Q_WaterTextureChannel::Free

Filled texels (index -1) hold no reference and give none back.
================
*/
void Q_WaterTextureChannel::Free() {
	// Releasing needs the owner, so this runs before the pointers are cleared. Texels not read yet
	// hold -1 and null, so a load that stops among the texels gives back just the textures it
	// acquired.
	if ( indices != nullptr && textures != nullptr && water != nullptr ) {
		const uint32_t texels = columns * rows;
		for ( uint32_t t = 0; t < texels; t++ ) {
			if ( indices[t] != -1 && textures[t] != nullptr ) {
				water->ReleaseTexture( textures[t] );
			}
		}
	}
	delete[] indices;
	delete[] textures;
	delete[] coordinates;
	indices = nullptr;
	textures = nullptr;
	coordinates = nullptr;
	water = nullptr;
	coordinateCount = tileCellsAcross = tileCellsDown = 0;
	inverseTileCellsAcross = inverseTileCellsDown = 0.0f;
	tileVerticesAcross = tileVerticesDown = columns = rows = 0;
	sharedTexture = version102Byte = 0;
	enabled = 1;
}

/*
================
Q_WaterTextureChannel::Init

Texel columns and rows cover the water's cells, the last one partly when they do not divide.
================
*/
bool Q_WaterTextureChannel::Init( Q_Water *owner, uint32_t across, uint32_t down, uint32_t count, bool shared ) {
	Free();
	if ( owner == nullptr || across == 0 || down == 0 ) {
		return false;
	}
	water = owner;
	tileCellsAcross = across;
	tileCellsDown = down;
	coordinateCount = count;
	sharedTexture = shared ? 1 : 0;
	enabled = 1;
	inverseTileCellsAcross = 1.0f / static_cast<float>( across );
	inverseTileCellsDown = 1.0f / static_cast<float>( down );
	tileVerticesAcross = across + 1;
	tileVerticesDown = down + 1;
	const uint32_t cellsAcross = owner->GetCellsAcross();
	const uint32_t cellsDown = owner->GetCellsDown();
	// Rounds up: 10 cells with tiles of 4 give 10 / 4 = 2 full columns and one more for the
	// remaining 2 cells, so 3.
	columns = cellsAcross / across + ( cellsAcross % across != 0 ? 1u : 0u );
	rows = cellsDown / down + ( cellsDown % down != 0 ? 1u : 0u );
	// Multiplied in 64 bits and held to 32, since other methods count texels with uint32_t.
	const uint64_t texels = static_cast<uint64_t>( columns ) * rows;
	if ( texels > 0xFFFFFFFFull ) {
		return false;
	}
	indices = new ( std::nothrow ) int32_t[texels];
	textures = new ( std::nothrow ) Q_TerrainTexture[texels];
	if ( indices == nullptr || textures == nullptr || !AllocateCoordinates( count ) ) {
		return false;
	}
	for ( uint64_t t = 0; t < texels; t++ ) {
		indices[t] = -1;
		textures[t] = nullptr;
	}
	return true;
}

// Replaces the coordinate block with zeros for every tile vertex. The old block is gone even when
// this fails; coordinates is then null and coordinateCount 0. Both tile vertex counts must be set
// before the call.
bool Q_WaterTextureChannel::AllocateCoordinates( uint32_t count ) {
	delete[] coordinates;
	const uint64_t floats = static_cast<uint64_t>( tileVerticesAcross ) * tileVerticesDown * count;
	coordinates = floats > 0xFFFFFFFFull ? nullptr : new ( std::nothrow ) float[floats]();
	coordinateCount = coordinates != nullptr ? count : 0;
	return coordinates != nullptr;
}

/*
================
Q_WaterTextureChannel::SetCoordinateCount

One coordinate: u across the tile; two: u and v = 1 at the first row; three and four: zeros.
================
*/
bool Q_WaterTextureChannel::SetCoordinateCount( uint32_t count ) {
	// An unchanged count keeps the coordinates already there, such as a block read from a stream.
	if ( count == coordinateCount ) {
		return true;
	}
	if ( !AllocateCoordinates( count ) ) {
		return false;
	}
	auto clamp01 = []( float v ) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f :
																	   v; };
	for ( uint32_t r = 0; r <= tileCellsDown; r++ ) {
		for ( uint32_t c = 0; c <= tileCellsAcross; c++ ) {
			// In a tile of 4 by 4 cells with count 2, vertex c = 1, r = 1 starts at float (1 * 5 +
			// 1) * 2 = 12 and gets u = 0.25, v = 0.75.
			float *tile = coordinates + ( r * tileVerticesAcross + c ) * count;
			if ( count == 1 || count == 2 ) {
				tile[0] = clamp01( static_cast<float>( c ) * inverseTileCellsAcross );
			}
			if ( count == 2 ) {
				tile[1] = clamp01( 1.0f - static_cast<float>( r ) * inverseTileCellsDown );
			}
		}
	}
	return true;
}

// Puts one handle on every texel. It is stored with index -1, so the channel never releases it and
// its lifetime stays the caller's concern.
void Q_WaterTextureChannel::FillTexture( Q_TerrainTexture texture ) {
	const uint32_t texels = columns * rows;
	for ( uint32_t t = 0; t < texels; t++ ) {
		if ( indices[t] != -1 && textures[t] != nullptr && water != nullptr ) {
			water->ReleaseTexture( textures[t] );
		}
		indices[t] = -1;
		textures[t] = texture;
	}
}

/*
================
Q_WaterTextureChannel::CopyFrom

Archive texels take references of their own; filled texels copy the handle as it is.
================
*/
bool Q_WaterTextureChannel::CopyFrom( const Q_WaterTextureChannel &source ) {
	if ( &source == this ) {
		return true;
	}
	Free();
	// A source without an owner is an empty channel, so the copy ends empty and counts as done.
	if ( source.water == nullptr ) {
		return true;
	}
	if ( !Init( source.water, source.tileCellsAcross, source.tileCellsDown, source.coordinateCount,
				source.sharedTexture != 0 ) ) {
		Free();
		return false;
	}
	enabled = source.enabled;
	const uint32_t texels = columns * rows;
	for ( uint32_t t = 0; t < texels; t++ ) {
		indices[t] = source.indices[t];
		if ( source.textures != nullptr ) {
			textures[t] = indices[t] == -1 ? source.textures[t] : water->AcquireTexture( indices[t] );
		}
	}
	const uint32_t floats = tileVerticesAcross * tileVerticesDown * coordinateCount;
	for ( uint32_t f = 0; f < floats; f++ ) {
		coordinates[f] = source.coordinates[f];
	}
	return true;
}

/*
================
Q_WaterTextureChannel::GetTextureAtVertex

The texel column and row are clamped to the last ones.
================
*/
Q_TerrainTexture Q_WaterTextureChannel::GetTextureAtVertex( uint32_t column, uint32_t row ) const {
	if ( textures == nullptr || columns == 0 || rows == 0 ) {
		return nullptr;
	}
	uint32_t c = static_cast<uint32_t>( static_cast<float>( column ) * inverseTileCellsAcross );
	uint32_t r = static_cast<uint32_t>( static_cast<float>( row ) * inverseTileCellsDown );
	// The last vertex lies past the last texel when the tiles divide evenly: with 12 cells and
	// tiles of 4, vertex 12 gives 3, but the columns are 0 to 2.
	if ( c > columns - 1 ) {
		c = columns - 1;
	}
	if ( r > rows - 1 ) {
		r = rows - 1;
	}
	return textures[r * columns + c];
}

/*
================
Q_WaterTextureChannel::ReadFromFile

Versions 100 to 102. The texel indices and the coordinate block must remain before they are
allocated; a coordinate count outside 1 to 4 is refused (the draw has no form for it).
================
*/
bool Q_WaterTextureChannel::ReadFromFile( Q_Water *owner, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) || version < 100 || version > 102 ) {
		return false;
	}
	// A refused version returns before this line and leaves the channel as it was; later failures
	// do not restore it.
	Free();
	if ( owner == nullptr ) {
		return false;
	}
	uint32_t count, across, down;
	uint8_t	 shared;
	if ( !reader.ReadU32( count ) || !reader.ReadU32( across ) || !reader.ReadU32( down ) || !reader.ReadU8( shared ) ) {
		return false;
	}
	if ( count < 1 || count > 4 || across == 0 || down == 0 ) {
		return false;
	}
	const uint32_t ca = owner->GetCellsAcross();
	const uint32_t cd = owner->GetCellsDown();
	const uint64_t texels = static_cast<uint64_t>( ca / across + ( ca % across != 0 ? 1u : 0u ) ) *
							( cd / down + ( cd % down != 0 ? 1u : 0u ) );
	const uint64_t floats = ( across + 1ull ) * ( down + 1ull ) * count;
	// Version 100 has no byte between header and texels, 101 has one and 102 two, hence version -
	// 100. For 10 by 10 cells, tiles of 4 by 4 and count 2, version 102 needs 2 + 9 * 4 + 50 * 4 =
	// 238 bytes.
	if ( !reader.CanRead( static_cast<uint64_t>( version - 100 ) + texels * 4 + floats * 4 ) ) {
		reader.Fail();
		return false;
	}
	// Init has to come before the two optional bytes, because its Free resets both; in version 100
	// enabled keeps the 1 set there.
	if ( !Init( owner, across, down, count, shared != 0 ) ) {
		return false;
	}
	if ( version == 102 && !reader.ReadU8( version102Byte ) ) {
		return false;
	}
	if ( version >= 101 && !reader.ReadU8( enabled ) ) {
		return false;
	}
	const uint32_t stored = columns * rows;
	for ( uint32_t t = 0; t < stored; t++ ) {
		int32_t index;
		if ( !reader.ReadS32( index ) ) {
			return false;
		}
		indices[t] = index;
		if ( index != -1 ) {
			textures[t] = water->AcquireTexture( index );
		}
	}
	return reader.ReadFloatArray( coordinates, static_cast<uint32_t>( floats ) );
}
