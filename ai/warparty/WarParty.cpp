/*
 * Runs one war party of the computer opponent from its first unit requests to its end. Before
 * launch, Update recruits units into open requests, works out how full the party is and how
 * patient it still is, and launches when ready. After launch it drops lost members, keeps a
 * leader, runs the behaviour and the order queue, and sends badly hurt heroes home. The request
 * list serves as both wish list and membership, and a member's warPartyId mirrors it, so the two
 * must change together. Many steps can set disbanded, which is why it is tested again between
 * them.
 */
#include "ai/warparty/WarParty.h"


#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/warparty/WarPartyManager.h"
#include "buildings/ProductionQueue.h"
#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "database/ValueRecords.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "pathing/PathManager.h"
#include "pathing/PathRequest.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"

namespace {

// Parties store handle words and resolve them at each use, since a member can disappear between
// two updates. Callers must expect null.
Unit *ResolveUnit( uint32_t handle ) {
	if ( handle == WAR_PARTY_NO_HANDLE || !g_UnitManager.IsInitialised() ) {
		return nullptr;
	}
	return g_UnitManager.GetUnitByHandleWord( handle );
}

bool IsLive( const Unit *u ) {
	return u != nullptr && !u->IsDeadOrIncapacitated() && !u->IsReleased();
}

const UnitTypeRecord *UnitRow( int32_t type ) {
	return DbRowChecked<UnitTypeRecord>( 24, type );
}

// The integer by which unit types are ranked.
int32_t RankOf( const Unit &u ) {
	const UnitTypeRecord *row = u.GetTypeRecord();
	// -1 equals the starting best in ChooseLeader, so a unit without a type record is not picked
	// as leader.
	return row != nullptr ? row->field14 : -1;
}

// Free units of such a type are not taken by the top-ups (the type the computer leaves out of its planning).
bool IsRestrictedType( const UnitTypeRecord &t ) {
	return t.field94 != 0;
}

// A maximum of zero gives 0 instead of a division by zero, so such a unit counts as badly hurt.
float HealthFraction( const Unit &u ) {
	const float max = u.GetMaxHealth();
	return max > 0.0f ? u.GetHealth() / max : 0.0f;
}

// PullIdleUnits uses this to leave alone heroes whose current order or suborder comes from a
// script. A unit without a state carries no flag.
bool CarriesScriptFlag( Unit &u ) {
	UnitState *state = GetUnitState( &u );
	if ( state == nullptr ) {
		return false;
	}
	UnitOrder	 *order = state->GetCurrentOrder();
	UnitSuborder *suborder = state->GetCurrentSuborder();
	return ( order != nullptr && order->scripted ) || ( suborder != nullptr && suborder->scripted );
}


} // namespace

// Uses the default path settings, whereas WarPartyUnitPathExists uses the unit's own, so the two
// can disagree for the same pair of points.
bool WarPartyPathExists( const Q_Vector &from, const Q_Vector &to ) {
	return g_PathManager != nullptr && g_PathManager->CanFindPath( from, to, GetDefaultPathRequest() );
}

bool WarPartyUnitPathExists( Unit &unit, const Q_Vector &to ) {
	Q_Vector at;
	unit.GetPosition( at );
	return g_PathManager != nullptr && g_PathManager->CanFindPath( at, to, unit.pathRequest );
}

// The three values are the roles of the main group and the two flanks, by which CheckReadiness
// sorts the requests. An unknown kind returns a default-constructed record.
WarPartyKindRecord GetWarPartyKindRecord( int32_t kind ) {
	WarPartyKindRecord		out;
	const ThreeValueRecord *row = DbRowChecked<ThreeValueRecord>( 125, kind );
	if ( row != nullptr ) {
		out.kindType = row->value1;
		out.firstFlank = row->value2;
		out.secondFlank = row->value3;
	}
	return out;
}

WarParty::WarParty() {
	Clear();
}

// The manager releases its parties before the pools go; at program end nothing is handed back.
WarParty::~WarParty() {
	parent = nullptr;
	subParties.clear();
}

bool WarParty::Init( ComputerPlayer &o ) {
	Reset();
	owner = &o;
	disbanded = false;
	creationTime = g_GameClock.GetGameTime();
	// UpdatePatience measures from this moment how overdue the launch is.
	launchDeadline = creationTime + DEFAULT_DEADLINE;
	return true;
}

