#ifndef WORLD_LEVEL_H
#define WORLD_LEVEL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Q_BitArray.h"
#include "base/Q_ByteReader.h"
#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_QuaternionSpline.h"
#include "base/Q_String.h"
#include "base/Q_StringTable.h"
#include "base/Q_Vector.h"
#include "base/Q_VectorSpline.h"
#include "effects/engine/Q_UVAnimator.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/TimeOfDay.h"

class Q_File;
class Q_Terrain;
class Q_Water;

/*
===============================================================================

	Level records

	The records a level file places, kept by the level until FreeData. Names
	are indexes into the level's name table.

===============================================================================
*/

struct LevelPlayerFileRecord {
	Q_Vector vector;
	int32_t	 number;
	int32_t	 value;
	int32_t	 colourIndex;
	int32_t	 computer;
	int32_t	 relations[10];
	uint8_t	 reserved[8];
};

struct LevelPlacedRecord {
	int32_t				 nameIndex = 0;
	int32_t				 kind = 0;
	int32_t				 type = 0;
	int32_t				 modelVariant = 0;
	Q_Vector			 position;
	Q_Vector			 scale;
	float				 rotation[3] = { 0.0f, 0.0f, 0.0f };
	int32_t				 player = 0;
	int32_t				 fireValue = 0;
	uint32_t			 healthPercent = 0;
	uint32_t			 colour = 0;
	uint8_t				 flagA = 1;
	int32_t				 valueA = 0;
	std::vector<int32_t> pairFirst;
	std::vector<int32_t> pairSecond;
	int32_t				 valueB = 0;
	uint32_t			 resource = 0;
	uint8_t				 flagB = 0;
	uint8_t				 flagC = 0;
};

struct LevelEffectRecord {
	int32_t	 valueA = 0;
	int32_t	 nameIndex = 0;
	Q_Vector position;
	Q_Vector size;
	float	 rotation[3] = { 0.0f, 0.0f, 0.0f };
	int32_t	 dayType = 0;
	int32_t	 nightType = 0;
	uint32_t colour = 0;
	int32_t	 valueB = 0;
	int32_t	 valueC = 0;
	uint8_t	 flag = 0;
};

struct LevelSoundRecord {
	int32_t value = 0;
	int32_t positionCount = 0;
	int32_t daySound = 0;
	int32_t nightSound = 0;
	float	volume = 0.0f;
	int32_t parameter1 = 0;
	int32_t parameter2 = 0;
	float	heightOffset = 0.0f;
};

struct LevelMarker {
	int32_t	 kind;
	int32_t	 nameIndex;
	uint8_t	 reserved[8];
	Q_Vector position;
	int32_t	 parameterCount;
	struct {
		int32_t key;
		int32_t value1;
		int32_t value2;
	} parameters[5];
};

struct LevelCameraWaypoint {
	int32_t	 nameIndex;
	uint8_t	 reserved[12];
	Q_Vector first;
	Q_Vector second;
};

struct LevelCameraPathEvent {
	int32_t	 value = 0;
	Q_Vector values[3];
	int32_t	 ints[4] = { 0, 0, 0, 0 };
};

struct LevelCameraPath {
	int32_t							  nameIndex = 0;
	uint8_t							  flagA = 0;
	uint8_t							  flagB = 0;
	int32_t							  valueA = 0;
	int32_t							  valueB = 0;
	Q_VectorSpline					  first;
	Q_QuaternionSpline				  keys;
	Q_VectorSpline					  second;
	std::vector<LevelCameraPathEvent> events;
};

struct LevelCameraBoundary {
	int32_t				  nameIndex = 0;
	float				  margins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	std::vector<uint16_t> picture;
};

struct LevelLightRecord {
	int32_t					   value = 0;
	Q_Vector				   position;
	float					   heightOffset = 0.0f;
	std::vector<LevelLightKey> keys;
};

