/*
 * Sizes, loads and queries the grids that assign bytes, integers, texture coordinates and textures
 * to places on a terrain. Q_TerrainBlockGrid measures the byte and integer channels from world
 * size, while Q_TerrainChannelGrid measures the two texture channels from the terrain's cell
 * counts. The channel loaders read a version and the dimensions, compare the size these imply with
 * the data the reader still has, and only then call Init to allocate. Init starts by freeing the
 * old contents, so values read from a file are stored after it. The lookups index their arrays
 * directly and need an Init or ReadFromFile that returned true. Plain texture channels hold
 * textures per texel; indexed ones hold one-byte slots into a Q_TerrainTextureIndexManager they do
 * not own.
 */
#include "terrain/Q_TerrainChannels.h"

#include <cstring>
#include <new>

#include "base/Q_ByteReader.h"
#include "terrain/Q_Terrain.h"

namespace {

// Cells (or vertices) along one side for a world size; false when not finite or out of range.
bool CountCells( float size, float inverse, uint32_t &out ) {
	const float cells = size * inverse;
	// Both tests are negated so that NaN, which fails every comparison, is refused too. The upper
	// bound lies below 2^32, which keeps the cast defined and leaves room for Set to add one
	// vertex without wrapping.
	if ( !( cells >= 0.0f ) || !( cells < 4.0e9f ) ) {
		return false;
	}
	out = static_cast<uint32_t>( cells );
	return true;
}

} // namespace

/*
================
Q_TerrainBlockGrid::Set

Cells (or vertices) times the inverse cell size, truncated, then rounded up by the granularity.
================
*/
void Q_TerrainBlockGrid::Clear() {
	granularityAcross = granularityDown = columns = rows = 0;
	cellSize = inverseCellSize = worldWidth = worldHeight = 0.0f;
	cellsAcross = cellsDown = 0;
}

bool Q_TerrainBlockGrid::Set( float cell, float width, float height, uint32_t across, uint32_t down, bool overVertices,
							  uint64_t maxBlocks ) {
	// Clearing first means that a refused size leaves an empty grid, never a mix of old and new
	// measures. The fields are filled only after the last check has passed.
	Clear();
	// Writing the test as a negated comparison also refuses a NaN cell size.
	if ( across == 0 || down == 0 || !( cell > 0.0f ) ) {
		return false;
	}
	// A cell size so small that its inverse overflows to infinity is still caught: the products in
	// CountCells then become infinite or NaN and are refused.
	const float inverse = 1.0f / cell;
	uint32_t	cellsX, cellsY;
	if ( !CountCells( width, inverse, cellsX ) || !CountCells( height, inverse, cellsY ) ) {
		return false;
	}
	// A row of n cells has n + 1 vertices. With a width of 16, a cell of 2 and a granularity of 4
	// there are 8 cells, giving 2 blocks, but 9 vertices, giving 3 blocks with the last covering a
	// single vertex.
	const uint32_t extra = overVertices ? 1u : 0u;
	const uint64_t cols = TerrainCountUp( cellsX + extra, across );
	const uint64_t rws = TerrainCountUp( cellsY + extra, down );
	// Both factors come from 32-bit counts, so the 64-bit product cannot wrap before it is
	// compared with the caller's limit.
	if ( cols * rws > maxBlocks ) {
		return false;
	}
	cellSize = cell;
	inverseCellSize = inverse;
	worldWidth = width;
	worldHeight = height;
	granularityAcross = across;
	granularityDown = down;
	cellsAcross = cellsX;
	cellsDown = cellsY;
	columns = static_cast<uint32_t>( cols );
	rows = static_cast<uint32_t>( rws );
	return true;
}

/*
================
Q_TerrainCompositionChannel::Q_TerrainCompositionChannel
================
*/
Q_TerrainCompositionChannel::Q_TerrainCompositionChannel() : data( nullptr ) {
	// Free deletes data, so the initializer list has to null the pointer before this call.
	Free();
}

Q_TerrainCompositionChannel::~Q_TerrainCompositionChannel() {
	Free();
}

/*
================
Q_TerrainCompositionChannel::Free

Frees the data and zeroes the record.
================
*/
void Q_TerrainCompositionChannel::Free() {
	delete[] data;
	data = nullptr;
	grid.Clear();
}

/*
================
Q_TerrainCompositionChannel::Init

One texel per granularity vertices, the last one covering what remains.
================
*/
bool Q_TerrainCompositionChannel::Init( float cell, float width, float height, uint32_t across, uint32_t down ) {
	Free();
	// The block limit is the largest 32-bit value, which lets ReadFromFile narrow the byte count
	// to 32 bits without loss.
	if ( !grid.Set( cell, width, height, across, down, true, 0xFFFFFFFFull ) ) {
		return false;
	}
	// The trailing parentheses zero the texels. Version 100 files rely on this for the column and
	// row they do not store. A failed allocation gives null here instead of an exception.
	data = new ( std::nothrow ) uint8_t[grid.GetBlockCount()]();
	return data != nullptr;
}

