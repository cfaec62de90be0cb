/*
 * Supplies the shared pieces of the menu screens: the backdrop window, the chat room's member
 * list, and helpers for colours, chat lines, drop-downs and host dialogs. The member list owns its
 * entries and parks departed ones in a second list until it is cleared. Player colours and the
 * colour pulse live in file-level state, so all callers share one cache and one phase.
 */
#include "menus/MenuHelpers.h"

#include "base/Q_SinTable.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "menus/MenuRows.h"
#include "terrain/WeatherSystem.h"
#include "app/GameSetup.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ListControl.h"

SceneMenuBackdrop g_SceneMenuBackdrop;
ChatMemberList	  g_ChatMemberList;

namespace {

constexpr int32_t PLAYER_COLOURS = 8;
constexpr float	  PULSE_STEP = 0.1f;
constexpr float	  PULSE_END = 3.1415925f;
// Compared with a threshold instead of 1, so a bar resting just short of its end still counts as
// being there.
constexpr float	  KEEP_AT_END = 0.99f;

Q_Color s_PlayerColors[PLAYER_COLOURS];
bool	s_PlayerColorsBuilt = false;
float	s_PulsePhase = 0.0f;
bool	s_PulseStarted = false;

bool Exact( const Q_String &a, const Q_String &b ) { return a.Equals( b ); }

} // namespace

bool SceneMenuBackdrop::Create( int32_t layout ) {
	const bool created = UiWindow::Create( layout );
	// The weather is switched on whether or not the window was created; the return value tells
	// only about the window.
	g_WeatherSystem.SetActive( true );
	return created;
}

// ---- chat members ----

ChatMember *ChatMemberList::Find( const Q_String &name ) {
	for ( Q_List<ChatMember>::Node *n = members.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( Exact( n->data->name, name ) ) {
			return n->data;
		}
	}
	return nullptr;
}

bool ChatMemberList::Remove( const ChatMember &entry ) {
	// The match is by name alone, so the caller may pass a copy. Ownership moves to the removed
	// list, which Find does not search: a member who joins again gets a new entry.
	ChatMember *found = Find( entry.name );
	if ( found == nullptr ) {
		return false;
	}
	members.RemoveValue( found );
	removed.Append( found );
	return true;
}

ChatMember *ChatMemberList::Upsert( const ChatMember &entry ) {
	// An existing member is updated in place and keeps both its position and its pointer.
	if ( ChatMember *found = Find( entry.name ) ) {
		found->address = entry.address;
		found->name = entry.name;
		found->attributes[0] = entry.attributes[0];
		found->attributes[1] = entry.attributes[1];
		return found;
	}
	// Attributes 2 and 3 are not copied and stay 0 from the initialiser.
	ChatMember *made = new ChatMember;
	made->name = entry.name;
	made->address = entry.address;
	made->attributes[0] = entry.attributes[0];
	made->attributes[1] = entry.attributes[1];
	members.Append( made ); // no comparison installed: the order of joining stays
	return made;
}

void ChatMemberList::FillListBox( Q_ListControl *list ) {
	if ( list == nullptr ) {
		return;
	}
	list->BeginItems();
	list->Clear();
	int32_t row = 0;
	for ( Q_List<ChatMember>::Node *n = members.GetHeadNode(); n != nullptr; n = n->next ) {
		list->AddItem( n->data->name, row++ );
	}
	list->EndItems();
}

// Frees present and departed members alike, so pointers obtained from Find or Upsert are invalid
// afterwards. Only the data is deleted inside the loop; the nodes last until RemoveAll, which
// keeps n->next readable.
void ChatMemberList::Clear() {
	for ( Q_List<ChatMember> *list : { &members, &removed } ) {
		for ( Q_List<ChatMember>::Node *n = list->GetHeadNode(); n != nullptr; n = n->next ) {
			delete n->data;
		}
		list->RemoveAll();
	}
}

