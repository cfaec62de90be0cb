#ifndef TESTS_APP_APPSHELLFIXTURE_H
#define TESTS_APP_APPSHELLFIXTURE_H

// A base directory with the 23 archives (the sample models and the level's bridge in the model archives) and the sample rules database
// (the sample level as Levels\Glade), the shell's services bound to the executable's managers, the recording graphics
// device, and a log of the start-up and shutdown steps.

#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestFiles.h"
#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ReplayFile.h"
#include "qz/SourceDir.h"
#include "app/ResourceArchives.h"
#include "app/WinMain.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "hud/ScreenFader.h"
#include "main/AppBindings.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Message.h"
#include "platform/win/ModuleHandle.h"
#include "platform/win/Window.h"
#include "tools/SampleFonts.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleBridge.h"
#include "tools/SampleLevel.h"
#include "tools/SampleModels.h"
#include "tools/SampleWeather.h"
#include "tools/DbWriter.h"

class AppShellTest : public ::testing::Test {
protected:
	AppTestFolder			 folder;
	std::vector<std::string> steps;
	win::HWND				 window = nullptr;
	bool					 started = false;
	bool					 shutDown = false;
	Q_PathString			 previousDirectory;
	fenv_t					 floatEnvironment;
	std::string				 previousRuntimeDir;
	bool					 hadRuntimeDir = false;

	static AppShellTest *current;
	static void			 Observe( const char *step ) { current->steps.push_back( step ); }

	void SetUp() override {
		setenv( "SDL_VIDEODRIVER", "dummy", 0 );
		// the single-instance lock lives in the test's own folder, apart from any running game
		if ( const char *dir = getenv( "XDG_RUNTIME_DIR" ) ) {
			hadRuntimeDir = true;
			previousRuntimeDir = dir;
		}
		setenv( "XDG_RUNTIME_DIR", folder.host.string().c_str(), 1 );
		fegetenv( &floatEnvironment );
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		previousDirectory.AssignCurrentDirectory( false );

		// a new process's set-up: Reset keeps the join address, which would send a command-line host to the LAN browser
		g_GameSetup.Reset();
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
		g_GameClock.Clear();
		// nor a fade: one left running at a clock this run never reaches would hold every wait on the fader
		g_ScreenFader.Reset();
		g_ReplayFile.Finish();
		g_MainFrame.Reset();
		g_ApplicationObject.Reset();
		g_ApplicationObject.focus = 0;
		g_ApplicationObject.clockWasPaused = 0;
		SetArguments( {} );

		BindAppServices();
		current = this;
		g_AppStepObserver = Observe;
	}

	void TearDown() override {
		if ( started && !shutDown ) {
			Shutdown();
		}
		g_MainFrame.Reset();
		if ( window != nullptr && win::IsWindow( window ) ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "Stormvale", win::GetModuleHandle( nullptr ) );
		win::ResetMessageQueue();
		UnbindAppServices();
		g_AppStepObserver = nullptr;
		current = nullptr;
		g_GameSetup.Reset();
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
		g_GameClock.Clear();
		SetWorkingDirectory( previousDirectory );
		RefreshBaseDirectory();
		SetArguments( {} );
		fesetenv( &floatEnvironment );
		if ( hadRuntimeDir ) {
			setenv( "XDG_RUNTIME_DIR", previousRuntimeDir.c_str(), 1 );
		} else {
			unsetenv( "XDG_RUNTIME_DIR" );
		}
	}

	// The process command line of a run with these arguments.
	static void SetArguments( std::vector<const char *> args ) {
		args.insert( args.begin(), "Stormvale" );
		win::SetCommandLineFromArguments( "C:\\Game\\Stormvale.exe", (int)args.size(), args.data() );
	}

	// The sample level as a loose file in the Levels folder under the given name.
	void WriteLevel( const std::string &name ) {
		static std::vector<uint8_t> bytes;
		std::string					error;
		if ( bytes.empty() ) {
			ASSERT_TRUE( BuildSampleLevel( QZ_SOURCE_DIR "/content", bytes, error ) ) << error;
		}
		std::filesystem::create_directories( folder.host / "Levels" );
		std::ofstream( folder.host / "Levels" / name, std::ios::binary )
			.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	}

