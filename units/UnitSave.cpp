/*
 * Saves and restores units in two layers: a versioned record that later code can still read, and a
 * continuation that brings back list orders and leftover values. On saving, the manager writes
 * each unit's handle word and record, active list first and then stored. On loading, it takes the
 * slot named by the handle, reads the record, files the unit, and joins unit-to-unit links once
 * both lists are in. FinishLoad then joins buildings. LoadContinuation needs the units already
 * loaded, because it checks its counts and slots against them.
 */
#include <cstring>
#include <vector>

#include "app/GameClock.h"
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Math.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/StaticObstacleManager.h"
#include "units/UnitHealth.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Level.h"
#include "world/ObjectManager.h"
#include "world/WorldModel.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"

/*
===============================================================================

	The unit record, in groups

	One field list serves both directions: a Field visitor writes or reads
	each member in turn, so the two can never drift apart. Members the record
	has no place of ours for are written as their reset value and dropped on
	reading ("spare"). The ballistic flight and the slide map onto the saved
	flight and displacement records like this:

	  saved record		 field						  member
	  displacement 1	 whole displacement			  slideDisplacement.renderRemaining
						 part not yet applied		  slideDisplacement.remaining
						 duration, initial duration	  duration, renderDuration
						 delay, initial delay		  spare (0)
						 last step, start			  lastUpdate, renderLastUpdate
	  displacement 2	 all						  spare (the unit keeps one slide)
	  flight arc		 two heights				  startHeight, startSpeed
						 start time, flight time	  startTime, duration
						 flag, factor (version 2)	  spare (0, 1.0)
	  drift				 vector, three ints			  deathTilt axis, finalAngle, duration, startTime

===============================================================================
*/

namespace {

constexpr int32_t  UNIT_RECORD_VERSION = 14;
constexpr int32_t  FLIGHT_ARC_VERSION = 2;
// 69 bits take three words: 64 in the first two and 5 in the third, so the mask for the third word
// works out as (1 << 5) - 1 = 0x1F.
constexpr uint32_t TECHNIQUE_BITS = 69;
// Upper bound for list lengths taken from the file, tested before any loop or allocation depends
// on them.
constexpr uint32_t MAX_LIST = 4096;

// Has the same method names and signatures as FieldReader, so each group template compiles against
// either. That is why the members come in as non-const references even though this side just
// copies them out.
class FieldWriter {
public:
	// Version gates test this constant. In "!IO::reading || version >= n" the writer takes the
	// branch whatever the version, so a new record has the full current layout, while the reader
	// takes it when the saved version has the field.
	static constexpr bool reading = false;
	explicit FieldWriter( Q_ByteWriter &w ) : out( w ) {}
	void U8( uint8_t &v ) { out.WriteU8( v ); }
	void U32( uint32_t &v ) { out.WriteU32( v ); }
	void S32( int32_t &v ) { out.WriteS32( v ); }
	void F32( float &v ) { out.WriteFloat( v ); }
	void Vec( Q_Vector &v ) {
		out.WriteFloat( v.x );
		out.WriteFloat( v.y );
		out.WriteFloat( v.z );
		out.WriteFloat( v.w );
	}
	void Quat( Q_Quaternion &q ) {
		out.WriteFloat( q.x );
		out.WriteFloat( q.y );
		out.WriteFloat( q.z );
		out.WriteFloat( q.w );
	}
	void SpareU8( uint8_t v ) { out.WriteU8( v ); }
	void SpareU32( uint32_t v ) { out.WriteU32( v ); }
	void SpareVec( const Q_Vector &v ) {
		Q_Vector c( v );
		Vec( c );
	}
	// Dropped fields of an older layout: never written.
	void Dropped( uint32_t ) {}
	bool Ok() const { return out.IsOk(); }

	Q_ByteWriter &out;
};

// The result of each single read is discarded here. Callers test Ok() after a run of fields, and
// must do so before they use a value as a count or an index. The Spare methods skip exactly the
// bytes that FieldWriter puts out: 1, 4 and 16.
class FieldReader {
public:
	static constexpr bool reading = true;
	explicit FieldReader( Q_ByteReader &r ) : in( r ) {}
	void U8( uint8_t &v ) { in.ReadU8( v ); }
	void U32( uint32_t &v ) { in.ReadU32( v ); }
	void S32( int32_t &v ) { in.ReadS32( v ); }
	void F32( float &v ) { in.ReadFloat( v ); }
	void Vec( Q_Vector &v ) { in.ReadFloat( v.x ) && in.ReadFloat( v.y ) && in.ReadFloat( v.z ) && in.ReadFloat( v.w ); }
	void Quat( Q_Quaternion &q ) { in.ReadFloat( q.x ) && in.ReadFloat( q.y ) && in.ReadFloat( q.z ) && in.ReadFloat( q.w ); }
	void SpareU8( uint8_t ) { in.Skip( 1 ); }
	void SpareU32( uint32_t ) { in.Skip( 4 ); }
	void SpareVec( const Q_Vector & ) { in.Skip( 16 ); }
	void Dropped( uint32_t bytes ) { in.Skip( bytes ); }
	bool Ok() const { return in.IsOk(); }

	Q_ByteReader &in;
};

// A float member stored in an int slot of the record.
template <class IO>
void FloatWord( IO &io, float &v ) {
	// The bit pattern is moved, not the number: 1.0f travels as 0x3F800000, not as the integer 1.
	// memcpy is used for the way back because reading a float through an integer pointer would
	// break the aliasing rules.
	uint32_t bits = FloatBits( v );
	io.U32( bits );
	if ( IO::reading ) {
		std::memcpy( &v, &bits, 4 );
	}
}

template <class IO>
void Handle( IO &io, ObjectHandle &h ) {
	io.U32( h.word );
}

// A list of 32-bit values: count, then the values in order.
template <class IO>
bool WordList( IO &io, Q_ValueList<uint32_t> &list ) {
	// When reading, this starting value is replaced by the count from the record; when writing, it
	// is the count that goes out.
	uint32_t count = list.GetCount();
	io.U32( count );
	if constexpr ( !IO::reading ) {
		for ( Q_ValueList<uint32_t>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
			io.U32( n->data );
		}
		return true;
	} else {
		// Checked before the list is cleared, so a rejected count leaves the old list as it was. A
		// count of 3 needs 12 more bytes in the stream.
		if ( !io.Ok() || count > MAX_LIST || !io.in.CanRead( 4ull * count ) ) {
			return false;
		}
	}
	list.Clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t v = 0;
		io.U32( v );
		list.Append( v );
	}
	return io.Ok();
}

// Declared ahead of the template below, since ordinary name lookup for the call inside it happens
// where the template is defined.
bool ReadTechniqueBits( Q_ByteReader &in, uint32_t words[3] );

// The applied-technique bits as a bit-array record of 69 bits; bits an older, shorter record lacks are set.
template <class IO>
bool TechniqueBits( IO &io, uint32_t words[3] ) {
	if constexpr ( !IO::reading ) {
		// A masked copy, so stray bits above bit 68 reach neither the saved words nor the set-bit
		// count, and the unit's own words stay untouched.
		uint32_t w[3] = { words[0], words[1], words[2] & ( ( 1u << ( TECHNIQUE_BITS - 64 ) ) - 1u ) };
		uint32_t set = 0;
		for ( uint32_t x : w ) {
			set += static_cast<uint32_t>( __builtin_popcount( x ) );
		}
		io.U32( set );
		uint32_t bits = TECHNIQUE_BITS;
		io.U32( bits );
		for ( uint32_t &x : w ) {
			io.U32( x );
		}
		return true;
	} else {
		return ReadTechniqueBits( io.in, words );
	}
}

