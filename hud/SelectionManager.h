#ifndef HUD_SELECTIONMANAGER_H
#define HUD_SELECTIONMANAGER_H

#include <cstdint>

#include <vector>

#include "app/ObjectHandle.h"
#include "app/StateHash.h"

class Building;
class Q_File;
class Unit;

// What the selection asks of the audio; null entries do nothing (a sound never plays).
// clang-format off
struct SelectionServices {
	uint32_t ( *playSound )( int32_t definition );	// a playing handle, 0 none
	bool	 ( *isSoundPlaying )( uint32_t handle );
};
// clang-format on

extern SelectionServices g_SelectionServices;

/*
===============================================================================

	SelectionManager

	The local player's selection: up to 100 units in the order they were
	added, the units highlighted under the mouse (up to 100), the selected
	building and map object, and the building under the mouse. Start-up sets
	it up and shutdown kills it.

	A unit in the selection has its selected byte set and a highlighted unit
	its highlight byte; removing it clears the byte. Adding and removing can
	be announced as game commands; the commands are what reach the game, the
	lists themselves are presentation. A unit that dies, is released or goes
	into a building leaves both lists (the units' own release and limbo paths
	call RemoveUnit and RemoveHighlight), and a building that goes away is
	forgotten, so no pointer outlives what it names.

	Beside it stands the synchronised selection of every player slot, which
	the executed game commands change alike on every machine: up to 100
	unit handles in the order they were added, a building and a map object
	handle, and the control groups (a unit's group number on the unit, a
	building's in the slot's table). It holds handles only, so a unit gone
	by the time a turn runs no longer resolves; walks skip such handles.
	It is simulation state (the state hash's selection key); the local
	selection, the highlights and the selected flags are not. The selected
	flag follows the local player's synchronised selection only.

	Control groups come twice: the local group (a unit's controlGroup, the
	local building table) that the hotkeys set at once for feedback, and the
	synchronised group (a unit's selectionGroup, the slot's building table)
	that only the executed commands set. The synchronised side never reads
	the local one.

	A slot whose team is 10 (out of the game) is allied, both ways, to the
	owners of what its synchronised selection holds, or to every active
	player 0-7 when it holds nothing; only synchronised changes redo this.

===============================================================================
*/

class SelectionManager : public StateHashContributor {
public:
	static constexpr uint32_t MAX_UNITS = 100;
	static constexpr uint32_t MAX_HIGHLIGHTS = 100;
	static constexpr int32_t  NUM_SLOTS = 10;
	static constexpr int32_t  NUM_GROUPS = 10;

	SelectionManager();

	// Sets the manager up with nothing selected; true when it is set up.
	bool Init();
	// Forgets the selection; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// Units. AddUnit: false for null or a full selection; a unit already in it stays where it is (true). A unit
	// added is sorted in (SortUnits), and unless a Shift key is held the first unit's type becomes the current one.
	bool	 AddUnit( Unit *unit, bool announce );
	// Takes the unit out (announced unless quiet); nothing when it is not in the selection.
	void	 RemoveUnit( Unit *unit, bool quiet );
	// Empties the unit list (announced when it held units) and drops the selected building and object.
	void	 ClearSelection();
	// Plays the selection sound, deselects the previous building (announced), marks and stores this one and
	// announces it; null deselects only.
	void	 SelectBuilding( Building *building );
	// Marker off, forgotten, announced unless quiet; nothing when no building is selected.
	void	 DeselectBuilding( bool quiet );
	// Only for the local player's building: a type whose sound still plays is not played again.
	void	 PlayBuildingSelectSound( const Building *building );
	int32_t	 GetSoundBuildingType() const { return soundType; }
	// Drops what can no longer be selected: released, dead or stored units, quietly.
	void	 Refresh();
	// Orders the selection by the units' type rank, highest first; of one rank a unit of a higher level and more
	// health goes before the other. Units the rule leaves unordered keep their order.
	void	 SortUnits();
	// Of the sorted selection: the type after (before) the run of the current type becomes current; past the end
	// the first unit's type, or -1 when that unit is dead or incapacitated.
	void	 SelectNextUnitType();
	void	 SelectPreviousUnitType();
	// Local units whose type gathers, builds and repairs.
	uint32_t CountWorkers() const;
	bool	 IsFull() const { return unitCount >= MAX_UNITS; }
	bool	 IsInSelection( const Unit *unit ) const { return Find( unit ) < unitCount; }
	uint32_t GetUnitCount() const { return unitCount; }
	Unit	*GetUnit( uint32_t index ) const { return index < unitCount ? units[index] : nullptr; }
	Unit	*GetFirstSelected() const { return unitCount != 0 ? units[0] : nullptr; }
	// The interface's current type among the selection: the set one, else the first unit's type.
	void	 SetCurrentType( int32_t type ) { SetActiveUnitType( type ); }
	int32_t	 GetCurrentType() const { return currentType; }
	// A change to a type other than 0 ends battle-gear targeting.
	void	 SetActiveUnitType( int32_t type );
	// Nothing while a local unit has the active type; else the first unit's, -1 when none or it is out.
	void	 RefreshActiveUnitType();
	bool	 IsCurrentType( const Unit *unit ) const;

