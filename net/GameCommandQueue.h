#ifndef NET_GAMECOMMANDQUEUE_H
#define NET_GAMECOMMANDQUEUE_H

#include <cstdint>

class Q_BitArray;
class Q_String;
class Q_Quaternion;

/*
===============================================================================

	GameCommandQueue

	The local player's command buffer: everything the player does to the
	shared world is appended here as a game command (a 16-bit command word,
	id in bits 0-14, then a packed little-endian payload) and leaves with the
	next turn message. A command never straddles two messages: when it does
	not fit, the buffer is sent first as an early turn message.

	The queue also holds the sender slot: the player whose commands are being
	executed while a turn message is decoded, -1 outside decoding.

	Commands with a unit set (1, 49-53, 59) carry a serialised Q_BitArray of
	at most 48 bytes; a set that needs more is refused and nothing is written,
	so no command leaves with its set missing.

===============================================================================
*/

enum GameCommandId : uint16_t {
	CMD_SELECT_UNIT = 0,
	CMD_SELECT_UNIT_SET = 1,
	CMD_DESELECT_UNIT = 2,
	CMD_CLEAR_UNIT_SELECTION = 3,
	CMD_SELECT_BUILDING = 4,
	CMD_CLEAR_BUILDING_SELECTION = 5,
	CMD_SELECT_OBJECT = 6,
	CMD_CLEAR_OBJECT_SELECTION = 7,
	CMD_DISMANTLE_BUILDING = 8,
	CMD_PLACE_BUILDING = 9,
	CMD_ENTER_BUILDING = 10,
	CMD_UNLOAD_BUILDING = 11,
	CMD_QUEUE_PRODUCTION = 12,
	CMD_CANCEL_PRODUCTION = 13,
	CMD_GUARD_TARGET = 15,
	CMD_GUARD_LOCATION = 16,
	CMD_ISSUE_ORDER_TYPE_1 = 17,
	CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION = 18,
	CMD_ISSUE_ORDER_TYPE_21_AT_LOCATION = 19,
	CMD_MOVE_TO_LOCATION = 20,
	CMD_IDLE_UNITS = 21,
	CMD_INERT_22 = 22,
	CMD_INERT_23 = 23,
	CMD_ASSIGN_CONTROL_GROUP = 25,
	CMD_ADD_TO_CONTROL_GROUP = 26,
	CMD_SELECT_CONTROL_GROUP = 28,
	CMD_SUMMON_UNIT = 29,
	CMD_PURCHASE_BATTLE_GEAR = 31,
	CMD_PAY_BATTLE_GEAR_USE = 32,
	CMD_SET_RALLY_POINT = 33,
	CMD_SET_RALLY_TARGET = 34,
	CMD_ACT_ON_LOCATION = 35,
	CMD_ACT_ON_UNIT = 36,
	CMD_ACT_ON_BUILDING = 37,
	CMD_ACT_ON_OBJECT = 38,
	CMD_CAST_GLOBAL_SPELL = 41,
	CMD_TEAM_ALERT = 46,
	CMD_MINIMAP_PING_A = 47,
	CMD_MINIMAP_PING_B = 48,
	CMD_USE_BATTLE_GEAR = 49,
	CMD_USE_BATTLE_GEAR_ON_UNIT = 50,
	CMD_USE_BATTLE_GEAR_ON_BUILDING = 51,
	CMD_USE_BATTLE_GEAR_ON_OBJECT = 52,
	CMD_USE_BATTLE_GEAR_AT_LOCATION = 53,
	CMD_OBJECT_BATTLE_GEAR_AT_LOCATION = 55,
	CMD_SWITCH_OFF_BATTLE_GEAR = 59,
	CMD_TRIGGER_OBJECT = 60,
	CMD_FIRE_CATAPULT = 61,
	CMD_AIM_AT_UNIT = 62,
	CMD_AIM_AT_BUILDING = 63,
	CMD_RESET_UNIT_ANIMATION = 64,
	CMD_FORCE_ATTACK_UNIT = 65,
	CMD_KILL_UNIT = 66,
	CMD_TOGGLE_CHEATS = 67,
	CMD_PAUSE_REQUEST = 68,
	CMD_SET_ORDER_SECOND_FLAG = 69,
	CMD_SET_FORMATION_OPTION = 70,
	CMD_SCRIPT_INPUT = 71,
	CMD_MAX_ID = 71
};

