/*
 * Starts and stops the interface and carries time, drawing and input to a stack of windows kept as
 * a list whose head is the top. Updates and the searches for an input target walk from the head;
 * drawing walks from the tail, so upper windows paint over lower ones. Button events find their
 * window through MouseTarget, keys, characters and the wheel through KeyTarget, and both prefer
 * the capture window. The capture and hover pointers are bare references, so taking a window off
 * the stack also clears those that name it.
 */
#include "ui/WindowManager.h"

#include <cstring>

#include "platform/win/Clipboard.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/Q_CursorSprite.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"

Q_List<UiWindow> g_WindowStack( 64, 64 );
UiWindow		*g_CaptureWindow = nullptr;
UiWindow		*g_HoverWindow = nullptr;

namespace {

bool g_WindowStackStarted = false;
bool g_CursorSpritesStarted = false;

// The render-area size as floats; false when a side is 0.
bool RenderArea( float &width, float &height ) {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	width = static_cast<float>( w );
	height = static_cast<float>( h );
	return w != 0 && h != 0;
}

// Null is accepted so that a failed lookup can be passed straight in. Being hidden is not tested,
// so a hidden capture window still gets its events.
bool Admits( const UiWindow *w ) {
	return w != nullptr && w->IsEnabled() && !w->IsInputBlocked();
}

// Only compares addresses. A null window changes nothing, because it can match only pointers that
// are already null.
void Forget( const UiWindow *window ) {
	if ( g_CaptureWindow == window ) {
		g_CaptureWindow = nullptr;
	}
	if ( g_HoverWindow == window ) {
		g_HoverWindow = nullptr;
	}
}

// The target of a mouse event at the point, or null when the event is dropped.
UiWindow *MouseTarget( int32_t px, int32_t py, float &x, float &y ) {
	float width, height;
	if ( !RenderArea( width, height ) ) {
		return nullptr;
	}
	// Pixel 480 in an area 1920 wide becomes 0.25. Nothing is clamped, so a capture window can
	// receive values below 0 or above 1 when the pointer is outside the area.
	x = static_cast<float>( px ) / width;
	y = static_cast<float>( py ) / height;
	UiWindow *target = g_CaptureWindow != nullptr ? g_CaptureWindow : WindowManager::GetWindowAtPoint( x, y );
	return Admits( target ) ? target : nullptr;
}

UiWindow *KeyTarget() {
	UiWindow *target = g_CaptureWindow != nullptr ? g_CaptureWindow : WindowManager::GetKeyboardWindow();
	return Admits( target ) ? target : nullptr;
}

} // namespace

