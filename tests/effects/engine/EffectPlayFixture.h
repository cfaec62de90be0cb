/*
 * Provides the stage on which effects are played in tests: simple ground functions, a fixture that
 * sets up the effect system around them, and a builder for a small particle effect. SetUp sizes
 * the pools, places the camera and installs the ground functions in global hooks; TearDown undoes
 * this in an order that frees effects before their definitions. In between, a test builds a form,
 * hands it to Play, and moves time on by calling group.Update itself.
 */
#ifndef TESTS_EFFECTS_ENGINE_EFFECTPLAYFIXTURE_H
#define TESTS_EFFECTS_ENGINE_EFFECTPLAYFIXTURE_H

#include <vector>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "effects/engine/Q_Emitter.h"
#include "effects/engine/Q_ParticleElement.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/effects/engine/AnimationFixture.h"
#include "tools/EffectWriter.h"

// Flat ground at z = 0: heights, the up normal and the crossing of a step through it (surface 3).
inline float FlatHeight( const Q_Vector &p, float radius ) {
	// Clearance of a sphere's lowest point above the ground, less a margin of 0.01: a centre at z
	// = 1 with radius 0.25 gives 0.74.
	return p.z - radius - 0.01f;
}
inline void FlatNormal( const Q_Vector &, Q_Vector &n ) {
	n.Set( 0.0f, 0.0f, 1.0f );
}
inline bool FlatCollision( Q_EffectCollisionQuery &q ) {
	// Heights of the sphere's lowest point at both ends of the step. A hit needs a start on or
	// above the ground and an end below it, so a step that starts below never collides.
	const float a = q.from.z - q.radius, b = q.to.z - q.radius;
	if ( !( a >= 0.0f && b < 0.0f ) ) {
		return false;
	}
	// The test above makes a - b positive, so the division is defined. From z = 3 to z = -1 with
	// radius 1, a is 2 and b is -2: the fraction is 0.5 and the hit point, the centre at contact,
	// lies at z = 1.
	q.hitFraction = a / ( a - b );
	q.hitPoint = Q_Vector( q.from.x + ( q.to.x - q.from.x ) * q.hitFraction, q.from.y + ( q.to.y - q.from.y ) * q.hitFraction, q.radius );
	q.normal.Set( 0.0f, 0.0f, 1.0f );
	q.surface = 3;
	return true;
}

// The recording device with a fixed camera (eye (0, -10, 2) looking at the origin), the flat-ground hooks
// and the effect system's full pools; definitions are read from forms into blank records.
class EffectPlayTest : public AnimationArchives {
protected:
	void SetUp() override {
		AnimationArchives::SetUp();
		// Shut down first, so that Init sets up the pools afresh with the sizes below.
		EffectSystem::Kill();
		EffectPoolSizes sizes;
		sizes.definitions = 16;
		sizes.uvAnimations = 4;
		sizes.textureAnimations = 2;
		// Tests compare free counts with these literals (2048 effects, 4096 path emitters and
		// particles), so a change here has to be made there too.
		sizes.effects = 2048;
		sizes.pathEmitters = 4096;
		sizes.movingEmitters = 512;
		sizes.particles = 4096;
		sizes.trailSegments = 2048;
		sizes.trails = 128;
		sizes.batches = 512;
		EffectSystem::Init( sizes );
		Q_ProjectionParams projection;
		Q_Rasterizer::SetProjectionMatrix( projection );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -10.0f, 2.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		g_EffectCollisionTest = FlatCollision;
		g_EffectSurfaceHeight = FlatHeight;
		g_EffectSurfaceNormal = FlatNormal;
	}
	void TearDown() override {
		// Effects go first because they were created from the definitions released next.
		group.ReleaseAll();
		for ( HQEFFECTDEFINITION d : definitions ) {
			Q_EffectDefinition::Release( d );
		}
		definitions.clear();
		g_EffectCollisionTest = nullptr;
		g_EffectSurfaceHeight = nullptr;
		g_EffectSurfaceNormal = nullptr;
		AnimationArchives::TearDown();
	}

	// Sends the form through the real writer and reader, so a test plays what a file would give.
	// The fixture keeps the handle and releases it in TearDown; a test must not release it too.
	HQEFFECTDEFINITION Load( const EffectForm &form ) {
		HQEFFECTDEFINITION handle = Q_EffectDefinition::AcquireBlank();
		EXPECT_NE( handle, nullptr );
		MemoryFile in( EffectDefinitionBytes( form ) );
		EXPECT_TRUE( Q_EffectDefinition::Read( *Q_EffectDefinition::Get( handle ), in.file ) );
		definitions.push_back( handle );
		return handle;
	}
	// A started effect of the form at time 1000 (position zero).
	Q_Effect *Play( const EffectForm &form, uint32_t time = 1000 ) {
		HQEFFECT h = group.CreateEffect( Load( form ), false );
		EXPECT_NE( h, nullptr );
		Q_Effect *e = Q_EffectGroup::Get( h );
		e->Start( time );
		return e;
	}
	static Q_Emitter *FirstEmitter( Q_Effect *e ) {
		Q_List<Q_Emitter>::Node *n = e->GetEmitters().GetHeadNode();
		return n != nullptr ? n->data : nullptr;
	}
	static std::vector<Q_ParticleElement *> Particles( Q_Emitter *emitter ) {
		std::vector<Q_ParticleElement *> out;
		// The cast is unchecked, so call this just for emitters that spawn particles. The pointers
		// are a snapshot and go stale once an update or release frees an element.
		for ( Q_List<Q_EffectElement>::Node *n = emitter->GetElements().GetHeadNode(); n != nullptr; n = n->next ) {
			out.push_back( static_cast<Q_ParticleElement *>( n->data ) );
		}
		return out;
	}

	Q_EffectGroup					group;
	std::vector<HQEFFECTDEFINITION> definitions;
};

// One particle definition (size 1 x 1, texture 5) and one path emitter spawning it at the effect's origin.
inline EffectForm ParticleForm1( uint32_t mode, uint32_t count, uint32_t emitterLifetime, uint32_t particleLifetime ) {
	EffectForm e;
	e.duration = 1000;
	ParticleForm p;
	p.element.lifetime = particleLifetime;
	p.element.motion.keys.push_back( MotionKeyForm() );
	ParticleKeyForm k;
	k.size[0] = k.size[1] = 1.0f;
	k.uv.texture = 5;
	p.keys.push_back( k );
	e.particles.push_back( p );
	PathEmitterForm emitter;
	emitter.emitter.spawnedKind = 2;
	emitter.emitter.emissionMode = mode;
	emitter.emitter.count = count;
	emitter.emitter.lifetime = emitterLifetime;
	EmitterKeyForm key;
	key.speed = 0.0f;
	// One emission per 100 time units; the counts expected in the tests follow from this. With
	// speed 0 the particles stay where they spawn unless a test sets another.
	key.interval = 100;
	key.definitionCount = 1;
	key.definitions[0] = 0;
	emitter.emitter.keys.push_back( key );
	emitter.path.push_back( PathKeyForm() );
	e.pathEmitters.push_back( emitter );
	return e;
}

#endif