struct LevelDecalRecord {
	int32_t	 valueA = 0;
	int32_t	 type = 0;
	Q_Vector position;
	Q_Vector direction;
	int32_t	 valueB = 0;
	int32_t	 valueC = 0;
	float	 rotation = 0.0f;
	uint32_t colour = 0;
	float	 opacity = 0.0f;
	uint8_t	 byteA = 0;
	uint8_t	 byteB = 0;
	uint8_t	 byteC = 0;
};

// The nine grass settings as their 4-byte words (ints and floats), the last one a byte.
struct LevelGrassSettings {
	uint32_t words[8];
	uint8_t	 last;
	void	 SetDefaults();
};

struct LevelWaterBody {
	int32_t			   id = 0;
	Q_String		   name;
	float			   level = 0.0f;
	void			  *surface = nullptr; // the water surface, owned through the water services
	int32_t			   textureAnimation = -1;
	int32_t			   uvAnimation = -1;
	// Runtime links of a body (records hold none): the cached animations, their players and the bump texture.
	HQTEXTUREANIMATION textureAnimationHandle = nullptr;
	Q_TextureAnimator  textureAnimator;
	HQUVANIMATION	   uvAnimationHandle = nullptr;
	Q_UVAnimator	   uvAnimator;
	void			  *bumpTexture = nullptr;
	uint32_t		   colour1 = 0;
	int32_t			   valueC = 0;
	float			   opacity = 0.5f;
	int32_t			   valueE = 0;
	uint8_t			   ripples = 1;
	uint32_t		   colour2 = 0;
	uint32_t		   colour3 = 0;
	uint32_t		   valueF = 0;
	uint32_t		   valueG = 0;
	uint32_t		   colour4 = 0;
	uint32_t		   colour5 = 0;
	uint32_t		   valueH = 0;
	uint32_t		   valueI = 0;
	uint32_t		   valueJ = 0;
	uint32_t		   valueK = 0;
	uint32_t		   valueL = 0;
	int32_t			   mode = 0;
};

struct PathingCategory {
	bool					  inUse = false;
	int32_t					  valueA = 0;
	int32_t					  valueB = 0;
	Q_String				  name;
	int32_t					  index = -1;
	std::optional<BitGrid>	  grid;
	std::optional<Q_BitArray> first;
	std::optional<Q_BitArray> second;
	Regions					 *regions = nullptr;
	bool					  regionsFlag = false;
	int32_t					  regionsValue = -1;
};

// Where a level name comes from: the command line and menus, or a peer's message and a replay.
enum LevelNameSource {
	LEVEL_NAME_LOCAL,
	LEVEL_NAME_REMOTE
};

// What the water modes need of the device.
struct LevelWaterCaps {
	bool	 vertexShader11 = false;
	bool	 cubeTextures = false;
	bool	 renderTargets = false; // X8R8G8B8 render-target textures
	bool	 bumpTextures = false;	// X8L8V8U8 textures
	uint32_t simultaneousTextures = 0;
	uint32_t blendStages = 0;
};

// The asked water mode lowered one step at a time until the device can do it: mode 2 needs vertex shaders 1.1, cube
// textures, render targets, bump textures, more than 2 simultaneous textures and more than 7 blend stages; mode 1
// cube textures and render targets; mode 0 always holds.
int32_t	 LowerWaterMode( int32_t mode, const LevelWaterCaps &caps );
// Mode 1's stage-1 texture transform: the inverse of the view's rotation with y and z exchanged in every row.
Q_Matrix ReflectionTransform( const Q_Matrix &view );
// A body's opacity, clamped to 0 .. 0.99, as the texture factor's 32-bit fraction (its top byte the alpha).
uint32_t OpacityFactor( float opacity );
// The bump texels (U, V, luminance, 0 per 4-byte texel) of a height image whose height is the first byte of
// each 4-byte texel: du = left - right (left - height where the height lies below both), dv = above - below,
// luminance 127 below height 2, else 63; the rows and columns past the edges repeat the edge ones.
void	 BuildWaterBumpTexels( const uint8_t *height, int32_t heightPitch, uint32_t width, uint32_t rows, uint8_t *out,
							   int32_t outPitch );