static constexpr uint16_t GAME_COMMAND_ID_MASK = 0x7FFF;
static constexpr uint16_t GAME_COMMAND_FLAG = 0x8000; // command 9: queue keys held at placement
static constexpr uint32_t MAX_UNIT_SET_BYTES = 48;
static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
static constexpr uint16_t NO_GEAR_ID = 0x7FFF;

// The input layer's modifier bits: Ctrl keys, Shift keys, Alt keys.
static constexpr uint32_t INPUT_CTRL_KEYS = 0x03;
static constexpr uint32_t INPUT_SHIFT_KEYS = 0x0C;
static constexpr uint32_t INPUT_ALT_KEYS = 0x30;

// The modifier word's pairs.
static constexpr uint16_t MODS_FIRST_PAIR = 0x03;
static constexpr uint16_t MODS_QUEUE_PAIR = 0x0C;
static constexpr uint16_t MODS_SECOND_PAIR = 0x30;

// The modifier word of the held keys: Ctrl (or the first one-shot modifier) sets the first-flag pair, Shift the
// queue pair, Alt (or the second one-shot modifier) the second-flag pair; options A and B invert the first and the
// second pair's sense (both true: a plain click writes the second pair only). Reading it clears the one-shot
// modifiers.
uint16_t ComputeModifierWord( uint32_t inputBits );
// The same with given options and one-shot modifiers, without touching them.
uint16_t ComputeModifierWord( uint32_t inputBits, bool optionA, bool optionB, bool oneShotFirst, bool oneShotSecond );

// Size of a fixed-size command including its word, the fixed header of a unit-set command, 0 for ids that
// name no command (27, 43, 54, 56, 57, 58 and ids above 71).
uint32_t GetGameCommandSize( uint32_t id );
// The command carries a unit set after its fixed header.
bool	 IsUnitSetCommand( uint32_t id );
// Bytes a unit set of bitCount bits takes: 8 + 4 words per 32 bits.
uint64_t GetUnitSetBytes( uint32_t bitCount );

class GameCommandQueue {
public:
	static constexpr uint32_t CAPACITY = 256;

	GameCommandQueue();

	// Empties the buffer: used 0, remaining 256.
	void		   Reset();
	// Appends commands as they stood in a buffer (a loaded game's unsent commands); false, nothing appended, when
	// they do not fit.
	bool		   Restore( const uint8_t *bytes, uint32_t count );
	void		   SetSenderSlot( int32_t slot ) { senderSlot = slot; }
	int32_t		   GetSenderSlot() const { return senderSlot; }
	const uint8_t *GetBuffer() const { return buffer; }
	uint32_t	   GetUsed() const { return used; }
	uint32_t	   GetRemaining() const { return remaining; }
	// The id of the last command a writer appended (kept when a turn takes the buffer), -1 before the first.
	int32_t		   GetLastWrittenId() const { return lastWrittenId; }

	// Appends one command: word then payload; sends the buffer first when it does not fit.
	// False when the command is larger than the buffer.
	bool WriteCommand( uint16_t word, const void *payload, uint32_t payloadBytes );
	// Appends a unit-set command: word, header payload, then the set; flushes first when
	// fewer bytes remain than header + 48. False when the set needs more than 48 bytes.
	bool WriteUnitSetCommand( uint16_t word, const void *header, uint32_t headerBytes,
							  const Q_BitArray &units );

