#include "base/Q_Fatal.h"

#include "base/Q_List.h"
#include "base/Q_Memory.h"
#include "base/Q_String.h"
#include "platform/win/WinSystem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct ExitCallback {
	void ( *function )( void *user );
	void *user;
};

const unsigned int kMessageUnits = 1024;
const unsigned int kSlotCount = 64;

std::atomic<int>	  g_FatalNesting{ -1 };
// Statics are built on the thread that runs main.
const std::thread::id s_MainThread = std::this_thread::get_id();
bool				  s_Initialised = false;
char16_t			 *s_MessageBuffer = nullptr;
ExitCallback		 *s_Slots = nullptr;
Q_List<ExitCallback> *s_Registered = nullptr;
Q_List<ExitCallback> *s_FreeSlots = nullptr;

// Formats "%s\n" of the message into `out` of kMessageUnits units, cut to fit with the terminator.
void FormatFatalText( char16_t *out, const char16_t *message ) {
	unsigned int n = 0;
	if ( message != nullptr ) {
		while ( message[n] != 0 && n < kMessageUnits - 1 ) {
			out[n] = message[n];
			n++;
		}
	}
	if ( n < kMessageUnits - 1 ) {
		out[n++] = u'\n';
	}
	out[n] = 0;
}

} // namespace

/*
Runs the registered exit callbacks, shows the box and ends the process with exit code 1. On the main
thread through exit, so the exit handlers and static destructors run. On any other thread (the loader)
the main thread may be drawing, and the exit handlers would tear down the managers, the device and the
window under it: the output is flushed and the process ends at once, every thread with it.
*/
void FatalAssert( const char16_t *message, const char16_t *function, const char16_t *file, int line ) {
	RunExitCallbacks();
	ShowFatalMessage( message, function, file, line );
	if ( IsDebuggerAttached() ) {
		win::DebugBreak();
		return;
	}
	if ( std::this_thread::get_id() != s_MainThread ) {
		std::fflush( nullptr );
		std::_Exit( 1 );
	}
	exit( 1 );
}

/*
Shows the message for the outermost fatal error; a nested one shows nothing.
*/
void ShowFatalMessage( const char16_t *message, const char16_t * /*function*/, const char16_t * /*file*/, int /*line*/ ) {
	int nesting = ++g_FatalNesting;
	if ( nesting < 1 ) {
		char16_t  local[kMessageUnits];
		char16_t *text = s_Initialised ? s_MessageBuffer : local;
		FormatFatalText( text, message );
		win::MessageBoxW( nullptr, text, u"Tesmar Fatal", win::MB_SETFOREGROUND | win::MB_TASKMODAL | win::MB_ICONERROR );
	} else if ( IsDebuggerAttached() ) {
		win::DebugBreak();
	}
	--g_FatalNesting;
}

/*
Runs and removes every registered callback, most recent first, on the outermost entry only.
*/
void RunExitCallbacks() {
	if ( !s_Initialised ) {
		return;
	}
	int nesting = ++g_FatalNesting;
	if ( nesting < 1 ) {
		Q_List<ExitCallback>::Node *node;
		while ( s_Registered->GetLast( &node ) != nullptr ) {
			ExitCallback *slot = node->data;
			s_Registered->Remove( node );
			s_FreeSlots->Append( slot );
			slot->function( slot->user );
		}
	}
	--g_FatalNesting;
}

/*
Registers a callback in a free slot; false when none is free or the path is not initialised.
*/
bool AddExitCallback( void ( *function )( void *user ), void *user ) {
	if ( !s_Initialised || function == nullptr ) {
		return false;
	}
	ExitCallback *slot = s_FreeSlots->PopFront();
	if ( slot == nullptr ) {
		return false;
	}
	slot->function = function;
	slot->user = user;
	s_Registered->Append( slot );
	return true;
}

/*
Removes the first registration of the function with this user pointer.
*/
bool RemoveExitCallback( void ( *function )( void *user ), void *user ) {
	if ( !s_Initialised ) {
		return false;
	}
	Q_List<ExitCallback>::Node *node;
	for ( ExitCallback *slot = s_Registered->GetFirst( &node ); slot != nullptr;
		  slot = s_Registered->GetNextFromIterator( &node, node ) ) {
		if ( slot->function == function && slot->user == user ) {
			s_Registered->Remove( node );
			s_FreeSlots->Append( slot );
			return true;
		}
	}
	return false;
}

bool IsDebuggerAttached() {
	return win::IsDebuggerPresent();
}

/*
Allocates the message buffer, the slots and the two lists, and puts every slot on the free list.
*/
void InitFatalPath() {
	if ( s_Initialised ) {
		return;
	}
	s_MessageBuffer = new char16_t[kMessageUnits];
	s_Slots = new ExitCallback[kSlotCount];
	s_Registered = new Q_List<ExitCallback>( kSlotCount, 0 );
	s_FreeSlots = new Q_List<ExitCallback>( kSlotCount, 0 );
	for ( unsigned int i = 0; i < kSlotCount; i++ ) {
		s_FreeSlots->Append( &s_Slots[i] );
	}
	s_Initialised = true;
}

/*
Drops every registration without calling it and frees what InitFatalPath allocated.
*/
void ShutdownFatalPath() {
	if ( !s_Initialised ) {
		return;
	}
	s_Initialised = false;
	delete s_Registered;
	delete s_FreeSlots;
	delete[] s_MessageBuffer;
	delete[] s_Slots;
	s_Registered = nullptr;
	s_FreeSlots = nullptr;
	s_MessageBuffer = nullptr;
	s_Slots = nullptr;
}

int GetFatalNesting() {
	return g_FatalNesting.load();
}
