/*
 * Turns strings into fading lines inside screen rectangles, and builds the game's overlays and
 * notices on top of that. Text enters through AddLine, is wrapped or merged by AddText, and takes
 * a preallocated line in AddSingleLine; Draw drops expired lines, then places and fades the rest.
 * A line is known by its index, held either in the list on show or in the free list.
 * SetUpTextOverlays has to run first, because an overlay that is not created ignores both adding
 * and drawing.
 */
#include "hud/CinematicTextOverlay.h"

#include <algorithm>
#include <string>

#include "hud/OverlayPrimitives.h"
#include "render/device/Q_Rasterizer.h"

uint32_t ( *g_OverlayClock )() = nullptr;

CinematicTextOverlay g_TitleOverlay;
CinematicTextOverlay g_CinematicTextOverlay;
CinematicTextOverlay g_SubtitleOverlay;
CinematicTextOverlay g_MessageOverlay;
CinematicTextOverlay g_NoticeOverlay;
NoticeServices		 g_NoticeServices;

namespace {

// With no clock the time stands still at 0, so a line whose times are not zero never reaches its
// end.
uint32_t Now() { return g_OverlayClock != nullptr ? g_OverlayClock() : 0u; }

// Text-line alignment (0 centre, 1 left, 2 right) for an overlay alignment (0 left, 1 centre, 2 right).
int32_t TextLineAlignment( int32_t overlayAlignment ) {
	// Every value other than 0 and 2 ends up centred, including the 3 that Reset leaves behind.
	return overlayAlignment == 0 ? 1 : overlayAlignment == 2 ? 2 :
															   0;
}

std::u16string ToU16( const Q_String &s ) {
	// A std::u16string cannot be built from a null pointer, so a string without a buffer is read
	// as an empty literal.
	return std::u16string( s.GetBuffer() != nullptr ? s.GetBuffer() : u"", s.GetLength() );
}

} // namespace

CinematicTextOverlay::CinematicTextOverlay() { Reset(); }

// Clearing created makes adding and drawing do nothing until the next Create. The switches for
// auto clear, background and merging go as well, so they have to be set again after every Bind,
// which starts with this.
void CinematicTextOverlay::Reset() {
	created = autoClear = background = mergeRepeats = false;
	backgroundColor = Q_Color( 0xFF000000u );
	backgroundAlpha = DEFAULT_BACKGROUND_ALPHA;
	top = left = width = height = 0.0f;
	capacity = 0;
	pitch = 0.0f;
	alignment = 3;
	lineSpacing = lineHeight = 0.0f;
	font = nullptr;
	lines.clear();
	// Clearing alone would keep the vector's storage; this asks for it to be given back.
	lines.shrink_to_fit();
	shown.clear();
	freeLines.clear();
	scrolling = false;
	scrollOffset = 0.0f;
	defaultDuration = defaultFadeIn = defaultFadeOut = 0;
	defaultColor = Q_Color();
	measure = Q_TextLine();
	lastTop = 0.0f;
	lastBackgroundAlpha = 0.0f;
}

void CinematicTextOverlay::Bind( Q_FontHandle f, float spacing ) {
	// Has to come first, since it would wipe the font and defaults set below. The overlay is still
	// not created afterwards: Create follows, and takes the spacing stored here for its pitch.
	Reset();
	defaultDuration = 10000;
	defaultFadeIn = 200;
	defaultFadeOut = 200;
	defaultColor = Q_Color( 0xFFFFFFFFu );
	font = f;
	lineSpacing = spacing;
	alignment = 0;
}

