/*
 * Keeps the placement, size and handle state shared by world objects, and derives from them the
 * boxes for culling and proximity tests, the sync record and the state hash. InitHandle makes a
 * handle in the released state, ActivateHandle opens it under a new generation, and ReleaseHandle
 * closes it again. Footprint objects add a radius with its size in terrain cells. Position proxies
 * pass scale changes on to their proximity index.
 */
#include "world/BaseObject.h"

#include <cstring>

#include "app/StateHash.h"
#include "base/Q_Frustum.h"
#include "database/DatLoader.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/ProximityIndex.h"

// While this is null no sync data is produced. The bytes handed over sit in a local buffer of
// AppendSyncData, so a sink must copy what it wants to keep.
SyncDataSink g_SyncDataSink = nullptr;

static constexpr int	  SURFACE_FLAG_TABLE = 43;
static constexpr uint32_t SURFACE_FLAG_ROWS = 32;

/*
================
PutFloat
================
*/
static uint8_t *PutFloat( uint8_t *out, float value ) {
	// Shifting the bits out lowest byte first gives the same bytes on any host byte order: 1.0f,
	// bits 0x3F800000, becomes 00 00 80 3F.
	uint32_t bits;
	std::memcpy( &bits, &value, sizeof( bits ) );
	for ( int i = 0; i < 4; i++ ) {
		out[i] = static_cast<uint8_t>( bits >> ( 8 * i ) );
	}
	return out + 4;
}

/*
================
AddVector
================
*/
static void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
	hash.AddFloat( v.w );
}

/*
================
BaseObject::BaseObject
================
*/
BaseObject::BaseObject()
	: cullingCell( -1 ), nextInCullingCell( nullptr ), proximityEntry( NO_PROXIMITY_ENTRY ),
	  orientation( 1.0f, 0.0f, 0.0f, 0.0f ), position( 0.0f, 0.0f, 0.0f, 1.0f ), velocity( 0.0f, 0.0f, 0.0f, 1.0f ),
	  stateFlag( false ), offset( 0.0f, 0.0f, 0.0f, 1.0f ), handle(), typeClass( -1 ),
	  cullingExtents( 0.0f, 0.0f, 0.0f, 1.0f ), extents( 0.0f, 0.0f, 0.0f, 1.0f ), scale( 1.0f, 1.0f, 1.0f, 1.0f ),
	  scaleModifier( 1.0f, 1.0f, 1.0f, 1.0f ) {
}

/*
================
BaseObject::GetPosition
================
*/
void BaseObject::GetPosition( Q_Vector &out ) const {
	out.CopyFrom( position );
}

/*
================
BaseObject::InitHandle
================
*/
void BaseObject::InitHandle( uint32_t slot, ObjectKind kind ) {
	handle = ObjectHandle::Make( slot, kind ).SetReleased( true );
}

/*
================
BaseObject::ActivateHandle
================
*/
void BaseObject::ActivateHandle() {
	// The new generation sets this use of the slot apart from handles kept from the one before.
	handle = handle.NextGeneration().SetReleased( false );
}

/*
================
BaseObject::ReleaseHandle
================
*/
void BaseObject::ReleaseHandle() {
	// Only the object's own links are forgotten here; no cell list or index is told. The object
	// must be unlinked from them first, because clearing nextInCullingCell would cut a list it is
	// still in.
	handle = handle.SetReleased( true );
	cullingCell = -1;
	nextInCullingCell = nullptr;
	proximityEntry = NO_PROXIMITY_ENTRY;
}

/*
================
BaseObject::ResetState
================
*/
void BaseObject::ResetState() {
	// Unlike ResetForReuse, this leaves the handle and the velocity as they are.
	cullingCell = -1;
	nextInCullingCell = nullptr;
	proximityEntry = NO_PROXIMITY_ENTRY;
	offset.SetZero();
	typeClass = -1;
	scale.Set( 1.0f, 1.0f, 1.0f );
	scaleModifier.Set( 1.0f, 1.0f, 1.0f );
	position.SetZero();
	orientation.SetIdentity();
	stateFlag = false;
	cullingExtents.SetZero();
	extents.SetZero();
}

