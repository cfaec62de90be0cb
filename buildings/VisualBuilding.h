#ifndef BUILDINGS_VISUALBUILDING_H
#define BUILDINGS_VISUALBUILDING_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "world/BaseObject.h"

class Building;
class Q_File;
class Q_Material;
class Q_Ray;
class VisualModel;

/*
===============================================================================

	VisualBuilding

	What the local player sees of a building (handle kind 4): the drawn model
	copying the building's animation and transform, up to three decals, the
	fade-in at the first reveal, the fade-out of a destroyed building and
	script flashes. Under the fog it is what the player remembers: frozen as
	last seen, and kept as a remembered building after its building is gone
	until the place is seen again. Presentation only: the simulation never
	reads an image.

===============================================================================
*/

// What the images and ghosts need of decals, fog, camera, selection and overlays; every entry may be null
// and then gives the stated default.
// clang-format off
struct BuildingDrawServices {
	// the local player's sight at a point; null: the fog of war when set up, else visible
	bool		( *isPointVisible )( float x, float y );
	float		( *getShadeAt )( float x, float y );					// null: 1
	bool		( *getCameraEye )( Q_Vector &eye );						// null: the origin
	// database rows; null: none (-1) or false
	int32_t		( *getGroundDecalType )( int32_t buildingType );
	bool		( *isAlwaysTranslucent )( int32_t buildingType );
	// the side's build-radius, power-circle and power-circle look decal types (-1 none)
	bool		( *getSideDecalTypes )( int32_t side, int32_t out[3] );
	// decals: made with the decal look of the given material (0 decal, 1 build radius), 0 none
	uint32_t	( *createDecal )( int32_t decalType, uint32_t frameTime, int32_t material, int32_t lookType );
	bool		( *resolveDecal )( uint32_t decal );					// null: resolves
	void		( *releaseDecal )( uint32_t decal );
	void		( *showDecal )( uint32_t decal, bool shown );
	void		( *setDecalAlpha )( uint32_t decal, float alpha );
	void		( *setDecalColor )( uint32_t decal, const Q_Color &colour );
	void		( *resizeDecal )( uint32_t decal, float sizeX, float sizeY );
	void		( *placeDecal )( uint32_t decal, const Q_Vector &position, float rotation );
	void		( *setDecalScaleModifier )( uint32_t decal, const Q_Vector &modifier );
	// selection and overlays
	Building   *( *getSelectedBuilding )();
	Building   *( *getHoveredBuilding )();
	bool		( *isBuildingVisible )( const Building *building );	// null: true
	// draws marker model A or B of a marker index at a point
	void		( *drawMarker )( int32_t index, bool modelB, const Q_Vector &position, const Q_Quaternion &q,
								 const Q_Color &tint, uint32_t frameTime );
	void		( *addStatusBar )( const Q_OrientedBox &box, float health, float alpha, bool withProgress,
								   float progress, bool technique );
	void		( *drawGatherFlags )( Building *building, uint32_t frameTime );
};
// clang-format on

extern BuildingDrawServices g_BuildingDrawServices;

class VisualBuilding : public BaseObject {
public:
	static constexpr uint32_t FADE_IN_MS = 1200;

	VisualBuilding();
	~VisualBuilding() override;
	VisualBuilding( const VisualBuilding & ) = delete;
	VisualBuilding &operator=( const VisualBuilding & ) = delete;