// Resets the party's own fields and links but leaves the units' warPartyId as it is; Disband is
// what frees the members.
void WarParty::Clear() {
	owner = nullptr;
	leader = WAR_PARTY_NO_HANDLE;
	launched = false;
	// A cleared party counts as disbanded, so Update ignores it until Init gives it an owner.
	disbanded = true;
	creationTime = launchDeadline = 0;
	fillRatio = patience = 0.0f;
	for ( int32_t &w : plan ) {
		w = -1;
	}
	mission = WarPartyMission();
	orderQueue.Clear();
	requests.clear();
	launchRecord = WarPartyLaunchRecord();
	ResetAttackFocusList();
	route.clear();
	// Parent and sub-party lists hold plain pointers to each other, so both directions must be cut
	// together or one side would go on using a party that has left it.
	if ( parent != nullptr ) {
		std::vector<WarParty *> &list = parent->subParties;
		for ( size_t i = 0; i < list.size(); i++ ) {
			if ( list[i] == this ) {
				list.erase( list.begin() + static_cast<std::ptrdiff_t>( i ) );
				break;
			}
		}
		parent = nullptr;
	}
	for ( WarParty *sub : subParties ) {
		sub->parent = nullptr;
	}
	subParties.clear();
}

int32_t WarParty::GetPlayerSlot() const {
	return owner != nullptr ? owner->GetPlayerId() : -1;
}

int32_t WarParty::GetKindType() const {
	return mission.kind == -1 ? -1 : GetWarPartyKindRecord( mission.kind ).kindType;
}

void WarParty::SetPlan( const int32_t p[5] ) {
	for ( int32_t i = 0; i < 5; i++ ) {
		plan[i] = p[i];
	}
}

void WarParty::SetMission( const WarPartyMission &m ) {
	mission = m;
}

/*
================
WarParty::Update
================
*/
void WarParty::Update( uint32_t now ) {
	if ( disbanded || owner == nullptr ) {
		return;
	}
	if ( !launched ) {
		Recruit();
		// Recruit disbands a party in which no request names a unit type.
		if ( disbanded ) {
			return;
		}
		fillRatio = ComputeFillRatio();
		// Must come before CheckReadiness, which compares the groups with the patience set here.
		UpdatePatience( now );
		CheckReadiness();
		return;
	}
	PruneMembers();
	if ( disbanded ) {
		return;
	}
	ChooseLeader();
	// With fighting switched off, a launched party still loses its dead and keeps a leader but
	// runs no behaviour or orders.
	if ( !owner->GetSwitch( SWITCH_FIGHTING ) ) {
		return;
	}
	RunBehaviour( now );
	if ( !disbanded ) {
		orderQueue.Update();
		SendWoundedHome();
	}
}

// ---- membership ----

Unit *WarParty::GetLiveUnit( const WarPartyUnitRequest &r ) {
	Unit *u = ResolveUnit( r.unit );
	return IsLive( u ) ? u : nullptr;
}

// Accepts a released unit as well, unlike GetLiveUnit, so that Disband also clears the party id of
// released members.
Unit *WarParty::GetLivingUnit( const WarPartyUnitRequest &r ) {
	Unit *u = ResolveUnit( r.unit );
	return u != nullptr && !u->IsDeadOrIncapacitated() ? u : nullptr;
}

void WarParty::AddUnitRequest( int32_t unitType, int32_t role ) {
	WarPartyUnitRequest r;
	r.unitType = unitType;
	r.role = role;
	requests.push_back( r );
}

// Takes the unit out of its former party before anything else. RemoveUnit sets warPartyId to -1,
// so the new id has to be written afterwards. If the former party is this one, the old entry goes
// first and the unit is not listed twice.
void WarParty::AddUnit( Unit &unit ) {
	if ( unit.warPartyId != -1 && owner != nullptr ) {
		WarParty *former = owner->GetWarParties().FindWarParty( static_cast<uint32_t>( unit.warPartyId ) );
		if ( former != nullptr ) {
			former->RemoveUnit( unit );
		}
	}
	unit.warPartyId = static_cast<int32_t>( id );
	WarPartyUnitRequest r;
	r.unit = unit.GetHandleWord();
	r.unitType = unit.GetUnitType();
	r.role = GetKindType();
	requests.push_back( r );
}

