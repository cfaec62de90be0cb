/*
 * Runs three windows that lie over a game in progress: the display and sound options, the sliding
 * player panel and the two-page side viewer. The options window loads a profile into its controls
 * and stores them either in a copy that is applied at once or in the current profile as well. The
 * panel records where its children lie in the layout and derives each step of its slide from that,
 * so Create comes before Show and Show before Update. The viewer puts a page state on top of its
 * own and leaves both when it closes. Control passes on through g_MenuManager, and g_GameInterface
 * holds the shared input flags.
 */
#include "menus/InGameOptions.h"

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "menus/OptionLists.h"
#include "menus/OptionsScreens.h"
#include "menus/ProfileSettings.h"
#include "net/GameCommandQueue.h"
#include "persist/ProfileManager.h"
#include "platform/win/Clock.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "world/PlayerManager.h"

InGameVideoOptions g_InGameVideoOptions;
PlayerSlideOut	   g_PlayerSlideOut;

namespace {

constexpr int32_t EVENT_CLICK = 0;
constexpr int32_t EVENT_CHECKED = 7;
constexpr int32_t EVENT_CLEARED = 8;
constexpr int32_t GAME_TYPE_SCRIPTED = 0;
constexpr int32_t TEAM_NONE = 10;
// The ids are listed one by one because they are not consecutive: 1723 is left out between rows 5
// and 6, so 1717 + r would be wrong for the last two rows.
const int32_t	  TEAM_TEXTS[PlayerSlideOut::ROWS] = { 1717, 1718, 1719, 1720, 1721, 1722, 1724, 1725 };

// A control that is missing or of another kind gives null. The caller must pass the type number
// that belongs to T, since static_cast checks nothing itself; the calls here pair 0 with images, 1
// with buttons, 2 with texts, 8 with check boxes and 9 with sliders.
template <class T>
T *Typed( const UiWindow &w, int32_t id, int32_t type ) {
	Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<T *>( c ) : nullptr;
}
Q_CheckBoxControl *Check( const UiWindow &w, int32_t id ) { return Typed<Q_CheckBoxControl>( w, id, 8 ); }
// Takes a plain list (4) as well as a combo box (6), so the option code can read or set a
// selection without knowing which one the layout uses.
Q_ListControl	  *Drop( const UiWindow &w, int32_t id ) {
		Q_Control *c = w.FindControl( id );
		return c != nullptr && ( c->GetControlType() == 4 || c->GetControlType() == 6 ) ? static_cast<Q_ListControl *>( c ) : nullptr;
}

void Select( Q_ListControl *list, int32_t index ) {
	if ( list == nullptr ) {
		return;
	}
	list->SetSelection( index );
	// A combo box shows its choice in a separate head text. It is set after the selection because
	// it is read back from the selected line.
	if ( list->GetControlType() == 6 ) {
		Q_String text;
		list->GetSelectedText( text );
		static_cast<Q_ComboControl *>( list )->SetHeadText( text );
	}
}

void SetChecked( const UiWindow &w, int32_t id, bool on ) {
	if ( Q_CheckBoxControl *c = Check( w, id ) ) {
		c->SetChecked( on );
	}
}
// The caller supplies the answer for a missing box. StoreControls passes the stored setting, so a
// layout without that box leaves the setting unchanged.
bool IsChecked( const UiWindow &w, int32_t id, bool otherwise ) {
	const Q_CheckBoxControl *c = Check( w, id );
	return c != nullptr ? c->IsChecked() : otherwise;
}
uint8_t SliderByte( const UiWindow &w, int32_t id, uint8_t otherwise, int32_t top ) {
	const Q_SliderControl *s = Typed<Q_SliderControl>( w, id, 9 );
	if ( s == nullptr ) {
		return otherwise;
	}
	// Adding 0.5 rounds to the nearest step: with a top of 255 a fraction of 0.5 gives 128. The
	// clamp keeps fractions outside 0 to 1 within the byte; a full slider gives 255.5 and is held
	// at 255.
	const float v = SliderFraction( s ) * top + 0.5f;
	return static_cast<uint8_t>( v < 0.0f ? 0 : ( v > top ? top : v ) );
}
// Inverse of SliderByte, so both need the same top: 128 of 255 is set as about 0.502, which reads
// back as 128.5 and is cut to 128.
void SetSliderByte( const UiWindow &w, int32_t id, uint8_t value, int32_t top ) {
	SetSliderFraction( Typed<Q_SliderControl>( w, id, 9 ), static_cast<float>( value ) / static_cast<float>( top ) );
}
void ShowAndEnable( Q_Control *c, bool on ) {
	if ( c == nullptr ) {
		return;
	}
	if ( on ) {
		c->Show();
		c->Enable();
	} else {
		c->Hide();
		c->Disable();
	}
}

int32_t LocalSide() {
	// The range test keeps an invalid slot from indexing outside the set-up table; such a slot
	// gives side 1.
	const int32_t slot = g_PlayerManager.GetLocalPlayerSlot();
	return slot >= 0 && slot < GameSetup::NUM_SLOTS ? g_GameSetup.slots[slot].side : 1;
}

void BackToGameMenu() { g_MenuManager.ChangeState( MenuManager::STATE_IN_GAME_MENU ); }

} // namespace

