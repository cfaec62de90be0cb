/*
 * Ties a building to its loaded model and to what is registered for it elsewhere: obstacle,
 * footprint entry, attached sound, places of power and effects. InitModel fetches the model and
 * sets its scale; boxes and bones are then read in the model's own space, and the world variants
 * turn them by orientation and move them by position for the footprint and picking. Calls to other
 * systems go through tables of function pointers that may be null, and each use checks its pointer
 * and falls back. The added ground box is derived from the current model, so ReleaseModel drops
 * both together.
 */
#include <cstdio>

#include "base/Q_Fatal.h"
#include "base/Q_Math.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuildingManager.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModelInstance.h"

static constexpr float FOOTPRINT_GROWTH = 0.1f;
static constexpr float LINK_TOLERANCE = 1e-8f;

/*
================
Building::InitGatherFlagModel
================
*/
void Building::InitGatherFlagModel() {
	// Cleared first, so a type that keeps no gather points, or a run without the flag service,
	// ends with no flag instead of the one from an earlier type.
	gatherFlagModel = nullptr;
	if ( typeRecord != nullptr && BuildingTypeValue::KeepsGatherPoints( *typeRecord ) &&
		 g_VisualBuildingResources.getGatherFlag != nullptr ) {
		gatherFlagModel = g_VisualBuildingResources.getGatherFlag( BuildingTypeValue::Side( *typeRecord ) );
	}
}

/*
================
Building::InitModel

Loads the type's model; a model service that cannot load it is fatal. Without a model service
(a headless run) the building has no model.
================
*/
void Building::InitModel() {
	// The old model goes first, so calling this again for another type does not leave the previous
	// model unreleased.
	ReleaseModel();
	modelHalfHeight = 0.0f;
	if ( typeRecord == nullptr || g_WorldModelServices.createModel == nullptr ) {
		return;
	}
	const int32_t resource = BuildingTypeValue::ModelResource( *typeRecord );
	model = g_WorldModelServices.createModel( resource );
	if ( model == nullptr ) {
		char	 narrow[64];
		char16_t wide[64];
		std::snprintf( narrow, sizeof( narrow ), "Model initialization failed, resource ID: %d", static_cast<int>( resource ) );
		uint32_t i = 0;
		// Widens the ASCII message one character at a time. The bound of 63 leaves room for the
		// terminating zero in the last element of wide.
		for ( ; narrow[i] != 0 && i < 63; i++ ) {
			wide[i] = static_cast<char16_t>( narrow[i] );
		}
		wide[i] = 0;
		FatalBuilding( wide, u"Building::InitModel" );
	}
	// The half height must be known before the scale is set below, because ApplyModelScale
	// multiplies it into scaledHalfHeight. A model without a bounds box keeps 0.
	WorldModelPoint bounds;
	if ( model->GetAttachmentPoint( POINT_BOUNDS, 0, bounds ) ) {
		modelHalfHeight = 0.5f * bounds.halfExtents.z;
	}
	const ModelRecord *record = DbRowChecked<ModelRecord>( 2, resource );
	// A missing record leaves the scale modifier as it was.
	if ( record != nullptr ) {
		SetScaleModifier( Q_Vector( record->value3, record->value4, record->value5, 1.0f ) );
	}
	// Still needed after SetScaleModifier, which returns early when the modifier is unchanged;
	// without this call a newly created model with the same modifier would not receive the
	// building's scale.
	ApplyModelScale();
}

/*
================
Building::ReleaseModel
================
*/
void Building::ReleaseModel() {
	// Without a release service the pointer is simply dropped. A second call finds a null model
	// and releases nothing.
	if ( model != nullptr && g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( model );
	}
	model = nullptr;
	groundBoxAdded = false;
}

// The overall scale goes to a model instance; the half height follows.
void Building::ApplyModelScale() {
	const Q_Vector overall = GetScale();
	// The cast gives null for a missing model and for other kinds of model; those skip the
	// instance scale but still get scaledHalfHeight. With modelHalfHeight 4 and an overall z scale
	// of 1.5 the result is 6.
	if ( WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model ) ) {
		instance->GetInstance().SetScale( overall, false );
	}
	scaledHalfHeight = overall.z * modelHalfHeight;
}

