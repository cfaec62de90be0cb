/*
 * Builds one model form in memory with a record in each section that the model tests read back.
 * RichModel fills the form by hand, with two small helpers for resource sets and mesh keys, and
 * puts the requested version on it without dropping what that version lacks; what reaches the
 * bytes is settled later, when the form is written. Several values sit at an edge, such as lists
 * longer than the reader keeps and indices past their targets, so the tests' expected numbers come
 * straight from these literals and the two must change together.
 */
#include "ModelFixture.h"

namespace {

ResourceSetForm Set( std::vector<int32_t> levels, std::vector<int32_t> indices, uint32_t maskA = 0, uint32_t maskB = 0 ) {
	ResourceSetForm set;
	set.levelMap = levels;
	set.indices = indices;
	set.maskA = maskA;
	set.maskB = maskB;
	return set;
}

// Only colour slot 0 is filled in. The reset has to come first, because the other slots must hold
// defined values: a test reads slot 1 back as 0xFFFFFFFF.
Q_MeshKey MeshKey( uint8_t shown, uint32_t color ) {
	Q_MeshKey key;
	ResetMeshKey( key );
	key.switchPresent = 1;
	key.colorsPresent = 1;
	key.shown = shown;
	key.colors.flags[0] = 1;
	key.colors.colors[0].value = color;
	key.colors.value = 0.5f;
	return key;
}

} // namespace

