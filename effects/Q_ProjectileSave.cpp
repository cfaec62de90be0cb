#include "base/Q_ByteReader.h"

#include "base/Q_ByteVector.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "effects/Q_ProjectileSystem.h"

/*
===============================================================================

	Saved projectiles: the block of the live projectiles that a saved game
	keeps. Each simulation record is followed by its presentation record in
	the same layout (whose own presentation flag is 0). Records are written
	as version 2 and versions 1 and 2 are read; version 1 has no second hit
	list. What a record does not hold is set up again as at launch: the
	collision block from the definition, the motion, visual and transform
	states and the swirl direction. The continuation payload
	(SaveContinuation) then gives back the rolled states, the swirl
	direction, homing range, launch flag and fade of the projectiles in
	flight, so that a loaded game goes on as the saved one.

===============================================================================
*/

namespace {

constexpr int32_t  BLOCK_VERSION = 1;
constexpr int32_t  RECORD_VERSION = 2;
constexpr int32_t  STATE_VERSION = 1;
constexpr int32_t  CONTINUATION_VERSION = 1;
// id, swirl direction, motion (33), motion kind and speed, homing range, launch flag, fade, transform head (21)
// and four value sets (4 * 92), visual (28)
constexpr uint32_t CONTINUATION_BYTES = 4 + 4 + 33 + 8 + 4 + 1 + 4 + 21 + 4 * 92 + 28;
// definition index, then the fields of a version-1 record without a presentation record
constexpr uint32_t MIN_SAVED_PROJECTILE = 4 + 389 + 4 + 28 + 16 + 1;

void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	out.WriteFloat( q.w );
	out.WriteFloat( q.x );
	out.WriteFloat( q.y );
	out.WriteFloat( q.z );
}

bool ReadQuaternion( Q_ByteReader &in, Q_Quaternion &q ) {
	return in.ReadFloat( q.w ) && in.ReadFloat( q.x ) && in.ReadFloat( q.y ) && in.ReadFloat( q.z );
}

void WriteList( Q_ByteWriter &out, const ProjectileHandleList &list ) {
	out.WriteU32( list.count );
	out.WriteU32Array( list.handles, list.count );
}

// A count beyond what the list holds or the bytes left fails.
bool ReadList( Q_ByteReader &in, ProjectileHandleList &list ) {
	uint32_t count;
	if ( !in.ReadCountMax( count, ProjectileHandleList::CAPACITY, 4 ) || !in.ReadU32Array( list.handles, count ) ) {
		return false;
	}
	list.count = count;
	return true;
}

void WriteValues( Q_ByteWriter &out, const Q_ProjectileTransformValues &v ) {
	WriteVector( out, v.axisA );
	out.WriteFloat( v.speedA );
	WriteQuaternion( out, v.rotation );
	WriteVector( out, v.axisB );
	out.WriteFloat( v.speedB );
	WriteVector( out, v.offset );
	out.WriteFloat( v.swirlRadius );
	out.WriteS32( v.swirlSpeed );
	out.WriteS32( v.wobbleAngle );
	out.WriteFloat( v.wobbleAmplitude );
	out.WriteFloat( v.wobbleWavelength );
}

bool ReadValues( Q_ByteReader &in, Q_ProjectileTransformValues &v ) {
	return ReadVector( in, v.axisA ) && in.ReadFloat( v.speedA ) && ReadQuaternion( in, v.rotation ) && ReadVector( in, v.axisB ) &&
		   in.ReadFloat( v.speedB ) && ReadVector( in, v.offset ) && in.ReadFloat( v.swirlRadius ) && in.ReadS32( v.swirlSpeed ) &&
		   in.ReadS32( v.wobbleAngle ) && in.ReadFloat( v.wobbleAmplitude ) && in.ReadFloat( v.wobbleWavelength );
}

