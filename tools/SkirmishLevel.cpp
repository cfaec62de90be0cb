/*
 * Turns a text description of a map and a pathing table into the bytes of a level, optionally
 * filled up to requested counts of units, buildings and map objects. BuildLevel carries the work:
 * it parses the source, computes heights and water, builds pathing so that placement can test
 * cells, places the records, then builds pathing again with the rocks' cells blocked. Ground and
 * Placer work on references into the Built value and share its state. The order of placement
 * matters, because claimed cells and drawn random numbers affect what follows.
 */
#include "tools/SkirmishLevel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/LevelPreview.h"
#include "tools/LevelWriter.h"
#include "tools/PathingBuilder.h"
#include "tools/SampleAnimations.h"
#include "tools/SampleLake.h"
#include "tools/SampleLevel.h"
#include "tools/TerrainWriterSample.h"

namespace {

// Cells per side of the square map. Cell arrays have 256 values a row and vertex arrays 257, so
// the two need different strides.
const uint32_t CELLS = 256;
const uint32_t VERTICES = CELLS + 1;
const float	   CELL = 2.0f;
// 2 x 256 = 512 world units a side.
const float	   WORLD = CELL * static_cast<float>( CELLS );
const uint32_t LAKE_GRID_CELLS = 64;
const float	   PASS_RAMP = 1.0f;	// the wall's rise at a pass's sides
const float	   KEEP_CLEAR = 10.0f;	// no scattered object this close to a pass
const float	   START_CLEAR = 24.0f; // nor to a start
// Used by the stress fill; the bases' own buildings reserve a smaller disc with Force.
const float	   BUILDING_RADIUS = 6.0f;
const float	   UNIT_RADIUS = 1.0f;

// Map object types of the rules database.
const int32_t TYPE_BERRIES = 0;
const int32_t TYPE_ORE = 1;
const int32_t TYPE_ROCK = 2;
const int32_t TYPE_TREE = 3;
// Building types: hall, farm, mine, barracks, tower.
const int32_t BUILDING_HALL = 0;
const int32_t BUILDING_FARM = 2;
const int32_t BUILDING_MINE = 9;
const int32_t BUILDING_BARRACKS = 6;
const int32_t BUILDING_TOWER = 3;
// The player number that Placer::Object gives as the owner of a map object.
const int32_t NATURE_SLOT = 9;

// One shape shared by several lists. Ore and berries leave the radius at 0, while farm lands and
// passes leave the value at 0.
struct Disc {
	float x = 0.0f, y = 0.0f, radius = 0.0f;
	float value = 0.0f; // a hill's height, a field's count, a deposit's amount
};

// A wall along the segment from (x1, y1) to (x2, y2): height is that of the crest, half the
// distance from the line at which the wall ends.
struct Cliff {
	float x1, y1, x2, y2, height, half;
};

// ParseSource accepts a lake only with a positive radius and a floor below its level.
struct Lake {
	float x = 0.0f, y = 0.0f, radius = 0.0f, floor = 0.0f, level = 0.0f;
};

// The parsed description. passes and passNames run in parallel: passNames[i] belongs to passes[i],
// so the two must grow together.
struct Source {
	std::string				   name, description;
	float					   ground = 0.0f;
	Lake					   lake;
	std::vector<Disc>		   hills, forests, rocks, ores, berries, farmlands;
	std::vector<Cliff>		   cliffs;
	std::vector<SkirmishPoint> starts;
	std::vector<Disc>		   passes; // radius: the half width
	std::vector<std::string>   passNames;
	PathingSettings			   pathing;
};

bool ReadFile( const std::string &path, std::string &text, std::string &error ) {
	std::ifstream in( path, std::ios::binary );
	if ( !in ) {
		error = "cannot open " + path;
		return false;
	}
	std::stringstream all;
	all << in.rdbuf();
	text = all.str();
	return true;
}

// Both edges count as inside, 0 and 512, since the outermost vertices lie there.
bool Inside( float x, float y ) {
	return x >= 0.0f && y >= 0.0f && x <= WORLD && y <= WORLD;
}

/*
============
ParseSource

One keyword per line with its numbers; '#' starts a comment. Every position must lie on the map.
============
*/
bool ParseSource( const std::string &text, Source &s, std::string &error ) {
	std::istringstream lines( text );
	std::string		   line;
	int				   number = 0;
	// Remembered apart from the values, since a lake left at its defaults could not be told from a
	// given one.
	bool			   haveLake = false;
	while ( std::getline( lines, line ) ) {
		number++;
		const std::string where = "level.txt line " + std::to_string( number ) + ": ";
		// Without a '#', find returns npos and substr keeps the whole line.
		line = line.substr( 0, line.find( '#' ) );
		std::istringstream in( line );
		std::string		   key;
		// Blank lines and lines holding just a comment have no keyword and are skipped.
		if ( !( in >> key ) ) {
			continue;
		}
		if ( key == "name" || key == "description" ) {
			std::string rest;
			// The text runs to the end of the line, so it may hold spaces, but not a '#', which
			// was cut off above.
			std::getline( in >> std::ws, rest );
			( key == "name" ? s.name : s.description ) = rest;
			continue;
		}
		// Reads exactly count finite numbers. Too few, a word that is no number or anything left
		// over fails: "ground 5 6" is refused because ground takes one.
		const auto numbers = [&in]( float *out, int count ) {
			for ( int i = 0; i < count; i++ ) {
				if ( !( in >> out[i] ) || !std::isfinite( out[i] ) ) {
					return false;
				}
			}
			std::string extra;
			return !( in >> extra );
		};
		float v[6] = {};
		bool  good = false;
		if ( key == "ground" ) {
			good = numbers( v, 1 );
			s.ground = v[0];
		} else if ( key == "lake" ) {
			good = numbers( v, 5 ) && Inside( v[0], v[1] ) && v[2] > 0.0f && v[3] < v[4];
			s.lake = Lake{ v[0], v[1], v[2], v[3], v[4] };
			// A further valid lake line replaces the earlier one.
			haveLake = good;
		} else if ( key == "cliff" ) {
			good = numbers( v, 6 ) && Inside( v[0], v[1] ) && Inside( v[2], v[3] ) && v[4] > 0.0f && v[5] > 0.0f;
			// The entry is added even when good is false; the check at the end of the loop then
			// makes the whole parse fail, so callers must not use the source after an error.
			s.cliffs.push_back( Cliff{ v[0], v[1], v[2], v[3], v[4], v[5] } );
		} else if ( key == "pass" || key == "start" ) {
			std::string name;
			// The name is a single word and comes before the numbers, as in "pass North 100 120
			// 5".
			good = static_cast<bool>( in >> name ) && numbers( v, key == "pass" ? 3 : 2 ) && Inside( v[0], v[1] );
			if ( key == "pass" ) {
				good = good && v[2] > 0.0f;
				s.passes.push_back( Disc{ v[0], v[1], v[2], 0.0f } );
				s.passNames.push_back( name );
			} else {
				s.starts.push_back( SkirmishPoint{ name, v[0], v[1] } );
			}
		} else {
			// The count of numbers decides how a line fills its Disc. Four are x, y, radius and
			// value. With three, the last is the radius for farm land and the amount for ore and
			// berries: "ore 100 120 2000" becomes { 100, 120, 0, 2000 }, "farmland 100 120 15"
			// becomes { 100, 120, 15, 0 }.
			const struct {
				const char		  *key;
				int				   count;
				std::vector<Disc> *list;
			} discs[] = { { "hill", 4, &s.hills }, { "forest", 4, &s.forests }, { "rocks", 4, &s.rocks }, { "ore", 3, &s.ores }, { "berries", 3, &s.berries }, { "farmland", 3, &s.farmlands } };
			for ( const auto &d : discs ) {
				if ( key == d.key ) {
					good = numbers( v, d.count ) && Inside( v[0], v[1] );
					if ( d.count == 4 ) {
						good = good && v[2] > 0.0f && v[3] >= 0.0f;
						d.list->push_back( Disc{ v[0], v[1], v[2], v[3] } );
					} else if ( key == "farmland" ) {
						good = good && v[2] > 0.0f;
						d.list->push_back( Disc{ v[0], v[1], v[2], 0.0f } );
					} else {
						good = good && v[2] >= 0.0f;
						d.list->push_back( Disc{ v[0], v[1], 0.0f, v[2] } );
					}
				}
			}
			// good is also false when no table entry matched, so the table is searched again to
			// tell an unknown keyword from a known one with bad values.
			if ( !good && std::none_of( std::begin( discs ), std::end( discs ), [&key]( const auto &d ) { return key == d.key; } ) ) {
				error = where + "unknown keyword \"" + key + "\"";
				return false;
			}
		}
		if ( !good ) {
			error = where + "bad or missing value for \"" + key + "\"";
			return false;
		}
	}
	if ( !haveLake ) {
		error = "level.txt: no lake";
		return false;
	}
	// The loops over the players index starts directly, so the count must match exactly.
	if ( s.starts.size() != static_cast<size_t>( SKIRMISH_LEVEL_PLAYERS ) ) {
		error = "level.txt: " + std::to_string( SKIRMISH_LEVEL_PLAYERS ) + " starts needed, " + std::to_string( s.starts.size() ) + " given";
		return false;
	}
	return true;
}

bool ReadSource( const std::string &contentFolder, Source &s, std::string &error ) {
	const std::string folder = contentFolder + "/levels/Highlands";
	std::string		  text, pathing;
	// Both files are read before either is parsed, and the first failure sets the error.
	if ( !ReadFile( folder + "/level.txt", text, error ) || !ReadFile( folder + "/pathing.csv", pathing, error ) ) {
		return false;
	}
	return ParseSource( text, s, error ) && ParsePathingCsv( pathing, s.pathing, error );
}

// Distance from a point to a segment and the position along it.
float SegmentDistance( const Cliff &c, float x, float y, float &along ) {
	const float dx = c.x2 - c.x1, dy = c.y2 - c.y1;
	const float length = std::sqrt( dx * dx + dy * dy );
	// A segment of no length is treated as a point, which avoids a division by zero below.
	if ( length <= 0.0f ) {
		along = 0.0f;
		return std::hypot( x - c.x1, y - c.y1 );
	}
	// Projects the point on the line and clamps to the ends. For a segment from (0, 0) to (10, 0)
	// and the point (4, 3), t is 40 / 100 = 0.4, along is 4 and the distance is 3.
	const float t = std::clamp( ( ( x - c.x1 ) * dx + ( y - c.y1 ) * dy ) / ( length * length ), 0.0f, 1.0f );
	along = t * length;
	return std::hypot( x - ( c.x1 + dx * t ), y - ( c.y1 + dy * t ) );
}

// The height a wall adds at a point: a sharp crest falling to nothing at its half width, cut by the passes that
// lie on its line.
float WallHeight( const Source &s, float x, float y ) {
	float added = 0.0f;
	for ( const Cliff &c : s.cliffs ) {
		float		along = 0.0f;
		const float d = SegmentDistance( c, x, y, along );
		if ( d >= c.half ) {
			continue;
		}
		float factor = 1.0f;
		for ( const Disc &p : s.passes ) {
			float		passAlong = 0.0f;
			const float off = SegmentDistance( c, p.x, p.y, passAlong );
			// A pass cuts a wall only when its centre is within one unit of that wall's segment,
			// so other walls nearby stay whole.
			if ( off <= 1.0f ) {
				// Zero within the pass's half width, then rising to 1 over PASS_RAMP. With a half
				// width of 5, a point 5 along from the pass gets 0, one at 5.5 gets 0.5 and one at
				// 6 the full wall. The lowest factor wins where passes overlap.
				factor = std::min( factor, std::clamp( ( std::fabs( along - passAlong ) - p.radius ) / PASS_RAMP, 0.0f, 1.0f ) );
			}
		}
		// The maximum, not the sum, so walls that meet do not stack up at the joint. A wall of
		// height 10 and half width 4 adds 7.5 at distance 1.
		added = std::max( added, c.height * ( 1.0f - d / c.half ) * factor );
	}
	return added;
}

// Heights of the vertex grid: the plain, the hills, the farm land levelled, the lake's bowl and the walls.
std::vector<float> Heights( const Source &s, std::vector<float> &walls ) {
	const auto land = [&s]( float x, float y ) {
		float h = s.ground;
		for ( const Disc &hill : s.hills ) {
			const float d2 = ( x - hill.x ) * ( x - hill.x ) + ( y - hill.y ) * ( y - hill.y );
			// A bell-shaped hill: full height at its centre and about 61% of it one radius away.
			// Hills add up where they overlap. The parser's check for a positive radius keeps the
			// division valid.
			h += hill.value * std::exp( -d2 / ( 2.0f * hill.radius * hill.radius ) );
		}
		return h;
	};
	std::vector<float> fieldHeights;
	for ( const Disc &f : s.farmlands ) {
		// A farm land is levelled to the height of the plain and hills at its centre, taken before
		// levelling, the lake or the walls.
		fieldHeights.push_back( land( f.x, f.y ) );
	}
	std::vector<float> heights( static_cast<size_t>( VERTICES ) * VERTICES );
	walls.assign( heights.size(), 0.0f );
	for ( uint32_t j = 0; j < VERTICES; j++ ) {
		for ( uint32_t i = 0; i < VERTICES; i++ ) {
			const float x = static_cast<float>( i ) * CELL, y = static_cast<float>( j ) * CELL;
			float		h = land( x, y );
			for ( size_t k = 0; k < s.farmlands.size(); k++ ) {
				const Disc &f = s.farmlands[k];
				// 0 inside the radius, giving flat ground, then back to the natural height over
				// the next 8 units.
				const float blend = std::clamp( ( std::hypot( x - f.x, y - f.y ) - f.radius ) / 8.0f, 0.0f, 1.0f );
				// Each farm land works on the result of those before it, so where two overlap the
				// later one prevails.
				h = fieldHeights[k] + ( h - fieldHeights[k] ) * blend;
			}
			const float d = std::hypot( x - s.lake.x, y - s.lake.y );
			if ( d < s.lake.radius ) {
				const float r = d / s.lake.radius;
				// The height above the floor shrinks with the square of the distance: natural
				// ground 12 over a floor of 4 gives 4 + 8 * 0.25 = 6 halfway out. At the rim it
				// meets the natural ground without a step. The minimum keeps ground already below
				// the floor from being raised.
				h = std::min( h, s.lake.floor + ( h - s.lake.floor ) * r * r );
			}
			const size_t k = i + j * VERTICES;
			walls[k] = WallHeight( s, x, y );
			// Walls go on last, so neither the levelling nor the bowl flattens them. Their share
			// is also kept apart in walls, for choosing the ground texture.
			heights[k] = h + walls[k];
		}
	}
	return heights;
}

// A small generator of our own, so the level does not depend on a library's distributions.
struct Lcg {
	// The fixed start gives the same sequence on every build, so the same source yields the same
	// scatter. The arithmetic relies on unsigned wrap-around.
	uint32_t state = 0x2545F491u;
	float	 Next() {
		   state = state * 1664525u + 1013904223u;
		   // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1. A float
		   // holds 24 bits exactly, so nothing rounds up to 1.
		   return static_cast<float>( state >> 8 ) / 16777216.0f;
	}
};

// Answers height queries and keeps track of which cells are occupied. It refers to the caller's
// heights and pathing grids instead of copying them, so they must outlive it and be filled before
// Claim or At is called.
class Ground {
public:
	Ground( const std::vector<float> &heights, const std::vector<uint8_t> &walker, const std::vector<uint8_t> &building )
		: heights( heights ), walker( walker ), building( building ), taken( CELLS * CELLS, 0 ) {}

