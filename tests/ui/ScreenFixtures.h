/*
 * Supplies the screen tests with definitions full of predictable values and with the helpers that
 * turn them into bytes and back. BuildFullTemplate creates one element for each name in
 * AllScreenKinds, fills it through FillDefinition and MakeKey with a seed that grows by one per
 * element, and appends it to the template. RecordBytes and ReadRecord deal with a single
 * definition at a version the caller names, while ReadTemplateBytes reads a whole template through
 * Q_File. Tests compare against the literal values set here, so changing a number means changing
 * them as well.
 */
#ifndef TESTS_UI_SCREENFIXTURES_H
#define TESTS_UI_SCREENFIXTURES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "tools/ScreenTemplateSource.h"
#include "tools/ScreenTemplateWriter.h"

// The ten versions and one between two of them.
inline const std::vector<float> &AllScreenVersions() {
	static const std::vector<float> v = { 1.00f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f, 1.06f, 1.07f, 1.08f, 1.09f };
	return v;
}

// The first version a list exists in (kind by control type).
inline float FirstVersionOfKind( int32_t type ) {
	// The default covers the kinds present from the start; a table, for example, is absent from
	// 1.00 to 1.03.
	switch ( type ) {
		case CONTROL_TABLE: return 1.04f;
		case CONTROL_MODEL_VIEW: return 1.02f;
		case CONTROL_EFFECT: return 1.08f;
		default: return 1.00f;
	}
}

// These are the names NewScreenElement takes. Their order also fixes the seeds in
// BuildFullTemplate: image gets 1, button 2, and so on to effect with 13.
inline const std::vector<std::string> &AllScreenKinds() {
	static const std::vector<std::string> k = { "image", "button", "checkbox", "optionlist", "text", "edit", "list",
												"table", "combo", "progressbar", "slider", "modelview", "effect" };
	return k;
}

// A key of every field distinct from the defaults; `extras` differ by `seed` unless `sameExtras`.
inline Q_ElementKey6C MakeKey( uint32_t seed, bool sameExtras ) {
	Q_ElementKey6C k;
	k.Position = Q_Vector( 0.1f * seed, 0.2f * seed, 0.3f + seed, 0.5f );
	k.Width = 0.25f + seed;
	k.Height = 0.125f + seed;
	k.Color = Q_Color( 0x11223300u + seed );
	k.SecondaryColor = Q_Color( 0x44556600u + seed );
	// Steps of 16 leave the low four bits to the seed, so the colours stay distinct for seeds
	// below 16; index 2 with seed 3 ends in 0x23. BuildFullTemplate stays within that, its largest
	// key seed being 15.
	for ( uint32_t i = 0; i < 6; i++ ) {
		*k.GetExtraColor( i ) = Q_Color( 0xA0B0C000u + 16 * i + ( sameExtras ? 0 : seed ) );
	}
	return k;
}

// Gives every listed field a value of its own, text ids, a binding and two keys (times 0.2 and 0.7).
inline void FillDefinition( Q_ElementDefinition &d, uint32_t seed, bool sameExtras ) {
	std::vector<ScreenField> fields;
	ListScreenFields( d, fields );
	// Starting at seed * 100 keeps the numbers of different elements apart as long as a definition
	// lists fewer than 100 fields.
	uint32_t n = seed * 100;
	for ( const ScreenField &f : fields ) {
		n++;
		switch ( f.type ) {
			// The result lies between 2 and 201: it fits a byte and can't be mistaken for a flag's
			// 0 or 1.
			case ScreenField::U8: *static_cast<uint8_t *>( f.value ) = static_cast<uint8_t>( 2 + n % 200 ); break;
			case ScreenField::S32: *static_cast<int32_t *>( f.value ) = static_cast<int32_t>( 1000 + n ); break;
			// Multiples of 0.25 are exact in a float at this size, so they can be compared with
			// ==; n = 101 gives 25.75.
			case ScreenField::F32: *static_cast<float *>( f.value ) = 0.5f + 0.25f * n; break;
			case ScreenField::COLOR: static_cast<Q_Color *>( f.value )->value = 0x01020300u + n; break;
			case ScreenField::QUATERNION:
				*static_cast<Q_Quaternion *>( f.value ) = Q_Quaternion( 0.5f * n, 1.0f + n, 2.0f + n, 3.0f + n );
				break;
		}
	}
	d.TextIds.Append( 7 + seed );
	d.TextIds.Append( 9 + seed );
	EventBinding b;
	b.EventCode = 4;
	b.Actions.Append( UiAction{ 0, 3, 0 } );
	b.Actions.Append( UiAction{ 2, 0, 17 } );
	d.EventBindings.Append( b );
	if ( d.GetType() == CONTROL_OPTION_LIST ) {
		static_cast<Q_OptionListDefinition &>( d ).ItemTextIds.Append( 31 );
	}
	if ( d.GetType() == CONTROL_LIST || d.GetType() == CONTROL_COMBO ) {
		static_cast<Q_ListDefinition &>( d ).ItemTextIds.Append( 32 );
		static_cast<Q_ListDefinition &>( d ).ItemTextIds.Append( 33 );
	}
	if ( d.GetType() == CONTROL_TABLE ) {
		Q_TableDefinition &t = static_cast<Q_TableDefinition &>( d );
		t.Columns = new TableColumn[2];
		t.ColumnCount = 2;
		t.Columns[0] = TableColumn{ 5, Q_Color( 0xFF102030u ), 0, 2 };
		t.Columns[1] = TableColumn{ 6, Q_Color( 0xFF405060u ), 1, 0 };
	}
	if ( d.GetType() == CONTROL_COMBO ) { // the list part's own keys, then the combo's
		Q_ComboDefinition &c = static_cast<Q_ComboDefinition &>( d );
		// The qualified call reaches the list part's AddKey instead of the combo's own. Seed + 5
		// differs from the + 1 and + 2 used below, so mixing up the two sets of keys changes the
		// values.
		c.Q_ListDefinition::AddKey( MakeKey( seed + 5, sameExtras ), 0.6f );
	}
	d.AddKey( MakeKey( seed + 2, sameExtras ), 0.7f );
	d.AddKey( MakeKey( seed + 1, sameExtras ), 0.2f ); // before the first: keeps its values
}

