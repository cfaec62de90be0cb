/*
 * Simulates one particle and produces its vertices, or its model matrix, for drawing. Init sets up
 * the first key and the random offsets; Update then ages the particle, picks the animation, blends
 * size and colour, and runs the motion last. Finish and Impact can turn the same object into
 * another particle through Become, which calls Init again, or start an emitter through
 * SpawnEmitter. WriteGeometry and DrawModel work from the state Update left and share
 * BuildOrientation, which turns the orientation mode into a basis.
 */
#include "effects/engine/Q_ParticleElement.h"

#include <cmath>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "effects/engine/Q_Emitter.h"
#include "render/models/Q_ModelInstance.h"

namespace {

constexpr float TWO_PI = 6.2831855f;

const Q_Vector AXIS_X( 1.0f, 0.0f, 0.0f );
const Q_Vector AXIS_Y( 0.0f, 1.0f, 0.0f );
const Q_Vector AXIS_Z( 0.0f, 0.0f, 1.0f );

const Q_ParticleKey *KeyOf( const Q_KeyframeTrack::KeyNode *node ) {
	return node != nullptr ? static_cast<const Q_ParticleKey *>( node->data ) : nullptr;
}

// The colour of a key: its own, or the effect colour with the key's alpha.
Q_Color KeyColor( const Q_ParticleKey &key, const Q_Effect *effect ) {
	if ( key.effectColor && effect != nullptr ) {
		Q_Color c = effect->GetEffectColor();
		// The low 24 bits come from the effect and the top byte from the key: effect 0xFF102030
		// with key 0x80FFFFFF gives 0x80102030.
		c.value = ( c.value & 0x00FFFFFFu ) | ( key.color.value & 0xFF000000u );
		return c;
	}
	return key.color;
}

void SetRows( Q_Matrix &m, const Q_Vector &x, const Q_Vector &y, const Q_Vector &z ) {
	m.SetIdentity();
	m.SetRows( x, y, z );
}

// A unit vector across a and v, falling back to another axis when they are parallel.
Q_Vector CrossOrAny( const Q_Vector &a, const Q_Vector &v ) {
	Q_Vector c = a.Cross( v );
	if ( c.LengthSquared() < 1e-12f ) {
		c = AXIS_Z.Cross( v );
		if ( c.LengthSquared() < 1e-12f ) {
			c = AXIS_Y.Cross( v );
		}
	}
	return EffectMath::Normalised( c );
}

// Builds a basis whose local y is v, so the face, spanned by local x and z, lies across v. A v
// with negative y is flipped first, so (0, -1, 0) gives the same face as (0, 1, 0). For the latter
// q is (0, 0, 1) and r is (-1, 0, 0); negateX turns r round and leaves the identity basis.
void LaidAcross( Q_Vector v, bool negateX, Q_Matrix &out ) {
	if ( v.Dot( AXIS_Y ) < 0.0f ) {
		v.Negate();
	}
	const Q_Vector q = CrossOrAny( AXIS_X, v );
	Q_Vector	   r = EffectMath::Normalised( q.Cross( v ) );
	if ( negateX ) {
		r.Negate();
	}
	SetRows( out, r, v, q );
}

// Sets the particle along v. A model gets a heading and pitch taken from v: (-1, 0, 0) gives a
// heading of a quarter turn and no pitch. A flat face gets v as its local z, so v lies within the
// face.
void LaidAlong( const Q_Vector &v, bool model, Q_Matrix &out ) {
	if ( model ) {
		const float	 heading = std::atan2( -v.x, v.y );
		const float	 pitch = std::atan2( v.z, v.Length2D() );
		Q_Quaternion q;
		EffectMath::HeadingPitch( heading, pitch, q );
		out.SetIdentity();
		out.SetRotation( q );
		return;
	}
	const Q_Vector a = CrossOrAny( AXIS_X, v );
	Q_Vector	   b = EffectMath::Normalised( v.Cross( a ) );
	if ( v.Dot( AXIS_Y ) < 0.0f ) {
		b.Negate();
	}
	SetRows( out, b, a, v );
}

// Keeps local z on the axis and turns the face about it towards the camera: y becomes the part of
// the camera direction at right angles to the axis. CrossOrAny still supplies an x when the camera
// lies on the axis.
void AxialBillboard( const Q_Vector &axis, const Q_Vector &from, const Q_Vector &camera, Q_Matrix &out ) {
	const Q_Vector d = EffectMath::Normalised( camera - from );
	const Q_Vector x = CrossOrAny( axis, d );
	const Q_Vector y = EffectMath::Normalised( x.Cross( axis ) );
	SetRows( out, x, y, axis );
}

} // namespace

