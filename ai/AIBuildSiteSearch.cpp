#include <algorithm>
#include <cmath>

#include "ai/AIBuildPlanner.h"
#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "base/Q_Math.h"

/*
===============================================================================

	The building planner's site search: the request position first, then a
	search by the building's class round map objects or the player's own
	buildings, then two wider circles. Candidates are tested over the ground;
	the first obstacle of each kind met is remembered.

===============================================================================
*/

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float STEP = 0.3926991f; // pi / 8

float DistanceSquared2D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

struct Anchor {
	Q_Vector position;
	float	 radius = 0.0f;
	float	 distance = 0.0f;
};

// Before the first entry farther away: equal distances keep the order found.
void InsertAnchor( std::vector<Anchor> &list, const Anchor &a ) {
	size_t at = 0;
	while ( at < list.size() && !( list[at].distance > a.distance ) ) {
		at++;
	}
	list.insert( list.begin() + static_cast<std::ptrdiff_t>( at ), a );
}

// The angle from ( 0, -1 ) to the ground direction from a to b, 0 to 2 pi.
float FacingAngle( const Q_Vector &from, const Q_Vector &to ) {
	const float dx = to.x - from.x;
	const float dy = to.y - from.y;
	const float length = std::sqrt( dx * dx + dy * dy );
	if ( !( length > 0.0f ) ) {
		return 0.0f;
	}
	const float angle = ArcCos( -dy / length );
	return dx >= 0.0f ? angle : 2.0f * PI - angle;
}

} // namespace

/*
================
AIBuildPlanner::MakeSiteRequest

The model's footprint made square (half extents A = the larger ground half extent + 0.5); h = A / sqrt( 2 ).
Both obstacle records asked for.
================
*/
bool AIBuildPlanner::MakeSiteRequest( int32_t type, const Q_Vector &position, PlacementRequest &request, float &h ) const {
	if ( !GetComputerWorld().MakeRequest( type, position, request ) ) {
		return false;
	}
	const float a = std::max( std::fabs( request.footprint.extents.x ), std::fabs( request.footprint.extents.y ) ) + 0.5f;
	request.footprint.extents = Q_Vector( a, a, a, request.footprint.extents.w );
	request.position = position;
	request.angle = 0.0f;
	request.asSeenByLocalPlayer = 0;
	request.facesPoint = 0;
	request.enableLandFallback = 1;
	request.enableProximityFallback = 1;
	request.stopAtFallback = 0;
	h = std::sqrt( ( a * 0.5f ) * ( a * 0.5f ) * 2.0f );
	return true;
}

/*
================
AIBuildPlanner::ApplyRotationOrFacing

Drop-off and worker-training buildings move to the nearest resource cluster and face its first live object; the
others get a rotation drawn from -60 to 60 degrees.
================
*/
void AIBuildPlanner::ApplyRotationOrFacing( int32_t type, PlacementRequest &request ) {
	const ComputerBuildingType *row = GetComputerWorld().GetBuildingType( type );
	request.angle = 0.0f;
	request.facesPoint = 0;
	if ( row != nullptr && ( row->dropOff || row->trainsWorkers ) ) {
		const ResourceCluster *cluster = owner != nullptr ? owner->GetRegionMap().FindNearestResourceCluster( request.position ) : nullptr;
		if ( cluster == nullptr ) {
			return;
		}
		request.position.x = cluster->centre.x;
		request.position.y = cluster->centre.y;
		const std::vector<uint32_t> *lists[2] = { &cluster->oreObjects, &cluster->foodObjects };
		for ( const std::vector<uint32_t> *list : lists ) {
			for ( uint32_t handle : *list ) {
				Q_Vector at;
				if ( GetComputerWorld().GetObjectPosition( handle, at ) ) {
					request.facesPoint = 1;
					request.facePoint = at;
					return;
				}
			}
		}
		return;
	}
	request.angle = g_AIRandom.GetFloatInRange( -60.0f, 60.0f ) * DEGREES_TO_RADIANS;
}

void AIBuildPlanner::NoteObstacles( const ComputerObstacles &met ) {
	if ( met.corruption && !obstacles.corruption ) {
		obstacles.corruption = true;
		obstacles.corruptionPosition = met.corruptionPosition;
		obstacles.corruptionRotation = met.corruptionRotation;
		return;
	}
	if ( met.buildArea && !obstacles.buildArea ) {
		obstacles.buildArea = true;
		obstacles.buildAreaPosition = met.buildAreaPosition;
		obstacles.buildAreaRotation = met.buildAreaRotation;
	}
}

