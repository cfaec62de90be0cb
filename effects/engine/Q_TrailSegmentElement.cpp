/*
 * Keeps one cross-section of a trail moving, sized and coloured, and writes the band of geometry
 * that joins it to its older neighbour. Init links a fresh segment into its trail's chain and
 * binds a definition; Update then ages it, reads width and colour from the keys, places it by the
 * trail's modes and ends in Orient, which needs the final world position. Finish and Impact may
 * rebind the same object to another definition through Become, leaving its links as they were.
 * Drawing reads what Update left in this segment and in its predecessor.
 */
#include "effects/engine/Q_TrailSegmentElement.h"

#include <cmath>

#include "base/Q_SinTable.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "effects/engine/Q_Emitter.h"
#include "effects/engine/Q_TrailElement.h"

namespace {

constexpr float TWO_PI = 6.2831855f;

const Q_Vector AXIS_Y( 0.0f, 1.0f, 0.0f );

// The colour of a key: its own, or the effect colour with the key's alpha.
Q_Color KeyColor( const Q_TrailSegmentKey &key, const Q_Effect *effect ) {
	if ( key.effectColor && effect != nullptr ) {
		Q_Color c = effect->GetEffectColor();
		// Key 0x80FF0000 with effect colour 0xFF00FF00 gives 0x8000FF00: the fade stays with the
		// key while the hue follows the effect.
		c.value = ( c.value & 0x00FFFFFFu ) | ( key.color.value & 0xFF000000u );
		return c;
	}
	return key.color;
}

// Null passes through, so Bind can ask for the first two keys of a track that has one or none.
const Q_TrailSegmentKey *KeyOf( const Q_KeyframeTrack::KeyNode *node ) {
	return node != nullptr ? static_cast<const Q_TrailSegmentKey *>( node->data ) : nullptr;
}

} // namespace

Q_TrailSegmentElement::Q_TrailSegmentElement()
	: segment( nullptr ), predecessor( nullptr ), successor( nullptr ), trail( nullptr ), direction( 0.0f, 1.0f, 0.0f ), color( 0xFFFFFFFFu ),
	  width( 1.0f ), capFraction( 1.0f ), currentKeyTime( 0.0f ), currentWidthOffset( 0.0f ), nextKeyTime( 0.0f ), nextWidthOffset( 0.0f ) {}

uint32_t Q_TrailSegmentElement::RemainingLife( uint32_t time ) const {
	// Widened to 64 bits so that a time past the end gives a negative number to clamp, not a huge
	// unsigned one.
	const int64_t left = static_cast<int64_t>( startTime ) + lifetime - time;
	return left > 0 ? static_cast<uint32_t>( left ) : 0u;
}

const Q_TrailSegmentKey *Q_TrailSegmentElement::KeyAt( float t ) const {
	// Reads segment unchecked, so callers test it first, as GetRenderState does.
	return static_cast<const Q_TrailSegmentKey *>( const_cast<Q_KeyframeTrack &>( segment->keys.track ).Find( t ) );
}

float Q_TrailSegmentElement::AgeFraction() const {
	// Measured at the last update, not at the draw time; a segment with no lifetime counts as
	// fully aged.
	return lifetime > 0 ? static_cast<float>( static_cast<int32_t>( lastUpdateTime - startTime ) ) / static_cast<float>( lifetime ) : 1.0f;
}

/*
================
Q_TrailSegmentElement::Init
================
*/
void Q_TrailSegmentElement::Init( const Q_TrailSegmentDefinition *def, uint32_t time, Q_Effect *fx, Q_TrailElement *owner, bool resetMotion ) {
	trail = owner;
	if ( resetMotion ) {
		// Link reads trail, which is why it is set above and not left to Bind. The segment must
		// not be in the trail's list yet, or it could be taken as its own predecessor.
		Link();
	}
	Bind( def, time, fx, owner, resetMotion );
}

