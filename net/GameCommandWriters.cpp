/*
 * Builds the local player's game commands as packed bytes and appends them to the queue. A writer
 * creates a temporary CommandBytes for one command id, fills fields at fixed offsets in a chained
 * expression, and ends with Write or WriteSet, which pass the payload to WriteCommand or
 * WriteUnitSetCommand; their result is returned to the caller. Writers that take the input bits m
 * also derive the modifier word through ComputeModifierWord, which consults the hooks in
 * g_CommandServices. The offsets must agree with the sizes in the queue's command table, since
 * those sizes decide how many bytes are sent.
 */
#include <cstring>

#include "base/Q_Quaternion.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandQueue.h"

// Shared hook table. The code below compares a hook with nullptr before calling it, so these
// writers also work with none installed.
CommandServices g_CommandServices;

/*
================
ComputeModifierWord
================
*/
uint16_t ComputeModifierWord( uint32_t inputBits, bool optionA, bool optionB, bool oneShotFirst, bool oneShotSecond ) {
	// A held key and a pending one-shot modifier count the same; having both does not cancel out.
	const bool first = ( inputBits & INPUT_CTRL_KEYS ) != 0 || oneShotFirst;
	const bool second = ( inputBits & INPUT_ALT_KEYS ) != 0 || oneShotSecond;
	// The two options act in opposite senses: with optionA true, Ctrl turns the first pair on,
	// while with optionB true, Alt turns the second pair off. With both true, a plain click gives
	// 0x30, Ctrl 0x33, Alt 0x00 and Ctrl with Alt 0x03.
	const bool firstPair = first ? optionA : !optionA;
	const bool secondPair = second ? !optionB : optionB;
	// Shift has no option or one-shot counterpart. With both options true, Shift alone gives 0x0C
	// | 0x30 = 0x3C.
	const bool queue = ( inputBits & INPUT_SHIFT_KEYS ) != 0;
	// Both bits of a pair are set or cleared together, so this never produces a half-set pair.
	return static_cast<uint16_t>( ( firstPair ? MODS_FIRST_PAIR : 0u ) | ( queue ? MODS_QUEUE_PAIR : 0u ) |
								  ( secondPair ? MODS_SECOND_PAIR : 0u ) );
}

/*
================
ComputeModifierWord
================
*/
uint16_t ComputeModifierWord( uint32_t inputBits ) {
	// These defaults stand when no options hook is installed.
	bool optionA = true, optionB = true;
	if ( g_CommandServices.getModifierOptions != nullptr ) {
		g_CommandServices.getModifierOptions( optionA, optionB );
	}
	// With no hook, only the held keys count. Because taking the one-shot modifiers clears them,
	// call this overload once per command and reuse the result if the word is needed twice; a
	// second call could give a different word.
	bool oneShotFirst = false, oneShotSecond = false;
	if ( g_CommandServices.takeOneShotModifiers != nullptr ) {
		g_CommandServices.takeOneShotModifiers( oneShotFirst, oneShotSecond );
	}
	// Five arguments select the overload without side effects, so this does not recurse.
	return ComputeModifierWord( inputBits, optionA, optionB, oneShotFirst, oneShotSecond );
}

namespace {

// A command's bytes from its word on, filled at the offsets of the command table.
class CommandBytes {
public:
	// The id must name a command. An id of size 0 would make size - 2 wrap around in Write and
	// WriteSet.
	explicit CommandBytes( uint32_t id ) : id( static_cast<uint16_t>( id ) ), size( GetGameCommandSize( id ) ) {}

