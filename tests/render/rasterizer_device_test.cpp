/*
 * Takes the rasterizer through start-up, mode choice, presenting, device loss, reset and
 * screenshots on a recording device. Adapter data and settings are changed before Start(), because
 * the start reads them to pick mode and formats. Afterwards the tests compare the getters, the
 * device's present parameters and state, and the call log. A failure shows as a false return, as a
 * reported error code, or both; a last reported error of -1 means that nothing was reported.
 */
#include "tests/render/RasterizerFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_SwapChain.h"
#include "render/device/Q_VertexBuffer.h"

using namespace gfx;

namespace {

TEST_F( RecordingRasterizerTest, RefusesModesWithoutAMessage ) {
	struct Case {
		int32_t mode;
		bool	windowed;
	};
	// Mode -1 is refused in both kinds of display. Mode 0 takes its size from the window, so it is
	// refused in full screen, as is 1.
	const Case cases[] = { { -1, true }, { -1, false }, { 0, false }, { 1, false } };
	for ( const Case &c : cases ) {
		settings.modeIndex = c.mode;
		settings.windowed = c.windowed;
		EXPECT_FALSE( Start() ) << "mode " << c.mode;
		EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 ) << "mode " << c.mode;
		EXPECT_FALSE( Q_Rasterizer::IsInitialized() );
		// Kill runs after a refused start too, so that the next case begins from a stopped
		// rasterizer.
		Q_Rasterizer::Kill();
	}
}

TEST_F( RecordingRasterizerTest, ListsEachTableModeOncePerFormatSixteenBitFirst ) {
	// Six adapter modes shrink to three entries. The refresh rates of 640 x 480 merge within each
	// format, and 720 x 400 drops out because the mode table has no such size. The R5G6B5 entry
	// (23) comes before the X8R8G8B8 one (22), although the adapter lists them the other way
	// round.
	adapter.modes = { { 640, 480, 60, D3DFMT_X8R8G8B8 }, { 640, 480, 75, D3DFMT_X8R8G8B8 }, { 640, 480, 60, D3DFMT_R5G6B5 }, { 640, 480, 85, D3DFMT_R5G6B5 }, { 720, 400, 60, D3DFMT_R5G6B5 }, { 1600, 1200, 60, D3DFMT_X8R8G8B8 } };
	ASSERT_TRUE( Start() );
	ASSERT_EQ( Q_Rasterizer::GetDisplayModeCount(), 3u );
	DisplayMode m( -7, -7 );
	Q_Rasterizer::GetSupportedDisplayMode( 0, m );
	EXPECT_EQ( m, DisplayMode( 2, 23 ) );
	Q_Rasterizer::GetSupportedDisplayMode( 1, m );
	EXPECT_EQ( m, DisplayMode( 2, 22 ) );
	Q_Rasterizer::GetSupportedDisplayMode( 2, m );
	EXPECT_EQ( m, DisplayMode( 9, 22 ) );
	// Index 32 is past the three entries, and the call must then leave its output alone. The -7
	// values match no real entry, so a write would show.
	DisplayMode untouched( -7, -7 );
	Q_Rasterizer::GetSupportedDisplayMode( 32, untouched );
	EXPECT_EQ( untouched, DisplayMode( -7, -7 ) );
}

TEST_F( RecordingRasterizerTest, NoModesReportsAndFails ) {
	// The only size offered is not in the mode table, so the list stays empty. Unlike a refused
	// setting, this is reported.
	adapter.modes = { { 720, 400, 60, D3DFMT_R5G6B5 } };
	EXPECT_FALSE( Start() );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 186 );
	EXPECT_FALSE( Q_Rasterizer::IsDisplayModeSupported( DisplayMode( 2, 23 ) ) );
}

TEST_F( RecordingRasterizerTest, FullScreenTakesTheFirstOfferedPairWhenTheRequestIsMissing ) {
	adapter.modes = { { 800, 600, 60, D3DFMT_X8R8G8B8 }, { 1024, 768, 60, D3DFMT_X8R8G8B8 } };
	settings.windowed = false;
	// Asks for 1024 x 768 in format 23, which the adapter lacks. The fallback takes the whole
	// first pair, 800 x 600 in format 22, and does not keep the requested size although the
	// adapter has it in format 22.
	settings.modeIndex = 4;
	settings.displayFormat = 23;
	ASSERT_TRUE( Start() );
	DisplayMode current;
	Q_Rasterizer::GetDisplayMode( current );
	EXPECT_EQ( current, DisplayMode( 3, 22 ) );
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	EXPECT_EQ( w, 800u );
	EXPECT_EQ( h, 600u );
	EXPECT_EQ( Q_Rasterizer::GetDevice()->GetPresentParameters().BackBufferWidth, 800u );
	EXPECT_FALSE( Q_Rasterizer::GetDevice()->GetPresentParameters().Windowed );
}

