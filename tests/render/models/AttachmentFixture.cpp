/*
 * Writes a small set of skeleton, model and mesh files and supplies fake effect, cloth and rigid
 * body back ends that record what is asked of them. World ties these together: Open writes the
 * files, installs the hooks and fakes and starts the manager, InitModel loads one of the files by
 * name, and Close takes everything down again. The cloth fakes keep their state in static members
 * behind the global service table, so one World at a time can use them.
 */
#include "tests/render/models/AttachmentFixture.h"

#include <algorithm>

#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "tools/ByteSink.h"
#include "tools/ModelWriters.h"
#include "tools/SampleMeshes.h"

namespace attach {

namespace {

// The three bits match the three entries of the mesh slot's levelMap below.
BitsForm AllLevels() {
	return BitsForm::FromBits( { true, true, true } );
}

// The trigger is marked present in both cases, so a key states either released (1) or following
// (0). Zeroing comes before ResetColorState, as it would wipe the colors otherwise.
Q_ChildKey FollowKey( bool released ) {
	Q_ChildKey key = {};
	ResetColorState( key.colors );
	key.triggerPresent = 1;
	key.trigger = released ? 1 : 0;
	return key;
}

// Turns on every child, effect and cloth. The counts must agree with the attachment lists of the
// model that gets the variant: the holder has two children and one effect, hence 2, 1, 0.
VariantForm Variant( int32_t skeletal, uint32_t children, uint32_t effects, uint32_t cloths ) {
	VariantForm v;
	v.skeletalAnimation = skeletal;
	v.childMask = BitsForm::FromBits( std::vector<bool>( children, true ) );
	v.effectMask = BitsForm::FromBits( std::vector<bool>( effects, true ) );
	v.clothMask = BitsForm::FromBits( std::vector<bool>( cloths, true ) );
	return v;
}

// The total weight of 1 stands for the single variant; whoever adds another must raise it, as the
// blade does.
AnimationForm Looping( int32_t id, const VariantForm &v ) {
	AnimationForm a;
	a.identifier = id;
	a.flags = Q_ModelAnimation::FLAG_LOOPS;
	a.totalWeight = 1;
	a.variants = { v };
	return a;
}

void Save( const ModelForm &form, const std::string &folder, const char *name ) {
	ByteSink sink;
	WriteModel( sink, form );
	sink.Save( folder + "/" + name );
}

// Returns the address of one shared static, which is non-null and so counts as a shape, and leaves
// the byte reader where it was. FreeShape therefore has nothing to free.
void *ReadShape( int32_t, Q_ByteReader & ) {
	static int shape;
	return &shape;
}

void FreeShape( int32_t, void * ) {
}

const Q_RigidShapeReader kShapes = { ReadShape, FreeShape };

// Makes up a distinct pointer for each index without any object behind it, so it may be compared
// but not dereferenced. The added base keeps index 0 from becoming a null pointer, which is the
// answer for negative indices.
Q_EffectDefinition *AcquireDefinition( const Q_EffectAttachment &entry ) {
	return entry.index >= 0 ? reinterpret_cast<Q_EffectDefinition *>( static_cast<uintptr_t>( 0x1000 + entry.index ) ) : nullptr;
}

void ReleaseDefinition( Q_EffectDefinition * ) {
}

const Q_EffectDefinitionHooks kDefinitions = { AcquireDefinition, ReleaseDefinition };

} // namespace

// Gives the backslash form used for paths stored inside the files and passed to the loader: folder
// "/tmp/a" and name "rig.qsk" become "\tmp\a\rig.qsk". Writing to disk uses the plain folder
// instead.
std::string EnginePath( const std::string &folder, const char *name ) {
	std::string text = folder + "/" + name;
	std::replace( text.begin(), text.end(), '/', '\\' );
	return text;
}

// Must run before a model with effects or rigid shapes is loaded. RemoveModelHooks has to list the
// same shape types, or a reader stays registered.
void InstallModelHooks() {
	Q_Model::SetEffectDefinitionHooks( &kDefinitions );
	for ( int32_t type : { 0, 1, 3, 4 } ) {
		Q_RigidShapeRecord::SetShapeReader( type, &kShapes );
	}
}

void RemoveModelHooks() {
	Q_Model::SetEffectDefinitionHooks( nullptr );
	for ( int32_t type : { 0, 1, 3, 4 } ) {
		Q_RigidShapeRecord::SetShapeReader( type, nullptr );
	}
}

/*
============
WriteFiles
============
*/
void WriteFiles( const std::string &folder ) {
	SkeletonForm rig;
	rig.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 2.0f ) };
	rig.referencePositions = rig.bindPositions;
	rig.bindRotations.assign( 3, Q_Quaternion() );
	// Each bone is name, flags, parent and values: hand and head both hang from the root.
	rig.bones = { { "root", 0, -1, { 0, 0 } }, { "hand", 4, 0, { 0, 0 } }, { "head", 2, 0, { 0, 0 } } };
	BoneTrackForm swing;
	swing.times = { 0.0f, 1.0f };
	// The hand travels 2 along y between times 0 and 1, while the root's track stays empty.
	swing.positions = { Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 2.0f, 0.0f ) };
	swing.rotations.assign( 2, Q_Quaternion() );
	BoneTrackForm still = swing;
	// Same key times as the swing but equal positions, so the rest animation holds the hand in
	// place.
	still.positions = { Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ) };
	SkeletalAnimationForm a0;
	a0.name = "swing";
	a0.tracks = { BoneTrackForm(), swing };
	SkeletalAnimationForm a1;
	a1.name = "rest";
	a1.tracks = { BoneTrackForm(), still };
	rig.animations = { a0, a1 };
	ByteSink rigBytes;
	WriteSkeleton( rigBytes, rig );
	rigBytes.Save( folder + "/rig.qsk" );

	ModelForm			 blade;
	EffectAttachmentForm glow;
	glow.base.index = 0;
	glow.base.attachMode = 0;
	glow.base.bits = AllLevels();
	blade.effectAttachments = { glow };
	// The blade has no skeleton, hence skeletal animation -1. Its two variants are identical, so a
	// random choice between them gives the same result either way.
	AnimationForm shine = Looping( 0, Variant( -1, 0, 1, 0 ) );
	shine.flags |= Q_ModelAnimation::FLAG_RANDOM_VARIANT;
	shine.variants.push_back( shine.variants[0] );
	shine.totalWeight = 2;
	blade.animations = { shine };
	blade.idMap = { 0 };
	Save( blade, folder, "blade.qmd" );

	ModelForm holder;
	holder.skeletonByIndex = 0;
	holder.skeletonNames = { EnginePath( folder, "rig.qsk" ) };
	ChildModelForm onHand;
	onHand.base.byIndex = 0;
	onHand.base.path = EnginePath( folder, "blade.qmd" );
	onHand.base.attachMode = 1;
	onHand.base.bone = 1;
	onHand.base.bits = AllLevels();
	onHand.base.maskA = 1;
	onHand.childAttachMode = 0;
	onHand.startAnimation = 0;
	// Starts as a copy of the first child, then drops the bone: mode 0 and bone -1 instead of mode
	// 1 on the hand.
	ChildModelForm atOrigin = onHand;
	atOrigin.base.attachMode = 0;
	atOrigin.base.bone = -1;
	atOrigin.base.maskA = 2;
	atOrigin.base.maskB = 1;
	holder.childModels = { onHand, atOrigin };
	EffectAttachmentForm spark;
	spark.base.index = 0;
	spark.base.attachMode = 1;
	spark.base.bone = 1;
	spark.base.bits = AllLevels();
	spark.base.offset = Q_Vector( 0.0f, 0.0f, 0.5f, 0.0f );
	holder.effectAttachments = { spark };
	VariantForm				swinging = Variant( 0, 2, 1, 0 );
	KeyListForm<Q_ChildKey> release;
	// Child 0 follows at time 0 and is released by the key at 0.6. Key lists go by child order, so
	// the empty second list leaves child 1 without keys.
	release.times = { 0.0f, 0.6f };
	release.keys = { FollowKey( false ), FollowKey( true ) };
	swinging.childKeys = { release, KeyListForm<Q_ChildKey>() };
	VariantForm				throwing = Variant( 0, 2, 1, 0 );
	KeyListForm<Q_ChildKey> thrown;
	// The reverse of the swing's keys: released at 0 and again at 0.3, then following at 0.8.
	thrown.times = { 0.0f, 0.3f, 0.8f };
	thrown.keys = { FollowKey( true ), FollowKey( true ), FollowKey( false ) };
	throwing.childKeys = { thrown, KeyListForm<Q_ChildKey>() };
	// SWING and THROW both play skeletal animation 0, so the hand moves alike and they differ in
	// the child keys alone.
	holder.animations = { Looping( SWING, swinging ), Looping( REST, Variant( 1, 2, 1, 0 ) ), Looping( THROW, throwing ) };
	holder.idMap = { 0, 1, 2 };
	Save( holder, folder, "holder.qmd" );

	ModelForm clothed;
	clothed.skeletonByIndex = 0;
	clothed.skeletonNames = holder.skeletonNames;
	ClothBoneListForm anchors;
	// Index 9 lies past the rig's three bones, so code walking this list meets an entry with no
	// bone.
	anchors.list.indices = { 1, 2, 9 };
	clothed.clothBoneLists = { anchors };
	ClothAttachmentForm banner;
	banner.base.index = 0;
	banner.base.bone = 0;
	banner.base.bits = AllLevels();
	banner.shapeGroup = 0;
	// The cape keeps the banner's bone, levels and shape group but names its cloth by path.
	ClothAttachmentForm cape = banner;
	cape.base.byIndex = 0;
	cape.base.path = "cape.qcl";
	clothed.clothAttachments = { banner, cape };
	RigidShapeForm onBone;
	onBone.type = 0;
	onBone.attachMode = 1;
	onBone.bone = 1;
	onBone.offset = Q_Vector( 0.0f, 0.0f, 1.0f, 1.0f );
	RigidShapeForm atRoot;
	atRoot.type = 1;
	atRoot.attachMode = 0;
	atRoot.offset = Q_Vector( 0.0f, 3.0f, 0.0f, 1.0f );
	clothed.rigidShapes = { onBone, atRoot };
	ShapeGroupForm group;
	// Shape 0 appears twice and 7 lies past the two rigid shapes, which covers duplicates and a
	// bad index in one group.
	group.list.indices = { 0, 1, 0, 7 };
	clothed.shapeGroups = { group };
	clothed.animations = { Looping( SWING, Variant( 0, 0, 0, 2 ) ) };
	clothed.idMap = { 0 };
	Save( clothed, folder, "clothed.qmd" );

	// skinned children: one without skeleton on its parent's, one on its own
	std::vector<uint8_t> mesh, weights;
	// The parent list repeats the one in rig.bones and must change with it, or the mesh would be
	// built around the wrong bone positions.
	BuildSampleBanner( SampleModelSpacePositions( rig.bindPositions, { -1, 0, 0 } ), mesh, weights );
	ByteSink meshBytes, weightBytes;
	meshBytes.bytes = mesh;
	weightBytes.bytes = weights;
	meshBytes.Save( folder + "/flag.qms" );
	weightBytes.Save( folder + "/flag.qwt" );
	MeshSlotForm slot;
	slot.set.byIndex = 0;
	// All three levels share mesh 0, the one name in the set.
	slot.set.levelMap = { 0, 0, 0 };
	slot.set.names = { EnginePath( folder, "flag.qms" ) };
	slot.weightNames = { EnginePath( folder, "flag.qwt" ) };
	ModelForm flag;
	flag.meshSlots = { slot };
	flag.meshStartFlags = { 1 };
	Save( flag, folder, "flag.qmd" );
	ModelForm riggedFlag = flag;
	riggedFlag.skeletonByIndex = 0;
	riggedFlag.skeletonNames = holder.skeletonNames;
	Save( riggedFlag, folder, "rigged_flag.qmd" );
	ModelForm bearer;
	bearer.skeletonByIndex = 0;
	bearer.skeletonNames = holder.skeletonNames;
	bearer.meshSlots = { slot };
	bearer.meshStartFlags = { 1 };
	ChildModelForm shared = onHand;
	shared.base.path = EnginePath( folder, "flag.qmd" );
	shared.base.attachMode = 0;
	// The flag models have no animations, so neither child may start one.
	shared.startAnimation = -1;
	shared.skinnedByParent = 1;
	ChildModelForm own = shared;
	own.base.path = EnginePath( folder, "rigged_flag.qmd" );
	own.skinnedByParent = 0;
	bearer.childModels = { shared, own };
	Save( bearer, folder, "bearer.qmd" );
}

