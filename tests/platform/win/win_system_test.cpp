/*
 * Selects the dummy video driver so that no dialog can appear, then checks that message boxes
 * write caption, colon and text to standard error and return at once.
 */
#include "platform/win/WinSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST( WinSystem, MessageBoxWithoutDisplayWritesStandardErrorAndReturns ) {
	setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	testing::internal::CaptureStderr();
	EXPECT_EQ( win::MessageBoxW( nullptr, u"Out of memory.\n", u"Tesmar Fatal", win::MB_ICONERROR | win::MB_TASKMODAL ),
			   win::IDOK );
	EXPECT_EQ( win::MessageBoxW( nullptr, u"caf\u00E9", u"Caption", win::MB_OK ), win::IDOK );
	std::string err = testing::internal::GetCapturedStderr();
	// The first text ends in a line break and gets no second one; the other has one added.
	EXPECT_EQ( err, "Tesmar Fatal: Out of memory.\nCaption: caf\xC3\xA9\n" );
}

TEST( WinSystem, NoDebuggerUnderTest ) {
	EXPECT_FALSE( win::IsDebuggerPresent() );
}
