#ifndef APP_Q_KEYCOMMANDTABLE_H
#define APP_Q_KEYCOMMANDTABLE_H

#include "app/Q_Input.h"
#include "base/Q_ValueList.h"

#include <cstdint>

/*
===============================================================================

	Q_KeyCommandTable

	Every input binding of the game, grouped into numbered input contexts. A
	context holds key bindings (key, modifiers, direction, handler), mouse-button
	bindings and one handler each for characters, mouse movement and the wheel.
	Naming a context in any binding operation creates it.

	One context at a time is installed into the input module: the one on top of
	a stack of at most 32 identifiers. Every stack operation clears all handlers
	of the input module and installs the new top context's, so only that context
	receives input.

	The stack never overflows: pushing onto a full stack drops its bottom entry,
	so the pushed context still becomes active. A pop never removes the last
	entry; it re-activates it.

===============================================================================
*/

struct Q_KeyHandlerPair {
	Q_Input::KeyHandler handler;
	void			   *user;
};

struct Q_KeyBinding {
	uint32_t		 key;							// key number, 0 to 255
	uint32_t		 modifiers;						// the input module's modifier bits
	bool			 down;							// true key-down, false key-up
	Q_KeyHandlerPair slots[Q_Input::NUM_KEY_SLOTS]; // only the binding's own slot is set
};

struct Q_MouseButtonBinding {
	int32_t						button; // 0 left, 1 middle, 2 right
	int32_t						action; // 0 up, 1 down, 2 double-click
	Q_Input::MouseButtonHandler handler;
	void					   *user;
};

struct Q_InputContext {
	Q_InputContext();

	Q_Input::CharacterHandler		  characterHandler;
	void							 *characterUser;
	Q_Input::MouseMoveHandler		  moveHandler;
	void							 *moveUser;
	Q_Input::WheelHandler			  wheelHandler;
	void							 *wheelUser;
	Q_ValueList<Q_KeyBinding>		  keys;
	Q_ValueList<Q_MouseButtonBinding> buttons;
};

class Q_KeyCommandTable {
public:
	static constexpr int32_t  STACK_SIZE = 32;
	static constexpr uint32_t FIRST_CAPACITY = 4;
	static constexpr uint32_t GROWTH_STEP = 4;

	Q_KeyCommandTable();
	~Q_KeyCommandTable();
	Q_KeyCommandTable( const Q_KeyCommandTable & ) = delete;
	Q_KeyCommandTable &operator=( const Q_KeyCommandTable & ) = delete;

	// Clears the input module's handlers, empties every context and frees them.
	void Destroy();
	// Clears the input module's handlers and empties every context; the records stay.
	void ClearAll();
	// Removes the context's bindings and handlers; nothing for an unknown context.
	void ClearContext( int32_t context );

	// Appends a key binding; ignored for a null handler or a key of 256 or more.
	void BindKey( Q_Input::KeyHandler handler, uint32_t key, int32_t context, bool down,
				  uint32_t modifiers, void *user );
	// Appends a mouse-button binding; ignored for a null handler.
	void BindMouseButton( Q_Input::MouseButtonHandler handler, int32_t button, int32_t action,
						  int32_t context, void *user );
	// These three set the context's handler; a null handler keeps the old one.
	void SetCharacterHandler( int32_t context, Q_Input::CharacterHandler handler, void *user );
	void SetMouseMoveHandler( int32_t context, Q_Input::MouseMoveHandler handler, void *user );
	void SetWheelHandler( int32_t context, Q_Input::WheelHandler handler, void *user );

	// The stack becomes this one context, which is activated.
	void	SetContext( int32_t context );
	// Pushes the context and activates it (a full stack drops its bottom entry).
	void	PushContext( int32_t context );
	// Removes the top context and activates the one below; the last entry stays.
	void	PopContext();
	// The context on top of the stack; -1 when the stack is empty.
	int32_t GetContext() const;
	// Number of entries on the stack.
	int32_t GetStackDepth() const { return stackTop + 1; }

	// The context's record, created (and the array grown) when needed; null for
	// a negative identifier.
	Q_InputContext *GetContextRecord( int32_t context );
	uint32_t		GetCapacity() const { return capacity; }
	uint32_t		GetCount() const { return count; }

private:
	void		Activate( int32_t context );
	void		ClearInputHandlers();
	static void EmptyContext( Q_InputContext &record );

	int32_t			stackTop;
	int32_t			stack[STACK_SIZE];
	Q_InputContext *contexts;
	uint32_t		capacity;
	uint32_t		firstCapacity;
	uint32_t		growthStep;
	uint32_t		count;
};

#endif
