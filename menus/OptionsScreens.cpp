/*
 * Runs the options screen: a frame window with tabs and profile buttons, and four pages shown as
 * menu states, with g_OptionsCurrentPage naming the one in use. A page copies a profile into its
 * controls with LoadFromProfile and writes them back with SaveToProfile. The frame stores the
 * current page before it acts on a click, so changing tabs or pressing OK keeps the edits, while
 * Escape closes without that store. Switching profiles must go store, switch, load; otherwise one
 * profile's controls would be written into another. The key and music pages edit private copies
 * until they are stored.
 */
#include "menus/OptionsScreens.h"

#include <cstdio>
#include <cstring>

#include "audio/AudioManager.h"
#include "base/Q_File.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyBinder.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/ProfileSettings.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"

OptionsScreen	 g_OptionsScreen;
VideoOptionsPage g_VideoOptionsPage;
KeyBindingsPage	 g_KeyBindingsPage;
SoundOptionsPage g_SoundOptionsPage;
PlayerColorPage	 g_PlayerColorPage;

// Kept apart from the menu manager's state, which differs from it while a dialog such as the name
// entry is open. StoreCurrentPage and the profile dialogs find their page through it.
int32_t g_OptionsCurrentPage = 16;

namespace {

constexpr int32_t  EVENT_CLICK = 0;
constexpr int32_t  EVENT_CHECKED = 7;
constexpr int32_t  EVENT_CLEARED = 8;
constexpr int32_t  EVENT_SELECTION_CLEARED = 17;
constexpr int32_t  EVENT_SELECTION_CHANGED = 18;
constexpr int32_t  EVENT_COMBO_CLOSED = 29;
constexpr int32_t  STATE_CONFIRM = 10;
constexpr int32_t  STATE_NAME_ENTRY = 25;
constexpr int32_t  PAGE_DISPLAY = 12, PAGE_KEYS = 14, PAGE_MUSIC = 15, PAGE_PLAYER = 16, PAGE_REPLAYS = 26;
constexpr int32_t  KEY_NAMES = 30;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

const Q_Color WHITE( 1.0f, 1.0f, 1.0f, 1.0f );

// The downcast is made only if the control reports the expected type, so an id that is missing or
// of another type in the layout gives null. Callers treat null as "leave this setting alone".
template <class T>
T *Typed( const UiWindow &w, int32_t id, int32_t type ) {
	Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<T *>( c ) : nullptr;
}
Q_CheckBoxControl *Check( const UiWindow &w, int32_t id ) { return Typed<Q_CheckBoxControl>( w, id, 8 ); }
Q_SliderControl	  *Slider( const UiWindow &w, int32_t id ) { return Typed<Q_SliderControl>( w, id, 9 ); }
Q_ComboControl	  *Combo( const UiWindow &w, int32_t id ) { return Typed<Q_ComboControl>( w, id, 6 ); }
Q_ListControl	  *List( const UiWindow &w, int32_t id ) {
		Q_Control *c = w.FindControl( id );
		// A combo is accepted too, since Q_ComboControl is used as a Q_ListControl throughout
		// these pages. One accessor then serves whichever of the two a layout contains.
		return c != nullptr && ( c->GetControlType() == 4 || c->GetControlType() == 6 ) ? static_cast<Q_ListControl *>( c ) : nullptr;
}
Q_EditControl *Edit( const UiWindow &w, int32_t id ) { return Typed<Q_EditControl>( w, id, 3 ); }

// The fallback is the value already stored, so saving a page that lacks the box does not change
// the profile.
bool IsChecked( const UiWindow &w, int32_t id, bool otherwise ) {
	const Q_CheckBoxControl *c = Check( w, id );
	return c != nullptr ? c->IsChecked() : otherwise;
}
void SetChecked( const UiWindow &w, int32_t id, bool on ) {
	if ( Q_CheckBoxControl *c = Check( w, id ) ) {
		c->SetChecked( on );
	}
}

// A drop-down's selection with its head text.
void Select( Q_ListControl *list, int32_t index ) {
	if ( list == nullptr ) {
		return;
	}
	list->SetSelection( index );
	if ( list->GetControlType() == 6 ) {
		Q_String text;
		// Read after SetSelection so that the text is that of the new line. The selection alone
		// does not pass through SetHeadText, so code that sets a combo should come through here.
		list->GetSelectedText( text );
		static_cast<Q_ComboControl *>( list )->SetHeadText( text );
	}
}
int32_t Selected( const Q_ListControl *list, int32_t otherwise ) { return list != nullptr ? list->GetSelection() : otherwise; }

void SetEnabled( Q_Control *c, bool on ) {
	if ( c == nullptr ) {
		return;
	}
	if ( on ) {
		c->Enable();
	} else {
		c->Disable();
	}
}

uint8_t SliderByte( const UiWindow &w, int32_t id, uint8_t otherwise, int32_t top ) {
	const Q_SliderControl *s = Slider( w, id );
	if ( s == nullptr ) {
		return otherwise;
	}
	const float v = SliderFraction( s ) * top + 0.5f;
	return static_cast<uint8_t>( v < 0.0f ? 0 : ( v > top ? top : v ) );
}
// A slider with fewer positions than top rounds the value: 200 of 255 on 11 positions lands on
// position 8, and SliderByte reads that back as 204.
void SetSliderByte( const UiWindow &w, int32_t id, uint8_t value, int32_t top ) {
	SetSliderFraction( Slider( w, id ), static_cast<float>( value ) / static_cast<float>( top ) );
}

void PopTopWindow() { g_GameInterface.PopScreen(); }

// Queued by OptionsScreen::OnInit, so that the first page is entered after the frame's own state
// entry is over.
void EnterFirstPage() {
	g_MenuManager.EnterState( PAGE_PLAYER );
	g_OptionsCurrentPage = PAGE_PLAYER;
}

// The fade has ended: the page and the frame are left, the main menu comes back.
void LeaveOptions() {
	if ( g_MenuManager.GetState() != 13 ) {
		g_MenuManager.LeaveState();
	}
	// Undoes the DisableInputAll of CloseOptions; without it the main menu would come back with
	// its input still off.
	g_MenuManager.EnableInputAll();
	g_MenuManager.ChangeState( MenuManager::STATE_MAIN_MENU );
}

OptionsPage *CurrentPage() { return GetOptionsPage( g_OptionsCurrentPage ); }

// A page that has not been created has no controls to read, so it is skipped. The replay tab's
// state has no page here, and GetOptionsPage then gives null.
void StoreCurrentPage() {
	if ( OptionsPage *page = CurrentPage(); page != nullptr && page->IsCreated() ) {
		page->SaveToProfile( ProfileManager::GetCurrentProfile() );
	}
}

} // namespace

