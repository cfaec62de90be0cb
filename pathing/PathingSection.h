#ifndef PATHING_PATHINGSECTION_H
#define PATHING_PATHINGSECTION_H

class Q_File;

/*
===============================================================================

	The pathing section of a saved game

	Four parts: the paths in use by their slots with their waypoints, the
	group moves (formations as group paths, then the groups), the dynamic
	obstacles with their clusters, and the roadblocks' closed states. The
	group and obstacle parts are read into the landed save form and go
	through its readers, which refuse bad ids and membership. Path owners
	are linked again by the unit loader. The continuation entry holds the
	free lists' orders and the formation data of formation waypoints.

===============================================================================
*/

bool WritePathingSection( Q_File &file );
bool ReadPathingSection( Q_File &file );
bool WritePathingContinuation( Q_File &file );
bool ReadPathingContinuation( Q_File &file );

#endif
