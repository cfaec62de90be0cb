#include <cstring>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"

/*
===============================================================================

	Model instance saved record

	Flags, the animation's identity, clocks, speed and position, whether it
	plays or is paused, the three script masks, the world transform and the
	scale, little-endian. Everything else comes again from the model when
	the owner initialises the instance before loading. Load replays the
	animation state through the instance's own operations, in the same
	order on every machine.

===============================================================================
*/

namespace {

// A saved mask, read whole before anything is made of it.
struct savedMask_t {
	uint32_t			  size = 0;
	std::vector<uint32_t> words;

	bool GetBit( uint32_t i ) const { return i < size && ( ( words[i >> 5] >> ( i & 31 ) ) & 1u ) != 0; }
};

// The bits past the mask's size are written clear (a set-all mask holds them set), as a loaded mask has them.
bool WriteMask( Q_ByteWriter &out, const Q_BitArray &mask ) {
	std::vector<uint8_t> bytes( 8 + 4 * static_cast<size_t>( mask.GetWordCount() ) );
	uint32_t			 written = 0;
	if ( !mask.WriteToMemory( bytes.data(), static_cast<uint32_t>( bytes.size() ), &written ) ) {
		return false;
	}
	const uint32_t words = mask.GetWordCount(), tail = mask.GetSize() & 31u;
	if ( tail != 0 && written == bytes.size() ) {
		const size_t at = 8 + 4 * static_cast<size_t>( words - 1 );
		uint32_t	 last = 0;
		std::memcpy( &last, bytes.data() + at, 4 );
		last &= ( 1u << tail ) - 1u;
		std::memcpy( bytes.data() + at, &last, 4 );
	}
	return out.WriteBytes( bytes.data(), written );
}

// The words are counted against the bytes left before any allocation; a set count above the size fails.
bool ReadMask( Q_ByteReader &in, savedMask_t &mask ) {
	uint32_t setCount = 0;
	if ( !in.ReadU32( setCount ) || !in.ReadU32( mask.size ) ) {
		return false;
	}
	const uint32_t n = Q_BitArray::WordCount( mask.size );
	if ( setCount > mask.size || !in.CanRead( 4ull * n ) ) {
		in.Fail();
		return false;
	}
	mask.words.resize( n );
	return in.ReadU32Array( mask.words.data(), n );
}

// The mask made again for `count` items, the saved bits below both sizes copied.
void RestoreMask( Q_BitArray &mask, uint32_t count, const savedMask_t &saved ) {
	mask.Create( count );
	for ( uint32_t i = 0; i < count && i < saved.size; i++ ) {
		if ( saved.GetBit( i ) ) {
			mask.SetBit( i, true );
		}
	}
}

} // namespace

/*
================
Q_ModelInstance::Save

False at the first failed write (the file then holds part of the record).
================
*/
bool Q_ModelInstance::Save( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( RECORD_VERSION );
	const uint8_t flags[7] = { crossFade, variantSwitching, useSecondRandom, eventsEnabled, skinning, drawMeshes, variantLocked };
	out.WriteBytes( flags, 7 );
	out.WriteFloat( positionBeforeAnimate );
	out.WriteU32( animateTime );
	out.WriteU32( updateTime );
	out.WriteS32( animationIndex );
	out.WriteS32( variantIndex );
	out.WriteFloat( speed );
	out.WriteFloat( GetAnimationTime() );
	out.WriteBool( IsAnimationPlaying() );
	out.WriteBool( IsAnimationPaused() );
	WriteMask( out, childScriptMask );
	WriteMask( out, effectScriptMask );
	WriteMask( out, clothScriptMask );
	Q_Quaternion rotation;
	Q_Vector	 translation;
	worldMatrix.GetQuaternion( rotation );
	worldMatrix.GetTranslation( translation );
	const float tail[12] = { rotation.w, rotation.x, rotation.y, rotation.z, translation.x, translation.y,
							 translation.z, 1.0f, scale.x, scale.y, scale.z, scale.w };
	out.WriteFloatArray( tail, 12 );
	return out.Flush();
}