// A current key of a track of `size` keys (-1 none) and the key after it (-1 none).
bool KeysFit( int32_t current, int32_t next, size_t size ) {
	const int64_t n = static_cast<int64_t>( size );
	return current >= -1 && current < n && ( next == -1 || ( current >= 0 && next == current + 1 && next < n ) );
}

} // namespace

/*
================
Q_ProjectileSystem::SaveRecord
================
*/
bool Q_ProjectileSystem::SaveRecord( Q_ByteWriter &out, const Q_Projectile &p ) {
	out.WriteS32( RECORD_VERSION );
	out.WriteS32( p.id );
	out.WriteS32( p.state );
	out.WriteU32( p.startTime );
	out.WriteU32( p.elapsed );
	out.WriteU32( p.previousElapsed );
	out.WriteFloat( p.distanceTravelled );
	for ( const Q_Vector *v : { &p.velocity, &p.target, &p.origin, &p.position, &p.previousPosition, &p.nextPosition, &p.offset } ) {
		WriteVector( out, *v );
	}
	out.WriteFloatArray( p.orientation.m, 16 );
	out.WriteFloatArray( p.previousOrientation.m, 16 );
	WriteQuaternion( out, p.spin );
	WriteQuaternion( out, p.previousSpin );
	WriteQuaternion( out, Q_Quaternion() ); // spare rotation
	out.WriteU8( p.visible );
	out.WriteFloat( p.groundHeight );
	out.WriteFloat( p.previousGroundHeight );
	out.WriteU8( p.hit );
	out.WriteU8( p.simulating );
	out.WriteS32( p.impactMaterial );
	WriteVector( out, p.impactNormal );
	out.WriteU32( p.impactCount );
	out.WriteU32( p.bounceCount );
	out.WriteU32( p.firstImpactTime );
	out.WriteU32( p.deathTime );
	out.WriteS32( p.markId );
	out.WriteS32( p.stopParameter );
	out.WriteU8( p.groundHit );
	out.WriteU32( p.targetHandle );
	out.WriteFloat( p.homingTurnRate );
	out.WriteU8( p.tinted );
	out.WriteU32( p.tint.value );
	out.WriteU32( p.chainCount );
	WriteList( out, p.pierced );
	out.WriteS32( STATE_VERSION );
	out.WriteU32( p.impact.impactsAllowed );
	out.WriteFloat( p.impact.fadeDelay );
	out.WriteFloat( p.impact.fadeLength );
	out.WriteS32( p.impact.surfaceKind );
	out.WriteFloat( p.impact.randomA );
	out.WriteFloat( p.impact.randomB );
	out.WriteS32( STATE_VERSION );
	out.WriteFloatArray( p.randoms, 3 );
	out.WriteU8( p.presentation != nullptr ? 1 : 0 );
	if ( p.presentation != nullptr ) {
		out.WriteS32( p.definitionIndex );
		SaveRecord( out, *p.presentation );
	}
	WriteList( out, p.furtherTargets );
	return out.IsOk();
}

/*
================
Q_ProjectileSystem::Save
================
*/
bool Q_ProjectileSystem::Save( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( BLOCK_VERSION );
	out.WriteU32( liveCount );
	for ( const Q_Projectile *p = liveHead; p != nullptr; p = p->liveNext ) {
		out.WriteS32( p->definitionIndex );
		if ( !SaveRecord( out, *p ) ) {
			return false;
		}
	}
	out.WriteS32( nextId );
	out.WriteFloat( gravity );
	return out.Flush();
}

