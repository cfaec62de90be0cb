/*
 * Runs a trail that draws nothing itself: it moves, spawns segment elements at key-controlled
 * times and keeps them in a list from oldest to newest, chained by predecessor and successor. Init
 * binds the definition and must come before Start, which sets the clock and takes the two caps.
 * Update then moves the trail before or after Maintain, depending on the direction mode; Maintain
 * updates the live segments, spawns the due ones and rebuilds the caps. Segments and caps come
 * from Q_ElementPools and must go back there once. Times are unsigned milliseconds compared by
 * signed difference, so their order survives a counter wrap.
 */
#include "effects/engine/Q_TrailElement.h"

#include "base/Q_VectorSpline.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "effects/engine/Q_Emitter.h"
#include "effects/engine/Q_TrailSegmentElement.h"

namespace {

const Q_Vector AXIS_Y( 0.0f, 1.0f, 0.0f );

float Lerp( float a, float b, float f ) {
	return a + ( b - a ) * f;
}

// The track hands out base-class keys; the cast holds only for tracks filled with trail keys. An
// empty track's null node comes out as a null key.
const Q_TrailKey *TrailKeyOf( const Q_KeyframeTrack::KeyNode *node ) {
	return node != nullptr ? static_cast<const Q_TrailKey *>( node->data ) : nullptr;
}

float Clamp01( float f ) {
	return f < 0.0f ? 0.0f : ( f > 1.0f ? 1.0f : f );
}

} // namespace

Q_TrailElement::Q_TrailElement()
	: trail( nullptr ), emitting( 0 ), stopTime( 0 ), nextSegmentTime( 0 ), lastSpawnUpdate( 0 ), pickCounter( 0 ), lastDirection( 0.0f, 1.0f, 0.0f ),
	  headCap( nullptr ), tailCap( nullptr ), fadeTime( 0 ), segments( 256, 256 ), updateCount( 0 ) {}

// A missing definition also reads as mode 0, so callers need no null test of their own.
uint32_t Q_TrailElement::GetMode() const {
	return trail != nullptr && trail->mode <= 2 ? trail->mode : 0u;
}

uint32_t Q_TrailElement::GetDirectionMode() const {
	return trail != nullptr && trail->segmentDirectionMode <= 3 ? trail->segmentDirectionMode : 0u;
}

Q_Quaternion Q_TrailElement::GetSpin() const {
	Q_Quaternion q;
	q.SetAxisAngleVector( motion.spinAxis, motion.spinAngle );
	return q;
}

void Q_TrailElement::TargetFrame( Q_Quaternion &out ) const {
	const Q_Vector target = effect != nullptr ? effect->GetTargetPoint() : Q_Vector();
	EffectMath::FacingOf( target - motion.worldPosition, out );
}

// Mode 2 calls this again after motion.Update, because the facing depends on the position just
// reached.
void Q_TrailElement::FaceTarget() {
	TargetFrame( motion.worldOrientation );
}

// Fraction of the lifetime gone by: 250 ms into 1000 gives 0.25. It is not clamped, so it is
// negative before the start and passes 1 in a continuous trail; a lifetime of 0 reads as the end,
// 1, instead of dividing by zero.
float Q_TrailElement::KeyTime( uint32_t at ) const {
	return lifetime > 0 ? static_cast<float>( static_cast<int32_t>( at - startTime ) ) / static_cast<float>( lifetime ) : 1.0f;
}

// Reads the definition without a test, so trail must be set.
const Q_TrailKey *Q_TrailElement::KeyAt( uint32_t at ) const {
	return static_cast<const Q_TrailKey *>( const_cast<Q_KeyframeTrack &>( trail->keys.track ).Find( KeyTime( at ) ) );
}

// Without an animation record the shape counts as a quad. The index and primitive counts derive
// from this result, so the three always agree.
uint32_t Q_TrailElement::GetVertexCount() const {
	const Q_UVAnimation *a = animator.GetAnimation();
	return a != nullptr && a->shape != Q_UVAnimation::SHAPE_QUAD ? 3u : 4u;
}

uint32_t Q_TrailElement::GetIndexCount() const {
	return GetVertexCount() == 3 ? 3u : 6u;
}

uint32_t Q_TrailElement::GetPrimitiveCount() const {
	return GetVertexCount() == 3 ? 1u : 2u;
}

