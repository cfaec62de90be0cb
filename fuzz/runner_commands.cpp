// The headless runner's command file: whatever reads must write back to the same bytes.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/RunnerCommands.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	std::vector<RunnerCommand> commands;
	uint32_t				   version = 0;
	if ( size > 0xFFFFFFFFu || !ReadRunnerCommands( data, static_cast<uint32_t>( size ), commands, &version ) ) {
		return 0;
	}
	const std::vector<uint8_t> again = WriteRunnerCommands( commands, version );
	if ( again.size() != size || !std::equal( again.begin(), again.end(), data ) ) {
		abort();
	}
	return 0;
}
