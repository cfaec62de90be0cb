/*
 * Drives one pooled engine light through the life of an effect element. Init takes the light and
 * picks a starting orientation, Update moves the element and writes the values for its current age
 * to the light, and Finish gives the light back. The handle links these steps and may be null, so
 * Update still ages and moves the element before it looks for a light. Update does nothing until
 * Init has supplied a definition.
 */
#include "effects/engine/Q_LightElement.h"

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectRenderQueue.h"

namespace {

constexpr float TWO_PI = 6.2831855f;

float Lerp( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

Q_ColorFloat ColorOf( const Q_LightColor &c ) {
	return Q_ColorFloat( c.r, c.g, c.b, c.a );
}

Q_ColorFloat LerpColor( const Q_LightColor &a, const Q_LightColor &b, float f ) {
	Q_ColorFloat out;
	out.Lerp( ColorOf( a ), ColorOf( b ), f );
	return out;
}

} // namespace

// A second call does nothing because the handle is cleared, so Init and Finish can both call it
// without checking.
void Q_LightElement::ReleaseLight() {
	if ( handle != nullptr ) {
		Q_LightManager::DestroyLight( handle );
		handle = nullptr;
	}
}

/*
================
Q_LightElement::Init
================
*/
void Q_LightElement::Init( const Q_LightElementDefinition *def, uint32_t time, Q_Effect *fx, Q_Emitter *emitter, bool resetMotion ) {
	// An element that is initialised again may still hold a light, and its handle would be lost
	// when CreateLight's result overwrites it.
	ReleaseLight();
	light = def;
	definition = def;
	startTime = lastUpdateTime = time;
	effect = fx;
	parent = emitter;
	finished = 0;
	if ( def == nullptr ) {
		finished = 1;
		return;
	}
	RollLifetime( *def, time, resetMotion );
	motion.effect = fx;
	handle = Q_LightManager::CreateLight( def->lightType );
	const Q_KeyframeTrack::KeyNode *first = def->motion.keys.track.GetFirstKey();
	const uint32_t					mode = first != nullptr ? static_cast<const Q_MotionKey *>( first->data )->orientationMode : 0u;
	const Q_MotionDefinition	   &m = def->motion;
	if ( mode == 4 ) {
		// Subtracting from a full turn reverses the angle: an initialHeading of 1 gives about
		// 5.28, the same direction as -1, before the spread is added.
		const float heading = ( TWO_PI - m.initialHeading ) + EffectSystem::Spread( m.initialHeadingVariance );
		const float pitch = ( TWO_PI - m.initialPitch ) + EffectSystem::Spread( m.initialPitchVariance );
		EffectMath::HeadingPitch( heading, pitch, motion.orientation );
	} else if ( mode == 5 ) {
		const float heading = EffectSystem::Random( TWO_PI );
		EffectMath::HeadingPitch( heading, EffectSystem::Random( TWO_PI ), motion.orientation );
	}
}

/*
================
Q_LightElement::Update
================
*/
void Q_LightElement::Update( uint32_t time ) {
	// The signed difference keeps the test right when the clock wraps: start 0xFFFFFFFE and time 5
	// give an age of 7.
	if ( light == nullptr || finished || static_cast<int32_t>( time - startTime ) <= 0 ) {
		return;
	}
	if ( time - startTime >= lifetime ) {
		if ( !light->loop ) {
			Finish( time, startTime + lifetime, -1, true );
			return;
		}
		// With a lifetime of 100, an age of 150 moves the start on by 100 and leaves 50, while an
		// age of 250 restarts at 0. The 64-bit product cannot wrap for a long lifetime.
		if ( static_cast<uint64_t>( time - startTime ) < 2ull * lifetime ) {
			startTime += lifetime;
		} else {
			startTime = time;
		}
	}
	motion.Update( time, 0.1f, nullptr, this );
	// The motion gets a pointer to this element and may finish it, which releases the light, so
	// nothing more is written then.
	if ( finished ) {
		return;
	}
	const float		  t = lifetime > 0 ? static_cast<float>( time - startTime ) / static_cast<float>( lifetime ) : 1.0f;
	void			 *cv = nullptr, *nv = nullptr;
	float			  f = const_cast<Q_KeyframeTrack &>( light->keys.track ).Evaluate( t, &cv, &nv );
	const Q_LightKey *k = static_cast<const Q_LightKey *>( cv );
	const Q_LightKey *n = static_cast<const Q_LightKey *>( nv );
	lastUpdateTime = time;
	if ( k == nullptr ) {
		return;
	}
	f = f < 0.0f ? 0.0f : ( f > 1.0f ? 1.0f : f );
	const float alpha = effect != nullptr ? effect->GetAlpha() : 1.0f;
	const float scale = effect != nullptr ? effect->GetSizeScale() : 1.0f;
	Q_LightKey	v;
	if ( k->interpolate && n != nullptr ) {
		v.intensity = Lerp( k->intensity, n->intensity, f );
		v.range = Lerp( k->range, n->range, f );
		v.attenuation0 = Lerp( k->attenuation0, n->attenuation0, f );
		v.attenuation1 = Lerp( k->attenuation1, n->attenuation1, f );
		v.attenuation2 = Lerp( k->attenuation2, n->attenuation2, f );
		v.innerCone = Lerp( k->innerCone, n->innerCone, f );
		v.outerCone = Lerp( k->outerCone, n->outerCone, f );
		v.falloff = Lerp( k->falloff, n->falloff, f );
	} else {
		v = *k;
		// A held key blends with itself, so the colour blends below return its own colours
		// whatever f is.
		n = k;
	}
	Q_Light *l = handle != nullptr ? Q_LightManager::GetLight( handle ) : nullptr;
	if ( l == nullptr ) {
		return;
	}
	l->SetEnabled( k->enabled != 0 );
	if ( !k->enabled ) {
		Q_LightManager::DeactivateLight( handle );
		return;
	}
	l->diffuse = LerpColor( k->diffuse, n->diffuse, f );
	l->specular = LerpColor( k->specular, n->specular, f );
	l->ambient = LerpColor( k->ambient, n->ambient, f );
	l->SetIntensity( v.intensity * alpha );
	l->SetRange( v.range * scale );
	l->SetAttenuation0( v.attenuation0 );
	l->SetAttenuation1( v.attenuation1 );
	l->SetAttenuation2( v.attenuation2 );
	l->SetInnerConeAngle( v.innerCone );
	l->SetOuterConeAngle( v.outerCone );
	if ( l->type == Q_Light::SPOT ) {
		l->SetFalloff( v.falloff );
	}
	l->SetPosition( motion.worldPosition );
	Q_Quaternion turn = motion.worldOrientation;
	Q_Quaternion spin;
	spin.SetAxisAngleVector( motion.spinAxis, motion.spinAngle );
	turn.Multiply( spin );
	// The light shines along local +Y, turned by the world orientation combined with the spin.
	Q_Vector forward( 0.0f, 1.0f, 0.0f );
	turn.RotateVector( forward );
	l->SetDirection( forward );
	Q_LightManager::ActivateLight( handle );
}

void Q_LightElement::Finish( uint32_t, uint32_t, int32_t, bool ) {
	finished = 1;
	ReleaseLight();
}

void Q_LightElement::GetRenderState( uint32_t, Q_EffectBatch &key ) {
	key.model = 0;
	key.texture = nullptr;
	key.addressMode = 0;
	key.tint = 0;
	key.additive = 0;
	key.depthWrite = 0;
}
