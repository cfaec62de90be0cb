#include "effects/engine/EffectSystem.h"

#include "base/Q_Random.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "effects/engine/Q_Emitter.h"
#include "effects/engine/Q_EffectModelPool.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "effects/engine/Q_UVAnimator.h"
#include "render/models/Q_ModelManager.h"

Q_EffectCollisionTest g_EffectCollisionTest = nullptr;
Q_EffectSurfaceHeight g_EffectSurfaceHeight = nullptr;
Q_EffectSurfaceNormal g_EffectSurfaceNormal = nullptr;

namespace {

struct EffectGlobals {
	Q_Random		random;
	bool			randomised = true;
	Q_Vector		gravity = Q_Vector( 0.0f, 0.0f, -9.8f );
	Q_Vector		extraForce = Q_Vector( 0.0f, 0.0f, 0.0f );
	const Q_Vector *wind = nullptr;

	EffectGlobals() { random.Seed( Q_Random::DEFAULT_SEED ); }
};

EffectGlobals &Globals() {
	static EffectGlobals *globals = new EffectGlobals();
	return *globals;
}

} // namespace

/*
================
EffectSystem::Init

================
*/
bool EffectSystem::Init( const EffectPoolSizes &sizes ) {
	Q_Effect::KillPool();
	Q_EffectDefinition::InitPool( sizes.definitions );
	Q_EffectModelPool::Init();
	Q_UVAnimation::InitPool( sizes.uvAnimations );
	Q_TextureAnimation::InitPool( sizes.textureAnimations );
	Q_EmitterPools::Init( sizes.pathEmitters, sizes.movingEmitters );
	Q_ElementPools::Init( sizes.particles, sizes.trailSegments, sizes.trails, sizes.lights );
	Q_EffectRenderQueue::Global().Init( sizes.batches, sizes.vertices, sizes.indices );
	Q_Effect::InitPool( sizes.effects );
	Globals().random.Seed( Q_Random::DEFAULT_SEED );
	Q_UVAnimator::SeedRandom( Q_Random::DEFAULT_SEED );
	return true;
}

/*
================
EffectSystem::Kill

The model instances go before their manager; the definitions after them find their instances given back.
================
*/
void EffectSystem::Kill() {
	Q_EffectModelPool::Kill();
	g_ModelManagerEffects.Kill();
	Q_EffectDefinition::KillPool();
	Q_UVAnimation::KillPool();
	Q_TextureAnimation::KillPool();
	Q_EmitterPools::Kill();
	Q_ElementPools::Kill();
	Q_EffectRenderQueue::Global().Kill();
	Q_Effect::KillPool();
}

bool EffectSystem::Init( uint32_t uvAnimations, uint32_t textureAnimations ) {
	EffectPoolSizes sizes;
	sizes.uvAnimations = uvAnimations;
	sizes.textureAnimations = textureAnimations;
	return Init( sizes );
}

Q_Random &EffectSystem::GetRandom() {
	return Globals().random;
}

bool EffectSystem::IsRandomised() {
	return Globals().randomised;
}

void EffectSystem::SetRandomised( bool on ) {
	Globals().randomised = on;
}

/*
================
EffectSystem::Random
================
*/
float EffectSystem::Random( float x ) {
	if ( !Globals().randomised ) {
		return 0.0f;
	}
	const uint32_t u = Globals().random.Next();
	return x * static_cast<float>( static_cast<double>( u ) / 4294967295.0 );
}

/*
================
EffectSystem::Spread
================
*/
float EffectSystem::Spread( float x ) {
	if ( !Globals().randomised || x == 0.0f ) {
		return 0.0f;
	}
	return Random( x ) - 0.5f * x;
}

/*
================
EffectSystem::RandomInt
================
*/
uint32_t EffectSystem::RandomInt( uint32_t n ) {
	if ( !Globals().randomised || n == 0 ) {
		return 0;
	}
	if ( n == 0xFFFFFFFFu ) {
		return Globals().random.Next();
	}
	return Globals().random.GetInt( n + 1 );
}

const Q_Vector &EffectSystem::GetGravity() {
	return Globals().gravity;
}

const Q_Vector &EffectSystem::GetExtraForce() {
	return Globals().extraForce;
}

Q_Vector EffectSystem::GetWind() {
	const Q_Vector *wind = Globals().wind;
	return wind != nullptr ? *wind : Q_Vector( 0.0f, 0.0f, 0.0f );
}

void EffectSystem::SetWindSource( const Q_Vector *wind ) {
	Globals().wind = wind;
}
