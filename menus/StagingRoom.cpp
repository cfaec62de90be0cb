/*
 * Runs the room before a multiplayer game as a loop between the shared set-up, the row model and
 * the controls. On each update that accepts input, the start button is judged, the row model takes
 * in the slots of the set-up, and the rows are written out to the controls. User choices go the
 * other way: when a drop-down closes, the controls are read into the model, which sends the
 * differences as commands. If the model reports that the local player or slot 0 is gone, the room
 * is left and the slots are reset.
 */
#include "menus/StagingRoom.h"

#include <cstring>

#include "app/GameSetup.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerBar.h"
#include "menus/MultiplayerMenu.h"
#include "menus/MultiplayerText.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"

StagingRoom g_StagingRoom;

// The arrays are indexed with run-time values, so they must exist as objects; before C++17 that
// takes a definition outside the class.
constexpr int32_t StagingRoom::SUMMARY[7];
constexpr int32_t StagingRoom::COLOUR[8];
constexpr int32_t StagingRoom::BACKGROUND[8];

namespace {

// Set on both ways out of the room, the internet one included, whatever the name suggests.
constexpr int32_t LAN_GAME_SPEED = 4;

// The summary captions as they stood in the controls at the first UpdateSummary. They are kept
// apart because that method overwrites the same controls with caption plus value; reading them
// again would append a value to a value.
Q_String s_SummaryLabels[7];
bool	 s_SummaryCaptured = false;

void SetDrawn( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Show() : c->Hide();
	}
}

void SetInput( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Enable() : c->Disable();
	}
}

// Item i is built from first + i and carries i as its data. A team list with count 4 and first 1
// is built from 1 to 4 and carries 0 to 3, which matches the zero-based team index of the row
// model.
void SetItems( Q_ComboControl *c, int32_t count, int32_t first ) {
	if ( c == nullptr ) {
		return;
	}
	c->Clear();
	for ( int32_t i = 0; i < count; i++ ) {
		c->AddItem( Q_String( first + i ), i );
	}
}

} // namespace

// The type test guards the static cast. An id that is missing or belongs to another kind of
// control gives null, so callers have to test the result.
Q_ComboControl *StagingRoom::Combo( int32_t id ) const {
	Q_Control *c = FindControl( id );
	return c != nullptr && c->GetControlType() == 6 ? static_cast<Q_ComboControl *>( c ) : nullptr;
}

bool StagingRoom::CanStart() { return g_GameSetup.CountPlayers() >= 2 && g_NetworkSession.AllReady(); }

bool StagingRoom::IsStartEnabled() const {
	const Q_Control *c = FindControl( START );
	return c != nullptr && !c->IsDisabled();
}

void StagingRoom::OnInit() {
	UiWindow::OnInit();
	g_MenuManager.FadeInScreen();
	g_GameSetup.difficultyLevel = 1;
	// Decided once on entry and used by the start button, the settings button and the row model
	// for the whole visit.
	host = g_NetworkSession.GetMode() == 1;
	// the service's screens are left behind with their listeners, which must not act on the session from here: the
	// host's leaving the service at the start ends the game's room, and the room's listener would take a joiner out
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->ClearListeners();
	}
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		shownReady[i] = false;
		if ( Q_ComboControl *colour = Combo( COLOUR[i] ) ) {
			colour->Clear();
			for ( int32_t c = 0; c < 8; c++ ) {
				// The eight items share one text and differ in their tint, so the colour itself is
				// what the user picks from; the data is the colour index.
				colour->AddItem( Q_String( u"|||||||||||" ), MenuHelpers::GetPlayerColor( c ), c );
			}
		}
	}
	if ( Q_ListControl *chat = dynamic_cast<Q_ListControl *>( FindControl( CHAT_LIST ) ) ) {
		chat->Clear();
	}
	// Without a started session the id is -1, and Enter then creates no record for the local
	// player.
	const int32_t local = g_NetworkSession.IsStarted() ? g_NetworkSession.GetLocalPeerId() : -1;
	rows.Enter( local, host );
	for ( int32_t s = 0; s < StagingRows::ROWS; s++ ) {
		Q_String name;
		MenuHelpers::GetScreenText( name, COMPUTER_NAMES + s, *this );
		rows.SetComputerName( s, name );
	}
	// Row 0 belongs to the local player, so its selector holds just the player's name and stays
	// disabled. It is filled here because WriteRows skips the selector of row 0. Enter has to run
	// first, as it creates the record the name comes from.
	if ( Q_ComboControl *own = Combo( SELECTOR ) ) {
		own->Clear();
		if ( rows.HasOwnRecord() ) {
			own->AddItem( rows.Row( 0 ).record.name, 0 );
			own->SetSelection( 0 );
		}
		own->Disable();
	}
	if ( Q_Control *bg = FindControl( BACKGROUND[0] ) ) {
		bg->SetColor( Q_Color( 1.0f, 1.0f, 0.6f, 0.2f ) );
	}
	MenuHelpers::ResetColorPulse();
	SetDrawn( FindControl( SETTINGS ), host );
	SetInput( FindControl( SETTINGS ), host );
	UpdateSummary();
	// The room itself goes along as user data, which OnChatLine casts back.
	g_NetworkSession.SetChatCallback( OnChatLine, this );
	SetInput( FindControl( START ), true );
	WriteRows();
}