// ---- in-game display options ----

bool InGameVideoOptions::IsCampaignGame() { return g_GameOptions.gameType == GAME_TYPE_SCRIPTED; }

void InGameVideoOptions::OnInit() {
	// The list is filled before LoadControls, which selects a line in it.
	OptionLists::FillDisplayModeList( Drop( *this, MODES ) );
	// Starting from the applied settings and not the current profile makes changes visible that
	// were applied without being stored.
	LoadControls( g_AppliedProfile );
	RewindTimeline();
	if ( Q_ImageControl *image = Typed<Q_ImageControl>( *this, SIDE_IMAGE, 0 ) ) {
		image->SetImage( LocalSide() == 2 ? 894 : 895 );
	}
	const bool campaign = IsCampaignGame();
	ShowAndEnable( FindControl( DIFFICULTY_LABEL ), campaign );
	ShowAndEnable( FindControl( DIFFICULTY ), campaign );
}

// Class scope is searched before names from the using directive, so a bare CLOUDS is the control
// id here, while ProfileFields::CLOUDS is the index into switches. SHADOWS and STENCIL_SHADOWS
// differ and need no prefix.
void InGameVideoOptions::LoadControls( PlayerProfile &p ) {
	using namespace ProfileFields;
	const ProfileDisplay &d = p.display;
	if ( IsCampaignGame() ) {
		Select( Drop( *this, DIFFICULTY ), p.options.difficulty );
	}
	Select( Drop( *this, CHOICE_1 ), d.detailChoice1 );
	Select( Drop( *this, MODES ),
			OptionLists::FindNearestDisplayMode( static_cast<uint16_t>( d.width ), static_cast<uint16_t>( d.height ), d.depth ) );
	Select( Drop( *this, CHAT_MODE ), ChatMode( p ) == 1 ? 1 : 0 );
	SetChecked( *this, MATURITY, Maturity( p ) != 0 );
	SetChecked( *this, CHAT_PANEL, ChatPanel( p ) != 0 );
	SetSliderFraction( Typed<Q_SliderControl>( *this, SCROLL, 9 ), p.options.scrollSpeed );
	SetSliderFraction( Typed<Q_SliderControl>( *this, SECOND_SPEED, 9 ), p.options.sliderValue );
	// Brightness runs to 100, not 255. A larger stored value is cut so that the fraction does not
	// exceed 1.
	SetSliderByte( *this, BRIGHTNESS, d.brightness > 100 ? 100 : d.brightness, 100 );
	SetSliderByte( *this, MASTER, p.sound.masterVolume, 255 );
	SetSliderByte( *this, MUSIC, p.sound.musicVolume, 255 );
	SetSliderByte( *this, DIALOGUE, p.sound.speechVolume, 255 );
	SetSliderByte( *this, EFFECTS, p.sound.effectsVolume, 255 );
	SetChecked( *this, MASTER_OFF, p.sound.allMuted != 0 );
	SetChecked( *this, MUSIC_OFF, p.sound.musicMuted != 0 );
	SetChecked( *this, DIALOGUE_OFF, p.sound.speechMuted != 0 );
	SetChecked( *this, EFFECTS_OFF, p.sound.effectsMuted != 0 );
	SetChecked( *this, InGameVideoOptions::CLOUDS, d.switches[ProfileFields::CLOUDS] != 0 );
	SetChecked( *this, InGameVideoOptions::REFLECTIONS, d.switches[ProfileFields::REFLECTIONS] != 0 );
	SetChecked( *this, InGameVideoOptions::RIPPLES, d.switches[ProfileFields::RIPPLES] != 0 );
	SetChecked( *this, SHADOWS, d.switches[STENCIL_SHADOWS] != 0 );
	SetChecked( *this, InGameVideoOptions::GRASS, d.switches[ProfileFields::GRASS] != 0 );
	SetChecked( *this, InGameVideoOptions::CLOTH, d.switches[ProfileFields::CLOTH] != 0 );
	SetChecked( *this, COMMAND_1, CommandDefault1( p ) != 0 );
	SetChecked( *this, COMMAND_2, CommandDefault2( p ) != 0 );
	// The profile holds this switch inverted: the box is checked while the off flag is 0.
	// StoreControls inverts it again.
	SetChecked( *this, GROUP_MOVEMENT, GroupMovementOff( p ) == 0 );
}

