/*
 * Runs one computer player: sets up and clears its planners, region map, war parties and defence,
 * and drives them through one think in a fixed order. A think settles the base and the attack
 * plan, turns the stock into a budget, lets the planners work, then carries out the request queue
 * from the most urgent entry down. Between thinks, notices of threats, attacks, deployments and
 * lost units change the same front node, attack plan and counters that the next think reads. Init
 * or InitWithSeeds has to succeed before Update is called.
 */
#include "ai/ComputerPlayer.h"

#include "ai/ComputerOpponentManager.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "base/Q_StepZones.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

namespace {

// Height is ignored and no root is taken, so the result serves only to compare distances with each
// other.
float DistanceSquared2D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

bool IsLiveUnit( const Unit *u ) {
	return u != nullptr && !u->IsReleased() && !u->IsDeadOrIncapacitated();
}

// Active, an enemy of the player, not slot 9; with playing also in the game and not defeated.
bool IsEnemyCandidate( int32_t player, int32_t slot, bool playing ) {
	// The slot tests come first, so the player itself and the nature slot are ruled out before the
	// player manager is asked.
	if ( slot == player || slot == Player::NATURE_SLOT || !g_PlayerManager.IsPlayerActive( slot ) ||
		 !g_PlayerManager.AreEnemies( player, slot ) ) {
		return false;
	}
	if ( !playing ) {
		return true;
	}
	const Player *p = g_PlayerManager.GetPlayer( slot );
	return p != nullptr && p->present && !p->eliminated;
}

// The range test lets callers pass -1: an attack plan without a target simply counts as not
// playing.
bool IsPlaying( int32_t slot ) {
	const Player *p = slot >= 0 && slot < Player::NUM_SLOTS ? g_PlayerManager.GetPlayer( slot ) : nullptr;
	return p != nullptr && p->active && p->present && !p->eliminated;
}

} // namespace

/*
================
ComputerPlayer::Start

Switches on but free training, every unit type trainable, base at the start, budget and latches zero.
================
*/
bool ComputerPlayer::Start( int32_t id ) {
	// Resetting before the id is checked means a refused id leaves an empty player with playerId
	// -1, not the remains of an earlier game.
	Reset();
	if ( id < 0 || id >= NUM_SLOTS ) {
		return false;
	}
	playerId = id;
	for ( int32_t s = 0; s < NUM_COMPUTER_SWITCHES; s++ ) {
		switches[s] = s == SWITCH_FREE_TRAINING ? 0 : 1;
	}
	for ( int32_t t = 0; t < NUM_UNIT_TYPES; t++ ) {
		SetUnitTypeTrainable( t, true );
	}
	return true;
}

/*
================
ComputerPlayer::InitPlanners

The planners in their order, the region map among them; the first that fails stops the set-up.
================
*/
bool ComputerPlayer::InitPlanners() {
	// Stops at the first failure without undoing the planners already set up; Init and
	// InitWithSeeds call Reset for that.
	if ( !buildPlanner.InitForPlayer( this ) || !unitPlanner.InitForPlayer( this ) || !techniquePlanner.InitForPlayer( this ) ||
		 !baseManager.InitForPlayer( this ) ) {
		return false;
	}
	return true;
}

// Takes the start position from the player manager and lets the region map build itself;
// InitWithSeeds is the variant that gets both from its caller.
bool ComputerPlayer::Init( int32_t id ) {
	if ( !Start( id ) ) {
		return false;
	}
	const Player *player = g_PlayerManager.GetPlayer( id );
	// Without a start position the value left by Reset stays in use, and the first LocateBase
	// searches from there.
	if ( player != nullptr && player->hasStartPosition ) {
		startPosition = player->startPosition;
	}
	basePosition = startPosition;
	if ( !InitPlanners() || !regionMap.Init( this ) || !warParties.InitForPlayer( this ) || !defence.Init( this ) ||
		 !battleGearPlanner.InitForPlayer( this ) || !routePlanner.InitForPlayer( this ) ) {
		// Some parts may already be set up when a later one fails, so everything is cleared,
		// playerId included.
		Reset();
		return false;
	}
	attackPlan.Reset();
	// No target is picked here; the first UpdateAttackPlan does that, after LocateBase has settled
	// the position that distances are measured from.
	attackPlan.state = AttackPlan::NO_TARGET;
	return true;
}

