#include "tools/SampleLevel.h"

#include <algorithm>
#include <cstring>

#include "tools/LevelPreview.h"
#include "tools/LevelWriter.h"
#include "tools/MathWriters.h"
#include "tools/PathingBuilder.h"
#include "tools/SampleAnimations.h"
#include "tools/SampleLake.h"
#include "tools/TerrainWriterSample.h"

namespace {

const uint32_t CELLS = 128;
const uint32_t VERTICES = CELLS + 1;
const float	   CELL = 2.0f;

// The terrain's height under a point, bilinear between the four vertices of its cell: level records hold
// world heights, so what stands on the ground is placed at it.
float GroundHeight( const TerrainForm &terrain, float x, float y ) {
	const float	   cx = std::clamp( x / CELL, 0.0f, static_cast<float>( CELLS ) - 0.001f );
	const float	   cy = std::clamp( y / CELL, 0.0f, static_cast<float>( CELLS ) - 0.001f );
	const uint32_t i = static_cast<uint32_t>( cx ), j = static_cast<uint32_t>( cy );
	const float	   fx = cx - static_cast<float>( i ), fy = cy - static_cast<float>( j );
	const auto	   h = [&terrain]( uint32_t c, uint32_t r ) { return terrain.vertices[c + r * VERTICES].height; };
	const float	   south = h( i, j ) + ( h( i + 1, j ) - h( i, j ) ) * fx;
	const float	   north = h( i, j + 1 ) + ( h( i + 1, j + 1 ) - h( i, j + 1 ) ) * fx;
	return south + ( north - south ) * fy;
}

} // namespace

float SampleGroundHeight( const TerrainForm &terrain, float x, float y ) { return GroundHeight( terrain, x, y ); }

/*
============
SetSampleTimeOfDay
============
*/
std::vector<uint32_t> SampleCameraGrid( const TerrainForm &terrain, uint32_t vertices ) {
	const uint32_t		  n = vertices / 2 + 1;
	std::vector<uint32_t> grid( static_cast<size_t>( n ) * n, 0 );
	for ( uint32_t r = 0; r < n; r++ ) {
		for ( uint32_t c = 0; c < n; c++ ) {
			const uint32_t x = std::min( c * 2, vertices - 1 ), y = std::min( r * 2, vertices - 1 );
			const float	   h = terrain.vertices[x + y * vertices].height;
			std::memcpy( &grid[c + r * n], &h, sizeof( h ) );
		}
	}
	return grid;
}

void SetSampleTimeOfDay( LevelForm &f ) {
	f.todAmbient = 0xFFFFFFD5u; // (1, 1, 0.835)
	f.todIntensity = 0.3f;
	f.dawn = 0.25f;
	f.dusk = 0.75f;
	f.start = 0.4f;
	for ( float t : { 0.0f, 0.5f, 0.75f } ) {
		LevelKeyForm key;
		key.time = t;
		f.sunKeys.push_back( key );
	}
}

/*
============
AddMissionCameraRecords

The sample mission's camera records: the "Overlook" waypoint above the first base looking at the gate, the
"Flyover" path from the first start over the gate toward the wave's ground, and the "GateView" boundary that
keeps the camera over the first player's quarter.
============
*/
static void AddMissionCameraRecords( LevelForm &f, int32_t overlook, int32_t flyover, int32_t gateView ) {
	f.waypointsPresent = true;
	LevelCameraWaypointForm w;
	w.nameIndex = overlook;
	w.first = LevelVec{ 40.0f, 24.0f, 30.0f, 1.0f };
	w.second = LevelVec{ SAMPLE_BASE_GATE_X, SAMPLE_BASE_GATE_Y, 0.0f, 1.0f };
	f.cameraWaypoints.push_back( w );

	Q_VectorSpline	   positions;
	Q_QuaternionSpline rotations;
	const Q_Vector	   keys[3] = { Q_Vector( 30.0f, 30.0f, 40.0f, 1.0f ), Q_Vector( SAMPLE_BASE_GATE_X, SAMPLE_BASE_GATE_Y - 20.0f, 30.0f, 1.0f ),
								   Q_Vector( SAMPLE_WAVE_SPAWN_X, SAMPLE_WAVE_SPAWN_Y - 10.0f, 25.0f, 1.0f ) };
	for ( const Q_Vector &k : keys ) {
		positions.AddKey( k );
		rotations.AddKey( Q_Quaternion() );
	}
	positions.PrepareTangents( false );
	rotations.PrepareTangents();
	ByteSink first, turns, timing;
	WriteVectorSpline( first, VectorSplineForm::FormOf( positions ) );
	WriteQuaternionSpline( turns, QuaternionSplineForm::FormOf( rotations ) );
	WriteVectorSpline( timing, VectorSplineForm() );
	f.pathsPresent = true;
	LevelCameraPathForm path;
	path.nameIndex = flyover;
	path.tangentMode = 1;
	path.duration = 6000;
	path.firstSpline = first.bytes;
	path.keys = turns.bytes;
	path.secondSpline = timing.bytes;
	f.paths.push_back( path );

	LevelBoundaryForm view;
	view.nameIndex = gateView;
	view.margins[0] = 24.0f;  // low x
	view.margins[1] = 128.0f; // high y
	view.margins[2] = 128.0f; // high x
	view.margins[3] = 24.0f;  // low y
	view.picture = f.picture;
	f.boundaries.push_back( view );
}