// A field changes only when its control gives a value. A missing control or a list without a
// selection leaves what the profile holds, so p must already be filled in.
void InGameVideoOptions::StoreControls( PlayerProfile &p ) {
	using namespace ProfileFields;
	ProfileDisplay &d = p.display;
	if ( IsCampaignGame() ) {
		if ( const Q_ListControl *l = Drop( *this, DIFFICULTY ); l != nullptr && l->GetSelection() >= 0 ) {
			p.options.difficulty = l->GetSelection();
		}
	}
	if ( const Q_ListControl *l = Drop( *this, CHOICE_1 ); l != nullptr && l->GetSelection() >= 0 ) {
		d.detailChoice1 = static_cast<uint8_t>( l->GetSelection() );
	}
	DisplayMode mode;
	// The line is translated into a mode, and the mode into width, height and depth. The profile
	// keeps the size itself, since a line number would depend on the contents of the list.
	if ( const Q_ListControl *l = Drop( *this, MODES ); l != nullptr && OptionLists::GetSupportedMode( l->GetSelection(), mode ) ) {
		uint32_t w = 0, h = 0, bits = 0;
		OptionLists::GetResolution( mode.modeIndex, w, h );
		OptionLists::GetColorDepth( mode.displayFormat, bits );
		d.width = static_cast<int16_t>( w );
		d.height = static_cast<int16_t>( h );
		d.depth = static_cast<uint8_t>( bits );
	}
	if ( const Q_ListControl *l = Drop( *this, CHAT_MODE ); l != nullptr && l->GetSelection() >= 0 ) {
		ChatMode( p ) = l->GetSelection() == 1 ? 1 : 0;
	}
	Maturity( p ) = IsChecked( *this, MATURITY, Maturity( p ) != 0 );
	ChatPanel( p ) = IsChecked( *this, CHAT_PANEL, ChatPanel( p ) != 0 );
	if ( const Q_SliderControl *s = Typed<Q_SliderControl>( *this, SCROLL, 9 ) ) {
		p.options.scrollSpeed = SliderFraction( s );
	}
	if ( const Q_SliderControl *s = Typed<Q_SliderControl>( *this, SECOND_SPEED, 9 ) ) {
		p.options.sliderValue = SliderFraction( s );
	}
	d.brightness = SliderByte( *this, BRIGHTNESS, d.brightness, 100 );
	p.sound.masterVolume = SliderByte( *this, MASTER, p.sound.masterVolume, 255 );
	p.sound.musicVolume = SliderByte( *this, MUSIC, p.sound.musicVolume, 255 );
	p.sound.speechVolume = SliderByte( *this, DIALOGUE, p.sound.speechVolume, 255 );
	p.sound.effectsVolume = SliderByte( *this, EFFECTS, p.sound.effectsVolume, 255 );
	p.sound.allMuted = IsChecked( *this, MASTER_OFF, p.sound.allMuted != 0 );
	p.sound.musicMuted = IsChecked( *this, MUSIC_OFF, p.sound.musicMuted != 0 );
	p.sound.speechMuted = IsChecked( *this, DIALOGUE_OFF, p.sound.speechMuted != 0 );
	p.sound.effectsMuted = IsChecked( *this, EFFECTS_OFF, p.sound.effectsMuted != 0 );
	// Pairs of control id and index into d.switches. Their order is free, but each pair must match
	// the one LoadControls uses.
	const int32_t switchIds[6][2] = { { InGameVideoOptions::CLOUDS, ProfileFields::CLOUDS },
									  { InGameVideoOptions::REFLECTIONS, ProfileFields::REFLECTIONS },
									  { InGameVideoOptions::RIPPLES, ProfileFields::RIPPLES },
									  { SHADOWS, STENCIL_SHADOWS },
									  { InGameVideoOptions::GRASS, ProfileFields::GRASS },
									  { InGameVideoOptions::CLOTH, ProfileFields::CLOTH } };
	for ( const auto &s : switchIds ) {
		d.switches[s[1]] = IsChecked( *this, s[0], d.switches[s[1]] != 0 ) ? 1 : 0;
	}
	CommandDefault1( p ) = IsChecked( *this, COMMAND_1, CommandDefault1( p ) != 0 );
	CommandDefault2( p ) = IsChecked( *this, COMMAND_2, CommandDefault2( p ) != 0 );
	const bool groupMovement = IsChecked( *this, GROUP_MOVEMENT, GroupMovementOff( p ) == 0 );
	GroupMovementOff( p ) = groupMovement ? 0 : 1;
	// the game takes the switch only through the command stream, for the local slot
	const int32_t slot = g_PlayerManager.GetLocalPlayerSlot();
	// With an invalid slot no command is queued, while the profile still takes the setting.
	if ( slot >= 0 && slot < GameSetup::NUM_SLOTS ) {
		g_GameCommandQueue.WriteSetFormationOption( static_cast<uint16_t>( slot ), groupMovement );
	}
}

