/*
 * Runs the battle console: it binds the controls of one window layout, dresses them in a side's
 * images and keeps them in step with the game. Create and CreateFrom both end in FinishCreate,
 * which sets bound only when every id of the control table exists; SetSide then rebinds, restyles
 * and lays out the controls. Update does the per-frame work of quick buttons, power icons,
 * resources, timer and drag anchor, while Refresh reacts to the selection. Game state is read
 * through the g_GameConsoleServices function pointers, each tested for null and given a default.
 * The fades share fadeStep, which Update sets at its end, and the flashes share one table whose
 * used entries must stay first.
 */
#include "hud/GameConsole.h"

#include <cstdio>

#include "hud/ConsoleAlerts.h"
#include "hud/GameInterface.h"
#include "net/GameCommandQueue.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ProgressBarControl.h"
#include "ui/Q_TextControl.h"

GameConsoleServices g_GameConsoleServices;
ConsoleTargeting	g_ConsoleTargeting;

namespace {


// Drives the next-alert quick button: one active ping is enough to light it.
bool AnyPingActive() {
	for ( uint32_t i = 0; i < ConsoleAlerts::PINGS; i++ ) {
		if ( g_ConsoleAlerts.GetPing( i ).active ) {
			return true;
		}
	}
	return false;
}

// Exclusive upper limit for the ids Control() will look up.
constexpr int32_t MAX_ID = 2048;

// Ids 7 to 27: the power icons.
constexpr int32_t FIRST_POWER_ICON = 7;

constexpr int32_t ID_BACKGROUND = 194, ID_ANCHOR = 238, ID_MINIMAP = 29;
constexpr int32_t ID_MENU = 0, ID_OBJECTIVES = 1, ID_PLAYERS = 2, ID_SPELLS = 6;
constexpr int32_t ID_IDLE_WORKER = 28, ID_BURNING = 31, ID_NEXT_ALERT = 32, ID_SIGNAL_A = 34, ID_SIGNAL_B = 33;
constexpr int32_t ID_POPULATION_ICON = 214, ID_POPULATION = 5, ID_FOOD_ICON = 215, ID_FOOD = 4, ID_ORE_ICON = 216, ID_ORE = 3;
constexpr int32_t ID_TIMER = 1881;
constexpr uint8_t SCRIPT_FATE_POWER_FLAG = 101;
constexpr int32_t ID_VERSION = 1900;

constexpr int32_t TEXT_VERSION_FORMAT = 9999, TEXT_VERSION = 9998;

// Milliseconds. A flash begun at 1000 first changes image at 1500 and is over once the time
// reaches 5000.
constexpr uint32_t FLASH_PERIOD = 500, FLASH_DURATION = 4000;
// Compared in whole seconds, so 30999 ms still counts as 30 and stays white, while 29999 ms counts
// as 29 and pulses.
constexpr uint32_t TIMER_WHITE_MS = 30000;

using IdRange = GameConsole::IdRange;

// Every id the console binds, in the order of its control table.
const IdRange CONSOLE_CONTROLS[] = {
	{ 194, 194 },
	{ 238, 238 },
	{ 29, 29 },
	{ 0, 2 },
	{ 6, 6 },
	{ 28, 28 },
	{ 31, 34 },
	{ 7, 27 },
	{ 214, 216 },
	{ 3, 5 },
	{ 1881, 1881 },
	{ 1871, 1878 },
	{ 1928, 1934 },
	{ 1879, 1882 },
	{ 35, 46 },
	{ 1952, 1955 },
	{ 220, 222 },
	{ 47, 49 },
	{ 1690, 1690 },
	{ 197, 197 },
	{ 1936, 1936 },
	{ 58, 61 },
	{ 64, 67 },
	{ 2002, 2002 },
	{ 1995, 2001 },
	{ 50, 57 },
	{ 196, 196 },
	{ 62, 63 },
	{ 192, 192 },
	{ 1700, 1704 },
	{ 217, 218 },
	{ 68, 68 },
	{ 71, 74 },
	{ 75, 88 },
	{ 91, 92 },
	{ 1649, 1650 },
	{ 89, 90 },
	{ 1926, 1927 },
	{ 93, 94 },
	{ 103, 150 },
	{ 333, 348 },
	{ 198, 213 },
	{ 1900, 1902 },
};


// The building types by key-binding context.
struct ContextRow {
	int32_t context;
	// A shorter row must end in -1: the language fills the rest with 0, and without the terminator
	// building type 0 would match that filler. The row with nine types needs no terminator because
	// its array is full.
	int32_t types[9];
};
// Types absent from every row, such as 25, have no context of their own.
const ContextRow BUILDING_CONTEXTS[] = {
	{ 3, { 1, 3, 6, 7, 14, 15, 18, 23, 37 } },
	{ 10, { 2, 26, 27, 28, 32, -1 } },
	{ 6, { 4, -1 } },
	{ 7, { 5, -1 } },
	{ 9, { 8, -1 } },
	{ 11, { 9, -1 } },
	{ 8, { 10, -1 } },
	{ 12, { 11, -1 } },
	{ 5, { 12, -1 } },
	{ 18, { 13, 29, 30, 31, 36, -1 } },
	{ 4, { 16, -1 } },
	{ 17, { 17, -1 } },
	{ 16, { 19, -1 } },
	{ 21, { 20, -1 } },
	{ 19, { 21, -1 } },
	{ 14, { 22, -1 } },
	{ 20, { 24, -1 } },
	{ 13, { 33, -1 } },
	{ 15, { 34, -1 } },
};

// Means that no context is to be pushed.
constexpr int32_t CONTEXT_NONE = -1;

// Skin rows: control ids (a range) and the good and evil images; "both" sets the pressed image too.
struct SkinRow {
	int32_t first, last;
	int32_t good, evil;
	// Matters for buttons alone, since SetImage ignores it for the other control types.
	bool	both;
};
// A range may span different kinds of control: SetImage picks the setter by control type and
// passes over kinds that have no image.
const SkinRow SKIN[] = {
	{ 194, 194, 250, 223, false },
	{ 0, 0, 264, 237, true },
	{ 1, 1, 263, 230, true },
	{ 2, 2, 262, 224, true },
	{ 28, 28, 259, 234, true },
	{ 34, 34, 254, 228, true },
	{ 33, 33, 289, 290, true },
	{ 31, 31, 255, 229, true },
	{ 32, 32, 251, 225, true },
	{ 6, 6, 267, 240, true },
	{ 7, 27, 268, 241, false },
	{ 214, 214, 284, 288, false },
	{ 215, 215, 283, 287, false },
	{ 216, 216, 285, 286, false },
	// the general button frame
	{ 35, 46, 261, 236, true },
	{ 103, 118, 261, 236, true },
	{ 333, 348, 261, 236, false },
	{ 119, 134, 261, 236, false },
	{ 64, 67, 261, 236, true },
	{ 50, 50, 261, 236, true },
	{ 52, 57, 261, 236, true },
	{ 75, 88, 261, 236, false },
	{ 1882, 1882, 261, 236, false },
	{ 47, 47, 261, 236, false },
	{ 68, 68, 261, 236, false },
	{ 62, 62, 261, 236, false },
	{ 58, 61, 261, 236, true },
	{ 1871, 1875, 261, 236, true },
	{ 197, 197, 270, 243, false },
	{ 217, 218, 270, 243, false },
	{ 196, 196, 270, 243, false },
	{ 49, 49, 257, 232, false },
	{ 192, 192, 257, 232, false },
	{ 51, 51, 269, 242, false },
	{ 74, 74, 269, 242, false },
	{ 135, 150, 258, 233, false },
	{ 198, 213, 253, 227, false },
	{ 220, 220, 275, 248, true },
	{ 221, 221, 266, 239, true },
	{ 93, 93, 281, 279, true },
	{ 94, 94, 280, 278, true },
};

// Accepts null, so callers can test a lookup and its type in one step. Type 1 is also handled as a
// button elsewhere, so the casts to Q_TextControl behind this test rely on buttons being text
// controls too.
bool IsText( const Q_Control *c ) { return c != nullptr && ( c->GetControlType() == 1 || c->GetControlType() == 2 ); }

} // namespace

