#include "hud/HotkeyBinder.h"

#include "hud/GameInterface.h"

HotkeyBinder g_HotkeyBinder;

namespace {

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

constexpr uint32_t NONE = 0, CTRL = 3, SHIFT = 12, CTRL_SHIFT = 15;

struct KeyRow {
	uint32_t key;
	uint32_t modifierSets[4];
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
}

void HotkeyBinder::BuildInterfaceGroups() {
	for ( int32_t context = 0; context < CONTEXT_COUNT; context++ ) {
		if ( context == CONTEXT_SCRIPT ) {
			continue;
		}
		RegisterMouse( context );
		if ( context != CONTEXT_KEY_CAPTURE ) {
			RegisterInterfaceKeys( context );
		}
	}
}
