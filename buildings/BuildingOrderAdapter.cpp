/*
 * Answers questions and carries out changes on buildings for the order code, mostly by forwarding
 * to Building objects held in the pool of g_BuildingManager. Resolve turns a handle word into a
 * pointer, and the other methods take that pointer. Most of them accept null and give a neutral
 * answer or do nothing, while GetExitPosition, IsWorkSlotOccupied and AttachToWorkSlot dereference
 * it at once. The longer methods do geometry on oriented boxes: standing points at a building's
 * edge, the footprint of a type, bounding rectangles, and gather points pushed off a new
 * footprint.
 */
#include "buildings/BuildingOrderAdapter.h"

#include <algorithm>
#include <cmath>

#include "base/Q_OrientedBox.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/PlacementSearch.h"
#include "database/NamedRecords.h"
#include "orders/WorkerValues.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/WorldModel.h"

BuildingOrderAdapter g_BuildingOrderAdapter;

namespace {
// Gather points stand on the walkers' ground.
constexpr uint32_t GATHER_POINT_SURFACE = 1u;
} // namespace

Building *BuildingOrderAdapter::Resolve( uint32_t handle ) {
	return g_BuildingManager.Resolve( ObjectHandle( handle ) );
}

// The all-ones word stands for no building, and GetObjectUnder uses the same word for no object,
// so a caller can test both results alike.
uint32_t BuildingOrderAdapter::GetHandle( const Building *building ) {
	return building != nullptr ? building->GetHandleWord() : 0xFFFFFFFFu;
}

// Null counts as dead, so one call covers both a building that is gone and one that is dying.
// IsAttackable goes the other way and answers false for null.
bool BuildingOrderAdapter::IsDead( const Building *building ) {
	return building == nullptr || building->IsDead();
}

bool BuildingOrderAdapter::IsAttackable( const Building *building ) {
	return building != nullptr && building->IsAttackable();
}

int32_t BuildingOrderAdapter::GetOwner( const Building *building ) {
	return building != nullptr ? building->GetOwner() : -1;
}

// On null the output stays as it was, so the caller has to give it a value beforehand if it reads
// it regardless.
void BuildingOrderAdapter::GetPosition( const Building *building, Q_Vector &out ) {
	if ( building != nullptr ) {
		out = building->position;
	}
}

void BuildingOrderAdapter::AddMeleeAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->AddMeleeAttacker( attacker );
	}
}

void BuildingOrderAdapter::AddRangedAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->AddRangedAttacker( attacker );
	}
}

void BuildingOrderAdapter::RemoveMeleeAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->RemoveMeleeAttacker( attacker );
	}
}

void BuildingOrderAdapter::RemoveRangedAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->RemoveRangedAttacker( attacker );
	}
}

bool BuildingOrderAdapter::HasBuilder( const Building *building, const Unit *unit ) {
	return building != nullptr && building->HasBuilder( unit );
}

void BuildingOrderAdapter::RemoveBuilder( Building *building, Unit *unit ) {
	if ( building != nullptr ) {
		building->RemoveBuilder( unit );
	}
}

void BuildingOrderAdapter::ReleaseWorkSlots( Building *building, Unit *unit ) {
	if ( building != nullptr ) {
		building->ClearWorkSlotOccupant( unit );
	}
}

uint32_t BuildingOrderAdapter::GetObjectUnder( const Building *building ) {
	// Two things can be absent here, the building and the object linked to it, and both end in the
	// all-ones word.
	const Object *object = building != nullptr ? building->GetLinkedObject() : nullptr;
	return object != nullptr ? object->GetHandleWord() : 0xFFFFFFFFu;
}

/*
================
BuildingOrderAdapter::GetBuildingAt

The first live building in slot order whose footprint box covers the point.
================
*/
Building *BuildingOrderAdapter::GetBuildingAt( float x, float y ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		// The first empty entry ends the whole search instead of being skipped, so the scan relies
		// on GetBuilding giving a building for each slot before it.
		if ( b == nullptr ) {
			return nullptr;
		}
		Q_OrientedBox box;
		// The released test comes first, so a released slot is never asked for its footprint. A
		// building without a footprint point can't be hit and the scan moves on to the next slot.
		if ( !b->IsReleased() && b->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) &&
			 box.ContainsPoint2D( x, y, 0.0f, false ) ) {
			return b;
		}
	}
	return nullptr;
}

