// The option pages' shared operations: display modes, the key page's rows and clash rule, the playlists.

#include "CatalogueFixture.h"
#include "menus/OptionLists.h"
#include "ui/Q_ListControl.h"

namespace {

using namespace OptionLists;

// The size table begins at mode 2, so mode m is checked against row m - 2: mode 4 reads row 2,
// which is 1024 x 768.
TEST( DisplayModeTest, ModeIndexesAndFormatsGiveTheirSizesAndDepths ) {
	const uint32_t sizes[8][2] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1152, 864 }, { 1280, 960 }, { 1280, 1024 }, { 1600, 900 }, { 1600, 1200 } };
	for ( int32_t mode = 2; mode <= 9; mode++ ) {
		uint32_t w = 0, h = 0;
		GetResolution( mode, w, h );
		EXPECT_EQ( w, sizes[mode - 2][0] ) << mode;
		EXPECT_EQ( h, sizes[mode - 2][1] ) << mode;
	}
	// The colour formats are numbered apart from the modes: 22 stands for 32 bits and 23 for 16
	// bits. A DisplayMode pairs one number of each kind, so ( 4, 22 ) gives the text with 1024 x
	// 768 and 32bpp.
	uint32_t bits = 0;
	GetColorDepth( 22, bits );
	EXPECT_EQ( bits, 32u );
	GetColorDepth( 23, bits );
	EXPECT_EQ( bits, 16u );
	Q_String text;
	FormatDisplayMode( DisplayMode( 4, 22 ), text );
	EXPECT_STREQ( text.GetNarrow(), "1024 x 768, 32bpp" );
}

// Modes 1 and 10 lie just outside the accepted range 2 to 9, and format 21 just below 22.
// EXPECT_DEATH runs each call in a child process, so the test itself goes on after the call ends
// the program.
TEST( DisplayModeDeathTest, OtherModesAndFormatsAreProgrammingErrors ) {
	uint32_t w = 0, h = 0, bits = 0;
	EXPECT_DEATH( GetResolution( 1, w, h ), "Invalid resolution detected!" );
	EXPECT_DEATH( GetResolution( 10, w, h ), "Invalid resolution detected!" );
	EXPECT_DEATH( GetColorDepth( 21, bits ), " Invalid color depth detected!" );
}

TEST( DisplayModeTest, TheNearestModeMustBeNoWorseInSizeAndDepth ) {
	// By the tables tested above, mode 4 is 1024 x 768 and mode 3 is 800 x 600; format 23 has 16
	// bits and 22 has 32.
	const DisplayMode deep16( 4, 23 ), deep32( 4, 22 ), small32( 3, 22 );
	struct Case {
		std::vector<DisplayMode> modes;
		uint32_t				 w, h, d;
		int32_t					 expected;
	};
	const Case cases[] = {
		{ { deep16, deep32 }, 1024, 768, 32, 1 },
		// the 16-bit mode first: worse in depth, so the 32-bit one still wins
		{ { deep32, deep16 }, 1024, 768, 32, 0 },
		// closer in size but farther in depth than the best so far is skipped
		{ { small32, deep16 }, 1024, 768, 32, 0 },
		// an equal mode later takes over
		{ { deep32, deep32 }, 1024, 768, 32, 1 },
		// any stored size finds a mode; none listed gives 0
		{ { small32, deep32 }, 1, 1, 32, 0 },
		{ {}, 1024, 768, 32, 0 },
	};
	// The result is an index into the list passed in. An empty list also gives 0, so a caller has
	// to look at the count before it uses the index.
	for ( const Case &c : cases ) {
		EXPECT_EQ( FindNearestDisplayMode( c.w, c.h, c.d, c.modes.data(), uint32_t( c.modes.size() ) ), c.expected )
			<< c.w << "x" << c.h << " over " << c.modes.size();
	}
}

// The modifier bits come in left and right pairs: 1 and 2, 4 and 8, 16 and 32. Either bit of a
// pair, or both, leads to the same text, and each combination of pairs has a text of its own: 2 |
// 4 gives 302, while 2 alone gives 304.
TEST( KeyTextTest, EitherSideOfAModifierCountsAlike ) {
	const struct {
		uint32_t bits;
		int32_t	 text;
	} cases[] = { { 0, 0 }, { 1, 304 }, { 2, 304 }, { 4, 306 }, { 8, 306 }, { 16, 305 }, { 32, 305 }, { 2 | 4, 302 }, { 1 | 16, 301 }, { 8 | 32, 303 }, { 1 | 8 | 32, 300 } };
	for ( const auto &c : cases ) {
		EXPECT_EQ( GetModifierTextId( c.bits ), c.text ) << c.bits;
	}
	// Widening sets both bits of a pair when one is set: 8 becomes 4 + 8 = 12, and 2 | 16 becomes
	// 3 | 48 = 51. Bindings compared after widening no longer depend on which side was pressed.
	EXPECT_EQ( WidenModifiers( 8 ), 12u ) << "right Shift is Shift";
	EXPECT_EQ( WidenModifiers( 4 ), WidenModifiers( 8 ) );
	EXPECT_EQ( WidenModifiers( 2 | 16 ), 3u | 48u );
}

