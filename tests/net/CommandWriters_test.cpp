/*
 * Pins down the bytes the queue's writers produce, and then how those bytes leave as turn
 * messages. The format tests write a command into an empty queue and compare the buffer with bytes
 * built from a table of fields, so a wrong offset, size, byte order or stray byte shows up. The
 * modifier test checks how held keys and options become the word that many commands carry. The
 * flush tests run a session and switch sending off and on, to show that commands are neither lost
 * nor reordered when the buffer is full, a message is pending or the turn limit is reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_BitArray.h"
#include "base/Q_Quaternion.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

namespace {

// One field a writer must put at an offset from the command word.
struct Field {
	uint32_t offset;
	uint32_t bytes; // 1, 2 or 4
	uint32_t value; // floats by their bits
};

// Copies the bits instead of converting the number, so 1.0 gives 0x3F800000. A memcpy is used
// because reading a float through an integer pointer is undefined behaviour.
uint32_t Bits( float f ) {
	uint32_t v;
	std::memcpy( &v, &f, 4 );
	return v;
}

// The word is the full command word with its flag bit, and the size counts that word and the
// payload. Leaving a field out is how a row demands a zero there, as for the modifier word of a
// command given with Alt held.
struct WriterCase {
	const char			 *name;
	std::function<bool()> write;
	uint16_t			  word;
	uint32_t			  size;
	std::vector<Field>	  fields; // every other byte after the word is zero
};

constexpr uint32_t PLAIN = 0;				 // no keys: word 0x30 with the default options
constexpr uint32_t SHIFT = INPUT_SHIFT_KEYS; // queue: 0x3C
constexpr uint32_t CTRL = INPUT_CTRL_KEYS;	 // first flag: 0x33
constexpr uint32_t ALT = INPUT_ALT_KEYS;	 // 0x00
// The bytes of the two handles all differ, so swapped handles, a shifted offset or the wrong byte
// order cannot match by chance.
constexpr uint32_t H1 = 0x11223344u, H2 = 0x55667788u;

class CommandWriterTest : public ::testing::Test {
protected:
	// No session is started here: the tests stay well below the 256 bytes of the buffer, so no
	// writer has to flush. With the hooks at their defaults both modifier options count as on,
	// which the words in the tables rely on.
	void SetUp() override {
		g_CommandServices = CommandServices{};
		g_GameCommandQueue.Reset();
	}
	void TearDown() override {
		g_CommandServices = CommandServices{};
		g_GameCommandQueue.Reset();
	}
};

TEST_F( CommandWriterTest, EveryWriterPutsItsFieldsAtTheTableOffsets ) {
	GameCommandQueue			 &q = g_GameCommandQueue;
	// Four different values show the order in which the components are stored: 0.5 at offset 14,
	// 0.25 at 18, -1.0 at 22 and 2.0 at 26.
	const Q_Quaternion			  rotation( 0.5f, 0.25f, -1.0f, 2.0f );
	// Writers given PLAIN, SHIFT, CTRL or ALT turn held keys into a modifier word, while others,
	// such as the rows marked raw, store the word as it comes, 0x21 for instance. Shift on a
	// placement also sets bit 0x8000 of the command word, so 9 becomes 0x8009. For an act on a
	// location, mode 3 sets the byte at 17 and mode 2 the byte at 16. A purchase without gear
	// stores 0x7FFF where the gear number would be.
	const std::vector<WriterCase> cases = {
		{ "select unit", [&] { return q.WriteSelectUnit( H1 ); }, 0, 6, { { 2, 4, H1 } } },
		{ "deselect unit", [&] { return q.WriteDeselectUnit( H1 ); }, 2, 6, { { 2, 4, H1 } } },
		{ "clear units", [&] { return q.WriteClearUnitSelection(); }, 3, 2, {} },
		{ "select building", [&] { return q.WriteSelectBuilding( H1 ); }, 4, 6, { { 2, 4, H1 } } },
		{ "clear building", [&] { return q.WriteClearBuildingSelection(); }, 5, 2, {} },
		{ "select object", [&] { return q.WriteSelectObject( H1 ); }, 6, 6, { { 2, 4, H1 } } },
		{ "clear object", [&] { return q.WriteClearObjectSelection(); }, 7, 2, {} },
		{ "dismantle", [&] { return q.WriteDismantleBuilding( H1, true ); }, 8, 7, { { 2, 4, H1 }, { 6, 1, 1 } } },
		{ "place, shift held",
		  [&] { return q.WritePlaceBuilding( SHIFT, 7, 1.5f, 2.5f, rotation ); },
		  0x8009,
		  30,
		  { { 2, 2, 0x3C },
			{ 4, 2, 7 },
			{ 6, 4, Bits( 1.5f ) },
			{ 10, 4, Bits( 2.5f ) },
			{ 14, 4, Bits( 0.5f ) },
			{ 18, 4, Bits( 0.25f ) },
			{ 22, 4, Bits( -1.0f ) },
			{ 26, 4, Bits( 2.0f ) } } },
		{ "place, plain", [&] { return q.WritePlaceBuilding( PLAIN, 3, 0.0f, 0.0f, Q_Quaternion( 0, 0, 0, 0 ) ); }, 9, 30, { { 2, 2, 0x30 }, { 4, 2, 3 } } },
		{ "enter", [&] { return q.WriteEnterBuilding( CTRL, H1 ); }, 10, 8, { { 2, 2, 0x33 }, { 4, 4, H1 } } },
		{ "unload", [&] { return q.WriteUnloadBuilding( true, H1, H2 ); }, 11, 12, { { 2, 2, 1 }, { 4, 4, H1 }, { 8, 4, H2 } } },
		{ "queue production", [&] { return q.WriteQueueProduction( 12, 2, H1 ); }, 12, 10, { { 2, 2, 12 }, { 4, 2, 2 }, { 6, 4, H1 } } },
		{ "cancel production", [&] { return q.WriteCancelProduction( 4, H1 ); }, 13, 8, { { 2, 2, 4 }, { 4, 4, H1 } } },
		{ "guard target", [&] { return q.WriteGuardTarget( ALT, H1, 3 ); }, 15, 12, { { 4, 4, H1 }, { 8, 4, 3 } } },
		{ "guard location",
		  [&] { return q.WriteGuardLocation( PLAIN, 1.0f, 2.0f, 3.0f ); },
		  16,
		  16,
		  { { 2, 2, 0x30 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) } } },
		{ "order type 1, raw", [&] { return q.WriteIssueOrderType1( 0x0C ); }, 17, 4, { { 2, 2, 0x0C } } },
		{ "order type 10",
		  [&] { return q.WriteIssueOrderType10AtLocation( SHIFT, 1.0f, 2.0f, 3.0f ); },
		  18,
		  16,
		  { { 2, 2, 0x3C }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) } } },
		{ "order type 21", [&] { return q.WriteIssueOrderType21AtLocation( PLAIN, 1.0f, 2.0f ); }, 19, 12, { { 2, 2, 0x30 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) } } },
		{ "move, raw",
		  [&] { return q.WriteMoveToLocation( 0x21, 1.0f, 2.0f, 3.0f, 4.0f ); },
		  20,
		  32,
		  { { 2, 2, 0x21 }, { 16, 4, Bits( 1.0f ) }, { 20, 4, Bits( 2.0f ) }, { 24, 4, Bits( 3.0f ) }, { 28, 4, Bits( 4.0f ) } } },
		{ "assign group", [&] { return q.WriteAssignControlGroup( 9 ); }, 25, 4, { { 2, 2, 9 } } },
		{ "add to group", [&] { return q.WriteAddToControlGroup( 4 ); }, 26, 4, { { 2, 2, 4 } } },
		{ "select group", [&] { return q.WriteSelectControlGroup( 1 ); }, 28, 4, { { 2, 2, 1 } } },
		{ "purchase gear", [&] { return q.WritePurchaseBattleGear( 6, true, 21, 3 ); }, 31, 10, { { 2, 2, 6 }, { 4, 2, 21 }, { 6, 4, 3 } } },
		{ "purchase, no gear", [&] { return q.WritePurchaseBattleGear( 6, false, 21, 3 ); }, 31, 10, { { 2, 2, 6 }, { 4, 2, 0x7FFF }, { 6, 4, 3 } } },
		{ "rally point",
		  [&] { return q.WriteSetRallyPoint( SHIFT, 1.0f, 2.0f, 3.0f, H1 ); },
		  33,
		  20,
		  { { 2, 2, 0x3C }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) }, { 16, 4, H1 } } },
		{ "rally target", [&] { return q.WriteSetRallyTarget( PLAIN, H1, H2 ); }, 34, 12, { { 2, 2, 0x30 }, { 4, 4, H1 }, { 8, 4, H2 } } },
		{ "act on location, mode 3",
		  [&] { return q.WriteActOnLocation( PLAIN, 1.0f, 2.0f, 3.0f, 3 ); },
		  35,
		  18,
		  { { 2, 2, 0x30 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) }, { 17, 1, 1 } } },
		{ "act on location, mode 2", [&] { return q.WriteActOnLocation( ALT, 1.0f, 2.0f, 0.0f, 2 ); }, 35, 18, { { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 16, 1, 1 } } },
		{ "act on unit", [&] { return q.WriteActOnUnit( PLAIN, 1.0f, 2.0f, H1 ); }, 36, 20, { { 2, 2, 0x30 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 16, 4, H1 } } },
		{ "act on building",
		  [&] { return q.WriteActOnBuilding( PLAIN, 1.0f, 2.0f, 3.0f, H1, 11 ); },
		  37,
		  24,
		  { { 2, 2, 0x30 }, { 6, 4, Bits( 1.0f ) }, { 10, 4, Bits( 2.0f ) }, { 14, 4, Bits( 3.0f ) }, { 18, 4, H1 }, { 22, 2, 11 } } },
		{ "act on object",
		  [&] { return q.WriteActOnObject( PLAIN, 1.0f, 2.0f, 3.0f, H1 ); },
		  38,
		  20,
		  { { 2, 2, 0x30 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) }, { 16, 4, H1 } } },
		{ "global spell",
		  [&] { return q.WriteCastGlobalSpell( 2, 5, H1, 1.0f, 2.0f, 3.0f, 4.0f ); },
		  41,
		  32,
		  { { 2, 2, 2 }, { 4, 2, 5 }, { 6, 4, H1 }, { 16, 4, Bits( 1.0f ) }, { 20, 4, Bits( 2.0f ) }, { 24, 4, Bits( 3.0f ) }, { 28, 4, Bits( 4.0f ) } } },
		{ "alert", [&] { return q.WriteTeamAlert( 5 ); }, 46, 4, { { 2, 2, 5 } } },
		{ "ping A", [&] { return q.WriteMinimapPingA( 1.0f, 2.0f ); }, 47, 10, { { 2, 4, Bits( 1.0f ) }, { 6, 4, Bits( 2.0f ) } } },
		{ "ping B", [&] { return q.WriteMinimapPingB( 1.0f, 2.0f ); }, 48, 10, { { 2, 4, Bits( 1.0f ) }, { 6, 4, Bits( 2.0f ) } } },
		{ "object gear",
		  [&] { return q.WriteObjectBattleGearAtLocation( 0x30, 4, 1.0f, 2.0f, 3.0f ); },
		  55,
		  18,
		  { { 2, 2, 0x30 }, { 4, 2, 4 }, { 6, 4, Bits( 1.0f ) }, { 10, 4, Bits( 2.0f ) }, { 14, 4, Bits( 3.0f ) } } },
		{ "trigger object", [&] { return q.WriteTriggerObject( H1, true ); }, 60, 6, { { 2, 4, H1 } } },
		{ "catapult",
		  [&] { return q.WriteFireCatapult( 3, 1.0f, 2.0f, 3.0f ); },
		  61,
		  16,
		  { { 2, 2, 3 }, { 4, 4, Bits( 1.0f ) }, { 8, 4, Bits( 2.0f ) }, { 12, 4, Bits( 3.0f ) } } },
		{ "aim at unit", [&] { return q.WriteAimAtUnit( H1 ); }, 62, 6, { { 2, 4, H1 } } },
		{ "aim at building", [&] { return q.WriteAimAtBuilding( H1 ); }, 63, 6, { { 2, 4, H1 } } },
		{ "reset animation", [&] { return q.WriteResetUnitAnimation(); }, 64, 2, {} },
		{ "force attack", [&] { return q.WriteForceAttackUnit( 0x3C, H1 ); }, 65, 8, { { 2, 2, 0x3C }, { 4, 4, H1 } } },
		{ "kill", [&] { return q.WriteKillUnit( H1 ); }, 66, 6, { { 2, 4, H1 } } },
		{ "pause", [&] { return q.WritePauseRequest( 4 ); }, 68, 5, { { 2, 2, 4 }, { 4, 1, 1 } } },
		{ "second flag", [&] { return q.WriteSetOrderSecondFlag( 0x0C, NO_HANDLE ); }, 69, 8, { { 2, 2, 0x0C }, { 4, 4, NO_HANDLE } } },
		{ "formation", [&] { return q.WriteSetFormationOption( 2, true ); }, 70, 6, { { 2, 2, 2 }, { 4, 2, 1 } } },
	};
	for ( const WriterCase &c : cases ) {
		SCOPED_TRACE( c.name );
		// Writers append, so the queue is emptied to put this command at offset 0.
		g_GameCommandQueue.Reset();
		ASSERT_TRUE( c.write() );
		ASSERT_EQ( g_GameCommandQueue.GetUsed(), c.size );
		// The mask takes the flag off the word, 0x8009 to 9, because the table goes by the bare
		// id. Writer and table must agree, or a decoder stepping by the table's sizes would lose
		// its place in the stream.
		ASSERT_EQ( GetGameCommandSize( c.word & GAME_COMMAND_ID_MASK ), c.size ) << "the size table agrees";
		const uint8_t *b = g_GameCommandQueue.GetBuffer();
		EXPECT_EQ( GetLE16( b ), c.word );
		std::vector<uint8_t> expected( c.size, 0 );
		PutLE16( expected.data(), c.word );
		for ( const Field &f : c.fields ) {
			for ( uint32_t i = 0; i < f.bytes; i++ ) {
				// Lowest byte first: H1 at offset 2 becomes 44 33 22 11 in offsets 2 to 5.
				expected[f.offset + i] = static_cast<uint8_t>( f.value >> ( 8 * i ) );
			}
		}
		EXPECT_EQ( std::vector<uint8_t>( b, b + c.size ), expected );
	}
}

TEST_F( CommandWriterTest, UnitSetWritersPutTheirHeaderThenTheSet ) {
	GameCommandQueue &q = g_GameCommandQueue;
	Q_BitArray		  units;
	// 33 units are one more than a word holds, so the set needs two words. Bits 0 and 32 are the
	// lowest bit of each, which makes both words 1.
	units.Create( 33 );
	units.SetBit( 0, true );
	units.SetBit( 32, true );
	struct SetCase {
		const char			 *name;
		std::function<bool()> write;
		// The bare id is also the whole command word here: the row with SHIFT sets no flag in it,
		// unlike a placement.
		uint32_t			  id;
		std::vector<Field>	  fields;
	};
	const std::vector<SetCase> cases = {
		{ "select set", [&] { return q.WriteSelectUnitSet( 2, 41, units ); }, 1, { { 2, 2, 2 }, { 4, 4, 41 } } },
		{ "use gear", [&] { return q.WriteUseBattleGear( SHIFT, 2, 41, H1, 7, units ); }, 49, { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 2, 0x3C }, { 10, 4, H1 }, { 14, 2, 7 } } },
		{ "gear on unit",
		  [&] { return q.WriteUseBattleGearOnUnit( PLAIN, 2, 41, H1, 7, H2, units ); },
		  50,
		  { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 2, 0x30 }, { 10, 4, H1 }, { 14, 2, 7 }, { 16, 4, H2 } } },
		{ "gear on building",
		  [&] { return q.WriteUseBattleGearOnBuilding( PLAIN, 2, 41, H1, 7, H2, units ); },
		  51,
		  { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 4, H1 }, { 12, 2, 0x30 }, { 14, 2, 7 }, { 16, 4, H2 } } },
		{ "gear on object",
		  [&] { return q.WriteUseBattleGearOnObject( CTRL, 2, 41, 7, H2, units ); },
		  52,
		  { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 2, 0x33 }, { 10, 2, 7 }, { 12, 4, H2 } } },
		{ "gear at location",
		  [&] { return q.WriteUseBattleGearAtLocation( PLAIN, 2, 41, H1, 7, 1.0f, 2.0f, 3.0f, units ); },
		  53,
		  { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 4, H1 }, { 12, 2, 0x30 }, { 14, 2, 7 }, { 16, 4, Bits( 1.0f ) }, { 20, 4, Bits( 2.0f ) }, { 24, 4, Bits( 3.0f ) } } },
		{ "switch off", [&] { return q.WriteSwitchOffBattleGear( 0x0C, 2, 41, 9, units ); }, 59, { { 2, 2, 2 }, { 4, 4, 41 }, { 8, 2, 0x0C }, { 10, 4, 9 } } },
	};
	for ( const SetCase &c : cases ) {
		SCOPED_TRACE( c.name );
		g_GameCommandQueue.Reset();
		ASSERT_TRUE( c.write() );
		// For a command with a unit set the table gives only the part before the set, so the total
		// is that header plus 8 + 2 * 4 = 16 bytes.
		const uint32_t header = GetGameCommandSize( c.id );
		ASSERT_EQ( g_GameCommandQueue.GetUsed(), header + 16u ) << "8 bytes of set header and two words";
		std::vector<uint8_t> expected( header + 16u, 0 );
		PutLE16( expected.data(), static_cast<uint16_t>( c.id ) );
		for ( const Field &f : c.fields ) {
			for ( uint32_t i = 0; i < f.bytes; i++ ) {
				expected[f.offset + i] = static_cast<uint8_t>( f.value >> ( 8 * i ) );
			}
		}
		// The set itself: word count 2, bit count 33, then the two words.
		PutLE32( expected.data() + header, 2 );
		PutLE32( expected.data() + header + 4, 33 );
		PutLE32( expected.data() + header + 8, 1 );
		PutLE32( expected.data() + header + 12, 1 );
		const uint8_t *b = g_GameCommandQueue.GetBuffer();
		EXPECT_EQ( std::vector<uint8_t>( b, b + expected.size() ), expected );
	}
}

TEST_F( CommandWriterTest, WritersRefuseWhatTheirRulesExclude ) {
	GameCommandQueue &q = g_GameCommandQueue;
	EXPECT_FALSE( q.WriteActOnLocation( PLAIN, 0.0f, 5.0f, 1.0f, 0 ) ) << "x exactly 0.0";
	EXPECT_FALSE( q.WriteActOnLocation( PLAIN, 5.0f, 0.0f, 1.0f, 0 ) ) << "y exactly 0.0";
	EXPECT_FALSE( q.WriteActOnLocation( PLAIN, 5.0f, -0.0f, 1.0f, 0 ) ) << "-0.0 equals 0.0";
	EXPECT_FALSE( q.WriteTriggerObject( H1, false ) ) << "a dead or released object";
	EXPECT_FALSE( q.WriteScriptInput( 1, 2, 0, 0, 0 ) ) << "no script hook: no kind is wanted";
	// A refused writer must not leave even its command word behind, since the decoder would read
	// that as a command.
	EXPECT_EQ( q.GetUsed(), 0u );

	g_CommandServices.wantsScriptInput = []( uint8_t kind ) { return kind == 4; };
	EXPECT_FALSE( q.WriteScriptInput( 3, 2, 0, 0, 0 ) );
	// Word 2, kind 1, value 4 and three floats of 4 make 19 bytes. The value starts at the odd
	// offset 3, so it is read with the byte helpers. The refused call before it wrote nothing,
	// which is why the command starts at offset 0.
	ASSERT_TRUE( q.WriteScriptInput( 4, -2, 1.0f, 2.0f, 3.0f ) );
	const uint8_t *b = q.GetBuffer();
	ASSERT_EQ( q.GetUsed(), 19u );
	EXPECT_EQ( GetLE16( b ), CMD_SCRIPT_INPUT );
	EXPECT_EQ( b[2], 4 );
	EXPECT_EQ( static_cast<int32_t>( GetLE32( b + 3 ) ), -2 );
	EXPECT_EQ( GetLEFloat( b + 7 ), 1.0f );
	EXPECT_EQ( GetLEFloat( b + 11 ), 2.0f );
	EXPECT_EQ( GetLEFloat( b + 15 ), 3.0f );
}

// The play trace reads the last command given from here: the turn that takes the buffer (Reset) keeps it, and a
// refused writer leaves it as it was.
TEST_F( CommandWriterTest, TheLastWrittenIdOutlivesTheTurnThatTakesTheBuffer ) {
	GameCommandQueue &q = g_GameCommandQueue;
	ASSERT_TRUE( q.WriteSelectUnit( H1 ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_SELECT_UNIT );
	ASSERT_TRUE( q.WriteActOnUnit( SHIFT, 1.0f, 2.0f, H2 ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_ACT_ON_UNIT );
	q.Reset();
	EXPECT_EQ( q.GetUsed(), 0u );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_ACT_ON_UNIT ) << "sent with the turn";
	EXPECT_FALSE( q.WriteActOnLocation( PLAIN, 0.0f, 5.0f, 1.0f, 0 ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_ACT_ON_UNIT ) << "refused: nothing written";
	Q_BitArray units;
	units.Create( 8 );
	units.SetBit( 3, true );
	ASSERT_TRUE( q.WriteSelectUnitSet( 2, 41, units ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_SELECT_UNIT_SET );
	ASSERT_TRUE( q.WriteActOnLocation( SHIFT, 5.0f, 6.0f, 1.0f, 0 ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_ACT_ON_LOCATION );
	ASSERT_TRUE( q.WritePlaceBuilding( SHIFT, 3, 5.0f, 6.0f, Q_Quaternion( 1.0f, 0.0f, 0.0f, 0.0f ) ) );
	EXPECT_EQ( q.GetLastWrittenId(), CMD_PLACE_BUILDING ) << "the id without the word's queue flag";
}

// The word has three groups of two bits. Shift sets 0x0C. With option A on, Ctrl sets 0x03; with
// it off, Ctrl clears it. With option B on, 0x30 is set unless Alt is held; with it off, only when
// Alt is held. Ctrl, Shift and Alt together under both options thus give 0x03 + 0x0C + 0 = 0x0F.
TEST_F( CommandWriterTest, ModifierWordOverKeysAndOptions ) {
	struct ModCase {
		uint32_t keys;
		bool	 optionA, optionB, oneShotFirst, oneShotSecond;
		uint16_t word;
	};
	const ModCase cases[] = {
		{ 0, true, true, false, false, 0x30 },
		{ CTRL, true, true, false, false, 0x33 },
		{ SHIFT, true, true, false, false, 0x3C },
		{ ALT, true, true, false, false, 0x00 },
		{ 0x01, true, true, false, false, 0x33 }, // one Ctrl key is enough
		{ 0x04, true, true, false, false, 0x3C }, // one Shift key
		{ 0x20, true, true, false, false, 0x00 }, // one Alt key
		{ CTRL | SHIFT | ALT, true, true, false, false, 0x0F },
		{ 0, false, true, false, false, 0x33 }, // option A off: the first pair is set without Ctrl
		{ CTRL, false, true, false, false, 0x30 },
		{ 0, true, false, false, false, 0x00 }, // option B off: the second pair only with Alt
		{ ALT, true, false, false, false, 0x30 },
		{ 0, false, false, false, false, 0x03 },
		{ 0, true, true, true, false, 0x33 }, // the one-shot modifiers act as Ctrl and Alt
		{ 0, true, true, false, true, 0x00 },
		{ 0x40, true, true, false, false, 0x30 }, // bits past the three pairs count for nothing
	};
	for ( const ModCase &c : cases ) {
		SCOPED_TRACE( testing::Message() << "keys " << c.keys << " A " << c.optionA << " B " << c.optionB );
		EXPECT_EQ( ComputeModifierWord( c.keys, c.optionA, c.optionB, c.oneShotFirst, c.oneShotSecond ), c.word );
	}

	// Through the services: the profile's options, and the one-shot modifiers cleared by reading them.
	static bool s_OneShot;
	// The flag is static so that the hooks can use it without a capture. Setting it here, apart
	// from its definition, keeps the test right when it is run repeatedly in one process.
	s_OneShot = true;
	g_CommandServices.getModifierOptions = []( bool &a, bool &b ) {
		a = false;
		b = true;
	};
	g_CommandServices.takeOneShotModifiers = []( bool &first, bool &second ) {
		first = s_OneShot;
		second = false;
		s_OneShot = false;
	};
	// The order of the two calls matters, as reading takes the modifier away. In the first it acts
	// as Ctrl with option A off, so only 0x30 is left; the second has none and gives 0x30 + 0x03.
	EXPECT_EQ( ComputeModifierWord( 0 ), 0x30 ) << "one-shot first with option A off clears the first pair";
	EXPECT_EQ( ComputeModifierWord( 0 ), 0x33 ) << "the one-shot modifier was used up";
}

// Flushes through the one-player session over the loopback connection.
class CommandFlushTest : public ::testing::Test {
protected:
	// As a member of the fixture it outlives the test body, and TearDown detaches it from the
	// session before it is destroyed. Both kinds of command go into one list, which keeps their
	// order.
	class Log : public GameCommandExecutor {
	public:
		std::vector<uint32_t> ids;
		bool				  Execute( int32_t, uint32_t id, const uint8_t *, uint32_t ) override {
			 ids.push_back( id );
			 return true;
		}
		bool ExecuteUnitSet( int32_t, uint32_t id, const uint8_t *, uint32_t, const GameCommandUnitSet & ) override {
			ids.push_back( id );
			return true;
		}
	} log;

	void SetUp() override {
		g_CommandServices = CommandServices{};
		g_GameSetup.Reset();
		g_TurnController.Reset();
		ASSERT_TRUE( g_NetworkSession.Start() );
		g_NetworkSession.SetExecutor( &log );
	}
	void TearDown() override {
		g_NetworkSession.SetExecutor( nullptr );
		g_NetworkSession.Shutdown();
	}
	// Eight moves of 32 bytes fill the 256-byte buffer exactly, so the next command has to flush,
	// whatever its size. A failed assertion in here leaves only Fill, and the calling test goes
	// on.
	static void Fill() {
		for ( int32_t i = 0; i < 8; i++ ) {
			ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 1.0f, 2.0f, 3.0f, 1.0f ) );
		}
	}
	// Pumps and decodes every delivered turn.
	void Deliver() {
		g_NetworkSession.Pump();
		// The loop ends at the first turn that has not arrived, where ProcessTurn returns false.
		while ( g_NetworkSession.ProcessTurn() ) {
		}
	}
};

TEST_F( CommandFlushTest, AFailedSendKeepsTheMessageAndSendsItFirst ) {
	Fill();
	g_NetworkSession.SetTurnsActive( false );
	EXPECT_FALSE( g_NetworkSession.SendTurn() );
	EXPECT_TRUE( g_NetworkSession.HasPendingTurn() );
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 0u ) << "the commands belong to the pending message";
	ASSERT_TRUE( g_GameCommandQueue.WriteClearUnitSelection() );
	// While a message is pending the queue is left as it is, so that the clear command cannot
	// overtake the eight moves.
	EXPECT_FALSE( g_NetworkSession.SendTurn() ) << "still refused: the pending message waits";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 2u ) << "the next turn's commands wait in the queue";

	g_NetworkSession.SetTurnsActive( true );
	// This call sends just the pending message, as turn 0. The clear command is still in the queue
	// and leaves with the second SendTurn, as turn 1.
	ASSERT_TRUE( g_NetworkSession.SendTurn() );
	EXPECT_FALSE( g_NetworkSession.HasPendingTurn() );
	EXPECT_EQ( g_NetworkSession.GetTurnCounter(), 0u );
	ASSERT_TRUE( g_NetworkSession.SendTurn() );
	Deliver();
	EXPECT_EQ( log.ids, ( std::vector<uint32_t>{ 20, 20, 20, 20, 20, 20, 20, 20, 3 } ) ) << "nothing was lost, in order";
}

TEST_F( CommandFlushTest, AWriterThatCannotFlushRefusesAndKeepsTheBuffer ) {
	Fill();
	g_NetworkSession.SetTurnsActive( false );
	ASSERT_TRUE( g_GameCommandQueue.WriteClearUnitSelection() ) << "the early message is built and waits";
	EXPECT_TRUE( g_NetworkSession.HasPendingTurn() );
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 2u );
	// Brings the buffer to 2 + 7 * 32 = 226 bytes. The 30 left are too few for another move, so
	// the next one needs a flush while a message is still pending.
	for ( int32_t i = 0; i < 7; i++ ) {
		ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 1.0f, 2.0f, 3.0f, 1.0f ) );
	}
	const uint32_t used = g_GameCommandQueue.GetUsed();
	EXPECT_FALSE( g_GameCommandQueue.WriteMoveToLocation( 0, 1.0f, 2.0f, 3.0f, 1.0f ) ) << "a second early message cannot leave";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), used );

	g_NetworkSession.SetTurnsActive( true );
	// Two messages leave before this move is written: the pending one with the eight moves, then
	// the 226 bytes from the queue. The move itself goes out with the SendTurn below.
	ASSERT_TRUE( g_GameCommandQueue.WriteMoveToLocation( 0, 4.0f, 5.0f, 6.0f, 1.0f ) ) << "the pending one leaves first";
	ASSERT_TRUE( g_NetworkSession.SendTurn() );
	Deliver();
	// Eight moves from Fill, the clear command, seven moves and the last one. The refused move is
	// not counted, because it was never written.
	EXPECT_EQ( log.ids.size(), 8u + 1u + 7u + 1u );
}

TEST_F( CommandFlushTest, EarlyFlushesStopEightTurnsPastTheTarget ) {
	// Current turn 0, one turn in flight locally: early messages may number turns 0 to 8.
	for ( uint32_t turn = 0; turn <= 8; turn++ ) {
		Fill();
		ASSERT_TRUE( g_GameCommandQueue.WriteClearUnitSelection() ) << "turn " << turn;
		ASSERT_EQ( g_NetworkSession.GetTurnCounter(), turn );
		// Drops the 2 bytes written after the flush. With them in the buffer the next Fill would
		// need 258 bytes and flush early, so a round would use more than one turn number.
		g_GameCommandQueue.Reset();
	}
	Fill();
	// The refusal uses no turn number and leaves the 256 bytes in place, so the same write can be
	// tried again later.
	EXPECT_FALSE( g_GameCommandQueue.WriteClearUnitSelection() ) << "turn 9 is too far ahead";
	EXPECT_EQ( g_NetworkSession.GetTurnCounter(), 8u );
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), 256u );
	Deliver();
	// Turns 0 to 8 have been processed, and the limit moves along with the current turn, so the
	// flush refused above now goes through.
	EXPECT_EQ( g_NetworkSession.GetCurrentTurn(), 9u );
	EXPECT_TRUE( g_GameCommandQueue.WriteClearUnitSelection() ) << "the game caught up";
}

} // namespace
