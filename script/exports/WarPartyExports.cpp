/*
 * Turns script calls about war parties into work on a computer player's war-party manager. Apart
 * from creation, the exports look the party up afresh from player and id, so no pointer is kept
 * between calls. A script creates a party, adds units and focus entries, then launches it with a
 * deploy call; adding units and deploying are refused once it is launched. Most deploy variants
 * work out a point and hand it to DeployWarPartyToPosition, while move, guard and patrol calls go
 * to the Issue functions.
 */
#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/RegionMap.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyManager.h"
#include "ai/warparty/WarPartyOrders.h"
#include "app/GameClock.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "pathing/PathManager.h"
#include "pathing/PathRequest.h"
#include "pathing/PlacementQueries.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	War-party exports

	A call is honoured only for a slot 0..8 that holds an active computer
	player with its opponent; the war party is found by id in that
	opponent's manager. Orders carry the scripted flag (not the clear);
	the last flag of an order queues it (true) or replaces the queue.

===============================================================================
*/

namespace {

// Handed back when no party was made. ScriptWarParty refuses it before any lookup, so a script can
// pass the result of a failed creation to the other calls and they do nothing.
constexpr uint32_t NO_WAR_PARTY = 0xFFFFFFFFu;
constexpr int32_t  SCRIPT_PURPOSE = 2;
constexpr float	   DEPLOY_SEARCH_RADIUS = 35.0f;

// The number is unsigned, so one upper bound is enough: a script's -1 arrives as 4294967295 and
// fails it. The bound stands before the cast, so the managers are only asked about slots 0 to 8.
// The final lookup may give null as well, so callers test the result.
ComputerPlayer *ScriptComputer( uint32_t player ) {
	if ( player > 8 ) {
		return nullptr;
	}
	const int32_t slot = static_cast<int32_t>( player );
	if ( !g_PlayerManager.IsPlayerActive( slot ) || !g_PlayerManager.IsComputerPlayer( slot ) ) {
		return nullptr;
	}
	return g_ComputerOpponentManager.FindAIPlayer( slot );
}

// An unknown player and an unknown party both come back as null, and each export tests for that
// before it touches the party.
WarParty *ScriptWarParty( uint32_t player, uint32_t id ) {
	if ( id == NO_WAR_PARTY ) {
		return nullptr;
	}
	ComputerPlayer *computer = ScriptComputer( player );
	return computer != nullptr ? computer->GetWarParties().FindWarParty( id ) : nullptr;
}

// A handle may still resolve to a building that is dead or released; such an id is treated just
// like an unknown one.
Building *LiveBuilding( uint32_t id ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( id ) );
	return b != nullptr && !b->IsDead() && !b->IsReleased() ? b : nullptr;
}

Object *LiveObject( uint32_t id ) {
	Object *o = g_ObjectManager.Resolve( ObjectHandle( id ) );
	return o != nullptr && !o->IsDead() && !o->IsReleased() ? o : nullptr;
}

// The coordinates start at zero, so out is the origin if GetWaypoint writes nothing. The result is
// true on every path, which is why callers go straight on with out.
bool WaypointPosition( const BattleScriptInterface &script, uint32_t waypoint, Q_Vector &out ) {
	float x = 0.0f, y = 0.0f, z = 0.0f;
	script.GetWaypoint( waypoint, x, y, z );
	out = Q_Vector( x, y, z, 1.0f );
	return true;
}

} // namespace

void BattleScriptInterface::CreateWarParty( uint32_t player, int32_t kind, unsigned int &warPartyId ) {
	// Written before any test, so that each early return leaves the script with the no-party id
	// and not with whatever its variable held before.
	warPartyId = NO_WAR_PARTY;
	ComputerPlayer *computer = ScriptComputer( player );
	if ( computer == nullptr ) {
		return;
	}
	// Runs before the party exists, so the new party takes no part in this forced update.
	g_ComputerOpponentManager.ForceUpdate( static_cast<int32_t>( player ), g_GameClock.GetGameTime() );
	WarParty *party = computer->GetWarParties().CreateWarParty();
	if ( party == nullptr ) {
		return;
	}
	warPartyId = party->GetId();
	// Only purpose, kind and state are set here. The target region comes later from a deploy call,
	// which writes it through the reference GetMission returns.
	WarPartyMission mission;
	mission.purpose = SCRIPT_PURPOSE;
	mission.kind = kind;
	mission.state = -1;
	party->SetMission( mission );
}

