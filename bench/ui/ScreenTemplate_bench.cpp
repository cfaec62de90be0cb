/*
 * Times the reading of a screen template from memory. The template is assembled and serialized
 * once before the loop; each iteration then opens the same bytes afresh and reads them into one
 * reused template object.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "tools/ScreenTemplateSource.h"
#include "tools/ScreenTemplateWriter.h"

namespace {

// A 1.09 template of 320 definitions of the kinds a screen has most (images, texts, buttons), two keys each.
std::vector<uint8_t> KeyedTemplate() {
	Q_ScreenTemplate t;
	for ( int i = 0; i < 320; i++ ) {
		Q_ElementKey6C key;
		key.Position = Q_Vector( 0.001f * i, 0.002f * i, 0.0001f, 1.0f );
		key.Width = 0.1f;
		key.Height = 0.05f;
		Q_ImageDefinition	 image;
		Q_TextDefinition	 text;
		Q_ButtonDefinition	 button;
		// The kinds take turns by i % 3, giving 107 images, 107 texts and 106 buttons. The casts
		// give the three branches a common type, so d refers to the chosen local itself.
		Q_ElementDefinition &d = i % 3 == 0 ? static_cast<Q_ElementDefinition &>( image ) : i % 3 == 1 ? static_cast<Q_ElementDefinition &>( text ) :
																										 static_cast<Q_ElementDefinition &>( button );
		d.UniqueId = i + 1;
		d.Id = i;
		d.TextIds.Append( static_cast<uint32_t>( i ) );
		d.AddKey( key, 1.0f );
		d.AddKey( key, 0.0f );
		AppendScreenElement( t, d );
	}
	return ScreenTemplateBytes( 1.09f, t );
}

void BM_ReadKeyedTemplate( benchmark::State &state ) {
	const std::vector<uint8_t> bytes = KeyedTemplate();
	Q_ScreenTemplate		   t;
	for ( auto _ : state ) {
		// Empties what the previous iteration read before the object is filled again; this is part
		// of the measured time.
		t.FreePools();
		Q_File file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		if ( !t.ReadChunk( file ) ) {
			state.SkipWithError( "the template did not read" );
			return;
		}
		benchmark::DoNotOptimize( t.GetControlCount() );
	}
	state.counters["bytes"] = static_cast<double>( bytes.size() );
}
BENCHMARK( BM_ReadKeyedTemplate )->Unit( benchmark::kMicrosecond );

} // namespace
