// Selection snapshots: per player, copies of the unit list taken at the end of each step under the turn
// number + 1, so that a game command's bit array names the same units on every machine.

#include <vector>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_BitArray.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_List.h"
#include "units/UnitManagerClass.h"

namespace {

struct SelectionSnapshot {
	uint32_t			  key = 0xFFFFFFFFu;
	std::vector<uint32_t> handles; // handle words of the player's units, list order
};

// Takes the snapshots at the units' bookkeeping slot of the step.
class SnapshotStepClient : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t value ) override { g_UnitManager.TakeSelectionSnapshots( value ); }
};

SnapshotStepClient g_SnapshotStepClient;

} // namespace

// Per player a ring of depth records: the filled ones oldest first from start.
struct UnitSelectionSnapshots {
	uint32_t					   depth = 0;
	std::vector<SelectionSnapshot> records;
	uint32_t					   start[UnitManagerClass::NUM_PLAYERS] = {};
	uint32_t					   count[UnitManagerClass::NUM_PLAYERS] = {};
	bool						   stepRegistered = false;

	const SelectionSnapshot &Get( int32_t player, uint32_t i ) const {
		return records[static_cast<uint32_t>( player ) * depth + ( start[player] + i ) % depth];
	}
	SelectionSnapshot &Get( int32_t player, uint32_t i ) {
		return records[static_cast<uint32_t>( player ) * depth + ( start[player] + i ) % depth];
	}
};

/*
================
UnitManagerClass::GetSnapshotDepth

4 x N with N = 3 turns in flight x the largest steps-per-turn of the speed table, + 1: the same on every
machine whatever its network mode and speed setting, so a key decodes alike everywhere and a change of
speed in play never outruns the kept snapshots.
================
*/
uint32_t UnitManagerClass::GetSnapshotDepth() {
	float largest = 0.0f;
	for ( int32_t s = 0; s < TurnController::NUM_SPEEDS; s++ ) {
		const float f = g_TurnController.GetStepsPerTurn( s );
		largest = f > largest ? f : largest;
	}
	const uint32_t n = static_cast<uint32_t>( static_cast<float>( MAX_TURNS_IN_FLIGHT ) * largest ) + 1;
	return 4 * n;
}

/*
================
UnitManagerClass::CreateSelectionSnapshots
================
*/
void UnitManagerClass::CreateSelectionSnapshots() {
	FreeSelectionSnapshots();
	snapshots = new UnitSelectionSnapshots;
	snapshots->depth = GetSnapshotDepth();
	snapshots->records.resize( static_cast<size_t>( snapshots->depth ) * NUM_PLAYERS );
	for ( SelectionSnapshot &r : snapshots->records ) {
		r.handles.reserve( 100 );
	}
	snapshots->stepRegistered = g_SimulationStep.Register( SIM_UNIT_BEGIN_STEP, &g_SnapshotStepClient );
}

void UnitManagerClass::FreeSelectionSnapshots() {
	if ( snapshots == nullptr ) {
		return;
	}
	if ( snapshots->stepRegistered ) {
		g_SimulationStep.Unregister( SIM_UNIT_BEGIN_STEP );
	}
	delete snapshots;
	snapshots = nullptr;
}

void UnitManagerClass::ClearSelectionSnapshots() {
	if ( snapshots == nullptr ) {
		return;
	}
	for ( SelectionSnapshot &r : snapshots->records ) {
		r.key = 0xFFFFFFFFu;
		r.handles.clear();
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		snapshots->start[p] = 0;
		snapshots->count[p] = 0;
	}
}

/*
================
UnitManagerClass::TakeSelectionSnapshots

Once all of a player's snapshots are filled, each step reuses the oldest.
================
*/
void UnitManagerClass::TakeSelectionSnapshots( uint32_t key ) {
	if ( snapshots == nullptr ) {
		return;
	}
	UnitSelectionSnapshots &s = *snapshots;
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		SelectionSnapshot *taken;
		if ( s.count[p] == s.depth ) {
			taken = &s.Get( p, 0 );
			s.start[p] = ( s.start[p] + 1 ) % s.depth;
		} else {
			taken = &s.Get( p, s.count[p] );
			s.count[p]++;
		}
		taken->key = key;
		taken->handles.clear();
		for ( const Unit *u = playerUnits[p].head; u != nullptr; u = u->playerNext ) {
			taken->handles.push_back( u->GetObjectHandle().word );
		}
	}
}

uint32_t UnitManagerClass::GetSnapshotCount( int32_t player ) const {
	return snapshots != nullptr && player >= 0 && player < NUM_PLAYERS ? snapshots->count[player] : 0;
}

/*
================
UnitManagerClass::BuildSelectionBits
================
*/
void UnitManagerClass::BuildSelectionBits( int32_t player, int32_t type, Q_BitArray &bits ) const {
	const bool valid = player >= 0 && player < NUM_PLAYERS;
	bits.Create( valid ? playerUnits[player].count : 0 );
	bits.ClearAll();
	if ( !valid ) {
		return;
	}
	uint32_t i = 0;
	for ( const Unit *u = playerUnits[player].head; u != nullptr; u = u->playerNext, i++ ) {
		if ( u->isSelected != 0 && ( type == -1 || u->unitType == type ) ) {
			bits.SetBit( i, true );
		}
	}
}