/*
================
Building::SetModelOwner

The model's event handlers find the building through the instance's owner.
================
*/
void Building::SetModelOwner() {
	if ( WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model ) ) {
		instance->GetInstance().SetOwner( this );
	}
}

/*
================
Building::SetScale
================
*/
void Building::SetScale( const Q_Vector &v ) {
	// Exact comparison of x, y and z; w is ignored. An unchanged scale skips all the refiling
	// below.
	if ( v.x == scale.x && v.y == scale.y && v.z == scale.z ) {
		return;
	}
	// Stored before the refreshes, since ApplyModelScale reads the scale back through GetScale.
	StoreScale( v );
	UpdateCullingCell();
	UpdateProximityEntry();
	ApplyModelScale();
	RefreshWorkSlots();
}

/*
================
Building::SetScaleModifier
================
*/
void Building::SetScaleModifier( const Q_Vector &v ) {
	// Same pattern as SetScale, for the factor that InitModel takes from the model record.
	if ( v.x == scaleModifier.x && v.y == scaleModifier.y && v.z == scaleModifier.z ) {
		return;
	}
	StoreScaleModifier( v );
	UpdateCullingCell();
	UpdateProximityEntry();
	ApplyModelScale();
	RefreshWorkSlots();
}

/*
================
Building::CopyModelBounds
================
*/
void Building::CopyModelBounds() {
	// Takes half extents only, not the box centres. Each is replaced only when the model has that
	// box, so a model lacking one keeps the earlier value.
	Q_OrientedBox box;
	if ( GetAttachmentPointTransform( POINT_BOUNDS, 0, box ) ) {
		extents = Q_Vector( box.extents.x, box.extents.y, box.extents.z, 1.0f );
	}
	if ( GetAttachmentPointTransform( POINT_CULLING, 0, box ) ) {
		cullingExtents = Q_Vector( box.extents.x, box.extents.y, box.extents.z, 1.0f );
	}
}

/*
================
Building::EnsureGroundBox

A model without a ground box gets a cube from its bounds box: each half extent the larger of
the bounds' x and y plus 0.5.
================
*/
void Building::EnsureGroundBox() {
	// Reset before the early returns, so a box made for a previous model cannot remain in use. A
	// model with its own ground box keeps that one.
	groundBoxAdded = false;
	if ( model == nullptr || model->CountAttachmentPoints( POINT_GROUND ) != 0 ) {
		return;
	}
	WorldModelPoint bounds;
	if ( !model->GetAttachmentPoint( POINT_BOUNDS, 0, bounds ) ) {
		return;
	}
	// Bounds of 3 by 5 give e = 5.5, a cube with that half extent on all three axes, centred on
	// the bounds box.
	const float e = ( bounds.halfExtents.x > bounds.halfExtents.y ? bounds.halfExtents.x : bounds.halfExtents.y ) + 0.5f;
	groundBox = Q_OrientedBox( bounds.centre, Q_Vector( e, e, e, 1.0f ) );
	groundBoxAdded = true;
}

/*
================
Building::GetAttachmentPointCount
================
*/
uint32_t Building::GetAttachmentPointCount( int32_t category ) const {
	const uint32_t own = model != nullptr ? model->CountAttachmentPoints( category ) : 0;
	// The added box exists only when the model had no ground box of its own, so the ground count
	// then becomes 1.
	return category == POINT_GROUND && groundBoxAdded ? own + 1 : own;
}

/*
================
Building::GetAttachmentPointTransform
================
*/
bool Building::GetAttachmentPointTransform( int32_t category, int32_t index, Q_OrientedBox &out ) const {
	// Answered before the model is asked, so callers see the added box like one of the model's
	// own. It matches the extra entry reported by GetAttachmentPointCount.
	if ( category == POINT_GROUND && groundBoxAdded && index == 0 ) {
		out = groundBox;
		return true;
	}
	WorldModelPoint point;
	if ( model == nullptr || !model->GetAttachmentPoint( category, index, point ) ) {
		return false;
	}
	out = Q_OrientedBox( point.centre, point.halfExtents );
	return true;
}

