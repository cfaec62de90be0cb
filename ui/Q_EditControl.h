#ifndef UI_Q_EDITCONTROL_H
#define UI_Q_EDITCONTROL_H

#include <string>

#include "ui/Q_Control.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_TextLine.h"

/*
===============================================================================

	Q_EditControl

	A one-line text entry field: the typed text shown by a text line with a
	blinking caret and a selection highlight, scrolled horizontally when it
	is wider than the field. In password mode every character shows as an
	asterisk and the text cannot be copied or cut. The text holds at most the
	maximum length (and never more than 4096 characters); a paste is taken
	whole or not at all. Reports 14 on every change of the text, 15 on
	gaining and 16 on losing the focus. Only whole characters are drawn.

===============================================================================
*/

class Q_EditControl : public Q_Control {
public:
	static constexpr uint32_t TEXT_CAPACITY = 4096;

	Q_EditControl();
	Q_EditControl( const Q_EditControl &other );
	Q_EditControl &operator=( const Q_EditControl &other );
	~Q_EditControl() override;

	void	ApplyDefinition() override;
	void	ReleaseResources() override;
	void	SetCurrentTime( uint32_t ms ) override;
	void	ApplyAnimation( float position ) override;
	void	SetPosition( float x, float y ) override;
	void	SetSize( float w, float h ) override;
	void	SetColor( const Q_Color &c ) override;
	void	SetSecondaryColor( const Q_Color &c ) override;
	int32_t GetControlType() const override { return 3; }
	void	Draw() override;
	void	UpdateLayout() override;
	void	Enable() override;
	void	Disable() override;
	void	SetFocus() override;
	void	KillFocus() override;
	bool	OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void	OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	bool	OnLeftDoubleClick( float x, float y, uint32_t modifiers ) override;
	void	OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool	OnChar( uint16_t character ) override;
	void	OnBackspaceKey( uint32_t modifiers ) override;
	void	OnDeleteKey( uint32_t modifiers ) override;
	void	OnHomeKey( uint32_t modifiers ) override;
	void	OnEndKey( uint32_t modifiers ) override;
	void	OnInsertKey( uint32_t modifiers ) override;
	void	OnLeftArrowKey( uint32_t modifiers ) override;
	void	OnRightArrowKey( uint32_t modifiers ) override;
	void	OnCutKey() override;
	void	OnCopyKey() override;
	void	OnPasteKey() override;
	void	OnSelectAllKey() override;

	void				  SetText( const Q_String &text );
	void				  SetText( const std::u16string &text );
	void				  SetText( const char16_t *text ) { SetText( std::u16string( text ) ); }
	void				  GetText( Q_String &out ) const;
	const std::u16string &GetText() const { return text; }
	void				  Clear();

	void SetBackgroundImage( int32_t index );
	void SetSelectionImage( int32_t index );
	void SetCaretImage( int32_t index );
	void SetFont( int32_t index );

	// Settings otherwise taken from the definition.
	void SetPassword( bool on );
	void SetMaxLength( uint32_t length );
	void SetMargins( float horizontal, float vertical );
	void SetTextSize( float size );
	void SetTextColor( const Q_Color &c );
	void SetDisabledTextColor( const Q_Color &c );

	bool				 IsPassword() const { return password != 0; }
	uint32_t			 GetMaxLength() const { return maxLength; }
	uint32_t			 GetCaret() const { return caret; }
	uint32_t			 GetAnchor() const { return anchor; }
	uint32_t			 GetSelectionStart() const { return selectionStart; }
	uint32_t			 GetSelectionEnd() const { return selectionEnd; }
	uint32_t			 GetFirstVisible() const { return firstVisible; }
	bool				 IsCaretHidden() const { return caretHidden != 0; }
	uint32_t			 GetBlinkInterval() const { return blinkInterval; }
	const Q_TextLine	&GetDisplayLine() const { return line; }
	const Q_ControlPart &GetCaretPart() const { return caretPart; }
	const Q_ControlPart &GetSelectionPart() const { return selectionPart; }
	float				 GetTextLeft() const { return position.x + horizontalMargin; }
	float				 GetTextRight() const { return position.x + width - horizontalMargin; }

	// Clamped to the length; shows the caret at once.
	void SetCaretPosition( uint32_t index );

private:
	uint32_t Length() const { return static_cast<uint32_t>( text.size() ); }
	bool	 HasSelection() const { return selectionStart < selectionEnd; }
	float	 Range( uint32_t first, uint32_t end ) const; // characters first to end - 1
	float	 InnerWidth() const { return width - 2.0f * horizontalMargin; }
	float	 CaretWidth() const;
	bool	 IsSpace( uint32_t index ) const;
	void	 Changed() { Notify( NOTIFY_EDIT_CHANGED, 0 ); }
	void	 Insert( uint32_t at, const std::u16string &s );

	void UpdateDisplayText();
	void UpdateTextOrigin();
	void UpdateTextClip();
	void UpdateCaretSize();
	void UpdateSelection();
	void ResetCaret();
	void SetFirstVisible( uint32_t index );
	void ScrollLeftToCaret();
	void KeepCaretVisibleLeft();
	void ScrollRightToCaret();
	void KeepCaretVisibleRight();
	void SetCaretFromPoint( float x );
	void MoveCaretWordLeft();
	void MoveCaretWordRight();
	void SelectWordAtCaret();
	void DeleteSelection();

	Q_ControlPart  background;
	Q_ControlPart  selectionPart;
	Q_ControlPart  caretPart;
	HQUVANIMATION  backgroundHandle;
	HQUVANIMATION  selectionHandle;
	HQUVANIMATION  caretHandle;
	Q_Color		   selectionColor;
	Q_Color		   caretColor;
	float		   selectionHeight;
	float		   caretHeight;
	Q_Color		   textColor;
	Q_Color		   disabledTextColor;
	float		   horizontalMargin;
	float		   verticalMargin;
	uint8_t		   password;
	uint32_t	   maxLength;
	float		   textSize;
	int32_t		   backgroundImage;
	int32_t		   selectionImage;
	int32_t		   caretImage;
	int32_t		   fontIndex;
	std::u16string text;
	Q_FontHandle   font;
	Q_TextLine	   line;
	char16_t	   maskCharacter;
	uint32_t	   caret;
	uint32_t	   blinkInterval;
	uint32_t	   lastBlink;
	uint8_t		   caretHidden;
	uint32_t	   firstVisible;
	uint32_t	   anchor;
	uint32_t	   selectionStart;
	uint32_t	   selectionEnd;
	uint32_t	   wordStart;
	uint32_t	   wordEnd;
	uint8_t		   mouseSelecting;
	uint8_t		   wordSelecting;
	uint8_t		   scrollLeft;
	uint8_t		   scrollRight;
};

#endif
