#ifndef RENDER_MODELDATA_Q_MODELATTACHMENT_H
#define RENDER_MODELDATA_Q_MODELATTACHMENT_H

#include <cstdint>
#include <vector>

#include "base/Q_FixedString.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_PathString.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "render/modeldata/Q_ModelResources.h"

class Q_ByteReader;

/*
===============================================================================

	Model attachments and attachment points

	What moves with a model: child models, effects, cloth and
	rigid-body shapes (each placed at the origin or on a bone), and the
	attachment point table: per kind (a small integer the game chooses) a
	list of oriented boxes in model space. The table is the one part of a
	model definition the game edits after loading.

	A rigid shape's template body is read by the reader installed for its
	type (SetShapeReader, filled by the rigid-body code); a typed shape
	without a reader fails the file.

===============================================================================
*/

class Q_ModelAttachment {
public:
	static constexpr uint32_t MINIMUM_BYTES = 4 + 1 + 4 + 4 + 4 + 1 + 8 + 4 + 4;

	uint8_t		 byIndex;	 // the reference is an archive index (1) or a path (0)
	int32_t		 attachMode; // 0 origin, 1 bone, -1 none
	int32_t		 bone;		 // bone; for cloth, its anchor bone list
	uint8_t		 flag;
	Q_ModelBits	 animationBits;
	uint32_t	 maskA;
	uint32_t	 maskB;
	Q_Quaternion rotation; // identity before version 106
	Q_Vector	 offset;   // zero before version 106
	int32_t		 index;	   // by index
	Q_PathString path;	   // by name

	Q_ModelAttachment();
	// Versions 105 and 106 of the shared part.
	bool ReadShared( Q_ByteReader &in );
	bool MatchesMasks( uint32_t requestA, uint32_t requestB ) const;
};

class Q_ChildModelAttachment : public Q_ModelAttachment {
public:
	int32_t childAttachMode;
	int32_t childBone;
	int32_t startAnimation;
	uint8_t independent;
	uint8_t alternateRandom;
	uint8_t skinnedByParent; // version 101 only

	Q_ChildModelAttachment();
	bool Read( Q_ByteReader &in );
};

class Q_EffectAttachment : public Q_ModelAttachment {
public:
	bool Read( Q_ByteReader &in );
};

class Q_ClothAttachment : public Q_ModelAttachment {
public:
	int32_t shapeGroup; // -1 none (also before version 101)

	Q_ClothAttachment();
	bool Read( Q_ByteReader &in );
};

// The reader of one rigid-body shape type: reads the shape's own stored form, null on failure.
struct Q_RigidShapeReader {
	void *( *read )( int32_t type, Q_ByteReader &in );
	void ( *destroy )( int32_t type, void *shape );
};

class Q_RigidShapeRecord {
public:
	static constexpr uint32_t MINIMUM_BYTES = 4 + 4 + 5 + 16 + 16 + 4 + 4;
	static constexpr int32_t  MAX_TYPE = 4;

	int32_t			  type; // -1 none, 0, 1, 3 or 4
	Q_FixedString<31> name;
	Q_Vector		  offset;
	Q_Quaternion	  rotation;
	int32_t			  attachMode;
	int32_t			  bone;
	void			 *shape; // template body, owned; null for type -1

	Q_RigidShapeRecord();
	~Q_RigidShapeRecord();
	Q_RigidShapeRecord( const Q_RigidShapeRecord & ) = delete;
	Q_RigidShapeRecord( Q_RigidShapeRecord &&other ); // takes the shape
	Q_RigidShapeRecord &operator=( const Q_RigidShapeRecord & ) = delete;

	bool Read( Q_ByteReader &in );
	void FreeShape();

	// Installs (or, with null, removes) the reader of a type 0, 1, 3 or 4.
	static bool SetShapeReader( int32_t type, const Q_RigidShapeReader *reader );
	static bool IsKnownType( int32_t type );
};

class Q_ModelAttachmentPoint {
public:
	static constexpr int32_t  VERSION = 101;
	static constexpr uint32_t STORED_BYTES = 4 + 4 + 4 + 1 + 48;

	Q_OrientedBox box;		  // model space
	int32_t		  attachMode; // 1 on a bone, -1 none
	int32_t		  bone;
	uint8_t		  turnWithBone;

	Q_ModelAttachmentPoint();
	void Reset();
	void SetAttachment( int32_t mode, int32_t boneIndex ) {
		attachMode = mode;
		bone = boneIndex;
	}
	void SetTurnWithBone( bool turn ) { turnWithBone = turn ? 1 : 0; }
	bool Read( Q_ByteReader &in );
};

class Q_AttachmentPointTable {
public:
	static constexpr int32_t VERSION = 100;

	// Version 100, kind count, point counts, the points kind by kind.
	bool Read( Q_ByteReader &in );
	void Clear() { kinds.clear(); }

	uint32_t					  GetKindCount() const { return static_cast<uint32_t>( kinds.size() ); }
	// Points of a kind; 0 beyond the table.
	uint32_t					  GetCount( uint32_t kind ) const;
	// Null outside the table.
	const Q_ModelAttachmentPoint *GetPoint( uint32_t kind, uint32_t index ) const;
	// False, `out` untouched, outside the table.
	bool						  CopyPoint( uint32_t kind, uint32_t index, Q_ModelAttachmentPoint &out ) const;
	// Appends a copy; a kind beyond the table grows it with empty kinds.
	void						  Add( const Q_ModelAttachmentPoint &point, uint32_t kind );
	// Removes one point keeping the others' order; false outside the table.
	bool						  Remove( uint32_t index, uint32_t kind );

private:
	std::vector<std::vector<Q_ModelAttachmentPoint>> kinds;
};

#endif
