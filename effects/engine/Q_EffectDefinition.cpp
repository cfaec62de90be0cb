/*
 * Empties a definition and puts the static cache calls of Q_EffectDefinition on top of one
 * Q_IndexCache. The calls share the single cache built on the first use of Cache() and forward to
 * it. Acquire and AcquireBlank also write the list node into the record they hand out, so that the
 * record can name its own handle.
 */
#include "effects/engine/Q_EffectDefinition.h"

#include "effects/engine/Q_IndexCache.h"

namespace {

// Never destroyed, so that an owner releasing during exit finds it whole.
Q_IndexCache<Q_EffectDefinition> &Cache() {
	static Q_IndexCache<Q_EffectDefinition> *cache = new Q_IndexCache<Q_EffectDefinition>();
	return *cache;
}

} // namespace

/*
================
Q_EffectDefinition::Clear

The records' destructors free their keys, which give back their textures and model instances.
================
*/
void Q_EffectDefinition::Clear() {
	index = -1;
	duration = 1000;
	durationRange = 0;
	looping = false;
	pathEmitters.reset();
	movingEmitters.reset();
	particles.reset();
	trailSegments.reset();
	trails.reset();
	lights.reset();
	// The getters test only these counts before indexing, so they must drop to 0 together with the
	// arrays. handle and inUse are left alone: a record can be cleared while the cache still lists
	// it.
	pathEmitterCount = movingEmitterCount = particleCount = trailSegmentCount = trailCount = lightCount = 0;
}

/*
================
Q_EffectDefinition cache
================
*/
void Q_EffectDefinition::SetSource( uint32_t count, Q_ArchiveHandle archive ) {
	Cache().SetSource( count, archive );
}

void Q_EffectDefinition::FreeTable() {
	Cache().FreeTable();
}

void Q_EffectDefinition::InitPool( uint32_t count ) {
	Cache().InitPool( count );
}

void Q_EffectDefinition::KillPool() {
	Cache().KillPool( []( Q_EffectDefinition &d ) { d.Clear(); } );
}

HQEFFECTDEFINITION Q_EffectDefinition::Acquire( uint32_t index ) {
	HQEFFECTDEFINITION handle = Cache().Acquire( index );
	if ( handle != nullptr ) {
		// Written on every successful call, a repeated one included. GetHandle gives it out only
		// while inUse is set, so a stale value in an unlisted record does not show.
		handle->data->handle = handle;
	}
	return handle;
}

void Q_EffectDefinition::Release( HQEFFECTDEFINITION handle ) {
	Cache().Release( handle, []( Q_EffectDefinition & ) {} );
}

HQEFFECTDEFINITION Q_EffectDefinition::AcquireBlank() {
	HQEFFECTDEFINITION handle = Cache().AcquireBlank();
	if ( handle != nullptr ) {
		handle->data->handle = handle;
	}
	return handle;
}

uint32_t Q_EffectDefinition::GetReferenceCount( uint32_t index ) {
	return Cache().GetReferenceCount( index );
}

uint32_t Q_EffectDefinition::GetFreeCount() {
	return Cache().GetFreeCount();
}

uint32_t Q_EffectDefinition::GetUsedCount() {
	return Cache().GetUsedCount();
}
