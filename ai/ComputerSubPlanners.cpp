#include "ai/ComputerSubPlanners.h"

#include <algorithm>
#include <cmath>

#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"

bool AIRoutePlanner::FindApproachPoint( const PathRequest &, const Q_Vector &, const Q_Vector &, Q_Vector & ) const {
	return false;
}

namespace {

// The point beside the target, square to the approach, at most 20 from it (half the approach when shorter), on
// the given side; the target itself when that point cannot be reached; false when the approach has no length or
// neither can be reached.
bool FlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, float side, Q_Vector &out ) {
	const float dx = to.x - from.x;
	const float dy = to.y - from.y;
	const float length = std::sqrt( dx * dx + dy * dy );
	if ( !( length > 0.0f ) || g_PathManager == nullptr ) {
		return false;
	}
	const float	   offset = std::min( 20.0f, 0.5f * length ) / length * side;
	const Q_Vector p( to.x - dy * offset, to.y + dx * offset, to.z, 1.0f );
	if ( g_PathManager->CanFindPath( from, p, request ) ) {
		out = p;
		return true;
	}
	if ( g_PathManager->CanFindPath( from, to, request ) ) {
		out = to;
		return true;
	}
	return false;
}

} // namespace

// The covered flank point round an exposed target; else the one beside it.
bool AIRoutePlanner::FindFlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) {
	return FindFlankPoint( from, to, request, out ) || FlankPoint( request, from, to, 1.0f, out ) || FlankPoint( request, from, to, -1.0f, out );
}

bool AIRoutePlanner::FindFlankPoints( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &first,
									  Q_Vector &second ) {
	return FindPincerPoints( from, to, request, first, second ) ||
		   ( FlankPoint( request, from, to, 1.0f, first ) && FlankPoint( request, from, to, -1.0f, second ) );
}

Path *AIRoutePlanner::PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request ) {
	if ( g_PathManager == nullptr || !g_PathManager->IsInitialised() ) {
		return nullptr;
	}
	if ( Path *unseen = FindUnseenRoute( from, to, request ) ) {
		return unseen;
	}
	PathRequest copy = request;
	return g_PathManager->FindPath( from, to, copy, true );
}

Path *AIRoutePlanner::PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request ) {
	Path *first = PlanRoute( from, via, request );
	if ( first == nullptr ) {
		return nullptr;
	}
	Path *second = PlanRoute( via, to, request );
	if ( second == nullptr ) {
		g_PathPool.FreePath( first );
		return nullptr;
	}
	first->AppendPath( *second );
	g_PathPool.FreePath( second );
	return first;
}