	// Height under a point, bilinear in its cell.
	float At( float x, float y ) const {
		// Clamping to just under 256 keeps i at 255 or less, so vertex i + 1 still exists at the
		// map's far edge.
		const float	   cx = std::clamp( x / CELL, 0.0f, static_cast<float>( CELLS ) - 0.001f );
		const float	   cy = std::clamp( y / CELL, 0.0f, static_cast<float>( CELLS ) - 0.001f );
		const uint32_t i = static_cast<uint32_t>( cx ), j = static_cast<uint32_t>( cy );
		const float	   fx = cx - static_cast<float>( i ), fy = cy - static_cast<float>( j );
		const auto	   h = [this]( uint32_t c, uint32_t r ) { return heights[c + r * VERTICES]; };
		// Interpolates along x on the cell's two edges, then along y between the results.
		const float	   south = h( i, j ) + ( h( i + 1, j ) - h( i, j ) ) * fx;
		const float	   north = h( i, j + 1 ) + ( h( i + 1, j + 1 ) - h( i, j + 1 ) ) * fx;
		return south + ( north - south ) * fy;
	}

	// Claims the cells of a disc when they are all free and open to the kind (buildings need building ground).
	bool Claim( float x, float y, float radius, bool forBuilding ) {
		std::vector<uint32_t> cells;
		if ( !Cells( x, y, radius, cells ) ) {
			return false;
		}
		// Every cell is tested before any is marked, so a refused claim leaves nothing taken.
		for ( uint32_t c : cells ) {
			if ( taken[c] != 0 || ( forBuilding ? building[c] : walker[c] ) == 0 ) {
				return false;
			}
		}
		for ( uint32_t c : cells ) {
			taken[c] = 1;
		}
		return true;
	}

