/*
 * Gathers the end-of-game statistics into shared rows and runs the screen and panels that show
 * them. On entry MenuCommonStats::OnInit empties g_StatsScreenRows, adds the players into it,
 * judges the awards and pushes the units panel, in that order, because awards and lists read the
 * finished rows. Update then moves the shown values towards their targets and rebuilds the lists
 * that display them, until the targets are reached. The panels keep no figures of their own and
 * read the same rows. Clicks go either to the mode assigned to a bottom button or to a panel
 * switch. The game is reached through g_StatsServices, whose entries are tested for null before a
 * call.
 */
#include "menus/StatsScreens.h"

#include <cmath>

#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "base/Q_Fatal.h"
#include "base/Q_TextTable.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuManager.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"

StatsScreenRow g_StatsScreenRows[STATS_ROWS];
int32_t		   g_StatsScreenRowCount = 0;
StatsServices  g_StatsServices;

namespace {

constexpr int32_t  IMAGE_HUMAN = 535, IMAGE_COMPUTER = 539;
constexpr int32_t  STATE_LOAD = 47, STATE_SAVE_REPLAY = 55, CONTEXT_GAME_MENUS = 26;
constexpr uint32_t FADE_MS = 500;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u, TRANSPARENT_BLACK = 0x00000000u;

// The statistics behind the lists of each panel, in the lists' order; shown values are -1 - index.
constexpr int32_t PANEL_LISTS[4][4] = { { 370, 371, 373, 372 }, { 432, 431, 433, 434 }, { 458, 459, 460, 461 }, { 437, 438, 439, 440 } };
// Entry [p][l] feeds the list PANEL_LISTS[p][l], so the two tables must be changed together. The
// units panel's -2 to -5 read shown[1] to shown[4], which the count-up moves; the other panels
// read final statistics.
constexpr int32_t PANEL_VALUES[4][4] = { { -2, -3, -4, -5 }, { 5, 4, 6, 7 }, { 12, 13, 14, 15 }, { 8, 9, 10, 11 } };
// Interface index of a panel's layout 20..23.
constexpr int32_t PANEL_SCREEN[4] = { 1, 2, 4, 3 };

Q_String FromText( const std::u16string &text ) {
	Q_String s;
	s.AssignWide( text.c_str() );
	return s;
}

// The control type is tested before the cast, so an id that belongs to another kind of control
// gives null. A null window also gives null, which lets callers pass a panel that does not exist.
Q_ListControl *ListOf( const UiWindow *window, int32_t id ) {
	Q_Control *c = window != nullptr ? window->FindControl( id ) : nullptr;
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}

// Types 1 and 2 are both handled as text controls. Unlike ListOf, the window must not be null.
Q_TextControl *TextOf( const UiWindow *window, int32_t id ) {
	Q_Control *c = window->FindControl( id );
	return c != nullptr && ( c->GetControlType() == 2 || c->GetControlType() == 1 ) ? static_cast<Q_TextControl *>( c ) : nullptr;
}

// False when the window has no text table, the id is negative or the table has no such text; in
// the first two cases out is left as it was.
bool ScreenText( const UiWindow *window, int32_t id, Q_String &out ) {
	Q_TextTableHandle t = window->GetTextTable();
	return t != nullptr && t->data != nullptr && id >= 0 && t->data->GetText( static_cast<uint32_t>( id ), out );
}

// For which = -2 the index is -1 + 2 = 1, so shown[1] is read; which = 5 reads stats[5].
int32_t PanelValue( const StatsScreenRow &row, int32_t which ) { return which < 0 ? row.shown[-1 - which] : row.stats[which]; }

// Rebuilds the four lists from the rows. Items are added in row order, so item r of a list belongs
// to row r and lines up with the names on the main screen.
void FillPanelLists( UiWindow *panel, int32_t which ) {
	for ( int32_t l = 0; l < 4; l++ ) {
		Q_ListControl *list = ListOf( panel, PANEL_LISTS[which][l] );
		if ( list == nullptr ) {
			continue;
		}
		list->Clear();
		for ( int32_t r = 0; r < g_StatsScreenRowCount; r++ ) {
			list->AddItem( Q_String( PanelValue( g_StatsScreenRows[r], PANEL_VALUES[which][l] ) ), 0 );
		}
	}
}

// Takes a tab position 0..3, not an interface index: position 2 is found in statsScreens[4]. The
// result can be null.
UiWindow *PanelScreen( int32_t which ) { return g_GameInterface.statsScreens[PANEL_SCREEN[which]]; }

// With a panel lying on the statistics screen, the first pop removes the panel and the second the
// screen itself.
void PopTwo() {
	g_GameInterface.PopScreen();
	g_GameInterface.PopScreen();
}

// Queued by RunMode with the end of the fade as its condition, so the screens are taken down
// behind black.
void ReturnToMenus() {
	g_ApplicationObject.SetState( APP_STATE_LEAVING_GAME );
	g_GameInterface.hudActive = 0;
	PopTwo();
	g_GameInterface.inputEnabled = 0;
}

} // namespace

