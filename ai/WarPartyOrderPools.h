#ifndef AI_WARPARTYORDERPOOLS_H
#define AI_WARPARTYORDERPOOLS_H

/*
===============================================================================

	WarPartyOrderPools

	The set-up state of the two war-party record pools (g_WarPartyOrderPool and
	g_WarPartyTaskPool, ai/warparty/WarPartyOrders.h). Start-up sets them up and
	shutdown kills them.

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
