/*
 * Runs the single-player menu and the campaign map that it leads to. The menu stores the chosen
 * side in g_CampaignSide, plays out the rest of its timeline and then fades to the next state. The
 * map reads that side to set up its markers, and moves marker scale, panel alpha and description
 * text from Update by tick differences. Clicking a marker stores the mission and queues the launch
 * until the screen fade has finished. Control pointers are looked up in Create and dropped in
 * Unload, and each may be null when the layout lacks the control.
 */
#include "menus/SinglePlayerMenu.h"

#include "app/DisplaySettings.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "database/DatLoader.h"
#include "menus/MenuRows.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuGameSetup.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "platform/win/Clock.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EffectControl.h"
#include "ui/Q_TextControl.h"

// 0 after the good campaign button, 1 after the evil one, -1 for skirmish, tutorials and back.
int32_t				  g_CampaignSide = -1;
SinglePlayerMenu	  g_SinglePlayerMenu;
CampaignMissionSelect g_CampaignMissionSelect;
int32_t				  CampaignMissionSelect::s_SelectedMission = -1;

namespace {

constexpr int32_t  EVENT_ACTIVATED = 0;
constexpr int32_t  STATE_SKIRMISH = 39;
constexpr uint32_t PULSE_MIN_MS = 3000;
constexpr uint32_t PULSE_MAX_MS = 9000;
constexpr uint32_t FADE_MS = 500;
constexpr uint32_t WRAP_WAIT_MS = 100;
// In the same units as onePixel, which is one over the screen height: 1000 ms move the text by
// 0.037.
constexpr float	   SCROLL_PER_MS = 0.000037f;
// Height of the band at the top and bottom of the description box in which a line fades.
constexpr float	   EDGE = 0.035f;
constexpr float	   RESTART_GAP = 0.04f;
constexpr float	   LOCKED_ALPHA = 0.6f;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

// Indexed by mission number, which is also the row in table 108, so the order must not change.
const int32_t MARKER_IDS[CampaignMissionSelect::MISSIONS] = { 265, 266, 999, 1000, 988, 989, 990, 991, 992, 993, 994,
															  995, 1001, 997, 998, 1960, 1961, 1962, 1964, 1959, 1963 };
const int32_t EFFECT_IDS[10] = { 1981, 1966, 1969, 1970, 1980, 1976, 1987, 1967, 1968, 1986 }; // missions 9 to 18
// Mission numbers, not control ids. The two lists together name missions 0 to 20 once each.
const int32_t GOOD_ORDER[] = { 8, 1, 2, 3, 7, 4, 5, 6, 0, 19, 20 };
const int32_t EVIL_ORDER[] = { 11, 12, 9, 10, 14, 13, 15, 16, 17, 18 };

bool Activated( int32_t code, Q_Control *control, int32_t id ) {
	return code == EVENT_ACTIVATED && control != nullptr && control->GetId() == id;
}

// Accepts buttons (1) as well as texts (2). Callers then cast to Q_TextControl, which relies on
// Q_ButtonControl being derived from it.
bool IsTextControl( const Q_Control *c ) {
	return c != nullptr && ( c->GetControlType() == 1 || c->GetControlType() == 2 );
}

Q_Color WithAlpha( const Q_Control &c, float alpha ) {
	Q_Color now;
	c.GetColor( now );
	return Q_Color( ( ( now.value >> 16 ) & 0xFF ) / 255.0f, ( ( now.value >> 8 ) & 0xFF ) / 255.0f, ( now.value & 0xFF ) / 255.0f, alpha );
}

Q_Color WithAlpha( const Q_Color &now, float alpha ) {
	return Q_Color( ( ( now.value >> 16 ) & 0xFF ) / 255.0f, ( ( now.value >> 8 ) & 0xFF ) / 255.0f, ( now.value & 0xFF ) / 255.0f, alpha );
}

// Drawn anew for each marker and each pulse, so the markers do not pulse in step.
uint32_t PulseInterval() {
	return static_cast<uint32_t>( g_SharedRandom.GetIntInRange( static_cast<int32_t>( PULSE_MIN_MS ), static_cast<int32_t>( PULSE_MAX_MS ) ) );
}

// The text an interface text index (table 73) names in the screen's text table; false for none.
bool InterfaceText( const UiWindow &screen, int32_t index, Q_String &out ) {
	// On false, out is left as it was; a caller that reuses a string must clear it first, as
	// ShowDescription does.
	if ( index < 0 ) {
		return false;
	}
	const OneValueRecord *row = MenuRow<OneValueRecord>( 73, index );
	if ( row == nullptr || !row->IsPresent() ) {
		return false;
	}
	MenuHelpers::GetScreenText( out, row->value1, screen );
	return true;
}

// Lets the queued fade run once the current screen's timeline is past its middle, has stopped, or
// there is no screen to wait for.
bool LeaveGuard() {
	UiWindow *s = g_MenuManager.GetScreen( g_MenuManager.GetState() );
	return s == nullptr || !s->IsTimelinePlaying() || s->GetTimelinePosition() > 0.5f;
}

// Carries the target state to FadeToLeaveState, because a queued call takes no argument.
int32_t s_LeaveState = -1;

void FadeToLeaveState() { g_MenuManager.FadeToState( s_LeaveState ); }

} // namespace