void CinematicTextOverlay::Create( float l, float t, float w, float h, float lh ) {
	left = l;
	top = t;
	width = w;
	height = h;
	lineHeight = lh;
	lines.clear();
	shown.clear();
	freeLines.clear();
	pitch = lineHeight + lineSpacing;
	const float count = pitch > 0.0f ? height / pitch : 0.0f;
	// A height of 0.1083 with a pitch of 0.027 + 0.00166 = 0.02866 gives 3.78, so 3 lines. A pitch
	// that is not positive, or a count of 4096 or more, gives capacity 0, and AddSingleLine then
	// drops every text.
	capacity = count > 0.0f && count < 4096.0f ? static_cast<uint32_t>( count ) : 0u;
	lines.resize( capacity );
	shown.reserve( capacity );
	freeLines.reserve( capacity );
	// Pushed from high to low so that index 0 is at the back and is handed out first.
	for ( uint32_t i = capacity; i > 0; i-- ) {
		freeLines.push_back( i - 1 );
	}
	scrolling = false;
	scrollOffset = 0.0f;
	created = true;
}

void CinematicTextOverlay::SetAlignment( int32_t a ) {
	// An alignment set before Create is ignored, not remembered. Lines already on show are
	// realigned, because each one stores its own alignment.
	if ( !created ) {
		return;
	}
	alignment = a;
	for ( uint32_t i : shown ) {
		AlignLine( lines[i] );
	}
}

void CinematicTextOverlay::SetFade( uint32_t fadeIn, uint32_t fadeOut ) {
	defaultFadeIn = fadeIn;
	defaultFadeOut = fadeOut;
}

void CinematicTextOverlay::AlignLine( OverlayTextLine &l ) const {
	l.line.SetHorizontalAlignment( TextLineAlignment( alignment ) );
}

void CinematicTextOverlay::AddLine( const Q_String &text ) {
	AddText( text, defaultColor, defaultDuration, defaultFadeIn, defaultFadeOut );
}

void CinematicTextOverlay::AddLine( const Q_String &text, const Q_Color &color ) {
	AddText( text, color, defaultDuration, defaultFadeIn, defaultFadeOut );
}

void CinematicTextOverlay::AddLine( const Q_String &text, uint32_t duration, const Q_Color &color ) {
	AddText( text, color, duration, defaultFadeIn, defaultFadeOut );
}

void CinematicTextOverlay::AddLine( const Q_String &text, uint32_t duration ) {
	AddText( text, defaultColor, duration, defaultFadeIn, defaultFadeOut );
}

void CinematicTextOverlay::AddText( const Q_String &text, const Q_Color &color, uint32_t duration, uint32_t fadeIn,
									uint32_t fadeOut ) {
	AddText( ToU16( text ), color, duration, fadeIn, fadeOut );
}