/*
================
BaseObject::ResetForReuse
================
*/
void BaseObject::ResetForReuse() {
	ReleaseHandle();
	orientation.SetIdentity();
	position.SetZero();
	velocity.SetZero();
	offset.SetZero();
	cullingExtents.SetZero();
	extents.SetZero();
	scale.Set( 1.0f, 1.0f, 1.0f );
	scaleModifier.Set( 1.0f, 1.0f, 1.0f );
	typeClass = -1;
}

/*
================
BaseObject::StoreOrientation
================
*/
void BaseObject::StoreOrientation( const Q_Quaternion &q ) {
	orientation.w = q.w;
	orientation.x = q.x;
	orientation.y = q.y;
	orientation.z = q.z;
}

/*
================
BaseObject::GetScale
================
*/
Q_Vector BaseObject::GetScale() const {
	return Q_Vector( scale.x * scaleModifier.x, scale.y * scaleModifier.y, scale.z * scaleModifier.z );
}

/*
================
BaseObject::GetScaledCullingExtents
================
*/
Q_Vector BaseObject::GetScaledCullingExtents() const {
	return ScaledBy( cullingExtents, scale, scaleModifier );
}

/*
================
BaseObject::GetCullingBounds
================
*/
void BaseObject::GetCullingBounds( Q_OrientedBox &out ) const {
	// The culling box is shifted by offset and uses cullingExtents; the proximity box uses
	// neither.
	out = Q_OrientedBox( position + offset, GetScaledCullingExtents() );
}

/*
================
BaseObject::GetProximityBounds
================
*/
void BaseObject::GetProximityBounds( Q_OrientedBox &out ) const {
	out = Q_OrientedBox( Q_Vector( position.x, position.y, position.z ), GetScaledExtents() );
}

/*
================
BaseObject::IsInView
================
*/
bool BaseObject::IsInView() const {
	if ( g_ViewFrustum == nullptr ) {
		return false;
	}
	Q_OrientedBox box;
	GetCullingBounds( box );
	bool fullyInside;
	// The test uses a sphere around the box center, with the length of the extents as its radius,
	// so the object's orientation plays no part.
	return g_ViewFrustum->TestSphere( box.center, box.extents.GetLength(), fullyInside );
}

/*
================
BaseObject::WriteSyncData

The caller's label and the root's own label only name the part; neither enters the record.
================
*/
void BaseObject::WriteSyncData( const char * ) const {
	AppendSyncData();
}

/*
================
BaseObject::GetSyncData
================
*/
void BaseObject::GetSyncData( uint8_t out[SYNC_DATA_SIZE] ) const {
	// The record is twelve floats, 48 bytes: position, velocity, then orientation with w first.
	// Readers depend on this order.
	uint8_t *p = out;
	p = PutFloat( p, position.x );
	p = PutFloat( p, position.y );
	p = PutFloat( p, position.z );
	p = PutFloat( p, position.w );
	p = PutFloat( p, velocity.x );
	p = PutFloat( p, velocity.y );
	p = PutFloat( p, velocity.z );
	p = PutFloat( p, velocity.w );
	p = PutFloat( p, orientation.w );
	p = PutFloat( p, orientation.x );
	p = PutFloat( p, orientation.y );
	PutFloat( p, orientation.z );
}

/*
================
BaseObject::AppendSyncData
================
*/
void BaseObject::AppendSyncData() const {
	if ( g_SyncDataSink == nullptr ) {
		return;
	}
	uint8_t bytes[SYNC_DATA_SIZE];
	GetSyncData( bytes );
	g_SyncDataSink( bytes, SYNC_DATA_SIZE );
}

/*
================
BaseObject::AddStateToHash
================
*/
void BaseObject::AddStateToHash( StateHash &hash ) const {
	// The order of the calls is part of the result. The offset, cullingExtents, typeClass and
	// stateFlag are left out, so changes to them do not show in the hash.
	AddVector( hash, position );
	hash.AddFloat( orientation.w );
	hash.AddFloat( orientation.x );
	hash.AddFloat( orientation.y );
	hash.AddFloat( orientation.z );
	AddVector( hash, velocity );
	AddVector( hash, scale );
	AddVector( hash, scaleModifier );
	AddVector( hash, extents );
}