/*
================
Q_TrailElement::Init
================
*/
void Q_TrailElement::Init( const Q_TrailDefinition *def, uint32_t time, Q_Effect *fx, Q_Emitter *emitter, bool resetMotion ) {
	// This body assigns neither the segment list, the caps, emitting nor nextSegmentTime; Impact
	// relies on that to change the definition while the ribbon lives on.
	trail = def;
	definition = def;
	parent = emitter;
	effect = fx;
	startTime = lastUpdateTime = time;
	finished = 0;
	updateCount = 0;
	lastDirection = AXIS_Y;
	// Without a definition the trail is left finished, and Update returns at once.
	if ( def == nullptr ) {
		finished = 1;
		return;
	}
	RollLifetime( *def, time, resetMotion );
	motion.effect = fx;
	// Update restarts the animation only on a change of key, so the first key's animation has to
	// be started here.
	const Q_TrailKey *first = TrailKeyOf( def->keys.track.GetFirstKey() );
	if ( first != nullptr ) {
		animator.SetAnimationRecord( &first->animation );
		animator.Start( time );
	} else {
		animator.Clear();
	}
}

void Q_TrailElement::ReturnCaps() {
	for ( Q_TrailSegmentElement **cap : { &headCap, &tailCap } ) {
		// The loop goes over the members' addresses so that each one is nulled once returned; a
		// second call then finds nothing to return.
		if ( *cap != nullptr ) {
			( *cap )->Unlink();
			Q_ElementPools::Return( *cap );
			*cap = nullptr;
		}
	}
}

void Q_TrailElement::ReleaseSegments() {
	// PopFront yields null on an empty list, which ends the loop. The caps are held outside the
	// list and go back separately.
	while ( Q_TrailSegmentElement *s = segments.PopFront() ) {
		s->Unlink();
		Q_ElementPools::Return( s );
	}
	ReturnCaps();
}

/*
================
Q_TrailElement::Start

In mode 2 the lifetime is the time to reach the target at the first key's speed and the start lies that far
back. The caps come from the first key's first segment definition.
================
*/
void Q_TrailElement::Start( uint32_t time ) {
	if ( trail == nullptr ) {
		return;
	}
	emitting = 1;
	startTime = lastUpdateTime = time;
	pickCounter = 0;
	const Q_TrailKey *first = TrailKeyOf( trail->keys.track.GetFirstKey() );
	if ( GetMode() == 2 && first != nullptr && first->segmentSpeed > 0.0f ) {
		const Q_Vector target = effect != nullptr ? effect->GetTargetPoint() : Q_Vector();
		// Speed is in units per second: 50 units at 100 give 500 ms. The lower bound of 1 on the
		// next line keeps the lifetime usable as a divisor.
		const uint32_t life = static_cast<uint32_t>( motion.worldPosition.Distance( target ) / first->segmentSpeed * 1000.0f );
		lifetime = life > 1 ? life : 1u;
		// With a lifetime of 500 at time 2000 the start becomes 1501, so the trail is already 499
		// ms old and the next spawn pass can fill the whole way at once.
		startTime = lastUpdateTime = time - lifetime + 1;
		motion.Init( &trail->motion, static_cast<int32_t>( lifetime ), startTime, false, false );
	}
	// The first segment is due at the first key's share of the lifetime: 0.25 of 2000 ms is 500 ms
	// after the start. Without a key it is due at the end of life, which the spawn limit of a
	// non-continuous trail never passes.
	nextSegmentTime = startTime + ( first != nullptr ? static_cast<uint32_t>( static_cast<float>( lifetime ) * first->time ) : lifetime );
	lastSpawnUpdate = startTime; // nothing of an earlier use of the pooled trail carries over
	// Caps of an earlier start go back before new ones are taken, else the pointers to them would
	// be overwritten and the pool would lose them.
	ReturnCaps();
	if ( first == nullptr || first->definitionCount == 0 ) {
		return;
	}
	const Q_EffectDefinition *record = effect != nullptr ? effect->GetDefinitionRecord() : nullptr;
	const int32_t			  index = first->definitions[0];
	// With no usable definition the trail runs on without caps; the code that refreshes them tests
	// for null.
	if ( record == nullptr || index < 0 || static_cast<uint32_t>( index ) >= record->GetTrailSegmentCount() ) {
		return;
	}
	const Q_TrailSegmentDefinition *def = record->GetTrailSegment( static_cast<uint32_t>( index ) );
	headCap = Q_ElementPools::TakeTrailSegment();
	if ( headCap == nullptr ) {
		return;
	}
	headCap->Init( def, startTime, effect, this, true );
	tailCap = Q_ElementPools::TakeTrailSegment();
	if ( tailCap == nullptr ) {
		return;
	}
	tailCap->Init( def, time, effect, this, true );
}

