/*
 * Fills the binder's contexts with the bindings that turn keys and mouse input into interface
 * events or hotkey actions. Build clears all contexts and registers each one from shared groups
 * plus its own lists, while BuildInterfaceGroups registers just the mouse and interface keys.
 * Action keys come from g_KeyBindingTable at registration time, so that table has to be filled
 * first. When such a key fires, OnAction recovers the action number from the user pointer and
 * hands it to hotkeys::Run. Both build methods hold the lock for their whole run, and the Register
 * methods rely on that instead of locking themselves.
 */
#include "hud/HotkeyBinder.h"

#include "hud/GameInterface.h"
#include "hud/HotkeyActions.h"
#include "hud/KeyBindingTable.h"

HotkeyBinder g_HotkeyBinder;

namespace {

// Translates the binder's edge value, 1 for press and 0 for release, into the matching interface
// call; other values are dropped. user is the GameInterface pointer supplied by RegisterMouse.
void MouseButton( int32_t button, int32_t action, int32_t x, int32_t y, uint32_t modifiers, void *user ) {
	GameInterface *gi = static_cast<GameInterface *>( user );
	if ( action == 1 ) {
		gi->OnButtonDown( button, x, y, modifiers );
	} else if ( action == 0 ) {
		gi->OnButtonUp( button, x, y, modifiers );
	}
}

void MouseMove( int32_t x, int32_t y, uint32_t modifiers, void *user ) {
	static_cast<GameInterface *>( user )->OnMouseMove( x, y, modifiers );
}

void Wheel( int32_t steps, int32_t x, int32_t y, uint32_t, void *user ) {
	static_cast<GameInterface *>( user )->OnMouseWheel( steps, x, y );
}

void Character( uint32_t character, void *user ) { static_cast<GameInterface *>( user )->OnChar( character ); }

void Key( uint32_t key, uint32_t down, uint32_t modifiers, void *user ) {
	static_cast<GameInterface *>( user )->OnKey( key, down != 0, modifiers );
}

// Masks of the held modifier groups, with two bits to each group, so they combine by OR: 3 | 12 is
// 15 for CTRL_SHIFT.
constexpr uint32_t NONE = 0, CTRL = 3, SHIFT = 12, CTRL_SHIFT = 15;

struct KeyRow {
	uint32_t key;
	uint32_t modifierSets[4];
	// Tells how many modifierSets are in use. It's needed because unused places are zero, which
	// equals NONE: without it the insert row, which lists only CTRL and SHIFT, would also bind the
	// plain key.
	uint32_t setCount;
	bool	 down;
};

const KeyRow INTERFACE_KEYS[] = {
	{ 203, { NONE, CTRL, SHIFT, CTRL_SHIFT }, 4, true }, // left arrow
	{ 205, { NONE, CTRL, SHIFT, CTRL_SHIFT }, 4, true }, // right arrow
	{ 200, { NONE, CTRL, SHIFT, CTRL_SHIFT }, 4, true }, // up arrow
	{ 208, { NONE, CTRL, SHIFT, CTRL_SHIFT }, 4, true }, // down arrow
	{ 211, { NONE, CTRL }, 2, true },					 // delete
	{ 14, { NONE, CTRL, SHIFT }, 3, true },				 // backspace
	{ 199, { NONE, SHIFT }, 2, true },					 // home
	{ 207, { NONE, SHIFT }, 2, true },					 // end
	{ 210, { CTRL, SHIFT }, 2, true },					 // insert
	{ 28, { NONE, SHIFT, CTRL }, 3, true },				 // return
	{ 28, { NONE }, 1, false },							 // return released
	{ 1, { NONE }, 1, true },							 // escape
	{ 15, { NONE }, 1, true },							 // tab
	{ 45, { CTRL }, 1, true },							 // cut
	{ 46, { CTRL }, 1, true },							 // copy
	{ 47, { CTRL }, 1, true },							 // paste
	{ 30, { CTRL }, 1, true },							 // select all
};


// Packs the action number into the user pointer, shifted by one so that action 0 doesn't become a
// null pointer. HotkeyBinder::ActionOf has to undo exactly this.
void *ActionData( uint32_t action ) { return reinterpret_cast<void *>( static_cast<uintptr_t>( action ) + 1 ); }

void OnAction( uint32_t, uint32_t down, uint32_t modifiers, void *user ) {
	const int32_t action = HotkeyBinder::ActionOf( user );
	// A negative result means that the pointer carried no action, and casting it to unsigned would
	// give Run a huge number.
	if ( action >= 0 ) {
		hotkeys::Run( static_cast<uint32_t>( action ), down != 0, modifiers );
	}
}

void OnSkip( uint32_t key, uint32_t, uint32_t, void * ) { hotkeys::Skip( key ); }
void OnScriptKey( uint32_t key, uint32_t, uint32_t, void * ) { hotkeys::ScriptKey( key == 52 ); }
void DoNothing( uint32_t, uint32_t, uint32_t, void * ) {}
void OnCapture( uint32_t key, uint32_t, uint32_t modifiers, void * ) {
	if ( g_HotkeyServices.captureKey != nullptr ) {
		g_HotkeyServices.captureKey( key, modifiers );
	}
}

// the eight sets of held modifier groups
const uint32_t MODIFIER_SETS[8] = { NONE, CTRL, SHIFT, 48, CTRL_SHIFT, CTRL | 48, SHIFT | 48, CTRL_SHIFT | 48 };

// Lists of action numbers, registered in the order given. An action listed here also needs an
// entry in g_KeyBindingTable, since RegisterAction skips those without one.
const uint16_t COMMON_BEFORE_CAMERA[] = { 6, 147, 146 };
const uint16_t COMMON_AFTER_CAMERA[] = { 1, 169, 176, 167, 168, 25, 224, 2, 3, 4, 5, 73, 74, 77, 81, 32 };
const uint16_t SELECTION[] = { 72, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 33, 34, 35, 36, 37, 38, 39, 40, 41, 70,
							   42, 43, 44, 45, 46, 47, 48, 49, 50, 78, 96, 94, 111, 112, 113, 114, 56, 104, 166 };
const uint16_t BUILDING[] = { 216, 101, 102 };
const uint16_t SIDE1_BUILD[] = { 172, 187, 177, 180, 179, 186, 183, 178, 120, 185, 182, 184, 108, 181 };
const uint16_t SIDE2_BUILD[] = { 172, 193, 200, 199, 198, 188, 189, 191, 196, 190, 192, 197, 201 };
const uint16_t UNIT_PAGE[] = { 172, 55, 127, 126, 106, 105, 107, 95, 92, 93, 91, 87, 88, 89, 90 };
const uint16_t SIDE1_SPELLS[] = { 59, 71, 82, 86, 103 };
const uint16_t SIDE2_SPELLS[] = { 161, 160, 162, 163, 164 };

template <size_t N>
constexpr uint32_t CountOf( const uint16_t ( & )[N] ) { return N; }

bool IsModifierKey( uint32_t key ) {
	return key == 29 || key == 157 || key == 56 || key == 184 || key == 42 || key == 54;
}

} // namespace

