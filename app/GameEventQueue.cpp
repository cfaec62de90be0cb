/*
 * Keeps timed game actions in a fixed array and threads each event, by index links, onto the
 * pending list or the free list of its pool. The Add calls take a slot through Allocate and fill
 * it in; Update and RunDrawTimeEvents walk the pending list through RunPass, hand due events to
 * the handler and release them. Init must fill the free lists before anything can be queued.
 * SaveState and LoadState carry the pending list, SaveContinuation and LoadContinuation the order
 * of the free lists. LoadContinuation belongs after LoadState, because it checks its data against
 * the slots that are still free.
 */
#include "app/GameEventQueue.h"

#include <cstring>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"

GameEventQueue g_GameEventQueue;

// Ends a list and marks an empty one; 0 cannot serve, since it is the index of a real event.
static constexpr int32_t kNoEvent = -1;

/*
================
GameEventQueue::GameEventQueue
================
*/
GameEventQueue::GameEventQueue() : handler( nullptr ), initialized( false ) {
	// Leaves both free lists empty, so the Add calls return false until Init has run.
	Clear();
}

/*
================
GameEventQueue::PoolOfIndex
================
*/
GameEventPool GameEventQueue::PoolOfIndex( int32_t index ) {
	// The range is not checked: 0..99 give the simulation pool and 100 upwards the sound pool, but
	// -1 gives simulation too. LoadState and LoadContinuation test the range before they ask.
	return index < SIMULATION_EVENTS ? GAME_EVENT_POOL_SIMULATION : GAME_EVENT_POOL_SOUND;
}

/*
================
GameEventQueue::ResetEvent

Start values; the index is kept.
================
*/
void GameEventQueue::ResetEvent( GameEvent &event ) {
	// The largest time there is, so an event with this start value is not due until t itself gets
	// that far.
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
	event.perFrameFlag = 1;
}