	// The setters do not check bounds: offset plus width must stay within the command's size, as
	// bytes beyond it are not sent, and within the 32-byte array. The returned reference is to the
	// same object, so when a chain starts from a temporary it must end in Write or WriteSet within
	// that expression.
	CommandBytes &U8( uint32_t at, uint8_t v ) {
		bytes[at] = v;
		return *this;
	}
	// Takes 32 bits so that flag expressions such as all ? 1 : 0 need no cast; only the low 16
	// bits are kept.
	CommandBytes &U16( uint32_t at, uint32_t v ) {
		PutLE16( bytes + at, static_cast<uint16_t>( v ) );
		return *this;
	}
	CommandBytes &U32( uint32_t at, uint32_t v ) {
		PutLE32( bytes + at, v );
		return *this;
	}
	CommandBytes &F32( uint32_t at, float v ) {
		PutLEFloat( bytes + at, v );
		return *this;
	}
	// Offsets count from the command word, so the payload starts at bytes + 2 and the first two
	// array bytes stay unused; WriteCommand stores the word itself. A command of size 2, such as
	// the clear-selection ones, passes a payload of 0 bytes.
	bool Write( GameCommandQueue &queue, uint16_t wordFlags = 0 ) const {
		return queue.WriteCommand( static_cast<uint16_t>( id | wordFlags ), bytes + 2, size - 2 );
	}
	// A unit-set command: the fixed header here, then the set.
	bool WriteSet( GameCommandQueue &queue, const Q_BitArray &units ) const {
		// The size covers the fixed header only; the queue serialises the set behind it. For
		// command 53 the header is 28 bytes, so the queue wants 28 + 48 = 76 bytes free even for a
		// small set. A set of 320 bits takes 8 + 4 * 10 = 48 bytes and still fits; 321 bits need
		// 52 and are refused.
		return queue.WriteUnitSetCommand( id, bytes + 2, size - 2, units );
	}

private:
	uint16_t id;
	uint32_t size;
	// Sized for the largest commands in the table, 20 and 41, at 32 bytes. Zero-filled so that
	// payload bytes no setter touches go out as 0 rather than as leftover memory.
	uint8_t	 bytes[32] = {};
};

} // namespace

bool GameCommandQueue::WriteSelectUnit( uint32_t unit ) {
	return CommandBytes( CMD_SELECT_UNIT ).U32( 2, unit ).Write( *this );
}

bool GameCommandQueue::WriteSelectUnitSet( uint16_t slot, int32_t snapshotKey, const Q_BitArray &units ) {
	// The signed key keeps its bit pattern in the cast, so -1 travels as 0xFFFFFFFF.
	return CommandBytes( CMD_SELECT_UNIT_SET ).U16( 2, slot ).U32( 4, static_cast<uint32_t>( snapshotKey ) ).WriteSet( *this, units );
}

bool GameCommandQueue::WriteDeselectUnit( uint32_t unit ) {
	return CommandBytes( CMD_DESELECT_UNIT ).U32( 2, unit ).Write( *this );
}

bool GameCommandQueue::WriteClearUnitSelection() {
	return CommandBytes( CMD_CLEAR_UNIT_SELECTION ).Write( *this );
}

bool GameCommandQueue::WriteSelectBuilding( uint32_t building ) {
	return CommandBytes( CMD_SELECT_BUILDING ).U32( 2, building ).Write( *this );
}

bool GameCommandQueue::WriteClearBuildingSelection() {
	return CommandBytes( CMD_CLEAR_BUILDING_SELECTION ).Write( *this );
}

bool GameCommandQueue::WriteSelectObject( uint32_t object ) {
	return CommandBytes( CMD_SELECT_OBJECT ).U32( 2, object ).Write( *this );
}

bool GameCommandQueue::WriteClearObjectSelection() {
	return CommandBytes( CMD_CLEAR_OBJECT_SELECTION ).Write( *this );
}

bool GameCommandQueue::WriteDismantleBuilding( uint32_t building, bool underConstruction ) {
	// The flag is a single byte straight after the handle, which makes the command 7 bytes long;
	// fields are packed without alignment padding.
	return CommandBytes( CMD_DISMANTLE_BUILDING ).U32( 2, building ).U8( 6, underConstruction ? 1 : 0 ).Write( *this );
}

