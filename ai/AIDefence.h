#ifndef AI_AIDEFENCE_H
#define AI_AIDEFENCE_H

#include <cstdint>
#include <vector>

#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class BaseObject;
class StateHash;
class Unit;

/*
===============================================================================

	AIDefence

	A computer player's protection of its bases: each think it asks the
	build planner for aiming buildings at the main base and every expansion
	and for one upgrade of an aiming building; with FreeUnitDefense on, its
	free combat units answer attacks on their site and idle ones take guard
	spots on the side of the current threat; in game type 4 its ready
	catapult fires where enemies gather round an attacker.

	The defender list is rebuilt at each use and holds nothing between uses;
	its storage is kept, so a step of many notices allocates nothing once
	it has grown.

===============================================================================
*/

class AIDefence : public ComputerSubPlanner {
public:
	static constexpr int32_t SIDE1_DEFENCE_TYPE = 23;
	static constexpr int32_t SIDE2_DEFENCE_TYPE = 7;
	static constexpr int32_t CATAPULT_TYPE = 41;
	static constexpr int32_t CATAPULT_GAME_TYPE = 4;

	bool Init( ComputerPlayer *player );
	void Reset();
	// The defensive-building planning.
	void Update( uint32_t now );
	// Guard spots.
	void UpdateDefenders();
	void RemoveUnit( Unit *unit );
	void OnAttacked( BaseObject *victim, BaseObject *attacker );
	void OnAllyAttacked( Unit *unit, Unit *attackedAlly, BaseObject *attacker );
	void OnAttackOrdered( Unit *unit, uint32_t target );
	// Reserves nothing.
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}

	// Wanted aiming buildings of a site: 1 for an expansion; for the main base from its other buildings.
	int32_t					   DesiredDefensiveBuildings( int32_t site ) const;
	// The type the player's side asks for; -1 for another side.
	int32_t					   GetDefensiveType() const;
	void					   CollectDefenders();
	const std::vector<Unit *> &GetDefenders() const { return defenders; }
	bool					   IsDefender( Unit *unit ) const;
	// The ready catapult fires at the position when enemies gather there.
	void					   ReactWithCatapult( const Q_Vector &position );

	// The list holds nothing between uses.
	void AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	std::vector<Unit *> defenders;
};

#endif