	// Claims the cells whatever stands there (the bases' fixed layout).
	void Force( float x, float y, float radius ) {
		std::vector<uint32_t> cells;
		// A disc that leaves the map yields no cells, and then nothing is claimed.
		Cells( x, y, radius, cells );
		for ( uint32_t c : cells ) {
			taken[c] = 1;
		}
	}

	// The cells whose centres lie within the disc (at least the cell of the centre); false when it leaves the map.
	static bool Cells( float x, float y, float radius, std::vector<uint32_t> &out ) {
		out.clear();
		// The far edges are excluded: x + radius below 512 keeps the highest cell index at 255.
		if ( x - radius < 0.0f || y - radius < 0.0f || x + radius >= WORLD || y + radius >= WORLD ) {
			return false;
		}
		const int32_t lo[2] = { static_cast<int32_t>( ( x - radius ) / CELL ), static_cast<int32_t>( ( y - radius ) / CELL ) };
		const int32_t hi[2] = { static_cast<int32_t>( ( x + radius ) / CELL ), static_cast<int32_t>( ( y + radius ) / CELL ) };
		for ( int32_t j = lo[1]; j <= hi[1]; j++ ) {
			for ( int32_t i = lo[0]; i <= hi[0]; i++ ) {
				const float cx = ( static_cast<float>( i ) + 0.5f ) * CELL, cy = ( static_cast<float>( j ) + 0.5f ) * CELL;
				// The second condition keeps the centre's own cell for discs too small to reach a
				// cell centre. A radius of 0.5 at (10.1, 10.1) lies in cell (5, 5), whose centre
				// (11, 11) is about 1.27 away, yet the cell is listed.
				if ( std::hypot( cx - x, cy - y ) <= radius || ( i == static_cast<int32_t>( x / CELL ) && j == static_cast<int32_t>( y / CELL ) ) ) {
					out.push_back( static_cast<uint32_t>( i ) + static_cast<uint32_t>( j ) * CELLS );
				}
			}
		}
		return true;
	}

