#include "tools/RunnerCommands.h"

#include "base/Q_ByteReader.h"
#include "tools/ByteSink.h"

/*
================
WriteRunnerCommands
================
*/
uint8_t RunnerKindsOf( uint32_t version ) {
	return version >= 4 ? static_cast<uint8_t>( RUNNER_NUM_KINDS ) : ( version == 3 ? RUNNER_NUM_KINDS_V3 : RUNNER_NUM_KINDS_V2 );
}

std::vector<uint8_t> WriteRunnerCommands( const std::vector<RunnerCommand> &commands, uint32_t version ) {
	const uint8_t kinds = RunnerKindsOf( version );
	uint32_t	  count = 0;
	for ( const RunnerCommand &c : commands ) {
		count += c.kind < kinds ? 1u : 0u;
	}
	ByteSink sink;
	sink.U32( RUNNER_COMMANDS_MAGIC );
	sink.U32( version );
	sink.U32( count );
	for ( const RunnerCommand &c : commands ) {
		if ( c.kind >= kinds ) {
			continue;
		}
		sink.U32( c.step );
		sink.U8( c.kind );
		sink.U8( c.mode );
		sink.U32( c.unit );
		sink.U32( c.target );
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
bool ReadRunnerCommands( const uint8_t *bytes, uint32_t size, std::vector<RunnerCommand> &out, uint32_t *versionRead ) {
	out.clear();
	Q_ByteReader in( bytes, size );
	uint32_t	 magic = 0;
	uint32_t	 version = 0;
	uint32_t	 count = 0;
	if ( !in.ReadU32( magic ) || magic != RUNNER_COMMANDS_MAGIC || !in.ReadU32( version ) ||
		 version < RUNNER_COMMANDS_OLDEST_VERSION || version > RUNNER_COMMANDS_VERSION ||
		 !in.ReadCountMax( count, RUNNER_MAX_COMMANDS, RUNNER_COMMAND_BYTES ) ) {
		return false;
	}
	const uint8_t			   kinds = RunnerKindsOf( version );
	std::vector<RunnerCommand> read;
	read.reserve( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		RunnerCommand c = {};
		if ( !in.ReadU32( c.step ) || !in.ReadU8( c.kind ) || !in.ReadU8( c.mode ) || !in.ReadU32( c.unit ) ||
			 !in.ReadU32( c.target ) || !in.ReadFloat( c.x ) ||
			 !in.ReadFloat( c.y ) ) {
			return false;
		}
		if ( c.kind >= kinds || c.mode >= RUNNER_NUM_MODES || ( !read.empty() && c.step < read.back().step ) ) {
			return false;
		}
		read.push_back( c );
	}
	if ( in.GetRemaining() != 0 ) {
		return false;
	}
	out.swap( read );
	if ( versionRead != nullptr ) {
		*versionRead = version;
	}
	return true;
}

/*
================
GenerateRunnerCommands

A small linear generator of its own, so that the stream depends on the seed alone. Each round selects a few of
the local player's units and gives them one order; indexes are resolved against the game when written.
================
*/
/*
================
AddPowerCommands

The powers from a generator of their own, so that the order stream of a seed stays as it was: every few steps one
research, cancel, purchase, cast, use of battle gear or trigger, merged in step order behind the orders of its step.
================
*/
static void AddPowerCommands( uint32_t seed, uint32_t steps, uint32_t cells, std::vector<RunnerCommand> &commands ) {
	uint32_t state = ( seed * 2654435761u ) | 1u;
	auto	 next = [&state]( uint32_t range ) {
		state = state * 1664525u + 1013904223u;
		return ( state >> 8 ) % range;
	};
	// clang-format off
	const uint8_t powers[] = { RUNNER_RESEARCH, RUNNER_CANCEL, RUNNER_BUY_GEAR, RUNNER_CAST, RUNNER_USE_GEAR, RUNNER_GEAR_ON_UNIT,
							   RUNNER_GEAR_ON_BUILDING, RUNNER_GEAR_ON_OBJECT, RUNNER_GEAR_AT, RUNNER_TRIGGER_OBJECT };
	// clang-format on
	// the sample's gear: passive, bought, healing (aimed) and stone skin (switched)
	const uint32_t			   gear[] = { 1, 3, 42, 13 };
	std::vector<RunnerCommand> added;
	for ( uint32_t step = 5; step < steps; step += 4 + next( 9 ) ) {
		RunnerCommand c = {};
		c.step = step;
		c.kind = powers[next( sizeof( powers ) )];
		c.mode = static_cast<uint8_t>( next( RUNNER_NUM_MODES ) );
		c.target = next( 64 );
		c.x = static_cast<float>( next( cells ) ) * 0.1f;
		c.y = static_cast<float>( next( cells ) ) * 0.1f;
		switch ( c.kind ) {
			case RUNNER_RESEARCH: c.unit = next( 4 ); break; // the sample's four techniques
			case RUNNER_CANCEL: c.unit = next( 2 ); break;
			case RUNNER_CAST: c.unit = next( 10 ); break;
			case RUNNER_TRIGGER_OBJECT: break;
			default: c.unit = gear[next( 4 )]; break;
		}
		added.push_back( c );
	}
	std::vector<RunnerCommand> merged;
	merged.reserve( commands.size() + added.size() );
	size_t a = 0;
	for ( const RunnerCommand &c : commands ) {
		for ( ; a < added.size() && added[a].step < c.step; a++ ) {
			merged.push_back( added[a] );
		}
		merged.push_back( c );
	}
	for ( ; a < added.size(); a++ ) {
		merged.push_back( added[a] );
	}
	commands.swap( merged );
}

std::vector<RunnerCommand> GenerateRunnerCommands( uint32_t seed, uint32_t unitsPerPlayer, uint32_t steps, float mapSize, bool powers ) {
	std::vector<RunnerCommand> commands;
	if ( unitsPerPlayer == 0 ) {
		return commands;
	}
	uint32_t state = seed | 1u;
	auto	 next = [&state]( uint32_t range ) {
		state = state * 1664525u + 1013904223u;
		return ( state >> 8 ) % range;
	};
	const uint32_t cells = mapSize >= 1.0f ? static_cast<uint32_t>( mapSize * 10.0f ) : 1u;
	// clang-format off
	const uint8_t orders[] = { RUNNER_MOVE, RUNNER_MOVE, RUNNER_GUARD, RUNNER_ATTACK, RUNNER_ATTACK, RUNNER_GATHER,
							   RUNNER_BUILD, RUNNER_TRAIN, RUNNER_ACT_ON_BUILDING, RUNNER_CONTROL_GROUP };
	// clang-format on
	for ( uint32_t step = 2; step < steps; step += 1 + next( 7 ) ) {
		const uint32_t first = next( unitsPerPlayer * 2 );
		const uint32_t count = 1 + next( 4 );
		const uint32_t how = next( 8 );
		commands.push_back( { step, RUNNER_CLEAR_SELECTION, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f } );
		if ( how == 0 ) {
			// a box of five (one command each) or six (one set)
			commands.push_back( { step, RUNNER_BOX_SELECT, RUNNER_REPLACE, first, 5 + next( 2 ), 0.0f, 0.0f } );
			commands.push_back( { step, RUNNER_DESELECT, RUNNER_REPLACE, first + 1, 0, 0.0f, 0.0f } );
		} else if ( how == 1 ) {
			commands.push_back( { step, RUNNER_RECALL_GROUP, RUNNER_REPLACE, next( 10 ), 0, 0.0f, 0.0f } );
		} else if ( how == 2 ) {
			// a building: selected, given a rally point, grouped, let go
			const uint32_t building = next( 8 );
			commands.push_back( { step, RUNNER_SELECT_BUILDING, RUNNER_REPLACE, 0, building, 0.0f, 0.0f } );
			commands.push_back( { step, RUNNER_RALLY_POINT, static_cast<uint8_t>( next( RUNNER_NUM_MODES ) ), 0, building,
								  static_cast<float>( 1 + next( cells ) ) * 0.1f, static_cast<float>( 1 + next( cells ) ) * 0.1f } );
			commands.push_back( { step, RUNNER_CONTROL_GROUP, RUNNER_REPLACE, next( 10 ), 0, 0.0f, 0.0f } );
			commands.push_back( { step, RUNNER_CLEAR_BUILDING, RUNNER_REPLACE, 0, 0, 0.0f, 0.0f } );
			commands.push_back( { step, RUNNER_SELECT_OBJECT, RUNNER_REPLACE, 0, next( 64 ), 0.0f, 0.0f } );
		}
		if ( how >= 2 ) {
			for ( uint32_t k = 0; k < count; k++ ) {
				commands.push_back( { step, RUNNER_SELECT_UNIT, RUNNER_REPLACE, first + k, 0, 0.0f, 0.0f } );
			}
		}
		if ( how == 3 ) {
			commands.push_back( { step, RUNNER_ADD_TO_GROUP, RUNNER_REPLACE, next( 10 ), 0, 0.0f, 0.0f } );
		}
		RunnerCommand order = {};
		order.step = step;
		order.kind = orders[next( sizeof( orders ) )];
		order.mode = static_cast<uint8_t>( next( RUNNER_NUM_MODES ) );
		order.target = next( 64 );
		order.x = static_cast<float>( next( cells ) ) * 0.1f;
		order.y = static_cast<float>( next( cells ) ) * 0.1f;
		switch ( order.kind ) {
			case RUNNER_CONTROL_GROUP: order.unit = next( 10 ); break;
			case RUNNER_BUILD: order.unit = 2 + next( 2 ); break; // a farm or a tower
			case RUNNER_TRAIN: order.unit = next( 3 ); break;	  // a worker, swordsman or archer
			default: break;
		}
		commands.push_back( order );
	}
	if ( powers ) {
		AddPowerCommands( seed, steps, cells, commands );
	}
	return commands;
}
