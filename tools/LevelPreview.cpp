/*
 * Draws a small R5G6B5 map picture from a level's terrain, placed objects and markers.
 * LevelPreviewPicture sizes a Grid over the terrain's vertices, samples it once per pixel for
 * height, water and texture, and then paints discs over the ground. ApplyLevelPreview stores the
 * result in the level and in the boundaries that shared its former picture. Colours stay as floats
 * from 0 to 255 until Pack, so shading loses no precision on the way.
 */
#include "tools/LevelPreview.h"

#include <algorithm>
#include <cmath>

#include "tools/LevelWriter.h"
#include "tools/TerrainWriter.h"

namespace {

struct Rgb {
	float r = 0.0f, g = 0.0f, b = 0.0f;
};

// The sample database's map object types the picture marks, with their colour and radius (world units).
struct ObjectMark {
	int32_t type;
	Rgb		colour;
	float	radius;
};
const ObjectMark OBJECT_MARKS[] = {
	{ 3, { 30.0f, 74.0f, 24.0f }, 1.5f },	 // tree
	{ 2, { 120.0f, 116.0f, 110.0f }, 1.5f }, // rock
	{ 0, { 200.0f, 40.0f, 50.0f }, 2.5f },	 // berry bush
	{ 1, { 240.0f, 200.0f, 60.0f }, 3.0f },	 // ore vein
};

// The ground textures' mean colours (their two generator colours' middle); others take the meadow's.
Rgb GroundColour( int32_t texture ) {
	switch ( texture ) {
		case 1001: return { 116.0f, 85.0f, 54.0f };	  // path
		case 1002: return { 123.0f, 119.0f, 113.0f }; // cliff
		default: return { 79.0f, 138.0f, 52.0f };	  // meadow
	}
}

// Clamps first, since shading can push a channel above 255, then keeps the top bits: { 200, 40, 50
// } becomes 25, 10 and 6, packed as 0xC946.
uint16_t Pack( const Rgb &c ) {
	const auto channel = []( float v, uint32_t bits ) {
		const uint32_t byte = static_cast<uint32_t>( std::clamp( v, 0.0f, 255.0f ) );
		return byte >> ( 8 - bits );
	};
	return static_cast<uint16_t>( channel( c.r, 5 ) << 11 | channel( c.g, 6 ) << 5 | channel( c.b, 5 ) );
}

// A view of the terrain's vertices as rows of across entries, row 0 at y = 0. It keeps a
// reference, so the terrain must outlive it, and across and down must be set before At is used,
// because the clamps need at least one column and row.
struct Grid {
	const TerrainForm &terrain;
	uint32_t		   across = 0, down = 0;

