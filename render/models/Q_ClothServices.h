#ifndef RENDER_MODELS_Q_CLOTHSERVICES_H
#define RENDER_MODELS_Q_CLOTHSERVICES_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"

class Q_Model;
class Q_RigidShapeRecord;

/*
===============================================================================

	Cloth services

	What model instances need of the cloth pools and the rigid-body
	manager: cloths made from a model's cloth data or a cloth file, their
	pins and particles, one simulation step, the draw queue, their colours,
	fade, scale and changed mark; and rigid bodies made from a model's
	collider templates, scaled and placed. The cloth code fills the table.

	Every entry may be null, and a create may answer null: the slot stays
	empty and the instance goes on without it. Node and pin indexes are
	checked by the cloth.

===============================================================================
*/

struct Q_Cloth;
struct Q_RigidBody;

struct Q_ClothServices {
	// cloths
	Q_Cloth *( *createFromModelData )( const Q_Model &model, uint32_t attachment );
	Q_Cloth *( *createFromFile )( const Q_String &fileName );
	void ( *destroy )( Q_Cloth *cloth );
	// Material and textures of a cloth just made.
	void ( *setUpMaterial )( Q_Cloth *cloth );
	void ( *setColliders )( Q_Cloth *cloth, Q_RigidBody *const *bodies, uint32_t count );
	uint32_t ( *getPinCount )( const Q_Cloth *cloth );
	// The particle node a pin holds.
	int32_t ( *getPinNode )( const Q_Cloth *cloth, uint32_t pin );
	Q_Vector ( *getParticlePosition )( const Q_Cloth *cloth, int32_t node );
	// The particle at a position, its velocity and force zero.
	void ( *placeParticle )( Q_Cloth *cloth, int32_t node, const Q_Vector &position );
	void ( *transformParticles )( Q_Cloth *cloth, const Q_Matrix &transform );
	void ( *simulate )( Q_Cloth *cloth, uint32_t milliseconds, bool substeps );
	void ( *queueDraw )( Q_Cloth *cloth );

	// appearance; each marks the cloth changed where its look changes
	void ( *setDiffuse )( Q_Cloth *cloth, int32_t mode, const Q_Color &color );
	void ( *setSpecular )( Q_Cloth *cloth, int32_t mode, const Q_Color &color );
	void ( *setAmbient )( Q_Cloth *cloth, int32_t mode, const Q_Color &color );
	void ( *setOpacity )( Q_Cloth *cloth, float alpha );
	void ( *setTint )( Q_Cloth *cloth, const Q_Color &color );
	void ( *setTintAlpha )( Q_Cloth *cloth, float alpha );
	void ( *setFade )( Q_Cloth *cloth, float value );
	// The five colours animation keys blend (0..4) and their factor.
	Q_Color ( *getKeyColor )( const Q_Cloth *cloth, uint32_t index );
	void ( *setKeyColor )( Q_Cloth *cloth, uint32_t index, const Q_Color &color );
	void ( *setKeyFactor )( Q_Cloth *cloth, float factor );
	void ( *markChanged )( Q_Cloth *cloth );

	// scale: the z the rest lengths were made for, and a factor on every spring's rest length
	float ( *getScale )( const Q_Cloth *cloth );
	void ( *setScale )( Q_Cloth *cloth, float z );
	void ( *scaleRestLengths )( Q_Cloth *cloth, float factor );

	// rigid bodies of collider templates (shape types 0, 1, 3 and 4)
	Q_RigidBody *( *createBody )( const Q_RigidShapeRecord &record );
	void ( *destroyBody )( Q_RigidBody *body );
	void ( *setBodyScale )( Q_RigidBody *body, float scale );
	// Type 0 takes the position; type 1 the position as its centre and the rotation; 3 and 4 both.
	void ( *placeBody )( Q_RigidBody *body, int32_t type, const Q_Vector &position, const Q_Quaternion &rotation );
};

extern Q_ClothServices g_ClothServices;
// Cloths are queued for drawing only while set.
extern bool			   g_ClothEnabled;

#endif
