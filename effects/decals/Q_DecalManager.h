#ifndef EFFECTS_DECALS_Q_DECALMANAGER_H
#define EFFECTS_DECALS_Q_DECALMANAGER_H

#include <cstdint>

#include "base/Q_List.h"
#include "effects/decals/Q_Decal.h"
#include "render/device/Q_DecalBatch.h"

// Engine-wide hooks: the water test and depth of a world point (set by every manager's Init), and the
// extra geometry laid under a decal (true when it wrote any).
typedef bool ( *Q_DecalWaterTestFunc )( float x, float y );
typedef float ( *Q_DecalWaterDepthFunc )( float x, float y );
typedef bool ( *Q_DecalProjectionFunc )( Q_Decal *decal, Q_DecalBatch *batch );

extern Q_DecalWaterTestFunc	 g_DecalWaterTest;
extern Q_DecalWaterDepthFunc g_DecalWaterDepth;
extern Q_DecalProjectionFunc g_DecalProjectionCallback;

typedef Q_List<Q_Decal>::Node *Q_DecalHandle;

/*
===============================================================================

	Q_DecalManager

	A set of decals: the free ones, the live ones in creation order (a
	decal's handle is its node in that list), their update each frame and
	their drawing into one shared decal batch. A manager that owns its
	storage makes plain decals; a derived manager registers its own. Without
	a device (or with the no-device flag) the batch has no buffer and the
	manager only updates.

===============================================================================
*/

class Q_DecalManager {
public:
	static constexpr int32_t MAX_BATCHES = 64;

	Q_DecalManager();
	virtual ~Q_DecalManager();
	Q_DecalManager( const Q_DecalManager & ) = delete;
	Q_DecalManager &operator=( const Q_DecalManager & ) = delete;

	void		  Init( uint32_t count, uint32_t formatCode, uint32_t capacity, Q_DecalWaterTestFunc waterTest,
						Q_DecalWaterDepthFunc waterDepth, bool noDevice, bool ownsStorage );
	// Appends a decal of the caller's to the free list; nothing when the manager owns its storage.
	void		  RegisterDecal( Q_Decal *decal );
	// The first free decal, reset, started at a time and appended to the live list; null when none is free.
	Q_DecalHandle CreateDecal( uint32_t startTime );
	// Resets a live decal and gives it back to the free list.
	void		  ReleaseDecal( Q_DecalHandle handle );
	Q_Decal		 *GetDecal( Q_DecalHandle handle ) const;
	// Every live decal's update; a finished decal is reset and freed.
	void		  Update( uint32_t now );
	// Every live decal reset and freed.
	void		  ReleaseAll();
	// Every live decal marked for this frame, shown, of the level and in view, drawn; then the batch flushed.
	void		  Render();
	void		  Kill();
	void		  FreeStorage();

	bool			 IsInitialised() const { return initialised != 0; }
	uint32_t		 GetCount() const { return count; }
	uint32_t		 GetUsedCount() const { return usedList.GetCount(); }
	uint32_t		 GetFreeCount() const { return freeList.GetCount(); }
	Q_List<Q_Decal> &GetUsedList() { return usedList; }
	Q_List<Q_Decal> &GetFreeList() { return freeList; }
	Q_DecalBatch	*GetBatch() const { return batch; }
	void			 SetMinimumLevel( int32_t level ) { minimumLevel = level; }
	int32_t			 GetMinimumLevel() const { return minimumLevel; }
	void			 SetDrawOnce( bool on ) { drawOnce = on ? 1 : 0; }
	bool			 IsDrawOnce() const { return drawOnce != 0; }

protected:
	Q_List<Q_Decal> usedList;
	Q_List<Q_Decal> freeList;
	Q_DecalBatch   *batch;
	Q_Decal		   *ownedDecals;
	uint32_t		count;
	uint8_t			ownsStorage;
	uint8_t			noDevice;
	int32_t			minimumLevel;
	uint8_t			detailSwitch;
	uint8_t			initialised;
	uint8_t			drawOnce;

private:
	void SetDefaults();
};

#endif
