#include "main/UnitPresentationBindings.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/Q_Input.h"
#include "base/Q_Math.h"
#include "base/Q_Ray.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "hud/SelectionManager.h"
#include "orders/UnitState.h"
#include "orders/WorkerServices.h"
#include "render/models/Q_ModelInstance.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_Water.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/WorldModelInstance.h"

/*
===============================================================================

	The units' presentation services over the running game: the fog's view
	of a unit, the camera's eye, the see-through fade of map objects in front
	of the local player's units, the occlusion test of silhouettes, the
	terrain's surface types, the level's water, the model's cloth and pick
	boxes, the behaviour state, the input's modifier keys and the local
	selection with its highlight. Units drawn while they fade into a building
	are filed for the frame's translucent pass.

	The ambient records' splash flag and the models' pass flags are answered
	here too; effect instances, 3D sounds and the sound rows' play flag are
	bound beside the other effects and sounds. The decal and the model
	instance keep their null entries on purpose: the units' stand-ins are the
	world decal pool and the unit's world model, the very services a binding
	would call.

	The buildings' frame update is bound here while nothing else binds it:
	it files the buildings in view and runs their visual update, which
	fades a unit going into a building at the door.

	Everything here reads the simulation and writes only presentation state
	and queued commands.

===============================================================================
*/

namespace {

// The player's own unit when it is not hidden; every other unit by the fog at its position.
bool IsUnitVisible( int32_t slot, const Unit *u ) {
	if ( u->GetPlayer() == slot && !u->IsHidden() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( slot, u->position.x, u->position.y );
}

// The local player's fog at the point, 0..1 (1 without a fog).
float VisibilityLevel( int32_t, float x, float y ) {
	return g_FogOfWar.IsInitialised() ? g_FogOfWar.GetObjectFogIntensity( x, y ) : 1.0f;
}

// The game camera's eye while it is active, else the script camera's.
bool CameraEye( Q_Vector &eye ) {
	if ( g_AppServices.getCameraEye == nullptr ) {
		return false;
	}
	const bool game = g_AppServices.isGameCameraActive == nullptr || g_AppServices.isGameCameraActive();
	g_AppServices.getCameraEye( game, eye );
	return true;
}

bool IsObjectHitByRay( const Object *o, const Q_Ray &ray ) {
	const ObjectCompanion *c = o->GetCompanion();
	return c != nullptr && c->AnswersHitTests() ? c->HitTest( ray, false ) : o->TestRay( ray, false );
}

// Every map object in view that the ray meets fades toward its see-through opacity for this frame.
void FadeObjectsOnRay( const Q_Vector &origin, const Q_Vector &direction ) {
	if ( !g_ObjectVisibilityCuller.IsInitialised() ) {
		return;
	}
	Q_Ray ray;
	ray.origin = origin;
	ray.direction = direction;
	const uint32_t		t = g_GameClock.GetRenderTime();
	Q_List<void>	   &list = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_MAP_OBJECT );
	Q_List<void>::Node *node = nullptr;
	for ( void *data = list.GetFirst( &node ); data != nullptr; data = list.GetNextFromIterator( &node, node ) ) {
		Object *o = static_cast<Object *>( static_cast<BaseObject *>( data ) );
		if ( o != nullptr && !o->IsReleased() && IsObjectHitByRay( o, ray ) ) {
			o->UpdateOcclusionFade( t );
		}
	}
}

// A building in view, or an occluding map object in view, lies on the ray before the distance.
bool IsRayOccluded( const Q_Vector &origin, const Q_Vector &direction, float distance ) {
	Q_Ray ray;
	ray.origin = origin;
	ray.direction = direction;
	if ( g_BuildingManager.FindBuildingHitByRay( ray, true, distance ) != nullptr ) {
		return true;
	}
	return g_ObjectVisibilityCuller.IsInitialised() && g_ObjectManager.FindObjectHitByRay( ray, true, false, true, distance ) != nullptr;
}

int32_t SurfaceType( float x, float y ) {
	return g_LevelTerrain != nullptr ? g_LevelTerrain->GetSurfaceTypeAt( x, y ) : 0;
}

float WaterDepth( float x, float y ) {
	return g_Level.GetWaterDepth( x, y );
}

// A splash on the water body under the point; nothing off the water (force or not: there is no surface to stir).
void SplashWater( float x, float y, float radius, float strength, bool force ) {
	if ( !force && !g_Level.IsUnderWater( x, y ) ) {
		return;
	}
	const LevelWaterBody *body = g_Level.FindWaterBody( static_cast<int32_t>( g_Level.GetWaterIdAt( x, y ) ) );
	if ( body == nullptr || body->surface == nullptr || g_LevelServices.getWaterSurface == nullptr ) {
		return;
	}
	if ( Q_Water *water = g_LevelServices.getWaterSurface( body->surface ) ) {
		water->Splash( x, y, radius, strength );
	}
}

Q_ModelInstance *ModelInstance( const Unit *u ) {
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() );
	return m != nullptr ? &m->GetInstance() : nullptr;
}

