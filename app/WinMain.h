#ifndef APP_WINMAIN_H
#define APP_WINMAIN_H

#include "platform/win/WindowTypes.h"

#include <cstdint>

/*
===============================================================================

	Entry point and main window

	WinMain guards the single instance ("Stormvale Mutex"), makes the
	executable's folder the working directory, creates the main window,
	runs start-up, pumps messages and runs a frame whenever the queue is
	empty until the application state is 15, then shuts down. Every failure
	ends silently with 0. Everything here runs on the main thread.

===============================================================================
*/

extern win::UINT g_QueryCancelAutoPlayMessage; // "QueryCancelAutoPlay"; 0 until registered
extern uint8_t	 g_ActivationChanged;		   // set by every activation message

// The program; always returns 0.
int			 WinMain( win::HINSTANCE instance, win::HINSTANCE previous, const char *commandLine,
					  int showCommand );
// Registers the class "Stormvale" and creates the window for the configured display mode; null on failure.
win::HWND	 CreateMainWindow( win::HINSTANCE instance );
// The main window's procedure: input first, then close, activation, system commands and AutoPlay.
win::LRESULT WindowProc( win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam );
// Handles one message, or runs one frame when none is waiting (frames only while active).
void		 MessagePump();

// Focus change of the application, then marks the activation change.
void OnActivateApp( bool activated );
// True when the system command is swallowed: size, move and maximise in full screen; screen saver and
// monitor power always.
bool OnSysCommand( win::WPARAM command );
// Stops audio, ends a running game, stops the loader and sets state 15.
void OnClose();

// Makes the folder of the executable the working directory; false when it cannot be set.
bool SetWorkingDirectoryFromModule();

#endif
