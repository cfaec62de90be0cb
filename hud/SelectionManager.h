#ifndef HUD_SELECTIONMANAGER_H
#define HUD_SELECTIONMANAGER_H

#include <cstdint>

#include "app/ObjectHandle.h"

class Building;
class Unit;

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

===============================================================================
*/

class SelectionManager {
public:
	static constexpr uint32_t MAX_UNITS = 100;
	static constexpr uint32_t MAX_HIGHLIGHTS = 100;

	SelectionManager();

	// Sets the manager up with nothing selected; true when it is set up.
	bool Init();
	// Forgets the selection; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// Units. AddUnit: false for null or a full selection; a unit already in it stays where it is (true).
	bool	 AddUnit( Unit *unit, bool announce );
	// Takes the unit out (announced unless quiet); nothing when it is not in the selection.
	void	 RemoveUnit( Unit *unit, bool quiet );
	// Empties the unit list (announced when it held units) and drops the selected building and object.
	void	 ClearSelection();
	// Drops what can no longer be selected: released, dead or stored units, quietly.
	void	 Refresh();
	bool	 IsFull() const { return unitCount >= MAX_UNITS; }
	bool	 IsInSelection( const Unit *unit ) const { return Find( unit ) < unitCount; }
	uint32_t GetUnitCount() const { return unitCount; }
	Unit	*GetUnit( uint32_t index ) const { return index < unitCount ? units[index] : nullptr; }
	Unit	*GetFirstSelected() const { return unitCount != 0 ? units[0] : nullptr; }
	// The interface's current type among the selection: the set one, else the first unit's type.
	void	 SetCurrentType( int32_t type ) { currentType = type; }
	bool	 IsCurrentType( const Unit *unit ) const;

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
	// A building going away leaves both the selection and the hover.
	void	  ForgetBuilding( const Building *building );

	// The selected map object, none when nothing is selected.
	ObjectHandle GetSelectedObject() const { return selectedObject; }
	void		 SetSelectedObject( ObjectHandle object ) { selectedObject = object; }
	void		 ClearSelectedObject();

private:
	uint32_t Find( const Unit *unit ) const;
	void	 RemoveAt( uint32_t index );

	bool		 initialised;
	Unit		*units[MAX_UNITS];
	uint32_t	 unitCount;
	Unit		*highlights[MAX_HIGHLIGHTS];
	uint32_t	 highlightCount;
	int32_t		 currentType;
	Building	*selectedBuilding;
	Building	*hoveredBuilding;
	ObjectHandle selectedObject;
};

extern SelectionManager g_SelectionManager;

#endif