/*
================
UnitManagerClass::DecodeSelection

Snapshots hold handles: a unit deleted since, or a new unit in its pool slot, no longer resolves.
================
*/
void UnitManagerClass::DecodeSelection( int32_t player, uint32_t key, const uint32_t *words, uint32_t bitCount,
										Q_List<Unit> &out ) const {
	if ( player < 0 || player >= NUM_PLAYERS ) {
		out.RemoveAll();
		return;
	}
	if ( snapshots == nullptr ) {
		return;
	}
	const UnitSelectionSnapshots &s = *snapshots;
	for ( uint32_t n = 0; n < s.count[player]; n++ ) {
		const SelectionSnapshot &snapshot = s.Get( player, n );
		if ( snapshot.key != key ) {
			continue;
		}
		out.RemoveAll();
		const uint32_t limit = words != nullptr ? bitCount : 0;
		const uint32_t size = static_cast<uint32_t>( snapshot.handles.size() );
		const uint32_t end = size < limit ? size : limit;
		for ( uint32_t i = 0; i < end; i++ ) {
			if ( ( ( words[i >> 5] >> ( i & 31 ) ) & 1u ) == 0 ) {
				continue;
			}
			Unit *u = GetUnitByHandleWord( snapshot.handles[i] );
			if ( u != nullptr && !u->IsDeadOrIncapacitated() ) {
				out.Append( u );
			}
		}
		return;
	}
}

void UnitManagerClass::DecodeSelection( int32_t player, uint32_t key, const Q_BitArray &bits, Q_List<Unit> &out ) const {
	DecodeSelection( player, key, bits.GetWords(), bits.GetSize(), out );
}

/*
================
UnitManagerClass::AddSnapshotsToStateHash

Per player the kept keys and unit handles, oldest first.
================
*/
void UnitManagerClass::AddSnapshotsToStateHash( StateHash &hash ) const {
	if ( snapshots == nullptr ) {
		hash.AddU32( 0 );
		return;
	}
	hash.AddU32( snapshots->depth );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		hash.AddU32( snapshots->count[p] );
		for ( uint32_t n = 0; n < snapshots->count[p]; n++ ) {
			const SelectionSnapshot &snapshot = snapshots->Get( p, n );
			hash.AddU32( snapshot.key );
			hash.AddU32( static_cast<uint32_t>( snapshot.handles.size() ) );
			if ( !snapshot.handles.empty() ) {
				hash.AddBytes( snapshot.handles.data(), static_cast<uint32_t>( snapshot.handles.size() * sizeof( uint32_t ) ) );
			}
		}
	}
}

/*
================
UnitManagerClass::WriteSelectionSnapshots
================
*/
void UnitManagerClass::WriteSelectionSnapshots( Q_ByteWriter &out ) const {
	if ( snapshots == nullptr ) {
		out.WriteU32( 0 );
		return;
	}
	out.WriteU32( snapshots->depth );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		out.WriteU32( snapshots->count[p] );
		for ( uint32_t n = 0; n < snapshots->count[p]; n++ ) {
			const SelectionSnapshot &snapshot = snapshots->Get( p, n );
			out.WriteU32( snapshot.key );
			out.WriteU32( static_cast<uint32_t>( snapshot.handles.size() ) );
			if ( !snapshot.handles.empty() ) {
				out.WriteU32Array( snapshot.handles.data(), static_cast<uint32_t>( snapshot.handles.size() ) );
			}
		}
	}
}

/*
================
UnitManagerClass::ReadSelectionSnapshots

Read whole before anything changes; the rings start at their first record.
================
*/
bool UnitManagerClass::ReadSelectionSnapshots( Q_ByteReader &in ) {
	uint32_t depth = 0;
	if ( !in.ReadU32( depth ) || depth != ( snapshots != nullptr ? snapshots->depth : 0u ) ) {
		return false;
	}
	if ( snapshots == nullptr ) {
		return true;
	}
	std::vector<SelectionSnapshot> records( static_cast<size_t>( depth ) * NUM_PLAYERS );
	uint32_t					   count[NUM_PLAYERS] = {};
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		if ( !in.ReadCountMax( count[p], depth, 8 ) ) {
			return false;
		}
		for ( uint32_t n = 0; n < count[p]; n++ ) {
			SelectionSnapshot &r = records[static_cast<size_t>( p ) * depth + n];
			uint32_t		   handles = 0;
			if ( !in.ReadU32( r.key ) || !in.ReadCountMax( handles, NUM_UNITS, 4 ) ) {
				return false;
			}
			r.handles.resize( handles );
			if ( handles != 0 && !in.ReadU32Array( r.handles.data(), handles ) ) {
				return false;
			}
		}
	}
	for ( size_t i = 0; i < records.size(); i++ ) {
		snapshots->records[i].key = records[i].key;
		snapshots->records[i].handles.assign( records[i].handles.begin(), records[i].handles.end() );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		snapshots->start[p] = 0;
		snapshots->count[p] = count[p];
	}
	return true;
}
