#ifndef ORDERS_UNITLINKORDERSERVICES_H
#define ORDERS_UNITLINKORDERSERVICES_H

// The orders' entries of the units' link services: the orders the unit generators issue and the order and
// suborder queue tests. The unit order adapter installs and removes them with its own.
void InstallUnitLinkOrderServices();
void UninstallUnitLinkOrderServices();

#endif
