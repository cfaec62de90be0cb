#ifndef HUD_MINIMAPVIEW_H
#define HUD_MINIMAPVIEW_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "hud/OverlayPrimitives.h"

class Q_Control;

/*
===============================================================================

	MinimapView

	The minimap as the console shows it: the minimap's picture in the
	minimap control's rectangle, and over it the point-of-interest and
	script markers, the alert markers (fire groups, pings, signals), the
	flashes, the selected unit's waypoint and the selected building's rally
	lines, and the camera's square; plus the clicks on it (the left button
	centres and drags the camera, the order button gives signals, catapult
	shots, the rally edit on a double click, or a move).

	Attach point: Attach( control ) with the console's minimap control (id
	29 of the console's layout), or SetRect with a rectangle in screen
	units. The draw pass runs after the window stack, so the picture and
	its marks lie over the panel that holds the control.

	Presentation only: orders leave as game commands through the services.

===============================================================================
*/

// clang-format off
struct MinimapViewServices {
	bool	 ( *isConsoleHidden )() = nullptr;
	bool	 ( *isScriptCameraActive )() = nullptr;
	int32_t	 ( *getMenuState )() = nullptr;
	void	 ( *getResolution )( uint32_t &width, uint32_t &height ) = nullptr;	// null: 1024 x 768
	uint32_t ( *getTickCount )() = nullptr;
	void	 ( *drawIconSprites )() = nullptr;
	// The game camera.
	void	 ( *centreCamera )( float x, float y ) = nullptr;
	bool	 ( *getCameraTarget )( float &x, float &y ) = nullptr;
	// Places of power and resource objects: add( position, kind ) for each marker.
	void	 ( *collectMarkers )( void ( *add )( const Q_Vector &position, int32_t kind, void *data ), void *data ) = nullptr;
	// The focus unit's position and waypoints / the local selected building's position and rally points:
	// points[0] is the start; the count written (at most max).
	uint32_t ( *getWaypointLine )( Q_Vector *points, uint32_t max ) = nullptr;
	uint32_t ( *getRallyLine )( Q_Vector *points, uint32_t max ) = nullptr;
	// The game mouse: its order mode, cleared with cursor 0.
	int32_t	 ( *getMouseMode )() = nullptr;
	void	 ( *clearMouseMode )() = nullptr;
	bool	 ( *selectedBuildingHasCatapult )() = nullptr;
	float	 ( *getGroundHeight )( float x, float y ) = nullptr;
	// Commands: 61 at the point; 69 with the modifiers; 35 move (not sent for x or y of 0) with the mode;
	// 71 kind 86 with the point (the script's minimap click).
	void	 ( *writeCatapultShot )( float x, float y ) = nullptr;
	void	 ( *writeRallyEdit )( uint32_t modifiers ) = nullptr;
	void	 ( *writeMove )( uint32_t modifiers, float x, float y, float z, int32_t mouseMode ) = nullptr;
	void	 ( *writeMinimapClick )( float x, float y ) = nullptr;
	void	 ( *playMoveResponse )() = nullptr;
	bool	 ( *hasSelectedUnits )() = nullptr;
	// The game mouse's drag-selection rectangle in pixels (left, top, right, bottom); false: none.
	bool	 ( *getSelectionRect )( float rect[4] ) = nullptr;
	// Two colours of the drag box (outer, inner).
	void	 ( *getDragBoxColours )( uint32_t &outer, uint32_t &inner ) = nullptr;
};
// clang-format on
extern MinimapViewServices g_MinimapViewServices;

class MinimapView {
public:
	static constexpr uint32_t MARKERS = 32;
	static constexpr uint32_t QUADS = 32;
	static constexpr uint32_t LINES = 256;
	static constexpr uint32_t BOX_LINES = 4;
	static constexpr float	  MARKER_WIDTH = 0.015625f;
	static constexpr float	  MARKER_HEIGHT = 0.020833f;
	static constexpr float	  CAMERA_BOX_WORLD = 26.0f;
	static constexpr int32_t  MARKER_KINDS = 5;
	static constexpr int32_t  MENU_STATE_A = 57, MENU_STATE_B = 58;
	static constexpr int32_t  MODE_SIGNAL_A = 5, MODE_SIGNAL_B = 6, MODE_CATAPULT = 7;
	static constexpr uint32_t DOUBLE_CLICK_MS = 350;
	static constexpr float	  DOUBLE_CLICK_DISTANCE_SQUARED = 0.000225f;
	// Images: markers of kinds 0..4, fire group, ping, signal B, signal A, flash kinds 0..9 (-1 none).
	static constexpr int32_t  MARKER_IMAGES[MARKER_KINDS] = { 883, 884, 888, 903, 885 };
	static constexpr int32_t  IMAGE_FIRE = 902, IMAGE_PING = 886, IMAGE_SIGNAL_B = 882, IMAGE_SIGNAL_A = 901;
	static constexpr int32_t  FLASH_IMAGES[10] = { -1, -1, 956, 958, -1, 959, 957, 961, 960, 955 };
	static constexpr float	  FLASH_START_W = 0.1875f, FLASH_START_H = 0.25f;

