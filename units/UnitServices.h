#ifndef UNITS_UNITSERVICES_H
#define UNITS_UNITSERVICES_H

#include <cstdint>

class Unit;
class Q_Vector;

/*
===============================================================================

	Services of the folders above the units

	Orders, powers, buildings, effects, audio, the interface, the computer
	opponent and the network come after the units in the order of building,
	so a unit reaches them through this table, which those folders fill at
	start-up. A null entry answers none: nothing happens, a query answers
	false, -1 for an index, 0 for an additive bonus and 1.0 for a factor.

	The behaviour state of a unit (state, substate, orders and suborders)
	belongs to the orders; it is kept per unit slot (Unit::GetSlot) on their
	side, the same ownership as a state record inside the unit seen from below.

===============================================================================
*/

// clang-format off
struct UnitServices {
	// orders: the behaviour state of each unit slot
	bool		( *initState )( Unit *unit );							// a unit was set up (Unit::Init, conversion to or from a creature); false: no behaviour could be had
	void		( *releaseState )( Unit *unit );						// a unit is released
	void		( *processState )( Unit *unit, uint32_t stepTime );		// the behaviour step; may delete the unit
	bool		( *isDead )( const Unit *unit );
	bool		( *isIncapacitated )( const Unit *unit );
	bool		( *isOrderRunning )( const Unit *unit );				// the current order is under way
	int32_t		( *getSuborderType )( const Unit *unit );				// the current suborder's type, -1 none
	int32_t		( *getState )( const Unit *unit );						// -1 none
	void		( *setState )( Unit *unit, int32_t state, int32_t substate );
	void		( *abortSuborder )( Unit *unit, int32_t reason );
	void		( *issueIdle )( Unit *unit );
	void		( *playAnimationOnce )( Unit *unit, int32_t animation, int32_t variant );

	// powers: techniques, battle gear, places of power and gameplay effects
	void		( *applyTechniques )( Unit *unit, bool reAdd );
	bool		( *giveBattleGear )( Unit *unit, int32_t gearType, bool activate );
	void		( *removeAllBattleGear )( Unit *unit );
	float		( *getPlaceOfPowerFactor )( const Unit *unit, int32_t kind );	// product kinds (3, 4, 5, 8, 14, 15)
	float		( *getPlaceOfPowerBonus )( const Unit *unit, int32_t kind );	// additive kinds (6, 7)
	float		( *getEffectResistanceBonus )( const Unit *unit );
	void		( *unitLeftWorld )( Unit *unit );						// stored: its gameplay effects learn it

	// buildings and links
	void		( *detachAll )( Unit *unit );
	void		( *leaveObstacleCluster )( Unit *unit );

	// computer opponent
	void		( *startCensus )();
	void		( *censusUnit )( Unit *unit );
	void		( *dropUnitFromAIPlayer )( int32_t player, Unit *unit );

	// interface, effects, audio: presentation only
	void		( *stopFollowing )( Unit *unit );
	uint32_t	( *createShadowDecal )( Unit *unit );					// decal handle, 0xFFFFFFFF none
	void		( *releaseDecal )( uint32_t decal );
	void		( *stopUnitSounds )( Unit *unit );
	void		( *killUnitEffects )( Unit *unit );

	// scripts
	void		( *registerUnitName )( const char *name, uint32_t handle );
	// a unit of a later issue's health code; null: health = 0 kills nothing here
	void		( *kill )( Unit *unit, bool gib );
	// the nearest clear position for a unit around centre (ClearArea); false when none
	bool		( *findClearPosition )( Unit *unit, const Q_Vector &centre, float innerRadius, float outerRadius, Q_Vector &out );
	void		( *issueMove )( Unit *unit, const Q_Vector &to );

	// orders: what path following asks of the current and queued orders
	bool		( *isWaitingForAnimation )( const Unit *unit );			// the state waits for an animation to finish
	bool		( *isNextOrderChained )( const Unit *unit );			// the order after the current one continues it
	int32_t		( *getOrderType )( const Unit *unit );					// the current order's type, -1 none
	void		( *setMoveOrderPoint )( Unit *unit, const Q_Vector &point );	// the move order's and suborder's x, y, z
	void		( *abortOrder )( Unit *unit, int32_t flag );
	void		( *finishSuborder )( Unit *unit );
	// queued order index (front first): its type and its points; false past the end
	bool		( *getQueuedOrder )( const Unit *unit, uint32_t index, int32_t &type, const Q_Vector *&points, uint32_t &count );

	// dynamic obstacles and group moves
	// detour around the nearest dynamic obstacle across the leg: 0 none found, 1 inserted, 2 found but not inserted
	int32_t		( *detourDynamicObstacle )( Unit *unit );
	void		( *joinObstacleCluster )( Unit *unit );					// sets obstacleCluster
	float		( *getFormationSpeed )( uint32_t formationHandle );		// -1 when none
};
// clang-format on

extern UnitServices g_UnitServices;

#endif
