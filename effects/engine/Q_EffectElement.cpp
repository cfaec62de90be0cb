#include "effects/engine/Q_EffectElement.h"

#include <memory>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_ParticleElement.h"

void Q_EffectElement::Finish( uint32_t, uint32_t, int32_t, bool ) {
	finished = 1;
}

void Q_EffectElement::Impact( uint32_t, uint32_t, int32_t ) {}

void Q_EffectElement::DrawModel( Q_EffectBatch & ) {}

int32_t Q_EffectElement::ActionIndex( const Q_EffectElementDefinition &def, int32_t surface ) {
	if ( surface >= 0 && surface <= 14 && def.actions[1 + surface] != -1 ) {
		return def.actions[1 + surface];
	}
	return def.actions[0];
}

/*
================
Q_EffectElement::RollLifetime
================
*/
void Q_EffectElement::RollLifetime( const Q_EffectElementDefinition &def, uint32_t time, bool resetMotion ) {
	uint32_t rolled = def.lifetime;
	if ( def.lifetimeRange > 0 ) {
		rolled += EffectSystem::RandomInt( def.lifetimeRange );
	}
	const float scale = effect != nullptr ? effect->GetTimeScale() : 1.0f;
	const float scaled = scale * static_cast<float>( rolled );
	lifetime = scaled > 0.0f ? static_cast<uint32_t>( scaled ) : 0u;
	motion.Init( &def.motion, static_cast<int32_t>( lifetime ), time, false, resetMotion );
}

/*
===============================================================================

	Q_ElementPools

===============================================================================
*/

namespace {

struct ElementPools {
	std::unique_ptr<Q_ParticleElement[]> particles;
	uint32_t							 counts[6] = {};
	Q_List<Q_EffectElement>				 freeParticles;
};

ElementPools &Pools() {
	static ElementPools *pools = new ElementPools();
	return *pools;
}

} // namespace

void Q_ElementPools::Init( uint32_t particles, uint32_t trailSegments, uint32_t trails, uint32_t lights ) {
	Kill();
	ElementPools &p = Pools();
	p.counts[2] = particles > 0 ? particles : 1;
	p.counts[3] = trailSegments > 0 ? trailSegments : 1;
	p.counts[4] = trails > 0 ? trails : 1;
	p.counts[5] = lights > 0 ? lights : 1;
	p.particles.reset( new Q_ParticleElement[p.counts[2]] );
	p.freeParticles.Init( p.counts[2], 0 );
	for ( uint32_t i = 0; i < p.counts[2]; i++ ) {
		p.freeParticles.Append( &p.particles[i] );
	}
}

void Q_ElementPools::Kill() {
	ElementPools &p = Pools();
	p.freeParticles.RemoveAll();
	p.freeParticles.ClearNodes();
	p.particles.reset();
	for ( uint32_t &c : p.counts ) {
		c = 0;
	}
}

Q_ParticleElement *Q_ElementPools::TakeParticle() {
	return static_cast<Q_ParticleElement *>( Pools().freeParticles.PopFront() );
}

void Q_ElementPools::Return( Q_EffectElement *element ) {
	if ( element != nullptr && element->GetType() == Q_EffectElement::TYPE_PARTICLE ) {
		Pools().freeParticles.Append( element );
	}
}

void Q_ElementPools::ReturnFront( Q_ParticleElement *element ) {
	if ( element != nullptr ) {
		Pools().freeParticles.Prepend( element );
	}
}

uint32_t Q_ElementPools::GetCount( int type ) {
	return type >= 2 && type <= 5 ? Pools().counts[type] : 0u;
}

uint32_t Q_ElementPools::GetFreeCount( int type ) {
	return type == Q_EffectElement::TYPE_PARTICLE ? Pools().freeParticles.GetCount() : 0u;
}