// ---- single-player menu ----

bool SinglePlayerMenu::Create( int32_t layout ) {
	// Cleared before the base call, so a failed Create leaves no pointers from an earlier layout.
	for ( Entry &e : entries ) {
		e.button = e.overlays[0] = e.overlays[1] = nullptr;
	}
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	for ( Entry &e : entries ) {
		e.button = FindControl( e.id );
		e.overlays[0] = FindControl( e.first );
		e.overlays[1] = FindControl( e.second );
	}
	return true;
}

// The pointers are dropped before the base class unloads the controls they refer to.
void SinglePlayerMenu::Unload() {
	for ( Entry &e : entries ) {
		e.button = e.overlays[0] = e.overlays[1] = nullptr;
	}
	UiWindow::Unload();
}

void SinglePlayerMenu::OnInit() {
	for ( Entry &e : entries ) {
		if ( e.id == EVIL || e.id == TUTORIALS ) {
			for ( Q_Control *c : { e.button, e.overlays[0], e.overlays[1] } ) {
				if ( c != nullptr ) {
					c->Hide();
				}
			}
		}
	}
	leavingFor = -1;
	// Coming from the main menu the timeline plays the entrance. From any other state it is moved
	// to its next event, applied once and stopped, so the controls stand in place while the screen
	// fades in.
	if ( g_MenuManager.GetPreviousState() == MenuManager::STATE_MAIN_MENU ) {
		StartTimeline();
	} else {
		SkipToNextEvent();
		StartTimeline();
		ApplyTimeline();
		StopTimeline();
		g_MenuManager.FadeInScreen();
	}
	// An impossible group, so that HighlightGroup does not take its early return and the overlays
	// are really set.
	highlighted = -1;
	HighlightGroup( 2 );
}

void SinglePlayerMenu::HighlightGroup( int32_t group ) {
	if ( group == highlighted ) {
		return;
	}
	highlighted = group;
	// All overlays are hidden before any is shown; in a single pass, an overlay shared by two
	// entries could be hidden again by the later one.
	for ( Entry &e : entries ) {
		for ( Q_Control *o : e.overlays ) {
			if ( o != nullptr ) {
				o->Hide();
			}
		}
	}
	for ( Entry &e : entries ) {
		if ( e.group == group ) {
			for ( Q_Control *o : e.overlays ) {
				if ( o != nullptr ) {
					o->Show();
				}
			}
		}
	}
}

void SinglePlayerMenu::Update( uint32_t time ) {
	UiWindow::Update( time );
	// The timeline rests here while the menu waits for a choice. LeaveFor sets leavingFor before
	// restarting it, which lets the closing part run through.
	if ( IsTimelinePlaying() && GetTimelinePosition() >= HOLD_POSITION && leavingFor < 0 ) {
		StopTimeline();
	}
}

// Hidden entries are passed over, and when the mouse is over no entry the last highlight stays.
void SinglePlayerMenu::OnMouseMove( float x, float y, uint32_t modifiers ) {
	UiWindow::OnMouseMove( x, y, modifiers );
	for ( const Entry &e : entries ) { // good, evil, back, skirmish, tutorials
		if ( e.button != nullptr && !e.button->IsHidden() && e.button->HitTest( x, y ) ) {
			HighlightGroup( e.group );
			return;
		}
	}
}

