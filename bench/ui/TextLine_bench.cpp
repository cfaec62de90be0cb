// A 1000-character line of a font built in code on the recording device at 800 x 600: laid out and placed,
// wrapped at 0.3 of the width, and queued for drawing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TextBench.h"

namespace {

void BM_TextLineLayout1000( benchmark::State &state ) {
	TextBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	Q_TextLine line = bench.Line();
	for ( auto _ : state ) {
		line.SetText( bench.text );
		line.SetPosition( 0.01f, 0.5f );
		benchmark::DoNotOptimize( line.GetPixelWidth() );
	}
}
BENCHMARK( BM_TextLineLayout1000 );

void BM_TextLineWrap1000( benchmark::State &state ) {
	TextBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	Q_TextLine line = bench.Line();
	line.SetText( bench.text );
	std::vector<Q_TextLine> lines;
	for ( auto _ : state ) {
		line.WrapIntoLines( 0.3f, lines );
		benchmark::DoNotOptimize( lines.size() );
	}
}
BENCHMARK( BM_TextLineWrap1000 );

void BM_TextLineQueue1000( benchmark::State &state ) {
	TextBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	Q_TextLine line = bench.Line();
	line.SetText( bench.text );
	line.SetPosition( 0.0f, 0.5f );
	line.SetClipRect( Q_Rect( 0.0f, 0.0f, 10.0f, 1.0f ) ); // the whole line inside
	for ( auto _ : state ) {
		line.Draw();
		state.PauseTiming();
		g_InterfaceDrawList.ClearNodes();
		state.ResumeTiming();
	}
}
BENCHMARK( BM_TextLineQueue1000 );

} // namespace
