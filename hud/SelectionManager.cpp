#include "hud/SelectionManager.h"

#include "app/Q_Input.h"
#include "database/UnitTypeRecord.h"
#include "net/GameCommandQueue.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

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
	for ( PlayerSelection &p : players ) {
		p.count = 0;
		p.building = ObjectHandle::NONE;
		p.object = ObjectHandle::NONE;
		p.buildingGroups.clear();
	}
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
	SortUnits();
	if ( ( Q_Input::GetModifierState() & Q_Input::MOD_SHIFT ) == 0 ) {
		currentType = units[0]->GetUnitType();
	}
	return true;
}

namespace {

int32_t TypeRank( const Unit *u ) {
	const UnitTypeRecord *type = u->GetTypeRecord();
	return type != nullptr ? type->field14 : 0;
}

// a before b in the selection: a higher type rank, or of one rank a higher level and more health.
bool GoesBefore( const Unit *a, const Unit *b ) {
	const int32_t ra = TypeRank( a ), rb = TypeRank( b );
	return ra > rb || ( ra == rb && a->level > b->level && a->GetHealth() > b->GetHealth() );
}

bool IsOut( const Unit *u ) {
	return u->IsDeadOrIncapacitated();
}

} // namespace

/*
================
SelectionManager::SortUnits

An insertion sort: the order is not a strict weak one (level and health must both be greater), which it
takes safely, and a unit moves only ahead of units it goes before.
================
*/
void SelectionManager::SortUnits() {
	for ( uint32_t i = 1; i < unitCount; i++ ) {
		Unit	*u = units[i];
		uint32_t j = i;
		while ( j > 0 && GoesBefore( u, units[j - 1] ) ) {
			units[j] = units[j - 1];
			j--;
		}
		units[j] = u;
	}
}

void SelectionManager::SelectNextUnitType() {
	uint32_t i = 0;
	while ( i < unitCount && units[i]->GetUnitType() != currentType ) {
		i++;
	}
	while ( i < unitCount && units[i]->GetUnitType() == currentType ) {
		i++;
	}
	if ( i < unitCount ) {
		currentType = units[i]->GetUnitType();
	} else {
		currentType = unitCount != 0 && !IsOut( units[0] ) ? units[0]->GetUnitType() : -1;
	}
}

void SelectionManager::SelectPreviousUnitType() {
	int64_t i = static_cast<int64_t>( unitCount ) - 1;
	while ( i >= 0 && units[i]->GetUnitType() != currentType ) {
		i--;
	}
	while ( i >= 0 && units[i]->GetUnitType() == currentType ) {
		i--;
	}
	if ( i >= 0 ) {
		currentType = units[i]->GetUnitType();
	} else {
		currentType = unitCount != 0 && !IsOut( units[0] ) ? units[0]->GetUnitType() : -1;
	}
}

uint32_t SelectionManager::CountWorkers() const {
	uint32_t n = 0;
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		n += units[i]->IsWorkerType() ? 1u : 0u;
	}
	return n;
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

/*
================
SelectionManager::DropUnseenUnits

Only local state and commands change: the other machines learn of each drop from its command.
================
*/
void SelectionManager::DropUnseenUnits( bool ( *canSee )( const Unit *unit ) ) {
	if ( canSee == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < unitCount; ) {
		if ( canSee( units[i] ) ) {
			i++;
			continue;
		}
		RemoveUnit( units[i], false );
		i = 0;
	}
}