bool GameCommandQueue::WritePlaceBuilding( uint32_t m, uint16_t buildingType, float x, float y, const Q_Quaternion &rotation ) {
	// Taken from the raw input bits. Shift therefore shows up twice in this command: as bit 15 of
	// the command word and as the queue pair of the modifier word. The queue masks bit 15 off when
	// it records the last written id.
	const uint16_t flag = ( m & INPUT_SHIFT_KEYS ) != 0 ? GAME_COMMAND_FLAG : 0;
	return CommandBytes( CMD_PLACE_BUILDING )
		.U16( 2, ComputeModifierWord( m ) )
		.U16( 4, buildingType )
		.F32( 6, x )
		.F32( 10, y )
		.F32( 14, rotation.w )
		.F32( 18, rotation.x )
		.F32( 22, rotation.y )
		.F32( 26, rotation.z )
		.Write( *this, flag );
}

bool GameCommandQueue::WriteEnterBuilding( uint32_t m, uint32_t building ) {
	return CommandBytes( CMD_ENTER_BUILDING ).U16( 2, ComputeModifierWord( m ) ).U32( 4, building ).Write( *this );
}

bool GameCommandQueue::WriteUnloadBuilding( bool all, uint32_t building, uint32_t unit ) {
	// The unit handle is written even when all is set, as the command has a fixed size.
	return CommandBytes( CMD_UNLOAD_BUILDING ).U16( 2, all ? 1 : 0 ).U32( 4, building ).U32( 8, unit ).Write( *this );
}

bool GameCommandQueue::WriteQueueProduction( uint16_t typeId, uint16_t kind, uint32_t building ) {
	return CommandBytes( CMD_QUEUE_PRODUCTION ).U16( 2, typeId ).U16( 4, kind ).U32( 6, building ).Write( *this );
}

bool GameCommandQueue::WriteCancelProduction( uint16_t entry, uint32_t building ) {
	return CommandBytes( CMD_CANCEL_PRODUCTION ).U16( 2, entry ).U32( 4, building ).Write( *this );
}

bool GameCommandQueue::WriteGuardTarget( uint32_t m, uint32_t target, int32_t handleKind ) {
	return CommandBytes( CMD_GUARD_TARGET )
		.U16( 2, ComputeModifierWord( m ) )
		.U32( 4, target )
		.U32( 8, static_cast<uint32_t>( handleKind ) )
		.Write( *this );
}

bool GameCommandQueue::WriteGuardLocation( uint32_t m, float x, float y, float z ) {
	return CommandBytes( CMD_GUARD_LOCATION ).U16( 2, ComputeModifierWord( m ) ).F32( 4, x ).F32( 8, y ).F32( 12, z ).Write( *this );
}

bool GameCommandQueue::WriteIssueOrderType1( uint16_t raw ) {
	// A raw argument is stored unchanged: the options are not applied and no one-shot modifier is
	// used up, unlike in the writers that take m.
	return CommandBytes( CMD_ISSUE_ORDER_TYPE_1 ).U16( 2, raw ).Write( *this );
}

bool GameCommandQueue::WriteIssueOrderType10AtLocation( uint32_t m, float x, float y, float z ) {
	return CommandBytes( CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 4, x )
		.F32( 8, y )
		.F32( 12, z )
		.Write( *this );
}

bool GameCommandQueue::WriteIssueOrderType21AtLocation( uint32_t m, float x, float y ) {
	// Carries no z, so it is 12 bytes where the type 10 order above is 16.
	return CommandBytes( CMD_ISSUE_ORDER_TYPE_21_AT_LOCATION ).U16( 2, ComputeModifierWord( m ) ).F32( 4, x ).F32( 8, y ).Write( *this );
}

