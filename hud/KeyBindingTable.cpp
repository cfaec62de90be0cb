#include "hud/KeyBindingTable.h"

KeyBindingTable g_KeyBindingTable;

/*
================
KeyBindingTable::Init
================
*/
bool KeyBindingTable::Init() {
	initialised = true;
	return true;
}

/*
================
KeyBindingTable::Kill
================
*/
void KeyBindingTable::Kill() {
	initialised = false;
}
