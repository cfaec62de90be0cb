/*
 * Shows description boxes for hovered HUD items, with title, costs, requirement and description.
 * In each frame Update runs first: it turns the previous frame's requests into a visible flag and
 * hides both boxes. The show calls then register a new request and, if the flag is set, fill one
 * box and lay it out. A box gets its texts and numbers through g_InfoPanelServices, and the texts
 * must be set before the layout, which measures their height. The boxes do nothing until
 * InitSubPanels has found their controls.
 */
#include "hud/InfoPanel.h"

#include <cstdio>

#include "ui/Q_Control.h"
#include "ui/Q_TextControl.h"

// Static storage makes all hooks null until the game fills them in, so each use tests its pointer
// first.
InfoPanelServices g_InfoPanelServices;

namespace {

// Title and description text of each command type.
const int16_t COMMAND_TEXTS[25][2] = {
	{ 192, 193 },
	{ 206, 207 },
	{ 204, 205 },
	{ 194, 195 },
	{ 196, 197 },
	{ 198, 199 },
	{ 212, 213 },
	{ 210, 211 },
	{ 224, 225 },
	{ 216, 217 },
	{ 218, 219 },
	{ 174, 175 },
	{ 176, 177 },
	{ 178, 179 },
	{ 174, 175 },
	{ 318, 319 },
	{ 320, 321 },
	{ 180, 181 },
	{ 186, 187 },
	{ 188, 189 },
	{ 190, 191 },
	{ 182, 183 },
	{ 184, 185 },
	{ 226, 227 },
	{ 1040, 1041 },
};

// Skin animations by side and kind: c15, c16, c18, the cost frames, c21, the separators, c25, c29, the dividers.
const int16_t SKINS[2][2][9] = {
	{ { 409, 418, 416, 413, 412, 410, 414, 411, 417 }, { 419, 428, 426, 423, 422, 420, 424, 421, 427 } },
	{ { 444, 453, 451, 448, 447, 445, 449, 446, 452 }, { 454, 463, 461, 458, 457, 455, 459, 456, 462 } },
};

constexpr int32_t TEXT_REQUIREMENT_LABEL = 229;
constexpr int32_t TEXT_DESCRIPTION_LABEL = 261;
// Gap and margin are in the same units as the control positions, fractions of the screen height.
constexpr float	  DESCRIPTION_GAP = 0.02f;
constexpr float	  BOTTOM_MARGIN = 0.01f;

// Gives null for a null control as well as for one of another class, so callers need a single
// test.
Q_TextControl *AsText( Q_Control *c ) {
	return dynamic_cast<Q_TextControl *>( c );
}

// A missing control counts as being at 0.
float TopOf( const Q_Control *c ) {
	return c != nullptr ? c->GetY() : 0.0f;
}

} // namespace

// Columns follow the C_ indices of the header, so column 5 (C_COST1_FRAME) is 289 for kind 0 and
// 313 for kind 1. Rows are moved and shown as index ranges, so the controls of one row must stay
// next to each other.
const int32_t InfoSubPanel::CONTROL_IDS[2][CONTROLS] = {
	{ 277, 278, 279, 280, 281, 289, 288, 290, 291, 293, 292, 294, 295, 297, 296, 298, 300, 285, 284, 282, 286, 287, 283 },
	{ 299, 321, 322, 319, 320, 313, 312, 311, 314, 323, 316, 315, 318, 309, 308, 307, 310, 304, 305, 306, 301, 302, 303 },
};

/*
================
InfoSubPanel::Init

A template without some of the controls leaves those out (they are never drawn or moved).
================
*/
bool InfoSubPanel::Init( UiWindow *window, int32_t k ) {
	if ( window == nullptr || k < 0 || k > 1 ) {
		return false;
	}
	kind = k;
	for ( int32_t i = 0; i < CONTROLS; i++ ) {
		controls[i] = window->FindControl( CONTROL_IDS[k][i] );
	}
	// The row offsets are kept relative to the background's top, so they hold wherever the box is
	// moved later. They have to be read here, while the rows still stand where the template put
	// them; Layout moves them.
	const float top = TopOf( controls[C_BACK] );
	rowOffsets[0] = TopOf( controls[C_EXTRA_ICON] ) - top;
	rowOffsets[1] = TopOf( controls[C_COST1_FRAME] ) - top;
	rowOffsets[2] = TopOf( controls[C_REQ_DIVIDER] ) - top;
	created = true;
	return true;
}

