/*
 * Stores the landscape as a row-major grid of vertices, where the vertex at a cell's low corner
 * carries the planes of that cell's two triangles. SetGrid fixes the counts, AllocateVertices
 * makes the records, and once heights are filled in BuildPlanesAndNormals derives planes, normals
 * and cell height ranges; changed heights need that last step again before queries agree with
 * them. Position queries scale by inverseCellSize, truncate to an index and read a plane or
 * vertex, and the segment and sphere tests visit cells the same way. Surface types, texture
 * channels and material slots hang off the same object, and Free returns all of it to an empty
 * state. Visibility is rebuilt for each view by clearing the lists and letting the quad tree fill
 * them.
 */
#include "terrain/Q_Terrain.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "base/Q_ByteReader.h"
#include "base/Q_Fatal.h"
#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "base/Q_Intersection.h"
#include "render/device/Q_RasterizerState.h"

namespace {

Q_TerrainFatalHandler s_fatalHandler = nullptr;

// Taken off the far limits in the segment and sphere tests, so clipped points stay short of the
// far border.
const float SEGMENT_EDGE = 0.01f;

inline int32_t TruncateIndex( float v ) {
	return Q_TruncateIndex( v );
}

// The sign is tested before the cast: -1 read as unsigned would be 4294967295 and clamp to the
// last index instead of 0.
inline uint32_t ClampIndex( int32_t v, uint32_t last ) {
	if ( v < 0 ) {
		return 0;
	}
	return static_cast<uint32_t>( v ) > last ? last : static_cast<uint32_t>( v );
}

// An empty grid gives 0 here, where count - 1 would wrap to the largest unsigned value.
inline uint32_t LastIndex( uint32_t count ) {
	return count > 0 ? count - 1 : 0;
}

} // namespace

/*
================
Q_TerrainVertex::SetDefaults
================
*/
void Q_TerrainVertex::SetDefaults() {
	height = 0.0f;
	primary = Q_Color( 0xFFFFFFFFu );
	secondary = Q_Color( 0xFF000000u );
	pad0 = 0;
	// The default planes describe z = 0, the same surface as the default height, so a new grid is
	// flat and consistent before any planes are built.
	normal = Q_Vector( 0.0f, 0.0f, 1.0f, 1.0f );
	upper.normal = Q_Vector( 0.0f, 0.0f, 1.0f, 1.0f );
	upper.distance = 0.0f;
	lower.normal = Q_Vector( 0.0f, 0.0f, 1.0f, 1.0f );
	lower.distance = 0.0f;
	tangent = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	wordA = 0;
	wordB = 0;
	pad1[0] = pad1[1] = 0;
}

/*
================
Q_Terrain::Q_Terrain
================
*/
Q_Terrain::Q_Terrain()
	: channelCount( 0 ), indexedChannels( false ), textureChannels( nullptr ), indexedTextureChannels( nullptr ),
	  coordinateSetCount( 0 ), coordinateSets( nullptr ), terrainSets( nullptr ), vertices( nullptr ),
	  textureSource{ nullptr, nullptr, nullptr }, patchRefreshes( 0 ),
	  materialReader( nullptr ), materialRelease( nullptr ), materialCreate( nullptr ), materialReaderUser( nullptr ),
	  declaration( nullptr ) {
	// Free tests these pointers, so they are nulled before it runs.
	for ( Q_TerrainMaterialSlot &slot : materialSlots ) {
		slot.material = nullptr;
	}
	Free();
	// A bare terrain keeps the one-cell geometry the world's fallbacks expect.
	cellSize = 1.0f;
	inverseCellSize = 1.0f;
	verticesAcross = 1;
	verticesDown = 1;
}

Q_Terrain::~Q_Terrain() {
	Free();
}

/*
================
Q_Terrain::SetFatalHandler
================
*/
void Q_Terrain::SetFatalHandler( Q_TerrainFatalHandler handler ) {
	// One handler serves all terrains; passing null brings FatalAssert back.
	s_fatalHandler = handler;
}

/*
================
Q_Terrain::RaiseFatal

The record readers return false after it, for a handler that returns.
================
*/
void Q_Terrain::RaiseFatal( const char16_t *message, const char16_t *function, const char16_t *file, int line ) {
	if ( s_fatalHandler != nullptr ) {
		s_fatalHandler( message, function, file, line );
		return;
	}
	FatalAssert( message, function, file, line );
}

/*
================
Q_Terrain::DestroyChannels
================
*/
void Q_Terrain::DestroyChannels() {
	// Both arrays are deleted without looking at indexedChannels, since deleting a null pointer
	// does nothing.
	delete[] textureChannels;
	delete[] indexedTextureChannels;
	textureChannels = nullptr;
	indexedTextureChannels = nullptr;
	channelCount = 0;
	indexedChannels = false;
	indexManager.Clear();
	delete[] coordinateSets;
	coordinateSets = nullptr;
	coordinateSetCount = 0;
}

/*
================
Q_Terrain::Free

Materials go back to their pool through the release set with the material reader.
================
*/
void Q_Terrain::Free() {
	FreeStaticMeshes();
	// The visible list holds plain patch pointers, so it is emptied before the quad tree is freed.
	ResetVisibleLists();
	quadTree.Free();
	for ( Q_TerrainMaterialSlot &slot : materialSlots ) {
		// Without a release callback the pointer is simply dropped. The callback must therefore
		// still be set when a terrain with materials is freed.
		if ( slot.material != nullptr && materialRelease != nullptr ) {
			materialRelease( slot.material, materialReaderUser );
		}
		slot.material = nullptr;
		for ( int s = 0; s < Q_TerrainMaterialSlot::STAGES; s++ ) {
			slot.stageChannel[s] = -1;
			slot.stageCoordinateSet[s] = -1;
		}
		slot.stageCount = 0;
	}
	cellSize = inverseCellSize = worldWidth = worldHeight = 0.0f;
	cellsAcross = cellsDown = verticesAcross = verticesDown = 0;
	tileWidth = tileHeight = 0;
	patchWidth = patchHeight = 0;
	patchVertexCount = patchIndexCount = subQuadTreeVertexCount = subQuadTreeIndexCount = 0;
	materialCount = 0;
	origin.Set( 0.0f, 0.0f, 0.0f );
	DestroyChannels();
	composition.Free();
	extension.Free();
	delete[] vertices;
	vertices = nullptr;
	cellRanges.clear();
	name.Clear();
	surfaceTypeEntry = -1;
	shadeColor = Q_Color( 0.25f, 0.25f, 0.25f, 1.0f );
	shadePending = true;
	surfaceTypeCount = 0;
	for ( int i = 0; i < SURFACE_TYPES; i++ ) {
		// -1 marks a composition byte without a surface type; AddSurfaceType and GetSurfaceTypeAt
		// both test for a negative entry.
		surfaceLookup[i] = -1;
	}
	for ( Q_Color &c : shadeRamp ) {
		c = Q_Color( 0xFFFFFFFFu );
	}
	patchRefreshes = 0;
}