namespace MenuHelpers {

Q_Color GetPlayerColor( int32_t index ) {
	// The table is read once, each channel scaled from 0-255 to 0-1, so 51 becomes 0.2. A row that
	// is absent at that moment is cached as the default colour until ResetPlayerColors is called.
	if ( !s_PlayerColorsBuilt ) {
		for ( int32_t k = 0; k < PLAYER_COLOURS; k++ ) {
			const ThreeValueRecord *row = MenuRow<ThreeValueRecord>( 20, k );
			s_PlayerColors[k] = row != nullptr && row->IsPresent() ? Q_Color( static_cast<float>( row->value1 ) / 255.0f, static_cast<float>( row->value2 ) / 255.0f,
																			  static_cast<float>( row->value3 ) / 255.0f, 1.0f ) :
																	 Q_Color();
		}
		s_PlayerColorsBuilt = true;
	}
	return index >= 0 && index < PLAYER_COLOURS ? s_PlayerColors[index] : Q_Color();
}

void ResetPlayerColors() { s_PlayerColorsBuilt = false; }

void GetScreenText( Q_String &out, int32_t textId, const UiWindow &screen ) {
	out.Clear();
	Q_TextTableHandle table = screen.GetTextTable();
	// A negative id is refused before the cast, which would turn -1 into 4294967295.
	if ( table != nullptr && table->data != nullptr && textId >= 0 ) {
		table->data->GetText( static_cast<uint32_t>( textId ), out );
	}
}

void ResetColorPulse() {
	s_PulsePhase = 0.0f;
	s_PulseStarted = false;
}

void PulseControlColor( Q_Control *control ) {
	if ( !s_PulseStarted ) {
		s_PulsePhase = 0.0f;
		s_PulseStarted = true;
	}
	// The phase moves per call, not by time, and is shared: pulsing two controls in a frame
	// doubles the speed. A cycle takes 32 calls, as call 31 reaches about 3.1 and call 32 passes
	// pi and returns to 0.
	s_PulsePhase += PULSE_STEP;
	if ( s_PulsePhase >= PULSE_END ) {
		s_PulsePhase = 0.0f;
		s_PulseStarted = false;
	}
	// Between 0 and pi the sine is not negative, so green and blue stay in range: near 0 is red,
	// about 1.6 is white.
	const float s = TableSin( s_PulsePhase );
	if ( control != nullptr ) {
		control->SetColor( Q_Color( 1.0f, s, s, 1.0f ) );
	}
}

void AddChatLine( const Q_String &name, const Q_String &message, Q_ListControl *list ) {
	if ( list == nullptr ) {
		return;
	}
	Q_ScrollBarControl &bar = list->GetVerticalScrollBar();
	// Both values are taken before the line is added, because adding can change them.
	const float			position = bar.GetScrollPosition();
	const bool			neededBefore = list->IsVerticalBarShown();
	if ( !name.IsEmpty() ) {
		Q_String text;
		// Name and message are arguments, not part of the format, so a percent sign typed in chat
		// is shown as it is.
		text.Format( "<%s> %s", name.GetNarrow(), Q_String( message ).GetNarrow() );
		list->AddItem( text, 0 );
	} else {
		list->AddItem( message, Q_Color( 1.0f, 1.0f, 0.0f, 1.0f ), 0 );
	}
	// Each call adds one line, so dropping the oldest one is enough to hold the limit.
	if ( list->GetItemCount() > MAX_CHAT_LINES ) {
		list->RemoveItem( 0 );
	}
	// Follows the new line if the view was at the end or if this line made the bar appear; a
	// reader who has scrolled up is left in place.
	if ( position > KEEP_AT_END || ( !neededBefore && list->IsVerticalBarShown() ) ) {
		list->OnScroll( bar, SCROLL_TO, 1.0f );
	}
}

void AddNoticeLine( const Q_String &message, Q_ListControl *list ) { AddChatLine( Q_String(), message, list ); }

void FormatIPv4( Q_String &out, uint32_t address ) {
	// 0x01020304 gives 1 first and 4 last, so the value has to be in host order with the first
	// number in the top byte.
	out.Format( "%u.%u.%u.%u", ( address >> 24 ) & 0xFF, ( address >> 16 ) & 0xFF, ( address >> 8 ) & 0xFF, address & 0xFF );
}

void SetDropDownEnabled( Q_ComboControl *dropDown ) {
	if ( dropDown == nullptr ) {
		return;
	}
	dropDown->Enable();
	dropDown->SetHeadImage( DROP_DOWN_BOX );
	dropDown->SetButtonImage( DROP_DOWN_BUTTON );
}

void SetDropDownDisabled( Q_ComboControl *dropDown ) {
	if ( dropDown == nullptr ) {
		return;
	}
	dropDown->Disable();
	dropDown->SetHeadImage( DROP_DOWN_OFF );
	dropDown->SetButtonImage( DROP_DOWN_OFF );
}

} // namespace MenuHelpers

