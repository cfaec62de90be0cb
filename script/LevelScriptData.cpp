/*
 * Sorts a level's marker records by kind into separate lists, then serves them by index, drives
 * the splash points and feeds part of the data to the state hash. Fill passes the level's markers
 * to FillFrom and afterwards has the level free them, so the copies held here are what remains.
 * Filling appends to the lists, so Clear has to run before a level's records are to replace
 * earlier ones. The getters return pointers into the vectors, which hold until the lists are next
 * filled or cleared.
 */
#include "script/LevelScriptData.h"

#include <cstring>

#include "app/StateHash.h"
#include "world/Level.h"

LevelScriptData g_LevelScriptData;

namespace {

enum recordKind_t {
	RECORD_START = 1,
	RECORD_SPAWNER = 2,
	RECORD_SPARE = 3,
	RECORD_WAYPOINT = 4,
	RECORD_SPLASH = 5
};

// Reinterprets the bits and converts nothing: a stored 0x3F800000 comes back as 1.0. The memcpy
// avoids reading an integer through a float pointer, which the language leaves undefined.
float RealOf( int32_t bits ) {
	float value;
	std::memcpy( &value, &bits, sizeof( value ) );
	return value;
}

// A free function, because FillFrom takes a plain function pointer, to which a member of g_Level
// cannot convert.
const Q_String &LevelName( int32_t index ) {
	return g_Level.GetName( index );
}

// The name's text stays out of the hash; its index stands for it.
void HashPoint( StateHash &hash, const LevelScriptPoint &p ) {
	hash.AddFloat( p.position.x );
	hash.AddFloat( p.position.y );
	hash.AddFloat( p.position.z );
	hash.AddI32( p.nameIndex );
}

} // namespace

/*
================
LevelScriptData::Init
================
*/
bool LevelScriptData::Init() {
	Clear();
	initialised = true;
	return true;
}

/*
================
LevelScriptData::Kill
================
*/
void LevelScriptData::Kill() {
	Clear();
	initialised = false;
}

void LevelScriptData::Clear() {
	starts.clear();
	spawners.clear();
	spares.clear();
	waypoints.clear();
	splashes.clear();
}

/*
================
LevelScriptData::Fill
================
*/
bool LevelScriptData::Fill() {
	const std::vector<LevelMarker> &markers = g_Level.GetMarkers();
	// The markers are the level's own vector, held by reference, so they have to be sorted in
	// before FreeMarkers runs.
	FillFrom( markers.data(), static_cast<uint32_t>( markers.size() ), LevelName );
	g_Level.FreeMarkers();
	return true;
}

