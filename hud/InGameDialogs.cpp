/*
 * Runs three HUD windows: a message or question box, a game-over menu and a chat entry line. They
 * react to clicks and keys by changing g_GameInterface, the application state or the screen fader,
 * and by calling hooks in g_GameInterfaceServices, each tested for null first. The message box
 * leaves its outcome to continuations set by the caller, while the other two act on their own. The
 * chat line pushes an input context when it starts and pops it when it closes, so the two must
 * stay paired.
 */
#include "hud/InGameDialogs.h"

#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "hud/GameCamera.h"
#include "hud/ScreenFader.h"
#include "ui/WindowManager.h"

namespace {

constexpr int32_t  STATE_END_OF_MISSION = 14;
constexpr uint32_t FADE_MS = 500;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;


// Without a hook the side is 1, the same look MessageDialog::OnInit starts from.
int32_t LocalSide() { return g_GameInterfaceServices.getLocalSide != nullptr ? g_GameInterfaceServices.getLocalSide() : 1; }

void PopContext() {
	if ( g_GameInterfaceServices.popInputContext != nullptr ) {
		g_GameInterfaceServices.popInputContext();
	}
}

// Side 1 takes the first image of each pair, every other side the second.
int32_t StyledImage( int32_t image, int32_t side ) {
	// A window can be restyled again and again, because the search is for the opposite side's
	// image: 441 becomes 929 for side 2, stays 929 on a second pass and returns to 441 for side 1.
	// Images outside the table come back unchanged.
	static const int32_t PAIRS[3][2] = { { 440, 928 }, { 441, 929 }, { 442, 927 } };
	for ( const auto &p : PAIRS ) {
		if ( side == 1 && image == p[1] ) {
			return p[0];
		}
		if ( side != 1 && image == p[0] ) {
			return p[1];
		}
	}
	return image;
}

} // namespace

void ApplyWindowSideStyle( UiWindow &window, int32_t side ) {
	for ( UiChildNode *n = window.GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		Q_Control *c = n->data;
		// The casts are unchecked, so the type code has to decide first. Controls of types other
		// than 0 and 1 keep their look.
		if ( c->GetControlType() == 0 ) {
			Q_ImageControl *image = static_cast<Q_ImageControl *>( c );
			image->SetImage( StyledImage( image->GetImage(), side ) );
		} else if ( c->GetControlType() == 1 ) {
			Q_ButtonControl *button = static_cast<Q_ButtonControl *>( c );
			button->SetBackgroundImage( StyledImage( button->GetBackgroundImage(), side ) );
			button->SetPressedImage( StyledImage( button->GetPressedImage(), side ) );
		}
	}
	// Rewinding first makes the result independent of where an earlier styling left the timeline.
	// Without it, a second call for side 2 would skip one event further.
	window.RewindTimeline();
	if ( side == 2 ) {
		window.SkipToNextEvent();
	}
	window.StartTimeline();
	window.ApplyTimeline();
	window.StopTimeline();
}

/*
===============================================================================

	MessageDialog

===============================================================================
*/

MessageDialog::MessageDialog()
	: firstContinuation( nullptr ), secondContinuation( nullptr ), mode( 0 ), ok( nullptr ), first( nullptr ),
	  second( nullptr ), text( nullptr ), extra( nullptr ) {}

bool MessageDialog::CreateFromTemplate( Q_ScreenTemplateHandle handle ) {
	const bool made = UiWindow::CreateFromTemplate( handle );
	// Any of these may be null when the template lacks the control, so the other methods test
	// before use.
	ok = FindControl( CONTROL_OK );
	first = FindControl( CONTROL_FIRST );
	second = FindControl( CONTROL_SECOND );
	text = FindControl( CONTROL_TEXT );
	extra = FindControl( CONTROL_EXTRA );
	return made;
}

void MessageDialog::HideButtons() {
	Q_Control *buttons[] = { ok, first, second };
	for ( Q_Control *b : buttons ) {
		if ( b != nullptr ) {
			b->Hide();
			b->Disable();
		}
	}
}

