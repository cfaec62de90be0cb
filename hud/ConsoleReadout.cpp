/*
 * Redraws the selection part of the console from the current selection, one frame at a time.
 * UpdateReadout first starts every read-out control fading out, then calls the one Show method
 * that fits the selection kind, and that method writes images, texts and bars and fades its
 * controls back in through ShowIn. That order matters: a control which a Show method skips simply
 * goes on fading, so no code has to hide it. Game data comes through the function pointers in
 * g_GameConsoleServices, which are tested for null before a call. The current portrait page is
 * shared by drawing and clicking, so a click finds the unit that was drawn in that cell.
 */
#include "hud/GameConsole.h"
#include "hud/ConsoleLayout.h"

#include <cstdio>

#include "units/BuildButtonSlots.h"
#include "ui/Q_ProgressBarControl.h"
#include "ui/Q_TextControl.h"

/*
===============================================================================

	The selection read-out: the left part of the console, rebuilt every
	frame from the selection. Every control starts fading out; what the
	read-out shows again fades back in.

===============================================================================
*/

namespace {


constexpr int32_t ID_PORTRAIT = 47, ID_NAME = 48, ID_DESCRIPTION = 1690, ID_HEALTH_BAR = 49, ID_HEALTH_FRAME = 197,
				  ID_HEALTH_TEXT = 1936;
constexpr int32_t  ID_QUESTION = 222;
constexpr int32_t  ID_QUEUE_BAR = 51, ID_QUEUE_FRAME = 196;
constexpr int32_t  ID_RESOURCE_ICON = 62, ID_RESOURCE_TEXT = 63;
constexpr int32_t  ID_UNIT_BAR = 192, ID_UNIT_HEALTH_LABEL = 1700, ID_UNIT_HEALTH = 1701, ID_UNIT_FRAME = 217;
constexpr int32_t  ID_UNIT_NAME = 71, ID_UNIT_TITLE = 72;
constexpr int32_t  ID_LEVEL = 73, ID_EXPERIENCE_BAR = 74, ID_EXPERIENCE = 1702, ID_EXPERIENCE_FRAME = 218;
constexpr int32_t  ID_ARMOUR_LABEL = 91, ID_ARMOUR = 92, ID_ARMOUR_CHANGE = 1649;
constexpr int32_t  ID_DAMAGE_LABEL = 89, ID_DAMAGE = 90, ID_DAMAGE_CHANGE = 1650;
constexpr int32_t  ID_SECOND_LABEL = 1927, ID_SECOND = 1926;
constexpr int32_t  ID_KILLS = 1703, ID_KILLS_LABEL = 1704;
constexpr int32_t  ID_PREVIOUS_PAGE = 93, ID_NEXT_PAGE = 94;
// First ids of runs indexed by grid cell: cell 3 has frame 336, bar 138 and bar frame 201, beside
// its portrait at FIRST_CELL + 3.
constexpr int32_t  FIRST_CELL_FRAME = 333, FIRST_CELL_BAR = 135, FIRST_CELL_BAR_FRAME = 198;
constexpr int32_t  FIRST_GARRISON = 64, FIRST_GARRISON_BAR = 1998;
// The frame ids do not form one ascending run, so they are listed by garrison place.
// ConsoleBuildingView::GARRISON must not exceed the four entries.
constexpr int32_t  GARRISON_FRAMES[4] = { 2002, 1995, 1996, 1997 };
// Indexed by queue position; 51 is the queue bar, which is why the ids jump from 50 to 52.
// ConsoleBuildingView::QUEUE must not exceed the seven entries.
constexpr int32_t  QUEUE_SLOTS[7] = { 50, 52, 53, 54, 55, 56, 57 };
constexpr int32_t  TEXT_DEMOLISH_QUESTION = 220;
constexpr int32_t  EMPTY_GARRISON_IMAGE = 465;
// Two bits, 0x4 and 0x8; OnPortraitClick takes either one as Shift.
constexpr uint32_t SHIFT_KEYS = 0xC;


using namespace ConsoleLayout;

// The single space is written first, so a negative row, an absent text service or a failed lookup
// gives a blank text and not the one left in out by an earlier call.
void TypeText( int32_t row, Q_String &out ) {
	out = Q_String( " " );
	Q_String text;
	if ( row >= 0 && g_GameConsoleServices.getText != nullptr && g_GameConsoleServices.getText( row, text ) ) {
		out = text;
	}
}

} // namespace