Q_ParticleElement::Q_ParticleElement()
	: particle( nullptr ), lastDirection( 0.0f, 1.0f, 0.0f ), facing( 0.0f, 1.0f, 0.0f ), currentKeyTime( 0.0f ), nextKeyTime( 0.0f ),
	  color( 0xFFFFFFFFu ), source( 0 ), orientationMode( 0 ), model( nullptr ) {}

// Named locals fix the order of the random draws, which C++ leaves open for constructor arguments.
// A uniform size still uses up the draw for y before x replaces it, and z keeps its own offset.
Q_Vector Q_ParticleElement::DrawSizeOffset( const Q_ParticleKey &key ) const {
	const float x = EffectSystem::Spread( key.sizeRange.x );
	const float y = EffectSystem::Spread( key.sizeRange.y );
	const float z = EffectSystem::Spread( key.sizeRange.z );
	Q_Vector	o( x, y, z );
	if ( particle->uniformSize ) {
		o.y = o.x;
	}
	return o;
}

const Q_ParticleKey *Q_ParticleElement::KeyAt( float t ) const {
	return static_cast<const Q_ParticleKey *>( const_cast<Q_KeyframeTrack &>( particle->keys.track ).Find( t ) );
}

/*
================
Q_ParticleElement::Init
================
*/
void Q_ParticleElement::Init( const Q_ParticleDefinition *def, uint32_t time, Q_Effect *fx, Q_Emitter *emitter, bool resetMotion ) {
	particle = def;
	definition = def;
	parent = emitter;
	effect = fx;
	startTime = lastUpdateTime = time;
	finished = 0;
	lastDirection = AXIS_Y;
	if ( def == nullptr ) {
		finished = 1;
		return;
	}
	RollLifetime( *def, time, resetMotion );
	motion.effect = fx;
	const Q_ParticleKey *first = KeyOf( def->keys.track.GetFirstKey() );
	const Q_ParticleKey *second = def->keys.track.GetFirstKey() != nullptr ? KeyOf( def->keys.track.GetFirstKey()->next ) : nullptr;
	const Q_MotionKey	*motionKey = def->motion.keys.track.GetFirstKey() != nullptr ? static_cast<const Q_MotionKey *>( def->motion.keys.track.GetFirstKey()->data ) : nullptr;
	if ( first != nullptr ) {
		animator.SetAnimationRecord( &first->animation );
		animator.Start( time );
		currentSizeOffset = DrawSizeOffset( *first );
		size = first->size;
		color = KeyColor( *first, fx );
		source = first->source;
		model = first->model;
	} else {
		animator.Clear();
		currentSizeOffset = Q_Vector();
	}
	currentKeyTime = 0.0f;
	if ( def->randomSizePerKey ) {
		nextSizeOffset = second != nullptr ? DrawSizeOffset( *second ) : Q_Vector();
		nextKeyTime = second != nullptr ? second->time : 0.0f;
	} else {
		// One offset then serves the whole life, since both ends of a blend get the same amount
		// added.
		nextSizeOffset = currentSizeOffset;
	}
	orientationMode = motionKey != nullptr ? motionKey->orientationMode : 0;
	const Q_MotionDefinition &m = def->motion;
	switch ( orientationMode ) {
		case 0:
			motion.spinAngle = m.initialHeading + EffectSystem::Spread( m.initialHeadingVariance );
			break;
		case 1:
			motion.spinAngle = EffectSystem::Random( TWO_PI );
			break;
		case 4:
		case 5: {
			float heading, pitch;
			if ( orientationMode == 4 ) {
				heading = m.initialHeading + EffectSystem::Spread( m.initialHeadingVariance );
				pitch = m.initialPitch + EffectSystem::Spread( m.initialPitchVariance );
			} else {
				heading = EffectSystem::Random( TWO_PI );
				pitch = EffectSystem::Random( TWO_PI );
			}
			Q_Quaternion q;
			EffectMath::HeadingPitch( heading, pitch, q );
			q.RotateVector( facing );
			break;
		}
		case 7:
			// BuildOrientation draws a glued particle from facing whatever its mode, so the
			// effect's heading goes into the spin instead. Forward (1, 0, 0) gives atan2(-1, 0), a
			// quarter turn back, and so a spin of one and a quarter turns.
			if ( motion.IsGlued() && fx != nullptr ) {
				const Q_Vector forward = fx->GetForward();
				motion.spinAngle = TWO_PI - std::atan2( -forward.x, forward.y );
			}
			break;
		default:
			break;
	}
}