TEST_F( RecordingRasterizerTest, UnsupportedDepthFormatFallsBackAndStencilFollows ) {
	// Bit n stands for depth format index n, so 0x6 allows indices 1 and 2 and leaves out 3,
	// D24S8. The start settles on D32, which has no stencil bits.
	adapter.depthFormats[1] = 0x6; // D32 and D24X8 under X8R8G8B8
	ASSERT_TRUE( Start() );
	EXPECT_EQ( Q_Rasterizer::GetDevice()->GetPresentParameters().AutoDepthStencilFormat, D3DFMT_D32 );
	EXPECT_FALSE( Q_Rasterizer::HasStencilBuffer() );
	Calls().Clear();
	// The bits 1, 2 and 4 select colour, depth and stencil. Without a stencil buffer 7 is cut to
	// 3, and 4 is cut to nothing, so the second call does not reach the device.
	Q_Rasterizer::ClearBuffers( 7 );
	Q_Rasterizer::ClearBuffers( 4 );
	const std::vector<Call> clears = Calls().Filter( OP_CLEAR );
	ASSERT_EQ( clears.size(), 1u );
	EXPECT_EQ( clears[0].args[0], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER );
}

TEST_F( RecordingRasterizerTest, WindowedTakesTheDesktopFormatAndTheClientArea ) {
	// A window has to share the desktop's format, so this request for a 16-bit format is
	// overruled.
	settings.displayFormat = 23;
	ASSERT_TRUE( Start() );
	EXPECT_EQ( Q_Rasterizer::GetColorDepth(), 32 );
	const D3DPRESENT_PARAMETERS &pp = Q_Rasterizer::GetDevice()->GetPresentParameters();
	EXPECT_EQ( pp.BackBufferFormat, D3DFMT_X8R8G8B8 );
	EXPECT_EQ( pp.BackBufferWidth, 320u );
	EXPECT_EQ( pp.BackBufferHeight, 240u );
	EXPECT_EQ( pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT );
	EXPECT_TRUE( Q_Rasterizer::HasStencilBuffer() );
	Calls().Clear();
	Q_Rasterizer::ClearBuffers( 7 );
	ASSERT_EQ( Calls().Count( OP_CLEAR ), 1u );
	EXPECT_EQ( Calls().Filter( OP_CLEAR )[0].args[0], 7u );
}

TEST_F( RecordingRasterizerTest, DisplayModeTable ) {
	ASSERT_TRUE( Start() );
	// Each row is mode index, width and height. The lookup is checked in both directions, so no
	// two modes may share a size.
	const uint32_t sizes[][3] = { { 2, 640, 480 }, { 3, 800, 600 }, { 4, 1024, 768 }, { 5, 1152, 864 }, { 6, 1280, 960 }, { 7, 1280, 1024 }, { 8, 1600, 900 }, { 9, 1600, 1200 } };
	for ( const auto &s : sizes ) {
		uint32_t w = 1, h = 1;
		Q_Rasterizer::GetDisplayModeSize( (int32_t)s[0], w, h );
		EXPECT_EQ( w, s[1] );
		EXPECT_EQ( h, s[2] );
		EXPECT_EQ( Q_Rasterizer::FindDisplayMode( s[1], s[2] ), (int32_t)s[0] );
	}
	uint32_t w = 1, h = 1;
	// Mode 10 is past the table and has to write 0 to both outputs; the start values of 1 would
	// reveal a call that writes nothing.
	Q_Rasterizer::GetDisplayModeSize( 10, w, h );
	EXPECT_EQ( w + h, 0u );
	Q_Rasterizer::GetDisplayModeSize( 0, w, h );
	EXPECT_EQ( w, 320u );
	EXPECT_EQ( h, 240u );
	// Mode 0 has no fixed size, so searching for the size it reports at the moment finds no mode.
	EXPECT_EQ( Q_Rasterizer::FindDisplayMode( 320, 240 ), -1 );
}

