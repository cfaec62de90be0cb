#ifndef HUD_MINIMAPPANEL_H
#define HUD_MINIMAPPANEL_H

#include "ui/UiWindow.h"

/*
===============================================================================

	MinimapPanel

	A window of its own for the minimap where no console holds a minimap
	control: it covers only the minimap's rectangle (bottom left, where the
	console's minimap lies), takes the presses on it and hands them to
	g_MinimapView, which draws the picture and its marks.

===============================================================================
*/

class MinimapPanel : public UiWindow {
public:
	static constexpr float RECT[4] = { 0.008f, 0.742f, 0.19f, 0.25f };

	// An empty window; the view takes the panel's rectangle.
	bool CreatePanel();

	bool HitTest( float x, float y ) const override;
	bool OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	void OnLeftButtonUp( float x, float y, uint32_t modifiers ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool OnRightButtonUp( float x, float y, uint32_t modifiers ) override;
};

#endif
