#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

	SaveFileWriter: saved-game files byte by byte, for tests and fuzz seeds.

	Each call appends one part of the file at the current end: the header
	(any magic, tag and version), the format version, a class-version table
	of any table version, the array counts, a game settings block of any
	version and slot count, raw section data, right or wrong markers, the
	old mission-flag block and a continuation block with any entries; and
	the records of the level data, players, fog of war, projectiles and
	pathing sections at any of their versions, from their fields as the
	file has them. The caller decides what goes where; nothing is checked.

===============================================================================
*/

// The fields of a game settings block, as the file has them; defaults as a reset leaves them.
struct SaveSettingsFields {
	std::string levelName;
	std::string scriptName;
	std::string replayName;
	uint32_t	randomSeed = 1;
	int32_t		lockWord = 0;
	uint8_t		loaderByte = 0;
	uint8_t		scriptedMission = 1;
	int32_t		gameSpeed = 4;
	int32_t		playerCount = 0;
	int32_t		setupWord1 = 1;
	uint16_t	timeLimit = 0xFFFF;
	int32_t		setupWord2 = 1;
	int32_t		rateIndex = 1;
	uint8_t		handicapsOn = 0;
	uint8_t		setupByte2 = 1;
	uint8_t		setupByte3 = 0;
	uint8_t		setupByte4 = 0;
	int32_t		slotWord = 10;
	std::string slotName; // every slot's player name
	int32_t		slotSide = 1;
	uint8_t		timeLimitOn = 0; // version 2 and later
	int32_t		difficultyLevel = 0;
	uint8_t		experienceAllowed = 1;	  // version 3 and later
	uint8_t		computerOpponentsOff = 0; // version 4 and later
};

// A four-float value as the file has it (a vector x, y, z, w; a quaternion w, x, y, z; a float colour r, g, b, a).
using SaveFloat4 = std::array<float, 4>;

constexpr float SAVE_HALF_WINDOW = 30.0f / 3600.0f * 0.5f;

// The time-of-day record (section 5); the fade block is written from version 2 on.
struct SaveTimeOfDayFields {
	uint32_t   sunColour = 0xFFFFFFFFu;
	uint8_t	   shadowsOn = 1;
	SaveFloat4 sunPosition{ 0.0f, 0.0f, 100.0f, 1.0f };
	SaveFloat4 sunDirection{ 0.0f, 0.0f, -1.0f, 0.0f };
	uint32_t   shadowColour = 0;
	float	   sunIntensity = 1.0f;
	uint8_t	   levelFlag = 0;
	uint8_t	   fading = 0;
	float	   timeOfDay = 0.5f;
	float	   levelValue = 0.0f;
	float	   storedWords[2] = { 0.5f, 0.0f };
	// dusk start, dusk, dusk end, dawn start, dawn, dawn end, day length, change start, change end, fraction
	// done; each window reaches 15 s of a 3600 s day either side
	float	   windows[10] = { 0.75f - SAVE_HALF_WINDOW, 0.75f, 0.75f + SAVE_HALF_WINDOW, 0.25f - SAVE_HALF_WINDOW, 0.25f,
							   0.25f + SAVE_HALF_WINDOW, 3600.0f, 0.0f, 0.0f, 0.0f };
	uint32_t   fadeDuration = 0;
	float	   ambientFactor = 1.0f;
	uint32_t   ambientColour = 0xFFFFFFFFu;
	uint32_t   changeStartTime = 0;
	uint32_t   lastUpdateTime = 0;
	// version 2 and later
	float	   startAmbientFactor = 0.0f, startSunIntensity = 0.0f;
	SaveFloat4 startAmbientColour{}, startSunColour{};
	float	   endAmbientFactor = 0.0f, endSunIntensity = 0.0f;
	SaveFloat4 endAmbientColour{}, endSunColour{};
	uint32_t   fadeTimeLeft = 0;
};

// The level's own runtime record of section 5, without lights.
struct SaveLevelStateFields {
	float	   cloudDrift = 0.0f;
	SaveFloat4 vectorF{};
	float	   cloudU = 0.0f, cloudV = 0.0f;
	int32_t	   rainRow = 0;
	uint32_t   lastCloudUpdate = 0, cloudInterval = 0;
	uint8_t	   clouds = 0;
	float	   wind = 0.0f;
	SaveFloat4 secondWind{};
	uint8_t	   environmentByte = 0;
};

// A saved bit array: `bits` bits taken from `words` (missing words 0); the set count is counted.
struct SaveBitsFields {
	uint32_t			  bits = 0;
	std::vector<uint32_t> words;
};

struct SaveIncomeEntry {
	uint32_t foodAmount = 0, foodTime = 0, oreAmount = 0, oreTime = 0;
};

