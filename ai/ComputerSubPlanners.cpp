#include "ai/ComputerSubPlanners.h"

#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "app/GameSetup.h"

bool AIProductionPlanner::Produce( int32_t kind, int32_t type ) {
	return owner != nullptr && GetComputerWorld().StartProduction( owner->GetPlayerId(), kind, type );
}

int32_t AIBaseManager::Slot() const {
	return owner != nullptr ? owner->GetPlayerId() : -1;
}

int32_t AIBaseManager::CountWorkers() const {
	return owner != nullptr ? GetComputerWorld().CountWorkers( Slot() ) : 0;
}

int32_t AIBaseManager::CountWorkersInProduction() const {
	if ( owner == nullptr ) {
		return 0;
	}
	const ComputerWorld				 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	int32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		for ( uint32_t i = 0; i < b.queueCount && i < 7; i++ ) {
			n += b.queueKind[i] == 1 && world.IsWorkerUnitType( b.queueId[i] ) ? 1 : 0;
		}
	}
	return n;
}

int32_t AIBaseManager::CountWorkerTrainingBuildings() const {
	if ( owner == nullptr ) {
		return 0;
	}
	const ComputerWorld				 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	int32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		const ComputerBuildingType *row = world.GetBuildingType( b.type );
		n += !b.destroyed && !b.underConstruction && row != nullptr && row->trainsWorkers ? 1 : 0;
	}
	return n;
}

int32_t AIBaseManager::CountFoodDropOffs() const {
	if ( owner == nullptr ) {
		return 0;
	}
	const ComputerWorld				 &world = GetComputerWorld();
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	int32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		const ComputerBuildingType *row = world.GetBuildingType( b.type );
		n += !b.destroyed && row != nullptr && row->dropOff ? 1 : 0;
	}
	return n;
}

/*
================
AIBaseManager::ChooseCheapestType

Food + ore + 5 population + 100 power + 5 seconds, the earlier type on a tie; types that cannot be priced are
left out.
================
*/
int32_t AIBaseManager::ChooseCheapestType( bool ( *inClass )( const ComputerBuildingType & ) ) const {
	if ( owner == nullptr ) {
		return -1;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 side = world.GetSide( Slot() );
	int32_t				 best = -1;
	float				 bestValue = 0.0f;
	for ( int32_t t = 0; t < ComputerWorld::NUM_BUILDING_TYPES; t++ ) {
		const ComputerBuildingType *row = world.GetBuildingType( t );
		BuildCost					cost;
		if ( row == nullptr || row->side != side || !inClass( *row ) || row->upgradesFrom != -1 ||
			 !owner->GetBuildPlanner().GetBuildCost( t, cost, true ) ) {
			continue;
		}
		const float value = static_cast<float>( cost.food ) + static_cast<float>( cost.ore ) + 5.0f * static_cast<float>( cost.population ) +
							100.0f * static_cast<float>( cost.power ) + 5.0f * cost.seconds;
		if ( best == -1 || value < bestValue ) {
			best = t;
			bestValue = value;
		}
	}
	return best;
}

int32_t AIBaseManager::CountOfClass( bool ( *inClass )( const ComputerBuildingType & ) ) const {
	if ( owner == nullptr ) {
		return 0;
	}
	const ComputerWorld				 &world = GetComputerWorld();
	const int32_t					  side = world.GetSide( Slot() );
	std::vector<ComputerBuildingView> buildings;
	world.GetBuildings( Slot(), buildings );
	int32_t n = 0;
	for ( const ComputerBuildingView &b : buildings ) {
		const ComputerBuildingType *row = world.GetBuildingType( b.type );
		n += !b.destroyed && row != nullptr && row->side == side && inClass( *row ) ? 1 : 0;
	}
	return n;
}

namespace {

bool IsWorkerProducer( const ComputerBuildingType &t ) {
	return t.trainsWorkers;
}
bool IsDropOff( const ComputerBuildingType &t ) {
	return t.dropOff;
}
bool IsFoodSite( const ComputerBuildingType &t ) {
	return t.foodSite;
}
bool IsOreSite( const ComputerBuildingType &t ) {
	return t.oreSite;
}

} // namespace

int32_t AIBaseManager::ChooseFoodDropOffType() const {
	return ChooseCheapestType( IsDropOff );
}

/*
================
AIBaseManager::PlanBaseNeeds

While the map's resources last and the base has a resource cluster: a worker producer and a drop-off at 100,
then a food site at 80 and an ore site at 60, at the cluster's centre for the main base. None in game type 2.
================
*/
void AIBaseManager::PlanBaseNeeds() {
	if ( owner == nullptr || g_GameSetup.matchType == 2 || ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) ) {
		return;
	}
	const ResourceCluster *main = owner->GetRegionMap().FindNearestResourceCluster( owner->GetBasePosition() );
	if ( main == nullptr ) {
		return;
	}
	const struct {
		bool ( *inClass )( const ComputerBuildingType & );
		float priority;
	} needs[] = { { IsWorkerProducer, 100.0f }, { IsDropOff, 100.0f }, { IsFoodSite, 80.0f }, { IsOreSite, 60.0f } };
	for ( const auto &need : needs ) {
		if ( CountOfClass( need.inClass ) > 0 ) {
			continue;
		}
		const int32_t type = ChooseCheapestType( need.inClass );
		if ( type != -1 ) {
			owner->GetBuildPlanner().RequestBuilding( type, -1, main->centre, need.priority, 4, -1, 0 );
		}
	}
}

int32_t AIBaseManager::CountBuildersForType( int32_t type ) const {
	return owner != nullptr ? GetComputerWorld().CountBuildersForType( Slot(), type ) : 0;
}

int32_t AIBaseManager::CountBuildersPlacing() const {
	return owner != nullptr ? GetComputerWorld().CountBuildersPlacing( Slot() ) : 0;
}

int32_t AIBaseManager::CountWarpostPlacers() const {
	return owner != nullptr ? GetComputerWorld().CountWarpostPlacers( Slot() ) : 0;
}

Unit *AIBaseManager::FindNearestAvailableWorker( int32_t site, const Q_Vector &position, bool urgent ) const {
	return owner != nullptr ? GetComputerWorld().FindFreeBuilder( Slot(), site, position, urgent ) : nullptr;
}

Unit *AIBaseManager::FindNearestWarpostUnit( int32_t site, const Q_Vector &position ) const {
	return owner != nullptr ? GetComputerWorld().FindWarpostUnit( Slot(), site, position ) : nullptr;
}
