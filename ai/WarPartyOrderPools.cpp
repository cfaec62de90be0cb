#include "ai/WarPartyOrderPools.h"

WarPartyOrderPools g_WarPartyOrderPools;

/*
================
WarPartyOrderPools::Init
================
*/
bool WarPartyOrderPools::Init() {
	initialised = true;
	return true;
}

/*
================
WarPartyOrderPools::Kill
================
*/
void WarPartyOrderPools::Kill() {
	initialised = false;
}
