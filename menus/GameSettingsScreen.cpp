/*
 * Lets the host edit the game's rules and turns the edits into session messages. OnInit copies the
 * set-up record into the controls by way of a GameSettingsChoice, and ReadChoice makes the same
 * structure from the controls again. Apply compares that choice with the record as it stands at
 * that moment, so only real differences are sent, and then closes the screen. Between the two,
 * picking a game type rebuilds the time limits and the map list, and the default rules box fixes
 * three other controls. Cancel and Escape close without sending.
 */
#include "menus/GameSettingsScreen.h"

#include "app/GameSetup.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerText.h"
#include "net/GameCommandQueue.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TextControl.h"

GameSettingsScreen g_GameSettingsScreen;

namespace {

constexpr uint16_t NO_TIME_LIMIT = 0xFFFF;
constexpr int32_t  LIMIT_ITEMS = 6;

// The captions as the layout gives them, kept for the life of the program because DescribeMap
// overwrites the controls' text.
Q_String s_PlayersLabel, s_TypesLabel;
bool	 s_LabelsKept = false;

// The control type is compared before each static_cast in these helpers, so a missing control or
// one of another type gives null.
Q_ComboControl *ComboOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 6 ? static_cast<Q_ComboControl *>( c ) : nullptr;
}
Q_CheckBoxControl *BoxOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 8 ? static_cast<Q_CheckBoxControl *>( c ) : nullptr;
}
Q_SliderControl *SliderOf( const UiWindow *w ) {
	Q_Control *c = w->FindControl( GameSettingsScreen::SPEED );
	return c != nullptr && c->GetControlType() == 9 ? static_cast<Q_SliderControl *>( c ) : nullptr;
}
Q_ListControl *ListOf( const UiWindow *w ) {
	Q_Control *c = w->FindControl( GameSettingsScreen::MAP_LIST );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}
// Gives -1 both for a missing combo and for one without a selection; ReadChoice treats the two
// alike and keeps the record's value.
int32_t Selection( const UiWindow *w, int32_t id ) {
	const Q_ComboControl *c = ComboOf( w, id );
	return c != nullptr ? c->GetSelection() : -1;
}
void Select( const UiWindow *w, int32_t id, int32_t index ) {
	if ( Q_ComboControl *c = ComboOf( w, id ) ) {
		c->SetSelection( index );
	}
}
void SetInput( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Enable() : c->Disable();
	}
}
// A line's item data is an index into the map catalogue, not a line number, so the entry found
// stays usable after the list is filled again.
const MapEntry *EntryOfLine( Q_ListControl *list ) {
	if ( list == nullptr || list->GetSelection() < 0 ) {
		return nullptr;
	}
	uint32_t index = 0;
	return list->GetItemData( list->GetSelection(), index ) ? MapCatalogue::EntryAt( static_cast<int32_t>( index ) ) : nullptr;
}

} // namespace

