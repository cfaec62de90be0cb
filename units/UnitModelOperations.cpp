// The unit's bone queries by flag and by index, its selection box and its ground decal.

#include "app/GameClock.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitTypeFields.h"
#include "world/WorldModel.h"

// Both colours of every unit's ground decal.
static constexpr uint32_t SHADOW_DECAL_COLOUR = 0xFFFFFFFFu;
// Grown onto the larger ground half extent of box 0 to make the selection box.
static constexpr float	  SELECTION_BOX_MARGIN = 0.6f;

// ---- bones ----

/*
================
Unit::FindBoneByFlagBit

The first bone whose flags hold bit b; -1 when none does, without a model or for a bit outside 0..31.
================
*/
int32_t Unit::FindBoneByFlagBit( uint32_t bit ) const {
	if ( model == nullptr || bit > 31 ) {
		return -1;
	}
	const uint32_t mask = 1u << bit;
	for ( uint32_t b = 0; b < model->GetBoneCount(); b++ ) {
		if ( ( model->GetBoneFlags( b ) & mask ) != 0 ) {
			return static_cast<int32_t>( b );
		}
	}
	return -1;
}

bool Unit::GetBoneModelPositionByMask( uint32_t bit, Q_Vector &out ) const {
	return GetBonePosition( FindBoneByFlagBit( bit ), out );
}

/*
================
Unit::GetBoneWorldPositionByMask

The bone's scaled model position on the simulation matrix, or on the render one; out is left alone when
no bone has the bit.
================
*/
bool Unit::GetBoneWorldPositionByMask( uint32_t bit, Q_Vector &out, bool render ) const {
	Q_Vector p;
	if ( !GetBonePosition( FindBoneByFlagBit( bit ), p ) ) {
		return false;
	}
	const Q_Quaternion &q = render ? renderOrientation : orientation;
	const Q_Vector	   &at = render ? renderPosition : position;
	q.RotateVector( p );
	out.Set( at.x + p.x, at.y + p.y, at.z + p.z );
	return true;
}

bool Unit::GetBoneModelRotationByMask( uint32_t bit, Q_Quaternion &out ) const {
	const int32_t bone = FindBoneByFlagBit( bit );
	return bone >= 0 && model->GetBoneRotation( static_cast<uint32_t>( bone ), out );
}

/*
================
Unit::GetBoneWorldRotationByMask

The bone's rotation is read from the model, but the answer is the unit's own rotation (simulation or
render): the hit and launch effects that ask are turned with the unit, not with the bone.
================
*/
bool Unit::GetBoneWorldRotationByMask( uint32_t bit, Q_Quaternion &out, bool render ) const {
	Q_Quaternion bone;
	if ( !GetBoneModelRotationByMask( bit, bone ) ) {
		return false;
	}
	out = render ? renderOrientation : orientation;
	return true;
}

// A bone the model lacks answers false and leaves out alone.
bool Unit::GetBoneWorldPosition( int32_t bone, Q_Vector &out ) const {
	Q_Vector p;
	if ( !GetBonePosition( bone, p ) ) {
		return false;
	}
	orientation.RotateVector( p );
	out.Set( position.x + p.x, position.y + p.y, position.z + p.z );
	return true;
}

bool Unit::GetBoneWorldRotation( int32_t bone, Q_Quaternion &out ) const {
	Q_Quaternion q;
	if ( model == nullptr || bone < 0 || !model->GetBoneRotation( static_cast<uint32_t>( bone ), q ) ) {
		return false;
	}
	out = orientation;
	return true;
}

// ---- selection box ----

/*
================
Unit::BuildSelectionBox

Box 0 of the model data made square on the ground (every half extent max( x, y ) + 0.6) becomes the
model data's only kind-3 box. The model data is shared, so every unit of the type gets the same box.
================
*/
bool Unit::BuildSelectionBox() {
	if ( model == nullptr || !model->ReplaceWithSquareBox( 0, 3, SELECTION_BOX_MARGIN ) ) {
		return false;
	}
	UpdateBoundsFromModel();
	return true;
}

// ---- ground decal ----

/*
================
Unit::CreateShadowDecal

A decal of the type's own decal type at the render time that never fades, sized at once to the type's
two decal sizes. None for a type without a decal type or when the decal pool is not set up; the frame's
update places it.
================
*/
void Unit::CreateShadowDecal() {
	ReleaseShadowDecal();
	if ( typeRecord == nullptr ) {
		return;
	}
	const int32_t  type = UnitTypeValue::ShadowDecalType( *typeRecord );
	const uint32_t handle = type >= 0 && g_UnitPresentation.createShadowDecal != nullptr ? g_UnitPresentation.createShadowDecal( type, g_GameClock.GetRenderTime(), UnitTypeValue::ShadowDecalSizeX( *typeRecord ),
																																 UnitTypeValue::ShadowDecalSizeY( *typeRecord ), SHADOW_DECAL_COLOUR ) :
																						   0u;
	if ( handle != 0 ) {
		shadowDecal = handle;
	}
}

void Unit::ReleaseShadowDecal() {
	if ( shadowDecal != NO_HANDLE && g_UnitPresentation.releaseDecal != nullptr ) {
		g_UnitPresentation.releaseDecal( shadowDecal );
	}
	shadowDecal = NO_HANDLE;
}