// Both state variables are set before the timeline starts: leavingFor keeps Update from stopping
// it again, and s_LeaveState is read by the queued call. Input is disabled so that no second
// choice can overwrite them meanwhile.
void SinglePlayerMenu::LeaveFor( int32_t state ) {
	leavingFor = state;
	s_LeaveState = state;
	g_MenuManager.DisableInputAll();
	StartTimeline();
	g_MenuManager.QueueCall( FadeToLeaveState, LeaveGuard, 3 );
}

void SinglePlayerMenu::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != EVENT_ACTIVATED || control == nullptr ) {
		return;
	}
	switch ( control->GetId() ) {
		case GOOD:
			g_CampaignSide = 0;
			g_MenuManager.tutorialList = false;
			LeaveFor( MenuManager::STATE_CAMPAIGN );
			break;
		case EVIL:
			g_CampaignSide = 1;
			g_MenuManager.tutorialList = false;
			LeaveFor( MenuManager::STATE_CAMPAIGN );
			break;
		case SKIRMISH:
			g_CampaignSide = -1;
			g_MenuManager.tutorialList = false;
			LeaveFor( STATE_SKIRMISH );
			break;
		case TUTORIALS:
			g_CampaignSide = -1;
			g_MenuManager.tutorialList = true;
			LeaveFor( MenuManager::STATE_TUTORIALS );
			break;
		case BACK:
			g_CampaignSide = -1;
			g_MenuManager.tutorialList = false;
			g_MenuManager.ChangeStateAnimated( MenuManager::STATE_MAIN_MENU );
			break;
		default: break;
	}
}

bool SinglePlayerMenu::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.ChangeStateAnimated( MenuManager::STATE_MAIN_MENU );
	return taken;
}

// ---- campaign map ----

uint32_t CampaignMissionSelect::Now() const {
	return g_MenuServices.getTickCount != nullptr ? g_MenuServices.getTickCount() : static_cast<uint32_t>( win::GetTickCount() );
}

bool CampaignMissionSelect::Create( int32_t layout ) {
	for ( Mission &m : missions ) {
		m.marker = nullptr;
		m.effect = nullptr;
	}
	title = description = nullptr;
	panel = nullptr;
	difficulty = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	for ( int32_t i = 0; i < MISSIONS; i++ ) {
		missions[i].marker = FindControl( MARKER_IDS[i] );
		// Only missions 9 to 18 have an effect, hence the offset: mission 12 takes EFFECT_IDS[3],
		// control 1970.
		if ( i >= 9 && i <= 18 ) {
			Q_Control *e = FindControl( EFFECT_IDS[i - 9] );
			missions[i].effect = e != nullptr && e->GetControlType() == 13 ? static_cast<Q_EffectControl *>( e ) : nullptr;
		}
	}
	Q_Control *t = FindControl( TITLE );
	title = IsTextControl( t ) ? static_cast<Q_TextControl *>( t ) : nullptr;
	Q_Control *d = FindControl( DESCRIPTION );
	description = IsTextControl( d ) ? static_cast<Q_TextControl *>( d ) : nullptr;
	panel = FindControl( PANEL );
	Q_Control *dd = FindControl( DIFFICULTY );
	// Left null for any other control type; StartMission then uses level 0.
	difficulty = dd != nullptr && dd->GetControlType() == 6 ? static_cast<Q_ComboControl *>( dd ) : nullptr;
	return true;
}

void CampaignMissionSelect::Unload() {
	for ( Mission &m : missions ) {
		m.marker = nullptr;
		m.effect = nullptr;
	}
	title = description = nullptr;
	panel = nullptr;
	difficulty = nullptr;
	UiWindow::Unload();
}

