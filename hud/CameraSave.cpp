#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"

#include <cstring>

#include "base/Q_ByteVector.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

/*
===============================================================================

	The cameras' saved records (section 11)

	Game camera, in record order:
	| record field                        | member                                        |
	|-------------------------------------|-----------------------------------------------|
	| byte, flag, byte                    | active, userControl, viewChanged              |
	| target x, y; distance; 29.0         | targetX, targetY, distance, viewExtent        |
	| 40.0, 0 (the two angles)            | pitch from the vertical, yaw                  |
	| 1.0, 200.0                          | nearPlane, farPlane                           |
	| five flags                          | dirty, pendingTarget, pendingPitch,           |
	|                                     | pendingYaw, scriptedScroll                    |
	| centre x, y; 40.0; float            | pendingX, pendingY, pendingPitchValue,        |
	|                                     | pendingYawValue                               |
	| flag                                | gameViewportEnabled                           |
	| timed displacement (56)             | the scroll mover: offset, remaining, last     |
	|                                     | time, 32 spare bytes                          |
	| point list                          | the queued scrolls: x, y, seconds             |
	| jitter start, duration, mode, size  | shake                                         |
	| five jitter words                   | shakeOffsets                                  |
	| bound object                        | the followed unit's handle                    |
	| three 16-byte records               | followFilters (window, count, average, sum)   |

	Script camera, in record order:
	| record field               | member                                                    |
	|----------------------------|-----------------------------------------------------------|
	| four bytes, int            | enabled, snapped, viewChanged, letterboxChanged, lastUpdate |
	| five vectors               | eye, lookAt, up, viewEye, viewLookAt                      |
	| four bytes, int, int       | lockFlag, positionLockFlag, lockRelease, groundFlag,      |
	|                            | groundOffset, lockTime                                    |
	| followed object, vector    | followedObject, followOffset                              |
	| int, vector, int, vector   | followTime, faceGoal, faceTime, moveGoal                  |
	| byte, int                  | followRelease, moveTime                                   |
	| looked-at object, vector   | lockedObject, lockPosition                                |
	| six curve records          | filters (look-at x, y, z, eye x, y, z)                    |
	| ten words                  | restoreTime, the letterbox's start, end, from, target and |
	|                            | height, the shake's start, duration, mode and magnitude   |
	| vector, vector             | viewUp, shakeOffset                                       |

===============================================================================
*/

namespace {

constexpr uint32_t DISPLACEMENT_SPARE = 56 - 24;
constexpr uint32_t QUEUED_BYTES = 12;
constexpr uint32_t SCRIPT_FILTER_WINDOW = 5; // the script camera's own filters' window

void WriteFilter( Q_ByteWriter &out, const Q_RunningAverage &f ) {
	out.WriteU32( f.window );
	out.WriteU32( f.count );
	out.WriteFloat( f.average );
	out.WriteFloat( f.sum );
}

bool ReadFilter( Q_ByteReader &in, Q_RunningAverage &f ) {
	return in.ReadU32( f.window ) && in.ReadU32( f.count ) && in.ReadFloat( f.average ) && in.ReadFloat( f.sum );
}

void WriteFlag( Q_ByteWriter &out, bool b ) { out.WriteU8( b ? 1 : 0 ); }

bool ReadFlag( Q_ByteReader &in, bool &b ) {
	uint8_t	   v = 0;
	const bool ok = in.ReadU8( v );
	b = v != 0;
	return ok;
}

void WriteShake( Q_ByteWriter &out, const CameraShake &s ) {
	out.WriteU32( s.start );
	out.WriteU32( s.duration );
	out.WriteS32( s.mode );
	out.WriteFloat( s.magnitude );
}

bool ReadShake( Q_ByteReader &in, CameraShake &s ) {
	return in.ReadU32( s.start ) && in.ReadU32( s.duration ) && in.ReadS32( s.mode ) && in.ReadFloat( s.magnitude ) &&
		   s.mode >= -1 && s.mode <= 3;
}

} // namespace