/*
================
Q_Terrain::SetGrid

Counts past the 32-bit range are refused with the rest.
================
*/
bool Q_Terrain::SetGrid( float cell, float width, float height ) {
	// Written as negated comparisons so that NaN is refused too. Zero width or height is allowed
	// and gives no cells but one line of vertices.
	if ( !( cell > 0.0f ) || !( width >= 0.0f ) || !( height >= 0.0f ) ) {
		return false;
	}
	const float inverse = 1.0f / cell;
	const float across = width * inverse;
	const float down = height * inverse;
	// The limit lies under 2^32, so the casts below are defined and adding 1 for the vertex counts
	// cannot wrap.
	if ( !( across < 4.0e9f ) || !( down < 4.0e9f ) ) {
		return false;
	}
	// Members are written only after all checks have passed, so a refused call leaves the previous
	// grid sizes in place.
	cellSize = cell;
	inverseCellSize = inverse;
	worldWidth = width;
	worldHeight = height;
	// Truncation drops a partial cell at the far side from the count. A width of 1030 with cells
	// of 4 gives 257.5, hence 257 cells and 258 vertices across.
	cellsAcross = static_cast<uint32_t>( across );
	cellsDown = static_cast<uint32_t>( down );
	verticesAcross = cellsAcross + 1;
	verticesDown = cellsDown + 1;
	return true;
}

/*
================
Q_Terrain::AllocateVertices

Refuses grids whose records would pass 4 GiB.
================
*/
bool Q_Terrain::AllocateVertices() {
	// The old records and cell ranges go first, so after a refusal the terrain has no vertices
	// rather than an array that mismatches the counts.
	delete[] vertices;
	vertices = nullptr;
	cellRanges.clear();
	// The product is formed in 64 bits, because two 32-bit counts can overflow before the limit is
	// tested.
	const uint64_t count = static_cast<uint64_t>( verticesAcross ) * verticesDown;
	if ( count == 0 || count > ( 0xFFFFFFFFull / sizeof( Q_TerrainVertex ) ) ) {
		return false;
	}
	vertices = new ( std::nothrow ) Q_TerrainVertex[count];
	if ( vertices == nullptr ) {
		return false;
	}
	for ( uint64_t i = 0; i < count; i++ ) {
		vertices[i].SetDefaults();
	}
	return true;
}

/*
================
Q_Terrain::CreateVertices
================
*/
bool Q_Terrain::CreateVertices( float cell, float width, float height ) {
	Free();
	// AllocateVertices reads the counts SetGrid has just written, so the order of the two calls
	// matters; a refused grid allocates nothing.
	return SetGrid( cell, width, height ) && AllocateVertices();
}

/*
================
Q_Terrain::BuildPlanesAndNormals

Both planes of every vertex's cell, then the averaged vertex normals; the last row and
column continue the neighbouring upper plane through their own point.
================
*/
void Q_Terrain::BuildPlanesAndNormals() {
	if ( vertices == nullptr ) {
		return;
	}
	const uint32_t W = cellsAcross;
	const uint32_t H = cellsDown;
	const uint32_t stride = verticesAcross;
	float		   y = 0.0f;
	for ( uint32_t j = 0; j <= H; j++ ) {
		float x = 0.0f;
		for ( uint32_t i = 0; i <= W; i++ ) {
			Q_TerrainVertex &v = vertices[i + j * stride];
			const float		 h = v.height;
			float			 h1, h2, h3;
			// Vertices on the last row and column have no cell beyond them. The missing corners
			// borrow the vertex's own height, which keeps the reads inside the array and extends
			// the surface level in that direction.
			if ( i < W && j < H ) {
				h1 = vertices[i + 1 + j * stride].height;
				h2 = vertices[i + ( j + 1 ) * stride].height;
				h3 = vertices[i + 1 + ( j + 1 ) * stride].height;
			} else if ( i == W && j < H ) {
				h1 = h3 = h;
				h2 = vertices[i + ( j + 1 ) * stride].height;
			} else if ( j == H && i < W ) {
				h2 = h3 = h;
				h1 = vertices[i + 1 + j * stride].height;
			} else {
				h1 = h2 = h3 = h;
			}
			const Q_Vector p0( x, y, h );
			const Q_Vector p1( x + cellSize, y, h1 );
			const Q_Vector p2( x, y + cellSize, h2 );
			const Q_Vector p3( x + cellSize, y + cellSize, h3 );
			// The lower triangle is p0, p1, p2 and the upper one p1, p3, p2, split along the
			// diagonal from p1 to p2. Both edge orders make the normal point up: a flat cell of
			// size c gives (0, 0, c * c) before normalising.
			Q_Vector	   n = ( p1 - p0 ).Cross( p2 - p0 );
			n.FastNormalize();
			v.lower.normal.Set( n.x, n.y, n.z );
			// Planes are kept as n.p + distance = 0, so the distance is minus the normal's dot
			// product with a point of the triangle.
			v.lower.distance = -n.Dot( p0 );
			n = ( p3 - p1 ).Cross( p2 - p1 );
			n.FastNormalize();
			v.upper.normal.Set( n.x, n.y, n.z );
			v.upper.distance = -n.Dot( p3 );
			x += cellSize;
		}
		y += cellSize;
	}
	// Normals need the planes of neighbouring cells, so averaging waits until the first pass has
	// covered the whole grid.
	for ( uint32_t j = 0; j <= H; j++ ) {
		for ( uint32_t i = 0; i <= W; i++ ) {
			Q_Vector sum( 0.0f, 0.0f, 0.0f );
			int		 count = 0;
			// Six triangles meet at an inner vertex: one of its own cell, both of the cell to the
			// left, one of the cell diagonally before it and both of the cell below. At the grid's
			// border the missing ones are left out; vertex (0, 0) of a grid with cells uses just
			// its own lower plane.
			if ( j < H && i < W ) {
				sum += vertices[i + j * stride].lower.normal;
				count++;
			}
			if ( j < H && i > 0 ) {
				sum += vertices[i - 1 + j * stride].lower.normal;
				sum += vertices[i - 1 + j * stride].upper.normal;
				count += 2;
			}
			if ( j > 0 && i > 0 ) {
				sum += vertices[i - 1 + ( j - 1 ) * stride].upper.normal;
				count++;
			}
			if ( j > 0 && i < W ) {
				sum += vertices[i + ( j - 1 ) * stride].lower.normal;
				sum += vertices[i + ( j - 1 ) * stride].upper.normal;
				count += 2;
			}
			if ( count > 0 ) {
				sum /= static_cast<float>( count );
			}
			sum.FastNormalize();
			vertices[i + j * stride].normal = Q_Vector( sum.x, sum.y, sum.z, 1.0f );
		}
	}
	// The last column and row take the neighbouring upper plane's normal through their own point.
	for ( uint32_t j = 0; j <= H; j++ ) {
		for ( uint32_t i = 0; i <= W; i++ ) {
			// The tests on W and H keep W - 1 and H - 1 from wrapping when the grid has no cells
			// along that axis.
			const bool lastColumn = i == W && W > 0;
			const bool lastRow = j == H && H > 0;
			if ( !lastColumn && !lastRow ) {
				continue;
			}
			Q_TerrainVertex &v = vertices[i + j * stride];
			const Q_Vector	 p( static_cast<float>( i ) * cellSize, static_cast<float>( j ) * cellSize, v.height );
			if ( lastColumn ) {
				const Q_Vector &n = vertices[W - 1 + j * stride].upper.normal;
				v.lower.normal.Set( n.x, n.y, n.z );
				v.lower.distance = -n.Dot( p );
			}
			// The far corner meets both conditions; as this branch runs second, the corner ends
			// with the plane taken from the row below.
			if ( lastRow ) {
				const Q_Vector &n = vertices[i + ( H - 1 ) * stride].upper.normal;
				v.lower.normal.Set( n.x, n.y, n.z );
				v.lower.distance = -n.Dot( p );
			}
		}
	}
	// The ranges come from the same heights as the planes, so they are refreshed together.
	BuildCellRanges();
}

