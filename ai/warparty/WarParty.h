#ifndef AI_WARPARTY_WARPARTY_H
#define AI_WARPARTY_WARPARTY_H

#include <cstdint>
#include <vector>

#include "ai/SpatialQueries.h"
#include "ai/warparty/WarPartyOrders.h"
#include "base/Q_Vector.h"

class Building;
class ComputerPlayer;
struct ComputerPlace;
struct PathRequest;
class StateHash;
class Unit;
struct RegionNode;

/*
===============================================================================

	WarParty

	A group of one computer player's units gathered, sent out and fought
	with as one body; one of the 16 of its player's WarPartyManager, named
	elsewhere by its id. It is made with a kind (a row of the kind table,
	database table 125) and a mission, fills its unit requests from the
	player's free units, workers and production, launches, and then runs
	its order queue until it is disbanded and handed back.

	Members, their training buildings and the leader are kept by handle
	word and resolved at each use: a unit whose slot was reused is no
	member (not live) and a building that no longer resolves trains
	nothing for the party.

===============================================================================
*/

static constexpr uint32_t WAR_PARTY_NO_HANDLE = 0xFFFFFFFFu;

struct WarPartyUnitRequest {
	uint32_t unit = WAR_PARTY_NO_HANDLE;			 // handle word; none while open
	uint32_t trainingBuilding = WAR_PARTY_NO_HANDLE; // handle word
	int32_t	 unitType = -1;
	int32_t	 role = -1;
};

struct WarPartyMission {
	int32_t				  purpose = -1;
	int32_t				  kind = -1;
	int32_t				  state = -1;
	RegionNode			 *targetRegion = nullptr;
	RegionNode			 *stagingRegion = nullptr;
	std::vector<uint32_t> targetList;
};

struct WarPartyWaypoint {
	Q_Vector position;
	int32_t	 kind = 0;
	int32_t	 word = 0;
};

// A scout point and its shuffle key.
struct WarPartyScoutPoint {
	Q_Vector position;
	float	 key = 0.0f;
};

struct WarPartyLaunchRecord {
	Q_Vector position;
	uint32_t words[10] = {};
	uint32_t more[2] = {}; // more[1]: the members' health at launch, as a float's bits
	uint8_t	 bytes[2] = {};
};

// A row of the kind table; kind type -1 and no flanks for a kind outside the table or an absent row.
struct WarPartyKindRecord {
	int32_t kindType = -1;
	int32_t firstFlank = -1;
	int32_t secondFlank = -1;
};
WarPartyKindRecord GetWarPartyKindRecord( int32_t kind );

class WarParty {
public:
	static constexpr uint32_t DEFAULT_DEADLINE = 120000;

	WarParty();
	~WarParty();
	WarParty( const WarParty & ) = delete;
	WarParty &operator=( const WarParty & ) = delete;

	// ---- life cycle ----
	bool Init( ComputerPlayer &owner );
	void Reset() { Clear(); }
	void Clear();
	void Update( uint32_t now );

	// ---- data ----
	void						SetId( uint32_t newId ) { id = newId; }
	uint32_t					GetId() const { return id; }
	ComputerPlayer			   *GetOwner() const { return owner; }
	int32_t						GetPlayerSlot() const;
	int32_t						GetKind() const { return mission.kind; }
	int32_t						GetKindType() const;
	void						SetPlan( const int32_t plan[5] );
	const int32_t			   *GetPlan() const { return plan; }
	void						SetMission( const WarPartyMission &m );
	WarPartyMission			   &GetMission() { return mission; }
	const WarPartyMission	   &GetMission() const { return mission; }
	bool						IsLaunched() const { return launched; }
	bool						IsDisbanded() const { return disbanded; }
	uint32_t					GetCreationTime() const { return creationTime; }
	uint32_t					GetLaunchDeadline() const { return launchDeadline; }
	void						SetLaunchDeadline( uint32_t t ) { launchDeadline = t; }
	float						GetFillRatio() const { return fillRatio; }
	float						GetPatience() const { return patience; }
	WarPartyOrderQueue		   &GetOrderQueue() { return orderQueue; }
	const WarPartyLaunchRecord &GetLaunchRecord() const { return launchRecord; }

	// ---- membership ----
	void									AddUnitRequest( int32_t unitType, int32_t role );
	void									AddUnit( Unit &unit );
	void									RemoveUnit( Unit &unit );
	// Also in the sub-parties, recursively; true when the unit was found and removed.
	bool									RemoveUnitHere( Unit &unit );
	const WarPartyUnitRequest			   *FindUnitRequest( const Unit &unit ) const;
	std::vector<WarPartyUnitRequest>	   &GetRequests() { return requests; }
	const std::vector<WarPartyUnitRequest> &GetRequests() const { return requests; }
	// The request's unit when it is a live member; else null.
	static Unit							   *GetLiveUnit( const WarPartyUnitRequest &r );
	// Alive (neither dead nor incapacitated), released or not, when its handle resolves.
	static Unit							   *GetLivingUnit( const WarPartyUnitRequest &r );
	void									ChooseLeader();
	Unit								   *GetLeader() const;
	void									GetNumUnits( uint32_t &count ) const;
	void									GetAverageHealth( uint32_t count, float &out ) const;
	void									Disband();
	void									DeleteWarParty();
	void									AbsorbSubParties();
	void									AbsorbWarParty( WarParty &other );
	void									PruneMembers();
	void									SendWoundedHome();
	WarParty							   *GetParent() const { return parent; }
	const std::vector<WarParty *>		   &GetSubParties() const { return subParties; }
	// Makes sub a flank party of this one.
	void									AttachSubParty( WarParty &sub );

