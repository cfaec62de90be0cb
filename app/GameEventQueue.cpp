#include "app/GameEventQueue.h"

GameEventQueue g_GameEventQueue;

static constexpr int32_t kNoEvent = -1;

/*
================
GameEventQueue::GameEventQueue
================
*/
GameEventQueue::GameEventQueue() : handler( nullptr ), initialized( false ) {
	Clear();
}

/*
================
GameEventQueue::PoolOfIndex
================
*/
GameEventPool GameEventQueue::PoolOfIndex( int32_t index ) {
	return index < SIMULATION_EVENTS ? GAME_EVENT_POOL_SIMULATION : GAME_EVENT_POOL_SOUND;
}

/*
================
GameEventQueue::ResetEvent

Start values; the index is kept.
================
*/
void GameEventQueue::ResetEvent( GameEvent &event ) {
	event.time = 0xFFFFFFFFu;
	event.type = GAME_EVENT_NONE;
	event.unit = ObjectHandle::None();
	event.animation = -1;
	event.animationFlag = 0;
	event.sound = -1;
	event.voiceSet = -1;
	event.volume = 0.0f;
	event.voiceEvent = -1;
	event.position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	event.blastParameter = -1;
	event.runsWhileDrawing = true;
}

/*
================
GameEventQueue::Append
================
*/
void GameEventQueue::Append( List &list, GameEvent &event ) {
	event.prev = list.tail;
	event.next = kNoEvent;
	if ( list.tail != kNoEvent ) {
		events[list.tail].next = event.index;
	} else {
		list.head = event.index;
	}
	list.tail = event.index;
	list.count++;
}

/*
================
GameEventQueue::Unlink
================
*/
void GameEventQueue::Unlink( List &list, GameEvent &event ) {
	if ( event.prev != kNoEvent ) {
		events[event.prev].next = event.next;
	} else {
		list.head = event.next;
	}
	if ( event.next != kNoEvent ) {
		events[event.next].prev = event.prev;
	} else {
		list.tail = event.prev;
	}
	event.prev = kNoEvent;
	event.next = kNoEvent;
	list.count--;
}

/*
================
GameEventQueue::Init
================
*/
bool GameEventQueue::Init() {
	Clear();
	for ( int32_t i = 0; i < MAX_EVENTS; i++ ) {
		GameEvent &event = events[i];
		event.index = i;
		ResetEvent( event );
		event.used = false;
		Append( free[PoolOfIndex( i )], event );
	}
	initialized = true;
	return true;
}

/*
================
GameEventQueue::Kill
================
*/
void GameEventQueue::Kill() {
	Clear();
	handler = nullptr;
	initialized = false;
}

/*
================
GameEventQueue::Clear

Empties every list and gives each event its start values.
================
*/
void GameEventQueue::Clear() {
	pending = { kNoEvent, kNoEvent, 0 };
	free[0] = { kNoEvent, kNoEvent, 0 };
	free[1] = { kNoEvent, kNoEvent, 0 };
	for ( int32_t i = 0; i < MAX_EVENTS; i++ ) {
		events[i].index = i;
		events[i].prev = kNoEvent;
		events[i].next = kNoEvent;
		events[i].used = false;
		ResetEvent( events[i] );
	}
}

/*
================
GameEventQueue::Reset
================
*/
void GameEventQueue::Reset() {
	while ( pending.head != kNoEvent ) {
		GameEvent &event = events[pending.head];
		Unlink( pending, event );
		ResetEvent( event );
		event.used = false;
		Append( free[PoolOfIndex( event.index )], event );
	}
}

/*
================
GameEventQueue::SetHandler
================
*/
void GameEventQueue::SetHandler( GameEventHandler *newHandler ) {
	handler = newHandler;
}

/*
================
GameEventQueue::Allocate
================
*/
GameEvent *GameEventQueue::Allocate( GameEventPool pool ) {
	List &list = free[pool == GAME_EVENT_POOL_SIMULATION ? 0 : 1];
	if ( list.head == kNoEvent ) {
		return nullptr;
	}
	GameEvent &event = events[list.head];
	Unlink( list, event );
	event.used = true;
	Append( pending, event );
	return &event;
}

/*
================
GameEventQueue::TakeByIndex
================
*/
GameEvent *GameEventQueue::TakeByIndex( int32_t index ) {
	if ( !initialized || index < 0 || index >= MAX_EVENTS || events[index].used ) {
		return nullptr;
	}
	GameEvent &event = events[index];
	Unlink( free[PoolOfIndex( index )], event );
	event.used = true;
	Append( pending, event );
	return &event;
}

/*
================
GameEventQueue::Release
================
*/
bool GameEventQueue::Release( GameEvent *event ) {
	if ( event == nullptr || event < events || event >= events + MAX_EVENTS || !event->used ) {
		return false;
	}
	Unlink( pending, *event );
	event->used = false;
	Append( free[PoolOfIndex( event->index )], *event );
	return true;
}