// ---- rows and rules ----

void StatsScreenRow::Reset() {
	for ( int32_t &v : shown ) {
		v = 0;
	}
	for ( int32_t &v : stats ) {
		v = 0;
	}
	score = 0;
	// A negative slot is what marks the row as free; 0 would claim it for report slot 0.
	reportSlot = -1;
	awardRow = -1;
	award.Clear();
	name.Clear();
}

// The order matches the shown array, where statistics 2 and 3 are exchanged: shown[3] counts to
// stats[3] and shown[4] to stats[2].
int32_t StatsScreenRow::Target( int32_t i ) const {
	switch ( i ) {
		case 0: return score;
		case 1: return stats[0];
		case 2: return stats[1];
		case 3: return stats[3];
		case 4: return stats[2];
		default: return 0;
	}
}

// A result that is not -1 lies within 0..15, so StatsWeight can index the weights with it
// directly.
int32_t StatsWeightRow( int32_t statistic ) {
	if ( statistic < 0 || statistic >= STATS_COUNT ) {
		return -1;
	}
	return statistic == 13 ? 14 : ( statistic == 14 ? 13 : statistic );
}

float StatsWeight( const float weights[STATS_COUNT], int32_t statistic ) {
	const int32_t row = StatsWeightRow( statistic );
	return row < 0 ? 0.0f : weights[row];
}

/*
================
CollectStatsPlayer

The row of the player's report slot, else the first free one. The name line belongs to the row's own player,
or to the first player reported into a row that has none yet.
================
*/
bool CollectStatsPlayer( StatsScreenRow rows[STATS_ROWS], int32_t &rowCount, const StatsPlayer &player,
						 const float weights[STATS_COUNT], int32_t &nameLine ) {
	// Set before the first return, so a player who is left out never reports a line.
	nameLine = -1;
	if ( player.reportSlot < 0 || player.reportSlot > 7 || !player.inGame || ( player.kind != 1 && player.kind != 2 ) ) {
		return false;
	}
	// The whole table is searched for the report slot before a free row is considered; otherwise
	// players sharing a slot could be split over two rows.
	int32_t r = -1;
	for ( int32_t i = 0; i < STATS_ROWS && r < 0; i++ ) {
		if ( rows[i].reportSlot == player.reportSlot ) {
			r = i;
		}
	}
	for ( int32_t i = 0; i < STATS_ROWS && r < 0; i++ ) {
		if ( rows[i].IsFree() ) {
			r = i;
		}
	}
	if ( r < 0 ) {
		return false;
	}
	StatsScreenRow &row = rows[r];
	// A player can report into another's slot, for example slot 5 into slot 2. Only the player
	// whose slot is the report slot writes row.name, so until that one arrives the others reported
	// here get the name line too, and it then replaces them.
	const bool		own = player.slot == player.reportSlot;
	if ( row.name.IsEmpty() || own ) {
		nameLine = r;
		// A fresh row has an empty name and always passes through here, so the count covers the
		// rows in use.
		if ( r >= rowCount ) {
			rowCount = r + 1;
		}
	}
	if ( own ) {
		row.name = player.name;
	}
	row.reportSlot = player.reportSlot;
	float sum = 0.0f;
	for ( int32_t s = 0; s < STATS_COUNT; s++ ) {
		row.stats[s] += player.stats[s];
		sum += static_cast<float>( player.stats[s] ) * StatsWeight( weights, s );
	}
	// The sum is cut to a whole number per player, not per row: two players with 2.6 each add 2 +
	// 2 = 4, not 5.
	row.score += static_cast<int32_t>( sum );
	return true;
}

