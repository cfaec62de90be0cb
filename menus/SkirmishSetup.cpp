/*
 * Runs the skirmish set-up screen: fills its controls from the current profile, keeps the slot
 * rows in step with the chosen map and game type, and copies the choices into g_GameSetup when the
 * game starts. The controls hold most of the state; playerCount, currentColour and lastSlotType
 * add what the boxes cannot tell, such as the last colour accepted for a slot. The map governs the
 * rows: SelectMap hands its player limit to SetPlayerCount, which ends in passes that tint, enable
 * and clear the rows. Input arrives through OnCommand, and a closed drop-down goes on to
 * OnDropDownClosed. OnInit has to run first, because it fills the boxes and sets the slot state
 * that the later handlers compare against.
 */
#include "menus/SkirmishSetup.h"

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/TutorialSelect.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TextControl.h"

SkirmishSetup g_SkirmishSetup;

constexpr int32_t SkirmishSetup::COLOUR[SLOTS];

namespace {

constexpr int32_t  GAME_KIND_PLAIN = 2;
constexpr int32_t  TIME_LIMIT_ITEMS = 6;
constexpr int32_t  TIME_LIMIT_DEFAULT = 2;
constexpr uint32_t COLOUR_BARS = 30;
constexpr float	   BAR_WIDTH = 0.00519177f;
constexpr float	   BAR_LOW = 0.003f;
// Height of the two bars when every slot is in play; SetPlayerCount interpolates from BAR_LOW, so
// half the slots give about 0.1467.
constexpr float	   BAR_HIGH = 0.29031685f;

// The two labels of the map information, taken from the template once per run.
Q_String s_PlayersLabel, s_TypesLabel;
bool	 s_LabelsTaken = false;

// The type number is checked before the cast because static_cast checks nothing at run time. A
// missing control and one of another type both come back as null, so callers have one case to
// handle.
Q_TextControl *TextOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 2 ? static_cast<Q_TextControl *>( c ) : nullptr;
}

void SetDrawn( Q_Control *c, bool drawn ) {
	if ( c != nullptr ) {
		drawn ? c->Show() : c->Hide();
	}
}

// Leaves a box with no selection and no text in its head. Index then reports -1 for it, which the
// unforced row passes take as a row to skip.
void ClearBox( Q_ComboControl *c ) {
	if ( c != nullptr ) {
		c->SetSelection( -1 );
		c->SetHeadText( Q_String() );
	}
}

void Select( Q_ComboControl *c, int32_t index ) {
	if ( c != nullptr ) {
		c->SetSelection( index );
	}
}

void SetDropDown( Q_ComboControl *c, bool enabled ) {
	enabled ? MenuHelpers::SetDropDownEnabled( c ) : MenuHelpers::SetDropDownDisabled( c );
}

} // namespace

// Type 6 is the drop-down. Null covers both an absent id and a control of another type, and Index
// turns that null into -1, the same value as a box without a selection.
Q_ComboControl *SkirmishSetup::Combo( int32_t id ) const {
	Q_Control *c = FindControl( id );
	return c != nullptr && c->GetControlType() == 6 ? static_cast<Q_ComboControl *>( c ) : nullptr;
}

Q_CheckBoxControl *SkirmishSetup::Check( int32_t id ) const {
	Q_Control *c = FindControl( id );
	return c != nullptr && c->GetControlType() == 8 ? static_cast<Q_CheckBoxControl *>( c ) : nullptr;
}

Q_ListControl *SkirmishSetup::MapList() const {
	Q_Control *c = FindControl( MAP_LIST );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}

bool SkirmishSetup::Checked( int32_t id ) const {
	const Q_CheckBoxControl *c = Check( id );
	return c != nullptr && c->IsChecked();
}

int32_t SkirmishSetup::Index( int32_t id ) const {
	const Q_ComboControl *c = Combo( id );
	return c != nullptr ? c->GetSelection() : -1;
}

Q_ComboControl *SkirmishSetup::Row( int32_t first, int32_t slot ) const { return Combo( first + slot ); }

// The colour boxes are looked up through a table, where the other columns use a first id plus the
// slot. The slot is not range-checked and must lie within 0 to SLOTS - 1.
Q_ComboControl *SkirmishSetup::ColourRow( int32_t slot ) const { return Combo( COLOUR[slot] ); }

