#ifndef HUD_OVERLAYPOOL_H
#define HUD_OVERLAYPOOL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "hud/OverlayPrimitives.h"

class Q_OrientedBox;

/*
===============================================================================

	OverlayPool

	The per-frame 2D items drawn over the battlefield: health bars below
	units, health and production-progress bars at the foot of buildings and
	the control-group numbers of the local player's units. Items come from
	fixed arrays; BeginFrame hands them all back, so nothing lives beyond
	the frame that queued it. Sizes are fractions of the resolution.
	Highlighted map objects get a health bar at the foot of their bounds.

	A bar is two quads: a black background with the caller's alpha and the
	fill inset by the border, its width the fraction of the inner width.

===============================================================================
*/

class OverlayPool {
public:
	static constexpr uint32_t MAX_TRIANGLES = 200;
	static constexpr uint32_t MAX_QUADS = 1000;
	static constexpr uint32_t MAX_ICONS = 50;
	static constexpr uint32_t GROUP_ICONS = 10;

	OverlayPool();
	OverlayPool( const OverlayPool & ) = delete;
	OverlayPool &operator=( const OverlayPool & ) = delete;

	bool Init();
	// Frees the group icons.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The ten group icon animations (interface UV animations 848..856 for groups 0..8, 847 for group 9); true.
	bool LoadGroupIcons();
	void ReleaseGroupIcons();

	// Counts to 0; the resolution, the sizes derived from it and the rules' health thresholds.
	void BeginFrame();
	// A quad of the resolution's pixels in the colour, queued; nothing once the quads are used up.
	void AddQuad( float x, float y, float width, float height, uint32_t color );
	// The background in black with the alpha, then the fill (fraction unclamped) in the colour as given.
	void DrawBar( float x, float y, float width, float height, float fraction, uint32_t fill, float alpha );

	// Below the projected point (a unit's foot): the health bar, and a second bar (white) for a carried load.
	void DrawUnitHealthBar( const Q_Vector &point, float health, bool damageOverTime, float alpha );
	void DrawUnitBars( const Q_Vector &point, float health, float second, bool damageOverTime, float alpha );
	// Below the footprint's lowest screen point: the health bar, and the progress bar (cyan for the
	// technique kind, else blue; its fill opaque). The bar's corner is written to x and y.
	void DrawFootprintHealthBar( const Q_OrientedBox &bounds, float health, float &x, float &y, float alpha );
	void DrawFootprintBars( const Q_OrientedBox &bounds, float health, float progress, float &x, float &y,
							bool techniqueKind, float alpha );
	// The group's number icon at a screen point; nothing for a group outside 0..9 or once the icons are used up.
	void DrawGroupNumber( float x, float y, int32_t group, float alpha );
	// The screen rectangle of the bounds' four ground corners at the terrain's height.
	void GetFootprintScreenRect( const Q_OrientedBox &bounds, int32_t &minX, int32_t &minY, int32_t &maxX,
								 int32_t &maxY ) const;

	// The health colour: orange under damage over time, else red, yellow or green by the thresholds.
	uint32_t GetHealthColor( float fraction, bool damageOverTime, float alpha ) const;
	void	 SetHealthThresholds( int32_t yellow, int32_t red );

	uint32_t				   GetQuadCount() const { return quadCount; }
	uint32_t				   GetIconCount() const { return iconCount; }
	const OverlayQuad		  &GetQuad( uint32_t i ) const { return quads[i]; }
	const OverlayTexturedQuad &GetIcon( uint32_t i ) const { return icons[i]; }
	float					   GetScreenWidth() const { return screenWidth; }
	float					   GetScreenHeight() const { return screenHeight; }
	float					   GetBorderWidth() const { return borderWidth; }
	float					   GetBorderHeight() const { return borderHeight; }
	HQUVANIMATION			   GetGroupIcon( uint32_t group ) const { return group < GROUP_ICONS ? groupIcons[group] : nullptr; }

private:
	void ComputeSizes();

	OverlayTriangle		triangles[MAX_TRIANGLES];
	OverlayQuad			quads[MAX_QUADS];
	OverlayTexturedQuad icons[MAX_ICONS];
	uint32_t			triangleCount;
	uint32_t			quadCount;
	uint32_t			iconCount;
	float				screenWidth;
	float				screenHeight;
	float				barGap;
	float				borderWidth;
	float				borderHeight;
	float				iconWidth;
	float				iconHeight;
	float				unitBarDrop;
	int32_t				yellowThreshold;
	int32_t				redThreshold;
	HQUVANIMATION		groupIcons[GROUP_ICONS];
	bool				initialised;
};

extern OverlayPool g_OverlayPool;

#endif
