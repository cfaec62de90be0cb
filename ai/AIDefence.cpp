/*
 * Keeps a computer player's bases defended. The periodic update asks the build planner for
 * defensive buildings and upgrades, while the attack events send free units, or in catapult
 * matches a catapult, against the attacker. A site id ties buildings and units together, with -1
 * for the main base and a resource cluster id for an expansion. The defender list is shared
 * scratch state: the attack reaction and the idle positioning each rebuild it from the unit
 * manager and empty it before they return, so its raw unit pointers are not carried from one pass
 * to the next.
 */
#include "ai/AIDefence.h"

#include <cmath>

#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/RegionMap.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarPartyManager.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultManager.h"
#include "database/ValueRecords.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "pathing/PathManager.h"
#include "pathing/PathRequest.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"

namespace {

constexpr float	  DEFENCE_PRIORITY = 50.0f;
constexpr int32_t DEFENCE_REASON = 8;
constexpr int32_t WARPOST_TYPE = 1;

// The null test has to come first, so callers may pass the result of a lookup unchecked.
bool IsLiveUnit( const Unit *u ) {
	return u != nullptr && !u->IsDeadOrIncapacitated() && !u->IsReleased();
}

bool IsWorkerOrBuilder( const Unit &u ) {
	const UnitTypeRecord *row = u.GetTypeRecord();
	return row != nullptr && UnitTypeValue::IsWorker( *row );
}

// Reads at most the first seven queue entries, even if queueCount is larger. An upgrade waiting
// behind other entries counts as well as one at the front.
bool IsBeingUpgraded( const ComputerBuildingView &v ) {
	for ( uint32_t i = 0; i < v.queueCount && i < 7; i++ ) {
		if ( v.queueKind[i] == ProductionQueue::KIND_UPGRADE ) {
			return true;
		}
	}
	return false;
}

// Ground distance only, height ignored. The result is squared, so any limit compared with it must
// be squared too.
float Distance2DSquared( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

Q_Vector PositionOf( const BaseObject &o ) {
	Q_Vector at;
	o.GetPosition( at );
	return at;
}

} // namespace

bool AIDefence::Init( ComputerPlayer *player ) {
	defenders.clear();
	return InitForPlayer( player );
}

void AIDefence::Reset() {
	Clear();
	defenders.clear();
}

// Without an owner the side is taken as 0, which gives -1 like any side other than 1 and 2.
// Callers must test for a negative type before requesting a building.
int32_t AIDefence::GetDefensiveType() const {
	const int32_t side = owner != nullptr ? GetComputerWorld().GetSide( Slot() ) : 0;
	return side == 1 ? SIDE1_DEFENCE_TYPE : side == 2 ? SIDE2_DEFENCE_TYPE :
														-1;
}

/*
================
AIDefence::DesiredDefensiveBuildings

Main base: n = its buildings not under construction, less the aiming ones among them, less those of the warpost
type's upgrade chain (a warpost being upgraded is not counted); none up to 3, else one for 4 or 5 and one more
for every two after.
================
*/
int32_t AIDefence::DesiredDefensiveBuildings( int32_t site ) const {
	// An expansion wants one defensive building whatever its size; only the main base scales with
	// its building count.
	if ( site != -1 ) {
		return 1;
	}
	if ( owner == nullptr ) {
		return 0;
	}
	ComputerWorld					 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	std::vector<int32_t> chain;
	world.GetUpgradeChain( WARPOST_TYPE, chain );
	int32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		if ( b.site != -1 || b.destroyed ) {
			continue;
		}
		const ComputerBuildingType *t = world.GetBuildingType( b.type );
		if ( !b.underConstruction && !( t != nullptr && t->defensive ) ) {
			n++;
		}
		bool inChain = false;
		for ( int32_t c : chain ) {
			inChain = inChain || c == b.type;
		}
		// A plain warpost with an upgrade in its queue keeps its place in the count; later members
		// of the chain are subtracted even while they upgrade. With eight finished, non-defensive
		// buildings of which one is an idle warpost, n is 7 and the result is 2; once that warpost
		// is upgrading, n is 8 and the result is 3.
		if ( inChain && !( b.type == WARPOST_TYPE && IsBeingUpgraded( b ) ) ) {
			n--;
		}
	}
	// The test for 3 or less is needed because integer division truncates toward zero: for n = 3
	// the formula alone would give -1 / 2 + 1 = 1. For 4 and 5 it gives 1, for 6 and 7 it gives 2.
	return n <= 3 ? 0 : ( n - 4 ) / 2 + 1;
}