bool ComputerPlayer::InitWithSeeds( int32_t id, const Q_Vector &start, const std::vector<RegionSeed> &regions,
									const std::vector<ResourceSeed> &resources ) {
	if ( !Start( id ) ) {
		return false;
	}
	startPosition = start;
	basePosition = start;
	if ( !InitPlanners() || !regionMap.InitFromSeeds( this, regions, resources ) || !warParties.InitForPlayer( this ) ||
		 !defence.Init( this ) || !battleGearPlanner.InitForPlayer( this ) || !routePlanner.InitForPlayer( this ) ) {
		Reset();
		return false;
	}
	attackPlan.Reset();
	attackPlan.state = AttackPlan::NO_TARGET;
	return true;
}

// The parts are cleared in the reverse of their set-up order while playerId still holds the slot.
// The node pointers further down came from the region map, so they must not outlive its reset.
void ComputerPlayer::Reset() {
	routePlanner.Clear();
	battleGearPlanner.Clear();
	defence.Reset();
	warParties.Clear();
	regionMap.Reset();
	baseManager.Clear();
	techniquePlanner.Clear();
	unitPlanner.Clear();
	buildPlanner.Clear();
	playerId = -1;
	profileIndex = 0;
	hasProfile = false;
	profile = ComputerProfile();
	for ( uint8_t &s : switches ) {
		s = 0;
	}
	for ( uint32_t &w : trainable ) {
		w = 0;
	}
	startPosition = Q_Vector();
	basePosition = Q_Vector();
	baseRegionRecord = nullptr;
	baseLevelRegion = nullptr;
	expansionSites.clear();
	attackPlan.Reset();
	reserved = 0;
	frontNode = nullptr;
	currentThreatNode = nullptr;
	budget = ComputerBudget();
	oreExhausted = foodExhausted = armageddonActive = false;
	heroChoice.Clear();
	requests.clear();
	idleUnits.clear();
	hasThought = false;
	record = Record();
}

/*
================
ComputerPlayer::Update

One think. The order of the steps is part of the simulation.
================
*/
void ComputerPlayer::Update( uint32_t now ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_THINK );
	record.thinks++;
	record.lastThink = now;
	ComputerWorld &world = GetComputerWorld();
	world.BeginThink();
	// Has to come before UpdateBudget, which reads the stock: with free training on, each think
	// then starts from the refilled amounts.
	if ( GetSwitch( SWITCH_FREE_TRAINING ) ) {
		world.SetStock( playerId, 1000, 1000, 10 );
	}
	// The base comes before the attack plan because the choice of a first target measures
	// distances from basePosition.
	LocateBase();
	PruneExpansionSites();
	UpdateAttackPlan();
	ClearRequests();
	CollectIdleUnits();
	// Must precede the planners below: CheckArmageddon and the planners share this one budget,
	// which is read from the stock once and not again during the think.
	UpdateBudget();
	UpdateHeroTraining( -1 );
	regionMap.Update( now );
	warParties.Update( now );
	unitPlanner.UpdateTraining( now );
	techniquePlanner.UpdateResearch( now );
	buildPlanner.Update( now );
	baseManager.Update( now );
	defence.Update( now );
	battleGearPlanner.Update( now );
	// Runs after the planners, so requests from all the steps above compete by priority before the
	// first one is carried out.
	ProcessRequests();
	baseManager.RebalanceWorkers();
	baseManager.RedistributeWorkersBetweenSites();
	defence.UpdateDefenders();
	// The list holds bare Unit pointers, so it is emptied here and not carried over to the next
	// think.
	idleUnits.clear();
	CheckArmageddon();
	hasThought = true;
}

/*
================
ComputerPlayer::LocateBase

Once: the nearest level region's centre (terrain height as z), then the region record there.
================
*/
void ComputerPlayer::LocateBase() {
	// Both lookups are kept once they succeed; while one returns null it is tried again at every
	// think.
	if ( baseLevelRegion == nullptr ) {
		RegionNode *region = regionMap.FindNearestLevelRegion( basePosition );
		if ( region != nullptr ) {
			baseLevelRegion = region;
			basePosition = region->position;
			// Needs the x and y just copied from the region, since the height belongs to the new
			// spot.
			basePosition.z = GetComputerWorld().GetTerrainHeight( basePosition.x, basePosition.y );
		}
	}
	// Uses basePosition after its move to the region centre, so the record belongs to the final
	// base and not to the start position.
	if ( baseRegionRecord == nullptr ) {
		baseRegionRecord = regionMap.GetNodeAtPosition( basePosition );
	}
}

