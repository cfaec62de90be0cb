#ifndef RENDER_MODELDATA_Q_MODEL_H
#define RENDER_MODELDATA_Q_MODEL_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_Vector.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "render/modeldata/Q_ModelAttachment.h"
#include "render/modeldata/Q_ModelResources.h"

class Q_ByteReader;
class Q_EffectDefinition;
class Q_Random;

/*
===============================================================================

	Model definition

	The shared, read-only description of one drawable model, read from a
	"0QMD" chunk file of versions 1.0 to 1.7: its skeleton, mesh slots per
	detail level with their vertex weights, material and texture sets,
	animations with variants and events, attachments, attachment points and
	start values. Version gates compare the stored float with float
	constants. Every index the file stores is checked where it is used.

	Effect attachments are resolved into effect definitions through hooks
	the effect system installs (without them the handles stay null). The
	attachment point table may be edited by the game; each edit counts, so
	that the owner of the definition can hash edited tables.

	A failed read leaves the model cleared and answers false.

===============================================================================
*/

// Effect definition lookup of effect attachments, installed by the effect system.
struct Q_EffectDefinitionHooks {
	Q_EffectDefinition *( *acquire )( const Q_EffectAttachment &attachment );
	void ( *release )( Q_EffectDefinition *definition );
};

class Q_Model {
public:
	static constexpr float	  LOWEST_VERSION = 1.0f;
	static constexpr float	  HIGHEST_VERSION = 1.7f;
	static constexpr uint32_t MESH_PLACES = 12;
	static constexpr uint32_t STAGES = 16;

	Q_Model();
	~Q_Model();
	Q_Model( const Q_Model & ) = delete;
	Q_Model &operator=( const Q_Model & ) = delete;

