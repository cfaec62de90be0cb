/*
 * Keeps a unit's route as a doubly linked list of pooled waypoints and edits it while the unit
 * walks. Linking and unlinking keep first, last and count in step, and whoever pops a waypoint has
 * to link it again or give it back to g_PathPool. Each waypoint stores the direction of the leg
 * that ends at it, and the length is measured from a point the caller supplies, so a changed list
 * needs both refreshed. Smooth drops points that a straight line can skip, AdvanceWaypoint
 * consumes the list from the front, and Revalidate chooses a repair when the way is blocked.
 */
#include "pathing/Path.h"

#include "pathing/DetourBuilder.h"
#include "pathing/GraphSearcher.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"

static float AbsF( float v ) {
	return v < 0.0f ? -v : v;
}

static bool ManagerDirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode ) {
	return g_PathManager != nullptr && g_PathManager->HasDirectPath( a, b, mode );
}

/*
================
Waypoint::Reset
================
*/
void Waypoint::Reset() {
	// The links and formationSlot stay as they are, since they belong to the slot and the lists
	// holding it.
	position.SetZero();
	direction.SetZero();
	legDirection.SetZero();
	extra[0].SetZero();
	extra[1].SetZero();
	extra[2] = Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f );
	tag = -1;
	kind = 1;
	obstacleId = -1;
	ownerKind = -1;
	ownerHandle = -1;
	clusterSignature = 0;
	isFormation = false;
	marker = false;
	formationLine[0] = Q_Vector();
	formationLine[1] = Q_Vector();
	formationValue = 0;
}

/*
================
Waypoint::SetPosition
================
*/
void Waypoint::SetPosition( const Q_Vector &point ) {
	position.CopyFrom( point );
}

/*
================
Waypoint::SetLegDirection
================
*/
void Waypoint::SetLegDirection( const Q_Vector &from ) {
	// The position has to be set first. Only x and y count: from (1,2) to (4,6) gives (3,4), about
	// (0.6, 0.8) once normalized.
	direction.Set( position.x - from.x, position.y - from.y, 0.0f );
	direction.FastNormalize();
	legDirection = direction;
}

/*
================
Waypoint::SetDirection
================
*/
void Waypoint::SetDirection( const Q_Vector &vector ) {
	// legDirection stays as it was, so HasReachedFirstWaypoint still judges by the leg walked.
	direction.CopyXYZ( vector );
	direction.FastNormalize();
}

/*
================
Waypoint::IsSpecial
================
*/
bool Waypoint::IsSpecial() const {
	return ( kind >= 2 && kind <= 8 ) || kind == 10;
}

/*
================
Waypoint::CopyFrom
================
*/
void Waypoint::CopyFrom( const Waypoint &other ) {
	// Copied field by field because a plain assignment would also overwrite the links and
	// formationSlot; a new field has to be added here.
	position = other.position;
	direction = other.direction;
	legDirection = other.legDirection;
	for ( int32_t i = 0; i < 3; i++ ) {
		extra[i] = other.extra[i];
	}
	tag = other.tag;
	kind = other.kind;
	obstacleId = other.obstacleId;
	ownerKind = other.ownerKind;
	ownerHandle = other.ownerHandle;
	clusterSignature = other.clusterSignature;
	isFormation = other.isFormation;
	marker = other.marker;
	formationLine[0] = other.formationLine[0];
	formationLine[1] = other.formationLine[1];
	formationValue = other.formationValue;
}

/*
================
Path::Unlink
================
*/
void Path::Unlink( Waypoint *w ) {
	// w must be in this path: a null link is taken to mean it is the first or last. The slot is
	// not freed.
	if ( w->prev != nullptr ) {
		w->prev->next = w->next;
	} else {
		first = w->next;
	}
	if ( w->next != nullptr ) {
		w->next->prev = w->prev;
	} else {
		last = w->prev;
	}
	w->prev = w->next = nullptr;
	count--;
}

