#ifndef WORLD_WORLDMODELINSTANCE_H
#define WORLD_WORLDMODELINSTANCE_H

#include "render/models/Q_ModelInstance.h"
#include "world/WorldModel.h"

/*
===============================================================================

	WorldModelInstance

	A map object's model: a model instance of a manager, seen through the
	world's model interface. Every answer comes from the simulation pose and
	the step clock; the detail level only decides what is drawn.

===============================================================================
*/

class WorldModelInstance : public WorldModel {
public:
	uint32_t GetBoneCount() const override { return instance.GetBoneCount(); }
	uint32_t GetBoneFlags( uint32_t bone ) const override;
	bool	 GetBonePosition( uint32_t bone, Q_Vector &out ) const override;
	bool	 GetBoneRotation( uint32_t bone, Q_Quaternion &out ) const override;
	int32_t	 GetAttachmentPointBone( int32_t kind, int32_t index ) const override;
	bool	 GetAttachmentPoint( int32_t kind, int32_t index, WorldModelPoint &out ) const override;
	uint32_t CountAttachmentPoints( int32_t kind ) const override;
	bool	 PlayAnimation( int32_t animation, uint32_t time, bool restart ) override;
	void	 RestartAnimation( uint32_t time ) override;
	void	 AddToStateHash( StateHash &hash ) const override;
	bool	 HasAnimation( int32_t animation ) const override;
	bool	 IsAnimationFinished( uint32_t time ) const override;
	bool	 HasAnimationWrapped() const override { return instance.HasAnimationWrapped(); }
	// Root bones only: the rest of the pose follows when a bone or point is read.
	void	 Animate( uint32_t time ) override { instance.Animate( time, true, false, -1 ); }

	uint32_t	  GetMeshCount() const override { return instance.GetMeshCount(); }
	const Q_Mesh *GetMesh( uint32_t mesh ) const override;

	float	 GetAnimationLength() const override;
	bool	 GetAnimationValue( int32_t id, float &out ) const override;
	void	 GetAnimationRootDisplacement( Q_Vector &out ) const override;
	void	 SetAnimationProgress( float position ) override { instance.SetAnimationProgress( position, false, false ); }
	void	 PauseAnimation() override { instance.PauseAnimation( false ); }
	bool	 IsAnimationPlaying() const override { return instance.IsAnimationPlaying(); }
	bool	 IsAnimationPaused() const override { return instance.IsAnimationPaused(); }
	void	 SetAnimationSpeed( float speed ) override { instance.SetAnimationSpeed( speed, false ); }
	uint32_t GetAnimationVariantCount( int32_t animation ) const override { return instance.GetVariantCount( animation ); }
	bool	 PlayAnimationVariant( int32_t animation, int32_t variant, uint32_t time ) override;
	float	 GetAnimationLengthOf( int32_t animation ) const override { return instance.GetAnimationDuration( animation, 0 ); }
	void	 GetAnimationDisplacementOf( int32_t animation, Q_Vector &out ) const override {
		instance.GetVariantRootOffset( out, animation, 0, true );
	}
	void			 SetDetail( int32_t detail, uint32_t time ) override { instance.SetDetailLevel( detail, time, false, true ); }
	void			 SetTintColor( const Q_Color &colour ) override { instance.SetTintColor( colour, true ); }
	void			 SetTeamColor( const Q_Color &colour ) override { instance.SetTeamColor( colour, true ); }
	void			 EnableEffectAttachments( uint32_t groups, bool on ) override { instance.EnableEffectAttachments( true, groups, 0, on ); }
	void			 SetCastsShadow( bool on ) override;
	bool			 ReplaceWithSquareBox( int32_t fromKind, int32_t toKind, float margin ) override;
	bool			 SaveRecord( Q_File &file ) const override { return instance.Save( file ); }
	bool			 LoadRecord( Q_File &file ) override { return instance.Load( file ); }
	Q_ModelInstance &GetInstance() { return instance; }

private:
	Q_ModelInstance instance;
};

// Map objects' models from a manager at a detail level (no weights, children or cloth); null manager: no models.
void BindWorldModels( Q_ModelManager *manager, int32_t detailLevel );
// The detail level of the models made from now on.
void SetWorldModelDetail( int32_t detailLevel );
// The world models' hooks emptied.
void UnbindWorldModels();

#endif