/*
================
Q_ProjectileSystem::LoadRecord

A simulation record (nested false) draws its swirl direction and sets its motion, visual and transform
states up again as at launch, then reads its presentation record into a second record of the pool. The
presentation record (nested true) names its record's definition and holds no presentation record of its own.
================
*/
bool Q_ProjectileSystem::LoadRecord( Q_ByteReader &in, Q_Projectile &p, bool nested ) {
	int32_t version;
	if ( !in.ReadS32( version ) || version <= 0 || version > RECORD_VERSION ) {
		return false;
	}
	p.gameSlot = nullptr;
	Q_Quaternion spare;
	uint32_t	 tint;
	bool		 ok = in.ReadS32( p.id ) && in.ReadS32( p.state ) && in.ReadU32( p.startTime ) && in.ReadU32( p.elapsed ) &&
			  in.ReadU32( p.previousElapsed ) && in.ReadFloat( p.distanceTravelled );
	for ( Q_Vector *v : { &p.velocity, &p.target, &p.origin, &p.position, &p.previousPosition, &p.nextPosition, &p.offset } ) {
		ok = ok && ReadVector( in, *v );
	}
	ok = ok && in.ReadFloatArray( p.orientation.m, 16 ) && in.ReadFloatArray( p.previousOrientation.m, 16 ) && ReadQuaternion( in, p.spin ) &&
		 ReadQuaternion( in, p.previousSpin ) && ReadQuaternion( in, spare ) && in.ReadU8( p.visible ) && in.ReadFloat( p.groundHeight ) &&
		 in.ReadFloat( p.previousGroundHeight ) && in.ReadU8( p.hit ) && in.ReadU8( p.simulating ) && in.ReadS32( p.impactMaterial ) &&
		 ReadVector( in, p.impactNormal ) && in.ReadU32( p.impactCount ) && in.ReadU32( p.bounceCount ) && in.ReadU32( p.firstImpactTime ) &&
		 in.ReadU32( p.deathTime ) && in.ReadS32( p.markId ) && in.ReadS32( p.stopParameter ) && in.ReadU8( p.groundHit ) &&
		 in.ReadU32( p.targetHandle ) && in.ReadFloat( p.homingTurnRate ) && in.ReadU8( p.tinted ) && in.ReadU32( tint ) &&
		 in.ReadU32( p.chainCount ) && ReadList( in, p.pierced );
	if ( !ok ) {
		return false;
	}
	p.tint.value = tint;
	if ( !nested ) {
		// as at launch: the swirl direction first, then the states the record does not hold
		p.swirlDirection = random != nullptr ? static_cast<int32_t>( random->GetInt( 2 ) ) : 0;
		// the visual is set up as at launch, at elapsed 0; the next step moves it to the key in force
		const uint32_t elapsed = p.elapsed;
		p.elapsed = 0;
		InitMotion( p );
		InitVisual( p );
		InitTransform( p );
		p.elapsed = elapsed;
		InitCollision( p );
	}
	int32_t impactVersion, randomVersion;
	if ( !in.ReadS32( impactVersion ) || impactVersion != STATE_VERSION || !in.ReadU32( p.impact.impactsAllowed ) ||
		 !in.ReadFloat( p.impact.fadeDelay ) || !in.ReadFloat( p.impact.fadeLength ) || !in.ReadS32( p.impact.surfaceKind ) ||
		 !in.ReadFloat( p.impact.randomA ) || !in.ReadFloat( p.impact.randomB ) || !in.ReadS32( randomVersion ) ||
		 randomVersion != STATE_VERSION || !in.ReadFloatArray( p.randoms, 3 ) ) {
		return false;
	}
	uint8_t hasPresentation;
	if ( !in.ReadU8( hasPresentation ) || hasPresentation > 1 || ( nested && hasPresentation != 0 ) ) {
		return false;
	}
	if ( hasPresentation != 0 ) {
		int32_t index;
		if ( !in.ReadS32( index ) || index != p.definitionIndex ) {
			return false;
		}
		Q_Projectile *view = recordPool.Take();
		if ( view == nullptr ) {
			return false;
		}
		view->Reset();
		view->definition = p.definition; // no reference of its own
		view->definitionIndex = index;
		view->simulation = &p;
		p.presentation = view;
		if ( !LoadRecord( in, *view, true ) ) {
			return false;
		}
	}
	return version < 2 || ReadList( in, p.furtherTargets );
}

