// The staging-room and game session messages: senders, the receive loop with its checks, and handlers.
#include <cstring>

#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/GameOptions.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "base/Q_PathString.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/SessionServices.h"
#include "platform/dcl/Crc32.h"
#include "platform/win/Clock.h"

namespace {

// Limit for both directions: Message stops growing at this size, and HandleSessionMessage refuses
// anything longer.
constexpr uint32_t MAX_MESSAGE = 1024;
// The text limits count UTF-16 units without the terminator. Sender and reader use the same
// constant for a type, so a text cut on the way out is not cut again on arrival.
constexpr uint32_t CHAT_CHARS = 102;
constexpr uint32_t LOBBY_CHAT_CHARS = 98;
constexpr uint32_t LEVEL_CHARS = 38;
constexpr uint32_t COMPUTER_NAME_CHARS = 32;
constexpr uint32_t SLOT_NAME_CHARS = 43;
constexpr uint32_t GAME_NAME_CHARS = 31;
// Message 40 has its level name at offset 28. The longest name takes (38 + 1) * 2 = 78 bytes and
// ends at 106, so padding to 108 gives the message one size whatever the name.
constexpr uint32_t FULL_SETTINGS_BYTES = 108;
// The highest team number the handlers accept. The receive loop also lets senders on this team
// through its defeated-player filter.
constexpr int32_t  TEAM_OUT_OF_PLAY = 10;
constexpr uint32_t TEXT_NO_SUCH_PLAYER = 24; // game text: "%s" the name asked for

// The computer slots' profile values as last received or sent, for the set-up checksum.
struct computerSlot_t {
	// Becomes true when message 33 fills values; until then GetComputerValues must not offer the
	// zeros as a real profile.
	bool	set = false;
	int32_t values[COMPUTER_PROFILE_VALUES] = {};
};
computerSlot_t s_ComputerSlots[GameSetup::NUM_SLOTS];

// One message built little-endian on the stack.
class Message {
public:
	// The type takes the first two bytes, so a message's own fields start at offset 2, where the
	// handlers read them.
	explicit Message( uint16_t type ) { U16( type ); }
	void U8( uint8_t v ) {
		// Bytes past the limit are dropped without a sign to the caller, so an overlong message
		// goes out truncated instead of writing past the array.
		if ( length < MAX_MESSAGE ) {
			bytes[length++] = v;
		}
	}
	void U16( uint16_t v ) {
		U8( static_cast<uint8_t>( v ) );
		U8( static_cast<uint8_t>( v >> 8 ) );
	}
	void U32( uint32_t v ) {
		U16( static_cast<uint16_t>( v ) );
		U16( static_cast<uint16_t>( v >> 16 ) );
	}
	// At most maxChars units and the terminator.
	void Text( const Q_String &text, uint32_t maxChars ) {
		// A longer text is cut, not refused. Its terminator is still written below, because
		// ReadText turns down a text that has none.
		const uint32_t n = text.GetLength() < maxChars ? text.GetLength() : maxChars;
		for ( uint32_t i = 0; i < n; i++ ) {
			U16( text[i] );
		}
		U16( 0 );
	}
	// The target must not exceed MAX_MESSAGE: U8 stops advancing there and the loop would never
	// end. A message already at or past the target is left alone.
	void Pad( uint32_t to ) {
		while ( length < to ) {
			U8( 0 );
		}
	}
	bool	 Send( uint16_t to ) const { return g_NetworkSession.Send( bytes, length, to ); }
	uint32_t Length() const { return length; }

private:
	uint8_t	 bytes[MAX_MESSAGE] = {};
	uint32_t length = 0;
};

// A negative id means everyone, and so does the local peer's own id. With local peer 0, both -1
// and 0 give TO_ALL while 3 goes to peer 3 alone.
uint16_t Destination( int32_t destination ) {
	return destination < 0 || destination == g_NetworkSession.GetLocalPeerId() ? NetworkSession::TO_ALL : static_cast<uint16_t>( destination );
}

// A text that ends inside the message, cut to maxChars.
bool ReadText( const uint8_t *m, uint32_t length, uint32_t offset, uint32_t maxChars, Q_String &out ) {
	// Holds as many units as a full message could carry plus a terminator, so maxChars must stay
	// at or below MAX_MESSAGE / 2.
	char16_t units[MAX_MESSAGE / 2 + 1];
	uint32_t n = 0;
	// Both bytes of a unit must lie inside the message; an odd last byte is never read as half a
	// character.
	for ( uint32_t at = offset; at + 1 < length; at += 2 ) {
		const char16_t c = GetLE16( m + at );
		if ( c == 0 ) {
			// n counts the units that were not stored as well. A 120-unit chat with maxChars 102
			// arrives here with n at 120, and the terminator goes to index 102.
			units[n < maxChars ? n : maxChars] = 0;
			out.AssignWide( units );
			return true;
		}
		if ( n < maxChars ) {
			units[n] = c;
		}
		n++;
	}
	// The message ended before a terminator came. The output string has not been touched, and
	// callers refuse the message.
	return false;
}

// Restores the sign of a field sent as an unsigned word: 0xFFFF becomes -1, which the colour
// fields use.
int16_t S16( const uint8_t *p ) {
	return static_cast<int16_t>( GetLE16( p ) );
}

// Gives null for an id outside the slots, such as the -1 the receive loop starts with, so the
// caller has to test it.
const GameSetupSlot *SlotOf( int32_t id ) {
	return id >= 0 && id < GameSetup::NUM_SLOTS ? &g_GameSetup.slots[id] : nullptr;
}

// Lengths include the type word and cover the fixed offsets HandleMessage reads without checking.
// For a type ending in a text they also cover an empty text's terminator: message 33 has its name
// at 49, hence 51. A new fixed field in a handler needs its minimum raised here.
uint32_t MinimumLength( uint16_t type ) {
	switch ( type ) {
		case 3:
			return 2;
		case 6:
		case 11:
			return 5;
		case 8:
			return 14;
		case 12:
		case 13:
		case 15:
		case 16:
		case 17:
		case 39:
			return 6;
		case 14:
			return 7;
		case 18:
			return 12;
		case 29:
		case 30:
		case 31:
		case 32:
			return 3;
		case 33:
			return 51;
		case 36:
			return 8;
		case 37:
			return 22;
		case 38:
			return 9;
		case 40:
			return 30;
		default:
			return 4;
	}
}

// Decides who may send a type. A type not listed falls to SESSION_FROM_ANYONE, so a new message
// that changes the set-up has to be added to one of the two lists.
sessionSender_t SenderRule( uint16_t type ) {
	switch ( type ) {
		case 3:
		case 8:
		case 9:
		case 10:
		case 17:
		case 18:
		case 19:
		case 20:
		case 21:
		case 22:
		case 23:
		case 27:
		case 28:
		case 29:
		case 30:
		case 31:
		case 32:
		case 33:
		case 35:
		case 40:
			return SESSION_FROM_HOST;
		case 11:
		case 12:
		case 13:
		case 14:
		case 15:
		case 16:
		case 36:
		case 37:
			// These types carry their slot number at offset 2, which HandleSessionMessage compares
			// with the sender; the host passes as well.
			return SESSION_FROM_SLOT_OWNER;
		default:
			return SESSION_FROM_ANYONE;
	}
}

// Messages that change the set-up; once the game has started they are refused.
bool InertOnceStarted( uint16_t type ) {
	// Message 8 is in the list too, so a second start cannot replace the start turn and random
	// seed. Chat (2), pause (6) and kick (10) are not, and keep working during the game.
	return type == 7 || type == 8 || ( type >= 11 && type <= 23 ) || ( type >= 27 && type <= 33 ) ||
		   ( type >= 35 && type <= 38 ) || type == 40;
}

// Asks the profile service first, but only for a nonzero profile, then falls back to the values
// kept from message 33. The fallback leaves name alone, so a caller must be ready for an empty
// name.
bool GetComputerValues( int32_t slot, int32_t profile, int32_t values[COMPUTER_PROFILE_VALUES], Q_String *name ) {
	Q_String ignored;
	if ( g_SessionServices.getComputerProfile != nullptr && profile != 0 &&
		 g_SessionServices.getComputerProfile( profile, values, name != nullptr ? *name : ignored ) ) {
		return true;
	}
	if ( slot >= 0 && slot < GameSetup::NUM_SLOTS && s_ComputerSlots[slot].set ) {
		std::memcpy( values, s_ComputerSlots[slot].values, sizeof( s_ComputerSlots[slot].values ) );
		return true;
	}
	return false;
}

} // namespace