/*
================
Q_TrailElement::StopEmitting
================
*/
void Q_TrailElement::StopEmitting( uint32_t time ) {
	emitting = 0;
	stopTime = time;
	// Mode 2 does not let its segments run out: Finish returns them all at once.
	if ( GetMode() == 2 ) {
		Finish( time, time, -1, false );
		return;
	}
	// Gives the head cap a launch place and velocity of its own, since Maintain may go on to
	// append it to the list as an ordinary segment. The velocity is derived from the cap's segment
	// definition, hence the test for one.
	if ( headCap != nullptr && headCap->predecessor != nullptr && headCap->segment != nullptr ) {
		headCap->motion.origin = GetDirectionMode() <= 1 ? motion.worldPosition : motion.origin;
		headCap->motion.velocity = LaunchVelocity( time, *headCap->segment );
	}
}

/*
================
Q_TrailElement::Update
================
*/
void Q_TrailElement::Update( uint32_t time ) {
	if ( finished || trail == nullptr ) {
		finished = 1;
		return;
	}
	// An update at or before the start time ends the trail, so the first update must come later
	// than the start.
	if ( static_cast<int32_t>( time - startTime ) <= 0 ) {
		Finish( time, time, -1, false );
		return;
	}
	// 2. a hidden trail does not pile up segments
	if ( effect != nullptr && !effect->IsVisibleThisFrame() && emitting ) {
		// Outside mode 2 this sets the start to the current time, so Maintain returns early:
		// nothing spawns, and the live segments stay in the list without being updated.
		Start( time );
	}
	// 3. the history starts at the current place
	if ( updateCount == 0 ) {
		history[0] = history[1] = history[2] = motion.worldPosition;
		storedOrientation = motion.worldOrientation;
	}
	const uint32_t mode = GetMode();
	const uint32_t directionMode = GetDirectionMode();
	// 4. motion before the segments
	if ( mode != 2 && directionMode <= 1 ) {
		// The motion gets this trail as an argument and may finish it, so finished is tested after
		// each such call. In mode 2 with direction mode 0 or 1 the motion advances only inside
		// Maintain's spawn loop.
		motion.Update( time, 0.0f, nullptr, this );
		if ( finished ) {
			return;
		}
	} else if ( mode == 2 ) {
		FaceTarget();
	}
	// 5. the segments (they set the last update time: the key of the previous update is kept for step 6)
	const uint32_t previousUpdate = lastUpdateTime;
	Maintain( time );
	if ( finished ) {
		return;
	}
	// 6. the animation of the key
	updateCount++;
	const float			   life = static_cast<float>( lifetime );
	const Q_KeyframeTrack &track = trail->keys.track;
	const Q_TrailKey	  *atT = static_cast<const Q_TrailKey *>( const_cast<Q_KeyframeTrack &>( track ).Find( KeyTime( time ) ) );
	const Q_TrailKey	  *atLast = static_cast<const Q_TrailKey *>( const_cast<Q_KeyframeTrack &>( track ).Find( KeyTime( previousUpdate ) ) );
	// Restarts only when the key has changed and its animation differs; neighbouring keys with the
	// same animation play on without a jump.
	if ( atT != nullptr && atT != atLast && ( atLast == nullptr || !( atT->animation == atLast->animation ) ) ) {
		animator.SetAnimationRecord( &atT->animation );
		// Counts from the key's own time, not from this update: start 1000, lifetime 2000 and key
		// 0.5 give 2000, so an update at 2010 finds the animation 10 ms in.
		animator.Start( startTime + static_cast<uint32_t>( life * atT->time ) );
	}
	animator.Update( time );
	// 7. motion after the segments
	if ( directionMode >= 2 ) {
		// Direction modes 2 and 3 move only after the segment pass, so the spawn loop starts from
		// the motion state of the previous update.
		motion.Update( time, 0.0f, nullptr, this );
		if ( finished ) {
			return;
		}
		if ( mode == 2 ) {
			FaceTarget();
		}
	}
	// 8. the history
	history[2] = history[1];
	// Shifted from the oldest entry down; in the other order the newest position would overwrite
	// the rest.
	history[1] = history[0];
	history[0] = motion.worldPosition;
	storedOrientation = motion.worldOrientation;
}

