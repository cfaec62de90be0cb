#ifndef WORLD_VISUALMODEL_H
#define WORLD_VISUALMODEL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Vector.h"
#include "render/device/Q_Texture.h"

class Q_File;
class Q_Material;
struct Q_ShadowLight;

/*
===============================================================================

	VisualModel

	What the display-only layers (visual objects, model attachments) do with a
	drawn model instance. The model layer fills it; every default does
	nothing, so a model without meshes, bones or boxes is still safe to use.
	Nothing here is ever read by the simulation.

===============================================================================
*/

// One vertex of a drawn mesh in world space with the colour slots to write.
struct VisualModelVertex {
	Q_Vector world;
	uint32_t colorCount;
};

// Receives the world-space vertices of the drawn meshes in blocks; writes one colour per vertex.
class VisualModelVertexVisitor {
public:
	virtual ~VisualModelVertexVisitor() = default;
	// Returns the packed colour (blue, green, red, alpha) for each vertex of the block.
	virtual void Visit( const Q_Vector *world, uint32_t count, uint32_t *colorsOut ) = 0;
};

// Receives each bone's world position and flag word; may move the bone vertically.
class VisualModelBoneVisitor {
public:
	virtual ~VisualModelBoneVisitor() = default;
	// Returns the z offset to apply to the bone.
	virtual float Visit( uint32_t flags, const Q_Vector &world ) = 0;
};

class VisualModel {
public:
	virtual ~VisualModel() = default;

	virtual void	 SetTransform( uint32_t, const Q_Matrix		&) {}
	virtual void	 Animate( uint32_t ) {}
	virtual bool	 PlayAnimation( int32_t, uint32_t, bool ) { return false; }
	// Makes animation and variant current at the time, mirrors pause, jumps to a differing progress.
	virtual void	 SyncAnimation( int32_t, int32_t, uint32_t, float, bool ) {}
	// The time at which the death animation has run to its end; false while it runs or without one.
	virtual bool	 GetAnimationEnd( uint32_t	   &) const { return false; }
	virtual void	 SetDetail( int32_t, uint32_t ) {}
	virtual void	 SetScale( const Q_Vector	  &) {}
	virtual void	 SetOpacity( float ) {}
	virtual void	 SetDiffuseColor( const Q_Color		&) {}
	virtual void	 SetAmbientColor( const Q_Color		&) {}
	virtual void	 SetTintColor( const Q_Color	 &) {}
	virtual void	 SetTintAlpha( float ) {}
	virtual void	 SetFogBrightness( float ) {}
	virtual void	 SetTerrainTextures( bool ) {}
	virtual void	 ResetAttachmentMasks() {}
	// The effect attachments of the flagged groups in the script mask, child models included.
	virtual void	 EnableEffectAttachments( uint32_t, bool ) {}
	virtual void	 ClearAttachmentMasks() {}
	virtual void	 SetCastsShadow( bool ) {}
	virtual bool	 CastsShadow() const { return false; }
	virtual int32_t	 FindBoneByFlags( uint32_t ) const { return -1; }
	// Bounding box in model space (centre and half extents); false without one.
	virtual bool	 GetBounds( Q_Vector &, Q_Vector	 &) const { return false; }
	// Collision boxes of a level (1 selection, 4 hit) in model space.
	virtual uint32_t CountCollisionBoxes( int32_t ) const { return 0; }
	virtual bool	 GetCollisionBox( int32_t, uint32_t, Q_OrientedBox	   &) const { return false; }
	virtual void	 ForEachVertex( VisualModelVertexVisitor	 &) {}
	// Terrain texture coordinates for every vertex from its nearest terrain vertex (set 1 of the terrain).
	virtual void	 ApplyTerrainTexCoords() {}
	virtual void	 ForEachBone( VisualModelBoneVisitor	 &) {}
	virtual void	 FreezeMeshes( bool ) {}
	virtual bool	 AreMeshesFrozen() const { return false; }
	virtual void	 Draw( const Q_Material		*) {}
	// The instance's saved record; a model without one writes and reads nothing.
	virtual bool	 SaveRecord( Q_File		&) const { return true; }
	virtual bool	 LoadRecord( Q_File		&) { return true; }
};

// Makes and frees drawn models; filled by the model layer. Null entries, or a null result, give no model.
struct VisualModelServices {
	VisualModel *( *createModel )( int32_t modelResource, int32_t detail, bool perVertexFog );
	void ( *releaseModel )( VisualModel *model );
};

// What the drawn models read of the world; a null entry gives the stated default.
struct VisualModelWorld {
	// Texture coordinates of terrain set 1 at the terrain vertex nearest to a world point; null or false: none.
	bool ( *getTerrainTexCoord )( const Q_Vector &world, float &u, float &v );
	// The sun's shadow light; null: shadows are only flagged.
	Q_ShadowLight *( *getSunShadowLight )();
	// The level's terrain blend texture and the texture of the chosen stage of terrain material 0.
	bool ( *getTerrainTextures )( HQTEXTURE &blend, HQTEXTURE &stage );
};

extern VisualModelWorld g_VisualModelWorld;

extern VisualModelServices g_VisualModelServices;

#endif