/*
================
ComputerPlayer::PruneExpansionSites

A site none of the player's live buildings belongs to is given up: its war parties disbanded, the entry removed.
================
*/
void ComputerPlayer::PruneExpansionSites() {
	if ( expansionSites.empty() ) {
		return;
	}
	std::vector<ComputerBuildingView> buildings;
	GetComputerWorld().GetBuildings( playerId, buildings );
	for ( size_t i = 0; i < expansionSites.size(); ) {
		const int32_t id = expansionSites[i].clusterId;
		bool		  held = false;
		for ( const ComputerBuildingView &b : buildings ) {
			// Destroyed buildings don't hold a site, and a player without buildings loses every
			// site in this pass.
			held = held || ( !b.destroyed && b.site == id );
		}
		if ( held ) {
			i++;
			continue;
		}
		// The id was copied out above because erasing shifts the later entries. The index stays
		// put, as the next site now sits at i.
		warParties.DisbandSite( id );
		expansionSites.erase( expansionSites.begin() + static_cast<std::ptrdiff_t>( i ) );
	}
}

/*
================
ComputerPlayer::UpdateAttackPlan

Game type 3 sets state 9 or 10 directly; other games walk states 0, 1 and 2 until one stays.
================
*/
void ComputerPlayer::UpdateAttackPlan() {
	if ( g_GameSetup.matchType == 3 ) {
		// Example: no party of type 16 and three unowned places makes takePlaces false, so the
		// state is 9. With one unowned place, two allied places and one party of type 17 both
		// tests hold and the state is 10.
		const bool takePlaces = warParties.CountOfKindType( 16 ) >= 1 || regionMap.CountUnownedPlaces() < 2;
		const bool fewHolders = warParties.CountOfKindType( 17 ) < regionMap.CountAlliedPlaces();
		attackPlan.state = takePlaces && fewHolders ? 10 : 9;
		return;
	}
	// The longest walk takes four passes: a first target that is not playing, back to
	// CHOOSE_ENEMY, a new target, and the check that accepts it. The limit of eight only bounds
	// the loop.
	for ( int32_t guard = 0; guard < 8; guard++ ) {
		switch ( attackPlan.state ) {
			case AttackPlan::NO_TARGET: {
				int32_t best = -1;
				float	bestDistance = 0.0f;
				for ( int32_t slot = 0; slot < Player::NUM_SLOTS; slot++ ) {
					const Player *p = g_PlayerManager.GetPlayer( slot );
					// Presence and defeat are not tested here, so a defeated slot can be picked;
					// the ATTACK_PLAYER pass that follows drops it and goes on to CHOOSE_ENEMY.
					if ( p == nullptr || !IsEnemyCandidate( playerId, slot, false ) ) {
						continue;
					}
					const float d = DistanceSquared2D( p->startPosition, basePosition );
					// The strict comparison gives equal distances to the lower slot, which keeps
					// the choice the same on every machine.
					if ( best < 0 || d < bestDistance ) {
						best = slot;
						bestDistance = d;
					}
				}
				// The state stays NO_TARGET, so the search is repeated at the next think.
				if ( best < 0 ) {
					return;
				}
				attackPlan.targetPlayer = best;
				attackPlan.state = AttackPlan::ATTACK_PLAYER;
				break;
			}
			case AttackPlan::CHOOSE_ENEMY: {
				int32_t candidates[Player::NUM_SLOTS];
				int32_t count = 0;
				for ( int32_t slot = 0; slot < Player::NUM_SLOTS; slot++ ) {
					// Uses the stricter test, so a slot chosen here also passes IsPlaying in the
					// next pass.
					if ( IsEnemyCandidate( playerId, slot, true ) ) {
						candidates[count++] = slot;
					}
				}
				if ( count == 0 ) {
					// Falls under the default case from now on; only a reset of the plan, as in
					// StartArmageddon or OnWarPartyDeployed, starts a new search.
					attackPlan.state = AttackPlan::NO_ENEMY_LEFT;
					attackPlan.targetPlayer = -1;
					return;
				}
				// A single candidate takes no draw, so the generator's sequence advances only when
				// there is a real choice.
				attackPlan.targetPlayer =
					count == 1 ? candidates[0] : candidates[g_AIRandom.GetInt( static_cast<uint32_t>( count - 1 ) )];
				attackPlan.state = AttackPlan::ATTACK_PLAYER;
				break;
			}
			case AttackPlan::ATTACK_PLAYER:
				if ( IsPlaying( attackPlan.targetPlayer ) ) {
					return;
				}
				attackPlan.state = AttackPlan::CHOOSE_ENEMY;
				attackPlan.targetPlayer = -1;
				break;
			// Other states, such as SECURE_SITE, are left as they are until an event replaces the
			// plan.
			default: return;
		}
	}
}

