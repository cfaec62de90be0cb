#include <cstring>
#include <initializer_list>

#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Saved fog of war

	The record (fog entry, current version 3): switches, cursor, colours,
	the local slot's shared plane, the share table, the line-of-sight lists
	and the reveal circles. The sight planes of every slot are rebuilt from
	the objects; the continuation entry carries them with the dirty flags so
	that a loaded game continues on the planes it was saved with.

===============================================================================
*/

namespace {

constexpr int32_t FOG_CONTINUATION_VERSION = 2; // 2: the update cursor after the planes

bool Finite( float v ) {
	return v == v && v - v == 0.0f;
}

void WriteList( Q_ByteWriter &out, const ObjectHandle *list, uint32_t count ) {
	out.WriteU32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		out.WriteU32( list[i].word );
	}
}

} // namespace

bool FogOfWar::ReadList( Q_ByteReader &in, ObjectHandle *list, uint32_t &count ) {
	uint32_t saved;
	if ( !in.ReadCountMax( saved, MAX_LIST, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < saved; i++ ) {
		ObjectHandle h;
		if ( !in.ReadU32( h.word ) ) {
			return false;
		}
		if ( !h.IsNone() ) {
			AddHandle( list, count, h );
		}
	}
	return true;
}

/*
================
FogOfWar::SaveState
================
*/
bool FogOfWar::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteBool( fogEnabled );
	out.WriteBool( shroudEnabled );
	out.WriteBool( keepLineOfSight );
	out.WriteU32( nextPlayer );
	out.WriteS32( 0 );
	out.WriteS32( 0 );
	out.WriteU32( fogColour.value );
	out.WriteU32( shroudColour.value );
	out.WriteU32( planeWords );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	const bool	  hasPlane = local >= 0 && local < NUM_SLOTS && sharedPlanes[local] != nullptr;
	for ( uint32_t w = 0; w < planeWords; w++ ) {
		out.WriteU32( hasPlane ? sharedPlanes[local][w] : 0u );
	}
	for ( int32_t a = 0; a < NUM_SLOTS; a++ ) {
		for ( int32_t b = 0; b < NUM_SLOTS; b++ ) {
			out.WriteS32( share[a][b] );
		}
	}
	WriteList( out, globalUnits, globalUnitCount );
	WriteList( out, globalBuildings, globalBuildingCount );
	WriteList( out, globalObjects, globalObjectCount );
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		WriteList( out, playerUnits[s], playerUnitCount[s] );
		WriteList( out, playerBuildings[s], playerBuildingCount[s] );
		WriteList( out, playerObjects[s], playerObjectCount[s] );
	}
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		out.WriteU32( circleCount[s] );
		for ( uint32_t c = 0; c < circleCount[s]; c++ ) {
			out.WriteU16( circles[s][c].radius );
			out.WriteFloat( circles[s][c].x );
			out.WriteFloat( circles[s][c].y );
		}
	}
	return out.Flush();
}

/*
================
FogOfWar::ResetForLoad

Cursor 0, every slot's sight to be rebuilt, the share table cleared, the lists and circles emptied.
================
*/
void FogOfWar::ResetForLoad() {
	nextPlayer = 0;
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		buildingDirty[s] = unitDirty[s] = true;
		playerUnitCount[s] = playerObjectCount[s] = playerBuildingCount[s] = circleCount[s] = 0;
		for ( int32_t t = 0; t < NUM_SLOTS; t++ ) {
			share[s][t] = SHARE_WHEN_ALLIED;
		}
	}
	globalUnitCount = globalBuildingCount = globalObjectCount = 0;
}

/*
================
FogOfWar::LoadState

Fails unless the fog is set up and the plane's word count is the level's; the share table has the file's
player count of rows and columns, of which the first 10 are kept. A failed load leaves the fog reset.
================
*/
bool FogOfWar::LoadState( Q_File &file ) {
	if ( !initialised ) {
		return false;
	}
	ResetForLoad();
	if ( !LoadRecord( file ) ) {
		ResetForLoad();
		return false;
	}
	return true;
}