void Q_TrailSegmentElement::Bind( const Q_TrailSegmentDefinition *def, uint32_t time, Q_Effect *fx, Q_TrailElement *owner, bool resetMotion ) {
	segment = def;
	definition = def;
	startTime = lastUpdateTime = time;
	finished = 0;
	effect = fx;
	trail = owner;
	parent = owner != nullptr ? owner->GetEmitter() : nullptr;
	// With no definition the segment is born finished; the fields above are set already, and
	// motion, width and colour keep their old values.
	if ( def == nullptr ) {
		finished = 1;
		return;
	}
	RollLifetime( *def, time, resetMotion );
	motion.effect = fx;
	const Q_TrailSegmentKey *first = KeyOf( def->keys.track.GetFirstKey() );
	const Q_TrailSegmentKey *second = def->keys.track.GetFirstKey() != nullptr ? KeyOf( def->keys.track.GetFirstKey()->next ) : nullptr;
	// The random width offsets of the first two keys are drawn once here and kept, as drawing them
	// at each update would make the width flicker. Update takes the current offset as belonging to
	// a key at time 0.
	currentKeyTime = 0.0f;
	currentWidthOffset = first != nullptr ? EffectSystem::Spread( first->widthRange ) : 0.0f;
	nextKeyTime = second != nullptr ? second->time : 0.0f;
	nextWidthOffset = second != nullptr ? EffectSystem::Spread( second->widthRange ) : 0.0f;
	if ( first != nullptr ) {
		// Set at once, so that a neighbour drawing its band to this segment finds a proper width
		// and colour before the first Update.
		width = first->width + currentWidthOffset;
		color = KeyColor( *first, fx );
	}
}

/*
================
Q_TrailSegmentElement::Link

After the trail's newest listed segment; a segment that is not the head cap goes before the head cap.
================
*/
void Q_TrailSegmentElement::Link() {
	predecessor = nullptr;
	successor = nullptr;
	if ( trail == nullptr ) {
		return;
	}
	Q_List<Q_TrailSegmentElement>::Node *newest = trail->GetSegments().GetTailNode();
	predecessor = newest != nullptr ? newest->data : nullptr;
	Q_TrailSegmentElement *head = trail->GetHeadCap();
	// The head cap stays the newest end of the chain: a new segment slips in between it and the
	// newest listed one. When the head cap itself is being linked it gets no successor.
	if ( head != this && head != nullptr ) {
		successor = head;
		head->predecessor = this;
	}
	if ( predecessor != nullptr ) {
		predecessor->successor = this;
	}
}

// Clears this segment's own links only; a neighbour that points here keeps its pointer.
void Q_TrailSegmentElement::Unlink() {
	predecessor = nullptr;
	successor = nullptr;
}