void StagingRoom::OnExit() {
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		for ( int32_t id : { NOT_READY + i, READY + i } ) {
			if ( Q_Control *c = FindControl( id ) ) {
				c->ReleaseResources();
			}
		}
	}
	UiWindow::OnExit();
}

// The row model into the controls (a drop-down whose list is open is left alone).
void StagingRoom::WriteRows() {
	LayoutRows( rows.GetVisibleRows() );
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		const StagingRow &r = rows.Row( i );
		Q_ComboControl	 *selector = Combo( SELECTOR + i );
		// Row 0 keeps the name set in OnInit. Selections are written only when they differ from
		// the model, as this runs on every update.
		if ( selector != nullptr && i != 0 && !selector->IsOpen() ) {
			if ( selector->GetSelection() != r.selector ) {
				selector->SetSelection( r.selector );
			}
			// An occupied row shows its occupant's name in the head in place of the chosen item's
			// text.
			if ( r.hasRecord && ( r.selector == 0 || r.selector == 2 ) ) {
				selector->SetHeadText( r.record.name );
			}
			r.selectorEnabled ? MenuHelpers::SetDropDownEnabled( selector ) : MenuHelpers::SetDropDownDisabled( selector );
		}
		// Pairs a control with its value and enabled flag from the model, so that the four columns
		// go through the same steps.
		struct Box {
			Q_ComboControl *c;
			int32_t			value;
			bool			enabled;
		};
		Box boxes[4] = { { Combo( SIDE + i ), r.side, r.sideEnabled },
						 { Combo( COLOUR[i] ), r.colour, r.colourEnabled },
						 { Combo( TEAM + i ), r.team, r.teamEnabled },
						 { Combo( HANDICAP + i ), r.handicap, r.handicapEnabled } };
		for ( Box &b : boxes ) {
			if ( b.c == nullptr || b.c->IsOpen() ) {
				continue;
			}
			if ( b.c->GetSelection() != b.value ) {
				b.c->SetSelection( b.value );
			}
			// A negative value means no choice, so the head is blanked to leave no old text
			// behind.
			if ( b.value < 0 ) {
				b.c->SetHeadText( Q_String() );
			}
			b.enabled ? MenuHelpers::SetDropDownEnabled( b.c ) : MenuHelpers::SetDropDownDisabled( b.c );
		}
		// The team list is as long as the number of rows and is refilled only when that number
		// changes. The loop above may have selected against the old list, so the selection is set
		// again after the refill.
		if ( Q_ComboControl *team = Combo( TEAM + i ) ) {
			if ( static_cast<int32_t>( team->GetItemCount() ) != r.teamItems ) {
				SetItems( team, r.teamItems, 1 );
				team->SetSelection( r.team );
			}
		}
		if ( Q_ComboControl *colour = Combo( COLOUR[i] ) ) {
			if ( r.colour >= 0 ) {
				colour->SetHeadTextColor( MenuHelpers::GetPlayerColor( r.colour ) );
			}
		}
		// Row 0 is left out because it keeps the highlight given in OnInit. A closed row gets a
		// dark background, the others a pale one.
		if ( i > 0 ) {
			if ( Q_Control *bg = FindControl( BACKGROUND[i] ) ) {
				bg->SetColor( rows.GetRowState( i ) == StagingRows::ROW_CLOSED ? Q_Color( 0.0f, 0.0f, 0.0f, 0.57f ) : Q_Color( 1.0f, 1.0f, 1.0f, 0.31f ) );
			}
		}
	}
	UpdateIndicators();
}