void HotkeyBinder::RegisterMouse( int32_t context ) {
	for ( int32_t button = 0; button < 3; button++ ) {
		BindMouseButton( MouseButton, button, 1, context, &g_GameInterface );
		BindMouseButton( MouseButton, button, 0, context, &g_GameInterface );
	}
	SetMouseMoveHandler( context, MouseMove, &g_GameInterface );
	SetWheelHandler( context, Wheel, &g_GameInterface );
}

void HotkeyBinder::RegisterInterfaceKeys( int32_t context ) {
	for ( const KeyRow &row : INTERFACE_KEYS ) {
		for ( uint32_t i = 0; i < row.setCount; i++ ) {
			BindKey( Key, row.key, context, row.down, row.modifierSets[i], &g_GameInterface );
		}
	}
	SetCharacterHandler( context, Character, &g_GameInterface );
	// Action 25 requests a screenshot. Registering it with the interface keys makes it available
	// in the chat and menu contexts too, which don't get the common actions.
	RegisterAction( context, 25 );
}

void HotkeyBinder::BuildInterfaceGroups() {
	// A std::mutex can't be locked twice by the same thread, so nothing called below may take this
	// lock again. The same holds for Build.
	std::lock_guard<std::mutex> hold( lock );
	for ( int32_t context = 0; context < CONTEXT_COUNT; context++ ) {
		// The script context is left out altogether, and the key-capture context gets only the
		// mouse, because interface keys such as escape or tab would compete with the keys it is
		// meant to capture.
		if ( context == CONTEXT_SCRIPT ) {
			continue;
		}
		RegisterMouse( context );
		if ( context != CONTEXT_KEY_CAPTURE ) {
			RegisterInterfaceKeys( context );
		}
	}
}

