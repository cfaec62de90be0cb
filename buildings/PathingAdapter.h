#ifndef BUILDINGS_PATHINGADAPTER_H
#define BUILDINGS_PATHINGADAPTER_H

/*
===============================================================================

	Pathing adapter

	Fills pathing's tables over the real records: the dynamic obstacle
	services (units and buildings by handle and by obstacle-index slot),
	the group-movement services (units, their paths and orders) and the
	building services' obstacle entries (the unit services' cluster, detour
	and formation-speed entries are the order adapter's). Buildings are the lowest folder that sees
	units, orders and buildings together. The players' formation mode and
	synchronised selections have no records yet and stay unbound.

===============================================================================
*/

void InstallPathingAdapter();
void UninstallPathingAdapter();

#endif
