#ifndef BUILDINGS_GHOSTBUILDING_H
#define BUILDINGS_GHOSTBUILDING_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "world/BaseObject.h"

struct BuildingTypeRecord;
class Q_File;
class Q_Material;
class Q_Ray;
class VisualModel;

/*
===============================================================================

	GhostBuilding

	A translucent building model with its ground decal (handle kind 7) where
	the local mouse planned a building or hints at a free site. A planned
	building stays while a worker of its owner means to build there and fades
	out 10 s after the last claim. Local to the machine that shows it: the
	simulation never reads a ghost.

===============================================================================
*/

// One construct order of a living builder: the order type, its building type and the placement.
struct GhostClaim {
	int32_t orderType;
	int32_t buildingType;
	float	x;
	float	y;
};

// The builders' orders of a player; null walks the unit manager and the orders.
struct GhostBuildingServices {
	void ( *forEachBuilderOrder )( int32_t owner, bool ( *visit )( const GhostClaim &claim, void *context ), void *context );
};

extern GhostBuildingServices g_GhostBuildingServices;

// The construct and warpost orders of the owner's living builders, through the unit manager and the orders.
void WalkBuilderOrders( int32_t owner, bool ( *visit )( const GhostClaim &claim, void *context ), void *context );

class GhostBuilding : public BaseObject {
public:
	static constexpr int32_t  STATE_FREE = -1;
	static constexpr int32_t  STATE_CLAIMED = 0;
	static constexpr int32_t  STATE_UNCLAIMED = 1;
	static constexpr int32_t  STATE_FADING = 2;
	static constexpr int32_t  STATE_EXPIRED = 3;
	static constexpr uint32_t UNCLAIMED_MS = 10000;
	static constexpr uint32_t FADE_MS = 2000;
	static constexpr uint32_t ENDLESS = 0xFFFFFFFFu;
	static constexpr float	  ALPHA = 0.3f;
	static constexpr int32_t  ORDER_CONSTRUCT_BUILDING = 12;
	static constexpr int32_t  ORDER_PLACE_WARPOST = 15;
	static constexpr int32_t  WARPOST_TYPE = 1;

	GhostBuilding();
	~GhostBuilding() override;
	GhostBuilding( const GhostBuilding & ) = delete;
	GhostBuilding &operator=( const GhostBuilding & ) = delete;

	void SetScale( const Q_Vector &v ) override;
	void SetScaleModifier( const Q_Vector &v ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	bool  Init( int32_t type, int32_t owner, const Q_Vector &position, const Q_Quaternion &orientation, uint32_t hint );
	void  InitModel();
	// The free-slot values; the handle is kept.
	void  Reset();
	// Leaves the culler, releases the handle, the model and the decal.
	void  Release();
	// Starts flashing unless a flash runs.
	void  SetFlash( uint32_t periodMs, const Q_Color &colour, uint32_t count );
	void  BeginFade( uint32_t now );
	void  UpdateState( uint32_t now );
	bool  IsClaimed() const;
	// Whether a builder's order claims this ghost.
	bool  Claims( const GhostClaim &claim ) const;
	void  UpdateFlash( uint32_t frameTime );
	void  UpdateVisuals( uint32_t frameTime );
	void  Draw( bool overlay, const Q_Material *material, uint32_t frameTime );
	bool  HitTest( const Q_Ray &ray ) const;
	float GetYaw() const;

	// The saved record (buildings section). LoadState reads into a slot the manager took, whose handle is the
	// saved one; FinishLoad files the ghost in the culler.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void PrepareForLoad();
	void FinishLoad();

	int32_t		   GetType() const { return type; }
	int32_t		   GetOwner() const { return owner; }
	uint32_t	   GetHint() const { return hint; }
	int32_t		   GetState() const { return state; }
	uint32_t	   GetDecal() const { return decal; }
	uint32_t	   GetFlashCount() const { return flashCount; }
	uint32_t	   GetFlashPeriod() const { return flashPeriod; }
	const Q_Color &GetFlashColor() const { return flashColor; }
	float		   GetFlashLevel() const { return flashLevel; }
	uint32_t	   GetFadeStart() const { return fadeStart; }
	uint32_t	   GetUnclaimedSince() const { return unclaimedSince; }
	VisualModel	  *GetModel() const { return model; }
	// The alpha the last Draw gave the model.
	float		   GetDrawnAlpha() const { return drawnAlpha; }

private:
	void ReleaseModel();
	void CreateDecal();

	int32_t					  type;
	const BuildingTypeRecord *typeRecord;
	int32_t					  owner;
	uint32_t				  hint;
	int32_t					  state;
	VisualModel				 *model;
	uint32_t				  decal;
	uint32_t				  flashCount;
	Q_Color					  flashColor;
	uint32_t				  flashPeriod;
	uint32_t				  flashStart;
	float					  flashLevel;
	uint32_t				  fadeStart;
	uint32_t				  unclaimedSince;
	float					  drawnAlpha;
};

#endif