	const std::vector<float>   &heights;
	const std::vector<uint8_t> &walker;
	const std::vector<uint8_t> &building;
	// One entry per cell, 1 once claimed; claims are not released.
	std::vector<uint8_t>		taken;
};

// Cells under water: any corner below the lake's level.
std::vector<uint8_t> WaterCells( const std::vector<uint8_t> &vertexWater ) {
	std::vector<uint8_t> cells( CELLS * CELLS, 0 );
	for ( uint32_t y = 0; y < CELLS; y++ ) {
		for ( uint32_t x = 0; x < CELLS; x++ ) {
			const auto w = [&]( uint32_t c, uint32_t r ) { return vertexWater[c + r * VERTICES] != 0; };
			// The vertex grid has one more column and row than the cell grid, so x + 1 and y + 1
			// stay in range in the last cell.
			cells[x + y * CELLS] = w( x, y ) || w( x + 1, y ) || w( x, y + 1 ) || w( x + 1, y + 1 ) ? 1 : 0;
		}
	}
	return cells;
}

// Appends records to the form and counts them by kind. The counts are what the stress fill
// compares with its targets, so records should be added through these methods. Apart from Scatter,
// the methods neither test nor claim ground; their callers do that.
struct Placer {
	LevelForm &form;
	Ground	  &ground;
	Lcg		   scatter;
	uint32_t   objects = 0, units = 0, buildings = 0;