// This wrapper and the seven below it differ only in the kind they pass, 0 to 5 and then 10 and
// 11. CreateWarParty stores the number in the mission unchanged, so it must match what the
// war-party code expects.
void BattleScriptInterface::CreateAssaultWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 0, warPartyId );
}

void BattleScriptInterface::CreateAssaultFlankWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 1, warPartyId );
}

void BattleScriptInterface::CreateChargeWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 2, warPartyId );
}

void BattleScriptInterface::CreateRaidingWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 3, warPartyId );
}

void BattleScriptInterface::CreateRaidFlankWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 4, warPartyId );
}

void BattleScriptInterface::CreateAssaultDoubleFlankWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 5, warPartyId );
}

void BattleScriptInterface::CreateRaidFixWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 10, warPartyId );
}

void BattleScriptInterface::CreateScoutWarParty( unsigned int player, unsigned int &warPartyId ) {
	CreateWarParty( player, 11, warPartyId );
}

// Makes no party and does not read the player; later calls given the resulting id are ignored.
void BattleScriptInterface::CreateRaidDistractWarParty( unsigned int, unsigned int &warPartyId ) {
	warPartyId = NO_WAR_PARTY;
}

// Only before the launch, and only a unit that can act.
void BattleScriptInterface::AddUnitToWarParty( unsigned int player, unsigned int warPartyId, unsigned int unitId ) {
	WarParty *party = ScriptWarParty( player, warPartyId );
	if ( party == nullptr || party->IsLaunched() ) {
		return;
	}
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && !u->IsReleased() ) {
		party->AddUnit( *u );
	}
}

/*
================
BattleScriptInterface::DeployWarPartyToPosition

An unwalkable point moves to a clear spot within 35; without one, or without a region there in the opponent's
map, the war party disbands. Otherwise it launches at once, fighting switch or not.
================
*/
void BattleScriptInterface::DeployWarPartyToPosition( unsigned int player, unsigned int warPartyId, float x, float y, float z ) {
	WarParty *party = ScriptWarParty( player, warPartyId );
	// These refusals leave the party and its mission untouched, whereas the failures further down
	// disband it. The coordinates are therefore tested before anything in the mission is cleared.
	if ( party == nullptr || party->IsLaunched() || !ScriptFinite( x, y ) || !ScriptFinite( z ) ) {
		return;
	}
	// A reference into the party, so the writes below change its own mission without another
	// SetMission. The old targets are dropped before the new one is sought and cannot outlast a
	// failed deploy.
	WarPartyMission &mission = party->GetMission();
	mission.targetRegion = nullptr;
	mission.stagingRegion = nullptr;
	mission.targetList.clear();
	Q_Vector where( x, y, z, 1.0f );
	// Without a path manager the point cannot be tested and is handled like an unwalkable one. A
	// walkable point skips the search and is used exactly as given.
	if ( g_PathManager == nullptr || !g_PathManager->IsPositionWalkable( where, GetDefaultPathRequest().passMask ) ) {
		Q_Vector clear;
		if ( !FindClearPositionWithFilter( where, 0.1f, clear, DEPLOY_SEARCH_RADIUS, 0, -1, 0, false, false, nullptr ) ) {
			party->Disband();
			return;
		}
		where = clear;
	}
	// The region is looked up at the corrected point, because the search may have moved it up to
	// 35 units, possibly into another region. Only the region goes into the mission; the exact
	// point is used no further.
	mission.targetRegion = party->GetOwner()->GetRegionMap().GetNodeAtPosition( where );
	if ( mission.targetRegion == nullptr ) {
		party->Disband();
		return;
	}
	party->Launch( true );
}

