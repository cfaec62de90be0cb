#ifndef HUD_CINEMATICTEXTOVERLAY_H
#define HUD_CINEMATICTEXTOVERLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_String.h"
#include "hud/OverlayPrimitives.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	CinematicTextOverlay

	A screen rectangle (relative units) holding a fixed number of text lines
	that fade in, hold and fade out on the game clock's frame time. A line
	that expires lets the lines below it glide up into its place; a text
	wider than the rectangle is wrapped at spaces; the newest line pushes the
	oldest out when the overlay is full. Lines are preallocated by Create.

	Main thread only.

===============================================================================
*/

struct OverlayTextLine {
	Q_TextLine	   line;
	uint32_t	   start = 0;
	uint32_t	   fadeInEnd = 0;
	uint32_t	   fadeOutStart = 0;
	uint32_t	   end = 0;
	Q_Color		   color;
	// The text as added, how many times it came within the merge time, and when it came last.
	std::u16string added;
	uint32_t	   repeats = 1;
	uint32_t	   lastAdded = 0;
};

class CinematicTextOverlay {
public:
	static constexpr float	  SCROLL_STEP = 0.2f;
	static constexpr float	  DEFAULT_BACKGROUND_ALPHA = 0.35f;
	static constexpr uint32_t AUTO_CLEAR_MARGIN = 100;
	static constexpr uint32_t MERGE_MS = 5000;

	CinematicTextOverlay();

	// Reset, then the defaults (10000 ms, fades 200 ms, opaque white), the font and spacing, alignment 0.
	void Bind( Q_FontHandle font, float lineSpacing );
	// The rectangle and line height; capacity = height / pitch truncated; all lines free.
	void Create( float left, float top, float width, float height, float lineHeight );
	// Every field cleared and the lines freed.
	void Reset();

	void SetAlignment( int32_t alignment );
	void SetFade( uint32_t fadeIn, uint32_t fadeOut );
	void SetColor( const Q_Color &c ) { defaultColor = c; }
	void SetDuration( uint32_t ms ) { defaultDuration = ms; }
	void SetAutoClear( bool on ) { autoClear = on; }
	void SetBackground( bool on ) { background = on; }
	// With merging on, a one-line text that is on show in the same colour and came within MERGE_MS shows on
	// that line again with its count ("text (3)") and holds for its time from now, instead of a new line.
	void SetMergeRepeats( bool on ) { mergeRepeats = on; }

	void AddLine( const Q_String &text );
	void AddLine( const Q_String &text, const Q_Color &color );
	void AddLine( const Q_String &text, uint32_t duration, const Q_Color &color );
	void AddLine( const Q_String &text, uint32_t duration );
	void AddText( const Q_String &text, const Q_Color &color, uint32_t duration, uint32_t fadeIn, uint32_t fadeOut );
	void AddText( const std::u16string &text, const Q_Color &color, uint32_t duration, uint32_t fadeIn,
				  uint32_t fadeOut );
	void AddSingleLine( const std::u16string &text, const Q_Color &color, uint32_t duration, uint32_t fadeIn,
						uint32_t fadeOut );
	void Clear();
	void Draw();

	uint32_t			   GetLineCount() const { return static_cast<uint32_t>( shown.size() ); }
	uint32_t			   GetCapacity() const { return capacity; }
	float				   GetPitch() const { return pitch; }
	bool				   IsCreated() const { return created; }
	bool				   IsScrolling() const { return scrolling; }
	float				   GetScrollOffset() const { return scrollOffset; }
	int32_t				   GetAlignment() const { return alignment; }
	// The line on show at the index (oldest first); null past the end.
	const OverlayTextLine *GetLine( uint32_t index ) const {
		return index < shown.size() ? &lines[shown[index]] : nullptr;
	}
	// Where the last Draw placed the first line (relative units), and the background quad's alpha (0 none).
	float		 GetLastTop() const { return lastTop; }
	float		 GetLastBackgroundAlpha() const { return lastBackgroundAlpha; }
	// The alpha factor of a line at the time (1 while it holds).
	static float FadeFactor( const OverlayTextLine &line, uint32_t now );

private:
	void AlignLine( OverlayTextLine &line ) const;
	bool MergeRepeat( const std::u16string &text, const Q_Color &color, uint32_t duration, uint32_t fadeOut );

	bool						 created;
	bool						 mergeRepeats = false;
	bool						 autoClear;
	bool						 background;
	Q_Color						 backgroundColor;
	float						 backgroundAlpha;
	float						 top, left, width, height;
	uint32_t					 capacity;
	float						 pitch;
	int32_t						 alignment;
	float						 lineSpacing;
	float						 lineHeight;
	Q_FontHandle				 font;
	std::vector<OverlayTextLine> lines;
	std::vector<uint32_t>		 shown; // indices into lines, oldest first
	std::vector<uint32_t>		 freeLines;
	bool						 scrolling;
	float						 scrollOffset;
	uint32_t					 defaultDuration;
	uint32_t					 defaultFadeIn;
	uint32_t					 defaultFadeOut;
	Q_Color						 defaultColor;
	Q_TextLine					 measure;
	OverlayTexturedQuad			 backgroundQuad;
	float						 lastTop;
	float						 lastBackgroundAlpha;
};

// The clock the overlays read (the game clock's frame time); null reads 0.
extern uint32_t ( *g_OverlayClock )();

// The five overlays of the game.
extern CinematicTextOverlay g_TitleOverlay;
extern CinematicTextOverlay g_CinematicTextOverlay;
extern CinematicTextOverlay g_SubtitleOverlay;
extern CinematicTextOverlay g_MessageOverlay;
extern CinematicTextOverlay g_NoticeOverlay;

// Binds all five to the font (spacing 0.00166) and creates them with line height 0.027.
void SetUpTextOverlays( Q_FontHandle font );
void ResetTextOverlays();
// The frame's order: nothing while a full-screen menu covers the game; in cinematic mode the cinematic text,
// else the messages, the subtitle box and (when the box is empty) the notices; then the titles.
void DrawTextOverlays( bool gameMenuOpen, bool cinematic );
// A subtitle or cinematic line: the same text to the cinematic text overlay and the subtitle box.
void AddCinematicLine( const Q_String &text );

// An interface text used as a format: only the first %u (or %s) takes the argument; every other '%' prints as
// it stands. Never reads further arguments.
Q_String FormatInterfaceText( const Q_String &format, uint32_t value );
Q_String FormatInterfaceText( const Q_String &format, const Q_String &value );

// The game notices (red, opaque) on the notice overlay; the text lookups go through the interface text table.
struct NoticeServices {
	bool ( *getInterfaceText )( int32_t id, Q_String &out ) = nullptr;
	bool ( *getPlayerName )( int32_t slot, Q_String &out ) = nullptr;
	int32_t ( *getPlayerSide )( int32_t slot ) = nullptr;
};
extern NoticeServices g_NoticeServices;

void PostCaptureNotice( int32_t slot );
void PostSideNotice( int32_t slot );
void PostCountdownNotice( uint32_t seconds );
void PostLocalPlayerNotice();

#endif