void CampaignMissionSelect::OnInit() {
	const uint32_t now = Now();
	for ( Mission &m : missions ) {
		m.scaleStart = 0;
		m.fromScale = m.toScale = m.scale = 1.0f;
		m.nextPulse = now + PulseInterval();
		m.pulses = 0;
	}
	// Current and target alpha are equal, so Update has no fade to run until the mouse moves.
	panelAlpha = panelFrom = panelTo = 0.0f;
	panelStart = 0;
	wrapWait = false;
	hovered = -1;
	s_SelectedMission = -1;
	onePixel = 0.0f;
	for ( int32_t id : { 273, 272, REAPPLY, RESET, DIFFICULTY } ) {
		if ( Q_Control *c = FindControl( id ) ) {
			c->Hide();
		}
	}
	// The resting rectangles, which Update scales from; they are read before any marker is
	// animated.
	for ( Mission &m : missions ) {
		if ( m.marker != nullptr ) {
			m.rect[0] = m.marker->GetX();
			m.rect[1] = m.marker->GetY();
			m.rect[2] = m.rect[0] + m.marker->GetWidth();
			m.rect[3] = m.rect[1] + m.marker->GetHeight();
		}
	}
	ApplyPanelAlpha();
	uint32_t width = 0, height = 0;
	g_DisplaySettings.GetResolution( width, height );
	// The fallback of 768 avoids a division by zero when no height is known, giving about 0.0013.
	onePixel = 1.0f / static_cast<float>( height > 0 ? height : 768u );
	for ( Mission &m : missions ) {
		if ( m.marker != nullptr ) {
			m.marker->Hide();
		}
	}
	SideSetUp();
	g_MenuManager.FadeInScreen();
	fadingOut = false;
	if ( difficulty != nullptr ) {
		difficulty->SetSelection( ProfileManager::GetCurrentProfile().options.difficulty );
	}
	// Must follow SideSetUp, whose marker states it replaces.
	AvailabilityPass();
}

void CampaignMissionSelect::Hide( int32_t i ) {
	if ( !Valid( i ) ) {
		return;
	}
	Mission &m = missions[i];
	if ( m.marker != nullptr ) {
		// disabled too: a hidden control still takes the mouse, and the markers overlap (18 over 5, 8 over 1)
		m.marker->Hide();
		m.marker->Disable();
	}
	if ( m.effect != nullptr ) {
		m.effect->Stop();
	}
	// StartMission refuses this state, so a click that still arrives starts nothing.
	m.state = HIDDEN;
}

// The index is not checked here, so callers must pass a valid one. The alpha also decides the
// state: 1.0 gives AVAILABLE, anything lower, such as the 0.6 from Lock, gives LOCKED.
void CampaignMissionSelect::MakeAvailable( int32_t i, float alpha ) {
	Mission &m = missions[i];
	if ( m.marker != nullptr ) {
		m.marker->Show();
		m.marker->Enable();
		const Q_Color c = WithAlpha( *m.marker, alpha );
		m.marker->SetColor( c );
		const int32_t image = g_CampaignSide == 0 ? GOOD_IMAGE : EVIL_IMAGE;
		if ( m.marker->GetControlType() == 1 ) {
			Q_ButtonControl *b = static_cast<Q_ButtonControl *>( m.marker );
			b->SetBackgroundImage( image );
			b->SetPressedImage( image );
		} else if ( m.marker->GetControlType() == 2 ) {
			static_cast<Q_TextControl *>( m.marker )->SetBackgroundImage( image );
		}
		if ( m.effect != nullptr ) {
			m.effect->SetColor( c );
		}
	}
	m.state = alpha < 1.0f ? LOCKED : AVAILABLE;
}

void CampaignMissionSelect::SideSetUp() {
	// Compared with field5 of the mission row. Any side other than 0 selects the rows marked 2.
	const int32_t wanted = g_CampaignSide == 0 ? 1 : 2;
	for ( int32_t i = 0; i < MISSIONS; i++ ) {
		const CampaignMissionRecord *row = MenuRow<CampaignMissionRecord>( 108, i );
		if ( row != nullptr && row->IsPresent() && row->field5 == wanted ) {
			MakeAvailable( i, 1.0f );
		}
	}
	if ( g_CampaignSide == 0 ) {
		// This pass only shows the markers; their state, colour and image stay as they are.
		for ( int32_t i : GOOD_ORDER ) {
			if ( missions[i].marker != nullptr ) {
				missions[i].marker->Show();
			}
		}
	} else {
		for ( int32_t i : EVIL_ORDER ) {
			if ( missions[i].marker != nullptr ) {
				missions[i].marker->Show();
			}
		}
	}
}

