// Screen templates: a "SCRN" chunk read from memory. What reads is written back in its version, read again and
// written again to the same bytes; then copied, cleared, and every definition's animation evaluated and edited.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "tools/ScreenTemplateWriter.h"
#include "ui/Q_ScreenTemplate.h"

namespace {

// False covers a buffer that cannot be opened as well as a chunk that is refused, and callers
// treat both alike. The file is closed on either result of ReadChunk.
bool ReadBytes( const uint8_t *data, size_t size, Q_ScreenTemplate &t ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = t.ReadChunk( file );
	file.Close();
	return read;
}

// Keys are added and removed on a local copy only, so the list being walked keeps its definitions
// as they were read.
template <class D>
void Exercise( Q_DefinitionPool<D> &pool ) {
	for ( auto *n = pool.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		D			  &d = *n->data;
		Q_ElementKey6C out;
		// The times cover both ends of the range 0 to 1, points inside it, and a time on either
		// side, -1 and 2.
		for ( float t : { -1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 2.0f } ) {
			d.Evaluate( out, t );
			Q_Vector p;
			Q_Color	 c;
			float	 w = 0.0f, h = 0.0f;
			d.EvaluatePosition( t, p );
			d.EvaluateSize( t, w, h );
			d.EvaluateColor( t, c );
			d.EvaluateExtraColor( 5, t, c );
			FuzzTouch( &out.Position, sizeof( out.Position ) );
		}
		D copy;
		copy = d;
		// out still holds the evaluation at 2.0, the last time of the loop, and is used as the new
		// key.
		copy.AddKey( out, 0.4f );
		// Without the check, a copy with no keys would ask for the key at index -1.
		if ( copy.GetKeyCount() > 0 ) {
			copy.RemoveKey( copy.GetKey( copy.GetKeyCount() - 1 ) );
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_ScreenTemplate t;
	if ( !ReadBytes( data, size, t ) ) {
		return 0;
	}
	float version = 0.0f;
	// Bytes 8 to 11 are copied because the input need not be aligned for a float. The later
	// writings reuse this version.
	std::memcpy( &version, data + 8, 4 );
	const std::vector<uint8_t> first = ScreenTemplateBytes( version, t );
	Q_ScreenTemplate		   again;
	// Two writings are compared, not a writing with the input, so an input that stores the same
	// template differently is no failure.
	if ( !ReadBytes( first.data(), first.size(), again ) || ScreenTemplateBytes( version, again ) != first ) {
		abort();
	}
	Q_ScreenTemplate copy;
	copy.CopyFrom( t );
	if ( ScreenTemplateBytes( version, copy ) != first || copy.GetControlCount() != t.GetControlCount() ) {
		abort();
	}
	Exercise( t.Images );
	Exercise( t.Buttons );
	Exercise( t.CheckBoxes );
	Exercise( t.OptionLists );
	Exercise( t.Texts );
	Exercise( t.Edits );
	Exercise( t.Lists );
	Exercise( t.Tables );
	Exercise( t.Combos );
	Exercise( t.ProgressBars );
	Exercise( t.Sliders );
	Exercise( t.ModelViews );
	Exercise( t.Effects );
	for ( uint32_t i = 0; i < t.TimedEventCount; i++ ) {
		const TimedEvent *e = t.FindEventByLabel( t.TimedEvents[i].Label );
		if ( e != nullptr ) {
			FuzzTouch( &e->Time, sizeof( e->Time ) );
		}
	}
	t.Clear();
	copy.FreePools();
	return 0;
}