namespace WindowManager {

bool InitInterface( const InterfaceArchiveSet &archives ) {
	if ( !InterfaceRenderer::Init( archives ) ) {
		return false;
	}
	if ( !Q_CursorSprite::InitPool() ) {
		return false;
	}
	// Set as soon as the pool exists, so KillInterface still frees the sprites when a later step
	// of the start fails.
	g_CursorSpritesStarted = true;
	if ( !Q_FontManager::Init() ) {
		return false;
	}
	return InitWindowStack();
}

bool InitWindowStack() {
	// A second start leaves the running stack untouched. InitInterface ends with this call, so it
	// also returns false when the stack was started beforehand.
	if ( g_WindowStackStarted ) {
		return false;
	}
	g_WindowStack.RemoveAll();
	g_CaptureWindow = nullptr;
	g_HoverWindow = nullptr;
	Q_ScreenTemplateManager::Init();
	g_WindowStackStarted = true;
	return true;
}

void KillInterface() {
	if ( g_WindowStackStarted ) {
		g_WindowStack.RemoveAll();
		g_CaptureWindow = nullptr;
		g_HoverWindow = nullptr;
		g_WindowStackStarted = false;
	}
	Q_FontManager::Kill();
	if ( g_CursorSpritesStarted ) {
		Q_CursorSprite::KillPool();
		Q_CursorManager::Kill();
		g_CursorSpritesStarted = false;
	}
	InterfaceRenderer::Kill();
}

bool IsWindowStackStarted() {
	return g_WindowStackStarted;
}

void RestoreInterfaceModels() {
	g_ModelManagerInterface.RefillMeshBuffers();
}

// Null is answered without a search, so a node that holds no window never counts as an open one.
UiWindowNode FindWindowNode( const UiWindow *window ) {
	return window != nullptr ? g_WindowStack.FindNode( window ) : nullptr;
}

UiWindowNode PushWindow( UiWindow *window ) {
	if ( window == nullptr ) {
		return nullptr;
	}
	if ( UiWindowNode present = FindWindowNode( window ) ) {
		return present;
	}
	window->EnsureCreated();
	UiWindowNode node = g_WindowStack.Prepend( window );
	window->RestartClock();
	// Called last, when the window is already linked and its clock reset. OnInit may itself push
	// windows, so the returned node need not be the head any more.
	window->OnInit();
	return node;
}

UiWindow *PopWindow() {
	UiWindowNode head = g_WindowStack.GetHeadNode();
	if ( head == nullptr ) {
		return nullptr;
	}
	UiWindow *window = head->data;
	// Unlinked before OnExit, so during that call GetTopWindow already gives the window below.
	// RemoveWindow works the other way round.
	g_WindowStack.Remove( head );
	if ( window != nullptr ) {
		window->OnExit();
	}
	Forget( window );
	return window;
}

void RemoveWindow( UiWindow *window ) {
	if ( window == nullptr ) {
		return;
	}
	window->OnExit();
	Forget( window );
	// Looked up only after OnExit, which may have changed the stack; if the window is already
	// gone, nothing is unlinked.
	if ( UiWindowNode node = FindWindowNode( window ) ) {
		g_WindowStack.Remove( node );
	}
}

bool RemoveWindowAt( UiWindowNode node ) {
	if ( node == nullptr || node->data == nullptr ) {
		return false;
	}
	RemoveWindow( node->data );
	return true;
}

void RemoveAllWindows() {
	// The head is read afresh each round because OnExit may push or remove windows; those it
	// pushes are removed too.
	while ( UiWindowNode head = g_WindowStack.GetHeadNode() ) {
		RemoveWindowAt( head );
		// RemoveWindowAt refuses a node without a window, so without this step the loop would meet
		// the same head forever.
		if ( g_WindowStack.GetHeadNode() == head ) {
			g_WindowStack.Remove( head ); // a node without a window
		}
	}
}

UiWindow *GetTopWindow() {
	return Q_List<UiWindow>::GetData( g_WindowStack.GetHeadNode() );
}

bool IsWindowOpen( const UiWindow *window ) {
	return FindWindowNode( window ) != nullptr;
}

void UpdateWindows( uint32_t time ) {
	g_InterfaceEffectContext.Update( time );
	for ( UiWindowNode n = g_WindowStack.GetHeadNode(); n != nullptr; ) {
		UiWindowNode next = n->next; // a window may leave the stack in its update
		if ( n->data != nullptr ) {
			n->data->Update( time );
		}
		n = next;
	}
}

void DrawWindows( int32_t pass ) {
	for ( UiWindowNode n = g_WindowStack.GetTailNode(); n != nullptr; n = n->prev ) {
		UiWindow *w = n->data;
		if ( w == nullptr ) {
			continue;
		}
		// Passes 1 and 2 together draw what pass 0 draws, but in another order. With A, B, C from
		// the bottom and only B drawn last, pass 0 gives A, B, C, while 1 then 2 gives A, C, B.
		if ( pass == 0 || ( pass == 1 && !w->IsDrawnLast() ) || ( pass == 2 && w->IsDrawnLast() ) ) {
			w->Draw( false );
		}
	}
}

UiWindow *GetWindowAtPoint( float x, float y ) {
	for ( UiWindowNode n = g_WindowStack.GetHeadNode(); n != nullptr; n = n->next ) {
		UiWindow *w = n->data;
		// A window that fails a test lets the point through to the next one below. Being disabled
		// is not a test here; MouseTarget checks that afterwards, so such a window still shields
		// those beneath it.
		if ( w != nullptr && w->AcceptsInput() && !w->IsHidden() && w->HitTest( x, y ) ) {
			return w;
		}
	}
	return nullptr;
}

UiWindow *GetKeyboardWindow() {
	for ( UiWindowNode n = g_WindowStack.GetHeadNode(); n != nullptr; n = n->next ) {
		UiWindow *w = n->data;
		if ( w != nullptr && w->AcceptsInput() && !w->IsHidden() ) {
			return w;
		}
	}
	return nullptr;
}

// NAME is both the function defined here and the UiWindow method it calls, so the two must match.
// Results of handlers that return bool are dropped.
#define MOUSE_ENTRY( NAME )                                   \
	void NAME( int32_t px, int32_t py, uint32_t modifiers ) { \
		float x = 0.0f, y = 0.0f;                             \
		if ( UiWindow *w = MouseTarget( px, py, x, y ) ) {    \
			w->NAME( x, y, modifiers );                       \
		}                                                     \
	}

MOUSE_ENTRY( OnLeftButtonDown )
MOUSE_ENTRY( OnLeftButtonUp )
MOUSE_ENTRY( OnLeftDoubleClick )
MOUSE_ENTRY( OnMiddleButtonDown )
MOUSE_ENTRY( OnMiddleButtonUp )
MOUSE_ENTRY( OnMiddleDoubleClick )
MOUSE_ENTRY( OnRightButtonDown )
MOUSE_ENTRY( OnRightButtonUp )
MOUSE_ENTRY( OnRightDoubleClick )

#undef MOUSE_ENTRY

/*
================
WindowManager::OnMouseMove

The window last moved over is told it was left when the pointer's target differs (it stays remembered); the
target becomes the hover window only when it takes the event.
================
*/
void OnMouseMove( int32_t px, int32_t py, uint32_t modifiers ) {
	float width, height;
	if ( !RenderArea( width, height ) ) {
		return;
	}
	const float x = static_cast<float>( px ) / width;
	const float y = static_cast<float>( py ) / height;
	// MouseTarget is not used here because it turns a refusing window into null, and the
	// comparison below needs the window actually under the pointer.
	UiWindow   *target = g_CaptureWindow != nullptr ? g_CaptureWindow : GetWindowAtPoint( x, y );
	if ( g_HoverWindow != nullptr && g_HoverWindow != target ) {
		g_HoverWindow->OnMouseLeaveWindow();
	}
	if ( Admits( target ) ) {
		g_HoverWindow = target;
		target->OnMouseMove( x, y, modifiers );
	}
}

#define KEY_ENTRY( NAME )                  \
	void NAME( uint32_t modifiers ) {      \
		if ( UiWindow *w = KeyTarget() ) { \
			w->NAME( modifiers );          \
		}                                  \
	}
#define PLAIN_ENTRY( NAME )                \
	void NAME() {                          \
		if ( UiWindow *w = KeyTarget() ) { \
			w->NAME();                     \
		}                                  \
	}

KEY_ENTRY( OnBackspaceKey )
KEY_ENTRY( OnDeleteKey )
KEY_ENTRY( OnHomeKey )
KEY_ENTRY( OnEndKey )
KEY_ENTRY( OnInsertKey )
KEY_ENTRY( OnReturnKey )
KEY_ENTRY( OnEscapeKey )
KEY_ENTRY( OnTabKey )
KEY_ENTRY( OnLeftArrowKey )
KEY_ENTRY( OnRightArrowKey )
KEY_ENTRY( OnUpArrowKey )
KEY_ENTRY( OnDownArrowKey )
PLAIN_ENTRY( OnReturnKeyUp )
PLAIN_ENTRY( OnCutKey )
PLAIN_ENTRY( OnCopyKey )
PLAIN_ENTRY( OnPasteKey )
PLAIN_ENTRY( OnSelectAllKey )

#undef KEY_ENTRY
#undef PLAIN_ENTRY

void OnMouseWheel( int32_t amount ) {
	if ( UiWindow *w = KeyTarget() ) {
		w->OnMouseWheel( amount );
	}
}

bool OnChar( uint16_t character ) {
	UiWindow *w = KeyTarget();
	// False means either that no window took the character or that the window's own handler
	// returned false.
	return w != nullptr ? w->OnChar( character ) : false;
}

/*
================
WindowManager::CopyTextToClipboard
================
*/
void CopyTextToClipboard( const Q_String &text ) {
	const char	*ansi = text.GetNarrow();
	const size_t length = ansi != nullptr ? std::strlen( ansi ) : 0;
	// Two bytes for each counted character leave room for double-byte code pages, plus one for the
	// ending zero: length 5 asks for 11 bytes.
	win::HGLOBAL block = win::GlobalAlloc( win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, 2 * text.GetLength() + 1 );
	if ( block == nullptr ) {
		return;
	}
	if ( char *p = static_cast<char *>( win::GlobalLock( block ) ) ) {
		// GlobalSize may exceed the size asked for. The copy stops one byte short of the block and
		// writes no terminator; the zero-filled memory supplies it.
		const size_t room = win::GlobalSize( block ) - 1;
		std::memcpy( p, ansi != nullptr ? ansi : "", length < room ? length : room );
		win::GlobalUnlock( block );
	}
	win::OpenClipboard( nullptr );
	win::EmptyClipboard();
	// Once this succeeds the system owns the block and it must not be freed here; only a failure
	// leaves it with the caller.
	if ( win::SetClipboardData( win::CF_TEXT, block ) == nullptr ) {
		win::GlobalFree( block );
	}
	win::CloseClipboard();
}

} // namespace WindowManager