bool GameCamera::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteFlag( out, active );
	WriteFlag( out, userControl );
	WriteFlag( out, viewChanged );
	for ( float f : { targetX, targetY, distance, viewExtent, pitch, yaw, nearPlane, farPlane } ) {
		out.WriteFloat( f );
	}
	for ( bool b : { dirty, pendingTarget, pendingPitch, pendingYaw, scriptedScroll } ) {
		WriteFlag( out, b );
	}
	for ( float f : { pendingX, pendingY, pendingPitchValue, pendingYawValue } ) {
		out.WriteFloat( f );
	}
	WriteFlag( out, gameViewportEnabled );
	WriteVector( out, mover.offset );
	out.WriteU32( mover.remaining );
	out.WriteU32( mover.lastTime );
	const uint8_t spare[DISPLACEMENT_SPARE] = {};
	out.WriteBytes( spare, DISPLACEMENT_SPARE );
	out.WriteU32( static_cast<uint32_t>( scrollQueue.size() ) );
	for ( const QueuedScroll &q : scrollQueue ) {
		out.WriteFloat( q.x );
		out.WriteFloat( q.y );
		out.WriteFloat( q.seconds );
	}
	WriteShake( out, shake );
	for ( float f : shakeOffsets ) {
		out.WriteFloat( f );
	}
	out.WriteU32( followed != nullptr ? followed->GetObjectHandle().word : loadedFollow );
	for ( const Q_RunningAverage &f : followFilters ) {
		WriteFilter( out, f );
	}
	return out.Flush();
}

bool GameCamera::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	GameCamera	 c = *this;
	bool		 ok = ReadFlag( in, c.active ) && ReadFlag( in, c.userControl ) && ReadFlag( in, c.viewChanged );
	for ( float *f : { &c.targetX, &c.targetY, &c.distance, &c.viewExtent, &c.pitch, &c.yaw, &c.nearPlane, &c.farPlane } ) {
		ok = ok && in.ReadFloat( *f );
	}
	for ( bool *b : { &c.dirty, &c.pendingTarget, &c.pendingPitch, &c.pendingYaw, &c.scriptedScroll } ) {
		ok = ok && ReadFlag( in, *b );
	}
	for ( float *f : { &c.pendingX, &c.pendingY, &c.pendingPitchValue, &c.pendingYawValue } ) {
		ok = ok && in.ReadFloat( *f );
	}
	ok = ok && ReadFlag( in, c.gameViewportEnabled ) && ReadVector( in, c.mover.offset ) && in.ReadU32( c.mover.remaining ) &&
		 in.ReadU32( c.mover.lastTime ) && in.Skip( DISPLACEMENT_SPARE );
	uint32_t queued = 0;
	ok = ok && in.ReadCount( queued, QUEUED_BYTES );
	c.scrollQueue.clear();
	for ( uint32_t i = 0; ok && i < queued; i++ ) {
		QueuedScroll q{};
		ok = in.ReadFloat( q.x ) && in.ReadFloat( q.y ) && in.ReadFloat( q.seconds );
		c.scrollQueue.push_back( q );
	}
	ok = ok && ReadShake( in, c.shake );
	for ( float &f : c.shakeOffsets ) {
		ok = ok && in.ReadFloat( f );
	}
	ok = ok && in.ReadU32( c.loadedFollow );
	for ( Q_RunningAverage &f : c.followFilters ) {
		ok = ok && ReadFilter( in, f );
	}
	if ( !ok ) {
		return false;
	}
	c.followed = nullptr;
	*this = c;
	for ( Q_RunningAverage &f : followFilters ) {
		if ( f.window < 1 || f.window > 100 ) {
			f.SetWindow( FOLLOW_WINDOW );
		}
	}
	ClearScrollKeys();
	ClearBoundaryContacts();
	ApplyProjection(); // the view from the loaded fields; the next frame's update goes on from them
	ApplyView();
	return true;
}

