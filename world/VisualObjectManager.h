#ifndef WORLD_VISUALOBJECTMANAGER_H
#define WORLD_VISUALOBJECTMANAGER_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_BitArray.h"
#include "base/Q_List.h"
#include "render/device/Q_Material.h"

class Object;
class ObjectHandlePool;
class Q_File;
class Q_Ray;
class VisualObject;

/*
===============================================================================

	VisualObjectManager

	The pool of 2500 visual objects (handle kind 5), handed to map objects as
	their companions. Every frame it updates the companions the cullers found
	visible (and the unculled ones in view), files each into a render list by
	how it must be drawn and draws the lists in a fixed order, the transparent
	ones far to near. Two bit arrays tell map objects which companions were
	drawn in the last frame. Presentation only: the simulation never reads
	the pool, its lists or its bits.

===============================================================================
*/

class VisualObjectManager {
public:
	static constexpr uint32_t POOL_SIZE = 2500;
	static constexpr uint32_t CULLER_SLOT = 6;

	VisualObjectManager();
	~VisualObjectManager();
	VisualObjectManager( const VisualObjectManager & ) = delete;
	VisualObjectManager &operator=( const VisualObjectManager & ) = delete;

	// Allocates the pool, every slot free in slot order; true when set up.
	bool Init();
	// Frees the pool, materials, lists and bits; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Every companion back to the pool in slot order, bits and render lists cleared, materials destroyed.
	void Reset();

	// A companion for the object; null when none is free.
	VisualObject *CreateForObject( Object *object );
	// Returns the companion to the end of the free list.
	void		  Release( VisualObject *companion );
	// The free companion of the handle's slot moved to the used list; null for another kind, a slot
	// outside the pool or one in use.
	VisualObject *ClaimByHandle( ObjectHandle handle );
	VisualObject *GetSlot( uint32_t slot ) const;
	// Every used companion shown (game start).
	void		  ShowAll();

	void BeginFrame();
	void MarkDrawn( const VisualObject *companion );
	bool IsDrawnNow( const VisualObject *companion ) const;
	bool WasDrawn( const VisualObject *companion ) const;

	void		  UpdateVisible( uint32_t gameTime );
	void		  FileForDrawing();
	void		  DrawOpaqueFog();
	void		  DrawOpaque();
	void		  DrawTransparent();
	void		  DrawTransparentFog();
	void		  DrawTransparentSeparate();
	// Draws one group by number: 1 opaque fog, 2 opaque, 3 transparent, 4 transparent fog, 5 separate.
	void		  DrawList( int32_t list );
	void		  DrawHighlights();
	// The first shown companion of the main culler's visible list that the ray hits; null when none.
	VisualObject *PickVisible( const Q_Ray &ray ) const;

	void	SetSideDecalSwitch( bool on );
	void	SetSideDecalExcludedType( int32_t type ) { sideDecalExcludedType = type; }
	bool	GetSideDecalSwitch() const { return sideDecalSwitch != 0; }
	int32_t GetSideDecalExcludedType() const { return sideDecalExcludedType; }

	void ResetModelDetail( int32_t detail );
	void CreateDecalMaterial();
	void CreateFlashMaterial();
	void OnDeviceReset();

	// The visual-object block: used companions by handle, the two bit arrays, the placement fields.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free list in order (continuation); false for a list that is not the free slots.
	bool SaveFreeOrder( Q_File &file ) const;
	bool LoadFreeOrder( Q_File &file );

	uint32_t			  GetUsedCount() const { return used.GetCount(); }
	uint32_t			  GetFreeCount() const { return freeList.GetCount(); }
	Q_List<VisualObject> &GetFreeList() { return freeList; }
	Q_List<VisualObject> &GetUnculledList() { return unculled; }
	Q_List<VisualObject> &GetTransparentList() { return transparent; }
	Q_List<VisualObject> &GetFlashList() { return flash; }
	HQMATERIAL			  GetDecalMaterial() const { return decalMaterial; }
	HQMATERIAL			  GetFlashMaterial() const { return flashMaterial; }

private:
	template <typename Visit>
	void ForEachVisible( Visit visit );
	void File( VisualObject *companion );
	void DrawSorted( Q_List<VisualObject> &list );
	void DestroyMaterials();

	bool				 initialised;
	VisualObject		*pool;
	ObjectHandlePool	*handlePool;
	Q_List<VisualObject> used;
	Q_List<VisualObject> freeList;
	Q_List<VisualObject> flash;
	Q_List<VisualObject> transparent;
	Q_List<VisualObject> opaqueSeparate;
	Q_List<VisualObject> transparentSeparate;
	Q_List<VisualObject> unculled;
	Q_List<VisualObject> opaqueFog;
	Q_List<VisualObject> transparentFog;
	Q_BitArray			 drawnNow;
	Q_BitArray			 drawnBefore;
	HQMATERIAL			 decalMaterial;
	HQMATERIAL			 flashMaterial;
	uint32_t			 sideDecalSwitch;
	int32_t				 sideDecalExcludedType;
};

extern VisualObjectManager g_VisualObjectManager;

// Fills the map objects' companion hook and the culler's mark for kind 5; SetDownVisualObjects empties them.
void SetUpVisualObjectHooks();
void SetDownVisualObjectHooks();

#endif
