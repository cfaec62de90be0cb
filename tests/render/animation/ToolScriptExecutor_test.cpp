/*
 * Checks how a table of opcode handlers runs byte commands, where a command is a 4-byte opcode
 * followed by its operands. The tests register one recording handler, build commands as byte
 * vectors, and compare both the return value and what the handler noted in a shared global. That
 * global is reset before each test, along with a fresh 44-slot table. The last test leaves
 * handlers aside and drives the executor's operand cursor, which has to be begun on a buffer
 * before reads succeed.
 */
#include <gtest/gtest.h>

#include "render/animation/Q_ToolScriptExecutor.h"

#include <cstring>
#include <vector>

namespace {

// Holds the arguments of the latest call, while calls adds up over the whole test. The operands
// pointer is kept without copying the bytes, so it means something only as long as the command
// vector lives.
struct Seen {
	int			   calls = 0;
	uint32_t	   operandBytes = 0;
	const uint8_t *operands = nullptr;
	void		  *owner = nullptr;
};
Seen g_seen;

// Returns 77 so that a test can tell a handler's own result, passed back through Execute, from the
// executor's EMPTY and REFUSED codes.
int32_t Record( const uint8_t *operands, uint32_t bytes, void *owner ) {
	g_seen.calls++;
	g_seen.operands = operands;
	g_seen.operandBytes = bytes;
	g_seen.owner = owner;
	return 77;
}

// Copies the opcode in the machine's own byte order and appends the operands, so opcode 9 with
// eight operand bytes gives a 12-byte command.
std::vector<uint8_t> Command( int32_t opcode, std::vector<uint8_t> operands = {} ) {
	std::vector<uint8_t> c( 4 );
	memcpy( c.data(), &opcode, 4 );
	c.insert( c.end(), operands.begin(), operands.end() );
	return c;
}

class ToolScriptExecutorTest : public testing::Test {
protected:
	void SetUp() override {
		g_seen = Seen();
		// A size of 44 makes 0 to 43 the valid opcodes; the edge cases below depend on this
		// number.
		executor.Init( 44 );
	}
	Q_ToolScriptExecutor executor;
};

TEST_F( ToolScriptExecutorTest, ExecuteRunsTheHandlerWithItsOperands ) {
	// Registered as presentation because the second Execute below comes from a frame, where a
	// gameplay handler would be refused.
	ASSERT_TRUE( executor.RegisterHandler( Record, 9, TOOLSCRIPT_PRESENTATION ) );
	const std::vector<uint8_t> cmd = Command( 9, { 1, 2, 3, 4, 5, 6, 7, 8 } );
	int						   owner = 0;
	EXPECT_EQ( executor.Execute( cmd.data(), 12, &owner, TOOLSCRIPT_FROM_STEP ), 77 );
	EXPECT_EQ( g_seen.calls, 1 );
	EXPECT_EQ( g_seen.operandBytes, 8u );
	// The handler gets a pointer into the caller's command, just past the opcode, and not a copy.
	EXPECT_EQ( g_seen.operands, cmd.data() + 4 );
	EXPECT_EQ( g_seen.owner, &owner );

	// Exactly 4 bytes: the handler runs with no operands.
	EXPECT_EQ( executor.Execute( cmd.data(), 4, nullptr, TOOLSCRIPT_FROM_FRAME ), 77 );
	EXPECT_EQ( g_seen.operandBytes, 0u );
}

TEST_F( ToolScriptExecutorTest, CommandsThatRunNothing ) {
	// Both ends of the table are filled, so an opcode of -1 or 44 that was clamped to the nearest
	// slot would reach a handler and show up in the call count.
	executor.RegisterHandler( Record, 0 );
	executor.RegisterHandler( Record, 43 );
	struct Case {
		const char			*name;
		std::vector<uint8_t> command;
		// The length told to Execute, separate from the vector's real size. The short cases pass 3
		// and 0 for a 4-byte command whose opcode 0 has a handler, so the length alone must stop
		// them.
		uint32_t			 bytes;
	} const cases[] = {
		{ "empty slot", Command( 7 ), 4 },
		{ "opcode at the table size", Command( 44 ), 4 },
		{ "large opcode", Command( 0x7FFFFFFF ), 4 },
		{ "negative opcode", Command( -1 ), 4 },
		{ "shorter than the opcode", Command( 0 ), 3 },
		{ "no bytes", Command( 0 ), 0 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( executor.Execute( c.command.data(), c.bytes, nullptr, TOOLSCRIPT_FROM_STEP ), TOOLSCRIPT_EMPTY ) << c.name;
	}
	EXPECT_EQ( executor.Execute( nullptr, 8, nullptr, TOOLSCRIPT_FROM_STEP ), TOOLSCRIPT_EMPTY );
	// Checked before the last command, which does run and would raise the count.
	EXPECT_EQ( g_seen.calls, 0 );
	const std::vector<uint8_t> top = Command( 43 );
	EXPECT_EQ( executor.Execute( top.data(), 4, nullptr, TOOLSCRIPT_FROM_STEP ), 77 );
}

TEST_F( ToolScriptExecutorTest, RegisterRefusesOpcodesOutsideTheTable ) {
	EXPECT_FALSE( executor.RegisterHandler( Record, 44 ) );
	EXPECT_FALSE( executor.RegisterHandler( Record, -1 ) );
	// After Kill the table size is 0, so even opcode 0 is out of range for both registering and
	// executing.
	executor.Kill();
	EXPECT_FALSE( executor.RegisterHandler( Record, 0 ) ); // the empty table after a game
	const std::vector<uint8_t> cmd = Command( 0 );
	EXPECT_EQ( executor.Execute( cmd.data(), 4, nullptr, TOOLSCRIPT_FROM_STEP ), TOOLSCRIPT_EMPTY );
	EXPECT_EQ( executor.GetTableSize(), 0u );
}

TEST_F( ToolScriptExecutorTest, GameplayHandlersRunOnlyFromSteps ) {
	executor.RegisterHandler( Record, 4 ); // gameplay by default
	executor.RegisterHandler( Record, 9, TOOLSCRIPT_PRESENTATION );
	const std::vector<uint8_t> hit = Command( 4, { 0, 0, 0, 0 } );
	const std::vector<uint8_t> sound = Command( 9 );
	EXPECT_FALSE( executor.CanRunFromFrame( hit.data(), 8 ) );
	EXPECT_TRUE( executor.CanRunFromFrame( sound.data(), 4 ) );
	// The temporary command lives until the end of the full expression, so its data pointer holds
	// for the call.
	EXPECT_FALSE( executor.CanRunFromFrame( Command( 7 ).data(), 4 ) );
	EXPECT_FALSE( executor.CanRunFromFrame( sound.data(), 3 ) );

	// REFUSED, unlike EMPTY, means a handler was found but its kind may not run from a frame.
	EXPECT_EQ( executor.Execute( hit.data(), 8, nullptr, TOOLSCRIPT_FROM_FRAME ), TOOLSCRIPT_REFUSED );
	EXPECT_EQ( g_seen.calls, 0 );
	EXPECT_EQ( executor.Execute( hit.data(), 8, nullptr, TOOLSCRIPT_FROM_STEP ), 77 );
	EXPECT_EQ( executor.Execute( sound.data(), 4, nullptr, TOOLSCRIPT_FROM_FRAME ), 77 );
	EXPECT_EQ( g_seen.calls, 2 );
}

TEST_F( ToolScriptExecutorTest, RegistrationReplacesAndInitDiscards ) {
	executor.RegisterHandler( Record, 14, TOOLSCRIPT_PRESENTATION );
	executor.RegisterHandler( Record, 39, TOOLSCRIPT_PRESENTATION );
	const std::vector<uint8_t> a = Command( 14 );
	const std::vector<uint8_t> b = Command( 39 );
	EXPECT_EQ( executor.Execute( a.data(), 4, nullptr, TOOLSCRIPT_FROM_STEP ), 77 );
	EXPECT_EQ( executor.Execute( b.data(), 4, nullptr, TOOLSCRIPT_FROM_STEP ), 77 );
	EXPECT_EQ( g_seen.calls, 2 );
	// A later registration replaces the kind too.
	executor.RegisterHandler( Record, 14, TOOLSCRIPT_GAMEPLAY );
	EXPECT_EQ( executor.Execute( a.data(), 4, nullptr, TOOLSCRIPT_FROM_FRAME ), TOOLSCRIPT_REFUSED );
	executor.Init( 44 );
	// Run from a step, which admits both kinds, so EMPTY shows that Init with the same size
	// dropped the handler.
	EXPECT_EQ( executor.Execute( b.data(), 4, nullptr, TOOLSCRIPT_FROM_STEP ), TOOLSCRIPT_EMPTY );
}

TEST_F( ToolScriptExecutorTest, OperandReadsStopAtTheCommandsEnd ) {
	// Sixteen bytes split as 4 + 1 + 8 + 3: one read of each width, then a tail too short for a
	// 32-bit read. The 64-bit value starts at offset 5, so reads must work unaligned.
	const uint8_t bytes[] = { 0x01, 0x02, 0x03, 0x04, 0xAA, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x05, 0x06, 0x07 };
	uint64_t	  wide = 0;
	uint32_t	  word = 0;
	uint8_t		  byte = 0;
	EXPECT_FALSE( executor.ReadOperand32( word ) ); // no cursor yet
	EXPECT_FALSE( executor.BeginOperands( 0, bytes ) );
	EXPECT_FALSE( executor.BeginOperands( 4, nullptr ) );
	ASSERT_TRUE( executor.BeginOperands( sizeof( bytes ), bytes ) );
	EXPECT_TRUE( executor.ReadOperand32( word ) );
	// Operands are little-endian: 01 02 03 04 reads as 0x04030201.
	EXPECT_EQ( word, 0x04030201u );
	EXPECT_TRUE( executor.ReadOperand8( byte ) );
	EXPECT_EQ( byte, 0xAA );
	EXPECT_TRUE( executor.ReadOperand64( wide ) );
	EXPECT_EQ( wide, 0x8070605040302010ull );
	EXPECT_EQ( executor.GetBytesLeft(), 3u );
	// Three bytes left: a 32-bit read fails and leaves them unread.
	EXPECT_FALSE( executor.ReadOperand32( word ) );
	EXPECT_FALSE( executor.ReadOperand64( wide ) );
	EXPECT_EQ( executor.GetBytesLeft(), 3u );
	// Yields 0x05, the first of the three tail bytes, which proves that the failed wide reads did
	// not move the cursor.
	EXPECT_TRUE( executor.ReadOperand8( byte ) );
	EXPECT_EQ( byte, 0x05 );
	// A failed begin keeps the cursor.
	EXPECT_FALSE( executor.BeginOperands( 0, nullptr ) );
	EXPECT_EQ( executor.GetBytesLeft(), 2u );
}

} // namespace
