/*
 * Checks that runner commands survive being written to bytes and read back, and that older layouts
 * stay readable. One generated list is written as versions 4, 3 and 2, each read into the same
 * vector. Patched bytes then show what the reader refuses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/RunnerCommands.h"

namespace {

TEST( RunnerCommandsTest, VersionFourRoundTripsAndVersionsTwoAndThreeAreStillRead ) {
	const std::vector<RunnerCommand> commands = GenerateRunnerCommands( 7, 6, 400 );
	bool							 hasV3Kind = false, hasV4Kind = false;
	for ( const RunnerCommand &c : commands ) {
		// The counts bound the kind numbers, so a kind equal to the version 2 count is the first
		// that version 3 added.
		hasV3Kind |= c.kind >= RUNNER_NUM_KINDS_V2 && c.kind < RUNNER_NUM_KINDS_V3;
		hasV4Kind |= c.kind >= RUNNER_NUM_KINDS_V3;
	}
	ASSERT_TRUE( hasV3Kind ) << "the generator uses the kinds of version 3";
	// Without such a kind, version 3 would drop nothing and the smaller size expected below would
	// fail.
	ASSERT_TRUE( hasV4Kind ) << "the generator uses the kinds of version 4";

	std::vector<RunnerCommand> read;
	uint32_t				   version = 0;
	const std::vector<uint8_t> v4 = WriteRunnerCommands( commands );
	ASSERT_TRUE( ReadRunnerCommands( v4.data(), static_cast<uint32_t>( v4.size() ), read, &version ) );
	EXPECT_EQ( version, 4u );
	EXPECT_EQ( read.size(), commands.size() );
	EXPECT_EQ( WriteRunnerCommands( read ), v4 );

	const std::vector<uint8_t> v3 = WriteRunnerCommands( commands, 3 );
	ASSERT_TRUE( ReadRunnerCommands( v3.data(), static_cast<uint32_t>( v3.size() ), read, &version ) );
	EXPECT_EQ( version, 3u );
	// The vector still held the full list, so this also fails if the reader appends instead of
	// replacing.
	EXPECT_LT( read.size(), commands.size() ) << "version 3 leaves out the kinds it does not know";
	for ( const RunnerCommand &c : read ) {
		EXPECT_LT( c.kind, RUNNER_NUM_KINDS_V3 );
	}

	const std::vector<uint8_t> v2 = WriteRunnerCommands( commands, 2 );
	ASSERT_TRUE( ReadRunnerCommands( v2.data(), static_cast<uint32_t>( v2.size() ), read, &version ) );
	EXPECT_EQ( version, 2u );
	EXPECT_LT( read.size(), commands.size() ) << "version 2 leaves out the kinds it does not know";
	for ( const RunnerCommand &c : read ) {
		EXPECT_LT( c.kind, RUNNER_NUM_KINDS_V2 );
	}
	EXPECT_EQ( WriteRunnerCommands( read, 2 ), v2 );

	// a version 2 file naming a kind of version 3, and versions out of range
	std::vector<uint8_t> bad = WriteRunnerCommands( { { 1, RUNNER_SELECT_UNIT, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f } }, 2 );
	// Patched by hand because the writer leaves this kind out of version 2.
	bad[16] = RUNNER_BOX_SELECT;
	EXPECT_FALSE( ReadRunnerCommands( bad.data(), static_cast<uint32_t>( bad.size() ), read ) );
	// The vector held the version 2 commands, so a refused read must clear it.
	EXPECT_TRUE( read.empty() );
	for ( const uint32_t v : { 1u, 5u } ) {
		std::vector<uint8_t> other = WriteRunnerCommands( {} );
		other[4] = static_cast<uint8_t>( v );
		EXPECT_FALSE( ReadRunnerCommands( other.data(), static_cast<uint32_t>( other.size() ), read ) ) << v;
	}
}

} // namespace