void InGameVideoOptions::ApplyNow() {
	// A copy by value: the current profile stays untouched, and settings that have no control here
	// come along from it.
	PlayerProfile trial = ProfileManager::GetCurrentProfile();
	StoreControls( trial );
	ApplyProfileSettings( trial, true, false );
}

void InGameVideoOptions::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != EVENT_CLICK || control == nullptr ) {
		return;
	}
	switch ( control->GetId() ) {
		case OK:
			// Applying happens with or without storing. To store, the controls are written again,
			// this time through a reference to the profile itself, and changed is set before the
			// call that saves changed profiles.
			ApplyNow();
			if ( IsChecked( *this, STORE, false ) ) {
				PlayerProfile &current = ProfileManager::GetCurrentProfile();
				StoreControls( current );
				current.changed = true;
				ProfileManager::SaveChangedProfiles();
			}
			BackToGameMenu();
			break;
		case CANCEL: BackToGameMenu(); break;
		case APPLY: ApplyNow(); break;
		default: break;
	}
}

bool InGameVideoOptions::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	// Leaves like Cancel: the controls are not read, but settings applied earlier stay in force.
	BackToGameMenu();
	return taken;
}

// ---- player slide-out ----

uint32_t PlayerSlideOut::Now() const {
	// Show, Close and Update must all measure with this one clock; the time passed to Update does
	// not drive the slide.
	return g_MenuServices.getTickCount != nullptr ? g_MenuServices.getTickCount() : static_cast<uint32_t>( win::GetTickCount() );
}