/*
================
AIDefence::Update

Defensive buildings at the main base and the expansions, and one upgrade of an aiming building.
================
*/
void AIDefence::Update( uint32_t ) {
	if ( owner == nullptr || owner->IsArmageddonActive() ) {
		return;
	}
	ComputerWorld					 &world = GetComputerWorld();
	const int32_t					  type = GetDefensiveType();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	// Counts buildings still under construction too, so one in progress already fills the need and
	// is not requested again.
	const auto present = [&]( int32_t site ) {
		int32_t n = 0;
		for ( const ComputerBuildingView &b : buildings ) {
			const ComputerBuildingType *t = world.GetBuildingType( b.type );
			n += !b.destroyed && b.site == site && t != nullptr && t->defensive ? 1 : 0;
		}
		return n;
	};
	AIBuildPlanner &planner = owner->GetBuildPlanner();
	// A side with no defensive type skips only the new buildings; the upgrade pass below still
	// runs.
	if ( type >= 0 ) {
		// The main base request uses the base position, so it waits until a base region of either
		// kind is known.
		const bool located = owner->GetBaseRegionRecord() != nullptr || owner->GetBaseLevelRegion() != nullptr;
		if ( located && present( -1 ) < DesiredDefensiveBuildings( -1 ) ) {
			planner.RequestBuilding( type, -1, owner->GetBasePosition(), DEFENCE_PRIORITY, DEFENCE_REASON, -1, 0 );
		}
		for ( uint32_t i = 0; i < owner->GetExpansionSiteCount(); i++ ) {
			const ExpansionSite	  *e = owner->GetExpansionSite( i );
			const ResourceCluster *cluster = owner->GetRegionMap().FindResourceClusterById( e->clusterId );
			if ( cluster != nullptr && present( e->clusterId ) < 1 ) {
				planner.RequestBuilding( type, e->clusterId, cluster->centre, DEFENCE_PRIORITY, DEFENCE_REASON, -1, 0 );
			}
		}
	}
	// Buildings are taken in list order and the pass ends at the first upgrade that can be built
	// now, so one call requests at most one. One that cannot be built yet does not block those
	// after it.
	for ( const ComputerBuildingView &b : buildings ) {
		const ComputerBuildingType *t = world.GetBuildingType( b.type );
		if ( b.destroyed || b.underConstruction || t == nullptr || !t->defensive || IsBeingUpgraded( b ) || t->upgradesInto < 0 ) {
			continue;
		}
		if ( planner.CanBuildNow( t->upgradesInto, b.site, true ) ) {
			planner.RequestBuilding( t->upgradesInto, b.site, owner->GetStartPosition(), DEFENCE_PRIORITY, DEFENCE_REASON, -1, 0 );
			return;
		}
	}
}

// Membership of a war party does not rule a unit out until that party is launched. A unit without
// a state or current order counts as free, but one following a scripted order is left alone.
bool AIDefence::IsDefender( Unit *u ) const {
	if ( owner == nullptr || !IsLiveUnit( u ) || u->GetPlayer() != Slot() || IsWorkerOrBuilder( *u ) ) {
		return false;
	}
	if ( u->GetWarPartyId() != -1 ) {
		const WarParty *party = owner->GetWarParties().FindWarParty( static_cast<uint32_t>( u->GetWarPartyId() ) );
		if ( party != nullptr && party->IsLaunched() ) {
			return false;
		}
	}
	UnitState *state = GetUnitState( u );
	UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	return order == nullptr || !order->scripted;
}

