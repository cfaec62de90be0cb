/*
 * Picks up to eight of ten setup slots for a score window and keeps their scores and icons
 * current. Create looks the controls up, OnInit chooses the slots, fills the rows and fits the
 * background, and Update then polls the services. Update relies on each row below rowCount having
 * a slot and both controls, so OnInit must come after Create.
 */
#include "hud/PlayerScorePanel.h"

#include <cstdio>

#include "effects/engine/Q_UVAnimator.h"
#include "ui/Q_Control.h"
#include "ui/Q_TextControl.h"

// Zero-initialised as a global, so an entry is null until filled in; each use tests for that and
// takes a fallback or skips the step.
PlayerScoreServices g_PlayerScoreServices;

namespace {

constexpr int32_t SLOT_COMPUTER = 1;
constexpr int32_t SLOT_HUMAN = 3;

bool IsObserverTeam( int32_t team ) {
	return team == 9 || team == 10;
}

Q_TextControl *AsText( Q_Control *c ) {
	return dynamic_cast<Q_TextControl *>( c );
}

} // namespace

// Ten slots can compete for eight rows, so the local player goes in first and cannot be crowded
// out. With local 4 and only slots 0, 4 and 7 held by humans on playing teams, rows becomes 4, 0,
// 7 and then five times -1.
uint32_t PlayerScorePanel::ChooseRows( int32_t local, const SlotFacts slots[10], int32_t rows[ROWS] ) {
	uint32_t n = 0;
	if ( local >= 0 && local < 10 && slots[local].type == SLOT_HUMAN && !IsObserverTeam( slots[local].team ) ) {
		rows[n++] = local;
	}
	for ( int32_t j = 0; j < 10 && n < static_cast<uint32_t>( ROWS ); j++ ) {
		if ( j == local ) {
			continue;
		}
		if ( slots[j].type == SLOT_COMPUTER || ( slots[j].type == SLOT_HUMAN && !IsObserverTeam( slots[j].team ) ) ) {
			rows[n++] = j;
		}
	}
	for ( uint32_t k = n; k < static_cast<uint32_t>( ROWS ); k++ ) {
		rows[k] = -1;
	}
	return n;
}

// A new best resets ties to 1, so ties among lower scores do not count: 0, 3, 3, 5 gives row 3,
// while 5, 2, 5 gives -1. Only a score above the initial 0 sets leader, so all zeros give -1 too.
int32_t PlayerScorePanel::FindLeader( const uint32_t *s, uint32_t count ) {
	uint32_t best = 0, ties = 1;
	int32_t	 leader = -1;
	for ( uint32_t k = 0; k < count; k++ ) {
		if ( s[k] > best ) {
			best = s[k];
			leader = static_cast<int32_t>( k );
			ties = 1;
		} else if ( s[k] == best ) {
			ties++;
		}
	}
	return ties < 2 ? leader : -1;
}

PlayerScorePanel::PlayerScorePanel() {
	for ( Q_ValueList<Q_FixedString4096> &lines : nameLines ) {
		lines.Init( 1, 1 );
	}
}

bool PlayerScorePanel::Create( int32_t layout ) {
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	FindControls();
	return true;
}

void PlayerScorePanel::FindControls() {
	background = FindControl( BACKGROUND_ID );
	for ( int32_t k = 0; k < ROWS; k++ ) {
		names[k] = FindControl( NAME_ID + k );
		scores[k] = FindControl( SCORE_ID + k );
	}
}

