#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "tools/ByteSink.h"

/*
===============================================================================

    ModelWriters: the model definition ("0QMD") and skeleton ("0QSK") files,
    field by field, little-endian.

    Forms are plain descriptions of the stored records, versions included, so
    a fixture may state any version or must-match value; a field a version
    does not store is simply not written. Counts are the sizes of the lists.
    Strings are written in the engine's string file form (narrow text).

    The command builder appends tool-script commands (opcode and operands)
    to a model's operand pool and adds the event that names them.

===============================================================================
*/

// A stored bit array: set count as given (FromBits counts it), size in bits, the words.
struct BitsForm {
	uint32_t			  setCount = 0;
	uint32_t			  size = 0;
	std::vector<uint32_t> words;

	static BitsForm FromBits( const std::vector<bool> &bits );
};

struct ResourceSetForm {
	int32_t					 version = 102;
	uint8_t					 byIndex = 1;
	std::vector<int32_t>	 levelMap;
	std::vector<int32_t>	 indices; // by index
	std::vector<std::string> names;	  // by name
	uint32_t				 maskA = 0;
	uint32_t				 maskB = 0;
	int32_t					 trailer = 100; // material and auxiliary sets: the value after the set
};

struct MeshSlotForm {
	ResourceSetForm			 set;
	int32_t					 trailer = 100;
	std::vector<int32_t>	 weightIndices; // one per entry, by index
	std::vector<std::string> weightNames;	// one per entry, by name
};

struct TextureSetForm {
	ResourceSetForm		 set;
	int32_t				 version = 101;
	std::vector<uint8_t> stageFlags; // version 101: written whole (n bytes)
};

struct IndexListForm {
	float				 version = 1.1f;
	std::vector<int32_t> indices;
	std::string			 name;
	uint8_t				 extra[8] = {};
};

// A cloth anchor bone list: a marker above 1.1 is written before the whole list; one of at most 1.1
// is the list's own version (the list follows without another).
struct ClothBoneListForm {
	float		  marker = 2.0f;
	IndexListForm list;
};

struct VectorForm {
	float	 version = 1.0f;
	Q_Vector value;
};

struct AttachmentForm {
	int32_t		 version = 106;
	uint8_t		 byIndex = 1;
	int32_t		 index = -1;
	std::string	 path;
	int32_t		 attachMode = -1;
	int32_t		 bone = -1;
	uint8_t		 flag = 0;
	BitsForm	 bits;
	uint32_t	 maskA = 0;
	uint32_t	 maskB = 0;
	Q_Quaternion rotation; // version 106
	Q_Vector	 offset = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
};

struct ChildModelForm {
	AttachmentForm base;
	int32_t		   version = 101;
	int32_t		   childAttachMode = -1;
	int32_t		   childBone = -1;
	int32_t		   startAnimation = -1;
	uint8_t		   independent = 0;
	uint8_t		   alternateRandom = 0;
	uint8_t		   skinnedByParent = 0; // version 101
};

struct EffectAttachmentForm {
	AttachmentForm base;
	int32_t		   version = 100;
};

struct ClothAttachmentForm {
	AttachmentForm base;
	int32_t		   version = 101;
	int32_t		   shapeGroup = -1; // version 101
};

struct RigidShapeForm {
	float				 version = 1.0f;
	int32_t				 type = -1;
	std::string			 name;
	Q_Vector			 offset;
	Q_Quaternion		 rotation;
	int32_t				 attachMode = -1;
	int32_t				 bone = -1;
	std::vector<uint8_t> shapeBytes; // the typed shape's own form, written as given
};

struct ShapeGroupForm {
	IndexListForm list;
	float		  trailer = 1.0f;
};

struct AttachmentPointForm {
	int32_t		  version = 101;
	int32_t		  attachMode = -1;
	int32_t		  bone = -1;
	uint8_t		  turnWithBone = 0;
	Q_OrientedBox box;
};

struct AttachmentPointTableForm {
	int32_t										  version = 100;
	std::vector<std::vector<AttachmentPointForm>> kinds;
};

template <class KEY>
struct KeyListForm {
	std::vector<float> times;
	std::vector<KEY>   keys;
};

// A texture-stage key as stored: n entries in each of the three arrays (n may exceed 16).
struct StageKeyForm {
	std::vector<uint8_t> stageFlags;
	std::vector<int32_t> textureSets;
	std::vector<uint8_t> children;
};

