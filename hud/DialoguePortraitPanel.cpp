/*
 * Runs the two portraits of a dialogue, right and left, each made of a view area, a frame and a
 * name. Create looks the controls up once and starts with both portraits hidden; the view areas
 * then supply the viewports, which are read again whenever the layout changes. Opacity is kept
 * apart for background and unit on either side, giving four fades: StartFade records one and
 * Update moves it on. Both must be given times from the same clock.
 */
#include "hud/DialoguePortraitPanel.h"

#include "hud/GameInterface.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_TextControl.h"

namespace {

// The type test guards the cast, so an id that belongs to another kind of control counts as
// missing.
Q_ImageControl *FindImage( const UiWindow &w, int32_t id ) {
	Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == 0 ? static_cast<Q_ImageControl *>( c ) : nullptr;
}

Q_TextControl *FindText( const UiWindow &w, int32_t id ) {
	Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == 2 ? static_cast<Q_TextControl *>( c ) : nullptr;
}

void SetAlpha( Q_Control *c, float a ) {
	if ( c == nullptr ) {
		return;
	}
	Q_Color colour;
	c->GetColor( colour );
	colour.SetAlpha( a );
	c->SetColor( colour );
}

void SetTextAlpha( Q_TextControl *t, float a ) {
	if ( t != nullptr ) {
		Q_Color colour = t->GetTextColor();
		colour.SetAlpha( a );
		t->SetTextColor( colour );
	}
}

// Read back as a byte, so the result comes in steps of 1/255: a byte of 128 gives about 0.502. A
// missing control counts as fully transparent.
float GetAlpha( const Q_Control *c ) {
	if ( c == nullptr ) {
		return 0.0f;
	}
	Q_Color colour;
	c->GetColor( colour );
	return static_cast<float>( colour.GetAlphaByte() ) / 255.0f;
}

void SetImage( Q_ImageControl *c, int32_t image ) {
	if ( c != nullptr ) {
		c->SetImage( image );
	}
}

// A missing control gives the default rectangle.
PortraitRect RectOf( const Q_Control *c ) {
	PortraitRect r;
	if ( c != nullptr ) {
		r.x = c->GetX();
		r.y = c->GetY();
		r.width = c->GetWidth();
		r.height = c->GetHeight();
	}
	return r;
}

} // namespace

DialoguePortraitPanel *GetDialoguePortraitPanel() {
	UiWindow *w = g_GameInterface.portraitPanel;
	// The layout id is what tells that the window really is this class; without that match the
	// cast would not be valid.
	return w != nullptr && w->GetLayoutId() == GameInterface::LAYOUT_PORTRAIT ? static_cast<DialoguePortraitPanel *>( w ) :
																				nullptr;
}

DialoguePortraitPanel::DialoguePortraitPanel()
	: barTop( nullptr ), barBottom( nullptr ), rightArea( nullptr ), leftArea( nullptr ), rightFrame( nullptr ),
	  leftFrame( nullptr ), rightName( nullptr ), leftName( nullptr ), rightUnitAlpha( 1.0f ), leftUnitAlpha( 1.0f ) {}

DialoguePortraitPanel::~DialoguePortraitPanel() {}

/*
================
DialoguePortraitPanel::Create

A missing control leaves its pointer null and the panel works without it.
================
*/
bool DialoguePortraitPanel::Create( int32_t layout ) {
	// The base class comes first, since the lookups in BindControls need its controls.
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	BindControls();
	return true;
}

void DialoguePortraitPanel::BindControls() {
	barTop = FindImage( *this, ID_BAR_TOP );
	barBottom = FindImage( *this, ID_BAR_BOTTOM );
	rightArea = FindImage( *this, ID_RIGHT_VIEW );
	leftArea = FindImage( *this, ID_LEFT_VIEW );
	rightFrame = FindImage( *this, ID_RIGHT_FRAME );
	leftFrame = FindImage( *this, ID_LEFT_FRAME );
	rightName = FindText( *this, ID_RIGHT_NAME );
	leftName = FindText( *this, ID_LEFT_NAME );
	// Needs the two area pointers, so it follows the lookups.
	TakeViewports();
	EnableRightPortrait( false );
	EnableLeftPortrait( false );
}

void DialoguePortraitPanel::TakeViewports() {
	right.SetViewportFromControl( RectOf( rightArea ) );
	left.SetViewportFromControl( RectOf( leftArea ) );
}

void DialoguePortraitPanel::UpdateLayout() {
	// The base class may move the controls, so the viewports are read after it.
	UiWindow::UpdateLayout();
	TakeViewports();
}

void DialoguePortraitPanel::Update( uint32_t time ) {
	UiWindow::Update( time );
	for ( int32_t f = 0; f < FADES; f++ ) {
		FadeState &s = fades[f];
		// A duration of 0 marks an idle slot, which also keeps the division below from meeting
		// zero.
		if ( s.duration == 0 ) {
			continue;
		}
		// Unsigned subtraction stays right when the clock wraps round between start and now.
		const uint32_t elapsed = time - s.start;
		if ( elapsed > s.duration ) {
			s.duration = 0;
			// Sets the exact target, however late the frame comes.
			Apply( f, s.to );
		} else {
			// A fade from 0 to 1 that started at 1000 and lasts 500 stands at 0.5 at time 1250.
			Apply( f, s.from + ( s.to - s.from ) * static_cast<float>( elapsed ) / static_cast<float>( s.duration ) );
		}
	}
}