/*
================
Q_ParticleElement::Update
================
*/
void Q_ParticleElement::Update( uint32_t time ) {
	if ( particle == nullptr || finished ) {
		finished = 1;
		return;
	}
	// 1. not after the start
	if ( static_cast<int32_t>( time - startTime ) <= 0 && !( particle->loop && time == startTime ) ) {
		// A looping particle gets through at its exact start time. Any other finishes here, so a
		// particle that is updated straight after Become needs a start before the current time.
		finished = 1;
		return;
	}
	// 2. the lifetime
	if ( time - startTime >= lifetime ) {
		if ( !particle->loop ) {
			Finish( time, startTime + lifetime, -1, true );
			return;
		}
		// With a lifetime of 100, an age of 150 moves the start on by 100 and leaves 50. An age of
		// 250 is beyond two lifetimes, so the particle starts afresh with an age of 1.
		if ( static_cast<uint64_t>( time - startTime ) > 2ull * lifetime ) {
			startTime = time - 1;
		} else {
			startTime += lifetime;
		}
		lastUpdateTime = startTime;
	}
	// 3. a new key's animation
	const float			 life = lifetime > 0 ? static_cast<float>( lifetime ) : 0.0f;
	const float			 t = life > 0.0f ? static_cast<float>( time - startTime ) / life : 1.0f;
	const float			 tLast = life > 0.0f ? static_cast<float>( static_cast<int32_t>( lastUpdateTime - startTime ) ) / life : 1.0f;
	const Q_ParticleKey *atT = KeyAt( t );
	const Q_ParticleKey *atLast = KeyAt( tLast );
	// The animation restarts only when the key has changed and carries a different animation, so
	// neighbouring keys that share one play on without a jump.
	if ( atT != nullptr && atT != atLast && ( atLast == nullptr || !( atT->animation == atLast->animation ) ) ) {
		animator.SetAnimationRecord( &atT->animation );
		// Counting from the key's own time makes the frames independent of the update rate: with a
		// lifetime of 1000, a key at 0.25 starts its animation 250 after startTime, however late
		// this update comes.
		animator.Start( startTime + static_cast<uint32_t>( life * atT->time ) );
	}
	// 4. the animation
	animator.Update( time );
	// 5. keys
	void				*cv = nullptr, *nv = nullptr;
	const float			 f = const_cast<Q_KeyframeTrack &>( particle->keys.track ).Evaluate( t, &cv, &nv );
	const Q_ParticleKey *k = static_cast<const Q_ParticleKey *>( cv );
	const Q_ParticleKey *n = static_cast<const Q_ParticleKey *>( nv );
	const Q_MotionKey	*mk = static_cast<const Q_MotionKey *>( const_cast<Q_KeyframeTrack &>( particle->motion.keys.track ).Find( t ) );
	// 6. size and colour
	if ( k != nullptr ) {
		const bool perKey = particle->randomSizePerKey != 0;
		if ( k->interpolate && n != nullptr ) {
			if ( k->time != currentKeyTime ) {
				// Reaching the key that was next hands its offset over, so the size does not jump:
				// the last blend was heading for this same size plus offset.
				if ( k->time == nextKeyTime ) {
					currentKeyTime = nextKeyTime;
					if ( perKey ) {
						currentSizeOffset = nextSizeOffset;
					}
				} else if ( perKey ) {
					currentSizeOffset = DrawSizeOffset( *k );
				}
				if ( perKey ) {
					nextSizeOffset = DrawSizeOffset( *n );
				}
				nextKeyTime = n->time;
			}
			const Q_Vector a = k->size + currentSizeOffset;
			const Q_Vector b = n->size + nextSizeOffset;
			size.Set( a.x + ( b.x - a.x ) * f, a.y + ( b.y - a.y ) * f, a.z + ( b.z - a.z ) * f );
			const Q_Color from = KeyColor( *k, effect );
			color.Lerp( from, KeyColor( *n, effect ), f );
		} else {
			// A key that is not interpolated holds its size and colour, so its random offset is
			// drawn once on entry and not on each update.
			if ( k->time != currentKeyTime ) {
				if ( perKey ) {
					currentSizeOffset = DrawSizeOffset( *k );
				}
				currentKeyTime = k->time;
			}
			size = k->size + currentSizeOffset;
			color = KeyColor( *k, effect );
		}
		// 7. source, model, orientation
		source = k->source;
		model = k->model;
	}
	if ( mk != nullptr ) {
		orientationMode = mk->orientationMode;
	}
	// 8., 9. the motion with the collision radius
	motion.Update( time, CollisionRadius(), &facing, this );
	lastUpdateTime = time;
}

