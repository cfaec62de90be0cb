#ifndef HUD_PLAYERSCOREPANEL_H
#define HUD_PLAYERSCOREPANEL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_FixedString.h"
#include "base/Q_ValueList.h"
#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_Control;

// What the score panel reads of the game: the setup's slots and the players.
// clang-format off
struct PlayerScoreServices {
	int32_t	 ( *getLocalPlayer )();
	// Slot type (0 open, 1 computer, 2 closed, 3 human), team and name of a setup slot.
	bool	 ( *getSlot )( int32_t slot, int32_t &type, int32_t &team, Q_String &name );
	uint32_t ( *getScore )( int32_t slot );
	bool	 ( *holdsPlaceOfPower )( int32_t slot );
	Q_Color	 ( *getColour )( int32_t slot );
	uint32_t ( *getGameTime )();
};
// clang-format on

extern PlayerScoreServices g_PlayerScoreServices;

/*
===============================================================================

	PlayerScorePanel

	The HUD window of layout 73 in games where the places of power earn
	points: a row per listed player with the name in the player's colour,
	the score (the single leader's in yellow) and an icon that plays while
	the player holds a place of power. The rows are chosen when the window
	is pushed; scores and icons follow every frame. Rows whose controls the
	template lacks are left out.

===============================================================================
*/

class PlayerScorePanel : public UiWindow {
public:
	static constexpr int32_t ROWS = 8;
	static constexpr int32_t LAYOUT = 73;
	static constexpr int32_t BACKGROUND_ID = 1909;
	static constexpr int32_t NAME_ID = 1910;
	static constexpr int32_t SCORE_ID = 1918;

	struct SlotFacts {
		int32_t type = 0;
		int32_t team = 0;
	};

	// The rows: the local human first (not an observer), then every computer and every human not in team 9
	// or 10, in slot order; at most 8. Returns the row count.
	static uint32_t ChooseRows( int32_t local, const SlotFacts slots[10], int32_t rows[ROWS] );
	// The row of the single best score above 0; -1 for none or a tie.
	static int32_t	FindLeader( const uint32_t *scores, uint32_t count );

	// The name lines' lists hold one line each: one node per block.
	PlayerScorePanel();

	bool Create( int32_t layout ) override;
	// Looks the 17 controls up (Create does it).
	void FindControls();
	void OnInit() override;
	void Update( uint32_t time ) override;

	uint32_t							  GetRowCount() const { return rowCount; }
	int32_t								  GetRowSlot( int32_t row ) const { return row >= 0 && row < ROWS ? rowSlots[row] : -1; }
	Q_Control							 *GetBackground() const { return background; }
	Q_Control							 *GetNameControl( int32_t row ) const { return row >= 0 && row < ROWS ? names[row] : nullptr; }
	Q_Control							 *GetScoreControl( int32_t row ) const { return row >= 0 && row < ROWS ? scores[row] : nullptr; }
	// The laid-out lines of a row's name: the player's name as its only line (cut at 4096 units).
	const Q_ValueList<Q_FixedString4096> &GetNameLines( int32_t row ) const { return nameLines[row >= 0 && row < ROWS ? row : 0]; }

private:
	Q_Control					  *background = nullptr;
	Q_Control					  *names[ROWS] = {};
	Q_Control					  *scores[ROWS] = {};
	int32_t						   rowSlots[ROWS] = { -1, -1, -1, -1, -1, -1, -1, -1 };
	uint32_t					   rowCount = 0;
	uint32_t					   shownScores[ROWS] = {};
	Q_ValueList<Q_FixedString4096> nameLines[ROWS];
};

#endif
