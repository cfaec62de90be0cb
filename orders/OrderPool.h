#ifndef ORDERS_ORDERPOOL_H
#define ORDERS_ORDERPOOL_H

/*
===============================================================================

	OrderPool

	The set-up state of a pool of unit orders (0 orders, 1 suborders). Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class OrderPool {
public:
	OrderPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern OrderPool g_OrderPools[2];

#endif