// Slot 0 is exempt from the type test because OnInit leaves its type box on TYPE_CLOSED beneath
// the player's name. For the other slots only TYPE_CLOSED counts as inactive, so a row that comes
// into play must be given a type first; SetPlayerCount does that.
bool SkirmishSetup::IsSlotActive( int32_t slot ) const {
	return slot >= 0 && slot < playerCount && ( slot == 0 || Index( SLOT_TYPE + slot ) != TYPE_CLOSED );
}

// Each list row carries a catalogue index as its data, not its own position. The list is filtered
// by game type, so row 2 may well stand for catalogue entry 7.
const MapEntry *SkirmishSetup::GetSelectedMap() const {
	Q_ListControl *list = MapList();
	uint32_t	   data = 0;
	if ( list == nullptr || !list->GetItemData( list->GetSelection(), data ) ) {
		return nullptr;
	}
	return MapCatalogue::EntryAt( static_cast<int32_t>( data ) );
}

// Sets the box and currentColour together. ColourTaken, OpenComputerSlot and StartGame read
// currentColour rather than the box, so a colour set on the box alone would not count as taken.
void SkirmishSetup::SetColour( int32_t slot, int32_t colour ) {
	Q_ComboControl *row = ColourRow( slot );
	Select( row, colour );
	if ( row != nullptr ) {
		row->SetHeadTextColor( MenuHelpers::GetPlayerColor( colour ) );
	}
	currentColour[slot] = colour;
}

// Closed slots are passed over, so their colours are free for others. The slot itself is left out
// too, which lets a player pick the colour already held.
bool SkirmishSetup::ColourTaken( int32_t slot, int32_t colour ) const {
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		if ( i != slot && IsSlotActive( i ) && currentColour[i] == colour ) {
			return true;
		}
	}
	return false;
}

/*
================
SkirmishSetup::LayerControls

The window draws larger tags first and tests the mouse on the smallest first, so every drop-down is given a tag
below those of the controls its opened list covers: an open list is seen whole and takes the clicks on its lines.
The game type's list falls over the time limit, the time limit's over the two options, theirs over the slider and
the check boxes; each slot row's lists fall over the rows below it. The row backgrounds, the separators and the
screen's background lie behind everything.
================
*/
void SkirmishSetup::LayerControls() {
	for ( UiChildNode *n = GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		Q_Control	 *c = n->data;
		const int32_t id = c->GetId();
		int32_t		  tag = TAG_OTHERS;
		if ( id == GAME_TYPE ) {
			tag = TAG_GAME_TYPE;
		} else if ( id == TIME_LIMIT ) {
			tag = TAG_TIME_LIMIT;
		} else if ( id == OPTION_1 || id == OPTION_2 ) {
			tag = TAG_OPTIONS;
		} else if ( ( id >= ROW_BACKGROUND && id < ROW_BACKGROUND + SLOTS ) || ( id >= SEPARATOR && id <= SEPARATOR + SLOTS ) ) {
			tag = TAG_ROW_BACKGROUNDS;
		} else if ( id == BACKGROUND ) {
			tag = TAG_BACKGROUND;
		}
		for ( int32_t i = 0; i < SLOTS; i++ ) {
			// Upper rows get smaller tags than lower ones, so the list of row 1 covers row 2 and
			// not the other way round.
			if ( id == SLOT_TYPE + i || id == SIDE + i || id == COLOUR[i] || id == TEAM + i || id == HANDICAP + i ) {
				tag = TAG_FIRST_ROW + i;
			}
		}
		c->SetTag( tag );
	}
	// The new tags take effect in the order of the controls only after this sort. It stays outside
	// the loop so that the child list is not rearranged while it is being walked.
	SortControls();
}

