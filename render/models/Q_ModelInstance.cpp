/*
 * Builds and runs one instance of a model: skeleton, meshes, vertex weights, children, cloths,
 * effects, material, textures and shadow casters. Init or InitFromFile obtains the Q_Model from
 * the manager's cache and InitModel creates the parts in order; a failing step releases everything
 * through Release, which ends in InternalReset. Setters then store state per mesh or per texture
 * slot, mostly passing it on to children when asked, and Draw merges that state into a working
 * material and queues the meshes. SetDetailLevel rebuilds what depends on the level and keeps the
 * skeleton.
 */
#include "render/models/Q_ModelInstance.h"

#include <cstring>

#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"

// Starts with every service pointer null. The code below tests a pointer before calling through
// it, so without a shadow system the shadow methods do nothing and no caster comes into being.
Q_ShadowServices g_ShadowServices = {};

// Handed to each new skeleton as its blend time in CreateSkeleton.
static constexpr float kCrossFadeSeconds = 0.3f;

/*
================
Q_MeshColors::Reset
================
*/
void Q_MeshColors::Reset() {
	// White at full alpha leaves a colour unchanged when it is multiplied in, so a mesh that gets
	// no material values and no tint is neither darkened nor coloured.
	const Q_ColorFloat white( 1.0f, 1.0f, 1.0f, 1.0f );
	diffuse = white;
	specular = white;
	ambient = white;
	emissive = white;
	tint = Q_Color( 0xFFFFFFFFu );
	power = 0.0f;
	diffuseSource = 0;
	specularSource = 0;
	ambientSource = 0;
	emissiveSource = 0;
	// The modulation values are kept apart from the base colours: SetMaterial overwrites the base
	// colours but not these, so a modulation outlives a change of material or detail level. Draw
	// combines the two for each mesh.
	diffuseModulation = Q_Color( 0xFFFFFFFFu );
	specularModulation = Q_Color( 0xFFFFFFFFu );
	ambientModulation = Q_Color( 0xFFFFFFFFu );
	emissiveModulation = Q_Color( 0xFFFFFFFFu );
	tintModulation = Q_Color( 0xFFFFFFFFu );
	powerFactor = 1.0f;
}

/*
================
Q_ModelInstance::Q_ModelInstance
================
*/
Q_ModelInstance::Q_ModelInstance()
	: presentation( 0 ), manager( nullptr ), model( nullptr ), skeleton( nullptr ), children( nullptr ), boundSkeleton( nullptr ) {
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		meshes[i] = nullptr;
		meshWeights[i] = nullptr;
		meshShadowEdges[i] = nullptr;
		meshShadowCasters[i] = nullptr;
		timingMeshes[i] = nullptr;
	}
	sharedMaterial = nullptr;
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		textures[s] = nullptr;
		textureBorrowed[s] = 0;
	}
	// The presentation mark is set in the initialiser list alone, because InternalReset
	// deliberately leaves it as it is. An instance therefore keeps its mark through any number of
	// Init and Release calls.
	InternalReset();
}

Q_ModelInstance::~Q_ModelInstance() {
	Release();
}

/*
================
Q_ModelInstance::InternalReset

The defaults of every field; what is owned must already be released. The presentation mark stays.
================
*/
void Q_ModelInstance::InternalReset() {
	initialised = 0;
	// No lookup can match -1, since GetAttachmentPointTransform turns negative kinds and indices
	// away before it compares them with the cache.
	pointCacheKind = -1;
	pointCacheIndex = -1;
	pointCacheEdits = 0;
	crossFade = 0;
	variantSwitching = 1;
	useSecondRandom = 0;
	eventsEnabled = 1;
	skinning = 1;
	drawMeshes = 1;
	looping = 0;
	variantLocked = 0;
	eventsDue = 0;
	animationIndex = -1;
	variantIndex = -1;
	nextVariantIndex = -1;
	detailLevel = -1;
	speed = 1.0f;
	// Zero marks the speed as not yet handed to the clocks. CreateSkeleton and CreateMeshes clear
	// it again for the same reason, as the clocks they make start at speed 1.
	speedsApplied = 0;
	appliedSpeed = 1.0f;
	positionBeforeAnimate = 0.0f;
	animateTime = 0;
	positionBeforeUpdate = 0.0f;
	updateTime = 0;
	materialIndex = -1;
	fade = 0.0f;
	initError = INIT_ERROR_NONE;
	variant = nullptr;
	worldMatrix.SetIdentity();
	previousWorldMatrix.SetIdentity();
	scale = Q_Vector( 1.0f, 1.0f, 1.0f );
	// The old drawMatrix contents stay in memory, so this mark is what makes the next Draw compute
	// them again.
	drawMatrixValid = false;
	rootPosition = Q_Vector( 0.0f, 0.0f, 0.0f );
	secondaryRootPosition = Q_Vector( 0.0f, 0.0f, 0.0f );
	rootRotation = Q_Quaternion();
	secondaryRootRotation = Q_Quaternion();
	hasSkeleton = 0;
	meshCount = 0;
	childCount = 0;
	effectCount = 0;
	clothCount = 0;
	modelId = -1;
	// With the manager gone, Release could no longer return the model to its cache or undo other
	// loads, so these pointers may be cleared only after the owned objects have been freed.
	manager = nullptr;
	modelArchive = nullptr;
	model = nullptr;
	skeleton = nullptr;
	children = nullptr;
	boundSkeleton = nullptr;
	shadowCasterCount = 0;
	shadowLight = nullptr;
	owner = nullptr;
	sharedMaterial = nullptr;
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		meshDeform[i] = 1;
		meshPassFlags[i] = 0;
		meshes[i] = nullptr;
		meshWeights[i] = nullptr;
		meshShadowEdges[i] = nullptr;
		meshShadowCasters[i] = nullptr;
		meshVisibleScript[i] = 0;
		meshVisibleAnimation[i] = 0;
		meshColors[i].Reset();
		ownDiffuseInUse[i] = 0;
		ownSpecularInUse[i] = 0;
		meshDeformed[i] = 0;
	}
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		textureIndex[s] = -1;
		textures[s] = nullptr;
		textureBorrowed[s] = 0;
		stageValues[s] = 0;
	}
	for ( uint32_t s = 0; s < UV_STAGES; s++ ) {
		uvOffsetU[s] = 0.0f;
		uvOffsetV[s] = 0.0f;
	}
	instanceClock = Q_AnimationClock();
	// The speed has to be set before the copies below: the secondary clock, every mesh track, the
	// material track and the texture track are all taken from this one clock.
	instanceClock.speed = 1.0f;
	instanceSecondaryClock = instanceClock;
	frameVariantIndex = -1;
	frameEventsDue = 0;
	frameAhead = 0;
	for ( eventBits_t *bits : { &firedEvents, &firedNextEvents, &pendingEvents, &pendingNextEvents, &frameFired, &frameFiredNext,
								&framePending, &framePendingNext, &framePlayed, &stepPlayed } ) {
		bits->clear();
	}
	childAnimationMask.clear();
	effectAnimationMask.clear();
	clothAnimationMask.clear();
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		meshTracks[i] = instanceClock;
		timingMeshes[i] = nullptr;
	}
	childTracks.clear();
	effectTracks.clear();
	clothTracks.clear();
	materialTrack = instanceClock;
	textureTrack = instanceClock;
	childScriptMask.Free();
	effectScriptMask.Free();
	clothScriptMask.Free();
	childFollows.clear();
	childSettled.clear();
	childReleaseTime.clear();
	childLastTransform.clear();
	effects.clear();
	effectFollows.clear();
	effectSettled.clear();
	effectReleaseTime.clear();
	effectLastTransform.clear();
	cloths.clear();
	colliders.clear();
}

/*
================
Q_ModelInstance::GetRandom
================
*/
Q_Random *Q_ModelInstance::GetRandom() const {
	// The choice of generator keeps the sequences apart. A presentation instance draws from the
	// visual generator whatever useSecondRandom says, so its draws do not advance the other two;
	// the caller must cope with null while the instance has no manager.
	if ( manager == nullptr ) {
		return nullptr;
	}
	if ( presentation ) {
		return manager->GetVisualRandom();
	}
	return useSecondRandom ? manager->GetSecondRandom() : manager->GetRandom();
}

