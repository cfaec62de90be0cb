#ifndef HUD_HOTKEYBINDER_H
#define HUD_HOTKEYBINDER_H

#include <cstdint>
#include <mutex>

#include "app/Q_KeyCommandTable.h"

/*
===============================================================================

	HotkeyBinder

	The game's key-command table: the input contexts 0 to 27 and their
	stack. Build turns the key-binding table into each context's entries,
	group by group in a fixed order; a later entry for the same key, edge
	and modifier groups replaces an earlier one when the context is
	activated, so the order decides who gets a key (the blocked keys last).

	Build fills only the context records and never touches the input
	layer's live handlers: game set-up builds on the loader thread while the
	main thread dispatches input, and the base context is activated on the
	main thread afterwards. A lock keeps the records whole while one thread
	builds and the other activates a context.

===============================================================================
*/

class HotkeyBinder : public Q_KeyCommandTable {
public:
	static constexpr int32_t CONTEXT_COUNT = 28;
	static constexpr int32_t CONTEXT_GAME = 0, CONTEXT_BUILDERS = 1, CONTEXT_UNITS = 2, CONTEXT_FIRST_BUILDING = 3,
							 CONTEXT_LAST_BUILDING = 21, CONTEXT_SPELLS_1 = 22, CONTEXT_SPELLS_2 = 23;
	static constexpr int32_t CONTEXT_CHAT = 24, CONTEXT_SCRIPT = 25, CONTEXT_MENUS = 26, CONTEXT_KEY_CAPTURE = 27;

	// Every context's registrations cleared and registered anew from g_KeyBindingTable; the stack and the
	// input layer are left alone. consoleSide: the console's side (1 or 2) for context 1's build group, 0 when
	// there is no console (context 1 stays empty); networkGame frees the keys that a single-player game blocks.
	void Build( int32_t consoleSide, bool networkGame );
	// The game interface's groups only (mouse; editing keys and characters) in every context that lists them.
	void BuildInterfaceGroups();

	void RegisterMouse( int32_t context );
	void RegisterInterfaceKeys( int32_t context );
	void RegisterSkipKeys( int32_t context );
	void RegisterCommonActions( int32_t context );
	void RegisterCameraKeys( int32_t context );
	void RegisterSelectionActions( int32_t context );
	void RegisterBlockedKeys( int32_t context, bool networkGame );
	void RegisterBuildingActions( int32_t context );
	void RegisterSide1Build( int32_t context );
	void RegisterSide2Build( int32_t context );
	void RegisterUnitActions( int32_t context );
	void RegisterSide1Spells( int32_t context );
	void RegisterSide2Spells( int32_t context );
	void RegisterProduction( int32_t context );
	void RegisterKeyCapture( int32_t context );
	// One action with its binding (nothing for an empty binding).
	void RegisterAction( int32_t context, uint32_t action );

	void SetBaseContext( int32_t context ) {
		std::lock_guard<std::mutex> hold( lock );
		SetContext( context );
	}
	void PushInputContext( int32_t context ) {
		std::lock_guard<std::mutex> hold( lock );
		PushContext( context );
	}
	void PopInputContext() {
		std::lock_guard<std::mutex> hold( lock );
		PopContext();
	}
	int32_t GetCurrentContext() const { return GetContext(); }

	// The action of an entry's data word: the binder registers each action with its number + 1 (so that no action
	// entry carries null, the data of the skip, blocked and capture entries); -1 for any other data.
	static int32_t ActionOf( const void *user ) {
		const uintptr_t v = reinterpret_cast<uintptr_t>( user );
		return v >= 1 && v <= 242 ? static_cast<int32_t>( v - 1 ) : -1;
	}

private:
	void RegisterActions( int32_t context, const uint16_t *actions, uint32_t count );
	void RegisterHeld( int32_t context, uint32_t action );		// both edges with every modifier set
	void RegisterBothEdges( int32_t context, uint32_t action ); // binding, and the other edge with no modifier

	std::mutex lock;
};

extern HotkeyBinder g_HotkeyBinder;

#endif
