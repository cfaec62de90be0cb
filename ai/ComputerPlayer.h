#ifndef AI_COMPUTERPLAYER_H
#define AI_COMPUTERPLAYER_H

#include <cstdint>

#include "ai/ComputerProfileList.h"
#include "ai/RegionMap.h"
#include "base/Q_Vector.h"

class BaseObject;
class StateHash;
class Unit;

/*
===============================================================================

	ComputerPlayer

	One computer-controlled player slot: its profile (index and a copy
	taken when the index is set), its ten switches, the unit types it may
	train, its start position and its region map. A think runs the region
	map; the map's front notices set the front and the current threat node.
	The notices of attacks and attack orders arrive here from the manager.

===============================================================================
*/

enum ComputerSwitch : int32_t {
	SWITCH_BUILDING = 0,
	SWITCH_TRAINING,
	SWITCH_HARVESTING,
	SWITCH_FIGHTING,
	SWITCH_WORKER_FIGHTING,
	SWITCH_FREE_TRAINING,
	SWITCH_FREE_UNIT_DEFENSE,
	SWITCH_BATTLE_GEAR_USAGE,
	SWITCH_EXPANSION,
	SWITCH_ARMAGEDDON,
	NUM_COMPUTER_SWITCHES
};

class ComputerPlayer {
public:
	static constexpr int32_t NUM_UNIT_TYPES = 80;
	static constexpr int32_t NUM_SLOTS = 9;

	ComputerPlayer() = default;
	ComputerPlayer( const ComputerPlayer & ) = delete;
	ComputerPlayer &operator=( const ComputerPlayer & ) = delete;

	// Takes the slot (0 to 8): switches and training bits to their start, the start position, the region map;
	// false for another slot or when the map cannot be made.
	bool Init( int32_t playerId );
	// The same with a map made from given regions and resource objects (Init reads the level's).
	bool InitWithSeeds( int32_t playerId, const Q_Vector &start, const std::vector<RegionSeed> &regions,
						const std::vector<ResourceSeed> &resources );
	void Reset();
	// One think.
	void Update( uint32_t now );

	int32_t				   GetPlayerId() const { return playerId; }
	// Stored (with a copy of the profile) only when below the profile count.
	void				   SetProfileIndex( int32_t index );
	int32_t				   GetProfileIndex() const { return profileIndex; }
	// The profile copy; null when none was set.
	const ComputerProfile *GetProfile() const { return hasProfile ? &profile : nullptr; }

	bool GetSwitch( ComputerSwitch s ) const { return switches[s] != 0; }
	void SetSwitch( ComputerSwitch s, bool on ) { switches[s] = on ? 1 : 0; }
	bool CanTrainUnitType( int32_t type ) const;
	// Nothing for a type outside 0..79.
	void SetUnitTypeTrainable( int32_t type, bool on );

	const Q_Vector &GetStartPosition() const { return startPosition; }
	RegionMap	   &GetRegionMap() { return regionMap; }
	RegionNode	   *GetFrontNode() const { return frontNode; }
	RegionNode	   *GetCurrentThreatNode() const { return currentThreatNode; }

	// The region map's front notices.
	void OnNewThreat( RegionNode *node );
	void OnThreatMoved( RegionNode *oldNode, RegionNode *newNode );

	// The manager's notices (the defence and battle-gear planners answer them).
	void OnAttacked( BaseObject *victim, BaseObject *attacker );
	void OnAllyAttacked( Unit *unit, Unit *attackedAlly, BaseObject *attacker );
	void OnAttackOrdered( Unit *unit, uint32_t target );
	void OnFirstMarkArrival( Unit *unit );
	void OnSecondMarkArrival( Unit *unit );

	// What the player heard and did, for the tests and the hash.
	struct Record {
		uint32_t thinks = 0;
		uint32_t lastThink = 0;
		uint32_t newThreats = 0;
		uint32_t threatMoves = 0;
		uint32_t attackNotices = 0;
		uint32_t allyNotices = 0;
		uint32_t orderNotices = 0;
		uint32_t arrivalNotices = 0;
	};
	const Record &GetRecord() const { return record; }

	void AddToStateHash( StateHash &hash ) const;

private:
	bool Start( int32_t id );

	int32_t			playerId = -1;
	int32_t			profileIndex = 0;
	bool			hasProfile = false;
	ComputerProfile profile;
	uint8_t			switches[NUM_COMPUTER_SWITCHES] = {};
	uint32_t		trainable[( NUM_UNIT_TYPES + 31 ) / 32] = {};
	Q_Vector		startPosition;
	RegionMap		regionMap;
	RegionNode	   *frontNode = nullptr;
	RegionNode	   *currentThreatNode = nullptr;
	Record			record;
};

#endif
