#ifndef WORLD_BASEOBJECT_H
#define WORLD_BASEOBJECT_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class ProximityIndex;
class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class StateHash;

/*
===============================================================================

	World-object roots

	Every thing in the world (units, buildings, map objects, visual objects,
	previews, visual buildings, effect instances, decals and lights) derives
	from BaseObject: its handle word, its transform, its filing in the object
	culler and in a proximity index, and the boxes those two file it by.
	FootprintObject adds a footprint radius with its size in terrain cells,
	FOWObject the line of sight of units, PositionProxy the parts of units and
	buildings that have a position and an index entry of their own.

	Simulation state: position, orientation, velocity, scale, scale modifier,
	extents, and for footprints radius, cell extent, previous position and
	the resting flag (AddStateToHash). The culling cell and link, the culling
	extents and the offset are presentation.

	The culler and the proximity index alone set and clear the registration
	fields; ReleaseHandle forgets them without unlinking, so callers remove
	the object from both first.

===============================================================================
*/

// Receives the bytes an object adds to the current turn's synchronisation record; null: nothing is kept.
typedef void ( *SyncDataSink )( const void *bytes, uint32_t length );
extern SyncDataSink g_SyncDataSink;

class BaseObject {
public:
	static constexpr uint32_t NO_PROXIMITY_ENTRY = 0xFFFF;
	static constexpr uint32_t SYNC_DATA_SIZE = 48;
	static constexpr uint32_t RECORD_BYTES = 137; // saved record; 121 in version 1 (no scale modifier)
	static constexpr uint32_t RECORD_BYTES_V1 = 121;

	BaseObject();

	// slot 0: stores the scale when it changed and re-files the object
	virtual void SetScale( const Q_Vector &newScale ) = 0;
	// slot 1: stores the scale modifier and re-files the object
	virtual void SetScaleModifier( const Q_Vector &modifier ) = 0;
	// slot 2: moves a filed object to the culler cell of its culling box
	virtual void UpdateCullingCell() = 0;
	// slot 3: moves an indexed object's interval in its proximity index
	virtual void UpdateProximityEntry() = 0;
	// slot 4
	virtual bool IsDestroyed() const { return false; }
	// slot 5
	virtual bool IsFoggedForPlayer( int32_t ) const { return true; }
	// slot 6
	virtual void GetPosition( Q_Vector &out ) const;
	// slot 7
	virtual bool HasSightBonus( int32_t ) const { return false; }
	virtual ~BaseObject() = default;

	// The slot's handle: kind and slot, generation 0, released.
	void		 InitHandle( uint32_t slot, ObjectKind kind );
	// Next generation, released bit clear (14 wraps to 0).
	void		 ActivateHandle();
	// Sets the released bit and forgets the culler and index registrations.
	void		 ReleaseHandle();
	bool		 IsReleased() const { return handle.IsReleased(); }
	ObjectHandle GetHandle() const { return handle; }
	uint32_t	 GetHandleWord() const { return handle.word; }
	uint32_t	 GetHandleKind() const { return handle.GetKind(); }
	bool		 IsUnit() const { return GetHandleKind() == OBJECT_KIND_UNIT; }
	bool		 IsBuilding() const { return GetHandleKind() == OBJECT_KIND_BUILDING; }
	bool		 IsMapObject() const { return GetHandleKind() == OBJECT_KIND_MAP_OBJECT; }
	bool		 IsVisualBuilding() const { return GetHandleKind() == OBJECT_KIND_VISUAL_BUILDING; }
	bool		 IsVisualObject() const { return GetHandleKind() == OBJECT_KIND_VISUAL_OBJECT; }
	bool		 IsInCullingGrid() const { return cullingCell != -1; }
	bool		 HasProximityEntry() const { return proximityEntry != NO_PROXIMITY_ENTRY; }

	// Start values but handle and velocity; object set-up calls it first.
	void ResetState();
	// ReleaseHandle and the transform and boxes reset; the state flag is kept.
	void ResetForReuse();

	void StoreScale( const Q_Vector &v ) { scale.CopyFrom( v ); }
	void StoreScaleModifier( const Q_Vector &v ) { scaleModifier.CopyFrom( v ); }
	void StoreOrientation( const Q_Quaternion &q );