/*
===============================================================================

	LevelServices

	What the level reaches in later folders: the regions reader of pathing,
	the water surfaces, the lights and the decals. A null entry: the level
	does without (a regions flag or a water surface in the file then fails
	the load; no light or decal is made).

===============================================================================
*/

struct LevelServices {
	bool ( *loadRegions )( Regions &regions, Q_ByteReader &reader );
	// Sets the material and texture sources of the taken terrain before its record is read.
	void ( *prepareTerrain )( Q_Terrain &terrain );
	// Takes a surface from the water list and reads it at the file's position; false fails the section.
	bool ( *readWaterSurface )( Q_File &file, void **surface );
	void ( *releaseWaterSurface )( void *surface );
	// A light of type 1 from its record and first key; null when none was made.
	void *( *createLight )( const LevelLightRecord &record );
	void ( *destroyLight )( void *light );
	bool ( *saveLight )( void *light, Q_File &file );
	// A null light reads one state and drops it.
	bool ( *loadLight )( void *light, Q_File &file );
	// A decal from its record; 0 when none was made.
	uint32_t ( *createDecal )( const LevelDecalRecord &record );
	void ( *releaseDecal )( uint32_t decal );
	// Device capabilities for the terrain detail: simultaneous textures, the temporary-register argument.
	uint32_t ( *getSimultaneousTextures )();
	bool ( *hasTempRegister )();
	// The water surface of a body's surface record; null: none.
	Q_Water *( *getWaterSurface )( void *surface );
	// Device capabilities for the water modes; null: none (mode 0).
	void ( *getWaterCaps )( LevelWaterCaps &caps );
	// The environment map's cube texture (edge length in pixels, X8R8G8B8 render target); null: none.
	void *( *createCubeTexture )( uint32_t edgeLength );
	void ( *releaseTexture )( void *texture );
	// Draws the environment (the sky dome, then the sky box, around the game camera's eye) into the current face.
	void ( *drawEnvironment )();
};

extern LevelServices g_LevelServices;

/*
===============================================================================

	Level

	The loaded level: header, terrain, name table, environment, pathing
	categories, water bodies and the records of placed things. Load reads a
	level file (versions 100 to 124, one section form per version from the
	version table) on top of FreeData; a short read or a count that cannot
	fit the bytes left fails the load. Unload frees everything the level
	created; it runs at game end and at shutdown and is safe when no level
	is loaded. Only the static data (terrain, pathing bits, water ids and
	levels, records, markers) feeds the simulation; nothing joins the hash.

===============================================================================
*/

class Level {
public:
	static constexpr int32_t  FIRST_VERSION = 100;
	static constexpr int32_t  LAST_VERSION = 124;
	static constexpr uint32_t PICTURE_PIXELS = 128 * 128;
	static constexpr int32_t  NUM_CATEGORIES = 2;

	Level();
	~Level();
	Level( const Level & ) = delete;
	Level &operator=( const Level & ) = delete;

	// Reads the level file; a remote name must be plain (see IsPlainLevelName).
	bool Load( const Q_String &name, LevelNameSource source = LEVEL_NAME_LOCAL );
	// Reads the level file from an open file (the version first).
	bool LoadFromFile( Q_File &file );
	bool LoadHeader( const Q_String &name, LevelNameSource source = LEVEL_NAME_LOCAL );
	bool LoadHeaderFromFile( Q_File &file );
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	void			   FreeData();
	void			   Unload();
	// The script records, freed once the scripts' tables hold what they name.
	void			   FreeMarkers() { std::vector<LevelMarker>().swap( markers ); }
	void			   FreeCameraWaypoints() { std::vector<LevelCameraWaypoint>().swap( waypoints ); }
	void			   FreeCameraPaths() { std::vector<LevelCameraPath>().swap( cameraPaths ); }
	bool			   IsLoaded() const { return loaded; }
	// Why the last Load or LoadFromFile failed, with the file it was about ("" after a success).
	const std::string &GetLoadFailure() const { return loadFailure; }