int32_t SelectionManager::GetSelectionKind( bool spellPanelOpen ) const {
	if ( unitCount != 0 ) {
		if ( CountWorkers() == unitCount ) {
			return 2;
		}
		return unitCount > 1 ? 4 : 3;
	}
	if ( selectedBuilding != nullptr ) {
		return 1;
	}
	if ( !selectedObject.IsNone() ) {
		return 6;
	}
	return spellPanelOpen ? 5 : 0;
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

// ---- the synchronised selection ----

uint32_t SelectionManager::FindPlayerUnit( int32_t slot, uint32_t handle ) const {
	const PlayerSelection &p = players[slot];
	for ( uint32_t i = 0; i < p.count; i++ ) {
		if ( p.units[i] == handle ) {
			return i;
		}
	}
	return p.count;
}

void SelectionManager::RemovePlayerUnitAt( int32_t slot, uint32_t index ) {
	PlayerSelection &p = players[slot];
	for ( uint32_t k = index + 1; k < p.count; k++ ) {
		p.units[k - 1] = p.units[k];
	}
	p.units[--p.count] = ObjectHandle::NONE;
}

/*
================
SelectionManager::AddPlayerUnit
================
*/
bool SelectionManager::AddPlayerUnit( int32_t slot, Unit *unit ) {
	if ( unit == nullptr || !IsSlot( slot ) ) {
		return false;
	}
	PlayerSelection &p = players[slot];
	const uint32_t	 handle = unit->GetObjectHandle().word;
	if ( FindPlayerUnit( slot, handle ) < p.count || p.count >= MAX_UNITS ) {
		return false;
	}
	p.units[p.count++] = handle;
	if ( IsLocalSlot( slot ) ) {
		unit->isSelected = 1;
	}
	return true;
}

void SelectionManager::RemovePlayerUnit( int32_t slot, const Unit *unit ) {
	if ( unit == nullptr || !IsSlot( slot ) ) {
		return;
	}
	const uint32_t i = FindPlayerUnit( slot, unit->GetObjectHandle().word );
	if ( i < players[slot].count ) {
		RemovePlayerUnitAt( slot, i );
		if ( IsLocalSlot( slot ) ) {
			const_cast<Unit *>( unit )->isSelected = 0;
		}
	}
}

void SelectionManager::ClearPlayerUnits( int32_t slot ) {
	if ( !IsSlot( slot ) ) {
		return;
	}
	PlayerSelection &p = players[slot];
	if ( IsLocalSlot( slot ) ) {
		for ( uint32_t i = 0; i < p.count; i++ ) {
			Unit *u = g_UnitManager.GetUnitByHandleWord( p.units[i] );
			if ( u != nullptr ) {
				u->isSelected = 0;
			}
		}
	}
	p.count = 0;
}

uint32_t SelectionManager::GetPlayerUnitCount( int32_t slot ) const {
	return IsSlot( slot ) ? players[slot].count : 0u;
}

uint32_t SelectionManager::GetPlayerUnitHandle( int32_t slot, uint32_t index ) const {
	return IsSlot( slot ) && index < players[slot].count ? players[slot].units[index] : ObjectHandle::NONE;
}

Unit *SelectionManager::GetFirstPlayerUnit( int32_t slot ) const {
	for ( uint32_t i = 0; i < GetPlayerUnitCount( slot ); i++ ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( players[slot].units[i] );
		if ( u != nullptr ) {
			return u;
		}
	}
	return nullptr;
}

Unit *SelectionManager::GetPlayerUnitAfter( int32_t slot, const Unit *unit ) const {
	if ( unit == nullptr || !IsSlot( slot ) ) {
		return nullptr;
	}
	const PlayerSelection &p = players[slot];
	for ( uint32_t i = FindPlayerUnit( slot, unit->GetObjectHandle().word ) + 1; i < p.count; i++ ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( p.units[i] );
		if ( u != nullptr ) {
			return u;
		}
	}
	return nullptr;
}

bool SelectionManager::IsInPlayerSelection( int32_t slot, const Unit *unit ) const {
	return unit != nullptr && IsSlot( slot ) && FindPlayerUnit( slot, unit->GetObjectHandle().word ) < players[slot].count;
}

void SelectionManager::SetPlayerBuilding( int32_t slot, ObjectHandle building ) {
	if ( IsSlot( slot ) ) {
		players[slot].building = building.word;
	}
}

void SelectionManager::ClearPlayerBuilding( int32_t slot ) {
	SetPlayerBuilding( slot, ObjectHandle::None() );
}

ObjectHandle SelectionManager::GetPlayerBuilding( int32_t slot ) const {
	return IsSlot( slot ) ? ObjectHandle( players[slot].building ) : ObjectHandle::None();
}

void SelectionManager::SetPlayerObject( int32_t slot, ObjectHandle object ) {
	if ( IsSlot( slot ) ) {
		players[slot].object = object.word;
	}
}

void SelectionManager::ClearPlayerObject( int32_t slot ) {
	SetPlayerObject( slot, ObjectHandle::None() );
}

ObjectHandle SelectionManager::GetPlayerObject( int32_t slot ) const {
	return IsSlot( slot ) ? ObjectHandle( players[slot].object ) : ObjectHandle::None();
}

void SelectionManager::RemoveFromAllSelections( const Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		RemovePlayerUnit( slot, unit );
	}
}

