/*
 * Answers a computer planner's questions about the game and carries out its orders, behind one
 * interface whose implementation can be swapped. GameComputerWorld copies values from the
 * building, unit, object and player managers into plain view structs, and the upgrade-chain and
 * has-building queries work on those views alone. BeginThink opens a planning step: it drops the
 * cached building views and makes the building type rows be read afresh. Placement goes from
 * MakeRequest through the player's PlacementSearch to an order handed to the order pool.
 * GetComputerWorld returns the world given to SetComputerWorld, or the game's when that is null.
 */
#include "ai/ComputerWorld.h"

#include <algorithm>
#include <climits>

#include "ai/SpatialQueries.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "buildings/BoneController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionQueue.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

// ---- worked out from the sources ----

void ComputerWorld::GetUpgradeChain( int32_t type, std::vector<int32_t> &out ) const {
	// -1 marks the end of a chain, so a type of -1 leaves out empty. A type without a row is still
	// listed and then ends the walk, because its next link is taken as -1.
	out.clear();
	for ( int32_t t = type; t != -1; ) {
		// Links come from data and may loop: with 3 leading to 4 and 4 back to 3, the walk from 3
		// yields 3, 4 and stops at the second 3. Without the repeat test duplicates would fill the
		// list up to WALK_LIMIT.
		if ( std::find( out.begin(), out.end(), t ) != out.end() || static_cast<int32_t>( out.size() ) >= WALK_LIMIT ) {
			break;
		}
		out.push_back( t );
		const ComputerBuildingType *row = GetBuildingType( t );
		t = row != nullptr ? row->upgradesInto : -1;
	}
}

uint32_t ComputerWorld::CountBuildingsIncludingUpgrades( int32_t player, int32_t type ) const {
	// -1 stands for no type in these tables, so a negative type counts nothing and cannot match a
	// view that still has its default type.
	if ( type < 0 ) {
		return 0;
	}
	// An upgraded building carries the later type, so matching against the whole chain still
	// counts it. With a chain of 3, 4, 5 and live buildings of types 3, 5 and 7 the result is 2.
	std::vector<int32_t> chain;
	GetUpgradeChain( type, chain );
	std::vector<ComputerBuildingView> buildings;
	GetBuildings( player, buildings );
	uint32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		if ( !b.destroyed && std::find( chain.begin(), chain.end(), b.type ) != chain.end() ) {
			n++;
		}
	}
	return n;
}

// Matches the exact type, unlike CountBuildingsIncludingUpgrades: a building that has moved on to
// a later type no longer counts. One under construction does count, since the destroyed flag alone
// rules a building out.
bool ComputerWorld::HasBuildingOfType( int32_t player, int32_t type ) const {
	std::vector<ComputerBuildingView> buildings;
	GetBuildings( player, buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		if ( !b.destroyed && b.type == type ) {
			return true;
		}
	}
	return false;
}

// The site is compared with the tag that Collect copies from the building's plannerTag, so a
// building of the right type with another tag does not match.
bool ComputerWorld::HasBuildingOfTypeAtSite( int32_t player, int32_t type, int32_t site ) const {
	std::vector<ComputerBuildingView> buildings;
	GetBuildings( player, buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		if ( !b.destroyed && b.type == type && b.site == site ) {
			return true;
		}
	}
	return false;
}

// ---- the game's world ----