namespace {

void CutSessionText( Q_String &text ) {
	if ( text.GetLength() > MenuHelpers::MAX_SESSION_TEXT ) {
		text.Mid( 0, MenuHelpers::MAX_SESSION_TEXT );
	}
}

} // namespace

void MenuHelpers::PrefillSessionFields( UiWindow &dialog, const Q_String &nameFormat, int32_t nameId, int32_t boxId, int32_t passwordId ) {
	// A control that is missing or of another type gives null from the cast, and only that field
	// is skipped.
	if ( Q_EditControl *name = dynamic_cast<Q_EditControl *>( dialog.FindControl( nameId ) ) ) {
		Q_String text;
		FillNameIntoFormat( nameFormat, ProfileManager::GetCurrentProfileName(), text );
		// Cut after the name is inserted, so the limit covers the whole text and the end of a long
		// result is lost.
		CutSessionText( text );
		name->SetText( text );
	}
	if ( Q_CheckBoxControl *box = dynamic_cast<Q_CheckBoxControl *>( dialog.FindControl( boxId ) ) ) {
		box->SetChecked( false );
	}
	if ( Q_EditControl *password = dynamic_cast<Q_EditControl *>( dialog.FindControl( passwordId ) ) ) {
		password->SetText( u"" );
	}
}

void MenuHelpers::StoreSessionFields( const UiWindow &dialog, int32_t nameId, int32_t boxId, int32_t passwordId, Q_String &name,
									  Q_String &password ) {
	// Emptied first, so a missing edit field yields an empty text and not the caller's old one.
	name = password = Q_String();
	if ( const Q_EditControl *c = dynamic_cast<Q_EditControl *>( dialog.FindControl( nameId ) ) ) {
		c->GetText( name );
	}
	if ( const Q_EditControl *c = dynamic_cast<Q_EditControl *>( dialog.FindControl( passwordId ) ) ) {
		c->GetText( password );
	}
	CutSessionText( name );
	CutSessionText( password );
	g_GameSetup.sessionName = name;
	g_GameSetup.sessionPassword = password;
	const Q_CheckBoxControl *box = dynamic_cast<Q_CheckBoxControl *>( dialog.FindControl( boxId ) );
	// The flag follows the box alone: a password typed with the box off is still stored, but
	// passwordSet is 0.
	g_GameSetup.passwordSet = box != nullptr && box->IsChecked() ? 1 : 0;
}

void FillNameIntoFormat( const Q_String &format, const Q_String &name, Q_String &out ) {
	// Replaces text without formatting, so other percent signs survive: "%s's game" with "Ann"
	// becomes "Ann's game". The output must not be the same string as the name, which this
	// assignment would overwrite.
	out = format;
	Q_String placeholder;
	placeholder.AssignNarrow( "%s" ); // the constructors take formats
	const int32_t at = format.Find( placeholder );
	if ( at >= 0 ) {
		out.Delete( static_cast<unsigned>( at ), 2 );
		out.Insert( static_cast<unsigned>( at ), name );
	}
}
