#ifndef BUILDINGS_CATAPULTSERVICES_H
#define BUILDINGS_CATAPULTSERVICES_H

#include <cstdint>

#include "base/Q_Vector.h"

/*
===============================================================================

	Services of the catapults

	The growing areas of the blasts, decals, sounds, the cameras and the
	script events reach the catapults through this table, which the game
	fills at start-up and tests fill with a recording shell. Every entry may
	be null: nothing happens, a query answers false or none.

	Only the growing areas and the script event change the simulation. Decal
	and sound handles are presentation: whether one was had never steers a
	controller, and the random draws of the decals happen either way.

===============================================================================
*/

// One growing area of a blast: its outer radius grows from 0 to radius within growthMs, touching only the
// shooter's enemies, never map objects, each target once.
struct CatapultArea {
	enum Kind : int32_t {
		DAMAGE_UNITS = 0,	  // amount to each unit reached, the area's damage flag set
		KNOCK_BACK_UNITS = 1, // throws each unit reached with angle (degrees) and speed
		DAMAGE_BUILDINGS = 2  // amount to each building reached
	};

	int32_t	 kind = DAMAGE_UNITS;
	Q_Vector position;
	int32_t	 shooter = -1;
	float	 radius = 0.0f;
	uint32_t growthMs = 0;
	float	 amount = 0.0f; // damage areas
	float	 angle = 0.0f;	// knock-back areas
	float	 speed = 0.0f;
	bool	 fading = false; // the effect weakens with the elapsed part of the growth
};

// The look of a decal the catapults make or change.
struct CatapultDecalLook {
	float	 alpha = 0.0f;
	float	 alphaVariance = 0.0f;
	float	 startSizeX = 0.0f, startSizeY = 0.0f;
	float	 endSizeX = 0.0f, endSizeY = 0.0f;
	int32_t	 fadeOutStart = -1; // ms after creation; -1 never
	int32_t	 fadeOutLength = 0;
	Q_Vector position;
	float	 rotation = 0.0f;
	uint32_t colour = 0xFFFFFFFFu; // argb
	bool	 extraDrawFlag = false;
};

// clang-format off
struct CatapultServices {
	// growing areas (simulation)
	void		( *createArea )( const CatapultArea &area );

	// decals (presentation): handles are 0 for none
	uint32_t	( *createDecal )( int32_t type, uint32_t time );
	// false when the handle no longer resolves
	bool		( *setDecalLook )( uint32_t decal, const CatapultDecalLook &look );
	void		( *showDecal )( uint32_t decal, bool visible );
	void		( *releaseDecal )( uint32_t decal );

	// sounds (presentation): 3D at a point, minimum distance 20, maximum 40, the definition's volume; 0 none
	uint32_t	( *playSound3D )( int32_t sound, const Q_Vector &position );
	void		( *stopSound )( uint32_t sound, float fade );
	void		( *pauseSound )( uint32_t sound, float fade );
	void		( *resumeSound )( uint32_t sound, float fade );

	// the local view (presentation)
	bool		( *isPointVisibleToLocal )( float x, float y );
	bool		( *projectToScreen )( const Q_Vector &point, float &sx, float &sy );
	void		( *getRenderAreaSize )( float &width, float &height );
	bool		( *isGameCameraActive )();
	bool		( *isScriptCameraActive )();
	bool		( *getCameraTarget )( bool script, Q_Vector &target );
	bool		( *isJitterActive )( bool script );
	void		( *startJitter )( bool script, float duration, int32_t mode, float magnitude );

	// script events (simulation): event for the building's handle with a second word
	void		( *raiseScriptEvent )( int32_t event, uint32_t building, uint32_t word );
};
// clang-format on

extern CatapultServices g_CatapultServices;

#endif
