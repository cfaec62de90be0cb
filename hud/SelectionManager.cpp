/*
 * Keeps two kinds of selection side by side. The local one holds pointers to units, highlights, a
 * building and the active type; its changes are written to the command queue unless they are
 * quiet. The other is a list of handle words per player slot, which writes no commands, feeds the
 * state hash and decides an observer's alliances. Control groups are doubled in the same way:
 * controlGroup and localBuildingGroups are local, selectionGroup and the slots' buildingGroups
 * belong to the players. Each unit list has its own count beside it, and both must change
 * together.
 */
#include "hud/SelectionManager.h"

#include "app/GameSetup.h"
#include "app/Q_Input.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/MapTypeRecords.h"
#include "database/UnitTypeRecord.h"
#include "hud/GameMouse.h"
#include "net/GameCommandQueue.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

SelectionManager  g_SelectionManager;
SelectionServices g_SelectionServices;

SelectionManager::SelectionManager()
	: initialised( false ), unitCount( 0 ), highlights(), highlightCount( 0 ), currentType( -1 ),
	  selectedBuilding( nullptr ), hoveredBuilding( nullptr ), selectedObject( ObjectHandle::None() ) {}

/*
================
SelectionManager::Init
================
*/
bool SelectionManager::Init() {
	Kill();
	units.reserve( MAX_UNITS );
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
	units.clear();
	unitCount = 0;
	localBuildingGroups.clear();
	soundType = -1;
	soundHandle = 0;
	highlightCount = 0;
	currentType = -1;
	selectedBuilding = nullptr;
	hoveredBuilding = nullptr;
	selectedObject = ObjectHandle::None();
	for ( PlayerSelection &p : players ) {
		p.units.clear();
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

// The index must be below unitCount. The count is kept equal to units.size() by hand, so the two
// lines belong together.
void SelectionManager::RemoveAt( uint32_t index ) {
	units.erase( units.begin() + index );
	unitCount--;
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
	// A unit already held is a success: its flag is set again, but it is neither added twice nor
	// announced.
	if ( IsInSelection( unit ) ) {
		unit->isSelected = 1;
		return true;
	}
	if ( IsFull() ) {
		return false;
	}
	units.push_back( unit );
	unitCount++;
	unit->isSelected = 1;
	if ( announce ) {
		g_GameCommandQueue.WriteSelectUnit( unit->GetObjectHandle().word );
	}
	SortUnits();
	// Without Shift the active type becomes that of the first unit after sorting, which need not
	// be the one just added. With Shift the current type stays.
	if ( ( Q_Input::GetModifierState() & Q_Input::MOD_SHIFT ) == 0 ) {
		SetActiveUnitType( units[0]->GetUnitType() );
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
	// Of equal rank both level and health must be greater: level 3 with 50 health and level 2 with
	// 80 leave each other where they are.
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

// Finds the first run of the current type, steps past it and takes the type that follows: with
// types 7, 7, 4, 2 the way is 7, 4, 2 and back to 7. Off the end, or when the current type is not
// held, the first unit decides, and gives -1 if it is dead or incapacitated.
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

// The same walk from the back: with types 7, 7, 4, 2 it goes from 2 to 4 to 7, and from 7 it stays
// at the first unit's type. The index is signed and 64 bits wide so that it can pass below 0 and
// still hold any count.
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
	// The flag is taken off even if the unit is not in the list; the command and the check of the
	// active type follow only for a unit that was.
	unit->isSelected = 0;
	const uint32_t i = Find( unit );
	if ( i >= unitCount ) {
		return;
	}
	RemoveAt( i );
	if ( !quiet ) {
		g_GameCommandQueue.WriteDeselectUnit( unit->GetObjectHandle().word );
	}
	RefreshActiveUnitType();
}

/*
================
SelectionManager::ClearSelection
================
*/
void SelectionManager::ClearSelection() {
	// Noted before the list is emptied, so that the command is written once and only when there
	// were units to drop.
	const bool held = unitCount != 0;
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		units[i]->isSelected = 0;
	}
	units.clear();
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
	// Runs from the back, because RemoveAt moves the later units down and a forward walk would
	// skip one. No command is written for these drops. The units are read through their pointers,
	// so a released unit must stay readable until this has run.
	for ( uint32_t i = unitCount; i-- > 0; ) {
		Unit *u = units[i];
		if ( u->IsReleased() || u->IsDeadOrIncapacitated() || u->GetLimboMode() != 0 ) {
			u->isSelected = 0;
			RemoveAt( i );
		}
	}
	// The active type holds while one unit of it is left. Otherwise it becomes -1, and
	// IsCurrentType then goes by the first unit.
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
		// RemoveUnit shortens the list under the loop, hence the fresh start at 0; canSee is asked
		// again about the units before it. Every restart has one unit less, so the walk ends.
		RemoveUnit( units[i], false );
		i = 0;
	}
}

// Units outrank a building, a building an object, and an object the open spell panel. Among units,
// workers alone give 2 whatever their number, one other unit gives 3 and any other group 4: two
// workers with one non-worker give 4.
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
		// Closes the gap and keeps the order: removing B from A, B, C leaves A, C and a null in
		// the freed place.
		for ( uint32_t k = i + 1; k < highlightCount; k++ ) {
			highlights[k - 1] = highlights[k];
		}
		highlights[--highlightCount] = nullptr;
		return;
	}
}

