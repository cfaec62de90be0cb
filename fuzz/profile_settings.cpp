// Profile settings applied to the running systems: a profile file (or, when the bytes are none, the bytes laid
// over a default profile's settings) through ApplyProfileSettings on the recording device without sound, with
// and without a display change and forced. The gamma ramp handed to the device must be a whole ramp: from 0
// up to 65535, never falling; the display stays in one of the listed modes.

#include <cstdlib>
#include <cstring>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "menus/OptionLists.h"
#include "menus/ProfileSettings.h"
#include "persist/PlayerProfile.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"

namespace {

bool s_ready = false;
bool s_rampChecked = false;

void CheckRamp( const uint16_t ( &ramp )[3][256] ) {
	for ( int c = 0; c < 3; c++ ) {
		if ( ramp[c][0] != 0 || ramp[c][255] != 65535 ) {
			abort();
		}
		for ( int i = 1; i < 256; i++ ) {
			if ( ramp[c][i] < ramp[c][i - 1] || ramp[c][i] != ramp[0][i] ) {
				abort();
			}
		}
	}
	s_rampChecked = true;
}

// The rasterizer on the recording device in a window of the dummy video driver, once per process; the gamma
// ramp checked on its way to the device.
void Start() {
	if ( s_ready ) {
		return;
	}
	// the options the game options write go to the target's own folder
	FuzzFolder();
	setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	gfx::SetRecordingAdapter( gfx::AdapterDescription() );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "FuzzProfileSettings";
	win::RegisterClass( &wc );
	win::HWND			 window = win::CreateWindowEx( 0, "FuzzProfileSettings", "FuzzProfileSettings", win::WS_CAPTION, 0, 0, 64, 64,
													   nullptr, nullptr, nullptr, nullptr );
	Q_RasterizerSettings settings;
	settings.modeIndex = 4;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
		abort();
	}
	static void ( *const deviceRamp )( const uint16_t( & )[3][256] ) = DefaultProfileSettingsTargets().setGammaRamp;
	g_ProfileSettingsTargets.setGammaRamp = []( const uint16_t( &ramp )[3][256] ) {
		CheckRamp( ramp );
		deviceRamp( ramp );
	};
	// the device reset of a mode change, without writing the display state file beside the program
	g_ProfileSettingsTargets.applyDisplayMode = []( const DisplayMode &mode ) {
		if ( !Q_Rasterizer::IsInitialised() || !Q_Rasterizer::IsDisplayModeSupported( mode ) ) {
			abort();
		}
		Q_Rasterizer::ResetDevice( mode );
	};
	s_ready = true;
}

template <class T>
void Take( const uint8_t *&data, size_t &size, T &field ) {
	const size_t n = size < sizeof( T ) ? size : sizeof( T );
	std::memcpy( &field, data, n );
	data += n;
	size -= n;
}

// The settings of a default profile, field by field from the bytes while they last.
void Overlay( PlayerProfile &p, const uint8_t *data, size_t size ) {
	p.SetDefaults();
	ProfileDisplay &d = p.display;
	Take( data, size, d.width );
	Take( data, size, d.height );
	Take( data, size, d.depth );
	Take( data, size, d.detailChoice1 );
	Take( data, size, d.detailChoice2 );
	Take( data, size, d.brightness );
	Take( data, size, d.switches );
	Take( data, size, p.sound );
	Take( data, size, p.names.flags );
	Take( data, size, p.names.optionWord3 );
	Take( data, size, p.options.difficulty );
	Take( data, size, p.options.scrollSpeed );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	Start();
	// the first byte: bit 0 allows a display change, bit 1 forces, bit 2 applies twice
	const uint8_t how = data[0];
	data++;
	size--;
	PlayerProfile profile;
	Q_File		  file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) || !profile.Read( file ) || !profile.Validate() ) {
		Overlay( profile, data, size );
	}
	g_AppliedProfile = PlayerProfile();
	s_rampChecked = false;
	for ( int pass = 0; pass < ( ( how & 4 ) != 0 ? 2 : 1 ); pass++ ) {
		ApplyProfileSettings( profile, ( how & 1 ) != 0, ( how & 2 ) != 0 );
	}
	// the brightness differs from a fresh applied copy's or was forced: a ramp went out
	if ( ( ( how & 2 ) != 0 || profile.display.brightness != PlayerProfile().display.brightness ) && !s_rampChecked ) {
		abort();
	}
	const float e = GammaExponent( profile.display.brightness > 100 ? 100 : profile.display.brightness );
	if ( !( e >= 0.5f && e <= 5.0f ) ) {
		abort();
	}
	DisplayMode mode;
	if ( !OptionLists::GetSupportedMode( 0, mode ) || Q_Rasterizer::GetDisplayModeCount() == 0 ) {
		abort();
	}
	return 0;
}