// The stored length decides the layout, not the current one, so records shorter or longer than 69
// bits can be read. The set-bit count is read to move past it and is not compared with the words.
bool ReadTechniqueBits( Q_ByteReader &in, uint32_t words[3] ) {
	FieldReader io( in );
	uint32_t	set = 0;
	uint32_t	bits = 0;
	io.U32( set );
	io.U32( bits );
	// Rounds up to whole words: 69 bits give (69 + 31) / 32 = 3 words, 64 bits give 2, and 0 bits
	// give none.
	const uint32_t count = ( bits + 31 ) / 32;
	if ( !io.Ok() || count > MAX_LIST || !in.CanRead( 4ull * count ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < 3; i++ ) {
		words[i] = 0;
	}
	// Words past the third are still read, though not kept, because the next field of the record
	// starts after them.
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t v = 0;
		io.U32( v );
		if ( i < 3 ) {
			words[i] = v;
		}
	}
	// With a 64-bit record, b runs from 64 to 68: b >> 5 is word 2 and b & 31 is 0 to 4, so word 2
	// becomes 0x1F.
	for ( uint32_t b = bits; b < TECHNIQUE_BITS; b++ ) {
		words[b >> 5] |= 1u << ( b & 31 );
	}
	// A longer record may carry bits beyond the 69 in its third word; they are cut off here so
	// that the array holds known bits alone.
	if ( bits > TECHNIQUE_BITS ) {
		words[2] &= ( 1u << ( TECHNIQUE_BITS - 64 ) ) - 1u;
	}
	return io.Ok();
}

// Unit links by handle word, per slot, resolved once every unit of the section is read: partner,
// reserved-by, engaged unit.
uint32_t g_PendingUnitLinks[UnitManagerClass::NUM_UNITS][3];

} // namespace

// The saved groups 2 to 21 of one unit; group 1 (the footprint record) and the behaviour state are the callers'.
struct UnitRecordFields {
	// The order of the calls is the file layout, so moving a line or changing a width breaks every
	// existing save. A false return means one of the two attacker lists could not be read, and the
	// stream position is then of no further use.
	template <class IO>
	static bool Identity( IO &io, Unit &u, int32_t flightVersion ) {
		io.S32( u.unitType );
		io.S32( u.player );
		// displacement 1: the slide
		io.Vec( u.slideDisplacement.renderRemaining );
		// This displacement takes two vectors and six words, 2 * 16 + 6 * 4 = 56 bytes. The second
		// one below must fill the same 56 bytes with spares to keep the flight arc in its place.
		io.Vec( u.slideDisplacement.remaining );
		io.U32( u.slideDisplacement.duration );
		io.U32( u.slideDisplacement.renderDuration );
		io.SpareU32( 0 );
		io.SpareU32( 0 );
		io.U32( u.slideDisplacement.lastUpdate );
		io.U32( u.slideDisplacement.renderLastUpdate );
		// displacement 2: none of ours
		io.SpareVec( Q_Vector() );
		io.SpareVec( Q_Vector() );
		for ( int i = 0; i < 6; i++ ) {
			io.SpareU32( 0 );
		}
		// flight arc
		io.F32( u.ballisticArc.startHeight );
		io.F32( u.ballisticArc.startSpeed );
		io.U32( u.ballisticArc.startTime );
		io.U32( u.ballisticArc.duration );
		// Five bytes that flight arcs before version 2 do not have. This gate follows the flight
		// arc's own version, not the unit record's.
		if ( !IO::reading || flightVersion >= 2 ) {
			io.SpareU8( 0 );
			io.SpareU32( FloatBits( 1.0f ) );
		}
		// drift: the death tilt
		io.Vec( u.deathTilt.axis );
		FloatWord( io, u.deathTilt.finalAngle );
		io.U32( u.deathTilt.duration );
		io.U32( u.deathTilt.startTime );
		io.U8( u.climbingUp );
		// The record has a 32-bit slot for this 16-bit member, so it passes through a wider local
		// and is narrowed again. When writing, the assignment puts back the value it already had.
		uint32_t nav = u.navNode;
		io.U32( nav );
		u.navNode = static_cast<uint16_t>( nav );
		io.S32( u.selectionGroup );
		return WordList( io, u.meleeAttackers ) && WordList( io, u.rangedAttackers );
	}

	// ReadRecord runs this before it builds the model, because restarting the animation needs
	// currentAnimation and animationStart from this group.
	template <class IO>
	static void Flags( IO &io, Unit &u ) {
		// group 3
		io.U8( u.climbingDown );
		// group 4
		io.U8( u.usingMelee );
		io.U8( u.usingRanged );
		io.U8( u.forceRanged );
		io.U8( u.animationSpeedFrozen );
		io.U8( u.avoiding );
		io.U8( u.startWaiting );
		io.U8( u.isAmbient );
		io.U8( u.ambientFlag );
		io.S32( u.idleAnimation );
		io.S32( u.pathCheckCountdown );
		io.Vec( u.stepStartPosition );
		io.Vec( u.groundUp );
		io.Vec( u.syncPosition );
		io.S32( u.currentAnimation );
		io.U32( u.animationStart );
		io.S32( u.orderVariant );
		io.S32( u.ambientKind );
		io.S32( u.controlGroup );
		io.U32( u.shadowDecal ); // presentation: the loader makes the unit's decal again
		// group 5
		io.U32( u.flashColor.value ); // packed; the other three words spare
		io.SpareU32( 0 );
		io.SpareU32( 0 );
		io.SpareU32( 0 );
		io.U32( u.flashPeriod );
		io.U32( u.flashStart );
		io.S32( u.flashCount );
		FloatWord( io, u.flashIntensity );
		FloatWord( io, u.flashMinimum );
		// group 6
		io.F32( u.health );
	}

	template <class IO>
	static void Model( IO &io, Unit &u, int32_t version ) {
		io.Vec( u.shadowAnchor );
		io.Quat( u.previousOrientation );
		io.Vec( u.renderPosition );
		// group 8
		if ( IO::reading && version < 6 ) {
			// Records before version 6 have a 4-byte field here that has no member any more.
			// Reading past it keeps the bones and heights below aligned.
			io.Dropped( 4 );
		}
		io.S32( u.anchorBone );
		io.S32( u.topBone );
		io.F32( u.anchorHeight );
		io.F32( u.scaledAnchorHeight );
		io.F32( u.topHeight );
		io.F32( u.scaledTopHeight );
	}

	// The partner and reserving unit travel as handle words through the two reference arguments.
	// On loading, the units they name may not have been read yet, so the caller keeps the words
	// for later.
	template <class IO>
	static bool Links( IO &io, Unit &u, uint32_t &partner, uint32_t &reservedBy ) {
		io.U32( u.actionTime );
		io.S32( u.summonFadeStart );
		io.U32( u.corpseFadeStart );
		io.U8( u.isBlinded );
		io.U8( u.invincible );
		io.U8( u.followsGround );
		io.U8( u.keepsOnWalkable );
		io.S32( u.claimedBy );
		io.S32( u.buildingSlot );
		io.S32( u.objectSlot );
		Handle( io, u.linkedBuildingHandle );
		Handle( io, u.linkedObjectHandle );
		io.U32( partner );
		io.U32( reservedBy );
		return TechniqueBits( io, u.appliedTechniques );
	}

