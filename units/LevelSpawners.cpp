/*
 * Turns level markers into spawners, creates ambient creatures from them over time and counts the
 * living ones. A creature points back to its spawner through wanderArea; that pointer lets a death
 * find the count to lower and lets a save name the spawner by kind and index. The lists must be
 * built before a save is read, since ReadContinuation checks the saved counts against them. Counts
 * and times enter the state hash, so the order of the list walks and of the random draws is part
 * of the simulated result.
 */
#include "units/LevelSpawners.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/GameRandom.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"
#include "database/RulesRecords.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"

UnitSpawnerManager g_UnitSpawnerManager;

namespace {

constexpr int32_t TABLE_AMBIENT = 27;

constexpr float	   CLEAR_RADIUS = 2.0f;
constexpr float	   CLEAR_OUTER_RADIUS = 35.0f;
constexpr uint32_t CLEAR_FLAGS = 39;

constexpr uint32_t CONTINUATION_VERSION = 1;

// The ambient record of a kind: the type it creates and whether dead creatures are replaced.
const UnitGeneratorTypeRecord *AmbientRecord( int32_t kind ) {
	return DbRowChecked<UnitGeneratorTypeRecord>( TABLE_AMBIENT, kind );
}

// t is at least the time (wrap-safe).
bool Reached( uint32_t t, uint32_t time ) {
	// The unsigned difference read as signed survives the wrap of the clock: t = 5 against time =
	// 0xFFFFFFFB gives 10, so the time is reached. It holds while the two lie less than 2^31 ms
	// apart.
	return static_cast<int32_t>( t - time ) >= 0;
}

} // namespace

void UnitSpawnerManager::Reset() {
	for ( std::deque<UnitSpawner> &list : lists ) {
		list.clear();
	}
}

void UnitSpawnerManager::BuildFromLevel() {
	const std::vector<LevelMarker> &markers = g_Level.GetMarkers();
	BuildFromMarkers( markers.data(), static_cast<uint32_t>( markers.size() ) );
}

/*
================
UnitSpawnerManager::BuildFromMarkers

Maximum and kind from value one of parameters 0 and 1, the radius from value two of parameter 2 (a float).
================
*/
void UnitSpawnerManager::BuildFromMarkers( const LevelMarker *markers, uint32_t count ) {
	Reset();
	for ( uint32_t i = 0; i < count; i++ ) {
		const LevelMarker &m = markers[i];
		if ( m.kind != MARKER_KIND ) {
			continue;
		}
		UnitSpawnerRecord r;
		r.position = m.position;
		r.nameIndex = m.nameIndex;
		r.maximum = m.parameters[0].value1;
		r.ambientKind = m.parameters[1].value1;
		// The parameter word carries the bits of a float, so they are copied as they are; a
		// numeric cast would turn the bit pattern into a huge number.
		std::memcpy( &r.radius, &m.parameters[2].value2, sizeof( r.radius ) );
		AddSpawner( r );
	}
}

bool UnitSpawnerManager::AddSpawner( const UnitSpawnerRecord &record ) {
	// The radius test is written as a negated comparison so that a NaN, which fails every
	// comparison, is refused too.
	if ( record.ambientKind < 0 || record.ambientKind >= NUM_KINDS || record.maximum < 0 || !( record.radius >= 0.0f ) ) {
		fprintf( stderr, "Spawners: spawner (kind %d, maximum %d, radius %g) is out of range; skipped\n", record.ambientKind,
				 record.maximum, static_cast<double>( record.radius ) );
		return false;
	}
	UnitSpawner s;
	s.record = record;
	const UnitGeneratorTypeRecord *ambient = AmbientRecord( record.ambientKind );
	// A kind without a record is still added, which keeps the indices of later spawners; Update
	// passes over it.
	s.respawns = ambient != nullptr && ambient->field21 != 0;
	lists[record.ambientKind].push_back( s );
	return true;
}