// Null is a normal answer, for the replay state among others, and callers have to test for it.
OptionsPage *GetOptionsPage( int32_t state ) {
	switch ( state ) {
		case PAGE_DISPLAY: return &g_VideoOptionsPage;
		case PAGE_KEYS: return &g_KeyBindingsPage;
		case PAGE_MUSIC: return &g_SoundOptionsPage;
		case PAGE_PLAYER: return &g_PlayerColorPage;
		default: return nullptr;
	}
}

float SliderFraction( const Q_SliderControl *slider ) {
	if ( slider == nullptr ) {
		return 0.0f;
	}
	const uint32_t count = slider->GetValueCount();
	// a slider of one position (template data) has no fraction to give: 0, not a division by zero
	if ( count < 2 ) {
		return 0.0f;
	}
	// Positions run from 0 to count - 1, so the last one gives exactly 1: position 5 of 11 gives
	// 0.5.
	return static_cast<float>( slider->GetValue() ) / static_cast<float>( count - 1 );
}

void SetSliderFraction( Q_SliderControl *slider, float fraction ) {
	if ( slider == nullptr ) {
		return;
	}
	const uint32_t count = slider->GetValueCount();
	// Written as a negated >= so that a NaN from a profile fails it as well as a negative number,
	// and both end at position 0.
	if ( count < 2 || !( fraction >= 0.0f ) ) {
		slider->SetValue( 0 );
		return;
	}
	fraction = fraction > 1.0f ? 1.0f : fraction;
	// Adding 0.5 rounds to the nearest position: 0.52 on 11 positions is 5.7 and becomes 5, while
	// 0.56 is 6.1 and becomes 6.
	slider->SetValue( static_cast<uint32_t>( fraction * static_cast<float>( count - 1 ) + 0.5f ) );
}

// Input goes off at once, so no second click or Escape arrives during the fade. LeaveOptions waits
// on IsFadeFinished and turns input on again.
void CloseOptions() {
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, MenuManager::SCREEN_FADE_MS );
	g_MenuManager.DisableInputAll();
	g_MenuManager.QueueCall( LeaveOptions, MenuManager::IsFadeFinished, 1 );
}

// ---- option page base ----

bool OptionsPage::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	CloseOptions();
	return taken;
}

// Run when the profile combo closes. The combo already shows the new line while the profile
// manager still holds the old profile, so the controls are stored into the old one before the name
// is changed.
void OptionsPage::SwitchProfile() {
	Q_ComboControl *list = GetProfileList();
	SaveToProfile( ProfileManager::GetCurrentProfile() );
	if ( g_OptionsScreen.GetDeleteButton() != nullptr ) {
		const int32_t line = list != nullptr ? list->GetSelection() : -1;
		if ( ProfileManager::GetProfileCount() < 2 ) {
			g_OptionsScreen.GetDeleteButton()->Disable();
		} else if ( line > 0 ) {
			g_OptionsScreen.GetDeleteButton()->Enable();
		}
	}
	Q_String name;
	// Without a usable name the current profile stays, and the load below simply shows it again.
	if ( list != nullptr && list->GetSelection() >= 0 && list->GetSelectedText( name ) && !name.IsEmpty() ) {
		ProfileManager::SetCurrentProfile( name );
	}
	LoadFromProfile( ProfileManager::GetCurrentProfile() );
}

// ---- the frame ----

bool OptionsScreen::Create( int32_t layout ) {
	// Cleared before the base call, so a failed Create does not leave a pointer to a control of an
	// earlier layout.
	deleteButton = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	deleteButton = FindControl( DELETE_PROFILE );
	if ( Q_Control *c = FindControl( TAB_PLAYER ) ) {
		c->Disable();
	}
	return true;
}

void OptionsScreen::Unload() {
	// The button belongs to the window's controls, so the pointer is dropped before they are
	// unloaded.
	deleteButton = nullptr;
	UiWindow::Unload();
}

// Resets the tab row; after both loops the player, display and keys tabs are enabled and the other
// three are not. Callers disable the tab of the page being shown afterwards, since this call would
// enable it again.
void OptionsScreen::EnableTabs() {
	for ( int32_t id : { TAB_PLAYER, TAB_MUSIC, TAB_DISPLAY, TAB_KEYS, TAB_REPLAYS, TAB_NONE } ) {
		SetEnabled( FindControl( id ), true );
	}
	for ( int32_t id : { TAB_MUSIC, TAB_REPLAYS, TAB_NONE } ) {
		SetEnabled( FindControl( id ), false );
	}
}

void OptionsScreen::UpdateDeleteButton() { SetEnabled( deleteButton, ProfileManager::GetProfileCount() > 1 ); }

void OptionsScreen::OnInit() {
	// the page goes on once this state's own entry has returned
	g_OptionsCurrentPage = PAGE_PLAYER;
	g_MenuManager.QueueCall( EnterFirstPage, nullptr, 2 );
	EnableTabs();
	SetEnabled( FindControl( TAB_PLAYER ), false );
	g_MenuManager.FadeInScreen();
	UpdateDeleteButton();
	// the applied copy is what ApplyProfileSettings applied: remembering the current profile here would count
	// edits that Escape left unapplied as in force
}

void OptionsScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr || code != EVENT_CLICK ) {
		return;
	}
	// Must come before the switch: the tab cases change g_OptionsCurrentPage, and OK saves the
	// profile, so a later store would miss the page or the file. It runs for a click on any
	// control of the frame.
	StoreCurrentPage();
	const int32_t id = control->GetId();
	int32_t		  page = -1;
	switch ( id ) {
		case TAB_KEYS: page = PAGE_KEYS; break;
		case TAB_MUSIC: page = PAGE_MUSIC; break;
		case TAB_DISPLAY: page = PAGE_DISPLAY; break;
		case TAB_PLAYER: page = PAGE_PLAYER; break;
		case TAB_REPLAYS: page = PAGE_REPLAYS; break;
		case TAB_NONE:
			EnableTabs();
			SetEnabled( control, false );
			return;
		case OK: {
			PlayerProfile &current = ProfileManager::GetCurrentProfile();
			// The pages' SaveToProfile methods do not set this flag, so it is set here before
			// SaveChangedProfiles looks for profiles to write.
			current.changed = true;
			ProfileManager::SaveChangedProfiles();
			ApplyProfileSettings( current, true, false );
			CloseOptions();
			return;
		}
		case NEW_PROFILE:
			g_MenuManager.QueueRestartTimeline( STATE_NAME_ENTRY, 2 );
			// The call is queued before the dialog's state is entered. It takes the typed name
			// from g_NameEntryDialog when it runs, so nothing is created at this point.
			g_MenuManager.QueueCall( CreateProfileFromNameEntry, nullptr, 0 );
			g_MenuManager.EnterState( STATE_NAME_ENTRY );
			return;
		case DELETE_PROFILE:
			// Queued in the same way ahead of the confirmation state; the row to delete is read
			// from the page's combo when the call runs.
			g_MenuManager.QueueCall( DeleteSelectedProfile, nullptr, 0 );
			g_MenuManager.EnterState( STATE_CONFIRM );
			return;
		default: return;
	}
	// The page is already showing, so the tabs and the state are left as they are.
	if ( g_MenuManager.GetState() == page ) {
		return;
	}
	// The order matters: first the whole tab row is reset, then the clicked tab is turned off to
	// mark the page shown.
	EnableTabs();
	SetEnabled( control, false );
	g_MenuManager.ChangeState( page );
	g_OptionsCurrentPage = page;
}

