#ifndef QZ_RENDER_DEVICE_Q_RASTERIZERTYPES_H
#define QZ_RENDER_DEVICE_Q_RASTERIZERTYPES_H

#include <cstdint>

#include "base/Q_Vector.h"

/*
===============================================================================

	Records the rasterizer takes and gives: the start-up settings, a display
	mode, the projection settings, the viewport and the state of one view.

===============================================================================
*/

struct Q_RasterizerSettings {
	int32_t modeIndex;	   // display-mode table index, -1 for none
	int32_t displayFormat; // 23 R5G6B5 or 22 X8R8G8B8
	int32_t depthFormat;   // 80 D16, 71 D32, 77 D24X8, 75 D24S8
	bool	windowed;
	bool	multisample;   // ask for two-sample multisampling
	bool	forceSoftware; // never the hardware device or vertex processing
	bool	waitForVSync;
	bool	multithreaded;

	// Mode 3, format 23, D16, windowed, vertical sync, nothing else.
	Q_RasterizerSettings();
};

struct DisplayMode {
	int32_t modeIndex;
	int32_t displayFormat;

	DisplayMode(); // { 3, 23 }
	DisplayMode( int32_t mode, int32_t format ) : modeIndex( mode ), displayFormat( format ) {}
	bool operator==( const DisplayMode &o ) const {
		return modeIndex == o.modeIndex && displayFormat == o.displayFormat;
	}
};

struct Q_ProjectionParams {
	float fieldOfView; // horizontal, radians
	float aspect;
	float nearPlane;
	float farPlane;
	float orthoWidth;
	float orthoHeight;

	Q_ProjectionParams(); // { pi/4, 1.25, 1, 1000, 0, 0 }
	Q_ProjectionParams( float fov, float aspect, float nearPlane, float farPlane );
};

struct Q_Viewport {
	uint32_t x;
	uint32_t y;
	uint32_t width;
	uint32_t height;
	float	 minZ;
	float	 maxZ;

	Q_Viewport(); // { 0, 0, 800, 600, 0, 1 }
	Q_Viewport( uint32_t x, uint32_t y, uint32_t w, uint32_t h, float minZ, float maxZ )
		: x( x ), y( y ), width( w ), height( h ), minZ( minZ ), maxZ( maxZ ) {}
};

class Q_View {
public:
	Q_Vector		   eye;
	Q_Vector		   target;
	Q_Vector		   up;
	Q_ProjectionParams projection;
	Q_Viewport		   viewport;
	float			   ownerValue1; // for the owner's use; the largest float at construction
	float			   ownerValue2;

	Q_View();
	// Eye at the origin looking along +y with +z up, pi/4, aspect 1.33, 1 to 1000, the render area.
	void Reset();
	void SetEye( const Q_Vector &v ) { eye = v; }
	void SetTarget( const Q_Vector &v ) { target = v; }
	void SetProjection( const Q_ProjectionParams &p ) { projection = p; }
	void SetViewport( const Q_Viewport &v ) { viewport = v; }
	// eye = target + offset
	void SetEyeFromTarget( const Q_Vector &offset ) { eye = target + offset; }
};

#endif
