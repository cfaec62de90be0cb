/*
 * Runs a computer player's war parties from a fixed pool, where a slot moves from the free list to
 * the active list when a party is created and back when it is released. InitForPlayer must fill
 * the pool before a party can be created. Update advances the active parties, releases disbanded
 * ones and plans a new party once none is waiting to launch. Planning picks a kind by weighted
 * random draw, sets mission and deadline, and composes the party from present stock plus estimated
 * income. Target sites are chosen separately, without randomness, by scoring the region map's
 * places.
 */
#include "ai/warparty/WarPartyManager.h"

#include <algorithm>
#include <cmath>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/SpatialQueries.h"
#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

void GetHeroUnitTypes( std::vector<int32_t> &out ) {
	out.clear();
	for ( int32_t t = 0; t < ComputerPlayer::NUM_UNIT_TYPES; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		if ( row != nullptr && UnitTypeValue::IsHero( *row ) ) {
			out.push_back( t );
		}
	}
}

// Clearing first keeps a repeated call from listing a slot twice. Each party's id equals its index
// in the pool, and both lists hold pointers into that pool.
bool WarPartyManager::InitForPlayer( ComputerPlayer *player ) {
	Clear();
	owner = player;
	for ( uint32_t i = 0; i < NUM_WAR_PARTIES; i++ ) {
		parties[i].SetId( i );
		freeList.push_back( &parties[i] );
	}
	return true;
}

void WarPartyManager::Clear() {
	// Releasing must come first because it pushes the parties onto the free list, which is emptied
	// next. Afterwards nothing can be created until InitForPlayer runs again.
	ReleaseAll();
	freeList.clear();
	active.clear();
	owner = nullptr;
}

void WarPartyManager::ReleaseAll() {
	// The front is fetched anew each time because ReleaseWarParty erases it from the list, which
	// is also what ends the loop.
	while ( !active.empty() ) {
		ReleaseWarParty( *active.front() );
	}
	launchedCount = 0;
}

WarParty *WarPartyManager::CreateWarParty() {
	if ( freeList.empty() || owner == nullptr ) {
		return nullptr;
	}
	WarParty *p = freeList.front();
	// The slot leaves the free list only after Init succeeds, so a failed Init leaves both lists
	// as they were. Released slots join at the back, so the slot that has been free longest is
	// used first.
	if ( !p->Init( *owner ) ) {
		return nullptr;
	}
	freeList.erase( freeList.begin() );
	active.push_back( p );
	return p;
}

// Like CreateWarParty, but for one given slot; it returns null when that slot is already in use,
// since it is then not in the free list.
WarParty *WarPartyManager::CreateWarPartyAt( uint32_t index ) {
	if ( index >= NUM_WAR_PARTIES || owner == nullptr ) {
		return nullptr;
	}
	auto it = std::find( freeList.begin(), freeList.end(), &parties[index] );
	if ( it == freeList.end() || !parties[index].Init( *owner ) ) {
		return nullptr;
	}
	freeList.erase( it );
	active.push_back( &parties[index] );
	return &parties[index];
}

void WarPartyManager::RemoveFromActive( WarParty *party ) {
	auto it = std::find( active.begin(), active.end(), party );
	if ( it != active.end() ) {
		active.erase( it );
	}
}

void WarPartyManager::ReleaseWarParty( WarParty &party ) {
	// A party that is not active is ignored, so a second release cannot put the same slot into the
	// free list twice.
	if ( std::find( active.begin(), active.end(), &party ) == active.end() ) {
		return;
	}
	RemoveFromActive( &party );
	party.Reset();
	freeList.push_back( &party );
}

WarParty *WarPartyManager::FindWarParty( uint32_t id ) {
	for ( WarParty *p : active ) {
		if ( p->GetId() == id ) {
			return p;
		}
	}
	return nullptr;
}