/*
================
Q_ModelInstance::Init
================
*/
bool Q_ModelInstance::Init( int32_t id, Q_ModelManager *from, int32_t level, Q_ArchiveHandle archive, const uint8_t *options ) {
	// Releasing first lets an instance in use be initialised again. It also sets initError back to
	// none, so the error codes below must be written after it.
	Release();
	if ( from == nullptr || id < 0 ) {
		initError = INIT_ERROR_MODEL;
		return false;
	}
	// A null archive means the manager's own models archive, and the replaced value is also what
	// InitModel stores in modelArchive.
	if ( archive == nullptr ) {
		archive = from->GetModelsArchive();
	}
	// The result may be null; InitModel checks it and reports INIT_ERROR_MODEL, so no test is
	// needed here.
	Q_Model *acquired = from->GetModelCache().GetModel( static_cast<uint32_t>( id ), archive );
	if ( !InitModel( acquired, from, level, archive, options ) ) {
		return false;
	}
	// Written last because the id is valid for a complete instance only. After a failure modelId
	// is still the -1 left by the reset.
	modelId = id;
	return true;
}

/*
================
Q_ModelInstance::InitFromFile
================
*/
bool Q_ModelInstance::InitFromFile( const Q_String &fileName, Q_ModelManager *from, int32_t level, const uint8_t *options ) {
	Release();
	if ( from == nullptr ) {
		initError = INIT_ERROR_MODEL;
		return false;
	}
	// modelId stays -1 on this path even on success, since a model loaded by file name has no
	// archive id.
	return InitModel( from->GetModelCache().GetModelFromFile( fileName ), from, level, from->GetModelsArchive(), options );
}

/*
================
Q_ModelInstance::InitModel

Steps after the model was requested; any failure releases everything and leaves the step's code.
================
*/
bool Q_ModelInstance::InitModel( Q_Model *acquired, Q_ModelManager *from, int32_t level, Q_ArchiveHandle archive,
								 const uint8_t *options ) {
	// Assumes failure until the end: if no model was acquired, this is the code the caller finds.
	initError = INIT_ERROR_MODEL;
	// The level, manager and archive must be stored before any part is created, because the Create
	// methods read them from the members instead of taking parameters.
	detailLevel = level;
	manager = from;
	modelArchive = archive;
	uint8_t option[4] = { 0, 0, 0, 0 };
	// A caller's options must hold at least four bytes. Null leaves all four at zero, which means
	// that nothing is skipped and every part is created.
	if ( options != nullptr ) {
		for ( uint32_t i = 0; i < 4; i++ ) {
			option[i] = options[i];
		}
	}
	if ( acquired == nullptr ) {
		manager = nullptr;
		return false;
	}
	model = acquired;
	int32_t failure = INIT_ERROR_NONE;
	// The skeleton comes first and the meshes follow only if it succeeded, since the chain stops
	// at the first failure. With OPTION_NO_MESHES set, meshCount remains 0 and the per-mesh loops
	// further down do nothing.
	if ( !CreateSkeleton() ) {
		failure = INIT_ERROR_SKELETON;
	} else if ( !option[OPTION_NO_MESHES] && !CreateMeshes() ) {
		failure = INIT_ERROR_MESHES;
	}
	if ( failure != INIT_ERROR_NONE ) {
		// Release ends in InternalReset, which clears initError, so the code is kept in a local
		// variable and written back afterwards. Swapping the two lines would lose the reason for
		// the failure.
		Release();
		initError = failure;
		return false;
	}
	if ( !option[OPTION_NO_WEIGHTS] ) {
		CreateWeights();
	}
	// Children are made before colliders and cloths, and a failed child skips both. Weights,
	// colliders and effects have no failure result, so a problem there does not stop the instance.
	if ( !option[OPTION_NO_CHILDREN] && !CreateChildren() ) {
		failure = INIT_ERROR_CHILD;
	} else if ( !option[OPTION_NO_CLOTH] ) {
		CreateColliders();
		if ( !CreateCloths() ) {
			failure = INIT_ERROR_CLOTH;
		}
	}
	if ( failure != INIT_ERROR_NONE ) {
		Release();
		initError = failure;
		return false;
	}
	CreateEffects();
	// The colours are reset before SetMaterial below, which then fills in the material's own
	// values. In the other order the reset would wipe them back to white.
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].Reset();
		meshVisibleScript[i] = model->GetMeshStartFlag( i ) != 0 ? 1 : 0;
		meshVisibleAnimation[i] = 1;
	}
	UpdateCasterVisibility( false );
	// the own meshes only: children keep their own skeleton, or the parent's when they share it
	BindMeshesToSkeleton( skeleton, false );
	SetMaterial( model->GetDefaultMaterialSet(), false, false );
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		// A default of -1 equals the index left by the reset, so SetTexture returns at once and
		// the slot stays empty.
		SetTexture( model->GetDefaultTextureSet( s ), static_cast<int32_t>( s ), false, false );
		stageValues[s] = model->GetStageValue( s );
	}
	initialised = 1;
	initError = INIT_ERROR_NONE;
	return true;
}

/*
================
Q_ModelInstance::CreateSkeleton

A model naming no skeleton passes.
================
*/
bool Q_ModelInstance::CreateSkeleton() {
	const int32_t		index = model->GetSkeletonIndex();
	const Q_PathString &name = model->GetSkeletonName();
	// An index of 0 or more takes precedence over the name below; the name matters only for a
	// negative index.
	if ( index < 0 && name.GetLength() == 0 ) {
		return true;
	}
	skeleton = new Q_SkeletonAnimator;
	speedsApplied = 0; // its clocks start at speed 1
	bool loaded;
	if ( index >= 0 ) {
		loaded = skeleton->InitFromArchive( static_cast<uint32_t>( index ), manager->GetSkeletonCache(),
											manager->GetArchive( MODEL_ARCHIVE_SKELETONS ) );
	} else {
		loaded = skeleton->Init( name, manager->GetSkeletonCache() );
	}
	if ( !loaded ) {
		// The half-made animator is removed and the pointer cleared, so the Release that follows
		// in InitModel sees an instance without a skeleton.
		delete skeleton;
		skeleton = nullptr;
		return false;
	}
	hasSkeleton = 1;
	skeleton->SetBlendTime( kCrossFadeSeconds );
	return true;
}

/*
================
Q_ModelInstance::CreateMeshes

More meshes than the per-mesh arrays hold, or no detail level for a model with meshes, fail; a mesh that
cannot be loaded leaves its slot empty.
================
*/
bool Q_ModelInstance::CreateMeshes() {
	// Frees the previous level's meshes and their weights, which is why SetDetailLevel must call
	// CreateWeights again after this method.
	ReleaseMeshes();
	speedsApplied = 0; // new mesh clocks start at speed 1
	const uint32_t count = model->GetMeshSlotCount();
	// Checked before meshCount is changed, so a failure leaves the old count next to empty slots
	// and the caller has to deal with it. With 3 slots and level -1 this fails; with 0 slots and
	// level -1 it passes and gives a mesh count of 0.
	if ( count > MAX_MESHES || ( count > 0 && detailLevel < 0 ) ) {
		return false;
	}
	// Counts slots, not loaded meshes. Every loop up to meshCount must therefore expect null
	// entries, and a mesh keeps its slot number even when an earlier one failed to load.
	meshCount = count;
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		const Q_ModelMeshSlot *slot = model->GetMeshSlot( i );
		const int32_t		   entry = slot->GetEntryForLevel( static_cast<uint32_t>( detailLevel ) );
		// The slot has nothing for this level. Its mesh stays null, which is a normal state and
		// not an error.
		if ( entry < 0 ) {
			continue;
		}
		Q_MeshInstance *mesh = new Q_MeshInstance;
		bool			loaded = false;
		if ( slot->byIndex ) {
			const int32_t index = slot->GetIndex( static_cast<uint32_t>( entry ) );
			loaded = index >= 0 && mesh->InitFromArchive( static_cast<uint32_t>( index ), manager->GetMeshCache(),
														  manager->GetArchive( MODEL_ARCHIVE_MESHES ) );
		} else if ( const Q_PathString *name = slot->GetName( static_cast<uint32_t>( entry ) ) ) {
			loaded = mesh->Init( *name, manager->GetMeshCache() );
		}
		if ( !loaded ) {
			delete mesh;
			continue;
		}
		meshes[i] = mesh;
	}
	return true;
}