/*
================
Q_TrailSegmentElement::Update
================
*/
void Q_TrailSegmentElement::Update( uint32_t time ) {
	if ( finished || segment == nullptr || trail == nullptr ) {
		finished = 1;
		return;
	}
	// The signed difference survives a wrap of the clock: start 0xFFFFFFF0 and time 0x10 give an
	// age of 32. An age of 0 or less ends the segment directly, without the action Finish could
	// start.
	if ( static_cast<int32_t>( time - startTime ) <= 0 ) {
		finished = 1;
		return;
	}
	lastUpdateTime = time;
	const uint32_t		   mode = trail->GetMode();
	const uint32_t		   directionMode = trail->GetDirectionMode();
	const Q_ElementMotion &tm = trail->GetMotion();
	const Q_Vector		   target = effect != nullptr ? effect->GetTargetPoint() : Q_Vector();
	// 3. the lifetime
	if ( mode == 2 ) {
		// In mode 2 life is the time needed to fly from the trail to the target, worked out again
		// at each update: 50 units at speed 25 give 2000 ms. The speed floor avoids a division by
		// zero. Age does not end such a segment here; the distance test in step 7 does.
		float s = motion.velocity.GetLength();
		s = s > 0.01f ? s : 0.01f;
		lifetime = static_cast<uint32_t>( tm.worldPosition.Distance( target ) / s * 1000.0f );
		motion.lifetime = static_cast<int32_t>( lifetime );
	} else if ( time - startTime >= lifetime ) {
		// The motion is first brought to the exact end of life, so an action starts from there.
		// With start 1000, lifetime 500 and an update at 1520, the motion stops at 1500 and a
		// following definition begins at 1500, already 20 ms old.
		motion.Update( startTime + lifetime, 0.0f, nullptr, this );
		Finish( time, startTime + lifetime, -1, true );
		return;
	}
	// 4. width and colour
	const float				 t = lifetime > 0 ? static_cast<float>( time - startTime ) / static_cast<float>( lifetime ) : 1.0f;
	void					*cv = nullptr, *nv = nullptr;
	const float				 f = const_cast<Q_KeyframeTrack &>( segment->keys.track ).Evaluate( t, &cv, &nv );
	const Q_TrailSegmentKey *k = static_cast<const Q_TrailSegmentKey *>( cv );
	const Q_TrailSegmentKey *n = static_cast<const Q_TrailSegmentKey *>( nv );
	if ( k != nullptr ) {
		if ( k->interpolate && n != nullptr ) {
			if ( k->time != currentKeyTime ) {
				// Moving on one key, the offset already blended towards becomes the current one,
				// so the width does not jump. With keys at 0, 0.5 and 1, passing 0.5 reuses its
				// offset and draws one for 1. If an update skipped over a key, no kept offset fits
				// and a new one is drawn.
				if ( k->time == nextKeyTime ) {
					currentKeyTime = nextKeyTime;
					currentWidthOffset = nextWidthOffset;
				} else {
					currentWidthOffset = EffectSystem::Spread( k->widthRange );
					currentKeyTime = k->time;
				}
				nextWidthOffset = EffectSystem::Spread( n->widthRange );
				nextKeyTime = n->time;
			}
			const float a = k->width + currentWidthOffset;
			const float b = n->width + nextWidthOffset;
			// Both ends carry their own offset: widths 2 and 4 with offsets 0.5 and -0.5 are 3
			// halfway.
			width = a + ( b - a ) * f;
			color.Lerp( KeyColor( *k, effect ), KeyColor( *n, effect ), f );
		} else {
			if ( k->time != currentKeyTime ) {
				currentWidthOffset = EffectSystem::Spread( k->widthRange );
				currentKeyTime = k->time;
			}
			width = k->width + currentWidthOffset;
			color = KeyColor( *k, effect );
		}
	}
	// 5. placement by the segment direction mode
	if ( directionMode == 2 ) {
		const float speed = motion.velocity.GetLength();
		// The segment keeps its own speed but flies against the trail: speed 5 behind a trail
		// moving along +Z becomes (0, 0, -5).
		motion.velocity = EffectMath::Normalised( tm.velocity ).Scaled( -speed );
		motion.origin = tm.worldPosition;
	} else if ( directionMode == 3 ) {
		motion.origin = tm.worldPosition;
		motion.emissionOrientation = tm.worldOrientation;
	}
	// 6. the motion, in mode 2 in a frame facing the target
	if ( mode == 2 ) {
		// Origin and orientation are neutral during the update, so that the trail's placement does
		// not enter the path before it is turned towards the target.
		motion.origin = Q_Vector();
		motion.emissionOrientation.SetIdentity();
		motion.Update( time, 0.0f, nullptr, this );
		if ( finished ) {
			return;
		}
		const Q_Vector d = motion.position;
		Q_Quaternion   r;
		trail->TargetFrame( r );
		Q_Vector turned = d;
		r.RotateVector( turned );
		// Subtracting d cancels the unturned path that the transform adds back. With the trail at
		// (10, 0, 0), d (0, 5, 0) and turned (5, 0, 0), the origin is (15, -5, 0), and origin plus
		// d is (15, 0, 0).
		motion.origin = tm.worldPosition + turned - d;
		motion.emissionOrientation = tm.worldOrientation;
		// The origin and orientation changed after motion.Update, so the world transform has to be
		// worked out again.
		motion.UpdateTransform();
		// 7. past the target: at the trail's anchor and over
		Q_Vector from = tm.worldPosition;
		if ( parent != nullptr ) {
			parent->GetPosition( from );
		}
		// The path flown is compared with the distance from the emitter to the target, or from the
		// trail when there is no emitter. Turning does not change a length, so the unturned d
		// serves.
		if ( from.Distance( target ) < d.GetLength() ) {
			motion.worldPosition = trail->GetAnchor();
			Finish( time, time, -1, true );
			return;
		}
	} else {
		motion.Update( time, 0.0f, nullptr, this );
		if ( finished ) {
			return;
		}
	}
	// 8. turned by the trail's travel
	if ( directionMode == 3 ) {
		// Replaces the world position the motion worked out: the local path is turned to face the
		// trail's velocity and set at the trail's position.
		Q_Quaternion r;
		EffectMath::FacingOf( tm.velocity, r );
		Q_Vector d = motion.position;
		r.RotateVector( d );
		motion.worldPosition = tm.worldPosition + d;
	}
	Orient();
}