/*
================
PlayerScorePanel::OnInit

A row lacking its name or score control in the template is left out, and so are the rows after it.
================
*/
void PlayerScorePanel::OnInit() {
	const PlayerScoreServices &s = g_PlayerScoreServices;
	SlotFacts				   slots[10];
	Q_String				   playerNames[10];
	for ( int32_t j = 0; j < 10; j++ ) {
		if ( s.getSlot == nullptr || !s.getSlot( j, slots[j].type, slots[j].team, playerNames[j] ) ) {
			// Drops whatever a failed read left behind; type 0 is neither computer nor human, so
			// ChooseRows passes over the slot.
			slots[j] = SlotFacts();
		}
	}
	const int32_t local = s.getLocalPlayer != nullptr ? s.getLocalPlayer() : -1;
	rowCount = ChooseRows( local, slots, rowSlots );
	for ( uint32_t k = 0; k < rowCount; k++ ) {
		if ( names[k] == nullptr || scores[k] == nullptr ) {
			rowCount = k;
			break;
		}
	}
	for ( int32_t k = 0; k < ROWS; k++ ) {
		// Matches the "0" written below, so Update leaves the text alone until a score differs.
		shownScores[k] = 0;
		if ( k < static_cast<int32_t>( rowCount ) ) {
			const int32_t slot = rowSlots[k];
			if ( s.getColour != nullptr ) {
				names[k]->SetColor( s.getColour( slot ) );
			}
			if ( Q_TextControl *score = AsText( scores[k] ) ) {
				score->SetText( std::u16string( u"0" ) );
			}
			// Clearing first keeps the list at one line however often OnInit runs.
			nameLines[k].ClearWithDestructors();
			const Q_String &line = nameLines[k].Append( Q_FixedString4096( playerNames[slot] ) )->data;
			if ( Q_TextControl *name = AsText( names[k] ) ) {
				name->SetText( line );
			}
			names[k]->Show();
			scores[k]->Show();
			continue;
		}
		rowSlots[k] = -1;
		for ( Q_Control *c : { names[k], scores[k] } ) {
			if ( c != nullptr ) {
				c->Hide();
				c->Disable();
			}
		}
	}
	if ( background == nullptr || names[0] == nullptr ) {
		return;
	}
	const float h = names[0]->GetHeight();
	const float y0 = names[0]->GetY();
	const float gap = names[1] != nullptr ? names[1]->GetY() - ( y0 + h ) : 0.0f;
	// There is one gap fewer than rows, and the top margin y0 is repeated at the bottom. With y0
	// 10, h 20, gap 5 and three rows this is 3 * 25 + 20 - 5 = 90.
	const float height = static_cast<float>( rowCount ) * ( h + gap ) + 2.0f * y0 - gap;
	float		width = 0.0f, oldHeight = 0.0f;
	background->GetSize( width, oldHeight );
	background->SetSize( width, height );
	float left = 0.0f, top = 0.0f;
	background->GetPosition( left, top );
	if ( UiInputRegion *region = GetInputRegions().GetFirstElement() ) {
		region->Rect = Q_Rect( left, top, left + width, top + height );
	}
}

void PlayerScorePanel::Update( uint32_t time ) {
	UiWindow::Update( time );
	const PlayerScoreServices &s = g_PlayerScoreServices;
	uint32_t				   values[ROWS] = {};
	for ( uint32_t k = 0; k < rowCount; k++ ) {
		values[k] = s.getScore != nullptr ? s.getScore( rowSlots[k] ) : 0u;
	}
	const int32_t leader = FindLeader( values, rowCount );
	const Q_Color yellow( 1.0f, 1.0f, 0.0f, 1.0f ), white( 1.0f, 1.0f, 1.0f, 1.0f );
	for ( uint32_t k = 0; k < rowCount; k++ ) {
		if ( Q_TextControl *score = AsText( scores[k] ) ) {
			score->SetTextColor( static_cast<int32_t>( k ) == leader ? yellow : white );
			if ( values[k] != shownScores[k] ) {
				char text[16];
				std::snprintf( text, sizeof( text ), "%u", values[k] );
				std::u16string wide;
				for ( const char *c = text; *c != '\0'; c++ ) {
					wide += static_cast<char16_t>( *c );
				}
				score->SetText( wide );
				shownScores[k] = values[k];
			}
		}
		Q_TextControl *name = AsText( names[k] );
		if ( name == nullptr ) {
			continue;
		}
		Q_UVAnimator &icon = name->GetImageAnimator();
		if ( s.holdsPlaceOfPower != nullptr && s.holdsPlaceOfPower( rowSlots[k] ) ) {
			// Only an idle icon is started; calling Start on every update would keep giving the
			// animation a new start time.
			if ( !icon.IsPlaying() ) {
				icon.Start( s.getGameTime != nullptr ? s.getGameTime() : time );
			}
		} else {
			icon.Stop();
			icon.RewindToStartFrame();
			icon.RefreshTexCoords();
		}
	}
}