// The read-out's controls: faded out at the start of every read-out, transparent when bound.
static const GameConsole::IdRange READOUT_CONTROLS[] = {
	{ 47, 49 },
	{ 1690, 1690 },
	{ 197, 197 },
	{ 1936, 1936 },
	{ 220, 222 },
	{ 64, 67 },
	{ 2002, 2002 },
	{ 1995, 2001 },
	{ 50, 57 },
	{ 196, 196 },
	{ 62, 63 },
	{ 192, 192 },
	{ 1700, 1704 },
	{ 217, 218 },
	{ 71, 74 },
	{ 75, 88 },
	{ 91, 92 },
	{ 1649, 1650 },
	{ 89, 90 },
	{ 1926, 1927 },
	{ 93, 94 },
	{ 103, 150 },
	{ 333, 348 },
	{ 198, 213 },
};

// The span views a static array, so it stays valid for the whole run and callers may keep it.
std::span<const GameConsole::IdRange> GameConsole::ReadoutControls() { return READOUT_CONTROLS; }

// Two 32-bit values take at most ten digits each, so with the slash and the end mark 22 of the 32
// bytes are used.
Q_String ConsolePair( uint32_t a, uint32_t b ) {
	char text[32];
	std::snprintf( text, sizeof( text ), "%u/%u", a, b );
	Q_String out;
	out.AssignNarrow( text );
	return out;
}

/*
================
GameConsole::GameConsole
================
*/
GameConsole::GameConsole()
	: side( 0 ), dragBoxOuter( 1.0f, 1.0f, 1.0f ), dragBoxInner( 1.0f, 1.0f, 1.0f ), now( 0 ), fadeStep( 0.0f ), missingId( -1 ), bound( false ), shownFood( -1 ), shownOre( -1 ),
	  shownPopulation( -1 ), shownCapacity( -1 ), shownPowerIcons( 0 ), spellPanelOpen( false ), portraitPage( 0 ),
	  demolishPending( false ), sentFatePowerFlag( false ), cardKind( 0 ), timerBlinkUp( true ), timerBlink( 0.0f ), anchorImage( -1 ), shownTimerSeconds( 0xFFFFFFFFu ) {
	// The icons stay null until BindControls looks them up; RefreshPowerIcons skips null entries.
	for ( Q_Control *&c : powerIcons ) {
		c = nullptr;
	}
	for ( uint32_t i = 0; i < ConsoleUnitView::EFFECT_ICONS; i++ ) {
		effectKind[i] = effectId[i] = 0;
	}
	// -1 marks a free slot for AddLevelUnitType.
	for ( int32_t &t : levelUnitTypes ) {
		t = -1;
	}
}

GameConsole::~GameConsole() = default;

// The guarded lookup: it gives null for an id out of range and for any id while the console is
// unbound. FinishCreate must use FindControl instead, because bound is still false while it checks
// the table.
Q_Control *GameConsole::Control( int32_t id ) const {
	return id >= 0 && id < MAX_ID && bound ? FindControl( id ) : nullptr;
}

