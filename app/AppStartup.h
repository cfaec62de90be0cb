#ifndef APP_APPSTARTUP_H
#define APP_APPSTARTUP_H

#include "base/Q_FixedString.h"
#include "platform/win/WindowTypes.h"

struct GameConstantsRecord;

/*
===============================================================================

	Start-up and shutdown

	AppStartup sets every subsystem up in a fixed order before the first
	frame and stops at the first step that fails; AppShutdown frees
	everything in its own fixed order after the last frame, whether start-up
	succeeded or not, and checks nothing. The subsystems above the shell are
	reached through g_AppServices (AppServices.h).

===============================================================================
*/

extern Q_ShortString			  g_AppName;	   // "Stormvale", the registry's application name
extern const GameConstantsRecord *g_GameConstants; // row 0 of the game constants table

// Sets everything up; false at the first failed step (the steps after it do not run).
bool AppStartup( win::HINSTANCE instance, win::HWND window );
// Frees everything in the fixed order.
void AppShutdown();

// The interface toolkit to the water manager; false at the first failure.
bool InitEngineSystems();
// The selection manager to the dynamic model attachments; false at the first failure.
bool InitGameManagers();
// The pathing pools to the path manager; false at the first failure.
bool CreatePathingSystem();
// The network session's start; its second step decides unless the mode is 2.
bool StartNetworkSession();
void FreeGameManagers();
void FreePathingSystem();
void FreeEngineSystems();

#endif