	// Once a step: every unit the local player can no longer see leaves the local selection, announced.
	// canSee null: nothing changes.
	void DropUnseenUnits( bool ( *canSee )( const Unit *unit ) );

	// What the mouse switches on: 4 several units not all workers, 3 one unit that is no worker, 2 only
	// workers, 1 a building, 6 a map object, 5 nothing but the spell panel open, else 0.
	int32_t GetSelectionKind( bool spellPanelOpen ) const;

	// Highlight list (false when full).
	bool	 AddHighlight( Unit *unit );
	void	 RemoveHighlight( Unit *unit );
	void	 ClearHighlights();
	uint32_t GetHighlightCount() const { return highlightCount; }
	bool	 IsHighlighted( const Unit *unit ) const;

	// The local player's selected building, null none.
	Building *GetSelectedBuilding() const { return selectedBuilding; }
	void	  SetSelectedBuilding( Building *building ) { selectedBuilding = building; }
	// Drops the selected building when it is the given one (null: whichever).
	void	  ClearSelectedBuilding( const Building *building );
	Building *GetHoveredBuilding() const { return hoveredBuilding; }
	void	  SetHoveredBuilding( Building *building ) { hoveredBuilding = building; }
	void	  ClearHoveredBuilding( const Building *building );
	// A building going away leaves the selection, the hover and every slot's synchronised selection (a step of
	// the simulation: its removal runs alike on every machine).
	void	  ForgetBuilding( const Building *building );

	// The selected map object, none when nothing is selected.
	ObjectHandle GetSelectedObject() const { return selectedObject; }
	void		 SetSelectedObject( ObjectHandle object ) { selectedObject = object; }
	void		 ClearSelectedObject();

	// ---- the synchronised selection of player slots 0-9 (other slots: nothing, none) ----
	// The local player's slot, read when a selected flag is to be set; null: no slot is local.
	void		 SetLocalSlotSource( int32_t ( *source )() ) { localSlotSource = source; }
	// Appends unless present or full; false for null, a bad slot or a full selection.
	bool		 AddPlayerUnit( int32_t slot, Unit *unit );
	void		 RemovePlayerUnit( int32_t slot, const Unit *unit );
	// Empties the slot's list; the local player's units lose their selected flag.
	void		 ClearPlayerUnits( int32_t slot );
	uint32_t	 GetPlayerUnitCount( int32_t slot ) const;
	// The index-th handle of the slot's list, none past the end.
	uint32_t	 GetPlayerUnitHandle( int32_t slot, uint32_t index ) const;
	// Walks in list order over the handles that still resolve; null at the end.
	Unit		*GetFirstPlayerUnit( int32_t slot ) const;
	Unit		*GetPlayerUnitAfter( int32_t slot, const Unit *unit ) const;
	bool		 IsInPlayerSelection( int32_t slot, const Unit *unit ) const;
	void		 SetPlayerBuilding( int32_t slot, ObjectHandle building );
	void		 ClearPlayerBuilding( int32_t slot );
	// None when nothing is selected.
	ObjectHandle GetPlayerBuilding( int32_t slot ) const;
	void		 SetPlayerObject( int32_t slot, ObjectHandle object );
	void		 ClearPlayerObject( int32_t slot );
	ObjectHandle GetPlayerObject( int32_t slot ) const;
	// A unit gone leaves every slot's list (its selected flag too).
	void		 RemoveFromAllSelections( const Unit *unit );
	// A player who left: its selection, building, object and building groups are dropped.
	void		 DropPlayer( int32_t slot );
	// A new game: every slot's selection and groups are empty.
	void		 ClearPlayerSelections();
	// The slot's selection names a unit that still resolves.
	bool		 HasSelectedOwners( int32_t slot ) const { return GetFirstPlayerUnit( slot ) != nullptr; }

	// Control groups (0-9; other numbers change nothing). Units carry their number on the unit, buildings in the
	// slot's table; ownsUnits: the slot has units. buildingOwner: the slot that owns a building handle, -1 when
	// it does not resolve to a live building.
	typedef int32_t ( *BuildingOwnerFunc )( ObjectHandle building );
	void	 SetBuildingOwnerSource( BuildingOwnerFunc source ) { buildingOwner = source; }
	// Clears the group from the slot's units and buildings, then gives it to the slot's own selected building,
	// else to the slot's own selected units. Nothing when the slot has no units and no selected building.
	void	 AssignControlGroup( int32_t slot, int32_t group, bool ownsUnits );
	// The same without clearing.
	void	 AddToControlGroup( int32_t slot, int32_t group, bool ownsUnits );
	// Clears the slot's building and unit selection; the first of its buildings with the group becomes the
	// selected building, else every unit of the slot's unit list with the group is added, alive or not, and
	// beyond 100.
	void	 SelectControlGroup( int32_t slot, int32_t group );
	// The group of a building in the slot's table, -1 none.
	int32_t	 GetBuildingGroup( int32_t slot, ObjectHandle building ) const;
	// The slot's building groups in their order, for the saved game; Restore appends one as read.
	uint32_t GetBuildingGroupCount( int32_t slot ) const { return IsSlot( slot ) ? static_cast<uint32_t>( players[slot].buildingGroups.size() ) : 0u; }
	void	 GetBuildingGroupAt( int32_t slot, uint32_t index, uint32_t &building, int32_t &group ) const {
			building = players[slot].buildingGroups[index].building;
			group = players[slot].buildingGroups[index].group;
	}
	void RestoreBuildingGroup( int32_t slot, uint32_t building, int32_t group ) {
		if ( IsSlot( slot ) && IsGroup( group ) ) {
			players[slot].buildingGroups.push_back( BuildingGroup{ building, group } );
		}
	}

