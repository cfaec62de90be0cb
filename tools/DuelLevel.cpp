#include "tools/DuelLevel.h"

#include <algorithm>
#include <iterator>

#include "tools/LevelPreview.h"
#include "tools/LevelWriter.h"
#include "tools/SampleLevel.h"
#include "tools/TerrainWriter.h"
#include "tools/TerrainWriterSample.h"

/*
============
BuildDuelLevelBytes

Every unit, building and owned object of the sample level goes, with the spawners and the resource objects; the
other map objects stay. Without a script the level's units are joined by each player's start: resources, a start
building at the nearest resource site and start units near the start marker. Without resource objects nobody gets
a start building, and the second start marker lies off the map, where no start unit finds ground; so player 1
holds only its worker.
============
*/
bool BuildDuelLevelBytes( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error ) {
	LevelForm	f;
	TerrainForm terrain;
	if ( !BuildSampleLevelForm( contentFolder, f, error ) || !BuildSampleTerrain( contentFolder + "/levels/Sample", terrain, error ) ) {
		return false;
	}
	// on the ground, as the level's map objects stand
	const auto ground = [&terrain]( float x, float y ) { return LevelVec{ x, y, SampleGroundHeight( terrain, x, y ), 1.0f }; };
	f.name = DUEL_LEVEL_TITLE;
	f.description = "Four swordsmen against a lone worker.";
	f.maxPlayers = 2;
	// Conquest and places of power; nobody holds a building, so under the stronghold type's rule (a standing
	// building or out) both players would be out at the first step
	f.modeBits = 0x5;
	f.placed.erase( std::remove_if( f.placed.begin(), f.placed.end(),
									[]( const LevelPlacedForm &p ) {
										return p.kind != 2 || p.player != 9 ||
											   std::find( std::begin( DUEL_RESOURCE_OBJECT_TYPES ), std::end( DUEL_RESOURCE_OBJECT_TYPES ),
														  p.type ) != std::end( DUEL_RESOURCE_OBJECT_TYPES );
									} ),
					f.placed.end() );
	f.markers.erase( std::remove_if( f.markers.begin(), f.markers.end(), []( const LevelMarkerForm &m ) { return m.kind == 2; } ),
					 f.markers.end() );
	for ( LevelMarkerForm &m : f.markers ) {
		if ( m.kind == 1 && m.position.x > DUEL_FIRST_START_X ) {
			m.position = LevelVec{ DUEL_SECOND_START_X, DUEL_SECOND_START_Y, 0.0f, 1.0f };
		}
	}
	for ( int32_t i = 0; i < DUEL_SWORDSMEN; i++ ) {
		LevelPlacedForm unit;
		unit.kind = 0;
		unit.type = DUEL_SWORDSMAN_TYPE;
		unit.player = 0;
		unit.position = ground( DUEL_SWORDSMEN_X + 2.0f * static_cast<float>( i % 2 ), DUEL_SWORDSMEN_Y + 2.0f * static_cast<float>( i / 2 ) );
		f.placed.push_back( unit );
	}
	LevelPlacedForm worker;
	worker.kind = 0;
	worker.type = DUEL_WORKER_TYPE;
	worker.player = 1;
	worker.position = ground( DUEL_WORKER_X, DUEL_WORKER_Y );
	f.placed.push_back( worker );
	ApplyLevelPreview( f, terrain ); // its own starts and objects
	bytes = LevelBytes( f );
	return true;
}
