/*
 * Carries the stored video state to the rasterizer and back. CreateRasterizer reads the state,
 * fills the rasterizer's settings from it and registers OnDeviceRestored as the reset callback;
 * ApplyDisplayMode resets the device and then stores what the rasterizer reports. Both paths meet
 * in OnDeviceRestored, which rebuilds device objects or postpones that through
 * g_DeferredRestorePending. The size and depth queries ask the rasterizer each time, so no copy of
 * the current mode is kept here.
 */
#include "app/DisplaySettings.h"

#include "app/DisplayConfig.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"

DisplaySettingsServices g_DisplaySettingsServices = {};
uint8_t					g_DeferredRestorePending = 0;
DisplaySettings			g_DisplaySettings;

/*
================
DisplaySettings::DisplaySettings
================
*/
DisplaySettings::DisplaySettings() : fullScreen( false ) {
}

// The rasterizer is not destroyed at exit: shutdown destroys it while its light manager and texture table live.
DisplaySettings::~DisplaySettings() = default;

/*
================
DisplaySettings::ReadVideoState
================
*/
void DisplaySettings::ReadVideoState( DisplayMode &mode ) {
	const VideoState state = ReadVideoStateFile();
	fullScreen = true;
	// Starts negative, so a size that yields no mode index falls through to DEFAULT_DISPLAY_MODE.
	int32_t index = -1;
	Q_Rasterizer::GetDisplayModeFromSize( state.width, state.height, index );
	mode.modeIndex = index < 0 ? DEFAULT_DISPLAY_MODE : index;
	// Only a depth of exactly 32 selects the 32-bit format; 16, 24 or 0 all give R5G6B5.
	mode.displayFormat = state.depth == 32 ? DISPLAY_FORMAT_X8R8G8B8 : DISPLAY_FORMAT_R5G6B5;
}

/*
================
DisplaySettings::WriteVideoState
================
*/
void DisplaySettings::WriteVideoState() {
	VideoState state;
	GetResolution( state.width, state.height );
	// A display format that GetDepth does not know is stored as 0, which ReadVideoState maps to
	// the 16-bit format.
	state.depth = static_cast<uint32_t>( GetDepth() );
	WriteVideoStateFile( state );
}

/*
================
DisplaySettings::CreateRasterizer
================
*/
bool DisplaySettings::CreateRasterizer() {
	DisplayMode mode;
	// Has to come before the settings are filled: besides the mode it sets fullScreen, from which
	// windowed is derived below.
	ReadVideoState( mode );
	Q_RasterizerSettings settings;
	settings.modeIndex = mode.modeIndex;
	settings.displayFormat = mode.displayFormat;
	settings.depthFormat = DEPTH_FORMAT_D24S8;
	settings.windowed = !fullScreen;
	settings.multisample = false;
	settings.forceSoftware = false;
	settings.waitForVSync = true;
	settings.multithreaded = true;
	win::HWND window = g_DisplaySettingsServices.getMainWindow ? g_DisplaySettingsServices.getMainWindow() : nullptr;
	if ( !Q_Rasterizer::Init( settings, window ) ) {
		// The full teardown also runs after a failed Init, so the killDynamicLights entry can be
		// called without initDynamicLights having run before it.
		DestroyRasterizer();
		return false;
	}
	if ( g_DisplaySettingsServices.initDynamicLights ) {
		g_DisplaySettingsServices.initDynamicLights();
	}
	Q_Rasterizer::GetAdapterDescription( adapterDescription );
	Q_Rasterizer::GetDriverName( driverName );
	Q_Rasterizer::GetDriverVersion( driverVersion );
	Q_Rasterizer::SetFogMode( 0 );
	Q_Rasterizer::EnableSpecular( false );
	Q_Rasterizer::SetResetCallback( OnDeviceRestored, 0 );
	return true;
}

/*
================
DisplaySettings::DestroyRasterizer
================
*/
void DisplaySettings::DestroyRasterizer() {
	if ( g_DisplaySettingsServices.killDynamicLights ) {
		g_DisplaySettingsServices.killDynamicLights();
	}
	Q_Rasterizer::Kill();
	if ( g_DisplaySettingsServices.freeTextureTable ) {
		g_DisplaySettingsServices.freeTextureTable();
	}
}

/*
================
DisplaySettings::ApplyDisplayMode
================
*/
void DisplaySettings::ApplyDisplayMode( const DisplayMode &mode ) {
	Q_Rasterizer::ResetDevice( mode );
	// Must follow the reset: the size and depth written come from the rasterizer, not from the
	// mode argument.
	WriteVideoState();
	OnDeviceRestored( 0 );
}

/*
================
DisplaySettings::OnDeviceRestored
================
*/
void DisplaySettings::OnDeviceRestored( int32_t ) {
	if ( g_DisplaySettingsServices.isLoadingGame && g_DisplaySettingsServices.isLoadingGame() ) {
		// A flag rather than a count, so several resets during one load leave a single rebuild
		// pending.
		g_DeferredRestorePending = 1;
		return;
	}
	if ( g_DisplaySettingsServices.restoreDeviceObjects ) {
		g_DisplaySettingsServices.restoreDeviceObjects();
	}
}

/*
================
DisplaySettings::RestoreDeviceObjects
================
*/
void DisplaySettings::RestoreDeviceObjects() {
	OnDeviceRestored( 0 );
}

/*
================
DisplaySettings::GetResolution
================
*/
void DisplaySettings::GetResolution( uint32_t &width, uint32_t &height ) const {
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( width, height );
	} else {
		width = 1024;
		height = 768;
	}
}

/*
================
DisplaySettings::GetViewSize
================
*/
void DisplaySettings::GetViewSize( uint32_t &width, uint32_t &height ) const {
	// The entry is tested before it is called; a null entry and a false result both fall back to
	// the full resolution.
	if ( !g_DisplaySettingsServices.getCameraViewSize || !g_DisplaySettingsServices.getCameraViewSize( width, height ) ) {
		GetResolution( width, height );
	}
}

/*
================
DisplaySettings::GetDepth
================
*/
int32_t DisplaySettings::GetDepth() const {
	DisplayMode mode;
	Q_Rasterizer::GetDisplayMode( mode );
	return mode.displayFormat == DISPLAY_FORMAT_R5G6B5 ? 16 : mode.displayFormat == DISPLAY_FORMAT_X8R8G8B8 ? 32 :
																											  0;
}