/*
================
Q_ProjectileSystem::DiscardLoaded

A record that failed to load goes back with its presentation record, its model, effects and definition
reference; the game's release callback is not called, as the game never saw it.
================
*/
void Q_ProjectileSystem::DiscardLoaded( Q_Projectile *p ) {
	Q_ProjectileVisualState &v = p->visual;
	if ( v.model != nullptr ) {
		v.model->Release();
		modelPool.GiveBack( v.model );
	}
	Retire( v.effect );
	for ( HQEFFECT h : v.attached ) {
		Retire( h );
	}
	v = Q_ProjectileVisualState();
	ReleaseDefinition( p->definition );
	if ( Q_Projectile *view = p->presentation ) {
		view->visual = Q_ProjectileVisualState();
		view->id = -1;
		view->definition = nullptr;
		view->simulation = nullptr;
		recordPool.GiveBack( view );
	}
	p->id = -1;
	p->definition = nullptr;
	p->presentation = nullptr;
	recordPool.GiveBack( p );
}

/*
================
Q_ProjectileSystem::Load
================
*/
bool Q_ProjectileSystem::Load( Q_File &file ) {
	Reset();
	Q_ByteReader in( file );
	int32_t		 version;
	uint32_t	 count;
	if ( !in.ReadS32( version ) || version != BLOCK_VERSION || !in.ReadCount( count, MIN_SAVED_PROJECTILE ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t index;
		if ( !in.ReadS32( index ) ) {
			return false;
		}
		Q_Projectile *p = TakeRecordForLoad( index );
		if ( p == nullptr ) {
			return false;
		}
		p->presentation = nullptr;
		p->simulation = nullptr;
		if ( !LoadRecord( in, *p, false ) ) {
			DiscardLoaded( p );
			return false;
		}
		SyncPresentation( *p );
		p->liveNext = nullptr;
		if ( liveTail != nullptr ) {
			liveTail->liveNext = p;
		} else {
			liveHead = p;
		}
		liveTail = p;
		liveCount++;
	}
	int32_t next;
	float	g;
	if ( !in.ReadS32( next ) || !in.ReadFloat( g ) ) {
		return false;
	}
	nextId = next;
	gravity = g;
	return true;
}

/*
================
Q_ProjectileSystem::SaveContinuation
================
*/
bool Q_ProjectileSystem::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( CONTINUATION_VERSION );
	out.WriteU32( liveCount );
	for ( const Q_Projectile *q = liveHead; q != nullptr; q = q->liveNext ) {
		const Q_Projectile &p = *q;
		out.WriteS32( p.id );
		out.WriteS32( p.swirlDirection );
		const Q_ProjectileMotionState &m = p.motion;
		out.WriteS32( m.currentKey );
		out.WriteS32( m.nextKey );
		out.WriteFloat( m.speed );
		out.WriteS32( m.type );
		out.WriteU8( m.useLaunchAngle );
		out.WriteFloat( m.launchAngle );
		out.WriteFloat( m.variation );
		out.WriteFloat( m.turnRate );
		out.WriteFloat( m.nextSpeed );
		out.WriteS32( p.motionKind );
		out.WriteFloat( p.horizontalSpeed );
		out.WriteFloat( p.homingRange );
		out.WriteU8( p.alternative );
		out.WriteFloat( p.alpha );
		const Q_ProjectileTransformState &t = p.transform;
		out.WriteS32( t.currentKey );
		out.WriteS32( t.nextKey );
		out.WriteU8( t.orientAlongPath );
		out.WriteFloat( t.segmentStart );
		out.WriteFloat( t.accumulatedA );
		out.WriteFloat( t.accumulatedB );
		WriteValues( out, t.now );
		for ( const Q_ProjectileTransformValues &v : t.rolled ) {
			WriteValues( out, v );
		}
		const Q_ProjectileVisualState &v = p.visual;
		out.WriteS32( v.currentKey );
		out.WriteS32( v.nextKey );
		out.WriteS32( v.kind );
		out.WriteFloat( v.scale );
		out.WriteFloatArray( v.scales, 3 );
	}
	return out.Flush();
}