/*
================
Q_Terrain::BuildCellRanges
================
*/
void Q_Terrain::BuildCellRanges() {
	// Clearing first means an empty grid leaves no ranges; IntersectSegment compares the size with
	// the cell count and goes without the quick skip when they differ.
	cellRanges.clear();
	if ( vertices == nullptr || cellsAcross == 0 || cellsDown == 0 ) {
		return;
	}
	const uint32_t stride = verticesAcross;
	cellRanges.resize( static_cast<size_t>( cellsAcross ) * cellsDown );
	for ( uint32_t j = 0; j < cellsDown; j++ ) {
		for ( uint32_t i = 0; i < cellsAcross; i++ ) {
			const float h[4] = { vertices[i + j * stride].height, vertices[i + 1 + j * stride].height,
								 vertices[i + ( j + 1 ) * stride].height, vertices[i + 1 + ( j + 1 ) * stride].height };
			CellRange	r = { h[0], h[0] };
			for ( float v : h ) {
				r.low = v < r.low ? v : r.low;
				r.high = v > r.high ? v : r.high;
			}
			cellRanges[i + static_cast<size_t>( j ) * cellsAcross] = r;
		}
	}
}

/*
================
Q_Terrain::GetHeightAt

The clamped vertex's lower plane when the far corner is farther than the near one, else its upper
plane, evaluated at the point itself: outside the grid the edge planes continue.
================
*/
float Q_Terrain::GetHeightAt( float x, float y ) const {
	// The clamp goes to cellsAcross, not to the last cell, because the vertices on the far border
	// carry continuation planes of their own.
	const uint32_t		   ix = ClampIndex( TruncateIndex( x * inverseCellSize ), cellsAcross );
	const uint32_t		   iy = ClampIndex( TruncateIndex( y * inverseCellSize ), cellsDown );
	const Q_TerrainVertex &v = vertices[ix + iy * verticesAcross];
	const float			   x0 = static_cast<float>( ix ) * cellSize;
	const float			   y0 = static_cast<float>( iy ) * cellSize;
	const float			   ax = x - x0, ay = y - y0;
	const float			   bx = x - ( x0 + cellSize ), by = y - ( y0 + cellSize );
	const float			   d0 = ax * ax + ay * ay;
	const float			   d1 = bx * bx + by * by;
	// Comparing squared distances to the cell's two opposite corners tells the side of the
	// diagonal. With a cell of 10 at the origin, (3, 4) gives d0 = 25 and d1 = 85, so lower; (7,
	// 6) gives 85 and 25, so upper. A tie takes the upper plane.
	return ( d1 > d0 ? v.lower : v.upper ).GetHeightAt( x, y );
}

/*
================
Q_Terrain::GetNormalAt
================
*/
void Q_Terrain::GetNormalAt( float x, float y, Q_Vector &out ) const {
	const uint32_t		   ix = ClampIndex( TruncateIndex( x * inverseCellSize ), cellsAcross );
	const uint32_t		   iy = ClampIndex( TruncateIndex( y * inverseCellSize ), cellsDown );
	const Q_TerrainVertex &v = vertices[ix + iy * verticesAcross];
	// The remainders are the position inside the cell, and their sum passes cellSize beyond the
	// diagonal. With cells of 10, (13, 4) leaves 3 and 4, and 7 < 10 selects the lower plane. A
	// negative position leaves a negative remainder.
	const float			   fx = std::fmod( x, cellSize );
	const float			   fy = std::fmod( y, cellSize );
	out.CopyFrom( fx + fy < cellSize ? v.lower.normal : v.upper.normal );
}

