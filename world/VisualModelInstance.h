#ifndef WORLD_VISUALMODELINSTANCE_H
#define WORLD_VISUALMODELINSTANCE_H

#include <vector>

#include "render/models/Q_ModelInstance.h"
#include "world/VisualModel.h"

/*
===============================================================================

	VisualModelInstance

	A companion's drawn model: a model instance of a manager seen through the
	display-only model interface. Bounds come from attachment kind 0, the
	collision boxes of a level from the attachment points of that kind.
	Per-vertex colours and terrain texture coordinates go through the mesh
	overrides; snapped bones are offset in z in the drawn pose and by a bone
	callback afterwards; frozen meshes keep the pose they were deformed in.

===============================================================================
*/

class VisualModelInstance : public VisualModel {
public:
	VisualModelInstance() = default;
	~VisualModelInstance() override;
	VisualModelInstance( const VisualModelInstance & ) = delete;
	VisualModelInstance &operator=( const VisualModelInstance & ) = delete;

	// The first transform hangs the cloth attachments on their anchors and lets them settle (5000 ms).
	void SetTransform( uint32_t time, const Q_Matrix &world ) override {
		if ( !clothPlaced ) {
			instance.BuildClothAttachments( world, 5000 );
			clothPlaced = true;
		}
		instance.SetTransform( time, world );
	}
	void	 Animate( uint32_t time ) override { instance.Animate( time, false, false, -1 ); }
	bool	 PlayAnimation( int32_t animation, uint32_t time, bool restart ) override;
	void	 SyncAnimation( int32_t animation, int32_t variant, uint32_t time, float progress, bool paused ) override;
	void	 SetFogBrightness( float f ) override;
	void	 SetTerrainTextures( bool on ) override;
	void	 SetCastsShadow( bool on ) override;
	bool	 CastsShadow() const override { return castsShadow; }
	void	 ForEachVertex( VisualModelVertexVisitor &visitor ) override;
	void	 ApplyTerrainTexCoords() override;
	void	 ForEachBone( VisualModelBoneVisitor &visitor ) override;
	void	 FreezeMeshes( bool on ) override;
	bool	 AreMeshesFrozen() const override { return frozen; }
	void	 SetDetail( int32_t detail, uint32_t time ) override { instance.SetDetailLevel( detail, time, false, true ); }
	void	 SetScale( const Q_Vector &s ) override { instance.SetScale( s, false ); }
	void	 SetOpacity( float a ) override { instance.SetOpacity( 0, a, true ); }
	void	 SetDiffuseColor( const Q_Color &c ) override;
	void	 SetAmbientColor( const Q_Color &c ) override;
	void	 SetTintColor( const Q_Color &c ) override { instance.SetTintColor( c, true ); }
	void	 SetTintAlpha( float a ) override { instance.SetTintAlpha( a, true ); }
	void	 EnableEffectAttachments( uint32_t flags, bool on ) override { instance.EnableEffectAttachments( true, flags, 0, on ); }
	int32_t	 FindBoneByFlags( uint32_t mask ) const override { return instance.FindBoneByFlags( mask ); }
	bool	 GetBounds( Q_Vector &centre, Q_Vector &halfExtents ) const override;
	uint32_t CountCollisionBoxes( int32_t level ) const override;
	bool	 GetCollisionBox( int32_t level, uint32_t index, Q_OrientedBox &out ) const override;
	void	 Draw( const Q_Material *material ) override { instance.Draw( material ); }

	bool			 SaveRecord( Q_File &file ) const override { return instance.Save( file ); }
	bool			 LoadRecord( Q_File &file ) override { return instance.Load( file ); }
	Q_ModelInstance &GetInstance() { return instance; }
	// The model-space z offset a snapped bone carries (0 for others).
	Q_Vector		 GetSnapOffset( uint32_t bone ) const;

private:
	static void SnapBone( Q_SkeletonAnimator *animator, uint32_t bone, uint32_t value );
	void		ApplyColors();
	void		ReleaseSnap();

	Q_ModelInstance		  instance;
	Q_Color				  diffuse = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	Q_Color				  ambient = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	float				  fogBrightness = 1.0f;
	bool				  castsShadow = false;
	bool				  frozen = false;
	bool				  clothPlaced = false;
	std::vector<Q_Vector> snapOffsets; // per bone, model space; empty: no callback
	int32_t				  snapSlot = -1;
};

// Companions' and attachments' models from a manager at a detail level; null manager: no models. Types
// with per-vertex fog take theirs from the fog manager (null: the same manager).
void BindVisualModels( Q_ModelManager *manager, Q_ModelManager *fogManager = nullptr );
void UnbindVisualModels();

#endif