StatsAwardError ValidateStatsAwards( const StatsAward awards[STATS_AWARD_ROWS] ) {
	for ( int32_t i = 0; i < STATS_AWARD_ROWS; i++ ) {
		if ( !awards[i].present ) {
			continue;
		}
		// JudgeStatsAwards starts from 0 and looks for a higher priority, so an award below 1
		// would never be judged.
		if ( awards[i].priority < 1 ) {
			return STATS_AWARDS_PRIORITY_BELOW_ONE;
		}
		// Comparing with the earlier rows covers every pair once. Of two equal priorities the
		// judging would pass over the second, as it asks for a strictly higher one.
		for ( int32_t j = 0; j < i; j++ ) {
			if ( awards[j].present && awards[j].priority == awards[i].priority ) {
				return STATS_AWARDS_SAME_PRIORITY;
			}
		}
	}
	return STATS_AWARDS_OK;
}

/*
================
JudgeStatsAwards

The next award is the first row of the table whose priority is above the last one judged, so a table out of
order judges only the rows met in ascending order. A winner that already has an award leaves this one to
nobody.
================
*/
void JudgeStatsAwards( StatsScreenRow rows[STATS_ROWS], int32_t rowCount, const StatsAward awards[STATS_AWARD_ROWS],
					   const float weights[STATS_COUNT] ) {
	for ( int32_t r = 0; r < STATS_ROWS; r++ ) {
		rows[r].awardRow = -1;
	}
	int32_t last = 0;
	for ( ;; ) {
		int32_t next = -1;
		// With priorities 1, 3, 2 in table order, 1 and 3 are judged; then nothing exceeds 3 and
		// the 2 is passed over. The loop ends because last rises with each award.
		for ( int32_t i = 0; i < STATS_AWARD_ROWS && next < 0; i++ ) {
			if ( awards[i].present && awards[i].priority > last ) {
				next = i;
			}
		}
		if ( next < 0 ) {
			return;
		}
		const StatsAward &a = awards[next];
		last = a.priority;
		int32_t winner = -1;
		// Starting at 0 with a strict comparison means that a row needs a positive score to win,
		// and that on a tie the lower row keeps the award.
		float	best = 0.0f;
		for ( int32_t r = 0; r < rowCount && r < STATS_ROWS; r++ ) {
			float score = 0.0f;
			for ( int32_t id : a.statistic ) {
				// An id outside 0..15 adds nothing, so an award may use fewer than four
				// statistics.
				const float value = id >= 0 && id < STATS_COUNT ? static_cast<float>( rows[r].stats[id] ) : 0.0f;
				score += value * StatsWeight( weights, id );
			}
			if ( score > best ) {
				best = score;
				winner = r;
			}
		}
		if ( winner >= 0 && rows[winner].awardRow < 0 ) {
			rows[winner].awardRow = next;
		}
	}
}

/*
================
CountUpStep

A twentieth of the target over a factor that grows with its digits. Where the factor is not above 0 (targets
up to 9) the step is 1; a negative target shows at once.
================
*/
int32_t CountUpStep( int32_t shown, int32_t target, float scale ) {
	// Also catches a target of 0, since shown is then already there, and keeps negative values
	// away from the logarithm.
	if ( target < 0 || shown >= target ) {
		return target;
	}
	// Target 1000: (log10(1001) - 1) * 1.3 is about 2.6, and 50 / 2.6 cuts to 19. At scale 1.02
	// the step stays 19, at scale 2 it is 38. Just above 9 the factor is tiny and the step large:
	// target 10 gives 0.5 / 0.054, cut to 9.
	const double factor = ( std::log10( static_cast<double>( target ) + 1.0 ) - 1.0 ) * 1.3;
	int32_t		 step = 1;
	if ( factor > 0.0 ) {
		const int32_t base = static_cast<int32_t>( static_cast<double>( target ) * 0.05 / factor );
		step = static_cast<int32_t>( static_cast<float>( base ) * scale );
	}
	// A small scale can cut the step to 0, for example 2 * 0.4; the value would then stand still
	// and the count-up never finish.
	if ( step < 1 ) {
		step = 1;
	}
	// Added in 64 bits because shown plus step could pass the 32-bit range for a target near its
	// top.
	const int64_t next = static_cast<int64_t>( shown ) + step;
	return next > target ? target : static_cast<int32_t>( next );
}