/*
================
GameEventQueue::AddSound
================
*/
bool GameEventQueue::AddSound( uint32_t time, int32_t sound, float volume ) {
	GameEvent *event = Allocate( GAME_EVENT_POOL_SOUND );
	if ( event == nullptr ) {
		return false;
	}
	event->time = time;
	event->type = GAME_EVENT_SOUND;
	event->sound = sound;
	event->volume = volume;
	event->runsWhileDrawing = true;
	return true;
}

/*
================
GameEventQueue::AddVoiceResponse
================
*/
bool GameEventQueue::AddVoiceResponse( uint32_t time, int32_t voiceSet, float volume, int32_t voiceEvent ) {
	GameEvent *event = Allocate( GAME_EVENT_POOL_SOUND );
	if ( event == nullptr ) {
		return false;
	}
	event->time = time;
	event->type = GAME_EVENT_VOICE_RESPONSE;
	event->voiceSet = voiceSet;
	event->volume = volume;
	event->voiceEvent = voiceEvent;
	event->runsWhileDrawing = true;
	return true;
}

/*
================
GameEventQueue::AddUnitAnimation
================
*/
bool GameEventQueue::AddUnitAnimation( uint32_t time, ObjectHandle unit, int32_t animation, uint8_t animationFlag ) {
	GameEvent *event = Allocate( GAME_EVENT_POOL_SIMULATION );
	if ( event == nullptr ) {
		return false;
	}
	event->time = time;
	event->type = GAME_EVENT_UNIT_ANIMATION;
	event->unit = unit;
	event->animation = animation;
	event->animationFlag = animationFlag;
	event->runsWhileDrawing = false;
	return true;
}

/*
================
GameEventQueue::AddImpactBlast
================
*/
bool GameEventQueue::AddImpactBlast( uint32_t time, const Q_Vector &position, int32_t blastParameter ) {
	GameEvent *event = Allocate( GAME_EVENT_POOL_SIMULATION );
	if ( event == nullptr ) {
		return false;
	}
	event->time = time;
	event->type = GAME_EVENT_IMPACT_BLAST;
	event->position.CopyFrom( position );
	event->blastParameter = blastParameter;
	event->runsWhileDrawing = false;
	return true;
}

/*
================
GameEventQueue::Run
================
*/
void GameEventQueue::Run( const GameEvent &event ) {
	if ( handler == nullptr ) {
		return;
	}
	switch ( event.type ) {
		case GAME_EVENT_SOUND:
			handler->PlaySound( event.sound, event.volume );
			break;
		case GAME_EVENT_VOICE_RESPONSE:
			handler->PlayUnitResponse( event.voiceSet, event.voiceEvent, event.volume );
			break;
		case GAME_EVENT_UNIT_ANIMATION:
			handler->PlayUnitAnimation( event.unit, event.animation );
			break;
		case GAME_EVENT_IMPACT_BLAST:
			handler->ImpactBlast( event.position, event.blastParameter );
			break;
		default:
			break;
	}
}

/*
================
GameEventQueue::RunPass

Events queued while the pass runs join the tail and are reached when due.
================
*/
void GameEventQueue::RunPass( uint32_t t, bool drawTimeOnly ) {
	int32_t current = pending.head;
	while ( current != kNoEvent ) {
		GameEvent &event = events[current];
		if ( event.time <= t && ( !drawTimeOnly || event.runsWhileDrawing ) ) {
			Run( event );
			current = event.next;
			Release( &event );
		} else {
			current = event.next;
		}
	}
}

/*
================
GameEventQueue::Update
================
*/
void GameEventQueue::Update( uint32_t t ) {
	RunPass( t, false );
}

/*
================
GameEventQueue::RunDrawTimeEvents
================
*/
void GameEventQueue::RunDrawTimeEvents( uint32_t t ) {
	RunPass( t, true );
}

/*
================
GameEventQueue::GetFirstPending
================
*/
const GameEvent *GameEventQueue::GetFirstPending() const {
	return pending.head != kNoEvent ? &events[pending.head] : nullptr;
}

/*
================
GameEventQueue::GetNextPending
================
*/
const GameEvent *GameEventQueue::GetNextPending( const GameEvent *event ) const {
	if ( event == nullptr || !event->used || event->next == kNoEvent ) {
		return nullptr;
	}
	return &events[event->next];
}

/*
================
GameEventQueue::CountPending
================
*/
int32_t GameEventQueue::CountPending() const {
	return pending.count;
}

/*
================
GameEventQueue::CountFree
================
*/
int32_t GameEventQueue::CountFree( GameEventPool pool ) const {
	return free[pool == GAME_EVENT_POOL_SIMULATION ? 0 : 1].count;
}
