#ifndef BUILDINGS_VISUALBUILDINGMANAGER_H
#define BUILDINGS_VISUALBUILDINGMANAGER_H

/*
===============================================================================

	VisualBuildingManager

	The set-up state of the visual buildings. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class Building;
class VisualBuilding;
class Q_Quaternion;
class Q_Vector;

class VisualBuildingManager {
public:
	VisualBuildingManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The image of a building; null (none) until the images land, or when the pool is full.
	VisualBuilding *CreateForBuilding( Building *building );
	// Frees an image; nothing for null.
	void			Release( VisualBuilding *image );
	// Moves an image with its building; nothing for null.
	void			SetTransform( VisualBuilding *image, const Q_Vector &position, const Q_Quaternion &orientation );
	// Whether a removed building leaves its image as a remembered one; false for null.
	bool			StaysRemembered( const VisualBuilding *image ) const;
	// Clears the image's building link; nothing for null.
	void			DetachBuilding( VisualBuilding *image );

private:
	bool initialised;
};

extern VisualBuildingManager g_VisualBuildingManager;

#endif