/*
================
Q_Terrain::GetHeightAndNormalAt

0 and no normal outside the vertex range (a negative index counts as outside).
================
*/
float Q_Terrain::GetHeightAndNormalAt( float x, float y, Q_Vector &out ) const {
	const int32_t ix = TruncateIndex( x * inverseCellSize );
	const int32_t iy = TruncateIndex( y * inverseCellSize );
	if ( vertices == nullptr || ix < 0 || iy < 0 || static_cast<uint32_t>( ix ) > cellsAcross ||
		 static_cast<uint32_t>( iy ) > cellsDown ) {
		// The normal is left untouched here, and 0 is also a possible real height. Callers that
		// must tell the two apart check the position first, as IntersectVerticalSegment does.
		return 0.0f;
	}
	const Q_TerrainVertex &v = vertices[ix + iy * verticesAcross];
	const float			   fx = std::fmod( x, cellSize );
	const float			   fy = std::fmod( y, cellSize );
	const Q_Plane		  &plane = fx + fy < cellSize ? v.lower : v.upper;
	out.CopyFrom( plane.normal );
	return plane.GetHeightAt( x, y );
}

/*
================
Q_Terrain::GetCellAt
================
*/
void Q_Terrain::GetCellAt( float x, float y, uint32_t &column, uint32_t &row ) const {
	// Clamps to the last cell, while GetVertexAt goes one further: with 256 cells across, columns
	// end at 255 here and at 256 there.
	column = ClampIndex( TruncateIndex( x * inverseCellSize ), LastIndex( cellsAcross ) );
	row = ClampIndex( TruncateIndex( y * inverseCellSize ), LastIndex( cellsDown ) );
}

void Q_Terrain::GetVertexAt( float x, float y, uint32_t &column, uint32_t &row ) const {
	column = ClampIndex( TruncateIndex( x * inverseCellSize ), cellsAcross );
	row = ClampIndex( TruncateIndex( y * inverseCellSize ), cellsDown );
}

void Q_Terrain::GetNearestVertexAt( float x, float y, uint32_t &column, uint32_t &row ) const {
	// Adding half a cell turns truncation into rounding. With cells of 10, x = 17 becomes 22 and
	// gives vertex 2, while x = 14 becomes 19 and gives vertex 1.
	const float half = cellSize * 0.5f;
	GetVertexAt( x + half, y + half, column, row );
}

void Q_Terrain::GetNearestVertexIndex( float x, float y, uint32_t &index ) const {
	uint32_t column, row;
	GetNearestVertexAt( x, y, column, row );
	// The index is row-major over vertices, the form SetVertexAlpha and GetVertexAlpha take.
	index = column + row * verticesAcross;
}

void Q_Terrain::GetCellCorner( uint32_t column, uint32_t row, float &x, float &y ) const {
	// Clamping is to the last cell, so the far border itself is not returned on a grid with cells.
	const uint32_t c = column > LastIndex( cellsAcross ) ? LastIndex( cellsAcross ) : column;
	const uint32_t r = row > LastIndex( cellsDown ) ? LastIndex( cellsDown ) : row;
	x = static_cast<float>( c ) * cellSize;
	y = static_cast<float>( r ) * cellSize;
}

void Q_Terrain::GetVertexPosition( uint32_t column, uint32_t row, Q_Vector &out ) const {
	// Nothing is clamped: column and row must be vertex indices, at most cellsAcross and
	// cellsDown, on an allocated grid.
	out.Set( static_cast<float>( column ) * cellSize, static_cast<float>( row ) * cellSize,
			 vertices[column + row * verticesAcross].height );
}

void Q_Terrain::GetVertexNormalAt( float x, float y, Q_Vector &out ) const {
	uint32_t column, row;
	// Gives the averaged normal stored at the cell's low corner, without interpolation, so it is
	// constant over a cell; GetNormalAt gives the triangle's own normal instead.
	GetCellAt( x, y, column, row );
	out.CopyFrom( vertices[column + row * verticesAcross].normal );
}

void Q_Terrain::GetColorAt( float x, float y, Q_Color &out ) const {
	// Unlike the clamped queries, this needs a position on the grid.
	out = vertices[TruncateIndex( x * inverseCellSize ) + TruncateIndex( y * inverseCellSize ) * verticesAcross].primary;
}

void Q_Terrain::GetSecondaryColorAt( float x, float y, Q_Color &out ) const {
	out = vertices[TruncateIndex( x * inverseCellSize ) + TruncateIndex( y * inverseCellSize ) * verticesAcross].secondary;
}

void Q_Terrain::GetVertexColor( uint32_t column, uint32_t row, Q_Color &out ) const {
	out = vertices[column + row * verticesAcross].primary;
}

void Q_Terrain::GetVertexSecondaryColor( uint32_t column, uint32_t row, Q_Color &out ) const {
	out = vertices[column + row * verticesAcross].secondary;
}

void Q_Terrain::SetVertexSecondaryColor( uint32_t column, uint32_t row, const Q_Color &color ) {
	Q_Color &secondary = vertices[column + row * verticesAcross].secondary;
	// The revision moves only when the value really changes, so writing the same colour again does
	// not look like an update to whoever compares revisions.
	if ( secondary.value != color.value ) {
		secondary = color;
		secondaryRevision++;
	}
}

/*
================
Q_Terrain::SetVertexAlpha

Alpha 0..1 into the primary colour's alpha byte, the other bytes kept.
================
*/
void Q_Terrain::SetVertexAlpha( uint32_t index, float alpha ) {
	const float	   a = ClampFloat( alpha, 0.0f, 1.0f );
	// The clamp keeps the product within 0 to 255, so it fits the top byte. The fraction is cut:
	// 0.5 becomes 127, which GetVertexAlpha reads back as about 0.498.
	const uint32_t b = static_cast<uint32_t>( a * 255.0f );
	Q_Color		  &c = vertices[index].primary;
	c.value = ( c.value & 0x00FFFFFFu ) | ( b << 24 );
}

float Q_Terrain::GetVertexAlpha( uint32_t index ) const {
	return static_cast<float>( vertices[index].primary.value >> 24 ) * ( 1.0f / 255.0f );
}

/*
================
Q_Terrain::GetSurfaceTypeAt
================
*/
int32_t Q_Terrain::GetSurfaceTypeAt( float x, float y ) const {
	if ( composition.GetData() == nullptr ) {
		return -1;
	}
	// Two steps lead to the type: the composition byte picks an entry in surfaceLookup, and that
	// entry indexes the compact surfaceTypes array.
	const int16_t entry = surfaceLookup[composition.GetValueAtPosition( x, y )];
	return entry < 0 ? -1 : surfaceTypes[entry].typeValue;
}

