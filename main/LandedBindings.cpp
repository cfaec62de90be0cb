#include "main/LandedBindings.h"

#include "app/AppServices.h"
#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "audio/AudioManager.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "orders/WorkerServices.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t TABLE_SIDES = 19;

// ---- the frame ----

// A device restore that waited for the loader runs once the loader is done.
void RestoreDeferredDeviceObjects() {
	g_DeferredRestorePending = 0;
	if ( g_DisplaySettingsServices.restoreDeviceObjects != nullptr ) {
		g_DisplaySettingsServices.restoreDeviceObjects();
	}
}

// The level's terrain detail is its display mode: at 0 the second material slot takes its alpha from the vertex
// colour, so the terrain draws blended; -1 while no level is loaded.
int32_t TerrainDisplayMode() {
	return g_Level.GetTerrainDetail();
}

// ---- the local view ----

int32_t LocalSlot() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

bool IsBuildingVisibleToLocal( const Building *b ) {
	if ( b->GetOwner() == LocalSlot() || !g_FogOfWar.IsInitialised() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( LocalSlot(), b->position.x, b->position.y );
}

// A point in front of the camera, in screen pixels; false behind it or without a device.
bool ProjectToScreen( const Q_Vector &point, float &x, float &y ) {
	if ( !Q_Rasterizer::IsInitialised() ) {
		return false;
	}
	Q_Vector v = point;
	v.TransformPoint( Q_Rasterizer::GetViewMatrix() );
	if ( !( v.z < 0.0f ) ) {
		return false;
	}
	int32_t sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( point, sx, sy );
	x = static_cast<float>( sx );
	y = static_cast<float>( sy );
	return true;
}

void RenderAreaSize( float &width, float &height ) {
	uint32_t w = 0, h = 0;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( w, h );
	}
	width = static_cast<float>( w );
	height = static_cast<float>( h );
}

// ---- the side's resource notices ----

// The side row's notice when a deposit runs out (field 48 food, 49 ore); the row names no running-low notice.
int32_t ExhaustedNotice( int32_t side, bool ore ) {
	const SideRecord *row = DbRowChecked<SideRecord>( TABLE_SIDES, side );
	if ( row == nullptr ) {
		return -1;
	}
	return ore ? row->field49 : row->field48;
}

void PlayResourceNotice( int32_t side, bool ore, bool depleted ) {
	const int32_t id = depleted ? ExhaustedNotice( side, ore ) : -1;
	if ( id != -1 ) {
		g_AudioManager.PlayNotice( id, true );
	}
}

int32_t WorkerSideNotice( const Unit *unit, int32_t notice ) {
	const UnitTypeRecord *type = unit != nullptr ? unit->GetTypeRecord() : nullptr;
	if ( type == nullptr ) {
		return -1;
	}
	switch ( notice ) {
		case WORKER_NOTICE_FOOD_EXHAUSTED:
			return ExhaustedNotice( type->field8, false );
		case WORKER_NOTICE_ORE_EXHAUSTED:
			return ExhaustedNotice( type->field8, true );
		default:
			return -1;
	}
}

// ---- selection ----

// The object leaves the interface's selection; with sendCommand the synchronised selection learns it.
void ClearObjectSelection( ObjectHandle handle, bool sendCommand ) {
	if ( Object *o = g_ObjectManager.Resolve( handle ) ) {
		o->ClearSelected();
	}
	if ( g_SelectionManager.GetSelectedObject() == handle ) {
		g_SelectionManager.ClearSelectedObject();
		if ( sendCommand ) {
			g_GameCommandQueue.WriteClearObjectSelection();
		}
	}
}

} // namespace

// The players' power accumulation: on at every game start; the script's switch turns it off and on.
static bool s_FateAccumulation = true;

void SetFateAccumulation( bool on ) {
	s_FateAccumulation = on;
}

bool IsFateAccumulationOn() {
	return s_FateAccumulation;
}

/*
================
BindLandedOwners
================
*/
void BindLandedOwners() {
	AppShellServices &s = g_AppServices;
	s.restoreDeviceObjects = RestoreDeferredDeviceObjects;
	s.updateLevelVisuals = []( uint32_t renderTime ) { g_Level.UpdateWater( renderTime ); };
	s.getTerrainDisplayMode = TerrainDisplayMode;

	// The game's start switches the session's turns on and empties its sync records; its end switches them off.
	g_GameInitServices.setTurnsActive = []( bool on ) { g_NetworkSession.SetTurnsActive( on ); };
	g_GameInitServices.resetSyncRecords = ResetSyncRecords;
	g_GameInitServices.enableAccumulation = [] {
		s_FateAccumulation = true;
		g_GameOptions.experienceAccumulation = true;
	};
	g_PlayerServices.isPowerAccumulationEnabled = [] { return s_FateAccumulation; };

	g_BuildingServices.isVisibleToLocalPlayer = IsBuildingVisibleToLocal;
	g_BuildingServices.playResourceNotice = PlayResourceNotice;
	g_WorkerServices.getSideNotice = WorkerSideNotice;
	g_CatapultServices.projectToScreen = ProjectToScreen;
	g_CatapultServices.getRenderAreaSize = RenderAreaSize;
	g_ProjectileServices.splashWater = []( float x, float y, float size, float strength, bool forced ) {
		if ( g_UnitPresentation.splashWater != nullptr ) {
			g_UnitPresentation.splashWater( x, y, size, strength, forced );
		}
	};
	g_ObjectServices.clearSelection = ClearObjectSelection;
}

/*
================
UnbindLandedOwners
================
*/
void UnbindLandedOwners() {
	g_AppServices.restoreDeviceObjects = nullptr;
	g_AppServices.updateLevelVisuals = nullptr;
	g_AppServices.getTerrainDisplayMode = nullptr;
	g_GameInitServices.setTurnsActive = nullptr;
	g_GameInitServices.resetSyncRecords = nullptr;
	g_GameInitServices.enableAccumulation = nullptr;
	g_PlayerServices.isPowerAccumulationEnabled = nullptr;
	g_BuildingServices.isVisibleToLocalPlayer = nullptr;
	g_BuildingServices.playResourceNotice = nullptr;
	g_WorkerServices.getSideNotice = nullptr;
	g_CatapultServices.projectToScreen = nullptr;
	g_CatapultServices.getRenderAreaSize = nullptr;
	g_ProjectileServices.splashWater = nullptr;
	g_ObjectServices.clearSelection = nullptr;
}