/*
================
Q_TrailSegmentElement::Orient

The cross-section's orientation and the trail direction at the segment.
================
*/
void Q_TrailSegmentElement::Orient() {
	if ( trail == nullptr || trail->GetDefinition() == nullptr ) {
		return;
	}
	const Q_TrailDefinition &td = *trail->GetDefinition();
	const Q_ElementMotion	&tm = trail->GetMotion();
	const Q_Vector			&p = motion.worldPosition;
	// The definition can take the orientation from the segment's own motion; neighbours, target
	// and anchor then play no part.
	if ( td.ownOrientation ) {
		crossSection = spinRotation;
		crossSection.Multiply( motion.worldOrientation );
		direction = AXIS_Y;
		motion.worldOrientation.RotateVector( direction );
		return;
	}
	const bool	   homing = trail->GetMode() == 2;
	const Q_Vector target = effect != nullptr ? effect->GetTargetPoint() : Q_Vector();
	Q_Vector	   d;
	// The cases below look for a usable direction. The head cap prefers the target, then the
	// trail's velocity, then the line from its predecessor; d stays zero when none applies.
	if ( this == trail->GetHeadCap() ) {
		if ( homing ) {
			d = tm.worldPosition - target;
		} else if ( !tm.velocity.IsZero() ) {
			d = tm.velocity;
		} else if ( predecessor != nullptr ) {
			d = p - predecessor->motion.worldPosition;
		}
	} else if ( predecessor != nullptr ) {
		// Next to the tail cap the direction is measured from the trail's anchor instead of the
		// cap's own position.
		if ( predecessor == trail->GetTailCap() ) {
			d = homing ? tm.worldPosition - target : p - trail->GetAnchor();
		} else {
			d = p - predecessor->motion.worldPosition;
		}
	} else if ( trail->GetTailCap() != nullptr ) {
		if ( homing ) {
			d = tm.worldPosition - target;
		} else {
			const Q_Vector from = trail->GetFadeTime() != 0 ? trail->GetAnchor() : p;
			// Newer neighbours lying exactly on the starting point would give a zero direction, so
			// the walk goes on to the first one that differs.
			for ( const Q_TrailSegmentElement *s = successor; s != nullptr; s = s->successor ) {
				if ( s->motion.worldPosition != from ) {
					d = s->motion.worldPosition - from;
					break;
				}
			}
		}
	}
	if ( d.IsZero() && successor != nullptr ) {
		d = successor->motion.worldPosition - p;
	}
	// Coinciding points can leave d zero even now; the fixed axis keeps a zero vector out of
	// FacingOf and Normalised.
	if ( d.IsZero() ) {
		d = AXIS_Y;
	}
	// Stored at its raw length, so users of GetDirection must normalise it if they need a unit
	// vector.
	direction = d;
	EffectMath::FacingOf( d, crossSection );
	crossSection.Multiply( spinRotation );
	if ( motion.spinAngle != 0.0f ) {
		crossSection.RotateAboutWorldAxisVector( EffectMath::Normalised( d ), motion.spinAngle );
	}
}

/*
================
Q_TrailSegmentElement::Finish

Action 2 when allowed: becoming another segment definition (an index past the records leaves a plain finish).
================
*/
void Q_TrailSegmentElement::Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) {
	// Set before the action, because Bind clears it when Become succeeds. With no action or no
	// usable definition the segment simply stays finished.
	finished = 1;
	if ( !allowAction || segment == nullptr || segment->action != ACTION_FINISH_BECOME ) {
		return;
	}
	// The new life starts at least 1 ms before time, since Update ends a segment of age 0.
	// Reaching the target passes endTime equal to time, which becomes time - 1.
	const uint32_t end = static_cast<int32_t>( time - 1 - endTime ) < 0 ? time - 1 : endTime;
	Become( time, end, ActionIndex( *segment, surface ), true );
}

// An impact does not finish the segment: if Become finds no definition, it goes on as it was.
void Q_TrailSegmentElement::Impact( uint32_t time, uint32_t impactTime, int32_t surface ) {
	if ( segment != nullptr && segment->action == ACTION_IMPACT_BECOME ) {
		Become( time, impactTime, ActionIndex( *segment, surface ), false );
	}
}

