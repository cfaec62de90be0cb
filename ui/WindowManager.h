#ifndef UI_WINDOWMANAGER_H
#define UI_WINDOWMANAGER_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_String.h"
#include "ui/InterfaceRenderer.h"

class UiWindow;

/*
===============================================================================

	WindowManager

	The owner of everything the interface shows: starts and stops the
	interface as one unit (renderer, cursor sprites, font cache, window stack
	with the template cache), keeps the window stack (top first; windows are
	not owned and outlive their stay), runs the windows' update and draw
	passes and routes every input event to at most one window.

	Routing: the capture window, when set, takes every event. Otherwise the
	mouse goes to the first window from the top that accepts input, is not
	hidden and whose HitTest holds; keys, characters and the wheel to the
	first that accepts input and is not hidden. A target that is disabled or
	input-blocked swallows the event. Pixels are divided by the render-area
	size first; a side of 0 drops every mouse event.

	Main thread only.

===============================================================================
*/

typedef Q_List<UiWindow>::Node *UiWindowNode;

extern Q_List<UiWindow> g_WindowStack;
extern UiWindow		   *g_CaptureWindow;
extern UiWindow		   *g_HoverWindow;

namespace WindowManager {

// The renderer, the cursor sprites, the font cache and the window stack in that order; false at the first
// that fails.
bool InitInterface( const InterfaceArchiveSet &archives );
// False when the stack was already started; otherwise an empty stack and a started template cache.
bool InitWindowStack();
// The stack emptied (the windows are not told), the font cache, the cursor sprites, then the renderer.
void KillInterface();
bool IsWindowStackStarted();
void RestoreInterfaceModels();

// Creates the window when needed, links it at the top and tells it OnInit. A window already on the stack
// keeps its place: its node is returned and nothing is called.
UiWindowNode PushWindow( UiWindow *window );
// The top window unlinked and told OnExit; null (nothing called) for an empty stack.
UiWindow	*PopWindow();
void		 RemoveWindow( UiWindow *window );
bool		 RemoveWindowAt( UiWindowNode node );
// Every window removed from the top down.
void		 RemoveAllWindows();
UiWindow	*GetTopWindow();
bool		 IsWindowOpen( const UiWindow *window );
UiWindowNode FindWindowNode( const UiWindow *window );

void UpdateWindows( uint32_t time );
// Pass 0 every window, 1 those not drawn last, 2 those drawn last; bottom of the stack first.
void DrawWindows( int32_t pass );

UiWindow *GetWindowAtPoint( float x, float y );
UiWindow *GetKeyboardWindow();

void OnLeftButtonDown( int32_t x, int32_t y, uint32_t modifiers );
void OnLeftButtonUp( int32_t x, int32_t y, uint32_t modifiers );
void OnLeftDoubleClick( int32_t x, int32_t y, uint32_t modifiers );
void OnMiddleButtonDown( int32_t x, int32_t y, uint32_t modifiers );
void OnMiddleButtonUp( int32_t x, int32_t y, uint32_t modifiers );
void OnMiddleDoubleClick( int32_t x, int32_t y, uint32_t modifiers );
void OnRightButtonDown( int32_t x, int32_t y, uint32_t modifiers );
void OnRightButtonUp( int32_t x, int32_t y, uint32_t modifiers );
void OnRightDoubleClick( int32_t x, int32_t y, uint32_t modifiers );
void OnMouseMove( int32_t x, int32_t y, uint32_t modifiers );
void OnMouseWheel( int32_t amount );
bool OnChar( uint16_t character );
void OnBackspaceKey( uint32_t modifiers );
void OnDeleteKey( uint32_t modifiers );
void OnHomeKey( uint32_t modifiers );
void OnEndKey( uint32_t modifiers );
void OnInsertKey( uint32_t modifiers );
void OnReturnKey( uint32_t modifiers );
void OnReturnKeyUp();
void OnEscapeKey( uint32_t modifiers );
void OnTabKey( uint32_t modifiers );
void OnLeftArrowKey( uint32_t modifiers );
void OnRightArrowKey( uint32_t modifiers );
void OnUpArrowKey( uint32_t modifiers );
void OnDownArrowKey( uint32_t modifiers );
void OnCutKey();
void OnCopyKey();
void OnPasteKey();
void OnSelectAllKey();

// The text in the system code page on the clipboard as plain text.
void CopyTextToClipboard( const Q_String &text );

} // namespace WindowManager

#endif