	// ---- local control groups of the local player (localSlot), each announced as its command ----
	// Nothing without a unit or building selected. -1 clears the selection's groups; another group first leaves
	// every own unit and building, then the own selected building takes it, else the selected units up to the
	// first foreign one.
	void	 AssignGroup( int32_t group, int32_t localSlot );
	// The same without clearing; nothing for -1.
	void	 AddToGroup( int32_t group, int32_t localSlot );
	// Ends placement and empties the selection; the own building of the group is selected, else every own unit
	// of the group (beyond 100 too), sorted. Groups outside 0-9 do nothing.
	void	 RecallGroup( int32_t group, int32_t localSlot );
	// 0 for -1; 1 with a building selected; else the own units of the group.
	uint32_t CountGroupUnits( int32_t group, int32_t localSlot ) const;
	// The selected building's group, else the group that is exactly the unit selection; -1 none.
	int32_t	 GetSelectedGroup( int32_t localSlot ) const;
	int32_t	 GetLocalBuildingGroup( const Building *building ) const;

	// Team 10 slots: alliances by what the slot's synchronised selection holds (see above).
	void UpdateObserverAlliances( int32_t slot );
	// While a load puts the synchronised selections back, the observers' alliances stay as the players' section
	// read them.
	void SetRestoring( bool on ) { restoring = on; }

	// Per slot: the unit handles in order, the building and object handles, the building groups.
	void AddToStateHash( StateHash &hash ) const override;

	// The saved game's selection record (section 18): the highlights, the local selection, per player slot
	// its synchronised selection, building and object, two unit lists this game keeps none of, the current
	// type and the building and object references. Read after the units, map objects and buildings: each
	// handle is resolved there, and one that names nothing is left out (a reference: none). slotCount is
	// the file's player slot count; slots past the game's are read and dropped. Nothing changes and no game
	// command is written unless the whole record reads.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file, int32_t slotCount );

private:
	struct BuildingGroup {
		uint32_t building;
		int32_t	 group;
	};
	struct PlayerSelection {
		std::vector<uint32_t>	   units; // beyond 100 only through a recalled group
		uint32_t				   count = 0;
		uint32_t				   building = ObjectHandle::NONE;
		uint32_t				   object = ObjectHandle::NONE;
		std::vector<BuildingGroup> buildingGroups;
	};
	static bool IsSlot( int32_t slot ) { return slot >= 0 && slot < NUM_SLOTS; }
	static bool IsGroup( int32_t group ) { return group >= 0 && group < NUM_GROUPS; }
	bool		IsLocalSlot( int32_t slot ) const { return localSlotSource != nullptr && localSlotSource() == slot; }
	uint32_t	FindPlayerUnit( int32_t slot, uint32_t handle ) const;
	// capped: refused at 100 units.
	bool		AppendPlayerUnit( int32_t slot, Unit *unit, bool capped );
	void		RemovePlayerUnitAt( int32_t slot, uint32_t index );
	void		GroupSelection( int32_t slot, int32_t group, bool ownsUnits, bool clearFirst );

	PlayerSelection players[NUM_SLOTS];
	int32_t ( *localSlotSource )() = nullptr;
	BuildingOwnerFunc buildingOwner = nullptr;

	uint32_t Find( const Unit *unit ) const;
	void	 RemoveAt( uint32_t index );
	void	 SetLocalBuildingGroup( const Building *building, int32_t group );
	void	 GiveLocalGroup( int32_t group, int32_t localSlot );

	bool					   initialised;
	bool					   restoring = false;
	std::vector<Unit *>		   units; // beyond 100 only through a recalled group
	uint32_t				   unitCount;
	std::vector<BuildingGroup> localBuildingGroups;
	int32_t					   soundType = -1;
	uint32_t				   soundHandle = 0;
	Unit					  *highlights[MAX_HIGHLIGHTS];
	uint32_t				   highlightCount;
	int32_t					   currentType;
	Building				  *selectedBuilding;
	Building				  *hoveredBuilding;
	ObjectHandle			   selectedObject;
};

extern SelectionManager g_SelectionManager;

#endif