// The user's drop-down choices into the row model.
void StagingRoom::ReadRows() {
	// The selectors are not read here: a change of slot type goes through OnSlotTypeChosen, which
	// needs the earlier choice as well.
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		StagingRow &r = rows.Row( i );
		if ( Q_ComboControl *c = Combo( SIDE + i ) ) {
			r.side = c->GetSelection();
		}
		if ( Q_ComboControl *c = Combo( TEAM + i ) ) {
			r.team = c->GetSelection();
		}
		if ( Q_ComboControl *c = Combo( HANDICAP + i ) ) {
			r.handicap = c->GetSelection();
		}
		if ( Q_ComboControl *c = Combo( COLOUR[i] ) ) {
			r.colour = c->GetSelection();
		}
	}
}

// Rows from count upwards are hidden with their background and all five drop-downs; a count of 3
// leaves rows 0 to 2.
void StagingRoom::LayoutRows( int32_t count ) {
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		SetDrawn( FindControl( BACKGROUND[i] ), i < count );
		for ( int32_t id : { SELECTOR + i, SIDE + i, COLOUR[i], TEAM + i, HANDICAP + i } ) {
			SetDrawn( FindControl( id ), i < count );
		}
	}
}

void StagingRoom::UpdateIndicators() {
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		const StagingRow &r = rows.Row( i );
		// An occupied visible row shows exactly one of the two marks; an empty or hidden row shows
		// neither.
		const bool		  present = r.hasRecord && i < rows.GetVisibleRows();
		const bool		  ready = present && r.record.ready;
		SetDrawn( FindControl( READY + i ), ready );
		SetDrawn( FindControl( NOT_READY + i ), present && !ready );
		shownReady[i] = ready;
	}
}

void StagingRoom::Update( uint32_t time ) {
	UiWindow::Update( time );
	if ( !AcceptsInput() ) {
		return;
	}
	rows.BalanceClosedRows();
	Q_TextControl *start = dynamic_cast<Q_TextControl *>( FindControl( START ) );
	if ( start != nullptr ) {
		start->SetColor( Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ) );
	}
	uint32_t textId = TEXT_START;
	// The host's button follows CanStart on each update, so it is disabled again as soon as a
	// player withdraws or a new one is not yet ready.
	if ( host ) {
		const bool can = CanStart();
		SetInput( start, can );
		SetDrawn( start, true );
		if ( can && start != nullptr ) {
			MenuHelpers::PulseControlColor( start );
		}
		if ( !can ) {
			SetInput( FindControl( SETTINGS ), true );
			SetDrawn( FindControl( SETTINGS ), true );
		}
	} else {
		SetInput( start, true );
		SetDrawn( start, true );
		SetDrawn( FindControl( SETTINGS ), false );
		SetInput( FindControl( SETTINGS ), false );
		// The caption names what a press will do, not the present state: a ready client is offered
		// "not ready". The flag comes from the record filled by the last Sync, which runs further
		// down.
		const bool ready = rows.HasOwnRecord() && rows.Row( 0 ).record.ready;
		textId = ready ? TEXT_NOT_READY : TEXT_READY;
		if ( !ready && start != nullptr ) {
			MenuHelpers::PulseControlColor( start );
		}
	}
	MenuHelpers::GetScreenText( startText, static_cast<int32_t>( textId ), *this );
	if ( start != nullptr ) {
		start->SetText( startText );
	}
	// Leave has already reset the slots and begun the change of screen, so the rest of the update
	// must not draw from them.
	if ( rows.Sync() ) {
		Leave();
		return;
	}
	UpdateSummary();
	// The player count can change while the room is open. The rows are resized before WriteRows,
	// so that the layout and the team lists match the new count.
	if ( rows.GetVisibleRows() != g_GameSetup.playerCount ) {
		rows.SetRowCount( g_GameSetup.playerCount );
	}
	WriteRows();
}

