/*
 * Gives effect elements their default reactions and lifetime roll, and owns the preallocated
 * storage the four element kinds are taken from. One process-wide record holds the arrays, with
 * free lists and counts indexed by element type. Until Init has filled the lists the Take calls
 * find nothing; afterwards an element leaves the front of its list, and Return picks the list to
 * append it to from its type. The lists hold plain pointers into the arrays, so Kill invalidates
 * elements still in play.
 */
#include "effects/engine/Q_EffectElement.h"

#include <memory>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "base/Q_VectorSpline.h"
#include "effects/engine/Q_LightElement.h"
#include "effects/engine/Q_ParticleElement.h"
#include "effects/engine/Q_TrailElement.h"
#include "effects/engine/Q_TrailSegmentElement.h"

void Q_EffectElement::Finish( uint32_t, uint32_t, int32_t, bool ) {
	finished = 1;
}

void Q_EffectElement::Impact( uint32_t, uint32_t, int32_t ) {}

void Q_EffectElement::DrawModel( Q_EffectBatch & ) {}

int32_t Q_EffectElement::ActionIndex( const Q_EffectElementDefinition &def, int32_t surface ) {
	// Surface 3 reads entry 4. Surface 15, a negative surface or an entry of -1 falls back to
	// entry 0, which is returned unchecked.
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
	// Converting a negative float to unsigned is undefined, so such a product becomes 0. A roll of
	// 500 at scale 1.5 gives 750, and the motion state is then set up with this scaled value, not
	// the raw roll.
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
	std::unique_ptr<Q_ParticleElement[]>	 particles;
	std::unique_ptr<Q_TrailSegmentElement[]> trailSegments;
	std::unique_ptr<Q_TrailElement[]>		 trails;
	std::unique_ptr<Q_LightElement[]>		 lights;
	uint32_t								 counts[6] = {};
	Q_List<Q_EffectElement>					 free[6];
	Q_VectorSpline							 spline;
};

ElementPools &Pools() {
	// Never deleted, so the pools stay usable by code that runs during static destruction.
	static ElementPools *pools = new ElementPools();
	return *pools;
}

template <class T>
void Build( std::unique_ptr<T[]> &storage, uint32_t count, Q_List<Q_EffectElement> &list ) {
	storage.reset( new T[count] );
	list.Init( count, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		list.Append( &storage[i] );
	}
}

} // namespace

void Q_ElementPools::Init( uint32_t particles, uint32_t trailSegments, uint32_t trails, uint32_t lights ) {
	// Empties the lists and releases the lights while the old arrays still exist; Build would
	// otherwise free those arrays under the listed pointers.
	Kill();
	ElementPools &p = Pools();
	p.counts[2] = particles > 0 ? particles : 1;
	p.counts[3] = trailSegments > 0 ? trailSegments : 1;
	p.counts[4] = trails > 0 ? trails : 1;
	p.counts[5] = lights > 0 ? lights : 1;
	p.spline.SetKind( 1 );
	Build( p.particles, p.counts[2], p.free[2] );
	Build( p.trailSegments, p.counts[3], p.free[3] );
	Build( p.trails, p.counts[4], p.free[4] );
	Build( p.lights, p.counts[5], p.free[5] );
}

void Q_ElementPools::Kill() {
	ElementPools &p = Pools();
	// Null on the first Init. The loop covers free elements as well as used ones, so ReleaseLight
	// has to accept an element that Return already handled.
	if ( p.lights != nullptr ) {
		for ( uint32_t i = 0; i < p.counts[5]; i++ ) {
			p.lights[i].ReleaseLight();
		}
	}
	for ( Q_List<Q_EffectElement> &list : p.free ) {
		list.RemoveAll();
		list.ClearNodes();
	}
	p.particles.reset();
	p.trailSegments.reset();
	p.trails.reset();
	p.lights.reset();
	// Cleared last because the light loop above needs its count.
	for ( uint32_t &c : p.counts ) {
		c = 0;
	}
}

Q_ParticleElement *Q_ElementPools::TakeParticle() {
	// The downcast holds because this list is filled with particles alone, by Build, ReturnFront
	// and the type test in Return.
	return static_cast<Q_ParticleElement *>( Pools().free[Q_EffectElement::TYPE_PARTICLE].PopFront() );
}

Q_TrailSegmentElement *Q_ElementPools::TakeTrailSegment() {
	return static_cast<Q_TrailSegmentElement *>( Pools().free[Q_EffectElement::TYPE_TRAIL_SEGMENT].PopFront() );
}

Q_TrailElement *Q_ElementPools::TakeTrail() {
	return static_cast<Q_TrailElement *>( Pools().free[Q_EffectElement::TYPE_TRAIL].PopFront() );
}

Q_LightElement *Q_ElementPools::TakeLight() {
	return static_cast<Q_LightElement *>( Pools().free[Q_EffectElement::TYPE_LIGHT].PopFront() );
}

/*
================
Q_ElementPools::Return

A trail's segments and a light element's engine light go back with it; the element is finished.
================
*/
void Q_ElementPools::Return( Q_EffectElement *element ) {
	if ( element == nullptr ) {
		return;
	}
	const int type = element->GetType();
	if ( type == Q_EffectElement::TYPE_TRAIL ) {
		static_cast<Q_TrailElement *>( element )->ReleaseSegments();
	} else if ( type == Q_EffectElement::TYPE_LIGHT ) {
		static_cast<Q_LightElement *>( element )->ReleaseLight();
	}
	// The range test also keeps the index inside the list array. Give an element back once per
	// take, since a second append would let two takers share it.
	if ( type >= 2 && type <= 5 ) {
		Pools().free[type].Append( element );
	}
}

void Q_ElementPools::ReturnFront( Q_ParticleElement *element ) {
	if ( element != nullptr ) {
		// The next TakeParticle hands out this same element again.
		Pools().free[Q_EffectElement::TYPE_PARTICLE].Prepend( element );
	}
}

uint32_t Q_ElementPools::GetCount( int type ) {
	return type >= 2 && type <= 5 ? Pools().counts[type] : 0u;
}

uint32_t Q_ElementPools::GetFreeCount( int type ) {
	return type >= 2 && type <= 5 ? Pools().free[type].GetCount() : 0u;
}

Q_VectorSpline &Q_ElementPools::GetSpline() {
	return Pools().spline;
}
