#ifndef NET_GAMECOMMANDQUEUE_H
#define NET_GAMECOMMANDQUEUE_H

#include <cstdint>

class Q_BitArray;
class Q_String;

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
	CMD_PLACE_BUILDING = 9,
	CMD_GUARD_LOCATION = 16,
	CMD_MOVE_TO_LOCATION = 20,
	CMD_ASSIGN_CONTROL_GROUP = 25,
	CMD_ADD_TO_CONTROL_GROUP = 26,
	CMD_SELECT_CONTROL_GROUP = 28,
	CMD_USE_BATTLE_GEAR = 49,
	CMD_USE_BATTLE_GEAR_ON_UNIT = 50,
	CMD_USE_BATTLE_GEAR_ON_BUILDING = 51,
	CMD_USE_BATTLE_GEAR_ON_OBJECT = 52,
	CMD_USE_BATTLE_GEAR_AT_LOCATION = 53,
	CMD_SWITCH_OFF_BATTLE_GEAR = 59,
	CMD_PAUSE_REQUEST = 68,
	CMD_MAX_ID = 70
};

static constexpr uint16_t GAME_COMMAND_ID_MASK = 0x7FFF;
static constexpr uint16_t GAME_COMMAND_FLAG = 0x8000; // command 9: queue keys held at placement
static constexpr uint32_t MAX_UNIT_SET_BYTES = 48;

// Size of a fixed-size command including its word, the fixed header of a unit-set command, 0 for ids that
// name no command (27, 43, 54, 56, 57, 58 and ids above 70).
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
	void		   SetSenderSlot( int32_t slot ) { senderSlot = slot; }
	int32_t		   GetSenderSlot() const { return senderSlot; }
	const uint8_t *GetBuffer() const { return buffer; }
	uint32_t	   GetUsed() const { return used; }
	uint32_t	   GetRemaining() const { return remaining; }

	// Appends one command: word then payload; sends the buffer first when it does not fit.
	// False when the command is larger than the buffer.
	bool WriteCommand( uint16_t word, const void *payload, uint32_t payloadBytes );
	// Appends a unit-set command: word, header payload, then the set; flushes first when
	// fewer bytes remain than header + 48. False when the set needs more than 48 bytes.
	bool WriteUnitSetCommand( uint16_t word, const void *header, uint32_t headerBytes,
							  const Q_BitArray &units );

	// Writers of the commands a turn needs so far.
	bool WriteSelectUnit( uint32_t unitHandle );
	bool WriteClearUnitSelection();
	bool WriteSelectUnitSet( uint16_t slot, int32_t snapshotKey, const Q_BitArray &units );
	bool WriteGuardLocation( uint16_t modifiers, float x, float y, float z );
	bool WriteMoveToLocation( uint16_t rawModifiers, float x, float y, float z, float w );
	bool WriteAssignControlGroup( uint16_t group );
	bool WritePauseRequest( uint16_t slot );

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

	int32_t	 senderSlot;
	uint32_t used;
	uint32_t remaining;
	uint8_t	 buffer[CAPACITY];
};

extern GameCommandQueue g_GameCommandQueue;

#endif