bool CountUpRows( StatsScreenRow rows[STATS_ROWS], int32_t rowCount, float scale ) {
	bool done = true;
	for ( int32_t r = 0; r < rowCount && r < STATS_ROWS; r++ ) {
		for ( int32_t i = 0; i < STATS_SHOWN; i++ ) {
			const int32_t target = rows[r].Target( i );
			rows[r].shown[i] = CountUpStep( rows[r].shown[i], target, scale );
			// The step is taken before this test, so one unfinished value does not stop the others
			// from moving. With no rows the result is true at once.
			done = done && rows[r].shown[i] == target;
		}
	}
	return done;
}

void FormatGameTime( uint32_t ms, Q_String &out ) {
	const uint32_t seconds = ms / 1000;
	// 3723000 ms are 3723 seconds: 1 hour, 62 % 60 = 2 minutes and 3 seconds, shown as 1:02:03.
	// Below one hour the hours are dropped and the minutes lose their leading zero.
	const uint32_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
	if ( hours != 0 ) {
		out.Format( "%u:%02u:%02u", hours, minutes, rest );
	} else {
		out.Format( "%u:%02u", minutes, rest );
	}
}

// ---- the screen ----

constexpr int32_t MenuCommonStats::ROW_IMAGES[STATS_ROWS];
// Before C++17 a static constexpr array that is used by reference, as in the range loops over
// TABS, needs a definition outside the class to link.
constexpr int32_t MenuCommonStats::TABS[4];
constexpr int32_t MenuCommonStats::BUTTONS[6];
constexpr int32_t MenuCommonStats::COMPANIONS[6];
constexpr int32_t MenuCommonStats::MODE_TEXTS[7];

Q_ListControl *MenuCommonStats::List( int32_t id ) const { return ListOf( this, id ); }

bool MenuCommonStats::Create( int32_t layout ) {
	// Update does nothing while this is false, so no step runs on rows that OnInit has not filled
	// yet.
	counting = false;
	return UiWindow::Create( layout );
}

void MenuCommonStats::Unload() {
	counting = false;
	UiWindow::Unload();
}

void MenuCommonStats::AssignModes( Kind kind, bool won, int32_t out[6] ) {
	// Rows: local game lost, local game won, network game, mission lost, mission won. Columns are
	// button positions; -1 leaves a position empty, and the last one leads to the main menu in all
	// five.
	static constexpr int32_t TABLE[5][6] = {
		{ -1, MODE_SAVE_REPLAY, MODE_PLAY_AGAIN, MODE_VIEW_REPLAY, MODE_LOAD, MODE_MAIN_MENU },
		{ -1, -1, MODE_SAVE_REPLAY, MODE_PLAY_AGAIN, MODE_VIEW_REPLAY, MODE_MAIN_MENU },
		{ -1, -1, -1, MODE_SAVE_REPLAY, MODE_VIEW_REPLAY, MODE_MAIN_MENU },
		{ -1, -1, MODE_LOAD, -1, MODE_MISSION_LIST, MODE_MAIN_MENU },
		{ -1, -1, -1, -1, MODE_MISSION_LIST, MODE_MAIN_MENU },
	};
	// The result is ignored for a network game. A lost mission takes row 3: load at position 2,
	// mission list at 4, main menu at 5.
	const int32_t row = kind == KIND_LOCAL ? ( won ? 1 : 0 ) : ( kind == KIND_NETWORK ? 2 : ( won ? 4 : 3 ) );
	for ( int32_t i = 0; i < 6; i++ ) {
		out[i] = TABLE[row][i];
	}
}

void MenuCommonStats::SetButtonMode( int32_t position, int32_t mode ) {
	// Recorded even when the controls are missing, because OnCommand and HideSaveReplayButton go
	// by this array. The position must be 0..5 and a mode that is not negative must index
	// MODE_TEXTS.
	modes[position] = mode;
	Q_Control *button = FindControl( BUTTONS[position] );
	Q_Control *companion = FindControl( COMPANIONS[position] );
	if ( mode < 0 ) {
		if ( button != nullptr ) {
			button->Hide();
			button->Disable();
		}
		if ( companion != nullptr ) {
			companion->Hide();
		}
		return;
	}
	if ( button != nullptr ) {
		button->Show();
		button->Enable();
		if ( button->GetControlType() == 1 ) {
			Q_String text;
			if ( ScreenText( this, MODE_TEXTS[mode], text ) ) {
				static_cast<Q_TextControl *>( button )->SetText( text );
			}
		}
	}
	if ( companion != nullptr ) {
		companion->Show();
	}
}