// An id that resolves to nothing leaves the party as it was, neither launched nor disbanded. The
// same holds for the building and object versions.
void BattleScriptInterface::DeployWarPartyToUnit( unsigned int player, unsigned int warPartyId, unsigned int unitId ) {
	if ( const Unit *u = ScriptResolveUnit( unitId ) ) {
		DeployWarPartyToPosition( player, warPartyId, u->position.x, u->position.y, u->position.z );
	}
}

void BattleScriptInterface::DeployWarPartyToBuilding( unsigned int player, unsigned int warPartyId, unsigned int buildingId ) {
	if ( const Building *b = LiveBuilding( buildingId ) ) {
		Q_Vector p;
		b->GetPosition( p );
		DeployWarPartyToPosition( player, warPartyId, p.x, p.y, p.z );
	}
}

void BattleScriptInterface::DeployWarPartyToObject( unsigned int player, unsigned int warPartyId, unsigned int objectId ) {
	if ( const Object *o = LiveObject( objectId ) ) {
		Q_Vector p;
		o->GetPosition( p );
		DeployWarPartyToPosition( player, warPartyId, p.x, p.y, p.z );
	}
}

void BattleScriptInterface::DeployWarPartyToWayPoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint ) {
	Q_Vector p;
	WaypointPosition( *this, waypoint, p );
	DeployWarPartyToPosition( player, warPartyId, p.x, p.y, p.z );
}

// The first focus entry that finds a target gives the one nearest the leader; the target player is not read.
void BattleScriptInterface::DeployWarPartyToPlayerID( unsigned int player, unsigned int warPartyId, unsigned int ) {
	WarParty *party = ScriptWarParty( player, warPartyId );
	if ( party == nullptr || party->IsLaunched() ) {
		return;
	}
	// The leader has to be chosen before he is read, since his position is the centre of the
	// target search. Without a leader the call ends and the party stays; without a target the
	// party is disbanded.
	party->ChooseLeader();
	Unit *leader = party->GetLeader();
	if ( leader == nullptr ) {
		return;
	}
	BaseObject *target = FindNearestAttackFocusTarget( static_cast<int32_t>( player ), leader->position, party->GetAttackFocusList(), leader );
	if ( target == nullptr ) {
		party->Disband();
		return;
	}
	Q_Vector p;
	target->GetPosition( p );
	// The party is looked up and tested a second time in there, and the target's position may
	// still be shifted to a clear spot, as when a building stands on it.
	DeployWarPartyToPosition( player, warPartyId, p.x, p.y, p.z );
}

// Takes the region straight from the owner's current threat node, so there is no point to test or
// move. As in DeployWarPartyToPosition, the old targets go first, and a missing region disbands
// the party.
void BattleScriptInterface::DeployWarPartyToLargestThreat( unsigned int player, unsigned int warPartyId ) {
	WarParty *party = ScriptWarParty( player, warPartyId );
	if ( party == nullptr || party->IsLaunched() ) {
		return;
	}
	WarPartyMission &mission = party->GetMission();
	mission.targetRegion = nullptr;
	mission.stagingRegion = nullptr;
	mission.targetList.clear();
	RegionNode *threat = party->GetOwner()->GetCurrentThreatNode();
	if ( threat == nullptr ) {
		party->Disband();
		return;
	}
	mission.targetRegion = threat;
	party->Launch( true );
}

// Without a party count is not written and keeps the caller's value, so a script should set it
// beforehand.
void BattleScriptInterface::AIWarPartyGetNumUnits( unsigned int player, unsigned int warPartyId, unsigned int &count ) {
	if ( const WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		party->GetNumUnits( count );
	}
}

void BattleScriptInterface::AIWarPartyDeleteWarParty( unsigned int player, unsigned int warPartyId ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		party->DeleteWarParty();
	}
}

void BattleScriptInterface::AIWarPartyClearOrders( unsigned int player, unsigned int warPartyId ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		IssueWarPartyClearOrders( *party );
	}
}