void DialoguePortraitPanel::SetSide( int32_t side ) {
	// Any other side leaves the present images in place.
	if ( side != 1 && side != 2 ) {
		return;
	}
	const bool good = side == 1;
	SetImage( barTop, good ? 893 : 891 );
	SetImage( barBottom, good ? 892 : 890 );
	SetImage( rightFrame, good ? 962 : 964 );
	SetImage( leftFrame, good ? 962 : 964 );
}

void DialoguePortraitPanel::Enable( PortraitView &view, bool on, Q_Control *a, Q_Control *b, Q_Control *c ) {
	// The view's flag and its controls change together, so a hidden frame never surrounds an
	// enabled view.
	view.enabled = on;
	Q_Control *all[3] = { a, b, c };
	for ( Q_Control *x : all ) {
		if ( x != nullptr ) {
			if ( on ) {
				x->Show();
			} else {
				x->Hide();
			}
		}
	}
}

void DialoguePortraitPanel::EnableRightPortrait( bool on ) { Enable( right, on, rightArea, rightFrame, rightName ); }

void DialoguePortraitPanel::EnableLeftPortrait( bool on ) { Enable( left, on, leftArea, leftFrame, leftName ); }

void DialoguePortraitPanel::SetRightName( const Q_String &text ) {
	if ( rightName != nullptr ) {
		rightName->SetText( text );
	}
}

void DialoguePortraitPanel::SetLeftName( const Q_String &text ) {
	if ( leftName != nullptr ) {
		leftName->SetText( text );
	}
}

void DialoguePortraitPanel::SetRightPortraitColor( const Q_Color &c ) {
	if ( rightArea != nullptr ) {
		// The alpha of the colour is taken as well and replaces the area's background alpha; the
		// frame keeps its own.
		rightArea->SetColor( c );
	}
}

void DialoguePortraitPanel::SetLeftPortraitColor( const Q_Color &c ) {
	if ( leftArea != nullptr ) {
		leftArea->SetColor( c );
	}
}

Q_Color DialoguePortraitPanel::GetRightPortraitColor() const {
	Q_Color c;
	if ( rightArea != nullptr ) {
		rightArea->GetColor( c );
	}
	return c;
}

Q_Color DialoguePortraitPanel::GetLeftPortraitColor() const {
	Q_Color c;
	if ( leftArea != nullptr ) {
		leftArea->GetColor( c );
	}
	return c;
}

// Area and frame are set to the same value; the getter reads the area alone.
void DialoguePortraitPanel::SetRightBackgroundAlpha( float a ) {
	SetAlpha( rightArea, a );
	SetAlpha( rightFrame, a );
}

void DialoguePortraitPanel::SetLeftBackgroundAlpha( float a ) {
	SetAlpha( leftArea, a );
	SetAlpha( leftFrame, a );
}

float DialoguePortraitPanel::GetRightBackgroundAlpha() const { return GetAlpha( rightArea ); }

float DialoguePortraitPanel::GetLeftBackgroundAlpha() const { return GetAlpha( leftArea ); }

void DialoguePortraitPanel::SetRightUnitAlpha( float a ) {
	// Kept in a member because no control holds the unit's opacity; the name's text follows it.
	rightUnitAlpha = a;
	SetTextAlpha( rightName, a );
}

void DialoguePortraitPanel::SetLeftUnitAlpha( float a ) {
	leftUnitAlpha = a;
	SetTextAlpha( leftName, a );
}

// Counterpart of Apply: both must map a fade number to the same value, or a new fade would start
// from the wrong place.
float DialoguePortraitPanel::CurrentValue( int32_t fade ) const {
	switch ( fade ) {
		case FADE_RIGHT_BACKGROUND: return GetRightBackgroundAlpha();
		case FADE_LEFT_BACKGROUND: return GetLeftBackgroundAlpha();
		case FADE_RIGHT_UNIT: return rightUnitAlpha;
		default: return leftUnitAlpha;
	}
}

void DialoguePortraitPanel::Apply( int32_t fade, float value ) {
	switch ( fade ) {
		case FADE_RIGHT_BACKGROUND: SetRightBackgroundAlpha( value ); break;
		case FADE_LEFT_BACKGROUND: SetLeftBackgroundAlpha( value ); break;
		case FADE_RIGHT_UNIT: SetRightUnitAlpha( value ); break;
		default: SetLeftUnitAlpha( value ); break;
	}
}

void DialoguePortraitPanel::StartFade( int32_t fade, uint32_t duration, float target, uint32_t now ) {
	if ( fade < 0 || fade >= FADES ) {
		return;
	}
	FadeState &s = fades[fade];
	s.start = now;
	s.duration = duration;
	// Starting from the present value lets a new fade take over from a running one without a jump:
	// one stopped at 0.4 goes on from 0.4.
	s.from = CurrentValue( fade );
	s.to = target;
}