bool OptionsScreen::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	CloseOptions();
	return taken;
}

/*
================
OptionsScreen::CreateProfileFromNameEntry

Names are found regardless of case, and one file serves each such name: a name that only differs in case from
a profile's is taken.
================
*/
void OptionsScreen::CreateProfileFromNameEntry() {
	Q_String name;
	g_NameEntryDialog.GetName( name );
	// A taken name is reported before an invalid one, and -1 means the name can be used.
	const int32_t message = ProfileManager::FindProfile( name ) != nullptr ? NAME_TAKEN : !ProfileManager::IsValidProfileName( name ) ? BAD_NAME :
																																		-1;
	if ( message >= 0 ) {
		g_GameInterface.ShowMessage( message, PopTopWindow, false, false );
		// The call queues itself again, so the next name entered goes through the same checks.
		// Without this a second attempt would not create a profile.
		g_MenuManager.QueueCall( CreateProfileFromNameEntry, nullptr, 0 );
		return;
	}
	PlayerProfile *p = ProfileManager::CreateProfile();
	if ( p != nullptr ) {
		p->names.name.Assign( name );
		p->names.displayName.Assign( name );
		p->changed = true;
		// Made current before the page loads below, so the controls show the new profile. The old
		// profile's edits were already stored when the button was clicked.
		ProfileManager::SetCurrentProfile( p->names.name );
	}
	SetEnabled( g_OptionsScreen.deleteButton, true );
	if ( OptionsPage *page = CurrentPage() ) {
		if ( Q_ComboControl *list = page->GetProfileList() ) {
			list->AddItem( name, WHITE, static_cast<int32_t>( list->GetItemCount() ) );
			Select( list, static_cast<int32_t>( list->GetItemCount() ) - 1 );
		}
		page->LoadFromProfile( ProfileManager::GetCurrentProfile() );
	}
	g_MenuManager.CloseCurrentScreen();
}

void OptionsScreen::DeleteSelectedProfile() {
	OptionsPage	   *page = CurrentPage();
	Q_ComboControl *list = page != nullptr ? page->GetProfileList() : nullptr;
	const int32_t	row = list != nullptr ? list->GetSelection() : -1;
	// Without a page, a profile combo or a selected line there is nothing to delete.
	if ( row < 0 ) {
		return;
	}
	Q_String shown;
	// DeleteProfileRow returns the line to select next. The page is then loaded without a store
	// first, since its controls still hold the deleted profile's values.
	Select( list, MenuLists::DeleteProfileRow( list, row, shown ) );
	page->LoadFromProfile( ProfileManager::GetCurrentProfile() );
	g_OptionsScreen.UpdateDeleteButton();
}

// ---- the display and sound page ----

Q_ComboControl *VideoOptionsPage::GetProfileList() const { return Combo( *this, PROFILES ); }

// The lists are filled before the load, because LoadFromProfile selects lines in them.
void VideoOptionsPage::OnInit() {
	MenuLists::FillProfileList( GetProfileList() );
	OptionLists::FillDisplayModeList( List( *this, MODES ) );
	LoadFromProfile( ProfileManager::GetCurrentProfile() );
}

void VideoOptionsPage::LoadFromProfile( PlayerProfile &p ) {
	const ProfileDisplay &d = p.display;
	Select( List( *this, MODES ),
			OptionLists::FindNearestDisplayMode( static_cast<uint16_t>( d.width ), static_cast<uint16_t>( d.height ), d.depth ) );
	Select( List( *this, CHOICE_1 ), d.detailChoice1 );
	Select( List( *this, CHOICE_2 ), d.detailChoice2 - 1 );
	SetSliderByte( *this, BRIGHTNESS, d.brightness > 100 ? 100 : d.brightness, 100 );
	using namespace ProfileFields;
	// Pairs a check box id with an index into the profile's switches. Inside the class a plain
	// CLOUDS is the page's control id, so the profile index of the same name has to be qualified.
	// SaveToProfile holds the same table, and the two must stay equal.
	const int32_t switchIds[7][2] = { { CLOUDS, ProfileFields::CLOUDS }, { RIPPLES, ProfileFields::RIPPLES }, { REFLECTIONS, ProfileFields::REFLECTIONS }, { TREES, SWAYING_TREES }, { SHADOWS, STENCIL_SHADOWS }, { CLOTH, ProfileFields::CLOTH }, { GRASS, ProfileFields::GRASS } };
	for ( const auto &s : switchIds ) {
		SetChecked( *this, s[0], d.switches[s[1]] != 0 );
	}
	const ProfileSound &s = p.sound;
	SetChecked( *this, MASTER_OFF, s.allMuted != 0 );
	SetChecked( *this, MUSIC_OFF, s.musicMuted != 0 );
	SetChecked( *this, EFFECTS_OFF, s.effectsMuted != 0 );
	SetChecked( *this, DIALOGUE_OFF, s.speechMuted != 0 );
	SetSliderByte( *this, MASTER, s.masterVolume, 255 );
	SetSliderByte( *this, MUSIC, s.musicVolume, 255 );
	SetSliderByte( *this, EFFECTS, s.effectsVolume, 255 );
	SetSliderByte( *this, DIALOGUE, s.speechVolume, 255 );
}

