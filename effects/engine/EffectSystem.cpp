#include "effects/engine/EffectSystem.h"

#include "base/Q_Random.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "effects/engine/Q_UVAnimator.h"

/*
================
EffectSystem::Init
================
*/
bool EffectSystem::Init( uint32_t uvAnimations, uint32_t textureAnimations ) {
	Q_UVAnimation::InitPool( uvAnimations );
	Q_TextureAnimation::InitPool( textureAnimations );
	Q_UVAnimator::SeedRandom( Q_Random::DEFAULT_SEED );
	return true;
}

/*
================
EffectSystem::Kill
================
*/
void EffectSystem::Kill() {
	Q_UVAnimation::KillPool();
	Q_TextureAnimation::KillPool();
}
