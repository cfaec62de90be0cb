/*
 * Feeds the level terrain into the state hash field by field, through one static contributor that
 * looks the terrain up afresh at each hash.
 */
#include "world/TerrainState.h"

#include "app/StateHash.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"

namespace {

void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
}

void AddPlane( StateHash &hash, const Q_Plane &p ) {
	AddVector( hash, p.normal );
	hash.AddFloat( p.distance );
}

class TerrainState : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		const Q_Terrain *terrain = g_LevelTerrain;
		// Hashed even without a terrain, so having none differs from having an empty one.
		hash.AddBool( terrain != nullptr );
		if ( terrain == nullptr ) {
			return;
		}
		hash.AddFloat( terrain->GetCellSize() );
		hash.AddU32( terrain->GetCellsAcross() );
		hash.AddU32( terrain->GetCellsDown() );
		const Q_TerrainVertex *vertices = terrain->GetVertices();
		// A null vertex array counts as zero vertices, which keeps the loop below from reading it.
		const uint32_t		   count = vertices == nullptr ? 0 : terrain->GetVerticesAcross() * terrain->GetVerticesDown();
		hash.AddU32( count );
		for ( uint32_t i = 0; i < count; i++ ) {
			const Q_TerrainVertex &v = vertices[i];
			// Each vertex adds twelve floats and two words: a 3 x 3 grid adds 108 floats and 18
			// words.
			hash.AddFloat( v.height );
			AddVector( hash, v.normal );
			AddPlane( hash, v.upper );
			AddPlane( hash, v.lower );
			hash.AddU32( v.wordA );
			hash.AddU32( v.wordB );
		}
	}
};

TerrainState s_TerrainState;

} // namespace

bool RegisterTerrainState() {
	g_StateHashRegistry.Remove( STATE_HASH_TERRAIN );
	return g_StateHashRegistry.Add( STATE_HASH_TERRAIN, &s_TerrainState );
}

void UnregisterTerrainState() {
	g_StateHashRegistry.RemoveContributor( &s_TerrainState );
}
