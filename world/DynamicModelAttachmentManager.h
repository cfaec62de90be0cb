#ifndef WORLD_DYNAMICMODELATTACHMENTMANAGER_H
#define WORLD_DYNAMICMODELATTACHMENTMANAGER_H

/*
===============================================================================

	DynamicModelAttachmentManager

	The set-up state of the dynamic model attachments. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class DynamicModelAttachmentManager {
public:
	DynamicModelAttachmentManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern DynamicModelAttachmentManager g_DynamicModelAttachmentManager;

#endif