/*
================
ComputerPlayer::CollectIdleUnits

Live fighters in the unit manager's order that no script holds and no war party or site owns.
================
*/
void ComputerPlayer::CollectIdleUnits() {
	idleUnits.clear();
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( playerId, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( playerId, &it ) ) {
		if ( !IsLiveUnit( u ) || u->IsWorkerType() || u->warPartyId != -1 || u->GetAITaskId() != -1 ) {
			continue;
		}
		const UnitTypeRecord *type = u->GetTypeRecord();
		// Only a known type can be ruled out here; a unit without a type record goes on to the
		// next test.
		if ( type != nullptr && UnitTypeValue::HasNoAutoTarget( *type ) ) {
			continue;
		}
		UnitState *state = GetUnitState( u );
		UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
		// Only scripted orders exclude a unit. One that is carrying out an ordinary order still
		// counts as idle, as does one without a state or an order.
		if ( order != nullptr && order->scripted ) {
			continue;
		}
		idleUnits.push_back( u );
	}
}

/*
================
ComputerPlayer::UpdateBudget

The stock once per think, then each planner lowers it by what it ordered and has not paid.
================
*/
void ComputerPlayer::UpdateBudget() {
	ComputerStock stock;
	// Cleared first, so when the stock can't be read the deductions start from the default budget
	// and not from the last think's remainder.
	budget = ComputerBudget();
	if ( GetComputerWorld().GetStock( playerId, stock ) ) {
		budget.food = stock.food;
		budget.ore = stock.ore;
		budget.powerLevels = stock.powerLevels;
		// A negative value counts as no room: -3 becomes 0 before the deductions.
		budget.freePopulation = stock.freePopulation > 0 ? stock.freePopulation : 0;
	}
	// The budget fields are passed along from call to call, so each planner lowers what the ones
	// before it have left.
	buildPlanner.DeductPendingCosts( budget.food, budget.ore, budget.freePopulation, budget.powerLevels );
	unitPlanner.SubtractQueuedUnits( budget.food, budget.ore, budget.freePopulation, budget.powerLevels );
	techniquePlanner.SubtractQueuedTechniques( budget.food, budget.ore, budget.freePopulation, budget.powerLevels );
	defence.DeductPendingCosts( budget.food, budget.ore, budget.freePopulation, budget.powerLevels );
	baseManager.DeductPendingCosts( budget.food, budget.ore, budget.freePopulation, budget.powerLevels );
}

// A queued request of the kind and type: false when it is at least as urgent (the new one is dropped), else it goes.
bool ComputerPlayer::TakeSameRequest( int32_t kind, int32_t type, float priority ) {
	for ( size_t i = 0; i < requests.size(); i++ ) {
		if ( requests[i].kind == kind && requests[i].type == type ) {
			if ( requests[i].priority >= priority ) {
				return false;
			}
			requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
			return true;
		}
	}
	return true;
}

/*
================
ComputerPlayer::InsertRequest

Full: only above the last, which goes. Behind the last entry of at least its priority.
================
*/
void ComputerPlayer::InsertRequest( const ProductionRequest &request ) {
	// An equal priority does not displace the last entry, so in a full queue the older request
	// wins.
	if ( requests.size() >= MAX_REQUESTS ) {
		if ( !( request.priority > requests.back().priority ) ) {
			return;
		}
		requests.pop_back();
	}
	size_t at = 0;
	// Keeps the queue sorted from high to low, with equals in order of arrival. A new 30 going
	// into 50, 30, 30, 10 lands at index 3. ProcessRequests relies on this order.
	while ( at < requests.size() && requests[at].priority >= request.priority ) {
		at++;
	}
	requests.insert( requests.begin() + static_cast<std::ptrdiff_t>( at ), request );
}