/*
================
SkirmishSetup::OnInit
================
*/
void SkirmishSetup::OnInit() {
	g_MenuManager.FadeInScreen();
	LayerControls();
	// A colour item is a run of bar characters drawn in the player colour, which makes the text
	// line look like a swatch.
	std::u16string bars( COLOUR_BARS, u'|' );
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		Q_ComboControl *colour = ColourRow( i ), *team = Row( TEAM, i );
		if ( colour != nullptr ) {
			colour->Clear();
			for ( int32_t k = 0; k < SLOTS; k++ ) {
				Q_String text;
				text.AssignWide( bars.c_str() );
				colour->AddItem( text, MenuHelpers::GetPlayerColor( k ), k );
			}
		}
		if ( team != nullptr ) {
			team->Clear();
			for ( int32_t k = 1; k <= SLOTS; k++ ) {
				team->AddItem( Q_String( "%d", k ), k - 1 );
			}
		}
		Select( Row( SLOT_TYPE, i ), TYPE_CLOSED );
		lastSlotType[i] = 0;
		currentColour[i] = -1;
	}
	// Only the first row is tinted here. UpdateRowBackgrounds starts at slot 1, so this colour
	// stays for as long as the screen is up.
	if ( Q_Control *background = FindControl( ROW_BACKGROUND ) ) {
		background->SetColor( Q_Color( 1.0f, 1.0f, 0.6f, 0.2f ) );
	}
	// Set before OpenComputerSlot( 1 ), which searches teams and colours below this count and asks
	// IsSlotActive about the other slots. SelectMap later replaces it with the limit of the map.
	playerCount = 2;

	// slot 0: the player
	const PlayerProfile &profile = ProfileManager::GetCurrentProfile();
	if ( Q_ComboControl *type = Row( SLOT_TYPE, 0 ) ) {
		type->SetSelection( TYPE_CLOSED );
		type->SetHeadText( ProfileManager::GetCurrentProfileName() );
		MenuHelpers::SetDropDownDisabled( type );
	}
	// A stored colour outside the slot range falls back to 0, since it becomes an index into the
	// colour items.
	const int32_t colour = profile.names.playerColour >= 0 && profile.names.playerColour < SLOTS ? profile.names.playerColour : 0;
	SetColour( 0, colour );
	Select( Row( TEAM, 0 ), 0 );
	Select( Row( HANDICAP, 0 ), profile.names.optionWord2 );
	// The profile counts sides from 1 and the box from 0, so a stored 1 selects item 0.
	Select( Row( SIDE, 0 ), profile.names.optionWord1 - 1 );

	// Comes after slot 0 has its team and colour, so that the computer avoids both. With profile
	// colour 3 the computer gets team index 1 and colour 0; with profile colour 0 it gets team
	// index 1 and colour 1.
	OpenComputerSlot( 1 );

	// the profile's default game settings
	Select( Combo( GAME_TYPE ), profile.options.optionWord4 );
	// The game type is selected first because the list is filled for that type.
	MenuLists::FillMultiplayerLevelList( MapList(), Index( GAME_TYPE ) );
	Q_String title;
	title.Assign( profile.options.multiplayerMap );
	int32_t			stored = MapCatalogue::IndexOfTitle( title );
	// A stored title that is not in the catalogue falls back to entry 0, and if there is no such
	// entry, to the first row of the list.
	const MapEntry *entry = MapCatalogue::EntryAt( stored >= 0 ? stored : 0 );
	if ( entry == nullptr ) {
		uint32_t data = 0;
		if ( MapList() != nullptr && MapList()->GetItemData( 0, data ) ) {
			entry = MapCatalogue::EntryAt( static_cast<int32_t>( data ) );
		}
	}
	// The entry may exist in the catalogue yet be absent from the list for this game type. A row
	// is then sought by the entry's player count, and failing that the largest one is taken.
	if ( entry != nullptr && MenuLists::FindListItemByData( MapList(), entry ) < 0 ) {
		const MapEntry *atLeast = MenuLists::FindLevelRowAtLeast( MapList(), entry->maxPlayers );
		entry = atLeast != nullptr ? atLeast : MenuLists::FindLargestLevelRow( MapList() );
	}
	SelectMap( entry );
	if ( Q_CheckBoxControl *c = Check( OPTION_CHECK ) ) {
		c->SetChecked( profile.options.optionBytes[0] != 0 );
	}
	if ( Q_CheckBoxControl *c = Check( HANDICAPS ) ) {
		c->SetChecked( profile.options.optionBytes[1] != 0 );
	}
	if ( Q_CheckBoxControl *c = Check( LOCK ) ) {
		c->SetChecked( profile.options.optionBytes[2] != 0 );
	}
	// Reads the check box set just above, so it must follow it. ApplyLockRule likewise comes after
	// both options and the slider, because a set lock overrides the profile's values.
	ApplyHandicapRule();
	if ( Q_Control *c = FindControl( SLIDER ); c != nullptr && c->GetControlType() == 9 ) {
		Q_SliderControl *slider = static_cast<Q_SliderControl *>( c );
		const float		 steps = static_cast<float>( slider->GetValueCount() > 0 ? slider->GetValueCount() - 1 : 0 );
		// Scales the stored value to the slider's steps and drops the fraction: with 5 values, 0.5
		// gives step 2; with 4 values, 1.5 becomes step 1. Negative results end at 0.
		const float		 at = profile.options.sliderValue * steps;
		slider->SetValue( at > 0.0f ? static_cast<uint32_t>( at ) : 0u );
	}
	Select( Combo( OPTION_2 ), profile.options.optionWord6 );
	Select( Combo( OPTION_1 ), profile.options.optionWord5 );
	ApplyLockRule();

	if ( Q_ComboControl *limit = Combo( TIME_LIMIT ) ) {
		limit->Clear();
		for ( int32_t k = 0; k < TIME_LIMIT_ITEMS; k++ ) {
			// The items read 5, 10 and so on up to 30 minutes, and the default index 2 is 15.
			// StartGame repeats this formula, so the two must change together.
			limit->AddItem( Q_String( "%d", 5 * ( k + 1 ) ), k );
		}
		limit->SetSelection( TIME_LIMIT_DEFAULT );
	}
	ShowTimeLimit();
}