void GameCamera::FinishLoad() {
	Unit *unit = g_UnitManager.GetUnitByHandleWord( loadedFollow );
	loadedFollow = 0xFFFFFFFFu;
	if ( unit != nullptr && !unit->IsReleased() && !unit->IsDeadOrIncapacitated() &&
		 ( g_GameCameraServices.canFollow == nullptr || g_GameCameraServices.canFollow( *unit ) ) ) {
		followed = unit; // the filters go on as saved
	}
}

bool ScriptCamera::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	for ( bool b : { enabled, snapped, viewChanged, letterboxChanged } ) {
		WriteFlag( out, b );
	}
	out.WriteU32( lastUpdate );
	for ( const Q_Vector *v : { &eye, &lookAt, &up, &viewEye, &viewLookAt } ) {
		WriteVector( out, *v );
	}
	for ( bool b : { lockFlag, positionLockFlag, lockRelease, groundFlag } ) {
		WriteFlag( out, b );
	}
	out.WriteFloat( groundOffset );
	out.WriteU32( lockTime );
	out.WriteU32( followedObject );
	WriteVector( out, followOffset );
	out.WriteU32( followTime );
	WriteVector( out, faceGoal );
	out.WriteU32( faceTime );
	WriteVector( out, moveGoal );
	WriteFlag( out, followRelease );
	out.WriteU32( moveTime );
	out.WriteU32( lockedObject );
	WriteVector( out, lockPosition );
	for ( const Q_RunningAverage &f : filters ) {
		WriteFilter( out, f );
	}
	for ( uint32_t w : { restoreTime, letterboxStart, letterboxEnd, letterboxFrom, letterboxTarget, pictureHeight } ) {
		out.WriteU32( w );
	}
	WriteShake( out, shake );
	WriteVector( out, viewUp );
	WriteVector( out, shakeOffset );
	return out.Flush();
}

bool ScriptCamera::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	ScriptCamera c = *this;
	c.Reset();
	bool ok = true;
	for ( bool *b : { &c.enabled, &c.snapped, &c.viewChanged, &c.letterboxChanged } ) {
		ok = ok && ReadFlag( in, *b );
	}
	ok = ok && in.ReadU32( c.lastUpdate );
	for ( Q_Vector *v : { &c.eye, &c.lookAt, &c.up, &c.viewEye, &c.viewLookAt } ) {
		ok = ok && ReadVector( in, *v );
	}
	for ( bool *b : { &c.lockFlag, &c.positionLockFlag, &c.lockRelease, &c.groundFlag } ) {
		ok = ok && ReadFlag( in, *b );
	}
	ok = ok && in.ReadFloat( c.groundOffset ) && in.ReadU32( c.lockTime ) && in.ReadU32( c.followedObject ) &&
		 ReadVector( in, c.followOffset ) && in.ReadU32( c.followTime ) && ReadVector( in, c.faceGoal ) && in.ReadU32( c.faceTime ) &&
		 ReadVector( in, c.moveGoal ) && ReadFlag( in, c.followRelease ) && in.ReadU32( c.moveTime ) && in.ReadU32( c.lockedObject ) &&
		 ReadVector( in, c.lockPosition );
	for ( Q_RunningAverage &f : c.filters ) {
		ok = ok && ReadFilter( in, f );
	}
	for ( uint32_t *w : { &c.restoreTime, &c.letterboxStart, &c.letterboxEnd, &c.letterboxFrom, &c.letterboxTarget, &c.pictureHeight } ) {
		ok = ok && in.ReadU32( *w );
	}
	ok = ok && ReadShake( in, c.shake ) && ReadVector( in, c.viewUp ) && ReadVector( in, c.shakeOffset );
	if ( !ok ) {
		return false;
	}
	for ( Q_RunningAverage &f : c.filters ) {
		if ( f.window < 1 || f.window > 100 ) {
			f.SetWindow( SCRIPT_FILTER_WINDOW );
		}
	}
	*this = c; // the next update sets the view from the loaded fields
	return true;
}