/*
================
IsBareLevelName
================
*/
bool IsBareLevelName( const Q_String &name ) {
	// Length is tested with the extension included, so a 36-character stem with ".stv" makes 40
	// and is refused.
	if ( name.IsEmpty() || name.GetLength() > LEVEL_CHARS ) {
		return false;
	}
	const bool	   quick = name.Find( Q_String( u".qv1" ) ) >= 0;
	const Q_String extension( quick ? u".qv1" : u".stv" );
	Q_String	   stem = name;
	const int	   at = stem.Find( extension, -1, false );
	if ( at >= 0 ) {
		// The extension has to end the name: in "a.stv.b" it is found at 1, and 1 + 4 is not 7, so
		// the name is refused.
		if ( static_cast<uint32_t>( at ) + extension.GetLength() != stem.GetLength() ) {
			return false;
		}
		stem.Mid( 0, static_cast<unsigned int>( at ) );
	}
	// Catches a name that was nothing but an extension, such as ".stv".
	if ( stem.IsEmpty() ) {
		return false;
	}
	Q_String cleaned = stem;
	// The name is refused, not repaired, when SanitizeFileName returns nonzero or changes its
	// length. The stem is kept apart from the cleaned copy for that comparison.
	return SanitizeFileName( cleaned ) == 0 && cleaned.GetLength() == stem.GetLength();
}

/*
================
GameCommandQueue::ComputeSetupChecksum
================
*/
uint32_t GameCommandQueue::ComputeSetupChecksum() {
	// Room for the set-up CRC and, for each player slot, its number and profile values. With
	// eleven values a computer adds 4 + 44 = 48 bytes, so two computers give 100 bytes to sum.
	uint8_t	 bytes[4 + GameSetup::NUM_PLAYER_SLOTS * ( 4 + 4 * COMPUTER_PROFILE_VALUES )];
	uint32_t n = 0;
	PutLE32( bytes, g_GameSetup.ComputeCrc() );
	n = 4;
	for ( int32_t s = 0; s < GameSetup::NUM_PLAYER_SLOTS; s++ ) {
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		if ( !slot.takingPart || slot.playerType != GameSetup::PLAYER_TYPE_COMPUTER ) {
			continue;
		}
		// Zeroed for each slot because the lookup's result is not checked. Without this, a slot
		// with no known values would feed leftover stack contents into the sum, and machines with
		// equal set-ups could disagree.
		int32_t values[COMPUTER_PROFILE_VALUES] = {};
		GetComputerValues( s, slot.computerProfile, values, nullptr );
		// The slot number is part of the sum, so the same computer profile in another slot gives a
		// different result. Fixed little-endian order keeps the sum independent of the machine.
		PutLE32( bytes + n, static_cast<uint32_t>( s ) );
		n += 4;
		for ( const int32_t v : values ) {
			PutLE32( bytes + n, static_cast<uint32_t>( v ) );
			n += 4;
		}
	}
	return dcl::crc32( bytes, n, 0 );
}

/*
================
Senders
================
*/
void GameCommandQueue::SendPingReply( uint16_t to, uint16_t value ) {
	Message m( 1 );
	m.U16( value );
	m.Send( to );
}

void GameCommandQueue::SendChatTo( const Q_String &text, uint16_t to ) {
	Message m( 2 );
	m.Text( text, CHAT_CHARS );
	// An extra zero word after the text's own terminator. The handler for message 2 stops at the
	// terminator and does not read it.
	m.U16( 0 );
	m.Send( to );
}

void GameCommandQueue::SendChatToAll( const Q_String &text ) {
	if ( !text.IsEmpty() ) {
		SendChatTo( text, NetworkSession::TO_ALL );
	}
}

