#include <gtest/gtest.h>

#include <vector>

#include "tools/RunnerCommands.h"

namespace {

TEST( RunnerCommandsTest, VersionThreeRoundTripsAndVersionTwoIsStillRead ) {
	const std::vector<RunnerCommand> commands = GenerateRunnerCommands( 7, 6, 400 );
	bool							 hasNewKind = false;
	for ( const RunnerCommand &c : commands ) {
		hasNewKind |= c.kind >= RUNNER_NUM_KINDS_V2;
	}
	ASSERT_TRUE( hasNewKind ) << "the generator uses the kinds of version 3";

	std::vector<RunnerCommand> read;
	uint32_t				   version = 0;
	const std::vector<uint8_t> v3 = WriteRunnerCommands( commands );
	ASSERT_TRUE( ReadRunnerCommands( v3.data(), static_cast<uint32_t>( v3.size() ), read, &version ) );
	EXPECT_EQ( version, 3u );
	EXPECT_EQ( read.size(), commands.size() );
	EXPECT_EQ( WriteRunnerCommands( read ), v3 );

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
	bad[16] = RUNNER_BOX_SELECT;
	EXPECT_FALSE( ReadRunnerCommands( bad.data(), static_cast<uint32_t>( bad.size() ), read ) );
	EXPECT_TRUE( read.empty() );
	for ( const uint32_t v : { 1u, 4u } ) {
		std::vector<uint8_t> other = WriteRunnerCommands( {} );
		other[4] = static_cast<uint8_t>( v );
		EXPECT_FALSE( ReadRunnerCommands( other.data(), static_cast<uint32_t>( other.size() ), read ) ) << v;
	}
}

} // namespace