void InfoSubPanel::SetSide( int32_t s ) {
	// Before Init the call is dropped and the side is not remembered, so it has to be made again
	// afterwards.
	if ( !created || s == side ) {
		return;
	}
	side = s;
	// A side other than 1 or 2 is recorded, but the box keeps its present skin and colours.
	if ( s != 1 && s != 2 ) {
		return;
	}
	const int16_t *skin = SKINS[s - 1][kind];
	// Pairs a control with a column of its SKINS row. For side 2 and kind 0, C_COST1_FRAME uses
	// column 3 and gets animation 448.
	const int32_t  targets[][2] = {
		 { C_BACK, 0 },
		 { C_DECOR, 1 },
		 { C_EXTRA_ICON, 2 },
		 { C_COST1_FRAME, 3 },
		 { C_COST2_FRAME, 3 },
		 { C_COST3_FRAME, 3 },
		 { C_COST1_ICON, 4 },
		 { C_COST1_SEP, 5 },
		 { C_COST2_SEP, 5 },
		 { C_COST3_SEP, 5 },
		 { C_COST2_ICON, 6 },
		 { C_COST3_ICON, 7 },
		 { C_REQ_DIVIDER, 8 },
		 { C_DESC_DIVIDER, 8 },
	};
	if ( g_InfoPanelServices.setImage != nullptr ) {
		for ( const auto &t : targets ) {
			if ( controls[t[0]] != nullptr ) {
				g_InfoPanelServices.setImage( controls[t[0]], skin[t[1]] );
			}
		}
	}
	const Q_Color white( 1.0f, 1.0f, 1.0f, 1.0f ), black( 0.0f, 0.0f, 0.0f, 1.0f );
	// Requirement and description texts are partly transparent: black for side 1, white for side
	// 2.
	const Q_Color light = s == 1 ? Q_Color( 0.0f, 0.0f, 0.0f, 0.65f ) : Q_Color( 1.0f, 1.0f, 1.0f, 0.75f );
	const int32_t headings[] = { C_TITLE, C_EXTRA, C_COST1, C_COST2, C_COST3 };
	for ( int32_t i : headings ) {
		if ( Q_TextControl *t = AsText( controls[i] ) ) {
			t->SetTextColor( white );
		}
	}
	for ( int32_t i : { C_REQ_LABEL, C_DESC_LABEL } ) {
		if ( Q_TextControl *t = AsText( controls[i] ) ) {
			t->SetTextColor( s == 1 ? black : white );
		}
	}
	for ( int32_t i : { C_REQ, C_DESC } ) {
		if ( Q_TextControl *t = AsText( controls[i] ) ) {
			t->SetTextColor( light );
		}
	}
}

void InfoSubPanel::HideAll() {
	for ( Q_Control *c : controls ) {
		if ( c != nullptr ) {
			c->Hide();
		}
	}
}

void InfoSubPanel::MoveTop( float top ) {
	// All controls move by the same distance, so the spacing inside the box is kept.
	const float dy = top - GetTop();
	for ( Q_Control *c : controls ) {
		if ( c != nullptr ) {
			c->SetPosition( c->GetPositionVector().x, c->GetY() + dy );
		}
	}
}

float InfoSubPanel::GetTop() const {
	return TopOf( controls[C_BACK] );
}

void InfoSubPanel::SetText( int32_t index, const Q_String &text ) {
	if ( Q_TextControl *t = AsText( controls[index] ) ) {
		t->SetText( text );
	}
}

void InfoSubPanel::SetTextById( int32_t index, int32_t textId ) {
	Q_String text;
	// The game's text is preferred; without the hook or the row, the control is given the id to
	// resolve itself.
	if ( g_InfoPanelServices.getText != nullptr && g_InfoPanelServices.getText( textId, text ) ) {
		SetText( index, text );
	} else if ( Q_TextControl *t = AsText( controls[index] ) ) {
		t->SetTextId( textId );
	}
}

void InfoSubPanel::SetCost( int32_t index, int32_t amount, bool red ) {
	// The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16 bytes
	// always suffice.
	char text[16];
	std::snprintf( text, sizeof( text ), "%d", amount );
	SetText( index, Q_String( text ) );
	if ( Q_TextControl *t = AsText( controls[index] ) ) {
		// The colour is set both ways, so red from an earlier item does not stay on an affordable
		// one.
		t->SetTextColor( red ? Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ) : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) );
	}
}

