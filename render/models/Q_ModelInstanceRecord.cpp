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

bool WriteMask( Q_ByteWriter &out, const Q_BitArray &mask ) {
	std::vector<uint8_t> bytes( 8 + 4 * static_cast<size_t>( mask.GetWordCount() ) );
	uint32_t			 written = 0;
	return mask.WriteToMemory( bytes.data(), static_cast<uint32_t>( bytes.size() ), &written ) &&
		   out.WriteBytes( bytes.data(), written );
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