/*
================
GameConsole::Create

Layout 5 only; every id of the control table must be there (the first missing one is named and Create fails).
================
*/
bool GameConsole::Create( int32_t layout ) {
	if ( layout != LAYOUT ) {
		return false;
	}
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	return FinishCreate();
}

// Builds the same console from a ready template. The layout id is set by hand here because
// UiWindow::Create, which takes it as an argument, is not called on this path.
bool GameConsole::CreateFrom( Q_ScreenTemplateHandle handle ) {
	if ( !CreateFromTemplate( handle ) ) {
		return false;
	}
	SetLayoutId( LAYOUT );
	return FinishCreate();
}

// The shared end of both ways to create the console. It proves the control table complete first,
// which lets later code use ids from the table without a test.
bool GameConsole::FinishCreate() {
	missingId = -1;
	for ( const IdRange &r : CONSOLE_CONTROLS ) {
		// The missingId test ends this range and every later one at the first gap, so the id
		// reported is the first missing one in table order.
		for ( int32_t id = r.first; id <= r.last && missingId < 0; id++ ) {
			if ( FindControl( id ) == nullptr ) {
				missingId = id;
			}
		}
	}
	if ( missingId >= 0 ) {
		std::fprintf( stderr, "GameConsole: layout %d has no control %d\n", LAYOUT, missingId );
		bound = false;
		return false;
	}
	// Must come before SetSide: BindControls and ApplySideSkin return at once while bound is
	// false.
	bound = true;
	// SetSide returns early in game types 0 and 1 when the side is unchanged. Clearing the side
	// first makes the call for side 1 do its work even when the console had side 1 before.
	side = 0;
	SetSide( 1, true );
	return true;
}

// bound is cleared first, so Control() already answers null while the window lets go of its
// controls.
void GameConsole::Unload() {
	bound = false;
	UiWindow::Unload();
}

/*
================
GameConsole::SetSide

In game types 0 and 1 the same side changes nothing; otherwise the console is rebound and restyled.
================
*/
void GameConsole::SetSide( int32_t s, bool reset ) {
	// Without the service the game type counts as 0, so setting the same side again does nothing.
	const int32_t gameType = g_GameConsoleServices.getGameType != nullptr ? g_GameConsoleServices.getGameType() : 0;
	if ( ( gameType == 0 || gameType == 1 ) && s == side ) {
		return;
	}
	if ( reset ) {
		Reset();
	}
	if ( g_GameConsoleServices.clearPerTypeCursors != nullptr ) {
		g_GameConsoleServices.clearPerTypeCursors();
	}
	// Stored before the rebinding and layout that follow, so code reading the member sees the new
	// side.
	side = s;
	BindControls();
	ApplySideSkin( s );
	if ( g_GameConsoleServices.setCursorSide != nullptr ) {
		g_GameConsoleServices.setCursorSide( s );
	}
	if ( g_ConsoleTargeting.showCursor != nullptr ) {
		g_ConsoleTargeting.showCursor( 0 );
	}
	UpdateLayout();
}

// Returns the per-battle state to its start. The shown values take numbers that differ from
// ordinary ones, -1 and 0xFFFFFFFF, so the next Update rewrites every resource text and the timer.
// The flashes are dropped without putting their images back; when SetSide calls this,
// ApplySideSkin restyles the buttons afterwards.
void GameConsole::Reset() {
	now = 0;
	shownTimerSeconds = 0xFFFFFFFFu;
	shownFood = shownOre = shownPopulation = shownCapacity = -1;
	spellPanelOpen = false;
	demolishPending = false;
	for ( Flash &f : flashes ) {
		f = Flash();
	}
	for ( int32_t &t : levelUnitTypes ) {
		t = -1;
	}
	// Cleared together with spellPanelOpen, so the two still agree and the reset by itself sends
	// no script input.
	sentFatePowerFlag = false;
}

// Adds a type to a fixed list without duplicates. Slots fill from the front, so the first -1
// proves the type is not in the list yet. Negative types are refused because -1 marks a free slot,
// and once the list is full a new type is dropped.
void GameConsole::AddLevelUnitType( int32_t type ) {
	if ( type < 0 ) {
		return;
	}
	for ( int32_t &t : levelUnitTypes ) {
		if ( t == type ) {
			return;
		}
		if ( t == -1 ) {
			t = type;
			return;
		}
	}
}

