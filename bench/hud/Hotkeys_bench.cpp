// The hotkey binder: a Build of all 28 contexts from the default bindings, and a context push with its activation
// (the input layer's handlers rewritten) and the pop back.

#include <benchmark/benchmark.h>

#include "app/Q_Input.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"

namespace {

struct InputLayer {
	InputLayer() {
		input::UseVirtualControllers( 0 );
		win::UseVirtualClock( 1000 * 1000000LL );
		Q_Input::Init( reinterpret_cast<win::HINSTANCE>( 1 ), reinterpret_cast<win::HWND>( 8 ), 50 );
		g_KeyBindingTable.Reset();
	}
	~InputLayer() {
		Q_Input::Shutdown();
		win::UseRealClock();
		input::UseVirtualControllers( -1 );
	}
};

void BM_HotkeyBinderBuildAllContexts( benchmark::State &state ) {
	InputLayer layer;
	for ( auto _ : state ) {
		g_HotkeyBinder.Build( 1, false );
	}
	benchmark::DoNotOptimize( g_HotkeyBinder.GetContextRecord( 0 ) );
}
BENCHMARK( BM_HotkeyBinderBuildAllContexts )->Unit( benchmark::kMicrosecond );

void BM_HotkeyBinderPushAndPopAContext( benchmark::State &state ) {
	InputLayer layer;
	g_HotkeyBinder.Build( 1, false );
	g_HotkeyBinder.SetBaseContext( HotkeyBinder::CONTEXT_GAME );
	for ( auto _ : state ) {
		g_HotkeyBinder.PushInputContext( 5 );
		g_HotkeyBinder.PopInputContext();
	}
}
BENCHMARK( BM_HotkeyBinderPushAndPopAContext )->Unit( benchmark::kMicrosecond );

} // namespace
