#ifndef APP_APPLICATIONOBJECT_H
#define APP_APPLICATIONOBJECT_H

#include "base/Q_PathString.h"
#include "platform/win/WindowTypes.h"

#include <cstdint>

/*
===============================================================================

	ApplicationObject

	The one record of the running program: the module and main window
	handles, the base directory and the executable's path, the activation
	flags and the application state (-1 to 15, see MainFrame.h; 15 ends the
	main loop). Frames run while the object is active; nothing is drawn
	while "may render" is clear. Only the main thread touches it.

===============================================================================
*/

class ApplicationObject {
public:
	ApplicationObject();
	~ApplicationObject();

	// Stores both handles and copies the base directory and module path; always true.
	bool Init( win::HINSTANCE instance, win::HWND window );
	// Clears handles, paths, active and may-render; the state becomes -1.
	void Reset();

	int32_t GetState() const { return state; }
	// Stores the state with no check and no side effect.
	void	SetState( int32_t newState ) { state = newState; }
	bool	IsActive() const { return active != 0; }
	bool	CanRender() const { return mayRender != 0; }

	// Pauses a local game when the focus goes and resumes it when it returns.
	void OnFocusChange( bool hasFocus );

public:
	win::HINSTANCE instance;
	win::HWND	   window;
	Q_PathString   baseDirectory;
	Q_PathString   executablePath;
	Q_PathString   thirdPath; // never set
	uint8_t		   active;
	uint8_t		   focus;
	uint8_t		   clockWasPaused;
	uint8_t		   mayRender;
	int32_t		   state;
};

extern ApplicationObject g_ApplicationObject;

#endif