	const TerrainVertexForm &At( int32_t c, int32_t r ) const {
		// Clamping repeats the edge vertices, so Height may ask for the column after the last one,
		// and the slope samples may step outside the world.
		c = std::clamp( c, 0, static_cast<int32_t>( across ) - 1 );
		r = std::clamp( r, 0, static_cast<int32_t>( down ) - 1 );
		return terrain.vertices[static_cast<size_t>( c ) + static_cast<size_t>( r ) * across];
	}
	// Bilinear between the four vertices round the point.
	float Height( float x, float y ) const {
		// With cells of 2 units, x = 5 gives fx = 2.5: columns 2 and 3 in equal parts.
		const float	  fx = x / terrain.cellSize, fy = y / terrain.cellSize;
		const int32_t c = static_cast<int32_t>( std::floor( fx ) ), r = static_cast<int32_t>( std::floor( fy ) );
		const float	  a = fx - static_cast<float>( c ), b = fy - static_cast<float>( r );
		const float	  low = At( c, r ).height * ( 1.0f - a ) + At( c + 1, r ).height * a;
		const float	  high = At( c, r + 1 ).height * ( 1.0f - a ) + At( c + 1, r + 1 ).height * a;
		return low * ( 1.0f - b ) + high * b;
	}
	// Takes one whole vertex instead of a blend, because the caller tests bits of wordB, which
	// cannot be interpolated.
	const TerrainVertexForm &Nearest( float x, float y ) const {
		return At( static_cast<int32_t>( std::lround( x / terrain.cellSize ) ), static_cast<int32_t>( std::lround( y / terrain.cellSize ) ) );
	}
	int32_t Texture( float x, float y ) const {
		if ( terrain.channels.empty() || terrain.channels[0].indices.empty() ) {
			return -1;
		}
		const std::vector<int32_t> &indices = terrain.channels[0].indices;
		// The indices are read as a square grid whose side comes from their count: 4096 entries
		// make 64 a side. A count that is no square may round up, as 15 does to 4, and the size
		// check at the end then turns the excess cell into -1.
		const uint32_t				texels = static_cast<uint32_t>( std::lround( std::sqrt( static_cast<double>( indices.size() ) ) ) );
		const float					texel = terrain.worldWidth / static_cast<float>( texels );
		const uint32_t				c = std::min( texels - 1, static_cast<uint32_t>( std::max( 0.0f, x / texel ) ) );
		const uint32_t				r = std::min( texels - 1, static_cast<uint32_t>( std::max( 0.0f, y / texel ) ) );
		const size_t				i = static_cast<size_t>( c ) + static_cast<size_t>( r ) * texels;
		return i < indices.size() ? indices[i] : -1;
	}
};

// A filled disc round a point of the picture (pixel units), clipped to the picture.
template <typename Plot>
void Disc( float cx, float cy, float radius, Plot plot ) {
	const int32_t side = static_cast<int32_t>( LEVEL_PREVIEW_SIDE );
	for ( int32_t y = static_cast<int32_t>( std::floor( cy - radius ) ); y <= static_cast<int32_t>( std::ceil( cy + radius ) ); y++ ) {
		for ( int32_t x = static_cast<int32_t>( std::floor( cx - radius ) ); x <= static_cast<int32_t>( std::ceil( cx + radius ) ); x++ ) {
			// A pixel belongs to the disc when its centre, half a pixel in from its corner, lies
			// within the radius.
			const float dx = static_cast<float>( x ) + 0.5f - cx, dy = static_cast<float>( y ) + 0.5f - cy;
			if ( x >= 0 && y >= 0 && x < side && y < side && dx * dx + dy * dy <= radius * radius ) {
				plot( static_cast<uint32_t>( x ), static_cast<uint32_t>( y ) );
			}
		}
	}
}

} // namespace