	// Pathing categories.
	void				   CreatePathingCategories();
	int32_t				   FindPathingCategory( const Q_String &name ) const;
	const PathingCategory *GetPathingCategory( int32_t index ) const;
	const BitGrid		  *GetPathingGrid( int32_t index ) const;
	const Regions		  *GetPathingRegions( int32_t index ) const;
	const Q_BitArray	  &GetCellBits() const { return cellBits; }
	void				   BuildCellBits();

	// Water.
	void				  BuildWaterBodies();
	const LevelWaterBody *FindWaterBody( int32_t id ) const;
	bool				  IsUnderWater( float x, float y ) const;
	uint32_t			  GetWaterIdAt( float x, float y ) const;
	float				  GetWaterDepth( float x, float y ) const;
	float				  GetWindFactor() const { return levelWind / 100.0f; }
	// The global level's water depth and wind factor as the water list's callbacks.
	static float		  GetWaterDepthCallback( float x, float y );
	static float		  GetWindFactorCallback();
	int32_t				  GetWaterValue() const { return waterValue; }
	uint32_t			  GetWaterBodyCount() const { return static_cast<uint32_t>( waterBodies.size() ); }
	const LevelWaterBody &GetWaterBody( uint32_t i ) const { return waterBodies[i]; }
	// The water drawing mode: 0 plain, 1 reflection of the environment cube, 2 bump-mapped reflection (lowered by
	// the device and, per body, to 1 without a UV animation).
	void				  SetWaterMode( int32_t mode );
	int32_t				  GetWaterMode() const { return waterMode; }
	bool				  IsEnvironmentMapWanted() const { return environmentWanted; }
	void				 *GetEnvironmentCube() const { return environmentCube; }
	void				  CreateEnvironmentMap();
	// The slot's texture released, then an X8L8V8U8 texture of the height texture's size filled by
	// BuildWaterBumpTexels (none on a device without bump textures or for a height texture that is not of
	// 32-bit texels).
	static void			  CreateWaterBumpTexture( void *heightTexture, void **slot );
	void				  FreeEnvironmentMap();
	// Before the scene: the six cube faces drawn from the origin (view and projection restored after).
	void				  UpdateEnvironmentMap();
	// Per frame: each surface's texture animation on channel 0 and, in mode 2, its UV animation over channel 1;
	// inside the scene: every surface by its body's mode.
	void				  UpdateWater( uint32_t now );
	void				  DrawWater();

	// Terrain drawing and the per-frame clouds.
	void	SetTerrainDetail( int32_t level );
	int32_t GetTerrainDetail() const { return terrainDetail; }
	void	SetCloudTexture( void *texture );
	void	UpdateCloudsAndWind( uint32_t now, float windSpeed, const Q_Vector &windDirection );
	float	GetCloudU() const { return cloudU; }
	float	GetCloudV() const { return cloudV; }
	void	SetCloudOffsets( float u, float v ) {
		   cloudU = u;
		   cloudV = v;
	}

	// Camera margins, clamped to 0 .. half the terrain's world width.
	void		 SetCameraMargin( int i, float value );
	const float *GetCameraMargins() const { return margins; }
	bool		 SelectCameraBoundary( uint32_t index );
	// Cells over the level's boundary picture and the four margins (clamped).
	void		 ApplyCameraBoundary( const uint16_t *cells, uint32_t count, const float bounds[4] );

	// Lights and decals from their records.
	void	 CreateLights();
	void	 DestroyLights();
	void	 CreateDecals();
	void	 DestroyDecals();
	uint32_t GetLightCount() const { return static_cast<uint32_t>( lights.size() ); }
	void	*GetLight( uint32_t i ) const { return lights[i]; }

	// The name table's string at an index; empty for an index outside it.
	const Q_String &GetName( int32_t index ) const;