/*
================
Q_ModelInstance::CreateWeights

A mesh's weights come from its entry at the detail level; a failing load leaves the slot empty.
================
*/
void Q_ModelInstance::CreateWeights() {
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		// Deleting a null holder is harmless, so this also serves the first call. The slot is then
		// cleared at once, because the steps below may leave it without a replacement.
		delete meshWeights[i];
		meshWeights[i] = nullptr;
		const Q_ModelMeshSlot *slot = model->GetMeshSlot( i );
		const int32_t		   entry = detailLevel >= 0 ? slot->GetEntryForLevel( static_cast<uint32_t>( detailLevel ) ) : -1;
		if ( entry < 0 ) {
			continue;
		}
		const size_t		   e = static_cast<size_t>( entry );
		Q_VertexWeightsHolder *holder = new Q_VertexWeightsHolder;
		bool				   bound = false;
		if ( slot->byIndex ) {
			// The weight lists run parallel to the slot's entries but may be shorter or hold -1.
			// Entry 2 of a list with 2 elements has no weights, and the mesh is then left out when
			// BindMeshesToSkeleton sets up skinning.
			if ( e < slot->weightIndices.size() && slot->weightIndices[e] >= 0 ) {
				bound = holder->BindFromArchive( static_cast<uint32_t>( slot->weightIndices[e] ), manager->GetWeightsCache(),
												 manager->GetArchive( MODEL_ARCHIVE_WEIGHTS ) );
			}
		} else if ( e < slot->weightNames.size() && slot->weightNames[e].GetLength() != 0 ) {
			bound = holder->Bind( slot->weightNames[e], manager->GetWeightsCache() );
		}
		if ( !bound ) {
			delete holder;
			continue;
		}
		meshWeights[i] = holder;
	}
}

/*
================
Q_ModelInstance::ReleaseMeshes
================
*/
void Q_ModelInstance::ReleaseMeshes() {
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		if ( meshes[i] != nullptr ) {
			// The mesh goes before its weights, because BindMeshesToSkeleton may have handed it
			// the weights that the holder below owns.
			meshes[i]->Release();
			delete meshes[i];
			meshes[i] = nullptr;
		}
		delete meshWeights[i];
		meshWeights[i] = nullptr;
	}
}

/*
================
Q_ModelInstance::Release
================
*/
void Q_ModelInstance::Release() {
	if ( skeleton != nullptr ) {
		// The meshes must let go of the animator before it is deleted, or they would keep a
		// pointer to freed memory until ReleaseMeshes runs.
		BindMeshesToSkeleton( nullptr, false );
		skeleton->Clear();
		delete skeleton;
		skeleton = nullptr;
	}
	// Has to run while shadowLight and the meshes still exist: the light is passed along with each
	// removal, and the casters were registered with the mesh pointers.
	RemoveCasters();
	ReleaseMeshes();
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		delete timingMeshes[i];
		timingMeshes[i] = nullptr;
	}
	ReleaseChildren();
	ReleaseCloths();
	ReleaseColliders();
	ReleaseEffects();
	if ( sharedMaterial != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( sharedMaterial );
		sharedMaterial = nullptr;
	}
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		// A borrowed handle belongs to the caller of SetTextureHandle, so the slot is cleared
		// without releasing it.
		if ( textures[s] != nullptr && !textureBorrowed[s] ) {
			Q_TextureManager::ReleaseTexture( textures[s] );
		}
		textures[s] = nullptr;
	}
	// The model is given back after the parts built from it are gone, and before InternalReset
	// clears the manager needed to reach the cache.
	if ( model != nullptr ) {
		if ( manager != nullptr ) {
			manager->GetModelCache().Release( model );
		}
		model = nullptr;
	}
	InternalReset();
}

/*
================
Q_ModelInstance::SetDetailLevel

Meshes, weights, material and textures again for the level; the skeleton, and with it every bone, stays.
================
*/
void Q_ModelInstance::SetDetailLevel( int32_t level, uint32_t time, bool restartTracks, bool keepShadowVisibility ) {
	if ( model == nullptr ) {
		return;
	}
	// The children change level first. They are told to keep their shadow visibility, so just the
	// instance the call started on may refresh its casters, depending on its own argument.
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].SetDetailLevel( level, time, restartTracks, true );
	}
	detailLevel = level;
	// A child may be bound to its parent's skeleton instead of its own. The binding is remembered
	// here so that the new meshes join the same one.
	Q_SkeletonAnimator *bound = boundSkeleton != nullptr ? boundSkeleton : skeleton;
	uint8_t				enabled[MAX_MESHES] = {};
	// The enabled state lives in the casters, which are about to be removed, so it is copied by
	// slot number first. Without earlier casters there is nothing to restore, and the new ones
	// keep the state they are created with.
	const bool			hadCasters = shadowLight != nullptr && shadowCasterCount > 0;
	if ( hadCasters ) {
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			enabled[i] = IsMeshShadowEnabled( static_cast<int32_t>( i ), 0, false ) ? 1 : 0;
		}
	}
	RemoveCasters();
	// After a failure meshCount still has its old value, so it is set to 0 here; the instance
	// stays usable but shows no meshes of its own.
	if ( !CreateMeshes() ) {
		ReleaseMeshes();
		meshCount = 0;
	}
	CreateWeights();
	// Forced, because the index is the same while the entry behind it depends on the level. If a
	// material is found, its values replace the base colours of all meshes, including those set
	// through the colour methods.
	SetMaterial( materialIndex, true, false );
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		// Borrowed textures do not depend on the level. SetTexture would drop the caller's handle
		// and load the slot's old index in its place.
		if ( !textureBorrowed[s] ) {
			SetTexture( textureIndex[s], static_cast<int32_t>( s ), true, false );
		}
	}
	// The meshes are new objects, so marks about vertex colour overrides or a finished deform no
	// longer hold. A stale ownDiffuseInUse would make FillOwnDiffuse change just the alpha of
	// values that were never written.
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		ownDiffuseInUse[i] = 0;
		ownSpecularInUse[i] = 0;
		meshDeformed[i] = 0;
		meshPassFlags[i] = 0;
	}
	BindMeshesToSkeleton( bound, false );
	// The new meshes know nothing of the running variant, so their visibility, animations and
	// tracks are set up again from the current update time.
	if ( variant != nullptr ) {
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			meshVisibleAnimation[i] = VariantUsesMesh( i ) ? 1 : 0;
		}
		StartMeshAnimations( updateTime, GetSecondaryAnimationTime(), false );
		SetUpMeshTracks( updateTime );
	}
	if ( shadowLight != nullptr ) {
		CreateCasters();
		if ( hadCasters ) {
			for ( uint32_t i = 0; i < meshCount; i++ ) {
				SetMeshShadowEnabled( static_cast<int32_t>( i ), 0, enabled[i] != 0, false );
			}
		}
		if ( !keepShadowVisibility ) {
			UpdateCasterVisibility( false );
		}
	}
	(void)time;
}

/*
================
Q_ModelInstance::SetScale
================
*/
void Q_ModelInstance::SetScale( const Q_Vector &newScale, bool force ) {
	// The comparison is exact for each component. Children are always called without force, so a
	// child that already has the new scale does nothing, even in a forced call on its parent.
	if ( !force && newScale.x == scale.x && newScale.y == scale.y && newScale.z == scale.z ) {
		return;
	}
	scale = newScale;
	const Q_ClothServices &cloth = g_ClothServices;
	for ( const collider_t &collider : colliders ) {
		if ( collider.body != nullptr && cloth.setBodyScale != nullptr ) {
			cloth.setBodyScale( collider.body, scale.z );
		}
	}
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		if ( Q_ModelEffect *effect = GetEffect( static_cast<int32_t>( i ) ) ) {
			effect->SetSize( scale.z );
		}
	}
	// rest lengths follow z; a z of 0 (either side) would make them 0 or infinite, so they wait
	for ( Q_Cloth *c : cloths ) {
		if ( c == nullptr || cloth.getScale == nullptr ) {
			continue;
		}
		// The factor is the step from the cloth's last scale, not from 1. Going from 2 to 3
		// multiplies the rest lengths by 1.5. A z of 0 in between leaves the stored 2 alone, so a
		// later 4 gives 4 / 2 = 2.
		const float previous = cloth.getScale( c );
		if ( previous == 0.0f || scale.z == 0.0f ) {
			continue;
		}
		if ( cloth.scaleRestLengths != nullptr ) {
			cloth.scaleRestLengths( c, scale.z / previous );
		}
		if ( cloth.setScale != nullptr ) {
			cloth.setScale( c, scale.z );
		}
	}
	if ( g_ShadowServices.setCasterScale != nullptr ) {
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			if ( meshShadowCasters[i] != nullptr ) {
				g_ShadowServices.setCasterScale( meshShadowCasters[i], scale );
			}
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].SetScale( newScale, false );
	}
}