	// ---- attack focus ----
	void							ClearAttackFocusList() { attackFocus.clear(); }
	void							ResetAttackFocusList();
	void							AddAttackFocus( const AttackFocus &f ) { attackFocus.push_back( f ); }
	const std::vector<AttackFocus> &GetAttackFocusList() const { return attackFocus; }
	std::vector<WarPartyWaypoint>  &GetRoute() { return route; }

	// ---- assembly and launch ----
	void  Recruit();
	float ComputeFillRatio() const;
	// From the game time of the think.
	void  UpdatePatience( uint32_t now );
	void  CheckReadiness();
	bool  HasRequiredWorkers() const;
	void  CheckLaunchWhenIdle();
	void  AddReachableIdleUnits();
	void  PullIdleUnits();
	void  Launch( bool force );
	void  OfferGearOnLaunch();
	// One step of the behaviour of the kind type, while launched and no scripted order or task heads the queue.
	void  RunBehaviour( uint32_t now );

	// ---- behaviours ----
	// The head order is not the Idle order.
	bool		IsBusy() const;
	bool		IsEngaged() const;
	bool		AreAllIdle() const;
	bool		CanAllMove() const;
	// Not busy, all idle and all able to move.
	bool		IsReadyToMoveOn() const { return !IsBusy() && AreAllIdle() && CanAllMove(); }
	bool		PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request );
	bool		PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request );
	void		ClearRoute() { route.clear(); }
	// Waypoints of the top kinds (8 to 10) pulled 1% towards their successor; the last one 1% back towards from.
	static void PullTopWaypoints( std::vector<WarPartyWaypoint> &route, const Q_Vector &from );
	// Role 8 makes flank parties of kind 7, role 7 of kind 8.
	void		DetachFlankParties( int32_t role );
	bool		IsReadyToStrike() const;
	bool		AreSubPartiesInPosition() const;
	bool		IsInPosition() const;
	void		OfferGearOnDeparture();
	void		OfferGearOnAttack();
	void		RunHoldSite();
	void		RunScout();
	void		RunCapturePlaces();
	void		RunGuardPlace();
	void		CollectScoutPoints( std::vector<WarPartyScoutPoint> &list ) const;
	static void ShuffleScoutPoints( std::vector<WarPartyScoutPoint> &list );
	// The members per point (members first when fewer points), as the scout spreads them.
	static void SplitScoutShares( uint32_t points, uint32_t members, std::vector<uint32_t> &shares );

	void AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	void RunAssault( int32_t type );
	void RunFlankMarch();
	void RunFlankStrike();
	// Engagement rules of the assault kind types; the state as they leave it.
	void ApplyEngagement( int32_t type );
	// States 0, 6 and 25: true when the party converged and moved on.
	bool ChooseTargetAndConverge( bool placeChoice );
	void SendMarchBatch( bool regroup );
	void AttackTarget( float radius, bool flag1, int32_t mode );
	bool AnySubPartyBusy() const;
	bool GetTargetPoint( Q_Vector &out ) const;
	// Capture and guard: the place's point made clear, the staging region and the route; true on success.
	bool PlanRouteToPlace( const ComputerPlace &place );
	// Pulls members straying beyond the place's radius back onto its point.
	void PullStraysToPlace( const ComputerPlace &place );
	void TakeIntoRequest( WarPartyUnitRequest &r, Unit &u );
	void AbsorbMembersOf( WarParty &other, int32_t role );

	ComputerPlayer					*owner = nullptr;
	uint32_t						 id = 0xFFFFFFFFu;
	bool							 launched = false;
	bool							 disbanded = true;
	uint32_t						 creationTime = 0;
	uint32_t						 launchDeadline = 0;
	int32_t							 plan[5] = { -1, -1, -1, -1, -1 };
	WarPartyMission					 mission;
	WarPartyOrderQueue				 orderQueue;
	std::vector<WarPartyUnitRequest> requests;
	uint32_t						 leader = WAR_PARTY_NO_HANDLE;
	WarParty						*parent = nullptr;
	std::vector<WarParty *>			 subParties;
	WarPartyLaunchRecord			 launchRecord;
	std::vector<AttackFocus>		 attackFocus;
	std::vector<WarPartyWaypoint>	 route;
	float							 fillRatio = 0.0f;
	float							 patience = 0.0f;
};

// The default path request's reachability from a position to another.
bool WarPartyPathExists( const Q_Vector &from, const Q_Vector &to );
// A unit's own path request.
bool WarPartyUnitPathExists( Unit &unit, const Q_Vector &to );

#endif
