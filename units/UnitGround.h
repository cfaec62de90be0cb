#ifndef UNITS_UNITGROUND_H
#define UNITS_UNITGROUND_H

#include "base/Q_Vector.h"
#include "pathing/data/PathingTerrain.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

// The ground the movement code reads: the level terrain, else the pathing terrain (tests and tools), else flat
// ground of no extent.
inline float UnitGroundHeight( float x, float y ) {
	if ( g_LevelTerrain != nullptr ) {
		return g_LevelTerrain->GetHeightAt( x, y );
	}
	return g_PathingTerrain != nullptr ? g_PathingTerrain->GetHeightAt( x, y ) : 0.0f;
}

inline void UnitGroundNormal( float x, float y, Q_Vector &out ) {
	if ( g_LevelTerrain != nullptr ) {
		g_LevelTerrain->GetNormalAt( x, y, out );
		return;
	}
	out.Set( 0.0f, 0.0f, 1.0f );
}

inline float UnitMapWidth() {
	if ( g_LevelTerrain != nullptr ) {
		return g_LevelTerrain->GetWorldWidth();
	}
	return g_PathingTerrain != nullptr ? g_PathingTerrain->worldWidth : 0.0f;
}

inline float UnitMapHeight() {
	if ( g_LevelTerrain != nullptr ) {
		return g_LevelTerrain->GetWorldHeight();
	}
	return g_PathingTerrain != nullptr ? g_PathingTerrain->worldHeight : 0.0f;
}

#endif