// Update sets size, source and model before calling this, since the radius is taken from them. A
// flat particle uses half its larger side, so 4 by 6 gives 3. A model uses half the longest edge
// found in the bounds of its meshes, each measured alone.
float Q_ParticleElement::CollisionRadius() const {
	if ( source != Q_ParticleKey::SOURCE_MODEL ) {
		return 0.5f * ( size.x > size.y ? size.x : size.y );
	}
	if ( model == nullptr ) {
		return 0.0f;
	}
	float largest = 0.0f;
	for ( uint32_t i = 0; i < model->GetMeshCount(); i++ ) {
		const Q_MeshInstance *mesh = model->GetMesh( static_cast<int32_t>( i ) );
		if ( mesh == nullptr || mesh->GetMesh() == nullptr ) {
			continue;
		}
		Q_Vector lo, hi;
		mesh->GetMesh()->GetBounds( lo, hi );
		const Q_Vector e = hi - lo;
		largest = std::fmax( largest, std::fmax( e.x, std::fmax( e.y, e.z ) ) );
	}
	return 0.5f * largest;
}

/*
================
Q_ParticleElement::Finish

Actions 2 and 4 when allowed; an index past the definition's records leaves a plain finish.
================
*/
void Q_ParticleElement::Finish( uint32_t time, uint32_t endTime, int32_t surface, bool allowAction ) {
	// The flag is set first because Become may clear it again through Init, which keeps this same
	// object alive as another particle.
	finished = 1;
	if ( !allowAction || particle == nullptr ) {
		return;
	}
	// Picks the earlier of endTime and time - 1, so the successor starts before the current time.
	// With time 100, an endTime of 100 gives 99 and an endTime of 80 stays 80.
	const uint32_t end = static_cast<int32_t>( time - 1 - endTime ) < 0 ? time - 1 : endTime;
	if ( particle->action == ACTION_FINISH_BECOME ) {
		Become( time, end, ActionIndex( *particle, surface ), true );
	} else if ( particle->action == ACTION_FINISH_EMITTER ) {
		SpawnEmitter( time, end, ActionIndex( *particle, surface ), true );
		finished = 1;
	}
}

