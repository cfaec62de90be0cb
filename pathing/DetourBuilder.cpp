#include "pathing/DetourBuilder.h"

/*
================
DetourBuilder::IsSegmentFree
================
*/
bool DetourBuilder::IsSegmentFree( const Q_Vector &, const Waypoint & ) {
	return false;
}

/*
================
DetourBuilder::HandleBlockedSegment
================
*/
bool DetourBuilder::HandleBlockedSegment( const Q_Vector &, Path & ) {
	return false;
}

/*
================
DetourBuilder::IsClusterCurrent
================
*/
bool DetourBuilder::IsClusterCurrent( int32_t, int32_t, uint32_t ) {
	return false;
}