/*
================
WarPartyManager::Update

A launch may run the owner's whole think inside this walk, which may release parties; so after each party the
walk looks afresh for its successor: the next active party, or, when this one left the list, the first active
party not yet visited.
================
*/
void WarPartyManager::Update( uint32_t now ) {
	// One bit per party id: after parties 0 and 3 the mask is 9. Ids must stay below 32 for the
	// shifts to be valid.
	uint32_t visited = 0;
	bool	 unlaunched = false;
	auto	 firstUnvisited = [&]() -> WarParty		*{
		for ( WarParty *p : active ) {
			if ( ( visited >> p->GetId() & 1u ) == 0 ) {
				return p;
			}
		}
		return nullptr;
	};
	WarParty *p = active.empty() ? nullptr : active.front();
	while ( p != nullptr ) {
		// Marked before the update, so a slot that is released and created again during this walk
		// is not visited twice.
		visited |= 1u << p->GetId();
		if ( p->IsDisbanded() ) {
			ReleaseWarParty( *p );
		} else {
			p->Update( now );
			// Checked again because the update itself may have disbanded the party.
			if ( p->IsDisbanded() ) {
				ReleaseWarParty( *p );
			} else if ( !p->IsLaunched() ) {
				unlaunched = true;
			}
		}
		auto	  it = std::find( active.begin(), active.end(), p );
		WarParty *next = nullptr;
		if ( it != active.end() ) {
			for ( ++it; it != active.end() && next == nullptr; ++it ) {
				next = ( visited >> ( *it )->GetId() & 1u ) == 0 ? *it : nullptr;
			}
		}
		p = next != nullptr ? next : firstUnvisited();
	}
	// Catches parties created during the walk in a slot already visited, which the loop above does
	// not reach. The flag is never lowered, so a party seen waiting holds back planning for this
	// update even if it was released later in the walk.
	for ( const WarParty *q : active ) {
		unlaunched = unlaunched || !q->IsLaunched();
	}
	// One exhausted resource still allows planning here; only both together stop it.
	if ( !unlaunched && owner != nullptr && owner->GetFrontNode() != nullptr && !( owner->IsOreExhausted() && owner->IsFoodExhausted() ) ) {
		PlanWarParty();
	}
}

uint32_t WarPartyManager::CountLaunchedOfKindType( int32_t t ) const {
	uint32_t n = 0;
	for ( const WarParty *p : active ) {
		n += p->IsLaunched() && p->GetKindType() == t ? 1u : 0u;
	}
	return n;
}

uint32_t WarPartyManager::CountOfKindType( int32_t t ) const {
	uint32_t n = 0;
	for ( const WarParty *p : active ) {
		n += p->GetKindType() == t ? 1u : 0u;
	}
	return n;
}

// The list is walked directly, so Disband must not change it. Update later releases the parties
// that report themselves disbanded.
void WarPartyManager::DisbandUnlaunched() {
	for ( WarParty *p : active ) {
		if ( !p->IsLaunched() ) {
			p->Disband();
		}
	}
}

void WarPartyManager::DisbandKindType2() {
	for ( WarParty *p : active ) {
		// A party whose kind is still -1 is passed over, whatever its kind type reads.
		if ( p->GetKind() != -1 && p->GetKindType() == 2 ) {
			p->Disband();
		}
	}
}

// The party the unit's id names, and its flank parties (whose members keep the parent's id).
void WarPartyManager::OnUnitLost( Unit *unit ) {
	if ( unit == nullptr || unit->warPartyId == -1 ) {
		return;
	}
	WarParty *p = FindWarParty( static_cast<uint32_t>( unit->warPartyId ) );
	if ( p != nullptr ) {
		p->RemoveUnit( *unit );
	}
}

// Counts requests that have no unit yet and are assigned to this building for this unit type.
// Launched parties are left out entirely.
uint32_t WarPartyManager::CountOpenRequests( uint32_t buildingHandle, int32_t unitType ) const {
	uint32_t n = 0;
	for ( const WarParty *p : active ) {
		if ( p->IsLaunched() ) {
			continue;
		}
		for ( const WarPartyUnitRequest &r : p->GetRequests() ) {
			n += r.unit == WAR_PARTY_NO_HANDLE && r.trainingBuilding == buildingHandle && r.unitType == unitType ? 1u : 0u;
		}
	}
	return n;
}