bool InfoSubPanel::IsCostShort( int32_t amount, int32_t stock ) {
	// Holding exactly the amount is enough: 100 against a cost of 100 is not short.
	return stock < amount;
}

bool InfoSubPanel::IsPopulationShort( int32_t cost, int32_t used, int32_t capacity ) {
	// With 48 in use and a capacity of 50, a cost of 2 still fits and a cost of 3 is short. A cost
	// of 0 is never short, even when the capacity is already exceeded.
	return cost != 0 && capacity < used + cost;
}

bool InfoSubPanel::CommandTexts( int32_t type, int32_t &title, int32_t &description ) {
	// On failure the two outputs are left untouched.
	if ( type < 0 || type > 24 ) {
		return false;
	}
	title = COMMAND_TEXTS[type][0];
	description = COMMAND_TEXTS[type][1];
	return true;
}

void InfoSubPanel::MoveRow( int32_t first, int32_t last, float top ) {
	// The first control lands on the given top and the rest of the row follows by the same
	// distance.
	const float dy = top - TopOf( controls[first] );
	for ( int32_t i = first; i <= last; i++ ) {
		if ( controls[i] != nullptr ) {
			controls[i]->SetPosition( controls[i]->GetPositionVector().x, controls[i]->GetY() + dy );
		}
	}
}

void InfoSubPanel::ShowRow( int32_t first, int32_t last ) {
	for ( int32_t i = first; i <= last; i++ ) {
		if ( controls[i] != nullptr ) {
			controls[i]->Show();
		}
	}
}

/*
================
InfoSubPanel::Layout

costRow: 0 none, 1 the whole cost row, 3 only cost 3 (the spell's). The rows take the measured offsets in turn;
the description follows the requirement text, or takes the next offset. At least 0.2 high, bottom at 0.7239583.
================
*/
void InfoSubPanel::Layout( bool extraRow, int32_t costRow, bool requirementRow ) {
	// Rows left from the last content would otherwise remain visible, as only the wanted ones are
	// shown below.
	HideAll();
	if ( controls[C_BACK] == nullptr ) {
		return;
	}
	ShowRow( C_BACK, C_TITLE );
	const float top = GetTop();
	// Counts the offsets used so far, so a row left out leaves no hole. Without the extra row, the
	// cost row takes offset 0 and the requirement row offset 1.
	int32_t		next = 0;
	if ( extraRow ) {
		MoveRow( C_EXTRA_ICON, C_EXTRA, top + rowOffsets[next++] );
		ShowRow( C_EXTRA_ICON, C_EXTRA );
	}
	if ( costRow == 1 ) {
		MoveRow( C_COST1_FRAME, C_COST3, top + rowOffsets[next++] );
		ShowRow( C_COST1_FRAME, C_COST3 );
	} else if ( costRow == 3 ) {
		MoveRow( C_COST3_FRAME, C_COST3, top + rowOffsets[next++] );
		ShowRow( C_COST3_FRAME, C_COST3 );
	}
	float descriptionTop = top + ( next < 3 ? rowOffsets[next] : rowOffsets[2] );
	if ( requirementRow ) {
		MoveRow( C_REQ_DIVIDER, C_REQ, top + ( next < 3 ? rowOffsets[next] : rowOffsets[2] ) );
		ShowRow( C_REQ_DIVIDER, C_REQ );
		const Q_TextControl *req = AsText( controls[C_REQ] );
		// Long requirement text pushes the description down. With the text at 0.50, a text height
		// of 0.04 and a margin of 0.005, the description row starts at 0.50 + 0.04 + 0.01 + 0.02 =
		// 0.57.
		descriptionTop = TopOf( controls[C_REQ] ) + ( req != nullptr ? req->GetTextHeight() + 2.0f * req->GetVerticalMargin() : 0.0f ) +
						 DESCRIPTION_GAP;
	}
	MoveRow( C_DESC_DIVIDER, C_DESC, descriptionTop );
	ShowRow( C_DESC_DIVIDER, C_DESC );
	const Q_TextControl *desc = AsText( controls[C_DESC] );
	// Measured from the box top to the end of the description. With the top at 0.40 and a text
	// 0.03 high at 0.55, this gives 0.19, which is raised to 0.2.
	height = TopOf( controls[C_DESC] ) + ( desc != nullptr ? desc->GetTextHeight() : 0.0f ) + BOTTOM_MARGIN - top;
	if ( height < MIN_HEIGHT ) {
		height = MIN_HEIGHT;
	}
	// Done last because the height is known only now. The box grows upwards from its fixed bottom:
	// a height of 0.2 puts the top at 0.5239583.
	MoveTop( BOTTOM - height );
}