void StagingRoom::UpdateSummary() {
	if ( !s_SummaryCaptured ) {
		s_SummaryCaptured = true;
		for ( int32_t i = 0; i < 7; i++ ) {
			if ( const Q_TextControl *c = dynamic_cast<Q_TextControl *>( FindControl( SUMMARY[i] ) ) ) {
				s_SummaryLabels[i].AssignWide( c->GetText().c_str() );
			}
		}
	}
	const GameSetup &g = g_GameSetup;
	Q_String		 values[7];
	// The order of the values must match SUMMARY, because value i is written to control
	// SUMMARY[i].
	MultiplayerText::GetGameTypeText( values[0], g.matchType );
	MultiplayerText::GetPlayerCountText( values[1], g.playerCount );
	MultiplayerText::GetThreeWayText( values[2], g.powerRate );
	MultiplayerText::GetThreeWayText( values[3], g.startingResources );
	MultiplayerText::GetOnOffText( values[4], g.optionByte4 != 0 ? 1 : 0 );
	MultiplayerText::GetOnOffText( values[5], g.teamsStartTogether != 0 ? 1 : 0 );
	MultiplayerText::GetOnOffText( values[6], g.optionByte5 != 0 ? 1 : 0 );
	Q_String title, file;
	Q_String level = g.levelName;
	// The set-up holds the level's file, so the title is looked up through the catalogue and then
	// turned back into a file. If that gives nothing, the preview and the summary lines keep what
	// they last showed.
	MapCatalogue::TitleAt( MapCatalogue::IndexOfFile( level ), title );
	if ( Q_TextControl *t = dynamic_cast<Q_TextControl *>( FindControl( MAP_TITLE ) ) ) {
		t->SetText( title );
	}
	MapCatalogue::FileOfTitle( title, file );
	if ( file.IsEmpty() ) {
		return;
	}
	if ( Q_ImageControl *preview = dynamic_cast<Q_ImageControl *>( FindControl( PREVIEW ) ) ) {
		MenuLists::SetLevelPreview( preview, MapCatalogue::EntryAt( MapCatalogue::IndexOfFile( file ) ) );
	}
	for ( int32_t i = 0; i < 7; i++ ) {
		if ( Q_TextControl *c = dynamic_cast<Q_TextControl *>( FindControl( SUMMARY[i] ) ) ) {
			Q_String line = s_SummaryLabels[i];
			line.Append( Q_String( u' ' ) );
			line.Append( values[i] );
			c->SetText( line );
		}
	}
}

void StagingRoom::SendChatLine() {
	Q_EditControl *edit = dynamic_cast<Q_EditControl *>( FindControl( CHAT_EDIT ) );
	if ( edit == nullptr ) {
		return;
	}
	Q_String text;
	edit->GetText( text );
	if ( text.IsEmpty() ) {
		return;
	}
	if ( text.GetLength() > MAX_CHAT ) {
		text.Mid( 0, MAX_CHAT );
	}
	g_GameCommandQueue.SendChatToAll( text );
	// The field is emptied and keeps the focus, so the next line can be typed straight away.
	edit->SetText( u"" );
	SetFocus( edit );
}

// Static so that it can serve as a plain callback; the room arrives through the user pointer given
// at registration.
void StagingRoom::OnChatLine( const Q_String &text, const Q_String &sender, int32_t, void *user ) {
	StagingRoom *self = static_cast<StagingRoom *>( user );
	if ( self == nullptr ) {
		return;
	}
	MenuHelpers::AddChatLine( sender, text, dynamic_cast<Q_ListControl *>( self->FindControl( CHAT_LIST ) ) );
}