TEST_F( RecordingRasterizerTest, FormatTablesAndAdapterStrings ) {
	ASSERT_TRUE( Start() );
	EXPECT_EQ( Q_Rasterizer::GetD3DFormat( 7 ), (uint32_t)D3DFMT_A8 );
	EXPECT_EQ( Q_Rasterizer::GetD3DFormat( 8 ), (uint32_t)D3DFMT_R3G3B2 );
	EXPECT_EQ( Q_Rasterizer::GetD3DFormat( 28 ), (uint32_t)D3DFMT_DXT5 );
	// An index or format outside the tables gives 0, here and in the two reverse lookups below, so
	// callers have to read 0 as no match.
	EXPECT_EQ( Q_Rasterizer::GetD3DFormat( 29 ), 0u );
	EXPECT_EQ( Q_Rasterizer::GetTextureFormatIndex( D3DFMT_Q8W8V8U8 ), 19u );
	EXPECT_EQ( Q_Rasterizer::GetTextureFormatIndex( 12345 ), 0u );
	EXPECT_EQ( Q_Rasterizer::GetDepthFormatIndex( 71 ), 1u );
	EXPECT_EQ( Q_Rasterizer::GetDepthFormatIndex( 77 ), 2u );
	EXPECT_EQ( Q_Rasterizer::GetDepthFormatIndex( 75 ), 3u );
	EXPECT_EQ( Q_Rasterizer::GetDepthFormatIndex( 80 ), 0u );
	EXPECT_TRUE( Q_Rasterizer::IsTextureFormatSupported( D3DFMT_DXT1 ) );
	EXPECT_FALSE( Q_Rasterizer::IsTextureFormatSupported( D3DFMT_P8 ) );
	EXPECT_TRUE( Q_Rasterizer::SupportsPixelShaderVersion( 1.5f ) );
	Q_String version;
	Q_Rasterizer::GetDriverVersion( version );
	EXPECT_STREQ( version.GetNarrow(), "1.2.3.4" );
	Q_String description;
	Q_Rasterizer::GetAdapterDescription( description );
	EXPECT_STREQ( description.GetNarrow(), "Recording device" );
}

// The restore callback is a plain function, so it leaves its results in these globals. They keep
// their values between tests, which is why the count is zeroed before use.
int		s_restoreCalls;
int32_t s_restoreArgument;

void CountRestore( int32_t argument ) {
	s_restoreCalls++;
	s_restoreArgument = argument;
}

TEST_F( RecordingRasterizerTest, LostDevicePresentsNothingUntilItCanBeResetThenRestores ) {
	ASSERT_TRUE( Start() );
	s_restoreCalls = 0;
	Q_Rasterizer::SetRestoreCallback( CountRestore, 77 );
	HQVERTEXBUFFER dynamicVb = Q_VertexBufferManager::CreateDynamicVertexBuffer( 30, 0x044, 20, true );
	HQVERTEXBUFFER staticVb = Q_VertexBufferManager::CreateStaticVertexBuffer( 12, 0x042, 16, true );
	HQINDEXBUFFER  ib = Q_IndexBufferManager::CreateDynamicIndexBuffer( 60, true );
	ASSERT_NE( dynamicVb, nullptr );
	ASSERT_NE( staticVb, nullptr );
	ASSERT_NE( ib, nullptr );
	Q_Rasterizer::EnableLighting( true );
	Q_Color previous;
	Q_Rasterizer::SetAmbientLightColor( Q_Color( 0xFF808080u ), previous );

	IDirect3DDevice9 *device = Q_Rasterizer::GetDevice();
	const uint32_t	  ambient = device->GetState().renderStates[D3DRS_AMBIENT];
	// The argument is how many checks still answer lost after the present that discovers the loss.
	// With 2, the first present finds it, the second and third give up without presenting, and the
	// fourth resets. That makes two logged present calls out of four.
	device->DebugLoseDevice( 2 );
	Calls().Clear();
	Q_Rasterizer::PresentScene(); // finds the device lost
	EXPECT_TRUE( Q_Rasterizer::IsDeviceLost() );
	Q_Rasterizer::PresentScene(); // still lost: no present
	Q_Rasterizer::PresentScene();
	EXPECT_EQ( Calls().Count( OP_PRESENT ), 1u );
	EXPECT_EQ( Calls().Count( OP_RESET ), 0u );
	EXPECT_EQ( s_restoreCalls, 0 );
	Q_Rasterizer::PresentScene(); // not reset: reset, restore, present
	EXPECT_EQ( Calls().Count( OP_RESET ), 1u );
	EXPECT_EQ( Calls().Count( OP_PRESENT ), 2u );
	EXPECT_EQ( s_restoreCalls, 1 );
	EXPECT_EQ( s_restoreArgument, 77 );
	EXPECT_FALSE( Q_Rasterizer::IsDeviceLost() );
	EXPECT_FALSE( device->IsLost() );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );

	// the buffers are there again with their values
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( dynamicVb );
	// Handles made before the loss still resolve, and their objects have the count, code, stride
	// and usage they were created with.
	ASSERT_NE( vb, nullptr );
	EXPECT_NE( vb->GetBuffer(), nullptr );
	EXPECT_EQ( vb->GetCount(), 30u );
	EXPECT_EQ( vb->GetFVF(), 0x044u );
	EXPECT_TRUE( vb->IsDynamic() );
	EXPECT_EQ( Q_VertexBufferManager::GetVertexBuffer( staticVb )->GetStride(), 16u );
	EXPECT_EQ( Q_IndexBufferManager::GetIndexBuffer( ib )->GetCount(), 60u );
	// the render state is written again and the kept ambient reaches the device
	EXPECT_EQ( device->GetState().renderStates[D3DRS_LIGHTING], 0u );
	EXPECT_EQ( device->GetState().renderStates[D3DRS_AMBIENT], ambient );
	// Guards the comparison above, which would also hold if the colour had never reached the
	// device.
	EXPECT_NE( ambient, 0xFF000000u );
	EXPECT_EQ( device->GetState().renderStates[D3DRS_ALPHAREF], 25u );
	EXPECT_EQ( device->GetState().renderStates[D3DRS_CULLMODE], (uint32_t)D3DCULL_CW );
}