// Here, then in the flank parties (whose members carry this party's id), depth first.
bool WarParty::RemoveUnitHere( Unit &unit ) {
	const uint32_t handle = unit.GetHandleWord();
	// The leader is stored apart from the requests, so it has to be dropped here too, or the party
	// would still be led by a unit that left.
	if ( leader == handle ) {
		leader = WAR_PARTY_NO_HANDLE;
	}
	for ( size_t i = 0; i < requests.size(); i++ ) {
		if ( requests[i].unit == handle ) {
			unit.warPartyId = -1;
			requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
			return true;
		}
	}
	for ( WarParty *sub : subParties ) {
		if ( sub->RemoveUnitHere( unit ) ) {
			return true;
		}
	}
	return false;
}

void WarParty::RemoveUnit( Unit &unit ) {
	if ( !RemoveUnitHere( unit ) ) {
		ChooseLeader();
	}
}

const WarPartyUnitRequest *WarParty::FindUnitRequest( const Unit &unit ) const {
	for ( const WarPartyUnitRequest &r : requests ) {
		if ( r.unit == unit.GetHandleWord() ) {
			return &r;
		}
	}
	return nullptr;
}

// The stored handle may belong to a dead or released unit; null then tells ChooseLeader to pick
// again.
Unit *WarParty::GetLeader() const {
	Unit *u = ResolveUnit( leader );
	return IsLive( u ) ? u : nullptr;
}

// Keeps a live leader even if a higher-ranked unit has joined since. Otherwise the highest rank
// wins, and the strict comparison gives ties to the earlier request: ranks 3, 5, 5 pick the
// second. With no candidate the handle stays empty.
void WarParty::ChooseLeader() {
	if ( GetLeader() != nullptr ) {
		return;
	}
	leader = WAR_PARTY_NO_HANDLE;
	int32_t best = -1;
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLiveUnit( r );
		if ( u != nullptr && RankOf( *u ) > best ) {
			best = RankOf( *u );
			leader = r.unit;
		}
	}
}

// Adds to count instead of setting it, so the caller must start it at zero and can sum over
// several parties.
void WarParty::GetNumUnits( uint32_t &count ) const {
	for ( const WarPartyUnitRequest &r : requests ) {
		count += GetLiveUnit( r ) != nullptr ? 1u : 0u;
	}
}

// Divides by the count the caller passes: members at 1.0 and 0.5 with a count of 2 give 0.75. If
// the count or the sum is zero, out keeps its old value, so the caller must set it beforehand.
void WarParty::GetAverageHealth( uint32_t count, float &out ) const {
	float sum = 0.0f;
	for ( const WarPartyUnitRequest &r : requests ) {
		const Unit *u = GetLiveUnit( r );
		if ( u != nullptr ) {
			sum += HealthFraction( *u );
		}
	}
	if ( sum > 0.0f && count > 0 ) {
		out = sum / static_cast<float>( count );
	}
}

// Frees the members and leaves the parent's list, but the object itself stays, marked disbanded.
// It does not put the units back on the owner's idle list.
void WarParty::Disband() {
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLivingUnit( r );
		if ( u != nullptr ) {
			u->warPartyId = -1;
		}
	}
	requests.clear();
	if ( parent != nullptr ) {
		std::vector<WarParty *> &list = parent->subParties;
		for ( size_t i = 0; i < list.size(); i++ ) {
			if ( list[i] == this ) {
				list.erase( list.begin() + static_cast<std::ptrdiff_t>( i ) );
				break;
			}
		}
		parent = nullptr;
	}
	disbanded = true;
}

// Removes the units from the game too, where Disband merely sets them free. Population is returned
// only for units still live.
void WarParty::DeleteWarParty() {
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = ResolveUnit( r.unit );
		if ( u == nullptr ) {
			continue;
		}
		if ( IsLive( u ) ) {
			u->ReturnPopulation();
		}
		u->warPartyId = -1;
		g_UnitManager.DeleteUnit( u );
	}
	// Emptied before Disband so that it does not resolve handles of units just deleted.
	requests.clear();
	Disband();
}

void WarParty::AttachSubParty( WarParty &sub ) {
	if ( &sub == this || sub.parent == this ) {
		return;
	}
	sub.parent = this;
	subParties.push_back( &sub );
}