/*
================
CampaignMissionSelect::AvailabilityPass

Every marker hidden, then missions 5 and 1 locked and made available: those two, and only they, are shown.
================
*/
void CampaignMissionSelect::AvailabilityPass() {
	for ( int32_t i = 0; i < MISSIONS; i++ ) {
		Hide( i );
	}
	// MakeAvailable comes second, so both end AVAILABLE at full alpha. In the reverse order they
	// would end LOCKED and StartMission would refuse them.
	for ( int32_t i : { 5, 1 } ) {
		Lock( i );
		MakeAvailable( i, 1.0f );
	}
}

void CampaignMissionSelect::Lock( int32_t i ) {
	if ( Valid( i ) ) {
		MakeAvailable( i, LOCKED_ALPHA );
	}
}

// Starts from the scale reached so far, so turning an animation round midway causes no jump.
void CampaignMissionSelect::AnimateScale( int32_t i, float target, uint32_t now ) {
	Mission &m = missions[i];
	m.fromScale = m.scale;
	m.toScale = target;
	m.scaleStart = now;
}

// The description is left out here: UpdateScroll multiplies panelAlpha into the colour of each of
// its lines.
void CampaignMissionSelect::ApplyPanelAlpha() {
	if ( title != nullptr ) {
		title->SetTextColor( WithAlpha( title->GetTextColor(), panelAlpha ) );
	}
	if ( panel != nullptr ) {
		panel->SetColor( WithAlpha( *panel, panelAlpha ) );
	}
}

void CampaignMissionSelect::ShowDescription( int32_t i ) {
	const CampaignMissionRecord *row = MenuRow<CampaignMissionRecord>( 108, i );
	if ( row == nullptr ) {
		return;
	}
	Q_String text;
	if ( title != nullptr && InterfaceText( *this, row->field6, text ) ) {
		title->SetText( text );
	}
	if ( description == nullptr ) {
		return;
	}
	text.Clear();
	// A locked mission shows what is still needed in place of its own text: the names of up to
	// three missions from its row that the profile has not completed. A negative number means no
	// mission is required.
	if ( missions[i].state != LOCKED ) {
		InterfaceText( *this, row->field7, text );
	} else {
		MenuHelpers::GetScreenText( text, LOCKED_TEXT, *this );
		text.AppendWide( u"<br>" );
		const PlayerProfile &p = ProfileManager::GetCurrentProfile();
		for ( int32_t need : { row->field18, row->field19, row->field20 } ) {
			const CampaignMissionRecord *before = need >= 0 ? MenuRow<CampaignMissionRecord>( 108, need ) : nullptr;
			Q_String					 name;
			if ( before != nullptr && !p.IsMissionCompleted( need ) && InterfaceText( *this, before->field6, name ) ) {
				text.Append( name );
				text.AppendWide( u"<br>" );
			}
		}
	}
	description->SetText( text );
	const Q_Color colour = missions[i].state == COMPLETED ? Q_Color( 0.85f, 0.85f, 0.85f, 1.0f ) : missions[i].state == LOCKED ? Q_Color( 0.7f, 0.0f, 0.0f, 1.0f ) :
																																 Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	description->SetTextColor( colour );
	// The text starts 0.04 above the lower edge of the box and scrolls up from there.
	description->SetOffsetY( description->GetHeight() - RESTART_GAP );
	// Lines start transparent; UpdateScroll gives them their alpha according to their height in
	// the box.
	for ( Q_TextLine &line : description->GetLines() ) {
		line.SetColor( WithAlpha( line.GetColor(), 0.0f ) );
	}
	// Without this the first scroll step would include all the time since the previous text last
	// moved.
	lastScroll = Now();
}