namespace GameSettings {

int32_t SpeedToPosition( int32_t speed, int32_t positions ) {
	if ( positions < 2 ) {
		return 0;
	}
	// Speed runs against position: with 5 positions, speed 10 gives 0, speed 0 gives 4, and speed
	// 7 gives 0.3 * 4 = 1.2, cut to 1. Speeds outside 0 to 10 end at the nearest end of the
	// slider.
	const float	  p = static_cast<float>( MAX_SPEED - speed ) / 10.0f * static_cast<float>( positions - 1 );
	const int32_t position = static_cast<int32_t>( p );
	return position < 0 ? 0 : ( position > positions - 1 ? positions - 1 : position );
}

// A slider of fewer than two positions has no step to divide by: speed 10, as its leftmost position.
int32_t PositionToSpeed( int32_t position, int32_t positions ) {
	if ( positions < 2 ) {
		return MAX_SPEED;
	}
	// The inverse, also cut towards zero: position 1 of 5 gives (1 - 0.25) * 10 = 7.5, so speed 7.
	const float	  s = ( 1.0f - static_cast<float>( position ) / static_cast<float>( positions - 1 ) ) * 10.0f;
	const int32_t speed = static_cast<int32_t>( s );
	return speed < 0 ? 0 : ( speed > MAX_SPEED ? MAX_SPEED : speed );
}

void ChoiceOfRecord( GameSettingsChoice &out ) {
	const GameSetup &g = g_GameSetup;
	// No limit can stand in the record as a cleared flag or as 0xFFFF; both become -1, so that
	// Differences can compare plain numbers.
	out.timeLimit = g.timeLimitOn && g.timeLimit != NO_TIME_LIMIT ? g.timeLimit : -1;
	out.powerRate = g.powerRate;
	// Option bytes are reduced to 0 or 1, the values ReadChoice takes from a check box. Otherwise
	// a stored 2 would differ from a checked box.
	out.defaultRules = g.optionByte5 != 0 ? 1 : 0;
	out.gameType = g.matchType;
	out.startingResources = g.startingResources;
	out.teamsTogether = g.teamsStartTogether != 0 ? 1 : 0;
	out.handicaps = g.optionByte4 != 0 ? 1 : 0;
	out.gameSpeed = g.gameSpeed;
	out.mapFile = g.levelName;
}

// Compares with the record read afresh, not with what OnInit showed. The order of the calls below
// is the order in which Send hands the messages on.
void Differences( const GameSettingsChoice &c, std::vector<GameSettingMessage> &out ) {
	GameSettingsChoice r;
	ChoiceOfRecord( r );
	out.clear();
	const auto add = [&]( gameSettingMessage_t kind, int32_t mine, int32_t theirs ) {
		if ( mine != theirs ) {
			out.push_back( { kind, mine, Q_String() } );
		}
	};
	// A limit counts only in a timed game. If the record holds 15 minutes and the choice is
	// another game type, -1 against 15 yields a message that removes the limit.
	add( SETTING_TIME_LIMIT, c.gameType == TIMED_GAME ? c.timeLimit : -1, r.timeLimit );
	add( SETTING_POWER_RATE, c.powerRate, r.powerRate );
	add( SETTING_DEFAULT_RULES, c.defaultRules, r.defaultRules );
	add( SETTING_GAME_TYPE, c.gameType, r.gameType );
	add( SETTING_STARTING_RESOURCES, c.startingResources, r.startingResources );
	add( SETTING_TEAMS_TOGETHER, c.teamsTogether, r.teamsTogether );
	add( SETTING_HANDICAPS, c.handicaps, r.handicaps );
	add( SETTING_GAME_SPEED, c.gameSpeed, r.gameSpeed );
	// An empty name means that no map line is selected and must not replace the record's map. The
	// name travels in the text member, with value 0.
	if ( !c.mapFile.IsEmpty() && !c.mapFile.Equals( r.mapFile ) ) {
		out.push_back( { SETTING_MAP, 0, c.mapFile } );
	}
}

void Send( const std::vector<GameSettingMessage> &messages ) {
	GameCommandQueue &q = g_GameCommandQueue;
	for ( const GameSettingMessage &m : messages ) {
		// The session takes unsigned values, so -1 goes out as 0xFFFF, the record's own mark for
		// no time limit.
		const uint16_t v = static_cast<uint16_t>( m.value < 0 ? NO_TIME_LIMIT : m.value );
		switch ( m.kind ) {
			case SETTING_TIME_LIMIT: q.SendTimeLimit( v ); break;
			case SETTING_POWER_RATE: q.SendResourceRate( v ); break;
			case SETTING_DEFAULT_RULES: q.SendSettingFlag( v ); break;
			case SETTING_GAME_TYPE: q.SendGameMode( v ); break;
			case SETTING_STARTING_RESOURCES: q.SendStartingResources( v ); break;
			case SETTING_TEAMS_TOGETHER: q.SendRandomStarts( m.value != 0 ); break;
			case SETTING_HANDICAPS: q.SendHandicapsEnabled( m.value != 0 ); break;
			case SETTING_GAME_SPEED: q.SendGameSpeed( v ); break;
			case SETTING_MAP: q.SendLevel( m.text ); break;
		}
	}
}

} // namespace GameSettings

// Rebuilds the whole combo, because its first item depends on the game type. Item is an index, not
// minutes; one outside 0 to 5 leaves a timed game without a selection.
void GameSettingsScreen::SetTimeLimitFor( int32_t gameType, int32_t item ) {
	Q_ComboControl *limit = ComboOf( this, TIME_LIMIT );
	if ( limit == nullptr ) {
		return;
	}
	limit->Clear();
	for ( int32_t i = 0; i < LIMIT_ITEMS; i++ ) {
		// The items stand for 5, 10, 15, 20, 25 and 30 minutes. In a game without a time limit the
		// first is blank, and it is the one selected below while the combo is disabled.
		limit->AddItem( i == 0 && gameType != GameSettings::TIMED_GAME ? Q_String() : Q_String( 5 + i * 5 ), i );
	}
	limit->Show();
	if ( gameType == GameSettings::TIMED_GAME ) {
		limit->SetSelection( item >= 0 && item < LIMIT_ITEMS ? item : -1 );
		limit->Enable();
	} else {
		limit->SetSelection( 0 );
		limit->Disable();
	}
}

