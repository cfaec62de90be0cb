#include <vector>

#include "app/GameRandom.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "persist/SaveContinuation.h"

/*
===============================================================================

	The generators entry of the continuation block: the state of every
	generator that the state hash covers, in the hash's order. Read last, so
	that the draws of the load itself do not shift the saved sequences. The
	presentation generator is not saved.

===============================================================================
*/

namespace {

constexpr uint32_t RANDOM_ENTRY_VERSION = 1;
constexpr uint32_t NUM_SAVED_GENERATORS = NUM_GAME_RANDOM_STREAMS + 4;

Q_Random *SavedGenerator( uint32_t index ) {
	if ( index < static_cast<uint32_t>( NUM_GAME_RANDOM_STREAMS ) ) {
		return &g_GameRandomStreams[index];
	}
	switch ( index - NUM_GAME_RANDOM_STREAMS ) {
		case 0: return &g_ObjectRandom;
		case 1: return &g_TeamRandom;
		case 2: return &g_ModelRandom;
		default: return &g_ModelSecondRandom;
	}
}

bool WriteGenerators( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( RANDOM_ENTRY_VERSION );
	out.WriteU32( NUM_SAVED_GENERATORS );
	for ( uint32_t i = 0; i < NUM_SAVED_GENERATORS; i++ ) {
		SavedGenerator( i )->WriteState( out );
	}
	return out.Flush();
}

bool ReadGenerators( Q_File &payload ) {
	Q_ByteReader in( payload );
	uint32_t	 version = 0;
	uint32_t	 count = 0;
	if ( !in.ReadU32( version ) || version != RANDOM_ENTRY_VERSION || !in.ReadU32( count ) ||
		 count != NUM_SAVED_GENERATORS ) {
		return false;
	}
	std::vector<Q_Random> read( NUM_SAVED_GENERATORS );
	for ( Q_Random &generator : read ) {
		if ( !generator.ReadState( in ) ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < NUM_SAVED_GENERATORS; i++ ) {
		*SavedGenerator( i ) = read[i];
	}
	return true;
}

} // namespace

void RegisterRandomGeneratorsEntry() {
	RegisterContinuationEntry( SAVE_TAG_RANDOM_GENERATORS, WriteGenerators, ReadGenerators );
}