bool BuildingOrderAdapter::CanGarrison( const Building *building, const Unit *unit ) {
	return building != nullptr && unit != nullptr && building->CanGarrison( unit );
}

bool BuildingOrderAdapter::GarrisonUnit( Building *building, Unit *unit ) {
	return building != nullptr && unit != nullptr && building->GarrisonUnit( unit );
}

// The building must not be null: unlike GetPosition, this has no fallback.
void BuildingOrderAdapter::GetExitPosition( const Building *building, float radius, Q_Vector &out ) {
	building->GetExitPosition( out, radius );
}

bool BuildingOrderAdapter::IsWorkSlotOccupied( const Building *building, int32_t slot ) {
	return building->IsWorkSlotOccupied( slot );
}

void BuildingOrderAdapter::AttachToWorkSlot( Building *building, int32_t slot, Unit *unit ) {
	// The range is checked here, so a slot of -1 or one past the end changes nothing. With 4
	// slots, 0 to 3 are accepted and 4 is ignored.
	if ( slot >= 0 && slot < building->GetWorkSlotCount() ) {
		building->SetWorkSlotOccupant( slot, unit );
	}
}

/* ==== Worker support ==== */

int32_t BuildingOrderAdapter::GetType( const Building *building ) {
	return building != nullptr ? building->GetType() : -1;
}

bool BuildingOrderAdapter::IsComplete( const Building *building ) {
	return building != nullptr && building->IsComplete();
}

// Null gives false here and in IsComplete too, so "not complete" does not by itself mean "under
// construction".
bool BuildingOrderAdapter::IsUnderConstruction( const Building *building ) {
	return building != nullptr && building->IsUnderConstruction();
}

float BuildingOrderAdapter::GetHealthFraction( const Building *building ) {
	return building != nullptr ? building->GetHealthFraction() : 0.0f;
}

float BuildingOrderAdapter::GetMaxHealth( const Building *building ) {
	return building != nullptr ? building->GetMaxHealth() : 0.0f;
}

void BuildingOrderAdapter::AddHitPoints( Building *building, float amount ) {
	if ( building != nullptr ) {
		building->AddHitPoints( amount, false );
	}
}

float BuildingOrderAdapter::GetFireValue( const Building *building ) {
	return building != nullptr ? building->GetFireValue() : 0.0f;
}

void BuildingOrderAdapter::AddFireValue( Building *building, float rate, uint32_t elapsedMs ) {
	if ( building != nullptr ) {
		building->AddFireValue( rate, elapsedMs, false, -1 );
	}
}

void BuildingOrderAdapter::AddBuilder( Building *building, Unit *unit ) {
	if ( building != nullptr && unit != nullptr ) {
		building->AddBuilder( unit );
	}
}

bool BuildingOrderAdapter::FindNearestWorkSlot( const Building *building, const Q_Vector &point, bool freeOnly, int32_t &index, Q_Vector &position ) {
	// The squared distance is needed only to satisfy the call and is dropped. The position is
	// written on success alone, after the search has settled the index.
	float d2 = 0.0f;
	if ( building == nullptr || !building->FindNearestWorkSlot( point, index, d2, freeOnly ) ) {
		return false;
	}
	position = building->GetWorkSlotPosition( index );
	return true;
}

bool BuildingOrderAdapter::AreAllWorkSlotsOccupied( const Building *building ) {
	return building != nullptr && building->AreAllWorkSlotsOccupied();
}

// A result of -1 means no building; AttachUnit likewise uses -1 for a link without a slot.
int32_t BuildingOrderAdapter::FindWorkSlotOfUnit( const Building *building, const Unit *unit ) {
	return building != nullptr ? building->FindWorkSlotOfUnit( unit ) : -1;
}

uint32_t BuildingOrderAdapter::GetWorkerInsideCount( const Building *building ) {
	return building != nullptr ? building->GetWorkerInsideCount() : 0u;
}

void BuildingOrderAdapter::TakeWorkerInside( Building *building, Unit *unit ) {
	if ( building != nullptr && unit != nullptr ) {
		building->TakeWorkerInside( unit );
	}
}