/*
============
FakeEffectSystem
============
*/
Q_EffectHandle *FakeEffectSystem::CreateEffect( Q_EffectDefinition *definition ) {
	// The number of slots is fixed; once all are used, creation returns null and the definition is
	// not recorded.
	if ( made >= effects.size() ) {
		return nullptr;
	}
	definitions.push_back( definition );
	effects[made] = FakeEffect();
	// Handles count from 1, so the first effect, in slot 0, gets handle 1 and is not mistaken for
	// null.
	return reinterpret_cast<Q_EffectHandle *>( static_cast<uintptr_t>( ++made ) );
}

// With two effects made, handles 1 and 2 give slots 0 and 1, while null and 3 give null.
Q_ModelEffect *FakeEffectSystem::GetEffect( Q_EffectHandle *handle ) {
	const uintptr_t i = reinterpret_cast<uintptr_t>( handle );
	return i >= 1 && i <= made ? &effects[i - 1] : nullptr;
}

/*
============
FakeCloths
============
*/
std::vector<FakeCloth *> FakeCloths::made;
std::vector<FakeBody *>	 FakeCloths::bodies;
int						 FakeCloths::destroyed = 0;
int						 FakeCloths::bodiesDestroyed = 0;
bool					 FakeCloths::refuse = false;