// Writes through every pointer in the list, so a unit has to be taken out with RemoveHighlight
// before it is destroyed.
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
	// Null clears whatever is selected; a building clears the pointer only if it is that one.
	// Unlike DeselectBuilding, this neither takes the mark off the building nor writes a command.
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
	const uint32_t handle = building->GetHandleWord();
	// NONE is also what a slot without a building holds, so it would match all of those slots.
	if ( handle == ObjectHandle::NONE ) {
		return;
	}
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		if ( players[slot].building == handle ) {
			ClearPlayerBuilding( slot );
		}
	}
}

void SelectionManager::ClearSelectedObject() {
	selectedObject = ObjectHandle::None();
}

// ---- the synchronised selection ----

uint32_t SelectionManager::FindPlayerUnit( int32_t slot, uint32_t handle ) const {
	// Compares handle words without touching a unit, so entries of units that are gone can still
	// be found. p.count means not found; the caller must have checked the slot.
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
	p.units.erase( p.units.begin() + index );
	p.count--;
}

/*
================
SelectionManager::AddPlayerUnit
================
*/
bool SelectionManager::AddPlayerUnit( int32_t slot, Unit *unit ) {
	return AppendPlayerUnit( slot, unit, true );
}

bool SelectionManager::AppendPlayerUnit( int32_t slot, Unit *unit, bool capped ) {
	if ( unit == nullptr || !IsSlot( slot ) ) {
		return false;
	}
	PlayerSelection &p = players[slot];
	const uint32_t	 handle = unit->GetObjectHandle().word;
	// Unlike AddUnit, a duplicate gives false. The cap applies to single additions;
	// SelectControlGroup passes capped as false and can bring back a group of any size.
	if ( FindPlayerUnit( slot, handle ) < p.count || ( capped && p.count >= MAX_UNITS ) ) {
		return false;
	}
	p.units.push_back( handle );
	p.count++;
	// isSelected shows this machine's own selection, so another player's list must not set it.
	if ( IsLocalSlot( slot ) ) {
		unit->isSelected = 1;
	}
	UpdateObserverAlliances( slot );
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
		UpdateObserverAlliances( slot );
		RefreshActiveUnitType();
	}
}

