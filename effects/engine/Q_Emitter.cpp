/*
 * Emits the elements of an effect over time, and the moving emitters that an emitter can itself
 * spawn. Update is the heart: it advances the emitter, steps and retires the live elements, then
 * emits at each due time up to a bound by way of EmitElement, AdvanceEmissionTime and AdvanceSpin.
 * An emission picks a definition, takes an object from a pool, initialises it, places it and gives
 * it a velocity. Path emitters find their place from a path at a given time, while moving emitters
 * carry a motion state that must be stepped first. An emitter needs Init and then Restart before
 * Update emits from it, and goes back through Q_EmitterPools::Return, which resets it.
 */
#include "effects/engine/Q_Emitter.h"

#include <cmath>
#include <memory>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_LightElement.h"
#include "effects/engine/Q_ParticleElement.h"
#include "effects/engine/Q_TrailElement.h"

namespace {

constexpr float TWO_PI = 6.2831855f;

const Q_Vector AXIS_Y( 0.0f, 1.0f, 0.0f );

float Lerp( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int32_t Truncate( float v ) {
	return static_cast<int32_t>( v );
}

const Q_EmitterKey *EmitterKeyOf( void *data ) {
	return static_cast<const Q_EmitterKey *>( data );
}

// Casts the const away from the definition's own track, not from a copy. Find and Next work as a
// pair on this track, so no other lookup may come between them.
Q_KeyframeTrack &TrackOf( const Q_EmitterDefinition &d ) {
	return const_cast<Q_KeyframeTrack &>( d.keys.track );
}

} // namespace

/*
===============================================================================

	Q_Emitter

===============================================================================
*/

Q_Emitter::Q_Emitter() : elements( 256, 256 ), definition( nullptr ), creationTime( 0 ) {
	ResetState();
}

Q_Emitter::~Q_Emitter() {
	ResetState();
}

// Brings the emitter to its idle state, finished and not emitting. The definition, creation time
// and element list are left alone; the Reset of each emitter class deals with those.
void Q_Emitter::ResetState() {
	effect = nullptr;
	emitting = 0;
	finished = 1;
	duration = 0;
	startTime = 0;
	stopTime = 0;
	lastUpdate = 0;
	nextEmission = 0;
	spinAngle = 0.0f;
	pickCounter = 0;
	shapeCounter = 0;
	offset = Q_Vector();
	rotation.SetIdentity();
	for ( uint32_t &c : frameCounters ) {
		c = 0;
	}
}

int32_t Q_Emitter::GetSpawnedKind() const {
	return definition != nullptr ? definition->spawnedKind : -1;
}

// Hands the elements back without calling Finish on them, unlike Kill.
void Q_Emitter::ReturnElements() {
	while ( Q_EffectElement *e = elements.PopFront() ) {
		Q_ElementPools::Return( e );
	}
}

// Sets the lifetime but starts nothing; Restart does that. With a lifetime of 1000, a roll of 200
// and a time scale of 0.5 the duration is 600. A null definition leaves a duration of 0.
void Q_Emitter::Init( const Q_EmitterDefinition *def, uint32_t time, Q_Effect *fx ) {
	definition = def;
	effect = fx;
	creationTime = time;
	if ( def == nullptr ) {
		duration = 0;
		return;
	}
	uint32_t rolled = def->lifetime;
	if ( def->lifetimeRange > 0 ) {
		rolled += EffectSystem::RandomInt( def->lifetimeRange );
	}
	const float scale = fx != nullptr ? fx->GetTimeScale() : 1.0f;
	duration = Truncate( scale * static_cast<float>( rolled ) );
}

void Q_Emitter::Restart( uint32_t time ) {
	emitting = 1;
	finished = 0;
	startTime = lastUpdate = time;
	pickCounter = 0;
	shapeCounter = 0;
	// Needs the new startTime and the duration from Init, so it comes after the start time is set.
	FirstEmissionTime();
	spinAngle = 0.0f;
}

void Q_Emitter::GetEffectPosition( Q_Vector &out ) const {
	out = effect != nullptr ? effect->GetPosition() : Q_Vector();
}

// The signed difference gives a negative key time before the start and survives a wrap of the
// millisecond clock. 500 ms into a duration of 2000 gives 0.25; past the end the result exceeds 1,
// as nothing clamps it here. Without a duration the keys are read at 1.
float Q_Emitter::KeyTime( uint32_t time ) const {
	if ( duration <= 0 ) {
		return 1.0f;
	}
	return static_cast<float>( static_cast<int32_t>( time - startTime ) ) / static_cast<float>( duration );
}

// Copies the current key and blends its numbers toward the next one. Modes, flags and the shape
// stay those of the current key. Returns false when there is no definition or no key, and out is
// then left untouched.
bool Q_Emitter::EmissionKey( uint32_t time, Q_EmitterKey &out, bool sameShape, bool sameDirection ) {
	if ( definition == nullptr ) {
		return false;
	}
	void			   *cv = nullptr, *nv = nullptr;
	const float			f = TrackOf( *definition ).Evaluate( KeyTime( time ), &cv, &nv );
	const Q_EmitterKey *k = EmitterKeyOf( cv );
	const Q_EmitterKey *n = EmitterKeyOf( nv );
	if ( k == nullptr ) {
		return false;
	}
	out = *k;
	// A caller that depends on the shape or the direction mode asks for no blending across a
	// change of it, since the two keys then use different fields. The refusal covers the whole
	// key: speed and spin keep their current values too.
	if ( !k->interpolate || n == nullptr || n == k || ( sameShape && n->spawnShape != k->spawnShape ) ||
		 ( sameDirection && n->directionMode != k->directionMode ) ) {
		return true;
	}
	// With speeds 100 and 200 and a fraction of 0.25 the result is 125.
	out.speed = Lerp( k->speed, n->speed, f );
	out.speedVariance = Lerp( k->speedVariance, n->speedVariance, f );
	out.lineLength = Lerp( k->lineLength, n->lineLength, f );
	out.radius = Lerp( k->radius, n->radius, f );
	out.height = Lerp( k->height, n->height, f );
	out.extents.Set( Lerp( k->extents.x, n->extents.x, f ), Lerp( k->extents.y, n->extents.y, f ), Lerp( k->extents.z, n->extents.z, f ) );
	out.coneAngleZ = Lerp( k->coneAngleZ, n->coneAngleZ, f );
	out.coneAngleX = Lerp( k->coneAngleX, n->coneAngleX, f );
	out.circleRadius = Lerp( k->circleRadius, n->circleRadius, f );
	out.circleSpread = Lerp( k->circleSpread, n->circleSpread, f );
	out.circleHeight = Lerp( k->circleHeight, n->circleHeight, f );
	out.spinRate = Lerp( k->spinRate, n->spinRate, f );
	out.spinAxis.Set( Lerp( k->spinAxis.x, n->spinAxis.x, f ), Lerp( k->spinAxis.y, n->spinAxis.y, f ), Lerp( k->spinAxis.z, n->spinAxis.z, f ) );
	return true;
}

/*
================
Q_Emitter::FirstEmissionTime
================
*/
void Q_Emitter::FirstEmissionTime() {
	// With no emitting key the first emission falls on the end of the lifetime, where the strict
	// comparison in Update keeps a timed emitter from emitting it.
	float f = 1.0f;
	if ( definition != nullptr ) {
		for ( const Q_KeyframeTrack::KeyNode *node = definition->keys.track.GetFirstKey(); node != nullptr; node = node->next ) {
			if ( EmitterKeyOf( node->data )->emissionOn ) {
				f = node->time;
				break;
			}
		}
	}
	// A first emitting key at 0.25 with a duration of 2000 puts the emission 500 ms after the
	// start.
	nextEmission = startTime + static_cast<uint32_t>( Truncate( f * static_cast<float>( duration ) ) );
}

/*
================
Q_Emitter::AdvanceEmissionTime
================
*/
void Q_Emitter::AdvanceEmissionTime() {
	if ( definition == nullptr ) {
		return;
	}
	Q_KeyframeTrack	   &track = TrackOf( *definition );
	void			   *cv = nullptr, *nv = nullptr;
	// The track is read at the time of the emission just made, not at the frame time, so the
	// spacing does not depend on the frame rate.
	const float			f = track.Evaluate( KeyTime( nextEmission ), &cv, &nv );
	const Q_EmitterKey *k = EmitterKeyOf( cv );
	const Q_EmitterKey *n = EmitterKeyOf( nv );
	if ( k == nullptr ) {
		return;
	}
	const float scale = effect != nullptr ? effect->GetIntervalScale() : 1.0f;
	// The key's interval counts unblended here, and the skip over keys with emission off below is
	// not reached. An interval that truncates to 0 leaves the time unchanged, which Update checks
	// for.
	if ( !k->interpolate || n == nullptr || n == k ) {
		nextEmission += static_cast<uint32_t>( Truncate( static_cast<float>( k->interval ) * scale ) );
		return;
	}
	// Intervals of 100 and 50 halfway between the keys give 75, and an interval scale of 2 makes
	// that 150 ms.
	const float interval = Lerp( static_cast<float>( k->interval ), static_cast<float>( n->interval ), f );
	nextEmission += static_cast<uint32_t>( Truncate( interval * scale ) );
	// If the new time lands on a key with emission off, the emission moves on to the start of the
	// next key that has it on. Next continues from the key that Find located.
	const Q_EmitterKey *at = EmitterKeyOf( track.Find( KeyTime( nextEmission ) ) );
	if ( at == nullptr || at->emissionOn ) {
		return;
	}
	while ( const Q_EmitterKey *later = EmitterKeyOf( track.Next() ) ) {
		if ( later->emissionOn ) {
			nextEmission = startTime + static_cast<uint32_t>( Truncate( later->time * static_cast<float>( duration ) ) );
			return;
		}
	}
	// No later key emits, so the emission is parked at the end of the lifetime.
	nextEmission = startTime + static_cast<uint32_t>( duration > 0 ? duration : 0 );
}

/*
================
Q_Emitter::AdvanceSpin

The spin rate integrated over [from, next emission], split at key boundaries.
================
*/
void Q_Emitter::AdvanceSpin( uint32_t from ) {
	if ( definition == nullptr || !IsPathEmitter() || definition->GetSpinMode() == 0 ) {
		return;
	}
	Q_KeyframeTrack &track = TrackOf( *definition );
	uint32_t		 a = from;
	// The end of the interval is the already advanced nextEmission, so callers run
	// AdvanceEmissionTime first and pass the time it started from.
	const uint32_t	 b = nextEmission;
	// Each pass ends at a key boundary or at b, so the key count plus a margin bounds the loop
	// even if rounding yields odd boundaries.
	const uint32_t	 limit = track.GetKeyCount() + 2;
	for ( uint32_t step = 0; step<limit &&static_cast<int32_t>( b - a )> 0; step++ ) {
		void			   *cv = nullptr, *nv = nullptr;
		const float			f = track.Evaluate( KeyTime( a ), &cv, &nv );
		const Q_EmitterKey *k = EmitterKeyOf( cv );
		const Q_EmitterKey *n = EmitterKeyOf( nv );
		if ( k == nullptr ) {
			break;
		}
		uint32_t end = b;
		if ( n != nullptr && duration > 0 ) {
			const uint32_t boundary = startTime + static_cast<uint32_t>( Truncate( n->time * static_cast<float>( duration ) ) );
			// Only a boundary strictly between a and b splits the interval. One that truncates
			// onto a would give a step of no length, so the segment then runs on to b.
			if ( static_cast<int32_t>( boundary - a ) > 0 && static_cast<int32_t>( boundary - b ) < 0 ) {
				end = boundary;
			}
		}
		const bool	blend = k->interpolate && n != nullptr && n != k;
		const float rateA = blend ? Lerp( k->spinRate, n->spinRate, f ) : k->spinRate;
		float		rateB = k->spinRate;
		if ( blend ) {
			const float span = n->time - k->time;
			// The fraction at the segment's end is capped at 1, so a segment that runs past the
			// next key does not extrapolate the rate.
			const float fe = span > 0.0f ? ( KeyTime( end ) - k->time ) / span : 1.0f;
			rateB = Lerp( k->spinRate, n->spinRate, fe > 1.0f ? 1.0f : fe );
		}
		// The mean of the end rates is exact for a rate that changes linearly. Rates are in turns
		// per second and times in milliseconds: from 0 to 2 over 500 ms the mean is 1, which adds
		// half a turn.
		spinAngle += ( rateA + rateB ) * 0.5f * static_cast<float>( end - a ) * TWO_PI / 1000.0f;
		a = end;
	}
	// fmod keeps the sign of its argument, so a negative angle needs one turn added: -90 degrees
	// becomes 270. Wrapping keeps the angle small and its float precision intact.
	spinAngle = std::fmod( spinAngle, TWO_PI );
	if ( spinAngle < 0.0f ) {
		spinAngle += TWO_PI;
	}
}

/*
================
Q_Emitter::Update
================
*/
void Q_Emitter::Update( uint32_t now ) {
	if ( definition == nullptr ) {
		return;
	}
	uint32_t prev = lastUpdate;
	// Set before anything is emitted, because the emission code compares lastUpdate with the
	// emission time to drop elements that would already have expired.
	lastUpdate = now;
	// A path emitter can evaluate its path at any time, so one advance per frame is enough. A
	// moving emitter is stepped to each emission time in the loop below.
	if ( IsPathEmitter() ) {
		Advance( now );
	}
	if ( static_cast<int32_t>( now - startTime ) <= 0 ) {
		return;
	}
	const int32_t mode = definition->emissionMode;
	// The whole burst is emitted at the previous update time and then stepped to now by the
	// element loop. Setting prev to now makes the stop look already handled, so the emission loop
	// below is skipped.
	if ( mode == Q_EmitterDefinition::EMIT_BURST && emitting ) {
		if ( !IsPathEmitter() ) {
			Advance( now );
		}
		for ( uint32_t i = 0; i < definition->count; i++ ) {
			EmitElement( prev );
		}
		Stop( now );
		prev = now;
	}
	// the elements
	Q_EffectGroup *group = effect != nullptr ? effect->GetGroup() : nullptr;
	// A fully transparent effect still updates its elements but queues none for rendering.
	const bool	   queue = effect != nullptr && effect->GetAlpha() > 0.0f && group != nullptr;
	for ( Q_List<Q_EffectElement>::Node *node = elements.GetHeadNode(); node != nullptr; ) {
		// The successor is read first, since the node may be removed from the list below.
		Q_List<Q_EffectElement>::Node *next = node->next;
		Q_EffectElement				  *e = node->data;
		e->Update( now );
		if ( e->IsFinished() ) {
			elements.Remove( node );
			Q_ElementPools::Return( e );
		} else if ( queue && e->GetType() != Q_EffectElement::TYPE_TRAIL ) {
			e->SetCameraDistance( e->GetMotion().worldPosition.DistanceSquared( group->GetCameraPosition() ) );
			group->AddToRenderList( e );
		}
		node = next;
	}
	// the emission bound
	uint32_t bound = now;
	bool	 loop = true;
	if ( !emitting ) {
		// A stop after the previous update still leaves the emissions between the two to be made,
		// so the loop runs up to the stop time. On a later update there is nothing to catch up,
		// and the emitter is finished once its last element is gone.
		if ( static_cast<int32_t>( stopTime - prev ) > 0 ) {
			bound = stopTime;
		} else {
			loop = false;
			if ( elements.IsEmpty() ) {
				finished = 1;
			}
		}
	} else if ( mode == Q_EmitterDefinition::EMIT_CONTINUOUS ) {
		// After a long gap only one duration of backlog is kept. With a duration of 1000, now at
		// 10000 and the next emission at 4000, the emission jumps to 9000 and is then advanced
		// once.
		if ( duration > 0 && static_cast<int32_t>( now - nextEmission ) > duration ) {
			nextEmission = now - static_cast<uint32_t>( duration );
			const uint32_t used = nextEmission;
			AdvanceEmissionTime();
			AdvanceSpin( used );
		}
	} else if ( mode == Q_EmitterDefinition::EMIT_TIMED || mode == Q_EmitterDefinition::EMIT_KEEP_COUNT ) {
		// The lifetime has run out, so emission is bounded by its end instead of by now. If now
		// falls exactly on the end, bound equals now and the stop follows on the next update.
		if ( static_cast<int64_t>( now - startTime ) >= duration ) {
			bound = startTime + static_cast<uint32_t>( duration > 0 ? duration : 0 );
		}
	} else {
		loop = false;
	}
	if ( loop ) {
		// The comparison is strict, so an emission due exactly at the bound waits. That keeps
		// emissions parked at the end of the lifetime from being made by a timed emitter.
		while ( static_cast<int32_t>( nextEmission - bound ) < 0 ) {
			if ( !IsPathEmitter() ) {
				// Moves the emitter to where it is at the emission time, so that several emissions
				// in one frame spread along its way.
				Advance( nextEmission );
			}
			const uint32_t before = elements.GetCount();
			EmitElement( nextEmission );
			if ( mode == Q_EmitterDefinition::EMIT_KEEP_COUNT ) {
				// an emission that added nothing (pool empty, nothing picked) ends the top-up
				const bool grew = elements.GetCount() > before;
				// The interval plays no part in this mode. A value of now - 1 stays below a bound
				// of now and repeats the loop until the count is reached; the bound itself ends
				// the loop, and the next update tops up from there.
				nextEmission = emitting && grew && elements.GetCount() < definition->count ? now - 1 : bound;
			} else {
				const uint32_t used = nextEmission;
				AdvanceEmissionTime();
				AdvanceSpin( used );
				// An interval of 0 ms would never reach the bound, so the loop is left after one
				// emission.
				if ( nextEmission == used ) {
					break;
				}
			}
		}
		// A bound other than now means that the stop or the end of the lifetime fell inside this
		// step.
		if ( bound != now ) {
			Stop( now );
		}
	}
	if ( !IsPathEmitter() ) {
		Advance( now );
	}
}

/*
================
Q_Emitter::Stop
================
*/
void Q_Emitter::Stop( uint32_t time ) {
	// Ends emission but not the elements already out. Only those that loop are finished here,
	// along with the emission of certain trails; the rest live out their time and keep being
	// updated. Nothing is removed from the list, as Update retires finished elements.
	emitting = 0;
	stopTime = time;
	for ( Q_List<Q_EffectElement>::Node *node = elements.GetHeadNode(); node != nullptr; node = node->next ) {
		Q_EffectElement *e = node->data;
		if ( e->GetType() == Q_EffectElement::TYPE_PARTICLE ) {
			const Q_ParticleDefinition *d = static_cast<Q_ParticleElement *>( e )->GetDefinition();
			if ( d != nullptr && d->loop ) {
				e->Finish( time, time, -1, false );
			}
		} else if ( e->GetType() == Q_EffectElement::TYPE_LIGHT ) {
			const Q_LightElementDefinition *d = static_cast<Q_LightElement *>( e )->GetDefinition();
			if ( d != nullptr && d->loop ) {
				e->Finish( time, time, -1, false );
			}
		} else if ( e->GetType() == Q_EffectElement::TYPE_TRAIL ) {
			// a homing trail ends with its emitter as well: nothing else would stop a continuous one
			Q_TrailElement *trail = static_cast<Q_TrailElement *>( e );
			if ( !trail->IsFinished() && ( trail->GetMode() == 0 || trail->GetMode() == 2 ) ) {
				trail->StopEmitting( time );
			}
		}
	}
}

// Finishes and returns all elements at once. Each is off the list before Finish runs, and the
// emitting state is left as it was.
void Q_Emitter::Kill( uint32_t time, bool allowAction ) {
	while ( Q_EffectElement *e = elements.PopFront() ) {
		e->Finish( time, time, -1, allowAction );
		Q_ElementPools::Return( e );
	}
}

/*
================
Q_Emitter::PickDefinition

The slot of the key's list and the index it names; an index outside the effect definition's records of the
spawned kind is none.
================
*/
int32_t Q_Emitter::PickDefinition( uint32_t time, uint32_t &slot ) {
	slot = 0;
	if ( definition == nullptr || effect == nullptr ) {
		return -1;
	}
	const Q_EmitterKey *k = EmitterKeyOf( TrackOf( *definition ).Find( KeyTime( time ) ) );
	if ( k == nullptr || k->definitionCount == 0 ) {
		return -1;
	}
	const uint32_t count = k->definitionCount < Q_EFFECT_DEFINITION_SLOTS ? k->definitionCount : Q_EFFECT_DEFINITION_SLOTS;
	// With a single definition neither a random draw nor the counter is used.
	if ( count > 1 ) {
		if ( k->randomPick ) {
			slot = EffectSystem::RandomInt( count - 1 );
		} else {
			// The counter is shared by all keys, so it may have run beyond a shorter list of the
			// current key. With three definitions the slots go 0, 1, 2, 0.
			if ( pickCounter >= count ) {
				pickCounter = 0;
			}
			slot = pickCounter++;
		}
	}
	const int32_t			  index = k->definitions[slot];
	const Q_EffectDefinition *record = effect->GetDefinitionRecord();
	if ( index < 0 || record == nullptr ) {
		return -1;
	}
	// A spawned kind not handled below keeps the size 0, so every index is turned down.
	uint32_t size = 0;
	switch ( definition->spawnedKind ) {
		case Q_EmitterDefinition::SPAWN_MOVING_EMITTERS:
			size = record->GetMovingEmitterCount();
			break;
		case Q_EmitterDefinition::SPAWN_PARTICLES:
			size = record->GetParticleCount();
			break;
		case Q_EmitterDefinition::SPAWN_TRAILS:
			size = record->GetTrailCount();
			break;
		case Q_EmitterDefinition::SPAWN_LIGHTS:
			size = record->GetLightCount();
			break;
		default:
			break;
	}
	return static_cast<uint32_t>( index ) < size ? index : -1;
}

// Gives 0 to frames - 1 in turn, starting over after the last: 0, 1, 2, 3, 0 for four frames. Zero
// frames always gives 0. Slots past the last counter share the first one.
uint32_t Q_Emitter::FrameCounter( uint32_t slot, uint32_t frames ) {
	uint32_t &c = frameCounters[slot < FRAME_SLOTS ? slot : 0];
	if ( c >= frames ) {
		c = 0;
	}
	return c++;
}

/*
================
Q_Emitter::EmitElement
================
*/
void Q_Emitter::EmitElement( uint32_t time ) {
	if ( definition == nullptr || effect == nullptr ) {
		return;
	}
	// Moving emitters go into the effect's list rather than this one's elements, so they are
	// limited separately and leave before the count check.
	if ( definition->spawnedKind == Q_EmitterDefinition::SPAWN_MOVING_EMITTERS ) {
		SpawnMovingEmitter( time );
		return;
	}
	if ( elements.GetCount() >= definition->count ) {
		return;
	}
	uint32_t	  slot = 0;
	const int32_t index = PickDefinition( time, slot );
	if ( index < 0 ) {
		return;
	}
	if ( definition->spawnedKind == Q_EmitterDefinition::SPAWN_TRAILS ) {
		EmitTrail( time, effect->GetDefinitionRecord()->GetTrail( static_cast<uint32_t>( index ) ) );
		return;
	}
	if ( definition->spawnedKind == Q_EmitterDefinition::SPAWN_LIGHTS ) {
		EmitLight( time, effect->GetDefinitionRecord()->GetLight( static_cast<uint32_t>( index ) ) );
		return;
	}
	if ( definition->spawnedKind != Q_EmitterDefinition::SPAWN_PARTICLES ) {
		return;
	}
	const Q_ParticleDefinition *def = effect->GetDefinitionRecord()->GetParticle( static_cast<uint32_t>( index ) );
	// Stop has already finished the looping particles, so one emitted while catching up to the
	// stop time would have nothing to end it.
	if ( def->loop && !emitting ) {
		return;
	}
	Q_ParticleElement *p = Q_ElementPools::TakeParticle();
	if ( p == nullptr ) {
		return;
	}
	p->Init( def, time, effect, this, true );
	const Q_KeyframeTrack::KeyNode *first = def->keys.track.GetFirstKey();
	if ( first != nullptr ) {
		const Q_ParticleKey *key = static_cast<const Q_ParticleKey *>( first->data );
		if ( key->animation.startFrameMode == Q_UVAnimation::START_GIVEN ) {
			p->GetAnimator().SetFrame( FrameCounter( slot, key->animation.frameCount ) );
		}
	}
	// With the last update at 1000, an emission at 900 and a lifetime of 80, the age of 100 rules
	// the particle out. The test comes before the placement, so a dropped particle uses up no
	// evenly spaced position.
	if ( static_cast<int64_t>( static_cast<int32_t>( lastUpdate - time ) ) >= static_cast<int64_t>( p->GetLifetime() ) ) {
		Q_ElementPools::Return( p ); // it would have died before this frame
		return;
	}
	PlaceElement( time, *def, *p );
	elements.Append( p );
}

/*
================
Q_Emitter::PlaceElement

An element's spawn offset, origin, orientation and velocity (steps 7 to 10 of an emission).
================
*/
void Q_Emitter::PlaceElement( uint32_t time, const Q_EffectElementDefinition &def, Q_EffectElement &element ) {
	Q_ElementMotion &m = element.GetMotion();
	const Q_Vector	 spawn = GetSpawnOffset( time );
	const uint32_t	 attachment = def.motion.attachment;
	Q_Vector		 origin;
	// An attached element keeps a pointer to this emitter and a zero origin. A free one gets an
	// origin worked out for the emission time and does not refer to the emitter through parent.
	if ( attachment != Q_MotionDefinition::ATTACH_FREE ) {
		m.parent = this;
	} else {
		GetOffset( time, origin );
		effect->GetOrientation().RotateVector( origin );
		origin += effect->GetPosition();
	}
	PlaceSpawned( time, attachment, spawn, origin, m );
	m.effect = effect;
	// The velocity comes last because it reads the position, origin and emission orientation that
	// PlaceSpawned stores.
	m.velocity = GetInitialVelocity( time, m );
}

/*
================
Q_Emitter::EmitTrail

The trail is started once it is placed, so that a homing trail measures its way from where it is.
================
*/
void Q_Emitter::EmitTrail( uint32_t time, const Q_TrailDefinition *def ) {
	Q_TrailElement *trail = def != nullptr ? Q_ElementPools::TakeTrail() : nullptr;
	if ( trail == nullptr ) {
		return;
	}
	trail->Init( def, time, effect, this, true );
	PlaceElement( time, *def, *trail );
	trail->Start( time );
	// The trail is already placed and started here, so unlike a dropped particle a dropped trail
	// has used up its spawn position.
	if ( static_cast<int64_t>( static_cast<int32_t>( lastUpdate - time ) ) >= static_cast<int64_t>( trail->GetLifetime() ) ) {
		Q_ElementPools::Return( trail );
		return;
	}
	elements.Append( trail );
}

void Q_Emitter::EmitLight( uint32_t time, const Q_LightElementDefinition *def ) {
	Q_LightElement *light = def != nullptr ? Q_ElementPools::TakeLight() : nullptr;
	if ( light == nullptr ) {
		return;
	}
	light->Init( def, time, effect, this, true );
	if ( static_cast<int64_t>( static_cast<int32_t>( lastUpdate - time ) ) >= static_cast<int64_t>( light->GetLifetime() ) ) {
		Q_ElementPools::Return( light );
		return;
	}
	PlaceElement( time, *def, *light );
	elements.Append( light );
}

/*
================
Q_Emitter::PlaceSpawned
================
*/
void Q_Emitter::PlaceSpawned( uint32_t time, uint32_t attachment, const Q_Vector &spawn, const Q_Vector &origin, Q_ElementMotion &m ) {
	Q_Vector	 turned = spawn;
	Q_Quaternion s, o;
	// For the turned attachment the spawn offset is stored as drawn and both rotations stay as
	// constructed. Otherwise the offset is turned by the emitter's rotation, its spin and the
	// effect's orientation, in that order.
	if ( attachment != Q_MotionDefinition::ATTACH_FOLLOW_TURNED ) {
		GetRotation( time, s );
		Q_Vector	axis;
		const float angle = GetSpin( time, spinAngle, axis );
		// The spin is applied either about the axis as seen in world space or, by the
		// multiplication, about the axis carried along by the emitter's rotation.
		if ( definition->spinInWorldAxes ) {
			s.RotateAboutWorldAxisVector( axis, angle );
		} else {
			Q_Quaternion spin;
			spin.SetAxisAngleVector( axis, angle );
			s.Multiply( spin );
		}
		EffectMath::TurnInWorld( s, effect->GetOrientation() );
		s.RotateVector( turned );
		// The rotation is fetched afresh because s now also holds the spin and the effect's
		// orientation, which the element's own orientation leaves out.
		Q_Quaternion own;
		GetRotation( time, own );
		// Starts from the orientation that the element's initialisation gave it, so it must be
		// read before it is overwritten below.
		o = m.orientation;
		o.Multiply( own );
	}
	m.position = turned;
	m.origin = origin;
	m.orientation = o;
	m.emissionOrientation = s;
	// Refreshes the world transform from the fields just set.
	m.UpdateTransform();
}

/*
================
Q_Emitter::SpawnMovingEmitter
================
*/
void Q_Emitter::SpawnMovingEmitter( uint32_t time ) {
	// Two limits apply: the effect's total, and the emitters beyond its path definitions. With 7
	// emitters, 3 path definitions and a count of 4, 7 - 3 reaches 4 and nothing is spawned. The
	// 64-bit type lets the difference be negative.
	if ( effect->GetEmitterCount() >= Q_Effect::MAX_EMITTERS ||
		 static_cast<int64_t>( effect->GetEmitterCount() ) - effect->GetPathEmitterDefinitionCount() >= definition->count ) {
		return;
	}
	// Taken before the pick, so an empty pool does not move the pick counter. A failed pick has to
	// give the emitter back.
	Q_MovingEmitter *emitter = Q_EmitterPools::TakeMoving();
	if ( emitter == nullptr ) {
		return;
	}
	uint32_t	  slot = 0;
	const int32_t index = PickDefinition( time, slot );
	if ( index < 0 ) {
		Q_EmitterPools::Return( emitter );
		return;
	}
	const Q_MovingEmitterDefinition *def = effect->GetDefinitionRecord()->GetMovingEmitter( static_cast<uint32_t>( index ) );
	emitter->InitMoving( def, time, effect );
	effect->GetEmitters().Append( emitter );
	Q_ElementMotion &m = emitter->motion;
	m.effect = effect;
	const Q_Vector spawn = GetSpawnOffset( time );
	const uint32_t attachment = def->motion.attachment;
	Q_Vector	   origin;
	if ( attachment != Q_MotionDefinition::ATTACH_FREE ) {
		m.parent = this;
	} else {
		GetOffset( time, origin );
		origin += effect->GetPosition();
	}
	PlaceSpawned( time, attachment, spawn, origin, m );
	m.velocity = GetInitialVelocity( time, m );
	// Restart computes the first emission from the duration, which InitMoving has set by now.
	emitter->Restart( time );
}

/*
================
Q_Emitter::GetSpawnOffset
================
*/
Q_Vector Q_Emitter::GetSpawnOffset( uint32_t time ) {
	// The result is in the emitter's own space, with Y as the forward axis; PlaceSpawned turns it
	// where the attachment calls for it.
	Q_EmitterKey k;
	if ( !EmissionKey( time, k, true, false ) ) {
		return Q_Vector();
	}
	const uint32_t count = definition->count;
	// Divides the full turn by the count: four elements get 0, 90, 180 and 270 degrees, then 0
	// again. The counter carries over between emissions, and a count of 0 gives no turn.
	auto		   evenTurn = [&]() {
		  const float turn = count > 0 ? TWO_PI * static_cast<float>( shapeCounter ) / static_cast<float>( count ) : 0.0f;
		  shapeCounter++;
		  if ( shapeCounter >= count ) {
			  shapeCounter = 0;
		  }
		  return turn;
	};
	// A ring in the XZ plane around Y. Even spacing applies only on the edge; inside, both
	// distance and angle are random.
	auto ring = [&]( float r ) {
		if ( k.onEdge ) {
			const float turn = k.evenlySpaced ? evenTurn() : EffectSystem::Random( TWO_PI );
			return EffectMath::RotateY( Q_Vector( 0.0f, 0.0f, r ), turn );
		}
		const float distance = EffectSystem::Random( r );
		return EffectMath::RotateY( Q_Vector( 0.0f, 0.0f, distance ), EffectSystem::Random( TWO_PI ) );
	};
	// Moves a coordinate to the face on its own side: with an extent of 4, -0.1 becomes -2, and 0
	// goes to +2.
	auto pushed = [&]( float value, float extent ) { return value < 0.0f ? -0.5f * extent : 0.5f * extent; };
	// This direction mode overrides the spawn shape, since its elements start on a circle of their
	// own.
	if ( k.directionMode == Q_EmitterKey::DIRECTION_CIRCLE_POINT ) {
		return ring( k.circleRadius );
	}
	switch ( k.spawnShape ) {
		case Q_EmitterKey::SHAPE_LINE: {
			const float l = k.lineLength;
			// The division by count - 1 puts elements on both ends: a length of 10 and a count of
			// 5 give -5, -2.5, 0, 2.5 and 5. A count of 1 would divide by zero and takes the
			// random branch.
			if ( k.evenlySpaced && count > 1 ) {
				const float x = l * static_cast<float>( shapeCounter ) / static_cast<float>( count - 1 ) - l * 0.5f;
				shapeCounter++;
				if ( shapeCounter >= count ) {
					shapeCounter = 0;
				}
				return Q_Vector( x, 0.0f, 0.0f );
			}
			return Q_Vector( EffectSystem::Spread( l ), 0.0f, 0.0f );
		}
		case Q_EmitterKey::SHAPE_CIRCLE:
			return ring( k.radius );
		case Q_EmitterKey::SHAPE_RECTANGLE: {
			// The rectangle lies in the XZ plane, so the second extent is its size along Z.
			const float x = EffectSystem::Spread( k.extents.x );
			const float z = EffectSystem::Spread( k.extents.y );
			Q_Vector	p( x, 0.0f, z );
			if ( k.onEdge ) {
				if ( EffectSystem::Random( 1.0f ) < 0.5f ) {
					p.x = pushed( p.x, k.extents.x );
				} else {
					p.z = pushed( p.z, k.extents.y );
				}
			}
			return p;
		}
		case Q_EmitterKey::SHAPE_SPHERE: {
			// Separate statements fix the order of the random draws; C++ leaves the order of
			// evaluating function arguments open.
			const float x = EffectSystem::Spread( 2.0f );
			const float y = EffectSystem::Spread( 2.0f );
			const float z = EffectSystem::Spread( 2.0f );
			Q_Vector	d = EffectMath::Normalised( Q_Vector( x, y, z ) );
			return d.Scaled( k.onEdge ? k.radius : EffectSystem::Random( k.radius ) );
		}
		case Q_EmitterKey::SHAPE_BOX: {
			const float x = EffectSystem::Spread( k.extents.x );
			const float y = EffectSystem::Spread( k.extents.y );
			const float z = EffectSystem::Spread( k.extents.z );
			Q_Vector	p( x, y, z );
			if ( k.onEdge ) {
				const float r = EffectSystem::Random( 1.0f );
				if ( r < 0.33f ) {
					p.x = pushed( p.x, k.extents.x );
				} else if ( r < 0.66f ) {
					p.y = pushed( p.y, k.extents.y );
				} else {
					p.z = pushed( p.z, k.extents.z );
				}
			}
			return p;
		}
		case Q_EmitterKey::SHAPE_CYLINDER: {
			// The edge flag fixes only the distance from the Y axis, so the height stays random
			// and the end caps are not singled out.
			const float distance = k.onEdge ? k.radius : EffectSystem::Random( k.radius );
			Q_Vector	p = EffectMath::RotateY( Q_Vector( 0.0f, 0.0f, distance ), EffectSystem::Random( TWO_PI ) );
			p.y = EffectSystem::Spread( k.height );
			return p;
		}
		default:
			return Q_Vector();
	}
}

/*
================
Q_Emitter::GetInitialVelocity
================
*/
Q_Vector Q_Emitter::GetInitialVelocity( uint32_t time, const Q_ElementMotion &m ) {
	Q_EmitterKey k;
	if ( !EmissionKey( time, k, false, true ) ) {
		return Q_Vector();
	}
	// The default direction, kept for any mode not handled below.
	Q_Vector v = AXIS_Y;
	switch ( k.directionMode ) {
		case Q_EmitterKey::DIRECTION_CONE:
			v = EffectMath::RotateZ( v, EffectSystem::Spread( k.coneAngleZ ) );
			v = EffectMath::RotateX( v, EffectSystem::Spread( k.coneAngleX ) );
			break;
		case Q_EmitterKey::DIRECTION_CIRCLE_POINT: {
			const float x = EffectSystem::Spread( 2.0f );
			const float z = EffectSystem::Spread( 2.0f );
			Q_Vector	p = EffectMath::Normalised( Q_Vector( x, 0.0f, z ) );
			p = p.Scaled( EffectSystem::Random( k.circleSpread ) );
			// Aims at a random point of a disc at circleHeight along Y. The point is turned by the
			// emission orientation because m.position has already been turned.
			p.y = k.circleHeight;
			m.emissionOrientation.RotateVector( p );
			v = EffectMath::Normalised( p - m.position );
			break;
		}
		case Q_EmitterKey::DIRECTION_OUTWARD:
		case Q_EmitterKey::DIRECTION_INWARD:
			// An element on the emitter's centre has no outward direction and takes the Y axis, or
			// its opposite when moving inward.
			v = m.position.IsZero() ? AXIS_Y : EffectMath::Normalised( m.position );
			if ( k.directionMode == Q_EmitterKey::DIRECTION_INWARD ) {
				v.Negate();
			}
			break;
		case Q_EmitterKey::DIRECTION_PATH: {
			const Q_Vector from = m.origin + m.position;
			Q_Vector	   target;
			// PathTarget includes the effect's position, which is taken off again here. Without a
			// valid path the target is the zero point.
			if ( effect != nullptr && Q_ElementMotion::PathTarget( *effect, k.directionPath, time, target ) ) {
				target -= effect->GetPosition();
			} else {
				target = Q_Vector();
			}
			v = EffectMath::Normalised( target - from );
			break;
		}
		default:
			break;
	}
	// A negative sum sends the element the opposite way.
	v = v.Scaled( k.speed + EffectSystem::Spread( k.speedVariance ) );
	// Only the cone direction is still in the emitter's space; the other turned directions were
	// derived from positions. Only here does an element also take on the velocity of a moving
	// emitter, unless its motion definition declines it.
	if ( k.directionMode == Q_EmitterKey::DIRECTION_CONE ) {
		m.emissionOrientation.RotateVector( v );
		if ( !IsPathEmitter() && ( m.definition == nullptr || m.definition->inheritVelocity ) ) {
			Q_Vector own;
			GetVelocity( own );
			v += own;
		}
	}
	return v;
}

/*
===============================================================================

	Q_PathEmitter

===============================================================================
*/

Q_PathEmitter::~Q_PathEmitter() {
	ResetState();
}

void Q_PathEmitter::Reset() {
	ResetState();
	ReturnElements();
	definition = nullptr;
	creationTime = 0;
}

// Path progress runs against the effect's duration and from the creation time, so Restart does not
// rewind it. 3000 ms into a 4000 ms effect gives 0.75; times before creation count as 0, and an
// effect without a duration reads the end of the path.
float Q_PathEmitter::PathTime( uint32_t time ) const {
	const uint32_t effectDuration = effect != nullptr ? effect->GetDuration() : 0u;
	if ( effectDuration == 0 ) {
		return 1.0f;
	}
	const int32_t since = static_cast<int32_t>( time - creationTime );
	return static_cast<float>( since > 0 ? since : 0 ) / static_cast<float>( effectDuration );
}

// Uses the offset stored by the last Advance, not one computed for the current time.
void Q_PathEmitter::GetPosition( Q_Vector &out ) const {
	out = offset;
	if ( effect != nullptr ) {
		effect->GetOrientation().RotateVector( out );
		out += effect->GetPosition();
	}
}

void Q_PathEmitter::Advance( uint32_t time ) {
	GetOffset( time, offset );
	GetRotation( time, rotation );
}

void Q_PathEmitter::GetOffset( uint32_t time, Q_Vector &out ) {
	const Q_PathEmitterDefinition *d = GetPathDefinition();
	Q_Quaternion				   r;
	out = Q_Vector();
	if ( d != nullptr ) {
		const_cast<Q_PathDefinition &>( d->path ).Evaluate( PathTime( time ), out, r );
	}
}

void Q_PathEmitter::GetRotation( uint32_t time, Q_Quaternion &out ) {
	const Q_PathEmitterDefinition *d = GetPathDefinition();
	Q_Vector					   p;
	out.SetIdentity();
	if ( d != nullptr ) {
		const_cast<Q_PathDefinition &>( d->path ).Evaluate( PathTime( time ), p, out );
	}
}

// The axis is set even when the emitter does not spin and the angle is 0. The reversed mode only
// flips the sign here; spinAngle itself accumulates the same way.
float Q_PathEmitter::GetSpin( uint32_t time, float angle, Q_Vector &axis ) {
	Q_EmitterKey k;
	axis.Set( 0.0f, 0.0f, 1.0f );
	if ( EmissionKey( time, k, false, false ) ) {
		axis = k.spinAxis;
	}
	const int32_t mode = definition != nullptr ? definition->GetSpinMode() : 0;
	if ( mode == Q_PathEmitterDefinition::SPIN_NONE ) {
		return 0.0f;
	}
	return mode == Q_PathEmitterDefinition::SPIN_REVERSED ? -angle : angle;
}

/*
===============================================================================

	Q_MovingEmitter

===============================================================================
*/

Q_MovingEmitter::~Q_MovingEmitter() {
	ResetState();
}

void Q_MovingEmitter::Reset() {
	ResetState();
	ReturnElements();
	definition = nullptr;
	creationTime = 0;
	motion.Reset();
}

void Q_MovingEmitter::InitMoving( const Q_MovingEmitterDefinition *def, uint32_t time, Q_Effect *fx ) {
	Init( def, time, fx );
	if ( def == nullptr ) {
		return;
	}
	// The base Init must come first, since it rolls the duration that the motion runs over.
	motion.Init( &def->motion, duration, time, true, true );
	motion.effect = fx;
	const Q_KeyframeTrack::KeyNode *first = def->motion.keys.track.GetFirstKey();
	// Only the first motion key decides the starting orientation. In modes other than 4 and 5 it
	// stays as the motion's Init left it.
	const uint32_t					mode = first != nullptr ? static_cast<const Q_MotionKey *>( first->data )->orientationMode : 0u;
	const Q_MotionDefinition	   &m = def->motion;
	if ( mode == 4 ) {
		const float heading = m.initialHeading + EffectSystem::Spread( m.initialHeadingVariance );
		EffectMath::HeadingPitch( heading, m.initialPitch + EffectSystem::Spread( m.initialPitchVariance ), motion.orientation );
	} else if ( mode == 5 ) {
		const float heading = EffectSystem::Random( TWO_PI );
		EffectMath::HeadingPitch( heading, EffectSystem::Random( TWO_PI ), motion.orientation );
	}
}

// The motion is never stepped to a time before the emitter's creation.
void Q_MovingEmitter::Advance( uint32_t time ) {
	motion.Update( static_cast<int32_t>( time - creationTime ) > 0 ? time : creationTime, 0.0f, nullptr, nullptr );
}

// Ignores the time and returns the state of the last step, so Advance has to come first. The
// effect's position is taken off because callers add it back.
void Q_MovingEmitter::GetOffset( uint32_t, Q_Vector &out ) {
	out = motion.worldPosition;
	if ( effect != nullptr ) {
		out -= effect->GetPosition();
	}
}

void Q_MovingEmitter::GetRotation( uint32_t, Q_Quaternion &out ) {
	out = motion.worldOrientation;
}

// The motion state does its own spin, so the angle passed in is not used.
float Q_MovingEmitter::GetSpin( uint32_t, float, Q_Vector &axis ) {
	axis = motion.spinAxis;
	return motion.spinAngle;
}

/*
===============================================================================

	Q_EmitterPools

===============================================================================
*/

namespace {

// The arrays own the emitters for as long as the pools exist; the lists only point at the free
// ones. An emitter in use is in neither list.
struct EmitterPools {
	std::unique_ptr<Q_PathEmitter[]>   paths;
	std::unique_ptr<Q_MovingEmitter[]> moving;
	Q_List<Q_PathEmitter>			   freePaths;
	Q_List<Q_MovingEmitter>			   freeMoving;
};

// Created on first use and never deleted, so the pools are not torn down by static destruction at
// exit.
EmitterPools &Emitters() {
	static EmitterPools *pools = new EmitterPools();
	return *pools;
}

} // namespace

// Replaces any earlier pools. If either count is 0 both pools stay empty.
void Q_EmitterPools::Init( uint32_t pathEmitters, uint32_t movingEmitters ) {
	Kill();
	if ( pathEmitters == 0 || movingEmitters == 0 ) {
		return;
	}
	EmitterPools &p = Emitters();
	p.paths.reset( new Q_PathEmitter[pathEmitters] );
	p.moving.reset( new Q_MovingEmitter[movingEmitters] );
	p.freePaths.Init( pathEmitters, 0 );
	p.freeMoving.Init( movingEmitters, 0 );
	for ( uint32_t i = 0; i < pathEmitters; i++ ) {
		p.freePaths.Append( &p.paths[i] );
	}
	for ( uint32_t i = 0; i < movingEmitters; i++ ) {
		p.freeMoving.Append( &p.moving[i] );
	}
}

// The lists are emptied before the arrays they point into are freed. Emitters still in use are
// destroyed as well, so no pointer taken earlier may be used afterwards.
void Q_EmitterPools::Kill() {
	EmitterPools &p = Emitters();
	p.freePaths.RemoveAll();
	p.freeMoving.RemoveAll();
	p.paths.reset();
	p.moving.reset();
}

Q_PathEmitter *Q_EmitterPools::TakePath() {
	return Emitters().freePaths.PopFront();
}

// The pool keeps ownership of the emitter. A null result means that none is free.
Q_MovingEmitter *Q_EmitterPools::TakeMoving() {
	return Emitters().freeMoving.PopFront();
}

void Q_EmitterPools::Return( Q_Emitter *emitter ) {
	if ( emitter == nullptr ) {
		return;
	}
	// Resetting here gives the elements back at once and means that a taken emitter starts idle.
	// The check for the emitter's class follows, so it must not depend on the definition, which
	// Reset clears.
	emitter->Reset();
	if ( emitter->IsPathEmitter() ) {
		Emitters().freePaths.Append( static_cast<Q_PathEmitter *>( emitter ) );
	} else {
		Emitters().freeMoving.Append( static_cast<Q_MovingEmitter *>( emitter ) );
	}
}

uint32_t Q_EmitterPools::GetFreePathCount() {
	return Emitters().freePaths.GetCount();
}

uint32_t Q_EmitterPools::GetFreeMovingCount() {
	return Emitters().freeMoving.GetCount();
}
