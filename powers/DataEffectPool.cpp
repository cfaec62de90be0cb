/*
 * Keeps one flag that Init raises and Kill lowers; neither call allocates or frees anything.
 */
#include "powers/DataEffectPool.h"

DataEffectPool g_DataEffectPool;

/*
================
DataEffectPool::Init
================
*/
bool DataEffectPool::Init() {
	initialised = true;
	return true;
}

/*
================
DataEffectPool::Kill
================
*/
void DataEffectPool::Kill() {
	initialised = false;
}