bool PlayerSlideOut::Create( int32_t layout ) {
	// Old entries point to children of the earlier layout, so they go before the window is created
	// anew, and stay gone if that fails.
	places.clear();
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	// Recorded before anything slides, these are the rest places that Show and SetSlidePosition
	// start from. Read later, a half-slid position would be taken for the layout's.
	for ( const Q_List<Q_Control>::Node *n = GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data != nullptr ) {
			places.push_back( { n->data, n->data->GetX(), n->data->GetY() } );
		}
	}
	// The new window stays hidden, which is the state in which Toggle opens it.
	UiWindow::Hide();
	sliding = closing = false;
	return true;
}

void PlayerSlideOut::OnInit() {
	SetChecked( *this, CHAT_PANEL, g_GameOptions.playerPanelFlag );
	SetChecked( *this, MODE_0, g_GameOptions.GetChatMode() != 1 );
	SetChecked( *this, MODE_1, g_GameOptions.GetChatMode() == 1 );
}

// A toggle looks like the inverse of its flag: hidden while chat goes to that slot, visible while
// it does not. A toggle hidden for that reason stays enabled, because the click that switches chat
// off comes through it. With shown false it is disabled as well.
void PlayerSlideOut::ShowSendToggles( bool shown ) {
	for ( int32_t r = 0; r < rowCount && r < ROWS; r++ ) {
		Q_Control *send = FindControl( SEND + r );
		if ( send == nullptr ) {
			continue;
		}
		if ( !shown ) {
			send->Disable();
			send->Hide();
			continue;
		}
		send->Enable();
		const int32_t slot = rowSlots[r];
		if ( slot >= 0 && slot < GameOptions::NUM_CHAT_SLOTS && g_GameOptions.sendChatTo[slot] ) {
			send->Hide();
		} else {
			send->Show();
		}
	}
}

void PlayerSlideOut::ShowSideImages( int32_t side ) {
	// The image for side 1 comes first, then the one for the other side. For side 1 an image 454
	// becomes 419, and 419 stays as it is.
	static const int32_t PAIRS[4][2] = { { 419, 454 }, { 416, 451 }, { 426, 461 }, { 410, 445 } };
	for ( const Place &p : places ) {
		if ( p.control->GetControlType() != 0 ) {
			continue;
		}
		auto *image = static_cast<Q_ImageControl *>( p.control );
		for ( const auto &pair : PAIRS ) {
			if ( image->GetImage() == pair[0] || image->GetImage() == pair[1] ) {
				image->SetImage( pair[side == 1 ? 0 : 1] );
				break;
			}
		}
	}
}