/*
================
Q_TrailElement::Maintain

The segments' update and removal, the spawning up to the spawn limit and the caps.
================
*/
void Q_TrailElement::Maintain( uint32_t time ) {
	// Kept because lastSpawnUpdate is overwritten below, while the stopped branch needs to know
	// how far the last pass got.
	const uint32_t previous = lastSpawnUpdate;
	lastUpdateTime = time;
	if ( static_cast<int32_t>( time - startTime ) <= 0 ) {
		return;
	}
	const uint32_t mode = GetMode();
	if ( mode == 2 && effect != nullptr ) {
		anchor = effect->GetTargetPoint();
	}
	// Runs before the spawning, since SpawnSegment updates and queues its new segment itself; the
	// other way round new segments would be handled twice.
	UpdateSegments( time );
	// the spawn limit
	const uint32_t end = startTime + lifetime;
	uint32_t	   limit = time;
	if ( emitting && trail->continuous ) {
		// A continuous trail more than one lifetime behind skips the gap: lifetime 1000, time 5000
		// and a due time of 3000 move on to 4000 plus one interval. The 64-bit comparison keeps a
		// negative difference from turning into a huge unsigned value.
		if ( static_cast<int64_t>( static_cast<int32_t>( time - nextSegmentTime ) ) > static_cast<int64_t>( lifetime ) ) {
			nextSegmentTime = time - lifetime;
			nextSegmentTime += Interval( nextSegmentTime );
		}
	} else if ( emitting ) {
		// Spawning ends with the lifetime even when this update comes later.
		limit = static_cast<int32_t>( end - time ) < 0 ? end : time;
	} else {
		// The previous pass already reached the stop time, so nothing is left to spawn. The
		// remaining segments run out, and the trail finishes only when the last one is gone.
		if ( static_cast<int32_t>( previous - stopTime ) >= 0 ) {
			lastSpawnUpdate = time;
			if ( segments.IsEmpty() ) {
				ReturnCaps();
				finished = 1;
			} else {
				RefreshTailCap( time );
			}
			return;
		}
		// The first pass after a stop still fills the stretch up to the stop time, or up to the
		// end of life if that comes first.
		limit = static_cast<int32_t>( end - stopTime ) < 0 ? end : stopTime;
	}
	// A long frame spawns several segments, each at its own due time: due 100, interval 40 and
	// limit 200 give 100, 140 and 180, leaving 220 for later. One due exactly at the limit waits.
	while ( static_cast<int32_t>( nextSegmentTime - limit ) < 0 ) {
		const uint32_t at = nextSegmentTime;
		motion.Update( at, 0.0f, nullptr, this );
		if ( finished ) {
			return;
		}
		if ( mode == 2 ) {
			FaceTarget();
		}
		SpawnSegment( at, time );
		const uint32_t interval = Interval( at );
		if ( interval == 0 ) {
			break; // would never move on
		}
		nextSegmentTime = at + interval;
	}
	lastSpawnUpdate = time;
	// The limit lies before this update, so the trail stops here. StopEmitting sets stopTime to
	// time, and lastSpawnUpdate has the same value, which sends the next pass into the run-out
	// branch above.
	if ( limit != time ) {
		StopEmitting( time );
		if ( finished ) {
			return;
		}
		if ( headCap != nullptr ) {
			// Ownership passes from the member to the list. The member is cleared first so that
			// ReturnCaps cannot return the same element a second time and RefreshHeadCap leaves it
			// alone.
			Q_TrailSegmentElement *cap = headCap;
			headCap = nullptr;
			segments.Append( cap );
			cap->Update( time );
			if ( cap->IsFinished() ) {
				RemoveSegment( segments.GetTailNode(), time );
			} else {
				Queue( cap );
			}
		}
	}
	// The caps come last because they copy from the newest and oldest segments, which the passes
	// above may have replaced.
	RefreshHeadCap( time );
	RefreshTailCap( time );
}

void Q_TrailElement::Queue( Q_TrailSegmentElement *s ) {
	Q_EffectGroup *group = effect != nullptr ? effect->GetGroup() : nullptr;
	// An element without a predecessor has no neighbour to form a strip with and is not queued.
	if ( group == nullptr || s->IsFinished() || s->predecessor == nullptr ) {
		return;
	}
	// The value stored is the squared distance: an offset of 3, 4, 0 gives 25.
	s->SetCameraDistance( s->motion.worldPosition.DistanceSquared( group->GetCameraPosition() ) );
	group->AddToRenderList( s );
}

void Q_TrailElement::UpdateSegments( uint32_t time ) {
	for ( Q_List<Q_TrailSegmentElement>::Node *node = segments.GetHeadNode(); node != nullptr; ) {
		// Read ahead, because RemoveSegment takes the node out of the list.
		Q_List<Q_TrailSegmentElement>::Node *next = node->next;
		Q_TrailSegmentElement				*s = node->data;
		s->Update( time );
		if ( s->IsFinished() ) {
			RemoveSegment( node, time );
		} else {
			Queue( s );
		}
		node = next;
	}
}

