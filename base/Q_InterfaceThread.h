#ifndef BASE_Q_INTERFACETHREAD_H
#define BASE_Q_INTERFACETHREAD_H

#include <cstdint>

/*
===============================================================================

	The interface thread

	The one thread allowed to acquire and release interface resources (the
	cursor, font and screen-template caches): the main thread, except while
	the loader thread builds a game's panels. The loader takes it when it
	starts and the main thread takes it back once the loader is done. 0 (no
	owner recorded yet) allows every thread.

===============================================================================
*/

void	 Q_SetInterfaceThread( uint32_t threadId );
uint32_t Q_GetInterfaceThread();
// The calling thread owns the interface resources (or no owner is recorded).
bool	 Q_OnInterfaceThread();
// Makes the calling thread the owner.
void	 Q_TakeInterfaceThread();

#endif
