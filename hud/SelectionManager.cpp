#include "hud/SelectionManager.h"

#include "net/GameCommandQueue.h"
#include "units/Unit.h"

SelectionManager g_SelectionManager;

SelectionManager::SelectionManager()
	: initialised( false ), units(), unitCount( 0 ), highlights(), highlightCount( 0 ), currentType( -1 ),
	  selectedBuilding( nullptr ), hoveredBuilding( nullptr ), selectedObject( ObjectHandle::None() ) {}

/*
================
SelectionManager::Init
================
*/
bool SelectionManager::Init() {
	Kill();
	initialised = true;
	return true;
}

/*
================
SelectionManager::Kill

Forgets every list without touching the units: at shutdown they may already be gone.
================
*/
void SelectionManager::Kill() {
	unitCount = 0;
	highlightCount = 0;
	currentType = -1;
	selectedBuilding = nullptr;
	hoveredBuilding = nullptr;
	selectedObject = ObjectHandle::None();
	initialised = false;
}

uint32_t SelectionManager::Find( const Unit *unit ) const {
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		if ( units[i] == unit ) {
			return i;
		}
	}
	return unitCount;
}

void SelectionManager::RemoveAt( uint32_t index ) {
	for ( uint32_t k = index + 1; k < unitCount; k++ ) {
		units[k - 1] = units[k];
	}
	units[--unitCount] = nullptr;
}

/*
================
SelectionManager::AddUnit
================
*/
bool SelectionManager::AddUnit( Unit *unit, bool announce ) {
	if ( unit == nullptr ) {
		return false;
	}
	if ( IsInSelection( unit ) ) {
		unit->isSelected = 1;
		return true;
	}
	if ( IsFull() ) {
		return false;
	}
	units[unitCount++] = unit;
	unit->isSelected = 1;
	if ( announce ) {
		g_GameCommandQueue.WriteSelectUnit( unit->GetObjectHandle().word );
	}
	return true;
}

/*
================
SelectionManager::RemoveUnit
================
*/
void SelectionManager::RemoveUnit( Unit *unit, bool quiet ) {
	if ( unit == nullptr ) {
		return;
	}
	unit->isSelected = 0;
	const uint32_t i = Find( unit );
	if ( i >= unitCount ) {
		return;
	}
	RemoveAt( i );
	if ( !quiet ) {
		g_GameCommandQueue.WriteDeselectUnit( unit->GetObjectHandle().word );
	}
}

/*
================
SelectionManager::ClearSelection
================
*/
void SelectionManager::ClearSelection() {
	const bool held = unitCount != 0;
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		units[i]->isSelected = 0;
		units[i] = nullptr;
	}
	unitCount = 0;
	currentType = -1;
	selectedBuilding = nullptr;
	selectedObject = ObjectHandle::None();
	if ( held ) {
		g_GameCommandQueue.WriteClearUnitSelection();
	}
}

/*
================
SelectionManager::Refresh
================
*/
void SelectionManager::Refresh() {
	for ( uint32_t i = unitCount; i-- > 0; ) {
		Unit *u = units[i];
		if ( u->IsReleased() || u->IsDeadOrIncapacitated() || u->GetLimboMode() != 0 ) {
			u->isSelected = 0;
			RemoveAt( i );
		}
	}
	if ( currentType != -1 ) {
		for ( uint32_t i = 0; i < unitCount; i++ ) {
			if ( units[i]->GetUnitType() == currentType ) {
				return;
			}
		}
		currentType = -1;
	}
}

bool SelectionManager::IsCurrentType( const Unit *unit ) const {
	if ( unit == nullptr ) {
		return false;
	}
	const int32_t type = currentType != -1 ? currentType : ( unitCount != 0 ? units[0]->GetUnitType() : -1 );
	return type != -1 && unit->GetUnitType() == type;
}

// ---- highlight ----

bool SelectionManager::AddHighlight( Unit *unit ) {
	if ( unit == nullptr ) {
		return false;
	}
	if ( !IsHighlighted( unit ) ) {
		if ( highlightCount >= MAX_HIGHLIGHTS ) {
			return false;
		}
		highlights[highlightCount++] = unit;
	}
	unit->isHighlighted = 1;
	return true;
}

void SelectionManager::RemoveHighlight( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	unit->isHighlighted = 0;
	for ( uint32_t i = 0; i < highlightCount; i++ ) {
		if ( highlights[i] != unit ) {
			continue;
		}
		for ( uint32_t k = i + 1; k < highlightCount; k++ ) {
			highlights[k - 1] = highlights[k];
		}
		highlights[--highlightCount] = nullptr;
		return;
	}
}

void SelectionManager::ClearHighlights() {
	for ( uint32_t i = 0; i < highlightCount; i++ ) {
		highlights[i]->isHighlighted = 0;
		highlights[i] = nullptr;
	}
	highlightCount = 0;
}

bool SelectionManager::IsHighlighted( const Unit *unit ) const {
	for ( uint32_t i = 0; i < highlightCount; i++ ) {
		if ( highlights[i] == unit ) {
			return true;
		}
	}
	return false;
}

// ---- buildings and objects ----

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

void SelectionManager::ClearSelectedObject() {
	selectedObject = ObjectHandle::None();
}