/*
================
GameEventQueue::Append
================
*/
void GameEventQueue::Append( List &list, GameEvent &event ) {
	// The event must be on no list when it arrives: both its links are overwritten, and old
	// neighbours would go on pointing at it.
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
	// Taking 7 out of 5, 7, 9 sets the next of 5 to 9 and the prev of 9 to 5; taking 5 out moves
	// head to 7. The list passed must be the one the event is on, because head, tail and count
	// change without a check.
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
	// The ascending order fixes the first slots handed out: 0, 1, 2 and so on for the simulation
	// pool, 100, 101, 102 for the sound pool.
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
	// With empty free lists Allocate finds nothing, and the cleared initialized flag stops
	// TakeByIndex, which would otherwise unlink an event that is on no list.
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
	// Freed events join the tail of their free list, so the free order afterwards depends on
	// earlier use and need not be that of a fresh Init. The handler stays set. With nothing
	// pending, or before Init, this does nothing.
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
	// The head is the event that has been free longest. Its fields may hold what an earlier use
	// left, because Release does not clear them; the Add calls set the ones their own kind needs.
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
	// The used test also refuses an index taken twice, which is how LoadState notices a duplicate
	// record.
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
	// The range test stands before the read of event->used, so a pointer outside the array is not
	// followed. A second Release of the same event returns false, as used is already cleared.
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
	// Set although it is also the start value: a loaded sound with a per-frame byte of 0 leaves
	// false behind in its slot.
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
	// Keeps the event out of RunDrawTimeEvents, so that only Update runs it.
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
	// RunPass releases the event all the same, so due events are used up and not kept for a
	// handler set later.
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
		// An event for time 1000 waits at t = 999 and runs at t = 1000. The list is in order of
		// queueing, not of time, so the walk cannot stop at the first event that is not due.
		if ( event.time <= t && ( !drawTimeOnly || event.runsWhileDrawing ) ) {
			Run( event );
			// Read after Run, because the handler may queue an event behind this one: if this was
			// the tail, its next changes from -1 to the new index. Read before Release, which
			// relinks the event into a free list. The event still holds its slot during Run, so
			// with 100 sounds pending a handler that queues one more is refused.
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
	// Animations and blasts that are passed over keep their places in the list and wait for
	// Update.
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
	// The next link of a released event leads into a free list, so a walk holding such an event
	// ends here.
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

/*
===============================================================================

	Saved games

	Record (version 2): id, due time, kind, unit handle, animation, the
	animation flag, sound, speech set, volume (float bits), speech event,
	position, blast parameter, per-frame byte. Version 1 holds the first
	seven fields as a 40-byte block (the flag byte padded to four) and lacks
	the rest: position zero, blast -1, per-frame 1.

===============================================================================
*/

namespace {

constexpr uint32_t EVENT_CONTINUATION_VERSION = 1;

// Copies the bit pattern, not the value: 1.0f becomes 0x3F800000, and BitsVolume turns that back
// into exactly 1.0f.
uint32_t VolumeBits( float f ) {
	uint32_t w = 0;
	std::memcpy( &w, &f, 4 );
	return w;
}

float BitsVolume( uint32_t w ) {
	float f = 0.0f;
	std::memcpy( &f, &w, 4 );
	return f;
}

// Any kind but the two sound ones counts as simulation, even GAME_EVENT_NONE, so LoadState checks
// the range of the kind first.
GameEventPool PoolOfKind( int32_t kind ) {
	return kind == GAME_EVENT_SOUND || kind == GAME_EVENT_VOICE_RESPONSE ? GAME_EVENT_POOL_SOUND : GAME_EVENT_POOL_SIMULATION;
}

} // namespace

bool GameEventQueue::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( initialized ? static_cast<uint32_t>( pending.count ) : 0u );
	for ( const GameEvent *e = GetFirstPending(); initialized && e != nullptr; e = GetNextPending( e ) ) {
		// The index goes out twice, as key and as id; LoadState refuses a record in which the two
		// differ.
		out.WriteS32( e->index );
		out.WriteS32( e->index );
		out.WriteU32( e->time );
		out.WriteS32( e->type );
		out.WriteU32( e->unit.word );
		out.WriteS32( e->animation );
		out.WriteU8( e->animationFlag );
		out.WriteS32( e->sound );
		out.WriteS32( e->voiceSet );
		out.WriteU32( VolumeBits( e->volume ) );
		out.WriteS32( e->voiceEvent );
		out.WriteFloat( e->position.x );
		out.WriteFloat( e->position.y );
		out.WriteFloat( e->position.z );
		out.WriteFloat( e->position.w );
		out.WriteS32( e->blastParameter );
		// For a sound the byte comes from runsWhileDrawing. For an animation or blast it is
		// perFrameFlag, so a loaded 1 is written back as 1 although the event does not run while
		// drawing.
		out.WriteU8( PoolOfKind( e->type ) == GAME_EVENT_POOL_SOUND ? ( e->runsWhileDrawing ? 1 : 0 ) : e->perFrameFlag );
	}
	return out.Flush();
}

bool GameEventQueue::LoadState( Q_File &file ) {
	if ( !initialized ) {
		Init();
	}
	// Frees the slots first; a saved index that is still pending here would make TakeByIndex fail.
	Reset();
	const bool	 full = GetSavedClassVersion( SAVED_GAME_EVENT_QUEUE ) >= 2;
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	// A version 1 record takes 44 bytes: the 4-byte key and the 40-byte block.
	if ( !in.ReadCountMax( count, MAX_EVENTS, full ? 49u : 44u ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t	 key = -1, id = -1, kind = GAME_EVENT_NONE;
		uint32_t time = 0, unit = 0xFFFFFFFFu, volume = 0;
		in.ReadS32( key );
		in.ReadS32( id );
		in.ReadU32( time );
		in.ReadS32( kind );
		in.ReadU32( unit );
		// A sound with id 40 is refused, since slot 40 belongs to the simulation pool. TakeByIndex
		// appends in reading order, which gives the pending list its saved order back.
		GameEvent *e = in.IsOk() && id == key && kind >= GAME_EVENT_SOUND && kind <= GAME_EVENT_IMPACT_BLAST && id >= 0 && id < MAX_EVENTS &&
							   PoolOfIndex( id ) == PoolOfKind( kind ) ?
						   TakeByIndex( id ) :
						   nullptr;
		if ( e == nullptr ) {
			// Drops the records already taken, so a failed load leaves an empty queue and not half
			// of one.
			Reset();
			return false;
		}
		e->time = time;
		e->type = kind;
		e->unit = ObjectHandle( unit );
		in.ReadS32( e->animation );
		in.ReadU8( e->animationFlag );
		if ( !full ) {
			in.Skip( 3 );
		}
		in.ReadS32( e->sound );
		in.ReadS32( e->voiceSet );
		in.ReadU32( volume );
		in.ReadS32( e->voiceEvent );
		e->volume = BitsVolume( volume );
		// Version 1 has no such fields, and the slot may hold leftovers of an earlier event, so
		// the values are assigned here in either case.
		e->position = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
		e->blastParameter = -1;
		e->perFrameFlag = 1;
		if ( full ) {
			in.ReadFloat( e->position.x );
			in.ReadFloat( e->position.y );
			in.ReadFloat( e->position.z );
			in.ReadFloat( e->position.w );
			in.ReadS32( e->blastParameter );
			in.ReadU8( e->perFrameFlag );
		}
		// Animations and blasts change the world: only the step sets them off, never a drawn frame.
		e->runsWhileDrawing = PoolOfKind( kind ) == GAME_EVENT_POOL_SOUND && e->perFrameFlag != 0;
	}
	if ( !in.IsOk() ) {
		Reset();
		return false;
	}
	return true;
}

bool GameEventQueue::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( EVENT_CONTINUATION_VERSION );
	out.WriteU8( initialized ? 1 : 0 );
	for ( int32_t p = 0; initialized && p < 2; p++ ) {
		// The free order decides which index the next Allocate returns; storing it lets a loaded
		// game hand out the same slots as the saved one.
		out.WriteU32( static_cast<uint32_t>( free[p].count ) );
		for ( int32_t i = free[p].head; i != kNoEvent; i = events[i].next ) {
			out.WriteS32( i );
		}
	}
	return out.Flush();
}

bool GameEventQueue::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	uint8_t		 setUp = 0;
	in.ReadU32( version );
	in.ReadU8( setUp );
	if ( !in.IsOk() || version != EVENT_CONTINUATION_VERSION || setUp != ( initialized ? 1 : 0 ) ) {
		return false;
	}
	for ( int32_t p = 0; initialized && p < 2; p++ ) {
		uint32_t count = 0;
		// With 3 animations pending the simulation pool has 97 free events, so exactly 97 indices
		// must be stored for it.
		if ( !in.ReadCountMax( count, MAX_EVENTS, 4 ) || static_cast<int32_t>( count ) != free[p].count ) {
			return false;
		}
		int32_t order[MAX_EVENTS];
		bool	seen[MAX_EVENTS] = {};
		for ( uint32_t i = 0; i < count; i++ ) {
			in.ReadS32( order[i] );
			// Together with the matching count, these tests make order a rearrangement of the
			// present free list: relinking it neither loses nor adds an event.
			if ( !in.IsOk() || order[i] < 0 || order[i] >= MAX_EVENTS || seen[order[i]] || events[order[i]].used ||
				 PoolOfIndex( order[i] ) != static_cast<GameEventPool>( p ) ) {
				return false;
			}
			seen[order[i]] = true;
		}
		// Reached once the whole order of this pool has passed. Old links need no clearing,
		// because Append writes both links of each event.
		free[p].head = free[p].tail = kNoEvent;
		free[p].count = 0;
		for ( uint32_t i = 0; i < count; i++ ) {
			Append( free[p], events[order[i]] );
		}
	}
	return in.IsOk();
}