/*
================
Building::GetAttachmentPointWorldTransform
================
*/
bool Building::GetAttachmentPointWorldTransform( int32_t category, int32_t index, Q_OrientedBox &out ) const {
	if ( !GetAttachmentPointTransform( category, index, out ) ) {
		return false;
	}
	// Rotation comes before translation, so the centre turns about the building's origin and not
	// the world's. A centre of (2, 0, 1), with a rotation that carries x onto y and a position of
	// (10, 10, 0), ends at (10, 12, 1). The half extents stay as they are, and the box takes the
	// building's orientation.
	Q_Vector c = out.center;
	orientation.RotateVector( c );
	out.center = Q_Vector( c.x + position.x, c.y + position.y, c.z + position.z, 1.0f );
	out.orientation = orientation;
	return true;
}

bool Building::IsAnimationPlaying() const {
	return model != nullptr && model->IsAnimationPlaying();
}

bool Building::IsAnimationPaused() const {
	return model != nullptr && model->IsAnimationPaused();
}

// The footprint box in the world.
bool Building::GetFootprintWorldBox( Q_OrientedBox &out ) const {
	return GetAttachmentPointWorldTransform( POINT_FOOTPRINT, 0, out );
}

// ---- bones ----

uint32_t Building::GetBoneCount() const {
	return model != nullptr ? model->GetBoneCount() : 0;
}

uint32_t Building::GetBoneFlags( uint32_t bone ) const {
	return model != nullptr ? model->GetBoneFlags( bone ) : 0;
}

/*
================
Building::FindDoorBone

The first bone whose flags hold the door bit; -1 when none.
================
*/
void Building::FindDoorBone() {
	// -1 also covers a building without a model, whose bone count is 0. GetBoneWorldPosition
	// refuses negative indices, so the value can be passed on unchecked.
	doorBone = -1;
	const uint32_t count = GetBoneCount();
	for ( uint32_t b = 0; b < count; b++ ) {
		if ( ( GetBoneFlags( b ) & DOOR_BONE_FLAG ) != 0 ) {
			doorBone = static_cast<int32_t>( b );
			return;
		}
	}
}

// A bone's position turned and moved by the building.
bool Building::GetBoneWorldPosition( int32_t bone, Q_Vector &out ) const {
	// The model writes its local position into out, which is then transformed in place.
	if ( model == nullptr || bone < 0 || !model->GetBonePosition( static_cast<uint32_t>( bone ), out ) ) {
		return false;
	}
	orientation.RotateVector( out );
	out = Q_Vector( out.x + position.x, out.y + position.y, out.z + position.z, 1.0f );
	return true;
}

/*
================
Building::GetBonePositionByFlag
================
*/
bool Building::GetBonePositionByFlag( uint32_t bit, Q_Vector &out ) const {
	const uint32_t count = GetBoneCount();
	for ( uint32_t b = 0; b < count; b++ ) {
		if ( ( GetBoneFlags( b ) & bit ) != 0 ) {
			// The first flagged bone decides: if its position cannot be read the result is false,
			// and later bones with the same bit are not tried.
			return GetBoneWorldPosition( static_cast<int32_t>( b ), out );
		}
	}
	return false;
}

/*
================
Building::GetBoneMapPositionByFlag

x and y of the bone without the building's transform.
================
*/
bool Building::GetBoneMapPositionByFlag( uint32_t bit, float &outX, float &outY ) const {
	const uint32_t count = GetBoneCount();
	for ( uint32_t b = 0; b < count; b++ ) {
		Q_Vector p;
		// Here a flagged bone whose position cannot be read is passed over and the search goes on.
		// The model needs no null check, because the bone count is 0 without one.
		if ( ( GetBoneFlags( b ) & bit ) != 0 && model->GetBonePosition( b, p ) ) {
			outX = p.x;
			outY = p.y;
			return true;
		}
	}
	return false;
}

// ---- footprint and obstacle ----

/*
================
Building::RegisterObstacle
================
*/
void Building::RegisterObstacle() {
	// 0 stands for no obstacle. The footprint is filed in either case, since picking it up from
	// the index does not depend on the obstacle.
	obstacle = g_BuildingServices.createObstacle != nullptr ? g_BuildingServices.createObstacle( this ) : 0;
	UpdateFootprintProxy();
}

