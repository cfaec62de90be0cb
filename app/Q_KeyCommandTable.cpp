/*
 * Keeps the bindings of each input context in one growing array and copies a single context's
 * bindings into the input module. Binding calls only write to a context's record; they take effect
 * when SetContext, PushContext or PopContext calls Activate, which clears the module's handlers
 * and installs the record. A binding added to the context already on top therefore waits for the
 * next of these calls. The stack holds bare identifiers, so emptying a record leaves the stack as
 * it is.
 */
#include "app/Q_KeyCommandTable.h"

#include <cstring>

namespace {

constexpr unsigned int kKeyBlock = 16;
constexpr unsigned int kButtonBlock = 8;

} // namespace

/*
================
Q_InputContext::Q_InputContext
================
*/
Q_InputContext::Q_InputContext()
	: characterHandler( nullptr ), characterUser( nullptr ), moveHandler( nullptr ), moveUser( nullptr ),
	  wheelHandler( nullptr ), wheelUser( nullptr ) {
	keys.Init( kKeyBlock, kKeyBlock );
	buttons.Init( kButtonBlock, kButtonBlock );
}

/*
================
Q_KeyCommandTable::Q_KeyCommandTable
================
*/
Q_KeyCommandTable::Q_KeyCommandTable()
	: stackTop( -1 ), contexts( nullptr ), capacity( 0 ), firstCapacity( FIRST_CAPACITY ), growthStep( GROWTH_STEP ),
	  count( 0 ) {
	memset( stack, 0, sizeof( stack ) );
	// Four constructed records stand ready, yet count stays 0: capacity is what is allocated,
	// count is one more than the highest identifier used so far.
	capacity = firstCapacity;
	contexts = new Q_InputContext[capacity];
}

/*
================
Q_KeyCommandTable::~Q_KeyCommandTable
================
*/
Q_KeyCommandTable::~Q_KeyCommandTable() {
	delete[] contexts;
}

/*
================
Q_KeyCommandTable::Destroy
================
*/
void Q_KeyCommandTable::Destroy() {
	ClearInputHandlers();
	delete[] contexts;
	// With the pointer null and both sizes 0 the table stays usable: the next GetContextRecord
	// allocates anew.
	contexts = nullptr;
	capacity = 0;
	count = 0;
	stackTop = -1;
}

/*
================
Q_KeyCommandTable::ClearAll
================
*/
void Q_KeyCommandTable::ClearAll() {
	// The stack is left alone, so the top context keeps its place but has no handlers installed
	// until it is bound and activated again.
	ClearInputHandlers();
	for ( uint32_t i = 0; i < capacity; i++ ) {
		EmptyContext( contexts[i] );
	}
}

/*
================
Q_KeyCommandTable::ClearContext
================
*/
void Q_KeyCommandTable::ClearContext( int32_t context ) {
	if ( context >= 0 && static_cast<uint32_t>( context ) < count ) {
		// Touches the record only: if this context is installed, its handlers stay in the input
		// module until the next stack operation.
		EmptyContext( contexts[context] );
	}
}

/*
================
Q_KeyCommandTable::BindKey
================
*/
void Q_KeyCommandTable::BindKey( Q_Input::KeyHandler handler, uint32_t key, int32_t context, bool down,
								 uint32_t modifiers, void *user ) {
	// Tested before the record is fetched, so a refused binding does not create its context.
	if ( handler == nullptr || key >= Q_Input::NUM_KEYS ) {
		return;
	}
	Q_InputContext *record = GetContextRecord( context );
	if ( record == nullptr ) {
		return;
	}
	// filled in its node: a binding is large (a pair for every slot) and a build appends thousands
	static const Q_KeyBinding empty = {};
	Q_KeyBinding			 &binding = record->keys.Append( empty )->data;
	binding.key = key;
	binding.modifiers = modifiers;
	binding.down = down;
	// Activate computes the slot again from the stored modifiers and direction, so both places
	// must use GetKeySlot on the same values. Left Ctrl and right Ctrl give the same slot, as
	// slots go by modifier group.
	Q_KeyHandlerPair &pair = binding.slots[Q_Input::GetKeySlot( modifiers, down )];
	pair.handler = handler;
	pair.user = user;
}

/*
================
Q_KeyCommandTable::BindMouseButton
================
*/
void Q_KeyCommandTable::BindMouseButton( Q_Input::MouseButtonHandler handler, int32_t button, int32_t action,
										 int32_t context, void *user ) {
	if ( handler == nullptr ) {
		return;
	}
	if ( Q_InputContext *record = GetContextRecord( context ) ) {
		record->buttons.Append( { button, action, handler, user } );
	}
}

/*
================
Q_KeyCommandTable::SetCharacterHandler
================
*/
void Q_KeyCommandTable::SetCharacterHandler( int32_t context, Q_Input::CharacterHandler handler, void *user ) {
	// A null handler skips the fetch, so it neither creates the context nor changes a stored
	// handler.
	Q_InputContext *record = handler ? GetContextRecord( context ) : nullptr;
	if ( record ) {
		record->characterHandler = handler;
		record->characterUser = user;
	}
}

/*
================
Q_KeyCommandTable::SetMouseMoveHandler
================
*/
void Q_KeyCommandTable::SetMouseMoveHandler( int32_t context, Q_Input::MouseMoveHandler handler, void *user ) {
	Q_InputContext *record = handler ? GetContextRecord( context ) : nullptr;
	if ( record ) {
		record->moveHandler = handler;
		record->moveUser = user;
	}
}