/*
================
Q_ModelInstance::Load

Versions 1 (no update time: the instance keeps its own) and 2; any other fails before anything changes. A
saved animation the model lacks starts none. The replay restarts the step's clocks at the step's time
and the frame's at the frame's, so the first step after a load advances a whole step, and gives every
clock the saved speed.
================
*/
bool Q_ModelInstance::Load( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version = 0;
	if ( !in.ReadS32( version ) || ( version != 1 && version != 2 ) ) {
		return false;
	}
	uint8_t flags[7];
	if ( !in.ReadBytes( flags, 7 ) ) {
		return false;
	}
	crossFade = flags[0];
	variantSwitching = flags[1];
	useSecondRandom = flags[2];
	eventsEnabled = flags[3];
	skinning = flags[4];
	drawMeshes = flags[5];
	variantLocked = flags[6];
	int32_t savedAnimation = -1;
	int32_t savedVariant = -1;
	if ( !in.ReadFloat( positionBeforeAnimate ) || !in.ReadU32( animateTime ) || ( version == 2 && !in.ReadU32( updateTime ) ) ||
		 !in.ReadS32( savedAnimation ) || !in.ReadS32( savedVariant ) || !in.ReadFloat( speed ) ) {
		return false;
	}
	KeepAppliedSpeedIfCurrent();
	const float before = positionBeforeAnimate; // the replay below animates again; the record keeps the saved one
	float		position = 0.0f;
	uint8_t		playing = 0;
	uint8_t		paused = 0;
	if ( !in.ReadFloat( position ) || !in.ReadU8( playing ) || !in.ReadU8( paused ) ) {
		return false;
	}
	savedMask_t masks[3];
	for ( savedMask_t &mask : masks ) {
		if ( !ReadMask( in, mask ) ) {
			return false;
		}
	}
	RestoreMask( childScriptMask, childCount, masks[0] );
	RestoreMask( effectScriptMask, effectCount, masks[1] );
	RestoreMask( clothScriptMask, clothCount, masks[2] );
	float tail[12];
	if ( !in.ReadFloatArray( tail, 12 ) ) {
		return false;
	}
	worldMatrix.SetRotationTranslation( Q_Quaternion( tail[0], tail[1], tail[2], tail[3] ), Q_Vector( tail[4], tail[5], tail[6] ) );
	scale = Q_Vector( tail[8], tail[9], tail[10], tail[11] );
	const bool known = model != nullptr && savedVariant >= 0 &&
					   model->GetAnimationVariant( savedAnimation, static_cast<uint32_t>( savedVariant ) ) != nullptr;
	for ( uint32_t c = 0; c < childCount; c++ ) {
		UpdateChildShadow( c );
	}

	SetScale( scale, true );
	SetAnimationSpeed( speed, true );
	if ( known ) {
		SetAnimation( savedAnimation, savedVariant, animateTime, false, variantLocked, true, true );
	}
	SetAnimationProgress( position, true, false );
	const uint8_t fading = crossFade;
	SetCrossFade( 0 );
	Animate( animateTime, false, false, -1 );
	SetCrossFade( fading );
	if ( playing ) {
		RestartClocks( animateTime, updateTime, true );
		if ( paused ) {
			PauseAnimation( true );
		}
	} else {
		StopAnimation( true );
	}
	SetAnimationProgress( position, true, false );
	positionBeforeAnimate = before;
	return true;
}

namespace {

constexpr uint32_t MAX_STEP_EVENT_BITS = 4096;

void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	const float f[4] = { v.x, v.y, v.z, v.w };
	out.WriteFloatArray( f, 4 );
}

void ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	float f[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	in.ReadFloatArray( f, 4 );
	v = Q_Vector( f[0], f[1], f[2], f[3] );
}

void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	const float f[4] = { q.w, q.x, q.y, q.z };
	out.WriteFloatArray( f, 4 );
}

