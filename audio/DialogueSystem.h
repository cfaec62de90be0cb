#ifndef AUDIO_DIALOGUESYSTEM_H
#define AUDIO_DIALOGUESYSTEM_H

#include <cstdint>

#include "base/Q_CriticalSection.h"
#include "base/Q_List.h"
#include "base/Q_String.h"
#include "base/Q_TextTable.h"

/*
===============================================================================

	DialogueSystem

	The spoken lines of mission scripts. An actor (a row of the dialogue-actor
	table) holds a name, a text table with its subtitles and a colour; a line
	(a row of the dialogue-line table) belongs to an actor and carries the id
	of its subtitle; its voice is the dialogue archive's entry at the line's
	row. Playing a line shows the subtitle through the subtitle sink and
	streams the voice through the audio manager.

	The length a script is told (and waits for) comes from the voice file's
	header alone: it is the same on every machine whatever its sound does.

	Locks: the streams lock, then g_DialogueLock. A voice's end notification
	runs inside the streams lock, so nothing here calls the audio manager
	while it holds g_DialogueLock. The line counts and both record lists are
	touched only under g_DialogueLock; the actor slots belong to the main and
	script threads, which never run together.

===============================================================================
*/

inline constexpr uint32_t DIALOGUE_ACTORS = 38;
inline constexpr uint32_t DIALOGUE_LINES = 1017;
inline constexpr int32_t  DIALOGUE_LINE_PRIORITY = 100;
inline constexpr float	  DIALOGUE_SPEECH_FADE = 0.5f;

struct DialogueLineEntry {
	uint32_t lineId;
	uint32_t lineRow; // the row in the line table and the entry in the dialogue archive
};

template <>
struct Q_SortKey<DialogueLineEntry> {
	static constexpr bool HasKey = true;
	static uint32_t		  Get( const DialogueLineEntry &e ) { return e.lineId; }
};

struct PlayingLine {
	uint32_t actor;
	uint32_t voice; // 0 until the voice has started
};

class DialogueSystem {
public:
	DialogueSystem();
	~DialogueSystem();

	void Reset();
	void Shutdown();
	bool IsInitialised() const { return initialised; }
	// Stops every line at once and frees every actor slot.
	void StopAll();

	bool LoadActor( uint32_t actor );
	// Drops one reference; the last one frees the slot once the actor's lines have ended, without waiting.
	void UnloadActor( uint32_t actor );
	void UnloadAllActors();
	bool IsActorInUse( uint32_t actor );

	// Shows the subtitle for ms + extra ms and starts the voice; ms is the line's length from its file.
	bool  PlayLine( uint32_t actor, uint32_t lineId, uint32_t extraMs, bool showName, uint32_t &ms );
	float GetLineDuration( uint32_t actor, uint32_t lineId );
	bool  ShowSubtitle( uint32_t actor, uint32_t lineId, uint32_t ms, bool showName );
	bool  StartLineSound( uint32_t actor, uint32_t lineId );
	// Fades every playing line out over half a second; later lines are silent.
	void  DisableSpeech();

	void  SetVolume( float volume );
	void  SetMuted( bool mute );
	float GetVolume() const { return volume; }
	bool  IsMuted() const { return muted; }

	// The voice's end notification (user: the record).
	static void OnLineEnded( uint32_t voice, uintptr_t user );

	// Frees the slots whose last reference went while lines still played and whose lines have ended
	// (main and script threads; the end notification only marks them).
	void CollectReleasedActors();

	// The entry of the actor's line id, or null (the lists' sorted search).
	const DialogueLineEntry *FindLine( uint32_t actor, uint32_t lineId );
	int32_t					 GetLineCount( uint32_t actor ) const;
	uint32_t				 GetPlayingLineCount() const;
	int32_t					 GetReferenceCount( uint32_t actor ) const { return actor < DIALOGUE_ACTORS ? references[actor] : 0; }

	bool speechOn;
	bool subtitlesOn;

private:
	void ReleaseSlot( uint32_t actor );

	bool					  initialised;
	int32_t					  references[DIALOGUE_ACTORS];
	Q_TextTableHandle		  textTables[DIALOGUE_ACTORS];
	Q_String				  names[DIALOGUE_ACTORS];
	bool					  releasePending[DIALOGUE_ACTORS];
	Q_List<DialogueLineEntry> lineLists[DIALOGUE_ACTORS];
	DialogueLineEntry		  entries[DIALOGUE_LINES];
	float					  volume;
	float					  savedVolume;
	bool					  muted;
};

extern Q_CriticalSection g_DialogueLock;
extern DialogueSystem	 g_DialogueSystem;

#endif