/*
================
GameConsole::HealthColour

Below the low threshold red, below the middle one yellow, else green (thresholds in percent).
================
*/
Q_Color GameConsole::HealthColour( float f, float low, float middle ) {
	// The fraction runs from 0 to 1 while the thresholds are percentages, hence the factor 0.01.
	// With 25 and 50, a fraction of 0.1 is red, 0.3 yellow and 0.8 green.
	if ( f < low * 0.01f ) {
		return Q_Color( 0.8f, 0.18f, 0.11f );
	}
	if ( f < middle * 0.01f ) {
		return Q_Color( 0.85f, 0.82f, 0.08f );
	}
	return Q_Color( 0.22f, 0.64f, 0.17f );
}

Q_Color GameConsole::Health( float fraction ) const {
	// These defaults stand when the service is absent; otherwise it receives both variables and
	// can replace them.
	float low = 25.0f, middle = 50.0f;
	if ( g_GameConsoleServices.getHealthThresholds != nullptr ) {
		g_GameConsoleServices.getHealthThresholds( low, middle );
	}
	return HealthColour( fraction, low, middle );
}

// " + " or " - " and the magnitude rounded; empty for no change.
void GameConsole::FormatChange( float change, char *out, uint32_t size ) {
	if ( change == 0.0f ) {
		out[0] = '\0';
		return;
	}
	// The sign is printed as text and the number as unsigned, so the magnitude has to be made
	// positive first: -3 becomes " - 3".
	const float magnitude = change < 0.0f ? -change : change;
	std::snprintf( out, size, "%s%u", change > 0.0f ? " + " : " - ", Rounded( magnitude ) );
}

void GameConsole::ShowIn( int32_t id, bool dimmed ) {
	Q_Control *c = Control( id );
	if ( c == nullptr ) {
		return;
	}
	// Type 2 is a text control, which has a text colour of its own and therefore needs the text
	// fade; other types take the image fade.
	if ( c->GetControlType() == 2 ) {
		FadeTextControl( c, true, dimmed );
	} else {
		FadeImageControl( c, true, dimmed );
	}
}

void GameConsole::SetBar( int32_t id, float fraction, const Q_Color &colour ) {
	Q_Control *c = Control( id );
	if ( c == nullptr || c->GetControlType() != 11 ) {
		return;
	}
	// The type test above makes this cast valid: 11 is the progress bar.
	Q_ProgressBarControl *bar = static_cast<Q_ProgressBarControl *>( c );
	Q_Color				  tint = colour;
	Q_Color				  current;
	c->GetColor( current );
	// The alpha belongs to the running fade. Taking over the alpha of the passed colour would make
	// the bar jump to that opacity on every frame.
	tint.SetAlpha( current.GetAlpha() );
	bar->SetColor( tint );
	bar->SetFraction( fraction );
}

void GameConsole::FadeOutReadout() {
	for ( const IdRange &r : ReadoutControls() ) {
		// Both ends of a range are included.
		for ( int32_t id = r.first; id <= r.last; id++ ) {
			Q_Control *c = Control( id );
			if ( c != nullptr && c->GetControlType() == 2 ) {
				FadeTextControl( c, false, false );
			} else {
				FadeImageControl( c, false, false );
			}
		}
	}
}

