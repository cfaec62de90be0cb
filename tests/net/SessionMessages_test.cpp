// The staging-room messages at a hosting session: minimum lengths, range and sender checks, level names,
// the game-started rule, colours and teams, computer profiles and the set-up checksum.
#include "tests/net/SessionFixture.h"

namespace {

using staging::Bytes;

// What a refused message must leave as it was.
std::vector<int64_t> Snapshot() {
	// Flattens the global set-up into one vector, so a test compares a single value before and
	// after a message. Names go in as lengths only: a swap for another name of the same length
	// shows here only if it changes the CRC.
	const GameSetup		&g = g_GameSetup;
	std::vector<int64_t> v = { g.gameSpeed, g.playerCount, g.matchType, g.timeLimit, g.timeLimitOn,
							   g.powerRate, g.startingResources, g.optionByte1, g.teamsStartTogether, g.optionByte3,
							   g.optionByte4, g.optionByte5, g.startTurnCount, g.randomSeed, g.useLevelUnits,
							   static_cast<int64_t>( g.ComputeCrc() ) };
	for ( const GameSetupSlot &s : g.slots ) {
		// The casts give the braced list one element type, without which the range loop does not
		// compile.
		for ( const int64_t x : { (int64_t)s.occupied, (int64_t)s.takingPart, (int64_t)s.ready, (int64_t)s.handicap,
								  (int64_t)s.slotOption, (int64_t)s.side, (int64_t)s.slotFlag, (int64_t)s.team,
								  (int64_t)s.colour, (int64_t)s.playerType, (int64_t)s.computerProfile,
								  (int64_t)s.slotByte, (int64_t)s.slotDefaultByte, (int64_t)s.playerName.GetLength() } ) {
			v.push_back( x );
		}
	}
	v.push_back( static_cast<int64_t>( g_GameSetup.levelName.GetLength() ) );
	return v;
}

// Full settings without the unused tail: a level name of one character ends the message.
Bytes ShortSettings() {
	staging::FullSettings settings;
	settings.level = u"A";
	Bytes m = staging::Settings( settings );
	// Cut here, the message ends with the last byte the receiver insists on. With the tail left
	// on, a copy one byte shorter would still be long enough and the minimum-length test would
	// prove nothing.
	m.resize( 32 );
	return m;
}

// Hands the bytes straight to the handler with the sender of the test's choice, 0 being the host,
// so no transport is involved. True means the message was not refused, which is not the same as
// applied: unknown types also return true.
bool Handle( int32_t sender, const Bytes &m ) {
	return g_GameCommandQueue.HandleSessionMessage( sender, m.data(), static_cast<uint32_t>( m.size() ) );
}

class HostedMessagesTest : public SessionTest {
protected:
	// The slot and the level are written after HostGame, so nothing that hosting puts into the
	// set-up can replace them.
	void SetUp() override {
		SessionTest::SetUp();
		HostGame();
		// slot 3 is a joined client's (as far as these handlers can tell)
		g_GameSetup.slots[3].takingPart = 1;
		g_GameSetup.slots[3].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		// Ten characters against the nine of "Other.stv", the name the tests send: Snapshot
		// records only the length, so the two must differ in it.
		g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	}
};

// Every fixed-size message is refused one byte short of its minimum and taken at it.
TEST_F( HostedMessagesTest, MinimumLengthsCoverTheFixedFields ) {
	staging::SlotRecord record;
	record.slot = 3;
	// The messages run in this order on one set-up, and each accepted one stays applied for those
	// after it.
	const std::vector<Bytes> full = {
		staging::Words( 0, { 7 } ),
		staging::Ready( 3, 1 ),
		staging::Words( 13, { 3, 2 } ),
		staging::Side( 3, 2, 1 ),
		staging::Words( 15, { 3, 4 } ),
		staging::Words( 16, { 3, 6 } ),
		staging::Words( 19, { 2 } ),
		staging::Words( 22, { 30 } ),
		staging::Words( 23, { 2 } ),
		staging::Words( 27, { 2 } ),
		staging::Words( 28, { 0 } ),
		staging::Byte( 29, 1 ),
		staging::Byte( 32, 0 ),
		staging::MovementPreference( 3, 1 ),
		staging::Slot( record ),
		staging::Level( u"Other.stv" ),
		ShortSettings(),
		staging::ComputerPlayer( 4, { 1, 2, 3 }, 1, u"" ),
	};
	for ( const Bytes &m : full ) {
		const uint16_t type = GetLE16( m.data() );
		SCOPED_TRACE( "type " + std::to_string( type ) );
		// Set-up types are sent as the host's, because from a client they would be refused for
		// their sender and the length check would go untested. The others come from player 3,
		// whose slot they name.
		const int32_t			   sender = type == 19 || type == 22 || type == 23 || ( type >= 27 && type <= 33 ) || type == 18 || type == 40 ? 0 : 3;
		// the shortest form the receiver must accept: a text of one character less is not the point here
		const Bytes				   shorter( m.begin(), m.end() - 1 );
		// Taken anew in each round, since the full message of the round before may have changed
		// the set-up.
		const std::vector<int64_t> before = Snapshot();
		EXPECT_FALSE( Handle( sender, shorter ) );
		EXPECT_EQ( Snapshot(), before );
		// The same bytes plus the last one are taken from the same sender, so the refusal above
		// can only be due to the length.
		EXPECT_TRUE( Handle( sender, m ) );
	}
}

TEST_F( HostedMessagesTest, FieldsOutOfRangeAreRefusedWithoutChange ) {
	// Each record keeps its defaults, which the minimum-length test shows to be acceptable, apart
	// from the slot and the one field under test. A refusal therefore points at that field.
	staging::SlotRecord badTeam, badSide, badKind, badColour, badSlot;
	badTeam.slot = badSide.slot = badKind.slot = badColour.slot = 3;
	badTeam.team = 11;
	badSide.side = 3;
	badKind.kind = 4;
	badColour.colour = 10;
	badSlot.slot = 10;
	staging::FullSettings fastSettings, richSettings, tooManySlots;
	fastSettings.speed = 9;
	richSettings.resources = 3;
	struct Case {
		const char *name;
		int32_t		sender;
		Bytes		message;
	};
	// Senders are picked so that the value is what gets refused: a client writes slot 3, the host
	// does the rest. 0xFFFE is -2 as a signed 16-bit number, one below the -1 that AssignColour
	// takes as a request for any free colour. The chat case holds "hi" with no zero character
	// after it.
	const Case cases[] = {
		{ "handicap 5", 3, staging::Words( 13, { 3, 5 } ) },
		{ "side 0", 3, staging::Side( 3, 0, 0 ) },
		{ "side 3", 3, staging::Side( 3, 3, 0 ) },
		{ "team 11", 3, staging::Words( 15, { 3, 11 } ) },
		{ "colour 10", 3, staging::Words( 16, { 3, 10 } ) },
		{ "colour -2", 3, staging::Words( 16, { 3, 0xFFFE } ) },
		{ "kind 4", 0, staging::Words( 17, { 3, 4 } ) },
		{ "slot 10", 0, staging::Words( 17, { 10, 0 } ) },
		{ "speed 9", 0, staging::Words( 23, { 9 } ) },
		{ "resources 3", 0, staging::Words( 27, { 3 } ) },
		{ "rate 3", 0, staging::Words( 28, { 3 } ) },
		{ "slot count 9", 0, staging::Words( 21, { 9 } ) },
		{ "record team 11", 3, staging::Slot( badTeam ) },
		{ "record side 3", 3, staging::Slot( badSide ) },
		{ "record kind 4", 3, staging::Slot( badKind ) },
		{ "record colour 10", 3, staging::Slot( badColour ) },
		{ "record slot 10", 0, staging::Slot( badSlot ) },
		{ "settings speed 9", 0, staging::Settings( fastSettings ) },
		{ "settings resources 3", 0, staging::Settings( richSettings ) },
		{ "computer slot 10", 0, staging::ComputerPlayer( 10, {}, 0, u"Cpu" ) },
		{ "chat without its end", 3, Bytes{ 7, 0, 'h', 0, 'i', 0 } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const std::vector<int64_t> before = Snapshot();
		EXPECT_FALSE( Handle( c.sender, c.message ) );
		EXPECT_EQ( Snapshot(), before );
	}
}

// Set-up messages come from the host; a client may speak only for its own slot.
TEST_F( HostedMessagesTest, SendersAreCheckedAlikeForEveryMessage ) {
	// The foreign record is sent twice with identical bytes, refused from player 3 and taken from
	// the host, so the sender alone decides.
	staging::SlotRecord own, foreign;
	own.slot = 3;
	own.team = 2;
	own.name = u"Mine";
	foreign.slot = 5;
	foreign.name = u"Stolen";
	struct Case {
		const char *name;
		int32_t		sender;
		Bytes		message;
		bool		taken;
	};
	// The start comes first on purpose: if it slipped through, the game would count as started and
	// the later records that should be taken would be refused too.
	const Case cases[] = {
		{ "a client's start", 3, staging::StartGame( 50, 1234 ), false },
		{ "a client's kick", 3, staging::Words( 10, { 0 } ), false },
		{ "a client's settings", 3, staging::Settings( staging::FullSettings() ), false },
		{ "a client's level", 3, staging::Level( u"Other.stv" ), false },
		{ "a client's slot count", 3, staging::Words( 21, { 4 } ), false },
		{ "a client's slot kind", 3, staging::Words( 17, { 3, 2 } ), false },
		{ "a client's computer player", 3, staging::ComputerPlayer( 3, {}, 1, u"Cpu" ), false },
		{ "a record of another slot", 3, staging::Slot( foreign ), false },
		{ "a team of another slot", 3, staging::Words( 15, { 5, 1 } ), false },
		{ "a ready flag of another slot", 3, staging::Ready( 5, 1 ), false },
		{ "the client's own record", 3, staging::Slot( own ), true },
		{ "the host's record of that slot", 0, staging::Slot( foreign ), true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const std::vector<int64_t> before = Snapshot();
		EXPECT_EQ( Handle( c.sender, c.message ), c.taken );
		// Only refused messages must leave the set-up alone; the two taken records rewrite slots 3
		// and 5.
		if ( !c.taken ) {
			EXPECT_EQ( Snapshot(), before );
		}
	}
	// The names are compared in full here because Snapshot sees only their lengths.
	EXPECT_EQ( g_GameSetup.slots[3].playerName, Q_String( u"Mine" ) );
	EXPECT_EQ( g_GameSetup.slots[5].playerName, Q_String( u"Stolen" ) );
	EXPECT_EQ( g_GameSetup.startTurnCount, 0 );
}

// A ready-check answer counts for the player it came from, whatever id it names.
TEST_F( HostedMessagesTest, ReadyCheckAnswerTakesTheTransportSender ) {
	// Opens check number 1, which the answer below has to name. That answer claims to be from
	// player 5 but arrives from player 3, so bit 3 (value 8) must be set and bit 5 (value 32) must
	// stay as it was.
	g_GameCommandQueue.SendReadyCheck( 1 );
	const uint32_t bits = g_GameCommandQueue.GetReadyBits();
	EXPECT_EQ( bits & ( 1u << 3 ), 0u );
	EXPECT_TRUE( Handle( 3, staging::ReadyCheck( 1, 5, 0 ) ) );
	EXPECT_NE( g_GameCommandQueue.GetReadyBits() & ( 1u << 3 ), 0u );
	// Compared with its earlier state and not with zero, so the test does not depend on how the
	// bits of empty slots start out.
	EXPECT_EQ( g_GameCommandQueue.GetReadyBits() & ( 1u << 5 ), bits & ( 1u << 5 ) );
}

// The same names go through the rule itself and through both messages that carry a level, so
// neither message can be laxer than the rule. The one difference is the empty name, refused as a
// level but allowed in full settings.
TEST_F( HostedMessagesTest, LevelNamesMustBeBareNames ) {
	struct Case {
		const char16_t *name;
		bool			bare;
	};
	const Case cases[] = {
		{ u"Other.stv", true },
		{ u"Quick.qv1", true },
		{ u"Plain", true },
		{ u"other.STV", true },
		{ u"..\\Other.stv", false },
		{ u"Levels\\Other.stv", false },
		{ u"C:Other.stv", false },
		{ u"/etc/passwd", false },
		{ u"a/b.stv", false },
		{ u"Other.stv.exe", false },
		{ u".stv", false },
		{ u"", false },
		{ u"What?.stv", false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( std::string( Q_String( c.name ).GetNarrow() ) );
		EXPECT_EQ( IsBareLevelName( Q_String( c.name ) ), c.bare );
		// Put back for every case, so that a refused name can be told from one left over from the
		// case before.
		g_GameSetup.levelName.AssignWide( u"Sample.stv" );
		staging::FullSettings settings;
		settings.level = c.name;
		EXPECT_EQ( Handle( 0, staging::Level( c.name ) ), c.bare );
		// full settings may name no level yet
		EXPECT_EQ( Handle( 0, staging::Settings( settings ) ), c.bare || *c.name == 0 );
		// "a/b.stv" is refused twice and leaves "Sample.stv"; "Other.stv" is taken twice; the
		// empty name is refused by the level message and then stored by the settings, so the level
		// ends up empty.
		EXPECT_EQ( g_GameSetup.levelName, Q_String( c.bare || *c.name == 0 ? c.name : u"Sample.stv" ) );
	}
}

// Once the start message has set the start turn, nothing rewrites the set-up of one machine.
TEST_F( HostedMessagesTest, SetUpMessagesAreInertOnceStarted ) {
	// A non-zero start turn is what marks the game as started. The later StartGame( 99, 1 ) must
	// change neither the 42 nor the 777.
	ASSERT_TRUE( Handle( 0, staging::StartGame( 42, 777 ) ) );
	EXPECT_EQ( g_GameSetup.startTurnCount, 42 );
	EXPECT_EQ( g_GameSetup.randomSeed, 777u );
	staging::SlotRecord record;
	record.slot = 3;
	record.team = 7;
	staging::FullSettings settings;
	settings.level = u"Other.stv";
	const std::vector<Bytes> late = {
		staging::Words( 13, { 3, 2 } ),
		staging::Words( 15, { 3, 4 } ),
		staging::Words( 16, { 3, 6 } ),
		staging::Words( 17, { 3, 2 } ),
		staging::Level( u"Other.stv" ),
		staging::MovementPreference( 3, 1 ),
		staging::Slot( record ),
		staging::ReadyCheck( 1, 3, 0 ),
		staging::Settings( settings ),
		staging::StartGame( 99, 1 ),
		staging::Words( 23, { 1 } ),
		staging::ComputerPlayer( 4, {}, 1, u"Cpu" ),
	};
	const std::vector<int64_t> before = Snapshot();
	for ( const Bytes &m : late ) {
		SCOPED_TRACE( "type " + std::to_string( GetLE16( m.data() ) ) );
		// Types 13 and 15 speak for slot 3 and so come from its own client; the rest come from the
		// host, who may write the set-up.
		EXPECT_FALSE( Handle( GetLE16( m.data() ) == 13 || GetLE16( m.data() ) == 15 ? 3 : 0, m ) );
	}
	// One comparison after the loop is enough, as none of the messages may change anything.
	EXPECT_EQ( Snapshot(), before );
}

TEST_F( HostedMessagesTest, ColoursAndTeamsAreAssignedFromTheFreeOnes ) {
	g_GameSetup.playerCount = 8;
	for ( int32_t s = 0; s < 4; s++ ) {
		g_GameSetup.slots[s].takingPart = 1;
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		// Slots 0 to 2 hold the colours 0 to 2 and slot 3 holds none, which is -1.
		g_GameSetup.slots[s].colour = s < 3 ? s : -1;
	}
	struct ColourCase {
		int32_t requested, slot, expected;
	};
	// Colour 2 belongs to slot 2, so slot 3 gets 3 instead; 5 is free and is granted; slot 1 may
	// keep its own 1; and -1 asks for any free colour, which again gives 3.
	for ( const ColourCase &c : { ColourCase{ 2, 3, 3 }, ColourCase{ 5, 3, 5 }, ColourCase{ 1, 1, 1 }, ColourCase{ -1, 3, 3 } } ) {
		EXPECT_EQ( g_NetworkSession.AssignColour( c.requested, c.slot ), c.expected ) << c.requested << " for " << c.slot;
	}
	g_GameSetup.slots[1].team = 3;
	g_GameSetup.slots[0].team = 1;
	g_GameSetup.slots[2].team = 2;
	g_GameSetup.slots[3].team = 2;
	// The arguments are the other way round from AssignColour: slot first, then the team asked
	// for. Slot 1 is in team 3, so asking for 0 returns 3.
	EXPECT_EQ( g_NetworkSession.AssignTeam( 1, 0 ), 3 ) << "a team asked to be none keeps its team";
	EXPECT_EQ( g_NetworkSession.AssignTeam( 1, 9 ), 9 ) << "teams above 8 are taken as asked";
	EXPECT_EQ( g_NetworkSession.AssignTeam( 1, 3 ), 3 );

	// the score game gives every occupied slot its own team
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		g_GameSetup.slots[s].takingPart = s == 0 || s == 2 || s == 5;
	}
	ASSERT_TRUE( Handle( 0, staging::Words( 19, { 3 } ) ) );
	// The team is the slot's index plus one, not a running count: slots 0, 2 and 5 get 1, 3 and 6.
	// Slot 2 was in team 2 before, so its old team does not survive.
	EXPECT_EQ( g_GameSetup.slots[0].team, 1 );
	EXPECT_EQ( g_GameSetup.slots[2].team, 3 );
	EXPECT_EQ( g_GameSetup.slots[5].team, 6 );
}

// A colour a client asks for that another slot holds comes back corrected; the slot gets a free one.
TEST_F( HostedMessagesTest, HostCorrectsATakenColour ) {
	g_GameSetup.playerCount = 8;
	g_GameSetup.slots[0].colour = 4;
	// The message counts as taken although the colour in it is not granted.
	ASSERT_TRUE( Handle( 3, staging::Words( 16, { 3, 4 } ) ) );
	EXPECT_NE( g_GameSetup.slots[3].colour, 4 );
	// Rules out -1: the slot must not be left without a colour.
	EXPECT_GE( g_GameSetup.slots[3].colour, 0 );
}

// The host answers every team or colour a client asks for, also one it keeps as asked: its answer is what the other
// machines store, so it must come after the request everywhere.
TEST_F( HostedMessagesTest, HostAnswersEveryTeamAndColourRequest ) {
	g_GameSetup.playerCount = 8;
	g_GameSetup.slots[0].colour = 4;
	// This needs a real remote player, because the answer is checked as it arrives at the client.
	RemoteEnd	 &client = JoinRemote( 1 );
	const int32_t id = client.peer.GetLocalPlayer();
	ASSERT_GT( id, 0 );
	// The player's id is also the index of its slot.
	const uint16_t slot = static_cast<uint16_t>( id );
	struct Case {
		const char *name;
		Bytes		request;
		uint16_t	answerType;
		int32_t		asked;
		bool		kept;
	};
	const Case cases[] = {
		{ "a free colour", staging::Words( 16, { slot, 6 } ), 16, 6, true },
		{ "a taken colour", staging::Words( 16, { slot, 4 } ), 16, 4, false },
		{ "a team", staging::Words( 15, { slot, 2 } ), 15, 2, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Emptied before each request, so that Last cannot find the answer to an earlier one; two
		// cases share type 16.
		client.messages.clear();
		ASSERT_TRUE( client.Send( c.request, client.peer.GetHostPlayer() ) );
		Run( 300 );
		const GameSetupSlot &stored = g_GameSetup.slots[id];
		const int32_t		 value = c.answerType == 16 ? stored.colour : stored.team;
		EXPECT_EQ( value == c.asked, c.kept );
		const Bytes *answer = client.Last( c.answerType );
		// Has to be an ASSERT, as the next lines read through the pointer.
		ASSERT_NE( answer, nullptr ) << "the host's answer";
		EXPECT_EQ( GetLE16( answer->data() + 2 ), slot );
		// The answer has the layout of the request: type at byte 0, slot at 2, value at 4. The
		// value is read as signed because a colour can be -1. It must equal what the host stored,
		// which for the taken colour is not the 4 asked for.
		EXPECT_EQ( static_cast<int16_t>( GetLE16( answer->data() + 4 ) ), value );
	}
	// the host's own choices are sent once, by whoever made them
	client.messages.clear();
	// Sender 0 stands for the host's own choice: it is stored, but no answer of type 16 may reach
	// the client, or the choice would be sent twice.
	ASSERT_TRUE( Handle( 0, staging::Words( 16, { slot, 7 } ) ) );
	Run( 300 );
	EXPECT_EQ( client.Last( 16 ), nullptr );
	EXPECT_EQ( g_GameSetup.slots[id].colour, 7 );
}

// An in-memory profile store for the session's service hooks. The methods are static and find the
// test's store through current, so current must point to a live store before the first message or
// checksum uses them.
struct ProfileStore {
	std::vector<std::vector<int32_t>> profiles = { std::vector<int32_t>( 11, 0 ) }; // index 0: the default
	static ProfileStore				 *current;
	static int32_t					  Store( int32_t previous, const int32_t values[11], const Q_String					   &) {
						   std::vector<int32_t> v( values, values + 11 );
						   // Index 0 is the shared default and is never overwritten. A slot with
						   // previous 0 gets a new entry, here index 1; its next message passes 1,
						   // overwrites that entry and gets 1 back. An index past the end also
						   // appends.
						   if ( previous > 0 && previous < static_cast<int32_t>( current->profiles.size() ) ) {
							   current->profiles[previous] = v;
							   return previous;
		   }
						   current->profiles.push_back( v );
						   return static_cast<int32_t>( current->profiles.size() - 1 );
	}
	static bool Get( int32_t index, int32_t values[11], Q_String &name ) {
		// An unknown index returns false and leaves the caller's values and name untouched.
		if ( index < 0 || index >= static_cast<int32_t>( current->profiles.size() ) ) {
			return false;
		}
		std::copy( current->profiles[index].begin(), current->profiles[index].end(), values );
		name.AssignWide( u"Cpu" );
		return true;
	}
};
ProfileStore *ProfileStore::current = nullptr;

// Each computer-player message replaces its slot's profile, and the checksum covers the profile's values.
TEST_F( HostedMessagesTest, ComputerPlayerReplacesTheSlotsProfile ) {
	ProfileStore store;
	ProfileStore::current = &store;
	g_SessionServices.storeComputerProfile = ProfileStore::Store;
	g_SessionServices.getComputerProfile = ProfileStore::Get;
	ASSERT_TRUE( Handle( 0, staging::ComputerPlayer( 4, { 1, 2, 3 }, 2, u"Cpu" ) ) );
	const uint32_t first = GameCommandQueue::ComputeSetupChecksum();
	const uint32_t crc = g_GameSetup.ComputeCrc();
	ASSERT_TRUE( Handle( 0, staging::ComputerPlayer( 4, { 1, 2, 4 }, 2, u"Cpu" ) ) );
	// The default and one entry for slot 4: the second message overwrote the first one's profile
	// and did not add a third.
	EXPECT_EQ( store.profiles.size(), 2u );
	EXPECT_EQ( g_GameSetup.slots[4].computerProfile, 1 );
	EXPECT_EQ( g_GameSetup.slots[4].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_EQ( g_GameSetup.slots[4].slotByte, 2 );
	EXPECT_EQ( store.profiles[1][2], 4 );
	// The slot still refers to profile 1, so the set-up itself is the same; only the third value
	// in the store went from 3 to 4. That is why the ready check needs a checksum of its own.
	EXPECT_EQ( g_GameSetup.ComputeCrc(), crc ) << "the stored set-up's CRC is unchanged";
	EXPECT_NE( GameCommandQueue::ComputeSetupChecksum(), first ) << "the ready check sees the new values";
	// a local difficulty change of the profile shows the same way
	store.profiles[1][0] = 9;
	// No message was sent for this edit, so the checksum must read the profile when it is
	// computed, not when the message arrives.
	EXPECT_NE( GameCommandQueue::ComputeSetupChecksum(), first );
	ProfileStore::current = nullptr;
}

TEST_F( HostedMessagesTest, PingIsAnsweredAndUnknownTypesIgnored ) {
	// Three bytes are one short of the type and its 16-bit value.
	EXPECT_FALSE( Handle( 3, Bytes{ 0, 0, 7 } ) );
	EXPECT_TRUE( Handle( 3, staging::Words( 0, { 7 } ) ) );
	const std::vector<int64_t> before = Snapshot();
	// These types return true even from a client: they are dropped quietly, not refused.
	for ( const uint16_t type : { 24, 25, 26, 34, 41, 500 } ) {
		EXPECT_TRUE( Handle( 3, staging::Words( type, { 1, 2, 3 } ) ) );
	}
	EXPECT_EQ( Snapshot(), before );
}

// A chat line from a defeated player reaches only players defeated too; every line from one still playing is shown.
TEST_F( HostedMessagesTest, ADefeatedPlayersChatReachesOnlyTheDefeated ) {
	struct Players : SessionPlayers {
		bool	defeated[GameSetup::NUM_SLOTS] = {};
		bool	IsPlayerActive( int32_t slot ) override { return slot >= 0 && slot < GameSetup::NUM_SLOTS; }
		bool	IsComputerPlayer( int32_t ) override { return false; }
		void	RemovePlayer( int32_t ) override {}
		int32_t GetLocalPlayerSlot() override { return 0; }
		// The range check in IsPlayerActive runs first and keeps an invalid slot from indexing the
		// array.
		bool	IsDefeated( int32_t slot ) override { return IsPlayerActive( slot ) && defeated[slot]; }
	} players;
	// Static because the lambda below captures nothing and can reach only a variable that outlives
	// the call; it is cleared since it would keep its lines if the test ran again.
	static std::vector<std::u16string> lines;
	lines.clear();
	g_SessionServices.addChatLine = []( const Q_String &line ) { lines.push_back( line.GetBuffer() ); };
	g_NetworkSession.SetPlayers( &players );
	const int32_t local = g_NetworkSession.GetLocalPeerId();
	// The local id indexes the defeated array below and must agree with the slot 0 that Players
	// reports.
	ASSERT_EQ( local, 0 );
	const bool shows = g_GameOptions.showChatFrom[3];
	// With chat from slot 3 switched off, a missing line would say nothing about the defeat rule.
	// The option is global, so its old value is put back at the end.
	g_GameOptions.showChatFrom[3] = true;
	struct Case {
		bool senderDefeated, localDefeated, shown;
	};
	// All four combinations; the line is hidden only when the sender is defeated and the local
	// player is still playing.
	for ( const Case c : { Case{ false, false, true }, Case{ false, true, true }, Case{ true, false, false }, Case{ true, true, true } } ) {
		SCOPED_TRACE( std::string( "sender " ) + ( c.senderDefeated ? "defeated" : "playing" ) + ", local " +
					  ( c.localDefeated ? "defeated" : "playing" ) );
		players.defeated[3] = c.senderDefeated;
		players.defeated[local] = c.localDefeated;
		lines.clear();
		// A hidden line is still a message properly taken, so the result is true in every case.
		EXPECT_TRUE( Handle( 3, staging::Text( 2, u"hello" ) ) );
		// An ASSERT, because lines[0] is read next. The text is then searched for, not compared
		// whole, so the shown line may hold more than the message.
		ASSERT_EQ( lines.size(), c.shown ? 1u : 0u );
		if ( c.shown ) {
			EXPECT_NE( lines[0].find( u"hello" ), std::u16string::npos );
		}
	}
	g_GameOptions.showChatFrom[3] = shows;
}

} // namespace