// Category 2 at order 1 and category 1 at order 2; actions of category 2 with their groups (string2 own,
// string1 shareable), one extra key and one order taken twice (7 after 1).
class KeyRowsTest : public CatalogueTest {
protected:
	// Indexed by the action's row in table 21, not by its place on the key page.
	ProfileKeyBinding bindings[PROFILE_KEY_BINDING_COUNT];

	// In table 21 value1 is the category, value2 the name, value3 the display order and value6 the
	// extra key. Action 2 has name 0, action 5 belongs to category 1, and action 7 repeats order 1
	// of action 1; the tests below depend on these exceptions.
	void SetUp() override {
		CatalogueTest::SetUp();
		ASSERT_NO_FATAL_FAILURE( Database( { { 40, "id,present,value1,value2\n0,0\n1,1,11,2\n2,1,12,1\n3,1,0,3\n" },
											 { 21, "id,present,value1,value2,value3,value6,string1,string2\n"
												   "0,1,2,100,3,0,AC,A\n"
												   "1,1,2,101,1,0,A,A\n"
												   "2,1,2,0,2,0,,X\n"
												   "3,1,2,103,4,0,,B\n"
												   "4,1,2,104,5,0,,C\n"
												   "5,1,1,105,1,0,,A\n"
												   "6,1,2,106,6,310,,D\n"
												   "7,1,2,107,1,0,,E\n" } } ) );
		// Key -1 marks an action without a key, so a test sees only the keys it binds itself.
		for ( ProfileKeyBinding &b : bindings ) {
			b = { -1, 0, 1 };
		}
	}
	void Bind( int32_t action, int32_t key, uint32_t modifiers ) { bindings[action] = { key, modifiers, 1 }; }
};

TEST_F( KeyRowsTest, CategoriesAndRowsFollowTheirDisplayOrder ) {
	Q_ListControl list;
	// Category 3 has name 0 and gets no line. The two others sort by value2 of table 40: category
	// 2 has order 1 and comes first. The index given to GetKeyCategoryByOrder counts lines from 0,
	// and one past the end gives -1.
	FillKeyCategoryList( &list, nullptr );
	ASSERT_EQ( list.GetItemCount(), 2u ) << "a category without a name is left out";
	EXPECT_EQ( GetKeyCategoryByOrder( 0 ), 2 );
	EXPECT_EQ( GetKeyCategoryByOrder( 1 ), 1 );
	EXPECT_EQ( GetKeyCategoryByOrder( 5 ), -1 );

	Bind( 1, 23, 0 );
	BindingItem	  items[MAX_BINDING_ITEMS];
	const int32_t count = CollectCategoryBindings( bindings, 2, items, MAX_BINDING_ITEMS );
	ASSERT_EQ( count, 5 ) << "the action without a name and the second of two equal orders are skipped";
	// Sorted by value3, the orders 1, 3, 4, 5 and 6 belong to actions 1, 0, 3, 4 and 6. A row
	// number is therefore not an action number.
	const int32_t order[] = { 1, 0, 3, 4, 6 };
	for ( int32_t i = 0; i < count; i++ ) {
		EXPECT_EQ( items[i].action, order[i] ) << i;
	}
	EXPECT_EQ( items[0].key, 23 );
	EXPECT_EQ( items[1].key, 0 ) << "a binding without a key is collected as key 0";

	// Row 1 holds action 0. Storing goes by the action in the item, so the new key must arrive in
	// bindings[0] and not in bindings[1].
	items[1] = { 0, 37, 12 };
	StoreBindings( bindings, items, count );
	EXPECT_EQ( bindings[0].key, 37 );
	EXPECT_EQ( bindings[0].modifiers, 12u );
	EXPECT_EQ( bindings[3].key, 0 ) << "the rows as shown go back, the empty key as 0";
}

