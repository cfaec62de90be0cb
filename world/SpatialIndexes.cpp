/*
 * Owns the game's proximity indexes and drives them through one table: set-up, release, state hash
 * and saved list order loop over the same rows. The two object cullers are set up and released
 * alongside. A saved order is read into indexes that are already set up and hold their objects.
 * The remembered buildings' index is set up and reset like the others, but the hash and the save
 * skip it.
 */
#include "world/SpatialIndexes.h"

#include <iterator>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "world/ObjectVisibilityCuller.h"

ProximityIndex g_UnitProximityIndex;
ProximityIndex g_BuildingProximityIndex;
ProximityIndex g_VisualBuildingProximityIndex;
ProximityIndex g_SecondaryObjectProximityIndex;
ProximityIndex g_UnitProxyProximityIndexes[NUM_UNIT_PROXY_INDEXES];
ProximityIndex g_UnitObstacleProximityIndex;
ProximityIndex g_BuildingObstacleProximityIndex;
ProximityIndex g_ObjectProximityIndexes[NUM_OBJECT_PROXIMITY_CATEGORIES];

namespace {

// One row per index. Row order is also the order of hashing and of the saved entry, so moving a
// row changes both.
struct IndexSize {
	ProximityIndex *index;
	float			bucketSize;
	uint32_t		idCapacity;
	uint32_t		maximumObjects;
};

// In set-up order. The object indexes hold the whole map-object pool: a category holding fewer would
// drop its objects beyond that from every area query.
const IndexSize kIndexSizes[] = {
	{ &g_UnitProximityIndex, 5.0f, 1000, 1000 },
	{ &g_BuildingProximityIndex, 10.0f, 500, 500 },
	{ &g_VisualBuildingProximityIndex, 10.0f, 500, 500 },
	{ &g_SecondaryObjectProximityIndex, 5.0f, 2500, 2500 },
	{ &g_UnitProxyProximityIndexes[0], 5.0f, 1000, 1000 },
	{ &g_UnitProxyProximityIndexes[1], 5.0f, 1000, 1000 },
	{ &g_UnitProxyProximityIndexes[2], 5.0f, 1000, 1000 },
	{ &g_UnitObstacleProximityIndex, 5.0f, 1000, 1000 },
	{ &g_BuildingObstacleProximityIndex, 5.0f, 500, 500 },
	{ &g_ObjectProximityIndexes[0], 5.0f, 2500, 2500 },
	{ &g_ObjectProximityIndexes[1], 5.0f, 2500, 2500 },
	{ &g_ObjectProximityIndexes[2], 5.0f, 2500, 2500 },
};

class ProximityContributor : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		for ( const IndexSize &size : kIndexSizes ) {
			// The remembered buildings are the local player's view, different on every machine.
			if ( size.index != &g_VisualBuildingProximityIndex ) {
				size.index->AddToStateHash( hash );
			}
		}
	}
};

// The registry is given this object's address, so it has static storage.
ProximityContributor s_Contributor;

} // namespace

/*
================
SetUpSpatialIndexes
================
*/
bool SetUpSpatialIndexes( float worldWidth, float worldHeight ) {
	bool ok = g_ObjectVisibilityCuller.Init( worldWidth, worldHeight, CULLER_LEVELS );
	// Init stands to the left of &&, so it still runs after an earlier failure and the result only
	// reports that something failed.
	ok = g_SecondaryObjectCuller.Init( worldWidth, worldHeight, CULLER_LEVELS ) && ok;
	for ( const IndexSize &size : kIndexSizes ) {
		ok = size.index->Init( worldWidth, worldHeight, size.bucketSize, size.idCapacity, size.maximumObjects ) && ok;
	}
	// Clears the key first, so a second set-up without a release in between can register again.
	g_StateHashRegistry.Remove( STATE_HASH_PROXIMITY );
	g_StateHashRegistry.Add( STATE_HASH_PROXIMITY, &s_Contributor );
	return ok;
}

/*
================
ReleaseSpatialIndexes
================
*/
void ReleaseSpatialIndexes() {
	g_ObjectVisibilityCuller.Release();
	g_SecondaryObjectCuller.Release();
	for ( const IndexSize &size : kIndexSizes ) {
		size.index->Reset();
	}
	g_StateHashRegistry.Remove( STATE_HASH_PROXIMITY );
}

/*
================
WriteProximityContinuation
================
*/
bool WriteProximityContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( 1 );
	uint32_t count = 0;
	for ( const IndexSize &size : kIndexSizes ) {
		count += size.index != &g_VisualBuildingProximityIndex ? 1u : 0u;
	}
	// Eleven with the present table: twelve rows less the remembered buildings.
	out.WriteU32( count );
	for ( const IndexSize &size : kIndexSizes ) {
		if ( size.index != &g_VisualBuildingProximityIndex ) {
			size.index->WriteOrder( out );
		}
	}
	return out.Flush();
}

/*
================
ReadProximityContinuation
================
*/
bool ReadProximityContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0, count = 0;
	// The count is read only once version 1 is confirmed, and it must be 11; otherwise no index is
	// touched.
	if ( !in.ReadU32( version ) || version != 1 || !in.ReadU32( count ) || count != std::size( kIndexSizes ) - 1 ) {
		return false;
	}
	for ( const IndexSize &size : kIndexSizes ) {
		bool applied = false;
		// A false from ReadOrder ends the loop, and the indexes before it are not rolled back. The
		// applied flag is not looked at, so an order that did not fit is no error.
		if ( size.index != &g_VisualBuildingProximityIndex && !size.index->ReadOrder( in, applied ) ) {
			return false;
		}
	}
	return in.IsOk();
}
