/*
 * Reads attachments, rigid shapes and attachment points from a byte stream, and edits the point
 * table in memory. Each attachment kind reads the shared part first, then its own version number
 * and fields, so calls must follow the stored order. Reading stops at the first failure with
 * false, and fields read before it keep their new values. Rigid shapes pass their body to a reader
 * from one table shared by all records, which has to be filled before typed shapes are read.
 */
#include "render/modeldata/Q_ModelAttachment.h"

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_ModelRead.h"

// Readers of the rigid-body shape types 0 to 4 (2 is no type), installed by the rigid-body code.
static const Q_RigidShapeReader *s_shapeReaders[Q_RigidShapeRecord::MAX_TYPE + 1];

/*
================
Q_ModelAttachment::Q_ModelAttachment
================
*/
Q_ModelAttachment::Q_ModelAttachment()
	: byIndex( 1 ), attachMode( -1 ), bone( -1 ), flag( 0 ), maskA( 0 ), maskB( 0 ), offset( 0.0f, 0.0f, 0.0f, 0.0f ),
	  index( -1 ) {
}

/*
================
Q_ModelAttachment::ReadShared

Version 105 or 106: flag, reference, mode, bone, flag, bits, masks; 106 adds rotation and offset.
================
*/
bool Q_ModelAttachment::ReadShared( Q_ByteReader &in ) {
	int32_t version = 0;
	if ( !in.ReadS32( version ) ) {
		return false;
	}
	// Later fields depend on the version, so an unknown one marks the stream failed instead of
	// reading on at a wrong place.
	if ( version != 105 && version != 106 ) {
		in.Fail();
		return false;
	}
	if ( !in.ReadU8( byIndex ) ) {
		return false;
	}
	// Only one form of the reference is stored: any nonzero byIndex selects the index, zero the
	// path. The member not chosen keeps its earlier value, so callers must look at byIndex first.
	const bool reference = byIndex ? in.ReadS32( index ) : ReadModelString( in, path );
	if ( !reference || !in.ReadS32( attachMode ) || !in.ReadS32( bone ) || !in.ReadU8( flag ) ||
		 !animationBits.Read( in ) || !in.ReadU32( maskA ) || !in.ReadU32( maskB ) ) {
		return false;
	}
	// Version 105 stores neither rotation nor offset; for it both keep the values they had before
	// the call.
	if ( version == 106 ) {
		return ReadModelQuaternion( in, rotation ) && ReadModelVector( in, offset );
	}
	return true;
}

/*
================
Q_ModelAttachment::MatchesMasks
================
*/
bool Q_ModelAttachment::MatchesMasks( uint32_t requestA, uint32_t requestB ) const {
	// Every bit asked for must be set in the mask; extra mask bits do no harm. With maskA 6, a
	// request of 2 gives 2 and matches, while 3 gives 2 and does not. A request of 0 matches any
	// mask.
	return ( requestA & maskA ) == requestA && ( requestB & maskB ) == requestB;
}

/*
================
Q_ChildModelAttachment::Q_ChildModelAttachment
================
*/
Q_ChildModelAttachment::Q_ChildModelAttachment()
	: childAttachMode( -1 ), childBone( -1 ), startAnimation( -1 ), independent( 0 ), alternateRandom( 0 ),
	  skinnedByParent( 0 ) {
}

/*
================
Q_ChildModelAttachment::Read

The shared part, then version 100 or 101 (101 adds skinned by parent).
================
*/
bool Q_ChildModelAttachment::Read( Q_ByteReader &in ) {
	int32_t version = 0;
	if ( !ReadShared( in ) || !in.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 && version != 101 ) {
		in.Fail();
		return false;
	}
	if ( !in.ReadS32( childAttachMode ) || !in.ReadS32( childBone ) || !in.ReadS32( startAnimation ) ||
		 !in.ReadU8( independent ) || !in.ReadU8( alternateRandom ) ) {
		return false;
	}
	// Cleared before the version test, so reading a version 100 record into a used object leaves
	// no value from an earlier version 101 record.
	skinnedByParent = 0;
	return version == 100 || in.ReadU8( skinnedByParent );
}

/*
================
Q_EffectAttachment::Read
================
*/
bool Q_EffectAttachment::Read( Q_ByteReader &in ) {
	// An effect adds no fields of its own, only a version number that must be 100.
	return ReadShared( in ) && ExpectModelS32( in, 100 );
}

/*
================
Q_ClothAttachment::Q_ClothAttachment
================
*/
Q_ClothAttachment::Q_ClothAttachment() : shapeGroup( -1 ) {
}

