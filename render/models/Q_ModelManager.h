#ifndef RENDER_MODELS_Q_MODELMANAGER_H
#define RENDER_MODELS_Q_MODELMANAGER_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "base/Q_ValueList.h"
#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_Material.h"
#include "render/modeldata/Q_ModelCache.h"

class Q_Random;

/*
===============================================================================

	Effect system seen from the models

	An effect attachment holds an effect handle of the effect system; the
	engine effect behind it runs at the attachment's point while enabled and
	says when its last particle is gone. The effect system implements both
	and attaches itself to the world managers; what it leaves out does
	nothing (no effect is made, a call changes nothing).

===============================================================================
*/

struct Q_EffectHandle;
class Q_EffectDefinition;

class Q_ModelEffect {
public:
	virtual ~Q_ModelEffect() = default;
	virtual bool	IsFinished() const = 0;
	// The colours animation keys and colour resets change; an effect without them ignores the calls.
	virtual Q_Color GetColor() const { return Q_Color( 0xFFFFFFFFu ); }
	virtual void	SetColor( const Q_Color	   &) {}
	virtual Q_Color GetSecondColor() const { return Q_Color( 0xFFFFFFFFu ); }
	virtual void	SetSecondColor( const Q_Color	 &) {}
	virtual void	SetAlpha( float ) {}
	// Lifetime at a point: started at a time, stopped at a time or at once (the particles run out).
	virtual void	Start( uint32_t ) {}
	virtual void	StopAt( uint32_t ) {}
	virtual void	StopEmitting() {}
	virtual bool	IsRunning() const { return !IsFinished(); }
	virtual void	SetPosition( const Q_Vector	   &) {}
	virtual void	SetOrientation( const Q_Quaternion	  &) {}
	virtual void	SetSize( float ) {}
};

class Q_EffectSystem {
public:
	virtual ~Q_EffectSystem() = default;
	// A new engine effect of a definition, not started; null when none can be made.
	virtual Q_EffectHandle *CreateEffect( Q_EffectDefinition * ) { return nullptr; }
	// The engine effect of a handle; null for none.
	virtual Q_ModelEffect  *GetEffect( Q_EffectHandle *handle ) = 0;
	// Removes the effect's elements, its dynamic light and the handle.
	virtual void			ReleaseEffect( Q_EffectHandle *handle ) = 0;
	virtual void			ReleaseAllEffects() = 0;
};

/*
===============================================================================

	Model manager

	The context model instances are created in: the caches sharing models,
	skeletons, meshes and vertex weights, the render batch their meshes
	queue into, the eight archives model data is read from, the generators
	of animation variants and the handles of stopped effects waiting for
	their last particles.

	Two simulation generators (`random`, `secondRandom`) serve instances
	owned by simulated objects; a visual generator serves presentation
	instances, which never draw from the simulation ones. Kill leaves
	nothing behind, so Init and Kill can run any number of times.

===============================================================================
*/

enum modelArchive_t {
	MODEL_ARCHIVE_MODELS,
	MODEL_ARCHIVE_SKELETONS,
	MODEL_ARCHIVE_MESHES,
	MODEL_ARCHIVE_WEIGHTS,
	MODEL_ARCHIVE_TEXTURES,
	MODEL_ARCHIVE_EFFECTS,
	MODEL_ARCHIVE_MATERIALS,
	MODEL_ARCHIVE_UNUSED,
	NUM_MODEL_ARCHIVES
};

struct Q_ModelManagerSettings {
	uint32_t vertexFormat;	 // flexible-vertex-format code of the batch and the meshes
	uint32_t deformVertices; // scratch vertices of the mesh cache
	uint32_t batchCapacity;
};

class Q_ModelManager {
public:
	static constexpr uint32_t FINISHING_BLOCK = 512;
	static constexpr uint32_t SKELETON_WORK = 200;

	Q_ModelManager();
	~Q_ModelManager();
	Q_ModelManager( const Q_ModelManager & ) = delete;
	Q_ModelManager &operator=( const Q_ModelManager & ) = delete;

	// Kills, then stores the generators and archives and sets up the batch and the caches; false when a
	// generator is null.
	bool		   Init( const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES], const Q_ModelManagerSettings &settings, Q_Random *random,
						 Q_Random *secondRandom, Q_Random *visualRandom, bool noBatchArrays );
	void		   Kill();
	// Empties the caches, releases every effect of the attached system and the finishing list.
	void		   Reset();
	void		   Flush() { renderBatch.Flush(); }
	// Every cached mesh rewrites its device buffers (after a device restore).
	void		   RefillMeshBuffers();
	// Releases the finishing handles whose effect has finished; without an effect system empties the list.
	void		   ReleaseFinishedEffects();
	// Stops nothing: queues a stopped effect's handle until its effect finishes.
	void		   AddFinishingEffect( Q_EffectHandle *handle );
	Q_ModelEffect *GetEffect( Q_EffectHandle *handle ) const;

	void			SetEffectSystem( Q_EffectSystem *system ) { effectSystem = system; }
	Q_EffectSystem *GetEffectSystem() const { return effectSystem; }

	Q_ArchiveHandle		  GetArchive( modelArchive_t which ) const { return archives[which]; }
	Q_ArchiveHandle		  GetModelsArchive() const { return archives[MODEL_ARCHIVE_MODELS]; }
	Q_Random			 *GetRandom() const { return random; }
	Q_Random			 *GetSecondRandom() const { return secondRandom; }
	Q_Random			 *GetVisualRandom() const { return visualRandom; }
	Q_ModelCache		 &GetModelCache() { return modelCache; }
	const Q_ModelCache	 &GetModelCache() const { return modelCache; }
	Q_SkeletonCache		 &GetSkeletonCache() { return skeletonCache; }
	Q_MeshCache			 &GetMeshCache() { return meshCache; }
	Q_VertexWeightsCache &GetWeightsCache() { return weightsCache; }
	Q_RenderBatch		 &GetRenderBatch() { return renderBatch; }
	// The material a draw shapes from the shared one before the batch copies it.
	Q_Material			 &GetWorkingMaterial() { return workingMaterial; }
	uint32_t			  GetFinishingCount() const { return finishingEffects.GetCount(); }
	bool				  HasBatchArrays() const { return noBatchArrays == 0; }

private:
	Q_Random					 *random;
	Q_Random					 *secondRandom;
	Q_Random					 *visualRandom;
	uint8_t						  noBatchArrays;
	Q_RenderBatch				  renderBatch;
	Q_ModelCache				  modelCache;
	Q_SkeletonCache				  skeletonCache;
	Q_MeshCache					  meshCache;
	Q_VertexWeightsCache		  weightsCache;
	Q_EffectSystem				 *effectSystem;
	Q_ValueList<Q_EffectHandle *> finishingEffects;
	Q_ArchiveHandle				  archives[NUM_MODEL_ARCHIVES];
	Q_Material					  workingMaterial;
};

extern Q_ModelManager g_ModelManagerWorld;
extern Q_ModelManager g_ModelManagerWorld2;
extern Q_ModelManager g_ModelManagerInterface;
extern Q_ModelManager g_ModelManagerEffects;

#endif
