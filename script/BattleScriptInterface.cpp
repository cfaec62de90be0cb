/*
 * Holds the state of one battle script: its entry functions, waypoints, vectors, pending event
 * records, AI switches per player and saved settings. Entry functions run through
 * g_ScriptThreadScheduler, while Update polls the event records and removes those that fire. The
 * interface owns its ScriptEvent objects, so removal, Clear and assignment must delete or
 * duplicate them. Save and Load mirror each other field by field, and AddToStateHash covers much
 * of the same state, so a new persistent field usually has to be added to all three.
 */
#include "script/BattleScriptInterface.h"

#include <algorithm>
#include <cstring>

#include "app/SavedClassVersions.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "script/ScriptEvent.h"
#include "script/ScriptThreadScheduler.h"

// Fixes the length of the per-player tables in the save format and the hash. Load copes with files
// that hold another count.
const unsigned int BattleScriptInterface::MAX_CINEMATIC_PLAYERS = 9;
const unsigned int BattleScriptInterface::BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT = 256;

namespace {

constexpr uint32_t DEFAULT_GAME_SPEED = 4;
constexpr int32_t  RESERVED_VALUE = 4;
// Three 4-byte floats, the size of one stored waypoint or vector.
constexpr uint32_t POSITION_BYTES = 12;
constexpr uint32_t EVENT_MIN_BYTES = 12;

} // namespace

/*
================
BattleScriptInterface::BattleScriptInterface
================
*/
BattleScriptInterface::BattleScriptInterface() {
	// Clear deliberately leaves this flag and the tables below alone, so they need their first
	// values here, before anything can read them.
	cinematicMode = 0;
	std::memset( savedAlliances, 0, sizeof( savedAlliances ) );
	std::memset( savedNeutrals, 0, sizeof( savedNeutrals ) );
	std::memset( aiBuilding, 0, sizeof( aiBuilding ) );
	std::memset( aiFighting, 0, sizeof( aiFighting ) );
	std::memset( aiTraining, 0, sizeof( aiTraining ) );
	std::memset( aiHarvesting, 0, sizeof( aiHarvesting ) );
	std::memset( aiWorkerFighting, 0, sizeof( aiWorkerFighting ) );
	Clear();
}

BattleScriptInterface::~BattleScriptInterface() {
	// Frees the event records, which the vector holds only as raw pointers.
	Clear();
}

/*
================
BattleScriptInterface::operator=
================
*/
BattleScriptInterface &BattleScriptInterface::operator=( const BattleScriptInterface &other ) {
	// Needed for correctness, not just speed: the Clear below would otherwise delete the very
	// records that are about to be copied.
	if ( this == &other ) {
		return *this;
	}
	Clear();
	setupFunc = other.setupFunc;
	eventFunc = other.eventFunc;
	skipFunc = other.skipFunc;
	abortFunc = other.abortFunc;
	saveFunc = other.saveFunc;
	loadFunc = other.loadFunc;
	eventsPaused = other.eventsPaused;
	scriptStatus = other.scriptStatus;
	waypoints = other.waypoints;
	vectors = other.vectors;
	// Each record is duplicated, since copying the pointers would make both interfaces delete the
	// same object.
	for ( const ScriptEvent *e : other.events ) {
		g_ScriptEventParams.ResetWrite();
		ScriptEvent *copy = new ScriptEvent;
		// Parameters travel through the shared g_ScriptEventParams buffer: reading is aimed at the
		// source's block while writing starts afresh.
		g_ScriptEventParams.SetReadBlock( e->GetBlock(), e->GetSize() );
		for ( uint32_t i = 0; i < e->GetSize() / 4; i++ ) {
			// Moves one 4-byte word from the read side to the write side. A 12-byte block takes
			// three rounds; SetParams then builds the copy from what was written.
			g_ScriptEventParams.PutWord( g_ScriptEventParams.GetWord() );
		}
		copy->SetParams( e->GetType() );
		events.push_back( copy );
	}
	reserved[0] = other.reserved[0];
	reserved[1] = other.reserved[1];
	cinematicMode = other.cinematicMode;
	scriptCameraActive = other.scriptCameraActive;
	savedGameSpeed = other.savedGameSpeed;
	std::memcpy( savedAlliances, other.savedAlliances, sizeof( savedAlliances ) );
	std::memcpy( savedNeutrals, other.savedNeutrals, sizeof( savedNeutrals ) );
	std::memcpy( aiBuilding, other.aiBuilding, sizeof( aiBuilding ) );
	std::memcpy( aiFighting, other.aiFighting, sizeof( aiFighting ) );
	std::memcpy( aiTraining, other.aiTraining, sizeof( aiTraining ) );
	std::memcpy( aiHarvesting, other.aiHarvesting, sizeof( aiHarvesting ) );
	std::memcpy( aiWorkerFighting, other.aiWorkerFighting, sizeof( aiWorkerFighting ) );
	alliancesSaved = other.alliancesSaved;
	unitGroup = other.unitGroup;
	return *this;
}