/*
================
Q_KeyCommandTable::SetWheelHandler
================
*/
void Q_KeyCommandTable::SetWheelHandler( int32_t context, Q_Input::WheelHandler handler, void *user ) {
	Q_InputContext *record = handler ? GetContextRecord( context ) : nullptr;
	if ( record ) {
		record->wheelHandler = handler;
		record->wheelUser = user;
	}
}

/*
================
Q_KeyCommandTable::SetContext
================
*/
void Q_KeyCommandTable::SetContext( int32_t context ) {
	stackTop = 0;
	stack[0] = context;
	Activate( context );
}

/*
================
Q_KeyCommandTable::PushContext
================
*/
void Q_KeyCommandTable::PushContext( int32_t context ) {
	if ( stackTop == STACK_SIZE - 1 ) {
		// With 32 entries stackTop is 31: entries 1 to 31 move down to 0 to 30, stackTop stays and
		// the new identifier goes into slot 31.
		memmove( stack, stack + 1, sizeof( stack[0] ) * ( STACK_SIZE - 1 ) );
	} else {
		stackTop++;
	}
	stack[stackTop] = context;
	Activate( context );
}

/*
================
Q_KeyCommandTable::PopContext
================
*/
void Q_KeyCommandTable::PopContext() {
	if ( stackTop < 0 ) {
		return;
	}
	if ( stackTop > 0 ) {
		stackTop--;
	}
	Activate( stack[stackTop] );
}

/*
================
Q_KeyCommandTable::GetContext
================
*/
int32_t Q_KeyCommandTable::GetContext() const {
	return stackTop >= 0 ? stack[stackTop] : -1;
}

/*
================
Q_KeyCommandTable::GetContextRecord
================
*/
Q_InputContext *Q_KeyCommandTable::GetContextRecord( int32_t context ) {
	if ( context < 0 ) {
		return nullptr;
	}
	const uint32_t id = static_cast<uint32_t>( context );
	if ( contexts == nullptr ) {
		capacity = 0;
	}
	if ( id >= capacity ) {
		// Rounds up to whole growth steps past the present capacity: with capacity 4, identifier 4
		// gives 4 + 4 * ( 0 / 4 + 1 ) = 8 and identifier 9 gives 4 + 4 * ( 5 / 4 + 1 ) = 12.
		// Growth moves the records, so a pointer from an earlier call is invalid after it.
		const uint32_t	newCapacity = capacity + growthStep * ( ( id - capacity ) / growthStep + 1 );
		Q_InputContext *grown = new Q_InputContext[newCapacity];
		for ( uint32_t i = 0; i < count; i++ ) {
			grown[i] = contexts[i];
		}
		delete[] contexts;
		contexts = grown;
		capacity = newCapacity;
	}
	if ( count < id + 1 ) {
		count = id + 1;
	}
	return &contexts[id];
}

/*
================
Q_KeyCommandTable::Activate
================
*/
void Q_KeyCommandTable::Activate( int32_t context ) {
	// Clearing comes first, since the module's slots would otherwise keep handlers of the former
	// context wherever the new one binds nothing.
	ClearInputHandlers();
	if ( count == 0 ) {
		GetContextRecord( 0 );
	}
	if ( context < 0 || static_cast<uint32_t>( context ) >= count ) {
		return;
	}
	Q_InputContext &record = contexts[context];
	// GetFirst and GetNext keep the position inside the list, so nothing in the loop may walk the
	// same list. Two bindings for one key, direction and set of modifier groups share a slot, and
	// the one met later wins.
	for ( Q_KeyBinding *b = record.keys.GetFirst(); b != nullptr; b = record.keys.GetNext() ) {
		const Q_KeyHandlerPair &pair = b->slots[Q_Input::GetKeySlot( b->modifiers, b->down )];
		if ( Q_Input::IsKeyboardReady() && b->key < Q_Input::NUM_KEYS ) {
			Q_Input::RegisterKeyHandler( b->key, pair.user, pair.handler, b->modifiers, b->down );
		}
	}
	if ( record.characterHandler ) {
		Q_Input::SetCharacterHandler( record.characterHandler, record.characterUser );
	}
	if ( record.moveHandler ) {
		Q_Input::SetMouseMoveHandler( record.moveHandler, record.moveUser );
	}
	for ( Q_MouseButtonBinding *b = record.buttons.GetFirst(); b != nullptr; b = record.buttons.GetNext() ) {
		Q_Input::SetMouseButtonHandler( b->button, b->action, b->user, b->handler );
	}
	if ( record.wheelHandler ) {
		Q_Input::SetWheelHandler( record.wheelHandler, record.wheelUser );
	}
}

/*
================
Q_KeyCommandTable::ClearInputHandlers
================
*/
void Q_KeyCommandTable::ClearInputHandlers() {
	Q_Input::ClearKeyHandlers();
	Q_Input::ClearMouseHandlers();
}

/*
================
Q_KeyCommandTable::EmptyContext
================
*/
void Q_KeyCommandTable::EmptyContext( Q_InputContext &record ) {
	record.characterHandler = nullptr;
	record.characterUser = nullptr;
	record.moveHandler = nullptr;
	record.moveUser = nullptr;
	record.wheelHandler = nullptr;
	record.wheelUser = nullptr;
	// a context is emptied to be filled again, mostly with as many bindings: its first node block takes them all
	const unsigned int held = record.keys.GetCount();
	record.keys.Reinitialize( held > kKeyBlock ? held : kKeyBlock, kKeyBlock );
	record.buttons.Reinitialize( kButtonBlock, kButtonBlock );
}
