#ifndef AI_COMPUTERPLAYER_H
#define AI_COMPUTERPLAYER_H

#include <cstdint>

#include <vector>

#include "ai/AIBuildPlanner.h"
#include "ai/AIDefence.h"
#include "ai/ComputerProfileList.h"
#include "ai/ComputerSubPlanners.h"
#include "ai/RegionMap.h"
#include "ai/warparty/WarPartyManager.h"
#include "base/Q_Vector.h"

class BaseObject;
class StateHash;
class Unit;

/*
===============================================================================

	ComputerPlayer

	One computer-controlled player slot: its profile (index and a copy of
	the eleven values taken when the index is set; it decides only from the
	copy), its ten switches, the unit types it may train, its base, its
	expansion sites, its attack plan, its budget and its planners. A think
	runs fifteen steps in a fixed order (Update); the planners ask for
	units, buildings and techniques through the request queue, which lives
	for one think. The region map's front notices set the attack target and
	the last reported region. Draws come from g_AIRandom only.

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

// A unit, building or technique wanted for one think.
struct ProductionRequest {
	static constexpr int32_t KIND_UNIT = 0;
	static constexpr int32_t KIND_BUILDING = 1;
	static constexpr int32_t KIND_TECHNIQUE = 2;

	int32_t	 kind = -1;
	int32_t	 type = -1;
	int32_t	 site = -1;
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	int32_t	 reason = -1;
	int32_t	 extra1 = -1;
	int32_t	 extra2 = 0;
	float	 priority = 3.4028235e38f;
};

// An expansion: a resource cluster of the region map, whose id is the site id.
struct ExpansionSite {
	Q_Vector	position;
	int32_t		word = 0;
	int32_t		clusterId = -1;
	RegionNode *region = nullptr;
};

struct AttackPlan {
	static constexpr int32_t NO_TARGET = 0;
	static constexpr int32_t CHOOSE_ENEMY = 1;
	static constexpr int32_t ATTACK_PLAYER = 2;
	static constexpr int32_t SECURE_SITE = 3;
	static constexpr int32_t NO_ENEMY_LEFT = 5;

	int32_t state = -1;
	int32_t targetPlayer = -1;
	int32_t word2 = -1;
	int32_t word3 = -1;
	int32_t siteId = -1;

	void Reset() { *this = AttackPlan(); }
};

// The hero to train, or the battle gear to buy for the heroes in hand, and the power levels it needs. Empty when
// the hero type and all four gear fields are -1; the weight is a draw candidate's.
struct HeroChoice {
	int32_t heroType = -1;
	int32_t gear[4] = { -1, -1, -1, -1 };
	int32_t cost = 0;
	float	weight = 1.0f;

	bool IsEmpty() const { return heroType == -1 && gear[0] == -1 && gear[1] == -1 && gear[2] == -1 && gear[3] == -1; }
	void Clear() { *this = HeroChoice(); }
};

// What the hero planner counts of a player's heroes; tests put their own in place (null: the game's managers).
typedef bool ( *HeroCensusTest )( int32_t player, int32_t unitType );
void SetHeroCensus( HeroCensusTest living, HeroCensusTest inProduction );

struct ComputerBudget {
	int32_t food = 0;
	int32_t ore = 0;
	int32_t powerLevels = 0;
	int32_t freePopulation = 0;
};

class ComputerPlayer {
public:
	static constexpr uint32_t MAX_REQUESTS = 25;
	static constexpr float	  URGENT_PRIORITY = 80.0f;
	static constexpr int32_t  NUM_UNIT_TYPES = 80;
	static constexpr int32_t  NUM_SLOTS = 9;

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
	// One think: the fifteen steps in their order.
	void Update( uint32_t now );

	// ---- think steps ----
	void LocateBase();
	void PruneExpansionSites();
	void UpdateAttackPlan();
	void CollectIdleUnits();
	void UpdateBudget();
	void ProcessRequests();
	void CheckArmageddon();
	void StartArmageddon();

	// ---- request queue (highest priority first; one per kind and type; at most 25) ----
	void								  AddBuildingRequest( int32_t type, float priority, int32_t site, const Q_Vector &position, int32_t reason,
															  int32_t extra1, int32_t extra2 );
	void								  AddUnitRequest( int32_t type, float priority, int32_t site, const Q_Vector &position, int32_t reason,
														  int32_t extra1, int32_t extra2 );
	void								  AddTechniqueRequest( int32_t type, float priority, int32_t reason, int32_t extra1, int32_t extra2 );
	void								  ClearRequests() { requests.clear(); }
	const std::vector<ProductionRequest> &GetRequests() const { return requests; }

	// ---- idle units and expansion sites ----
	uint32_t			 GetIdleUnitCount() const { return static_cast<uint32_t>( idleUnits.size() ); }
	Unit				*GetIdleUnit( uint32_t i ) const { return i < idleUnits.size() ? idleUnits[i] : nullptr; }
	void				 RemoveIdleUnit( Unit *unit );
	// Of the type, reachable, nearest in x and y to the position; the first on a tie.
	Unit				*FindNearestIdleUnit( int32_t unitType, const Q_Vector &position ) const;
	uint32_t			 GetExpansionSiteCount() const { return static_cast<uint32_t>( expansionSites.size() ); }
	const ExpansionSite *GetExpansionSite( uint32_t i ) const { return i < expansionSites.size() ? &expansionSites[i] : nullptr; }
	const ExpansionSite *FindExpansionSite( int32_t siteId ) const;
	bool				 IsExpansionSite( const RegionNode *region ) const;
	void				 AddExpansionSite( const ExpansionSite &site ) { expansionSites.push_back( site ); }

	// ---- attack plan ----
	const AttackPlan &GetAttackPlan() const { return attackPlan; }
	AttackPlan		 &GetAttackPlan() { return attackPlan; }
	void			  OnWarPartyDeployed();
	// A party of the kind was planned: a new hero decision for its tactic.
	void			  OnWarPartyPlanned( int32_t kind ) { PlanHeroes( kind ); }

	// ---- heroes (ai/ComputerHeroPlanner.cpp); tactic is a row of table 125 or -1 ----
	void			  PlanHeroes( int32_t tactic );
	void			  UpdateHeroTraining( int32_t tactic );
	void			  ChooseHero( int32_t tactic );
	void			  ChooseHeroGear( int32_t tactic, bool requireHighClass );
	bool			  CarryOutHeroChoice( int32_t tactic );
	// The hero types of which the player has a live unit or one in production, in type order.
	void			  GetHeroesInHand( std::vector<int32_t> &out ) const;
	const HeroChoice &GetHeroChoice() const { return heroChoice; }
	void			  SetHeroChoice( const HeroChoice &choice ) { heroChoice = choice; }

	// A unit converted to another player.
	void OnUnitLost( Unit *unit );

	// ---- state read by the planners ----
	const ComputerBudget  &GetBudget() const { return budget; }
	ComputerBudget		  &GetBudget() { return budget; }
	const Q_Vector		  &GetBasePosition() const { return basePosition; }
	RegionNode			  *GetBaseRegionRecord() const { return baseRegionRecord; }
	RegionNode			  *GetBaseLevelRegion() const { return baseLevelRegion; }
	bool				   IsOreExhausted() const { return oreExhausted; }
	bool				   IsFoodExhausted() const { return foodExhausted; }
	bool				   IsArmageddonActive() const { return armageddonActive; }
	bool				   HasThought() const { return hasThought; }
	AIBuildPlanner		  &GetBuildPlanner() { return buildPlanner; }
	const AIBuildPlanner  &GetBuildPlanner() const { return buildPlanner; }
	AIBaseManager		  &GetBaseManager() { return baseManager; }
	const AIBaseManager	  &GetBaseManager() const { return baseManager; }
	AIProductionPlanner	  &GetUnitPlanner() { return unitPlanner; }
	AIProductionPlanner	  &GetTechniquePlanner() { return techniquePlanner; }
	WarPartyManager		  &GetWarParties() { return warParties; }
	AIDefence			  &GetDefence() { return defence; }
	AIRoutePlanner		  &GetRoutePlanner() { return routePlanner; }
	AIBattleGearPlanner	  &GetBattleGearPlanner() { return battleGearPlanner; }
	const WarPartyManager &GetWarParties() const { return warParties; }
	// The latches; tests and loading only.
	void				   SetLatches( bool ore, bool food, bool armageddon ) {
						  oreExhausted = ore;
						  foodExhausted = food;
						  armageddonActive = armageddon;
	}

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

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	bool Start( int32_t id );
	bool InitPlanners();
	void InsertRequest( const ProductionRequest &request );
	bool TakeSameRequest( int32_t kind, int32_t type, float priority );

	int32_t						   playerId = -1;
	int32_t						   profileIndex = 0;
	bool						   hasProfile = false;
	ComputerProfile				   profile;
	uint8_t						   switches[NUM_COMPUTER_SWITCHES] = {};
	uint32_t					   trainable[( NUM_UNIT_TYPES + 31 ) / 32] = {};
	Q_Vector					   startPosition;
	Q_Vector					   basePosition;
	RegionNode					  *baseRegionRecord = nullptr;
	RegionNode					  *baseLevelRegion = nullptr;
	std::vector<ExpansionSite>	   expansionSites;
	AttackPlan					   attackPlan;
	uint32_t					   reserved = 0;
	RegionNode					  *frontNode = nullptr;			// the attack target region
	RegionNode					  *currentThreatNode = nullptr; // the region last reported
	ComputerBudget				   budget;
	bool						   oreExhausted = false;
	bool						   foodExhausted = false;
	bool						   armageddonActive = false;
	HeroChoice					   heroChoice;
	AIBuildPlanner				   buildPlanner;
	AIProductionPlanner			   unitPlanner;
	AIProductionPlanner			   techniquePlanner;
	AIBaseManager				   baseManager;
	RegionMap					   regionMap;
	WarPartyManager				   warParties;
	AIDefence					   defence;
	AIBattleGearPlanner			   battleGearPlanner;
	AIRoutePlanner				   routePlanner;
	std::vector<ProductionRequest> requests;
	std::vector<Unit *>			   idleUnits;
	bool						   hasThought = false;
	Record						   record;
};

#endif
