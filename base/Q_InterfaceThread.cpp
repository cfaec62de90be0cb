#include "base/Q_InterfaceThread.h"

#include <atomic>

#include "platform/win/Thread.h"

namespace {

std::atomic<uint32_t> s_Owner{ 0 };

} // namespace

void Q_SetInterfaceThread( uint32_t threadId ) { s_Owner.store( threadId ); }

uint32_t Q_GetInterfaceThread() { return s_Owner.load(); }

bool Q_OnInterfaceThread() {
	const uint32_t owner = s_Owner.load();
	return owner == 0 || owner == static_cast<uint32_t>( win::GetCurrentThreadId() );
}

void Q_TakeInterfaceThread() { s_Owner.store( static_cast<uint32_t>( win::GetCurrentThreadId() ) ); }