// The placement test at a candidate, facing the face point when the request asks; obstacles noted on failure.
bool AIBuildPlanner::Check( const PlacementRequest &request, const Q_Vector &candidate, Q_Vector &outPosition, float &outRotation ) {
	PlacementRequest probe = request;
	probe.position.x = candidate.x;
	probe.position.y = candidate.y;
	if ( probe.facesPoint != 0 ) {
		probe.angle = FacingAngle( candidate, probe.facePoint );
	}
	ComputerObstacles met;
	if ( GetComputerWorld().CheckPlacement( Slot(), probe, met ) ) {
		outPosition = probe.position;
		outRotation = probe.angle;
		return true;
	}
	NoteObstacles( met );
	return false;
}

/*
================
AIBuildPlanner::FindSite

The request position (not for defensive types or types on an object), the class's search, then the wide
circles unless an obstacle was met or the type is defensive.
================
*/
bool AIBuildPlanner::FindSite( int32_t type, int32_t site, const PlacementRequest &request, float radiusSquared, float h,
							   Q_Vector &outPosition, float &outRotation ) {
	const ComputerBuildingType *row = GetComputerWorld().GetBuildingType( type );
	if ( row == nullptr ) {
		return false;
	}
	ComputerWorld &world = GetComputerWorld();
	const int32_t  slot = Slot();
	if ( !row->defensive && row->requiredObjectType == -1 ) {
		ComputerObstacles met;
		outPosition = request.position;
		if ( world.FindPlacement( slot, request, 2.0f, 0.4f, 0.05f, outPosition, outRotation, met ) ) {
			return true;
		}
		NoteObstacles( met );
	}
	bool found = false;
	if ( row->requiredObjectType != -1 ) {
		found = FindSiteOnObject( request, outPosition, outRotation );
	} else if ( row->dropOff || row->trainsWorkers ) {
		found = FindSiteNearResources( request, radiusSquared, h, outPosition, outRotation ) ||
				FindSiteNearBase( request, radiusSquared, site, h, false, 0.0f, outPosition, outRotation );
	} else if ( row->military || row->research ) {
		found = FindSiteNearBase( request, radiusSquared, site, h, false, 0.0f, outPosition, outRotation );
	} else if ( row->defensive ) {
		found = FindSiteForDefensiveBuilding( request, radiusSquared, site, h, outPosition, outRotation );
	} else {
		found = FindSiteNearBase( request, radiusSquared, site, h, false, 0.0f, outPosition, outRotation );
	}
	if ( found || obstacles.corruption || obstacles.buildArea || row->defensive ) {
		return found;
	}
	const float wide[2][3] = { { 10.0f, 0.5f, 0.5f }, { 50.0f, 5.0f, 1.0f } };
	for ( const float *w : wide ) {
		ComputerObstacles met;
		outPosition = request.position;
		if ( world.FindPlacement( slot, request, w[0], w[1], w[2], outPosition, outRotation, met ) ) {
			return true;
		}
		NoteObstacles( met );
	}
	return false;
}

/*
================
AIBuildPlanner::FindSiteOnObject

The free objects of the required type nearest first, those farther than 1.5 times the nearest dropped; each
object's own position is tried.
================
*/
bool AIBuildPlanner::FindSiteOnObject( const PlacementRequest &request, Q_Vector &outPosition, float &outRotation ) {
	std::vector<ComputerObjectView> objects;
	GetComputerWorld().GetFreeObjectsOfType( request.siteObjectType, objects );
	std::vector<Anchor> list;
	for ( const ComputerObjectView &o : objects ) {
		Anchor a;
		a.position = o.position;
		a.distance = DistanceSquared2D( o.position, request.position );
		InsertAnchor( list, a );
	}
	if ( list.empty() ) {
		return false;
	}
	const float limit = list.front().distance * 2.25f;
	for ( const Anchor &a : list ) {
		if ( a.distance > limit ) {
			break;
		}
		if ( Check( request, a.position, outPosition, outRotation ) ) {
			return true;
		}
	}
	return false;
}

