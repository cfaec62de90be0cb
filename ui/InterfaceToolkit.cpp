/*
 * Brings the interface's shared pools up and down, with one flag telling whether set-up succeeded.
 */
#include "ui/InterfaceToolkit.h"

#include "ui/Q_InterfaceResources.h"

InterfaceToolkit g_InterfaceToolkit;

/*
================
InterfaceToolkit::Init
================
*/
bool InterfaceToolkit::Init() {
	// After a failure the earlier pools stay filled until Kill, which does not look at the flag.
	initialised = Q_CursorManager::Init() && Q_FontManager::Init() && Q_ScreenTemplateManager::Init();
	return initialised;
}

/*
================
InterfaceToolkit::Kill
================
*/
void InterfaceToolkit::Kill() {
	Q_FontManager::Kill();
	Q_CursorManager::Kill();
	initialised = false;
}