/*
================
GameConsole::UpdateReadout

Nothing while the game clock is paused.
================
*/
void GameConsole::UpdateReadout() {
	// Returning before the fade-out matters: a paused console keeps its read-out, where a later
	// return would let it fade away.
	if ( !bound || ( g_GameConsoleServices.isPaused != nullptr && g_GameConsoleServices.isPaused() ) ) {
		return;
	}
	FadeOutReadout();
	// Drops the effects of the previous selection; ShowUnitReadout fills the entries again when
	// one unit is shown.
	for ( uint32_t i = 0; i < ConsoleUnitView::EFFECT_ICONS; i++ ) {
		effectKind[i] = effectId[i] = 0;
	}
	switch ( GetSelectionKind() ) {
		case KIND_BUILDING: {
			ConsoleBuildingView b;
			if ( g_GameConsoleServices.getSelectedBuilding != nullptr && g_GameConsoleServices.getSelectedBuilding( b ) ) {
				ShowBuildingReadout( b );
			}
			break;
		}
		case KIND_WORKERS: ShowWorkerGrid(); break;
		case KIND_ONE_UNIT: {
			ConsoleUnitView u;
			// Index 0 is the first unit of the selection. If the lookup fails nothing is shown,
			// and the controls go on fading out.
			if ( g_GameConsoleServices.getSelectedUnit != nullptr && g_GameConsoleServices.getSelectedUnit( 0, u ) ) {
				ShowUnitReadout( u );
			}
			break;
		}
		case KIND_UNITS: ShowGroupReadout(); break;
		case KIND_OBJECT: {
			ConsoleObjectView o;
			if ( g_GameConsoleServices.getSelectedObject != nullptr && g_GameConsoleServices.getSelectedObject( o ) ) {
				ShowObjectReadout( o );
			}
			break;
		}
		default: break;
	}
}

