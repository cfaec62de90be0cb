/*
 * Turns the rasterizer's display modes, the loaded key and theme tables and a profile's bindings
 * and playlists into list lines, and turns list lines back into profile data. It keeps no state of
 * its own: callers pass in the controls, text tables and profile arrays. Table rows are reached
 * through Category, Action and Theme, which give null for an absent row, and texts through Lookup,
 * which gives an empty string on failure. Key rows go from CollectCategoryBindings to the page and
 * back through StoreBindings; playlists go out through FillPlaylist and come back through
 * ReadPlaylist, matched by name.
 */
#include "menus/OptionLists.h"

#include <algorithm>

#include "base/Q_Fatal.h"
#include "database/DatLoader.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/Q_ListControl.h"

namespace OptionLists {

namespace {

// The null test comes before the length is trusted, so an unloaded table has no rows, and the
// loader is not asked for a row outside the table.
bool HasRow( int32_t table, int32_t row ) {
	return row >= 0 && g_DatabaseTables[table] != nullptr && static_cast<uint32_t>( row ) < g_DatabaseTableLengths[table];
}

// Folds "out of range" and "row marked absent" into one null, so callers need a single test.
// Action and Theme follow the same pattern.
const TwoValueRecord *Category( int32_t row ) {
	return HasRow( CATEGORY_TABLE, row ) && DatLoader::GetTable40Row( row )->IsPresent() ? DatLoader::GetTable40Row( row ) : nullptr;
}

const KeyBindingRecord *Action( int32_t row ) {
	return HasRow( ACTION_TABLE, row ) && DatLoader::GetKeyBinding( row )->IsPresent() ? DatLoader::GetKeyBinding( row ) : nullptr;
}

const TwoValueRecord *Theme( int32_t row ) {
	return HasRow( THEME_TABLE, row ) && DatLoader::GetTable81Row( row )->IsPresent() ? DatLoader::GetTable81Row( row ) : nullptr;
}

// The output is cleared first, so a missing table or a negative id leaves an empty text instead of
// the caller's previous one. GetBindingRowText relies on this by passing -1 for an action without
// a row.
void Lookup( Q_TextTableHandle table, int32_t id, Q_String &out ) {
	out.Clear();
	if ( table != nullptr && table->data != nullptr && id >= 0 ) {
		table->data->GetText( static_cast<uint32_t>( id ), out );
	}
}

const Q_Color WHITE( 1.0f, 1.0f, 1.0f, 1.0f );

} // namespace

// ---- display modes ----

void GetResolution( int32_t mode, uint32_t &width, uint32_t &height ) {
	// Indexed by mode - 2: mode 4 reads SIZES[2], which is 1024 x 768. The range test below must
	// match the eight entries.
	static const uint32_t SIZES[8][2] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1152, 864 }, { 1280, 960 }, { 1280, 1024 }, { 1600, 900 }, { 1600, 1200 } };
	if ( mode < 2 || mode > 9 ) {
		FatalAssert( u"Invalid resolution detected!", u"MenuManager::GetResolution", u"MenuManager", 1295 );
		// Both outputs are still set after the assert, so a caller does not go on with stale sizes
		// should it return.
		width = height = 0;
		return;
	}
	width = SIZES[mode - 2][0];
	height = SIZES[mode - 2][1];
}

void GetColorDepth( int32_t format, uint32_t &bits ) {
	if ( format == 22 ) {
		bits = 32;
	} else if ( format == 23 ) {
		bits = 16;
	} else {
		FatalAssert( u" Invalid color depth detected!", u"MenuManager::GetColorDepth", u"MenuManager", 1318 );
		bits = 0;
	}
}

int32_t FindNearestDisplayMode( uint32_t width, uint32_t height, uint32_t depth, const DisplayMode *modes, uint32_t count ) {
	int32_t	 best = 0;
	uint32_t bestSize = 0xFFFFFFFFu, bestDepth = 0xFFFFFFFFu;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t w = 0, h = 0, d = 0;
		GetResolution( modes[i].modeIndex, w, h );
		GetColorDepth( modes[i].displayFormat, d );
		// The subtractions may wrap, but the squares come out right modulo 2^32: 640 - 800 wraps,
		// yet its square is 25600, as for 160.
		const uint32_t dw = width - w, dh = height - h, dd = depth - d;
		const uint32_t r = dw * dw + dh * dh;
		const uint32_t c = dd * dd;
		// Both distances must hold or improve, so order matters. Wanting 1024 x 768 at 32 bits,
		// 800 x 600 at 32 scores 78400 and 0; a following 1024 x 768 at 16 scores 0 and 256 and is
		// refused for its depth.
		if ( r <= bestSize && c <= bestDepth ) {
			best = static_cast<int32_t>( i );
			bestSize = r;
			bestDepth = c;
		}
	}
	return best;
}