/*
================
Q_ModelInstance::UpdateCasterTransforms

The casters follow a changed world matrix.
================
*/
void Q_ModelInstance::UpdateCasterTransforms() {
	if ( g_ShadowServices.setCasterTransform != nullptr && shadowCasterCount > 0 ) {
		bool changed = false;
		// All sixteen elements are compared exactly with the previous matrix, so casters of a
		// model that stands still cost no service calls. The caller has to keep
		// previousWorldMatrix one step behind for a move to be noticed.
		for ( uint32_t e = 0; e < 16; e++ ) {
			changed = changed || worldMatrix.m[e] != previousWorldMatrix.m[e];
		}
		if ( changed ) {
			Q_Vector	 position;
			Q_Quaternion rotation;
			worldMatrix.GetTranslation( position );
			worldMatrix.GetQuaternion( rotation );
			for ( uint32_t i = 0; i < meshCount; i++ ) {
				if ( meshShadowCasters[i] != nullptr ) {
					g_ShadowServices.setCasterTransform( meshShadowCasters[i], position, rotation );
				}
			}
		}
	}
}

/*
================
Q_ModelInstance::SetMeshDeform
================
*/
void Q_ModelInstance::SetMeshDeform( int32_t mesh, uint8_t on, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetMeshDeform( mesh, on, true );
		}
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		// A mesh number of -1 addresses every mesh. In a recursive call the same number is applied
		// to each child's own slots, so mesh 2 means slot 2 of the parent and slot 2 of every
		// child that has one.
		if ( mesh == -1 || mesh == static_cast<int32_t>( i ) ) {
			meshDeform[i] = on;
		}
	}
}

/*
================
Q_ModelInstance::SetPassFlags
================
*/
void Q_ModelInstance::SetPassFlags( int32_t mesh, uint32_t value, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetPassFlags( mesh, value, true );
		}
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( mesh == -1 || mesh == static_cast<int32_t>( i ) ) {
			meshPassFlags[i] = value;
		}
	}
}

uint32_t Q_ModelInstance::GetPassFlags( int32_t mesh ) const {
	return mesh >= 0 && static_cast<uint32_t>( mesh ) < meshCount ? meshPassFlags[mesh] : 0u;
}

/*
================
Q_ModelInstance::BindMeshesToSkeleton
================
*/
void Q_ModelInstance::BindMeshesToSkeleton( Q_SkeletonAnimator *with, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].BindMeshesToSkeleton( with, true );
		}
	}
	// Stored even when no mesh can use it, because SetDetailLevel reads it to bind the meshes it
	// creates later.
	boundSkeleton = with;
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] == nullptr ) {
			continue;
		}
		// Skinning needs both an animator and weights. A mesh without weights is left as it is
		// when binding, while unbinding with null applies to every loaded mesh.
		if ( with != nullptr && meshWeights[i] != nullptr ) {
			meshes[i]->SetSkeletonAnimator( with );
			meshes[i]->SetVertexWeights( meshWeights[i]->GetWeights() );
			meshes[i]->SetSkinningEnabled( skinning != 0 );
		} else if ( with == nullptr ) {
			meshes[i]->SetSkinningEnabled( false );
			meshes[i]->SetSkeletonAnimator( nullptr );
		}
	}
}

void Q_ModelInstance::SetRootTranslationLocked( uint8_t on ) {
	if ( skeleton != nullptr ) {
		skeleton->SetLockRootTranslation( on != 0 );
	}
}

void Q_ModelInstance::SetBoneCallback( Q_SkeletonAnimator::BoneCallback callback, uint32_t value ) {
	if ( skeleton != nullptr ) {
		skeleton->SetBoneCallback( callback, value );
	}
}

/*
================
Q_ModelInstance::VariantUsesMesh
================
*/
bool Q_ModelInstance::VariantUsesMesh( uint32_t mesh ) const {
	// Without a variant no mesh is ruled out. With one, a mesh needs a track other than -1; a mesh
	// beyond the end of the track list counts as unused.
	if ( variant == nullptr ) {
		return true;
	}
	return mesh < variant->meshTracks.size() && variant->meshTracks[mesh] != -1;
}

/*
===============================================================================

	Bone queries

===============================================================================
*/

/*
================
Q_ModelInstance::PoseMatrices

A simulation read of one bone completes that bone of a roots-only step's pose first (and the bones it
hangs from); the matrices of other bones may still be pending.
================
*/
const Q_Matrix *Q_ModelInstance::PoseMatrices( pose_t pose, int32_t bone ) const {
	if ( skeleton == nullptr ) {
		return nullptr;
	}
	// The drawn pose is returned without completing any bone, so drawing code does not disturb the
	// simulation's pending bones.
	if ( pose == POSE_DRAWN ) {
		return skeleton->GetBoneMatrices();
	}
	skeleton->CompletePrimaryBone( static_cast<uint32_t>( bone ) ); // -1: none, the pose still counts as read
	return skeleton->GetSimulationMatrices();
}

// The bounds check behind the bone queries. It also covers a missing skeleton, so callers may use
// the skeleton pointer once this returns true.
bool Q_ModelInstance::IsBone( int32_t bone ) const {
	return skeleton != nullptr && bone >= 0 && static_cast<uint32_t>( bone ) < skeleton->GetBoneCount();
}

uint32_t Q_ModelInstance::GetBoneCount() const {
	return skeleton != nullptr ? skeleton->GetBoneCount() : 0;
}

// Returns the first bone that has every bit of the mask. For mask 6, flags 7 match but flags 4 do
// not, and a mask of 0 matches bone 0 of any skeleton that has bones.
int32_t Q_ModelInstance::FindBoneByFlags( uint32_t mask ) const {
	for ( uint32_t b = 0; b < GetBoneCount(); b++ ) {
		const uint32_t flags = static_cast<uint32_t>( skeleton->GetSkeleton()->GetBone( b )->flags );
		if ( ( flags & mask ) == mask ) {
			return static_cast<int32_t>( b );
		}
	}
	return -1;
}

uint32_t Q_ModelInstance::GetBoneFlags( int32_t bone ) const {
	return IsBone( bone ) ? static_cast<uint32_t>( skeleton->GetSkeleton()->GetBone( static_cast<uint32_t>( bone ) )->flags ) : 0;
}

// Gives the origin for an invalid bone. The pose is requested before the bone is checked, so even
// a call with bone -1 counts as a read of the simulation pose; moving the check up would change
// that.
void Q_ModelInstance::GetBonePosition( Q_Vector &out, int32_t bone, bool scaled, pose_t pose ) const {
	const Q_Matrix *matrices = PoseMatrices( pose, bone );
	if ( !IsBone( bone ) || matrices == nullptr ) {
		out = Q_Vector( 0.0f, 0.0f, 0.0f );
		return;
	}
	matrices[bone].GetTranslation( out );
	if ( scaled ) {
		out = Q_Vector( out.x * scale.x, out.y * scale.y, out.z * scale.z );
	}
}

void Q_ModelInstance::GetBoneRotation( Q_Quaternion &out, int32_t bone, pose_t pose ) const {
	const Q_Matrix *matrices = PoseMatrices( pose, bone );
	if ( !IsBone( bone ) || matrices == nullptr ) {
		out = Q_Quaternion();
		return;
	}
	matrices[bone].GetQuaternion( out );
}

void Q_ModelInstance::GetBoneTransform( int32_t bone, Q_Matrix &out, bool scaled, pose_t pose ) const {
	const Q_Matrix *matrices = PoseMatrices( pose, bone );
	if ( !IsBone( bone ) || matrices == nullptr ) {
		out.SetIdentity();
		return;
	}
	out = matrices[bone];
	if ( scaled ) {
		out.MultiplyTranslation( scale );
	}
}

// Reads the bind pose of the skeleton data, so the result does not depend on the running animation
// and no pose has to be completed.
void Q_ModelInstance::GetBoneBasePosition( int32_t bone, Q_Vector &out, bool scaled ) const {
	if ( !IsBone( bone ) ) {
		out = Q_Vector( 0.0f, 0.0f, 0.0f );
		return;
	}
	out = skeleton->GetSkeleton()->GetBindPosition( static_cast<uint32_t>( bone ) );
	if ( scaled ) {
		out = Q_Vector( out.x * scale.x, out.y * scale.y, out.z * scale.z );
	}
}

void Q_ModelInstance::GetBoneBaseRotation( int32_t bone, Q_Quaternion &out ) const {
	out = IsBone( bone ) ? skeleton->GetSkeleton()->GetBindRotation( static_cast<uint32_t>( bone ) ) : Q_Quaternion();
}

void Q_ModelInstance::GetRootMotion( Q_Vector &position, Q_Quaternion &rotation, bool scaled ) const {
	position = scaled ? Q_Vector( rootPosition.x * scale.x, rootPosition.y * scale.y, rootPosition.z * scale.z ) : rootPosition;
	rotation = rootRotation;
}