/*
================
CinematicTextOverlay::AddText

Wraps at spaces: a piece ends before the last space that still fits; a word wider than the overlay stands
alone on its line.
================
*/
void CinematicTextOverlay::AddText( const std::u16string &text, const Q_Color &color, uint32_t duration,
									uint32_t fadeIn, uint32_t fadeOut ) {
	if ( !created ) {
		return;
	}
	if ( autoClear ) {
		// The line gives up its fade-out and the margin from its hold: 10000 ms with a 200 ms fade
		// becomes 9700. A duration shorter than the two together is kept whole, which also keeps
		// the unsigned subtraction from wrapping round.
		if ( duration >= fadeOut + AUTO_CLEAR_MARGIN ) {
			duration -= fadeOut + AUTO_CLEAR_MARGIN;
		}
		Clear();
	}
	// The measuring line is shared by all additions. The wrapping below needs it to keep this text
	// until the end; AddSingleLine does not touch it, and MergeRepeat, which does, is called only
	// where no wrapping follows.
	measure.SetFont( font );
	measure.SetSize( pitch );
	measure.SetText( text );
	const std::u16string t = measure.GetText(); // a copy: the merge measures its counted text
	if ( measure.GetWidth() <= width ) {
		// Only a text that fits on one line can merge; wrapped pieces always become new lines.
		if ( mergeRepeats && MergeRepeat( t, color, duration, fadeOut ) ) {
			return;
		}
		AddSingleLine( t, color, duration, fadeIn, fadeOut );
		return;
	}
	const size_t n = t.size();
	size_t		 start = 0;
	auto		 widthTo = [&]( size_t endExclusive ) {
		// GetRangeWidth takes an inclusive last index, hence the - 1; an empty range counts as 0
		// so that it cannot run below start.
		return endExclusive > start ? measure.GetRangeWidth( static_cast<uint32_t>( start ), static_cast<uint32_t>( endExclusive - 1 ) ) : 0.0f;
	};
	size_t lastFit = std::u16string::npos; // the last space after start whose text before it fits
	size_t search = start;
	// Example with letters of equal width and room for just under 6: in "aaa bbb ccc" the space at
	// 3 fits and the one at 7 does not, so "aaa" is added and start moves to 4. Then "bbb" fits up
	// to 7 and the spaces run out. The tail "bbb ccc" is too wide, so it is split below at 7.
	while ( true ) {
		const size_t space = t.find( u' ', search );
		if ( space == std::u16string::npos ) {
			break;
		}
		if ( widthTo( space ) < width ) {
			lastFit = space;
			search = space + 1;
			continue;
		}
		// With no fitting space behind it, the first word is itself too wide and is cut at the
		// space that follows it.
		const size_t cut = lastFit != std::u16string::npos ? lastFit : space;
		AddSingleLine( t.substr( start, cut - start ), color, duration, fadeIn, fadeOut );
		start = cut + 1;
		lastFit = std::u16string::npos;
		search = start;
	}
	// Reached when the last cut fell on a space that ended the text.
	if ( start >= n ) {
		return;
	}
	// The loop tests only text that ends at a space, so the last word has not been measured yet
	// and may need one more break.
	if ( widthTo( n ) >= width && lastFit != std::u16string::npos && lastFit > start ) {
		AddSingleLine( t.substr( start, lastFit - start ), color, duration, fadeIn, fadeOut );
		start = lastFit + 1;
	}
	if ( start < n ) {
		AddSingleLine( t.substr( start ), color, duration, fadeIn, fadeOut );
	}
}

void CinematicTextOverlay::AddSingleLine( const std::u16string &text, const Q_Color &color, uint32_t duration,
										  uint32_t fadeIn, uint32_t fadeOut ) {
	if ( !created || capacity == 0 ) {
		return;
	}
	const uint32_t now = Now();
	// Each index is on show or free, so with no free line and a capacity above 0 there is an
	// oldest line to take. It goes at once, without a fade or the glide that Draw starts for
	// expired lines.
	if ( freeLines.empty() ) {
		freeLines.push_back( shown.front() );
		shown.erase( shown.begin() );
	}
	const uint32_t	 index = freeLines.back();
	OverlayTextLine &l = lines[index];
	freeLines.pop_back();
	l.line.SetFont( font );
	l.line.SetSize( lineHeight );
	l.line.SetVerticalAlignment( 1 );
	l.line.SetText( text );
	l.start = now;
	// The duration is the hold alone, with the fades outside it. Added at 1000 with 200, 10000 and
	// 200, the line is full at 1200, starts to fade at 11200 and ends at 11400.
	l.fadeInEnd = now + fadeIn;
	l.fadeOutStart = l.fadeInEnd + duration;
	l.end = l.fadeOutStart + fadeOut;
	l.color = color;
	// Kept without a count, so that a later repeat still matches once the line shows "text (2)".
	l.added = text;
	l.repeats = 1;
	l.lastAdded = now;
	AlignLine( l );
	shown.push_back( index );
}