int32_t FindNearestDisplayMode( uint32_t width, uint32_t height, uint32_t depth ) {
	const uint32_t count = Q_Rasterizer::GetDisplayModeCount();
	DisplayMode	   modes[64];
	uint32_t	   n = 0;
	// Modes past the 64th are not considered. Within that limit the result is also the
	// rasterizer's own index, which the video page uses as a list line.
	for ( uint32_t i = 0; i < count && n < 64; i++ ) {
		Q_Rasterizer::GetSupportedDisplayMode( i, modes[n++] );
	}
	return FindNearestDisplayMode( width, height, depth, modes, n );
}

void FormatDisplayMode( const DisplayMode &mode, Q_String &out ) {
	uint32_t w = 0, h = 0, d = 0;
	GetResolution( mode.modeIndex, w, h );
	GetColorDepth( mode.displayFormat, d );
	// Gives for example "1024 x 768, 32bpp". FormatOptionsTrace searches for the part up to the
	// comma, so a change of this format must be made there too.
	out.Format( "%d%s%d%s%d%s", int( w ), " x ", int( h ), ", ", int( d ), "bpp" );
}

bool GetSupportedMode( int32_t index, DisplayMode &mode ) {
	if ( index < 0 || static_cast<uint32_t>( index ) >= Q_Rasterizer::GetDisplayModeCount() ) {
		return false;
	}
	Q_Rasterizer::GetSupportedDisplayMode( static_cast<uint32_t>( index ), mode );
	return true;
}

void FillDisplayModeList( Q_ListControl *list ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	const uint32_t count = Q_Rasterizer::GetDisplayModeCount();
	// Line i must stay mode i: the video page hands the selected line straight to
	// GetSupportedMode.
	for ( uint32_t i = 0; i < count; i++ ) {
		DisplayMode mode;
		Q_Rasterizer::GetSupportedDisplayMode( i, mode );
		Q_String text;
		FormatDisplayMode( mode, text );
		list->AddItem( text, WHITE, 0 );
	}
}

// ---- key bindings ----

int32_t GetModifierTextId( uint32_t modifiers ) {
	// Each mask covers two bits, and either bit counts as the modifier being held: 17 has one bit
	// of MODS_CTRL and one of MODS_ALT and gives 301. The larger combinations are tested first
	// because the single tests would also match them.
	const bool ctrl = ( modifiers & MODS_CTRL ) != 0, shift = ( modifiers & MODS_SHIFT ) != 0, alt = ( modifiers & MODS_ALT ) != 0;
	if ( ctrl && shift && alt ) {
		return 300;
	}
	if ( ctrl && alt ) {
		return 301;
	}
	if ( ctrl && shift ) {
		return 302;
	}
	if ( shift && alt ) {
		return 303;
	}
	if ( ctrl ) {
		return 304;
	}
	if ( alt ) {
		return 305;
	}
	return shift ? 306 : 0;
}

// Two bindings are compared by exact modifier bits, so both bits of a pair are set before storing:
// 1 becomes 3, and 5 becomes 15. Bits outside the three masks are dropped.
uint32_t WidenModifiers( uint32_t modifiers ) {
	uint32_t out = 0;
	if ( modifiers & MODS_CTRL ) {
		out |= MODS_CTRL;
	}
	if ( modifiers & MODS_SHIFT ) {
		out |= MODS_SHIFT;
	}
	if ( modifiers & MODS_ALT ) {
		out |= MODS_ALT;
	}
	return out;
}

void FillKeyCategoryList( Q_ListControl *list, Q_TextTableHandle pageTexts ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	int32_t last = 0;
	// Each pass picks the lowest display order above the last one taken, so no sorted copy is
	// needed. Rows with an order of 0 or less are not listed, and of equal orders the lowest row
	// wins while the others are passed over.
	for ( ;; ) {
		int32_t next = -1;
		for ( int32_t i = 0; i < CATEGORY_ROWS; i++ ) {
			const TwoValueRecord *c = Category( i );
			if ( c != nullptr && c->value2 > last && ( next < 0 || c->value2 < Category( next )->value2 ) ) {
				next = i;
			}
		}
		if ( next < 0 ) {
			return;
		}
		const TwoValueRecord *c = Category( next );
		last = c->value2;
		// A category without a name id adds no line, but its order has been consumed. The line's
		// data is the category row.
		if ( c->value1 > 0 ) {
			Q_String name;
			Lookup( pageTexts, c->value1, name );
			list->AddItem( name, WHITE, next );
		}
	}
}