	// BaseObject slots.
	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector &v ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	// The free-slot defaults; the handle is kept.
	void Clear();
	// Makes the image of a building (null: an image of nothing).
	void Init( Building *b, uint32_t frameTime );
	// Everything released; the links to and from the building cut.
	void Release();
	void InitModel();
	void SetPosition( const Q_Vector &p );
	void SetOrientation( const Q_Quaternion &q );
	void Morph( int32_t newType, int32_t newOwner, uint32_t frameTime );
	void StartFlash( uint32_t periodMs, const Q_Color &colour, uint32_t count, float intensity, uint32_t gameTime );
	void AdvanceFlash( uint32_t now );
	void SetPowerCircleShown( bool shown );
	void SetBuildRadiusDecalShown( bool shown );
	void RefreshPowerCircle();
	// One frame in view; false when the image released itself.
	bool Update( uint32_t frameTime );
	bool NeedsTranslucentPass() const;
	void Draw( bool translucent, const Q_Material *materialOverride );
	bool HitTestRay( const Q_Ray &ray ) const;
	// The footprint box (its model's first kind-6 point) turned and moved to the image; false without one.
	bool GetFootprintWorldBox( Q_OrientedBox &out ) const;
	// The local player's view of the image: its own, or the fog at its place.
	bool IsVisibleToLocalPlayer() const;
	// Drops both decals that HideFogBuildings releases.
	void DropFogDecals();
	void DetachBuilding() { building = nullptr; }

	// The saved record (buildings section). LoadState reads into a slot the manager took, whose handle is the
	// saved one, after the buildings: a live building it names without an image of its own takes it as its
	// image. FinishLoad files it in the culler and, remembered, in the remembered buildings' index.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void PrepareForLoad();
	void FinishLoad();

	int32_t		   GetBuildingType() const { return buildingType; }
	int32_t		   GetSeenState() const { return seenState; }
	int32_t		   GetOwner() const { return owner; }
	Building	  *GetBuilding() const { return building; }
	VisualModel	  *GetModel() const { return model; }
	uint32_t	   GetGroundDecal() const { return groundDecal; }
	uint32_t	   GetBuildRadiusDecal() const { return buildRadiusDecal; }
	uint32_t	   GetPowerCircleDecal() const { return powerCircleDecal; }
	bool		   IsSeen() const { return seen; }
	void		   SetSeen( bool on ) { seen = on; }
	bool		   AreDecalsDropped() const { return decalsDropped; }
	bool		   IsFadingIn() const { return fadingIn; }
	bool		   FadesInOnReveal() const { return fadeInOnReveal; }
	float		   GetFade() const { return fade; }
	uint32_t	   GetFlashCount() const { return flashCount; }
	float		   GetFlashLevel() const { return flashLevel; }
	float		   GetFlashMinimum() const { return flashMinimum; }
	int32_t		   GetModelAnimation() const { return modelAnimation; }
	bool		   IsModelPaused() const { return modelPaused; }
	// What the last Draw handed to the model.
	float		   GetDrawnAlpha() const { return drawnAlpha; }
	float		   GetDrawnLight() const { return drawnLight; }
	const Q_Color &GetDrawnDiffuse() const { return drawnDiffuse; }

private:
	void  CreateGroundDecal( uint32_t frameTime );
	void  CreateBuildRadiusDecal( uint32_t frameTime );
	void  CreatePowerCircleDecal( uint32_t frameTime );
	void  PlaceDecals() const;
	void  ResolveDecals();
	void  ReleaseModel();
	void  CopyFootprint();
	void  CopyAnimation( uint32_t frameTime );
	void  SetModelTransform( uint32_t frameTime );
	void  AddToCuller();
	void  RemoveFromCuller();
	float GetDecalRotation() const;

	int32_t		  buildingType;
	int32_t		  seenState;
	int32_t		  owner;
	int32_t		  modelResource;
	bool		  hasFootprint;
	Q_OrientedBox footprint; // building frame, scaled
	Building	 *building;
	VisualModel	 *model;
	uint32_t	  groundDecal;
	uint32_t	  buildRadiusDecal;
	uint32_t	  powerCircleDecal;
	bool		  seen;
	bool		  decalsDropped;
	uint32_t	  fadeInStart;
	bool		  fadingIn;
	bool		  fadeInOnReveal;
	float		  fade;
	uint32_t	  flashCount;
	Q_Color		  flashColor;
	uint32_t	  flashPeriod;
	uint32_t	  flashStart;
	float		  flashLevel;
	float		  flashMinimum;
	int32_t		  modelAnimation;
	float		  modelProgress;
	bool		  modelPaused;
	float		  drawnAlpha;
	float		  drawnLight;
	Q_Color		  drawnDiffuse;
};

#endif