	template <class IO>
	static void Timers( IO &io, Unit &u, int32_t version ) {
		// group 10
		io.U8( u.usesMeleeSlots );
		// Records before version 10 have nine extra bytes here and one more between the two group
		// move flags. Both gaps have to be skipped at exactly these places.
		if ( IO::reading && version < 10 ) {
			io.Dropped( 9 );
		}
		io.U32( u.nextWanderTime );
		io.U32( u.recheckTime );
		io.U32( u.buildingCheckTime );
		io.U32( u.meleeAttackerCount );
		io.U32( u.formationHandle );
		io.U32( u.taskSlot );
		io.S32( u.warPartyId );
		io.S32( u.aiTaskId );
		io.U8( u.knockbackOnHit );
		io.U8( u.groupMoveFlags[0] );
		if ( IO::reading && version < 10 ) {
			io.Dropped( 1 );
		}
		io.U8( u.groupMoveFlags[1] );
		io.Vec( u.recheckPosition );
		io.U8( u.stunImmune );
		io.U8( u.effectImmune );
		io.U8( u.blindImmune );
		// When an older record lacks a gated field, the member keeps what the resets at the start
		// of ReadRecord gave it.
		if ( !IO::reading || version >= 3 ) {
			io.U32( u.lastCryTime );
		}
		// group 11: the rally cry
		io.U32( u.cryCount );
		io.U32( u.cryEffectFadeStart );
		io.U8( u.canCry );
		io.U8( u.cryBoostActive );
		io.U8( u.cryEffectFading );
		io.U8( u.criedThisRound );
		io.U8( u.cryRevealed );
		io.U32( u.cryEffect );
		FloatWord( io, u.animationNaturalSpeed );
		io.F32( u.cryDamageFactor );
		// group 12
		uint32_t detected = u.detectedBy;
		// Both masks are 16-bit members in 32-bit slots. The record holds them a second time as
		// bit arrays in group 20, which is read later, so the values from there are the ones that
		// remain.
		uint32_t seen = u.seenBy;
		io.U32( detected );
		io.U32( seen );
		u.detectedBy = static_cast<uint16_t>( detected );
		u.seenBy = static_cast<uint16_t>( seen );
		io.U32( u.targetClassMask );
		// group 13: out of the world
		io.S32( u.storedMode );
		io.U32( u.storedTime );
		// group 14: experience
		io.F32( u.experience );
		io.U32( u.level );
		io.F32( u.nextThreshold );
		io.F32( u.previousThreshold );
		io.U32( u.kills );
		io.U32( u.levelHealthBonus );
		if ( !IO::reading || version >= 4 ) {
			FloatWord( io, u.levelDamageBonus );
		}
		// group 15
		io.U32( u.targetClassMaskCopy );
		io.S32( u.hiddenSince );
		io.S32( u.revealFadeStart );
		// Records before version 5 have no such field, so the member is set to -1 explicitly.
		if ( !IO::reading || version >= 5 ) {
			io.S32( u.concealFadeStart );
		} else {
			u.concealFadeStart = -1;
		}
	}

	// ReadRecord calls this after handing out the battle gear, so the saved values replace
	// whatever giving the gear did to these members.
	template <class IO>
	static void Modifiers( IO &io, Unit &u, int32_t version ) {
		io.S32( u.gearMeleeWeapon );
		io.S32( u.gearRangedWeapon );
		io.U8( u.canMove );
		io.U8( u.canHealSwitch );
		io.U8( u.visible );
		io.S32( u.launchEffect );
		FloatWord( io, u.weaponDamageFactor );
		FloatWord( io, u.resistanceBonus );
		FloatWord( io, u.buildingDamageFactor );
		FloatWord( io, u.gearEffectFactor );
		io.U8( u.gearForcesRanged );
		io.U8( u.isPassive );
		io.S32( u.hitEffect );
		io.U8( u.canBeHealed );
		FloatWord( io, u.shieldPoints );
		FloatWord( io, u.knockbackDistance );
		io.U8( u.fullStrikePending );
		FloatWord( io, u.damageTakenFactor );
		FloatWord( io, u.damageDealtFactor );
		FloatWord( io, u.meleeDamageTakenFactor );
		FloatWord( io, u.healthFactor );
		FloatWord( io, u.knockbackDistanceVariance );
		FloatWord( io, u.knockbackAngle );
		FloatWord( io, u.knockbackAngleVariance );
		FloatWord( io, u.damageShareFactor );
		io.U8( u.keepsAnimationOnIdle );
		io.S32( u.walkAnimationOverride );
		io.S32( u.runAnimationOverride );
		io.S32( u.animationOverride2 );
		io.S32( u.idleAnimationOverride );
		io.S32( u.woundedIdleAnimationOverride );
		io.U8( u.garrisonExempt );
		io.U8( u.slowImmune );
		io.U8( u.keepsOwnTint );
		io.U8( u.excludedFromPicking );
		// Each gate adds bytes at the end of the group. Version 14 has 1 + 4 + 4 + 1 + 1 + 1 = 12
		// gated bytes; a version 8 record passes the gates for 2 and 7 and has 5. A new field
		// needs a higher UNIT_RECORD_VERSION and a gate with that number, or older records would
		// be read out of step from here on.
		if ( !IO::reading || version >= 2 ) {
			io.SpareU8( 0 );
		}
		if ( !IO::reading || version >= 7 ) {
			io.U32( u.damageShareTarget );
		}
		if ( !IO::reading || version >= 9 ) {
			io.S32( u.overheadIcon );
		}
		if ( !IO::reading || version >= 12 ) {
			io.SpareU8( 0 );
		}
		if ( !IO::reading || version >= 13 ) {
			io.U8( u.detectsHiddenByEffect );
		}
		if ( !IO::reading || version >= 14 ) {
			io.SpareU8( 0 );
		}
	}

	template <class IO>
	static bool Techniques( IO &io, Unit &u, int32_t version ) {
		// The count goes through a local and is checked against the array size before it is
		// stored, so a bad record can neither overrun techniques nor leave a wrong count in the
		// unit.
		uint32_t count = u.techniqueCount;
		io.U32( count );
		if ( IO::reading && ( !io.Ok() || count > static_cast<uint32_t>( Unit::NUM_TECHNIQUES ) ) ) {
			return false;
		}
		u.techniqueCount = count;
		for ( uint32_t i = 0; i < count; i++ ) {
			io.S32( u.techniques[i] );
		}
		io.U8( u.techniqueVisible );
		io.U8( u.techniqueStunImmune );
		io.U8( u.techniqueEffectImmune );
		io.U8( u.techniqueBlindImmune );
		io.F32( u.sightFactor );
		FloatWord( io, u.rangeFactor );
		io.S32( u.techniqueMeleeWeapon );
		io.S32( u.techniqueRangedWeapon );
		FloatWord( io, u.techniqueDamageBonus );
		FloatWord( io, u.techniqueResistanceBonus );
		if ( !IO::reading || version >= 8 ) {
			io.U8( u.detectsHiddenByTechnique );
		}
		return io.Ok();
	}
};

