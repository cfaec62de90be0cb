#ifndef UNITS_UNITMANAGERCLASS_H
#define UNITS_UNITMANAGERCLASS_H

/*
===============================================================================

	UnitManagerClass

	The set-up state of the units and the unit type table. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class UnitManagerClass {
public:
	UnitManagerClass() : initialised( false ), typeTable( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Allocates the 80-entry unit type table; true when it exists.
	bool InitTypeTable();
	void FreeTypeTable();
	bool HasTypeTable() const { return typeTable; }

	static constexpr int NUM_TYPE_ENTRIES = 80;

private:
	bool initialised;
	bool typeTable;
};

extern UnitManagerClass g_UnitManager;

#endif
