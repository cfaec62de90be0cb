/*
 * Drives the tutorial menu: pointer moves pick a hovered button and start scale animations, and
 * clicks launch a game. OnInit records the resting rectangle of the buttons; OnMouseMove hit-tests
 * against those rectangles and only sets animation goals through ScaleTo. Update then moves the
 * scales towards the goals and resizes the controls. Clicks reach StartTutorial through OnCommand,
 * which fills g_GameSetup before handing over to the start service. OnInit has to run first, since
 * a button without a recorded rectangle can't be hit.
 */
#include "menus/TutorialSelect.h"

#include "app/ApplicationObject.h"
#include "app/GameRandom.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "ui/Q_TextControl.h"

TutorialSelect	 g_TutorialSelect;
TutorialServices g_TutorialServices;

// Indexing these arrays at run time needs a definition outside the class before C++17; from C++17
// on the lines are redundant but allowed.
constexpr int32_t TutorialSelect::BUTTONS[4];
constexpr int32_t TutorialSelect::TITLES[4];
constexpr int32_t TutorialSelect::DESCRIPTIONS[4];
// Entry i belongs to the same tutorial as BUTTONS[i], TITLES[i] and DESCRIPTIONS[i], so the four
// arrays must keep the same order.
const char *const TutorialSelect::SCRIPTS[4] = { "Light_Side_Tutorial_1.dll", "Light_Side_Tutorial_2.dll",
												 "Light_Side_Tutorial_3.dll", "Dark_Side_Tutorial.dll" };
const char *const TutorialSelect::LEVEL = "LS00_Tutorial.stv";

namespace {

constexpr int32_t GAME_KIND_PLAIN = 2;

uint32_t NextPulse( uint32_t now ) { return now + static_cast<uint32_t>( g_SharedRandom.GetIntInRange( 3000, 9000 ) ); }

void SetScreenText( const UiWindow *w, int32_t id, int32_t textId ) {
	Q_Control *c = w->FindControl( id );
	// The type test guards the downcast: a missing control or one of another type is left alone.
	if ( c != nullptr && c->GetControlType() == 2 ) {
		static_cast<Q_TextControl *>( c )->SetTextId( textId );
	}
}

} // namespace

// Without a clock the time stays 0, so an animation's elapsed time is 0 too and the buttons keep
// their size.
uint32_t TutorialSelect::Now() const { return g_MenuServices.getTickCount != nullptr ? g_MenuServices.getTickCount() : 0; }

void TutorialSelect::OnInit() {
	const uint32_t now = Now();
	for ( int32_t i = 0; i < 4; i++ ) {
		Button &b = buttons[i];
		b = Button();
		b.nextPulse = NextPulse( now );
		// Position and size are taken before any scaling, because Update derives every scaled size
		// from them. A missing control leaves a zero-sized rectangle.
		if ( const Q_Control *c = FindControl( BUTTONS[i] ) ) {
			b.x = c->GetX();
			b.y = c->GetY();
			b.w = c->GetWidth();
			b.h = c->GetHeight();
		}
	}
	hovered = -1;
	g_MenuManager.FadeInScreen();
	fadingOut = false;
}

void TutorialSelect::ScaleTo( int32_t button, float target, uint32_t now ) {
	Button &b = buttons[button];
	// Starting from the current scale avoids a jump when the direction changes midway: a button
	// left at 1.15 shrinks from 1.15, again over the full SCALE_MS.
	b.from = b.current;
	b.target = target;
	b.start = now;
}

void TutorialSelect::Update( uint32_t time ) {
	UiWindow::Update( time );
	const uint32_t now = Now();
	for ( int32_t i = 0; i < 4; i++ ) {
		Button	  &b = buttons[i];
		Q_Control *c = FindControl( BUTTONS[i] );
		if ( c == nullptr ) {
			continue;
		}
		if ( b.nextPulse < time ) {
			b.nextPulse = NextPulse( time );
		}
		if ( b.current != b.target ) {
			const float t = static_cast<float>( now - b.start ) / static_cast<float>( SCALE_MS );
			// Linear blend that ends exactly on the target, which makes the inequality test above
			// stop further resizing. Going from 1.0 to 1.3, 50 ms gives t = 0.5 and a scale of
			// 1.15.
			b.current = t >= 1.0f ? b.target : b.from + ( b.target - b.from ) * t;
			const float w = b.w * b.current, h = b.h * b.current;
			c->SetSize( w, h );
			// Shifts by half the growth so the button stays centred: a width of 200 at scale 1.15
			// becomes 230, and x moves left by 15.
			c->SetPosition( b.x - ( w - b.w ) * 0.5f, b.y - ( h - b.h ) * 0.5f );
		}
	}
}