void VideoOptionsPage::SaveToProfile( PlayerProfile &p ) {
	ProfileDisplay &d = p.display;
	DisplayMode		mode;
	// With no line selected the index is -1 and GetSupportedMode returns false, so the profile
	// keeps its size and depth.
	if ( OptionLists::GetSupportedMode( Selected( List( *this, MODES ), -1 ), mode ) ) {
		uint32_t w = 0, h = 0, bits = 0;
		OptionLists::GetResolution( mode.modeIndex, w, h );
		OptionLists::GetColorDepth( mode.displayFormat, bits );
		d.width = static_cast<int16_t>( w );
		d.height = static_cast<int16_t>( h );
		d.depth = static_cast<uint8_t>( bits );
	}
	if ( const int32_t c = Selected( List( *this, CHOICE_1 ), -1 ); c >= 0 ) {
		d.detailChoice1 = static_cast<uint8_t>( c );
	}
	if ( const int32_t c = Selected( List( *this, CHOICE_2 ), -1 ); c >= 0 ) {
		d.detailChoice2 = static_cast<uint8_t>( c + 1 );
	}
	d.brightness = SliderByte( *this, BRIGHTNESS, d.brightness, 100 );
	using namespace ProfileFields;
	const int32_t switchIds[7][2] = { { CLOUDS, ProfileFields::CLOUDS }, { RIPPLES, ProfileFields::RIPPLES }, { REFLECTIONS, ProfileFields::REFLECTIONS }, { TREES, SWAYING_TREES }, { SHADOWS, STENCIL_SHADOWS }, { CLOTH, ProfileFields::CLOTH }, { GRASS, ProfileFields::GRASS } };
	for ( const auto &s : switchIds ) {
		d.switches[s[1]] = IsChecked( *this, s[0], d.switches[s[1]] != 0 ) ? 1 : 0;
	}
	ProfileSound &s = p.sound;
	s.allMuted = IsChecked( *this, MASTER_OFF, s.allMuted != 0 );
	s.musicMuted = IsChecked( *this, MUSIC_OFF, s.musicMuted != 0 );
	s.effectsMuted = IsChecked( *this, EFFECTS_OFF, s.effectsMuted != 0 );
	s.speechMuted = IsChecked( *this, DIALOGUE_OFF, s.speechMuted != 0 );
	s.masterVolume = SliderByte( *this, MASTER, s.masterVolume, 255 );
	s.musicVolume = SliderByte( *this, MUSIC, s.musicVolume, 255 );
	s.effectsVolume = SliderByte( *this, EFFECTS, s.effectsVolume, 255 );
	s.speechVolume = SliderByte( *this, DIALOGUE, s.speechVolume, 255 );
}

// Applies the controls through a copy, so trying out settings does not write them into the current
// profile. That happens when the page is stored.
void VideoOptionsPage::ApplyNow() {
	PlayerProfile trial = ProfileManager::GetCurrentProfile();
	SaveToProfile( trial );
	ApplyProfileSettings( trial, true, false );
}

void VideoOptionsPage::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	if ( code == EVENT_CLICK && control->GetId() == APPLY ) {
		ApplyNow();
	} else if ( code == EVENT_COMBO_CLOSED && control->GetId() == PROFILES ) {
		// The store goes to the profile still current; the combo's new line takes effect at
		// SetCurrentProfile below.
		SaveToProfile( ProfileManager::GetCurrentProfile() );
		Q_ComboControl *list = GetProfileList();
		const int32_t	line = Selected( list, -1 );
		SetEnabled( g_OptionsScreen.GetDeleteButton(), line > 0 );
		Q_String name;
		if ( line >= 0 && list->GetSelectedText( name ) && !name.IsEmpty() ) {
			ProfileManager::SetCurrentProfile( name );
			LoadFromProfile( ProfileManager::GetCurrentProfile() );
		}
	}
}

// ---- the key page ----

bool KeyBindingsPage::Create( int32_t layout ) { return OptionsPage::Create( layout ); }

Q_ComboControl *KeyBindingsPage::GetProfileList() const { return Combo( *this, PROFILES ); }

void KeyBindingsPage::OnInit() {
	OptionLists::FillKeyCategoryList( List( *this, CATEGORIES ), GetTextTable() );
	// Set before LoadFromProfile, which collects the rows of whatever category is held here.
	category = FIRST_CATEGORY;
	Select( List( *this, CATEGORIES ), 0 );
	MenuLists::FillProfileList( GetProfileList() );
	LoadFromProfile( ProfileManager::GetCurrentProfile() );
	// No row is selected at first, and Capture ignores keys until the player picks one.
	SelectRow( -1 );
	g_HotkeyBinder.PushInputContext( HotkeyBinder::CONTEXT_KEY_CAPTURE );
	// Records that this page's input context is on the binder's stack. Each push sets it and each
	// pop clears it, which keeps the two balanced across the clash question.
	capturing = true;
}

void KeyBindingsPage::OnExit() {
	// The context may already have been popped for a clash question; a second pop would remove one
	// that belongs to other code.
	if ( capturing ) {
		g_HotkeyBinder.PopInputContext();
		capturing = false;
	}
}

void KeyBindingsPage::SelectRow( int32_t row ) {
	if ( Q_ListControl *t = List( *this, TABLE ) ) {
		if ( row < 0 ) {
			t->DeselectAll();
		} else {
			t->SetSelection( row );
		}
	}
}

int32_t KeyBindingsPage::GetSelectedRow() const { return Selected( List( *this, TABLE ), -1 ); }

void KeyBindingsPage::GetRowText( int32_t row, Q_String &name, Q_String &key ) const {
	name.Clear();
	key.Clear();
	if ( row < 0 || row >= rowCount ) {
		return;
	}
	Q_TextTableHandle keyNames = Q_TextTable::Acquire( KEY_NAMES );
	OptionLists::GetBindingRowText( rows[row], GetTextTable(), keyNames, name, key );
	// Released after both texts are built, since GetBindingRowText still reads from the table.
	// Each successful Acquire needs this Release.
	if ( keyNames != nullptr ) {
		Q_TextTable::Release( keyNames );
	}
}

// The table control is a list: one line per row, the action and its key.
void KeyBindingsPage::WriteRow( int32_t row ) {
	Q_ListControl *t = List( *this, TABLE );
	if ( t == nullptr || row < 0 || row >= rowCount ) {
		return;
	}
	Q_String name, key;
	GetRowText( row, name, key );
	name.Append( Q_String( "  " ) );
	name.Append( key );
	t->SetItem( row, name, row );
}

// Replaces the page's rows with the profile's bindings for the current category, so edits not
// stored before are lost. Callers that change the category or the profile store first.
void KeyBindingsPage::LoadFromProfile( PlayerProfile &profile ) {
	rowCount = OptionLists::CollectCategoryBindings( profile.keyBindings, category, rows, OptionLists::MAX_BINDING_ITEMS );
	Q_ListControl *t = List( *this, TABLE );
	if ( t == nullptr ) {
		return;
	}
	// The lines are rebuilt only if their number changes; otherwise WriteRow overwrites them in
	// place. WriteRow uses SetItem, so the empty lines have to exist beforehand.
	if ( static_cast<int32_t>( t->GetItemCount() ) != rowCount ) {
		t->Clear();
		for ( int32_t i = 0; i < rowCount; i++ ) {
			t->AddItem( Q_String(), WHITE, i );
		}
	}
	for ( int32_t i = 0; i < rowCount; i++ ) {
		WriteRow( i );
	}
}

