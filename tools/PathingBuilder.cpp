/*
 * Splits a grid of cells into walkable rectangles and describes how they connect, within limits
 * that can be read from CSV text. BuildPathingCategory marks the cells that pass the slope, water
 * and blocking tests, covers them with rectangles, links those that share a border and merges
 * linked ones of equal roadblock into meta-regions. A region's id is its index in order of
 * creation and ties these steps together. The sample functions supply a terrain and settings to go
 * with it.
 */
#include "tools/PathingBuilder.h"

#include <cstdlib>
#include <sstream>

namespace {

struct Rect {
	int32_t minX, minY, maxX, maxY, roadblock;
};

// The first matching rectangle wins where several overlap, so the order of the list matters.
// Bounds are inclusive, and -1 means no roadblock.
int32_t RoadblockAt( const std::vector<RoadblockRect> &roadblocks, int32_t x, int32_t y ) {
	for ( const RoadblockRect &r : roadblocks ) {
		if ( x >= r.minX && x <= r.maxX && y >= r.minY && y <= r.maxY ) {
			return r.id;
		}
	}
	return -1;
}

// Finds the root of i and shortens the path on the way by pointing visited entries at their
// grandparents; this changes parent but not the groups.
int32_t Find( std::vector<int32_t> &parent, int32_t i ) {
	while ( parent[i] != i ) {
		parent[i] = parent[parent[i]];
		i = parent[i];
	}
	return i;
}

std::vector<std::string> SplitComma( const std::string &line ) {
	std::vector<std::string> cells;
	std::string				 cell;
	std::istringstream		 in( line );
	while ( std::getline( in, cell, ',' ) ) {
		const size_t a = cell.find_first_not_of( " \t\r" );
		const size_t b = cell.find_last_not_of( " \t\r" );
		cells.push_back( a == std::string::npos ? std::string() : cell.substr( a, b - a + 1 ) );
	}
	return cells;
}

bool ToInt( const std::string &s, int32_t &out ) {
	char	  *end = nullptr;
	const long v = std::strtol( s.c_str(), &end, 10 );
	// On an empty string strtol stops at the terminator at once, so the end test alone would
	// accept it. "12x" fails because end stops at the x.
	if ( s.empty() || *end != 0 ) {
		return false;
	}
	out = static_cast<int32_t>( v );
	return true;
}

bool ToFloat( const std::string &s, float &out ) {
	char *end = nullptr;
	out = std::strtof( s.c_str(), &end );
	return !s.empty() && *end == 0;
}

} // namespace

/*
================
ParsePathingCsv
================
*/
bool ParsePathingCsv( const std::string &text, PathingSettings &out, std::string &error ) {
	// Nothing of an earlier parse survives. After a failure, out still holds what the lines before
	// the bad one set.
	out = PathingSettings();
	std::istringstream in( text );
	std::string		   line;
	int32_t			   number = 0;
	while ( std::getline( in, line ) ) {
		number++;
		const std::vector<std::string> cells = SplitComma( line );
		if ( cells.empty() || cells[0].empty() || cells[0][0] == '#' || cells[0] == "kind" ) {
			continue;
		}
		// A good line leaves through continue; a short line, a bad number or an index above 1
		// falls through to the one error below.
		if ( cells[0] == "category" && cells.size() >= 4 ) {
			int32_t index, water;
			float	slope;
			if ( ToInt( cells[1], index ) && index >= 0 && index <= 1 && ToFloat( cells[2], slope ) && ToInt( cells[3], water ) ) {
				out.categories[index].enabled = true;
				out.categories[index].maxSlope = slope;
				out.categories[index].allowWater = water != 0;
				continue;
			}
		} else if ( cells[0] == "roadblock" && cells.size() >= 6 ) {
			RoadblockRect r;
			// Negative ids are refused because RoadblockAt returns -1 for cells without a
			// roadblock.
			if ( ToInt( cells[1], r.id ) && ToInt( cells[2], r.minX ) && ToInt( cells[3], r.minY ) && ToInt( cells[4], r.maxX ) &&
				 ToInt( cells[5], r.maxY ) && r.id >= 0 ) {
				out.roadblocks.push_back( r );
				continue;
			}
		}
		error = "pathing.csv line " + std::to_string( number ) + ": not a category or roadblock line";
		return false;
	}
	return true;
}