/*
================
GameConsole::BindControls

Everything hidden and disabled, the read-out and card transparent; the background and the version text shown;
the grid's template rectangles saved.
================
*/
bool GameConsole::BindControls() {
	if ( !bound ) {
		return false;
	}
	// Icon i has id 7 + i, so the cached pointers run in the order in which the icons light up.
	for ( int32_t i = 0; i < POWER_ICONS; i++ ) {
		powerIcons[i] = FindControl( FIRST_POWER_ICON + i );
	}
	// Matches the screen after HideAllControls below. A player with power levels therefore differs
	// from it, and the next unforced RefreshPowerIcons lights the icons.
	shownPowerIcons = 0;
	HideAllControls();
	DisableAllControls();
	// Sets the alpha to 0 and keeps the colour itself, so a later fade-in starts from nothing.
	// Outside pure text controls both the primary and the secondary colour are cleared, because
	// FadeColour works on one or the other depending on whether the control is disabled.
	auto transparent = [this]( int32_t id ) {
		Q_Control *c = FindControl( id );
		if ( c == nullptr ) {
			return;
		}
		c->Enable();
		if ( c->GetControlType() == 2 ) {
			Q_TextControl *t = static_cast<Q_TextControl *>( c );
			Q_Color		   colour = t->GetTextColor();
			colour.SetAlpha( 0.0f );
			t->SetTextColor( colour );
		} else {
			Q_Color colour;
			c->GetColor( colour );
			colour.SetAlpha( 0.0f );
			c->SetColor( colour );
			c->GetSecondaryColor( colour );
			colour.SetAlpha( 0.0f );
			c->SetSecondaryColor( colour );
		}
		c->Disable();
	};
	for ( const IdRange &r : ReadoutControls() ) {
		for ( int32_t id = r.first; id <= r.last; id++ ) {
			transparent( id );
		}
	}
	for ( int32_t id = 35; id <= 46; id++ ) {
		transparent( id );
	}
	for ( int32_t id = 1952; id <= 1955; id++ ) {
		transparent( id );
	}
	transparent( ID_TIMER );
	// Shown again by hand, since HideAllControls above hid it along with the rest.
	if ( Q_Control *bg = FindControl( ID_BACKGROUND ) ) {
		bg->Show();
		bg->Enable();
	}
	if ( Q_Control *v = FindControl( ID_VERSION ); IsText( v ) ) {
		Q_String text;
		// When the text cannot be fetched the control keeps the text it already has and is still
		// shown.
		if ( g_GameConsoleServices.getText != nullptr && g_GameConsoleServices.getText( TEXT_VERSION, text ) ) {
			static_cast<Q_TextControl *>( v )->SetText( text );
		}
		v->Show();
		v->Enable();
	}
	// The cells start at id 103. The pointer is used untested because FinishCreate refuses a
	// layout that lacks any id from 103 to 150.
	for ( int32_t i = 0; i < GRID_CELLS; i++ ) {
		Q_Control *c = FindControl( 103 + i );
		gridLayout[i] = Rect{ c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight() };
	}
	(void)TEXT_VERSION_FORMAT;
	return true;
}

// Chooses the setter by control type: 0 image, 1 button, 11 progress bar. Null and other types are
// ignored, which lets the skin table and the flashes call it without checks.
void GameConsole::SetImage( Q_Control *c, int32_t image, bool pressedToo ) {
	if ( c == nullptr ) {
		return;
	}
	switch ( c->GetControlType() ) {
		case 0: static_cast<Q_ImageControl *>( c )->SetImage( image ); break;
		case 1:
			static_cast<Q_ButtonControl *>( c )->SetBackgroundImage( image );
			if ( pressedToo ) {
				static_cast<Q_ButtonControl *>( c )->SetPressedImage( image );
			}
			break;
		case 11: static_cast<Q_ProgressBarControl *>( c )->SetFilledImage( image ); break;
		default: break;
	}
}

/*
================
GameConsole::ApplySideSkin
================
*/
void GameConsole::ApplySideSkin( int32_t s ) {
	if ( !bound ) {
		return;
	}
	// Every side but 2 takes the good images, side 0 included.
	const bool good = s != 2;
	for ( const SkinRow &row : SKIN ) {
		for ( int32_t id = row.first; id <= row.last; id++ ) {
			SetImage( FindControl( id ), good ? row.good : row.evil, row.both );
		}
	}
	Q_Color outer( 1.0f, 1.0f, 1.0f ), inner( 1.0f, 1.0f, 1.0f );
	// The service supplies the tint only; the alpha is forced to 1, so the box is opaque whatever
	// it returned.
	if ( g_GameConsoleServices.getDragBoxColours != nullptr && g_GameConsoleServices.getDragBoxColours( s, outer, inner ) ) {
		outer.SetAlpha( 1.0f );
		inner.SetAlpha( 1.0f );
	} else {
		// Set again because a service that returned false may already have written to the two
		// colours.
		outer = Q_Color( 1.0f, 1.0f, 1.0f );
		inner = outer;
	}
	dragBoxOuter = outer;
	dragBoxInner = inner;
}

// The rectangle is ignored: the minimap keeps its place from the layout, and the call just makes
// it visible and usable.
void GameConsole::SetMinimapArea( float, float, float, float ) {
	if ( Q_Control *m = Control( ID_MINIMAP ) ) {
		m->Enable();
		m->Show();
	}
}

// Tests the visible child controls and not the window's rectangle, so gaps between controls and
// mouse-transparent controls do not count as the console.
bool GameConsole::IsMouseOver() const {
	float x = 0.0f, y = 0.0f;
	if ( !bound || IsHidden() || g_GameConsoleServices.getMousePosition == nullptr || !g_GameConsoleServices.getMousePosition( x, y ) ) {
		return false;
	}
	for ( const UiChildNode *n = GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		const Q_Control *c = n->data;
		if ( !c->IsHidden() && !c->IsMouseTransparent() && c->HitTest( x, y ) ) {
			return true;
		}
	}
	return false;
}