// Writes the rows of the shown category alone; bindings of other categories keep what the profile
// has.
void KeyBindingsPage::SaveToProfile( PlayerProfile &profile ) { OptionLists::StoreBindings( profile.keyBindings, rows, rowCount ); }

void KeyBindingsPage::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code == EVENT_SELECTION_CHANGED && control != nullptr && control->GetId() == CATEGORIES ) {
		// The rows still belong to the old category here. They are stored before category changes,
		// because the load that follows overwrites them.
		SaveToProfile( ProfileManager::GetCurrentProfile() );
		const int32_t line = Selected( List( *this, CATEGORIES ), -1 );
		if ( line >= 0 ) {
			category = OptionLists::GetKeyCategoryByOrder( line );
			LoadFromProfile( ProfileManager::GetCurrentProfile() );
		}
	} else if ( code == EVENT_COMBO_CLOSED ) {
		SwitchProfile();
	}
}

// A plain function without an instance, so it passes the key to the global page. Releases are
// ignored; otherwise one keystroke would be captured twice.
void KeyBindingsPage::KeyCaptureCallback( uint32_t key, bool pressed, uint32_t modifiers ) {
	if ( pressed ) {
		g_KeyBindingsPage.Capture( key, modifiers );
	}
}

// Tries a pressed key on the selected row. It is taken at once if no other action clashes;
// otherwise the details are put aside and the player is asked, with AcceptClash or RefuseClash
// finishing the job.
void KeyBindingsPage::Capture( uint32_t key, uint32_t modifiers ) {
	// Done before anything is compared or stored, because FindKeyConflict compares modifier bits
	// exactly: a left-only 1 would not match a stored 3.
	modifiers = OptionLists::WidenModifiers( modifiers );
	const int32_t row = GetSelectedRow();
	if ( row < 0 || row >= rowCount || key > 255 ) {
		return;
	}
	Q_TextTableHandle keyNames = Q_TextTable::Acquire( KEY_NAMES );
	Q_String		  keyName;
	// A key without a name in the table could not be shown in the row, so it is refused as a
	// binding.
	const bool		  named = keyNames != nullptr && keyNames->data != nullptr && keyNames->data->GetText( key, keyName ) && !keyName.IsEmpty();
	if ( keyNames != nullptr ) {
		Q_TextTable::Release( keyNames );
	}
	if ( !named ) {
		return;
	}
	ProfileKeyBinding	 trial[PROFILE_KEY_BINDING_COUNT];
	const PlayerProfile &current = ProfileManager::GetCurrentProfile();
	for ( uint32_t i = 0; i < PROFILE_KEY_BINDING_COUNT; i++ ) {
		trial[i] = current.keyBindings[i];
	}
	// The check needs the bindings as they would be after this change: the profile's table, then
	// the page's unsaved rows over it, then the new key. Against the profile alone, a key freed a
	// moment ago on this page would still count as taken.
	OptionLists::StoreBindings( trial, rows, rowCount );
	const int32_t action = rows[row].action;
	trial[action] = { static_cast<int32_t>( key ), modifiers, 1 };
	const int32_t clash = OptionLists::FindKeyConflict( trial, action );
	if ( clash < 0 ) {
		rows[row].key = static_cast<int32_t>( key );
		rows[row].modifiers = modifiers;
		WriteRow( row );
		return;
	}
	// These four fields carry the pending binding across the question, as the callbacks take no
	// arguments. The row itself is unchanged until AcceptClash.
	clashAction = clash;
	clashRow = row;
	clashKey = static_cast<int32_t>( key );
	clashModifiers = modifiers;
	// The capture context is left while the question is open; RefuseClash puts it back.
	if ( capturing ) {
		g_HotkeyBinder.PopInputContext();
		capturing = false;
	}
	g_GameInterface.ShowQuestion( CLASH_QUESTION, AcceptClash, RefuseClash, false, false );
}

// Moves the key to the new action. The old owner is cleared both in the rows and in the profile:
// it may lie in another category and have no row here, and if it does have one, the next store
// would otherwise write its old key back.
void KeyBindingsPage::AcceptClash() {
	KeyBindingsPage &p = g_KeyBindingsPage;
	for ( int32_t i = 0; i < p.rowCount; i++ ) {
		if ( p.rows[i].action == p.clashAction ) {
			p.rows[i].key = 0;
			p.rows[i].modifiers = 0;
			p.WriteRow( i );
		}
	}
	if ( p.clashAction >= 0 && p.clashAction < static_cast<int32_t>( PROFILE_KEY_BINDING_COUNT ) ) {
		ProfileManager::GetCurrentProfile().keyBindings[p.clashAction] = { 0, 0, 1 };
	}
	// The new binding goes into the row only and reaches the profile with the next SaveToProfile.
	if ( p.clashRow >= 0 && p.clashRow < p.rowCount ) {
		p.rows[p.clashRow].key = p.clashKey;
		p.rows[p.clashRow].modifiers = p.clashModifiers;
		p.WriteRow( p.clashRow );
	}
	// Called last, since it resets clashAction and clashRow, which the steps above still read.
	RefuseClash();
}

// Also the common ending of both answers: it forgets the pending clash, closes the question and
// resumes capturing.
void KeyBindingsPage::RefuseClash() {
	KeyBindingsPage &p = g_KeyBindingsPage;
	p.clashAction = p.clashRow = -1;
	// Pops only if something lies above this page; if the question has already gone, the pop would
	// close the key page itself.
	if ( WindowManager::IsWindowStackStarted() && WindowManager::GetTopWindow() != &p ) {
		g_GameInterface.PopScreen();
	}
	// The context is pushed again only if the page is still open and does not hold it already, so
	// OnExit finds exactly one to pop.
	if ( !p.capturing && WindowManager::IsWindowOpen( &p ) ) {
		g_HotkeyBinder.PushInputContext( HotkeyBinder::CONTEXT_KEY_CAPTURE );
		p.capturing = true;
	}
}

// ---- the music page ----

bool SoundOptionsPage::Create( int32_t layout ) {
	// The page edits this copy. It is reset so that nothing from an earlier profile shows before
	// LoadFromProfile fills it.
	working = ProfileMusic();
	return OptionsPage::Create( layout );
}

Q_ComboControl *SoundOptionsPage::GetProfileList() const { return Combo( *this, PROFILES ); }

int32_t SoundOptionsPage::GetSide() const { return Selected( List( *this, SIDES ), 0 ) == 1 ? 2 : 1; }