// The holder's string1 is searched for the given action's string2. Given 4 has group C and holder
// 0 lists "AC", so they share; holder 3 lists nothing and clashes. Equal own groups clash before
// the lists count, as with actions 1 and 0. The result is the holder's action, or -1 for none.
TEST_F( KeyRowsTest, AKeyClashesUnlessTheOtherActionSharesWithTheGivenGroup ) {
	struct Case {
		const char *what;
		int32_t		given, holder;
		bool		clash;
	};
	const Case cases[] = {
		{ "equal own groups clash although each lists the other's", 1, 0, true },
		{ "the holder shares with the given group", 4, 0, false },
		{ "the holder shares with nobody", 4, 3, true },
		{ "another category's action is checked as well", 3, 5, true },
	};
	for ( const Case &c : cases ) {
		// Cleared for each case, as a key left from the case before could be reported in place of
		// the expected holder.
		for ( ProfileKeyBinding &b : bindings ) {
			b = { -1, 0, 1 };
		}
		Bind( c.holder, 37, 12 );
		Bind( c.given, 37, 12 );
		EXPECT_EQ( FindKeyConflict( bindings, c.given ), c.clash ? c.holder : -1 ) << c.what;
		// The key stays 37 and only the modifiers differ, 3 against 12: a clash needs both to be
		// equal.
		Bind( c.given, 37, 3 );
		EXPECT_EQ( FindKeyConflict( bindings, c.given ), -1 ) << c.what << ": other modifiers";
	}
	// a different extra key never clashes
	Bind( 3, 16, 0 );
	// Groups B and D share nothing, so key 16 on both would clash; only the extra key 310 of
	// action 6 against none on action 3 keeps them apart.
	Bind( 6, 16, 0 );
	EXPECT_EQ( FindKeyConflict( bindings, 6 ), -1 );
}

TEST_F( KeyRowsTest, TheKeyTextIsEmptyForAKeyOutsideTheScanCodes ) {
	Q_String name, key;
	GetBindingRowText( { 0, 4096, 0 }, nullptr, nullptr, name, key );
	EXPECT_TRUE( key.IsEmpty() );
}

class PlaylistTest : public CatalogueTest {
protected:
	void SetUp() override {
		CatalogueTest::SetUp();
		// no text table: every present track is named "" and found as the lowest present row
		ASSERT_NO_FATAL_FAILURE( Database( { { 81, "id,present,value1,value2\n0,0\n1,0\n2,1,2,20\n3,1,1,21\n4,1,2,22\n" } } ) );
	}
};

TEST_F( PlaylistTest, PartsFollowTheSideAndRebuildFromTheListLines ) {
	Q_ListControl tracks;
	// Rows 2 and 4 are present with side 2. Row 1 is not present and row 3 belongs to side 1, so
	// two lines remain.
	FillThemeList( &tracks, 2, nullptr );
	ASSERT_EQ( tracks.GetItemCount(), 2u );

	ProfileMusic  music = {};
	Q_ListControl playlist;
	playlist.AddItem( Q_String( "no such track" ), Q_Color(), 0 );
	playlist.AddItem( Q_String(), Q_Color(), 0 );
	// The parts are stored in the opposite order to the side numbers: side 1 goes to index 1 and
	// side 2 to index 0. The list lines carry only names, so each track row is looked up again by
	// its name.
	ReadPlaylist( &playlist, music, 1, nullptr );
	EXPECT_EQ( music.lengths[1], 2 ) << "side 1 is the second part";
	EXPECT_EQ( music.lengths[0], 0 );
	EXPECT_EQ( music.playlists[1][0], NO_THEME ) << "an unknown name stores 255";
	EXPECT_EQ( music.playlists[1][1], 2 ) << "equal names store the lower row";

	playlist.RemoveItem( 1 );
	playlist.RemoveItem( 0 );
	ReadPlaylist( &playlist, music, 1, nullptr );
	EXPECT_EQ( music.lengths[1], 0 );

	// a file's part: a count above 32 reads as 32, tracks outside 0..30 are skipped
	music.lengths[0] = 1000;
	// Even places hold track 2, and odd ones alternate between 31 and NO_THEME, both outside the
	// valid range. Of the 32 places read, 16 give a line.
	for ( int32_t i = 0; i < PLAYLIST_TRACKS; i++ ) {
		music.playlists[0][i] = i % 2 == 0 ? 2 : ( i % 4 == 1 ? 31 : NO_THEME );
	}
	FillPlaylist( &playlist, music, 2, nullptr );
	EXPECT_EQ( playlist.GetItemCount(), 16u );
}

TEST_F( PlaylistTest, AListLongerThanAPartNeverWritesIntoTheOtherPart ) {
	ProfileMusic music = {};
	// A marker in the first place of the side-1 part, which lies directly after the side-2 part in
	// the array. A 33rd entry written for side 2 would land on it.
	music.playlists[1][0] = 7;
	music.lengths[1] = 1;
	Q_ListControl playlist;
	for ( int i = 0; i < 40; i++ ) {
		playlist.AddItem( Q_String( "x" ), Q_Color(), 0 );
	}
	ReadPlaylist( &playlist, music, 2, nullptr );
	EXPECT_EQ( music.lengths[0], PLAYLIST_TRACKS );
	EXPECT_EQ( music.playlists[1][0], 7 ) << "the side-1 part stays";
	EXPECT_EQ( music.lengths[1], 1 );
}

} // namespace