// Starts with all the buttons hidden and disabled, so going from a question to a message leaves no
// old button behind. The stored mode also picks the continuation for Escape. A value other than 0
// or 1 leaves the buttons hidden and the stored mode unchanged.
void MessageDialog::SetMode( int32_t m ) {
	HideButtons();
	if ( m == 0 ) {
		mode = 0;
		if ( ok != nullptr ) {
			ok->Show();
			ok->Enable();
		}
	} else if ( m == 1 ) {
		mode = 1;
		Q_Control *two[] = { first, second };
		for ( Q_Control *b : two ) {
			if ( b != nullptr ) {
				b->Show();
				b->Enable();
			}
		}
	}
}

void MessageDialog::ShowExtraControl( bool shown ) {
	if ( extra != nullptr ) {
		shown ? extra->Show() : extra->Hide();
	}
}

void MessageDialog::StyleForSide( bool sideStyled ) { ApplySideStyle( sideStyled ? LocalSide() : 1 ); }

void MessageDialog::ApplySideStyle( int32_t side ) { ApplyWindowSideStyle( *this, side ); }

void MessageDialog::SetMessageText( const Q_String &t ) {
	// The cast is unchecked, so only types 1 and 2 are let through; for another type the text is
	// dropped.
	if ( text != nullptr && ( text->GetControlType() == 2 || text->GetControlType() == 1 ) ) {
		static_cast<Q_TextControl *>( text )->SetText( t );
	}
}

void MessageDialog::OnInit() {
	if ( extra != nullptr ) {
		extra->Hide();
	}
	// Puts the window back to side 1, so StyleForSide has to be called after this for its choice
	// to last.
	ApplySideStyle( 1 );
}

// Only a button's click runs a continuation (presses, hovers and focus changes report too).
void MessageDialog::OnCommand( int32_t code, Q_Control *control, uint32_t ) {
	if ( control == nullptr || code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	const int32_t id = control->GetId();
	// OK and the first button can share a continuation because SetMode shows one or the other, not
	// both.
	if ( id == CONTROL_OK || id == CONTROL_FIRST ) {
		if ( firstContinuation != nullptr ) {
			firstContinuation();
		}
	} else if ( id == CONTROL_SECOND ) {
		if ( secondContinuation != nullptr ) {
			secondContinuation();
		}
	}
}

bool MessageDialog::OnEscapeKey( uint32_t m ) {
	const bool			  handled = UiWindow::OnEscapeKey( m );
	// The result stays the base handler's answer, whether or not a continuation runs.
	InterfaceContinuation run = mode == 0 ? firstContinuation : mode == 1 ? secondContinuation :
																			nullptr;
	if ( run != nullptr ) {
		run();
	}
	return handled;
}

void MessageDialog::EndOfMissionContinuation() {
	// Input goes off before the 500 ms fade starts, so the player cannot act during it.
	g_GameInterface.PopScreen();
	g_GameInterface.inputEnabled = 0;
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, FADE_MS );
	g_ApplicationObject.SetState( STATE_END_OF_MISSION );
	if ( g_GameInterfaceServices.stopAllSounds != nullptr ) {
		g_GameInterfaceServices.stopAllSounds( 0.5f );
	}
	g_GameOverPending = 1;
}

void MessageDialog::NetworkPauseContinuation() {
	// Only sends the request; unlike PauseContinuation, it pops no screen itself.
	if ( g_GameInterfaceServices.sendNetworkResume != nullptr ) {
		g_GameInterfaceServices.sendNetworkResume();
	}
}

void MessageDialog::PauseContinuation() {
	if ( g_GameInterfaceServices.resumeGame != nullptr ) {
		g_GameInterfaceServices.resumeGame();
	}
	g_GameInterface.PopScreen();
}

/*
===============================================================================

	GameOverPanel

===============================================================================
*/