void SkirmishSetup::ShowTimeLimit() {
	const bool timed = Index( GAME_TYPE ) == TIMED_GAME;
	SetDrawn( FindControl( TIME_CAPTION ), timed );
	SetDrawn( FindControl( TIME_LIMIT ), timed );
}

void SkirmishSetup::ShowMapInformation( const MapEntry *entry ) {
	Q_TextControl *players = TextOf( this, PLAYERS_TEXT ), *types = TextOf( this, TYPES_TEXT );
	// The labels are saved before the controls are first rewritten. Reading them again later could
	// pick up a text that already has a number or mode names appended.
	if ( !s_LabelsTaken ) {
		if ( players != nullptr ) {
			s_PlayersLabel.AssignWide( players->GetText().c_str() );
		}
		if ( types != nullptr ) {
			s_TypesLabel.AssignWide( types->GetText().c_str() );
		}
		s_LabelsTaken = true;
	}
	if ( entry == nullptr ) {
		return;
	}
	if ( players != nullptr ) {
		Q_String text( s_PlayersLabel );
		text.Append( Q_String( " %d", entry->maxPlayers ) );
		players->SetText( text );
	}
	if ( types != nullptr ) {
		Q_String names, text( s_TypesLabel );
		MenuLists::JoinGameModeNames( names, entry );
		text.AppendWide( u" " );
		text.Append( names );
		types->SetText( text );
	}
	Q_Control *preview = FindControl( PREVIEW );
	if ( preview != nullptr && preview->GetControlType() == 0 ) {
		MenuLists::SetLevelPreview( static_cast<Q_ImageControl *>( preview ), entry );
	}
}

// Shows a map and fits the slot rows to it. A null entry changes nothing, so the previous map
// information and player count stay. An entry that is not in the list still sets the texts and the
// count, but moves no selection.
void SkirmishSetup::SelectMap( const MapEntry *entry ) {
	if ( entry == nullptr ) {
		return;
	}
	ShowMapInformation( entry );
	SetPlayerCount( entry->maxPlayers );
	const int32_t row = MenuLists::FindListItemByData( MapList(), entry );
	if ( Q_ListControl *list = MapList(); list != nullptr && row >= 0 ) {
		list->SetSelection( row );
		MenuLists::ScrollListTo( list, row );
	}
}

