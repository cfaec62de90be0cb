#ifndef APP_GAMEEVENTQUEUE_H
#define APP_GAMEEVENTQUEUE_H

#include <cstdint>

#include "app/ObjectHandle.h"
#include "base/Q_Vector.h"

class Q_File;

/*
===============================================================================

	Timed game-event queue

	Small actions that game code wants to happen at a later game time: a sound,
	a unit voice response, a unit animation or an impact blast. The simulation
	step runs every due event (Update with the game time); the world draw path
	also runs due sound events at the render time (RunDrawTimeEvents), so that
	delayed sounds match the picture.

	The 200 events are split into two fixed pools that never lend each other a
	slot. Sounds and voice responses are queued at times taken from the render
	time and may be run by the draw pass, so how many of them are pending
	differs from machine to machine; unit animations and impact blasts change
	the world and must be kept or refused alike on every machine. Events
	0..SIMULATION_EVENTS-1 serve only animations and blasts, the rest only
	sounds. A request to a full pool is refused (false) and changes nothing.

	Pending events form one list in order of allocation; events with equal
	times run in that order. Each pool hands out its free events in the order
	in which they were freed.

===============================================================================
*/

enum GameEventType : int32_t {
	GAME_EVENT_NONE = 0,
	GAME_EVENT_SOUND = 1,
	GAME_EVENT_VOICE_RESPONSE = 2,
	GAME_EVENT_UNIT_ANIMATION = 3,
	GAME_EVENT_IMPACT_BLAST = 4
};

enum GameEventPool : int32_t {
	GAME_EVENT_POOL_SIMULATION = 0, // unit animations and impact blasts
	GAME_EVENT_POOL_SOUND = 1		// sounds and voice responses
};

struct GameEvent {
	int32_t		 index;			   // position in the queue, never changes
	uint32_t	 time;			   // game time at or after which the event runs
	int32_t		 type;			   // GameEventType
	ObjectHandle unit;			   // unit animation: the unit
	int32_t		 animation;		   // unit animation: animation id
	uint8_t		 animationFlag;	   // unit animation: stored, not used when running
	int32_t		 sound;			   // sound: sound definition id
	int32_t		 voiceSet;		   // voice response: speech set
	float		 volume;		   // sound and voice response
	int32_t		 voiceEvent;	   // voice response: speech event
	Q_Vector	 position;		   // impact blast: where
	int32_t		 blastParameter;   // impact blast
	bool		 runsWhileDrawing; // sounds and voice responses
	uint8_t		 perFrameFlag;	   // a saved game's per-frame byte, written back as read

	// queue links, owned by GameEventQueue
	int32_t prev;
	int32_t next;
	bool	used;
};

// What running an event does; implemented by the audio, unit and catapult code.
class GameEventHandler {
public:
	virtual ~GameEventHandler() = default;

	// Plays a sound definition in 2D with volume and user value 0.
	virtual void PlaySound( int32_t sound, float volume ) = 0;
	// Plays a unit voice response; a channel it gets takes volume as volume and base volume.
	virtual void PlayUnitResponse( int32_t voiceSet, int32_t voiceEvent, float volume ) = 0;
	// Plays animation on the unit if it resolves (GetUnitByHandle) and is neither dead nor incapacitated.
	virtual void PlayUnitAnimation( ObjectHandle unit, int32_t animation ) = 0;
	// The catapult manager's impact blast at position.
	virtual void ImpactBlast( const Q_Vector &position, int32_t parameter ) = 0;
};

class GameEventQueue {
public:
	static constexpr int32_t MAX_EVENTS = 200;
	static constexpr int32_t SIMULATION_EVENTS = 100;
	static constexpr int32_t SOUND_EVENTS = MAX_EVENTS - SIMULATION_EVENTS;

	GameEventQueue();

	// Puts every event, with its start values, on its pool's free list; true.
	bool Init();
	// Empties both pools and forgets the handler; nothing is queued until Init.
	void Kill();
	// Frees every pending event, in list order, with its start values.
	void Reset();
	// Sets what running an event does; null runs events without effect.
	void SetHandler( GameEventHandler *handler );

	// Takes the head of pool's free list onto the tail of the pending list; null when the pool is full.
	GameEvent *Allocate( GameEventPool pool );
	// Moves the free event index onto the pending list; null when index is out of range or pending.
	GameEvent *TakeByIndex( int32_t index );
	// Moves a pending event to the tail of its pool's free list; false when it is not pending.
	bool	   Release( GameEvent *event );

	// Queues a 2D sound; false when the sound pool is full.
	bool AddSound( uint32_t time, int32_t sound, float volume );
	// Queues a unit voice response; false when the sound pool is full.
	bool AddVoiceResponse( uint32_t time, int32_t voiceSet, float volume, int32_t voiceEvent );
	// Queues a unit animation; false when the simulation pool is full.
	bool AddUnitAnimation( uint32_t time, ObjectHandle unit, int32_t animation, uint8_t animationFlag );
	// Queues an impact blast; false when the simulation pool is full.
	bool AddImpactBlast( uint32_t time, const Q_Vector &position, int32_t blastParameter );

	// Runs and frees every pending event with time <= t, in list order.
	void Update( uint32_t t );
	// The same for sounds and voice responses only.
	void RunDrawTimeEvents( uint32_t t );

	// First pending event, or null.
	const GameEvent		*GetFirstPending() const;
	// Pending event after event, or null.
	const GameEvent		*GetNextPending( const GameEvent *event ) const;
	// Number of pending events.
	int32_t				 CountPending() const;
	// Number of free events of pool.
	int32_t				 CountFree( GameEventPool pool ) const;
	// The pool event index belongs to.
	static GameEventPool PoolOfIndex( int32_t index );

	// The pending events of a saved game (section 12's block 7) in list order, and the continuation: both free
	// lists in order. A loaded animation or blast goes off only in the simulation step, whatever its per-frame
	// byte says; sounds keep it.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

private:
	struct List {
		int32_t head;
		int32_t tail;
		int32_t count;
	};

	void Clear();
	void ResetEvent( GameEvent &event );
	void Append( List &list, GameEvent &event );
	void Unlink( List &list, GameEvent &event );
	void RunPass( uint32_t t, bool drawTimeOnly );
	void Run( const GameEvent &event );

	GameEvent		  events[MAX_EVENTS];
	List			  pending;
	List			  free[2];
	GameEventHandler *handler;
	bool			  initialized;
};

extern GameEventQueue g_GameEventQueue;

#endif