void PlayerSlideOut::Show() {
	UiWindow::Show();
	// An earlier slide has moved the children, so they return to their layout places before the
	// last row is measured below.
	for ( const Place &p : places ) {
		p.control->SetPosition( p.x, p.y );
	}
	ShowSideImages( LocalSide() );
	sliding = true;
	slideStart = Now();
	slideEnd = slideStart + SLIDE_MS;
	rowCount = 0;
	// This first count has to precede the hiding of what lies below the last row. It is capped at
	// ROWS because rowSlots has no room for more.
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		const int32_t type = g_GameSetup.slots[s].playerType;
		rowCount += type == GameSetup::PLAYER_TYPE_HUMAN || type == GameSetup::PLAYER_TYPE_COMPUTER ? 1 : 0;
	}
	rowCount = rowCount > ROWS ? ROWS : rowCount;
	// what lies below the last row's send toggle is not shown
	if ( const Q_Control *last = rowCount > 0 ? FindControl( SEND + rowCount - 1 ) : nullptr ) {
		const float bottom = last->GetY() + last->GetHeight();
		for ( const Place &p : places ) {
			if ( p.y > bottom ) {
				p.control->Hide();
				p.control->Disable();
			}
		}
	}
	// The loop above hides these too if they lie below the last row, so they are brought back.
	for ( int32_t id : { CHAT_PANEL, MODE_0, MODE_1, FRAME } ) {
		ShowAndEnable( FindControl( id ), true );
	}
	int32_t slot = -1;
	// Each row takes the next slot with a human or computer player: with human, empty, computer,
	// row 0 gets slot 0 and row 1 gets slot 2. Chat flags must therefore be looked up by
	// rowSlots[r], not by r.
	for ( int32_t r = 0; r < rowCount; r++ ) {
		do {
			slot++;
		} while ( slot < GameSetup::NUM_SLOTS && g_GameSetup.slots[slot].playerType != GameSetup::PLAYER_TYPE_HUMAN &&
				  g_GameSetup.slots[slot].playerType != GameSetup::PLAYER_TYPE_COMPUTER );
		if ( slot >= GameSetup::NUM_SLOTS ) {
			rowCount = r;
			break;
		}
		rowSlots[r] = slot;
		const GameSetupSlot &s = g_GameSetup.slots[slot];
		if ( Q_TextControl *team = Typed<Q_TextControl>( *this, TEAM_TEXTS[r], 2 ) ) {
			team->SetText( s.team != TEAM_NONE ? Q_String( "%d", int( s.team ) ) : Q_String() );
		}
		if ( Q_TextControl *name = Typed<Q_TextControl>( *this, NAME + r, 2 ) ) {
			name->SetText( s.playerName );
		}
		const bool inGame = g_PlayerManager.GetPlayer( slot ) != nullptr;
		const bool defeated = g_GameSetup.slotWords[slot] == TEAM_NONE && inGame;
		ShowAndEnable( FindControl( NAME + r ), inGame );
		ShowAndEnable( FindControl( TEAM_TEXTS[r] ), inGame );
		ShowAndEnable( FindControl( DEFEATED + r ), inGame && defeated );
		if ( slot > 7 ) {
			// past slot 7: texts and marker only
			rowCount = r + 1;
			break;
		}
		ShowAndEnable( FindControl( SEND + r ), inGame );
		ShowAndEnable( FindControl( LISTEN + r ), inGame );
		if ( Q_Control *listen = FindControl( LISTEN + r ); listen != nullptr && inGame ) {
			// The same inverse look as the send toggle: visible means that chat from this slot is
			// off.
			if ( !g_GameOptions.showChatFrom[slot] ) {
				listen->Show();
			} else {
				listen->Hide();
			}
		}
	}
	// Comes after the loop, which fills rowSlots and shows the send toggles regardless of their
	// flags.
	ShowSendToggles( g_GameOptions.GetChatMode() != 1 );
	// The length of the slide depends on rowCount, so the closed position is set once the count is
	// final.
	SetSlidePosition( 0.0f );
	closing = false;
	// Update sets this back to 1 when the closing slide ends.
	g_GameInterface.inputEnabled = 0;
}

void PlayerSlideOut::SetSlidePosition( float progress ) {
	const Q_Control *anchor = FindControl( ANCHOR );
	float			 anchorTop = 0.0f;
	for ( const Place &p : places ) {
		if ( p.control == anchor ) {
			anchorTop = p.y;
		}
	}
	// Puts the anchor's top at 0.7239583 when closed; the other children keep their distance from
	// it.
	const float d = 0.7239583f - anchorTop;
	for ( const Place &p : places ) {
		const float closed = p.y + d;
		// The way up grows with the rows: 8 rows give 0.0557 + 0.2673 + 0.1771, about 0.5001, so
		// the anchor's top ends near 0.2239.
		const float open = closed - 0.05569306f - rowCount * ROW_HEIGHT - 0.17707922f;
		p.control->SetPosition( p.x, closed + ( open - closed ) * progress );
	}
	// These four also move up over the unused rows: with 3 rows by 5 * 0.0334, about 0.167. The
	// shift starts from the position set just above; without that it would add up from call to
	// call.
	for ( int32_t id : { CHAT_PANEL, MODE_0, MODE_1, FRAME } ) {
		if ( Q_Control *c = FindControl( id ) ) {
			c->SetPosition( c->GetX(), c->GetY() - ( ROWS - rowCount ) * ROW_HEIGHT );
		}
	}
}

