#ifndef EFFECTS_ENGINE_Q_PARTICLEELEMENT_H
#define EFFECTS_ENGINE_Q_PARTICLEELEMENT_H

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRecords.h"
#include "effects/engine/Q_UVAnimator.h"

/*
===============================================================================

	Q_ParticleElement

	The ordinary particle: a textured quad or triangle showing a frame of
	a UV animation, or a small model, flying under its motion state while
	size, colour and picture follow its definition's keys. The facing
	vector survives a return to the pool: a particle taken again starts
	from the facing its previous use left.

===============================================================================
*/

class Q_ParticleElement : public Q_EffectElement {
public:
	Q_ParticleElement();

	void Init( const Q_ParticleDefinition *definition, uint32_t time, Q_Effect *effect, Q_Emitter *emitter, bool resetMotion );

	int		 GetType() const override { return TYPE_PARTICLE; }
	void	 Update( uint32_t time ) override;
	void	 Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) override;
	void	 Impact( uint32_t time, uint32_t impactTime, int32_t surface ) override;
	void	 GetRenderState( uint32_t time, Q_EffectBatch &key ) override;
	void	 WriteGeometry( Q_EffectVertex *vertices, uint16_t *indices, uint32_t first ) override;
	void	 DrawModel( Q_EffectBatch &batch ) override;
	uint32_t GetVertexCount() const override;
	uint32_t GetIndexCount() const override;
	uint32_t GetPrimitiveCount() const override;

	// The rotation of the particle's face (local x and z span it), without translation.
	void BuildOrientation( Q_Matrix &out );

	const Q_ParticleDefinition *GetDefinition() const { return particle; }
	Q_UVAnimator			   &GetAnimator() { return animator; }
	const Q_Vector			   &GetSize() const { return size; }
	const Q_Color			   &GetColor() const { return color; }
	const Q_Vector			   &GetFacing() const { return facing; }
	void						SetFacing( const Q_Vector &v ) { facing = v; }
	uint32_t					GetOrientationMode() const { return orientationMode; }

private:
	Q_Vector			 DrawSizeOffset( const Q_ParticleKey &key ) const;
	float				 CollisionRadius() const;
	void				 Become( uint32_t time, uint32_t start, int32_t index, bool finishing );
	void				 SpawnEmitter( uint32_t time, uint32_t start, int32_t index, bool finishing );
	const Q_ParticleKey *KeyAt( float t ) const;

	const Q_ParticleDefinition *particle;
	Q_UVAnimator				animator;
	Q_Vector					lastDirection;
	Q_Vector					facing;
	float						currentKeyTime;
	Q_Vector					currentSizeOffset;
	float						nextKeyTime;
	Q_Vector					nextSizeOffset;
	Q_Vector					size;
	Q_Color						color;
	uint32_t					source;
	uint32_t					orientationMode;
	Q_ModelInstance			   *model;
};

#endif