/*
================
SkirmishSetup::SetPlayerCount
================
*/
void SkirmishSetup::SetPlayerCount( int32_t n ) {
	// At least one slot remains, which keeps the player's own row in play whatever the map says.
	n = n < 1 ? 1 : ( n > SLOTS ? SLOTS : n );
	const int32_t old = playerCount;
	playerCount = n;
	const float height = BAR_LOW + ( BAR_HIGH - BAR_LOW ) * static_cast<float>( n ) / static_cast<float>( SLOTS );
	for ( int32_t id : { BAR_1, BAR_2 } ) {
		if ( Q_Control *bar = FindControl( id ) ) {
			bar->SetSize( BAR_WIDTH, height );
		}
	}
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		SetDrawn( FindControl( ROW_BACKGROUND + i ), i < n );
	}
	// There is one separator more than there are rows, hence the inclusive bounds: 4 players show
	// separators 0 to 4.
	for ( int32_t k = 0; k <= SLOTS; k++ ) {
		SetDrawn( FindControl( SEPARATOR + k ), k <= n );
	}
	// Rows above the old count were blanked by ResetClosedSlots and report -1, which IsSlotActive
	// would take for an active slot. They are closed explicitly as they come into play. When the
	// count shrinks this loop does nothing.
	for ( int32_t i = old; i < n; i++ ) {
		lastSlotType[i] = Index( SLOT_TYPE + i );
		Select( Row( SLOT_TYPE, i ), TYPE_CLOSED );
	}
	for ( int32_t i = 0; i < n; i++ ) {
		Q_ComboControl *team = Row( TEAM, i );
		if ( team == nullptr ) {
			continue;
		}
		// The selection is read before Clear and put back only if that team still exists. Going
		// from 6 players to 4, index 3 (team 4) is kept and index 5 (team 6) is not.
		const int32_t kept = team->GetSelection();
		team->Clear();
		for ( int32_t k = 1; k <= n; k++ ) {
			team->AddItem( Q_String( "%d", k ), k - 1 );
		}
		if ( kept >= 0 && kept < n ) {
			team->SetSelection( kept );
		}
	}
	UpdateRowBackgrounds( true );
	UpdateRowEnabling( true );
	ResetClosedSlots( true );
}

// The forced flag has the same meaning in the three row passes: an unforced pass skips or spares
// rows whose type box has no selection, a forced one treats them all.
void SkirmishSetup::UpdateRowBackgrounds( bool forced ) {
	for ( int32_t i = 1; i < SLOTS; i++ ) {
		Q_Control *background = FindControl( ROW_BACKGROUND + i );
		if ( background == nullptr || ( !forced && Index( SLOT_TYPE + i ) < 0 ) ) {
			continue;
		}
		background->SetColor( IsSlotActive( i ) ? Q_Color( 1.0f, 1.0f, 1.0f, 0.31f ) : Q_Color( 0.0f, 0.0f, 0.0f, 0.57f ) );
	}
}

void SkirmishSetup::UpdateRowEnabling( bool forced ) {
	const bool allowed = Checked( HANDICAPS );
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		const int32_t	type = Index( SLOT_TYPE + i );
		Q_ComboControl *handicap = Row( HANDICAP, i );
		// Row 0, and rows without a type on an unforced pass, have only their handicap box
		// switched; their other boxes keep their state. That is how the player's type box stays
		// disabled after OnInit.
		if ( i == 0 || ( type < 0 && !forced ) ) {
			if ( !allowed ) {
				SetDropDown( handicap, false );
			} else if ( i == 0 || type != TYPE_CLOSED ) {
				SetDropDown( handicap, true );
			}
			continue;
		}
		if ( i < playerCount && type == TYPE_COMPUTER ) {
			for ( Q_ComboControl *c : { Row( SLOT_TYPE, i ), Row( SIDE, i ), ColourRow( i ), Row( TEAM, i ) } ) {
				SetDropDown( c, true );
			}
			SetDropDown( handicap, allowed );
			continue;
		}
		// A closed row within the player count keeps its type box enabled, as this is the only way
		// to open it again. Beyond the count the whole row is disabled.
		SetDropDown( Row( SLOT_TYPE, i ), i < playerCount );
		for ( Q_ComboControl *c : { Row( SIDE, i ), ColourRow( i ), Row( TEAM, i ), handicap } ) {
			SetDropDown( c, false );
		}
		// Overrides the disabling in the loop above for a row that is in play and not closed,
		// provided handicaps are allowed.
		SetDropDown( handicap, allowed && type != TYPE_CLOSED && i < playerCount );
	}
}

// Blanks the rows that take no part. A closed row keeps its type box so that it still reads as
// closed; a row beyond the player count loses that too. Setting currentColour to -1 drops the
// colour the row held.
void SkirmishSetup::ResetClosedSlots( bool forced ) {
	for ( int32_t i = 1; i < SLOTS; i++ ) {
		const int32_t type = Index( SLOT_TYPE + i );
		if ( !forced && type < 0 ) {
			continue;
		}
		if ( type == TYPE_CLOSED || i >= playerCount ) {
			for ( Q_ComboControl *c : { Row( SIDE, i ), ColourRow( i ), Row( TEAM, i ), Row( HANDICAP, i ) } ) {
				ClearBox( c );
			}
			currentColour[i] = -1;
			lastSlotType[i] = 0;
		}
		if ( i >= playerCount ) {
			ClearBox( Row( SLOT_TYPE, i ) );
			lastSlotType[i] = 0;
		}
	}
}

