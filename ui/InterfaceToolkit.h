#ifndef UI_INTERFACETOOLKIT_H
#define UI_INTERFACETOOLKIT_H

/*
===============================================================================

	InterfaceToolkit

	The set-up state of the interface toolkit. Start-up fills the cursor, font and
	screen-template pools (in that order, stopping at the first that fails); shutdown
	empties the font and cursor caches. The template cache is emptied by its next Init.

===============================================================================
*/

class InterfaceToolkit {
public:
	InterfaceToolkit() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern InterfaceToolkit g_InterfaceToolkit;

#endif
