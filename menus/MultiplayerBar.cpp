/*
 * Runs private chat beside the public multiplayer screen, with a tab for each conversation and one
 * shared dialog that shows the selected one. A conversation pairs a partner's name with the index
 * of a history list: its position in the vector decides its tab, while its history index stays
 * fixed for its lifetime. Lines go to the history and, when that conversation is on screen, to the
 * dialog's list as well; a switch reloads the dialog from the history. Typed text goes from the
 * dialog through SendPrivateMessage to the matchmaking adapter. OnInit has to run first, because
 * it enters both companion screens and prepares the histories.
 */
#include "menus/MultiplayerBar.h"

#include "menus/InternetLobby.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerMenu.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_TextControl.h"

MultiplayerBar	g_MultiplayerBar;
ChatInputDialog g_ChatInputDialog;

// Before C++17 a static constexpr array that is indexed or looped over needs a definition outside
// its class, in one source file.
constexpr int32_t MultiplayerBar::TABS[TAB_COUNT];
constexpr int32_t MultiplayerBar::DECORATION[3];
constexpr int32_t ChatInputDialog::TITLES[2];

namespace {

// These numbers must match the rows of g_MenuScreenList, where 28, 31 and 37 are the chat dialog,
// the LAN browser and the internet lobby.
constexpr int32_t STATE_CHAT_INPUT = 28;
constexpr int32_t STATE_LAN_BROWSER = 31;
constexpr int32_t STATE_LOBBY = 37;
constexpr int32_t SELECTED_LAYER = 1;
const Q_Color	  GREY( 0.7f, 0.7f, 0.7f, 1.0f );
const Q_Color	  WHITE( 1.0f, 1.0f, 1.0f, 1.0f );

// Unselected tabs get falling tags from left to right in TABS: tab 0 gets 13, tab 3 gets 10. The
// selected tab takes SELECTED_LAYER instead, so ResetTabLayers has to run before a new tab is
// marked.
int32_t TabLayer( int32_t i ) { return 13 - i; }

} // namespace

// ---- the bar ----

UiWindow *MultiplayerBar::PublicScreen() const { return g_MenuManager.GetScreen( internetMode ? STATE_LOBBY : STATE_LAN_BROWSER ); }

const Q_ListControl *MultiplayerBar::GetHistory( int32_t index ) const {
	if ( index < 0 || index >= static_cast<int32_t>( conversations.size() ) ) {
		return nullptr;
	}
	// The tab position is translated through the conversation's history index; the two differ once
	// an earlier conversation has been closed.
	return &histories[conversations[static_cast<size_t>( index )].history];
}

void MultiplayerBar::Tint( int32_t id, bool inUse ) {
	if ( Q_Control *c = FindControl( id ) ) {
		c->SetColor( inUse ? WHITE : GREY );
	}
}

void MultiplayerBar::TintAll() {
	for ( int32_t id : TABS ) {
		Tint( id, false );
	}
	Tint( PUBLIC, false );
}

void MultiplayerBar::ResetTabLayers() {
	for ( int32_t i = 0; i < TAB_COUNT; i++ ) {
		if ( Q_Control *c = FindControl( TABS[i] ) ) {
			c->SetTag( TabLayer( i ) );
		}
	}
}

void MultiplayerBar::RefreshTabs() {
	for ( int32_t i = 0; i < TAB_COUNT; i++ ) {
		if ( Q_Control *c = FindControl( TABS[i] ) ) {
			// Tabs fill from the front without gaps: with two conversations, tabs 0 and 1 are
			// shown and enabled and the others are hidden and disabled. Call this after each
			// change to the number of conversations.
			const bool used = i < static_cast<int32_t>( conversations.size() );
			used ? c->Show() : c->Hide();
			used ? c->Enable() : c->Disable();
		}
	}
}

void MultiplayerBar::OnInit() {
	UiWindow::OnInit();
	const int32_t layers[3] = { 1, 100, 98 };
	for ( int32_t i = 0; i < 3; i++ ) {
		if ( Q_Control *c = FindControl( DECORATION[i] ) ) {
			c->SetTag( layers[i] );
		}
	}
	conversations.clear();
	selectedConversation = -1;
	RefreshTabs();
	ResetTabLayers();
	SortControls();
	TintAll();
	Tint( PUBLIC, true );
	inConversation = false;
	g_MenuManager.FadeInScreen();
	// The companion screens are entered before the dialog is used below, since its list control is
	// looked up through the dialog's own controls. The dialog starts hidden because the bar opens
	// on the public chat.
	g_MenuManager.EnterState( internetMode ? STATE_LOBBY : STATE_LAN_BROWSER );
	g_MenuManager.EnterState( STATE_CHAT_INPUT );
	g_ChatInputDialog.Hide();
	const MatchmakingAdapter *adapter = InternetService::GetAdapter();
	ownNickname = adapter != nullptr ? adapter->GetNickname() : Q_String();
	if ( const Q_ListControl *lines = g_ChatInputDialog.GetLines() ) {
		for ( Q_ListControl &history : histories ) {
			// Each history starts as an assignment from the dialog's list, so it can later be
			// assigned back to that list on a switch.
			history = *lines;
		}
	}
}