/*
================
SkirmishSetup::OpenComputerSlot

The lowest team and colour below the player count that no other active slot has; without a free colour the
colour takes the team's value.
================
*/
void SkirmishSetup::OpenComputerSlot( int32_t slot ) {
	if ( slot <= 0 || slot >= SLOTS ) {
		return;
	}
	Select( Row( SLOT_TYPE, slot ), TYPE_COMPUTER );
	Select( Row( SIDE, slot ), 0 );
	Select( Row( HANDICAP, slot ), 0 );
	int32_t team = -1, colour = -1;
	// Team and colour are searched in one pass but settle separately. If slot 0 has team index 0
	// and colour 2, slot 1 takes colour 0 at k = 0 and team index 1 at k = 1, and the loop ends
	// there.
	for ( int32_t k = 0; k < playerCount && ( team < 0 || colour < 0 ); k++ ) {
		bool teamUsed = false, colourUsed = false;
		for ( int32_t i = 0; i < SLOTS; i++ ) {
			if ( i == slot || !IsSlotActive( i ) ) {
				continue;
			}
			teamUsed = teamUsed || Index( TEAM + i ) == k;
			colourUsed = colourUsed || currentColour[i] == k;
		}
		team = team < 0 && !teamUsed ? k : team;
		colour = colour < 0 && !colourUsed ? k : colour;
	}
	team = team < 0 ? 0 : team;
	Select( Row( TEAM, slot ), team );
	SetColour( slot, colour >= 0 ? colour : team );
}

void SkirmishSetup::ApplyHandicapRule() {
	if ( !Checked( HANDICAPS ) ) {
		for ( int32_t i = 0; i < SLOTS; i++ ) {
			Select( Row( HANDICAP, i ), 0 );
		}
	}
	// Must follow the loop above, which writes 0 into the handicap boxes of closed rows as well;
	// this blanks them again.
	ResetClosedSlots( true );
	UpdateRowEnabling( true );
}

// While the lock is checked both options are held at item 1 and the slider at its middle, for
// example step 2 of 5 values. Unchecking only enables the controls again; the values from before
// the lock are not brought back.
void SkirmishSetup::ApplyLockRule() {
	const bool		 locked = Checked( LOCK );
	Q_Control		*c = FindControl( SLIDER );
	Q_SliderControl *slider = c != nullptr && c->GetControlType() == 9 ? static_cast<Q_SliderControl *>( c ) : nullptr;
	if ( locked ) {
		Select( Combo( OPTION_1 ), 1 );
		Select( Combo( OPTION_2 ), 1 );
		if ( slider != nullptr ) {
			slider->SetValue( slider->GetValueCount() / 2 );
		}
	}
	SetDropDown( Combo( OPTION_1 ), !locked );
	SetDropDown( Combo( OPTION_2 ), !locked );
	if ( slider != nullptr ) {
		locked ? slider->Disable() : slider->Enable();
	}
}

// Refills the list for the current game type and picks a map: the one to keep if it is still
// listed, otherwise one chosen by its player count, otherwise the largest. With nothing to keep,
// the first row is used. The choice goes through SelectMap, so the slot rows follow the new map.
void SkirmishSetup::RefillMaps( const MapEntry *keep, bool hadSelection ) {
	Q_ListControl *list = MapList();
	MenuLists::FillMultiplayerLevelList( list, Index( GAME_TYPE ) );
	const MapEntry *entry = nullptr;
	if ( !hadSelection || keep == nullptr ) {
		uint32_t data = 0;
		if ( list != nullptr && list->GetItemData( 0, data ) ) {
			entry = MapCatalogue::EntryAt( static_cast<int32_t>( data ) );
		}
	} else if ( MenuLists::FindListItemByData( list, keep ) >= 0 ) {
		entry = keep;
	} else {
		entry = MenuLists::FindLevelRowAtLeast( list, keep->maxPlayers );
		entry = entry != nullptr ? entry : MenuLists::FindLargestLevelRow( list );
	}
	SelectMap( entry );
}