void StagingRoom::PressStart() {
	if ( host ) {
		if ( CanStart() ) {
			g_GameCommandQueue.SendReadyCheck( 1 );
			SetInput( FindControl( START ), false );
		}
		return;
	}
	// The peer id doubles as the slot index, hence the range check before the slot is read. The
	// command carries the opposite of the slot's present flag, and the row follows once Sync sees
	// the changed slot.
	const int32_t local = g_NetworkSession.GetLocalPeerId();
	if ( local >= 0 && local < GameSetup::NUM_SLOTS ) {
		g_GameCommandQueue.SendReady( static_cast<uint16_t>( local ), g_GameSetup.slots[local].ready == 0 );
	}
}

void StagingRoom::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED ) {
		if ( id == SEND ) {
			SendChatLine();
		} else if ( id == SETTINGS ) {
			g_MenuManager.QueueRestartTimeline( STATE_SETTINGS, 2 );
			g_MenuManager.EnterState( STATE_SETTINGS );
		} else if ( id == START ) {
			PressStart();
		} else if ( id == LEAVE ) {
			Leave();
		}
		return;
	}
	// Choices take effect when a list closes, not while the user moves through it.
	if ( code != NOTIFY_COMBO_CLOSED ) {
		return;
	}
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		if ( id == COLOUR[i] ) {
			Q_ComboControl *c = Combo( id );
			if ( c != nullptr && c->GetSelection() >= 0 ) {
				// The colour is settled in the control first, because ReadRows below takes it from
				// there.
				c->SetSelection( rows.ResolveColor( c->GetSelection() ) );
			}
		} else if ( id == SELECTOR + i && i > 0 ) {
			const Q_ComboControl *c = Combo( id );
			if ( c != nullptr ) {
				// The remembered item is passed as the previous one, so closing the list without a
				// change has no effect.
				rows.OnSlotTypeChosen( i, c->GetSelection(), rows.Row( i ).remembered );
			}
		}
	}
	// The order matters: the controls are read, the differences from the records are sent, then
	// the enabled flags and blank rows are worked out. Writing back comes last and shows what the
	// model settled on.
	ReadRows();
	rows.SendRowChanges();
	rows.UpdateRowControls();
	rows.ClearUnusedRows();
	WriteRows();
}

bool StagingRoom::OnReturnKey( uint32_t modifiers ) {
	UiWindow::OnReturnKey( modifiers );
	Q_Control *edit = FindControl( CHAT_EDIT );
	// With the focus elsewhere, Return only moves it to the chat field; a further press then sends
	// the line.
	if ( edit != nullptr && GetFocus() == edit ) {
		SendChatLine();
	} else if ( edit != nullptr ) {
		SetFocus( edit );
	}
	return true;
}

bool StagingRoom::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	Leave();
	return true;
}

// Clears the marks without asking the row model, which may still hold records when the room is
// left.
void StagingRoom::ResetIndicators() {
	for ( int32_t i = 0; i < StagingRows::ROWS; i++ ) {
		SetDrawn( FindControl( READY + i ), false );
		SetDrawn( FindControl( NOT_READY + i ), false );
		shownReady[i] = false;
	}
}

/*
================
StagingRoom::Leave

An internet game goes back to the lobby through the bar, a LAN game to the browser; both keep the session as a
client.
================
*/
void StagingRoom::Leave() {
	if ( g_IsInternetGame ) {
		InternetService::LeaveRoom( InternetService::GetCurrentRoom(), Q_String( "Leaving Staging Room" ) );
		g_NetworkSession.SetMode( 2, true );
		ResetIndicators();
		g_GameSetup.ResetSlots();
		g_MultiplayerBar.internetMode = true;
		g_GameSetup.SetGameSpeed( LAN_GAME_SPEED );
		g_MenuManager.FadeToState( STATE_BAR );
		return;
	}
	g_GameSetup.ResetSlots();
	std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
	// The callback is detached before the session changes mode, so that no chat line is delivered
	// to the room from then on.
	g_NetworkSession.SetChatCallback( nullptr, nullptr );
	g_NetworkSession.SetMode( 2, true );
	g_GameSetup.SetGameSpeed( LAN_GAME_SPEED );
	ResetIndicators();
	g_GameSetup.ResetSlots();
	g_MenuManager.FadeToState( STATE_BROWSER );
}