	void Object( int32_t type, float x, float y, uint32_t resource, int32_t variant ) {
		LevelPlacedForm o;
		// Record kinds: 0 is a unit, 1 a building, 2 a map object.
		o.kind = 2;
		o.type = type;
		o.position = LevelVec{ x, y, ground.At( x, y ), 1.0f };
		o.resource = resource;
		o.modelVariant = variant;
		o.player = NATURE_SLOT;
		form.placed.push_back( o );
		objects++;
	}
	void Building( int32_t type, int32_t player, float x, float y, uint32_t resource ) {
		LevelPlacedForm b;
		b.kind = 1;
		b.type = type;
		b.player = player;
		b.position = LevelVec{ x, y, ground.At( x, y ), 1.0f };
		b.resource = resource;
		form.placed.push_back( b );
		buildings++;
	}
	void Unit( int32_t type, int32_t player, float x, float y ) {
		LevelPlacedForm u;
		u.kind = 0;
		u.type = type;
		u.player = player;
		// The height is left at 0 here, whereas objects and buildings take the ground's.
		u.position = LevelVec{ x, y, 0.0f, 1.0f };
		form.placed.push_back( u );
		units++;
	}
	// Trees or rocks scattered in a disc where the ground is free; returns how many found room.
	uint32_t Scatter( const Disc &d, uint32_t count, int32_t type, float radius, const Source &s ) {
		uint32_t placed = 0;
		// At most 30 tries per wanted object, so a crowded disc ends with fewer objects instead of
		// looping forever.
		for ( uint32_t tries = 0; placed < count && tries < count * 30; tries++ ) {
			// The square root spreads the points evenly over the area; without it they would crowd
			// at the centre. Each try draws two numbers, angle first, even when the point is
			// refused, so a change here shifts everything scattered later.
			const float a = scatter.Next() * 6.2831853f, r = d.radius * std::sqrt( scatter.Next() );
			const float x = d.x + r * std::cos( a ), y = d.y + r * std::sin( a );
			// Claim comes last because it marks the cells when it succeeds.
			if ( !Clear( s, x, y ) || !ground.Claim( x, y, radius, false ) ) {
				continue;
			}
			// Trees alternate between model variants 1 and 2; other types use 1.
			Object( type, x, y, 0, type == TYPE_TREE ? 1 + static_cast<int32_t>( placed % 2 ) : 1 );
			placed++;
		}
		return placed;
	}
	// Away from the passes and the starts.
	static bool Clear( const Source &s, float x, float y ) {
		for ( const Disc &p : s.passes ) {
			if ( std::hypot( x - p.x, y - p.y ) < KEEP_CLEAR ) {
				return false;
			}
		}
		for ( const SkirmishPoint &p : s.starts ) {
			if ( std::hypot( x - p.x, y - p.y ) < START_CLEAR ) {
				return false;
			}
		}
		return true;
	}
};

// Everything but the stress fill: terrain, water, markers, players, bases, the description's objects and pathing.
struct Built {
	LevelForm			 form;
	TerrainForm			 terrain;
	// heights already includes walls, which holds just the part the walls add.
	std::vector<float>	 heights, walls;
	// vertexWater has one entry per vertex, the other three one per cell.
	std::vector<uint8_t> vertexWater, cellWater, walker, building;
};

// Computes both pathing categories from the current heights and water, leaving the bits in walker
// and building for Ground and the finished records in the form. BuildLevel runs it twice, the
// second time with blocked cells.
bool BuildPathing( const Source &s, Built &b, const std::vector<uint8_t> &blocked ) {
	HeightGridForm grid;
	grid.columns = grid.rows = CELLS;
	grid.cellSize = CELL;
	grid.heights = b.heights;
	grid.water = b.cellWater;
	grid.blocked = blocked;
	const char *const categoryNames[2] = { "PATHING_CATEGORY_WALKER", "PATHING_CATEGORY_BUILDING" };
	// Drops the records of an earlier run, which would otherwise stay beside the new ones.
	b.form.categories.clear();
	for ( int c = 0; c < 2; c++ ) {
		PathingCategoryData data;
		if ( !BuildPathingCategory( grid, s.pathing.categories[c], s.pathing.roadblocks, data ) ) {
			return false;
		}
		( c == 0 ? b.walker : b.building ) = data.bits;
		LevelCategoryForm category;
		category.index = c;
		category.name = categoryNames[c];
		category.valueA = c + 1;
		category.grid = std::vector<bool>( data.bits.begin(), data.bits.end() );
		category.gridWidth = category.gridHeight = CELLS;
		category.first = std::vector<bool>( CELLS * CELLS, false );
		category.second = std::vector<bool>( CELLS * CELLS, false );
		ByteSink regions;
		WriteRegions( regions, data.regions );
		category.regions = true;
		category.regionBytes = regions.bytes;
		b.form.categories.push_back( category );
	}
	return true;
}

// bases false: the starts keep the objects beside them but get no buildings and no workers.
bool BuildLevel( const std::string &contentFolder, const StressLevelCounts *stress, bool bases, std::vector<uint8_t> &bytes,
				 std::string &error ) {
	Source s;
	if ( !ReadSource( contentFolder, s, error ) ) {
		return false;
	}
	Built b;
	// This also fills b.walls, which the texture layout below needs.
	b.heights = Heights( s, b.walls );
	b.vertexWater.assign( b.heights.size(), 0 );
	for ( size_t k = 0; k < b.heights.size(); k++ ) {
		const float x = static_cast<float>( k % VERTICES ) * CELL, y = static_cast<float>( k / VERTICES ) * CELL;
		// Low ground outside the lake's radius stays dry even when it lies below the water level.
		if ( b.heights[k] < s.lake.level && std::hypot( x - s.lake.x, y - s.lake.y ) < s.lake.radius ) {
			b.vertexWater[k] = 1;
		}
	}
	b.cellWater = WaterCells( b.vertexWater );
	// Channel 0 per 4 x 4 cells: rock on the walls, dirt on the shore and in the passes, grass elsewhere.
	std::vector<uint8_t> layout( ( CELLS / 4 ) * ( CELLS / 4 ), 0 );
	for ( uint32_t ty = 0; ty < CELLS / 4; ty++ ) {
		for ( uint32_t tx = 0; tx < CELLS / 4; tx++ ) {
			float wall = 0.0f, low = 1e9f;
			// The bounds are inclusive because a block of 4 x 4 cells has 5 x 5 vertices;
			// neighbouring blocks share their border vertices.
			for ( uint32_t j = ty * 4; j <= ty * 4 + 4; j++ ) {
				for ( uint32_t i = tx * 4; i <= tx * 4 + 4; i++ ) {
					wall = std::max( wall, b.walls[i + j * VERTICES] );
					low = std::min( low, b.heights[i + j * VERTICES] );
				}
			}
			const float cx = ( static_cast<float>( tx ) * 4.0f + 2.0f ) * CELL, cy = ( static_cast<float>( ty ) * 4.0f + 2.0f ) * CELL;
			const bool	inPass = std::any_of( s.passes.begin(), s.passes.end(),
											  [&]( const Disc &p ) { return std::hypot( cx - p.x, cy - p.y ) < p.radius + 6.0f; } );
			// A wall of more than 2 units wins over shore and pass. With the water at 10, a block
			// whose lowest vertex is 10.5 counts as shore, one at 11 does not.
			layout[tx + ty * ( CELLS / 4 )] = wall > 2.0f ? 1 : ( low < s.lake.level + 0.8f || inPass ) ? 2 :
																										  0;
		}
	}
	BuildSampleTerrainForm( CELLS, s.name, b.heights, layout, b.vertexWater, b.terrain );
	// A first run with no blocked cells, since Claim needs the grids before the rocks have been
	// placed.
	if ( !BuildPathing( s, b, {} ) ) {
		error = "the pathing regions cannot be built";
		return false;
	}

	LevelForm &f = b.form;
	f.version = 124;
	f.headerVersion = 102;
	f.name = s.name;
	f.description = s.description;
	f.maxPlayers = SKIRMISH_LEVEL_PLAYERS;
	f.modeBits = 0xF; // game types 0 to 3 (the timed game too)
	f.terrain = TerrainBytes( b.terrain );
	f.names.push_back( "DEFAULT_CAMERA_BOUNDARY" );
	for ( const std::string &n : s.passNames ) {
		f.names.push_back( n );
	}
	for ( const SkirmishPoint &p : s.starts ) {
		f.names.push_back( p.name );
	}
	// The reader takes the name table only in ascending order, ignoring case.
	std::sort( f.names.begin(), f.names.end(), []( const std::string &a, const std::string &c ) {
		return std::lexicographical_compare( a.begin(), a.end(), c.begin(), c.end(),
											 []( unsigned char x, unsigned char y ) { return std::toupper( x ) < std::toupper( y ); } );
	} );
	// After the sort, names that differ only in case stand side by side, so comparing neighbours
	// finds every duplicate.
	for ( size_t i = 1; i < f.names.size(); i++ ) {
		const auto upper = []( std::string t ) {
			std::transform( t.begin(), t.end(), t.begin(), []( unsigned char c ) { return static_cast<char>( std::toupper( c ) ); } );
			return t;
		};
		if ( upper( f.names[i - 1] ) == upper( f.names[i] ) ) {
			error = "level.txt: the name " + f.names[i] + " is given twice";
			return false;
		}
	}
	// Gives a position in the sorted table, so it may be used only once the table is final. The
	// match respects case, unlike the sort. An absent name would give the table's size.
	const auto nameIndex = [&f]( const std::string &name ) {
		return static_cast<int32_t>( std::find( f.names.begin(), f.names.end(), name ) - f.names.begin() );
	};
	Ground ground( b.heights, b.walker, b.building );
	for ( const SkirmishPoint &p : s.starts ) {
		LevelMarkerForm m;
		m.kind = 1;
		m.nameIndex = nameIndex( p.name );
		m.position = LevelVec{ p.x, p.y, ground.At( p.x, p.y ), 1.0f };
		f.markers.push_back( m );
	}
	const float radius = 3.0f;
	for ( size_t i = 0; i < s.passes.size(); i++ ) {
		LevelMarkerForm m;
		m.kind = 4; // a script waypoint, item kind 0: the radius as a real value
		m.nameIndex = nameIndex( s.passNames[i] );
		m.position = LevelVec{ s.passes[i].x, s.passes[i].y, ground.At( s.passes[i].x, s.passes[i].y ), 1.0f };
		m.parameterCount = 1;
		// Copies the float's bytes as they are, with no numeric conversion.
		memcpy( &m.parameters[2], &radius, sizeof( radius ) );
		f.markers.push_back( m );
	}

	// Eight players in free-for-all, the sides alternating, then the creatures' slot.
	for ( int32_t i = 0; i < SKIRMISH_LEVEL_PLAYERS; i++ ) {
		LevelPlayerForm p;
		p.number = i;
		p.value = 1 + i % 2;
		p.colour = i + 1;
		// Player 0 is the one not played by the computer.
		p.computer = i == 0 ? 0 : 1;
		for ( int32_t k = 0; k < SKIRMISH_LEVEL_PLAYERS; k++ ) {
			// 2 marks the player itself, 1 everyone else.
			p.relations[k] = k == i ? 2 : 1;
		}
		f.players.push_back( p );
	}
	LevelPlayerForm nature;
	nature.number = NATURE_SLOT;
	f.players.push_back( nature );

	Placer put{ f, ground, Lcg(), 0, 0, 0 };
	// Each base as the sample's: hall, farm on the farm land, mine on its ore vein, barracks, tower, two workers,
	// and beside it two trees, two rocks, a berry bush and the vein.
	for ( int32_t player = 0; player < SKIRMISH_LEVEL_PLAYERS; player++ ) {
		const SkirmishPoint &start = s.starts[player];
		const struct {
			int32_t	 type;
			float	 dx, dy;
			uint32_t resource;
		} buildings[5] = { { BUILDING_HALL, 0.0f, 6.0f, 0 },
						   { BUILDING_FARM, 12.0f, -3.0f, 400 },
						   { BUILDING_MINE, -6.0f, 12.0f, 0 },
						   { BUILDING_BARRACKS, 0.0f, -10.0f, 0 },
						   { BUILDING_TOWER, -10.0f, -12.0f, 0 } };
		for ( const auto &bd : buildings ) {
			if ( bases ) {
				put.Building( bd.type, player, start.x + bd.dx, start.y + bd.dy, bd.resource );
			}
			// The ground is reserved even without bases, so the scattered trees and rocks come out
			// the same in both forms of the level.
			ground.Force( start.x + bd.dx, start.y + bd.dy, 4.0f );
		}
		for ( int w = 0; w < 2 && bases; w++ ) {
			put.Unit( 0, player, start.x + 3.0f * static_cast<float>( w + 1 ), start.y );
		}
		const struct {
			int32_t	 type;
			float	 dx, dy;
			uint32_t resource;
			int32_t	 variant;
		} around[6] = { { TYPE_TREE, -12.0f, 6.0f, 0, 1 }, { TYPE_TREE, -14.0f, -4.0f, 0, 2 }, { TYPE_ROCK, 10.0f, -12.0f, 0, 1 }, { TYPE_ROCK, 14.0f, 10.0f, 0, 1 }, { TYPE_BERRIES, 8.0f, 4.0f, 500, 1 }, { TYPE_ORE, -6.0f, 12.0f, 2000, 1 } };
		for ( const auto &a : around ) {
			// Object does not ask whether the place is free, which lets the ore vein share the
			// spot of the mine.
			put.Object( a.type, start.x + a.dx, start.y + a.dy, a.resource, a.variant );
			ground.Force( start.x + a.dx, start.y + a.dy, 1.5f );
		}
		// the first base has the sample's shrine beside it, the player's own
		if ( player == 0 ) {
			put.Object( SAMPLE_SHRINE_TYPE, start.x - 6.0f, start.y - 3.0f, 0, 1 );
			// Object has just made the nature slot the owner; this changes the record it appended,
			// so nothing may be added in between.
			put.form.placed.back().player = 0;
			ground.Force( start.x - 6.0f, start.y - 3.0f, 1.5f );
		}
	}
	for ( const Disc &d : s.ores ) {
		// The single deposits reserve their cells before the forests and rocks are scattered,
		// which keeps trees off them.
		ground.Force( d.x, d.y, 2.0f );
		put.Object( TYPE_ORE, d.x, d.y, static_cast<uint32_t>( d.value ), 1 );
	}
	for ( const Disc &d : s.berries ) {
		ground.Force( d.x, d.y, 1.5f );
		put.Object( TYPE_BERRIES, d.x, d.y, static_cast<uint32_t>( d.value ), 1 );
	}
	for ( const Disc &d : s.forests ) {
		// The value is cut to a whole count. A forest that runs out of room keeps what it got and
		// is no error.
		put.Scatter( d, static_cast<uint32_t>( d.value ), TYPE_TREE, 1.5f, s );
	}
	for ( const Disc &d : s.rocks ) {
		put.Scatter( d, static_cast<uint32_t>( d.value ), TYPE_ROCK, 1.5f, s );
	}
	// a flag pole with its banner beside each start, after the other objects so that their records keep their places
	for ( const SkirmishPoint &start : s.starts ) {
		const float x = start.x + SAMPLE_FLAG_POLE_DX, y = start.y + SAMPLE_FLAG_POLE_DY;
		// A start whose spot is taken or not walkable gets no pole.
		if ( ground.Claim( x, y, 0.5f, false ) ) {
			put.Object( SAMPLE_FLAG_POLE_TYPE, x, y, 0, 1 );
		}
	}

	if ( stress != nullptr ) {
		// A farm's food field is a map object the game creates with the farm: it takes one of the pool's places.
		const uint32_t fields = static_cast<uint32_t>( std::count_if( f.placed.begin(), f.placed.end(), []( const LevelPlacedForm &o ) {
			return o.kind == 1 && o.type == BUILDING_FARM && o.resource > 0;
		} ) );
		// Subtracts the fields without wrapping below zero: 1000 objects and 8 farms leave 992,
		// while 5 and 8 leave 0.
		const uint32_t mapObjects = stress->mapObjects - std::min( stress->mapObjects, fields );
		// The fill can add records but not remove them, so targets below what is already placed
		// cannot be met.
		if ( mapObjects < put.objects || stress->units < put.units || stress->buildings < put.buildings ) {
			error = "the stress counts are below the level's own records";
			return false;
		}
		// Buildings and then units on rings round each start, nearest first, the players taking turns.
		const auto fill = [&]( uint32_t wanted, uint32_t &have, float spacing, float radius, bool isBuilding ) {
			std::vector<std::vector<std::pair<float, float>>> spots( SKIRMISH_LEVEL_PLAYERS );
			for ( int32_t p = 0; p < SKIRMISH_LEVEL_PLAYERS; p++ ) {
				const SkirmishPoint &start = s.starts[p];
				for ( float r = 18.0f; r < 160.0f; r += spacing ) {
					// As many spots as fit round the ring at the given spacing: at r = 18 and
					// spacing 14, 6.28 * 18 / 14 is about 8.08, so 8.
					const int steps = static_cast<int>( 6.2831853f * r / spacing );
					for ( int k = 0; k < steps; k++ ) {
						const float a = 6.2831853f * static_cast<float>( k ) / static_cast<float>( steps );
						spots[p].push_back( { start.x + r * std::cos( a ), start.y + r * std::sin( a ) } );
					}
				}
			}
			std::vector<size_t> next( SKIRMISH_LEVEL_PLAYERS, 0 );
			// Each round gives every player at most one record. A round in which nobody finds a
			// place ends the loop, and the shortfall is reported after the fills.
			for ( bool progress = true; have < wanted && progress; ) {
				progress = false;
				for ( int32_t p = 0; p < SKIRMISH_LEVEL_PLAYERS && have < wanted; p++ ) {
					while ( next[p] < spots[p].size() ) {
						// The index moves on whether or not the spot is accepted, so no spot is
						// tried twice.
						const auto [x, y] = spots[p][next[p]++];
						if ( Placer::Clear( s, x, y ) && ground.Claim( x, y, radius, isBuilding ) ) {
							// have refers to the Placer's own counter, which Building and Unit
							// raise. Its value before the call picks the type, so types rotate in
							// threes over the shared count, not per player.
							const uint32_t n = have;
							if ( isBuilding ) {
								const int32_t types[3] = { BUILDING_HALL, BUILDING_BARRACKS, BUILDING_TOWER };
								put.Building( types[n % 3], p, x, y, 0 );
							} else {
								put.Unit( static_cast<int32_t>( n % 3 ), p, x, y );
							}
							progress = true;
							break;
						}
					}
				}
			}
		};
		// Buildings go first because they need larger clear discs and building ground; units fit
		// into the gaps left.
		fill( stress->buildings, put.buildings, 14.0f, BUILDING_RADIUS, true );
		fill( stress->units, put.units, 3.0f, UNIT_RADIUS, false );
		// Trees over the whole map up to the count.
		const Disc whole{ WORLD * 0.5f, WORLD * 0.5f, WORLD * 0.7f, 0.0f };
		while ( put.objects < mapObjects ) {
			// Works in batches of up to 200. A batch that places nothing means the map is as good
			// as full, and the check below then reports it.
			if ( put.Scatter( whole, std::min( 200u, mapObjects - put.objects ), TYPE_TREE, 1.5f, s ) == 0 ) {
				break;
			}
		}
		if ( put.objects < mapObjects || put.units < stress->units || put.buildings < stress->buildings ) {
			error = "no room for the stress counts";
			return false;
		}
	}

	// Rocks never move: the cells they stand on are blocked in both categories.
	std::vector<uint8_t>  blocked( CELLS * CELLS, 0 );
	std::vector<uint32_t> cells;
	for ( const LevelPlacedForm &o : f.placed ) {
		// The same radius the rocks were scattered with. This must follow all placement, or later
		// rocks would be missing from the pathing.
		if ( o.kind == 2 && o.type == TYPE_ROCK && Ground::Cells( o.position.x, o.position.y, 1.5f, cells ) ) {
			for ( uint32_t c : cells ) {
				blocked[c] = 1;
			}
		}
	}
	// Replaces the first run's categories in the form with ones that respect the rocks.
	if ( !BuildPathing( s, b, blocked ) ) {
		error = "the pathing regions cannot be built";
		return false;
	}

	f.waterFlag = 1;
	LevelWaterForm lake;
	lake.id = 1;
	lake.name = "Lake";
	lake.level = s.lake.level;
	lake.textureAnimation = SAMPLE_WATER_ANIMATION;
	std::vector<uint8_t> surface;
	if ( !BuildSampleLake( contentFolder, b.terrain, lake.level, surface, error, 1, LAKE_GRID_CELLS ) ) {
		return false;
	}
	lake.surface = surface;
	f.water.push_back( lake );

	f.cameraGrid = SampleCameraGrid( b.terrain, VERTICES );
	SetSampleTimeOfDay( f );
	f.lightsPresent = true;
	LevelLightForm light;
	light.position = LevelVec{ s.lake.x, s.lake.y, 10.0f, 1.0f };
	light.keys.resize( 1 );
	f.lights.push_back( light );
	f.grass[1] = 2;
	f.grassLast = 1;
	LevelBoundaryForm boundary;
	boundary.nameIndex = nameIndex( "DEFAULT_CAMERA_BOUNDARY" );
	// All margins of the camera boundary are set to the same 8 units.
	for ( float &m : boundary.margins ) {
		m = 8.0f;
	}
	boundary.picture = f.picture;
	f.boundaries.push_back( boundary );
	ApplyLevelPreview( f, b.terrain );

	// Last of all, since the bytes are made from the form as it stands at this point.
	bytes = LevelBytes( f );
	return true;
}

bool WriteBytes( const std::string &path, const std::vector<uint8_t> &bytes, std::string &error ) {
	// An existing file is emptied at once, so a failed write does not leave the old content.
	std::ofstream out( path, std::ios::binary | std::ios::trunc );
	out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	// One check covers both steps: a failed open sets the stream's error state, and the write then
	// does nothing.
	if ( !out ) {
		error = "cannot write " + path;
		return false;
	}
	return true;
}

} // namespace