// Binds the action to the key, edge and modifiers that the table holds now. A later change in the
// table has no effect on this binding until the context is registered again.
void HotkeyBinder::RegisterAction( int32_t context, uint32_t action ) {
	const KeyBinding *b = g_KeyBindingTable.GetEntry( action );
	if ( b != nullptr ) {
		BindKey( OnAction, b->key, context, b->onPress != 0, b->modifiers, ActionData( action ) );
	}
}

void HotkeyBinder::RegisterActions( int32_t context, const uint16_t *actions, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		RegisterAction( context, actions[i] );
	}
}

// Binds press and release under all eight modifier sets, 16 bindings for one action. A player may
// press the key plain and let go with Shift held; if that release weren't bound, the camera flag
// set by the press would stay on.
void HotkeyBinder::RegisterHeld( int32_t context, uint32_t action ) {
	const uint32_t key = g_KeyBindingTable.GetKey( action );
	for ( uint32_t set : MODIFIER_SETS ) {
		BindKey( OnAction, key, context, true, set, ActionData( action ) );
		BindKey( OnAction, key, context, false, set, ActionData( action ) );
	}
}

// Adds the edge opposite to the one in the table, without modifiers, so that Run sees both.
// Actions 29 and 30 need this, as they pass pressed on to start and stop the placement spin.
void HotkeyBinder::RegisterBothEdges( int32_t context, uint32_t action ) {
	RegisterAction( context, action );
	BindKey( OnAction, g_KeyBindingTable.GetKey( action ), context, g_KeyBindingTable.GetOnPress( action ) == 0, NONE,
			 ActionData( action ) );
}

void HotkeyBinder::RegisterSkipKeys( int32_t context ) {
	BindKey( OnSkip, 57, context, true, NONE, nullptr );
	BindKey( OnSkip, 1, context, true, NONE, nullptr );
	BindKey( OnScriptKey, 51, context, true, CTRL, nullptr );
	BindKey( OnScriptKey, 52, context, true, CTRL, nullptr );
}

void HotkeyBinder::RegisterCameraKeys( int32_t context ) {
	RegisterAction( context, 57 );
	for ( uint32_t action : { 154u, 155u, 152u, 153u, 75u, 76u } ) {
		RegisterHeld( context, action );
	}
}

void HotkeyBinder::RegisterCommonActions( int32_t context ) {
	RegisterAction( context, 84 );
	RegisterAction( context, 83 );
	RegisterAction( context, 0 );
	RegisterAction( context, 100 );
	RegisterBothEdges( context, 29 );
	RegisterBothEdges( context, 30 );
	RegisterActions( context, COMMON_BEFORE_CAMERA, CountOf( COMMON_BEFORE_CAMERA ) );
	RegisterCameraKeys( context );
	RegisterActions( context, COMMON_AFTER_CAMERA, CountOf( COMMON_AFTER_CAMERA ) );
}

void HotkeyBinder::RegisterSelectionActions( int32_t context ) {
	RegisterActions( context, SELECTION, CountOf( SELECTION ) );
}

// Binds keys to a handler that does nothing. One key is blocked in every game, the others only
// when the game isn't a network game.
void HotkeyBinder::RegisterBlockedKeys( int32_t context, bool networkGame ) {
	for ( uint32_t set : { NONE, SHIFT, CTRL } ) {
		BindKey( DoNothing, 41, context, true, set, nullptr );
	}
	if ( networkGame ) {
		return;
	}
	BindKey( DoNothing, 33, context, true, NONE, nullptr );
	BindKey( DoNothing, 33, context, true, SHIFT, nullptr );
	BindKey( DoNothing, g_KeyBindingTable.GetKey( 20 ), context, true, NONE, nullptr );
	BindKey( DoNothing, g_KeyBindingTable.GetKey( 20 ), context, true, CTRL, nullptr );
	BindKey( DoNothing, g_KeyBindingTable.GetKey( 85 ), context, true, NONE, nullptr );
}

void HotkeyBinder::RegisterBuildingActions( int32_t context ) { RegisterActions( context, BUILDING, CountOf( BUILDING ) ); }
void HotkeyBinder::RegisterSide1Build( int32_t context ) { RegisterActions( context, SIDE1_BUILD, CountOf( SIDE1_BUILD ) ); }
void HotkeyBinder::RegisterSide2Build( int32_t context ) { RegisterActions( context, SIDE2_BUILD, CountOf( SIDE2_BUILD ) ); }
void HotkeyBinder::RegisterUnitActions( int32_t context ) { RegisterActions( context, UNIT_PAGE, CountOf( UNIT_PAGE ) ); }
void HotkeyBinder::RegisterSide1Spells( int32_t context ) { RegisterActions( context, SIDE1_SPELLS, CountOf( SIDE1_SPELLS ) ); }
void HotkeyBinder::RegisterSide2Spells( int32_t context ) { RegisterActions( context, SIDE2_SPELLS, CountOf( SIDE2_SPELLS ) ); }