// A player record (section 9). Versions 1 to 3 carry the two obsolete lists; elimination armed comes from
// version 2, the score from 3, the raw capacity from 5, the place-of-power flag from 6, the group switch from 7.
struct SavePlayerFields {
	uint32_t					 counters[16] = {};
	// the file's player count of entries each
	std::vector<uint32_t>		 unitsLostTo = std::vector<uint32_t>( 10 ), buildingsLostTo = std::vector<uint32_t>( 10 );
	int32_t						 slot = 0;
	uint32_t					 neutralMask = 0, allianceMask = 0;
	uint8_t						 active = 1, computer = 0, defeated = 0;
	uint32_t					 colour = 0xFF0000FFu;
	std::string					 name;
	int32_t						 side = 1;
	SaveFloat4					 startPosition{};
	uint8_t						 hasBuilt = 0, buildingsChanged = 0, unitsChanged = 0;
	int32_t						 availabilityLevel = -1;
	int32_t						 eliminationState = 0;
	int32_t						 eliminationTimeLeft = -1;
	// food, ore, power levels, population used, food, ore and population capacity
	uint32_t					 amounts[7] = {};
	float						 powerPoints = 0.0f;
	uint32_t					 lastUpdateTime = 0;
	SaveFloat4					 powerCentre{};
	uint8_t						 powerCentreValid = 0;
	float						 powerCentreReach = 0.0f;
	std::vector<SaveIncomeEntry> income = std::vector<SaveIncomeEntry>( 30 );
	// newest, oldest and count of the food buffer, the same of the ore buffer, the two sums
	uint32_t					 bufferState[8] = {};
	SaveBitsFields				 techniques{ 69, {} }, secondTechniques{ 69, {} };
	std::vector<int32_t>		 obsoleteLists[2];
	SaveBitsFields				 battleGear{ 500, {} };
	std::vector<SaveFloat4>		 cameraPoints = std::vector<SaveFloat4>( 9 );
	uint8_t						 eliminationArmed = 0;
	uint32_t					 score = 0;
	uint32_t					 rawPopulationCapacity = 0;
	uint8_t						 holdsPlaceOfPower = 0;
	uint8_t						 groupSwitch = 1;
};

// The player manager record: each player after its slot; the score limit from version 2 on.
struct SavePlayerManagerFields {
	std::vector<SavePlayerFields> players;
	int32_t						  localSlot = 0;
	int32_t						  scoreLimit = -1;
};

struct SaveRevealPoint {
	uint16_t key = 0;
	float	 x = 0.0f, z = 0.0f;
};

// The fog-of-war record (section 13); the plane's word count is its size. Versions below 3 carry the skipped block after the share table;
// version 2 and later the revealed points.
struct SaveFogFields {
	uint8_t						 fogOn = 1, shroudOn = 1, keepLineOfSight = 0;
	uint32_t					 nextSlot = 0;
	int32_t						 words[2] = {};
	uint32_t					 fogColour = 0, shroudColour = 0;
	std::vector<uint32_t>		 sharedPlane;
	std::vector<int32_t>		 share; // P x P, row by row
	std::vector<uint32_t>		 skipped;
	std::vector<uint32_t>		 units, buildings, objects;
	std::vector<uint32_t>		 playerUnits[10], playerBuildings[10], playerObjects[10];
	std::vector<SaveRevealPoint> revealed[10];
};

// One projectile slot of the projectile manager record (31 bytes after its slot id).
struct SaveProjectileFields {
	uint32_t slot = 0;
	int32_t	 engineId = -1;
	int32_t	 ownSlot = 0; // the slot id again
	int32_t	 weapon = 0;
	int32_t	 player = 0;
	uint32_t launcher = 0xFFFFFFFFu;
	uint16_t launcherKind = 0;
	float	 firstAttack = 0.0f;
	uint32_t secondAttack = 0; // its four bytes as a word
	uint8_t	 lastByte = 0;
};

// A deferred launch; the flag byte from version 3 on.
struct SaveDeferredLaunchFields {
	int32_t				  weapon = 0;
	uint32_t			  from = 0xFFFFFFFFu;
	SaveFloat4			  start{};
	int32_t				  player = 0;
	uint32_t			  firstLauncher = 0xFFFFFFFFu;
	float				  firstAttack = 0.0f;
	uint32_t			  secondAttack = 0;
	uint32_t			  hops = 0;
	uint32_t			  word = 0xFFFFFFFFu;
	std::vector<uint32_t> hits;
	uint8_t				  flag = 0;
};