/*
================
SkirmishSetup::OnDropDownClosed
================
*/
void SkirmishSetup::OnDropDownClosed( Q_ComboControl *dropDown ) {
	// The passes run before the box is examined, so a row just switched to closed is cleared and
	// its colour released whatever branch follows.
	UpdateRowBackgrounds( false );
	ResetClosedSlots( false );
	UpdateRowEnabling( false );
	if ( dropDown == nullptr ) {
		return;
	}
	const int32_t id = dropDown->GetId();
	const bool	  timed = Index( GAME_TYPE ) == TIMED_GAME;
	if ( id == GAME_TYPE ) {
		ShowTimeLimit();
		// In a timed game each slot plays for its own team, so slot 2 gets index 2, shown as team
		// 3. Hidden and disabled boxes are left as they are.
		if ( timed ) {
			for ( int32_t i = 0; i < SLOTS; i++ ) {
				Q_ComboControl *team = Row( TEAM, i );
				if ( team != nullptr && !team->IsHidden() && !team->IsDisabled() ) {
					team->SetSelection( i );
				}
			}
		}
		// The selected map has to be read before RefillMaps, which rebuilds the list it is read
		// from.
		const MapEntry *previous = GetSelectedMap();
		RefillMaps( previous, previous != nullptr );
		return;
	}
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		if ( id == COLOUR[i] ) {
			const int32_t chosen = dropDown->GetSelection();
			// The box already shows the new choice here, while currentColour still has the last
			// accepted one. If slot 0 holds colour 2 and slot 1, on colour 0, picks 2, slot 1 is
			// set back to 0.
			if ( chosen < 0 || ColourTaken( i, chosen ) ) {
				SetColour( i, currentColour[i] ); // back to its own colour
			} else {
				SetColour( i, chosen );
			}
			return;
		}
		if ( id == SLOT_TYPE + i ) {
			const int32_t type = dropDown->GetSelection();
			// Defaults are handed out only on the change from closed to computer. Without the
			// check on lastSlotType, picking the computer again in an open row would reset its
			// side, team, colour and handicap.
			if ( type == TYPE_COMPUTER && lastSlotType[i] == TYPE_CLOSED ) {
				OpenComputerSlot( i );
				UpdateRowBackgrounds( true );
				UpdateRowEnabling( true );
			}
			if ( type >= 0 ) {
				lastSlotType[i] = type;
			}
			return;
		}
		// Undoes a team change by hand in a timed game, where the team has to match the slot.
		if ( id == TEAM + i && timed ) {
			dropDown->SetSelection( i );
			return;
		}
	}
}

void SkirmishSetup::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	switch ( code ) {
		case NOTIFY_BUTTON_CLICKED:
			if ( id == START ) {
				StartGame();
			} else if ( id == BACK ) {
				g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
			}
			break;
		case NOTIFY_CHECK_BOX_CHECKED:
		case NOTIFY_CHECK_BOX_UNCHECKED:
			if ( id == HANDICAPS ) {
				ApplyHandicapRule();
			} else if ( id == LOCK ) {
				ApplyLockRule();
			}
			break;
		case NOTIFY_LIST_SELECTION_CHANGED:
			if ( id == MAP_LIST ) {
				SelectMap( GetSelectedMap() );
				break;
			}
			for ( int32_t i = 0; i < SLOTS; i++ ) {
				if ( id == COLOUR[i] && control->GetControlType() == 6 ) {
					Q_ComboControl *row = static_cast<Q_ComboControl *>( control );
					// Only the text colour follows the line selected in the list. The colour is
					// accepted or refused in OnDropDownClosed, once the list closes.
					row->SetTextColor( MenuHelpers::GetPlayerColor( row->GetSelection() ) );
				}
			}
			break;
		case NOTIFY_COMBO_CLOSED:
			if ( control->GetControlType() == 6 ) {
				OnDropDownClosed( static_cast<Q_ComboControl *>( control ) );
			}
			break;
		default: break;
	}
}

void SkirmishSetup::UpdateLayout() {
	UiWindow::UpdateLayout();
	Q_ListControl *list = MapList();
	if ( list == nullptr || Combo( GAME_TYPE ) == nullptr ) {
		return;
	}
	// The refill rebuilds the rows, so the selected map is noted first and looked up again
	// afterwards. ShowMapInformation is used rather than SelectMap, so the player count and the
	// slot rows stay untouched.
	const MapEntry *previous = GetSelectedMap();
	MenuLists::FillMultiplayerLevelList( list, Index( GAME_TYPE ) );
	const int32_t row = MenuLists::FindListItemByData( list, previous );
	if ( row >= 0 ) {
		list->SetSelection( row );
		ShowMapInformation( previous );
	}
}