void SelectionManager::ClearPlayerUnits( int32_t slot ) {
	if ( !IsSlot( slot ) ) {
		return;
	}
	PlayerSelection &p = players[slot];
	if ( IsLocalSlot( slot ) ) {
		for ( uint32_t i = 0; i < p.count; i++ ) {
			// Handles are resolved because a unit may have gone while listed; such an entry is
			// just dropped.
			Unit *u = g_UnitManager.GetUnitByHandleWord( p.units[i] );
			if ( u != nullptr ) {
				u->isSelected = 0;
			}
		}
	}
	p.units.clear();
	p.count = 0;
	UpdateObserverAlliances( slot );
	RefreshActiveUnitType();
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
	// A unit that is not in the list gives p.count + 1 as the start, and the walk ends with null.
	// Take the next unit before removing the current one, or the rest of the walk is lost.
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
		UpdateObserverAlliances( slot );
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
		UpdateObserverAlliances( slot );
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

// At a game's start, new or loaded: the observers' alliances stay as the set-up or the players' section made them.
void SelectionManager::ClearPlayerSelections() {
	// The earlier value is put back at the end, not false, so that a caller who is already
	// restoring stays so.
	const bool was = restoring;
	restoring = true;
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		DropPlayer( slot );
	}
	restoring = was;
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
	// The group is emptied before it is given again: units carry it in selectionGroup, buildings
	// in the slot's table. selectionGroup is separate from controlGroup, which the local
	// AssignGroup writes.
	if ( clearFirst ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( u->selectionGroup == group ) {
				u->selectionGroup = -1;
			}
		}
		std::vector<BuildingGroup> &table = p.buildingGroups;
		for ( size_t i = table.size(); i-- > 0; ) {
			if ( table[i].group == group ) {
				table.erase( table.begin() + static_cast<std::ptrdiff_t>( i ) );
			}
		}
	}
	// An owned building goes before the units: it alone takes the group, and the listed units are
	// not given it.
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
			u->selectionGroup = group;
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
	// Emptied before the units, so that ClearPlayerUnits works out an observer's alliances from an
	// empty selection.
	p.building = ObjectHandle::NONE;
	ClearPlayerUnits( slot );
	for ( const BuildingGroup &g : p.buildingGroups ) {
		// The owner is asked again, as the table may still name a building that has been lost or
		// has changed hands. A building found here takes the place of the group's units.
		if ( g.group == group && buildingOwner != nullptr && buildingOwner( ObjectHandle( g.building ) ) == slot ) {
			p.building = g.building;
			return;
		}
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		if ( u->selectionGroup == group ) {
			AppendPlayerUnit( slot, u, false );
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
		// Each list goes in after its length, so an entry can't pass from one list to the next
		// without changing the sequence. Order counts too. The local list, highlights and active
		// type stay out, because they may differ from machine to machine.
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

// ---- active type ----

void SelectionManager::SetActiveUnitType( int32_t type ) {
	if ( type == currentType ) {
		return;
	}
	// Type 0 leaves a running battle gear targeting alone; every other change, also to -1, ends
	// it.
	if ( type != 0 ) {
		g_GameMouse.EndBattleGearTargeting();
	}
	currentType = type;
}

void SelectionManager::RefreshActiveUnitType() {
	// Keeps the active type while a selected unit still has it; otherwise falls back on the first
	// unit, or on -1 if the list is empty or that unit is dead or incapacitated.
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		if ( units[i]->GetUnitType() == currentType ) {
			return;
		}
	}
	SetActiveUnitType( unitCount != 0 && !IsOut( units[0] ) ? units[0]->GetUnitType() : -1 );
}

// ---- the local building ----

/*
================
SelectionManager::PlayBuildingSelectSound

A sound that has ended is forgotten; one still playing for the same type is not started again.
================
*/
void SelectionManager::PlayBuildingSelectSound( const Building *building ) {
	if ( building == nullptr || building->GetOwner() != g_PlayerManager.GetLocalPlayerSlot() ) {
		return;
	}
	if ( soundType != -1 && ( g_SelectionServices.isSoundPlaying == nullptr || !g_SelectionServices.isSoundPlaying( soundHandle ) ) ) {
		soundType = -1;
		soundHandle = 0;
	}
	if ( soundType != -1 && soundType == building->GetType() ) {
		return;
	}
	const BuildingTypeRecord *type = building->GetTypeRecord();
	if ( type == nullptr || g_SelectionServices.playSound == nullptr ) {
		return;
	}
	soundHandle = g_SelectionServices.playSound( type->field85 );
	soundType = building->GetType();
}

void SelectionManager::SelectBuilding( Building *building ) {
	if ( building == nullptr ) {
		DeselectBuilding( false );
		return;
	}
	PlayBuildingSelectSound( building );
	// The clear command for the old building has to come before the select command below; carried
	// out in the other order, the clear would undo the new selection.
	DeselectBuilding( false );
	selectedBuilding = building;
	building->SetSelected();
	g_GameCommandQueue.WriteSelectBuilding( building->GetHandleWord() );
}

void SelectionManager::DeselectBuilding( bool quiet ) {
	if ( selectedBuilding == nullptr ) {
		return;
	}
	// The mark comes off while the pointer is still held. RecallGroup calls this quietly, as its
	// own command stands for the whole change.
	selectedBuilding->ClearSelected();
	selectedBuilding = nullptr;
	if ( !quiet ) {
		g_GameCommandQueue.WriteClearBuildingSelection();
	}
}

// ---- local control groups ----

int32_t SelectionManager::GetLocalBuildingGroup( const Building *building ) const {
	if ( building == nullptr ) {
		return -1;
	}
	for ( const BuildingGroup &g : localBuildingGroups ) {
		if ( g.building == building->GetHandleWord() ) {
			return g.group;
		}
	}
	return -1;
}

// Keeps at most one entry per building: a new group overwrites it and -1 removes it. The building
// must not be null.
void SelectionManager::SetLocalBuildingGroup( const Building *building, int32_t group ) {
	const uint32_t handle = building->GetHandleWord();
	for ( size_t i = 0; i < localBuildingGroups.size(); i++ ) {
		if ( localBuildingGroups[i].building != handle ) {
			continue;
		}
		if ( group == -1 ) {
			localBuildingGroups.erase( localBuildingGroups.begin() + static_cast<std::ptrdiff_t>( i ) );
		} else {
			localBuildingGroups[i].group = group;
		}
		return;
	}
	if ( group != -1 ) {
		localBuildingGroups.push_back( BuildingGroup{ handle, group } );
	}
}

// The own selected building takes the group, else the selected units up to the first foreign one.
void SelectionManager::GiveLocalGroup( int32_t group, int32_t localSlot ) {
	if ( selectedBuilding != nullptr && selectedBuilding->GetOwner() == localSlot ) {
		SetLocalBuildingGroup( selectedBuilding, group );
		return;
	}
	for ( uint32_t i = 0; i < unitCount && units[i]->GetPlayer() == localSlot; i++ ) {
		units[i]->controlGroup = group;
	}
}

/*
================
SelectionManager::AssignGroup
================
*/
void SelectionManager::AssignGroup( int32_t group, int32_t localSlot ) {
	// Unlike AddToGroup this takes -1 too, which frees the selection from its group. In the
	// command it travels as 65535.
	if ( ( unitCount == 0 && selectedBuilding == nullptr ) || group < -1 || group >= NUM_GROUPS ) {
		return;
	}
	if ( group == -1 ) {
		for ( uint32_t i = 0; i < unitCount; i++ ) {
			units[i]->controlGroup = -1;
		}
		if ( selectedBuilding != nullptr ) {
			SetLocalBuildingGroup( selectedBuilding, -1 );
		}
	} else {
		Unit *it = nullptr;
		// A unit outside the new selection must lose the group as well, so all the player's units
		// are walked, not just the selected ones.
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( localSlot, &it ); u != nullptr;
			  u = g_UnitManager.GetNextPlayerUnit( localSlot, &it ) ) {
			if ( u->controlGroup == group ) {
				u->controlGroup = -1;
			}
		}
		for ( size_t i = localBuildingGroups.size(); i-- > 0; ) {
			if ( localBuildingGroups[i].group == group ) {
				localBuildingGroups.erase( localBuildingGroups.begin() + static_cast<std::ptrdiff_t>( i ) );
			}
		}
		GiveLocalGroup( group, localSlot );
	}
	g_GameCommandQueue.WriteAssignControlGroup( static_cast<uint16_t>( group ) );
}