	// Records and header.
	Q_Terrain								 *GetTerrain() const { return terrain; }
	// The stage of terrain material 0 whose texture offset the clouds move (1 or 3 by the terrain's detail).
	uint32_t								  GetCloudStage() const { return static_cast<uint32_t>( cloudStage ); }
	const Q_String							 &GetLevelName() const { return levelName; }
	const Q_String							 &GetDescription() const { return description; }
	const Q_String							 &GetFileName() const { return fileName; }
	int32_t									  GetNameTextId() const { return nameTextId; }
	int32_t									  GetMaxPlayers() const { return maxPlayers; }
	uint16_t								  GetModeBits() const { return modeBits; }
	uint16_t								  GetHeaderValue1() const { return headerValue1; }
	uint16_t								  GetHeaderValue2() const { return headerValue2; }
	uint8_t									  GetHeaderFlag() const { return headerFlag; }
	const uint16_t							 *GetPicture() const { return picture; }
	const std::vector<LevelPlayerFileRecord> &GetPlayerRecords() const { return players; }
	const std::vector<LevelPlacedRecord>	 &GetPlacedRecords() const { return placed; }
	const std::vector<LevelEffectRecord>	 &GetEffects() const { return effects; }
	const std::vector<LevelSoundRecord>		 &GetSounds() const { return sounds; }
	const std::vector<Q_Vector>				 &GetSoundPositions() const { return soundPositions; }
	const std::vector<LevelMarker>			 &GetMarkers() const { return markers; }
	const std::vector<LevelCameraWaypoint>	 &GetCameraWaypoints() const { return waypoints; }
	const std::vector<LevelCameraPath>		 &GetCameraPaths() const { return cameraPaths; }
	const std::vector<uint32_t>				 &GetCameraGrid() const { return cameraGrid; }
	const std::vector<LevelLightRecord>		 &GetLightRecords() const { return lightRecords; }
	const std::vector<LevelDecalRecord>		 &GetDecalRecords() const { return decalRecords; }
	// Handles of the decals made from the records.
	const std::vector<uint32_t>				 &GetDecals() const { return decals; }
	const std::vector<LevelCameraBoundary>	 &GetCameraBoundaries() const { return boundaries; }
	const std::vector<uint8_t>				 &GetSpareRecords() const { return spare; }
	const std::vector<int32_t>				 &GetPathingExtras() const { return pathingExtras; }
	const LevelGrassSettings				 &GetGrassSettings() const { return grass; }
	// The time of day record; its keys point into the level.
	LevelTimeOfDay							  GetTimeOfDay() const;
	const Q_StringTable						 &GetNameTable() const { return names; }
	const PathingTerrain					 &GetPathingTerrain() const { return pathingTerrain; }
	// The sections the last load read, in order.
	const std::vector<int32_t>				 &GetSectionOrder() const { return sectionOrder; }
	const Q_Color							 &GetFogColor() const { return fogColor; }
	float									  GetFogBlend() const { return fogBlend; }

	// Environment values.
	float			GetMinHumidity() const { return minHumidity; }
	float			GetMaxHumidity() const { return maxHumidity; }
	float			GetHumidity() const { return humidity; }
	float			GetMinWindSpeed() const { return minWindSpeed; }
	float			GetMaxWindSpeed() const { return maxWindSpeed; }
	float			GetWindSpeed() const { return windSpeed; }
	const Q_Vector &GetWindDirection() const { return windDirection; }
	float			GetWindVariance() const { return windVariance; }
	const Q_Vector &GetVectorF() const { return vectorF; }
	int32_t			GetRainRow() const { return rainRow; }
	int32_t			GetWindRow() const { return windRow; }
	bool			GetClouds() const { return clouds != 0; }
	const float	   *GetSecondMargins() const { return secondMargins; }
	uint8_t			GetEnvironmentByte() const { return environmentByte; }
	float			GetLevelWind() const { return levelWind; }

private:
	friend class LevelReader;

	void SetWeatherDefaults();

