#ifndef AI_AIBATTLEGEARPLANNER_H
#define AI_AIBATTLEGEARPLANNER_H

#include <cstdint>
#include <vector>

#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class BaseObject;
class Unit;

/*
===============================================================================

	The computer player's battle-gear use

	The planner switches its player's on/off gear on and off and aims its
	aimed gear, by a fixed rule per gear type and event. It keeps no state
	and draws nothing: every decision reads the world through
	BattleGearWorld (the game's managers, or a test's fake) and ends in at
	most one gear order (issue mode 1, replacing the unit's queue) or one
	gear switched off. Units, buildings and objects are handle words.

===============================================================================
*/

static constexpr uint32_t GEAR_NO_HANDLE = 0xFFFFFFFFu;

// What a decision reads of a unit.
struct GearUnitView {
	uint32_t handle = GEAR_NO_HANDLE;
	int32_t	 owner = -1;
	int32_t	 type = -1;
	Q_Vector position;
	Q_Vector facing;
	float	 health = 0.0f;
	float	 maxHealth = 0.0f;
	bool	 live = false; // neither dead nor incapacitated nor released
	int32_t	 behaviourState = -1;
	int32_t	 orderType = -1;
	int32_t	 suborderType = -1;
	uint32_t suborderTarget = GEAR_NO_HANDLE; // the current suborder's target unit
	bool	 meleeMode = false;
	bool	 rangedMode = false;
	float	 armourBonus = 0.0f;
	float	 damageMultiplier = 1.0f;
	bool	 damageOverTime = false;
	bool	 canMove = false;
	bool	 idle = false;
	bool	 knockbackImmune = false;
	bool	 hasRangedWeapon = false;
	bool	 detectsHidden = false;
	uint32_t detectionMask = 0;
	int32_t	 strength = 0;
	bool	 scriptControlled = false;
	int32_t	 limboKind = 0;
	int32_t	 memberRecordType = -1; // the unit type its war-party member record was made for, -1 none

	float HealthFraction() const { return maxHealth > 0.0f ? health / maxHealth : 0.0f; }
	bool  IsMobile() const { return canMove && ( behaviourState == 0 || behaviourState == 7 ); }
};

// What a decision reads of one carried gear.
struct GearView {
	int32_t type = -1;
	int32_t activationKind = -1; // 1 aimed, 2 switched
	bool	active = false;
	bool	blocked = false;
	bool	suppressed = false;
	bool	ready = false;
	bool	canSwitchOff = false;
	float	areaRadius = 0.0f;
};

struct GearBuildingView {
	uint32_t handle = GEAR_NO_HANDLE;
	int32_t	 owner = -1;
	Q_Vector position;
	bool	 complete = false;
	bool	 aiming = false;
	float	 hitPoints = 0.0f;
};

struct GearObjectView {
	uint32_t handle = GEAR_NO_HANDLE;
	int32_t	 type = -1;
	uint32_t age = 0; // ms since it was set up
	bool	 triggerAllowed = false;
};

class BattleGearWorld {
public:
	virtual ~BattleGearWorld() = default;

	// False for a handle that is no unit (or building) now.
	virtual bool	 GetUnit( uint32_t handle, GearUnitView &out ) const = 0;
	virtual bool	 GetBuilding( uint32_t handle, GearBuildingView &out ) const = 0;
	// The unit's gear in list order.
	virtual uint32_t GetGearCount( uint32_t unit ) const = 0;
	virtual bool	 GetGear( uint32_t unit, uint32_t index, GearView &out ) const = 0;
	virtual bool	 HasEffect( uint32_t unit, int32_t effectType ) const = 0;
	// Some effect on the unit whose type row has an interface entry.
	virtual bool	 HasListedEffect( uint32_t unit ) const = 0;
	// Gear the unit carries of types its owner purchased.
	virtual uint32_t CountPurchasedGear( uint32_t unit ) const = 0;
	virtual bool	 CanTargetUnit( uint32_t unit, uint32_t gear, uint32_t target, bool range ) const = 0;
	virtual bool	 CanTargetBuilding( uint32_t unit, uint32_t gear, uint32_t building, bool range ) const = 0;
	virtual bool	 CanTargetLocation( uint32_t unit, uint32_t gear, const Q_Vector &position, bool range ) const = 0;

	// The radius queries (live units out of limbo, horizontal distance not above the radius) in query order;
	// visibleOnly skips hidden units the player has not detected. Allies include the player itself.
	virtual void UnitsInRadius( int32_t player, const Q_Vector &centre, float radius, bool enemies, bool visibleOnly,
								std::vector<uint32_t> &out ) const = 0;
	virtual void BuildingsInRadius( int32_t player, const Q_Vector &centre, float radius, bool enemies, std::vector<uint32_t> &out ) const = 0;
	// The player's own sight (fog of war) at a position.
	virtual bool IsVisibleTo( int32_t player, const Q_Vector &position ) const = 0;

	virtual void	 GetPlayerUnits( int32_t player, std::vector<uint32_t> &out ) const = 0;
	virtual uint32_t CountUnitsOfType( int32_t player, int32_t type ) const = 0;
	virtual uint32_t GetFirstUnitOfType( int32_t player, int32_t type ) const = 0;
	virtual void	 GetPlayerBuildings( int32_t player, std::vector<uint32_t> &out ) const = 0;
	// The unit's place in the building's garrison, -1 none.
	virtual int32_t	 GetGarrisonIndex( uint32_t building, uint32_t unit ) const = 0;
	virtual void	 ReleaseGarrisoned( uint32_t building, int32_t index ) = 0;
	virtual void	 GetPlayerObjects( int32_t player, std::vector<GearObjectView> &out ) const = 0;
	virtual void	 TriggerObject( uint32_t object ) = 0;

