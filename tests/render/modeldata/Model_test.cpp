/*
 * Checks the model reader from end to end: a form from RichModel is turned into bytes, read into a
 * Q_Model and queried through its getters. The failure tests alter a form or its bytes, then
 * expect the read to return false and, where they look, the model to be empty. The hook tests
 * register static callbacks and take them away before they end, because other tests expect none.
 * Attachment point edits run on a loaded model, while the choice of a variant is tested on
 * animations built by hand with seeded generators.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"

#include <functional>
#include <set>

namespace {

// The same rich content goes in at each version, so a count of zero means that the version does
// not store the section, and a getter then answers its default: -1 for indices, 0 for flags and
// stage values.
TEST( ModelVersions, GatedSectionsFollowTheFloatVersion ) {
	// 1.3f and 1.4f lie below the doubles 1.3 and 1.4, 1.1f and 1.7f above 1.1 and 1.7: the gates must
	// compare floats, or these files misread.
	const float versions[] = { 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f };
	for ( float v : versions ) {
		SCOPED_TRACE( v );
		Q_Model model;
		ASSERT_TRUE( ReadModel( RichModel( v ), model ) );
		EXPECT_EQ( model.GetVersion(), v );
		EXPECT_EQ( model.GetMaterialSetCount(), v >= 1.1f ? 1u : 0u );
		EXPECT_EQ( model.GetClothBoneListCount(), v >= 1.3f ? 3u : 0u );
		EXPECT_EQ( model.GetRigidShapeCount(), v >= 1.4f ? 1u : 0u );
		EXPECT_EQ( model.GetShapeGroupCount(), v >= 1.4f ? 1u : 0u );
		EXPECT_EQ( model.GetVectorCount(), v >= 1.5f ? 1u : 0u );
		// The start flags, default sets and reserved index share one gate, and it is strict:
		// version 1.1 itself does not have them, 1.2 is the first that does.
		const bool defaults = v > 1.1f;
		EXPECT_EQ( model.GetMeshStartFlag( 0 ), defaults ? 1 : 0 );
		EXPECT_EQ( model.GetDefaultMaterialSet(), defaults ? 0 : -1 );
		EXPECT_EQ( model.GetDefaultTextureSet( 0 ), defaults ? 1 : -1 );
		EXPECT_EQ( model.GetDefaultTextureSet( 2 ), defaults ? 0 : -1 );
		EXPECT_EQ( model.GetDefaultTextureSet( 3 ), -1 ); // three stored: stages 3..15 stay -1
		EXPECT_EQ( model.GetReservedIndex(), defaults ? 12 : -1 );
		EXPECT_EQ( model.GetStageValue( 15 ), v >= 1.6f ? 6 : 0 ); // 18 stored, 16 kept
		// Sections after the gated ones are still found.
		EXPECT_EQ( model.GetEventCount(), 2u );
		EXPECT_EQ( model.GetAttachmentPoints().GetCount( 2 ), 2u );
	}
}

TEST( ModelVersions, UnlistedVersionsAndTagsFail ) {
	// 0.99999994f is the float just below 1.0f and 1.7000002f the one just above 1.7f. Both must
	// fail, so the version check may not use a tolerance.
	for ( float v : { 0.9f, 0.99999994f, 1.7000002f, 1.8f, 2.0f } ) {
		Q_Model model;
		EXPECT_FALSE( ReadModel( RichModel( v ), model ) ) << v;
		EXPECT_EQ( model.GetAnimationCount(), 0u );
	}
	std::vector<uint8_t> bytes = ModelBytes( RichModel( 1.7f ) );
	// The version is left valid here, so the damaged tag alone has to make the read fail.
	bytes[4] = 'X';
	Q_Model model;
	EXPECT_FALSE( ReadModel( bytes, model ) );
}

TEST( ModelRecords, EveryRecordRoundTrips ) {
	Q_Model model;
	ASSERT_TRUE( ReadModel( RichModel( 1.7f ), model ) );
	EXPECT_EQ( model.GetAnimationGroup(), 7 );
	EXPECT_EQ( model.GetFlag(), 3 );
	EXPECT_EQ( model.GetSkeletonReferenceCount(), 2u );
	EXPECT_EQ( model.GetSkeletonIndex(), 4 );
	EXPECT_TRUE( model.GetSkeletonName().IsEmpty() );

	// Cloth bone lists: marker 2.0 then a whole list; marker 1.0 is the list's own version.
	const Q_IndexList *cape = model.GetClothBoneListAt( 0 );
	ASSERT_NE( cape, nullptr );
	EXPECT_EQ( cape->indices, ( std::vector<int32_t>{ 1, 2 } ) );
	EXPECT_EQ( cape->name, Q_String( "cape" ) );
	EXPECT_EQ( cape->extra[0], 0x5A );
	// This list is written with marker 1.0, which has no name field. The next one, at 1.1, does
	// have a name, so reading both correctly shows that the marker decides whether a name follows.
	const Q_IndexList *old = model.GetClothBoneListAt( 1 );
	ASSERT_NE( old, nullptr );
	EXPECT_EQ( old->version, 1.0f );
	EXPECT_EQ( old->indices, ( std::vector<int32_t>{ 3 } ) );
	EXPECT_TRUE( old->name.IsEmpty() );
	const Q_IndexList *hem = model.GetClothBoneListAt( 2 );
	ASSERT_NE( hem, nullptr );
	EXPECT_EQ( hem->version, 1.1f );
	EXPECT_EQ( hem->name, Q_String( "hem" ) );
	EXPECT_EQ( hem->indices, ( std::vector<int32_t>{ 5 } ) );
	EXPECT_EQ( model.GetVector( 0 )->w, 4.0f );

	// Mesh slots and level maps; out-of-range levels and entries answer none.
	const Q_ModelMeshSlot *body = model.GetMeshSlot( 0 );
	ASSERT_NE( body, nullptr );
	// The stored level map is 0, 1, -1. Level 2 gives -1 because that is what is stored, level 3
	// because it is past the map; callers cannot tell the two apart.
	EXPECT_EQ( body->GetEntryForLevel( 0 ), 0 );
	EXPECT_EQ( body->GetEntryForLevel( 1 ), 1 );
	EXPECT_EQ( body->GetEntryForLevel( 2 ), -1 );
	EXPECT_EQ( body->GetEntryForLevel( 3 ), -1 );
	EXPECT_EQ( body->GetIndex( 1 ), 11 );
	EXPECT_EQ( body->GetIndex( 2 ), -1 );
	EXPECT_EQ( body->weightIndices, ( std::vector<int32_t>{ 20, -1 } ) );
	const Q_ModelMeshSlot *named = model.GetMeshSlot( 1 );
	ASSERT_NE( named->GetName( 0 ), nullptr );
	EXPECT_EQ( *named->GetName( 0 ), Q_String( "Meshes\\sword.qms" ) );
	EXPECT_EQ( named->GetIndex( 0 ), -1 );
	EXPECT_TRUE( named->weightNames[0].IsEmpty() );
	EXPECT_EQ( model.GetMeshSlot( 2 ), nullptr );

	// Texture sets: stage flags (20 stored, 16 kept) and the choice by masks.
	EXPECT_EQ( model.GetTextureSet( 0 )->GetFirstStage(), 1 );
	EXPECT_EQ( model.GetTextureSet( 1 )->stageFlags[15], 1 );
	int32_t chosen[Q_Model::STAGES];
	// Only set 0 matches these masks, and it flags stage 1 alone. Stage 0 must come back as -1, so
	// the call has to write stages for which it finds no set.
	model.ChooseTextureSets( 0x1, 0x1, chosen );
	EXPECT_EQ( chosen[0], -1 );
	EXPECT_EQ( chosen[1], 0 );
	// Now only set 1 matches. It flags stage 0 as well as stage 1, so both get index 1, and
	// nothing may remain from the call before.
	model.ChooseTextureSets( 0x4, 0x0, chosen );
	EXPECT_EQ( chosen[0], 1 );
	EXPECT_EQ( chosen[1], 1 );
	EXPECT_EQ( model.GetAuxiliarySetCount(), 1u );

	// Attachments.
	const Q_ChildModelAttachment *child = model.GetChildModel( 0 );
	ASSERT_NE( child, nullptr );
	EXPECT_EQ( child->index, 55 );
	EXPECT_EQ( child->bone, 2 );
	EXPECT_TRUE( child->animationBits.GetBit( 2 ) );
	EXPECT_EQ( child->rotation, Q_Quaternion( 0.0f, 1.0f, 0.0f, 0.0f ) );
	EXPECT_EQ( child->offset.x, 0.5f );
	EXPECT_EQ( child->startAnimation, 3 );
	EXPECT_EQ( child->independent, 1 );
	EXPECT_EQ( child->skinnedByParent, 1 );
	const Q_EffectAttachment *effect = model.GetEffectAttachment( 0 );
	EXPECT_EQ( effect->path, Q_String( "Effects\\glow.eft" ) );
	EXPECT_EQ( effect->rotation, Q_Quaternion() ); // version 105: identity, zero offset
	EXPECT_EQ( effect->offset.x, 0.0f );
	// The attachment's maskA is 0x6: 0x2 is among its bits and 0x1 is not. The zero second mask
	// rules nothing out.
	EXPECT_TRUE( effect->MatchesMasks( 0x2, 0 ) );
	EXPECT_FALSE( effect->MatchesMasks( 0x1, 0 ) );
	EXPECT_EQ( model.GetEffectDefinition( 0 ), nullptr ); // no hooks: null handle, load succeeds
	const Q_ClothAttachment *cloth = model.GetClothAttachment( 0 );
	EXPECT_EQ( cloth->shapeGroup, 0 );
	// Compares addresses, not contents: the attachment must resolve to the model's own list and
	// not to a copy.
	EXPECT_EQ( model.GetClothBoneList( *cloth ), cape );

	// Rigid shapes and shape groups: a stored index past the shapes answers none.
	EXPECT_EQ( model.GetRigidShape( 0 )->type, -1 );
	EXPECT_EQ( model.GetRigidShape( 0 )->name, Q_String( "marker" ) );
	// The group stores shape indices 0 and 5, but there is one shape. Position 1 exists in the
	// group and still gives null; the two lines after it test a group index past the end and a
	// negative one.
	EXPECT_EQ( model.GetShapeGroupShape( 0, 0 ), model.GetRigidShape( 0 ) );
	EXPECT_EQ( model.GetShapeGroupShape( 0, 1 ), nullptr );
	EXPECT_EQ( model.GetShapeGroupShape( 1, 0 ), nullptr );
	EXPECT_EQ( model.GetShapeGroupShape( -1, 0 ), nullptr );

	// Attachment points.
	const Q_AttachmentPointTable &points = model.GetAttachmentPoints();
	EXPECT_EQ( points.GetKindCount(), 3u );
	EXPECT_EQ( points.GetCount( 1 ), 0u );
	EXPECT_EQ( points.GetPoint( 0, 0 )->bone, 4 );
	EXPECT_EQ( points.GetPoint( 0, 0 )->turnWithBone, 1 );
	EXPECT_EQ( points.GetPoint( 2, 0 )->box.center.z, 0.9f );
	EXPECT_EQ( points.GetPoint( 2, 0 )->box.extents.y, 0.3f );

	// Events and the operand pool.
	ASSERT_EQ( model.GetEventCount(), 2u );
	EXPECT_EQ( model.GetEvent( 0 )->opcode, 9 );
	EXPECT_EQ( model.GetEvent( 0 )->flagA, 0 );
	// The first command takes 4 bytes of opcode and 8 of operands, so the second begins at 12.
	EXPECT_EQ( model.GetEvent( 1 )->operandOffset, 12u );
	const uint8_t *command = nullptr;
	uint32_t	   bytes = 0;
	ASSERT_TRUE( model.GetEventCommand( *model.GetEvent( 1 ), command, bytes ) );
	EXPECT_EQ( bytes, 12u );
	// The returned pointer is at the opcode, not at the operands. Bytes 0 to 3 hold opcode 4,
	// bytes 4 to 7 the first operand, which is 0, and byte 8 starts the second, which is 4.
	EXPECT_EQ( command[0], 4 );
	EXPECT_EQ( command[8], 4 );
}

TEST( ModelRecords, AnimationsVariantsAndKeys ) {
	Q_Model model;
	ASSERT_TRUE( ReadModel( RichModel( 1.7f ), model ) );
	EXPECT_EQ( model.GetAnimationCount(), 2u );
	EXPECT_EQ( model.GetAnimationIdCount(), 4u );
	EXPECT_EQ( model.GetAnimation( 0 ), &model.GetAnimation( 0 )[0] );
	// Animations are looked up by id through the map 1, -1, 0, 7, not by position. Id 0 leads to
	// entry 1, which has one variant, and id 2 to entry 0, which has two.
	EXPECT_EQ( model.GetAnimation( 0 )->GetVariantCount(), 1u );
	EXPECT_EQ( model.GetAnimation( 1 ), nullptr ); // maps to -1
	EXPECT_EQ( model.GetAnimation( 3 ), nullptr ); // maps past the entries
	EXPECT_EQ( model.GetAnimation( 4 ), nullptr ); // beyond the map
	EXPECT_EQ( model.GetAnimation( -1 ), nullptr );
	EXPECT_TRUE( model.HasAnimation( 2 ) );
	EXPECT_EQ( model.GetVariantCount( 2 ), 2u );
	// An id without an animation counts as having no variants, so a caller may ask for the count
	// before checking that the animation exists.
	EXPECT_EQ( model.GetVariantCount( 3 ), 0u );
	EXPECT_EQ( model.GetAnimationVariant( 2, 2 ), nullptr );
	EXPECT_EQ( model.GetFirstAnimationId(), 0 );

	const Q_ModelAnimation *walk = model.GetAnimation( 2 );
	EXPECT_EQ( walk->identifier, 100 );
	EXPECT_EQ( walk->totalWeight, 10u );
	EXPECT_TRUE( walk->Loops() );

	const Q_AnimationVariant &v2 = walk->variants[0];
	EXPECT_EQ( v2.weight, 6 );
	EXPECT_EQ( v2.skeletalAnimation, 0 );
	// The stored tracks are 0 and -1: mesh 0 has a track, mesh 1 is marked as having none, and
	// mesh 2 is past the list.
	EXPECT_TRUE( v2.HasMeshTrack( 0 ) );
	EXPECT_FALSE( v2.HasMeshTrack( 1 ) );
	EXPECT_FALSE( v2.HasMeshTrack( 2 ) );
	// 3 set bits of 64: three child key lists.
	EXPECT_EQ( v2.childMask.size, 64u );
	EXPECT_EQ( v2.childMask.setCount, 3u );
	// Bit 63 is the last of the 64. Asking for bit 64 must answer off and not read beyond the
	// words.
	EXPECT_TRUE( v2.IsChildOn( 63 ) );
	EXPECT_FALSE( v2.IsChildOn( 64 ) );
	ASSERT_EQ( v2.childKeys.size(), 3u );
	ASSERT_NE( v2.GetChildKeys( 2 ), nullptr );
	EXPECT_EQ( v2.GetChildKeys( 2 )->GetCount(), 1u );
	EXPECT_EQ( v2.GetChildKeys( 2 )->keys[0].trigger, 1 );
	EXPECT_EQ( v2.GetChildKeys( 3 ), nullptr );
	const Q_KeyList<Q_MeshKey> *mesh = v2.GetMeshKeys( 0 );
	ASSERT_NE( mesh, nullptr );
	EXPECT_EQ( mesh->times, ( std::vector<float>{ 0.0f, 1.0f } ) );
	EXPECT_EQ( mesh->keys[0].shown, 1 );
	EXPECT_EQ( mesh->keys[0].colors.colors[0].value, 0xFF00FF00u );
	// The fixture set only colour 0, so colour 1 shows the value left by the key's reset.
	EXPECT_EQ( mesh->keys[0].colors.colors[1].value, 0xFFFFFFFFu );
	EXPECT_EQ( mesh->keys[1].colors.value, 0.5f );
	// An empty list that is present is not the same as no list: this returns a list with count 0,
	// while the version 1 variant below returns null. Callers have to handle both.
	EXPECT_EQ( v2.GetMeshKeys( 1 )->GetCount(), 0u );
	EXPECT_EQ( v2.GetMaskKeys( 0 )->keys[0].value, 1 );
	EXPECT_EQ( v2.GetEffectKeys( 0 )->keys[1].state.value, 2.5f );
	EXPECT_EQ( v2.GetClothKeys( 0 )->GetCount(), 2u );
	EXPECT_EQ( v2.materialKeys.keys[0].children, 1 );
	// A 20-entry texture-stage key keeps the first 16 of each array.
	const Q_StageKey &stage = v2.stageKeys.keys[0];
	// Positions 14 and 15 are the last two that are kept, and they differ in the alternating
	// pattern, so a shift by one entry would show. The children pattern is checked on both sides
	// of its change at position 3.
	EXPECT_EQ( stage.stageFlags[15], 1 );
	EXPECT_EQ( stage.stageFlags[14], 0 );
	EXPECT_EQ( stage.textureSets[15], 15 );
	EXPECT_EQ( stage.children[2], 0 );
	EXPECT_EQ( stage.children[15], 1 );

	// Version 1: no mesh key mask, every key list empty.
	const Q_AnimationVariant &v1 = walk->variants[1];
	EXPECT_EQ( v1.meshKeyMask.size, 0u );
	EXPECT_EQ( v1.GetMeshKeys( 0 ), nullptr );
	EXPECT_EQ( v1.GetChildKeys( 0 ), nullptr );
	EXPECT_EQ( v1.stageKeys.GetCount(), 0u );
	EXPECT_TRUE( v1.IsChildOn( 2 ) );

	// Event and parameter lists index the model's records; indices past them answer none.
	EXPECT_EQ( model.GetVariantEvent( v2, 0 ), model.GetEvent( 0 ) );
	EXPECT_EQ( model.GetVariantEvent( v2, 1 ), nullptr );
	EXPECT_EQ( model.GetVariantEvent( v2, 2 ), nullptr );
	float value = 0.0f;
	// The variant's parameter list is 1, 0, 9. Entry 1 has key 1 and value 1.5, entry 0 has key 2
	// and value -3. Key 3 makes the search go through the whole list, including index 9, which is
	// past the model's parameters and must be passed over. The version 1 variant lists none.
	EXPECT_TRUE( model.FindParameter( v2, 1, value ) );
	EXPECT_EQ( value, 1.5f );
	EXPECT_TRUE( model.FindParameter( v2, 2, value ) );
	EXPECT_EQ( value, -3.0f );
	EXPECT_FALSE( model.FindParameter( v2, 3, value ) );
	EXPECT_FALSE( model.FindParameter( v1, 1, value ) );
}

// Lowers the versions of single records while the model stays at 1.7. The form still holds the
// newer fields, but they are not stored for such records, so the reader must supply defaults: no
// skinning by the parent, identity rotation, zero offset, no shape group and no flagged stage.
TEST( ModelRecords, OlderRecordVersions ) {
	ModelForm form = RichModel( 1.7f );
	form.childModels[0].version = 100;
	form.childModels[0].base.version = 105;
	form.clothAttachments[0].version = 100;
	form.textureSets[0].version = 100;
	form.animations.clear();
	// Both the id map and the operand pool depend on another list being filled. If the reader
	// expected either one here, it would take the bytes of the next section for it.
	form.idMap = { 0, 1 }; // not stored without animations
	form.events.clear();
	form.operandPool = { 1, 2, 3 }; // not stored without events
	Q_Model model;
	ASSERT_TRUE( ReadModel( form, model ) );
	EXPECT_EQ( model.GetChildModel( 0 )->skinnedByParent, 0 );
	EXPECT_EQ( model.GetChildModel( 0 )->rotation, Q_Quaternion() );
	EXPECT_EQ( model.GetChildModel( 0 )->offset.x, 0.0f );
	EXPECT_EQ( model.GetClothAttachment( 0 )->shapeGroup, -1 );
	EXPECT_EQ( model.GetTextureSet( 0 )->GetFirstStage(), -1 );
	EXPECT_FALSE( model.HasAnimation( 0 ) );
	EXPECT_EQ( model.GetFirstAnimationId(), -1 );
	EXPECT_EQ( model.GetOperandPoolSize(), 0u );
}

// Bad offsets and sizes do not fail the load; they are refused when a command is asked for.
// GetEventCommand must therefore be checked by its result before the pointer is used.
TEST( ModelRecords, EventCommandsInsideThePoolOnly ) {
	ModelForm form = RichModel( 1.7f );
	form.events[0].operandSize = 3;	   // shorter than the opcode
	form.events[1].operandOffset = 20; // 20 + 12 leaves the 24-byte pool
	EventForm wrap = form.events[1];
	// In 32 bits 0xFFFFFFF0 + 0x20 gives 0x10, which would look as if it fitted in the 24-byte
	// pool. The range check must not depend on that sum.
	wrap.operandOffset = 0xFFFFFFF0u; // offset + size wraps 32 bits
	wrap.operandSize = 0x20;
	form.events.push_back( wrap );
	Q_Model model;
	ASSERT_TRUE( ReadModel( form, model ) );
	for ( uint32_t e = 0; e < 3; e++ ) {
		// Both outputs start with values other than null and zero, so the checks below prove that
		// a refused command resets them. The pointer is only compared, not read through.
		const uint8_t *command = reinterpret_cast<const uint8_t *>( 1 );
		uint32_t	   bytes = 1;
		EXPECT_FALSE( model.GetEventCommand( *model.GetEvent( e ), command, bytes ) ) << e;
		EXPECT_EQ( command, nullptr );
		EXPECT_EQ( bytes, 0u );
	}
}

// One way to spoil a good form: breakIt changes it in place, and name says in a failure message
// which case it was.
struct BreakCase {
	const char						  *name;
	std::function<void( ModelForm & )> breakIt;
};

TEST( ModelBadInput, BrokenMustMatchValuesFailAndClear ) {
	// Each entry changes one value that the reader must refuse. Besides versions and trailers,
	// there are shape types that are not accepted, events without a pool, a set count of 2 in a
	// mask with one bit, and a bit count whose words could not fit in the data.
	const BreakCase cases[] = {
		{ "resource set version", []( ModelForm &m ) { m.meshSlots[0].set.version = 101; } },
		{ "mesh slot trailer", []( ModelForm &m ) { m.meshSlots[1].trailer = 99; } },
		{ "material set trailer", []( ModelForm &m ) { m.materialSets[0].trailer = 101; } },
		{ "auxiliary set trailer", []( ModelForm &m ) { m.auxiliarySets[0].trailer = 0; } },
		{ "texture set version", []( ModelForm &m ) { m.textureSets[1].version = 102; } },
		{ "index list version", []( ModelForm &m ) { m.clothBoneLists[0].list.version = 1.2f; } },
		{ "index list marker", []( ModelForm &m ) { m.clothBoneLists[0].marker = 1.5f; } },
		{ "old index list version", []( ModelForm &m ) { m.clothBoneLists[1].marker = 0.5f; } },
		{ "vector version", []( ModelForm &m ) { m.vectors[0].version = 1.1f; } },
		{ "shape group trailer", []( ModelForm &m ) { m.shapeGroups[0].trailer = 2.0f; } },
		{ "parameter version", []( ModelForm &m ) { m.parameters[1].version = 101; } },
		{ "attachment version", []( ModelForm &m ) { m.childModels[0].base.version = 107; } },
		{ "child version", []( ModelForm &m ) { m.childModels[0].version = 102; } },
		{ "effect version", []( ModelForm &m ) { m.effectAttachments[0].version = 101; } },
		{ "cloth version", []( ModelForm &m ) { m.clothAttachments[0].version = 99; } },
		{ "rigid shape version", []( ModelForm &m ) { m.rigidShapes[0].version = 1.1f; } },
		{ "rigid shape type 2", []( ModelForm &m ) { m.rigidShapes[0].type = 2; } },
		{ "rigid shape type 5", []( ModelForm &m ) { m.rigidShapes[0].type = 5; } },
		{ "typed shape without a reader", []( ModelForm &m ) { m.rigidShapes[0].type = 3; } },
		{ "point version", []( ModelForm &m ) { m.points.kinds[0][0].version = 100; } },
		{ "point table version", []( ModelForm &m ) { m.points.version = 101; } },
		{ "animation version", []( ModelForm &m ) { m.animations[1].version = 99; } },
		{ "variant version 0", []( ModelForm &m ) { m.animations[1].variants[0].version = 0; } },
		{ "variant version 3", []( ModelForm &m ) { m.animations[1].variants[0].version = 3; } },
		{ "events with an empty pool", []( ModelForm &m ) { m.operandPool.clear(); } },
		{ "set count above the bit count", []( ModelForm &m ) { m.animations[0].variants[0].effectMask.setCount = 2; } },
		{ "bit words past the data", []( ModelForm &m ) { m.childModels[0].base.bits.size = 0x7FFFFFFF; } },
	};
	for ( const BreakCase &c : cases ) {
		// A new form and a new model for each case, so that no change carries over to the next
		// one.
		ModelForm form = RichModel( 1.7f );
		c.breakIt( form );
		Q_Model model;
		EXPECT_FALSE( ReadModel( form, model ) ) << c.name;
		// Mesh slots, events and points stand for the rest of the model. A failure may come after
		// some sections have been read, and those must not stay behind half loaded.
		EXPECT_EQ( model.GetMeshSlotCount(), 0u ) << c.name;
		EXPECT_EQ( model.GetEventCount(), 0u ) << c.name;
		EXPECT_EQ( model.GetAttachmentPoints().GetKindCount(), 0u ) << c.name;
	}
}

TEST( ModelBadInput, HugeCountsFailBeforeAllocating ) {
	// Each header count in turn set to 0x7FFFFFFF: the reader must refuse it against the bytes left.
	const std::vector<uint8_t> good = ModelBytes( RichModel( 1.7f ) );
	// The counts start at byte 18 and take four bytes each, so the last of the sixteen, word 15,
	// is at bytes 78 to 81. A change to the header's layout must be followed here.
	const size_t			   countsAt = 12 + 6;
	for ( size_t word = 0; word < 16; word++ ) {
		std::vector<uint8_t> bytes = good;
		const size_t		 at = countsAt + 4 * word;
		// Little-endian, with the low byte first. The top byte is 0x7F and not 0xFF, so the count
		// stays positive even when taken as a signed number.
		bytes[at] = 0xFF;
		bytes[at + 1] = 0xFF;
		bytes[at + 2] = 0xFF;
		bytes[at + 3] = 0x7F;
		Q_Model model;
		EXPECT_FALSE( ReadModel( bytes, model ) ) << word;
	}
}

// A rigid-body shape type 3 whose stored form is one u32 that must be 77.
int	  g_liveShapes = 0;
// Null reports failure and must fail the whole load. The counter moves only after the checks, so a
// refused shape needs no destroy call.
void *ReadTestShape( int32_t type, Q_ByteReader &in ) {
	uint32_t v = 0;
	if ( type != 3 || !in.ReadU32( v ) || v != 77 ) {
		return nullptr;
	}
	g_liveShapes++;
	return new uint32_t( v );
}
// Has to cast back to uint32_t, the type that ReadTestShape allocated, because the model holds the
// shape as an untyped pointer.
void DestroyTestShape( int32_t, void *shape ) {
	g_liveShapes--;
	delete static_cast<uint32_t *>( shape );
}

TEST( ModelHooks, RigidShapesReadByTheirTypesReader ) {
	const Q_RigidShapeReader reader = { ReadTestShape, DestroyTestShape };
	// Type 2 cannot be given a reader at all, which agrees with the bad-input case where a type 2
	// shape fails.
	EXPECT_FALSE( Q_RigidShapeRecord::SetShapeReader( 2, &reader ) );
	ASSERT_TRUE( Q_RigidShapeRecord::SetShapeReader( 3, &reader ) );
	ModelForm form = RichModel( 1.7f );
	form.rigidShapes[0].type = 3;
	form.rigidShapes[0].shapeBytes = { 77, 0, 0, 0 };
	{
		Q_Model model;
		ASSERT_TRUE( ReadModel( form, model ) );
		ASSERT_NE( model.GetRigidShape( 0 )->shape, nullptr );
		EXPECT_EQ( g_liveShapes, 1 );
		model.Clear();
		EXPECT_EQ( g_liveShapes, 0 );
		// 78 is not the value the test reader accepts. The model is already empty at this point,
		// so the count must stay at 0 and the failed read may not destroy a shape that was never
		// made.
		form.rigidShapes[0].shapeBytes = { 78, 0, 0, 0 };
		EXPECT_FALSE( ReadModel( form, model ) );
		EXPECT_EQ( g_liveShapes, 0 );
	}
	// The registration is static and would last beyond this test, while the bad-input test expects
	// type 3 to have no reader.
	Q_RigidShapeRecord::SetShapeReader( 3, nullptr );
}

int					g_acquired = 0;
int					g_released = 0;
// Returns a made-up handle with the attachment's mask in it, so the test can tell which attachment
// it was made for: 0x1000 + 0x6 gives 0x1006. It points to no object and must not be dereferenced.
Q_EffectDefinition *AcquireEffect( const Q_EffectAttachment &attachment ) {
	g_acquired++;
	return reinterpret_cast<Q_EffectDefinition *>( static_cast<uintptr_t>( 0x1000 + attachment.maskA ) );
}
void ReleaseEffect( Q_EffectDefinition * ) {
	g_released++;
}
// Gets each event while the model is read and may change it. The 7 is in neither of the fixture's
// events, so finding it in flagB shows that the hook ran.
void MarkEvents( Q_ModelEvent &event ) {
	event.flagA = event.opcode == 4 ? 1 : 0;
	event.flagB = 7;
}

TEST( ModelHooks, EffectDefinitionsAndEventHook ) {
	const Q_EffectDefinitionHooks hooks = { AcquireEffect, ReleaseEffect };
	Q_Model::SetEffectDefinitionHooks( &hooks );
	Q_SetModelEventReadHook( MarkEvents );
	{
		Q_Model model;
		ASSERT_TRUE( ReadModel( RichModel( 1.7f ), model ) );
		EXPECT_EQ( g_acquired, 1 );
		EXPECT_EQ( model.GetEffectDefinition( 0 ), reinterpret_cast<Q_EffectDefinition *>( 0x1006 ) );
		EXPECT_EQ( model.GetEvent( 0 )->flagB, 7 );
		EXPECT_EQ( model.GetEvent( 1 )->flagA, 1 );
		// A failed read after the effects releases what it acquired.
		ModelForm broken = RichModel( 1.7f );
		broken.operandPool.clear();
		// This reads into a model that already holds an effect. The old one is released, the new
		// one is acquired and then released on failure, which gives two of each.
		EXPECT_FALSE( ReadModel( broken, model ) );
		EXPECT_EQ( g_acquired, 2 );
		EXPECT_EQ( g_released, 2 );
	}
	// Both hooks are static; if they stayed, later loads would keep changing the counters and the
	// events' flags.
	Q_Model::SetEffectDefinitionHooks( nullptr );
	Q_SetModelEventReadHook( nullptr );
}

TEST( AttachmentPoints, AddRemoveCopyAndEdits ) {
	Q_Model model;
	ASSERT_TRUE( ReadModel( RichModel( 1.7f ), model ) );
	// A reference to the model's own table, so each edit below shows through it without being
	// fetched again.
	const Q_AttachmentPointTable &table = model.GetAttachmentPoints();
	Q_ModelAttachmentPoint		  point;
	EXPECT_EQ( point.attachMode, -1 );
	EXPECT_EQ( point.box.orientation, Q_Quaternion() );
	point.SetAttachment( 1, 3 );
	point.SetTurnWithBone( true );

	// A kind beyond the table grows it with empty kinds.
	model.AddAttachmentPoint( point, 6 );
	EXPECT_EQ( table.GetKindCount(), 7u );
	EXPECT_EQ( table.GetCount( 5 ), 0u );
	EXPECT_EQ( table.GetCount( 6 ), 1u );
	EXPECT_EQ( table.GetPoint( 6, 0 )->bone, 3 );
	EXPECT_EQ( model.GetAttachmentPointEdits(), 1u );

	// Removing keeps the order; the only point of a kind leaves it empty, and adding makes one again.
	model.AddAttachmentPoint( point, 2 );
	EXPECT_EQ( table.GetCount( 2 ), 3u );
	// Removal takes the position first and then the kind, the reverse of GetPoint. Kind 2 held
	// hit, hand and the new point; without hit, the bones are 4 and 3.
	EXPECT_TRUE( model.RemoveAttachmentPoint( 0, 2 ) );
	EXPECT_EQ( table.GetPoint( 2, 0 )->bone, 4 );
	EXPECT_EQ( table.GetPoint( 2, 1 )->bone, 3 );
	EXPECT_TRUE( model.RemoveAttachmentPoint( 0, 0 ) );
	EXPECT_EQ( table.GetCount( 0 ), 0u );
	EXPECT_EQ( table.GetPoint( 0, 0 ), nullptr );
	model.AddAttachmentPoint( point, 0 );
	EXPECT_EQ( table.GetCount( 0 ), 1u );
	// Three additions and two removals have succeeded by now, and each counts as one edit.
	EXPECT_EQ( model.GetAttachmentPointEdits(), 5u );

	// Out of range: nothing happens, nothing counts.
	Q_ModelAttachmentPoint copy;
	EXPECT_FALSE( model.RemoveAttachmentPoint( 5, 2 ) );
	EXPECT_FALSE( model.RemoveAttachmentPoint( 0, 99 ) );
	// Kind 1 exists but is empty, and kind 99 does not exist. Either way the copy must be left as
	// it was, hence the check that its bone is still -1.
	EXPECT_FALSE( table.CopyPoint( 1, 0, copy ) );
	EXPECT_FALSE( table.CopyPoint( 99, 0, copy ) );
	EXPECT_EQ( copy.bone, -1 );
	EXPECT_EQ( table.GetCount( 99 ), 0u );
	EXPECT_EQ( model.GetAttachmentPointEdits(), 5u );
	EXPECT_TRUE( table.CopyPoint( 0, 0, copy ) );
	EXPECT_EQ( copy.bone, 3 );
	EXPECT_EQ( copy.turnWithBone, 1 );
}

class VariantChoice : public testing::Test {
protected:
	void SetUp() override { SetFloatingPointMode(); }

	// Leaves out everything the choice does not need. The default flags, 3, ask for a random draw;
	// with 1, as in one of the edge cases, the first variant is taken without one.
	static Q_ModelAnimation Animation( std::vector<int32_t> weights, uint32_t total, uint32_t flags = 3 ) {
		Q_ModelAnimation a;
		a.totalWeight = total;
		a.flags = flags;
		for ( int32_t w : weights ) {
			Q_AnimationVariant v;
			v.weight = w;
			a.variants.push_back( v );
		}
		return a;
	}
};

TEST_F( VariantChoice, WeightsThreeThreeFour ) {
	// r 0..3 gives variant 0, 4..6 variant 1, 7..9 variant 2.
	const Q_ModelAnimation a = Animation( { 3, 3, 4 }, 10 );
	std::set<uint32_t>	   draws;
	// Tries seeds until all ten possible draws have been seen. The limit keeps the loop finite,
	// and the size check at the end fails if a value never came up.
	for ( uint32_t seed = 1; draws.size() < 10 && seed < 1000; seed++ ) {
		Q_Random random;
		random.Seed( seed );
		// The copy makes the same draw ahead of time, so the test knows r without disturbing the
		// generator under test. It also serves to compare the state of both afterwards.
		Q_Random	   copy = random;
		const uint32_t r = copy.GetInt( 10 );
		draws.insert( r );
		const int32_t expected = r <= 3 ? 0 : ( r <= 6 ? 1 : 2 );
		EXPECT_EQ( Q_Model::ChooseVariant( &a, &random ), expected ) << r;
		EXPECT_EQ( random.Next(), copy.Next() ); // exactly one draw taken
	}
	EXPECT_EQ( draws.size(), 10u );
}

TEST_F( VariantChoice, EdgeCases ) {
	// One generator serves all the cases in turn. The case whose sums fall short needs a draw
	// above 0, so changing the seed or the order of the cases could change its result.
	Q_Random random;
	random.Seed( 5 );
	struct Case {
		const char		*name;
		Q_ModelAnimation animation;
		bool			 withGenerator;
		int32_t			 expected;
	} const cases[] = {
		{ "total weight 0 draws 0", Animation( { 3, 3, 4 }, 0 ), true, 0 },
		{ "weight 0 at the front takes r 0", Animation( { 0, 5 }, 0 ), true, 0 },
		{ "sums fall short", Animation( { 0, 0 }, 1000000 ), true, -1 },
		{ "no generator", Animation( { 3, 3, 4 }, 10 ), false, -1 },
		{ "not drawn at random", Animation( { 3, 3, 4 }, 10, 1 ), false, 0 },
		{ "one variant", Animation( { 3 }, 10 ), false, 0 },
		{ "no variants", Animation( {}, 10 ), true, -1 },
	};
	for ( const Case &c : cases ) {
		// A generator is needed only when there is something to draw: with one variant, or with
		// the random flag off, null is fine and gives 0, but with several weighted variants it
		// gives -1.
		EXPECT_EQ( Q_Model::ChooseVariant( &c.animation, c.withGenerator ? &random : nullptr ), c.expected ) << c.name;
	}
	EXPECT_EQ( Q_Model::ChooseVariant( nullptr, &random ), -1 );
}

} // namespace
