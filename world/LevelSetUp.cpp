#include "world/LevelSetUp.h"

#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_WaterList.h"
#include "terrain/Sky.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "world/CorruptionSetUp.h"
#include "world/FogOfWar.h"
#include "world/Level.h"

#include <string>
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/PlayerSetUp.h"
#include "world/SpatialIndexes.h"
#include "pathing/PathingLevel.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"

namespace {

const int32_t GAME_TYPE_PLAYBACK = 2;
const int32_t SESSION_CLIENT = 2;
const int32_t MARKER_START = 1;
const int32_t KIND_MAP_OBJECT = 2;

// Texture formats of the water modes.
const uint32_t FORMAT_X8R8G8B8 = 22;
const uint32_t FORMAT_X8L8V8U8 = 62;

// The weather's copy of the level's environment values.
void FillWeatherSettings( const Level &level ) {
	WeatherLevelSettings &s = g_LevelWeatherSettings;
	s.minHumidity = level.GetMinHumidity();
	s.maxHumidity = level.GetMaxHumidity();
	s.initialHumidity = level.GetHumidity();
	s.minWindSpeed = level.GetMinWindSpeed();
	s.maxWindSpeed = level.GetMaxWindSpeed();
	s.initialWindSpeed = level.GetWindSpeed();
	s.windDirection = level.GetWindDirection();
	s.directionVariance = level.GetWindVariance();
	s.rainRow = level.GetRainRow();
	s.windRow = level.GetWindRow();
	s.clouds = level.GetClouds();
	s.terrain = level.GetTerrain();
}

// The player records and the kind-1 markers for the player set-up.
void HandOnPlayers( const Level &level ) {
	std::vector<LevelPlayerRecord> records;
	for ( const LevelPlayerFileRecord &f : level.GetPlayerRecords() ) {
		LevelPlayerRecord r;
		r.slot = f.number;
		r.playerValue = f.value;
		r.colourIndex = f.colourIndex;
		r.computer = f.computer != 0;
		for ( int i = 0; i < 10; i++ ) {
			r.relations[i] = f.relations[i];
		}
		records.push_back( r );
	}
	g_PlayerManager.SetLevelPlayers( records.data(), static_cast<int32_t>( records.size() ) );
	std::vector<Q_Vector> starts;
	for ( const LevelMarker &m : level.GetMarkers() ) {
		if ( m.kind == MARKER_START ) {
			starts.push_back( m.position );
		}
	}
	g_PlayerManager.SetStartMarkers( starts.data(), static_cast<int32_t>( starts.size() ) );
}

} // namespace

// Why the last LoadGameLevel failed.
static std::string s_LevelFailure;

/*
================
LoadGameLevel

A level name that came from a peer or a replay must be a plain name.
================
*/
bool LoadGameLevel() {
	const bool remote = g_GameSetup.sessionMode == SESSION_CLIENT || g_GameOptions.gameType == GAME_TYPE_PLAYBACK ||
						!g_GameSetup.replayToPlay.IsEmpty();
	s_LevelFailure.clear();
	if ( !g_Level.Load( g_GameSetup.levelName, remote ? LEVEL_NAME_REMOTE : LEVEL_NAME_LOCAL ) ) {
		s_LevelFailure = g_Level.GetLoadFailure();
		return false;
	}
	Q_Terrain *terrain = g_Level.GetTerrain();
	if ( terrain == nullptr || !SetUpSpatialIndexes( terrain->GetWorldWidth(), terrain->GetWorldHeight() ) ) {
		s_LevelFailure = std::string( g_GameSetup.levelName.GetNarrow() ) +
						 ( terrain == nullptr ? ": the level has no terrain" : ": the level's terrain is of a size the world cannot index" );
		return false;
	}
	HandLevelPathingOn( g_Level );
	terrain->ApplyShading();
	terrain->ClearShadePending();
	FillWeatherSettings( g_Level );
	g_TimeOfDay.SetWorldSize( terrain->GetWorldWidth(), terrain->GetWorldHeight() );
	g_TimeOfDay.StartLevel( g_GameClock.GetGameTime(), g_Level.GetTimeOfDay() );
	g_FogOfWar.SetLevelFog( g_Level.GetFogColor(), g_Level.GetFogBlend() );
	SetUpLevelCorruption( terrain );
	g_Level.CreateLights();
	g_Level.CreateDecals();
	HandOnPlayers( g_Level );
	return true;
}

/*
================
HandLevelPathingOn
================
*/
void HandLevelPathingOn( const Level &level ) {
	for ( int32_t c = 0; c < Level::NUM_CATEGORIES; c++ ) {
		const PathingCategory *category = level.GetPathingCategory( c );
		PathingLevelCategory   data;
		data.enabled = category != nullptr && category->inUse;
		data.grid = data.enabled ? level.GetPathingGrid( c ) : nullptr;
		data.regions = data.enabled ? level.GetPathingRegions( c ) : nullptr;
		SetPathingLevelCategory( c, data );
	}
}