	bool LoadFromFile( const Q_String &path );
	bool LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive );
	bool ReadChunk( Q_File &file );
	// The chunk's sections in stored order; false, cleared, on the first failure.
	bool ReadChunk( Q_ByteReader &in );
	// Frees every list and releases the effect definitions.
	void Clear();
	// Counts 0, lists none, start values.
	void Reset();

	float	GetVersion() const { return version; }
	int32_t GetAnimationGroup() const { return animationGroup; }
	uint8_t GetFlag() const { return flag; }

	// animations
	uint32_t				  GetAnimationCount() const { return static_cast<uint32_t>( animations.size() ); }
	uint32_t				  GetAnimationIdCount() const { return static_cast<uint32_t>( idMap.size() ); }
	// None for an id beyond the map, mapped to -1 or to an entry that does not exist.
	const Q_ModelAnimation	 *GetAnimation( int32_t id ) const;
	bool					  HasAnimation( int32_t id ) const { return GetAnimation( id ) != nullptr; }
	const Q_AnimationVariant *GetAnimationVariant( int32_t id, uint32_t variant ) const;
	uint32_t				  GetVariantCount( int32_t id ) const;
	int32_t					  GetFirstAnimationId() const;
	// Variant to play: drawn by weight when the entry asks for it; -1 when none.
	static int32_t			  ChooseVariant( const Q_ModelAnimation *animation, Q_Random *random );

	// events and parameters
	uint32_t					GetEventCount() const { return static_cast<uint32_t>( events.size() ); }
	const Q_ModelEvent		   *GetEvent( uint32_t i ) const { return i < events.size() ? &events[i] : nullptr; }
	// Event i of a variant's list; null when either index is out of range.
	const Q_ModelEvent		   *GetVariantEvent( const Q_AnimationVariant &variant, uint32_t i ) const;
	// The command of an event (opcode and operands); false when it is under 4 bytes or leaves the pool.
	bool						GetEventCommand( const Q_ModelEvent &event, const uint8_t *&command, uint32_t &bytes ) const;
	uint32_t					GetOperandPoolSize() const { return static_cast<uint32_t>( operandPool.size() ); }
	uint32_t					GetParameterCount() const { return static_cast<uint32_t>( parameters.size() ); }
	const Q_AnimationParameter *GetParameter( uint32_t i ) const { return i < parameters.size() ? &parameters[i] : nullptr; }
	// The first parameter of the variant's list with the key; false when none matches.
	bool						FindParameter( const Q_AnimationVariant &variant, int32_t key, float &value ) const;

	// resources
	int32_t					  GetSkeletonIndex() const;
	const Q_PathString		 &GetSkeletonName() const;
	uint32_t				  GetSkeletonReferenceCount() const { return skeletonCount; }
	uint32_t				  GetMeshSlotCount() const { return static_cast<uint32_t>( meshSlots.size() ); }
	const Q_ModelMeshSlot	 *GetMeshSlot( uint32_t i ) const { return i < meshSlots.size() ? &meshSlots[i] : nullptr; }
	uint32_t				  GetMaterialSetCount() const { return static_cast<uint32_t>( materialSets.size() ); }
	const Q_ModelResourceSet *GetMaterialSet( uint32_t i ) const { return i < materialSets.size() ? &materialSets[i] : nullptr; }
	uint32_t				  GetTextureSetCount() const { return static_cast<uint32_t>( textureSets.size() ); }
	const Q_ModelTextureSet	 *GetTextureSet( uint32_t i ) const { return i < textureSets.size() ? &textureSets[i] : nullptr; }
	uint32_t				  GetAuxiliarySetCount() const { return static_cast<uint32_t>( auxiliarySets.size() ); }
	// Per stage 0..15, the first texture set with that stage whose masks contain the request; -1 none.
	void					  ChooseTextureSets( uint32_t maskA, uint32_t maskB, int32_t out[STAGES] ) const;
	uint32_t				  GetVectorCount() const { return static_cast<uint32_t>( vectors.size() ); }
	const Q_Vector			 *GetVector( uint32_t i ) const { return i < vectors.size() ? &vectors[i] : nullptr; }

	// attachments
	uint32_t					  GetChildModelCount() const { return static_cast<uint32_t>( childModels.size() ); }
	const Q_ChildModelAttachment *GetChildModel( uint32_t i ) const { return i < childModels.size() ? &childModels[i] : nullptr; }
	uint32_t					  GetEffectAttachmentCount() const { return static_cast<uint32_t>( effectAttachments.size() ); }
	const Q_EffectAttachment	 *GetEffectAttachment( uint32_t i ) const { return i < effectAttachments.size() ? &effectAttachments[i] : nullptr; }
	Q_EffectDefinition			 *GetEffectDefinition( uint32_t i ) const { return i < effectDefinitions.size() ? effectDefinitions[i] : nullptr; }
	uint32_t					  GetClothAttachmentCount() const { return static_cast<uint32_t>( clothAttachments.size() ); }
	const Q_ClothAttachment		 *GetClothAttachment( uint32_t i ) const { return i < clothAttachments.size() ? &clothAttachments[i] : nullptr; }
	// The anchor bone list of a cloth attachment; null when its index is out of range.
	const Q_IndexList			 *GetClothBoneList( const Q_ClothAttachment &cloth ) const;
	uint32_t					  GetClothBoneListCount() const { return static_cast<uint32_t>( clothBoneLists.size() ); }
	const Q_IndexList			 *GetClothBoneListAt( uint32_t i ) const { return i < clothBoneLists.size() ? &clothBoneLists[i] : nullptr; }
	uint32_t					  GetRigidShapeCount() const { return static_cast<uint32_t>( rigidShapes.size() ); }
	const Q_RigidShapeRecord	 *GetRigidShape( uint32_t i ) const { return i < rigidShapes.size() ? &rigidShapes[i] : nullptr; }
	uint32_t					  GetShapeGroupCount() const { return static_cast<uint32_t>( shapeGroups.size() ); }
	const Q_IndexList			 *GetShapeGroup( int32_t i ) const;
	// Shape j of group g; null when either index or the stored shape index is out of range.
	const Q_RigidShapeRecord	 *GetShapeGroupShape( int32_t group, uint32_t j ) const;

	// start values
	uint8_t GetMeshStartFlag( uint32_t mesh ) const { return mesh < MESH_PLACES ? meshStartFlags[mesh] : 0; }
	int32_t GetDefaultMaterialSet() const { return defaultMaterialSet; }
	int32_t GetDefaultTextureSet( uint32_t stage ) const { return stage < STAGES ? defaultTextureSets[stage] : -1; }
	int32_t GetStageValue( uint32_t stage ) const { return stage < STAGES ? stageValues[stage] : 0; }
	int32_t GetReservedIndex() const { return reservedIndex; }

	// attachment points
	const Q_AttachmentPointTable &GetAttachmentPoints() const { return attachmentPoints; }
	void						  AddAttachmentPoint( const Q_ModelAttachmentPoint &point, uint32_t kind );
	bool						  RemoveAttachmentPoint( uint32_t index, uint32_t kind );
	// Edits of the table since the load: a simulation change.
	uint32_t					  GetAttachmentPointEdits() const { return attachmentPointEdits; }

	// Installs the effect definition hooks (null removes them).
	static void SetEffectDefinitionHooks( const Q_EffectDefinitionHooks *hooks );