namespace {

// The null test has to come first. ForEachPlayerUnit applies this before each visit, so the
// visitors below need not repeat it.
bool IsLive( const Unit *u ) {
	return u != nullptr && !u->IsReleased() && !u->IsDeadOrIncapacitated();
}

// The square is enough to rank candidates and saves the root. Height is left out, so units on
// slopes are ranked by their distance on the ground plane.
float DistanceSquared2D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Calls visit for each queued order of a live unit.
template <typename Visit>
void ForEachOrder( Unit *u, Visit visit ) {
	// A unit without a state has no orders to visit; callers then keep their starting values, such
	// as false in HasOrderOfType.
	UnitState *state = GetUnitState( u );
	if ( state == nullptr ) {
		return;
	}
	Q_List<UnitOrder>::Node *it = nullptr;
	for ( UnitOrder *o = state->GetFirstQueuedOrder( &it ); o != nullptr; o = state->GetNextQueuedOrder( &it ) ) {
		visit( o );
	}
}

// Visits the player's live units in the manager's order. Before the manager is initialised nothing
// is visited, so counts built on this come out as 0 and searches as null.
template <typename Visit>
void ForEachPlayerUnit( int32_t player, Visit visit ) {
	if ( !g_UnitManager.IsInitialised() ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		if ( IsLive( u ) ) {
			visit( u );
		}
	}
}

// The current order alone decides; a unit without one is not scripted.
bool IsScripted( Unit *u ) {
	UnitState *state = GetUnitState( u );
	UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	return order != nullptr && order->scripted;
}

// Goes through the queued orders instead of looking at the current one, so a construction waiting
// behind other work is found too. The walk has no early exit; found stays true once set.
bool HasOrderOfType( Unit *u, int32_t type ) {
	bool found = false;
	ForEachOrder( u, [&]( UnitOrder *o ) { found = found || o->type == type; } );
	return found;
}

// No order or only resting orders: the worker is idle.
bool IsIdleWorker( Unit *u ) {
	UnitState *state = GetUnitState( u );
	UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	return order == nullptr || order->IsIdleType();
}

bool IsGathering( Unit *u ) {
	UnitState *state = GetUnitState( u );
	UnitOrder *order = state != nullptr ? state->GetCurrentOrder() : nullptr;
	return order != nullptr && ( order->type == UNITORDER_HARVEST || order->type == UNITORDER_MINE_SUPPLIES );
}

Q_Vector UnitPosition( const Unit *u ) {
	Q_Vector p;
	u->GetPosition( p );
	return p;
}

// Builds the matrix that the orders carry: a turn about the z axis by rotation, and the position
// with w set to 1.
Q_Matrix Placement( const Q_Vector &position, float rotation ) {
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, rotation );
	return Q_Matrix( Q_Vector( position.x, position.y, position.z, 1.0f ), q );
}

class GameComputerWorld : public ComputerWorld {
public:
	// Serves the planner's copy of a row, filled at most once per think unless the row pointer
	// changes. The result points into types, so a later refill changes what an old pointer shows;
	// copy the struct to keep a snapshot.
	const ComputerBuildingType *GetBuildingType( int32_t type ) const override {
		// The range test also guards the indexing of types, typeThink and typeRow below.
		const BuildingTypeRecord *row = type >= 0 && type < NUM_BUILDING_TYPES ? BuildingTypeRow( type ) : nullptr;
		if ( row == nullptr ) {
			return nullptr;
		}
		// a row read once a think (the game's rows do not change within one)
		ComputerBuildingType &t = types[type];
		// think starts at 1 and typeThink at 0, so the first request for a type misses and fills
		// the entry, even before the first BeginThink.
		if ( typeThink[type] == think && typeRow[type] == row ) {
			return &t;
		}
		typeThink[type] = think;
		typeRow[type] = row;
		t = ComputerBuildingType();
		t.side = BuildingTypeValue::Side( *row );
		t.aiBuildable = row->field4 != 0;
		t.techLevel = BuildingTypeValue::RequiredTechLevel( *row );
		// A negative time is raised to 0 before the cast; -1 would otherwise turn into 4294967295
		// ms.
		t.buildTime = static_cast<uint32_t>( std::max( 0, BuildingTypeValue::BuildTime( *row ) ) );
		t.upgradeTime = ProductionQueue::BuildTimeOf( ProductionQueue::KIND_UPGRADE, type );
		t.food = BuildingTypeValue::FoodCost( *row );
		t.ore = BuildingTypeValue::OreCost( *row );
		t.power = BuildingTypeValue::PowerCost( *row );
		t.population = BuildingTypeValue::PopulationCapacity( *row );
		t.prerequisites[0] = row->field53;
		t.prerequisites[1] = row->field54;
		t.prerequisites[2] = row->field55;
		t.upgradesInto = BuildingTypeValue::UpgradeTarget( *row );
		// a type naming itself is the first of its family
		t.upgradesFrom = BuildingTypeValue::UpgradedFrom( *row ) != type ? BuildingTypeValue::UpgradedFrom( *row ) : -1;
		t.needsCorruptedLand = WorkerValues::NeedsCorruptedLand( *row );
		t.mustBeInBuildArea = WorkerValues::NeedsOwnBuildingNearby( *row );
		t.buildAreaRadius = BuildingTypeValue::BuildRadius( *row );
		t.requiredObjectType = WorkerValues::SiteObjectType( *row );
		t.dropOff = IsDropOffBuildingType( type );
		t.trainsWorkers = TrainsWorkerTypes( type );
		t.military = TrainsNonWorkerTypes( type );
		// -1 marks an unused field, and one used field of the four is enough.
		t.research = row->field62 != -1 || row->field63 != -1 || row->field64 != -1 || row->field65 != -1;
		t.defensive = CanAimBuildingType( type );
		t.foodSite = BuildingTypeValue::IsHarvestBuilding( *row );
		t.oreSite = BuildingTypeValue::IsMineBuilding( *row );
		return &t;
	}

