// The LAN screens' per-frame work: the browser's list rebuilt from 64 announcements (each parsed, the list kept
// sorted by name) and its table refilled; the staging room's rows over a set-up record of eight occupied slots
// (the closed rows balanced, every row brought in line with the record, the row controls' switches).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "menus/LanGameBrowser.h"
#include "menus/StagingRows.h"
#include "tools/StagingMessages.h"
#include "ui/Q_ListControl.h"

namespace {

// The announcement text of a game as a host sends it.
Q_String Announcement( int i ) {
	std::vector<std::u16string> fields = staging::SampleListingFields();
	const std::string			name = "Game " + std::to_string( 63 - i ), players = std::to_string( 2 + i % 7 );
	fields[1] = std::u16string( name.begin(), name.end() );
	fields[13] = std::u16string( players.begin(), players.end() );
	Q_String out;
	out.AssignWide( staging::Listing( fields ).c_str() );
	return out;
}

void BM_LanBrowserRebuild64( benchmark::State &state ) {
	Q_String texts[64], addresses[64];
	for ( int i = 0; i < 64; i++ ) {
		texts[i] = Announcement( i );
		addresses[i] = Q_String( "10.0.%d.%d", i / 8, 1 + i % 8 );
	}
	LanGameList	  games;
	Q_ListControl table;
	for ( auto _ : state ) {
		games.Clear();
		for ( int i = 0; i < 64; i++ ) {
			games.AddAnnouncement( texts[i], addresses[i] );
		}
		games.Fill( &table );
		benchmark::DoNotOptimize( table.GetItemCount() );
	}
	if ( games.GetCount() != 64 ) {
		state.SkipWithError( "the announcements were not all listed" );
	}
}
BENCHMARK( BM_LanBrowserRebuild64 )->Unit( benchmark::kMicrosecond );

class SilentSender : public StagingSender {
public:
	void	Ready( int32_t, int32_t ) override {}
	void	Handicap( int32_t, int32_t ) override {}
	void	Side( int32_t, int32_t ) override {}
	void	Team( int32_t, int32_t ) override {}
	void	Colour( int32_t, int32_t ) override {}
	void	SlotType( int32_t, int32_t ) override {}
	void	AddComputer( int32_t, const Q_String	&) override {}
	void	PlayerFlag( int32_t ) override {}
	int32_t FindFreeSlot() override { return -1; }
};

void BM_StagingRowsFrame8( benchmark::State &state ) {
	g_GameSetup.Reset();
	g_GameSetup.playerCount = 8;
	for ( int32_t s = 0; s < 8; s++ ) {
		GameSetupSlot &slot = g_GameSetup.slots[s];
		slot.occupied = 1;
		slot.takingPart = 1;
		slot.playerType = GameSetup::PLAYER_TYPE_HUMAN;
		slot.playerName = Q_String( "Player %d", s );
		slot.team = s % 4;
		slot.colour = s;
		slot.side = 1 + s % 2;
		slot.ready = 1;
	}
	SilentSender sender;
	StagingRows	 rows( sender );
	rows.Enter( 0, true );
	rows.SetRowCount( 8 );
	for ( auto _ : state ) {
		rows.BalanceClosedRows();
		bool gone = rows.Sync();
		if ( rows.GetVisibleRows() != g_GameSetup.playerCount ) {
			rows.SetRowCount( g_GameSetup.playerCount );
		}
		rows.UpdateRowControls();
		benchmark::DoNotOptimize( gone );
	}
	if ( rows.GetRecordCount() != 8 ) {
		state.SkipWithError( "the rows did not hold the eight slots" );
	}
	g_GameSetup.Reset();
}
BENCHMARK( BM_StagingRowsFrame8 )->Unit( benchmark::kMicrosecond );

} // namespace
