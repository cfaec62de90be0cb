/*
 * Runs the life cycle of the shared context for model instances: set-up, emptying between uses,
 * tear-down, and the queue of stopped effects. Init begins with Kill, so both leave from the same
 * empty state, while Reset drops cached content but keeps generators, archives and the attached
 * effect system. Stopped effects enter through AddFinishingEffect and leave when
 * ReleaseFinishedEffects finds them done. Kill also detaches the effect system, so SetEffectSystem
 * has to follow Init.
 */
#include "render/models/Q_ModelManager.h"

#include "render/device/Q_VertexFormat.h"

Q_ModelManager g_ModelManagerWorld;
Q_ModelManager g_ModelManagerWorld2;
Q_ModelManager g_ModelManagerInterface;
Q_ModelManager g_ModelManagerEffects;

/*
================
Q_ModelManager::Q_ModelManager
================
*/
Q_ModelManager::Q_ModelManager()
	: random( nullptr ), secondRandom( nullptr ), visualRandom( nullptr ), noBatchArrays( 0 ), effectSystem( nullptr ) {
	// Must precede Kill, which reinitialises this list.
	finishingEffects.Init( FINISHING_BLOCK, FINISHING_BLOCK );
	for ( Q_ArchiveHandle &archive : archives ) {
		archive = nullptr;
	}
	Kill();
}

Q_ModelManager::~Q_ModelManager() {
	Kill();
}

/*
================
Q_ModelManager::Init
================
*/
bool Q_ModelManager::Init( const Q_ArchiveHandle from[NUM_MODEL_ARCHIVES], const Q_ModelManagerSettings &settings,
						   Q_Random *random_, Q_Random *secondRandom_, Q_Random *visualRandom_, bool noBatchArrays_ ) {
	// Runs before the generators are checked, so a failed Init leaves the manager empty instead of
	// in its earlier state.
	Kill();
	if ( random_ == nullptr || secondRandom_ == nullptr || visualRandom_ == nullptr ) {
		return false;
	}
	random = random_;
	secondRandom = secondRandom_;
	visualRandom = visualRandom_;
	noBatchArrays = noBatchArrays_ ? 1 : 0;
	for ( uint32_t i = 0; i < NUM_MODEL_ARCHIVES; i++ ) {
		// A null array is accepted and leaves each archive null.
		archives[i] = from != nullptr ? from[i] : nullptr;
	}
	renderBatch.Init( settings.vertexFormat, settings.batchCapacity, noBatchArrays_ );
	modelCache.Clear();
	// Built from the same format code as the batch, so cached meshes and the batch agree on vertex
	// layout.
	Q_VertexFormat format;
	format.Init( settings.vertexFormat );
	meshCache.Clear();
	meshCache.Setup( format, settings.deformVertices );
	skeletonCache.Clear();
	skeletonCache.Setup();
	weightsCache.Clear();
	workingMaterial.SetDefaults();
	return true;
}

/*
================
Q_ModelManager::Kill
================
*/
void Q_ModelManager::Kill() {
	random = nullptr;
	secondRandom = nullptr;
	visualRandom = nullptr;
	noBatchArrays = 0;
	renderBatch.Release();
	renderBatch.Clear();
	modelCache.Clear();
	skeletonCache.Clear();
	meshCache.Clear();
	weightsCache.Clear();
	// Only detaches the system: its effects are not released here, unlike in Reset.
	effectSystem = nullptr;
	finishingEffects.Reinitialize( FINISHING_BLOCK, FINISHING_BLOCK );
	for ( Q_ArchiveHandle &archive : archives ) {
		archive = nullptr;
	}
	workingMaterial.SetDefaults();
}

/*
================
Q_ModelManager::Reset

The mesh and skeleton caches keep their set-up (format and work arrays) for the instances that follow.
================
*/
void Q_ModelManager::Reset() {
	modelCache.Clear();
	// Format and vertex count are read before Clear and handed back to Setup after it. A zero fvf
	// means no format was set, so Setup is skipped.
	const Q_VertexFormat format = meshCache.GetFormat();
	const uint32_t		 vertices = meshCache.GetWork().vertexCount;
	const bool			 wasSetUp = format.fvf != 0;
	meshCache.Clear();
	if ( wasSetUp ) {
		meshCache.Setup( format, vertices );
	}
	const bool hadWork = skeletonCache.GetWorkCount() != 0;
	skeletonCache.Clear();
	if ( hadWork ) {
		skeletonCache.Setup();
	}
	weightsCache.Clear();
	if ( effectSystem != nullptr ) {
		effectSystem->ReleaseAllEffects();
	}
	// The queued handles went with ReleaseAllEffects, so the list must not keep them.
	finishingEffects.Reinitialize( FINISHING_BLOCK, FINISHING_BLOCK );
}

/*
================
Q_ModelManager::RefillMeshBuffers
================
*/
void Q_ModelManager::RefillMeshBuffers() {
	const Q_ResourceCache<Q_Mesh> &cache = meshCache.GetCache();
	for ( unsigned int i = 0; i < cache.GetCount(); i++ ) {
		cache.GetEntry( i )->resource.FillBuffers( meshCache.GetFormat() );
	}
}

/*
================
Q_ModelManager::ReleaseFinishedEffects
================
*/
void Q_ModelManager::ReleaseFinishedEffects() {
	if ( effectSystem == nullptr ) {
		finishingEffects.Reinitialize( FINISHING_BLOCK, FINISHING_BLOCK );
		return;
	}
	Q_ValueList<Q_EffectHandle *>::Node *node = finishingEffects.GetHeadNode();
	while ( node != nullptr ) {
		// Taken first, because RemoveNode may end this node's life.
		Q_ValueList<Q_EffectHandle *>::Node *next = node->next;
		Q_EffectHandle						*handle = node->data;
		const Q_ModelEffect					*effect = effectSystem->GetEffect( handle );
		// A handle with no effect behind it counts as finished; otherwise it would stay queued for
		// good.
		if ( effect == nullptr || effect->IsFinished() ) {
			effectSystem->ReleaseEffect( handle );
			finishingEffects.RemoveNode( node );
		}
		node = next;
	}
}

/*
================
Q_ModelManager::AddFinishingEffect
================
*/
void Q_ModelManager::AddFinishingEffect( Q_EffectHandle *handle ) {
	// Null is dropped here, so the release pass can hand queued handles straight to the effect
	// system.
	if ( handle != nullptr ) {
		finishingEffects.Append( handle );
	}
}

/*
================
Q_ModelManager::GetEffect
================
*/
Q_ModelEffect *Q_ModelManager::GetEffect( Q_EffectHandle *handle ) const {
	if ( effectSystem == nullptr || handle == nullptr ) {
		return nullptr;
	}
	return effectSystem->GetEffect( handle );
}