// Section 7: an empty engine block, then the projectile manager record; deferred launches from version 2 on.
struct SaveProjectileManagerFields {
	std::vector<SaveProjectileFields>	  projectiles;
	int32_t								  launchSlot = -1;
	uint32_t							  launcher = 0xFFFFFFFFu;
	int32_t								  launchWeapon = -1;
	float								  launchAttack[2] = {};
	std::vector<SaveDeferredLaunchFields> deferred;
};

// A group path of section 8, as the game reads it (no slot number before the record).
struct SaveGroupPathFields {
	SaveFloat4			  vectors[5]{}; // centroid, group offset, plan start (x, y, z, w); heading, plan heading (w, x, y, z)
	uint32_t			  word1 = 0;	// the formation handle: generation << 16 | slot
	uint8_t				  bytes[2] = {};
	uint32_t			  slot = 1;
	uint32_t			  word2 = 0;   // the speed's float bits
	SaveFloat4			  second[2]{}; // member heading (w, x, y, z), then width, depth, 0, 1
	std::vector<uint32_t> units;
	uint32_t			  words[3] = {};
};

struct SaveGroupFields {
	SaveFloat4			  target{};
	uint32_t			  slot = 1;
	std::vector<uint32_t> groupPaths;
};

// Section 8 with no paths, obstacles, clusters or areas: the group-movement part; its manager flag from
// version 2 on.
struct SavePathingFields {
	std::vector<SaveGroupPathFields> groupPaths;
	std::vector<SaveGroupFields>	 groups;
	uint8_t							 managerFlag = 0;
};

class SaveFileWriter {
public:
	ByteSink sink;

	// Magic, tag and header version; the defaults make a valid header.
	void Header( float version = 0.090004f, const char tag[4] = "STVL", const char magic[4] = "TSMR" );
	void FormatVersion( int32_t version );
	// Section 1: the table version, then each group's values and a marker (wrongMarkerGroup 1 to 17
	// gets a wrong one). groups[g] holds the values of group g + 1 that the table version has.
	void ClassTable( int32_t tableVersion, const std::vector<std::vector<int32_t>> &groups, int32_t wrongMarkerGroup = 0 );
	// Section 2: six counts.
	void ArrayCounts( int32_t slots = 10, int32_t unused = 80, int32_t corruption = 64, int32_t timers = 3,
					  int32_t scriptPlayers = 9, int32_t boneMotions = 20 );
	// The game settings block without its version word, in the layout of that version, slotCount slots
	// (slots from the tenth on as an int32 and 128 bytes).
	void GameSettings( const SaveSettingsFields &fields, int32_t version, int32_t slotCount );
	void S32( int32_t value ) { sink.U32( static_cast<uint32_t>( value ) ); }
	void U32( uint32_t value ) { sink.U32( value ); }
	void Raw( const std::vector<uint8_t> &bytes ) { sink.Bytes( bytes.data(), bytes.size() ); }
	void Zeros( size_t count );
	// The marker of what precedes it: its own offset, plus error for a wrong one.
	void Marker( int64_t error = 0 );
	// Raw data closed by a marker.
	void Section( const std::vector<uint8_t> &bytes ) {
		Raw( bytes );
		Marker();
	}
	// The old mission-flag block: 128 bytes and a marker.
	void MissionFlags() {
		Zeros( 128 );
		Marker();
	}
	// Block version and entry count; the entries follow with Entry, then a Marker.
	void BlockHead( int32_t version, uint32_t count );
	// tag, length (the payload's size plus lengthError) and the payload.
	void Entry( uint32_t tag, const std::vector<uint8_t> &payload, int32_t lengthError = 0 );

	// Section records at the version given (the class-version table's entry), without a marker. The per-slot
	// blocks and the share table have as many entries as the fields hold (the file's player count).
	void TimeOfDayRecord( const SaveTimeOfDayFields &fields, int32_t version );
	// Section 5: the level's record, the time of day, the corruption cells with no sources or cleansing records.
	void LevelDataSection( const SaveLevelStateFields &level, const SaveTimeOfDayFields &time, int32_t timeVersion,
						   const std::vector<uint32_t> &cells );
	void PlayerRecord( const SavePlayerFields &fields, int32_t version );
	void PlayerManagerRecord( const SavePlayerManagerFields &fields, int32_t managerVersion, int32_t playerVersion );
	void FogOfWarRecord( const SaveFogFields &fields, int32_t version );
	void ProjectileSection( const SaveProjectileManagerFields &fields, int32_t version );
	void PathingSection( const SavePathingFields &fields, int32_t groupMoveVersion );

	size_t Offset() const { return sink.Size(); }
	bool   Save( const std::string &hostPath ) const { return sink.Save( hostPath ); }
};