// One entry stands for a building type across all sites: a request for the same type at another
// site is dropped or replaces the queued one, by priority alone.
void ComputerPlayer::AddBuildingRequest( int32_t type, float priority, int32_t site, const Q_Vector &position, int32_t reason,
										 int32_t extra1, int32_t extra2 ) {
	if ( !TakeSameRequest( ProductionRequest::KIND_BUILDING, type, priority ) ) {
		return;
	}
	ProductionRequest r;
	r.kind = ProductionRequest::KIND_BUILDING;
	r.type = type;
	r.priority = priority;
	r.site = site;
	r.position = position;
	r.reason = reason;
	r.extra1 = extra1;
	r.extra2 = extra2;
	InsertRequest( r );
}

void ComputerPlayer::AddUnitRequest( int32_t type, float priority, int32_t site, const Q_Vector &position, int32_t reason,
									 int32_t extra1, int32_t extra2 ) {
	// The range is tested before TakeSameRequest, so a bad type can't disturb the queue.
	if ( type < 0 || type >= NUM_UNIT_TYPES || !TakeSameRequest( ProductionRequest::KIND_UNIT, type, priority ) ) {
		return;
	}
	ProductionRequest r;
	r.kind = ProductionRequest::KIND_UNIT;
	r.type = type;
	r.priority = priority;
	r.site = site;
	r.position = position;
	r.reason = reason;
	r.extra1 = extra1;
	r.extra2 = extra2;
	InsertRequest( r );
}

void ComputerPlayer::AddTechniqueRequest( int32_t type, float priority, int32_t reason, int32_t extra1, int32_t extra2 ) {
	// Negative values are ruled out before the cast, which would otherwise turn them into large
	// unsigned numbers. Techniques carry no site or position.
	if ( type < 0 || static_cast<uint32_t>( type ) >= Player::NUM_TECHNIQUES ||
		 !TakeSameRequest( ProductionRequest::KIND_TECHNIQUE, type, priority ) ) {
		return;
	}
	ProductionRequest r;
	r.kind = ProductionRequest::KIND_TECHNIQUE;
	r.type = type;
	r.priority = priority;
	r.reason = reason;
	r.extra1 = extra1;
	r.extra2 = extra2;
	InsertRequest( r );
}

/*
================
ComputerPlayer::ProcessRequests

From the head; after the first request not carried out only those of its priority or higher are tried, but a
building request that waits only for a free builder sets no such floor. Building requests stay queued whatever
the planner answers.
================
*/
void ComputerPlayer::ProcessRequests() {
	// A negative floor means none is set yet, so priorities are expected to be zero or more.
	float floor = -1.0f;
	for ( size_t i = 0; i < requests.size(); ) {
		const ProductionRequest r = requests[i];
		// The queue is sorted, so nothing behind this entry can reach the floor either. With 80,
		// 80, 50 and the first one failing, the second 80 is still tried and the 50 ends the pass.
		if ( r.priority < floor ) {
			return;
		}
		bool done = false;
		bool holds = true;
		switch ( r.kind ) {
			case ProductionRequest::KIND_BUILDING:
				buildPlanner.ExecuteBuildRequest( r.type, r.site, r.position, r.reason, r.extra1, r.extra2, r.priority >= URGENT_PRIORITY );
				// waiting for a free builder holds nothing back: the lower requests may be the workers it waits for
				holds = !buildPlanner.LackedBuilder();
				break;
			case ProductionRequest::KIND_UNIT: done = unitPlanner.TrainUnit( r.type, r.site, r.position ); break;
			case ProductionRequest::KIND_TECHNIQUE: done = techniquePlanner.ResearchTechnique( r.type ); break;
			default: break;
		}
		if ( done ) {
			requests.erase( requests.begin() + static_cast<std::ptrdiff_t>( i ) );
			// The next request has moved into index i, so i is not advanced.
			continue;
		}
		// Set once, by the first entry that holds the others back; later failures have the same
		// priority or follow it and don't change it.
		if ( floor < 0.0f && holds ) {
			floor = r.priority;
		}
		i++;
	}
}