void InfoSubPanel::ShowCommand( int32_t type ) {
	int32_t title = 0, description = 0;
	// An unknown type returns before anything is changed, so the box stays as Update left it,
	// hidden.
	if ( !created || !CommandTexts( type, title, description ) ) {
		return;
	}
	content = CONTENT_COMMAND;
	shownId[0] = type;
	SetTextById( C_TITLE, title );
	SetTextById( C_DESC_LABEL, TEXT_DESCRIPTION_LABEL );
	SetTextById( C_DESC, description );
	Layout( false, 0, false );
}

/*
================
InfoSubPanel::Show

Costs go white, then red when the stock does not reach them; map objects use the generic layout.
================
*/
void InfoSubPanel::Show( int32_t c, int32_t id, int32_t flags ) {
	if ( !created || c < CONTENT_GEAR || c > CONTENT_SPELL ) {
		return;
	}
	// Skips asking the game again while the same object stays hovered. The test on content is
	// needed as well: other content overwrites the texts, and shownId starts at 0 for objects,
	// which would otherwise match object 0 on first use.
	if ( c == CONTENT_OBJECT && content == CONTENT_OBJECT && shownId[c] == id ) {
		Layout( false, 0, false ); // the texts stand; the box is laid out again
		return;
	}
	content = c;
	shownId[c] = id;
	// Returning without a layout leaves the box hidden, because the panel's update has already
	// hidden all its controls.
	if ( id == -1 || g_InfoPanelServices.getLocalPlayer == nullptr || g_InfoPanelServices.getLocalPlayer() == -1 ) {
		return;
	}
	InfoDescription d;
	if ( g_InfoPanelServices.describe == nullptr || !g_InfoPanelServices.describe( c, id, flags, d ) ) {
		return;
	}
	SetText( C_TITLE, d.title );
	SetTextById( C_DESC_LABEL, TEXT_DESCRIPTION_LABEL );
	SetText( C_DESC, d.description );
	if ( d.hasCosts ) {
		const int32_t amounts[3] = { C_COST1, C_COST2, C_COST3 };
		const int32_t icons[3] = { C_COST1_ICON, C_COST2_ICON, C_COST3_ICON };
		for ( int32_t i = 0; i < 3; i++ ) {
			// Only the third cost can stand for population; the first two are always compared with
			// the stock.
			const bool red = i == 2 && d.population ? IsPopulationShort( d.costs[2], d.populationUsed, d.populationCapacity ) : IsCostShort( d.costs[i], d.stock[i] );
			SetCost( amounts[i], d.costs[i], red );
			// A negative icon means the skin's own image stays.
			if ( d.costIcons[i] >= 0 && controls[icons[i]] != nullptr && g_InfoPanelServices.setImage != nullptr ) {
				g_InfoPanelServices.setImage( controls[icons[i]], d.costIcons[i] );
			}
		}
	}
	const bool requirement = !d.requirement.IsEmpty();
	if ( requirement ) {
		SetTextById( C_REQ_LABEL, TEXT_REQUIREMENT_LABEL );
		SetText( C_REQ, d.requirement );
	}
	// All texts are in place by now, so Layout can measure them. Heroes, buildings and units get
	// the cost row even without costs, while gear and techniques get it only when there are some.
	// A spell never shows its requirement.
	switch ( c ) {
		case CONTENT_HERO:
			SetText( C_EXTRA, d.extra );
			Layout( true, 1, requirement );
			break;
		case CONTENT_SPELL:
			Layout( false, 3, false );
			break;
		case CONTENT_GEAR:
		case CONTENT_TECHNIQUE:
			Layout( false, d.hasCosts ? 1 : 0, requirement );
			break;
		case CONTENT_BUILDING:
		case CONTENT_UNIT:
			Layout( false, 1, requirement );
			break;
		default:
			Layout( false, 0, false );
			break;
	}
}

// ---- the panel ----

bool InfoPanel::Create( int32_t layout ) {
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	// The lookups need the window's controls, so they come after the base class has created it.
	InitSubPanels();
	return true;
}

void InfoPanel::InitSubPanels() {
	sub[0].Init( this, 0 );
	sub[1].Init( this, 1 );
	SetAcceptsInput( false );
}