/*
================
Path::InsertAfter
================
*/
void Path::InsertAfter( Waypoint *after, Waypoint *w ) {
	if ( after == nullptr ) {
		LinkWaypointAtFront( w );
		return;
	}
	w->prev = after;
	w->next = after->next;
	if ( after->next != nullptr ) {
		after->next->prev = w;
	} else {
		last = w;
	}
	after->next = w;
	count++;
}

/*
================
Path::Clear
================
*/
void Path::Clear() {
	while ( Waypoint *w = PopFirstWaypoint() ) {
		g_PathPool.FreeWaypoint( w );
	}
	owner = nullptr;
	length = 0.0f;
	hasDetourWaypoints = false;
	advanced = false;
	current.Reset();
}

/*
================
Path::ResetState
================
*/
void Path::ResetState() {
	length = 0.0f;
	hasDetourWaypoints = false;
	advanced = false;
}

/*
================
Path::GetWaypointAt
================
*/
Waypoint *Path::GetWaypointAt( uint32_t at ) const {
	Waypoint *w = first;
	for ( uint32_t i = 0; w != nullptr && i < at; i++ ) {
		w = w->next;
	}
	return w;
}

/*
================
Path::PopFirstWaypoint
================
*/
Waypoint *Path::PopFirstWaypoint() {
	Waypoint *w = first;
	if ( w != nullptr ) {
		Unlink( w );
	}
	return w;
}

/*
================
Path::PopLastWaypoint
================
*/
Waypoint *Path::PopLastWaypoint() {
	Waypoint *w = last;
	if ( w != nullptr ) {
		Unlink( w );
	}
	return w;
}

/*
================
Path::RemoveWaypoint
================
*/
void Path::RemoveWaypoint( Waypoint *w ) {
	if ( w == nullptr ) {
		return;
	}
	Unlink( w );
	g_PathPool.FreeWaypoint( w );
}

/*
================
Path::LinkWaypointAtFront
================
*/
void Path::LinkWaypointAtFront( Waypoint *w ) {
	w->prev = nullptr;
	w->next = first;
	if ( first != nullptr ) {
		first->prev = w;
	} else {
		last = w;
	}
	first = w;
	count++;
}

/*
================
Path::LinkWaypointAtEnd
================
*/
void Path::LinkWaypointAtEnd( Waypoint *w ) {
	w->next = nullptr;
	w->prev = last;
	if ( last != nullptr ) {
		last->next = w;
	} else {
		first = w;
	}
	last = w;
	count++;
}

/*
================
Path::UpdateLength
================
*/
void Path::UpdateLength( const Q_Vector &from ) {
	length = 0.0f;
	if ( first == nullptr ) {
		return;
	}
	length = from.Distance( first->position );
	for ( const Waypoint *w = first; w->next != nullptr; w = w->next ) {
		length += w->position.Distance( w->next->position );
	}
}

/*
================
Path::UpdateFlags
================
*/
void Path::UpdateFlags() {
	hasDetourWaypoints = false;
	for ( const Waypoint *w = first; w != nullptr; w = w->next ) {
		hasDetourWaypoints = hasDetourWaypoints || w->kind == WAYPOINT_DETOUR_A || w->kind == WAYPOINT_DETOUR_B;
	}
}

/*
================
Path::UpdateLegDirections
================
*/
void Path::UpdateLegDirections( const Q_Vector &from ) {
	const Q_Vector *previous = &from;
	for ( Waypoint *w = first; w != nullptr; w = w->next ) {
		w->SetLegDirection( *previous );
		previous = &w->position;
	}
}

/*
================
Path::AppendPath
================
*/
void Path::AppendPath( Path &other ) {
	// Appending a path to itself would pop and relink the same waypoints forever. Legs, length and
	// flags are left for the caller to refresh.
	if ( &other == this ) {
		return;
	}
	while ( Waypoint *w = other.PopFirstWaypoint() ) {
		LinkWaypointAtEnd( w );
	}
}