bool GameCommandQueue::WriteMoveToLocation( uint16_t raw, float x, float y, float z, float w ) {
	// Bytes 4 to 15 are part of the 32-byte command but are not filled here, so they are sent as
	// zeros; the coordinates start at 16.
	return CommandBytes( CMD_MOVE_TO_LOCATION ).U16( 2, raw ).F32( 16, x ).F32( 20, y ).F32( 24, z ).F32( 28, w ).Write( *this );
}

bool GameCommandQueue::WriteAssignControlGroup( uint16_t group ) {
	return CommandBytes( CMD_ASSIGN_CONTROL_GROUP ).U16( 2, group ).Write( *this );
}

bool GameCommandQueue::WriteAddToControlGroup( uint16_t group ) {
	return CommandBytes( CMD_ADD_TO_CONTROL_GROUP ).U16( 2, group ).Write( *this );
}

bool GameCommandQueue::WriteSelectControlGroup( uint16_t group ) {
	return CommandBytes( CMD_SELECT_CONTROL_GROUP ).U16( 2, group ).Write( *this );
}

bool GameCommandQueue::WritePurchaseBattleGear( uint16_t gearType, bool hasGear, uint16_t gearId, int32_t slot ) {
	// NO_GEAR_ID marks the absence of a gear, so a real gear id must not equal 0x7FFF or the two
	// cases look alike on the wire.
	return CommandBytes( CMD_PURCHASE_BATTLE_GEAR )
		.U16( 2, gearType )
		.U16( 4, hasGear ? gearId : NO_GEAR_ID )
		.U32( 6, static_cast<uint32_t>( slot ) )
		.Write( *this );
}

bool GameCommandQueue::WriteSetRallyPoint( uint32_t m, float x, float y, float z, uint32_t building ) {
	return CommandBytes( CMD_SET_RALLY_POINT )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 4, x )
		.F32( 8, y )
		.F32( 12, z )
		.U32( 16, building )
		.Write( *this );
}

bool GameCommandQueue::WriteSetRallyTarget( uint32_t m, uint32_t target, uint32_t building ) {
	return CommandBytes( CMD_SET_RALLY_TARGET ).U16( 2, ComputeModifierWord( m ) ).U32( 4, target ).U32( 8, building ).Write( *this );
}

bool GameCommandQueue::WriteActOnLocation( uint32_t m, float x, float y, float z, int32_t mouseMode ) {
	// Tested before the modifier word is computed, so a rejected location leaves the one-shot
	// modifiers pending. Negative zero compares equal and is rejected too; z is not tested.
	if ( x == 0.0f || y == 0.0f ) {
		return false;
	}
	// At most one of the two mode bytes is 1; a mouseMode other than 2 or 3 leaves both at 0.
	return CommandBytes( CMD_ACT_ON_LOCATION )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 4, x )
		.F32( 8, y )
		.F32( 12, z )
		.U8( 16, mouseMode == 2 ? 1 : 0 )
		.U8( 17, mouseMode == 3 ? 1 : 0 )
		.Write( *this );
}

bool GameCommandQueue::WriteActOnUnit( uint32_t m, float x, float y, uint32_t unit ) {
	return CommandBytes( CMD_ACT_ON_UNIT )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 4, x )
		.F32( 8, y )
		.F32( 12, 0.0f )
		.U32( 16, unit )
		.Write( *this );
}

bool GameCommandQueue::WriteActOnBuilding( uint32_t m, float x, float y, float z, uint32_t building, uint16_t cursorKind ) {
	// Bytes 4 and 5 are skipped and sent as zeros, so the coordinates sit two bytes later than in
	// the other act-on commands.
	return CommandBytes( CMD_ACT_ON_BUILDING )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 6, x )
		.F32( 10, y )
		.F32( 14, z )
		.U32( 18, building )
		.U16( 22, cursorKind )
		.Write( *this );
}