/*
============
ReadSkirmishLayout
============
*/
bool ReadSkirmishLayout( const std::string &contentFolder, SkirmishLayout &layout, std::string &error ) {
	Source s;
	if ( !ReadSource( contentFolder, s, error ) ) {
		return false;
	}
	// Reset only after the source has been read, so on failure the caller's layout is unchanged.
	layout = SkirmishLayout();
	layout.starts = s.starts;
	for ( size_t i = 0; i < s.passes.size(); i++ ) {
		layout.passes.push_back( SkirmishPoint{ s.passNames[i], s.passes[i].x, s.passes[i].y } );
	}
	for ( const Cliff &c : s.cliffs ) {
		layout.cliffs.push_back( SkirmishLayout::Cliff{ c.x1, c.y1, c.x2, c.y2 } );
	}
	layout.lakeX = s.lake.x;
	layout.lakeY = s.lake.y;
	layout.lakeRadius = s.lake.radius;
	layout.waterLevel = s.lake.level;
	return true;
}

/*
============
BuildSkirmishLevelBytes
============
*/
bool BuildSkirmishLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error ) {
	// No stress counts, and the bases included.
	return BuildLevel( contentFolder, nullptr, true, bytes, error );
}

/*
============
BuildStressLevelBytes
============
*/
bool BuildStressLevelBytes( const std::string &contentFolder, const StressLevelCounts &counts, std::vector<uint8_t> &bytes,
							std::string &error ) {
	return BuildLevel( contentFolder, &counts, true, bytes, error );
}

/*
============
BuildOpenSkirmishLevelBytes
============
*/
bool BuildOpenSkirmishLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error ) {
	// Without bases the starts keep their markers, trees, rocks and deposits, and player 0 the
	// shrine.
	return BuildLevel( contentFolder, nullptr, false, bytes, error );
}

/*
============
BuildSkirmishLevel
============
*/
bool BuildSkirmishLevel( const std::string &dir, const std::string &contentFolder, std::string &error ) {
	std::vector<uint8_t> bytes;
	// The && means the file is opened only after a successful build, so a bad source leaves an
	// existing level untouched.
	return BuildSkirmishLevelBytes( contentFolder, bytes, error ) && WriteBytes( dir + "/" + SKIRMISH_LEVEL_NAME, bytes, error );
}

/*
============
BuildStressLevel
============
*/
bool BuildStressLevel( const std::string &dir, const std::string &contentFolder, const StressLevelCounts &counts,
					   std::string &error ) {
	std::vector<uint8_t> bytes;
	// As above, a fill that finds no room returns before the file is opened.
	return BuildStressLevelBytes( contentFolder, counts, bytes, error ) && WriteBytes( dir + "/" + STRESS_LEVEL_NAME, bytes, error );
}
