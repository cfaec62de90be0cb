#ifndef RENDER_ANIMATION_Q_MESHINSTANCE_H
#define RENDER_ANIMATION_Q_MESHINSTANCE_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/animation/Q_AnimationClock.h"
#include "render/device/Q_VertexBuffer.h"
#include "render/modeldata/Q_Mesh.h"

class Q_Material;
class Q_MeshCache;
class Q_RenderBatch;
class Q_SkeletonAnimator;
class Q_VertexWeights;
struct Q_WeightEntry;
struct Q_WeightRange;
struct Q_StreamList;

/*
===============================================================================

	Mesh instance

	One mesh of one model instance: which vertex animation plays and where
	(clock A started, stopped and placed with the model instance's animation
	but never advanced, as nothing reads its position; clock B with key
	search for the frames written), per-vertex colour and texture overrides, and
	software skinning of the positions by an animator's drawn pose with the
	mesh's vertex weights. Values are computed once per unique value and
	written to every vertex that uses it.

	Weights that do not match the mesh's unique positions or the skeleton's
	bones make the instance not skinnable with them. The mesh cache's work
	arrays are the scratch of the component fills. Presentation only: the
	simulation reads none of it.

===============================================================================
*/

// What one draw of a mesh instance queues: the batch, and the item's world matrix, material, fade and colour.
struct Q_MeshDrawParams {
	Q_RenderBatch	 *batch = nullptr;
	Q_Matrix		  matrix;
	const Q_Material *material = nullptr;
	float			  fade = 1.0f;
	Q_Color			  color;
};

class Q_MeshInstance {
public:
	Q_MeshInstance();
	~Q_MeshInstance();
	Q_MeshInstance( const Q_MeshInstance & ) = delete;
	Q_MeshInstance &operator=( const Q_MeshInstance & ) = delete;

	// Frees and releases everything, then the defaults (skinning enabled, clock speeds 1).
	void Clear();
	bool Init( const Q_String &meshFile, Q_MeshCache &cache );
	bool InitFromArchive( uint32_t entry, Q_MeshCache &cache, Q_ArchiveHandle archive );
	// Frees the overrides and gives the mesh back to its cache.
	void Release();

	// Both clocks for the current animation, stopped, speeds kept.
	void InitClocks();
	// Nothing for the current animation or one beyond the mesh's; else the clocks at the start position.
	void SetAnimation( uint32_t animation, float position, bool restart );

	void SetSkeletonAnimator( const Q_SkeletonAnimator *animator ) { skeletonAnimator = animator; }
	void SetVertexWeights( const Q_VertexWeights *weights ) { vertexWeights = weights; }
	void SetSkinningEnabled( bool on ) { skinningEnabled = on ? 1 : 0; }
	// Skinned mesh, an animator and weights that fit the mesh and the skeleton, skinning enabled.
	bool IsSkinnable() const;

	// Override arrays of the vertex format's components; false when the format lacks it.
	bool	 CreateDiffuseOverride();
	bool	 CreateSpecularOverride();
	bool	 CreateTexCoordOverride( uint32_t set );
	void	 SetDiffuseOverride( bool on ) { diffuseOverride = on ? 1 : 0; }
	void	 SetSpecularOverride( bool on ) { specularOverride = on ? 1 : 0; }
	void	 SetTexCoordOverride( uint32_t set, bool on );
	Q_Color *GetDiffuseOverrideValues() { return diffuseOverrideValues.empty() ? nullptr : diffuseOverrideValues.data(); }
	Q_Color *GetSpecularOverrideValues() { return specularOverrideValues.empty() ? nullptr : specularOverrideValues.data(); }
	float	*GetTexCoordOverrideValues( uint32_t set );