void BuildCloth( Unit *u, const Q_Matrix &matrix, uint32_t value ) {
	if ( Q_ModelInstance *m = ModelInstance( u ) ) {
		m->BuildClothAttachments( matrix, value );
	}
}

UnitState *StateOf( const Unit *u ) {
	UnitState *s = GetUnitState( u );
	return s != nullptr && s->unit == u ? s : nullptr;
}

// A unit between orders (none queued yet) walks: the state's own test insists on an order.
bool IsRunning( const Unit *u ) {
	UnitState *s = StateOf( u );
	if ( s == nullptr || ( s->GetCurrentSuborder() == nullptr && s->GetCurrentOrder() == nullptr ) ) {
		return false;
	}
	return s->IsRunning();
}

uint32_t StateEnterTime( const Unit *u ) {
	const UnitState *s = StateOf( u );
	return s != nullptr ? s->stateStartTime : 0;
}

bool IsKeyDown( int32_t code ) {
	bool down = false;
	return code >= 0 && Q_Input::GetKeyState( static_cast<uint32_t>( code ), &down, nullptr ) && down;
}

// ---- the local selection ----

// Units, the selected building (its flag too) and the selected map object.
void ClearSelection() {
	if ( Building *b = g_SelectionManager.GetSelectedBuilding() ) {
		if ( g_BuildingServices.clearSelectedBuilding != nullptr ) {
			g_BuildingServices.clearSelectedBuilding( b );
		} else {
			b->ClearSelected();
		}
	}
	if ( Object *o = g_ObjectManager.Resolve( g_SelectionManager.GetSelectedObject() ) ) {
		o->ClearSelected();
	}
	g_SelectionManager.ClearSelection();
}

// A unit that leaves the world (into a building or a map object) leaves the selection and the highlight.
void LeaveSelection( Unit *u ) {
	if ( u != nullptr ) {
		u->RemoveFromSelection( true );
		u->RemoveHighlight();
	}
}

// The buildings' frame: the main culler's buildings in view (its last visible set) are the frame's visible
// buildings, which the picks, the ray tests and the visual update (the fades of units going in) read.
void UpdateBuildings( uint32_t renderTime ) {
	g_BuildingManager.ClearVisibleSlots();
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_BUILDING );
		for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
			const BaseObject *o = static_cast<const BaseObject *>( n->data );
			if ( o != nullptr && o->IsBuilding() && !o->IsReleased() ) {
				g_BuildingManager.MarkVisible( static_cast<const Building *>( o ) );
			}
		}
	}
	g_BuildingManager.UpdateFrame( renderTime );
}

} // namespace

