#include "effects/DecalPool.h"

DecalPool g_DecalPool;

/*
================
DecalPool::Init
================
*/
bool DecalPool::Init() {
	initialised = true;
	return true;
}

/*
================
DecalPool::Kill
================
*/
void DecalPool::Kill() {
	initialised = false;
}