void Q_ParticleElement::Impact( uint32_t time, uint32_t impactTime, int32_t surface ) {
	if ( particle == nullptr ) {
		return;
	}
	if ( particle->action == ACTION_IMPACT_BECOME ) {
		Become( time, impactTime, ActionIndex( *particle, surface ), false );
	} else if ( particle->action == ACTION_IMPACT_EMITTER ) {
		SpawnEmitter( time, impactTime, ActionIndex( *particle, surface ), false );
	}
}

void Q_ParticleElement::Become( uint32_t time, uint32_t start, int32_t index, bool finishing ) {
	const Q_EffectDefinition   *record = effect != nullptr ? effect->GetDefinitionRecord() : nullptr;
	const Q_ParticleDefinition *next = record != nullptr && index >= 0 ? record->GetParticle( static_cast<uint32_t>( index ) ) : nullptr;
	// a chain of becomings within one call is bounded: a definition that turns into itself with no
	// lifetime would never end
	static uint32_t				depth = 0;
	if ( next == nullptr || depth >= 16 ) {
		return;
	}
	// These belong to the old definition and the old motion, so they must be read before Init
	// replaces particle and may choose a new spin.
	const uint8_t  stop = particle->stop, newSpin = particle->newSpin;
	const float	   spinAngle = motion.spinAngle;
	const Q_Vector spinAxis = motion.spinAxis;
	Init( next, start, effect, parent, false );
	if ( stop ) {
		motion.velocity.SetZero();
	}
	if ( !newSpin ) {
		motion.spinAngle = spinAngle;
		motion.spinAxis = spinAxis;
	}
	// Brings the new particle from its start up to the current time. That Update may finish it too
	// and come back here, so depth counts the nesting; at 16 Become returns early and the flag set
	// by Finish stands.
	if ( finishing ) {
		depth++;
		Update( time );
		depth--;
	}
}

// Starts a moving emitter with the particle's position and motion. The effect's limit and the
// definition are checked before an emitter is taken from the pool, so those failures leave none
// taken.
void Q_ParticleElement::SpawnEmitter( uint32_t time, uint32_t start, int32_t index, bool finishing ) {
	if ( effect == nullptr || effect->GetEmitterCount() >= Q_Effect::MAX_EMITTERS ) {
		return;
	}
	const Q_EffectDefinition		*record = effect->GetDefinitionRecord();
	const Q_MovingEmitterDefinition *def = record != nullptr && index >= 0 ? record->GetMovingEmitter( static_cast<uint32_t>( index ) ) : nullptr;
	if ( def == nullptr ) {
		return;
	}
	Q_MovingEmitter *emitter = Q_EmitterPools::TakeMoving();
	if ( emitter == nullptr ) {
		return;
	}
	emitter->InitMoving( def, start, effect );
	effect->GetEmitters().Append( emitter );
	Q_ElementMotion &m = emitter->motion;
	m.velocity = motion.velocity;
	m.spinAxis = motion.spinAxis;
	m.position = motion.position;
	m.origin = motion.origin;
	m.orientation = motion.orientation;
	m.emissionOrientation = motion.emissionOrientation;
	m.worldPosition = motion.worldPosition;
	m.worldOrientation = motion.worldOrientation;
	if ( finishing ) {
		m.orbitOffset = motion.orbitOffset;
	}
	// The particle is stopped only after its velocity has been copied, so the emitter can still
	// inherit it.
	if ( particle->stop ) {
		motion.velocity.SetZero();
	}
	if ( !def->motion.inheritVelocity ) {
		m.velocity.SetZero();
	}
	if ( particle->newSpin ) {
		motion.spinAngle = 0.0f;
		motion.spinAxis = AXIS_Z;
	}
	emitter->Restart( start );
	emitter->Update( time );
}

