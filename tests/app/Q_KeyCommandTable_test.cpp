/*
 * Checks how a key command table routes injected input to handlers chosen by key, context, press
 * or release, and modifiers. The fixture starts the input layer on a virtual clock, and its tests
 * bind handlers that append a number to one shared list, so a single comparison shows which
 * handlers ran and in what order. Bindings have no effect until their context is activated by a
 * set, push or pop. Input is queued first and handlers run in the following update, which is why
 * the tests compare the list that a simulated key tap returns.
 */
#include "app/Q_KeyCommandTable.h"

#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Q_Input;

std::vector<uintptr_t> g_calls; // user values of the handlers called, in order

void OnKey( uint32_t, uint32_t, uint32_t, void *user ) { g_calls.push_back( reinterpret_cast<uintptr_t>( user ) ); }
// Adds 1000 so a replaced handler can be told from its replacement even when the key is the same:
// user value 2 is logged as 1002.
void OnKeyOther( uint32_t, uint32_t, uint32_t, void *user ) {
	g_calls.push_back( 1000 + reinterpret_cast<uintptr_t>( user ) );
}
void OnCharacter( uint32_t c, void * ) { g_calls.push_back( 5000 + c ); }
// Packs button and action into the user value: button 0 with action 1 on user value 100 logs 101.
void OnButton( int32_t button, int32_t action, int32_t, int32_t, uint32_t, void *user ) {
	g_calls.push_back( reinterpret_cast<uintptr_t>( user ) + 10 * button + action );
}
// Carries a small integer through the user pointer; the handlers cast it back and never
// dereference it.
void *User( uintptr_t n ) { return reinterpret_cast<void *>( n ); }

class KeyCommandTableTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The list is global and outlives a test, so it is emptied here. The clock and controller
		// count are made virtual before Init, so the input layer starts under them.
		g_calls.clear();
		input::UseVirtualControllers( 0 );
		win::UseVirtualClock( 1000 * 1000000LL );
		ASSERT_TRUE( Init( reinterpret_cast<win::HINSTANCE>( 1 ), reinterpret_cast<win::HWND>( 8 ), 50 ) );
	}
	void TearDown() override {
		// The table goes before the input layer it was used with, and the real clock returns last
		// but one, after Shutdown.
		table.Destroy();
		Shutdown();
		win::UseRealClock();
		input::UseVirtualControllers( -1 );
	}
	// Presses and releases the key with the modifiers held; returns the handlers called.
	std::vector<uintptr_t> Tap( uint8_t key, std::initializer_list<uint8_t> held = {} ) {
		// Clearing here does not lose messages sent before the tap: their handlers run in Update
		// below, so their numbers still appear in the result.
		g_calls.clear();
		// Modifiers go down before the key and up after it, so both the press and the release of
		// the key happen with them held.
		for ( uint8_t k : held ) {
			input::InjectKey( k, true );
		}
		input::InjectKey( key, true );
		input::InjectKey( key, false );
		for ( uint8_t k : held ) {
			input::InjectKey( k, false );
		}
		win::AdvanceVirtualClock( 10 * 1000000LL );
		EXPECT_TRUE( Update() );
		return g_calls;
	}
	Q_KeyCommandTable table;
};

using Calls = std::vector<uintptr_t>;

TEST_F( KeyCommandTableTest, ModifierBindingsSelectTheirHandlers ) {
	table.BindKey( OnKey, input::DIK_S, 0, true, MOD_LCONTROL, User( 1 ) );
	table.BindKey( OnKey, input::DIK_S, 0, true, 0, User( 2 ) );
	table.BindKey( OnKey, input::DIK_S, 0, false, 0, User( 3 ) );
	table.SetContext( 0 );
	EXPECT_EQ( Tap( input::DIK_S ), ( Calls{ 2, 3 } ) );
	// The release binding 3 asks for no modifier, and control is still down when S comes up, so it
	// stays silent.
	EXPECT_EQ( Tap( input::DIK_S, { input::DIK_LCONTROL } ), ( Calls{ 1 } ) );
	EXPECT_EQ( Tap( input::DIK_S, { input::DIK_RCONTROL } ), ( Calls{ 1 } ) );
	// Modifiers must match exactly: control plus shift fits neither the control binding nor the
	// plain one. Left and right control count as the same modifier.
	EXPECT_EQ( Tap( input::DIK_S, { input::DIK_RCONTROL, input::DIK_LSHIFT } ), ( Calls{} ) );
}

// Left and right shift also count as one modifier, so the second binding collides with the first
// and wins for either key.
TEST_F( KeyCommandTableTest, LaterBindingReplacesEarlierOnActivation ) {
	table.BindKey( OnKey, input::DIK_A, 2, true, MOD_RSHIFT, User( 1 ) );
	table.BindKey( OnKeyOther, input::DIK_A, 2, true, MOD_LSHIFT, User( 2 ) );
	table.BindKey( nullptr, input::DIK_A, 2, true, MOD_LSHIFT, User( 3 ) ); // ignored
	table.BindKey( OnKey, 256, 2, true, 0, User( 4 ) );						// ignored
	table.SetContext( 2 );
	EXPECT_EQ( Tap( input::DIK_A, { input::DIK_RSHIFT } ), ( Calls{ 1002 } ) );
}

