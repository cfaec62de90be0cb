// Level files: read from memory with the terrain pool ready (an unlisted terrain version is refused
// instead of ending the process; without the pathing and water readers a regions block or a water
// surface fails the load), then queried and unloaded.

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "script/LevelScriptData.h"
#include "script/ScriptManager.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_TerrainList.h"
#include "world/Level.h"

namespace {

void IgnoreFatal( const char16_t *, const char16_t *, const char16_t *, int ) {}

const Level *s_Level = nullptr;

const Q_String &NameOf( int32_t index ) {
	return s_Level->GetName( index );
}

// The scripts' sorting of the level's records and their name tables.
void LoadScriptTables( Level &level ) {
	s_Level = &level;
	LevelScriptData data;
	data.FillFrom( level.GetMarkers().data(), static_cast<uint32_t>( level.GetMarkers().size() ), NameOf );
	g_ScriptManager.Init();
	g_ScriptManager.LoadCameraWaypoints( level );
	g_ScriptManager.LoadCameraPaths( level );
	g_ScriptManager.LoadCameraBoundaries( level );
	Q_String name;
	name.AssignNarrow( "one" );
	Q_Vector first, second;
	g_ScriptManager.GetCameraWaypoint( name, first, second );
	uint32_t sum = data.GetSpawnerCount() + data.GetWaypointCount() + data.GetStartPositionCount() + g_ScriptManager.GetActiveCameraBoundary() +
				   ( g_ScriptManager.FindCameraPath( name ) != nullptr ? 1u : 0u ) +
				   static_cast<uint32_t>( g_ScriptManager.GetCameraBoundaryID( name ) );
	FuzzTouch( &sum, sizeof( sum ) );
	g_ScriptManager.Kill();
	s_Level = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_Terrain::SetFatalHandler( &IgnoreFatal );
	g_TerrainList.Init( nullptr );
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Level level;
	if ( level.LoadFromFile( file ) ) {
		float sum = 0.0f;
		for ( int i = -1; i <= 5; i++ ) {
			const float x = static_cast<float>( i ) * 7.0f;
			sum += level.GetWaterDepth( x, 9.0f - x );
			sum += static_cast<float>( level.GetWaterIdAt( x, x ) );
		}
		for ( int32_t n = -1; n < 4; n++ ) {
			sum += static_cast<float>( level.GetName( n ).GetLength() );
		}
		level.SelectCameraBoundary( 0 );
		FuzzTouch( &sum, sizeof( sum ) );
		LoadScriptTables( level );
	}
	file.Close();
	level.Unload();
	g_TerrainList.Clear();
	return 0;
}