bool WarPartyManager::CanPlanWarParty() const {
	if ( owner == nullptr ) {
		return false;
	}
	// With both resources exhausted, or in match type 2, the building and worker requirements
	// below are waived.
	if ( ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) || g_GameSetup.matchType == 2 ) {
		return true;
	}
	const ComputerWorld				 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( owner->GetPlayerId(), buildings );
	bool dropOff = false, trainer = false, food = false;
	// Only finished, standing buildings of a known type count. The three needs may be met by one
	// building or by several, and at least one worker is required as well.
	for ( const ComputerBuildingView &b : buildings ) {
		const ComputerBuildingType *row = world.GetBuildingType( b.type );
		if ( b.destroyed || b.underConstruction || row == nullptr ) {
			continue;
		}
		dropOff = dropOff || row->dropOff;
		trainer = trainer || row->trainsWorkers;
		food = food || row->foodSite;
	}
	return dropOff && trainer && food && owner->GetBaseManager().CountWorkers() != 0;
}

/*
================
WarPartyManager::PlanWarParty
================
*/
void WarPartyManager::PlanWarParty() {
	if ( owner == nullptr || owner->GetFrontNode() == nullptr || !CanPlanWarParty() ) {
		return;
	}
	WarParty *party = CreateWarParty();
	if ( party == nullptr ) {
		return;
	}
	const AttackPlan &a = owner->GetAttackPlan();
	const int32_t	  plan[5] = { a.state, a.targetPlayer, a.word2, a.word3, a.siteId };
	party->SetPlan( plan );
	WarPartyMission mission;
	mission.purpose = plan[0];
	mission.kind = ChooseWarPartyKind();
	mission.state = -1;
	mission.targetRegion = owner->GetFrontNode();
	if ( mission.kind == -1 ) {
		return;
	}
	party->SetMission( mission );
	// The time allowed until launch, also used as the span for the income estimates and the
	// composition. A purpose 3 party created at 50000 gets a deadline of 80000.
	uint32_t D = 180000;
	if ( mission.purpose == 3 ) {
		D = 30000;
	} else if ( mission.purpose == 9 && launchedCount == 0 && g_GameSetup.matchType == 3 ) {
		D = 1;
	}
	party->SetLaunchDeadline( party->GetCreationTime() + D );
	AIBaseManager &base = owner->GetBaseManager();
	float		   oreEstimate = 0.0f, foodEstimate = 0.0f;
	// An even split gives the first income estimates; adding the stock in hand gives the budgets
	// for the composition.
	base.PlanWorkerSplit( static_cast<int32_t>( D ), 0.5f, 0.5f, &oreEstimate, &foodEstimate );
	const int32_t availableOre = owner->GetBudget().ore;
	const int32_t availableFood = owner->GetBudget().food;
	const int32_t oreBudget = static_cast<int32_t>( oreEstimate ) + availableOre;
	const int32_t foodBudget = static_cast<int32_t>( foodEstimate ) + availableFood;
	int32_t		  foodCost = 0, oreCost = 0;
	// The budgets go in as ore then food, but the costs come back as food then ore. All four are
	// int32_t, so a swap would compile silently.
	PlanComposition( *party, oreBudget, foodBudget, D, foodCost, oreCost );
	// The shortfall is measured against the stock in hand, not the budget, so it is what the
	// workers still have to gather.
	const float oreShort = static_cast<float>( std::max( oreCost - availableOre, 0 ) );
	const float foodShort = static_cast<float>( std::max( foodCost - availableFood, 0 ) );
	if ( oreShort > 0.0f || foodShort > 0.0f ) {
		// Workers are split in proportion to the shortfalls, with at least 0.15 for either
		// resource. Short by 300 ore and 100 food gives 0.75 for ore; short of ore alone gives 1,
		// cut to 0.85. The check above keeps the divisor from being 0.
		const float share = std::min( std::max( oreShort / ( oreShort + foodShort ), 0.15f ), 0.85f );
		base.PlanWorkerSplit( static_cast<int32_t>( D ), share, 1.0f - share, &oreEstimate, &foodEstimate );
	}
	owner->OnWarPartyPlanned( mission.kind );
}