bool AIBuildPlanner::FindSiteNearResources( const PlacementRequest &request, float radiusSquared, float h, Q_Vector &outPosition,
											float &outRotation ) {
	std::vector<ComputerObjectView> objects;
	GetComputerWorld().GetResourceObjects( objects );
	std::vector<Anchor> list;
	for ( const ComputerObjectView &o : objects ) {
		Anchor a;
		a.position = o.position;
		a.radius = o.anchorRadius;
		a.distance = DistanceSquared2D( o.position, request.position );
		if ( !( a.distance > radiusSquared ) ) {
			InsertAnchor( list, a );
		}
	}
	for ( const Anchor &a : list ) {
		if ( FindSiteAroundAnchor( a.position, h + a.radius + 0.5f, request, false, outPosition, outRotation ) ) {
			return true;
		}
	}
	return false;
}

bool AIBuildPlanner::FindSiteNearBase( const PlacementRequest &request, float radiusSquared, int32_t site, float h, bool keepAway,
									   float gap, Q_Vector &outPosition, float &outRotation ) {
	std::vector<ComputerBuildingView> buildings;
	GetComputerWorld().GetBuildings( Slot(), buildings );
	std::vector<Anchor> list;
	for ( const ComputerBuildingView &b : buildings ) {
		if ( b.destroyed || b.site != site ) {
			continue;
		}
		Anchor a;
		a.position = b.position;
		a.radius = b.anchorRadius;
		a.distance = DistanceSquared2D( b.position, request.position );
		if ( !( a.distance > radiusSquared ) ) {
			InsertAnchor( list, a );
		}
	}
	for ( const Anchor &a : list ) {
		if ( FindSiteAroundAnchor( a.position, h + a.radius + 0.5f + gap, request, keepAway, outPosition, outRotation ) ) {
			return true;
		}
	}
	return false;
}

bool AIBuildPlanner::FindSiteForDefensiveBuilding( const PlacementRequest &request, float radiusSquared, int32_t site, float h,
												   Q_Vector &outPosition, float &outRotation ) {
	return FindSiteNearBase( request, radiusSquared, site, h, true, 5.0f, outPosition, outRotation ) ||
		   FindSiteNearBase( request, radiusSquared, site, h, true, 0.0f, outPosition, outRotation );
}

/*
================
AIBuildPlanner::GetCandidatesAround

On the line from the anchor toward the position first, then 1 to 7 eighths of a half turn to either side, the
minus side first; the direction straight away is never tried.
================
*/
void AIBuildPlanner::GetCandidatesAround( const Q_Vector &anchor, const Q_Vector &toward, float distance, std::vector<Q_Vector> &out ) {
	out.clear();
	float		dx = toward.x - anchor.x;
	float		dy = toward.y - anchor.y;
	const float length = std::sqrt( dx * dx + dy * dy );
	if ( length > 0.0f ) {
		dx /= length;
		dy /= length;
	} else {
		dx = 0.0f;
		dy = -1.0f;
	}
	out.push_back( Q_Vector( anchor.x + dx * distance, anchor.y + dy * distance, anchor.z, 1.0f ) );
	for ( int32_t i = 1; i <= 7; i++ ) {
		for ( float sign : { -1.0f, 1.0f } ) {
			const float a = sign * STEP * static_cast<float>( i );
			const float c = std::cos( a );
			const float s = std::sin( a );
			const float rx = dx * c - dy * s;
			const float ry = dx * s + dy * c;
			out.push_back( Q_Vector( anchor.x + rx * distance, anchor.y + ry * distance, anchor.z, 1.0f ) );
		}
	}
}

bool AIBuildPlanner::FindSiteAroundAnchor( const Q_Vector &anchor, float distance, const PlacementRequest &request, bool keepAway,
										   Q_Vector &outPosition, float &outRotation ) {
	std::vector<Q_Vector> candidates;
	GetCandidatesAround( anchor, request.position, distance, candidates );
	for ( const Q_Vector &c : candidates ) {
		if ( keepAway && IsNearAimingBuilding( c ) ) {
			continue;
		}
		if ( Check( request, c, outPosition, outRotation ) ) {
			return true;
		}
	}
	return false;
}

bool AIBuildPlanner::IsNearAimingBuilding( const Q_Vector &position ) const {
	std::vector<ComputerBuildingView> buildings;
	GetComputerWorld().GetBuildings( Slot(), buildings );
	for ( const ComputerBuildingView &b : buildings ) {
		if ( b.destroyed || !b.aiming ) {
			continue;
		}
		const float reach = 0.8f * b.weaponRange;
		if ( DistanceSquared2D( position, b.position ) < reach * reach ) {
			return true;
		}
	}
	return false;
}