/*
================
UnitSpawnerManager::Update

Each kind in order, each spawner in level order. The draws: x offset, y offset, then the spawn delay.
A spawner without a clear point or a free unit waits for the next step unchanged.
================
*/
void UnitSpawnerManager::Update( uint32_t t ) {
	for ( int32_t kind = 0; kind < NUM_KINDS; kind++ ) {
		const UnitGeneratorTypeRecord *ambient = AmbientRecord( kind );
		for ( UnitSpawner &s : lists[kind] ) {
			const uint32_t maximum = static_cast<uint32_t>( s.record.maximum );
			// For a maximum of 3 with three created and one still living, a respawning spawner
			// goes on creating, while the other kind is finished for good because its total has
			// reached 3.
			if ( !Reached( t, s.nextSpawnTime ) || s.living >= maximum || ( !s.respawns && s.totalCreated >= maximum ) ) {
				continue;
			}
			if ( ambient == nullptr ) {
				continue;
			}
			const float r = s.record.radius;
			Q_Vector	candidate( s.record.position );
			// Both offsets are drawn before the search for a clear point, so a failed attempt
			// still advances the random sequence by two draws.
			candidate.x += g_GameRandom.GetFloatInRange( -r, r );
			candidate.y += g_GameRandom.GetFloatInRange( -r, r );
			candidate.z = UnitGroundHeight( candidate.x, candidate.y );
			Q_Vector point;
			if ( !FindClearPositionWithFilter( candidate, CLEAR_RADIUS, point, CLEAR_OUTER_RADIUS, 0, -1, CLEAR_FLAGS, false, true,
											   nullptr ) ) {
				continue;
			}
			point.w = 1.0f;
			const Q_Matrix transform( point );
			Unit		  *unit = g_UnitManager.CreateUnit( ambient->field4, NATURE_SLOT, transform, 1.0f, -1, true );
			if ( unit == nullptr ) {
				continue;
			}
			// The pointer stays valid because appending to a deque does not move its elements; it
			// lasts until the lists are cleared.
			unit->wanderArea = &s;
			s.totalCreated++;
			s.living++;
			const uint32_t draw = static_cast<uint32_t>( g_GameRandom.GetIntInRange( 0, 32767 ) );
			// The next creature comes 5000 to 7999 ms later. A draw of 32767 leaves 2767 after the
			// modulo, so the delay is 7767 ms.
			s.nextSpawnTime = t + SPAWN_DELAY + draw % SPAWN_DELAY_SPREAD;
		}
	}
}

/*
================
UnitSpawnerManager::GetRandomPointNearSpawner

The draws: the spawner index, the angle, the distance.
================
*/
Q_Vector UnitSpawnerManager::GetRandomPointNearSpawner( int32_t kind, const Q_Vector &fallback ) {
	if ( kind < 0 || kind >= NUM_KINDS || lists[kind].empty() ) {
		return fallback;
	}
	const int32_t	   count = static_cast<int32_t>( lists[kind].size() );
	const int32_t	   i = g_GameRandom.GetIntInRange( 0, count - 1 );
	const UnitSpawner &s = lists[kind][static_cast<uint32_t>( i < 0 ? 0 : ( i >= count ? count - 1 : i ) )];
	const float		   angle = g_GameRandom.GetFloatInRange( 0.0f, 2.0f * 3.1415927f );
	// The distance itself is drawn, not its square, so an even draw crowds the points toward the
	// spawner's centre.
	const float		   distance = g_GameRandom.GetFloatInRange( 0.0f, s.record.radius );
	Q_Vector		   p;
	p.x = s.record.position.x + distance * TableCos( angle );
	p.y = s.record.position.y + TableSin( angle ) * distance;
	p.z = UnitGroundHeight( p.x, p.y );
	p.w = s.record.position.w;
	return p;
}

/*
================
UnitSpawnerManager::OnCreatureDied

A creature whose wanderArea names no spawner of the lists (none, or one of an earlier level) changes
nothing; the count does not go below 0.
================
*/
void UnitSpawnerManager::OnCreatureDied( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	int32_t	 kind;
	uint32_t index;
	// The stored pointer is compared with the addresses in the lists and not followed, so it may
	// point to a spawner that is gone.
	if ( !FindSpawner( unit->wanderArea, kind, index ) ) {
		return;
	}
	UnitSpawner &s = lists[kind][index];
	// wanderArea is left set, so a creature must be reported once; a second report would lower the
	// count again. The spawn time is unchanged, and a replacement may come as soon as that time is
	// reached.
	if ( s.living > 0 ) {
		s.living--;
	}
}

uint32_t UnitSpawnerManager::GetCount( int32_t kind ) const {
	return kind >= 0 && kind < NUM_KINDS ? static_cast<uint32_t>( lists[kind].size() ) : 0;
}

UnitSpawner *UnitSpawnerManager::GetSpawner( int32_t kind, uint32_t index ) {
	return kind >= 0 && kind < NUM_KINDS && index < lists[kind].size() ? &lists[kind][index] : nullptr;
}

