#ifndef UNITS_UNITSERVICES_H
#define UNITS_UNITSERVICES_H

#include <cstdint>

#include "base/Q_Vector.h"

class BaseObject;
class Q_OrientedBox;
class Unit;

// What combat reads of a building (a pool slot of the building manager, the building index's id).
class Q_ByteReader;
class Q_ByteWriter;

struct UnitBuildingView {
	uint32_t handle = 0xFFFFFFFFu;
	Q_Vector position;
	int32_t	 owner = -1;
	bool	 destroyed = false;
	bool	 dead = false;
	bool	 attackable = false;
	float	 fireValue = 0.0f;
	float	 aimHeight = 0.0f;
	uint32_t perimeterPointCount = 0; // at most 16
};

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
	void		( *leaveObstacleCluster )( Unit *unit );

	// computer opponent
	void		( *startCensus )();
	void		( *censusUnit )( Unit *unit );
	void		( *dropUnitFromAIPlayer )( int32_t player, Unit *unit );

	// interface, effects, audio: presentation only
	void		( *stopFollowing )( Unit *unit );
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

	// combat: what the weapon choice, attack positions, target searches and detection ask of the orders
	int32_t		( *getSubstate )( const Unit *unit );					// -1 none
	// the current order's target: base-object kind (0 unit, 1 building) and handle; false without one
	bool		( *getOrderTarget )( const Unit *unit, int32_t &kind, uint32_t &handle );
	bool		( *getOrderPoint )( const Unit *unit, Q_Vector &out );	// the current order's x, y, z
	// the current suborder's target unit and building handles (0xFFFFFFFF none); false without a suborder
	bool		( *getSuborderTargets )( const Unit *unit, uint32_t &unitHandle, uint32_t &buildingHandle );
	// the target unit handles of the queued suborders of a type, front first; returns how many were written
	uint32_t	( *collectSuborderTargets )( const Unit *unit, int32_t type, uint32_t *out, uint32_t capacity );
	// powers: the carried battle gear types in list order (index 0 up), -1 past the end
	int32_t		( *getBattleGear )( const Unit *unit, uint32_t index );

	// combat: buildings by pool slot; a null entry answers none
	bool		( *getBuilding )( uint32_t slot, UnitBuildingView &out );
	int32_t		( *getBuildingSlot )( uint32_t handle );				// -1 for a stale handle
	// the next live building slot above slot (-1 starts), of player (-1 any), in slot order; -1 at the end
	int32_t		( *getNextBuilding )( int32_t player, int32_t slot );
	// perimeter point: world position and occupant handle (0xFFFFFFFF free)
	bool		( *getPerimeterPoint )( uint32_t slot, uint32_t index, Q_Vector &position, uint32_t &occupant );
	uint32_t	( *getCollisionBoxCount )( uint32_t slot );				// the model's kind-4 boxes
	bool		( *getCollisionBox )( uint32_t slot, uint32_t index, Q_OrientedBox &out );	// in world space
	bool		( *isTargetingUnit )( uint32_t slot, const Unit *unit );	// a weapon controller aims at the unit
	// the next live building slot above slot (-1 starts) with a weapon controller aiming at the unit; -1 at the end
	int32_t		( *getNextBuildingTargetingUnit )( const Unit *unit, int32_t slot );
	// the melee (or ranged) attacker handles, in list order; returns how many were written
	uint32_t	( *getBuildingAttackers )( uint32_t slot, bool ranged, uint32_t *out, uint32_t capacity );
	// detection radius of the detecting units held (0 none) and the OR of their class masks
	float		( *getDetection )( uint32_t slot, uint32_t &mask );

	// health, damage and death: behaviour-state entries of the orders
	void		( *beginDying )( Unit *unit );
	void		( *beginCorpseFade )( Unit *unit );
	void		( *knockBack )( Unit *unit, const Q_Vector &source, float distance, float angle );
	void		( *stun )( Unit *unit, int32_t durationMs );				// behaviour state 0 only
	void		( *leaveWaitState )( Unit *unit );						// state 7 back to 0
	bool		( *isOrderNoEngage )( const Unit *unit );				// the current order's first issue flag
	int32_t		( *getNextSuborderType )( const Unit *unit );			// the suborder after the current one, -1 none
	// suborders pushed to the front of the queue (a call for help)
	void		( *pushMoveSuborder )( Unit *unit, const Q_Vector &point );
	void		( *pushAttackUnitSuborder )( Unit *unit, uint32_t target );
	void		( *pushAttackBuildingSuborder )( Unit *unit, uint32_t building );
	// computer opponent notices
	void		( *notifyAttacked )( Unit *unit, BaseObject *attacker );
	void		( *notifyHelpCall )( Unit *unit, Unit *caller, BaseObject *attacker );
	// gameplay effects and places of power
	void		( *notifyBeforeHit )( Unit *attacker, Unit *target );
	void		( *notifyAfterHit )( Unit *attacker, Unit *target );
	void		( *notifyShieldBroken )( Unit *unit );
	float		( *getDamageFactorAgainst )( int32_t attackerPlayer, const Unit *target );	// kind 17 bonuses
	// buildings: a stored unit (mode 1) leaves the first building of its player that holds it
	void		( *releaseFromBuilding )( Unit *unit );
	// presentation: effects, voices, alerts, the local selection's pending battle-gear use
	void		( *playEffectAt )( int32_t effect, const Q_Vector &position );
	void		( *playUnitResponse3D )( int32_t response, int32_t unitType, const Q_Vector &position );
	void		( *raiseAttackAlert )( int32_t kind, const Q_Vector &position, Unit *unit );
	void		( *cancelSelectionGearUse )( Unit *unit );				// when the unit leads the local selection
	uint32_t	( *createCryEffect )( Unit *unit );						// effect type 4 on the unit; 0xFFFFFFFF none
	void		( *destroyEffect )( uint32_t effect );
	void		( *setEffectScale )( uint32_t effect, float scale );
	void		( *setEffectAlpha )( uint32_t effect, float alpha );
	// saved games: the unit's behaviour state record (orders and suborders) inside its unit record
	bool		( *writeBehaviour )( const Unit *unit, Q_ByteWriter &out );
	bool		( *readBehaviour )( Unit *unit, Q_ByteReader &in );		// into the slot's reset state
};
// clang-format on

extern UnitServices g_UnitServices;

#endif
