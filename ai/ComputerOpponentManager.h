#ifndef AI_COMPUTEROPPONENTMANAGER_H
#define AI_COMPUTEROPPONENTMANAGER_H

#include <cstdint>
#include <vector>

#include "ai/ComputerPlayer.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_Random.h"

class BaseObject;
class Building;
class Unit;

/*
===============================================================================

	ComputerOpponentManager

	The computer opponent's entry into the simulation. It owns a pool of
	nine ComputerPlayers (the free and the active list), gives one slot a
	turn per 50 ms of game time (slots 1, 2, ..., 7, 0, ...; a player in
	slot 8 thinks right after slot 0), carries the players' switches, runs
	the once-a-second strength tally into every player's region map and
	hands the notices of attacks and attack orders to the player that owns
	the first object. It reads game time and game state only.

	The tally's six weights are the inverses of the largest values the rules
	database holds (taken at every Init): the strongest weapon then scores
	5, the toughest body 0.8 and the thickest armour 0.2.

===============================================================================
*/

struct ComputerTallyWeights {
	float unitDamage = 0.0f;
	float unitHealth = 0.0f;
	float unitArmour = 0.0f;
	float buildingAttack = 0.0f;
	float buildingDefence = 0.0f;
	float buildingHealth = 0.0f;
};

class ComputerOpponentManager : public SimulationStepClient, public StateHashContributor {
public:
	static constexpr int32_t  POOL_SIZE = 9;
	static constexpr uint32_t TURN_MS = 50;
	static constexpr int32_t  ROTATION_SLOTS = 8;

	ComputerOpponentManager() = default;
	~ComputerOpponentManager() override;
	ComputerOpponentManager( const ComputerOpponentManager & ) = delete;
	ComputerOpponentManager &operator=( const ComputerOpponentManager & ) = delete;

	// Kill, then the nine players on the free list and the weights from the rules database; true.
	bool Init();
	// Reset, then the players freed.
	void Kill();
	// The active players reset and back on the free list; the rotation from its start.
	void Reset();
	bool IsInitialised() const { return pool != nullptr; }

	// False when the id already has a player, none is free or the player cannot start (the id outside 0..8).
	bool			AddAIPlayer( int32_t playerId );
	ComputerPlayer *FindAIPlayer( int32_t playerId ) const;
	uint32_t		GetActiveCount() const { return static_cast<uint32_t>( active.size() ); }
	ComputerPlayer *GetActive( uint32_t i ) const { return i < active.size() ? active[i] : nullptr; }
	uint32_t		GetFreeCount() const { return static_cast<uint32_t>( freeList.size() ); }

	// The slot rotation (now: game time after the clock advanced).
	void Update( uint32_t now );
	// A think at once for a computer player with a player.
	void ForceUpdate( int32_t playerId, uint32_t now );

	// Switches: nothing (false) for an id without a player. There is no getter for free training.
	void SetSwitch( int32_t playerId, ComputerSwitch s, bool on );
	bool GetSwitch( int32_t playerId, ComputerSwitch s ) const;
	// PlayerId -1: every active player.
	void EnableAIUnitTraining( int32_t playerId, int32_t unitType, bool on );
	// The "aioff" switches: building, fighting, harvesting, training, free unit defence, battle gear, expansion
	// and armageddon off for every computer player.
	void DisableComputerOpponents();

	// The strength tally.
	void						BeginTally();
	void						TallyUnit( Unit *unit );
	void						TallyBuilding( Building *building );
	// The strengths the tally adds; false (outputs unchanged) for what it skips.
	bool						ComputeUnitStrength( const Unit *unit, float &attack, float &defence ) const;
	bool						ComputeBuildingStrength( const Building *building, float &attack, float &defence ) const;
	// The weights from the largest values of the rules database (0 where the largest is 0).
	void						ComputeWeights();
	const ComputerTallyWeights &GetWeights() const { return weights; }
	bool						IsTallyDue() const { return tallyDue; }
	// This step is the unit manager's census step.
	bool						IsCensusStep() const;

	// Notices: to the player that owns the first object (a unit's or a building's owner; map objects none).
	void NotifyAttacked( BaseObject *victim, BaseObject *attacker );
	void NotifyAllyAttacked( Unit *unit, Unit *attackedAlly, BaseObject *attacker );
	void NotifyAttackOrdered( Unit *unit, uint32_t target );
	void NotifyFirstMarkArrival( Unit *unit );
	void NotifySecondMarkArrival( Unit *unit );

	uint32_t GetNextSlot() const { return nextSlot; }
	uint32_t GetLastSlotTime() const { return lastSlotTime; }

	// The step's client and the hash's contributor; Register is safe to repeat.
	void Register();
	void Unregister();
	void StepUpdate( uint32_t t, uint32_t value ) override;
	void AddToStateHash( StateHash &hash ) const override;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	bool			IsComputerSlot( int32_t playerId ) const;
	ComputerPlayer *OwnerOf( const BaseObject *object ) const;

	ComputerPlayer				 *pool = nullptr;
	std::vector<ComputerPlayer *> freeList;
	std::vector<ComputerPlayer *> active;
	uint32_t					  nextSlot = 0;
	uint32_t					  lastSlotTime = 0;
	bool						  tallyDue = false;
	uint32_t					  tallyTime = 0; // game time of the census step
	ComputerTallyWeights		  weights;
	bool						  registered = false;
};

extern ComputerOpponentManager g_ComputerOpponentManager;
// The computer opponent's own generator, seeded with the game seed at game start.
extern Q_Random				   g_AIRandom;

#endif