/*
================
Q_ParticleElement::GetRenderState
================
*/
void Q_ParticleElement::GetRenderState( uint32_t time, Q_EffectBatch &key ) {
	const float			 t = lifetime > 0 ? static_cast<float>( static_cast<int32_t>( time - startTime ) ) / static_cast<float>( lifetime ) : 1.0f;
	const Q_ParticleKey *k = particle != nullptr ? KeyAt( t ) : nullptr;
	key.model = k != nullptr && k->source == Q_ParticleKey::SOURCE_MODEL ? 1 : 0;
	key.tint = effect != nullptr ? effect->GetTintColor().value : 0xFF000000u;
	key.additive = k != nullptr && k->additive ? 1 : 0;
	if ( key.model ) {
		key.texture = nullptr;
		key.addressMode = 0;
		key.depthWrite = 1;
	} else {
		const Q_UVAnimation *a = animator.GetAnimation();
		key.texture = a != nullptr ? a->texture : nullptr;
		key.addressMode = a != nullptr ? static_cast<int32_t>( a->addressMode ) : 0;
		key.depthWrite = 0;
	}
}

uint32_t Q_ParticleElement::GetVertexCount() const {
	const Q_UVAnimation *a = animator.GetAnimation();
	return a != nullptr && a->shape != Q_UVAnimation::SHAPE_QUAD ? 3u : 4u;
}

uint32_t Q_ParticleElement::GetIndexCount() const {
	return GetVertexCount() == 3 ? 3u : 6u;
}

uint32_t Q_ParticleElement::GetPrimitiveCount() const {
	return GetVertexCount() == 3 ? 1u : 2u;
}

/*
================
Q_ParticleElement::BuildOrientation
================
*/
void Q_ParticleElement::BuildOrientation( Q_Matrix &out ) {
	const bool		isModel = source == Q_ParticleKey::SOURCE_MODEL;
	const Q_Vector &at = motion.worldPosition;
	auto			travel = [&]() {
		   // A particle that has stopped keeps its last direction of travel; Init starts it at +Y.
		   if ( !motion.velocity.IsZero() ) {
			   lastDirection = EffectMath::Normalised( motion.velocity );
		   }
		   return lastDirection;
	};
	const Q_EffectGroup *group = effect != nullptr ? effect->GetGroup() : nullptr;
	const Q_Vector		 camera = group != nullptr ? group->GetCameraPosition() : Q_Vector();
	// Mode 4 has no case of its own below, so a glued particle goes to the default branch and is
	// set by facing.
	const uint32_t		 mode = motion.IsGlued() ? 4u : orientationMode;
	switch ( mode ) {
		case 0:
		case 1:
			if ( group != nullptr ) {
				out.CopyFrom( group->GetBillboard() );
			} else {
				out.SetIdentity();
			}
			break;
		case 2:
			AxialBillboard( travel(), at, camera, out );
			break;
		case 3:
			AxialBillboard( effect != nullptr ? effect->GetForward() : AXIS_Y, at, camera, out );
			break;
		case 6:
			LaidAlong( travel(), isModel, out );
			break;
		case 7:
			LaidAlong( effect != nullptr ? effect->GetForward() : AXIS_Y, isModel, out );
			break;
		case 8: {
			const Q_Vector d = effect != nullptr ? at - effect->GetPosition() : Q_Vector();
			if ( !d.IsZero() ) {
				lastDirection = EffectMath::Normalised( d );
			}
			LaidAcross( lastDirection, isModel, out );
			break;
		}
		default: {
			const Q_Vector v = EffectMath::Normalised( facing.IsZero() ? AXIS_Y : facing );
			if ( isModel ) {
				LaidAlong( v, true, out );
			} else {
				LaidAcross( v, false, out );
			}
			break;
		}
	}
	// WriteGeometry and DrawModel add the world position themselves, so the result must hold
	// rotation only.
	out.ClearTranslation();
	if ( motion.spinAngle != 0.0f ) {
		Q_Matrix spin;
		spin.SetRotationAxisAngle( motion.spinAxis, motion.spinAngle );
		Q_Matrix basis;
		// A copy is needed because out is both an operand and the destination of the product.
		basis.CopyFrom( out );
		out.Multiply( spin, basis );
	}
}