void SoundOptionsPage::ShowSide( int32_t side ) {
	OptionLists::FillThemeList( List( *this, TRACKS ), side, GetTextTable() );
	OptionLists::FillPlaylist( List( *this, PLAYLIST ), working, side, GetTextTable() );
}

// Reads the playlist control back into the working copy for the side now selected, so it must run
// while the control still shows that side. Each add and remove calls it, which is why ShowSide can
// refill the control without losing edits.
void SoundOptionsPage::Rebuild() { OptionLists::ReadPlaylist( List( *this, PLAYLIST ), working, GetSide(), GetTextTable() ); }

void SoundOptionsPage::OnInit() {
	OptionLists::FillThemeList( List( *this, TRACKS ), 1, GetTextTable() );
	Select( List( *this, SIDES ), 0 );
	if ( Q_ListControl *l = List( *this, PLAYLIST ) ) {
		l->Clear();
	}
	SetEnabled( FindControl( STOP ), g_AudioManager.IsMusicPlaying() );
	MenuLists::FillProfileList( GetProfileList() );
	LoadFromProfile( ProfileManager::GetCurrentProfile() );
	for ( int32_t id : { PREVIEW, ADD, REMOVE } ) {
		SetEnabled( FindControl( id ), false );
	}
	// Set although no preview was started, so that the stop button also works on music that was
	// already playing when the page opened.
	previewPlaying = true;
}

void SoundOptionsPage::LoadFromProfile( PlayerProfile &profile ) {
	working = profile.music;
	SetChecked( *this, SHUFFLE, working.shuffle != 0 );
	ShowSide( 1 );
	Select( List( *this, SIDES ), 0 );
}

// Stores both sides and the shuffle flag at once, as the working copy holds the whole music block.
void SoundOptionsPage::SaveToProfile( PlayerProfile &profile ) { profile.music = working; }

void SoundOptionsPage::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	Q_ListControl *tracks = List( *this, TRACKS ), *playlist = List( *this, PLAYLIST );
	const int32_t  id = control->GetId();
	switch ( code ) {
		// Shuffle follows the check event of any box on the page; the control's id is not tested.
		case EVENT_CHECKED: working.shuffle = 1; return;
		case EVENT_CLEARED: working.shuffle = 0; return;
		case EVENT_SELECTION_CLEARED:
			// The event can come from either list, so both selections are looked at instead of the
			// sender. Preview and add depend on the track list, remove on the playlist.
			if ( Selected( tracks, -1 ) < 0 ) {
				SetEnabled( FindControl( PREVIEW ), false );
				SetEnabled( FindControl( ADD ), false );
			}
			if ( Selected( playlist, -1 ) < 0 ) {
				SetEnabled( FindControl( REMOVE ), false );
			}
			return;
		case EVENT_SELECTION_CHANGED:
			if ( Selected( tracks, -1 ) >= 0 ) {
				SetEnabled( FindControl( PREVIEW ), true );
				SetEnabled( FindControl( ADD ), true );
			}
			if ( Selected( playlist, -1 ) >= 0 ) {
				SetEnabled( FindControl( REMOVE ), true );
			}
			return;
		case EVENT_COMBO_CLOSED:
			if ( id == SIDES ) {
				ShowSide( GetSide() );
			} else if ( id == PROFILES ) {
				SwitchProfile();
			}
			return;
		case EVENT_CLICK: break;
		default: return;
	}
	Q_String text;
	switch ( id ) {
		case REMOVE: {
			const int32_t line = Selected( playlist, -1 );
			if ( line >= 0 ) {
				playlist->RemoveItem( line );
				if ( playlist->GetItemCount() > 0 ) {
					playlist->SetSelection( line < static_cast<int32_t>( playlist->GetItemCount() ) ? line : line - 1 );
				}
				Rebuild();
			}
			break;
		}
		case ADD:
			// a part holds 32 tracks: a 33rd entry is refused
			if ( tracks != nullptr && playlist != nullptr && tracks->GetSelectedText( text ) && !text.IsEmpty() &&
				 playlist->GetItemCount() < static_cast<uint32_t>( OptionLists::PLAYLIST_TRACKS ) ) {
				// The item data is 0 because Rebuild finds the track by its text.
				playlist->AddItem( text, WHITE, 0 );
				Rebuild();
			}
			break;
		case PREVIEW:
			if ( tracks != nullptr && tracks->GetSelectedText( text ) ) {
				const int32_t theme = OptionLists::FindThemeByName( text, GetTextTable() );
				g_AudioManager.StopMusic( 1.0f );
				// The playlist is emptied before the track is added, so the preview plays that one
				// track and not what was queued before.
				g_AudioManager.ClearMusicPlaylist();
				g_AudioManager.AddToMusicPlaylist( theme );
				g_AudioManager.StartMusic( 1.0f, 1.0f );
				SetEnabled( FindControl( STOP ), true );
				previewPlaying = true;
			}
			break;
		case STOP:
			if ( previewPlaying ) {
				previewPlaying = false;
				g_AudioManager.StopMusic( 1.0f );
				SetEnabled( FindControl( STOP ), false );
			}
			break;
		default: break;
	}
}

// ---- the player settings page ----

Q_ComboControl *PlayerColorPage::GetProfileList() const { return Combo( *this, PROFILES ); }

void PlayerColorPage::OnInit() {
	if ( Q_ListControl *colours = List( *this, COLOUR ) ) {
		colours->Clear();
		Q_String bars;
		// Each colour is shown as a line of 95 bars drawn in that colour, so the list needs no
		// images. The line number doubles as the player colour index.
		for ( int32_t i = 0; i < 95; i++ ) {
			bars.Append( Q_String( "|" ) );
		}
		for ( int32_t k = 0; k < 8; k++ ) {
			colours->AddItem( bars, MenuHelpers::GetPlayerColor( k ), k );
		}
	}
	MenuLists::FillProfileList( GetProfileList() );
	LoadFromProfile( ProfileManager::GetCurrentProfile() );
}

// Gives the control the selected colour, so the closed combo shows the choice. Without a selection
// the colours stay as they are.
void PlayerColorPage::ShowColour() {
	Q_ListControl *colours = List( *this, COLOUR );
	if ( colours == nullptr || colours->GetSelection() < 0 ) {
		return;
	}
	const Q_Color colour = MenuHelpers::GetPlayerColor( colours->GetSelection() );
	colours->SetTextColor( colour );
	colours->SetColor( colour );
}

void PlayerColorPage::ApplyOptionLock( bool checked ) {
	for ( int32_t id : { OPTION_1, OPTION_2 } ) {
		Q_ListControl *c = List( *this, id );
		if ( c == nullptr ) {
			continue;
		}
		if ( checked ) {
			Select( c, 1 );
			c->Disable();
		} else {
			c->Enable();
		}
	}
}