void InfoPanel::SetSide( int32_t side ) {
	// Has an effect only once InitSubPanels has run.
	sub[0].SetSide( side );
	sub[1].SetSide( side );
}

void InfoPanel::Update() {
	// Without a tick hook the time stays 0, the hover time never grows and no box appears.
	UpdateAt( g_InfoPanelServices.getTickCount != nullptr ? g_InfoPanelServices.getTickCount() : 0u );
}

/*
================
InfoPanel::UpdateAt

Tick differences are taken modulo 2^32, so the counter's wrap changes nothing.
================
*/
void InfoPanel::UpdateAt( uint32_t now ) {
	// A start value of 0 means that timer is not running. For a hover starting at tick 1000, the
	// box is still hidden at 1750 and visible from 1751. A new request while the leave timer runs
	// clears it and keeps visible set, which is why the next button shows its box at once.
	if ( requested ) {
		leaveStart = 0;
		if ( !visible ) {
			if ( hoverStart == 0 ) {
				hoverStart = now;
			}
			visible = now - hoverStart > HOVER_MS;
		}
	} else {
		hoverStart = 0;
		if ( visible ) {
			if ( leaveStart == 0 ) {
				leaveStart = now;
			}
			// Once this turns false, a later hover has to wait the full 750 ms again, since
			// hoverStart was cleared above.
			visible = !( now - leaveStart > LEAVE_MS );
		}
	}
	// The request counts for one update only, so a hovered item has to ask again in each frame.
	requested = false;
	sub[0].HideAll();
	sub[1].HideAll();
}

bool InfoPanel::Request() {
	// Recorded even while nothing may be shown yet; this is what starts and feeds the hover timer.
	requested = true;
	return visible;
}

void InfoPanel::ShowCommand( int32_t type ) {
	// Request comes first, so a type out of range still counts as hovering.
	if ( Request() && type >= 0 && type <= 24 ) {
		// Types 11 to 22 belong to the console's box, the others to the command card's: 14 goes to
		// box 0, 23 to box 1.
		sub[type >= 11 && type <= 22 ? 0 : 1].ShowCommand( type );
	}
}

void InfoPanel::ShowBuilding( int32_t type, bool consoleBox ) {
	if ( Request() ) {
		sub[consoleBox ? 0 : 1].Show( InfoSubPanel::CONTENT_BUILDING, type, 0 );
	}
}

void InfoPanel::ShowUnit( int32_t type ) {
	if ( Request() ) {
		sub[1].Show( InfoSubPanel::CONTENT_UNIT, type, 0 );
	}
}

void InfoPanel::ShowHeroUnit( int32_t type ) {
	if ( Request() ) {
		sub[1].Show( InfoSubPanel::CONTENT_HERO, type, 0 );
	}
}

void InfoPanel::ShowTechnique( int32_t type, bool showCosts ) {
	if ( Request() ) {
		sub[1].Show( InfoSubPanel::CONTENT_TECHNIQUE, type, showCosts ? 1 : 0 );
	}
}

void InfoPanel::ShowBattleGear( int32_t gear, bool purchased, bool purchase, bool use ) {
	if ( Request() ) {
		// The three choices are packed as bits, so purchased and use together give 5.
		sub[1].Show( InfoSubPanel::CONTENT_GEAR, gear, ( purchased ? 1 : 0 ) | ( purchase ? 2 : 0 ) | ( use ? 4 : 0 ) );
	}
}

void InfoPanel::ShowGlobalSpell( int32_t type ) {
	if ( Request() ) {
		sub[1].Show( InfoSubPanel::CONTENT_SPELL, type, 0 );
	}
}

void InfoPanel::ShowGameplayEffect( int32_t type ) {
	if ( Request() ) {
		// Shares the battle gear content; flag 8 lies outside the gear's bits 1, 2 and 4, so the
		// game's description can tell the two apart.
		sub[1].Show( InfoSubPanel::CONTENT_GEAR, type, 8 );
	}
}

void InfoPanel::ShowPlaceOfPower( int32_t place ) {
	if ( Request() ) {
		sub[1].Show( InfoSubPanel::CONTENT_PLACE_OF_POWER, place, 0 );
	}
}

void InfoPanel::ShowMapObject( int32_t type ) {
	if ( Request() ) {
		// Repeated calls with the same type take the short path in Show, which only lays the box
		// out again.
		sub[1].Show( InfoSubPanel::CONTENT_OBJECT, type, 0 );
	}
}