// Refreshes just the lists that display shown values, namely the units panel and the scores, so it
// is enough for one step of the count-up.
void MenuCommonStats::FillUnitsPanel() {
	FillPanelLists( PanelScreen( 0 ), 0 );
	if ( Q_ListControl *scores = List( SCORES ) ) {
		scores->Clear();
		for ( int32_t r = 0; r < g_StatsScreenRowCount; r++ ) {
			scores->AddItem( Q_String( g_StatsScreenRows[r].shown[0] ), 0 );
		}
	}
}

/*
================
MenuCommonStats::OnInit
================
*/
void MenuCommonStats::OnInit() {
	counting = false;
	if ( g_StatsServices.finishReplay != nullptr ) {
		g_StatsServices.finishReplay();
	}
	g_GameInterface.gameMenuOpen = 1;
	if ( UiWindow *units = PanelScreen( 0 ) ) {
		for ( int32_t id : PANEL_LISTS[0] ) {
			if ( Q_ListControl *l = ListOf( units, id ) ) {
				l->Clear();
			}
		}
	}
	if ( Q_ListControl *scores = List( SCORES ) ) {
		scores->Clear();
	}
	// The panel number is 18 plus the tab position, as in SelectPanel; 18 stands for the units
	// panel.
	panel = 18;
	g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, FADE_MS );

	g_StatsScreenRowCount = 0;
	for ( int32_t r = 0; r < STATS_ROWS; r++ ) {
		if ( Q_Control *image = FindControl( ROW_IMAGES[r] ) ) {
			image->Hide();
		}
		// CollectStatsPlayer adds to the statistics and score, so without this a second entry
		// would count on top of the previous game's totals.
		g_StatsScreenRows[r].Reset();
	}
	Q_ListControl *names = List( NAMES );
	Q_ListControl *awardList = List( AWARDS );
	if ( names != nullptr ) {
		names->Clear();
	}
	if ( awardList != nullptr ) {
		awardList->Clear();
	}

	// level, kind and game time after the prefixes the controls carried at the first entry
	const int32_t labels[3] = { LEVEL, KIND, TIME };
	// Read once only: the lines written below replace the control texts, and a later read would
	// take the old value as part of the prefix.
	if ( !prefixesTaken ) {
		prefixesTaken = true;
		for ( int32_t i = 0; i < 3; i++ ) {
			if ( Q_TextControl *t = TextOf( this, labels[i] ) ) {
				prefixes[i] = FromText( t->GetText() );
			}
		}
	}
	Q_String   level, kindName, time;
	// Decides two things: where the level name comes from, and further down whether the buttons
	// are a mission's.
	const bool listed = g_StatsServices.getLevelDisplayName != nullptr && g_StatsServices.getLevelDisplayName( level ) &&
						!level.IsEmpty();
	// a mission is not in the list (which makes its buttons the mission's) yet has a name of its own to show
	if ( !listed ) {
		level.Clear();
		if ( g_StatsServices.getMissionLevelName != nullptr ) {
			g_StatsServices.getMissionLevelName( level );
		}
	}
	if ( g_StatsServices.isCampaign != nullptr && g_StatsServices.isCampaign() ) {
		// Without the service the side counts as 1, which picks text 10.
		const int32_t side = g_GameInterfaceServices.getLocalSide != nullptr ? g_GameInterfaceServices.getLocalSide() : 1;
		ScreenText( this, side == 1 ? 10 : 11, kindName );
	} else if ( g_StatsServices.getGameKindName != nullptr ) {
		g_StatsServices.getGameKindName( kindName );
	}
	FormatGameTime( g_StatsServices.getGameTime != nullptr ? g_StatsServices.getGameTime() : 0, time );
	const Q_String *values[3] = { &level, &kindName, &time };
	for ( int32_t i = 0; i < 3; i++ ) {
		if ( Q_TextControl *t = TextOf( this, labels[i] ) ) {
			Q_String line( prefixes[i] );
			line.Append( Q_String( " " ) );
			line.Append( *values[i] );
			t->SetText( line );
		}
	}

	// collection: the local player first
	float weights[STATS_COUNT] = {};
	if ( g_StatsServices.getWeights != nullptr ) {
		g_StatsServices.getWeights( weights );
	}
	// One place more than there are rows: the local player plus up to eight others.
	StatsPlayer	  players[STATS_ROWS + 1];
	const int32_t count = g_StatsServices.getPlayers != nullptr ? g_StatsServices.getPlayers( players, STATS_ROWS + 1 ) : 0;
	for ( int32_t i = 0; i < count && i <= STATS_ROWS; i++ ) {
		int32_t line = -1;
		// A player can be collected without a line, when its row already carries the name of its
		// own player; the statistics still count.
		if ( !CollectStatsPlayer( g_StatsScreenRows, g_StatsScreenRowCount, players[i], weights, line ) || line < 0 ) {
			continue;
		}
		if ( names != nullptr ) {
			// New rows are taken in order, so the row index is also the list index. A line that
			// already exists is replaced, as when a row's own player comes after another one
			// reported into it.
			if ( static_cast<uint32_t>( line ) < names->GetItemCount() ) {
				names->SetItem( line, players[i].name, 0 );
			} else {
				names->AddItem( players[i].name, 0 );
			}
		}
		if ( Q_Control *image = FindControl( ROW_IMAGES[line] ) ) {
			if ( image->GetControlType() == 0 ) {
				static_cast<Q_ImageControl *>( image )->SetImage( players[i].kind == 1 ? IMAGE_HUMAN : IMAGE_COMPUTER );
			}
			image->Show();
		}
	}

	// awards
	StatsAward awards[STATS_AWARD_ROWS];
	if ( g_StatsServices.getAwards != nullptr ) {
		g_StatsServices.getAwards( awards );
	}
	// The judging relies on priorities that are unique and at least 1, so the table is checked
	// first.
	switch ( ValidateStatsAwards( awards ) ) {
		case STATS_AWARDS_PRIORITY_BELOW_ONE:
			FatalAssert( u"DATABASE error: you can't have a StatsScreenAwards entry with a priority less than 1",
						 u"MenuCommonStats::OnInit", u"MenuCommonStats", __LINE__ );
			return;
		case STATS_AWARDS_SAME_PRIORITY:
			FatalAssert( u"DATABASE error: two entries in StatsScreenAwards table have same priority!", u"MenuCommonStats::OnInit",
						 u"MenuCommonStats", __LINE__ );
			return;
		default: break;
	}
	JudgeStatsAwards( g_StatsScreenRows, g_StatsScreenRowCount, awards, weights );
	for ( int32_t r = 0; r < g_StatsScreenRowCount; r++ ) {
		StatsScreenRow &row = g_StatsScreenRows[r];
		// Rows without an award get a text as well, which keeps the award list aligned with the
		// names.
		const int32_t	id = row.awardRow >= 0 ? awards[row.awardRow].textId : NO_AWARD_TEXT;
		row.award.Clear();
		ScreenText( this, id, row.award );
		if ( awardList != nullptr ) {
			awardList->AddItem( row.award, 0 );
		}
	}

	// the units panel over this screen
	if ( UiWindow *units = PanelScreen( 0 ) ) {
		// The units panel does not fill itself on entry; FillUnitsPanel at the end of this method
		// does it.
		g_GameInterface.PushScreen( units, true );
	}
	for ( int32_t tab : TABS ) {
		if ( Q_Control *c = FindControl( tab ) ) {
			c->Enable();
		}
	}
	if ( Q_Control *c = FindControl( TABS[0] ) ) {
		c->Disable();
	}

	// bottom buttons
	Kind kind = KIND_MISSION;
	if ( listed ) {
		kind = g_GameInterfaceServices.isNetworkGame != nullptr && g_GameInterfaceServices.isNetworkGame() ? KIND_NETWORK : KIND_LOCAL;
	}
	const bool won = g_StatsServices.isGameWon != nullptr && g_StatsServices.isGameWon();
	resultName = won ? "victory" : "defeat";
	int32_t assigned[6];
	AssignModes( kind, won, assigned );
	// The six positions are cleared first, so nothing remains from the modes of an earlier game.
	for ( int32_t i = 0; i < 6; i++ ) {
		SetButtonMode( i, -1 );
	}
	for ( int32_t i = 0; i < 6; i++ ) {
		if ( assigned[i] >= 0 ) {
			SetButtonMode( i, assigned[i] );
		}
	}
	// Must follow SetButtonMode, which enables what it shows. While these two positions are
	// disabled, OnCommand drops their clicks whatever mode they hold.
	for ( int32_t position : { 2, 4 } ) {
		if ( Q_Control *c = FindControl( BUTTONS[position] ) ) {
			c->Disable();
		}
	}
	saveReplayHidden = false;

	if ( g_StatsServices.quietAudio != nullptr ) {
		g_StatsServices.quietAudio();
	}
	g_GameInterface.hudActive = 1;

	counting = true;
	for ( int32_t r = 0; r < g_StatsScreenRowCount; r++ ) {
		for ( int32_t &v : g_StatsScreenRows[r].shown ) {
			v = 0;
		}
	}
	// Taken last, so the time spent building the screen does not enlarge the first step.
	lastStep = g_StatsServices.getRealTime != nullptr ? g_StatsServices.getRealTime() : 0;
	// Shows the zeros at once instead of empty lists until the first step.
	FillUnitsPanel();
}