void ReadQuaternion( Q_ByteReader &in, Q_Quaternion &q ) {
	float f[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
	in.ReadFloatArray( f, 4 );
	q = Q_Quaternion( f[0], f[1], f[2], f[3] );
}

// Every field but the key-time table, which belongs to the animation the clock plays.
void WriteClock( Q_ByteWriter &out, const Q_AnimationClock &c ) {
	out.WriteU32( c.keyCount );
	out.WriteFloat( c.duration );
	out.WriteFloat( c.inverseDuration );
	out.WriteFloat( c.position );
	out.WriteFloat( c.speed );
	const uint8_t flags[4] = { c.playing, c.paused, c.looping, c.stopAt };
	out.WriteBytes( flags, 4 );
	out.WriteFloat( c.stopPosition );
	out.WriteU32( c.keyA );
	out.WriteU32( c.keyB );
	out.WriteFloat( c.keyFactor );
	out.WriteS32( c.passCount );
	out.WriteFloat( c.positionStep );
	out.WriteFloat( c.timeStep );
	out.WriteU32( c.lastTime );
	out.WriteU8( c.passedEnd );
}

// The saved key count stands only while the table the clock plays has as many keys; the keys stay inside it.
void ReadClock( Q_ByteReader &in, Q_AnimationClock &c ) {
	Q_AnimationClock r = c;
	uint8_t			 flags[4] = {};
	in.ReadU32( r.keyCount );
	in.ReadFloat( r.duration );
	in.ReadFloat( r.inverseDuration );
	in.ReadFloat( r.position );
	in.ReadFloat( r.speed );
	in.ReadBytes( flags, 4 );
	in.ReadFloat( r.stopPosition );
	in.ReadU32( r.keyA );
	in.ReadU32( r.keyB );
	in.ReadFloat( r.keyFactor );
	in.ReadS32( r.passCount );
	in.ReadFloat( r.positionStep );
	in.ReadFloat( r.timeStep );
	in.ReadU32( r.lastTime );
	in.ReadU8( r.passedEnd );
	if ( !in.IsOk() ) {
		return;
	}
	r.playing = flags[0];
	r.paused = flags[1];
	r.looping = flags[2];
	r.stopAt = flags[3];
	if ( r.keyCount != c.keyCount ) {
		r.keyCount = c.keyCount;
		r.keyA = c.keyA;
		r.keyB = c.keyB;
		r.keyFactor = c.keyFactor;
	}
	if ( r.keyCount == 0 || r.keyA >= r.keyCount || r.keyB >= r.keyCount ) {
		r.keyA = c.keyA;
		r.keyB = c.keyB;
	}
	c = r;
}

void WriteBits( Q_ByteWriter &out, const std::vector<uint8_t> &bits ) {
	out.WriteU32( static_cast<uint32_t>( bits.size() ) );
	if ( !bits.empty() ) {
		out.WriteBytes( bits.data(), static_cast<uint32_t>( bits.size() ) );
	}
}

bool ReadBits( Q_ByteReader &in, std::vector<uint8_t> &bits ) {
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, MAX_STEP_EVENT_BITS, 1 ) ) {
		return false;
	}
	bits.assign( count, 0 );
	return count == 0 || in.ReadBytes( bits.data(), count );
}

} // namespace

/*
================
Q_SkeletonAnimator::WritePrimaryState
================
*/
void Q_SkeletonAnimator::WritePrimaryState( Q_ByteWriter &out ) const {
	WriteClock( out, primary.clock );
	out.WriteS32( primary.animation );
	WriteVector( out, primary.rootPosition );
	WriteVector( out, primary.rootMotionTranslation );
	WriteQuaternion( out, primary.rootRotation );
	WriteQuaternion( out, primary.rootMotionRotation );
	out.WriteFloatArray( primary.passMatrix.m, 16 );
	out.WriteFloat( primary.previousPosition );
	out.WriteU8( primary.wasPlaying );
	out.WriteU8( primary.wasPaused );
	out.WriteFloat( primary.weight );
	out.WriteFloat( primary.fadeLeft );
	out.WriteU32( primary.fadeTime );
	out.WriteS32( primary.fadeSource );
}

/*
================
Q_SkeletonAnimator::ReadPrimaryState

The animation number stays the channel's: the key-time table is the one it plays.
================
*/
void Q_SkeletonAnimator::ReadPrimaryState( Q_ByteReader &in ) {
	Channel c = primary;
	ReadClock( in, c.clock );
	int32_t animation = -1;
	in.ReadS32( animation );
	ReadVector( in, c.rootPosition );
	ReadVector( in, c.rootMotionTranslation );
	ReadQuaternion( in, c.rootRotation );
	ReadQuaternion( in, c.rootMotionRotation );
	in.ReadFloatArray( c.passMatrix.m, 16 );
	in.ReadFloat( c.previousPosition );
	in.ReadU8( c.wasPlaying );
	in.ReadU8( c.wasPaused );
	in.ReadFloat( c.weight );
	in.ReadFloat( c.fadeLeft );
	in.ReadU32( c.fadeTime );
	in.ReadS32( c.fadeSource );
	if ( in.IsOk() ) {
		primary = c;
	}
}