/*
================
Building::UnregisterObstacle

Releases the obstacle, reclustering its other members when some remain.
================
*/
void Building::UnregisterObstacle() {
	RemoveFootprintProxy();
	if ( obstacle != 0 ) {
		// The building leaves the obstacle before its fate is decided. Without the removal service
		// no members count as remaining, and the obstacle is released whole.
		const bool othersRemain =
			g_BuildingServices.removeObstacleMember != nullptr && g_BuildingServices.removeObstacleMember( obstacle, this );
		if ( othersRemain ) {
			if ( g_BuildingServices.releaseAndRecluster != nullptr ) {
				g_BuildingServices.releaseAndRecluster( obstacle, this );
			}
		} else if ( g_BuildingServices.releaseObstacle != nullptr ) {
			g_BuildingServices.releaseObstacle( obstacle );
		}
	}
	// Forgetting the obstacle makes a repeated call skip the release above.
	obstacle = 0;
}

/*
================
Building::UpdateFootprintProxy

Files the footprint rectangle (the ground box grown by 0.1 x sqrt 2) in the footprint index.
================
*/
void Building::UpdateFootprintProxy() {
	// The old entry is taken out before the proxy's position and extents change. A building
	// without a footprint box then stays out of the index.
	RemoveFootprintProxy();
	Q_OrientedBox box;
	if ( !GetFootprintWorldBox( box ) ) {
		return;
	}
	Q_Vector c[4];
	box.GetExpandedCorners( c[0], c[1], c[2], c[3], FOOTPRINT_GROWTH );
	// The index entry is axis-aligned, so the turned corners are reduced to their minimum and
	// maximum. Corners spanning x from 4 to 10 give a half extent of 3; z stays 0.
	float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
	for ( const Q_Vector &v : c ) {
		x0 = v.x < x0 ? v.x : x0;
		x1 = v.x > x1 ? v.x : x1;
		y0 = v.y < y0 ? v.y : y0;
		y1 = v.y > y1 ? v.y : y1;
	}
	footprintProxy.position = Q_Vector( box.center.x, box.center.y, box.center.z, 1.0f );
	footprintProxy.extents = Q_Vector( ( x1 - x0 ) * 0.5f, ( y1 - y0 ) * 0.5f, 0.0f, 1.0f );
	footprintProxy.handle = handle;
	if ( g_BuildingObstacleProximityIndex.IsInitialised() ) {
		g_BuildingObstacleProximityIndex.Insert( &footprintProxy, GetHandle().GetSlot() );
	}
}

/*
================
Building::RemoveFootprintProxy
================
*/
void Building::RemoveFootprintProxy() {
	// Both checks let this run for a building that was never filed, as happens on the first
	// UpdateFootprintProxy.
	if ( footprintProxy.HasProximityEntry() && g_BuildingObstacleProximityIndex.IsInitialised() ) {
		g_BuildingObstacleProximityIndex.Remove( &footprintProxy );
	}
}

// ---- picking ----

// A box counts when the ground at its centre is not above its top and the ray hits it; with a distance, only
// when the ray enters it (or leaves it, from inside) less than that far along.
static bool BoxCounts( const Q_OrientedBox &box, const Q_Ray &ray, float distance ) {
	// Without a terrain service the ground counts as height 0. A box centred at z 2 with half
	// height 3 has its top at 5: ground at 5 still passes, ground at 6 rejects it.
	const float ground = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( box.center.x, box.center.y ) : 0.0f;
	if ( ground > box.center.z + box.extents.z ) {
		return false;
	}
	// Q_FLOAT_MAX means no limit, so a plain hit test is enough and no hit point is computed.
	if ( !( distance < Q_FLOAT_MAX ) ) {
		return box.TestRay( ray.origin, ray.direction, false );
	}
	Q_Vector at;
	if ( !box.IntersectRay( ray.origin, ray.direction, at, false ) ) {
		return false;
	}
	// The projection onto the ray equals the distance only for a unit direction. From z 10
	// straight down to a hit at z 4 it is 6, which fails a limit of exactly 6.
	const Q_Vector d = at - ray.origin;
	return d.x * ray.direction.x + d.y * ray.direction.y + d.z * ray.direction.z < distance;
}