/*
================
BattleScriptInterface::Clear

Keeps the cinematic-mode flag and the per-player tables.
================
*/
void BattleScriptInterface::Clear() {
	// The objects go before the pointers are cleared; afterwards nothing could reach them.
	for ( ScriptEvent *e : events ) {
		delete e;
	}
	events.clear();
	waypoints.clear();
	vectors.clear();
	unitGroup.clear();
	setupFunc = nullptr;
	eventFunc = nullptr;
	skipFunc = nullptr;
	abortFunc = nullptr;
	saveFunc = nullptr;
	loadFunc = nullptr;
	eventsPaused = 0;
	// -1 is the value before any script has set a status.
	scriptStatus = -1;
	reserved[0] = RESERVED_VALUE;
	reserved[1] = RESERVED_VALUE;
	alliancesSaved = 0;
	scriptCameraActive = 0;
	savedGameSpeed = DEFAULT_GAME_SPEED;
}

/*
================
BattleScriptInterface::Init
================
*/
void BattleScriptInterface::Init() {
	// Goes further than Clear by also zeroing the per-player tables. The cinematic-mode flag
	// survives even this.
	Clear();
	std::memset( savedAlliances, 0, sizeof( savedAlliances ) );
	std::memset( savedNeutrals, 0, sizeof( savedNeutrals ) );
	std::memset( aiBuilding, 0, sizeof( aiBuilding ) );
	std::memset( aiFighting, 0, sizeof( aiFighting ) );
	std::memset( aiTraining, 0, sizeof( aiTraining ) );
	std::memset( aiHarvesting, 0, sizeof( aiHarvesting ) );
	std::memset( aiWorkerFighting, 0, sizeof( aiWorkerFighting ) );
	alliancesSaved = 0;
	scriptCameraActive = 0;
	savedGameSpeed = DEFAULT_GAME_SPEED;
}

/*
================
BattleScriptInterface entry calls
================
*/
void BattleScriptInterface::CallSetup() {
	// A script need not supply every entry. For setup, event, skip and abort a missing one is
	// simply not run, whereas a missing save or load entry counts as failure.
	if ( setupFunc != nullptr ) {
		g_ScriptThreadScheduler.RunCall( setupFunc, this );
	}
}

void BattleScriptInterface::CallEvent( BSEvent kind, unsigned int a, unsigned int b ) {
	if ( eventFunc != nullptr ) {
		g_ScriptThreadScheduler.RunEventCall( eventFunc, this, kind, a, b, true );
	}
}

void BattleScriptInterface::CallSkip() {
	if ( skipFunc != nullptr ) {
		g_ScriptThreadScheduler.RunCall( skipFunc, this );
	}
}

void BattleScriptInterface::CallAbort() {
	// Parked calls are killed first, and even when there is no abort entry, so none of them can
	// resume once the script has been aborted.
	g_ScriptThreadScheduler.KillParkedCalls( this );
	if ( abortFunc != nullptr ) {
		g_ScriptThreadScheduler.RunAbortCall( abortFunc, this );
	}
}