void MultiplayerBar::Unload() {
	// The bar holds the histories itself, apart from the controls of its template, so it clears
	// and releases them here.
	for ( Q_ListControl &history : histories ) {
		history.Clear();
		history.ReleaseResources();
	}
	conversations.clear();
	selectedConversation = -1;
	UiWindow::Unload();
}

int32_t MultiplayerBar::FindConversation( const Q_String &name ) const {
	for ( size_t i = 0; i < conversations.size(); i++ ) {
		if ( conversations[i].partner.Equals( name ) ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

void MultiplayerBar::GetConversationName( int32_t index, Q_String &out ) const {
	out.Clear();
	if ( index >= 0 && index < static_cast<int32_t>( conversations.size() ) ) {
		out = conversations[static_cast<size_t>( index )].partner;
	}
}

/*
================
MultiplayerBar::OpenConversation
================
*/
void MultiplayerBar::OpenConversation( const Q_String &name ) {
	// Since an empty name is never stored, callers can use one to mean that no conversation is
	// selected.
	if ( name.IsEmpty() || name.Equals( ownNickname ) ) {
		return;
	}
	const int32_t known = FindConversation( name );
	if ( known >= 0 ) {
		SwitchToConversation( known );
	} else if ( static_cast<int32_t>( conversations.size() ) < MAX_CONVERSATIONS ) {
		// Picks the lowest history that no conversation uses. With histories 0 and 2 taken it
		// picks 1, so a slot freed by a closed conversation is reused; it is cleared below because
		// it may still hold the former partner's lines.
		int32_t free = -1;
		for ( int32_t h = 0; h < TAB_COUNT && free < 0; h++ ) {
			bool used = false;
			for ( const PrivateConversation &c : conversations ) {
				used = used || c.history == h;
			}
			free = used ? -1 : h;
		}
		histories[free].Clear();
		conversations.push_back( { name, free } );
		SwitchToConversation( static_cast<int32_t>( conversations.size() ) - 1 );
	}
	RefreshTabs();
	if ( UiWindow *lobby = PublicScreen() ) {
		lobby->Hide();
	}
	g_ChatInputDialog.Show();
	inConversation = true;
}

/*
================
MultiplayerBar::SwitchToConversation
================
*/
void MultiplayerBar::SwitchToConversation( int32_t index ) {
	if ( index < 0 || index >= static_cast<int32_t>( conversations.size() ) ) {
		return;
	}
	ResetTabLayers();
	TintAll();
	Tint( TABS[index], true );
	if ( Q_Control *tab = FindControl( TABS[index] ) ) {
		tab->SetTag( SELECTED_LAYER );
	}
	SortControls();
	inConversation = true;
	g_ChatInputDialog.Show();
	if ( UiWindow *lobby = PublicScreen() ) {
		lobby->Hide();
	}
	selectedConversation = index;
	// the partner's name is shown after the title, never used as a format
	Q_String title;
	MenuHelpers::GetScreenText( title, TEXT_TITLE, *this );
	title.Append( Q_String( u' ' ) );
	title.Append( conversations[static_cast<size_t>( index )].partner );
	for ( int32_t id : ChatInputDialog::TITLES ) {
		// The cast yields null for a missing control as well as for one that is not a text
		// control, so either is skipped.
		if ( Q_TextControl *c = dynamic_cast<Q_TextControl *>( g_ChatInputDialog.FindControl( id ) ) ) {
			c->SetText( title );
		}
	}
	if ( Q_Control *field = g_ChatInputDialog.FindControl( ChatInputDialog::FIELD ) ) {
		g_ChatInputDialog.SetFocus( field );
	}
	// Loads the shared list from this conversation's history. Whatever the list showed before is
	// replaced, which is why new lines must also be written to the history.
	if ( Q_ListControl *lines = g_ChatInputDialog.GetLines() ) {
		*lines = histories[conversations[static_cast<size_t>( index )].history];
	}
}

void MultiplayerBar::BackToPublicChat() {
	ResetTabLayers();
	TintAll();
	Tint( PUBLIC, true );
	SortControls();
	inConversation = false;
	g_ChatInputDialog.Hide();
	if ( UiWindow *lobby = PublicScreen() ) {
		lobby->Show();
		// Only the internet lobby has its chat field focused here; in LAN mode the screen is just
		// shown.
		if ( internetMode ) {
			if ( Q_Control *field = lobby->FindControl( InternetLobby::CHAT_FIELD ) ) {
				lobby->SetFocus( field );
			}
		}
	}
	selectedConversation = -1;
}

/*
================
MultiplayerBar::ReceivePrivateMessage

A message the open refuses (an empty sender, the own nickname, or a 12th partner) has no conversation to go to
and is dropped.
================
*/
void MultiplayerBar::ReceivePrivateMessage( const Q_String &sender, const Q_String &text ) {
	// A first message from a new partner opens a conversation and switches to it, so it takes the
	// place of whatever chat was on screen. The second search then finds the new index.
	if ( FindConversation( sender ) < 0 ) {
		OpenConversation( sender );
	}
	const int32_t index = FindConversation( sender );
	if ( index < 0 ) {
		return;
	}
	MenuHelpers::AddChatLine( sender, text, &histories[conversations[static_cast<size_t>( index )].history] );
	// The dialog's list is touched only while it shows this very conversation; otherwise the line
	// waits in the history until its tab is selected.
	if ( index == selectedConversation && inConversation ) {
		MenuHelpers::AddChatLine( sender, text, g_ChatInputDialog.GetLines() );
	}
}

void MultiplayerBar::SendPrivateMessage( const Q_String &text ) {
	if ( text.IsEmpty() || selectedConversation < 0 || selectedConversation >= static_cast<int32_t>( conversations.size() ) ) {
		return;
	}
	const PrivateConversation &c = conversations[static_cast<size_t>( selectedConversation )];
	// Without an adapter nothing is sent, yet the line is still shown and recorded below.
	if ( MatchmakingAdapter *adapter = InternetService::GetAdapter() ) {
		adapter->SendPrivateMessage( text, c.partner );
	}
	MenuHelpers::AddChatLine( ownNickname, text, g_ChatInputDialog.GetLines() );
	MenuHelpers::AddChatLine( ownNickname, text, &histories[c.history] );
	g_ChatInputDialog.ClearTyped();
}

void MultiplayerBar::CloseConversation( const Q_String &name ) {
	const int32_t index = FindConversation( name );
	if ( index < 0 ) {
		return;
	}
	// Erasing moves later conversations down one tab, but their history indices do not change. Of
	// three conversations, closing index 1 selects the former index 2, now at 1; closing index 2
	// leaves no successor and returns to the public chat.
	conversations.erase( conversations.begin() + index );
	if ( index < static_cast<int32_t>( conversations.size() ) ) {
		SwitchToConversation( index );
	} else {
		BackToPublicChat();
	}
	RefreshTabs();
}

void MultiplayerBar::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( id == PUBLIC ) {
		if ( inConversation ) {
			g_ChatInputDialog.Hide();
		} else if ( UiWindow *lobby = PublicScreen() ) {
			lobby->Hide();
		}
		if ( UiWindow *lobby = PublicScreen() ) {
			lobby->Show();
		}
		BackToPublicChat();
		return;
	}
	for ( int32_t i = 0; i < TAB_COUNT; i++ ) {
		if ( id != TABS[i] ) {
			continue;
		}
		if ( !inConversation ) {
			if ( UiWindow *lobby = PublicScreen() ) {
				lobby->Hide();
			}
			g_ChatInputDialog.Show();
		}
		inConversation = true;
		SwitchToConversation( i );
		return;
	}
}

// ---- the conversation screen ----

Q_ListControl *ChatInputDialog::GetLines() const {
	Q_Control *c = FindControl( LINES );
	// The type number guards the static_cast, so a control of another type gives null, like a
	// missing one.
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}

void ChatInputDialog::GetTyped( Q_String &out ) const {
	out.Clear();
	if ( const Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( FIELD ) ) ) {
		field->GetText( out );
	}
}

void ChatInputDialog::ClearTyped() {
	if ( Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( FIELD ) ) ) {
		field->SetText( u"" );
	}
}