/*
================
GameConsole::FadeColour

Visible: shown; dimmed disables, otherwise a disabled control is enabled; the alpha of the colour in use rises
by twice the step, to 0.5 when dimmed and to 1 otherwise. Not visible: the alpha falls by the step, and at 0
the control is disabled and hidden.
================
*/
void GameConsole::FadeColour( Q_Control *c, bool visible, bool dimmed, bool text ) {
	if ( c == nullptr ) {
		return;
	}
	// A control that is not a text falls back to its plain colours, even when the text fade was
	// asked for.
	Q_TextControl *t = text && IsText( c ) ? static_cast<Q_TextControl *>( c ) : nullptr;
	// Reads the colour in use, which depends on the disabled state. It must therefore run after
	// any Enable or Disable, and put must follow with the state unchanged, or the alpha would move
	// to a different colour.
	auto		   get = [c, t]() {
		  Q_Color colour;
		  if ( t != nullptr ) {
			  colour = c->IsDisabled() ? t->GetDisabledTextColor() : t->GetTextColor();
		  } else if ( c->IsDisabled() ) {
			  c->GetSecondaryColor( colour );
		  } else {
			  c->GetColor( colour );
		  }
		  return colour;
	};
	auto put = [c, t]( const Q_Color &colour ) {
		if ( t != nullptr ) {
			c->IsDisabled() ? t->SetDisabledTextColor( colour ) : t->SetTextColor( colour );
		} else if ( c->IsDisabled() ) {
			c->SetSecondaryColor( colour );
		} else {
			c->SetColor( colour );
		}
	};
	if ( visible ) {
		// Show, then the state change, then the colour: the alpha raised below has to belong to
		// the state the control ends up in.
		c->Show();
		if ( dimmed ) {
			if ( !c->IsDisabled() ) {
				c->Disable();
			}
		} else if ( c->IsDisabled() ) {
			c->Enable();
		}
		Q_Color colour = get();
		float	a = colour.GetAlpha();
		// Dimming only raises the alpha: a value already at or above 0.5 is left as it is.
		if ( dimmed && a < 0.5f ) {
			a = a + 2.0f * fadeStep;
			a = a > 0.5f ? 0.5f : a;
		} else if ( !dimmed && a != 1.0f ) {
			a = a + 2.0f * fadeStep;
			a = a > 1.0f ? 1.0f : a;
		}
		colour.SetAlpha( a );
		put( colour );
		return;
	}
	if ( c->IsHidden() ) {
		return;
	}
	Q_Color colour = get();
	float	a = colour.GetAlpha();
	// Tested before the subtraction, so the control is hidden one call after its alpha reaches 0.
	// At 16 ms a frame the step is 0.128: from 1 the eighth call clamps the alpha to 0 and the
	// ninth hides the control.
	if ( a == 0.0f ) {
		c->Disable();
		c->Hide();
		return;
	}
	a = a - fadeStep;
	colour.SetAlpha( a < 0.0f ? 0.0f : a );
	put( colour );
}

// Fades the control's own colour even when it is a text.
void GameConsole::FadeImageControl( Q_Control *c, bool visible, bool dimmed ) { FadeColour( c, visible, dimmed, false ); }
void GameConsole::FadeTextControl( Q_Control *c, bool visible, bool dimmed ) { FadeColour( c, visible, dimmed, true ); }

/*
================
GameConsole::FlashButton

An entry of the button ends the walk; the first free entry takes the flash. With all six taken it is dropped.
================
*/
void GameConsole::FlashButton( Q_Control *button, int32_t flashImage, uint32_t period, uint32_t duration ) {
	// Other control types have no pressed image to save and restore.
	if ( button == nullptr || button->GetControlType() != 1 ) {
		return;
	}
	// Relies on the used entries lying first: reaching a free one proves the button is not
	// flashing yet. A button already flashing keeps its running flash and is not restarted.
	for ( Flash &f : flashes ) {
		if ( f.flashImage >= 0 && f.control == button ) {
			return;
		}
		if ( f.flashImage < 0 ) {
			Q_ButtonControl *b = static_cast<Q_ButtonControl *>( button );
			f.control = button;
			f.flashImage = flashImage;
			// Must be read before SetImage below overwrites it. It is later restored as both the
			// background and the pressed image, so a flashing button should have the same image
			// for both, as the skin rows with "both" set give the quick buttons.
			f.ownImage = b->GetPressedImage();
			f.period = period;
			f.duration = duration;
			f.start = now;
			// The flash image is shown from the start, so the first switch goes back to the
			// button's own image.
			f.nextSwitch = now + period;
			f.showingFlash = true;
			SetImage( button, flashImage, true );
			return;
		}
	}
}

// Puts the button's own image back and frees its entry. A button that is not flashing is left
// alone, so UpdateQuickButtons can call this every frame.
void GameConsole::StopFlashing( const Q_Control *button ) {
	for ( Flash &f : flashes ) {
		if ( f.flashImage >= 0 && f.control == button ) {
			SetImage( f.control, f.ownImage, true );
			f = Flash();
		}
	}
	// keep the used entries first: the advance stops at the first free one
	Flash	packed[FLASHES];
	int32_t n = 0;
	for ( const Flash &f : flashes ) {
		if ( f.flashImage >= 0 ) {
			packed[n++] = f;
		}
	}
	for ( int32_t i = 0; i < FLASHES; i++ ) {
		flashes[i] = i < n ? packed[i] : Flash();
	}
}

// Ends the flashes that have run out and toggles the others. It stops at the first free entry,
// which is why StopFlashing repacks the table.
void GameConsole::AdvanceFlashes( uint32_t time ) {
	for ( Flash &f : flashes ) {
		if ( f.flashImage < 0 ) {
			break;
		}
		if ( f.start + f.duration <= time ) {
			const Q_Control *c = f.control;
			StopFlashing( c );
			// StopFlashing has moved the entries, so f may now be a different flash; the walk
			// starts afresh. Each restart follows the removal of an entry, so the recursion is
			// bounded by the table's size.
			AdvanceFlashes( time );
			return;
		}
		if ( time >= f.nextSwitch ) {
			f.showingFlash = !f.showingFlash;
			SetImage( f.control, f.showingFlash ? f.flashImage : f.ownImage, true );
			// Counted from the current time and not from the missed moment, so a long frame causes
			// one toggle and no burst. A switch due at 1500 but handled at 1530 puts the next one
			// at 2030.
			f.nextSwitch = time + f.period;
		}
	}
}