bool GameOverPanel::CreateFromTemplate( Q_ScreenTemplateHandle handle ) {
	const bool made = UiWindow::CreateFromTemplate( handle );
	// 317 and 324 are the template's own; only the three action buttons are handled.
	return made;
}

void GameOverPanel::OnInit() {
	paused = false;
	quitting = false;
	// A missing hook counts as a local game.
	const bool network = g_GameInterfaceServices.isNetworkGame != nullptr && g_GameInterfaceServices.isNetworkGame();
	if ( !network ) {
		if ( g_GameInterfaceServices.pauseGame != nullptr ) {
			g_GameInterfaceServices.pauseGame();
		}
		// Set even when there is no pauseGame hook, so HasPaused really tells that this was not a
		// network game.
		paused = true;
	}
	ApplyWindowSideStyle( *this, LocalSide() );
}

void GameOverPanel::OnExit() {
	if ( g_GameInterfaceServices.resumeGame != nullptr ) {
		g_GameInterfaceServices.resumeGame();
	}
	paused = false;
}

void GameOverPanel::Close() {
	// The check lets Close be called again after the window has gone, without removing it twice.
	if ( WindowManager::IsWindowOpen( this ) ) {
		WindowManager::RemoveWindow( this );
	}
}

void GameOverPanel::OnCommand( int32_t code, Q_Control *control, uint32_t ) {
	if ( control == nullptr || code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	switch ( control->GetId() ) {
		case CONTROL_END:
			// Ending the game keeps the HUD active under the fade but turns input off. The exit
			// choice below clears hudActive instead and hands over to a menu state.
			quitting = true;
			g_ApplicationObject.SetState( STATE_GAME_ENDING );
			Close();
			PopContext();
			g_GameInterface.hudActive = 1;
			g_ScreenFader.FadeToColor( OPAQUE_BLACK, FADE_MS );
			g_GameInterface.inputEnabled = 0;
			break;
		case CONTROL_EXIT:
			Close();
			PopContext();
			g_GameInterface.hudActive = 0;
			if ( g_GameInterfaceServices.enterMenuState != nullptr ) {
				g_GameInterfaceServices.enterMenuState( MENU_EXIT );
			}
			if ( g_GameInterfaceServices.setMenuExitFlag != nullptr ) {
				g_GameInterfaceServices.setMenuExitFlag();
			}
			break;
		case CONTROL_MENU:
			// Unlike the other two buttons, this one leaves the input context and hudActive as
			// they are.
			Close();
			if ( g_GameInterfaceServices.enterMenuState != nullptr ) {
				g_GameInterfaceServices.enterMenuState( MENU_IN_GAME );
			}
			break;
		default: break;
	}
}

bool GameOverPanel::OnEscapeKey( uint32_t ) {
	Close();
	PopContext();
	g_GameInterface.hudActive = 1;
	return true;
}

/*
===============================================================================

	ChatEntryPanel

===============================================================================
*/

bool ChatEntryPanel::CreateFromTemplate( Q_ScreenTemplateHandle handle ) {
	const bool made = UiWindow::CreateFromTemplate( handle );
	Q_Control *c = FindControl( CONTROL_EDIT );
	// The type is tested before the cast. A missing control or one of another type gives null, and
	// creation then fails, since the panel is useless without its edit field.
	edit = c != nullptr && c->GetControlType() == 3 ? static_cast<Q_EditControl *>( c ) : nullptr;
	if ( !made || edit == nullptr ) {
		return false;
	}
	ShowAllControls();
	EnableAllControls();
	UpdateLayout();
	return true;
}

bool ChatEntryPanel::CreateChat( int32_t layout ) { return Create( layout ); }

void ChatEntryPanel::OnInit() {
	if ( edit != nullptr ) {
		SetFocus( edit );
		edit->Clear();
	}
	browsing = false;
	g_GameCamera.ClearScrollKeys();
	// Pushed once here and popped in Close; an extra push or a lost pop would leave the wrong
	// context on top.
	if ( g_GameInterfaceServices.pushInputContext != nullptr ) {
		g_GameInterfaceServices.pushInputContext( INPUT_CONTEXT );
	}
}

void ChatEntryPanel::Update( uint32_t time ) {
	UiWindow::Update( time );
	Q_Control *focus = GetFocus();
	// Losing focus altogether closes the panel, while focus on some other kind of control is
	// handed back to the edit field.
	if ( focus == nullptr ) {
		Close();
	} else if ( focus->GetControlType() != 3 && edit != nullptr ) {
		SetFocus( edit );
	}
}

const Q_String *ChatEntryPanel::GetHistoryLine( int32_t index ) const {
	// The pointer stays valid while newer lines are added, until this line itself is dropped from
	// the front.
	return index >= 0 && static_cast<size_t>( index ) < history.size() ? &history[static_cast<size_t>( index )] : nullptr;
}

void ChatEntryPanel::Send( const Q_String &t ) {
	if ( !t.IsEmpty() ) {
		if ( history.empty() || !history.back().Equals( t ) ) {
			if ( history.size() >= HISTORY_SIZE ) {
				history.pop_front();
				// Dropping the oldest line shifts the rest down by one, so the index follows its
				// line: 5 becomes 4. An index of 0 or -1 stays as it is.
				historyIndex = historyIndex > 0 ? historyIndex - 1 : historyIndex;
			}
			history.push_back( t );
		}
		const Q_String *atIndex = GetHistoryLine( historyIndex );
		// Resending the line being browsed keeps the place in the history; any other text moves
		// the index to the newest line.
		if ( historyIndex == -1 || atIndex == nullptr || !atIndex->Equals( t ) ) {
			historyIndex = static_cast<int32_t>( history.size() ) - 1;
		}
	}
	browsing = false;
	// Empty text reaches the parser too; it is only kept out of the history.
	if ( g_GameInterfaceServices.parseChatLine != nullptr ) {
		g_GameInterfaceServices.parseChatLine( t );
	}
	Close();
}

bool ChatEntryPanel::OnReturnKey( uint32_t m ) {
	UiWindow::OnReturnKey( m );
	Q_String t;
	if ( edit != nullptr ) {
		edit->GetText( t );
	}
	Send( t );
	return true;
}

bool ChatEntryPanel::OnEscapeKey( uint32_t m ) {
	UiWindow::OnEscapeKey( m );
	Close();
	return true;
}

void ChatEntryPanel::ShowHistoryLine() {
	const Q_String *line = GetHistoryLine( historyIndex );
	if ( edit != nullptr && line != nullptr ) {
		edit->SetText( *line );
	}
}

void ChatEntryPanel::OnUpArrowKey( uint32_t m ) {
	UiWindow::OnUpArrowKey( m );
	if ( history.empty() ) {
		return;
	}
	if ( historyIndex == -1 ) {
		historyIndex = static_cast<int32_t>( history.size() ) - 1;
	} else if ( browsing ) {
		if ( historyIndex == 0 ) {
			return;
		}
		historyIndex--;
	}
	browsing = true;
	ShowHistoryLine();
}

void ChatEntryPanel::OnDownArrowKey( uint32_t m ) {
	UiWindow::OnDownArrowKey( m );
	// Down steps at once, even when not browsing yet, and does nothing on the newest line.
	if ( historyIndex == -1 || historyIndex >= static_cast<int32_t>( history.size() ) - 1 ) {
		return;
	}
	historyIndex++;
	browsing = true;
	ShowHistoryLine();
}

void ChatEntryPanel::Close() {
	// Update, Send and Escape can all end up here. The check keeps a call made while another
	// window is on top from popping that window's screen and input context.
	if ( WindowManager::GetTopWindow() != this ) {
		return;
	}
	g_GameInterface.PopScreen();
	g_GameInterface.hudActive = 1;
	PopContext();
}
