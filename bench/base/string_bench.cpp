/*
 * Times formatting, narrowing and replacing text in the string classes. Each loop rebuilds or
 * changes its text, so the work is needed again in every iteration.
 */
#include "base/Q_FixedString.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"

#include <benchmark/benchmark.h>

static void BM_FormatNarrow( benchmark::State &state ) {
	Q_String text;
	for ( auto _ : state ) {
		text.Format( "%s %d of %d: %.2f%%", "Loading", 17, 250, 6.8 );
		benchmark::DoNotOptimize( text.GetBuffer() );
	}
}
BENCHMARK( BM_FormatNarrow );

static void BM_FormatWideIntoPath( benchmark::State &state ) {
	const char16_t *folder = u"Data\\Levels";
	for ( auto _ : state ) {
		// Gives Data\Levels\mission007.lvl.
		Q_PathString path( u"%s\\%s%03d.lvl", folder, u"mission", 7 );
		benchmark::DoNotOptimize( path.GetBuffer() );
	}
}
BENCHMARK( BM_FormatWideIntoPath );

static void BM_NarrowCopy( benchmark::State &state ) {
	Q_PathString path( u"Data\\Textures\\Units\\caf\u00E9_knight_diffuse.tga" );
	for ( auto _ : state ) {
		// Changing the text before each GetNarrow call keeps an earlier narrow result from still
		// being valid. The Delete afterwards takes the character off again, so the path does not
		// grow.
		path.AppendWide( u"x" );
		benchmark::DoNotOptimize( path.GetNarrow() );
		path.Delete( path.GetLength() - 1, 1 );
	}
}
BENCHMARK( BM_NarrowCopy );

static void BM_FindAndReplace( benchmark::State &state ) {
	Q_String source( u"the quick brown fox jumps over the lazy dog and the cat" );
	Q_String pattern( u"the" ), replacement( u"a" );
	for ( auto _ : state ) {
		// Replace edits in place, so a copy is needed: after one pass the three matches would be
		// gone.
		Q_String text( source );
		benchmark::DoNotOptimize( text.Replace( pattern, replacement, false ) );
	}
}
BENCHMARK( BM_FindAndReplace );
