#ifndef HUD_DIALOGUEPORTRAITPANEL_H
#define HUD_DIALOGUEPORTRAITPANEL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "hud/PortraitView.h"
#include "ui/UiWindow.h"

class Q_ImageControl;
class Q_TextControl;

/*
===============================================================================

	DialoguePortraitPanel

	The cinematic bars with the two speakers of a dialogue (layout 57): a
	right and a left portrait, each a view area whose colour is the
	portrait's fog colour, a side-styled frame and a name label, rendered
	by their PortraitViews. Scripts enable, fill, colour and fade them; the
	four fades (right and left background, right and left unit) run on the
	frame time.

===============================================================================
*/

class DialoguePortraitPanel : public UiWindow {
public:
	enum Fade : int32_t {
		FADE_RIGHT_BACKGROUND = 0,
		FADE_LEFT_BACKGROUND,
		FADE_RIGHT_UNIT,
		FADE_LEFT_UNIT,
		FADES
	};
	static constexpr int32_t ID_BAR_TOP = 1804, ID_BAR_BOTTOM = 1805, ID_RIGHT_VIEW = 1896, ID_LEFT_VIEW = 1895,
							 ID_RIGHT_FRAME = 1938, ID_LEFT_FRAME = 1937, ID_RIGHT_NAME = 1898, ID_LEFT_NAME = 1897;

	DialoguePortraitPanel();
	~DialoguePortraitPanel() override;

	bool Create( int32_t layout ) override;
	// The eight controls by id, both viewports, both portraits off (Create's second half).
	void BindControls();
	void Update( uint32_t time ) override;
	void UpdateLayout() override;

	void SetSide( int32_t side );
	void EnableRightPortrait( bool on );
	void EnableLeftPortrait( bool on );
	void SetRightActor( uint32_t unitHandle ) { right.SetActor( unitHandle ); }
	void SetLeftActor( uint32_t unitHandle ) { left.SetActor( unitHandle ); }
	void SetRightName( const Q_String &text );
	void SetLeftName( const Q_String &text );
	void SetRightPortraitColor( const Q_Color &c );
	void SetLeftPortraitColor( const Q_Color &c );
	void SetRightBackgroundAlpha( float a );
	void SetLeftBackgroundAlpha( float a );
	void SetRightUnitAlpha( float a );
	void SetLeftUnitAlpha( float a );
	// Each from the frame time: duration ms (0 runs nothing) to the target alpha.
	void StartFade( int32_t fade, uint32_t duration, float target, uint32_t now );

	float		  GetRightBackgroundAlpha() const;
	float		  GetLeftBackgroundAlpha() const;
	float		  GetRightUnitAlpha() const { return rightUnitAlpha; }
	float		  GetLeftUnitAlpha() const { return leftUnitAlpha; }
	Q_Color		  GetRightPortraitColor() const;
	Q_Color		  GetLeftPortraitColor() const;
	bool		  IsRightPortraitEnabled() const { return right.enabled; }
	bool		  IsLeftPortraitEnabled() const { return left.enabled; }
	bool		  IsFadeRunning( int32_t fade ) const { return fade >= 0 && fade < FADES && fades[fade].duration != 0; }
	void		  UpdateRightPortrait( uint32_t time ) { right.Update( time ); }
	void		  UpdateLeftPortrait( uint32_t time ) { left.Update( time ); }
	PortraitView &GetRightView() { return right; }
	PortraitView &GetLeftView() { return left; }

	// Start-up's set-up of the portrait renderer (nothing to build yet) and its end.
	static bool Init() { return true; }
	static void Kill() {}

private:
	struct FadeState {
		uint32_t start = 0;
		uint32_t duration = 0;
		float	 from = 0.0f;
		float	 to = 0.0f;
	};

	void  Enable( PortraitView &view, bool on, Q_Control *a, Q_Control *b, Q_Control *c );
	float CurrentValue( int32_t fade ) const;
	void  Apply( int32_t fade, float value );
	void  TakeViewports();

	Q_ImageControl *barTop, *barBottom, *rightArea, *leftArea, *rightFrame, *leftFrame;
	Q_TextControl  *rightName, *leftName;
	PortraitView	right, left;
	float			rightUnitAlpha, leftUnitAlpha;
	FadeState		fades[FADES];
};

// The game interface's portrait panel; null before the HUD panels exist.
DialoguePortraitPanel *GetDialoguePortraitPanel();

#endif
