#include "hud/DialoguePortraitPanel.h"

DialoguePortraitPanel g_DialoguePortraitPanel;

/*
================
DialoguePortraitPanel::Init
================
*/
bool DialoguePortraitPanel::Init() {
	initialised = true;
	return true;
}

/*
================
DialoguePortraitPanel::Kill
================
*/
void DialoguePortraitPanel::Kill() {
	initialised = false;
}
