// A table of 1000 rows of three 8-character cells in a font built in code, on the recording device at
// 800 x 600: sorted by its first column (the direction toggles each time), and one wheel step.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "TextBench.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_TableControl.h"

namespace {

// Builds the same table for both benchmarks. The 1000 rows at height 0.04 add up to 40.0 against a
// table height of 0.6, so there is a long way to scroll.
void FillTable( TextBench &bench, Q_TableControl &table, const TableColumn *defs ) {
	table.SetHeaderHeight( 0.05f );
	table.SetRowHeight( 0.04f );
	table.SetPosition( 0.1f, 0.1f );
	table.SetSize( 0.6f, 0.6f );
	table.GetVerticalScrollBar().SetThickness( 0.03f );
	table.SetColumns( defs, 3 );
	// The fixed seed gives the same cell texts on each run, so timings compare like with like.
	std::mt19937 random( 7 );
	for ( int i = 0; i < 1000; i++ ) {
		Q_TableRow *row = table.AddRow();
		for ( uint32_t c = 0; c < 3; c++ ) {
			std::u16string text;
			for ( int k = 0; k < 8; k++ ) {
				text.push_back( static_cast<char16_t>( u'A' + random() % 26 ) );
			}
			row->cells[c].SetFont( bench.handle );
			row->cells[c].SetSize( 17.0f / 600.0f );
			row->cells[c].SetText( text );
		}
	}
}

void BM_TableSort1000( benchmark::State &state ) {
	TextBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	const TableColumn defs[3];
	Q_TableControl	  table;
	FillTable( bench, table, defs );
	for ( auto _ : state ) {
		// After the first pass the rows are already ordered by this column, so later passes time
		// turning a sorted table round, not sorting shuffled rows.
		table.SortByColumn( 0 );
		benchmark::DoNotOptimize( table.GetRow( 0 ) );
	}
	// The font and the device belong to bench, so the table lets go of its resources while both
	// still exist.
	table.ReleaseResources();
}
BENCHMARK( BM_TableSort1000 )->Unit( benchmark::kMicrosecond );

void BM_TableWheelStep1000( benchmark::State &state ) {
	TextBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	const TableColumn defs[3];
	Q_TableControl	  table;
	FillTable( bench, table, defs );
	int32_t direction = -1;
	for ( auto _ : state ) {
		table.OnMouseWheel( direction );
		const float p = table.GetVerticalScrollBar().GetScrollPosition();
		// Turns round at either end and otherwise keeps going: 1.0 gives 1, 0.0 gives -1, and 0.5
		// leaves the direction as it was. Without it the wheel would soon push against the end of
		// the range.
		direction = p >= 1.0f ? 1 : ( p <= 0.0f ? -1 : direction );
	}
	table.ReleaseResources();
}
BENCHMARK( BM_TableWheelStep1000 )->Unit( benchmark::kMicrosecond );

} // namespace
