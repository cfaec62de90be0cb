/*
 * Routes commands by id through two tables, one for plain commands and one for commands that carry
 * a unit set. Reset installs the built-in handlers for selection, control groups and script input,
 * which read their payload and call g_CommandServices. Set and SetUnitSet let other code add or
 * replace handlers. A handler's false travels back through Execute or ExecuteUnitSet and makes the
 * decoder reject the stream, so ignored commands return true.
 */
#include "net/GameCommandDispatch.h"

#include <cmath>

#include "net/CommandBytes.h"
#include "net/CommandServices.h"

GameCommandDispatch g_GameCommandDispatch;

static constexpr int32_t  NUM_SENDERS = 10;
// Capacity of the local handle buffer, equal to the selection's own limit of 100.
static constexpr uint32_t MAX_SELECTED = 100;

/*
================
ActsForSender
================
*/
bool ActsForSender( int32_t sender, int32_t owner ) {
	// The range test matters even though the two are compared: a sender of -1 must not match an
	// object whose owner is -1.
	return sender >= 0 && sender < NUM_SENDERS && owner == sender;
}

/*
================
DecodeModifierWord
================
*/
CommandOrderFlags DecodeModifierWord( uint16_t word ) {
	CommandOrderFlags f;
	// Any bit of a mask is enough, so either half of a pair sets the flag.
	f.first = ( word & MODS_FIRST_PAIR ) != 0;
	f.second = ( word & MODS_SECOND_PAIR ) != 0;
	f.queue = ( word & MODS_QUEUE_PAIR ) != 0;
	// Always the opposite of queue: a word of 0 gives queue false and mode 1.
	f.mode = f.queue ? 0 : 1;
	return f;
}

namespace {

bool IsSender( int32_t sender ) {
	return sender >= 0 && sender < NUM_SENDERS;
}

// The services are looked up when a command runs, so they may be bound after the handler table is
// built.
const CommandServices &S() {
	return g_CommandServices;
}

bool SelectUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	if ( IsSender( sender ) && S().addPlayerUnit != nullptr ) {
		// The payload starts at offset 2, behind the 16-bit command word.
		S().addPlayerUnit( sender, GetLE32( c + 2 ) );
	}
	return true;
}

// Units of the payload's slot recorded under its key; only the sender changes its own selection.
bool SelectUnitSet( int32_t sender, const uint8_t *c, uint32_t, const GameCommandUnitSet &units ) {
	const int32_t slot = GetLE16( c + 2 );
	const int32_t key = static_cast<int32_t>( GetLE32( c + 4 ) );
	// A foreign slot or an unbound service is consumed without effect; returning false here would
	// drop the sender.
	if ( slot != sender || !IsSender( sender ) || S().collectSnapshotUnits == nullptr || S().addPlayerUnit == nullptr ) {
		return true;
	}
	uint32_t	   found[MAX_SELECTED];
	const uint32_t n = S().collectSnapshotUnits( slot, key, units.bitCount, units.words, found, MAX_SELECTED );
	// The second bound keeps the reads inside found even if the service reports more than the
	// capacity it was given.
	for ( uint32_t i = 0; i < n && i < MAX_SELECTED; i++ ) {
		S().addPlayerUnit( slot, found[i] );
	}
	return true;
}

bool DeselectUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	if ( IsSender( sender ) && S().removePlayerUnit != nullptr ) {
		S().removePlayerUnit( sender, GetLE32( c + 2 ) );
	}
	return true;
}

bool ClearUnits( int32_t sender, const uint8_t *, uint32_t ) {
	if ( IsSender( sender ) && S().clearPlayerUnits != nullptr ) {
		S().clearPlayerUnits( sender );
	}
	return true;
}

bool SelectBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const uint32_t building = GetLE32( c + 2 );
	// The order of the tests matters: rally points are shown only after the building was accepted
	// as the selection.
	if ( IsSender( sender ) && S().setPlayerBuilding != nullptr && S().setPlayerBuilding( sender, building ) &&
		 S().showRallyPoints != nullptr ) {
		S().showRallyPoints( building );
	}
	return true;
}

bool ClearBuilding( int32_t sender, const uint8_t *, uint32_t ) {
	if ( IsSender( sender ) && S().clearPlayerBuilding != nullptr ) {
		S().clearPlayerBuilding( sender );
	}
	return true;
}

bool SelectObject( int32_t sender, const uint8_t *c, uint32_t ) {
	if ( IsSender( sender ) && S().setPlayerObject != nullptr ) {
		S().setPlayerObject( sender, GetLE32( c + 2 ) );
	}
	return true;
}

bool ClearObject( int32_t sender, const uint8_t *, uint32_t ) {
	if ( IsSender( sender ) && S().clearPlayerObject != nullptr ) {
		S().clearPlayerObject( sender );
	}
	return true;
}

