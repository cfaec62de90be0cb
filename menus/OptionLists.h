#ifndef MENUS_OPTIONLISTS_H
#define MENUS_OPTIONLISTS_H

#include <cstdint>

#include "base/Q_String.h"
#include "base/Q_TextTable.h"
#include "persist/PlayerProfile.h"
#include "render/device/Q_RasterizerTypes.h"

class Q_ListControl;

/*
===============================================================================

	OptionLists

	What the option pages share: the rasterizer's display modes as pixel
	sizes and depths (modes 2 to 9, formats 22 and 23; anything else is a
	programming error and fatal), the nearest supported mode, the key-binding
	page's categories (table 40), rows (table 21) and clash rule, and the
	music playlists (table 81, tracks 0 to 30 of sides 1 and 2).

	Key names are the texts of text table 30 (the scan code is the text id;
	300 to 306 name the modifier groups). A playlist part holds 32 tracks: a
	33rd entry is refused, never written past the part.

===============================================================================
*/

// One row of the key-binding page: the action, its key (0 for none) and its modifier bits.
struct BindingItem {
	int32_t	 action = -1;
	int32_t	 key = 0;
	uint32_t modifiers = 0;
};

namespace OptionLists {

constexpr int32_t  CATEGORY_TABLE = 40;
constexpr int32_t  ACTION_TABLE = 21;
constexpr int32_t  THEME_TABLE = 81;
constexpr int32_t  CATEGORY_ROWS = 10;
constexpr int32_t  ACTION_ROWS = 242;
constexpr int32_t  THEME_ROWS = 31;
constexpr int32_t  MAX_BINDING_ITEMS = 100;
constexpr int32_t  PLAYLIST_TRACKS = 32;
constexpr uint8_t  NO_THEME = 255;
constexpr uint32_t MODS_CTRL = 3, MODS_SHIFT = 12, MODS_ALT = 48;

// Mode index 2..9 to its size; fatal for any other index.
void	GetResolution( int32_t mode, uint32_t &width, uint32_t &height );
// Format 22 -> 32, 23 -> 16; fatal for any other format.
void	GetColorDepth( int32_t format, uint32_t &bits );
// The index of the mode no worse than the best so far in both the size and the depth distance (ties to the
// later mode) among the given modes, 0 for none.
int32_t FindNearestDisplayMode( uint32_t width, uint32_t height, uint32_t depth, const DisplayMode *modes, uint32_t count );
// The same over the rasterizer's supported modes.
int32_t FindNearestDisplayMode( uint32_t width, uint32_t height, uint32_t depth );
// "W x H, Dbpp".
void	FormatDisplayMode( const DisplayMode &mode, Q_String &out );
// One line per supported mode in the rasterizer's order.
void	FillDisplayModeList( Q_ListControl *list );
// The supported mode at an index; false outside the list.
bool	GetSupportedMode( int32_t index, DisplayMode &mode );

// Key-name text id of the modifier groups held: 300 Ctrl+Shift+Alt, 301 Ctrl+Alt, 302 Ctrl+Shift, 303 Shift+Alt,
// 304 Ctrl, 305 Alt, 306 Shift, 0 none.
int32_t	 GetModifierTextId( uint32_t modifiers );
// Either side of a modifier counts as both.
uint32_t WidenModifiers( uint32_t modifiers );
// Category names by ascending display order (names looked up in the page's table).
void	 FillKeyCategoryList( Q_ListControl *list, Q_TextTableHandle pageTexts );
// The present category with display order n + 1, -1 for none.
int32_t	 GetKeyCategoryByOrder( int32_t n );
// The listed actions of a category by ascending display order, from a binding table; returns the count.
int32_t	 CollectCategoryBindings( const ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], int32_t category,
								  BindingItem *items, int32_t capacity );
// The two cells of a row: the action's name and its key text.
void	 GetBindingRowText( const BindingItem &item, Q_TextTableHandle pageTexts, Q_TextTableHandle keyNames, Q_String &name,
							Q_String &key );
// Every item into the binding table as {key, enabled, modifiers}.
void	 StoreBindings( ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], const BindingItem *items, int32_t count );
// The first other present action whose binding would clash with the action's, -1 for none.
int32_t	 FindKeyConflict( const ProfileKeyBinding ( &bindings )[PROFILE_KEY_BINDING_COUNT], int32_t action );
// Never for equal own groups; otherwise when a's group letter is among b's shareable groups.
bool	 CanShareKey( int32_t a, int32_t b );

// The names of a side's present tracks, in row order.
void	FillThemeList( Q_ListControl *list, int32_t side, Q_TextTableHandle texts );
void	GetThemeName( int32_t theme, Q_TextTableHandle texts, Q_String &out );
// The first present track whose name is exactly the text, -1 for none.
int32_t FindThemeByName( const Q_String &text, Q_TextTableHandle texts );
// The part of a side: side 1 the second array, any other side the first.
int32_t PlaylistPart( int32_t side );
// The side's part as lines (a count above 32 reads as 32; tracks outside 0..30 are skipped).
void	FillPlaylist( Q_ListControl *list, const ProfileMusic &music, int32_t side, Q_TextTableHandle texts );
// The side's part rebuilt from the list's lines (an unknown name stores 255); lines past 32 are not stored.
void	ReadPlaylist( const Q_ListControl *list, ProfileMusic &music, int32_t side, Q_TextTableHandle texts );

} // namespace OptionLists

#endif