/*
================
Q_Terrain::AddSurfaceType
================
*/
void Q_Terrain::AddSurfaceType( uint8_t typeByte, int32_t typeValue, const Q_Color &color ) {
	// A byte seen before reuses its entry and overwrites the record, so the last definition wins
	// and duplicates do not lengthen the table.
	int16_t entry = surfaceLookup[typeByte];
	if ( entry < 0 ) {
		entry = static_cast<int16_t>( surfaceTypeCount++ );
		surfaceLookup[typeByte] = entry;
	}
	surfaceTypes[entry].typeByte = typeByte;
	surfaceTypes[entry].typeValue = typeValue;
	surfaceTypes[entry].color = color;
}

/*
================
Q_Terrain::LoadSurfaceTypes

A missing or unreadable table leaves it empty; a short one keeps the records read before the cut.
================
*/
void Q_Terrain::LoadSurfaceTypes() {
	// The table is emptied before the early returns, so types from a previous load do not survive
	// a missing entry.
	surfaceTypeCount = 0;
	for ( int i = 0; i < SURFACE_TYPES; i++ ) {
		surfaceLookup[i] = -1;
	}
	if ( surfaceTypeEntry == -1 || terrainSets == nullptr ) {
		return;
	}
	Q_File file;
	if ( !file.OpenArchiveEntry( static_cast<unsigned int>( surfaceTypeEntry ), terrainSets ) ) {
		return;
	}
	{
		// The inner block ends the reader's life before the file it reads from is closed.
		Q_ByteReader reader( file );
		uint32_t	 ignored, count;
		Q_String	 text;
		// The reads run in file order and stop at the first failure; values read into ignored and
		// text only move the reader forward.
		if ( reader.ReadU32( ignored ) && reader.ReadU32( ignored ) && reader.ReadString( text ) &&
			 reader.ReadU32( count ) ) {
			for ( uint32_t i = 0; i < count; i++ ) {
				uint8_t	 typeByte;
				int32_t	 value;
				uint32_t color;
				if ( !reader.ReadString( text ) || !reader.ReadU8( typeByte ) || !reader.ReadString( text ) ||
					 !reader.ReadS32( value ) || !reader.ReadU32( color ) ) {
					break;
				}
				// Reached only after all five fields were read, so a record cut off in the middle
				// is not added.
				AddSurfaceType( typeByte, value, Q_Color( color ) );
			}
		}
	}
	file.Close();
}

/*
================
Q_Terrain::BuildShadeRamp

White to the shade colour in 64 steps.
================
*/
void Q_Terrain::BuildShadeRamp() {
	const Q_Color white( 0xFFFFFFFFu );
	for ( int i = 0; i < SHADE_RAMP; i++ ) {
		// The factor is 1/63, so entry 0 is white and entry 63 is the shade colour itself.
		shadeRamp[i].Lerp( white, shadeColor, static_cast<float>( i ) * 0.015873017f );
	}
}

/*
================
Q_Terrain::ApplyShading

Modulates every primary colour by its shade-ramp entry.
================
*/
void Q_Terrain::ApplyShading() {
	if ( vertices == nullptr ) {
		return;
	}
	const uint64_t count = static_cast<uint64_t>( verticesAcross ) * verticesDown;
	for ( uint64_t i = 0; i < count; i++ ) {
		// Bits 16 to 21 of wordA pick the entry, and the mask keeps it within the 64 steps:
		// 0x00250000 gives entry 37. The product replaces the stored colour, so a second call
		// would shade the same vertices again.
		vertices[i].primary.Modulate( shadeRamp[( vertices[i].wordA >> 16 ) & 0x3F] );
	}
}

/*
================
Q_Terrain::CastRay
================
*/
bool Q_Terrain::CastRay( const Q_Vector &start, const Q_Vector &direction, Q_Vector &hit, Q_Vector *normal ) const {
	// The reach is 1000 times the direction's length, thus 1000 world units for a unit vector;
	// terrain beyond it is not hit.
	const Q_LineSegment segment( start, start + direction.Scaled( 1000.0f ) );
	return IntersectSegment( segment, hit, normal );
}

/*
================
Q_Terrain::IntersectVerticalSegment
================
*/
bool Q_Terrain::IntersectVerticalSegment( float x, float y, float z0, float z1, Q_Vector &hit, Q_Vector *normal ) const {
	// Checking the bounds first keeps the 0 that GetHeightAndNormalAt returns outside the grid
	// from being taken for ground.
	if ( x < 0.0f || x > worldWidth || y < 0.0f || y > worldHeight || vertices == nullptr ) {
		return false;
	}
	Q_Vector	n;
	const float h = GetHeightAndNormalAt( x, y, n );
	// The ends may come in either order; a height equal to either end counts as a hit.
	const float lo = z0 < z1 ? z0 : z1;
	const float hi = z0 < z1 ? z1 : z0;
	if ( h < lo || h > hi ) {
		return false;
	}
	hit.Set( x, y, h );
	if ( normal != nullptr ) {
		normal->CopyFrom( n );
	}
	return true;
}

/*
================
Q_Terrain::TestCell

Skips the cell when the segment's height range misses its corners, then tests its triangles in
the order of the walk.
================
*/
bool Q_Terrain::TestCell( uint32_t column, uint32_t row, const Q_LineSegment &segment, bool rows, float dx, float dy,
						  Q_Vector &hit, Q_Vector *normal ) const {
	const uint32_t		   stride = verticesAcross;
	const Q_TerrainVertex &v00 = vertices[column + row * stride];
	const float			   x0 = static_cast<float>( column ) * cellSize;
	const float			   y0 = static_cast<float>( row ) * cellSize;
	const Q_Vector		   p00( x0, y0, v00.height );
	const Q_Vector		   p10( x0 + cellSize, y0, vertices[column + 1 + row * stride].height );
	const Q_Vector		   p01( x0, y0 + cellSize, vertices[column + ( row + 1 ) * stride].height );
	const Q_Vector		   p11( x0 + cellSize, y0 + cellSize, vertices[column + 1 + ( row + 1 ) * stride].height );
	// The clipped copy serves only the height comparison; the triangle tests below use the whole
	// segment passed in.
	Q_LineSegment		   part = segment;
	if ( !part.ClipX( x0, x0 + cellSize ) || !part.ClipY( y0, y0 + cellSize ) ) {
		return false;
	}
	const float zmin = part.start.z < part.end.z ? part.start.z : part.end.z;
	const float zmax = part.start.z < part.end.z ? part.end.z : part.start.z;
	// If the part over the cell runs from z 12 to 15 and the corners are at 8, 9, 10 and 11, it
	// passes above both triangles and the cell is skipped. The next test does the same from below.
	if ( zmin > p00.z && zmin > p10.z && zmin > p01.z && zmin > p11.z ) {
		return false;
	}
	if ( p00.z > zmax && p10.z > zmax && p01.z > zmax && p11.z > zmax ) {
		return false;
	}
	const bool lowerFirst = rows ? dx > 0.0f : !( dy > 0.0f );
	for ( int k = 0; k < 2; k++ ) {
		// Over the two passes lower takes both values, so both triangles are tested, in the order
		// lowerFirst sets.
		const bool	   lower = ( k == 0 ) == lowerFirst;
		const Q_Plane &plane = lower ? v00.lower : v00.upper;
		const bool	   crossed = lower ? IntersectSegmentTriangle( segment.start, segment.end, p00, p10, p01, plane, hit ) : IntersectSegmentTriangle( segment.start, segment.end, p10, p11, p01, plane, hit );
		if ( crossed ) {
			if ( normal != nullptr ) {
				normal->CopyFrom( plane.normal );
			}
			return true;
		}
	}
	return false;
}

