#ifndef MENUS_STATSSCREENS_H
#define MENUS_STATSSCREENS_H

#include <cstdint>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_ListControl;

/*
===============================================================================

	End-of-game statistics

	One row per reported player slot (at most eight): sixteen statistics
	summed over the players reported into the row, a weighted score, an
	award and the five values the screen counts up. The rules below work on
	plain data so that the screen, the tests and the benchmark share them.

===============================================================================
*/

constexpr int32_t STATS_ROWS = 8;
constexpr int32_t STATS_COUNT = 16;
constexpr int32_t STATS_AWARD_ROWS = 13;
constexpr int32_t STATS_SHOWN = 5;

struct StatsScreenRow {
	// shown score, units killed, units created, units lost, grouped units created
	int32_t	 shown[STATS_SHOWN];
	// by statistic id 0..15
	int32_t	 stats[STATS_COUNT];
	int32_t	 score;
	int32_t	 reportSlot; // -1 free
	int32_t	 awardRow;	 // -1 none
	Q_String award;
	Q_String name;

	void	Reset();
	// Target of shown value i: the score, then statistics 0, 1, 3 and 2.
	int32_t Target( int32_t i ) const;
	bool	IsFree() const { return reportSlot < 0 || reportSlot > 7; }
};

// What a player gives the screen.
struct StatsPlayer {
	int32_t	 slot = -1;
	int32_t	 reportSlot = -1;
	bool	 inGame = false;
	int32_t	 kind = 0; // 1 human, 2 computer; others are left out
	Q_String name;
	int32_t	 stats[STATS_COUNT] = {};
};

struct StatsAward {
	bool	present = false;
	int32_t priority = 0;
	int32_t statistic[4] = {};
	int32_t textId = -1;
};

// Weight row of a statistic id: 13 and 14 exchanged; -1 above 15 (weight 0).
int32_t StatsWeightRow( int32_t statistic );
float	StatsWeight( const float weights[STATS_COUNT], int32_t statistic );

// The collection of one player into the rows; false when the player is left out. A new line of the name
// list is reported through nameLine (the row index, -1 none).
bool CollectStatsPlayer( StatsScreenRow rows[STATS_ROWS], int32_t &rowCount, const StatsPlayer &player,
						 const float weights[STATS_COUNT], int32_t &nameLine );

enum StatsAwardError {
	STATS_AWARDS_OK,
	STATS_AWARDS_PRIORITY_BELOW_ONE,
	STATS_AWARDS_SAME_PRIORITY
};
StatsAwardError ValidateStatsAwards( const StatsAward awards[STATS_AWARD_ROWS] );
// Judges the awards in ascending priority from the table's start: each row's awardRow is set.
void			JudgeStatsAwards( StatsScreenRow rows[STATS_ROWS], int32_t rowCount, const StatsAward awards[STATS_AWARD_ROWS],
								  const float weights[STATS_COUNT] );

// One count-up step of a shown value towards its target, scaled by elapsed / 50 ms.
int32_t CountUpStep( int32_t shown, int32_t target, float scale );
// Steps every shown value of the used rows; true when all reached their targets.
bool	CountUpRows( StatsScreenRow rows[STATS_ROWS], int32_t rowCount, float scale );

// "1:02:03", "59:05", "0:40".
void FormatGameTime( uint32_t ms, Q_String &out );

/*
===============================================================================

	Statistics services

	What the screen reads of the game: the players, the rules' weights and
	awards, the game's result and time. Null entries give nothing (no
	players, weights 0, no awards, not won, no time).

===============================================================================
*/

struct StatsServices {
	// The local player first, then the first eight players in the player manager's order without it.
	int32_t ( *getPlayers )( StatsPlayer *out, int32_t capacity ) = nullptr;
	bool ( *getWeights )( float weights[STATS_COUNT] ) = nullptr;
	bool ( *getAwards )( StatsAward awards[STATS_AWARD_ROWS] ) = nullptr;
	// The local player won (the script's end of the game, or the victory shown).
	bool ( *isGameWon )() = nullptr;
	// ms since the game started, wrap-safe.
	uint32_t ( *getGameTime )() = nullptr;
	// The map's name in the multiplayer level list (false: not listed, a mission).
	bool ( *getLevelDisplayName )( Q_String &out ) = nullptr;
	// The name a mission's level shows (its own title), for a level the list does not hold; false when it has none.
	bool ( *getMissionLevelName )( Q_String &out ) = nullptr;
	// The game kind's name in the multiplayer screens' texts.
	bool ( *getGameKindName )( Q_String &out ) = nullptr;
	bool ( *isCampaign )() = nullptr;
	// Real-time milliseconds of the game clock's timer.
	uint32_t ( *getRealTime )() = nullptr;
	void ( *playSound )( int32_t sound ) = nullptr;
	// The end of the game's music: volume 0.5 over 5 s, every sound stopped with a fade of 0.5.
	void ( *quietAudio )() = nullptr;
	// The replay recorder finished and the start-up replay path emptied.
	void ( *finishReplay )() = nullptr;
	// The replay of this game opened for playback (its path the start-up replay path); false when missing.
	bool ( *playReplayOfThisGame )() = nullptr;
	// The game shut down, then application state 6 (a new game from the same setup, a new seed locally).
	void ( *playAgain )() = nullptr;
};
extern StatsServices g_StatsServices;

