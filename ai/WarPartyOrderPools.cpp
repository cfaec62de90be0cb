#include "ai/WarPartyOrderPools.h"

#include "ai/warparty/WarPartyOrders.h"

WarPartyOrderPools g_WarPartyOrderPools;

/*
================
WarPartyOrderPools::Init

Both record pools; false when either cannot be made.
================
*/
bool WarPartyOrderPools::Init() {
	initialised = g_WarPartyOrderPool.Create() && g_WarPartyTaskPool.Create();
	return initialised;
}

/*
================
WarPartyOrderPools::Kill
================
*/
void WarPartyOrderPools::Kill() {
	g_WarPartyTaskPool.Kill();
	g_WarPartyOrderPool.Kill();
	initialised = false;
}