bool UnitSpawnerManager::FindSpawner( const void *spawner, int32_t &kind, uint32_t &index ) const {
	if ( spawner == nullptr ) {
		return false;
	}
	for ( int32_t k = 0; k < NUM_KINDS; k++ ) {
		for ( uint32_t i = 0; i < lists[k].size(); i++ ) {
			if ( &lists[k][i] == spawner ) {
				kind = k;
				index = i;
				return true;
			}
		}
	}
	return false;
}

// Per kind in list order: total, living, next time.
void UnitSpawnerManager::AddToStateHash( StateHash &hash ) const {
	for ( const std::deque<UnitSpawner> &list : lists ) {
		hash.AddU32( static_cast<uint32_t>( list.size() ) );
		for ( const UnitSpawner &s : list ) {
			hash.AddU32( s.totalCreated );
			hash.AddU32( s.living );
			hash.AddU32( s.nextSpawnTime );
		}
	}
}

/*
================
UnitSpawnerManager::WriteContinuation
================
*/
void UnitSpawnerManager::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( CONTINUATION_VERSION );
	for ( const std::deque<UnitSpawner> &list : lists ) {
		out.WriteU32( static_cast<uint32_t>( list.size() ) );
		for ( const UnitSpawner &s : list ) {
			out.WriteU32( s.totalCreated );
			out.WriteU32( s.living );
			out.WriteU32( s.nextSpawnTime );
		}
	}
	// Collected before writing because the number of creatures has to precede them in the stream.
	// Three words go in per creature, so six words give a count of 2.
	std::vector<uint32_t> bound; // handle word, kind, index
	for ( const UnitManagerClass::UnitList *list : { &g_UnitManager.GetActiveUnits(), &g_UnitManager.GetStoredUnits() } ) {
		for ( const Unit *u = list->head; u != nullptr; u = u->listNext ) {
			int32_t	 kind = 0;
			uint32_t index = 0;
			if ( FindSpawner( u->wanderArea, kind, index ) ) {
				bound.insert( bound.end(), { u->GetHandleWord(), static_cast<uint32_t>( kind ), index } );
			}
		}
	}
	out.WriteU32( static_cast<uint32_t>( bound.size() / 3 ) );
	for ( uint32_t word : bound ) {
		out.WriteU32( word );
	}
}

/*
================
UnitSpawnerManager::ReadContinuation

Everything is checked before anything changes.
================
*/
bool UnitSpawnerManager::ReadContinuation( Q_ByteReader &in ) {
	uint32_t version = 0;
	if ( !in.ReadU32( version ) || version != CONTINUATION_VERSION ) {
		return false;
	}
	std::vector<uint32_t> counts; // total, living, next time per spawner, kind by kind
	for ( const std::deque<UnitSpawner> &list : lists ) {
		uint32_t count = 0;
		// The count must equal the list's size, which also bounds the reading loop below.
		if ( !in.ReadU32( count ) || count != list.size() ) {
			return false;
		}
		for ( uint32_t i = 0; i < 3 * count; i++ ) {
			uint32_t word = 0;
			if ( !in.ReadU32( word ) ) {
				return false;
			}
			counts.push_back( word );
		}
	}
	uint32_t creatures = 0;
	// The 12 matches the three 32-bit words read per creature.
	if ( !in.ReadCountMax( creatures, UnitManagerClass::NUM_UNITS, 12 ) ) {
		return false;
	}
	std::vector<std::pair<Unit *, UnitSpawner *>> bound;
	for ( uint32_t i = 0; i < creatures; i++ ) {
		uint32_t word = 0, kind = 0, index = 0;
		// The kind is tested before the index, since the index test already uses it to pick a
		// list.
		if ( !in.ReadU32( word ) || !in.ReadU32( kind ) || !in.ReadU32( index ) || kind >= static_cast<uint32_t>( NUM_KINDS ) ||
			 index >= lists[kind].size() ) {
			return false;
		}
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( word ) ) {
			bound.emplace_back( u, &lists[kind][index] );
		}
	}
	if ( !in.IsOk() ) {
		return false;
	}
	// Nothing below can fail, so a refused entry leaves the spawners and creatures as they were.
	// The words are taken in the order they were read: total, living, next time.
	size_t next = 0;
	for ( std::deque<UnitSpawner> &list : lists ) {
		for ( UnitSpawner &s : list ) {
			s.totalCreated = counts[next++];
			s.living = counts[next++];
			s.nextSpawnTime = counts[next++];
		}
	}
	for ( const auto &[unit, spawner] : bound ) {
		unit->wanderArea = spawner;
	}
	return true;
}
