// Effect definitions: an "EFTD" chunk read from memory (no texture table, no model pool: every animation
// without texture, every model key without model); what reads is looked up through every track of its
// records at rising and wrapping times, and the emitters' paths are evaluated. A failed read must leave
// the definition cleared.

#include <cstdlib>

#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "fuzz/FuzzSupport.h"

namespace {

template <class KEY>
void Walk( Q_KeyArray<KEY> &keys ) {
	for ( int step = -2; step <= 24; step++ ) {
		void	   *current = nullptr;
		void	   *next = nullptr;
		const float fraction = keys.track.Evaluate( 0.0625f * static_cast<float>( step ), &current, &next );
		FuzzTouch( &fraction, sizeof( fraction ) );
		if ( current != nullptr && ( current < &keys.keys[0] || current >= &keys.keys[0] + keys.count ) ) {
			abort();
		}
	}
	keys.track.Next();
	keys.track.Previous();
}

void WalkElement( Q_EffectElementDefinition &e ) {
	Walk( e.motion.keys );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool tables = ( BuildSinCosTables(), true ); // the paths' rotations interpolate through them
	(void)tables;
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_EffectDefinition d;
	const bool		   read = Q_EffectDefinition::Read( d, file );
	file.Close();
	if ( !read ) {
		if ( d.GetParticleCount() + d.GetTrailSegmentCount() + d.GetTrailCount() + d.GetLightCount() +
				 d.GetPathEmitterCount() + d.GetMovingEmitterCount() !=
			 0 ) {
			abort();
		}
		return 0;
	}
	for ( uint32_t i = 0; i < d.GetParticleCount(); i++ ) {
		WalkElement( *d.GetParticle( i ) );
		Walk( d.GetParticle( i )->keys );
	}
	for ( uint32_t i = 0; i < d.GetTrailSegmentCount(); i++ ) {
		WalkElement( *d.GetTrailSegment( i ) );
		Walk( d.GetTrailSegment( i )->keys );
	}
	for ( uint32_t i = 0; i < d.GetTrailCount(); i++ ) {
		WalkElement( *d.GetTrail( i ) );
		Walk( d.GetTrail( i )->keys );
		for ( uint32_t k = 0; k < d.GetTrail( i )->keys.count; k++ ) {
			if ( d.GetTrail( i )->keys.keys[k].definitionCount > Q_EFFECT_DEFINITION_SLOTS ) {
				abort();
			}
		}
	}
	for ( uint32_t i = 0; i < d.GetLightCount(); i++ ) {
		WalkElement( *d.GetLight( i ) );
		Walk( d.GetLight( i )->keys );
	}
	for ( uint32_t i = 0; i < d.GetPathEmitterCount(); i++ ) {
		Q_PathEmitterDefinition &p = *d.GetPathEmitter( i );
		Walk( p.keys );
		Walk( p.path.keys );
		Q_Vector	 position;
		Q_Quaternion rotation;
		for ( int step = 0; step <= 8; step++ ) {
			if ( p.path.Evaluate( 0.125f * static_cast<float>( step ), position, rotation ) ) {
				FuzzTouch( &position, sizeof( position ) );
				FuzzTouch( &rotation, sizeof( rotation ) );
			}
		}
	}
	for ( uint32_t i = 0; i < d.GetMovingEmitterCount(); i++ ) {
		Walk( d.GetMovingEmitter( i )->keys );
		Walk( d.GetMovingEmitter( i )->motion.keys );
		for ( uint32_t k = 0; k < d.GetMovingEmitter( i )->keys.count; k++ ) {
			const Q_EmitterKey &key = d.GetMovingEmitter( i )->keys.keys[k];
			if ( key.definitionCount > Q_EFFECT_DEFINITION_SLOTS || key.spawnShape > 6 || key.directionMode > 4 ) {
				abort();
			}
		}
	}
	d.Clear();
	return 0;
}
