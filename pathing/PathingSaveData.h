#ifndef PATHING_PATHINGSAVEDATA_H
#define PATHING_PATHINGSAVEDATA_H

#include <cstdint>
#include <vector>

class Q_ByteReader;

/*
===============================================================================

	Saved dynamic obstacles and group moves

	The part of the saved game's pathing section that holds the clusters and
	the group moves, little-endian:

	clusters: member count (at most 1500), per used member record in
	used-list order its handle, kind (0 unit, 1 building), position (3
	floats), grown and exact corners (8 floats each), box half extents and
	centre (3 floats each) and orientation (w, x, y, z); cluster count (at
	most 1500), per used cluster in used-list order its id, member count,
	the members' handles in list order, signature.

	groups: formation count (at most 500), per used formation in pool order
	its id, centroid, group offset, plan start (3 floats each), heading,
	plan heading, member heading (4 floats each), speed, width, depth,
	member count (at most 64) and handles; group count (at most 500), per
	used group in used-list order its id, centre (3 floats), formation count
	(at most 256) and formation ids.

	The readers check the whole part before they take a record: a cluster
	id outside 1 to 1500 or given twice (not on the free list), a cluster
	member without a record or in two clusters, a record in no cluster, an
	empty cluster, a group or formation id outside 1 to 500 or given twice,
	a group naming a formation not saved or already in another group refuse
	the load and leave the managers in their reset state. Exposure flags and
	proxies are not saved; the unit and building loaders set the owners'
	links and proxies afterwards.

===============================================================================
*/

void WriteObstacleClusters( std::vector<uint8_t> &out );
bool ReadObstacleClusters( Q_ByteReader &reader );
void WriteGroupMoves( std::vector<uint8_t> &out );
bool ReadGroupMoves( Q_ByteReader &reader );

#endif
