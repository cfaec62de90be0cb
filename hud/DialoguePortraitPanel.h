#ifndef HUD_DIALOGUEPORTRAITPANEL_H
#define HUD_DIALOGUEPORTRAITPANEL_H

/*
===============================================================================

	DialoguePortraitPanel

	The set-up state of the dialogue portrait window. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class DialoguePortraitPanel {
public:
	DialoguePortraitPanel() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern DialoguePortraitPanel g_DialoguePortraitPanel;

#endif
