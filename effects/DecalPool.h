#ifndef EFFECTS_DECALPOOL_H
#define EFFECTS_DECALPOOL_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "effects/decals/Q_DecalManager.h"
#include "world/BaseObject.h"

class Q_File;
class Q_Matrix;
class Q_VertexFormat;
struct DecalTypeRecord;

/*
===============================================================================

	Decal

	A game decal: an engine decal that is also a world object of kind 6, so
	the render culler files it (its culling box is the unscaled size and the
	half height; neither scale nor rotation counts) and marks it for the
	frame, and saved records refer to it by its object handle. Its look and
	life come from a row of the decal table.

===============================================================================
*/

class Decal : public Q_Decal, public BaseObject {
public:
	static constexpr int32_t NO_TYPE = -1;

	Decal();
	~Decal() override;

	using BaseObject::GetPosition;
	using Q_Decal::GetPosition;

	// Q_Decal slots 1 to 6 (5 is BaseObject slot 0 as well)
	void Reset() override;
	bool Save( Q_File &file ) const override;
	bool Load( Q_File &file ) override;
	void Update( uint32_t now ) override;
	void SetScale( const Q_Vector &v ) override;
	void SetPosition( const Q_Vector &v ) override;

	// BaseObject slots 1 to 3
	void SetScaleModifier( const Q_Vector &modifier ) override;
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	// Files the object part in the render culler unless it is filed; Stop takes it out.
	void Start();
	void Stop();
	// The row's look and life (sizes, times in ms, alpha, key, level, flags), then its textures.
	void ApplyType();
	// The row's material and texture, or the cloud-shadow look; the level's terrain.
	void ApplyTypeTextures();

	int32_t		  GetType() const { return type; }
	// The decal's node in its pool's live list while it lives.
	Q_DecalHandle node = nullptr;
	int32_t		  type;
};

// The look of cloud-shadow decals: a plain own material, the pre-build callback that pans it with the
// clouds, and the cloud texture put into slot 1 (none: not set).
struct DecalCloudShadowLook {
	HQMATERIAL				material = nullptr;
	Q_DecalPreBuildCallback preBuild = nullptr;
	HQTEXTURE( *cloudTexture )
	() = nullptr;
};
extern DecalCloudShadowLook g_DecalCloudShadowLook;

// A triangle of a map object's walkable collision mesh in world space, with its stored normal and flags
// (bit 0 walkable).
struct DecalObjectTriangle {
	Q_Vector corners[3];
	Q_Vector normal;
	uint32_t flags = 0;
};

// Where the pool finds the triangles of the flagged map objects' walkable meshes under a rectangle: each
// triangle once, at most max of them; the count written. Null: decals lie on the terrain alone.
struct DecalObjectSource {
	static constexpr uint32_t MAX_TRIANGLES = 256;
	uint32_t ( *collect )( float x0, float y0, float x1, float y1, DecalObjectTriangle *out, uint32_t max ) = nullptr;
};
extern DecalObjectSource g_DecalObjectSource;

/*
===============================================================================

	DecalPool

	The game's decal manager over an array of game decals. Decals are made
	by type and known to the rest of the game by the handle word of their
	object part (kind 6; 0 is never one and means none): a released decal's
	word no longer resolves, since each creation moves its generation on.
	The pool lays its decals onto the walkable tops of map objects too.

	Presentation only: the simulation never reads a decal, a handle or a
	count, and a full pool changes nothing it sees.

===============================================================================
*/

class DecalPool : public Q_DecalManager {
public:
	static constexpr uint32_t WORLD_DECALS = 3000;
	static constexpr uint32_t FORMAT_CODE = 0x2D2;
	static constexpr uint32_t CAPACITY = 20000;
	static constexpr uint32_t NO_DECAL = 0;
	// The smallest saved entry: slot, version-1 engine record, version-1 base record, type.
	static constexpr uint32_t MIN_ENTRY_BYTES = 4 + Q_Decal::RECORD_BYTES_V1 + BaseObject::RECORD_BYTES_V1 + 4;

	DecalPool() = default;
	~DecalPool() override;

	// Shutdown, then count game decals with object handles of their slots, free in slot order; draw-once on.
	void Init( uint32_t count, uint32_t formatCode, uint32_t capacity, Q_DecalWaterTestFunc waterTest, Q_DecalWaterDepthFunc waterDepth,
			   bool noDevice );
	// The world pool's set-up without water hooks; true when set up.
	bool Init();
	void Shutdown();
	void Kill() { Shutdown(); }

	// A decal of a table row started at a time: its handle word, NO_DECAL when the pool is not set up or
	// full, or the type is not a row of the table.
	uint32_t	  CreateDecal( uint32_t startTime, int32_t type );
	void		  ReleaseDecal( uint32_t handle );
	// The live decal of a handle word; null for NO_DECAL, -1 or a word that no longer resolves.
	Decal		 *GetDecal( uint32_t handle ) const;
	// The live-list node of the decal of an object handle; null for -1 or when none has it.
	Q_DecalHandle FindByObjectHandle( uint32_t objectHandle );
	// The decal of an array slot taken from the free list into the live list; null when the slot is outside
	// the array or its decal is not free.
	Decal		 *ClaimSlot( uint32_t slot );
	uint32_t	  GetCount() const { return GetUsedCount(); }
	Decal		 *GetDecalAt( uint32_t slot ) const { return slot < arraySize ? &decals[slot] : nullptr; }

	// The block: the live count, then per live decal its slot and record. Load empties the pool first; a
	// count above the pool or beyond the bytes left fails before anything is claimed.
	// A saved game leaves out the decals their owners make again once loaded (sorted handle words).
	bool SaveState( Q_File &file ) const;
	bool SaveState( Q_File &file, const std::vector<uint32_t> &leaveOut ) const;
	bool LoadState( Q_File &file );

	// The projection hook: walkable triangles of flagged map objects under the decal, into the batch.
	static bool ProjectOntoObjects( Q_Decal *decal, Q_DecalBatch *batch );
	// One triangle of a walkable mesh laid into three vertices.
	static void WriteObjectTriangle( const Q_Vector corners[3], const Q_Vector &normal, const Decal &decal,
									 const Q_VertexFormat &format, uint8_t *vertices );

private:
	Decal	*decals = nullptr;
	uint32_t arraySize = 0;
};

// The world's decals, the game mouse's and the battle gear's target circle.
extern DecalPool g_DecalPool;
extern DecalPool g_MouseDecalPool;
extern DecalPool g_BattleGearDecalPool;

// The decal table's row of a type; null outside the table or for a row that is not present.
const DecalTypeRecord *DecalTypeRow( int32_t type );

#endif