void GameSettingsScreen::DescribeMap( const MapEntry *entry ) {
	Q_TextControl *players = dynamic_cast<Q_TextControl *>( FindControl( PLAYERS ) );
	Q_TextControl *types = dynamic_cast<Q_TextControl *>( FindControl( TYPES ) );
	// The captions must be taken before the first SetText below. Read later, they would already
	// contain a count, and each call would make the text longer.
	if ( !s_LabelsKept ) {
		s_LabelsKept = true;
		if ( players != nullptr ) {
			s_PlayersLabel.AssignWide( players->GetText().c_str() );
		}
		if ( types != nullptr ) {
			s_TypesLabel.AssignWide( types->GetText().c_str() );
		}
	}
	// Without a map both texts show 0 after their caption.
	Q_String count( "0" ), names( "0" );
	if ( entry != nullptr ) {
		MultiplayerText::GetPlayerCountText( count, entry->maxPlayers );
		MenuLists::JoinGameModeNames( names, entry );
	}
	if ( players != nullptr ) {
		Q_String line = s_PlayersLabel;
		line.Append( Q_String( u' ' ) );
		line.Append( count );
		players->SetText( line );
	}
	if ( types != nullptr ) {
		Q_String line = s_TypesLabel;
		line.Append( Q_String( u' ' ) );
		line.Append( names );
		types->SetText( line );
	}
	if ( Q_ImageControl *preview = dynamic_cast<Q_ImageControl *>( FindControl( PREVIEW ) ) ) {
		MenuLists::SetLevelPreview( preview, entry );
	}
}

// Fills the controls from the record alone. The map list is filled for the record's game type
// before its map is looked up, since the line number depends on what is listed.
void GameSettingsScreen::OnInit() {
	UiWindow::OnInit();
	GameSettingsChoice r;
	GameSettings::ChoiceOfRecord( r );
	Select( this, GAME_TYPE, r.gameType );
	Select( this, RESOURCES, r.startingResources );
	Select( this, POWER_RATE, r.powerRate );
	if ( Q_CheckBoxControl *b = BoxOf( this, DEFAULT_RULES ) ) {
		b->SetChecked( r.defaultRules != 0 );
	}
	if ( Q_CheckBoxControl *b = BoxOf( this, TEAMS_TOGETHER ) ) {
		b->SetChecked( r.teamsTogether != 0 );
	}
	if ( Q_CheckBoxControl *b = BoxOf( this, HANDICAPS ) ) {
		b->SetChecked( r.handicaps != 0 );
	}
	if ( Q_SliderControl *s = SliderOf( this ) ) {
		s->SetValue( static_cast<uint32_t>( GameSettings::SpeedToPosition( r.gameSpeed, static_cast<int32_t>( s->GetValueCount() ) ) ) );
	}
	Q_ListControl *list = ListOf( this );
	if ( list != nullptr ) {
		MenuLists::FillMultiplayerLevelList( list, r.gameType );
		const int32_t	index = MapCatalogue::IndexOfFile( r.mapFile );
		const MapEntry *entry = index >= 0 ? MapCatalogue::EntryAt( index ) : nullptr;
		DescribeMap( entry );
		const int32_t line = MenuLists::FindListItemByData( list, entry );
		list->SetSelection( line );
		MenuLists::ScrollListTo( list, line );
	}
	// Turns minutes into the item index: 15 gives (15 - 5) / 5 = 2. A record without a limit gives
	// item 0.
	SetTimeLimitFor( r.gameType, r.timeLimit > 0 ? ( r.timeLimit - 5 ) / 5 : 0 );
}

void GameSettingsScreen::ReadChoice( GameSettingsChoice &out ) const {
	// Starting from the record means that a control that is missing or has no selection counts as
	// unchanged, and so causes no message.
	GameSettings::ChoiceOfRecord( out );
	out.gameType = Selection( this, GAME_TYPE ) >= 0 ? Selection( this, GAME_TYPE ) : out.gameType;
	out.startingResources = Selection( this, RESOURCES ) >= 0 ? Selection( this, RESOURCES ) : out.startingResources;
	out.powerRate = Selection( this, POWER_RATE ) >= 0 ? Selection( this, POWER_RATE ) : out.powerRate;
	const int32_t limit = Selection( this, TIME_LIMIT );
	// Needs the game type settled above. Item 2 reads back as 2 * 5 + 5 = 15 minutes, the reverse
	// of the step in OnInit.
	out.timeLimit = out.gameType == GameSettings::TIMED_GAME && limit >= 0 ? limit * 5 + 5 : -1;
	if ( const Q_CheckBoxControl *b = BoxOf( this, DEFAULT_RULES ) ) {
		out.defaultRules = b->IsChecked() ? 1 : 0;
	}
	if ( const Q_CheckBoxControl *b = BoxOf( this, TEAMS_TOGETHER ) ) {
		out.teamsTogether = b->IsChecked() ? 1 : 0;
	}
	if ( const Q_CheckBoxControl *b = BoxOf( this, HANDICAPS ) ) {
		out.handicaps = b->IsChecked() ? 1 : 0;
	}
	if ( const Q_SliderControl *s = SliderOf( this ) ) {
		out.gameSpeed = GameSettings::PositionToSpeed( static_cast<int32_t>( s->GetValue() ), static_cast<int32_t>( s->GetValueCount() ) );
	}
	// The record's map is dropped first, so that without a selected line the name stays empty and
	// Differences sends no map.
	out.mapFile.Clear();
	if ( const MapEntry *entry = EntryOfLine( ListOf( this ) ) ) {
		MapCatalogue::FileAt( MapCatalogue::IndexOfEntry( entry ), out.mapFile );
	}
}