// Moves only live members and gives them all the one role; open requests of the other party are
// dropped.
void WarParty::AbsorbMembersOf( WarParty &other, int32_t role ) {
	for ( const WarPartyUnitRequest &r : other.requests ) {
		Unit *u = GetLiveUnit( r );
		if ( u == nullptr ) {
			continue;
		}
		u->warPartyId = static_cast<int32_t>( id );
		WarPartyUnitRequest taken;
		taken.unit = r.unit;
		taken.unitType = r.unitType;
		taken.role = role;
		requests.push_back( taken );
	}
	// Both callers disband the other party next. If its list still held these units, Disband would
	// set the warPartyId just written back to -1.
	other.requests.clear();
}

// Works from the bottom up: a sub-party first absorbs its own, then hands everything over under
// its own kind type as role. Each one is unlinked before the recursion, so the loop ends when the
// list is empty.
void WarParty::AbsorbSubParties() {
	while ( !subParties.empty() ) {
		WarParty *sub = subParties.front();
		subParties.erase( subParties.begin() );
		sub->parent = nullptr;
		sub->AbsorbSubParties();
		AbsorbMembersOf( *sub, sub->GetKindType() );
		sub->Disband();
	}
}

// Takes over the other party's sub-parties as they are, while its direct members join the main
// group here.
void WarParty::AbsorbWarParty( WarParty &other ) {
	if ( &other == this ) {
		return;
	}
	for ( WarParty *sub : other.subParties ) {
		// This party may itself be a sub-party of the other. Adopting itself would make recursive
		// walks such as RemoveUnitHere endless.
		if ( sub == this ) {
			continue;
		}
		sub->parent = this;
		subParties.push_back( sub );
	}
	other.subParties.clear();
	AbsorbMembersOf( other, GetKindType() );
	other.Disband();
}

void WarParty::PruneMembers() {
	// Before launch an open request has no live unit, so pruning would delete the very requests
	// that Recruit still has to fill.
	if ( !launched ) {
		return;
	}
	// The index moves on only when an entry is kept, because erasing shifts the next one into its
	// place.
	for ( size_t i = 0; i < requests.size(); ) {
		if ( GetLiveUnit( requests[i] ) == nullptr ) {
			requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
		} else {
			i++;
		}
	}
	if ( !requests.empty() ) {
		return;
	}
	// A party without members of its own lives on while a sub-party does; it is marked disbanded
	// only when all of them are.
	for ( WarParty *sub : subParties ) {
		sub->PruneMembers();
		if ( !sub->disbanded ) {
			return;
		}
	}
	disbanded = true;
}

// Heroes at a quarter of their health or less leave the party and are ordered to the start
// position: 120 of 500 is 0.24 and goes, 130 of 500 is 0.26 and stays.
void WarParty::SendWoundedHome() {
	for ( size_t i = 0; i < requests.size(); ) {
		Unit *u = GetLiveUnit( requests[i] );
		if ( u == nullptr || !u->IsHeroType() || HealthFraction( *u ) > 0.25f ) {
			i++;
			continue;
		}
		requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
		u->warPartyId = -1;
		g_OrderPool.IssueMove( u, owner->GetStartPosition(), true, true, WP_MODE_REPLACE, true );
	}
}

void WarParty::ResetAttackFocusList() {
	attackFocus.clear();
	// A default entry has type 0, which matches any enemy unit or building that qualifies.
	attackFocus.push_back( AttackFocus() );
}

// ---- assembly ----

void WarParty::TakeIntoRequest( WarPartyUnitRequest &r, Unit &u ) {
	u.warPartyId = static_cast<int32_t>( id );
	r.unit = u.GetHandleWord();
	r.trainingBuilding = WAR_PARTY_NO_HANDLE;
}