/*
================
WarPartyManager::ChooseWarPartyKind

Candidates by plan purpose, weighted by target and profile; fourteen perturbation draws always, then the pick.
================
*/
int32_t WarPartyManager::ChooseWarPartyKind() {
	if ( owner == nullptr || owner->GetFrontNode() == nullptr ) {
		return -1;
	}
	// Returns before any random number is drawn, as does the case of no candidates below.
	if ( ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) || g_GameSetup.matchType == 2 ) {
		return 0;
	}
	std::vector<int32_t> candidates;
	switch ( owner->GetAttackPlan().state ) {
		case 0:
		case 1:
		case 2:
		case 7: candidates = { 0, 1, 5, 2, 3, 4, 9 }; break;
		case 3: candidates = { 6 }; break;
		case 9: {
			ComputerPlace *place = ChooseTargetSite( false, nullptr );
			// Stays true when there is no site or its object or building no longer resolves, which
			// leads to kind 12. Two or more enemy units within 20 of the site lead to the kinds 0,
			// 1 and 5 instead.
			bool		   few = true;
			if ( place != nullptr ) {
				Q_Vector at;
				bool	 located = false;
				if ( place->object != ComputerPlace::NO_HANDLE ) {
					const Object *o = g_ObjectManager.Resolve( ObjectHandle( place->object ) );
					located = o != nullptr;
					if ( located ) {
						o->GetPosition( at );
					}
				} else {
					const Building *b = g_BuildingManager.Resolve( ObjectHandle( place->building ) );
					located = b != nullptr;
					if ( located ) {
						b->GetPosition( at );
					}
				}
				few = !located || CountEnemyUnitsInRadius( owner->GetPlayerId(), at, 20.0f, false ) < 2;
			}
			candidates = few ? std::vector<int32_t>{ 12 } : std::vector<int32_t>{ 0, 1, 5 };
			break;
		}
		case 10: candidates = { 13 }; break;
		default: break;
	}
	if ( candidates.empty() ) {
		return -1;
	}
	std::vector<float> weights( candidates.size(), 1.0f );
	// Applies the factor to the candidates named in the list; kinds that are not candidates are
	// ignored.
	auto			   multiply = [&]( std::initializer_list<int32_t> kinds, float factor ) {
		  for ( size_t i = 0; i < candidates.size(); i++ ) {
			  if ( std::find( kinds.begin(), kinds.end(), candidates[i] ) != kinds.end() ) {
				  weights[i] *= factor;
			  }
		  }
	};
	if ( owner->GetFrontNode()->enemy.buildings != 0 ) {
		multiply( { 3, 4, 9 }, 2.0f );
	}
	const ComputerProfile *profile = owner->GetProfile();
	if ( profile != nullptr ) {
		// Profile values are percentages, brought to 0..1. The first curve gives 0.5 at 0, 1 at
		// 0.5 and 3 at 1; the other two give 1, 2 and 4 at the same points.
		auto		x = [&]( int32_t value ) { return std::min( std::max( profile->values[value] / 100.0f, 0.0f ), 1.0f ); };
		const float a = x( PROFILE_AGGRESSIVENESS ), c = x( PROFILE_CLEVERNESS ), h = x( PROFILE_HARASSMENT );
		multiply( { 0, 1, 5, 3, 4, 9, 2 }, 3.0f * a * a - 0.5f * a + 0.5f );
		multiply( { 1, 5, 4, 9 }, 2.0f * c * c + c + 1.0f );
		multiply( { 3, 4, 9 }, 2.0f * h * h + h + 1.0f );
	}
	// Draws for every kind, candidate or not, so the number of random values used does not depend
	// on the candidate list.
	for ( int32_t kind = 0; kind < NUM_KINDS; kind++ ) {
		const float u = g_AIRandom.GetFloatInRange( -0.03f, 0.03f );
		multiply( { kind }, 1.0f + u );
	}
	float sum = 0.0f;
	for ( float w : weights ) {
		sum += w;
	}
	const float r = g_AIRandom.GetFloatInRange( 0.0f, sum );
	// The pick falls on the first candidate whose running total exceeds r: weights 1, 2, 1 with r
	// = 2.5 give the second, as 3 > 2.5. The last candidate is the fallback when r reaches the
	// full sum.
	int32_t		drawn = candidates.back();
	float		running = 0.0f;
	for ( size_t i = 0; i < candidates.size(); i++ ) {
		running += weights[i];
		if ( running > r ) {
			drawn = candidates[i];
			break;
		}
	}
	// Only kinds 6 and 12 are passed on; any other draw, such as 3 or 13, is returned as 0.
	return drawn == 6 || drawn == 12 ? drawn : 0;
}