void SelectionManager::DropPlayer( int32_t slot ) {
	if ( !IsSlot( slot ) ) {
		return;
	}
	ClearPlayerUnits( slot );
	players[slot].building = ObjectHandle::NONE;
	players[slot].object = ObjectHandle::NONE;
	players[slot].buildingGroups.clear();
}

void SelectionManager::ClearPlayerSelections() {
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		DropPlayer( slot );
	}
}

int32_t SelectionManager::GetBuildingGroup( int32_t slot, ObjectHandle building ) const {
	if ( !IsSlot( slot ) ) {
		return -1;
	}
	for ( const BuildingGroup &g : players[slot].buildingGroups ) {
		if ( g.building == building.word ) {
			return g.group;
		}
	}
	return -1;
}

/*
================
SelectionManager::GroupSelection

Only the slot's own units and its own building take the group: another player's unit in the list keeps its number.
================
*/
void SelectionManager::GroupSelection( int32_t slot, int32_t group, bool ownsUnits, bool clearFirst ) {
	if ( !IsSlot( slot ) || !IsGroup( group ) ) {
		return;
	}
	PlayerSelection &p = players[slot];
	const bool		 ownBuilding = p.building != ObjectHandle::NONE && buildingOwner != nullptr &&
							 buildingOwner( ObjectHandle( p.building ) ) == slot;
	if ( !ownsUnits && !ownBuilding ) {
		return;
	}
	if ( clearFirst ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( u->controlGroup == group ) {
				u->controlGroup = -1;
			}
		}
		std::vector<BuildingGroup> &table = p.buildingGroups;
		for ( size_t i = table.size(); i-- > 0; ) {
			if ( table[i].group == group ) {
				table.erase( table.begin() + static_cast<std::ptrdiff_t>( i ) );
			}
		}
	}
	if ( ownBuilding ) {
		for ( BuildingGroup &g : p.buildingGroups ) {
			if ( g.building == p.building ) {
				g.group = group;
				return;
			}
		}
		p.buildingGroups.push_back( BuildingGroup{ p.building, group } );
		return;
	}
	for ( uint32_t i = 0; i < p.count; i++ ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( p.units[i] );
		if ( u != nullptr && u->player == slot ) {
			u->controlGroup = group;
		}
	}
}

void SelectionManager::AssignControlGroup( int32_t slot, int32_t group, bool ownsUnits ) {
	GroupSelection( slot, group, ownsUnits, true );
}

void SelectionManager::AddToControlGroup( int32_t slot, int32_t group, bool ownsUnits ) {
	GroupSelection( slot, group, ownsUnits, false );
}

/*
================
SelectionManager::SelectControlGroup
================
*/
void SelectionManager::SelectControlGroup( int32_t slot, int32_t group ) {
	if ( !IsSlot( slot ) || !IsGroup( group ) ) {
		return;
	}
	PlayerSelection &p = players[slot];
	p.building = ObjectHandle::NONE;
	ClearPlayerUnits( slot );
	for ( const BuildingGroup &g : p.buildingGroups ) {
		if ( g.group == group && buildingOwner != nullptr && buildingOwner( ObjectHandle( g.building ) ) == slot ) {
			p.building = g.building;
			return;
		}
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		if ( u->controlGroup == group ) {
			AddPlayerUnit( slot, u );
		}
	}
}

/*
================
SelectionManager::AddToStateHash
================
*/
void SelectionManager::AddToStateHash( StateHash &hash ) const {
	for ( const PlayerSelection &p : players ) {
		hash.AddU32( p.count );
		for ( uint32_t i = 0; i < p.count; i++ ) {
			hash.AddU32( p.units[i] );
		}
		hash.AddU32( p.building );
		hash.AddU32( p.object );
		hash.AddU32( static_cast<uint32_t>( p.buildingGroups.size() ) );
		for ( const BuildingGroup &g : p.buildingGroups ) {
			hash.AddU32( g.building );
			hash.AddI32( g.group );
		}
	}
}