/*
================
CinematicTextOverlay::MergeRepeat

The newest line on show of the same text and colour that came within the merge time takes the repeat: its count
goes up and it holds for the duration from now (a line fading out comes back). False when there is none, or the
counted text would no longer fit on one line.
================
*/
bool CinematicTextOverlay::MergeRepeat( const std::u16string &text, const Q_Color &color, uint32_t duration,
										uint32_t fadeOut ) {
	const uint32_t now = Now();
	for ( auto it = shown.rbegin(); it != shown.rend(); ++it ) {
		OverlayTextLine &l = lines[*it];
		// The gap runs from the latest arrival, not the first, so steady repeats go on merging.
		// Last added at 1000, a line takes a repeat at 6000 but not at 6001.
		if ( l.added != text || !( l.color == color ) || now - l.lastAdded > MERGE_MS || now >= l.end ) {
			continue;
		}
		std::u16string counted = text + u" (";
		for ( char c : std::to_string( l.repeats + 1 ) ) {
			counted += static_cast<char16_t>( c );
		}
		counted += u')';
		measure.SetText( counted );
		if ( measure.GetWidth() > width ) {
			// The caller then adds the plain text as a new line, which starts again at 1 and,
			// being newer, is found first by the next repeat.
			return false;
		}
		l.repeats++;
		l.lastAdded = now;
		l.line.SetText( counted );
		// Ends a fade-in still under way, so the line is at full strength straight away.
		l.fadeInEnd = std::min( l.fadeInEnd, now );
		// The later time wins, so a short repeat cannot cut a longer hold: one due to fade at
		// 11200 and repeated at 3000 for 10000 ms now fades at 13000.
		l.fadeOutStart = std::max( l.fadeOutStart, now + duration );
		l.end = l.fadeOutStart + fadeOut;
		AlignLine( l );
		return true;
	}
	return false;
}

void CinematicTextOverlay::Clear() {
	while ( !shown.empty() ) {
		// Only the index moves; the line object stays in place for its next use.
		freeLines.push_back( shown.back() );
		shown.pop_back();
	}
}

float CinematicTextOverlay::FadeFactor( const OverlayTextLine &l, uint32_t now ) {
	if ( now > l.fadeOutStart ) {
		// The spans are tested for 0 to avoid dividing by it. Fading from 11200 to 11400, a line
		// has factor 0.5 at 11300; fading in from 1000 to 1200, it has 0.25 at 1050.
		const uint32_t span = l.end - l.fadeOutStart;
		return span != 0 ? 1.0f - static_cast<float>( now - l.fadeOutStart ) / static_cast<float>( span ) : 0.0f;
	}
	if ( now < l.fadeInEnd ) {
		const uint32_t span = l.fadeInEnd - l.start;
		return span != 0 && now >= l.start ? static_cast<float>( now - l.start ) / static_cast<float>( span ) : 0.0f;
	}
	return 1.0f;
}

