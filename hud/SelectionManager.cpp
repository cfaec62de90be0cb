#include "hud/SelectionManager.h"

SelectionManager g_SelectionManager;

/*
================
SelectionManager::Init
================
*/
bool SelectionManager::Init() {
	selectedBuilding = nullptr;
	hoveredBuilding = nullptr;
	initialised = true;
	return true;
}

/*
================
SelectionManager::Kill
================
*/
void SelectionManager::Kill() {
	selectedBuilding = nullptr;
	hoveredBuilding = nullptr;
	initialised = false;
}

void SelectionManager::ClearSelectedBuilding( const Building *building ) {
	if ( building == nullptr || building == selectedBuilding ) {
		selectedBuilding = nullptr;
	}
}

void SelectionManager::ClearHoveredBuilding( const Building *building ) {
	if ( building == nullptr || building == hoveredBuilding ) {
		hoveredBuilding = nullptr;
	}
}

void SelectionManager::ForgetBuilding( const Building *building ) {
	if ( building == nullptr ) {
		return;
	}
	ClearSelectedBuilding( building );
	ClearHoveredBuilding( building );
}
