#include "hud/SelectionManager.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

/*
===============================================================================

	The selection's saved record

	| record field                      | member                                |
	|-----------------------------------|---------------------------------------|
	| box units                         | highlights                            |
	| selected units                    | units (the local selection)           |
	| per-player selections             | players[] (units, building, object)   |
	| second and third unit lists       | none: written empty, read and dropped |
	| active unit type                  | currentType                           |
	| hover building, selected building | hoveredBuilding, selectedBuilding     |
	| third and fourth building         | none: -1, read and dropped            |
	| hover object                      | none: -1, read and dropped            |
	| selected object                   | selectedObject                        |
	| third and fourth object           | none: -1, read and dropped            |

===============================================================================
*/

namespace {

void WriteUnits( Q_ByteWriter &out, Unit *const *list, uint32_t count ) {
	out.WriteU32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		out.WriteU32( list[i]->GetObjectHandle().word );
	}
}

uint32_t BuildingWord( const Building *b ) { return b != nullptr ? b->GetHandle().word : ObjectHandle::NONE; }

bool ReadHandles( Q_ByteReader &in, std::vector<uint32_t> &out ) {
	uint32_t count = 0;
	if ( !in.ReadCount( count, 4 ) ) {
		return false;
	}
	out.resize( count );
	return count == 0 || in.ReadU32Array( out.data(), count );
}

} // namespace

bool SelectionManager::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	WriteUnits( out, highlights, highlightCount );
	WriteUnits( out, units.data(), unitCount );
	for ( const PlayerSelection &p : players ) {
		out.WriteU32( p.count );
		for ( uint32_t i = 0; i < p.count; i++ ) {
			out.WriteU32( p.units[i] );
		}
		out.WriteU32( p.building );
		out.WriteU32( p.object );
	}
	out.WriteU32( 0 );
	out.WriteU32( 0 );
	out.WriteS32( currentType );
	out.WriteU32( BuildingWord( hoveredBuilding ) );
	out.WriteU32( BuildingWord( selectedBuilding ) );
	out.WriteU32( ObjectHandle::NONE );
	out.WriteU32( ObjectHandle::NONE );
	out.WriteU32( ObjectHandle::NONE );
	out.WriteU32( selectedObject.word );
	out.WriteU32( ObjectHandle::NONE );
	out.WriteU32( ObjectHandle::NONE );
	return out.Flush();
}

bool SelectionManager::LoadState( Q_File &file, int32_t slotCount ) {
	struct Slot {
		std::vector<uint32_t> units;
		uint32_t			  building = ObjectHandle::NONE, object = ObjectHandle::NONE;
	};
	Q_ByteReader		  in( file );
	std::vector<uint32_t> boxUnits, selected, spare;
	std::vector<Slot>	  slots( static_cast<size_t>( slotCount > 0 ? slotCount : 0 ) );
	bool				  ok = ReadHandles( in, boxUnits ) && ReadHandles( in, selected );
	for ( Slot &slot : slots ) {
		ok = ok && ReadHandles( in, slot.units ) && in.ReadU32( slot.building ) && in.ReadU32( slot.object );
	}
	ok = ok && ReadHandles( in, spare ) && ReadHandles( in, spare );
	int32_t	 type = -1;
	uint32_t refs[8] = {};
	ok = ok && in.ReadS32( type ) && in.ReadU32Array( refs, 8 );
	// the active type is none (-1) or a unit type, as the units section holds its units' types
	if ( !ok || type < -1 || type >= Unit::NUM_UNIT_TYPES ) {
		return false;
	}

	ClearHighlights();
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		units[i]->isSelected = 0;
	}
	units.clear();
	unitCount = 0;
	for ( uint32_t h : boxUnits ) {
		AddHighlight( g_UnitManager.GetUnitByHandleWord( h ) );
	}
	for ( uint32_t h : selected ) {
		AddUnit( g_UnitManager.GetUnitByHandleWord( h ), false );
	}
	restoring = true;
	for ( int32_t s = 0; s < NUM_SLOTS; s++ ) {
		ClearPlayerUnits( s );
		players[s].building = players[s].object = ObjectHandle::NONE;
		if ( static_cast<size_t>( s ) >= slots.size() ) {
			continue;
		}
		for ( uint32_t h : slots[static_cast<size_t>( s )].units ) {
			AddPlayerUnit( s, g_UnitManager.GetUnitByHandleWord( h ) );
		}
		SetPlayerBuilding( s, ObjectHandle( slots[static_cast<size_t>( s )].building ) );
		SetPlayerObject( s, ObjectHandle( slots[static_cast<size_t>( s )].object ) );
	}
	restoring = false;
	currentType = type;
	hoveredBuilding = g_BuildingManager.Resolve( ObjectHandle( refs[0] ) );
	selectedBuilding = g_BuildingManager.Resolve( ObjectHandle( refs[1] ) );
	selectedObject = g_ObjectManager.Resolve( ObjectHandle( refs[5] ) ) != nullptr ? ObjectHandle( refs[5] ) : ObjectHandle::None();
	return true;
}