	bool							   loaded;
	std::string						   loadFailure;
	Q_String						   levelName;
	Q_String						   description;
	int32_t							   nameTextId;
	int32_t							   headerValueB;
	uint16_t						   headerValue1;
	uint16_t						   headerValue2;
	int32_t							   maxPlayers;
	uint8_t							   headerFlag;
	uint16_t						   modeBits;
	uint16_t						   picture[PICTURE_PIXELS];
	Q_Terrain						  *terrain;
	Q_TerrainList::Node				  *terrainNode;
	PathingTerrain					   pathingTerrain;
	Q_String						   fileName;
	Q_StringTable					   names;
	Q_String						   emptyName;
	Q_Color							   fogColor;
	float							   fogBlend;
	PathingCategory					   categories[NUM_CATEGORIES];
	bool							   categoriesMade;
	Q_BitArray						   cellBits;
	std::vector<int32_t>			   pathingExtras;
	std::vector<LevelWaterBody>		   waterRecords;
	std::vector<LevelWaterBody>		   waterBodies; // sorted by id
	int32_t							   waterMode;
	bool							   environmentWanted;
	void							  *environmentCube;
	int32_t							   waterValue;
	int32_t							   terrainDetail;
	int32_t							   cloudStage;
	float							   minHumidity;
	float							   maxHumidity;
	float							   humidity;
	void							  *cloudTexture;
	float							   cloudDrift;
	float							   environmentE;
	Q_Vector						   vectorF;
	float							   cloudU;
	float							   cloudV;
	int32_t							   rainRow;
	uint32_t						   lastCloudUpdate;
	uint32_t						   cloudInterval;
	uint8_t							   clouds;
	float							   minWindSpeed;
	float							   maxWindSpeed;
	float							   windSpeed;
	float							   levelWind;
	int32_t							   windRow;
	Q_Vector						   windDirection;
	Q_Vector						   secondWind;
	float							   windVariance;
	float							   margins[4];
	float							   secondMargins[4];
	uint8_t							   environmentByte;
	std::vector<uint8_t>			   terrainExtras;
	float							   todDawn;
	float							   todDusk;
	float							   todDayLength;
	float							   todStart;
	uint8_t							   todFlag;
	float							   todValue;
	Q_Color							   todAmbient;
	float							   todIntensity;
	std::vector<LevelLightKey>		   sunKeys;
	LevelGrassSettings				   grass;
	std::vector<LevelPlayerFileRecord> players;
	std::vector<LevelPlacedRecord>	   placed;
	std::vector<LevelEffectRecord>	   effects;
	std::vector<LevelSoundRecord>	   sounds;
	std::vector<Q_Vector>			   soundPositions;
	std::vector<LevelMarker>		   markers;
	std::vector<LevelCameraWaypoint>   waypoints;
	std::vector<LevelCameraPath>	   cameraPaths;
	std::vector<uint32_t>			   cameraGrid;
	std::vector<LevelLightRecord>	   lightRecords;
	std::vector<LevelDecalRecord>	   decalRecords;
	std::vector<LevelCameraBoundary>   boundaries;
	std::vector<uint8_t>			   spare;
	std::vector<void *>				   lights;
	std::vector<uint32_t>			   decals;
	std::vector<int32_t>			   sectionOrder;
};

// A name from a peer or a replay: no drive, no leading backslash, no ':' and no ".." component
// (an optional "Multiplayer\" first is allowed); empty is not plain.
bool IsPlainLevelName( const Q_String &name );

// The section forms of a version, by section (0: the section is absent); false outside 100..124.
enum LevelSection {
	LEVEL_HEADER_VERSION,
	LEVEL_HEADER,
	LEVEL_MARKERS_EARLY,
	LEVEL_ENVIRONMENT,
	LEVEL_NAMES,
	LEVEL_PLAYERS,
	LEVEL_PLACED,
	LEVEL_EFFECTS,
	LEVEL_SOUNDS,
	LEVEL_MARKERS_LATE,
	LEVEL_PATHING,
	LEVEL_WATER,
	LEVEL_WAYPOINTS,
	LEVEL_CAMERA_PATHS,
	LEVEL_CAMERA_GRID,
	LEVEL_TIME_OF_DAY,
	LEVEL_LIGHTS,
	LEVEL_GRASS,
	LEVEL_SPARE,
	LEVEL_DECALS,
	LEVEL_BOUNDARIES,
	NUM_LEVEL_SECTIONS
};
bool GetLevelSectionForms( int32_t version, int32_t forms[NUM_LEVEL_SECTIONS] );

extern Level g_Level;

// The level's terrain; null while no level holds one.
extern Q_Terrain *g_LevelTerrain;

#endif