/*
================
GameConsole::ShowUnitReadout
================
*/
void GameConsole::ShowUnitReadout( const ConsoleUnitView &u ) {
	// A single unit borrows cell 0 of the portrait grid. The group read-out may have left that
	// cell shrunk or in another colour, so size and frame are set again here.
	SizePortraitCell( 0, u );
	ColourPortraitFrame( 0, u );
	SetImage( Control( FIRST_CELL ), u.portrait, true );
	for ( int32_t id : { FIRST_CELL, FIRST_CELL_FRAME, ID_UNIT_BAR, ID_UNIT_HEALTH_LABEL, ID_UNIT_HEALTH, ID_UNIT_FRAME, ID_UNIT_NAME,
						 ID_UNIT_TITLE } ) {
		ShowIn( id );
	}
	char  text[48];
	float experienceFraction = 0.0f;
	if ( u.hasLevels ) {
		// Experience counts from the start of the current level: with levelStart 200, nextLevel
		// 300 and experience 250 the text is "50/100" and the bar is half full.
		const float range = u.nextLevel - u.levelStart;
		std::snprintf( text, sizeof( text ), "%u/%u", Truncated( u.experience - u.levelStart ), Truncated( range ) );
		SetText( ID_EXPERIENCE, text );
		for ( int32_t id : { ID_LEVEL, ID_EXPERIENCE, ID_EXPERIENCE_BAR, ID_EXPERIENCE_FRAME } ) {
			ShowIn( id );
		}
		// A level without a positive range shows a full bar, which also avoids dividing by zero.
		experienceFraction = range > 0.0f ? ( u.experience - u.levelStart ) / range : 1.0f;
	}
	// Written for units without levels too, but their level control was not shown above, so it
	// keeps fading out.
	std::snprintf( text, sizeof( text ), "Level %u", u.level );
	SetText( ID_LEVEL, text );
	SetBar( ID_EXPERIENCE_BAR, experienceFraction, Q_Color( 1.0f, 1.0f, 1.0f ) );

	// A maximum of zero counts as no health instead of being divided by.
	const float f = u.maxHealth > 0.0f ? u.health / u.maxHealth : 0.0f;
	SetBar( ID_UNIT_BAR, f, Health( f ) );
	SetText( ID_UNIT_HEALTH, ConsolePair( Truncated( u.health ), Truncated( u.maxHealth ) ) );

	Q_String name;
	TypeText( u.nameText, name );
	SetText( ID_UNIT_NAME, name );
	TypeText( u.titleText, name );
	SetText( ID_UNIT_TITLE, name );

	// The view may report more effects than there are icons; the surplus is dropped so that the
	// arrays below are not overrun.
	const uint32_t effects = u.effectCount < ConsoleUnitView::EFFECT_ICONS ? u.effectCount : ConsoleUnitView::EFFECT_ICONS;
	for ( uint32_t i = 0; i < effects; i++ ) {
		// Kind and id are kept under the icon's index, so entry i describes the effect drawn on
		// icon i.
		effectKind[i] = u.effectKind[i];
		effectId[i] = u.effectId[i];
		SetImage( Control( FIRST_EFFECT_ICON + static_cast<int32_t>( i ) ), u.effectIcon[i], false );
		ShowIn( FIRST_EFFECT_ICON + static_cast<int32_t>( i ) );
	}
	ShowIn( ID_ARMOUR_LABEL );
	ShowIn( ID_DAMAGE_LABEL );
	std::snprintf( text, sizeof( text ), "%u", Rounded( u.armour ) );
	SetText( ID_ARMOUR, text );
	ShowIn( ID_ARMOUR );
	// Writes a bonus in green or a malus in red. With no change it returns before ShowIn, and the
	// control goes on fading out.
	auto change = [this]( int32_t id, float value ) {
		char line[32];
		FormatChange( value, line, sizeof( line ) );
		if ( line[0] == '\0' ) {
			return;
		}
		SetText( id, line );
		Q_Control *c = Control( id );
		if ( c != nullptr && c->GetControlType() == 2 ) {
			Q_TextControl *t = static_cast<Q_TextControl *>( c );
			Q_Color		   colour = value > 0.0f ? Q_Color( 0.0f, 1.0f, 0.0f ) : Q_Color( 1.0f, 0.0f, 0.0f );
			// Only the hue changes; the alpha stays with the fade, as in SetBar.
			colour.SetAlpha( t->GetTextColor().GetAlpha() );
			t->SetTextColor( colour );
		}
		ShowIn( id );
	};
	change( ID_ARMOUR_CHANGE, u.armourChange );
	std::snprintf( text, sizeof( text ), "%u", Rounded( u.damage ) );
	SetText( ID_DAMAGE, text );
	ShowIn( ID_DAMAGE );
	// The factor is turned into a difference: damage 20 with factor 1.25 gives 25 - 20, shown as "
	// + 5".
	change( ID_DAMAGE_CHANGE, u.damageFactor * u.damage - u.damage );
	std::snprintf( text, sizeof( text ), "%u", u.kills );
	SetText( ID_KILLS, text );
	ShowIn( ID_KILLS );
	ShowIn( ID_KILLS_LABEL );
}