void Q_ModelInstance::GetSecondaryRootMotion( Q_Vector &position, Q_Quaternion &rotation, bool scaled ) const {
	const Q_Vector &p = secondaryRootPosition;
	position = scaled ? Q_Vector( p.x * scale.x, p.y * scale.y, p.z * scale.z ) : p;
	rotation = secondaryRootRotation;
}

/*
================
Q_ModelInstance::GetVariantRootOffset

The pass displacement of the variant's skeletal animation: where its root ends after one pass.
================
*/
void Q_ModelInstance::GetVariantRootOffset( Q_Vector &out, int32_t animation, int32_t variantNumber, bool scaled ) const {
	out = Q_Vector( 0.0f, 0.0f, 0.0f );
	// Every missing link, from model to variant to skeletal animation, leaves the offset at zero,
	// so callers cannot tell a missing animation from one that ends where it began.
	if ( model == nullptr || skeleton == nullptr || variantNumber < 0 ) {
		return;
	}
	const Q_AnimationVariant *v = model->GetAnimationVariant( animation, static_cast<uint32_t>( variantNumber ) );
	if ( v == nullptr || v->skeletalAnimation < 0 ) {
		return;
	}
	const Q_SkeletalAnimation *a = skeleton->GetSkeleton()->GetAnimation( static_cast<uint32_t>( v->skeletalAnimation ) );
	if ( a == nullptr || a->passDisplacement.empty() ) {
		return;
	}
	// The first entry is the one used for the root. With a displacement of ( 0, 0, 2 ) and a z
	// scale of 1.5 the scaled result is ( 0, 0, 3 ).
	out = a->passDisplacement[0];
	if ( scaled ) {
		out = Q_Vector( out.x * scale.x, out.y * scale.y, out.z * scale.z );
	}
}

// With no variant running variantIndex is -1, for which the result is zero.
void Q_ModelInstance::GetAnimationRootOffset( Q_Vector &out, bool scaled ) const {
	GetVariantRootOffset( out, animationIndex, variantIndex, scaled );
}

/*
================
Q_ModelInstance::GetAttachmentPointTransform
================
*/
void Q_ModelInstance::GetAttachmentPointTransform( int32_t kind, int32_t index, Q_OrientedBox &out, bool scaled, pose_t pose ) const {
	if ( model == nullptr || kind < 0 || index < 0 ) {
		out.Clear();
		return;
	}
	// The cache holds a single point and is valid as long as the model's edit count has not moved.
	// The pose does not matter here, since a cached point hangs on no bone.
	if ( kind == pointCacheKind && index == pointCacheIndex && model->GetAttachmentPointEdits() == pointCacheEdits ) {
		out = pointCacheBox; // a point on no bone: its model data through the identity, the same bits each time
	} else {
		Q_ModelAttachmentPoint point;
		if ( !model->GetAttachmentPoints().CopyPoint( static_cast<uint32_t>( kind ), static_cast<uint32_t>( index ), point ) ) {
			out.Clear();
			return;
		}
		Q_Matrix   m;
		// A point whose bone number does not exist in the skeleton is treated as free: it stays at
		// its model position and may be cached.
		const bool onBone = point.attachMode == 1 && IsBone( point.bone );
		if ( onBone ) {
			const Q_Matrix *matrices = PoseMatrices( pose, point.bone );
			if ( matrices != nullptr ) {
				Q_Vector translation;
				matrices[point.bone].GetTranslation( translation );
				m.SetTranslation( translation );
				// Without this flag the box follows the bone's position but keeps its own
				// orientation.
				if ( point.turnWithBone ) {
					m.CopyRotation( matrices[point.bone] );
				}
			}
		}
		out = point.box;
		out.Transform( m );
		// A point on a bone moves with the animation, so caching it would return an old position.
		// The box is stored before scaling, which lets one cached copy serve scaled and unscaled
		// calls and survive SetScale.
		if ( !onBone ) {
			pointCacheKind = kind;
			pointCacheIndex = index;
			pointCacheEdits = model->GetAttachmentPointEdits();
			pointCacheBox = out;
		}
	}
	if ( scaled ) {
		out.Scale( scale );
	}
}

/*
================
Q_ModelInstance accessors
================
*/
bool Q_ModelInstance::IsMeshVisible( int32_t mesh ) const {
	return IsMeshIndex( mesh ) && meshVisibleScript[mesh] && meshVisibleAnimation[mesh];
}

uint32_t Q_ModelInstance::GetVariantCount( int32_t animation ) const {
	return model != nullptr ? model->GetVariantCount( animation ) : 0;
}

void Q_ModelInstance::SetMeshVisible( int32_t mesh, bool on ) {
	if ( IsMeshIndex( mesh ) ) {
		meshVisibleScript[mesh] = on ? 1 : 0;
		UpdateCasterVisibility( false );
	}
}

/*
================
Q_ModelInstance::Draw

Nothing is drawn here: mesh items wait in the manager's batch for its Flush.
================
*/
void Q_ModelInstance::Draw( const Q_Material *overrideMaterial ) {
	if ( model == nullptr || manager == nullptr ) {
		return;
	}
	// The draw matrix is rebuilt only if the scale or world matrix differs in its bytes. Comparing
	// bytes may rebuild once too often, as for 0 and -0, but never keeps a matrix whose inputs
	// have changed.
	if ( !drawMatrixValid || std::memcmp( &drawMatrixScale, &scale, sizeof( scale ) ) != 0 ||
		 std::memcmp( drawMatrixWorld.m, worldMatrix.m, sizeof( worldMatrix.m ) ) != 0 ) {
		drawMatrix.SetIdentity();
		// The scale goes in before the world matrix, so it acts along the model's own axes and
		// does not stretch the world position.
		drawMatrix.Scale( scale );
		drawMatrix.MultiplyInPlace( worldMatrix );
		drawMatrixWorld = worldMatrix;
		drawMatrixScale = scale;
		drawMatrixValid = true;
	}
	if ( drawMeshes ) {
		Q_Material *working = nullptr;
		// The shared material is used by other instances too, so its values are copied and the
		// copy is changed. With an override material, no shared material or no rasterizer, the
		// copy is not made.
		if ( overrideMaterial == nullptr && sharedMaterial != nullptr && Q_Rasterizer::IsInitialised() ) {
			working = &manager->GetWorkingMaterial();
			working->Copy( Q_MaterialManager::GetSharedMaterialRecord( sharedMaterial )->material );
			for ( uint32_t s = 0; s < SLOTS; s++ ) {
				working->SetTexture( s, textures[s] );
				working->stages[s].constant = static_cast<uint32_t>( stageValues[s] );
			}
			for ( uint32_t s = 0; s < UV_STAGES; s++ ) {
				working->SetTexturePan( s, uvOffsetU[s], uvOffsetV[s] );
			}
		}
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			Q_MeshInstance *mesh = meshes[i];
			// A mesh must pass the script switch, the animation switch, the current variant and
			// its own hidden flag. The meshes that fail are skipped without touching their
			// casters.
			if ( mesh == nullptr || !meshVisibleScript[i] || !meshVisibleAnimation[i] || !VariantUsesMesh( i ) ||
				 ( mesh->GetMesh()->GetFlags() & MESH_HIDDEN ) != 0 ) {
				continue;
			}
			const Q_MeshColors &colors = meshColors[i];
			Q_MeshDrawParams	params;
			params.batch = &manager->GetRenderBatch();
			params.matrix = drawMatrix;
			params.fade = fade;
			// Tint and fade travel with the draw parameters and not with the material, so they
			// also apply when an override material is given.
			colors.tint.Modulated( colors.tintModulation, params.color );
			if ( overrideMaterial != nullptr ) {
				params.material = overrideMaterial;
			} else if ( working != nullptr ) {
				Q_ColorFloat c;
				colors.diffuse.ModulatedBy( colors.diffuseModulation.value, c );
				// All meshes write to the same working material. Its values belong to this mesh
				// until the next pass of the loop, so every field that differs between meshes has
				// to be set again here, or it would carry over.
				working->diffuse = { c.r, c.g, c.b, c.a };
				colors.specular.ModulatedBy( colors.specularModulation.value, c );
				working->specular = { c.r, c.g, c.b, c.a };
				colors.ambient.ModulatedBy( colors.ambientModulation.value, c );
				working->ambient = { c.r, c.g, c.b, c.a };
				colors.emissive.ModulatedBy( colors.emissiveModulation.value, c );
				working->emissive = { c.r, c.g, c.b, c.a };
				working->power = colors.power * colors.powerFactor;
				working->diffuseSource = static_cast<uint32_t>( colors.diffuseSource );
				working->specularSource = static_cast<uint32_t>( colors.specularSource );
				working->ambientSource = static_cast<uint32_t>( colors.ambientSource );
				working->emissiveSource = static_cast<uint32_t>( colors.emissiveSource );
				params.material = working;
			}
			mesh->Draw( params, meshDeform[i] != 0 );
			// a drawn mesh's caster takes part in this frame's shadows
			if ( meshShadowCasters[i] != nullptr && g_ShadowServices.setCasterVisible != nullptr ) {
				g_ShadowServices.setCasterVisible( meshShadowCasters[i], true );
			}
		}
	}
	// Outside the drawMeshes test on purpose of effect: turning that off hides the instance's own
	// meshes, while children and cloths are still drawn. Each child applies its own drawMeshes
	// value.
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( ChildExists( c ) && IsChildVisible( c ) ) {
			children[c].Draw( overrideMaterial );
		}
	}
	if ( clothCount == 0 || !g_ClothEnabled || g_ClothServices.queueDraw == nullptr ) {
		return;
	}
	if ( Q_Rasterizer::IsInitialised() ) {
		// Cloths are queued under an identity world matrix and not under drawMatrix, so the
		// instance's transform is not applied to them here.
		const Q_Matrix identity;
		Q_Rasterizer::SetWorldMatrix( identity );
	}
	for ( uint32_t c = 0; c < clothCount; c++ ) {
		if ( cloths[c] != nullptr && ClothExists( c ) && IsClothAttachmentEnabled( c ) ) {
			g_ClothServices.queueDraw( cloths[c] );
		}
	}
}

