#include "world/DynamicModelAttachmentManager.h"

DynamicModelAttachmentManager g_DynamicModelAttachmentManager;

/*
================
DynamicModelAttachmentManager::Init
================
*/
bool DynamicModelAttachmentManager::Init() {
	initialised = true;
	return true;
}

/*
================
DynamicModelAttachmentManager::Kill
================
*/
void DynamicModelAttachmentManager::Kill() {
	initialised = false;
}