	// Writes every archive but the skipped kinds (each with one entry) and the database. The full set is built once
	// per process (its compression is most of a start-up test's time) and copied from there.
	void WriteData( const std::vector<int> &skip = {}, bool database = true ) {
		static AppTestFolder built;
		static bool			 ready = false;
		if ( !ready ) {
			ASSERT_NO_FATAL_FAILURE( BuildData( built.host ) );
			ready = true;
		}
		namespace fs = std::filesystem;
		fs::create_directories( folder.host / "Archives" );
		for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
			bool skipped = false;
			for ( int s : skip ) {
				skipped = skipped || s == i;
			}
			if ( skipped ) {
				continue;
			}
			const std::string name = std::string( "Archives/" ) + g_ResourceArchiveInfo[i].kind + "_Demo.ZAR";
			std::error_code	  ec;
			fs::copy_file( built.host / name, folder.host / name, fs::copy_options::overwrite_existing, ec );
			ASSERT_FALSE( ec ) << name << ": " << ec.message();
		}
		WriteLevel( "Glade" );
		if ( database ) {
			std::error_code ec;
			fs::copy( built.host / "Database", folder.host / "Database", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec );
			ASSERT_FALSE( ec ) << ec.message();
		}
	}

	// Every archive (the fonts, cursors, sample models, the markers' texture and one text entry) and the database
	// into the folder.
	static void BuildData( const std::filesystem::path &into ) {
		// the level's map objects need their models, the bridge its model and deck
		std::vector<SampleModelFiles> models;
		std::string					  modelError;
		ASSERT_TRUE( BuildSampleModels( QZ_SOURCE_DIR "/content/models", models, modelError ) ) << modelError;
		models.push_back( SampleLevelBridgeModel() );
		for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
			ArchiveWriter writer;
			// start-up needs the interface fonts and the game mouse its cursors, from entry 0 on
			std::string	  fontError;
			ASSERT_TRUE( AddSampleFontAndCursorEntries( g_ResourceArchiveInfo[i].kind, QZ_SOURCE_DIR "/content", writer, fontError ) )
				<< fontError;
			const char text[] = "entry";
			writer.AddEntry( "readme.txt", text, sizeof( text ) - 1 );
			AddSampleModelEntries( models, g_ResourceArchiveInfo[i].kind, writer );
			if ( std::string( g_ResourceArchiveInfo[i].kind ) == "Textures" ) {
				// start-up needs the selection markers' texture
				const std::vector<uint8_t> marker = SampleTga( 64, 64, std::vector<uint32_t>( 64 * 64, 0xFFFFFFFFu ) );
				ASSERT_TRUE( writer.SetEntry( 1870, "Interface\\SelectionMarker.tga", marker.data(), marker.size() ) );
			}
			std::filesystem::create_directories( into / "Archives" );
			const std::string name = std::string( "Archives/" ) + g_ResourceArchiveInfo[i].kind + "_Demo.ZAR";
			ASSERT_TRUE( writer.Write( ( into / name ).string() ) );
		}
		std::filesystem::create_directories( into / "Database" );
		std::string error;
		ASSERT_TRUE( DbWriteDatabase( QZ_SOURCE_DIR "/content/database", ( into / "Database/Korvo.tzp" ).string(), error ) ) << error;
	}

	// Makes the folder the base directory and creates the main window.
	void EnterFolder() {
		ASSERT_TRUE( SetWorkingDirectory( folder.EnginePath( "" ) ) );
		RefreshBaseDirectory();
		window = CreateMainWindow( win::GetModuleHandle( nullptr ) );
		ASSERT_NE( window, nullptr );
	}

	bool Startup() {
		started = true;
		return AppStartup( win::GetModuleHandle( nullptr ), window );
	}

	void Shutdown() {
		shutDown = true;
		AppShutdown();
	}

	// The steps logged after the first one with this name (all of them when absent).
	std::vector<std::string> StepsAfter( const std::string &name ) const {
		for ( size_t i = 0; i < steps.size(); i++ ) {
			if ( steps[i] == name ) {
				return std::vector<std::string>( steps.begin() + (long)i + 1, steps.end() );
			}
		}
		return steps;
	}

	// Frames until the condition holds, `eachFrame` after each; false when it does not within two minutes. The bound
	// is real time, not a count of frames: the loader thread builds a game meanwhile, and on a loaded machine the
	// main thread's frames outrun it by any number.
	static bool DispatchUntil( const std::function<bool()> &condition, const std::function<void()> &eachFrame = {} ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( !condition() ) {
			if ( std::chrono::steady_clock::now() > end ) {
				return condition();
			}
			g_MainFrame.Dispatch();
			if ( eachFrame ) {
				eachFrame();
			}
			std::this_thread::yield();
		}
		return true;
	}

	// After start-up with a level: the level's 8 start positions offered, the window activated and frames run up to
	// the running local game. `eachFrame` runs after every frame (while the loader thread builds the game).
	static void EnterLocalGame( const std::function<void()> &eachFrame = {} ) {
		g_GameInitServices.countStartPositions = [] { return 8; };
		OnActivateApp( true );
		DispatchUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME; }, eachFrame );
		ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
	}

	// Runs frames until the state is reached; false when it is not within the bound.
	static bool RunUntilState( int32_t state ) {
		return DispatchUntil( [state] { return g_ApplicationObject.GetState() == state; } );
	}
};

#endif
