#include "main/WorldBindings.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "effects/DecalPool.h"
#include "net/Q_SyncRecord.h"
#include "orders/StateUnitInterface.h"
#include "pathing/Formation.h"
#include "terrain/UnitInfluenceGrid.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/VisualObject.h"

/*
===============================================================================

	The players, the map objects and their companions over the game's
	buildings and units: base centres, revealed players, the players' sync
	block, the power rate, the formation mode of group moves, objects under
	a building, portraits, side decal
	types, the grass grid's building records, and the units' lists of
	fastened models. Notices, sounds, effects,
	places of power, selection and overlays keep their null entries until
	their owners land.

===============================================================================
*/

namespace {

bool IsLiving( const Building &b ) {
	return !b.IsReleased() && !b.IsDead();
}

// Sum of x and y and the count of the slot's living buildings whose type counts for the base centre.
void GetBaseBuildings( int32_t slot, float &sumX, float &sumY, uint32_t &count ) {
	sumX = sumY = 0.0f;
	count = 0;
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !IsLiving( *b ) || b->GetOwner() != slot || b->GetTypeRecord() == nullptr ||
			 !BuildingTypeValue::CountsForBaseCentre( *b->GetTypeRecord() ) ) {
			continue;
		}
		sumX += b->position.x;
		sumY += b->position.y;
		count++;
	}
}

// A revealed player: each of its units is detected by every active player (and so by their allies).
void MarkUnitsSeenByAll( int32_t slot ) {
	if ( slot < 0 || slot >= Player::NUM_SLOTS ) {
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		for ( int32_t i = 0; i < g_PlayerManager.GetListedCount(); i++ ) {
			const int32_t p = g_PlayerManager.GetListed( i );
			if ( g_PlayerManager.IsPlayerActive( p ) ) {
				u->SetDetectedByPlayer( p );
			}
		}
	}
}

// Only while the turn's records are being checked.
void AppendPlayerSync( const void *bytes, uint32_t length ) {
	if ( IsSyncChecking() ) {
		AppendSyncData( bytes, length );
	}
}

void SetObjectBuilding( Object *o, Building *b ) {
	if ( o != nullptr ) {
		o->SetHostBuilding( b != nullptr ? b->GetHandle() : ObjectHandle::None() );
	}
}

float WeaponFireAmount( int32_t weapon ) {
	const WeaponTypeRecord *row = WeaponRow( weapon );
	return row != nullptr ? WeaponValue::FireRate( *row ) : 0.0f;
}

const Building *LiveBuildingOf( ObjectHandle h ) {
	const Building *b = g_BuildingManager.Resolve( h );
	return b != nullptr && IsLiving( *b ) ? b : nullptr;
}

bool LocalSees( float x, float y ) {
	return !g_FogOfWar.IsInitialised() || g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
}

int32_t HostBuildingState( const Object *o ) {
	const Building *b = o != nullptr ? LiveBuildingOf( o->GetHostBuilding() ) : nullptr;
	if ( b == nullptr ) {
		return -1;
	}
	return LocalSees( b->position.x, b->position.y ) ? 1 : 0;
}

// The local player's side record: side decal, place-of-power, type-332 and ordinary selection decal types.
bool SideDecalTypes( int32_t out[4] ) {
	const Player	 *p = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	const SideRecord *side = p != nullptr ? SideRow( p->side ) : nullptr;
	if ( side == nullptr ) {
		return false;
	}
	out[0] = side->field4;
	out[1] = side->field14;
	out[2] = side->field5;
	out[3] = side->field12;
	return true;
}

