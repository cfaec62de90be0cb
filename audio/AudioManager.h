#ifndef AUDIO_AUDIOMANAGER_H
#define AUDIO_AUDIOMANAGER_H

/*
===============================================================================

	AudioManager

	Sound effects, music and speech. The shell sets it up and shuts it down,
	pauses and resumes the streams (music and speech) with the window's
	focus, mutes everything while a game loads and stops everything when the
	window closes. The enabled flag is cleared by the "NoSound" option.

===============================================================================
*/

class AudioManager {
public:
	AudioManager() : initialised( false ), enabled( true ), streamsPaused( false ), muted( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	void Shutdown();
	bool IsInitialised() const { return initialised; }

	// Pauses (resumes) music and speech over the fade in seconds.
	void PauseStreams( float fade );
	void ResumeStreams( float fade );
	bool AreStreamsPaused() const { return streamsPaused; }
	// Stops every sound and stream at once.
	void StopEverything();
	// Waits for what is still pending after StopEverything.
	void FinishPending();
	// Saves and fades out the master volume (mute), or restores it.
	void MuteAll( bool mute, float fade );
	bool IsMuted() const { return muted; }
	// Once per drawn world or menu frame.
	void Update() {}

public:
	bool initialised;
	bool enabled;

private:
	bool streamsPaused;
	bool muted;
};

extern AudioManager g_AudioManager;

#endif