void MenuCommonStats::Update( uint32_t time ) {
	UiWindow::Update( time );
	if ( !counting ) {
		return;
	}
	const uint32_t now = g_StatsServices.getRealTime != nullptr ? g_StatsServices.getRealTime() : lastStep;
	// Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x24 gives 52 ms.
	// Without a clock the difference is 0 and no step is taken.
	const uint32_t elapsed = now - lastStep;
	if ( elapsed < STEP_MS ) {
		return;
	}
	// Makes up for slow frames: 51 ms gives 1.02, while 100 ms gives 2 and roughly doubles the
	// larger steps.
	const float scale = static_cast<float>( elapsed ) / 50.0f;
	lastStep = now;
	const bool done = CountUpRows( g_StatsScreenRows, g_StatsScreenRowCount, scale );
	FillUnitsPanel();
	if ( done ) {
		// Cleared on the step that reaches the targets, so input is enabled and the sound played
		// once per entry.
		counting = false;
		g_MenuManager.EnableInputAll();
		if ( g_StatsServices.playSound != nullptr ) {
			g_StatsServices.playSound( SOUND_DONE );
		}
	}
}

void MenuCommonStats::HideSaveReplayButton( bool flag ) {
	saveReplayHidden = flag;
	for ( int32_t i = 0; i < 6; i++ ) {
		// Searched by mode because the position varies: 1 after a lost local game, 2 after a won
		// one, 3 in a network game. A mission has no such button and nothing changes.
		if ( modes[i] != MODE_SAVE_REPLAY ) {
			continue;
		}
		if ( Q_Control *c = FindControl( BUTTONS[i] ) ) {
			c->Hide();
			c->Disable();
		}
		if ( Q_Control *c = FindControl( COMPANIONS[i] ) ) {
			c->Hide();
		}
	}
}