bool BattleScriptInterface::CallSave( Q_File &file ) const {
	// This makes Save fail as a whole: a script without a save entry cannot be saved.
	if ( saveFunc == nullptr ) {
		return false;
	}
	return g_ScriptThreadScheduler.RunFileCall( saveFunc, this, file );
}

bool BattleScriptInterface::CallLoad( Q_File &file ) {
	if ( loadFunc == nullptr ) {
		return false;
	}
	return g_ScriptThreadScheduler.RunFileCall( loadFunc, this, file );
}

/*
================
BattleScriptInterface::Update
================
*/
void BattleScriptInterface::Update() {
	UpdateEvents();
}

/*
================
BattleScriptInterface::UpdateEvents

A pass checks the records there at its start: one an Event entry registers
waits for the next pass, so a re-registering entry cannot fire for ever.
Records the entry removes are not checked; the fired one is removed once.
================
*/
void BattleScriptInterface::UpdateEvents() {
	// While paused, records are neither checked nor dropped; they wait unchanged.
	if ( eventsPaused != 0 ) {
		return;
	}
	passCursor = 0;
	// The cursor and limit are members, not locals, because a fired entry can remove records and
	// RemoveEventAt then has to correct both.
	passLimit = events.size();
	while ( passCursor < passLimit ) {
		ScriptEvent *e = events[passCursor];
		if ( !e->Check( this, false ) ) {
			// Advances only past a record that did not fire. When one fires and is removed, the
			// next slides into its place: with A, B, C and B firing, the limit drops from 3 to 2
			// and the cursor stays at 1, now on C.
			passCursor++;
			continue;
		}
		// an entry that removed the record itself has moved the cursor past it already
		if ( passCursor < passLimit && events[passCursor] == e ) {
			// Reached only if the fired record is still under the cursor. Had its entry removed
			// it, the slot would hold another record, or none, and a second removal would delete
			// the wrong one.
			RemoveEventAt( passCursor );
		}
	}
	// With both at 0, removals between passes leave them alone, as no index is below 0.
	passCursor = 0;
	passLimit = 0;
}

/*
================
BattleScriptInterface::RemoveEventAt

Every removal goes through here, so that a pass in progress keeps its place.
================
*/
void BattleScriptInterface::RemoveEventAt( size_t index ) {
	delete events[index];
	events.erase( events.begin() + static_cast<std::ptrdiff_t>( index ) );
	// A record appended during the pass lies at or beyond the limit, so removing it must not
	// shorten the pass.
	if ( index < passLimit ) {
		passLimit--;
	}
	// Removing record 1 while the cursor is at 4 shifts the current record to 3, and the cursor
	// follows. When the current record itself is removed, the cursor stays and points at its
	// successor.
	if ( index < passCursor ) {
		passCursor--;
	}
}

void BattleScriptInterface::AppendEvent( ScriptEvent *event ) {
	// Takes ownership of the record. Adding at the end puts it beyond the limit of a running pass.
	events.push_back( event );
}

// A record whose entry is just running still counts, because it is removed only after Check
// returns.
bool BattleScriptInterface::HasEventOfType( uint32_t type ) const {
	for ( const ScriptEvent *e : events ) {
		if ( e->GetType() == type ) {
			return true;
		}
	}
	return false;
}

/*
================
BattleScriptInterface::GetWaypoint
================
*/
void BattleScriptInterface::GetWaypoint( unsigned int id, float &x, float &y, float &z ) const {
	// Ids start at 0. An unknown id yields the origin, which the caller cannot tell from a real
	// point there.
	if ( id >= waypoints.size() ) {
		x = y = z = 0.0f;
		return;
	}
	x = waypoints[id].x;
	y = waypoints[id].y;
	z = waypoints[id].z;
}

void BattleScriptInterface::GetVector( unsigned int id, float &x, float &y, float &z ) const {
	if ( id >= vectors.size() ) {
		x = y = z = 0.0f;
		return;
	}
	x = vectors[id].x;
	y = vectors[id].y;
	z = vectors[id].z;
}