/*
============
BuildSampleLevel
============
*/
bool BuildSampleLevel( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error ) {
	LevelForm f;
	if ( !BuildSampleLevelForm( contentFolder, f, error ) ) {
		return false;
	}
	bytes = LevelBytes( f );
	return true;
}

/*
============
BuildSampleLevelForm
============
*/
bool BuildSampleLevelForm( const std::string &contentFolder, LevelForm &f, std::string &error ) {
	TerrainForm terrain;
	if ( !BuildSampleTerrain( contentFolder + "/levels/Sample", terrain, error ) ) {
		return false;
	}
	f = LevelForm();
	f.version = 124;
	f.headerVersion = 102;
	f.name = "Sample Valley";
	f.description = "Two players on either side of a lake.";
	f.maxPlayers = 2;
	f.terrain = TerrainBytes( terrain );
	// The reader takes the name table only in ascending order, ignoring case.
	f.names = { "BARRACKS_1", "BaseGate", "DEFAULT_CAMERA_BOUNDARY", "EGG_SAC_1", "Flyover", "GATE_1", "GateView", "HALL_1", "Overlook",
				"Pass", "PatrolA", "PatrolB", "RouteA", "RouteB", "START_1", "START_2", "VEIN_1", "WaveSpawn", "WEBBED_1" };
	const auto nameIndex = [&f]( const char *name ) {
		return static_cast<int32_t>( std::find( f.names.begin(), f.names.end(), name ) - f.names.begin() );
	};

	const LevelVec starts[2] = { { 40.0f, 40.0f, 0.0f, 1.0f }, { 216.0f, 216.0f, 0.0f, 1.0f } };
	for ( int i = 0; i < 2; i++ ) {
		LevelMarkerForm m;
		m.kind = 1;
		m.nameIndex = nameIndex( i == 0 ? "START_1" : "START_2" );
		m.position = starts[i];
		f.markers.push_back( m );
	}
	// Script waypoints (kind 4, radius 3; kind 1 would add start positions) on the lake's west and east banks
	// in line with the bridge, and in the passage between the lake's north shore and the map's north edge.
	const LevelVec	  routes[3] = { { 36.0f, SAMPLE_BRIDGE_Y, 0.0f, 1.0f }, { 126.0f, SAMPLE_BRIDGE_Y, 0.0f, 1.0f }, { 81.0f, 232.0f, 0.0f, 1.0f } };
	const char *const routeNames[3] = { "RouteA", "RouteB", "Pass" };
	const float		  radius = 3.0f;
	for ( int i = 0; i < 3; i++ ) {
		LevelMarkerForm m;
		m.kind = 4;
		m.nameIndex = nameIndex( routeNames[i] );
		m.position = routes[i];
		m.parameterCount = 1; // item kind 0: the radius as a real value
		memcpy( &m.parameters[2], &radius, sizeof( radius ) );
		f.markers.push_back( m );
	}
	// Level spawners (kind 2; maximum, ambient kind and radius as parameters 0, 1 and 2): spiders of ambient
	// kind 0 (they come back) in the south-east, wolves of kind 1 (they do not) west of the middle.
	const struct {
		LevelVec position;
		int32_t	 maximum;
		int32_t	 kind;
		float	 radius;
	} spawners[2] = { { { 200.0f, 64.0f, 0.0f, 1.0f }, 3, 0, 10.0f }, { { 64.0f, 120.0f, 0.0f, 1.0f }, 2, 1, 6.0f } };
	for ( const auto &sp : spawners ) {
		LevelMarkerForm m;
		m.kind = 2;
		m.position = sp.position;
		m.parameterCount = 3;
		m.parameters[1] = sp.maximum;
		m.parameters[4] = sp.kind;
		memcpy( &m.parameters[8], &sp.radius, sizeof( sp.radius ) );
		f.markers.push_back( m );
	}
	// Two patrol waypoints on the open ground either side of the stone wall east of the first start.
	const LevelVec	  patrol[2] = { { 50.0f, 46.0f, 0.0f, 1.0f }, { 72.0f, 46.0f, 0.0f, 1.0f } };
	const char *const patrolNames[2] = { "PatrolA", "PatrolB" };
	for ( int i = 0; i < 2; i++ ) {
		LevelMarkerForm m;
		m.kind = 4;
		m.nameIndex = nameIndex( patrolNames[i] );
		m.position = patrol[i];
		m.parameterCount = 1;
		memcpy( &m.parameters[2], &radius, sizeof( radius ) );
		f.markers.push_back( m );
	}
	// The sample mission's waypoints: "BaseGate" on the open ground before the first player's base, toward the
	// second start, and "WaveSpawn" about 50 further on, where its waves come from.
	const LevelVec	  mission[2] = { { SAMPLE_BASE_GATE_X, SAMPLE_BASE_GATE_Y, 0.0f, 1.0f }, { SAMPLE_WAVE_SPAWN_X, SAMPLE_WAVE_SPAWN_Y, 0.0f, 1.0f } };
	const char *const missionNames[2] = { "BaseGate", "WaveSpawn" };
	for ( int i = 0; i < 2; i++ ) {
		LevelMarkerForm m;
		m.kind = 4;
		m.nameIndex = nameIndex( missionNames[i] );
		m.position = mission[i];
		m.parameterCount = 1;
		memcpy( &m.parameters[2], &radius, sizeof( radius ) );
		f.markers.push_back( m );
	}
	LevelPlayerForm p0, p1, nature;
	p0.number = 0;
	p0.value = 1;
	p0.colour = 1;
	p1.number = 1;
	p1.value = 2;
	p1.colour = 2;
	p1.computer = 1;
	nature.number = 9;
	for ( int i = 0; i < 10; i++ ) {
		p0.relations[i] = p1.relations[i] = 2;
	}
	p0.relations[1] = 1;
	p1.relations[0] = 1;
	f.players = { p0, p1, nature };

	// trees, rocks, a berry bush and an ore vein near each start
	const struct {
		int32_t	 type;
		float	 dx, dy;
		uint32_t resource;
		int32_t	 variant; // the model of the type's set: the two trees one each
	} around[6] = { { 3, -12.0f, 6.0f, 0, 1 }, { 3, -14.0f, -4.0f, 0, 2 }, { 2, 10.0f, -12.0f, 0, 1 }, { 2, 14.0f, 10.0f, 0, 1 }, { 0, 8.0f, 4.0f, 500, 1 }, { 1, -6.0f, 12.0f, 2000, 1 } };
	for ( const LevelVec &s : starts ) {
		for ( const auto &a : around ) {
			LevelPlacedForm o;
			o.kind = 2;
			o.type = a.type;
			o.position = LevelVec{ s.x + a.dx, s.y + a.dy, GroundHeight( terrain, s.x + a.dx, s.y + a.dy ), 1.0f };
			o.resource = a.resource;
			o.modelVariant = a.variant;
			f.placed.push_back( o );
		}
	}
	// Near the first start: a free ore vein that a mine can be built on (south-west) and a standing stone that
	// keeps buildings 6 away (south-east).
	const struct {
		int32_t	 type;
		float	 dx, dy;
		uint32_t resource;
	} open[2] = { { 1, -18.0f, -16.0f, 2000 }, { SAMPLE_STANDING_STONE_TYPE, 20.0f, -20.0f, 0 } };
	for ( const auto &a : open ) {
		LevelPlacedForm o;
		o.kind = 2;
		o.type = a.type;
		const float x = starts[0].x + a.dx, y = starts[0].y + a.dy;
		o.position = LevelVec{ x, y, GroundHeight( terrain, x, y ), 1.0f };
		o.resource = a.resource;
		o.modelVariant = 1;
		if ( a.type == 1 ) {
			o.nameIndex = nameIndex( "VEIN_1" ); // the sample mission refills it
		}
		f.placed.push_back( o );
	}
	// the shrine of player 0 beside the first start
	{
		LevelPlacedForm o;
		o.kind = 2;
		o.type = SAMPLE_SHRINE_TYPE;
		o.player = 0;
		const float x = starts[0].x + SAMPLE_SHRINE_DX, y = starts[0].y + SAMPLE_SHRINE_DY;
		o.position = LevelVec{ x, y, GroundHeight( terrain, x, y ), 1.0f };
		o.modelVariant = 1;
		f.placed.push_back( o );
	}
	// the bridge across the middle of the lake, west bank to east bank
	LevelPlacedForm bridge;
	bridge.kind = 2;
	bridge.type = SAMPLE_BRIDGE_TYPE;
	bridge.modelVariant = 1; // the first model of its set
	bridge.position = LevelVec{ SAMPLE_BRIDGE_X, SAMPLE_BRIDGE_Y, SAMPLE_BRIDGE_Z, 1.0f };
	f.placed.push_back( bridge );
	// a base and two workers per player: the hall that takes deliveries, a farm whose food field the level
	// creates with the record's amount, the mine on the ore vein, the barracks (player 0's named for the
	// scripts) and a tower
	for ( int player = 0; player < 2; player++ ) {
		const struct {
			int32_t	 type;
			float	 dx, dy;
			uint32_t resource;
		} buildings[5] = { { 0, 0.0f, 6.0f, 0 }, { 2, 12.0f, -3.0f, 400 }, { 9, -6.0f, 12.0f, 0 }, { 6, 0.0f, -10.0f, 0 }, { 3, -10.0f, -12.0f, 0 } };
		for ( const auto &b : buildings ) {
			LevelPlacedForm base;
			base.kind = 1;
			base.type = b.type;
			base.player = player;
			base.position = LevelVec{ starts[player].x + b.dx, starts[player].y + b.dy,
									  GroundHeight( terrain, starts[player].x + b.dx, starts[player].y + b.dy ), 1.0f };
			base.resource = b.resource;
			if ( player == 0 && b.type == 6 ) {
				base.nameIndex = nameIndex( "BARRACKS_1" );
			}
			if ( player == 0 && b.type == 0 ) {
				base.nameIndex = nameIndex( "HALL_1" );
			}
			f.placed.push_back( base );
		}
		for ( int w = 0; w < 2; w++ ) {
			LevelPlacedForm worker;
			worker.kind = 0;
			worker.type = 0;
			worker.player = player;
			worker.position = LevelVec{ starts[player].x + 3.0f * static_cast<float>( w + 1 ), starts[player].y, 0.0f, 1.0f };
			f.placed.push_back( worker );
		}
	}

	// a stone wall east of the first start with an archer of player 0 behind it
	LevelPlacedForm wall;
	wall.kind = 2;
	wall.type = 7;
	wall.modelVariant = 1;
	wall.position = LevelVec{ starts[0].x + 20.0f, starts[0].y, GroundHeight( terrain, starts[0].x + 20.0f, starts[0].y ), 1.0f };
	f.placed.push_back( wall );
	LevelPlacedForm archer;
	archer.kind = 0;
	archer.type = 2;
	archer.player = 0;
	archer.position = LevelVec{ starts[0].x + 16.0f, starts[0].y, 0.0f, 1.0f };
	f.placed.push_back( archer );
	// two workers of player 1 beyond the wall, within the archer's sight: guards and pursuits start there
	for ( int w = 0; w < 2; w++ ) {
		LevelPlacedForm scout;
		scout.kind = 0;
		scout.type = 0;
		scout.player = 1;
		scout.position = LevelVec{ starts[0].x + 26.0f, starts[0].y + 3.0f * static_cast<float>( w ), 0.0f, 1.0f };
		f.placed.push_back( scout );
	}
	// The rest of each player's ten: the first side's two more workers, three more archers, its hero
	// (the champion, who heals) and the scout that raises warposts (type 50, named for the scripts that catch it in
	// a web); the second side's two drudges, a brute, a spear thrower, its hero (the warlord) and the battering ram.
	const struct {
		int32_t		type;
		int32_t		player;
		float		x, y;
		const char *name;
	} army[13] = { { 0, 0, 36.0f, 38.0f, nullptr }, { 0, 0, 44.0f, 36.0f, nullptr }, { 2, 0, 47.0f, 51.0f, nullptr }, { 2, 0, 50.0f, 48.0f, nullptr }, { 2, 0, 56.0f, 44.0f, nullptr }, { 3, 0, 45.0f, 33.0f, nullptr }, { 50, 0, 35.0f, 35.0f, "WEBBED_1" }, { 4, 1, 212.0f, 214.0f, nullptr }, { 4, 1, 208.0f, 216.0f, nullptr }, { 5, 1, 222.0f, 209.0f, nullptr }, { 6, 1, 212.0f, 211.0f, nullptr }, { 7, 1, 218.0f, 212.0f, nullptr }, { 11, 1, 220.0f, 198.0f, nullptr } };
	for ( const auto &a : army ) {
		LevelPlacedForm unit;
		unit.kind = 0;
		unit.type = a.type;
		unit.player = a.player;
		unit.position = LevelVec{ a.x, a.y, 0.0f, 1.0f };
		if ( a.name != nullptr ) {
			unit.nameIndex = nameIndex( a.name );
		}
		f.placed.push_back( unit );
	}
	// a wooden gate north of the second start, which the ram can batter down
	LevelPlacedForm gate;
	gate.kind = 2;
	gate.type = SAMPLE_GATE_TYPE;
	gate.modelVariant = 1;
	gate.nameIndex = nameIndex( "GATE_1" );
	gate.position = LevelVec{ 212.0f, 190.0f, GroundHeight( terrain, 212.0f, 190.0f ), 1.0f };
	f.placed.push_back( gate );
	// Three creatures of the creatures' slot: a forest spider between the starts, one south of the first start named
	// for the scripts that put it in an egg sac, and a wolf near the spider nest.
	const struct {
		int32_t		type;
		float		x, y;
		const char *name;
	} creatures[3] = { { 10, ( starts[0].x + starts[1].x ) * 0.5f + 40.0f, ( starts[0].y + starts[1].y ) * 0.5f, nullptr },
					   { 10, 24.0f, 58.0f, "EGG_SAC_1" },
					   { 9, 186.0f, 76.0f, nullptr } };
	for ( const auto &c : creatures ) {
		LevelPlacedForm creature;
		creature.kind = 0;
		creature.type = c.type;
		creature.player = 9;
		creature.position = LevelVec{ c.x, c.y, 0.0f, 1.0f };
		if ( c.name != nullptr ) {
			creature.nameIndex = nameIndex( c.name );
		}
		f.placed.push_back( creature );
	}
	// the flag pole with its banner beside the first start, last so that the other records keep their places
	LevelPlacedForm pole;
	pole.kind = 2;
	pole.type = SAMPLE_FLAG_POLE_TYPE;
	pole.modelVariant = 1;
	{
		const float x = starts[0].x + SAMPLE_FLAG_POLE_DX, y = starts[0].y + SAMPLE_FLAG_POLE_DY;
		pole.position = LevelVec{ x, y, GroundHeight( terrain, x, y ), 1.0f };
	}
	f.placed.push_back( pole );

	std::vector<bool> walkable( CELLS * CELLS, true );
	for ( uint32_t y = 0; y < CELLS; y++ ) {
		for ( uint32_t x = 0; x < CELLS; x++ ) {
			if ( ( terrain.vertices[x + y * VERTICES].wordB >> 16 ) != 0 ) {
				walkable[x + y * CELLS] = false;
			}
		}
	}
	// The regions over the same cells: a flat grid whose lake cells are water.
	HeightGridForm flat;
	flat.columns = flat.rows = CELLS;
	flat.cellSize = CELL;
	flat.heights.assign( VERTICES * VERTICES, 0.0f );
	for ( uint32_t i = 0; i < CELLS * CELLS; i++ ) {
		flat.water.push_back( walkable[i] ? 0 : 1 );
	}
	const char *const categoryNames[2] = { "PATHING_CATEGORY_WALKER", "PATHING_CATEGORY_BUILDING" };
	for ( int c = 0; c < 2; c++ ) {
		LevelCategoryForm category;
		category.index = c;
		category.name = categoryNames[c];
		category.valueA = c + 1;
		category.grid = walkable;
		category.gridWidth = category.gridHeight = CELLS;
		category.first = std::vector<bool>( CELLS * CELLS, false );
		category.second = std::vector<bool>( CELLS * CELLS, false );
		PathingCategoryData data;
		if ( !BuildPathingCategory( flat, PathingCategoryLimits(), {}, data ) ) {
			error = "the pathing regions cannot be built";
			return false;
		}
		ByteSink regions;
		WriteRegions( regions, data.regions );
		category.regions = true;
		category.regionBytes = regions.bytes;
		f.categories.push_back( category );
	}

	f.waterFlag = 1;
	LevelWaterForm lake;
	lake.id = 1;
	lake.name = "Lake";
	lake.level = 1.5f;
	lake.textureAnimation = SAMPLE_WATER_ANIMATION; // moving waves on the first texture channel
	std::vector<uint8_t> surface;
	if ( !BuildSampleLake( contentFolder, terrain, lake.level, surface, error ) ) {
		return false;
	}
	lake.surface = surface;
	f.water.push_back( lake );

	f.cameraGrid = SampleCameraGrid( terrain, VERTICES );
	SetSampleTimeOfDay( f );
	f.lightsPresent = true;
	LevelLightForm light;
	light.position = LevelVec{ 128.0f, 128.0f, 10.0f, 1.0f };
	light.keys.resize( 1 );
	f.lights.push_back( light );
	// A warm glow over the placed torch by the first start.
	LevelLightForm glow;
	glow.position = LevelVec{ 30.0f, 40.0f, GroundHeight( terrain, 30.0f, 40.0f ), 1.0f };
	glow.heightOffset = 3.0f;
	glow.keys.resize( 1 );
	glow.keys[0].colour = 0xFFFFA040u;
	glow.keys[0].range = 14.0f;
	glow.keys[0].attenuation[0] = 0.2f;
	glow.keys[0].attenuation[1] = 0.1f;
	f.lights.push_back( glow );
	f.grass[1] = 2; // subdivision (word 0 keeps the blade animation at its default)
	f.grassLast = 1;
	f.decalsPresent = true;
	LevelDecalForm decal;
	decal.type = 66; // the scorch
	decal.position = LevelVec{ 48.0f, 40.0f, 0.0f, 1.0f };
	decal.direction = LevelVec{ 1.0f, 1.0f, 1.0f, 0.0f }; // its scale
	f.decals.push_back( decal );
	LevelBoundaryForm boundary;
	boundary.nameIndex = nameIndex( "DEFAULT_CAMERA_BOUNDARY" );
	for ( float &m : boundary.margins ) {
		m = 8.0f;
	}
	boundary.picture = f.picture;
	f.boundaries.push_back( boundary );
	AddMissionCameraRecords( f, nameIndex( "Overlook" ), nameIndex( "Flyover" ), nameIndex( "GateView" ) );
	// Two ambient sources, each along its own points raised by its own height: a river of three points
	// (sound definitions 2 by day, 4 by night) and a forest edge of two by the first start's trees (5, 4).
	const struct {
		int32_t	 key;
		LevelVec points[3];
		int32_t	 count;
		int32_t	 day, night;
		float	 minimum, maximum, height;
	} ambience[2] = { { 1, { { 60.0f, 100.0f }, { 80.0f, 120.0f }, { 100.0f, 128.0f } }, 3, 2, 4, 15.0f, 45.0f, 1.0f },
					  { 2, { { 26.0f, 48.0f }, { 24.0f, 34.0f } }, 2, 5, 4, 10.0f, 30.0f, 2.5f } };
	// A placed torch by the first start: the fire by day, the fire with its light by night (effect types 1, 8).
	LevelEffectForm torch;
	torch.position = LevelVec{ 30.0f, 40.0f, GroundHeight( terrain, 30.0f, 40.0f ) + 0.5f, 1.0f };
	torch.dayType = 1;
	torch.nightType = 8;
	f.effects.push_back( torch );
	for ( const auto &a : ambience ) {
		LevelSoundForm sound;
		sound.value = a.key;
		sound.positionCount = a.count;
		sound.daySound = a.day;
		sound.nightSound = a.night;
		sound.minDistance = a.minimum;
		sound.maxDistance = a.maximum;
		sound.heightOffset = a.height;
		f.sounds.push_back( sound );
		for ( int32_t i = 0; i < a.count; i++ ) {
			f.soundPoints.push_back( LevelVec{ a.points[i].x, a.points[i].y, GroundHeight( terrain, a.points[i].x, a.points[i].y ), 1.0f } );
		}
	}
	ApplyLevelPreview( f, terrain );
	return true;
}
