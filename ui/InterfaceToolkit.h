#ifndef UI_INTERFACETOOLKIT_H
#define UI_INTERFACETOOLKIT_H

/*
===============================================================================

	InterfaceToolkit

	The set-up state of the interface toolkit. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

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