void TutorialSelect::OnMouseMove( float x, float y, uint32_t modifiers ) {
	UiWindow::OnMouseMove( x, y, modifiers );
	int32_t candidate = -1;
	// Scans from the last button down and stops at the first hit, so the higher index wins where
	// rectangles overlap. The test uses the resting rectangle, so a grown button does not widen
	// its own hit area.
	for ( int32_t i = 3; i >= 0 && candidate < 0; i-- ) {
		const Button	&b = buttons[i];
		const Q_Control *c = FindControl( BUTTONS[i] );
		if ( c != nullptr && !c->IsHidden() && x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h ) {
			candidate = i;
		}
	}
	const uint32_t now = Now();
	if ( candidate < 0 ) {
		// The flag lets only the first move off the buttons start the shrink; later moves outside
		// must not restart it. Title and description keep their last text.
		if ( !fadingOut ) {
			if ( hovered >= 0 ) {
				ScaleTo( hovered, 1.0f, now );
			}
			fadingOut = true;
		}
		hovered = -1;
		return;
	}
	// Returning here keeps moves within one button from restarting its growth.
	if ( candidate == hovered ) {
		return;
	}
	fadingOut = false;
	SetScreenText( this, TITLE, TITLES[candidate] );
	SetScreenText( this, DESCRIPTION, DESCRIPTIONS[candidate] );
	ScaleTo( candidate, HOVER_SCALE, now );
	if ( hovered >= 0 ) {
		ScaleTo( hovered, 1.0f, now );
	}
	hovered = candidate;
}

void TutorialSelect::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	for ( int32_t i = 0; i < 4; i++ ) {
		if ( control->GetId() == BUTTONS[i] ) {
			StartTutorial( i );
			return;
		}
	}
	if ( control->GetId() == BACK ) {
		g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
	}
}

bool TutorialSelect::OnEscapeKey( uint32_t modifiers ) {
	// The base result is ignored; the key counts as handled either way.
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
	return true;
}

/*
================
TutorialSelect::StartTutorial

Slot 0 only: the other slots keep what an earlier set-up left.
================
*/
void TutorialSelect::StartTutorial( int32_t t ) {
	if ( t < 0 || t > 3 ) {
		return;
	}
	g_GameInterface.PopScreen();
	g_GameInterface.PopScreen();
	GameSetup &s = g_GameSetup;
	s.levelName.AssignNarrow( LEVEL );
	s.scriptName.AssignNarrow( SCRIPTS[t] );
	s.matchType = 0;
	s.sessionMode = 0;
	s.useLevelUnits = 0;
	s.optionByte1 = 0;
	s.timeLimitOn = 0;
	s.timeLimit = 0xFFFF;
	s.experienceAllowed = 1;
	s.teamsStartTogether = 1;
	GameSetupSlot &slot = s.slots[0];
	slot.takingPart = 1;
	slot.playerType = GameSetup::PLAYER_TYPE_HUMAN;
	Q_String name;
	if ( g_TutorialServices.getPlayerName != nullptr ) {
		g_TutorialServices.getPlayerName( name );
	}
	if ( name.GetLength() > 31 ) {
		// Caps the name at 31 characters; a name of 40 loses its last 9.
		name.Mid( 0, 31 );
	}
	slot.playerName = name;
	slot.team = 1;
	slot.ready = 1;
	slot.side = 1;
	slot.slotByte = 0;
	slot.colour = 1;
	slot.computerProfile = 0;
	// Replaces the 0 written above, now that the script name is set.
	s.useLevelUnits = s.scriptName.IsEmpty() ? 0 : 1;
	g_GameOptions.gameType = GAME_KIND_PLAIN;
	if ( g_TutorialServices.startGame != nullptr ) {
		// Must stay last, so that the setup record and game type are complete when the start
		// service runs.
		g_TutorialServices.startGame();
	}
}