void PlayerSlideOut::Update( uint32_t time ) {
	UiWindow::Update( time );
	if ( !sliding ) {
		return;
	}
	const uint32_t now = Now();
	// The signed difference stays right when the tick count wraps: a slide begun at 0xFFFFFF00
	// ends at 0x000001BC, and at 0xFFFFFFFF the difference is still negative, so t is 255 / 700.
	if ( static_cast<int32_t>( now - slideEnd ) < 0 ) {
		const float t = static_cast<float>( now - slideStart ) / static_cast<float>( SLIDE_MS );
		SetSlidePosition( closing ? 1.0f - t : t );
		return;
	}
	SetSlidePosition( closing ? 0.0f : 1.0f );
	sliding = false;
	if ( closing ) {
		Close( true );
		g_GameInterface.inputEnabled = 1;
	}
}

void PlayerSlideOut::Close( bool immediately ) {
	if ( immediately ) {
		UiWindow::Hide();
		sliding = false;
		if ( WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( this ) ) {
			WindowManager::RemoveWindow( this );
		}
		return;
	}
	// Only starts the slide. When its time is over, Update calls Close( true ), which takes the
	// window off the stack.
	closing = sliding = true;
	slideStart = Now();
	slideEnd = slideStart + SLIDE_MS;
}

void PlayerSlideOut::Toggle() {
	// A press during a slide is dropped, so direction and start time cannot change half-way.
	if ( sliding ) {
		return;
	}
	if ( IsHidden() || !IsCreated() || !WindowManager::IsWindowOpen( this ) ) {
		// the panel lies on the window stack only while it is out: the menu states never see it
		SetLayoutId( LAYOUT );
		if ( !EnsureCreated() || !WindowManager::IsWindowStackStarted() ) {
			return;
		}
		WindowManager::PushWindow( this );
		Show();
	} else {
		Close( false );
	}
}

bool PlayerSlideOut::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	if ( !closing && !sliding ) {
		Close( false );
	}
	return taken;
}

void PlayerSlideOut::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == EVENT_CHECKED ) {
		if ( id == CHAT_PANEL ) {
			g_GameOptions.playerPanelFlag = true;
		} else if ( id == MODE_0 ) {
			g_GameOptions.SetChatMode( 0 );
			SetChecked( *this, MODE_1, false );
			ShowSendToggles( true );
		} else if ( id == MODE_1 ) {
			g_GameOptions.SetChatMode( 1 );
			SetChecked( *this, MODE_0, false );
			ShowSendToggles( false );
		}
	} else if ( code == EVENT_CLEARED ) {
		if ( id == CHAT_PANEL ) {
			g_GameOptions.playerPanelFlag = false;
		} else if ( id == MODE_0 || id == MODE_1 ) {
			// one of the two is always set
			SetChecked( *this, id, true );
		}
	} else if ( code == EVENT_CLICK ) {
		// The control's id gives the row, and rowSlots the slot. A hidden toggle is shown and its
		// flag cleared; a visible one is hidden and its flag set.
		for ( int32_t r = 0; r < rowCount && r < ROWS; r++ ) {
			const int32_t slot = rowSlots[r];
			if ( slot < 0 || slot >= GameOptions::NUM_CHAT_SLOTS ) {
				continue;
			}
			if ( id == SEND + r ) {
				const bool wasHidden = control->IsHidden();
				wasHidden ? control->Show() : control->Hide();
				g_GameOptions.sendChatTo[slot] = !wasHidden;
			} else if ( id == LISTEN + r ) {
				const bool wasHidden = control->IsHidden();
				wasHidden ? control->Show() : control->Hide();
				g_GameOptions.showChatFrom[slot] = !wasHidden;
			}
		}
	}
}

// ---- side page viewer ----