namespace {

// The footprint's edge in the direction from the building's centre, r x 1.2 further out.
Q_Vector EdgePointAlong( const Building &building, const Unit &unit, const Q_Vector &direction ) {
	Q_OrientedBox box;
	// Starting from the centre gives a usable fallback: with no obstacle footprint the point lies
	// 1.2 radii from the building's position.
	Q_Vector	  edge = building.position;
	if ( building.GetObstacleFootprint( box ) ) {
		// The box is moved to the height of the building's position, so a ray starting there with
		// no vertical part runs through the box's middle and can't pass above or below it.
		box.center.z = building.position.z;
		Q_Vector	   inside;
		const Q_Vector from( building.position.x, building.position.y, building.position.z, 1.0f );
		// The ray has to start inside the box for its hit to be the way out. If the position lies
		// outside, or the ray finds nothing, edge is set back to the centre so that nothing left
		// by a failed call is used.
		if ( !box.ContainsPoint( from, inside, false ) || !box.IntersectRay( from, direction, edge, false ) ) {
			edge = building.position;
		}
	}
	Q_Vector step = direction;
	// The extra fifth of the radius keeps the unit's circle off the edge when it faces it
	// squarely: a radius of 0.5 puts the point 0.6 out, leaving 0.1 between them.
	step.SetLength( unit.GetRadius() * 1.2f );
	Q_Vector point( edge.x + step.x, edge.y + step.y, 0.0f, 1.0f );
	// Height comes from the terrain when that service is set, else from the unit's own height.
	point.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( point.x, point.y ) : unit.position.z;
	if ( g_BuildingServices.getWorldWidth != nullptr ) {
		// The margin keeps the point strictly inside the map: with a width of 256, an x of 257
		// becomes 255.99 and an x of -3 becomes 0.01.
		point.x = std::clamp( point.x, 0.01f, g_BuildingServices.getWorldWidth() - 0.01f );
	}
	if ( g_BuildingServices.getWorldHeight != nullptr ) {
		point.y = std::clamp( point.y, 0.01f, g_BuildingServices.getWorldHeight() - 0.01f );
	}
	return point;
}

// The edge point on the unit's side when a unit can stand there, else the first clear one of the other seven
// bearings, nearest turns first (left before right); none clear: the one on the unit's side. A building set against
// another on the unit's side was otherwise never reached: the walk there gave up at every step.
void EdgePointToward( const Building &building, const Unit &unit, uint32_t flags, Q_Vector &point ) {
	Q_Vector toUnit( unit.position.x - building.position.x, unit.position.y - building.position.y, 0.0f, 0.0f );
	// A unit exactly on the centre has no side, and a zero vector can't be normalized, so the
	// positive y direction is taken.
	if ( toUnit.x == 0.0f && toUnit.y == 0.0f ) {
		toUnit = Q_Vector( 0.0f, 1.0f, 0.0f, 0.0f );
	}
	toUnit.FastNormalize();
	// The output is written before any test, so it already holds the fallback if none of the
	// bearings turns out clear.
	point = EdgePointAlong( building, unit, toUnit );
	const int32_t slot = static_cast<int32_t>( unit.GetSlot() & 0xFFFFu );
	const float	  r = unit.GetRadius();
	if ( IsPositionClear( point, r, unit.pathRequest.passMask, flags, slot, -1, true ) ) {
		return;
	}
	// the turns by 45, -45, 90, -90, 135, -135 and 180 degrees as (cos, sin): a table keeps every build's points equal
	constexpr float H = 0.70710678f;
	constexpr float TURNS[7][2] = { { H, H }, { H, -H }, { 0.0f, 1.0f }, { 0.0f, -1.0f }, { -H, H }, { -H, -H }, { -1.0f, 0.0f } };
	for ( const auto &t : TURNS ) {
		// A plane rotation of the unit's direction by the table's cosine and sine. For a direction
		// of (1, 0) the first turn gives (0.707, 0.707) and the third gives (0, 1). The length is
		// kept, so no second normalizing is needed.
		const Q_Vector d( toUnit.x * t[0] - toUnit.y * t[1], toUnit.x * t[1] + toUnit.y * t[0], 0.0f, 0.0f );
		const Q_Vector candidate = EdgePointAlong( building, unit, d );
		if ( IsPositionClear( candidate, r, unit.pathRequest.passMask, flags, slot, -1, true ) ) {
			point = candidate;
			return;
		}
	}
}

} // namespace