/*
===============================================================================

	Material and textures

===============================================================================
*/

/*
================
Q_ModelInstance::SetMaterial

An index below -1 or not below the model's material count changes nothing.
================
*/
void Q_ModelInstance::SetMaterial( int32_t index, bool force, bool recursive ) {
	if ( model == nullptr ) {
		return;
	}
	// Children are served before the checks below, so they still get the index when this instance
	// already has it or its model has no such material.
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetMaterial( index, force, true );
		}
	}
	if ( index == materialIndex && !force ) {
		return;
	}
	if ( index < -1 || ( index >= 0 && static_cast<uint32_t>( index ) >= model->GetMaterialSetCount() ) ) {
		return;
	}
	if ( sharedMaterial != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( sharedMaterial );
		sharedMaterial = nullptr;
	}
	// Recorded even if nothing can be loaded for this level. Asking for the same index again then
	// does nothing unless forced, while SetDetailLevel can use it to try again at another level.
	materialIndex = index;
	if ( index == -1 || detailLevel < 0 ) {
		return;
	}
	const Q_ModelResourceSet *set = model->GetMaterialSet( static_cast<uint32_t>( index ) );
	const int32_t			  entry = set->GetEntryForLevel( static_cast<uint32_t>( detailLevel ) );
	if ( entry < 0 ) {
		return;
	}
	if ( set->byIndex ) {
		const int32_t archiveIndex = set->GetIndex( static_cast<uint32_t>( entry ) );
		if ( archiveIndex >= 0 ) {
			sharedMaterial = Q_MaterialManager::GetSharedMaterial( static_cast<uint32_t>( archiveIndex ) );
		}
	} else if ( const Q_PathString *name = set->GetName( static_cast<uint32_t>( entry ) ) ) {
		sharedMaterial = Q_MaterialManager::LoadSharedMaterial( *name );
	}
	if ( sharedMaterial == nullptr ) {
		return;
	}
	const Q_Material &material = Q_MaterialManager::GetSharedMaterialRecord( sharedMaterial )->material;
	// Each mesh gets its own copy of the material values, so later colour changes touch one
	// instance and not the shared record. Tint and modulations are not part of the material and
	// keep their values.
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		Q_MeshColors &colors = meshColors[i];
		colors.power = material.power;
		colors.diffuseSource = static_cast<int32_t>( material.diffuseSource );
		colors.specularSource = static_cast<int32_t>( material.specularSource );
		colors.ambientSource = static_cast<int32_t>( material.ambientSource );
		colors.emissiveSource = static_cast<int32_t>( material.emissiveSource );
		colors.diffuse = Q_ColorFloat( material.diffuse.r, material.diffuse.g, material.diffuse.b, material.diffuse.a );
		colors.specular = Q_ColorFloat( material.specular.r, material.specular.g, material.specular.b, material.specular.a );
		colors.ambient = Q_ColorFloat( material.ambient.r, material.ambient.g, material.ambient.b, material.ambient.a );
		colors.emissive = Q_ColorFloat( material.emissive.r, material.emissive.g, material.emissive.b, material.emissive.a );
	}
}

/*
================
Q_ModelInstance::SetTexture

A slot outside 0..15, or an index below -1 or not below the model's texture count, changes nothing.
================
*/
void Q_ModelInstance::SetTexture( int32_t index, int32_t slot, bool force, bool recursive ) {
	if ( model == nullptr ) {
		return;
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTexture( index, slot, force, true );
		}
	}
	// The index is compared, not the handle. After SetTextureHandle the slot still has its old
	// index, so going back to that texture takes a forced call.
	if ( !IsSlot( slot ) || ( index == textureIndex[slot] && !force ) ) {
		return;
	}
	if ( index < -1 || ( index >= 0 && static_cast<uint32_t>( index ) >= model->GetTextureSetCount() ) ) {
		return;
	}
	// The old texture is released if the slot owned it, and the borrowed mark is cleared in either
	// case, because whatever is loaded below is owned by the slot.
	if ( textures[slot] != nullptr && !textureBorrowed[slot] ) {
		Q_TextureManager::ReleaseTexture( textures[slot] );
	}
	textures[slot] = nullptr;
	textureBorrowed[slot] = 0;
	textureIndex[slot] = index;
	if ( index == -1 || detailLevel < 0 ) {
		return;
	}
	const Q_ModelTextureSet *set = model->GetTextureSet( static_cast<uint32_t>( index ) );
	const int32_t			 entry = set->GetEntryForLevel( static_cast<uint32_t>( detailLevel ) );
	if ( entry < 0 ) {
		return;
	}
	if ( set->byIndex ) {
		const int32_t archiveIndex = set->GetIndex( static_cast<uint32_t>( entry ) );
		if ( archiveIndex >= 0 ) {
			textures[slot] = Q_TextureManager::GetTexture( static_cast<uint32_t>( archiveIndex ) );
		}
	} else if ( const Q_PathString *name = set->GetName( static_cast<uint32_t>( entry ) ) ) {
		textures[slot] = Q_TextureManager::LoadTexture( *name );
	}
}

/*
================
Q_ModelInstance::SetTextureVariant
================
*/
void Q_ModelInstance::SetTextureVariant( int32_t index, bool force, bool recursive ) {
	if ( model == nullptr ) {
		return;
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTextureVariant( index, force, true );
		}
	}
	if ( index < 0 || static_cast<uint32_t>( index ) >= model->GetTextureSetCount() ) {
		return;
	}
	// The texture set itself names the slot, through its first stage; a set without one is
	// ignored. Each child looks the index up in its own model, so the slot may differ between
	// parent and child.
	const int32_t slot = model->GetTextureSet( static_cast<uint32_t>( index ) )->GetFirstStage();
	if ( slot < 0 || ( textureIndex[slot] == index && !force ) ) {
		return;
	}
	SetTexture( index, slot, force, false );
}

/*
================
Q_ModelInstance::SetTextureVariantsByFlags

Each slot takes the first entry allowing it whose flag words hold both requests; a slot without one keeps its texture.
================
*/
void Q_ModelInstance::SetTextureVariantsByFlags( uint32_t flagsA, uint32_t flagsB, bool force, bool recursive ) {
	if ( model == nullptr ) {
		return;
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTextureVariantsByFlags( flagsA, flagsB, force, true );
		}
	}
	int32_t chosen[SLOTS];
	// Each instance chooses from its own model's sets, so one call can give parent and children
	// different indices for the same slot.
	model->ChooseTextureSets( flagsA, flagsB, chosen );
	for ( uint32_t s = 0; s < SLOTS; s++ ) {
		if ( chosen[s] >= 0 ) {
			SetTexture( chosen[s], static_cast<int32_t>( s ), force, false );
		}
	}
}

/*
================
Q_ModelInstance::SetTextureHandle

The caller's handle, never released here; the slot's index stays.
================
*/
void Q_ModelInstance::SetTextureHandle( HQTEXTURE handle, int32_t slot ) {
	if ( !IsSlot( slot ) ) {
		return;
	}
	if ( textures[slot] != nullptr && !textureBorrowed[slot] ) {
		Q_TextureManager::ReleaseTexture( textures[slot] );
	}
	textures[slot] = handle;
	// Marks even a null handle as borrowed. SetDetailLevel therefore leaves the slot alone, and a
	// slot emptied this way stays empty when the level changes.
	textureBorrowed[slot] = 1;
}

