#ifndef ORDERS_UNITHEALTHADAPTER_H
#define ORDERS_UNITHEALTHADAPTER_H

// Fills the health and call-for-help entries of g_UnitServices (dying, corpse fade, knock-back, stun,
// leaving the wait state, the order queries and the suborders a call for help pushes to the front).
void InstallUnitHealthAdapter();
void UninstallUnitHealthAdapter();

#endif