/*
================
Q_TerrainCompositionChannel::ReadFromFile

Version 100 stores all texels but the last column and row, which stay 0.
================
*/
bool Q_TerrainCompositionChannel::ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 && version != 101 ) {
		Q_Terrain::RaiseFatal( u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainCompositionChannel::ReadFromFile",
							   u"Q_TerrainCompositionChannel", 389 );
		return false;
	}
	if ( terrain == nullptr ) {
		return false;
	}
	uint32_t across, down;
	if ( !reader.ReadU32( across ) || !reader.ReadU32( down ) ) {
		return false;
	}
	// Size the grid without allocating first, so a grid larger than the data is refused unallocated.
	Q_TerrainBlockGrid sized;
	if ( !sized.Set( terrain->GetCellSize(), terrain->GetWorldWidth(), terrain->GetWorldHeight(), across, down, true,
					 0xFFFFFFFFull ) ) {
		return false;
	}
	// Counting over vertices gives at least one column and one row, so neither subtraction goes
	// below zero. A grid of 5 by 3 texels takes 15 bytes in version 101 and 4 * 2 = 8 in version
	// 100.
	const uint64_t stored = version == 101 ? sized.GetBlockCount() : ( sized.columns - 1ull ) * ( sized.rows - 1ull );
	if ( !reader.CanRead( stored ) ) {
		reader.Fail();
		return false;
	}
	// Init repeats the sizing done above with the same arguments, so the byte count already
	// checked matches the array it allocates.
	if ( !Init( terrain->GetCellSize(), terrain->GetWorldWidth(), terrain->GetWorldHeight(), across, down ) ) {
		return false;
	}
	if ( version == 101 ) {
		return reader.ReadBytes( data, static_cast<uint32_t>( stored ) );
	}
	// Stored rows are one texel shorter than rows in memory, so each is read separately to its own
	// offset. In the 5 by 3 grid, 4 bytes go to offset 0 and 4 to offset 5; texels 4 and 9 and the
	// whole last row keep their zeros.
	for ( uint32_t row = 0; row + 1 < grid.rows; row++ ) {
		if ( !reader.ReadBytes( data + static_cast<uint64_t>( row ) * grid.columns, grid.columns - 1 ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainCompositionChannel::GetValueAtPosition

Unsigned clamps: a negative coordinate maps to the last column or row.
================
*/
uint8_t Q_TerrainCompositionChannel::GetValueAtPosition( float x, float y ) const {
	// The position is turned into a cell index first and then divided by the granularity as an
	// integer. At x = 13 with a cell of 2 and a granularity of 4, cell 6 falls in column 1.
	uint32_t column = static_cast<uint32_t>( Q_TruncateIndex( x * grid.inverseCellSize ) ) / grid.granularityAcross;
	uint32_t row = static_cast<uint32_t>( Q_TruncateIndex( y * grid.inverseCellSize ) ) / grid.granularityDown;
	if ( column > grid.columns - 1 ) {
		column = grid.columns - 1;
	}
	if ( row > grid.rows - 1 ) {
		row = grid.rows - 1;
	}
	return data[static_cast<uint64_t>( row ) * grid.columns + column];
}

/*
================
Q_TerrainCompositionChannel::GetValueAtVertex
================
*/
uint8_t Q_TerrainCompositionChannel::GetValueAtVertex( uint32_t column, uint32_t row ) const {
	// Takes vertex indices, so no cell size is involved: with a granularity of 4, vertices 4 to 7
	// share column 1. Indices past the edge are clamped to the last texel.
	uint32_t c = column / grid.granularityAcross;
	uint32_t r = row / grid.granularityDown;
	if ( c > grid.columns - 1 ) {
		c = grid.columns - 1;
	}
	if ( r > grid.rows - 1 ) {
		r = grid.rows - 1;
	}
	return data[static_cast<uint64_t>( r ) * grid.columns + c];
}

/*
================
Q_TerrainCompositionChannel::GetCornerValues

A channel one texel wide or deep repeats its last texel for the missing neighbour.
================
*/
uint32_t Q_TerrainCompositionChannel::GetCornerValues( uint32_t column, uint32_t row ) const {
	uint32_t	   c = column / grid.granularityAcross;
	uint32_t	   r = row / grid.granularityDown;
	// The base texel stops one short of the edge so that it has a neighbour to pair with. With 5
	// columns, a vertex in column 4 is moved back to column 3 and uses texels 3 and 4, the same
	// pair as a vertex in column 3.
	const uint32_t lastC = grid.columns >= 2 ? grid.columns - 2 : 0;
	const uint32_t lastR = grid.rows >= 2 ? grid.rows - 2 : 0;
	if ( c > lastC ) {
		c = lastC;
	}
	if ( r > lastR ) {
		r = lastR;
	}
	// The neighbour differs from the base texel unless the grid has only one column, in which case
	// both are column 0. The row below works the same way.
	const uint32_t c1 = c + 1 < grid.columns ? c + 1 : c;
	const uint32_t r1 = r + 1 < grid.rows ? r + 1 : r;
	const uint32_t p = data[static_cast<uint64_t>( r ) * grid.columns + c];
	const uint32_t q = data[static_cast<uint64_t>( r ) * grid.columns + c1];
	const uint32_t rr = data[static_cast<uint64_t>( r1 ) * grid.columns + c];
	const uint32_t s = data[static_cast<uint64_t>( r1 ) * grid.columns + c1];
	// The further row fills the high two bytes and the base row the low two, with the base column
	// ahead of its neighbour in each pair. Base row values 1 and 2 with further row values 3 and 4
	// pack to 0x03040102.
	return rr << 24 | s << 16 | p << 8 | q;
}

/*
================
Q_TerrainExtensionChannel::Q_TerrainExtensionChannel
================
*/
Q_TerrainExtensionChannel::Q_TerrainExtensionChannel() : values( nullptr ), bytes( nullptr ) {
	Free();
}

Q_TerrainExtensionChannel::~Q_TerrainExtensionChannel() {
	Free();
}

/*
================
Q_TerrainExtensionChannel::Free
================
*/
void Q_TerrainExtensionChannel::Free() {
	delete[] values;
	delete[] bytes;
	values = nullptr;
	bytes = nullptr;
	grid.Clear();
}

/*
================
Q_TerrainExtensionChannel::Init
================
*/
bool Q_TerrainExtensionChannel::Init( float cell, float width, float height, uint32_t across, uint32_t down ) {
	Free();
	// This channel counts cells, not vertices. The lower block limit keeps the size of the
	// four-byte values within 32 bits.
	if ( !grid.Set( cell, width, height, across, down, false, 0x3FFFFFFFull ) ) {
		return false;
	}
	const uint64_t total = grid.GetBlockCount();
	values = new ( std::nothrow ) int32_t[total];
	bytes = new ( std::nothrow ) uint8_t[total]();
	// If only one allocation succeeds, its array stays owned by the object and is deleted by the
	// next Free, which the destructor and Init both call.
	if ( values == nullptr || bytes == nullptr ) {
		return false;
	}
	// An entry of -1 is the starting state of values, while the matching entry of bytes starts at
	// 0.
	for ( uint64_t i = 0; i < total; i++ ) {
		values[i] = -1;
	}
	return true;
}

/*
================
Q_TerrainExtensionChannel::ReadFromFile
================
*/
bool Q_TerrainExtensionChannel::ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 ) {
		Q_Terrain::RaiseFatal( u"Invalid file version in Terrain Load", u"Q_TerrainExtensionChannel::ReadFromFile",
							   u"Q_TerrainExtensionChannel", 475 );
		return false;
	}
	uint32_t across, down;
	if ( terrain == nullptr || !reader.ReadU32( across ) || !reader.ReadU32( down ) ) {
		return false;
	}
	Q_TerrainBlockGrid sized;
	if ( !sized.Set( terrain->GetCellSize(), terrain->GetWorldWidth(), terrain->GetWorldHeight(), across, down, false,
					 0x3FFFFFFFull ) ) {
		return false;
	}
	const uint64_t total = sized.GetBlockCount();
	// Only the integers are stored in the file, four bytes each. The bytes array is left at the
	// zeros that Init gave it.
	if ( !reader.CanRead( total * 4 ) ) {
		reader.Fail();
		return false;
	}
	if ( !Init( terrain->GetCellSize(), terrain->GetWorldWidth(), terrain->GetWorldHeight(), across, down ) ) {
		return false;
	}
	for ( uint64_t i = 0; i < total; i++ ) {
		if ( !reader.ReadS32( values[i] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainTextureCoordinateSet::Q_TerrainTextureCoordinateSet
================
*/
Q_TerrainTextureCoordinateSet::Q_TerrainTextureCoordinateSet()
	: coordinates( nullptr ), tileOffsetsU( nullptr ), tileOffsetsV( nullptr ) {
	// Free sets every plain field as well as the pointers, so it doubles as the initial state for
	// the constructor.
	Free();
}

Q_TerrainTextureCoordinateSet::~Q_TerrainTextureCoordinateSet() {
	Free();
}

/*
================
Q_TerrainTextureCoordinateSet::Free
================
*/
void Q_TerrainTextureCoordinateSet::Free() {
	delete[] coordinates;
	delete[] tileOffsetsU;
	delete[] tileOffsetsV;
	coordinates = tileOffsetsU = tileOffsetsV = nullptr;
	terrain = nullptr;
	tileWidth = tileHeight = 0;
	inverseTileWidth = inverseTileHeight = 0.0f;
	tileVerticesAcross = tileVerticesDown = vertexCount = 0;
	tilesAcross = tilesDown = tileCount = 0;
	hasTileOffsets = false;
	vertexSlot = 0;
	components = 0;
}

/*
================
Q_TerrainTextureCoordinateSet::Init

A tile height of 0 is refused like a width of 0.
================
*/
bool Q_TerrainTextureCoordinateSet::Init( uint32_t count, uint32_t width, const Q_Terrain *owner, uint32_t height,
										  bool withTileOffsets ) {
	// All state is dropped before the arguments are checked. After a false return some dimensions
	// may already be set, so the return value, not the fields, tells whether the set is usable.
	Free();
	terrain = owner;
	if ( width == 0 || height == 0 || owner == nullptr ) {
		return false;
	}
	const uint64_t vertexTotal = static_cast<uint64_t>( width + 1ull ) * ( height + 1ull );
	// With at most 0x0FFFFFFF vertices and at most 4 components, the float count fits in 32 bits,
	// which ReadFromFile relies on when it multiplies vertexCount by components.
	if ( vertexTotal > 0x0FFFFFFFull ) {
		return false;
	}
	tileWidth = width;
	tileHeight = height;
	inverseTileWidth = 1.0f / static_cast<float>( width );
	inverseTileHeight = 1.0f / static_cast<float>( height );
	tileVerticesAcross = width + 1;
	tileVerticesDown = height + 1;
	vertexCount = static_cast<uint32_t>( vertexTotal );
	if ( count < 1 || count > 4 ) {
		return false;
	}
	components = count;
	coordinates = new ( std::nothrow ) float[vertexTotal * count]();
	if ( coordinates == nullptr ) {
		return false;
	}
	// The tile counts come from the terrain's cells, rounded up, so a partly covered tile at the
	// edge counts as one. The coordinates above describe the vertices of a single tile and do not
	// depend on these counts.
	tilesAcross = TerrainCountUp( owner->GetCellsAcross(), width );
	tilesDown = TerrainCountUp( owner->GetCellsDown(), height );
	tileCount = tilesAcross * tilesDown;
	hasTileOffsets = withTileOffsets;
	if ( withTileOffsets ) {
		tileOffsetsU = new ( std::nothrow ) float[tileCount + 1]();
		tileOffsetsV = new ( std::nothrow ) float[tileCount + 1]();
		if ( tileOffsetsU == nullptr || tileOffsetsV == nullptr ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainTextureCoordinateSet::SetDefaults
================
*/
void Q_TerrainTextureCoordinateSet::SetDefaults() {
	if ( coordinates == nullptr || tileVerticesAcross == 0 || tileVerticesDown == 0 ) {
		return;
	}
	// Both loops include the upper bound because a tile of n cells has n + 1 vertices on a side.
	for ( uint32_t r = 0; r <= tileHeight; r++ ) {
		for ( uint32_t c = 0; c <= tileWidth; c++ ) {
			float *out = coordinates + static_cast<uint64_t>( r * tileVerticesAcross + c ) * components;
			for ( uint32_t k = 0; k < components; k++ ) {
				out[k] = 0.0f;
			}
			// With one or two components the first runs from 0 at the left to 1 at the right. Sets
			// with three or four components stay all zero.
			if ( components <= 2 ) {
				out[0] = ClampFloat( static_cast<float>( c ) * inverseTileWidth, 0.0f, 1.0f );
			}
			// The second component runs against the rows: with a tile height of 4, row 0 gets 1,
			// row 1 gets 0.75 and row 4 gets 0. The clamp removes rounding that would leave the 0
			// to 1 range.
			if ( components == 2 ) {
				out[1] = ClampFloat( 1.0f - static_cast<float>( r ) * inverseTileHeight, 0.0f, 1.0f );
			}
		}
	}
}

/*
================
Q_TerrainTextureCoordinateSet::ReadFromFile

Version 100 keeps its (zero) offset arrays but never applies them.
================
*/
bool Q_TerrainTextureCoordinateSet::ReadFromFile( const Q_Terrain *owner, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 && version != 101 ) {
		Q_Terrain::RaiseFatal( u"Invalid version in Q_TerrainTextureCoordinateSet::ReadFromFile",
							   u"Q_TerrainTextureCoordinateSet::ReadFromFile", u"Q_TerrainTextureCoordinateSet", 921 );
		return false;
	}
	uint32_t width, height, count, slot;
	if ( !reader.ReadU32( width ) || !reader.ReadU32( height ) || !reader.ReadU32( count ) ) {
		return false;
	}
	if ( width == 0 || height == 0 || count < 1 || count > 4 || owner == nullptr ) {
		return false;
	}
	const uint64_t block = ( width + 1ull ) * ( height + 1ull ) * count * 4u;
	// The extra 4 bytes are the vertex slot, which the file stores ahead of the coordinates.
	if ( !reader.CanRead( block + 4 ) ) {
		reader.Fail();
		return false;
	}
	// Init is asked for offset arrays whatever the version, since the flag that decides their use
	// comes later in the file. The slot has to be stored after Init, which resets it to 0.
	if ( !Init( count, width, owner, height, true ) || !reader.ReadU32( slot ) ) {
		return false;
	}
	vertexSlot = slot;
	if ( !reader.ReadFloatArray( coordinates, vertexCount * components ) ) {
		return false;
	}
	// The older version ends after the coordinates, so the flag that Init switched on is turned
	// off here.
	if ( version == 100 ) {
		hasTileOffsets = false;
		return true;
	}
	bool flag;
	if ( !reader.ReadBool( flag ) ) {
		return false;
	}
	hasTileOffsets = flag;
	// Without the flag no offsets follow. The arrays remain allocated and zeroed, and
	// hasTileOffsets alone tells whether they count.
	if ( !flag ) {
		return true;
	}
	// Eight bytes per tile cover one float in each array. All U offsets come first and then all V
	// offsets, not interleaved.
	if ( !reader.CanRead( static_cast<uint64_t>( tileCount ) * 8u ) ) {
		reader.Fail();
		return false;
	}
	return reader.ReadFloatArray( tileOffsetsU, tileCount ) && reader.ReadFloatArray( tileOffsetsV, tileCount );
}

/*
================
Q_TerrainTextureIndexManager::Q_TerrainTextureIndexManager
================
*/
Q_TerrainTextureIndexManager::Q_TerrainTextureIndexManager() {
	Clear();
}

void Q_TerrainTextureIndexManager::Clear() {
	for ( int i = 0; i < SLOTS; i++ ) {
		// An index of -1 marks an unused slot. A null texture beside a valid index means that the
		// texture has not been fetched yet.
		indices[i] = -1;
		textures[i] = nullptr;
	}
}

/*
================
Q_TerrainTextureIndexManager::ReadFromFile
================
*/
bool Q_TerrainTextureIndexManager::ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 ) {
		Q_Terrain::RaiseFatal( u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainTextureIndexManager::ReadFromFile",
							   u"Q_TerrainTextureIndexManager", 307 );
		return false;
	}
	if ( terrain == nullptr ) {
		return false;
	}
	// Cached textures are dropped along with the old indices; otherwise a slot given a new index
	// would go on returning the texture of the old one.
	Clear();
	for ( int i = 0; i < SLOTS; i++ ) {
		if ( !reader.ReadS32( indices[i] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_TerrainChannelGrid::Q_TerrainChannelGrid
================
*/
Q_TerrainChannelGrid::Q_TerrainChannelGrid() {
	Zero();
}

void Q_TerrainChannelGrid::Zero() {
	// Resets the measures only. A derived channel has to release its arrays before calling this,
	// because the column and row counts and the terrain pointer are lost here.
	channelFlag = true;
	terrain = nullptr;
	granularityAcross = granularityDown = 0;
	inverseAcross = inverseDown = 0.0f;
	columns = rows = 0;
	coarse = false;
	cellsAcross = cellsDown = 0;
}

/*
================
Q_TerrainChannelGrid::Size

One texel per granularity cells, the last covering what remains.
================
*/
bool Q_TerrainChannelGrid::Size( const Q_Terrain *owner, bool coarseFlag, uint32_t across, uint32_t down ) {
	// These arguments are refused before any field is written, whereas the size limit at the end
	// is tested after all fields are set. Callers therefore run Free first and ignore the measures
	// on failure.
	if ( owner == nullptr || across == 0 || down == 0 ) {
		return false;
	}
	terrain = owner;
	coarse = coarseFlag;
	granularityAcross = across;
	granularityDown = down;
	inverseAcross = 1.0f / static_cast<float>( across );
	inverseDown = 1.0f / static_cast<float>( down );
	cellsAcross = owner->GetCellsAcross();
	cellsDown = owner->GetCellsDown();
	columns = TerrainCountUp( cellsAcross, across );
	rows = TerrainCountUp( cellsDown, down );
	// A terrain with no cells still gets one texel, so the clamps in GetTexel can subtract 1
	// without wrapping.
	if ( columns == 0 ) {
		columns = 1;
	}
	if ( rows == 0 ) {
		rows = 1;
	}
	// The limit keeps columns * rows, and four times that, within 32 bits, so the channels can use
	// plain 32-bit products once this has returned true.
	return static_cast<uint64_t>( columns ) * rows <= 0x0FFFFFFFull;
}

/*
================
Q_TerrainChannelGrid::GetTexel
================
*/
uint32_t Q_TerrainChannelGrid::GetTexel( uint32_t column, uint32_t row ) const {
	// Multiplies by the stored inverse and truncates. With a granularity of 4, column 9 gives 2.25
	// and so texel column 2; a vertex on the far edge is clamped into the last texel. The result
	// is a row-major index.
	uint32_t c = static_cast<uint32_t>( static_cast<float>( column ) * inverseAcross );
	uint32_t r = static_cast<uint32_t>( static_cast<float>( row ) * inverseDown );
	if ( c > columns - 1 ) {
		c = columns - 1;
	}
	if ( r > rows - 1 ) {
		r = rows - 1;
	}
	return r * columns + c;
}

/*
================
Q_TerrainTextureChannel::Q_TerrainTextureChannel
================
*/
Q_TerrainTextureChannel::Q_TerrainTextureChannel() : indices( nullptr ), textures( nullptr ) {}

Q_TerrainTextureChannel::~Q_TerrainTextureChannel() {
	Free();
}

/*
================
Q_TerrainTextureChannel::Free
================
*/
void Q_TerrainTextureChannel::Free() {
	// Textures go back to the terrain before the arrays are deleted and before Zero clears the
	// terrain pointer and the counts. Texels with index -1 are skipped because their texture was
	// not acquired by this channel, as after FillTexture.
	if ( indices != nullptr && textures != nullptr && terrain != nullptr ) {
		const uint32_t total = columns * rows;
		for ( uint32_t i = 0; i < total; i++ ) {
			if ( indices[i] != -1 && textures[i] != nullptr ) {
				terrain->ReleaseTexture( textures[i] );
			}
		}
	}
	delete[] indices;
	delete[] textures;
	indices = nullptr;
	textures = nullptr;
	Zero();
}

/*
================
Q_TerrainTextureChannel::Init
================
*/
bool Q_TerrainTextureChannel::Init( bool coarseFlag, const Q_Terrain *owner, uint32_t across, uint32_t down ) {
	Free();
	if ( !Size( owner, coarseFlag, across, down ) ) {
		return false;
	}
	const uint32_t total = columns * rows;
	indices = new ( std::nothrow ) int32_t[total];
	// Textures start as null and indices as -1, so a Free after a partial load releases only what
	// was acquired by then.
	textures = new ( std::nothrow ) Q_TerrainTexture[total]();
	if ( indices == nullptr || textures == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < total; i++ ) {
		indices[i] = -1;
	}
	return true;
}

/*
================
Q_TerrainTextureChannel::LoadIndex
================
*/
void Q_TerrainTextureChannel::LoadIndex( uint32_t texel, int32_t archiveIndex ) {
	// Overwrites the texel without releasing what it held, so it suits only texels fresh from
	// Init, as in ReadFromFile. Use SetTextureAtVertex to replace a texture.
	indices[texel] = archiveIndex;
	if ( archiveIndex != -1 ) {
		textures[texel] = terrain->AcquireTexture( archiveIndex );
	}
}

/*
================
Q_TerrainTextureChannel::ReadFromFile

Versions 100 and 101 carry a block of coordinates that is read and dropped.
================
*/
bool Q_TerrainTextureChannel::ReadFromFile( const Q_Terrain *owner, Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version < 100 || version > 102 ) {
		Q_Terrain::RaiseFatal( u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainTextureChannel::ReadFromFile",
							   u"Q_TerrainTextureChannel", 816 );
		return false;
	}
	Free();
	if ( owner == nullptr ) {
		return false;
	}
	uint32_t components = 0, across, down;
	uint8_t	 coarseByte, flagByte = 1;
	// Version 102 has no component count; the initial 0 stands in for it and is not used later.
	if ( version < 102 && !reader.ReadU32( components ) ) {
		return false;
	}
	if ( !reader.ReadU32( across ) || !reader.ReadU32( down ) || !reader.ReadU8( coarseByte ) ) {
		return false;
	}
	// Sizes the channel ahead of Init to learn how many indices to expect. Init then frees and
	// sizes it again with the same values.
	if ( !Size( owner, coarseByte != 0, across, down ) ) {
		return false;
	}
	const uint64_t total = static_cast<uint64_t>( columns ) * rows;
	if ( !reader.CanRead( total * 4 ) ) {
		reader.Fail();
		return false;
	}
	if ( !Init( coarseByte != 0, owner, across, down ) ) {
		return false;
	}
	// Version 100 has no flag byte and keeps the default of 1. The flag is assigned after Init
	// because Zero sets it back to true.
	if ( version > 100 && !reader.ReadU8( flagByte ) ) {
		return false;
	}
	channelFlag = flagByte != 0;
	for ( uint32_t i = 0; i < total; i++ ) {
		int32_t index;
		if ( !reader.ReadS32( index ) ) {
			return false;
		}
		LoadIndex( i, index );
	}
	if ( version < 102 ) {
		// The dropped block follows the indices and holds one set of floats per vertex. With a
		// granularity of 4 by 4 and 2 components it is 5 * 5 * 2 * 4 = 200 bytes.
		return reader.Skip( ( across + 1ull ) * ( down + 1ull ) * components * 4u );
	}
	return true;
}

/*
================
Q_TerrainTextureChannel::SetTextureAtVertex
================
*/
bool Q_TerrainTextureChannel::SetTextureAtVertex( uint32_t column, uint32_t row, int32_t archiveIndex ) {
	const uint32_t texel = GetTexel( column, row );
	// An unchanged index returns false and causes no release, acquire or patch refresh.
	if ( indices[texel] == archiveIndex ) {
		return false;
	}
	// The old texture is released and the texel emptied before the new one is acquired. Index -1
	// therefore clears a texel that held an archive texture.
	if ( indices[texel] != -1 ) {
		if ( textures[texel] != nullptr ) {
			terrain->ReleaseTexture( textures[texel] );
		}
		textures[texel] = nullptr;
		indices[texel] = -1;
	}
	if ( archiveIndex != -1 ) {
		textures[texel] = terrain->AcquireTexture( archiveIndex );
	}
	indices[texel] = archiveIndex;
	// The refresh comes last, when both arrays already hold the new state.
	terrain->RefreshPatchAtVertex( column, row );
	return true;
}

/*
================
Q_TerrainTextureChannel::FillTexture
================
*/
void Q_TerrainTextureChannel::FillTexture( Q_TerrainTexture texture ) {
	const uint32_t total = columns * rows;
	for ( uint32_t i = 0; i < total; i++ ) {
		if ( indices[i] != -1 && textures[i] != nullptr ) {
			terrain->ReleaseTexture( textures[i] );
		}
		// Index -1 records that the channel holds no reference of its own to this texture, so
		// neither Free nor a later change releases it. The caller has to keep the texture valid
		// while the channel uses it.
		indices[i] = -1;
		textures[i] = texture;
	}
	// Stepping by the granularity refreshes at the first vertex of a texel instead of at every
	// vertex. With 10 cells and a granularity of 4, x takes the values 0, 4 and 8.
	for ( uint32_t y = 0; y < cellsDown; y += granularityDown ) {
		for ( uint32_t x = 0; x < cellsAcross; x += granularityAcross ) {
			terrain->RefreshPatchAtVertex( x, y );
		}
	}
}

Q_TerrainTexture Q_TerrainTextureChannel::GetTextureAtVertex( uint32_t column, uint32_t row ) const {
	return textures[GetTexel( column, row )];
}

/*
================
Q_TerrainIndexedTextureChannel::Q_TerrainIndexedTextureChannel
================
*/
Q_TerrainIndexedTextureChannel::Q_TerrainIndexedTextureChannel() : manager( nullptr ), slots( nullptr ) {}

Q_TerrainIndexedTextureChannel::~Q_TerrainIndexedTextureChannel() {
	Free();
}

void Q_TerrainIndexedTextureChannel::Free() {
	// Only the slots are owned here. The manager is just forgotten, since other channels may share
	// it.
	delete[] slots;
	slots = nullptr;
	manager = nullptr;
	Zero();
}

/*
================
Q_TerrainIndexedTextureChannel::Init
================
*/
bool Q_TerrainIndexedTextureChannel::Init( bool coarseFlag, const Q_Terrain *owner, uint32_t across, uint32_t down,
										   Q_TerrainTextureIndexManager *indexManager ) {
	Free();
	// The manager is assigned after Free, which would otherwise null it again.
	manager = indexManager;
	if ( indexManager == nullptr || !Size( owner, coarseFlag, across, down ) ) {
		return false;
	}
	slots = new ( std::nothrow ) uint8_t[columns * rows];
	if ( slots == nullptr ) {
		return false;
	}
	// Slot 255 means no texture, so a new channel starts empty.
	std::memset( slots, 255, columns * rows );
	return true;
}

/*
================
Q_TerrainIndexedTextureChannel::ReadFromFile
================
*/
bool Q_TerrainIndexedTextureChannel::ReadFromFile( const Q_Terrain *owner, Q_ByteReader &reader,
												   Q_TerrainTextureIndexManager *indexManager ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 ) {
		Q_Terrain::RaiseFatal( u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainIndexedTextureChannel::ReadFromFile",
							   u"Q_TerrainIndexedTextureChannel", 701 );
		return false;
	}
	Free();
	uint32_t across, down;
	uint8_t	 coarseByte, flagByte;
	if ( owner == nullptr || !reader.ReadU32( across ) || !reader.ReadU32( down ) || !reader.ReadU8( coarseByte ) ) {
		return false;
	}
	if ( !Size( owner, coarseByte != 0, across, down ) ) {
		return false;
	}
	const uint64_t total = static_cast<uint64_t>( columns ) * rows;
	// The extra byte is the flag stored between the dimensions and the slots.
	if ( !reader.CanRead( total + 1 ) ) {
		reader.Fail();
		return false;
	}
	// A null manager is refused inside Init. The flag is applied afterwards because Init resets
	// it.
	if ( !Init( coarseByte != 0, owner, across, down, indexManager ) || !reader.ReadU8( flagByte ) ) {
		return false;
	}
	channelFlag = flagByte != 0;
	return reader.ReadBytes( slots, static_cast<uint32_t>( total ) );
}

/*
================
Q_TerrainIndexedTextureChannel::SetTextureAtVertex

An index the manager lacks stores slot 255.
================
*/
bool Q_TerrainIndexedTextureChannel::SetTextureAtVertex( uint32_t column, uint32_t row, int32_t archiveIndex ) {
	const uint32_t texel = GetTexel( column, row );
	uint8_t		   slot = 255;
	// The search is skipped for -1, which would otherwise match the first unused slot of the
	// manager. It stops at 254 to keep 255 free as the empty mark, and the lowest slot wins if an
	// index occurs twice.
	if ( archiveIndex != -1 ) {
		for ( int i = 0; i < 255; i++ ) {
			if ( manager->indices[i] == archiveIndex ) {
				slot = static_cast<uint8_t>( i );
				break;
			}
		}
	}
	if ( slot == slots[texel] ) {
		return false;
	}
	slots[texel] = slot;
	terrain->RefreshPatchAtVertex( column, row );
	return true;
}

/*
================
Q_TerrainIndexedTextureChannel::FillTexture

A texture never cached through the manager stores slot 0.
================
*/
void Q_TerrainIndexedTextureChannel::FillTexture( Q_TerrainTexture texture ) {
	// A null texture empties the channel with slot 255. Textures are matched by pointer against
	// those the manager has cached, so an index in the manager is not enough for a match.
	uint8_t slot = 255;
	if ( texture != nullptr ) {
		slot = 0;
		for ( int i = 0; i < 255; i++ ) {
			if ( manager->textures[i] == texture ) {
				slot = static_cast<uint8_t>( i );
				break;
			}
		}
	}
	std::memset( slots, slot, columns * rows );
	// Slots are all rewritten before the first refresh, so no patch is refreshed while part of the
	// channel is still old.
	for ( uint32_t y = 0; y < cellsDown; y += granularityDown ) {
		for ( uint32_t x = 0; x < cellsAcross; x += granularityAcross ) {
			terrain->RefreshPatchAtVertex( x, y );
		}
	}
}

/*
================
Q_TerrainIndexedTextureChannel::GetTextureAtVertex
================
*/
Q_TerrainTexture Q_TerrainIndexedTextureChannel::GetTextureAtVertex( uint32_t column, uint32_t row ) const {
	const uint8_t slot = slots[GetTexel( column, row )];
	// The cached texture is tried before the index, so a slot is fetched from the terrain once and
	// then shared by all channels that use this manager.
	if ( manager->textures[slot] != nullptr ) {
		return manager->textures[slot];
	}
	if ( manager->indices[slot] == -1 ) {
		return nullptr;
	}
	// Although the method is const, it fills the manager's cache through the pointer. If the
	// terrain returns null, nothing is remembered and the next lookup tries again.
	manager->textures[slot] = terrain->AcquireTexture( manager->indices[slot] );
	return manager->textures[slot];
}