/*
================
Unit::WriteRecord
================
*/
bool Unit::WriteRecord( Q_ByteWriter &out ) const {
	Unit	   &u = const_cast<Unit &>( *this ); // the visitor takes references; the writer changes nothing
	FieldWriter io( out );
	// group 1
	FootprintObject::WriteRecord( out );
	// group 2
	uint32_t partnerWord = partner != nullptr ? partner->handle.word : NO_HANDLE;
	// Links are saved as handle words, since a pointer means nothing in another run. NO_HANDLE
	// stands for no link.
	uint32_t reservedWord = reservedBy != nullptr ? reservedBy->handle.word : NO_HANDLE;
	UnitRecordFields::Identity( io, u, FLIGHT_ARC_VERSION );
	out.WriteU32( 0 ); // waypoints: the path is the pathing section's, named by id in group 21
	// Without this hook no behaviour bytes are written, and ReadRecord likewise reads none without
	// its own. The two hooks therefore have to be installed as a pair, or the groups after them
	// shift.
	if ( g_UnitServices.writeBehaviour != nullptr && !g_UnitServices.writeBehaviour( this, out ) ) {
		return false;
	}
	// groups 3 to 6
	UnitRecordFields::Flags( io, u );
	// group 7: the model is built again from the type; its animation comes back from the fields
	out.WriteU8( isMoving );
	// Tells the loader whether to build a model at all; the model fields below are written in
	// either case.
	out.WriteU8( model != nullptr ? 1 : 0 );
	UnitRecordFields::Model( io, u, UNIT_RECORD_VERSION );
	// group 9
	UnitRecordFields::Links( io, u, partnerWord, reservedWord );
	// groups 10 to 15
	UnitRecordFields::Timers( io, u, UNIT_RECORD_VERSION );
	// group 16: battle gear by type, the current gear none
	uint32_t gear[16];
	uint32_t gearCount = 0;
	if ( g_UnitServices.getBattleGear != nullptr ) {
		// Stops at the first -1 or after 16 pieces, the same limit ReadRecord sets for the count.
		for ( int32_t g; gearCount < 16 && ( g = g_UnitServices.getBattleGear( this, gearCount ) ) != -1; ) {
			gear[gearCount++] = static_cast<uint32_t>( g );
		}
	}
	out.WriteU32( gearCount );
	out.WriteU32Array( gear, gearCount );
	out.WriteS32( -1 );
	UnitRecordFields::Modifiers( io, u, UNIT_RECORD_VERSION );
	// group 17
	UnitRecordFields::Techniques( io, u, UNIT_RECORD_VERSION );
	// group 18: the gameplay effects keep their own targets
	out.WriteU32( 0 );
	// group 19: damage over time
	out.WriteU32( damageOverTime.GetCount() );
	// Each entry takes five words and a vector, 36 bytes. Rate, decay, duration and the decay flag
	// are not part of it; WriteContinuation saves them.
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
		const DamageOverTimeEntry &e = n->data;
		out.WriteS32( e.kind );
		out.WriteU32( e.start );
		out.WriteU32( e.lastTick );
		out.WriteU32( e.sourceHandle );
		out.WriteS32( e.sourcePlayer );
		// Vec takes a non-const reference and the entry is const, hence the copy.
		Q_Vector p( e.position );
		io.Vec( p );
	}
	// group 20: detection bits per player slot
	for ( uint16_t bits : { detectedBy, seenBy } ) {
		// Same bit-array form as the technique bits: number of set bits, length, then the words.
		// Ten bits fit one word, and 0x3FF keeps bits 0 to 9.
		out.WriteU32( static_cast<uint32_t>( __builtin_popcount( bits & 0x3FFu ) ) );
		out.WriteU32( 10 );
		out.WriteU32( bits & 0x3FFu );
	}
	// Four fixed words, 16 bytes, which ReadRecord skips in one go.
	out.WriteS32( 0 );
	out.WriteS32( 0 );
	out.WriteS32( -1 );
	out.WriteS32( -1 );
	// group 21: movement
	out.WriteS32( pathRequest.category );
	out.WriteU32( pathRequest.movementClass );
	out.WriteU32( pathRequest.passMask );
	out.WriteU8( pathRequest.onObstacle ? 1 : 0 );
	// The length varies: no obstacle is the single word -1, while an obstacle is its id followed
	// by a triangle index, itself -1 when there is no triangle. The reader uses the id to decide
	// whether a second word follows.
	if ( pathRequest.obstacle == nullptr ) {
		out.WriteS32( -1 );
	} else {
		out.WriteS32( pathRequest.obstacle->id );
		out.WriteS32( pathRequest.surfaceTriangle != nullptr ? pathRequest.surfaceTriangle->index : -1 );
	}
	out.WriteS32( neighbourCount > 0 ? 1 : 0 );
	io.Vec( u.steering.lastPosition );
	io.Vec( u.steering.velocity );
	// Present just when the onObstacle byte written earlier is 1; the reader tests that same flag
	// before it reads the index.
	if ( pathRequest.onObstacle ) {
		out.WriteS32( currentTriangle != nullptr ? currentTriangle->index : -1 );
	}
	// The first of the three bytes says whether a group path id follows. As it is 0, no id is
	// written, and the reader skips the other two bytes.
	out.WriteU8( 0 ); // group paths are the pathing section's
	out.WriteU8( 0 );
	out.WriteU8( 0 );
	io.Vec( u.formationOffset );
	// Just the index is saved. On loading it is looked up among the paths in use, so the paths
	// must be restored before the units.
	out.WriteS32( path != nullptr ? path->index : -1 );
	io.Vec( u.seekForce );
	io.Vec( u.separationForce );
	out.WriteFloat( steering.speed );
	out.WriteFloat( steering.maxSpeed );
	io.Vec( u.avoidanceForce );
	io.Vec( u.steeringForce );
	out.WriteFloat( slopeSpeedFactor );
	out.WriteFloat( collisionRadius );
	out.WriteFloat( animationSpeedBase );
	const bool obstacleFiled = obstacleProxy.HasProximityEntry();
	// A presence mark, not an index: -1 means no proxy record follows, and the reader takes any
	// other value as a sign that one does.
	out.WriteS32( obstacleFiled ? 0 : -1 );
	if ( obstacleFiled ) {
		// The qualified call writes the base part alone; the owner handle and link word follow by
		// hand, and ReadRecord takes them back in the same order.
		obstacleProxy.BaseObject::WriteRecord( out );
		out.WriteU32( obstacleProxy.ownerHandle );
		out.WriteU32( obstacleProxy.linkWord );
	}
	out.WriteFloat( animationSpeedFactorA );
	out.WriteU32( engagedUnit != nullptr ? engagedUnit->handle.word : NO_HANDLE );
	for ( const PositionProxy *m : { &destinationMarker, &approachMarker, &engagementMarker } ) {
		out.WriteU8( m->HasProximityEntry() ? 1 : 0 );
		if ( m->HasProximityEntry() ) {
			m->BaseObject::WriteRecord( out );
		}
	}
	return out.IsOk();
}

// Saves a single unit without the handle word that the manager puts in front of each record.
// LoadState therefore reads such a record back under the handle the unit already has.
bool Unit::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	return WriteRecord( out ) && out.Flush();
}