/*
================
GameConsole::ShowBuildingReadout

While upgrading the hit points are measured against the target type's maximum (the view carries it).
================
*/
void GameConsole::ShowBuildingReadout( const ConsoleBuildingView &b ) {
	// Works from general to private: name and hit points for any building, then the question or
	// the armour, then the garrison, and last what the owner alone may see. The early returns
	// below separate these stages, so the place of a new block decides who sees it and when.
	SetImage( Control( ID_PORTRAIT ), b.icon, false );
	Q_String name;
	TypeText( b.nameText, name );
	SetText( ID_NAME, name );
	const float f = b.maxHitPoints > 0.0f ? b.hitPoints / b.maxHitPoints : 0.0f;
	SetBar( ID_HEALTH_BAR, f, Health( f ) );
	SetText( ID_HEALTH_TEXT, ConsolePair( Truncated( b.hitPoints ), Truncated( b.maxHitPoints ) ) );
	for ( int32_t id : { ID_PORTRAIT, ID_NAME, ID_HEALTH_BAR, ID_HEALTH_FRAME, ID_HEALTH_TEXT } ) {
		ShowIn( id );
	}
	char text[32];
	// The demolition question takes the place of the armour, and its two buttons appear with it.
	if ( demolishPending ) {
		Q_String question;
		if ( g_GameConsoleServices.getText != nullptr ) {
			g_GameConsoleServices.getText( TEXT_DEMOLISH_QUESTION, question );
		}
		SetText( ID_QUESTION, question );
		ShowIn( ID_QUESTION );
		ShowIn( ID_CONFIRM );
		ShowIn( ID_CANCEL );
	} else {
		std::snprintf( text, sizeof( text ), "%u", Rounded( b.armour ) );
		SetText( ID_ARMOUR, text );
		ShowIn( ID_ARMOUR_LABEL );
		ShowIn( ID_ARMOUR );
	}
	// A building site or a pending question ends the read-out here, without garrison, queue,
	// resource or weapons.
	if ( b.underConstruction || demolishPending ) {
		return;
	}
	if ( b.takesGarrison ) {
		const uint32_t n = b.garrisonCount < ConsoleBuildingView::GARRISON ? b.garrisonCount : ConsoleBuildingView::GARRISON;
		// Runs over all places, not just the occupied ones: an empty place still shows its button
		// with the placeholder image, but no bar and no frame.
		for ( uint32_t i = 0; i < ConsoleBuildingView::GARRISON; i++ ) {
			Q_Control *button = Control( FIRST_GARRISON + static_cast<int32_t>( i ) );
			if ( i < n ) {
				SetImage( button, b.garrisonPortrait[i], true );
				SetBar( FIRST_GARRISON_BAR + static_cast<int32_t>( i ), b.garrisonHealth[i], Health( b.garrisonHealth[i] ) );
				ShowIn( FIRST_GARRISON_BAR + static_cast<int32_t>( i ) );
				ShowIn( GARRISON_FRAMES[i] );
			} else {
				SetImage( button, EMPTY_GARRISON_IMAGE, true );
			}
			ShowIn( FIRST_GARRISON + static_cast<int32_t>( i ) );
		}
	}
	// The garrison above is shown for any owner; queue, resource and weapon values below are for
	// the local player's own buildings.
	if ( b.owner != LocalSlot() ) {
		return;
	}
	if ( b.queueCount != 0 ) {
		SetBar( ID_QUEUE_BAR, b.progress, Q_Color( 1.0f, 1.0f, 1.0f ) );
		ShowIn( ID_QUEUE_BAR );
		ShowIn( ID_QUEUE_FRAME );
		// Bounded by the array size as well as the count, so a longer queue shows its first
		// entries.
		for ( uint32_t k = 0; k < b.queueCount && k < ConsoleBuildingView::QUEUE; k++ ) {
			const ConsoleQueueItem &item = b.queue[k];
			ConsoleTypeRow			row;
			bool					found = false;
			// The item's kind selects the table its value points into: 1 unit types, 2 techniques,
			// 3 building types.
			if ( item.kind == 1 && g_GameConsoleServices.getUnitType != nullptr ) {
				found = g_GameConsoleServices.getUnitType( item.value, row );
			} else if ( item.kind == 2 && g_GameConsoleServices.getTechnique != nullptr ) {
				found = g_GameConsoleServices.getTechnique( item.value, row );
			} else if ( item.kind == 3 && g_GameConsoleServices.getBuildingType != nullptr ) {
				found = g_GameConsoleServices.getBuildingType( item.value, row );
			}
			// An item whose row was not found gets image -1, and its slot is shown all the same,
			// so later items keep their positions.
			SetImage( Control( QUEUE_SLOTS[k] ), found ? row.icon : -1, true );
			ShowIn( QUEUE_SLOTS[k] );
		}
	}
	if ( b.resourceKind != 0 ) {
		// Picked by resource kind and by the building's side: kind 1 gives 294 for side 2 and 309
		// otherwise, any other kind 937 or 938.
		const int32_t image = b.resourceKind == 1 ? ( b.side == 2 ? 294 : 309 ) : ( b.side == 2 ? 937 : 938 );
		SetImage( Control( ID_RESOURCE_ICON ), image, false );
		std::snprintf( text, sizeof( text ), "%u", Truncated( b.resourceLeft ) );
		SetText( ID_RESOURCE_TEXT, text );
		ShowIn( ID_RESOURCE_ICON );
		ShowIn( ID_RESOURCE_TEXT );
	}
	if ( b.weaponCount > 0 ) {
		std::snprintf( text, sizeof( text ), "%u", Rounded( b.weaponDamage[0] ) );
		SetText( ID_DAMAGE, text );
		for ( int32_t id : { ID_ARMOUR_LABEL, ID_ARMOUR, ID_DAMAGE_LABEL, ID_DAMAGE } ) {
			ShowIn( id );
		}
		if ( b.weaponCount > 1 ) {
			std::snprintf( text, sizeof( text ), "%u", Truncated( b.weaponDamage[1] ) );
			SetText( ID_SECOND, text );
			ShowIn( ID_SECOND_LABEL );
			ShowIn( ID_SECOND );
		}
	}
}