/*
================
Q_TrailElement::RemoveSegment

The segment leaves the list for its pool; its successor is relinked to its predecessor, or, when it was the
oldest and the trail has a tail cap, to the tail cap, which then slides from the removed segment's place.
================
*/
void Q_TrailElement::RemoveSegment( Q_List<Q_TrailSegmentElement>::Node *node, uint32_t time ) {
	// The element and both neighbours are read first; after the removal and Unlink neither the
	// node nor the links can be relied on.
	Q_TrailSegmentElement *s = node->data;
	Q_TrailSegmentElement *next = s->successor;
	Q_TrailSegmentElement *before = s->predecessor;
	segments.Remove( node );
	if ( next != nullptr ) {
		// Plain relinking applies when there is no tail cap or when a real segment precedes the
		// removed one. Otherwise the removed one was the oldest, and the tail cap takes its place
		// in the chain.
		if ( tailCap == nullptr || ( before != nullptr && before != tailCap ) ) {
			next->predecessor = before;
			if ( before != nullptr ) {
				before->successor = next;
			}
		} else {
			next->predecessor = tailCap;
			tailCap->successor = next;
			// Outside mode 2 the cap starts its slide where the removed segment was.
			anchor = GetMode() == 2 && effect != nullptr ? effect->GetTargetPoint() : s->motion.worldPosition;
			// The new oldest segment's remaining life becomes the length of the slide. Zero means
			// no timed slide, and RefreshTailCap then uses a fraction of 1 outside mode 2.
			fadeTime = GetMode() == 2 || next == headCap ? 0u : next->RemainingLife( time );
		}
	} else if ( before != nullptr && before->successor == s ) {
		before->successor = nullptr;
	}
	s->Unlink();
	Q_ElementPools::Return( s );
}

/*
================
Q_TrailElement::Interval

The keys' interval at a time (lerped while the key interpolates), times the effect's interval scale, truncated.
================
*/
uint32_t Q_TrailElement::Interval( uint32_t at ) {
	void			 *cv = nullptr, *nv = nullptr;
	const float		  f = const_cast<Q_KeyframeTrack &>( trail->keys.track ).Evaluate( KeyTime( at ), &cv, &nv );
	const Q_TrailKey *k = static_cast<const Q_TrailKey *>( cv );
	const Q_TrailKey *n = static_cast<const Q_TrailKey *>( nv );
	if ( k == nullptr ) {
		// Zero makes the spawn loop stop.
		return 0;
	}
	float interval = static_cast<float>( k->segmentInterval );
	if ( k->interpolate && n != nullptr && n != k ) {
		// Keys of 100 and 50 at f = 0.5 give 75; an effect scale of 0.5 makes it 37 after
		// truncation.
		interval = Lerp( interval, static_cast<float>( n->segmentInterval ), f );
	}
	const float scaled = interval * ( effect != nullptr ? effect->GetIntervalScale() : 1.0f );
	// Converting a negative float to unsigned is undefined in C++, so such values become 0 first.
	return scaled > 0.0f ? static_cast<uint32_t>( scaled ) : 0u;
}

const Q_TrailSegmentDefinition *Q_TrailElement::PickSegment( uint32_t at ) {
	const Q_TrailKey		 *k = KeyAt( at );
	const Q_EffectDefinition *record = effect != nullptr ? effect->GetDefinitionRecord() : nullptr;
	if ( k == nullptr || record == nullptr || k->definitionCount == 0 ) {
		return nullptr;
	}
	// Bounds the count by the array size, so a larger value in the record cannot index past the
	// slots.
	const uint32_t count = k->definitionCount < Q_EFFECT_DEFINITION_SLOTS ? k->definitionCount : Q_EFFECT_DEFINITION_SLOTS;
	uint32_t	   slot = 0;
	if ( count > 1 ) {
		if ( k->randomPick ) {
			slot = EffectSystem::RandomInt( count - 1 );
		} else {
			// Tested before use because the counter is shared by all keys: at 3 it restarts from 0
			// when the current key has only 2 definitions. With 3 definitions the slots run 0, 1,
			// 2, 0.
			if ( pickCounter >= count ) {
				pickCounter = 0;
			}
			slot = pickCounter++;
		}
	}
	const int32_t index = k->definitions[slot];
	return index >= 0 ? record->GetTrailSegment( static_cast<uint32_t>( index ) ) : nullptr;
}