TEST_F( KeyCommandTableTest, PushAndPopReinstallTheContextBelow ) {
	table.BindKey( OnKey, input::DIK_A, 0, true, 0, User( 1 ) );
	table.SetCharacterHandler( 0, OnCharacter, nullptr );
	table.BindMouseButton( OnButton, 0, 1, 0, User( 100 ) );
	table.BindKey( OnKey, input::DIK_B, 24, true, 0, User( 2 ) );
	table.SetContext( 0 );

	table.PushContext( 24 );
	EXPECT_EQ( table.GetContext(), 24 );
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{} ) );
	EXPECT_EQ( Tap( input::DIK_B ), ( Calls{ 2 } ) );
	// Context 24 has neither a character nor a button handler, so these two messages must leave
	// nothing in the next result.
	HandleWindowMessage( win::WM_CHAR, 'z', 0 );
	HandleWindowMessage( win::WM_LBUTTONDOWN, 0, 0 );
	EXPECT_EQ( Tap( input::DIK_C ), ( Calls{} ) );

	table.PopContext();
	EXPECT_EQ( table.GetContext(), 0 );
	EXPECT_EQ( Tap( input::DIK_B ), ( Calls{} ) );
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{ 1 } ) );
	HandleWindowMessage( win::WM_LBUTTONDOWN, 0, 0 );
	HandleWindowMessage( win::WM_CHAR, 'z', 0 );
	EXPECT_EQ( Tap( input::DIK_C ), ( Calls{ 101, 5000 + 'z' } ) );
}

TEST_F( KeyCommandTableTest, NamingAContextGrowsTheArray ) {
	EXPECT_EQ( table.GetCapacity(), 4u );
	EXPECT_EQ( table.GetCount(), 0u );
	table.BindKey( OnKey, input::DIK_A, 1, true, 0, User( 1 ) );
	EXPECT_EQ( table.GetCount(), 2u );
	// Context 9 needs ten records, so the count becomes 10 and the capacity goes from 4 to 12. The
	// binding in context 1 has to survive the growth, as the tap below shows.
	table.BindKey( OnKey, input::DIK_B, 9, true, 0, User( 2 ) );
	EXPECT_EQ( table.GetCapacity(), 12u );
	EXPECT_EQ( table.GetCount(), 10u );
	table.SetContext( 1 );
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{ 1 } ) );
	table.SetContext( 9 );
	EXPECT_EQ( Tap( input::DIK_B ), ( Calls{ 2 } ) );
	table.SetContext( 10 ); // beyond the last context: nothing is handled
	EXPECT_EQ( Tap( input::DIK_B ), ( Calls{} ) );
	EXPECT_EQ( table.GetContextRecord( -1 ), nullptr );
}

TEST_F( KeyCommandTableTest, ClearingTheActiveContextTakesEffectOnNextActivation ) {
	table.BindKey( OnKey, input::DIK_A, 0, true, 0, User( 1 ) );
	table.SetContext( 0 );
	// Activation installs the handlers, so emptying the record leaves the installed ones working
	// until the context is set again.
	table.ClearContext( 0 );
	table.ClearContext( 7 ); // unknown: nothing
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{ 1 } ) );
	table.SetContext( 0 );
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{} ) );

	table.BindKey( OnKey, input::DIK_A, 0, true, 0, User( 2 ) );
	table.SetContext( 0 );
	table.ClearAll(); // also clears the installed handlers
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{} ) );
}

TEST_F( KeyCommandTableTest, ContextStackNeverOverflows ) {
	for ( int i = 0; i < 40; i++ ) {
		table.BindKey( OnKey, input::DIK_A, i, true, 0, User( i ) );
	}
	table.SetContext( 0 );
	for ( int i = 1; i < 40; i++ ) { // pushed on every menu entry without a pop
		table.PushContext( i );
		EXPECT_LE( table.GetStackDepth(), Q_KeyCommandTable::STACK_SIZE );
		EXPECT_EQ( table.GetContext(), i );
	}
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{ 39 } ) );

	// Contexts 0 to 39 were entered but 32 entries remain, 8 to 39. Stepping down 31 times from 39
	// ends at 8.
	for ( int i = 0; i < 31; i++ ) {
		table.PopContext();
	}
	EXPECT_EQ( table.GetStackDepth(), 1 );
	EXPECT_EQ( table.GetContext(), 8 ); // the oldest entries were dropped
	table.PopContext();					// the last entry stays and is re-activated
	EXPECT_EQ( table.GetStackDepth(), 1 );
	EXPECT_EQ( table.GetContext(), 8 );
	EXPECT_EQ( Tap( input::DIK_A ), ( Calls{ 8 } ) );
}

// Uses no fixture, so these operations must work without Init. An empty stack reports context -1,
// and popping it changes nothing.
TEST( KeyCommandTableEmpty, StackOperationsOnEmptyTable ) {
	Q_KeyCommandTable table;
	EXPECT_EQ( table.GetContext(), -1 );
	table.PopContext();
	EXPECT_EQ( table.GetStackDepth(), 0 );
	table.PushContext( 3 ); // no context yet: context 0 is created, 3 stays unhandled
	EXPECT_EQ( table.GetCount(), 1u );
	EXPECT_EQ( table.GetContext(), 3 );
	table.Destroy();
	table.Destroy();
	table.BindKey( OnKey, 1, 5, true, 0, nullptr ); // after Destroy the array is made again
	EXPECT_EQ( table.GetCount(), 6u );
}

} // namespace