// The key page passes a list line as n, so line and category agree as long as the listed orders
// run 1, 2, 3 without a gap.
int32_t GetKeyCategoryByOrder( int32_t n ) {
	for ( int32_t i = 0; i < CATEGORY_ROWS; i++ ) {
		const TwoValueRecord *c = Category( i );
		if ( c != nullptr && c->value2 == n + 1 ) {
			return i;
		}
	}
	return -1;
}

int32_t CollectCategoryBindings( const ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], int32_t category,
								 BindingItem *items, int32_t capacity ) {
	// the category's actions by ascending display order above 0; of equal orders only the first index counts
	struct Entry {
		int32_t order, action;
	};
	Entry	entries[ACTION_ROWS];
	int32_t n = 0;
	for ( int32_t i = 0; i < ACTION_ROWS; i++ ) {
		const KeyBindingRecord *a = Action( i );
		if ( a != nullptr && a->value1 == category && a->value3 > 0 ) {
			entries[n++] = { a->value3, i };
		}
	}
	// The sort has to be stable: entries were gathered by rising index, and the duplicate test
	// below keeps the first of each run of equal orders.
	std::stable_sort( entries, entries + n, []( const Entry &x, const Entry &y ) { return x.order < y.order; } );
	int32_t count = 0;
	for ( int32_t k = 0; k < n; k++ ) {
		if ( k > 0 && entries[k].order == entries[k - 1].order ) {
			continue;
		}
		const int32_t action = entries[k].action;
		// Actions without a name id are left out after the duplicate test, so such an action still
		// hides later ones of the same order. Once the capacity is reached the rest is dropped.
		if ( Action( action )->value2 < 1 || count >= capacity ) {
			continue;
		}
		const ProfileKeyBinding &b = bindings[action];
		items[count++] = { action, b.key == -1 ? 0 : b.key, b.modifiers };
	}
	return count;
}

void GetBindingRowText( const BindingItem &item, Q_TextTableHandle pageTexts, Q_TextTableHandle keyNames, Q_String &name,
						Q_String &key ) {
	const KeyBindingRecord *a = Action( item.action );
	Lookup( pageTexts, a != nullptr ? a->value2 : -1, name );
	// a stored key outside the table's codes has no name: an empty text
	Q_String keyText;
	if ( item.key >= 0 && item.key <= 255 ) {
		Lookup( keyNames, item.key, keyText );
	}
	const int32_t modifierId = GetModifierTextId( item.modifiers );
	Q_String	  modifierText;
	if ( modifierId != 0 ) {
		Lookup( keyNames, modifierId, modifierText );
	}
	// Without a modifier name the cell is just the key name. Otherwise the parts are joined as
	// modifier+key, and the name for value6 follows as a third part if there is one.
	if ( modifierText.IsEmpty() ) {
		key = keyText;
		return;
	}
	key = modifierText;
	key.Append( Q_String( "+" ) );
	key.Append( keyText );
	Q_String extra;
	if ( a != nullptr && a->value6 != 0 ) {
		Lookup( keyNames, a->value6, extra );
	}
	if ( !extra.IsEmpty() ) {
		key.Append( Q_String( "+" ) );
		key.Append( extra );
	}
}

void StoreBindings( ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], const BindingItem *items, int32_t count ) {
	for ( int32_t i = 0; i < count; i++ ) {
		// A default BindingItem has action -1 and is skipped here instead of writing before the
		// table.
		if ( items[i].action >= 0 && items[i].action < ACTION_ROWS ) {
			bindings[items[i].action] = { items[i].key, items[i].modifiers, 1 };
		}
	}
}