void MenuCommonStats::SelectPanel( int32_t tab ) {
	int32_t which = -1;
	for ( int32_t i = 0; i < 4; i++ ) {
		which = TABS[i] == tab ? i : which;
	}
	// OnCommand passes on the id of any button that is not a bottom one, so ids that are no tab
	// end here.
	if ( which < 0 ) {
		return;
	}
	// Enabling all four before disabling the chosen one leaves exactly the shown panel's tab
	// without a click.
	for ( int32_t id : TABS ) {
		if ( Q_Control *c = FindControl( id ) ) {
			c->Enable();
		}
	}
	if ( Q_Control *c = FindControl( tab ) ) {
		c->Disable();
	}
	panel = 18 + which;
	// the panel on top is the shown one
	UiWindow *top = WindowManager::IsWindowStackStarted() ? WindowManager::GetTopWindow() : nullptr;
	// Pops only when the top window is one of the four panels, so another window lying on top, or
	// the statistics screen itself, is not removed by mistake.
	for ( int32_t i = 0; i < 4; i++ ) {
		if ( top != nullptr && top == PanelScreen( i ) ) {
			g_GameInterface.PopScreen();
			break;
		}
	}
	if ( UiWindow *next = PanelScreen( which ) ) {
		g_GameInterface.PushScreen( next, true );
	}
}