// From here on the orders have no launch test and reach a party whether or not it has been
// launched. flag1 and flag2 are passed through unread, and the closing true is the scripted flag.
void BattleScriptInterface::AIWarPartyConvergeWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		Q_Vector p;
		WaypointPosition( *this, waypoint, p );
		IssueWarPartyConverge( *party, p, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyMoveToWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		Q_Vector p;
		WaypointPosition( *this, waypoint, p );
		IssueWarPartyMove( *party, p, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyAttackWithFocus( unsigned int player, unsigned int warPartyId, unsigned int waypoint, float radius, bool flag1, bool flag2,
													   bool queue ) {
	WarParty *party = ScriptWarParty( player, warPartyId );
	// Only NaN and infinite radii are refused; zero or a negative radius goes on to the order as
	// it is.
	if ( party != nullptr && ScriptFinite( radius ) ) {
		Q_Vector p;
		WaypointPosition( *this, waypoint, p );
		IssueWarPartyAttackWithFocus( *party, p, radius, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyWaitForOrders( unsigned int player, unsigned int warPartyId, bool queue ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		IssueWarPartyWaitForOrders( *party, ScriptIssueMode( queue ), true );
	}
}

// Queued patrols add their point to the queued patrol order; the first one starts from the leader's place.
void BattleScriptInterface::AIWarPartyPatrol( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		// The leader must be settled before the order is issued, because a first patrol takes its
		// starting place from him.
		party->ChooseLeader();
		Q_Vector p;
		WaypointPosition( *this, waypoint, p );
		IssueWarPartyPatrol( *party, p, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyGuardUnit( unsigned int player, unsigned int warPartyId, unsigned int unitId, bool flag1, bool flag2, bool queue ) {
	WarParty   *party = ScriptWarParty( player, warPartyId );
	const Unit *u = ScriptActingUnit( unitId );
	// Party and target must both be good before anything is issued, so a bad target leaves the
	// present orders alone even when queue is false.
	if ( party != nullptr && u != nullptr && !u->IsReleased() ) {
		IssueWarPartyGuardTarget( *party, *u, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyGuardBuilding( unsigned int player, unsigned int warPartyId, unsigned int buildingId, bool flag1, bool flag2, bool queue ) {
	WarParty	   *party = ScriptWarParty( player, warPartyId );
	const Building *b = LiveBuilding( buildingId );
	if ( party != nullptr && b != nullptr ) {
		IssueWarPartyGuardTarget( *party, *b, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

// An object is guarded by place: its position is read once, so the guarded point does not follow
// an object that moves later. The unit and building versions hand over the target itself.
void BattleScriptInterface::AIWarPartyGuardObject( unsigned int player, unsigned int warPartyId, unsigned int objectId, bool flag1, bool flag2, bool queue ) {
	WarParty	 *party = ScriptWarParty( player, warPartyId );
	const Object *o = LiveObject( objectId );
	if ( party != nullptr && o != nullptr ) {
		Q_Vector p;
		o->GetPosition( p );
		IssueWarPartyGuardPosition( *party, p, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::AIWarPartyGuardWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		Q_Vector p;
		WaypointPosition( *this, waypoint, p );
		IssueWarPartyGuardPosition( *party, p, flag1, flag2, ScriptIssueMode( queue ), true );
	}
}

// DeployWarPartyToPlayerID searches with this list at the moment it is called, so changes to the
// list have to come before it to affect the target.
void BattleScriptInterface::ClearWarPartyAttackFocusList( unsigned int player, unsigned int warPartyId ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		party->ClearAttackFocusList();
	}
}

void BattleScriptInterface::ResetWarPartyAttackFocusList( unsigned int player, unsigned int warPartyId ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		party->ResetAttackFocusList();
	}
}

// Any focus value is stored; the target search finds nothing for one above 27.
void BattleScriptInterface::AddWarPartyAttackFocusType( unsigned int player, unsigned int warPartyId, int focus, unsigned int targetPlayer, int unitType,
														int buildingType ) {
	if ( WarParty *party = ScriptWarParty( player, warPartyId ) ) {
		AttackFocus f;
		f.type = focus;
		// The cast makes the player signed, so a script's 0xFFFFFFFF is stored as -1.
		f.player = static_cast<int32_t>( targetPlayer );
		f.unitType = unitType;
		f.buildingType = buildingType;
		party->AddAttackFocus( f );
	}
}