	// Orders in issue mode 1, the script flag clear (the aimed ones with both flags set).
	virtual void IssueActivate( uint32_t unit, int32_t gearType ) = 0;
	virtual void IssueTargetUnit( uint32_t unit, uint32_t target, int32_t gearType ) = 0;
	virtual void IssueTargetBuilding( uint32_t unit, uint32_t building, int32_t gearType ) = 0;
	virtual void IssueTargetLocation( uint32_t unit, const Q_Vector &position, int32_t gearType ) = 0;
	virtual bool Deactivate( uint32_t unit, uint32_t gear ) = 0;
};

// The first hero type that lists the gear type in one of its four slots; -1 none.
int32_t FindHeroTypeForBattleGear( int32_t gearType );
// The rank of a battle-gear class (table 145); a class outside the table ranks below every other.
int64_t GetBattleGearClassRank( int32_t gearClass );
// 1 when the first gear type's class ranks higher, -1 when the second's does, 0 on equal rank.
int32_t CompareBattleGearRank( int32_t gearA, int32_t gearB );

// The world the gear planner reads: the game's unless a test set its own (null: the game's again).
BattleGearWorld &GetBattleGearWorld();
void			 SetBattleGearWorld( BattleGearWorld *world );

class AIBattleGearPlanner : public ComputerSubPlanner {
public:
	enum Event : int32_t {
		EVENT_SCAN = 0,
		EVENT_ATTACKED,
		EVENT_ALLY_ATTACKED,
		EVENT_ATTACK_ORDERED,
		EVENT_MELEE_STARTED,
		EVENT_RANGED_STARTED,
		EVENT_SET_OUT,
		EVENT_PARTY_ATTACK,
		NUM_EVENTS
	};
	static constexpr int32_t NUM_GEAR_TYPES = 55;

	// The per-think scan and the two after-scan tasks.
	void Update( uint32_t now );
	void OnUnitAttacked( uint32_t victim, uint32_t attacker );
	void OnAllyAttacked( uint32_t unit, uint32_t victim, uint32_t attacker );
	void OnAttackOrdered( uint32_t unit, uint32_t target );
	void OnMeleeAttackStarted( uint32_t unit, uint32_t target );
	void OnRangedAttackStarted( uint32_t unit, uint32_t target );
	// The war parties' hooks.
	void OnWarPartyDeployed( uint32_t unit );
	void OnWarPartySetOut( uint32_t unit );
	void OnWarPartyAttack( uint32_t unit );

	// The game's notices (pointers resolved to handle words).
	void NotifyAttacked( BaseObject *victim, BaseObject *attacker );
	void NotifyAllyAttacked( Unit *unit, Unit *victim, BaseObject *attacker );
	void NotifyAttackOrdered( Unit *unit, uint32_t target );
	void NotifyMeleeAttackStarted( Unit *unit );
	void NotifyRangedAttackStarted( Unit *unit );
	void OfferOnLaunch( Unit &unit );
	void OfferOnDeparture( Unit &unit );
	void OfferOnAttack( Unit &unit );

	// The rule name of a gear type in an event ("" none); for the tests and the docs.
	static const char *GetRuleName( int32_t gearType, Event event );

	// The two after-scan tasks.
	void EjectGarrisonedUnit();
	void TriggerTimedObjects();

private:
	struct Offer {
		Event		 event = EVENT_SCAN;
		GearUnitView unit;
		uint32_t	 gear = 0;
		GearView	 g;
		uint32_t	 other = GEAR_NO_HANDLE; // attacker or target (unit or building)
		uint32_t	 victim = GEAR_NO_HANDLE;
	};

	bool Enabled() const;
	// Who is considered, then the gear walk; true when a gear was used.
	bool OfferUnit( Event event, uint32_t unit, uint32_t other, uint32_t victim );
	bool Decide( Offer &o );
	bool ApplyRule( int32_t rule, Offer &o );

	// Readiness.
	static bool CanSwitchOn( const GearView &g );
	static bool CanSwitchOffGear( const GearView &g );
	bool		CanAimUnit( const Offer &o, uint32_t target, bool range ) const;
	bool		CanAimBuilding( const Offer &o, uint32_t target, bool range ) const;
	bool		CanAimLocation( const Offer &o, const Q_Vector &at, bool range ) const;

	// Area counts round a position for the owner.
	void Units( const Q_Vector &at, float radius, bool enemies, bool visibleOnly, std::vector<GearUnitView> &out ) const;
	void WithoutEffect( std::vector<GearUnitView> &list, int32_t effect ) const;
	bool HasGearType( uint32_t unit, int32_t type ) const;

	bool SwitchOn( Offer &o );
	bool AimUnit( Offer &o, uint32_t target );
	bool AimBuilding( Offer &o, uint32_t target );
	bool AimLocation( Offer &o, const Q_Vector &at );

	// The rules.
	bool RuleS( int32_t n, Offer &o );
	bool RuleF1( Offer &o );
	bool RuleF2( Offer &o );
	bool RuleU( int32_t n, Offer &o );
	bool RuleU11( Offer &o );
	bool RuleU12( Offer &o );
	bool RuleU13( Offer &o );
	bool RuleB( int32_t n, Offer &o );
	bool RuleP( int32_t n, Offer &o );
};

#endif