// Scales so that the largest weight becomes 1: 2, 4, 1 turn into 0.5, 1, 0.25. All-zero weights
// are left alone to avoid dividing by 0.
void WarPartyManager::ScaleWeights( std::vector<float> &weights ) {
	float largest = 0.0f;
	for ( float w : weights ) {
		largest = std::max( largest, w );
	}
	if ( largest == 0.0f ) {
		return;
	}
	for ( float &w : weights ) {
		w /= largest;
	}
}

namespace {

// The object handle takes precedence, and the building is consulted only when there is none. On
// false, the output is left untouched.
bool PlacePosition( const ComputerPlace &place, Q_Vector &out ) {
	if ( place.object != ComputerPlace::NO_HANDLE ) {
		const Object *o = g_ObjectManager.Resolve( ObjectHandle( place.object ) );
		if ( o != nullptr ) {
			o->GetPosition( out );
			return true;
		}
		return false;
	}
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( place.building ) );
	if ( b != nullptr ) {
		b->GetPosition( out );
		return true;
	}
	return false;
}

// A player counts as its own ally. An owner of -1 is nobody's ally and is not passed to AreAllies.
bool IsAllyOf( int32_t player, int32_t other ) {
	return other == player || ( other >= 0 && g_PlayerManager.AreAllies( player, other ) );
}

} // namespace

// Scores each site by the value of its kind, its nearness to the base and, if asked, how well it
// is guarded. Rescaling between the steps keeps the order of the sites.
ComputerPlace *WarPartyManager::PickSite( std::vector<ComputerPlace *> &candidates, bool enemyStep ) {
	if ( candidates.empty() ) {
		return nullptr;
	}
	RegionMap			 &map = owner->GetRegionMap();
	std::vector<float>	  weights( candidates.size(), 1.0f );
	std::vector<Q_Vector> positions( candidates.size() );
	for ( size_t i = 0; i < candidates.size(); i++ ) {
		PlacePosition( *candidates[i], positions[i] );
		weights[i] *= map.GetPlaceValue( candidates[i]->kind );
	}
	ScaleWeights( weights );
	const Q_Vector	   home = owner->GetBasePosition();
	float			   M = 0.0f;
	std::vector<float> distances( candidates.size() );
	for ( size_t i = 0; i < candidates.size(); i++ ) {
		const float dx = positions[i].x - home.x, dy = positions[i].y - home.y;
		distances[i] = std::sqrt( dx * dx + dy * dy );
		M = std::max( M, distances[i] );
	}
	for ( size_t i = 0; i < candidates.size(); i++ ) {
		// The farthest site keeps half its weight and one at the base keeps all of it: with M =
		// 200, a distance of 50 gives 0.875. M is 0 when every site lies at the base, and the
		// factor is then 1.
		weights[i] *= M == 0.0f ? 1.0f : 1.0f - 0.5f * std::min( std::max( distances[i] / M, 0.0f ), 1.0f );
	}
	ScaleWeights( weights );
	if ( enemyStep ) {
		const int32_t player = owner->GetPlayerId();
		for ( size_t i = 0; i < candidates.size(); i++ ) {
			// An unowned site is doubled without looking for guards.
			if ( candidates[i]->owner == -1 ) {
				weights[i] *= 2.0f;
				continue;
			}
			// One enemy building or five enemy units within 20 make a site guarded. It then weighs
			// 200 times less than an unguarded one, but can still win when nothing better is left.
			const bool guarded = CountEnemyBuildingsInRadius( player, positions[i], 20.0f ) > 0 ||
								 CountEnemyUnitsInRadius( player, positions[i], 20.0f, false ) > 4;
			weights[i] *= guarded ? 0.01f : 2.0f;
		}
		ScaleWeights( weights );
	}
	// highest weight first; the earlier candidate on equal weights
	size_t best = 0;
	for ( size_t i = 1; i < candidates.size(); i++ ) {
		best = weights[i] > weights[best] ? i : best;
	}
	return candidates[best];
}

