#include "orders/OrderPool.h"

OrderPool g_OrderPools[2];

/*
================
OrderPool::Init
================
*/
bool OrderPool::Init() {
	initialised = true;
	return true;
}

/*
================
OrderPool::Kill
================
*/
void OrderPool::Kill() {
	initialised = false;
}