int32_t GameConsole::GetFlashCount() const {
	int32_t n = 0;
	for ( const Flash &f : flashes ) {
		n += f.flashImage >= 0 ? 1 : 0;
	}
	return n;
}

/*
================
GameConsole::Update
================
*/
void GameConsole::Update( uint32_t time ) {
	UiWindow::Update( time );
	if ( bound ) {
		const bool hidden = IsHidden();
		const bool paused = g_GameConsoleServices.isPaused != nullptr && g_GameConsoleServices.isPaused();
		// While hidden or paused the panel buttons keep their last state; the updates further down
		// are still called.
		if ( !hidden && !paused ) {
			const bool	  network = g_GameConsoleServices.isNetworkGame != nullptr && g_GameConsoleServices.isNetworkGame();
			const int32_t gameType = g_GameConsoleServices.getGameType != nullptr ? g_GameConsoleServices.getGameType() : 0;
			auto		  panel = [this]( int32_t id, bool enabled ) {
				 if ( Q_Control *c = FindControl( id ) ) {
					 c->Show();
					 enabled ? c->Enable() : c->Disable();
				 }
			};
			panel( ID_MENU, true );
			// The players and objectives buttons exclude each other: a network game enables the
			// first, any other game the second unless its type is 2.
			panel( ID_PLAYERS, network );
			panel( ID_OBJECTIVES, !network && gameType != 2 );
			panel( ID_MINIMAP, true );
			panel( ID_SPELLS, true );
		}
		UpdateQuickButtons();
		RefreshPowerIcons( false );
		UpdateResources();
		UpdateScriptTimer();
		UpdateDragAnchor();
	}
	// Taken after the work above, so the fades use the length of the previous frame. A fade-out
	// lasts about 125 ms and a fade-in half that: 16 ms gives 0.128 a call out and 0.256 in. After
	// a reset now is 0, so the first step is large and the clamps in FadeColour finish the fades
	// at once.
	fadeStep = static_cast<float>( time - now ) / 125.0f;
	now = time;
}

/*
================
GameConsole::UpdateQuickButtons
================
*/
void GameConsole::UpdateQuickButtons() {
	// While the console is hidden the flashes do not advance either, as AdvanceFlashes is called
	// at the end of this method.
	if ( IsHidden() ) {
		return;
	}
	const int32_t local = g_GameConsoleServices.getLocalSlot != nullptr ? g_GameConsoleServices.getLocalSlot() : -1;
	const bool	  good = side != 2;
	struct Quick {
		int32_t id;
		bool	on;
		int32_t flash;
	};
	// Each row holds the button, whether it has something to offer now, and the flash image for
	// the side.
	const Quick quick[] = {
		{ ID_IDLE_WORKER, g_GameConsoleServices.hasIdleWorker != nullptr && g_GameConsoleServices.hasIdleWorker( local ), good ? 844 : 840 },
		{ ID_BURNING, g_GameConsoleServices.hasBurningBuilding != nullptr && g_GameConsoleServices.hasBurningBuilding( local ), good ? 846 : 839 },
		{ ID_NEXT_ALERT, AnyPingActive(), good ? 841 : 838 },
	};
	for ( const Quick &q : quick ) {
		Q_Control *c = FindControl( q.id );
		if ( c == nullptr ) {
			continue;
		}
		c->Show();
		if ( q.on ) {
			// Must be read before Enable. It limits the flash to the moment the button becomes
			// available; without it an expired flash would start again on the next frame. As
			// binding disables every control, a button available from the start flashes too.
			const bool wasDisabled = c->IsDisabled();
			c->Enable();
			FadeImageControl( c, true, false );
			if ( wasDisabled ) {
				FlashButton( c, q.flash, FLASH_PERIOD, FLASH_DURATION );
			}
		} else {
			// Disabled before the fade, so the dimming acts on the colour used for the disabled
			// state.
			c->Disable();
			FadeImageControl( c, true, true );
			StopFlashing( c );
		}
	}
	for ( int32_t id : { ID_SIGNAL_A, ID_SIGNAL_B } ) {
		if ( Q_Control *c = FindControl( id ) ) {
			c->Show();
			c->Enable();
		}
	}
	AdvanceFlashes( g_GameConsoleServices.getGameTime != nullptr ? g_GameConsoleServices.getGameTime() : now );
}

/*
================
GameConsole::GetShownPlayer

The local player; while it has left the game the owner of the first selected unit, else of the selected
building, else nobody.
================
*/
bool GameConsole::GetShownPlayer( ConsolePlayerView &out ) const {
	int32_t slot = g_GameConsoleServices.getLocalSlot != nullptr ? g_GameConsoleServices.getLocalSlot() : -1;
	// Having left, the local player has no figures to show, so the selection decides whose
	// resources and power icons appear.
	if ( g_GameConsoleServices.hasLeftGame != nullptr && g_GameConsoleServices.hasLeftGame( slot ) ) {
		slot = -1;
		ConsoleUnitView		u;
		ConsoleBuildingView b;
		if ( g_GameConsoleServices.getSelectedUnit != nullptr && g_GameConsoleServices.getSelectedUnit( 0, u ) ) {
			slot = u.owner;
		} else if ( g_GameConsoleServices.getSelectedBuilding != nullptr && g_GameConsoleServices.getSelectedBuilding( b ) ) {
			slot = b.owner;
		}
	}
	// With no slot or no service the answer is false, and callers must then not read the view.
	return slot >= 0 && g_GameConsoleServices.getPlayer != nullptr && g_GameConsoleServices.getPlayer( slot, out );
}