// Message 2 has no field for its audience, so team chat is made here, by sending a separate copy
// to each allied human slot that sendChatTo allows.
void GameCommandQueue::SendChatToTeam( const Q_String &text ) {
	SessionPlayers *players = g_NetworkSession.GetPlayers();
	const int32_t	local = g_NetworkSession.GetLocalPeerId();
	if ( text.IsEmpty() || players == nullptr || !players->HasPlayer( local ) ) {
		return;
	}
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		if ( slot.takingPart && slot.playerType != GameSetup::PLAYER_TYPE_COMPUTER && players->AreAllies( local, s ) &&
			 g_GameOptions.sendChatTo[s] ) {
			SendChatTo( text, static_cast<uint16_t>( s ) );
		}
	}
}

void GameCommandQueue::SendChatToPlayer( const Q_String &text, const Q_String &name ) {
	if ( text.IsEmpty() ) {
		return;
	}
	// An empty name would be a prefix of any slot's name, so it skips the search and goes to the
	// "no such player" text.
	if ( !name.IsEmpty() ) {
		for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
			const Q_String &slotName = g_GameSetup.slots[s].playerName;
			// The lowest matching slot wins, even over an exact match further on: asking for "Red"
			// with "Redwood" in slot 1 and "Red" in slot 4 sends to slot 1.
			if ( slotName.GetLength() >= name.GetLength() && Q_String::IsPrefixOf( name.GetBuffer(), slotName.GetBuffer(), true ) ) {
				SendChatTo( text, static_cast<uint16_t>( s ) );
				return;
			}
		}
	}
	if ( g_SessionServices.addConsoleLine == nullptr ) {
		return;
	}
	Q_String format, line;
	if ( !GetGameText( TEXT_NO_SUCH_PLAYER, format ) ) {
		return;
	}
	// The text's one "%s" is the name; any other placeholder stays as written.
	const int at = format.Find( Q_String( u"%s" ) );
	line = format;
	if ( at >= 0 ) {
		// The name is put in as plain text and not run through a formatter, so a percent sign
		// inside it has no effect.
		line.Delete( static_cast<unsigned int>( at ), 2 );
		line.Insert( static_cast<unsigned int>( at ), name );
	}
	g_SessionServices.addConsoleLine( line );
}

