/*
 * Creates the minimap's window, gives its rectangle to g_MinimapView and passes mouse events on to
 * it; the base class sees an event first, but its result is dropped and the view's answer is the
 * one returned.
 */
#include "hud/MinimapPanel.h"

#include "hud/MinimapView.h"

bool MinimapPanel::CreatePanel() {
	// A second call keeps the existing window and only sets the view up again.
	if ( !IsCreated() && !CreateFromEmptyTemplate() ) {
		return false;
	}
	g_MinimapView.SetRect( RECT[0], RECT[1], RECT[2], RECT[3] );
	g_MinimapView.AcquireImages();
	return true;
}

bool MinimapPanel::HitTest( float x, float y ) const { return !IsHidden() && g_MinimapView.HitTest( x, y ); }

bool MinimapPanel::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	UiWindow::OnLeftButtonDown( x, y, modifiers );
	return g_MinimapView.OnLeftButtonDown( x, y );
}

void MinimapPanel::OnLeftButtonUp( float x, float y, uint32_t modifiers ) {
	UiWindow::OnLeftButtonUp( x, y, modifiers );
	g_MinimapView.OnLeftButtonUp();
}

void MinimapPanel::OnMouseMove( float x, float y, uint32_t modifiers ) {
	UiWindow::OnMouseMove( x, y, modifiers );
	g_MinimapView.OnMouseMove( x, y );
}

bool MinimapPanel::OnRightButtonUp( float x, float y, uint32_t modifiers ) {
	UiWindow::OnRightButtonUp( x, y, modifiers );
	return g_MinimapView.OnOrderButtonUp( x, y, modifiers );
}
