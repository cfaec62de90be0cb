// The staging room's rows over a set-up record from the input (SyncWithGameSetup): byte 0 the player count, byte
// 1 the local slot and the host flag, then per slot 0..7 its held, playing and ready flags, type, side, team,
// colour and handicap (8 bytes). A few frames are run; the rows never hold more records than they show, and
// every drop-down selection is inside its list or none.

#include <cstdlib>

#include "app/GameSetup.h"
#include "menus/StagingRows.h"

namespace {

class NullSender : public StagingSender {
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

int8_t At( const uint8_t *data, size_t size, size_t i ) { return i < size ? static_cast<int8_t>( data[i] ) : 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 2 ) {
		return 0;
	}
	g_GameSetup.Reset();
	g_GameSetup.playerCount = At( data, size, 0 );
	const int32_t local = ( data[1] & 0x7F ) % 10 - 1;
	const bool	  host = ( data[1] & 0x80 ) != 0;
	for ( int32_t s = 0; s < 8; s++ ) {
		const size_t   b = 2 + static_cast<size_t>( s ) * 8;
		GameSetupSlot &slot = g_GameSetup.slots[s];
		const int8_t   flags = At( data, size, b );
		slot.occupied = flags & 1;
		slot.takingPart = ( flags >> 1 ) & 1;
		slot.ready = ( flags >> 2 ) & 1;
		slot.playerType = At( data, size, b + 1 );
		slot.side = At( data, size, b + 2 );
		slot.team = At( data, size, b + 3 );
		slot.colour = At( data, size, b + 4 );
		slot.handicap = At( data, size, b + 5 );
	}
	NullSender	sender;
	StagingRows rows( sender );
	rows.Enter( local, host );
	for ( int frame = 0; frame < 3; frame++ ) {
		if ( rows.Sync() ) {
			break;
		}
		rows.BalanceClosedRows();
		if ( rows.GetVisibleRows() != g_GameSetup.playerCount ) {
			rows.SetRowCount( g_GameSetup.playerCount );
		}
		rows.SendRowChanges();
	}
	int32_t held = 0;
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		const StagingRow &r = rows.Row( i );
		held += r.hasRecord ? 1 : 0;
		if ( r.side < -1 || r.side > 1 || r.colour < -1 || r.colour > 7 || r.handicap < -1 || r.handicap > 4 || r.team < -1 ||
			 r.team >= ( r.teamItems > 0 ? r.teamItems : 1 ) || r.selector < -1 || r.selector > 2 ) {
			abort();
		}
	}
	if ( held != rows.GetRecordCount() || held > StagingRows::ROWS ) {
		abort();
	}
	g_GameSetup.Reset();
	return 0;
}