void BindUnitPresentation() {
	UnitPresentationServices &p = g_UnitPresentation;
	p.isUnitVisible = IsUnitVisible;
	p.getVisibilityLevel = VisibilityLevel;
	p.getCameraEye = CameraEye;
	p.fadeObjectsOnRay = FadeObjectsOnRay;
	p.isRayOccluded = IsRayOccluded;
	p.getSurfaceType = SurfaceType;
	p.getWaterDepth = WaterDepth;
	p.splashWater = SplashWater;
	p.buildClothAttachments = BuildCloth;
	p.setModelPassFlags = []( Unit *u, uint32_t value ) {
		if ( Q_ModelInstance *m = ModelInstance( u ) ) {
			m->SetPassFlags( -1, value, true );
		}
	};
	p.ambientSplashes = []( int32_t kind ) {
		const UnitGeneratorTypeRecord *r = DbRowChecked<UnitGeneratorTypeRecord>( 27, kind );
		return r != nullptr && r->field6 != 0;
	};
	p.isUnitHitByRay = []( const Unit *u, const Q_Ray &ray ) { return u->IsHitByRay( ray ); };
	p.isRunning = IsRunning;
	p.getStateEnterTime = StateEnterTime;
	p.hasDamageOverTime = []( const Unit *u ) { return u->HasDamageOverTime(); };

	p.addToSelection = []( Unit *u, bool announce ) { return g_SelectionManager.AddUnit( u, announce ); };
	p.removeFromSelection = []( Unit *u, bool quiet ) { g_SelectionManager.RemoveUnit( u, quiet ); };
	p.clearSelection = ClearSelection;
	p.refreshSelection = [] { g_SelectionManager.Refresh(); };
	p.isSelectionFull = [] { return g_SelectionManager.IsFull(); };
	p.getFirstSelected = [] { return g_SelectionManager.GetFirstSelected(); };
	p.addHighlight = []( Unit *u ) { g_SelectionManager.AddHighlight( u ); };
	p.removeHighlight = []( Unit *u ) { g_SelectionManager.RemoveHighlight( u ); };
	p.isCurrentType = []( const Unit *u ) { return g_SelectionManager.IsCurrentType( u ); };
	// the key state's groups: 0x3 either Ctrl, 0xC either Shift
	p.getModifierKeys = [] { return Q_Input::GetModifierState(); };
	p.isKeyDown = IsKeyDown;

	// conversion takes a selected unit out and puts it back in
	g_UnitLinkServices.selectionRemoveUnit = []( Unit *u, int32_t flag ) { g_SelectionManager.RemoveUnit( u, flag != 0 ); };
	g_UnitLinkServices.selectionAddUnit = []( Unit *u, int32_t flag ) { g_SelectionManager.AddUnit( u, flag != 0 ); };
	g_UnitServices.unitLeftWorld = LeaveSelection;
	g_WorkerServices.removeFromSelection = LeaveSelection;
	g_BuildingServices.removeUnitFromSelection = LeaveSelection;
	g_BuildingServices.setUnitFade = []( Unit *u, float fade ) { g_UnitManager.SetLimboFade( u, fade ); };
	g_BuildingServices.drawLimboUnit = []( Unit *u ) { g_UnitManager.DrawLimboUnit( u ); };
	if ( g_AppServices.updateBuildings == nullptr ) {
		g_AppServices.updateBuildings = UpdateBuildings;
	}
}

void UnbindUnitPresentation() {
	UnitPresentationServices &p = g_UnitPresentation;
	p.isUnitVisible = nullptr;
	p.getVisibilityLevel = nullptr;
	p.getCameraEye = nullptr;
	p.fadeObjectsOnRay = nullptr;
	p.isRayOccluded = nullptr;
	p.getSurfaceType = nullptr;
	p.getWaterDepth = nullptr;
	p.splashWater = nullptr;
	p.buildClothAttachments = nullptr;
	p.setModelPassFlags = nullptr;
	p.ambientSplashes = nullptr;
	p.isUnitHitByRay = nullptr;
	p.isRunning = nullptr;
	p.getStateEnterTime = nullptr;
	p.hasDamageOverTime = nullptr;
	p.addToSelection = nullptr;
	p.removeFromSelection = nullptr;
	p.clearSelection = nullptr;
	p.refreshSelection = nullptr;
	p.isSelectionFull = nullptr;
	p.getFirstSelected = nullptr;
	p.addHighlight = nullptr;
	p.removeHighlight = nullptr;
	p.isCurrentType = nullptr;
	p.getModifierKeys = nullptr;
	p.isKeyDown = nullptr;
	g_UnitLinkServices.selectionRemoveUnit = nullptr;
	g_UnitLinkServices.selectionAddUnit = nullptr;
	g_UnitServices.unitLeftWorld = nullptr;
	g_WorkerServices.removeFromSelection = nullptr;
	g_BuildingServices.removeUnitFromSelection = nullptr;
	g_BuildingServices.setUnitFade = nullptr;
	g_BuildingServices.drawLimboUnit = nullptr;
	if ( g_AppServices.updateBuildings == UpdateBuildings ) {
		g_AppServices.updateBuildings = nullptr;
	}
}