/*
================
Unit::ReadRecord

The ten steps: the slot reset, the groups in order, the type row after the behaviour state, the model built
before its fields, links by slot, the proxies filed again. Ids that name nothing leave the link empty.
================
*/
bool Unit::ReadRecord( Q_ByteReader &in, ObjectHandle entryHandle ) {
	// The record carries no version of its own. Both versions come from the table of saved class
	// versions, which must describe the save being read before any unit is loaded.
	const int32_t version = GetSavedClassVersion( SAVED_UNIT );
	const int32_t flightVersion = GetSavedClassVersion( SAVED_FLIGHT_ARC );
	FieldReader	  io( in );
	// 1
	Reset();
	ResetState();
	// 2: group 1
	if ( !FootprintObject::ReadRecord( in ) ) {
		return false;
	}
	// Set after the footprint record, so the handle of the manager's entry holds whatever that
	// record restored.
	handle = entryHandle;
	uint32_t partnerWord = NO_HANDLE;
	uint32_t reservedWord = NO_HANDLE;
	if ( !UnitRecordFields::Identity( io, *this, flightVersion ) ) {
		return false;
	}
	// Tested before the type reaches SetType and before the manager files the unit under its
	// player, as both values serve to pick table entries and lists.
	if ( player < 0 || player >= NUM_PLAYERS || unitType < 0 || unitType >= NUM_UNIT_TYPES ) {
		return false;
	}
	// 3: waypoints of an older writer are dropped (the path comes back by id)
	uint32_t waypoints = 0;
	if ( !in.ReadCountMax( waypoints, MAX_LIST, 16 ) ) {
		return false;
	}
	// A list that is not empty is followed by one more word. Three waypoints take 3 * 16 + 4 = 52
	// bytes; an empty list takes nothing beyond its count.
	if ( waypoints != 0 && ( !in.Skip( 16ull * waypoints ) || !in.Skip( 4 ) ) ) {
		return false;
	}
	if ( g_UnitServices.readBehaviour != nullptr && !g_UnitServices.readBehaviour( this, in ) ) {
		return false;
	}
	// Comes before the remaining groups, so where SetType fills a member that they also hold, the
	// saved value wins.
	SetType( unitType );
	UnitRecordFields::Flags( io, *this );
	// 5: group 7
	uint8_t hadModel = 0;
	in.ReadU8( isMoving );
	in.ReadU8( hadModel );
	if ( !in.IsOk() ) {
		return false;
	}
	if ( hadModel != 0 ) {
		// Built before the Model group is read, so the saved bones, heights and render position
		// replace what the fresh model supplied.
		InitModel();
		if ( model != nullptr && currentAnimation >= 0 ) {
			model->PlayAnimation( currentAnimation, animationStart, true );
		}
	}
	UnitRecordFields::Model( io, *this, version );
	// a marker the record does not file keeps the extents the model gave it (a filed one's record carries its own)
	UpdateMarkerExtentsFromModel();
	// 6: group 9
	if ( !UnitRecordFields::Links( io, *this, partnerWord, reservedWord ) ) {
		return false;
	}
	// Parked by slot because the other unit may come later in the section.
	// UnitManagerClass::LoadState turns the words into pointers after both lists are read.
	g_PendingUnitLinks[GetSlot()][0] = partnerWord;
	g_PendingUnitLinks[GetSlot()][1] = reservedWord;
	linkedObject = g_ObjectManager.IsInitialised() ? g_ObjectManager.Resolve( linkedObjectHandle ) : nullptr;
	linkedBuilding = nullptr; // the post-load pass: buildings come in the next section
	UnitRecordFields::Timers( io, *this, version );
	// 7: group 16
	uint32_t gearCount = 0;
	if ( !in.ReadCountMax( gearCount, 16, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < gearCount; i++ ) {
		int32_t g = -1;
		in.ReadS32( g );
		if ( g >= 0 && g_UnitServices.giveBattleGear != nullptr ) {
			g_UnitServices.giveBattleGear( this, g, false );
		}
	}
	// Read to move past the word; the value is not used.
	int32_t currentGear;
	in.ReadS32( currentGear );
	UnitRecordFields::Modifiers( io, *this, version );
	if ( !UnitRecordFields::Techniques( io, *this, version ) ) {
		return false;
	}
	// 8: group 18
	uint32_t effects = 0;
	if ( !in.ReadCountMax( effects, MAX_LIST, 4 ) || !in.Skip( 4ull * effects ) ) {
		return false;
	}
	// group 19: each entry's rates from its row as the damage code fills them (the live rate is the
	// continuation's)
	uint32_t dots = 0;
	// 12 is the size of the smallest entry: kind, start and last tick, as they stood before
	// version 11.
	if ( !in.ReadCountMax( dots, MAX_LIST, 12 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < dots; i++ ) {
		DamageOverTimeEntry e;
		in.ReadS32( e.kind );
		in.ReadU32( e.start );
		in.ReadU32( e.lastTick );
		if ( version >= 11 ) {
			in.ReadU32( e.sourceHandle );
			in.ReadS32( e.sourcePlayer );
			io.Vec( e.position );
		} else {
			e.position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
		}
		DamageOverTimeType row;
		// A kind without a row is still appended, without rates. The list length has to equal the
		// saved count, because ReadContinuation compares the two and walks the entries in step.
		if ( GetDamageOverTimeType( e.kind, row ) ) {
			FillDamageOverTimeFromRow( e, row );
		}
		damageOverTime.Append( e );
	}
	// group 20
	for ( uint16_t *bits : { &detectedBy, &seenBy } ) {
		uint32_t set = 0, count = 0;
		in.ReadU32( set );
		in.ReadU32( count );
		// The length is taken from the record, so arrays longer than one word are read to their
		// end, though just the first word is kept.
		const uint32_t words = ( count + 31 ) / 32;
		if ( !in.IsOk() || words > MAX_LIST || !in.CanRead( 4ull * words ) ) {
			return false;
		}
		uint32_t first = 0;
		for ( uint32_t i = 0; i < words; i++ ) {
			uint32_t w = 0;
			in.ReadU32( w );
			if ( i == 0 ) {
				first = w;
			}
		}
		// Slots the record did not cover count as set: with a saved length of 8, bits 8 and 9 are
		// added, which is 0x300.
		for ( uint32_t b = count; b < 10; b++ ) {
			first |= 1u << b;
		}
		*bits = static_cast<uint16_t>( first & 0x3FFu );
	}
	in.Skip( 16 );
	// 9: group 21
	int32_t obstacleId = -1;
	uint8_t onObstacle = 0;
	in.ReadS32( pathRequest.category );
	in.ReadU32( pathRequest.movementClass );
	in.ReadU32( pathRequest.passMask );
	in.ReadU8( onObstacle );
	in.ReadS32( obstacleId );
	pathRequest.onObstacle = onObstacle != 0;
	if ( obstacleId != -1 ) {
		int32_t triangle = -1;
		in.ReadS32( triangle );
		// Looked up by id, so the static obstacles must exist before units are loaded. If the id
		// finds nothing, both the obstacle and its triangle stay null.
		pathRequest.obstacle = g_StaticObstacleManager.FindObstacle( obstacleId );
		pathRequest.surfaceTriangle = pathRequest.obstacle != nullptr && triangle >= 0 ? pathRequest.obstacle->GetTriangle( static_cast<uint32_t>( triangle ) ) : nullptr;
	}
	int32_t spare;
	in.ReadS32( spare );
	io.Vec( steering.lastPosition );
	io.Vec( steering.velocity );
	// The triangle belongs to the obstacle resolved above, which is why that lookup has to come
	// first.
	if ( pathRequest.onObstacle ) {
		int32_t triangle = -1;
		in.ReadS32( triangle );
		currentTriangle = pathRequest.obstacle != nullptr && triangle >= 0 ? pathRequest.obstacle->GetTriangle( static_cast<uint32_t>( triangle ) ) : nullptr;
	}
	uint8_t inGroupPath = 0;
	in.ReadU8( inGroupPath );
	if ( inGroupPath != 0 ) {
		in.Skip( 4 );
	}
	in.Skip( 2 );
	io.Vec( formationOffset );
	int32_t pathId = -1;
	in.ReadS32( pathId );
	// The owner pointer of the path is not in the unit record, so it is set again here from the
	// unit's side.
	path = pathId >= 0 ? g_PathPool.FindUsedPath( pathId ) : nullptr;
	if ( path != nullptr ) {
		path->SetOwner( this );
	}
	io.Vec( seekForce );
	io.Vec( separationForce );
	in.ReadFloat( steering.speed );
	in.ReadFloat( steering.maxSpeed );
	io.Vec( avoidanceForce );
	io.Vec( steeringForce );
	in.ReadFloat( slopeSpeedFactor );
	in.ReadFloat( collisionRadius );
	in.ReadFloat( animationSpeedBase );
	int32_t dynamicObstacle = -1;
	in.ReadS32( dynamicObstacle );
	if ( dynamicObstacle != -1 ) {
		if ( !obstacleProxy.BaseObject::ReadRecord( in ) ) {
			return false;
		}
		in.ReadU32( obstacleProxy.ownerHandle );
		in.ReadU32( obstacleProxy.linkWord );
		// The proxy is filed after its record and both extra words were read without error, so a
		// half-read one does not enter the index.
		if ( in.IsOk() && g_UnitObstacleProximityIndex.IsInitialised() ) {
			g_UnitObstacleProximityIndex.Insert( &obstacleProxy, GetSlot() & 0xFFFFu );
		}
	}
	in.ReadFloat( animationSpeedFactorA );
	uint32_t engaged = NO_HANDLE;
	in.ReadU32( engaged );
	g_PendingUnitLinks[GetSlot()][2] = engaged;
	// Same marker order as in WriteRecord. If a later marker fails, earlier ones may already be in
	// their index; UnitManagerClass::LoadState removes them when this method returns false.
	for ( PositionProxy *m : { &destinationMarker, &approachMarker, &engagementMarker } ) {
		uint8_t filed = 0;
		in.ReadU8( filed );
		if ( filed != 0 ) {
			if ( !m->BaseObject::ReadRecord( in ) ) {
				return false;
			}
			ProximityIndex *index = m->GetIndex();
			if ( in.IsOk() && index != nullptr && index->IsInitialised() ) {
				index->Insert( m, GetSlot() & 0xFFFFu );
			}
		}
	}
	return in.IsOk();
}

bool Unit::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadRecord( in, handle );
}

/*
================
Unit::WriteContinuation
================
*/
void Unit::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( damageOverTime.GetCount() );
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteFloat( n->data.rate );
		out.WriteFloat( n->data.decay );
		out.WriteU32( n->data.duration );
		out.WriteU8( n->data.decays );
	}
	out.WriteU32( neighbourCount );
	out.WriteU32Array( neighbours, neighbourCount );
	out.WriteFloat( animationSpeedFactorB );
	out.WriteFloat( animationSpeedFactorC );
	out.WriteFloat( carriedFood );
	out.WriteFloat( carriedOre );
	// The cluster itself is not saved, just the fact of membership; the loader lets the unit join
	// one again.
	out.WriteU8( obstacleCluster != nullptr ? 1 : 0 );
	out.WriteU8( slopeGroundKnown );
	out.WriteFloat( slopeGroundFactor );
	out.WriteFloat( slopeGroundX );
	out.WriteFloat( slopeGroundY );
	out.WriteS32( storedMode );
	out.WriteU8( sightResting ? 1 : 0 );
	for ( const PositionProxy *m : { &destinationMarker, &approachMarker, &engagementMarker } ) {
		out.WriteU8( m->HasProximityEntry() ? 1 : 0 );
		// The position is written for an unfiled marker too, so each marker takes 1 + 16 = 17
		// bytes.
		const float at[4] = { m->position.x, m->position.y, m->position.z, m->position.w };
		out.WriteFloatArray( at, 4 );
	}
}