/*
================
ComputerPlayer::CheckArmageddon

The last all-out attack once the economy is finished: never in game type 2, once only.
================
*/
void ComputerPlayer::CheckArmageddon() {
	// Without a front node there is nowhere to attack, so the check waits until a region has been
	// reported. The armageddonActive test keeps StartArmageddon to a single call.
	if ( frontNode == nullptr || !GetSwitch( SWITCH_ARMAGEDDON ) || armageddonActive || g_GameSetup.matchType == 2 ) {
		return;
	}
	const int32_t workers = baseManager.CountWorkers();
	const int32_t inProduction = baseManager.CountWorkersInProduction();
	const int32_t trainers = baseManager.CountWorkerTrainingBuildings();
	const int32_t dropOffs = baseManager.CountFoodDropOffs();
	ComputerStock stock;
	GetComputerWorld().GetStock( playerId, stock );
	bool latchAll = false;
	if ( workers == 0 && inProduction == 0 ) {
		const int32_t workerType = baseManager.ChooseWorkerType();
		// With no worker alive or in production, the economy is over if a worker can't be paid for
		// or no building can train one. A negative workerType alone doesn't decide it.
		latchAll = ( workerType >= 0 && !unitPlanner.CanAffordUnit( workerType ) ) || trainers == 0;
	}
	if ( dropOffs == 0 ) {
		const int32_t dropOffType = baseManager.ChooseFoodDropOffType();
		// Having no food drop-off counts only if a type for it exists and can't be afforded.
		latchAll = latchAll || ( dropOffType >= 0 && !buildPlanner.CanAffordBuilding( dropOffType, nullptr, nullptr ) );
	}
	if ( latchAll ) {
		// Setting all three flags also skips the resource sums below, since each branch needs a
		// flag that is still false.
		oreExhausted = foodExhausted = armageddonActive = true;
	}
	// Each flag stays set until Reset, so a used-up resource is not summed again. With ore 0 and
	// food 500, ore is latched now and later thinks sum only the food.
	if ( !oreExhausted && !foodExhausted ) {
		float ore = 0.0f, food = 0.0f;
		regionMap.SumResourcesRemaining( ore, food );
		oreExhausted = ore == 0.0f;
		foodExhausted = food == 0.0f;
	} else if ( !oreExhausted && regionMap.SumOreRemaining() == 0.0f ) {
		oreExhausted = true;
	} else if ( !foodExhausted && regionMap.SumFoodRemaining() == 0.0f ) {
		foodExhausted = true;
	}
	if ( oreExhausted && foodExhausted ) {
		armageddonActive = true;
	}
	if ( armageddonActive ) {
		StartArmageddon();
	}
}

// The order matters: the old parties go first, then UpdateAttackPlan chooses a fresh target, and
// only then is a war party planned.
void ComputerPlayer::StartArmageddon() {
	warParties.DisbandUnlaunched();
	warParties.DisbandKindType2();
	attackPlan.Reset();
	attackPlan.state = AttackPlan::NO_TARGET;
	UpdateAttackPlan();
	warParties.PlanWarParty();
}

void ComputerPlayer::OnWarPartyDeployed() {
	// A plan that is still attacking a player keeps its target; any other, such as a finished
	// SECURE_SITE, goes back to the search for one.
	if ( attackPlan.state != AttackPlan::ATTACK_PLAYER ) {
		attackPlan.Reset();
		attackPlan.state = AttackPlan::NO_TARGET;
		UpdateAttackPlan();
	}
	// Threats reported while the last party was forming only reached currentThreatNode; this is
	// where the newest one becomes the front.
	frontNode = currentThreatNode;
	// the next plan secures the expansion the base manager chooses, when it should expand
	const int32_t	 siteId = baseManager.GetSiteToSecure();
	ResourceCluster *cluster = siteId >= 0 ? regionMap.FindResourceClusterById( siteId ) : nullptr;
	// With no site to secure, an unknown cluster or one without a node, the plan and front set
	// above stand.
	if ( cluster != nullptr && cluster->node != nullptr ) {
		attackPlan.Reset();
		attackPlan.state = AttackPlan::SECURE_SITE;
		attackPlan.siteId = siteId;
		frontNode = cluster->node;
	}
}

// Has to reach every holder of the pointer. The warPartyId is cleared last, so it still has its
// value while the war parties handle the loss.
void ComputerPlayer::OnUnitLost( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	RemoveIdleUnit( unit );
	baseManager.ForgetUnit( unit );
	warParties.OnUnitLost( unit );
	defence.RemoveUnit( unit );
	unit->warPartyId = -1;
}

