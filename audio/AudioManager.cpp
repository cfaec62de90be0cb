#include "audio/AudioManager.h"

#include "platform/sound/DirectSound.h"

AudioManager g_AudioManager;

/*
================
AudioManager::Init
================
*/
bool AudioManager::Init() {
	// "NoSound" still starts the device, on the backend without output.
	ds::SetDefaultBackend( enabled ? ds::BACKEND_SDL : ds::BACKEND_NULL );
	initialised = true;
	streamsPaused = false;
	muted = false;
	return true;
}

/*
================
AudioManager::Shutdown
================
*/
void AudioManager::Shutdown() {
	initialised = false;
	streamsPaused = false;
	muted = false;
}

/*
================
AudioManager::PauseStreams
================
*/
void AudioManager::PauseStreams( float fade ) {
	(void)fade;
	streamsPaused = true;
}

/*
================
AudioManager::ResumeStreams
================
*/
void AudioManager::ResumeStreams( float fade ) {
	(void)fade;
	streamsPaused = false;
}

/*
================
AudioManager::StopEverything
================
*/
void AudioManager::StopEverything() {
	streamsPaused = false;
}

/*
================
AudioManager::FinishPending
================
*/
void AudioManager::FinishPending() {
}

/*
================
AudioManager::MuteAll
================
*/
void AudioManager::MuteAll( bool mute, float fade ) {
	(void)fade;
	muted = mute;
}