TEST_F( RecordingRasterizerTest, ResetDeviceChangesTheModeAndKeepsTheTransforms ) {
	adapter.modes = { { 800, 600, 60, D3DFMT_X8R8G8B8 }, { 1024, 768, 60, D3DFMT_X8R8G8B8 } };
	settings.windowed = false;
	settings.modeIndex = 3;
	settings.displayFormat = 22;
	ASSERT_TRUE( Start() );
	Q_Matrix world;
	world.SetTranslationXYZ( 1.0f, 2.0f, 3.0f );
	Q_Rasterizer::SetWorldMatrix( world );
	// A Direct3D 9 reset wipes the transforms on the device. Finding the y translation in m[3][1]
	// afterwards means that the rasterizer sent its own copy of the world matrix again.
	Q_Rasterizer::ResetDevice( DisplayMode( 4, 22 ) );
	IDirect3DDevice9 *device = Q_Rasterizer::GetDevice();
	EXPECT_EQ( device->GetPresentParameters().BackBufferWidth, 1024u );
	EXPECT_FLOAT_EQ( device->GetState().world.m[3][1], 2.0f );
	EXPECT_EQ( device->GetState().viewport.Width, 1024u );
	EXPECT_EQ( device->GetState().viewport.Height, 768u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
}

// Reads a file whole.
std::vector<uint8_t> ReadFile( const char *name ) {
	// A file that cannot be opened gives an empty vector, which the test for a refused screenshot
	// relies on.
	std::ifstream in( name, std::ios::binary );
	return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}

TEST_F( RecordingRasterizerTest, ScreenshotReadsBackAsTheClearedImage ) {
	ASSERT_TRUE( Start() );
	Q_Color previous;
	// The three channels differ, so a swapped byte order in the file would show.
	Q_Rasterizer::SetClearColor( Q_Color( 0xFF102030u ), previous );
	Q_Rasterizer::ClearBuffers( 1 );
	Q_String name;
	name.AssignNarrow( "ScreenshotTest0000.tga" );
	// A file left by an earlier run must not pass for the new screenshot.
	std::remove( "ScreenshotTest0000.tga" );
	ASSERT_TRUE( Q_Rasterizer::SaveScreenshot( name ) );
	const std::vector<uint8_t> file = ReadFile( "ScreenshotTest0000.tga" );
	std::remove( "ScreenshotTest0000.tga" );
	// An 18-byte header and 3 bytes per pixel without row padding: 18 + 230400 = 230418.
	ASSERT_EQ( file.size(), 18u + 320u * 240u * 3u );
	EXPECT_EQ( file[2], 2 ); // uncompressed true colour
	EXPECT_EQ( file[12] | file[13] << 8, 320 );
	EXPECT_EQ( file[14] | file[15] << 8, 240 );
	EXPECT_EQ( file[16], 24 );
	EXPECT_EQ( file[17], 0 );
	// Pixels are stored blue, green, red, so 0x102030 reads back as 30 20 10. The asserts stop at
	// the first wrong pixel instead of reporting thousands.
	for ( size_t i = 18; i < file.size(); i += 3 ) {
		ASSERT_EQ( file[i], 0x30 ) << i;
		ASSERT_EQ( file[i + 1], 0x20 ) << i;
		ASSERT_EQ( file[i + 2], 0x10 ) << i;
	}
}

TEST_F( RecordingRasterizerTest, ScreenshotsTakeTheFirstFreeNumberInTheirFolder ) {
	ASSERT_TRUE( Start() );
	Q_String folder;
	folder.AssignNarrow( "Screenshots" );
	// The files present decide the number, so the folder has to be gone first. Once 0000 is saved,
	// the next free name is 0001.
	RemoveDirectoryTree( folder );
	Q_String name;
	ASSERT_TRUE( Q_Rasterizer::FindFreeScreenshotName( name ) );
	EXPECT_STREQ( name.GetNarrow(), "Screenshots\\Screenshot0000.tga" );
	ASSERT_TRUE( Q_Rasterizer::SaveScreenshot( name ) );
	ASSERT_TRUE( Q_Rasterizer::FindFreeScreenshotName( name ) );
	EXPECT_STREQ( name.GetNarrow(), "Screenshots\\Screenshot0001.tga" );
	EXPECT_TRUE( RemoveDirectoryTree( folder ) );
}

TEST_F( RecordingRasterizerTest, ScreenshotOfASixteenBitDisplayIsRefused ) {
	settings.windowed = false;
	// Mode 2 in format 23 is 640 x 480 in R5G6B5. The refusal must also leave no file behind.
	settings.modeIndex = 2;
	settings.displayFormat = 23;
	ASSERT_TRUE( Start() );
	Q_String name;
	name.AssignNarrow( "ScreenshotTest0001.tga" );
	EXPECT_FALSE( Q_Rasterizer::SaveScreenshot( name ) );
	EXPECT_TRUE( ReadFile( "ScreenshotTest0001.tga" ).empty() );
}

TEST_F( RecordingRasterizerTest, FailedPresentIsReportedButLossIsNot ) {
	ASSERT_TRUE( Start() );
	// An ordinary failure is reported as 14 and does not mark the device as lost, so no reset will
	// follow. The later BeginScene failure then replaces the 14 with 12.
	Calls().FailNext( OP_PRESENT, E_FAIL );
	Q_Rasterizer::PresentScene();
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 14 );
	EXPECT_FALSE( Q_Rasterizer::IsDeviceLost() );
	Calls().FailNext( OP_BEGINSCENE, E_FAIL );
	Q_Rasterizer::BeginScene();
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 12 );
}