/*
================
AddVisibleBuildings

The buildings of the main culler's last visible set that the local player sees flatten the grass under
their attachment point 2, grown by their construction or removal.
================
*/
void AddVisibleBuildings( UnitInfluenceGrid &grid, uint32_t gameTime ) {
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_BUILDING );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		BaseObject *o = static_cast<BaseObject *>( n->data );
		if ( o == nullptr || !o->IsBuilding() || o->IsReleased() ) {
			continue;
		}
		const Building *b = static_cast<const Building *>( o );
		if ( !LocalSees( b->position.x, b->position.y ) || !b->IsInView() ) {
			continue;
		}
		Q_OrientedBox box;
		if ( !b->GetAttachmentPointWorldTransform( Building::POINT_CULLING, 0, box ) ) {
			continue;
		}
		Q_Vector axes[3];
		Q_Matrix( box.center, box.orientation ).GetRows( axes[0], axes[1], axes[2] );
		const Q_Vector offset( box.center.x - b->position.x, box.center.y - b->position.y, box.center.z - b->position.z );
		const float	   growth = UnitInfluenceGrid::GetBuildingGrowth( b->GetState(), GameClock::TimeDifference( b->GetStateTime(), gameTime ) );
		grid.AddBuilding( b->position, axes, offset, growth );
	}
}

} // namespace

void BindWorldGame() {
	PlayerServices &p = g_PlayerServices;
	p.getBaseBuildings = GetBaseBuildings;
	p.markUnitsSeenByAll = MarkUnitsSeenByAll;
	p.appendSync = AppendPlayerSync;
	p.getPowerRateFactor = [] { return g_GameSetup.GetPowerFactor(); };
	// group moves: a player's formation mode is its synchronised group-move option
	g_GroupMoveServices.isFormationMode = []( int32_t slot ) {
		const Player *player = g_PlayerManager.GetPlayer( slot );
		return player != nullptr && player->groupMoveOption;
	};

	g_BuildingServices.getHarvestLoad = []( const Object *o ) { return o != nullptr ? o->GetHarvestLoad() : 0.0f; };
	g_BuildingServices.getHarvestRate = []( const Object *o ) { return o != nullptr ? o->GetHarvestRate() : 0.0f; };
	g_BuildingServices.setObjectBuilding = SetObjectBuilding;
	g_ObjectServices.getWeaponFireAmount = WeaponFireAmount;

	VisualObjectServices &v = g_VisualObjectServices;
	v.getHostBuildingState = HostBuildingState;
	v.getPortrait = []( const Object *o, int32_t player ) { return o != nullptr ? o->GetPortrait( player ) : 0; };
	v.getSideDecalTypes = SideDecalTypes;

	g_UnitInfluenceSource.addBuildings = AddVisibleBuildings;
	g_StateServices.probeCollisionObjects = []( float x, float y, float &height, Q_Vector &up ) {
		return g_ObjectManager.ProbeCollisionObjects( x, y, height, up );
	};
	// a falling frame rate thins out the decals below the automatic detail's level
	g_GameOptionsServices.setDecalMinimumLevel = []( uint32_t level ) { g_DecalPool.SetMinimumLevel( static_cast<int32_t>( level ) ); };
	g_DynamicAttachmentServices.appendToUnit = []( ObjectHandle h, DynamicModelAttachment *a ) {
		// the manager asked the unit's state first: the unit is there, and its list holds the whole pool
		if ( Unit *u = g_UnitManager.GetUnitByHandle( h ) ) {
			u->AddAttachment( a );
		}
	};
}

void UnbindWorldGame() {
	PlayerServices &p = g_PlayerServices;
	p.getBaseBuildings = nullptr;
	p.markUnitsSeenByAll = nullptr;
	p.appendSync = nullptr;
	p.getPowerRateFactor = nullptr;
	g_GroupMoveServices.isFormationMode = nullptr;

	g_BuildingServices.getHarvestLoad = nullptr;
	g_BuildingServices.getHarvestRate = nullptr;
	g_BuildingServices.setObjectBuilding = nullptr;
	g_ObjectServices.getWeaponFireAmount = nullptr;

	VisualObjectServices &v = g_VisualObjectServices;
	v.getHostBuildingState = nullptr;
	v.getPortrait = nullptr;
	v.getSideDecalTypes = nullptr;

	g_UnitInfluenceSource.addBuildings = nullptr;
	g_StateServices.probeCollisionObjects = nullptr;
	g_AppServices.updateDecals = nullptr;
	g_AppServices.renderDecals = nullptr;
	g_GameOptionsServices.setDecalMinimumLevel = nullptr;
	g_DynamicAttachmentServices.appendToUnit = nullptr;
}
