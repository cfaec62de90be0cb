#ifndef WORLD_VISUALMODELINSTANCE_H
#define WORLD_VISUALMODELINSTANCE_H

#include "render/models/Q_ModelInstance.h"
#include "world/VisualModel.h"

/*
===============================================================================

	VisualModelInstance

	A companion's drawn model: a model instance of a manager seen through the
	display-only model interface. Bounds come from attachment kind 0, the
	collision boxes of a level from the attachment points of that kind.

===============================================================================
*/

class VisualModelInstance : public VisualModel {
public:
	void	 SetTransform( uint32_t time, const Q_Matrix &world ) override { instance.SetTransform( time, world ); }
	void	 Animate( uint32_t time ) override { instance.Animate( time, false, false, -1 ); }
	bool	 PlayAnimation( int32_t animation, uint32_t time, bool restart ) override;
	void	 SetDetail( int32_t detail, uint32_t time ) override { instance.SetDetailLevel( detail, time, false, true ); }
	void	 SetScale( const Q_Vector &s ) override { instance.SetScale( s, false ); }
	void	 SetOpacity( float a ) override { instance.SetOpacity( 0, a, true ); }
	void	 SetDiffuseColor( const Q_Color &c ) override { instance.SetDiffuseColor( 0, c, true ); }
	void	 SetAmbientColor( const Q_Color &c ) override { instance.SetAmbientColor( 0, c, true ); }
	void	 SetTintColor( const Q_Color &c ) override { instance.SetTintColor( c, true ); }
	void	 SetTintAlpha( float a ) override { instance.SetTintAlpha( a, true ); }
	int32_t	 FindBoneByFlags( uint32_t mask ) const override { return instance.FindBoneByFlags( mask ); }
	bool	 GetBounds( Q_Vector &centre, Q_Vector &halfExtents ) const override;
	uint32_t CountCollisionBoxes( int32_t level ) const override;
	bool	 GetCollisionBox( int32_t level, uint32_t index, Q_OrientedBox &out ) const override;
	void	 Draw( const Q_Material *material ) override { instance.Draw( material ); }

	Q_ModelInstance &GetInstance() { return instance; }

private:
	Q_ModelInstance instance;
};

// Companions' and attachments' models from a manager at a detail level; null manager: no models.
void BindVisualModels( Q_ModelManager *manager );
void UnbindVisualModels();

#endif