	struct Marker {
		Q_Vector position;
		int32_t	 kind; // -1 free
	};

	MinimapView();
	~MinimapView();
	MinimapView( const MinimapView & ) = delete;
	MinimapView &operator=( const MinimapView & ) = delete;

	// Takes the control's rectangle (screen units) and acquires the images; null detaches.
	void Attach( const Q_Control *control );
	void SetRect( float x, float y, float w, float h );
	bool IsAttached() const { return attached; }
	void GetRect( float &x, float &y, float &w, float &h ) const;
	// The images taken and given back (Attach acquires them).
	void AcquireImages();
	void ReleaseImages();
	// Drops, without giving back, images taken under a UV-animation pool that has since been killed.
	void ForgetStaleImages();
	// Markers, lines and script markers emptied; images kept.
	void Reset();

	// Per console update: the point-of-interest markers, then the script markers.
	void		  CollectMarkers();
	void		  AddMarker( const Q_Vector &position, int32_t kind );
	void		  ClearMarkers();
	void		  CopyScriptMarkers();
	void		  AddScriptMarker( const Q_Vector &position, int32_t kind );
	void		  RemoveScriptMarker( const Q_Vector &position, int32_t kind );
	const Marker &GetMarker( uint32_t i ) const { return markers[i]; }
	const Marker &GetScriptMarker( uint32_t i ) const { return scriptMarkers[i]; }

	// The minimap's picture (the console's control shows it; the stand-in panel too).
	void DrawPicture();
	// The marker pass after the window stack; the drag box in the world overlay pass.
	void Draw();
	void DrawSelectionBox();

	// Screen units of a marker's top left for a world point (clamped inside the rectangle), of a line's end.
	void MapMarker( float x, float y, float &px, float &py ) const;
	void MapPoint( float x, float y, float &px, float &py ) const;
	bool HitTest( float x, float y ) const;

	// Input in screen units. Left press: true when it hit the minimap (the camera moved there).
	bool OnLeftButtonDown( float x, float y );
	void OnMouseMove( float x, float y );
	void OnLeftButtonUp();
	// The order button released over the console's minimap; false when the point misses it.
	bool OnOrderButtonUp( float x, float y, uint32_t modifiers );
	bool IsDragging() const { return dragging; }

	// Counters of the last draw pass.
	uint32_t				   GetLineCount() const { return lineCount; }
	uint32_t				   GetQuadCount() const { return quadCount; }
	uint32_t				   GetAlertQuadCount() const { return alertCount; }
	uint32_t				   GetFlashesDrawn() const { return flashesDrawn; }
	uint32_t				   GetMarkersDrawn() const { return markersDrawn; }
	const OverlayLine		  &GetLine( uint32_t i ) const { return lines[i]; }
	const OverlayTexturedQuad &GetAlertQuad( uint32_t i ) const { return alertQuads[i]; }
	// The camera square of the last pass, pixels: left, top, right, bottom.
	void					   GetCameraBox( float box[4] ) const;

private:
	void Resolution( float &w, float &h ) const;
	void DrawMarkers( uint32_t tick, float rw, float rh );
	void DrawAlertMarkers( uint32_t tick, float rw, float rh );
	void DrawFlashes( uint32_t tick, float rw, float rh );
	void DrawLines( uint32_t ( *get )( Q_Vector *, uint32_t ), float rw, float rh );
	void DrawCameraBox( float rw, float rh );
	bool PlaceAlert( const Q_Vector &p, HQUVANIMATION image, uint32_t colour, uint32_t tick, float rw, float rh );

	bool				attached;
	float				rect[4];
	bool				dragging;
	Marker				markers[MARKERS];
	Marker				scriptMarkers[MARKERS];
	OverlayTexturedQuad markerQuads[QUADS];
	OverlayTexturedQuad alertQuads[QUADS];
	OverlayTexturedQuad flashQuads[4];
	OverlayLine			lines[LINES];
	OverlayLine			boxLines[BOX_LINES + 8];
	OverlayQuad			picture;
	uint32_t			lineCount, quadCount, alertCount, flashesDrawn, markersDrawn;
	float				cameraBox[4];
	HQUVANIMATION		markerImages[MARKER_KINDS];
	HQUVANIMATION		alertImages[4];
	HQUVANIMATION		flashImages[10];
	bool				imagesHeld;
	uint32_t			imagesGeneration; // the UV-animation pool's generation the images were taken under
	float				lastRelease[2];
	uint32_t			lastReleaseTick;
	bool				hasLastRelease;
};

extern MinimapView g_MinimapView;

#endif