	// Writers, one command each. m is the input layer's modifier bits (the modifier word is computed from them);
	// raw bits are written as given. False when nothing was written: a refused flush (logged), a unit set over
	// 48 bytes, or a writer's own rule (noted).
	bool WriteSelectUnit( uint32_t unit );
	bool WriteSelectUnitSet( uint16_t slot, int32_t snapshotKey, const Q_BitArray &units );
	bool WriteDeselectUnit( uint32_t unit );
	bool WriteClearUnitSelection();
	bool WriteSelectBuilding( uint32_t building );
	bool WriteClearBuildingSelection();
	bool WriteSelectObject( uint32_t object );
	bool WriteClearObjectSelection();
	bool WriteDismantleBuilding( uint32_t building, bool underConstruction );
	// Rotation as w, x, y, z; the word's bit 15 is set when Shift was held.
	bool WritePlaceBuilding( uint32_t m, uint16_t buildingType, float x, float y, const Q_Quaternion &rotation );
	bool WriteEnterBuilding( uint32_t m, uint32_t building );
	bool WriteUnloadBuilding( bool all, uint32_t building, uint32_t unit );
	bool WriteQueueProduction( uint16_t typeId, uint16_t kind, uint32_t building );
	bool WriteCancelProduction( uint16_t entry, uint32_t building );
	bool WriteGuardTarget( uint32_t m, uint32_t target, int32_t handleKind );
	bool WriteGuardLocation( uint32_t m, float x, float y, float z );
	bool WriteIssueOrderType1( uint16_t raw );
	bool WriteIssueOrderType10AtLocation( uint32_t m, float x, float y, float z );
	bool WriteIssueOrderType21AtLocation( uint32_t m, float x, float y );
	bool WriteMoveToLocation( uint16_t raw, float x, float y, float z, float w );
	bool WriteAssignControlGroup( uint16_t group );
	bool WriteAddToControlGroup( uint16_t group );
	bool WriteSelectControlGroup( uint16_t group );
	// hasGear false writes the gear id 0x7FFF.
	bool WritePurchaseBattleGear( uint16_t gearType, bool hasGear, uint16_t gearId, int32_t slot );
	bool WriteSetRallyPoint( uint32_t m, float x, float y, float z, uint32_t building );
	bool WriteSetRallyTarget( uint32_t m, uint32_t target, uint32_t building );
	// Nothing is written (false) when x or y is exactly 0.0; mouseMode 2 and 3 set bytes 16 and 17.
	bool WriteActOnLocation( uint32_t m, float x, float y, float z, int32_t mouseMode );
	// x, y: the target unit's current position; z goes out as 0.0.
	bool WriteActOnUnit( uint32_t m, float x, float y, uint32_t unit );
	bool WriteActOnBuilding( uint32_t m, float x, float y, float z, uint32_t building, uint16_t cursorKind );
	bool WriteActOnObject( uint32_t m, float x, float y, float z, uint32_t object );
	bool WriteCastGlobalSpell( uint16_t slot, uint16_t spellType, uint32_t target, float x, float y, float z, float w );
	bool WriteTeamAlert( uint16_t kind );
	bool WriteMinimapPingA( float x, float y );
	bool WriteMinimapPingB( float x, float y );
	bool WriteUseBattleGear( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType, const Q_BitArray &units );
	bool WriteUseBattleGearOnUnit( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType, uint32_t target,
								   const Q_BitArray &units );
	bool WriteUseBattleGearOnBuilding( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType,
									   uint32_t building, const Q_BitArray &units );
	bool WriteUseBattleGearOnObject( uint32_t m, uint16_t slot, int32_t key, uint16_t gearType, uint32_t object,
									 const Q_BitArray &units );
	bool WriteUseBattleGearAtLocation( uint32_t m, uint16_t slot, int32_t key, uint32_t source, uint16_t gearType, float x,
									   float y, float z, const Q_BitArray &units );
	bool WriteObjectBattleGearAtLocation( uint16_t raw, uint16_t gearType, float x, float y, float z );
	bool WriteSwitchOffBattleGear( uint16_t raw, uint16_t slot, int32_t key, int32_t gearType, const Q_BitArray &units );
	// Nothing is written (false) for a dead or released object.
	bool WriteTriggerObject( uint32_t object, bool objectAlive );
	bool WriteFireCatapult( uint16_t ownerSlot, float x, float y, float z );
	bool WriteAimAtUnit( uint32_t unit );
	bool WriteAimAtBuilding( uint32_t building );
	bool WriteResetUnitAnimation();
	bool WriteForceAttackUnit( uint16_t raw, uint32_t unit );
	bool WriteKillUnit( uint32_t unit );
	bool WritePauseRequest( uint16_t slot );
	bool WriteSetOrderSecondFlag( uint16_t raw, uint32_t building );
	bool WriteSetFormationOption( uint16_t slot, bool on );
	// Only kinds the script hook wants (none without a hook); false otherwise.
	bool WriteScriptInput( uint8_t kind, int32_t value, float x, float y, float z );