void Q_ModelInstance::SetStageValue( int32_t stage, int32_t value ) {
	if ( IsSlot( stage ) ) {
		stageValues[stage] = value;
	}
}

void Q_ModelInstance::SetUVOffset( int32_t stage, float u, float v ) {
	if ( stage >= 0 && stage < static_cast<int32_t>( UV_STAGES ) ) {
		uvOffsetU[stage] = u;
		uvOffsetV[stage] = v;
	}
}

void Q_ModelInstance::SetFade( float value ) {
	// Held between 0 and 1, so 1.5 becomes 1 and -0.2 becomes 0. The children receive the value as
	// it was passed and limit it themselves.
	fade = value < 0.0f ? 0.0f : ( value > 1.0f ? 1.0f : value );
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].SetFade( value );
	}
	for ( Q_Cloth *cloth : cloths ) {
		if ( cloth != nullptr && g_ClothServices.setFade != nullptr ) {
			g_ClothServices.setFade( cloth, value );
		}
	}
}

/*
===============================================================================

	Colours

===============================================================================
*/

/*
================
ForEachCloth

A cloth service on every cloth of an instance (nothing while the service is missing).
================
*/
template <class FN, class... ARGS>
static void ForEachCloth( const std::vector<Q_Cloth *> &cloths, FN fn, const ARGS &...args ) {
	if ( fn == nullptr ) {
		return;
	}
	for ( Q_Cloth *cloth : cloths ) {
		if ( cloth != nullptr ) {
			fn( cloth, args... );
		}
	}
}

/*
================
Q_ModelInstance::FillOwnDiffuse

Own first vertex colours where the mesh data allows them: a colour replaces every vertex colour (null: the
alpha replaces every alpha); the first fill writes every vertex, white at the alpha for an opacity.
================
*/
void Q_ModelInstance::FillOwnDiffuse( uint32_t i, const Q_Color *color, float alpha ) {
	Q_MeshInstance *mesh = meshes[i];
	// CreateDiffuseOverride must succeed before the values are fetched, since they are written
	// without a further null check.
	if ( mesh == nullptr || ( mesh->GetMesh()->GetFlags() & MESH_OWN_DIFFUSE ) == 0 || !mesh->CreateDiffuseOverride() ) {
		return;
	}
	Q_Color		  *values = mesh->GetDiffuseOverrideValues();
	const uint32_t n = static_cast<uint32_t>( mesh->GetMesh()->GetVertexCount() );
	for ( uint32_t v = 0; v < n; v++ ) {
		if ( color != nullptr ) {
			values[v] = *color;
		} else if ( ownDiffuseInUse[i] ) {
			values[v].SetAlpha( alpha );
		} else {
			values[v] = Q_Color( 0xFFFFFFFFu );
			values[v].SetAlpha( alpha );
		}
	}
	mesh->SetDiffuseOverride( true );
	// Set after the loop, which reads it to tell the first fill from later ones. Set earlier, the
	// first opacity fill would change the alpha of colours that nobody had written.
	ownDiffuseInUse[i] = 1;
}

// Stores the colour and its source for every mesh, even one that cannot have vertex colours of its
// own. Mode 1 also writes the colour into the vertices; the alpha argument of 0 is not used there,
// because a colour is given.
void Q_ModelInstance::SetDiffuseColor( int32_t mode, const Q_Color &color, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetDiffuseColor( mode, color, true );
		}
		ForEachCloth( cloths, g_ClothServices.setDiffuse, mode, color );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].diffuse = Q_ColorFloat( color );
		meshColors[i].diffuseSource = mode;
		if ( mode == 1 ) {
			FillOwnDiffuse( i, &color, 0.0f );
		}
	}
}

void Q_ModelInstance::SetSpecularColor( int32_t mode, const Q_Color &color, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetSpecularColor( mode, color, true );
		}
		ForEachCloth( cloths, g_ClothServices.setSpecular, mode, color );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].specular = Q_ColorFloat( color );
		meshColors[i].specularSource = mode;
		Q_MeshInstance *mesh = meshes[i];
		// Specular vertex colours belong to mode 2, whereas the diffuse ones belong to mode 1. In
		// other modes an existing override is neither rewritten nor switched off here.
		if ( mode != 2 || mesh == nullptr || ( mesh->GetMesh()->GetFlags() & MESH_OWN_SPECULAR ) == 0 ||
			 !mesh->CreateSpecularOverride() ) {
			continue;
		}
		Q_Color		  *values = mesh->GetSpecularOverrideValues();
		const uint32_t n = static_cast<uint32_t>( mesh->GetMesh()->GetVertexCount() );
		for ( uint32_t v = 0; v < n; v++ ) {
			values[v] = color;
		}
		mesh->SetSpecularOverride( true );
		ownSpecularInUse[i] = 1;
	}
}

void Q_ModelInstance::SetAmbientColor( int32_t mode, const Q_Color &color, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetAmbientColor( mode, color, true );
		}
		ForEachCloth( cloths, g_ClothServices.setAmbient, mode, color );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].ambient = Q_ColorFloat( color );
		meshColors[i].ambientSource = mode;
	}
}

// Changes the alpha and the source of the diffuse colour and leaves its red, green and blue alone,
// so an earlier SetDiffuseColor is kept apart from its mode.
void Q_ModelInstance::SetOpacity( int32_t mode, float alpha, bool recursive ) {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetOpacity( mode, alpha, true );
		}
		ForEachCloth( cloths, g_ClothServices.setOpacity, alpha );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].diffuseSource = mode;
		meshColors[i].diffuse.a = alpha;
		if ( mode == 1 ) {
			FillOwnDiffuse( i, nullptr, alpha );
		}
	}
}

void Q_ModelInstance::SetTintColor( const Q_Color &color, bool recursive ) {
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].tint = color;
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTintColor( color, true );
		}
		ForEachCloth( cloths, g_ClothServices.setTint, color );
	}
}

// Writes to the same tint as SetTintColor, but for flagged meshes only, so whichever is called
// last wins on those meshes. Cloths are not reached by this call.
void Q_ModelInstance::SetTeamColor( const Q_Color &color, bool recursive ) {
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		const Q_MeshInstance *mesh = meshes[i];
		if ( mesh != nullptr && ( mesh->GetMesh()->GetFlags() & MESH_FLAG_TEAM_COLOUR ) != 0 ) {
			meshColors[i].tint = color;
		}
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTeamColor( color, true );
		}
	}
}

void Q_ModelInstance::SetTintAlpha( float alpha, bool recursive ) {
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshColors[i].tint.SetAlpha( alpha );
	}
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			children[c].SetTintAlpha( alpha, true );
		}
		ForEachCloth( cloths, g_ClothServices.setTintAlpha, alpha );
	}
}

/*
===============================================================================

	Per-mesh vertex data

===============================================================================
*/

#define FOR_ADDRESSED_MESHES( mesh, i )        \
	for ( uint32_t i = 0; i < meshCount; i++ ) \
		if ( ( mesh == -1 || mesh == static_cast<int32_t>( i ) ) && meshes[i] != nullptr )

// Pastes the call behind each child, so its arguments are evaluated once per child. The calls pass
// true for the recursion, which carries them down the whole tree of children.
#define FOR_CHILDREN_WHEN( recursive, call )          \
	if ( recursive ) {                                \
		for ( uint32_t c = 0; c < childCount; c++ ) { \
			children[c].call;                         \
		}                                             \
	}

// Makes room for specular colours without switching them on. UseMeshSpecularColors does that, and
// it ignores a mesh for which no values were created.
void Q_ModelInstance::CreateMeshSpecularColors( int32_t mesh, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, CreateMeshSpecularColors( mesh, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		if ( meshes[i]->GetMesh()->GetFlags() & MESH_OWN_SPECULAR ) {
			meshes[i]->CreateSpecularOverride();
		}
	}
}

void Q_ModelInstance::UseMeshSpecularColors( int32_t mesh, bool on, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, UseMeshSpecularColors( mesh, on, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		if ( meshes[i]->GetSpecularOverrideValues() != nullptr ) {
			meshes[i]->SetSpecularOverride( on );
			ownSpecularInUse[i] = on ? 1 : 0;
		}
	}
}

