#ifndef HUD_KEYBINDINGTABLE_H
#define HUD_KEYBINDINGTABLE_H

/*
===============================================================================

	KeyBindingTable

	The set-up state of the key bindings. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class KeyBindingTable {
public:
	KeyBindingTable() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern KeyBindingTable g_KeyBindingTable;

#endif
