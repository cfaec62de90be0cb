#include "buildings/BoneControllerPool.h"

BoneControllerPool g_BoneControllerPool;

/*
================
BoneControllerPool::Init
================
*/
bool BoneControllerPool::Init() {
	initialised = true;
	return true;
}

/*
================
BoneControllerPool::Kill
================
*/
void BoneControllerPool::Kill() {
	initialised = false;
}

/*
================
BoneControllerPool::Allocate
================
*/
BoneController *BoneControllerPool::Allocate( int32_t, Building * ) {
	return nullptr;
}

/*
================
BoneControllerPool::Release
================
*/
void BoneControllerPool::Release( BoneController * ) {}