/*
================
WarParty::Recruit

Open requests take the nearest worker of the main base at any job, warpost unit or free unit; else they wait on a
training building that lives and still has the type queued, or look for one whose queue holds more of the type than open requests wait on; else production is asked.
================
*/
void WarParty::Recruit() {
	bool anyType = false;
	for ( const WarPartyUnitRequest &r : requests ) {
		anyType = anyType || r.unitType != -1;
	}
	if ( !anyType ) {
		Disband();
		return;
	}
	const Q_Vector	 P = owner->GetStartPosition();
	AIBaseManager	&base = owner->GetBaseManager();
	WarPartyManager &manager = owner->GetWarParties();
	const int32_t	 slot = GetPlayerSlot();
	for ( size_t i = 0; i < requests.size(); i++ ) {
		if ( requests[i].unit != WAR_PARTY_NO_HANDLE || requests[i].unitType == -1 ) {
			continue;
		}
		const int32_t		  type = requests[i].unitType;
		const UnitTypeRecord *row = UnitRow( type );
		Unit				 *found = nullptr;
		// Workers, warpost units and other units come from three separate pools. A unit that is
		// found must be taken out of its pool at once, or the next request in this loop could be
		// given the same one.
		if ( row != nullptr && UnitTypeValue::IsWorker( *row ) ) {
			found = base.FindNearestWorkerOfSite( -1, P );
			if ( found != nullptr ) {
				base.TakeWorker( found );
			}
		} else if ( type == ComputerWorld::WARPOST_UNIT_TYPE ) {
			found = base.FindNearestWarpostUnit( -1, P );
			if ( found != nullptr ) {
				base.TakeWarpostUnit( found );
			}
		} else {
			found = owner->FindNearestIdleUnit( type, P );
			if ( found != nullptr ) {
				owner->RemoveIdleUnit( found );
			}
		}
		if ( found != nullptr ) {
			TakeIntoRequest( requests[i], *found );
			continue;
		}
		Building *training = requests[i].trainingBuilding != WAR_PARTY_NO_HANDLE ? g_BuildingManager.Resolve( ObjectHandle( requests[i].trainingBuilding ) ) : nullptr;
		// A building whose queue no longer holds the type trains nothing for the request: it looks again.
		if ( training != nullptr && !training->IsDead() && training->CountQueuedUnitsOfType( type ) > 0 ) {
			continue;
		}
		// Cleared first because the loop below and the production request both read this field to
		// learn whether a building has been claimed.
		requests[i].trainingBuilding = WAR_PARTY_NO_HANDLE;
		std::vector<int32_t> chain;
		const int32_t		 T = GetTrainingBuildingType( type );
		// Without a training building type the chain stays empty, and the request goes straight to
		// the planner.
		if ( T != -1 ) {
			GetComputerWorld().GetUpgradeChain( T, chain );
		}
		for ( int32_t bt : chain ) {
			for ( Building *b = g_BuildingManager.GetFirstBuildingOfType( slot, bt ); b != nullptr; b = b->GetNextOfType() ) {
				const uint32_t n = b->CountQueuedUnitsOfType( type );
				// Shares queued units out among the requests: if a queue holds two of the type and
				// one request waits on it, this one may claim it; if two already wait, the next
				// building is tried.
				if ( n > 0 && manager.CountOpenRequests( b->GetHandleWord(), type ) < n ) {
					requests[i].trainingBuilding = b->GetHandleWord();
					break;
				}
			}
			if ( requests[i].trainingBuilding != WAR_PARTY_NO_HANDLE ) {
				break;
			}
		}
		if ( requests[i].trainingBuilding == WAR_PARTY_NO_HANDLE ) {
			// Repeated on each pass for as long as the request is neither filled nor tied to a
			// building's queue.
			owner->GetUnitPlanner().RequestUnit( type, -1, P, 50.0f, 0, static_cast<int32_t>( id ), static_cast<int32_t>( i ) );
		}
	}
}

float WarParty::ComputeFillRatio() const {
	if ( launched ) {
		return 1.0f;
	}
	uint32_t typed = 0, filled = 0;
	for ( const WarPartyUnitRequest &r : requests ) {
		typed += r.unitType != -1 ? 1u : 0u;
		filled += r.unit != WAR_PARTY_NO_HANDLE ? 1u : 0u;
	}
	// Three filled out of four typed requests give 0.75; a party without typed requests gives 0,
	// not a division by zero.
	return typed == 0 ? 0.0f : static_cast<float>( filled ) / static_cast<float>( typed );
}

// Lowers the share of filled requests that CheckReadiness demands as the launch grows overdue. Up
// to 60000 past the deadline it stays at 1; at 90000 it is 0.66, so a group with 2 of 3 filled
// passes; beyond 180000 it is 0.33.
void WarParty::UpdatePatience( uint32_t now ) {
	patience = 1.0f;
	if ( now > launchDeadline ) {
		const uint32_t since = GameClock::TimeDifference( launchDeadline, now );
		if ( since > 180000 ) {
			patience = 0.33f;
		} else if ( since > 60000 ) {
			patience = 0.66f;
		}
	}
}