	void BeginThink() override {
		// -1 matches no real player, so the next GetBuildings collects again; raising think does
		// the same for the type rows.
		cachedPlayer = -1;
		think++;
	}

	// The views of one player's buildings are kept until the next think or a change of the player's buildings.
	void GetBuildings( int32_t player, std::vector<ComputerBuildingView> &out ) const override {
		// Within a think the views are a snapshot: they are collected again when another player is
		// asked for or the count differs, not when hit points or queues move. Asking for two
		// players in turn therefore collects each time. An uninitialised manager counts as 0
		// buildings.
		const uint32_t count = g_BuildingManager.IsInitialised() ? g_BuildingManager.GetPlayerBuildingCount( player ) : 0u;
		if ( player != cachedPlayer || count != cachedCount ) {
			Collect( player, cached );
			cachedPlayer = player;
			cachedCount = count;
		}
		// The caller gets a copy, so changing that list does not touch the cache.
		out = cached;
	}

	// Released buildings are left out, but destroyed ones stay in with their flag set. Whoever
	// reads the list must test destroyed, as the queries at the top do.
	void Collect( int32_t player, std::vector<ComputerBuildingView> &out ) const {
		out.clear();
		if ( !g_BuildingManager.IsInitialised() ) {
			return;
		}
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
			if ( b->IsReleased() ) {
				continue;
			}
			ComputerBuildingView v;
			v.handle = b->GetHandleWord();
			v.type = b->GetType();
			v.site = b->plannerTag;
			v.destroyed = b->IsDestroyed();
			v.underConstruction = b->IsUnderConstruction();
			const ProductionQueue &q = b->GetQueue();
			v.producing = q.IsBusy();
			// The view's queue arrays have 7 slots, so a longer queue is cut to its first 7 items
			// to keep the loop inside them.
			v.queueCount = std::min<uint32_t>( q.GetCount(), 7u );
			for ( uint32_t i = 0; i < v.queueCount; i++ ) {
				v.queueKind[i] = q.GetItemKind( i );
				v.queueId[i] = q.GetItemId( i );
				v.queueTime[i] = q.GetItemBuildTime( i );
			}
			v.progress = q.GetProgress();
			v.hitPointsMax = b->GetMaxHealth();
			v.hitPointsStart = b->GetStartHitPoints();
			v.hitPointsNow = b->GetHitPoints();
			v.position = b->position;
			Q_OrientedBox box;
			// Half extents of 3 and 4 give a radius of 5, which reaches the corners of the
			// footprint. Without a footprint the default of 0 stays.
			if ( b->GetObstacleFootprint( box ) ) {
				v.anchorRadius = box.extents.Length2D();
			}
			v.aiming = b->HasBoneControllers();
			for ( int32_t i = 0; i < 3; i++ ) {
				// A slot may be null. The longest range of the three wins, and 0 remains when none
				// is present.
				const BoneController *c = b->GetBoneController( i );
				if ( c != nullptr ) {
					v.weaponRange = std::max( v.weaponRange, c->GetMaxRange() );
				}
			}
			out.push_back( v );
		}
	}

	bool GetStock( int32_t player, ComputerStock &out ) const override {
		// Cleared before the player is looked up, so a false return leaves the defaults and not
		// the values of an earlier call.
		out = ComputerStock();
		const Player *p = g_PlayerManager.GetPlayer( player );
		if ( p == nullptr ) {
			return false;
		}
		// The amounts are compared as unsigned and capped at INT32_MAX, because a plain cast of a
		// larger value could come out negative.
		out.food = static_cast<int32_t>( std::min<uint32_t>( p->food, INT32_MAX ) );
		out.ore = static_cast<int32_t>( std::min<uint32_t>( p->ore, INT32_MAX ) );
		out.powerLevels = static_cast<int32_t>( std::min<uint32_t>( p->powerLevels, INT32_MAX ) );
		out.freePopulation = static_cast<int32_t>( std::min<uint32_t>( p->GetFreePopulation(), INT32_MAX ) );
		out.foodCapacity = static_cast<int32_t>( std::min<uint32_t>( p->foodCapacity, INT32_MAX ) );
		out.oreCapacity = static_cast<int32_t>( std::min<uint32_t>( p->oreCapacity, INT32_MAX ) );
		return true;
	}

	void SetStock( int32_t player, int32_t food, int32_t ore, int32_t powerLevels ) override {
		Player *p = g_PlayerManager.GetPlayer( player );
		if ( p == nullptr ) {
			return;
		}
		// Negative amounts become 0 before the cast to unsigned, then the capacity caps them: with
		// a foodCapacity of 500, -20 stores 0 and 900 stores 500.
		p->SetFood( std::min<uint32_t>( static_cast<uint32_t>( std::max( 0, food ) ), p->foodCapacity ) );
		p->SetOre( std::min<uint32_t>( static_cast<uint32_t>( std::max( 0, ore ) ), p->oreCapacity ) );
		const uint32_t most = g_PlayerConstants.maxPowerLevels;
		p->SetPowerLevels( std::min<uint32_t>( static_cast<uint32_t>( std::max( 0, powerLevels ) ), most ), false );
	}

	// An absent player reads as 0, here and in GetSide.
	int32_t GetTechLevel( int32_t player ) const override {
		const Player *p = g_PlayerManager.GetPlayer( player );
		return p != nullptr ? p->techLevel : 0;
	}

	int32_t GetSide( int32_t player ) const override {
		const Player *p = g_PlayerManager.GetPlayer( player );
		return p != nullptr ? p->side : 0;
	}

	bool IsWorkerUnitType( int32_t unitType ) const override {
		const UnitTypeRecord *row = ProducedUnitRow( unitType );
		return row != nullptr && UnitTypeValue::IsWorker( *row );
	}

	// False until the building manager is initialised, so no type looks buildable before that.
	bool IsBelowTypeLimit( int32_t player, int32_t type ) const override {
		return g_BuildingManager.IsInitialised() && g_BuildingManager.MayAIBuild( player, type );
	}

	void GetPendingConstructions( int32_t player, std::vector<int32_t> &types ) const override {
		types.clear();
		ForEachPlayerUnit( player, [&]( Unit *u ) {
			// Workers carry the construction orders and units of WARPOST_UNIT_TYPE the warpost
			// placements; other units are passed over before their queues are read.
			if ( !u->IsWorkerType() && u->GetUnitType() != WARPOST_UNIT_TYPE ) {
				return;
			}
			ForEachOrder( u, [&]( UnitOrder *o ) {
				// While the building ID is NONE nothing has been placed for the order. Once it is
				// set, the building itself appears in GetBuildings, and listing the order as well
				// would count it twice.
				if ( o->type == UNITORDER_CONSTRUCT_BUILDING && o->GetDataBuildingID() == ObjectHandle::NONE ) {
					types.push_back( o->GetDataBuildingType() );
				} else if ( o->type == UNITORDER_PLACE_WARPOST ) {
					types.push_back( WARPOST_TYPE );
				}
			} );
		} );
	}

	int32_t CountBuildersForType( int32_t player, int32_t type ) const override {
		int32_t n = 0;
		ForEachPlayerUnit( player, [&]( Unit *u ) {
			if ( !u->IsWorkerType() ) {
				return;
			}
			// One flag per unit, so a worker with two matching orders still counts once.
			bool counts = false;
			ForEachOrder( u, [&]( UnitOrder *o ) {
				if ( o->type != UNITORDER_CONSTRUCT_BUILDING || o->GetDataBuildingType() != type ) {
					return;
				}
				const uint32_t	id = o->GetDataBuildingID();
				// An order counts while its building is unplaced or still going up. A handle that
				// no longer resolves, or a finished building, adds nothing, so leftover orders do
				// not raise the number.
				const Building *b = id != ObjectHandle::NONE ? g_BuildingManager.Resolve( ObjectHandle( id ) ) : nullptr;
				counts = counts || id == ObjectHandle::NONE || ( b != nullptr && b->IsUnderConstruction() );
			} );
			n += counts ? 1 : 0;
		} );
		return n;
	}

	// Counts each worker once if at least one of its construction orders is unplaced, whatever the
	// building type.
	int32_t CountBuildersPlacing( int32_t player ) const override {
		int32_t n = 0;
		ForEachPlayerUnit( player, [&]( Unit *u ) {
			bool placing = false;
			ForEachOrder( u, [&]( UnitOrder *o ) {
				placing = placing || ( o->type == UNITORDER_CONSTRUCT_BUILDING && o->GetDataBuildingID() == ObjectHandle::NONE );
			} );
			n += u->IsWorkerType() && placing ? 1 : 0;
		} );
		return n;
	}

	int32_t CountWarpostPlacers( int32_t player ) const override {
		int32_t n = 0;
		ForEachPlayerUnit( player, [&]( Unit *u ) {
			n += u->GetUnitType() == WARPOST_UNIT_TYPE && HasOrderOfType( u, UNITORDER_PLACE_WARPOST ) ? 1 : 0;
		} );
		return n;
	}

	int32_t CountWorkers( int32_t player ) const override {
		int32_t n = 0;
		ForEachPlayerUnit( player, [&]( Unit *u ) { n += u->IsWorkerType() ? 1 : 0; } );
		return n;
	}

	// Idle workers first; urgent also takes a gatherer. No script order, no war party, no construction queued.
	Unit *FindFreeBuilder( int32_t player, int32_t site, const Q_Vector &position, bool urgent ) const override {
		(void)site;
		Unit *best = nullptr;
		float bestDistance = 0.0f;
		// Pass 0 looks at idle workers; pass 1 runs for urgent requests when the first found
		// nobody, and looks at gatherers. A distant idle worker is therefore preferred to a
		// gatherer close by.
		for ( int32_t pass = 0; pass < ( urgent ? 2 : 1 ) && best == nullptr; pass++ ) {
			ForEachPlayerUnit( player, [&]( Unit *u ) {
				// Skipping workers with a construction in their queue makes successive calls hand
				// out different workers, once the earlier one has received its order.
				if ( !u->IsWorkerType() || u->IsHidden() || u->warPartyId != -1 || IsScripted( u ) ||
					 HasOrderOfType( u, UNITORDER_CONSTRUCT_BUILDING ) || !( pass == 0 ? IsIdleWorker( u ) : IsGathering( u ) ) ) {
					return;
				}
				const float d = DistanceSquared2D( UnitPosition( u ), position );
				// bestDistance starts at 0, which no squared distance lies below, so an empty best
				// has to be tested first. The strict comparison leaves ties to the unit listed
				// first.
				if ( best == nullptr || d < bestDistance ) {
					best = u;
					bestDistance = d;
				}
			} );
		}
		return best;
	}

	Unit *FindWarpostUnit( int32_t player, int32_t site, const Q_Vector &position ) const override {
		(void)site;
		Unit *best = nullptr;
		float bestDistance = 0.0f;
		ForEachPlayerUnit( player, [&]( Unit *u ) {
			// There is no idle test here, unlike in FindFreeBuilder: a unit busy with other
			// unscripted work may be taken.
			if ( u->GetUnitType() != WARPOST_UNIT_TYPE || u->warPartyId != -1 || IsScripted( u ) ||
				 HasOrderOfType( u, UNITORDER_PLACE_WARPOST ) ) {
				return;
			}
			const float d = DistanceSquared2D( UnitPosition( u ), position );
			if ( best == nullptr || d < bestDistance ) {
				best = u;
				bestDistance = d;
			}
		} );
		return best;
	}

	bool IsEnemyNear( int32_t player, const Q_Vector &position, float radius ) const override {
		return FindNearestEnemyObject( player, position, radius, true ) != nullptr;
	}

	float GetTerrainHeight( float x, float y ) const override { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; }

	bool MakeRequest( int32_t type, const Q_Vector &position, PlacementRequest &out ) const override {
		return MakeBuildingPlacementRequest( type, position, 0.0f, out );
	}

	bool CheckPlacement( int32_t player, const PlacementRequest &request, ComputerObstacles &met ) override {
		PlacementSearch *s = GetPlacementSearch( player );
		if ( s == nullptr ) {
			return false;
		}
		const PlacementRequest probe = OnGround( request );
		// The order matters: Arm clears the records and switches on those asked for, the test
		// fills them, and Report copies them out and switches them off.
		Arm( *s, probe );
		const bool ok = s->CheckPlacement( probe );
		Report( *s, met );
		return ok;
	}

	bool FindPlacement( int32_t player, const PlacementRequest &request, float maxRadius, float step, float fineStep, Q_Vector &position,
						float &rotation, ComputerObstacles &met ) override {
		PlacementSearch *s = GetPlacementSearch( player );
		// When the player has no search, met, position and rotation stay as the caller passed
		// them.
		if ( s == nullptr ) {
			return false;
		}
		// FindPlacement arms and disarms the records itself: keep what it met before it disarms them
		PlacementRequest probe = OnGround( request );
		position = probe.position;
		// The second test runs only if the search succeeds. If it refuses the spot, the result is
		// false although position and rotation may already hold what the search found, so use them
		// on true alone.
		const bool ok = s->FindPlacement( position, rotation, probe, maxRadius, step, fineStep ) && AsTheOrderTests( player, probe, position, rotation );
		met = ComputerObstacles();
		met.corruption = s->landFallback.found != 0;
		met.corruptionPosition = s->landFallback.position;
		met.corruptionRotation = s->landFallback.angle;
		met.buildArea = s->proximityFallback.found != 0;
		met.buildAreaPosition = s->proximityFallback.position;
		met.buildAreaRotation = s->proximityFallback.angle;
		// Report reads the enabled flags, which the search has already handled itself, so here the
		// request's own flags decide which findings are passed on.
		met.corruption = met.corruption && request.enableLandFallback != 0;
		met.buildArea = met.buildArea && request.enableProximityFallback != 0;
		return ok;
	}

	bool FindPlacementAround( int32_t player, const PlacementRequest &request, float minRadius, float maxRadius, float step,
							  Q_Vector &position, float &rotation ) override {
		PlacementSearch *s = GetPlacementSearch( player );
		if ( s == nullptr ) {
			return false;
		}
		const PlacementRequest probe = OnGround( request );
		// Position and rotation go in as the request's values and come back as the spot found.
		position = probe.position;
		rotation = probe.angle;
		return s->SearchCirclesFrom( position, rotation, probe, minRadius, maxRadius, step ) && AsTheOrderTests( player, probe, position, rotation );
	}

	void GetFreeObjectsOfType( int32_t type, std::vector<ComputerObjectView> &out ) const override {
		out.clear();
		if ( !g_ObjectManager.IsInitialised() ) {
			return;
		}
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			// An object that hosts a building is taken and is no longer offered as a site.
			if ( o->GetType() == type && !o->IsReleased() && !o->IsDead() && !o->HasHostBuilding() ) {
				out.push_back( View( o ) );
			}
		}
	}

	void GetResourceObjects( std::vector<ComputerObjectView> &out ) const override {
		out.clear();
		if ( !g_ObjectManager.IsInitialised() ) {
			return;
		}
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			// A source that has run empty may still stand in the manager's list; the amount test
			// drops it.
			if ( ( o->IsFoodSource() || o->IsOreSource() ) && !o->IsReleased() && !o->IsDead() && o->GetContainedResource() > 0.0f ) {
				out.push_back( View( o ) );
			}
		}
	}

	bool GetObjectPosition( uint32_t handle, Q_Vector &out ) const override {
		// A handle can outlive its object. An unresolved handle or a dead object gives false and
		// leaves out unchanged.
		const Object *o = g_ObjectManager.IsInitialised() ? g_ObjectManager.Resolve( ObjectHandle( handle ) ) : nullptr;
		if ( o == nullptr || o->IsDead() ) {
			return false;
		}
		out = o->position;
		return true;
	}

	bool QueueUpgrade( uint32_t building, int32_t type ) override {
		Building *b = g_BuildingManager.IsInitialised() ? g_BuildingManager.Resolve( ObjectHandle( building ) ) : nullptr;
		// Tested before the charge below, so an unknown type or a full queue costs the player
		// nothing.
		if ( b == nullptr || BuildingTypeRow( type ) == nullptr || b->GetQueueLength() >= ProductionQueue::MAX_ITEMS ) {
			return false;
		}
		uint32_t food = 0, ore = 0, power = 0;
		// A new queue item does not change the building count, so without this GetBuildings would
		// go on showing the old queue for the rest of the think.
		cachedPlayer = -1;
		// The charge comes first because the amounts it works out travel with the queue item.
		b->ChargeProductionCost( type, ProductionQueue::KIND_UPGRADE, food, ore, power );
		return b->Enqueue( ProductionQueue::KIND_UPGRADE, type, food, ore, power );
	}

	bool IssueConstruction( Unit *worker, int32_t type, const Q_Vector &position, float rotation ) override {
		// The order goes straight to the pool with no placement test here, so the spot should come
		// from one of the placement calls above.
		g_OrderPool.IssueConstructBuildingAt( worker, type, Placement( position, rotation ), true, true, 1, false );
		return true;
	}

	bool IssueWarpost( Unit *unit, const Q_Vector &position, float rotation ) override {
		g_OrderPool.IssuePlaceWarpost( unit, Placement( position, rotation ), true, true, 1, false );
		return true;
	}