bool SkirmishSetup::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( MenuManager::STATE_SINGLE_PLAYER );
	return true;
}

/*
================
SkirmishSetup::StartGame

The map is looked for before the screen goes: without one the screen stays and nothing starts.
================
*/
bool SkirmishSetup::StartGame() {
	const MapEntry *map = GetSelectedMap();
	if ( map == nullptr ) {
		return false;
	}
	Q_String file;
	MapCatalogue::FileAt( MapCatalogue::IndexOfEntry( map ), file );
	if ( file.IsEmpty() ) {
		return false;
	}
	g_GameInterface.PopScreen();
	GameSetup &s = g_GameSetup;
	s.levelName.Assign( file );
	s.scriptName.Clear();
	s.matchType = Index( GAME_TYPE );
	s.sessionMode = 0;
	s.useLevelUnits = 0;
	if ( s.matchType == TIMED_GAME ) {
		const int32_t limit = Index( TIME_LIMIT );
		// A missing selection counts as the first item: -1 gives 5 minutes and index 2 gives 15.
		s.timeLimit = static_cast<uint16_t>( ( limit < 0 ? 0 : limit ) * 5 + 5 );
		s.timeLimitOn = 1;
	} else {
		s.timeLimit = 0xFFFF;
		s.timeLimitOn = 0;
	}
	// g_GameSetup is shared and may still hold an earlier game. Closing all slots first means
	// those skipped below do not take part with old values.
	for ( int32_t i = 0; i < SLOTS; i++ ) {
		GameSetupSlot &slot = s.slots[i];
		slot.takingPart = 0;
		slot.playerType = GameSetup::PLAYER_TYPE_CLOSED;
		slot.computerProfile = 0;
		slot.slotByte = 0;
	}
	const bool handicaps = Checked( HANDICAPS );
	for ( int32_t i = 0; i < playerCount; i++ ) {
		if ( !IsSlotActive( i ) ) {
			continue;
		}
		GameSetupSlot &slot = s.slots[i];
		slot.takingPart = 1;
		if ( i == 0 ) {
			slot.playerType = GameSetup::PLAYER_TYPE_HUMAN;
			Q_String name( ProfileManager::GetCurrentProfileName() );
			// Names longer than 31 characters are cut to their first 31.
			if ( name.GetLength() > 31 ) {
				name.Mid( 0, 31 );
			}
			slot.playerName = name;
		} else {
			slot.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			slot.playerName = Q_String( "AI Player" );
		}
		slot.computerProfile = 0;
		const int32_t handicap = handicaps ? Index( HANDICAP + i ) : 0;
		slot.handicap = handicap < 0 ? 0 : handicap;
		slot.slotOption = slot.handicap;
		const int32_t team = Index( TEAM + i );
		// Teams count from 1 in the set-up and from 0 in the box, so index 2 becomes team 3; 0
		// stands for no valid selection.
		slot.team = team >= 0 && team < SLOTS ? team + 1 : 0;
		slot.ready = 1;
		const int32_t side = Index( SIDE + i );
		// Item 1 gives side 2; anything else, an empty box included, gives side 1.
		slot.side = side == 1 ? 2 : 1;
		slot.colour = currentColour[i] < 0 ? 0 : currentColour[i];
	}
	s.difficultyLevel = 1;
	s.optionByte3 = Checked( OPTION_CHECK ) ? 1 : 0;
	s.optionByte4 = handicaps ? 1 : 0;
	s.optionByte1 = Checked( LOCK ) ? 1 : 0;
	const int32_t option1 = Index( OPTION_1 ), option2 = Index( OPTION_2 );
	s.experienceAllowed = static_cast<uint8_t>( option1 < 0 ? 0 : option1 );
	s.teamsStartTogether = static_cast<uint8_t>( option2 < 0 ? 0 : option2 );
	s.useLevelUnits = 0;
	g_GameOptions.gameType = GAME_KIND_PLAIN;
	// The start function takes no arguments, so the set-up and the game type are written before
	// the call.
	if ( g_TutorialServices.startGame != nullptr ) {
		g_TutorialServices.startGame();
	}
	return true;
}
