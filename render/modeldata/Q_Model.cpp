/*
 * Loads a versioned model chunk into lists of records and answers lookups among them by id, index
 * or key. The load methods end in ReadChunk, which clears the model, runs ReadSections and clears
 * again on failure, so a load leaves the model either complete or empty. ReadSections calls
 * ReadCounts early because the counts size the lists that follow, then reads the sections in file
 * order. Records refer to one another by signed index, and the lookups here test such indices on
 * use. Returned pointers into the lists last until the next clear or load.
 */
#include "render/modeldata/Q_Model.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_Random.h"
#include "render/modeldata/Q_ModelRead.h"

#include <cstring>

// One table for all models, held by pointer, so it must outlive its use. Definitions are released
// through the table installed at that moment, so install it before loading and keep it while
// models hold definitions.
static const Q_EffectDefinitionHooks *s_effectHooks;

// Version gates of the model file, compared with the stored float.
static constexpr float kMaterialSetsVersion = 1.1f; // material sets stored from here
static constexpr float kClothListsVersion = 1.3f;
static constexpr float kRigidShapesVersion = 1.4f;
static constexpr float kVectorsVersion = 1.5f;
static constexpr float kStageValuesVersion = 1.6f;
static constexpr float kNoSpareWordVersion = 1.7f;	 // below: one spare word in the counts
static constexpr float kDefaultsAfterVersion = 1.1f; // defaults stored above this, strictly
static constexpr float kIndexListMarker = 2.0f;
static constexpr float kHighestListVersion = 1.1f;

/*
================
Q_Model::Q_Model
================
*/
Q_Model::Q_Model() {
	Reset();
}

/*
================
Q_Model::~Q_Model
================
*/
Q_Model::~Q_Model() {
	Clear();
}

/*
================
Q_Model::SetEffectDefinitionHooks
================
*/
void Q_Model::SetEffectDefinitionHooks( const Q_EffectDefinitionHooks *hooks ) {
	s_effectHooks = hooks;
}

/*
================
Q_Model::Reset

Start values; lists are dropped without releasing anything.
================
*/
void Q_Model::Reset() {
	// -1 marks an index as unset, while counts, flags and stage values start at 0; ReadDefaults
	// leaves these in place for what an older or shorter file does not store. Once definitions are
	// held, go through Clear, since this forgets the handles.
	version = 0.0f;
	skeletonByIndex = 0;
	flag = 0;
	animationGroup = -1;
	skeletonCount = 0;
	skeletonIndices.clear();
	skeletonNames.clear();
	animations.clear();
	idMap.clear();
	clothBoneLists.clear();
	vectors.clear();
	meshSlots.clear();
	materialSets.clear();
	textureSets.clear();
	auxiliarySets.clear();
	childModels.clear();
	effectAttachments.clear();
	effectDefinitions.clear();
	clothAttachments.clear();
	rigidShapes.clear();
	shapeGroups.clear();
	parameters.clear();
	events.clear();
	operandPool.clear();
	attachmentPoints.Clear();
	attachmentPointEdits = 0;
	memset( meshStartFlags, 0, sizeof( meshStartFlags ) );
	defaultMaterialSet = -1;
	reservedIndex = -1;
	for ( uint32_t s = 0; s < STAGES; s++ ) {
		defaultTextureSets[s] = -1;
		stageValues[s] = 0;
	}
	memset( &counts, 0, sizeof( counts ) );
}

/*
================
Q_Model::Clear

Releases the effect definitions, then frees every list.
================
*/
void Q_Model::Clear() {
	// The release needs the handles that Reset is about to drop, so it comes first. A vector's
	// clear() keeps its capacity, hence the shrink requests below.
	ReleaseEffectDefinitions();
	Reset();
	skeletonIndices.shrink_to_fit();
	skeletonNames.shrink_to_fit();
	animations.shrink_to_fit();
	idMap.shrink_to_fit();
	meshSlots.shrink_to_fit();
	operandPool.shrink_to_fit();
}