void Q_TrailSegmentElement::Become( uint32_t time, uint32_t start, int32_t index, bool finishing ) {
	const Q_EffectDefinition	   *record = effect != nullptr ? effect->GetDefinitionRecord() : nullptr;
	const Q_TrailSegmentDefinition *next = record != nullptr && index >= 0 ? record->GetTrailSegment( static_cast<uint32_t>( index ) ) : nullptr;
	// bounded like the particle's: a definition that turns into itself with no lifetime would never end
	static uint32_t					depth = 0;
	// At the limit the segment is left finished, which is what unwinds the chain of Update, Finish
	// and Become.
	if ( next == nullptr || depth >= 16 ) {
		return;
	}
	// Taken before Bind, which points segment at the new definition; stop, newSpin and the spin
	// belong to the old one.
	const uint8_t  stop = segment->stop, newSpin = segment->newSpin;
	const float	   spinAngle = motion.spinAngle;
	const Q_Vector spinAxis = motion.spinAxis;
	Bind( next, start, effect, trail, false );
	if ( stop ) {
		motion.velocity.SetZero();
	}
	if ( !newSpin ) {
		motion.spinAngle = spinAngle;
		motion.spinAxis = spinAxis;
	}
	// After a finish the new definition is caught up from its start to time in the same update. An
	// impact leaves that to the next Update.
	if ( finishing ) {
		depth++;
		Update( time );
		depth--;
	}
}

/*
================
Q_TrailSegmentElement::GetRenderState
================
*/
void Q_TrailSegmentElement::GetRenderState( uint32_t time, Q_EffectBatch &key ) {
	const float				 t = lifetime > 0 ? static_cast<float>( static_cast<int32_t>( time - startTime ) ) / static_cast<float>( lifetime ) : 1.0f;
	const Q_TrailSegmentKey *k = segment != nullptr ? KeyAt( t ) : nullptr;
	key.model = 0;
	key.tint = effect != nullptr ? effect->GetTintColor().value : 0xFF000000u;
	key.additive = k != nullptr && k->additive ? 1 : 0;
	const Q_UVAnimation *a = trail != nullptr ? trail->GetAnimator().GetAnimation() : nullptr;
	key.texture = a != nullptr ? a->texture : nullptr;
	key.addressMode = a != nullptr ? static_cast<int32_t>( a->addressMode ) : 0;
	// Tubes write depth, ribbons do not.
	key.depthWrite = trail != nullptr && trail->GetSideCount() > 2 ? 1 : 0;
}

uint32_t Q_TrailSegmentElement::GetVertexCount() const {
	const uint32_t n = trail != nullptr ? trail->GetSideCount() : 0u;
	// Both rows of a tube hold n + 1 vertices, the first corner being repeated: 3 sides give 8.
	return n < 2 ? 0u : n == 2 ? 6u :
								 2u * n + 2u;
}

uint32_t Q_TrailSegmentElement::GetIndexCount() const {
	const uint32_t n = trail != nullptr ? trail->GetSideCount() : 0u;
	// A ribbon is one quad of 6 indices, a tube n quads: 3 sides give 18. This must match what
	// WriteGeometry emits.
	return n < 2 ? 0u : n == 2 ? 6u :
								 6u * n;
}

uint32_t Q_TrailSegmentElement::GetPrimitiveCount() const {
	const uint32_t n = trail != nullptr ? trail->GetSideCount() : 0u;
	return n < 2 ? 0u : n == 2 ? 2u :
								 2u * n;
}