namespace {
// the labels of the player count and the game types, taken from the template once a run
Q_String s_PlayersLabel, s_TypesLabel;
} // namespace

const MapEntry *PlayerColorPage::GetSelectedMap() const {
	const Q_ListControl *maps = List( *this, MAP );
	uint32_t			 index = 0;
	// The map list is filtered by game type, so a line number is not a catalogue index; the index
	// comes from the line's data.
	if ( maps == nullptr || maps->GetSelection() < 0 || !maps->GetItemData( maps->GetSelection(), index ) ) {
		return nullptr;
	}
	return MapCatalogue::EntryAt( static_cast<int32_t>( index ) );
}

void PlayerColorPage::ShowMapInformation( const MapEntry *entry ) {
	auto *players = Typed<Q_TextControl>( *this, PLAYERS_TEXT, 2 );
	auto *types = Typed<Q_TextControl>( *this, TYPES_TEXT, 2 );
	// The labels must be taken before the first SetText below. Read later, the control would hold
	// label and number together, and each map would add another number. Both are taken under this
	// one test.
	if ( s_PlayersLabel.IsEmpty() ) {
		if ( players != nullptr ) {
			s_PlayersLabel.AssignWide( players->GetText().c_str() );
		}
		if ( types != nullptr ) {
			s_TypesLabel.AssignWide( types->GetText().c_str() );
		}
	}
	if ( Q_Control *preview = FindControl( PREVIEW ); preview != nullptr && preview->GetControlType() == 0 ) {
		MenuLists::SetLevelPreview( static_cast<Q_ImageControl *>( preview ), entry );
	}
	if ( auto *title = Typed<Q_TextControl>( *this, TITLE, 2 ) ) {
		title->SetText( entry != nullptr ? entry->title : Q_String() );
	}
	if ( players != nullptr ) {
		Q_String text( s_PlayersLabel );
		// Without a map the count reads 0, the title is blank and the game types show the label
		// alone.
		text.Append( Q_String( " %d", entry != nullptr ? int( entry->maxPlayers ) : 0 ) );
		players->SetText( text );
	}
	if ( types != nullptr ) {
		Q_String text( s_TypesLabel );
		if ( entry != nullptr ) {
			Q_String names;
			MenuLists::JoinGameModeNames( names, entry );
			text.Append( Q_String( " " ) );
			text.Append( names );
		}
		types->SetText( text );
	}
}

void PlayerColorPage::UpdateLayout() {
	OptionsPage::UpdateLayout();
	if ( !IsCreated() ) {
		return;
	}
	// Read before FillMaps refills the list, which would lose the selection. The title is then
	// used to find the same map again.
	const MapEntry *previous = GetSelectedMap();
	FillMaps( Selected( List( *this, GAME_TYPE ), 0 ), previous != nullptr ? previous->title : Q_String() );
}

// Refills the maps for a game type and selects the best match for a title. Returns the selected
// line, or -1 if the list is missing or empty or no line fits.
int32_t PlayerColorPage::FillMaps( int32_t gameType, const Q_String &title ) {
	Q_ListControl *maps = List( *this, MAP );
	if ( maps == nullptr ) {
		return -1;
	}
	MenuLists::FillMultiplayerLevelList( maps, gameType );
	if ( maps->GetItemCount() == 0 ) {
		ShowMapInformation( nullptr );
		return -1;
	}
	const MapEntry *wanted = nullptr;
	for ( int32_t i = 0; i < static_cast<int32_t>( MapCatalogue::GetCount() ); i++ ) {
		const MapEntry *e = MapCatalogue::EntryAt( i );
		if ( e != nullptr && e->title.Equals( title ) ) {
			wanted = e;
			break;
		}
	}
	// An unknown title, such as that of a map no longer in the catalogue, falls back to the first
	// entry.
	if ( wanted == nullptr ) {
		wanted = MapCatalogue::EntryAt( 0 );
	}
	int32_t row = wanted != nullptr ? MenuLists::FindListItemByData( maps, wanted ) : 0;
	// The wanted map exists but is not offered for this game type. A map for at least as many
	// players is looked for next, then the largest one in the list.
	if ( row < 0 && wanted != nullptr ) {
		const MapEntry *e = MenuLists::FindLevelRowAtLeast( maps, wanted->maxPlayers );
		if ( e == nullptr ) {
			e = MenuLists::FindLargestLevelRow( maps );
		}
		row = e != nullptr ? MenuLists::FindListItemByData( maps, e ) : -1;
	}
	if ( row >= 0 ) {
		maps->SetSelection( row );
		MenuLists::ScrollListTo( maps, row );
	}
	// GetSelectedMap reads the line just selected, so this has to follow SetSelection. With no
	// line, the wanted map's details are shown instead.
	ShowMapInformation( row >= 0 ? GetSelectedMap() : wanted );
	return row;
}

void PlayerColorPage::LoadFromProfile( PlayerProfile &p ) {
	const struct {
		int32_t			id;
		const Q_String *text;
	} names[] = { { NAME, &p.names.displayName }, { NAME_2, &p.names.multiplayerName1 }, { NAME_3, &p.names.multiplayerName2 } };
	for ( const auto &n : names ) {
		if ( Q_EditControl *e = Edit( *this, n.id ) ) {
			e->SetText( *n.text );
		}
	}
	Select( List( *this, GAME_TYPE ), p.options.optionWord4 );
	// Follows the game type selection with the same value, so that the map list and the combo
	// agree.
	FillMaps( p.options.optionWord4, p.options.multiplayerMap );
	SetSliderFraction( Slider( *this, SLIDER ), p.options.scrollSpeed );
	Select( List( *this, SIDE ), p.names.optionWord1 - 1 );
	Select( List( *this, COLOUR ), p.names.playerColour );
	// Needs the colour line selected just above.
	ShowColour();
	Select( List( *this, HANDICAP ), p.names.optionWord2 );
	Select( List( *this, FURTHER ), p.names.optionWord3 );
	Select( List( *this, OPTION_1 ), p.options.optionWord5 );
	Select( List( *this, OPTION_2 ), p.options.optionWord6 );
	Select( List( *this, DIFFICULTY ), p.options.difficulty );
	SetChecked( *this, DEFAULT_748, p.options.optionBytes[0] != 0 );
	SetChecked( *this, DEFAULT_749, p.options.optionBytes[1] != 0 );
	SetChecked( *this, LOCK, p.options.optionBytes[2] != 0 );
	// Pairs of control id and flag index; the indices are not consecutive. SaveToProfile repeats
	// the table, and a change to one must be made to both.
	const int32_t flagIds[4][2] = { { 656, 0 }, { 747, 2 }, { 1180, 3 }, { 1181, 5 } };
	for ( const auto &f : flagIds ) {
		SetChecked( *this, f[0], p.names.flags[f[1]] != 0 );
	}
	// The box has the opposite sense of the field: checked stores 0, cleared stores 1.
	SetChecked( *this, INVERTED, ProfileFields::GroupMovementOff( p ) == 0 );
	// Comes last, because it overrides the two option lines selected above when the lock is set.
	ApplyOptionLock( p.options.optionBytes[2] != 0 );
}