/*
================
Q_Model::LoadFromFile
================
*/
bool Q_Model::LoadFromFile( const Q_String &path ) {
	// Cleared here as well as in ReadChunk, because a failed open returns before reaching it.
	Clear();
	Q_File file;
	if ( !file.OpenRead( path ) ) {
		return false;
	}
	return ReadChunk( file );
}

/*
================
Q_Model::LoadFromArchive
================
*/
bool Q_Model::LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive ) {
	Clear();
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	return ReadChunk( file );
}

/*
================
Q_Model::ReadChunk
================
*/
bool Q_Model::ReadChunk( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadChunk( in );
}

/*
================
Q_Model::ReadChunk
================
*/
bool Q_Model::ReadChunk( Q_ByteReader &in ) {
	Clear();
	// Both the result and the reader's own state must be good. A late failure can leave effect
	// definitions already acquired; Clear releases them.
	if ( !ReadSections( in ) || !in.IsOk() ) {
		Clear();
		return false;
	}
	return true;
}

/*
================
Q_Model::ReadCounts

Header and counts; counts a version does not store stay 0.
================
*/
bool Q_Model::ReadCounts( Q_ByteReader &in ) {
	counts_t &c = counts;
	if ( !in.ReadS32( animationGroup ) || !in.ReadU8( skeletonByIndex ) || !in.ReadU8( flag ) ||
		 !in.ReadU32( c.animations ) || !in.ReadU32( c.skeletons ) || !in.ReadU32( c.meshSlots ) ||
		 !in.ReadU32( c.materialSets ) || !in.ReadU32( c.textureSets ) || !in.ReadU32( c.auxiliarySets ) ||
		 !in.ReadU32( c.childModels ) || !in.ReadU32( c.effectAttachments ) || !in.ReadU32( c.clothAttachments ) ||
		 !in.ReadU32( c.operandPoolSize ) || !in.ReadU32( c.parameters ) || !in.ReadU32( c.events ) ) {
		return false;
	}
	// The spare word is read to keep the position right and then ignored. A 1.2 file has it and
	// none of the counts below; a 1.5 file has it, then cloth lists, rigid shapes, shape groups
	// and vectors; a 1.7 file has those four without it.
	uint32_t spare = 0;
	if ( version < kNoSpareWordVersion && !in.ReadU32( spare ) ) {
		return false;
	}
	if ( version >= kClothListsVersion && !in.ReadU32( c.clothBoneLists ) ) {
		return false;
	}
	if ( version >= kRigidShapesVersion && ( !in.ReadU32( c.rigidShapes ) || !in.ReadU32( c.shapeGroups ) ) ) {
		return false;
	}
	if ( version >= kVectorsVersion && !in.ReadU32( c.vectors ) ) {
		return false;
	}
	// The count is stored in older files too, but not the sets; at 0 it makes ReadSections pass
	// over them.
	if ( version < kMaterialSetsVersion ) {
		c.materialSets = 0;
	}
	return true;
}

/*
================
ReadSetWithTrailer

A resource set followed by the value 100.
================
*/
static bool ReadSetWithTrailer( Q_ByteReader &in, Q_ModelResourceSet &set ) {
	return set.Read( in ) && ExpectModelS32( in, 100 );
}

/*
================
ReadMarkedIndexList

A marker of at most 1.1 is the list's own version; else it must be 2.0 and a whole list follows.
================
*/
static bool ReadMarkedIndexList( Q_ByteReader &in, Q_IndexList &list ) {
	float marker = 0.0f;
	if ( !in.ReadFloat( marker ) ) {
		return false;
	}
	// A marker of 1.0 goes to ReadBody as the version, since this read has already consumed it. A
	// marker of 2.0 stands in front of a complete list. 1.5 matches neither and fails, as does a
	// NaN, for which <= is false and != is true.
	if ( marker <= kHighestListVersion ) {
		return list.ReadBody( in, marker );
	}
	if ( marker != kIndexListMarker ) {
		in.Fail();
		return false;
	}
	return list.Read( in );
}