bool CanShareKey( int32_t a, int32_t b ) {
	const KeyBindingRecord *ra = Action( a ), *rb = Action( b );
	if ( ra == nullptr || rb == nullptr ) {
		return false;
	}
	// string1: the groups it may share with; string2: its own group first
	if ( ra->string2.Equals( rb->string2 ) ) {
		return false;
	}
	// The test has a direction: the first letter of a's string2 must occur in b's string1. With
	// "A" for a and "AB" for b they may share; swapping the arguments can give another answer. An
	// empty string2 for a shares with none.
	return !ra->string2.IsEmpty() && rb->string1.FindChar( ra->string2[0] ) >= 0;
}

int32_t FindKeyConflict( const ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], int32_t action ) {
	const KeyBindingRecord *given = Action( action );
	if ( given == nullptr ) {
		return -1;
	}
	for ( int32_t i = 0; i < ACTION_ROWS; i++ ) {
		const KeyBindingRecord *other = Action( i );
		if ( i == action || other == nullptr ) {
			continue;
		}
		// A clash needs the same key, the same modifier bits and the same value6, between two
		// actions that may not share. The stored bits must therefore have gone through
		// WidenModifiers.
		if ( !CanShareKey( action, i ) && other->value6 == given->value6 && bindings[i].key == bindings[action].key &&
			 bindings[i].modifiers == bindings[action].modifiers ) {
			return i;
		}
	}
	return -1;
}

// ---- music ----

void GetThemeName( int32_t theme, Q_TextTableHandle texts, Q_String &out ) {
	const TwoValueRecord *t = theme < THEME_ROWS ? Theme( theme ) : nullptr;
	if ( t == nullptr ) {
		out.Clear();
		return;
	}
	Lookup( texts, t->value2, out );
}

void FillThemeList( Q_ListControl *list, int32_t side, Q_TextTableHandle texts ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	for ( int32_t i = 0; i < THEME_ROWS; i++ ) {
		const TwoValueRecord *t = Theme( i );
		if ( t != nullptr && t->value1 == side ) {
			Q_String name;
			GetThemeName( i, texts, name );
			list->AddItem( name, WHITE, i );
		}
	}
}

int32_t FindThemeByName( const Q_String &text, Q_TextTableHandle texts ) {
	for ( int32_t i = 0; i < THEME_ROWS; i++ ) {
		if ( Theme( i ) == nullptr ) {
			continue;
		}
		Q_String name;
		GetThemeName( i, texts, name );
		if ( name.Equals( text ) ) {
			return i;
		}
	}
	return -1;
}

int32_t PlaylistPart( int32_t side ) { return side == 1 ? 1 : 0; }

void FillPlaylist( Q_ListControl *list, const ProfileMusic &music, int32_t side, Q_TextTableHandle texts ) {
	if ( list == nullptr ) {
		return;
	}
	list->Clear();
	if ( side != 1 && side != 2 ) {
		return;
	}
	const int32_t part = PlaylistPart( side );
	int32_t		  count = music.lengths[part];
	// The stored length is clamped before it is used as a loop bound: -1 reads as 0 and 40 as 32.
	count = count < 0 ? 0 : ( count > PLAYLIST_TRACKS ? PLAYLIST_TRACKS : count );
	for ( int32_t i = 0; i < count; i++ ) {
		// a stored track outside the table's rows (a file's byte, or 255 for a name not found) is skipped
		if ( music.playlists[part][i] >= THEME_ROWS ) {
			continue;
		}
		Q_String name;
		GetThemeName( music.playlists[part][i], texts, name );
		list->AddItem( name, WHITE, music.playlists[part][i] );
	}
}

void ReadPlaylist( const Q_ListControl *list, ProfileMusic &music, int32_t side, Q_TextTableHandle texts ) {
	const int32_t part = PlaylistPart( side );
	int32_t		  lines = list != nullptr ? static_cast<int32_t>( list->GetItemCount() ) : 0;
	// the part holds 32 tracks: a longer list would write into the other part and the counts
	lines = lines > PLAYLIST_TRACKS ? PLAYLIST_TRACKS : lines;
	// A missing list counts as empty and sets the length to 0. Lines that FillPlaylist skipped are
	// gone from the list, so the tracks behind them also leave the profile data here.
	music.lengths[part] = lines;
	for ( int32_t i = 0; i < lines; i++ ) {
		Q_String text;
		list->GetItemText( i, text );
		// Lines are matched by their text, not their item data, so two tracks of one name both
		// resolve to the lower row.
		const int32_t theme = FindThemeByName( text, texts );
		music.playlists[part][i] = theme < 0 ? NO_THEME : static_cast<uint8_t>( theme );
	}
}

} // namespace OptionLists