/*
================
Q_ClothAttachment::Read

The shared part, then version 100 or 101 (101 adds the shape group).
================
*/
bool Q_ClothAttachment::Read( Q_ByteReader &in ) {
	int32_t version = 0;
	if ( !ReadShared( in ) || !in.ReadS32( version ) ) {
		return false;
	}
	if ( version != 100 && version != 101 ) {
		in.Fail();
		return false;
	}
	// Set again here because version 100 has no shape group and the object may hold one from an
	// earlier read.
	shapeGroup = -1;
	return version == 100 || in.ReadS32( shapeGroup );
}

/*
================
Q_RigidShapeRecord::Q_RigidShapeRecord
================
*/
Q_RigidShapeRecord::Q_RigidShapeRecord()
	: type( -1 ), offset( 0.0f, 0.0f, 0.0f ), attachMode( -1 ), bone( -1 ), shape( nullptr ) {
}

/*
================
Q_RigidShapeRecord::Q_RigidShapeRecord( move )
================
*/
Q_RigidShapeRecord::Q_RigidShapeRecord( Q_RigidShapeRecord &&other )
	: type( other.type ), name( other.name ), offset( other.offset ), rotation( other.rotation ),
	  attachMode( other.attachMode ), bone( other.bone ), shape( other.shape ) {
	// Until this line both records point at the same body. Clearing the source leaves one owner,
	// so the source's destructor does not destroy the body a second time.
	other.shape = nullptr;
}

/*
================
Q_RigidShapeRecord::~Q_RigidShapeRecord
================
*/
Q_RigidShapeRecord::~Q_RigidShapeRecord() {
	FreeShape();
}

/*
================
Q_RigidShapeRecord::IsKnownType
================
*/
bool Q_RigidShapeRecord::IsKnownType( int32_t t ) {
	// Guards the indexing of s_shapeReaders, which has slots 0 to 4: -1 and 5 would fall outside
	// it, and 2 is inside but refused.
	return t == 0 || t == 1 || t == 3 || t == 4;
}

/*
================
Q_RigidShapeRecord::SetShapeReader
================
*/
bool Q_RigidShapeRecord::SetShapeReader( int32_t t, const Q_RigidShapeReader *reader ) {
	if ( !IsKnownType( t ) ) {
		return false;
	}
	// Keeps the pointer, not a copy, so the reader must stay alive while it is installed. It is
	// also needed after loading, since FreeShape looks up destroy here.
	s_shapeReaders[t] = reader;
	return true;
}

/*
================
Q_RigidShapeRecord::FreeShape

Gives the template body back to the reader of its type.
================
*/
void Q_RigidShapeRecord::FreeShape() {
	if ( shape != nullptr ) {
		// The lookup goes by the current type, so type must still be the one the shape was read
		// with.
		const Q_RigidShapeReader *reader = IsKnownType( type ) ? s_shapeReaders[type] : nullptr;
		if ( reader != nullptr && reader->destroy != nullptr ) {
			reader->destroy( type, shape );
		}
		// Makes a repeated call do nothing, as when Read frees the body and the destructor runs
		// later.
		shape = nullptr;
	}
}

/*
================
Q_RigidShapeRecord::Read

Version 1.0, type, name, offset, rotation, mode, bone, then the typed shape's own form.
================
*/
bool Q_RigidShapeRecord::Read( Q_ByteReader &in ) {
	// Has to come before type is overwritten: the old body belongs to the reader of the old type.
	// It also leaves shape null on each early return below.
	FreeShape();
	if ( !ExpectModelFloat( in, 1.0f ) || !in.ReadS32( type ) ) {
		return false;
	}
	if ( type != -1 && !IsKnownType( type ) ) {
		in.Fail();
		return false;
	}
	if ( !ReadModelString( in, name ) || !ReadModelVector( in, offset ) || !ReadModelQuaternion( in, rotation ) ||
		 !in.ReadS32( attachMode ) || !in.ReadS32( bone ) ) {
		return false;
	}
	// Type -1 ends here with no body, and must return before type is used as an index.
	if ( type == -1 ) {
		return true;
	}
	const Q_RigidShapeReader *reader = s_shapeReaders[type];
	// Nothing read so far tells how long the body is, so without a reader it cannot be skipped.
	if ( reader == nullptr || reader->read == nullptr ) {
		in.Fail();
		return false;
	}
	shape = reader->read( type, in );
	if ( shape == nullptr ) {
		in.Fail();
		return false;
	}
	// A reader may return a body although the stream failed on the way. The result is then false,
	// but the record still owns the body and frees it later.
	return in.IsOk();
}

/*
================
Q_ModelAttachmentPoint::Q_ModelAttachmentPoint
================
*/
Q_ModelAttachmentPoint::Q_ModelAttachmentPoint() {
	Reset();
}

