/*
 * Saves and loads the state of world objects as plain runs of fields. SaveState and LoadState put
 * a writer or reader on the file and pass it to WriteRecord and ReadRecord, which in the deeper
 * classes call the base class's record first, so one stream serves a whole class chain. Nothing in
 * the stream names a field, so each pair must list the same fields in the same order. Culler and
 * proximity index registrations are not saved; reading forgets them, and the object has to be
 * filed again afterwards.
 */
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "world/BaseObject.h"
#include "world/FlammableObject.h"

/*
===============================================================================

	Saved records of the object roots. Each class writes its base class's
	record first; a record has no version of its own, the BaseObject record's
	comes from the saved game's class-version table.

===============================================================================
*/

namespace {

// From this version on the record carries the modifier's four floats, 16 bytes: 121 + 16 = 137.
constexpr int32_t  BASE_OBJECT_SCALE_MODIFIER_VERSION = 2;
constexpr uint32_t FIRE_TAIL_BYTES = 4; // the source player after the emitters

// All four components are stored, w too, so a vector takes 16 bytes.
void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

void ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	in.ReadFloat( v.x );
	in.ReadFloat( v.y );
	in.ReadFloat( v.z );
	in.ReadFloat( v.w );
}

// Here w goes first, whereas WriteVector puts it last; ReadQuaternion depends on this order.
void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	out.WriteFloat( q.w );
	out.WriteFloat( q.x );
	out.WriteFloat( q.y );
	out.WriteFloat( q.z );
}

void ReadQuaternion( Q_ByteReader &in, Q_Quaternion &q ) {
	in.ReadFloat( q.w );
	in.ReadFloat( q.x );
	in.ReadFloat( q.y );
	in.ReadFloat( q.z );
}

} // namespace

/*
================
BaseObject::ForgetRegistration
================
*/
void BaseObject::ForgetRegistration() {
	cullingCell = -1;
	nextInCullingCell = nullptr;
	proximityEntry = NO_PROXIMITY_ENTRY;
}

// The sizes add up to RECORD_BYTES: orientation, position and velocity 48, flag 1, offset 16,
// handle and type class 8, four vectors 64, together 137. A field added here changes that sum and
// needs a new class version, with a branch in ReadRecord for older saved games.
void BaseObject::WriteRecord( Q_ByteWriter &out ) const {
	WriteQuaternion( out, orientation );
	WriteVector( out, position );
	WriteVector( out, velocity );
	out.WriteU8( stateFlag ? 1 : 0 );
	WriteVector( out, offset );
	out.WriteU32( handle.word );
	out.WriteS32( typeClass );
	WriteVector( out, cullingExtents );
	WriteVector( out, extents );
	WriteVector( out, scale );
	WriteVector( out, scaleModifier );
}

/*
================
BaseObject::ReadRecord

Version 1 has no scale modifier: its x, y and z become 1, w is kept. The
handle word comes back as saved, released bit included.
================
*/
bool BaseObject::ReadRecord( Q_ByteReader &in ) {
	// Done before the first read, so even a record that turns out short leaves the object
	// unregistered.
	ForgetRegistration();
	// The version table must already hold the saved game's values. With a wrong version the reader
	// would take 16 bytes too many or too few, and every later field would be shifted.
	const int32_t version = GetSavedClassVersion( SAVED_BASE_OBJECT );
	uint8_t		  flag = 0;
	ReadQuaternion( in, orientation );
	ReadVector( in, position );
	ReadVector( in, velocity );
	in.ReadU8( flag );
	stateFlag = flag != 0;
	ReadVector( in, offset );
	in.ReadU32( handle.word );
	in.ReadS32( typeClass );
	ReadVector( in, cullingExtents );
	ReadVector( in, extents );
	ReadVector( in, scale );
	if ( version >= BASE_OBJECT_SCALE_MODIFIER_VERSION ) {
		ReadVector( in, scaleModifier );
	} else {
		scaleModifier.x = 1.0f;
		scaleModifier.y = 1.0f;
		scaleModifier.z = 1.0f;
	}
	// The reads above are not checked one by one; this reports them together. On false some
	// members may already be overwritten, so the object must not be used as loaded.
	return in.IsOk();
}

bool BaseObject::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteRecord( out );
	return out.Flush();
}

bool BaseObject::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadRecord( in );
}

/*
================
FootprintObject records
================
*/
void FootprintObject::WriteRecord( Q_ByteWriter &out ) const {
	BaseObject::WriteRecord( out );
	out.WriteFloat( radius );
	out.WriteS32( cellExtent );
	WriteVector( out, previousPosition );
}

bool FootprintObject::ReadRecord( Q_ByteReader &in ) {
	// The base record decides where the footprint fields begin, so nothing more is read once it
	// has failed.
	if ( !BaseObject::ReadRecord( in ) ) {
		return false;
	}
	sightResting = false;
	in.ReadFloat( radius );
	in.ReadS32( cellExtent );
	ReadVector( in, previousPosition );
	return in.IsOk();
}