/*
================
Path::PrependPath
================
*/
void Path::PrependPath( Path &other, const Q_Vector &from ) {
	if ( &other == this || other.IsEmpty() ) {
		return;
	}
	// Taken from the back so the order holds: A, B put before C links B first, then A, giving A,
	// B, C.
	while ( Waypoint *w = other.PopLastWaypoint() ) {
		LinkWaypointAtFront( w );
	}
	UpdateLegDirections( from );
	UpdateLength( from );
}

/*
================
Path::AppendLegWaypoint
================
*/
void Path::AppendLegWaypoint( Waypoint *waypoint ) {
	Waypoint *old = last;
	if ( old != nullptr ) {
		waypoint->SetLegDirection( old->position );
	}
	LinkWaypointAtEnd( waypoint );
	if ( old != nullptr ) {
		UpdateLength( old->position );
	}
}

/*
================
Path::AppendWaypoint
================
*/
bool Path::AppendWaypoint( const Q_Vector &point ) {
	Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
	if ( w == nullptr ) {
		return false;
	}
	w->SetPosition( point );
	w->SetKind( WAYPOINT_GROUND );
	// Read before linking, since afterwards last would be w itself.
	if ( last != nullptr ) {
		w->obstacleId = last->obstacleId;
	}
	AppendLegWaypoint( w );
	return true;
}

/*
================
Path::AppendNewWaypoint
================
*/
bool Path::AppendNewWaypoint( const Q_Vector &point, int32_t kind ) {
	Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
	if ( w == nullptr ) {
		return false;
	}
	w->SetPosition( point );
	w->SetKind( kind );
	AppendLegWaypoint( w );
	return true;
}

/*
================
Path::InsertWaypointInFront
================
*/
bool Path::InsertWaypointInFront( const Q_Vector &from, const Q_Vector &point, int32_t kind ) {
	Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
	if ( w == nullptr ) {
		return false;
	}
	if ( first != nullptr ) {
		first->SetLegDirection( point );
	}
	w->SetPosition( point );
	w->SetKind( kind );
	w->SetLegDirection( from );
	LinkWaypointAtFront( w );
	UpdateLength( from );
	return true;
}

/*
================
Path::AdvanceWaypoint
================
*/
Waypoint *Path::AdvanceWaypoint() {
	Waypoint *w = PopFirstWaypoint();
	if ( w == nullptr ) {
		return nullptr;
	}
	// current holds a copy because the slot goes back to the pool; for the same reason the
	// position is saved before the free.
	current.CopyFrom( *w );
	advanced = true;
	const Q_Vector taken = w->position;
	g_PathPool.FreeWaypoint( w );
	if ( first == nullptr ) {
		return nullptr;
	}
	UpdateFlags();
	UpdateLength( taken );
	return first;
}

/*
================
Path::Smooth
================
*/
bool Path::Smooth( const Q_Vector &from ) {
	if ( count < 2 ) {
		return false;
	}
	// A borrowed waypoint at from lets the first leg be tested like the others. It takes the first
	// waypoint's kind so that both fall in the same surface group below. With the pool exhausted
	// the path stays unsmoothed.
	Waypoint *temporary = g_PathPool.GetWaypointPool().Allocate();
	if ( temporary == nullptr ) {
		return false;
	}
	temporary->SetPosition( from );
	temporary->direction.Set( 1.0f, 1.0f, 0.0f );
	temporary->direction.FastNormalize();
	temporary->kind = first->kind;
	LinkWaypointAtFront( temporary );

	int32_t	  changes = 0;
	Waypoint *anchor = temporary;
	Waypoint *middle = anchor->next;
	Waypoint *candidate = middle != nullptr ? middle->next : nullptr;
	// anchor stays while middle and candidate move on. Take start S and points A, B, C, all plain
	// ground, with S to B free and S to C blocked: A is dropped, then B becomes the anchor,
	// candidate runs out, and B, C remain.
	while ( anchor != nullptr && candidate != nullptr ) {
		// A special waypoint is kept whatever the line says, and becomes the anchor for what
		// follows. It counts as a change, so legs and length are refreshed.
		if ( middle->IsSpecial() ) {
			changes++;
			anchor = middle;
		} else {
			bool direct = false;
			// Points that are neither both on top nor both on the ground are not joined: direct
			// stays false, so the waypoint between them is kept.
			if ( anchor->IsTopKind() && candidate->IsTopKind() ) {
				direct = ManagerDirectPath( anchor->position, candidate->position, 3 );
			} else if ( anchor->IsGroundKind() && candidate->IsGroundKind() ) {
				direct = ManagerDirectPath( anchor->position, candidate->position, 4 );
			}
			if ( direct ) {
				Unlink( middle );
				g_PathPool.FreeWaypoint( middle );
				changes++;
				middle = candidate;
				candidate = candidate->next;
				continue;
			}
			anchor = middle;
		}
		middle = anchor->next;
		candidate = middle != nullptr ? middle->next : nullptr;
	}
	Unlink( temporary );
	g_PathPool.FreeWaypoint( temporary );
	if ( changes > 0 ) {
		UpdateLegDirections( from );
		UpdateLength( from );
	}
	return changes > 0;
}