namespace {
// Hands the version to Unit::ReadContinuation, which gets nothing but the reader. LoadContinuation
// sets it before the first unit is read.
uint32_t s_ReadingContinuationVersion = 1; // the manager's entry being read
}

bool Unit::ReadContinuation( Q_ByteReader &in ) {
	uint32_t count = 0;
	// The entries are matched by position, so the list must have exactly the length that
	// ReadRecord rebuilt. Another count means the stream and this unit do not belong together.
	if ( !in.ReadU32( count ) || count != damageOverTime.GetCount() ) {
		return false;
	}
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
		in.ReadFloat( n->data.rate );
		in.ReadFloat( n->data.decay );
		in.ReadU32( n->data.duration );
		in.ReadU8( n->data.decays );
	}
	// The neighbour array has a fixed size. On failure the count goes back to 0, so nothing walks
	// entries that were not read.
	if ( !in.ReadCountMax( neighbourCount, MAX_NEIGHBOURS, 4 ) ) {
		neighbourCount = 0;
		return false;
	}
	in.ReadU32Array( neighbours, neighbourCount );
	in.ReadFloat( animationSpeedFactorB );
	in.ReadFloat( animationSpeedFactorC );
	in.ReadFloat( carriedFood );
	in.ReadFloat( carriedOre );
	uint8_t cluster = 0;
	in.ReadU8( cluster );
	in.ReadU8( slopeGroundKnown );
	in.ReadFloat( slopeGroundFactor );
	in.ReadFloat( slopeGroundX );
	in.ReadFloat( slopeGroundY );
	int32_t mode = 0;
	in.ReadS32( mode );
	uint8_t resting = 0;
	uint8_t filed[3] = {};
	float	markers[3][4] = {};
	// Version 2 added 1 + 3 * 17 = 52 bytes. They stay in locals until the check below passes, so
	// a mismatch moves no marker.
	if ( s_ReadingContinuationVersion >= 2 ) {
		in.ReadU8( resting );
		for ( int32_t i = 0; i < 3; i++ ) {
			in.ReadU8( filed[i] );
			in.ReadFloatArray( markers[i], 4 );
		}
	}
	// storedMode already came in with the record; the second copy is compared, not stored, and a
	// difference shows that the stream is out of step with the units.
	if ( !in.IsOk() || mode != storedMode ) {
		return false;
	}
	if ( s_ReadingContinuationVersion >= 2 ) {
		// the markers where they stood, the reserved ones filed again (the records keep none of them)
		PositionProxy *const proxies[3] = { &destinationMarker, &approachMarker, &engagementMarker };
		for ( int32_t i = 0; i < 3; i++ ) {
			const Q_Vector at( markers[i][0], markers[i][1], markers[i][2], markers[i][3] );
			if ( filed[i] != 0 ) {
				ReserveMarker( *proxies[i], at );
			} else {
				// The record may have filed a marker that the continuation says was free, so it is
				// released first. Copying the position afterwards makes the saved one the one that
				// stays.
				if ( proxies[i]->HasProximityEntry() ) {
					ReleaseMarker( *proxies[i] );
				}
				proxies[i]->position.CopyFrom( at );
			}
		}
	}
	sightResting = resting != 0; // the fog's own planes come from its entry: no dirty mark
	// A terrain pointer cannot be saved, so a known slope is tied to the terrain of the level now
	// loaded.
	slopeGroundTerrain = slopeGroundKnown != 0 ? g_LevelTerrain : nullptr;
	// Skipped if the unit already has a cluster, so that it does not join twice.
	if ( cluster != 0 && obstacleCluster == nullptr && g_UnitServices.joinObstacleCluster != nullptr ) {
		g_UnitServices.joinObstacleCluster( this );
	}
	return true;
}

// ---- the manager ----

namespace {

constexpr int32_t  UNIT_MANAGER_VERSION = 2;
constexpr uint32_t UNITS_CONTINUATION_VERSION = 3; // 2: each unit's resting-sight flag; 3: the selection snapshots
// 80 bits are two full words and 16 bits of a third, which is where the 0xFFFF masks on words[2]
// come from.
constexpr uint32_t TYPE_BITS = UnitManagerClass::NUM_TYPE_ENTRIES;

void WriteTypeBits( Q_ByteWriter &out, const uint32_t words[3] ) {
	uint32_t set = 0;
	for ( int i = 0; i < 3; i++ ) {
		set += static_cast<uint32_t>( __builtin_popcount( i < 2 ? words[i] : words[i] & 0xFFFFu ) );
	}
	out.WriteU32( set );
	out.WriteU32( TYPE_BITS );
	out.WriteU32( words[0] );
	out.WriteU32( words[1] );
	out.WriteU32( words[2] & 0xFFFFu );
}

// A bit array resized to the 80 type bits, added bits 0.
bool ReadTypeBits( Q_ByteReader &in, uint32_t words[3] ) {
	uint32_t set = 0, bits = 0;
	if ( !in.ReadU32( set ) || !in.ReadU32( bits ) ) {
		return false;
	}
	const uint32_t count = ( bits + 31 ) / 32;
	if ( count > MAX_LIST || !in.CanRead( 4ull * count ) ) {
		return false;
	}
	words[0] = words[1] = words[2] = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t w = 0;
		in.ReadU32( w );
		if ( i < 3 ) {
			words[i] = w;
		}
	}
	// Unlike the technique bits, missing entries here are cleared. A 70-bit record has three
	// words; bits 70 to 95 are zeroed, so the third word keeps its low 6 bits.
	if ( bits < TYPE_BITS ) {
		for ( uint32_t b = bits; b < 96; b++ ) {
			words[b >> 5] &= ~( 1u << ( b & 31 ) );
		}
	}
	words[2] &= 0xFFFFu;
	return in.IsOk();
}

} // namespace