/*
================
UnloadGameLevel

Pathing forgets the level's data before the level frees it.
================
*/
void UnloadGameLevel() {
	ClearPathingLevel();
	g_Level.Unload();
}

/*
================
CreateLevelMapObjects
================
*/
unsigned int CreateLevelMapObjects() {
	unsigned int made = 0;
	for ( const LevelPlacedRecord &p : g_Level.GetPlacedRecords() ) {
		if ( p.kind != KIND_MAP_OBJECT ) {
			continue;
		}
		LevelObjectRecord r;
		r.type = p.type;
		r.player = p.player;
		r.modelVariant = p.modelVariant;
		r.position = p.position;
		r.anglesDegrees = Q_Vector( p.rotation[0], p.rotation[1], p.rotation[2], 0.0f );
		r.scale = p.scale;
		r.resource = p.resource;
		const Object *o = g_ObjectManager.CreatePlacedObject( r );
		if ( o == nullptr ) {
			continue;
		}
		made++;
		// a named object is known to the mission scripts by its name
		const Q_String &name = g_Level.GetName( p.nameIndex );
		if ( !name.IsEmpty() && g_ObjectServices.registerScriptName != nullptr ) {
			g_ObjectServices.registerScriptName( name, o->GetHandleWord() );
		}
	}
	return made;
}

/*
================
ReadLevelWaterSurface

The surface is the water list's node; a failed read gives the node back and leaves null.
================
*/
bool ReadLevelWaterSurface( Q_File &file, void **surface ) {
	*surface = nullptr;
	Q_WaterList::Node *node = g_WaterList.Take();
	if ( node == nullptr || node->data == nullptr ) {
		return false;
	}
	if ( !node->data->ReadFromFile( file ) ) {
		g_WaterList.Release( node );
		return false;
	}
	*surface = node;
	return true;
}

void ReleaseLevelWaterSurface( void *surface ) {
	g_WaterList.Release( static_cast<Q_WaterList::Node *>( surface ) );
}

/*
================
PrepareLevelTerrain

Pool materials and managed textures while the rasterizer runs; without it the terrain reads its
materials into scratch and binds no texture.
================
*/
void PrepareLevelTerrain( Q_Terrain &terrain ) {
	if ( Q_Rasterizer::IsInitialized() ) {
		Q_TerrainUseDeviceResources( terrain );
	} else {
		terrain.SetTextureSource( { nullptr, nullptr, nullptr } );
		terrain.SetMaterialReader( nullptr, nullptr, nullptr );
	}
}

/*
================
SetUpOverviewLight

The light of the overview until the time of day lights the world: the level's ambient colour at full
strength (the terrain materials take their ambient from the vertex colour).
================
*/
void SetUpOverviewLight() {
	if ( g_LevelTerrain == nullptr ) {
		return;
	}
	Q_Color previous;
	Q_Rasterizer::SetAmbientLightColor( g_Level.GetTimeOfDay().ambientColour, previous );
	Q_Rasterizer::SetAmbientScale( 1.0f );
}

/*
================
CreateLevelLight

A point light of the light manager at the record's position raised by its height offset, set up from
its first key (range, colour times intensity, attenuations) and switched on; null when the pool has
no light left.
================
*/
void *CreateLevelLight( const LevelLightRecord &record ) {
	const HQLIGHT handle = Q_LightManager::CreateLight( Q_Light::POINT );
	Q_Light		 *light = Q_LightManager::GetLight( handle );
	if ( light == nullptr ) {
		return nullptr;
	}
	Q_Vector position = record.position;
	position.z += record.heightOffset;
	light->SetPosition( position );
	if ( !record.keys.empty() ) {
		const LevelLightKey &key = record.keys[0];
		light->SetRange( key.range );
		const Q_Color &c = key.colour;
		light->diffuse = Q_ColorFloat( c.GetRedFloat() * key.intensity, c.GetGreenFloat() * key.intensity,
									   c.GetBlueFloat() * key.intensity, static_cast<float>( c.GetAlphaByte() ) / 255.0f );
		light->SetAttenuation0( key.attenuation[0] );
		light->SetAttenuation1( key.attenuation[1] );
		light->SetAttenuation2( key.attenuation[2] );
	}
	light->SetEnabled( true );
	Q_LightManager::ActivateLight( handle );
	return handle;
}

void DestroyLevelLight( void *light ) {
	Q_LightManager::DestroyLight( static_cast<HQLIGHT>( light ) );
}

bool SaveLevelLight( void *light, Q_File &file ) {
	const Q_Light *l = Q_LightManager::GetLight( static_cast<HQLIGHT>( light ) );
	return l != nullptr && l->Save( file );
}