void AIDefence::CollectDefenders() {
	defenders.clear();
	if ( owner == nullptr || !g_UnitManager.IsInitialised() ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( Slot(), &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( Slot(), &it ) ) {
		if ( IsDefender( u ) ) {
			defenders.push_back( u );
		}
	}
}

// Drops the unit's pointer from the list and keeps the order of the others. A unit that is not
// listed is ignored.
void AIDefence::RemoveUnit( Unit *unit ) {
	for ( size_t i = 0; i < defenders.size(); i++ ) {
		if ( defenders[i] == unit ) {
			defenders.erase( defenders.begin() + static_cast<std::ptrdiff_t>( i ) );
			return;
		}
	}
}

/*
================
AIDefence::OnAttacked

The victim's site's free defenders that are neither fighting nor working and have a path to the attacker attack
it. A hero gets no help; a unit victim is helped only when it is a worker or a defender.
================
*/
void AIDefence::OnAttacked( BaseObject *victim, BaseObject *attacker ) {
	if ( owner == nullptr ) {
		return;
	}
	// Comes before the switch test, so the catapult answers even when defence by free units is
	// switched off.
	if ( g_GameSetup.matchType == CATAPULT_GAME_TYPE && attacker != nullptr ) {
		ReactWithCatapult( PositionOf( *attacker ) );
	}
	// Past this point the attacker is either a unit or a building, which the casts in the order
	// loop below rely on.
	if ( !owner->GetSwitch( SWITCH_FREE_UNIT_DEFENSE ) || attacker == nullptr || victim == nullptr ||
		 ( !attacker->IsUnit() && !attacker->IsBuilding() ) ) {
		return;
	}
	CollectDefenders();
	int32_t site = -1;
	if ( victim->IsUnit() ) {
		Unit *v = static_cast<Unit *>( victim );
		if ( v->IsHeroType() ) {
			defenders.clear();
			return;
		}
		bool isDefender = false;
		for ( Unit *d : defenders ) {
			isDefender = isDefender || d == v;
		}
		// Workers need their own test because they are never put in the defender list. A soldier
		// in a launched war party is in neither group, so an attack on it calls nobody back.
		if ( !IsWorkerOrBuilder( *v ) && !isDefender ) {
			defenders.clear();
			return;
		}
		site = v->GetAITaskId();
	} else if ( victim->IsBuilding() ) {
		site = static_cast<Building *>( victim )->plannerTag;
	} else {
		defenders.clear();
		return;
	}
	const Q_Vector target = PositionOf( *attacker );
	for ( Unit *d : defenders ) {
		// Units already fighting or working keep their orders, so repeated hits on the same victim
		// do not redirect them.
		if ( d->GetAITaskId() != site || IsUnitFighting( d ) || IsUnitWorking( d ) ) {
			continue;
		}
		// Without a path manager no defender is sent. The path is tested for each defender, since
		// some may be cut off from a target that others can reach.
		if ( g_PathManager == nullptr || !g_PathManager->CanFindPath( PositionOf( *d ), target, GetDefaultPathRequest() ) ) {
			continue;
		}
		if ( attacker->IsUnit() ) {
			g_OrderPool.IssueAttackUnit( d, static_cast<Unit *>( attacker ), false, true, 1, false );
		} else if ( static_cast<Building *>( attacker )->IsAttackable() ) {
			g_OrderPool.IssueAttackBuilding( d, static_cast<Building *>( attacker ), false, true, 1, false );
		}
	}
	defenders.clear();
}

// Free units stay at home when an ally is attacked; only the catapult may respond.
void AIDefence::OnAllyAttacked( Unit *, Unit *, BaseObject *attacker ) {
	if ( g_GameSetup.matchType == CATAPULT_GAME_TYPE && attacker != nullptr ) {
		ReactWithCatapult( PositionOf( *attacker ) );
	}
}

void AIDefence::OnAttackOrdered( Unit *, uint32_t target ) {
	if ( g_GameSetup.matchType != CATAPULT_GAME_TYPE ) {
		return;
	}
	BaseObject *o = nullptr;
	if ( g_UnitManager.IsInitialised() ) {
		// The handle is tried as a unit first and as a building only if that finds nothing. A
		// target that resolves to neither is ignored.
		o = g_UnitManager.GetUnitByHandleWord( target );
	}
	if ( o == nullptr && g_BuildingManager.IsInitialised() ) {
		o = g_BuildingManager.Resolve( ObjectHandle( target ) );
	}
	if ( o != nullptr ) {
		ReactWithCatapult( PositionOf( *o ) );
	}
}

/*
================
AIDefence::ReactWithCatapult

The first place whose building is the player's catapult and can fire shoots at the position when it is visible to
the player and more than 2 enemy units or an enemy building stand within 10.
================
*/
void AIDefence::ReactWithCatapult( const Q_Vector &position ) {
	if ( owner == nullptr || !g_BuildingManager.IsInitialised() ) {
		return;
	}
	Building *catapult = nullptr;
	for ( const ComputerPlace &place : owner->GetRegionMap().GetPlaces() ) {
		Building *b = place.building != ComputerPlace::NO_HANDLE ? g_BuildingManager.Resolve( ObjectHandle( place.building ) ) : nullptr;
		// Being ready to fire is part of the search, so a catapult that cannot fire is passed over
		// for a later one that can.
		if ( b != nullptr && b->GetType() == CATAPULT_TYPE && b->GetOwner() == Slot() && b->GetCatapultController() != nullptr &&
			 b->GetCatapultController()->CanFire() ) {
			catapult = b;
			break;
		}
	}
	if ( catapult == nullptr || !g_FogOfWar.IsPointVisible( Slot(), position.x, position.y ) ) {
		return;
	}
	if ( CountEnemyUnitsInRadius( Slot(), position, 10.0f, false ) > 2 || CountEnemyBuildingsInRadius( Slot(), position, 10.0f ) >= 1 ) {
		g_CatapultManager.CommandFire( catapult, Slot(), position.x, position.y, position.z );
	}
}

/*
================
AIDefence::UpdateDefenders

While none fights or works, each defender that stands still takes a clear spot on the threat's side of its site's
building nearest the threat, unless it already stands within about 3 of it.
================
*/
void AIDefence::UpdateDefenders() {
	if ( owner == nullptr || !owner->GetSwitch( SWITCH_FREE_UNIT_DEFENSE ) ) {
		return;
	}
	CollectDefenders();
	for ( Unit *d : defenders ) {
		if ( IsUnitFighting( d ) || IsUnitWorking( d ) ) {
			defenders.clear();
			return;
		}
	}
	// Without a threat that has a position there is no side to guard, so the defenders stay where
	// they are.
	RegionNode *threat = owner->GetCurrentThreatNode();
	if ( threat == nullptr || !threat->hasPosition ) {
		defenders.clear();
		return;
	}
	const Q_Vector					  t = threat->position;
	std::vector<ComputerBuildingView> buildings;
	GetComputerWorld().GetBuildings( Slot(), buildings );
	for ( Unit *d : defenders ) {
		if ( d->IsMoving() ) {
			continue;
		}
		const ComputerBuildingView *nearest = nullptr;
		float						best = 0.0f;
		for ( const ComputerBuildingView &b : buildings ) {
			const float dd = Distance2DSquared( b.position, t );
			// The nearest building is measured from the threat, not from the defender, so idle
			// defenders of one site gather at the same building. At equal distances the first one
			// found is kept.
			if ( !b.destroyed && b.site == d->GetAITaskId() && ( nearest == nullptr || dd < best ) ) {
				nearest = &b;
				best = dd;
			}
		}
		if ( nearest == nullptr ) {
			continue;
		}
		const float radius = nearest->anchorRadius + 5.0f;
		const float dx = t.x - nearest->position.x;
		const float dy = t.y - nearest->position.y;
		const float length = std::sqrt( dx * dx + dy * dy );
		Q_Vector	guard = nearest->position;
		// Avoids dividing by zero when the threat lies exactly on the building; the guard point is
		// then the building's own position. Otherwise, with an anchor radius of 3 and a threat
		// offset of (6, 8), radius is 8, length is 10 and the guard point is offset by (4.8, 6.4).
		if ( length > 0.0f ) {
			guard.x += dx / length * radius;
			guard.y += dy / length * radius;
		}
		Q_Vector spot;
		if ( !FindClearPositionWithFilter( guard, d->GetRadius(), spot, 35.0f, d->pathRequest.passMask, static_cast<int32_t>( d->GetSlot() ),
										   0, false, false, nullptr ) ) {
			continue;
		}
		// The 9 is a squared margin that stops units shuffling for small gains. If the spot is the
		// guard point itself, a unit moves only from more than 3 away; if the spot is 4 away from
		// it, 16 + 9 = 25, so only from more than 5.
		if ( Distance2DSquared( guard, spot ) + 9.0f < Distance2DSquared( guard, PositionOf( *d ) ) ) {
			g_OrderPool.IssueMove( d, spot, false, true, 1, false );
		}
	}
	defenders.clear();
}

void AIDefence::AddToStateHash( StateHash &hash ) const {
	// Only the number of defenders enters the hash, not which units they are.
	hash.AddU32( static_cast<uint32_t>( defenders.size() ) );
}
