#ifndef SCRIPT_LEVELSCRIPTDATA_H
#define SCRIPT_LEVELSCRIPTDATA_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "base/Q_Vector.h"

class StateHash;
struct LevelMarker;

/*
===============================================================================

	LevelScriptData

	The level's script-data records sorted by kind: start positions (at most
	8; a further one is dropped), unit spawners, a kind no code reads,
	waypoints and splash points. A record's items set the fields by their
	item kind, the last of a kind winning; at most 5 items are read. A name
	index outside the level's name table names nothing.

===============================================================================
*/

struct LevelScriptPoint {
	Q_Vector position;
	Q_String name;
	int32_t	 nameIndex = -1;
};

struct LevelStartPosition : LevelScriptPoint {};

struct LevelSpawnerPoint : LevelScriptPoint {
	int32_t valueA = 0;
	float	radius = 0.0f;
	int32_t spawnerKind = 0;
};

struct LevelSpareScriptPoint : LevelScriptPoint {
	int32_t intValue = 0;
	float	floatValue = 0.0f;
};

struct LevelWaypointPoint : LevelScriptPoint {
	float radius = 0.0f;
};

struct LevelSplashPoint : LevelScriptPoint {
	float size = 0.0f;
	float strength = 0.0f;
};

class LevelScriptData {
public:
	static constexpr uint32_t MAX_START_POSITIONS = 8;
	static constexpr int32_t  MAX_ITEMS = 5;

	LevelScriptData() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Every list emptied (the game reset).
	void Clear();

	// Sorts the level's records in and frees them from the level; true.
	bool Fill();
	// The same from records and a name lookup (index -> name, empty when none).
	void FillFrom( const LevelMarker *records, uint32_t count, const Q_String &( *nameOf )( int32_t index ) );

	const LevelStartPosition *GetStartPosition( uint32_t index ) const;
	const LevelWaypointPoint *GetWaypointRecord( uint32_t index ) const;
	const LevelSpawnerPoint	 *GetSpawnerRecord( uint32_t index ) const;
	uint32_t				  GetStartPositionCount() const { return static_cast<uint32_t>( starts.size() ); }
	uint32_t				  GetWaypointCount() const { return static_cast<uint32_t>( waypoints.size() ); }
	uint32_t				  GetSpawnerCount() const { return static_cast<uint32_t>( spawners.size() ); }
	uint32_t				  GetSplashCount() const { return static_cast<uint32_t>( splashes.size() ); }
	uint32_t				  GetSpareCount() const { return static_cast<uint32_t>( spares.size() ); }
	const LevelSplashPoint	 *GetSplashPoint( uint32_t index ) const;

	// Once per frame: a splash at every splash point through the hook (the level splashes only on water).
	void SplashWaterPoints() const;
	void ( *splashWater )( float x, float y, float size, float strength, bool force ) = nullptr;
	void AddToStateHash( StateHash &hash ) const;

private:
	bool							   initialised;
	std::vector<LevelStartPosition>	   starts;
	std::vector<LevelSpawnerPoint>	   spawners;
	std::vector<LevelSpareScriptPoint> spares;
	std::vector<LevelWaypointPoint>	   waypoints;
	std::vector<LevelSplashPoint>	   splashes;
};

extern LevelScriptData g_LevelScriptData;

#endif