/*
================
GameConsole::RefreshPowerIcons

The player's whole power levels, at most 21, lit; the rest hidden. Without force only on a change.
================
*/
void GameConsole::RefreshPowerIcons( bool force ) {
	ConsolePlayerView p;
	// The limit is applied while the value is still unsigned, so a huge count cannot turn negative
	// in the cast. No shown player counts as 0 levels.
	const int32_t	  levels = GetShownPlayer( p ) ? static_cast<int32_t>( p.powerLevels > 21u ? 21u : p.powerLevels ) : 0;
	if ( !force && levels == shownPowerIcons ) {
		return;
	}
	for ( int32_t i = 0; i < POWER_ICONS; i++ ) {
		Q_Control *c = powerIcons[i];
		if ( c == nullptr ) {
			continue;
		}
		if ( i < levels ) {
			c->SetColor( Q_Color( 1.0f, 1.0f, 1.0f ) );
			c->Show();
			c->Enable();
		} else {
			c->Hide();
			c->Disable();
		}
	}
	shownPowerIcons = levels;
}

// Converts a narrow string and passes it to the overload below, which ignores ids that are missing
// or not texts.
void GameConsole::SetText( int32_t id, const char *text ) {
	Q_String line;
	line.AssignNarrow( text );
	SetText( id, line );
}

void GameConsole::SetText( int32_t id, const Q_String &text ) {
	Q_Control *c = Control( id );
	if ( IsText( c ) ) {
		static_cast<Q_TextControl *>( c )->SetText( text );
	}
}

/*
================
GameConsole::UpdateResources

Each text is rewritten only when its values changed; the icons and texts are shown every frame.
================
*/
void GameConsole::UpdateResources() {
	ConsolePlayerView p;
	// When this is false the view is never read, and all the figures become 0.
	const bool		  any = GetShownPlayer( p );
	const int32_t	  food = any ? static_cast<int32_t>( p.food ) : 0;
	const int32_t	  ore = any ? static_cast<int32_t>( p.ore ) : 0;
	const int32_t	  used = any ? static_cast<int32_t>( p.populationUsed ) : 0;
	const int32_t	  capacity = any ? static_cast<int32_t>( p.populationCapacity ) : 0;
	char			  text[32];
	// Both numbers share one text, so a change in either rewrites it and both are remembered.
	if ( used != shownPopulation || capacity != shownCapacity ) {
		std::snprintf( text, sizeof( text ), "%d/%d", used, capacity );
		SetText( ID_POPULATION, text );
		shownPopulation = used;
		shownCapacity = capacity;
	}
	if ( food != shownFood ) {
		std::snprintf( text, sizeof( text ), "%d", food );
		SetText( ID_FOOD, text );
		shownFood = food;
	}
	if ( ore != shownOre ) {
		std::snprintf( text, sizeof( text ), "%d", ore );
		SetText( ID_ORE, text );
		shownOre = ore;
	}
	for ( int32_t id : { ID_POPULATION_ICON, ID_POPULATION, ID_FOOD_ICON, ID_FOOD, ID_ORE_ICON, ID_ORE } ) {
		if ( Q_Control *c = Control( id ) ) {
			c->Show();
			c->Enable();
		}
	}
}

/*
================
GameConsole::FormatTimer

Hours and a colon only when there are hours; minutes and seconds with a leading 0 below 10.
================
*/
void GameConsole::FormatTimer( uint32_t remainingMs, char *out, uint32_t size ) {
	// Part seconds are cut off, not rounded: 59999 ms gives 00:59. 3725999 ms is 3725 s, that is 1
	// h, 2 min and 5 s, and gives 1:02:05.
	const uint32_t seconds = remainingMs / 1000u;
	const uint32_t h = seconds / 3600u, m = seconds / 60u % 60u, s = seconds % 60u;
	if ( h != 0 ) {
		std::snprintf( out, size, "%u:%02u:%02u", h, m, s );
	} else {
		std::snprintf( out, size, "%02u:%02u", m, s );
	}
}

/*
================
GameConsole::UpdateScriptTimer

White while 30 whole seconds remain; below that the colour pulses towards red by 0.04 a frame.
================
*/
void GameConsole::UpdateScriptTimer() {
	Q_Control *c = Control( ID_TIMER );
	if ( !IsText( c ) ) {
		return;
	}
	Q_TextControl *t = static_cast<Q_TextControl *>( c );
	uint32_t	   left = 0;
	if ( g_GameConsoleServices.getScriptTimer == nullptr || !g_GameConsoleServices.getScriptTimer( left ) ) {
		FadeTextControl( c, false, false );
		// Hides the timer in the same frame, so it disappears at once instead of fading out over
		// several.
		c->Hide();
		return;
	}
	FadeTextControl( c, true, false );
	char text[32];
	FormatTimer( left, text, sizeof( text ) );
	if ( left / 1000u != shownTimerSeconds ) {
		SetText( ID_TIMER, text );
		shownTimerSeconds = left / 1000u;
	}
	Q_Color		colour = t->GetTextColor();
	// The colour is replaced below but the alpha is carried over; otherwise the fade-in just
	// applied would be undone every frame.
	const float alpha = colour.GetAlpha();
	if ( left / 1000u >= TIMER_WHITE_MS / 1000u ) {
		colour = Q_Color( 1.0f, 1.0f, 1.0f, alpha );
	} else {
		// The step is per call and not per millisecond: the pulse needs about 25 frames from white
		// to red and as many back, so its speed follows the frame rate. Clamping at each end
		// before turning keeps the blend within 0 to 1.
		timerBlink += timerBlinkUp ? 0.04f : -0.04f;
		if ( timerBlink >= 1.0f ) {
			timerBlink = 1.0f;
			timerBlinkUp = false;
		} else if ( timerBlink <= 0.0f ) {
			timerBlink = 0.0f;
			timerBlinkUp = true;
		}
		colour.Lerp( Q_Color( 1.0f, 1.0f, 1.0f, alpha ), Q_Color( 1.0f, 0.0f, 0.0f, alpha ), timerBlink );
	}
	t->SetTextColor( colour );
}

