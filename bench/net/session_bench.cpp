/*
 * Times two staging-room paths in memory, opening no socket itself: writing the match-listing text
 * and parsing it back, and dispatching a prepared batch of messages. Both benchmarks work on the
 * global g_GameSetup, so each calls FillSetup before its timed loop, and whatever the message
 * handlers write there carries over from one iteration to the next.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "tools/StagingMessages.h"

namespace {

// A staging room of four players on a level, as a host lists it.
void FillSetup() {
	g_GameSetup.Reset();
	g_GameSetup.playerCount = 8;
	g_GameSetup.sessionName.AssignWide( u"Evening game" );
	g_GameSetup.levelName.AssignWide( u"Sample.stv" );
	for ( int32_t s = 0; s < 4; s++ ) {
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameSetup.slots[s].takingPart = 1;
	}
}

// The match-listing text built and parsed back.
void BM_GameInfoBuildAndParse( benchmark::State &state ) {
	FillSetup();
	Q_String text;
	GameInfo info;
	for ( auto _ : state ) {
		g_NetworkSession.BuildGameInfo( text );
		benchmark::DoNotOptimize( NetworkSession::ParseGameInfo( text, info ) );
	}
}
BENCHMARK( BM_GameInfoBuildAndParse );

// 1,000 staging-room messages of the slots' owners through the checks and handlers.
void BM_ThousandStagingMessages( benchmark::State &state ) {
	FillSetup();
	std::vector<staging::Bytes> messages;
	std::vector<int32_t>		senders;
	for ( int32_t i = 0; i < 1000; i++ ) {
		// Senders are slots 1 to 3, not slot 0. For i = 7 the sender is 1 + 7 % 3 = 2, and 7 % 5 =
		// 2 picks the side message; 3 and 5 share no factor, so 15 messages in a row cover every
		// pairing of sender and kind.
		const uint16_t		slot = static_cast<uint16_t>( 1 + i % 3 );
		staging::SlotRecord record;
		record.slot = slot;
		record.team = static_cast<int16_t>( i % 4 );
		switch ( i % 5 ) {
			case 0:
				messages.push_back( staging::Ready( slot, static_cast<uint8_t>( i & 1 ) ) );
				break;
			case 1:
				messages.push_back( staging::Words( 15, { slot, static_cast<uint16_t>( i % 4 ) } ) );
				break;
			case 2:
				messages.push_back( staging::Side( slot, 1 + i % 2, 0 ) );
				break;
			case 3:
				messages.push_back( staging::MovementPreference( slot, i & 1 ) );
				break;
			default:
				messages.push_back( staging::Slot( record ) );
				break;
		}
		// Kept at the same index as the message, so the sender handed to the handler matches the
		// slot written inside it.
		senders.push_back( slot );
	}
	for ( auto _ : state ) {
		for ( size_t i = 0; i < messages.size(); i++ ) {
			g_GameCommandQueue.HandleSessionMessage( senders[i], messages[i].data(), static_cast<uint32_t>( messages[i].size() ) );
		}
	}
	g_GameSetup.Reset();
}
BENCHMARK( BM_ThousandStagingMessages )->Unit( benchmark::kMicrosecond );

} // namespace
