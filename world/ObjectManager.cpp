#include "world/ObjectManager.h"

ObjectManager g_ObjectManager;

/*
================
ObjectManager::Init
================
*/
bool ObjectManager::Init() {
	initialised = true;
	return true;
}

/*
================
ObjectManager::Kill
================
*/
void ObjectManager::Kill() {
	initialised = false;
}