/*
================
BaseObject::GetSurfaceTypeFromFlags

Without a loaded table of the 32 flag rows no bit names a surface.
================
*/
int32_t BaseObject::GetSurfaceTypeFromFlags( uint32_t mask ) {
	// The length test guarantees rows 0 to 31, which the loop below reads without further checks.
	if ( g_DatabaseTables[SURFACE_FLAG_TABLE] == nullptr || g_DatabaseTableLengths[SURFACE_FLAG_TABLE] < SURFACE_FLAG_ROWS ) {
		return -1;
	}
	// The lowest set bit that names a surface wins: for mask 0x0C row 2 is tried first, and row 3
	// only if row 2 holds -1.
	for ( uint32_t bit = 0; bit < SURFACE_FLAG_ROWS; bit++ ) {
		if ( ( mask & ( 1u << bit ) ) == 0 ) {
			continue;
		}
		const int32_t surfaceType = DatLoader::GetTable43Row( static_cast<int>( bit ) )->value2;
		if ( surfaceType != -1 ) {
			return surfaceType;
		}
	}
	return -1;
}

/*
================
FootprintObject::FootprintObject
================
*/
FootprintObject::FootprintObject()
	: sightResting( false ), radius( 0.0f ), cellExtent( 0 ), previousPosition( 0.0f, 0.0f, 0.0f, 1.0f ) {
}

/*
================
FootprintObject::ClearRadius
================
*/
void FootprintObject::ClearRadius() {
	radius = 0.0f;
	// Zero cells is reached only by clearing; SetRadius stores at least 1.
	cellExtent = 0;
}

/*
================
FootprintObject::SetRadius

A radius too large for the cell count (or not a number) keeps the largest count.
================
*/
void FootprintObject::SetRadius( float newRadius ) {
	radius = newRadius;
	const float cell = g_LevelTerrain != nullptr ? g_LevelTerrain->GetCellSize() : 1.0f;
	// Rounds to the nearest cell count: with a cell size of 2, radius 5 gives 6 / 2 = 3, and
	// radius 0.5 gives 0.75, which ends as 1. The count is not refreshed if the terrain changes
	// later.
	const float cells = ( newRadius + cell * 0.5f ) / cell;
	int32_t		whole;
	// 2147483520 is the largest float below 2^31; converting a greater one to int32_t would be
	// undefined. A NaN fails both comparisons and ends with a count of 1.
	if ( cells >= 2147483520.0f ) {
		whole = 2147483520;
	} else if ( cells >= 1.0f ) {
		whole = static_cast<int32_t>( cells );
	} else {
		whole = 0;
	}
	cellExtent = whole == 0 ? 1 : whole;
}

/*
================
FootprintObject::AddStateToHash
================
*/
void FootprintObject::AddStateToHash( StateHash &hash ) const {
	BaseObject::AddStateToHash( hash );
	hash.AddFloat( radius );
	hash.AddI32( cellExtent );
	AddVector( hash, previousPosition );
	hash.AddBool( sightResting );
}

/*
================
PositionProxy::SetScale
================
*/
void PositionProxy::SetScale( const Q_Vector &newScale ) {
	if ( newScale != scale ) {
		// The scale is stored before the update because the index receives only the object and
		// must find the new size in it.
		StoreScale( newScale );
		UpdateProximityEntry();
	}
}

/*
================
PositionProxy::SetScaleModifier
================
*/
void PositionProxy::SetScaleModifier( const Q_Vector &modifier ) {
	// There is no test for an unchanged value here, so each call reaches the index.
	StoreScaleModifier( modifier );
	UpdateProximityEntry();
}

/*
================
PositionProxy::UpdateProximityEntry
================
*/
void PositionProxy::UpdateProximityEntry() {
	if ( HasProximityEntry() && index != nullptr ) {
		index->Update( this );
	}
}