/*
================
UnitManagerClass::SaveState
================
*/
bool UnitManagerClass::SaveState( Q_File &file ) const {
	if ( units == nullptr ) {
		return false;
	}
	Q_ByteWriter out( file );
	// LoadState tells the lists apart by position alone: the first is active, the second stored.
	for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
		out.WriteU32( list->count );
		for ( const Unit *u = list->head; u != nullptr && out.IsOk(); u = u->listNext ) {
			// Written ahead of the record because the loader must claim the slot before it has a
			// unit to read into.
			out.WriteU32( u->handle.word );
			if ( !u->WriteRecord( out ) ) {
				return false;
			}
		}
	}
	WriteTypeBits( out, typeEnabled );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		WriteTypeBits( out, typeAvailable[p] );
	}
	out.WriteU8( unitDamageEnabled ? 1 : 0 );
	out.WriteFloat( fadeStep );
	out.WriteU32( lastRenderTime );
	out.WriteU8( silhouettesEnabled ? 1 : 0 );
	out.WriteU32( 0 );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		out.WriteU32( storedTypeRecordCount[p] );
		for ( uint32_t i = 0; i < storedTypeRecordCount[p]; i++ ) {
			const StoredTypeRecord &r = storedTypeRecords[p][i];
			uint8_t					bytes[StoredTypeRecord::BYTES];
			WriteStoredTypeRecord( r, bytes );
			// words w0, w1, w2, w7, w6, w3, w4, w5
			for ( int w : { 0, 1, 2, 7, 6, 3, 4, 5 } ) {
				// The eight words go out in a changed order: the fourth place in the file holds
				// word 7 and the last place word 5. LoadState applies the reverse mapping.
				out.WriteBytes( bytes + 4 * w, 4 );
			}
		}
	}
	return out.Flush();
}

/*
================
UnitManagerClass::LoadState

Each unit goes into the slot of its saved handle (generation kept); a slot that is not free fails the
section. Hidden units are in their player's list and chain but neither in the culler nor the unit index.
================
*/
bool UnitManagerClass::LoadState( Q_File &file ) {
	if ( units == nullptr ) {
		if ( !Init() ) {
			return false;
		}
	} else {
		// Either branch leaves the manager without units, so the slots named by the saved handles
		// can be taken from the free list.
		ResetForLevel();
	}
	const int32_t version = GetSavedClassVersion( SAVED_UNIT_MANAGER );
	// The save may have been made with another number of player slots. The loops below follow the
	// saved number to stay in step and drop what belongs to players beyond NUM_PLAYERS.
	const int32_t players = g_SavedArrayCounts.playerSlots;
	Q_ByteReader  in( file );
	for ( int32_t listIndex = 0; listIndex < 2; listIndex++ ) {
		uint32_t count = 0;
		if ( !in.ReadCountMax( count, NUM_UNITS, 4 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			uint32_t word = 0;
			if ( !in.ReadU32( word ) ) {
				return false;
			}
			const ObjectHandle h( word );
			if ( h.IsReleased() ) {
				return false;
			}
			// Null when the slot is not free, for example when two entries name the same one; the
			// load then fails.
			Unit *u = TakeFreeUnit( h );
			if ( u == nullptr ) {
				return false;
			}
			if ( !u->ReadRecord( in, h ) ) {
				// back to free, unfiled and without behaviour; the rest is emptied by the next load or level
				for ( PositionProxy *m : { &u->destinationMarker, &u->approachMarker, &u->engagementMarker } ) {
					// Index entries point at the proxies inside the unit, so they must go before
					// the slot returns to the free list.
					if ( m->GetIndex() != nullptr && m->HasProximityEntry() ) {
						m->GetIndex()->Remove( m );
					}
				}
				if ( u->obstacleProxy.HasProximityEntry() ) {
					g_UnitObstacleProximityIndex.Remove( &u->obstacleProxy );
				}
				if ( g_UnitServices.releaseState != nullptr ) {
					g_UnitServices.releaseState( u );
				}
				u->Reset();
				// Reset comes first, so the handle is put back for ReleaseHandle to work on.
				u->handle = h;
				u->ReleaseHandle();
				ListAppend( freeUnits, u, LIST_FREE );
				return false;
			}
			// Player and type are known once the record is read, so the player list and the chain
			// are picked here. The radius is updated before the unit enters the culler and the
			// proximity index.
			PlayerListAppend( u );
			u->AppendToTypeChain( ChainOf( u ) );
			u->UpdateRadius();
			if ( listIndex == 0 ) {
				ListAppend( activeUnits, u, LIST_ACTIVE );
				if ( g_ObjectVisibilityCuller.IsInitialised() ) {
					g_ObjectVisibilityCuller.AddObject( u );
				}
				g_UnitProximityIndex.Insert( u, u->handle.word );
			} else {
				ListAppend( storedUnits, u, LIST_STORED );
			}
		}
	}
	// A second pass, since an active unit may be linked to a stored one that is read much later.
	// All three links are set from the words parked under the unit's slot.
	for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
		for ( Unit *u = list->head; u != nullptr; u = u->listNext ) {
			const uint32_t *links = g_PendingUnitLinks[u->GetSlot()];
			u->partner = GetUnitByHandleWord( links[0] );
			u->reservedBy = GetUnitByHandleWord( links[1] );
			u->engagedUnit = GetUnitByHandleWord( links[2] );
		}
	}
	if ( !ReadTypeBits( in, typeEnabled ) ) {
		return false;
	}
	for ( int32_t p = 0; p < players; p++ ) {
		// Read into a local so that entries for surplus players are consumed without touching
		// typeAvailable.
		uint32_t words[3];
		if ( !ReadTypeBits( in, words ) ) {
			return false;
		}
		if ( p < NUM_PLAYERS ) {
			std::memcpy( typeAvailable[p], words, sizeof( words ) );
		}
	}
	uint8_t damage = 1, second = 1;
	in.ReadU8( damage );
	in.ReadFloat( fadeStep );
	in.ReadU32( lastRenderTime );
	in.ReadU8( second );
	// Matches the zero word that SaveState writes after the silhouette flag.
	in.Skip( 4 );
	unitDamageEnabled = damage != 0;
	silhouettesEnabled = second != 0;
	// Sections before version 2 end here, without stored type records.
	if ( version >= 2 ) {
		for ( int32_t p = 0; p < players; p++ ) {
			uint32_t count = 0;
			if ( !in.ReadCountMax( count, NUM_TYPE_ENTRIES, StoredTypeRecord::BYTES ) ) {
				return false;
			}
			for ( uint32_t i = 0; i < count; i++ ) {
				uint8_t saved[StoredTypeRecord::BYTES];
				uint8_t bytes[StoredTypeRecord::BYTES];
				if ( !in.ReadBytes( saved, sizeof( saved ) ) ) {
					return false;
				}
				int slot = 0;
				// slot counts places in the file while w names the word that belongs there: bytes
				// 12 to 15 of the saved form go to word 7, at bytes 28 to 31.
				for ( int w : { 0, 1, 2, 7, 6, 3, 4, 5 } ) {
					std::memcpy( bytes + 4 * w, saved + 4 * slot++, 4 );
				}
				StoredTypeRecord r;
				if ( !ReadStoredTypeRecord( bytes, r ) ) {
					return false;
				}
				if ( p < NUM_PLAYERS && !AddStoredTypeRecord( p, r ) ) {
					return false;
				}
			}
		}
	}
	return in.IsOk();
}

/*
================
UnitManagerClass::FinishLoad

Buildings come after the units: their links resolve now, and a handle that names no live building is dropped.
================
*/
void UnitManagerClass::FinishLoad() {
	if ( units == nullptr ) {
		return;
	}
	for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
		for ( Unit *u = list->head; u != nullptr; u = u->listNext ) {
			if ( u->linkedBuildingHandle.IsNone() ) {
				continue;
			}
			// Without a resolver the result is null as well, and the link is dropped. The service
			// must be installed, and the buildings loaded, before this call.
			u->linkedBuilding = g_UnitLinkServices.resolveBuilding != nullptr ? g_UnitLinkServices.resolveBuilding( u->linkedBuildingHandle.word ) : nullptr;
			if ( u->linkedBuilding == nullptr ) {
				u->linkedBuildingHandle = ObjectHandle();
				u->buildingSlot = -1;
			}
		}
	}
}