	// scale x scale modifier, w = 1.
	Q_Vector		GetScale() const;
	// v x scale x modifier component by component, w = 1.
	static Q_Vector ScaledBy( const Q_Vector &v, const Q_Vector &scale, const Q_Vector &modifier ) {
		return Q_Vector( v.x * scale.x * modifier.x, v.y * scale.y * modifier.y, v.z * scale.z * modifier.z );
	}
	// extents x scale x scale modifier, w = 1: the size in world units.
	Q_Vector GetScaledExtents() const { return ScaledBy( extents, scale, scaleModifier ); }
	// culling extents x scale x scale modifier, w = 1.
	Q_Vector GetScaledCullingExtents() const;
	// Centre position + offset, half extents the scaled culling extents.
	void	 GetCullingBounds( Q_OrientedBox &out ) const;
	// Centre position, half extents the scaled extents (no offset).
	void	 GetProximityBounds( Q_OrientedBox &out ) const;
	// The sphere around the culling box against the current view frustum; false without one.
	bool	 IsInView() const;

	// The root part of the turn's synchronisation record; the label never enters it.
	void WriteSyncData( const char *label ) const;
	// Appends position, velocity and orientation (48 bytes, little-endian) to the sink.
	void AppendSyncData() const;
	// The 48 bytes AppendSyncData appends.
	void GetSyncData( uint8_t out[SYNC_DATA_SIZE] ) const;

	// Adds position, orientation, velocity, scale, scale modifier and extents.
	void AddStateToHash( StateHash &hash ) const;

	// Writes the saved record; false at the first failed write.
	bool SaveState( Q_File &file ) const;
	// Forgets the registrations, then reads the record of the saved game's version; false on a short read.
	bool LoadState( Q_File &file );
	// Culling cell -1, no next object in the cell, no proximity entry; unlinks nothing.
	void ForgetRegistration();
	// The record on a writer or reader of the caller's.
	void WriteRecord( Q_ByteWriter &out ) const;
	bool ReadRecord( Q_ByteReader &in );

	// Surface type of the lowest flag bit whose table-43 row names one; -1 when none.
	static int32_t GetSurfaceTypeFromFlags( uint32_t mask );

	int32_t		 cullingCell;
	BaseObject	*nextInCullingCell;
	uint32_t	 proximityEntry;
	Q_Quaternion orientation;
	Q_Vector	 position;
	Q_Vector	 velocity;
	bool		 stateFlag;
	Q_Vector	 offset;
	ObjectHandle handle;
	int32_t		 typeClass;
	Q_Vector	 cullingExtents;
	Q_Vector	 extents;
	Q_Vector	 scale;
	Q_Vector	 scaleModifier;
};

class FootprintObject : public BaseObject {
public:
	FootprintObject();

	// slot 8
	virtual float GetSightFactor() const { return 1.0f; }

	void ClearRadius();
	// Stores radius; cell extent = whole part of ( radius + cell / 2 ) / cell, at least 1,
	// cell being the level terrain's cell size (1 without a terrain).
	void SetRadius( float newRadius );
	void RememberPosition() { previousPosition.CopyFrom( position ); }

	// The root state, then radius, cell extent, previous position and resting flag.
	void AddStateToHash( StateHash &hash ) const;

	// The root record, then radius, cell extent and previous position (24 bytes).
	bool SaveState( Q_File &file ) const;
	// The resting flag is cleared; the cell extent is taken as saved.
	bool LoadState( Q_File &file );
	void WriteRecord( Q_ByteWriter &out ) const;
	bool ReadRecord( Q_ByteReader &in );

	bool	 sightResting;
	float	 radius;
	int32_t	 cellExtent;
	Q_Vector previousPosition;
};

class FOWObject : public FootprintObject {
public:
	// The unit's root part of the synchronisation record.
	void WriteSync() const { WriteSyncData( "@@@@FOWObject" ); }
};

// A part of a unit or building with its own position and entry in one proximity index; never pooled, never culled.
class PositionProxy : public BaseObject {
public:
	PositionProxy() : index( nullptr ) {}

	// The index that UpdateProximityEntry re-files the proxy in.
	void			SetIndex( ProximityIndex *proximityIndex ) { index = proximityIndex; }
	ProximityIndex *GetIndex() const { return index; }

	void SetScale( const Q_Vector &newScale ) override;
	void SetScaleModifier( const Q_Vector &modifier ) override;
	void UpdateCullingCell() override {}
	void UpdateProximityEntry() override;

	// The proxy's root record.
	bool SaveState( Q_File &file ) const { return BaseObject::SaveState( file ); }
	// The root record, then UpdateRegistration.
	bool LoadState( Q_File &file );
	// Slots 2 and 3; a loaded proxy has no entry yet, so its owner files it again.
	void UpdateRegistration();

private:
	ProximityIndex *index;
};

// The proxy a unit files in the dynamic-obstacle index and the footprint of a building, with the two
// words that link it to its owner (-1 when unset).
class FootprintProxy : public PositionProxy {
public:
	static constexpr uint32_t UNSET = 0xFFFFFFFFu;

	// The proxy record, then the two words.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	uint32_t ownerHandle = UNSET; // the handle word of the owner while filed
	uint32_t linkWord = UNSET;
};

#endif