namespace {

// The returned pointer is really a FakeCloth, so it may only be used through the fake services.
// Setting refuse lets a test see how a failed creation is handled.
Q_Cloth *NewCloth() {
	if ( FakeCloths::refuse ) {
		return nullptr;
	}
	FakeCloth *cloth = new FakeCloth;
	FakeCloths::made.push_back( cloth );
	return reinterpret_cast<Q_Cloth *>( cloth );
}

FakeCloth &C( Q_Cloth *cloth ) {
	return FakeCloths::Of( cloth );
}

const FakeCloth &C( const Q_Cloth *cloth ) {
	return *reinterpret_cast<const FakeCloth *>( cloth );
}

} // namespace

// Call this when no fakes are alive: the lists drop their pointers without deleting the objects.
void FakeCloths::Install() {
	made.clear();
	bodies.clear();
	destroyed = 0;
	bodiesDestroyed = 0;
	refuse = false;
	Q_ClothServices &s = g_ClothServices;
	// Starts from a default table, so no service set earlier remains. The functions below capture
	// nothing and work on the static lists and the object passed in.
	s = Q_ClothServices();
	s.createFromModelData = []( const Q_Model &, uint32_t ) { return NewCloth(); };
	s.createFromFile = []( const Q_String & ) { return NewCloth(); };
	s.destroy = []( Q_Cloth *cloth ) {
		auto found = std::find( made.begin(), made.end(), &C( cloth ) );
		if ( found != made.end() ) {
			made.erase( found );
		}
		delete &C( cloth );
		destroyed++;
	};
	s.setColliders = []( Q_Cloth *cloth, Q_RigidBody *const *list, uint32_t count ) {
		// Copies the pointers and replaces the previous list, so a count of 0 clears the
		// colliders.
		C( cloth ).colliders.assign( reinterpret_cast<void *const *>( list ), reinterpret_cast<void *const *>( list ) + count );
	};
	s.getPinCount = []( const Q_Cloth *cloth ) { return static_cast<uint32_t>( C( cloth ).pinNodes.size() ); };
	// A pin number gives a node, and the node is what indexes the particles.
	s.getPinNode = []( const Q_Cloth *cloth, uint32_t pin ) { return C( cloth ).pinNodes[pin]; };
	s.getParticlePosition = []( const Q_Cloth *cloth, int32_t node ) { return C( cloth ).particles[static_cast<size_t>( node )]; };
	s.placeParticle = []( Q_Cloth *cloth, int32_t node, const Q_Vector &p ) { C( cloth ).particles[static_cast<size_t>( node )] = p; };
	s.transformParticles = []( Q_Cloth *cloth, const Q_Matrix &m ) {
		for ( Q_Vector &p : C( cloth ).particles ) {
			p.TransformPoint( m );
		}
	};
	// Only the step length is noted and no particle moves, so tests can check exact positions and
	// the list of steps.
	s.simulate = []( Q_Cloth *cloth, uint32_t ms, bool ) { C( cloth ).steps.push_back( ms ); };
	s.queueDraw = []( Q_Cloth *cloth ) { C( cloth ).queued++; };
	s.setFade = []( Q_Cloth *cloth, float value ) { C( cloth ).fade = value; };
	s.getKeyColor = []( const Q_Cloth *cloth, uint32_t i ) { return C( cloth ).keyColors[i]; };
	s.setKeyColor = []( Q_Cloth *cloth, uint32_t i, const Q_Color &color ) { C( cloth ).keyColors[i] = color; };
	s.setKeyFactor = []( Q_Cloth *cloth, float f ) { C( cloth ).keyFactor = f; };
	s.markChanged = []( Q_Cloth *cloth ) { C( cloth ).changed++; };
	s.getScale = []( const Q_Cloth *cloth ) { return C( cloth ).z; };
	s.setScale = []( Q_Cloth *cloth, float z ) { C( cloth ).z = z; };
	// Factors build up, unlike setScale, which overwrites: 2 and then 1.5 multiply the rest factor
	// by 3.
	s.scaleRestLengths = []( Q_Cloth *cloth, float f ) { C( cloth ).restFactor *= f; };
	s.createBody = []( const Q_RigidShapeRecord &record ) {
		FakeBody *body = new FakeBody;
		body->type = record.type;
		bodies.push_back( body );
		return reinterpret_cast<Q_RigidBody *>( body );
	};
	s.destroyBody = []( Q_RigidBody *body ) {
		FakeBody *b = &FakeCloths::Of( body );
		// The body must come from createBody and be destroyed once, because erasing the end
		// iterator is undefined.
		bodies.erase( std::find( bodies.begin(), bodies.end(), b ) );
		delete b;
		bodiesDestroyed++;
	};
	s.setBodyScale = []( Q_RigidBody *body, float scale ) { FakeCloths::Of( body ).scale = scale; };
	s.placeBody = []( Q_RigidBody *body, int32_t, const Q_Vector &p, const Q_Quaternion &q ) {
		FakeBody &b = FakeCloths::Of( body );
		// Counts the calls and keeps just the latest pose.
		b.placed++;
		b.position = p;
		b.rotation = q;
	};
}