void CampaignMissionSelect::OnMouseMove( float x, float y, uint32_t modifiers ) {
	UiWindow::OnMouseMove( x, y, modifiers );
	int32_t candidate = -1;
	// Searched from the highest number down, so where markers overlap the higher mission wins, as
	// 18 does over 5.
	for ( int32_t i = MISSIONS - 1; i >= 0; i-- ) {
		const Mission &m = missions[i];
		if ( m.marker != nullptr && !m.marker->IsHidden() && m.marker->HitTest( x, y ) ) {
			candidate = i;
			break;
		}
	}
	const uint32_t now = Now();
	if ( candidate >= 0 ) {
		// Staying on the same marker must not restart its text and animation with every mouse
		// move.
		if ( candidate == hovered ) {
			return;
		}
		fadingOut = false;
		const CampaignMissionRecord *row = MenuRow<CampaignMissionRecord>( 108, candidate );
		if ( row == nullptr || !row->IsPresent() ) {
			return;
		}
		ShowDescription( candidate );
		AnimateScale( candidate, HOVER_SCALE, now );
		if ( hovered >= 0 ) {
			AnimateScale( hovered, 1.0f, now );
		}
		// The fade starts from the present alpha, so entering a marker while the panel is fading
		// out does not make it flicker.
		panelFrom = panelAlpha;
		panelTo = 1.0f;
		panelStart = now;
		wrapWait = false;
		hovered = candidate;
		return;
	}
	// The fade-out is already running; starting it again on each move would keep resetting its
	// clock.
	if ( fadingOut ) {
		return;
	}
	if ( hovered >= 0 ) {
		AnimateScale( hovered, 1.0f, now );
	}
	panelFrom = panelAlpha;
	panelTo = 0.0f;
	panelStart = now;
	fadingOut = true;
	hovered = -1;
}

void CampaignMissionSelect::UpdateScroll( uint32_t now ) {
	if ( description == nullptr ) {
		return;
	}
	// Hovering cancels the wait, so the text moves on until its offset reaches -0.5. The other
	// branch then restarts it once more than 100 ms have passed since wrapTick.
	if ( hovered >= 0 ) {
		wrapWait = false;
	}
	const float boxY = description->GetY();
	const float boxH = description->GetHeight();
	if ( !wrapWait && description->GetOffsetY() > -0.5f ) {
		float d = static_cast<float>( now - lastScroll ) * SCROLL_PER_MS;
		// Returns without touching lastScroll, so short frames add up until they make more than
		// one pixel. At a height of 768 that takes about 36 ms.
		if ( !( d > onePixel ) ) {
			return;
		}
		// Cut to whole pixels: 100 ms give 0.0037, which is 2.8 pixels at a height of 768, so the
		// text moves by 2.
		d = onePixel > 0.0f ? static_cast<float>( static_cast<int32_t>( d / onePixel ) ) * onePixel : d;
		description->SetOffsetY( description->GetOffsetY() - d );
		if ( description->GetOffsetY() < -description->GetTextHeight() ) {
			wrapTick = now;
			wrapWait = true;
		}
		std::vector<Q_TextLine> &lines = description->GetLines();
		const float				 margin = description->GetVerticalMargin();
		const float				 firstHeight = lines.empty() ? 0.0f : description->GetTextSize();
		const float				 top = boxY + margin;
		// One text height is taken off, so a line becomes visible only when it fits into the box
		// as a whole.
		const float				 bottom = boxY + boxH - margin - firstHeight;
		for ( Q_TextLine &line : lines ) {
			const float y = line.GetY();
			float		f = 0.0f;
			if ( y >= bottom - EDGE && y <= bottom ) {
				f = ( bottom - y ) / EDGE;
			} else if ( y >= top + EDGE && y <= bottom - EDGE ) {
				f = 1.0f;
			} else if ( y >= top && y <= top + EDGE ) {
				f = ( y - top ) / EDGE;
			}
			line.SetColor( WithAlpha( line.GetColor(), f * panelAlpha ) );
		}
		lastScroll = now;
	} else if ( now - wrapTick > WRAP_WAIT_MS ) {
		description->SetOffsetY( boxH - RESTART_GAP );
		lastScroll = now;
		wrapWait = false;
		for ( Q_TextLine &line : description->GetLines() ) {
			line.SetColor( WithAlpha( line.GetColor(), 0.0f ) );
		}
	}
}

