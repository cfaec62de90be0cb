#ifndef APP_DISPLAYSETTINGS_H
#define APP_DISPLAYSETTINGS_H

#include "base/Q_FixedString.h"
#include "platform/win/WindowTypes.h"
#include "render/device/Q_RasterizerTypes.h"

#include <cstdint>

/*
===============================================================================

	DisplaySettings

	Chooses the display mode, creates and destroys the rasterizer and keeps the
	mode in the settings file's video state (DisplayConfig.h). The game always
	runs full screen: reading the video state sets the full-screen flag. After
	every reset of the display device it rebuilds what the game keeps in device
	memory, or, while the loader thread builds a game, marks the rebuild as
	pending for the state that waits for the loader.

	What lives in subsystems above the shell is reached through
	g_DisplaySettingsServices, which those subsystems fill; a null entry is
	skipped.

===============================================================================
*/

struct DisplaySettingsServices {
	win::HWND ( *getMainWindow )(); // the application object's window
	bool ( *initDynamicLights )();
	void ( *killDynamicLights )();
	void ( *freeTextureTable )();									  // the texture manager's table
	bool ( *isLoadingGame )();										  // the loader thread is building a game
	void ( *restoreDeviceObjects )();								  // movies, cloth, model managers, map preview, game
																	  // interface, time of day, visual objects, terrain,
																	  // sky and sky dome, in this order
	bool ( *getCameraViewSize )( uint32_t &width, uint32_t &height ); // false: no camera
};

extern DisplaySettingsServices g_DisplaySettingsServices;
extern uint8_t				   g_DeferredRestorePending; // a device restore waits for the loader

constexpr int32_t DISPLAY_FORMAT_R5G6B5 = 23;
constexpr int32_t DISPLAY_FORMAT_X8R8G8B8 = 22;
constexpr int32_t DEPTH_FORMAT_D24S8 = 75;
constexpr int32_t DEFAULT_DISPLAY_MODE = 4; // 1024 x 768

class DisplaySettings {
public:
	DisplaySettings();
	~DisplaySettings();

	// Reads the video state: the mode of the stored size (1024 x 768 when not listed), the
	// 32-bit format for depth 32 and the 16-bit one otherwise; sets the full-screen flag.
	void		ReadVideoState( DisplayMode &mode );
	void		ReadDisplayMode( DisplayMode &mode ) { ReadVideoState( mode ); }
	// Writes the current resolution and depth; failures are ignored.
	void		WriteVideoState();
	// Creates the rasterizer for the stored mode; false (everything released) on failure.
	bool		CreateRasterizer();
	// Kills the dynamic lights, the rasterizer and the texture table, in this order.
	void		DestroyRasterizer();
	// Resets the device for the mode, writes the video state, rebuilds device objects.
	void		ApplyDisplayMode( const DisplayMode &mode );
	// Rebuilds device objects, or only marks the rebuild pending while a game loads.
	static void OnDeviceRestored( int32_t unused );
	void		RestoreDeviceObjects();
	// The render area's size once the rasterizer exists, else 1024 x 768.
	void		GetResolution( uint32_t &width, uint32_t &height ) const;
	// The game camera's view size (the resolution, less the letterbox bars).
	void		GetViewSize( uint32_t &width, uint32_t &height ) const;
	// 16 for format 23, 32 for format 22, 0 otherwise.
	int32_t		GetDepth() const;
	bool		IsFullScreen() const { return fullScreen; }

public:
	bool			 fullScreen;
	Q_FixedString255 adapterDescription;
	Q_FixedString63	 driverName;
	Q_FixedString63	 driverVersion;
};

extern DisplaySettings g_DisplaySettings;

#endif
