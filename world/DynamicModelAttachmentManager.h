#ifndef WORLD_DYNAMICMODELATTACHMENTMANAGER_H
#define WORLD_DYNAMICMODELATTACHMENTMANAGER_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_File;
class VisualModel;

/*
===============================================================================

	DynamicModelAttachment

	An extra animated model fastened to a bone of a unit's model while the
	game runs. The unit keeps its attachments in a list of its own, hands
	each its bone's world matrix every frame and draws it with itself; the
	animation runs on frame time. Presentation only: whether an attachment
	exists never changes what the gameplay effect that made it does.

===============================================================================
*/

class DynamicModelAttachment {
public:
	explicit DynamicModelAttachment( int32_t recordIndex );
	~DynamicModelAttachment();
	DynamicModelAttachment( const DynamicModelAttachment & ) = delete;
	DynamicModelAttachment &operator=( const DynamicModelAttachment & ) = delete;

	// Start values; the model is released. The index stays.
	void Reset();

	void SetModelInstance( VisualModel *m ) { modelInstance = m; }
	void SetBone( int32_t b ) { bone = b; }
	void SetScale( const Q_Vector &v ) { scale.CopyFrom( v ); }
	void SetOpacity( float o ) { opacity = o; }
	void SetStartTime( uint32_t t ) { startTime = t; }
	void SetUnit( ObjectHandle u ) { unit = u; }
	void SetModel( int32_t id ) { model = id; }

	// Opacity, scale, then the world matrix and animation time on the model.
	void Update( uint32_t time, const Q_Matrix &world );
	void Draw();

	// The saved record: the fields in file order, then the model's own record.
	bool Save( Q_File &file ) const;
	// Into a free record taken for its index: the fields, a new model of the saved id playing animation 0 from
	// now, the model's record over it, then the owner's list. False for a short or damaged record and for a
	// model that cannot be made ("Model initialization failed: (%d)" on standard error).
	bool Load( Q_File &file );

	int32_t		 GetIndex() const { return index; }
	uint32_t	 GetStartTime() const { return startTime; }
	ObjectHandle GetUnit() const { return unit; }
	int32_t		 GetBone() const { return bone; }
	VisualModel *GetModelInstance() const { return modelInstance; }
	int32_t		 GetModel() const { return model; }
	float		 GetOpacity() const { return opacity; }
	Q_Vector	 GetScale() const { return scale; }

	Q_Vector	 offset;
	Q_Quaternion rotation;

private:
	int32_t		 index;
	uint32_t	 startTime;
	ObjectHandle unit;
	int32_t		 bone;
	VisualModel *modelInstance;
	Q_Vector	 scale;
	int32_t		 model;
	float		 opacity;
};

// What the attachments need of units and models; a null entry is skipped (no unit state: alive).
struct DynamicAttachmentServices {
	bool ( *isUnitDeadOrIncapacitated )( ObjectHandle unit );
	// The first bone of the unit's model whose flag word has a bit of the mask; -1 when none.
	int32_t ( *findUnitBone )( ObjectHandle unit, uint32_t mask );
	// The unit appends the attachment to its own list (a unit that is not live: nothing).
	void ( *appendToUnit )( ObjectHandle unit, DynamicModelAttachment *attachment );
	uint32_t ( *getGameTime )();
	VisualModel *( *createModel )( int32_t model ); // null: the model cannot be made (fatal)
	void ( *releaseModel )( VisualModel *model );
};

extern DynamicAttachmentServices g_DynamicAttachmentServices;

/*
===============================================================================

	DynamicModelAttachmentManager

	The fixed pool of 16 attachments: a free list taken from the front and
	given back at the back, and a used list. Created at program start, kept
	from game to game; the end of a game returns every attachment.

===============================================================================
*/

class DynamicModelAttachmentManager {
public:
	static constexpr int32_t NUM_ATTACHMENTS = 16;

	DynamicModelAttachmentManager();
	~DynamicModelAttachmentManager() { Kill(); }

	// The 16 records, indices 0 to 15 in the free list in order.
	bool Init();
	// Frees every record; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Every used record reset and appended to the free list.
	void ReleaseAll();

	// An attachment on the first bone carrying flag bit boneBit; null for a dead or incapacitated unit,
	// a full pool or a model without such a bone (the pool unchanged).
	DynamicModelAttachment *CreateDynamicModelAttachment( int32_t boneBit, int32_t modelId, const Q_Vector &scale,
														  ObjectHandle unit );
	// A used attachment back to the free list (the caller reset it).
	void					Release( DynamicModelAttachment *attachment );
	// The free record of that index moved to the used list; null when it is not free.
	DynamicModelAttachment *TakeByIndex( int32_t index );

	// The used records in list order, each after its index. The units are read first (section order), so the
	// load finds their lists empty: every used record goes back to the free list, then each saved one is taken
	// by index and read. An index outside 0 to 15 or not free, more entries than records, or a record that does
	// not read fails the load.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	uint32_t						GetUsedCount() const { return used.GetCount(); }
	uint32_t						GetFreeCount() const { return freeList.GetCount(); }
	Q_List<DynamicModelAttachment> &GetFreeList() { return freeList; }
	Q_List<DynamicModelAttachment> &GetUsedList() { return used; }

private:
	bool						   initialised;
	Q_List<DynamicModelAttachment> used;
	Q_List<DynamicModelAttachment> freeList;
};

extern DynamicModelAttachmentManager g_DynamicModelAttachmentManager;

#endif