/*
================
Q_TrailSegmentElement::WriteGeometry

This cross-section and the predecessor's, each n corners (and the first again for a tube), and the band of
quads between them. Corners come from the 0.1-degree tables without interpolation.
================
*/
void Q_TrailSegmentElement::WriteGeometry( Q_EffectVertex *vertices, uint16_t *indices, uint32_t first ) {
	const uint32_t n = trail != nullptr ? trail->GetSideCount() : 0u;
	// The oldest segment has no neighbour to join, so it writes nothing.
	if ( predecessor == nullptr || n < 2 ) {
		return;
	}
	const Q_TrailDefinition		&td = *trail->GetDefinition();
	const Q_UVPair				*c = trail->GetAnimator().GetTexCoords();
	const Q_TrailSegmentElement *tail = trail->GetTailCap();
	const float					 span = c[1].v - c[2].v;
	float						 v = c[2].v, vp = c[1].v;
	// With one texture per segment a band spans the full v range, except that a cap's end is moved
	// by its cap fraction.
	if ( td.texturePerSegment ) {
		if ( this == trail->GetHeadCap() ) {
			v = c[2].v + span * capFraction;
		}
		if ( predecessor == tail ) {
			vp = c[2].v + span * tail->capFraction;
		}
	} else if ( trail->GetMode() == 2 ) {
		float d = effect != nullptr ? effect->GetTargetPoint().Distance( trail->GetMotion().worldPosition ) : 0.0f;
		d = d != 0.0f ? d : 0.01f;
		// v follows the share of the way to the target that has been flown. The predecessor's v
		// comes from the same rule, so the texture runs on from band to band.
		v = c[2].v + ( motion.position.GetLength() / d ) * span;
		vp = predecessor == tail ? c[1].v : c[2].v + ( predecessor->motion.position.GetLength() / d ) * span;
	} else {
		// v follows age: 250 ms into a life of 1000 lies a quarter of the way from c[2].v to
		// c[1].v. The tail cap is pinned to c[1].v.
		v = c[2].v + AgeFraction() * span;
		vp = predecessor == tail ? c[1].v : c[2].v + predecessor->AgeFraction() * span;
	}
	const float	   step = TWO_PI / static_cast<float>( n );
	// Two corners take the two ends of the u range. A tube divides it by its sides: 4 sides from u
	// 1 to 0 give 1, 0.75, 0.5 and 0.25, and the repeated corner 0.
	const float	   uStep = n == 2 ? c[1].u - c[2].u : ( c[1].u - c[2].u ) / static_cast<float>( n );
	const uint32_t rows = n == 2 ? n : n + 1;
	const float	   alpha = effect != nullptr ? effect->GetAlpha() : 1.0f;
	const uint32_t tint = effect != nullptr ? effect->GetTintColor().value : 0xFF000000u;
	// Scaled on a copy, so that repeated draws do not fade color itself.
	Q_Color		   own = color;
	const uint32_t a = static_cast<uint32_t>( static_cast<float>( own.value >> 24 ) * alpha );
	own.value = ( own.value & 0x00FFFFFFu ) | ( ( a > 255u ? 255u : a ) << 24 );
	auto section = [&]( Q_EffectVertex *out, const Q_TrailSegmentElement &s, uint32_t diffuse, float vCoord ) {
		for ( uint32_t i = 0; i < rows; i++ ) {
			// The extra corner sits on corner 0 but has the other end of u; sharing one vertex
			// would squeeze the whole texture backwards into the last side.
			const uint32_t corner = i < n ? i : 0u;
			const float	   angle = static_cast<float>( corner ) * step;
			// The loop lies in the local XZ plane and width is its radius: a ribbon of width 1 has
			// corners at +1 and -1, so it is 2 across.
			Q_Vector	   p( TableCosCoarse( angle ) * s.width, 0.0f, TableSinCoarse( angle ) * s.width );
			s.crossSection.RotateVector( p );
			p += s.motion.worldPosition;
			Q_EffectVertex &vx = out[i];
			vx.x = p.x;
			vx.y = p.y;
			vx.z = p.z;
			vx.diffuse = diffuse;
			vx.specular = tint;
			vx.u = i < n ? c[1].u - static_cast<float>( i ) * uStep : c[2].u;
			vx.v = vCoord;
		}
	};
	// This segment's row comes first and the predecessor's starts at rows; the indices below count
	// on that order.
	section( vertices, *this, own.value, v );
	section( vertices + rows, *predecessor, predecessor->color.value, vp );
	uint32_t w = 0;
	auto	 tri = [&]( uint32_t x, uint32_t y, uint32_t z ) {
		// Indices are cut to 16 bits, so first plus the vertices of both rows must stay within
		// that range.
		indices[w++] = static_cast<uint16_t>( first + x );
		indices[w++] = static_cast<uint16_t>( first + y );
		indices[w++] = static_cast<uint16_t>( first + z );
	};
	for ( uint32_t i = 0; i + 1 < n; i++ ) {
		tri( i, i + 1, rows + i );
		tri( i + 1, rows + i + 1, rows + i );
	}
	if ( n > 2 ) {
		// The side that closes the tube, with the winding of the others. For 3 sides the triangles
		// are (7, 6, 3) and (6, 2, 3), joining corner 2 to the repeated corner 3 in both rows.
		tri( 2 * rows - 1, 2 * rows - 2, n );
		tri( 2 * rows - 2, n - 1, n );
	}
}