	// The current blend of a component written to every vertex (the instance buffers' layout: 3 floats per
	// position or normal, packed colours, dimension floats per texture value). Positions of a skinnable
	// instance go to the work scratch when animated and are otherwise left to the skinning.
	void				FillPositions( float *vertices );
	void				FillNormals( float *vertices );
	void				FillDiffuse( uint32_t *vertices );
	void				FillSpecular( uint32_t *vertices );
	void				FillTexCoords( uint32_t set, float *vertices );
	// Every unique position of the weights skinned and written to each of its vertices (3 floats each).
	void				SkinPositions( float *vertices ) const;
	// Instance buffers, while the rasterizer runs, for the components of the cache's vertex format that the
	// mesh has no static buffer for (a failure is reported and leaves that component without one).
	void				CreateBuffers();
	// This frame's values into the locked instance buffers (once per frame for animated or skinned meshes), then the overrides.
	void				Fill();
	// Unlocks every buffer a fill locked.
	void				UnlockBuffers();
	// Fill, skin when skinnable, unlock; once per frame and only for skinned or vertex-animated meshes.
	void				Prepare();
	// Queues a triangle list of the mesh into the batch with each stream the batch's format names taken
	// from the instance buffer or the mesh's static one; `fill` first writes this frame's values (once per
	// frame). The item's stream list, null without a batch, a mesh, or a batch without arrays.
	const Q_StreamList *Draw( const Q_MeshDrawParams &params, bool fill );
	HQVERTEXBUFFER		GetBuffer( uint32_t component ) const { return component < MESH_COMPONENT_COUNT ? buffers[component] : nullptr; }

	// The current positions of every unique position; false (nothing written) when `capacity` is smaller.
	bool GetPositions( Q_Vector *out, uint32_t capacity ) const;

	// One unique position skinned: a single entry ignores its weight, none gives zero. Both forms give the same bits.
	static void SkinPointPlain( const float p[3], const Q_WeightEntry *entries, uint32_t count, const Q_Matrix *bones,
								const Q_Vector *references, float out[3] );
	static void SkinPointSimd( const float p[3], const Q_WeightEntry *entries, uint32_t count, const Q_Matrix *bones,
							   const Q_Vector *references, float out[3] );

	bool					  IsInitialised() const { return initialised != 0; }
	const Q_Mesh			 *GetMesh() const { return mesh; }
	const Q_SkeletonAnimator *GetSkeletonAnimator() const { return skeletonAnimator; }
	uint32_t				  GetAnimation() const { return animation; }
	Q_AnimationClock		 &GetClockA() { return clockA; }
	Q_AnimationClock		 &GetClockB() { return clockB; }
	const Q_AnimationClock	 &GetClockA() const { return clockA; }
	const Q_AnimationClock	 &GetClockB() const { return clockB; }
	bool					  PositionsInScratch() const { return positionsInScratch != 0; }
	uint8_t					  filled; // components written this frame; the model instance clears it

private:
	bool  FinishInit( Q_Mesh *acquired );
	void *LockBuffer( uint32_t component );
	void  CreateComponentBuffer( uint32_t component );
	void  ReleaseBuffers();
	void  SkinInto( const Q_Vector *scratch, const Q_Vector *perUnique, uint32_t animatedCount, float *vertices, Q_Vector *uniques ) const;

	// What the positions buffer last received from an unskinned fill; equal inputs leave it as it is.
	struct PositionsFill {
		const Q_Mesh *mesh = nullptr;
		uint32_t	  animation = 0;
		uint32_t	  keyA = 0;
		uint32_t	  keyB = 0;
		float		  keyFactor = 0.0f;
		uint32_t	  losses = 0; // the vertex buffers' loss count at the fill
	};
	bool PositionsFillCurrent() const;

	PositionsFill			  positionsFill;
	uint8_t					  initialised;
	Q_MeshCache				 *cache;
	const Q_Mesh			 *mesh;
	uint32_t				  animation;
	Q_AnimationClock		  clockA;
	Q_AnimationClock		  clockB;
	uint8_t					  diffuseOverride;
	uint8_t					  specularOverride;
	std::vector<Q_Color>	  diffuseOverrideValues;
	std::vector<Q_Color>	  specularOverrideValues;
	std::vector<float>		  texCoordOverrideValues[MESH_MAX_TEXTURE_SETS];
	uint8_t					  skinningEnabled;
	const Q_SkeletonAnimator *skeletonAnimator;
	const Q_VertexWeights	 *vertexWeights;
	mutable uint8_t			  positionsInScratch;
	uint8_t					  texCoordOverrides[MESH_MAX_TEXTURE_SETS];
	HQVERTEXBUFFER			  buffers[MESH_COMPONENT_COUNT];
	void					 *locked[MESH_COMPONENT_COUNT];
};

#endif