void ComputerPlayer::RemoveIdleUnit( Unit *unit ) {
	for ( size_t i = 0; i < idleUnits.size(); i++ ) {
		if ( idleUnits[i] == unit ) {
			idleUnits.erase( idleUnits.begin() + static_cast<std::ptrdiff_t>( i ) );
			// Stopping at the first match is enough, because CollectIdleUnits adds a unit once.
			// Erasing keeps the order of the rest, which settles ties in FindNearestIdleUnit.
			return;
		}
	}
}

Unit *ComputerPlayer::FindNearestIdleUnit( int32_t unitType, const Q_Vector &position ) const {
	Unit *best = nullptr;
	float bestDistance = 0.0f;
	for ( Unit *u : idleUnits ) {
		if ( u->GetUnitType() != unitType ) {
			continue;
		}
		Q_Vector at;
		u->GetPosition( at );
		const float d = DistanceSquared2D( at, position );
		// On equal distances the unit earlier in the idle list wins. The result is null when no
		// idle unit has the type, which is also the case once Update has emptied the list.
		if ( best == nullptr || d < bestDistance ) {
			best = u;
			bestDistance = d;
		}
	}
	return best;
}

// The pointer leads into the vector and is valid only until a site is added or removed, for
// example by PruneExpansionSites.
const ExpansionSite *ComputerPlayer::FindExpansionSite( int32_t siteId ) const {
	for ( const ExpansionSite &s : expansionSites ) {
		if ( s.clusterId == siteId ) {
			return &s;
		}
	}
	return nullptr;
}

bool ComputerPlayer::IsExpansionSite( const RegionNode *region ) const {
	for ( const ExpansionSite &s : expansionSites ) {
		if ( s.region == region ) {
			return true;
		}
	}
	return false;
}

/*
================
ComputerPlayer::SetProfileIndex

A copy of the profile's values; the default profile's intelligence comes from the match's shared difficulty, so
a machine's local difficulty option never reaches the decisions.
================
*/
void ComputerPlayer::SetProfileIndex( int32_t index ) {
	const ComputerProfile *p = g_ComputerProfileList.GetProfile( index );
	// An unknown index leaves the current profile and hasProfile untouched.
	if ( p == nullptr ) {
		return;
	}
	profileIndex = index;
	profile = *p;
	if ( index == 0 ) {
		const int32_t d = g_GameSetup.difficultyLevel;
		// Difficulty 0, 1 and 2 give 15, 30 and 45; any other value gives 50. Only the copy
		// changes, not the entry in the shared list.
		profile.values[PROFILE_INTELLIGENCE] = d >= 0 && d <= 2 ? 15.0f * static_cast<float>( d + 1 ) : 50.0f;
	}
	hasProfile = true;
}

bool ComputerPlayer::CanTrainUnitType( int32_t type ) const {
	// One bit per type, 32 to a word: type 37 is bit 5 of word 1. The range test must come first,
	// as it guards the array index.
	return type >= 0 && type < NUM_UNIT_TYPES && ( trainable[type / 32] >> ( type % 32 ) & 1u ) != 0;
}

void ComputerPlayer::SetUnitTypeTrainable( int32_t type, bool on ) {
	if ( type < 0 || type >= NUM_UNIT_TYPES ) {
		return;
	}
	const uint32_t bit = 1u << ( type % 32 );
	trainable[type / 32] = on ? trainable[type / 32] | bit : trainable[type / 32] & ~bit;
}

// A region reported: ignored during Armageddon; the first becomes the attack target.
void ComputerPlayer::OnNewThreat( RegionNode *node ) {
	if ( node == nullptr || armageddonActive ) {
		return;
	}
	if ( frontNode == nullptr ) {
		// Only the first region starts a war party at once; later reports just move
		// currentThreatNode and wait for the next deployment.
		frontNode = node;
		warParties.PlanWarParty();
	}
	currentThreatNode = node;
	record.newThreats++;
}

void ComputerPlayer::OnThreatMoved( RegionNode *oldNode, RegionNode *newNode ) {
	if ( oldNode == newNode ) {
		return;
	}
	// Both nodes follow the move, even during Armageddon, and no new party is planned. A null
	// newNode clears the front, after which the next OnNewThreat counts as the first again.
	frontNode = newNode;
	currentThreatNode = newNode;
	record.threatMoves++;
}

void ComputerPlayer::OnAttacked( BaseObject *victim, BaseObject *attacker ) {
	// The notice counters are part of the state hash, so a notice that reaches only one machine
	// shows up as a difference.
	record.attackNotices++;
	defence.OnAttacked( victim, attacker );
	battleGearPlanner.NotifyAttacked( victim, attacker );
}