/*
================
GameConsole::ShowObjectReadout
================
*/
void GameConsole::ShowObjectReadout( const ConsoleObjectView &o ) {
	// Returning before the first ShowIn leaves the whole read-out fading out.
	if ( !o.readable || o.dead ) {
		return;
	}
	SetImage( Control( ID_PORTRAIT ), o.icon, false );
	Q_String text;
	TypeText( o.nameText, text );
	SetText( ID_NAME, text );
	TypeText( o.descriptionText, text );
	SetText( ID_DESCRIPTION, text );
	ShowIn( ID_PORTRAIT );
	ShowIn( ID_NAME );
	ShowIn( ID_DESCRIPTION );
	if ( o.hasHealth ) {
		const float f = o.maxHealth > 0.0f ? o.health / o.maxHealth : 0.0f;
		SetBar( ID_HEALTH_BAR, f, Health( f ) );
		SetText( ID_HEALTH_TEXT, ConsolePair( Truncated( o.health ), Truncated( o.maxHealth ) ) );
		ShowIn( ID_HEALTH_BAR );
		ShowIn( ID_HEALTH_TEXT );
		ShowIn( ID_HEALTH_FRAME );
	}
	if ( o.foodSource ) {
		// The picture follows the console's own side here, as the object view is not asked for
		// one.
		SetImage( Control( ID_RESOURCE_ICON ), side == 2 ? 937 : 938, false );
		char line[32];
		std::snprintf( line, sizeof( line ), "%u", Truncated( o.resourceLeft ) );
		SetText( ID_RESOURCE_TEXT, line );
		ShowIn( ID_RESOURCE_ICON );
		ShowIn( ID_RESOURCE_TEXT );
	}
}

/*
================
GameConsole::LayoutPortraitPage

Up to 16 units: page 0. Above: a later page shows the previous-page button and the rest (at most 16);
otherwise the next-page button and 16.
================
*/
int32_t GameConsole::LayoutPortraitPage( int32_t n ) {
	// Going back to page 0 matters for GetPortraitUnit, which adds the page offset to the cell: a
	// stale page would point past a selection that has become small.
	if ( n <= GRID_CELLS ) {
		portraitPage = 0;
		return n;
	}
	// With 40 units and 16 cells, page 0 shows the next button, page 1 has 24 left and shows both
	// buttons, and page 2 shows the previous button and returns the last 8.
	if ( portraitPage > 0 ) {
		const int32_t r = n - GRID_CELLS * portraitPage;
		ShowIn( ID_PREVIOUS_PAGE );
		if ( r <= GRID_CELLS ) {
			return r;
		}
	}
	ShowIn( ID_NEXT_PAGE );
	return GRID_CELLS;
}

// Maps a cell to the selection: cell 3 on page 1 of a 16-cell grid is unit 19. Drawing and
// clicking both go through here. An index past the selection gives false.
bool GameConsole::GetPortraitUnit( int32_t cell, ConsoleUnitView &out ) const {
	const uint32_t n = g_GameConsoleServices.getSelectedUnitCount != nullptr ? g_GameConsoleServices.getSelectedUnitCount() : 0;
	const int32_t  index = cell + GRID_CELLS * portraitPage;
	return cell >= 0 && index >= 0 && static_cast<uint32_t>( index ) < n && g_GameConsoleServices.getSelectedUnit != nullptr &&
		   g_GameConsoleServices.getSelectedUnit( static_cast<uint32_t>( index ), out );
}

