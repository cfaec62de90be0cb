/*
 * Gives window tests a window that logs its events and a fixture that runs the window manager on a
 * recording device. Probes made by one fixture write to its single log, so the order of entries
 * shows which window was reached and when. Tests usually empty the log just before the step they
 * check. The fixture also keeps the windows it makes and frees them at teardown, after they have
 * left the stack.
 */
#ifndef TESTS_UI_WINDOWFIXTURES_H
#define TESTS_UI_WINDOWFIXTURES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RasterizerFixture.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/InterfaceRenderer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

// A window that logs what reaches it ("name what").
class ProbeWindow : public UiWindow {
public:
	ProbeWindow( std::vector<std::string> &log, const char *name ) : log( log ), name( name ) {}

	void OnInit() override { Log( "init" ); }
	void OnExit() override { Log( "exit" ); }
	// The entry is written before the base handler runs, so whatever that handler sets off is
	// logged after it.
	bool OnLeftButtonDown( float x, float y, uint32_t m ) override {
		Log( "down" );
		return UiWindow::OnLeftButtonDown( x, y, m );
	}
	void OnLeftButtonUp( float x, float y, uint32_t m ) override {
		Log( "up" );
		UiWindow::OnLeftButtonUp( x, y, m );
	}
	void OnMouseMove( float x, float y, uint32_t m ) override {
		Log( "move" );
		UiWindow::OnMouseMove( x, y, m );
	}
	void OnMouseLeaveWindow() override {
		Log( "leave" );
		UiWindow::OnMouseLeaveWindow();
	}
	void OnTabKey( uint32_t m ) override {
		Log( "tab" );
		UiWindow::OnTabKey( m );
	}
	// Ends here without a base call, as do init and exit; the other overrides pass their event on.
	void OnCommand( int32_t code, Q_Control *, uint32_t value ) override {
		Log( "command " + std::to_string( code ) + " " + std::to_string( value ) );
	}
	void OnTimedEvent( const TimedEvent &e ) override {
		Log( "event " + std::to_string( e.Label ) );
		UiWindow::OnTimedEvent( e );
	}

	void Log( const std::string &what ) { log.push_back( name + " " + what ); }

	// Refers to the fixture's vector, which must outlive the window.
	std::vector<std::string> &log;
	std::string				  name;
};

// The interface started on the recording device (320 x 240), with no archives.
class WindowStackTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( WindowManager::InitInterface( InterfaceArchiveSet() ) );
	}
	void TearDown() override {
		// Taken off the stack first, so the manager holds none of the windows deleted below.
		WindowManager::RemoveAllWindows();
		for ( ProbeWindow *w : windows ) {
			w->Unload();
			delete w;
		}
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		RecordingRasterizerTest::TearDown();
	}

	// A window built from a screen source (copied into the template cache).
	ProbeWindow *Make( const char *name, const std::string &source ) {
		ProbeWindow		*w = new ProbeWindow( log, name );
		Q_ScreenTemplate t;
		std::string		 error;
		// EXPECT, because ASSERT needs a function returning void; a bad source fails the test but
		// still yields a window.
		EXPECT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		EXPECT_TRUE( w->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		windows.push_back( w );
		return w;
	}
	ProbeWindow *Push( const char *name, const std::string &source ) {
		ProbeWindow *w = Make( name, source );
		WindowManager::PushWindow( w );
		return w;
	}
	std::vector<std::string> TakeLog() {
		std::vector<std::string> out;
		out.swap( log );
		return out;
	}

	std::vector<std::string>   log;
	std::vector<ProbeWindow *> windows;
};

// A full-screen image, enough for a window to be hit anywhere.
inline const char *FullScreenImage() {
	return "image Id=1 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n";
}

#endif