void SelectionManager::AddToGroup( int32_t group, int32_t localSlot ) {
	if ( ( unitCount == 0 && selectedBuilding == nullptr ) || !IsGroup( group ) ) {
		return;
	}
	GiveLocalGroup( group, localSlot );
	g_GameCommandQueue.WriteAddToControlGroup( static_cast<uint16_t>( group ) );
}

/*
================
SelectionManager::RecallGroup

The whole group is selected, beyond 100 units too; its command recalls the same on every machine.
================
*/
void SelectionManager::RecallGroup( int32_t group, int32_t localSlot ) {
	if ( !IsGroup( group ) ) {
		return;
	}
	g_GameMouse.EndPlacement();
	DeselectBuilding( true );
	// The units are dropped by hand rather than with ClearSelection, which would write a clear
	// command of its own besides the one for the recall.
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		units[i]->isSelected = 0;
	}
	units.clear();
	unitCount = 0;
	for ( const BuildingGroup &g : localBuildingGroups ) {
		// ForgetBuilding leaves these entries standing, so the handle is resolved and the owner
		// checked again at each recall.
		Building *b = g_BuildingManager.Resolve( ObjectHandle( g.building ) );
		if ( g.group == group && b != nullptr && b->GetOwner() == localSlot && !b->IsDead() ) {
			selectedBuilding = b;
			b->SetSelected();
			g_GameCommandQueue.WriteSelectControlGroup( static_cast<uint16_t>( group ) );
			return;
		}
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( localSlot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( localSlot, &it ) ) {
		if ( u->controlGroup == group && !u->IsDeadOrIncapacitated() ) {
			units.push_back( u );
			unitCount++;
			u->isSelected = 1;
		}
	}
	SortUnits();
	if ( unitCount != 0 ) {
		SetActiveUnitType( units[0]->GetUnitType() );
	}
	g_GameCommandQueue.WriteSelectControlGroup( static_cast<uint16_t>( group ) );
}

