#ifndef UNITS_SCRIPTUNITGENERATORS_H
#define UNITS_SCRIPTUNITGENERATORS_H

#include <cstdint>
#include <vector>

#include "base/Q_Matrix.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"

class Q_ByteReader;
class StateHash;
class Unit;

// A point of a generator's path (mode 0) or its defended point (mode 4).
struct GeneratorWaypoint {
	float	x = 0.0f;
	float	y = 0.0f;
	float	z = 0.0f;
	uint8_t optionA = 0;
	uint8_t optionB = 0;

	bool operator==( const GeneratorWaypoint &o ) const {
		return x == o.x && y == o.y && z == o.z && optionA == o.optionA && optionB == o.optionB;
	}
};

/*
===============================================================================

	UnitGenerator

	A mission script's generator: units of one type for one player at a
	point, one per interval while fewer than the low count live, until the
	high count lives; and a standing behaviour for them (walk waypoints,
	attack a player's units or buildings, defend a waypoint). The fields are
	in their saved order. Simulation state.

===============================================================================
*/

class UnitGenerator {
public:
	static constexpr int32_t  MODE_NONE = -1;
	static constexpr int32_t  MODE_WALK = 0;
	static constexpr int32_t  MODE_ATTACK_UNITS = 1;
	static constexpr int32_t  MODE_ATTACK_BUILDINGS = 2;
	static constexpr int32_t  MODE_ATTACK_PLAYER = 3;
	static constexpr int32_t  MODE_DEFEND = 4;
	static constexpr float	  PLACE_RADIUS = 20.0f;
	static constexpr uint32_t NONE = 0xFFFFFFFFu;

	UnitGenerator();

	void Reset();
	void Init( const Q_Vector &position, int32_t newPlayer, int32_t type, uint32_t word, uint32_t newInterval, uint32_t low,
			   uint32_t high );
	void SetEnabled( bool on );
	void SetGenerating( bool on );
	void Update( uint32_t t );
	bool CreateOne();
	void AttackStep();
	void DefendStep();

	// The mode setters of the scripts.
	void SetModeWalk( const GeneratorWaypoint &waypoint, uint8_t a, uint8_t b, bool append );
	void SetModeAttack( int32_t mode, int32_t player, uint8_t a, uint8_t b );
	void SetModeDefend( const GeneratorWaypoint &waypoint, float radius, uint8_t a, uint8_t b );
	void ClearMode();

	uint32_t GetUnitCount() const { return units.GetCount(); }
	void	 AddToStateHash( StateHash &hash ) const;

	// ==== fields, in saved order ====
	Q_Matrix					   transform;
	uint32_t					   player;
	uint32_t					   unitType;
	uint32_t					   creationWord;
	uint32_t					   interval;
	uint32_t					   lowCount;
	uint32_t					   highCount;
	bool						   enabled;
	bool						   generating;
	uint32_t					   nextCreationTime;
	Q_ValueList<uint32_t>		   units;
	int32_t						   mode;
	int32_t						   targetPlayer;
	float						   defendRadius;
	uint8_t						   optionA;
	uint8_t						   optionB;
	Q_ValueList<GeneratorWaypoint> waypoints;

private:
	void SendAlongWaypoints( Unit *unit );
};

static constexpr int32_t NUM_UNIT_GENERATORS = 32;

extern UnitGenerator g_UnitGenerators[NUM_UNIT_GENERATORS];
extern bool			 g_UnitGeneratorsReady;

// Game start: the 32 generators reset and free, id 0 first.
void				 SetUpUnitGenerators();
// Every generator reset and both lists emptied; the ready flag cleared.
void				 ResetUnitGenerators();
void				 UpdateUnitGenerators( uint32_t t );
// The head of the free list made active and set up; -1 when all are in use.
int32_t				 CreateUnitGenerator( const Q_Vector &position, int32_t player, int32_t type, uint32_t word, uint32_t interval,
										  uint32_t low, uint32_t high );
// Null for an id outside 0..31.
UnitGenerator		*GetUnitGenerator( int32_t id );
bool				 IsUnitGeneratorActive( int32_t id );
void				 DeleteUnitGenerator( int32_t id );
void				 DeleteAllUnitGenerators();
// The active ids in list order; returns the count.
uint32_t			 GetActiveUnitGenerators( int32_t out[NUM_UNIT_GENERATORS] );
void				 AddUnitGeneratorsToStateHash( StateHash &hash );
// The free ids in list order; the lists set from ids (a loaded game: each id 0..31 once in the two).
std::vector<int32_t> GetFreeUnitGeneratorIds();
void				 SetUnitGeneratorLists( const std::vector<int32_t> &active, const std::vector<int32_t> &free );

// The scripts' generator calls; an id outside 0..31 does nothing.
int32_t UnitGeneratorCreate( const Q_Vector &waypoint, int32_t player, int32_t type, uint32_t word, float intervalSeconds,
							 uint32_t low, uint32_t high );
void	UnitGeneratorStart( int32_t id );
void	UnitGeneratorStop( int32_t id );
void	UnitGeneratorDelete( int32_t id );
void	UnitGeneratorDeleteAll();
void	UnitGeneratorSetModeMoveWaypoint( int32_t id, const Q_Vector &waypoint, uint8_t a, uint8_t b, bool append );
void	UnitGeneratorSetModeMoveWaypointOnBuilding( int32_t id, const Q_Vector &waypoint, uint8_t a, uint8_t b, bool append );
void	UnitGeneratorSetModeAttackPlayerUnit( int32_t id, int32_t player, uint8_t a, uint8_t b );
void	UnitGeneratorSetModeAttackPlayerBuilding( int32_t id, int32_t player, uint8_t a, uint8_t b );
void	UnitGeneratorSetModeAttackPlayer( int32_t id, int32_t player, uint8_t a, uint8_t b );
void	UnitGeneratorSetModeDefendWaypoint( int32_t id, const Q_Vector &waypoint, float radius, uint8_t a, uint8_t b );
void	UnitGeneratorSetModeDefendWaypointOnBuilding( int32_t id, const Q_Vector &waypoint, float radius, uint8_t a, uint8_t b );
void	UnitGeneratorClearMode( int32_t id );

#endif

/*
===============================================================================

	Saved generators (the saved game's unit-generator section), little-endian:
	active count, per active generator in list order its id, transform (16
	floats), player, unit type, creation word, interval, low and high counts
	(u32 each), enabled and generating (a byte each, 0 or 1), next creation
	time, unit count (at most 1000) and handles, mode (i32, -1 to 4), target
	player (i32), defend radius (float), options A and B (a byte each),
	waypoint count (at most 256) and per waypoint x, y, z and options A and B;
	then free count and the free ids in list order. The active and free ids
	together are 0 to 31, each once.

	The reader checks the whole section before it takes a generator; a bad
	one refuses the load and leaves the generators set up and all free.

===============================================================================
*/

static constexpr uint32_t MAX_SAVED_GENERATOR_UNITS = 1000;
static constexpr uint32_t MAX_SAVED_GENERATOR_WAYPOINTS = 256;

void WriteUnitGenerators( std::vector<uint8_t> &out );
bool ReadUnitGenerators( Q_ByteReader &reader );
