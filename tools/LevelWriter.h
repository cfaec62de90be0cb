#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

    The level file writer: every version (100 to 124) with the section forms
    its version uses, written field by field from a plain form. Nested
    records (terrain, water surfaces, regions, splines) are written as the
    bytes given, so fixtures can nest the terrain writer's output or bad
    bytes on purpose. Counts are the vectors' sizes unless overridden.

===============================================================================
*/

struct LevelVec {
	float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct LevelPlayerForm {
	int32_t number = 0;
	int32_t value = 0;
	int32_t colour = 0;
	int32_t computer = 0;
	int32_t relations[10] = { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 };
};

struct LevelPlacedForm {
	int32_t				 nameIndex = -1;
	int32_t				 kind = 2;
	int32_t				 type = 0;
	int32_t				 modelVariant = 0;
	LevelVec			 position;
	LevelVec			 scale{ 1.0f, 1.0f, 1.0f, 1.0f };
	float				 rotation[3] = { 0.0f, 0.0f, 0.0f };
	int32_t				 player = 9;
	int32_t				 fireValue = 0;
	uint32_t			 healthPercent = 100;
	uint32_t			 colour = 0xFFFFFFFFu;
	uint8_t				 flagA = 1;
	int32_t				 valueA = 0;
	std::vector<int32_t> pairs; // first, second, first, second ...
	int32_t				 valueB = 0;
	uint32_t			 resource = 0;
	uint8_t				 flagB = 0;
	uint8_t				 flagC = 0;
};

struct LevelEffectForm {
	int32_t	 valueA = 0;
	int32_t	 nameIndex = -1;
	LevelVec position;
	LevelVec size{ 1.0f, 0.0f, 0.0f, 0.0f };
	int32_t	 dayType = 0;
	int32_t	 nightType = 0;
	uint8_t	 flag = 0;
};

struct LevelSoundForm {
	int32_t value = 0;
	int32_t positionCount = 1;
	int32_t daySound = 0;
	int32_t nightSound = 0;
	float	volume = -1.0f;
	float	minDistance = 0.0f; // written as the bits of floats
	float	maxDistance = 0.0f;
	float	heightOffset = 0.0f;
};

struct LevelMarkerForm {
	int32_t	 kind = 1;
	int32_t	 nameIndex = -1;
	LevelVec position;
	int32_t	 parameterCount = 0;
	int32_t	 parameters[15] = {};
};

struct LevelKeyForm {
	float	 time = 0.0f;
	uint32_t colour = 0xFFFFFFFFu;
	float	 range = 8.0f;
	float	 intensity = 1.0f;
	uint8_t	 keyFlag = 1;
	float	 attenuation[3] = { 0.0f, 1.0f, 0.0f };
	uint8_t	 lightFlag = 0;
};

struct LevelLightForm {
	LevelVec				  position;
	int32_t					  value = 0;
	float					  heightOffset = 0.0f;
	std::vector<LevelKeyForm> keys;
};

struct LevelDecalForm {
	int32_t	 type = 0;
	LevelVec position;
	LevelVec direction{ 1.0f, 0.0f, 0.0f, 0.0f };
	float	 rotation = 0.0f;
	uint32_t colour = 0xFFFFFFFFu;
	float	 opacity = 1.0f;
	uint8_t	 byteA = 0, byteB = 0, byteC = 0;
};

struct LevelCategoryForm {
	uint8_t							 inUse = 1;
	int32_t							 index = 0;
	std::string						 name;
	int32_t							 valueA = 0;
	int32_t							 valueB = 0;
	// bit grid: width, height, bits (written when present)
	std::optional<std::vector<bool>> grid;
	uint32_t						 gridWidth = 0;
	uint32_t						 gridHeight = 0;
	std::optional<std::vector<bool>> first;
	std::optional<std::vector<bool>> second; // written in the G116 form only
	bool							 regions = false;
	int32_t							 regionsValue = 0;
	std::vector<uint8_t>			 regionBytes;
};

struct LevelWaterForm {
	int32_t								id = 1;
	std::string							name;
	float								level = 0.0f;
	int32_t								textureAnimation = -1;
	int32_t								uvAnimation = -1;
	uint32_t							colour1 = 0xFFFFFFFFu;
	float								opacity = 0.5f;
	uint8_t								ripples = 1;
	std::optional<std::vector<uint8_t>> surface; // the water record's bytes
};

struct LevelCameraWaypointForm {
	int32_t	 nameIndex = -1;
	LevelVec first;
	LevelVec second;
};

struct LevelCameraPathForm {
	int32_t				 nameIndex = -1;
	int32_t				 tangentMode = 0;
	int32_t				 duration = 0; // ms
	std::vector<uint8_t> firstSpline;  // a vector spline record (version first)
	std::vector<uint8_t> keys;		   // a rotation spline record (version first)
	std::vector<uint8_t> secondSpline; // a vector spline record
	uint32_t			 events = 0;
};

struct LevelBoundaryForm {
	int32_t				  nameIndex = -1;
	float				  margins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	std::vector<uint16_t> picture; // 128 x 128, zeros when short
};

struct LevelForm {
	int32_t				  version = 124;
	int32_t				  headerVersion = 102;
	std::string			  name;
	std::string			  description;
	int32_t				  nameTextId = 0;
	uint16_t			  headerValue1 = 0, headerValue2 = 0;
	uint16_t			  modeBits = 0;
	int32_t				  maxPlayers = 2;
	uint8_t				  headerFlag = 1;
	std::vector<uint16_t> picture; // 128 x 128, zeros when short