/*
================
Q_Terrain::IntersectSegment

Clips to the world, then walks the cells under the segment along its larger extent.
================
*/
bool Q_Terrain::IntersectSegment( const Q_LineSegment &segment, Q_Vector &hit, Q_Vector *normal ) const {
	if ( vertices == nullptr || cellsAcross == 0 || cellsDown == 0 ) {
		return false;
	}
	Q_LineSegment s = segment;
	if ( !s.ClipX( 0.0f, worldWidth - SEGMENT_EDGE ) || !s.ClipY( 0.0f, worldHeight - SEGMENT_EDGE ) ) {
		return false;
	}
	const uint32_t lastC = cellsAcross - 1, lastR = cellsDown - 1;
	const float	   x0 = s.start.x, y0 = s.start.y, x1 = s.end.x, y1 = s.end.y;
	const float	   dx = x1 - x0, dy = y1 - y0;
	// Without horizontal extent there is no direction to walk in, so a vertical or zero-length
	// segment is compared with the one height under it.
	if ( dx == 0.0f && dy == 0.0f ) {
		return IntersectVerticalSegment( x0, y0, s.start.z, s.end.z, hit, normal );
	}
	const int	colStep = dx > 0.0f ? 1 : -1;
	const int	rowStep = dy > 0.0f ? 1 : -1;
	auto		col = [&]( float x ) { return static_cast<int>( ClampIndex( TruncateIndex( x * inverseCellSize ), lastC ) ); };
	auto		rowOf = [&]( float y ) { return static_cast<int>( ClampIndex( TruncateIndex( y * inverseCellSize ), lastR ) ); };
	// The outer loop takes the axis with the smaller extent and the inner loop runs along the
	// larger one. A segment mostly along x is thus walked row by row, with a run of columns in
	// each row.
	const bool	walkRows = std::fabs( dx ) > std::fabs( dy );
	// Along the main axis a (rows when walkRows), across it b; a's lines are crossed one by one.
	const float a0 = walkRows ? y0 : x0, a1 = walkRows ? y1 : x1;
	const float b0 = walkRows ? x0 : y0, b1 = walkRows ? x1 : y1;
	const float da = walkRows ? dy : dx, db = walkRows ? dx : dy;
	const int	aStep = walkRows ? rowStep : colStep, bStep = walkRows ? colStep : rowStep;
	auto		aIndex = [&]( float v ) { return walkRows ? rowOf( v ) : col( v ); };
	auto		bIndex = [&]( float v ) { return walkRows ? col( v ) : rowOf( v ); };
	const int	aEnd = aIndex( a1 );
	float		bEnter = b0;
	float		bExit = b1;
	bool		first = true;
	// How far the segment moves along b while it crosses one cell along a. With da = 20, db = 50
	// and cells of 10 it is 25; the sign is that of db.
	const float advance = da != 0.0f ? db / std::fabs( da ) * cellSize : 0.0f;
	// A cell the segment passes well above or below is one TestCell skips: the part of the segment over the
	// cell lies within the cell's span along b, where its height runs linearly. The margin covers the
	// rounding of TestCell's clipping (coordinates and slope); steep segments keep the full test.
	const bool	ranged = cellRanges.size() == static_cast<size_t>( cellsAcross ) * cellsDown && db != 0.0f;
	const float z0 = s.start.z, dz = s.end.z - s.start.z;
	const float zLowest = z0 < s.end.z ? z0 : s.end.z, zHighest = z0 < s.end.z ? s.end.z : z0;
	const float inverseDb = ranged ? 1.0f / db : 0.0f;
	const float slope = std::fabs( dz * inverseDb );
	const float extent = worldWidth > worldHeight ? worldWidth : worldHeight;
	const float margin = 1.0e-4f + 32.0f * FLT_EPSILON * ( extent * ( 1.0f + slope ) + std::fabs( z0 ) + std::fabs( s.end.z ) + std::fabs( dz ) );
	auto		clearsCell = [&]( uint32_t c, uint32_t r, int b ) {
		   if ( !ranged ) {
			   return false;
		   }
		   // t0 and t1 are the segment's parameters at the cell's two grid lines across b, held to
		   // 0..1 below. With b0 = 5, db = 50, cells of 10 and b = 2 they are 0.3 and 0.5; from z0
		   // = 100 with dz = -40 the heights are 88 and 80, so a cell topping out at 60 is
		   // skipped.
		   float t0 = ( static_cast<float>( b ) * cellSize - b0 ) * inverseDb;
		   float t1 = ( static_cast<float>( b + 1 ) * cellSize - b0 ) * inverseDb;
		   t0 = t0 < 0.0f ? 0.0f : ( t0 > 1.0f ? 1.0f : t0 );
		   t1 = t1 < 0.0f ? 0.0f : ( t1 > 1.0f ? 1.0f : t1 );
		   const float za = z0 + dz * t0, zb = z0 + dz * t1;
		   float	   low = za < zb ? za : zb, high = za < zb ? zb : za;
		   // Rounding in the interpolation could step past the ends, so the range is held to the
		   // heights of the segment's own end points.
		   low = low < zLowest ? zLowest : low;
		   high = high > zHighest ? zHighest : high;
		   const CellRange &range = cellRanges[c + static_cast<size_t>( r ) * cellsAcross];
		   return range.high < low - margin || range.low > high + margin;
	};
	for ( int a = aIndex( a0 );; a += aStep ) {
		if ( da != 0.0f ) {
			if ( first ) {
				// The first line to be crossed is the far side of the starting cell when moving up
				// and its near side when moving down. With a0 = 12, cells of 10 and b0 = 5, the
				// line is at 20, and db / da = 2.5 puts the exit at 25. Later exits just add
				// advance.
				const float boundary = static_cast<float>( aStep > 0 ? a + 1 : a ) * cellSize;
				bExit = b0 + ( boundary - a0 ) * db / da;
				first = false;
			} else {
				bExit += advance;
			}
			if ( ( db > 0.0f && bExit > b1 ) || ( db < 0.0f && bExit < b1 ) ) {
				bExit = b1;
			}
		}
		// The last line of cells runs to the true end of the segment, whatever the summed steps
		// gave. When da is 0 the first line is also the last.
		if ( a == aEnd ) {
			bExit = b1;
		}
		const int bLast = bIndex( bExit );
		for ( int b = bIndex( bEnter );; b += bStep ) {
			const uint32_t c = static_cast<uint32_t>( walkRows ? b : a );
			const uint32_t r = static_cast<uint32_t>( walkRows ? a : b );
			// Cells come in order from the segment's start, so the walk can stop at the first cell
			// that reports a hit.
			if ( !clearsCell( c, r, b ) && TestCell( c, r, s, walkRows, dx, dy, hit, normal ) ) {
				return true;
			}
			// The range test ends the run even if b has passed bLast without meeting it.
			if ( b == bLast || b < 0 || b > static_cast<int>( walkRows ? lastC : lastR ) ) {
				break;
			}
		}
		// The next line starts in the cell where this one ended, so no cell is skipped at the
		// crossing.
		bEnter = bExit;
		if ( a == aEnd || a < 0 || a > static_cast<int>( walkRows ? lastR : lastC ) ) {
			break;
		}
	}
	return false;
}