struct VariantForm {
	uint32_t							  version = 2;
	int32_t								  weight = 1;
	int32_t								  skeletalAnimation = -1;
	std::vector<int32_t>				  meshTracks;
	std::vector<int32_t>				  events;
	std::vector<int32_t>				  parameters;
	BitsForm							  childMask;
	BitsForm							  effectMask;
	BitsForm							  clothMask;
	BitsForm							  meshKeyMask; // version 2
	// Version 2: a group is written present when its list vector is not empty (one list per mesh or set bit).
	std::vector<KeyListForm<Q_MeshKey>>	  meshKeys;
	std::vector<KeyListForm<Q_MaskKey>>	  maskKeys;
	std::vector<KeyListForm<Q_ChildKey>>  childKeys;
	std::vector<KeyListForm<Q_EffectKey>> effectKeys;
	std::vector<KeyListForm<Q_MeshKey>>	  clothKeys;
	KeyListForm<Q_MaterialKey>			  materialKeys;
	KeyListForm<StageKeyForm>			  stageKeys;
};

struct AnimationForm {
	int32_t					 version = 100;
	int32_t					 identifier = -1;
	uint32_t				 totalWeight = 0;
	uint32_t				 flags = 0;
	std::vector<VariantForm> variants;
};

struct EventForm {
	uint32_t discarded = 0;
	int32_t	 opcode = -1;
	float	 time = 0.0f;
	uint32_t operandSize = 0;
	uint32_t operandOffset = 0;
	uint8_t	 flagA = 1;
	uint8_t	 flagB = 1;
};

struct ParameterForm {
	int32_t version = 100;
	int32_t key = -1;
	float	value = 0.0f;
};

struct ModelForm {
	float							  version = 1.7f;
	int32_t							  animationGroup = -1;
	uint8_t							  skeletonByIndex = 1;
	uint8_t							  flag = 0;
	uint32_t						  spare = 0; // below 1.7: the discarded word of the counts
	std::vector<int32_t>			  skeletonIndices;
	std::vector<std::string>		  skeletonNames;
	std::vector<ClothBoneListForm>	  clothBoneLists; // from 1.3
	std::vector<VectorForm>			  vectors;		  // from 1.5
	std::vector<MeshSlotForm>		  meshSlots;
	std::vector<ResourceSetForm>	  materialSets; // counted always, stored from 1.1
	std::vector<TextureSetForm>		  textureSets;
	std::vector<ResourceSetForm>	  auxiliarySets;
	std::vector<AnimationForm>		  animations;
	std::vector<int32_t>			  idMap; // written when there are animations
	std::vector<ChildModelForm>		  childModels;
	std::vector<EffectAttachmentForm> effectAttachments;
	std::vector<ClothAttachmentForm>  clothAttachments;
	AttachmentPointTableForm		  points;
	std::vector<RigidShapeForm>		  rigidShapes; // from 1.4
	std::vector<ShapeGroupForm>		  shapeGroups; // from 1.4
	std::vector<ParameterForm>		  parameters;
	std::vector<EventForm>			  events;
	std::vector<uint8_t>			  operandPool; // written when there are events
	// Defaults, above 1.1: one start flag per mesh slot (missing ones 0), the lists as given.
	std::vector<uint8_t>			  meshStartFlags;
	int32_t							  defaultMaterialSet = -1;
	std::vector<int32_t>			  defaultTextureSets;
	int32_t							  reservedIndex = -1;
	std::vector<int32_t>			  stageValues; // from 1.6
};

void WriteModel( ByteSink &out, const ModelForm &model );

// Operand bytes of a tool-script command, little-endian.
class CommandBytes {
public:
	std::vector<uint8_t> bytes;

	CommandBytes &U8( uint32_t v );
	CommandBytes &U32( uint32_t v );
	CommandBytes &F32( float f );
	CommandBytes &U64( uint64_t v );
};

// Appends opcode + operands to the model's operand pool and adds an event naming them; its index.
int32_t AddEventCommand( ModelForm &model, int32_t opcode, const CommandBytes &operands, float time,
						 uint8_t flagA = 1, uint8_t flagB = 1 );

struct BoneForm {
	std::string name;
	int32_t		flags = 0;
	int32_t		parent = -1;
	int32_t		values[2] = { 0, 0 };
};

struct BoneTrackForm {
	std::vector<float>		  times;
	std::vector<Q_Vector>	  positions; // empty: no position keys
	std::vector<Q_Quaternion> rotations; // empty: no rotation keys
};

struct SkeletalAnimationForm {
	std::string				   name;
	float					   duration = 1.0f;
	std::vector<BoneTrackForm> tracks; // one per bone; missing ones written without keys
};

struct SkeletonForm {
	float							   version = 2.0f;
	std::vector<uint32_t>			   oldValues;	  // below 1.1
	int32_t							   oldZero = 0;	  // below 1.1: must be 0
	std::vector<Q_Vector>			   bindPositions; // per bone; missing ones zero
	std::vector<Q_Vector>			   referencePositions;
	std::vector<Q_Quaternion>		   bindRotations;
	std::vector<BoneForm>			   bones;
	std::vector<SkeletalAnimationForm> animations;
};

void WriteSkeleton( ByteSink &out, const SkeletonForm &skeleton );

// The engine's string file form with narrow text: u8 1, u32 length + 1 (0 when empty), the bytes and a 0.
void WriteModelString( ByteSink &out, const std::string &text );
