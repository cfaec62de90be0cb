#ifndef UI_Q_TEXTCONTROL_H
#define UI_Q_TEXTCONTROL_H

#include <string>
#include <vector>

#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	Q_TextControl

	A text over an optional background picture, drawn with one of the
	interface fonts at a size given as a fraction of the render height,
	aligned inside the rectangle less its margins, optionally wrapped and
	optionally shrunk until it fits. The laid-out text is a list of text
	lines, top to bottom. While disabled the lines take the disabled text
	colour and the picture the secondary colour. The control owns its
	picture and font references; a copy acquires its own.

	Alignments outside 0 to 2 (before a definition is applied) place the
	lines as left and top.

===============================================================================
*/

class Q_TextControl : public Q_Control {
public:
	Q_TextControl();
	Q_TextControl( const Q_TextControl &other );
	Q_TextControl &operator=( const Q_TextControl &other );

	void	 ApplyDefinition() override;
	void	 ReleaseResources() override;
	void	 SetCurrentTime( uint32_t ms ) override;
	void	 ApplyAnimation( float position ) override;
	void	 SetPosition( float x, float y ) override;
	void	 SetSize( float w, float h ) override;
	void	 SetColor( const Q_Color &c ) override;
	void	 SetSecondaryColor( const Q_Color &c ) override;
	int32_t	 GetControlType() const override { return 2; }
	bool	 Is3D() const override { return false; }
	bool	 CanFocus() const override { return false; }
	void	 Draw() override;
	void	 UpdateLayout() override;
	void	 Enable() override;
	void	 Disable() override;
	void	 OnGroupTextSize( float ) override {}
	void	 ReloadTexts( Q_TextTableHandle table ) override;
	uint32_t GetClippedTextPixels() const override;

	virtual void Layout();
	virtual void PositionLines();

	void						   SetText( const Q_String &text );
	void						   SetText( const std::u16string &text );
	const std::u16string		  &GetText() const { return text; }
	void						   ClearText();
	void						   SetTextId( int32_t id );
	int32_t						   GetTextId() const { return textId; }
	void						   SetTextColor( const Q_Color &c );
	void						   SetDisabledTextColor( const Q_Color &c );
	const Q_Color				  &GetTextColor() const { return textColor; }
	const Q_Color				  &GetDisabledTextColor() const { return disabledTextColor; }
	void						   SetOffsetX( float v );
	void						   SetOffsetY( float v );
	float						   GetOffsetY() const { return offsetY; }
	float						   GetVerticalMargin() const { return verticalMargin; }
	void						   SetBackgroundImage( int32_t index );
	int32_t						   GetBackgroundImage() const { return backgroundImage; }
	void						   SetFont( int32_t index );
	int32_t						   GetFontIndex() const { return fontIndex; }
	Q_FontHandle				   GetFontHandle() const { return fontHandle; }
	float						   GetTextHeight() const;
	float						   GetTextSize() const { return textSize; }
	Q_UVAnimator				  &GetImageAnimator() { return background.GetAnimator(); }
	const Q_ControlPart			  &GetBackgroundPart() const { return background; }
	const std::vector<Q_TextLine> &GetLines() const { return lines; }
	std::vector<Q_TextLine>		  &GetLines() { return lines; }

	// Layout settings (each lays out again when it changes).
	void SetAlignment( int32_t horizontal, int32_t vertical );
	void SetTextSize( float size );
	void SetMargins( float horizontal, float vertical );
	void SetWrapping( bool wrap, bool fit );

protected:
	void CopyText( const Q_TextControl &other );
	void DrawLines();

	Q_ControlPart			background;
	HQUVANIMATION			backgroundAnimation;
	Q_Color					textColor;
	Q_Color					disabledTextColor;
	int32_t					textId;
	int32_t					horizontalAlignment;
	int32_t					verticalAlignment;
	float					textSize;
	float					horizontalMargin;
	float					verticalMargin;
	float					offsetX;
	float					offsetY;
	int32_t					backgroundImage;
	int32_t					fontIndex;
	bool					fitToHeight;
	bool					wordWrap;
	std::vector<Q_TextLine> lines;
	std::u16string			text;
	Q_FontHandle			fontHandle;
};

#endif