/*
================
BuildingOrderAdapter::FindPerimeterPoint

A clear spot within the unit's reach of a work slot (its own first, else the free ones from the nearest
round), found by the unit's own perimeter search with the collision flags (-1 all of them): the slots lie
on the footprint's edge, where no unit can stand. A building without work slots is worked at from its
exit position, or, without a door, from its footprint's edge on the unit's side, else on the nearest side where
a unit can stand (the exit position of a building without a door is the map origin).
================
*/
bool BuildingOrderAdapter::FindPerimeterPoint( Building *building, Unit *unit, int32_t &index, Q_Vector &point, int32_t flags ) {
	if ( building == nullptr || unit == nullptr || building->IsDead() ) {
		return false;
	}
	if ( building->GetWorkSlotCount() == 0 ) {
		// With no slots there is no index to report, and -1 tells the caller so. This branch
		// returns true even if the chosen point was not found clear.
		index = -1;
		if ( building->GetDoorBone() == -1 ) {
			EdgePointToward( *building, *unit, static_cast<uint32_t>( flags ), point );
		} else {
			building->GetExitPosition( point, unit->GetRadius() );
		}
		return true;
	}
	// The search also reports whether the attack would be melee; that answer is not passed on.
	bool melee = false;
	return unit->FindBuildingAttackPosition( building->GetHandle().GetSlot(), index, point, melee, static_cast<uint32_t>( flags ) );
}

void BuildingOrderAdapter::AttachUnit( Building *building, Unit *unit, int32_t slot ) {
	if ( building == nullptr || unit == nullptr ) {
		return;
	}
	// A link to the same building keeps its old slot: drop it so the new one is recorded.
	if ( unit->linkedBuilding == building ) {
		unit->DetachFromBuilding();
	}
	// A slot out of range still links the unit, only without a slot: with 4 slots, 3 stays 3 while
	// 4 becomes -1. AttachToWorkSlot does nothing at all in that case.
	unit->LinkToBuilding( building, slot >= 0 && slot < building->GetWorkSlotCount() ? slot : -1 );
}

/*
================
BuildingOrderAdapter::GetTypeFootprint

The footprint box (kind 6, index 0) of the type's model, scaled by the model row.
================
*/
bool BuildingOrderAdapter::GetTypeFootprint( int32_t type, Q_Vector &halfExtents ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	if ( row == nullptr || g_WorldModelServices.createModel == nullptr ) {
		return false;
	}
	const int32_t resource = BuildingTypeValue::ModelResource( *row );
	// A model is created just to read its footprint point, since a type has no placed building to
	// ask.
	WorldModel	 *model = g_WorldModelServices.createModel( resource );
	if ( model == nullptr ) {
		return false;
	}
	WorldModelPoint point;
	const bool		found = model->GetAttachmentPoint( Building::POINT_FOOTPRINT, 0, point );
	// Release comes before the result is tested, so the model is given back whether or not the
	// point was found. What is needed from it is already in the local point.
	if ( g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( model );
	}
	if ( !found ) {
		return false;
	}
	const ModelRecord *record = DbRowChecked<ModelRecord>( 2, resource );
	// Without a model row the scale is 1 on each axis. With a row scale of (1.5, 1.5, 1), half
	// extents of (2, 3, 1) become (3, 4.5, 1).
	const Q_Vector	   scale = record != nullptr ? Q_Vector( record->value3, record->value4, record->value5 ) : Q_Vector( 1.0f, 1.0f, 1.0f );
	halfExtents = Q_Vector( point.halfExtents.x * scale.x, point.halfExtents.y * scale.y, point.halfExtents.z * scale.z );
	return true;
}

bool BuildingOrderAdapter::CheckPlacement( int32_t player, int32_t type, const Q_Vector &position, float angle, float halfSide, float halfHeight ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	if ( row == nullptr ) {
		return false;
	}
	PlacementRequest request;
	request.position = position;
	request.angle = angle;
	// The box is centred on the origin because position and angle travel separately in the
	// request. One half side serves both x and y, so the tested area is square: a half side of 3
	// covers 6 by 6.
	request.footprint = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( halfSide, halfSide, halfHeight ) );
	request.asSeenByLocalPlayer = 0;
	request.needsCorruptedLand = WorkerValues::NeedsCorruptedLand( *row ) ? 1 : 0;
	request.needsOwnBuildingNearby = WorkerValues::NeedsOwnBuildingNearby( *row ) ? 1 : 0;
	request.siteObjectType = WorkerValues::SiteObjectType( *row );
	// the player's own search: a slot without one answers false
	return CheckConstructionSite( player, request );
}