bool FogOfWar::LoadRecord( Q_File &file ) {
	const int32_t version = GetSavedClassVersion( SAVED_FOG_OF_WAR );
	Q_ByteReader  in( file );
	bool		  fog, shroud, keep;
	uint32_t	  cursor, words;
	int32_t		  unused[2];
	Q_Color		  fogC, shroudC;
	if ( !in.ReadBool( fog ) || !in.ReadBool( shroud ) || !in.ReadBool( keep ) || !in.ReadU32( cursor ) || !in.ReadS32( unused[0] ) ||
		 !in.ReadS32( unused[1] ) || !in.ReadU32( fogC.value ) || !in.ReadU32( shroudC.value ) || !in.ReadU32( words ) ||
		 words != planeWords || cursor > NUM_SLOTS ) {
		return false;
	}
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	uint32_t	 *plane = local >= 0 && local < NUM_SLOTS ? sharedPlanes[local] : nullptr;
	for ( uint32_t w = 0; w < words; w++ ) {
		uint32_t value;
		if ( !in.ReadU32( value ) ) {
			return false;
		}
		if ( plane != nullptr ) {
			plane[w] = value;
		}
	}
	const int32_t slots = g_SavedArrayCounts.playerSlots;
	for ( int32_t a = 0; a < slots; a++ ) {
		for ( int32_t b = 0; b < slots; b++ ) {
			int32_t value;
			if ( !in.ReadS32( value ) || value < SHARE_WHEN_ALLIED || value > SHARE_NEVER ) {
				return false;
			}
			if ( a < NUM_SLOTS && b < NUM_SLOTS ) {
				share[a][b] = value;
			}
		}
	}
	if ( version < 3 ) {
		uint32_t skipped;
		if ( !in.ReadCount( skipped, 4 ) || !in.Skip( 4ull * skipped ) ) {
			return false;
		}
	}
	if ( !ReadList( in, globalUnits, globalUnitCount ) || !ReadList( in, globalBuildings, globalBuildingCount ) ||
		 !ReadList( in, globalObjects, globalObjectCount ) ) {
		return false;
	}
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		if ( !ReadList( in, playerUnits[s], playerUnitCount[s] ) || !ReadList( in, playerBuildings[s], playerBuildingCount[s] ) ||
			 !ReadList( in, playerObjects[s], playerObjectCount[s] ) ) {
			return false;
		}
	}
	if ( version >= 2 ) {
		for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
			uint32_t count;
			if ( !in.ReadCountMax( count, MAX_CIRCLES, 10 ) ) {
				return false;
			}
			for ( uint32_t c = 0; c < count; c++ ) {
				RevealCircle circle;
				in.ReadU16( circle.radius );
				in.ReadFloat( circle.x );
				in.ReadFloat( circle.y );
				if ( !in.IsOk() || !Finite( circle.x ) || !Finite( circle.y ) ) {
					return false;
				}
				circles[s][circleCount[s]++] = circle;
			}
		}
	}
	fogEnabled = fog;
	shroudEnabled = shroud;
	keepLineOfSight = keep;
	nextPlayer = cursor;
	fogColour = fogC;
	shroudColour = shroudC;
	return true;
}

/*
================
FogOfWar::SaveContinuation

Per slot whether it has planes, its dirty flags and its four simulation planes, then the update cursor: the
level's set-up after the sections runs a full sight update, which moves the cursor the section restored.
================
*/
bool FogOfWar::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( FOG_CONTINUATION_VERSION );
	out.WriteU32( planeWords );
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		const bool planes = ownPlanes[s] != nullptr;
		out.WriteBool( planes );
		out.WriteBool( buildingDirty[s] );
		out.WriteBool( unitDirty[s] );
		if ( planes ) {
			for ( const uint32_t *plane : { ownPlanes[s], sharedPlanes[s], buildingPlanes[s], restingPlanes[s] } ) {
				out.WriteU32Array( plane, planeWords );
			}
		}
	}
	out.WriteU32( nextPlayer );
	return out.Flush();
}

bool FogOfWar::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	uint32_t	 words;
	if ( !initialised || !in.ReadS32( version ) || version < 1 || version > FOG_CONTINUATION_VERSION || !in.ReadU32( words ) ||
		 words != planeWords ) {
		return false;
	}
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		bool planes;
		if ( !in.ReadBool( planes ) || !in.ReadBool( buildingDirty[s] ) || !in.ReadBool( unitDirty[s] ) ||
			 planes != ( ownPlanes[s] != nullptr ) ) {
			return false;
		}
		if ( planes ) {
			for ( uint32_t *plane : { ownPlanes[s], sharedPlanes[s], buildingPlanes[s], restingPlanes[s] } ) {
				if ( !in.ReadU32Array( plane, planeWords ) ) {
					return false;
				}
			}
		}
	}
	uint32_t cursor = nextPlayer;
	if ( version >= 2 && ( !in.ReadU32( cursor ) || cursor > NUM_SLOTS ) ) {
		return false;
	}
	nextPlayer = cursor;
	return true;
}