	uint8_t				 terrainFlag = 1;
	std::vector<uint8_t> terrain; // a terrain record
	uint32_t			 terrainExtras = 0;
	int32_t				 rainRow = 0;
	int32_t				 windRow = 0;
	float				 humidity[3] = { 0.0f, 100.0f, 50.0f };
	float				 windSpeed[3] = { 0.0f, 100.0f, 50.0f };
	LevelVec			 windDirection{ 0.70710677f, 0.70710677f, 0.0f, 1.0f };
	float				 windVariance = 0.0f;
	LevelVec			 vectorF{ 0.70710677f, 0.70710677f, 0.0f, 1.0f }; // version 100 form
	float				 margins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	float				 secondMargins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	uint8_t				 environmentByte = 15;
	uint32_t			 fogColour = 0x4C408040u;
	float				 fogBlend = 0.3f;
	uint8_t				 clouds = 1;

	std::vector<std::string>			names;
	std::optional<std::vector<uint8_t>> nameTableOverride;

	bool						 playersPresent = true;
	std::vector<LevelPlayerForm> players;
	bool						 placedPresent = true;
	std::vector<LevelPlacedForm> placed;
	bool						 effectsPresent = true;
	std::vector<LevelEffectForm> effects;
	bool						 soundsPresent = true;
	std::vector<LevelSoundForm>	 sounds;
	std::optional<uint32_t>		 soundPositionCount; // form S114: defaults to the sum of the counts
	std::vector<LevelVec>		 soundPoints;		 // form S114: the points, else (i, 0, 0) for point i
	bool						 markersPresent = true;
	std::vector<LevelMarkerForm> markers;

	uint8_t								pathingFlag = 1;
	std::vector<LevelCategoryForm>		categories;
	std::optional<std::vector<int32_t>> pathingExtras;

	uint8_t						waterFlag = 0;
	std::vector<LevelWaterForm> water;
	int32_t						waterValue = 0;

	bool								 waypointsPresent = false;
	uint32_t							 waypoints = 0; // unnamed ones at (i, 0, 0), then the named ones
	std::vector<LevelCameraWaypointForm> cameraWaypoints;
	bool								 pathsPresent = false;
	std::vector<LevelCameraPathForm>	 paths;
	std::vector<uint32_t>				 cameraGrid; // written as given (the reader sizes it from the terrain)

	uint8_t					  todFlag = 0;
	uint32_t				  todAmbient = 0xFFFFD5FFu;
	float					  todIntensity = 0.3f;
	float					  dawn = 0.25f, dayLength = 3600.0f, dusk = 0.75f, start = 0.5f, todValue = 1.0f;
	std::vector<LevelKeyForm> sunKeys;

	bool						   lightsPresent = false;
	std::vector<LevelLightForm>	   lights;
	uint32_t					   grass[8] = { 0xFFFFFFFFu, 4, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0xFFFFFFFFu };
	uint8_t						   grassLast = 1;
	bool						   sparePresent = false;
	uint32_t					   spare = 0;
	bool						   decalsPresent = false;
	std::vector<LevelDecalForm>	   decals;
	std::vector<LevelBoundaryForm> boundaries;
};

// The packed string table of the names: count, byte size, UTF-16 strings with their terminators.
std::vector<uint8_t> LevelNameTableBytes( const std::vector<std::string> &names );
void				 WriteLevel( ByteSink &out, const LevelForm &form );
std::vector<uint8_t> LevelBytes( const LevelForm &form );
// A bit grid record: width, height, set count, bit count, words.
void				 WriteLevelBitGrid( ByteSink &out, uint32_t width, uint32_t height, const std::vector<bool> &bits );