/*
================
LevelScriptData::FillFrom
================
*/
void LevelScriptData::FillFrom( const LevelMarker *records, uint32_t count, const Q_String &( *nameOf )( int32_t index ) ) {
	for ( uint32_t r = 0; r < count; r++ ) {
		const LevelMarker &m = records[r];
		LevelScriptPoint   point;
		point.position = m.position;
		point.nameIndex = m.nameIndex;
		point.name = nameOf( m.nameIndex );
		// Holds the item count to 0..MAX_ITEMS: a count of -2 reads no items and a count of 7
		// reads the first five.
		const int32_t items = m.parameterCount < 0 ? 0 : ( m.parameterCount > MAX_ITEMS ? MAX_ITEMS : m.parameterCount );
		switch ( m.kind ) {
			case RECORD_START: {
				if ( starts.size() >= MAX_START_POSITIONS ) {
					// Leaves the switch and not the loop, so records after a ninth start position
					// are still sorted in.
					break;
				}
				LevelStartPosition s;
				static_cast<LevelScriptPoint &>( s ) = point;
				starts.push_back( s );
				break;
			}
			case RECORD_SPAWNER: {
				LevelSpawnerPoint s;
				// Assigns just the shared base part; the spawner's own fields keep their defaults
				// unless an item below sets them.
				static_cast<LevelScriptPoint &>( s ) = point;
				// Items apply in order, so two with key 0 and values 7 and 9 leave valueA at 9.
				// Integers come from value1, reals from the bits in value2.
				for ( int32_t i = 0; i < items; i++ ) {
					switch ( m.parameters[i].key ) {
						case 0: s.valueA = m.parameters[i].value1; break;
						case 1: s.spawnerKind = m.parameters[i].value1; break;
						case 2: s.radius = RealOf( m.parameters[i].value2 ); break;
						default: break;
					}
				}
				spawners.push_back( s );
				break;
			}
			case RECORD_SPARE: {
				LevelSpareScriptPoint s;
				static_cast<LevelScriptPoint &>( s ) = point;
				for ( int32_t i = 0; i < items; i++ ) {
					switch ( m.parameters[i].key ) {
						case 0: s.intValue = m.parameters[i].value1; break;
						case 1: s.floatValue = RealOf( m.parameters[i].value2 ); break;
						default: break;
					}
				}
				spares.push_back( s );
				break;
			}
			case RECORD_WAYPOINT: {
				LevelWaypointPoint s;
				static_cast<LevelScriptPoint &>( s ) = point;
				for ( int32_t i = 0; i < items; i++ ) {
					if ( m.parameters[i].key == 0 ) {
						s.radius = RealOf( m.parameters[i].value2 );
					}
				}
				waypoints.push_back( s );
				break;
			}
			case RECORD_SPLASH: {
				LevelSplashPoint s;
				static_cast<LevelScriptPoint &>( s ) = point;
				for ( int32_t i = 0; i < items; i++ ) {
					switch ( m.parameters[i].key ) {
						case 0: s.size = RealOf( m.parameters[i].value2 ); break;
						case 1: s.strength = RealOf( m.parameters[i].value2 ); break;
						default: break;
					}
				}
				splashes.push_back( s );
				break;
			}
			default:
				break;
		}
	}
}

// An index at or past the end gives null, which also covers an empty list.
const LevelStartPosition *LevelScriptData::GetStartPosition( uint32_t index ) const {
	return index < starts.size() ? &starts[index] : nullptr;
}

const LevelWaypointPoint *LevelScriptData::GetWaypointRecord( uint32_t index ) const {
	return index < waypoints.size() ? &waypoints[index] : nullptr;
}

const LevelSpawnerPoint *LevelScriptData::GetSpawnerRecord( uint32_t index ) const {
	return index < spawners.size() ? &spawners[index] : nullptr;
}

const LevelSplashPoint *LevelScriptData::GetSplashPoint( uint32_t index ) const {
	return index < splashes.size() ? &splashes[index] : nullptr;
}

/*
================
LevelScriptData::SplashWaterPoints
================
*/
void LevelScriptData::SplashWaterPoints() const {
	if ( splashWater == nullptr ) {
		return;
	}
	for ( const LevelSplashPoint &s : splashes ) {
		splashWater( s.position.x, s.position.y, s.size, s.strength, false );
	}
}

void LevelScriptData::AddToStateHash( StateHash &hash ) const {
	// Each list's length goes in before its points, so a point moving from one list to the next
	// changes the hash.
	hash.AddU32( static_cast<uint32_t>( starts.size() ) );
	for ( const LevelStartPosition &s : starts ) {
		HashPoint( hash, s );
	}
	hash.AddU32( static_cast<uint32_t>( spawners.size() ) );
	for ( const LevelSpawnerPoint &s : spawners ) {
		HashPoint( hash, s );
		hash.AddI32( s.valueA );
		hash.AddFloat( s.radius );
		hash.AddI32( s.spawnerKind );
	}
	hash.AddU32( static_cast<uint32_t>( waypoints.size() ) );
	for ( const LevelWaypointPoint &s : waypoints ) {
		HashPoint( hash, s );
		hash.AddFloat( s.radius );
	}
}