/*
================
BattleScriptInterface::Save
================
*/
bool BattleScriptInterface::Save( Q_File &file ) const {
	// Markers enclose the script's own data, so Load can notice when the load entry read more or
	// less than the save entry wrote.
	WriteSectionMarker( file );
	if ( !CallSave( file ) ) {
		return false;
	}
	WriteSectionMarker( file );
	Q_ByteWriter out( file );
	out.WriteU8( eventsPaused );
	out.WriteS32( scriptStatus );
	for ( const std::vector<Position> *list : { &waypoints, &vectors } ) {
		out.WriteU32( static_cast<uint32_t>( list->size() ) );
		for ( const Position &p : *list ) {
			out.WriteFloat( p.x );
			out.WriteFloat( p.y );
			out.WriteFloat( p.z );
		}
	}
	out.WriteU32( static_cast<uint32_t>( events.size() ) );
	// The events write to the file directly, so the buffered bytes have to reach it first or the
	// order in the file would be wrong.
	if ( !out.Flush() || !out.IsOk() ) {
		return false;
	}
	for ( const ScriptEvent *e : events ) {
		if ( !e->Save( file ) ) {
			return false;
		}
	}
	Q_ByteWriter tail( file );
	tail.WriteS32( reserved[0] );
	tail.WriteS32( reserved[1] );
	tail.WriteU8( cinematicMode );
	tail.WriteU8( scriptCameraActive );
	tail.WriteU32( savedGameSpeed );
	tail.WriteU32Array( savedAlliances, MAX_CINEMATIC_PLAYERS );
	tail.WriteU32Array( savedNeutrals, MAX_CINEMATIC_PLAYERS );
	// Table after table, not player after player; Load walks the same list in the same order.
	for ( const uint8_t *table : { aiBuilding, aiFighting, aiTraining, aiHarvesting, aiWorkerFighting } ) {
		tail.WriteBytes( table, MAX_CINEMATIC_PLAYERS );
	}
	tail.WriteU8( alliancesSaved );
	tail.WriteU32( static_cast<uint32_t>( unitGroup.size() ) );
	for ( uint32_t h : unitGroup ) {
		tail.WriteU32( h );
	}
	if ( !tail.Flush() || !tail.IsOk() ) {
		return false;
	}
	// the game-wide script groups, last
	return SaveScriptGroups( file );
}