void CinematicTextOverlay::Draw() {
	lastBackgroundAlpha = 0.0f;
	if ( !created ) {
		return;
	}
	const uint32_t now = Now();
	bool		   expired = false;
	for ( size_t i = 0; i < shown.size(); ) {
		// Expired lines leave before anything is measured or placed. The index i stays put after
		// an erase, because the next entry has moved into it.
		if ( lines[shown[i]].end <= now ) {
			freeLines.push_back( shown[i] );
			shown.erase( shown.begin() + static_cast<std::ptrdiff_t>( i ) );
			expired = true;
		} else {
			i++;
		}
	}
	// The remaining lines have just moved up a place in the list, so an offset of one pitch draws
	// them near where they were. Several lines expiring together still give one pitch.
	if ( expired && !shown.empty() ) {
		scrolling = true;
		scrollOffset = 1.0f;
	}
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	if ( background && !shown.empty() ) {
		// A lone line takes the background with it as it fades; with more lines the background
		// stays at full strength.
		const float factor = shown.size() == 1 ? FadeFactor( lines[shown.front()], now ) : 1.0f;
		lastBackgroundAlpha = factor * backgroundAlpha;
		if ( w != 0 && h != 0 ) {
			OverlayTexturedQuad &quad = backgroundQuad;
			Q_Color				 c = backgroundColor;
			c.SetAlpha( lastBackgroundAlpha );
			// Relative units become pixels here. The height follows the number of lines on show,
			// not the height given to Create.
			quad.SetRect( left * static_cast<float>( w ), top * static_cast<float>( h ), width * static_cast<float>( w ),
						  static_cast<float>( shown.size() ) * pitch * static_cast<float>( h ) );
			quad.SetColor( c.value );
			QueueOverlayPrimitive( &quad );
		}
	}
	float y = top;
	if ( scrolling && !shown.empty() ) {
		// The step is taken per Draw and not per millisecond, so the glide lasts about five calls
		// at any frame rate. The first is drawn at 0.8 of a pitch.
		scrollOffset -= SCROLL_STEP;
		if ( scrollOffset <= 0.0f ) {
			scrolling = false;
			scrollOffset = 0.0f;
		}
		y = top + pitch * scrollOffset;
	}
	lastTop = y;
	const float x = alignment == 0 ? left : alignment == 2 ? left + width :
															 left + width / 2.0f;
	for ( uint32_t i : shown ) {
		OverlayTextLine &l = lines[i];
		const float		 factor = FadeFactor( l, now );
		Q_Color			 c = l.color;
		// Scaled from the line's own stored colour each time; writing the result back would make
		// the fade compound from frame to frame.
		c.SetAlpha( l.color.GetAlpha() * factor );
		l.line.SetSize( lineHeight );
		l.line.SetColor( c );
		l.line.SetPosition( x, y );
		l.line.Draw();
		y += pitch;
	}
}

/*
================
SetUpTextOverlays
================
*/
void SetUpTextOverlays( Q_FontHandle font ) {
	constexpr float		  SPACING = 0.00166f, HEIGHT = 0.027f;
	CinematicTextOverlay *all[5] = { &g_TitleOverlay, &g_CinematicTextOverlay, &g_SubtitleOverlay, &g_MessageOverlay,
									 &g_NoticeOverlay };
	// Bind resets each overlay, so the Create calls and switches below must come after it, and
	// SetAlignment after Create.
	for ( CinematicTextOverlay *o : all ) {
		o->Bind( font, SPACING );
	}
	g_TitleOverlay.Create( 0.0f, 0.01666f, 1.0f, 0.1083f, HEIGHT );
	g_TitleOverlay.SetAlignment( 1 );
	g_CinematicTextOverlay.Create( 0.15f, 0.8916f, 0.7f, 0.1083f, HEIGHT );
	g_CinematicTextOverlay.SetAlignment( 1 );
	g_SubtitleOverlay.Create( 0.025f, 0.025f, 0.95f, 0.09f, HEIGHT );
	g_SubtitleOverlay.SetAlignment( 1 );
	g_SubtitleOverlay.SetBackground( true );
	g_MessageOverlay.Create( 0.0083f, 0.0833f, 0.99375f, 0.6333f, HEIGHT );
	g_MessageOverlay.SetAlignment( 0 );
	g_MessageOverlay.SetMergeRepeats( true );
	g_NoticeOverlay.Create( 0.0f, 0.0654f, 1.0f, 0.4654f, HEIGHT );
	g_NoticeOverlay.SetAlignment( 1 );
}

// Leaves the overlays uncreated, so text added afterwards is dropped until SetUpTextOverlays runs
// again.
void ResetTextOverlays() {
	g_TitleOverlay.Reset();
	g_CinematicTextOverlay.Reset();
	g_SubtitleOverlay.Reset();
	g_MessageOverlay.Reset();
	g_NoticeOverlay.Reset();
}