/*
================
Q_TrailElement::LaunchVelocity
================
*/
Q_Vector Q_TrailElement::LaunchVelocity( uint32_t at, const Q_TrailSegmentDefinition &def ) {
	Q_Vector direction;
	switch ( GetDirectionMode() ) {
		case 0:
			direction = AXIS_Y;
			// Outside mode 2 the up axis is turned by the spin first and by the trail's
			// orientation second; rotations do not commute, so the order matters. Mode 2 keeps the
			// plain axis.
			if ( GetMode() != 2 ) {
				GetSpin().RotateVector( direction );
				motion.worldOrientation.RotateVector( direction );
			}
			break;
		case 3:
			direction.Set( 0.0f, -1.0f, 0.0f );
			break;
		// Direction modes 1 and 2 launch against the trail's own motion.
		default:
			direction = EffectMath::Normalised( motion.velocity ).Negated();
			break;
	}
	void			 *cv = nullptr, *nv = nullptr;
	const float		  f = const_cast<Q_KeyframeTrack &>( trail->keys.track ).Evaluate( KeyTime( at ), &cv, &nv );
	const Q_TrailKey *k = static_cast<const Q_TrailKey *>( cv );
	const Q_TrailKey *n = static_cast<const Q_TrailKey *>( nv );
	float			  speed = 0.0f;
	if ( k != nullptr ) {
		// Speed and range blend by the same fraction: speeds 10 and 20 at 0.25 give 12.5 before
		// the spread is added.
		const bool blend = k->interpolate && n != nullptr;
		speed = blend ? Lerp( k->segmentSpeed, n->segmentSpeed, f ) : k->segmentSpeed;
		speed += EffectSystem::Spread( blend ? Lerp( k->segmentSpeedRange, n->segmentSpeedRange, f ) : k->segmentSpeedRange );
	}
	Q_Vector v = direction.Scaled( speed );
	// Inheriting can cancel the launch: a trail moving at 5 that launches backwards at 5, with no
	// spread, leaves the segment at rest.
	if ( def.motion.inheritVelocity ) {
		v += motion.velocity;
	}
	return v;
}

/*
================
Q_TrailElement::SegmentOrientation

The emission orientation a segment gets from an orientation of the trail.
================
*/
void Q_TrailElement::SegmentOrientation( const Q_Quaternion &orientation, Q_Quaternion &out ) const {
	const uint32_t directionMode = GetDirectionMode();
	out.SetIdentity();
	// A trail at rest has no direction to face along, so the given orientation is used instead.
	if ( directionMode == 1 && !trail->ownOrientation ) {
		if ( motion.velocity.IsZero() ) {
			out = orientation;
		} else {
			EffectMath::FacingOf( motion.velocity, out );
			out.Multiply( GetSpin() );
		}
	} else if ( !( directionMode == 0 && trail->ownOrientation ) ) {
		// Direction mode 0 with ownOrientation is the one case that keeps the identity set above.
		out = orientation;
	}
}

/*
================
Q_TrailElement::SpawnSegment

A segment at time at (not after time): placed on the spline through the last positions while the trail
moves before its segment pass, else at the current place.
================
*/
void Q_TrailElement::SpawnSegment( uint32_t at, uint32_t time ) {
	// The caller still moves on to the next due time, so a segment refused here is dropped, not
	// postponed.
	if ( segments.GetCount() >= MAX_SEGMENTS ) {
		return;
	}
	const uint32_t mode = GetMode();
	Q_Vector	   position = motion.worldPosition;
	Q_Quaternion   orientation = motion.worldOrientation;
	// More than two finished updates are needed before the history holds three real positions. The
	// two time tests keep x from being negative and from dividing by zero.
	if ( GetDirectionMode() <= 1 && mode != 2 && updateCount > 2 && static_cast<int32_t>( at - lastSpawnUpdate ) >= 0 && time != lastSpawnUpdate ) {
		// Share of the stretch since the last spawn pass: last 1000, now 1020, at 1005 gives 0.25.
		const float		x = static_cast<float>( at - lastSpawnUpdate ) / static_cast<float>( time - lastSpawnUpdate );
		Q_VectorSpline &spline = Q_ElementPools::GetSpline();
		// The spline is shared scratch space: Reset drops the previous user's keys, and the kind
		// is read beforehand and set again afterwards.
		const uint32_t	kind = spline.GetKind();
		spline.Reset();
		spline.SetKind( kind );
		spline.AddKey( history[2] );
		spline.AddKey( history[1] );
		spline.AddKey( history[0] );
		spline.AddKey( motion.worldPosition );
		spline.PrepareTangents( false );
		spline.EvaluateAtParameter( 1.0f + x, position );
		orientation.Slerp( storedOrientation, motion.worldOrientation, x );
	}
	const Q_TrailSegmentDefinition *def = PickSegment( at );
	if ( def == nullptr ) {
		// Returning before anything is taken leaves no element to give back.
		return;
	}
	Q_TrailSegmentElement *s = Q_ElementPools::TakeTrailSegment();
	if ( s == nullptr ) {
		return;
	}
	// Link follows only after the lifetime test, so a rejected segment goes back to the pool
	// without having joined the chain. With the update at 2000, a segment due at 1200 that lives
	// 500 ms is rejected, being 800 ms old.
	s->Bind( def, at, effect, this, true );
	if ( mode == 2 ) {
		// Mode 2 segments live as long as the trail; element and motion state each hold a
		// lifetime, and both must match.
		s->lifetime = lifetime;
		s->motion.lifetime = static_cast<int32_t>( lifetime );
	} else if ( static_cast<int64_t>( static_cast<int32_t>( lastUpdateTime - at ) ) >= static_cast<int64_t>( s->lifetime ) ) {
		Q_ElementPools::Return( s ); // it would have died before this frame
		return;
	}
	s->Link();
	Q_ElementMotion &m = s->motion;
	m.origin = position;
	m.position = Q_Vector();
	m.orientation.SetIdentity();
	SegmentOrientation( orientation, m.emissionOrientation );
	m.UpdateTransform();
	s->spinRotation = GetSpin();
	m.velocity = LaunchVelocity( at, *def );
	segments.Append( s );
	// Brings the new segment from its due time to the frame time at once: spawned at 1005 and
	// updated at 1020, it is 15 ms along.
	s->Update( time );
	if ( s->IsFinished() ) {
		RemoveSegment( segments.GetTailNode(), time );
	} else {
		Queue( s );
	}
}