uint32_t SelectionManager::CountGroupUnits( int32_t group, int32_t localSlot ) const {
	if ( group == -1 ) {
		return 0;
	}
	// A selected building counts as 1 without a look at its group.
	if ( selectedBuilding != nullptr ) {
		return 1;
	}
	uint32_t n = 0;
	Unit	*it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( localSlot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( localSlot, &it ) ) {
		n += u->controlGroup == group ? 1u : 0u;
	}
	return n;
}

int32_t SelectionManager::GetSelectedGroup( int32_t localSlot ) const {
	if ( selectedBuilding != nullptr ) {
		return GetLocalBuildingGroup( selectedBuilding );
	}
	if ( unitCount == 0 || units[0]->GetPlayer() != localSlot || units[0]->controlGroup == -1 ) {
		return -1;
	}
	const int32_t group = units[0]->controlGroup;
	// A group is reported only if the selection is exactly that group: all units carry its number
	// and none of its units is left out. With 4 of the 5 units of group 2 selected the answer is
	// -1.
	for ( uint32_t i = 1; i < unitCount; i++ ) {
		if ( units[i]->controlGroup != group ) {
			return -1;
		}
	}
	return CountGroupUnits( group, localSlot ) == unitCount ? group : -1;
}

// ---- observers ----

/*
================
SelectionManager::UpdateObserverAlliances

Runs on the synchronised selection only, so every machine sets the same alliances. The observer's own slot is
left out of the walk: it is never made an enemy of itself.
================
*/
void SelectionManager::UpdateObserverAlliances( int32_t slot ) {
	// Team 10 marks a slot as an observer here; for other slots nothing is changed.
	if ( restoring || !IsSlot( slot ) || g_GameSetup.slots[slot].team != 10 ) {
		return;
	}
	uint32_t			   owners = 0;
	const PlayerSelection &p = players[slot];
	for ( uint32_t i = 0; i < p.count; i++ ) {
		const Unit *u = g_UnitManager.GetUnitByHandleWord( p.units[i] );
		if ( u != nullptr && u->GetTypeRecord() != nullptr && IsSlot( u->GetPlayer() ) ) {
			// One bit per owner: units of slots 0 and 3 give 1 | 8 = 9. The slot check above keeps
			// the shift in range.
			owners |= 1u << u->GetPlayer();
		}
	}
	if ( p.building != ObjectHandle::NONE && buildingOwner != nullptr ) {
		const int32_t owner = buildingOwner( ObjectHandle( p.building ) );
		if ( IsSlot( owner ) ) {
			owners |= 1u << owner;
		}
	}
	Player *observer = g_PlayerManager.GetPlayer( slot );
	for ( int32_t other = 0; other < 8; other++ ) {
		Player *player = g_PlayerManager.GetPlayer( other );
		if ( other == slot || player == nullptr || observer == nullptr || !g_PlayerManager.IsPlayerActive( other ) ) {
			continue;
		}
		// An empty selection allies the observer with every active player; otherwise just with the
		// owners of what is selected. Both directions are set, so the two players agree.
		if ( owners == 0 || ( owners & ( 1u << other ) ) != 0 ) {
			player->SetAllianceOn( slot );
			observer->SetAllianceOn( other );
		} else {
			player->SetAllianceOff( slot );
			observer->SetAllianceOff( other );
		}
	}
}
