// The internet lobby's lists: the game table refilled with 500 advertised games (the row of each made from its
// name and numbers), and the member list filled from the shared list of 200 members.

#include <benchmark/benchmark.h>

#include <string>

#include "menus/InternetLobby.h"
#include "menus/MenuHelpers.h"
#include "ui/Q_ListControl.h"

namespace {

void BM_RefillGameTable500( benchmark::State &state ) {
	InternetGameList games;
	for ( uint32_t i = 0; i < 500; i++ ) {
		MatchmakingServer s;
		s.name.AssignNarrow( ( "Game number " + std::to_string( i ) ).c_str() );
		s.entry.publicAddress = 0x0A000000u + i;
		s.entry.privateAddress = 0xC0A80000u + i;
		MatchmakingAdapter::SetServerKey( s, Q_String( u"numplayers" ), Q_String( u"3" ) );
		MatchmakingAdapter::SetServerKey( s, Q_String( u"maxplayers" ), Q_String( u"8" ) );
		MatchmakingAdapter::SetServerKey( s, Q_String( u"ping" ), i % 7 == 0 ? Q_String( u"-1" ) : Q_String( u"42" ) );
		games.Apply( s );
	}
	Q_ListControl table;
	for ( auto _ : state ) {
		games.Fill( &table );
		benchmark::DoNotOptimize( table.GetItemCount() );
	}
}
BENCHMARK( BM_RefillGameTable500 )->Unit( benchmark::kMillisecond );

void BM_FillMemberList200( benchmark::State &state ) {
	g_ChatMemberList.Clear();
	for ( int i = 0; i < 200; i++ ) {
		ChatMember m;
		m.name.AssignNarrow( ( "Member" + std::to_string( i ) ).c_str() );
		g_ChatMemberList.Upsert( m );
	}
	Q_ListControl list;
	for ( auto _ : state ) {
		g_ChatMemberList.FillListBox( &list );
		benchmark::DoNotOptimize( list.GetItemCount() );
	}
	g_ChatMemberList.Clear();
}
BENCHMARK( BM_FillMemberList200 )->Unit( benchmark::kMicrosecond );

} // namespace
