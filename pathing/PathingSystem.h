#ifndef PATHING_PATHINGSYSTEM_H
#define PATHING_PATHINGSYSTEM_H

#include "app/SimulationStep.h"
#include "app/StateHash.h"

/*
===============================================================================

	PathingSystem

	Start-up, per-game set-up and reset of pathing as the shell runs them,
	and pathing's contribution to the state hash: node closed flags and link
	chains, roadblocks, metaregion links and reach rows, used paths, the
	path manager's and graph searcher's request copies, static obstacles and
	areas, dynamic obstacle clusters, then groups and formations, in that
	order.

===============================================================================
*/

// Start-up: the navigation graphs, the tile grids and the path manager (constructor only).
bool CreatePathManagerAndGraphs();
// Shutdown: deletes what CreatePathManagerAndGraphs made.
void DeletePathManagerAndGraphs();
// Per game, on the loader thread: graphs of enabled categories, tile grids, metaregion tables, roadblocks,
// path manager; reports pool shortfalls.
void GameInit_Pathing();
// Game end: graphs and grids freed, path manager freed, paths and links reset.
void GameReset_Pathing();

// Group movement's slot of the simulation step.
class GroupMoveStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t value ) override;
};

extern GroupMoveStep g_GroupMoveStep;

class PathingStateHash : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override;
};

extern PathingStateHash g_PathingStateHash;

#endif