/*
================
UnitManagerClass::SaveContinuation

The orders the section rebuilds differently: the free list, each player's list and each chain, then the
step fields and each unit's remainder.
================
*/
bool UnitManagerClass::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( UNITS_CONTINUATION_VERSION );
	out.WriteU8( units != nullptr ? 1 : 0 );
	if ( units == nullptr ) {
		return out.Flush();
	}
	out.WriteU32( freeUnits.count );
	for ( const Unit *u = freeUnits.head; u != nullptr; u = u->listNext ) {
		out.WriteU32( u->GetSlot() );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		out.WriteU32( playerUnits[p].count );
		for ( const Unit *u = playerUnits[p].head; u != nullptr; u = u->playerNext ) {
			out.WriteU32( u->GetSlot() );
		}
		// Type chains and worker chains differ in number, so the pointer comparison picks the loop
		// length. Both use the unit's nextOfType link, so a unit can stand in one chain at a time.
		for ( const Unit::Chain *chains : { typeChains[p], workerChains[p] } ) {
			const int32_t n = chains == typeChains[p] ? NUM_TYPE_ENTRIES : NUM_TASK_SLOTS;
			for ( int32_t c = 0; c < n; c++ ) {
				out.WriteU32( chains[c].count );
				out.WriteU32( chains[c].cyclePosition );
				for ( const Unit *u = chains[c].first; u != nullptr; u = u->nextOfType ) {
					out.WriteU32( u->GetSlot() );
				}
			}
		}
	}
	out.WriteU32( stepGroup );
	out.WriteU32( lastAIPassTime );
	// The two-dimensional table is contiguous and goes out as one run of floats; the loader reads
	// it with the same product as its length.
	out.WriteFloatArray( &animationSpeeds[0][0], NUM_SPEED_TABLES * NUM_TYPE_ENTRIES );
	// No slot is written per unit. This works because LoadState appends the units to both lists in
	// the order in which they were saved.
	for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
		for ( const Unit *u = list->head; u != nullptr; u = u->listNext ) {
			u->WriteContinuation( out );
		}
	}
	WriteSelectionSnapshots( out );
	return out.Flush();
}

// Runs on a manager that LoadState has already filled. A false return can come after some lists
// were relinked, so the caller has to treat the whole load as failed.
bool UnitManagerClass::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	uint8_t		 setUp = 0;
	// The saved set-up flag has to agree with the present state: a continuation with units cannot
	// be applied to a manager without any, nor the other way round.
	if ( !in.ReadU32( version ) || version < 1 || version > UNITS_CONTINUATION_VERSION || !in.ReadU8( setUp ) ||
		 ( setUp != 0 ) != ( units != nullptr ) ) {
		return false;
	}
	s_ReadingContinuationVersion = version;
	if ( units == nullptr ) {
		return true;
	}
	// The range test comes before the slot is used to index units, since the number is straight
	// from the file.
	auto readSlot = [&]( Unit *&out ) {
		uint32_t slot = 0;
		if ( !in.ReadU32( slot ) || slot >= NUM_UNITS ) {
			return false;
		}
		out = &units[slot];
		return true;
	};
	// the free list: the same slots in the saved order
	uint32_t count = 0;
	// With equal counts, no slot named twice and each one in the free list, the saved order must
	// be a rearrangement of the same set. With three free slots, the file has to name exactly
	// those three.
	if ( !in.ReadU32( count ) || count != freeUnits.count ) {
		return false;
	}
	// a slot named twice would be linked twice, which breaks the list
	std::vector<uint8_t> named( NUM_UNITS, 0 );
	auto				 readOnce = [&]( Unit *&out ) {
		// The marks are shared by the free list and all player lists, so a slot may turn up once
		// in all of them together.
		if ( !readSlot( out ) || named[out->GetSlot()] != 0 ) {
			return false;
		}
		named[out->GetSlot()] = 1;
		return true;
	};
	std::vector<Unit *> order( count );
	for ( Unit *&u : order ) {
		if ( !readOnce( u ) || u->listId != LIST_FREE ) {
			return false;
		}
	}
	// Relinked after the entire order has passed its checks, so a bad slot leaves the present free
	// list intact.
	freeUnits = UnitList();
	for ( Unit *u : order ) {
		ListAppend( freeUnits, u, LIST_FREE );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		if ( !in.ReadU32( count ) || count != playerUnits[p].count ) {
			return false;
		}
		order.resize( count );
		for ( Unit *&u : order ) {
			if ( !readOnce( u ) || u->inPlayerList == 0 || u->player != p ) {
				return false;
			}
		}
		playerUnits[p] = UnitList();
		for ( Unit *u : order ) {
			PlayerListAppend( u );
		}
		// The chains as saved: a unit a behaviour took out of its chain (its task changed while it was out) is in
		// none, and a unit stands in one chain at most. Each chain's units are the player's.
		std::vector<std::vector<Unit *>> members( NUM_TYPE_ENTRIES + NUM_TASK_SLOTS );
		std::vector<uint32_t>			 cycles( members.size() );
		std::vector<uint8_t>			 filed( NUM_UNITS, 0 );
		// Type chains fill the first NUM_TYPE_ENTRIES places and worker chains the rest, the order
		// in which SaveContinuation writes them.
		for ( size_t c = 0; c < members.size(); c++ ) {
			if ( !in.ReadCountMax( count, NUM_UNITS, 4 ) || !in.ReadU32( cycles[c] ) ) {
				return false;
			}
			members[c].resize( count );
			for ( Unit *&u : members[c] ) {
				// The chain lengths are not compared with the present ones, because a unit may be
				// in no chain. What is tested is that the unit is in use, is this player's and has
				// not appeared in an earlier chain.
				if ( !readSlot( u ) || u->listId == LIST_FREE || u->player != p || filed[u->GetSlot()] != 0 ) {
					return false;
				}
				filed[u->GetSlot()] = 1;
			}
		}
		// Links are cleared for all of the player's units, not just those about to be appended; a
		// unit in no chain would otherwise keep pointing at its former neighbours.
		for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
			for ( Unit *u = list->head; u != nullptr; u = u->listNext ) {
				if ( u->player == p ) {
					u->nextOfType = u->previousOfType = nullptr;
				}
			}
		}
		for ( size_t c = 0; c < members.size(); c++ ) {
			// Past the type chains the index starts again from zero: c equal to NUM_TYPE_ENTRIES
			// is workerChains[p][0].
			Unit::Chain &chain = c < static_cast<size_t>( NUM_TYPE_ENTRIES ) ? typeChains[p][c] : workerChains[p][c - NUM_TYPE_ENTRIES];
			chain = Unit::Chain();
			for ( Unit *u : members[c] ) {
				u->AppendToTypeChain( &chain );
			}
			// Set last, since assigning an empty chain above discards the old position.
			chain.cyclePosition = cycles[c];
		}
	}
	in.ReadU32( stepGroup );
	in.ReadU32( lastAIPassTime );
	in.ReadFloatArray( &animationSpeeds[0][0], NUM_SPEED_TABLES * NUM_TYPE_ENTRIES );
	// Same walk as in SaveContinuation. The free and player lists were reordered above, but these
	// two were not touched, so each unit meets its own data.
	for ( const UnitList *list : { &activeUnits, &storedUnits } ) {
		for ( Unit *u = list->head; u != nullptr; u = u->listNext ) {
			if ( !u->ReadContinuation( in ) ) {
				return false;
			}
		}
	}
	if ( version >= 3 && !ReadSelectionSnapshots( in ) ) {
		return false;
	}
	// Leftover bytes count as failure too, which catches a stream that was read without error but
	// does not match the expected layout.
	return in.IsOk() && in.GetRemaining() == 0;
}