/*
================
BuildPathingCategory
================
*/
bool BuildPathingCategory( const HeightGridForm &grid, const PathingCategoryLimits &limits,
						   const std::vector<RoadblockRect> &roadblocks, PathingCategoryData &out ) {
	out = PathingCategoryData();
	const uint32_t w = grid.columns;
	const uint32_t h = grid.rows;
	// Heights belong to cell corners, hence one more per row and column than cells. An empty
	// blocked list means that no cell is blocked.
	if ( grid.heights.size() != static_cast<size_t>( w + 1 ) * ( h + 1 ) || grid.water.size() != static_cast<size_t>( w ) * h ||
		 ( !grid.blocked.empty() && grid.blocked.size() != grid.water.size() ) || w > 65535 || h > 65535 ) {
		return false;
	}
	const float s = grid.cellSize;
	out.bits.assign( static_cast<size_t>( w ) * h, 0 );
	for ( uint32_t y = 0; y < h; y++ ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			const float c[4] = { grid.PointHeight( x, y ), grid.PointHeight( x + 1, y ), grid.PointHeight( x, y + 1 ),
								 grid.PointHeight( x + 1, y + 1 ) };
			float		lo = c[0], hi = c[0];
			for ( float v : c ) {
				lo = v < lo ? v : lo;
				hi = v > hi ? v : hi;
			}
			const bool dry = grid.water[x + y * w] == 0 || limits.allowWater;
			const bool free = grid.blocked.empty() || grid.blocked[x + y * w] == 0;
			// The slope is the spread of the four corner heights over the cell side, and the limit
			// itself passes: corners 0, 0, 0.5 and 1 with a side of 2 give 0.5.
			out.bits[x + y * w] = dry && free && ( hi - lo ) / s <= limits.maxSlope ? 1 : 0;
		}
	}

	// Rectangles of walkable cells, at most 16 × 16, one roadblock each.
	std::vector<int32_t> owner( static_cast<size_t>( w ) * h, -1 );
	std::vector<Rect>	 rects;
	auto				 free = [&]( uint32_t x, uint32_t y, int32_t roadblock ) {
		return out.bits[x + y * w] != 0 && owner[x + y * w] < 0 &&
			   RoadblockAt( roadblocks, static_cast<int32_t>( x ), static_cast<int32_t>( y ) ) == roadblock;
	};
	for ( uint32_t y = 0; y < h; y++ ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			if ( out.bits[x + y * w] == 0 || owner[x + y * w] >= 0 ) {
				continue;
			}
			const int32_t roadblock = RoadblockAt( roadblocks, static_cast<int32_t>( x ), static_cast<int32_t>( y ) );
			uint32_t	  x1 = x;
			while ( x1 + 1 < w && x1 + 1 - x < PATHING_REGION_SIDE && free( x1 + 1, y, roadblock ) ) {
				x1++;
			}
			uint32_t y1 = y;
			for ( ;; ) {
				if ( y1 + 1 >= h || y1 + 1 - y >= PATHING_REGION_SIDE ) {
					break;
				}
				bool whole = true;
				for ( uint32_t cx = x; cx <= x1 && whole; cx++ ) {
					// One unusable cell rejects the row, since the region has to stay a full
					// rectangle; the row's free cells are picked up later in the scan.
					whole = free( cx, y1 + 1, roadblock );
				}
				if ( !whole ) {
					break;
				}
				y1++;
			}
			const int32_t id = static_cast<int32_t>( rects.size() );
			// Ids stop at 65534 because the rows built at the end use 0xffff for cells without a
			// region. Clearing the output keeps half-built data from the caller.
			if ( id >= 65535 ) {
				out = PathingCategoryData();
				return false;
			}
			rects.push_back( { static_cast<int32_t>( x ), static_cast<int32_t>( y ), static_cast<int32_t>( x1 ),
							   static_cast<int32_t>( y1 ), roadblock } );
			for ( uint32_t cy = y; cy <= y1; cy++ ) {
				for ( uint32_t cx = x; cx <= x1; cx++ ) {
					owner[cx + cy * w] = id;
				}
			}
		}
	}

	// Neighbours: regions sharing a cell border, in ascending id order.
	const size_t					  n = rects.size();
	std::vector<std::vector<int32_t>> neighbours( n );
	auto							  join = [&]( int32_t a, int32_t b ) {
		 if ( a < 0 || b < 0 || a == b ) {
			 return;
		 }
		 for ( int32_t known : neighbours[a] ) {
			 if ( known == b ) {
				 return;
			 }
		 }
		 neighbours[a].push_back( b );
		 neighbours[b].push_back( a );
	};
	// Looking right and down meets each cell border once; join records both directions and drops
	// repeats and cells without a region.
	for ( uint32_t y = 0; y < h; y++ ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			const int32_t a = owner[x + y * w];
			if ( x + 1 < w ) {
				join( a, owner[x + 1 + y * w] );
			}
			if ( y + 1 < h ) {
				join( a, owner[x + ( y + 1 ) * w] );
			}
		}
	}
	std::vector<int32_t> parent( n );
	for ( size_t i = 0; i < n; i++ ) {
		parent[i] = static_cast<int32_t>( i );
		std::vector<int32_t> &list = neighbours[i];
		for ( size_t a = 1; a < list.size(); a++ ) {
			for ( size_t b = a; b > 0 && list[b - 1] > list[b]; b-- ) {
				std::swap( list[b - 1], list[b] );
			}
		}
	}
	for ( size_t i = 0; i < n; i++ ) {
		for ( int32_t j : neighbours[i] ) {
			// Regions with different roadblocks stay neighbours but are not merged, so a
			// meta-region has a single roadblock value.
			if ( rects[i].roadblock == rects[j].roadblock ) {
				const int32_t ra = Find( parent, static_cast<int32_t>( i ) );
				const int32_t rb = Find( parent, j );
				// The smaller root wins, so a root is the lowest id of its group; with equal roots
				// this assigns a root to itself.
				parent[ra > rb ? ra : rb] = ra < rb ? ra : rb;
			}
		}
	}
	std::vector<int32_t> metaOf( n, -1 );
	std::vector<int32_t> metaOfRoot( n, -1 );
	for ( size_t i = 0; i < n; i++ ) {
		const int32_t root = Find( parent, static_cast<int32_t>( i ) );
		if ( metaOfRoot[root] < 0 ) {
			metaOfRoot[root] = static_cast<int32_t>( out.regions.metaRegions.size() );
			MetaRegionForm meta;
			meta.id = metaOfRoot[root];
			out.regions.metaRegions.push_back( meta );
		}
		metaOf[i] = metaOfRoot[root];
		out.regions.metaRegions[metaOf[i]].members.push_back( static_cast<int32_t>( i ) );
	}
	for ( MetaRegionForm &meta : out.regions.metaRegions ) {
		meta.value = static_cast<int32_t>( meta.members.size() );
	}

	for ( size_t i = 0; i < n; i++ ) {
		const Rect &r = rects[i];
		RegionForm	region;
		region.id = static_cast<int32_t>( i );
		region.metaRegionId = metaOf[i];
		// The + 1 accounts for the inclusive maximum: cells 4 to 7 with a side of 2 span 8 to 16,
		// and ( 4 + 7 + 1 ) * 2 * 0.5 gives the middle, 12.
		region.position[0] = static_cast<float>( r.minX + r.maxX + 1 ) * s * 0.5f;
		region.position[1] = static_cast<float>( r.minY + r.maxY + 1 ) * s * 0.5f;
		// The product wraps at 32 bits and the shift clears the top byte for the fixed ff: region
		// 1 gets 0xff9e3779.
		region.colour = 0xff000000u | ( static_cast<uint32_t>( i ) * 2654435761u >> 8 );
		region.regionValue = static_cast<uint32_t>( ( r.maxX - r.minX + 1 ) * ( r.maxY - r.minY + 1 ) );
		region.minX = r.minX;
		region.maxX = r.maxX;
		region.minY = r.minY;
		region.maxY = r.maxY;
		region.roadblockId = r.roadblock;
		for ( int32_t j : neighbours[i] ) {
			const Rect		   &o = rects[j];
			RegionNeighbourForm nb;
			nb.neighbourId = j;
			// Neighbours share a border and never overlap, so touching in x means a vertical edge.
			// With r at x 0..3, y 0..7, o at x 4..9, y 5..12 and a side of 1, it runs at x = 4
			// from y = 5 to 8.
			if ( o.minX == r.maxX + 1 || o.maxX + 1 == r.minX ) {
				const float	  x = static_cast<float>( o.minX == r.maxX + 1 ? o.minX : r.minX ) * s;
				const int32_t lo = r.minY > o.minY ? r.minY : o.minY;
				const int32_t hi = r.maxY < o.maxY ? r.maxY : o.maxY;
				nb.x1 = nb.x2 = x;
				nb.y1 = static_cast<float>( lo ) * s;
				nb.y2 = static_cast<float>( hi + 1 ) * s;
			} else {
				const float	  y = static_cast<float>( o.minY == r.maxY + 1 ? o.minY : r.minY ) * s;
				const int32_t lo = r.minX > o.minX ? r.minX : o.minX;
				const int32_t hi = r.maxX < o.maxX ? r.maxX : o.maxX;
				nb.y1 = nb.y2 = y;
				nb.x1 = static_cast<float>( lo ) * s;
				nb.x2 = static_cast<float>( hi + 1 ) * s;
			}
			region.neighbours.push_back( nb );
		}
		out.regions.regions.push_back( region );
	}

	std::vector<uint16_t> ids( w );
	for ( uint32_t y = 0; y < h; y++ ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			const int32_t id = owner[x + y * w];
			ids[x] = id < 0 ? 0xffff : static_cast<uint16_t>( id );
		}
		out.regions.rows.push_back( RunsOfRow( ids.data(), w ) );
	}
	return true;
}

