#ifndef BUILDINGS_VISUALBUILDINGMANAGER_H
#define BUILDINGS_VISUALBUILDINGMANAGER_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_List.h"

/*
===============================================================================

	VisualBuildingManager

	The pool of 500 building images (handle kind 4). Hands one to each
	building, updates the images the culler found in view each frame, files
	them into the opaque, flash and translucent passes and draws them, the
	opaque ones nearest first. Answers the mouse ray, hides the remembered
	buildings for scripts and draws the selection markers and status bars.
	Presentation only: nothing here joins the state hash.

===============================================================================
*/

class Building;
class ObjectHandlePool;
class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class Q_Material;
class Q_Quaternion;
class Q_Ray;
class Q_Vector;
class VisualBuilding;

// The materials of the image decals and the flash pass, and the marker and gather-flag models; filled by
// the drawing layers, every entry may be null.
struct VisualBuildingResources {
	Q_Material *( *createDecalMaterial )();
	// a copy of a shared material of the materials archive
	Q_Material *( *copySharedMaterial )( int32_t index );
	void ( *destroyMaterial )( Q_Material *material );
	// loads the gather flags (334 side 1, 333 side 2) and the eight marker models; false when one failed
	bool ( *loadGatherFlags )( uint32_t gameTime );
	bool ( *loadSelectionMarkers )( uint32_t gameTime );
	void ( *releaseModels )();
	// the loaded gather-flag model of side 1 or 2, null for other sides or before loading
	void *( *getGatherFlag )( int32_t side );
};

extern VisualBuildingResources g_VisualBuildingResources;

class VisualBuildingManager {
public:
	static constexpr uint32_t POOL_SIZE = 500;
	static constexpr uint32_t CULLER_SLOT = 5;
	static constexpr int32_t  SHARED_BUILD_RADIUS_MATERIAL = 6;
	static constexpr int32_t  SHARED_FLASH_MATERIAL = 11;

	VisualBuildingManager();
	~VisualBuildingManager();
	VisualBuildingManager( const VisualBuildingManager & ) = delete;
	VisualBuildingManager &operator=( const VisualBuildingManager & ) = delete;

	// Allocates the pool, every slot free in slot order; true when set up.
	bool Init();
	// Frees the pool, lists and materials; safe when not set up.
	void Kill();
	bool IsInitialised() const { return pool != nullptr; }
	// New game: every image back to the pool in slot order, bits and lists cleared.
	void Reset();
	// A saved game's images come next: as Reset, but the materials and the gather and marker models the game's
	// set-up made stay.
	void PrepareForLoad();
	void CreateDecalMaterial();
	// The build-radius circles' copy of shared material 6.
	void CreateBuildRadiusMaterial();
	void CreateFlashMaterial();
	void InitGatherModels( uint32_t gameTime );
	void InitSelectionMarkers( uint32_t gameTime );

	// The image of a building; null when the pool is full or not set up.
	VisualBuilding *CreateForBuilding( Building *building );
	// Frees an image; nothing for null.
	void			Release( VisualBuilding *image );
	// Moves an image with its building; nothing for null.
	void			SetTransform( VisualBuilding *image, const Q_Vector &position, const Q_Quaternion &orientation );
	// The image takes its building's new type and owner; nothing for null.
	void			Morph( VisualBuilding *image, int32_t type, int32_t owner );
	// Whether a removed building leaves its image as a remembered one: the local player does not see it.
	bool			StaysRemembered( const VisualBuilding *image ) const;
	// Cuts the image's building link; a seen image is filed in the remembered index under its slot.
	void			DetachBuilding( VisualBuilding *image );
	VisualBuilding *GetBySlot( uint32_t slot ) const;
	// Moves a free slot to the used list (saved games); null for a slot outside the pool or in use.
	VisualBuilding *ClaimSlot( uint32_t slot );
	VisualBuilding *GetFirst( Q_List<VisualBuilding>::Node **it ) { return used.GetFirst( it ); }
	uint32_t		GetUsedCount() const { return used.GetCount(); }
	uint32_t		GetFreeCount() const { return freeList.GetCount(); }

	// Frame passes.
	void ClearInView();
	void MarkInView( const VisualBuilding *image );
	bool IsInView( const VisualBuilding *image ) const;
	void Update( uint32_t frameTime );
	void DrawOpaque();
	void DrawSelectionMarkers();
	void DrawGatherFlags( uint32_t frameTime );
	void DrawFlashing();
	void DrawTranslucent();
	void DrawStatusBars();
	// Draws a pass by number: 1 opaque, 2 markers, 3 gather flags, 4 flashing, 5 translucent, 6 status bars.
	void DrawPass( int32_t pass );

	// The first seen image in view that the ray hits; null when none.
	VisualBuilding *PickByRay( const Q_Ray &ray ) const;
	void			HideFogBuildings();
	// Every image's model at a new detail level at the frame time.
	void			SetModelDetail( uint32_t level );
	void			SetBuildRadiusShown( bool on );

	// The visual buildings block of a saved game: each image in use by handle with its record, the translucent
	// and flash lists, the build-radius switch. LoadState runs after the buildings, on a manager PrepareForLoad
	// emptied (set up on the first record); a handle that is not a free slot's fails, list entries that name
	// no live image are skipped.
	bool	 SaveState( Q_File &file ) const;
	bool	 LoadState( Q_File &file );
	// The free list's slots in order; ReadContinuation takes an order of exactly the free slots.
	void	 WriteContinuation( Q_ByteWriter &out ) const;
	bool	 ReadContinuation( Q_ByteReader &in );
	bool	 IsBuildRadiusShown() const { return showBuildRadius; }
	uint32_t GetFrameTime() const { return frameTime; }
	void	 SetFrameTime( uint32_t t ) { frameTime = t; }

	Q_Material			  *GetDecalMaterial() const { return decalMaterial; }
	Q_Material			  *GetBuildRadiusMaterial() const { return buildRadiusMaterial; }
	Q_Material			  *GetFlashMaterial() const { return flashMaterial; }
	// The frame's opaque pass, nearest first after DrawOpaque.
	VisualBuilding *const *GetOpaqueDraw() const { return opaqueDraw; }
	uint32_t			   GetOpaqueCount() const { return opaqueCount; }

	// The in-place Shell sort of the opaque pass by squared distance, nearest first; equal keys swap too.
	static void ShellSort( VisualBuilding **items, float *keys, uint32_t n );

private:
	void DrawMarkerPair( Building *building, int32_t index );

	Q_Material			  *decalMaterial;
	Q_Material			  *buildRadiusMaterial;
	Q_Material			  *flashMaterial;
	VisualBuilding		  *pool;
	ObjectHandlePool	  *handlePool;
	Q_List<VisualBuilding> used;
	Q_List<VisualBuilding> freeList;
	Q_List<VisualBuilding> flashList;
	Q_List<VisualBuilding> translucentList;
	VisualBuilding		  *opaqueDraw[POOL_SIZE];
	float				   opaqueKeys[POOL_SIZE];
	uint32_t			   opaqueCount;
	Q_BitArray			   inView;
	bool				   showBuildRadius;
	uint32_t			   frameTime;
};

extern VisualBuildingManager g_VisualBuildingManager;

#endif