	// Session messages of the staging room and the game (types 0 to 40), sent through the network session
	// to one player id or to all (0xFFFF); received by ReceiveSessionMessages.
	void SendPingReply( uint16_t to, uint16_t value );
	void SendChatToAll( const Q_String &text );
	void SendChatToTeam( const Q_String &text );
	void SendChatToPlayer( const Q_String &text, const Q_String &name );
	void SendLobbyChat( const Q_String &text );
	void SendStartGame();
	void SendGreeting( uint16_t id );
	void SendKick( uint16_t id );
	void SendReady( uint16_t slot, bool ready );
	void SendHandicap( uint16_t slot, uint16_t handicap );
	void SendSide( uint16_t slot, uint16_t side, uint8_t detail );
	void SendTeam( uint16_t slot, uint16_t team );
	// Colour -1 sends the colour the session assigns the slot.
	void SendColour( uint16_t slot, int32_t colour );
	void SendSlotKind( uint16_t slot, uint16_t kind );
	void SendLevel( const Q_String &levelFile );
	void SendGameMode( uint16_t mode );
	void SendGameName( const Q_String &name );
	void SendSlotCount( uint16_t count );
	void SendTimeLimit( uint16_t minutes );
	void SendGameSpeed( uint16_t speed );
	void SendStartingResources( uint16_t value );
	void SendResourceRate( uint16_t value );
	void SendHandicapsEnabled( bool on );
	void SendRandomStarts( bool on );
	// Profile 0 (or an unknown one): the computer-opponent profile 0 named by the given name.
	void SendComputerPlayer( uint16_t slot, const Q_String &name, int32_t profile, uint8_t level, int32_t destination );
	void SendSettingFlag( uint16_t flag );
	void SendMovementPreference( uint16_t slot, bool on );
	// The slot record (37); the local player's unoccupied slot comes from the current player profile.
	void SendSlotInfo( int32_t slot, int32_t destination );
	// Host: starts the ready check (flag 1); a client answers it with the set-up checksum's verdict.
	void SendReadyCheck( uint8_t flag );
	void RequestSlotInfo( uint16_t slot );
	void SendFullSettings( int32_t destination );

	// The session's message event: every waiting message of the peer, through its checks and handler.
	void			ReceiveSessionMessages( int32_t eventPlayer );
	// One received message of a sender; false when it was refused (too short, out of range, from a sender
	// who may not send it, or after the game started).
	bool			HandleSessionMessage( int32_t sender, const uint8_t *message, uint32_t length );
	// A team or colour from a message: the host decides and answers a request from elsewhere; a client stores
	// the host's values only.
	void			SetTeamFrom( int32_t sender, int32_t slot, int32_t team );
	void			SetColourFrom( int32_t sender, int32_t slot, int32_t colour );
	// The set-up checksum the ready check compares: the set-up's CRC with each computer slot's profile.
	static uint32_t ComputeSetupChecksum();
	// The host's ready bits: a bit stays clear until its slot answered the check with an equal checksum.
	uint32_t		GetReadyBits() const { return readyBits; }

private:
	bool MakeRoom( uint32_t bytes );
	bool HandleMessage( int32_t sender, uint16_t type, const uint8_t *m, uint32_t length );
	void SendSlotRecord( int32_t slot, uint16_t to );
	void SendChatTo( const Q_String &text, uint16_t to );

	uint32_t readyBits = 0;
	int32_t	 lastWrittenId = -1;

	int32_t	 senderSlot;
	uint32_t used;
	uint32_t remaining;
	uint8_t	 buffer[CAPACITY];
};

extern GameCommandQueue g_GameCommandQueue;

#endif
