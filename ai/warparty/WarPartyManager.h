#ifndef AI_WARPARTY_WARPARTYMANAGER_H
#define AI_WARPARTY_WARPARTYMANAGER_H

#include <cstdint>
#include <vector>

#include "ai/AIBuildPlanner.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyComposition.h"

class ComputerPlayer;
class StateHash;
class Unit;
struct ComputerPlace;

/*
===============================================================================

	WarPartyManager

	A computer player's 16 war parties (ids 0 to 15): hands them out and
	takes them back, runs them once per think, and plans the player's own
	party (kind, deadline, budgets and worker split) when none is
	gathering. Its draws come from g_AIRandom only, in a fixed order.

===============================================================================
*/

class WarPartyManager {
public:
	static constexpr uint32_t NUM_WAR_PARTIES = 16;
	static constexpr int32_t  NUM_KINDS = 14;

	WarPartyManager() = default;
	WarPartyManager( const WarPartyManager & ) = delete;
	WarPartyManager &operator=( const WarPartyManager & ) = delete;

	// Ids 0 to 15, every party free in id order.
	bool InitForPlayer( ComputerPlayer *player );
	// Every party released, the owner gone.
	void Clear();
	void ReleaseAll();

	WarParty *CreateWarParty();
	// The party of that index when it is free (loading).
	WarParty *CreateWarPartyAt( uint32_t index );
	WarParty *GetWarPartyAt( uint32_t index ) { return index < NUM_WAR_PARTIES ? &parties[index] : nullptr; }
	void	  ReleaseWarParty( WarParty &party );
	// An active party of the id; null when none.
	WarParty *FindWarParty( uint32_t id );
	void	  Update( uint32_t now );

	uint32_t CountLaunchedOfKindType( int32_t t ) const;
	uint32_t CountOfKindType( int32_t t ) const;
	void	 DisbandUnlaunched();
	void	 DisbandKindType2();
	// The parties of an expansion site (the economy's).
	void	 DisbandSite( int32_t ) {}
	void	 OnUnitLost( Unit *unit );
	uint32_t CountOpenRequests( uint32_t buildingHandle, int32_t unitType ) const;

	bool		   CanPlanWarParty() const;
	void		   PlanWarParty();
	int32_t		   ChooseWarPartyKind();
	ComputerPlace *ChooseTargetSite( bool anyOwner, const RegionNode *excludedRegion );
	ComputerPlace *ChooseAlliedSite();
	static void	   ScaleWeights( std::vector<float> &weights );
	// ---- composition ----
	// The party's unit requests by role within the budgets; returns their food and ore cost.
	void		   PlanComposition( WarParty &party, int32_t oreBudget, int32_t foodBudget, uint32_t assemblyTime, int32_t &foodCost,
									int32_t &oreCost );
	// min + a draw below (max − min) × g; g from the launches, or from the budgets after three.
	uint32_t	   ChooseRoleCount( int32_t role, int32_t oreBudget, int32_t foodBudget );
	void		   AddRoleUnits( WarParty &party, int32_t role, uint32_t count, int32_t oreBudget, int32_t foodBudget, uint32_t assemblyTime,
								 int32_t &foodSpent, int32_t &oreSpent );
	void		   BuildRoleCandidates( int32_t role, int32_t side, std::vector<UnitCandidateSet> &out ) const;
	void		   ScoreUnitTypes( int32_t role, int32_t side, int32_t criteriaRow, std::vector<UnitCandidate> &out ) const;
	// The criterion's factor for the unit type; numeric metrics against the reference value.
	float		   EvaluateCriterion( int32_t unitType, int32_t metric, int32_t mode, float strength, float reference ) const;

	uint32_t					   GetLaunchedCount() const { return launchedCount; }
	void						   OnPartyLaunched() { launchedCount++; }
	const std::vector<WarParty *> &GetActiveList() const { return active; }
	const std::vector<WarParty *> &GetFreeList() const { return freeList; }
	ComputerPlayer				  *GetOwner() const { return owner; }

	void AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	void		   RemoveFromActive( WarParty *party );
	// Candidate weights steps 3 to 6 of the site choice.
	ComputerPlace *PickSite( std::vector<ComputerPlace *> &candidates, bool enemyStep );

	ComputerPlayer		   *owner = nullptr;
	uint32_t				launchedCount = 0;
	WarParty				parties[NUM_WAR_PARTIES];
	std::vector<WarParty *> freeList;
	std::vector<WarParty *> active;
};

// The hero unit types (present rows with the hero flag, both sides), ascending id.
void GetHeroUnitTypes( std::vector<int32_t> &out );

#endif