ModelForm RichModel( float version ) {
	ModelForm m;
	m.version = version;
	m.animationGroup = 7;
	m.flag = 3;
	m.spare = 0xDEADBEEF;
	m.skeletonIndices = { 4, 9 };

	ClothBoneListForm full;
	full.list.indices = { 1, 2 };
	full.list.name = "cape";
	full.list.extra[0] = 0x5A;
	ClothBoneListForm old;
	old.marker = 1.0f;
	old.list.indices = { 3 };
	ClothBoneListForm hem; // marker 1.1: the list's own version, with its name
	hem.marker = 1.1f;
	hem.list.indices = { 5 };
	hem.list.name = "hem";
	m.clothBoneLists = { full, old, hem };

	VectorForm vec;
	vec.value = Q_Vector( 1.0f, 2.0f, 3.0f, 4.0f );
	m.vectors = { vec };

	MeshSlotForm body;
	body.set = Set( { 0, 1, -1 }, { 10, 11 } );
	body.weightIndices = { 20, -1 };
	// This slot refers to its mesh by name, so after loading the name is found and asking for an
	// index gives -1. The slot before it does the opposite.
	MeshSlotForm named;
	named.set.byIndex = 0;
	named.set.levelMap = { 0 };
	named.set.names = { "Meshes\\sword.qms" };
	named.weightNames = { "" };
	m.meshSlots = { body, named };

	m.materialSets = { Set( { 0 }, { 30 } ) };
	// The two sets overlap on maskA but differ on maskB. A query of 0x1, 0x1 therefore picks only
	// the first set, and 0x4, 0x0 only the second, since 0x4 lies in 0xF but not in 0x3.
	TextureSetForm plain;
	plain.set = Set( { 0 }, { 40 }, 0x3, 0x1 );
	plain.stageFlags = { 0, 1 };
	TextureSetForm wide;
	wide.set = Set( { 0 }, { 41 }, 0xF, 0x0 );
	wide.stageFlags = std::vector<uint8_t>( 20, 1 ); // 20 bytes, 16 kept
	m.textureSets = { plain, wide };
	m.auxiliarySets = { Set( {}, {} ) };

	// Animation 0: two weighted variants, version 2 with every key group; animation 1: version 1.
	AnimationForm walk;
	walk.identifier = 100;
	walk.totalWeight = 10;
	walk.flags = 3;
	VariantForm v2;
	v2.weight = 6;
	v2.skeletalAnimation = 0;
	v2.meshTracks = { 0, -1 };
	v2.events = { 0, 5 };
	v2.parameters = { 1, 0, 9 };
	// Bits 0, 31 and 63 cover both ends of the mask and the last bit before a 32-bit boundary. The
	// number of set bits matters as well, because the child key lists are counted by it.
	std::vector<bool> childBits( 64, false );
	childBits[0] = childBits[31] = childBits[63] = true;
	v2.childMask = BitsForm::FromBits( childBits );
	v2.effectMask = BitsForm::FromBits( { true } );
	v2.clothMask = BitsForm::FromBits( { false, true } );
	v2.meshKeyMask = BitsForm::FromBits( { true, false } );
	KeyListForm<Q_MeshKey> meshList;
	meshList.times = { 0.0f, 1.0f };
	meshList.keys = { MeshKey( 1, 0xFF00FF00u ), MeshKey( 0, 0x80FFFFFFu ) };
	v2.meshKeys = { meshList, KeyListForm<Q_MeshKey>() };
	KeyListForm<Q_MaskKey> maskList;
	maskList.times = { 0.5f };
	maskList.keys = { { 1, 1 } };
	v2.maskKeys = { maskList };
	// One list for each of the three bits set in childMask. Changing the mask means changing this
	// size too. Only the last list gets a key, so a reader that loses its place in the empty ones
	// is noticed.
	v2.childKeys.resize( 3 );
	Q_ChildKey child;
	ResetChildKey( child );
	child.triggerPresent = 1;
	child.trigger = 1;
	v2.childKeys[2].times = { 0.25f };
	v2.childKeys[2].keys = { child };
	Q_EffectKey effect;
	ResetEffectKey( effect );
	effect.colorsPresent = 1;
	effect.state.value = 2.5f;
	v2.effectKeys.resize( 1 );
	v2.effectKeys[0].times = { 0.0f, 0.5f };
	v2.effectKeys[0].keys = { effect, effect };
	v2.clothKeys = { meshList };
	v2.materialKeys.times = { 0.75f };
	v2.materialKeys.keys = { { 0, 1 } };
	// Twenty entries per array, with patterns that make each position checkable: flags alternate,
	// texture sets equal their position, and children turn on from position 3.
	StageKeyForm stage;
	for ( int i = 0; i < 20; i++ ) {
		stage.stageFlags.push_back( static_cast<uint8_t>( i % 2 ) );
		stage.textureSets.push_back( i );
		stage.children.push_back( static_cast<uint8_t>( i >= 3 ) );
	}
	v2.stageKeys.times = { 0.0f };
	v2.stageKeys.keys = { stage };
	VariantForm v1;
	v1.version = 1;
	v1.weight = 4;
	v1.meshTracks = { 1, 0 };
	v1.childMask = BitsForm::FromBits( { true, true, true } );
	walk.variants = { v2, v1 };
	AnimationForm idle;
	idle.totalWeight = 1;
	VariantForm only;
	only.version = 1;
	idle.variants = { only };
	m.animations = { walk, idle };
	m.idMap = { 1, -1, 0, 7 }; // id 3 maps past the entries

	ChildModelForm childModel;
	childModel.base.index = 55;
	childModel.base.attachMode = 1;
	childModel.base.bone = 2;
	childModel.base.bits = BitsForm::FromBits( { true, false, true } );
	childModel.base.rotation = Q_Quaternion( 0.0f, 1.0f, 0.0f, 0.0f );
	childModel.base.offset = Q_Vector( 0.5f, 0.0f, 0.0f, 0.0f );
	childModel.startAnimation = 3;
	childModel.independent = 1;
	childModel.skinnedByParent = 1;
	m.childModels = { childModel };
	EffectAttachmentForm effectAttachment;
	effectAttachment.base.version = 105;
	effectAttachment.base.byIndex = 0;
	effectAttachment.base.path = "Effects\\glow.eft";
	effectAttachment.base.maskA = 0x6;
	m.effectAttachments = { effectAttachment };
	ClothAttachmentForm cloth;
	cloth.base.bone = 0;
	cloth.shapeGroup = 0;
	m.clothAttachments = { cloth };

	AttachmentPointForm hand;
	hand.attachMode = 1;
	hand.bone = 4;
	hand.turnWithBone = 1;
	hand.box = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.1f ), Q_Vector( 0.05f, 0.05f, 0.05f ) );
	AttachmentPointForm hit;
	hit.box = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.9f ), Q_Vector( 0.4f, 0.3f, 0.9f ) );
	m.points.kinds = { { hand }, {}, { hit, hand } };

	RigidShapeForm none;
	none.name = "marker";
	m.rigidShapes = { none };
	// Index 0 names the only rigid shape, while 5 points past it and must still load, giving no
	// shape when looked up.
	ShapeGroupForm group;
	group.list.indices = { 0, 5 };
	group.list.name = "shield";
	m.shapeGroups = { group };

	ParameterForm speed;
	speed.key = 1;
	speed.value = 1.5f;
	ParameterForm other;
	other.key = 2;
	other.value = -3.0f;
	// Stored in the opposite order to their keys, so that a lookup by key cannot pass by treating
	// the key as a position.
	m.parameters = { other, speed };

	// Each command is the opcode followed by two 32-bit operands, 12 bytes in all. The second one
	// therefore starts at offset 12 and the pool ends at 24, numbers the event tests rely on.
	AddEventCommand( m, 9, CommandBytes().U32( 0 ).U32( 0 ), 0.5f, 0, 1 );
	AddEventCommand( m, 4, CommandBytes().U32( 0 ).U32( 4 ), 0.5f, 1, 0 );

	m.meshStartFlags = { 1, 0 };
	m.defaultMaterialSet = 0;
	m.defaultTextureSets = { 1, -1, 0 };
	m.reservedIndex = 12;
	m.stageValues = std::vector<int32_t>( 18, 6 );
	return m;
}