// Only mission kind 6 has such a condition: a live worker and, for side 2, a live warpost unit as
// well. Until it is met CheckReadiness does nothing, however full the party is.
bool WarParty::HasRequiredWorkers() const {
	if ( mission.kind != 6 ) {
		return true;
	}
	bool worker = false, warpost = false;
	for ( const WarPartyUnitRequest &r : requests ) {
		const Unit *u = GetLiveUnit( r );
		if ( u == nullptr ) {
			continue;
		}
		worker = worker || u->IsWorkerType();
		warpost = warpost || u->GetUnitType() == ComputerWorld::WARPOST_UNIT_TYPE;
	}
	return worker && ( GetComputerWorld().GetSide( GetPlayerSlot() ) != 2 || warpost );
}

/*
================
WarParty::CheckReadiness

Three groups by role (main, first and second flank); launches when each is at least as full as patience asks,
else tops up from free units when there are two more than open requests, or twenty with the members.
================
*/
void WarParty::CheckReadiness() {
	if ( launched || !HasRequiredWorkers() ) {
		return;
	}
	// With both resources exhausted, open requests may never be filled, so another rule decides.
	if ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) {
		CheckLaunchWhenIdle();
		return;
	}
	const WarPartyKindRecord kind = GetWarPartyKindRecord( mission.kind );
	uint32_t				 total[3] = {}, filled[3] = {};
	for ( const WarPartyUnitRequest &r : requests ) {
		if ( r.unitType == -1 ) {
			continue;
		}
		const int32_t group = r.role == kind.kindType ? 0 : r.role == kind.firstFlank ? 1 :
														r.role == kind.secondFlank	  ? 2 :
																						-1;
		// A request whose role fits none of the three groups has no say in whether the party is
		// ready.
		if ( group < 0 ) {
			continue;
		}
		total[group]++;
		filled[group] += r.unit != WAR_PARTY_NO_HANDLE ? 1u : 0u;
	}
	// When both flanks share a role, the test above puts all their requests in group 1, so they
	// are split here. Five requests with three filled become 2 with 1 filled for the second flank
	// and 3 with 2 filled for the first.
	if ( kind.firstFlank == kind.secondFlank ) {
		total[2] = total[1] / 2;
		filled[2] = filled[1] / 2;
		total[1] -= total[2];
		filled[1] -= filled[2];
	}
	bool ready = true;
	for ( int32_t g = 0; g < 3; g++ ) {
		// An empty group counts as full, so a mission without flanks is not held back by them.
		const float ratio = total[g] == 0 ? 1.0f : static_cast<float>( filled[g] ) / static_cast<float>( total[g] );
		ready = ready && ratio >= patience;
	}
	if ( ready ) {
		Launch( false );
		return;
	}
	uint32_t open = 0, members = 0;
	for ( const WarPartyUnitRequest &r : requests ) {
		open += r.unitType != -1 && r.unit == WAR_PARTY_NO_HANDLE ? 1u : 0u;
		members += r.unit != WAR_PARTY_NO_HANDLE ? 1u : 0u;
	}
	const uint32_t free = owner->GetIdleUnitCount();
	const Q_Vector start = owner->GetStartPosition();
	auto		   eligible = [&]( Unit *u ) {
		  const UnitTypeRecord *row = u->GetTypeRecord();
		  Q_Vector				at;
		  u->GetPosition( at );
		  return IsLive( u ) && row != nullptr && !IsRestrictedType( *row ) && WarPartyPathExists( at, start );
	};
	auto topUp = [&]( uint32_t limit ) {
		uint32_t added = 0;
		// The count is read afresh each time and the index moves only past refused units, because
		// RemoveIdleUnit shortens the list being walked.
		for ( uint32_t i = 0; i < owner->GetIdleUnitCount() && added < limit; ) {
			Unit *u = owner->GetIdleUnit( i );
			if ( !eligible( u ) ) {
				i++;
				continue;
			}
			AddUnit( *u );
			owner->RemoveIdleUnit( u );
			added++;
		}
		return added;
	};
	// With 3 open requests at least 5 free units are needed, and no more than 3 are taken. They
	// join as extra members, and one is enough to launch.
	if ( free >= open + 2 && open > 0 ) {
		if ( topUp( open ) > 0 ) {
			Launch( false );
			return;
		}
	}
	// The counts taken earlier still hold: getting here means that the first top-up did not run or
	// added nobody.
	if ( free + members >= 20 ) {
		if ( topUp( 0xFFFFFFFFu ) > 0 ) {
			Launch( false );
		}
	}
}