/*
============
LevelPreviewPicture

Pixel (x, y) shows the ground at the middle of its square of the world, row 0 at the north edge. The light comes
from the north-west, 35 degrees up; higher ground is a little brighter. Water is the first water surface's depth
over the ground. An empty terrain gives a black picture.
============
*/
std::vector<uint16_t> LevelPreviewPicture( const TerrainForm &terrain, const LevelForm &level ) {
	std::vector<uint16_t> picture( LEVEL_PREVIEW_SIDE * LEVEL_PREVIEW_SIDE, 0 );
	Grid				  grid{ terrain };
	// Must come before the divisions by cellSize and by the pixel size.
	if ( terrain.cellSize <= 0.0f || terrain.worldWidth <= 0.0f || terrain.worldHeight <= 0.0f ) {
		return picture;
	}
	grid.across = static_cast<uint32_t>( std::lround( terrain.worldWidth / terrain.cellSize ) ) + 1;
	grid.down = static_cast<uint32_t>( std::lround( terrain.worldHeight / terrain.cellSize ) ) + 1;
	// Grid::At indexes without a bounds check of its own, so the vertex count has to match
	// exactly. A world 256 wide with cells of 2 needs 129 columns, one more than its cells. Both
	// counts are at least 1, so vertices[0] exists from here on.
	if ( terrain.vertices.size() != static_cast<size_t>( grid.across ) * grid.down ) {
		return picture;
	}
	const float pixelX = terrain.worldWidth / static_cast<float>( LEVEL_PREVIEW_SIDE );
	const float pixelY = terrain.worldHeight / static_cast<float>( LEVEL_PREVIEW_SIDE );
	const auto	worldX = [&]( float px ) { return ( px + 0.5f ) * pixelX; };
	// World y grows northwards while rows grow downwards, hence the flip: in a world 256 high, row
	// 0 samples y = 255 and row 127 samples y = 1.
	const auto	worldY = [&]( float py ) { return terrain.worldHeight - ( py + 0.5f ) * pixelY; };

	float lowest = terrain.vertices[0].height, highest = lowest;
	for ( const TerrainVertexForm &v : terrain.vertices ) {
		lowest = std::min( lowest, v.height );
		highest = std::max( highest, v.height );
	}
	const float waterLevel = level.water.empty() ? lowest : level.water[0].level;
	// the light: north-west and up, as a unit vector (x east, y north, z up)
	const float lx = -0.5792f, ly = 0.5792f, lz = 0.5736f;

	for ( uint32_t py = 0; py < LEVEL_PREVIEW_SIDE; py++ ) {
		for ( uint32_t px = 0; px < LEVEL_PREVIEW_SIDE; px++ ) {
			const float x = worldX( static_cast<float>( px ) ), y = worldY( static_cast<float>( py ) );
			const float h = grid.Height( x, y );
			Rgb			c;
			// The upper half of wordB decides what is water, not the height; a wet pixel above the
			// water level simply gets the full blue, as deep is clamped to 1.
			if ( ( grid.Nearest( x, y ).wordB >> 16 ) != 0 ) {
				// A depth of 2.5 gives 0.8 and so a blue of 160; from 5.625 on the colour gets no
				// darker.
				const float deep = std::clamp( 1.0f - ( waterLevel - h ) * 0.08f, 0.55f, 1.0f );
				c = { 40.0f * deep, 96.0f * deep, 200.0f * deep };
			} else {
				// Slope from the heights one pixel to each side, so the shading follows relief at
				// the scale of the picture.
				const float dx = ( grid.Height( x + pixelX, y ) - grid.Height( x - pixelX, y ) ) / ( 2.0f * pixelX );
				const float dy = ( grid.Height( x, y + pixelY ) - grid.Height( x, y - pixelY ) ) / ( 2.0f * pixelY );
				const float length = std::sqrt( dx * dx + dy * dy + 1.0f );
				// The surface normal ( -dx, -dy, 1 ) against the light, divided by lz so that
				// level ground comes out as exactly 1 and keeps its texture's colour. A slope of 1
				// rising to the east faces the light and gives about 1.42.
				const float lit = ( -dx * lx - dy * ly + lz ) / length / lz;
				// A flat terrain would divide by zero; 0.5 makes the height factor below 0.85 +
				// 0.15 = 1.
				const float rise = highest > lowest ? ( h - lowest ) / ( highest - lowest ) : 0.5f;
				const float shade = std::clamp( lit, 0.35f, 1.5f ) * ( 0.85f + 0.3f * rise );
				c = GroundColour( grid.Texture( x, y ) );
				c = { c.r * shade, c.g * shade, c.b * shade };
			}
			picture[px + py * LEVEL_PREVIEW_SIDE] = Pack( c );
		}
	}

	// Inverse of worldX and worldY without the half pixel, which Disc accounts for itself. False
	// means the point lies outside the world.
	const auto toPixel = [&]( const LevelVec &p, float &px, float &py ) {
		px = p.x / pixelX;
		py = ( terrain.worldHeight - p.y ) / pixelY;
		return p.x >= 0.0f && p.y >= 0.0f && p.x <= terrain.worldWidth && p.y <= terrain.worldHeight;
	};
	for ( const LevelPlacedForm &o : level.placed ) {
		float px = 0.0f, py = 0.0f;
		if ( o.kind != 2 || !toPixel( o.position, px, py ) ) {
			continue;
		}
		for ( const ObjectMark &m : OBJECT_MARKS ) {
			if ( m.type == o.type ) {
				const uint16_t colour = Pack( m.colour );
				// The minimum of 0.75 is more than half a pixel's diagonal (0.707), so on a large
				// map even a small object still covers a pixel centre.
				Disc( px, py, std::max( 0.75f, m.radius / pixelX ), [&]( uint32_t x, uint32_t y ) { picture[x + y * LEVEL_PREVIEW_SIDE] = colour; } );
			}
		}
	}
	// Drawn after the objects, so that no tree or rock hides a start position.
	for ( const LevelMarkerForm &m : level.markers ) {
		float px = 0.0f, py = 0.0f;
		if ( m.kind != 1 || !toPixel( m.position, px, py ) ) {
			continue;
		}
		// The black disc must come first: the smaller white one then leaves a ring 1.5 pixels
		// wide.
		Disc( px, py, 5.0f, [&]( uint32_t x, uint32_t y ) { picture[x + y * LEVEL_PREVIEW_SIDE] = 0x0000u; } );
		Disc( px, py, 3.5f, [&]( uint32_t x, uint32_t y ) { picture[x + y * LEVEL_PREVIEW_SIDE] = 0xFFFFu; } );
	}
	return picture;
}

void ApplyLevelPreview( LevelForm &level, const TerrainForm &terrain ) {
	// A copy, because level.picture is replaced before the boundaries are compared with it. If the
	// level had no picture yet, boundaries with an empty one match and are filled too.
	const std::vector<uint16_t> old = level.picture;
	level.picture = LevelPreviewPicture( terrain, level );
	for ( LevelBoundaryForm &b : level.boundaries ) {
		if ( b.picture == old ) {
			b.picture = level.picture;
		}
	}
}