private:
	static ComputerObjectView View( const Object *o ) {
		ComputerObjectView v;
		v.handle = o->GetHandleWord();
		v.position = o->position;
		Q_OrientedBox box;
		// The anchor radius ends up as the larger of the box's half diagonal and the type's
		// radius: 5 and 7 give 7. With neither it stays 0.
		if ( o->GetAttachmentBox( 6, 0, box ) ) {
			v.anchorRadius = box.extents.Length2D();
		}
		if ( o->GetTypeValues() != nullptr ) {
			v.anchorRadius = std::max( v.anchorRadius, o->GetTypeValues()->radius );
		}
		return v;
	}

	// The footprint stands on the ground, as the construct order tests it (its box is tested in three dimensions).
	PlacementRequest OnGround( const PlacementRequest &request ) const {
		// Works on a copy, so the caller's request keeps its own height. Without terrain the
		// height is 0.
		PlacementRequest r = request;
		r.position.z = GetTerrainHeight( r.position.x, r.position.y );
		return r;
	}

	// A spot a search found, tested again as the construct order will test it: on the ground, no fallback.
	bool AsTheOrderTests( int32_t player, const PlacementRequest &request, const Q_Vector &position, float rotation ) const {
		PlacementRequest r = request;
		r.position = Q_Vector( position.x, position.y, GetTerrainHeight( position.x, position.y ), 1.0f );
		r.angle = rotation;
		return CheckConstructionSite( player, r );
	}

	static void Arm( PlacementSearch &s, const PlacementRequest &request ) {
		// Fresh records keep a finding of an earlier search from being reported as this one's.
		s.landFallback = PlacementFallback();
		s.proximityFallback = PlacementFallback();
		s.landFallback.enabled = request.enableLandFallback;
		s.proximityFallback.enabled = request.enableProximityFallback;
		s.stopAtFallback = 0;
	}

	static void Report( PlacementSearch &s, ComputerObstacles &met ) {
		met = ComputerObstacles();
		met.corruption = s.landFallback.enabled != 0 && s.landFallback.found != 0;
		met.corruptionPosition = s.landFallback.position;
		met.corruptionRotation = s.landFallback.angle;
		met.buildArea = s.proximityFallback.enabled != 0 && s.proximityFallback.found != 0;
		met.buildAreaPosition = s.proximityFallback.position;
		met.buildAreaRotation = s.proximityFallback.angle;
		// The search object outlives this call, so both records are switched off for whoever uses
		// it next.
		s.landFallback.enabled = 0;
		s.proximityFallback.enabled = 0;
	}

	// Mutable because const queries fill these caches on demand. Those queries therefore write,
	// and two threads must not call them at the same time.
	mutable ComputerBuildingType			  types[NUM_BUILDING_TYPES];
	mutable const BuildingTypeRecord		 *typeRow[NUM_BUILDING_TYPES] = {};
	mutable uint32_t						  typeThink[NUM_BUILDING_TYPES] = {};
	uint32_t								  think = 1;
	mutable std::vector<ComputerBuildingView> cached;
	mutable int32_t							  cachedPlayer = -1;
	mutable uint32_t						  cachedCount = 0;
};

GameComputerWorld s_GameWorld;
ComputerWorld	 *s_World = nullptr;

} // namespace

ComputerWorld &GetComputerWorld() {
	return s_World != nullptr ? *s_World : s_GameWorld;
}

void SetComputerWorld( ComputerWorld *world ) {
	// The pointer is kept without ownership: the world must outlive its use, or be replaced by
	// null before it goes.
	s_World = world;
}

ComputerWorld &GetGameComputerWorld() {
	return s_GameWorld;
}