// Carries out a button's mode; MODE_NONE and unknown values do nothing.
void MenuCommonStats::RunMode( int32_t mode ) {
	switch ( mode ) {
		case MODE_PLAY_AGAIN:
			if ( g_StatsServices.finishReplay != nullptr ) {
				g_StatsServices.finishReplay();
			}
			// The screens come down before playAgain, which shuts the game down beneath them.
			PopTwo();
			g_GameInterface.hudActive = 0;
			if ( g_StatsServices.playAgain != nullptr ) {
				g_StatsServices.playAgain();
			}
			break;
		case MODE_LOAD:
			if ( g_GameInterfaceServices.pushInputContext != nullptr ) {
				g_GameInterfaceServices.pushInputContext( CONTEXT_GAME_MENUS );
			}
			g_MenuManager.EnterState( STATE_LOAD );
			break;
		case MODE_MISSION_LIST:
		case MODE_MAIN_MENU:
			g_ScreenFader.Reset();
			// Starts from clear with no duration, so the fade to black runs its full 500 ms
			// whatever the fader was doing before.
			g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, 0 );
			g_ScreenFader.FadeToColor( OPAQUE_BLACK, FADE_MS );
			g_MenuManager.QueueCall( ReturnToMenus, MenuManager::IsFadeFinished, 1 );
			// The only difference between the two modes; the way out of the game is the same.
			if ( mode == MODE_MISSION_LIST ) {
				g_MenuManager.returnToMissionList = true;
			}
			break;
		case MODE_SAVE_REPLAY: g_MenuManager.EnterState( STATE_SAVE_REPLAY ); break;
		case MODE_VIEW_REPLAY:
			g_GameInterface.hudActive = 0;
			PopTwo();
			g_GameInterface.inputEnabled = 0;
			if ( g_StatsServices.playReplayOfThisGame != nullptr ) {
				g_StatsServices.playReplayOfThisGame();
			}
			break;
		default: break;
	}
}

void MenuCommonStats::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	// The disabled test covers both groups: the tab of the panel already shown and the bottom
	// buttons that are blocked.
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr || control->IsDisabled() ) {
		return;
	}
	const int32_t id = control->GetId();
	for ( int32_t i = 0; i < 6; i++ ) {
		if ( BUTTONS[i] == id ) {
			// The button's current mode decides, not its id, since the same button serves
			// different modes by game kind and result.
			RunMode( modes[i] );
			return;
		}
	}
	SelectPanel( id );
}

bool MenuCommonStats::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	// Escape acts like the main menu button and counts as handled, whatever the base class
	// returned.
	RunMode( MODE_MAIN_MENU );
	return true;
}

void StatsPanel::OnInit() {
	// The other three panels show final statistics that no longer move, so one fill on entry is
	// enough.
	if ( which != 0 ) {
		Fill();
	}
}

bool StatsPanel::OnEscapeKey( uint32_t modifiers ) {
	MenuCommonStats *stats = GetStatsScreen();
	// Without an open statistics screen the panel handles the key as a plain window.
	if ( stats == nullptr || !g_GameInterface.IsStatsScreenOpen() ) {
		return UiWindow::OnEscapeKey( modifiers );
	}
	return stats->OnEscapeKey( modifiers );
}

void StatsPanel::Fill() { FillPanelLists( this, which ); }

// The cast gives null both for an empty pointer and for a window of another class, so callers test
// one result.
MenuCommonStats *GetStatsScreen() { return dynamic_cast<MenuCommonStats *>( g_GameInterface.statsScreens[0] ); }

void PrepareStatsScreens( UiWindow *screens[5] ) {
	if ( screens[0] == nullptr ) {
		screens[0] = new MenuCommonStats();
	}
	for ( int32_t i = 0; i < 4; i++ ) {
		// A reference into the array, so the new panel is stored at its interface index: tab
		// position 2 goes to screens[4]. Filled places are skipped, which makes repeated calls
		// harmless.
		UiWindow *&slot = screens[PANEL_SCREEN[i]];
		if ( slot == nullptr ) {
			slot = new StatsPanel( i );
		}
	}
}