inline std::vector<uint8_t> RecordBytes( float version, const Q_ElementDefinition &d ) {
	ByteSink sink;
	WriteElementDefinition( sink, version, d );
	return sink.bytes;
}

// Reads one record from the bytes; false also when bytes remain.
inline bool ReadRecord( const std::vector<uint8_t> &bytes, float version, Q_ElementDefinition &d ) {
	Q_ByteReader r( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	// The remaining bytes are looked at only after a successful read; the check catches a reader
	// that consumes less than the writer produced.
	return d.Read( r, version ) && r.GetRemaining() == 0;
}

// Returns false if the memory file can't be opened or the chunk can't be read. The result is held
// in a local so that the file is closed on failure too. After a failed read `t` may hold the lists
// read so far.
inline bool ReadTemplateBytes( const std::vector<uint8_t> &bytes, Q_ScreenTemplate &t ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	const bool read = t.ReadChunk( file );
	file.Close();
	return read;
}

// A template with one filled element of every kind, two tooltips, a group, a region and three events.
inline void BuildFullTemplate( Q_ScreenTemplate &t, bool sameExtras ) {
	t.FreePools();
	t.TextTableId = 30;
	t.TimelineDuration = 2500;
	uint32_t seed = 1;
	for ( const std::string &kind : AllScreenKinds() ) {
		// The append takes a reference and the unique_ptr keeps ownership, so the element is
		// deleted at the end of each pass.
		std::unique_ptr<Q_ElementDefinition> d( NewScreenElement( kind ) );
		FillDefinition( *d, seed++, sameExtras );
		AppendScreenElement( t, *d );
	}
	for ( int i = 0; i < 2; i++ ) {
		Q_TooltipDefinition tip;
		// The second tooltip has an empty text, to cover a string of length zero.
		tip.Text.AssignNarrow( i == 0 ? "Opens the map" : "" );
		tip.TooltipId = 40 + i;
		tip.MaxWidth = 0.5f;
		tip.BackgroundColor = Q_Color( 0x80FF0000u );
		AppendScreenDefinition( t.Tooltips, tip );
	}
	ControlGroup g;
	g.GroupId = 3;
	g.Flag = 1;
	g.Members.Append( 1 );
	g.Members.Append( 2 );
	t.ControlGroups.Append( g );
	InputRegion r;
	r.Id = 9;
	r.Rect.left = 0.1f;
	r.Rect.top = 0.2f;
	r.Rect.right = 0.8f;
	r.Rect.bottom = 0.9f;
	r.Disabled = 1;
	t.InputRegions.Append( r );
	for ( int i = 0; i < 3; i++ ) {
		TimedEvent e;
		// Gives times 0.25, 0.5 and 0.75 with labels 10, 11 and 12. Only the middle event blocks
		// input and only the last has NoSkip, so swapped flags or events show up.
		e.Time = 0.25f * ( i + 1 );
		e.Label = 10 + i;
		e.BlockInput = static_cast<uint8_t>( i == 1 );
		e.NoSkip = static_cast<uint8_t>( i == 2 );
		e.Actions.Append( UiAction{ i, 11, 5 } );
		AddScreenTimedEvent( t, e );
	}
}

#endif