bool FootprintObject::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteRecord( out );
	return out.Flush();
}

bool FootprintObject::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadRecord( in );
}

/*
================
PositionProxy and FootprintProxy records
================
*/
bool PositionProxy::LoadState( Q_File &file ) {
	if ( !BaseObject::LoadState( file ) ) {
		return false;
	}
	UpdateRegistration();
	return true;
}

// Both calls are virtual. For a plain proxy the culling call does nothing, and only the index
// entry matters.
void PositionProxy::UpdateRegistration() {
	UpdateCullingCell();
	UpdateProximityEntry();
}

bool FootprintProxy::SaveState( Q_File &file ) const {
	// The base call uses a writer of its own and flushes it before the second writer starts, which
	// keeps the two words behind the root record in the file.
	if ( !PositionProxy::SaveState( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU32( ownerHandle );
	out.WriteU32( linkWord );
	return out.Flush();
}

bool FootprintProxy::LoadState( Q_File &file ) {
	// By the time the two words are read, the base call has already run UpdateRegistration, so
	// that step sees their values from before the load.
	if ( !PositionProxy::LoadState( file ) ) {
		return false;
	}
	Q_ByteReader in( file );
	in.ReadU32( ownerHandle );
	in.ReadU32( linkWord );
	return in.IsOk();
}

/*
================
FireEmitter records
================
*/
void FireEmitter::WriteRecord( Q_ByteWriter &out ) const {
	WriteVector( out, position );
	WriteQuaternion( out, rotation );
	out.WriteS32( bone );
	out.WriteS32( kind );
	out.WriteFloat( startFraction );
	out.WriteFloat( fullFraction );
}

bool FireEmitter::ReadRecord( Q_ByteReader &in ) {
	// The effect is not part of the record; a loaded emitter starts with 0 instead of keeping a
	// number from before the load.
	effect = 0;
	ReadVector( in, position );
	ReadQuaternion( in, rotation );
	in.ReadS32( bone );
	in.ReadS32( kind );
	in.ReadFloat( startFraction );
	in.ReadFloat( fullFraction );
	// A kind other than these three rejects the record, and with it the load of the whole
	// flammable object.
	const bool knownKind =
		kind == FlammableObject::KIND_LOW || kind == FlammableObject::KIND_MID || kind == FlammableObject::KIND_HIGH;
	return in.IsOk() && knownKind;
}

bool FireEmitter::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteRecord( out );
	return out.Flush();
}

bool FireEmitter::LoadState( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadRecord( in );
}

/*
================
FlammableObject records
================
*/
void FlammableObject::ResetForLoad() {
	// Must come before ReadRecord, which overwrites the emitters pointer without freeing an
	// earlier array.
	FreeFireEmitters();
	fireValue = 0.0f;
	// This flag and the next are not in the record, so they keep these values after a load.
	fireShown = false;
	emitterEffects = false;
	lastSpreadTime = 0;
	spreadInterval = 0;
	fireSourcePlayer = -1;
}

void FlammableObject::WriteRecord( Q_ByteWriter &out ) const {
	FootprintObject::WriteRecord( out );
	out.WriteFloat( fireValue );
	out.WriteU32( emitterCount );
	out.WriteU32( lastSpreadTime );
	out.WriteU32( spreadInterval );
	for ( uint32_t i = 0; i < emitterCount; i++ ) {
		emitters[i].WriteRecord( out );
	}
	out.WriteS32( fireSourcePlayer );
}

bool FlammableObject::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteRecord( out );
	return out.Flush();
}

/*
================
FlammableObject::LoadState

The emitter count is checked against its bound and the bytes left before
the array is allocated.
================
*/
bool FlammableObject::LoadState( Q_File &file ) {
	ResetForLoad();
	Q_ByteReader in( file );
	return ReadRecord( in );
}

bool FlammableObject::ReadRecord( Q_ByteReader &in ) {
	uint32_t count = 0;
	if ( !FootprintObject::ReadRecord( in ) || !in.ReadFloat( fireValue ) || !in.ReadU32( count ) ||
		 !in.ReadU32( lastSpreadTime ) || !in.ReadU32( spreadInterval ) ) {
		return false;
	}
	// The product is formed in 64 bits so that it cannot wrap for a large count. A count of 3
	// needs three emitter records plus the 4 tail bytes still unread.
	if ( count > MAX_EMITTERS || !in.CanRead( static_cast<uint64_t>( count ) * FireEmitter::RECORD_BYTES + FIRE_TAIL_BYTES ) ) {
		return false;
	}
	if ( count > 0 ) {
		emitters = new FireEmitter[count];
		// Set before the records are read, so that array and count agree even when an emitter
		// fails and the load stops halfway.
		emitterCount = count;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( !emitters[i].ReadRecord( in ) ) {
				return false;
			}
		}
	}
	return in.ReadS32( fireSourcePlayer );
}
