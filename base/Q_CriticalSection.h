#ifndef BASE_Q_CRITICALSECTION_H
#define BASE_Q_CRITICALSECTION_H

#include "platform/win/CriticalSection.h"

/*
===============================================================================

	Critical section

	A thin wrapper of a recursive platform critical section: the owning
	thread may enter again and leaves as often as it entered. Init before
	use, Delete after.

===============================================================================
*/

class Q_CriticalSection {
public:
	// Initialises the section and returns the object.
	Q_CriticalSection &Init();
	// Releases the section; it may be initialised again.
	void			   Delete();
	// Waits until the calling thread owns the section.
	void			   Enter();
	// Leaves one level of ownership.
	void			   Leave();

private:
	win::CRITICAL_SECTION section;
};

inline Q_CriticalSection &Q_CriticalSection::Init() {
	win::InitializeCriticalSection( &section );
	return *this;
}

inline void Q_CriticalSection::Delete() {
	win::DeleteCriticalSection( &section );
}

inline void Q_CriticalSection::Enter() {
	win::EnterCriticalSection( &section );
}

inline void Q_CriticalSection::Leave() {
	win::LeaveCriticalSection( &section );
}

#endif
