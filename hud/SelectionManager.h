#ifndef HUD_SELECTIONMANAGER_H
#define HUD_SELECTIONMANAGER_H

class Building;

/*
===============================================================================

	SelectionManager

	The local player's building selection: the selected building and the
	building under the mouse. Start-up sets it up and shutdown kills it; a
	building that goes away is forgotten, so neither pointer outlives it.
	The unit selection lives with the units for now.

===============================================================================
*/

class SelectionManager {
public:
	SelectionManager() : initialised( false ), selectedBuilding( nullptr ), hoveredBuilding( nullptr ) {}

	// Sets the manager up with nothing selected; true when it is set up.
	bool Init();
	// Forgets the selection; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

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

private:
	bool	  initialised;
	Building *selectedBuilding;
	Building *hoveredBuilding;
};

extern SelectionManager g_SelectionManager;

#endif