void ComputerPlayer::OnAllyAttacked( Unit *unit, Unit *attackedAlly, BaseObject *attacker ) {
	record.allyNotices++;
	defence.OnAllyAttacked( unit, attackedAlly, attacker );
	battleGearPlanner.NotifyAllyAttacked( unit, attackedAlly, attacker );
}

void ComputerPlayer::OnAttackOrdered( Unit *unit, uint32_t target ) {
	record.orderNotices++;
	defence.OnAttackOrdered( unit, target );
	battleGearPlanner.NotifyAttackOrdered( unit, target );
}

// Both kinds of arrival share one counter; they differ only in the battle gear notice, melee for
// the first mark and ranged for the second.
void ComputerPlayer::OnFirstMarkArrival( Unit *unit ) {
	record.arrivalNotices++;
	battleGearPlanner.NotifyMeleeAttackStarted( unit );
}

void ComputerPlayer::OnSecondMarkArrival( Unit *unit ) {
	record.arrivalNotices++;
	battleGearPlanner.NotifyRangedAttackStarted( unit );
}

/*
================
ComputerPlayer::AddToStateHash

Slot, profile and its copied values, base, expansion sites, attack plan and its regions, switches, training bits,
budget, latches, hero choice, the think flag and notices, then the region map, the building planner's obstacle
memory and the war parties. The request queue and the idle list live for one think and stay out.
================
*/
void ComputerPlayer::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( playerId );
	hash.AddI32( profileIndex );
	hash.AddBool( hasProfile );
	for ( float v : profile.values ) {
		hash.AddFloat( v );
	}
	hash.AddFloat( basePosition.x );
	hash.AddFloat( basePosition.y );
	hash.AddFloat( basePosition.z );
	// Nodes are hashed by index, with -1 for none, because their addresses differ from one run to
	// the next.
	hash.AddI32( baseRegionRecord != nullptr ? baseRegionRecord->index : -1 );
	hash.AddI32( baseLevelRegion != nullptr ? baseLevelRegion->index : -1 );
	// The count goes in ahead of the entries, so lists of different length don't feed the same
	// sequence.
	hash.AddU32( static_cast<uint32_t>( expansionSites.size() ) );
	for ( const ExpansionSite &s : expansionSites ) {
		hash.AddFloat( s.position.x );
		hash.AddFloat( s.position.y );
		hash.AddFloat( s.position.z );
		hash.AddI32( s.word );
		hash.AddI32( s.clusterId );
		hash.AddI32( s.region != nullptr ? s.region->index : -1 );
	}
	hash.AddI32( attackPlan.state );
	hash.AddI32( attackPlan.targetPlayer );
	hash.AddI32( attackPlan.word2 );
	hash.AddI32( attackPlan.word3 );
	hash.AddI32( attackPlan.siteId );
	hash.AddI32( frontNode != nullptr ? frontNode->index : -1 );
	hash.AddI32( currentThreatNode != nullptr ? currentThreatNode->index : -1 );
	// The switches are single bytes, so hashing them raw brings in neither padding nor byte order.
	hash.AddBytes( switches, sizeof( switches ) );
	for ( uint32_t w : trainable ) {
		hash.AddU32( w );
	}
	hash.AddI32( budget.food );
	hash.AddI32( budget.ore );
	hash.AddI32( budget.powerLevels );
	hash.AddI32( budget.freePopulation );
	hash.AddBool( oreExhausted );
	hash.AddBool( foodExhausted );
	hash.AddBool( armageddonActive );
	hash.AddI32( heroChoice.heroType );
	for ( int32_t g : heroChoice.gear ) {
		hash.AddI32( g );
	}
	hash.AddI32( heroChoice.cost );
	hash.AddBool( hasThought );
	hash.AddU32( record.thinks );
	hash.AddU32( record.lastThink );
	hash.AddU32( record.newThreats );
	hash.AddU32( record.threatMoves );
	hash.AddU32( record.attackNotices );
	hash.AddU32( record.allyNotices );
	hash.AddU32( record.orderNotices );
	hash.AddU32( record.arrivalNotices );
	regionMap.AddToStateHash( hash );
	buildPlanner.AddToStateHash( hash );
	warParties.AddToStateHash( hash );
	baseManager.AddToStateHash( hash );
	defence.AddToStateHash( hash );
	routePlanner.AddToStateHash( hash );
}