/*
================
Q_TrailElement::RefreshHeadCap

The head cap runs from the newest segment to the trail's current position.
================
*/
void Q_TrailElement::RefreshHeadCap( uint32_t time ) {
	Q_List<Q_TrailSegmentElement>::Node *newestNode = segments.GetTailNode();
	if ( headCap == nullptr || newestNode == nullptr ) {
		return;
	}
	Q_TrailSegmentElement		   *newest = newestNode->data;
	Q_TrailSegmentElement		   *cap = headCap;
	// The cap is rebuilt from the newest segment's definition on each call, so the ribbon's end
	// matches what it joins.
	const Q_TrailSegmentDefinition *def = newest->segment;
	cap->segment = def;
	cap->definition = def;
	cap->trail = this;
	cap->effect = effect;
	cap->parent = parent;
	cap->finished = 0;
	// Restarting 1 ms ago each time keeps the cap from ageing, yet gives Update a non-zero time
	// step.
	cap->startTime = cap->lastUpdateTime = time - 1;
	cap->lifetime = def->lifetime > 0 ? def->lifetime : 1u;
	cap->currentKeyTime = 0.0f;
	cap->currentWidthOffset = cap->nextWidthOffset = 0.0f;
	// The current key is the first, so the next key time comes from the second; with fewer than
	// two keys it stays 0.
	const Q_TrailSegmentKey *second = def->keys.track.GetFirstKey() != nullptr && def->keys.track.GetFirstKey()->next != nullptr ?
										  static_cast<const Q_TrailSegmentKey *>( def->keys.track.GetFirstKey()->next->data ) :
										  nullptr;
	cap->nextKeyTime = second != nullptr ? second->time : 0.0f;
	cap->predecessor = newest;
	cap->successor = nullptr;
	newest->successor = cap;
	Q_ElementMotion &m = cap->motion;
	m.Init( &def->motion, static_cast<int32_t>( lifetime ), time - 1, false, true );
	m.effect = effect;
	m.origin = motion.worldPosition;
	SegmentOrientation( motion.worldOrientation, m.emissionOrientation );
	m.UpdateTransform();
	cap->spinRotation = GetSpin();
	cap->Update( time );
	// Update may have ended a cap with a lifetime of 1 ms, and the cap must stay alive. Its
	// position is then replaced by the trail's own, and Orient runs only once that is final.
	cap->finished = 0;
	m.worldPosition = motion.worldPosition;
	if ( GetMode() == 2 ) {
		m.worldPosition += newest->motion.orbitOffset;
	}
	cap->Orient();
	// Share of the interval still to come: newest 1000, next 1100 and time 1025 give 0.75, falling
	// towards 0 as the next segment nears. An empty span counts as 1.
	const int32_t span = static_cast<int32_t>( nextSegmentTime - newest->startTime );
	cap->capFraction = span != 0 ? static_cast<float>( static_cast<int32_t>( nextSegmentTime - time ) ) / static_cast<float>( span ) : 1.0f;
	Queue( cap );
}