void DrawTextOverlays( bool gameMenuOpen, bool cinematic ) {
	// Times are absolute, so lines go on ageing behind the menu, and those past their end are
	// dropped by the next Draw.
	if ( gameMenuOpen ) {
		return;
	}
	if ( cinematic ) {
		g_CinematicTextOverlay.Draw();
	} else {
		g_MessageOverlay.Draw();
		g_SubtitleOverlay.Draw();
		// Asked after the subtitle box has drawn, since that Draw removes its expired lines; asked
		// earlier, a dead subtitle would hold the notices back.
		if ( g_SubtitleOverlay.GetLineCount() == 0 ) {
			g_NoticeOverlay.Draw();
		}
	}
	g_TitleOverlay.Draw();
	FlushOverlayPrimitives();
}

void AddCinematicLine( const Q_String &text ) {
	// Both get the text because DrawTextOverlays shows one or the other by mode, so a change of
	// mode finds the line already there.
	g_CinematicTextOverlay.AddLine( text );
	g_SubtitleOverlay.AddLine( text );
}

/*
================
FormatInterfaceText

The text is data: a conversion other than the one expected is printed as it stands, never given an argument.
================
*/
namespace {

Q_String FormatOne( const Q_String &format, const std::u16string &value, char16_t conversion ) {
	std::u16string		 out;
	const std::u16string f = ToU16( format );
	bool				 filled = false;
	for ( size_t i = 0; i < f.size(); i++ ) {
		// A '%' at the very end has no conversion after it and is copied like a letter.
		if ( f[i] != u'%' || i + 1 >= f.size() ) {
			out.push_back( f[i] );
			continue;
		}
		// There is no escape for '%': "%%u" with 5 gives "%5", because the first sign is copied
		// and the second starts the conversion.
		if ( !filled && f[i + 1] == conversion ) {
			out += value;
			filled = true;
			i++;
		} else {
			out.push_back( f[i] );
		}
	}
	Q_String s;
	out.push_back( 0 );
	s.AssignWide( out.c_str() );
	return s;
}

} // namespace

Q_String FormatInterfaceText( const Q_String &format, uint32_t value ) {
	const std::string	 digits = std::to_string( value );
	const std::u16string v( digits.begin(), digits.end() );
	return FormatOne( format, v, u'u' );
}

Q_String FormatInterfaceText( const Q_String &format, const Q_String &value ) {
	return FormatOne( format, ToU16( value ), u's' );
}

/*
================
The game notices
================
*/
namespace {

const Q_Color NOTICE_RED( 0xFFFF0000u );

Q_String InterfaceText( int32_t id ) {
	Q_String s;
	// A missing lookup and a failed one both give an empty text, which is still added and takes up
	// a line.
	if ( g_NoticeServices.getInterfaceText == nullptr || !g_NoticeServices.getInterfaceText( id, s ) ) {
		return Q_String();
	}
	return s;
}

} // namespace

void PostCaptureNotice( int32_t slot ) {
	Q_String name;
	if ( g_NoticeServices.getPlayerName != nullptr ) {
		g_NoticeServices.getPlayerName( slot, name );
	}
	name.AppendWide( u" " );
	name.Append( InterfaceText( 21 ) );
	g_NoticeOverlay.AddLine( name, NOTICE_RED );
}

void PostSideNotice( int32_t slot ) {
	// Without the lookup the side counts as 0, which picks text 18 like every side but 1.
	const int32_t side = g_NoticeServices.getPlayerSide != nullptr ? g_NoticeServices.getPlayerSide( slot ) : 0;
	g_NoticeOverlay.AddLine( InterfaceText( side == 1 ? 19 : 18 ), NOTICE_RED );
}

void PostCountdownNotice( uint32_t seconds ) {
	// Holds for 2000 ms in place of the overlay's default, with the default fades still around it.
	g_NoticeOverlay.AddLine( FormatInterfaceText( InterfaceText( 22 ), seconds ), 2000u, NOTICE_RED );
}

void PostLocalPlayerNotice() { g_NoticeOverlay.AddLine( InterfaceText( 17 ), NOTICE_RED ); }