/*
================
MakeSampleHeightGrid
================
*/
HeightGridForm MakeSampleHeightGrid( uint32_t size, float cellSize ) {
	HeightGridForm grid;
	grid.columns = size;
	grid.rows = size;
	grid.cellSize = cellSize;
	grid.heights.assign( static_cast<size_t>( size + 1 ) * ( size + 1 ), 0.0f );
	grid.water.assign( static_cast<size_t>( size ) * size, 0 );
	const float	   wall = 30.0f;
	auto		   point = [&]( uint32_t x, uint32_t y ) -> float			&{ return grid.heights[x + y * ( size + 1 )]; };
	const uint32_t river0 = size * 15 / 32, river1 = river0 + 5; // 120 .. 125 on 256
	const uint32_t ridge = size * 183 / 256;
	const uint32_t pass0 = size * 40 / 256, pass1 = pass0 + 6;
	const uint32_t valley = size * 41 / 256; // the valley's wall lines
	const uint32_t gate0 = size * 18 / 256, gate1 = gate0 + 4;
	for ( uint32_t y = 0; y < size; y++ ) {
		for ( uint32_t x = river0; x <= river1; x++ ) {
			grid.water[x + y * size] = 1;
		}
	}
	// A raised point makes the four cells around it steep, so a line of points forms a strip two
	// cells wide. On 256, points 40 to 46 stay low, which opens cells 40 to 45.
	for ( uint32_t x = 0; x < river0; x++ ) {
		if ( x < pass0 || x > pass1 ) {
			point( x, ridge ) = wall;
		}
	}
	for ( uint32_t i = 0; i <= valley; i++ ) {
		point( i, valley ) = wall;
		if ( i < gate0 || i > gate1 ) {
			point( valley, i ) = wall;
		}
	}
	// Gentle hills elsewhere keep slopes below every limit.
	for ( uint32_t y = 0; y <= size; y++ ) {
		for ( uint32_t x = 0; x <= size; x++ ) {
			// Skipping raised points keeps the walls. The hills reach 0.4 of the cell side at
			// most, so their slope stays under the 0.5 of the stricter sample category.
			if ( point( x, y ) == 0.0f ) {
				point( x, y ) = static_cast<float>( ( x * 7 + y * 3 ) % 5 ) * 0.1f * cellSize;
			}
		}
	}
	return grid;
}

/*
================
MakeSamplePathingSettings
================
*/
PathingSettings MakeSamplePathingSettings() {
	PathingSettings settings;
	settings.categories[0].maxSlope = 1.0f;
	settings.categories[1].maxSlope = 0.5f;
	// These cells fill the valley gate on a grid of 256: the wall line at 41 touches columns 40
	// and 41, and the low points 18 to 22 leave rows 18 to 21 open.
	RoadblockRect gate;
	gate.id = 1;
	gate.minX = 40;
	gate.maxX = 41;
	gate.minY = 18;
	gate.maxY = 21;
	settings.roadblocks.push_back( gate );
	return settings;
}
