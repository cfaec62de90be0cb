#include "tools/RunnerCommands.h"

#include "base/Q_ByteReader.h"
#include "tools/ByteSink.h"

/*
================
WriteRunnerCommands
================
*/
std::vector<uint8_t> WriteRunnerCommands( const std::vector<RunnerCommand> &commands ) {
	ByteSink sink;
	sink.U32( RUNNER_COMMANDS_MAGIC );
	sink.U32( RUNNER_COMMANDS_VERSION );
	sink.U32( static_cast<uint32_t>( commands.size() ) );
	for ( const RunnerCommand &c : commands ) {
		sink.U32( c.step );
		sink.U8( c.kind );
		sink.U32( c.unit );
		sink.F32( c.x );
		sink.F32( c.y );
	}
	return sink.bytes;
}

/*
================
ReadRunnerCommands

Every count is checked against the bytes that remain before anything is reserved.
================
*/
bool ReadRunnerCommands( const uint8_t *bytes, uint32_t size, std::vector<RunnerCommand> &out ) {
	out.clear();
	Q_ByteReader in( bytes, size );
	uint32_t	 magic = 0;
	uint32_t	 version = 0;
	uint32_t	 count = 0;
	if ( !in.ReadU32( magic ) || magic != RUNNER_COMMANDS_MAGIC || !in.ReadU32( version ) ||
		 version != RUNNER_COMMANDS_VERSION || !in.ReadCountMax( count, RUNNER_MAX_COMMANDS, RUNNER_COMMAND_BYTES ) ) {
		return false;
	}
	std::vector<RunnerCommand> read;
	read.reserve( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		RunnerCommand c = {};
		if ( !in.ReadU32( c.step ) || !in.ReadU8( c.kind ) || !in.ReadU32( c.unit ) || !in.ReadFloat( c.x ) ||
			 !in.ReadFloat( c.y ) ) {
			return false;
		}
		if ( c.kind >= RUNNER_NUM_KINDS || ( !read.empty() && c.step < read.back().step ) ) {
			return false;
		}
		read.push_back( c );
	}
	if ( in.GetRemaining() != 0 ) {
		return false;
	}
	out.swap( read );
	return true;
}

/*
================
GenerateRunnerCommands

A small linear generator of its own, so that the stream depends on the seed alone.
================
*/
std::vector<RunnerCommand> GenerateRunnerCommands( uint32_t seed, uint32_t players, uint32_t unitsPerPlayer, uint32_t steps ) {
	std::vector<RunnerCommand> commands;
	const uint32_t			   units = players * unitsPerPlayer;
	if ( units == 0 ) {
		return commands;
	}
	uint32_t state = seed | 1u;
	auto	 next = [&state]( uint32_t range ) {
		state = state * 1664525u + 1013904223u;
		return ( state >> 8 ) % range;
	};
	for ( uint32_t step = 2; step < steps; step += 1 + next( 7 ) ) {
		const uint32_t first = next( units );
		const uint32_t count = 1 + next( unitsPerPlayer < 4 ? unitsPerPlayer : 4 );
		commands.push_back( { step, RUNNER_CLEAR_SELECTION, 0, 0.0f, 0.0f } );
		for ( uint32_t k = 0; k < count; k++ ) {
			commands.push_back( { step, RUNNER_SELECT_UNIT, ( first + k ) % units, 0.0f, 0.0f } );
		}
		const float	  x = static_cast<float>( next( 2560 ) ) * 0.1f;
		const float	  y = static_cast<float>( next( 2560 ) ) * 0.1f;
		const uint8_t kinds[3] = { RUNNER_MOVE, RUNNER_GUARD, RUNNER_CONTROL_GROUP };
		const uint8_t kind = kinds[next( 3 )];
		commands.push_back( { step, kind, kind == RUNNER_CONTROL_GROUP ? next( 10 ) : 0u, x, y } );
	}
	return commands;
}