// With anyOwner set, both the ally filter and the check for sites already claimed are skipped. The
// result points into the region map's own places, and is null when no place qualifies.
ComputerPlace *WarPartyManager::ChooseTargetSite( bool anyOwner, const RegionNode *excludedRegion ) {
	if ( owner == nullptr ) {
		return nullptr;
	}
	RegionMap					&map = owner->GetRegionMap();
	const int32_t				 player = owner->GetPlayerId();
	std::vector<ComputerPlace *> candidates;
	for ( ComputerPlace &place : map.GetPlaces() ) {
		if ( !anyOwner && IsAllyOf( player, place.owner ) ) {
			continue;
		}
		Q_Vector at;
		PlacePosition( place, at );
		const RegionNode *region = map.GetNodeAtPosition( at );
		if ( excludedRegion != nullptr && region == excludedRegion ) {
			continue;
		}
		bool taken = false;
		if ( !anyOwner ) {
			for ( const WarParty *p : active ) {
				// A launched party of kind type 12 claims the region it stages in, so a second one
				// is sent elsewhere. A place without a region is never claimed.
				taken = taken || ( p->IsLaunched() && p->GetKindType() == 12 && region != nullptr && p->GetMission().stagingRegion == region );
			}
		}
		if ( !taken ) {
			candidates.push_back( &place );
		}
	}
	return PickSite( candidates, true );
}

// The counterpart for places held by the player or its allies; unowned places are excluded.
// Launched parties of kind type 13 claim regions here, and guards are not weighed.
ComputerPlace *WarPartyManager::ChooseAlliedSite() {
	if ( owner == nullptr ) {
		return nullptr;
	}
	RegionMap					&map = owner->GetRegionMap();
	const int32_t				 player = owner->GetPlayerId();
	std::vector<ComputerPlace *> candidates;
	for ( ComputerPlace &place : map.GetPlaces() ) {
		if ( !IsAllyOf( player, place.owner ) ) {
			continue;
		}
		Q_Vector at;
		PlacePosition( place, at );
		const RegionNode *region = map.GetNodeAtPosition( at );
		bool			  taken = false;
		for ( const WarParty *p : active ) {
			taken = taken || ( p->IsLaunched() && p->GetKindType() == 13 && region != nullptr && p->GetMission().stagingRegion == region );
		}
		if ( !taken ) {
			candidates.push_back( &place );
		}
	}
	return PickSite( candidates, false );
}

// The launched count, the active and free lists by id, then every party.
void WarPartyManager::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( launchedCount );
	// The list sizes keep active 1, 2 with free 3 distinct from active 1 with free 2, 3. The order
	// of ids matters too, since it decides the update order and which slot is used next.
	hash.AddU32( static_cast<uint32_t>( active.size() ) );
	for ( const WarParty *p : active ) {
		hash.AddU32( p->GetId() );
	}
	hash.AddU32( static_cast<uint32_t>( freeList.size() ) );
	for ( const WarParty *p : freeList ) {
		hash.AddU32( p->GetId() );
	}
	for ( const WarParty &p : parties ) {
		p.AddToStateHash( hash );
	}
}