/*
================
Building::HitTestRay

The first selection box the ray hits decides: without strict it is a hit; with strict the
collision boxes must be hit too.
================
*/
bool Building::HitTestRay( const Q_Ray &ray, bool strict ) const {
	return HitTestRayWithin( ray, strict, Q_FLOAT_MAX );
}

bool Building::HitTestRayWithin( const Q_Ray &ray, bool strict, float distance ) const {
	const uint32_t count = GetAttachmentPointCount( POINT_SELECTION );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		// Boxes that are missing, buried, missed or too far are skipped, and the next selection
		// box gets its turn.
		if ( !GetAttachmentPointWorldTransform( POINT_SELECTION, static_cast<int32_t>( i ), box ) || !BoxCounts( box, ray, distance ) ) {
			continue;
		}
		if ( !strict ) {
			return true;
		}
		const uint32_t collisions = GetCollisionBoxCount();
		for ( uint32_t k = 0; k < collisions; k++ ) {
			Q_OrientedBox hit;
			if ( GetCollisionBoxTransform( static_cast<int32_t>( k ), hit ) && BoxCounts( hit, ray, distance ) ) {
				return true;
			}
		}
		// Under strict, a building without collision boxes is never hit, and the remaining
		// selection boxes are not tried.
		return false;
	}
	return false;
}

/*
================
Building::HitTestSelectionRect
================
*/
bool Building::HitTestSelectionRect( const float rect[4] ) const {
	// One selection box inside the rectangle is enough. Unlike the ray test, this asks neither for
	// terrain height nor for collision boxes.
	if ( g_BuildingServices.isBoxInSelectionRect == nullptr ) {
		return false;
	}
	const uint32_t count = GetAttachmentPointCount( POINT_SELECTION );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		if ( GetAttachmentPointWorldTransform( POINT_SELECTION, static_cast<int32_t>( i ), box ) &&
			 g_BuildingServices.isBoxInSelectionRect( box, rect ) ) {
			return true;
		}
	}
	return false;
}

// ---- attached sound ----

/*
================
Building::PlayAttachedSound

The same sound still playing is kept; another one replaces it, stopped with value as fade.
================
*/
void Building::PlayAttachedSound( int32_t soundId, float value ) {
	// A nonzero handle alone does not prove that the sound is still running, so the service is
	// asked. A finished sound with the same id is therefore started again.
	const bool playing = attachedSound != 0 && g_BuildingServices.isSoundPlaying != nullptr && g_BuildingServices.isSoundPlaying( attachedSound );
	if ( soundId == attachedSoundId && playing ) {
		return;
	}
	if ( attachedSound != 0 && playing && g_BuildingServices.stopSound != nullptr ) {
		g_BuildingServices.stopSound( attachedSound, value );
	}
	// The same value goes to the new sound as well as to the stop above. If nothing starts, the
	// handle is 0 and the next call with this id tries again.
	attachedSound = g_BuildingServices.playSound3D != nullptr ? g_BuildingServices.playSound3D( soundId, position, value ) : 0;
	attachedSoundId = soundId;
}

/*
================
Building::StopAttachedSound
================
*/
void Building::StopAttachedSound( float fade ) {
	if ( attachedSound != 0 && g_BuildingServices.isSoundPlaying != nullptr && g_BuildingServices.isSoundPlaying( attachedSound ) &&
		 g_BuildingServices.stopSound != nullptr ) {
		g_BuildingServices.stopSound( attachedSound, fade );
	}
	// Cleared even while the sound fades out, so a later PlayAttachedSound with the same id starts
	// a new one.
	attachedSoundId = -1;
	attachedSound = 0;
}

/*
================
Building::ForgetFinishedSound
================
*/
void Building::ForgetFinishedSound() {
	// Without a service to ask, the sound counts as finished.
	if ( attachedSound != 0 && ( g_BuildingServices.isSoundPlaying == nullptr || !g_BuildingServices.isSoundPlaying( attachedSound ) ) ) {
		attachedSoundId = -1;
		attachedSound = 0;
	}
}