// Holds the launch while waiting could still bring units: an open request that can be paid for and
// fits the population, or a building that is producing. Otherwise it gathers what it can and
// launches.
void WarParty::CheckLaunchWhenIdle() {
	for ( const WarPartyUnitRequest &r : requests ) {
		// A request tied to a training building is left to the check of producing buildings below.
		if ( r.unitType == -1 || r.unit != WAR_PARTY_NO_HANDLE || r.trainingBuilding != WAR_PARTY_NO_HANDLE ) {
			continue;
		}
		const UnitTypeRecord *row = UnitRow( r.unitType );
		if ( row != nullptr && owner->GetUnitPlanner().CanAffordUnit( r.unitType ) &&
			 owner->GetBudget().freePopulation >= UnitTypeValue::PopulationCost( *row ) ) {
			return;
		}
	}
	Q_List<Building>::Node *it = nullptr;
	const int32_t			slot = GetPlayerSlot();
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( slot, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( slot, &it ) ) {
		if ( b->IsProducing() ) {
			return;
		}
	}
	AddReachableIdleUnits();
	Launch( false );
}

// Takes live units of any type, workers included, that are in no party and have a path to the
// start position.
void WarParty::AddReachableIdleUnits() {
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	const int32_t		slot = GetPlayerSlot();
	const Q_Vector		start = owner->GetStartPosition();
	std::vector<Unit *> joining;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		Q_Vector at;
		u->GetPosition( at );
		if ( IsLive( u ) && u->warPartyId == -1 && WarPartyPathExists( at, start ) ) {
			joining.push_back( u );
		}
	}
	// Units join only after the walk is over, so nothing AddUnit changes can disturb the
	// iteration.
	for ( Unit *u : joining ) {
		AddUnit( *u );
	}
}

// Adds heroes only: for each hero type the first unit the manager returns, if it is live, in no
// party, free of scripted orders and above half health. Mission kind 6 takes none.
void WarParty::PullIdleUnits() {
	if ( mission.kind == 6 || !g_UnitManager.IsInitialised() ) {
		return;
	}
	std::vector<int32_t> heroes;
	GetHeroUnitTypes( heroes );
	for ( int32_t type : heroes ) {
		Unit *u = g_UnitManager.GetFirstUnitOfType( GetPlayerSlot(), type );
		if ( IsLive( u ) && u->warPartyId == -1 && !CarriesScriptFlag( *u ) && HealthFraction( *u ) > 0.5f ) {
			AddUnit( *u );
		}
	}
}

/*
================
WarParty::Launch
================
*/
void WarParty::Launch( bool force ) {
	// force overrides the fighting switch and nothing else; a party without an owner or already
	// launched stays as it is.
	if ( owner == nullptr || launched || ( !owner->GetSwitch( SWITCH_FIGHTING ) && !force ) ) {
		return;
	}
	// Set before the calls below, so that a second Launch reached through them returns at once.
	launched = true;
	owner->GetWarParties().OnPartyLaunched();
	PullIdleUnits();
	ChooseLeader();
	launchRecord = WarPartyLaunchRecord();
	float health = 0.0f;
	for ( const WarPartyUnitRequest &r : requests ) {
		const Unit *u = GetLivingUnit( r );
		health += u != nullptr ? u->GetHealth() : 0.0f;
	}
	// The record holds integer words, so the members' total health is stored as the bit pattern of
	// the float and must be read back the same way.
	launchRecord.more[1] = FloatBits( health );
	orderQueue.Launch( *this );
	if ( owner->GetCurrentThreatNode() == nullptr ) {
		owner->Update( g_GameClock.GetGameTime() );
	}
	// The order queue and the owner's update run in between and may have ended this party.
	if ( disbanded || owner == nullptr ) {
		return;
	}
	owner->OnWarPartyDeployed();
	const int32_t type = GetKindType();
	switch ( type ) {
		case 0:
		case 1:
		case 7:
		case 8:
		case 11:
		case 13: ResetAttackFocusList(); break;
		case 10: {
			attackFocus.clear();
			const int32_t p = plan[1];
			if ( p == -1 ) {
				// With no player in plan[1] the targets are any enemy's buildings, then workers,
				// then anything.
				for ( int32_t f : { 2, 3, 0 } ) {
					AttackFocus a;
					a.type = f;
					attackFocus.push_back( a );
				}
			} else {
				// The same kinds as above plus 14, which limits them to player p; the final 0
				// falls back to any enemy once p offers no target.
				for ( int32_t f : { 16, 17, 14, 0 } ) {
					AttackFocus a;
					a.type = f;
					a.player = p;
					attackFocus.push_back( a );
				}
			}
			break;
		}
		case 16:
		case 17:
			attackFocus.clear();
			// Units that detect hidden ones come first, then healers, then hidden units, then
			// anything.
			for ( int32_t f : { 6, 4, 5, 0 } ) {
				AttackFocus a;
				a.type = f;
				attackFocus.push_back( a );
			}
			break;
		default: break;
	}
	OfferGearOnLaunch();
}

