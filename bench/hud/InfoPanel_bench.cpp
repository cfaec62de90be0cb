// One frame of the information panel while a building button is hovered: the hover step, the fill of the
// building's texts and costs and the full layout, over a window of the panel's 46 controls on the recording device.

#include <benchmark/benchmark.h>

#include <string>

#include "hud/InfoPanel.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/Q_ScreenTemplate.h"
#include "ui/InterfaceRenderer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// Writes one screen source line per control of the given sub-panel kind, with the ids the panel
// looks for. Text controls carry four colours and the other controls, written as images, carry
// two.
std::string PanelSource( int32_t kind ) {
	std::string out;
	for ( int32_t i = 0; i < InfoSubPanel::CONTROLS; i++ ) {
		const bool isText = i == InfoSubPanel::C_TITLE || i == InfoSubPanel::C_EXTRA || i == InfoSubPanel::C_COST1 ||
							i == InfoSubPanel::C_COST2 || i == InfoSubPanel::C_COST3 || i == InfoSubPanel::C_REQ_LABEL ||
							i == InfoSubPanel::C_REQ || i == InfoSubPanel::C_DESC_LABEL || i == InfoSubPanel::C_DESC;
		// The third number steps by 0.01 so that no two controls of a kind share a place: control
		// 5 gets 0.350000.
		const std::string key = "key=0,0.7," + std::to_string( 0.3f + 0.01f * static_cast<float>( i ) ) + ",0.2,0.03,";
		out += isText ? "text Id=" + std::to_string( InfoSubPanel::CONTROL_IDS[kind][i] ) + " " + key +
							"0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n" :
						"image Id=" + std::to_string( InfoSubPanel::CONTROL_IDS[kind][i] ) + " " + key + "0xFF202830,0xFF000000\n";
	}
	return out;
}

class InfoBench {
public:
	InfoBench() {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "InfoPanelBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "InfoPanelBench", "InfoPanelBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() );
		Q_ScreenTemplate t;
		std::string		 error;
		// Both kinds go into one template, since the panel is created once and then sets up its
		// sub-panels from it.
		ready = ready && ParseScreenSource( PanelSource( 0 ) + PanelSource( 1 ), t, error ) &&
				panel.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) );
		panel.InitSubPanels();
		g_InfoPanelServices.getLocalPlayer = [] { return 0; };
		g_InfoPanelServices.getText = []( int32_t, Q_String &out ) {
			out.AssignNarrow( "Description" );
			return true;
		};
		g_InfoPanelServices.describe = []( int32_t, int32_t, int32_t, InfoDescription &d ) {
			d.title.AssignNarrow( "Sun Farm" );
			d.description.AssignNarrow( "Grows the food the workers carry to the hall." );
			d.hasCosts = true;
			// A cost of 80 against a stock of 50 leaves the player 30 short, so the panel is
			// filled for a building that cannot be paid for.
			d.costs[0] = 80;
			d.stock[0] = 50;
			return true;
		};
	}
	~InfoBench() {
		// The panel is a member and would be destroyed only after this body, with the interface,
		// the templates and the rasterizer already gone, so it is unloaded first.
		panel.Unload();
		g_InfoPanelServices = InfoPanelServices();
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "InfoPanelBench", nullptr );
		win::ResetMessageQueue();
	}

	win::HWND window = nullptr;
	bool	  ready = false;
	InfoPanel panel;
};

void BM_InfoPanelFillAndLayout( benchmark::State &state ) {
	InfoBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	uint32_t now = 1;
	// Brings the panel to a settled hover before timing: updates at 1 and 2, each followed by a
	// new hover, then a jump that makes now 803. The loop goes on from 803 in steps of 1 ms.
	bench.panel.UpdateAt( now++ );
	bench.panel.ShowBuilding( 2, false );
	bench.panel.UpdateAt( now++ );
	bench.panel.ShowBuilding( 2, false );
	bench.panel.UpdateAt( now += 800 );
	for ( auto _ : state ) {
		bench.panel.UpdateAt( now++ );
		// The hover is renewed after each update, as a pointer resting on the button would do, so
		// the next update finds it again.
		bench.panel.ShowBuilding( 2, false );
	}
	// Tells whether the description was visible at the end. With 0 the time would stand for a
	// hidden panel and say little about fill and layout.
	state.counters["shown"] = bench.panel.IsDescriptionVisible() ? 1 : 0;
}
BENCHMARK( BM_InfoPanelFillAndLayout )->Unit( benchmark::kMicrosecond );

} // namespace
