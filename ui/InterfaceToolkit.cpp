#include "ui/InterfaceToolkit.h"

InterfaceToolkit g_InterfaceToolkit;

/*
================
InterfaceToolkit::Init
================
*/
bool InterfaceToolkit::Init() {
	initialised = true;
	return true;
}

/*
================
InterfaceToolkit::Kill
================
*/
void InterfaceToolkit::Kill() {
	initialised = false;
}