/*
================
Q_Terrain::IntersectSphere

Visits every cell under the sphere's square, its far row and column included.
================
*/
bool Q_Terrain::IntersectSphere( const Q_Vector &center, float radius, Q_Vector &contact, Q_Vector *normal ) const {
	if ( vertices == nullptr || cellsAcross == 0 || cellsDown == 0 ) {
		return false;
	}
	const float maxX = worldWidth - SEGMENT_EDGE;
	const float maxY = worldHeight - SEGMENT_EDGE;
	// Rejects a sphere whose square lies fully off the map. Without this, the clamps below would
	// move it onto the border cells and test those.
	if ( center.x + radius < 0.0f || center.x - radius > maxX || center.y + radius < 0.0f || center.y - radius > maxY ) {
		return false;
	}
	const float	   left = ClampFloat( center.x - radius, 0.0f, maxX );
	const float	   right = ClampFloat( center.x + radius, 0.0f, maxX );
	const float	   bottom = ClampFloat( center.y - radius, 0.0f, maxY );
	const float	   top = ClampFloat( center.y + radius, 0.0f, maxY );
	const uint32_t c0 = ClampIndex( TruncateIndex( left * inverseCellSize ), cellsAcross - 1 );
	// The last column is included by the loop. With cells of 10, a centre at x = 25 and a radius
	// of 8 span 17 to 33, which covers columns 1 to 3.
	const uint32_t c1 = ClampIndex( TruncateIndex( right * inverseCellSize ), cellsAcross - 1 );
	const uint32_t r0 = ClampIndex( TruncateIndex( bottom * inverseCellSize ), cellsDown - 1 );
	const uint32_t r1 = ClampIndex( TruncateIndex( top * inverseCellSize ), cellsDown - 1 );
	const uint32_t stride = verticesAcross;
	for ( uint32_t j = r0; j <= r1; j++ ) {
		for ( uint32_t i = c0; i <= c1; i++ ) {
			const float	   x = static_cast<float>( i ) * cellSize;
			const float	   y = static_cast<float>( j ) * cellSize;
			const Q_Vector p00( x, y, vertices[i + j * stride].height );
			const Q_Vector p10( x + cellSize, y, vertices[i + 1 + j * stride].height );
			const Q_Vector p01( x, y + cellSize, vertices[i + ( j + 1 ) * stride].height );
			const Q_Vector p11( x + cellSize, y + cellSize, vertices[i + 1 + ( j + 1 ) * stride].height );
			// The first triangle touched in row order supplies the contact, which need not be the
			// one nearest to the centre.
			if ( SphereTouchesTriangle( p00, p01, p10, center, radius, contact ) ||
				 SphereTouchesTriangle( p10, p11, p01, center, radius, contact ) ) {
				if ( normal != nullptr ) {
					GetNormalAt( contact.x, contact.y, *normal );
				}
				return true;
			}
		}
	}
	return false;
}

/*
================
Q_Terrain::GetCoordinateU
================
*/
float Q_Terrain::GetCoordinateU( uint32_t column, uint32_t row, uint32_t set ) const {
	const Q_TerrainTextureCoordinateSet &s = coordinateSets[set];
	// The stride is the set's own tile width in vertices, not the terrain's, so column and row
	// count within that tile. The set index is not checked and must be below coordinateSetCount.
	return s.GetCoordinate( column + row * s.GetTileVerticesAcross(), 0 );
}

float Q_Terrain::GetCoordinateV( uint32_t column, uint32_t row, uint32_t set ) const {
	const Q_TerrainTextureCoordinateSet &s = coordinateSets[set];
	return s.GetCoordinate( column + row * s.GetTileVerticesAcross(), 1 );
}

void Q_Terrain::PrepareCoordinateSets() {
	for ( uint32_t i = 0; i < coordinateSetCount; i++ ) {
		coordinateSets[i].SetDefaults();
	}
}

/*
================
Q_Terrain::GetChannelBlockWidth
================
*/
uint32_t Q_Terrain::GetChannelBlockWidth( uint32_t channel ) const {
	if ( channel >= channelCount ) {
		return 0;
	}
	// indexedChannels says which of the two arrays is in use, and the channel functions here
	// branch on it before touching either.
	return indexedChannels ? indexedTextureChannels[channel].granularityAcross : textureChannels[channel].granularityAcross;
}