void Q_ModelInstance::CreateMeshTexCoords( int32_t mesh, uint32_t set, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, CreateMeshTexCoords( mesh, set, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		// A set number the mesh does not have is skipped, so one call can address meshes with
		// different numbers of texture coordinate sets.
		if ( set < meshes[i]->GetMesh()->GetTextureSetCount() ) {
			meshes[i]->CreateTexCoordOverride( set );
		}
	}
}

void Q_ModelInstance::UseMeshTexCoords( int32_t mesh, uint32_t set, bool on, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, UseMeshTexCoords( mesh, set, on, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		if ( meshes[i]->GetTexCoordOverrideValues( set ) != nullptr ) {
			meshes[i]->SetTexCoordOverride( set, on );
		}
	}
}

void Q_ModelInstance::DeformMeshesNow( int32_t mesh, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, DeformMeshesNow( mesh, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		const uint32_t flags = meshes[i]->GetMesh()->GetFlags();
		// The mark keeps a mesh from being deformed twice; InvalidateMeshDeform has to clear it
		// before a new pose can take effect. Meshes that are neither skinned nor vertex animated
		// are passed over.
		if ( meshDeformed[i] || ( flags & ( MESH_FLAG_SKINNED | MESH_FLAG_VERTEX_ANIMATED ) ) == 0 ) {
			continue;
		}
		// Must come before Prepare, as it marks the mesh's vertex data as not filled.
		meshes[i]->filled = 0;
		meshes[i]->Prepare();
		meshDeformed[i] = 1;
	}
}

void Q_ModelInstance::InvalidateMeshDeform( int32_t mesh, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, InvalidateMeshDeform( mesh, true ) );
	FOR_ADDRESSED_MESHES( mesh, i ) {
		meshDeformed[i] = 0;
	}
}

/*
===============================================================================

	Shadows

===============================================================================
*/

/*
================
Q_ModelInstance::CreateCasters

Stops at the first mesh whose edge list or caster is refused.
================
*/
void Q_ModelInstance::CreateCasters() {
	const Q_ShadowServices &s = g_ShadowServices;
	if ( shadowLight == nullptr || s.buildEdgeList == nullptr || s.addCaster == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] == nullptr || ( meshes[i]->GetMesh()->GetFlags() & MESH_FLAG_SHADOW ) == 0 ) {
			continue;
		}
		// The edge list is freed here only if no caster takes it. Otherwise both are kept in the
		// slot arrays until RemoveCasters gives them back, and casters made before a refusal stay
		// in use.
		Q_ShadowEdgeList *edges = s.buildEdgeList( *meshes[i]->GetMesh() );
		if ( edges == nullptr ) {
			return;
		}
		Q_ShadowCaster *caster = s.addCaster( shadowLight, edges, this, meshes[i] );
		if ( caster == nullptr ) {
			if ( s.freeEdgeList != nullptr ) {
				s.freeEdgeList( edges );
			}
			return;
		}
		meshShadowEdges[i] = edges;
		meshShadowCasters[i] = caster;
		// Scale and transform are passed right away because later updates come with a change:
		// UpdateCasterTransforms would say nothing for a model that does not move.
		if ( s.setCasterScale != nullptr ) {
			s.setCasterScale( caster, scale );
		}
		// a new caster starts where the model already stands
		if ( s.setCasterTransform != nullptr ) {
			Q_Vector	 position;
			Q_Quaternion rotation;
			worldMatrix.GetTranslation( position );
			worldMatrix.GetQuaternion( rotation );
			s.setCasterTransform( caster, position, rotation );
		}
		shadowCasterCount++;
	}
}

void Q_ModelInstance::RemoveCasters() {
	const Q_ShadowServices &s = g_ShadowServices;
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		if ( meshShadowCasters[i] != nullptr ) {
			if ( s.removeCaster != nullptr ) {
				// Needs the light the caster was added to, so this must run before shadowLight is
				// replaced. The edge list is freed after its caster, which was created from it.
				s.removeCaster( shadowLight, meshShadowCasters[i] );
			}
			meshShadowCasters[i] = nullptr;
			shadowCasterCount--;
		}
		if ( meshShadowEdges[i] != nullptr ) {
			if ( s.freeEdgeList != nullptr ) {
				s.freeEdgeList( meshShadowEdges[i] );
			}
			meshShadowEdges[i] = nullptr;
		}
	}
	shadowCasterCount = 0;
}

// Gives the position of the skeleton's secondary clock if there is one, else the second clock of
// the first mesh whose animation moves vertex positions, else 0. Meshes animated in other ways do
// not count.
float Q_ModelInstance::GetShadowAnimationPosition() const {
	if ( skeleton != nullptr ) {
		return skeleton->GetSecondary().clock.position;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr && meshes[i]->GetMesh() != nullptr && meshes[i]->GetMesh()->GetAnimationCount() > 0 &&
			 meshes[i]->GetMesh()->AnyAnimationAnimates( MESH_POSITIONS ) ) {
			return meshes[i]->GetClockB().position;
		}
	}
	return 0.0f;
}

// Packs four switches into one number, eight bits each, so states can be compared at once. With
// the default values of 1, 1, 0 and 1 the result is 0x01000101.
uint32_t Q_ModelInstance::GetShadowState() const {
	return static_cast<uint32_t>( skinning ) | static_cast<uint32_t>( drawMeshes ) << 8 | static_cast<uint32_t>( crossFade ) << 16 |
		   static_cast<uint32_t>( variantSwitching ) << 24;
}

void Q_ModelInstance::UpdateCasterVisibility( bool hidden ) {
	if ( g_ShadowServices.setCasterVisible == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshShadowCasters[i] != nullptr ) {
			// Not hiding does not force a caster to show: its mesh must also be visible by script
			// and by animation.
			g_ShadowServices.setCasterVisible( meshShadowCasters[i], !hidden && IsMeshVisible( static_cast<int32_t>( i ) ) );
		}
	}
}

/*
================
Q_ModelInstance::SetShadowLight
================
*/
void Q_ModelInstance::SetShadowLight( int32_t lightIndex, Q_ShadowLight *light, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, SetShadowLight( lightIndex, light, true ) );
	// Light index 0 is the one that exists. The children were already served above, so a child
	// still gets the light when this instance has it already.
	if ( lightIndex != 0 || light == shadowLight ) {
		return;
	}
	uint8_t	   enabled[MAX_MESHES] = {};
	// The enabled states are carried over when one light replaces another. Coming from no light
	// there are no casters to ask, and the new ones keep the state they start with.
	const bool keep = shadowLight != nullptr && light != nullptr && g_ShadowServices.isCasterEnabled != nullptr;
	if ( keep ) {
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			enabled[i] = meshShadowCasters[i] != nullptr && g_ShadowServices.isCasterEnabled( meshShadowCasters[i] ) ? 1 : 0;
		}
	}
	// Before the assignment below, because the casters must be removed from the old light. A null
	// light ends here, with no casters left.
	RemoveCasters();
	shadowLight = light;
	if ( light == nullptr ) {
		return;
	}
	CreateCasters();
	if ( keep ) {
		for ( uint32_t i = 0; i < meshCount; i++ ) {
			SetMeshShadowEnabled( static_cast<int32_t>( i ), 0, enabled[i] != 0, false );
		}
	}
	UpdateCasterVisibility( false );
}

void Q_ModelInstance::SetMeshShadowEnabled( int32_t mesh, int32_t lightIndex, bool enabled, bool recursive ) {
	FOR_CHILDREN_WHEN( recursive, SetMeshShadowEnabled( mesh, lightIndex, enabled, true ) );
	// Both -1 and 0 address the single light; any other index changes nothing on this instance.
	if ( ( lightIndex != -1 && lightIndex != 0 ) || g_ShadowServices.setCasterEnabled == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( ( mesh == -1 || mesh == static_cast<int32_t>( i ) ) && meshShadowCasters[i] != nullptr ) {
			g_ShadowServices.setCasterEnabled( meshShadowCasters[i], enabled );
		}
	}
}

// Answers whether any addressed caster is enabled, so for mesh -1 one enabled caster is enough.
// With recursion the children are asked first, and the search ends at the first hit.
bool Q_ModelInstance::IsMeshShadowEnabled( int32_t mesh, int32_t lightIndex, bool recursive ) const {
	if ( recursive ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			if ( children[c].IsMeshShadowEnabled( mesh, lightIndex, true ) ) {
				return true;
			}
		}
	}
	if ( ( lightIndex != -1 && lightIndex != 0 ) || g_ShadowServices.isCasterEnabled == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( ( mesh == -1 || mesh == static_cast<int32_t>( i ) ) && meshShadowCasters[i] != nullptr &&
			 g_ShadowServices.isCasterEnabled( meshShadowCasters[i] ) ) {
			return true;
		}
	}
	return false;
}