// Group numbers beyond 0-9 are consumed and change nothing.
bool Group( int32_t sender, const uint8_t *c, void ( *entry )( int32_t, int32_t ) ) {
	// Read as an unsigned 16-bit value, so it can't be negative and one upper bound is enough.
	const int32_t group = GetLE16( c + 2 );
	if ( IsSender( sender ) && group < 10 && entry != nullptr ) {
		entry( sender, group );
	}
	return true;
}

bool AssignGroup( int32_t sender, const uint8_t *c, uint32_t ) {
	return Group( sender, c, S().assignControlGroup );
}

bool AddToGroup( int32_t sender, const uint8_t *c, uint32_t ) {
	return Group( sender, c, S().addToControlGroup );
}

bool SelectGroup( int32_t sender, const uint8_t *c, uint32_t ) {
	return Group( sender, c, S().selectControlGroup );
}

bool ScriptInput( int32_t sender, const uint8_t *c, uint32_t ) {
	// The kind byte at offset 2 puts the later fields at odd offsets: value at 3, floats at 7, 11
	// and 15, which makes 19 bytes with the command word.
	const float x = GetLEFloat( c + 7 ), y = GetLEFloat( c + 11 ), z = GetLEFloat( c + 15 );
	// NaN or infinite coordinates are consumed without reaching the script.
	if ( IsSender( sender ) && S().runScriptInput != nullptr && std::isfinite( x ) && std::isfinite( y ) && std::isfinite( z ) ) {
		// The one built-in handler whose result can reject the stream.
		return S().runScriptInput( sender, c[2], static_cast<int32_t>( GetLE32( c + 3 ) ), x, y, z );
	}
	return true;
}

} // namespace

GameCommandDispatch::GameCommandDispatch() : handlers(), unitSetHandlers() {
	Reset();
}

/*
================
GameCommandDispatch::Reset
================
*/
void GameCommandDispatch::Reset() {
	// The last id is included, so both tables need CMD_MAX_ID + 1 entries. Handlers added through
	// Set or SetUnitSet are lost here and must be registered again after a Reset.
	for ( uint32_t id = 0; id <= CMD_MAX_ID; id++ ) {
		handlers[id] = nullptr;
		unitSetHandlers[id] = nullptr;
	}
	handlers[CMD_SELECT_UNIT] = SelectUnit;
	unitSetHandlers[CMD_SELECT_UNIT_SET] = SelectUnitSet;
	handlers[CMD_DESELECT_UNIT] = DeselectUnit;
	handlers[CMD_CLEAR_UNIT_SELECTION] = ClearUnits;
	handlers[CMD_SELECT_BUILDING] = SelectBuilding;
	handlers[CMD_CLEAR_BUILDING_SELECTION] = ClearBuilding;
	handlers[CMD_SELECT_OBJECT] = SelectObject;
	handlers[CMD_CLEAR_OBJECT_SELECTION] = ClearObject;
	handlers[CMD_ASSIGN_CONTROL_GROUP] = AssignGroup;
	handlers[CMD_ADD_TO_CONTROL_GROUP] = AddToGroup;
	handlers[CMD_SELECT_CONTROL_GROUP] = SelectGroup;
	handlers[CMD_SCRIPT_INPUT] = ScriptInput;
}

void GameCommandDispatch::Set( uint32_t id, GameCommandHandler handler ) {
	// An id out of range is ignored. The latest registration replaces the earlier one, built-in
	// handlers included, and nullptr removes it.
	if ( id <= CMD_MAX_ID ) {
		handlers[id] = handler;
	}
}

void GameCommandDispatch::SetUnitSet( uint32_t id, GameUnitSetHandler handler ) {
	if ( id <= CMD_MAX_ID ) {
		unitSetHandlers[id] = handler;
	}
}

bool GameCommandDispatch::HasHandler( uint32_t id ) const {
	// True when either table has an entry, so it does not tell which of the two calls will reach a
	// handler.
	return id <= CMD_MAX_ID && ( handlers[id] != nullptr || unitSetHandlers[id] != nullptr );
}

bool GameCommandDispatch::Execute( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) {
	// The range test must come before the table access. An id without a handler counts as success,
	// so the decoder skips the command and goes on.
	return id > CMD_MAX_ID || handlers[id] == nullptr || handlers[id]( sender, command, size );
}

bool GameCommandDispatch::ExecuteUnitSet( int32_t sender, uint32_t id, const uint8_t *command, uint32_t headerSize,
										  const GameCommandUnitSet &units ) {
	// Consults only the unit-set table; a handler registered with Set for the same id is not
	// called from here.
	return id > CMD_MAX_ID || unitSetHandlers[id] == nullptr || unitSetHandlers[id]( sender, command, headerSize, units );
}