bool GameCommandQueue::WriteActOnObject( uint32_t m, float x, float y, float z, uint32_t object ) {
	return CommandBytes( CMD_ACT_ON_OBJECT )
		.U16( 2, ComputeModifierWord( m ) )
		.F32( 4, x )
		.F32( 8, y )
		.F32( 12, z )
		.U32( 16, object )
		.Write( *this );
}

bool GameCommandQueue::WriteCastGlobalSpell( uint16_t slot, uint16_t spellType, uint32_t target, float x, float y, float z, float w ) {
	// Bytes 10 to 15, between the target and the coordinates, are not filled and go out as zeros.
	return CommandBytes( CMD_CAST_GLOBAL_SPELL )
		.U16( 2, slot )
		.U16( 4, spellType )
		.U32( 6, target )
		.F32( 16, x )
		.F32( 20, y )
		.F32( 24, z )
		.F32( 28, w )
		.Write( *this );
}

bool GameCommandQueue::WriteTeamAlert( uint16_t kind ) {
	return CommandBytes( CMD_TEAM_ALERT ).U16( 2, kind ).Write( *this );
}

bool GameCommandQueue::WriteMinimapPingA( float x, float y ) {
	return CommandBytes( CMD_MINIMAP_PING_A ).F32( 2, x ).F32( 6, y ).Write( *this );
}

bool GameCommandQueue::WriteMinimapPingB( float x, float y ) {
	// Same layout as ping A; only the id tells the two apart.
	return CommandBytes( CMD_MINIMAP_PING_B ).F32( 2, x ).F32( 6, y ).Write( *this );
}