void PlayerColorPage::SaveToProfile( PlayerProfile &p ) {
	Q_String text;
	if ( Q_EditControl *e = Edit( *this, NAME ) ) {
		e->GetText( text );
		p.names.displayName.Assign( text );
	}
	if ( Q_EditControl *e = Edit( *this, NAME_2 ) ) {
		e->GetText( text );
		p.names.multiplayerName1.Assign( text );
	}
	if ( Q_EditControl *e = Edit( *this, NAME_3 ) ) {
		e->GetText( text );
		p.names.multiplayerName2.Assign( text );
	}
	if ( Q_ListControl *maps = List( *this, MAP ) ) {
		uint32_t index = 0;
		if ( maps->GetSelection() >= 0 && maps->GetItemData( maps->GetSelection(), index ) ) {
			if ( const MapEntry *e = MapCatalogue::EntryAt( static_cast<int32_t>( index ) ) ) {
				p.options.multiplayerMap = e->title;
			}
		}
	}
	if ( const Q_SliderControl *s = Slider( *this, SLIDER ) ) {
		p.options.scrollSpeed = SliderFraction( s );
	}
	// Copies a selected line plus an offset into a field. Without the control or a selection the
	// field is left alone, so -1 is not written to the profile.
	auto take = [this]( int32_t id, int32_t &field, int32_t offset ) {
		const int32_t v = Selected( List( *this, id ), -1 );
		if ( v >= 0 ) {
			field = v + offset;
		}
	};
	take( SIDE, p.names.optionWord1, 1 );
	take( COLOUR, p.names.playerColour, 0 );
	take( HANDICAP, p.names.optionWord2, 0 );
	take( FURTHER, p.names.optionWord3, 0 );
	take( GAME_TYPE, p.options.optionWord4, 0 );
	take( OPTION_1, p.options.optionWord5, 0 );
	take( OPTION_2, p.options.optionWord6, 0 );
	take( DIFFICULTY, p.options.difficulty, 0 );
	p.options.optionBytes[0] = IsChecked( *this, DEFAULT_748, p.options.optionBytes[0] != 0 );
	p.options.optionBytes[1] = IsChecked( *this, DEFAULT_749, p.options.optionBytes[1] != 0 );
	p.options.optionBytes[2] = IsChecked( *this, LOCK, p.options.optionBytes[2] != 0 );
	const int32_t flagIds[4][2] = { { 656, 0 }, { 747, 2 }, { 1180, 3 }, { 1181, 5 } };
	for ( const auto &f : flagIds ) {
		p.names.flags[f[1]] = IsChecked( *this, f[0], p.names.flags[f[1]] != 0 ) ? 1 : 0;
	}
	ProfileFields::GroupMovementOff( p ) = IsChecked( *this, INVERTED, ProfileFields::GroupMovementOff( p ) == 0 ) ? 0 : 1;
}

void PlayerColorPage::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( ( code == EVENT_CHECKED || code == EVENT_CLEARED ) && id == LOCK ) {
		ApplyOptionLock( code == EVENT_CHECKED );
	} else if ( code == EVENT_SELECTION_CHANGED && id == MAP ) {
		ShowMapInformation( GetSelectedMap() );
	} else if ( code == EVENT_SELECTION_CHANGED && id == COLOUR ) {
		// While the combo is open, only the text colour follows the highlighted line; ShowColour
		// sets both colours once it closes.
		if ( Q_ListControl *colours = List( *this, COLOUR ); colours != nullptr && colours->GetSelection() >= 0 ) {
			colours->SetTextColor( MenuHelpers::GetPlayerColor( colours->GetSelection() ) );
		}
	} else if ( code == EVENT_COMBO_CLOSED && id == COLOUR ) {
		ShowColour();
	} else if ( code == EVENT_COMBO_CLOSED && id == GAME_TYPE ) {
		// The selected map is read before the refill, so that changing the game type keeps the
		// same map where it is offered.
		const MapEntry *previous = GetSelectedMap();
		FillMaps( Selected( List( *this, GAME_TYPE ), 0 ), previous != nullptr ? previous->title : Q_String() );
	} else if ( code == EVENT_COMBO_CLOSED && id == PROFILES ) {
		SwitchProfile();
	}
}

// ---- the play trace ----

void FormatOptionsTrace( char *out, unsigned int size ) {
	if ( size == 0 ) {
		return;
	}
	out[0] = 0;
	if ( !WindowManager::IsWindowStackStarted() || WindowManager::GetTopWindow() != &g_VideoOptionsPage ) {
		return;
	}
	const Q_ComboControl *modes = Combo( g_VideoOptionsPage, VideoOptionsPage::MODES );
	// The negated comparison also rejects a NaN line height, which would make the positions below
	// meaningless.
	if ( modes == nullptr || !modes->IsOpen() || !( modes->GetLineHeight() > 0.0f ) ) {
		return;
	}
	const char *const prefixes[2] = { "800 x 600,", "1024 x 768," };
	const char *const names[2] = { "row800", "row1024" };
	unsigned int	  used = 0;
	for ( int32_t k = 0; k < 2; k++ ) {
		for ( uint32_t i = 0; i < modes->GetItemCount(); i++ ) {
			Q_String text;
			modes->GetItemText( static_cast<int32_t>( i ), text );
			if ( std::strncmp( text.GetNarrow(), prefixes[k], std::strlen( prefixes[k] ) ) != 0 ) {
				continue;
			}
			const float x = modes->GetX() + modes->GetWidth() * 0.4f;
			const float y = modes->GetFirstLineY() + ( static_cast<float>( i ) + 0.5f ) * modes->GetLineHeight();
			const float top = modes->GetListTop();
			// A line scrolled out of view is passed over and the search goes on, as the same size
			// may appear again with another depth.
			if ( y < top || y > top + modes->GetVisibleHeight() ) {
				continue;
			}
			const int n = std::snprintf( out + used, size - used, "%s%s=%.4f,%.4f", used > 0 ? " " : "", names[k], x, y );
			// Advances only if the whole entry fitted. snprintf returns the length it wanted, so
			// adding it unchecked could move used past size and make size - used wrap.
			used = n > 0 && used + static_cast<unsigned int>( n ) < size ? used + static_cast<unsigned int>( n ) : used;
			break;
		}
	}
}
