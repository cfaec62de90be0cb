/*
 * Builds a square water grid over a terrain and turns it into the bytes of a water file.
 * BuildSampleLake fetches the plain water material and hands its bytes to BuildSampleLakeForm,
 * which finds the terrain vertices marked with the water's id, centres the grid on them and flags
 * each water vertex by comparing the ground with the water level. The helpers Channel and
 * TileCoordinates fill in the texture channels.
 */
#include "tools/SampleLake.h"

#include <algorithm>
#include <cmath>

#include "tools/SampleTextures.h"

namespace {

const float	   LAKE_CELL = 2.0f;
const uint32_t FLAG_DRY = 1;
const uint32_t FLAG_STILL = 2;

// One tile of coordinates: (c / across, r / down) and zeros past the second component.
std::vector<float> TileCoordinates( uint32_t count, uint32_t across, uint32_t down ) {
	// Both ends are included, so a tile of 4 by 4 cells has 25 vertices and its last column gets
	// exactly 1.0. Neither across nor down may be 0.
	std::vector<float> out;
	for ( uint32_t r = 0; r <= down; r++ ) {
		for ( uint32_t c = 0; c <= across; c++ ) {
			for ( uint32_t k = 0; k < count; k++ ) {
				out.push_back( k == 0 ? static_cast<float>( c ) / static_cast<float>( across ) :
							   k == 1 ? static_cast<float>( r ) / static_cast<float>( down ) :
										0.0f );
			}
		}
	}
	return out;
}

WaterChannelForm Channel( uint32_t cells, uint32_t coordinates, uint32_t tileCells, bool shared, int32_t texture ) {
	WaterChannelForm c;
	c.coordinateCount = coordinates;
	c.tileCellsAcross = c.tileCellsDown = tileCells;
	c.shared = shared ? 1 : 0;
	const uint32_t texels = WaterChannelTexels( cells, tileCells );
	c.indices.assign( texels * texels, texture );
	c.coordinates = TileCoordinates( coordinates, tileCells, tileCells );
	return c;
}

} // namespace