SidePageViewer g_SidePageViewer;
SidePageScreen g_SidePageScreens[4];

void SidePageViewer::OnInit() {
	const bool good = LocalSide() == 1;
	// One number serves both as the page's menu state and as the text id of its caption.
	pages[0] = captions[0] = good ? 51 : 52;
	pages[1] = captions[1] = good ? 53 : 54;
	position = 0;
	if ( Q_ImageControl *picture = Typed<Q_ImageControl>( *this, PICTURE, 0 ) ) {
		picture->SetImage( good ? 900 : 899 );
	}
	// the buttons' image and pressed image by side
	const int32_t buttonImages[2][2] = { { good ? 924 : 920, good ? 925 : 921 }, { good ? 926 : 922, good ? 919 : 923 } };
	const int32_t buttons[2] = { PREVIOUS, NEXT };
	for ( int32_t b = 0; b < 2; b++ ) {
		if ( Q_ButtonControl *button = Typed<Q_ButtonControl>( *this, buttons[b], 1 ) ) {
			button->SetBackgroundImage( buttonImages[b][0] );
			button->SetPressedImage( buttonImages[b][1] );
		}
	}
	// the page states have their screens only while the viewer is open
	for ( int32_t i = 0; i < 4; i++ ) {
		g_MenuManager.RegisterScreen( 51 + i, &g_SidePageScreens[i] );
	}
	g_GameInterface.HideHud();
	g_MenuManager.GetCursor().Start();
	g_MenuManager.GetCursor().Show();
	ShowPage();
	// The page state goes on top of the viewer's own, which is why Close leaves two states.
	g_MenuManager.EnterState( pages[0] );
}

void SidePageViewer::ShowPage() {
	if ( Q_TextControl *caption = Typed<Q_TextControl>( *this, CAPTION, 2 ) ) {
		Q_String		  text;
		Q_TextTableHandle table = GetTextTable();
		// Without a text table the text stays empty, and the caption is cleared instead of keeping
		// the previous page's.
		if ( table != nullptr && table->data != nullptr ) {
			table->data->GetText( static_cast<uint32_t>( captions[position] ), text );
		}
		caption->SetText( text );
	}
}

void SidePageViewer::ShowNextPage() {
	position = ( position + 1 ) % PAGES;
	ShowPage();
	g_MenuManager.ChangeState( pages[position] );
}

void SidePageViewer::ShowPreviousPage() {
	// Adding PAGES before the modulo avoids a negative position: from 0 it gives ( 0 + 2 - 1 ) % 2
	// = 1.
	position = ( position + PAGES - 1 ) % PAGES;
	ShowPage();
	g_MenuManager.ChangeState( pages[position] );
}

void SidePageViewer::Close( bool stopCursor ) {
	// The first call leaves the page, the second the viewer below it. The page screens are
	// unregistered afterwards, so that a state is not robbed of its screen while it is current.
	g_MenuManager.LeaveState();
	g_MenuManager.LeaveState();
	for ( int32_t i = 0; i < 4; i++ ) {
		g_MenuManager.RegisterScreen( 51 + i, nullptr );
	}
	g_GameInterface.ShowHud();
	if ( stopCursor ) {
		g_MenuManager.GetCursor().Hide();
		g_MenuManager.GetCursor().Stop();
	}
	g_GameInterface.gameMenuOpen = 0;
	g_MenuManager.EnterState( MenuManager::STATE_IN_GAME_MENU );
}

void SidePageViewer::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != EVENT_CLICK || control == nullptr ) {
		return;
	}
	switch ( control->GetId() ) {
		case NEXT: ShowNextPage(); break;
		case PREVIOUS: ShowPreviousPage(); break;
		case CLOSE: Close( true ); break;
		default: break;
	}
}

bool SidePageViewer::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	Close( true );
	return taken;
}

// Escape on a page closes the whole viewer, not just the page. Passing false leaves the menu
// cursor running.
bool SidePageScreen::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	g_SidePageViewer.Close( false );
	return taken;
}