/*
================
GameConsole::UpdateDragAnchor
================
*/
void GameConsole::UpdateDragAnchor() {
	Q_Control *c = Control( ID_ANCHOR );
	if ( c == nullptr ) {
		return;
	}
	int32_t px = 0, py = 0;
	if ( g_GameConsoleServices.getDragScroll == nullptr || !g_GameConsoleServices.getDragScroll( px, py ) ) {
		c->Hide();
		c->Disable();
		return;
	}
	float rx = 0.0f, ry = 0.0f;
	GameInterface::PixelToRelative( rx, ry, px, py );
	// Centres the anchor on the point where the drag began: at 0.5 with a width of 0.04 its left
	// edge lies at 0.48.
	c->SetPosition( rx - c->GetWidth() * 0.5f, ry - c->GetHeight() * 0.5f );
	const int32_t image = side == 2 ? 188 : 220;
	// The image is set only when it differs from the last one, which happens at the first drag and
	// after a change of side.
	if ( image != anchorImage ) {
		SetImage( c, image, false );
		anchorImage = image;
	}
	c->Show();
	c->Enable();
	if ( g_ConsoleTargeting.showCursor != nullptr ) {
		g_ConsoleTargeting.showCursor( 9 );
	}
}

// Walks the rows in order and returns the first match: type 30 is in the row of context 18, so it
// gives 18, while type 25 is in no row and gives CONTEXT_NONE.
int32_t GameConsole::BuildingContext( int32_t type ) {
	for ( const ContextRow &row : BUILDING_CONTEXTS ) {
		for ( int32_t t : row.types ) {
			if ( t == -1 ) {
				break;
			}
			if ( t == type ) {
				return row.context;
			}
		}
	}
	return CONTEXT_NONE;
}

/*
================
GameConsole::UpdateInputContext

A context above the base one (other than 24 to 27) is popped; the selection's context is pushed unless the
current one is 24 to 27. Every kind but the spell panel and nothing releases the spell latch.
================
*/
void GameConsole::UpdateInputContext() {
	const int32_t kind = GetSelectionKind();
	int32_t		  current = g_GameConsoleServices.getInputContext != nullptr ? g_GameConsoleServices.getInputContext() : 0;
	// Contexts 24 to 27 hold their place: this method neither pops them nor pushes anything over
	// them.
	const bool	  modal = current >= 24 && current <= 27;
	// Popping the earlier selection's context before the new push keeps repeated refreshes from
	// piling contexts up. With context 2 current and a worker selection, 2 is popped and 1 pushed.
	if ( current != 0 && !modal ) {
		if ( g_GameConsoleServices.popInputContext != nullptr ) {
			g_GameConsoleServices.popInputContext();
		}
	}
	int32_t context = CONTEXT_NONE;
	switch ( kind ) {
		case KIND_BUILDING: {
			ConsoleBuildingView b;
			// If the building cannot be read, or its type is in no row, nothing is pushed and the
			// base context stays.
			context = g_GameConsoleServices.getSelectedBuilding != nullptr && g_GameConsoleServices.getSelectedBuilding( b ) ? BuildingContext( b.type ) : CONTEXT_NONE;
			break;
		}
		case KIND_WORKERS: context = 1; break;
		case KIND_ONE_UNIT:
		case KIND_UNITS: context = 2; break;
		case KIND_SPELLS:
			// Any side other than 1 and 2 gets context 255.
			context = side == 1 ? 22 : side == 2 ? 23 :
												   255;
			break;
		default: break;
	}
	// An empty selection keeps the latch, so the spell panel survives having nothing selected.
	if ( kind != KIND_SPELLS && kind != KIND_NOTHING ) {
		spellPanelOpen = false;
	}
	if ( context != CONTEXT_NONE && !modal && g_GameConsoleServices.pushInputContext != nullptr ) {
		g_GameConsoleServices.pushInputContext( context );
	}
	// A pending demolition belongs to the selected building, so it lapses as soon as the selection
	// is of another kind.
	if ( kind != KIND_BUILDING ) {
		demolishPending = false;
	}
}

/*
================
GameConsole::Refresh
================
*/
void GameConsole::Refresh() {
	if ( !bound ) {
		return;
	}
	// Must run before UpdateFatePowerFlag: it may release the spell latch, and the change is then
	// sent in the same refresh.
	UpdateInputContext();
	UpdateFatePowerFlag();
	UpdateReadout();
	UpdateCommandCard();
	ShowHelp();
}

/*
================
GameConsole::UpdateFatePowerFlag

The spell panel's latch is the fate-power flag the mission scripts watch: each change leaves as script input
(command 71 kind 101, 1 raised, 0 lowered), so that every machine sees it in the same step.
================
*/
void GameConsole::UpdateFatePowerFlag() {
	// Compares with the last value sent, so a refresh without a change queues no command, however
	// often it runs.
	if ( spellPanelOpen == sentFatePowerFlag ) {
		return;
	}
	sentFatePowerFlag = spellPanelOpen;
	g_GameCommandQueue.WriteScriptInput( SCRIPT_FATE_POWER_FLAG, spellPanelOpen ? 1 : 0, 0.0f, 0.0f, 0.0f );
}
