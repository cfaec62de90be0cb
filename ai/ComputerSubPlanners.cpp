#include "ai/ComputerSubPlanners.h"

#include <cmath>

#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"

bool AIRoutePlanner::FindApproachPoint( const PathRequest &, const Q_Vector &, const Q_Vector &, Q_Vector & ) const {
	return false;
}

namespace {

// The point beside the target, square to the approach at half its length, on the given side; false when the
// approach has no length or the point cannot be reached.
bool FlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, float side, Q_Vector &out ) {
	const float dx = to.x - from.x;
	const float dy = to.y - from.y;
	if ( std::fabs( dx ) + std::fabs( dy ) <= 0.0f || g_PathManager == nullptr ) {
		return false;
	}
	const Q_Vector p( to.x - dy * 0.5f * side, to.y + dx * 0.5f * side, to.z, 1.0f );
	if ( !g_PathManager->CanFindPath( from, p, request ) ) {
		return false;
	}
	out = p;
	return true;
}

} // namespace

bool AIRoutePlanner::FindFlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) const {
	return FlankPoint( request, from, to, 1.0f, out ) || FlankPoint( request, from, to, -1.0f, out );
}

bool AIRoutePlanner::FindFlankPoints( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &first,
									  Q_Vector &second ) const {
	return FlankPoint( request, from, to, 1.0f, first ) && FlankPoint( request, from, to, -1.0f, second );
}

Path *AIRoutePlanner::PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request ) const {
	if ( g_PathManager == nullptr || !g_PathManager->IsInitialised() ) {
		return nullptr;
	}
	PathRequest copy = request;
	return g_PathManager->FindPath( from, to, copy, true );
}

Path *AIRoutePlanner::PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request ) const {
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
