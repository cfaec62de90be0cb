#ifndef BUILDINGS_GHOSTBUILDINGMANAGER_H
#define BUILDINGS_GHOSTBUILDINGMANAGER_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_List.h"

class GhostBuilding;
class Object;
class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class ObjectHandlePool;
class Q_Material;
class Q_Quaternion;
class Q_Ray;
class Q_Vector;

/*
===============================================================================

	GhostBuildingManager

	The pool of 500 ghost buildings (handle kind 7): planned buildings and
	site hints of the local mouse. Their lifetimes advance in the simulation
	step (they write only ghosts); each frame the ghosts in view are drawn
	nearest the camera first, then the flashing ones again with the flash
	overlay.

===============================================================================
*/

// The flash overlay material: a clone of a shared material whose first stage selects the texture factor
// as alpha; filled by the drawing layers, null entries give none.
struct GhostBuildingResources {
	Q_Material *( *createFlashMaterial )( int32_t sharedIndex, int32_t alphaOperation, int32_t alphaArgument1 );
	void ( *destroyMaterial )( Q_Material *material );
};

extern GhostBuildingResources g_GhostBuildingResources;

class GhostBuildingManager {
public:
	static constexpr uint32_t POOL_SIZE = 500;
	static constexpr uint32_t CULLER_SLOT = 8;
	static constexpr int32_t  SHARED_FLASH_MATERIAL = 11;
	static constexpr int32_t  FLASH_ALPHA_OPERATION = 2; // select the first argument
	static constexpr int32_t  FLASH_ALPHA_ARGUMENT = 3;	 // the texture factor

	GhostBuildingManager();
	~GhostBuildingManager();
	GhostBuildingManager( const GhostBuildingManager & ) = delete;
	GhostBuildingManager &operator=( const GhostBuildingManager & ) = delete;

	bool Init();
	void Kill();
	bool IsInitialised() const { return initialised; }
	void Reset();

	// A ghost from the head of the free list; null when the pool is full or not set up.
	GhostBuilding *Create( int32_t type, int32_t owner, const Q_Vector &position, const Q_Quaternion &orientation,
						   uint32_t hint );
	void		   Release( GhostBuilding *ghost );
	GhostBuilding *GetGhostAt( uint32_t slot ) const;
	GhostBuilding *TakeSlot( uint32_t slot );
	uint32_t	   GetUsedCount() const { return used.GetCount(); }

	// Simulation step: lifetimes; expired ghosts released.
	void Update( uint32_t now );

	void						 ClearInViewMarks();
	void						 MarkInView( const GhostBuilding *ghost );
	bool						 IsMarkedInView( const GhostBuilding *ghost ) const;
	void						 UpdateVisuals( uint32_t frameTime );
	void						 BuildDrawLists();
	void						 DrawGhosts( uint32_t frameTime );
	void						 DrawFlashOverlay( uint32_t frameTime );
	// The frame's draw list, nearest first after BuildDrawLists.
	const Q_List<GhostBuilding> &GetDrawList() const { return drawList; }
	const Q_List<GhostBuilding> &GetFlashList() const { return flashList; }

	GhostBuilding *PickByRay( const Q_Ray &ray ) const;
	GhostBuilding *FindSiteHintAt( const Object *object ) const;
	void		   ReleaseSiteHints();
	void		   ReleaseSiteHintsAt( const Object *object );
	void		   BeginFadeAt( int32_t type, int32_t owner, const Q_Vector &position );
	Q_Material	  *GetFlashMaterial() const { return flashMaterial; }
	// The flash overlay's clone of shared material 11 (alpha from the texture factor); made again at game start.
	void		   CreateFlashMaterial();

	// The previews block of a saved game: each ghost in use by handle with its record, then the draw and flash
	// lists. LoadState expects a reset manager (set up on the first record); a handle that is not a free
	// slot's fails, list entries that name no live ghost are skipped.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free list's slots in order; ReadContinuation takes an order of exactly the free slots.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

private:
	bool				  initialised;
	GhostBuilding		 *ghosts;
	ObjectHandlePool	 *handlePool;
	Q_List<GhostBuilding> used;
	Q_List<GhostBuilding> freeList;
	Q_List<GhostBuilding> drawList;
	Q_List<GhostBuilding> flashList;
	Q_BitArray			  inView;
	Q_Material			 *flashMaterial;
};

extern GhostBuildingManager g_GhostBuildingManager;

#endif