/*
===============================================================================

	MenuCommonStats and its panels

	The statistics screen (layout 19) over the frozen game: names, scores
	and awards per row, the game's level, kind and time, six bottom buttons
	by the kind of game and its result, and four tabs for the panels
	(layouts 20 to 23). Made by the game interface's CreateStatsScreens.

===============================================================================
*/

class MenuCommonStats : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 19;
	static constexpr int32_t NAMES = 668, SCORES = 451, AWARDS = 452, LEVEL = 665, KIND = 666, TIME = 667;
	static constexpr int32_t ROW_IMAGES[STATS_ROWS] = { 674, 675, 676, 677, 678, 679, 680, 681 };
	static constexpr int32_t TABS[4] = { 669, 670, 672, 671 }; // panels of layouts 20, 21, 22, 23
	static constexpr int32_t BUTTONS[6] = { 1426, 1427, 1417, 1415, 1416, 673 };
	static constexpr int32_t COMPANIONS[6] = { 1605, 1606, 1601, 1602, 1603, 1604 };
	static constexpr int32_t MODE_TEXTS[7] = { 9024, 508, 4805, 9023, 4301, 4300, 4 };
	enum Mode : int32_t {
		MODE_NONE = -1,
		MODE_PLAY_AGAIN = 0,
		MODE_LOAD = 2,
		MODE_MISSION_LIST = 3,
		MODE_SAVE_REPLAY = 4,
		MODE_VIEW_REPLAY = 5,
		MODE_MAIN_MENU = 6
	};
	enum Kind : int32_t {
		KIND_LOCAL,
		KIND_NETWORK,
		KIND_MISSION
	};
	static constexpr int32_t  SOUND_DONE = 292;
	static constexpr uint32_t STEP_MS = 51;
	static constexpr int32_t  NO_AWARD_TEXT = 555;

	bool Create( int32_t layout ) override;
	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void Unload() override;
	void HideSaveReplayButton( bool flag );

	// The modes of positions 0..5 for a kind and result.
	static void AssignModes( Kind kind, bool won, int32_t modes[6] );
	void		RunMode( int32_t mode );
	void		SelectPanel( int32_t tab );

	bool		IsCounting() const { return counting; }
	int32_t		GetPanel() const { return panel; }
	int32_t		GetButtonMode( int32_t position ) const { return modes[position]; }
	const char *GetResultName() const { return resultName; }

private:
	void SetButtonMode( int32_t position, int32_t mode );
	void FillUnitsPanel();

	Q_ListControl *List( int32_t id ) const;

	bool		counting = false;
	uint32_t	lastStep = 0;
	int32_t		panel = 18;
	int32_t		modes[6] = { -1, -1, -1, -1, -1, -1 };
	bool		saveReplayHidden = false;
	bool		prefixesTaken = false;
	Q_String	prefixes[3];
	const char *resultName = "";
};

// The four panels: their lists filled from the rows at entry; the units panel by the count-up.
class StatsPanel : public UiWindow {
public:
	explicit StatsPanel( int32_t which ) : which( which ) {}
	void OnInit() override;
	// the panel lies on the statistics screen and takes the keys: Escape is the screen's
	bool OnEscapeKey( uint32_t modifiers ) override;
	void Fill();

private:
	int32_t which; // 0 units, 1 buildings, 2 economy, 3 levelled units
};

extern StatsScreenRow g_StatsScreenRows[STATS_ROWS];
extern int32_t		  g_StatsScreenRowCount;

// The statistics screen among the game interface's five, null before they are made.
MenuCommonStats *GetStatsScreen();
// Fills the game interface's five statistics pointers with the screen classes (those already made stay).
void			 PrepareStatsScreens( UiWindow *screens[5] );

#endif
