/*
 * Records in one flag whether set-up has run; Init always succeeds, and Kill may be repeated.
 */
#include "pathing/PathingMemoryPools.h"

PathingMemoryPools g_PathingMemoryPools;

/*
================
PathingMemoryPools::Init
================
*/
bool PathingMemoryPools::Init() {
	initialised = true;
	return true;
}

/*
================
PathingMemoryPools::Kill
================
*/
void PathingMemoryPools::Kill() {
	initialised = false;
}