// A saved light without its created one is read into a scratch light and dropped.
bool LoadLevelLight( void *light, Q_File &file ) {
	Q_Light *l = light != nullptr ? Q_LightManager::GetLight( static_cast<HQLIGHT>( light ) ) : nullptr;
	if ( l == nullptr ) {
		Q_Light scratch;
		return scratch.Load( file );
	}
	const bool active = l->active; // the manager's flag, not part of the record
	const bool read = l->Load( file );
	l->active = active;
	Q_LightManager::UpdateLight( static_cast<HQLIGHT>( light ) );
	return read;
}

/*
================
GetDeviceWaterCaps

What the water modes ask of the running device; nothing without one.
================
*/
static void GetDeviceWaterCaps( LevelWaterCaps &caps ) {
	caps = LevelWaterCaps();
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	caps.vertexShader11 = Q_Rasterizer::SupportsVertexShaderVersion( 1.1f );
	caps.cubeTextures = Q_Rasterizer::SupportsCubeMaps();
	caps.renderTargets = Q_Rasterizer::IsRenderTargetFormatSupported( FORMAT_X8R8G8B8 );
	caps.bumpTextures = Q_Rasterizer::IsTextureFormatSupported( FORMAT_X8L8V8U8 );
	caps.simultaneousTextures = Q_Rasterizer::GetMaxSimultaneousTextures();
	caps.blendStages = Q_Rasterizer::GetMaxTextureBlendStages();
}

/*
================
DrawLevelEnvironment

The sky dome at the game camera's eye (the script camera's when active), then the sky box.
================
*/
static void DrawLevelEnvironment() {
	Q_Vector eye( 0.0f, 0.0f, 0.0f );
	if ( g_AppServices.getCameraEye != nullptr ) {
		const bool script = g_AppServices.isScriptCameraActive != nullptr && g_AppServices.isScriptCameraActive();
		g_AppServices.getCameraEye( !script, eye );
	}
	g_SkyDome.SetPosition( eye );
	g_SkyDome.Draw( g_WeatherSystem );
	g_Sky.Draw();
}

void BindLevelSetUp() {
	// the overview light until the time of day binds its own
	g_AppServices.setUpTimeOfDayLight = SetUpOverviewLight;
	g_LevelServices.prepareTerrain = PrepareLevelTerrain;
	g_LevelServices.loadRegions = []( Regions &regions, Q_ByteReader &reader ) { return regions.Load( reader ); };
	g_LevelServices.createLight = CreateLevelLight;
	g_LevelServices.destroyLight = DestroyLevelLight;
	g_LevelServices.saveLight = SaveLevelLight;
	g_LevelServices.loadLight = LoadLevelLight;
	g_GameInitServices.loadLevel = LoadGameLevel;
	g_GameInitServices.getLevelFailure = [] { return s_LevelFailure.c_str(); };
	g_GameInitServices.countStartPositions = CountStartPositions;
	g_GameInitServices.freeLevelData = []( bool ) { g_Level.FreeData(); };
	g_WeatherServices.setCloudTexture = []( HQTEXTURE texture ) { g_Level.SetCloudTexture( texture ); };
	g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
	g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
	g_LevelServices.getWaterSurface = []( void *surface ) { return static_cast<Q_WaterList::Node *>( surface )->data; };
	g_LevelServices.getWaterCaps = GetDeviceWaterCaps;
	g_LevelServices.createCubeTexture = []( uint32_t edge ) -> void * {
		return Q_TextureManager::CreateCubeMap( edge, FORMAT_X8R8G8B8, true );
	};
	g_LevelServices.releaseTexture = []( void *texture ) { Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( texture ) ); };
	g_LevelServices.drawEnvironment = DrawLevelEnvironment;
}

void UnbindLevelSetUp() {
	g_AppServices.setUpTimeOfDayLight = nullptr;
	g_LevelServices.prepareTerrain = nullptr;
	g_LevelServices.loadRegions = nullptr;
	g_LevelServices.createLight = nullptr;
	g_LevelServices.destroyLight = nullptr;
	g_LevelServices.saveLight = nullptr;
	g_LevelServices.loadLight = nullptr;
	g_LevelServices.createDecal = nullptr;
	g_LevelServices.releaseDecal = nullptr;
	g_GameInitServices.loadLevel = nullptr;
	g_GameInitServices.getLevelFailure = nullptr;
	g_GameInitServices.countStartPositions = nullptr;
	g_GameInitServices.freeLevelData = nullptr;
	g_WeatherServices.setCloudTexture = nullptr;
	g_LevelServices.readWaterSurface = nullptr;
	g_LevelServices.releaseWaterSurface = nullptr;
	g_LevelServices.getWaterSurface = nullptr;
	g_LevelServices.getWaterCaps = nullptr;
	g_LevelServices.createCubeTexture = nullptr;
	g_LevelServices.releaseTexture = nullptr;
	g_LevelServices.drawEnvironment = nullptr;
}