bool GameCommandQueue::WriteUseBattleGear( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType,
										   const Q_BitArray &units ) {
	return CommandBytes( CMD_USE_BATTLE_GEAR )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U16( 8, ComputeModifierWord( m ) )
		.U32( 10, source )
		.U16( 14, gearType )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteUseBattleGearOnUnit( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType,
												 uint32_t target, const Q_BitArray &units ) {
	return CommandBytes( CMD_USE_BATTLE_GEAR_ON_UNIT )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U16( 8, ComputeModifierWord( m ) )
		.U32( 10, source )
		.U16( 14, gearType )
		.U32( 16, target )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteUseBattleGearOnBuilding( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType,
													 uint32_t building, const Q_BitArray &units ) {
	// Source and modifier word trade places compared with commands 49 and 50: here source is at 8
	// and the modifier word at 12. Command 53 uses this order as well.
	return CommandBytes( CMD_USE_BATTLE_GEAR_ON_BUILDING )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U32( 8, source )
		.U16( 12, ComputeModifierWord( m ) )
		.U16( 14, gearType )
		.U32( 16, building )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteUseBattleGearOnObject( uint32_t m, uint16_t slot, int32_t key, uint16_t gearType, uint32_t object,
												   const Q_BitArray &units ) {
	// Has no source field, so the gear type moves up to 10 and the object handle to 12.
	return CommandBytes( CMD_USE_BATTLE_GEAR_ON_OBJECT )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U16( 8, ComputeModifierWord( m ) )
		.U16( 10, gearType )
		.U32( 12, object )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteUseBattleGearAtLocation( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType,
													 float x, float y, float z, const Q_BitArray &units ) {
	return CommandBytes( CMD_USE_BATTLE_GEAR_AT_LOCATION )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U32( 8, source )
		.U16( 12, ComputeModifierWord( m ) )
		.U16( 14, gearType )
		.F32( 16, x )
		.F32( 20, y )
		.F32( 24, z )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteObjectBattleGearAtLocation( uint16_t raw, uint16_t gearType, float x, float y, float z ) {
	return CommandBytes( CMD_OBJECT_BATTLE_GEAR_AT_LOCATION ).U16( 2, raw ).U16( 4, gearType ).F32( 6, x ).F32( 10, y ).F32( 14, z ).Write( *this );
}

bool GameCommandQueue::WriteSwitchOffBattleGear( uint16_t raw, uint16_t slot, int32_t key, int32_t gearType, const Q_BitArray &units ) {
	// The gear type takes 32 bits here, against 16 in the use commands, so a negative value
	// survives the trip.
	return CommandBytes( CMD_SWITCH_OFF_BATTLE_GEAR )
		.U16( 2, slot )
		.U32( 4, static_cast<uint32_t>( key ) )
		.U16( 8, raw )
		.U32( 10, static_cast<uint32_t>( gearType ) )
		.WriteSet( *this, units );
}

bool GameCommandQueue::WriteTriggerObject( uint32_t object, bool objectAlive ) {
	// The caller supplies the liveness; the handle itself is not looked up here.
	if ( !objectAlive ) {
		return false;
	}
	return CommandBytes( CMD_TRIGGER_OBJECT ).U32( 2, object ).Write( *this );
}

bool GameCommandQueue::WriteFireCatapult( uint16_t ownerSlot, float x, float y, float z ) {
	return CommandBytes( CMD_FIRE_CATAPULT ).U16( 2, ownerSlot ).F32( 4, x ).F32( 8, y ).F32( 12, z ).Write( *this );
}

bool GameCommandQueue::WriteAimAtUnit( uint32_t unit ) {
	return CommandBytes( CMD_AIM_AT_UNIT ).U32( 2, unit ).Write( *this );
}

bool GameCommandQueue::WriteAimAtBuilding( uint32_t building ) {
	return CommandBytes( CMD_AIM_AT_BUILDING ).U32( 2, building ).Write( *this );
}

bool GameCommandQueue::WriteResetUnitAnimation() {
	return CommandBytes( CMD_RESET_UNIT_ANIMATION ).Write( *this );
}

bool GameCommandQueue::WriteForceAttackUnit( uint16_t raw, uint32_t unit ) {
	return CommandBytes( CMD_FORCE_ATTACK_UNIT ).U16( 2, raw ).U32( 4, unit ).Write( *this );
}

bool GameCommandQueue::WriteKillUnit( uint32_t unit ) {
	return CommandBytes( CMD_KILL_UNIT ).U32( 2, unit ).Write( *this );
}

bool GameCommandQueue::WritePauseRequest( uint16_t slot ) {
	// The byte at 4 is a constant 1, so this writer has a single form of the request.
	return CommandBytes( CMD_PAUSE_REQUEST ).U16( 2, slot ).U8( 4, 1 ).Write( *this );
}

bool GameCommandQueue::WriteSetOrderSecondFlag( uint16_t raw, uint32_t building ) {
	return CommandBytes( CMD_SET_ORDER_SECOND_FLAG ).U16( 2, raw ).U32( 4, building ).Write( *this );
}

bool GameCommandQueue::WriteSetFormationOption( uint16_t slot, bool on ) {
	// The switch is stored as a 16-bit value, not as a single byte like the dismantle flag.
	return CommandBytes( CMD_SET_FORMATION_OPTION ).U16( 2, slot ).U16( 4, on ? 1 : 0 ).Write( *this );
}

bool GameCommandQueue::WriteScriptInput( uint8_t kind, int32_t value, float x, float y, float z ) {
	// The null test must come first, as it keeps the second half from calling an unset hook. Kinds
	// the hook declines are dropped here and take no room in the turn's buffer.
	if ( g_CommandServices.wantsScriptInput == nullptr || !g_CommandServices.wantsScriptInput( kind ) ) {
		return false;
	}
	// The one-byte kind puts the following fields at odd offsets; the last float ends at 15 + 4 =
	// 19, the command's size.
	return CommandBytes( CMD_SCRIPT_INPUT )
		.U8( 2, kind )
		.U32( 3, static_cast<uint32_t>( value ) )
		.F32( 7, x )
		.F32( 11, y )
		.F32( 15, z )
		.Write( *this );
}