/*
================
Q_Model::ReadSections

The steps of the file in stored order; false on the first failure.
================
*/
bool Q_Model::ReadSections( Q_ByteReader &in ) {
	if ( !ReadModelChunkHeader( in, Q_TAG_MODEL, version ) ) {
		return false;
	}
	// Written as a negated range so that a NaN version, for which both comparisons are false, is
	// rejected too.
	if ( !( version >= LOWEST_VERSION && version <= HIGHEST_VERSION ) ) {
		in.Fail();
		return false;
	}
	if ( !ReadCounts( in ) ) {
		return false;
	}
	const counts_t &c = counts;

	skeletonCount = c.skeletons;
	if ( !ReadModelEntries( in, skeletonByIndex != 0, c.skeletons, skeletonIndices, skeletonNames ) ) {
		return false;
	}

	// This pattern repeats for the sections below: the count is checked against the bytes its
	// entries need at least before the list is resized, so an absurd count fails without a large
	// allocation.
	if ( !CheckModelCount( in, c.clothBoneLists, 4 + Q_IndexList::MINIMUM_BYTES ) ) {
		return false;
	}
	clothBoneLists.resize( c.clothBoneLists );
	for ( Q_IndexList &list : clothBoneLists ) {
		if ( !ReadMarkedIndexList( in, list ) ) {
			return false;
		}
	}

	// The 20 bytes are the leading float, which must be 1.0, and 16 for the vector.
	if ( !CheckModelCount( in, c.vectors, 20 ) ) {
		return false;
	}
	vectors.assign( c.vectors, Q_Vector( -1.0f, 0.0f, 0.0f, 1.0f ) );
	for ( Q_Vector &v : vectors ) {
		if ( !ExpectModelFloat( in, 1.0f ) || !ReadModelVector( in, v ) ) {
			return false;
		}
	}

	if ( !CheckModelCount( in, c.meshSlots, Q_ModelResourceSet::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	meshSlots.resize( c.meshSlots );
	for ( Q_ModelMeshSlot &slot : meshSlots ) {
		if ( !slot.Read( in ) ) {
			return false;
		}
	}

	if ( !CheckModelCount( in, c.materialSets, Q_ModelResourceSet::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	materialSets.resize( c.materialSets );
	for ( Q_ModelResourceSet &set : materialSets ) {
		if ( !ReadSetWithTrailer( in, set ) ) {
			return false;
		}
	}

	if ( !CheckModelCount( in, c.textureSets, Q_ModelResourceSet::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	textureSets.resize( c.textureSets );
	for ( Q_ModelTextureSet &set : textureSets ) {
		if ( !set.Read( in ) ) {
			return false;
		}
	}

	if ( !CheckModelCount( in, c.auxiliarySets, Q_ModelResourceSet::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	auxiliarySets.resize( c.auxiliarySets );
	for ( Q_ModelResourceSet &set : auxiliarySets ) {
		if ( !ReadSetWithTrailer( in, set ) ) {
			return false;
		}
	}

	if ( !ReadAnimations( in ) ) {
		return false;
	}

	if ( !CheckModelCount( in, c.childModels, Q_ModelAttachment::MINIMUM_BYTES + 18 ) ) {
		return false;
	}
	childModels.resize( c.childModels );
	for ( Q_ChildModelAttachment &child : childModels ) {
		if ( !child.Read( in ) ) {
			return false;
		}
	}
	if ( !CheckModelCount( in, c.effectAttachments, Q_ModelAttachment::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	effectAttachments.resize( c.effectAttachments );
	for ( Q_EffectAttachment &effect : effectAttachments ) {
		if ( !effect.Read( in ) ) {
			return false;
		}
	}
	ResolveEffectDefinitions();
	if ( !CheckModelCount( in, c.clothAttachments, Q_ModelAttachment::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	clothAttachments.resize( c.clothAttachments );
	for ( Q_ClothAttachment &cloth : clothAttachments ) {
		if ( !cloth.Read( in ) ) {
			return false;
		}
	}

	if ( !attachmentPoints.Read( in ) ) {
		return false;
	}

	if ( !CheckModelCount( in, c.rigidShapes, Q_RigidShapeRecord::MINIMUM_BYTES ) ) {
		return false;
	}
	rigidShapes.resize( c.rigidShapes );
	for ( Q_RigidShapeRecord &shape : rigidShapes ) {
		if ( !shape.Read( in ) ) {
			return false;
		}
	}
	if ( !CheckModelCount( in, c.shapeGroups, 4 + Q_IndexList::MINIMUM_BYTES + 4 ) ) {
		return false;
	}
	shapeGroups.resize( c.shapeGroups );
	for ( Q_IndexList &group : shapeGroups ) {
		if ( !group.Read( in ) || !ExpectModelFloat( in, 1.0f ) ) {
			return false;
		}
	}

	// The 12 bytes are the marker 100, the key and the value, 4 each.
	if ( !CheckModelCount( in, c.parameters, 12 ) ) {
		return false;
	}
	parameters.resize( c.parameters );
	for ( Q_AnimationParameter &parameter : parameters ) {
		if ( !ExpectModelS32( in, 100 ) || !in.ReadS32( parameter.key ) || !in.ReadFloat( parameter.value ) ) {
			return false;
		}
	}

	return ReadEvents( in ) && ReadDefaults( in );
}

/*
================
Q_Model::ReadAnimations

The entries, then (only when there are any) the id map.
================
*/
bool Q_Model::ReadAnimations( Q_ByteReader &in ) {
	if ( !CheckModelCount( in, counts.animations, Q_ModelAnimation::MINIMUM_BYTES ) ) {
		return false;
	}
	animations.resize( counts.animations );
	for ( Q_ModelAnimation &animation : animations ) {
		if ( !animation.Read( in ) ) {
			return false;
		}
	}
	// Without animations the file has no id map either; reading a size here would take bytes of
	// the next section. GetAnimation then answers null for every id.
	if ( counts.animations == 0 ) {
		return true;
	}
	uint32_t size = 0;
	if ( !in.ReadCount( size, 4 ) ) {
		return false;
	}
	// The entries are stored unchecked, negative ones included; GetAnimation tests them on use.
	idMap.resize( size );
	for ( int32_t &entry : idMap ) {
		if ( !in.ReadS32( entry ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_Model::ReadEvents

With events: each record (after a discarded word) handed to the read hook, then the operand pool,
which must not be empty. Without events nothing is stored.
================
*/
bool Q_Model::ReadEvents( Q_ByteReader &in ) {
	if ( counts.events == 0 ) {
		return true;
	}
	if ( !CheckModelCount( in, counts.events, Q_ModelEvent::STORED_BYTES ) ) {
		return false;
	}
	events.resize( counts.events );
	const Q_ModelEventReadHook hook = Q_GetModelEventReadHook();
	for ( Q_ModelEvent &event : events ) {
		uint32_t discarded = 0;
		// Operand offset and size are taken as they come; GetEventCommand compares them with the
		// pool.
		if ( !in.ReadU32( discarded ) || !in.ReadS32( event.opcode ) || !in.ReadFloat( event.time ) ||
			 !in.ReadU32( event.operandSize ) || !in.ReadU32( event.operandOffset ) || !in.ReadU8( event.flagA ) ||
			 !in.ReadU8( event.flagB ) ) {
			return false;
		}
		// The hook runs before the operand pool is read, so the event's operands cannot be looked
		// up yet. It also sees events of a file that fails later on.
		if ( hook != nullptr ) {
			hook( event );
		}
	}
	if ( counts.operandPoolSize == 0 || !CheckModelCount( in, counts.operandPoolSize, 1 ) ) {
		in.Fail();
		return false;
	}
	operandPool.resize( counts.operandPoolSize );
	return in.ReadBytes( operandPool.data(), counts.operandPoolSize );
}

/*
================
Q_Model::ReadDefaults

Above 1.1: a start flag per mesh slot (12 kept), the default material set, the default texture sets
(16 kept), the reserved index; from 1.6 the stage values (16 kept).
================
*/
bool Q_Model::ReadDefaults( Q_ByteReader &in ) {
	if ( !( version > kDefaultsAfterVersion ) ) {
		return true;
	}
	// Surplus flags are skipped so that the reads after them stay in step: with 15 mesh slots, 12
	// are kept and 3 skipped. With fewer than 12, the rest keep the 0 from Reset.
	const uint32_t flags = counts.meshSlots;
	const uint32_t keptFlags = flags < MESH_PLACES ? flags : MESH_PLACES;
	if ( !in.ReadBytes( meshStartFlags, keptFlags ) || !in.Skip( flags - keptFlags ) ||
		 !in.ReadS32( defaultMaterialSet ) ) {
		return false;
	}
	uint32_t n = 0;
	if ( !in.ReadCount( n, 4 ) ) {
		return false;
	}
	// Entries past STAGES are still read and then dropped, for the same reason. With 3 stored
	// values, stages 3 and up keep -1.
	for ( uint32_t i = 0; i < n; i++ ) {
		int32_t value = 0;
		if ( !in.ReadS32( value ) ) {
			return false;
		}
		if ( i < STAGES ) {
			defaultTextureSets[i] = value;
		}
	}
	if ( !in.ReadS32( reservedIndex ) ) {
		return false;
	}
	if ( version < kStageValuesVersion ) {
		return true;
	}
	if ( !in.ReadCount( n, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		int32_t value = 0;
		if ( !in.ReadS32( value ) ) {
			return false;
		}
		if ( i < STAGES ) {
			stageValues[i] = value;
		}
	}
	return true;
}

/*
================
Q_Model::ResolveEffectDefinitions

One handle per effect attachment through the installed hooks; null without them.
================
*/
void Q_Model::ResolveEffectDefinitions() {
	// The handles run parallel to effectAttachments: definition i belongs to attachment i. The
	// list gets its full length even without hooks, so those indices stay valid.
	effectDefinitions.assign( effectAttachments.size(), nullptr );
	if ( s_effectHooks == nullptr || s_effectHooks->acquire == nullptr ) {
		return;
	}
	for ( size_t i = 0; i < effectAttachments.size(); i++ ) {
		effectDefinitions[i] = s_effectHooks->acquire( effectAttachments[i] );
	}
}

/*
================
Q_Model::ReleaseEffectDefinitions
================
*/
void Q_Model::ReleaseEffectDefinitions() {
	for ( Q_EffectDefinition *&definition : effectDefinitions ) {
		// Null entries, such as those made while no hooks were installed, are skipped. Without a
		// release hook the handle is just dropped.
		if ( definition != nullptr && s_effectHooks != nullptr && s_effectHooks->release != nullptr ) {
			s_effectHooks->release( definition );
		}
		definition = nullptr;
	}
	effectDefinitions.clear();
}

/*
================
Q_Model::GetAnimation
================
*/
const Q_ModelAnimation *Q_Model::GetAnimation( int32_t id ) const {
	// Two steps, each with its own range test: the id picks an entry of idMap, and that entry
	// picks the animation. With idMap {-1, 2} and three animations, id 1 gives animations[2] and
	// id 0 gives null.
	if ( id < 0 || static_cast<uint32_t>( id ) >= idMap.size() ) {
		return nullptr;
	}
	const int32_t index = idMap[id];
	if ( index < 0 || static_cast<uint32_t>( index ) >= animations.size() ) {
		return nullptr;
	}
	return &animations[index];
}

/*
================
Q_Model::GetAnimationVariant
================
*/
const Q_AnimationVariant *Q_Model::GetAnimationVariant( int32_t id, uint32_t variant ) const {
	const Q_ModelAnimation *animation = GetAnimation( id );
	if ( animation == nullptr || variant >= animation->variants.size() ) {
		return nullptr;
	}
	return &animation->variants[variant];
}

/*
================
Q_Model::GetVariantCount
================
*/
uint32_t Q_Model::GetVariantCount( int32_t id ) const {
	const Q_ModelAnimation *animation = GetAnimation( id );
	return animation != nullptr ? animation->GetVariantCount() : 0;
}

/*
================
Q_Model::GetFirstAnimationId

The lowest id that maps to an animation; -1 when none does.
================
*/
int32_t Q_Model::GetFirstAnimationId() const {
	// The scan goes by id, not by place in animations, and passes over gaps in the map.
	for ( uint32_t id = 0; id < idMap.size(); id++ ) {
		if ( GetAnimation( static_cast<int32_t>( id ) ) != nullptr ) {
			return static_cast<int32_t>( id );
		}
	}
	return -1;
}

/*
================
Q_Model::ChooseVariant

Variant 0 unless the entry draws at random among at least two; then r = GetInt( total weight ) and the
first variant whose running sum of weights reaches r. -1 without a generator or when the sums fall short.
================
*/
int32_t Q_Model::ChooseVariant( const Q_ModelAnimation *animation, Q_Random *random ) {
	if ( animation == nullptr || animation->variants.empty() ) {
		return -1;
	}
	// Variant 0 is returned without drawing, so the generator's sequence does not move on for such
	// entries.
	if ( !( animation->flags & Q_ModelAnimation::FLAG_RANDOM_VARIANT ) || animation->variants.size() < 2 ) {
		return 0;
	}
	if ( random == nullptr ) {
		return -1;
	}
	// With weights 3, 5, 2 the running sums are 3, 8, 10: r = 3 gives variant 0, r = 4 gives 1 and
	// r = 9 gives 2. An r of 0 takes variant 0 even if its weight is 0.
	const int64_t r = random->GetInt( animation->totalWeight );
	int64_t		  sum = 0;
	for ( size_t v = 0; v < animation->variants.size(); v++ ) {
		sum += animation->variants[v].weight;
		if ( sum >= r ) {
			return static_cast<int32_t>( v );
		}
	}
	return -1;
}

/*
================
Q_Model::GetVariantEvent
================
*/
const Q_ModelEvent *Q_Model::GetVariantEvent( const Q_AnimationVariant &variant, uint32_t i ) const {
	// i counts within the variant; the number found there is an index into the model's events.
	// With {7, 9}, i = 1 asks for event 9, and a negative entry gives null.
	if ( i >= variant.events.size() ) {
		return nullptr;
	}
	const int32_t e = variant.events[i];
	return e >= 0 ? GetEvent( static_cast<uint32_t>( e ) ) : nullptr;
}

/*
================
Q_Model::GetEventCommand
================
*/
bool Q_Model::GetEventCommand( const Q_ModelEvent &event, const uint8_t *&command, uint32_t &bytes ) const {
	command = nullptr;
	bytes = 0;
	// Added in 64 bits because offset 4294967280 plus size 32 would wrap to 16 and seem to fit.
	// With a pool of 100 bytes, offset 96 and size 4 end at 100 and pass, while offset 97 fails. A
	// true result promises at least 4 bytes at command.
	const uint64_t end = static_cast<uint64_t>( event.operandOffset ) + event.operandSize;
	if ( event.operandSize < 4 || end > operandPool.size() ) {
		return false;
	}
	command = operandPool.data() + event.operandOffset;
	bytes = event.operandSize;
	return true;
}

/*
================
Q_Model::FindParameter
================
*/
bool Q_Model::FindParameter( const Q_AnimationVariant &variant, int32_t key, float &value ) const {
	// The first entry with the key wins when a key is repeated. value is left as it was when
	// nothing matches, so a caller can preset a default.
	for ( int32_t p : variant.parameters ) {
		const Q_AnimationParameter *parameter = p >= 0 ? GetParameter( static_cast<uint32_t>( p ) ) : nullptr;
		if ( parameter != nullptr && parameter->key == key ) {
			value = parameter->value;
			return true;
		}
	}
	return false;
}

/*
================
Q_Model::GetSkeletonIndex
================
*/
int32_t Q_Model::GetSkeletonIndex() const {
	// A model that refers to its skeleton by name gives -1 here, and one that uses an index gives
	// an empty GetSkeletonName. Entries after the first are not consulted.
	return skeletonByIndex && !skeletonIndices.empty() ? skeletonIndices[0] : -1;
}

/*
================
Q_Model::GetSkeletonName
================
*/
const Q_PathString &Q_Model::GetSkeletonName() const {
	// Static, so that the returned reference stays valid when the model has no name to give.
	static const Q_PathString empty;
	return !skeletonByIndex && !skeletonNames.empty() ? skeletonNames[0] : empty;
}

/*
================
Q_Model::ChooseTextureSets
================
*/
void Q_Model::ChooseTextureSets( uint32_t maskA, uint32_t maskB, int32_t out[STAGES] ) const {
	// Stages are settled separately and the lowest matching set wins, so one set may serve several
	// stages. A stage that no set fits gets -1; the stored default sets are not consulted here.
	for ( uint32_t s = 0; s < STAGES; s++ ) {
		out[s] = -1;
		for ( size_t t = 0; t < textureSets.size(); t++ ) {
			if ( textureSets[t].stageFlags[s] && textureSets[t].MatchesMasks( maskA, maskB ) ) {
				out[s] = static_cast<int32_t>( t );
				break;
			}
		}
	}
}

/*
================
Q_Model::GetClothBoneList
================
*/
const Q_IndexList *Q_Model::GetClothBoneList( const Q_ClothAttachment &cloth ) const {
	return cloth.bone >= 0 ? GetClothBoneListAt( static_cast<uint32_t>( cloth.bone ) ) : nullptr;
}

/*
================
Q_Model::GetShapeGroup
================
*/
const Q_IndexList *Q_Model::GetShapeGroup( int32_t i ) const {
	return i >= 0 && static_cast<uint32_t>( i ) < shapeGroups.size() ? &shapeGroups[i] : nullptr;
}

/*
================
Q_Model::GetShapeGroupShape
================
*/
const Q_RigidShapeRecord *Q_Model::GetShapeGroupShape( int32_t group, uint32_t j ) const {
	// Goes from group to list entry to shape: if group 0 holds {4, 7}, j = 1 asks for shape 7. A
	// bad group, a j past the list and a negative entry give null.
	const Q_IndexList *list = GetShapeGroup( group );
	if ( list == nullptr || j >= list->indices.size() || list->indices[j] < 0 ) {
		return nullptr;
	}
	return GetRigidShape( static_cast<uint32_t>( list->indices[j] ) );
}

/*
================
Q_Model::AddAttachmentPoint
================
*/
void Q_Model::AddAttachmentPoint( const Q_ModelAttachmentPoint &point, uint32_t kind ) {
	// The edit count goes up with each add and each successful removal. Clear sets it back to 0,
	// so numbers from before and after a load cannot be compared.
	attachmentPoints.Add( point, kind );
	attachmentPointEdits++;
}

/*
================
Q_Model::RemoveAttachmentPoint

False, and no edit counted, outside the table.
================
*/
bool Q_Model::RemoveAttachmentPoint( uint32_t index, uint32_t kind ) {
	if ( !attachmentPoints.Remove( index, kind ) ) {
		return false;
	}
	attachmentPointEdits++;
	return true;
}