TEST_F( RecordingRasterizerTest, SwapChainOfZeroWidthAsksForOne ) {
	ASSERT_TRUE( Start() );
	HQSWAPCHAIN	 handle = Q_SwapChainManager::CreateSwapChain();
	Q_SwapChain *chain = Q_SwapChainManager::GetSwapChain( handle );
	ASSERT_NE( chain, nullptr );
	chain->window = window->window;
	// Direct3D takes a back buffer width of 0 in a window to mean the window's own width, so the
	// chain asks for 1 instead. The height of 50 passes unchanged.
	chain->width = 0;
	chain->height = 50;
	Calls().Clear();
	ASSERT_TRUE( chain->CreateForWindow() );
	const std::vector<Call> created = Calls().Filter( OP_CREATEADDITIONALSWAPCHAIN );
	ASSERT_EQ( created.size(), 1u );
	EXPECT_EQ( created[0].args[0], 1u );
	EXPECT_EQ( created[0].args[1], 50u );
	chain->PresentScene();
	EXPECT_EQ( Calls().Count( OP_SWAPCHAINPRESENT ), 1u );
	// a reset releases and re-creates the chain
	Q_Rasterizer::ResetDevice( DisplayMode( 0, 22 ) );
	EXPECT_EQ( Calls().Count( OP_CREATEADDITIONALSWAPCHAIN ), 2u );
	EXPECT_NE( chain->GetChain(), nullptr );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
	Q_SwapChainManager::DestroySwapChain( handle );
}

TEST_F( RecordingRasterizerTest, InitAndKillRepeat ) {
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_TRUE( Start() );
		EXPECT_TRUE( Q_Rasterizer::IsInitialized() );
		// Left undestroyed on purpose: the used count of 0 below shows that Kill empties the pool,
		// so the next round starts with a free one.
		ASSERT_NE( Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x042, 16, true ), nullptr );
		Q_Rasterizer::Kill();
		EXPECT_FALSE( Q_Rasterizer::IsInitialized() );
		EXPECT_EQ( Q_Rasterizer::GetDevice(), nullptr );
		EXPECT_EQ( Q_VertexBufferManager::GetUsedCount(), 0u );
	}
}

} // namespace