// Registers exactly the actions that RunProduction can find for this context. Outside contexts 4
// to 21 the count is 0 and nothing is bound.
void HotkeyBinder::RegisterProduction( int32_t context ) {
	uint32_t						count = 0;
	const hotkeys::ProductionEntry *entries = hotkeys::ProductionOf( context, count );
	for ( uint32_t i = 0; i < count; i++ ) {
		RegisterAction( context, entries[i].action );
	}
}

void HotkeyBinder::RegisterKeyCapture( int32_t context ) {
	for ( uint32_t key = 0; key < 256; key++ ) {
		// Modifier keys get no binding of their own, so pressing Ctrl to form a combination
		// doesn't end the capture; it reaches OnCapture in the modifiers of the next key. That
		// leaves 250 keys with eight sets each, 2000 bindings.
		if ( IsModifierKey( key ) ) {
			continue;
		}
		for ( uint32_t set : MODIFIER_SETS ) {
			BindKey( OnCapture, key, context, true, set, nullptr );
		}
	}
}

// Rebuilds everything for the given console side and game type. It starts from cleared contexts,
// so calling it again, for example after keys were changed, leaves no old bindings behind.
void HotkeyBinder::Build( int32_t consoleSide, bool networkGame ) {
	std::lock_guard<std::mutex> hold( lock );
	GetContextRecord( CONTEXT_COUNT - 1 ); // every record made at once: the array never moves while building
	for ( int32_t context = 0; context < CONTEXT_COUNT; context++ ) {
		ClearContext( context );
	}
	// the groups every game context shares, after its own leading groups
	auto shared = [this]( int32_t context ) {
		RegisterSkipKeys( context );
		RegisterMouse( context );
		RegisterInterfaceKeys( context );
		RegisterCommonActions( context );
		RegisterSelectionActions( context );
	};

	// Written out instead of calling shared because the order differs: here the mouse and
	// interface keys come before the skip keys.
	RegisterMouse( CONTEXT_GAME );
	RegisterInterfaceKeys( CONTEXT_GAME );
	RegisterSkipKeys( CONTEXT_GAME );
	RegisterCommonActions( CONTEXT_GAME );
	RegisterSelectionActions( CONTEXT_GAME );

	// Without a console side there is no build list to choose, so the builders context stays empty
	// after the clearing above.
	if ( consoleSide != 0 ) {
		shared( CONTEXT_BUILDERS );
		RegisterBlockedKeys( CONTEXT_BUILDERS, networkGame );
		consoleSide == 2 ? RegisterSide2Build( CONTEXT_BUILDERS ) : RegisterSide1Build( CONTEXT_BUILDERS );
	}

	shared( CONTEXT_UNITS );
	RegisterUnitActions( CONTEXT_UNITS );
	RegisterBlockedKeys( CONTEXT_UNITS, networkGame );
	shared( CONTEXT_SPELLS_1 );
	RegisterSide1Spells( CONTEXT_SPELLS_1 );
	RegisterBlockedKeys( CONTEXT_SPELLS_1, networkGame );
	shared( CONTEXT_SPELLS_2 );
	RegisterSide2Spells( CONTEXT_SPELLS_2 );
	RegisterBlockedKeys( CONTEXT_SPELLS_2, networkGame );

	for ( int32_t context = CONTEXT_FIRST_BUILDING; context <= CONTEXT_LAST_BUILDING; context++ ) {
		shared( context );
		RegisterBuildingActions( context );
		RegisterProduction( context );
		RegisterBlockedKeys( context, networkGame );
	}

	RegisterMouse( CONTEXT_CHAT );
	RegisterInterfaceKeys( CONTEXT_CHAT );
	// The script context gets the skip and script keys and nothing else, so neither the interface
	// nor the game actions respond in it.
	RegisterSkipKeys( CONTEXT_SCRIPT );
	RegisterMouse( CONTEXT_MENUS );
	RegisterInterfaceKeys( CONTEXT_MENUS );
	RegisterMouse( CONTEXT_KEY_CAPTURE );
	RegisterKeyCapture( CONTEXT_KEY_CAPTURE );

	RegisterBlockedKeys( CONTEXT_GAME, networkGame );
}