/*
================
Q_TrailElement::RefreshTailCap

The tail cap slides from the anchor to the oldest segment while the oldest's life runs out; in mode 2 it
stays between the oldest segment and the target, by the oldest's distance to the target against its
distance to its successor.
================
*/
void Q_TrailElement::RefreshTailCap( uint32_t time ) {
	Q_List<Q_TrailSegmentElement>::Node *oldestNode = segments.GetHeadNode();
	if ( tailCap == nullptr || oldestNode == nullptr ) {
		return;
	}
	Q_TrailSegmentElement		   *oldest = oldestNode->data;
	Q_TrailSegmentElement		   *cap = tailCap;
	const Q_TrailSegmentDefinition *def = oldest->segment;
	const uint32_t					life = def->lifetime > 0 ? def->lifetime : 1u;
	cap->segment = def;
	cap->definition = def;
	cap->trail = this;
	cap->effect = effect;
	cap->parent = parent;
	cap->finished = 0;
	cap->lifetime = life;
	// Puts the cap in the last millisecond of its life: a life of 500 makes it 499 ms old, in
	// keeping with the last key chosen below.
	cap->startTime = cap->lastUpdateTime = time - ( life - 1 );
	const Q_KeyframeTrack::KeyNode *last = def->keys.track.GetLastKey();
	cap->currentKeyTime = last != nullptr ? last->time : 0.0f;
	cap->nextKeyTime = cap->currentKeyTime;
	cap->currentWidthOffset = cap->nextWidthOffset = 0.0f;
	Q_ElementMotion &m = cap->motion;
	m.Init( &def->motion, static_cast<int32_t>( lifetime ), cap->startTime, false, true );
	m.effect = effect;
	m.origin = anchor;
	SegmentOrientation( motion.worldOrientation, m.emissionOrientation );
	m.UpdateTransform();
	cap->spinRotation = GetSpin();
	// A life of 1 would put the start at time itself, leaving no time step to update over.
	if ( life > 1 ) {
		cap->Update( time );
	}
	cap->finished = 0;
	float f = 1.0f;
	if ( GetMode() == 2 ) {
		const Q_Vector target = effect != nullptr ? effect->GetTargetPoint() : Q_Vector();
		// Without a successor the trail's own position serves as the next point.
		const Q_Vector ahead = oldest->successor != nullptr ? oldest->successor->motion.worldPosition : motion.worldPosition;
		const float	   spacing = oldest->motion.worldPosition.Distance( ahead );
		// With the target 30 away and a spacing of 40 the fraction is 0.25; coinciding points give
		// 1.
		f = spacing > 0.0f ? Clamp01( 1.0f - oldest->motion.worldPosition.Distance( target ) / spacing ) : 1.0f;
	} else if ( fadeTime != 0 ) {
		// A slide of 200 ms with 50 ms of life left gives 0.75, so the cap meets the oldest
		// segment as that one expires.
		f = Clamp01( 1.0f - static_cast<float>( oldest->RemainingLife( time ) ) / static_cast<float>( fadeTime ) );
	}
	m.worldPosition = anchor;
	// Without interpolation the cap stays at the anchor, though capFraction below still follows f.
	if ( trail->capInterpolation ) {
		m.worldPosition += ( oldest->motion.worldPosition - anchor ).Scaled( f );
	}
	cap->capFraction = 1.0f - f;
	// The tail cap is not queued; it serves the oldest segment as predecessor.
	cap->Orient();
}

/*
================
Q_TrailElement::Finish
================
*/
void Q_TrailElement::Finish( uint32_t, uint32_t, int32_t, bool ) {
	// The arguments are ignored: however the trail ends, its segments and caps go back to the pool
	// at once.
	ReleaseSegments();
	emitting = 0;
	finished = 1;
}

/*
================
Q_TrailElement::Impact

Action 1: the trail goes on as the trail definition of the action table, from the impact time.
================
*/
void Q_TrailElement::Impact( uint32_t, uint32_t impactTime, int32_t surface ) {
	if ( trail == nullptr || trail->action != ACTION_IMPACT_BECOME || effect == nullptr ) {
		return;
	}
	const int32_t			  index = ActionIndex( *trail, surface );
	const Q_EffectDefinition *record = effect->GetDefinitionRecord();
	const Q_TrailDefinition	 *next = record != nullptr && index >= 0 ? record->GetTrail( static_cast<uint32_t>( index ) ) : nullptr;
	if ( next == nullptr ) {
		return;
	}
	// Saved before Init, which points trail at the next definition; the flags that apply are those
	// of the definition being left.
	const uint8_t  stop = trail->stop, newSpin = trail->newSpin;
	const float	   spinAngle = motion.spinAngle;
	const Q_Vector spinAxis = motion.spinAxis;
	Init( next, impactTime, effect, parent, false );
	if ( stop ) {
		motion.velocity.SetZero();
	}
	// Without newSpin the turn carries over the change, so the segments spawned next continue the
	// same rotation.
	if ( !newSpin ) {
		motion.spinAngle = spinAngle;
		motion.spinAxis = spinAxis;
	}
}