/*
================
GameConsole::ShowGroupReadout
================
*/
void GameConsole::ShowGroupReadout() {
	const int32_t n = g_GameConsoleServices.getSelectedUnitCount != nullptr ? static_cast<int32_t>( g_GameConsoleServices.getSelectedUnitCount() ) : 0;
	if ( n <= 0 ) {
		return;
	}
	// Subtracting one keeps a full last page from adding an empty one: 32 units end on page 1, 33
	// on page 2. The page is then clamped, because the selection may have shrunk since it was
	// turned.
	const int32_t lastPage = ( n - 1 ) / GRID_CELLS;
	portraitPage = portraitPage < lastPage ? portraitPage : lastPage;
	portraitPage = portraitPage < 0 ? 0 : portraitPage;
	const int32_t m = LayoutPortraitPage( n );
	for ( int32_t cell = 0; cell < m; cell++ ) {
		ConsoleUnitView u;
		if ( GetPortraitUnit( cell, u ) ) {
			ShowPortrait( cell, u );
		}
	}
}

/*
================
GameConsole::ShowWorkerGrid

Another player's workers show the unit read-out; the local player's the build grid of the side.
================
*/
void GameConsole::ShowWorkerGrid() {
	// The first selected unit stands for the whole group: its owner decides what is shown, and its
	// portrait fills the unit slot of the grid.
	ConsoleUnitView first;
	if ( g_GameConsoleServices.getSelectedUnit == nullptr || !g_GameConsoleServices.getSelectedUnit( 0, first ) ) {
		return;
	}
	const int32_t local = LocalSlot();
	if ( first.owner != local ) {
		ShowUnitReadout( first );
		return;
	}
	for ( int32_t k = 0; k < GRID_CELLS; k++ ) {
		Q_Control  *cell = Control( FIRST_CELL + k );
		Q_Control  *frame = Control( FIRST_CELL_FRAME + k );
		const Rect &r = gridLayout[k];
		for ( Q_Control *c : { cell, frame } ) {
			if ( c != nullptr ) {
				// Portraits share these cells and may have left them at the reduced size, so each
				// one goes back to its template rectangle.
				c->SetPosition( r.x, r.y );
				c->SetSize( r.w, r.h );
			}
		}
		const BuildButtonSlots::Slot s = side == 2 ? g_BuildButtonSlots.GetEvil( k ) : g_BuildButtonSlots.GetGood( k );
		if ( s.kind == 3 ) {
			ConsoleTypeRow row;
			// A building that is not yet available leaves its cell fading out.
			if ( IsBuildingTechAvailable( s.id ) && g_GameConsoleServices.getBuildingType != nullptr && g_GameConsoleServices.getBuildingType( s.id, row ) ) {
				SetImage( cell, row.icon, true );
				// An available building that cannot be built right now stays visible but dimmed.
				FadeImageControl( cell, true, !CanBuildBuilding( s.id, local ) );
			}
		} else if ( s.kind == 1 ) {
			// Kind 1 marks the slot for the workers' own portrait.
			ShowPortrait( k, first );
		}
	}
}

void GameConsole::ShowPortrait( int32_t cell, const ConsoleUnitView &u ) {
	// Portrait, frame, bar and bar frame of a cell are found by adding the same index to four
	// first ids, so the four runs must stay parallel.
	SizePortraitCell( cell, u );
	ColourPortraitFrame( cell, u );
	for ( int32_t id : { FIRST_CELL_FRAME + cell, FIRST_CELL + cell, FIRST_CELL_BAR + cell, FIRST_CELL_BAR_FRAME + cell } ) {
		ShowIn( id );
	}
	SetImage( Control( FIRST_CELL + cell ), u.portrait, true );
	const float f = u.maxHealth > 0.0f ? u.health / u.maxHealth : 0.0f;
	SetBar( FIRST_CELL_BAR + cell, f, Health( f ) );
}