void FakeCloths::Remove() {
	g_ClothServices = Q_ClothServices();
}

/*
============
World
============
*/
bool World::Open( const std::string &hostFolder ) {
	// The folder is kept because InitModel builds its paths from it.
	folder = hostFolder;
	WriteFiles( folder );
	SetFloatingPointMode();
	BuildSinCosTables();
	// Hooks and services go in before the manager starts, so they are ready for the first model
	// loaded.
	InstallModelHooks();
	FakeCloths::Install();
	// Fixed seeds make random choices repeat from run to run, and different ones keep the three
	// generators from giving the same sequence.
	random.Seed( 7 );
	second.Seed( 8 );
	visual.Seed( 9 );
	if ( !manager.Init( nullptr, { 530, 6100, 1 }, &random, &second, &visual, false ) ) {
		return false;
	}
	manager.SetEffectSystem( &effects );
	return true;
}

void World::Close() {
	// The manager goes first, while the hooks and cloth services are still in place for whatever
	// it releases.
	manager.Kill();
	FakeCloths::Remove();
	RemoveModelHooks();
}

// Takes a bare file name such as "holder.qmd" and needs Open to have run, since both the folder
// and the manager come from there.
bool World::InitModel( Q_ModelInstance &instance, const char *name ) {
	Q_String path;
	path.AssignNarrow( EnginePath( folder, name ).c_str() );
	return instance.InitFromFile( path, &manager, 0, nullptr );
}

} // namespace attach
