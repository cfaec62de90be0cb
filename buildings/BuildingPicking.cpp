/*
 * Picks buildings by a ray or a screen rectangle, for hovering, for selecting and for plain
 * queries, by walking building lists in order. Game state outside the manager is reached through
 * optional service pointers, which the small wrappers at the top test for null before calling. The
 * select functions first let BeginSelection drop the old hover and selection, then hand their
 * match to Select. The hover functions set or clear each candidate as they pass it, while
 * PickBuilding and FindBuildingHitByRay change nothing and return the first hit or null.
 */
#include "base/Q_Ray.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "world/ObjectVisibilityCuller.h"

namespace {

bool UnitsSelected() {
	return g_BuildingServices.hasSelectedUnits != nullptr && g_BuildingServices.hasSelectedUnits();
}

// Without the visibility service each building counts as seen, so picking still works; the other
// wrappers fall back the opposite way, to no selection or no call.
bool SeenByLocalPlayer( const Building *b ) {
	return g_BuildingServices.isVisibleToLocalPlayer == nullptr || g_BuildingServices.isVisibleToLocalPlayer( b );
}

Building *SelectedBuilding() {
	return g_BuildingServices.getSelectedBuilding != nullptr ? g_BuildingServices.getSelectedBuilding() : nullptr;
}

void SetHover( Building *b ) {
	if ( g_BuildingServices.setHoverBuilding != nullptr ) {
		g_BuildingServices.setHoverBuilding( b );
	}
}

void ClearHover( Building *b ) {
	if ( g_BuildingServices.clearHoverBuilding != nullptr ) {
		g_BuildingServices.clearHoverBuilding( b );
	}
}

// With Shift held and a building selected a click keeps the selection; otherwise hover and selection go.
bool BeginSelection( Q_List<Building> &all ) {
	if ( g_BuildingServices.isShiftHeld != nullptr && g_BuildingServices.isShiftHeld() && SelectedBuilding() != nullptr ) {
		return false;
	}
	// This walk does not skip dead or hidden buildings as the hover updates do, so a hover left on
	// one of them ends here.
	for ( Q_List<Building>::Node *n = all.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->IsHovered() ) {
			ClearHover( n->data );
		}
	}
	Building *selected = SelectedBuilding();
	if ( selected != nullptr && g_BuildingServices.clearSelectedBuilding != nullptr ) {
		g_BuildingServices.clearSelectedBuilding( selected );
	}
	return true;
}

void Select( Building *b ) {
	// Null is accepted, so SelectBuildingInRect can pass its result on even when the rectangle
	// caught nothing.
	if ( b != nullptr && g_BuildingServices.setSelectedBuilding != nullptr ) {
		g_BuildingServices.setSelectedBuilding( b );
	}
}

// Turns two opposite corners into minimum x, minimum y, maximum x, maximum y. A drag from (300,
// 200) to (100, 50) gives 100, 50, 300, 200. The two arrays must be distinct, because out[0] is
// written before in[0] is read for the last time.
void NormaliseRect( const float in[4], float out[4] ) {
	out[0] = in[0] < in[2] ? in[0] : in[2];
	out[1] = in[1] < in[3] ? in[1] : in[3];
	out[2] = in[0] < in[2] ? in[2] : in[0];
	out[3] = in[1] < in[3] ? in[3] : in[1];
}

} // namespace

/*
================
BuildingManager::UpdateHoverBuilding

Every visible building is visited, so the last hit wins.
================
*/
void BuildingManager::UpdateHoverBuilding( const Q_Ray &ray ) {
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		Building *b = n->data;
		if ( !IsVisible( b ) || b->IsDead() ) {
			continue;
		}
		// While units are selected a hit counts as a miss, so a building that was hovered loses
		// its hover on this pass.
		if ( b->HitTestRay( ray, false ) && !UnitsSelected() ) {
			SetHover( b );
		} else if ( b->IsHovered() ) {
			ClearHover( b );
		}
	}
}

/*
================
BuildingManager::UpdateHoverBuildingInRect
================
*/
void BuildingManager::UpdateHoverBuildingInRect( const float rect[4] ) {
	float r[4];
	NormaliseRect( rect, r );
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		Building *b = n->data;
		if ( !IsVisible( b ) || b->IsDead() ) {
			continue;
		}
		if ( SeenByLocalPlayer( b ) && b->HitTestSelectionRect( r ) && !UnitsSelected() ) {
			SetHover( b );
		} else if ( b->IsHovered() ) {
			ClearHover( b );
		}
	}
}

/*
================
BuildingManager::SelectBuildingAtRay

The first visible building the local player sees whose boxes the ray hits.
================
*/
void BuildingManager::SelectBuildingAtRay( const Q_Ray &ray ) {
	// The old selection goes before any hit test, so a click that hits no building still
	// deselects.
	if ( !BeginSelection( allBuildings ) ) {
		return;
	}
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		Building *b = n->data;
		if ( IsVisible( b ) && !b->IsDead() && SeenByLocalPlayer( b ) && b->HitTestRay( ray, false ) ) {
			Select( b );
			return;
		}
	}
}

/*
================
BuildingManager::SelectBuildingInRect

The last visible building in list order that passes the tests.
================
*/
void BuildingManager::SelectBuildingInRect( const float rect[4] ) {
	if ( !BeginSelection( allBuildings ) ) {
		return;
	}
	float r[4];
	NormaliseRect( rect, r );
	// The match is only remembered during the walk, so the select service runs at most once
	// however many buildings the rectangle covers.
	Building *last = nullptr;
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		Building *b = n->data;
		if ( IsVisible( b ) && !b->IsDead() && SeenByLocalPlayer( b ) && b->HitTestSelectionRect( r ) ) {
			last = b;
		}
	}
	Select( last );
}

/*
================
BuildingManager::PickBuilding
================
*/
Building *BuildingManager::PickBuilding( const Q_Ray &ray, bool includeSecondary ) const {
	// Neither death nor the local player's sight is tested here; a caller that cares about them
	// has to check the building returned.
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( IsVisible( n->data ) && n->data->HitTestRay( ray, includeSecondary ) ) {
			return n->data;
		}
	}
	return nullptr;
}

/*
================
BuildingManager::FindBuildingHitByRay

Over the main culler's buildings in view, in its order (this frame's visible set without a culler).
================
*/
Building *BuildingManager::FindBuildingHitByRay( const Q_Ray &ray, bool strict, float distance ) const {
	if ( !g_ObjectVisibilityCuller.IsInitialised() ) {
		for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
			if ( IsVisible( n->data ) && n->data->HitTestRayWithin( ray, strict, distance ) ) {
				return n->data;
			}
		}
		return nullptr;
	}
	Q_List<void> &list = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_BUILDING );
	for ( Q_List<void>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		// The list holds untyped pointers, so each is taken as a BaseObject first and narrowed to
		// Building only after IsBuilding has confirmed the kind.
		BaseObject *o = static_cast<BaseObject *>( n->data );
		if ( o == nullptr || !o->IsBuilding() || o->IsReleased() ) {
			continue;
		}
		Building *b = static_cast<Building *>( o );
		if ( b->HitTestRayWithin( ray, strict, distance ) ) {
			return b;
		}
	}
	return nullptr;
}