/*
================
Q_ModelAttachmentPoint::Reset

Identity box, mode -1, bone -1, not turning.
================
*/
void Q_ModelAttachmentPoint::Reset() {
	box = Q_OrientedBox();
	attachMode = -1;
	bone = -1;
	turnWithBone = 0;
}

/*
================
Q_ModelAttachmentPoint::Read
================
*/
bool Q_ModelAttachmentPoint::Read( Q_ByteReader &in ) {
	// The order is the stored one and must agree with STORED_BYTES, 4 + 4 + 4 + 1 + 48 = 61, which
	// the table uses to check its size beforehand.
	return ExpectModelS32( in, VERSION ) && in.ReadS32( attachMode ) && in.ReadS32( bone ) &&
		   in.ReadU8( turnWithBone ) && ReadModelBox( in, box );
}

/*
================
Q_AttachmentPointTable::Read
================
*/
bool Q_AttachmentPointTable::Read( Q_ByteReader &in ) {
	kinds.clear();
	uint32_t kindCount = 0;
	if ( !ExpectModelS32( in, VERSION ) || !in.ReadCount( kindCount, 4 ) ) {
		return false;
	}
	std::vector<uint32_t> counts( kindCount );
	// Summed in 64 bits because 32 could wrap: two counts of 3000000000 make 6000000000.
	uint64_t			  total = 0;
	for ( uint32_t k = 0; k < kindCount; k++ ) {
		if ( !in.ReadU32( counts[k] ) ) {
			return false;
		}
		total += counts[k];
	}
	// Checks the whole size before any point is allocated, so a damaged count cannot ask for huge
	// arrays. Counts 2 and 3 need 5 * 61 = 305 bytes.
	if ( !in.CanRead( total * Q_ModelAttachmentPoint::STORED_BYTES ) ) {
		in.Fail();
		return false;
	}
	kinds.resize( kindCount );
	for ( uint32_t k = 0; k < kindCount; k++ ) {
		kinds[k].resize( counts[k] );
		for ( uint32_t p = 0; p < counts[k]; p++ ) {
			if ( !kinds[k][p].Read( in ) ) {
				// A failure here leaves the table at its full size, with the points not yet read
				// at their defaults.
				return false;
			}
		}
	}
	return true;
}

/*
================
Q_AttachmentPointTable::GetCount
================
*/
uint32_t Q_AttachmentPointTable::GetCount( uint32_t kind ) const {
	return kind < kinds.size() ? static_cast<uint32_t>( kinds[kind].size() ) : 0;
}

/*
================
Q_AttachmentPointTable::GetPoint
================
*/
const Q_ModelAttachmentPoint *Q_AttachmentPointTable::GetPoint( uint32_t kind, uint32_t index ) const {
	if ( kind >= kinds.size() || index >= kinds[kind].size() ) {
		return nullptr;
	}
	// Points into the vector, so Add or Remove on the table can make the result invalid. CopyPoint
	// gives a value that outlasts such edits.
	return &kinds[kind][index];
}

/*
================
Q_AttachmentPointTable::CopyPoint
================
*/
bool Q_AttachmentPointTable::CopyPoint( uint32_t kind, uint32_t index, Q_ModelAttachmentPoint &out ) const {
	const Q_ModelAttachmentPoint *point = GetPoint( kind, index );
	if ( point == nullptr ) {
		return false;
	}
	out = *point;
	return true;
}

/*
================
Q_AttachmentPointTable::Add
================
*/
void Q_AttachmentPointTable::Add( const Q_ModelAttachmentPoint &point, uint32_t kind ) {
	if ( kind >= kinds.size() ) {
		// Adding to kind 3 of a table with one kind resizes it to 4, leaving kinds 1 and 2 empty.
		kinds.resize( static_cast<size_t>( kind ) + 1 );
	}
	kinds[kind].push_back( point );
}

/*
================
Q_AttachmentPointTable::Remove

Removing the last point of a kind frees its array.
================
*/
bool Q_AttachmentPointTable::Remove( uint32_t index, uint32_t kind ) {
	// The index comes first in this method, unlike GetPoint and CopyPoint, which take the kind
	// first.
	if ( kind >= kinds.size() || index >= kinds[kind].size() ) {
		return false;
	}
	kinds[kind].erase( kinds[kind].begin() + index );
	if ( kinds[kind].empty() ) {
		// A fresh vector drops the storage that erase keeps. The empty kind stays in the table, so
		// later kinds keep their numbers.
		kinds[kind] = std::vector<Q_ModelAttachmentPoint>();
	}
	return true;
}
