/*
 * Keeps a single flag that Init sets and Kill clears; repeating either changes nothing.
 */
#include "pathing/PathingGlobals.h"

PathingGlobals g_PathingGlobals;

/*
================
PathingGlobals::Init
================
*/
bool PathingGlobals::Init() {
	initialised = true;
	return true;
}

/*
================
PathingGlobals::Kill
================
*/
void PathingGlobals::Kill() {
	initialised = false;
}