/*
================
Q_ProjectileSystem::LoadContinuation

Each projectile's states as saved. A visual key other than the one Load set up at launch time is set up
now (its model and effects), and a model is animated to the projectile's time as the last step left it; the
presentation record is a copy of the simulation record again.
================
*/
bool Q_ProjectileSystem::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	uint32_t	 count;
	if ( !in.ReadS32( version ) || version != CONTINUATION_VERSION || !in.ReadCount( count, CONTINUATION_BYTES ) || count != liveCount ) {
		return false;
	}
	for ( Q_Projectile *q = liveHead; q != nullptr; q = q->liveNext ) {
		Q_Projectile &p = *q;
		int32_t		  id, swirl, motionKind;
		if ( !in.ReadS32( id ) || id != p.id || !in.ReadS32( swirl ) || p.definition == nullptr ) {
			return false;
		}
		Q_ProjectileMotionState	   m;
		Q_ProjectileTransformState t;
		int32_t					   visualKey, visualNext, kind;
		float					   scale, scales[3];
		float					   horizontalSpeed, homingRange, alpha;
		uint8_t					   alternative;
		bool					   ok = in.ReadS32( m.currentKey ) && in.ReadS32( m.nextKey ) && in.ReadFloat( m.speed ) && in.ReadS32( m.type ) &&
				  in.ReadU8( m.useLaunchAngle ) && in.ReadFloat( m.launchAngle ) && in.ReadFloat( m.variation ) && in.ReadFloat( m.turnRate ) &&
				  in.ReadFloat( m.nextSpeed ) && in.ReadS32( motionKind ) && in.ReadFloat( horizontalSpeed ) && in.ReadFloat( homingRange ) &&
				  in.ReadU8( alternative ) && in.ReadFloat( alpha ) && in.ReadS32( t.currentKey ) && in.ReadS32( t.nextKey ) &&
				  in.ReadU8( t.orientAlongPath ) && in.ReadFloat( t.segmentStart ) && in.ReadFloat( t.accumulatedA ) &&
				  in.ReadFloat( t.accumulatedB ) && ReadValues( in, t.now );
		for ( Q_ProjectileTransformValues &v : t.rolled ) {
			ok = ok && ReadValues( in, v );
		}
		ok = ok && in.ReadS32( visualKey ) && in.ReadS32( visualNext ) && in.ReadS32( kind ) && in.ReadFloat( scale ) &&
			 in.ReadFloatArray( scales, 3 );
		const Q_ProjectileDefinition &d = *p.definition;
		if ( !ok || swirl < 0 || swirl > 1 || !KeysFit( m.currentKey, m.nextKey, d.motionKeys.size() ) || m.type < 0 ||
			 m.type > 4 || motionKind < 0 || motionKind > 4 || alternative > 1 || !KeysFit( t.currentKey, t.nextKey, d.transformKeys.size() ) ||
			 !KeysFit( visualKey, visualNext, d.visualKeys.size() ) || kind < -1 || kind > 1 ) {
			return false;
		}
		p.swirlDirection = swirl;
		p.motion = m;
		p.motionKind = motionKind;
		p.horizontalSpeed = horizontalSpeed;
		p.homingRange = homingRange;
		p.alternative = alternative;
		p.alpha = alpha;
		p.transform = t;
		if ( visualKey >= 0 && visualKey != p.visual.currentKey ) {
			const int32_t previous = p.visual.currentKey;
			SetUpVisual( p, visualKey );
			SetUpAttached( p, visualKey, previous );
		}
		Q_ProjectileVisualState &v = p.visual;
		v.currentKey = visualKey;
		v.nextKey = visualNext;
		v.kind = kind;
		v.scale = scale;
		for ( int32_t i = 0; i < 3; i++ ) {
			v.scales[i] = scales[i];
		}
		AnimateModel( p );
		if ( p.alpha != 1.0f ) {
			FadeVisual( p, p.alpha );
		}
		SyncPresentation( p );
	}
	return true;
}