void CampaignMissionSelect::Update( uint32_t time ) {
	UiWindow::Update( time );
	const uint32_t now = Now();
	for ( int32_t i = 0; i < MISSIONS; i++ ) {
		Mission &m = missions[i];
		// Locked markers neither pulse nor change size, even when hovered.
		if ( m.state == LOCKED ) {
			continue;
		}
		// The signed difference keeps the order right across a counter wrap: with now at
		// 0xFFFFFFF0 and nextPulse at 10 it is -26, so the pulse is not yet due.
		if ( g_CampaignSide == 0 && m.marker != nullptr && static_cast<int32_t>( now - m.nextPulse ) > 0 ) {
			if ( IsTextControl( m.marker ) ) {
				Q_UVAnimator &a = static_cast<Q_TextControl *>( m.marker )->GetImageAnimator();
				a.Stop();
				a.Start( now );
			}
			m.pulses++;
			m.nextPulse = now + PulseInterval();
		}
		if ( m.scale != m.toScale ) {
			const float t = static_cast<float>( now - m.scaleStart ) / static_cast<float>( SCALE_MS );
			// Set to the exact target at the end, so the comparison above becomes equal and the
			// animation stops.
			m.scale = t >= 1.0f ? m.toScale : m.fromScale + ( m.toScale - m.fromScale ) * t;
			if ( m.marker != nullptr ) {
				const float w = m.rect[2] - m.rect[0];
				const float h = m.rect[3] - m.rect[1];
				m.marker->SetSize( w * m.scale, h * m.scale );
				// Half of the growth is taken off the position, so the marker grows about its
				// centre: a width of 0.10 at scale 1.2 becomes 0.12 and moves left by 0.01.
				m.marker->SetPosition( m.rect[0] - ( w * m.scale - w ) * 0.5f, m.rect[1] - ( h * m.scale - h ) * 0.5f );
			}
		}
	}
	if ( panelAlpha != panelTo ) {
		const float t = static_cast<float>( now - panelStart ) / static_cast<float>( PANEL_MS );
		panelAlpha = t >= 1.0f ? panelTo : panelFrom + ( panelTo - panelFrom ) * t;
		ApplyPanelAlpha();
	}
	// Runs after the panel fade, so the lines use this frame's panelAlpha.
	UpdateScroll( now );
}

void CampaignMissionSelect::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != EVENT_ACTIVATED || control == nullptr ) {
		return;
	}
	for ( int32_t i = 0; i < MISSIONS; i++ ) {
		// control is not null here, so missions without a marker cannot match.
		if ( missions[i].marker == control ) {
			StartMission( i );
			return;
		}
	}
	if ( Activated( code, control, BACK ) ) {
		g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
	} else if ( Activated( code, control, RESET ) ) {
		PlayerProfile &p = ProfileManager::GetCurrentProfile();
		p.ResetProgress();
		// Marks the profile for the save that follows. The markers are then set again from the
		// start.
		p.changed = true;
		ProfileManager::SaveChangedProfiles();
		AvailabilityPass();
	} else if ( Activated( code, control, REAPPLY ) ) {
		SideSetUp();
	}
}

bool CampaignMissionSelect::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
	return taken;
}

void CampaignMissionSelect::OnLeave() {
	for ( Mission &m : missions ) {
		if ( m.effect != nullptr ) {
			m.effect->Stop();
		}
	}
}

void CampaignMissionSelect::StartMission( int32_t mission ) {
	// a hidden marker still takes the mouse: its mission has no row to start, and the fade would stay black
	if ( !Valid( mission ) || missions[mission].state == LOCKED || missions[mission].state == HIDDEN ) {
		return;
	}
	s_SelectedMission = mission;
	// A missing combo box or an empty selection counts as level 0.
	const int32_t level = difficulty != nullptr && difficulty->GetSelection() >= 0 ? difficulty->GetSelection() : 0;
	g_GameOptions.SetDifficulty( level );
	ProfileManager::GetCurrentProfile().options.difficulty = level;
	// The launch waits for this fade, so the map is covered before its screen is popped. The
	// mission number reaches the static function through s_SelectedMission, which must be set
	// before the call is queued.
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, FADE_MS );
	g_MenuManager.QueueCall( LaunchSelectedMission, MenuManager::IsFadeFinished, 2 );
}

void CampaignMissionSelect::LaunchSelectedMission() {
	const CampaignMissionRecord *row = s_SelectedMission >= 0 ? MenuRow<CampaignMissionRecord>( 108, s_SelectedMission ) : nullptr;
	// Nothing is started or popped when the mission has no present row.
	if ( row == nullptr || !row->IsPresent() ) {
		return;
	}
	// The level and script names are taken from the row before the screen is popped and the game
	// set up.
	const Q_String level = row->field3;
	const Q_String script = row->field4;
	g_GameInterface.PopScreen();
	MenuGameSetup::StartCampaignGame( level, script, row->field5 );
}