/*
================
Q_ParticleElement::WriteGeometry
================
*/
void Q_ParticleElement::WriteGeometry( Q_EffectVertex *vertices, uint16_t *indices, uint32_t first ) {
	const float	   scale = effect != nullptr ? effect->GetSizeScale() : 1.0f;
	const float	   hx = size.x * scale * 0.5f;
	const float	   hy = size.y * scale * 0.5f;
	Q_Color		   diffuse = color;
	const float	   alpha = effect != nullptr ? effect->GetAlpha() : 1.0f;
	// The effect scales the colour's alpha: 128 at 0.5 gives 64, and 200 at 2.0 gives 400, which
	// is capped at 255 so that it still fits the top byte.
	const uint32_t a = static_cast<uint32_t>( static_cast<float>( diffuse.value >> 24 ) * alpha );
	diffuse.value = ( diffuse.value & 0x00FFFFFFu ) | ( ( a > 255u ? 255u : a ) << 24 );
	const uint32_t		 tint = effect != nullptr ? effect->GetTintColor().value : 0xFF000000u;
	const Q_UVAnimation *animation = animator.GetAnimation();
	const uint32_t		 shape = animation != nullptr ? animation->shape : 0u;
	Q_Matrix			 m;
	BuildOrientation( m );
	if ( shape == Q_UVAnimation::SHAPE_TRIANGLE_PAIRS ) {
		m.SetTranslationXYZ( -0.5f * hx, -0.5f * hy, 0.0f );
	}
	// The corners lie in the local xz plane. SHAPE_TRIANGLE puts its third corner in the middle of
	// the far edge; other shapes with three vertices keep the quad's corner and so cover half a
	// quad.
	const Q_Vector	corners[4] = { Q_Vector( -hx, 0.0f, -hy ), Q_Vector( hx, 0.0f, -hy ),
								   shape == Q_UVAnimation::SHAPE_TRIANGLE ? Q_Vector( 0.0f, 0.0f, hy ) : Q_Vector( -hx, 0.0f, hy ),
								   Q_Vector( hx, 0.0f, hy ) };
	const uint32_t	count = GetVertexCount();
	const Q_UVPair *uv = animator.GetTexCoords();
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_Vector p = corners[i];
		p.TransformPoint( m );
		Q_EffectVertex &v = vertices[i];
		v.x = p.x + motion.worldPosition.x;
		v.y = p.y + motion.worldPosition.y;
		v.z = p.z + motion.worldPosition.z;
		v.diffuse = diffuse.value;
		v.specular = tint;
		v.u = uv[i].u;
		v.v = uv[i].v;
	}
	// The two triangles share the edge between corners 1 and 2 and wind the same way: first = 8
	// gives 8, 9, 10 and 9, 11, 10. The cast keeps 16 bits, so first + 3 must not exceed 65535.
	indices[0] = static_cast<uint16_t>( first );
	indices[1] = static_cast<uint16_t>( first + 1 );
	indices[2] = static_cast<uint16_t>( first + 2 );
	if ( count == 4 ) {
		indices[3] = static_cast<uint16_t>( first + 1 );
		indices[4] = static_cast<uint16_t>( first + 3 );
		indices[5] = static_cast<uint16_t>( first + 2 );
	}
}

/*
================
Q_ParticleElement::DrawModel
================
*/
void Q_ParticleElement::DrawModel( Q_EffectBatch &batch ) {
	const float s = ( effect != nullptr ? effect->GetSizeScale() : 1.0f ) * size.z;
	Q_Matrix	m;
	BuildOrientation( m );
	for ( int row = 0; row < 3; row++ ) {
		for ( int c = 0; c < 3; c++ ) {
			m.m[row * 4 + c] *= s;
		}
	}
	m.SetTranslation( motion.worldPosition );
	batch.modelMatrix.CopyFrom( m );
	batch.modelColor = color;
	batch.modelInstance = model;
	// Scaling changes the length of the normals, so the batch asks for them to be normalised
	// unless the scale is near 1: 1.05 leaves the flag at 0 and 1.2 sets it.
	batch.normalizeNormals = std::fabs( s - 1.0f ) >= 0.1f ? 1 : 0;
}