/*
================
BattleScriptInterface::Load

The per-player tables hold the first 9 of the file's count; a shorter count
leaves the rest as they are.
================
*/
bool BattleScriptInterface::Load( Q_File &file ) {
	// The order of this chain is the order of the file, with PreLoad ahead of any read. The load
	// entry must be set by the time PreLoad returns, or CallLoad fails.
	if ( !PreLoad() || !CheckSectionMarker( file ) || !CallLoad( file ) || !CheckSectionMarker( file ) ) {
		return false;
	}
	uint32_t count = 0;
	{
		// This reader lives in its own block so that it is gone before the events read from the
		// file themselves. The second reader is released explicitly before the script groups for
		// the same reason.
		Q_ByteReader in( file );
		if ( !in.ReadU8( eventsPaused ) || !in.ReadS32( scriptStatus ) ) {
			return false;
		}
		for ( std::vector<Position> *list : { &waypoints, &vectors } ) {
			if ( !in.ReadCount( count, POSITION_BYTES ) ) {
				return false;
			}
			for ( uint32_t i = 0; i < count; i++ ) {
				Position p;
				if ( !in.ReadFloat( p.x ) || !in.ReadFloat( p.y ) || !in.ReadFloat( p.z ) ) {
					return false;
				}
				list->push_back( p );
			}
		}
		// Reuses count, which leaves the block holding the number of events for the loop below.
		if ( !in.ReadCount( count, EVENT_MIN_BYTES ) ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		ScriptEvent *e = new ScriptEvent;
		if ( !e->Load( file ) ) {
			// Not yet in the list, so nobody else would free it. Records loaded earlier stay in
			// events and are freed by Clear.
			delete e;
			return false;
		}
		events.push_back( e );
	}
	Q_ByteReader  in( file );
	// The number of players in the file may differ from 9; a negative count is treated as 0.
	const int32_t players = std::max( g_SavedArrayCounts.scriptPlayers, 0 );
	if ( !in.ReadS32( reserved[0] ) || !in.ReadS32( reserved[1] ) || !in.ReadU8( cinematicMode ) || !in.ReadU8( scriptCameraActive ) ||
		 !in.ReadU32( savedGameSpeed ) ) {
		return false;
	}
	for ( uint32_t *table : { savedAlliances, savedNeutrals } ) {
		for ( int32_t i = 0; i < players; i++ ) {
			uint32_t v = 0;
			if ( !in.ReadU32( v ) ) {
				return false;
			}
			// Every value is read but only the first 9 are stored. With 12 in the file, the last
			// three are skipped yet consumed, which keeps the following fields aligned; with 6,
			// entries 6 to 8 keep their values.
			if ( i < static_cast<int32_t>( MAX_CINEMATIC_PLAYERS ) ) {
				table[i] = v;
			}
		}
	}
	for ( uint8_t *table : { aiBuilding, aiFighting, aiTraining, aiHarvesting, aiWorkerFighting } ) {
		for ( int32_t i = 0; i < players; i++ ) {
			uint8_t v = 0;
			if ( !in.ReadU8( v ) ) {
				return false;
			}
			if ( i < static_cast<int32_t>( MAX_CINEMATIC_PLAYERS ) ) {
				table[i] = v;
			}
		}
	}
	if ( !in.ReadU8( alliancesSaved ) || !in.ReadCount( count, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t h = 0;
		if ( !in.ReadU32( h ) ) {
			return false;
		}
		unitGroup.push_back( h );
	}
	in.Release();
	return LoadScriptGroups( file );
}

/*
================
BattleScriptInterface::AddToStateHash
================
*/
void BattleScriptInterface::AddToStateHash( StateHash &hash ) const {
	// Both sides of a comparison must add the same fields in the same order. Entry functions and
	// script groups are not part of this hash.
	hash.AddU8( eventsPaused );
	hash.AddI32( scriptStatus );
	for ( const std::vector<Position> *list : { &waypoints, &vectors } ) {
		// Lengths go in before contents, so two waypoints and one vector hash differently from one
		// waypoint and two vectors holding the same points.
		hash.AddU32( static_cast<uint32_t>( list->size() ) );
		for ( const Position &p : *list ) {
			hash.AddFloat( p.x );
			hash.AddFloat( p.y );
			hash.AddFloat( p.z );
		}
	}
	hash.AddU32( static_cast<uint32_t>( events.size() ) );
	for ( const ScriptEvent *e : events ) {
		e->AddToStateHash( hash );
	}
	hash.AddI32( reserved[0] );
	hash.AddI32( reserved[1] );
	hash.AddU8( cinematicMode );
	hash.AddU8( scriptCameraActive );
	hash.AddU32( savedGameSpeed );
	// Goes player by player, unlike the layout in Save; the two orders are independent of each
	// other.
	for ( unsigned int i = 0; i < MAX_CINEMATIC_PLAYERS; i++ ) {
		hash.AddU32( savedAlliances[i] );
		hash.AddU32( savedNeutrals[i] );
		hash.AddU8( aiBuilding[i] );
		hash.AddU8( aiFighting[i] );
		hash.AddU8( aiTraining[i] );
		hash.AddU8( aiHarvesting[i] );
		hash.AddU8( aiWorkerFighting[i] );
	}
	hash.AddU8( alliancesSaved );
	hash.AddU32( static_cast<uint32_t>( unitGroup.size() ) );
	// Order counts here: the same handles in another sequence are added as a different state.
	for ( uint32_t h : unitGroup ) {
		hash.AddU32( h );
	}
}
