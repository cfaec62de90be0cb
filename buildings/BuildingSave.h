#ifndef BUILDINGS_BUILDINGSAVE_H
#define BUILDINGS_BUILDINGSAVE_H

#include <cstdint>
#include <vector>

class Q_File;

/*
===============================================================================

	The buildings section of a saved game

	Five blocks: the building weapons, the catapults, the placement previews,
	the buildings with their production queues, the visual buildings. The
	reader empties every pool first (the building manager's reset also
	frees the weapons), then reads the blocks in order; a weapon, catapult,
	preview, building or visual building that names a slot that is not free
	fails the section. Previews and visual buildings are the local player's
	presentation: the simulation never reads them.

	What the records leave out of the simulation comes back from the
	continuation entry: the free-list orders of the building, weapon and
	catapult pools, the per-player list and per-type chain orders, the amounts
	paid for every queued item, the queue's clock and blocked flag, each
	weapon's aim and fire animation, the unit allowances; then the free-list
	orders of the preview and visual-building pools.

	FinishBuildingsLoad runs once every section is read: a building the file
	gave no image gets one, and the weapons that aim put their bone callback
	on the image's model again, as at creation.

===============================================================================
*/

bool				  SaveBuildingsSection( Q_File &file );
bool				  LoadBuildingsSection( Q_File &file );
bool				  SaveBuildingsContinuation( Q_File &file );
bool				  LoadBuildingsContinuation( Q_File &file );
void				  FinishBuildingsLoad();
// The decals the records of the buildings' images have no field for (the power circles), which a load makes
// again (sorted handle words).
std::vector<uint32_t> CollectBuildingImageDecals();

#endif