/*
================
Path::HasReachedFirstWaypoint

A step off a top lies on the top's exit line, where the top's last triangle keeps the unit: standing on the
line counts as passed.
================
*/
bool Path::HasReachedFirstWaypoint( const Q_Vector &position ) {
	const Waypoint *w = first;
	if ( w == nullptr ) {
		return false;
	}
	// The waypoint is passed once the unit is beyond the line through it at right angles to the
	// leg, however far to the side. With leg (1,0) and waypoint (10,0), a unit at (10.5,3) has
	// passed and one at (9.9,0) has not.
	Q_Vector v( position.x - w->position.x, position.y - w->position.y, 0.0f );
	if ( w->kind == WAYPOINT_LEAVE_TOP ) {
		if ( !( v.Dot( w->legDirection ) >= 0.0f ) ) {
			return false;
		}
	} else {
		v.FastNormalize();
		if ( !( v.Dot( w->legDirection ) > 0.0f ) ) {
			return false;
		}
	}
	if ( !( AbsF( w->position.z - position.z ) < 2.0f ) ) {
		return false;
	}
	if ( w->kind != WAYPOINT_ENTER_TOP ) {
		return true;
	}
	if ( owner == nullptr ) {
		return false;
	}
	// Entering a top also needs a triangle under the unit. The owner gets the result even when
	// null, so this call is not a pure test.
	CollisionTriangle *triangle =
		g_StaticObstacleManager.FindSurfaceTriangle( w->obstacleId, position, owner->GetPathRequest().passMask );
	owner->SetSurfaceTriangle( triangle );
	return triangle != nullptr;
}

/*
================
Path::HasDirectPathToFirstWaypoint
================
*/
bool Path::HasDirectPathToFirstWaypoint( const Q_Vector &from ) const {
	const Waypoint *w = first;
	if ( w == nullptr ) {
		return false;
	}
	// The surface being walked on picks the test: ENTER_TOP is approached over ground, LEAVE_TOP
	// from on the top. The two crossing kinds fall to default and are never reported free.
	switch ( w->kind ) {
		case WAYPOINT_GROUND:
		case WAYPOINT_UNIT_MOVE:
		case WAYPOINT_GROUND_OTHER:
		case WAYPOINT_ENTER_TOP:
			return ManagerDirectPath( from, w->position, 4 );
		case WAYPOINT_ON_TOP:
		case WAYPOINT_LEAVE_TOP:
			return ManagerDirectPath( from, w->position, 3 );
		case WAYPOINT_DETOUR_A:
		case WAYPOINT_DETOUR_B:
			return g_DetourBuilder.IsSegmentFree( from, *w );
		default:
			return false;
	}
}