uint32_t Q_Terrain::GetChannelBlockHeight( uint32_t channel ) const {
	if ( channel >= channelCount ) {
		return 0;
	}
	return indexedChannels ? indexedTextureChannels[channel].granularityDown : textureChannels[channel].granularityDown;
}

void Q_Terrain::SetChannelTexture( uint32_t channel, uint32_t column, uint32_t row, int32_t archiveIndex ) {
	if ( channel >= channelCount ) {
		return;
	}
	if ( indexedChannels ) {
		indexedTextureChannels[channel].SetTextureAtVertex( column, row, archiveIndex );
	} else {
		textureChannels[channel].SetTextureAtVertex( column, row, archiveIndex );
	}
}

void Q_Terrain::FillChannel( uint32_t channel, Q_TerrainTexture texture ) {
	if ( channel >= channelCount ) {
		return;
	}
	if ( indexedChannels ) {
		indexedTextureChannels[channel].FillTexture( texture );
	} else {
		textureChannels[channel].FillTexture( texture );
	}
}

Q_TerrainTexture Q_Terrain::GetChannelTextureAt( uint32_t channel, uint32_t column, uint32_t row ) const {
	if ( channel >= channelCount ) {
		return nullptr;
	}
	return indexedChannels ? indexedTextureChannels[channel].GetTextureAtVertex( column, row ) : textureChannels[channel].GetTextureAtVertex( column, row );
}

Q_TerrainTexture Q_Terrain::AcquireTexture( int32_t archiveIndex ) const {
	// Without an installed source the result is null, so callers have to cope with a missing
	// texture.
	return textureSource.acquire != nullptr ? textureSource.acquire( archiveIndex, textureSource.user ) : nullptr;
}

void Q_Terrain::ReleaseTexture( Q_TerrainTexture texture ) const {
	if ( textureSource.release != nullptr && texture != nullptr ) {
		textureSource.release( texture, textureSource.user );
	}
}

/*
================
Q_Terrain::GetMaterial
================
*/
void *Q_Terrain::GetMaterial( uint32_t slot ) const {
	return slot < materialCount && slot < MATERIAL_SLOTS ? materialSlots[slot].material : nullptr;
}

void Q_Terrain::SetMaterialStageChannel( uint32_t slot, uint32_t stage, uint32_t channel ) {
	// Channels must exist before stages refer to them: an index outside the current counts is
	// ignored and the stage keeps its earlier value, -1 after Free.
	if ( slot < materialCount && slot < MATERIAL_SLOTS && stage < 16 && channel < channelCount ) {
		materialSlots[slot].stageChannel[stage] = static_cast<int32_t>( channel );
	}
}

void Q_Terrain::SetMaterialStageCoordinateSet( uint32_t slot, uint32_t stage, uint32_t set ) {
	if ( slot < materialCount && slot < MATERIAL_SLOTS && stage < 16 && set < coordinateSetCount ) {
		materialSlots[slot].stageCoordinateSet[stage] = static_cast<int32_t>( set );
	}
}

void Q_Terrain::SetMaterialStageCount( uint32_t slot, uint32_t count ) {
	// Takes 0 to 15; other counts leave the slot as it was.
	if ( slot < materialCount && slot < MATERIAL_SLOTS && count < 16 ) {
		materialSlots[slot].stageCount = count;
	}
}

/*
================
Q_Terrain::RefreshPatchAtVertex

Counts the refresh and lets the culling tree's patch at the vertex re-read its textures.
================
*/
void Q_Terrain::RefreshPatchAtVertex( uint32_t column, uint32_t row ) const {
	patchRefreshes++;
	quadTree.RefreshPatchAtVertex( column, row );
}

void Q_Terrain::RefreshAllPatches() {
	// A patch size of 0 would keep the loops below from advancing.
	if ( cellsDown == 0 || patchWidth == 0 || patchHeight == 0 ) {
		return;
	}
	// Steps by whole patches, so each is refreshed through its first vertex: with patches 8 cells
	// wide, columns 0, 8, 16 and so on.
	for ( uint32_t y = 0; y < cellsDown; y += patchHeight ) {
		for ( uint32_t x = 0; x < cellsAcross; x += patchWidth ) {
			RefreshPatchAtVertex( x, y );
		}
	}
}

/*
================
Q_Terrain::UpdateVisibility

The lists and the visible cell rectangle for the view; the visible list is then sorted by the
patches' own comparisons.
================
*/
void Q_Terrain::UpdateVisibility() {
	Q_Frustum frustum;
	Q_Rasterizer::GetViewFrustum( frustum );
	UpdateVisibility( frustum );
}

void Q_Terrain::UpdateVisibility( const Q_Frustum &frustum ) {
	// AddVisiblePatch appends and only ever widens the rectangle, so the previous view's results
	// must be cleared before the tree is walked.
	ResetVisibleLists();
	quadTree.RebuildVisibleLists( frustum );
	if ( visiblePatches.GetCount() > 1 ) {
		visiblePatches.Sort( 1 );
	}
}

void Q_Terrain::ResetVisibleLists() {
	visiblePatches.ClearNodes();
	drawNodes.ClearNodes();
	// An inside-out rectangle stands for nothing visible: the low sides start at the maximum and
	// the far sides at 0, so the first patch added sets all four.
	visibleRect[0] = visibleRect[1] = 0xFFFFFFFFu;
	visibleRect[2] = visibleRect[3] = 0;
}

void Q_Terrain::GetVisibleCellRect( uint32_t rect[4] ) const {
	for ( int i = 0; i < 4; i++ ) {
		rect[i] = visibleRect[i];
	}
}

/*
================
Q_Terrain::AddVisiblePatch

Widens the rectangle by the patch's first cell and its far side, unsigned.
================
*/
void Q_Terrain::AddVisiblePatch( Q_TerrainPatch &patch, uint32_t width, uint32_t height ) {
	visiblePatches.Append( &patch );
	const uint32_t x = patch.GetOriginColumn();
	const uint32_t y = patch.GetOriginRow();
	if ( x < visibleRect[0] ) {
		visibleRect[0] = x;
	}
	if ( y < visibleRect[1] ) {
		visibleRect[1] = y;
	}
	// The far sides are exclusive. Patches of 8 x 8 cells at (8, 16) and (24, 0) give the
	// rectangle 8, 0, 32, 24.
	if ( x + width > visibleRect[2] ) {
		visibleRect[2] = x + width;
	}
	if ( y + height > visibleRect[3] ) {
		visibleRect[3] = y + height;
	}
}
