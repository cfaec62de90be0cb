/*
 * Fills the script-visible name tables from level data and answers lookups by name against them.
 * The loaders append one entry per named record and skip unnamed ones, so a table index need not
 * match the level's record index. Lookups scan from the front, and a miss in those that return
 * through reference parameters leaves the caller's values untouched. Camera waypoint and path
 * records are copied here before the level frees its own, so later lookups depend only on these
 * tables. Loaders don't empty the tables first; loading twice would leave duplicates behind the
 * first copies.
 */
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/LevelScriptData.h"
#include "world/Level.h"

namespace {

bool IsDefaultBoundary( const Q_String &name ) {
	Q_String def;
	def.AssignNarrow( "DEFAULT_CAMERA_BOUNDARY" );
	return name.Compare( def, false ) == 0;
}

} // namespace

/*
================
ScriptManager::RegisterScriptName
================
*/
void ScriptManager::RegisterScriptName( const Q_String &name, uint32_t handle ) {
	// Duplicates are not rejected: a second registration of a name is stored, but
	// GetScriptObjectID keeps answering with the earlier handle.
	objectNames.push_back( ScriptObjectName{ handle, name } );
}

// The handle is written only on a match, so the caller must preset it to recognise an unknown
// name.
void ScriptManager::GetScriptObjectID( const Q_String &name, uint32_t &handle ) const {
	for ( const ScriptObjectName &n : objectNames ) {
		if ( n.name.Equals( name ) ) {
			handle = n.handle;
			return;
		}
	}
}

void ScriptManager::GetMapWaypoint( const Q_String &name, float &x, float &y, float &z ) const {
	for ( const MapWaypoint &w : mapWaypoints ) {
		if ( w.name.Equals( name ) ) {
			x = w.x;
			y = w.y;
			z = w.z;
			return;
		}
	}
}

/*
================
ScriptManager::GetCameraWaypoint

A camera waypoint first, else a named point of a camera path.
================
*/
void ScriptManager::GetCameraWaypoint( const Q_String &name, Q_Vector &first, Q_Vector &second ) const {
	for ( const CameraWaypoint &w : cameraWaypoints ) {
		if ( w.name.Equals( name ) ) {
			first = w.position;
			second = w.second;
			return;
		}
	}
	// Reached only when no camera waypoint has the name, so a waypoint hides a path point of the
	// same name. Of the point's three vectors, the first two are handed out.
	for ( const ScriptCameraPath &p : cameraPaths ) {
		for ( const ScriptCameraPoint &point : p.points ) {
			if ( point.name.Equals( name ) ) {
				first = point.vectors[0];
				second = point.vectors[1];
				return;
			}
		}
	}
}

// The pointer refers into the cameraPaths vector; adding paths or emptying the table can
// invalidate it, so it should not be kept across a level load.
const CameraPath *ScriptManager::FindCameraPath( const Q_String &name ) const {
	for ( const ScriptCameraPath &p : cameraPaths ) {
		if ( p.path.name.Equals( name ) ) {
			return &p.path;
		}
	}
	return nullptr;
}

