#ifndef EFFECTS_ENGINE_Q_LIGHTELEMENT_H
#define EFFECTS_ENGINE_Q_LIGHTELEMENT_H

#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRecords.h"
#include "render/device/Q_LightManager.h"

/*
===============================================================================

	Q_LightElement

	One engine light of the device's light pool, moved by the element's
	motion state and set each frame from its definition's keys (colours,
	intensity times the effect's alpha, range times its size scale,
	attenuation, cone). A key that is not enabled switches the light off
	without giving it back. When the pool has no light to give the element
	moves and ages without one. It draws nothing.

===============================================================================
*/

class Q_LightElement : public Q_EffectElement {
public:
	Q_LightElement() = default;

	void Init( const Q_LightElementDefinition *definition, uint32_t time, Q_Effect *effect, Q_Emitter *emitter, bool resetMotion );

	int		 GetType() const override { return TYPE_LIGHT; }
	void	 Update( uint32_t time ) override;
	void	 Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) override;
	void	 GetRenderState( uint32_t time, Q_EffectBatch &key ) override;
	void	 WriteGeometry( Q_EffectVertex *, uint16_t *, uint32_t ) override {}
	uint32_t GetVertexCount() const override { return 0; }
	uint32_t GetIndexCount() const override { return 0; }
	uint32_t GetPrimitiveCount() const override { return 0; }

	// The light back to the light pool, the handle cleared.
	void ReleaseLight();

	const Q_LightElementDefinition *GetDefinition() const { return light; }
	HQLIGHT							GetLight() const { return handle; }

private:
	const Q_LightElementDefinition *light = nullptr;
	HQLIGHT							handle = nullptr;
};

#endif
