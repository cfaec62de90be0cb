#ifndef QZ_RENDER_SHADOWS_Q_SHADOWMANAGER_H
#define QZ_RENDER_SHADOWS_Q_SHADOWMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_VertexBuffer.h"

class Q_Mesh;
class Q_MeshInstance;
class Q_ModelInstance;

/*
===============================================================================

	Stencil shadow volumes

	A shadow light binds one engine light to a list of casters; each caster is
	one closed mesh of one model instance. For every caster the manager keeps
	the mesh's triangle adjacency (an edge list, shared and reference
	counted), finds the silhouette as seen from the light and builds a closed
	volume: the silhouette edges extruded away from the light plus front and
	back caps. Volumes are rebuilt only when the light moves (or turns, when
	directional), the caster's scale, position or rotation changes, or its
	model's animation position or state changes. All casters share one dynamic
	vertex buffer and one dynamic index buffer, drawn in batches, twice, by the
	depth-fail method: back faces increment, front faces decrement.

	Every record comes from a fixed pool created by Init; a full pool refuses
	the request and the mesh casts no shadow. Presentation only: nothing here
	is read by the simulation.

===============================================================================
*/

struct Q_ShadowEdgeTriangle {
	uint16_t corners[3];	// unique positions a, b, c
	int32_t	 neighbours[3]; // across a-b, b-c, c-a
};

struct Q_ShadowEdgeList {
	uint32_t						  uniqueCount = 0;
	uint32_t						  triangleCount = 0;
	std::vector<Q_ShadowEdgeTriangle> triangles;
	uint32_t						  references = 0;
	Q_ShadowEdgeList				 *nextFree = nullptr;
};

struct Q_ShadowTrianglePlane {
	Q_Vector normal; // not normalised
	Q_Vector centroid;
	uint8_t	 lit;
};

struct Q_ShadowCaster {
	Q_ShadowEdgeList				  *edgeList;
	uint8_t							   enabled;
	uint8_t							   active;
	Q_ModelInstance					  *modelInstance;
	Q_MeshInstance					  *meshInstance;
	Q_Vector						   position;
	Q_Quaternion					   rotation;
	Q_Vector						   scale;
	uint8_t							   volumeValid;
	uint8_t							   planesValid;
	float							   lastAnimationPosition;
	uint32_t						   lastInstanceState;
	uint32_t						   volumeVertexCount;
	uint32_t						   volumeIndexCount;
	uint32_t						   silhouetteEdgeCount;
	uint32_t						   uniqueCount;
	std::vector<float>				   volumeVertices; // 3 floats each: the positions, then their extrusions
	std::vector<Q_Vector>			   positions;
	std::vector<uint16_t>			   volumeIndices;	// room for 12 per triangle
	std::vector<uint16_t>			   silhouetteEdges; // pairs, room for 3 per triangle
	std::vector<Q_ShadowTrianglePlane> planes;
	// the light's list and the pool's free list
	Q_ShadowCaster					  *next;
	Q_ShadowCaster					  *previous;
	uint8_t							   used;
};

struct Q_ShadowLight {
	HQLIGHT			light;
	uint32_t		maxCasters;
	Q_ShadowCaster *firstCaster;
	Q_ShadowCaster *lastCaster;
	uint32_t		casterCount;
	Q_Vector		lastLightPosition;
	Q_Vector		lastLightDirection;
	uint8_t			clearActiveAfterRender;
	// the used and free lists
	Q_ShadowLight  *next;
	Q_ShadowLight  *previous;
	uint8_t			used;
};

class Q_ShadowManager {
public:
	static constexpr uint32_t MAX_CASTERS = 512;
	static constexpr uint32_t MAX_LIGHTS = 128;
	static constexpr uint32_t MAX_EDGE_LISTS = 1024;
	static constexpr uint32_t MAX_BATCH = 512;
	static constexpr uint32_t MAX_VERTICES = 5460;
	static constexpr uint32_t MAX_INDICES = 32768;
	static constexpr uint32_t MAX_UNIQUE_POSITIONS = MAX_VERTICES / 2;
	static constexpr uint32_t INDICES_PER_TRIANGLE = 12;
	static constexpr float	  EXTRUSION = 30.0f;
	static constexpr float	  LIT_LIMIT = 0.001f;

	// Kill, then the pools and both buffers; true when both buffers exist.
	static bool Init();
	static void Kill();

	// None when no record is free or the maximum is 0.
	static Q_ShadowLight *CreateShadowLight( HQLIGHT light, uint32_t maxCasters );
	static void			  DestroyShadowLight( Q_ShadowLight *light );

	// A pool entry with one reference; null when the pool is empty.
	static Q_ShadowEdgeList *AcquireEdgeList();
	// False for an open mesh, a corner outside the vertex map or a unique index outside the positions.
	static bool				 BuildEdgeList( const Q_Mesh &mesh, Q_ShadowEdgeList *edges );
	// The same from the raw arrays: three corners per triangle, the vertex-to-unique map.
	static bool				 BuildEdgeList( const uint16_t *corners, uint32_t triangleCount, const int32_t *vertexMap,
											uint32_t vertexCount, uint32_t uniqueCount, Q_ShadowEdgeList *edges );
	static void				 ReleaseEdgeList( Q_ShadowEdgeList *edges );

	// None without an edge list, for more than MAX_UNIQUE_POSITIONS positions, at the light's maximum or with
	// the pool empty.
	static Q_ShadowCaster *AddCaster( Q_ShadowLight *light, Q_ShadowEdgeList *edges, Q_ModelInstance *instance,
									  Q_MeshInstance *mesh );
	static void			   RemoveCaster( Q_ShadowCaster *caster, Q_ShadowLight *light );
	static void			   SetCasterScale( Q_ShadowCaster *caster, const Q_Vector &scale );
	static void			   SetCasterTransform( Q_ShadowCaster *caster, const Q_Vector &position, const Q_Quaternion &rotation );

	// Once per frame, in this order.
	static void UpdateVolumes( Q_ShadowLight *light );
	static void Render( Q_ShadowLight *light );

	static void CheckLightChange( Q_ShadowLight *light );
	static void BuildVolume( Q_ShadowCaster *caster, const Q_Vector &lightVector, bool directional );

	static bool		IsInitialised();
	static uint32_t GetFreeCasterCount();
	static uint32_t GetFreeLightCount();
	static uint32_t GetFreeEdgeListCount();
	// Casters left out of a render because their volume alone exceeds the shared buffers.
	static uint32_t GetSkippedCasterCount();
	// Batches drawn by the last render, both passes.
	static uint32_t GetLastBatchCount();

private:
	static void ResetCaster( Q_ShadowCaster *caster );
	static void InitCaster( Q_ShadowCaster *caster );
	static void DrawBatch( uint32_t entries );
	static bool FillBatches( Q_ShadowLight *light, bool &split, uint32_t &entries, bool countSkips );
};

#endif
