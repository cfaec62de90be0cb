#ifndef HUD_HOTKEYBINDER_H
#define HUD_HOTKEYBINDER_H

#include <cstdint>

#include "app/Q_KeyCommandTable.h"

/*
===============================================================================

	HotkeyBinder

	The game's key-command table: the input contexts 0 to 27 and their
	stack. The game interface's two groups (mouse; editing keys with the
	character handler) are registered in every context that lists them.

===============================================================================
*/

class HotkeyBinder : public Q_KeyCommandTable {
public:
	static constexpr int32_t CONTEXT_COUNT = 28;
	static constexpr int32_t CONTEXT_CHAT = 24, CONTEXT_SCRIPT = 25, CONTEXT_MENUS = 26, CONTEXT_KEY_CAPTURE = 27;

	// The game interface's groups in every context whose row lists them; the stack is left alone.
	void BuildInterfaceGroups();
	void RegisterMouse( int32_t context );
	void RegisterInterfaceKeys( int32_t context );

	void	SetBaseContext( int32_t context ) { SetContext( context ); }
	void	PushInputContext( int32_t context ) { PushContext( context ); }
	void	PopInputContext() { PopContext(); }
	int32_t GetCurrentContext() const { return GetContext(); }
};

extern HotkeyBinder g_HotkeyBinder;

#endif