void GameSettingsScreen::Apply() {
	GameSettingsChoice choice;
	ReadChoice( choice );
	std::vector<GameSettingMessage> messages;
	GameSettings::Differences( choice, messages );
	GameSettings::Send( messages );
	// The screen closes even when nothing differed and no message was sent.
	g_MenuManager.CloseCurrentScreen();
}

// Switching the rules on sets the three controls and then locks them. Switching them off only
// unlocks them; the earlier values do not come back.
void GameSettingsScreen::ApplyDefaultRules( bool on ) {
	if ( on ) {
		Select( this, RESOURCES, 1 );
		Select( this, POWER_RATE, 1 );
		if ( Q_SliderControl *s = SliderOf( this ) ) {
			// The middle of the slider: with 11 positions this is 5, which PositionToSpeed reads
			// as speed 5.
			s->SetValue( s->GetValueCount() / 2 );
		}
	}
	for ( Q_Control *c : { FindControl( RESOURCES ), FindControl( POWER_RATE ), FindControl( SPEED ) } ) {
		SetInput( c, !on );
	}
}

void GameSettingsScreen::OnGameTypePicked() {
	const int32_t type = Selection( this, GAME_TYPE );
	// Picking a timed game proposes item 2, 15 minutes; other types ignore the index.
	SetTimeLimitFor( type, 2 );
	Q_ListControl *list = ListOf( this );
	if ( list == nullptr ) {
		return;
	}
	// Must be read before the list is filled for the new type, as the selection belongs to the old
	// lines.
	const MapEntry *kept = EntryOfLine( list );
	MenuLists::FillMultiplayerLevelList( list, type );
	const MapEntry *chosen = nullptr;
	if ( kept != nullptr ) {
		// The old map stays if the new type still lists it. Otherwise its player count guides the
		// search for a substitute, and the largest map listed is the last resort.
		chosen = MenuLists::FindListItemByData( list, kept ) >= 0 ? kept : MenuLists::FindLevelRowAtLeast( list, kept->maxPlayers );
		if ( chosen == nullptr ) {
			chosen = MenuLists::FindLargestLevelRow( list );
		}
	} else {
		// With no earlier selection the first line is taken; this value stands only if the list
		// has no line to read.
		chosen = MenuLists::GetMultiplayerLevel( 0 );
		uint32_t data = 0;
		if ( list->GetItemCount() > 0 && list->GetItemData( 0, data ) ) {
			chosen = MapCatalogue::EntryAt( static_cast<int32_t>( data ) );
		}
	}
	DescribeMap( chosen );
	if ( chosen != nullptr ) {
		const int32_t line = MenuLists::FindListItemByData( list, chosen );
		list->SetSelection( line );
		MenuLists::ScrollListTo( list, line );
	}
}

void GameSettingsScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED && id == OK ) {
		Apply();
	} else if ( code == NOTIFY_BUTTON_CLICKED && id == CANCEL ) {
		g_MenuManager.CloseCurrentScreen();
	} else if ( ( code == NOTIFY_CHECK_BOX_CHECKED || code == NOTIFY_CHECK_BOX_UNCHECKED ) && id == DEFAULT_RULES ) {
		ApplyDefaultRules( code == NOTIFY_CHECK_BOX_CHECKED );
	} else if ( code == NOTIFY_LIST_SELECTION_CHANGED && id == MAP_LIST ) {
		DescribeMap( EntryOfLine( ListOf( this ) ) );
	} else if ( code == NOTIFY_COMBO_CLOSED && id == GAME_TYPE ) {
		// Reacts to the closing of the combo, so the list is refilled once per pick and not for
		// each item passed. The boxes and combos without a branch here are read on OK.
		OnGameTypePicked();
	}
}

bool GameSettingsScreen::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.CloseCurrentScreen();
	return true;
}
