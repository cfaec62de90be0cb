/*
 * Turns the flagged meshes of placed map objects into walkable static obstacles.
 * GameInit_LevelObstacles picks the objects and opens one table reader for each;
 * BuildObjectObstacles then takes each mesh through conversion, obstacle creation, table loading
 * and area registration. The static obstacle manager has to be initialised first, as otherwise
 * nothing is built.
 */
#include "pathing/LevelObstacles.h"

#include <cstdio>

#include "app/ResourceArchives.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "pathing/MeshSource.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/StaticObstacleManager.h"
#include "render/modeldata/Q_Mesh.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/WorldModel.h"

/*
================
BuildObjectObstacles

The meshes of one object's model in slot order; every obstacle reads its tables from where the one
before stopped.
================
*/
static void BuildObjectObstacles( Object &object, const WorldModel &model, Q_ByteReader &tables ) {
	for ( uint32_t i = 0; i < model.GetMeshCount(); i++ ) {
		const Q_Mesh *mesh = model.GetMesh( i );
		// A mesh skipped here takes nothing from the tables, so the reader still stands where the
		// next obstacle begins.
		if ( mesh == nullptr || ( mesh->GetFlags() & MESH_FLAG_COLLISION_A ) == 0 ) {
			continue;
		}
		CollisionMeshSource source;
		if ( !CollisionMeshSourceFromMesh( *mesh, source ) ) {
			continue;
		}
		StaticObstacle *obstacle = g_StaticObstacleManager.AddObstacle( source, &object, object.position, object.orientation );
		if ( obstacle == nullptr ) {
			continue;
		}
		object.SetWalkableMesh( obstacle );
		// A failed load is not fatal: the obstacle stays in the object and is still registered
		// below.
		if ( !obstacle->LoadRouteTables( tables ) ) {
			fprintf( stderr, "Pathing: walkable mesh %d of object type %d has no route tables; nothing is reached on it\n",
					 obstacle->id, object.GetType() );
		}
		g_ObstacleAreaManager.RegisterObstacle( obstacle, 0, 0 );
	}
}

/*
================
GameInit_LevelObstacles
================
*/
void GameInit_LevelObstacles() {
	if ( !g_StaticObstacleManager.IsInitialised() ) {
		return;
	}
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		const ObjectTypeValues *values = o->GetTypeValues();
		const WorldModel	   *model = o->GetModelInstance();
		if ( values == nullptr || !values->secondaryCuller || model == nullptr ) {
			continue;
		}
		// Opened afresh for each object, so two objects of one type both read from the start.
		Q_File	   entry;
		// The index is tested before the cast, which would turn a negative one into a huge entry
		// number.
		const bool opened = values->meshPathLookup >= 0 && g_ResourceArchives[ARCHIVE_MESH_PATH_LOOKUPS] != nullptr &&
							entry.OpenArchiveEntry( static_cast<unsigned int>( values->meshPathLookup ),
													g_ResourceArchives[ARCHIVE_MESH_PATH_LOOKUPS] );
		if ( !opened ) {
			fprintf( stderr, "Pathing: object type %d names mesh path lookup entry %d, which cannot be opened\n", o->GetType(),
					 values->meshPathLookup );
		}
		Q_ByteReader tables( entry ); // a closed entry reads nothing
		BuildObjectObstacles( *o, *model, tables );
	}
}