/*
================
GameConsole::SizePortraitCell

A unit of the focus type, or another player's: the template cell. The local player's of another type: 80 % of
the size, moved 10 % right and down.
================
*/
void GameConsole::SizePortraitCell( int32_t cell, const ConsoleUnitView &u ) {
	if ( cell < 0 || cell >= GRID_CELLS ) {
		return;
	}
	const Rect	 &r = gridLayout[cell];
	// Without the service the unit's own type counts as the focus, which gives the full size.
	const int32_t focus = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : u.type;
	const bool	  full = u.type == focus || u.owner != LocalSlot();
	for ( Q_Control *c : { Control( FIRST_CELL + cell ), Control( FIRST_CELL_FRAME + cell ) } ) {
		if ( c == nullptr ) {
			continue;
		}
		if ( full ) {
			c->SetPosition( r.x, r.y );
			c->SetSize( r.w, r.h );
		} else {
			// The 10 % shift on a size of 80 % keeps the small portrait centred: a cell at x 100
			// with width 50 becomes x 105 with width 40, leaving 5 on either side.
			c->SetPosition( r.x + r.w * 0.1f, r.y + r.h * 0.1f );
			c->SetSize( r.w * 0.8f, r.h * 0.8f );
		}
	}
}

void GameConsole::ColourPortraitFrame( int32_t cell, const ConsoleUnitView &u ) {
	Q_Control *frame = Control( FIRST_CELL_FRAME + cell );
	if ( frame == nullptr ) {
		return;
	}
	const int32_t local = LocalSlot();
	const int32_t focus = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : u.type;
	// 0 stands for the local player's own unit. Without the relation service the value is -1,
	// which reaches the default case and leaves the frame as it is.
	const int32_t relation = u.owner == local ? 0 : g_GameConsoleServices.getRelation != nullptr ? g_GameConsoleServices.getRelation( local, u.owner ) :
																								   -1;
	Q_Color		  colour;
	switch ( relation ) {
		// Own units are white when of the focus type and green otherwise; relations 1, 2 and 3
		// give blue, yellow and red.
		case 0: colour = u.type == focus ? Q_Color( 1.0f, 1.0f, 1.0f ) : Q_Color( 0.0f, 1.0f, 0.0f ); break;
		case 1: colour = Q_Color( 0.0f, 0.0f, 1.0f ); break;
		case 2: colour = Q_Color( 1.0f, 1.0f, 0.0f ); break;
		case 3: colour = Q_Color( 1.0f, 0.0f, 0.0f ); break;
		default: return;
	}
	Q_Color current;
	frame->GetColor( current );
	colour.SetAlpha( current.GetAlpha() );
	frame->SetColor( colour );
}

/*
================
GameConsole::OnPortraitClick

Another type becomes the focus type; the focus type's unit is then selected alone, or leaves with Shift.
================
*/
void GameConsole::OnPortraitClick( int32_t cell, uint32_t modifiers ) {
	ConsoleUnitView u;
	// A click on a cell without a unit does nothing.
	if ( !GetPortraitUnit( cell, u ) ) {
		return;
	}
	const int32_t focus = g_GameConsoleServices.getFocusType != nullptr ? g_GameConsoleServices.getFocusType() : u.type;
	// Changing the focus ends the click, so picking out a unit of another type takes two clicks:
	// the first moves the focus, the second selects.
	if ( u.type != focus ) {
		if ( g_GameConsoleServices.setFocusType != nullptr ) {
			g_GameConsoleServices.setFocusType( u.type );
		}
		return;
	}
	if ( ( modifiers & SHIFT_KEYS ) != 0 ) {
		if ( g_GameConsoleServices.deselectUnit != nullptr ) {
			g_GameConsoleServices.deselectUnit( u.handle );
		}
	} else if ( g_GameConsoleServices.selectOnlyUnit != nullptr ) {
		g_GameConsoleServices.selectOnlyUnit( u.handle );
	}
}