// ---- places of power and effects ----

/*
================
Building::AttachPlaceOfPower

Appends a record once; false when it is already attached.
================
*/
bool Building::AttachPlaceOfPower( uint32_t record ) {
	if ( placesOfPower.Find( record ) != nullptr ) {
		return false;
	}
	placesOfPower.Append( record );
	return true;
}

/*
================
Building::DetachPlacesOfPower
================
*/
void Building::DetachPlacesOfPower() {
	// The service is called while the list is still filled; the list is emptied only afterwards.
	if ( g_BuildingServices.removePlacesOfPower != nullptr ) {
		g_BuildingServices.removePlacesOfPower( this );
	}
	placesOfPower.Clear();
}

/*
================
Building::GetPlaceOfPowerRadius

The largest radius of the attached records; 0 when none.
================
*/
float Building::GetPlaceOfPowerRadius() const {
	float radius = 0.0f;
	for ( Q_ValueList<uint32_t>::Node *n = placesOfPower.GetHeadNode(); n != nullptr; n = n->next ) {
		const float r = g_BuildingServices.getPlaceOfPowerRadius != nullptr ? g_BuildingServices.getPlaceOfPowerRadius( n->data ) : 0.0f;
		radius = r > radius ? r : radius;
	}
	return radius;
}

void Building::AttachEffect( uint32_t effect ) {
	effects.Append( effect );
}

void Building::DetachEffect( uint32_t effect ) {
	// Only takes the effect off the list; unlike ReleaseEffects, it does not ask the service to
	// release it.
	effects.RemoveValue( effect );
}

/*
================
Building::ReleaseEffects

Each attached effect released by its manager, then the list emptied.
================
*/
void Building::ReleaseEffects() {
	if ( g_BuildingServices.releaseGameplayEffect != nullptr ) {
		for ( Q_ValueList<uint32_t>::Node *n = effects.GetHeadNode(); n != nullptr; n = n->next ) {
			g_BuildingServices.releaseGameplayEffect( n->data );
		}
	}
	effects.Clear();
}

// ---- linked object ----

struct LinkedObjectQuery {
	// Carries the search terms through the index's untyped user pointer and brings the result
	// back; found stays null until a match.
	const Building *building;
	int32_t			objectType;
	Object		   *found;
};

static bool MatchLinkedObject( uint32_t id, void *userData ) {
	LinkedObjectQuery *q = static_cast<LinkedObjectQuery *>( userData );
	Object			  *object = g_ObjectManager.GetObjectAt( id );
	// True keeps the query going, false ends it. Released or dead objects, those of another type
	// and those not practically at the building's own x and y are passed over.
	if ( object == nullptr || object->IsReleased() || object->IsDead() || object->GetType() != q->objectType ||
		 !object->position.IsNear2D( q->building->position, LINK_TOLERANCE ) ) {
		return true;
	}
	q->found = object;
	return false;
}

/*
================
Building::FindLinkedObject
================
*/
Object *Building::FindLinkedObject( int32_t objectType ) const {
	LinkedObjectQuery query = { this, objectType, nullptr };
	// Indexes are searched in array order and the first match ends the search, so later ones are
	// consulted only when the earlier ones hold nothing suitable.
	for ( ProximityIndex &index : g_ObjectProximityIndexes ) {
		if ( !index.IsInitialised() ) {
			continue;
		}
		index.QueryPoint( MatchLinkedObject, &query, position.x, position.y, true );
		if ( query.found != nullptr ) {
			return query.found;
		}
	}
	return nullptr;
}

/*
================
ComputeWeatherShade

Each colour channel 1 - humidity x 0.01 x 0.65, alpha 1.
================
*/
void ComputeWeatherShade( float out[4] ) {
	const float humidity = g_BuildingServices.getHumidity != nullptr ? g_BuildingServices.getHumidity() : 0.0f;
	// Humidity 0 gives 1, 50 gives 0.675 and 100 gives 0.35. Without a humidity service the colour
	// stays unshaded.
	const float shade = 1.0f - humidity * 0.01f * 0.65f;
	out[0] = shade;
	out[1] = shade;
	out[2] = shade;
	out[3] = 1.0f;
}