Building *BuildingOrderAdapter::CreateBuilding( int32_t type, int32_t owner, const Q_Vector &position, const Q_Quaternion &rotation,
												int32_t baseTag ) {
	// The building starts under construction, not complete. The tag is set only after creation
	// succeeds, and a failed creation is passed to the caller as null.
	Building *building = g_BuildingManager.CreateBuilding( type, owner, position, rotation, Building::STATE_UNDER_CONSTRUCTION );
	if ( building != nullptr ) {
		building->plannerTag = baseTag;
	}
	return building;
}

void BuildingOrderAdapter::BeginFadeAt( int32_t type, int32_t owner, const Q_Vector &position ) {
	g_GhostBuildingManager.BeginFadeAt( type, owner, position );
}

bool BuildingOrderAdapter::GetProximityRect( const Building *building, float rect[4] ) {
	Q_OrientedBox box;
	if ( building == nullptr || !building->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) ) {
		return false;
	}
	Q_Vector c[4];
	box.GetExpandedCorners( c[0], c[1], c[2], c[3], 0.0f );
	// The rectangle is ordered min x, min y, max x, max y and starts from the first corner, so no
	// sentinel values are needed. A footprint turned by 45 degrees with corners (2, 0), (0, 2),
	// (-2, 0) and (0, -2) gives -2, -2, 2, 2, which is larger than the footprint itself.
	rect[0] = rect[2] = c[0].x;
	rect[1] = rect[3] = c[0].y;
	for ( const Q_Vector &p : c ) {
		rect[0] = std::min( rect[0], p.x );
		rect[1] = std::min( rect[1], p.y );
		rect[2] = std::max( rect[2], p.x );
		rect[3] = std::max( rect[3], p.y );
	}
	return true;
}

Building *BuildingOrderAdapter::GetBuildingOn( const Object *object ) {
	// Buildings without a linked object return null from GetLinkedObject, so without this test a
	// null argument would match the first of them.
	if ( object == nullptr ) {
		return nullptr;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->GetLinkedObject() == object ) {
			return b;
		}
	}
	return nullptr;
}

/*
================
BuildingOrderAdapter::MoveGatherPointsOutOfFootprint

The owner's other gather points inside the new footprint go to a clear spot between r and r + 10 away,
r the half diagonal of the footprint in x and y.
================
*/
void BuildingOrderAdapter::MoveGatherPointsOutOfFootprint( Building *building ) {
	const BuildingTypeRecord *row = building != nullptr ? building->GetTypeRecord() : nullptr;
	// Mine and harvest buildings leave gather points where they are, even those inside their
	// bounds.
	if ( row == nullptr || WorkerValues::IsMineBuilding( *row ) || WorkerValues::IsHarvestBuilding( *row ) ) {
		return;
	}
	Q_OrientedBox box;
	if ( !building->GetAttachmentPointTransform( Building::POINT_BOUNDS, 0, box ) ) {
		return;
	}
	// The bounds box is relative to the building, so its centre is rotated first and then moved by
	// the position. For a centre of (1, 0, 0), a half turn and a building at (10, 20), the result
	// is (9, 20); moving first would swing the box around the map origin.
	Q_Vector c = box.center;
	building->orientation.RotateVector( c );
	box.center = Q_Vector( c.x + building->position.x, c.y + building->position.y, c.z + building->position.z, 1.0f );
	box.orientation = building->orientation;
	// Extents of 3 and 4 give r = 5, so a new spot is searched between 5 and 15 from the old
	// point.
	const float				r = std::sqrt( box.extents.x * box.extents.x + box.extents.y * box.extents.y );
	Q_List<Building>::Node *it = nullptr;
	for ( Building *other = g_BuildingManager.GetFirstBuildingOfPlayer( building->GetOwner(), &it ); other != nullptr;
		  other = g_BuildingManager.GetNextBuildingOfPlayer( building->GetOwner(), &it ) ) {
		if ( other == building ) {
			continue;
		}
		for ( int32_t n = 0; n < other->GetGatherPointCount(); n++ ) {
			Q_Vector p;
			if ( !other->GetGatherPointPosition( n, p ) || !box.ContainsPoint2D( p.x, p.y, 0.0f, false ) ) {
				continue;
			}
			Q_Vector spot;
			// If no clear spot turns up, the gather point keeps its old place inside the
			// footprint.
			if ( FindClearPosition( p, 0.01f, spot, r, r + 10.0f, false, GATHER_POINT_SURFACE, -1, -1, 5u, false, false, nullptr, false ) ) {
				other->SetGatherPointPosition( n, spot );
			}
		}
	}
}
