#include "base/Q_InterfaceThread.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/win/Thread.h"

namespace {

std::atomic<uint32_t> s_Owner{ 0 };
std::once_flag		  s_ExitHook;

// The statics that hold interface resources are torn down at exit by whichever thread ends the process: from
// then on no owner is recorded. Registered at the first owner, after those statics were made, so it runs before
// their destructors.
void Store( uint32_t threadId ) {
	std::call_once( s_ExitHook, [] { std::atexit( [] { s_Owner.store( 0 ); } ); } );
	s_Owner.store( threadId );
}

} // namespace

void Q_SetInterfaceThread( uint32_t threadId ) { Store( threadId ); }

uint32_t Q_GetInterfaceThread() { return s_Owner.load(); }

bool Q_OnInterfaceThread() {
	const uint32_t owner = s_Owner.load();
	return owner == 0 || owner == static_cast<uint32_t>( win::GetCurrentThreadId() );
}

void Q_TakeInterfaceThread() { Store( static_cast<uint32_t>( win::GetCurrentThreadId() ) ); }
