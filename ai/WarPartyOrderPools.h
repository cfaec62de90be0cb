#ifndef AI_WARPARTYORDERPOOLS_H
#define AI_WARPARTYORDERPOOLS_H

/*
===============================================================================

	WarPartyOrderPools

	The set-up state of the two war-party order pools. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class WarPartyOrderPools {
public:
	WarPartyOrderPools() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern WarPartyOrderPools g_WarPartyOrderPools;

#endif