/*
================
Q_ModelInstance::WriteStepState
================
*/
void Q_ModelInstance::WriteStepState( Q_ByteWriter &out ) const {
	out.WriteU8( skeleton != nullptr ? 1 : 0 );
	out.WriteS32( animationIndex );
	out.WriteS32( variantIndex );
	out.WriteS32( nextVariantIndex );
	const uint8_t flags[7] = { variantLocked, looping, eventsEnabled, variantSwitching, useSecondRandom, eventsDue, speedsApplied };
	out.WriteBytes( flags, 7 );
	out.WriteFloat( speed );
	out.WriteFloat( appliedSpeed );
	out.WriteFloat( positionBeforeAnimate );
	out.WriteU32( animateTime );
	out.WriteFloat( positionBeforeUpdate );
	out.WriteU32( updateTime );
	for ( const eventBits_t *bits : { &firedEvents, &firedNextEvents, &pendingEvents, &pendingNextEvents } ) {
		WriteBits( out, *bits );
	}
	if ( skeleton != nullptr ) {
		skeleton->WritePrimaryState( out );
	} else {
		WriteClock( out, instanceClock );
	}
	WriteVector( out, rootPosition );
	WriteQuaternion( out, rootRotation );
	WriteVector( out, scale );
}

/*
================
Q_ModelInstance::ReadStepState

A saved animation or variant other than the one set up is set up first (a saved one the model lacks fails);
then the fields are the saved ones. A state saved with a skeleton for an instance without one, or the other
way round, fails.
================
*/
bool Q_ModelInstance::ReadStepState( Q_ByteReader &in ) {
	uint8_t	 hadSkeleton = 0;
	int32_t	 animation = -1, variantNumber = -1, nextVariant = -1;
	uint8_t	 flags[7] = {};
	float	 savedSpeed = 1.0f, savedApplied = 1.0f, before = 0.0f, beforeUpdate = 0.0f;
	uint32_t time = 0, update = 0;
	in.ReadU8( hadSkeleton );
	in.ReadS32( animation );
	in.ReadS32( variantNumber );
	in.ReadS32( nextVariant );
	in.ReadBytes( flags, 7 );
	in.ReadFloat( savedSpeed );
	in.ReadFloat( savedApplied );
	in.ReadFloat( before );
	in.ReadU32( time );
	in.ReadFloat( beforeUpdate );
	in.ReadU32( update );
	eventBits_t bits[4];
	for ( eventBits_t &b : bits ) {
		if ( !ReadBits( in, b ) ) {
			return false;
		}
	}
	const bool apply = initialised != 0 && in.IsOk() && ( hadSkeleton != 0 ) == ( skeleton != nullptr );
	if ( initialised != 0 && in.IsOk() && !apply ) {
		return false;
	}
	if ( apply && ( animation != animationIndex || variantNumber != variantIndex ) ) {
		if ( animation < 0 || variantNumber < 0 || model == nullptr ||
			 model->GetAnimationVariant( animation, static_cast<uint32_t>( variantNumber ) ) == nullptr ) {
			return false;
		}
		SetAnimation( animation, variantNumber, time, false, flags[0], true, true );
		if ( animationIndex != animation || variantIndex != variantNumber ) {
			return false;
		}
	}
	Q_AnimationClock scratchClock;
	if ( hadSkeleton != 0 ) {
		if ( apply ) {
			skeleton->ReadPrimaryState( in );
		} else {
			Q_SkeletonAnimator scratch;
			scratch.ReadPrimaryState( in );
		}
	} else {
		ReadClock( in, apply ? instanceClock : scratchClock );
	}
	Q_Vector	 root, savedScale;
	Q_Quaternion rotation;
	ReadVector( in, root );
	ReadQuaternion( in, rotation );
	ReadVector( in, savedScale );
	if ( !in.IsOk() ) {
		return false;
	}
	if ( !apply ) {
		return true;
	}
	nextVariantIndex = nextVariant;
	variantLocked = flags[0];
	looping = flags[1];
	eventsEnabled = flags[2];
	variantSwitching = flags[3];
	useSecondRandom = flags[4];
	eventsDue = flags[5];
	speedsApplied = flags[6];
	speed = savedSpeed;
	appliedSpeed = savedApplied;
	positionBeforeAnimate = before;
	animateTime = time;
	positionBeforeUpdate = beforeUpdate;
	updateTime = update;
	firedEvents = bits[0];
	firedNextEvents = bits[1];
	pendingEvents = bits[2];
	pendingNextEvents = bits[3];
	rootPosition = root;
	rootRotation = rotation;
	scale = savedScale;
	return true;
}