void ChatInputDialog::OnInit() {
	UiWindow::OnInit();
	if ( Q_ListControl *lines = GetLines() ) {
		lines->Clear();
	}
	ClearTyped();
}

bool ChatInputDialog::OnReturnKey( uint32_t modifiers ) {
	UiWindow::OnReturnKey( modifiers );
	const Q_Control *field = FindControl( FIELD );
	// Return sends only while the typing field has the focus; the SEND button has no such
	// condition. The key is reported as taken in either case.
	if ( field == nullptr || GetFocus() != field ) {
		return true;
	}
	Q_String text;
	GetTyped( text );
	if ( !text.IsEmpty() ) {
		g_MultiplayerBar.SendPrivateMessage( text );
	}
	return true;
}

void ChatInputDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	switch ( control->GetId() ) {
		case CLOSE: {
			Q_String name;
			// The name is copied into a local first, because closing erases the entry it came
			// from. With nothing selected the name stays empty, matches no conversation, and the
			// close does nothing.
			g_MultiplayerBar.GetConversationName( g_MultiplayerBar.GetSelectedConversation(), name );
			g_MultiplayerBar.CloseConversation( name );
			break;
		}
		case SEND: {
			Q_String text;
			GetTyped( text );
			// No test for empty text is needed here, as SendPrivateMessage ignores it.
			g_MultiplayerBar.SendPrivateMessage( text );
			break;
		}
		case BACK:
			// the whole lobby interface goes, and the service with it: a single leave would keep the bar under
			// the entry screen, still listening
			InternetService::LeaveMultiplayer();
			break;
		default: break;
	}
}