// Receivers refuse message 7 once the start turn is set, so this works only in the staging room;
// in a game chat goes through SendChatTo.
void GameCommandQueue::SendLobbyChat( const Q_String &text ) {
	if ( text.IsEmpty() ) {
		return;
	}
	Message m( 7 );
	m.Text( text, LOBBY_CHAT_CHARS );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendStartGame() {
	// Comes before the start goes out: a player joining from here on would not have taken part in
	// the ready check that led to this call.
	g_NetworkSession.GetPeer().SetListed( false );
	g_NetworkSession.SetListening( false );
	// A player's own slot record reaches the others on its own connection, which can lag behind the host's; one
	// that came after a client had answered the ready check would start it with a set-up of its own. The host's
	// records of the players' slots go first on the channel that carries the start (the computers' came from the
	// host already), so every machine starts from the host's set-up.
	for ( int32_t s = 0; s < GameSetup::NUM_PLAYER_SLOTS; s++ ) {
		const GameSetupSlot &slot = g_GameSetup.slots[s];
		if ( slot.takingPart && slot.playerType == GameSetup::PLAYER_TYPE_HUMAN ) {
			SendSlotRecord( s, NetworkSession::TO_ALL );
		}
	}
	Message m( 8 );
	// The turn at which the game starts, ten ahead of the sender's count: at turn 50 it is 60.
	// Receivers store it as startTurnCount, and its nonzero value is also what closes the set-up
	// to further messages.
	m.U32( g_NetworkSession.GetTurnCounter() + 10u );
	// Fills offsets 6 to 9, which the handler skips; the seed has to stay at offset 10.
	m.U32( 0 );
	// The host works the seed out once and sends it, so each receiver stores the same randomSeed.
	m.U32( g_GameTimer.GetMilliseconds() * win::timeGetTime() );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendGreeting( uint16_t id ) {
	Message m( 9 );
	m.U16( id );
	m.Send( id );
}

// Goes to everyone, not just the player named: that player shuts its session down on receipt,
// while the others drop or flag the slot.
void GameCommandQueue::SendKick( uint16_t id ) {
	Message m( 10 );
	m.U16( id );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendReady( uint16_t slot, bool ready ) {
	Message m( 11 );
	m.U16( slot );
	m.U8( ready ? 1 : 0 );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendHandicap( uint16_t slot, uint16_t handicap ) {
	Message m( 13 );
	m.U16( slot );
	m.U16( handicap );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendSide( uint16_t slot, uint16_t side, uint8_t detail ) {
	Message m( 14 );
	m.U16( slot );
	m.U16( side );
	m.U8( detail );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendTeam( uint16_t slot, uint16_t team ) {
	Message m( 15 );
	m.U16( slot );
	m.U16( team );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendColour( uint16_t slot, int32_t colour ) {
	// -1 asks for a colour to be picked. It is picked here before sending, so receivers are not
	// each left to choose their own.
	if ( colour == -1 ) {
		colour = g_NetworkSession.AssignColour( -1, slot );
	}
	Message m( 16 );
	m.U16( slot );
	m.U16( static_cast<uint16_t>( colour ) );
	m.Send( NetworkSession::TO_ALL );
}

// Can open a slot, close it or mark it human. A computer kind is ignored by the receiver, so a
// computer has to be announced with SendComputerPlayer.
void GameCommandQueue::SendSlotKind( uint16_t slot, uint16_t kind ) {
	Message m( 17 );
	m.U16( slot );
	m.U16( kind );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendLevel( const Q_String &levelFile ) {
	Message m( 18 );
	// These two words occupy offsets 2 to 9 and are not read on arrival, but the handler expects
	// the level name at offset 10.
	m.U32( 0 );
	m.U32( 0 );
	m.Text( levelFile, LEVEL_CHARS );
	m.Send( NetworkSession::TO_ALL );
}

static void SendWord( uint16_t type, uint16_t value ) {
	Message m( type );
	m.U16( value );
	m.Send( NetworkSession::TO_ALL );
}

// Makes a three-byte message, too short for the word HandleMessage reads in advance, so the
// handlers of these types take m[2] instead.
static void SendByte( uint16_t type, uint8_t value ) {
	Message m( type );
	m.U8( value );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendGameMode( uint16_t mode ) { SendWord( 19, mode ); }
void GameCommandQueue::SendSlotCount( uint16_t count ) { SendWord( 21, count ); }
// 0xFFFF stands for no limit: the receiver clears timeLimitOn for that value and sets it for any
// other, including 0.
void GameCommandQueue::SendTimeLimit( uint16_t minutes ) { SendWord( 22, minutes ); }
void GameCommandQueue::SendGameSpeed( uint16_t speed ) { SendWord( 23, speed ); }
void GameCommandQueue::SendStartingResources( uint16_t value ) { SendWord( 27, value ); }
void GameCommandQueue::SendResourceRate( uint16_t value ) { SendWord( 28, value ); }
void GameCommandQueue::SendHandicapsEnabled( bool on ) { SendByte( 29, on ? 1 : 0 ); }
void GameCommandQueue::SendRandomStarts( bool on ) { SendByte( 32, on ? 1 : 0 ); }
void GameCommandQueue::SendSettingFlag( uint16_t flag ) { SendWord( 35, flag ); }

void GameCommandQueue::SendGameName( const Q_String &name ) {
	Message m( 20 );
	m.Text( name, GAME_NAME_CHARS );
	m.Send( NetworkSession::TO_ALL );
}

void GameCommandQueue::SendComputerPlayer( uint16_t slot, const Q_String &name, int32_t profile, uint8_t level,
										   int32_t destination ) {
	int32_t	 values[COMPUTER_PROFILE_VALUES] = {};
	Q_String sentName = name;
	Q_String profileName;
	if ( GetComputerValues( slot, profile, values, &profileName ) ) {
		// The profile's own name replaces the caller's, but only when a real profile was asked for
		// and its name is not empty.
		if ( profile != 0 && !profileName.IsEmpty() ) {
			sentName = profileName;
		}
	} else if ( g_SessionServices.getComputerProfile != nullptr ) {
		// Neither the service nor an earlier message 33 had values for this slot, so profile 0
		// supplies them. The caller's name is still the one sent.
		g_SessionServices.getComputerProfile( 0, values, profileName );
	}
	Message m( 33 );
	m.U16( slot );
	for ( const int32_t v : values ) {
		m.U32( static_cast<uint32_t>( v ) );
	}
	// Lands at offset 48 only with eleven profile values, 4 + 11 * 4. The handler has 48 and 49
	// written in as constants, so changing the count means changing them and the minimum length
	// too.
	m.U8( level );
	m.Text( sentName, COMPUTER_NAME_CHARS );
	m.Send( Destination( destination ) );
}

void GameCommandQueue::SendMovementPreference( uint16_t slot, bool on ) {
	Message m( 36 );
	m.U16( slot );
	m.U32( on ? 1u : 0u );
	m.Send( NetworkSession::TO_ALL );
}

// Sends the slot as this machine has it. The index is not checked here, so callers must pass a
// valid one; SendSlotInfo tests it for its own callers.
void GameCommandQueue::SendSlotRecord( int32_t slot, uint16_t to ) {
	const GameSetupSlot &s = g_GameSetup.slots[slot];
	Message				 m( 37 );
	m.U16( static_cast<uint16_t>( slot ) );
	m.U16( static_cast<uint16_t>( s.team ) );
	// A colour of -1 travels as 0xFFFF and is turned back by S16 in the handler.
	m.U16( static_cast<uint16_t>( s.colour ) );
	m.U16( static_cast<uint16_t>( s.handicap ) );
	m.U16( s.ready );
	m.U16( static_cast<uint16_t>( s.playerType ) );
	m.U16( static_cast<uint16_t>( s.side ) );
	m.U16( s.slotDefaultByte );
	// Not read on arrival, but it keeps the name at offset 20, where the handler looks for it.
	m.U16( 0 );
	m.Text( s.playerName, SLOT_NAME_CHARS );
	m.Send( to );
}

void GameCommandQueue::SendSlotInfo( int32_t slot, int32_t destination ) {
	if ( slot < 0 || slot >= GameSetup::NUM_SLOTS ) {
		return;
	}
	const int32_t local = g_NetworkSession.GetLocalPeerId();
	// The local player is not in the set-up yet, so the slot has nothing to report. The record is
	// built from the player's profile and goes to everyone, whatever destination was given.
	if ( slot == local && !g_GameSetup.slots[slot].takingPart ) {
		SessionProfileSlot profile;
		if ( g_SessionServices.getProfileSlot != nullptr ) {
			g_SessionServices.getProfileSlot( profile );
		}
		Q_String name;
		name.AssignWide( profile.name );
		Message m( 37 );
		m.U16( static_cast<uint16_t>( slot ) );
		m.U16( 0 );
		m.U16( static_cast<uint16_t>( profile.colour ) );
		m.U16( static_cast<uint16_t>( profile.handicap ) );
		// The host enters as ready, and other players start as not ready.
		m.U16( g_NetworkSession.GetPeer().IsHost() ? 1 : 0 );
		m.U16( GameSetup::PLAYER_TYPE_HUMAN );
		m.U16( static_cast<uint16_t>( profile.side ) );
		m.U16( profile.movementPreference );
		m.U16( 0 );
		m.Text( name, SLOT_NAME_CHARS );
		m.Send( NetworkSession::TO_ALL );
		return;
	}
	SendSlotRecord( slot, Destination( destination ) );
}

void GameCommandQueue::SendReadyCheck( uint8_t flag ) {
	Message m( 38 );
	if ( g_NetworkSession.GetPeer().IsHost() ) {
		// A set bit means nothing more is awaited from that slot, so just the human slots are
		// cleared. With humans in 0 and 2 this leaves 0xFA, and the start waits for bits 0 and 2.
		readyBits = 0xFF;
		for ( int32_t s = 0; s < GameSetup::NUM_PLAYER_SLOTS; s++ ) {
			if ( g_GameSetup.slots[s].playerType == GameSetup::PLAYER_TYPE_HUMAN ) {
				readyBits &= ~( 1u << s );
			}
		}
		// The flag is 1 so that if the host's own copy comes back to it, the handler counts it as
		// the host's answer and sets its bit.
		m.U8( 1 );
		m.U16( static_cast<uint16_t>( g_NetworkSession.GetLocalPeerId() ) );
		m.U32( ComputeSetupChecksum() );
		m.Send( NetworkSession::TO_ALL );
		return;
	}
	// A client's answer: 1 when its checksum matched, 0 to ask for the settings again. The
	// checksum field goes as zero because the host reads only the flag.
	m.U8( flag );
	m.U16( static_cast<uint16_t>( g_NetworkSession.GetLocalPeerId() ) );
	m.U32( 0 );
	const int32_t host = g_NetworkSession.GetPeer().GetHostPlayer();
	if ( host >= 0 ) {
		m.Send( static_cast<uint16_t>( host ) );
	}
}

// The host answers the peer that the message came from; the local id in the second word is not
// used by the handler.
void GameCommandQueue::RequestSlotInfo( uint16_t slot ) {
	const int32_t host = g_NetworkSession.GetPeer().GetHostPlayer();
	if ( host < 0 ) {
		return;
	}
	Message m( 39 );
	m.U16( slot );
	m.U16( static_cast<uint16_t>( g_NetworkSession.GetLocalPeerId() ) );
	m.Send( static_cast<uint16_t>( host ) );
}

void GameCommandQueue::SendFullSettings( int32_t destination ) {
	const GameSetup &g = g_GameSetup;
	Message			 m( 40 );
	m.U8( g.optionByte1 );
	m.U8( g.teamsStartTogether );
	m.U8( g.optionByte3 );
	m.U8( g.optionByte4 );
	m.U16( static_cast<uint16_t>( g.gameSpeed ) );
	m.U16( static_cast<uint16_t>( g.matchType ) );
	m.U16( static_cast<uint16_t>( g.playerCount ) );
	m.U16( static_cast<uint16_t>( g.powerRate ) );
	m.U16( static_cast<uint16_t>( g.startingResources ) );
	m.U16( g.timeLimit );
	m.U16( g.optionByte5 );
	m.U32( 0 );
	m.U32( 0 );
	m.Text( g.levelName, LEVEL_CHARS );
	// The handler stops at the name's terminator, so the padding affects only the size on the
	// wire.
	m.Pad( FULL_SETTINGS_BYTES );
	m.Send( Destination( destination ) );
}

/*
================
GameCommandQueue::SetTeamFrom

The host decides every slot's team and colour. A slot owner's request reaches the other machines on its own
link, and may arrive there after the host's answer: elsewhere only the host's values are stored, and the host
answers every request from another machine, corrected or not, so that its answer comes last everywhere.
================
*/
void GameCommandQueue::SetTeamFrom( int32_t sender, int32_t slot, int32_t team ) {
	NetworkSession &session = g_NetworkSession;
	Q_NetPeer	   &peer = session.GetPeer();
	if ( !peer.IsHost() ) {
		if ( sender == peer.GetHostPlayer() ) {
			session.SetSlotTeam( team, slot );
		}
		return;
	}
	session.SetSlotTeam( team, slot );
	// A request stored as asked is repeated to everyone here. When the session stored another
	// team, nothing is sent from this line. The host's own messages are left out, or each would
	// cause another.
	if ( sender != session.GetLocalPeerId() && g_GameSetup.slots[slot].team == team ) {
		SendTeam( static_cast<uint16_t>( slot ), static_cast<uint16_t>( team ) );
	}
}

/*
================
GameCommandQueue::SetColourFrom
================
*/
void GameCommandQueue::SetColourFrom( int32_t sender, int32_t slot, int32_t colour ) {
	NetworkSession &session = g_NetworkSession;
	Q_NetPeer	   &peer = session.GetPeer();
	if ( !peer.IsHost() ) {
		// The same rule as for teams: a client stores a colour only when it comes from the host,
		// and silently ignores an owner's own request.
		if ( sender == peer.GetHostPlayer() ) {
			session.SetSlotColour( colour, slot );
		}
		return;
	}
	session.SetSlotColour( colour, slot );
	if ( sender != session.GetLocalPeerId() && g_GameSetup.slots[slot].colour == colour ) {
		SendColour( static_cast<uint16_t>( slot ), colour );
	}
}

/*
================
GameCommandQueue::ReceiveSessionMessages
================
*/
void GameCommandQueue::ReceiveSessionMessages( int32_t eventPlayer ) {
	if ( eventPlayer < 0 || eventPlayer >= GameSetup::NUM_SLOTS ) {
		return;
	}
	Q_NetPeer	   &peer = g_NetworkSession.GetPeer();
	SessionPlayers *players = g_NetworkSession.GetPlayers();
	// HandleSessionMessage overwrites senderSlot with each accepted message, so the value is kept
	// here and put back after the loop for the code that was using it.
	const int32_t	before = senderSlot;
	const int32_t	local = g_NetworkSession.GetLocalPeerId();
	for ( ;; ) {
		int32_t				 sender = -1;
		const Q_PacketHandle packet = peer.ReceiveMessage( &sender );
		if ( packet == nullptr ) {
			break;
		}
		const GameSetupSlot *from = SlotOf( sender );
		// While the event player is defeated and the local one is not, messages from senders still
		// on a playing team are thrown away unread. The packet still has to go back to the pool
		// before the loop continues.
		if ( players != nullptr && players->HasPlayer( eventPlayer ) && players->IsDefeated( eventPlayer ) &&
			 !players->IsDefeated( local ) && from != nullptr && from->team != TEAM_OUT_OF_PLAY ) {
			g_NetworkSession.GetPool().Free( packet );
			continue;
		}
		uint8_t		   buffer[MAX_MESSAGE] = {};
		const uint32_t length = g_NetworkSession.GetPool().CopyOut( packet, buffer, sizeof( buffer ) );
		// The handler works on the copy, so the packet is released first. Message 10 can shut the
		// session down inside the handler, and no packet is then held across that.
		g_NetworkSession.GetPool().Free( packet );
		HandleSessionMessage( sender, buffer, length );
	}
	senderSlot = before;
}

/*
================
GameCommandQueue::HandleSessionMessage

A message passes its type's minimum length, its sender's right to send it and its fields' ranges, or it
changes nothing.
================
*/
bool GameCommandQueue::HandleSessionMessage( int32_t sender, const uint8_t *m, uint32_t length ) {
	if ( sender < 0 || sender >= GameSetup::NUM_SLOTS || length < 2 || length > MAX_MESSAGE ) {
		return false;
	}
	const uint16_t type = GetLE16( m );
	if ( length < MinimumLength( type ) ) {
		return false;
	}
	Q_NetPeer	 &peer = g_NetworkSession.GetPeer();
	const int32_t host = peer.GetHostPlayer();
	// Without a host the host number is negative, and the sender is at least 0 here, so host-only
	// messages are refused.
	const bool	  fromHost = sender == host;
	switch ( SenderRule( type ) ) {
		case SESSION_FROM_HOST:
			if ( !fromHost ) {
				return false;
			}
			break;
		case SESSION_FROM_SLOT_OWNER:
			// Player 2 may change slot 2 but not slot 3. Offset 2 can be read because these types
			// have minimum lengths of 5 or more.
			if ( !fromHost && GetLE16( m + 2 ) != sender ) {
				return false;
			}
			break;
		default:
			break;
	}
	// Message 38 runs both ways: the host takes answers from any slot, while a client takes the
	// check from the host alone.
	if ( type == 38 && !peer.IsHost() && !fromHost ) {
		return false;
	}
	if ( g_GameSetup.startTurnCount != 0 && InertOnceStarted( type ) ) {
		return false;
	}
	// Set only after all the checks above, so a refused message leaves the previous sender in
	// place.
	senderSlot = sender;
	return HandleMessage( sender, type, m, length );
}

/*
================
GameCommandQueue::HandleMessage
================
*/
bool GameCommandQueue::HandleMessage( int32_t sender, uint16_t type, const uint8_t *m, uint32_t length ) {
	NetworkSession &session = g_NetworkSession;
	Q_NetPeer	   &peer = session.GetPeer();
	GameSetup	   &g = g_GameSetup;
	const int32_t	local = session.GetLocalPeerId();
	const bool		isHost = peer.IsHost();
	// Read ahead for the many types whose first field is a word. Messages 3 and 29 to 32 can be
	// shorter than four bytes and get 0.
	const uint16_t	word = length >= 4 ? GetLE16( m + 2 ) : 0;
	const int32_t	slot = word;
	GameSetupSlot  *s = slot < GameSetup::NUM_SLOTS ? &g.slots[slot] : nullptr;
	// Each type whose case uses s must be listed here, since s is null for a slot number out of
	// range.
	const bool		slotMessage = ( type >= 11 && type <= 17 ) || type == 33 || type == 36 || type == 37 || type == 39 || type == 6;
	if ( slotMessage && s == nullptr ) {
		return false;
	}
	Q_String text;
	switch ( type ) {
		case 0:
			SendPingReply( static_cast<uint16_t>( sender ), word );
			return true;
		case 1:
		case 3: // the password never travels in the clear: joiners prove it in their join request
		case 4:
			return true;
		case 2: {
			SessionPlayers *players = session.GetPlayers();
			if ( !ReadText( m, length, 2, CHAT_CHARS, text ) ) {
				return false;
			}
			if ( players == nullptr || !players->HasPlayer( sender ) ) {
				return true;
			}
			// Chat from a defeated player is hidden from those still in play, but counts as
			// handled, not refused.
			if ( players->IsDefeated( sender ) && !players->IsDefeated( local ) ) {
				return true;
			}
			if ( g_GameOptions.showChatFrom[sender] ) {
				if ( g_SessionServices.playChatSound != nullptr ) {
					g_SessionServices.playChatSound();
				}
				if ( g_SessionServices.addChatLine != nullptr ) {
					Q_String line = g.slots[sender].playerName;
					line.AppendWide( u">> " );
					line.Append( text );
					g_SessionServices.addChatLine( line );
				}
			}
			return true;
		}
		case 5: {
			// Reads four units more than a level name may have. A name of 50 characters is cut to
			// 42, still over 38, and so refused; cut at 38 it could pass as some other name.
			if ( !isHost || !ReadText( m, length, 2, LEVEL_CHARS + 4, text ) || !IsBareLevelName( text ) ) {
				return false;
			}
			Q_String path;
			GetBaseDirectory( path );
			path.EnsureTrailingBackslash();
			path.AppendWide( u"Levels\\" );
			path.Append( text );
			// A bare stem gets the default extension: "map" is sent as Levels\map.stv, while a
			// name with either extension is used as it is.
			if ( text.Find( Q_String( u".qv1" ) ) < 0 && text.Find( Q_String( u".stv" ), -1, false ) < 0 ) {
				path.AppendWide( u".stv" );
			}
			peer.SendFile( sender, path.GetNarrow(), 0 );
			return true;
		}
		case 6: {
			uint8_t command[5];
			// Rebuilds the request as a five-byte game command: the command number, the slot and
			// the flag byte. Without an executor it is dropped but still counts as handled.
			PutLE16( command, CMD_PAUSE_REQUEST );
			PutLE16( command + 2, word );
			command[4] = m[4];
			if ( session.GetExecutor() != nullptr ) {
				session.GetExecutor()->Execute( sender, CMD_PAUSE_REQUEST, command, sizeof( command ) );
			}
			return true;
		}
		case 7:
			if ( !ReadText( m, length, 2, LOBBY_CHAT_CHARS, text ) ) {
				return false;
			}
			session.CallChat( text, g.slots[sender].playerName );
			return true;
		case 8:
			if ( g_SessionServices.popTopScreen != nullptr ) {
				g_SessionServices.popTopScreen();
			}
			session.CloseToNewPlayers();
			session.SetListening( false );
			g.useLevelUnits = 0;
			// From here HandleSessionMessage refuses further changes to the set-up, so whatever
			// the game needs from it must already have arrived.
			g.startTurnCount = static_cast<int32_t>( GetLE32( m + 2 ) );
			g.randomSeed = GetLE32( m + 10 );
			if ( g_SessionServices.isMatchmakingActive != nullptr && g_SessionServices.isMatchmakingActive() &&
				 g_SessionServices.leaveMatchmaking != nullptr ) {
				g_SessionServices.leaveMatchmaking();
			}
			g_ApplicationObject.SetState( APP_STATE_NEW_NETWORK_GAME );
			return true;
		case 9:
			if ( word == local ) {
				for ( int32_t i = 0; i < GameSetup::NUM_PLAYER_SLOTS; i++ ) {
					// Occupied without taking part means a player is there but its slot record has
					// not come, so the host is asked for it.
					if ( g.slots[i].occupied && !g.slots[i].takingPart ) {
						RequestSlotInfo( static_cast<uint16_t>( i ) );
					}
				}
				SendSlotInfo( local, -1 );
			}
			return true;
		case 10:
			if ( word == local ) {
				session.Shutdown();
			} else if ( g_ApplicationObject.GetState() == APP_STATE_NETWORK_GAME || g.startTurnCount != 0 ) {
				// in a game every machine drops the player at the turn they agree on
				peer.FlagPlayer( word );
			} else {
				session.DropPlayer( word, NetworkSession::DROP_OUT_OF_STEP );
			}
			return true;
		case 11:
			s->ready = m[4] != 0 ? 1 : 0;
			return true;
		case 12:
			if ( !ReadText( m, length, 4, GAME_NAME_CHARS, text ) ) {
				return false;
			}
			s->playerName = text;
			session.AdvertiseGame();
			return true;
		case 13: {
			const uint16_t handicap = GetLE16( m + 4 );
			if ( handicap > 4 ) {
				return false;
			}
			// The value asked for is kept in slotOption even while optionByte4 is off; the one in
			// effect is then 0. Asking for 3 gives 3 with the option on.
			s->slotOption = handicap;
			s->handicap = g.optionByte4 ? handicap : 0;
			session.AdvertiseGame();
			return true;
		}
		case 14: {
			const uint16_t side = GetLE16( m + 4 );
			if ( side < 1 || side > 2 ) {
				return false;
			}
			s->side = side;
			s->slotFlag = m[6];
			session.AdvertiseGame();
			return true;
		}
		case 15: {
			const uint16_t team = GetLE16( m + 4 );
			if ( team > 10 ) {
				return false;
			}
			SetTeamFrom( sender, slot, team );
			return true;
		}
		case 16: {
			const int16_t colour = S16( m + 4 );
			if ( colour < -1 || colour > 9 ) {
				return false;
			}
			SetColourFrom( sender, slot, colour );
			return true;
		}
		case 17: {
			const uint16_t kind = GetLE16( m + 4 );
			if ( kind > 3 ) {
				return false;
			}
			const int32_t old = s->playerType;
			if ( kind == old ) {
				return true;
			}
			const bool live = session.IsPlayerConnected( slot );
			if ( kind == 0 ) {
				// A slot with a connected player cannot be opened under that player; the message
				// is accepted and changes nothing. The human case below is the reverse and needs a
				// connection.
				if ( live ) {
					return true;
				}
				g.ResetSlot( slot );
				session.EnableSlot( slot );
			} else if ( kind == GameSetup::PLAYER_TYPE_HUMAN ) {
				if ( !live ) {
					return true;
				}
				if ( !s->takingPart ) {
					// Marks the slot until the player's record arrives: message 37 sets takingPart
					// and clears this.
					s->occupied = 1;
				}
			} else if ( kind == GameSetup::PLAYER_TYPE_CLOSED ) {
				g.ResetSlot( slot );
				if ( live && slot != local ) {
					// ResetSlot has just run, so the old type is put back for the time DropPlayer
					// runs. The closed type is stored after the branches.
					s->playerType = old;
					session.DropPlayer( slot, NetworkSession::DROP_OUT_OF_STEP );
					session.DisableSlot( slot );
				} else if ( !live && ( old == 0 || old == GameSetup::PLAYER_TYPE_HUMAN ) ) {
					// Computer slots are left out because message 33 already disabled them when
					// the computer was added.
					session.DisableSlot( slot );
				}
			} else {
				// computer players arrive as message 33
				return true;
			}
			s->playerType = kind;
			session.AdvertiseGame();
			return true;
		}
		case 18:
			if ( !ReadText( m, length, 10, LEVEL_CHARS, text ) || !IsBareLevelName( text ) ) {
				return false;
			}
			session.SetLevel( text, 0, 0 );
			return true;
		case 19:
			if ( word > 4 ) {
				return false;
			}
			g.matchType = word;
			// In this mode each slot taking part is a team of its own, numbered from 1: slot 0
			// gets team 1 and slot 3 gets team 4.
			if ( word == 3 ) {
				for ( int32_t i = 0; i < GameSetup::NUM_SLOTS; i++ ) {
					if ( g.slots[i].takingPart ) {
						g.slots[i].team = i + 1;
					}
				}
			}
			session.AdvertiseGame();
			return true;
		case 20:
			if ( !ReadText( m, length, 2, GAME_NAME_CHARS, text ) ) {
				return false;
			}
			g.sessionName = text;
			session.AdvertiseGame();
			return true;
		case 21:
			if ( word > GameSetup::NUM_PLAYER_SLOTS ) {
				return false;
			}
			session.SetMaxPlayers( word, false );
			session.AdvertiseGame();
			return true;
		case 22:
			g.timeLimit = word;
			g.timeLimitOn = word != 0xFFFF ? 1 : 0;
			session.AdvertiseGame();
			return true;
		case 23:
			if ( word > GameOptions::MAX_GAME_SPEED ) {
				return false;
			}
			g.SetGameSpeed( word );
			session.AdvertiseGame();
			return true;
		case 27:
		case 28:
			if ( word > 2 ) {
				return false;
			}
			( type == 27 ? g.startingResources : g.powerRate ) = word;
			session.AdvertiseGame();
			return true;
		case 29:
			g.optionByte4 = m[2] != 0 ? 1 : 0;
			session.AdvertiseGame();
			return true;
		case 30:
			g.optionByte1 = m[2];
			session.AdvertiseGame();
			return true;
		case 31:
			g.optionByte3 = m[2];
			session.AdvertiseGame();
			return true;
		case 32:
			g.teamsStartTogether = m[2] != 0 ? 1 : 0;
			session.AdvertiseGame();
			return true;
		case 33: {
			// Comes before the first write, so a message without a complete name leaves the slot
			// as it was.
			if ( !ReadText( m, length, 49, COMPUTER_NAME_CHARS, text ) ) {
				return false;
			}
			computerSlot_t &computer = s_ComputerSlots[slot];
			for ( int32_t i = 0; i < COMPUTER_PROFILE_VALUES; i++ ) {
				// Kept apart from the profile service, so the set-up checksum can still be worked
				// out on a machine where the service is not available.
				computer.values[i] = static_cast<int32_t>( GetLE32( m + 4 + 4 * i ) );
			}
			computer.set = true;
			s->takingPart = 1;
			s->occupied = 0;
			s->playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			s->playerName = text;
			if ( g_SessionServices.storeComputerProfile != nullptr ) {
				s->computerProfile = g_SessionServices.storeComputerProfile( s->computerProfile, computer.values, text );
			}
			s->slotByte = m[48];
			session.DisableSlot( slot );
			return true;
		}
		case 35:
			g.optionByte5 = word != 0 ? 1 : 0;
			session.AdvertiseGame();
			return true;
		case 36:
			s->slotDefaultByte = GetLE32( m + 4 ) != 0 ? 1 : 0;
			return true;
		case 37: {
			// Read as signed so that a colour of -1 is recognised and negative values in the other
			// fields fail the range test below.
			const int16_t team = S16( m + 4 ), colour = S16( m + 6 ), handicap = S16( m + 8 ), ready = S16( m + 10 ),
						  kind = S16( m + 12 ), side = S16( m + 14 ), movement = S16( m + 16 );
			if ( team < 0 || team > 10 || colour < -1 || colour > 9 || handicap < 0 || handicap > 4 || kind < 0 || kind > 3 ||
				 side < 1 || side > 2 || !ReadText( m, length, 20, SLOT_NAME_CHARS, text ) ) {
				return false;
			}
			s->takingPart = kind == GameSetup::PLAYER_TYPE_COMPUTER || kind == GameSetup::PLAYER_TYPE_HUMAN ? 1 : 0;
			if ( s->takingPart ) {
				s->occupied = 0;
			}
			s->handicap = handicap;
			s->ready = ready != 0 ? 1 : 0;
			s->slotDefaultByte = movement != 0 ? 1 : 0;
			s->playerType = kind;
			s->side = side;
			s->playerName = text;
			// Team and colour pass through the host's decision, unlike the fields above. On a
			// client, a record from the slot's owner therefore updates the name and side but not
			// these two.
			SetTeamFrom( sender, slot, team );
			SetColourFrom( sender, slot, colour );
			return true;
		}
		case 38: {
			const uint8_t flag = m[2];
			if ( !isHost ) {
				// A client compares the host's checksum at offset 5 with its own set-up and
				// replies 1 for a match, or 0, which makes the host send everything again.
				SendReadyCheck( GetLE32( m + 5 ) == ComputeSetupChecksum() ? 1 : 0 );
				return true;
			}
			// Senders can have slots beyond the player slots, but the ready bits cover player
			// slots only.
			if ( sender >= GameSetup::NUM_PLAYER_SLOTS ) {
				return false;
			}
			if ( flag != 0 ) {
				readyBits |= 1u << sender;
				// With humans in 0 and 2 the bits start at 0xFA. Slot 0's answer makes 0xFB, slot
				// 2's makes 0xFF, and the game starts.
				if ( ( readyBits & 0xFFu ) == 0xFFu ) {
					SendStartGame();
				}
				return true;
			}
			SendFullSettings( sender );
			for ( int32_t i = 0; i < GameSetup::NUM_PLAYER_SLOTS; i++ ) {
				const GameSetupSlot &other = g.slots[i];
				if ( other.takingPart && other.playerType == GameSetup::PLAYER_TYPE_COMPUTER ) {
					// The computer's message goes before its slot record: it sets up the profile
					// and name, and the record then adds team, colour, handicap and side.
					SendComputerPlayer( static_cast<uint16_t>( i ), other.playerName, other.computerProfile, other.slotByte, sender );
					SendSlotRecord( i, static_cast<uint16_t>( sender ) );
				} else if ( other.playerType == GameSetup::PLAYER_TYPE_HUMAN ) {
					SendSlotRecord( i, static_cast<uint16_t>( sender ) );
				}
			}
			// Comes after the corrections, so the client computes its checksum on the new set-up.
			// It also clears the ready bits again, so all human slots have to answer anew,
			// including those that already matched.
			SendReadyCheck( 1 );
			return true;
		}
		case 39:
			// Clients ignore the request, and the host does not answer for a slot that is not
			// taking part.
			if ( isHost && s->takingPart ) {
				SendSlotRecord( slot, static_cast<uint16_t>( sender ) );
			}
			return true;
		case 40: {
			const uint16_t speed = GetLE16( m + 6 ), mode = GetLE16( m + 8 ), rate = GetLE16( m + 12 ),
						   resources = GetLE16( m + 14 );
			const uint16_t count = GetLE16( m + 10 );
			// no level chosen yet is an empty name
			if ( speed > GameOptions::MAX_GAME_SPEED || mode > 4 || rate > 2 || resources > 2 ||
				 count > GameSetup::NUM_PLAYER_SLOTS || !ReadText( m, length, 28, LEVEL_CHARS, text ) ||
				 ( !text.IsEmpty() && !IsBareLevelName( text ) ) ) {
				return false;
			}
			g.optionByte1 = m[2];
			g.teamsStartTogether = m[3];
			g.optionByte3 = m[4];
			g.optionByte4 = m[5];
			g.SetGameSpeed( speed );
			g.matchType = mode;
			g.powerRate = rate;
			g.startingResources = resources;
			g.timeLimit = GetLE16( m + 16 );
			g.timeLimitOn = g.timeLimit != 0xFFFF ? 1 : 0;
			g.optionByte5 = GetLE16( m + 18 ) != 0 ? 1 : 0;
			// Runs before the slot count is compared, because that comparison is meant for the
			// count as it stands once the level is set.
			session.SetLevel( text, 0, 0 );
			// the host's slot count holds where this machine could not read the level's
			if ( !isHost && g.playerCount != count ) {
				session.SetMaxPlayers( count, false );
			}
			return true;
		}
		default:
			// Unknown types count as handled and change nothing, so false is left for messages
			// that were refused.
			return true;
	}
}