/*
================
Path::Revalidate

Mends a path the unit no longer follows freely: a detour whose cluster is gone
sends the unit again; a blocked first leg rejoins the path; a blocked detour is
mended by the detour builder; a building on the first waypoint is walked around.
================
*/
bool Path::Revalidate( const Q_Vector &from ) {
	// The order of the checks decides which repair runs, and at most one does. False covers a path
	// that needs nothing as well as a repair that could not be made.
	Waypoint *w = first;
	if ( w == nullptr ) {
		return false;
	}
	const int32_t kind = w->kind;
	const bool	  detour = kind == WAYPOINT_DETOUR_A || kind == WAYPOINT_DETOUR_B;
	if ( detour && !g_DetourBuilder.IsClusterCurrent( w->ownerKind, w->ownerHandle, w->clusterSignature ) ) {
		if ( owner != nullptr ) {
			// goal and owner are read out first, because ClearPath may take this path away;
			// afterwards no member is touched.
			const Q_Vector goal = last->position;
			PathOwner	  *unit = owner;
			unit->ClearPath();
			unit->RequestPath( goal );
		}
		return true;
	}
	if ( ( kind == WAYPOINT_ON_TOP || kind == WAYPOINT_LEAVE_TOP ) && !HasDirectPathToFirstWaypoint( from ) ) {
		return g_PathManager != nullptr && g_PathManager->RejoinPath( from, this );
	}
	// Legs walked on the ground are tested here, detours included. The crossing kinds 6 and 7 skip
	// all the leg tests and go straight to the building check.
	if ( ( ( kind >= 1 && kind <= 3 ) || kind == WAYPOINT_ENTER_TOP || detour ) &&
		 !ManagerDirectPath( from, w->position, 4 ) ) {
		GraphSearcher *searcher = g_PathManager != nullptr ? g_PathManager->GetGraphSearcher() : nullptr;
		return searcher != nullptr && searcher->RejoinPath( from, this );
	}
	if ( detour && !g_DetourBuilder.IsSegmentFree( from, *w ) ) {
		// True: the owner dropped this path and asked for a new one, so it is not touched again.
		return g_DetourBuilder.HandleBlockedSegment( from, *this );
	}
	const int32_t building = FindBuildingAt( w->position );
	if ( building == -1 ) {
		return false;
	}
	// The covered waypoint is taken as if reached, and the unit is sent round toward the one after
	// it. If it was the last one, nothing is left to aim for.
	Waypoint *next = AdvanceWaypoint();
	if ( next == nullptr ) {
		return false;
	}
	if ( owner != nullptr ) {
		owner->MoveAroundBuilding( building, next->position );
	}
	return true;
}

/*
================
Path::CopyFrom
================
*/
bool Path::CopyFrom( const Path &other ) {
	// Copying onto itself would free the source waypoints before they are read.
	if ( &other == this ) {
		return true;
	}
	while ( Waypoint *w = PopFirstWaypoint() ) {
		g_PathPool.FreeWaypoint( w );
	}
	for ( const Waypoint *w = other.first; w != nullptr; w = w->next ) {
		Waypoint *copy = w->formationSlot ? g_PathPool.GetWaypointPool().AllocateFormation() : g_PathPool.GetWaypointPool().Allocate();
		if ( copy == nullptr ) {
			while ( Waypoint *taken = PopFirstWaypoint() ) {
				g_PathPool.FreeWaypoint( taken );
			}
			return false;
		}
		copy->CopyFrom( *w );
		LinkWaypointAtEnd( copy );
	}
	// index is not copied, since it names this path's own slot; current and advanced also keep
	// their values.
	owner = nullptr;
	length = other.length;
	hasDetourWaypoints = other.hasDetourWaypoints;
	return true;
}

/*
================
Path::Clone
================
*/
Path *Path::Clone() const {
	Path *clone = g_PathPool.AllocatePath();
	if ( clone == nullptr ) {
		return nullptr;
	}
	// The new path has to go back as well, or its slot would be lost.
	if ( !clone->CopyFrom( *this ) ) {
		g_PathPool.FreePath( clone );
		return nullptr;
	}
	return clone;
}