// The result is an index for GetCameraBoundary and SetActiveCameraBoundary. The -1 of a miss
// becomes 4294967295 as uint32_t, which lies past the table, so passing it on changes nothing.
int32_t ScriptManager::GetCameraBoundaryID( const Q_String &name ) const {
	for ( size_t i = 0; i < cameraBoundaries.size(); i++ ) {
		if ( cameraBoundaries[i].name.Equals( name ) ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

const CameraBoundary *ScriptManager::GetCameraBoundary( uint32_t index ) const {
	return index < cameraBoundaries.size() ? &cameraBoundaries[index] : nullptr;
}

/*
================
ScriptManager::SetActiveCameraBoundary

An index past the table changes nothing.
================
*/
void ScriptManager::SetActiveCameraBoundary( uint32_t index ) {
	const CameraBoundary *b = GetCameraBoundary( index );
	if ( b == nullptr ) {
		return;
	}
	g_Level.ApplyCameraBoundary( b->cells.data(), static_cast<uint32_t>( b->cells.size() ), b->bounds );
	// The redraw callback is optional. It runs after the level has taken the new cells and bounds,
	// but before activeBoundary changes.
	if ( g_ScriptServices.redrawMinimap != nullptr ) {
		g_ScriptServices.redrawMinimap();
	}
	activeBoundary = index;
}

/*
================
ScriptManager::LoadWaypoints
================
*/
void ScriptManager::LoadWaypoints() {
	for ( uint32_t i = 0; i < g_LevelScriptData.GetWaypointCount(); i++ ) {
		const LevelWaypointPoint *w = g_LevelScriptData.GetWaypointRecord( i );
		if ( !w->name.IsEmpty() ) {
			mapWaypoints.push_back( MapWaypoint{ w->position.x, w->position.y, w->position.z, w->radius, w->name } );
		}
	}
}

void ScriptManager::LoadCameraWaypoints() {
	LoadCameraWaypoints( g_Level );
}

void ScriptManager::LoadCameraWaypoints( Level &level ) {
	for ( const LevelCameraWaypoint &w : level.GetCameraWaypoints() ) {
		const Q_String &name = level.GetName( w.nameIndex );
		if ( !name.IsEmpty() ) {
			cameraWaypoints.push_back( CameraWaypoint{ w.first, w.second, name } );
		}
	}
	// Must follow the loop, which walks the level's own records; a second call finds them already
	// released.
	level.FreeCameraWaypoints();
}

/*
================
ScriptManager::LoadCameraPaths
================
*/
void ScriptManager::LoadCameraPaths() {
	LoadCameraPaths( g_Level );
}

void ScriptManager::LoadCameraPaths( Level &level ) {
	for ( const LevelCameraPath &r : level.GetCameraPaths() ) {
		const Q_String &name = level.GetName( r.nameIndex );
		// An unnamed path is dropped whole, including any named points it holds, so
		// GetCameraWaypoint cannot find those either.
		if ( name.IsEmpty() ) {
			continue;
		}
		ScriptCameraPath p;
		p.path.name = name;
		p.path.positions = r.first;
		p.path.rotations = r.keys;
		p.path.timing = r.second;
		p.path.byDistance = r.flagA != 0;
		p.path.orientation = r.flagB != 0;
		p.path.tangentMode = r.valueA;
		p.path.duration = r.valueB;
		// Reserves for the full event count, an upper bound, since unnamed events are skipped
		// below.
		p.points.reserve( r.events.size() );
		for ( const LevelCameraPathEvent &e : r.events ) {
			const Q_String &pointName = level.GetName( e.value );
			if ( pointName.IsEmpty() ) {
				continue;
			}
			ScriptCameraPoint point;
			point.name = pointName;
			for ( int i = 0; i < 3; i++ ) {
				point.vectors[i] = e.values[i];
				point.values[i] = static_cast<uint32_t>( e.ints[i] );
			}
			p.points.push_back( point );
		}
		// Called once the path's fields are filled in and before the copy into the table, so the
		// stored path carries its timing table.
		p.path.BuildTimingTable();
		cameraPaths.push_back( p );
	}
	level.FreeCameraPaths();
}

/*
================
ScriptManager::LoadCameraBoundaries

The default boundary's index counts only the entries added.
================
*/
void ScriptManager::LoadCameraBoundaries() {
	LoadCameraBoundaries( g_Level );
}

void ScriptManager::LoadCameraBoundaries( const Level &level ) {
	// Index 0 stands when no default boundary is named, which selects the first entry if there is
	// one. Only the index is recorded here; applying a boundary to the level is done by
	// SetActiveCameraBoundary.
	activeBoundary = 0;
	for ( const LevelCameraBoundary &r : level.GetCameraBoundaries() ) {
		const Q_String &name = level.GetName( r.nameIndex );
		if ( name.IsEmpty() ) {
			continue;
		}
		CameraBoundary b;
		for ( int i = 0; i < 4; i++ ) {
			b.bounds[i] = r.margins[i];
		}
		b.cells = r.picture;
		b.name = name;
		cameraBoundaries.push_back( b );
		if ( IsDefaultBoundary( name ) ) {
			// Taken after the push, so skipped records don't count: with records "A", unnamed,
			// then the default, the table holds two entries and the index is 1, not 2. If several
			// records match, the last one wins.
			activeBoundary = static_cast<uint32_t>( cameraBoundaries.size() - 1 );
		}
	}
}