private:
	bool ReadSections( Q_ByteReader &in );
	bool ReadCounts( Q_ByteReader &in );
	bool ReadAnimations( Q_ByteReader &in );
	bool ReadEvents( Q_ByteReader &in );
	bool ReadDefaults( Q_ByteReader &in );
	void ResolveEffectDefinitions();
	void ReleaseEffectDefinitions();

	float								version;
	uint8_t								skeletonByIndex;
	uint8_t								flag;
	int32_t								animationGroup;
	uint32_t							skeletonCount;
	std::vector<int32_t>				skeletonIndices;
	std::vector<Q_PathString>			skeletonNames;
	std::vector<Q_ModelAnimation>		animations;
	std::vector<int32_t>				idMap;
	std::vector<Q_IndexList>			clothBoneLists;
	std::vector<Q_Vector>				vectors;
	std::vector<Q_ModelMeshSlot>		meshSlots;
	std::vector<Q_ModelResourceSet>		materialSets;
	std::vector<Q_ModelTextureSet>		textureSets;
	std::vector<Q_ModelResourceSet>		auxiliarySets;
	std::vector<Q_ChildModelAttachment> childModels;
	std::vector<Q_EffectAttachment>		effectAttachments;
	std::vector<Q_EffectDefinition *>	effectDefinitions;
	std::vector<Q_ClothAttachment>		clothAttachments;
	std::vector<Q_RigidShapeRecord>		rigidShapes;
	std::vector<Q_IndexList>			shapeGroups;
	std::vector<Q_AnimationParameter>	parameters;
	std::vector<Q_ModelEvent>			events;
	std::vector<uint8_t>				operandPool;
	Q_AttachmentPointTable				attachmentPoints;
	uint32_t							attachmentPointEdits;
	uint8_t								meshStartFlags[MESH_PLACES];
	int32_t								defaultMaterialSet;
	int32_t								defaultTextureSets[STAGES];
	int32_t								reservedIndex;
	int32_t								stageValues[STAGES];

	// counts of the header, consumed by the sections
	struct counts_t {
		uint32_t animations;
		uint32_t skeletons;
		uint32_t clothBoneLists;
		uint32_t vectors;
		uint32_t meshSlots;
		uint32_t materialSets;
		uint32_t textureSets;
		uint32_t auxiliarySets;
		uint32_t childModels;
		uint32_t effectAttachments;
		uint32_t clothAttachments;
		uint32_t rigidShapes;
		uint32_t shapeGroups;
		uint32_t operandPoolSize;
		uint32_t parameters;
		uint32_t events;
	};
	counts_t counts;
};

#endif