/*
================
BuildSampleLakeForm

The grid's first vertex is a terrain vertex, so the ground under each water vertex is read straight
from the terrain's grid.
================
*/
bool BuildSampleLakeForm( const TerrainForm &terrain, float level, const std::vector<uint8_t> &material,
						  WaterForm &form, std::string &error, int32_t waterId, uint32_t cells ) {
	const uint32_t lakeVertices = cells + 1;
	// Equal cell sizes let a water vertex share its index step with the terrain. Written as a
	// negated equality, the test also refuses NaN.
	if ( !( terrain.cellSize == LAKE_CELL ) ) {
		error = "the lake needs terrain cells of 2.0";
		return false;
	}
	const uint32_t across = static_cast<uint32_t>( std::lround( terrain.worldWidth / terrain.cellSize ) ) + 1;
	const uint32_t down = static_cast<uint32_t>( std::lround( terrain.worldHeight / terrain.cellSize ) ) + 1;
	// Later code relies on this: across - lakeVertices and down - lakeVertices are unsigned and
	// would wrap, and the vertex count must match the row stride.
	if ( across < lakeVertices || down < lakeVertices || terrain.vertices.size() != static_cast<size_t>( across ) * down ) {
		error = "the terrain is smaller than the lake";
		return false;
	}
	// The box starts inside out, so minX > maxX afterwards means that no vertex matched.
	uint32_t minX = across, maxX = 0, minY = down, maxY = 0;
	for ( uint32_t y = 0; y < down; y++ ) {
		for ( uint32_t x = 0; x < across; x++ ) {
			// The water id sits in the upper 16 bits of wordB.
			if ( ( terrain.vertices[x + y * across].wordB >> 16 ) == static_cast<uint32_t>( waterId ) ) {
				minX = std::min( minX, x );
				maxX = std::max( maxX, x );
				minY = std::min( minY, y );
				maxY = std::max( maxY, y );
			}
		}
	}
	if ( minX > maxX ) {
		error = "the terrain has no vertex under water " + std::to_string( waterId );
		return false;
	}
	const uint32_t half = cells / 2;
	// Centres the grid on the middle of the box, then keeps it on the terrain; the inner min stops
	// the subtraction from going below 0. With 129 vertices across and 32 cells, a middle of 50
	// gives 34, a middle of 10 gives 0, and a middle of 120 gives 104, cut to 96.
	const uint32_t left = std::min( ( minX + maxX ) / 2 - std::min( ( minX + maxX ) / 2, half ), across - lakeVertices );
	const uint32_t top = std::min( ( minY + maxY ) / 2 - std::min( ( minY + maxY ) / 2, half ), down - lakeVertices );

	// Drops whatever the caller's form held; the failures above leave it untouched.
	form = WaterForm();
	form.version = 101;
	form.cellSize = LAKE_CELL;
	form.cellsAcross = form.cellsDown = cells;
	form.origin[0] = static_cast<float>( left ) * LAKE_CELL;
	form.origin[1] = static_cast<float>( top ) * LAKE_CELL;
	form.origin[2] = level;
	form.origin[3] = 1.0f;
	form.implode = true;
	form.vertices.resize( static_cast<size_t>( lakeVertices ) * lakeVertices );
	// Ground exactly at the water level counts as wet.
	const auto dry = [&]( uint32_t c, uint32_t r ) {
		return terrain.vertices[( left + c ) + ( top + r ) * across].height > level;
	};
	for ( uint32_t r = 0; r < lakeVertices; r++ ) {
		for ( uint32_t c = 0; c < lakeVertices; c++ ) {
			WaterVertexForm &v = form.vertices[c + r * lakeVertices];
			v.diffuse = 0xB4FFFFFFu;
			if ( dry( c, r ) ) {
				v.flags = FLAG_DRY;
				continue;
			}
			bool shore = false;
			// Looks at the up to eight neighbours, clipped to the grid: r - 1 would wrap at 0, and
			// cells is the last valid index. A wet vertex touching a dry one is marked still.
			for ( uint32_t nr = ( r > 0 ? r - 1 : r ); nr <= std::min( r + 1, cells ); nr++ ) {
				for ( uint32_t nc = ( c > 0 ? c - 1 : c ); nc <= std::min( c + 1, cells ); nc++ ) {
					shore = shore || dry( nc, nr );
				}
			}
			v.flags = shore ? FLAG_STILL : 0;
		}
	}
	// Only the first channel names a texture; the shared ones carry -1.
	form.channels.push_back( Channel( cells, 2, 4, false, SAMPLE_LAKE_TEXTURE ) );
	form.channels.push_back( Channel( cells, 3, 8, true, -1 ) );
	form.channels.push_back( Channel( cells, 2, 8, true, -1 ) );
	form.channels.push_back( Channel( cells, 2, 8, true, -1 ) );
	WaterWaveForm wave;
	wave.amplitude = 0.15f;
	wave.windScaled = 1;
	wave.wavelength = 6.0f;
	wave.speed = 1.5f;
	// Both parts are 1 / sqrt(2), so the diagonal direction has length 1.
	wave.direction[0] = 0.70710677f;
	wave.direction[1] = 0.70710677f;
	form.waves.push_back( wave );
	form.ripples.enabled = 1;
	form.ripples.randomDrops = 1;
	form.blockCellsAcross = form.blockCellsDown = 16;
	form.patchCellsAcross = form.patchCellsDown = 4;
	form.material = material;
	return true;
}

/*
================
BuildSampleLake
================
*/
bool BuildSampleLake( const std::string &contentFolder, const TerrainForm &terrain, float level,
					  std::vector<uint8_t> &bytes, std::string &error, int32_t waterId, uint32_t cells ) {
	std::vector<SampleFile> materials;
	if ( !BuildSampleMaterials( contentFolder + "/materials", materials, error ) ) {
		return false;
	}
	const size_t plain = static_cast<size_t>( SAMPLE_LAKE_PLAIN_MATERIAL );
	// Covers a list that is too short as well as an entry without a path.
	if ( plain >= materials.size() || materials[plain].path.empty() ) {
		error = "no plain water material " + std::to_string( plain );
		return false;
	}
	WaterForm form;
	// On failure the caller's bytes keep their old content, since they are assigned only at the
	// end.
	if ( !BuildSampleLakeForm( terrain, level, materials[plain].bytes, form, error, waterId, cells ) ) {
		return false;
	}
	bytes = WaterBytes( form );
	return true;
}
