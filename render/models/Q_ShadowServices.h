#ifndef RENDER_MODELS_Q_SHADOWSERVICES_H
#define RENDER_MODELS_Q_SHADOWSERVICES_H

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_Mesh;
class Q_MeshInstance;
class Q_ModelInstance;

/*
===============================================================================

	Shadow services

	What model instances need of the stencil-shadow manager: edge lists of
	meshes and caster records of a shadow light. The shadow manager fills
	the table; while an entry is null, instances only store the light and
	register no caster.

===============================================================================
*/

struct Q_ShadowLight;
struct Q_ShadowEdgeList;
struct Q_ShadowCaster;

struct Q_ShadowServices {
	// An edge list built from the mesh data; null when it cannot be built.
	Q_ShadowEdgeList *( *buildEdgeList )( const Q_Mesh &mesh );
	void ( *freeEdgeList )( Q_ShadowEdgeList *edges );
	// A caster of the light; null when the light's caster list is full.
	Q_ShadowCaster *( *addCaster )( Q_ShadowLight *light, Q_ShadowEdgeList *edges, Q_ModelInstance *instance,
									Q_MeshInstance *mesh );
	void ( *removeCaster )( Q_ShadowLight *light, Q_ShadowCaster *caster );
	// Each setter marks the caster changed when the value differs.
	void ( *setCasterScale )( Q_ShadowCaster *caster, const Q_Vector &scale );
	void ( *setCasterTransform )( Q_ShadowCaster *caster, const Q_Vector &position, const Q_Quaternion &rotation );
	void ( *setCasterVisible )( Q_ShadowCaster *caster, bool visible );
	void ( *setCasterEnabled )( Q_ShadowCaster *caster, bool enabled );
	bool ( *isCasterEnabled )( const Q_ShadowCaster *caster );
};

extern Q_ShadowServices g_ShadowServices;

#endif