// Each live member, in request order, to the battle-gear planner's launch hook; the hook keeps the membership.
void WarParty::OfferGearOnLaunch() {
	if ( owner == nullptr ) {
		return;
	}
	for ( const WarPartyUnitRequest &r : requests ) {
		Unit *u = GetLiveUnit( r );
		if ( u != nullptr ) {
			owner->GetBattleGearPlanner().OfferOnLaunch( *u );
		}
	}
}

// The order and width of the values are part of the hash, so a change here changes the result for
// the same state. Regions and parties go in as index or id, since addresses differ between runs.
void WarParty::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( id );
	hash.AddBool( launched );
	hash.AddBool( disbanded );
	hash.AddU32( creationTime );
	hash.AddU32( launchDeadline );
	for ( int32_t w : plan ) {
		hash.AddI32( w );
	}
	hash.AddI32( mission.purpose );
	hash.AddI32( mission.kind );
	hash.AddI32( mission.state );
	hash.AddI32( mission.targetRegion != nullptr ? mission.targetRegion->index : -1 );
	hash.AddI32( mission.stagingRegion != nullptr ? mission.stagingRegion->index : -1 );
	// List lengths are hashed before the entries, so that moving an entry from one list to its
	// neighbour cannot give the same sequence of values.
	hash.AddU32( static_cast<uint32_t>( mission.targetList.size() ) );
	for ( uint32_t t : mission.targetList ) {
		hash.AddU32( t );
	}
	orderQueue.AddToStateHash( hash );
	hash.AddU32( static_cast<uint32_t>( requests.size() ) );
	for ( const WarPartyUnitRequest &r : requests ) {
		hash.AddU32( r.unit );
		hash.AddU32( r.trainingBuilding );
		hash.AddI32( r.unitType );
		hash.AddI32( r.role );
	}
	hash.AddU32( leader );
	hash.AddI32( parent != nullptr ? static_cast<int32_t>( parent->id ) : -1 );
	hash.AddU32( static_cast<uint32_t>( subParties.size() ) );
	for ( const WarParty *s : subParties ) {
		hash.AddU32( s->id );
	}
	hash.AddFloat( launchRecord.position.x );
	hash.AddFloat( launchRecord.position.y );
	hash.AddFloat( launchRecord.position.z );
	hash.AddFloat( launchRecord.position.w );
	for ( uint32_t w : launchRecord.words ) {
		hash.AddU32( w );
	}
	hash.AddU32( launchRecord.more[0] );
	hash.AddU32( launchRecord.more[1] );
	hash.AddU8( launchRecord.bytes[0] );
	hash.AddU8( launchRecord.bytes[1] );
	hash.AddU32( static_cast<uint32_t>( attackFocus.size() ) );
	for ( const AttackFocus &f : attackFocus ) {
		hash.AddI32( f.type );
		hash.AddI32( f.player );
		hash.AddI32( f.unitType );
		hash.AddI32( f.buildingType );
	}
	hash.AddU32( static_cast<uint32_t>( route.size() ) );
	for ( const WarPartyWaypoint &w : route ) {
		hash.AddFloat( w.position.x );
		hash.AddFloat( w.position.y );
		hash.AddFloat( w.position.z );
		hash.AddFloat( w.position.w );
		hash.AddI32( w.kind );
		hash.AddI32( w.word );
	}
	hash.AddFloat( fillRatio );
	hash.AddFloat( patience );
}
