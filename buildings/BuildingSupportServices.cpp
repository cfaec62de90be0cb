/*
 * Answers three questions that the support orders ask about buildings: what a type costs, whether
 * one stands at a site, and how far the warpost model's interaction point lies from the model's
 * origin. The functions are private here and are reached through the pointers that the install
 * function writes into g_SupportOrderServices and the remove function clears. The reach is kept in
 * two file statics keyed by the model resource, and installing drops that key so that the next
 * query measures again.
 */
#include "buildings/BuildingSupportServices.h"

#include <cmath>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "orders/SupportServices.h"
#include "units/UnitTypeFields.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t WARPOST_TYPE = 1;
constexpr int32_t POINT_INTERACTION = 6;
constexpr int32_t TABLE_MODELS = 2;
// A building raised at a placement stands at its x and y within this.
constexpr float	  SITE_TOLERANCE = 0.01f;

// On false the three costs are left unwritten, so the caller must test the result first.
bool GetBuildingCosts( int32_t type, uint32_t &food, uint32_t &ore, uint32_t &power ) {
	const BuildingTypeRecord *row = type >= 0 && type < BuildingManager::NUM_TYPES ? DatLoader::GetBuildingType( type ) : nullptr;
	if ( row == nullptr ) {
		return false;
	}
	// A negative cost counts as 0; cast directly, -1 would wrap to 4294967295.
	auto cost = []( int32_t v ) { return v > 0 ? static_cast<uint32_t>( v ) : 0u; };
	food = cost( BuildingTypeValue::FoodCost( *row ) );
	ore = cost( BuildingTypeValue::OreCost( *row ) );
	power = cost( BuildingTypeValue::PowerCost( *row ) );
	return true;
}

bool IsBuildingOfTypeAt( int32_t type, const Q_Vector &site ) {
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		// Each axis is tested alone and height is ignored. A building still under construction
		// counts too.
		if ( !b->IsReleased() && b->GetType() == type && !b->IsDestroyed() && std::fabs( b->position.x - site.x ) < SITE_TOLERANCE &&
			 std::fabs( b->position.y - site.y ) < SITE_TOLERANCE ) {
			return true;
		}
	}
	return false;
}

/*
================
GetWarpostReach

The planar length of the warpost model's interaction point 0, scaled by the model record; read once per
model resource while the manager is set up.
================
*/
int32_t s_ReachResource = -1;
float	s_Reach = 0.0f;

bool GetWarpostReach( float &reach ) {
	const BuildingTypeRecord *row = DatLoader::GetBuildingType( WARPOST_TYPE );
	if ( row == nullptr || g_WorldModelServices.createModel == nullptr ) {
		return false;
	}
	const int32_t resource = BuildingTypeValue::ModelResource( *row );
	if ( resource != s_ReachResource ) {
		WorldModel *model = g_WorldModelServices.createModel( resource );
		if ( model == nullptr ) {
			return false;
		}
		WorldModelPoint point;
		const bool		found = model->GetAttachmentPoint( POINT_INTERACTION, 0, point );
		// The point is already in a local, so the model is released before the result is tested
		// and a missing point leaks nothing.
		if ( g_WorldModelServices.releaseModel != nullptr ) {
			g_WorldModelServices.releaseModel( model );
		}
		if ( !found ) {
			return false;
		}
		Q_Vector p = point.centre;
		// The axes scale separately before the length is taken: (3, 4) with factors 2 and 1
		// becomes (6, 4), about 7.21.
		if ( const ModelRecord *record = DbRowChecked<ModelRecord>( TABLE_MODELS, resource ) ) {
			p.x *= record->value3;
			p.y *= record->value4;
		}
		s_Reach = std::sqrt( p.x * p.x + p.y * p.y );
		// Stored last, so a failed measurement leaves the cache alone and the next call tries
		// again.
		s_ReachResource = resource;
	}
	reach = s_Reach;
	return true;
}

} // namespace

void InstallBuildingSupportServices() {
	s_ReachResource = -1;
	SupportOrderServices &s = g_SupportOrderServices;
	s.getBuildingCosts = GetBuildingCosts;
	s.isBuildingOfTypeAt = IsBuildingOfTypeAt;
	s.getWarpostReach = GetWarpostReach;
}

void RemoveBuildingSupportServices() {
	SupportOrderServices &s = g_SupportOrderServices;
	s.getBuildingCosts = nullptr;
	s.isBuildingOfTypeAt = nullptr;
	s.getWarpostReach = nullptr;
}
